// Mesh to voxel body: plane sections, contour drawing and filling, nose and bottom; contour fragments.
#include "hxmeshvolume/voxel/mesh_voxel.h"

#include "hxmeshvolume/mesh/errors.h"
#include "hxmeshvolume/mesh/mesh_edges.h"
#include "hxmeshvolume/voxel/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace IA3D {

namespace {

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. Results beyond the int range
// saturate at its ends.
int roundAway(double q)
{
    const double r = q >= 0.0 ? q + 0.5 : q - 0.5;
    // The test is negated so that NaN enters the branch too; NaN is not above zero, so it yields
    // the smallest int. The cast below would be undefined for any of these values.
    if (!(r > -2147483648.0 && r < 2147483648.0))
        return r > 0.0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

double distance(const std::pair<double, double>& a, const std::pair<double, double>& b)
{
    return std::sqrt((a.first - b.first) * (a.first - b.first) + (a.second - b.second) * (a.second - b.second));
}

double polylineLength(const mesh_voxel::contour& c)
{
    double l = 0.0;
    for (std::size_t i = 1; i < c.size(); ++i)
        l += distance(c[i - 1], c[i]);
    return l;
}

// Size of one axis of the body: trunc(extent / step) + 3, refused when not a size.
std::size_t axisSize(double lo, double hi, double step, std::size_t extra)
{
    const double q = (hi - lo) / step;
    // Written as a negation so that NaN, as from 0 / 0, is refused along with negative quotients;
    // an infinite quotient fails the second test.
    if (!(q >= 0.0) || q >= 2147483648.0)
        throw std::runtime_error(errors::array_too_big);
    // With an extent of 10 and a step of 4 the quotient 2.5 gives 2 + 3 = 5 cells. The far end
    // rounds to index 3 in to_grid, so index 4 stays spare beyond the contour.
    return static_cast<std::size_t>(q) + 3 + extra;
}

// A flat copy, which relies on the matrix storing its cells as a plane does: row after row, size1
// columns to a row.
template <class Image>
IA2D::matrix<unsigned char> sliceCopy(const array3D<unsigned char>& v, std::size_t s)
{
    IA2D::matrix<unsigned char> r(v.size1, v.size2, 0);
    std::copy(v.data.begin() + static_cast<std::ptrdiff_t>(s * v.plane_size),
              v.data.begin() + static_cast<std::ptrdiff_t>((s + 1) * v.plane_size), r.data.begin());
    return r;
}

// Counterpart of sliceCopy. The length comes from r, so r must not hold more cells than a plane,
// or the copy runs into the next slice.
void putSlice(array3D<unsigned char>& v, std::size_t s, const IA2D::matrix<unsigned char>& r)
{
    std::copy(r.data.begin(), r.data.end(), v.data.begin() + static_cast<std::ptrdiff_t>(s * v.plane_size));
}

} // namespace

mesh_voxel::mesh_slice::mesh_slice(std::vector<contour>& c) : curves(c)
{
    // Starting below zero lets a one-point curve, whose length is 0, still be chosen. The strict
    // comparison keeps the first of equally long curves.
    double best = -1.0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        lengths.push_back(polylineLength(c[i]));
        if (lengths.back() > best) {
            best = lengths.back();
            longest = static_cast<int64_t>(i);
        }
    }
}

mesh_voxel::mesh_voxel(const mesh& bound) : m(bound) {}

// Takes a section point as (x, z) but returns (row, column), so the order is swapped. With an
// origin of 0 and a step of 2, x = 5 gives 2.5 and thus column 3.
std::pair<int, int> mesh_voxel::to_grid(const std::pair<double, double>& xz) const
{
    return {roundAway((xz.second - z_origin) / z_step), roundAway((xz.first - x_origin) / x_step)};
}

void mesh_voxel::make_voxels(double xs, double ys, double zs, unsigned extra, int min_points, CurveType type)
{
    // Reset before anything can throw, so a refused mesh or size leaves an empty body and -1 in
    // both slice marks, not the result of an earlier call.
    voxels = array3D<unsigned char>();
    first_slice = last_slice = -1;
    // A point whose coordinate is no number or infinite has no place in the grid and gives
    // sections without a length: the mesh is refused, the body left empty.
    for (const mesh::_Point& p : m.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            throw std::runtime_error(errors::point_not_finite);
    x_origin = m.x_range.first;
    y_origin = m.y_range.first;
    z_origin = m.z_range.first;
    x_step = xs;
    y_step = ys;
    z_step = zs;
    const std::size_t cols = axisSize(m.x_range.first, m.x_range.second, xs, 0);
    const std::size_t rows = axisSize(m.z_range.first, m.z_range.second, zs, 0);
    const std::size_t slices = axisSize(m.y_range.first, m.y_range.second, ys, extra);
    // Columns follow x, rows follow z and slices follow y. Hence voxels.at takes (column, row,
    // slice), the reverse of the (row, column) pairs from to_grid.
    voxels.resize(cols, rows, slices);
    mesh_edges edges(m);
    edges.build_all();
    // The candidate triangles of every plane, found once: a triangle is a candidate of the planes
    // whose y lies in its y range (the same test as a plane's own scan, in triangle order).
    std::vector<std::vector<int32_t>> candidates(slices);
    for (std::size_t i = 0; i < m.triangles.size(); ++i) {
        const mesh::_Triangle& t = m.triangles[i];
        const double y1 = m.points[static_cast<std::size_t>(t.t1)].y, y2 = m.points[static_cast<std::size_t>(t.t2)].y,
                     y3 = m.points[static_cast<std::size_t>(t.t3)].y;
        const double lo = std::min({y1, y2, y3}), hi = std::max({y1, y2, y3});
        // The range is widened by one plane on each side because the division may round across a
        // plane; the exact test in the inner loop then decides.
        const double q0 = std::floor((lo - y_origin) / y_step) - 1.0, q1 = std::floor((hi - y_origin) / y_step) + 1.0;
        if (!(q1 >= 0.0) || !(q0 < static_cast<double>(slices)))
            continue;
        const std::size_t s0 = q0 > 0.0 ? static_cast<std::size_t>(q0) : 0;
        const std::size_t s1 = std::min(slices - 1, static_cast<std::size_t>(q1));
        for (std::size_t s = s0; s <= s1; ++s) {
            // The same expression as the one handed to slice_y below, so both work with an
            // identical plane height, bit for bit.
            const double c = static_cast<double>(s) * y_step + y_origin;
            if (lo <= c && c <= hi)
                candidates[s].push_back(static_cast<int32_t>(i));
        }
    }
    std::vector<char> flags(m.triangles.size(), 0);
    IA2D::matrix<unsigned char> raster(cols, rows, 0);
    std::vector<contour> curves;
    for (std::size_t s = 0; s < slices; ++s) {
        curves.clear();
        edges.slice_y(static_cast<double>(s) * y_step + y_origin, candidates[s], flags, curves);
        if (curves.empty())
            continue;
        mesh_slice section(curves);
        contour& c = curves[static_cast<std::size_t>(section.longest)];
        raster.clear_buffer();
        // The empty test matters when min_points is zero or negative: the seed would otherwise be
        // a division by zero.
        if (static_cast<int>(c.size()) < min_points || c.empty())
            continue;
        // The sums and the point count are taken before drawing, because draw_smooth_curve appends
        // a point to c and would shift the mean.
        double rowSum = 0.0, colSum = 0.0;
        for (const auto& p : c) {
            const std::pair<int, int> g = to_grid(p);
            rowSum += g.first;
            colSum += g.second;
        }
        const double n = static_cast<double>(c.size());
        switch (type) {
        case polyline: draw_curve(c, raster); break;
        case smooth: draw_smooth_curve(c, raster); break;
        case up_down: draw_up_down_curve(c, raster); break;
        }
        const double sr = std::trunc(rowSum / n), sc = std::trunc(colSum / n);
        // The seed is the truncated mean of the contour's grid points. Converting a negative
        // double to an unsigned type is undefined, so a negative mean is replaced by the largest
        // index, which lies outside any raster.
        const std::size_t seedRow = sr >= 0.0 ? static_cast<std::size_t>(sr) : std::numeric_limits<std::size_t>::max();
        const std::size_t seedCol = sc >= 0.0 ? static_cast<std::size_t>(sc) : std::numeric_limits<std::size_t>::max();
        // A plane is stored only when the fill succeeds; otherwise its slice stays zero.
        // first_slice is set once while last_slice moves along, so slices between them may still
        // be empty.
        if (IA2D::simple_flood_fill(raster, seedRow, seedCol)) {
            if (first_slice == -1)
                first_slice = static_cast<int64_t>(s);
            last_slice = static_cast<int64_t>(s);
            putSlice(voxels, s, raster);
        }
    }
}

void mesh_voxel::draw_curve(const contour& c, IA2D::matrix<unsigned char>& raster) const
{
    if (c.empty())
        return;
    const long cols = static_cast<long>(raster.width), rows = static_cast<long>(raster.height);
    const std::pair<int, int> first = to_grid(c.front());
    std::pair<int, int> prev = first;
    // A lone point has no segment, so it is drawn as a line from its cell to itself.
    if (c.size() == 1) {
        IA2D::draw_line(raster, first.second, first.first, first.second, first.first, 1, true);
        return;
    }
    for (std::size_t i = 1; i < c.size(); ++i) {
        const std::pair<int, int> g = to_grid(c[i]);
        IA2D::draw_line(raster, prev.second, prev.first, g.second, g.first, 1, true);
        // Throws the constant itself, not wrapped in std::runtime_error as the size errors are, so
        // a handler has to match the constant's type.
        if (g.second < 0 || g.second >= cols || g.first < 0 || g.first >= rows)
            throw errors::contour_outside_raster;
        prev = g;
    }
    IA2D::draw_line(raster, prev.second, prev.first, first.second, first.first, 1, false);
}

// Draws groups of four points in which neighbours share an end point: 0 to 3, then 3 to 6.
// Contours of fewer than four points draw nothing, which also makes the unchecked first pass of
// the loop valid. The caller's contour is changed.
void mesh_voxel::draw_smooth_curve(contour& c, IA2D::matrix<unsigned char>& raster) const
{
    if (c.size() < 4)
        return;
    c.push_back(c.front());
    const std::size_t n = c.size();
    std::size_t o = 0;
    do {
        IA2D::draw_bezier_4(raster, 500, static_cast<unsigned char>(1), to_grid(c[o]), to_grid(c[o + 1]), to_grid(c[o + 2]),
                            to_grid(c[o + 3]));
        o += 3;
    } while (o + 4 < n && o + 3 < n);
}

// Splits a contour into its lower and upper edge, one point in each for every distinct x. (0,1),
// (0,5), (2,3) give down (0,1), (2,3) and up (0,5), (2,3). Results are appended to both lists.
void mesh_voxel::mesh_curve::get_up_down_points(const contour& c, std::vector<std::pair<double, double>>& up,
                                                std::vector<std::pair<double, double>>& down)
{
    if (c.empty())
        return;
    std::vector<std::pair<double, double>> s(c.begin(), c.end());
    // Pairs sort by x, then by z, so a run of equal x begins with its lowest z and ends with its
    // highest.
    std::sort(s.begin(), s.end());
    down.push_back(s.front());
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!(s[i].first == s[i - 1].first)) {
            down.push_back(s[i]);
            up.push_back(s[i - 1]);
        }
    up.push_back(s.back());
}

void mesh_voxel::draw_up_down_curve(const contour& c, IA2D::matrix<unsigned char>& raster) const
{
    if (c.size() <= 3)
        return;
    std::vector<std::pair<double, double>> up, down;
    mesh_curve::get_up_down_points(c, up, down);
    // Fewer than two distinct x values leave no up[1] or up[n - 2] for the end curves.
    if (up.size() < 2 || down.size() < 2)
        return;
    auto poly = [&](const std::vector<std::pair<double, double>>& pts) {
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const std::pair<int, int> a = to_grid(pts[i - 1]), b = to_grid(pts[i]);
            IA2D::draw_line(raster, a.second, a.first, b.second, b.first, 1, true);
        }
    };
    poly(up);
    poly(down);
    const std::size_t n = up.size();
    // The offset of 4 is in mesh units, applied before to_grid, so its width in cells depends on
    // x_step. The two curves join the upper and lower chains at their left and right ends.
    const std::pair<double, double> dl(down.front().first - 4.0, down.front().second);
    const std::pair<double, double> dr(down.back().first + 4.0, down.back().second);
    IA2D::draw_bezier_4(raster, 500, static_cast<unsigned char>(1), to_grid(up[1]), to_grid(up[0]), to_grid(dl),
                        to_grid(down.front()));
    IA2D::draw_bezier_4(raster, 500, static_cast<unsigned char>(1), to_grid(up[n - 2]), to_grid(up[n - 1]), to_grid(dr),
                        to_grid(down.back()));
}

void mesh_voxel::add_nose(unsigned n)
{
    if (last_slice == -1 || voxels.total_size == 0)
        return;
    const IA2D::matrix<unsigned char> se(n, n, 1);
    const int64_t N = static_cast<int64_t>(voxels.size3);
    const int64_t L = last_slice;
    // The loop reads slice i - 1, so it needs L to be at least 1. It starts at L itself: the last
    // filled slice is replaced by an erosion of the one before, and each later slice by an erosion
    // of its predecessor.
    if (L >= 1) {
        for (int64_t i = L; i < N; ++i) {
            const IA2D::matrix<unsigned char> A = sliceCopy<void>(voxels, static_cast<std::size_t>(i - 1));
            int count = 0;
            const std::pair<int, int> ca = IA2D::binary_get_center_mass(A, count);
            // A centre of (0, 0) is taken to mean an empty slice.
            if (ca.first == 0 && ca.second == 0)
                break;
            IA2D::matrix<unsigned char> B = A;
            if (!IA2D::binary_half_row_erosion(A, static_cast<std::size_t>(ca.first), se, B))
                break;
            // When erosion leaves nothing, the nose ends in a single voxel at the centre of the
            // slice before.
            const std::pair<int, int> cb = IA2D::binary_get_center_mass(B, count);
            if (cb.first == 0 && cb.second == 0) {
                voxels.at(static_cast<std::size_t>(ca.second), static_cast<std::size_t>(ca.first), static_cast<std::size_t>(i)) = 4;
                break;
            }
            putSlice(voxels, static_cast<std::size_t>(i), B);
        }
    }
    // The first pass marks with 10 instead of clearing at once, so that voxels visited later do
    // not take a fresh mark for a zero neighbour; the second pass turns marks into zeros. The
    // outermost rows, columns and slice are left out because six neighbours are read.
    const std::size_t rows = voxels.size2, cols = voxels.size1;
    for (int pass = 0; pass < 2; ++pass)
        for (int64_t s = L + 1; s <= N - 2; ++s)
            for (std::size_t r = 1; r + 1 < rows; ++r)
                for (std::size_t c = 1; c + 1 < cols; ++c) {
                    unsigned char& v = voxels.at(c, r, static_cast<std::size_t>(s));
                    if (pass == 1) {
                        if (v == 10)
                            v = 0;
                        continue;
                    }
                    const std::size_t ss = static_cast<std::size_t>(s);
                    if (voxels.at(c, r, ss - 1) == 0 || voxels.at(c, r, ss + 1) == 0 || voxels.at(c - 1, r, ss) == 0 ||
                        voxels.at(c + 1, r, ss) == 0 || voxels.at(c, r - 1, ss) == 0 || voxels.at(c, r + 1, ss) == 0)
                        v = 10;
                }
    // Finds the highest slice that is not empty and closes it with one voxel in the slice above.
    // The top slice has none above, so it is itself reduced to that voxel. last_slice stays at s
    // in both cases.
    for (int64_t s = N - 1; s >= 0; --s) {
        array3D_slice<unsigned char> view(voxels, static_cast<std::size_t>(s));
        int count = 0;
        const std::pair<int, int> cm = IA2D::binary_get_center_mass(view, count);
        if (count == 0)
            continue;
        last_slice = s;
        if (count > 1) {
            if (s == N - 1) {
                view.clear_buffer();
                voxels.at(static_cast<std::size_t>(cm.second), static_cast<std::size_t>(cm.first), static_cast<std::size_t>(s)) = 1;
            } else {
                voxels.at(static_cast<std::size_t>(cm.second), static_cast<std::size_t>(cm.first), static_cast<std::size_t>(s + 1)) = 1;
            }
        }
        break;
    }
}

// Searches downward from the middle for the first empty slice, clears it and everything below,
// then closes the body with one voxel under the lowest remaining slice.
void mesh_voxel::close_bottom()
{
    const int64_t N = static_cast<int64_t>(voxels.size3);
    if (N == 0 || voxels.total_size == 0)
        return;
    const int64_t mid = N / 2;
    for (int64_t s = mid; s >= 0; --s) {
        int count = 0;
        array3D_slice<unsigned char> view(voxels, static_cast<std::size_t>(s));
        IA2D::binary_get_center_mass(view, count);
        if (count != 0)
            continue;
        first_slice = s + 1;
        for (int64_t k = s; k >= 0; --k)
            array3D_slice<unsigned char>(voxels, static_cast<std::size_t>(k)).clear_buffer();
        // With one or two slices the middle is the last slice, so an empty middle has nothing
        // above it to read.
        if (s + 1 < N) {
            array3D_slice<unsigned char> above(voxels, static_cast<std::size_t>(s + 1));
            const std::pair<int, int> cm = IA2D::binary_get_center_mass(above, count);
            if (count > 1)
                voxels.at(static_cast<std::size_t>(cm.second), static_cast<std::size_t>(cm.first), static_cast<std::size_t>(s)) = 1;
        }
        return;
    }
    // No empty slice was found, so the body reaches slice 0 and there is no room beneath; slice 0
    // itself shrinks to its centre voxel.
    first_slice = 0;
    array3D_slice<unsigned char> bottom(voxels, 0);
    int count = 0;
    const std::pair<int, int> cm = IA2D::binary_get_center_mass(bottom, count);
    if (count > 1) {
        bottom.clear_buffer();
        voxels.at(static_cast<std::size_t>(cm.second), static_cast<std::size_t>(cm.first), 0) = 1;
    }
}

// ---- Contour fragments -----------------------------------------------------------------------------

mesh_voxel::mesh_curve::mesh_curve(const contour& c, double max_step)
{
    if (c.empty())
        return;
    // The fragment grows from the middle point both ways and stops on each side at the first gap
    // wider than max_step. i0 counts the points put in front, which makes it the middle point's
    // index in curve_points.
    const std::size_t mid = c.size() / 2;
    curve_points.push_back(c[mid]);
    for (std::size_t j = mid + 1; j < c.size(); ++j) {
        if (distance(c[j], c[j - 1]) > max_step)
            break;
        curve_points.push_back(c[j]);
    }
    long i0 = 0;
    if (c.size() >= 2)
        for (std::size_t j = mid; j-- > 0;) {
            if (distance(c[j], c[j + 1]) > max_step)
                break;
            curve_points.push_front(c[j]);
            ++i0;
        }
    const long K = static_cast<long>(curve_points.size());
    // Weights peak at the middle point and fall by one per point. Five points with i0 = 2 give w =
    // 3 and weights 1, 2, 3, 2, 1; with i0 = 3 they are 0, 1, 2, 3, 2. They never drop below zero.
    const long w = std::max(K - i0, i0);
    for (long p = 0; p < K; ++p)
        weights.push_back(static_cast<int>(w - std::labs(p - i0)));
    length = polylineLength(curve_points);
}

void mesh_voxel::mesh_curve::draw_weighted_line(const mesh_voxel& v, unsigned min_points, IA2D::matrix<int>& acc) const
{
    if (curve_points.size() < min_points || curve_points.size() < 2)
        return;
    for (std::size_t i = 1; i < curve_points.size(); ++i) {
        const std::pair<int, int> a = v.to_grid(curve_points[i - 1]), b = v.to_grid(curve_points[i]);
        // Each segment carries the weight of its starting point. Weights are added to acc, so
        // cells crossed by several fragments gather higher values for get_combined_point.
        const int w = weights[i - 1];
        IA2D::walk_line(a.second, a.first, b.second, b.first, static_cast<long>(acc.width), static_cast<long>(acc.height), true,
                        [&](long r, long c) { acc.at(static_cast<std::size_t>(r), static_cast<std::size_t>(c)) += w; });
    }
}

// Walks a ray from the centre and picks the non-zero cell with the best score. centre is (row,
// column), whereas previous and found are (column, row). found is untouched when the result is
// false.
bool mesh_voxel::mesh_curve::get_combined_point(const IA2D::matrix<int>& acc, std::pair<int, int> centre,
                                                std::pair<int, int> previous, double angle, std::pair<int, int>& found)
{
    const int rc = centre.first, cc = centre.second;
    const long cols = static_cast<long>(acc.width), rows = static_cast<long>(acc.height);
    if (cc < 0)
        return false;
    // The ray reaches twice the distance to the nearer border, scaled by the angle: 100 columns,
    // centre column 30 and angle 0 give 60, so it ends at column 90.
    const int colExt = static_cast<int>(2.0 * static_cast<double>(std::min<long>(cols - cc, cc)) * std::cos(angle));
    const int rowExt = static_cast<int>(2.0 * static_cast<double>(std::min<long>(rows - rc, rc)) * std::sin(angle));
    bool any = false;
    long best = 0;
    std::pair<int, int> win;
    IA2D::walk_line(cc, rc, cc + colExt, rc + rowExt, cols, rows, true, [&](long r, long c) {
        const int v = acc.at(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
        if (v == 0)
            return;
        const int32_t dc = previous.first - static_cast<int32_t>(c), dr = previous.second - static_cast<int32_t>(r);
        const int32_t d2 = dc * dc + dr * dr;
        // Distance from the previous hit lowers the score: value 20 at an offset of (3, 4) gives
        // 20 - floor(25 / 5) = 15. Scores can be negative, hence the separate flag; ties keep the
        // cell met first.
        const long score = v - static_cast<long>(std::floor(d2 / 5.0));
        if (!any || score > best) {
            any = true;
            best = score;
            win = {static_cast<int>(c), static_cast<int>(r)};
        }
    });
    if (any)
        found = win;
    return any;
}

void mesh_voxel::mesh_curve::get_all_combined_points(const mesh_voxel& v, IA2D::matrix<int>& acc, int rays, double max_gap,
                                                     contour& out)
{
    int count = 0;
    const std::pair<int, int> cm = IA2D::binary_get_center_mass(acc, count);
    if (cm.first == 0 && cm.second == 0)
        return;
    // A ray that hits nothing leaves previous as it was, so the next ray is still measured from
    // the last hit.
    std::pair<int, int> previous(-1, -1);
    for (int k = 0; k < rays; ++k) {
        const double angle = k * 2.0 * M_PI / rays;
        std::pair<int, int> f;
        if (get_combined_point(acc, cm, previous, angle, f)) {
            // Undoes to_grid for a cell index: origin 10, step 0.5 and column 4 give x = 12.
            out.emplace_back(v.x_origin + f.first * v.x_step, v.z_origin + f.second * v.z_step);
            previous = f;
        }
    }
    if (out.empty())
        return;
    // Drops inner points farther than max_gap from both neighbours. Neighbours are read from out,
    // not from kept, so one removal does not cause another. The first and last points stay, and
    // the size test keeps a lone point from being added twice.
    contour kept;
    kept.push_back(out.front());
    for (std::size_t i = 1; i + 1 < out.size(); ++i)
        if (distance(out[i], out[i - 1]) <= max_gap || distance(out[i], out[i + 1]) <= max_gap)
            kept.push_back(out[i]);
    if (out.size() > 1)
        kept.push_back(out.back());
    out.swap(kept);
}

} // namespace IA3D
