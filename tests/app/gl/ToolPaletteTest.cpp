// The floating tool palette: its five palettes in the stack, the choice of palettes for the kind
// of the active window, the announcements of tabs to the plug-in palettes, its height from the
// shown palettes, its place at the screen's top right and the relays of the tool-state records.

#include "toolpalette/HXSToolPalette.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "palettes/HXSAdjustPalette.h"
#include "palettes/HXSCorrectionPalette.h"
#include "palettes/HXSImageInfoPalette.h"
#include "roitools/HXSROIToolsMain.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "mainmenu/HXSMainMenu.h"
#include "measconfig/MeasAutoRoiSettingsWidget.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxcore/windows/HXSImageWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Gives each test a dock of its own in a program that has its windows up but no data window open.
// The tests hand facts or records straight to this dock, so no result depends on which window an
// earlier test left active.
class ToolPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's windows have to exist before the dock is built, and leftover data windows
        // are closed first. A failed assertion in SetUp makes gtest skip the test body, so no test
        // runs on a dock that was not initialised.
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        m_pDock = std::make_unique<CHXSToolPalette>(QStringLiteral("Tool Palette"), nullptr);
        ASSERT_EQ(m_pDock->initInstance(), 0);
    }

    /// Whether the stack shows the palette holding \a pContent.
    bool shown(QWidget* pContent) const
    {
        CHXSPalette* pPalette = m_pDock->getScrollView()->paletteOf(pContent);
        return pPalette && !pPalette->isHidden();
    }

    // Built without a Qt parent, so this pointer is the sole owner and the dock goes with the
    // fixture.
    std::unique_ptr<CHXSToolPalette> m_pDock;
};

} // namespace

TEST_F(ToolPalette, InitInstance_StacksTheFourPagesInOrder)
{
    CHXSScrollView* pStack = m_pDock->getScrollView();
    ASSERT_NE(pStack, nullptr);
    EXPECT_EQ(pStack->getIndex(m_pDock->getImageAdjustPalette()), 0);
    EXPECT_EQ(pStack->getIndex(m_pDock->getROIToolPalette()), 1);
    EXPECT_EQ(pStack->getIndex(m_pDock->getCorrectionPalette()), 2);
    EXPECT_EQ(pStack->getIndex(m_pDock->getImageInfoPalette()), 3);
    // Equal minimum and maximum fix the width at 315, the same number the top-right position test
    // subtracts from the screen width.
    EXPECT_EQ(m_pDock->minimumWidth(), 315);
    EXPECT_EQ(m_pDock->maximumWidth(), 315);
    EXPECT_EQ(m_pDock->widget(), pStack);
}

TEST_F(ToolPalette, ApplyPaletteChoice_KindsOfWindow_ShowTheirPalettes)
{
    // One row of the table: the facts and the two view flags go into applyPaletteChoice, and the
    // last four flags say which palettes must then be showing.
    struct Case {
        const char* pszName;
        bool b2D;
        bool bSeq;
        SPaletteFacts facts;
        bool bAdjust, bRoi, bCorrections, bInfo;
    };
    // Starts from the flags of an ordinary image window and lets the row's setup add to them, so a
    // row spells out just what sets it apart.
    auto image = [](auto&& setup) {
        SPaletteFacts f;
        f.bWindow = true;
        f.bDatasetWindow = true;
        setup(f);
        return f;
    };
    auto sequence = [](auto&& setup) {
        SPaletteFacts f;
        f.bWindow = true;
        f.bSequenceWindow = true;
        setup(f);
        return f;
    };
    // Rows build on each other, so a changed expectation points at the flag that was added. A
    // plain sequence shows adjust and ROI; bFluorescent with bPhotoReused adds corrections;
    // bLoadedAsGroup on top of these takes corrections away again.
    const Case cases[] = {
        {"plain image", true, false, image([](SPaletteFacts&) {}), true, true, true, true},
        {"accumulated kinetic image", true, false, image([](SPaletteFacts& f) { f.bAccumulatedKinetic = true; }),
         true, false, true, false},
        {"structure-only image", true, false, image([](SPaletteFacts& f) { f.bStructureOnlyDataset = true; }), true,
         false, true, true},
        {"plain sequence", true, true, sequence([](SPaletteFacts&) {}), true, true, false, false},
        {"fluorescent sequence with one photograph", true, true,
         sequence([](SPaletteFacts& f) { f.bFluorescent = f.bPhotoReused = true; }), true, true, true, false},
        {"same, loaded as a group", true, true,
         sequence([](SPaletteFacts& f) { f.bFluorescent = f.bPhotoReused = f.bLoadedAsGroup = true; }), true, true,
         false, false},
        {"CT sequence", true, true, sequence([](SPaletteFacts& f) { f.bCTOrCurrentSpectral = true; }), true, true,
         true, false},
        {"3D-scene-only CT sequence", true, true,
         sequence([](SPaletteFacts& f) { f.bCTOrCurrentSpectral = f.b3DSceneOnly = true; }), true, true, false,
         false},
        {"structure-only sequence", true, true, sequence([](SPaletteFacts& f) { f.bStructureOnlySequence = true; }),
         true, false, false, false},
        {"data preview tab", true, true, sequence([](SPaletteFacts& f) {
             f.strTab = QStringLiteral("Data Preview");
             f.bDataPreviewTab = true;
         }),
         false, false, false, false},
        {"sequence in 3D", false, true, sequence([](SPaletteFacts&) {}), false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new dock for every row: palettes shown or hidden by the row before cannot make this
        // one pass.
        CHXSToolPalette dock(QStringLiteral("Tool Palette"), nullptr);
        ASSERT_EQ(dock.initInstance(), 0);
        dock.applyPaletteChoice(c.facts, c.b2D, c.bSeq);
        CHXSScrollView* pStack = dock.getScrollView();
        auto isShown = [&](QWidget* pContent) {
            CHXSPalette* pPalette = pStack->paletteOf(pContent);
            // isHidden tells whether the palette itself was hidden. isVisible would be false for
            // all of them here, because the dock is never shown. A content without a palette
            // counts as not shown.
            return pPalette && !pPalette->isHidden();
        };
        EXPECT_EQ(isShown(dock.getImageAdjustPalette()), c.bAdjust);
        EXPECT_EQ(isShown(dock.getROIToolPalette()), c.bRoi);
        EXPECT_EQ(isShown(dock.getCorrectionPalette()), c.bCorrections);
        EXPECT_EQ(isShown(dock.getImageInfoPalette()), c.bInfo);
        EXPECT_EQ(dock.last2DView(), c.b2D);
        EXPECT_EQ(dock.lastSequenceView(), c.bSeq);
    }
}

// The facts are filled in by hand, so no unmixed sequence is needed to reach these tabs.
TEST_F(ToolPalette, ApplyPaletteChoice_UnmixingTabs_HideEveryPaletteAndAnnounceTheUnmixedImages)
{
    QSignalSpy spy(getApp(), SIGNAL(updateVisiblePalette(QString)));
    // A signal looked up by its text is matched at run time. Without this check a misspelt
    // signature would leave the spy at 0 and the "announces nothing" expectation below would pass
    // for the wrong reason.
    ASSERT_TRUE(spy.isValid());
    SPaletteFacts f;
    f.bWindow = f.bSequenceWindow = f.bUnmixingTab = true;
    // The capitals differ on purpose from the expected announcement: "UNMIXED Images" goes in and
    // "Unmixed Images" must come out, so the tab's text is not simply passed on.
    f.strTab = QStringLiteral("UNMIXED Images");
    m_pDock->applyPaletteChoice(f, true, true);
    for (CHXSPalette* pPalette : m_pDock->getScrollView()->getChildList())
        EXPECT_TRUE(pPalette->isHidden());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Unmixed Images"));

    // "Colorize View" hides everything as well but announces nothing.
    spy.clear();
    // Fresh facts, so neither the unmixing flag nor its tab name carries over into this second
    // choice.
    SPaletteFacts colorize;
    colorize.bWindow = colorize.bSequenceWindow = colorize.bColorizeTab = true;
    m_pDock->applyPaletteChoice(colorize, true, true);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ToolPalette, ApplyPaletteChoice_DataPreviewTab_AnnouncesTheTabOnEachPass)
{
    QSignalSpy spy(getApp(), SIGNAL(updateVisiblePalette(QString)));
    SPaletteFacts f;
    f.bWindow = f.bSequenceWindow = f.bDataPreviewTab = true;
    f.strTab = QStringLiteral("Data Preview");
    m_pDock->applyPaletteChoice(f, true, true);
    // The tab is announced by the first pass over the window and again by the sequence view's.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Data Preview"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("Data Preview"));
}

// The flags are joined with "or", so a single one that is true fails the expectation.
TEST_F(ToolPalette, SPaletteFacts_WithoutWindow_AreAllFalse)
{
    const SPaletteFacts f = SPaletteFacts::of(nullptr);
    EXPECT_FALSE(f.bWindow || f.bSequenceWindow || f.bDatasetWindow || f.bUnmixingTab || f.bDataPreviewTab);
    EXPECT_TRUE(f.strTab.isEmpty());
}

TEST_F(ToolPalette, Show_OnTheTestScreen_StandsTopRightAndIsAsHighAsItsCollapsedPalettes)
{
    SPaletteFacts f;
    f.bWindow = f.bDatasetWindow = true;
    // These are the facts of the plain image row above, the kind of window that shows all four
    // palettes; the count of 4 below rests on that.
    m_pDock->applyPaletteChoice(f, true, false);
    // Collapsed before showing, so that the height depends on the number of palettes and not on
    // their contents.
    m_pDock->getScrollView()->collapseAll();
    m_pDock->show();
    ASSERT_TRUE(apptest::waitFor([&]() { return m_pDock->isVisible(); }));
    EXPECT_TRUE(m_pDock->isFloating() || m_pDock->parentWidget() == nullptr);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Measured on the full screen, not the available area: on a 1280 × 1024 screen at the origin
    // this is x = 1280 - 315 - 5 = 960 and y = 1024 / 10 = 102, by integer division.
    EXPECT_EQ(m_pDock->pos(), QPoint(screen.width() - 315 - 5, screen.height() / 10));

    int nShown = 0;
    for (CHXSPalette* pPalette : m_pDock->getScrollView()->getChildList())
        nShown += pPalette->isVisibleTo(m_pDock.get()) ? 1 : 0;
    EXPECT_EQ(nShown, 4);
    // 33 pixels plus 24 for each shown palette: 33 + 24 * 4 = 129.
    EXPECT_EQ(m_pDock->height(), 33 + 24 * nShown);
    m_pDock->hide();
}

// The pair (-1, -1) asks for the default place, while other coordinates such as (12, 34) are taken
// as they are. Unlike the placing on show, the default uses the available area. QRect::right() is
// left + width - 1, so an area 1280 wide from 0 gives x = 1279 - 315 = 964.
TEST_F(ToolPalette, AdjustToolPalettePosition_DefaultPlace_IsBelowTheTopAtTheRightEdge)
{
    m_pDock->adjustToolPalettePosition(-1, -1);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(m_pDock->pos(), QPoint(available.right() - m_pDock->width(), available.top() + 50));
    m_pDock->adjustToolPalettePosition(12, 34);
    EXPECT_EQ(m_pDock->pos(), QPoint(12, 34));
}

// Passing means that each relay returns from a null record without crashing; no state is compared
// afterwards.
TEST_F(ToolPalette, Relays_NullRecords_AreIgnored)
{
    m_pDock->updateLayoutTools(nullptr);
    m_pDock->updateCorrectionTools(nullptr);
    m_pDock->updateInformationTools(nullptr);
    m_pDock->updateAdjustTools(nullptr);
    m_pDock->update3DTools(nullptr);
    m_pDock->updateROITools(nullptr);
    m_pDock->updateDistance(nullptr);
    m_pDock->updatePosition(nullptr);
    m_pDock->update3DVolumeTools(nullptr);
    m_pDock->update3DMeshTools(nullptr);
    m_pDock->update3DVolumeMeasurementStates(nullptr);
    m_pDock->update3DOrgansTabControls(nullptr);
    SUCCEED();
}

TEST_F(ToolPalette, UpdateROITools_RecordOfTheActiveImageWindow_ReachesTheRoiToolsPalette)
{
    // Removes its folder when the test ends, which is after the data windows have been closed by
    // the last statement.
    QTemporaryDir dir;
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("PALROI000000000001");
    spec.nSize = 16;
    const QString folder = hxacqgen::writeAcquisition(dir.path(), spec);
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), false, nullptr),
              HXS_NO_PROBLEM);
    // The dataset is found again by the click number written into the generated acquisition, so
    // both must come from the same spec.
    CHXSDataset* pDataset = CHXSDataset::getDataset(spec.strClickNumber);
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    ASSERT_NE(pWindow, nullptr);
    // The test goes on only if the application agrees that this window is active, as the record
    // relayed below is the one of the active window's dataset.
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    ASSERT_EQ(getApp()->getActiveChildWindow(), pWindow);

    // Edited in place in the dataset's tool info, then handed to the fixture's dock directly.
    SRoiToolsControl* pRecord = pDataset->getToolInfo()->getRoiToolsControl();
    pRecord->bPhotoMask = true;
    pRecord->bMeasSettingsEnabled = true;
    pRecord->autoRoiInfo.dThresholdPercent = 30.0;
    pRecord->autoRoiInfo.dMinSize = 42.0;
    pRecord->autoRoiInfo.bReplaceROIs = true;
    m_pDock->updateROITools(pRecord);

    CHXSROIToolsMain* pRoiTools = m_pDock->getROIToolPalette();
    EXPECT_TRUE(pRoiTools->photoMaskCheckBox()->isChecked());
    tagAutoROIInfo shown;
    // Read back from the settings widget into a separate struct, so the values compared come from
    // the palette and not from the record. Threshold and size differ (30 and 42), so swapped
    // fields would show.
    pRoiTools->autoRoiSettings()->getMeasROISettings(&shown);
    EXPECT_DOUBLE_EQ(shown.dThresholdPercent, 30.0);
    EXPECT_DOUBLE_EQ(shown.dMinSize, 42.0);
    EXPECT_TRUE(shown.bReplaceROIs);
    // The record is shown, not changed.
    EXPECT_TRUE(pRecord->bPhotoMask);
    EXPECT_DOUBLE_EQ(pRecord->autoRoiInfo.dThresholdPercent, 30.0);
    apptest::closeAllDataWindows();
}
