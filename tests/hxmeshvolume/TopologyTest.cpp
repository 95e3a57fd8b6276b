// Edges, holes and their closing; triangle regions and merging; constraining a source mesh; the
// edge graph and plane slicing.
#include "MeshFixtures.h"

#include "hxmeshvolume/mesh/mesh_edges.h"
#include "hxmeshvolume/mesh/mesh_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using IA3D::mesh;
using IA3D::mesh_utils;
using P = mesh::_Point;

// Checks mesh repair and slicing on small shapes whose counts can be worked out by hand.
// mesh_utils edits the mesh it wraps, and its steps build on each other: edges, then boundary
// edges, then their grouping into holes, as chained here, before close_holes; likewise
// sort_triangles, fill_triangle_graph and find_regions before remove_small_regions. mesh_edges
// needs build_all before slice_y, which appends its curves to the caller's vector.
uint64_t holesOf(mesh_utils& u)
{
    u.find_all_edges();
    u.find_edges_around_holes();
    return u.find_connected_edges_around_holes();
}

TEST(Holes, ClosedCube_NoBoundaryNoChange)
{
    mesh m = meshfixtures::unitCube();
    mesh_utils u(m);
    // Each edge of a closed surface has a triangle on both sides, so nothing is left to group.
    EXPECT_EQ(holesOf(u), 0u);
    EXPECT_TRUE(u.boundary_edges.empty());
    u.close_holes();
    EXPECT_EQ(m.triangles.size(), 12u);
}

TEST(Holes, SquareAndTriangle_ClosedWithFansFacingTheCentre)
{
    mesh m = meshfixtures::sheet(1, 1, 2, 1, 2.0);
    mesh_utils u(m);
    ASSERT_EQ(holesOf(u), 1u);
    EXPECT_EQ(u.boundary_edges.size(), 4u);
    u.close_holes();
    // Closing adds one centre point and one triangle per boundary edge: 4 + 1 points, 2 + 4
    // triangles.
    ASSERT_EQ(m.points.size(), 5u);
    ASSERT_EQ(m.triangles.size(), 6u);
    const P c = m.points[4];
    EXPECT_DOUBLE_EQ(c.x, 2.0);
    EXPECT_DOUBLE_EQ(c.z, 2.0);
    // The new triangles must face the origin: with the centre at z = 2, a normal of (0, 0, -1)
    // gives a product of -2.
    for (std::size_t i = 2; i < 6; ++i)
        EXPECT_LE(IA3D::dot_product(IA3D::get_normal(m, m.triangles[i]), mesh::_Vector(c.x, c.y, c.z)), 0.0);
    m.calculate_normals();
    EXPECT_TRUE(meshfixtures::isClosed(m));
}

TEST(Holes, TwoHolesSharingAPoint_OneHole)
{
    mesh m;
    for (P p : {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(-1, 0, 0), P(0, -1, 0)})
        m.add_point(p);
    m.add_triangle(mesh::_Triangle(0, 1, 2));
    m.add_triangle(mesh::_Triangle(0, 3, 4));
    mesh_utils u(m);
    // The triangles meet only at point 0, and that is enough to link their six boundary edges into
    // one hole. It gets a single centre and six triangles, hence 6 points and 8 triangles.
    EXPECT_EQ(holesOf(u), 1u);
    u.close_holes();
    EXPECT_EQ(m.points.size(), 6u);
    EXPECT_EQ(m.triangles.size(), 8u);
}

TEST(Holes, TwoEdgeHole_SameTriangleRemovedOtherwiseKept)
{
    // A closed tetrahedron with one extra triangle over an existing edge: that triangle's other two
    // edges are the only boundary and both belong to it.
    mesh m;
    for (P p : {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1), P(1, 1, 1)})
        m.add_point(p);
    for (mesh::_Triangle t : {mesh::_Triangle(0, 2, 1), mesh::_Triangle(0, 1, 3), mesh::_Triangle(1, 2, 3),
                              mesh::_Triangle(0, 3, 2), mesh::_Triangle(1, 2, 4)})
        m.add_triangle(t);
    mesh_utils u(m);
    ASSERT_EQ(holesOf(u), 1u);
    ASSERT_EQ(u.holes[0].size(), 2u);
    u.close_holes();
    // No fan is built for a hole of two edges with the same owner; the owner itself goes, 5
    // triangles becoming 4.
    EXPECT_EQ(m.triangles.size(), 4u);
}

TEST(Holes, EdgeOfThreeTriangles_ListedOnceFirstAndLast)
{
    mesh m;
    for (P p : {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, -1, 0), P(0, 0, 1)})
        m.add_point(p);
    m.add_triangle(mesh::_Triangle(0, 1, 2));
    // Runs along the shared edge in the opposite direction, yet must be matched to the same entry.
    m.add_triangle(mesh::_Triangle(1, 0, 3));
    m.add_triangle(mesh::_Triangle(0, 4, 1));
    mesh_utils u(m);
    u.find_all_edges();
    int shared = 0;
    for (const auto& e : u.edges)
        if (e.first_point == 0 && e.second_point == 1) {
            ++shared;
            // The entry has room for two triangles, so the middle one, index 1, does not appear in
            // it.
            EXPECT_EQ(e.first_triangle, 0);
            EXPECT_EQ(e.second_triangle, 2);
        }
    EXPECT_EQ(shared, 1);
}

TEST(Regions, TwoSquares_FirstKeptPointsStay)
{
    mesh m = meshfixtures::sheet(0, 0, 1, 1, 0);
    meshfixtures::append(m, meshfixtures::sheet(5, 0, 1, 1, 0));
    mesh_utils u(m);
    u.sort_triangles();
    u.fill_triangle_graph();
    // The regions tie at two triangles each, and the earlier one wins.
    EXPECT_EQ(u.find_regions(), 2u);
    u.remove_small_regions();
    EXPECT_EQ(m.triangles.size(), 2u);
    // Only triangles are removed; the four points of the dropped square stay, so the indices of
    // the kept triangles remain valid.
    EXPECT_EQ(m.points.size(), 8u);
    EXPECT_LT(m.triangles[0].t1, 4);
}

TEST(Regions, SharedPointOnlyAndTwin_NeighboursByEdges)
{
    mesh m;
    for (P p : {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(-1, 0, 0), P(0, -1, 0)})
        m.add_point(p);
    m.add_triangle(mesh::_Triangle(0, 1, 2));
    m.add_triangle(mesh::_Triangle(0, 3, 4));
    m.add_triangle(mesh::_Triangle(0, 1, 2)); // twin of the first
    mesh_utils u(m);
    u.sort_triangles();
    u.fill_triangle_graph();
    // Touching at a point does not join regions, while the twin shares edges with the first
    // triangle. The regions are therefore {0, 2} and {1}, and the larger one leaves two triangles.
    EXPECT_EQ(u.find_regions(), 2u);
    EXPECT_EQ(u.triangle_graph[0].neighbours[0], 2);
    // -1 marks a side without a neighbour.
    EXPECT_EQ(u.triangle_graph[1].neighbours[0], -1);
    u.remove_small_regions();
    EXPECT_EQ(m.triangles.size(), 2u);
}

TEST(Regions, LargestOfMeshWithBlob_KeepsTheBody)
{
    mesh m = meshfixtures::ellipsoid(5, 5, 5, 10, 20);
    meshfixtures::append(m, meshfixtures::ellipsoid(1, 1, 1, 4, 6, P(20, 0, 0)));
    // 20 segments around and 10 bands: the two end bands have 20 triangles each, the eight between
    // them 40, in total 360.
    const std::size_t body = 2 * 20 * 9;
    mesh_utils u(m);
    u.sort_triangles();
    u.fill_triangle_graph();
    EXPECT_EQ(u.find_regions(), 2u);
    u.remove_small_regions();
    EXPECT_EQ(m.triangles.size(), body);
}

TEST(Merge, TwoMeshes_IndicesRaisedAndSwapRestores)
{
    mesh a = meshfixtures::sheet(0, 0, 1, 1, 0), b = meshfixtures::unitCube(), pointsOnly;
    pointsOnly.add_point(P(1, 1, 1));
    mesh target;
    mesh_utils u(target);
    // An empty list is accepted and leaves the target empty.
    u.merge({});
    EXPECT_TRUE(target.points.empty());
    u.merge({&a, &b, &pointsOnly});
    EXPECT_EQ(target.points.size(), 4u + 8u + 1u);
    EXPECT_EQ(target.triangles.size(), 2u + 12u);
    // Triangle 2 is the first one from b, and its indices are raised by the 4 points that a put in
    // front.
    EXPECT_EQ(target.triangles[2].t1, b.triangles[0].t1 + 4);
    const P before = target.points[5];
    u.swap_x_y();
    EXPECT_EQ(target.points[5].x, -before.y);
    // The second call undoes the first. Repeating the same quarter turn would give -x instead.
    u.swap_x_y();
    EXPECT_EQ(target.points[5].x, before.x);
}

TEST(Constrain, SourcePoints_BehindMovedInFrontKept)
{
    mesh surface = meshfixtures::sheet(-2, -2, 4, 4, 0.0);
    // Fixed normals make +z the front, so the sign of a point's offset along z decides whether it
    // moves.
    for (mesh::_Vector& n : surface.point_normals)
        n = mesh::_Vector(0, 0, 1);
    mesh source;
    source.add_point(P(0.1, 0.1, 0.5));   // in front: stays
    source.add_point(P(0.1, 0.1, -0.5));  // behind: onto (0, 0, 0)
    source.add_point(P(1.0, 1.0, 0.0));   // on a surface point: stays
    source.add_point(P(0.5, 0.0, -0.1));  // equal distance to (0, 0) and (1, 0): lower index wins
    mesh_utils::contraintSourceIntoSurface(source, surface);
    EXPECT_EQ(source.points[0].z, 0.5);
    // The point goes to the nearest surface point, not straight up to the plane, so x changes from
    // 0.1 to 0 as well.
    EXPECT_EQ(source.points[1].x, 0.0);
    EXPECT_EQ(source.points[1].z, 0.0);
    EXPECT_EQ(source.points[2].x, 1.0);
    EXPECT_EQ(source.points[3].x, 0.0);
}

TEST(Slice, Ellipsoid_OneClosedCurvePerLoop)
{
    mesh m = meshfixtures::ellipsoid(3, 5, 2, 12, 16);
    IA3D::mesh_edges e(m);
    e.build_all();
    for (const auto& n : e.nodes)
        for (int k = 0; k < 3; ++k)
            EXPECT_NE(n.across[k], -1);
    std::vector<IA3D::mesh_edges::curve> curves;
    e.slice_y(0.37, curves);
    ASSERT_EQ(curves.size(), 1u);
    // A closed curve repeats its first point at the end.
    EXPECT_EQ(curves[0].front(), curves[0].back());
    std::size_t crossed = 0;
    for (const mesh::_Triangle& t : m.triangles) {
        const double y1 = m.points[static_cast<std::size_t>(t.t1)].y, y2 = m.points[static_cast<std::size_t>(t.t2)].y,
                     y3 = m.points[static_cast<std::size_t>(t.t3)].y;
        // The range test includes both ends, so the count is right only while the plane misses the
        // mesh points, as 0.37 is meant to.
        if (std::min({y1, y2, y3}) <= 0.37 && 0.37 <= std::max({y1, y2, y3}))
            ++crossed;
    }
    EXPECT_EQ(curves[0].size(), crossed + 1); // one point per crossed triangle plus the closing one
    e.slice_y(100.0, curves);
    // A plane beyond the body adds nothing and keeps the earlier curve; the next slice is appended
    // after it.
    EXPECT_EQ(curves.size(), 1u);
    e.slice_y(0.37, curves);
    EXPECT_EQ(curves.size(), 2u);
}

TEST(Slice, StripTriangleAndTorus_OpenCurvesAndTwoLoops)
{
    mesh strip = meshfixtures::sheet(0, -1, 4, 4, 0.0);
    IA3D::mesh_edges es(strip);
    es.build_all();
    std::vector<IA3D::mesh_edges::curve> curves;
    es.slice_y(0.3, curves);
    ASSERT_EQ(curves.size(), 1u);
    // The sheet has borders, so the curve ends on two different sides instead of returning to its
    // start.
    EXPECT_NE(curves[0].front(), curves[0].back());
    mesh one;
    for (P p : {P(0, 0, 0), P(2, 1, 0), P(-1, 2, 0)})
        one.add_point(p);
    one.add_triangle(mesh::_Triangle(0, 1, 2));
    IA3D::mesh_edges e1(one);
    e1.build_all();
    curves.clear();
    e1.slice_y(1.0, curves);
    ASSERT_EQ(curves.size(), 1u);
    // The plane passes through point 1 at x = 2 and cuts edge 0-2 halfway, at x = -0.5. The corner
    // must be reported once, and the curve runs from the smaller x to the larger.
    ASSERT_EQ(curves[0].size(), 2u);
    EXPECT_LT(curves[0][0].first, curves[0][1].first);
    mesh t = meshfixtures::torus(5, 1, 24, 12);
    IA3D::mesh_edges et(t);
    et.build_all();
    // Needed because slice_y appends; the count below would otherwise include the previous curve.
    curves.clear();
    et.slice_y(0.13, curves);
    EXPECT_EQ(curves.size(), 2u);
}

TEST(Slice, PlaneThroughARingOfPoints_OneClosedCurveThroughThem)
{
    const int slices = 16;
    mesh m = meshfixtures::ringInPlane(3, 5, 2, 12, slices);
    IA3D::mesh_edges e(m);
    e.build_all();
    // A plane through the points of the ring, and planes just beside it, cut one closed curve
    // around the body; the one through the ring passes through all its points.
    for (double y : {0.0, 1e-7, -1e-7, 1.3}) {
        std::vector<IA3D::mesh_edges::curve> curves;
        e.slice_y(y, curves);
        ASSERT_EQ(curves.size(), 1u) << y;
        EXPECT_EQ(curves[0].front(), curves[0].back()) << y;
        double length = 0.0;
        for (std::size_t i = 1; i < curves[0].size(); ++i)
            length += std::hypot(curves[0][i].first - curves[0][i - 1].first, curves[0][i].second - curves[0][i - 1].second);
        // This plane is away from the ring, so its section has another length and only the closed
        // curve is checked.
        if (y == 1.3)
            continue;
        // the polygon of the ring: 16 chords of the ellipse of radii 3 and 5 (the turn keeps x
        // and moves y into z)
        double ring = 0.0;
        for (int j = 0; j < slices; ++j) {
            const double p0 = 2 * M_PI * j / slices, p1 = 2 * M_PI * (j + 1) / slices;
            ring += std::hypot(3 * (std::cos(p1) - std::cos(p0)), 5 * (std::sin(p1) - std::sin(p0)));
        }
        // The tolerance leaves room for the planes shifted by 1e-7, whose sections differ slightly
        // from the ring itself.
        EXPECT_NEAR(length, ring, 1e-5) << y;
    }
    // A plane through a pole touches the body at one point: no section of any length.
    std::vector<IA3D::mesh_edges::curve> curves;
    e.slice_y(m.y_range.second, curves);
    // Passes both when no curve is returned and when the curves have shrunk to a repeated point.
    for (const auto& cv : curves)
        for (const auto& p : cv)
            EXPECT_EQ(p, cv.front());
}

TEST(Slice, FlatTriangleInPlane_NoCurve)
{
    mesh m;
    // All three points have y = 1, so the triangle lies wholly in the plane and has no single
    // crossing line.
    for (P p : {P(0, 1, 0), P(1, 1, 0), P(0, 1, 1)})
        m.add_point(p);
    m.add_triangle(mesh::_Triangle(0, 1, 2));
    IA3D::mesh_edges e(m);
    e.build_all();
    std::vector<IA3D::mesh_edges::curve> curves;
    e.slice_y(1.0, curves);
    EXPECT_TRUE(curves.empty());
}

} // namespace
