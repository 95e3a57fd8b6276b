// Fluorescence tomography in the real program on an X server of its own, reached as a user
// reaches it: log in, File > Open of a generated transillumination fluorescence sequence, File >
// Import > 3D Surface... of its slab, the tool palette's "QTOM 3D Reconstruction", Reconstruct
// through the data preview, the source in the 3D view, Save of "QTOM_1" from the Results tab the
// run leaves shown; after a restart Load brings the same rows back, and the solver's parameter
// panel with a list opened does not keep File > Exit from ending the program cleanly.
//
// The palette is driven by pointer clicks at the places its form puts the controls (the tool
// palette comes up at a fixed place on the fresh account); every click is checked by what it
// brings.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXFluoTomoGenerator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointF>
#include <QRegularExpression>
#include <QThread>

using apptest::ProgramProcess;
using apptest::logIn;

namespace {

using apptest::kStartLimitMs;
using apptest::kStepLimitMs;
constexpr int kRunLimitMs = 240000;
using apptest::kRetryLimitMs;

using apptest::waitUntil;
using apptest::waitUntilSettled;

using apptest::fileText;

bool clickAt(ProgramProcess& program, unsigned long window, const QPoint& at)
{
    return apptest::clickIn(program, window, at.x(), at.y());
}


/// The yield-weighted centre of the source voxels a saved result file holds (x, y, z and yield
/// as little-endian floats, hexadecimal), and the share of the yield within 2.5 mm of the
/// strongest voxel; false when the file holds no voxel.
bool sourceCentre(const QString& strResult, double adCentre[3], double& dShare)
{
    const QRegularExpressionMatch oMatch =
        QRegularExpression(QStringLiteral("<HX3\\.0\\.QTOM\\.Volume Text\\.Data=\"([0-9A-Fa-f]+)\"")).match(strResult);
    if (!oMatch.hasMatch())
        return false;
    const QByteArray oBytes = QByteArray::fromHex(oMatch.captured(1).toLatin1());
    std::vector<std::array<float, 4>> voxels(size_t(oBytes.size()) / sizeof(std::array<float, 4>));
    std::memcpy(voxels.data(), oBytes.constData(), voxels.size() * sizeof(std::array<float, 4>));
    double dTotal = 0.0;
    adCentre[0] = adCentre[1] = adCentre[2] = 0.0;
    const std::array<float, 4>* pPeak = nullptr;
    for (const auto& v : voxels) {
        if (!(v[3] > 0.0f))
            continue;
        for (int k = 0; k < 3; ++k)
            adCentre[k] += double(v[k]) * v[3];
        dTotal += v[3];
        if (!pPeak || v[3] > (*pPeak)[3])
            pPeak = &v;
    }
    if (!(dTotal > 0.0))
        return false;
    double dNear = 0.0;
    for (const auto& v : voxels)
        if (v[3] > 0.0f
            && std::hypot(std::hypot(double(v[0] - (*pPeak)[0]), double(v[1] - (*pPeak)[1])), double(v[2] - (*pPeak)[2])) <= 2.5 + 1e-3)
            dNear += v[3];
    for (int k = 0; k < 3; ++k)
        adCentre[k] /= dTotal;
    dShare = dNear / dTotal;
    return true;
}

} // namespace

TEST(FluorescenceTomographyEndToEndTest, Program_ReconstructSaveRestartLoad_SourceShownAndRowsBack)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    // An advanced user: File > Import offers "3D Surface...".
    apptest::advancedUser(program, QStringLiteral("ABC"));
    const QString folder =
        hxacqgen::writeFluorescenceTomography(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("QTOMSEQ"));
    ASSERT_FALSE(folder.isEmpty());
    const QString index = folder + QStringLiteral("/XML/QTOM.txt");

    QString resultFile, savedBytes;
    QPointF centres[2];
    for (int nRun = 0; nRun < 2; ++nRun) {
        // "QTOM 3D Reconstruction" joins the tool palette below the image palettes; a click on its
        // caption opens it with the nine images.
        const apptest::TomographyPaletteRun run = apptest::openTomographyPalette(
            program, folder, QStringLiteral("QTOMSEQ"), QPoint(100, 129), QStringLiteral("QTOM"), kStepLimitMs);
        ASSERT_NE(run.window, 0u);
        ASSERT_NE(run.palette, 0u);
        QProcess* process = run.process;
        const qint64 pid = run.pid;
        const unsigned long main = run.main;
        const unsigned long window = run.window;
        const unsigned long palette = run.palette;
        if (nRun == 0) {
            // Reconstruct: the data preview opens in the sequence window with the images and, in
            // one-click mode, starts the run with its median filter; the run ends with the status
            // "QTOM reconstruction successful." and the palette showing its Results tab.
            ASSERT_TRUE(clickAt(program, palette, QPoint(230, 465)));
            ASSERT_TRUE(waitUntil([&] { return fileText(program.activityLog()).contains(QLatin1String("QTOM reconstruction successful.")); },
                                  kRunLimitMs))
                << fileText(program.activityLog()).right(3000).toStdString();
            waitUntilSettled(program, palette);
            // A click on the Results tab changes nothing: the run left it shown. The pointer goes
            // to the tab first: after Reconstruct it rests on the Save button of the Results tab,
            // which changes as the pointer leaves it.
            ASSERT_TRUE(program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(palette),
                                         QStringLiteral("190"), QStringLiteral("153")}));
            waitUntilSettled(program, palette);
            const QImage before = program.grab(palette).convertToFormat(QImage::Format_RGB32);
            ASSERT_TRUE(clickAt(program, palette, QPoint(190, 153)));
            waitUntilSettled(program, palette);
            const QImage after = program.grab(palette).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(before.size(), after.size());
            long changed = 0, total = 0;
            for (int y = 175; y < std::min(before.height(), 470); ++y)
                for (int x = 0; x < before.width(); ++x, ++total)
                    changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
            EXPECT_LT(changed, total / 50) << "the palette did not show its Results tab after the run";
        } else {
            // The Results tab of the fresh palette.
            ASSERT_TRUE(clickAt(program, palette, QPoint(190, 153)));
            waitUntilSettled(program, palette);
        }
        // On the first run Save stores "QTOM_1", on the second Load shows it.
        if (nRun == 0) {
            ASSERT_TRUE(clickAt(program, palette, QPoint(229, 457)));
            ASSERT_TRUE(waitUntil([&] { return fileText(index).contains(QLatin1String("QTOMResults/")); }, kStepLimitMs))
                << "Save wrote no index entry";
            EXPECT_TRUE(fileText(index).contains(QLatin1String("MenuName:\tQTOM_1"))) << fileText(index).toStdString();
            const QStringList files = QDir(folder + QStringLiteral("/XML/QTOMResults")).entryList({QStringLiteral("*.xml")}, QDir::Files);
            ASSERT_EQ(files.size(), 1);
            resultFile = folder + QStringLiteral("/XML/QTOMResults/") + files.first();
            savedBytes = fileText(resultFile);
            ASSERT_FALSE(savedBytes.isEmpty());
            // The run had the preview's median filter.
            EXPECT_TRUE(savedBytes.contains(QLatin1String("Median.Filter.Size=\"1\""))) << savedBytes.left(2000).toStdString();
            // The source as the README gives it for this road: its yield-weighted centre within
            // 1.25 mm of the fluorophore at (0, 0, 10) mm, at least half of the yield near the peak.
            double adCentre[3], dShare = 0.0;
            ASSERT_TRUE(sourceCentre(savedBytes, adCentre, dShare));
            std::printf("QTOM through the program: centre (%.2f, %.2f, %.2f) mm, %.0f %% of the yield within 2.5 mm of the peak\n",
                        adCentre[0], adCentre[1], adCentre[2], 100.0 * dShare);
            EXPECT_LE(std::hypot(std::hypot(adCentre[0], adCentre[1]), adCentre[2] - 10.0), 1.25);
            EXPECT_GE(dShare, 0.5);
        } else {
            ASSERT_TRUE(clickAt(program, palette, QPoint(154, 457)));
            ASSERT_TRUE(waitUntil([&] { return fileText(program.activityLog()).contains(QLatin1String("QTOM Analysis loaded successfully.")); },
                                  kStepLimitMs))
                << fileText(program.activityLog()).right(3000).toStdString();
            EXPECT_EQ(fileText(resultFile), savedBytes) << "loading rewrote the result file";

        }
        waitUntilSettled(program, window);
        // The source over the slab's centre in the 3D view: the colour table's warm end near the
        // middle of the view.
        apptest::WarmPixels warm;
        ASSERT_TRUE(apptest::waitForWarm3DView(program, window, kStepLimitMs, &warm))
            << "no source colours in the 3D view (run " << nRun << ")";
        centres[nRun] = warm.centre;
        // The 3D view fills the window's right half and looks at the slab's centre from above.
        EXPECT_NEAR(centres[nRun].x(), warm.width * 0.75, warm.width * 0.06) << "run " << nRun;
        if (nRun == 1) {
            // The solver's parameter panel: a click into the image list of the Analyze tab, Alt
            // floats the panel; its "Data range" list is opened and closed with Escape, then the
            // panel is closed. The program still ends cleanly below.
            ASSERT_TRUE(clickAt(program, palette, QPoint(60, 153)));
            waitUntilSettled(program, palette);
            ASSERT_TRUE(clickAt(program, palette, QPoint(170, 300)));
            const QStringList lstBefore = program.visibleWindows(pid);
            program.rawKeys(QStringLiteral("alt"));
            // The panel: the new window of the panel's size (it floats beside the tool palette).
            unsigned long panel = 0;
            ASSERT_TRUE(waitUntil(
                [&] {
                    for (const QString& strId : program.visibleWindows(pid)) {
                        if (lstBefore.contains(strId))
                            continue;
                        const QSize size = program.grab(strId.toULong()).size();
                        if (size.width() > 300 && size.height() > 500)
                            panel = strId.toULong();
                    }
                    return panel != 0;
                },
                kStepLimitMs))
                << "Alt did not show the parameter panel: " << program.describeWindows(pid).toStdString();
            waitUntilSettled(program, panel);
            const QStringList lstShown = program.visibleWindows(pid);
            ASSERT_TRUE(clickAt(program, panel, QPoint(310, 200)));
            EXPECT_TRUE(program.waitForMoreWindows(pid, int(lstShown.size()), kStepLimitMs)) << "the Data range list did not open";
            program.rawKeys(QStringLiteral("Escape"));
            ASSERT_TRUE(waitUntil([&] { return program.visibleWindows(pid).size() <= lstShown.size(); }, kStepLimitMs));
            ASSERT_TRUE(clickAt(program, panel, QPoint(380, 10)));
            EXPECT_TRUE(waitUntil([&] { return !program.visibleWindows(pid).contains(QString::number(panel)); }, kStepLimitMs))
                << "the parameter panel did not close";
        }
        // File > Exit ends the program with 0.
        int exitCode = -1000;
        for (int attempt = 0; attempt < 2 && exitCode == -1000; ++attempt) {
            apptest::openMenu(program, main, pid, QStringLiteral("alt+f"));
            program.rawKeys(QStringLiteral("x"));
            exitCode = ProgramProcess::waitForExit(process, kStepLimitMs);
            if (exitCode == -1000)
                program.rawKeys(QStringLiteral("Escape"));
        }
        EXPECT_EQ(exitCode, 0) << "run " << nRun;
        if (exitCode == -1000) {
            process->kill();
            ProgramProcess::waitForExit(process, kStepLimitMs);
        }
    }
    // The loaded source stands where the reconstructed one stood.
    EXPECT_LT((centres[0] - centres[1]).manhattanLength(), 12.0);
}

// The data preview's median filter goes with the run: the README's road on its two samples
// (hxacqgen --fluorescence-tomography Mouse2_SEQ, and Mouse4_SEQ with --views 3), Reconstruct in
// one click with the preview's filter on, and "Manual Recon" with the filter switched off in the
// preview before its Reconstruct. Each run's saved result puts the source's yield-weighted centre
// at the height the README gives for that road.
TEST(FluorescenceTomographyEndToEndTest, Program_PreviewsMedianFilterOnAndOff_SourceCentresAsTheReadmeGives)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    struct Case {
        const char* name;
        bool threeViews;
        bool median;
        double z;   ///< mm, the README's centre for this road
    };
    const Case cases[] = {
        {"Mouse2_SEQ", false, true, 9.34},
        {"Mouse2_SEQ", false, false, 9.09},
        {"Mouse4_SEQ", true, true, 11.19},
        {"Mouse4_SEQ", true, false, 11.36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.median ? " with the median filter" : " without the median filter"));
        ProgramProcess program;
        apptest::advancedUser(program, QStringLiteral("ABC"));
        const QString parent = program.home() + QStringLiteral("/helvix-samples");
        QStringList arguments{parent, QStringLiteral("--fluorescence-tomography"), QString::fromLatin1(c.name)};
        if (c.threeViews)
            arguments << QStringLiteral("--views") << QStringLiteral("3");
        apptest::runGenerator(program, arguments);
        const QString folder = parent + QLatin1Char('/') + QString::fromLatin1(c.name);
        ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/SequenceInfo.txt")));
        const apptest::TomographyPaletteRun run = apptest::openTomographyPalette(
            program, folder, QString::fromLatin1(c.name), QPoint(100, 129), QStringLiteral("QTOM"), kStepLimitMs);
        ASSERT_NE(run.window, 0u);
        ASSERT_NE(run.palette, 0u);
        const QString done = QStringLiteral("QTOM reconstruction successful.");
        if (!c.median) {
            // "Manual Recon" from the start button's menu (its arrow; the menu shows "Reconstruct"
            // active): the preview then waits for its own Reconstruct.
            const int windows = int(program.visibleWindows(run.pid).size());
            ASSERT_TRUE(clickAt(program, run.palette, QPoint(279, 465)));
            ASSERT_TRUE(program.waitForMoreWindows(run.pid, windows, kStepLimitMs)) << "the start button's menu did not open";
            program.rawKeys(QStringLiteral("Down"));
            program.rawKeys(QStringLiteral("Return"));
            ASSERT_TRUE(waitUntil([&] { return int(program.visibleWindows(run.pid).size()) <= windows; }, kStepLimitMs));
        }
        const QImage before = program.grab(run.window);
        ASSERT_TRUE(clickAt(program, run.palette, QPoint(225, 465)));
        if (!c.median) {
            // The preview's row of controls along the window's bottom: "Median Filter" (ticked)
            // and, at the right end, "Reconstruct".
            ASSERT_TRUE(apptest::waitUntilChangedAndSettled(program, run.window, before));
            const QImage shown = program.grab(run.window);
            ASSERT_TRUE(clickAt(program, run.window, QPoint(213, shown.height() - 22)));
            ASSERT_TRUE(apptest::waitUntilChangedAndSettled(program, run.window, shown)) << "the filter switch changed nothing";
            ASSERT_TRUE(clickAt(program, run.window, QPoint(shown.width() - 53, shown.height() - 22)));
        }
        ASSERT_TRUE(waitUntil([&] { return fileText(program.activityLog()).contains(done); }, kRunLimitMs))
            << fileText(program.activityLog()).right(3000).toStdString();
        waitUntilSettled(program, run.palette);
        // Save from the Results tab the run left shown.
        ASSERT_TRUE(clickAt(program, run.palette, QPoint(229, 457)));
        const QString index = folder + QStringLiteral("/XML/QTOM.txt");
        ASSERT_TRUE(waitUntil([&] { return fileText(index).contains(QLatin1String("QTOMResults/")); }, kStepLimitMs))
            << "Save wrote no index entry";
        const QStringList files = QDir(folder + QStringLiteral("/XML/QTOMResults")).entryList({QStringLiteral("*.xml")}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const QString saved = fileText(folder + QStringLiteral("/XML/QTOMResults/") + files.first());
        EXPECT_TRUE(saved.contains(c.median ? QLatin1String("Median.Filter.Size=\"1\"") : QLatin1String("Median.Filter.Size=\"0\"")));
        double centre[3], share = 0.0;
        ASSERT_TRUE(sourceCentre(saved, centre, share));
        std::printf("%s, median filter %s: centre (%.3f, %.3f, %.3f) mm, %.0f %% of the yield within 2.5 mm of the peak\n", c.name,
                    c.median ? "on" : "off", centre[0], centre[1], centre[2], 100.0 * share);
        EXPECT_NEAR(centre[2], c.z, 0.01);
        EXPECT_NEAR(centre[0], 0.0, 0.05);
        EXPECT_NEAR(centre[1], 0.0, 0.05);
        EXPECT_EQ(apptest::exitAnsweringNo(program, run.main, run.pid, run.process), 0);
    }
}
