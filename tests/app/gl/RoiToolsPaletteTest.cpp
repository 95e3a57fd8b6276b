// The ROI tools palette driving real image windows: Measure measures the ROIs of every open
// acquisition and shows the measurements window, "Auto All" finds the bright spot of a generated
// acquisition, and "Kinetic ROI" tracks a seed through every frame of a kinetic acquisition.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "measconfig/MeasAutoRoiSettingsWidget.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "roitools/HXSROIToolsMain.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "mainmenu/HXSMainMenu.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "../../hxcore/DatasetFixture.h"
#include "hxtest/HxTest.h"
#include "hxcore/dataset/HXSDicomExporter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBoxLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointF>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "hximage/CILImage.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr long kAutoBit = 0x00010000;
constexpr long kMeasurementBit = 0x10000000;

/// A kinetic file whose frames show one bright spot (radius 5) over a background of 100 counts,
/// moving one pixel to the right from frame to frame, starting at (20, 24).
QString writeMovingSpotFile(const QString& strPath, const QString& strClickNumber, int nFrames)
{
    constexpr int kSize = 48;
    CDicomExporter exporter;
    exporter.initDicomFile(strPath, true, kSize, kSize, 0, 2);
    std::vector<unsigned short> pixels(size_t(kSize) * size_t(kSize));
    for (int f = 0; f < nFrames; ++f) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const double d = std::hypot(x - (20.0 + f), y - 24.0);
                pixels[size_t(y) * kSize + size_t(x)] = static_cast<unsigned short>(d < 5.0 ? 3000 - 300 * d : 100);
            }
        }
        exporter.addFrameToDICOM(pixels.data(), kSize, kSize);
    }
    hxtest::ClickSpec spec;
    spec.strClickNumber = strClickNumber;
    spec.strClickInfoType = QStringLiteral("Kinetic");
    hxtest::ClickImage lumin = hxtest::luminescentImage(kSize, {{QStringLiteral("Filter"), QStringLiteral("Open")}});
    lumin.nBinning = 1;
    spec.lstImages = {lumin};
    CPLClickInfo record;
    record.loadTextBuffer(QString::fromLatin1(hxtest::clickInfoText(spec)));
    record.setClickNumber(strClickNumber);
    exporter.SaveClickInfo(&record);
    return strPath;
}

class RoiToolsPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        ASSERT_TRUE(m_oDir.isValid());
        // Long processes (the kinetic ROI's frame loop) run while the status progress bar shows
        // them, as in the program.
        if (!CHXProcess::getStatusProgressBar()) {
            m_pBar = std::make_unique<CHXSStatusProgressBar>();
            CHXProcess::setProgressBar(m_pBar.get());
        }
    }
    void TearDown() override
    {
        if (CHXSROIMeasurementsDlg* pWindow = getApp()->getMeasurementsWnd())
            pWindow->hide();
        apptest::closeAllDataWindows();
        if (m_pBar) {
            CHXProcess::setProgressBar(nullptr);
            m_pBar.reset();
        }
    }

    CHXSImageWindow* open(const QString& strClick, int nSize = 64)
    {
        CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(m_oDir.path(), strClick, nSize, true);
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QCoreApplication::processEvents();
        return pWindow;
    }

    static CHXSROIToolsMain* roiTools() { return getApp()->getToolPalette()->getROIToolPalette(); }

    /// The entry \a strText of one of the palette's shape menus.
    static QAction* entry(QMenu* pMenu, const QString& strText)
    {
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->text() == strText)
                return pAction;
        }
        return nullptr;
    }

    /// Waits until no long process (the automatic ROI maker's) runs any more.
    static bool idle()
    {
        return apptest::waitFor(
            [] { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY) && !CHXProcess::isProcessEnding(); },
            15000);
    }

    /// The centre, in image pixels, of the manager's one ROI; (-1, -1) when it holds another number.
    static QPointF onlyRoiCentre(CROIManager* pManager)
    {
        QList<CROIBase*> inImage;
        pManager->getROIObjectListCopyInImageCoords(&inImage);
        double dX = -1.0, dY = -1.0;
        if (inImage.size() == 1)
            inImage.first()->getCenterPos(dX, dY);
        qDeleteAll(inImage);
        return QPointF(dX, dY);
    }

    QTemporaryDir m_oDir;
    std::unique_ptr<CHXSStatusProgressBar> m_pBar;
};

} // namespace

// Measure on the palette measures the ROIs of every open acquisition, not only the active one,
// and shows the measurements window at (0, 70) listing them.
TEST_F(RoiToolsPalette, Measure_MeasuresEveryOpenAcquisitionsRoisAndShowsTheWindow)
{
    const QStringList clicks = {QStringLiteral("ROIT00000000000001"), QStringLiteral("ROIT00000000000002")};
    QList<CHXSImageWindow*> windows;
    for (const QString& click : clicks) {
        CHXSImageWindow* pWindow = open(click);
        ASSERT_NE(pWindow, nullptr);
        QAction* pThree = entry(roiTools()->circleMenu(), QStringLiteral("3"));
        ASSERT_NE(pThree, nullptr);
        pThree->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(pWindow->getDataset()->roiManager()->roiCount(), 3);
        windows << pWindow;
    }
    CRoiMeasurementManager* pMeasurements = CRoiMeasurementManager::getRoiMeasurementManager();
    ASSERT_NE(pMeasurements, nullptr);
    QToolButton* pMeasure = roiTools()->toolButton("btnRoiMeas");
    ASSERT_NE(pMeasure, nullptr);

    pMeasure->click();
    QCoreApplication::processEvents();

    for (CHXSImageWindow* pWindow : windows) {
        const QString click = pWindow->getDataset()->getClickNumber();
        SCOPED_TRACE(click.toStdString());
        for (CROIBase* pRoi : pWindow->getDataset()->roiManager()->getROIObjectList()) {
            const CMeasurementInfoForDisplay* pRow = pMeasurements->findMeasInfoForId(click, pRoi->getROIName());
            EXPECT_NE(pRow, nullptr) << "no measurement of " << pRoi->getROIName().toStdString();
        }
        EXPECT_EQ(pMeasurements->getMeasermentInfoByClickNumber(click).size(), 3);
    }
    CHXSROIMeasurementsDlg* pWindow = getApp()->getMeasurementsWnd();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(pWindow->isVisible());
    EXPECT_EQ(pWindow->pos(), QPoint(0, 70));

    // A second Measure after an ROI is added measures the new one too, with the window open.
    entry(roiTools()->circleMenu(), QStringLiteral("1"))->trigger();
    QCoreApplication::processEvents();
    pMeasure->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(pMeasurements->getMeasermentInfoByClickNumber(windows.last()->getDataset()->getClickNumber()).size(), 4);
}

// Measure with no acquisition open still brings up the measurements window, shown normal at
// (0, 70).
TEST_F(RoiToolsPalette, Measure_WithNoAcquisitionOpen_ShowsTheWindow)
{
    CHXSROIMeasurementsDlg* pWindow = getApp()->getMeasurementsWnd();
    ASSERT_NE(pWindow, nullptr);
    pWindow->hide();
    QCoreApplication::processEvents();
    QToolButton* pMeasure = roiTools()->toolButton("btnRoiMeas");
    ASSERT_NE(pMeasure, nullptr);

    pMeasure->click();
    QCoreApplication::processEvents();

    EXPECT_TRUE(pWindow->isVisible());
    EXPECT_FALSE(pWindow->isMinimized());
    EXPECT_EQ(pWindow->pos(), QPoint(0, 70));
}

// A choice from the delete menu reloads the measurements window's grid details: the grid
// selection goes back to the first acquisition holding a grid.
TEST_F(RoiToolsPalette, DeleteMenuChoice_ReloadsTheMeasurementsWindowsGridDetails)
{
    const QStringList clicks = {QStringLiteral("ROIT00000000000021"), QStringLiteral("ROIT00000000000022")};
    for (const QString& click : clicks) {
        CHXSImageWindow* pWindow = open(click);
        ASSERT_NE(pWindow, nullptr);
        QAction* pGrid = entry(roiTools()->gridMenu(), QStringLiteral("3 x 2"));
        ASSERT_NE(pGrid, nullptr);
        pGrid->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(pWindow->getDataset()->hasROIData());
    }
    roiTools()->toolButton("btnRoiMeas")->click();
    QCoreApplication::processEvents();
    CHXSROIMeasurementsDlg* pMeasurements = getApp()->getMeasurementsWnd();
    ASSERT_NE(pMeasurements, nullptr);
    ASSERT_EQ(pMeasurements->m_pClickNoCB->count(), 2);
    pMeasurements->m_pClickNoCB->setCurrentIndex(1);
    ASSERT_EQ(pMeasurements->m_pClickNoCB->currentText(), clicks.last());

    QMenu* pDelete = roiTools()->deleteMenu();
    roiTools()->onDeletePopupAboutToShow();
    QAction* pBkgs = entry(pDelete, QStringLiteral("All BKGs"));
    ASSERT_NE(pBkgs, nullptr);
    pBkgs->trigger();
    QCoreApplication::processEvents();

    EXPECT_EQ(pMeasurements->m_pClickNoCB->currentIndex(), 0);
    EXPECT_EQ(pMeasurements->m_pClickNoCB->currentText(), clicks.first());
}

// Delete > "All", answered Yes, removes every ROI of the window; a long process running
// meanwhile is aborted unless it is an acquisition or batch (4096).
TEST_F(RoiToolsPalette, DeleteAll_WhileALongProcessRuns_OnlyAnAcquisitionGoesOn)
{
    const struct {
        const char* name;
        tag_eLongProcessTypes eKind;
        bool bAborted;
    } cases[] = {
        {"acquisition or batch", HXS_LONGPROCESS_BATCH, false},
        {"kinetic ROI measurement", HXS_LONGPROCESS_KINETIC_ROI, true},
        {"automatic ROIs", HXS_LONGPROCESS_AUTO_ROI, true},
    };
    int nClick = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHXSImageWindow* pWindow = open(QStringLiteral("ROIDELALL00000000%1").arg(++nClick));
        ASSERT_NE(pWindow, nullptr);
        QAction* pGrid = entry(roiTools()->gridMenu(), QStringLiteral("3 x 2"));
        ASSERT_NE(pGrid, nullptr);
        pGrid->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(pWindow->getDataset()->hasROIData());
        ASSERT_TRUE(idle());
        ASSERT_TRUE(CHXProcess::startLongProcess(10, c.eKind, true, QStringLiteral("Stopping")));
        QMenu* pDelete = roiTools()->deleteMenu();
        roiTools()->onDeletePopupAboutToShow();
        QAction* pAll = entry(pDelete, QStringLiteral("All"));
        ASSERT_NE(pAll, nullptr);
        apptest::answerNextMessageBox(QMessageBox::Yes);
        pAll->trigger();
        EXPECT_TRUE(apptest::waitFor([&] { return !pWindow->getDataset()->hasROIData(); }));
        EXPECT_EQ(CHXProcess::isProcessInProgress(c.eKind), !c.bAborted);
        CHXProcess::endLongProcess(c.eKind);
        apptest::closeAllDataWindows();
    }
}

// One click on Save saves the active window's ROIs as one set under the proposed name; the combo
// then lists that set and proposes the next name.
TEST_F(RoiToolsPalette, SaveSet_OneClickSavesOneSet)
{
    apptest::ScopedActiveUser user(QStringLiteral("RTS"));
    CHXSImageWindow* pWindow = open(QStringLiteral("ROIT00000000000011"));
    ASSERT_NE(pWindow, nullptr);
    entry(roiTools()->circleMenu(), QStringLiteral("2"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(pWindow->getDataset()->roiManager()->roiCount(), 2);
    roiTools()->loadRoisForUser();
    roiTools()->setEnableSave(true);
    roiTools()->updateUserROISaveButton();
    QComboBox* pCombo = roiTools()->savedRoiFilesCombo();
    EXPECT_EQ(pCombo->currentText(), QStringLiteral("ROI_1_RTS"));
    QPushButton* pSave = roiTools()->pushButton("m_pSaveRoiBtn");
    ASSERT_TRUE(pSave->isEnabled());

    pSave->click();
    QCoreApplication::processEvents();

    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    ASSERT_NE(pUser, nullptr);
    EXPECT_EQ(pUser->getROIMenuNames(), QStringList {QStringLiteral("ROI_1_RTS")});
    ASSERT_EQ(pCombo->count(), 2);
    EXPECT_EQ(pCombo->itemText(0), QStringLiteral("ROI_1_RTS"));
    EXPECT_EQ(pCombo->currentText(), QStringLiteral("ROI_2_RTS"));
}

// A set whose file cannot be written, or removed, is not passed off as done: the user is told with
// a box that points to the log, the log names the file, and the list names only the sets whose
// files are on disk. A new set whose file could not be written leaves no entry behind; an
// overwrite that failed keeps the set it had; a delete that failed keeps the set listed. (The
// set file's place is taken by a folder: no write or removal gets through, not even as root.)
TEST_F(RoiToolsPalette, SaveAndDeleteSet_FileCannotBeWrittenOrRemoved_UserToldAndListMatchesTheDisk)
{
    apptest::ScopedActiveUser user(QStringLiteral("RTF"));
    apptest::LogCapture log;
    CHXSImageWindow* pWindow = open(QStringLiteral("ROIT00000000000012"));
    ASSERT_NE(pWindow, nullptr);
    entry(roiTools()->circleMenu(), QStringLiteral("1"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(pWindow->getDataset()->roiManager()->roiCount(), 1);
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    ASSERT_NE(pUser, nullptr);
    QString strFolder;
    pUser->getRoiFolderForUser(QStringLiteral("RTF"), &strFolder);
    const QString strSetFile = strFolder + QStringLiteral("/ROI_1_RTF.txt");
    roiTools()->loadRoisForUser();
    roiTools()->setEnableSave(true);
    roiTools()->updateUserROISaveButton();
    QComboBox* pCombo = roiTools()->savedRoiFilesCombo();
    QPushButton* pSave = roiTools()->pushButton("m_pSaveRoiBtn");
    ASSERT_EQ(pCombo->currentText(), QStringLiteral("ROI_1_RTF"));
    ASSERT_TRUE(pSave->isEnabled());

    QString strTitle;
    QString strText;
    const auto answerBox = [&strTitle, &strText] {
        strTitle.clear();
        strText.clear();
        apptest::whenModalShown([&strTitle, &strText](QWidget* pWidget) {
            auto* pBox = qobject_cast<QMessageBox*>(pWidget);
            if (!pBox)
                return;
            strTitle = pBox->windowTitle();
            strText = pBox->text();
            if (!pBox->buttons().isEmpty())
                pBox->buttons().first()->click();
        });
    };
    // The log drops an entry that repeats the one before it, so each step looks for its own text.
    const auto errorsNaming = [&log](const QString& strStart, const QString& strFile) {
        int n = 0;
        for (const QString& strMessage : log.messages(QStringLiteral("Error")))
            n += strMessage.startsWith(strStart) && strMessage.contains(QDir::toNativeSeparators(strFile));
        return n;
    };

    // A new set: nothing can be written where its file goes.
    ASSERT_TRUE(QDir().mkpath(strSetFile));
    answerBox();
    pSave->click();
    ASSERT_TRUE(apptest::waitFor([&] { return !strText.isEmpty(); }));
    EXPECT_EQ(strTitle, QStringLiteral("Save ROIs..."));
    EXPECT_EQ(strText, QStringLiteral("Error while saving rois for the user. See log for details"));
    EXPECT_TRUE(pUser->getROIMenuNames().isEmpty());
    EXPECT_FALSE(hxtest::readFile(pUser->getUserFilePath()).contains("ROI_1_RTF"));
    EXPECT_EQ(pCombo->count(), 1) << "only the proposal is listed";
    EXPECT_EQ(pCombo->currentText(), QStringLiteral("ROI_1_RTF"));
    EXPECT_TRUE(pSave->isEnabled()) << "the ROIs are still unsaved: Save can be tried again";
    EXPECT_GE(errorsNaming(QStringLiteral("Unable to save the ROIs of the set ROI_1_RTF"), strSetFile), 1);

    // Once the place is free the same click saves the set.
    ASSERT_TRUE(QDir(strSetFile).removeRecursively());
    pSave->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(pUser->getROIMenuNames(), QStringList {QStringLiteral("ROI_1_RTF")});
    ASSERT_TRUE(QFileInfo(strSetFile).isFile());

    // Overwriting that set, after one more ROI, when its file cannot be written: told, and the
    // set stays listed.
    ASSERT_TRUE(QFile::remove(strSetFile));
    ASSERT_TRUE(QDir().mkpath(strSetFile + QStringLiteral("/kept")));
    entry(roiTools()->circleMenu(), QStringLiteral("1"))->trigger();
    QCoreApplication::processEvents();
    pCombo->setEditText(QStringLiteral("ROI_1_RTF"));
    ASSERT_EQ(pSave->text(), QStringLiteral("Overwrite"));
    ASSERT_TRUE(pSave->isEnabled());
    answerBox();
    pSave->click();
    ASSERT_TRUE(apptest::waitFor([&] { return !strText.isEmpty(); }));
    EXPECT_EQ(strTitle, QStringLiteral("Save ROIs..."));
    EXPECT_EQ(pUser->getROIMenuNames(), QStringList {QStringLiteral("ROI_1_RTF")});
    EXPECT_GE(errorsNaming(QStringLiteral("Unable to save the ROIs of the set ROI_1_RTF"), strSetFile), 1);

    // Deleting it when its file cannot be removed: the box of a failed delete, the set still listed.
    pCombo->setEditText(QStringLiteral("ROI_1_RTF"));
    QPushButton* pDelete = roiTools()->pushButton("m_pDeleteRoiBtn");
    ASSERT_TRUE(pDelete->isEnabled());
    answerBox();
    pDelete->click();
    ASSERT_TRUE(apptest::waitFor([&] { return !strText.isEmpty(); }));
    EXPECT_EQ(strTitle, QStringLiteral("Delete saved ROIs..."));
    EXPECT_EQ(strText, QStringLiteral("Error while deleting saved rois for the user. See log for details"));
    EXPECT_EQ(pUser->getROIMenuNames(), QStringList {QStringLiteral("ROI_1_RTF")});
    EXPECT_EQ(pCombo->itemText(0), QStringLiteral("ROI_1_RTF"));
    EXPECT_TRUE(QFileInfo(strSetFile).isDir());
    EXPECT_EQ(errorsNaming(QStringLiteral("Unable to delete the ROI file"), strSetFile), 1);
}

// "Auto All" in the circle and contour menus finds the generated acquisition's bright spot: one
// automatic measurement ROI, centred on the spot, whose shape is the menu's; the next request
// with "Replace ROIs" set replaces it instead of adding another.
TEST_F(RoiToolsPalette, AutoAll_FindsTheBrightSpotAsOneAutomaticMeasurementRoi)
{
    struct Case {
        const char* pszName;
        bool bContour;
        long nShape;
    };
    const Case cases[] = {{"circle", false, 0x1}, {"contour", true, 0xF}};
    int nClick = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CHXSImageWindow* pWindow = open(QStringLiteral("ROIT000000000000%1").arg(nClick++));
        ASSERT_NE(pWindow, nullptr);
        CROIManager* pManager = pWindow->getDataset()->roiManager();
        QMenu* pMenu = c.bContour ? roiTools()->contourMenu() : roiTools()->circleMenu();
        QAction* pAuto = entry(pMenu, QStringLiteral("Auto All"));
        ASSERT_NE(pAuto, nullptr);

        pAuto->trigger();
        ASSERT_TRUE(idle());

        QList<CROIBase*> rois = pManager->getROIObjectList();
        ASSERT_EQ(rois.size(), 1);
        const long nType = rois.first()->getObjectType();
        EXPECT_EQ(nType & kAutoBit, kAutoBit);
        EXPECT_EQ(nType & kMeasurementBit, kMeasurementBit);
        EXPECT_EQ(nType & 0xF, c.nShape);
        const QPointF centre = onlyRoiCentre(pManager);
        // The spot lies at the centre of the 64 x 64 image, 7.7 pixels in radius.
        EXPECT_NEAR(centre.x(), 31.5, 3.0);
        EXPECT_NEAR(centre.y(), 31.5, 3.0);

        QCheckBox* pReplace = nullptr;
        for (QCheckBox* pBox : roiTools()->autoRoiSettings()->findChildren<QCheckBox*>()) {
            if (pBox->text() == QStringLiteral("Replace ROIs"))
                pReplace = pBox;
        }
        ASSERT_NE(pReplace, nullptr);
        pReplace->setChecked(true);
        pAuto->trigger();
        ASSERT_TRUE(idle());
        EXPECT_EQ(pManager->roiCount(), 1) << "replaced, not added";
        pReplace->setChecked(false);
        apptest::closeAllDataWindows();
    }
}

// The "Save ROIs" group keeps only its top margin of 6; its rows follow each other without spacing
// between them, and each row spaces its controls by 2.
TEST_F(RoiToolsPalette, Form_SaveGroupMarginsAndSpacing)
{
    // The group of the palette's own set chooser (the 3D ROI page has a group of that name too).
    auto* pSets = roiTools()->findChild<QComboBox*>(QStringLiteral("m_pSavedRoiFiles"));
    ASSERT_NE(pSets, nullptr);
    QWidget* pGroup = pSets->parentWidget();
    ASSERT_EQ(pGroup->objectName(), QStringLiteral("SaveROI"));
    auto* pLayout = pGroup->findChild<QBoxLayout*>(QStringLiteral("vboxSave"));
    ASSERT_NE(pLayout, nullptr);
    EXPECT_EQ(pLayout->contentsMargins(), QMargins(0, 6, 0, 0));
    EXPECT_EQ(pLayout->spacing(), 0);
    for (const char* pszRow : {"hboxName", "hboxButtons"}) {
        auto* pRow = pGroup->findChild<QBoxLayout*>(QLatin1String(pszRow));
        ASSERT_NE(pRow, nullptr) << pszRow;
        EXPECT_EQ(pRow->spacing(), 2) << pszRow;
    }
}

// "Auto All" in a sequence window takes its threshold from the thumbnails' common range in the
// current unit, not from the image extremes, also while the sequence shows its full scale.
TEST_F(RoiToolsPalette, AutoAll_SequenceWithFullScale_ThresholdFromTheCommonRange)
{
    CHXSSequenceWindow* pSequence = apptest::openGeneratedSequenceRecord(
        m_oDir.path(), QStringLiteral("THRSEQ"), {QStringLiteral("ROIT00000000000041"), QStringLiteral("ROIT00000000000042")}, 64);
    ASSERT_NE(pSequence, nullptr);
    getApp()->getWorkSpace()->setActiveChildWindow(pSequence);
    CHXSChildWindow::setActiveChildWnd(pSequence);
    QCoreApplication::processEvents();
    pSequence->getSequenceDataset()->getImageAdjust()->bFullScale = true;
    float fMin = 0, fMax = 0, fGrayMin = 0, fGrayMax = 0;
    pSequence->getAggregateMinMax(&fMin, &fMax, false, &fGrayMin, &fGrayMax);
    ASSERT_GT(fMax, 0.0f);
    const double dExpected = (double(fMin) + double(fMax)) / 2.0 / double(fMax) * 100.0;
    pSequence->getAggregateMinMax(&fMin, &fMax, true, &fGrayMin, &fGrayMax);
    const double dFull = (double(fMin) + double(fMax)) / 2.0 / double(fMax) * 100.0;
    ASSERT_GT(std::abs(dExpected - dFull), 2.0) << "the generated images must tell the two ranges apart";

    QAction* pAuto = entry(roiTools()->circleMenu(), QStringLiteral("Auto All"));
    ASSERT_NE(pAuto, nullptr);
    pAuto->trigger();
    ASSERT_TRUE(idle());
    EXPECT_NEAR(roiTools()->autoRoiSettings()->thresholdControl()->floatValue(), dExpected, 1.0);
    pSequence->getSequenceDataset()->getImageAdjust()->bFullScale = false;
}

// "Auto 1" in the circle menu shows the view's cross-hair on the brightest pixel; Create makes one
// automatic ROI from that seed, on the spot.
TEST_F(RoiToolsPalette, AutoOne_MakesOneRoiFromTheCrossHairsSeed)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("ROIT00000000000020"));
    ASSERT_NE(pWindow, nullptr);
    CROIManager* pManager = pWindow->getDataset()->roiManager();
    QAction* pAuto1 = entry(roiTools()->circleMenu(), QStringLiteral("Auto 1"));
    ASSERT_NE(pAuto1, nullptr);
    pAuto1->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pWindow->getImageView()->isAuto1CrossHairShown());

    pWindow->getImageView()->onClickCreateAuto1ROI();
    ASSERT_TRUE(apptest::waitFor([pManager] { return pManager->roiCount() > 0; }, 15000));
    ASSERT_TRUE(idle());

    ASSERT_EQ(pManager->roiCount(), 1);
    EXPECT_EQ(pManager->getROIObjectList().first()->getObjectType() & kAutoBit, kAutoBit);
    const QPointF centre = onlyRoiCentre(pManager);
    EXPECT_NEAR(centre.x(), 31.5, 3.0);
    EXPECT_NEAR(centre.y(), 31.5, 3.0);
}

// A photograph with two spots: the cross-hair starts on the brighter one; dragged with the mouse
// onto the dimmer one, "Auto 1" makes its ROI there, from the cross-hair's seed.
TEST_F(RoiToolsPalette, AutoOne_CrossHairDraggedToTheSecondSpot_RoiOnThatSpot)
{
    const QString click = QStringLiteral("ROIT00000000000021");
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = click;
    spec.nSize = 64;
    const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
    ASSERT_FALSE(folder.isEmpty());
    // The luminescent image: a bright spot at (18, 20) and a dimmer one at (46, 44).
    CILImage lumin;
    ASSERT_TRUE(lumin.InitWithType(HXS_DT_UINT16, 64, 64));
    auto* pPixels = static_cast<uint16_t*>(lumin.get_data());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double a = std::hypot(x - 18.0, y - 20.0), b = std::hypot(x - 46.0, y - 44.0);
            double v = 100.0;
            if (a < 6.0)
                v += 9000.0 * (1.0 - 0.5 * a / 6.0);
            if (b < 6.0)
                v += 5000.0 * (1.0 - 0.5 * b / 6.0);
            pPixels[y * 64 + x] = static_cast<uint16_t>(v);
        }
    lumin.RefreshImageStats();
    ASSERT_TRUE(lumin.saveAsTIFF(QFile::encodeName(folder + QStringLiteral("/luminescent.tif")).constData()));
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(click));
    ASSERT_NE(pWindow, nullptr);
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    ASSERT_TRUE(idle());
    CHXSImageView* pView = pWindow->getImageView();
    CROIManager* pManager = pWindow->getDataset()->roiManager();

    QAction* pAuto1 = entry(roiTools()->circleMenu(), QStringLiteral("Auto 1"));
    ASSERT_NE(pAuto1, nullptr);
    pAuto1->trigger();
    QCoreApplication::processEvents();
    double dX = 0.0, dY = 0.0;
    ASSERT_TRUE(pView->getAuto1XcYc(dX, dY));
    EXPECT_NEAR(dX, 18.0, 1.5);
    EXPECT_NEAR(dY, 20.0, 1.5);

    // Press on the cross-hair's disk, drag to the second spot, release.
    const QPoint from = apptest::imagePointToWidget(pView, dX, dY);
    const QPoint to = apptest::imagePointToWidget(pView, 46.0, 44.0);
    ASSERT_GT((to - from).manhattanLength(), 20) << "the view shows the image large enough to drag";
    apptest::sendMouse(pView, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        apptest::sendMouse(pView, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    apptest::sendMouse(pView, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pView->getAuto1XcYc(dX, dY));
    EXPECT_NEAR(dX, 46.0, 1.5);
    EXPECT_NEAR(dY, 44.0, 1.5);

    pView->onClickCreateAuto1ROI();
    ASSERT_TRUE(apptest::waitFor([pManager] { return pManager->roiCount() > 0; }, 15000));
    ASSERT_TRUE(idle());
    const QPointF centre = onlyRoiCentre(pManager);
    EXPECT_NEAR(centre.x(), 46.0, 3.0) << "the ROI is on the spot under the cross-hair, not on the brighter one";
    EXPECT_NEAR(centre.y(), 44.0, 3.0);
}

// "Kinetic ROI" in the contour menu, then the view's Create at the seed and Done, tracks the
// spot of a kinetic acquisition through every frame: one kinetic ROI name with one automatic ROI
// per frame, each on that frame's spot.
TEST_F(RoiToolsPalette, KineticRoi_TracksTheSpotThroughEveryFrame)
{
    constexpr int kFrames = 4;
    const QString click = QStringLiteral("KINR20250303140509");
    const QString path = writeMovingSpotFile(m_oDir.filePath(click + QStringLiteral(".dcm")), click, kFrames);
    auto* pDataset = new CHXSDataset;
    ASSERT_EQ(pDataset->loadDataset(path, nullptr, false, false), HXS_NO_PROBLEM);
    pDataset->setDatasetType(HXS_DATASET_DICOM);
    CHXSDataset::addDataset(pDataset);
    ASSERT_EQ(getApp()->getWorkSpace()->createChildWindow(pDataset), HXS_NO_PROBLEM);
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(idle());
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pDataset->IsKineticData());
    CROIManager* pManager = pDataset->roiManager();

    QAction* pKinetic = entry(roiTools()->contourMenu(), QStringLiteral("Kinetic ROI"));
    ASSERT_NE(pKinetic, nullptr);
    pKinetic->trigger();
    QCoreApplication::processEvents();
    // The cross-hair starts on the brightest pixel; Create makes the seed's automatic ROI there.
    pWindow->getImageView()->onClickCreateAuto1ROI();
    ASSERT_TRUE(apptest::waitFor([pManager] { return pManager->roiCount() > 0; }, 15000));
    ASSERT_TRUE(idle());
    ASSERT_EQ(pManager->roiCount(), 1) << "the seed's automatic ROI";
    // Done: the view announces the kinetic request.
    emit pWindow->getImageView()->kineticMeasurementAutoROI();
    ASSERT_TRUE(apptest::waitFor([pManager] { return !pManager->getKineticROIObjectList().isEmpty(); }, 15000));
    ASSERT_TRUE(idle());

    const QMap<QString, QMap<int, CROIBase*>> kinetic = pManager->getKineticROIObjectList();
    ASSERT_EQ(kinetic.size(), 1) << "one kinetic ROI";
    QMap<int, CROIBase*> frames;
    pManager->getKineticROIObjectListCopyInImageCoords(&frames, kinetic.firstKey());
    EXPECT_EQ(frames.size(), kFrames);
    for (int nFrame = 0; nFrame < kFrames; ++nFrame) {
        SCOPED_TRACE(nFrame);
        CROIBase* pRoi = frames.value(nFrame);
        ASSERT_NE(pRoi, nullptr);
        EXPECT_EQ(pRoi->getObjectType() & kAutoBit, kAutoBit);
        double dX = 0.0, dY = 0.0;
        pRoi->getCenterPos(dX, dY);
        EXPECT_NEAR(dX, 20.0 + nFrame, 1.5) << "on the frame's spot";
        EXPECT_NEAR(dY, 24.0, 1.5);
    }
    qDeleteAll(frames);
}
