/*
 * Turns an ROI's geometry into the image pixels it covers. Each raster class copies what it needs
 * from the ROI in its constructor and derives a clipped bounding box there, so later queries work
 * from those copies and leave the ROI alone. Ellipses, rectangles and contours are written as a
 * byte mask over a box, while grids are delivered row by row as runs of pixels that share the same
 * cells. The free function at the end picks the raster by the low four bits of the object type and
 * merges the result into a mask of the whole image.
 */
#include "hxcore/roi/ROIRaster_p.h"

#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace hxroi {

namespace {

constexpr double kPi = 3.141592653589793;
// Values are clamped to this magnitude before they become integers, so that geometry far outside
// the image never makes an undefined conversion.
constexpr double kClampLimit = 1.0e12;

long toLong(double v)
{
    // Both tests are negated so that NaN, which fails every comparison, is caught here and becomes
    // the lower limit instead of reaching the cast.
    if (!(v > -kClampLimit))
        return static_cast<long>(-kClampLimit);
    if (!(v < kClampLimit))
        return static_cast<long>(kClampLimit);
    // 2.9 gives 2 and -0.6 gives 0, so the whole open interval (-1, 1) lands on 0.
    return static_cast<long>(v); // truncation toward zero
}

// One NaN or infinity rejects the whole set; the constructors then return before setting m_bValid,
// which leaves the ROI without pixels.
bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The pixel box [floor(minX), ceil(maxX)) x [floor(minY), ceil(maxY)) widened by \a pad and
// clipped to the image.
PixelBox clippedBox(double minX, double maxX, double minY, double maxY, long pad, long w, long h)
{
    PixelBox box;
    // Limiting the coordinates to one beyond the image keeps the casts in range. A box off the
    // image may still keep a border strip: with pad 1, a maxX of -500 becomes -1 and x1 becomes 1,
    // so column 0 stays in and the per-pixel tests have to reject it.
    const double lo = -1.0, hiX = static_cast<double>(w) + 1.0, hiY = static_cast<double>(h) + 1.0;
    box.x0 = std::max(0L, static_cast<long>(std::floor(std::max(lo, std::min(hiX, minX)))) - pad);
    // The extra 1 makes the end exclusive: maxX 10.2 with pad 1 gives 11 + 1 + 1 = 13, so pixel 12
    // is the last one.
    box.x1 = std::min(w, static_cast<long>(std::ceil(std::max(lo, std::min(hiX, maxX)))) + pad + 1);
    box.y0 = std::max(0L, static_cast<long>(std::floor(std::max(lo, std::min(hiY, minY)))) - pad);
    box.y1 = std::min(h, static_cast<long>(std::ceil(std::max(lo, std::min(hiY, maxY)))) + pad + 1);
    return box;
}

// The box of the pixels whose position rotated about (cx, cy) by (c, s) may lie in the rectangle
// [l, r] x [t, b] (rotated coordinates).
PixelBox inverseRotatedBox(double cx, double cy, double c, double s, double l, double r, double t, double b,
                           long w, long h)
{
    // The four corners are enough because a rotation is linear and puts the extremes of a
    // rectangle at its corners. The signs of s are opposite to those in the fill methods, since
    // this maps rotated coordinates back to pixels: at 90 degrees the fill turns offset (3, 0)
    // into (0, 3), and this turns (0, 3) into (3, 0).
    const double xs[2] = {l, r}, ys[2] = {t, b};
    double minX = kClampLimit, maxX = -kClampLimit, minY = kClampLimit, maxY = -kClampLimit;
    for (double X : xs) {
        for (double Y : ys) {
            const double px = cx + (X - cx) * c + (Y - cy) * s;
            const double py = cy - (X - cx) * s + (Y - cy) * c;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
    }
    return clippedBox(minX, maxX, minY, maxY, 2, w, h);
}

} // namespace

// ---- One shape --------------------------------------------------------------------------------------

ShapeRaster::ShapeRaster(CROIBase* pROI, long nWidth, long nHeight)
    : m_nWidth(nWidth)
    , m_nHeight(nHeight)
{
    if (!pROI || nWidth <= 0 || nHeight <= 0)
        return;
    // The higher bits of the type are ignored. Here 1 is the ellipse, 2 the rectangle and 15 the
    // contour; any other value, the grid's 3 included, leaves the raster invalid.
    m_nShape = pROI->getObjectType() & 0xF;
    pROI->getCenterPos(m_cx, m_cy);
    pROI->getSize(m_w, m_h);
    const double theta = pROI->getRotationAngle() * kPi / 180.0;
    m_c = std::cos(theta);
    m_s = std::sin(theta);
    if (m_nShape == 15) {
        Coord2d* pPoints = nullptr;
        long lCount = 0;
        pROI->getEdgeCoords(&pPoints, lCount);
        // getEdgeCoords hands over an array allocated with new[]; the array form of unique_ptr
        // releases it on the early returns below as well.
        std::unique_ptr<Coord2d[]> points(pPoints);
        if (lCount <= 0)
            return;
        long minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (long i = 0; i < lCount; ++i) {
            // Vertices stored before a bad point remain in the vectors, but m_bValid is still
            // false, so fill does not use them.
            if (!allFinite({points[i].x, points[i].y}))
                return;
            const long x = toLong(points[i].x), y = toLong(points[i].y);
            m_vecX.push_back(x);
            m_vecY.push_back(y);
            minX = i == 0 ? x : std::min(minX, x);
            maxX = i == 0 ? x : std::max(maxX, x);
            minY = i == 0 ? y : std::min(minY, y);
            maxY = i == 0 ? y : std::max(maxY, y);
        }
        m_bValid = true;
        m_box = clippedBox(static_cast<double>(minX), static_cast<double>(maxX), static_cast<double>(minY),
                           static_cast<double>(maxY), 1, nWidth, nHeight);
        return;
    }
    if ((m_nShape != 1 && m_nShape != 2) || !allFinite({m_cx, m_cy, m_w, m_h, m_c, m_s}))
        return;
    m_bValid = true;
    if (m_nShape == 1) {
        // Half the width and height of the box around a rotated ellipse. With a = 10, b = 5 and 90
        // degrees, ex is 5 and ey is 10. The squares make the sign of a side irrelevant.
        const double a = m_w / 2.0, b = m_h / 2.0;
        const double ex = std::sqrt(a * a * m_c * m_c + b * b * m_s * m_s);
        const double ey = std::sqrt(a * a * m_s * m_s + b * b * m_c * m_c);
        // The ellipse test looks at x + 0.5, so the matching pixel index is half a pixel below the
        // geometric bound.
        m_box = clippedBox(m_cx - ex - 0.5, m_cx + ex - 0.5, m_cy - ey - 0.5, m_cy + ey - 0.5, 1, nWidth, nHeight);
        return;
    }
    // Cells from left up to but excluding right are inside: cx = 10 and w = 4 give trunc(8.5) = 8
    // and trunc(12.5) = 12, hence pixels 8 to 11. A zero or negative side gives right <= left, and
    // no pixel passes.
    m_left = toLong(m_cx - m_w / 2.0 + 0.5);
    m_right = toLong(m_cx + m_w / 2.0 + 0.5);
    m_top = toLong(m_cy - m_h / 2.0 + 0.5);
    m_bottom = toLong(m_cy + m_h / 2.0 + 0.5);
    // Truncation can shift a rotated position by almost one pixel, so the bounds are widened by
    // one on each side before they are turned back into image coordinates.
    m_box = inverseRotatedBox(m_cx, m_cy, m_c, m_s, m_left - 1.0, m_right + 1.0, m_top - 1.0, m_bottom + 1.0,
                              nWidth, nHeight);
}

void ShapeRaster::fill(const PixelBox& box, unsigned char* pMask) const
{
    // Clearing comes before the validity check so that an invalid shape still leaves a defined,
    // all-zero mask.
    std::fill(pMask, pMask + box.width() * box.height(), 0);
    if (!m_bValid || box.isEmpty())
        return;
    if (m_nShape == 1)
        fillEllipse(box, pMask);
    else if (m_nShape == 2)
        fillRectangle(box, pMask);
    else if (m_nShape == 15)
        fillContour(box, pMask);
}

void ShapeRaster::fillEllipse(const PixelBox& box, unsigned char* pMask) const
{
    // These are 1 / a² and 1 / b² for the half sides. With w = 4, h = 2 and the centre at (5, 5),
    // unrotated, pixel (6, 5) gives 1.5² * 0.25 + 0.5² * 1 = 0.8125 and is inside; pixel (7, 5)
    // exceeds 1 and is outside.
    const double kx = (2.0 / m_w) * (2.0 / m_w);
    const double ky = (2.0 / m_h) * (2.0 / m_h);
    for (long y = box.y0; y < box.y1; ++y) {
        unsigned char* row = pMask + (y - box.y0) * box.width();
        const double dy = y + 0.5 - m_cy;
        for (long x = box.x0; x < box.x1; ++x) {
            const double dx = x + 0.5 - m_cx;
            const double u = dx * m_c - dy * m_s;
            const double v = dx * m_s + dy * m_c;
            row[x - box.x0] = (u * u * kx + v * v * ky <= 1.0) ? 1 : 0;
        }
    }
}

void ShapeRaster::fillRectangle(const PixelBox& box, unsigned char* pMask) const
{
    for (long y = box.y0; y < box.y1; ++y) {
        unsigned char* row = pMask + (y - box.y0) * box.width();
        const double dy = y - m_cy;
        for (long x = box.x0; x < box.x1; ++x) {
            const double dx = x - m_cx;
            const long xr = toLong(m_cx + dx * m_c - dy * m_s);
            const long yr = toLong(m_cy + dx * m_s + dy * m_c);
            // The image limits apply to the rotated position, not to the pixel, which the box
            // already keeps inside. A rotated rectangle therefore loses the part that would lie
            // outside the image before rotation, even where its pixels are visible.
            row[x - box.x0] = (xr >= 0 && xr < m_nWidth && yr >= 0 && yr < m_nHeight && xr >= m_left && xr < m_right
                               && yr >= m_top && yr < m_bottom)
                                  ? 1
                                  : 0;
        }
    }
}

void ShapeRaster::fillContour(const PixelBox& box, unsigned char* pMask) const
{
    const size_t n = m_vecX.size();
    const long bw = box.width();
    // The enclosed pixels: centres inside the polygon through the outline pixels' centres
    // (non-zero winding, crossings counted on half-open edges).
    std::vector<std::pair<double, int>> crossings;
    for (long y = box.y0; y < box.y1; ++y) {
        // Vertices are shifted by 0.5 as well, so a scan line can pass exactly through them; the
        // half-open test below settles those ties.
        const double yc = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const size_t j = i + 1 == n ? 0 : i + 1;
            const double y0 = m_vecY[i] + 0.5, y1 = m_vecY[j] + 0.5;
            // An edge from row 3 to row 5 counts in rows 3 and 4, and the next edge downwards
            // takes over at row 5, so a shared vertex is not counted twice. Horizontal edges match
            // neither case, which also keeps y1 - y0 from being zero in the division.
            if ((y0 <= yc && yc < y1) || (y1 <= yc && yc < y0)) {
                const double x0 = m_vecX[i] + 0.5, x1 = m_vecX[j] + 0.5;
                crossings.emplace_back(x0 + (yc - y0) * (x1 - x0) / (y1 - y0), y1 > y0 ? 1 : -1);
            }
        }
        if (crossings.size() < 2)
            continue;
        std::sort(crossings.begin(), crossings.end());
        unsigned char* row = pMask + (y - box.y0) * bw;
        int winding = 0;
        for (size_t k = 0; k + 1 < crossings.size(); ++k) {
            // The sum is the winding number between crossing k and k + 1. Directions +1, +1, -1,
            // -1 give 1, 2, 1, 0, so an area circled twice stays filled, where an even-odd rule
            // would leave a hole.
            winding += crossings[k].second;
            if (winding == 0)
                continue;
            // Pixels whose centre x + 0.5 lies in [crossing k, crossing k + 1].
            const double xa = crossings[k].first - 0.5, xb = crossings[k + 1].first - 0.5;
            // Crossings at 3.2 and 7.5 give xa = 2.7 and xb = 7.0, hence pixels 3 to 7. The limits
            // of -1 and width + 1 keep the casts in range for distant vertices.
            const long xFirst = std::max(box.x0, static_cast<long>(std::ceil(std::max(-1.0, xa))));
            const long xLast = std::min(box.x1 - 1, static_cast<long>(std::floor(std::min(double(m_nWidth) + 1, xb))));
            for (long x = xFirst; x <= xLast; ++x)
                row[x - box.x0] = 1;
        }
    }
    // The outline: lines between consecutive points, clipped to the box.
    auto plot = [&](long x, long y) {
        // The walks below clip the major axis only, so the minor coordinate can still leave the
        // box and must be checked before the write.
        if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1)
            pMask[(y - box.y0) * bw + (x - box.x0)] = 1;
    };
    // Each line is walked along its major axis over the part that crosses the box only, the minor
    // coordinate rounded: the pixels of a Bresenham line.
    for (size_t i = 0; i < n; ++i) {
        const size_t j = i + 1 == n ? 0 : i + 1;
        const long x0 = m_vecX[i], y0 = m_vecY[i], x1 = m_vecX[j], y1 = m_vecY[j];
        const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
        // Needed for a contour of one point, whose only edge leads back to itself, and for
        // repeated points: without it the next branch would divide zero by zero.
        if (x0 == x1 && y0 == y1) {
            plot(x0, y0);
        } else if (std::fabs(dx) >= std::fabs(dy)) {
            // Clipping first bounds the number of steps by the box, however far away the vertices
            // are. From (0, 0) to (4, 1) the rows for x = 0 to 4 are 0, 0, 1, 1, 1.
            const long xa = std::max(std::min(x0, x1), box.x0), xb = std::min(std::max(x0, x1), box.x1 - 1);
            for (long x = xa; x <= xb; ++x)
                plot(x, static_cast<long>(std::floor(y0 + (x - x0) * dy / dx + 0.5)));
        } else {
            const long ya = std::max(std::min(y0, y1), box.y0), yb = std::min(std::max(y0, y1), box.y1 - 1);
            for (long y = ya; y <= yb; ++y)
                plot(static_cast<long>(std::floor(x0 + (y - y0) * dx / dy + 0.5)), y);
        }
    }
}

// ---- Grids --------------------------------------------------------------------------------------------

GridRaster::GridRaster(CROIBase* pROI, long nWidth, long nHeight)
    : m_nWidth(nWidth)
    , m_nHeight(nHeight)
{
    // A null pointer or an ROI of another class gives null here and leaves the raster invalid.
    auto* pGrid = dynamic_cast<CROIGrid*>(pROI);
    if (!pGrid || nWidth <= 0 || nHeight <= 0)
        return;
    pGrid->getGridSize(m_nColumns, m_nRows);
    // Negative counts become zero, and zero counts return below before they could be used as
    // divisors.
    m_nColumns = std::max(0, m_nColumns);
    m_nRows = std::max(0, m_nRows);
    pROI->getCenterPos(m_cx, m_cy);
    pROI->getSize(m_w, m_h);
    const double theta = pROI->getRotationAngle() * kPi / 180.0;
    m_c = std::cos(theta);
    m_s = std::sin(theta);
    if (m_nColumns == 0 || m_nRows == 0 || !allFinite({m_cx, m_cy, m_w, m_h, m_c, m_s}))
        return;
    // Cell bounds: [left, right) x [top, bottom) around each cell centre, rounded.
    const double cw = m_w / m_nColumns, ch = m_h / m_nRows;
    std::vector<long> left, right, top, bottom;
    // With centre 10, width 10 and 4 columns, cw is 2.5 and the bounds come out as [5, 8), [8,
    // 10), [10, 13) and [13, 15): cell widths differ by a pixel when the division is uneven.
    double xc = m_cx - m_w / 2.0 + cw / 2.0;
    for (int c = 0; c < m_nColumns; ++c, xc += cw) {
        left.push_back(toLong(xc - cw / 2.0 + 0.5));
        right.push_back(toLong(xc + cw / 2.0 + 0.5));
    }
    double yc = m_cy - m_h / 2.0 + ch / 2.0;
    for (int r = 0; r < m_nRows; ++r, yc += ch) {
        top.push_back(toLong(yc - ch / 2.0 + 0.5));
        bottom.push_back(toLong(yc + ch / 2.0 + 0.5));
    }
    // Searched rather than taken from the first and last cell, because a negative size makes the
    // centres run backwards.
    const long xrFirst = *std::min_element(left.cbegin(), left.cend());
    const long xrEnd = *std::max_element(right.cbegin(), right.cend());
    const long yrFirst = *std::min_element(top.cbegin(), top.cend());
    const long yrEnd = *std::max_element(bottom.cbegin(), bottom.cend());
    // Positions far outside the image belong to no pixel; the tables cover the image's range.
    m_xrFirst = std::max(xrFirst, -1L);
    m_yrFirst = std::max(yrFirst, -1L);
    // This limits the tables to roughly the image size even for a huge grid; a grid wholly beyond
    // the image gets an empty table.
    const long xrLast = std::min(xrEnd, nWidth + 1), yrLast = std::min(yrEnd, nHeight + 1);
    m_vecColumns.assign(static_cast<size_t>(std::max(0L, xrLast - m_xrFirst)), Span());
    m_vecRows.assign(static_cast<size_t>(std::max(0L, yrLast - m_yrFirst)), Span());
    // Cells are marked in ascending order, so the first one to reach a position sets span.first
    // and later ones only move span.last. A position shared by cells 2 and 3 ends up as {2, 3}; an
    // untouched one keeps the default first > last, meaning no cell.
    auto mark = [](std::vector<Span>& table, long first, long from, long to, int index) {
        for (long v = std::max(from, first); v < to && v - first < static_cast<long>(table.size()); ++v) {
            Span& span = table[static_cast<size_t>(v - first)];
            if (span.first > span.last)
                span.first = index;
            span.last = index;
        }
    };
    for (int c = 0; c < m_nColumns; ++c)
        mark(m_vecColumns, m_xrFirst, left[static_cast<size_t>(c)], right[static_cast<size_t>(c)], c);
    for (int r = 0; r < m_nRows; ++r)
        mark(m_vecRows, m_yrFirst, top[static_cast<size_t>(r)], bottom[static_cast<size_t>(r)], r);
    m_bValid = true;
    m_box = inverseRotatedBox(m_cx, m_cy, m_c, m_s, xrFirst - 1.0, xrEnd + 1.0, yrFirst - 1.0, yrEnd + 1.0, nWidth,
                              nHeight);
    // Exact comparison is intended: an angle of zero has a sine of exactly zero, while 180 degrees
    // yields a tiny non-zero value and takes the general path.
    if (m_s == 0.0) {
        // Without rotation a pixel's rotated column depends on its column only and its rotated row
        // on its row only: the runs of a row are the same in every row, only their cell rows differ.
        m_bUnrotated = true;
        Span previous;
        for (long x = m_box.x0; x < m_box.x1; ++x) {
            // Must stay the same formula as in cellsOf of rowRuns with the sine term at zero, or
            // rotated and unrotated grids would round differently.
            const long xr = toLong(m_cx + (x - m_cx) * m_c - 0.0 * m_s + 0.5);
            const Span span = xr >= 0 && xr < m_nWidth ? columnsAt(xr) : Span();
            if (span.first > span.last)
                continue;
            // The adjacency test is needed because previous is not reset across columns without a
            // cell; equal spans on both sides of a gap must not join.
            if (!m_vecColumnRuns.empty() && m_vecColumnRuns.back().x1 == x - 1 && span == previous)
                m_vecColumnRuns.back().x1 = x;
            else
                m_vecColumnRuns.push_back(Run{x, x, 1, 0, span.first, span.last});
            previous = span;
        }
    }
}

GridRaster::Span GridRaster::columnsAt(long xr) const
{
    const long i = xr - m_xrFirst;
    return i >= 0 && i < static_cast<long>(m_vecColumns.size()) ? m_vecColumns[static_cast<size_t>(i)] : Span();
}

GridRaster::Span GridRaster::rowsAt(long yr) const
{
    const long i = yr - m_yrFirst;
    return i >= 0 && i < static_cast<long>(m_vecRows.size()) ? m_vecRows[static_cast<size_t>(i)] : Span();
}

void GridRaster::rowRuns(long y, std::vector<Run>& runs) const
{
    runs.clear();
    if (!m_bValid || y < m_box.y0 || y >= m_box.y1)
        return;
    const double dy = y - m_cy;
    // The cells of pixel x: its rotated position (the rounded value) inside the image and the
    // cells' bounds.
    auto cellsOf = [&](long x, Span& rowsSpan, Span& columnsSpan) {
        const double dx = x - m_cx;
        const long xr = toLong(m_cx + dx * m_c - dy * m_s + 0.5);
        const long yr = toLong(m_cy + dx * m_s + dy * m_c + 0.5);
        if (xr < 0 || xr >= m_nWidth || yr < 0 || yr >= m_nHeight) {
            rowsSpan = columnsSpan = Span();
            return;
        }
        rowsSpan = rowsAt(yr);
        columnsSpan = columnsAt(xr);
    };
    if (m_bUnrotated) {
        const long yr = toLong(m_cy + 0.0 * m_s + dy * m_c + 0.5);
        const Span rowsSpan = yr >= 0 && yr < m_nHeight ? rowsAt(yr) : Span();
        if (rowsSpan.first > rowsSpan.last)
            return;
        // Copied by value: the stored runs serve every row, and only the copy receives this row's
        // cell rows.
        for (Run run : m_vecColumnRuns) {
            run.r0 = rowsSpan.first;
            run.r1 = rowsSpan.last;
            runs.push_back(run);
        }
        return;
    }
    Run current{0, -1, 1, 0, 1, 0};
    bool bOpen = false;
    for (long x = m_box.x0; x < m_box.x1; ++x) {
        Span rowsSpan, columnsSpan;
        cellsOf(x, rowsSpan, columnsSpan);
        const bool bInside = rowsSpan.first <= rowsSpan.last && columnsSpan.first <= columnsSpan.last;
        // A run grows only while all four cell indices stay the same, so a caller can credit the
        // whole stretch to one block of cells.
        if (bOpen && bInside && current.r0 == rowsSpan.first && current.r1 == rowsSpan.last
            && current.c0 == columnsSpan.first && current.c1 == columnsSpan.last && current.x1 == x - 1) {
            current.x1 = x;
            continue;
        }
        if (bOpen)
            runs.push_back(current);
        bOpen = bInside;
        if (bInside)
            current = Run{x, x, rowsSpan.first, rowsSpan.last, columnsSpan.first, columnsSpan.last};
    }
    // A run that reaches the right edge of the box has no following pixel to close it.
    if (bOpen)
        runs.push_back(current);
}

void GridRaster::unionInto(unsigned char* pImageMask) const
{
    if (!m_bValid)
        return;
    std::vector<Run> runs;
    for (long y = m_box.y0; y < m_box.y1; ++y) {
        rowRuns(y, runs);
        // x1 is inclusive, hence the + 1 at the end of the filled range.
        for (const Run& run : runs)
            std::fill(pImageMask + y * m_nWidth + run.x0, pImageMask + y * m_nWidth + run.x1 + 1,
                      static_cast<unsigned char>(1));
    }
}

void rasterizeInto(CROIBase* pROI, long nWidth, long nHeight, unsigned char* pImageMask)
{
    if (!pROI || !pImageMask)
        return;
    if ((pROI->getObjectType() & 0xF) == 3) {
        GridRaster(pROI, nWidth, nHeight).unionInto(pImageMask);
        return;
    }
    const ShapeRaster raster(pROI, nWidth, nHeight);
    const PixelBox box = raster.box();
    if (!raster.isValid() || box.isEmpty())
        return;
    // The shape goes through a buffer of its own because fill also writes zeros, which would erase
    // pixels that earlier ROIs set in the image mask.
    std::vector<unsigned char> shape(static_cast<size_t>(box.width() * box.height()));
    raster.fill(box, shape.data());
    for (long y = box.y0; y < box.y1; ++y)
        for (long x = box.x0; x < box.x1; ++x)
            if (shape[static_cast<size_t>((y - box.y0) * box.width() + (x - box.x0))])
                pImageMask[y * nWidth + x] = 1;
}

} // namespace hxroi
