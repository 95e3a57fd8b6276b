// Views of a mesh: the view transformation, height maps and visible points.
#include "MeshFixtures.h"

#include "hxmeshvolume/mesh/mesh_utils.h"

#include <gtest/gtest.h>

#include <new>

#include <cmath>
#include <limits>

namespace {

using IA3D::mesh;
using IA3D::mesh_utils;
using P = mesh::_Point;

mesh_utils::viewinfo topView(uint64_t n, double fov)
{
    mesh_utils::viewinfo v;
    v.resolution = n;
    v.field_of_view = fov;
    return v;
}

TEST(View, Transformation_ZeroAndPi_IdentityOrMirror)
{
    mesh_utils::viewinfo v;
    IA2D::matrix<double> t = v.getTransformation();
    IA2D::matrix<double> id(4, 4, 0.0);
    id.identity();
    EXPECT_EQ(t.data, id.data);
    v.angle = M_PI;
    v.mirror_offset = 3.0;
    t = v.getTransformation();
    mesh m;
    m.add_point(P(1.0, 2.0, 4.0));
    m.transform(t, false);
    EXPECT_NEAR(m.points[0].x, 2 * 3.0 - 1.0, 1e-12);
    EXPECT_NEAR(m.points[0].y, 2.0, 1e-12);
    EXPECT_NEAR(m.points[0].z, 4.0, 1e-12); // turned half a turn and mirrored back
}

TEST(View, HeightMap_DefaultView_EmptyAndNothingVisible)
{
    mesh m = meshfixtures::unitCube();
    mesh_utils u(m);
    const mesh_utils::viewinfo v;
    EXPECT_TRUE(u.calculate_height_map(v).empty());
    EXPECT_TRUE(u.get_visible_points({}, v).empty());
    std::pair<std::vector<std::vector<double>>, std::vector<std::vector<double>>> maps;
    maps.first.assign(1, {5.0});
    u.calculate_height_map(v, maps);
    EXPECT_EQ(maps.first.size(), 1u);
}

TEST(View, HeightMap_TwoSquares_UpperSeenLowerHidden)
{
    mesh m = meshfixtures::sheet(-2, -2, 4, 2, 1.0);
    meshfixtures::append(m, meshfixtures::sheet(-2, -2, 4, 2, 3.0));
    mesh_utils u(m);
    const mesh_utils::viewinfo v = topView(8, 8.0);
    const auto map = u.calculate_height_map(v);
    ASSERT_EQ(map.size(), 8u);
    for (int i = 2; i <= 6; ++i)
        for (int j = 2; j <= 6; ++j)
            EXPECT_NEAR(map[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], 3.0, 1e-12) << i << "," << j;
    EXPECT_EQ(map[0][0], -std::numeric_limits<double>::max());
    const auto visible = u.get_visible_points(map, v);
    ASSERT_EQ(visible.size(), 9u);
    EXPECT_EQ(visible.front(), 9u); // the upper square's points only, ascending
    EXPECT_TRUE(u.get_visible_points(std::vector<std::vector<double>>(7, std::vector<double>(8)), v).empty());
}

TEST(View, HeightMap_EarlyOutTriangle_LeavesMapUnchanged)
{
    // A high square, then a triangle whose vertices all lie below it but whose middle rises above.
    mesh m = meshfixtures::sheet(-4, -4, 8, 1, 5.0);
    m.add_point(P(-3.5, -3.5, 0.0));
    m.add_point(P(3.5, -3.5, 0.0));
    m.add_point(P(0.0, 3.5, 0.0));
    m.add_triangle(mesh::_Triangle(4, 5, 6));
    mesh_utils u(m);
    const auto map = u.calculate_height_map(topView(16, 8.0));
    mesh square = meshfixtures::sheet(-4, -4, 8, 1, 5.0);
    EXPECT_EQ(map, mesh_utils(square).calculate_height_map(topView(16, 8.0)));
}

TEST(View, TwoSidedMap_FillValues_LowHighAndReference)
{
    mesh m = meshfixtures::box(P(-1, -1, 2), P(1, 1, 4));
    mesh_utils u(m);
    mesh_utils::viewinfo v = topView(10, 10.0);
    v.reference_height = 7.0;
    std::pair<std::vector<std::vector<double>>, std::vector<std::vector<double>>> maps;
    u.calculate_height_map(v, maps);
    EXPECT_EQ(maps.first[0][0], 1000000.0);
    EXPECT_EQ(maps.second[0][0], -7.0);
    EXPECT_DOUBLE_EQ(maps.first[5][5], 2.0);
    EXPECT_DOUBLE_EQ(maps.second[5][5], 4.0);
}

TEST(View, VisiblePoints_NaNAndOutOfField_NeverVisibleOrClamped)
{
    mesh m = meshfixtures::sheet(-1, -1, 2, 1, 0.0);
    m.add_point(P(std::nan(""), 0.0, 10.0));
    m.add_point(P(-50.0, 0.0, 10.0)); // left of the field: cell 0
    m.add_point(P(50.0, 60.0, -10.0)); // right and above: last cells, below the map
    mesh_utils u(m);
    const mesh_utils::viewinfo v = topView(4, 4.0);
    auto map = u.calculate_height_map(v);
    map[0][2] = 9.0;
    const auto visible = u.get_visible_points(map, v);
    EXPECT_EQ(std::count(visible.begin(), visible.end(), 4u), 0);
    EXPECT_EQ(std::count(visible.begin(), visible.end(), 5u), 1); // 10 >= 9 in cell (0, 2)
    EXPECT_EQ(std::count(visible.begin(), visible.end(), 6u), 0); // -10 below the fill of cell (3, 3)
}

TEST(View, CentralProjection_ReferenceHeightKeptHigherMovesOut)
{
    mesh m;
    m.add_point(P(1.0, 0.0, 0.0));
    m.add_point(P(1.0, 0.0, 50.0));
    m.add_triangle(mesh::_Triangle(0, 1, 1));
    mesh_utils u(m);
    mesh_utils::viewinfo v = topView(16, 16.0);
    v.orthographic = false;
    v.projection_distance = 100.0;
    auto map = u.calculate_height_map(v);
    // point 0 at x = 1 lands in cell 9; point 1 at x' = 1 / 0.5 = 2 in cell 10
    EXPECT_EQ(map[9][8], 0.0);
    EXPECT_EQ(map[10][8], 50.0);
}

TEST(View, FindVisiblePoints_TopOfCube_SeesUpperCorners)
{
    mesh m = meshfixtures::box(P(0, 0, 0), P(2, 2, 2));
    mesh_utils u(m);
    const auto visible = u.find_visible_points(0.0, 0.0);
    EXPECT_EQ(visible, (std::vector<uint64_t>{1, 3, 5, 7}));
    mesh empty;
    EXPECT_TRUE(mesh_utils(empty).find_visible_points(0.3, 10.0).empty());
}

TEST(View, FindVisiblePoints_GridTooLargeToHave_ReportedAsAFailedAllocation)
{
    // 2 km by 2 km of mesh units at cells of 0.1: the grid cannot be had, which is not the same as
    // a mesh without a visible point.
    mesh m = meshfixtures::box(P(0, 0, 0), P(2000, 2000, 2));
    mesh_utils u(m);
    EXPECT_THROW(u.find_visible_points(0.0, 0.0), std::bad_alloc);
}

} // namespace
