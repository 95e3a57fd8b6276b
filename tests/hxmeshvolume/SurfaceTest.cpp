// Implicit surfaces: the polygonizer, voxel bodies back to surfaces and the polynomial fit.
#include "MeshFixtures.h"

#include "hxmeshvolume/fit/mesh_fit.h"
#include "hxmeshvolume/voxel/mesh_voxel.h"
#include "hxmeshvolume/voxel/polygonizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

using IA3D::mesh;
using IA3D::mesh_voxel;
using P = mesh::_Point;

// Takes shapes through implicit functions, voxel grids and triangle meshes and checks what comes
// out. The marching tests hand an ImplicitFunction to a Polygonizer and turn its output vectors
// into a mesh; the voxel tests fill a grid and rebuild a surface from it; the fit tests solve for
// polynomial coefficients and evaluate them. A fit runs in a fixed order: find_centroids, make_M,
// calculate_a, and then calc_point or tile.
struct Sphere : ImplicitFunction {
    double r = 1.0;
    // Positive inside, zero on the surface, negative outside: with r = 1 the origin gives 1 and
    // (2, 0, 0) gives -3.
    double eval(double x, double y, double z) override { return r * r - x * x - y * y - z * z; }
};
// Has no sign change anywhere, so the search for a starting point cannot succeed.
struct Positive : ImplicitFunction {
    double eval(double, double, double) override { return 1.0; }
};

mesh toMesh(const Polygonizer& p)
{
    mesh m;
    IA3D::mesh_fit::tile_from_polygonizer(m, p);
    return m;
}

TEST(Polygonizer, Sphere_CubeMode_ClosedWithOneNormalPerVertex)
{
    Sphere f;
    Polygonizer p;
    p.function = &f;
    p.cube_size = 0.1;
    p.bounds[0] = p.bounds[1] = p.bounds[2] = 100;
    p.march(false, 0, 0, 0);
    // The area is about 12.6 and a cube face 0.01, roughly 1250 faces' worth, so 500 is a loose
    // lower bound.
    ASSERT_GT(p.triangles_out.size(), 500u);
    EXPECT_EQ(p.normals_out.size(), p.vertices_out.size());
    EXPECT_TRUE(meshfixtures::isClosed(toMesh(p)));
    for (const POINT_TL& v : p.vertices_out)
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0, 0.01);
    // A second march starts from empty outputs (its start point follows the process-wide
    // random sequence, so the lattice may be placed differently).
    const double first = static_cast<double>(p.triangles_out.size());
    p.march(false, 0, 0, 0);
    // Outputs that piled up across marches would about double the count, far beyond the 5 per cent
    // allowed.
    EXPECT_NEAR(static_cast<double>(p.triangles_out.size()), first, 0.05 * first);
    EXPECT_TRUE(meshfixtures::isClosed(toMesh(p)));
    Polygonizer tet;
    tet.function = &f;
    tet.cube_size = 0.2;
    tet.bounds[0] = tet.bounds[1] = tet.bounds[2] = 100;
    tet.march(true, 0, 0, 0);
    EXPECT_TRUE(meshfixtures::isClosed(toMesh(tet)));
}

TEST(Polygonizer, PositiveEverywhereAndOneCube_FailsOrSingleCube)
{
    Positive f;
    Polygonizer p;
    p.function = &f;
    p.cube_size = 0.5;
    p.bounds[0] = p.bounds[1] = p.bounds[2] = 10;
    // The error is thrown as a plain C string, so a handler for std::exception would not catch it.
    try {
        p.march(false, 0, 0, 0);
        FAIL();
    } catch (const char* text) {
        EXPECT_STREQ(text, "can't find starting point");
    }
    EXPECT_TRUE(p.vertices_out.empty());
    Sphere s;
    Polygonizer one;
    one.function = &s;
    one.cube_size = 0.5;
    one.march(false, 0, 0, 0);
    EXPECT_GT(one.triangles_out.size(), 0u);
    // bounds keeps its default here. A contour crossing six edges of one cube splits into four
    // triangles.
    EXPECT_LE(one.triangles_out.size(), 4u);
}

TEST(Polygonizer, TwoThreads_ClosedSurfacesOfTheRightSize)
{
    // The start searches share one random sequence (under a lock): each march on its own thread
    // still gives a closed surface on its sphere.
    auto run = [](double r, mesh& out) {
        // The function and the polygonizer belong to the thread; the two runs write to different
        // meshes.
        Sphere f;
        f.r = r;
        Polygonizer p;
        p.function = &f;
        p.cube_size = 0.1;
        p.bounds[0] = p.bounds[1] = p.bounds[2] = 100;
        p.march(false, 0, 0, 0);
        out = toMesh(p);
    };
    mesh a, b;
    std::thread t1([&] { run(1.0, a); });
    std::thread t2([&] { run(1.5, b); });
    // Both threads hold references to a and b, so the meshes may be read only after the joins.
    t1.join();
    t2.join();
    EXPECT_TRUE(meshfixtures::isClosed(a));
    EXPECT_TRUE(meshfixtures::isClosed(b));
    for (const P& q : a.points)
        EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), 1.0, 0.01);
    for (const P& q : b.points)
        EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), 1.5, 0.01);
}

TEST(VoxelSurface, Natural_FiftySlicesOfSixty_RingsAndStrips)
{
    mesh none;
    mesh_voxel v(none);
    // make_voxels is not called, so the steps and the grid size have to be set by hand.
    v.x_step = v.y_step = v.z_step = 1.0;
    v.voxels.resize(30, 30, 52);
    // Slices 0 and 51 stay empty, leaving a margin around a body of 20 by 20 by 50 voxels.
    for (std::size_t s = 1; s <= 50; ++s)
        for (std::size_t r = 5; r < 25; ++r)
            for (std::size_t c = 5; c < 25; ++c)
                v.voxels.at(c, r, s) = 2;
    mesh out;
    // Rings and strips before the clean-up, counted through a copy of the body.
    mesh_voxel copy = v;
    mesh rings;
    for (unsigned s = 0; s < 52; ++s)
        copy.insert_points_from_slice_to_mesh(s, 60, rings);
    // 50 filled slices of 60 points each; the two empty ones add nothing.
    EXPECT_EQ(rings.points.size(), 3000u);
    v.polygonize_natural(out, 60);
    EXPECT_GT(out.triangles.size(), 0u);
    // 49 gaps between rings, each with 60 quads of two triangles, give 5880; the clean-up can only
    // lower that.
    EXPECT_LE(out.triangles.size(), 5880u);
}

TEST(VoxelSurface, Natural_TipsAtBothEnds_Closed)
{
    mesh none;
    mesh_voxel v(none);
    v.x_step = v.y_step = v.z_step = 1.0;
    v.voxels.resize(40, 40, 12);
    for (std::size_t s = 2; s <= 9; ++s)
        for (std::size_t r = 8; r < 32; ++r)
            for (std::size_t c = 8; c < 32; ++c)
                if ((c - 20.0) * (c - 20.0) + (r - 20.0) * (r - 20.0) < 100.0)
                    v.voxels.at(c, r, s) = 2;
    // A single voxel in slices 1 and 10 caps the disc stack of slices 2 to 9 at each end.
    v.voxels.at(20, 20, 1) = 1;
    v.voxels.at(20, 20, 10) = 1;
    mesh out;
    v.polygonize_natural(out, 24);
    EXPECT_TRUE(meshfixtures::isClosed(out));
    // the centre of every slice of several voxels is marked 4, its contour samples 3
    EXPECT_EQ(v.voxels.at(20, 20, 5), 4);
    // A slice of one voxel keeps its value 1 instead of getting the centre mark.
    EXPECT_EQ(v.voxels.at(20, 20, 1), 1);
}

TEST(VoxelSurface, Polygonize_BodyAndEmpty_ClosedOrNoStart)
{
    mesh cube = meshfixtures::box(P(0, 0, 0), P(4, 4, 4));
    mesh_voxel v(cube);
    v.make_voxels(0.2, 0.2, 0.2, 0, 3, mesh_voxel::polyline);
    mesh out;
    v.polygonize(0.3, out, P(2, 2, 2));
    EXPECT_TRUE(meshfixtures::isClosed(out));
    mesh_voxel empty(cube);
    empty.x_step = empty.y_step = empty.z_step = 1.0;
    empty.voxels.resize(4, 4, 4);
    mesh kept = meshfixtures::unitCube();
    EXPECT_THROW(empty.polygonize(1.0, kept, P(0, 0, 0)), const char*);
    // The failed start leaves the caller's mesh as it was, with the cube's 12 triangles.
    EXPECT_EQ(kept.triangles.size(), 12u);
}

TEST(PolynomialFit, Basis_Orders_TermsAndRanks)
{
    const IA3D::polynom p2(2, 3);
    // Index 0 stands for the factor 1, so {0, 2} is the second variable alone and {1, 3} a
    // product. Indices never decrease within a term, which lists each product once.
    const std::vector<std::vector<int>> expected{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}};
    EXPECT_EQ(p2.terms, expected);
    EXPECT_EQ(IA3D::polynom(6, 3).terms.size(), 84u);
    EXPECT_EQ(IA3D::polynom(0, 3).terms.size(), 1u);
    // Term 5 is {1, 2}: 2.0 * 3.0 = 6.
    EXPECT_EQ(p2.calc(std::vector<double>{2.0, 3.0, 5.0}, 5), 6.0);
    // A size between two full bases gives the lower order: 5 lies between 4 and 10, hence 1.
    const int ranks[][2] = {{84, 6}, {4, 1}, {455, 12}, {5, 1}};
    for (const auto& r : ranks)
        EXPECT_EQ(IA3D::polynom::get_rank_from_size_for_dim3(r[0]), r[1]);
}

TEST(PolynomialFit, Ellipsoid_LayersGiveSignedDistance)
{
    mesh m = meshfixtures::ellipsoid(10, 14, 8, 16, 24);
    IA3D::mesh_fit fit(m, 4, 1.0);
    fit.find_centroids();
    fit.make_M();
    ASSERT_TRUE(fit.calculate_a());
    double worst0 = 0.0, worstIn = 0.0;
    for (std::size_t i = 0; i < m.triangles.size(); ++i) {
        const P c = fit.centroids[i];
        // At this point normals are indexed by triangle; after tile they are counted per point.
        const mesh::_Vector n = m.normals[i];
        worst0 = std::max(worst0, std::fabs(fit.calc_point(c)));
        // The step against the inward normal lands outside, where f should be -1, so the error is
        // f + 1.
        worstIn = std::max(worstIn, std::fabs(fit.calc_point(P(c.x - n.x, c.y - n.y, c.z - n.z)) + 1.0));
    }
    EXPECT_LT(worst0, 0.25);
    EXPECT_LT(worstIn, 0.35);
    // the normals point inwards: f is about +1 one unit inside the top, -1 one unit outside
    EXPECT_NEAR(fit.calc_point(P(0, 0, 7)), 1.0, 0.35);
    EXPECT_NEAR(fit.calc_point(P(0, 0, 9)), -1.0, 0.35);
    // polygonized back: a closed surface, with one normal per point
    fit.tile(0, 0, 8, 1.0);
    // tile replaces the mesh the fit was built on, so m now holds the polygonized surface.
    EXPECT_TRUE(meshfixtures::isClosed(m));
    EXPECT_EQ(m.normals.size(), m.points.size());
}

TEST(PolynomialFit, NoTrianglesAndSingular_ThrowsOrKeeps)
{
    mesh empty;
    EXPECT_THROW(IA3D::mesh_fit(empty, 2, 1.0), std::runtime_error);
    mesh flat = meshfixtures::sheet(0, 0, 1, 1, 0.0);
    IA3D::mesh_fit fit(flat, 3, 1.0);
    fit.find_centroids();
    fit.make_M();
    // Two coplanar triangles cannot determine the 20 coefficients of order 3; the failed solve
    // leaves them all zero.
    EXPECT_FALSE(fit.calculate_a());
    EXPECT_EQ(fit.a, std::vector<double>(20, 0.0));
}

TEST(PolynomialFit, CropAndTileBounds)
{
    double v = 5.0;
    IA3D::crop_point(v, {0.0, 3.0});
    EXPECT_EQ(v, 3.0);
    v = -1.0;
    IA3D::crop_point(v, {0.0, 3.0});
    EXPECT_EQ(v, 0.0);
    v = 2.0;
    IA3D::crop_point(v, {0.0, 3.0});
    EXPECT_EQ(v, 2.0);
    mesh m = meshfixtures::unitCube();
    IA3D::mesh_fit fit(m, 1, 1.0);
    fit.crop({0.0, 1.0}, {0.0, 0.5}, {0.0, 1.0});
    // One coordinate out of range is enough to change the whole point: x was within its own range
    // and still becomes 0.
    EXPECT_EQ(m.points[7].x, 0.0); // (1, 1, 1) outside y
    EXPECT_EQ(m.points[4].x, 1.0); // (1, 0, 0) on the faces: kept
}

} // namespace
