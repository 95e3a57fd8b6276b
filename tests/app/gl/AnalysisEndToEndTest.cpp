// The analysis plug-ins in the real program: a copy of the program in a prefix of its own whose
// plug-in folder holds the test analysis palette and, in "Analysismethods", the test solver. Log
// in, open a generated sequence of two acquisitions with its surface, Tools > Test
// Reconstruction: the "Data Preview" tab shows both images over their photographs, and its
// "Reconstruct" button makes the palette reconstruct on its thread with the solver it found, show
// the result as "Original" and save it into the sequence's "XML" folder; a second run of the
// program loads the saved result back.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"

#include "hxcore/scene3d/C3DMesh.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>

using apptest::ProgramProcess;
using apptest::logIn;

namespace {

using apptest::kStartLimitMs;
using apptest::kStepLimitMs;

/// A dome over the middle of the field of view: radius 30 mm, 15 mm high, its rim at z = 0.
bool writeDome(const QString& strPath)
{
    std::vector<float> vecVertices{0.0f, 0.0f, 15.0f};
    std::vector<unsigned int> vecTriangles;
    const int nRings = 8, nSectors = 24;
    for (int r = 1; r <= nRings; ++r)
        for (int s = 0; s < nSectors; ++s) {
            const double dRadius = 30.0 * r / nRings, dAngle = 2.0 * M_PI * s / nSectors;
            vecVertices.push_back(float(dRadius * std::cos(dAngle)));
            vecVertices.push_back(float(dRadius * std::sin(dAngle)));
            vecVertices.push_back(float(15.0 * (1.0 - (dRadius / 30.0) * (dRadius / 30.0))));
        }
    auto index = [&](int r, int s) { return r == 0 ? 0u : unsigned(1 + (r - 1) * nSectors + (s % nSectors)); };
    for (int r = 0; r < nRings; ++r)
        for (int s = 0; s < nSectors; ++s) {
            if (r > 0)
                vecTriangles.insert(vecTriangles.end(), {index(r, s), index(r + 1, s), index(r + 1, s + 1),
                                                         index(r, s), index(r + 1, s + 1), index(r, s + 1)});
            else
                vecTriangles.insert(vecTriangles.end(), {0u, index(1, s), index(1, s + 1)});
        }
    C3DMesh oMesh(QStringLiteral("surface"));
    return oMesh.loadData(vecVertices.data(), vecVertices.size() / 3, vecTriangles.data(), vecTriangles.size() / 3,
                          DiffColor{0.6f, 0.6f, 0.6f})
           && oMesh.export2STL(QFile::encodeName(strPath).constData());
}

/// The program copied into \a strPrefix/bin beside the build's content, with the analysis test
/// plug-ins as its only plug-ins; the copy's path, empty when something could not be placed.
QString programInPrefix(const QString& strPrefix)
{
#if defined(HX_TEST_ANALYSIS_PLUGIN_DIR) && defined(HX_TEST_PLUGIN_DIR)
    const QString strProgram = apptest::programPath();
    const QString strShare = QFileInfo(strProgram).absolutePath() + QStringLiteral("/../share");
    const QString strPlugins = QStringLiteral(HX_TEST_ANALYSIS_PLUGIN_DIR);
    const QString strTarget = strPrefix + QStringLiteral("/bin/Helvix");
    const bool bPlaced = QDir().mkpath(strPrefix + QStringLiteral("/bin"))
                         && QDir().mkpath(strPrefix + QStringLiteral("/plugins/Analysismethods"))
                         && QFile::copy(strProgram, strTarget)
                         && QFile::link(QFileInfo(strShare).canonicalFilePath(), strPrefix + QStringLiteral("/share"))
                         && QFile::copy(strPlugins + QStringLiteral("/libhxtestanalysispalette.so"),
                                        strPrefix + QStringLiteral("/plugins/libhxtestanalysispalette.so"))
                         && QFile::copy(strPlugins + QStringLiteral("/Analysismethods/libhxtestbtomsolver.so"),
                                        strPrefix + QStringLiteral("/plugins/Analysismethods/libhxtestbtomsolver.so"))
                         // A plug-in of another interface under a solver's name: not taken.
                         && QFile::copy(QStringLiteral(HX_TEST_PLUGIN_DIR) + QStringLiteral("/libhxtestotherplugin.so"),
                                        strPrefix + QStringLiteral("/plugins/Analysismethods/libbtomother.so"));
    return bPlaced ? strTarget : QString();
#else
    Q_UNUSED(strPrefix);
    return QString();
#endif
}

/// File > Open of \a path, then the window named \a strWindow; its id, 0 when it did not come.
unsigned long openSequence(ProgramProcess& program, unsigned long main, qint64 pid, const QString& path,
                           const QString& strWindow)
{
    if (!apptest::openFile(program, main, pid, path))
        return 0;
    const unsigned long window = program.waitForWindow(QStringLiteral("^") + strWindow + QStringLiteral("$"), kStepLimitMs, pid);
    // The window comes up while the members still load behind the load's progress, which holds the
    // program's other windows and ends with the sequence window made the active one: the user's next
    // step comes once the progress is gone.
    if (window != 0 && !program.waitForWindowGone(QStringLiteral("^Loading Sequence\\.\\.\\.$"), kStartLimitMs, pid))
        return 0;
    return window;
}

QString logText(const ProgramProcess& program)
{
    QFile oFile(program.activityLog());
    return oFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(oFile.readAll()) : QString();
}

/// Waits until the activity log holds \a strText; whether it came.
bool waitForLog(const ProgramProcess& program, const QString& strText, int nTimeoutMs)
{
    QElapsedTimer oClock;
    oClock.start();
    while (oClock.elapsed() < nTimeoutMs) {
        if (logText(program).contains(strText))
            return true;
        QThread::msleep(200);
    }
    return false;
}

/// Tools > the last item (the palette's action follows the program's own items), until the log
/// shows \a strText.
bool runLastToolsItem(ProgramProcess& program, unsigned long main, qint64 pid, const QString& strText)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        apptest::openMenu(program, main, pid, QStringLiteral("alt+t"));
        program.rawKeys(QStringLiteral("Up"));
        program.rawKeys(QStringLiteral("Return"));
        if (waitForLog(program, strText, kStepLimitMs))
            return true;
        program.rawKeys(QStringLiteral("Escape"));
    }
    return false;
}

/// The "Original" line of the palette: voxel count, voxel size and flux-weighted centre.
struct Original {
    int nVoxels = -1;
    double dSize = 0.0;
    double adCentre[3] = {0.0, 0.0, 0.0};
};

Original lastOriginal(const ProgramProcess& program)
{
    const QRegularExpression oLine(QStringLiteral(
        "Test Analysis: Original (\\d+) voxels of size ([0-9.]+), centre (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+)"));
    Original o;
    auto it = oLine.globalMatch(logText(program));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        o.nVoxels = m.captured(1).toInt();
        o.dSize = m.captured(2).toDouble();
        for (int k = 0; k < 3; ++k)
            o.adCentre[k] = m.captured(3 + k).toDouble();
    }
    return o;
}

} // namespace

TEST(AnalysisEndToEndTest, TestReconstruction_SolverFromAnalysismethods_OriginalUnderTheSpotSavedAndReloaded)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    QTemporaryDir oPrefix;
    const QString strProgram = programInPrefix(oPrefix.path());
    ASSERT_FALSE(strProgram.isEmpty()) << "the program and the analysis plug-ins could not be placed";

    ProgramProcess program;
    program.setProgram(strProgram);
    program.addUser(QStringLiteral("ABC"));
    hxacqgen::AcquisitionSpec oSpec, oSecond;
    oSpec.nSize = oSecond.nSize = 64;
    oSecond.strClickNumber = QStringLiteral("ABC20250303140610");
    const QString strSequence = hxacqgen::writeSequence(program.home() + QStringLiteral("/acquisitions"),
                                                        QStringLiteral("ABC_TOM"), {oSpec, oSecond});
    ASSERT_FALSE(strSequence.isEmpty());
    ASSERT_TRUE(writeDome(strSequence + QStringLiteral("/surface.stl")));
    const QString strResult = strSequence + QStringLiteral("/XML/BTOM_1.xml");

    for (int nRun = 0; nRun < 2; ++nRun) {
        QProcess* process = program.start();
        const qint64 pid = process->processId();
        const unsigned long main = logIn(program, pid);
        ASSERT_NE(main, 0u) << "the main window did not come up (run " << nRun << "); the program's windows:\n"
                            << program.describeWindows(pid).toStdString();
        ASSERT_TRUE(waitForLog(program, QStringLiteral("Test Analysis: solver NNLS from libhxtestbtomsolver.so"), kStepLimitMs))
            << "the palette did not find its solver";
        EXPECT_TRUE(logText(program).contains(QStringLiteral("Test Analysis: not a solver plug-in: libbtomother.so")));
        ASSERT_NE(openSequence(program, main, pid, strSequence + QStringLiteral("/SequenceInfo.txt"), QStringLiteral("ABC_TOM")), 0u)
            << "the sequence window did not come up";
        if (nRun == 0) {
            ASSERT_TRUE(runLastToolsItem(program, main, pid, QStringLiteral("Test Analysis: Reconstruct button ")))
                << logText(program).right(2000).toStdString();
            EXPECT_TRUE(logText(program).contains(
                QStringLiteral("Test Analysis: Data Preview shows 2 thumbnails, 2 over their photographs")))
                << logText(program).right(2000).toStdString();
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("Reconstruct button shown at (-?\\d+) (-?\\d+)")).match(logText(program));
            ASSERT_TRUE(m.hasMatch()) << logText(program).right(2000).toStdString();
            // The user presses "Reconstruct" in the tab.
            bool bSaved = false;
            for (int i = 0; i < 3 && !bSaved; ++i) {
                program.xdotool({QStringLiteral("mousemove"), m.captured(1), m.captured(2)});
                program.xdotool({QStringLiteral("click"), QStringLiteral("1")});
                bSaved = waitForLog(program, QStringLiteral("Test Analysis: saved "), kStepLimitMs);
            }
            ASSERT_TRUE(bSaved) << logText(program).right(2000).toStdString();
            EXPECT_TRUE(logText(program).contains(QStringLiteral("Test Analysis: Data Preview: Reconstruct with 2 filter sizes")));
            EXPECT_TRUE(logText(program).contains(QStringLiteral("Test Analysis: reconstruction enabled")));
        } else {
            ASSERT_TRUE(runLastToolsItem(program, main, pid, QStringLiteral("Test Analysis: loaded ")))
                << logText(program).right(2000).toStdString();
        }

        // The palette notes the scene's source after the save or load: wait for this run's note.
        QElapsedTimer oClock;
        oClock.start();
        while (logText(program).count(QStringLiteral("Test Analysis: Original ")) < nRun + 1 && oClock.elapsed() < kStepLimitMs)
            QThread::msleep(200);
        const Original o = lastOriginal(program);
        EXPECT_GT(o.nVoxels, 0) << "run " << nRun;
        EXPECT_DOUBLE_EQ(o.dSize, 3.0);
        // The spot lies in the middle of the image, over the dome's top.
        EXPECT_LE(std::abs(o.adCentre[0]), o.dSize) << "run " << nRun;
        EXPECT_LE(std::abs(o.adCentre[1]), o.dSize) << "run " << nRun;
        EXPECT_GT(o.adCentre[2], 0.0);
        EXPECT_TRUE(QFileInfo::exists(strResult));
        if (nRun == 0) {
            // After the reconstruction the palette shows the measured, simulated and error maps.
            EXPECT_NE(program.waitForWindow(QStringLiteral("^Photon Density Maps$"), kStepLimitMs, pid), 0u);
            EXPECT_TRUE(waitForLog(program,
                                   QStringLiteral("Test Analysis: photon density maps: 3 of 3 map cells painted, "
                                                  "kinds Measured, Simulated, % Error"),
                                   kStepLimitMs))
                << logText(program).right(2000).toStdString();
        }
        process->kill();
        ProgramProcess::waitForExit(process, kStepLimitMs);
    }
    EXPECT_EQ(logText(program).count(QStringLiteral("Test Analysis: loaded ")), 1) << logText(program).toStdString();
    EXPECT_EQ(logText(program).count(QStringLiteral("Test Analysis: saved ")), 1);
}
