/*
 * Turns, shifts and scales the points of the bound mesh in place, while rotation accumulates the
 * turns asked for, whether or not they were applied to the points. Single-axis turns hand the
 * points just the new matrix, whereas the combined rotate starts from the identity and hands them
 * the whole product. The alignment methods fit a line to two coordinates, take an angle from its
 * slope and turn the mesh at once, so each later fit sees points that have already moved.
 * Translation and scaling leave rotation as it was.
 */
#include "hxmeshvolume/mesh/mesh_move.h"

#include "hxmeshvolume/fit/fitxy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace IA3D {

namespace {

// A positive angle about z turns x towards negative y: for a quarter turn c = 0 and s = 1, so (1,
// 0, 0) becomes (0, -1, 0). The signs of the angles in the adjust methods depend on this.
IA2D::matrix<double> rot(int axis, double a)
{
    IA2D::matrix<double> R(3, 3, 0.0);
    const double c = std::cos(a), s = std::sin(a);
    // Of the two other axes, the first coordinate becomes c * first + s * second.
    const int u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;
    R.at(static_cast<std::size_t>(axis), static_cast<std::size_t>(axis)) = 1.0;
    R.at(static_cast<std::size_t>(u), static_cast<std::size_t>(u)) = c;
    R.at(static_cast<std::size_t>(u), static_cast<std::size_t>(v)) = s;
    R.at(static_cast<std::size_t>(v), static_cast<std::size_t>(u)) = -s;
    R.at(static_cast<std::size_t>(v), static_cast<std::size_t>(v)) = c;
    return R;
}

double coord(const mesh::_Point& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); }

} // namespace

mesh_move::mesh_move(mesh& bound) : m(bound), rotation(3, 3, 0.0) { rotation.identity(); }

void mesh_move::rotateBy(const IA2D::matrix<double>& R, bool apply)
{
    // The product goes into a separate matrix because rotation is one of its inputs. The points
    // get R alone, since turns applied earlier are already in their coordinates.
    IA2D::matrix<double> acc;
    IA2D::product(R, rotation, acc);
    rotation = acc;
    if (apply)
        calc_all_points(R);
}

void mesh_move::rotate_x(double a, bool apply) { rotateBy(rot(0, a), apply); }
void mesh_move::rotate_y(double a, bool apply) { rotateBy(rot(1, a), apply); }
void mesh_move::rotate_z(double a, bool apply) { rotateBy(rot(2, a), apply); }

// Discards the rotation composed so far, even when fewer than three angles are given. The points
// are turned once by the full product, starting from where they are now, not from an unrotated
// state.
void mesh_move::rotate(const std::vector<double>& angles, bool apply)
{
    rotation.identity();
    if (angles.size() < 3)
        return;
    rotate_z(angles[0], false);
    rotate_y(angles[1], false);
    rotate_x(angles[2], false);
    if (apply)
        calc_all_points(rotation);
}

void mesh_move::inverse_rotate(const std::vector<double>& angles, bool apply)
{
    if (angles.size() < 3) {
        rotation.identity();
        return;
    }
    rotate({-angles[0], -angles[1], -angles[2]}, apply);
}

void mesh_move::calc_point(const mesh::_Point& p, mesh::_Point& out) const { calc_point(rotation, p, out); }

// Steps from row to row by the matrix width, so a 3 x 4 or 4 x 4 matrix works too and its fourth
// column is skipped. The size is not checked here; the calc_all_points methods do that and leave
// the mesh unchanged if it is too small.
void mesh_move::calc_point(const IA2D::matrix<double>& M, const mesh::_Point& p, mesh::_Point& out)
{
    const std::size_t w = M.width;
    const double* a = M.data.data();
    out = mesh::_Point(a[0] * p.x + a[1] * p.y + a[2] * p.z, a[w] * p.x + a[w + 1] * p.y + a[w + 2] * p.z,
                       a[2 * w] * p.x + a[2 * w + 1] * p.y + a[2 * w + 2] * p.z);
}

void mesh_move::calc_point(const IA2D::matrix<double>& M, const std::vector<double>& t, const mesh::_Point& p, mesh::_Point& out)
{
    calc_point(M, p, out);
    out.x += t[0];
    out.y += t[1];
    out.z += t[2];
}

void mesh_move::calc_all_points(const IA2D::matrix<double>& M)
{
    if (M.width < 3 || M.height < 3)
        return;
    for (mesh::_Point& p : m.points) {
        mesh::_Point q;
        calc_point(M, p, q);
        p = q;
    }
}

void mesh_move::calc_all_points(const IA2D::matrix<double>& M, const std::vector<double>& t)
{
    if (M.width < 3 || M.height < 3 || t.size() < 3)
        return;
    for (mesh::_Point& p : m.points) {
        mesh::_Point q;
        calc_point(M, t, p, q);
        p = q;
    }
}

void mesh_move::rotate_and_translate(const IA2D::matrix<double>& M)
{
    if (M.width < 4 || M.height < 3)
        return;
    // The fourth column is the translation, added after the 3 x 3 part has been applied.
    calc_all_points(M, {M.at(0, 3), M.at(1, 3), M.at(2, 3)});
}

void mesh_move::fitLine(int u, int v, double& a, double& b) const
{
    const std::size_t n = m.points.size();
    std::vector<std::pair<double, double>> pairs(n);
    for (std::size_t i = 0; i < n; ++i)
        pairs[i] = {coord(m.points[i], u), coord(m.points[i], v)};
    // Sorting makes the input of the fit independent of the order of the mesh's points.
    std::sort(pairs.begin(), pairs.end());
    // The fit routine counts from 1, so element 0 is a filler. Every point gets the same error of
    // 1 in both coordinates.
    std::vector<double> x(n + 1), y(n + 1), s(n + 1, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        x[i + 1] = pairs[i].first;
        y[i + 1] = pairs[i].second;
    }
    double siga, sigb, chi2, q;
    if (n < 2) {
        a = b = 0.0;
        return;
    }
    ia3d_fitexy(x.data(), y.data(), n, s.data(), s.data(), &a, &b, &siga, &sigb, &chi2, &q);
}

void mesh_move::adjust_x_y(double& a, double& b, double& angle)
{
    fitLine(0, 1, a, b);
    // Angle from the fitted line to the y axis, brought into -pi/2 to pi/2 so that the mesh takes
    // the shorter way. Slope 1 gives w = 0.785; slope -1 gives 2.356, which becomes -0.785.
    double w = 1.570796325 - std::atan(b);
    if (w > 1.570796325)
        w -= 3.14159265;
    angle = -w;
    rotate_z(angle, true);
}

void mesh_move::adjust_x_z(double& a, double& b, double& angle)
{
    fitLine(0, 2, a, b);
    // +atan(b) lays the fitted line onto the x axis with the rotation about y above.
    angle = std::atan(b);
    rotate_y(angle, true);
}

void mesh_move::adjust_y_z(double& a, double& b, double& angle)
{
    // Here z is the independent coordinate and y the fitted one, which is why the angle keeps the
    // sign of w, unlike in adjust_x_y. Slope 1 gives +0.785 and lays the line onto the y axis.
    fitLine(2, 1, a, b);
    double w = 1.570796325 - std::atan(b);
    if (w > 1.570796325)
        w -= 3.14159265;
    angle = w;
    rotate_x(angle, true);
}

std::vector<double> mesh_move::adjust_all()
{
    rotation.identity();
    double a, b, az, ay, ax;
    adjust_x_y(a, b, az);
    adjust_x_z(a, b, ay);
    adjust_y_z(a, b, ax);
    // The order z, y, x is the one rotate expects, so passing this result to it composes the same
    // rotation again.
    return {az, ay, ax};
}

void mesh_move::find_medial_axis_range(const mesh& mm, double& rx, double& ry, double& rz)
{
    const double inf = std::numeric_limits<double>::infinity();
    rx = ry = rz = -inf;
    if (mm.triangles.empty())
        return;
    double reach = 0.0;
    for (const mesh::_Point& p : mm.points)
        reach = std::max({reach, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    // Puts both ends of the walk outside the mesh: with a largest coordinate of 5 the walk runs
    // from -11 to 11. The added 1 keeps its length above zero if all points are at the origin.
    reach = 2.0 * reach + 1.0;
    double* r[3] = {&rx, &ry, &rz};
    for (int k = 0; k < 3; ++k) {
        double lo = std::numeric_limits<double>::max(), hi = -lo;
        bool any = false;
        // The whole axis, walked from either end, so that the faces turned towards either end
        // are met whatever the mesh's orientation.
        for (const mesh::_Triangle& t : mm.triangles)
            for (double sign : {1.0, -1.0}) {
                mesh::_Point from(0, 0, 0);
                mesh::_Vector d(0, 0, 0);
                (k == 0 ? from.x : (k == 1 ? from.y : from.z)) = -sign * reach;
                (k == 0 ? d.x : (k == 1 ? d.y : d.z)) = 2.0 * sign * reach;
                mesh::_Point hit;
                if (RayTriangleIntersect(from, d, mm.points[static_cast<std::size_t>(t.t1)],
                                         mm.points[static_cast<std::size_t>(t.t2)], mm.points[static_cast<std::size_t>(t.t3)],
                                         hit) < std::numeric_limits<double>::max()) {
                    const double c = coord(hit, k);
                    lo = std::min(lo, c);
                    hi = std::max(hi, c);
                    any = true;
                }
            }
        // Hits at -3 and 4 give a span of 7; an axis that meets the surface at one place gives 0,
        // which differs from the -infinity of a miss.
        if (any)
            *r[k] = hi - lo;
    }
}

std::vector<double> mesh_move::adjust_size(const mesh& m1, const mesh& m2)
{
    // Overwrites the bound mesh before the ranges are read, so m2 must be a different object from
    // it.
    m = m1;
    auto ratio = [](std::pair<double, double> a, std::pair<double, double> b) {
        const double s1 = a.second - a.first;
        return s1 != 0.0 ? (b.second - b.first) / s1 : 1.0;
    };
    const double sx = ratio(m1.x_range, m2.x_range), sy = ratio(m1.y_range, m2.y_range), sz = ratio(m1.z_range, m2.z_range);
    // Positions scale along with sizes: a range of 2 to 4 fitted to one of 0 to 10 has factor 5
    // and ends up at 10 to 20, with the extent of m2 but not its place.
    for (mesh::_Point& p : m.points)
        p = mesh::_Point(p.x * sx, p.y * sy, p.z * sz);
    return {sx, sy, sz};
}

} // namespace IA3D
