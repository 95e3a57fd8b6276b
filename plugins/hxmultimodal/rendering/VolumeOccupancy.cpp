#include "rendering/VolumeOccupancy.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace volumeoccupancy {

namespace {

/// The voxels a brick's range covers along one axis: [first, last].
void brickSpan(int nBrick, int nVoxels, int& nFirst, int& nLast)
{
    nFirst = std::max(0, nBrick * kBrick - kMargin);
    nLast = std::min(nVoxels - 1, nBrick * kBrick + kBrick - 1 + kMargin);
}

/// Replaces the block \a low / \a high of \a dims values (x fastest) by one lowest and highest
/// value per brick along axis \a a, over the brick's voxels and the margin; \a dims follows.
void reduceAxis(int a, int dims[3], std::vector<unsigned char>& low, std::vector<unsigned char>& high)
{
    int out[3] = {dims[0], dims[1], dims[2]};
    out[a] = brickCount(dims[a]);
    const size_t stride[3] = {1, size_t(dims[0]), size_t(dims[0]) * size_t(dims[1])};
    std::vector<unsigned char> outLow(size_t(out[0]) * size_t(out[1]) * size_t(out[2])), outHigh(outLow.size());
    size_t n = 0;
    int c[3];
    for (c[2] = 0; c[2] < out[2]; ++c[2])
        for (c[1] = 0; c[1] < out[1]; ++c[1])
            for (c[0] = 0; c[0] < out[0]; ++c[0], ++n) {
                int first = 0, last = 0;
                brickSpan(c[a], dims[a], first, last);
                size_t k = 0;
                for (int b = 0; b < 3; ++b)
                    k += size_t(b == a ? first : c[b]) * stride[b];
                unsigned char lo = 255, hi = 0;
                for (int v = first; v <= last; ++v, k += stride[a]) {
                    lo = std::min(lo, low[k]);
                    hi = std::max(hi, high[k]);
                }
                outLow[n] = lo;
                outHigh[n] = hi;
            }
    low.swap(outLow);
    high.swap(outHigh);
    dims[a] = out[a];
}

/// The window position and the distance along the view of one brick corner.
struct CornerPoint {
    double x, y, depth;
};

} // namespace

int brickCount(int nVoxels)
{
    return nVoxels <= 0 ? 0 : (nVoxels + kBrick - 1) / kBrick;
}

BrickRanges brickRanges(const unsigned char* voxels, const int size[3])
{
    BrickRanges ranges;
    if (!voxels || size[0] <= 0 || size[1] <= 0 || size[2] <= 0)
        return ranges;
    // One axis at a time, x, then y, then z: each pass keeps one lowest and highest per brick
    // along its axis.
    int dims[3] = {size[0], size[1], size[2]};
    const size_t nVoxels = size_t(size[0]) * size_t(size[1]) * size_t(size[2]);
    std::vector<unsigned char> low(voxels, voxels + nVoxels), high = low;
    for (int a = 0; a < 3; ++a)
        reduceAxis(a, dims, low, high);
    for (int a = 0; a < 3; ++a) {
        ranges.voxels[a] = size[a];
        ranges.bricks[a] = dims[a];
    }
    ranges.low.swap(low);
    ranges.high.swap(high);
    return ranges;
}

bool tableCanLight(const unsigned char table[1024], double dOpacityThreshold)
{
    int nLargest = 0;
    for (int i = 0; i < 256; ++i)
        nLargest = std::max(nLargest, int(table[4 * i + 3]));
    return double(nLargest) / 255.0 + 1.0 / 1024.0 >= dOpacityThreshold;
}

std::vector<bool> occupancy(const BrickRanges& ranges, const unsigned char table[1024])
{
    // visible[n]: entries below n with an opacity above 0.
    int visible[257] = {0};
    for (int i = 0; i < 256; ++i)
        visible[i + 1] = visible[i] + (table[4 * i + 3] > 0 ? 1 : 0);
    std::vector<bool> bricks(ranges.low.size());
    for (size_t n = 0; n < bricks.size(); ++n) {
        // A value v between two voxels reads the entries either side of v·256 − 0.5 in a table
        // of 256: one below the lowest voxel to one above the highest.
        const int first = std::max(0, int(ranges.low[n]) - 1);
        const int last = std::min(255, int(ranges.high[n]) + 1);
        bricks[n] = visible[last + 1] - visible[first] > 0;
    }
    return bricks;
}

bool sliceRows(const BrickRanges& ranges, const std::vector<bool>& occupied, const TextureFrame& frame,
               const double view[3], const std::vector<double>& planes, const WindowProjection& projection,
               WindowRows& rows)
{
    const int* vp = projection.viewport;
    std::copy(vp, vp + 4, rows.viewport);
    rows.slices = planes.size();
    rows.rows = vp[3] > 0 ? (vp[3] + kRowPixels - 1) / kRowPixels : 0;
    rows.first.assign(rows.slices * size_t(rows.rows), INT_MAX);
    rows.last.assign(rows.first.size(), INT_MIN);
    const int bx = ranges.bricks[0], by = ranges.bricks[1], bz = ranges.bricks[2];
    if (bx <= 0 || by <= 0 || bz <= 0 || occupied.size() != ranges.low.size()) {
        rows.first.clear();
        rows.last.clear();
        return false;
    }

    // The brick corners once: (bx + 1)(by + 1)(bz + 1) points, x fastest.
    const double* mv = projection.modelView;
    const double* pr = projection.projection;
    const int cx = bx + 1, cy = by + 1, cz = bz + 1;
    std::vector<CornerPoint> corners(size_t(cx) * size_t(cy) * size_t(cz));
    for (int k = 0; k < cz; ++k)
        for (int j = 0; j < cy; ++j)
            for (int i = 0; i < cx; ++i) {
                const double u[3] = {double(std::min(i * kBrick, ranges.voxels[0])) / ranges.voxels[0],
                                     double(std::min(j * kBrick, ranges.voxels[1])) / ranges.voxels[1],
                                     double(std::min(k * kBrick, ranges.voxels[2])) / ranges.voxels[2]};
                double o[3];
                for (int a = 0; a < 3; ++a)
                    o[a] = frame.origin[a] + u[0] * frame.axes[0][a] + u[1] * frame.axes[1][a] + u[2] * frame.axes[2][a];
                double e[4];
                for (int r = 0; r < 4; ++r)
                    e[r] = mv[r] * o[0] + mv[4 + r] * o[1] + mv[8 + r] * o[2] + mv[12 + r];
                double c[4];
                for (int r = 0; r < 4; ++r)
                    c[r] = pr[r] * e[0] + pr[4 + r] * e[1] + pr[8 + r] * e[2] + pr[12 + r] * e[3];
                if (!(c[3] > 1e-9)) {
                    rows.first.clear();
                    rows.last.clear();
                    return false;
                }
                CornerPoint& p = corners[(size_t(k) * size_t(cy) + size_t(j)) * size_t(cx) + size_t(i)];
                p.x = vp[0] + (c[0] / c[3] + 1.0) * 0.5 * vp[2];
                p.y = vp[1] + (c[1] / c[3] + 1.0) * 0.5 * vp[3];
                p.depth = view[0] * o[0] + view[1] * o[1] + view[2] * o[2];
            }

    // The slices in the order of their planes, to find those that cut a brick by bisection.
    std::vector<size_t> order(planes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return planes[a] < planes[b]; });
    std::vector<double> sorted(planes.size());
    for (size_t n = 0; n < order.size(); ++n)
        sorted[n] = planes[order[n]];

    // Per window row and slice the columns an occupied brick may reach.
    std::vector<int>& rowLow = rows.first;
    std::vector<int>& rowHigh = rows.last;
    const size_t nSlices = rows.slices;
    for (int k = 0; k < bz; ++k)
        for (int j = 0; j < by; ++j)
            for (int i = 0; i < bx; ++i) {
                if (!occupied[(size_t(k) * size_t(by) + size_t(j)) * size_t(bx) + size_t(i)])
                    continue;
                double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY, d0 = INFINITY, d1 = -INFINITY;
                for (int c = 0; c < 8; ++c) {
                    const CornerPoint& p = corners[(size_t(k + (c >> 2)) * size_t(cy) + size_t(j + ((c >> 1) & 1))) *
                                                       size_t(cx) +
                                                   size_t(i + (c & 1))];
                    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                    d0 = std::min(d0, p.depth), d1 = std::max(d1, p.depth);
                }
                // A pixel to spare around the brick's window box, a little along the view.
                const double slack = 1e-3 * (d1 - d0) + 1e-9 * (std::fabs(d0) + std::fabs(d1) + 1.0);
                const auto first = std::lower_bound(sorted.begin(), sorted.end(), d0 - slack);
                const auto last = std::upper_bound(sorted.begin(), sorted.end(), d1 + slack);
                if (first == last)
                    continue;
                const int px0 = int(std::max(double(vp[0]), std::floor(x0) - 1.0));
                const int px1 = int(std::min(double(vp[0] + vp[2] - 1), std::ceil(x1) + 1.0));
                const int py0 = int(std::max(double(vp[1]), std::floor(y0) - 1.0));
                const int py1 = int(std::min(double(vp[1] + vp[3] - 1), std::ceil(y1) + 1.0));
                if (px0 > px1 || py0 > py1)
                    continue;
                const int r0 = (py0 - vp[1]) / kRowPixels, r1 = (py1 - vp[1]) / kRowPixels;
                for (auto it = first; it != last; ++it) {
                    const size_t slice = order[size_t(it - sorted.begin())];
                    for (int r = r0; r <= r1; ++r) {
                        const size_t n = size_t(r) * nSlices + slice;
                        rowLow[n] = std::min(rowLow[n], px0);
                        rowHigh[n] = std::max(rowHigh[n], px1);
                    }
                }
            }

    return true;
}

} // namespace volumeoccupancy
