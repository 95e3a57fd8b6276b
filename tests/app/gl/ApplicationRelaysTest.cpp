// The application's relays reached the way the program reaches them: the ROI manager's delete
// signal, an image window closing, a new ROI with the measurements window open, the line-profile
// button and the profile window's controls, the graph windows closing, a palette plug-in that
// could not load, a sequence window asking for its tool palette, and the units tool bar going.

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "graphs/HXSHistogramWindow.h"
#include "graphs/HXSProfileWindow.h"
#include "mainmenu/HXSMainMenu.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "palettes/HXSAdjustPalette.h"
#include "palettes/HXSImageInfoPalette.h"
#include "roitools/HXSROIToolsMain.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILLineProfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

namespace {

constexpr long kMeasurementCircle = 0x10000001L;

class ApplicationRelays : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        ASSERT_TRUE(m_oDir.isValid());
    }
    void TearDown() override
    {
        if (CHXSROIMeasurementsDlg* pWindow = getApp()->getMeasurementsWnd())
            pWindow->hide();
        if (CHXSProfileWindow* pWindow = getApp()->getProfileWnd())
            pWindow->hide();
        apptest::closeAllDataWindows();
    }

    CHXSImageWindow* open(const QString& strClick, int nSize = 64)
    {
        CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(m_oDir.path(), strClick, nSize, true);
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QApplication::processEvents();
        return pWindow;
    }

    /// Draws a measurement circle as the mouse does, in view units of the 362-wide view.
    static CROIBase* draw(CHXSImageWindow* pWindow, double x, double y)
    {
        CROIManager* pManager = pWindow->getDataset()->roiManager();
        pManager->createFreeHandCircleRectROI(kMeasurementCircle, x - 20, y - 20, x + 20, y + 20);
        QApplication::processEvents();
        return pManager->getROIObjectList().isEmpty() ? nullptr : pManager->getROIObjectList().last();
    }

    /// The ROI names the measurements window's table lists for \a strClick.
    static QStringList tableRows(CHXSROIMeasurementsDlg* pWindow, const QString& strClick)
    {
        QStringList lstNames;
        QTableWidget* pTable = pWindow->m_pROIMeasTW;
        for (int r = 0; r < pTable->rowCount(); ++r) {
            QTableWidgetItem* pClick = pTable->item(r, 0);
            QTableWidgetItem* pRoi = pTable->item(r, 1);
            if (pClick && pRoi && pClick->text() == strClick)
                lstNames << pRoi->text();
        }
        return lstNames;
    }

    static CHXSAdjustPalette* adjustPalette() { return getApp()->getToolPalette()->getImageAdjustPalette(); }

    static QToolButton* button(QWidget* pPalette, const char* pszName)
    {
        return pPalette ? pPalette->findChild<QToolButton*>(QString::fromLatin1(pszName)) : nullptr;
    }

    QTemporaryDir m_oDir;
};

} // namespace

// Deleting an ROI takes its row out of the records and of the open measurements window at once;
// a new ROI appears there without Refresh; closing the acquisition takes all its rows away and,
// with nothing loaded, the window goes.
TEST_F(ApplicationRelays, RoiDeletedAddedAndAcquisitionClosed_MeasurementsFollow)
{
    const QString strClick = QStringLiteral("RELAY0000000000001");
    QPointer<CHXSImageWindow> pWindow = open(strClick);
    ASSERT_FALSE(pWindow.isNull());
    CROIBase* pFirst = draw(pWindow, 120, 180);
    CROIBase* pSecond = draw(pWindow, 240, 180);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    const QString strFirst = pFirst->getROIName();
    const QString strSecond = pSecond->getROIName();
    ASSERT_NE(strFirst, strSecond);

    getApp()->makeMeasurements(true);
    QApplication::processEvents();
    CHXSROIMeasurementsDlg* pMeasurements = getApp()->getMeasurementsWnd();
    ASSERT_NE(pMeasurements, nullptr);
    ASSERT_TRUE(pMeasurements->isVisible());
    CRoiMeasurementManager* pRecords = CRoiMeasurementManager::getRoiMeasurementManager();
    ASSERT_NE(pRecords->findMeasInfoForId(strClick, strFirst), nullptr);
    ASSERT_EQ(tableRows(pMeasurements, strClick), (QStringList{strFirst, strSecond}));

    // The user deletes the first ROI (the view's Delete): its row goes, the other stays, and the
    // palette's save button stays on while an ROI is left.
    CROIManager* pManager = pWindow->getDataset()->roiManager();
    pManager->deselectAllObjects();
    pManager->selectROI(pFirst, false);
    pManager->removeROIObject();
    QApplication::processEvents();
    EXPECT_EQ(pRecords->findMeasInfoForId(strClick, strFirst), nullptr);
    EXPECT_NE(pRecords->findMeasInfoForId(strClick, strSecond), nullptr);
    EXPECT_EQ(tableRows(pMeasurements, strClick), QStringList{strSecond});
    EXPECT_TRUE(getApp()->getToolPalette()->getROIToolPalette()->isSaveEnabled());

    // A new ROI is measured and listed while the window is open.
    CROIBase* pThird = draw(pWindow, 180, 100);
    ASSERT_NE(pThird, nullptr);
    EXPECT_NE(pRecords->findMeasInfoForId(strClick, pThird->getROIName()), nullptr);
    EXPECT_TRUE(tableRows(pMeasurements, strClick).contains(pThird->getROIName()));
    EXPECT_FALSE(pThird->getMeasuredString().isEmpty());

    // Closing the acquisition's window (its ROIs discarded): no row and no record of it is left,
    // and the window hides.
    pWindow->getDataset()->setModified(false);
    ASSERT_TRUE(pWindow->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(pRecords->findMeasInfoForId(strClick, strSecond), nullptr);
    EXPECT_TRUE(pRecords->getMeasermentInfoByClickNumber(strClick).isEmpty());
    EXPECT_TRUE(tableRows(pMeasurements, strClick).isEmpty());
    EXPECT_FALSE(pMeasurements->isVisible());
}

// The data windows reach the open measurements window: the refresh an image or a sequence window
// asks for, and a dataset handing over the records it measured into.
TEST_F(ApplicationRelays, DataWindowsReachTheMeasurementsWindow_RefreshAndRecords)
{
    const QString strClick = QStringLiteral("RELAY0000000000009");
    CHXSImageWindow* pWindow = open(strClick);
    ASSERT_NE(pWindow, nullptr);
    CROIBase* pRoi = draw(pWindow, 180, 180);
    ASSERT_NE(pRoi, nullptr);
    getApp()->makeMeasurements(true);
    QApplication::processEvents();
    CHXSROIMeasurementsDlg* pMeasurements = getApp()->getMeasurementsWnd();
    ASSERT_TRUE(pMeasurements->isVisible());
    ASSERT_EQ(tableRows(pMeasurements, strClick), QStringList{pRoi->getROIName()});

    // An ROI drawn while measuring was held back is listed once an image window or a sequence
    // window asks for a refresh (the image window does when its image type is picked again).
    auto drawUnlisted = [&](double x) -> QString {
        CHXUtilityFns::blockROIMeasurements(true);
        CROIBase* pNew = draw(pWindow, x, 100);
        CHXUtilityFns::blockROIMeasurements(false);
        return pNew ? pNew->getROIName() : QString();
    };
    const QString strSecond = drawUnlisted(120);
    ASSERT_FALSE(strSecond.isEmpty());
    ASSERT_FALSE(tableRows(pMeasurements, strClick).contains(strSecond));
    QComboBox* pDisplay = pWindow->getDisplayBox();
    ASSERT_NE(pDisplay, nullptr);
    emit pDisplay->activated(pDisplay->currentIndex());
    QApplication::processEvents();
    EXPECT_TRUE(tableRows(pMeasurements, strClick).contains(strSecond));

    auto* pSequence = new CHXSSequenceDataset();
    pSequence->getSequenceInfo()->setSeqDatasetName(QStringLiteral("RELAYSEQ"));
    CHXSSequenceDataset::addDataset(pSequence);
    ASSERT_EQ(getApp()->getWorkSpace()->createChildWindow(pSequence), HXS_NO_PROBLEM);
    CHXSSequenceWindow* pSequenceWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_NE(pSequenceWindow, nullptr);
    const QString strThird = drawUnlisted(240);
    ASSERT_FALSE(strThird.isEmpty());
    ASSERT_FALSE(tableRows(pMeasurements, strClick).contains(strThird));
    ASSERT_TRUE(QMetaObject::invokeMethod(pSequenceWindow, "clickMesurementWndRefreshButton"));
    QApplication::processEvents();
    EXPECT_TRUE(tableRows(pMeasurements, strClick).contains(strThird));

    // A stand-alone dataset that measures a new ROI hands its records to the window.
    pMeasurements->setRoiMeasurementManager(nullptr);
    pMeasurements->updateMeasurementInfo();
    ASSERT_TRUE(tableRows(pMeasurements, strClick).isEmpty());
    CROIBase* pFourth = draw(pWindow, 180, 260);
    ASSERT_NE(pFourth, nullptr);
    pMeasurements->updateMeasurementInfo();
    EXPECT_EQ(tableRows(pMeasurements, strClick),
              (QStringList{pRoi->getROIName(), strSecond, strThird, pFourth->getROIName()}));
}

// Closing one of two acquisitions leaves the other's rows, and the window stays open.
TEST_F(ApplicationRelays, OneOfTwoAcquisitionsClosed_OtherRowsStay)
{
    const QString strGone = QStringLiteral("RELAY0000000000002");
    const QString strKept = QStringLiteral("RELAY0000000000003");
    QPointer<CHXSImageWindow> pGone = open(strGone);
    ASSERT_FALSE(pGone.isNull());
    ASSERT_NE(draw(pGone, 180, 180), nullptr);
    CHXSImageWindow* pKept = open(strKept);
    ASSERT_NE(pKept, nullptr);
    CROIBase* pKeptRoi = draw(pKept, 180, 180);
    ASSERT_NE(pKeptRoi, nullptr);
    getApp()->makeMeasurements(true);
    QApplication::processEvents();
    CHXSROIMeasurementsDlg* pMeasurements = getApp()->getMeasurementsWnd();
    ASSERT_FALSE(tableRows(pMeasurements, strGone).isEmpty());

    pGone->getDataset()->setModified(false);
    ASSERT_TRUE(pGone->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(tableRows(pMeasurements, strGone).isEmpty());
    EXPECT_EQ(tableRows(pMeasurements, strKept), QStringList{pKeptRoi->getROIName()});
    EXPECT_TRUE(pMeasurements->isVisible());

    // Deleting the last ROI left: its row goes and the palette's save button goes off.
    CROIManager* pManager = pKept->getDataset()->roiManager();
    pManager->selectROI(pKeptRoi, false);
    pManager->removeROIObject();
    QApplication::processEvents();
    EXPECT_TRUE(tableRows(pMeasurements, strKept).isEmpty());
    EXPECT_FALSE(getApp()->getToolPalette()->getROIToolPalette()->isSaveEnabled());
}

// Image Adjust > LP on an acquisition already open: the profile window shows the middle row at
// once; the orientation box and the width box change the profile the window shows; closing the
// window switches the line off and the palette's button with it.
TEST_F(ApplicationRelays, LineProfileButton_ProfileAtOnce_OrientationAndWidthFollow)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("RELAY0000000000004"), 64);
    ASSERT_NE(pWindow, nullptr);
    QToolButton* pLP = button(adjustPalette(), "m_pProfileButton");
    ASSERT_NE(pLP, nullptr);
    ASSERT_TRUE(pLP->isEnabled()) << "LP is offered for an acquisition with a luminescent image";
    pLP->click();
    QApplication::processEvents();

    CHXSProfileWindow* pProfile = getApp()->getProfileWnd();
    ASSERT_NE(pProfile, nullptr);
    EXPECT_TRUE(pProfile->isVisible());
    EXPECT_TRUE(pWindow->getDataset()->getToolInfo()->getLayout()->bLineProfile);
    auto* pData = dynamic_cast<CILLineProfile*>(pProfile->getProfileData());
    ASSERT_NE(pData, nullptr) << "the profile arrives without a later click";
    EXPECT_EQ(pData->lineType(), int(CILLineProfile::RowLine));
    EXPECT_EQ(pData->lineNumber(), 32);
    EXPECT_EQ(pProfile->profileView()->valueCount(), 64u);
    EXPECT_FALSE(pProfile->m_pPosLabel->text().contains(QStringLiteral("9999")));

    // Vertical, as the user picks it in the box.
    pProfile->m_pOrienCombo->setCurrentIndex(1);
    emit pProfile->m_pOrienCombo->activated(1);
    QApplication::processEvents();
    CHXSImageView* pView = pWindow->getImageView();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->getProfileType(), 1);
    pData = dynamic_cast<CILLineProfile*>(pProfile->getProfileData());
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->lineType(), int(CILLineProfile::ColumnLine));

    // The width the box shows is the width the profile is computed with.
    pProfile->m_pWidthSpinBox->setValue(5);
    QApplication::processEvents();
    EXPECT_EQ(pView->getProfileLineWidth(), 5);
    pData = dynamic_cast<CILLineProfile*>(pProfile->getProfileData());
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->lineWidth(), 5);

    // The user closes the profile window.
    pProfile->close();
    QApplication::processEvents();
    EXPECT_FALSE(pWindow->getDataset()->getToolInfo()->getLayout()->bLineProfile);
    EXPECT_FALSE(pLP->isChecked());
}

// The histogram window closing sets the palette's histogram button off.
TEST_F(ApplicationRelays, HistogramWindowClosed_PaletteButtonOff)
{
    ASSERT_NE(open(QStringLiteral("RELAY0000000000005")), nullptr);
    CHXSImageInfoPalette* pInfo = getApp()->getToolPalette()->getImageInfoPalette();
    QToolButton* pHistogram = button(pInfo, "m_pHistogramButton");
    ASSERT_NE(pHistogram, nullptr);
    pInfo->setHistBtnState(true);
    getApp()->onHistogramClick(true);
    CHXSHistogramWindow* pWindow = getApp()->getHistogramWnd();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(pHistogram->isChecked());
    emit pWindow->preClose();
    QApplication::processEvents();
    EXPECT_FALSE(pHistogram->isChecked());
    pWindow->hide();
}

// A palette plug-in that could not load its data: the two tomography reconstruction palettes
// go, in any letter case, and a palette whose caption only begins with such a name stays.
TEST_F(ApplicationRelays, LoadingFailed_TomographyPalettesHidden)
{
    CHXSScrollView* pStack = getApp()->getToolPalette()->getScrollView();
    ASSERT_NE(pStack, nullptr);
    struct Case {
        const char* caption;
        bool hidden;
    } cases[] = {{"QTOM 3D Reconstruction", true},
                 {"btom 3d reconstruction", true},
                 {"QTOM 3D Reconstruction Results", false}};
    QList<QWidget*> lstContents;
    QList<CHXSPalette*> lstFrames;
    for (const Case& c : cases) {
        auto* pContent = new QWidget;
        ASSERT_EQ(pStack->insertPalette(pContent, QString::fromLatin1(c.caption), 0), HXS_NO_PROBLEM);
        CHXSPalette* pFrame = nullptr;
        for (QWidget* pParent = pContent->parentWidget(); pParent && !pFrame; pParent = pParent->parentWidget())
            pFrame = qobject_cast<CHXSPalette*>(pParent);
        ASSERT_NE(pFrame, nullptr) << c.caption;
        ASSERT_TRUE(pStack->getChildList().contains(pFrame)) << c.caption;
        pFrame->show();
        lstContents << pContent;
        lstFrames << pFrame;
    }
    ASSERT_TRUE(QMetaObject::invokeMethod(getApp(), "onSignalloadingFailed"));
    for (int i = 0; i < lstFrames.size(); ++i)
        EXPECT_EQ(lstFrames.at(i)->isHidden(), cases[i].hidden) << cases[i].caption;
    for (int i = 0; i < lstFrames.size(); ++i) {
        pStack->removePalette(lstContents.at(i));
        delete lstContents.at(i);
        delete lstFrames.at(i);
    }
}

// A sequence window asking for its tool palette: the palette ends shown.
TEST_F(ApplicationRelays, SequenceWindowUpdateToolPalette_PaletteShown)
{
    CHXSSequenceWindow* pSequence = apptest::openGeneratedSequence(m_oDir.path(), QStringLiteral("RELAY0000000000006"));
    ASSERT_NE(pSequence, nullptr);
    CHXSToolPalette* pPalette = getApp()->getToolPalette();
    pPalette->hide();
    ASSERT_TRUE(QMetaObject::invokeMethod(pSequence, "updateToolPalette"));
    QApplication::processEvents();
    EXPECT_TRUE(pPalette->isVisible());
}

// When the units tool bar goes with no data window left, the measurements window goes too; with
// a data window open it stays.
TEST_F(ApplicationRelays, HideGlobalUnits_MeasurementsWindowOnlyWithoutDataWindows)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("RELAY0000000000007"));
    ASSERT_NE(pWindow, nullptr);
    CHXSROIMeasurementsDlg* pMeasurements = getApp()->getMeasurementsWnd();
    pMeasurements->show();
    emit getApp()->getMainMenu()->disableGlobalUnitsSettings();
    EXPECT_TRUE(pMeasurements->isVisible());
    apptest::closeAllDataWindows();
    pMeasurements->show();
    emit getApp()->getMainMenu()->disableGlobalUnitsSettings();
    EXPECT_FALSE(pMeasurements->isVisible());
}

// The main menu's line-colour update for a sequence gives every member's ROIs the preferred
// ROI line colour.
TEST_F(ApplicationRelays, UpdateRoiLineColorOfSequence_MembersTakePreferredColour)
{
    CHXSSequenceWindow* pWindow = apptest::openGeneratedSequence(m_oDir.path(), QStringLiteral("RELAY0000000000008"));
    ASSERT_NE(pWindow, nullptr);
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    ASSERT_NE(pSequence, nullptr);
    ASSERT_GT(pSequence->getDatasetCount(), 0);
    CROIManager* pManager = pSequence->getDataset(0)->roiManager();
    pManager->createFreeHandCircleRectROI(kMeasurementCircle, 100, 100, 160, 160);
    ASSERT_GT(pManager->roiCount(), 0);
    CROIBase* pRoi = pManager->getROIObjectList().last();
    pRoi->setColor(0.25, 0.5, 0.75);

    getApp()->getMainMenu()->updateROILineColor(pSequence);
    QColor oPreferred;
    CHXPreference::getPreferredROILineColor(pSequence->getDataset(0)->isFluorescentDataset(), oPreferred);
    double r = 0, g = 0, b = 0;
    pRoi->getColor(r, g, b);
    EXPECT_NEAR(r, oPreferred.red() / 255.0, 1e-9);
    EXPECT_NEAR(g, oPreferred.green() / 255.0, 1e-9);
    EXPECT_NEAR(b, oPreferred.blue() / 255.0, 1e-9);
}

// An acquisition whose record names an image file that is not there: the load tells which
// image section could not be read, in the activity log.
TEST_F(ApplicationRelays, RecordNamesMissingImage_SectionLogged)
{
    struct Case {
        const char* file;
        const char* section;
    } cases[] = {{"photograph.tif", "photographic image"}, {"luminescent.tif", "luminescent image"}};
    int nCase = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QStringLiteral("RELAYMISSING00000%1").arg(++nCase);
        const QString strFolder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
        ASSERT_FALSE(strFolder.isEmpty());
        ASSERT_TRUE(QFile::remove(strFolder + QLatin1Char('/') + QLatin1String(c.file)));
        apptest::LogCapture log;
        // The other image is still there: the acquisition opens with what it has.
        EXPECT_EQ(getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
                  HXS_NO_PROBLEM);
        QApplication::processEvents();
        // The system's own text, with the section in upper case.
        const QString strExpected = QStringLiteral("Possibly corrupt or missing - ") + QString::fromLatin1(c.section).toUpper();
        EXPECT_EQ(log.messages().count(strExpected), 1) << log.messages().join(QLatin1Char('\n')).toStdString();
        apptest::closeAllDataWindows();
    }
}

// Closing a sequence takes the measurement rows of its acquisitions away too.
TEST_F(ApplicationRelays, SequenceClosed_ItsAcquisitionsRowsGo)
{
    QPointer<CHXSSequenceWindow> pWindow =
        apptest::openGeneratedSequence(m_oDir.path(), QStringLiteral("RELAY0000000000009"));
    ASSERT_FALSE(pWindow.isNull());
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    ASSERT_GT(pSequence->getDatasetCount(), 0);
    CHXSDataset* pMember = pSequence->getDataset(0);
    const QString strClick = pMember->getClickNumber();
    pMember->roiManager()->createFreeHandCircleRectROI(kMeasurementCircle, 100, 100, 160, 160);
    QApplication::processEvents();
    getApp()->makeMeasurements(true, false);
    CRoiMeasurementManager* pRecords = CRoiMeasurementManager::getRoiMeasurementManager();
    ASSERT_FALSE(pRecords->getMeasermentInfoByClickNumber(strClick).isEmpty());

    apptest::closeAllDataWindows();
    EXPECT_TRUE(pWindow.isNull());
    EXPECT_TRUE(pRecords->getMeasermentInfoByClickNumber(strClick).isEmpty());
}

// Dragging an ROI with the mouse in the image view: once the button is released the open
// measurements window shows the values of the ROI where it now lies, without Refresh.
TEST_F(ApplicationRelays, RoiDraggedInView_MeasurementsWindowFollows)
{
    const QString strClick = QStringLiteral("RELAY0000000000009");
    CHXSImageWindow* pWindow = open(strClick);
    ASSERT_NE(pWindow, nullptr);
    CHXSImageView* pView = pWindow->getImageView();
    ASSERT_NE(pView, nullptr);
    pWindow->resize(420, 420);
    QTest::qWait(100);
    // The ROI over the bright spot in the middle of the image.
    ASSERT_GT(pView->getViewWidth(), 200.0f) << "the view is too small to drag in";
    CROIBase* pRoi = draw(pWindow, 181, 181);
    ASSERT_NE(pRoi, nullptr);
    getApp()->makeMeasurements(true);
    QApplication::processEvents();
    CHXSROIMeasurementsDlg* pMeasurements = getApp()->getMeasurementsWnd();
    ASSERT_NE(pMeasurements, nullptr);
    const auto rowValues = [pMeasurements, &strClick]() {
        QStringList lstValues;
        QTableWidget* pTable = pMeasurements->m_pROIMeasTW;
        for (int r = 0; r < pTable->rowCount(); ++r) {
            if (!pTable->item(r, 0) || pTable->item(r, 0)->text() != strClick)
                continue;
            for (int c = 2; c < pTable->columnCount(); ++c)
                lstValues << (pTable->item(r, c) ? pTable->item(r, c)->text() : QString());
        }
        return lstValues;
    };
    const QStringList before = rowValues();
    ASSERT_FALSE(before.isEmpty());

    // Press on the ROI's outline, drag it well off the spot, release. ROIs lie in object units,
    // 362 across the image; the view shows the image in its own units.
    double x0 = 0.0, y0 = 0.0;
    pRoi->getCenterPos(x0, y0);
    const double dScale = pView->getViewWidth() / 362.0;
    const QPoint from = apptest::viewPointToWidget(pView, (x0 + 20) * dScale, y0 * dScale);
    const QPoint to = apptest::viewPointToWidget(pView, (x0 + 120) * dScale, (y0 - 90) * dScale);
    ASSERT_GT((to - from).manhattanLength(), 40);
    pWindow->getDataset()->roiManager()->deselectAllObjects();
    apptest::sendMouse(pView, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i)
        apptest::sendMouse(pView, QEvent::MouseMove, from + (to - from) * i / 5, Qt::LeftButton);
    apptest::sendMouse(pView, QEvent::MouseButtonRelease, to, Qt::NoButton);
    double x1 = 0.0, y1 = 0.0;
    pRoi->getCenterPos(x1, y1);
    ASSERT_FALSE(x0 == x1 && y0 == y1) << "the drag did not move the ROI";
    QApplication::processEvents();
    EXPECT_NE(rowValues(), before) << "the measurements window still shows the values before the move";
    EXPECT_FALSE(pRoi->isROIDirty());
}
