// The ART solver of the fluorescence tomography palette in the real program on an X server of its
// own, reached as a user reaches it: log in, File > Open of a generated transillumination
// fluorescence sequence, File > Import > 3D Surface... of its slab, the tool palette's "QTOM 3D
// Reconstruction", "ART" chosen in its method list, Reconstruct; the source shows in the 3D view
// and the saved result names the ART solver with its own result rows.
//
// The palette is driven by pointer clicks and keys at the places its form puts the controls (the
// tool palette comes up at a fixed place on the fresh account); every step is checked by what it
// brings.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXFluoTomoGenerator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

using apptest::ProgramProcess;
using apptest::logIn;

namespace {

using apptest::kStepLimitMs;
constexpr int kRunLimitMs = 240000;

using apptest::waitUntil;
using apptest::waitUntilSettled;

using apptest::fileText;

/// The palette's pixels that differ between two grabs inside the rows [y0, y1).
long changedPixels(const QImage& before, const QImage& after, int y0, int y1)
{
    if (before.size() != after.size())
        return before.width() * (y1 - y0);
    long changed = 0;
    for (int y = y0; y < std::min(y1, before.height()); ++y)
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    return changed;
}

// Places of the palette's controls in the tool palette window (its Analyze tab's last row holds
// the method list, Align and Reconstruct).
const QPoint kPaletteCaption(100, 129);
const QPoint kMethodList(50, 465);
const QPoint kReconstruct(230, 465);
const QPoint kAnalyzeTab(60, 153);
const QPoint kResultsTab(190, 153);
const QPoint kSave(229, 457);

} // namespace

TEST(FluoArtEndToEndTest, Program_ARTChosenInThePaletteReconstructs_SourceShownAndARTResultSaved)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    // An advanced user: File > Import offers "3D Surface...".
    apptest::advancedUser(program, QStringLiteral("ABC"));
    const QString folder =
        hxacqgen::writeFluorescenceTomography(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("QTOMART"));
    ASSERT_FALSE(folder.isEmpty());
    const QString index = folder + QStringLiteral("/XML/QTOM.txt");

    // "QTOM 3D Reconstruction" joins the tool palette below the image palettes; a click on its
    // caption opens it with the nine images.
    const apptest::TomographyPaletteRun run = apptest::openTomographyPalette(
        program, folder, QStringLiteral("QTOMART"), kPaletteCaption, QStringLiteral("QTOM"), kStepLimitMs);
    ASSERT_NE(run.window, 0u);
    ASSERT_NE(run.palette, 0u);
    QProcess* process = run.process;
    const qint64 pid = run.pid;
    const unsigned long main = run.main;
    const unsigned long window = run.window;
    const unsigned long palette = run.palette;

    // The method list: a click opens it, "A" goes to "ART" and Return takes it. The list then
    // shows another name than the default "NNLS".
    const QImage before = program.grab(palette).convertToFormat(QImage::Format_RGB32);
    bool bChosen = false;
    for (int attempt = 0; attempt < 3 && !bChosen; ++attempt) {
        ASSERT_TRUE(apptest::clickIn(program, palette, kMethodList.x(), kMethodList.y()));
        QThread::msleep(800);
        program.rawKeys(QStringLiteral("a"));
        QThread::msleep(300);
        program.rawKeys(QStringLiteral("Return"));
        bChosen = waitUntil(
            [&] {
                const QImage now = program.grab(palette).convertToFormat(QImage::Format_RGB32);
                return changedPixels(before, now, kMethodList.y() - 10, kMethodList.y() + 10) > 20;
            },
            3000);
    }
    ASSERT_TRUE(bChosen) << "the method list did not change: " << program.describeWindows(pid).toStdString();

    // Reconstruct: the data preview opens in the sequence window with the images and, in
    // one-click mode, starts the run; it ends with "QTOM reconstruction successful.".
    ASSERT_TRUE(apptest::clickIn(program, palette, kReconstruct.x(), kReconstruct.y()));
    ASSERT_TRUE(waitUntil([&] { return fileText(program.activityLog()).contains(QLatin1String("QTOM reconstruction successful.")); },
                          kRunLimitMs))
        << fileText(program.activityLog()).right(3000).toStdString();
    waitUntilSettled(program, window);

    // The source over the slab's centre in the 3D view (the window's right half): the colour
    // table's warm end near the middle of the view.
    apptest::WarmPixels warm;
    ASSERT_TRUE(apptest::waitForWarm3DView(program, window, kStepLimitMs, &warm)) << "no source colours in the 3D view";
    EXPECT_NEAR(warm.centre.x(), warm.width * 0.75, warm.width * 0.06);

    // The sequence window draws every voxel of the ART's solution, which keeps the program busy
    // for a while: the palette's tabs answer once it is done. The Analyze tab, then the Results
    // tab the run left shown.
    for (const QPoint& tab : {kAnalyzeTab, kResultsTab}) {
        const QImage shown = program.grab(palette).convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(apptest::clickIn(program, palette, tab.x(), tab.y()));
        ASSERT_TRUE(waitUntil(
            [&] {
                const QImage now = program.grab(palette).convertToFormat(QImage::Format_RGB32);
                return changedPixels(shown, now, kResultsTab.y() + 10, kSave.y() - 20) > 1000;
            },
            kRunLimitMs))
            << "the palette's tab did not change";
    }
    QThread::msleep(500);
    // Save: the index names "QTOM_1", and its file names the ART solver, its parameters and its
    // own rows (the ART's one-millimetre grid, its sweeps).
    ASSERT_TRUE(apptest::clickIn(program, palette, kSave.x(), kSave.y()));
    ASSERT_TRUE(waitUntil([&] { return fileText(index).contains(QLatin1String("QTOMResults/")); }, kStepLimitMs))
        << "Save wrote no index entry: " << program.describeWindows(pid).toStdString() << "\n"
        << fileText(program.activityLog()).right(2000).toStdString();
    EXPECT_TRUE(fileText(index).contains(QLatin1String("MenuName:\tQTOM_1"))) << fileText(index).toStdString();
    const QStringList files = QDir(folder + QStringLiteral("/XML/QTOMResults")).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString saved = fileText(folder + QStringLiteral("/XML/QTOMResults/") + files.first());
    EXPECT_TRUE(saved.contains(QLatin1String("PluginName=\"ART\""))) << saved.left(3000).toStdString();
    EXPECT_TRUE(saved.contains(QLatin1String("Key=\"RART iterations:\""))) << saved.left(3000).toStdString();
    EXPECT_TRUE(saved.contains(QLatin1String("Key=\"Final voxel size (mm)\" Value=\"1.00\""))) << saved.left(3000).toStdString();
    EXPECT_FALSE(saved.contains(QLatin1String("Key=\"Reduced Chi2\""))) << "an NNLS row in the ART result";

    // File > Exit ends the program with 0.
    int exitCode = -1000;
    for (int attempt = 0; attempt < 2 && exitCode == -1000; ++attempt) {
        apptest::openMenu(program, main, pid, QStringLiteral("alt+f"));
        program.rawKeys(QStringLiteral("x"));
        exitCode = ProgramProcess::waitForExit(process, kStepLimitMs);
        if (exitCode == -1000)
            program.rawKeys(QStringLiteral("Escape"));
    }
    EXPECT_EQ(exitCode, 0);
    if (exitCode == -1000) {
        process->kill();
        ProgramProcess::waitForExit(process, kStepLimitMs);
    }
}
