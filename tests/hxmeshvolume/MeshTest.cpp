// The mesh type: caches, transformations, geometry helpers and the clean-up operations.
#include "MeshFixtures.h"

#include "hxmeshvolume/mesh/mesh.h"

#include "hximage/ILRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using IA3D::mesh;
using P = mesh::_Point;
using meshfixtures::box;
using meshfixtures::unitCube;

// Runs the operations of mesh on small shapes, built by hand or by the fixtures, and compares the
// result with worked values or with a copy taken before. Points, triangles, normals and ranges are
// separate members, so an operation can move the points and leave the derived members stale;
// several tests pin down which of them are refreshed. The clean-up tests follow the renumbering,
// since triangles name points by index and must change with the list. Coordinates go through
// expectNear, with an absolute tolerance, where rounding may enter.
void expectNear(const P& a, const P& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Mesh, Construction_Empty_AllZero)
{
    mesh m;
    EXPECT_TRUE(m.is_empty());
    // With no points to measure, the ranges must come out as 0 to 0 and not as leftover search
    // limits.
    m.calculate_bounding_box();
    EXPECT_EQ(m.x_range, std::make_pair(0.0, 0.0));
    EXPECT_EQ(m.color.opacity, 0.0);
}

TEST(Mesh, Caches_EachOperation_RefreshesOnlyWhatItSays)
{
    mesh m = box(P(0, 0, 0), P(2, 4, 6));
    m.set_color(0.1, 0.2, 0.3, 0.4);
    const std::vector<mesh::_Vector> normals = m.normals;
    // rotateX leaves ranges and normals stale.
    mesh rx = m;
    rx.rotateX(0.3);
    EXPECT_EQ(rx.y_range, m.y_range);
    EXPECT_EQ(rx.normals[0].x, normals[0].x);
    // rotateXYZ(0, 0, rz) moves like rotateZ and refreshes.
    mesh a = m, b = m;
    a.rotateXYZ(0.0, 0.0, 0.7);
    b.rotateZ(0.7);
    for (std::size_t i = 0; i < a.points.size(); ++i)
        expectNear(a.points[i], b.points[i], 1e-12);
    mesh bb = b;
    // The ranges are recomputed on a copy, so the comparison does not depend on whether rotateZ
    // refreshed those of b.
    bb.calculate_bounding_box();
    EXPECT_NEAR(a.x_range.first, bb.x_range.first, 1e-12);
    // get_normal works from the present points, so it shows whether the stored normal followed the
    // rotation.
    EXPECT_NEAR(a.normals[0].x, IA3D::get_normal(a, a.triangles[0]).x, 1e-15);
    // swap exchanges sequences and colour, keeps ranges.
    mesh other = unitCube();
    // Both boxes have 8 points; a ninth makes the counts differ, so that the exchange can be seen.
    other.points.push_back(P(5, 5, 5));
    const auto rangeM = m.x_range, rangeO = other.x_range;
    const std::size_t nm = m.points.size(), no = other.points.size();
    m.swap(other);
    // After a swap each mesh keeps its old ranges beside the other's points: m still says 0 to 2
    // in x while it holds a point at 5. A caller that needs the ranges must recompute them.
    EXPECT_EQ(m.x_range, rangeM);
    EXPECT_EQ(other.x_range, rangeO);
    EXPECT_EQ(m.points.size(), no);
    EXPECT_EQ(other.points.size(), nm);
    EXPECT_EQ(other.color.red, 0.1);
    // scaleMesh refreshes the ranges only; factor 0 does nothing.
    mesh s = box(P(-1, -1, -1), P(1, 1, 1));
    s.scaleMesh(0.0);
    EXPECT_EQ(s.x_range, std::make_pair(-1.0, 1.0));
    s.scaleMesh(2.0);
    EXPECT_EQ(s.x_range, std::make_pair(-2.0, 2.0));
}

TEST(Mesh, Transform_SmallMatrixAndRowVectors_IgnoredOrApplied)
{
    mesh m = unitCube();
    const mesh before = m;
    // Filled with ones, the matrix would show if it were applied: the corner (1, 1, 1) would get x
    // = 3.
    IA2D::matrix<double> small(3, 3, 1.0);
    m.transform(small, false);
    EXPECT_EQ(m.points[7].x, before.points[7].x);
    IA2D::matrix<double> t(4, 4, 0.0);
    t.identity();
    t.at(3, 0) = 5.0; // translation in row 3
    t.at(1, 0) = 2.0; // x' = x + 2y
    m.transform(t, false);
    // Points are row vectors, so column 0 makes the new x. Corner 2 of the cube is (0, 1, 0),
    // which gives 0 + 2 * 1 + 5 = 7.
    expectNear(m.points[2], P(0 + 2 * 1 + 5, 1, 0));
    // The largest x comes from corners with x = y = 1: 1 + 2 + 5 = 8. The range is read without a
    // recompute, so transform has to refresh it.
    EXPECT_EQ(m.x_range.second, 8.0);
}

TEST(Mesh, ReservePointSize_GrowAndShrink_ZeroPointsOrDropped)
{
    mesh m;
    // Unlike a vector's reserve, this changes the size: the five points exist afterwards, all at
    // zero.
    m.reserve_point_size(5);
    EXPECT_EQ(m.points.size(), 5u);
    expectNear(m.points[4], P(0, 0, 0));
    mesh c = unitCube();
    // Going from 8 to 5 drops the points past the count, so indices 5 to 7 no longer name a point.
    c.reserve_point_size(5);
    EXPECT_EQ(c.points.size(), 5u);
}

TEST(Mesh, AddNoise_Amplitudes_CentredAndRepeatable)
{
    mesh a = meshfixtures::sheet(0, 0, 1, 10, 3.0), b = a;
    a.add_noise(0.0, 0.0, 0.4);
    // The same call on an equal mesh must give the same offsets, so the noise may not carry on
    // from the call before.
    b.add_noise(0.0, 0.0, 0.4);
    double sum = 0.0;
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        EXPECT_EQ(a.points[i].x, b.points[i].x);
        EXPECT_EQ(a.points[i].z, b.points[i].z);
        // The amplitude is the full width of the noise: 0.4 means less than 0.2 to either side.
        EXPECT_LT(std::fabs(a.points[i].z - 3.0), 0.2);
        sum += a.points[i].z - 3.0;
    }
    // For uniform noise of width 0.4 the mean of 121 points has a standard deviation of about
    // 0.115 / 11 = 0.01, so 0.05 leaves ample room and still shows noise that is not centred.
    EXPECT_LT(std::fabs(sum / a.points.size()), 0.05);
}

TEST(Mesh, Normals_UnusedPointAndDegenerateTriangle_Zero)
{
    mesh m;
    m.add_point(P(0, 0, 0));
    m.add_point(P(1, 0, 0));
    m.add_point(P(2, 0, 0));
    m.add_point(P(9, 9, 9));
    // The corners lie on one line, so the cross product is zero; dividing by its length would give
    // NaN, which fails the comparison with 0. Point 3 belongs to no triangle and has no normal to
    // sum.
    m.add_triangle(mesh::_Triangle(0, 1, 2));
    m.calculate_normals();
    EXPECT_EQ(m.normals[0].x, 0.0);
    EXPECT_EQ(m.point_normals[3].z, 0.0);
}

TEST(Mesh, VerticesAlongZ_InsideAndOnEdge_StrictInterior)
{
    mesh m = meshfixtures::sheet(0, 0, 2, 1, 1.5); // two triangles sharing the diagonal
    // The diagonal runs along x + y = 2; 0.5 + 0.2 lies well to one side, inside exactly one
    // triangle.
    const auto inside = m.getVerticesOnSurfaceAlongZ(0.5, 0.2);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_NEAR(inside.front().z, 1.5, 1e-12);
    // Here 1 + 1 = 2 falls on the diagonal. Both triangles leave their edges out, so the line
    // finds nothing at all, not one or two hits.
    EXPECT_TRUE(m.getVerticesOnSurfaceAlongZ(1.0, 1.0).empty()); // on the shared edge
    // x and y differ to stay off the diagonals x = y of the top and bottom; the side faces are
    // parallel to the line and add nothing.
    const auto cube = unitCube().getVerticesOnSurfaceAlongZ(0.3, 0.6);
    EXPECT_EQ(cube.size(), 2u); // top and bottom
}

TEST(Mesh, RayTriangleIntersect_Cases_FrontFaceSegmentEdgesIncluded)
{
    const P p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0); // right-handed normal +z
    // The start value is one that no case can produce, so a hit point that was never written would
    // show.
    P hit(7, 7, 7);
    const double none = std::numeric_limits<double>::max();
    // t counts in lengths of dir: from z = 1 with dir -2 the plane is reached at 0.5. From z = 3
    // it would take 1.5, past the end of the segment, and the answer is the largest double, which
    // stands for no hit.
    struct Case {
        P origin;
        mesh::_Vector dir;
        double t;
    } cases[] = {
        {P(0.2, 0.2, 1), mesh::_Vector(0, 0, -2), 0.5},  // front face, within the segment
        {P(0.2, 0.2, -1), mesh::_Vector(0, 0, 2), none}, // back face
        {P(0.2, 0.2, 3), mesh::_Vector(0, 0, -2), none}, // beyond origin + dir
        {P(0.5, 0.0, 1), mesh::_Vector(0, 0, -1), 1.0},  // on an edge
        {P(0.0, 0.0, 1), mesh::_Vector(0, 0, -1), 1.0},  // on a corner
        {P(0.8, 0.8, 1), mesh::_Vector(0, 0, -2), none}, // outside
    };
    for (const Case& c : cases) {
        const double t = IA3D::RayTriangleIntersect(c.origin, c.dir, p0, p1, p2, hit);
        EXPECT_EQ(t, c.t);
    }
    // The corner case was the last to hit. The miss after it must leave the point alone, or this
    // would read (0.8, 0.8, 0).
    expectNear(hit, P(0, 0, 0));
}

TEST(MeshCleanup, RemoveNotConnected_TwoPieces_KeepsLargerRenumbered)
{
    // The points of the two pieces are interleaved, so keeping the larger one needs real
    // renumbering: 1, 2, 4, 6 become 0, 1, 2, 3.
    mesh m;
    m.add_point(P(10, 0, 0)); // 0: small piece
    m.add_point(P(0, 0, 0));  // 1
    m.add_point(P(1, 0, 0));  // 2
    m.add_point(P(11, 0, 0)); // 3: small piece
    m.add_point(P(1, 1, 0));  // 4
    m.add_point(P(10, 1, 0)); // 5: small piece
    m.add_point(P(0, 1, 0));  // 6
    m.add_triangle(mesh::_Triangle(2, 4, 6)); // smallest corner 2
    m.add_triangle(mesh::_Triangle(0, 3, 5));
    m.add_triangle(mesh::_Triangle(1, 2, 6)); // smallest corner 1
    m.remove_not_connected_triangles();
    ASSERT_EQ(m.points.size(), 4u);
    expectNear(m.points[0], P(0, 0, 0));
    expectNear(m.points[3], P(0, 1, 0));
    ASSERT_EQ(m.triangles.size(), 2u);
    // Triangles come out by smallest corner, not in the order added: (1, 2, 6) becomes (0, 1, 3)
    // and goes before (2, 4, 6), now (1, 2, 3).
    EXPECT_EQ(m.triangles[0].t1, 0); // (1, 2, 6) renumbered first
    EXPECT_EQ(m.triangles[1].t1, 1);
    EXPECT_EQ(m.normals.size(), 2u);
}

TEST(MeshCleanup, RemoveNotConnected_EqualPiecesOrWhole_FirstKeptOrUntouched)
{
    mesh m = meshfixtures::sheet(0, 0, 1, 1, 0);
    // Each sheet has 4 points and 2 triangles, so size cannot decide and the piece that comes
    // first stays.
    meshfixtures::append(m, meshfixtures::sheet(5, 5, 1, 1, 0));
    m.normals.clear();
    m.remove_not_connected_triangles();
    EXPECT_EQ(m.points.size(), 4u);
    EXPECT_NEAR(m.points[0].x, 0.0, 1e-12);
    mesh whole = unitCube();
    // The emptied normals serve as a marker: they would be filled again if the mesh were rebuilt.
    whole.normals.clear();
    whole.remove_not_connected_triangles();
    EXPECT_TRUE(whole.normals.empty()); // nothing rebuilt, nothing refreshed
    // connectivity by points, not edges: two triangles sharing one point are one piece
    mesh bow;
    for (P p : {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(-1, 0, 0), P(0, -1, 0)})
        bow.add_point(p);
    bow.add_triangle(mesh::_Triangle(0, 1, 2));
    bow.add_triangle(mesh::_Triangle(0, 3, 4));
    // A loose point gives the call something to remove, so it cannot stop early as for the whole
    // cube. Joined by edges only, one triangle with 3 points would remain.
    bow.add_point(P(8, 8, 8));
    bow.remove_not_connected_triangles();
    EXPECT_EQ(bow.points.size(), 5u);
    EXPECT_EQ(bow.triangles.size(), 2u);
}

TEST(MeshCleanup, RemoveSamePoints_Duplicates_MergedSortedExactOnly)
{
    mesh m;
    m.add_point(P(1, 0, 0));
    m.add_point(P(0, 0, 0));
    m.add_point(P(1, 0, 0));
    // This is the next double above 1; a merge with a tolerance would take it for point 0.
    m.add_point(P(std::nextafter(1.0, 2.0), 0, 0));
    m.add_triangle(mesh::_Triangle(0, 1, 2));
    m.add_triangle(mesh::_Triangle(0, 1, 3));
    m.remove_same_points();
    ASSERT_EQ(m.points.size(), 3u);
    // The sorted points are 0, 1 and the value just above 1, so the old indices 0, 1, 2, 3 become
    // 1, 0, 1, 2 and the first triangle turns into (1, 0, 1).
    EXPECT_EQ(m.triangles[0].t1, 1);
    EXPECT_EQ(m.triangles[0].t2, 0);
    EXPECT_EQ(m.triangles[0].t3, 1);
    EXPECT_EQ(m.triangles[1].t3, 2); // last-bit difference kept apart
    // Merging leaves collapsed triangles in the list; removing them is a separate call that has to
    // come after it.
    m.remove_degenerate_triangles();
    EXPECT_EQ(m.triangles.size(), 1u);
}

// A mesh large enough that the default threads sort the points in ranges: every point twice
// (half of the triangles name the copies), merged back to one each, the same points and
// triangles as on one thread; with a -0 beside a +0 the list is sorted as one.
TEST(MeshCleanup, RemoveSamePoints_OneThreadAndDefaultThreads_Same)
{
    // The limit outlives the call that sets it, so the destructor puts back 0, the default, also
    // when a failed ASSERT leaves the scope early.
    struct ThreadLimit {
        explicit ThreadLimit(int threads) { ILRuntime::setThreadLimit(threads); }
        ~ThreadLimit() { ILRuntime::setThreadLimit(0); }
    };
    for (bool signedZero : {false, true}) {
        // 40000 gives 101 bands of 202 slices, thus 2 + 100 * 202 = 20202 points.
        mesh m = meshfixtures::mouse(40000);
        const std::size_t n = m.points.size();
        ASSERT_GT(n, 16384u) << "too few points for the ranges";
        for (const P& p : m.points)
            for (double c : {p.x, p.y, p.z})
                ASSERT_FALSE(std::isnan(c) || (c == 0.0 && std::signbit(c))) << "the fixture should need no fallback";
        if (signedZero)
            m.points[0] = P(0.0, m.points[0].y, m.points[0].z);
        // The copy of point i lands at i + n. The loop goes by index up to the old size because
        // the vector grows under it.
        for (std::size_t i = 0; i < n; ++i)
            m.points.push_back(m.points[i]);
        // Point 0 and its copy now compare equal but differ in the sign bit.
        if (signedZero)
            m.points[n].x = -0.0;
        // After the merge these triangles must name the same points as before the shift.
        for (std::size_t i = 0; i < m.triangles.size(); i += 2)
            m.triangles[i] = mesh::_Triangle(m.triangles[i].t1 + static_cast<int32_t>(n), m.triangles[i].t2 + static_cast<int32_t>(n),
                                             m.triangles[i].t3 + static_cast<int32_t>(n));
        mesh one = m;
        {
            const ThreadLimit limit(1);
            one.remove_same_points();
        }
        m.remove_same_points();
        ASSERT_EQ(one.points.size(), n) << signedZero;
        ASSERT_EQ(m.points.size(), n) << signedZero;
        for (std::size_t i = 0; i < n; ++i) {
            // -0 and +0 compare equal, so the sign is checked apart: it tells which of the two
            // copies was kept.
            ASSERT_EQ(std::signbit(m.points[i].x), std::signbit(one.points[i].x)) << i;
            ASSERT_EQ(m.points[i].x, one.points[i].x) << i;
            ASSERT_EQ(m.points[i].y, one.points[i].y) << i;
            ASSERT_EQ(m.points[i].z, one.points[i].z) << i;
            if (i > 0) {
                // less_point compares two points of the mesh by index. Strictly less for each
                // neighbouring pair means sorted and free of duplicates.
                ASSERT_TRUE(IA3D::less_point{m}(i - 1, i)) << i;
            }
        }
        ASSERT_EQ(m.triangles.size(), one.triangles.size());
        for (std::size_t i = 0; i < m.triangles.size(); ++i) {
            ASSERT_EQ(m.triangles[i].t1, one.triangles[i].t1) << i;
            ASSERT_EQ(m.triangles[i].t2, one.triangles[i].t2) << i;
            ASSERT_EQ(m.triangles[i].t3, one.triangles[i].t3) << i;
        }
    }
}

TEST(MeshCleanup, DegenerateInvalidUnused_Table_RemovesWhatEachTargets)
{
    mesh m;
    for (P p : {P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(0, 1, 0), P(0, 0, 5), P(4, 4, 4)})
        m.add_point(p);
    m.add_triangle(mesh::_Triangle(3, 3, 5)); // repeated index
    m.add_triangle(mesh::_Triangle(0, 1, 2)); // collinear
    m.add_triangle(mesh::_Triangle(0, 1, 3)); // proper
    mesh d = m;
    d.remove_degenerate_triangles();
    // Only the triangle with a repeated index goes; the collinear one has three different indices
    // and waits for the next call.
    EXPECT_EQ(d.triangles.size(), 2u);
    d.remove_invalid_triangles();
    EXPECT_EQ(d.triangles.size(), 1u);
    d.remove_unused_points();
    // The remaining triangle uses points 0, 1 and 3.
    EXPECT_EQ(d.points.size(), 3u);
    EXPECT_EQ(d.get_num_used_points(), 3u);
    mesh lone;
    lone.add_point(P(1, 2, 3));
    // Without triangles every point is unused, yet the call keeps them all and does not empty the
    // mesh.
    lone.remove_unused_points();
    EXPECT_EQ(lone.points.size(), 1u);
}

TEST(MeshCleanup, Orientation_FixAndFlip_InwardAndRestored)
{
    mesh m = meshfixtures::ellipsoid(2, 3, 1, 8, 12);
    const mesh original = m;
    m.flip_triangle_orientation();
    m.flip_triangle_orientation();
    EXPECT_EQ(m.triangles[5].t1, original.triangles[5].t1);
    m.fix_triangle_orientation();
    // Flipping and fixing change the order of the corners, so the normals are computed anew before
    // they are judged.
    m.calculate_normals();
    const P c = m.get_center();
    for (std::size_t i = 0; i < m.triangles.size(); ++i) {
        const P g = IA3D::get_centroid(m, m.triangles[i]);
        // From the centre of a convex body to a triangle's centroid is outwards, so a product of
        // at most zero, up to rounding, means the normal points inwards.
        EXPECT_LE(IA3D::dot_product(m.normals[i], mesh::_Vector(g.x - c.x, g.y - c.y, g.z - c.z)), 1e-12);
    }
}

} // namespace
