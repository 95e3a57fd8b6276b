// The whole multi-view stitching: view grids of a known ellipsoid seen from eight angles are
// registered, joined and rebuilt into one surface, from memory, on the stitching thread and from
// grid files named in a list file.

#include "registration/SurfaceRegistration.h"
#include "stitching/CSLGrid2Stitched.h"
#include "stitching/Grid2Stitched.h"

#include "ViewGrids.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace viewgrids;

namespace {

// The three lists run in parallel: entry k of each belongs to view k. They are held by value, so a
// run that empties them does not affect another test's views.
struct Views {
    std::vector<VdGridData<double>> grids, bigGrids;
    std::vector<double> angles;
};

Views eightViews(const Ellipsoid& e)
{
    Views v;
    for (int k = 0; k < 8; ++k) {
        v.angles.push_back(45.0 * k);
        v.grids.push_back(viewGrid(e, 45.0 * k));
    }
    v.bigGrids = v.grids;
    return v;
}

/// The largest distance, over a few points of the view's own frame, between the found and the
/// true transform into the view-0 frame.
double matrixError(const RTmatrix<double>& found, const RTmatrix<double>& truth)
{
    // Comparing moved points instead of matrix entries gives one figure in the units of the grids,
    // in which a small turn counts by how far it moves the outer points. The points are the eight
    // corners of a box.
    double worst = 0.0;
    for (double x : {-8.0, 8.0})
        for (double y : {-15.0, 15.0})
            for (double z : {0.0, 10.0}) {
                Point3D<double> p(x, y, z), q(x, y, z);
                found.RotateAndTranslatePoint(p);
                truth.RotateAndTranslatePoint(q);
                worst = std::max(worst, std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                                                  (p.z - q.z) * (p.z - q.z)));
            }
    return worst;
}

void expectOnEllipsoid(const Ellipsoid& e, const std::vector<Point3D<double>>& vertices, double p95, double worst,
                       double extentSlack = 0.5)
{
    // A failure ends this helper and not the calling test; it also keeps the indexing below away
    // from an empty list.
    ASSERT_GT(vertices.size(), 500u);
    std::vector<double> d;
    double ymin = 1e9, ymax = -1e9;
    for (const auto& p : vertices) {
        d.push_back(radialDistance(e, p));
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    std::sort(d.begin(), d.end());
    // The 95th percentile bounds the bulk of the surface, d[950] for 1000 vertices, and d.back(),
    // the largest after sorting, bounds the stray points.
    EXPECT_LE(d[d.size() * 95 / 100], p95);
    EXPECT_LE(d.back(), worst);
    EXPECT_GE(ymin, -e.b - extentSlack);
    EXPECT_LE(ymax, e.b + extentSlack);
    // Without a least height of 30, a surface covering a small part of the ellipsoid would pass,
    // since its points fit just as well.
    EXPECT_GE(ymax - ymin, 30.0);
}

} // namespace

TEST(StitchingRun, MakeStitchedMeshFromGrids_EightViewsOfAnEllipsoid_SurfaceOnTheEllipsoid)
{
    Ellipsoid e;
    e.cx = 1.5; // off the turning axis: the lower half needs a sideways shift as well
    Views v = eightViews(e);
    grid2stitched s;
    TriangleMesh<double> mesh;
    std::vector<RTmatrix<double>> matrices;
    testing::internal::CaptureStdout();
    // Success is 1, not 0. The captured output is printed with the check below if the run fails.
    const int rc = s.makeStitchedMeshFromGrids(v.grids, v.bigGrids, v.angles, false, 20, mesh, matrices);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, 1) << out;
    EXPECT_TRUE(v.grids.empty()); // the caller's lists were exchanged with the stitcher's empty ones
    EXPECT_TRUE(v.angles.empty());
    ASSERT_EQ(matrices.size(), 8u);
    // Matrix i takes view i into the frame of view 0.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_LE(matrixError(matrices[i], trueViewMatrix(e, 45.0 * i)), 0.3) << "view " << i << "\n" << matrices[i];
    expectOnEllipsoid(e, mesh.vertices, 0.2, 0.4);
    for (const Indices3& t : mesh.triangles)
        for (int k = 0; k < 3; ++k)
            ASSERT_LT(t[k], mesh.vertices.size());
}

TEST(StitchingRun, Thread_EightViewsWithVoxelRebuild_ClosedSurfaceLoadedIntoTheSceneMesh)
{
    Ellipsoid e;
    e.cx = 1.5;
    Views v = eightViews(e);
    C3DMesh target(QStringLiteral("Stitched Surface"));
    std::vector<RTmatrix<double>> matrices;
    // The thread is given pointers to the lists, the target and the matrices, so these must
    // outlive it. Being declared before it, they are destroyed after it.
    CSLGrid2Stitched thread;
    ASSERT_TRUE(thread.setInputData(&v.grids, &v.bigGrids, &v.angles, true, 20, &target, &matrices));
    testing::internal::CaptureStdout();
    thread.start();
    // target and matrices may be read once the worker has ended, for which the wait allows 120
    // seconds; reading them sooner would race with the thread.
    const bool bFinished = hxtoolkit::waitForWorker(thread, QStringLiteral("Test: the worker"), 120000);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(bFinished);
    ASSERT_TRUE(thread.result());
    ASSERT_EQ(matrices.size(), 8u);
    ASSERT_GT(target.getNumOfVertices(), 500u);
    std::vector<Point3D<double>> vertices;
    for (unsigned long k = 0; k < target.getNumOfVertices(); ++k) {
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(target.getVertex(k, x, y, z));
        vertices.emplace_back(x, y, z);
    }
    // Rebuilt through voxels, with a nose added at one end and the other end closed.
    expectOnEllipsoid(e, vertices, 0.6, 3.0, 3.0);
}

TEST(StitchingRun, Inputs_TooFewViewsUnequalListsOrMissingTargets_Refused)
{
    Views v = eightViews(Ellipsoid());
    // Two grids, two big grids and two angles agree in number, so the first call below tests the
    // minimum of three views by itself.
    std::vector<VdGridData<double>> two(v.grids.begin(), v.grids.begin() + 2), twoBig = two;
    std::vector<double> twoAngles = {0.0, 180.0}, sevenAngles(v.angles.begin(), v.angles.end() - 1);
    C3DMesh target(QStringLiteral("Stitched Surface"));
    std::vector<RTmatrix<double>> matrices;
    CSLGrid2Stitched thread;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(thread.setInputData(&two, &twoBig, &twoAngles, false, 20, &target, &matrices));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("at least three views"), std::string::npos);
    // From here on one input at a time is wrong: seven angles for eight grids, two big grids, 1 in
    // place of 20, no target, no matrices.
    EXPECT_FALSE(thread.setInputData(&v.grids, &v.bigGrids, &sevenAngles, false, 20, &target, &matrices));
    EXPECT_FALSE(thread.setInputData(&v.grids, &two, &v.angles, false, 20, &target, &matrices));
    EXPECT_FALSE(thread.setInputData(&v.grids, &v.bigGrids, &v.angles, false, 1, &target, &matrices));
    EXPECT_FALSE(thread.setInputData(&v.grids, &v.bigGrids, &v.angles, false, 20, nullptr, &matrices));
    EXPECT_FALSE(thread.setInputData(&v.grids, &v.bigGrids, &v.angles, false, 20, &target, nullptr));
    // Started without accepted inputs, the thread leaves the flag false and the mesh empty.
    thread.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(thread, QStringLiteral("Test: the worker"), 10000));
    EXPECT_FALSE(thread.result());
    EXPECT_EQ(target.getNumOfVertices(), 0u);

    grid2stitched s;
    TriangleMesh<double> mesh;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The stitcher makes its own checks for callers that do not go through the thread. The minimum
    // is reported on stderr and unequal numbers on stdout, so both streams are captured.
    EXPECT_EQ(s.makeStitchedMeshFromGrids(two, twoBig, twoAngles, false, 20, mesh, matrices), -1);
    EXPECT_EQ(s.makeStitchedMeshFromGrids(v.grids, v.bigGrids, sevenAngles, false, 20, mesh, matrices), -1);
    EXPECT_EQ(s.makeStitchedMeshFromGrids(v.grids, two, v.angles, false, 20, mesh, matrices), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("at least three views"), std::string::npos);
    EXPECT_NE(out.find("grid data and view angles should be the same in number"), std::string::npos);
    EXPECT_NE(out.find("HX grid data and big grid data should be the same in number"), std::string::npos);
    EXPECT_EQ(v.grids.size(), 8u); // refused lists are not taken over
    EXPECT_TRUE(mesh.vertices.empty());
}

namespace {

void writeGridFile(const QString& path, const VdGridData<double>& g)
{
    // encodeName turns the QString into the bytes fopen takes as a file name. Points go out in
    // storage order, background included, because the reader works out the grid shape from the run
    // of x and y.
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(f, nullptr);
    for (const auto& p : g.points)
        std::fprintf(f, "%f %f %f\n", p.x, p.y, p.z);
    std::fclose(f);
}

} // namespace

TEST(StitchingRun, FileEntry_ListOfEightGridFiles_WritesTheStitchedSurfaceOrRefuses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Ellipsoid e;
    e.cx = 1.5;
    const Views v = eightViews(e);
    QByteArray list;
    for (size_t i = 0; i < v.grids.size(); ++i) {
        const QString name = dir.filePath(QStringLiteral("view%1.txt").arg(i));
        writeGridFile(name, v.grids[i]);
        // A line of the list has three fields parted by blanks: the grid file, the view angle and
        // the word none.
        list += QFile::encodeName(name) + " " + QByteArray::number(v.angles[i]) + " none\n";
    }
    const QString listPath = dir.filePath(QStringLiteral("list.txt"));
    {
        // Leaving the block closes the file and flushes its buffer before the stitcher opens it by
        // name.
        QFile f(listPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(list);
    }
    const QString out = dir.filePath(QStringLiteral("surface.xmsh"));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    grid2stitched s;
    const int rc = s.makeStitchedMeshFromGrids(listPath, out, 20, grid2stitched::XMSH);
    grid2stitched other;
    // The value 2 is no supported output type, so the run ends with -1 and leaves no file.
    const int rcType = other.makeStitchedMeshFromGrids(listPath, dir.filePath(QStringLiteral("x.out")), 20,
                                                       static_cast<grid2stitched::OUTPUT_TYPE>(2));
    // An export that cannot be written is a failed run.
    grid2stitched unwritable;
    const int rcWrite = unwritable.makeStitchedMeshFromGrids(listPath, dir.filePath(QStringLiteral("none/s.wrl")), 20,
                                                             grid2stitched::VRML);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string text = testing::internal::GetCapturedStdout();
    // The checks wait until both captures have ended, since an assertion that returned earlier
    // would leave the streams captured.
    ASSERT_EQ(rc, 1);
    EXPECT_NE(text.find("writing output to file\n"), std::string::npos);
    expectOnEllipsoid(e, s.resultMesh.vertices, 0.2, 0.4); // the grids went through "%f" text
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray xmsh = written.readAll();
    EXPECT_TRUE(xmsh.contains(QByteArray::number(static_cast<qulonglong>(s.resultMesh.vertices.size()))));
    EXPECT_EQ(rcType, -1);
    EXPECT_EQ(rcWrite, -1);
    EXPECT_NE(err.find("\noutput type no 2 is not supported\n"), std::string::npos);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.out"))));

    // Two views in the list: refused before any registration.
    const QString shortList = dir.filePath(QStringLiteral("short.txt"));
    {
        QFile f(shortList);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The inner search finds the first line end and the outer one the second; the + 1 keeps
        // it, so two whole lines remain.
        f.write(list.left(list.indexOf('\n', list.indexOf('\n') + 1) + 1));
    }
    testing::internal::CaptureStderr();
    // The output name differs from the first run's, so that run's file cannot be taken for this
    // one's.
    EXPECT_EQ(grid2stitched().makeStitchedMeshFromGrids(shortList, out + "2", 20, grid2stitched::VRML), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("at least three views"), std::string::npos);
    EXPECT_FALSE(QFile::exists(out + "2"));
}

TEST(StitchingRun, ConsistentGridAndBottomToTop_OffSurfacePointsAndEmptySilhouettes)
{
    // Points of the moving grid more than 2.5 off the installed reference surface become
    // background; the rest stay as they were.
    Ellipsoid e;
    VdGridData<double> ref = viewGrid(e, 0.0), grid = ref;
    // The first point is lifted beyond the limit of 2.5 and the second stays within it, which
    // covers both sides of the rule.
    grid.dataAt(32, 48).z += 3.0;
    grid.dataAt(30, 40).z += 2.0;
    std::vector<Point3D<double>> none;
    grid2stitched s;
    VdGridData<double> out;
    {
        // The reference surface is shared state, so the lock is held from installing it until the
        // grid has been compared; another user could otherwise replace it in between. The end of
        // the block releases the lock.
        auto lock = SurfaceRegistration::lockSharedState();
        SurfaceRegistration::setupGlobalVariables(ref, none);
        s.makeConsistentGrid(grid, out, RTmatrix<double>::identity(), RTmatrix<double>::identity(), 0.0);
    }
    EXPECT_EQ(out.getData(32, 48).z, 0.0);
    // A point that is kept retains its own height, lift included; it is not pulled onto the
    // reference.
    EXPECT_EQ(out.getData(30, 40).z, grid.getData(30, 40).z);
    size_t removed = 0;
    // The sum counts changes between background and surface in either direction, so 1 also means
    // that no background point was filled.
    for (size_t k = 0; k < out.count(); ++k)
        removed += (out.points[k].z == 0) != (grid.points[k].z == 0);
    EXPECT_EQ(removed, 1u);

    // Views that hold only background give empty silhouettes: no transform, −1.
    VdGridData<double> empty = ref;
    for (auto& p : empty.points)
        p.z = 0;
    // The steps are called directly here, so the members they work on are set by hand. viewAngles
    // is filled before setAngleIndices, which takes no argument and so depends on what the object
    // already holds.
    s.registrationGrids.assign(8, empty);
    s.viewMatrices.assign(8, RTmatrix<double>::identity());
    s.viewAngles = {0, 45, 90, 135, 180, 225, 270, 315};
    s.setAngleIndices();
    RTmatrix<double> B = RTmatrix<double>::identity();
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.calculateBottomToTopShift(B), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(B.isIdentity());
    // The second step gets empty meshGrids as well and gives up with -1, like the first.
    s.meshGrids.assign(8, empty);
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.calculateTheRTmatrices(), -1);
    testing::internal::GetCapturedStdout();
}
