// Joining adjacent layer curves into bands of triangles, and the whole chain from a generated tube
// mesh through slicing, combining and connecting back to a closed surface.

#include "stitching/CombineLines.h"
#include "stitching/ConnectLayers.h"
#include "stitching/Slice.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace {

Curve circle(double r, int n, double phase = 0.0)
{
    Curve c;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n + phase;
        c.addPoint(r * std::cos(a), r * std::sin(a));
    }
    return c;
}

// Undirected edge → number of triangles using it.
std::map<std::pair<size_t, size_t>, int> edgeUse(const std::vector<Indices3>& triangles)
{
    std::map<std::pair<size_t, size_t>, int> use;
    for (const Indices3& t : triangles)
        for (int k = 0; k < 3; ++k) {
            const size_t a = t[k], b = t[(k + 1) % 3];
            ++use[{std::min(a, b), std::max(a, b)}];
        }
    return use;
}

// A band between a ring of nU and a ring of nL points is a closed strip: nU + nL triangles, each
// ring edge used once, every other edge twice, no triangle repeating a vertex.
void expectClosedBand(const std::vector<Indices3>& triangles, size_t nU, size_t nL)
{
    EXPECT_EQ(triangles.size(), nU + nL);
    size_t nOnce = 0;
    for (const auto& e : edgeUse(triangles)) {
        EXPECT_LE(e.second, 2) << e.first.first << "-" << e.first.second;
        nOnce += e.second == 1;
    }
    EXPECT_EQ(nOnce, nU + nL);
    for (const Indices3& t : triangles) {
        EXPECT_NE(t[0], t[1]);
        EXPECT_NE(t[1], t[2]);
        EXPECT_NE(t[0], t[2]);
    }
}

} // namespace

TEST(ConnectLayers, MakeIntoNiceFans_ListsStartAfterTheirWidestGap)
{
    const struct {
        std::deque<size_t> in, out;
    } aCases[] = {
        {{0, 1, 7, 8}, {7, 8, 0, 1}},
        {{2, 5, 6}, {2, 5, 6}},
        {{4}, {4}},
        {{0, 5}, {0, 5}}, // equal gaps: the step round the seam wins
    };
    for (const auto& c : aCases) {
        ConnectLayers::Queues lists{c.in};
        ConnectLayers::makeIntoNiceFans(lists, 10);
        EXPECT_EQ(lists[0], c.out);
    }
}

TEST(ConnectLayers, Connect2layers_RingPairs_GiveClosedBands)
{
    const struct {
        int nU, nL;
        double dPhase;
        bool bStripOnly;
    } aCases[] = {
        {12, 12, -0.1, true}, // every point joined to its twin and one neighbour: one strip
        {12, 12, 0.1, true},
        {12, 20, 0.0, false}, // fans where the counts differ
        {20, 12, 0.05, false},
        {7, 30, 0.0, false},
        {3, 3, 0.3, true},
    };
    for (const auto& c : aCases) {
        const Curve upper = circle(10, c.nU), lower = circle(10.5, c.nL, c.dPhase);
        TriangleStripFan tsf;
        ConnectLayers connector;
        testing::internal::CaptureStdout();
        connector.connect2layers(upper, lower, tsf);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(tsf.fans.empty(), c.bStripOnly) << c.nU << "/" << c.nL;
        EXPECT_FALSE(tsf.isNoConnection());
        std::vector<Indices3> triangles;
        tsf.makeTriangles(c.nU, triangles);
        for (const Indices3& t : triangles)
            for (int k = 0; k < 3; ++k)
                EXPECT_LT(t[k], size_t(c.nU + c.nL));
        expectClosedBand(triangles, c.nU, c.nL);
    }
}

TEST(ConnectLayers, Connect2layers_DegenerateCurves_NoBandOrOneFan)
{
    ConnectLayers connector;
    const struct {
        int nU, nL;
        bool bConnected;
    } aCases[] = {{2, 2, false}, {1, 2, false}, {0, 9, false}, {1, 9, true}, {9, 1, true}};
    for (const auto& c : aCases) {
        TriangleStripFan tsf;
        connector.connect2layers(circle(3, c.nU), circle(3, c.nL), tsf);
        EXPECT_EQ(!tsf.isNoConnection(), c.bConnected) << c.nU << "/" << c.nL;
        std::vector<Indices3> triangles;
        tsf.makeTriangles(std::max(c.nU, 1), triangles);
        if (c.bConnected) {
            ASSERT_EQ(tsf.fans.size(), 1u);
            EXPECT_EQ(tsf.fans[0].fromUpper, c.nU == 1);
            EXPECT_EQ(triangles.size(), size_t(std::max(c.nU, c.nL)));
        } else {
            EXPECT_TRUE(triangles.empty());
        }
    }
}

TEST(ConnectLayers, MakeTriangleMesh_GapInTheStack_LayersAppendedOnce)
{
    // Five layers; the middle one is empty, so the two bands beside it are no connection.
    AllTheCurves curves(0, 1, 5);
    for (size_t i : {0, 1, 3, 4})
        curves.layer(i).push_back(circle(10, 12));
    curves.layer(2).emplace_back();
    CurvesWithTriStripFan stack(&curves);
    testing::internal::CaptureStdout();
    ConnectLayers().connectAll(stack);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\nprocessing layer 4 and the one above it"), std::string::npos);
    EXPECT_TRUE(stack.getLayerConnectionNumber(1).isNoConnection());
    EXPECT_TRUE(stack.getLayerConnectionNumber(2).isNoConnection());

    TriangleMesh<double> mesh;
    stack.makeTriangleMesh(mesh);
    ASSERT_EQ(mesh.vertices.size(), 48u);
    EXPECT_EQ(mesh.triangles.size(), 48u);
    EXPECT_DOUBLE_EQ(mesh.vertices[0].y, 0.0);
    EXPECT_DOUBLE_EQ(mesh.vertices[12].y, 1.0);
    EXPECT_DOUBLE_EQ(mesh.vertices[24].y, 3.0);
    EXPECT_DOUBLE_EQ(mesh.vertices[47].y, 4.0);
    EXPECT_DOUBLE_EQ(mesh.vertices[3].x, circle(10, 12).pts[3].x);
    EXPECT_DOUBLE_EQ(mesh.vertices[3].z, circle(10, 12).pts[3].y);
    for (const Indices3& t : mesh.triangles) {
        // No triangle spans the gap.
        const bool bLow = t[0] < 24 && t[1] < 24 && t[2] < 24;
        const bool bHigh = t[0] >= 24 && t[1] >= 24 && t[2] >= 24;
        EXPECT_TRUE(bLow || bHigh);
    }
}

TEST(ConnectLayers, SliceCombineConnect_GeneratedTube_ClosedSurfaceOnTheCylinder)
{
    // Two overlapping half tubes of radius 20, as two views would see them, sliced into one stack.
    auto halfTube = [](double a0) {
        std::shared_ptr<TriangleMesh<double>> mesh(new TriangleMesh<double>());
        const int n = 40, k = 10;
        for (int j = 0; j <= k; ++j)
            for (int i = 0; i <= n; ++i) {
                const double a = (a0 + 200.0 * i / n) * M_PI / 180;
                mesh->vertices.emplace_back(20 * std::cos(a), 30.0 * j / k, 20 * std::sin(a));
            }
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < n; ++i) {
                const size_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                mesh->addTriangle(a, b, d);
                mesh->addTriangle(a, d, c);
            }
        return mesh;
    };
    const size_t nLayers = 25;
    AllTheCurves sliced(1.5, 1.0, nLayers);
    Slice::slice(halfTube(-100), sliced, 1.5, 1.0, nLayers, 0);
    Slice::slice(halfTube(80), sliced, 1.5, 1.0, nLayers, 1);
    for (size_t i = 0; i < nLayers; ++i)
        ASSERT_EQ(sliced.layer(i).size(), 2u) << i;

    AllTheCurves combined(1.5, 1.0, nLayers);
    testing::internal::CaptureStdout();
    CombineLines().combine(sliced, combined);
    CurvesWithTriStripFan stack(&combined);
    ConnectLayers().connectAll(stack);
    TriangleMesh<double> mesh;
    stack.makeTriangleMesh(mesh);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("WARNING"), std::string::npos);

    size_t nPoints = 0, nExpectedTriangles = 0, nPrev = 0;
    for (size_t i = 0; i < nLayers; ++i) {
        const size_t n = combined.layer(i).front().size();
        ASSERT_GE(n, 30u) << i;
        nPoints += n;
        if (i > 0)
            nExpectedTriangles += n + nPrev;
        nPrev = n;
    }
    ASSERT_EQ(mesh.vertices.size(), nPoints);
    EXPECT_EQ(mesh.triangles.size(), nExpectedTriangles);
    for (const auto& v : mesh.vertices)
        EXPECT_NEAR(std::hypot(v.x, v.z), 20.0, 0.5);
    // Open only at the two end rings.
    size_t nOnce = 0;
    for (const auto& e : edgeUse(mesh.triangles)) {
        EXPECT_LE(e.second, 2);
        nOnce += e.second == 1;
    }
    EXPECT_EQ(nOnce, combined.layer(0).front().size() + combined.layer(nLayers - 1).front().size());
    for (const Indices3& t : mesh.triangles)
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(t[k], mesh.vertices.size());
}

TEST(TriangleStripFan, WriteToFile_Plan_ListsCountsAndFans)
{
    QTemporaryDir dir;
    TriangleStripFan tsf;
    tsf.setNumOfPoints(3, 5);
    tsf.addFan(true, 1, 2, 4);
    tsf.addFan(false, 0, 2, 2);
    tsf.writeToFile(dir.filePath("plan.txt"));
    QFile f(dir.filePath("plan.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "Num of upper points: 3\nNum of lower points: 5\n\n"
                                         "fan number 0 from upper\n\t1\t2\t4\n\n"
                                         "fan number 1 from lower\n\t0\t2\t2\n\n");
}

TEST(ConnectLayersMatrix, CloserIndexAndInitialConnections_SeamAndNearestFirst)
{
    std::vector<IndicesAndDistance> cand{{9, 0, 1.0}, {8, 9, 1.0}, {0, 9, 1.0}, {5, 5, 1.0}};
    ConnectLayers::makeConnectionUseCloserIndex(cand, 10, 10);
    EXPECT_EQ(cand[0].lower, 10); // x = −0.9: past the seam
    EXPECT_EQ(cand[1].lower, 9);
    EXPECT_EQ(cand[2].lower, -1); // x = 0.9: before the seam
    EXPECT_EQ(cand[3].lower, 5);

    // Two rings of ten, the lower turned slightly: every point is joined to its twin and no
    // accepted pair crosses another, the seam pairs included.
    const Curve upper = circle(10, 10), lower = circle(10.5, 10, 0.1);
    std::vector<size_t> cU, cL;
    std::vector<double> dU, dL;
    ConnectLayers::findClosestIndicesAndTheirDistance(upper, lower, cU, cL, dU, dL);
    ConnectLayers::ConnectionMatrix matrix(10, std::vector<bool>(10, false));
    ConnectLayers::makeInitialConnections(upper, lower, cU, cL, dU, dL, matrix);
    for (size_t p = 0; p < 10; ++p)
        for (size_t q = 0; q < 10; ++q)
            EXPECT_EQ(matrix[p][q], p == q) << p << "," << q;

    // A matrix of the wrong pairs is kept where no candidate is written.
    ConnectLayers::ConnectionMatrix empty(0);
    ConnectLayers::makeInitialConnections(Curve(), lower, cU, cL, dU, dL, empty);
    EXPECT_TRUE(empty.empty());
}

TEST(ConnectLayersMatrix, FilledConnections_RingPairs_GiveClosedBands)
{
    const struct {
        int nU, nL;
        double dPhase;
    } aCases[] = {{10, 10, 0.1}, {8, 16, 0.05}, {15, 9, 0.02}};
    for (const auto& c : aCases) {
        const Curve upper = circle(10, c.nU), lower = circle(10.5, c.nL, c.dPhase);
        std::vector<size_t> cU, cL;
        std::vector<double> dU, dL;
        ConnectLayers::findClosestIndicesAndTheirDistance(upper, lower, cU, cL, dU, dL);
        ConnectLayers::ConnectionMatrix matrix(c.nU, std::vector<bool>(c.nL, false));
        ConnectLayers::makeInitialConnections(upper, lower, cU, cL, dU, dL, matrix);
        TriangleStripFan tsf;
        testing::internal::CaptureStdout();
        ConnectLayers::makeFilledConnections(upper, lower, matrix, tsf);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("making connections"), std::string::npos);
        std::vector<Indices3> triangles;
        tsf.makeTriangles(c.nU, triangles);
        expectClosedBand(triangles, c.nU, c.nL);
    }
}

TEST(ConnectLayersMatrix, FanWalkingBuilder_EveryUpperPointAFan_ClosedBand)
{
    // Four upper points, each the pivot of a fan over three of eight lower points.
    ConnectLayers::Queues Uq(4), Lq(8);
    for (size_t p = 0; p < 4; ++p)
        for (size_t k = 0; k < 3; ++k) {
            const size_t q = (2 * p + k) % 8;
            Uq[p].push_back(q);
            Lq[q].push_back(p);
        }
    for (auto* pQueues : {&Uq, &Lq})
        for (auto& q : *pQueues)
            std::sort(q.begin(), q.end());
    ConnectLayers::makeIntoNiceFans(Uq, 8);
    ConnectLayers::makeIntoNiceFans(Lq, 4);
    TriangleStripFan walked, merged;
    ConnectLayers::createTriangleStripFanFromConnection(Uq, Lq, walked);
    ConnectLayers::createTriangleStripFanFromConnectionNoWalkMethod(Uq, Lq, merged);
    ASSERT_EQ(walked.fans.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(walked.fans[i].fromUpper);
        EXPECT_EQ(walked.fans[i].pivot, i);
        EXPECT_EQ(walked.fans[i].firstSpoke, merged.fans[i].firstSpoke);
        EXPECT_EQ(walked.fans[i].lastSpoke, merged.fans[i].lastSpoke);
    }
    std::vector<Indices3> triangles;
    walked.makeTriangles(4, triangles);
    expectClosedBand(triangles, 4, 8);

    // Only pairs one apart (the difference is taken without wrapping, so a pair across the seam
    // would start a fan): one strip starting at the second entry of point 0.
    ConnectLayers::Queues Su{{0, 1}, {1, 2}, {2, 3}}, Sl{{0}, {0, 1}, {1, 2}, {2}};
    TriangleStripFan strip;
    ConnectLayers::createTriangleStripFanFromConnection(Su, Sl, strip);
    EXPECT_TRUE(strip.fans.empty());
    EXPECT_EQ(strip.stripStart, 1u);
}

TEST(ConnectLayersMatrix, SaveConnectionsToFile_QueuesAndLists_TabSeparatedLines)
{
    QTemporaryDir dir;
    const ConnectLayers::Queues queues{{1, 2}, {}, {7}};
    ConnectLayers::saveConnectionsToFile(queues, dir.filePath("q.txt"));
    ConnectLayers::saveConnectionsToFile(queues, 1, dir.filePath("l.txt"));
    ConnectLayers::saveConnectionsToFile(ConnectLayers::Queues(), dir.filePath("e.txt"));
    auto read = [&](const char* pName) {
        QFile f(dir.filePath(pName));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
    };
    EXPECT_EQ(read("q.txt"), "0\t1\t2\t\n1\t\n2\t7\t\n");
    EXPECT_EQ(read("l.txt"), "0\t1\t2\t\n");
    EXPECT_EQ(read("e.txt"), "");
    testing::internal::CaptureStderr();
    ConnectLayers::saveConnectionsToFile(queues, dir.filePath("no/such/q.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't open file" + dir.filePath("no/such/q.txt").toStdString());
}

namespace {

using TriangleSet = std::multiset<std::array<size_t, 3>>;

std::array<size_t, 3> sorted(size_t a, size_t b, size_t c)
{
    std::array<size_t, 3> t{a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

TriangleSet fromTriangles(const std::vector<Indices3>& triangles)
{
    TriangleSet s;
    for (const Indices3& t : triangles)
        s.insert(sorted(t[0], t[1], t[2]));
    return s;
}

// The triangles an index fan and an index strip stand for.
TriangleSet fromIndexForms(const std::vector<Fan>& fans, const std::vector<Strip>& strips)
{
    TriangleSet s;
    for (const Fan& f : fans)
        for (size_t k = 1; k + 1 < f.indices.size(); ++k)
            s.insert(sorted(f.indices[0], f.indices[k], f.indices[k + 1]));
    for (const Strip& st : strips)
        for (size_t k = 0; k + 2 < st.vertexIndices.size(); ++k)
            s.insert(sorted(st.vertexIndices[k], st.vertexIndices[k + 1], st.vertexIndices[k + 2]));
    return s;
}

} // namespace

TEST(TriangleStripFan, IndexForms_RingPairs_SameTrianglesAsTheBand)
{
    const struct {
        int nU, nL;
        double dPhase;
    } aCases[] = {{12, 12, 0.1}, {12, 20, 0.0}, {20, 12, 0.05}, {7, 30, 0.0}, {3, 3, 0.3}};
    for (const auto& c : aCases) {
        TriangleStripFan tsf;
        testing::internal::CaptureStdout();
        ConnectLayers().connect2layers(circle(10, c.nU), circle(10.5, c.nL, c.dPhase), tsf);
        testing::internal::GetCapturedStdout();
        const size_t o = 5 + size_t(c.nU); // five points of an earlier layer come first
        std::vector<Indices3> triangles;
        tsf.makeTriangles(o, triangles);
        std::vector<Fan> fans;
        std::vector<Strip> strips;
        tsf.makeIndicesFans(o, fans);
        tsf.makeIndicesStrips(o, strips);
        EXPECT_EQ(fans.size(), tsf.fans.size());
        EXPECT_EQ(fromIndexForms(fans, strips), fromTriangles(triangles)) << c.nU << "/" << c.nL;
    }
}

TEST(TriangleStripFan, IndexForms_EdgeCases)
{
    // A full-ring strip of equal rings: 2n triangles and no closing one; no connection leaves the
    // strip list as it was.
    TriangleStripFan ring;
    ring.setNumOfPoints(6, 6);
    ring.makeStripOnly(2);
    std::vector<Strip> strips;
    ring.makeIndicesStrips(6, strips);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_TRUE(strips[0].startsWithUpper);
    EXPECT_EQ(strips[0].vertexIndices.size(), 2u * 6 + 2);
    std::vector<Indices3> triangles;
    ring.makeTriangles(6, triangles);
    EXPECT_EQ(fromIndexForms({}, strips), fromTriangles(triangles));
    ring.specifyNoConnection();
    ring.makeIndicesStrips(6, strips);
    EXPECT_EQ(strips.size(), 1u);

    // A fan all the way round: one spoke per lower point and the first again.
    TriangleStripFan all;
    all.setNumOfPoints(1, 5);
    all.addFan(true, 0, 0, 0);
    std::vector<Fan> fans;
    all.makeIndicesFans(1, fans);
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0].indices, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 1}));
    // A lower pivot lists its upper spokes decreasing round the ring.
    TriangleStripFan down;
    down.setNumOfPoints(6, 4);
    down.addFan(false, 1, 4, 1);
    down.makeIndicesFans(6, fans);
    EXPECT_EQ(fans[0].indices, (std::vector<size_t>{7, 1, 0, 5, 4}));

    // Two fans whose gap differs by two points on its sides get no strip between them.
    TriangleStripFan gap;
    gap.setNumOfPoints(2, 10);
    gap.addFan(true, 0, 0, 1);
    gap.addFan(true, 1, 4, 9); // upper gap 1, lower gap 3
    gap.makeIndicesStrips(10, strips);
    EXPECT_EQ(strips.size(), 1u); // only the gap from the second fan back to the first (1 and 1)

    TriangleStripFanMesh mesh;
    EXPECT_TRUE(mesh.setNumOfLayers(3));
    EXPECT_EQ(mesh.fans.size(), 3u);
    mesh.add2DPointsWithConstantY({Point2D(1, 2)}, 3);
    ASSERT_EQ(mesh.points.size(), 1u);
    EXPECT_EQ(mesh.points[0].x, 1.0);
    EXPECT_EQ(mesh.points[0].y, 3.0);
    EXPECT_EQ(mesh.points[0].z, 2.0);
    Fan f;
    f.setNumberOfSpoke(4);
    f.putPivotIndex(9);
    f.putSequentialSpokeIndices(0, 2, 20);
    f.putSequentialDecreasingSpokeIndices(2, 2, 7);
    EXPECT_EQ(f.indices, (std::vector<size_t>{9, 20, 21, 7, 6}));
}

TEST(ConnectLayers, MakeTriangleStripFanMesh_Stack_IndexFormsCoverTheSameMesh)
{
    // The index form holds the same points and triangles as the triangle mesh: a full stack, one
    // whose empty middle layer leaves the two bands beside it without connection, and one whose
    // middle layer of two points joins no band (two-point layers on both sides): such a layer and
    // its bands add nothing, the layers on both sides come once.
    const struct {
        const char* pszName;
        std::vector<int> vecPoints; // points of each layer's curve
    } aCases[] = {{"full", {12, 16, 12}}, {"empty layer", {12, 16, 0, 12, 14}}, {"two-point layers", {12, 16, 2, 2, 2, 12}}};
    for (const auto& c : aCases) {
        AllTheCurves curves(0.0, 1.0, c.vecPoints.size());
        for (size_t i = 0; i < c.vecPoints.size(); ++i) {
            if (c.vecPoints[i] > 0)
                curves.layer(i).push_back(circle(10 + 0.2 * double(i), c.vecPoints[i], 0.05 * double(i % 2)));
            else
                curves.layer(i).emplace_back();
        }
        CurvesWithTriStripFan stack(&curves);
        testing::internal::CaptureStdout();
        ConnectLayers().connectAll(stack);
        testing::internal::GetCapturedStdout();
        TriangleMesh<double> mesh;
        stack.makeTriangleMesh(mesh);
        TriangleStripFanMesh indexed;
        stack.makeTriangleStripFanMesh(indexed);
        ASSERT_EQ(indexed.points.size(), mesh.vertices.size()) << c.pszName;
        for (size_t k = 0; k < mesh.vertices.size(); ++k) {
            EXPECT_EQ(indexed.points[k].x, mesh.vertices[k].x);
            EXPECT_EQ(indexed.points[k].y, mesh.vertices[k].y);
            EXPECT_EQ(indexed.points[k].z, mesh.vertices[k].z);
        }
        ASSERT_EQ(indexed.fans.size(), c.vecPoints.size());
        TriangleSet all;
        for (size_t i = 0; i < c.vecPoints.size(); ++i) {
            const TriangleSet band = fromIndexForms(indexed.fans[i], indexed.strips[i]);
            all.insert(band.begin(), band.end());
        }
        EXPECT_EQ(all, fromTriangles(mesh.triangles)) << c.pszName;
    }
}
