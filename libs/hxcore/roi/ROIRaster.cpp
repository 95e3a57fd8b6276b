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
    if (!(v > -kClampLimit))
        return static_cast<long>(-kClampLimit);
    if (!(v < kClampLimit))
        return static_cast<long>(kClampLimit);
    return static_cast<long>(v); // truncation toward zero
}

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
    const double lo = -1.0, hiX = static_cast<double>(w) + 1.0, hiY = static_cast<double>(h) + 1.0;
    box.x0 = std::max(0L, static_cast<long>(std::floor(std::max(lo, std::min(hiX, minX)))) - pad);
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
        std::unique_ptr<Coord2d[]> points(pPoints);
        if (lCount <= 0)
            return;
        long minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (long i = 0; i < lCount; ++i) {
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
        const double a = m_w / 2.0, b = m_h / 2.0;
        const double ex = std::sqrt(a * a * m_c * m_c + b * b * m_s * m_s);
        const double ey = std::sqrt(a * a * m_s * m_s + b * b * m_c * m_c);
        m_box = clippedBox(m_cx - ex - 0.5, m_cx + ex - 0.5, m_cy - ey - 0.5, m_cy + ey - 0.5, 1, nWidth, nHeight);
        return;
    }
    m_left = toLong(m_cx - m_w / 2.0 + 0.5);
    m_right = toLong(m_cx + m_w / 2.0 + 0.5);
    m_top = toLong(m_cy - m_h / 2.0 + 0.5);
    m_bottom = toLong(m_cy + m_h / 2.0 + 0.5);
    m_box = inverseRotatedBox(m_cx, m_cy, m_c, m_s, m_left - 1.0, m_right + 1.0, m_top - 1.0, m_bottom + 1.0,
                              nWidth, nHeight);
}

void ShapeRaster::fill(const PixelBox& box, unsigned char* pMask) const
{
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
        const double yc = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const size_t j = i + 1 == n ? 0 : i + 1;
            const double y0 = m_vecY[i] + 0.5, y1 = m_vecY[j] + 0.5;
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
            winding += crossings[k].second;
            if (winding == 0)
                continue;
            // Pixels whose centre x + 0.5 lies in [crossing k, crossing k + 1].
            const double xa = crossings[k].first - 0.5, xb = crossings[k + 1].first - 0.5;
            const long xFirst = std::max(box.x0, static_cast<long>(std::ceil(std::max(-1.0, xa))));
            const long xLast = std::min(box.x1 - 1, static_cast<long>(std::floor(std::min(double(m_nWidth) + 1, xb))));
            for (long x = xFirst; x <= xLast; ++x)
                row[x - box.x0] = 1;
        }
    }
    // The outline: lines between consecutive points, clipped to the box.
    auto plot = [&](long x, long y) {
        if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1)
            pMask[(y - box.y0) * bw + (x - box.x0)] = 1;
    };
    // Each line is walked along its major axis over the part that crosses the box only, the minor
    // coordinate rounded: the pixels of a Bresenham line.
    for (size_t i = 0; i < n; ++i) {
        const size_t j = i + 1 == n ? 0 : i + 1;
        const long x0 = m_vecX[i], y0 = m_vecY[i], x1 = m_vecX[j], y1 = m_vecY[j];
        const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
        if (x0 == x1 && y0 == y1) {
            plot(x0, y0);
        } else if (std::fabs(dx) >= std::fabs(dy)) {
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
    auto* pGrid = dynamic_cast<CROIGrid*>(pROI);
    if (!pGrid || nWidth <= 0 || nHeight <= 0)
        return;
    pGrid->getGridSize(m_nColumns, m_nRows);
    m_nColumns = std::max(0, m_nColumns);
    m_nRows = std::max(0, m_nRows);
    pROI->getCenterPos(m_cx, m_cy);
    pROI->getSize(m_w, m_h);
    const double theta = pROI->getRotationAngle() * kPi / 180.0;
    m_c = std::cos(theta);
    m_s = std::sin(theta);
    if (m_nColumns == 0 || m_nRows == 0 || !allFinite({m_cx, m_cy, m_w, m_h, m_c, m_s}))
        return;
    m_bValid = true;
    const double cw = m_w / m_nColumns, ch = m_h / m_nRows;
    double xc = m_cx - m_w / 2.0 + cw / 2.0;
    for (int c = 0; c < m_nColumns; ++c, xc += cw)
        m_vecCellX.push_back(xc);
    double yc = m_cy - m_h / 2.0 + ch / 2.0;
    for (int r = 0; r < m_nRows; ++r, yc += ch)
        m_vecCellY.push_back(yc);
}

void GridRaster::cellBounds(int nRow, int nColumn, long& left, long& right, long& top, long& bottom) const
{
    const double cw = m_w / m_nColumns, ch = m_h / m_nRows;
    const double xc = m_vecCellX[static_cast<size_t>(nColumn)], yc = m_vecCellY[static_cast<size_t>(nRow)];
    left = toLong(xc - cw / 2.0 + 0.5);
    right = toLong(xc + cw / 2.0 + 0.5);
    top = toLong(yc - ch / 2.0 + 0.5);
    bottom = toLong(yc + ch / 2.0 + 0.5);
}

PixelBox GridRaster::cellBox(int nRow, int nColumn) const
{
    if (!m_bValid || nRow < 0 || nRow >= m_nRows || nColumn < 0 || nColumn >= m_nColumns)
        return PixelBox();
    long left = 0, right = 0, top = 0, bottom = 0;
    cellBounds(nRow, nColumn, left, right, top, bottom);
    return inverseRotatedBox(m_cx, m_cy, m_c, m_s, left - 1.0, right + 1.0, top - 1.0, bottom + 1.0, m_nWidth,
                             m_nHeight);
}

void GridRaster::fillCell(int nRow, int nColumn, const PixelBox& box, unsigned char* pMask) const
{
    std::fill(pMask, pMask + box.width() * box.height(), 0);
    if (!m_bValid || box.isEmpty())
        return;
    long left = 0, right = 0, top = 0, bottom = 0;
    cellBounds(nRow, nColumn, left, right, top, bottom);
    for (long y = box.y0; y < box.y1; ++y) {
        unsigned char* row = pMask + (y - box.y0) * box.width();
        const double dy = y - m_cy;
        for (long x = box.x0; x < box.x1; ++x) {
            const double dx = x - m_cx;
            const long xr = toLong(m_cx + dx * m_c - dy * m_s + 0.5);
            const long yr = toLong(m_cy + dx * m_s + dy * m_c + 0.5);
            row[x - box.x0] = (xr >= 0 && xr < m_nWidth && yr >= 0 && yr < m_nHeight && xr >= left && xr < right
                               && yr >= top && yr < bottom)
                                  ? 1
                                  : 0;
        }
    }
}

void GridRaster::unionInto(unsigned char* pImageMask) const
{
    if (!m_bValid)
        return;
    std::vector<unsigned char> cell;
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nColumns; ++c) {
            const PixelBox box = cellBox(r, c);
            if (box.isEmpty())
                continue;
            cell.resize(static_cast<size_t>(box.width() * box.height()));
            fillCell(r, c, box, cell.data());
            for (long y = box.y0; y < box.y1; ++y)
                for (long x = box.x0; x < box.x1; ++x)
                    if (cell[static_cast<size_t>((y - box.y0) * box.width() + (x - box.x0))])
                        pImageMask[y * m_nWidth + x] = 1;
        }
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
    std::vector<unsigned char> shape(static_cast<size_t>(box.width() * box.height()));
    raster.fill(box, shape.data());
    for (long y = box.y0; y < box.y1; ++y)
        for (long x = box.x0; x < box.x1; ++x)
            if (shape[static_cast<size_t>((y - box.y0) * box.width() + (x - box.x0))])
                pImageMask[y * nWidth + x] = 1;
}

} // namespace hxroi
