// The 3D scene DICOM export on a generated structured-light sequence whose window shows a cube in
// its 3D view under the X server: the plug-in's refusals and item, the dialog's geometry, the scene
// and voxel exports written to disk and read back through DCMTK, abort and failure paths, and the
// sequence window closed while the export samples its scene.

#include "dialog/CHX3DDicomExporterDialog.h"
#include "rules/HXDicomExportRules.h"
#include "rules/HXDicomSceneSampler.h"

#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/process/EventServing.h"

#include "SequenceFixture.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPluginLoader>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace hxtest;

namespace {

/// A frame file read back through DCMTK.
struct Frames {
    bool bOk = false;
    int nRows = 0, nColumns = 0, nFrames = 0;
    std::vector<unsigned char> vPixels;
    QString strPosition, strLocation, strPatientID, strBirthDate, strSex, strInstance, strVersion;
    unsigned char at(int f, int r, int c) const { return vPixels[(size_t(f) * nRows + r) * nColumns + c]; }
};

QString text(DcmItem* pItem, const DcmTagKey& key)
{
    OFString s;
    return pItem->findAndGetOFStringArray(key, s).good() ? QString::fromLatin1(s.c_str()) : QString();
}

Frames readFrames(const QString& strPath)
{
    Frames f;
    DcmFileFormat file;
    if (file.loadFile(QFile::encodeName(strPath).constData()).bad())
        return f;
    DcmDataset* pSet = file.getDataset();
    Uint16 rows = 0, columns = 0;
    pSet->findAndGetUint16(DCM_Rows, rows);
    pSet->findAndGetUint16(DCM_Columns, columns);
    f.nRows = rows;
    f.nColumns = columns;
    const QString strFrames = text(pSet, DCM_NumberOfFrames);
    f.nFrames = strFrames.isEmpty() ? 1 : strFrames.toInt();
    const Uint8* pData = nullptr;
    unsigned long nCount = 0;
    if (pSet->findAndGetUint8Array(DCM_PixelData, pData, &nCount).bad() || nCount < size_t(rows) * columns * f.nFrames)
        return f;
    f.vPixels.assign(pData, pData + size_t(rows) * columns * f.nFrames);
    f.strPosition = text(pSet, DCM_ImagePositionPatient);
    f.strLocation = text(pSet, DCM_SliceLocation);
    f.strPatientID = text(pSet, DCM_PatientID);
    f.strBirthDate = text(pSet, DCM_PatientBirthDate);
    f.strSex = text(pSet, DCM_PatientSex);
    f.strInstance = text(pSet, DCM_InstanceNumber);
    f.strVersion = text(file.getMetaInfo(), DCM_ImplementationVersionName);
    f.bOk = true;
    return f;
}

void loadCube(C3DMesh& mesh, float h)
{
    const float v[8][3] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                           {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const unsigned int t[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                   {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    ASSERT_TRUE(mesh.loadData(&v[0][0], 8, &t[0][0], 12, DiffColor{0.5f, 0.5f, 0.5f}));
}

class DicomExportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("SLA01");
        ClickSpec click;
        click.strClickNumber = QStringLiteral("SLA0101");
        click.lstImages = {simpleImage(HXS_IMAGE_PHOTOGRAPHIC, QStringLiteral("photograph.TIF"), 32, 2000),
                           simpleImage(HXS_IMAGE_STRUCTURE, QStringLiteral("structure.TIF"), 32, 900),
                           simpleImage(HXS_IMAGE_REFERENCE, QStringLiteral("reference.TIF"), 32, 300)};
        spec.lstClicks = {click};
        ASSERT_EQ(m_opened.open(writeSequenceFolder(m_dir.path(), spec)), HXS_NO_PROBLEM);
        m_pWindow = m_opened.pWindow;
        loadCube(*m_opened.pSequence->get3DMesh(), 10.0f);
        m_pWindow->resize(900, 700);
        m_pWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow));
        m_pWindow->show3DView();
        QTest::qWait(50);
        CHXSChildWindow::setActiveChildWnd(m_pWindow);
        CHX3DDicomExporterDialog::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)); });
        m_strTarget = m_dir.filePath(QStringLiteral("out"));
        QDir().mkpath(m_strTarget);
        CHXSFileDialog::setExistingDirectoryAnswer([this](const QString&) { return m_strTarget; });
    }
    void TearDown() override
    {
        CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
        CHX3DDicomExporterDialog::setClock(nullptr);
        CHXSChildWindow::setActiveChildWnd(nullptr);
    }
    /// A dialog prepared for the sequence, as the plug-in prepares its own.
    CHX3DDicomExporterDialog* prepared()
    {
        if (!m_pDialog)
            m_pDialog = std::make_unique<CHX3DDicomExporterDialog>(nullptr, "3D DICOM Exporter", Qt::Dialog);
        m_pDialog->setSequenceID(QStringLiteral("SLA01"));
        EXPECT_TRUE(m_pDialog->initializeUIParams());
        return m_pDialog.get();
    }
    /// The plug-in module as the program loads it.
    static CHXToolPluginBase* tool()
    {
        static QPluginLoader loader(QStringLiteral(HX_PLUGIN_DIR "/libhxdicomexport.so"));
        return qobject_cast<CHXToolPluginBase*>(loader.instance());
    }
    /// The plug-in's dialogs among the top-level widgets.
    static QList<QWidget*> pluginDialogs()
    {
        QList<QWidget*> lst;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (pWidget->objectName() == QLatin1String("3D Scence Exporter") && pWidget != nullptr)
                lst << pWidget;
        return lst;
    }
    QStringList exported(const QString& strFolder = QStringLiteral("dcm-20240305090703")) const
    {
        return QDir(m_strTarget + QLatin1Char('/') + strFolder).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir m_dir;
    OpenedSequence m_opened;
    CHXSSequenceWindow* m_pWindow = nullptr;
    std::unique_ptr<CHX3DDicomExporterDialog> m_pDialog;
    QString m_strTarget;
};

} // namespace

TEST_F(DicomExportDialog, CreateObject_SurfaceStates_AcceptsOrWarnsWithTheRightText)
{
    CHXToolPluginBase* pTool = tool();
    ASSERT_NE(pTool, nullptr);
    EXPECT_TRUE(pTool->createObject());
    EXPECT_TRUE(pTool->createObject());
    ASSERT_EQ(pluginDialogs().size(), 1) << "the dialog is made once and kept";
    QWidget* pDialog = pluginDialogs().first();
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("3D Scene Exporter"));
    pTool->show();
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->windowModality(), Qt::ApplicationModal);
    pDialog->close();
    EXPECT_FALSE(pDialog->isVisible());

    C3DMesh* pMesh = m_opened.pSequence->get3DMesh();
    pMesh->show(false);
    {
        ModalBoxCloser closer;
        EXPECT_FALSE(pTool->createObject());
        EXPECT_EQ(closer.texts(), QStringList{QStringLiteral("SLA01 does not contain any visible surface.\n")});
    }
    // A hidden mesh with a visible valid volume is accepted.
    std::vector<C3DVolume::Voxel> voxels(1);
    m_opened.pSequence->get3DVolume()->setVoxels(voxels, 1.0f);
    EXPECT_TRUE(pTool->createObject());
    m_opened.pSequence->get3DVolume()->clear();
    pMesh->clearMeshData();
    {
        ModalBoxCloser closer;
        EXPECT_FALSE(pTool->createObject());
        EXPECT_EQ(closer.texts(), QStringList{QStringLiteral("SLA01 does not contain any valid surface.\n")});
    }
    // No window behind the tool: nothing to show.
    CHXSChildWindow::setActiveChildWnd(nullptr);
    EXPECT_FALSE(pTool->createObject());
}

// An active window with no sequence behind it (an acquisition opened on its own) is not offered the
// dialog last prepared for another sequence: the export would write that other sequence's scene
// under a name the window never shows. No box is shown and the dialog stays hidden.
TEST_F(DicomExportDialog, CreateObject_ActiveWindowWithoutSequence_AnswersFalseDialogKeptHidden)
{
    CHXToolPluginBase* pTool = tool();
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(pTool->createObject()) << "prepared for the sequence SLA01";
    ASSERT_EQ(pluginDialogs().size(), 1);
    QWidget* pDialog = pluginDialogs().first();
    pDialog->hide();

    ClickSpec click;
    click.strClickNumber = QStringLiteral("ALONE0001");
    click.lstImages = {simpleImage(HXS_IMAGE_PHOTOGRAPHIC, QStringLiteral("photograph.TIF"), 32, 2000)};
    std::unique_ptr<CHXSDataset> pAlone = loadClick(writeClickFolder(m_dir.path(), click));
    ASSERT_NE(pAlone, nullptr);
    ASSERT_EQ(pAlone->getSequenceDataset(), nullptr);
    auto pImage = std::make_unique<CHXSImageWindow>(pAlone.get(), nullptr, "ImageWindow", Qt::Window);
    ASSERT_EQ(pImage->initInstance(), HXS_NO_PROBLEM);
    CHXSChildWindow::setActiveChildWnd(pImage.get());
    {
        ModalBoxCloser closer;
        EXPECT_FALSE(pTool->createObject());
        // A box the call left to come up once the program waits for input comes with the events
        // it posted.
        QCoreApplication::processEvents();
        EXPECT_TRUE(closer.texts().isEmpty()) << closer.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_EQ(pluginDialogs(), QList<QWidget*>{pDialog}) << "the dialog is kept, not made again";
    CHXSChildWindow::setActiveChildWnd(nullptr);
}

TEST_F(DicomExportDialog, MenuItem_FollowsTheSequenceAndItsSurface)
{
    CHXToolPluginBase* pTool = tool();
    ASSERT_NE(pTool, nullptr);
    QAction* pAction = pTool->pluginAction();
    ASSERT_NE(pAction, nullptr);
    CHXUtilityFns::addAction(QStringLiteral("File"), pAction);
    pTool->onSignalSequenceChanged(m_opened.pSequence);
    EXPECT_TRUE(pAction->isVisible());
    pTool->onSignalSequenceChanged(nullptr);
    EXPECT_FALSE(pAction->isVisible());
    pTool->onSignalDatasetChanged(m_opened.pSequence->getDataset(0));
    EXPECT_TRUE(pAction->isVisible()) << "a structured-light member of a qualifying sequence";
    pTool->onSignalUpdatePluginMenu(QString());
    EXPECT_TRUE(pAction->isVisible());
    m_opened.pSequence->get3DMesh()->clearMeshData();
    pTool->onSignalUpdatePluginMenu(QString());
    EXPECT_FALSE(pAction->isVisible()) << "no valid surface";
}

TEST_F(DicomExportDialog, InitializeUIParams_CubeAtLow_GeometryCountAndSize)
{
    CHX3DDicomExporterDialog* pDialog = prepared();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->objectName(), QStringLiteral("3D Scence Exporter"));
    EXPECT_EQ(pDialog->m_pResolutionComboBox->currentText(), QStringLiteral("Low"));
    EXPECT_EQ(pDialog->m_nPlaneWidthMM, 20);
    EXPECT_EQ(pDialog->m_nPlaneHeightMM, 20);
    EXPECT_EQ(pDialog->m_nImageWidth, 128);
    EXPECT_EQ(pDialog->m_nImageHeight, 128);
    EXPECT_DOUBLE_EQ(pDialog->m_dPixelSpacing, 0.15625);
    const int nSlices = pDialog->m_pNumberOfSlicesLabel->text().toInt();
    EXPECT_GE(nSlices, 64);
    EXPECT_TRUE(pDialog->m_pExportButton->isEnabled());
    EXPECT_FALSE(pDialog->m_pVoxelsOnlyCheckBox->isEnabled()) << "no original voxels";
    EXPECT_TRUE(pDialog->m_pFileSizeLabel->text().endsWith(QLatin1String("B")));

    // A flat mesh gives no extent: Export is not offered, nothing divides by zero.
    const float v[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    const unsigned int t[1][3] = {{0, 1, 2}};
    ASSERT_TRUE(m_opened.pSequence->get3DMesh()->loadData(&v[0][0], 3, &t[0][0], 1, DiffColor{0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(pDialog->initializeUIParams());
    EXPECT_EQ(pDialog->m_nImageWidth, 0);
    EXPECT_FALSE(pDialog->m_pExportButton->isEnabled());
}

TEST_F(DicomExportDialog, Export_SceneSingleAndMultiFrame_OutlineAt255AndAttributes)
{
    CHX3DDicomExporterDialog* pDialog = prepared();
    ASSERT_NE(pDialog, nullptr);
    const int nSlices = pDialog->m_pNumberOfSlicesLabel->text().toInt();
    ASSERT_GT(nSlices, 0);
    pDialog->show();
    pDialog->onExportButtonClicked();
    const QStringList files = exported();
    ASSERT_EQ(files.size(), nSlices);
    EXPECT_EQ(files.first(), QStringLiteral("dcm-20240305090703-000.dcm"));
    EXPECT_FALSE(pDialog->isVisible()) << "a finished export hides the dialog";
    EXPECT_TRUE(pDialog->m_pProgressBar->isHidden());

    const QString strMiddle = m_strTarget + QStringLiteral("/dcm-20240305090703/") + files.at(nSlices / 2);
    const Frames f = readFrames(strMiddle);
    ASSERT_TRUE(f.bOk);
    EXPECT_EQ(f.nRows, 128);
    EXPECT_EQ(f.nColumns, 128);
    EXPECT_EQ(f.strVersion.left(6), QStringLiteral("HXS3D_"));
    EXPECT_EQ(f.strPatientID, QStringLiteral("20240305090703"));
    EXPECT_EQ(f.strBirthDate, QStringLiteral("20240305"));
    EXPECT_EQ(f.strSex, QStringLiteral("O"));
    EXPECT_EQ(f.strInstance, QString::number(nSlices / 2));
    // The cube's section: its near edges (x = -10 at column 0, z = -10 at the last row after the
    // flip) at 255, its hollow inside at 0.
    // Its far edges (x = 10 and z = 10, exactly at the image's width and height) are kept on the
    // last column and the first row.
    int nLeft = 0, nBottom = 0, nRight = 0, nTop = 0;
    for (int i = 0; i < 128; ++i) {
        nLeft += f.at(0, i, 0) == 255 ? 1 : 0;
        nBottom += f.at(0, 127, i) == 255 ? 1 : 0;
        nRight += f.at(0, i, 127) == 255 ? 1 : 0;
        nTop += f.at(0, 0, i) == 255 ? 1 : 0;
    }
    EXPECT_GE(nLeft, 120);
    EXPECT_GE(nBottom, 120);
    EXPECT_GE(nRight, 120);
    EXPECT_GE(nTop, 120);
    EXPECT_EQ(f.at(0, 64, 64), 0);
    // The frame's first pixel lies at the cube's far z edge: x -10 + half a pixel, z at the top row.
    const QStringList position = f.strPosition.split(QLatin1Char('\\'));
    ASSERT_EQ(position.size(), 3);
    EXPECT_NEAR(position.at(0).toDouble(), -10.0 + 0.078125, 1e-6);
    EXPECT_NEAR(position.at(1).toDouble(), -10.0 + 127.5 * 0.15625, 1e-6);
    EXPECT_EQ(position.at(2), f.strLocation) << "the slice location is the same text as its position";

    // Solid mesh: the inside gets 5; one multi-frame file of every slice.
    pDialog->m_pSolidMeshButton->setChecked(true);
    pDialog->m_pDICOMType->setCurrentIndex(1);
    CHX3DDicomExporterDialog::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 4)); });
    pDialog->show();
    pDialog->onExportButtonClicked();
    const QStringList multi = exported(QStringLiteral("dcm-20240305090704"));
    ASSERT_EQ(multi, QStringList{QStringLiteral("dcm-20240305090704.dcm")});
    const Frames m = readFrames(m_strTarget + QStringLiteral("/dcm-20240305090704/") + multi.first());
    ASSERT_TRUE(m.bOk);
    EXPECT_EQ(m.nFrames, nSlices);
    EXPECT_EQ(m.at(nSlices / 2, 64, 64), 5);
    EXPECT_EQ(m.at(nSlices / 2, 64, 0), 255);
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {m_strTarget + QStringLiteral("/dcm-20240305090704/") + multi.first()});
    ASSERT_TRUE(dump.waitForFinished(30000));
    EXPECT_EQ(dump.exitCode(), 0);
    EXPECT_TRUE(dump.readAllStandardOutput().contains("HXS3D_"));

    // The same second again: a folder of its own, the first export untouched.
    pDialog->show();
    pDialog->onExportButtonClicked();
    EXPECT_EQ(exported(QStringLiteral("dcm-20240305090704-2")), QStringList{QStringLiteral("dcm-20240305090704-2.dcm")});
    EXPECT_EQ(exported(QStringLiteral("dcm-20240305090704")), multi);
}

TEST_F(DicomExportDialog, SceneSampler_DialogAndPaintingCore_SameSlice)
{
    // Source voxels on a 1 mm grid inside the cube, intensities 1 to 10, so that the middle slice
    // cuts the outline, the solid fill and the voxel layer.
    C3DVolume* pVolume = m_opened.pSequence->get3DVolume();
    ASSERT_NE(pVolume, nullptr);
    std::vector<C3DVolume::Voxel> voxels;
    for (int x = -4; x <= 4; ++x)
        for (int y = -4; y <= 4; ++y)
            for (int z = -4; z <= 4; ++z) {
                C3DVolume::Voxel v;
                v.x = float(x);
                v.y = float(y);
                v.z = float(z);
                v.intensity = float(1 + (x + 4 + 2 * (z + 4)) % 10);
                voxels.push_back(v);
            }
    pVolume->setVoxels(voxels, 1.0f);
    pVolume->setThreshold(0.0f);
    ASSERT_TRUE(pVolume->isValid());

    CHX3DDicomExporterDialog* pDialog = prepared();
    ASSERT_NE(pDialog, nullptr);
    const hxdicomexport::OrientationRow oRow =
        hxdicomexport::orientationRow(hxdicomexport::orientationOf(pDialog->m_pSliceOrientaton->currentText()));
    ASSERT_NE(oRow.nAxis, 0);
    const int w = pDialog->m_nImageWidth, h = pDialog->m_nImageHeight;
    ASSERT_GT(w, 0);
    for (bool bSolid : {false, true}) {
        SCOPED_TRACE(bSolid);
        pDialog->m_pSolidMeshButton->setChecked(bSolid);
        CILImage oDialog;
        pDialog->get3DSliceAt(0.0, w, h, oDialog);

        // The same cut read from the window, where the dialog left the slice plane, painted by
        // the core with the dialog's placement.
        hxdicomexport::SceneSliceCut oCut;
        unsigned long nMesh = 0;
        m_pWindow->getSlicePlaneMeshCoordinates(oRow.nSliceView, &oCut.lstMeshU, &oCut.lstMeshV, &oCut.lstMeshCounts,
                                                nMesh);
        m_pWindow->getSlicePlaneSourceSurfCoordinates(oRow.nSliceView, &oCut.lstSourceU, &oCut.lstSourceV,
                                                      &oCut.lstSourceCounts, oCut.nSourceCount);
        m_pWindow->getSlicePlaneVoxelData(oRow.nSliceView, &oCut.lstVoxelU, &oCut.lstVoxelV, &oCut.lstValues,
                                          oCut.nVoxelCount, float(pDialog->m_dSliceSpacing) * 0.5f);
        ASSERT_GT(nMesh, 0u);
        ASSERT_GT(oCut.nVoxelCount, 0u);
        hxdicomexport::SceneSliceFrame oFrame;
        oFrame.dOriginU = pDialog->m_dPlaneOriginU;
        oFrame.dOriginV = pDialog->m_dPlaneOriginV;
        oFrame.dScale = pDialog->m_dScalingFactor;
        oFrame.bSolid = bSolid;
        oFrame.bVolume = true;
        oFrame.fVoxelSize = 1.0f;
        oFrame.fRange = 10.0f;
        oFrame.nPlaneWidthMM = pDialog->m_nPlaneWidthMM;
        oFrame.nPlaneHeightMM = pDialog->m_nPlaneHeightMM;
        CILImage oCore;
        hxdicomexport::sampleSceneSlice(oCut, oFrame, w, h, oCore);

        ASSERT_EQ(oDialog.getWidth(), w);
        ASSERT_EQ(oCore.getWidth(), w);
        ASSERT_EQ(oCore.getHeight(), h);
        const auto* pDialogPixels = static_cast<const unsigned char*>(oDialog.get_data());
        const auto* pCorePixels = static_cast<const unsigned char*>(oCore.get_data());
        ASSERT_TRUE(std::equal(pDialogPixels, pDialogPixels + size_t(w) * size_t(h), pCorePixels));
        // Every layer is in the slice: the outline, the fill (when solid) and voxel levels.
        const auto has = [&](const std::function<bool(unsigned char)>& fn) {
            return std::any_of(pDialogPixels, pDialogPixels + size_t(w) * size_t(h), fn);
        };
        EXPECT_TRUE(has([](unsigned char c) { return c == 255; }));
        if (bSolid) {
            EXPECT_TRUE(has([](unsigned char c) { return c == 5; }));
        }
        EXPECT_TRUE(has([](unsigned char c) { return c > 10 && c < 250 && c != 200; }));
    }
}

TEST_F(DicomExportDialog, Export_VoxelsOnly_SliceTableFrameAndLevels)
{
    C3DVolume original(QStringLiteral("original"));
    std::vector<C3DVolume::Voxel> voxels;
    const float keys[] = {0.0f, 1.0f, 3.0f};
    for (float y : keys) {
        C3DVolume::Voxel v;
        v.x = 2.0f;
        v.y = y;
        v.z = 1.0f;
        v.intensity = y == 3.0f ? 100.0f : 50.0f;
        voxels.push_back(v);
    }
    C3DVolume::Voxel corner;
    corner.x = 0.0f, corner.y = 0.0f, corner.z = 0.0f, corner.intensity = 0.0f;
    voxels.push_back(corner);
    original.setVoxels(voxels, 1.0f);
    original.setThreshold(0.0f);
    m_opened.pSequence->setOriginalVoxels(original);

    CHX3DDicomExporterDialog* pDialog = prepared();
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(pDialog->m_pVoxelsOnlyCheckBox->isEnabled());
    pDialog->m_pVoxelsOnlyCheckBox->setChecked(true);
    EXPECT_FALSE(pDialog->m_pParamsGroupBox->isEnabled());
    pDialog->show();
    pDialog->onExportButtonClicked();
    const QStringList files = exported();
    ASSERT_EQ(files.size(), 4) << "keys 0, 1, 3 and the gap at 2";
    // The voxels span x 0..2 and z 0..1: an image of 3 x 2 cells in a frame of 64.
    std::vector<Frames> frames;
    for (const QString& name : files)
        frames.push_back(readFrames(m_strTarget + QStringLiteral("/dcm-20240305090703/") + name));
    for (const Frames& f : frames) {
        ASSERT_TRUE(f.bOk);
        EXPECT_EQ(f.nRows, 64);
    }
    const int nOffU = (64 - 3) / 2, nOffV = (64 - 2) / 2;
    // Slice 3: the voxel at x 2, z 1 (cell 2, 1), the brightest, at 255; after the flip row 1
    // of 2 is row 0 of the image.
    EXPECT_EQ(frames[3].at(0, nOffV + 0, nOffU + 2), 255);
    EXPECT_EQ(frames[0].at(0, nOffV + 0, nOffU + 2), 133);
    EXPECT_EQ(frames[0].at(0, nOffV + 1, nOffU + 0), 5) << "the corner voxel of intensity 0";
    EXPECT_TRUE(std::all_of(frames[2].vPixels.begin(), frames[2].vPixels.end(), [](unsigned char c) { return c == 0; }));
    EXPECT_EQ(frames[2].strLocation, QStringLiteral("2"));
    EXPECT_EQ(frames[3].strLocation, QStringLiteral("3"));
}

TEST_F(DicomExportDialog, Export_AbortAnsweredNoOrYes_KeepsOnlyWhatWasAsked)
{
    CHX3DDicomExporterDialog* pDialog = prepared();
    ASSERT_NE(pDialog, nullptr);
    QObject::connect(pDialog->m_pProgressBar, &QProgressBar::valueChanged, pDialog, [pDialog](int n) {
        if (n == 2)
            pDialog->m_pAbort->click();
    });
    for (QMessageBox::StandardButton eAnswer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(int(eAnswer));
        CHX3DDicomExporterDialog::setClock(
            [eAnswer] { return QDateTime(QDate(2024, 3, 5), QTime(10, eAnswer == QMessageBox::No ? 0 : 1, 0)); });
        const QString strFolder = eAnswer == QMessageBox::No ? QStringLiteral("dcm-20240305100000")
                                                             : QStringLiteral("dcm-20240305100100");
        ModalBoxCloser closer(eAnswer);
        pDialog->show();
        pDialog->onExportButtonClicked();
        ASSERT_EQ(closer.texts().size(), 1);
        EXPECT_EQ(closer.texts().first(),
                  QStringLiteral("Process Aborted! \n Do you want to save the DICOM files generated so far?"));
        if (eAnswer == QMessageBox::No) {
            EXPECT_FALSE(QDir(m_strTarget + QLatin1Char('/') + strFolder).exists());
        } else {
            EXPECT_EQ(exported(strFolder).size(), 3) << "slices 0 to 2";
        }
        EXPECT_TRUE(pDialog->isVisible()) << "an aborted export keeps the dialog open";
        EXPECT_TRUE(pDialog->m_pExportButton->isEnabled());
    }
}

TEST_F(DicomExportDialog, Export_FolderCannotBeMade_ErrorAndNothingWritten)
{
    CHX3DDicomExporterDialog* pDialog = prepared();
    ASSERT_NE(pDialog, nullptr);
    // A file where the folder should be: no export folder can be made inside it.
    const QString strFile = m_dir.filePath(QStringLiteral("plain"));
    writeFile(strFile, "x");
    m_strTarget = strFile;
    ModalBoxCloser closer;
    pDialog->onExportButtonClicked();
    EXPECT_EQ(closer.texts(), QStringList{QStringLiteral("Unable to create a temporary folder for new DICOM - process aborted!")});
    // A cancelled folder choice does nothing.
    m_strTarget.clear();
    pDialog->onExportButtonClicked();
    EXPECT_EQ(closer.texts().size(), 1);
}

TEST(DicomExportMenu, CtSequence_DatasetChangeHidesSequenceChangeShows)
{
    QTemporaryDir dir;
    SequenceSpec spec;
    spec.strID = QStringLiteral("CT01");
    spec.strCTName = QStringLiteral("ct.dcm");
    spec.lstClicks = {makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("CT0101"))};
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), spec)), HXS_NO_PROBLEM);
    ASSERT_TRUE(opened.pSequence->isCTSequence(false));
    loadCube(*opened.pSequence->get3DMesh(), 5.0f);
    static QPluginLoader loader(QStringLiteral(HX_PLUGIN_DIR "/libhxdicomexport.so"));
    auto* pTool = qobject_cast<CHXToolPluginBase*>(loader.instance());
    ASSERT_NE(pTool, nullptr);
    QAction* pAction = pTool->pluginAction();
    CHXUtilityFns::addAction(QStringLiteral("File"), pAction);
    pTool->onSignalDatasetChanged(opened.pSequence->getDataset(0));
    EXPECT_FALSE(pAction->isVisible()) << "the member is no structured-light dataset";
    pTool->onSignalSequenceChanged(opened.pSequence);
    EXPECT_TRUE(pAction->isVisible());
}

// The dialog holds every other window back while it is shown; its close in the middle of an export
// hides it and stops the export at its next slice. The sequence window, closed by the user right
// after, at the next turn of the export's event serving, stays open until the export has ended
// (it samples the window's scene between its turns): the export stops as the dialog's close asked,
// with its question, and the window closes once it has ended.
TEST_F(DicomExportDialog, Export_DialogThenSequenceWindowClosedDuringIt_WindowStaysUntilTheExportEnds)
{
    CHX3DDicomExporterDialog* pDialog = prepared();
    ASSERT_NE(pDialog, nullptr);
    ASSERT_GT(pDialog->m_pNumberOfSlicesLabel->text().toInt(), 2);
    pDialog->show();
    int nTurn = 0;
    hxtoolkit::setEventTurnHook([&] {
        ++nTurn;
        if (nTurn == 1)
            pDialog->close();
        else if (nTurn == 2)
            m_pWindow->close();
    });
    const auto hookOff = qScopeGuard([] { hxtoolkit::setEventTurnHook({}); });
    ModalBoxCloser closer(QMessageBox::No);
    pDialog->onExportButtonClicked();
    hxtoolkit::setEventTurnHook({});
    ASSERT_GE(nTurn, 2) << "the export served too few events";
    ASSERT_NE(m_pWindow->getSequenceDataset(), nullptr) << "the sequence closed under the export";
    EXPECT_EQ(closer.texts(), QStringList{QStringLiteral("Process Aborted! \n Do you want to save the DICOM files generated so far?")});
    EXPECT_FALSE(QDir(m_strTarget + QStringLiteral("/dcm-20240305090703")).exists()) << "the files answered No stayed";
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_TRUE(CHXUtilityFns::canClose());
    EXPECT_TRUE(m_opened.closeWindow()) << "the window did not close once the export had ended";
}
