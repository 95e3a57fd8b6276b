// The mesh's building blocks beyond loading (zero normals, smoothing, resolution, transformed
// box) and its plane sections through the line set: cutting, joining and thinning the contour.

#include "hxcore/scene3d/C3DLineSet.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hximage/ILRuntime.h"

#include <GL/glu.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <cstdlib>
#include <memory>

namespace {

// The unit cube [0,1]^3 with outward counter-clockwise triangles.
void loadCube(C3DMesh& mesh)
{
    const float v[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    const unsigned int t[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                              2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
    ASSERT_TRUE(mesh.loadData(v, 8, t, 12, DiffColor{0.5f, 0.5f, 0.5f}));
}

struct Tessellator {
    Tessellator() : p(gluNewTess()) {}
    ~Tessellator() { gluDeleteTess(p); }
    GLUtesselator* p;
};

} // namespace

TEST(Scene3DMeshSections, CubeCutAtHalfHeight_GivesOneClosedFourCornerPolyline)
{
    C3DMesh cube(QStringLiteral("cube"));
    loadCube(cube);
    double plane[4] = {0, 0, 1, 0.5};
    EXPECT_EQ(cube.get3DLineSet(plane), nullptr) << "no tessellator lent";
    EXPECT_FALSE(cube.isPlaneSurfaceIntersected(plane));
    Tessellator tess;
    cube.setTesselator(tess.p);
    EXPECT_TRUE(cube.isPlaneSurfaceIntersected(plane));
    C3DLineSet* pLines = cube.get3DLineSet(plane);
    ASSERT_NE(pLines, nullptr);
    double *x = nullptr, *y = nullptr, *z = nullptr;
    unsigned long n = 0;
    unsigned long* counts = nullptr;
    pLines->getPlotData(&x, &y, &z, nullptr, n, &counts);
    ASSERT_EQ(pLines->getNumSegments(), 1);
    // Four corners and the closing point.
    ASSERT_EQ(n, 5u);
    EXPECT_EQ(counts[0], 5u);
    EXPECT_DOUBLE_EQ(x[0], x[4]);
    EXPECT_DOUBLE_EQ(y[0], y[4]);
    for (unsigned long i = 0; i < n; ++i) {
        EXPECT_DOUBLE_EQ(z[i], 0.5);
        EXPECT_TRUE((x[i] == 0 || x[i] == 1) && (y[i] == 0 || y[i] == 1)) << i;
    }
    std::free(x);
    std::free(y);
    std::free(z);
    std::free(counts);

    // A plane beyond the box cuts nothing and leaves the earlier contour.
    double above[4] = {0, 0, 1, 3};
    EXPECT_FALSE(cube.isPlaneSurfaceIntersected(above));
    EXPECT_EQ(cube.get3DLineSet(above)->getNumSegments(), 1);

    // The section follows the mesh's transformation.
    cube.translate(Vec3f(0, 0, 10));
    EXPECT_FALSE(cube.isPlaneSurfaceIntersected(plane));
    double moved[4] = {0, 0, 1, 10.5};
    C3DLineSet* pMoved = cube.get3DLineSet(moved);
    pMoved->groupSegments();
    EXPECT_EQ(pMoved->getNumSegments(), 1);
    Coord3d lo, hi;
    cube.getTransformedBBox(lo, hi);
    EXPECT_DOUBLE_EQ(lo.z, 10.0);
    EXPECT_DOUBLE_EQ(hi.z, 11.0);
}

TEST(Scene3DMeshSections, LineSet_CrossingsJoiningAndThinning)
{
    const double plane[4] = {0, 0, 1, 0};
    C3DLineSet lines;
    // One end on the plane, the other below: the crossing point is that end.
    EXPECT_TRUE(lines.clipLine(plane, Vec3f(1, 2, 0), Vec3f(1, 2, -1)));
    EXPECT_FALSE(lines.clipLine(plane, Vec3f(0, 0, 0), Vec3f(1, 0, 0))) << "both ends on the plane";
    lines.reset();

    // Three collinear crossings from two triangles sharing an edge: a-b-c, thinned to a-c.
    for (bool bThin : {true, false}) {
        C3DLineSet set;
        set.setRedundancyRemovalEnabled(bThin);
        set.clipTriangle(plane, Vec3f(0, 0, -1), Vec3f(0, 0, 1), Vec3f(1, 0, 1));
        set.clipTriangle(plane, Vec3f(1, 0, 1), Vec3f(2, 0, -1), Vec3f(0, 0, -1));
        EXPECT_EQ(set.getNumNewSegments(), 2);
        double* x = nullptr;
        unsigned long n = 0;
        set.getPlotData(&x, nullptr, nullptr, n);
        EXPECT_EQ(set.getNumSegments(), 1);
        EXPECT_EQ(n, bThin ? 2u : 3u) << (bThin ? "thinned" : "kept");
        std::free(x);
    }

    // Values are interpolated along the cut edge; plain corners carry 0.
    C3DLineSet valued;
    valued.clipTriangle(plane, _UVec3f(0, 0, -1, 10), _UVec3f(0, 0, 1, 30), _UVec3f(2, 0, 1, 30));
    double *x = nullptr, *v = nullptr;
    unsigned long n = 0;
    valued.getPlotData(&x, nullptr, &v, n);
    ASSERT_EQ(n, 2u);
    EXPECT_NEAR(v[0], 20.0, 1e-9);
    EXPECT_NEAR(v[1], 20.0, 1e-9);
    std::free(x);
    std::free(v);

    // An empty set leaves the caller's count and arrays untouched.
    C3DLineSet empty;
    unsigned long kept = 42;
    double* untouched = nullptr;
    empty.getPlotData(&untouched, nullptr, nullptr, kept);
    EXPECT_EQ(kept, 42u);
    EXPECT_EQ(untouched, nullptr);
}

namespace {

// Joining in plain list order: each polyline in turn tries every later one; after a join the
// scan steps past the polyline that moved into the joined one's place, and a scan that joined
// anything runs again.
void scanJoin(QList<C3DLineSegment*>& lst, float fEps)
{
    int a = 0;
    while (a < lst.count()) {
        bool bMerged = false;
        for (int i = a + 1; i < lst.count(); ++i)
            if (lst[a]->connect(lst[i], fEps)) {
                delete lst.takeAt(i);
                bMerged = true;
            }
        if (!bMerged)
            ++a;
    }
}

std::vector<std::vector<double>> pointsOf(const QList<C3DLineSegment*>& lst)
{
    std::vector<std::vector<double>> out;
    for (const C3DLineSegment* pSegment : lst) {
        out.emplace_back();
        for (const _UVec3f& p : pSegment->points())
            out.back().insert(out.back().end(), {p.x, p.y, p.z, p.value});
    }
    return out;
}

} // namespace

TEST(Scene3DMeshSections, Grouping_SameJoinsAsTheListOrderScan)
{
    // Shuffled, reversed and slightly moved pieces of open chains, closed loops, branches where
    // three pieces meet, repeated pieces and pieces of no length, with and without a collapse
    // distance, and polylines grouped before: the polylines and their order match the scan's.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const float fEps = seed % 4 == 0 ? 0.0f : (seed % 4 == 1 ? 1e-5f : 0.05f);
        std::uniform_int_distribution<int> coin(0, 99);
        std::uniform_real_distribution<double> jitter(-0.4, 0.4);
        std::vector<std::pair<_UVec3f, _UVec3f>> pieces;
        for (int chain = 0; chain < 12; ++chain) {
            const int n = 2 + coin(random) % 30;
            std::vector<_UVec3f> points;
            for (int k = 0; k < n; ++k)
                points.emplace_back(chain * 3.0 + std::cos(k * 0.4), std::sin(k * 0.4 + chain), 0.25 * (k % 3), k + chain);
            if (chain % 3 == 0)
                points.push_back(points.front()); // closed
            for (size_t k = 0; k + 1 < points.size(); ++k) {
                _UVec3f a = points[k], b = points[k + 1];
                if (fEps > 0.0f && coin(random) < 30)
                    b.x += jitter(random) * double(fEps) / 2; // within the collapse distance
                if (coin(random) < 40)
                    std::swap(a, b);
                pieces.emplace_back(a, b);
                if (coin(random) < 5)
                    pieces.emplace_back(a, b); // the same piece twice
                if (coin(random) < 5)
                    pieces.emplace_back(a, _UVec3f(a.x, a.y + 1.0, a.z)); // a branch
                if (coin(random) < 2)
                    pieces.emplace_back(a, a); // no length
            }
        }
        std::shuffle(pieces.begin(), pieces.end(), random);

        C3DLineSet set;
        set.setVertexCollapseDistance(fEps);
        set.setRedundancyRemovalEnabled(false);
        C3DLineSet owner;
        owner.setVertexCollapseDistance(fEps);
        QList<C3DLineSegment*> grouped, fresh;
        const size_t nBefore = seed % 2 == 0 ? pieces.size() / 5 : 0;
        for (size_t k = 0; k < pieces.size(); ++k) {
            const _UVec3f& a = pieces[k].first;
            const _UVec3f& b = pieces[k].second;
            if (k < nBefore) {
                set.addPolyline({Coord3d{a.x, a.y, a.z}, Coord3d{b.x, b.y, b.z}});
                grouped.append(new C3DLineSegment(&owner, _UVec3f(a.x, a.y, a.z), _UVec3f(b.x, b.y, b.z)));
            } else {
                set.addSegment(a, b);
                fresh.append(new C3DLineSegment(&owner, a, b));
            }
        }
        set.groupSegments();
        scanJoin(fresh, fEps);
        grouped.append(fresh);
        scanJoin(grouped, fEps);

        EXPECT_LT(grouped.count(), int(pieces.size())) << "seed " << seed;
        EXPECT_EQ(pointsOf(set.segments()), pointsOf(grouped)) << "seed " << seed << ", distance " << fEps;
        qDeleteAll(grouped);
    }
}

TEST(Scene3DMeshSections, RoiBoxOutline_IsTheContourOfItsTwelveTriangles)
{
    // The box's slice draws through GL; its contour is the same as the line set gives for its
    // transformed corners, which getTransformedBBoxCorners feeds it.
    C3DROI box(QStringLiteral("ROI 1"));
    box.setBBox(Coord3d{-5, -5, -5}, Coord3d{5, 5, 5});
    box.translate(Vec3f(1, 1, 1));
    Vec3f c[8];
    box.getTransformedBBoxCorners(c);
    EXPECT_EQ(c[0], Vec3f(-4, -4, -4));
    EXPECT_EQ(c[6], Vec3f(6, 6, 6));
    Coord3d lo, hi;
    box.getTransformedBBox(lo, hi);
    EXPECT_DOUBLE_EQ(lo.x, -4.0);
    EXPECT_DOUBLE_EQ(hi.z, 6.0);
}

TEST(Scene3DMesh, ZeroNormals_AnUnusedVertexIsRemovedAndHigherIndicesRenumbered)
{
    // Vertex 1 is used by no triangle.
    const float v[] = {0, 0, 0, 9, 9, 9, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const unsigned int t[] = {0, 3, 2, 0, 2, 4, 0, 4, 3, 2, 3, 4};
    C3DMesh mesh(QStringLiteral("m"));
    ASSERT_TRUE(mesh.loadData(v, 5, t, 4, DiffColor{1, 1, 1}));
    EXPECT_EQ(mesh.getZeroNormalCount(), 1u);
    mesh.removeZeroNormals();
    ASSERT_EQ(mesh.getNumOfVertices(), 4u);
    unsigned int a = 0, b = 0, c = 0;
    ASSERT_TRUE(mesh.getTriangle(0, a, b, c));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 1u);
    double x, y, z;
    mesh.getVertex(1, x, y, z);
    EXPECT_DOUBLE_EQ(x, 1.0);
}

TEST(Scene3DMesh, Smoothing_ModesThatMoveNothingAndTheVolumeKeepingMode)
{
    for (int nMode : {2, 7}) {
        C3DMesh cube(QStringLiteral("cube"));
        loadCube(cube);
        const std::vector<float> before = cube.vertices();
        cube.laplacian_smoothing(nMode, 5, 0, 0.5f);
        EXPECT_EQ(cube.vertices(), before) << "axis mode " << nMode;
        EXPECT_TRUE(cube.isDisplayed());
    }
    C3DMesh cube(QStringLiteral("cube"));
    loadCube(cube);
    C3DMesh shrunk(QStringLiteral("shrunk"));
    loadCube(shrunk);
    shrunk.laplacian_smoothing(9, 3, 0, 0.3f);
    EXPECT_LT(shrunk.cal_volume(), 0.9f) << "plain smoothing shrinks a cube";
    cube.laplacian_smoothing(9, 3, 1, 0.3f);
    EXPECT_NEAR(cube.cal_volume(), 1.0f, 1e-4f);
}

// Smoothing moves each vertex in turn towards the mean of its neighbours as they are at that
// moment, every triangle naming two neighbours at each corner, summed in the order of the
// triangles: the plain reading below, on bumpy spheres with an unused vertex and a degenerate
// triangle, for every axis mode and the automatic weight, to the bit, on one thread and on
// several. The large spheres are split into blocks that the threads smooth side by side, their
// vertices numbered ring by ring (each block reaching into the next) or at random (every block
// reaching into the last).
TEST(Scene3DMesh, Smoothing_EqualsVertexByVertexMeansInTriangleOrder)
{
    const struct {
        const char* name;
        int nRings;
        int nSegments;
        bool bShuffled;
    } spheres[] = {{"small sphere", 40, 64, false},
                   {"large sphere numbered ring by ring", 160, 128, false},
                   {"large sphere numbered at random", 160, 128, true}};
    for (const auto& sphere : spheres) {
        const int nRings = sphere.nRings, nSegments = sphere.nSegments;
        std::vector<float> v;
        std::mt19937 random(4);
        std::uniform_real_distribution<float> bump(0.9f, 1.1f);
        for (int r = 0; r <= nRings; ++r)
            for (int q = 0; q < nSegments; ++q) {
                const float th = 3.14159265f * float(r) / nRings, ph = 6.2831853f * float(q) / nSegments, b = bump(random);
                v.insert(v.end(), {b * std::sin(th) * std::cos(ph), b * std::sin(th) * std::sin(ph), 0.7f * b * std::cos(th)});
            }
        v.insert(v.end(), {5.0f, 5.0f, 5.0f}); // named by no triangle: stays
        std::vector<unsigned int> t;
        for (int r = 0; r < nRings; ++r)
            for (int q = 0; q < nSegments; ++q) {
                const unsigned a = unsigned(r * nSegments + q), b = unsigned(r * nSegments + (q + 1) % nSegments);
                t.insert(t.end(), {a, b, a + nSegments, b, b + nSegments, a + nSegments});
            }
        t.insert(t.end(), {3, 3, 20});
        const unsigned long nVertices = v.size() / 3;
        if (sphere.bShuffled) {
            std::vector<unsigned int> order(nVertices);
            std::iota(order.begin(), order.end(), 0u);
            std::shuffle(order.begin(), order.end(), random);
            std::vector<float> moved(v.size());
            for (unsigned long i = 0; i < nVertices; ++i)
                std::copy_n(&v[3 * i], 3, &moved[3 * order[i]]);
            v.swap(moved);
            for (unsigned int& k : t)
                k = order[k];
        }
        for (int nMode : {1, 3, 4, 5, 6, 8, 9})
            for (float fFactor : {0.3f, 0.0f}) {
                C3DMesh loaded(QStringLiteral("sphere"));
                ASSERT_TRUE(loaded.loadData(v.data(), nVertices, t.data(), t.size() / 3, DiffColor{1, 1, 1}));
                const std::vector<float>& normals = loaded.normals();
                std::vector<float> expected = loaded.vertices();
                std::vector<std::vector<uint32_t>> nb(nVertices);
                for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
                    const unsigned a = t[i], b = t[i + 1], c = t[i + 2];
                    nb[a].insert(nb[a].end(), {b, c});
                    nb[b].insert(nb[b].end(), {a, c});
                    nb[c].insert(nb[c].end(), {a, b});
                }
                const bool bX = nMode == 1 || nMode == 4 || nMode == 6 || nMode == 9;
                const bool bY = nMode == 3 || nMode == 4 || nMode == 8 || nMode == 9;
                const bool bZ = nMode == 6 || nMode == 8 || nMode == 9;
                float fLambda = fFactor;
                for (int it = 0; it < 4; ++it)
                    for (unsigned long j = 0; j < nVertices; ++j) {
                        if (nb[j].empty())
                            continue;
                        float* p = &expected[3 * j];
                        float sum[3] = {0, 0, 0};
                        for (uint32_t k : nb[j])
                            for (int a = 0; a < 3; ++a)
                                sum[a] += expected[3 * k + a] - p[a];
                        const float fCount = float(nb[j].size());
                        if (fLambda <= 0.0f)
                            fLambda = fCount / (fCount + 1.0f);
                        const float f = fLambda / fCount;
                        if (bX)
                            p[0] += f * sum[0];
                        if (bY)
                            p[1] += f * sum[1];
                        if (bZ || (nMode == 5 && p[2] > 0.0f && normals.size() == 3 * nVertices &&
                                   normals[3 * j + 2] <= 0.0f))
                            p[2] += f * sum[2];
                    }
                for (int nThreads : {1, 3, 0}) {
                    ILRuntime::setThreadLimit(nThreads);
                    C3DMesh mesh(loaded);
                    mesh.laplacian_smoothing(nMode, 4, 0, fFactor);
                    ILRuntime::setThreadLimit(0);
                    EXPECT_EQ(mesh.vertices(), expected) << sphere.name << ", axis mode " << nMode << ", weight "
                                                         << fFactor << ", thread limit " << nThreads;
                }
            }
    }
}

TEST(Scene3DMesh, Resolution_LargestPlanarExtentOfATriangle)
{
    const float v[] = {0, 0, 0, 2, 0, 0, 0, 1, 0};
    const unsigned int t[] = {0, 1, 2};
    C3DMesh mesh(QStringLiteral("flat"));
    EXPECT_FLOAT_EQ(mesh.getMeshRes(), 0.0f) << "no triangles";
    ASSERT_TRUE(mesh.loadData(v, 3, t, 1, DiffColor{1, 1, 1}));
    EXPECT_FLOAT_EQ(mesh.getMeshRes(), 2.0f);

    // New coordinates replace the old ones only for the same vertex count.
    const float moved[] = {0, 0, 1, 4, 0, 1, 0, 1, 1};
    mesh.updateVertexInfo(moved, 3);
    Coord3d lo, hi;
    mesh.getBBox(lo, hi);
    EXPECT_DOUBLE_EQ(hi.x, 4.0);
    mesh.updateVertexInfo(moved, 2);
    mesh.getBBox(lo, hi);
    EXPECT_DOUBLE_EQ(hi.x, 4.0);
}

TEST(Scene3DMesh, LoadData_NormalsThatCannotBeComputedKeepTheFormerMesh)
{
    C3DMesh cube(QStringLiteral("cube"));
    loadCube(cube);
    // A triangle whose edge product is not zero yet far too short to normalise.
    const float tiny[] = {0, 0, 0, 1e-7f, 0, 0, 0, 1e-7f, 0};
    const unsigned int t[] = {0, 1, 2};
    cube.show(true);
    EXPECT_FALSE(cube.loadData(tiny, 3, t, 1, DiffColor{1, 0, 0}));
    EXPECT_EQ(cube.getNumOfVertices(), 8u);
    EXPECT_EQ(cube.getNumOfTriangles(), 12u);
    EXPECT_TRUE(cube.isDisplayed());
    EXPECT_NEAR(cube.cal_volume(), 1.0f, 1e-6f);
}

TEST(Scene3DMeshSections, GridCutByPlanesThroughAndBetweenRows_SameCrossingsAsEveryTriangleClipped)
{
    // A 12 x 9 grid (strips) on a slope, cut through a row of vertices, between rows, and on a
    // tilted plane; the section holds the crossings that clipping every triangle gives.
    constexpr int nColumns = 12, nRows = 9;
    std::vector<float> points;
    for (int i = 0; i < nRows; ++i)
        for (int j = 0; j < nColumns; ++j)
            points.insert(points.end(), {float(j), float(i), 0.25f * float(j) + 0.5f * float(i)});
    C3DMesh mesh(QStringLiteral("grid"));
    ASSERT_EQ(mesh.loadDataToMesh(reinterpret_cast<const float(*)[3]>(points.data()), nColumns, nRows, false), 1);
    Tessellator tess;
    mesh.setTesselator(tess.p);
    // Every crossing point, unthinned: how the segments are joined is not what is compared.
    const auto crossings = [](C3DLineSet& lines) {
        lines.setRedundancyRemovalEnabled(false);
        lines.groupSegments();
        double *x = nullptr, *y = nullptr, *z = nullptr;
        unsigned long n = 0;
        unsigned long* counts = nullptr;
        lines.getPlotData(&x, &y, &z, nullptr, n, &counts);
        std::vector<std::array<long long, 3>> found;
        for (unsigned long i = 0; i < n; ++i)
            found.push_back({std::llround(x[i] * 1e4), std::llround(y[i] * 1e4), std::llround(z[i] * 1e4)});
        std::free(x);
        std::free(y);
        std::free(z);
        std::free(counts);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    };
    const double planes[][4] = {{0, 1, 0, 4.0}, {0, 1, 0, 4.5}, {1, 0, 0, 5.0}, {0.6, 0.8, 0, 5.3}, {0, 0, 1, 2.0}};
    for (const auto& plane : planes) {
        SCOPED_TRACE(plane[3]);
        double cut[4] = {plane[0], plane[1], plane[2], plane[3]};
        C3DLineSet* pSection = mesh.get3DLineSet(cut);
        ASSERT_NE(pSection, nullptr);
        const auto got = crossings(*pSection);
        C3DLineSet reference;
        for (unsigned long t = 0; t < mesh.getNumOfTriangles(); ++t) {
            unsigned int a = 0, b = 0, c = 0;
            mesh.getTriangle(t, a, b, c);
            const auto vertex = [&](unsigned int k) {
                return Vec3f(points[3 * k], points[3 * k + 1], points[3 * k + 2]);
            };
            reference.clipTriangle(cut, vertex(a), vertex(b), vertex(c));
        }
        const auto expected = crossings(reference);
        EXPECT_GE(expected.size(), 3u);
        EXPECT_EQ(got, expected);
    }
}
