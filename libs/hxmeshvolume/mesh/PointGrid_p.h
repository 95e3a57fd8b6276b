#pragma once
/// \brief A uniform grid over a point set for nearest-point searches.
///
/// Gives the same answer as a scan of all points in index order that keeps the first of equal
/// distances: among the points with the least squared distance (and passing the filter), the
/// lowest index. Points with a coordinate that is not finite never win, as in such a scan. The
/// grid is read only after construction, so several threads may search it at once.

#include "hxmeshvolume/mesh/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace IA3D {
namespace detail {

class PointGrid {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    explicit PointGrid(const std::vector<mesh::_Point>& pts) : m_pts(pts)
    {
        double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                        std::numeric_limits<double>::max()};
        double hi[3] = {-lo[0], -lo[1], -lo[2]};
        std::size_t finite = 0;
        for (const mesh::_Point& p : pts) {
            if (!isFinite(p))
                continue;
            ++finite;
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
        if (finite == 0) {
            for (int k = 0; k < 3; ++k) {
                m_origin[k] = 0.0;
                m_dim[k] = 1;
            }
            m_cell = 1.0;
        } else {
            double ext[3];
            double maxExt = 0.0;
            for (int k = 0; k < 3; ++k) {
                ext[k] = hi[k] - lo[k];
                maxExt = std::max(maxExt, ext[k]);
                m_origin[k] = lo[k];
            }
            // About two points per cell over the occupied extents (flat sets count their area).
            double volume = 1.0;
            int dims = 0;
            for (double e : ext)
                if (e > maxExt * 1e-6) {
                    volume *= e;
                    ++dims;
                }
            double cell = maxExt > 0.0 ? std::pow(volume / (static_cast<double>(finite) / 2.0 + 1.0), 1.0 / std::max(dims, 1))
                                       : 1.0;
            if (!(cell > 0.0) || !std::isfinite(cell))
                cell = maxExt > 0.0 ? maxExt : 1.0;
            // Bound the number of cells by a few per point.
            for (;;) {
                double total = 1.0;
                for (int k = 0; k < 3; ++k)
                    total *= std::floor(ext[k] / cell) + 1.0;
                if (total <= 4.0 * static_cast<double>(finite) + 64.0)
                    break;
                cell *= 1.5;
            }
            m_cell = cell;
            for (int k = 0; k < 3; ++k)
                m_dim[k] = static_cast<long>(std::floor(ext[k] / cell)) + 1;
        }
        const std::size_t cells = static_cast<std::size_t>(m_dim[0] * m_dim[1] * m_dim[2]);
        m_start.assign(cells + 1, 0);
        for (std::size_t i = 0; i < pts.size(); ++i)
            if (isFinite(pts[i]))
                ++m_start[cellIndex(pts[i]) + 1];
        for (std::size_t c = 0; c < cells; ++c)
            m_start[c + 1] += m_start[c];
        m_items.resize(m_start[cells]);
        std::vector<std::size_t> fill(m_start.begin(), m_start.end() - 1);
        for (std::size_t i = 0; i < pts.size(); ++i)
            if (isFinite(pts[i]))
                m_items[fill[cellIndex(pts[i])]++] = i;
    }

    /// The nearest point passing \a accept (lowest index among equal distances), or npos.
    template <class Accept>
    std::size_t nearest(const mesh::_Point& p, Accept accept, double* dist2 = nullptr) const
    {
        std::size_t best = npos;
        double bestD = std::numeric_limits<double>::max();
        if (m_items.empty() || !isFinite(p)) {
            // A query that is not finite compares as a scan would: no distance is below the start.
            if (dist2)
                *dist2 = bestD;
            return best;
        }
        long c[3];
        const double q[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k)
            c[k] = clampCell(q[k], k);
        for (long r = 0;; ++r) {
            const long lo[3] = {c[0] - r, c[1] - r, c[2] - r}, hi[3] = {c[0] + r, c[1] + r, c[2] + r};
            for (long z = std::max(0L, lo[2]); z <= std::min(m_dim[2] - 1, hi[2]); ++z)
                for (long y = std::max(0L, lo[1]); y <= std::min(m_dim[1] - 1, hi[1]); ++y)
                    for (long x = std::max(0L, lo[0]); x <= std::min(m_dim[0] - 1, hi[0]); ++x) {
                        if (r > 0 && x != lo[0] && x != hi[0] && y != lo[1] && y != hi[1] && z != lo[2] && z != hi[2])
                            continue; // inside the shell: seen at a smaller ring
                        const std::size_t cell = static_cast<std::size_t>((z * m_dim[1] + y) * m_dim[0] + x);
                        for (std::size_t s = m_start[cell]; s < m_start[cell + 1]; ++s) {
                            const std::size_t i = m_items[s];
                            const mesh::_Point& t = m_pts[i];
                            const double d = (t.x - p.x) * (t.x - p.x) + (t.y - p.y) * (t.y - p.y) + (t.z - p.z) * (t.z - p.z);
                            if ((d < bestD || (d == bestD && i < best)) && accept(i)) {
                                bestD = d;
                                best = i;
                            }
                        }
                    }
            // Everything not yet seen lies outside the box of rings 0..r.
            bool all = true;
            double bound = std::numeric_limits<double>::max();
            for (int k = 0; k < 3; ++k) {
                if (lo[k] > 0) {
                    all = false;
                    const double face = m_origin[k] + static_cast<double>(lo[k]) * m_cell;
                    bound = std::min(bound, q[k] >= face ? q[k] - face : 0.0);
                }
                if (hi[k] < m_dim[k] - 1) {
                    all = false;
                    const double face = m_origin[k] + static_cast<double>(hi[k] + 1) * m_cell;
                    bound = std::min(bound, q[k] <= face ? face - q[k] : 0.0);
                }
            }
            if (all || (best != npos && bound * bound > bestD))
                break;
        }
        if (dist2)
            *dist2 = bestD;
        return best;
    }

    std::size_t nearest(const mesh::_Point& p, double* dist2 = nullptr) const
    {
        return nearest(p, [](std::size_t) { return true; }, dist2);
    }

private:
    static bool isFinite(const mesh::_Point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

    long clampCell(double v, int k) const
    {
        const double f = std::floor((v - m_origin[k]) / m_cell);
        if (!(f >= 0.0))
            return 0;
        if (f >= static_cast<double>(m_dim[k] - 1))
            return m_dim[k] - 1;
        return static_cast<long>(f);
    }

    std::size_t cellIndex(const mesh::_Point& p) const
    {
        const long x = clampCell(p.x, 0), y = clampCell(p.y, 1), z = clampCell(p.z, 2);
        return static_cast<std::size_t>((z * m_dim[1] + y) * m_dim[0] + x);
    }

    const std::vector<mesh::_Point>& m_pts;
    double m_origin[3] = {0.0, 0.0, 0.0};
    double m_cell = 1.0;
    long m_dim[3] = {1, 1, 1};
    std::vector<std::size_t> m_start;
    std::vector<std::size_t> m_items;
};

} // namespace detail
} // namespace IA3D
