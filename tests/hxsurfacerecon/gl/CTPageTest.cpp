// The surface palette's CT page on a generated CT sequence opened with its window, whose scene
// holds a volume node "GLVolume" with a ball: the subjects' default thresholds and Reset, the
// magenta preview and its end, and Generate Surface, which puts the ball's surface into the scene.

#include "CorrectionTestSupport.h"
#include "SequenceFixture.h"
#include "hxtest/ProgramData.h"
#include "hxtest/TestMain.h"
#include "hxtest/WindowManager.h"

#include "HXCTSeriesGenerator.h"
#include "palette/CHXSMeshTPalette.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 40;
constexpr double kRadius = 12.0;

/// A CT sequence opened with its window; its scene's "GLVolume" holds a ball (value 200 on 20)
/// of kSize³ voxels, spacing 0.5 mm, base threshold \a nBase; the program data's script folder
/// lists the subjects of \a lstSubjects.
class OpenedCTSequence {
public:
    explicit OpenedCTSequence(unsigned char nBase = 100, const QStringList& lstSubjects = {})
    {
        hxformats::setApplicationSupportRoot(m_oRoot.path() + QStringLiteral("/support"));
        const QString strScripts = CHXPreference::getProgramDataPath() + QStringLiteral("/script");
        QDir().mkpath(strScripts);
        for (const QString& strSubject : lstSubjects) {
            QFile oFile(strScripts + QStringLiteral("/SurfaceGeneration_") + strSubject + QStringLiteral(".srt"));
            if (oFile.open(QIODevice::WriteOnly))
                oFile.write("threshold:>,50\n");
        }
        hxacqgen::CTSeriesSpec oSpec;
        oSpec.nSize = 8;
        oSpec.nSlices = 4;
        m_strFolder = hxacqgen::writeCTSequence(m_oRoot.path(), QStringLiteral("Phantom"), oSpec);
        if (m_strFolder.isEmpty() || m_oOpened.open(m_strFolder + QLatin1Char('/')) != HXS_NO_PROBLEM)
            return;
        // The sequence's own CT data is its volume, as the volume loader records it.
        sequence()->setLoadedVolumetricData({m_strFolder + QStringLiteral("/CT Data/CT.dcm")});
        std::vector<unsigned char> vec(size_t(kSize) * kSize * kSize, 20);
        const double c = (kSize - 1) / 2.0;
        for (int z = 0; z < kSize; ++z)
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    if ((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c) <= kRadius * kRadius)
                        vec[size_t(x) + size_t(kSize) * (size_t(y) + size_t(kSize) * size_t(z))] = 200;
        m_pNode = new C3DVolumeData(QStringLiteral("GLVolume"));
        float aExtents[3] = {kSize * 0.5f, kSize * 0.5f, kSize * 0.5f};
        m_pNode->loadVolume(vec.data(), kSize, kSize, kSize, 255, 0, aExtents);
        m_pNode->setVolumeMeasureThreshold(nBase);
        unsigned char aTable[1024];
        for (int i = 0; i < 1024; ++i)
            aTable[i] = static_cast<unsigned char>(i % 200);
        m_pNode->setVolumeColorTable(aTable);
        m_pNode->setSliceColorTable(aTable, false, false);
        C3DSGManager* pManager = sequence()->get3DSGManager();
        if (!pManager->addChild(pManager->getRootNode(), m_pNode)) {
            delete m_pNode;
            m_pNode = nullptr;
        }
    }
    ~OpenedCTSequence()
    {
        m_oOpened.close();
        hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
    }
    bool ok() const { return m_oOpened.pSequence && m_pNode; }
    CHXSSequenceDataset* sequence() const { return m_oOpened.pSequence; }
    C3DVolumeData* node() const { return m_pNode; }

private:
    QTemporaryDir m_oRoot;
    QString m_strFolder;
    hxtest::OpenedSequence m_oOpened;
    C3DVolumeData* m_pNode = nullptr;
};

/// Gives the node the voxel file that the volume loader leaves beside a loaded volume, from which
/// the subject scripts read it.
bool writeRawVoxels(C3DVolumeData* pNode, const QString& strFolder)
{
    const QString strRaw = strFolder + QStringLiteral("/VolumeData.dat");
    QFile oFile(strRaw);
    const qint64 nBytes = qint64(kSize) * kSize * kSize;
    if (!oFile.open(QIODevice::WriteOnly)
        || oFile.write(reinterpret_cast<const char*>(pNode->getVolumeData()), nBytes) != nBytes)
        return false;
    pNode->setRAWVoxelFile(strRaw);
    pNode->setRAWDimensions(kSize, kSize, kSize);
    return true;
}

/// The nearest and farthest vertex of the mesh from the ball's centre, in millimetres.
std::pair<double, double> ballDistances(C3DMesh* pMesh, C3DVolumeData* pNode)
{
    Coord3d oMin, oMax;
    pNode->getBBox(oMin, oMax);
    const double c = (kSize - 1) / 2.0 * 0.5;
    double dMin = 1e9, dMax = 0.0;
    for (unsigned long i = 0; i < pMesh->getNumOfVertices(); ++i) {
        double x = 0, y = 0, z = 0;
        pMesh->getVertex(i, x, y, z);
        const double d = std::sqrt((x - oMin.x - c) * (x - oMin.x - c) + (y - oMin.y - c) * (y - oMin.y - c)
                                   + (z - oMin.z - c) * (z - oMin.z - c));
        dMin = std::min(dMin, d);
        dMax = std::max(dMax, d);
    }
    return {dMin, dMax};
}

std::unique_ptr<CHXSMeshTPalette> paletteFor(CHXSSequenceDataset* pSequence)
{
    auto pPalette = std::make_unique<CHXSMeshTPalette>();
    pPalette->onSequenceAdded(pSequence);
    pPalette->onSequenceChanged(pSequence);
    return pPalette;
}

/// Generate Surface on the CT page of the ball's sequence with a subject script of the test's own,
/// run on the voxels on file with the 3D view's crop box cut at its low x face, the threshold at
/// 110. The palette and the voxel file stay for the checks that follow, with the run's standard
/// output.
struct ScriptRunInTheBox {
    QTemporaryDir oVoxels;
    std::unique_ptr<CHXSMeshTPalette> pPalette;
    std::string strOut;

    /// Writes \a script as the subject \a strSubject's (which \a oData lists) and runs it, the
    /// box's low x face moved in by \a fLowX of the half width.
    void run(OpenedCTSequence& oData, const QString& strSubject, const QByteArray& script, float fLowX)
    {
        {
            QFile oScript(CHXPreference::getProgramDataPath() + QStringLiteral("/script/SurfaceGeneration_") + strSubject
                          + QStringLiteral(".srt"));
            ASSERT_TRUE(oScript.open(QIODevice::WriteOnly | QIODevice::Truncate));
            oScript.write(script);
        }
        ASSERT_TRUE(writeRawVoxels(oData.node(), oVoxels.path()));
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(oData.sequence());
        ASSERT_NE(pWindow, nullptr);
        C3DScene* pScene = pWindow->create3DScene();
        ASSERT_NE(pScene, nullptr);
        SCroppingBoxOffset oOffsets;
        for (Vec3f& o : oOffsets.aOffsets)
            o = Vec3f{0, 0, 0};
        oOffsets.aOffsets[0].x = fLowX;
        pScene->setCroppingBoxOffset(oOffsets.aOffsets);
        pPalette = paletteFor(oData.sequence());
        ASSERT_EQ(pPalette->m_pSciptNameCbx->currentText(), strSubject);
        pPalette->m_pVolumeThresholdBar->setValue(110);
        hxtest::ModalBoxCloser oCloser;
        testing::internal::CaptureStdout();
        pPalette->onClickVolumeDataIsoMesh();
        strOut = testing::internal::GetCapturedStdout();
    }
};

std::vector<unsigned char> tableOf(const unsigned char* p)
{
    return std::vector<unsigned char>(p, p + 1024);
}

} // namespace

// The CT volume node is looked up in the sequence's own scene graph: a CT sequence whose window is
// already gone is still configured from its volume (the down-sampling boxes back on "Auto").
TEST(SurfaceCTPage, SequenceWithoutItsWindow_ConfiguredFromItsOwnVolumeNode)
{
    OpenedCTSequence oData(100);
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    pPalette->m_pSliceDownsampleCbx->setCurrentIndex(0);
    pPalette->m_pHeightDownsampleCbx->setCurrentIndex(0);
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::m_oSeqDatasetWindowMap.take(oData.sequence());
    ASSERT_NE(pWindow, nullptr);
    pPalette->updateSurfacePalette(oData.sequence());
    CHXSSequenceWindow::m_oSeqDatasetWindowMap.insert(oData.sequence(), pWindow);
    EXPECT_EQ(pPalette->m_pSliceDownsampleCbx->currentIndex(), 4);
    EXPECT_EQ(pPalette->m_pHeightDownsampleCbx->currentIndex(), 4);
    EXPECT_TRUE(pPalette->m_bSequenceValid);
}

TEST(SurfaceCTPage, Subjects_DefaultThresholdsTrackedAndReset)
{
    OpenedCTSequence oData(100, {QStringLiteral("Nude Mouse"), QStringLiteral("Phantom")});
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    EXPECT_TRUE(pPalette->m_bSequenceValid);
    EXPECT_EQ(pPalette->m_pSystemStackedWidget->currentIndex(), 0);
    ASSERT_EQ(pPalette->m_pSciptNameCbx->count(), 2);
    // The sequence's first show chose the first subject: a mouse keeps 70 % of the base.
    EXPECT_EQ(pPalette->m_pSciptNameCbx->currentText(), QStringLiteral("Nude Mouse"));
    EXPECT_EQ(pPalette->m_pVolumeThresholdBar->value(), 71);
    EXPECT_EQ(pPalette->m_pVolumeThresholdSpinBox->value(), 71);

    pPalette->m_pSciptNameCbx->setCurrentIndex(1);
    EXPECT_EQ(pPalette->m_pVolumeThresholdBar->value(), 100);
    const QString strID = oData.sequence()->getSequenceID();
    EXPECT_EQ(pPalette->m_oDataStatusOnTrack.value(strID).nSubjectIndex, 1);
    EXPECT_EQ(int(pPalette->m_oDataStatusOnTrack.value(strID).nThreshold), 100);

    // A moved slider is tracked; Reset puts the subject's value back. A later base threshold
    // does not change the subjects already computed.
    pPalette->m_pVolumeThresholdBar->setValue(140);
    EXPECT_EQ(pPalette->m_pVolumeThresholdSpinBox->value(), 140);
    EXPECT_EQ(int(pPalette->m_oDataStatusOnTrack.value(strID).nThreshold), 140);
    oData.node()->setVolumeMeasureThreshold(10);
    pPalette->onSurfaceThresholdReset();
    EXPECT_EQ(pPalette->m_pVolumeThresholdBar->value(), 100);
    EXPECT_EQ(int(pPalette->m_oDataStatusOnTrack.value(strID).nThreshold), 100);
    pPalette->m_pSciptNameCbx->setCurrentIndex(0);
    EXPECT_EQ(pPalette->m_pVolumeThresholdBar->value(), 71);

    // Showing the sequence again brings back the tracked subject and threshold.
    oData.node()->setVolumeMeasureThreshold(100);
    pPalette->m_pSciptNameCbx->setCurrentIndex(1);
    pPalette->m_pVolumeThresholdBar->setValue(120);
    pPalette->updateSurfacePalette(oData.sequence());
    EXPECT_EQ(pPalette->m_pSciptNameCbx->currentIndex(), 1);
    EXPECT_EQ(pPalette->m_pVolumeThresholdBar->value(), 120);

    // Closing the sequence drops its tables.
    pPalette->onSequenceRemoved(oData.sequence());
    EXPECT_FALSE(pPalette->m_oVolumeThresholdTables.contains(strID));
    EXPECT_FALSE(pPalette->m_oDataStatusOnTrack.contains(strID));
}

TEST(SurfaceCTPage, Preview_ShowsMagentaAndEndsWithTheSavedColours)
{
    OpenedCTSequence oData(100, {QStringLiteral("Phantom")});
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    pPalette->show();
    QCoreApplication::processEvents();
    C3DVolumeData* pNode = oData.node();
    const std::vector<unsigned char> vecVolume = tableOf(pNode->getVolumeColorTable());
    const std::vector<unsigned char> vecSlice = tableOf(pNode->getSliceColorTable());

    // A keyboard change without "Show" leaves the colours as they were and hides no surface.
    pPalette->m_pVolumeThresholdBar->setValue(37);
    EXPECT_EQ(tableOf(pNode->getVolumeColorTable()), vecVolume);
    EXPECT_EQ(pPalette->m_pSavedVolumeColorTable, nullptr);
    EXPECT_EQ(pPalette->m_pSavedSliceColorTable, nullptr);
    EXPECT_TRUE(oData.sequence()->get3DMesh()->isDisplayed());

    // "Show" with the pointer over the palette: voxels from 37 on are magenta.
    QCursor::setPos(pPalette->mapToGlobal(pPalette->rect().center()));
    pPalette->m_pShowVolumeThresholdCheckbox->setChecked(true);
    pPalette->onShowVolumeThresholdCheckboxClicked(true);
    EXPECT_TRUE(pPalette->m_bThresholdPreviewShown);
    EXPECT_FALSE(pPalette->m_bThresholdSliderPressed);
    const unsigned char* pShown = pNode->getVolumeColorTable();
    EXPECT_EQ(pShown[4 * 36 + 3], 0);
    EXPECT_EQ(pShown[4 * 37 + 0], 255);
    EXPECT_EQ(pShown[4 * 37 + 1], 0);
    EXPECT_EQ(pShown[4 * 37 + 2], 255);
    EXPECT_EQ(pShown[4 * 37 + 3], 4);
    const unsigned char* pSlice = pNode->getSliceColorTable();
    EXPECT_EQ(pSlice[4 * 36 + 0], vecSlice[4 * 36 + 0]);
    EXPECT_EQ(pSlice[4 * 200 + 0], 255);
    EXPECT_EQ(pSlice[4 * 200 + 1], 0);
    EXPECT_EQ(pSlice[4 * 200 + 3], vecSlice[4 * 200 + 3]);
    EXPECT_TRUE(pNode->isCustomSliceColorTable());
    // The slice views are told the level, so that they mark what the volume view marks whatever
    // their colour scale.
    EXPECT_EQ(pNode->getSliceMarkLevel(), 37);
    // The surface is hidden behind the preview.
    EXPECT_FALSE(oData.sequence()->get3DMesh()->isDisplayed());

    // While the preview is on, a new value redraws it from the saved slice colours.
    pPalette->m_pVolumeThresholdBar->setValue(255);
    EXPECT_EQ(pNode->getVolumeColorTable()[4 * 254 + 3], 0);
    EXPECT_EQ(pNode->getVolumeColorTable()[4 * 255 + 3], 26);
    EXPECT_EQ(pNode->getSliceColorTable()[4 * 200 + 0], vecSlice[4 * 200 + 0]);
    EXPECT_EQ(pNode->getSliceMarkLevel(), 255);

    // Switching off gives the volume and the slices their colours back, shows the surface again
    // and drops the copies.
    pPalette->m_pShowVolumeThresholdCheckbox->setChecked(false);
    pPalette->onShowVolumeThresholdCheckboxClicked(false);
    EXPECT_FALSE(pPalette->m_bThresholdPreviewShown);
    EXPECT_TRUE(oData.sequence()->get3DMesh()->isDisplayed());
    EXPECT_EQ(tableOf(pNode->getVolumeColorTable()), vecVolume);
    EXPECT_EQ(tableOf(pNode->getSliceColorTable()), vecSlice);
    EXPECT_FALSE(pNode->isCustomSliceColorTable());
    EXPECT_FALSE(pNode->isSliceColorTableCurrent());
    EXPECT_EQ(pNode->getSliceMarkLevel(), -1);
    EXPECT_EQ(pPalette->m_pSavedVolumeColorTable, nullptr);
    EXPECT_EQ(pPalette->m_pSavedSliceColorTable, nullptr);

    // A drag shows the mask while the slider is held and ends it on release.
    pPalette->onThresholdSliderPressed();
    EXPECT_TRUE(pPalette->m_bThresholdSliderPressed);
    pPalette->m_pVolumeThresholdBar->setValue(100);
    EXPECT_EQ(pNode->getVolumeColorTable()[4 * 100 + 3], 11);
    EXPECT_FALSE(oData.sequence()->get3DMesh()->isDisplayed());
    EXPECT_EQ(pNode->getSliceMarkLevel(), 100);
    pPalette->onThresholdSliderReleased();
    EXPECT_EQ(tableOf(pNode->getVolumeColorTable()), vecVolume);
    EXPECT_EQ(pNode->getSliceMarkLevel(), -1);
    EXPECT_TRUE(oData.sequence()->get3DMesh()->isDisplayed());

    // With the pointer away from the palette, "Show" does not switch on.
    QCursor::setPos(pPalette->mapToGlobal(QPoint(-50, -50)));
    pPalette->m_pShowVolumeThresholdCheckbox->setChecked(true);
    pPalette->onShowVolumeThresholdCheckboxClicked(true);
    EXPECT_FALSE(pPalette->m_pShowVolumeThresholdCheckbox->isChecked());
    EXPECT_FALSE(pPalette->m_bThresholdPreviewShown);
    EXPECT_EQ(tableOf(pNode->getVolumeColorTable()), vecVolume);
}

TEST(SurfaceCTPage, GenerateSurface_BallSurfaceInTheScene)
{
    // No subject script exists: the run warns and goes on with the volume as it is.
    OpenedCTSequence oData(100);
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    EXPECT_EQ(pPalette->m_pSliceDownsampleCbx->currentIndex(), 4);
    pPalette->m_pVolumeThresholdBar->setValue(110);
    hxtest::ModalBoxCloser oCloser;
    pPalette->onClickVolumeDataIsoMesh();

    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    EXPECT_EQ(pMesh->getAlias(), QStringLiteral("Reconstructed CT Surface"));
    EXPECT_EQ(oData.sequence()->get3DSGManager()->getNode(QStringLiteral("3DMesh")), pMesh);
    EXPECT_GT(pMesh->getNumOfVertices(), 500u);
    EXPECT_TRUE(pMesh->isDisplayed());
    // "Auto" keeps the 0.5 mm voxels.
    EXPECT_EQ(pPalette->m_pSliceResLabel->text(), QStringLiteral("0.50 mm"));
    EXPECT_EQ(pPalette->m_pHeightResLabel->text(), QStringLiteral("0.50 mm"));
    // The ball's surface, centred where its voxels lie in the node's box. Smoothing draws the
    // surface in a little; it stays within a voxel of the radius.
    const auto oDistances = ballDistances(pMesh, oData.node());
    EXPECT_GT(oDistances.first, (kRadius - 2.0) * 0.5);
    EXPECT_LT(oDistances.second, (kRadius + 1.0) * 0.5);
    EXPECT_TRUE(pPalette->m_bResultModified);
    ASSERT_TRUE(oData.sequence()->getBackMesh());
    EXPECT_EQ(oData.sequence()->getBackMesh()->getNumOfVertices(), pMesh->getNumOfVertices());
    EXPECT_TRUE(pPalette->m_pMeshRefineBtn->isEnabled());
    EXPECT_TRUE(pPalette->isEnabled());
    // The run gave the lock back.
    EXPECT_TRUE(CHXUtilityFns::canClose());
}

// The generated surface stays the sequence's subject surface: the slice views draw its section as
// an outline, so what lies inside it (the volume's slice) stays in sight.
TEST(SurfaceCTPage, GenerateSurface_SliceViewsDrawItsSectionAsAnOutline)
{
    OpenedCTSequence oData(100);
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    pPalette->m_pVolumeThresholdBar->setValue(110);
    hxtest::ModalBoxCloser oCloser;
    pPalette->onClickVolumeDataIsoMesh();
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    const float* pColor = pMesh->getFaceSetColor(0);
    ASSERT_NE(pColor, nullptr);
    const QColor oSurface = QColor::fromRgbF(double(pColor[0]), double(pColor[1]), double(pColor[2]));
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(oData.sequence());
    ASSERT_NE(pWindow, nullptr);
    pWindow->resize(900, 700);
    pWindow->show();
    pWindow->show3DView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
    C3DScene* pScene = pWindow->get3DScene();
    ASSERT_NE(pScene, nullptr);
    pScene->updateScene();
    pScene->createSliceDisplayLists();
    pScene->refreshSliceViews();
    QApplication::processEvents();
    C3DSlice* pCoronal = pScene->get3DSliceView(C3DScene::CORONAL_VIEW);
    ASSERT_NE(pCoronal, nullptr);
    const QImage oImage = pCoronal->getImage();
    const auto isSurface = [&](QRgb c) {
        return std::abs(qRed(c) - oSurface.red()) < 12 && std::abs(qGreen(c) - oSurface.green()) < 12
               && std::abs(qBlue(c) - oSurface.blue()) < 12;
    };
    long nCount = 0, nSumX = 0, nSumY = 0;
    for (int y = 0; y < oImage.height(); ++y)
        for (int x = 0; x < oImage.width(); ++x)
            if (isSurface(oImage.pixel(x, y))) {
                ++nCount;
                nSumX += x;
                nSumY += y;
            }
    ASSERT_GT(nCount, 20) << "the section is not drawn";
    // The middle of the section is not covered by the surface's colour.
    EXPECT_FALSE(isSurface(oImage.pixel(int(nSumX / nCount), int(nSumY / nCount))));
    pWindow->hide();
}

TEST(SurfaceCTPage, OneClickRequest_MakesSavesAndEndsItsMode_ASurfacelessThresholdSavesNothing)
{
    OpenedCTSequence oData(100);
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    const QFileInfo oInfo(oData.sequence()->getSequenceInfoPath());
    const QString strIndex =
        (oInfo.isDir() ? oInfo.absoluteFilePath() : oInfo.absolutePath()) + QStringLiteral("/XML/SURFACE.txt");
    const auto savedNames = [&strIndex] {
        QFile oFile(strIndex);
        return oFile.open(QIODevice::ReadOnly) ? QString::fromLatin1(oFile.readAll()).count(QStringLiteral("MenuName:"))
                                               : 0;
    };
    hxtest::ModalBoxCloser oCloser;
    // Every voxel lies below 250: the run finds no surface, and nothing is kept as a result.
    pPalette->m_pVolumeThresholdBar->setValue(250);
    CHXProcess::setOneclick3DSurfaceGeneration(true);
    emit oData.sequence()->need3DMeshForReconstruction();
    EXPECT_FALSE(CHXProcess::isOneclick3DMeshGeneration());
    EXPECT_EQ(savedNames(), 0);
    // At the ball's threshold the request makes the ball's surface and saves it.
    pPalette->m_pVolumeThresholdBar->setValue(110);
    CHXProcess::setOneclick3DSurfaceGeneration(true);
    emit oData.sequence()->need3DMeshForReconstruction();
    EXPECT_FALSE(CHXProcess::isOneclick3DMeshGeneration());
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    EXPECT_EQ(pMesh->getAlias(), QStringLiteral("Reconstructed CT Surface"));
    EXPECT_EQ(oData.sequence()->get3DSGManager()->getNode(QStringLiteral("3DMesh")), pMesh);
    EXPECT_EQ(savedNames(), 1);
    EXPECT_FALSE(pPalette->m_bResultModified);
}

TEST(SurfaceCTPage, GenerateSurface_NoVoxelOnBothSidesOfTheThreshold_SaysSoAndLeavesTheScene)
{
    OpenedCTSequence oData(100);
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_NE(pMesh, nullptr);
    const bool bValidBefore = pMesh->isValid();
    // 0: every voxel at or above it, nothing to wrap.
    pPalette->m_pVolumeThresholdBar->setValue(0);
    hxtest::ModalBoxCloser oCloser;
    corrtest::LogCapture oLog;
    pPalette->onClickVolumeDataIsoMesh();
    EXPECT_TRUE(oLog.contains(QStringLiteral("Surface Generation: no surface found at threshold 0 - the volume has no "
                                             "voxels on both sides of it. Choose another threshold."),
                              2));
    EXPECT_EQ(pMesh->isValid(), bValidBefore);
    EXPECT_NE(pMesh->getAlias(), QStringLiteral("Reconstructed CT Surface"));
}

TEST(SurfaceCTPage, GenerateSurface_DownsampledAndWithoutVolume)
{
    OpenedCTSequence oData(100);
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    // "X 2" in both boxes: 1 mm voxels; the surface is the same ball.
    pPalette->m_pSliceDownsampleCbx->setCurrentIndex(1);
    pPalette->m_pHeightDownsampleCbx->setCurrentIndex(1);
    pPalette->m_pAutoVolumeProcess->setChecked(false);
    pPalette->m_pVolumeThresholdBar->setValue(110);
    hxtest::ModalBoxCloser oCloser;
    pPalette->onClickVolumeDataIsoMesh();
    EXPECT_EQ(pPalette->m_pSliceResLabel->text(), QStringLiteral("1.00 mm"));
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    const unsigned long nVertices = pMesh->getNumOfVertices();
    EXPECT_GT(nVertices, 100u);
    Coord3d oMin, oMax;
    oData.node()->getBBox(oMin, oMax);
    const double c = (kSize - 1) / 2.0 * 0.5;
    double aSum[3] = {0, 0, 0};
    for (unsigned long i = 0; i < nVertices; ++i) {
        double x = 0, y = 0, z = 0;
        pMesh->getVertex(i, x, y, z);
        aSum[0] += x - oMin.x;
        aSum[1] += y - oMin.y;
        aSum[2] += z - oMin.z;
    }
    // The moved origin keeps the coarser surface centred on the ball (a quarter millimetre off
    // without it).
    for (double d : aSum)
        EXPECT_NEAR(d / nVertices, c, 0.08);

    // A threshold that nothing crosses leaves the surface as it was.
    pPalette->m_pVolumeThresholdBar->setValue(250);
    pPalette->onClickVolumeDataIsoMesh();
    EXPECT_EQ(oData.sequence()->get3DMesh()->getNumOfVertices(), nVertices);

    // Without the volume node the run does nothing and unlocks.
    C3DSGManager* pManager = oData.sequence()->get3DSGManager();
    ASSERT_TRUE(pManager->removeChild(pManager->getRootNode(), oData.node()));
    pPalette->onClickVolumeDataIsoMesh();
    EXPECT_TRUE(CHXUtilityFns::canClose());
    EXPECT_EQ(oData.sequence()->get3DMesh()->getNumOfVertices(), nVertices);
}

TEST(SurfaceCTPage, GenerateSurface_SubjectScriptGetsTheThreshold)
{
    OpenedCTSequence oData(100, {QStringLiteral("Phantom")});
    ASSERT_TRUE(oData.ok());
    // The script reads the volume from the node's voxel file, as the volume loader leaves it.
    QTemporaryDir oVoxels;
    ASSERT_TRUE(writeRawVoxels(oData.node(), oVoxels.path()));
    auto pPalette = paletteFor(oData.sequence());
    ASSERT_EQ(pPalette->m_pSciptNameCbx->currentText(), QStringLiteral("Phantom"));
    EXPECT_EQ(pPalette->m_pVolumeThresholdBar->value(), 100);
    pPalette->m_pVolumeThresholdBar->setValue(110);
    hxtest::ModalBoxCloser oCloser;
    testing::internal::CaptureStdout();
    pPalette->onClickVolumeDataIsoMesh();
    const std::string strOut = testing::internal::GetCapturedStdout();
    // The subject's script ran with the slider's value as its threshold.
    EXPECT_NE(strOut.find("Volume Operations: threshold:>,110"), std::string::npos) << strOut;
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    EXPECT_GT(pMesh->getNumOfVertices(), 500u);
}

// The subject script reads the volume from the node's voxel file. Without that file the run
// reports why it has no volume, instead of blaming the script, and the surface is made from the
// volume as it is.
TEST(SurfaceCTPage, SubjectScript_NoVoxelFile_TheRunSaysItHasNoVolumeAndTheVolumeAsItIsServes)
{
    corrtest::LogCapture oLog;
    OpenedCTSequence oData(100, {QStringLiteral("Phantom")});
    ASSERT_TRUE(oData.ok());
    ASSERT_TRUE(oData.node()->getRAWVoxelFile().isEmpty());
    auto pPalette = paletteFor(oData.sequence());
    ASSERT_TRUE(pPalette->m_pAutoVolumeProcess->isChecked());
    pPalette->m_pVolumeThresholdBar->setValue(110);
    hxtest::ModalBoxCloser oCloser;
    testing::internal::CaptureStdout();
    pPalette->onClickVolumeDataIsoMesh();
    const std::string strOut = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(oLog.contains(QStringLiteral("Volume Operations: unable to get the volume data from the existing crop."), 3));
    EXPECT_NE(strOut.find("Volume Operations: unable to get the volume data from the existing crop."), std::string::npos)
        << strOut;
    EXPECT_FALSE(oLog.contains(QStringLiteral("Surface Generation: unable to load volume processing script. Will "
                                              "preceed with the present volume."),
                               2));
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    const auto oDistances = ballDistances(pMesh, oData.node());
    EXPECT_GT(oDistances.first, (kRadius - 2.0) * 0.5);
    EXPECT_LT(oDistances.second, (kRadius + 1.0) * 0.5);
}

// A subject script whose run fails after the volume was cropped to the 3D view's box leaves the
// cropped, unprocessed voxels behind: the surface is made from the volume as it is, in its place,
// not from that crop as if it were the script's result.
TEST(SurfaceCTPage, SubjectScript_RunFailsAfterTheCrop_TheVolumeAsItIsServesInItsPlace)
{
    corrtest::LogCapture oLog;
    OpenedCTSequence oData(100, {QStringLiteral("Broken")});
    ASSERT_TRUE(oData.ok());
    // The box's low x face moved in by a fifth of the half width: 2 mm, four voxels.
    ScriptRunInTheBox oRun;
    ASSERT_NO_FATAL_FAILURE(oRun.run(oData, QStringLiteral("Broken"), "threshold:>,50\nno such operation:1\n", 0.2f));
    // The run was cropped to the box, and failed at its second line.
    EXPECT_TRUE(oLog.contains(QStringLiteral("Crop = [4,40,0,40,0,40]"), 1));
    EXPECT_TRUE(oLog.contains(QStringLiteral("Volume Operations: no such operation:1 execution failed"), 3));
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    const auto oDistances = ballDistances(pMesh, oData.node());
    EXPECT_GT(oDistances.first, (kRadius - 2.0) * 0.5);
    EXPECT_LT(oDistances.second, (kRadius + 1.0) * 0.5);
}

// A subject script with a line whose parameters do not parse between two good lines: the line is
// reported and the run goes on, so the surface is made from the processed volume, here cut by the
// 3D view's box, and not from the unprocessed ball.
TEST(SurfaceCTPage, SubjectScript_ARefusedLineBetweenTwoGoodOnes_TheRunShapesTheSurface)
{
    corrtest::LogCapture oLog;
    OpenedCTSequence oData(100, {QStringLiteral("Refused")});
    ASSERT_TRUE(oData.ok());
    // The box's low x face moved in by 0.9 of the half width: 9 mm, 18 voxels, 16 after the
    // rounding to multiples of 4; the ball reaches down to x = 7.5.
    ScriptRunInTheBox oRun;
    ASSERT_NO_FATAL_FAILURE(oRun.run(oData, QStringLiteral("Refused"), "threshold:>,50\nerode:W4,disk\nclose hole:\n", 0.9f));
    const std::string& strOut = oRun.strOut;
    EXPECT_TRUE(oLog.contains(QStringLiteral("Crop = [16,40,0,40,0,40]"), 1));
    EXPECT_TRUE(oLog.contains(QStringLiteral("Volume Operations: erode:W4,disk execution failed"), 3));
    // The run went on to its last line.
    EXPECT_NE(strOut.find("Volume Operations: close hole:"), std::string::npos) << strOut;
    C3DMesh* pMesh = oData.sequence()->get3DMesh();
    ASSERT_TRUE(pMesh && pMesh->isValid());
    // The ball cut at x = 16: its flat face lies about 2 mm from the centre, where the whole
    // ball's surface lies 6 mm from it.
    const auto oDistances = ballDistances(pMesh, oData.node());
    EXPECT_LT(oDistances.first, 3.0);
    EXPECT_LT(oDistances.second, (kRadius + 1.0) * 0.5);
}

TEST(SurfaceCTPage, ShippedScripts_EverySubjectListedAndRunToTheBallSurface)
{
    OpenedCTSequence oData(100);
    ASSERT_TRUE(oData.ok());
    // The program data as a first start of the program fills it from the build's content folder.
    ASSERT_TRUE(hxtest::installProgramData());
    QTemporaryDir oVoxels;
    ASSERT_TRUE(writeRawVoxels(oData.node(), oVoxels.path()));
    auto pPalette = paletteFor(oData.sequence());
    ASSERT_EQ(pPalette->m_pSciptNameCbx->count(), 3);
    const QStringList lstSubjects = {QStringLiteral("Fur Mouse"), QStringLiteral("Nude Mouse"), QStringLiteral("Phantom")};
    for (int i = 0; i < lstSubjects.size(); ++i)
        EXPECT_EQ(pPalette->m_pSciptNameCbx->itemText(i), lstSubjects.at(i));

    hxtest::ModalBoxCloser oCloser;
    for (int i = 0; i < lstSubjects.size(); ++i) {
        SCOPED_TRACE(lstSubjects.at(i).toStdString());
        pPalette->m_pSciptNameCbx->setCurrentIndex(i);
        pPalette->m_pVolumeThresholdBar->setValue(110);
        testing::internal::CaptureStdout();
        pPalette->onClickVolumeDataIsoMesh();
        const std::string strOut = testing::internal::GetCapturedStdout();
        // The subject's script ran, with the slider's threshold, to its last step.
        EXPECT_NE(strOut.find("Volume Operations: threshold:>,110"), std::string::npos) << strOut;
        EXPECT_NE(strOut.find("Volume Operations: close hole:"), std::string::npos) << strOut;
        C3DMesh* pMesh = oData.sequence()->get3DMesh();
        ASSERT_TRUE(pMesh && pMesh->isValid());
        EXPECT_EQ(pMesh->getAlias(), QStringLiteral("Reconstructed CT Surface"));
        EXPECT_EQ(oData.sequence()->get3DSGManager()->getNode(QStringLiteral("3DMesh")), pMesh);
        // The ball's surface, within a voxel of its radius as without a script.
        const auto oDistances = ballDistances(pMesh, oData.node());
        EXPECT_GT(oDistances.first, (kRadius - 2.0) * 0.5);
        EXPECT_LT(oDistances.second, (kRadius + 1.0) * 0.5);
        pMesh->clearMeshData();
    }
}

TEST(SurfaceCTPage, NoScripts_TheLogSaysSoAndTheSubjectListIsEmpty)
{
    corrtest::LogCapture oLog;
    CHXSMeshTPalette oPalette;
    EXPECT_EQ(oPalette.m_pSciptNameCbx->count(), 0);
    EXPECT_TRUE(oLog.contains(
        QStringLiteral("Volume Process: Cannot find script files (*.sct) under /Script in application folder!"), 3));
}

TEST(SurfaceCTPage, AdvancedDock_RowsFitTheirTextsOnTheScreenAndASecondAltHidesIt)
{
    OpenedCTSequence oData(100, {QStringLiteral("Phantom")});
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    pPalette->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pPalette.get(), 5000));
    QScreen* pScreen = pPalette->screen();
    ASSERT_NE(pScreen, nullptr);
    const QRect available = pScreen->availableGeometry();
    QDockWidget* pDock = pPalette->m_pAdvancedParamDock;
    ASSERT_FALSE(pDock->isVisible());
    // At the screen's right edge and at its left: the dock opens beside the palette, on the screen.
    for (const int x : {available.right() + 1 - pPalette->frameGeometry().width(), available.left()}) {
        pPalette->move(x, available.top());
        QCoreApplication::processEvents();
        QTest::keyClick(pPalette.get(), Qt::Key_Alt);
        QCoreApplication::processEvents();
        ASSERT_TRUE(pDock->isVisible()) << x;
        EXPECT_TRUE(pDock->isFloating());
        EXPECT_TRUE(available.contains(pDock->frameGeometry())) << x;
        EXPECT_FALSE(pDock->frameGeometry().intersects(pPalette->frameGeometry())) << x;
        // Every row is as tall as its combo box needs for its text.
        for (QComboBox* pCombo : pDock->findChildren<QComboBox*>()) {
            if (pCombo->isVisibleTo(pDock)) {
                EXPECT_GE(pCombo->height(), pCombo->minimumSizeHint().height()) << pCombo->objectName().toStdString();
            }
        }
        EXPECT_GE(pDock->height(), 275);
        // The floating dock has the keys: Alt there hides it.
        QTest::keyClick(pDock, Qt::Key_Alt);
        QCoreApplication::processEvents();
        EXPECT_FALSE(pDock->isVisible()) << x;
    }
}

namespace {

/// Where a window is when it is shown, the place the window manager is given when the window is
/// mapped, and the frames at which it is seen after that: where it is when first exposed and every
/// place it moves to, as its events come in.
class ShownFrames : public QObject {
public:
    explicit ShownFrames(QWidget* pWindow)
        : m_pWindow(pWindow)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ShownFrames() override { QCoreApplication::instance()->removeEventFilter(this); }
    /// Null until the window is shown.
    QRect atShow() const { return m_oAtShow; }
    const QList<QRect>& seen() const { return m_lstSeen; }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // The show event comes before the window is mapped.
        // The frame as the X server has it: the widget's own frame lags a frame the window
        // manager put round the window after its last move.
        QWindow* pHandle = m_pWindow->windowHandle();
        if (pEvent->type() == QEvent::Show && pWatched == m_pWindow && m_oAtShow.isNull())
            m_oAtShow = pHandle ? pHandle->frameGeometry() : m_pWindow->frameGeometry();
        if (pHandle && pHandle->isExposed()
            && ((pEvent->type() == QEvent::Expose && pWatched == pHandle)
                || (pEvent->type() == QEvent::Move && pWatched == m_pWindow))) {
            // A move event comes with the window's new position already set.
            const QRect oFrame = pHandle->frameGeometry();
            if (m_lstSeen.isEmpty() || m_lstSeen.last() != oFrame)
                m_lstSeen << oFrame;
        }
        return false;
    }

private:
    QWidget* m_pWindow;
    QRect m_oAtShow;
    QList<QRect> m_lstSeen;
};

} // namespace

// Under a window manager, as on a user's desktop: the first Alt typed on the palette opens the
// advanced dock beside the palette's frame and on the screen: it is handed to the window manager
// there and never seen where the window manager puts new windows. The key is a real key stroke
// through the X server.
TEST(SurfaceCTPage, AdvancedDock_FirstAltUnderAWindowManager_OpensBesideThePalette)
{
    hxtest::WindowManager oManager;
    if (!oManager.isRunning())
        GTEST_SKIP() << oManager.reason().toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    OpenedCTSequence oData(100, {QStringLiteral("Phantom")});
    ASSERT_TRUE(oData.ok());
    auto pPalette = paletteFor(oData.sequence());
    QScreen* pScreen = QGuiApplication::primaryScreen();
    ASSERT_NE(pScreen, nullptr);
    const QRect available = pScreen->availableGeometry();
    // Away from the screen's edges, with room for the dock on its right.
    pPalette->move(available.left() + 250, available.top() + 150);
    pPalette->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pPalette.get(), 5000));
    pPalette->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPalette->isActiveWindow(); }, 5000));
    // Framed by the window manager: its frame, as the X server has it, is larger than the window.
    // On a busy machine the window manager may frame it well after it was first shown.
    QWindow* pPaletteHandle = pPalette->windowHandle();
    ASSERT_NE(pPaletteHandle, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPaletteHandle->frameMargins().top() > 0; }, 30000))
        << "the window manager did not frame the palette";
    const QRect palette = pPaletteHandle->frameGeometry();
    QDockWidget* pDock = pPalette->m_pAdvancedParamDock;
    ASSERT_FALSE(pDock->isVisible());

    ShownFrames oShown(pDock);
    ASSERT_TRUE(hxtest::typeKeys(QStringLiteral("alt")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDock->isVisible(); }, 5000)) << "Alt did not open the dock";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDock, 5000));
    const auto besideThePalette = [&](const QRect& dock) {
        return std::abs(dock.left() - (palette.right() + 1)) <= 2 && std::abs(dock.top() - palette.top()) <= 2;
    };
    // Until the window manager has placed it beside the palette (the dock draws its own title, so
    // the window manager may give it no frame); every place it was seen at on the way is checked
    // below.
    QWindow* pDockHandle = pDock->windowHandle();
    ASSERT_NE(pDockHandle, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return besideThePalette(pDockHandle->frameGeometry()); }, 30000));
    // The window manager places a window before it shows it: once it says the dock is shown, a
    // round trip to the X server (the pointer's place) brings whatever it did to the dock before
    // that, and the events go through the loop.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return hxtest::WindowManager::isShownNormally(hxtest::managedWindowOf(pDock)); }, 30000))
        << "the window manager did not show the dock";
    (void)QCursor::pos();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pDock->isFloating());
    // Beside the palette's right edge, level with its top: when it is handed to the window manager
    // and wherever it is seen after that.
    ASSERT_FALSE(oShown.atShow().isNull());
    ASSERT_FALSE(oShown.seen().isEmpty());
    QList<QPair<const char*, QRect>> lstPlaces {{"shown at", oShown.atShow()}};
    for (const QRect& oSeen : oShown.seen())
        lstPlaces.append({"seen at", oSeen});
    for (const auto& oPlace : lstPlaces) {
        const QRect& dock = oPlace.second;
        SCOPED_TRACE(std::string(oPlace.first) + " " + std::to_string(dock.x()) + ", " + std::to_string(dock.y())
                     + "; palette from " + std::to_string(palette.x()) + ", " + std::to_string(palette.y()) + " to "
                     + std::to_string(palette.right()));
        EXPECT_TRUE(available.contains(dock));
        EXPECT_FALSE(dock.intersects(palette));
        EXPECT_TRUE(besideThePalette(dock));
    }
}
