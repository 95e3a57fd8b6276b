// The real program driven as a user drives it through volume data: log in, open a generated
// 3D-scene sequence, File > Browse 3D Volumetric data... on a generated folder. A CT series loaded,
// the multimodality palette's Slice tab shows a slice of it and its Process tab's "Mean" smoothing
// changes the voxels the 3D view draws. A folder of a raw volume and a CT series on its carrier:
// the browser lists the series only, its preview plays its frames and Return loads it (axial
// pictures named out of order, placed upright), which its carrier's wedge, found in its lowest
// planes, places; Reset Registration takes the placement back and the fiducial button puts it on
// again. A folder of a sagittal series, an axial
// feet-first series and a TIFF stack of axial pictures, each of the same subject on its carrier:
// each loads into the same block, the feet-first one turned round about the vertical, and the
// carrier's wedge is found in the plane the generator drew it in.

#include "ProgramProcess.h"
#include "EndToEndSteps.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"
#include "HXCTSeriesGenerator.h"
#include "HXStructuredLightGenerator.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

using apptest::ProgramProcess;
using apptest::changedPixels;
using apptest::waitUntilSettled;

namespace {

using apptest::kStartLimitMs;
using apptest::kStepLimitMs;
using apptest::kRetryLimitMs;
// The palette's tab bar in the tool palette: "Volume", "Process", "Slice", "Results", "Operations".
constexpr int kTabY = 93;
constexpr int kProcessTabX = 90;
constexpr int kSliceTabX = 140;
// The smoothing method box of the Process tab (below the downsampling row and the script row).
constexpr int kSmoothingX = 160;
constexpr int kSmoothingY = 230;
// The Volume tab's first row of tools: the manual registration tool, the fiducial registration
// button, Reset Registration.
constexpr int kVolumeToolsY = 118;
constexpr int kRegisterX = 49;
constexpr int kResetRegistrationX = 81;
// The name of the browser list's first row (below the column headers, right of the preview).
constexpr int kFirstRowX = 320;
constexpr int kFirstRowY = 31;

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

/// File > "Browse 3D Volumetric data..." (after "Open..." and "Browse..."), \a folder typed into the
/// folder chooser: the browser window that scans it, 0 when it does not come.
unsigned long browseVolumes(ProgramProcess& program, unsigned long main, qint64 pid, const QString& folder)
{
    const QString chooserTitle = QStringLiteral(" Multi-Modality Folder:$");
    unsigned long chooser = 0;
    for (int downs = 2; downs <= 4 && chooser == 0; ++downs) {
        apptest::openMenu(program, main, pid, QStringLiteral("alt+f"));
        for (int i = 0; i < downs; ++i)
            program.rawKeys(QStringLiteral("Down"));
        program.rawKeys(QStringLiteral("Return"));
        chooser = program.waitForWindow(chooserTitle, kRetryLimitMs, pid);
        if (chooser == 0) {
            program.rawKeys(QStringLiteral("Escape"));
            program.rawKeys(QStringLiteral("Escape"));
        }
    }
    if (chooser == 0) {
        ADD_FAILURE() << "no folder chooser; the program's windows:\n" << program.describeWindows(pid).toStdString();
        return 0;
    }
    if (!program.type(chooser, folder) || !program.keys(chooser, QStringLiteral("Return")))
        return 0;
    for (int i = 0; i < 2 && !program.waitForWindowGone(chooserTitle, kRetryLimitMs, pid); ++i)
        program.keys(chooser, QStringLiteral("Return"));
    const unsigned long browser = program.waitForWindow(QStringLiteral("^Browse 3D Volumetric Data"), kStepLimitMs, pid);
    if (browser == 0)
        ADD_FAILURE() << "no browser; the program's windows:\n" << program.describeWindows(pid).toStdString();
    return browser;
}

/// Return in the browser (its Load button, once the scan has taken a row over) until the activity
/// log holds \a needle: the question about the unsaved result of a volume shown before, which
/// comes first, is answered No, and the load's Performance/Quality question, on a slow display,
/// with its default (Performance). True when the volume came.
bool loadWithReturn(ProgramProcess& program, unsigned long main, unsigned long browser, qint64 pid, const QString& needle,
                    int nCountBefore = 0)
{
    // A Return goes again only when the one before it has loaded nothing for a long while: one
    // pressed while a slow load still runs would load the row a second time after it, and that
    // late load would pass for the next row's.
    bool loaded = false;
    for (int nTry = 0; nTry < 3 && !loaded; ++nTry) {
        program.keys(browser, QStringLiteral("Return"));
        loaded = apptest::waitForLoadEntry(program, pid, needle, 20000, nCountBefore, main);
    }
    if (!loaded)
        return false;
    // The steps after the load (placement, fit) are logged too: the log stands still once they
    // are done.
    QByteArray previous = hxtest::readFile(program.activityLog());
    int nSame = 0;
    QElapsedTimer still;
    still.start();
    apptest::waitUntil(
        [&] {
            const QByteArray current = hxtest::readFile(program.activityLog());
            if (current != previous) {
                previous = current;
                nSame = 0;
                still.restart();
                return false;
            }
            return ++nSame >= 3 && still.elapsed() >= 1500;
        },
        kRetryLimitMs);
    return true;
}

/// The picture of \a window once \a area differs from \a before in 500 pixels or more and the
/// window is still again (or when the step's time is up).
QImage changedPicture(const ProgramProcess& program, unsigned long window, const QImage& before, const QRect& area)
{
    apptest::waitUntil([&] { return changedPixels(before, program.grab(window), area) >= 500; }, kStepLimitMs);
    apptest::waitUntilSettled(program, window);
    return program.grab(window);
}

void keepFrame(const QImage& picture, const char* name)
{
    if (qEnvironmentVariableIsSet("HX_KEEP_FRAMES"))
        picture.save(qEnvironmentVariable("HX_KEEP_FRAMES") + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

TEST(MultimodalEndToEndTest, Program_LoadedCTVolume_SlicePreviewAndSliceViewerShowItsSlices)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    // A user with the advanced options, which show the 3D items of the File menu.
    apptest::advancedUser(program, QStringLiteral("ABC"));
    const QString folder =
        hxacqgen::write3DSceneSequence(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("ABC20250606_SEQ"));
    ASSERT_FALSE(folder.isEmpty());
    // Sides of multiples of 20, which load at full resolution: 60 axial pictures of 60 × 40.
    hxacqgen::CTSeriesSpec ct;
    ct.nSize = 60;
    ct.nSlices = 40;
    const QString series = program.home() + QStringLiteral("/ct/series");
    ASSERT_EQ(hxacqgen::writeCTSeries(series, ct), 60);

    const apptest::OpenedRecord opened = apptest::startAndOpen(
        program, folder + QStringLiteral("/SequenceInfo.txt"), QStringLiteral("^ABC20250606_SEQ.*"), kStartLimitMs);
    const qint64 pid = opened.pid;
    const unsigned long main = opened.main, sequence = opened.window;
    ASSERT_NE(main, 0u) << "the main window did not come up";
    ASSERT_NE(sequence, 0u) << "the sequence window did not come up";
    apptest::waitUntilSettled(program, sequence);

    const unsigned long browser = browseVolumes(program, main, pid, series);
    ASSERT_NE(browser, 0u) << "File > Browse 3D Volumetric data... did not bring the volume browser";
    const bool loaded = loadWithReturn(program, main, browser, pid, QStringLiteral("Volume data loaded: 60 x 60 x 40 voxels"));
    ASSERT_TRUE(loaded) << "the CT series was not loaded";

    // The palette "3D Multi-Modality Tools" from the tool palette, then its Slice tab.
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, pid);
    ASSERT_NE(palette, 0u);
    // Its caption is the tool palette's first; the click goes once the tool palette can take it.
    ASSERT_TRUE(apptest::openPaletteByCaption(program, palette, 100, 57,
                                              [&] { return program.grab(palette).height() >= 250; }))
        << "the multimodality palette did not open; the tool palette is " << program.grab(palette).height()
        << " pixels high";
    waitUntilSettled(program, palette);
    const QImage volumeTab = program.grab(palette);
    if (qEnvironmentVariableIsSet("HX_KEEP_FRAMES"))
        volumeTab.save(qEnvironmentVariable("HX_KEEP_FRAMES") + QStringLiteral("/mm_volume_tab.png"));
    ASSERT_TRUE(apptest::clickUntilChanged(program, palette, kSliceTabX, kTabY)) << "the Slice tab did not come up";

    // The preview: a slice of the volume on its black window.
    QImage sliceTab;
    BlackArea preview;
    QElapsedTimer clock;
    clock.start();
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
    ASSERT_TRUE(apptest::clickUntilChanged(program, palette, kProcessTabX, kTabY)) << "the Process tab did not come up";
    if (qEnvironmentVariableIsSet("HX_KEEP_FRAMES"))
        program.grab(palette).save(qEnvironmentVariable("HX_KEEP_FRAMES") + QStringLiteral("/mm_process_tab.png"));
    // The smoothing box's list comes up as a window of its own; the keys go once it shows.
    const int nWindows = int(program.visibleWindows(pid).size());
    bool listed = false;
    for (int attempt = 0; attempt < 3 && !listed; ++attempt) {
        waitUntilSettled(program, palette, kRetryLimitMs);
        ASSERT_TRUE(apptest::clickIn(program, palette, kSmoothingX, kSmoothingY));
        listed = program.waitForMoreWindows(pid, nWindows, kRetryLimitMs);
    }
    ASSERT_TRUE(listed) << "the smoothing box did not show its list\n" << program.describeWindows(pid).toStdString();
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

TEST(MultimodalEndToEndTest, Program_BrowsedRawVolumeAndCTSeries_OnlyTheSeriesListedItsPreviewPlaysAndItLoads)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    // A user with the advanced options, which show the 3D items of the File menu.
    apptest::advancedUser(program, QStringLiteral("ABC"));
    // A structured-light sequence: an optical acquisition, to which a volume on the carrier is
    // placed by the carrier's wedge.
    hxacqgen::StructuredLightSpec optical;
    optical.nSize = 128;
    const QString folder = hxacqgen::writeStructuredLightSequence(program.home() + QStringLiteral("/acquisitions"),
                                                                  QStringLiteral("ABC20250707_SEQ"), optical);
    ASSERT_FALSE(folder.isEmpty());
    // The folder as hxacqgen --rawvolume and --ctseries --shuffled write it: the scan lists DICOM
    // and TIFF folders only, so the raw volume (first in name order) makes no row and the series
    // is the first. The series holds 128 axial pictures of 128 × 60, upright, named out of their
    // order along the subject.
    const QString root = program.home() + QStringLiteral("/volumes");
    hxacqgen::CTSeriesSpec spec; // 128 × 128 × 60, on the carrier
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Raw1")));
    ASSERT_TRUE(hxacqgen::writeRawVolume(root + QStringLiteral("/Raw1/Raw1.raw"), spec));
    spec.bShuffled = true;
    ASSERT_EQ(hxacqgen::writeCTSeries(root + QStringLiteral("/Series1"), spec), spec.nSize);

    const apptest::OpenedRecord opened = apptest::startAndOpen(
        program, folder + QStringLiteral("/SequenceInfo.txt"), QStringLiteral("^ABC20250707_SEQ.*"), kStartLimitMs);
    const qint64 pid = opened.pid;
    const unsigned long main = opened.main, sequence = opened.window;
    ASSERT_NE(main, 0u) << "the main window did not come up";
    ASSERT_NE(sequence, 0u) << "the sequence window did not come up";
    apptest::waitUntilSettled(program, sequence);

    const unsigned long browser = browseVolumes(program, main, pid, root);
    ASSERT_NE(browser, 0u) << "File > Browse 3D Volumetric data... did not bring the volume browser";

    // The first row (the series) is taken over and played: its preview (the left pane) shows one
    // frame after another.
    QImage first = program.grab(browser);
    ASSERT_FALSE(first.isNull());
    const QRect previewPane(0, 0, first.width() * 2 / 5, first.height());
    int nFrames = 0;
    QImage last = first;
    apptest::waitUntil(
        [&] {
            const QImage now = program.grab(browser);
            if (!now.isNull() && changedPixels(last, now, previewPane) > 200) {
                ++nFrames;
                last = now;
            }
            return nFrames >= 3;
        },
        kStepLimitMs);
    keepFrame(last, "mm_browser_playing.png");
    EXPECT_GE(nFrames, 3) << "the preview does not play the series' frames";

    // Return: the series loads, without a question, and the 3D view draws it.
    const QImage empty = program.grab(sequence);
    ASSERT_TRUE(loadWithReturn(program, main, browser, pid, QStringLiteral("Volume data loaded: 128 x 128 x 60 voxels from 128 file(s).")))
        << "the CT series was not loaded\n"
        << hxtest::readFile(program.activityLog()).toStdString() << program.describeWindows(pid).toStdString();
    // The browser lies over the sequence window's top (both stand at the same corner): the views
    // below it are compared, once the progress box has gone and the drawing is done.
    apptest::waitUntilSettled(program, sequence);
    const int nBelow = program.grab(browser).height() + 40;
    const QRect views(0, nBelow, empty.width(), empty.height() - nBelow);
    const QImage shown = changedPicture(program, sequence, empty, views);
    keepFrame(shown, "mm_series_loaded.png");
    EXPECT_GE(changedPixels(empty, shown, views), 500) << "the series does not show in the 3D view";
    EXPECT_FALSE(hxtest::readFile(program.activityLog()).contains("from 1 file(s)."))
        << "a raw volume was loaded from the browser";
    // The placement logged after the series' load.
    const auto afterSeries = [&] {
        const QString log = QString::fromUtf8(hxtest::readFile(program.activityLog()));
        return log.mid(log.indexOf(QStringLiteral("from 128 file(s).")));
    };
    const QString strDetected =
        QStringLiteral("Fiducial Registration: Fiducial slice detected at No. %1").arg(hxacqgen::carrierPlanes(spec).first);
    const bool placed = apptest::waitUntil([&] { return afterSeries().contains(strDetected); }, kStepLimitMs);
    EXPECT_TRUE(placed) << hxtest::readFile(program.activityLog()).toStdString();
    EXPECT_FALSE(hxtest::readFile(program.activityLog()).contains("Unable to identify the fiducial layer"));

    // The palette's Volume tab: Reset Registration takes the placement back, the fiducial button
    // puts it on again. A structured-light sequence lists "Surface Topography" before the
    // multimodality palette, one header more above it.
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, pid);
    ASSERT_NE(palette, 0u);
    apptest::waitUntilSettled(program, palette);
    keepFrame(program.grab(palette), "mm_sla_palette.png");
    constexpr int kHeader = 24;
    ASSERT_TRUE(apptest::openPaletteByCaption(program, palette, 100, 57 + kHeader,
                                              [&] { return program.grab(palette).height() >= 250; }))
        << "the multimodality palette did not open";
    apptest::waitUntilSettled(program, palette);
    keepFrame(program.grab(palette), "mm_sla_volume_tab.png");
    apptest::waitUntilSettled(program, sequence);
    const QImage placedView = program.grab(sequence);
    ASSERT_TRUE(apptest::clickIn(program, palette, kResetRegistrationX, kVolumeToolsY + kHeader));
    const QImage resetView = changedPicture(program, sequence, placedView, views);
    keepFrame(resetView, "mm_sla_reset.png");
    EXPECT_GE(changedPixels(placedView, resetView, views), 500) << "Reset Registration left the volume where it was";
    // (The log keeps no second copy of the same line: the picture tells.)
    ASSERT_TRUE(apptest::clickIn(program, palette, kRegisterX, kVolumeToolsY + kHeader));
    const QImage placedAgain = changedPicture(program, sequence, resetView, views);
    keepFrame(placedAgain, "mm_sla_placed_again.png");
    EXPECT_GE(changedPixels(resetView, placedAgain, views), 500) << "the fiducial button did not move the volume";
    EXPECT_LT(changedPixels(placedView, placedAgain, views), changedPixels(resetView, placedAgain, views))
        << "the volume is not back in its placement";
}

TEST(MultimodalEndToEndTest, Program_SagittalFeetFirstAndTiffStack_EachLoadsWithItsCarrierInTheLowestPlanes)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    apptest::advancedUser(program, QStringLiteral("ABC"));
    hxacqgen::StructuredLightSpec optical;
    optical.nSize = 128;
    const QString folder = hxacqgen::writeStructuredLightSequence(program.home() + QStringLiteral("/acquisitions"),
                                                                  QStringLiteral("ABC20250808_SEQ"), optical);
    ASSERT_FALSE(folder.isEmpty());
    // The rows in name order: the sagittal series (128 pictures of 128 x 60, named out of their
    // order), the axial series of a subject lying feet first, the TIFF stack of the axial pictures.
    const QString root = program.home() + QStringLiteral("/volumes");
    hxacqgen::CTSeriesSpec sagittal;
    sagittal.eOrientation = hxacqgen::CTOrientation::Sagittal;
    sagittal.bShuffled = true;
    ASSERT_EQ(hxacqgen::writeCTSeries(root + QStringLiteral("/Series1"), sagittal), 128);
    hxacqgen::CTSeriesSpec feetFirst;
    feetFirst.strPatientPosition = QStringLiteral("FFS");
    ASSERT_EQ(hxacqgen::writeCTSeries(root + QStringLiteral("/Series2"), feetFirst), 128);
    const hxacqgen::CTSeriesSpec axial;
    ASSERT_EQ(hxacqgen::writeCTTiffStack(root + QStringLiteral("/Tiff1"), axial), 128);

    const apptest::OpenedRecord opened = apptest::startAndOpen(
        program, folder + QStringLiteral("/SequenceInfo.txt"), QStringLiteral("^ABC20250808_SEQ.*"), kStartLimitMs);
    const qint64 pid = opened.pid;
    const unsigned long main = opened.main, sequence = opened.window;
    ASSERT_NE(main, 0u) << "the main window did not come up";
    ASSERT_NE(sequence, 0u) << "the sequence window did not come up";
    apptest::waitUntilSettled(program, sequence);
    const unsigned long browser = browseVolumes(program, main, pid, root);
    ASSERT_NE(browser, 0u) << "File > Browse 3D Volumetric data... did not bring the volume browser";

    const auto log = [&] { return QString::fromUtf8(hxtest::readFile(program.activityLog())); };
    // The log from the last load on.
    const auto sinceLastLoad = [&] {
        const QString strLog = log();
        return strLog.mid(strLog.lastIndexOf(QStringLiteral("Volume data loaded:")));
    };
    const QString strDetected = QStringLiteral("Fiducial Registration: Fiducial slice detected at No. %1")
                                    .arg(hxacqgen::carrierPlanes(axial).first);
    const QString strLoaded = QStringLiteral("Volume data loaded: 128 x 128 x 60 voxels from 128 file(s).");
    const QString strFeetFirst = QStringLiteral("Original Position is Feet First (FFS");
    const struct {
        const char* name;
        bool feetFirst;
    } rows[] = {{"sagittal series", false}, {"axial series, feet first", true}, {"TIFF stack", false}};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(rows[n].name);
        apptest::waitUntilSettled(program, browser, kRetryLimitMs);
        if (n == 1) {
            ASSERT_TRUE(apptest::clickIn(program, browser, kFirstRowX, kFirstRowY));
        }
        if (n > 0)
            program.keys(browser, QStringLiteral("Down"));
        apptest::waitUntilSettled(program, browser, kRetryLimitMs);
        const bool loaded = loadWithReturn(program, main, browser, pid, strLoaded, log().count(strLoaded));
        ASSERT_TRUE(loaded)
            << "not loaded\n" << log().toStdString() << program.describeWindows(pid).toStdString();
        // The block the palette made of it holds the carrier in its lowest planes: the wedge is
        // found there.
        EXPECT_TRUE(apptest::waitUntil([&] { return sinceLastLoad().contains(strDetected); }, kStepLimitMs))
            << log().toStdString();
        EXPECT_FALSE(sinceLastLoad().contains(QStringLiteral("Unable to identify the fiducial layer")));
        const QByteArray frame = "mm_row" + QByteArray::number(n + 1) + ".png";
        keepFrame(program.grab(sequence), frame.constData());
        // Only the feet-first series is turned round.
        const QString strLog = log();
        const int nThisLoad = strLog.lastIndexOf(strLoaded);
        const int nBefore = n == 0 ? 0 : strLog.lastIndexOf(strLoaded, nThisLoad - 1);
        EXPECT_EQ(strLog.mid(nBefore, nThisLoad - nBefore).contains(strFeetFirst), rows[n].feetFirst)
            << strLog.toStdString();
    }
}
