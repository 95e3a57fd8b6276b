// Meshes from ordered grids (triangulation, holes, refresh, stop request) and the strip builder
// that turns their triangles into render primitives.

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DMesher.h"

#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <array>
#include <cfloat>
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
    worker->start();
    mesh.setTerminate(true);
    ASSERT_TRUE(worker->wait(30000));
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
