// Meshes from ordered grids (triangulation, holes, refresh, stop request) and the strip builder
// that turns their triangles into render primitives.

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DMesher.h"

#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <set>
#include <vector>

namespace {

using Grid = std::vector<std::array<float, 3>>;
using Tri = std::array<unsigned, 3>;

Grid grid(int w, int h, float z = 1.0f)
{
    Grid g;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            g.push_back({float(i), float(j), z + 0.1f * float(i * w + j)});
    return g;
}

const float (*points(const Grid& g))[3]
{
    return reinterpret_cast<const float(*)[3]>(g.data());
}

std::vector<Tri> trianglesOf(const C3DMesh& mesh)
{
    std::vector<Tri> out;
    for (unsigned long t = 0; t < mesh.getNumOfTriangles(); ++t) {
        unsigned a = 0, b = 0, c = 0;
        mesh.getTriangle(t, a, b, c);
        out.push_back({a, b, c});
    }
    return out;
}

/// The triangles a face set's primitives stand for, each rotated to start at its smallest index.
std::multiset<Tri> primitiveTriangles(const S3DMeshFaceSet& faceSet)
{
    std::multiset<Tri> out;
    auto canonical = [](unsigned a, unsigned b, unsigned c) {
        Tri t{a, b, c};
        while (t[0] != std::min({a, b, c}))
            t = {t[1], t[2], t[0]};
        return t;
    };
    size_t offset = 0;
    for (unsigned long p = 0; p < faceSet.nPrimitives; ++p) {
        const uint32_t* q = faceSet.vecPrimitiveIndices.data() + offset;
        const int n = faceSet.vecPrimitiveLengths[p];
        for (int k = 0; k + 2 < n; ++k) {
            if (faceSet.vecPrimitiveKinds[p] == C3DMesher::kStrip)
                out.insert(k % 2 == 0 ? canonical(q[k], q[k + 1], q[k + 2]) : canonical(q[k + 1], q[k], q[k + 2]));
            else
                out.insert(canonical(q[0], q[k + 1], q[k + 2]));
        }
        offset += size_t(n);
    }
    return out;
}

TEST(MeshGrid, LoadDataToMesh_FullGrid_TwoTrianglesPerCell)
{
    C3DMesh mesh(QStringLiteral("3DMesh"));
    const Grid g = grid(3, 2);
    ASSERT_EQ(mesh.loadDataToMesh(points(g), 3, 2, false), 1);
    EXPECT_EQ(mesh.getNumOfVertices(), 6u);
    EXPECT_EQ(trianglesOf(mesh), (std::vector<Tri>{{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}}));
    EXPECT_TRUE(mesh.isDisplayed());
    const float* grey = mesh.getFaceSetColor(0);
    ASSERT_TRUE(grey);
    EXPECT_FLOAT_EQ(grey[0], 0.6f);
    // The render primitives stand for exactly the mesh's triangles, with their winding.
    std::multiset<Tri> expected;
    for (const Tri& t : trianglesOf(mesh)) {
        Tri r = t;
        while (r[0] != std::min({t[0], t[1], t[2]}))
            r = {r[1], r[2], r[0]};
        expected.insert(r);
    }
    EXPECT_EQ(primitiveTriangles(mesh.faceSets().first()), expected);
}

TEST(MeshGrid, LoadDataToMesh_MiddleHole_FourCornerTriangles)
{
    C3DMesh mesh(QStringLiteral("3DMesh"));
    Grid g = grid(3, 3);
    g[4][2] = FLT_MIN;
    ASSERT_EQ(mesh.loadDataToMesh(points(g), 3, 3, false), 1);
    EXPECT_EQ(mesh.getNumOfVertices(), 8u);
    // Grid indices 0 1 2 3 5 6 7 8 become vertices 0 to 7.
    EXPECT_EQ(trianglesOf(mesh), (std::vector<Tri>{{0, 1, 3}, {1, 2, 4}, {3, 6, 5}, {4, 7, 6}}));
    EXPECT_EQ(mesh.gridIndices(), (std::vector<uint32_t>{0, 1, 2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(primitiveTriangles(mesh.faceSets().first()).size(), 4u);
    // A zero height is data here.
    Grid flat = grid(2, 2, 0.0f);
    ASSERT_EQ(mesh.loadDataToMesh(points(flat), 2, 2, false), 1);
    EXPECT_EQ(mesh.getNumOfVertices(), 4u);
}

TEST(MeshGrid, LoadDataToMesh_Refresh_OnlyHeightsAndBox)
{
    C3DMesh mesh(QStringLiteral("3DMesh"));
    const Grid g = grid(4, 3);
    ASSERT_EQ(mesh.loadDataToMesh(points(g), 4, 3, false), 1);
    const std::vector<float> normals = mesh.normals();
    Grid higher = g;
    for (auto& p : higher) {
        p[0] += 100.0f; // x and y of a refresh are ignored
        p[2] += 5.0f;
    }
    ASSERT_EQ(mesh.loadDataToMesh(points(higher), 4, 3, true), 1);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(mesh.getVertex(5, x, y, z));
    EXPECT_DOUBLE_EQ(x, g[5][0]);
    EXPECT_FLOAT_EQ(float(z), g[5][2] + 5.0f);
    Coord3d lo, hi;
    mesh.getBBox(lo, hi);
    EXPECT_FLOAT_EQ(float(hi.z), g.back()[2] + 5.0f);
    EXPECT_EQ(mesh.normals(), normals);
}

TEST(MeshGrid, LoadDataToMesh_TerminateOrEmpty_StatusAndVisibility)
{
    C3DMesh mesh(QStringLiteral("3DMesh"));
    const Grid g = grid(8, 8);
    mesh.setTerminate(true);
    EXPECT_EQ(mesh.loadDataToMesh(points(g), 8, 8, false), 46);
    EXPECT_FALSE(mesh.isDisplayed());
    mesh.setTerminate(false);
    // One row makes no triangle: an empty mesh, still a success.
    EXPECT_EQ(mesh.loadDataToMesh(points(g), 8, 1, false), 1);
    EXPECT_EQ(mesh.getNumOfVertices(), 0u);
    EXPECT_TRUE(mesh.isDisplayed());
}

TEST(MeshGrid, LoadDataToMesh_WorkerThreadAndStopRequest_Stops)
{
    C3DMesh mesh(QStringLiteral("3DMesh"));
    const Grid g = grid(300, 300);
    int status = 0;
    QThread* worker = QThread::create([&]() { status = mesh.loadDataToMesh(points(g), 300, 300, false); });
    // The worker's writes (status, the mesh) are read after the wait, ordered by its end.
    hxtoolkit::publishWorkerEnd(*worker);
    worker->start();
    mesh.setTerminate(true);
    ASSERT_TRUE(worker->wait(30000));
    hxtoolkit::acceptWorkerEnd(*worker);
    delete worker;
    // Stopped in time, or finished before the request arrived.
    EXPECT_TRUE(status == 46 || status == 1) << status;
}

TEST(Mesher, TwoTriangles_OneStripFromTheHighestLowValenceVertex)
{
    C3DMesher mesher;
    ASSERT_EQ(mesher.BeginInput(), 0);
    ASSERT_EQ(mesher.AddTriangle(0, 1, 2), 0);
    ASSERT_EQ(mesher.AddTriangle(2, 1, 3), 0);
    ASSERT_EQ(mesher.EndInput(), 0);
    ASSERT_EQ(mesher.BeginOutput(), 0);
    uint32_t a = 0, b = 0, next = 0;
    ASSERT_EQ(mesher.StartNextPrim(&a, &b), C3DMesher::kStrip);
    std::vector<uint32_t> strip{a, b};
    while (mesher.GetNextVert(&next) == 0)
        strip.push_back(next);
    EXPECT_EQ(strip, (std::vector<uint32_t>{3, 2, 1, 0}));
    EXPECT_EQ(mesher.GetNextVert(&next), C3DMesher::kBadValue);
    EXPECT_EQ(mesher.StartNextPrim(&a, &b), C3DMesher::kNoPrimitiveLeft);
    EXPECT_EQ(a, 0xFFFFFFFFu);
    // The end leaves a strip open that has nothing to continue it: it ends, and then none is open.
    EXPECT_EQ(mesher.GetNextVert(&next), C3DMesher::kPrimitiveComplete);
    EXPECT_EQ(mesher.GetNextVert(&next), C3DMesher::kBadValue);
    EXPECT_EQ(mesher.EndOutput(), 0);
}

TEST(Mesher, ParametersAndStates_RefusalsAndLimits)
{
    C3DMesher mesher;
    EXPECT_EQ(mesher.AddTriangle(0, 1, 2), C3DMesher::kDuringInput);
    EXPECT_EQ(mesher.Parami(C3DMesher::kMaxPrimitiveVertices, 2), C3DMesher::kBadValue);
    EXPECT_EQ(mesher.GetError(), C3DMesher::kBadValue);
    EXPECT_EQ(mesher.GetError(), 0);
    ASSERT_EQ(mesher.Parami(C3DMesher::kMaxPrimitiveVertices, 3), 0);
    int value = 0;
    EXPECT_EQ(mesher.GetParami(4105, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(mesher.GetParami(4098, &value), C3DMesher::kBadValue);

    mesher.BeginInput();
    EXPECT_EQ(mesher.Parami(C3DMesher::kFanThreshold, 1), C3DMesher::kDuringInput);
    mesher.AddTriangle(0, 1, 2);
    mesher.AddTriangle(2, 1, 3);
    mesher.EndInput();
    mesher.BeginOutput();
    EXPECT_EQ(mesher.AddTriangle(4, 5, 6), C3DMesher::kIdle);
    int primitives = 0;
    uint32_t a = 0, b = 0, next = 0;
    while (mesher.StartNextPrim(&a, &b) > 0) {
        int length = 2;
        while (mesher.GetNextVert(&next) == 0)
            ++length;
        EXPECT_EQ(length, 3); // one triangle per primitive
        ++primitives;
    }
    EXPECT_EQ(primitives, 2);
    mesher.EndOutput();

    // With a fan threshold of 1 the first primitive is a fan round a vertex of highest valence.
    C3DMesher fans;
    fans.Parami(C3DMesher::kFanThreshold, 1);
    fans.BeginInput();
    fans.AddTriangle(0, 1, 2);
    fans.AddTriangle(0, 2, 3);
    fans.AddTriangle(0, 3, 4);
    fans.EndInput();
    fans.BeginOutput();
    ASSERT_EQ(fans.StartNextPrim(&a, &b), C3DMesher::kFan);
    EXPECT_EQ(a, 0u);
}

// The whole primitive sequence of a 40 x 30 grid with holes, folded into a 64-bit FNV-1a hash
// (kind, first, second and every further vertex of each primitive). The expected values are the
// sequences of the builder as first written, so a faster vertex index must give the same strips:
// plain strips, strips with vertex numbers beyond the index table, and fans.
TEST(Mesher, GridWithHoles_SamePrimitiveSequence)
{
    struct Case {
        const char* name;
        int fanThreshold;
        uint32_t largeNumberBase; ///< rows from 20 on are numbered from here (0: plain numbers)
        int primitives;
        long vertices;
        uint64_t hash;
    };
    const Case cases[] = {
        {"strips", 0, 0u, 126, 2308, 0xfb12e3ddb5d2a103ull},
        {"large numbers", 0, 0xFFFF0000u, 126, 2308, 0x56fb3d977037606full},
        {"fans", 6, 0u, 611, 3278, 0x5940cde62b8fa0c0ull},
    };
    auto fold = [](uint64_t h, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
        return h;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C3DMesher mesher;
        if (c.fanThreshold > 0)
            mesher.Parami(C3DMesher::kFanThreshold, c.fanThreshold);
        ASSERT_EQ(mesher.BeginInput(), 0);
        const int W = 40, H = 30;
        auto number = [&](int r, int col) {
            const uint32_t n = uint32_t(r * W + col);
            return c.largeNumberBase != 0 && r >= 20 ? c.largeNumberBase + n : n;
        };
        for (int r = 0; r + 1 < H; ++r)
            for (int col = 0; col + 1 < W; ++col) {
                if ((r * 7 + col * 3) % 11 == 0)
                    continue;
                ASSERT_EQ(mesher.AddTriangle(number(r, col), number(r, col + 1), number(r + 1, col + 1)), 0);
                ASSERT_EQ(mesher.AddTriangle(number(r, col), number(r + 1, col + 1), number(r + 1, col)), 0);
            }
        ASSERT_EQ(mesher.EndInput(), 0);
        ASSERT_EQ(mesher.BeginOutput(), 0);
        uint64_t hash = 1469598103934665603ull;
        int primitives = 0;
        long vertices = 0;
        uint32_t a = 0, b = 0, next = 0;
        int kind = 0;
        while ((kind = mesher.StartNextPrim(&a, &b)) == C3DMesher::kStrip || kind == C3DMesher::kFan) {
            ++primitives;
            hash = fold(fold(fold(hash, uint32_t(kind)), a), b);
            vertices += 2;
            while (mesher.GetNextVert(&next) == 0) {
                hash = fold(hash, next);
                ++vertices;
            }
        }
        EXPECT_EQ(kind, C3DMesher::kNoPrimitiveLeft);
        EXPECT_EQ(mesher.EndOutput(), 0);
        EXPECT_EQ(primitives, c.primitives);
        EXPECT_EQ(vertices, c.vertices);
        EXPECT_EQ(hash, c.hash);
    }
}

TEST(MeshGrid, RemoveZeroNormals_UnusedVertex_DroppedAndRenumbered)
{
    C3DMesh mesh(QStringLiteral("m"));
    const float v[] = {0, 0, 0, 9, 9, 9, 1, 0, 0, 0, 1, 0};
    const unsigned t[] = {0, 2, 3};
    ASSERT_TRUE(mesh.loadData(v, 4, t, 1, DiffColor{1, 1, 1}));
    EXPECT_EQ(mesh.getZeroNormalCount(), 1u);
    mesh.removeZeroNormals();
    EXPECT_EQ(mesh.getNumOfVertices(), 3u);
    EXPECT_EQ(trianglesOf(mesh), (std::vector<Tri>{{0, 1, 2}}));
}

} // namespace

TEST(MeshGrid, PhotonDensityColours_SameAsOneRowThroughThePalette)
{
    // Vertex counts with and without a row length to split by; a log palette with a colour below
    // its minimum and a reversed ramp, so every branch of the mapping is taken.
    for (const auto& size : {std::array<int, 2>{9, 9}, std::array<int, 2>{40, 40}, std::array<int, 2>{37, 29}}) {
        C3DMesh mesh(QStringLiteral("3DMesh"));
        ASSERT_EQ(mesh.loadDataToMesh(points(grid(size[0], size[1])), size[0], size[1], false), 1);
        const unsigned long n = mesh.getNumOfVertices();
        std::vector<float> densities(n);
        for (unsigned long v = 0; v < n; ++v)
            densities[v] = float((v * 37) % 1000) - 50.0f;
        CILPalette palette;
        palette.SetColorTable(HXS_CT_RAINBOW, 1.0, 900.0, 1, 1);
        palette.setColorForBelowMin(IL_PALRGB{153, 153, 153, 0});
        mesh.setPhotonDensityMapping(densities.data(), &palette);

        CILImage row;
        row.initWithData(HXS_DT_FLOAT, long(n), 1, densities.data());
        row.setGLFormat(HX_GL_RGBA);
        row.setPalette(palette);
        const unsigned char* expected = row.getPixelsForGL(0);
        ASSERT_NE(expected, nullptr);
        ASSERT_EQ(mesh.vertexColors().size(), 4 * n);
        EXPECT_TRUE(std::equal(mesh.vertexColors().begin(), mesh.vertexColors().end(), expected))
            << size[0] << " x " << size[1];
        double dMin = 0.0, dMax = 0.0;
        ASSERT_TRUE(mesh.getPDImageMinMax(dMin, dMax));
        EXPECT_DOUBLE_EQ(dMin, -50.0);
    }
}

namespace {

/// Directed edge counts of all triangles; a closed, consistently wound surface has every edge
/// as often as its reverse.
bool closedAndConsistent(const std::vector<Tri>& tris, std::string* pWhy)
{
    std::map<std::pair<unsigned, unsigned>, int> count;
    for (const Tri& t : tris)
        for (int k = 0; k < 3; ++k)
            ++count[{t[k], t[(k + 1) % 3]}];
    for (const auto& [edge, n] : count) {
        const auto it = count.find({edge.second, edge.first});
        if (it == count.end() || it->second != n) {
            *pWhy = std::to_string(edge.first) + "->" + std::to_string(edge.second);
            return false;
        }
    }
    return true;
}

} // namespace

TEST(MeshGrid, LoadOrderedPointCloud_ClosedGrids_BaseWallsAndVolume)
{
    struct Case {
        const char* name;
        int w, h;
        std::vector<int> holes;
        unsigned topVertices;
        std::vector<Tri> top;
        unsigned closedTriangles;
        float area;
    };
    const Case cases[] = {
        {"3x2 full", 3, 2, {}, 6, {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}}, 20, 2.0f},
        {"3x3 middle hole", 3, 3, {4}, 8, {{0, 1, 3}, {1, 2, 4}, {3, 6, 5}, {4, 7, 6}}, 32, 2.0f},
        {"4x3 corner hole", 4, 3, {0}, 11, {}, 0, 5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g = grid(c.w, c.h);
        for (auto& p : g)
            p[2] = 1.0f; // a flat top one unit above the base
        for (int k : c.holes)
            g[size_t(k)][2] = 0.0f;
        C3DMesh open(QStringLiteral("3DMesh"));
        open.loadOrderedPointCloud(points(g), c.w, c.h, false, 123.0, 0.25);
        EXPECT_EQ(open.getNumOfVertices(), c.topVertices);
        if (!c.top.empty()) {
            EXPECT_EQ(trianglesOf(open), c.top);
        }
        EXPECT_FLOAT_EQ(open.getMeshRes(), 0.25f) << "the last argument is the resolution";
        EXPECT_TRUE(open.isDisplayed());

        C3DMesh closed(QStringLiteral("3DMesh"));
        closed.loadOrderedPointCloud(points(g), c.w, c.h, true, 0.0, 0.25);
        EXPECT_EQ(closed.getNumOfVertices(), 2 * c.topVertices);
        const std::vector<Tri> tris = trianglesOf(closed);
        if (c.closedTriangles) {
            EXPECT_EQ(tris.size(), c.closedTriangles);
        }
        std::string why;
        EXPECT_TRUE(closedAndConsistent(tris, &why)) << why;
        EXPECT_NEAR(std::fabs(closed.cal_volume()), c.area, 1e-4);
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(closed.getVertex(c.topVertices, x, y, z));
        EXPECT_EQ(z, 0.0) << "the base copies stand on z = 0";
        // The primitives cover the whole solid.
        EXPECT_EQ(primitiveTriangles(closed.faceSets().first()).size(), tris.size());
    }
    // The first closed case's base: the top triangles reversed onto the copies.
    Grid g = grid(3, 2);
    for (auto& p : g)
        p[2] = 1.0f;
    C3DMesh closed(QStringLiteral("3DMesh"));
    closed.loadOrderedPointCloud(points(g), 3, 2, true, 0.0, 1.0);
    const std::vector<Tri> tris = trianglesOf(closed);
    ASSERT_GE(tris.size(), 8u);
    EXPECT_EQ(std::vector<Tri>(tris.begin() + 4, tris.begin() + 8),
              (std::vector<Tri>{{6, 10, 7}, {6, 9, 10}, {7, 11, 8}, {7, 10, 11}}));
}

TEST(MeshGrid, LoadOrderedPointCloud_HolesMarkedByZeroAndRaggedEdges_StaysClosed)
{
    // A zero height is the hole here and the smallest normal float is data.
    Grid g = grid(2, 2);
    for (auto& p : g)
        p[2] = 0.0f;
    g[0][2] = FLT_MIN;
    C3DMesh mesh(QStringLiteral("3DMesh"));
    mesh.show(false);
    mesh.loadOrderedPointCloud(points(g), 2, 2, false, 0.0, 1.0);
    EXPECT_EQ(mesh.getNumOfVertices(), 0u) << "three holes leave no triangle";
    EXPECT_FALSE(mesh.isDisplayed()) << "the displayed flag is put back as it was";

    // Ragged holes, including points that only diagonal neighbours join, still close into one
    // consistently wound solid.
    std::mt19937 random(7);
    std::bernoulli_distribution isHole(0.2);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Grid r = grid(9, 7);
        for (auto& p : r)
            p[2] = isHole(random) ? 0.0f : 2.0f;
        C3DMesh solid(QStringLiteral("3DMesh"));
        solid.loadOrderedPointCloud(points(r), 9, 7, true, 0.0, 1.0);
        std::string why;
        EXPECT_TRUE(closedAndConsistent(trianglesOf(solid), &why)) << why;
        C3DMesh top(QStringLiteral("3DMesh"));
        top.loadOrderedPointCloud(points(r), 9, 7, false, 0.0, 1.0);
        const double area = 0.5 * double(trianglesOf(top).size()); // unit cells, half a cell per triangle
        EXPECT_NEAR(std::fabs(solid.cal_volume()), 2.0 * area, 1e-3);
    }
}
