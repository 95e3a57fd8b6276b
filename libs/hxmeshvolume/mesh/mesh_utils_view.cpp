// Views of a mesh: view transformation, height maps and visible points.
#include "hxmeshvolume/mesh/mesh_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace IA3D {

mesh_utils::mesh_utils(mesh& bound) : m(bound) {}

IA2D::matrix<double> mesh_utils::viewinfo::getTransformation() const
{
    IA2D::matrix<double> t(4, 4, 0.0);
    t.identity();
    // The general formula would still negate z at angle 0, so the unturned view has to leave here.
    if (angle == 0.0)
        return t;
    const double c = std::cos(angle), s = std::sin(angle), d = mirror_offset;
    t.at(0, 0) = c;
    t.at(0, 2) = s;
    t.at(2, 0) = s;
    t.at(2, 2) = -c;
    // These two entries are the translation that keeps the axis in place: for x = d, z = 0 the
    // result is x = d*c + d*(1 - c) = d and z = d*s - d*s = 0. With a quarter turn and d = 10, the
    // point x = 12, z = 3 goes to x = 13, z = 2.
    t.at(3, 0) = d * (1.0 - c);
    t.at(3, 2) = -d * s;
    return t;
}

namespace {

struct Projected {
    double x, y, z;
};

// Points of the mesh in the view frame, projected: only points and triangles matter for the maps,
// so the copy holds the points alone (the mirror's reversed orientation plays no part in heights).
std::vector<Projected> viewFrame(const mesh& m, const mesh_utils::viewinfo& v)
{
    std::vector<Projected> out(m.points.size());
    const IA2D::matrix<double> t = v.getTransformation();
    const double* a = t.data.data();
    for (std::size_t i = 0; i < m.points.size(); ++i) {
        const mesh::_Point& p = m.points[i];
        double x = p.x, y = p.y, z = p.z;
        if (v.angle != 0.0) {
            // The point is multiplied as a row vector, so the translation is read from elements 12
            // to 14. All three results use the old coordinates, hence the separate variables.
            const double nx = x * a[0] + y * a[4] + z * a[8] + a[12];
            const double ny = x * a[1] + y * a[5] + z * a[9] + a[13];
            const double nz = x * a[2] + y * a[6] + z * a[10] + a[14];
            x = nx;
            y = ny;
            z = nz;
        }
        // Perspective divides by the distance to the centre of projection relative to that of the
        // reference plane. With projection distance 500 and reference height 0, a point at z = 100
        // has f = 0.8, and x = 40 moves out to 50. Heights stay unscaled, and points on the
        // reference plane do not move.
        const double f = v.orthographic ? 1.0 : (v.projection_distance - z + v.reference_height) / v.projection_distance;
        out[i] = Projected{x / f, y / f, z};
    }
    return out;
}

// Turns a coordinate into a cell number from 0 to n - 1. With h = 50, delta = 2 and n = 50, the
// value 7 gives 28.5 and so cell 28. Values outside the square go to the border cells: -60 to 0
// and 80 to 49.
long cellOf(double value, double h, double delta, long n)
{
    const double q = (value + h) / delta;
    // Written as a negation so that a value that is not a number also ends in cell 0. Both limits
    // are tested before the cast, which is undefined for doubles outside the range of long.
    if (!(q >= 0.0))
        return 0;
    if (q >= static_cast<double>(n - 1))
        return n - 1;
    return static_cast<long>(q);
}

// Rasterises the triangles of a projected mesh into one or two maps. `store` takes a cell, a
// height and whether it is a vertex; it answers whether the vertex reached its cell.
template <class CellOf, class VertexStep, class Fill>
void rasterise(const mesh& m, const std::vector<Projected>& pts, CellOf cellOfPoint, VertexStep vertex, Fill fill)
{
    for (const mesh::_Triangle& t : m.triangles) {
        const std::size_t idx[3] = {static_cast<std::size_t>(t.t1), static_cast<std::size_t>(t.t2),
                                    static_cast<std::size_t>(t.t3)};
        long ci[3], cj[3];
        double z[3];
        bool reached = false;
        for (int k = 0; k < 3; ++k) {
            cellOfPoint(pts[idx[k]], ci[k], cj[k]);
            z[k] = pts[idx[k]].z;
            // Called for all three corners without stopping early, because the call also stores
            // the height in the cell.
            if (vertex(ci[k], cj[k], z[k]))
                reached = true;
        }
        // A triangle with no corner at the surface drawn so far is skipped whole. What counts as
        // reached depends on the triangles before it, so triangle order can matter.
        if (!reached)
            continue;
        // Signed area in cell units. It is exactly zero when the corners fall on one line or into
        // one cell; the corner heights are already stored then, and the weights below would divide
        // by zero.
        const double A = 0.5 * (static_cast<double>(ci[0]) * (cj[1] - cj[2]) + static_cast<double>(ci[1]) * (cj[2] - cj[0]) +
                                static_cast<double>(ci[2]) * (cj[0] - cj[1]));
        if (A == 0.0)
            continue;
        const long i0 = std::min({ci[0], ci[1], ci[2]}), i1 = std::max({ci[0], ci[1], ci[2]});
        const long j0 = std::min({cj[0], cj[1], cj[2]}), j1 = std::max({cj[0], cj[1], cj[2]});
        for (long i = i0; i <= i1; ++i)
            for (long j = j0; j <= j1; ++j) {
                double H = 0.0;
                bool inside = true;
                for (int k = 0; k < 3 && inside; ++k) {
                    const int kp = (k + 1) % 3, km = (k + 2) % 3;
                    // The weight of corner k comes from the edge opposite it. Dividing by the
                    // signed area makes weights inside positive for either winding. Corners (0,0),
                    // (4,0), (0,4) have A = 8, and cell (1,1) gets 0.5, 0.25, 0.25; heights 10,
                    // 20, 30 then give 17.5.
                    const double w = (static_cast<double>(cj[kp] - cj[km]) * i - static_cast<double>(ci[kp] - ci[km]) * j +
                                      static_cast<double>(ci[kp]) * cj[km] - static_cast<double>(ci[km]) * cj[kp]) /
                                     (2.0 * A);
                    // Zero counts as inside, so cells on a common edge are covered from both sides
                    // and no gap is left.
                    if (w < 0.0)
                        inside = false;
                    else
                        H += w * z[k];
                }
                if (inside)
                    fill(i, j, H);
            }
    }
}

} // namespace

// Builds the map of greatest heights, indexed by the x cell first and the y cell second. Cells
// that nothing covers keep the lowest double, and a view without cells or without a positive side
// gives an empty map.
std::vector<std::vector<double>> mesh_utils::calculate_height_map(const viewinfo& view) const
{
    const long N = static_cast<long>(view.resolution);
    const double delta = view.resolution ? view.field_of_view / static_cast<double>(view.resolution) : 0.0;
    if (N <= 0 || !(delta > 0.0))
        return {};
    const double h = view.field_of_view * 0.5;
    const std::vector<Projected> pts = viewFrame(m, view);
    std::vector<std::vector<double>> map(static_cast<std::size_t>(N),
                                         std::vector<double>(static_cast<std::size_t>(N), -std::numeric_limits<double>::max()));
    rasterise(
        m, pts,
        [&](const Projected& p, long& i, long& j) {
            i = cellOf(p.x, h, delta, N);
            j = cellOf(p.y, h, delta, N);
        },
        [&](long i, long j, double z) {
            double& c = map[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            // Equality has to count as reached: a corner shared with an earlier triangle finds its
            // own height in the cell, and a strict test would report it as hidden.
            if (z >= c) {
                c = z;
                return true;
            }
            return false;
        },
        [&](long i, long j, double H) {
            double& c = map[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (H > c)
                c = H;
        });
    return map;
}

// Fills the lowest heights into the first map and the greatest into the second, in one pass over
// the triangles. An unusable view returns before either map is touched, so the caller's old
// contents remain.
void mesh_utils::calculate_height_map(
    const viewinfo& view, std::pair<std::vector<std::vector<double>>, std::vector<std::vector<double>>>& maps) const
{
    const long N = static_cast<long>(view.resolution);
    const double delta = view.resolution ? view.field_of_view / static_cast<double>(view.resolution) : 0.0;
    if (N <= 0 || !(delta > 0.0))
        return;
    const double h = view.field_of_view * 0.5;
    const std::vector<Projected> pts = viewFrame(m, view);
    auto& low = maps.first;
    auto& high = maps.second;
    // Uncovered cells keep these start values, which also act as bounds. With a reference height
    // of 5 the upper map starts at -5, so a corner at -8 changes only the lower one.
    low.assign(static_cast<std::size_t>(N), std::vector<double>(static_cast<std::size_t>(N), 1000000.0));
    high.assign(static_cast<std::size_t>(N), std::vector<double>(static_cast<std::size_t>(N), -view.reference_height));
    rasterise(
        m, pts,
        [&](const Projected& p, long& i, long& j) {
            i = cellOf(p.x, h, delta, N);
            j = cellOf(p.y, h, delta, N);
        },
        [&](long i, long j, double z) {
            bool touched = false;
            double& hi = high[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            double& lo = low[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (z >= hi) {
                hi = z;
                touched = true;
            }
            // Tested independently of the upper map, since the first corner in a cell can set
            // both.
            if (z <= lo) {
                lo = z;
                touched = true;
            }
            return touched;
        },
        [&](long i, long j, double H) {
            double& hi = high[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            double& lo = low[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (H > hi)
                hi = H;
            if (H < lo)
                lo = H;
        });
}

// Returns, in ascending order, the numbers of the points that are not below their map cell. The
// map must come from the same view and mesh; a map that is not square with the view's resolution
// gives an empty result.
std::vector<uint64_t> mesh_utils::get_visible_points(const std::vector<std::vector<double>>& map,
                                                     const viewinfo& view) const
{
    std::vector<uint64_t> out;
    if (map.size() != view.resolution)
        return out;
    const long N = static_cast<long>(view.resolution);
    const double delta = view.resolution ? view.field_of_view / static_cast<double>(view.resolution) : 0.0;
    if (N <= 0 || !(delta > 0.0))
        return out;
    for (const auto& row : map)
        if (row.size() != view.resolution)
            return out;
    const double h = view.field_of_view * 0.5;
    const std::vector<Projected> pts = viewFrame(m, view);
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const Projected& p = pts[k];
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
            continue;
        // Projection and cell choice repeat those of the map exactly, so the point that set a
        // cell's height compares equal to it. A point slightly lower in the same cell, 12.4
        // against 12.5, counts as hidden.
        const long i = cellOf(p.x, h, delta, N), j = cellOf(p.y, h, delta, N);
        if (p.z >= map[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)])
            out.push_back(k);
    }
    return out;
}

std::vector<uint64_t> mesh_utils::find_visible_points(double angle, double distance) const
{
    std::vector<uint64_t> out;
    if (m.points.empty())
        return out;
    // The turn changes coordinates, so it is applied to a copy and the bound mesh stays as it is.
    mesh copy;
    copy.points = m.points;
    copy.triangles = m.triangles;
    if (angle != 0.0)
        copy.rotateY(-angle);
    const double zmax = m.z_range.second;
    // Perspective applies only if its centre lies above the z maximum stored in the mesh, so that
    // range must be up to date. Otherwise the view is parallel.
    const bool central = distance > 0.0 && zmax < distance;
    std::vector<Projected> pts(copy.points.size());
    double xmin = std::numeric_limits<double>::max(), ymin = xmin;
    double xmax = -xmin, ymax = -xmin;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const mesh::_Point& p = copy.points[i];
        // With a distance of 400, a point at z = 100 has f = 0.75, and x = 30 becomes 40.
        const double f = central ? (distance - p.z) / distance : 1.0;
        pts[i] = Projected{p.x / f, p.y / f, p.z};
        // The running value comes first on purpose: when the new one is not a number the
        // comparison is false, and std::min and std::max return their first argument.
        xmin = std::min(xmin, pts[i].x);
        xmax = std::max(xmax, pts[i].x);
        ymin = std::min(ymin, pts[i].y);
        ymax = std::max(ymax, pts[i].y);
    }
    const double cell = 0.1;
    // The extra cell takes the points at the maximum: an extent of 2.5 gives 26 rows, and its far
    // end falls into row 25.
    const double rowsD = (xmax - xmin) / cell + 1.0, colsD = (ymax - ymin) / cell + 1.0;
    // Every point has a coordinate that is no number: none is visible.
    if (!(rowsD >= 1.0 && colsD >= 1.0))
        return out;
    // A grid of more than 2^28 cells (over a kilometre of mesh units at 0.1, or an infinite
    // coordinate) cannot be had: reported as the failed allocation it would be, not as a mesh
    // without visible points.
    if (rowsD * colsD > double(1 << 28))
        throw std::bad_alloc();
    const long rows = static_cast<long>(rowsD), cols = static_cast<long>(colsD);
    std::vector<std::vector<double>> grid(static_cast<std::size_t>(rows),
                                          std::vector<double>(static_cast<std::size_t>(cols), -10000000000.0));
    auto cellFor = [&](const Projected& p, long& i, long& j) {
        i = std::min(rows - 1, std::max(0L, static_cast<long>((p.x - xmin) / cell)));
        j = std::min(cols - 1, std::max(0L, static_cast<long>((p.y - ymin) / cell)));
    };
    rasterise(
        copy, pts, cellFor,
        [&](long i, long j, double z) {
            double& c = grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (z >= c) {
                c = z;
                return true;
            }
            return false;
        },
        [&](long i, long j, double H) {
            double& c = grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (H > c)
                c = H;
        });
    // Needs the finished grid, as a later triangle may still cover a point. Points that belong to
    // no triangle are tested too.
    for (std::size_t k = 0; k < pts.size(); ++k) {
        long i, j;
        cellFor(pts[k], i, j);
        if (pts[k].z >= grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)])
            out.push_back(k);
    }
    return out;
}

} // namespace IA3D
