// The real program driven as a user drives it to the slices of a loaded CT volume: log in, open a
// generated 3D-scene sequence, File > Browse 3D Volumetric data... on a generated CT series, Load,
// then the multimodality palette's Slice tab: its slice preview shows a slice of the volume; then
// its Process tab: "Mean" smoothing changes the voxels, and the 3D view draws them anew.

#include "ProgramProcess.h"
#include "EndToEndSteps.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"
#include "HXCTSeriesGenerator.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QThread>

using apptest::ProgramProcess;
using apptest::waitUntilSettled;

namespace {

constexpr int kStartLimitMs = 90000;
constexpr int kStepLimitMs = 30000;
constexpr int kRetryLimitMs = 10000;
// The palette's tab bar in the tool palette: "Volume", "Process", "Slice", "Results", "Operations".
constexpr int kTabY = 93;
constexpr int kProcessTabX = 90;
constexpr int kSliceTabX = 140;
// The smoothing method box of the Process tab (below the downsampling row and the script row).
constexpr int kSmoothingX = 160;
constexpr int kSmoothingY = 249;

/// Pure black pixels of a picture, with their bounds: the slice views draw their slice windows on
/// black.
struct BlackArea {
    int nCount = 0;
    QRect oBounds;
};

BlackArea blackArea(const QImage& picture, const QRect& area)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    BlackArea found;
    const QRect rect = area.intersected(rgb.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((rgb.pixel(x, y) & 0xffffff) == 0) {
                ++found.nCount;
                found.oBounds |= QRect(x, y, 1, 1);
            }
    return found;
}

/// Pixels inside \a area that are neither black nor white nor the window's light grey: the slice.
int slicePixels(const QImage& picture, const QRect& area)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    const QRect rect = area.intersected(rgb.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
            n += hi >= 12 && hi <= 200 ? 1 : 0;
        }
    return n;
}

} // namespace

TEST(MultimodalEndToEndTest, Program_LoadedCTVolume_SlicePreviewAndSliceViewerShowItsSlices)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    // A user with the advanced options, which show the 3D items of the File menu.
    hxtest::writeFile(program.programData() + QStringLiteral("/profiles/ABC.txt"),
                      "*** User Input:\r\nUser ID:\tABC\r\n\r\n*** General User Setting:\t\r\n"
                      "Show Activity Bar:\tWarnings / Errors\r\nAdvanced Option:\tYes\r\n\r\n");
    const QString folder =
        hxacqgen::write3DSceneSequence(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("ABC20250606_SEQ"));
    ASSERT_FALSE(folder.isEmpty());
    hxacqgen::CTSeriesSpec ct;
    ct.nSize = 48;
    ct.nSlices = 50;
    const QString series = program.home() + QStringLiteral("/ct/series");
    ASSERT_EQ(hxacqgen::writeCTSeries(series, ct), 50);

    QProcess* process = program.start();
    const qint64 pid = process->processId();
    const unsigned long main = apptest::logIn(program, pid);
    ASSERT_NE(main, 0u) << "the main window did not come up";
    ASSERT_TRUE(apptest::openFile(program, main, pid, folder + QStringLiteral("/SequenceInfo.txt")));
    const unsigned long sequence = program.waitForWindow(QStringLiteral("^ABC20250606_SEQ.*"), kStartLimitMs, pid);
    ASSERT_NE(sequence, 0u) << "the sequence window did not come up";
    waitUntilSettled(program, sequence);

    // File > "Browse 3D Volumetric data..." (after "Open..." and "Browse...").
    unsigned long chooser = 0;
    for (int downs = 2; downs <= 4 && chooser == 0; ++downs) {
        apptest::openMenu(program, main, pid, QStringLiteral("alt+f"));
        for (int i = 0; i < downs; ++i)
            program.rawKeys(QStringLiteral("Down"));
        program.rawKeys(QStringLiteral("Return"));
        chooser = program.waitForWindow(QStringLiteral("^Browse 3D Volumetric data$"), kRetryLimitMs, pid);
        if (chooser == 0) {
            program.rawKeys(QStringLiteral("Escape"));
            program.rawKeys(QStringLiteral("Escape"));
        }
    }
    ASSERT_NE(chooser, 0u) << "File > Browse 3D Volumetric data... did not ask for a folder";
    ASSERT_TRUE(program.type(chooser, series));
    ASSERT_TRUE(program.keys(chooser, QStringLiteral("Return")));
    for (int i = 0; i < 2 && !program.waitForWindowGone(QStringLiteral("^Browse 3D Volumetric data$"), kRetryLimitMs, pid); ++i)
        program.keys(chooser, QStringLiteral("Return"));
    const unsigned long browser = program.waitForWindow(QStringLiteral("^Multi Modality Browser$"), kStepLimitMs, pid);
    ASSERT_NE(browser, 0u) << "the volume browser did not come up";
    QElapsedTimer clock;
    clock.start();
    bool loaded = false;
    while (!loaded && clock.elapsed() < kStepLimitMs) {
        waitUntilSettled(program, browser, kRetryLimitMs);
        program.keys(browser, QStringLiteral("space"));
        for (int i = 0; i < 10 && !loaded; ++i) {
            QThread::msleep(300);
            loaded = hxtest::readFile(program.activityLog()).contains("Volume data loaded: 48 x 48 x 50 voxels");
        }
    }
    ASSERT_TRUE(loaded) << "the CT series was not loaded";

    // The palette "3D Multi-Modality Tools" from the tool palette, then its Slice tab.
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, pid);
    ASSERT_NE(palette, 0u);
    ASSERT_TRUE(apptest::clickIn(program, palette, 100, 57));
    clock.restart();
    while (program.grab(palette).height() < 250 && clock.elapsed() < kStepLimitMs)
        QThread::msleep(200);
    ASSERT_GE(program.grab(palette).height(), 250) << "the multimodality palette did not open";
    QThread::msleep(500);
    const QImage volumeTab = program.grab(palette);
    if (qEnvironmentVariableIsSet("HX_KEEP_FRAMES"))
        volumeTab.save(qEnvironmentVariable("HX_KEEP_FRAMES") + QStringLiteral("/mm_volume_tab.png"));
    ASSERT_TRUE(apptest::clickIn(program, palette, kSliceTabX, kTabY));

    // The preview: a slice of the volume on its black window.
    QImage sliceTab;
    BlackArea preview;
    clock.restart();
    do {
        QThread::msleep(300);
        sliceTab = program.grab(palette);
        preview = blackArea(sliceTab, sliceTab.rect());
    } while ((preview.nCount < 500 || slicePixels(sliceTab, preview.oBounds) < 200) && clock.elapsed() < kStepLimitMs);
    if (qEnvironmentVariableIsSet("HX_KEEP_FRAMES"))
        sliceTab.save(qEnvironmentVariable("HX_KEEP_FRAMES") + QStringLiteral("/mm_slice_tab.png"));
    ASSERT_GE(preview.nCount, 500) << "no slice preview in the Slice tab";
    EXPECT_GE(slicePixels(sliceTab, preview.oBounds), 200) << "the preview shows no slice of the volume";

    // The preview follows the 3D view's volume: the coronal slice through the middle of the box.
    EXPECT_GE(preview.oBounds.width(), 100) << "the preview is too small to show the slice";

    // The Process tab: "Mean" smoothing (the box's next item) reaches the volume node.
    const QImage unsmoothed = program.grab(sequence);
    ASSERT_TRUE(apptest::clickIn(program, palette, kProcessTabX, kTabY));
    QThread::msleep(500);
    if (qEnvironmentVariableIsSet("HX_KEEP_FRAMES"))
        program.grab(palette).save(qEnvironmentVariable("HX_KEEP_FRAMES") + QStringLiteral("/mm_process_tab.png"));
    ASSERT_TRUE(apptest::clickIn(program, palette, kSmoothingX, kSmoothingY));
    QThread::msleep(500);
    program.rawKeys(QStringLiteral("Down"));
    program.rawKeys(QStringLiteral("Return"));
    bool smoothed = false;
    clock.restart();
    while (!smoothed && clock.elapsed() < kStepLimitMs) {
        QThread::msleep(300);
        smoothed = hxtest::readFile(program.activityLog()).contains("Volume smoothing [Mean, 3X3] took");
    }
    ASSERT_TRUE(smoothed) << "the Process tab did not smooth the volume\n"
                          << program.describeWindows(pid).toStdString();
    // The 3D view draws the smoothed voxels.
    QImage redrawn;
    clock.restart();
    do {
        QThread::msleep(300);
        redrawn = program.grab(sequence);
    } while (redrawn == unsmoothed && clock.elapsed() < kRetryLimitMs);
    if (qEnvironmentVariableIsSet("HX_KEEP_FRAMES"))
        redrawn.save(qEnvironmentVariable("HX_KEEP_FRAMES") + QStringLiteral("/mm_smoothed.png"));
    EXPECT_NE(redrawn, unsmoothed) << "the 3D view still shows the unsmoothed volume";
}
