// The CT page's rules from tables (subject thresholds, down-sampling factors, preview colours) and
// the CT surface worker on generated volumes: the surface of a ball where its voxels cross the
// level, the clean-up lines it prints, and what a stop request leaves out.

#include "ct/CTSurfaceRecon.h"
#include "ct/VolumeThreshold.h"

#include "hxmeshvolume/volume/ScalarVolume.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

/// A cube of n³ voxels holding a ball of radius r voxels (value 200) on 0, x fastest.
std::vector<unsigned char> ballVolume(int n, double r)
{
    // The first factor is widened to size_t, so the whole product is computed in that type and not
    // in int.
    std::vector<unsigned char> vec(size_t(n) * n * n, 0);
    // The centre lies midway between the first and last index. For an even n it falls between
    // voxels (n = 32 gives 15.5), which keeps the ball symmetric.
    const double c = (n - 1) / 2.0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if ((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c) <= r * r)
                    vec[size_t(x) + size_t(n) * (size_t(y) + size_t(n) * size_t(z))] = 200;
    return vec;
}

/// Runs the worker to its end and returns what it printed.
std::string runAndCapture(CTSurfaceRecon& oThread)
{
    testing::internal::CaptureStdout();
    oThread.start();
    // Waits for the worker before the capture is closed; otherwise late lines would be missed and
    // the callers would read m_oMesh while it is still being built.
    hxtoolkit::finishWorker(oThread, QStringLiteral("Test: the worker"));
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(CTSurfaceRules, SubjectThresholds_FromTheBaseThreshold)
{
    // The mouse rows fit 0.7 of the base, cut to an integer, plus one: 255 gives 178.5, then 178,
    // then 179, and 0 gives 1. The capitals in one row change nothing, and the phantom keeps its
    // base.
    const struct {
        const char* pszSubject;
        int nBase;
        int nThreshold;
    } aCases[] = {{"Nude Mouse", 100, 71}, {"Fur Mouse", 100, 71}, {"FAT MOUSE", 100, 71}, {"Phantom", 100, 100},
                  {"Nude Mouse", 255, 179}, {"Nude Mouse", 0, 1},  {"Phantom", 0, 0},      {"", 37, 37}};
    for (const auto& c : aCases) {
        // Deleted through the base, as the palette's tables delete them.
        std::unique_ptr<VolumeThreshold> p(
            makeSubjectThreshold(QString::fromLatin1(c.pszSubject), static_cast<unsigned char>(c.nBase)));
        EXPECT_EQ(int(p->threshold), c.nThreshold) << c.pszSubject << " at " << c.nBase;
    }
}

TEST(CTSurfaceRules, DownsampleFactors_RowsAndAutoSpacings)
{
    const int aRows[] = {1, 2, 4, 8, 0};
    for (int nRow = 0; nRow < 5; ++nRow)
        EXPECT_EQ(downsampleFactorOfRow(nRow), aRows[nRow]) << nRow;
    // The limits are inclusive where tested: 0.15 still gives 4 and 0.3 still gives 2, while 0.31
    // already gives 1. Finer voxels are reduced more.
    const struct {
        double dSpacing;
        int nFactor;
    } aAuto[] = {{0.05, 4}, {0.1, 4}, {0.15, 4}, {0.2, 2}, {0.3, 2}, {0.31, 1}, {0.5, 1}};
    for (const auto& c : aAuto)
        EXPECT_EQ(autoDownsampleFactor(c.dSpacing), c.nFactor) << c.dSpacing;
}

TEST(CTSurfaceRules, PreviewTables_MagentaFromTheThreshold)
{
    // The alpha grows with the threshold as t / 10 + 1 in integers: 37 gives 4, 255 gives 26 and 0
    // gives 1, so it is never fully transparent.
    const struct {
        int t;
        int nAlpha;
    } aCases[] = {{37, 4}, {255, 26}, {0, 1}};
    for (const auto& c : aCases) {
        unsigned char aVolume[1024];
        // The filler 7 is neither a colour byte nor an alpha expected below, so an entry the
        // function leaves unwritten fails the check.
        std::fill(aVolume, aVolume + 1024, 7);
        previewVolumeTable(static_cast<unsigned char>(c.t), aVolume);
        for (int i = 0; i < 256; ++i) {
            const unsigned char* p = aVolume + 4 * i;
            if (i < c.t)
                EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) << c.t << " entry " << i;
            else
                EXPECT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 255 && p[3] == c.nAlpha) << c.t << " entry " << i;
        }
    }
    // Slice colours: entries from the threshold on turn magenta and keep their alpha; those below stay.
    unsigned char aSlice[1024];
    // 251 is no multiple of the four bytes of an entry, so the bytes, alpha included, differ from
    // one entry to the next and a shifted or swapped entry shows up.
    for (int i = 0; i < 1024; ++i)
        aSlice[i] = static_cast<unsigned char>(i % 251);
    // markSliceTable changes the table in place, so the comparison needs a copy taken first.
    const std::vector<unsigned char> vecBefore(aSlice, aSlice + 1024);
    markSliceTable(200, aSlice);
    for (int i = 0; i < 256; ++i) {
        const unsigned char* p = aSlice + 4 * i;
        if (i < 200) {
            EXPECT_TRUE(std::equal(p, p + 4, vecBefore.begin() + 4 * i)) << i;
        } else {
            EXPECT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 255) << i;
            EXPECT_EQ(p[3], vecBefore[size_t(4 * i + 3)]) << i;
        }
    }
}

TEST(CTSurfaceWorker, IsoLevel_TruncatedToItsLowEightBits)
{
    // The fraction is dropped and the rest wraps at 256 instead of stopping at 255: 300 - 256 =
    // 44, and 256 becomes level 0.
    const struct {
        double dValue;
        int nLevel;
    } aCases[] = {{127.9, 127}, {256.0, 0}, {300.0, 44}, {0.0, 0}, {255.0, 255}};
    for (const auto& c : aCases)
        EXPECT_EQ(int(CTSurfaceRecon::isoLevel(c.dValue)), c.nLevel) << c.dValue;
}

TEST(CTSurfaceWorker, Ball_SurfaceAtItsRadiusInPhysicalCoordinates)
{
    const int n = 32;
    const double r = 10.0, dSpacing = 0.5;
    // With its centre at 15.5 and radius 10, the ball spans 5.5 to 25.5 and stays clear of the
    // volume's faces, so its surface is closed. The buffer lives until after the worker has ended.
    std::vector<unsigned char> vec = ballVolume(n, r);
    ScalarVolume oVolume(vec.data(), n, n, n, dSpacing, dSpacing, dSpacing);
    IA3D::mesh::_Point oOrigin(-5.0, 2.0, 10.0);
    CTSurfaceRecon oThread(oVolume, oOrigin, 100.0);
    const std::string strOut = runAndCapture(oThread);
    // Without the clean-ups the worker prints nothing.
    EXPECT_EQ(strOut, std::string());
    const IA3D::mesh& m = oThread.m_oMesh;
    // These must be fatal: with no points, dMin would stay 1e9 and dMax 0, and both radius checks
    // below would pass.
    ASSERT_GT(m.get_num_points(), 500u);
    ASSERT_GT(m.get_num_triangles(), 1000u);
    // The centre in physical units, 15.5 * 0.5 = 7.75, measured from the origin; in x it lies at
    // -5 + 7.75 = 2.75.
    const double c = (n - 1) / 2.0 * dSpacing;
    double dMin = 1e9, dMax = 0.0;
    for (const auto& p : m.points) {
        const double d = std::sqrt((p.x - oOrigin.x - c) * (p.x - oOrigin.x - c) + (p.y - oOrigin.y - c) * (p.y - oOrigin.y - c)
                                   + (p.z - oOrigin.z - c) * (p.z - oOrigin.z - c));
        dMin = std::min(dMin, d);
        dMax = std::max(dMax, d);
    }
    // The surface lies between the last voxel inside and the first outside.
    EXPECT_GT(dMin, (r - 1.0) * dSpacing);
    // Together the bounds are 4.5 and 5.5. A mesh left in voxel units, or one without the origin
    // added, would fall outside them.
    EXPECT_LT(dMax, (r + 1.0) * dSpacing);
    // The expected value goes through float because a plain double quotient can differ from it by
    // about 3e-8, far more than the tolerance of 1e-12.
    EXPECT_NEAR(m.get_color().red, double(float(139.0 / 255.0)), 1e-12);
    EXPECT_NEAR(m.get_color().green, double(float(69.0 / 255.0)), 1e-12);
    EXPECT_NEAR(m.get_color().blue, double(float(19.0 / 255.0)), 1e-12);
    EXPECT_DOUBLE_EQ(m.get_color().opacity, 1.0);
}

TEST(CTSurfaceWorker, SingleSurface_PrintsTheCountsOfEveryCleanUp)
{
    const int n = 24;
    std::vector<unsigned char> vec = ballVolume(n, 7.0);
    ScalarVolume oVolume(vec.data(), n, n, n, 1.0, 1.0, 1.0);
    IA3D::mesh::_Point oOrigin(0, 0, 0);
    CTSurfaceRecon oThread(oVolume, oOrigin, 100.0);
    // Set before the worker starts, since the clean-ups depend on it while it runs.
    oThread.m_bSingleSurface = true;
    const QString strOut = QString::fromStdString(runAndCapture(oThread));
    // Skipping empty parts drops the piece after the final newline, so 6 means the initial counts
    // and five clean-up lines.
    const QStringList lstLines = strOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lstLines.size(), 6) << strOut.toStdString();
    EXPECT_TRUE(lstLines[0].startsWith(QStringLiteral("Initial Mesh: NP="))) << lstLines[0].toStdString();
    const char* const aSteps[] = {"Remove not connected elements ", "Remove invalid elements ", "Remove repeated elements ",
                                  "Remove same points ", "Remove isolated vertices "};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(lstLines[i + 1].startsWith(QString::fromLatin1(aSteps[i]))) << lstLines[i + 1].toStdString();
    // The last line holds the final counts of the mesh.
    EXPECT_TRUE(lstLines[5].endsWith(QStringLiteral("NP=%1, NE=%2")
                                         .arg(oThread.m_oMesh.get_num_points())
                                         .arg(oThread.m_oMesh.get_num_triangles())))
        << lstLines[5].toStdString();
    // Shows that the clean-ups kept the ball; an emptied mesh would also match its own last line.
    EXPECT_GT(oThread.m_oMesh.get_num_points(), 100u);
}

TEST(CTSurfaceWorker, EmptyAndFlatVolumes_GiveNoSurface)
{
    // Nothing crosses the level: an empty mesh, and every clean-up line shows it empty.
    {
        // All voxels are 10, below the level of 100.
        std::vector<unsigned char> vec(16 * 16 * 16, 10);
        ScalarVolume oVolume(vec.data(), 16, 16, 16, 1.0, 1.0, 1.0);
        IA3D::mesh::_Point oOrigin(0, 0, 0);
        CTSurfaceRecon oThread(oVolume, oOrigin, 100.0);
        oThread.m_bSingleSurface = true;
        const QString strOut = QString::fromStdString(runAndCapture(oThread));
        EXPECT_EQ(oThread.m_oMesh.get_num_points(), 0u);
        EXPECT_TRUE(strOut.startsWith(QStringLiteral("Initial Mesh: NP=0, NE=0\n"))) << strOut.toStdString();
        EXPECT_EQ(strOut.count(QStringLiteral("NP=0, NE=0")), 6) << strOut.toStdString();
    }
    // One voxel along an axis: no cells along it.
    {
        std::vector<unsigned char> vec = ballVolume(16, 5.0);
        ScalarVolume oVolume(vec.data(), 16, 16, 1, 1.0, 1.0, 1.0);
        IA3D::mesh::_Point oOrigin(0, 0, 0);
        CTSurfaceRecon oThread(oVolume, oOrigin, 100.0);
        runAndCapture(oThread);
        EXPECT_EQ(oThread.m_oMesh.get_num_points(), 0u);
    }
}

TEST(CTSurfaceWorker, StopRequested_NoCleanUpRuns)
{
    const int n = 24;
    std::vector<unsigned char> vec = ballVolume(n, 7.0);
    ScalarVolume oVolume(vec.data(), n, n, n, 1.0, 1.0, 1.0);
    IA3D::mesh::_Point oOrigin(0, 0, 0);
    CTSurfaceRecon oThread(oVolume, oOrigin, 100.0);
    oThread.m_bSingleSurface = true;
    // Requested before the start, so the result does not depend on timing. It also requires that
    // starting the worker does not clear the request.
    oThread.requestStop();
    const QString strOut = QString::fromStdString(runAndCapture(oThread));
    // The counts line comes, no clean-up line follows.
    EXPECT_TRUE(strOut.startsWith(QStringLiteral("Initial Mesh: NP="))) << strOut.toStdString();
    // m_bSingleSurface is on, so the missing lines come from the stop request and not from
    // clean-ups that were switched off.
    EXPECT_FALSE(strOut.contains(QStringLiteral("Remove"))) << strOut.toStdString();
}
