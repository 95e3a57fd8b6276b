// The palette's processing: the label image of the zero regions of a mask, the rules of the
// processing frame (script names, mask, crop, direction table), the hole-closing worker and its
// cancel, and the "Process" tab on a real loaded DICOM volume in a sequence window: smoothing
// from the stored voxels, restoring them, per-sequence state, hole closing inside the cropping box
// and the surface-generation script, each read back from the node and drawn by the 3D scene.

#include "SceneViewPictures.h"
#include "VolumeFixtures.h"

#include "dialogs/CRenderEffectsDlg.h"
#include "palette/CHXVolumeVizPalette.h"
#include "process/CHXVolumeProcess.h"
#include "process/LabelInvertedImage.h"
#include "process/VolumeHoleClosing.h"
#include "rendering/CGLVolume.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hximage/CILImage.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"
#include "hxmeshvolume/volume/ScalarVolume.h"
#include "hxmeshvolume/volume/VolumeSmoothing.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtest/AbortableProcess.h"
#include "hxtest/HeldAtLogEntry.h"
#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

using namespace volumefixtures;

namespace {

std::vector<unsigned char> labelsOf(int width, int height, const std::vector<unsigned char>& pixels)
{
    CILImage image;
    EXPECT_TRUE(image.initWithData(HXS_DT_UINT8, width, height, const_cast<unsigned char*>(pixels.data())));
    labelInvertedImage(&image);
    const auto* p = static_cast<const unsigned char*>(image.get_data());
    return std::vector<unsigned char>(p, p + pixels.size());
}

} // namespace

TEST(LabelInvertedImage, ZeroRegions_Table)
{
    // All zero: one region.
    EXPECT_EQ(labelsOf(3, 2, std::vector<unsigned char>(6, 0)), std::vector<unsigned char>(6, 1));
    // A closed ring around a hole: outside and hole differ, the ring is 0.
    std::vector<unsigned char> ring(25, 0);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            ring[size_t(x + 5 * y)] = (x == 2 && y == 2) ? 0 : 9;
    const std::vector<unsigned char> r = labelsOf(5, 5, ring);
    EXPECT_NE(r[0], 0);
    EXPECT_NE(r[12], 0);
    EXPECT_NE(r[0], r[12]);
    EXPECT_EQ(r[6], 0);
    EXPECT_EQ(r[24], r[0]);
    // Zero pixels touching only diagonally are separate regions (four-connectivity).
    const std::vector<unsigned char> d = labelsOf(2, 2, {0, 7, 7, 0});
    EXPECT_NE(d[0], d[3]);
    EXPECT_EQ(d[1], 0);
    EXPECT_EQ(d[2], 0);
    // A zero pixel alone in the last column is labelled; a non-zero one there is not.
    const std::vector<unsigned char> e = labelsOf(3, 1, {0, 5, 0});
    EXPECT_NE(e[2], 0);
    EXPECT_NE(e[2], e[0]);
    EXPECT_EQ(labelsOf(3, 1, {0, 0, 5})[2], 0);
}

TEST(LabelInvertedImage, ManyRegions_EightBitImageWrapsIntLabelsDoNot)
{
    // 257 zero pixels in a row, each between non-zero ones.
    const int width = 2 * 257 - 1;
    std::vector<unsigned char> row(size_t(width), 1);
    for (int k = 0; k < 257; ++k)
        row[size_t(2 * k)] = 0;
    const std::vector<unsigned char> wrapped = labelsOf(width, 1, row);
    const IA2D::matrix<int> labels = labelInvertedMask(row.data(), width, 1);
    std::set<int> distinct;
    for (int k = 0; k < 257; ++k) {
        const int label = labels.data[size_t(2 * k)];
        distinct.insert(label);
        EXPECT_EQ(int(wrapped[size_t(2 * k)]), label & 0xFF);
    }
    EXPECT_EQ(distinct.size(), 257u);
    EXPECT_EQ(distinct.count(0), 0u);
    // Labels 256 and 257 show as 0 and 1 in the 8-bit image.
    for (int k = 0; k < 257; ++k) {
        if (labels.data[size_t(2 * k)] == 256) {
            EXPECT_EQ(wrapped[size_t(2 * k)], 0);
        }
        if (labels.data[size_t(2 * k)] == 257) {
            EXPECT_EQ(wrapped[size_t(2 * k)], 1);
        }
    }
    labelInvertedImage(nullptr); // nothing happens
    CILImage empty;
    labelInvertedImage(&empty);
}

TEST(VolumeProcessRules, ScriptNamesMaskCropAndDirections_Table)
{
    QTemporaryDir dir;
    for (const char* name : {"b.srt", "A.srt", "c.srt.srt", "notes.txt"}) {
        QFile file(dir.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(dir.path() + QStringLiteral("/folder.srt"));
    EXPECT_EQ(CHXVolumeProcess::scriptNamesIn(dir.path()), (QStringList{"A", "b", "c"}));
    EXPECT_TRUE(CHXVolumeProcess::scriptNamesIn(dir.path() + QStringLiteral("/none")).isEmpty());

    // Inside the mask at least the threshold, outside 0.
    unsigned char voxels[] = {5, 200, 77, 0};
    const unsigned char mask[] = {1, 255, 0, 3};
    CHXVolumeProcess::applyMask(voxels, mask, 4, 20);
    EXPECT_EQ(std::vector<int>(voxels, voxels + 4), (std::vector<int>{20, 200, 0, 20}));

    // Crop counts per face; zero counts remove nothing.
    std::vector<unsigned char> block(4 * 3 * 2, 9);
    const long dims[3] = {4, 3, 2};
    const long none[3] = {0, 0, 0};
    CHXVolumeProcess::clearOutsideCrop(block.data(), dims, none, none);
    EXPECT_EQ(block, std::vector<unsigned char>(24, 9));
    const long low[3] = {1, 0, 0}, high[3] = {0, 1, 1};
    CHXVolumeProcess::clearOutsideCrop(block.data(), dims, low, high);
    for (long z = 0; z < 2; ++z)
        for (long y = 0; y < 3; ++y)
            for (long x = 0; x < 4; ++x)
                EXPECT_EQ(block[size_t(x + 4 * (y + 3 * z))], (x >= 1 && y < 2 && z < 1) ? 9 : 0) << x << y << z;

    CHXVolumeProcess frame(nullptr, nullptr, Qt::WindowFlags());
    const QHash<QString, int>& methods = CHXVolumeProcess::holeProcessMethods();
    EXPECT_EQ(methods.value("Along X"), 1);
    EXPECT_EQ(methods.value("Along Y"), 2);
    EXPECT_EQ(methods.value("Along Z"), 4);
    EXPECT_EQ(methods.value("Along XY"), 3);
    EXPECT_EQ(methods.value("Along YZ"), 6);
    EXPECT_EQ(methods.value("Along XZ"), 5);
    EXPECT_EQ(methods.value("Full 3D"), 7);
    EXPECT_FALSE(methods.contains("None"));
    EXPECT_EQ(frame.m_pHoleProcessDirectionCBX->currentText(), QStringLiteral("None"));
    EXPECT_TRUE(frame.m_pHoleProcessDirectionCBX->isHidden());
    EXPECT_FALSE(frame.m_pComputeDeviceGrpBox->isEnabled());
    EXPECT_TRUE(frame.m_pCPUcomputeRadioButton->isChecked());
    EXPECT_FALSE(frame.m_pResetVolumeButton->isEnabled());
    EXPECT_EQ(frame.m_pSmoothWinowCBX->count(), 3);
}

TEST(VolumeHoleClosingWorker, HollowCube_ClosedUnlessCancelled)
{
    // An 8³ block: a shell of 200 around a 4³ cavity of 0.
    auto hollow = [] {
        std::vector<unsigned char> v(512, 0);
        for (int z = 1; z < 7; ++z)
            for (int y = 1; y < 7; ++y)
                for (int x = 1; x < 7; ++x)
                    v[size_t(x + 8 * (y + 8 * z))] = (x >= 2 && x < 6 && y >= 2 && y < 6 && z >= 2 && z < 6) ? 0 : 200;
        return v;
    };
    for (int axes : {4, 7}) {
        std::vector<unsigned char> v = hollow();
        ScalarVolume volume(v.data(), 8, 8, 8, 1.0);
        volume.processThreshold(20, 255);
        VolumeHoleClosing worker(&volume, axes);
        worker.start();
        ASSERT_TRUE(hxtoolkit::waitForWorker(worker, QStringLiteral("Test: the worker"), 20000));
        EXPECT_EQ(v[size_t(3 + 8 * (3 + 8 * 3))], 20) << "axes " << axes; // the cavity is filled
        EXPECT_EQ(v[0], 0);                                              // outside stays
        // Slice-wise closing gives every marked voxel the bound, the shell too; in 3D only the
        // cavity is raised.
        EXPECT_EQ(v[size_t(1 + 8 * (1 + 8 * 1))], axes == 7 ? 200 : 20);
    }
    std::vector<unsigned char> v = hollow();
    const std::vector<unsigned char> before = v;
    ScalarVolume volume(v.data(), 8, 8, 8, 1.0);
    volume.processThreshold(20, 255);
    VolumeHoleClosing worker(&volume, 4);
    worker.requestStop();
    worker.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(worker, QStringLiteral("Test: the worker"), 20000));
    EXPECT_EQ(v, before);
    EXPECT_EQ(volume.cancel, nullptr);
}

namespace {

/// The volume a ProcessFixture loads into sequence A.
enum class FixtureVolume {
    Ramp, ///< 20 × 20 × 8 voxels, slice k of value 100·k
    CT1,  ///< the sample CT series: the phantom (water, bone core) on its carrier, 128 × 128 × 60
    /// the same series in a sequence of acquisitions (not a 3D-scene sequence): placed by the
    /// carrier's wedge, whose crop box cuts the carrier away
    PlacedCT1,
};

/// A palette with two sequences that have windows; sequence A holds a loaded CT volume, shown by
/// its window's 3D view. Program data (and so the script folder and the temporary voxel file)
/// lives in a folder of its own.
struct ProcessFixture {
    QTemporaryDir programData;
    QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    QTemporaryDir data;
    QTemporaryDir seqFolderA, seqFolderB;
    std::unique_ptr<PaletteSequence> ownedA, ownedB;
    CHXSSequenceDataset* a = nullptr;
    CHXSSequenceDataset* b = nullptr;
    CHXSSequenceWindow* windowA = nullptr;
    CHXSSequenceWindow* windowB = nullptr;
    std::unique_ptr<CHXVolumeVizPalette> palette;
    bool ready = false;

    /// \a prepare makes each sequence before its window is made (its kind, its sections); the
    /// sample CT series goes into a 3D-scene sequence A, as a user loads it, unless it is placed.
    explicit ProcessFixture(const QStringList& scripts = {}, FixtureVolume eVolume = FixtureVolume::Ramp,
                            const std::function<void(CHXSSequenceDataset&)>& prepare = {})
    {
        qputenv("XDG_DATA_HOME", programData.path().toLocal8Bit());
        QDir().mkpath(ScriptManagerKernel::scriptFolder());
        for (int n = 0; n + 1 < scripts.size(); n += 2) {
            QFile file(ScriptManagerKernel::scriptFolder() + QLatin1Char('/') + scripts[n]);
            if (file.open(QIODevice::WriteOnly))
                file.write(scripts[n + 1].toUtf8());
        }
        const auto prepareA = [eVolume, prepare](CHXSSequenceDataset& s) {
            if (prepare)
                prepare(s);
            if (eVolume == FixtureVolume::CT1)
                s.set3DSceneOnlySequence(true);
        };
        ownedA = std::make_unique<PaletteSequence>(QStringLiteral("PRCA20250101_SEQ"), seqFolderA.path() + QLatin1Char('/'),
                                                   prepareA);
        ownedB = std::make_unique<PaletteSequence>(QStringLiteral("PRCB20250101_SEQ"), seqFolderB.path() + QLatin1Char('/'),
                                                   prepare);
        a = ownedA->get();
        b = ownedB->get();
        windowA = ownedA->window;
        windowB = ownedB->window;
        const QStringList files = eVolume == FixtureVolume::Ramp ? writeRampSeries(data.path(), 8)
                                                                 : writeSampleCTSeries(data.filePath(QStringLiteral("CT1")));
        if (files.isEmpty())
            return;
        palette = std::make_unique<CHXVolumeVizPalette>(nullptr, "palette", false, Qt::WindowFlags());
        palette->onSequenceAdded(a);
        palette->onSequenceAdded(b);
        palette->onSequenceChanged(a);
        ready = palette->onLoadVolumeData(files, -1, -1);
        windowA->resize(600, 500);
        windowA->show();
        windowA->show3DView();
        ready = ready && QTest::qWaitForWindowExposed(windowA, 5000);
        QApplication::processEvents();
    }
    ~ProcessFixture()
    {
        palette.reset();
        ownedA.reset();
        ownedB.reset();
        qputenv("XDG_DATA_HOME", previousDataHome);
    }
    CGLVolume* node() const { return CHXVolumeVizPalette::volumeNode(a); }
    CHXVolumeProcess* frame() const { return palette->volumeProcess(); }
    std::vector<unsigned char> voxels() const
    {
        CGLVolume* n = node();
        const size_t count = size_t(n->getWidth()) * size_t(n->getHeight()) * size_t(n->getDepth());
        return std::vector<unsigned char>(n->getVolumeData(), n->getVolumeData() + count);
    }
    std::vector<unsigned char> stored() const
    {
        QFile file(node()->getRAWVoxelFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }
    /// The 3D view's picture, drawn now.
    QImage picture() const { return scenePicture(windowA); }
    /// The pictures of the window's coronal, sagittal and transaxial slice views, drawn anew.
    std::vector<QImage> slicePanes() const { return slicePictures(windowA, node()); }
};

} // namespace

TEST(VolumeProcessPalette, Tabs_ProcessAndOperationsWithTheScriptManagerSettings)
{
    ProcessFixture f;
    ASSERT_TRUE(f.ready);
    QTabWidget* tabs = f.palette->VolumeVizTabWidget;
    ASSERT_GE(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(0), "Volume");
    EXPECT_EQ(tabs->tabText(1), "Process");
    EXPECT_EQ(tabs->widget(1), f.frame());
    EXPECT_EQ(tabs->tabText(2), "Slice");
    EXPECT_EQ(tabs->tabText(3), "Results");
    EXPECT_EQ(tabs->tabText(4), "Operations");
    ScriptManagerGUI* manager = f.palette->scriptManager();
    ASSERT_NE(manager, nullptr);
    // The operation rows scroll inside the tab, which stays within the tool palette's width.
    auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(4));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget(), manager->m_pProcessTab);
    EXPECT_EQ(manager->m_pProcessTab->objectName(), "processTab");
    EXPECT_LE(tabs->widget(4)->minimumSizeHint().width(), 300);
    EXPECT_EQ(f.frame()->scriptManager(), manager);
    EXPECT_TRUE(f.frame()->m_pComputeDeviceGrpBox->isHidden());
    EXPECT_EQ(f.frame()->m_pSliceDownsampleCbx->currentText(), "2");
    EXPECT_EQ(f.frame()->m_pHeightDownsampleCbx->currentText(), "1");
    EXPECT_TRUE(f.frame()->m_pCroppingCkb->isChecked());
    EXPECT_TRUE(manager->m_bCropToBox);
    f.frame()->m_pCroppingCkb->setChecked(false);
    EXPECT_FALSE(manager->m_bCropToBox);
    // The script manager works on the palette's current sequence and its window.
    EXPECT_EQ(manager->m_pSequenceDataset, f.a);
    EXPECT_EQ(manager->m_pSequenceWnd, f.windowA);
    EXPECT_EQ(manager->m_p3DScene, f.windowA->get3DScene());
    EXPECT_TRUE(f.frame()->isEnabled());
    // Removing the sequence lets go of it.
    f.palette->onSequenceRemoved(f.a);
    EXPECT_EQ(manager->m_pSequenceDataset, nullptr);
    EXPECT_EQ(manager->m_p3DScene, nullptr);
}

// Two 3D-scene sequences with windows, the current one showing a loaded volume. The other one's
// removal, as the program tells the palette when its window closes, leaves the Operations tab with
// the current sequence: a click on an operation button changes the current volume and lists the
// line. The current one's removal leaves the script manager without a sequence, and Run then
// answers false.
TEST(VolumeProcessPalette, OtherSequenceRemoved_TheOperationsTabStillWorksOnTheCurrentOne)
{
    ProcessFixture f({}, FixtureVolume::Ramp,
                     [](CHXSSequenceDataset& sequence) { sequence.set3DSceneOnlySequence(true); });
    ASSERT_TRUE(f.ready);
    ASSERT_TRUE(f.windowA->is3DSceneOnlySequence());
    ASSERT_TRUE(f.windowB->is3DSceneOnlySequence());
    ScriptManagerGUI* manager = f.palette->scriptManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->m_pSequenceDataset, f.a);
    // The whole volume, not the cropping box, so that the result is known voxel by voxel.
    f.frame()->m_pCroppingCkb->setChecked(false);
    const std::vector<unsigned char> loaded = f.voxels();

    f.palette->onSequenceRemoved(f.b);
    f.ownedB->reset();
    EXPECT_EQ(f.palette->getCurrentSeqID(), f.a->getSequenceID());
    EXPECT_EQ(manager->m_pSequenceDataset, f.a);
    EXPECT_EQ(manager->m_pSequenceWnd, f.windowA);
    EXPECT_EQ(manager->m_p3DScene, f.windowA->get3DScene());
    ASSERT_TRUE(manager->m_pProcessTab->isEnabled());

    QPushButton* invert = nullptr;
    for (QPushButton* button : manager->m_pProcessTab->findChildren<QPushButton*>())
        if (button->text().remove(QLatin1Char('&')) == QLatin1String("invert"))
            invert = button;
    ASSERT_NE(invert, nullptr);
    QTest::mouseClick(invert, Qt::LeftButton);
    // Inverted, then stretched to 255.
    std::vector<unsigned char> inverted(loaded.size());
    std::transform(loaded.begin(), loaded.end(), inverted.begin(), [](unsigned char v) { return static_cast<unsigned char>(255 - v); });
    const int highest = *std::max_element(inverted.begin(), inverted.end());
    const int factor = highest == 0 ? 1 : 255 / highest;
    for (unsigned char& v : inverted)
        v = static_cast<unsigned char>(std::min(255, v * factor));
    EXPECT_EQ(f.voxels(), inverted);
    ASSERT_NE(f.voxels(), loaded);
    ASSERT_EQ(manager->m_pScriptList->count(), 1);
    EXPECT_EQ(manager->m_pScriptList->item(0)->text(), "invert:");

    f.palette->onSequenceRemoved(f.a);
    EXPECT_EQ(manager->m_pSequenceDataset, nullptr);
    EXPECT_EQ(manager->m_pSequenceWnd, nullptr);
    EXPECT_EQ(manager->m_p3DScene, nullptr);
    EXPECT_FALSE(manager->onClickRun());
}

// The Operations tab with the cropping box cut down to 4 voxels along x, and a down-sampling by 8
// there: nothing is left of the box's width, so the result cannot be pasted back into the volume
// (the paste says so) and is not shown. A single down-sampling and a Run of a script ending in it
// then leave the volume shown before, with the list and the script that go with it, and Run
// answers false, as for a run that fails.
TEST(VolumeProcessPalette, OperationsResultThatCannotBePastedIntoTheCroppingBox_NotShownListedOrScripted)
{
    ProcessFixture f;
    ASSERT_TRUE(f.ready);
    ScriptManagerGUI* manager = f.palette->scriptManager();
    ASSERT_TRUE(manager->m_bCropToBox);
    SCroppingBoxOffset offsets;
    for (Vec3f& o : offsets.aOffsets)
        o = Vec3f{0, 0, 0};
    offsets.aOffsets[0].x = 0.8f;
    offsets.aOffsets[6].x = 0.8f;
    f.windowA->get3DScene()->setCroppingBoxOffset(offsets.aOffsets);
    long box[6] = {0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(manager->getCropBox(box));
    ASSERT_EQ(box[1] - box[0], 4);
    auto button = [manager](const char* name) {
        return qobject_cast<QPushButton*>(manager->operations().value(QLatin1String(name))->items()[0].data());
    };
    const auto listed = [manager] {
        QStringList items;
        for (int i = 0; i < manager->m_pScriptList->count(); ++i)
            items << manager->m_pScriptList->item(i)->text();
        return items;
    };
    QTest::mouseClick(button("invert"), Qt::LeftButton);
    const QStringList inverted{"invert:"};
    ASSERT_EQ(listed(), inverted);
    const std::vector<unsigned char> before = f.voxels();
    const std::vector<QImage> panesBefore = f.slicePanes();

    manager->setDownsampleBinning(8, 1, 1);
    const QString paste = QStringLiteral("Volume Operation: updateVolumeDataCrop() incorrect binning!");
    {
        hxtest::PostedLogEntries log;
        QTest::mouseClick(button("downsample"), Qt::LeftButton);
        EXPECT_TRUE(log.contains(paste, 3));
    }
    EXPECT_EQ(f.node()->getWidth(), 20);
    EXPECT_EQ(f.voxels(), before);
    EXPECT_EQ(listed(), inverted);
    EXPECT_EQ(manager->script(), inverted);
    EXPECT_TRUE(manager->m_pProcessTab->isEnabled());

    const QStringList script{"invert:", "downsample:X8,Y1,Z1"};
    manager->setScript(script);
    {
        hxtest::PostedLogEntries log;
        EXPECT_FALSE(manager->onClickRun());
        EXPECT_TRUE(log.contains(paste, 3));
    }
    EXPECT_EQ(f.node()->getWidth(), 20);
    EXPECT_EQ(f.voxels(), before);
    EXPECT_EQ(differingPixels(f.slicePanes(), panesBefore), 0);
    EXPECT_EQ(listed(), inverted);
    EXPECT_EQ(manager->script(), script);
    EXPECT_TRUE(manager->m_pProcessTab->isEnabled());
}

// The processing frame and the "Operations" list work on a shown volume: hidden, they stay off
// when the sequence becomes current again; without script files the frame says where none were.
TEST(VolumeProcessPalette, ProcessingControls_FollowTheShownVolumeAndMissingScriptsAreNamed)
{
    ProcessFixture f;
    ASSERT_TRUE(f.ready);
    ScriptManagerGUI* manager = f.palette->scriptManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(f.frame()->isEnabled());
    f.palette->m_pVolumeButtonGroup->setChecked(false);
    EXPECT_FALSE(f.frame()->isEnabled());
    f.palette->onSequenceChanged(f.b);
    f.palette->onSequenceChanged(f.a);
    EXPECT_FALSE(f.palette->m_pVolumeButtonGroup->isChecked());
    EXPECT_FALSE(f.frame()->isEnabled());
    EXPECT_FALSE(manager->m_pProcessTab->isEnabled());
    f.palette->m_pVolumeButtonGroup->setChecked(true);
    f.palette->onSequenceChanged(f.b);
    f.palette->onSequenceChanged(f.a);
    EXPECT_TRUE(f.frame()->isEnabled());
    EXPECT_TRUE(manager->m_pProcessTab->isEnabled());

    MessageCapture log;
    f.frame()->onRefreshVolumeProcessingScripts(0);
    EXPECT_FALSE(log.startingWith(QStringLiteral(
                                      "Volume Process: Cannot find script files (*.sct) under /Script in application folder!"))
                     .isNull())
        << log.all().toStdString();
}

TEST(VolumeProcessPalette, Smoothing_FromTheStoredVoxelsRedrawnAndRestored)
{
    ProcessFixture f;
    ASSERT_TRUE(f.ready);
    f.palette->m_pMIPCheckBox->setChecked(true);
    const std::vector<unsigned char> loaded = f.voxels();
    ASSERT_EQ(f.stored(), loaded);
    const QImage plain = f.picture();
    EXPECT_FALSE(f.node()->m_bVolumeTextureChanged);

    // Median 5X5, then Mean 5X5: each from the stored voxels, never from the last result.
    int nSignals = 0;
    QObject::connect(f.frame(), &CHXVolumeProcess::volumeDataChanged, [&] { ++nSignals; });
    MessageCapture log;
    f.frame()->m_pSmoothWinowCBX->setCurrentIndex(1); // "None" still: a restore
    f.frame()->m_pSmoothingMethodCBX->setCurrentText("Median");
    f.frame()->m_pSmoothingMethodCBX->setCurrentText("Mean");
    EXPECT_EQ(nSignals, 3);
    std::vector<unsigned char> expected = loaded;
    ScalarVolume reference(expected.data(), 20, 20, 8, 1.0);
    ScalarFieldSmoothingAverage(reference).process(5, false);
    ASSERT_NE(expected, loaded);
    EXPECT_EQ(f.voxels(), expected);
    EXPECT_EQ(f.stored(), loaded);
    EXPECT_TRUE(f.node()->m_bVolumeTextureChanged);
    EXPECT_TRUE(f.frame()->m_pResetVolumeButton->isEnabled());
    EXPECT_FALSE(log.startingWith("Volume smoothing [Mean, 5X5] took ").isNull()) << log.all().toStdString();
    QPair<int, int> state;
    ASSERT_TRUE(f.frame()->sequenceState(f.a->getSequenceID(), state));
    EXPECT_EQ(state, qMakePair(1, 1));

    // The 3D view draws the smoothed voxels: the texture is uploaded again.
    const QImage smoothed = f.picture();
    EXPECT_FALSE(f.node()->m_bVolumeTextureChanged);
    EXPECT_NE(smoothed, plain);

    // Reset: the stored voxels come back, the picture with them.
    f.frame()->m_pResetVolumeButton->click();
    EXPECT_EQ(f.voxels(), loaded);
    EXPECT_TRUE(log.has("Volume data restored.")) << log.all().toStdString();
    EXPECT_FALSE(f.frame()->m_pResetVolumeButton->isEnabled());
    EXPECT_EQ(f.frame()->m_pSmoothingMethodCBX->currentIndex(), 0);
    EXPECT_EQ(f.frame()->m_pSmoothWinowCBX->currentIndex(), 0);
    ASSERT_TRUE(f.frame()->sequenceState(f.a->getSequenceID(), state));
    EXPECT_EQ(state, qMakePair(0, 0));
    EXPECT_EQ(f.picture(), plain);
}

TEST(VolumeProcessPalette, SequenceSwitch_RestoresTheControlsWithoutTouchingTheVoxels)
{
    ProcessFixture f;
    ASSERT_TRUE(f.ready);
    f.frame()->m_pSmoothWinowCBX->setCurrentIndex(1);
    f.frame()->m_pSmoothingMethodCBX->setCurrentText("Median");
    const std::vector<unsigned char> median = f.voxels();
    f.palette->onSequenceChanged(f.b);
    EXPECT_EQ(f.frame()->m_pSmoothingMethodCBX->currentIndex(), 0);
    EXPECT_FALSE(f.frame()->m_pResetVolumeButton->isEnabled());
    EXPECT_FALSE(f.frame()->isEnabled()); // no volume in B
    f.palette->onSequenceChanged(f.a);
    EXPECT_EQ(f.frame()->m_pSmoothingMethodCBX->currentText(), "Median");
    EXPECT_EQ(f.frame()->m_pSmoothWinowCBX->currentText(), "5X5");
    EXPECT_TRUE(f.frame()->m_pResetVolumeButton->isEnabled());
    EXPECT_EQ(f.voxels(), median);

    // A new volume resets the smoothing of its sequence.
    f.palette->onLoadVolumeData(writeRampSeries(f.data.path(), 8), -1, -1);
    EXPECT_EQ(f.frame()->m_pSmoothingMethodCBX->currentIndex(), 0);
    EXPECT_FALSE(f.frame()->m_pResetVolumeButton->isEnabled());
}

TEST(VolumeProcessPalette, Smoothing_ResampledOrMissingStoredVoxels_RefusedAndNodeKept)
{
    ProcessFixture f;
    ASSERT_TRUE(f.ready);
    MessageCapture log;
    // A down-sampled volume no longer matches the stored voxels' size.
    std::vector<unsigned char> half(8 * 8 * 4, 33);
    float size[3] = {16, 16, 16};
    ASSERT_TRUE(f.node()->loadVolume(half.data(), 8, 8, 4, 255, 0, size));
    f.frame()->m_pSmoothingMethodCBX->setCurrentText("Gaussian");
    EXPECT_EQ(f.voxels(), half);
    EXPECT_TRUE(log.has("Volume Process: the volume was resampled by a script; reset it before smoothing."))
        << log.all().toStdString();

    // A stored file cut short is refused rather than read as a block.
    std::vector<unsigned char> full(20 * 20 * 8, 44);
    ASSERT_TRUE(f.node()->loadVolume(full.data(), 20, 20, 8, 255, 0, size));
    QFile file(f.node()->getRAWVoxelFile());
    ASSERT_TRUE(file.resize(100));
    f.frame()->m_pSmoothingMethodCBX->setCurrentText("Mean");
    EXPECT_EQ(f.voxels(), full);
    EXPECT_TRUE(log.has("Unable to locate volume data.")) << log.all().toStdString();
}

// A median stopped part way (the program closing while it runs) is no smoothing: the node keeps
// the voxels of the smoothing before, which stays the one recorded for the sequence.
TEST(VolumeProcessPalette, Smoothing_MedianStoppedPartWay_NodeAndRecordedSmoothingKept)
{
    ProcessFixture f;
    ASSERT_TRUE(f.ready);
    f.frame()->m_pSmoothWinowCBX->setCurrentIndex(1);
    f.frame()->m_pSmoothingMethodCBX->setCurrentText("Mean");
    const std::vector<unsigned char> mean = f.voxels();
    ASSERT_NE(mean, f.stored());
    QPair<int, int> state;
    ASSERT_TRUE(f.frame()->sequenceState(f.a->getSequenceID(), state));
    ASSERT_EQ(state, qMakePair(1, 1));

    MessageCapture log;
    CHXProcess::getHXPrefenceSignal()->onAppClosing(true);
    f.frame()->m_pSmoothingMethodCBX->setCurrentText("Median");
    CHXProcess::getHXPrefenceSignal()->onAppClosing(false);
    EXPECT_EQ(f.voxels(), mean);
    ASSERT_TRUE(f.frame()->sequenceState(f.a->getSequenceID(), state));
    EXPECT_EQ(state, qMakePair(1, 1));
    EXPECT_TRUE(log.startingWith("Volume smoothing [Median").isNull()) << log.all().toStdString();
    EXPECT_TRUE(log.has("Low memory... Cannot process volume..")) << log.all().toStdString();
    // The boxes show the smoothing the volume has, not the one that failed.
    EXPECT_EQ(f.frame()->m_pSmoothingMethodCBX->currentText(), "Mean");
    EXPECT_EQ(f.frame()->m_pSmoothWinowCBX->currentText(), "5X5");
    EXPECT_TRUE(f.frame()->m_pResetVolumeButton->isEnabled());
}

TEST(VolumeProcessPalette, HoleClosing_InsideTheCroppingBoxThresholdedAndReloaded)
{
    ProcessFixture f;
    ASSERT_TRUE(f.ready);
    // A hollow box: a shell of 200 around an 8 × 8 × 4 cavity of 0, with faint voxels of 10
    // around it.
    std::vector<unsigned char> box(16 * 16 * 8, 10);
    auto at = [](int x, int y, int z) { return size_t(x + 16 * (y + 16 * z)); };
    for (int z = 1; z < 7; ++z)
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x)
                box[at(x, y, z)] = (x >= 4 && x < 12 && y >= 4 && y < 12 && z >= 2 && z < 6) ? 0 : 200;
    float size[3] = {16, 16, 16};
    ASSERT_TRUE(f.node()->loadVolume(box.data(), 16, 16, 8, 255, 0, size));
    f.frame()->m_pHoleProcessDirectionCBX->setCurrentText("Along Z");
    std::vector<unsigned char> closed = f.voxels();
    EXPECT_EQ(closed[at(8, 8, 3)], 20);  // the cavity becomes the threshold
    EXPECT_EQ(closed[at(0, 0, 0)], 10);  // the faint surroundings stay
    EXPECT_EQ(closed[at(2, 2, 1)], 20);  // slice-wise: the shell gets the bound too
    // In 3D only the cavity is raised.
    ASSERT_TRUE(f.node()->loadVolume(box.data(), 16, 16, 8, 255, 0, size));
    f.frame()->m_pHoleProcessDirectionCBX->setCurrentText("Full 3D");
    closed = f.voxels();
    EXPECT_EQ(closed[at(8, 8, 3)], 20);
    EXPECT_EQ(closed[at(2, 2, 1)], 200);
    EXPECT_EQ(closed[at(0, 0, 0)], 10);

    // With the cropping box's low x face moved half way in, the voxels outside it are cleared
    // ("None": no holes closed).
    ASSERT_TRUE(f.node()->loadVolume(box.data(), 16, 16, 8, 255, 0, size));
    SCroppingBoxOffset offsets;
    for (Vec3f& o : offsets.aOffsets)
        o = Vec3f{0, 0, 0};
    offsets.aOffsets[0].x = 0.5f;
    f.windowA->get3DScene()->setCroppingBoxOffset(offsets.aOffsets);
    f.frame()->m_pHoleProcessDirectionCBX->setCurrentText("None");
    closed = f.voxels();
    Coord3d lo, hi;
    f.node()->getBBox(lo, hi);
    const long cut = long((hi.x - lo.x) / 2 * 0.5 / f.node()->getThickness().x);
    ASSERT_GT(cut, 0);
    EXPECT_EQ(closed[at(int(cut) - 1, 0, 0)], 0);
    EXPECT_EQ(closed[at(int(cut), 0, 0)], 10);
    EXPECT_EQ(closed[at(8, 8, 3)], 0); // no hole closing
    // And the 3D view draws what was reloaded.
    EXPECT_FALSE(f.picture().isNull());
    EXPECT_FALSE(f.node()->m_bVolumeTextureChanged);
}

namespace {

/// Writes 8 coronal CT slices of 20 × 20 one-millimetre pixels, 2 mm apart, as "hollow<k>.dcm"
/// in \a folder: bone (1000 HU) in a shell around a closed cavity of air (−1024 HU), air around
/// it. The files, empty when one could not be written.
QStringList writeHollowSeries(const QString& folder)
{
    QStringList files;
    for (int k = 0; k < 8; ++k) {
        CtSlice s;
        s.rows = s.columns = 20;
        s.spacing = "1\\1";
        s.orientation = "1\\0\\0\\0\\0\\-1";
        const QByteArray position = "0\\" + QByteArray::number(2 * k) + "\\0";
        s.position = position.constData();
        s.values.assign(size_t(s.rows * s.columns), 0);
        for (int r = 2; r < 18; ++r)
            for (int c = 2; c < 18; ++c) {
                const bool bCavity = k >= 2 && k < 6 && r >= 5 && r < 15 && c >= 5 && c < 15;
                if (k >= 1 && k < 7 && !bCavity)
                    s.values[size_t(r * s.columns + c)] = 2024;
            }
        files << folder + QStringLiteral("/hollow%1.dcm").arg(k);
        if (!writeCt(files.last(), s))
            return QStringList();
    }
    return files;
}

} // namespace

// The hole closing is a volume step: while it serves its events closing is refused and the
// user's input held, and it works on the volume of its start. A volume that the palette's own
// load puts into the node meanwhile (a load that is not the user's input, which the held input
// would keep back) stays as it was loaded: the step shows nothing of its work, whether the load
// comes at its first turn, before it reads the voxels, or at a turn of its wait for the closing's
// worker, after it read them. The worker is held at its last step until that turn has come: on so
// small a volume it may otherwise end before the wait's first turn. Left alone, the same step
// closes the cavity of that volume.
TEST(VolumeProcessPalette, HoleClosing_VolumeLoadedIntoTheNodeWhileItWorks_TheNewVolumeStays)
{
    const struct {
        const char* pszWhen;
        int nLoadTurn;
    } rows[] = {{"at the step's first turn, before it reads the voxels", 1},
                {"at the first turn of the wait for the closing's worker", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhen);
        ProcessFixture f;
        ASSERT_TRUE(f.ready);
        hxtest::AbortableProcess process;
        ASSERT_TRUE(process.shown());
        ASSERT_TRUE(QDir().mkpath(f.data.filePath(QStringLiteral("hollow"))));
        const QStringList hollow = writeHollowSeries(f.data.filePath(QStringLiteral("hollow")));
        ASSERT_FALSE(hollow.isEmpty());
        hxtest::PostedLogEntries log;
        std::atomic<int> nTurns{0};
        bool bHeld = true;
        bool bLoaded = false;
        std::vector<unsigned char> loaded;
        {
            const int nLoadTurn = row.nLoadTurn;
            hxtest::HeldAtLogEntry worker(qApp, QStringLiteral("Closing holes in volume time"), [] {},
                                          [&nTurns, nLoadTurn] { return nTurns.load() >= nLoadTurn; });
            hxtoolkit::setEventTurnHook([&] {
                if (!CHXProcess::isProcessInProgress(HXS_LONGPROCESS_VOLUME_PROCESSING))
                    return;
                const int nTurn = ++nTurns;
                bHeld = bHeld && !CHXUtilityFns::canClose() && CHXProcess::isUserInputHeld();
                if (nTurn == row.nLoadTurn) {
                    bLoaded = f.palette->onLoadVolumeData(hollow, -1, -1);
                    loaded = f.voxels();
                }
            });
            f.frame()->m_pHoleProcessDirectionCBX->setCurrentText(QStringLiteral("Full 3D"));
            hxtoolkit::setEventTurnHook({});
            EXPECT_FALSE(worker.timedOut());
        }
        ASSERT_GE(nTurns.load(), row.nLoadTurn) << "the step served " << nTurns.load() << " turn(s)";
        ASSERT_TRUE(bLoaded);
        EXPECT_TRUE(bHeld);
        EXPECT_EQ(f.voxels(), loaded);
        EXPECT_TRUE(CHXUtilityFns::canClose());
        EXPECT_FALSE(CHXProcess::isUserInputHeld());
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
        EXPECT_EQ(CHXProcess::getLongProcessIds(), 0);
        process.expectEnded();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        for (const auto& entry : log.entries())
            EXPECT_NE(entry.second, QStringLiteral("Volume processing(closing holes) errors..")) << entry.first;

        // The same step on the loaded volume, left alone: its cavity is closed (the stored voxels
        // and a direction of none leave it as it is).
        f.frame()->m_pHoleProcessDirectionCBX->setCurrentText(QStringLiteral("None"));
        ASSERT_EQ(f.voxels(), loaded);
        f.frame()->m_pHoleProcessDirectionCBX->setCurrentText(QStringLiteral("Full 3D"));
        EXPECT_NE(f.voxels(), loaded);
        EXPECT_TRUE(CHXUtilityFns::canClose());
    }
}

TEST(VolumeProcessPalette, SurfaceScript_MaskAppliedToTheReloadedVolume)
{
    // The threshold operation's own setting is the threshold of the run: the air-tissue
    // threshold of the transfer function's step, which the load's auto-fit made.
    ProcessFixture f({QStringLiteral("keep.srt"), QStringLiteral("threshold:>,50\n")});
    ASSERT_TRUE(f.ready);
    const int nAir = f.palette->getAirTissueThreshold();
    ASSERT_GE(nAir, 1);
    EXPECT_EQ(f.palette->scriptManager()->getThreshold(), nAir);
    EXPECT_EQ(int(f.node()->getVolumeMeasureThreshold()), nAir);
    CHXVolumeProcess* frame = f.frame();
    frame->onRefreshVolumeProcessingScripts(0);
    ASSERT_EQ(frame->m_pVolumeProcessingScriptCMB->count(), 1);
    EXPECT_EQ(frame->m_pVolumeProcessingScriptCMB->currentText(), "keep");
    frame->m_pCroppingCkb->setChecked(false);
    frame->m_pSliceDownsampleCbx->setCurrentIndex(0); // no down-sampling
    const std::vector<unsigned char> loaded = f.voxels();
    MessageCapture log;
    frame->m_pVolumeProcessingScriptRunBtn->click();
    const std::vector<unsigned char> result = f.voxels();
    ASSERT_EQ(result.size(), loaded.size());
    int inside = 0;
    for (size_t n = 0; n < loaded.size(); ++n) {
        if (loaded[n] >= nAir) { // the operation keeps the voxels at or above it
            ++inside;
            EXPECT_EQ(result[n], loaded[n]) << n;
        } else {
            EXPECT_EQ(result[n], 0) << n;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_TRUE(log.has(QStringLiteral("Volume Process: selected threshold = %1").arg(nAir))) << log.all().toStdString();
    EXPECT_TRUE(log.has("Volume Process: surface generation process done!")) << log.all().toStdString();

    // Down-sampling by 2 after a script that keeps the size: the mask no longer fits.
    frame->m_pSliceDownsampleCbx->setCurrentText("2");
    frame->m_pVolumeProcessingScriptRunBtn->click();
    EXPECT_TRUE(log.has("Volume Process: Size mismatch between mask and volume")) << log.all().toStdString();
    EXPECT_EQ(f.node()->getWidth(), 10);
    EXPECT_FALSE(f.picture().isNull());
}

// The surface-generation run runs the Operations tab's script, and the down-sampling line after its
// mask, inside its own step: their ends leave the run's long process to it, and the run's own end
// leaves no long process behind, so that a later Run of the Operations tab is a long process of
// its own kind alone.
TEST(VolumeProcessPalette, SurfaceScript_TheRunsInsideIt_LeaveTheLongProcessToTheSurfaceRun)
{
    ProcessFixture f({QStringLiteral("half.srt"), QStringLiteral("threshold:>,50\ndownsample:X2,Y2,Z1\n")});
    ASSERT_TRUE(f.ready);
    hxtest::AbortableProcess process;
    ASSERT_TRUE(process.shown());
    CHXVolumeProcess* frame = f.frame();
    frame->onRefreshVolumeProcessingScripts(0);
    frame->m_pVolumeProcessingScriptCMB->setCurrentText("half");
    ASSERT_EQ(frame->m_pVolumeProcessingScriptCMB->currentText(), "half");
    frame->m_pCroppingCkb->setChecked(false);
    frame->m_pSliceDownsampleCbx->setCurrentText("2");
    MessageCapture log;
    frame->m_pVolumeProcessingScriptRunBtn->click();
    ASSERT_TRUE(log.has("Volume Process: surface generation process done!")) << log.all().toStdString();
    EXPECT_EQ(f.node()->getWidth(), 10);
    EXPECT_EQ(CHXProcess::getLongProcessIds(), 0);
    process.expectEnded();

    // A Run of the Operations tab afterwards: its own kind, while it serves its events.
    ScriptManagerGUI* manager = f.palette->scriptManager();
    manager->setScript({QStringLiteral("threshold:>,50"), QStringLiteral("dilate:W3,disk")});
    int nTurns = 0;
    bool bOwnKindAlone = true;
    hxtoolkit::setEventTurnHook([&] {
        if (!process.bar()->inProgress())
            return;
        ++nTurns;
        bOwnKindAlone = bOwnKindAlone && CHXProcess::getLongProcessIds() == int(HXS_LONGPROCESS_GENERAL);
    });
    const bool bRun = manager->onClickRun();
    hxtoolkit::setEventTurnHook({});
    EXPECT_TRUE(bRun);
    EXPECT_GT(nTurns, 0);
    EXPECT_TRUE(bOwnKindAlone);
    EXPECT_EQ(CHXProcess::getLongProcessIds(), 0);
    process.expectEnded();
}

// The surface-generation script reads the stored voxels: without them there is no mask to
// apply, and the node keeps the volume it shows instead of a mask applied to itself.
TEST(VolumeProcessPalette, SurfaceScript_StoredVoxelsGone_NodeKeepsItsVolume)
{
    ProcessFixture f({QStringLiteral("keep.srt"), QStringLiteral("threshold:>,50\n")});
    ASSERT_TRUE(f.ready);
    CHXVolumeProcess* frame = f.frame();
    frame->onRefreshVolumeProcessingScripts(0);
    ASSERT_EQ(frame->m_pVolumeProcessingScriptCMB->currentText(), "keep");
    frame->m_pCroppingCkb->setChecked(false);
    frame->m_pSliceDownsampleCbx->setCurrentIndex(0);
    const std::vector<unsigned char> loaded = f.voxels();
    ASSERT_TRUE(QFile::remove(f.node()->getRAWVoxelFile()));
    MessageCapture log;
    frame->m_pVolumeProcessingScriptRunBtn->click();
    EXPECT_FALSE(log.has("Volume Process: surface generation process done!")) << log.all().toStdString();
    EXPECT_EQ(f.node()->getWidth(), 20);
    EXPECT_EQ(f.voxels(), loaded);
    EXPECT_TRUE(CHXUtilityFns::canClose());
}

// The Abort of the status progress bar, clicked while the subject script's median smoothing
// works, on a freshly loaded volume and on one the tab's own median smoothing processed. The
// aborted script leaves the volume shown before it in the node, so a run that went on would take
// that for the script's mask, apply it to the reloaded volume and say the surface was made. The
// run ends with the script's instead: the volume shown before stays, in the node and in the slice
// views, with the tab's smoothing state, and no step after the script's is taken.
TEST(VolumeProcessPalette, SurfaceScript_AbortDuringAMedianSmoothing_VolumeShownBeforeStaysAndNoSurfaceIsMade)
{
    ProcessFixture f({QStringLiteral("SurfaceGeneration_Phantom.srt"),
                      QStringLiteral("smoothing:W7,median\nthreshold:>,50\nclose hole:\n")},
                     FixtureVolume::CT1);
    ASSERT_TRUE(f.ready);
    CHXVolumeProcess* frame = f.frame();
    ScriptManagerGUI* manager = f.palette->scriptManager();
    // The run takes the Operations tab's settings for each line: its smoothing row at the median.
    const auto& smoothing = manager->operations().value("smoothing")->items();
    auto* window = qobject_cast<QComboBox*>(smoothing[1].data());
    auto* shape = qobject_cast<QComboBox*>(smoothing[2].data());
    ASSERT_TRUE(window && shape);
    window->setCurrentText("W7");
    shape->setCurrentText("median");
    ASSERT_EQ(manager->operations().value("smoothing")->GetCurGUIScript(), "W7,median");
    frame->onRefreshVolumeProcessingScripts(0);
    ASSERT_EQ(frame->m_pVolumeProcessingScriptCMB->currentText(), "SurfaceGeneration_Phantom");
    // At slice factor 1 the mask of a run that went on would fit the reloaded volume.
    frame->m_pSliceDownsampleCbx->setCurrentText("1");
    const QStringList script{"smoothing:W7,median", "threshold:>,50", "close hole:"};

    const struct {
        const char* what;
        bool bSmoothedFirst;
    } rows[] = {{"freshly loaded volume", false}, {"after the tab's median smoothing", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.bSmoothedFirst) {
            frame->m_pSmoothingMethodCBX->setCurrentText("Median");
            ASSERT_NE(f.voxels(), f.stored());
        }
        const std::vector<unsigned char> before = f.voxels();
        const std::vector<QImage> panesBefore = f.slicePanes();
        QPair<int, int> stateBefore(-1, -1);
        const bool bHadState = frame->sequenceState(f.a->getSequenceID(), stateBefore);
        ASSERT_EQ(bHadState, row.bSmoothedFirst);

        hxtest::AbortableProcess process;
        ASSERT_TRUE(process.shown());
        MessageCapture log;
        {
            hxtest::AbortOnMessage abort(process, QStringLiteral("Volume Operations: smoothing:W7,median"));
            frame->m_pVolumeProcessingScriptRunBtn->click();
            abort.expectClicked();
        }
        process.expectEnded();
        EXPECT_TRUE(CHXUtilityFns::canClose());
        EXPECT_TRUE(log.has("Volume Process: generate a volume ROI mask")) << log.all().toStdString();
        for (const char* later : {"Volume Process: reload the volume data", "Volume Process: apply mask",
                                  "Volume Process: surface generation process done!",
                                  "Volume Operations: smoothing:W7,median execution failed"})
            EXPECT_FALSE(log.has(QLatin1String(later))) << later << "\n" << log.all().toStdString();
        ASSERT_EQ(f.node()->getWidth(), 128);
        EXPECT_EQ(f.voxels(), before);
        EXPECT_EQ(differingPixels(f.slicePanes(), panesBefore), 0);
        QPair<int, int> state(-1, -1);
        EXPECT_EQ(frame->sequenceState(f.a->getSequenceID(), state), bHadState);
        EXPECT_EQ(state, stateBefore);
        EXPECT_EQ(frame->m_pResetVolumeButton->isEnabled(), row.bSmoothedFirst);
        // The Operations tab shows the subject script as the run loaded it.
        QStringList listed;
        for (int i = 0; i < manager->m_pScriptList->count(); ++i)
            listed << manager->m_pScriptList->item(i)->text();
        EXPECT_EQ(listed, script);
        EXPECT_EQ(manager->script(), script);
    }
}

TEST(VolumeProcessPalette, Construction_EveryTextualConnectionResolves)
{
    MessageCapture log;
    {
        CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
        palette.onClickRenderEffectsDlgButton();
        ASSERT_NE(palette.renderEffectsDialog(), nullptr);
        palette.renderEffectsDialog()->hide();
    }
    for (const QString& message : log.messages())
        EXPECT_FALSE(message.contains("QObject::connect")) << message.toStdString();
}

namespace {

/// The node's six crop planes, a, b, c and d each.
std::array<double, 24> cropPlanesOf(const CGLVolume* node)
{
    std::array<double, 24> planes{};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            planes[size_t(i * 4 + k)] = node->m_dCropPlaneEquations[i][k];
    return planes;
}

/// How the loaded volume is cropped before the scripts run.
enum class CropOfTheLoad {
    AsLoaded, ///< as the load leaves it
    /// by the user: the crop tool on, its box's x-maximum face dragged half way to the centre,
    /// the crop tool off, and the transform tool on and off (which leaves the view's transform
    /// tool on no object)
    ByTheUser,
};

/// The roads of the test below on the sample series loaded as \a eVolume gives, cropped as
/// \a eCrop gives.
void checkTheLoadedVolumeDrawnAfterScripts(FixtureVolume eVolume, CropOfTheLoad eCrop)
{
    ProcessFixture f({QStringLiteral("SurfaceGeneration_Phantom.srt"), QStringLiteral("threshold:>,50\nclose hole:\n")},
                     eVolume);
    ASSERT_TRUE(f.ready);
    if (eCrop == CropOfTheLoad::ByTheUser) {
        f.palette->m_pCroptoolButton->setChecked(true);
        // The face's drag, as the cropping tool reports it.
        Vec3f offsets[8];
        for (int k : {1, 2, 5, 6})
            offsets[k].x = -0.5;
        f.windowA->get3DScene()->setCroppingBoxOffset(offsets);
        f.node()->generateCroppinPlaneEquations(offsets);
        f.node()->setCroppingChanged(true);
        f.palette->m_pCroptoolButton->setChecked(false);
        f.palette->m_pTransformToolBtn->setChecked(true);
        f.palette->m_pTransformToolBtn->setChecked(false);
        ASSERT_EQ(f.a->get3DSGManager()->getTransformedObjectName(), "None");
    }
    CHXVolumeProcess* frame = f.frame();
    ScriptManagerGUI* manager = f.palette->scriptManager();
    auto* opsReset = manager->m_pProcessTab->findChild<QPushButton*>(QStringLiteral("Reset"));
    ASSERT_NE(opsReset, nullptr);
    auto* thresholdButton = qobject_cast<QPushButton*>(manager->operations().value("threshold")->items()[0].data());
    ASSERT_NE(thresholdButton, nullptr);
    CGLVolume* node = f.node();
    const float fDataMin = node->getValueMin(), fDataMax = node->getValueMax();
    ASSERT_LT(fDataMax - fDataMin, 2500.0f);
    ASSERT_GT(fDataMin, 255.0f) << "a range the voxel levels themselves could be taken for";
    const SVolVizControls* controls = f.palette->controls();
    const int nScaleMin = controls->m_nSliceMinIntensity, nScaleMax = controls->m_nSliceMaxIntensity;
    // The crop planes of the view's crop box: in the placed volume they cut the carrier away, the
    // user's keep x below the centre.
    const std::array<double, 24> planes = cropPlanesOf(node);
    Coord3d lo, hi;
    node->getBBox(lo, hi);
    if (eVolume == FixtureVolume::PlacedCT1) {
        EXPECT_GT(-planes[1 * 4 + 3] / planes[1 * 4 + 2], lo.z + 5.0) << "the carrier plate is cut away";
    }
    if (eCrop == CropOfTheLoad::ByTheUser) {
        EXPECT_NEAR(-planes[3 * 4 + 3] / planes[3 * 4 + 0], (lo.x + hi.x * 3) / 4, 1e-9);
    }

    // The loaded volume and the same smoothing on it: the pictures every later step is held to.
    const std::vector<QImage> loaded = f.slicePanes();
    const QImage loaded3D = f.picture();
    frame->m_pSmoothingMethodCBX->setCurrentText("Median");
    ASSERT_EQ(frame->m_pSmoothWinowCBX->currentText(), "3X3");
    const std::vector<QImage> smoothed = f.slicePanes();
    const QImage smoothed3D = f.picture();
    ASSERT_GT(differingPixels(smoothed, loaded), 0);
    frame->m_pResetVolumeButton->click();
    ASSERT_EQ(differingPixels(f.slicePanes(), loaded), 0);
    ASSERT_EQ(differingPixels({f.picture()}, {loaded3D}), 0);

    // The Operations tab's threshold field at 150, which the subject script's threshold line takes.
    manager->setThreshold(150);
    frame->onRefreshVolumeProcessingScripts(0);
    frame->m_pVolumeProcessingScriptCMB->setCurrentText("SurfaceGeneration_Phantom");
    ASSERT_EQ(frame->m_pVolumeProcessingScriptCMB->currentText(), "SurfaceGeneration_Phantom");

    enum Step { Median, Restore, OperationsReset };
    const struct {
        const char* road;
        const char* slices; ///< the Process tab's slice factor; null: the Operations tab's threshold
        const char* message;
        int shownWidth; ///< of the result shown
        std::vector<Step> after;
    } roads[] = {
        {"Process script at slice factor 1", "1", "Volume Process: surface generation process done!", 128,
         {Median, Restore, OperationsReset}},
        // The subject script has no down-sampling line: the mask keeps the full size, the reloaded
        // volume is down-sampled, and the node keeps that until the Reset, as its error says.
        {"Process script at slice factor 2", "2", "Volume Process: Size mismatch between mask and volume", 64,
         {OperationsReset, Median, Restore}},
        {"Operations tab threshold", nullptr, nullptr, 128, {Median, Restore, OperationsReset}},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        MessageCapture log;
        if (road.slices) {
            frame->m_pSliceDownsampleCbx->setCurrentText(QLatin1String(road.slices));
            frame->m_pVolumeProcessingScriptRunBtn->click();
            EXPECT_TRUE(log.has(QLatin1String(road.message))) << log.all().toStdString();
        } else {
            thresholdButton->click();
            ASSERT_GT(manager->m_pScriptList->count(), 0);
            EXPECT_EQ(manager->m_pScriptList->item(manager->m_pScriptList->count() - 1)->text(), "threshold:>,150");
        }
        EXPECT_EQ(node->getWidth(), road.shownWidth);
        EXPECT_NE(differingPixels(f.slicePanes(), loaded), 0) << "the script's result is shown";
        EXPECT_EQ(cropPlanesOf(node), planes);
        // The result is drawn over the loaded volume's range with the Slice tab's colour scale.
        EXPECT_EQ(node->getValueMin(), fDataMin);
        EXPECT_EQ(node->getValueMax(), fDataMax);
        EXPECT_EQ(node->m_fSliceMinIntensity, float(nScaleMin));
        EXPECT_EQ(node->m_fSliceMaxIntensity, float(nScaleMax));
        for (Step step : road.after) {
            SCOPED_TRACE(step == Median ? "Median 3X3" : step == Restore ? "the smoothing's restore" : "Operations Reset");
            if (step == Median)
                frame->m_pSmoothingMethodCBX->setCurrentText("Median");
            else if (step == Restore)
                frame->m_pResetVolumeButton->click();
            else
                opsReset->click();
            EXPECT_EQ(node->getWidth(), 128);
            EXPECT_EQ(differingPixels(f.slicePanes(), step == Median ? smoothed : loaded), 0);
            EXPECT_EQ(differingPixels({f.picture()}, {step == Median ? smoothed3D : loaded3D}), 0) << "the 3D view";
            EXPECT_EQ(cropPlanesOf(node), planes);
        }
        EXPECT_TRUE(log.has("Volume data restored.")) << log.all().toStdString();
        EXPECT_EQ(node->getValueMin(), fDataMin);
        EXPECT_EQ(node->getValueMax(), fDataMax);
    }
    EXPECT_EQ(controls->m_nSliceMinIntensity, nScaleMin);
    EXPECT_EQ(controls->m_nSliceMaxIntensity, nScaleMax);
}

} // namespace

// What a script of the Process or Operations tab leaves behind must not change how the volume's
// own voxels are drawn afterwards: a smoothing from the stored voxels, its restore and the
// Operations tab's Reset give the slice views of the same steps on the volume as it was loaded,
// cut by the same crop box. The script's result once set the node's data range to the lowest and
// highest level of the result and left the slices' colour scale at the node's default of 0 to 100
// of it, so that the water showed as white as the bone and the carrier until the volume was
// loaded again; and each result or Reset loaded into the node cleared its crop planes, so that
// the carrier the placement had cut away, or the part the user had cropped, showed again beside
// the crop box that still left it out.
TEST(VolumeProcessPalette, AfterAScript_SmoothingRestoreAndResetDrawTheSlicesAsOnTheLoadedVolume)
{
    const struct {
        const char* name;
        FixtureVolume volume;
        CropOfTheLoad crop;
    } cases[] = {
        {"a 3D-scene sequence", FixtureVolume::CT1, CropOfTheLoad::AsLoaded},
        {"a 3D-scene sequence, the volume cropped by the user", FixtureVolume::CT1, CropOfTheLoad::ByTheUser},
        {"a sequence of acquisitions, the volume placed on its carrier", FixtureVolume::PlacedCT1,
         CropOfTheLoad::AsLoaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkTheLoadedVolumeDrawnAfterScripts(c.volume, c.crop);
    }
}
