// The program's tool palette and image information window with real image windows: what File >
// Open shows, what the palettes change in the window and its dataset, the View menu entries, and
// the palette's life when the last window closes.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "clickinfo/HXSClickPalette.h"
#include "mainmenu/HXSMainMenu.h"
#include "palettes/HXSAdjustPalette.h"
#include "roitools/HXSROIToolsMain.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/plugin/HXSPalette.h"
#include "hxcore/plugin/HXSScrollView.h"
#include "hxcore/plugin/HXSToolInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the running application through real image and sequence windows and reads the outcome
// back from palettes, datasets and grabbed pictures. A test opens generated data, makes its window
// the active one, acts on a palette control or menu action, and compares with values taken just
// before. The application object and its palettes are shared through getApp(), so state can carry
// over from one test to the next. For that reason the fixture closes data windows on both sides of
// a test, and the tests measure differences instead of relying on a fresh program.
class PaletteWiring : public ::testing::Test {
protected:
    // Data windows left open by other tests in the process would influence which palettes are
    // visible, so they are closed here too and not just in TearDown.
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is generated
        // into a folder that could not be created. TearDown still runs.
        ASSERT_TRUE(m_oDir.isValid());
    }
    // Runs before the fixture's members are destroyed: the windows are closed while m_oDir and the
    // files they were opened from still exist.
    void TearDown() override { apptest::closeAllDataWindows(); }

    /// Opens a generated acquisition through File > Open's dispatch and makes its window active.
    CHXSImageWindow* open(const QString& strClick)
    {
        CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(m_oDir.path(), strClick, 32, true);
        // The tests change palette controls without naming a window, so the opened window has to
        // be the active one. A null result skips this and goes back to the caller, whose ASSERT_NE
        // ends the test.
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        return pWindow;
    }

    static CHXSToolPalette* palette() { return getApp()->getToolPalette(); }
    static QAction* action(const char* pszName) { return CHXUtilityFns::getAction(QString::fromLatin1(pszName)); }

    QTemporaryDir m_oDir;
};

} // namespace

TEST_F(PaletteWiring, Open_Acquisition_ToolPaletteShownTopRightWithItsPages)
{
    ASSERT_NE(open(QStringLiteral("PALW00000000000001")), nullptr);
    CHXSToolPalette* pPalette = palette();
    ASSERT_NE(pPalette, nullptr);
    EXPECT_EQ(getApp()->getToolPalette(), pPalette) << "made once";
    // The palette may come up on a later pass of the event loop, so visibility is polled before
    // its frame geometry is read.
    ASSERT_TRUE(apptest::waitFor([pPalette] { return pPalette->isVisible(); }));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // On an available area of 1920 x 1080 starting at 0, right() is 1919, so the frame must reach
    // at least x = 1899 and its top must lie above y = 270.
    EXPECT_GE(pPalette->frameGeometry().right(), screen.right() - 20);
    EXPECT_LT(pPalette->frameGeometry().top(), screen.height() / 4);

    QStringList titles;
    // isHidden() reads the page's own flag, so a page that is merely scrolled out of sight still
    // counts, while null entries and pages switched off do not.
    for (CHXSPalette* pPage : pPalette->getScrollView()->getChildList()) {
        if (pPage && !pPage->isHidden())
            titles << pPage->windowTitle();
    }
    // A lower bound leaves room for additional pages, such as a plug-in's palette.
    EXPECT_GE(titles.size(), 3) << titles.join(QLatin1Char(',')).toStdString();

    // Escape does not close the palette.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent() delivers at once and does not take ownership, so the same stack event can go to
    // both widgets. The event loop then runs once, so that a close that was merely posted would
    // show.
    QCoreApplication::sendEvent(pPalette, &escape);
    QCoreApplication::sendEvent(pPalette->getScrollView(), &escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pPalette->isVisible());
}

TEST_F(PaletteWiring, CloseLastWindow_PaletteAndImageInformationHidden)
{
    ASSERT_NE(open(QStringLiteral("PALW00000000000002")), nullptr);
    ASSERT_TRUE(apptest::waitFor([] { return palette()->isVisible(); }));
    // Shown by hand, because the last check would pass without proving anything if this window had
    // not been visible before the close.
    getApp()->getClickInfoBrowser()->show();
    apptest::closeAllDataWindows();
    EXPECT_FALSE(palette()->isVisible());
    EXPECT_FALSE(getApp()->getClickInfoBrowser()->isVisible());
}

TEST_F(PaletteWiring, ColorTableOnThePalette_ReachesTheActiveWindowsDataset)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("PALW00000000000003"));
    ASSERT_NE(pWindow, nullptr);
    CHXSDataset* pDataset = pWindow->getDataset();
    CHXSAdjustPalette* pAdjust = palette()->getImageAdjustPalette();
    ASSERT_NE(pAdjust, nullptr);
    QComboBox* pTables = pAdjust->colorTableComboBox();
    ASSERT_NE(pTables, nullptr);
    ASSERT_GT(pTables->count(), 1);
    const int nBefore = pDataset->getToolInfo()->getImageAdjust()->nColorTable;
    // grab() renders the widget into a pixmap, so the picture does not depend on what covers the
    // window on the screen.
    const QImage before = pWindow->grab().toImage();

    // Picks an index that differs from the current one: 0 gives 1, and 4 gives 0. Index 1 exists
    // because the count was asserted to be above 1.
    const int nOther = pTables->currentIndex() == 0 ? 1 : 0;
    pTables->setCurrentIndex(nOther);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the signal is emitted by hand.
    emit pTables->activated(nOther);
    QCoreApplication::processEvents();

    EXPECT_NE(pDataset->getToolInfo()->getImageAdjust()->nColorTable, nBefore);
    // The colour table is held both by the dataset and by its tool info record; a change has to
    // reach both.
    EXPECT_EQ(static_cast<int>(pDataset->getColorTable()), pDataset->getToolInfo()->getImageAdjust()->nColorTable);
    const QImage after = pWindow->grab().toImage();
    EXPECT_NE(before, after) << "the picture follows the colour table";
}

TEST_F(PaletteWiring, CircleMenuThree_ThreeRoisInTheActiveWindow)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("PALW00000000000004"));
    ASSERT_NE(pWindow, nullptr);
    CHXSROIToolsMain* pRoiTools = palette()->getROIToolPalette();
    ASSERT_NE(pRoiTools, nullptr);
    QAction* pThree = nullptr;
    for (QAction* pAction : pRoiTools->circleMenu()->actions()) {
        if (pAction->text() == QLatin1String("3"))
            pThree = pAction;
    }
    ASSERT_NE(pThree, nullptr);
    // The expectation is relative, so ROIs that the window already has do not matter.
    const int nBefore = pWindow->getDataset()->roiManager()->roiCount();
    pThree->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(pWindow->getDataset()->roiManager()->roiCount(), nBefore + 3);
}

TEST_F(PaletteWiring, ViewMenu_ImageInformation_EnabledShownAtTopLeftWithTheRecords)
{
    const QString click = QStringLiteral("PALW00000000000005");
    ASSERT_NE(open(click), nullptr);
    // Stands in for opening the menu: the entries' enabled state and ticks are read after this
    // signal.
    emit getApp()->getMainMenu()->getMenu(QStringLiteral("View"))->aboutToShow();
    QAction* pItem = action("Image Information");
    ASSERT_NE(pItem, nullptr);
    EXPECT_TRUE(pItem->isEnabled());
    EXPECT_TRUE(action("Tool Palette")->isEnabled());
    EXPECT_TRUE(pItem->isCheckable());

    // trigger() flips the tick of a checkable action. Starting unticked makes the result certain;
    // from a ticked state the same call would hide the window.
    pItem->setChecked(false);
    pItem->trigger(); // ticks it and runs the command
    CHXSClickPalette* pClickInfo = getApp()->getClickInfoBrowser();
    ASSERT_NE(pClickInfo, nullptr);
    EXPECT_TRUE(pClickInfo->isVisible());
    EXPECT_EQ(pClickInfo->pos(), QPoint(0, 70));
    QStringList listed;
    for (int i = 0; i < pClickInfo->clickCombo()->count(); ++i)
        listed << pClickInfo->clickCombo()->itemText(i);
    EXPECT_TRUE(listed.contains(click)) << listed.join(QLatin1Char(',')).toStdString();

    // The tick is refreshed from the menu signal again and must agree with the visible window,
    // since the next trigger() relies on it to untick.
    emit getApp()->getMainMenu()->getMenu(QStringLiteral("View"))->aboutToShow();
    EXPECT_TRUE(pItem->isChecked());
    pItem->trigger(); // unticks it
    EXPECT_FALSE(pClickInfo->isVisible());
}

TEST_F(PaletteWiring, MaximumTypedOnTheAdjustPalette_ReachesTheWindowsRecordAndPicture)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("PALW00000000000006"));
    ASSERT_NE(pWindow, nullptr);
    CHXSDataset* pDataset = pWindow->getDataset();
    SImageAdjust* pAdjust = pDataset->getToolInfo()->getImageAdjust();

    // The maximum typed on the adjust palette becomes the window's display maximum.
    CHXSAdjustPalette* pAdjustPalette = palette()->getImageAdjustPalette();
    // A disabled button ignores click(), so it is clicked just when it can react; the enabled
    // maximum box asserted below is what the test needs.
    if (pAdjustPalette->manualRadioButton()->isEnabled())
        pAdjustPalette->manualRadioButton()->click();
    QDoubleSpinBoxEx* pMax = pAdjustPalette->maxSpinBox();
    ASSERT_NE(pMax, nullptr);
    ASSERT_TRUE(pMax->isEnabled());
    const QImage before = pWindow->grab().toImage();
    // pAdjust points at the live record that the typing changes, so the old maximum is copied
    // first.
    const double dMaxBefore = pAdjust->dScaleMax;
    // Halfway between minimum and maximum, cut to a whole number so that no decimal separator is
    // typed: 100 and 1001 give 550. A range as narrow as 0 to 1 gives 0, and the assertion below
    // stops the test.
    const double dTarget = static_cast<int>(pAdjust->dScaleMin + (pAdjust->dScaleMax - pAdjust->dScaleMin) / 2.0);
    ASSERT_GT(dTarget, pAdjust->dScaleMin);
    // Typed as the user does: select the text, type the value, Return.
    pMax->setFocus();
    // Without the selection the digits would be inserted into the old text instead of replacing
    // it.
    pMax->selectAll();
    QTest::keyClicks(pMax, QString::number(static_cast<int>(dTarget)));
    QTest::keyClick(pMax, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The palette sends every keystroke; what the window ends with is what the palette shows.
    EXPECT_LT(pAdjust->dScaleMax, dMaxBefore);
    EXPECT_NEAR(pAdjust->dScaleMax, pMax->value(), 1.0);
    EXPECT_NE(pWindow->grab().toImage(), before) << "a lower maximum brightens the overlay";
}

TEST_F(PaletteWiring, OpenSequence_PaletteFollowsTheSequenceWindowAndImageInformationNamesIt)
{
    QList<hxacqgen::AcquisitionSpec> specs;
    for (int i = 1; i <= 2; ++i) {
        hxacqgen::AcquisitionSpec spec;
        // Pads the counter to two digits, giving PALSEQ01 and PALSEQ02.
        spec.strClickNumber = QStringLiteral("PALSEQ%1").arg(i, 2, 10, QLatin1Char('0'));
        spec.nSize = 16;
        specs << spec;
    }
    const QString folder = hxacqgen::writeSequence(m_oDir.path(), QStringLiteral("PALSEQ"), specs);
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/SequenceInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    // first() needs a filled list, and a size of exactly one also shows that no sequence of an
    // earlier test is still loaded.
    ASSERT_EQ(CHXSSequenceDataset::loadedSequences().size(), 1);
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(CHXSSequenceDataset::loadedSequences().first());
    ASSERT_NE(pWindow, nullptr);
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    ASSERT_TRUE(apptest::waitFor([] { return palette()->isVisible(); }));

    QComboBox* pSequences = getApp()->getClickInfoBrowser()->sequenceCombo();
    QStringList listed;
    for (int i = 0; i < pSequences->count(); ++i)
        listed << pSequences->itemText(i);
    EXPECT_TRUE(listed.contains(QStringLiteral("PALSEQ"))) << listed.join(QLatin1Char(',')).toStdString();
}
