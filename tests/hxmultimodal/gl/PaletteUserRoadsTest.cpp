// The palette reached as the user reaches it: volume files dropped on it, a sequence notification
// that arrives while the save question is open, that names a sequence the palette cannot work on
// or no sequence, and the message of a load that cannot start.

#include "LoadedPaletteFixture.h"

#include "process/CHXVolumeProcess.h"
#include "rendering/CGLVolume.h"
#include "widgets/CTransferFunction1DWidget.h"

#include "HXCTSeriesGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxformats/records/PLSection.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace volumefixtures;

namespace {

std::unique_ptr<QMimeData> urlsOf(const QStringList& files)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data->setUrls(urls);
    return data;
}

bool dragEnter(QWidget* pTarget, const QMimeData* pData)
{
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &enter);
    return enter.isAccepted();
}

bool drop(QWidget* pTarget, const QMimeData* pData)
{
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &event);
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
}

} // namespace

TEST(PaletteUserRoads, DroppedVolumeFiles_LoadedAsTheUsersOwnLoad)
{
    LoadedPaletteFixture f("DROP_SEQ");
    ASSERT_TRUE(f.ready);
    // The first volume's results count as saved, so that no save question comes up.
    f.palette->controls()->m_bResultsModified = false;
    f.palette->resultsTabControl()->setResultModifiedFlag(false);
    QTemporaryDir dir;
    const QStringList files = writeRampSeries(dir.path(), 5);
    ASSERT_EQ(files.size(), 5);
    const std::unique_ptr<QMimeData> data = urlsOf(files);

    EXPECT_TRUE(dragEnter(f.palette.get(), data.get()));
    EXPECT_TRUE(drop(f.palette.get(), data.get()));
    // The dropped series replaced the volume, and the load counts as the user's.
    ASSERT_NE(f.node(), nullptr);
    EXPECT_EQ(f.node()->getDepth(), 5);
    EXPECT_TRUE(f.palette->controls()->m_bLoadedInteractively);
    EXPECT_TRUE(f.palette->controls()->m_bResultsModified);
    EXPECT_TRUE(f.palette->resultsTabControl()->getResultModifiedFlag());
    // "file:///…" loses every "file:/": the paths keep a doubled leading slash and name the files.
    const QStringList loaded = f.palette->controls()->m_oFileList;
    ASSERT_EQ(loaded.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(loaded[i].startsWith(QLatin1String("//"))) << loaded[i].toStdString();
        EXPECT_EQ(QFileInfo(loaded[i]).canonicalFilePath(), QFileInfo(files[i]).canonicalFilePath());
    }

    // Data without URLs is refused; so is any drop on a palette left with its warning tab only.
    QMimeData text;
    text.setText(files.first());
    EXPECT_FALSE(dragEnter(f.palette.get(), &text));
    while (f.palette->VolumeVizTabWidget->count() > 1)
        f.palette->VolumeVizTabWidget->removeTab(1);
    EXPECT_FALSE(dragEnter(f.palette.get(), data.get()));
}

// A raw volume reaches the scene by the drop: the sample raw file dropped on the palette of a
// 3D-scene sequence loads through its header as the volume it describes.
TEST(PaletteUserRoads, DroppedRawVolume_LoadedAsItsHeaderDescribesIt)
{
    QTemporaryDir dir;
    PaletteSequence scene(QStringLiteral("Raw1_3DS"), QString(),
                          [](CHXSSequenceDataset& s) { s.set3DSceneOnlySequence(true); });
    CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
    palette.onSequenceAdded(scene.get());
    palette.onSequenceChanged(scene.get());
    hxacqgen::CTSeriesSpec spec;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Raw1"));
    const QString file = dir.filePath("Raw1/Raw1.raw");
    ASSERT_TRUE(hxacqgen::writeRawVolume(file, spec));
    const std::unique_ptr<QMimeData> data = urlsOf({file});

    EXPECT_TRUE(dragEnter(&palette, data.get()));
    EXPECT_TRUE(drop(&palette, data.get()));
    CGLVolume* node = CHXVolumeVizPalette::volumeNode(scene.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getWidth(), spec.nSize);
    EXPECT_EQ(node->getHeight(), spec.nSize);
    EXPECT_EQ(node->getDepth(), spec.nSlices);
    // Air, water and bone: the stored values are the Hounsfield units plus 1024.
    EXPECT_EQ(int(node->getValueMin()), 24);
    EXPECT_EQ(int(node->getValueMax()), 2024);
    const QStringList loaded = palette.controls()->m_oFileList;
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(QFileInfo(loaded.first()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    EXPECT_TRUE(palette.controls()->m_bLoadedInteractively);
}

TEST(PaletteUserRoads, SequenceNotifications_IgnoredWhileTheSaveQuestionIsOpenAndClearedWithoutSequence)
{
    LoadedPaletteFixture f("FIRST_SEQ");
    ASSERT_TRUE(f.ready);
    PaletteSequence second("SECOND_SEQ");
    f.palette->onSequenceAdded(second.sequence.get());
    // The load left unsaved results: the save question comes up.
    ASSERT_GT(f.palette->m_pMultiModalityLV->topLevelItemCount(), 0);
    ASSERT_TRUE(f.palette->resultsTabControl()->getResultModifiedFlag());

    // While the box is open the user activates the other sequence's window; then answers No.
    int nBoxes = 0;
    CHXSSequenceDataset* pDuringBox = nullptr;
    // The test answers the box itself.
    BoxAnswerer own;
    own.timer.stop();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++nBoxes;
        f.palette->onSequenceChanged(second.sequence.get());
        pDuringBox = f.palette->currentSequence();
        box->button(QMessageBox::No)->click();
    });
    timer.start(10);
    EXPECT_TRUE(f.palette->askToSaveExistingResults(false));
    timer.stop();
    EXPECT_EQ(nBoxes, 1);
    EXPECT_EQ(pDuringBox, f.sequence.get());
    EXPECT_EQ(f.palette->currentSequence(), f.sequence.get());
    ASSERT_NE(f.palette->controls(), nullptr);
    EXPECT_EQ(f.node()->getDepth(), 8);

    // Once the box is gone, the same notification switches.
    f.palette->onSequenceChanged(second.sequence.get());
    EXPECT_EQ(f.palette->currentSequence(), second.sequence.get());

    // A notification without a sequence leaves nothing of the last one on show.
    f.palette->onSequenceChanged(f.sequence.get());
    f.palette->setResultsModifiedForSequence(true);
    ASSERT_TRUE(f.palette->resultsTabControl()->getResultModifiedFlag());
    f.palette->onSequenceChanged(nullptr);
    EXPECT_EQ(f.palette->controls(), nullptr);
    EXPECT_EQ(f.palette->m_pMultiModalityLV->topLevelItemCount(), 0);
    EXPECT_EQ(f.palette->m_pSavedResultsCB->currentText(), "<< No Data available >>");
    EXPECT_FALSE(f.palette->resultsTabControl()->getResultModifiedFlag());
}

// A sequence the palette cannot work on is no longer current: its id is cleared, the record of
// the one before stays, and the processing frame and the script manager let go of the sequence;
// so does a notification without a sequence, and a member of the current sequence made active once
// that sequence cannot be worked on any more. Coming back makes the first one current again.
TEST(PaletteUserRoads, SequenceItCannotWorkOnOrNone_NothingCurrentFrameAndScriptsLetGo)
{
    LoadedPaletteFixture f("MAIN_SEQ");
    ASSERT_TRUE(f.ready);
    CHXVolumeProcess* pFrame = f.palette->volumeProcess();
    ScriptManagerGUI* pScripts = f.palette->scriptManager();
    ASSERT_NE(pFrame, nullptr);
    ASSERT_NE(pScripts, nullptr);
    const auto expectCurrent = [&](const QString& strID, CHXSSequenceDataset* pSequence, const char* pszWhen) {
        EXPECT_EQ(f.palette->getCurrentSeqID(), strID) << pszWhen;
        EXPECT_EQ(pFrame->currentSequenceId(), strID) << pszWhen;
        EXPECT_EQ(pScripts->m_strSequenceID, strID) << pszWhen;
        EXPECT_EQ(pScripts->m_pSequenceDataset, pSequence) << pszWhen;
        EXPECT_EQ(pScripts->m_pSequenceWnd, CHXSSequenceWindow::getSequenceWindow(pSequence)) << pszWhen;
    };
    expectCurrent("MAIN_SEQ", f.sequence.get(), "loaded");

    // Without a window, and with a window but of no kind that holds volumes.
    CHXSSequenceDataset loose;
    loose.getSequenceInfo()->setSeqDatasetName(QStringLiteral("LOOSE_SEQ"));
    loose.set3DSceneOnlySequence(true);
    CHXSSequenceDataset::addDataset(&loose);
    PaletteSequence plain("PLAIN_SEQ");
    plain.get()->getSequenceInfo()->removeSection(QStringLiteral("CT Acquisition Parameters"));
    for (CHXSSequenceDataset* pInvalid : {&loose, plain.get()}) {
        const std::string strWhen = pInvalid->getSequenceID().toStdString();
        f.palette->VolumeVizTabWidget->setCurrentWidget(f.palette->m_pSliceTab);
        f.palette->onSequenceChanged(pInvalid);
        EXPECT_FALSE(f.palette->getSequenceValidity()) << strWhen;
        expectCurrent(QString(), nullptr, strWhen.c_str());
        EXPECT_EQ(f.palette->controls(), nullptr) << strWhen;
        EXPECT_EQ(f.palette->VolumeVizTabWidget->currentIndex(), 0) << strWhen;
        EXPECT_EQ(f.palette->sliceView(), nullptr) << strWhen;
        // The pointer to the sequence before stays; its volume and record are untouched.
        EXPECT_EQ(f.palette->currentSequence(), f.sequence.get()) << strWhen;

        f.palette->onSequenceChanged(f.sequence.get());
        EXPECT_TRUE(f.palette->getSequenceValidity()) << strWhen;
        expectCurrent("MAIN_SEQ", f.sequence.get(), strWhen.c_str());
        ASSERT_NE(f.palette->controls(), nullptr) << strWhen;
        EXPECT_TRUE(f.palette->controls()->m_bVolumeLoaded) << strWhen;
        EXPECT_TRUE(f.palette->m_pVolumeButtonGroup->isEnabled()) << strWhen;
    }
    CHXSSequenceDataset::removeDataset(&loose);

    // An acquisition opened on its own becomes active: no sequence is current either.
    CHXSDataset single;
    f.palette->onDatasetChanged(&single);
    EXPECT_FALSE(f.palette->getSequenceValidity());
    expectCurrent(QString(), nullptr, "acquisition on its own");
    EXPECT_EQ(f.palette->sliceView(), nullptr);
    f.palette->onSequenceChanged(f.sequence.get());
    expectCurrent("MAIN_SEQ", f.sequence.get(), "back from the acquisition");

    // The current sequence is no CT sequence any more; then an image window of its member is made
    // active. The sequence change alone keeps its id; the dataset change leaves it not current.
    CHXSDataset member;
    member.setBelongsToSequence(f.sequence.get());
    CPLSequenceInfo* pRecord = f.sequence->getSequenceInfo();
    QString strCTName;
    ASSERT_NE((*pRecord)[QStringLiteral("CT Acquisition Parameters")], nullptr);
    (*pRecord)[QStringLiteral("CT Acquisition Parameters")]->getSectionName(&strCTName, false);
    pRecord->removeSection(QStringLiteral("CT Acquisition Parameters"));
    f.palette->onSequenceChanged(f.sequence.get());
    EXPECT_FALSE(f.palette->getSequenceValidity());
    expectCurrent("MAIN_SEQ", f.sequence.get(), "current sequence turned invalid, sequence change");
    f.palette->onDatasetChanged(&member);
    EXPECT_FALSE(f.palette->getSequenceValidity());
    expectCurrent(QString(), nullptr, "current sequence turned invalid, its member made active");
    EXPECT_EQ(f.palette->currentSequence(), f.sequence.get());
    EXPECT_TRUE(f.palette->controls() == nullptr);
    pRecord->addSection(new CPLSection(QStringLiteral("CT Acquisition Parameters"), strCTName));
    f.palette->onDatasetChanged(&member);
    EXPECT_TRUE(f.palette->getSequenceValidity());
    expectCurrent("MAIN_SEQ", f.sequence.get(), "a CT sequence again, its member made active");
    ASSERT_NE(f.palette->controls(), nullptr);
    EXPECT_TRUE(f.palette->controls()->m_bVolumeLoaded);

    f.palette->onSequenceChanged(nullptr);
    expectCurrent(QString(), nullptr, "no sequence");
    EXPECT_EQ(f.palette->m_pSavedResultsCB->currentText(), "<< No Data available >>");
}

TEST(PaletteUserRoads, LoadThatCannotStart_SaysWhyInABoxAndKeepsTheVolume)
{
    LoadedPaletteFixture f("BOX_SEQ");
    ASSERT_TRUE(f.ready);
    QTemporaryDir dir;
    const QString missing = dir.filePath("gone.dcm");
    const QString notes = dir.filePath("notes.txt");
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("neither an image nor a volume\n");
    }
    const struct {
        QString file;
        QString text;
    } cases[] = {
        {missing, " Read permissions not enabled for the specified Folder or File."},
        {notes, " Unable to open file. " + notes},
    };
    // What is shown counts as saved: the load asks nothing before it finds the file unusable.
    f.palette->setResultsModifiedForSequence(false);
    for (const auto& c : cases) {
        BoxAnswerer answer(false);
        EXPECT_FALSE(f.palette->onLoadVolumeData({c.file}, -1, -1)) << c.file.toStdString();
        EXPECT_EQ(answer.texts, QStringList{c.text});
        EXPECT_EQ(f.node()->getDepth(), 8);
    }
}

TEST(PaletteUserRoads, AutoFitOnTheCTSample_StepBelowTheWaterSoThePhantomIsTheTissue)
{
    // The CT sample: air around a water phantom with a bone core. The reader keeps headroom above
    // the bone, so the voxels fill only part of 0..255 and each histogram bin is less than a level.
    LoadedPaletteFixture f("PHANTOM_SEQ");
    ASSERT_TRUE(f.ready);
    QTemporaryDir dir;
    hxacqgen::CTSeriesSpec spec;
    // Slices of 64 x 40, sizes the reader takes as they are (it resamples other sizes, which blends
    // the tissues along their borders).
    spec.nSize = 64;
    spec.nSlices = 40;
    const QString folder = hxacqgen::writeCTSequence(dir.path(), QStringLiteral("CTPhantom"), spec);
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(f.palette->onLoadVolumeData({folder + "/CT Data/CT.dcm"}, -1, -1));
    CGLVolume* node = f.node();
    ASSERT_NE(node, nullptr);
    const unsigned char* voxels = node->getVolumeData();
    const size_t n = size_t(node->getWidth()) * size_t(node->getHeight()) * size_t(node->getDepth());
    std::map<int, size_t> levels;
    for (size_t i = 0; i < n; ++i)
        ++levels[voxels[i]];
    ASSERT_EQ(levels.size(), 3u) << "air, water and bone";
    const int air = levels.begin()->first, water = std::next(levels.begin())->first, bone = levels.rbegin()->first;
    ASSERT_LT(bone, 255) << "the sample leaves the top of the byte range empty";

    // The step, and with it the threshold the surface subjects start from, lies above the air and
    // at or below the water: "at or above the threshold" is the phantom.
    const int threshold = f.palette->getAirTissueThreshold();
    EXPECT_GT(threshold, air);
    EXPECT_LE(threshold, water);
    EXPECT_EQ(int(node->getVolumeMeasureThreshold()), threshold);
    // The slices' colour scale starts at or below the water, so the slice views show it.
    const float fWaterRaw = node->getValueMin() + (node->getValueMax() - node->getValueMin()) * float(water) / 255.0f;
    EXPECT_LE(float(f.palette->controls()->m_nSliceMinIntensity), fWaterRaw);
    EXPECT_GT(float(f.palette->controls()->m_nSliceMinIntensity), node->getValueMin());
}

// The sample CT series and its TIFF stack (the phantom on its carrier, as a scanner cuts it)
// loaded into a 3D-scene sequence: the auto-fit starts the slices' colour scale just above the
// air, so that the slice views leave the air out and show the water grey, the carrier a lighter
// grey and the bone white (a scale starting just below the water showed all three at the top of
// the table). The scale comes from the volume alone: Auto Fit in a wider palette, and with a
// transfer-function editor of another width, down to one pixel, gives the same scale and the
// same slice pictures.
TEST(PaletteUserRoads, AutoFitOnTheCTSeries_SliceViewsShowWaterGreyAndBoneWhite)
{
    struct Case {
        const char* name;
        bool tiff;
        int air; ///< stored value of the air (−1000 Hounsfield units)
        int water;
    };
    // DICOM: 1024 added, shifted by 32768 to unsigned; TIFF: 1024 added.
    const Case cases[] = {{"CT1", false, 32768 + 24, 32768 + 1024}, {"CT1T", true, 24, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        PaletteSequence scene(QStringLiteral("CT1_3DS"), QString(),
                              [](CHXSSequenceDataset& s) { s.set3DSceneOnlySequence(true); });
        CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
        palette.resize(315, 700);
        palette.onSequenceAdded(scene.get());
        palette.onSequenceChanged(scene.get());
        hxacqgen::CTSeriesSpec spec;
        const QString folder = dir.filePath(c.name);
        ASSERT_GT(c.tiff ? hxacqgen::writeCTTiffStack(folder, spec) : hxacqgen::writeCTSeries(folder, spec), 0);
        QStringList files;
        for (const QString& name : QDir(folder).entryList({c.tiff ? "*.tif" : "*.dcm"}, QDir::Files, QDir::Name))
            files << folder + "/" + name;
        ASSERT_TRUE(palette.onLoadVolumeData(files, -1, -1));
        CGLVolume* node = CHXVolumeVizPalette::volumeNode(scene.get());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(int(node->getValueMin()), c.air);
        // The scale starts above the air and nearer to it than to the water.
        const int nSliceMin = palette.controls()->m_nSliceMinIntensity;
        EXPECT_LT(nSliceMin, (c.air + c.water) / 2);
        EXPECT_GT(nSliceMin, c.air);
        EXPECT_EQ(palette.m_pSliceMinIntensitySpinBox->value(), nSliceMin);
        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette, 5000));

        scene.window->resize(900, 700);
        scene.window->show();
        scene.window->show3DView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window, 5000));
        QApplication::processEvents();
        // Every pane cuts the water and its bone core; the transaxial pane, across the volume's
        // pictures, cuts the carrier below them too.
        const struct {
            C3DScene::slice_view view;
            bool carrier;
        } panes[] = {{C3DScene::CORONAL_VIEW, false}, {C3DScene::SAGITTAL_VIEW, false}, {C3DScene::TRANSAXIAL_VIEW, true}};
        const auto paneImages = [&] {
            QApplication::processEvents();
            std::vector<QImage> images;
            for (const auto& pane : panes) {
                C3DSlice* pSlice = scene.window->get3DScene()->get3DSliceView(pane.view);
                images.push_back(pSlice ? pSlice->getImage() : QImage());
            }
            return images;
        };
        const std::vector<QImage> fitted = paneImages();
        for (size_t k = 0; k < fitted.size(); ++k) {
            SCOPED_TRACE(int(panes[k].view));
            const QImage& image = fitted[k];
            ASSERT_FALSE(image.isNull());
            std::map<int, int> greys;
            int nEmpty = 0, nGrey = 0, nLighter = 0, nWhite = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const int g = qGray(image.pixel(x, y));
                    ++greys[g / 10 * 10];
                    nEmpty += g < 20 ? 1 : 0;
                    nGrey += g > 80 && g < 170 ? 1 : 0;
                    nLighter += g >= 170 && g < 230 ? 1 : 0;
                    nWhite += g > 240 ? 1 : 0;
                }
            std::string strGreys;
            for (const auto& entry : greys)
                strGreys += std::to_string(entry.first) + ":" + std::to_string(entry.second) + " ";
            EXPECT_GT(nEmpty, 1000) << "the air is drawn; greys " << strGreys;
            EXPECT_GT(nGrey, 1000) << "the water is not grey; greys " << strGreys;
            EXPECT_GT(nWhite, 100) << "the bone is not white; greys " << strGreys;
            EXPECT_LT(nWhite, nGrey) << strGreys;
            if (panes[k].carrier) {
                EXPECT_GT(nLighter, 1000) << "the carrier is not a lighter grey; greys " << strGreys;
            }
        }

        // Auto Fit again in a palette of another width, and with an editor of another width:
        // the same scale, the same slice pictures.
        CTransferFunction1DWidget* editor = palette.transferFunctionWidget();
        const struct {
            int palette;
            int editor; ///< 0: the editor's own width
        } widths[] = {{600, 0}, {600, 560}, {315, 120}, {315, 1}};
        for (const auto& w : widths) {
            SCOPED_TRACE("palette " + std::to_string(w.palette) + ", editor " + std::to_string(w.editor));
            palette.resize(w.palette, 700);
            if (w.editor > 0)
                editor->setFixedWidth(w.editor);
            QApplication::processEvents();
            palette.m_pAutoFitToolButton->click();
            EXPECT_EQ(palette.controls()->m_nSliceMinIntensity, nSliceMin);
            EXPECT_EQ(palette.m_pSliceMinIntensitySpinBox->value(), nSliceMin);
            const std::vector<QImage> again = paneImages();
            for (size_t k = 0; k < fitted.size(); ++k)
                EXPECT_TRUE(again[k] == fitted[k]) << "pane " << int(panes[k].view) << " changed";
        }
    }
}
