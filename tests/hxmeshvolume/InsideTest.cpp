// Inside tests of points against surfaces (nearest vertex, height image, height maps), the
// nearest-element searches and the bilinear cell interpolation under them.

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/surface/PointInMesh.h"
#include "hxmeshvolume/surface/ValidPointInSurface.h"

#include "hxreconmath/interp/Interpolation.h"

#include "hximage/CILImage.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <random>

// Checks small numeric cases bottom up: bilinear interpolation in one cell, then nearest-vertex
// and nearest-triangle searches, then the inside tests, which answer true for a point under or
// within a surface. Expected values come from hand-sized geometry, except that the indexed vertex
// search is held against the full scan. The height-map object has to build its maps before it is
// queried, and the last test uses the same class to clear grid voxels and rescale the rest.
TEST(BilinearInterpolation, Cells_RegularAndDegenerate_FiniteValues)
{
    // f12 sits at (x1, y2) and f21 at (x2, y1). So x1 = x2 with y halfway gives (1 + 2) / 2 = 1.5,
    // and y1 = y2 with x at a quarter gives 1 + 0.25 * (3 - 1) = 1.5. Swapping the two middle
    // values would break these rows but not the centre, 2.5.
    struct Case {
        double x1, y1, x2, y2, x, y, expected;
    };
    // f11 = 1, f12 = 2, f21 = 3, f22 = 4
    const Case cases[] = {
        {0, 0, 1, 1, 0, 0, 1.0},   {0, 0, 1, 1, 1, 1, 4.0}, {0, 0, 1, 1, 0.5, 0.5, 2.5},
        {2, 0, 2, 1, 2, 0.5, 1.5}, // x1 = x2: along y only
        {0, 3, 1, 3, 0.25, 3, 1.5}, // y1 = y2: along x only
        {5, 5, 5, 5, 5, 5, 1.0},   // both: f11
    };
    for (const Case& c : cases) {
        const double v = Interpolation::bilinear_interpolation(c.x1, c.y1, c.x2, c.y2, 1, 2, 3, 4, c.x, c.y);
        EXPECT_DOUBLE_EQ(v, c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(NearestElement, ClosestVertex_TiesLowestAndIndexMatchesFullScan)
{
    IA3D::mesh m;
    m.add_point(IA3D::mesh::_Point(5, 0, 0));
    m.add_point(IA3D::mesh::_Point(-1, 0, 0));
    m.add_point(IA3D::mesh::_Point(1, 0, 0));
    // Vertices 1 and 2 are both at distance 1, so the lower index must win in both searches.
    EXPECT_EQ(find_closest_vertex(m, IA3D::mesh::_Point(0, 0, 0)), 1u);
    EXPECT_EQ(ClosestPointIndex(m.points).nearest(IA3D::mesh::_Point(0, 0, 0)), 1u);

    // The cell index answers as the full scan, also for points far outside and exact duplicates.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coord(-20.0, 20.0);
    std::vector<IA3D::mesh::_Point> cloud;
    for (int n = 0; n < 2000; ++n)
        cloud.push_back(IA3D::mesh::_Point(std::round(coord(random)), coord(random), 0.5 * std::round(coord(random))));
    // Index 2000 repeats point 10, so a query nearest to that spot is an exact tie.
    cloud.push_back(cloud[10]);
    IA3D::mesh pts;
    pts.points = cloud;
    const ClosestPointIndex index(cloud);
    // Queries span three times the cloud's range per axis, so only about 1 in 27 falls within the
    // cloud's cube.
    std::uniform_real_distribution<double> query(-60.0, 60.0);
    for (int n = 0; n < 3000; ++n) {
        // The order in which the arguments draw from the generator is unspecified in C++, so no
        // expectation may rest on particular coordinates; both searches simply get the same q.
        const IA3D::mesh::_Point q(std::round(query(random)), query(random), std::round(query(random)));
        ASSERT_EQ(index.nearest(q), find_closest_vertex(pts, q)) << q.x << " " << q.y << " " << q.z;
    }
}

TEST(NearestElement, ClosestTriangle_ByTriangleCentres)
{
    IA3D::mesh m = meshfixtures::ellipsoid(10, 10, 10, 8, 16);
    const size_t t = 37;
    const IA3D::mesh::_Point c = m.get_triangle_center(t);
    EXPECT_EQ(find_closest_triangle(m, IA3D::mesh::_Point(c.x * 1.01, c.y * 1.01, c.z * 1.01)), t);
}

TEST(PointInMesh, NearestVertexNormal_CentreInsideVertexAndOutsideNot)
{
    IA3D::mesh body = meshfixtures::ellipsoid(10, 8, 6, 16, 32);
    EXPECT_TRUE(isPointInMesh(body, IA3D::mesh::_Point(0, 0, 0), 0.0));
    // The nearest surface is 6 away along z, so a tolerance of 2 still passes while 7 does not.
    EXPECT_TRUE(isPointInMesh(body, IA3D::mesh::_Point(0, 0, 0), 2.0));
    EXPECT_FALSE(isPointInMesh(body, IA3D::mesh::_Point(0, 0, 0), 7.0)); // deeper than the tolerance allows
    EXPECT_FALSE(isPointInMesh(body, IA3D::mesh::_Point(30, 0, 0), 0.0));
    // The offset to the nearest vertex is zero here, so its normal cannot tell a side; the
    // expected answer is outside.
    EXPECT_FALSE(isPointInMesh(body, body.points[5], 0.0)); // exactly on its nearest vertex
    IA3D::mesh empty;
    EXPECT_FALSE(isPointInMesh(empty, IA3D::mesh::_Point(), 0.0));
}

TEST(PointInMesh, HeightImage_AboveInsideLastColumnOutside)
{
    const long W = 8;
    // A constant height makes the interpolated value 5 in whichever cell is hit, so z alone
    // decides: 4.0 is inside, 5.5 is not.
    std::vector<float> pixels(size_t(W * W), 5.0f);
    CILImage image;
    ASSERT_TRUE(image.initWithData(HXS_DT_FLOAT, W, W, pixels.data()));
    IA3D::mesh_utils::viewinfo view;
    view.field_of_view = 8.0; // one unit per pixel, (0, 0) at pixel 4
    EXPECT_TRUE(isPointInMesh(view, IA3D::mesh::_Point(0.3, -1.2, 4.0), image));
    EXPECT_FALSE(isPointInMesh(view, IA3D::mesh::_Point(0.3, -1.2, 5.5), image));
    EXPECT_FALSE(isPointInMesh(view, IA3D::mesh::_Point(3.5, 0.0, 0.0), image)); // ceil(u) = W
    EXPECT_FALSE(isPointInMesh(view, IA3D::mesh::_Point(-4.5, 0.0, 0.0), image));
    // u = -4 + 4 = 0 is a whole number, so floor and ceil coincide and the interpolation gets x1 =
    // x2.
    EXPECT_TRUE(isPointInMesh(view, IA3D::mesh::_Point(-4.0, 0.0, 0.0), image)); // column 0, degenerate cell
}

TEST(HeightMapInside, Ellipsoid_CentreInsideOutsideAndToleranceBand)
{
    IA3D::mesh body = meshfixtures::ellipsoid(20, 15, 10, 24, 48);
    ValidPointInSurface inside(body);
    // The state is -1 before the maps are built, 1 after a build, and 0 after a build from an
    // empty mesh.
    EXPECT_EQ(inside.state(), -1);
    inside.constructLowHightMap();
    ASSERT_EQ(inside.state(), 1);
    IA3D::mesh::_Point centre(0, 0, 0), above(0, 0, 10.5), side(25, 0, 0), top(0, 0, 9.5);
    EXPECT_TRUE(inside.isPointInSurface(centre, 0.0));
    EXPECT_FALSE(inside.isPointInSurface(above, 0.0));
    EXPECT_FALSE(inside.isPointInSurface(side, 0.0));
    EXPECT_TRUE(inside.isPointInSurface(top, 0.0));
    // The upper surface is at z = 10, so this point lies 0.5 below it, less than the tolerance of
    // 1.
    EXPECT_FALSE(inside.isPointInSurface(top, 1.0)); // within the tolerance of the top
    IA3D::mesh::_Point farOut(68.5, 0, 0); // projection beyond the last pixel column
    EXPECT_FALSE(inside.isPointInSurface(farOut, 0.0));

    IA3D::mesh empty;
    ValidPointInSurface none(empty);
    none.constructLowHightMap();
    EXPECT_EQ(none.state(), 0);
    EXPECT_FALSE(none.isPointInSurface(centre, 0.0));
}

TEST(HeightMapInside, RemoveVoxelsOutside_TotalKeptFactorFollowsMaximum)
{
    IA3D::mesh body = meshfixtures::ellipsoid(6, 6, 6, 24, 48);
    fVolumeGrid g(16, 1, 1);
    g.xOrigin = -7.5; // centres -7.5 ... 7.5 along x
    for (int i = 0; i < 16; ++i)
        g.values[size_t(i)][0][0] = 1.0 + i;
    g.update(0.0);
    // Total and maximum must be read before the removal, which changes both.
    const double total = g.sumValue;
    const double oldMax = g.maxValue;
    ValidPointInSurface inside(body);
    // Centres -5.5 to 5.5 lie within radius 6, leaving values 3 to 14 with sum 102 of 136. Keeping
    // the total scales them by 4/3, so the maximum goes from 14 to about 18.67.
    inside.removeVoxelsOutsideSurface(g, true, 0.0);
    EXPECT_EQ(g.values[0][0][0], 0.0);
    EXPECT_EQ(g.values[15][0][0], 0.0);
    EXPECT_GT(g.values[8][0][0], 0.0);
    EXPECT_NEAR(g.sumValue, total, 1e-4 * total);
    // Summing the voxels again shows that the values themselves were rescaled, not just the stored
    // sumValue.
    double sum = 0.0;
    for (const auto& row : g.values)
        sum += row[0][0];
    EXPECT_NEAR(sum, total, 1e-4 * total);
    // The factor is relative to the maximum before removal: about 18.67 / 16 = 1.17, not the 4/3
    // applied to the voxels.
    EXPECT_NEAR(g.factor, g.maxValue / oldMax, 1e-6);
}
