#pragma once
// Meshes generated in code for the toolkit's tests and benchmarks: closed UV ellipsoids (the
// default radii are mouse-like, 20 x 50 x 15 mm), cubes, a torus, flat squares and pieces with
// holes, tails and detached blobs. Closed meshes are oriented as the toolkit's own surfaces
// (polygonised bodies, closed holes): corners counter-clockwise seen from outside, so the
// triangle normals the toolkit computes point inwards.

#include "hxmeshvolume/mesh/mesh.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace meshfixtures {

using IA3D::mesh;

/// A closed ellipsoid of radii (a, b, c) about \a centre with \a stacks latitude bands and
/// \a slices longitudes: 2 slices (stacks - 1) triangles.
inline mesh ellipsoid(double a, double b, double c, int stacks, int slices, mesh::_Point centre = mesh::_Point())
{
    mesh m;
    m.add_point(mesh::_Point(centre.x, centre.y, centre.z + c)); // north pole, index 0
    for (int i = 1; i < stacks; ++i) {
        const double th = M_PI * i / stacks;
        for (int j = 0; j < slices; ++j) {
            const double ph = 2.0 * M_PI * j / slices;
            m.add_point(mesh::_Point(centre.x + a * std::sin(th) * std::cos(ph), centre.y + b * std::sin(th) * std::sin(ph),
                                     centre.z + c * std::cos(th)));
        }
    }
    const int south = static_cast<int>(m.points.size());
    m.add_point(mesh::_Point(centre.x, centre.y, centre.z - c));
    auto ring = [&](int i, int j) { return 1 + (i - 1) * slices + ((j % slices) + slices) % slices; };
    for (int j = 0; j < slices; ++j)
        m.add_triangle(mesh::_Triangle(0, ring(1, j), ring(1, j + 1)));
    for (int i = 1; i + 1 < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            m.add_triangle(mesh::_Triangle(ring(i, j), ring(i + 1, j), ring(i, j + 1)));
            m.add_triangle(mesh::_Triangle(ring(i, j + 1), ring(i + 1, j), ring(i + 1, j + 1)));
        }
    for (int j = 0; j < slices; ++j)
        m.add_triangle(mesh::_Triangle(ring(stacks - 1, j), south, ring(stacks - 1, j + 1)));
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

// The UV ellipsoid turned so that its poles lie on y and one ring of points lies exactly in the
// plane y = 0 (as on a body with an even number of bands).
inline mesh ringInPlane(double a, double b, double c, int stacks, int slices)
{
    mesh m = meshfixtures::ellipsoid(a, b, c, stacks, slices);
    for (mesh::_Point& p : m.points) {
        p = mesh::_Point(p.x, -p.z, p.y);
        if (std::fabs(p.y) < 1e-9)
            p.y = 0.0;
    }
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

/// About \a triangles triangles on the mouse-like ellipsoid, its poles on the long y axis and an
/// odd number of bands, so that the planes y = c of the voxeliser's middle meet no point.
inline mesh mouse(int triangles, mesh::_Point centre = mesh::_Point())
{
    const int stacks = (static_cast<int>(std::sqrt(triangles / 4.0)) + 1) | 1;
    mesh m = ellipsoid(20.0, 15.0, 50.0, stacks, 2 * stacks);
    // a quarter turn about x: (x, y, z) -> (x, -z, y) keeps the orientation
    for (mesh::_Point& p : m.points)
        p = mesh::_Point(p.x + centre.x, -p.z + centre.y, p.y + centre.z);
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

/// The axis-aligned box [lo, hi], 8 points and 12 triangles.
inline mesh box(mesh::_Point lo, mesh::_Point hi)
{
    mesh m;
    for (int k = 0; k < 8; ++k)
        m.add_point(mesh::_Point(k & 4 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 1 ? hi.z : lo.z));
    // Faces counter-clockwise seen from outside, each split into two triangles.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        m.add_triangle(mesh::_Triangle(f[0], f[1], f[2]));
        m.add_triangle(mesh::_Triangle(f[0], f[2], f[3]));
    }
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

inline mesh unitCube() { return box(mesh::_Point(0, 0, 0), mesh::_Point(1, 1, 1)); }

/// A torus about the z axis, radii R and r.
inline mesh torus(double R, double r, int nu, int nv)
{
    mesh m;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double u = 2.0 * M_PI * i / nu, v = 2.0 * M_PI * j / nv;
            m.add_point(mesh::_Point((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v)));
        }
    auto id = [&](int i, int j) { return ((i % nu) * nv) + (j % nv); };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            m.add_triangle(mesh::_Triangle(id(i, j), id(i + 1, j), id(i, j + 1)));
            m.add_triangle(mesh::_Triangle(id(i, j + 1), id(i + 1, j), id(i + 1, j + 1)));
        }
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

/// A flat n x n grid of squares at height z over [x0, x0 + size] x [y0, y0 + size].
inline mesh sheet(double x0, double y0, double size, int n, double z)
{
    mesh m;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            m.add_point(mesh::_Point(x0 + size * i / n, y0 + size * j / n, z));
    auto id = [&](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            m.add_triangle(mesh::_Triangle(id(i, j), id(i + 1, j), id(i, j + 1)));
            m.add_triangle(mesh::_Triangle(id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)));
        }
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

/// Appends b to a (points and triangles).
inline void append(mesh& a, const mesh& b)
{
    const int o = static_cast<int>(a.points.size());
    for (const mesh::_Point& p : b.points)
        a.add_point(p);
    for (const mesh::_Triangle& t : b.triangles)
        a.add_triangle(mesh::_Triangle(t.t1 + o, t.t2 + o, t.t3 + o));
}

/// Every undirected edge with the number of triangles using it.
inline std::map<std::pair<int, int>, int> edgeUse(const mesh& m)
{
    std::map<std::pair<int, int>, int> use;
    for (const mesh::_Triangle& t : m.triangles) {
        const int v[3] = {t.t1, t.t2, t.t3};
        for (int k = 0; k < 3; ++k) {
            const int a = v[k], b = v[(k + 1) % 3];
            ++use[{std::min(a, b), std::max(a, b)}];
        }
    }
    return use;
}

/// True when every edge is used by exactly two triangles.
inline bool isClosed(const mesh& m)
{
    if (m.triangles.empty())
        return false;
    for (const auto& e : edgeUse(m))
        if (e.second != 2)
            return false;
    return true;
}

} // namespace meshfixtures
