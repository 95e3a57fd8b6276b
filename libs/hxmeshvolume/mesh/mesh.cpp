/*
 * Implements the free vector helpers and the geometry operations of the mesh, whose triangles
 * refer to points by index. Two derived lists depend on that data: one normal per triangle, and
 * one per point averaged from the triangles around it. calculate_normals fills both, in that
 * order, while transform, and rotateXYZ through it, refreshes both lists and the bounding ranges
 * after moving the points. The shifts, single-axis rotations and noise change the points alone, so
 * a caller that needs current normals or ranges afterwards recomputes them.
 */
#include "hxmeshvolume/mesh/mesh.h"

#include "hxmeshvolume/mesh/Parallel_p.h"
#include "hxmeshvolume/mesh/VectorMath_p.h"

#include <cmath>
#include <limits>
#include <random>

namespace IA3D {

namespace {

using P = mesh::_Point;
using V = mesh::_Vector;

V sub(const P& a, const P& b) { return V(a.x - b.x, a.y - b.y, a.z - b.z); }

} // namespace

void reduce_to_unit(mesh::_Vector& v) { detail::unit(v); }

double dot_product(const mesh::_Vector& a, const mesh::_Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

mesh::_Vector cross_product(const mesh::_Vector& a, const mesh::_Vector& b, bool normalise)
{
    V c = detail::cross(a, b);
    if (normalise)
        detail::unit(c);
    return c;
}

mesh::_Point get_centroid(const mesh& m, const mesh::_Triangle& t)
{
    const P& a = m.points[static_cast<std::size_t>(t.t1)];
    const P& b = m.points[static_cast<std::size_t>(t.t2)];
    const P& c = m.points[static_cast<std::size_t>(t.t3)];
    return P((a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, (a.z + b.z + c.z) / 3.0);
}

mesh::_Vector get_normal(const mesh& m, const mesh::_Triangle& t) { return detail::normal(m, t); }

bool comp_by_x(const mesh::_Point& a, const mesh::_Point& b) { return a.x < b.x; }
bool comp_by_y(const mesh::_Point& a, const mesh::_Point& b) { return a.y < b.y; }
bool comp_by_z(const mesh::_Point& a, const mesh::_Point& b) { return a.z < b.z; }

// Tests the segment from origin to origin + dir, not an endless ray, and only against triangles
// whose normal (p1 - p0) x (p2 - p1) points against dir. The result is the fraction of dir
// travelled, or the largest double for a miss; hit is written only on success. This normal has the
// opposite sense to get_normal for the same corner order.
double RayTriangleIntersect(const mesh::_Point& origin, const mesh::_Vector& dir, const mesh::_Point& p0,
                            const mesh::_Point& p1, const mesh::_Point& p2, mesh::_Point& hit)
{
    const double none = std::numeric_limits<double>::max();
    const V N = cross_product(sub(p1, p0), sub(p2, p1), true);
    const double den = dot_product(N, dir);
    // The negated test also turns away NaN, a parallel direction and a triangle without area,
    // whose normal was reduced to zero, so the division below never sees a zero den.
    if (!(den < 0.0))
        return none;
    const double num = dot_product(N, sub(p0, origin));
    // With den negative this is 0 <= num / den <= 1 without dividing: den = -2 and num = -1 pass
    // as t = 0.5, whereas num = -3 would be t = 1.5 and misses.
    if (!(den <= num && num <= 0.0))
        return none;
    const double t = num / den;
    const P p(origin.x + t * dir.x, origin.y + t * dir.y, origin.z + t * dir.z);
    const V e1 = sub(p1, p0), e2 = sub(p2, p0), q = sub(p, p0);
    const double ax = std::fabs(N.x), ay = std::fabs(N.y), az = std::fabs(N.z);
    // The two coordinates kept after dropping the dominant axis of the normal.
    auto pick = [&](const V& v, double& f, double& s) {
        // On ties the dropped axis still has a largest component of the normal, which keeps the
        // flattened triangle from collapsing to a line.
        if (ax > ay && ax > az) {
            f = v.y;
            s = v.z;
        } else if (ax <= ay && ay > az) {
            f = v.x;
            s = v.z;
        } else {
            f = v.x;
            s = v.y;
        }
    };
    double e1f, e1s, e2f, e2s, qf, qs;
    pick(e1, e1f, e1s);
    pick(e2, e2f, e2s);
    pick(q, qf, qs);
    const double D = e1f * e2s - e1s * e2f;
    if (D == 0.0)
        return none;
    // Solves q = u * e1 + v * e2 in the two kept coordinates by Cramer's rule. The sign of D
    // cancels, so the flattened winding does not matter. With e1 = (2, 0), e2 = (0, 2) and q =
    // (0.5, 0.5), D is 4 and u = v = 0.25, a hit.
    const double u = (qf * e2s - qs * e2f) / D;
    const double v = (e1f * qs - e1s * qf) / D;
    // Borders count as inside, so a segment through an edge shared by two triangles can hit both.
    if (u >= 0.0 && v >= 0.0 && 1.0 - u - v >= 0.0) {
        hit = p;
        return t;
    }
    return none;
}

void mesh::swap(mesh& other)
{
    points.swap(other.points);
    normals.swap(other.normals);
    triangles.swap(other.triangles);
    point_normals.swap(other.point_normals);
    std::swap(color, other.color);
}

void mesh::add_point(const _Point& p) { points.push_back(p); }
void mesh::add_triangle(const _Triangle& t) { triangles.push_back(t); }
void mesh::add_normal(const _Vector& n) { normals.push_back(n); }
// This changes the size, not just the capacity: entries are then filled by index, and a later
// add_point appends after the n entries.
void mesh::reserve_point_size(std::size_t n) { points.resize(n); }
void mesh::reserve_trangle_size(std::size_t n) { triangles.resize(n); }

void mesh::clear()
{
    points.clear();
    normals.clear();
    triangles.clear();
    point_normals.clear();
}

void mesh::calculate_normals()
{
    // Sized before the loop because the worker threads write by index, each to its own range.
    // Fewer than 32768 triangles run as one plain call.
    normals.resize(triangles.size());
    detail::for_ranges(triangles.size(), 16384, [this](std::size_t t0, std::size_t t1) {
        for (std::size_t i = t0; i < t1; ++i)
            normals[i] = detail::normal(*this, triangles[i]);
    });
    calculate_point_normals();
}

// Averages the stored triangle normals, so these must be current. Each triangle weighs the same
// whatever its area, and normals that cancel, such as (0, 0, 1) and (0, 0, -1), leave a zero
// vector.
void mesh::calculate_point_normals()
{
    point_normals.assign(points.size(), _Vector());
    std::vector<unsigned> count(points.size(), 0);
    const std::size_t n = std::min(normals.size(), triangles.size());
    // Stays on one thread because neighbouring triangles add to the same points; the division
    // below touches each point once and can be shared out.
    for (std::size_t i = 0; i < n; ++i) {
        const _Triangle& t = triangles[i];
        for (int32_t k : {t.t1, t.t2, t.t3}) {
            _Vector& pn = point_normals[static_cast<std::size_t>(k)];
            pn.x += normals[i].x;
            pn.y += normals[i].y;
            pn.z += normals[i].z;
            ++count[static_cast<std::size_t>(k)];
        }
    }
    detail::for_ranges(points.size(), 16384, [&](std::size_t p0, std::size_t p1) {
        for (std::size_t i = p0; i < p1; ++i) {
            if (count[i] > 0) {
                point_normals[i].x /= count[i];
                point_normals[i].y /= count[i];
                point_normals[i].z /= count[i];
            }
            detail::unit(point_normals[i]);
        }
    });
}

void mesh::calculate_bounding_box()
{
    // An empty mesh keeps the ranges it had.
    if (points.empty())
        return;
    x_range = {points[0].x, points[0].x};
    y_range = {points[0].y, points[0].y};
    z_range = {points[0].z, points[0].z};
    for (const _Point& p : points) {
        x_range.first = std::min(x_range.first, p.x);
        x_range.second = std::max(x_range.second, p.x);
        y_range.first = std::min(y_range.first, p.y);
        y_range.second = std::max(y_range.second, p.y);
        z_range.first = std::min(z_range.first, p.z);
        z_range.second = std::max(z_range.second, p.z);
    }
}

// The plain mean of the points, whether or not a triangle uses them. An empty mesh yields NaN
// coordinates, harmless to the methods here that move points about the centre, as they then have
// none to move.
mesh::_Point mesh::get_center() const
{
    _Point c;
    for (const _Point& p : points) {
        c.x += p.x;
        c.y += p.y;
        c.z += p.z;
    }
    const double n = static_cast<double>(points.size());
    return _Point(c.x / n, c.y / n, c.z / n);
}

mesh::_Point mesh::get_triangle_center(std::size_t i) const { return get_centroid(*this, triangles[i]); }

void mesh::adjust(const _Vector& v)
{
    for (_Point& p : points) {
        p.x += v.x;
        p.y += v.y;
        p.z += v.z;
    }
}

void mesh::adjust_origin()
{
    // Taken once before the loop, since the mean shifts as points move.
    const _Point c = get_center();
    for (_Point& p : points) {
        p.x -= c.x;
        p.y -= c.y;
        p.z -= c.z;
    }
}

void mesh::rotateX(double a)
{
    _Point c = get_center();
    rotateX(a, c);
}
void mesh::rotateY(double a)
{
    _Point c = get_center();
    rotateY(a, c);
}
void mesh::rotateZ(double a)
{
    _Point c = get_center();
    rotateZ(a, c);
}

// Positive angles turn against the right-hand rule, as in rotateY and rotateZ: at a quarter turn
// an offset of +y goes to -z.
void mesh::rotateX(double a, _Point& c)
{
    const double ca = std::cos(a), sa = std::sin(a);
    for (_Point& p : points) {
        // Both offsets are read before p changes, because each new coordinate needs both old ones.
        const double dy = p.y - c.y, dz = p.z - c.z;
        p.y = c.y + dy * ca + dz * sa;
        p.z = c.z - dy * sa + dz * ca;
    }
}

void mesh::rotateY(double a, _Point& c)
{
    const double ca = std::cos(a), sa = std::sin(a);
    for (_Point& p : points) {
        const double dx = p.x - c.x, dz = p.z - c.z;
        p.x = c.x + dx * ca - dz * sa;
        p.z = c.z + dx * sa + dz * ca;
    }
}

void mesh::rotateZ(double a, _Point& c)
{
    const double ca = std::cos(a), sa = std::sin(a);
    for (_Point& p : points) {
        const double dx = p.x - c.x, dy = p.y - c.y;
        p.x = c.x + dx * ca + dy * sa;
        p.y = c.y - dx * sa + dy * ca;
    }
}

void mesh::rotateXYZ(double rx, double ry, double rz)
{
    IA2D::matrix<double> Rx(3, 3, 0.0), Ry(3, 3, 0.0), Rz(3, 3, 0.0);
    Rx.at(0, 0) = 1.0;
    Rx.at(1, 1) = std::cos(rx);
    Rx.at(1, 2) = -std::sin(rx);
    Rx.at(2, 1) = std::sin(rx);
    Rx.at(2, 2) = std::cos(rx);
    Ry.at(1, 1) = 1.0;
    Ry.at(0, 0) = std::cos(ry);
    Ry.at(0, 2) = std::sin(ry);
    Ry.at(2, 0) = -std::sin(ry);
    Ry.at(2, 2) = std::cos(ry);
    Rz.at(2, 2) = 1.0;
    Rz.at(0, 0) = std::cos(rz);
    Rz.at(0, 1) = -std::sin(rz);
    Rz.at(1, 0) = std::sin(rz);
    Rz.at(1, 1) = std::cos(rz);
    IA2D::matrix<double> zy, M;
    IA2D::product(Rz, Ry, zy);
    IA2D::product(zy, Rx, M);
    IA2D::matrix<double> T(4, 4, 0.0);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            T.at(r, c) = M.at(r, c);
    T.at(3, 3) = 1.0;
    transform(T, true);
}

void mesh::transform(IA2D::matrix<double>& m, bool about_centre)
{
    // A smaller matrix leaves everything untouched, normals and ranges included.
    if (m.width < 4 || m.height < 4)
        return;
    const _Point c = get_center();
    const std::size_t w = m.width;
    const double* a = m.data.data();
    for (_Point& p : points) {
        double x = p.x, y = p.y, z = p.z;
        if (about_centre) {
            x -= c.x;
            y -= c.y;
            z -= c.z;
        }
        // The point acts as a row vector: at width 4, nx uses elements 0, 4, 8 and the shift in
        // 12. Stepping by w admits wider matrices; the fourth column is never read, so there is no
        // perspective division.
        double nx = x * a[0] + y * a[w] + z * a[2 * w] + a[3 * w];
        double ny = x * a[1] + y * a[w + 1] + z * a[2 * w + 1] + a[3 * w + 1];
        double nz = x * a[2] + y * a[w + 2] + z * a[2 * w + 2] + a[3 * w + 2];
        if (about_centre) {
            nx += c.x;
            ny += c.y;
            nz += c.z;
        }
        p = _Point(nx, ny, nz);
    }
    calculate_normals();
    calculate_bounding_box();
}

// Scales about the mean: with centre 2 and f = 2, a coordinate of 5 becomes 8. Normals are not
// recomputed because a uniform factor, even a negative one, multiplies each cross product by f * f
// and keeps its direction.
void mesh::scaleMesh(double f)
{
    if (f == 0.0)
        return;
    const _Point c = get_center();
    for (_Point& p : points)
        p = _Point((p.x - c.x) * f + c.x, (p.y - c.y) * f + c.y, (p.z - c.z) * f + c.z);
    calculate_bounding_box();
}

void mesh::add_noise(double ax, double ay, double az)
{
    // The fixed seed makes every call draw the same sequence, so equal meshes get equal noise.
    // Offsets span half the amplitude either way: ax = 2 and r1 = 0.75 move x by 0.5.
    std::mt19937 gen(20111u);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    for (_Point& p : points) {
        const double r1 = uni(gen), r2 = uni(gen), r3 = uni(gen);
        p.x += (r1 - 0.5) * ax;
        p.y += (r2 - 0.5) * ay;
        p.z += (r3 - 0.5) * az;
    }
}

// Heights where the vertical line through (x, y) crosses the triangles, listed in triangle order
// and not sorted by z.
std::list<mesh::_Point> mesh::getVerticesOnSurfaceAlongZ(double x, double y) const
{
    std::list<_Point> out;
    for (const _Triangle& t : triangles) {
        const _Point& A = points[static_cast<std::size_t>(t.t1)];
        const _Point& B = points[static_cast<std::size_t>(t.t2)];
        const _Point& C = points[static_cast<std::size_t>(t.t3)];
        const double e0x = C.x - A.x, e0y = C.y - A.y;
        const double e1x = B.x - A.x, e1y = B.y - A.y;
        const double e2x = x - A.x, e2y = y - A.y;
        const double d00 = e0x * e0x + e0y * e0y, d01 = e0x * e1x + e0y * e1y, d02 = e0x * e2x + e0y * e2y;
        const double d11 = e1x * e1x + e1y * e1y, d12 = e1x * e2x + e1y * e2y;
        // For a triangle seen edge-on the divisor is zero, and the resulting infinite or NaN u and
        // v fail the test below.
        const double inv = 1.0 / (d00 * d11 - d01 * d01);
        const double u = (d11 * d02 - d01 * d12) * inv;
        const double v = (d00 * d12 - d01 * d02) * inv;
        // Borders are excluded, unlike in RayTriangleIntersect. For A = (0, 0), B = (4, 0), C =
        // (0, 4), the position (1, 1) gives u = v = 0.25 and passes; (2, 2) gives u + v = 1 and is
        // skipped.
        if (!(u > 0.0 && v > 0.0 && u + v < 1.0))
            continue;
        const _Vector n = cross_product(sub(B, A), sub(C, A), false);
        // Solves the plane equation through A for z; the length of n cancels, so it needs no
        // normalising.
        out.emplace_back(x, y, A.z - (n.x * (x - A.x) + n.y * (y - A.y)) / n.z);
    }
    return out;
}

} // namespace IA3D
