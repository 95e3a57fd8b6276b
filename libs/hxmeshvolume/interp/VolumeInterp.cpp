/*
 * Resamples a coarse voxel grid onto a finer one and can blank the points outside a surface. Both
 * refinement paths first lay out the fine grid from the unpadded coarse grid, then pad the coarse
 * grid with a shell of zeros, look up each wanted fine centre in it, and gather the statistics.
 * The in-place variants finally assign the fine grid over the bound one, which also discards the
 * padding.
 */
#include "hxmeshvolume/interp/VolumeInterp.h"

#include "hxmeshvolume/surface/PointInMesh.h"
#include "hxmeshvolume/surface/ValidPointInSurface.h"

#include <cmath>
#include <memory>
#include <vector>

// Keeps a reference and a pointer, so grid and surface must outlive this object. A null or empty
// surface switches the inside test off.
VolumeInterp::VolumeInterp(fVolumeGrid& grid, IA3D::mesh* surface, double tolerance)
    : m_grid(grid), m_pSurface(surface), m_dTolerance(tolerance)
{
}

namespace {

/// The first index from 0 whose coordinate origin + n * step is not below p (n = count when
/// there is none).
uint64_t firstNotBelow(double origin, double step, uint64_t count, double p)
{
    uint64_t n = 0;
    // With a spacing that is not positive, or a coordinate that is not finite, the estimate is
    // skipped and the scan below starts from 0.
    if (step > 0.0 && std::isfinite(p) && std::isfinite(origin)) {
        // The coordinates grow with n: start from the computed index and correct it by the same
        // comparison the scan makes, so rounding cannot move the answer.
        const double q = std::ceil((p - origin) / step);
        // Clamped before the cast, since converting a double outside the integer range is
        // undefined. For origin 0, step 2 and p = 3, q is 2, the index whose coordinate 4 is the
        // first not below 3.
        n = q <= 0.0 ? 0 : (q >= double(count) ? count : uint64_t(q));
        while (n > 0 && !(origin + double(n - 1) * step < p))
            --n;
    }
    while (n < count && origin + double(n) * step < p)
        ++n;
    return n;
}

} // namespace

// On each axis p lies between coarse centres i - 1 and i. Copy takes the voxel at the upper index,
// so a point halfway between centres 3 and 4 gets the value of 4, and a point past the last centre
// gets 0.
double VolumeInterp::lookup(const IA3D::mesh::_Point& p, Fill fill) const
{
    const fVolumeGrid& g = m_grid;
    const uint64_t nx = g.xsize, ny = g.ysize, nz = g.zsize;
    const uint64_t i = firstNotBelow(g.xOrigin, g.xGridsize, nx, p.x);
    const uint64_t j = firstNotBelow(g.yOrigin, g.yGridsize, ny, p.y);
    const uint64_t k = firstNotBelow(g.zOrigin, g.zGridsize, nz, p.z);
    if (fill == Fill::Copy)
        return (i < nx && j < ny && k < nz) ? g.values[i][j][k] : 0.0;
    auto at = [&](uint64_t a, uint64_t b, uint64_t c, bool lowA, bool lowB, bool lowC) -> float {
        // Corners below index 0 or at the count lie outside the coarse grid and count as 0.
        if ((lowA && i == 0) || (!lowA && i == nx) || (lowB && j == 0) || (!lowB && j == ny) ||
            (lowC && k == 0) || (!lowC && k == nz))
            return 0.0f;
        return float(g.values[a][b][c]);
    };
    // These wrap around when an index is 0; at() checks for that first and returns 0 without using
    // them.
    const uint64_t i0 = i - 1, j0 = j - 1, k0 = k - 1;
    // The corner order must match the one Interpolator::Trilinear expects.
    const float q[8] = {at(i0, j0, k0, true, true, true), at(i, j0, k0, false, true, true),
                        at(i, j, k0, false, false, true), at(i0, j, k0, true, false, true),
                        at(i0, j0, k, true, true, false), at(i, j0, k, false, true, false),
                        at(i, j, k, false, false, false), at(i0, j, k, true, false, false)};
    // The fraction is measured from the lower centre: with origin 0, spacing 2 and p = 3, i is 2
    // and t = (3 - 4 + 2) / 2 = 0.5. A point exactly on centre i gives 1, hence the full weight of
    // the upper corner.
    const float t[3] = {float((p.x - (g.xOrigin + double(i) * g.xGridsize) + g.xGridsize) / g.xGridsize),
                        float((p.y - (g.yOrigin + double(j) * g.yGridsize) + g.yGridsize) / g.yGridsize),
                        float((p.z - (g.zOrigin + double(k) * g.zGridsize) + g.zGridsize) / g.zGridsize)};
    return double(Interpolator<float>::Trilinear(t, q));
}

// Rebuilds list, count and limits of the fine grid, the minimum being taken over positive values
// only. With normalise it also rescales the values to the coarse total.
void VolumeInterp::statistics(fVolumeGrid& fine, bool normalise) const
{
    fine.activeVoxelList.clear();
    fine.numberSource = 0;
    fine.maxValue = 0.0;
    fine.minValue = 0.0;
    float refinedSum = 0.0f;
    bool anyPositive = false;
    for (uint64_t i = 0; i < fine.xsize; ++i)
        for (uint64_t j = 0; j < fine.ysize; ++j)
            for (uint64_t k = 0; k < fine.zsize; ++k) {
                const double v = fine.values[i][j][k];
                if (v > fine.maxValue)
                    fine.maxValue = v;
                if (v > 0.0) {
                    if (!anyPositive || v < fine.minValue)
                        fine.minValue = v;
                    anyPositive = true;
                    fine.activeVoxelList.append(VoxelIndex(i, j, k));
                    ++fine.numberSource;
                }
                refinedSum += float(v);
            }
    if (!normalise)
        return;
    float sourceTotal = 0.0f;
    for (const auto& row : m_grid.values)
        for (const auto& col : row)
            for (double v : col)
                sourceTotal += float(v);
    if (refinedSum == 0.0f)
        return;
    // A coarse total of 10 and a refined total of 80 give r = 0.125. Only a positive ratio is
    // applied, so signs are kept and the list built above still fits.
    const float r = sourceTotal / refinedSum;
    if (!(r > 0.0f))
        return;
    for (auto& row : fine.values)
        for (auto& col : row)
            for (double& v : col)
                v *= double(r);
    fine.maxValue *= double(r);
    fine.minValue *= double(r);
    fine.sumValue = double(sourceTotal);
}

// Lays out fine, masks it by the surface, and fills it by interpolation. The sizes grow by factor
// but the spacing shrinks by 2^m, so the two agree only for powers of two: a factor of 4 gives m =
// 2 and scale = 4.
void VolumeInterp::refine(fVolumeGrid& fine, unsigned long factor, bool smoothingSurface)
{
    unsigned m = 0;
    for (unsigned long f = factor; f >= 2; f /= 2)
        ++m;
    const double scale = double(1ul << m);
    const double spacing[3] = {fine.xGridsize, fine.yGridsize, fine.zGridsize};
    // Comes before the origins are set, because resize puts them to 0.
    fine.resize(m_grid.xsize * factor, m_grid.ysize * factor, m_grid.zsize * factor);
    fine.xGridsize = m_grid.xGridsize / scale;
    fine.yGridsize = m_grid.yGridsize / scale;
    fine.zGridsize = m_grid.zGridsize / scale;
    // Per halving step the origin moves by half of the output's spacing before the call.
    fine.xOrigin = m_grid.xOrigin - double(m) * spacing[0] / 2.0;
    fine.yOrigin = m_grid.yOrigin - double(m) * spacing[1] / 2.0;
    fine.zOrigin = m_grid.zOrigin - double(m) * spacing[2] / 2.0;
    std::unique_ptr<ValidPointInSurface> inside;
    IA3D::mesh copy;
    if (m_pSurface && !m_pSurface->points.empty()) {
        if (smoothingSurface) {
            inside.reset(new ValidPointInSurface(*m_pSurface));
            inside->m_bSmoothing = true;
        } else {
            copy = *m_pSurface;
            inside.reset(new ValidPointInSurface(copy));
        }
        // Called once smoothing has been chosen and before the first isPointInSurface query below.
        inside->constructLowHightMap();
    }
    // Must follow the layout above, which needs the unpadded sizes and origin. The zero shell lets
    // values at the rim fade toward 0.
    m_grid.paddingVoxels(1);
    for (uint64_t i = 0; i < fine.xsize; ++i)
        for (uint64_t j = 0; j < fine.ysize; ++j)
            for (uint64_t k = 0; k < fine.zsize; ++k) {
                IA3D::mesh::_Point p = fine.getGridCenter(i, j, k);
                if (inside && !inside->isPointInSurface(p, m_dTolerance))
                    fine.values[i][j][k] = 0.0;
                else
                    fine.values[i][j][k] = lookup(p, Fill::Interpolate);
            }
    statistics(fine, true);
}

void VolumeInterp::triLinearInterp(unsigned long factor)
{
    // A separate grid is needed, as the coarse values are read while the fine ones are written.
    fVolumeGrid fine;
    refine(fine, factor, false);
    m_grid = fine;
}

// The output must not be the bound grid, because resizing it would erase the coarse values before
// they are read.
void VolumeInterp::triLinearInterp(fVolumeGrid& output, unsigned long factor)
{
    refine(output, factor, true);
}

// Places fine centres half a cell apart, starting half a cell before the first coarse centre. Fine
// index 2i + 1 therefore coincides with coarse centre i, and 2i and 2i + 2 lie half a cell to
// either side.
void VolumeInterp::refine27(Fill fill)
{
    const uint64_t nx = m_grid.xsize, ny = m_grid.ysize, nz = m_grid.zsize;
    fVolumeGrid fine(2 * nx + 1, 2 * ny + 1, 2 * nz + 1);
    fine.xGridsize = m_grid.xGridsize / 2.0;
    fine.yGridsize = m_grid.yGridsize / 2.0;
    fine.zGridsize = m_grid.zGridsize / 2.0;
    fine.xOrigin = m_grid.xOrigin - m_grid.xGridsize / 2.0;
    fine.yOrigin = m_grid.yOrigin - m_grid.yGridsize / 2.0;
    fine.zOrigin = m_grid.zOrigin - m_grid.zGridsize / 2.0;
    std::vector<bool> selected(size_t(fine.xsize * fine.ysize * fine.zsize), false);
    std::vector<VoxelIndex> queue;
    for (const VoxelIndex& v : m_grid.activeVoxelList)
        for (uint64_t a = 2 * v.i; a <= 2 * v.i + 2; ++a)
            for (uint64_t b = 2 * v.j; b <= 2 * v.j + 2; ++b)
                for (uint64_t c = 2 * v.k; c <= 2 * v.k + 2; ++c) {
                    if (a >= fine.xsize || b >= fine.ysize || c >= fine.zsize)
                        continue;
                    const size_t key = size_t(a + fine.xsize * (b + fine.ysize * c));
                    // Neighbouring voxels share fine points: voxel 3 covers 6 to 8 and voxel 4
                    // covers 8 to 10, so 8 is queued only once.
                    if (selected[key])
                        continue;
                    selected[key] = true;
                    queue.push_back(VoxelIndex(a, b, c));
                }
    // Padding shifts the coarse indices and rebuilds the list, so the queue has to be complete by
    // now.
    m_grid.paddingVoxels(1);
    const bool test = m_pSurface && !m_pSurface->points.empty();
    std::unique_ptr<NearestVertexIndex> index(test ? new NearestVertexIndex(*m_pSurface) : nullptr);
    // Fine voxels that were not queued keep the 0 from construction.
    for (const VoxelIndex& v : queue) {
        const IA3D::mesh::_Point p = fine.getGridCenter(v.i, v.j, v.k);
        if (index && !index->isPointInMesh(p, m_dTolerance))
            fine.values[v.i][v.j][v.k] = 0.0;
        else
            fine.values[v.i][v.j][v.k] = lookup(p, fill);
    }
    // Copied values stay as they are; only interpolated ones are scaled to the coarse total.
    statistics(fine, fill == Fill::Interpolate);
    if (fill == Fill::Copy)
        fine.sumValue = 0.0;
    m_grid = fine;
}

void VolumeInterp::triLinearInterp_1to27()
{
    refine27(Fill::Interpolate);
}

void VolumeInterp::Interp_1to27()
{
    refine27(Fill::Copy);
}
