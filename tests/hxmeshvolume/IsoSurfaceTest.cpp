// Marching cubes: the generated tables, welding, closed surfaces of occupancy grids, valued
// grids and raw 8-bit blocks, aborts and the identity range; trilinear refinement of grids.

#include "hxmeshvolume/interp/VolumeInterp.h"
#include "hxmeshvolume/isosurface/CIsoSurface.h"
#include "hxmeshvolume/surface/PointInMesh.h"
#include "hxmeshvolume/surface/ValidPointInSurface.h"

#include "LiteralForms.h"
#include "MeshFixtures.h"

#include "hximage/ILRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <random>
#include <thread>
#include <utility>

namespace {

const int edgeEnds[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

/// Every undirected side shared by exactly two triangles, walked once each way.
void expectClosedAndOriented(const IA3D::mesh& m)
{
    std::map<std::pair<int, int>, int> sides;
    for (const auto& t : m.triangles) {
        const int v[3] = {t.t1, t.t2, t.t3};
        for (int k = 0; k < 3; ++k)
            ++sides[{v[k], v[(k + 1) % 3]}];
    }
    for (const auto& s : sides) {
        ASSERT_EQ(s.second, 1) << s.first.first << "-" << s.first.second;
        ASSERT_EQ(sides.count({s.first.second, s.first.first}), 1u) << s.first.first << "-" << s.first.second;
    }
}

/// Enclosed volume by the divergence theorem (positive for inward normals of the toolkit).
double enclosedVolume(const IA3D::mesh& m)
{
    double v = 0.0;
    for (const auto& t : m.triangles) {
        const auto& a = m.points[size_t(t.t1)];
        const auto& b = m.points[size_t(t.t2)];
        const auto& c = m.points[size_t(t.t3)];
        v += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
    }
    return std::fabs(v);
}

fVolumeGrid sphereGrid(uint64_t n, double radius)
{
    fVolumeGrid g(n, n, n);
    const double c = double(n - 1) / 2.0;
    for (uint64_t i = 0; i < n; ++i)
        for (uint64_t j = 0; j < n; ++j)
            for (uint64_t k = 0; k < n; ++k) {
                const double d = std::sqrt((i - c) * (i - c) + (j - c) * (j - c) + (k - c) * (k - c));
                g.values[i][j][k] = radius - d; // iso 0 on the sphere
            }
    return g;
}

} // namespace

TEST(MarchingCubesTables, PinnedRowsAndEveryRowAgainstTheEdgeTable)
{
    EXPECT_EQ(CIsoSurface::m_edgeTable[0], 0x0);
    EXPECT_EQ(CIsoSurface::m_edgeTable[1], 0x109);
    EXPECT_EQ(CIsoSurface::m_edgeTable[2], 0x203);
    EXPECT_EQ(CIsoSurface::m_edgeTable[3], 0x30a);
    const int row1[] = {0, 8, 3, -1};
    const int row3[] = {1, 8, 3, 9, 8, 1, -1};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(CIsoSurface::m_triTable[1][k], row1[k]);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(CIsoSurface::m_triTable[3][k], row3[k]);
    for (int cube = 0; cube < 256; ++cube) {
        int cut = 0;
        for (int e = 0; e < 12; ++e)
            if (((cube >> edgeEnds[e][0]) & 1) != ((cube >> edgeEnds[e][1]) & 1))
                cut |= 1 << e;
        ASSERT_EQ(CIsoSurface::m_edgeTable[cube], cut) << cube;
        int used = 0, n = 0;
        while (n < 16 && CIsoSurface::m_triTable[cube][n] != -1)
            used |= 1 << CIsoSurface::m_triTable[cube][n++];
        EXPECT_EQ(n % 3, 0) << cube;
        EXPECT_EQ(used, cut) << cube;
        for (int k = n; k < 16; ++k)
            EXPECT_EQ(CIsoSurface::m_triTable[cube][k], -1) << cube;
    }
}

TEST(MarchingCubes, SingleOnVoxel_EightTrianglesOnNeighbourCentres)
{
    bVolumeGrid g(3, 3, 3);
    g.xOrigin = 10.0;
    g.occupancy[1][1][1] = true;
    g.update();
    IA3D::mesh m;
    CIsoSurface iso(m);
    iso.GenerateSurface(g);
    EXPECT_TRUE(iso.IsSurfaceValid());
    ASSERT_EQ(m.triangles.size(), 8u);
    ASSERT_EQ(m.points.size(), 6u);
    for (const auto& p : m.points) {
        const double d = std::fabs(p.x - 11.0) + std::fabs(p.y - 1.0) + std::fabs(p.z - 1.0);
        EXPECT_DOUBLE_EQ(d, 1.0); // one step from the centre along one axis
    }
    expectClosedAndOriented(m);
    // Vertices are numbered in ascending edge identity: x is the slowest-growing term only for
    // edges along z, so the first vertex is the cut below the voxel along z.
    EXPECT_DOUBLE_EQ(m.points[0].z, 0.0);
    EXPECT_DOUBLE_EQ(m.points[5].z, 2.0);
}

TEST(MarchingCubes, DegenerateAndUniformGrids_Empty)
{
    for (uint64_t n : {uint64_t(0), uint64_t(1)}) {
        bVolumeGrid flat(4, n, 4);
        IA3D::mesh m;
        m.add_point(IA3D::mesh::_Point());
        CIsoSurface iso(m);
        iso.GenerateSurface(flat);
        EXPECT_TRUE(m.points.empty());
        EXPECT_TRUE(m.triangles.empty());
    }
    fVolumeGrid full(4, 4, 4);
    for (auto& row : full.values)
        for (auto& col : row)
            std::fill(col.begin(), col.end(), 5.0);
    IA3D::mesh m;
    CIsoSurface iso(m);
    iso.GenerateSurface(full, 5.0); // all samples exactly at the level count as inside
    EXPECT_TRUE(m.triangles.empty());
}

TEST(MarchingCubes, ValuedSphere_ClosedVolumeAndInsideAtCentre)
{
    fVolumeGrid g = sphereGrid(32, 12.0);
    IA3D::mesh m;
    CIsoSurface iso(m);
    iso.GenerateSurface(g, 0.0);
    ASSERT_GT(m.triangles.size(), 500u);
    expectClosedAndOriented(m);
    const double expected = 4.0 / 3.0 * M_PI * 12.0 * 12.0 * 12.0;
    EXPECT_NEAR(enclosedVolume(m), expected, 0.03 * expected);
    // The winding agrees with the toolkit's normal rule: both inside tests hold at the centre.
    const IA3D::mesh::_Point centre(15.5, 15.5, 15.5);
    EXPECT_TRUE(isPointInMesh(m, centre, 0.0));
    EXPECT_FALSE(isPointInMesh(m, IA3D::mesh::_Point(15.5, 15.5, 29.0), 0.0));
    for (auto& p : m.points) {
        p.x -= 15.5;
        p.y -= 15.5;
        p.z -= 15.5;
    }
    m.calculate_normals();
    m.calculate_bounding_box();
    ValidPointInSurface inside(m);
    inside.constructLowHightMap();
    IA3D::mesh::_Point origin(0, 0, 0);
    EXPECT_TRUE(inside.isPointInSurface(origin, 0.0));
}

TEST(MarchingCubes, RawBlock_MatchesValuedGridAbortAndIdentityRange)
{
    const uint64_t n = 20;
    std::vector<unsigned char> block(n * n * n);
    fVolumeGrid g(n, n, n);
    for (uint64_t z = 0; z < n; ++z)
        for (uint64_t y = 0; y < n; ++y)
            for (uint64_t x = 0; x < n; ++x) {
                const double d = std::sqrt((x - 9.5) * (x - 9.5) + (y - 9.5) * (y - 9.5) + (z - 9.5) * (z - 9.5));
                const unsigned char v = d < 7.0 ? 200 : 10;
                block[x + n * (y + n * z)] = v;
                g.values[x][y][z] = v;
            }
    IA3D::mesh fromGrid, fromBlock;
    CIsoSurface(fromGrid).GenerateSurface(g, 120.0);
    IA3D::mesh::_Point origin(0, 0, 0);
    CIsoSurface raw(fromBlock);
    ASSERT_TRUE(raw.GenerateSurface(block.data(), n - 1, n - 1, n - 1, 1.0f, 1.0f, 1.0f, origin, 120,
                                    [] { return false; }));
    ASSERT_EQ(fromBlock.points.size(), fromGrid.points.size());
    ASSERT_EQ(fromBlock.triangles.size(), fromGrid.triangles.size());
    for (size_t k = 0; k < fromGrid.points.size(); ++k) {
        EXPECT_FLOAT_EQ(float(fromBlock.points[k].x), float(fromGrid.points[k].x));
        EXPECT_FLOAT_EQ(float(fromBlock.points[k].z), float(fromGrid.points[k].z));
    }
    expectClosedAndOriented(fromBlock);

    // Aborted before the run: false, the previous surface removed, nothing renamed in.
    EXPECT_FALSE(raw.GenerateSurface(block.data(), n - 1, n - 1, n - 1, 1.0f, 1.0f, 1.0f, origin, 120,
                                     [] { return true; }));
    EXPECT_FALSE(raw.IsSurfaceValid());
    EXPECT_TRUE(fromBlock.points.empty());
    // Aborted once the march has begun (the query is asked row by row): false, and a mesh the
    // march did not make stays as it was.
    int asked = 0;
    IA3D::mesh partly;
    partly.add_point(IA3D::mesh::_Point(1, 2, 3));
    CIsoSurface half(partly);
    EXPECT_FALSE(half.GenerateSurface(block.data(), n - 1, n - 1, n - 1, 1.0f, 1.0f, 1.0f, origin, 120,
                                      [&asked] { return ++asked > 4; }));
    ASSERT_EQ(partly.points.size(), 1u);
    EXPECT_EQ(partly.points[0].y, 2.0);
    // Asked from the calling thread only, whatever the number of threads marching.
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> foreign{0};
    IA3D::mesh whole;
    EXPECT_TRUE(CIsoSurface(whole).GenerateSurface(block.data(), n - 1, n - 1, n - 1, 1.0f, 1.0f, 1.0f, origin, 120,
                                                   [&] {
                                                       if (std::this_thread::get_id() != caller)
                                                           ++foreign;
                                                       return false;
                                                   }));
    EXPECT_EQ(foreign.load(), 0);

    // Edge identities are 32-bit: a block of 3 x samples >= 2^32 cannot weld uniquely and gives
    // an empty mesh without reading a sample.
    unsigned char one = 0;
    IA3D::mesh big;
    big.add_point(IA3D::mesh::_Point());
    CIsoSurface huge(big);
    EXPECT_FALSE(huge.GenerateSurface(&one, 1200, 1200, 1200, 1.0f, 1.0f, 1.0f, origin, 1, [] { return false; }));
    EXPECT_TRUE(big.points.empty());
}

// The march of a byte block on the worker threads gives, point for point and triangle for
// triangle, what the cell-by-cell march with an ordered map of cut edges gives: noise and bodies,
// levels that samples hit exactly, uneven sides and cell lengths, cuts on the block's far faces,
// on one thread and on all.
TEST(MarchingCubes, RawBlock_SameAsCellByCellOnAnyThreadCount)
{
    struct Case {
        uint64_t nx, ny, nz;
        int kind; // 0 noise, 1 ball with noise, 2 all inside, 3 slab touching every face
        unsigned char iso;
        float lx, ly, lz;
    };
    const Case cases[] = {
        {9, 7, 5, 0, 128, 1.0f, 1.0f, 1.0f},     {33, 20, 17, 1, 120, 0.5f, 0.25f, 2.0f},
        {2, 2, 2, 0, 100, 1.0f, 1.0f, 1.0f},     {40, 3, 31, 0, 60, 1.0f, 1.0f, 1.0f},
        {12, 12, 12, 2, 1, 1.0f, 1.0f, 1.0f},    {16, 18, 70, 3, 120, 0.3f, 0.3f, 0.7f},
        {65, 47, 9, 1, 180, 1.0f, 1.0f, 1.0f},   {1, 5, 5, 0, 100, 1.0f, 1.0f, 1.0f},
        // Rows long enough for the wide steps of the row loops, with a tail after them.
        {131, 21, 12, 1, 120, 1.0f, 1.0f, 1.0f}, {100, 4, 4, 0, 128, 1.0f, 0.5f, 1.0f},
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        std::vector<unsigned char> block(c.nx * c.ny * c.nz);
        std::uniform_int_distribution<int> noise(0, 255), small(-15, 15);
        for (uint64_t z = 0; z < c.nz; ++z)
            for (uint64_t y = 0; y < c.ny; ++y)
                for (uint64_t x = 0; x < c.nx; ++x) {
                    const double dx = (double(x) - c.nx / 2.0) / (0.4 * c.nx), dy = (double(y) - c.ny / 2.0) / (0.4 * c.ny),
                                 dz = (double(z) - c.nz / 2.0) / (0.4 * c.nz);
                    int v = noise(random);
                    if (c.kind == 1)
                        v = (dx * dx + dy * dy + dz * dz < 1.0 ? 180 : 20) + small(random);
                    else if (c.kind == 2)
                        v = 200;
                    else if (c.kind == 3)
                        v = (z % 20 < 10 ? 150 : 40) + (x + y) % 3;
                    block[x + c.nx * (y + c.ny * z)] = static_cast<unsigned char>(std::clamp(v, 0, 255));
                }
        const IA3D::mesh::_Point origin(-3.5, 2.25, 10.0);
        const IA3D::mesh expected = c.nx > 1 && c.ny > 1 && c.nz > 1
                                        ? literal::marchingCubes(block.data(), c.nx - 1, c.ny - 1, c.nz - 1, c.lx, c.ly,
                                                                 c.lz, origin, c.iso)
                                        : IA3D::mesh();
        for (int threads : {1, 0}) {
            SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny) + "x" + std::to_string(c.nz) + " on " +
                         (threads == 1 ? "one thread" : "all threads"));
            ILRuntime::setThreadLimit(threads);
            IA3D::mesh m;
            IA3D::mesh::_Point o = origin;
            const bool done = CIsoSurface(m).GenerateSurface(block.data(), c.nx - 1, c.ny - 1, c.nz - 1, c.lx, c.ly,
                                                             c.lz, o, c.iso, [] { return false; });
            ILRuntime::setThreadLimit(0);
            ASSERT_TRUE(done);
            ASSERT_EQ(m.points.size(), expected.points.size());
            ASSERT_EQ(m.triangles.size(), expected.triangles.size());
            for (std::size_t k = 0; k < m.points.size(); ++k) {
                ASSERT_EQ(m.points[k].x, expected.points[k].x) << k;
                ASSERT_EQ(m.points[k].y, expected.points[k].y) << k;
                ASSERT_EQ(m.points[k].z, expected.points[k].z) << k;
            }
            for (std::size_t k = 0; k < m.triangles.size(); ++k) {
                ASSERT_EQ(m.triangles[k].t1, expected.triangles[k].t1) << k;
                ASSERT_EQ(m.triangles[k].t2, expected.triangles[k].t2) << k;
                ASSERT_EQ(m.triangles[k].t3, expected.triangles[k].t3) << k;
            }
            ASSERT_EQ(m.normals.size(), m.triangles.size());
            if (c.kind == 1 && c.iso == 120)
                expectClosedAndOriented(m);
        }
        if (c.kind == 2) {
            EXPECT_TRUE(expected.triangles.empty());
        } else if (c.kind != 0) {
            EXPECT_FALSE(expected.triangles.empty());
        }
    }
}

TEST(TrilinearRefinement, FactorOneAndTwo_ValuesCentresAndTotal)
{
    fVolumeGrid g(3, 4, 2);
    g.xOrigin = 1.0;
    g.xGridsize = g.yGridsize = g.zGridsize = 2.0;
    for (uint64_t i = 0; i < 3; ++i)
        for (uint64_t j = 0; j < 4; ++j)
            for (uint64_t k = 0; k < 2; ++k)
                g.values[i][j][k] = 1.0 + double(i + 2 * j + 5 * k);
    g.update(0.0);
    const fVolumeGrid original(g);

    fVolumeGrid same(g);
    VolumeInterp(same, nullptr, 0.0).triLinearInterp(1);
    EXPECT_EQ(same.xsize, 3u);
    EXPECT_DOUBLE_EQ(same.xGridsize, 2.0);
    EXPECT_DOUBLE_EQ(same.xOrigin, 1.0);
    for (uint64_t i = 0; i < 3; ++i)
        for (uint64_t j = 0; j < 4; ++j)
            for (uint64_t k = 0; k < 2; ++k)
                EXPECT_NEAR(same.values[i][j][k], original.values[i][j][k], 1e-5);

    fVolumeGrid fine(g);
    VolumeInterp(fine, nullptr, 0.0).triLinearInterp(2);
    EXPECT_EQ(fine.xsize, 6u);
    EXPECT_EQ(fine.ysize, 8u);
    EXPECT_DOUBLE_EQ(fine.xGridsize, 1.0);
    EXPECT_DOUBLE_EQ(fine.xOrigin, 0.5);  // 0.5 below the old first centre
    EXPECT_DOUBLE_EQ(fine.yOrigin, -0.5);
    double total = 0.0;
    for (const auto& row : fine.values)
        for (const auto& col : row)
            for (double v : col)
                total += v;
    EXPECT_NEAR(total, original.sumValue, 1e-3);
    EXPECT_NEAR(fine.sumValue, original.sumValue, 1e-3);
    EXPECT_EQ(fine.xAngle, 0.0);

    fVolumeGrid output;
    fVolumeGrid bound(g);
    VolumeInterp(bound, nullptr, 0.0).triLinearInterp(output, 2);
    EXPECT_EQ(output.xsize, 6u);
    EXPECT_EQ(bound.xsize, 5u); // left padded by one voxel
}

TEST(TrilinearRefinement, OneTo27_BlockAroundActiveVoxelsTotalKeptOrCopied)
{
    fVolumeGrid g(5, 5, 5);
    g.values[2][2][2] = 27.0;
    g.values[4][4][4] = 3.0;
    g.update(0.0);
    fVolumeGrid interp(g);
    VolumeInterp(interp, nullptr, 0.0).triLinearInterp_1to27();
    EXPECT_EQ(interp.xsize, 11u);
    EXPECT_DOUBLE_EQ(interp.xGridsize, 0.5);
    EXPECT_DOUBLE_EQ(interp.xOrigin, -0.5);
    EXPECT_LE(interp.numberSource, 54u);
    EXPECT_GT(interp.values[5][5][5], 0.0); // fine 2i + 1 on coarse i
    EXPECT_EQ(interp.values[0][0][0], 0.0);
    double total = 0.0;
    for (const auto& row : interp.values)
        for (const auto& col : row)
            for (double v : col)
                total += v;
    EXPECT_NEAR(total, 30.0, 1e-3);

    fVolumeGrid copied(g);
    VolumeInterp(copied, nullptr, 0.0).Interp_1to27();
    EXPECT_DOUBLE_EQ(copied.values[5][5][5], 27.0);
    EXPECT_DOUBLE_EQ(copied.values[9][9][9], 3.0);
    EXPECT_DOUBLE_EQ(copied.values[4][4][4], 27.0); // the face below takes the voxel at or above it
    EXPECT_DOUBLE_EQ(copied.values[6][6][6], 0.0);  // the face above takes the empty neighbour
    EXPECT_DOUBLE_EQ(copied.sumValue, 0.0);
    EXPECT_EQ(copied.numberSource, 16u);
}

TEST(TrilinearRefinement, InsideSurface_OutsideVoxelsZeroAndInactive)
{
    IA3D::mesh body = meshfixtures::ellipsoid(3.0, 3.0, 3.0, 16, 32);
    fVolumeGrid g(8, 8, 8);
    g.xOrigin = g.yOrigin = g.zOrigin = -3.5;
    for (auto& row : g.values)
        for (auto& col : row)
            std::fill(col.begin(), col.end(), 1.0);
    g.update(0.0);
    VolumeInterp(g, &body, 0.0).triLinearInterp(2);
    ASSERT_EQ(g.xsize, 16u);
    EXPECT_EQ(g.values[0][0][0], 0.0);
    EXPECT_GT(g.values[8][8][8], 0.0);
    for (const VoxelIndex& v : g.activeVoxelList) {
        const IA3D::mesh::_Point p = g.getGridCenter(v.i, v.j, v.k);
        EXPECT_LT(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 3.2);
    }
}
