// Planar spectral Analyze in the program with its own plug-in, and the user's input given through
// the X server while the run serves its events: before the run's long process refuses the input,
// it puts the filter images into photon units with a hint painted first, and what the user gives
// at that turn (a second click on Analyze) is not taken in the middle of the run, which ends as it
// ends when left alone.

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXSpectralGenerator.h"
#include "ProgramWithPluginsTest.h"
#include "toolpalette/HXSToolPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtest/ProgramData.h"
#include "hxtest/WindowSystemInput.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

const QString kPalette = QStringLiteral("Planar Spectral Imaging");

class SpectralAnalyzeInput : public apptest::ProgramWithPluginsTest {
protected:
    void SetUp() override
    {
        apptest::ProgramWithPluginsTest::SetUp();
        // The optical data library the palette reads its tissues and spectra from.
        ASSERT_TRUE(hxtest::installProgramData());
        // The palette is offered to a user with the Advanced Option.
        m_bWasAdvanced = CHXPreference::getSettings()->getCustomizeInfo()->m_bAdvancedOption;
        CHXPreference::getSettings()->getCustomizeInfo()->m_bAdvancedOption = true;
        loadProgramPlugins({QStringLiteral("libhxspectral.so")});
        // The program's own status progress bar, which the run's long process uses.
        m_pPreviousBar = CHXProcess::getStatusProgressBar();
        ASSERT_TRUE(getApp()->initStatusProgressBar());
        m_pBar = CHXProcess::getStatusProgressBar();
        QWidget* pMain = getApp()->getMacToolBarFrame();
        ASSERT_NE(pMain, nullptr);
        pMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pMain, 10000));
        // Every box is answered No (the user saves nothing) and kept.
        m_oBoxes.setInterval(5);
        QObject::connect(&m_oBoxes, &QTimer::timeout, [this] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox || !pBox->isVisible())
                return;
            m_lstBoxes << pBox->text();
            for (QMessageBox::StandardButton eButton : {QMessageBox::No, QMessageBox::Ok}) {
                if (QAbstractButton* pButton = pBox->button(eButton)) {
                    pButton->click();
                    return;
                }
            }
            pBox->close();
        });
        m_oBoxes.start();
    }
    void TearDown() override
    {
        hxtoolkit::setEventTurnHook({});
        apptest::closeAllDataWindows();
        m_oBoxes.stop();
        apptest::ProgramWithPluginsTest::TearDown();
        CHXProcess::setProcessEndingState(-1);
        CHXProcess::setProgressBar(m_pPreviousBar.data());
        delete m_pBar.data();
        CHXPreference::getSettings()->getCustomizeInfo()->m_bAdvancedOption = m_bWasAdvanced;
    }

    /// What a run works on: the sequence, its window, its first image, which holds "ROI 1", and
    /// the palette's Analyze button and results list.
    struct RunSetting {
        CHXSSequenceDataset* pSequence = nullptr;
        CHXSSequenceWindow* pWindow = nullptr;
        CHXSDataset* pFirst = nullptr;
        QPushButton* pAnalyze = nullptr;
        QTreeWidget* pResults = nullptr;
    };

    /// Which ROIs of the first image a run analyses.
    enum class Rois {
        One, ///< "ROI 1", a measurement circle on the spot, chosen alone
        Two, ///< "All": "ROI 1" and "ROI 2", a second circle beside the spot
    };

    /// A planar spectral sequence of four filters with click numbers from \a strPrefix, opened in
    /// its window as File > Open opens it, and the palette shown for it on top of the program's
    /// windows: the ROIs of the first image that \a eRois names, chosen as the ROI list chooses
    /// them, every filter chosen, the Analyze page shown, and the images in counts, as the sequence
    /// window's Units box sets them, so that a run puts them into photon units first.
    /// \a beforeActivation runs once the window is shown, before it is made the active one.
    void prepareRun(const QString& strPrefix, const QString& strName, RunSetting& oRun, Rois eRois = Rois::One,
                    const std::function<void(CHXSSequenceWindow*)>& beforeActivation = {})
    {
        hxacqgen::PlanarSpectralSpec oSpec;
        oSpec.strClickPrefix = strPrefix;
        const QString strFolder = hxacqgen::writePlanarSpectralSequence(m_oDir.path(), strName, oSpec);
        ASSERT_FALSE(strFolder.isEmpty());
        CHXSSequenceDataset* pSequence = openRecord(strFolder);
        ASSERT_NE(pSequence, nullptr);
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        ASSERT_NE(pWindow, nullptr);
        getApp()->getWorkSpace()->showWindow(pWindow, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 10000));
        if (beforeActivation) {
            beforeActivation(pWindow);
            if (HasFatalFailure())
                return;
        }
        activate(pWindow);

        // The palette in the tool palette, on top of the program's windows.
        QWidget* pPalette = paletteNamed(kPalette);
        ASSERT_NE(pPalette, nullptr);
        CHXSToolPalette* pTools = getApp()->getToolPalette();
        ASSERT_NE(pTools, nullptr);
        if (!pTools->isVisible())
            pTools->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pTools, 10000));
        pTools->expandPalette(pPalette);
        ASSERT_TRUE(apptest::waitFor([pPalette] { return pPalette->isVisible(); }, 10000)) << "the palette is not shown";
        auto* pAnalyze = pPalette->findChild<QPushButton*>(QStringLiteral("m_pAnalyzeROIBtn"));
        auto* pROI = pPalette->findChild<QLabel*>(QStringLiteral("m_plblROI"));
        auto* pImage = pPalette->findChild<QLabel*>(QStringLiteral("m_pImageLabel"));
        auto* pFilters = pPalette->findChild<QTreeWidget*>(QStringLiteral("m_pSeqWavelengthsLV"));
        auto* pResults = pPalette->findChild<QTreeWidget*>(QStringLiteral("m_pSpectralResultsLV"));
        ASSERT_TRUE(pAnalyze && pROI && pImage && pFilters && pResults);
        ASSERT_GE(pFilters->topLevelItemCount(), 2);

        CHXSDataset* pFirst = pSequence->getDataset(pSequence->getClickNumbers().value(0));
        ASSERT_TRUE(pFirst && pFirst->roiManager());
        pFirst->roiManager()->createFreeHandCircleRectROI(0x10000001L, 131, 131, 231, 231);
        if (eRois == Rois::Two)
            pFirst->roiManager()->createFreeHandCircleRectROI(0x10000001L, 260, 260, 340, 340);
        QStringList lstNames;
        pFirst->roiManager()->getAllROINames(&lstNames);
        ASSERT_TRUE(lstNames.contains(QStringLiteral("ROI 1"))) << lstNames.join(QLatin1String(", ")).toStdString();
        if (eRois == Rois::Two) {
            ASSERT_TRUE(lstNames.contains(QStringLiteral("ROI 2"))) << lstNames.join(QLatin1String(", ")).toStdString();
        }
        const QString strChoice = eRois == Rois::One ? QStringLiteral("ROI 1") : QStringLiteral("All");
        // The ROI list's menu as it opens over the sequence window: a menu of each image's ROIs.
        auto* pROIList = pPalette->findChild<QPushButton*>(QStringLiteral("m_pROIListBtn"));
        ASSERT_TRUE(pROIList && pROIList->menu());
        ASSERT_TRUE(QMetaObject::invokeMethod(pROIList->menu(), "aboutToShow"));
        QAction* pChoice = nullptr;
        for (QAction* pItem : pROIList->menu()->actions())
            if (pItem->menu() && pItem->menu()->title() == pFirst->getClickNumber())
                for (QAction* pName : pItem->menu()->actions())
                    if (pName->text() == strChoice)
                        pChoice = pName;
        ASSERT_NE(pChoice, nullptr) << "the ROI list does not offer " << strChoice.toStdString() << " of the first image";
        pChoice->trigger();
        ASSERT_EQ(pROI->text(), strChoice);
        ASSERT_EQ(pImage->text(), QStringLiteral("Imageset : ") + pFirst->getClickNumber());
        pFilters->selectAll();
        // The palette's Analyze page, as a click on its tab shows it.
        auto* pPages = pPalette->findChild<QTabWidget*>(QStringLiteral("spimTabWidget"));
        ASSERT_NE(pPages, nullptr);
        pPages->setCurrentIndex(0);
        ASSERT_EQ(pPages->tabText(0), QStringLiteral("Analyze"));
        pWindow->changeSeqWindowUnit(HXS_UNIT_COUNTS);
        ASSERT_EQ(pFirst->getUnit(), HXS_UNIT_COUNTS);
        pResults->clear();

        pTools->raise();
        QApplication::processEvents();
        ASSERT_TRUE(pAnalyze->isVisible() && pAnalyze->isEnabled());
        oRun.pSequence = pSequence;
        oRun.pWindow = pWindow;
        oRun.pFirst = pFirst;
        oRun.pAnalyze = pAnalyze;
        oRun.pResults = pResults;
    }

    /// The sequence's results and its images' unit are the run's: the user saves nothing.
    static void leaveUnsaved(CHXSSequenceDataset* pSequence)
    {
        pSequence->setModified(false);
        for (CHXSDataset* pDataset : pSequence->getDatasets())
            pDataset->setModified(false);
    }

    bool m_bWasAdvanced = false;
    QTimer m_oBoxes;
    QStringList m_lstBoxes;
    QPointer<CHXSStatusProgressBar> m_pPreviousBar;
    QPointer<CHXSStatusProgressBar> m_pBar;
};

} // namespace

// A planar spectral sequence of four filters in counts, "ROI 1" on the spot of the first image,
// every filter chosen, Analyze clicked; at the run's first turn, the one that paints the hint about
// the change to photon units, the user clicks Analyze again, through the X server. That click is
// not taken while the run works (it would start a second run inside the first, which then asks
// whether to save the second one's result): the run ends with its one result row and no box, and
// no Analyze is taken from inside it.
TEST_F(SpectralAnalyzeInput, AnalyzeClickedAgainAtTheUnitHint_NotTakenWhileTheRunWorks)
{
    RunSetting oRun;
    prepareRun(QStringLiteral("SPIHELD01"), QStringLiteral("SpiHeld"), oRun);
    if (HasFatalFailure())
        return;
    QPushButton* pAnalyze = oRun.pAnalyze;
    QTreeWidget* pResults = oRun.pResults;
    CHXSDataset* pFirst = oRun.pFirst;
    // An Analyze taken from inside a turn of event serving is taken in the middle of a run.
    int nTakenInRun = 0;
    const QMetaObject::Connection oClicked = QObject::connect(pAnalyze, &QPushButton::clicked, [&nTakenInRun] {
        if (hxtoolkit::eventTurnDepth() > 0)
            ++nTakenInRun;
    });
    bool bActed = false;
    hxtoolkit::setEventTurnHook([&bActed, pAnalyze] {
        if (bActed)
            return;
        bActed = true;
        EXPECT_TRUE(hxtest::clickAsTheUser(pAnalyze)) << "the click did not reach the program";
    });
    m_lstBoxes.clear();
    pAnalyze->click();
    hxtoolkit::setEventTurnHook({});
    const QStringList lstBoxesInRun = m_lstBoxes;
    const int nRows = pResults->topLevelItemCount();
    const EDISPLAYUNIT eUnit = pFirst->getUnit();

    ASSERT_TRUE(bActed) << "the run served no events";
    EXPECT_EQ(nTakenInRun, 0) << "the second Analyze was taken while the run worked";
    EXPECT_TRUE(lstBoxesInRun.isEmpty()) << lstBoxesInRun.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(nRows, 1);
    EXPECT_EQ(eUnit, HXS_UNIT_RADIANCE);
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    EXPECT_TRUE(CHXUtilityFns::canClose());
    // Whatever the X server still holds of the click is taken, or was refused, now that the run
    // has ended.
    QApplication::processEvents();
    QObject::disconnect(oClicked);
    leaveUnsaved(oRun.pSequence);
}

// The run over two ROIs with the first image's own window shown beside the sequence window. The run
// reads its members until it has ended, so it holds closing back meanwhile, and it holds the user's
// input from its long process on. At its poll for the Abort before the second ROI the user clicks
// the status bar's Abort, which gives the input back, and at once closes the first image's window
// by the window manager, through the X server, as a click on its close button does: the close
// comes while closing is still held back. A member's window only hides on its close and frees
// nothing, but it stays shown until the run has ended (stopped by the Abort); then the same close
// hides it, its dataset still the sequence's.
// (A close given at the run's first turn waits there with the rest of the user's input, and comes
// at the first poll, while the long process has the input disabled, where the window refuses every
// close.)
TEST_F(SpectralAnalyzeInput, MembersWindowClosedByTheWindowManagerRightAfterTheAbort_ShownUntilTheRunEnds_ThenItHides)
{
    RunSetting oRun;
    QPointer<CHXSImageWindow> pMember;
    prepareRun(QStringLiteral("SPIMEMB01"), QStringLiteral("SpiMember"), oRun, Rois::Two,
               [&pMember](CHXSSequenceWindow* pWindow) {
                   // The first image's window, shown as the sequence window shows a member's.
                   CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
                   const QString strFirst = pSequence->getClickNumbers().value(0);
                   pWindow->doShowWindows(QStringList{strFirst}, false);
                   pMember = CHXSImageWindow::getImageWindow(pSequence->getDataset(strFirst));
                   ASSERT_FALSE(pMember.isNull()) << "the member's window did not open";
                   ASSERT_TRUE(QTest::qWaitForWindowExposed(pMember, 10000));
               });
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(pMember && pMember->isVisible());
    QWidget* pAbort = m_pBar ? m_pBar->findChild<QWidget*>(QStringLiteral("m_pCancel")) : nullptr;
    ASSERT_NE(pAbort, nullptr);

    int nTurns = 0;
    int nPolls = 0;
    bool bSent = false;
    QString strHidden;
    hxtoolkit::setEventTurnHook([&] {
        ++nTurns;
        if (strHidden.isEmpty() && (!pMember || !pMember->isVisible()))
            strHidden = QStringLiteral("gone or hidden at turn %1").arg(nTurns);
        // The polls for the Abort: the turns of the long process, which serve the user's input.
        if (bSent || !pMember || !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_SPECTRAL_ROI)
            || !hxtoolkit::turnServesUserInput() || ++nPolls < 2)
            return;
        bSent = true;
        ASSERT_TRUE(pAbort->isVisible() && pAbort->isEnabled()) << "the Abort is not offered";
        QTest::mouseClick(pAbort, Qt::LeftButton);
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction()) << "the Abort did not give the input back";
        EXPECT_TRUE(hxtest::closeAsTheWindowManager(pMember)) << "the close did not reach the program";
    });
    m_lstBoxes.clear();
    oRun.pAnalyze->click();
    hxtoolkit::setEventTurnHook({});
    const bool bShownAtEnd = pMember && pMember->isVisible();
    const QStringList lstBoxesInRun = m_lstBoxes;

    ASSERT_TRUE(bSent) << "the run made " << nPolls << " poll(s) for the Abort in " << nTurns << " turns";
    EXPECT_EQ(strHidden, QString()) << "the member's window went while the run worked";
    EXPECT_TRUE(bShownAtEnd) << "the member's window was hidden before the run ended";
    EXPECT_TRUE(lstBoxesInRun.isEmpty()) << lstBoxesInRun.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY));
    EXPECT_TRUE(CHXUtilityFns::canClose());

    // The run has ended: the same close hides the window, and its dataset stays with the sequence.
    ASSERT_FALSE(pMember.isNull());
    EXPECT_TRUE(hxtest::closeAsTheWindowManager(pMember)) << "the close did not reach the program";
    EXPECT_TRUE(apptest::waitFor([&pMember] { return !pMember || !pMember->isVisible(); }, 30000))
        << "the close was not taken once the run had ended";
    EXPECT_EQ(CHXSDataset::getDataset(oRun.pFirst->getClickNumber()), oRun.pFirst);
    leaveUnsaved(oRun.pSequence);
}

// Two planar spectral sequences open, the run on the first; at the run's first turn the user makes
// the second sequence's window active (a click on its title bar, which the window manager gives
// also while the run holds the input). The run reads its sequence's identifier after every turn
// and keeps the result under it: the palette stays on the run's sequence until the run has ended,
// the run makes its one row, and then the palette follows the window active, the second sequence.
TEST_F(SpectralAnalyzeInput, OtherSequenceMadeActiveAtTheRunsFirstTurn_FollowedOnceTheRunHasEnded)
{
    RunSetting oOther;
    prepareRun(QStringLiteral("SPIOTHER01"), QStringLiteral("SpiOther"), oOther);
    if (HasFatalFailure())
        return;
    RunSetting oRun;
    prepareRun(QStringLiteral("SPIRUN01"), QStringLiteral("SpiRun"), oRun);
    if (HasFatalFailure())
        return;
    QWidget* pPalette = paletteNamed(kPalette);
    ASSERT_NE(pPalette, nullptr);
    auto* pSequenceLabel = pPalette->findChild<QLabel*>(QStringLiteral("m_pSequenceLabel"));
    ASSERT_NE(pSequenceLabel, nullptr);
    const QString strRunSequence = oRun.pSequence->getSequenceID();
    const QString strOtherSequence = oOther.pSequence->getSequenceID();
    ASSERT_TRUE(pSequenceLabel->text().contains(strRunSequence)) << pSequenceLabel->text().toStdString();

    bool bActed = false;
    QStringList lstShownInRun;
    CHXSSequenceWindow* pOtherWindow = oOther.pWindow;
    hxtoolkit::setEventTurnHook([&] {
        if (bActed) {
            lstShownInRun << pSequenceLabel->text();
            return;
        }
        bActed = true;
        pOtherWindow->raise();
        pOtherWindow->activateWindow();
        QApplication::setActiveWindow(pOtherWindow);
    });
    m_lstBoxes.clear();
    oRun.pAnalyze->click();
    hxtoolkit::setEventTurnHook({});
    const QString strShownAtTheEnd = pSequenceLabel->text();
    const int nRows = oRun.pResults->topLevelItemCount();

    ASSERT_TRUE(bActed) << "the run served no events";
    for (const QString& strShown : qAsConst(lstShownInRun))
        EXPECT_TRUE(strShown.contains(strRunSequence)) << "the palette followed another sequence during the run: "
                                                       << strShown.toStdString();
    EXPECT_TRUE(strShownAtTheEnd.contains(strRunSequence)) << strShownAtTheEnd.toStdString();
    EXPECT_EQ(nRows, 1);
    EXPECT_TRUE(m_lstBoxes.isEmpty()) << m_lstBoxes.join(QLatin1Char('\n')).toStdString();
    // Once the run has ended, the window made active is followed.
    EXPECT_TRUE(apptest::waitFor([&] { return pSequenceLabel->text().contains(strOtherSequence); }, 10000))
        << pSequenceLabel->text().toStdString();
    leaveUnsaved(oRun.pSequence);
    leaveUnsaved(oOther.pSequence);
}
