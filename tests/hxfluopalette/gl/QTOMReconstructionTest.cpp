// The fluorescence tomography palette on a generated transillumination sequence of a slab with
// one fluorophore: the image list, a reconstruction with the real NNLS solver on the analysis
// thread, the source in the sequence's 3D volume and the result rows, then Save into the
// sequence's "XML" folder and Load into a fresh palette, as after a restart of the program.

#include "TomoPaletteChecks.h"
#include "SequenceFixture.h"
#include "ToolkitTestSupport.h"
#include "RecordingProgressBar.h"

#include "HXFluoTomoGenerator.h"

#include "palette/CHXSQTOMPalette.h"
#include "hxtest/ProgramData.h"
#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/AnalysisImageView.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hximage/CILImage.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxtoolkit/results/CHXResultIndex.h"

#include "hxtest/EnforcedFileModes.h"
#include "hxtest/HostileResultEntries.h"
#include "hxtest/ModalBoxCloser.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/log/CHXSLogEvent.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

/// The fluorescence results' index of a sequence's XML folder.
CHXResultIndex qtomIndex(const QString& strXml)
{
    return CHXResultIndex(strXml, CHXResultIndex::tomographyKind(QStringLiteral("QTOM")));
}

struct Centre {
    double x = 0, y = 0, z = 0, total = 0;
    size_t count = 0;
};

/// The share of the positive yield within \a dRadius mm of the strongest voxel.
double yieldShareNearPeak(const C3DVolume& oVolume, double dRadius)
{
    const C3DVolume::Voxel* pPeak = nullptr;
    double dTotal = 0.0;
    for (const C3DVolume::Voxel& v : oVolume.voxels()) {
        if (!(v.intensity > 0.0f))
            continue;
        dTotal += v.intensity;
        if (!pPeak || v.intensity > pPeak->intensity)
            pPeak = &v;
    }
    if (!pPeak || !(dTotal > 0.0))
        return 0.0;
    double dNear = 0.0;
    for (const C3DVolume::Voxel& v : oVolume.voxels())
        if (v.intensity > 0.0f
            && std::hypot(std::hypot(double(v.x - pPeak->x), double(v.y - pPeak->y)), double(v.z - pPeak->z)) <= dRadius + 1e-3)
            dNear += v.intensity;
    return dNear / dTotal;
}

/// The least share of the yield near the peak that a reconstruction of the sample gives.
constexpr double kLeastShareNearPeak = 0.5;

Centre centreOf(const C3DVolume& oVolume)
{
    Centre c;
    for (const C3DVolume::Voxel& v : oVolume.voxels()) {
        if (!(v.intensity > 0.0f))
            continue;
        c.x += double(v.x) * v.intensity;
        c.y += double(v.y) * v.intensity;
        c.z += double(v.z) * v.intensity;
        c.total += v.intensity;
        ++c.count;
    }
    if (c.total > 0) {
        c.x /= c.total;
        c.y /= c.total;
        c.z /= c.total;
    }
    return c;
}

QStringList column(QTreeWidget* pList, int nColumn)
{
    QStringList lst;
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        lst << pList->topLevelItem(i)->text(nColumn);
    return lst;
}

class QTOMReconstruction : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oDir.isValid());
        // The palette reads its tissue tables from the program's data library.
        ASSERT_TRUE(hxtest::installProgramData());
        m_strFolder = hxacqgen::writeFluorescenceTomography(m_oDir.path(), QStringLiteral("QTOMSEQ"));
        ASSERT_FALSE(m_strFolder.isEmpty());
        ASSERT_EQ(m_oSequence.open(m_strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
        hxtest::serveMemberWindows(m_oSequence.pWindow);
        C3DMesh oSurface(QStringLiteral("3DMesh"));
        ASSERT_TRUE(oSurface.loadFromASCII(QFile::encodeName(m_strFolder + QStringLiteral("/surface.xmh")).constData()));
        m_oSequence.pSequence->update3DMesh(oSurface);
        ASSERT_NE(m_oSequence.pSequence->get3DMesh(), nullptr);
    }

    /// A palette as the program has it after the sequence came up.
    std::unique_ptr<CHXSQTOMPalette> openPalette()
    {
        auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        pPalette->onSequenceAdded(m_oSequence.pSequence);
        pPalette->onSequenceChanged(m_oSequence.pSequence);
        return pPalette;
    }

    QTemporaryDir m_oDir;
    QString m_strFolder;
    hxtest::OpenedSequence m_oSequence;
};

} // namespace

TEST_F(QTOMReconstruction, SequenceChange_NineSpotImages_ListedSuggestedAndValid)
{
    auto pPalette = openPalette();
    ASSERT_NE(pPalette->currentSolver(), nullptr) << "the NNLS solver was not found";
    QTreeWidget* pList = pPalette->m_pSeqWavelengthsLV;
    EXPECT_EQ(column(pList, 0), (QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09"}));
    EXPECT_EQ(column(pList, 1), QStringList(QVector<QString>(9, QStringLiteral("745")).toList()));
    EXPECT_EQ(column(pList, 2), QStringList(QVector<QString>(9, QStringLiteral("800")).toList()));
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        EXPECT_EQ(pList->topLevelItem(i)->checkState(0), Qt::Checked) << i;
        // Each row carries its small picture beside the check box.
        EXPECT_FALSE(pList->topLevelItem(i)->icon(0).isNull()) << i;
    }
    EXPECT_TRUE(pPalette->m_bValidData);
    EXPECT_TRUE(pPalette->m_pQTOMStartBtn->isEnabled());
    // Spots from the record: the middle acquisition's spot is the centre of the field of view.
    const ImageData d = pPalette->m_oQTOMAnalysis.m_imageDataMap.value(5);
    EXPECT_NEAR(d.m_fSourceX, 0.0f, 1e-3f);
    EXPECT_NEAR(d.m_fSourceY, 0.0f, 1e-3f);
    EXPECT_NEAR(pPalette->m_oQTOMAnalysis.m_imageDataMap.value(1).m_fSourceX, -10.0f, 1e-3f);
    EXPECT_NEAR(pPalette->m_oQTOMAnalysis.m_imageDataMap.value(1).m_fSourceY, -5.0f, 1e-3f);
    // 5 mW at 745 nm.
    EXPECT_FLOAT_EQ(d.m_fSourcePhotons, 0.005f / (1.989e-16f / 745.0f));
}

TEST_F(QTOMReconstruction, StartButton_FollowsTheActiveDataWindow)
{
    auto pPalette = openPalette();
    QToolButton* pStart = pPalette->m_pQTOMStartBtn;
    const auto activeIs = [](CHXSChildWindow* pWindow) { CHXSChildWindow::setActiveChildWnd(pWindow); };
    const auto restore = qScopeGuard([] { CHXSChildWindow::setActiveChildWnd(nullptr); });
    // A member's image window and one of an acquisition on its own.
    CHXSDataset* pMember = m_oSequence.pSequence->getDatasets().first();
    auto pMemberWindow = std::make_unique<CHXSImageWindow>(pMember, nullptr, "ImageWindow", Qt::Window);
    CHXSDataset oAlone;
    ASSERT_EQ(oAlone.loadDataset(QDir(pMember->getFolderPath()).filePath(QStringLiteral("ClickInfo.txt")), nullptr, false, false), HXS_NO_PROBLEM);
    auto pAloneWindow = std::make_unique<CHXSImageWindow>(&oAlone, nullptr, "ImageWindow", Qt::Window);
    struct Case {
        const char* name;
        CHXSChildWindow* active;
        bool enable;
        bool before;
        bool after;
    };
    const Case cases[] = {
        {"the sequence window, images listed", m_oSequence.pWindow, true, false, true},
        {"the sequence window, refused", m_oSequence.pWindow, false, true, false},
        {"a member's image window", pMemberWindow.get(), false, false, true},
        {"an acquisition on its own", pAloneWindow.get(), true, true, false},
        {"no data window", nullptr, false, true, true},
        {"no data window", nullptr, true, false, false},
    };
    for (const Case& c : cases) {
        pStart->setEnabled(c.before);
        activeIs(c.active);
        pPalette->updateStartButtonStatus(c.enable);
        EXPECT_EQ(pStart->isEnabled(), c.after) << c.name;
    }
}

TEST_F(QTOMReconstruction, RunSaveLoad_SourceNearTheFluorophore_RowsAndVoxelsComeBack)
{
    auto pPalette = openPalette();
    ASSERT_NE(pPalette->currentSolver(), nullptr);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    EXPECT_FALSE(pPalette->isAnalysisLocked());
    EXPECT_EQ(pPalette->m_nResultState, 2);
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));

    const QStringList lstNames = column(pPalette->m_pQTOMResultsLV, 0);
    const QStringList lstValues = column(pPalette->m_pQTOMResultsLV, 1);
    ASSERT_TRUE(lstNames.contains(QStringLiteral("Final voxel size (mm)")));
    EXPECT_EQ(lstValues.at(lstNames.indexOf(QStringLiteral("Final voxel size (mm)"))), QStringLiteral("1.25"));
    EXPECT_EQ(lstValues.at(lstNames.indexOf(QStringLiteral("Sequence name:"))), QStringLiteral("QTOMSEQ"));
    EXPECT_EQ(lstValues.at(lstNames.indexOf(QStringLiteral("Tissue Properties"))), QStringLiteral("Mouse Tissue"));

    C3DVolume* pVolume = m_oSequence.pSequence->get3DVolume();
    ASSERT_NE(pVolume, nullptr);
    const Centre c = centreOf(*pVolume);
    ASSERT_GT(c.count, 0u);
    // The sample is drawn with the model the solver inverts: the yield-weighted centre lies
    // within a voxel (1.25 mm) of the fluorophore at (0, 0, 10) mm, and most of the yield within
    // two voxels of the strongest one.
    const double dShare = yieldShareNearPeak(*pVolume, 2.5);
    std::printf("QTOM one view: centre (%.2f, %.2f, %.2f) mm, %.0f %% of the yield within 2.5 mm of the peak\n", c.x, c.y,
                c.z, 100.0 * dShare);
    EXPECT_LE(std::sqrt(c.x * c.x + c.y * c.y + (c.z - 10.0) * (c.z - 10.0)), 1.25) << c.x << " " << c.y << " " << c.z;
    EXPECT_GE(dShare, kLeastShareNearPeak);
    const size_t nVoxels = pVolume->voxels().size();

    // Save: the index names "QTOM_1" and its file lies in "QTOMResults".
    ASSERT_TRUE(pPalette->saveResultsAs(pPalette->m_pSavedResultsCB->currentText(), false)) << pPalette->statusHint().toStdString();
    QFile oIndex(m_strFolder + QStringLiteral("/XML/QTOM.txt"));
    ASSERT_TRUE(oIndex.open(QIODevice::ReadOnly));
    const QString strIndex = QString::fromLatin1(oIndex.readAll());
    EXPECT_TRUE(strIndex.contains(QStringLiteral("QTOM_1"))) << strIndex.toStdString();
    QString strError;
    const QString strFile = qtomIndex(m_strFolder + QStringLiteral("/XML")).resultPath(QStringLiteral("QTOM_1"), strError);
    ASSERT_TRUE(QFileInfo::exists(strFile)) << strError.toStdString();
    EXPECT_TRUE(strFile.contains(QStringLiteral("/XML/QTOMResults/")));
    QFile oResult(strFile);
    ASSERT_TRUE(oResult.open(QIODevice::ReadOnly));
    const QByteArray oSaved = oResult.readAll();
    oResult.close();

    // A fresh palette, as after a restart: Load shows the same rows and voxels.
    pPalette.reset();
    pVolume->clear();
    auto pAgain = openPalette();
    ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("QTOM_1"))) << pAgain->statusHint().toStdString();
    // The rows of the run, then the version of the program that wrote the file.
    const QString strWriter = CHXSBasePalette::versionRowText(CHXPreference::getVerString());
    ASSERT_FALSE(strWriter.isEmpty());
    EXPECT_EQ(column(pAgain->m_pQTOMResultsLV, 0), lstNames + QStringList{QStringLiteral("Version")});
    EXPECT_EQ(column(pAgain->m_pQTOMResultsLV, 1), lstValues + QStringList{strWriter});
    EXPECT_EQ(m_oSequence.pSequence->get3DVolume()->voxels().size(), nVoxels);
    const Centre again = centreOf(*m_oSequence.pSequence->get3DVolume());
    EXPECT_NEAR(again.x, c.x, 1e-3);
    EXPECT_NEAR(again.z, c.z, 1e-3);
    EXPECT_EQ(pAgain->m_pShownRecord->m_oMeasuredMaps.size(), size_t(9));

    // Damaged files: nothing of them is applied, the shown volume stays.
    struct Damage {
        const char* name;
        QByteArray from, to;
        QString hint;
    };
    const Damage damages[] = {
        {"a map text of the wrong length", "<HX3.0.QTOM.Measured.Photon.Density.Values Text.Data=\"", "<HX3.0.QTOM.Measured.Photon.Density.Values Text.Data=\"0000",
         QStringLiteral("Unable to read measured photon density information.")},
        {"a fitted map one value too long", "<HX3.0.QTOM.Simulated.Photon.Density.Values Text.Data=\"",
         "<HX3.0.QTOM.Simulated.Photon.Density.Values Text.Data=\"00000000",
         QStringLiteral("Unable to read simulated photon density information.")},
        {"a fitted map value that is no number", "<HX3.0.QTOM.Simulated.Photon.Density.Values Text.Data=\"",
         "<HX3.0.QTOM.Simulated.Photon.Density.Values Text.Data=\"0000000G",
         QStringLiteral("Unable to read simulated photon density information.")},
        {"one fitted map fewer than the images", "<HX3.0.QTOM.Simulated.Photon.Density.Data Total.ImageSource=\"9\"",
         "<HX3.0.QTOM.Simulated.Photon.Density.Data Total.ImageSource=\"8\"", QStringLiteral("Data mismatch in no. of wavelengths")},
        {"measured maps of another vertex count", "<HX3.0.QTOM.Measured.Photon.Density.Data Total.ImageSource=\"9\" Total.Vertices=\"",
         "<HX3.0.QTOM.Measured.Photon.Density.Data Total.ImageSource=\"9\" Total.Vertices=\"1",
         QStringLiteral("Data mismatch in number of wave lengths or number of vertices.")},
        {"one click number too few", "<HX3.0.QTOM.ClickNumber Count=\"9\"", "<HX3.0.QTOM.ClickNumber Count=\"8\"",
         QStringLiteral("Unable to get image number information.")},
        {"an older format version", "Version=\"2.0\"", "Version=\"3.0\"", QStringLiteral("Unable to read analysis data.")},
    };
    for (const Damage& d : damages) {
        QByteArray oDamaged = oSaved;
        ASSERT_TRUE(oDamaged.contains(d.from)) << d.name;
        oDamaged.replace(oDamaged.indexOf(d.from), d.from.size(), d.to);
        QFile oWrite(strFile);
        ASSERT_TRUE(oWrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oWrite.write(oDamaged);
        oWrite.close();
        auto pDamaged = openPalette();
        EXPECT_FALSE(pDamaged->loadResultsNamed(QStringLiteral("QTOM_1"))) << d.name;
        EXPECT_EQ(pDamaged->statusHint(), d.hint) << d.name;
        EXPECT_EQ(pDamaged->m_pQTOMResultsLV->topLevelItemCount(), 0) << d.name;
        EXPECT_EQ(m_oSequence.pSequence->get3DVolume()->voxels().size(), nVoxels) << d.name;
    }
}

using tomotest::changedPixels;

TEST_F(QTOMReconstruction, Run_SliceViewsShowTheNewSource)
{
    auto pPalette = openPalette();
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    CHXSSequenceWindow* pWindow = m_oSequence.pWindow;
    pWindow->resize(900, 700);
    pWindow->show();
    pWindow->show3DView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    QApplication::processEvents();
    C3DScene* pScene = pWindow->get3DScene();
    ASSERT_NE(pScene, nullptr);
    C3DVolume* pVolume = m_oSequence.pSequence->get3DVolume();
    ASSERT_TRUE(pVolume && pVolume->isValid());
    for (C3DScene::slice_view eView : {C3DScene::CORONAL_VIEW, C3DScene::SAGITTAL_VIEW, C3DScene::TRANSAXIAL_VIEW}) {
        C3DSlice* pSlice = pScene->get3DSliceView(eView);
        ASSERT_NE(pSlice, nullptr);
        // What the view shows after the run, against its section with the source hidden.
        const QImage oShown = pSlice->getImage().convertToFormat(QImage::Format_RGB32);
        pVolume->show(false);
        pSlice->setAllObjectSlicesDirty(true);
        const QImage oWithout = pSlice->getImage().convertToFormat(QImage::Format_RGB32);
        pVolume->show(true);
        pSlice->setAllObjectSlicesDirty(true);
        EXPECT_GT(changedPixels(oShown, oWithout), 20) << pSlice->objectName().toStdString() << " shows no source";
    }
    pWindow->hide();
}

TEST_F(QTOMReconstruction, CancelDuringTheRun_SolverStopsNothingShownLockReleased)
{
    auto pPalette = openPalette();
    ASSERT_NE(pPalette->currentSolver(), nullptr);
    tomotest::InstalledProgressBar<CHXSStatusProgressBar> oBar;
    auto* pBar = oBar.get();
    // The status bar's Cancel, pressed once the analysis thread runs.
    QTimer oCancel;
    oCancel.setInterval(10);
    QObject::connect(&oCancel, &QTimer::timeout, [&]() {
        if (pPalette->m_oQTOMAnalysis.isRunning()) {
            if (auto* pButton = pBar->findChild<QPushButton*>(QStringLiteral("m_pCancel")))
                pButton->click();
            CHXProcess::abortProcess();
            oCancel.stop();
        }
    });
    oCancel.start();
    DataPreviewToReconParams oParams;
    EXPECT_FALSE(pPalette->runReconstructionNow(oParams));
    oCancel.stop();
    EXPECT_FALSE(pPalette->m_oQTOMAnalysis.isRunning());
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction canceled."));
    EXPECT_EQ(pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0);
    EXPECT_EQ(pPalette->m_nResultState, 0);
    EXPECT_FALSE(pPalette->isAnalysisLocked());
    EXPECT_TRUE(CHXUtilityFns::canClose());
    ASSERT_NE(m_oSequence.pSequence->get3DVolume(), nullptr);
    EXPECT_TRUE(m_oSequence.pSequence->get3DVolume()->voxels().empty());
    EXPECT_EQ(g_askSaveResultsSem.available(), 5);
}

TEST_F(QTOMReconstruction, Run_WaitsForTheResultLockWithoutBlockingThenLeavesItFree)
{
    auto pPalette = openPalette();
    // Another holder of a permit (a save question pending elsewhere) gives it back a while
    // after the run announced its scene change; the run waits for it before the analysis
    // thread starts, while timers still fire.
    QTimer oGiveBack;
    oGiveBack.setSingleShot(true);
    std::atomic<bool> bGivenBack{false};
    std::atomic<bool> bStartedBeforeGiveBack{false};
    QObject::connect(&oGiveBack, &QTimer::timeout, [&bGivenBack] {
        bGivenBack = true;
        g_askSaveResultsSem.release(1);
    });
    QList<int> lstFree;
    QObject::connect(pPalette.get(), &CHXSBasePalette::_Signal3DSceneChanged, [&lstFree, &oGiveBack](const QString&) {
        lstFree << g_askSaveResultsSem.available();
        if (lstFree.size() == 1)
            oGiveBack.start(500);
    });
    QObject::connect(&pPalette->m_oQTOMAnalysis, &QThread::started, &pPalette->m_oQTOMAnalysis,
                     [&] { bStartedBeforeGiveBack = bStartedBeforeGiveBack || !bGivenBack; }, Qt::DirectConnection);
    ASSERT_TRUE(g_askSaveResultsSem.tryAcquire(1));
    DataPreviewToReconParams oParams;
    const bool bRun = pPalette->runReconstructionNow(oParams);
    oGiveBack.stop();
    if (!bGivenBack)
        g_askSaveResultsSem.release(1);
    ASSERT_TRUE(bRun) << pPalette->statusHint().toStdString();
    EXPECT_TRUE(bGivenBack) << "the run went on while another held a permit";
    EXPECT_FALSE(bStartedBeforeGiveBack);
    ASSERT_FALSE(lstFree.isEmpty());
    EXPECT_EQ(lstFree.first(), 4);
    EXPECT_EQ(g_askSaveResultsSem.available(), 5);
    EXPECT_FALSE(pPalette->isAnalysisLocked());

    // A refused run (an unreadable minimum radiance) leaves every permit free as well; a run
    // stopped once past the lock is checked by the cancel test.
    QTreeWidgetItem* pRow = pPalette->m_pSeqWavelengthsLV->topLevelItem(0);
    ASSERT_NE(pRow, nullptr);
    pPalette->m_pResultsTabControl->setResultModifiedFlag(false); // no save question for the first run's result
    pRow->setCheckState(0, Qt::Checked);
    pRow->setText(3, QStringLiteral("abc"));
    EXPECT_FALSE(pPalette->runReconstructionNow(oParams));
    EXPECT_EQ(g_askSaveResultsSem.available(), 5);
    EXPECT_FALSE(pPalette->isAnalysisLocked());
}

namespace {

/// An activity log running in the test's program-data folder while the object lives, with the
/// messages of the entries it posts kept.
class LogEntriesSeen : public QObject {
public:
    LogEntriesSeen()
    {
        beginLog(QStringLiteral("Helvix test"));
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LogEntriesSeen() override
    {
        QCoreApplication::sendPostedEvents(nullptr, CHXSLogEvent::EventType);
        QCoreApplication::instance()->removeEventFilter(this);
        closeLog();
    }
    QStringList seen()
    {
        QCoreApplication::sendPostedEvents(nullptr, CHXSLogEvent::EventType);
        return m_lstSeen;
    }
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == CHXSLogEvent::EventType) {
            m_lstSeen << static_cast<CHXSLogEvent*>(pEvent)->logMessage();
            return true;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    QStringList m_lstSeen;
};

QByteArray fileContent(const QString& strPath)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

/// Every file below \a strFolder, by its path relative to the folder, with its bytes.
QMap<QString, QByteArray> folderFiles(const QString& strFolder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strPath = it.next();
        files.insert(QDir(strFolder).relativeFilePath(strPath), fileContent(strPath));
    }
    return files;
}

/// The save of the Results tab for the result \a oPalette shows after loading it from a file,
/// with the name box on the entry of a new result, or with \a bOverItsOwn on the loaded result's
/// own name (Yes to the overwrite question): only a run's result is stored, so the save is refused as
/// one whose result cannot be had ("Unable to get analysis data." logged; "QTOM Analysis saving
/// failed." in the box and the status hint). No file of the "XML" folder \a strXml is written,
/// renamed or removed, and the loaded result stays shown, with its label, and counts as saved.
void expectLoadedResultNotSavedAgain(CHXSQTOMPalette& oPalette, const QString& strXml, bool bOverItsOwn)
{
    SCOPED_TRACE(bOverItsOwn ? "Save over the loaded result's own name" : "Save as a new result");
    ASSERT_NE(oPalette.m_pShownRecord, nullptr);
    const auto rows = [&oPalette]() {
        QStringList lst;
        for (int i = 0; i < oPalette.m_pQTOMResultsLV->topLevelItemCount(); ++i)
            lst << oPalette.m_pQTOMResultsLV->topLevelItem(i)->text(0) + QLatin1Char('=')
                       + oPalette.m_pQTOMResultsLV->topLevelItem(i)->text(1);
        return lst;
    };
    const QStringList lstRows = rows();
    ASSERT_FALSE(lstRows.isEmpty());
    const QString strLabel = oPalette.m_pBTOMResultsLbl->text();
    ASSERT_TRUE(strLabel.endsWith(QStringLiteral(" (Loaded)"))) << strLabel.toStdString();
    const QString strLoaded = strLabel.mid(QStringLiteral("QTOM Results: ").size()).chopped(QStringLiteral(" (Loaded)").size());
    const QMap<QString, QByteArray> before = folderFiles(strXml);
    ASSERT_FALSE(before.isEmpty());
    const QStringList lstNames = qtomIndex(strXml).menuNames();
    ASSERT_TRUE(lstNames.contains(strLoaded)) << strLoaded.toStdString();
    int nEntry = -1;
    for (int i = 0; i < oPalette.m_pSavedResultsCB->count() && nEntry < 0; ++i) {
        const QString strItem = oPalette.m_pSavedResultsCB->itemText(i);
        if (bOverItsOwn ? strItem == strLoaded : strItem.endsWith(QStringLiteral("(new)")))
            nEntry = i;
    }
    ASSERT_GE(nEntry, 0);
    oPalette.m_pSavedResultsCB->setCurrentIndex(nEntry);
    const auto* pShown = oPalette.m_pShownRecord.get();
    // A loaded result counts as saved: the save question, with or without Cancel, asks nothing.
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Yes, true);
        EXPECT_TRUE(oPalette.askToSaveExistingResults(true));
        EXPECT_TRUE(oPalette.askToSaveExistingResults());
        EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(folderFiles(strXml) == before);
        EXPECT_EQ(oPalette.m_pShownRecord.get(), pShown);
    }
    QStringList lstBoxes;
    {
        LogEntriesSeen oLog;
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Yes, true);
        // The Results tab offers no Save for a loaded result; the save slot, which the button
        // and the save question call, refuses it as well.
        EXPECT_FALSE(oPalette.m_pSaveResultsBtn->isEnabled());
        oPalette.onClickResultsSave();
        const QStringList lstLogged = oLog.seen();
        EXPECT_TRUE(lstLogged.contains(QStringLiteral("Unable to get analysis data."))) << lstLogged.join(QLatin1Char('\n')).toStdString();
        lstBoxes = oBoxes.texts();
    }
    // Over its own name the overwrite question comes first.
    ASSERT_EQ(lstBoxes.size(), bOverItsOwn ? 2 : 1) << lstBoxes.join(QLatin1Char('|')).toStdString();
    if (bOverItsOwn) {
        EXPECT_TRUE(lstBoxes.first().contains(QStringLiteral("Do you want to overwrite?")));
    }
    EXPECT_EQ(lstBoxes.last(), QStringLiteral("QTOM Analysis saving failed."));
    EXPECT_EQ(oPalette.statusHint(), QStringLiteral("QTOM Analysis saving failed."));
    EXPECT_EQ(qtomIndex(strXml).menuNames(), lstNames);
    EXPECT_TRUE(folderFiles(strXml) == before) << "files: " << folderFiles(strXml).keys().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(oPalette.m_pShownRecord.get(), pShown);
    EXPECT_EQ(rows(), lstRows);
    EXPECT_EQ(oPalette.m_pBTOMResultsLbl->text(), strLabel);
    ASSERT_NE(oPalette.m_pResultsTabControl, nullptr);
    EXPECT_FALSE(oPalette.m_pResultsTabControl->getResultModifiedFlag());
}

bool writeContent(const QString& strPath, const QByteArray& oContent)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && oFile.write(oContent) == oContent.size();
}

/// The children of "HX3.0.QTOM.Parameters" in a result file.
QList<QDomElement> parameterElements(const QByteArray& oContent)
{
    QDomDocument oDoc;
    QList<QDomElement> lst;
    if (!oDoc.setContent(oContent))
        return lst;
    const QDomElement oParams = oDoc.documentElement()
                                    .firstChildElement(QStringLiteral("HX3.0.QTOM.Data"))
                                    .firstChildElement(QStringLiteral("HX3.0.QTOM.Parameters"));
    for (QDomElement e = oParams.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        lst << e;
    return lst;
}

} // namespace

// The result file holds one parameter element, the solver's, with the run's refraction index,
// median filter and data type and the solver's own parameters, and the fitted organ surfaces
// of the window. Loading gives the solver its parameters back and the organs their saved
// vertices, and shows the maps of the kind the window shows; a file naming a solver that is
// not loaded loads with the default one and says so; a file of the earlier layout (the run's
// parameters in one element, the solver's in another) still loads.
TEST_F(QTOMReconstruction, SaveLoad_SolverParametersOrganSurfacesAndEarlierFiles)
{
    CHXSSequenceWindow* pWindow = m_oSequence.pWindow;
    C3DSGManager* pManager = pWindow->get3DSGManager();
    ASSERT_NE(pManager, nullptr);
    auto* pOrgan = new C3DMesh(QStringLiteral("Atlas/Liver:Liver"));
    const std::vector<float> vecOrgan{0, 0, 5, 4, 0, 5, 4, 4, 5, 0, 4, 6};
    const unsigned int aTriangles[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(pOrgan->loadData(vecOrgan.data(), 4, aTriangles, 2, DiffColor{0.8f, 0.2f, 0.2f}));
    ASSERT_TRUE(pManager->addChild(pManager->getRootNode(), pOrgan));
    CHXSChildWindow::setActiveChildWnd(pWindow);
    const auto oNoActive = qScopeGuard([] { CHXSChildWindow::setActiveChildWnd(nullptr); });

    auto pPalette = openPalette();
    ASSERT_NE(pPalette->currentSolver(), nullptr);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    const ParamsTabData oRun = pPalette->m_pShownRecord->m_oInputParams;
    ASSERT_TRUE(pPalette->saveResultsAs(QStringLiteral("QTOM_1"), false)) << pPalette->statusHint().toStdString();
    QString strError;
    const CHXResultIndex oIndex = qtomIndex(m_strFolder + QStringLiteral("/XML"));
    const QString strFile = oIndex.resultPath(QStringLiteral("QTOM_1"), strError);
    const QByteArray oSaved = fileContent(strFile);
    ASSERT_FALSE(oSaved.isEmpty()) << strError.toStdString();

    const QList<QDomElement> lstParams = parameterElements(oSaved);
    ASSERT_EQ(lstParams.size(), 1);
    const QDomElement oInput = lstParams.first();
    EXPECT_EQ(oInput.tagName(), QStringLiteral("HX3.0.QTOM.Input.Parameters"));
    EXPECT_FLOAT_EQ(oInput.attribute(QStringLiteral("Index.Of.Refraction")).toFloat(), oRun.m_fIndexOfRefraction);
    EXPECT_EQ(oInput.attribute(QStringLiteral("Median.Filter.Size")).toInt() != 0, oRun.m_bMedianFilter);
    EXPECT_EQ(oInput.attribute(QStringLiteral("Data.Type")).toInt(), oRun.m_nDataType);
    EXPECT_EQ(oInput.attribute(QStringLiteral("DampReduce")), QStringLiteral("100"));
    EXPECT_TRUE(oInput.hasAttribute(QStringLiteral("NRefine")));
    EXPECT_FALSE(oSaved.contains("HX3.0.QTOM.Solver.Parameters"));
    EXPECT_TRUE(oSaved.contains("<HX.3.0.Registered.Surfaces ")) << "no organ surfaces";
    EXPECT_TRUE(oSaved.contains("<Liver Text.Data=\""));

    // A fresh palette, the organ moved and the file's damping changed: the load puts the organ
    // back and the solver takes the file's damping. The loaded result itself is not stored again
    // (under a new name or over its own); the next run uses the damping, and its save writes it.
    pPalette.reset();
    std::vector<float> vecMoved = vecOrgan;
    for (float& f : vecMoved)
        f += 2.0f;
    pOrgan->updateVertexInfo(vecMoved.data(), 4);
    QByteArray oChanged = oSaved;
    oChanged.replace("DampReduce=\"100\"", "DampReduce=\"250\"");
    ASSERT_TRUE(writeContent(strFile, oChanged));
    // The window shows measured maps: the loaded result's measured maps are shown.
    S3DToolsPDMapData& oMaps = m_oSequence.pSequence->getToolInfo()->get3DControls()->m_sPDMapData;
    oMaps.m_oMapTypes = QStringList{QStringLiteral("Simulated"), QStringLiteral("Measured")};
    oMaps.m_nMapType = 1;
    {
        auto pAgain = openPalette();
        ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("QTOM_1"))) << pAgain->statusHint().toStdString();
        EXPECT_EQ(pOrgan->vertices(), vecOrgan);
        EXPECT_EQ(oMaps.m_nMapType, 1);
        const QString strXml = m_strFolder + QStringLiteral("/XML");
        expectLoadedResultNotSavedAgain(*pAgain, strXml, false);
        expectLoadedResultNotSavedAgain(*pAgain, strXml, true);
        EXPECT_EQ(fileContent(strFile), oChanged);
        DataPreviewToReconParams oNext;
        ASSERT_TRUE(pAgain->runReconstructionNow(oNext)) << pAgain->statusHint().toStdString();
        ASSERT_TRUE(pAgain->saveResultsAs(QStringLiteral("QTOM_2"), false)) << pAgain->statusHint().toStdString();
        const QList<QDomElement> lstAgain = parameterElements(fileContent(oIndex.resultPath(QStringLiteral("QTOM_2"), strError)));
        ASSERT_EQ(lstAgain.size(), 1);
        EXPECT_EQ(lstAgain.first().attribute(QStringLiteral("DampReduce")), QStringLiteral("250"));
        for (const char* pszName : {"Index.Of.Refraction", "Median.Filter.Size", "Data.Type"})
            EXPECT_EQ(lstAgain.first().attribute(QLatin1String(pszName)), oInput.attribute(QLatin1String(pszName))) << pszName;
    }

    // A solver that is not loaded: the warning names it and the default method is used.
    QByteArray oUnknown = oSaved;
    ASSERT_TRUE(oUnknown.contains("PluginName=\"NNLS\""));
    oUnknown.replace("PluginName=\"NNLS\"", "PluginName=\"NoSuchSolver\"");
    ASSERT_TRUE(writeContent(strFile, oUnknown));
    {
        auto pAgain = openPalette();
        LogEntriesSeen oWarnings;
        ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("QTOM_1"))) << pAgain->statusHint().toStdString();
        EXPECT_TRUE(oWarnings.seen().contains(
            QStringLiteral("Specified plugin module: NoSuchSolver method is not loaded... Use default.")))
            << oWarnings.seen().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pAgain->m_QTOMmethod->currentText(), QStringLiteral("NNLS"));
    }

    // The layout of the files written before: the run's parameters in the palette's own element,
    // the solver's under "HX3.0.QTOM.Solver.Parameters", whose values the solver takes back (here
    // an angle limit of 75 degrees where the default is 70).
    QString strSaved = QString::fromLatin1(oSaved);
    ASSERT_TRUE(strSaved.contains(QStringLiteral("AngleLimit=\"70\"")));
    strSaved.replace(QStringLiteral("AngleLimit=\"70\""), QStringLiteral("AngleLimit=\"75\""));
    const QRegularExpression oElement(QStringLiteral("<HX3\\.0\\.QTOM\\.Input\\.Parameters ([^>]*)/>"));
    const QRegularExpressionMatch oMatch = oElement.match(strSaved);
    ASSERT_TRUE(oMatch.hasMatch());
    QString strEarlier = strSaved;
    strEarlier.replace(oMatch.capturedStart(), oMatch.capturedLength(),
                       QStringLiteral("<HX3.0.QTOM.Input.Parameters Index.Of.Refraction=\"1.37\" Median.Filter.Size=\"1\" "
                                      "Data.Type=\"3\"/>\n<HX3.0.QTOM.Solver.Parameters ")
                           + oMatch.captured(1) + QStringLiteral("/>"));
    ASSERT_TRUE(writeContent(strFile, strEarlier.toLatin1()));
    {
        auto pAgain = openPalette();
        ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("QTOM_1"))) << pAgain->statusHint().toStdString();
        EXPECT_EQ(pAgain->m_pRefractiveIndexTxt->text(), QStringLiteral("1.37"));
        EXPECT_FLOAT_EQ(pAgain->m_pShownRecord->m_oInputParams.m_fIndexOfRefraction, 1.37f);
        EXPECT_TRUE(pAgain->m_pShownRecord->m_oInputParams.m_bMedianFilter);
        EXPECT_EQ(pAgain->m_pShownRecord->m_oInputParams.m_nDataType, 3);
        EXPECT_EQ(pAgain->m_pShownRecord->m_oMeasuredMaps.size(), size_t(9));
        ReconstructionBase* pSolver = pAgain->currentSolver();
        ASSERT_NE(pSolver, nullptr);
        QStringList lstNames, lstValues;
        pSolver->getResultsOutput(lstNames, lstValues);
        const int nAngle = lstNames.indexOf(QStringLiteral("Angle limit(deg):"));
        ASSERT_GE(nAngle, 0) << lstNames.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lstValues.value(nAngle).trimmed(), QStringLiteral("75"));
    }
}

// Loading a saved result through the palette: a palette with no images listed refuses it with
// a log entry and shows nothing; a file without the parameter element loads with refraction
// index 0, median filter off and data type 1 (the refraction index field falls back to a valid
// value); while someone else holds a permit of the result lock the result is shown only once
// that permit is given back, and every permit is free afterwards.
TEST_F(QTOMReconstruction, LoadSaved_NoImagesRefused_NoParametersIndexZero_WaitsForTheResultLock)
{
    auto pPalette = openPalette();
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    ASSERT_TRUE(pPalette->saveResultsAs(QStringLiteral("QTOM_1"), false)) << pPalette->statusHint().toStdString();
    pPalette.reset();
    QString strError;
    const QString strFile = qtomIndex(m_strFolder + QStringLiteral("/XML")).resultPath(QStringLiteral("QTOM_1"), strError);
    const QByteArray oSaved = fileContent(strFile);
    ASSERT_FALSE(oSaved.isEmpty()) << strError.toStdString();

    {
        auto pAgain = openPalette();
        pAgain->m_pSeqWavelengthsLV->clear();
        LogEntriesSeen oLog;
        EXPECT_FALSE(pAgain->loadResultsNamed(QStringLiteral("QTOM_1")));
        EXPECT_TRUE(oLog.seen().contains(QStringLiteral("No images can be selected. Unable to read the result file.")))
            << oLog.seen().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pAgain->m_pShownRecord, nullptr);
        EXPECT_EQ(g_askSaveResultsSem.available(), 5);
    }

    QString strNoParams = QString::fromLatin1(oSaved);
    const QRegularExpression oElement(QStringLiteral("<HX3\\.0\\.QTOM\\.Input\\.Parameters [^>]*/>"));
    ASSERT_TRUE(oElement.match(strNoParams).hasMatch());
    strNoParams.remove(oElement);
    ASSERT_TRUE(writeContent(strFile, strNoParams.toLatin1()));
    {
        auto pAgain = openPalette();
        LogEntriesSeen oLog;
        ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("QTOM_1"))) << pAgain->statusHint().toStdString();
        EXPECT_TRUE(oLog.seen().contains(QStringLiteral("Unable to read QTOM parameters.")))
            << oLog.seen().join(QLatin1Char('\n')).toStdString();
        ASSERT_NE(pAgain->m_pShownRecord, nullptr);
        EXPECT_EQ(pAgain->m_pShownRecord->m_oInputParams.m_fIndexOfRefraction, 0.0f);
        EXPECT_FALSE(pAgain->m_pShownRecord->m_oInputParams.m_bMedianFilter);
        EXPECT_EQ(pAgain->m_pShownRecord->m_oInputParams.m_nDataType, 1);
        const float fField = pAgain->m_pRefractiveIndexTxt->text().toFloat();
        EXPECT_TRUE(fField >= 1.0f && fField <= 2.0f) << pAgain->m_pRefractiveIndexTxt->text().toStdString();
    }

    ASSERT_TRUE(writeContent(strFile, oSaved));
    {
        auto pAgain = openPalette();
        // The permits free when each scene change was announced: the last one comes with the
        // result shown.
        QList<int> lstFree;
        QObject::connect(pAgain.get(), &CHXSBasePalette::_Signal3DSceneChanged,
                         [&lstFree](const QString&) { lstFree << g_askSaveResultsSem.available(); });
        ASSERT_TRUE(g_askSaveResultsSem.tryAcquire(1));
        bool bGivenBack = false;
        QTimer oGiveBack;
        oGiveBack.setSingleShot(true);
        QObject::connect(&oGiveBack, &QTimer::timeout, [&bGivenBack] {
            bGivenBack = true;
            g_askSaveResultsSem.release(1);
        });
        oGiveBack.start(1500);
        const bool bLoaded = pAgain->loadResultsNamed(QStringLiteral("QTOM_1"));
        oGiveBack.stop();
        if (!bGivenBack)
            g_askSaveResultsSem.release(1);
        ASSERT_TRUE(bLoaded) << pAgain->statusHint().toStdString();
        EXPECT_TRUE(bGivenBack) << "shown while another held a permit";
        ASSERT_FALSE(lstFree.isEmpty());
        EXPECT_EQ(lstFree.first(), 4);
        EXPECT_EQ(lstFree.last(), 5);
        EXPECT_EQ(g_askSaveResultsSem.available(), 5);
    }
}

// Saved results with a block missing that the result can do without load with a log entry that
// names it; a filter entry missing under its count, or a photon density block missing, stops
// the load. The data-preview mask of the saved result comes back with the loaded result, which
// is not stored again.
TEST_F(QTOMReconstruction, LoadSaved_MissingBlocksLoggedAndLoaded_MissingFilterStops_MaskKept)
{
    auto pPalette = openPalette();
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    // The result's data-preview mask: 4 × 3 pixels, the middle ones set.
    CILImage oMask;
    ASSERT_TRUE(oMask.InitWithType(HXS_DT_UINT8, 4, 3));
    auto* pMaskPixels = static_cast<unsigned char*>(oMask.get_data());
    for (int i = 0; i < 12; ++i)
        pMaskPixels[i] = (i == 5 || i == 6) ? 1 : 0;
    pPalette->m_pShownRecord->m_oPreviewParams.m_hashImages[0] = oMask;
    ASSERT_TRUE(pPalette->saveResultsAs(QStringLiteral("QTOM_1"), false)) << pPalette->statusHint().toStdString();
    pPalette.reset();
    QString strError;
    const CHXResultIndex oIndex = qtomIndex(m_strFolder + QStringLiteral("/XML"));
    const QString strFile = oIndex.resultPath(QStringLiteral("QTOM_1"), strError);
    const QByteArray oSaved = fileContent(strFile);
    ASSERT_FALSE(oSaved.isEmpty()) << strError.toStdString();

    struct Missing {
        const char* name;
        QString pattern; // removed from the file
        QString logged;  // empty: the load stops with this status hint instead
        QString hint;
        bool shown = true; // a logged block whose loss keeps the result from being shown
    };
    const Missing cases[] = {
        // A result that names no sequence is not shown on this one.
        {"sequence identifier", QStringLiteral("<HX3\\.0\\.QTOM\\.SequenceID\\.Name [^>]*/>"),
         QStringLiteral("Unable to read sequence ID."), QString(), false},
        {"emission filter count", QStringLiteral("(?<=<HX3\\.0\\.QTOM\\.EmmissionFilter) Count=\"9\""),
         QStringLiteral("Unable to read image emission filter information."), QString()},
        {"excitation filter count", QStringLiteral("(?<=<HX3\\.0\\.QTOM\\.ExcitationFilter) Count=\"9\""),
         QStringLiteral("Unable to read image excitation filter information."), QString()},
        {"click number count", QStringLiteral("(?<=<HX3\\.0\\.QTOM\\.ClickNumber) Count=\"9\""),
         QStringLiteral("Unable to read image number information"), QString()},
        {"optical properties", QStringLiteral("<HX3\\.0\\.QTOM\\.Optical\\.Properties\\.Data [^>]*/>"),
         QStringLiteral("Unable to read optical properties."), QString()},
        {"result row count", QStringLiteral("(?<=<HX3\\.0\\.QTOM\\.Results) Count=\"\\d+\""),
         QStringLiteral("Unable to read QTOM results output."), QString()},
        {"last threshold", QStringLiteral("<HX3\\.0\\.QTOM\\.Threshold [^>]*/>\\s*(?=</HX3\\.0\\.QTOM\\.Threshold\\.Data>)"),
         QStringLiteral("Height map image is not present in the Analysis result XML file"), QString()},
        {"first emission filter", QStringLiteral("<HX3\\.0\\.QTOM\\.EmmissionFilter\\.Name [^>]*/>"), QString(),
         QStringLiteral("Unable to read image source information.")},
        {"first excitation filter", QStringLiteral("<HX3\\.0\\.QTOM\\.ExcitationFilter\\.Name [^>]*/>"), QString(),
         QStringLiteral("Unable to read image source information.")},
        {"fitted photon density block",
         QStringLiteral("(?s)<HX3\\.0\\.QTOM\\.Simulated\\.Photon\\.Density\\.Data .*?</HX3\\.0\\.QTOM\\.Simulated\\.Photon\\.Density\\.Data>"),
         QString(), QStringLiteral("Data mismatch in no. of wavelengths")},
        {"measured photon density block",
         QStringLiteral("(?s)<HX3\\.0\\.QTOM\\.Measured\\.Photon\\.Density\\.Data .*?</HX3\\.0\\.QTOM\\.Measured\\.Photon\\.Density\\.Data>"),
         QString(), QStringLiteral("Unable to read measured photon density information.")},
    };
    for (const Missing& c : cases) {
        QString strContent = QString::fromLatin1(oSaved);
        const QRegularExpression oPattern(c.pattern);
        const QRegularExpressionMatch oMatch = oPattern.match(strContent);
        ASSERT_TRUE(oMatch.hasMatch()) << c.name;
        strContent.remove(oMatch.capturedStart(), oMatch.capturedLength());
        ASSERT_TRUE(writeContent(strFile, strContent.toLatin1())) << c.name;
        auto pAgain = openPalette();
        LogEntriesSeen oLog;
        // A result without its optical properties names the tissue and source it cannot restore.
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok);
        const bool bLoaded = pAgain->loadResultsNamed(QStringLiteral("QTOM_1"));
        EXPECT_EQ(oBoxes.texts().contains(QStringLiteral(" Source model and optical property selection not be updated - database not found")),
                  QLatin1String(c.name) == QLatin1String("optical properties"))
            << c.name << ": " << oBoxes.texts().join(QLatin1Char('|')).toStdString();
        if (c.logged.isEmpty()) {
            EXPECT_FALSE(bLoaded) << c.name;
            EXPECT_EQ(pAgain->statusHint(), c.hint) << c.name;
            EXPECT_EQ(pAgain->m_pShownRecord, nullptr) << c.name;
            continue;
        }
        EXPECT_TRUE(oLog.seen().contains(c.logged)) << c.name << ": " << oLog.seen().join(QLatin1Char('\n')).toStdString();
        if (!c.shown) {
            EXPECT_FALSE(bLoaded) << c.name;
            EXPECT_EQ(pAgain->m_pShownRecord, nullptr) << c.name;
            continue;
        }
        ASSERT_TRUE(bLoaded) << c.name << ": " << pAgain->statusHint().toStdString();
        if (QLatin1String(c.name) == QLatin1String("result row count")) {
            EXPECT_EQ(column(pAgain->m_pQTOMResultsLV, 0), QStringList{QStringLiteral("Version")});
        }
        if (QLatin1String(c.name) == QLatin1String("last threshold")) {
            // The image without its threshold gets no dynamic range and no minimal radiance.
            ASSERT_EQ(pAgain->m_pShownRecord->m_oDynamicRanges.size(), 9) << c.name;
            ASSERT_EQ(pAgain->m_pShownRecord->m_oMinRadiances.size(), 9) << c.name;
            EXPECT_EQ(pAgain->m_pShownRecord->m_oDynamicRanges.last(), 0.0f);
            EXPECT_EQ(pAgain->m_pShownRecord->m_oMinRadiances.last(), 0.0f);
            EXPECT_GT(pAgain->m_pShownRecord->m_oDynamicRanges.first(), 0.0f);
        }
    }

    // The mask of the run goes into the file and comes back, pixel for pixel, with the loaded
    // result; that result is not written again, and its file keeps the mask.
    ASSERT_TRUE(writeContent(strFile, oSaved));
    const auto maskText = [](const QByteArray& oContent) {
        const int nAt = oContent.indexOf("<HX3.0.Mask.Recon.Data ");
        return nAt < 0 ? QByteArray() : oContent.mid(nAt, oContent.indexOf("/>", nAt) - nAt);
    };
    ASSERT_FALSE(maskText(oSaved).isEmpty()) << "the run wrote no mask";
    auto pAgain = openPalette();
    ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("QTOM_1"))) << pAgain->statusHint().toStdString();
    CILImage oLoadedMask = pAgain->m_pShownRecord->m_oPreviewParams.m_hashImages.value(0);
    ASSERT_EQ(oLoadedMask.getWidth(), 4);
    ASSERT_EQ(oLoadedMask.getHeight(), 3);
    ASSERT_TRUE(oLoadedMask.ChangeType(HXS_DT_FLOAT));
    const auto* pLoadedPixels = static_cast<const float*>(oLoadedMask.get_data());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(pLoadedPixels[i] != 0.0f, i == 5 || i == 6) << "pixel " << i;
    expectLoadedResultNotSavedAgain(*pAgain, m_strFolder + QStringLiteral("/XML"), false);
    EXPECT_EQ(maskText(fileContent(strFile)), maskText(oSaved));
    EXPECT_TRUE(oIndex.resultPath(QStringLiteral("QTOM_2"), strError).isEmpty());
}

// Load while a run's result is unsaved: Yes to "Save existing analysis results?" stores the run's
// result under the next automatic name before the saved one is shown; the loaded result is then
// never asked for by the save question and is not stored again, and the next run's result saves.
TEST_F(QTOMReconstruction, LoadOverAnUnsavedRun_YesStoresTheRunFirst_TheLoadedResultIsNotStoredAgain)
{
    auto pPalette = openPalette();
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    ASSERT_TRUE(pPalette->saveResultsAs(QStringLiteral("QTOM_1"), false)) << pPalette->statusHint().toStdString();
    const QString strXml = m_strFolder + QStringLiteral("/XML");
    QString strError;
    const QByteArray oFirst = fileContent(qtomIndex(strXml).resultPath(QStringLiteral("QTOM_1"), strError));
    ASSERT_FALSE(oFirst.isEmpty()) << strError.toStdString();

    // The second run, unsaved; the user picks "QTOM_1" and presses Load.
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    ASSERT_TRUE(pPalette->m_pResultsTabControl->getResultModifiedFlag());
    pPalette->m_pSavedResultsCB->setCurrentIndex(pPalette->m_pSavedResultsCB->findText(QStringLiteral("QTOM_1")));
    ASSERT_TRUE(pPalette->m_pLoadResultsBtn->isEnabled());
    QStringList lstBoxes;
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Yes, true);
        pPalette->m_pLoadResultsBtn->click();
        lstBoxes = oBoxes.texts();
    }
    EXPECT_EQ(lstBoxes, QStringList{QStringLiteral("Save existing analysis results?")});
    EXPECT_EQ(qtomIndex(strXml).menuNames(), (QStringList{QStringLiteral("QTOM_1"), QStringLiteral("QTOM_2")}));
    const QByteArray oSecond = fileContent(qtomIndex(strXml).resultPath(QStringLiteral("QTOM_2"), strError));
    EXPECT_TRUE(oSecond.contains("<HX3.0.QTOM.Measured.Photon.Density.Data ")) << strError.toStdString();
    EXPECT_EQ(fileContent(qtomIndex(strXml).resultPath(QStringLiteral("QTOM_1"), strError)), oFirst);
    EXPECT_EQ(pPalette->m_pBTOMResultsLbl->text(), QStringLiteral("QTOM Results: QTOM_1 (Loaded)"));
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM Analysis loaded successfully."));
    EXPECT_FALSE(pPalette->m_pResultsTabControl->getResultModifiedFlag());

    expectLoadedResultNotSavedAgain(*pPalette, strXml, false);
    expectLoadedResultNotSavedAgain(*pPalette, strXml, true);

    // A run after the load has a result of its own again, which saves.
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    EXPECT_TRUE(pPalette->m_pSaveResultsBtn->isEnabled());
    ASSERT_TRUE(pPalette->saveResultsAs(QStringLiteral("QTOM_3"), false)) << pPalette->statusHint().toStdString();
    EXPECT_TRUE(fileContent(qtomIndex(strXml).resultPath(QStringLiteral("QTOM_3"), strError))
                    .contains("<HX3.0.QTOM.Measured.Photon.Density.Data "));
    EXPECT_EQ(qtomIndex(strXml).menuNames(),
              (QStringList{QStringLiteral("QTOM_1"), QStringLiteral("QTOM_2"), QStringLiteral("QTOM_3")}));
}

// A start with one image checked is refused and the tool palette brought up to date for the
// window; a one-click start leaves it as it is after the run, whose Results tab stays shown.
TEST_F(QTOMReconstruction, RunRequest_ToolPaletteBroughtUpToDateAfterARefusalNotAfterTheRun)
{
    QSignalSpy oToolPalette(m_oSequence.pWindow, SIGNAL(updateToolPalette()));
    {
        auto pPalette = openPalette();
        for (int i = 1; i < pPalette->m_pSeqWavelengthsLV->topLevelItemCount(); ++i)
            pPalette->m_pSeqWavelengthsLV->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        oToolPalette.clear();
        pPalette->onClickRun();
        EXPECT_EQ(oToolPalette.count(), 1);
        EXPECT_EQ(pPalette->m_nResultState, 0);
    }
    auto pPalette = openPalette();
    pPalette->m_pImageTypecbBox->setCurrentIndex(1);
    oToolPalette.clear();
    pPalette->onClickRun();
    ASSERT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));
    EXPECT_EQ(oToolPalette.count(), 0);
}

// A run that ends without a result lists the saved results again while the shown results are
// still unsaved: one the solver refuses keeps them unsaved, a cancelled one clears them.
TEST_F(QTOMReconstruction, RunWithoutResult_SavedResultsListedAgainWhileResultsUnsaved)
{
    const CHXResultIndex oIndex = qtomIndex(m_strFolder + QStringLiteral("/XML"));
    // A result saved behind the palette's back, as by another window of the program.
    const auto saveElsewhere = [&](const QString& strName) {
        CHXResultIndex::SavePlan oPlan;
        QString strError, strFile;
        return oIndex.planSave(strName, false, [](const QString&) { return true; }, oPlan, strError)
               && oIndex.commitSave(
                   oPlan,
                   [](const QString& strPath) {
                       QFile oFile(strPath);
                       return oFile.open(QIODevice::WriteOnly) && oFile.write("<QTOM/>") > 0;
                   },
                   strFile, strError);
    };
    auto pPalette = openPalette();
    ReconstructionBase* pSolver = pPalette->currentSolver();
    ASSERT_NE(pSolver, nullptr);
    CHXSResultsTabControl* pControl = pPalette->m_pResultsTabControl;
    ASSERT_NE(pControl, nullptr);
    QComboBox* pNames = pPalette->m_pSavedResultsCB;
    DataPreviewToReconParams oParams;

    // A starting grid of 1 mm holds more voxels than the solver takes: the run fails.
    auto* pStart = pSolver->findChild<QLineEdit*>(QStringLiteral("StartVsize"));
    ASSERT_NE(pStart, nullptr);
    const QString strStart = pStart->text();
    pStart->setText(QStringLiteral("1"));
    pControl->setResultModifiedFlag(true);
    ASSERT_TRUE(saveElsewhere(QStringLiteral("Flank")));
    ASSERT_EQ(pNames->findText(QStringLiteral("Flank")), -1);
    EXPECT_FALSE(pPalette->runReconstructionNow(oParams));
    EXPECT_FALSE(pPalette->isAnalysisLocked());
    EXPECT_EQ(pPalette->m_nResultState, 0);
    EXPECT_TRUE(pControl->getResultModifiedFlag());
    EXPECT_NE(pNames->findText(QStringLiteral("Flank")), -1);

    // Cancelled: the results are cleared, and the emptied display lists the saved results again.
    pStart->setText(strStart);
    ASSERT_TRUE(saveElsewhere(QStringLiteral("Tail")));
    tomotest::InstalledProgressBar<CHXSStatusProgressBar> oBar;
    QTimer oCancel;
    oCancel.setInterval(10);
    QObject::connect(&oCancel, &QTimer::timeout, [&]() {
        if (pPalette->m_oQTOMAnalysis.isRunning()) {
            CHXProcess::abortProcess();
            oCancel.stop();
        }
    });
    oCancel.start();
    EXPECT_FALSE(pPalette->runReconstructionNow(oParams));
    oCancel.stop();
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction canceled."));
    EXPECT_FALSE(pControl->getResultModifiedFlag());
    EXPECT_NE(pNames->findText(QStringLiteral("Tail")), -1);
    EXPECT_FALSE(pPalette->isAnalysisLocked());
}

TEST_F(QTOMReconstruction, RefusedStarts_NoThreadNoResult)
{
    struct Case {
        const char* name;
        std::function<void(CHXSQTOMPalette&)> prepare;
        QString hint;
        QString row3;
    };
    const Case cases[] = {
        {"one checked image",
         [](CHXSQTOMPalette& p) {
             for (int i = 1; i < p.m_pSeqWavelengthsLV->topLevelItemCount(); ++i)
                 p.m_pSeqWavelengthsLV->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
             p.onClickRun();
         },
         QString(), QString()},
        {"minimum radiance that is no number",
         [](CHXSQTOMPalette& p) {
             p.m_pSeqWavelengthsLV->topLevelItem(2)->setText(3, QStringLiteral("abc"));
             p.onClickRun();
         },
         QStringLiteral("Invalid dynamic range value encountered."), QStringLiteral("abc???")},
        {"index of refraction out of range",
         [](CHXSQTOMPalette& p) {
             p.m_pRefractiveIndexTxt->blockSignals(true);
             p.m_pRefractiveIndexTxt->setText(QStringLiteral("2.01"));
             p.m_pRefractiveIndexTxt->blockSignals(false);
             p.onClickRun();
         },
         QString(), QString()},
    };
    for (const Case& c : cases) {
        auto pPalette = openPalette();
        pPalette->setStatusHint(QString());
        c.prepare(*pPalette);
        EXPECT_EQ(pPalette->m_nResultState, 0) << c.name;
        EXPECT_EQ(pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0) << c.name;
        EXPECT_FALSE(pPalette->isAnalysisLocked()) << c.name;
        EXPECT_FALSE(pPalette->m_oQTOMAnalysis.isRunning()) << c.name;
        if (!c.hint.isEmpty()) {
            EXPECT_EQ(pPalette->statusHint(), c.hint) << c.name;
        }
        if (!c.row3.isEmpty()) {
            EXPECT_EQ(pPalette->m_pSeqWavelengthsLV->topLevelItem(2)->text(3), c.row3) << c.name;
        }
    }
}

TEST_F(QTOMReconstruction, SavedResults_RenamedByTheNameKeysThenDeleted_IndexAndFilesFollow)
{
    auto pPalette = openPalette();
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    ASSERT_TRUE(pPalette->saveResultsAs(QStringLiteral("QTOM_1"), false)) << pPalette->statusHint().toStdString();
    ASSERT_TRUE(pPalette->saveResultsAs(QStringLiteral("QTOM_2"), false)) << pPalette->statusHint().toStdString();
    const QString strXml = m_strFolder + QStringLiteral("/XML");
    const CHXResultIndex oIndex = qtomIndex(strXml);
    ASSERT_EQ(oIndex.menuNames(), (QStringList{QStringLiteral("QTOM_1"), QStringLiteral("QTOM_2")}));
    QString strError;
    const QString strFirstFile = oIndex.resultPath(QStringLiteral("QTOM_1"), strError);
    ASSERT_TRUE(QFileInfo::exists(strFirstFile)) << strError.toStdString();

    QComboBox* pNames = pPalette->m_pSavedResultsCB;
    // The name typed over the chosen one, as the user edits it.
    auto editName = [&](const QString& strFrom, const QString& strTo) {
        pNames->setCurrentIndex(pNames->findText(strFrom));
        pNames->lineEdit()->selectAll();
        QTest::keyClicks(pNames->lineEdit(), strTo);
    };
    auto press = [&](int nKey) {
        QKeyEvent oPress(QEvent::KeyPress, nKey, Qt::NoModifier);
        QCoreApplication::sendEvent(pPalette.get(), &oPress);
    };

    // Escape puts the edited name back and renames nothing.
    editName(QStringLiteral("QTOM_1"), QStringLiteral("Left flank"));
    press(Qt::Key_Escape);
    EXPECT_EQ(pNames->currentText(), QStringLiteral("QTOM_1"));
    EXPECT_EQ(oIndex.menuNames(), (QStringList{QStringLiteral("QTOM_1"), QStringLiteral("QTOM_2")}));

    // Return renames the result in the index; its file stays where it was.
    editName(QStringLiteral("QTOM_1"), QStringLiteral("Left flank"));
    press(Qt::Key_Return);
    EXPECT_EQ(oIndex.menuNames(), (QStringList{QStringLiteral("Left flank"), QStringLiteral("QTOM_2")}));
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM analysis results renamed..."));
    EXPECT_EQ(oIndex.resultPath(QStringLiteral("Left flank"), strError), strFirstFile);
    EXPECT_NE(pNames->findText(QStringLiteral("Left flank")), -1);

    // A name another result has (in other case) is said in a box and changes nothing.
    QString strBoxText;
    hxtoolkittest::whenModalOfTypeShown<QMessageBox>([&](QMessageBox* pBox) {
        strBoxText = pBox->text();
        pBox->button(QMessageBox::Ok)->click();
    });
    editName(QStringLiteral("QTOM_2"), QStringLiteral("left FLANK"));
    press(Qt::Key_Enter);
    EXPECT_FALSE(strBoxText.isEmpty());
    EXPECT_EQ(oIndex.menuNames(), (QStringList{QStringLiteral("Left flank"), QStringLiteral("QTOM_2")}));

    // Delete asks first: No keeps the result, Yes removes its entry and its file.
    pNames->setCurrentIndex(pNames->findText(QStringLiteral("Left flank")));
    hxtoolkittest::pressWhenShown(QMessageBox::No);
    pPalette->onClickResultsDelete();
    EXPECT_TRUE(QFileInfo::exists(strFirstFile));
    EXPECT_EQ(oIndex.menuNames().size(), 2);
    QString strQuestion;
    hxtoolkittest::whenModalOfTypeShown<QMessageBox>([&](QMessageBox* pBox) {
        strQuestion = pBox->text();
        pBox->button(QMessageBox::Yes)->click();
    });
    pPalette->onClickResultsDelete();
    EXPECT_EQ(strQuestion, QStringLiteral("Are you sure you want to delete the results for Left flank?"));
    EXPECT_FALSE(QFileInfo::exists(strFirstFile));
    EXPECT_EQ(oIndex.menuNames(), QStringList{QStringLiteral("QTOM_2")});
    EXPECT_EQ(pNames->findText(QStringLiteral("Left flank")), -1);
}

// A run and a save refill the Name box with the proposed or the saved name: Return there with
// nothing typed renames nothing and reports no failed rename; a typed name and Return rename.
TEST_F(QTOMReconstruction, NameBoxRefilled_ReturnRenamesNothingATypedNameRenames)
{
    auto pPalette = openPalette();
    pPalette->onClickRun();
    ASSERT_TRUE(pPalette->m_pResultsTabControl->getResultModifiedFlag()) << pPalette->statusHint().toStdString();
    QComboBox* pNames = pPalette->m_pSavedResultsCB;
    QLineEdit* pEdit = pNames->lineEdit();
    ASSERT_NE(pEdit, nullptr);
    ASSERT_EQ(pNames->currentText(), QStringLiteral("QTOM_1"));
    const QString strFailed = QStringLiteral("Unable to rename QTOM analysis results");
    const QString strXml = m_strFolder + QStringLiteral("/XML");
    const CHXResultIndex oIndex = qtomIndex(strXml);
    const auto returnWithNothingTyped = [&] {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        QTest::keyClick(pEdit, Qt::Key_Return);
        EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join('|').toStdString();
        EXPECT_NE(pPalette->statusHint(), strFailed);
    };
    returnWithNothingTyped();
    EXPECT_FALSE(QFileInfo::exists(strXml + QStringLiteral("/QTOM.txt")));
    EXPECT_EQ(pNames->currentText(), QStringLiteral("QTOM_1"));

    pPalette->m_pSaveResultsBtn->click();
    ASSERT_EQ(oIndex.menuNames(), QStringList{QStringLiteral("QTOM_1")}) << pPalette->statusHint().toStdString();
    returnWithNothingTyped();
    EXPECT_EQ(oIndex.menuNames(), QStringList{QStringLiteral("QTOM_1")});

    pNames->setCurrentIndex(pNames->findText(QStringLiteral("QTOM_1")));
    pEdit->selectAll();
    QTest::keyClicks(pEdit, QStringLiteral("Right flank"));
    QTest::keyClick(pEdit, Qt::Key_Return);
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM analysis results renamed..."));
    EXPECT_EQ(oIndex.menuNames(), QStringList{QStringLiteral("Right flank")});

    // A name typed over a saved one without Return, then something else before the Return:
    // another saved result chosen from the list, or a run whose refill proposes a new name. The
    // typed name is no longer in the box: Return renames nothing and shows no box.
    pPalette->onClickRun();
    pPalette->m_pSaveResultsBtn->click();
    const QStringList lstSaved = oIndex.menuNames();
    ASSERT_EQ(lstSaved.size(), 2);
    const struct {
        const char* what;
        std::function<void()> between;
    } betweens[] = {
        {"another saved result chosen", [&] { pNames->setCurrentIndex(pNames->findText(lstSaved.at(1))); }},
        {"a run", [&] { pPalette->onClickRun(); }},
    };
    for (const auto& b : betweens) {
        SCOPED_TRACE(b.what);
        pNames->setCurrentIndex(pNames->findText(QStringLiteral("Right flank")));
        pEdit->selectAll();
        QTest::keyClicks(pEdit, QStringLiteral("Typed1"));
        b.between();
        ASSERT_NE(pNames->currentText(), QStringLiteral("Typed1"));
        returnWithNothingTyped();
        EXPECT_EQ(oIndex.menuNames(), lstSaved);
    }
}

TEST_F(QTOMReconstruction, HostileIndexEntries_LoadAndDeleteTouchNothingOutsideAndKeepTheIndex)
{
    auto pPalette = openPalette();
    const QString strXml = m_strFolder + QStringLiteral("/XML");
    const hxtest::HostileResultEntries oTargets(strXml, QStringLiteral("QTOMResults"));
    const QString strIndex = strXml + QStringLiteral("/QTOM.txt");
    for (const hxtest::HostileResultEntries::Entry& e : oTargets.table()) {
        SCOPED_TRACE(e.what);
        const QByteArray baIndex =
            hxtest::HostileResultEntries::indexText(QStringLiteral("QTOM"), QStringLiteral("Hostile"), e.stored);
        hxtest::HostileResultEntries::write(strIndex, baIndex);
        EXPECT_FALSE(pPalette->loadResultsNamed(QStringLiteral("hostile")));
        EXPECT_EQ(pPalette->statusHint(), QStringLiteral("Unable to load QTOM analysis data"));
        EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        pPalette->m_pResultsTabControl->updateSavedResultsForSelSeqId(pPalette->m_strSequenceId);
        pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("Hostile"));
        hxtoolkittest::pressWhenShown(QMessageBox::Yes);
        pPalette->onClickResultsDelete();
        EXPECT_TRUE(oTargets.targetsIntact());
        if (!e.missingFile) {
            EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        }
    }
}

// Load of a name whose result cannot be found: an index that cannot be read, a name the index
// does not list and an entry without a file name each say why in the activity log and "Unable to
// load QTOM analysis data" in a box; an entry whose file is gone fails as a load.
TEST_F(QTOMReconstruction, LoadOfAResultThatCannotBeFound_LogAndBoxSayWhy)
{
    auto pPalette = openPalette();
    const QString strXml = m_strFolder + QStringLiteral("/XML");
    const QString strIndex = strXml + QStringLiteral("/QTOM.txt");
    ASSERT_TRUE(QDir().mkpath(strXml + QStringLiteral("/QTOMResults")));
    struct Case {
        const char* what;
        QByteArray index; ///< the index's text; empty: the index is a folder that cannot be read
        const char* name; ///< typed into the Name box
        const char* log;  ///< logged, none when null
        const char* box;
    };
    const char* pszNoData = "Unable to load QTOM analysis data";
    const Case cases[] = {
        {"the index cannot be read", QByteArray(), "QTOM_1", "Unable to load QTOM.txt file", pszNoData},
        {"a name the index does not list", hxtest::HostileResultEntries::indexText("QTOM", "QTOM_1", "QTOMResults/gone.xml"),
         "Other", "No results exists with this name.", pszNoData},
        {"an entry without a file name", "*** QTOM 1:\t\nMenuName:\tNoFile\n\n", "NoFile",
         "No file exist for this result: NoFile", pszNoData},
        {"an entry whose file is gone", hxtest::HostileResultEntries::indexText("QTOM", "QTOM_1", "QTOMResults/gone.xml"),
         "qtom_1", nullptr, "QTOM Analysis loading failed."},
    };
    hxtest::ModalBoxCloser oCloser(QMessageBox::Ok, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(strIndex);
        QDir(strIndex).removeRecursively();
        if (c.index.isEmpty())
            ASSERT_TRUE(QDir().mkpath(strIndex));
        else
            hxtest::HostileResultEntries::write(strIndex, c.index);
        pPalette->m_pSavedResultsCB->setEditText(QString::fromLatin1(c.name));
        LogEntriesSeen oLog;
        const int nBoxes = oCloser.texts().size();
        pPalette->onClickResultsLoad();
        ASSERT_EQ(oCloser.texts().size(), nBoxes + 1);
        EXPECT_EQ(oCloser.texts().last(), QString::fromLatin1(c.box));
        const QStringList lstLogged = oLog.seen();
        if (c.log) {
            EXPECT_TRUE(lstLogged.contains(QString::fromLatin1(c.log))) << lstLogged.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0);
    }
    QDir(strIndex).removeRecursively();
}

// A save that fails says in its box what failed (the results folder that cannot be made, else the
// writing of the result), the index logs its own line and nothing is listed; once the folder can
// be used the same result saves.
TEST_F(QTOMReconstruction, SaveFailures_TheBoxNamesWhatFailedNothingListed)
{
    auto pPalette = openPalette();
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    const QString strXml = m_strFolder + QStringLiteral("/XML");
    const QString strResults = strXml + QStringLiteral("/QTOMResults");
    ASSERT_TRUE(QDir().mkpath(strXml));
    hxtest::ModalBoxCloser oCloser(QMessageBox::Ok, true);
    {
        SCOPED_TRACE("a file where the results folder should be");
        {
            QFile oFile(strResults);
            ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
        }
        LogEntriesSeen oLog;
        EXPECT_FALSE(pPalette->saveResultsAs(QStringLiteral("QTOM_1"), false));
        ASSERT_FALSE(oCloser.texts().isEmpty());
        EXPECT_EQ(oCloser.texts().last(), QStringLiteral("Unable to save QTOM analysis data"));
        const QStringList lstLogged = oLog.seen();
        EXPECT_TRUE(lstLogged.contains(QStringLiteral("Unable to create separate folder to save results.")))
            << lstLogged.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(lstLogged.contains(QStringLiteral("Unable to save QTOM analysis data")))
            << "the box's text is not logged as an error besides";
        EXPECT_TRUE(qtomIndex(strXml).menuNames().isEmpty());
        ASSERT_TRUE(QFile::remove(strResults));
    }
    {
        SCOPED_TRACE("a results folder that cannot be written");
        ASSERT_TRUE(QDir().mkpath(strResults));
        QFile::setPermissions(strResults, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        hxtest::EnforcedFileModes oModes;
        const int nBoxes = oCloser.texts().size();
        EXPECT_FALSE(pPalette->saveResultsAs(QStringLiteral("QTOM_1"), false));
        ASSERT_EQ(oCloser.texts().size(), nBoxes + 1);
        EXPECT_EQ(oCloser.texts().last(), QStringLiteral("QTOM Analysis saving failed."));
        EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM Analysis saving failed."));
        EXPECT_TRUE(qtomIndex(strXml).menuNames().isEmpty());
    }
    QFile::setPermissions(strResults, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(pPalette->saveResultsAs(QStringLiteral("QTOM_1"), false)) << pPalette->statusHint().toStdString();
    EXPECT_EQ(qtomIndex(strXml).menuNames(), QStringList{QStringLiteral("QTOM_1")});
}

TEST_F(QTOMReconstruction, ManualRecon_PreviewFollowsTheListAndItsStartRunsWithItsMedianAndMask)
{
    auto pPalette = openPalette();
    ASSERT_NE(pPalette->currentSolver(), nullptr);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    const QList<QAction*> lstModes = pPalette->m_pQTOMStartBtn->menu()->actions();
    ASSERT_EQ(lstModes.size(), 2);
    pPalette->onClickStartRecon(lstModes.at(1)); // "Manual Recon": the preview waits for its Start
    pPalette->onClickRun();

    CHXSSequenceWindow* pWindow = m_oSequence.pWindow;
    ASSERT_TRUE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
    EXPECT_EQ(pWindow->getCurrentTabName(), QStringLiteral("Data Preview"));
    SSequenceTab* pTab = pWindow->getTab(QStringLiteral("Data Preview"));
    ASSERT_NE(pTab, nullptr);
    auto* pPreview = qobject_cast<CHXSAnalysisUserQTOMInterface*>(pTab->pView);
    ASSERT_NE(pPreview, nullptr);
    EXPECT_EQ(pPreview->m_eReconType, RECON_FLUORESCENCE);
    EXPECT_EQ(pPreview->indexedSelection().size(), 9);
    EXPECT_TRUE(pPreview->m_pMedianFilterchkBox->isChecked());
    EXPECT_EQ(pPalette->m_pPhotonDensityMapsBtn->text(), QStringLiteral("NTF Efficiency Maps"));
    EXPECT_FALSE(pPalette->m_pQTOMStartBtn->isEnabled());
    EXPECT_EQ(pPalette->m_nResultState, 0);
    EXPECT_EQ(pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0);

    // Unchecking an image takes it out of the open preview; checking it again brings it back.
    QTreeWidgetItem* pFourth = pPalette->m_pSeqWavelengthsLV->topLevelItem(3);
    const int nFourth = pFourth->text(0).toInt();
    pFourth->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(pPreview->indexedSelection().size(), 8);
    EXPECT_FALSE(pPreview->indexedSelection().contains(nFourth));
    pFourth->setCheckState(0, Qt::Checked);
    EXPECT_EQ(pPreview->indexedSelection().size(), 9);
    EXPECT_TRUE(pPreview->indexedSelection().contains(nFourth));

    // A mask drawn in the preview over the slab's middle goes with the run.
    ActiveImageview* pActive = pPreview->activeView();
    ASSERT_NE(pActive, nullptr);
    const long nSide = 64;
    std::vector<unsigned char> vecMask(size_t(nSide * nSide), 0);
    for (long y = nSide / 4; y < nSide * 3 / 4; ++y)
        for (long x = nSide / 4; x < nSide * 3 / 4; ++x)
            vecMask[size_t(y * nSide + x)] = 1;
    CILImage oMask;
    oMask.initWithData(HXS_DT_UINT8, nSide, nSide, vecMask.data());
    pActive->loadSaveMask(oMask);
    ASSERT_NE(pActive->m_pFreeDrawImage, nullptr);

    pPreview->m_RunButton->click();
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));
    EXPECT_EQ(pPalette->m_nResultState, 2);
    EXPECT_FALSE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
    EXPECT_NE(pWindow->getCurrentTabName(), QStringLiteral("Data Preview"));
    EXPECT_TRUE(pPalette->m_pQTOMStartBtn->isEnabled());
    EXPECT_EQ(pPalette->QTOMTabWidget->currentIndex(), 2);
    const QStringList lstNames = column(pPalette->m_pQTOMResultsLV, 0);
    const QStringList lstValues = column(pPalette->m_pQTOMResultsLV, 1);
    ASSERT_TRUE(lstNames.contains(QStringLiteral("Median Filter")));
    EXPECT_EQ(lstValues.at(lstNames.indexOf(QStringLiteral("Median Filter"))), QStringLiteral("TRUE"));
    ASSERT_NE(pPalette->m_pShownRecord, nullptr);
    const DataPreviewToReconParams& oUsed = pPalette->m_pShownRecord->m_oPreviewParams;
    EXPECT_EQ(oUsed.m_hashParams.size(), 9);
    for (auto it = oUsed.m_hashParams.cbegin(); it != oUsed.m_hashParams.cend(); ++it)
        EXPECT_GT(it.value(), 0) << it.key().toStdString();
    ASSERT_TRUE(oUsed.m_hashImages.contains(0));
    EXPECT_GT(oUsed.m_hashImages.value(0).Max(), 0.0);
    C3DVolume* pVolume = m_oSequence.pSequence->get3DVolume();
    ASSERT_NE(pVolume, nullptr);
    const Centre c = centreOf(*pVolume);
    ASSERT_GT(c.count, 0u);
    EXPECT_NEAR(c.x, 0.0, 2.5);
    EXPECT_NEAR(c.y, 0.0, 2.5);
}

TEST_F(QTOMReconstruction, OneClickReconstruct_PreviewStartsTheRunAtOnceAndClosesResultsShown)
{
    auto pPalette = openPalette();
    pPalette->m_pImageTypecbBox->setCurrentIndex(1);
    pPalette->QTOMTabWidget->setCurrentIndex(0);
    pPalette->onClickRun();
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));
    EXPECT_FALSE(m_oSequence.pWindow->isTabPresent(QStringLiteral("Data Preview")));
    EXPECT_EQ(pPalette->QTOMTabWidget->currentIndex(), 2);
    EXPECT_EQ(pPalette->m_nResultState, 2);
    ASSERT_NE(pPalette->m_pShownRecord, nullptr);
    // The preview's median filter (on by default) reached the run; no mask was drawn.
    EXPECT_EQ(pPalette->m_pShownRecord->m_oPreviewParams.m_hashParams.size(), 9);
    EXPECT_FALSE(pPalette->m_pShownRecord->m_oPreviewParams.m_hashImages.contains(0));
    EXPECT_TRUE(pPalette->m_pShownRecord->m_oInputParams.m_bMedianFilter);
}

TEST_F(QTOMReconstruction, DynamicRanges_HandedOverWithTheSelectionThenAppendedByEveryRun)
{
    // The solver's list of dynamic ranges starts afresh when the palette hands its selection to
    // the data preview (1000 for each image, which the measurement weights judge themselves);
    // each run's input assembly then appends the range of every candidate image and never
    // empties the list.
    auto pPalette = openPalette();
    pPalette->m_pImageTypecbBox->setCurrentIndex(1);
    pPalette->QTOMTabWidget->setCurrentIndex(0);
    ReconstructionBase* pSolver = pPalette->currentSolver();
    ASSERT_NE(pSolver, nullptr);
    pSolver->m_lstDynamicRanges = {7.0f};
    pPalette->onClickRun();
    ASSERT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));
    const int nImages = pPalette->m_oQTOMAnalysis.m_imageDataMap.size();
    ASSERT_EQ(nImages, 9);
    QList<float> lstExpected;
    for (int i = 0; i < nImages; ++i)
        lstExpected << 1000.0f;
    for (const ImageData& d : pPalette->m_oQTOMAnalysis.m_imageDataMap)
        lstExpected << d.m_fDynamicRange;
    EXPECT_EQ(pSolver->m_lstDynamicRanges, lstExpected);

    // A second run of the same selection (the first one saved, so nothing is asked) appends
    // once more.
    ASSERT_TRUE(pPalette->saveResultsAs(pPalette->m_pSavedResultsCB->currentText(), false)) << pPalette->statusHint().toStdString();
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    for (const ImageData& d : pPalette->m_oQTOMAnalysis.m_imageDataMap)
        lstExpected << d.m_fDynamicRange;
    EXPECT_EQ(pSolver->m_lstDynamicRanges, lstExpected);

    // Handing the selection over again starts the list again.
    pPalette->sendSelectedWaveToInterface();
    EXPECT_EQ(pSolver->m_lstDynamicRanges, lstExpected.mid(0, nImages));
}

TEST_F(QTOMReconstruction, PreviewValuesInTheList_ThresholdsAndMinimumRadiance)
{
    auto pPalette = openPalette();
    QTreeWidget* pList = pPalette->m_pSeqWavelengthsLV;
    ASSERT_GE(pList->topLevelItemCount(), 3);
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        pList->topLevelItem(i)->setCheckState(0, i == 1 ? Qt::Unchecked : Qt::Checked);
    // From the preview's view: by ordinal of the checked rows (row 1 is not checked).
    struct Case {
        float range;
        QString column3, column4;
    };
    const Case cases[] = {
        {4.0f, QStringLiteral("2.50e+02"), QStringLiteral("   25.0")},
        {0.5f, QStringLiteral("2.00e+03"), QStringLiteral("   100.0")},
        {0.0f, QStringLiteral("0.00e+00"), QStringLiteral("   0.0")},
    };
    for (const Case& c : cases) {
        ImageData oFirst, oSecond;
        oFirst.m_fPeak = oSecond.m_fPeak = 1000.0f;
        oFirst.m_fDynamicRange = oSecond.m_fDynamicRange = c.range;
        QHash<int, ImageData*> oImages{{0, &oFirst}, {1, &oSecond}};
        const QString strUnchecked = pList->topLevelItem(1)->text(4);
        pPalette->updateWaveSelectionListView(oImages);
        for (int nRow : {0, 2}) {
            EXPECT_EQ(pList->topLevelItem(nRow)->text(3), c.column3) << c.range << " row " << nRow;
            EXPECT_EQ(pList->topLevelItem(nRow)->text(4), c.column4) << c.range << " row " << nRow;
        }
        EXPECT_EQ(pList->topLevelItem(1)->text(4), strUnchecked);
    }
    // From the preview's thresholds: by click number, with no upper bound on the percentage.
    QTreeWidgetItem* pRow = pList->topLevelItem(2);
    const ImageData& oEntry = pPalette->m_oQTOMAnalysis.m_imageDataMap[pRow->text(0).toInt()];
    ASSERT_NE(oEntry.m_pDataset, nullptr);
    QHash<QString, float> oThresholds{{oEntry.m_pDataset->getClickNumber(), 0.5f}};
    pPalette->updatePaletteImageThreshold(oThresholds);
    EXPECT_EQ(pRow->text(4), QStringLiteral("   200.0"));
    EXPECT_EQ(pRow->text(3), QString::number(double(oEntry.m_fPeak / 0.5f), 'e', 2));
}

TEST_F(QTOMReconstruction, DynamicRangeTyped_AcceptedFromOneToTheLargestValueElseMarked)
{
    auto pPalette = openPalette();
    float fMin = 0.0f, fMax = 0.0f, fGrayMin = 0.0f, fGrayMax = 0.0f;
    ASSERT_EQ(m_oSequence.pWindow->getAggregateMinMax(&fMin, &fMax, true, &fGrayMin, &fGrayMax), HXS_NO_PROBLEM);
    const double dMax = std::floor(double(fMax));
    ASSERT_GT(dMax, 10.0);
    const QString strRange = QStringLiteral("Invalid dynamic range value entered, should be between 1.0 - ");
    struct Case {
        QString typed, cell, hint;
    };
    const Case cases[] = {
        {QStringLiteral("2.5"), QStringLiteral("2.5"), QString()},
        {QStringLiteral("1"), QStringLiteral("1.0"), QString()},
        {QString::number(dMax, 'f', 0), QString::number(dMax, 'f', 1), QString()},
        {QStringLiteral("0.5"), QStringLiteral("0.5???"), strRange + QString::number(dMax, 'f', 1)},
        {QString::number(dMax + 1000.0, 'f', 0), QString::number(dMax + 1000.0, 'f', 0) + QStringLiteral("???"),
         strRange + QString::number(dMax, 'f', 1)},
        // Text that is no number counts as 0 against the default bound; an earlier mark goes first.
        {QStringLiteral("abc"), QStringLiteral("abc???"), strRange + QStringLiteral("3000.0")},
        {QStringLiteral("12???"), QStringLiteral("12???"), strRange + QStringLiteral("3000.0")},
        {QStringLiteral("nan"), QStringLiteral("???"), QStringLiteral("Invalid dynamic range value entered.")},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem oRow(QStringList{QStringLiteral("01"), QStringLiteral("old")});
        pPalette->setStatusHint(QStringLiteral("before"));
        pPalette->onDynamicRangeChanged(&oRow, 1, c.typed);
        EXPECT_EQ(oRow.text(1), c.cell) << c.typed.toStdString();
        EXPECT_EQ(pPalette->statusHint(), c.hint) << c.typed.toStdString();
    }
    // Other columns are not dynamic ranges.
    QTreeWidgetItem oRow(QStringList{QStringLiteral("01"), QStringLiteral("old")});
    pPalette->onDynamicRangeChanged(&oRow, 0, QStringLiteral("abc"));
    EXPECT_EQ(oRow.text(1), QStringLiteral("old"));
}

TEST_F(QTOMReconstruction, Align_SurfaceProjectedOverThePhotographInItsOwnWindow)
{
    auto pPalette = openPalette();
    ASSERT_TRUE(pPalette->m_bValidData);
    CHXSDataset* pFirst = m_oSequence.pSequence->getDatasets().first();
    ASSERT_NE(pFirst->getImage(HXS_IMAGE_PHOTOGRAPHIC), nullptr);
    const CILImage oPhoto(*pFirst->getImage(HXS_IMAGE_PHOTOGRAPHIC)->getImage());

    // The slab seen from above covers the middle of the field of view, not its corners.
    CILImage oMask(oPhoto);
    ASSERT_TRUE(pPalette->getMeshProjectionMask(&oMask));
    const long nWidth = oMask.getWidth(), nHeight = oMask.getHeight();
    ASSERT_EQ(nWidth, oPhoto.getWidth());
    double dCentre = 0.0, dCorner = 0.0;
    oMask.getValue(nHeight / 2, nWidth / 2, dCentre);
    oMask.getValue(0, 0, dCorner);
    EXPECT_GT(dCentre, 0.0);
    EXPECT_EQ(dCorner, 0.0);

    // Without usable data nothing is projected: the image stays the photograph.
    pPalette->m_bValidData = false;
    CILImage oUnchanged(oPhoto);
    EXPECT_TRUE(pPalette->getMeshProjectionMask(&oUnchanged));
    double dPhoto = 0.0, dKept = 0.0;
    oPhoto.getValue(0, 0, dPhoto);
    oUnchanged.getValue(0, 0, dKept);
    EXPECT_EQ(dKept, dPhoto);
    pPalette->m_bValidData = true;

    // "Align" shows the overlay in a modal window of its own.
    bool bShown = false;
    hxtoolkittest::whenModalOfTypeShown<QDialog>([&](QDialog* pWindow) {
        auto* pView = pWindow->findChild<CHXSSimpleImageView*>(QStringLiteral("SimpleImageView"));
        bShown = pView && pView->getImage() && pView->getImage()->getWidth() == nWidth;
        pWindow->reject();
    });
    pPalette->m_pCheckAlignmentBtn->click();
    EXPECT_TRUE(bShown);
}

namespace {

/// A result file of the first format, written as that format's writer wrote it: no "Version"
/// (or the one given), the mesh first with one element per vertex and triangle, one element per
/// photon density and per voxel. Images "01" and "05" on a mesh of 4 vertices, 2 voxels.
QByteArray firstFormatResult(const QString& strVersionAttribute, bool bThresholds, bool bAllMaps, bool bTriangles,
                             const QString& strProgramVersion = QString())
{
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE HX3.0.Analysis.Data>\n"
                               "<HX3.0.Analysis.Data %1 Date.Time=\"2009-03-05 10:11:12\">\n")
                    .arg(strVersionAttribute);
    s += QStringLiteral("<HX3.0.SLA.Data><HX3.0.SLA.Mesh.Data>\n<HX3.0.SLA.Mesh.Vertex.Data No.of.Vertices=\"4\">\n");
    const char* vertices[] = {"x=\"-30\" y=\"-20\" z=\"20\"", "x=\"30\" y=\"-20\" z=\"20\"", "x=\"30\" y=\"20\" z=\"20\"",
                              "x=\"-30\" y=\"20\" z=\"20\""};
    for (const char* v : vertices)
        s += QStringLiteral("<HX3.0.SLA.Mesh.Vertex %1/>\n").arg(QLatin1String(v));
    s += QStringLiteral("</HX3.0.SLA.Mesh.Vertex.Data>\n");
    if (bTriangles)
        s += QStringLiteral("<HX3.0.SLA.Triangle.Data No.of.Triangles=\"2\">\n"
                            "<HX3.0.SLA.Triangle.Data.Triangle Vertex1=\"0\" Vertex2=\"1\" Vertex3=\"2\"/>\n"
                            "<HX3.0.SLA.Triangle.Data.Triangle Vertex1=\"0\" Vertex2=\"2\" Vertex3=\"3\"/>\n"
                            "</HX3.0.SLA.Triangle.Data>\n");
    // The mesh is the root's first element in this format; a program version follows it.
    s += QStringLiteral("</HX3.0.SLA.Mesh.Data></HX3.0.SLA.Data>\n");
    if (!strProgramVersion.isEmpty())
        s += QStringLiteral("<HX3.0.Analysis.Version VersionInfo=\"%1\"/>\n").arg(strProgramVersion);
    s += QStringLiteral("<HX3.0.QTOM.Data>\n"
                        "<HX3.0.QTOM.Parameters PluginName=\"NNLS\"><HX3.0.QTOM.Input.Parameters Index.Of.Refraction=\"1.33\" "
                        "Median.Filter.Size=\"1\" Data.Type=\"3\"/></HX3.0.QTOM.Parameters>\n"
                        "<HX3.0.QTOM.SequenceID><HX3.0.QTOM.SequenceID.Name SequenceID=\"QTOMSEQ\"/></HX3.0.QTOM.SequenceID>\n"
                        "<HX3.0.QTOM.Imagesource Count=\"2\"><HX3.0.QTOM.Imagesource.Name ImgSources=\"01\"/>"
                        "<HX3.0.QTOM.Imagesource.Name ImgSources=\"05\"/></HX3.0.QTOM.Imagesource>\n"
                        "<HX3.0.QTOM.EmmissionFilter Count=\"2\"><HX3.0.QTOM.EmmissionFilter.Name EMFilter=\"800\"/>"
                        "<HX3.0.QTOM.EmmissionFilter.Name EMFilter=\"800\"/></HX3.0.QTOM.EmmissionFilter>\n"
                        "<HX3.0.QTOM.ExcitationFilter Count=\"2\"><HX3.0.QTOM.ExcitationFilter.Name EXFilter=\"745\"/>"
                        "<HX3.0.QTOM.ExcitationFilter.Name EXFilter=\"745\"/></HX3.0.QTOM.ExcitationFilter>\n");
    if (bThresholds)
        s += QStringLiteral("<HX3.0.QTOM.Threshold.Data Count=\"2\"><HX3.0.QTOM.Threshold Threshold=\"0.25\"/>"
                            "<HX3.0.QTOM.Threshold Threshold=\"0.5\"/></HX3.0.QTOM.Threshold.Data>\n");
    else // Older still: a minimal radiance, or where that is 0 the dynamic range.
        s += QStringLiteral("<HX3.0.QTOM.Min.Radiance.Data Count=\"2\"><HX3.0.QTOM.Min.Radiance MinRadiance=\"50\"/>"
                            "<HX3.0.QTOM.Min.Radiance MinRadiance=\"0\"/></HX3.0.QTOM.Min.Radiance.Data>\n"
                            "<HX3.0.QTOM.Dynamic.Range.Data Count=\"2\"><HX3.0.QTOM.Dynamic.Range DynRange=\"7\"/>"
                            "<HX3.0.QTOM.Dynamic.Range DynRange=\"8\"/></HX3.0.QTOM.Dynamic.Range.Data>\n");
    s += QStringLiteral("<HX3.0.QTOM.ClickNumber Count=\"2\"><HX3.0.QTOM.ClickNumber.Name ClickNumber=\"1\"/>"
                        "<HX3.0.QTOM.ClickNumber.Name ClickNumber=\"5\"/></HX3.0.QTOM.ClickNumber>\n"
                        "<HX3.0.QTOM.Optical.Properties><HX3.0.QTOM.Optical.Properties.Data Source.Database=\"Unknown\" "
                        "Tissue.Database=\"Mouse Tissue\"/></HX3.0.QTOM.Optical.Properties>\n");
    for (const char* kind : {"Simulated", "Measured"}) {
        s += QStringLiteral("<HX3.0.QTOM.%1.Photon.Density.Data Total.ImageSource=\"2\" Total.Vertices=\"4\">\n").arg(QLatin1String(kind));
        const int nValues = bAllMaps || QLatin1String(kind) == QLatin1String("Simulated") ? 8 : 7;
        for (int k = 0; k < nValues; ++k)
            s += QStringLiteral("<HX3.0.QTOM.%1.Photon.Density.Value Photon.Density=\"%2\"/>\n")
                     .arg(QLatin1String(kind))
                     .arg(QLatin1String(kind) == QLatin1String("Simulated") ? 10 + k : 100 + k);
        s += QStringLiteral("</HX3.0.QTOM.%1.Photon.Density.Data>\n").arg(QLatin1String(kind));
    }
    s += QStringLiteral("<HX3.0.QTOM.Volume.Data Total.Voxels=\"2\" Voxel.Size=\"1.25\">\n"
                        "<HX3.0.QTOM.Volume.Voxel X=\"0.625\" Y=\"-0.625\" Z=\"10.625\" Intensity=\"3000\"/>\n"
                        "<HX3.0.QTOM.Volume.Voxel X=\"1.875\" Y=\"-0.625\" Z=\"10.625\" Intensity=\"1000\"/>\n"
                        "</HX3.0.QTOM.Volume.Data>\n"
                        "<HX3.0.QTOM.Results Count=\"3\">\n"
                        "<HX.3.0.QTOM.Results Key=\"Final voxel size (mm)\" Value=\"1.25\"/>\n"
                        "<HX.3.0.QTOM.Results Key=\"Dynamic Range (01)\" Value=\"4\"/>\n"
                        "<HX.3.0.QTOM.Results Key=\"Total fluorescence yield (pmol)\" Value=\"2.5\"/>\n"
                        "</HX3.0.QTOM.Results>\n</HX3.0.QTOM.Data>\n</HX3.0.Analysis.Data>\n");
    return s.toLatin1();
}

} // namespace

TEST_F(QTOMReconstruction, FirstFormatResultFile_LoadedFromItsOwnElementFormsElseRefused)
{
    // The file enters the sequence's index as a saved result would.
    const QString strXml = m_strFolder + QStringLiteral("/XML");
    QDir().mkpath(strXml);
    const CHXResultIndex oIndex = qtomIndex(strXml);
    QString strStored, strError;
    CHXResultIndex::SavePlan oPlan;
    ASSERT_TRUE(oIndex.planSave(QStringLiteral("Old result"), false, [](const QString&) { return true; }, oPlan, strError));
    QByteArray oContent = firstFormatResult(QString(), true, true, true);
    const auto writeContent = [&oContent](const QString& strPath) {
        QFile oFile(strPath);
        return oFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && oFile.write(oContent) == oContent.size();
    };
    ASSERT_TRUE(oIndex.commitSave(oPlan, writeContent, strStored, strError)) << strError.toStdString();
    const QString strPath = oIndex.resultPath(QStringLiteral("Old result"), strError);
    ASSERT_FALSE(strPath.isEmpty()) << strError.toStdString();

    struct Case {
        const char* name;
        QString version;
        bool thresholds;
        float range1, range5;  // dynamic ranges of the two images; < 0: the minimum radiance is 50
        QString program, versionRow; // the program version the file names, and the row it gives
    };
    const Case cases[] = {
        {"no version, thresholds", QString(), true, 4.0f, 2.0f, QString(), QStringLiteral("N/A")},
        {"version 1.0, minimal radiances and dynamic ranges", QStringLiteral("Version=\"1.0\""), false, -1.0f, 8.0f,
         QStringLiteral("Tool version: 4.8"), QStringLiteral(" 4.8")},
        {"a program version without the word", QString(), true, 4.0f, 2.0f, QStringLiteral("Helvix 4.2: beta"),
         QStringLiteral("Helvix 4.2: beta")},
    };
    for (const Case& c : cases) {
        oContent = firstFormatResult(c.version, c.thresholds, true, true, c.program);
        ASSERT_TRUE(writeContent(strPath));
        auto pPalette = openPalette();
        const float fPeak1 = pPalette->m_oQTOMAnalysis.m_imageDataMap.value(1).m_fPeak;
        const float fPeak5 = pPalette->m_oQTOMAnalysis.m_imageDataMap.value(5).m_fPeak;
        ASSERT_GT(fPeak1, 0.0f);
        ASSERT_TRUE(pPalette->loadResultsNamed(QStringLiteral("Old result"))) << c.name << ": " << pPalette->statusHint().toStdString();
        // The rows: "Dynamic Range" reads "Min Radiance", the yield row is not shown, the last row
        // is the version of the program that wrote the file.
        EXPECT_EQ(column(pPalette->m_pQTOMResultsLV, 0),
                  (QStringList{QStringLiteral("Final voxel size (mm)"), QStringLiteral("Min Radiance (01)"), QStringLiteral("Version")}))
            << c.name;
        EXPECT_EQ(column(pPalette->m_pQTOMResultsLV, 1), (QStringList{QStringLiteral("1.25"), QStringLiteral("4"), c.versionRow}))
            << c.name;
        const QTOMResultRecord& r = *pPalette->m_pShownRecord;
        EXPECT_EQ(r.m_oWaveFilterNames, (QStringList{QStringLiteral("01"), QStringLiteral("05")})) << c.name;
        EXPECT_EQ(r.m_oClickNumbers, (QStringList{QStringLiteral("1"), QStringLiteral("5")})) << c.name;
        EXPECT_EQ(r.m_nMeshVertices, 4) << c.name;
        ASSERT_EQ(r.m_oSimulatedMaps.size(), size_t(2)) << c.name;
        ASSERT_EQ(r.m_oMeasuredMaps.size(), size_t(2)) << c.name;
        EXPECT_EQ(r.m_oSimulatedMaps[1], (std::vector<float>{14, 15, 16, 17})) << c.name;
        EXPECT_EQ(r.m_oMeasuredMaps[0], (std::vector<float>{100, 101, 102, 103})) << c.name;
        ASSERT_EQ(r.m_oDynamicRanges.size(), 2) << c.name;
        if (c.range1 < 0.0f) {
            EXPECT_FLOAT_EQ(r.m_oMinRadiances.at(0), 50.0f) << c.name;
            EXPECT_FLOAT_EQ(r.m_oDynamicRanges.at(0), fPeak1 / 50.0f) << c.name;
        } else {
            EXPECT_FLOAT_EQ(r.m_oDynamicRanges.at(0), c.range1) << c.name;
            EXPECT_FLOAT_EQ(r.m_oMinRadiances.at(0), fPeak1 / c.range1) << c.name;
        }
        EXPECT_FLOAT_EQ(r.m_oDynamicRanges.at(1), c.range5) << c.name;
        EXPECT_FLOAT_EQ(r.m_oMinRadiances.at(1), fPeak5 / c.range5) << c.name;
        // Surface, source volume and unit became the window's.
        ASSERT_NE(m_oSequence.pSequence->get3DMesh(), nullptr);
        EXPECT_EQ(m_oSequence.pSequence->get3DMesh()->getNumOfVertices(), 4ul) << c.name;
        const C3DVolume* pVolume = m_oSequence.pSequence->get3DVolume();
        ASSERT_NE(pVolume, nullptr);
        ASSERT_EQ(pVolume->voxels().size(), size_t(2)) << c.name;
        // The window keeps the file's yield and shows it in "pmol M-¹ cm-¹" (no quantification).
        const C3DVolume* pYield = m_oSequence.pWindow->getInterpolatedVoxels();
        ASSERT_NE(pYield, nullptr);
        ASSERT_EQ(pYield->voxels().size(), size_t(2)) << c.name;
        EXPECT_FLOAT_EQ(pYield->voxels().at(0).intensity, 3000.0f) << c.name;
        EXPECT_FLOAT_EQ(pVolume->voxels().at(0).intensity, 3000.0f * 1e7f) << c.name;
        EXPECT_FLOAT_EQ(pVolume->voxels().at(1).x, 1.875f) << c.name;
        EXPECT_EQ(pPalette->m_pImageTypecbBox->currentIndex(), 1) << c.name;
        EXPECT_EQ(pPalette->m_pRefractiveIndexTxt->text(), QStringLiteral("1.33")) << c.name;
    }

    // A loaded result of the first format is not written again, neither under a new name nor
    // over its own file, which keeps its first format; the result stays shown and loads again.
    {
        auto pPalette = openPalette();
        oContent = firstFormatResult(QString(), true, true, true);
        ASSERT_TRUE(writeContent(strPath));
        ASSERT_TRUE(pPalette->loadResultsNamed(QStringLiteral("Old result")));
        const QStringList lstNames = column(pPalette->m_pQTOMResultsLV, 0);
        const std::vector<std::vector<float>> maps = pPalette->m_pShownRecord->m_oMeasuredMaps;
        expectLoadedResultNotSavedAgain(*pPalette, strXml, false);
        expectLoadedResultNotSavedAgain(*pPalette, strXml, true);
        EXPECT_EQ(qtomIndex(strXml).menuNames(), QStringList{QStringLiteral("Old result")});
        EXPECT_EQ(fileContent(strPath), oContent);
        EXPECT_FALSE(fileContent(strPath).contains("Version=\"2.0\""));
        auto pAgain = openPalette();
        ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("Old result"))) << pAgain->statusHint().toStdString();
        EXPECT_EQ(column(pAgain->m_pQTOMResultsLV, 0), lstNames);
        EXPECT_EQ(column(pAgain->m_pQTOMResultsLV, 1).value(lstNames.size() - 1), QStringLiteral("N/A"));
        EXPECT_EQ(pAgain->m_pShownRecord->m_oMeasuredMaps, maps);
        EXPECT_EQ(m_oSequence.pSequence->get3DVolume()->voxels().size(), size_t(2));
    }

    // Refused files change nothing that is shown.
    struct Refusal {
        const char* name;
        QByteArray content;
        QString hint;
    };
    const Refusal refusals[] = {
        {"another version", firstFormatResult(QStringLiteral("Version=\"1.5\""), true, true, true), QStringLiteral("Unable to read analysis data.")},
        {"a mesh without triangles", firstFormatResult(QString(), true, true, false), QStringLiteral("Unable to read mesh information.")},
        {"one photon density short", firstFormatResult(QString(), true, false, true),
         QStringLiteral("Unable to read measured photon density information.")},
    };
    for (const Refusal& f : refusals) {
        oContent = f.content;
        ASSERT_TRUE(writeContent(strPath));
        auto pPalette = openPalette();
        EXPECT_FALSE(pPalette->loadResultsNamed(QStringLiteral("Old result"))) << f.name;
        EXPECT_EQ(pPalette->statusHint(), f.hint) << f.name;
        EXPECT_EQ(pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0) << f.name;
        EXPECT_EQ(m_oSequence.pSequence->get3DVolume()->voxels().size(), size_t(2)) << f.name;
    }
}

namespace {

/// Sets \a strKey of the active user's section \a strSection, adding the section or the key.
void setUserValue(CPLPreferenceUser* pUser, const QString& strSection, const QString& strKey, const QString& strValue)
{
    CPLSection* pSection = nullptr;
    pUser->getCustomSettingsSection(strSection, &pSection);
    if (!pSection) {
        pSection = new CPLSection(strSection, strSection);
        pUser->addCustomSettingsSection(pSection);
    }
    if (pSection->isKeyPresent(strKey))
        pSection->setValue(strKey, strValue);
    else
        pSection->addKeyValue(strKey, strValue);
}

} // namespace

TEST_F(QTOMReconstruction, UserPreferences_AdvancedOptionAndPlotChoiceFollowTheActiveUser)
{
    hxtoolkittest::PreferenceRoot oRoot;
    CPLPreferenceUser* pUser = oRoot.activate(QStringLiteral("QTP"));
    ASSERT_NE(pUser, nullptr);
    // The program's optical data library in the preferences' program-data folder: the palette
    // offers its sources, with "Unknown" besides.
    ASSERT_TRUE(hxtest::installProgramData());
    const QString strOptics = PLConstants::USER_PREFERENCE_SETTINGS_OPT_PROPS_SECTIONS;

    struct Case {
        const char* name;
        QString advanced;  // empty: the user keeps the section's default
        QString plot;      // "Plot Section" stored with the fluorescent spectrum; empty: no section
        bool plotEnabled;
        QString plotShown;
    };
    const Case cases[] = {
        {"advanced, a spectrum as the plot shows the tissue", QStringLiteral("yes"), QStringLiteral("Fluorescent Spectrum"), true,
         QStringLiteral("Tissue Properties")},
        {"advanced, the source spectrum", QStringLiteral("YES"), QStringLiteral("Source Spectrum"), true, QStringLiteral("Source Spectrum")},
        {"not advanced", QStringLiteral("No"), QStringLiteral("Source Spectrum"), false, QStringLiteral("Source Spectrum")},
        {"not advanced, no optics section", QStringLiteral("No"), QString(), false, QStringLiteral("Tissue Properties")},
    };
    for (const Case& c : cases) {
        setUserValue(pUser, QStringLiteral("General User Setting"), QStringLiteral("Advanced Option"), c.advanced);
        CPLSection* pOptics = nullptr;
        pUser->getCustomSettingsSection(strOptics, &pOptics);
        if (pOptics)
            pUser->removeCustomSettingsSection(pOptics);
        delete pOptics;
        if (!c.plot.isEmpty()) {
            setUserValue(pUser, strOptics, PLConstants::USER_PREFERENCE_SETTINGS_TISSUE_PROPS_KEY, QStringLiteral("Mouse Tissue"));
            setUserValue(pUser, strOptics, PLConstants::USER_PREFERENCE_SETTINGS_FLUOR_SPECTRUM_KEY, QStringLiteral("AlexaFluor750"));
            setUserValue(pUser, strOptics, PLConstants::USER_PREFERENCE_SETTINGS_OPT_PLOT_SECTIONS, c.plot);
        }
        auto pPalette = openPalette();
        EXPECT_EQ(pPalette->m_bAdvancedOption, c.plotEnabled) << c.name;
        EXPECT_EQ(pPalette->m_pPlotCB->isEnabled(), c.plotEnabled) << c.name;
        EXPECT_EQ(pPalette->m_pPlotCB->currentText(), c.plotShown) << c.name;
        EXPECT_EQ(pPalette->m_pRefractiveIndexTxt->text().toFloat() >= 1.0f, true) << c.name;
    }

    // A chosen fluorophore stays only in advanced mode; otherwise the source is "Unknown".
    auto pPalette = openPalette();
    QComboBox* pSource = pPalette->m_pSourceModelCB;
    if (pSource->findText(QStringLiteral("AlexaFluor750")) < 0)
        pSource->addItem(QStringLiteral("AlexaFluor750"));
    pSource->setCurrentIndex(pSource->findText(QStringLiteral("AlexaFluor750")));
    pPalette->advanced_mode_options(true);
    EXPECT_EQ(pSource->currentText(), QStringLiteral("AlexaFluor750"));
    EXPECT_EQ(pPalette->m_plblSourceType->text(), QStringLiteral("Source: <i>AlexaFluor750</i>"));
    SOpticalPropsTabData oChoice;
    ASSERT_TRUE(pPalette->getOpticalProps(&oChoice));
    EXPECT_EQ(oChoice.m_strSourceName, QStringLiteral("AlexaFluor750Em"));
    pPalette->advanced_mode_options(false);
    EXPECT_EQ(pSource->currentText(), QStringLiteral("Unknown"));
    EXPECT_EQ(pPalette->m_plblSourceType->text(), QStringLiteral("Source: <i>Unknown</i>"));
    EXPECT_FALSE(pPalette->m_pPlotCB->isEnabled());

    // A preference change reaches the palette through the preference signals.
    setUserValue(pUser, strOptics, PLConstants::USER_PREFERENCE_SETTINGS_TISSUE_PROPS_KEY, QStringLiteral("Mouse Tissue"));
    setUserValue(pUser, strOptics, PLConstants::USER_PREFERENCE_SETTINGS_FLUOR_SPECTRUM_KEY, QStringLiteral("AlexaFluor750"));
    setUserValue(pUser, strOptics, PLConstants::USER_PREFERENCE_SETTINGS_OPT_PLOT_SECTIONS, QStringLiteral("Source Spectrum"));
    pPalette->m_pPlotCB->setCurrentIndex(0);
    emit CHXPreference::getSignalHandler()->updatePreferenceSetting();
    EXPECT_EQ(pPalette->m_pPlotCB->currentText(), QStringLiteral("Source Spectrum"));
    // A wrong index of refraction left in the field is put back by the same step.
    pPalette->m_pRefractiveIndexTxt->blockSignals(true);
    pPalette->m_pRefractiveIndexTxt->setText(QStringLiteral("2.5"));
    pPalette->m_pRefractiveIndexTxt->blockSignals(false);
    emit CHXPreference::getSignalHandler()->activeUserChanged();
    EXPECT_LE(pPalette->m_pRefractiveIndexTxt->text().toFloat(), 2.0f);
}

using analysistest::RecordingProgressBar;

TEST_F(QTOMReconstruction, SaveAndLoad_LongProcessesWithTheirStepsRefusedWhileAcquiring)
{
    tomotest::InstalledProgressBar<RecordingProgressBar> oBar;
    auto* pBar = oBar.get();
    auto pPalette = openPalette();
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();

    pBar->m_lstSteps.clear();
    pBar->m_lstEnds.clear();
    ASSERT_TRUE(pPalette->saveResultsAs(QStringLiteral("QTOM_1"), false)) << pPalette->statusHint().toStdString();
    EXPECT_EQ(pBar->m_lstSteps,
              (QStringList{QStringLiteral("1/9 Saving QTOM Analysis: Saving analysis settings..."),
                           QStringLiteral("2/9 Saving QTOM Analysis: Saving mesh data..."),
                           QStringLiteral("3/9 Saving QTOM Analysis: Saving QTOM settings..."),
                           QStringLiteral("4/9 Saving QTOM Analysis: No well plate quantification parameters..."),
                           QStringLiteral("5/9 Saving Analysis: Saving photon density maps : Simulated..."),
                           QStringLiteral("6/9 Saving Analysis: Saving photon density maps : Measured..."),
                           QStringLiteral("7/9 Saving QTOM Analysis: Saving source volume data..."),
                           QStringLiteral("8/9 Saving QTOM Analysis: Saving QTOM analysis results...")}));
    EXPECT_EQ(pBar->m_lstEnds, QStringList{QStringLiteral("QTOM Analysis saved successfully. (1500 ms)")});
    EXPECT_FALSE(CHXProcess::isProcessInProgress(1));

    pBar->m_lstSteps.clear();
    pBar->m_lstEnds.clear();
    auto pAgain = openPalette();
    ASSERT_TRUE(pAgain->loadResultsNamed(QStringLiteral("QTOM_1"))) << pAgain->statusHint().toStdString();
    ASSERT_FALSE(pBar->m_lstSteps.isEmpty());
    EXPECT_EQ(pBar->m_lstSteps.first(), QStringLiteral("1/15 Loading QTOM Analysis: Reading XML file..."));
    EXPECT_TRUE(pBar->m_lstSteps.contains(QStringLiteral("5/15 Loading Analysis: Reading measured photon densities...")));
    EXPECT_EQ(pBar->m_lstSteps.last(), QStringLiteral("15/15 Loading QTOM Analysis: Updating 3D view..."));
    EXPECT_EQ(pBar->m_lstEnds, QStringList{QStringLiteral("QTOM Analysis loaded successfully. (1500 ms)")});
    EXPECT_FALSE(CHXProcess::isProcessInProgress(1));

    // A file that cannot be read ends the long process with the failure.
    QString strError;
    const QString strFile = qtomIndex(m_strFolder + QStringLiteral("/XML")).resultPath(QStringLiteral("QTOM_1"), strError);
    QFile oFile(strFile);
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    const QByteArray oSaved = oFile.readAll();
    oFile.close();
    ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    oFile.write(oSaved.left(oSaved.size() / 2));
    oFile.close();
    pBar->m_lstEnds.clear();
    EXPECT_FALSE(openPalette()->loadResultsNamed(QStringLiteral("QTOM_1")));
    EXPECT_EQ(pBar->m_lstEnds, QStringList{QStringLiteral("QTOM Analysis loading failed. (2000 ms)")});
    EXPECT_FALSE(CHXProcess::isProcessInProgress(1));

    // While an acquisition runs, neither a save nor a load starts.
    CHXProcess::startLongProcess(0, static_cast<tag_eLongProcessTypes>(0x1000), false, QString());
    ASSERT_TRUE(CHXProcess::isProcessInProgress(0x1000));
    pBar->m_lstSteps.clear();
    EXPECT_FALSE(pPalette->saveResultsAs(QStringLiteral("During acquisition"), false));
    EXPECT_FALSE(pAgain->loadResultsNamed(QStringLiteral("QTOM_1")));
    EXPECT_TRUE(pBar->m_lstSteps.isEmpty());
    EXPECT_FALSE(qtomIndex(m_strFolder + QStringLiteral("/XML")).menuNames().contains(QStringLiteral("During acquisition")));
    CHXProcess::endLongProcess(static_cast<tag_eLongProcessTypes>(0x1000));
}

namespace {

CHXToolPalettePluginBase* moduleRoot()
{
    static QPluginLoader oLoader(QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/libhxfluopalette.so"));
    return qobject_cast<CHXToolPalettePluginBase*>(oLoader.instance());
}

} // namespace

TEST_F(QTOMReconstruction, ModuleRoot_PrintsTheShownPreviewAndAsksToSaveWhenAnotherPaletteFillsTheScene)
{
    // The program's own module: its root object and the palette it made.
    CHXToolPalettePluginBase* pRoot = moduleRoot();
    ASSERT_NE(pRoot, nullptr);
    QWidget* pPalette = pRoot->getPalette();
    ASSERT_NE(pPalette, nullptr);
    pRoot->onSignalSequenceAdded(m_oSequence.pSequence);
    pRoot->onSignalSequenceChanged(m_oSequence.pSequence);
    auto* pStart = pPalette->findChild<QToolButton*>(QStringLiteral("m_pQTOMStartBtn"));
    auto* pSave = pPalette->findChild<QPushButton*>(QStringLiteral("m_pSaveResultsBtn"));
    auto* pMaps = pPalette->findChild<QPushButton*>(QStringLiteral("m_pPhotonDensityMapsBtn"));
    ASSERT_TRUE(pStart && pSave && pMaps && pStart->menu());
    ASSERT_EQ(pStart->menu()->actions().size(), 2);

    // "Manual Recon": the preview stays open in the sequence window.
    pStart->menu()->actions().at(1)->trigger();
    pStart->click();
    CHXSSequenceWindow* pWindow = m_oSequence.pWindow;
    ASSERT_EQ(pWindow->getCurrentTabName(), QStringLiteral("Data Preview"));
    CHXSChildWindow::setActiveChildWnd(pWindow);
    auto* pPreview = qobject_cast<CHXSAnalysisUserQTOMInterface*>(pWindow->getTab(QStringLiteral("Data Preview"))->pView);
    ASSERT_NE(pPreview, nullptr);
    QImage oShown;
    pPreview->m_pImageView->getImage(oShown);
    ASSERT_FALSE(oShown.isNull());

    // Print and print preview receive the preview's picture.
    QSignalSpy oPrinted(pRoot, SIGNAL(printPixmap(QPixmap, bool)));
    QPixmap oPreviewed;
    bool bPreviewUsed = false;
    const QMetaObject::Connection oLink = QObject::connect(pRoot, &CHXToolPalettePluginBase::printPreview, [&](QPixmap& oPixmap, bool bUse) {
        oPreviewed = oPixmap;
        bPreviewUsed = bUse;
    });
    const auto unlink = qScopeGuard([&] { QObject::disconnect(oLink); });
    pRoot->onSignalGetPrintPixmap(false);
    ASSERT_EQ(oPrinted.count(), 1);
    const QPixmap oPrintedPixmap = oPrinted.at(0).at(0).value<QPixmap>();
    EXPECT_TRUE(oPrinted.at(0).at(1).toBool());
    EXPECT_EQ(oPrintedPixmap.size(), oShown.size());
    EXPECT_EQ(oPrintedPixmap.toImage().convertToFormat(QImage::Format_RGB32), oShown.convertToFormat(QImage::Format_RGB32));
    pRoot->onSignalGetPrintPixmap(true);
    EXPECT_TRUE(bPreviewUsed);
    EXPECT_EQ(oPreviewed.size(), oShown.size());

    // With another tab shown nothing is handed out: the program prints its own picture.
    pWindow->setActiveTab(QStringLiteral("Sequence View"));
    ASSERT_NE(pWindow->getCurrentTabName(), QStringLiteral("Data Preview"));
    pRoot->onSignalGetPrintPixmap(false);
    EXPECT_EQ(oPrinted.count(), 1);
    pWindow->setActiveTab(QStringLiteral("Data Preview"));

    // The run from the preview leaves an unsaved result.
    pPreview->m_RunButton->click();
    ASSERT_TRUE(pSave->isEnabled());
    ASSERT_TRUE(pMaps->isEnabled());

    auto* pResults = pPalette->findChild<QTreeWidget*>(QStringLiteral("m_pQTOMResultsLV"));
    ASSERT_NE(pResults, nullptr);
    ASSERT_GT(pResults->topLevelItemCount(), 0);

    // The question a scene change asks, if any, answered with \a nAnswer.
    const auto questionOnSceneChange = [&](const QString& strPalette, QMessageBox::StandardButton nAnswer) {
        QString strAsked;
        QTimer oWatch;
        oWatch.setInterval(20);
        QObject::connect(&oWatch, &QTimer::timeout, [&]() {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                strAsked = pBox->text();
                if (QAbstractButton* pButton = pBox->button(nAnswer))
                    pButton->click();
                else
                    pBox->reject();
            }
        });
        oWatch.start();
        QMetaObject::invokeMethod(pRoot, "onSignal3DSceneChanged", Q_ARG(QString, strPalette));
        oWatch.stop();
        return strAsked;
    };
    // The palette's own scene change asks nothing.
    EXPECT_EQ(questionOnSceneChange(QStringLiteral("qtom"), QMessageBox::No), QString());
    EXPECT_TRUE(pSave->isEnabled());
    // Another palette's: the unsaved result is offered for saving (Yes saves it), then the map and
    // save buttons go.
    EXPECT_EQ(questionOnSceneChange(QStringLiteral("BTOM"), QMessageBox::Yes),
              QStringLiteral("Save the QTOM results for sequence [QTOMSEQ]?"));
    EXPECT_FALSE(pSave->isEnabled());
    EXPECT_FALSE(pMaps->isEnabled());
    EXPECT_EQ(qtomIndex(m_strFolder + QStringLiteral("/XML")).menuNames().size(), 1);
    // Once saved, a further change asks nothing more.
    EXPECT_EQ(questionOnSceneChange(QStringLiteral("BTOM"), QMessageBox::No), QString());
    // The program's advanced-option change reaches the palette.
    auto* pPlot = pPalette->findChild<QComboBox*>(QStringLiteral("m_pPlotCB"));
    ASSERT_NE(pPlot, nullptr);
    pRoot->onAdvancedOptionChanged(true);
    EXPECT_TRUE(pPlot->isEnabled());
    pRoot->onAdvancedOptionChanged(false);
    EXPECT_FALSE(pPlot->isEnabled());
    pRoot->onSignalSequenceRemoved(m_oSequence.pSequence);
    // The palette goes with the test's program, not when the module is unloaded at exit.
    delete pPalette;
}

TEST_F(QTOMReconstruction, ModuleRoot_ProgramsSaveRequestAsksAViewChangeClearsAQuantificationIsShown)
{
    CHXToolPalettePluginBase* pRoot = moduleRoot();
    ASSERT_NE(pRoot, nullptr);
    QWidget* pPalette = pRoot->getPalette();
    ASSERT_NE(pPalette, nullptr);
    pRoot->onSignalSequenceAdded(m_oSequence.pSequence);
    pRoot->onSignalSequenceChanged(m_oSequence.pSequence);
    auto* pStart = pPalette->findChild<QToolButton*>(QStringLiteral("m_pQTOMStartBtn"));
    auto* pResults = pPalette->findChild<QTreeWidget*>(QStringLiteral("m_pQTOMResultsLV"));
    auto* pLabel = pPalette->findChild<QLabel*>(QStringLiteral("m_pBTOMResultsLbl"));
    auto* pImageType = pPalette->findChild<QComboBox*>(QStringLiteral("m_pImageTypecbBox"));
    ASSERT_TRUE(pStart && pResults && pLabel && pImageType);
    const auto reconstruct = [&]() {
        pImageType->setCurrentIndex(1); // "NTF Efficiency"
        pStart->click();                // "Reconstruct": the preview starts the run at once
        return pResults->topLevelItemCount() > 0;
    };
    ASSERT_TRUE(reconstruct());

    // The program's request (before File > Open, the sequence menu, Edit Sequence) asks, with
    // Cancel; Cancel keeps the result and tells the program to stop.
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Cancel);
        QMetaObject::invokeMethod(pRoot, "onSignalAskToSaveResults");
        EXPECT_EQ(oBoxes.texts(), QStringList{QStringLiteral("Save the QTOM results for sequence [QTOMSEQ]?")});
    }
    EXPECT_TRUE(CHXSMessageBox::isCancelClicked());
    CHXSMessageBox::setCancelClicked(false);
    EXPECT_GT(pResults->topLevelItemCount(), 0);

    // The sources applied a quantification to: only a fluorescence one changes the shown source.
    CHXSSequenceWindow* pWindow = m_oSequence.pWindow;
    m_oSequence.pSequence->m_oWPQuantData.MeasureType = QStringLiteral("Cells");
    m_oSequence.pSequence->m_oWPQuantData.QuantificationFactor = QStringLiteral("4");
    const float fReconstructed = pWindow->getInterpolatedVoxels()->voxels().at(0).intensity;
    const float fShown = pWindow->get3DVolume()->voxels().at(0).intensity;
    QMetaObject::invokeMethod(pRoot, "onSignalApplyQuantificationResult", Q_ARG(RECONTYPE, BTOM));
    EXPECT_EQ(pWindow->get3DVolume()->voxels().at(0).intensity, fShown);
    QMetaObject::invokeMethod(pRoot, "onSignalApplyQuantificationResult", Q_ARG(RECONTYPE, QTOM));
    EXPECT_FLOAT_EQ(pWindow->get3DVolume()->voxels().at(0).intensity, fReconstructed / 4.0f);
    EXPECT_EQ(pWindow->get3DScene()->getDisplayPhotonUnit(), QStringLiteral("cells"));

    // A change of the 3D view that keeps the results leaves them; one that clears them empties
    // the Results tab, which then names no result.
    QMetaObject::invokeMethod(pRoot, "onSignal3DViewChanged", Q_ARG(bool, false));
    EXPECT_GT(pResults->topLevelItemCount(), 0);
    QMetaObject::invokeMethod(pRoot, "onSignal3DViewChanged", Q_ARG(bool, true));
    EXPECT_EQ(pResults->topLevelItemCount(), 0);
    EXPECT_EQ(pLabel->text(), QStringLiteral("QTOM Result:"));
    {
        // Nothing unsaved is left to ask about.
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Cancel);
        QMetaObject::invokeMethod(pRoot, "onSignalAskToSaveResults");
        EXPECT_EQ(oBoxes.texts(), QStringList());
    }
    pRoot->onSignalSequenceRemoved(m_oSequence.pSequence);
    delete pPalette;
}

TEST_F(QTOMReconstruction, RunEnded_ResultsTabOnTheScreenBeforeTheNextEvent)
{
    // The palette on the screen, its Analyze tab drawn.
    auto pPalette = openPalette();
    pPalette->QTOMTabWidget->setCurrentIndex(0);
    pPalette->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pPalette.get()));
    QTest::qWait(300);
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    ASSERT_EQ(pPalette->QTOMTabWidget->currentIndex(), 2);
    // Before any further event (the 3D view may keep the program busy for a while) the window
    // shows what the palette holds: the Results tab.
    QScreen* pScreen = QGuiApplication::primaryScreen();
    ASSERT_NE(pScreen, nullptr);
    const QImage oShown = pScreen->grabWindow(pPalette->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage oHeld = pPalette->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(oShown.size(), oHeld.size());
    const QRect oTabs(pPalette->QTOMTabWidget->mapTo(pPalette.get(), QPoint(0, 0)), pPalette->QTOMTabWidget->size());
    long nChanged = 0, nTotal = 0;
    for (int y = oTabs.top(); y <= oTabs.bottom(); ++y)
        for (int x = oTabs.left(); x <= oTabs.right(); ++x, ++nTotal)
            nChanged += oShown.pixel(x, y) != oHeld.pixel(x, y) ? 1 : 0;
    EXPECT_LT(nChanged, nTotal / 50) << "the window still shows the tab of before the run";
    pPalette->hide();
}

// The preview's "Median Filter" goes with the run whatever unit the sequence window shows its
// images in: in "NTF Efficiency" (the unit the program opens such a sequence in) the images are
// already in the unit the run asks for, and the filter still smooths the transmission image each
// picture is divided by. Switched off in the preview, the run gets the unfiltered pictures and
// puts the source elsewhere.
TEST_F(QTOMReconstruction, PreviewsMedianFilter_GoesWithTheRunWhicheverUnitTheSequenceShows)
{
    for (const bool bEfficiencyShown : {false, true}) {
        SCOPED_TRACE(bEfficiencyShown ? "sequence shown in NTF Efficiency" : "sequence shown as opened");
        if (bEfficiencyShown) {
            QComboBox* pUnits = m_oSequence.pWindow->getUnitsComboBox();
            ASSERT_NE(pUnits, nullptr);
            const int nEfficiency = pUnits->findText(QStringLiteral("NTF Efficiency"), Qt::MatchContains);
            ASSERT_GE(nEfficiency, 0);
            // As the user picks it from the list.
            pUnits->setCurrentIndex(nEfficiency);
            emit pUnits->activated(nEfficiency);
            for (CHXSDataset* pDataset : m_oSequence.pSequence->getDatasets())
                ASSERT_EQ(pDataset->getUnit(), HXS_UNIT_EFFICIENCY);
        }
        double adZ[2] = {0.0, 0.0};
        for (const bool bMedian : {true, false}) {
            auto pPalette = openPalette();
            pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
            pPalette->onClickStartRecon(pPalette->m_pQTOMStartBtn->menu()->actions().at(1)); // "Manual Recon"
            pPalette->onClickRun();
            SSequenceTab* pTab = m_oSequence.pWindow->getTab(QStringLiteral("Data Preview"));
            ASSERT_NE(pTab, nullptr);
            auto* pPreview = qobject_cast<CHXSAnalysisUserQTOMInterface*>(pTab->pView);
            ASSERT_NE(pPreview, nullptr);
            ASSERT_TRUE(pPreview->m_pMedianFilterchkBox->isChecked());
            pPreview->m_pMedianFilterchkBox->setChecked(bMedian);
            pPreview->m_RunButton->click();
            ASSERT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));
            ASSERT_NE(pPalette->m_pShownRecord, nullptr);
            const DataPreviewToReconParams& oUsed = pPalette->m_pShownRecord->m_oPreviewParams;
            EXPECT_EQ(oUsed.m_hashParams.size(), 9);
            for (auto it = oUsed.m_hashParams.cbegin(); it != oUsed.m_hashParams.cend(); ++it)
                EXPECT_EQ(it.value(), bMedian ? 5 : 0) << it.key().toStdString();
            const Centre c = centreOf(*m_oSequence.pSequence->get3DVolume());
            ASSERT_GT(c.count, 0u);
            std::printf("%s, median filter %s: centre (%.4f, %.4f, %.4f) mm\n",
                        bEfficiencyShown ? "NTF Efficiency shown" : "as opened", bMedian ? "on" : "off", c.x, c.y, c.z);
            adZ[bMedian ? 0 : 1] = c.z;
            pPalette->m_pResultsTabControl->setResultModifiedFlag(false);
        }
        // The filtered pictures put the centre higher, towards the fluorophore at 10 mm.
        EXPECT_GT(adZ[0] - adZ[1], 0.15) << adZ[0] << " " << adZ[1];
        EXPECT_NEAR(adZ[0], 9.34, 0.02);
        EXPECT_NEAR(adZ[1], 9.09, 0.02);
    }
}
