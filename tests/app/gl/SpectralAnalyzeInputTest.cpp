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
    hxacqgen::PlanarSpectralSpec oSpec;
    oSpec.strClickPrefix = QStringLiteral("SPIHELD01");
    const QString strFolder = hxacqgen::writePlanarSpectralSequence(m_oDir.path(), QStringLiteral("SpiHeld"), oSpec);
    ASSERT_FALSE(strFolder.isEmpty());
    CHXSSequenceDataset* pSequence = openRecord(strFolder);
    ASSERT_NE(pSequence, nullptr);
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_NE(pWindow, nullptr);
    getApp()->getWorkSpace()->showWindow(pWindow, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 10000));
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

    // "ROI 1", a measurement circle on the spot of the first image, chosen as the ROI list
    // chooses it, and every filter.
    CHXSDataset* pFirst = pSequence->getDataset(pSequence->getClickNumbers().value(0));
    ASSERT_TRUE(pFirst && pFirst->roiManager());
    pFirst->roiManager()->createFreeHandCircleRectROI(0x10000001L, 131, 131, 231, 231);
    QStringList lstNames;
    pFirst->roiManager()->getAllROINames(&lstNames);
    ASSERT_TRUE(lstNames.contains(QStringLiteral("ROI 1"))) << lstNames.join(QLatin1String(", ")).toStdString();
    // The ROI list's menu as it opens over the sequence window: a menu of each image's ROIs.
    auto* pROIList = pPalette->findChild<QPushButton*>(QStringLiteral("m_pROIListBtn"));
    ASSERT_TRUE(pROIList && pROIList->menu());
    ASSERT_TRUE(QMetaObject::invokeMethod(pROIList->menu(), "aboutToShow"));
    QAction* pChoice = nullptr;
    for (QAction* pItem : pROIList->menu()->actions())
        if (pItem->menu() && pItem->menu()->title() == pFirst->getClickNumber())
            for (QAction* pName : pItem->menu()->actions())
                if (pName->text() == QLatin1String("ROI 1"))
                    pChoice = pName;
    ASSERT_NE(pChoice, nullptr) << "the ROI list does not offer ROI 1 of the first image";
    pChoice->trigger();
    ASSERT_EQ(pROI->text(), QStringLiteral("ROI 1"));
    ASSERT_EQ(pImage->text(), QStringLiteral("Imageset : ") + pFirst->getClickNumber());
    pFilters->selectAll();
    // The palette's Analyze page, as a click on its tab shows it.
    auto* pPages = pPalette->findChild<QTabWidget*>(QStringLiteral("spimTabWidget"));
    ASSERT_NE(pPages, nullptr);
    pPages->setCurrentIndex(0);
    ASSERT_EQ(pPages->tabText(0), QStringLiteral("Analyze"));
    // The images in counts, as the sequence window's Units box sets them: the run puts them into
    // photon units first.
    pWindow->changeSeqWindowUnit(HXS_UNIT_COUNTS);
    ASSERT_EQ(pFirst->getUnit(), HXS_UNIT_COUNTS);
    pResults->clear();

    pTools->raise();
    QApplication::processEvents();
    ASSERT_TRUE(pAnalyze->isVisible() && pAnalyze->isEnabled());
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
    pSequence->setModified(false);
    for (CHXSDataset* pDataset : pSequence->getDatasets())
        pDataset->setModified(false);
}
