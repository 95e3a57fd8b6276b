/*
 * Splits an image into basins around its bright spots by watershed flooding and carries the basins
 * over to a surface mesh. The image constructor sorts pixels into brightness levels, and Segment
 * floods them from the brightest level down, writing the labels into the grid and back into the
 * image. A label of -1 means untouched, -2 waiting in the current level, 0 a watershed line, and 1
 * or more a basin. Segment must therefore run before the labels are exported as a mask or
 * projected from the grid onto mesh points.
 */
#include "hxrecon3d/segmentation/WatershedSeg.h"

#include "hximage/CILImage.h"

#include <algorithm>
#include <cmath>

WatershedSeg::WatershedSeg(CILImage* image, float* values, int connectivity, int smoothings)
    : m_pImage(image), m_nConnectivity(connectivity), m_pValues(values)
{
    if ((connectivity != 4 && connectivity != 8) || !image || !image->hasData() ||
        (image->getWidth() == 0 && image->getHeight() == 0))
        throw -100;
    // The conversion, like the smoothing below, works on the caller's image itself, not on a copy.
    if (image->getDataType() != HXS_DT_FLOAT && !image->ChangeType(HXS_DT_FLOAT))
        throw -100;
    // Rows are x, columns y: the buffer element of (x, y) is x · width + y.
    m_nx = static_cast<int32_t>(image->getHeight());
    m_ny = static_cast<int32_t>(image->getWidth());
    m_vGrid.assign(static_cast<std::size_t>(m_nx), std::vector<WatershedPixel>(static_cast<std::size_t>(m_ny)));

    const int m = std::min(m_nx, m_ny);
    // The filter size follows the shorter image side: 9 for 960, 7 for 480 and 5 for any other.
    const int size = m == 960 ? 9 : (m == 480 ? 7 : 5);
    for (int s = 0; s < smoothings; ++s)
        image->filter(size, 1);

    const float* px = static_cast<const float*>(image->get_data());
    float M = px[0];
    for (long i = 1; i < static_cast<long>(m_nx) * m_ny; ++i)
        M = std::max(M, px[i]);
    for (int32_t x = 0; x < m_nx; ++x) {
        for (int32_t y = 0; y < m_ny; ++y) {
            WatershedPixel& p = m_vGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            const float v = px[static_cast<long>(x) * m_ny + y];
            // Brightness is turned upside down so that the maximum gets level 0: with M = 1000, a
            // pixel of 750 gets 0.25 · 256 = 64 and a pixel of 0 gets 256. If M is zero or
            // negative, the test below puts the pixels in level 0.
            const float fraction = (M - v) / M;
            p.x = x;
            p.y = y;
            p.level = std::isfinite(fraction) && fraction >= 0.0f ? static_cast<int32_t>(static_cast<unsigned>(fraction * 256.0)) : 0;
            p.label = -1;
            p.distance = 0;
            // The level lists point into m_vGrid, so the grid must not be resized once this loop
            // has begun.
            m_hashLevels[p.level].append(&p);
        }
    }
}

// Sets only the connectivity and the grid size, with a as m_ny and b as m_nx. No pixels are
// created; the mask overload of GenerateSegmentsonMesh needs none.
WatershedSeg::WatershedSeg(int a, int b, int connectivity) : m_nConnectivity(connectivity), m_nx(b), m_ny(a) {}

WatershedSeg::~WatershedSeg() = default;

QList<WatershedPixel*> WatershedSeg::GetNeighbouringPixels(const WatershedPixel& pixel)
{
    QList<WatershedPixel*> out;
    // Positions outside the grid are dropped, so edge pixels simply have fewer neighbours and an
    // empty grid gives an empty list.
    auto add = [&](int x, int y) {
        if (x >= 0 && x < m_nx && y >= 0 && y < m_ny && static_cast<std::size_t>(x) < m_vGrid.size() &&
            static_cast<std::size_t>(y) < m_vGrid[static_cast<std::size_t>(x)].size())
            out.append(&m_vGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]);
    };
    const int x = pixel.x;
    const int y = pixel.y;
    if (m_nConnectivity == 8) {
        add(x - 1, y - 1);
        add(x, y - 1);
        add(x + 1, y - 1);
        add(x - 1, y);
        add(x + 1, y);
        add(x - 1, y + 1);
        add(x, y + 1);
        add(x + 1, y + 1);
    } else {
        add(x - 1, y);
        add(x, y - 1);
        add(x + 1, y);
        add(x, y + 1);
    }
    return out;
}

// Handles one level at a time. First the level's pixels are marked -2 and those touching labelled
// ground are queued; then the old basins grow into the level ring by ring; last, what no basin
// reached becomes new basins. Levels must rise, because each one builds on the labels of those
// before it.
bool WatershedSeg::Segment()
{
    // Recognised by its address, this dummy pixel separates one distance ring from the next in the
    // queue.
    WatershedPixel marker;
    marker.x = -1;
    marker.y = -1;
    QList<int> levels = m_hashLevels.keys();
    std::sort(levels.begin(), levels.end());
    for (const int h : levels) {
        const QList<WatershedPixel*>& list = m_hashLevels[h];
        for (WatershedPixel* p : list) {
            p->label = -2;
            for (const WatershedPixel* q : GetNeighbouringPixels(*p)) {
                if (q->label >= 0) {
                    p->distance = 1;
                    m_queue.push_back(p);
                    break;
                }
            }
        }
        m_nCurrentDistance = 1;
        m_queue.push_back(&marker);
        for (;;) {
            WatershedPixel* p = m_queue.front();
            m_queue.pop_front();
            // The marker at the front means a ring is finished. If nothing follows it, the level
            // is done; otherwise it goes to the back again to close the next ring.
            if (p == &marker) {
                if (m_queue.empty())
                    break;
                m_queue.push_back(&marker);
                ++m_nCurrentDistance;
                p = m_queue.front();
                m_queue.pop_front();
            }
            for (WatershedPixel* q : GetNeighbouringPixels(*p)) {
                // Only neighbours settled in an earlier ring or level count, so a basin advances
                // one pixel per ring. A pixel whose only labelled neighbours are in basins 1 and 2
                // first takes 1, then becomes 0, a watershed line.
                if (q->distance < m_nCurrentDistance && q->label >= 1) {
                    if (p->label == -2 || p->label == 0) {
                        p->label = q->label;
                    } else if (p->label != q->label) {
                        p->label = 0;
                        ++m_nWatershedCount;
                    }
                } else if (q->distance < m_nCurrentDistance && q->label == 0) {
                    if (p->label == -2) {
                        p->label = 0;
                        ++m_nWatershedCount;
                    }
                } else if (q->label == -2 && q->distance == 0) {
                    // The distance marks the pixel as queued, so the zero test above keeps it from
                    // being queued twice.
                    q->distance = m_nCurrentDistance + 1;
                    m_queue.push_back(q);
                }
            }
        }
        for (WatershedPixel* p : list) {
            // Back to 0, so that later levels see this pixel as settled whatever ring it was
            // reached in.
            p->distance = 0;
            if (p->label != -2)
                continue;
            // Still -2 means no older basin connects to this pixel within the level, so it starts
            // a new one. The fill spreads through -2 pixels only and thus stays inside the level.
            ++m_nCurrentLabel;
            p->label = m_nCurrentLabel;
            m_queue.push_back(p);
            while (!m_queue.empty()) {
                WatershedPixel* r = m_queue.front();
                m_queue.pop_front();
                for (WatershedPixel* q : GetNeighbouringPixels(*r)) {
                    if (q->label == -2) {
                        q->label = m_nCurrentLabel;
                        m_queue.push_back(q);
                    }
                }
            }
        }
    }
    m_queue.clear();
    float* px = m_pImage ? static_cast<float*>(m_pImage->get_data()) : nullptr;
    for (int32_t y = 0; y < m_ny; ++y) {
        for (int32_t x = 0; x < m_nx; ++x) {
            if (static_cast<std::size_t>(x) >= m_vGrid.size())
                continue;
            WatershedPixel& p = m_vGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (px)
                px[static_cast<long>(x) * m_ny + y] = static_cast<float>(p.label);
            // A pixel is added once for each neighbour with another label, so it can appear
            // several times in the list. Watershed lines are kept under key 0.
            QList<WatershedPixel*>& border = m_hashBoundaries[p.label];
            for (const WatershedPixel* q : GetNeighbouringPixels(p)) {
                if (q->label != p.label)
                    border.append(&p);
            }
        }
    }
    // The labels were written straight into the pixel buffer, so the image's statistics have to be
    // brought up to date.
    if (m_pImage)
        m_pImage->RefreshImageStats();
    return true;
}

void WatershedSeg::merge_basin()
{
    // Basins are kept as flooded: no basin is merged with a neighbour.
}

void WatershedSeg::getSegementedPixles(std::vector<std::vector<uint8_t>>& mask)
{
    mask.clear();
    if (m_vGrid.empty())
        return;
    const std::size_t rows = m_vGrid[0].size();
    mask.assign(m_vGrid.size(), std::vector<uint8_t>(rows, 0));
    // Only the low byte of a label is kept, so labels 0 to 255 pass unchanged.
    for (std::size_t x = 0; x < m_vGrid.size(); ++x)
        for (std::size_t y = 0; y < rows && y < m_vGrid[x].size(); ++y)
            mask[x][y] = static_cast<uint8_t>(m_vGrid[x][y].label & 0xff);
}

namespace {

// Column and row of a mesh point in a square of side size centred on the origin, y flipped.
void cellOf(const IA3D::mesh::_Point& p, float size, int nx, int ny, int& c, int& r)
{
    const double half = size / 2.0;
    // With size 10 and nx = ny = 480 the origin maps to column 240 and row 239. A point at x =
    // +half gives column nx, one past the end, so callers must limit the result.
    c = static_cast<int>(nx * ((p.x + half) / size));
    r = ny - 1 - static_cast<int>((p.y + half) * ny / size);
}

} // namespace

bool WatershedSeg::GenerateSegmentsonMesh(IA3D::mesh& mesh, float size)
{
    m_hashSegments.clear();
    if (m_vGrid.empty())
        return true;
    for (std::size_t k = 0; k < mesh.points.size(); ++k) {
        const IA3D::mesh::_Point& p = mesh.points[k];
        // Only points above the z = 0 plane can belong to a segment.
        if (!(p.z > 0.0))
            continue;
        int c = 0;
        int r = 0;
        cellOf(p, size, m_nx, m_ny, c, r);
        // A cell off the grid on either side is moved to the last row or column before the lookup.
        const int lastR = m_nx - 1;
        const int lastC = m_ny - 1;
        if (r < 0 || r > lastR)
            r = lastR;
        if (c < 0 || c > lastC)
            c = lastC;
        const int label = m_vGrid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].label;
        // Watershed lines and unflooded pixels join no segment.
        if (label >= 1)
            m_hashSegments[label].insert(k, true);
    }
    return true;
}

// Takes the labels from the given mask, indexed by column and then row, and uses only m_nx and
// m_ny of this object, so it works without a pixel grid. Earlier segments are dropped first.
bool WatershedSeg::GenerateSegmentsonMesh(IA3D::mesh& mesh, float size, std::vector<std::vector<uint8_t>>& mask)
{
    m_hashSegments.clear();
    for (std::size_t k = 0; k < mesh.points.size(); ++k) {
        const IA3D::mesh::_Point& p = mesh.points[k];
        if (!(p.z > 0.0))
            continue;
        int c = 0;
        int r = 0;
        cellOf(p, size, m_nx, m_ny, c, r);
        c = std::min(std::max(c, 0), m_nx - 1);
        r = std::min(std::max(r, 0), m_ny - 1);
        // Covers a zero grid size, where the limits above yield -1, and a mask smaller than the
        // grid; such points are skipped.
        if (c < 0 || r < 0 || static_cast<std::size_t>(c) >= mask.size() ||
            static_cast<std::size_t>(r) >= mask[static_cast<std::size_t>(c)].size())
            continue;
        const int label = mask[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
        if (label != 0)
            m_hashSegments[label].insert(k, true);
    }
    return true;
}
