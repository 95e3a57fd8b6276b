// The skin's polynomial fit on a real worker thread: a closed ellipsoid gives 84 coefficients, a
// zero adjustment and a tiled zero set on the ellipsoid, with its steps in the activity log;
// bodies without volume fail the run.

#include "CMouseAtlasMeshCoeffThread.h"

#include "AtlasTestMeshes.h"
#include "CorrectionTestSupport.h"

#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {

/// Runs the fit on \a mesh and waits at most two minutes; false when it did not end.
bool runFit(CMouseAtlasMeshCoeffThread& thread)
{
    CAutoProgressUpdate progress{QString()};
    thread.setProgressUpdateThread(&progress);
    thread.start();
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    while (!(ended = thread.wait(50)) && clock.elapsed() < 120000)
        QCoreApplication::processEvents();
    // What the fit's thread wrote (its result, the progress object on this stack) is read here
    // after the wait, as the program's own waits do.
    if (ended)
        hxtoolkit::acceptWorkerEnd(thread);
    return ended;
}

} // namespace

TEST(AtlasFit, Run_ClosedEllipsoid_CoefficientsAndTiledZeroSetOnTheSkin)
{
    corrtest::LogCapture log;
    C3DMesh skin{QStringLiteral("skin")};
    const double a = 50.0, b = 31.7, c = 21.3;
    ASSERT_TRUE(atlastest::load(skin, atlastest::ellipsoid(a, b, c, 37, 53)));
    CMouseAtlasMeshCoeffThread thread(&skin);
    ASSERT_TRUE(runFit(thread)) << "the fit did not end in time";
    ASSERT_TRUE(thread.getResult());
    // Each step reaches the activity log and the status bar as the progress shows it.
    for (const char* step : {"Preprocess mesh for implicit mesh generation...", "Solving matrix equations for coeffecients...",
                             "Mesh Coefficients Succesfully Generated!"})
        EXPECT_TRUE(log.contains(QStringLiteral("Import Organ Atlas -> Calculating Mesh Coefficients: ") + QLatin1String(step), 16))
            << step;
    EXPECT_EQ(thread.getAdjustVector(), (std::vector<double>{0.0, 0.0, 0.0}));
    const std::vector<double> coeffs = thread.getPolynomialVector();
    ASSERT_EQ(coeffs.size(), 84u);
    EXPECT_TRUE(std::any_of(coeffs.begin(), coeffs.end(), [](double d) { return d != 0.0; }));
    ASSERT_EQ(thread.getPolynomialMesh(), &skin);
    ASSERT_GT(skin.getNumOfVertices(), 100u);
    ASSERT_GT(skin.getNumOfTriangles(), 100u);
    // The extent of 100 gives a step of 1: the polynomial's zero set follows the skin to within a
    // few steps (a degree-6 polynomial smooths the squeezed side's crease), none far off it.
    std::vector<double> dist;
    for (unsigned long v = 0; v < skin.getNumOfVertices(); ++v) {
        double x = 0, y = 0, z = 0;
        skin.getVertex(v, x, y, z);
        const double by = y < 0.0 ? 0.87 * b : b;
        const double r = std::sqrt(x * x / (a * a) + y * y / (by * by) + z * z / (c * c));
        // Distance along the ray from the centre.
        dist.push_back(std::abs(r - 1.0) * std::sqrt(x * x + y * y + z * z) / std::max(r, 1e-9));
    }
    std::sort(dist.begin(), dist.end());
    EXPECT_LE(dist[dist.size() / 2], 2.0) << "median";
    EXPECT_LE(dist.back(), 8.0) << "largest";
}

TEST(AtlasFit, Run_NoVolumeOrNoMesh_FailsWithoutCoefficients)
{
    // A flat sheet encloses no body: the voxel passes come out empty.
    C3DMesh sheet{QStringLiteral("skin")};
    const float v[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const unsigned int t[2][3] = {{0, 1, 2}, {0, 2, 3}};
    ASSERT_TRUE(sheet.loadData(&v[0][0], 4, &t[0][0], 2, DiffColor{0.8f, 0.8f, 0.8f}));
    CMouseAtlasMeshCoeffThread flat(&sheet);
    ASSERT_TRUE(runFit(flat));
    EXPECT_FALSE(flat.getResult());

    CMouseAtlasMeshCoeffThread none(nullptr);
    ASSERT_TRUE(runFit(none));
    EXPECT_FALSE(none.getResult());
    EXPECT_TRUE(none.getPolynomialVector().empty());
}
