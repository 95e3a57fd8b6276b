// Three-dimensional arrays, raster templates and mesh voxelisation with its nose and bottom.
#include "MeshFixtures.h"

#include "hxmeshvolume/voxel/array3D.h"
#include "hxmeshvolume/voxel/mesh_voxel.h"
#include "hxmeshvolume/voxel/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using IA3D::mesh;
using IA3D::mesh_voxel;
using P = mesh::_Point;
using Raster = IA2D::matrix<unsigned char>;

TEST(Array3D, Resize_SizesAndLimits_ClearedOrRefused)
{
    IA3D::array3D<unsigned char> a;
    a.resize(0, 5, 5);
    EXPECT_EQ(a.plane_size, 0u);
    EXPECT_EQ(a.total_size, 0u);
    a.resize(2, 3, 4);
    std::fill(a.data.begin(), a.data.end(), 7);
    a.resize(2, 3, 4);
    EXPECT_EQ(std::count(a.data.begin(), a.data.end(), 0), 24);
    a.data[5] = 9;
    try {
        a.resize(2147483648u, 1, 1);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Requested 3D array size is too big");
    }
    EXPECT_EQ(a.size1, 2u);
    EXPECT_EQ(a.data[5], 9);
    IA3D::array3D<unsigned char> b;
    b.resize(1, 1, 1);
    a.swap(b);
    EXPECT_EQ(a.total_size, 1u);
    EXPECT_EQ(b.total_size, 24u);
    EXPECT_EQ(b.data[5], 9);
    std::fill(b.data.begin(), b.data.end(), 1);
    IA3D::array3D_slice<unsigned char>(b, 2).clear_buffer();
    for (std::size_t i = 0; i < b.total_size; ++i)
        EXPECT_EQ(b.data[i], (i >= 12 && i < 18) ? 0 : 1);
}

TEST(Raster, DrawLine_ThinThickAndClipped_Cells)
{
    Raster r(5, 5, 0);
    IA2D::draw_line(r, 0, 0, 3, 1, static_cast<unsigned char>(1), false);
    EXPECT_EQ(r.at(0, 0) + r.at(0, 1) + r.at(1, 2) + r.at(1, 3), 4);
    EXPECT_EQ(std::count(r.data.begin(), r.data.end(), 1), 4);
    Raster t(5, 5, 0);
    IA2D::draw_line(t, 0, 0, 3, 1, static_cast<unsigned char>(1), true);
    EXPECT_EQ(std::count(t.data.begin(), t.data.end(), 1), 5);
    EXPECT_EQ(t.at(1, 1), 1);
    Raster n(5, 5, 0);
    IA2D::draw_line(n, -1, 0, 3, 3, static_cast<unsigned char>(1), false);
    EXPECT_EQ(std::count(n.data.begin(), n.data.end(), 1), 0);
    Raster o(5, 5, 0);
    IA2D::draw_line(o, 2, 2, 40, 2, static_cast<unsigned char>(1), false);
    EXPECT_EQ(std::count(o.data.begin(), o.data.end(), 1), 3);
}

TEST(Raster, FloodFill_RingsAndGap_HoldsOrLeaks)
{
    auto ring = [](bool thick, bool gap) {
        Raster r(12, 12, 0);
        // a diamond: diagonal sides, one cell from the border
        IA2D::draw_line(r, 6, 1, 10, 5, static_cast<unsigned char>(1), thick);
        IA2D::draw_line(r, 10, 5, 6, 9, static_cast<unsigned char>(1), thick);
        IA2D::draw_line(r, 6, 9, 2, 5, static_cast<unsigned char>(1), thick);
        IA2D::draw_line(r, 2, 5, 6, 1, static_cast<unsigned char>(1), thick);
        if (gap) {
            r.at(1, 6) = 0;
            r.at(2, 6) = 0;
        }
        return r;
    };
    Raster thick = ring(true, false);
    EXPECT_TRUE(IA2D::simple_flood_fill(thick, 5, 6));
    EXPECT_EQ(thick.at(5, 6), 2);
    EXPECT_EQ(thick.at(0, 0), 0);
    // The thin lines' cells touch only at corners, which a four-neighbour fill cannot pass
    // either; the gap of a missing cell lets it out.
    Raster gap = ring(true, true);
    EXPECT_FALSE(IA2D::simple_flood_fill(gap, 5, 6));
    Raster any(4, 4, 1);
    EXPECT_TRUE(IA2D::simple_flood_fill(any, 1, 1));
    EXPECT_FALSE(IA2D::simple_flood_fill(any, 10, 10));
}

TEST(Raster, ErosionAndCentreOfMass_Elements_FitsThrowsCentres)
{
    Raster img(20, 20, 0);
    for (std::size_t r = 4; r < 15; ++r)
        for (std::size_t c = 4; c < 15; ++c)
            img.at(r, c) = 1;
    const Raster se9(9, 9, 1), se8(8, 8, 1);
    EXPECT_EQ(IA2D::binary_erosion_check(img, se9, 9, 9, 4, 4), 1);
    EXPECT_EQ(IA2D::binary_erosion_check(img, se9, 8, 9, 4, 4), 1);
    EXPECT_EQ(IA2D::binary_erosion_check(img, se9, 7, 9, 4, 4), 0);
    try {
        IA2D::binary_erosion_check(img, se8, 9, 9, 4, 4);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Size mismatch between structured element image and its presumed size.");
    }
    Raster out = img;
    EXPECT_FALSE(IA2D::binary_half_row_erosion(img, 7, se9, out));
    EXPECT_EQ(out.data, img.data);
    EXPECT_TRUE(IA2D::binary_half_row_erosion(img, 8, se9, out));
    EXPECT_EQ(std::count(out.data.begin(), out.data.end(), 1), 9); // 11 - 8 = 3 per side
    Raster two(6, 6, 0);
    two.at(1, 1) = 1;
    two.at(2, 4) = 1;
    int count = 0;
    EXPECT_EQ(IA2D::binary_get_center_mass(two, count), std::make_pair(1, 2));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(IA2D::binary_get_center_mass(Raster(3, 3, 0), count), std::make_pair(0, 0));
    EXPECT_EQ(count, 0);
    IA2D::matrix<int> ints(3, 3, 0);
    ints.at(2, 2) = 5;
    EXPECT_EQ(IA2D::binary_get_center_mass(ints, count), std::make_pair(2, 2));
}

TEST(Voxels, UnitCube_StepsOfATenth_ThirteenCubedFilled)
{
    mesh cube = meshfixtures::box(P(0, 0, 0), P(1, 1, 1));
    mesh_voxel v(cube);
    v.make_voxels(0.1, 0.1, 0.1, 0, 3, mesh_voxel::polyline);
    EXPECT_EQ(v.voxels.size1, 13u);
    EXPECT_EQ(v.voxels.size2, 13u);
    EXPECT_EQ(v.voxels.size3, 13u);
    EXPECT_GE(v.first_slice, 0);
    EXPECT_EQ(v.voxels.at(5, 5, 5), 2);
    mesh_voxel extra(cube);
    extra.make_voxels(0.1, 0.1, 0.1, 40, 3, mesh_voxel::polyline);
    EXPECT_EQ(extra.voxels.size3, 53u);
    for (std::size_t s = 13; s < 53; ++s)
        EXPECT_EQ(IA3D::array3D_slice<unsigned char>(extra.voxels, s).at(6, 6), 0);
}

// A closed prism along y with a k-gon section: a plane between its ends crosses the 2k side
// triangles, so its contour has 2k + 1 points.
mesh prism(int k)
{
    mesh m;
    for (double y : {0.0, 10.0})
        for (int i = 0; i < k; ++i)
            m.add_point(P(5.0 * std::cos(2 * M_PI * i / k), y, 5.0 * std::sin(2 * M_PI * i / k)));
    m.add_point(P(0, 0, 0));
    m.add_point(P(0, 10, 0));
    for (int i = 0; i < k; ++i) {
        const int j = (i + 1) % k;
        m.add_triangle(mesh::_Triangle(i, j, k + i));
        m.add_triangle(mesh::_Triangle(j, k + j, k + i));
        m.add_triangle(mesh::_Triangle(2 * k, j, i));
        m.add_triangle(mesh::_Triangle(2 * k + 1, k + i, k + j));
    }
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

TEST(Voxels, MinimumPoints_29Versus30_EmptyOrFilled)
{
    mesh m = prism(14);
    mesh_voxel a(m), b(m);
    a.make_voxels(0.5, 1.0, 0.5, 0, 30, mesh_voxel::polyline);
    b.make_voxels(0.5, 1.0, 0.5, 0, 29, mesh_voxel::polyline);
    EXPECT_EQ(a.first_slice, -1);
    EXPECT_LE(b.first_slice, 1);
    EXPECT_GE(b.last_slice, 9);
    const std::pair<int, int> centre = b.to_grid({0.0, 0.0});
    EXPECT_EQ(b.voxels.at(static_cast<std::size_t>(centre.second), static_cast<std::size_t>(centre.first), 5), 2);
}

TEST(Voxels, BadSteps_Refused)
{
    mesh cube = meshfixtures::unitCube();
    mesh_voxel v(cube);
    EXPECT_THROW(v.make_voxels(0.0, 0.1, 0.1, 0, 3, mesh_voxel::polyline), std::runtime_error);
    EXPECT_THROW(v.make_voxels(-0.1, 0.1, 0.1, 0, 3, mesh_voxel::polyline), std::runtime_error);
    EXPECT_EQ(v.voxels.total_size, 0u);
}

mesh_voxel bodyWithSquares(const mesh& m, std::size_t slices, std::size_t first, std::size_t last, std::size_t lo, std::size_t hi)
{
    mesh_voxel v(m);
    v.voxels.resize(60, 60, slices);
    for (std::size_t s = first; s <= last; ++s)
        for (std::size_t r = lo; r < hi; ++r)
            for (std::size_t c = lo; c < hi; ++c)
                v.voxels.at(c, r, s) = 2;
    v.first_slice = static_cast<int64_t>(first);
    v.last_slice = static_cast<int64_t>(last);
    return v;
}

int countIn(const mesh_voxel& v, std::size_t s)
{
    int n = 0;
    for (std::size_t i = s * v.voxels.plane_size; i < (s + 1) * v.voxels.plane_size; ++i)
        n += v.voxels.data[i] != 0;
    return n;
}

TEST(Voxels, CloseBottom_GapBelowTheMiddle_CutAndTipped)
{
    mesh none;
    mesh_voxel v = bodyWithSquares(none, 30, 3, 20, 10, 20);
    v.close_bottom();
    EXPECT_EQ(v.first_slice, 3);
    EXPECT_EQ(countIn(v, 0) + countIn(v, 1), 0);
    EXPECT_EQ(countIn(v, 2), 1);
    EXPECT_EQ(v.voxels.at(14, 14, 2), 1);
    mesh_voxel middle = bodyWithSquares(none, 30, 16, 20, 10, 20);
    for (std::size_t s = 0; s < 10; ++s)
        middle.voxels.at(15, 15, s) = 2;
    middle.close_bottom();
    EXPECT_EQ(middle.first_slice, 16);
    for (std::size_t s = 0; s < 15; ++s)
        EXPECT_EQ(countIn(middle, s), 0);
}

TEST(Voxels, AddNose_FortySquare_ShrinksByEightToATip)
{
    mesh none;
    // slices L - 1 = 9 and L = 10 hold the same 40 x 40 square; the erosion runs before the mark
    // and trim steps, which cannot take the interior of the eroded squares
    mesh_voxel v = bodyWithSquares(none, 20, 9, 10, 10, 50);
    v.add_nose(9);
    // The erosion makes slices 10 to 13 squares of 32, 24, 16 and 8 and slice 14 a tip; the mark
    // and trim steps then keep, from slice 11 on, only the voxels whose six neighbours are all
    // set, so each slice keeps the part covered by the next one.
    EXPECT_EQ(countIn(v, 9), 1600);
    EXPECT_EQ(countIn(v, 10), 32 * 32);
    EXPECT_EQ(countIn(v, 11), 16 * 16);
    EXPECT_EQ(countIn(v, 12), 8 * 8);
    EXPECT_EQ(countIn(v, 13), 1);
    EXPECT_EQ(countIn(v, 14), 0);
    EXPECT_EQ(v.last_slice, 13);
    mesh_voxel empty(none);
    empty.voxels.resize(5, 5, 5);
    empty.add_nose(9);
    EXPECT_EQ(empty.last_slice, -1);
}

TEST(Contours, MeshCurve_TentWeightsAndBrokenRun)
{
    mesh_voxel::contour c;
    for (int i = 0; i < 9; ++i)
        c.emplace_back(i, 0.0);
    const mesh_voxel::mesh_curve full(c, 1.0);
    EXPECT_EQ(full.weights, (std::vector<int>{1, 2, 3, 4, 5, 4, 3, 2, 1}));
    EXPECT_DOUBLE_EQ(full.length, 8.0);
    c[6].first = 15.0;
    c[7].first = 16.0;
    c[8].first = 17.0;
    const mesh_voxel::mesh_curve broken(c, 1.0);
    EXPECT_EQ(broken.weights, (std::vector<int>{0, 1, 2, 3, 4, 3}));
    EXPECT_DOUBLE_EQ(broken.length, 5.0);
    mesh none;
    mesh_voxel v(none);
    v.x_step = v.z_step = 1.0;
    IA2D::matrix<int> acc(20, 20, 0);
    full.draw_weighted_line(v, 10, acc);
    EXPECT_EQ(std::count(acc.data.begin(), acc.data.end(), 0), 400);
    std::pair<int, int> found(-7, -7);
    EXPECT_FALSE(mesh_voxel::mesh_curve::get_combined_point(acc, {10, 10}, {-1, -1}, 0.0, found));
    EXPECT_EQ(found.first, -7);
    mesh_voxel::contour out;
    mesh_voxel::mesh_curve::get_all_combined_points(v, acc, 16, 2.0, out);
    EXPECT_TRUE(out.empty());
}

TEST(Contours, UpDownPoints_SortedOutlines)
{
    const mesh_voxel::contour c{{0, 1}, {1, 2}, {0, -1}, {1, -2}, {2, 0}};
    std::vector<std::pair<double, double>> up, down;
    mesh_voxel::mesh_curve::get_up_down_points(c, up, down);
    EXPECT_EQ(down, (std::vector<std::pair<double, double>>{{0, -1}, {1, -2}, {2, 0}}));
    EXPECT_EQ(up, (std::vector<std::pair<double, double>>{{0, 1}, {1, 2}, {2, 0}}));
}

// A closed body of revolution about the y axis whose vertex rings lie at the given heights, with a
// pole at each end: ring i at y = ys[i] with radius rs[i].
mesh ringBody(const std::vector<double>& ys, const std::vector<double>& rs, double yLow, double yHigh, int k)
{
    mesh m;
    m.add_point(P(0, yLow, 0));
    for (size_t i = 0; i < ys.size(); ++i)
        for (int j = 0; j < k; ++j)
            m.add_point(P(rs[i] * std::cos(2 * M_PI * j / k), ys[i], rs[i] * std::sin(2 * M_PI * j / k)));
    const int top = static_cast<int>(m.points.size());
    m.add_point(P(0, yHigh, 0));
    const int n = static_cast<int>(ys.size());
    auto at = [&](int i, int j) { return 1 + i * k + ((j % k) + k) % k; };
    for (int j = 0; j < k; ++j)
        m.add_triangle(mesh::_Triangle(0, at(0, j + 1), at(0, j)));
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j < k; ++j) {
            m.add_triangle(mesh::_Triangle(at(i, j), at(i, j + 1), at(i + 1, j)));
            m.add_triangle(mesh::_Triangle(at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)));
        }
    for (int j = 0; j < k; ++j)
        m.add_triangle(mesh::_Triangle(top, at(n - 1, j), at(n - 1, j + 1)));
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

/// The ellipsoid fixture turned so that its poles lie on the y axis.
mesh polesOnY(double a, double b, double c, int stacks, int slices)
{
    mesh m = meshfixtures::ellipsoid(a, c, b, stacks, slices);
    for (auto& p : m.points)
        std::swap(p.y, p.z);
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

TEST(Voxels, PlanesThroughVertexRings_EverySliceBetweenThePolesFilled)
{
    // A sphere of radius 5 whose rings lie on the planes y = -4 ... 4 of a 1 mm step, and a double
    // cone whose only ring lies on the middle plane y = 0.
    std::vector<double> ys, rs;
    for (int y = -4; y <= 4; ++y) {
        ys.push_back(y);
        rs.push_back(std::sqrt(25.0 - y * y));
    }
    const struct {
        const char* pszName;
        mesh body;
        std::size_t nFirst, nLast;
    } aCases[] = {{"sphere", ringBody(ys, rs, -5.0, 5.0, 32), 1, 9},
                  {"double cone", ringBody({0.0}, {5.0}, -5.0, 5.0, 32), 2, 8},
                  // Poles on z: the middle plane y = 0 passes through both poles and a meridian.
                  {"ellipsoid", meshfixtures::ellipsoid(8.0, 5.0, 4.0, 10, 16), 1, 9},
                  // Poles on y: the end planes pass through the poles, the others between rings.
                  {"ellipsoid on y", polesOnY(8.0, 5.0, 4.0, 10, 16), 1, 9},
                  {"ellipsoid on y, odd", polesOnY(8.0, 5.0, 4.0, 9, 16), 1, 9}};
    for (const auto& c : aCases) {
        mesh_voxel v(c.body);
        v.make_voxels(0.25, 1.0, 0.25, 0, 3, mesh_voxel::polyline);
        ASSERT_EQ(v.voxels.size3, 13u) << c.pszName;
        const std::pair<int, int> centre = v.to_grid({0.0, 0.0});
        for (std::size_t s = c.nFirst; s <= c.nLast; ++s)
            EXPECT_EQ(v.voxels.at(static_cast<std::size_t>(centre.second), static_cast<std::size_t>(centre.first), s), 2)
                << c.pszName << " slice " << s;
        EXPECT_LE(v.first_slice, static_cast<int64_t>(c.nFirst)) << c.pszName;
        EXPECT_GE(v.last_slice, static_cast<int64_t>(c.nLast)) << c.pszName;
    }
}


TEST(Voxels, PointNotFinite_MeshRefusedAndBodyLeftEmpty)
{
    const double kNaN = std::nan("");
    const double kInf = std::numeric_limits<double>::infinity();
    for (const double bad : {kNaN, kInf}) {
        // A closed prism whose one side point is no number (or infinite): the sections through it
        // have no length, and the body is refused instead of read before its first section.
        mesh m = prism(14);
        m.points[3].x = bad;
        mesh_voxel v(m);
        v.voxels.resize(2, 2, 2);
        try {
            v.make_voxels(0.5, 1.0, 0.5, 0, 3, mesh_voxel::polyline);
            ADD_FAILURE() << "refused nothing";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "A point of the mesh has a coordinate that is not finite.");
        }
        EXPECT_EQ(v.voxels.total_size, 0u);
        EXPECT_EQ(v.first_slice, -1);
    }
}

/// The fill as a queue that takes every neighbour and passes over cells already set: the cells
/// it sets, and whether it stayed inside.
bool queueFill(Raster& r, std::size_t row, std::size_t col)
{
    std::deque<std::pair<std::size_t, std::size_t>> q{{row, col}};
    while (!q.empty()) {
        const auto [y, x] = q.front();
        q.pop_front();
        if (r.at(y, x) != 0)
            continue;
        if (y == 0 || x == 0 || y == r.get_height() - 1 || x == r.get_width() - 1)
            return false;
        r.at(y, x) = 2;
        q.push_back({y - 1, x});
        q.push_back({y + 1, x});
        q.push_back({y, x - 1});
        q.push_back({y, x + 1});
    }
    return true;
}

TEST(Raster, FloodFill_LeakingRegion_SetsTheCellsAQueueSetsBeforeTheBorder)
{
    // A ring with a gap, the seed at various places inside and outside: what a leaking fill
    // leaves is what the first-in first-out queue had set when it took its first border cell.
    Raster ring(16, 12, 0);
    IA2D::draw_line(ring, 3, 3, 12, 3, static_cast<unsigned char>(1), true);
    IA2D::draw_line(ring, 12, 3, 12, 8, static_cast<unsigned char>(1), true);
    IA2D::draw_line(ring, 12, 8, 3, 8, static_cast<unsigned char>(1), true);
    IA2D::draw_line(ring, 3, 8, 3, 3, static_cast<unsigned char>(1), true);
    ring.at(8, 7) = 0; // the gap in the lower side
    for (const auto& seed : std::vector<std::pair<std::size_t, std::size_t>>{{5, 5}, {6, 10}, {4, 4}, {1, 1}, {10, 14}}) {
        SCOPED_TRACE(::testing::Message() << seed.first << "," << seed.second);
        Raster a = ring, b = ring;
        const bool bInside = IA2D::simple_flood_fill(a, seed.first, seed.second);
        EXPECT_EQ(bInside, queueFill(b, seed.first, seed.second));
        EXPECT_EQ(a.data, b.data);
    }
}

} // namespace
