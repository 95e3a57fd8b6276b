// The sequence window's layout in a real event loop (offscreen): its one "Sequence View" tab,
// its size, tabs added and removed by plug-ins, the tool bar hidden in small windows, and the
// registry of windows.

#include "SequenceFixture.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSTextTag.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace hxtest;

namespace {

// The smallest sequence these tests need: two clicks without calibration coefficients or
// acquisition times, since only the window's layout and life are looked at here.
SequenceSpec twoClicks()
{
    SequenceSpec spec;
    spec.strID = QStringLiteral("WIN_SEQ");
    spec.lstClicks = {makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("W01")),
                      makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("W02"))};
    return spec;
}

} // namespace

TEST(SequenceWindow, NewWindow_OneCurrentSequenceViewTab)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), twoClicks())), HXS_NO_PROBLEM);
    CHXSSequenceWindow* window = opened.pWindow;
    ASSERT_NE(window->getTabWidget(), nullptr);
    EXPECT_EQ(window->getTabWidget()->count(), 1);
    EXPECT_EQ(window->getCurrentTabName(), QStringLiteral("Sequence View"));
    // Tabs and pages live in two separate widgets, the tab bar and a stack, which the window keeps
    // in step. The page on show must be the very view that the tab's record names.
    EXPECT_EQ(window->getStackedWidget()->count(), 1);
    ASSERT_NE(window->getTab(QStringLiteral("Sequence View")), nullptr);
    EXPECT_EQ(window->getStackedWidget()->currentWidget(), window->getTab(QStringLiteral("Sequence View"))->pView);
    // Each side is the larger of the default and the minimum hint, taken separately: a hint of 600
    // by 300 would give 600 by 449. This keeps the check independent of the fonts and style of the
    // computer.
    EXPECT_EQ(window->size(), QSize(522, 449).expandedTo(window->minimumSizeHint()));
    EXPECT_EQ(window->getToolBar()->objectName(), QStringLiteral("ToolBar"));
    EXPECT_TRUE(window->getIsSequenceWindow());
    EXPECT_EQ(window->getSequenceDataset(), opened.pSequence);
}

TEST(SequenceWindow, Tabs_IndicesStayEqualAndRemovedWidgetsSurvive)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), twoClicks())), HXS_NO_PROBLEM);
    CHXSSequenceWindow* window = opened.pWindow;
    QSignalSpy roiTools(window, SIGNAL(updateROITools(SRoiToolsControl*)));

    // Widgets a plug-in owns.
    auto* lastView = new QLabel(QStringLiteral("last"));
    auto* lastPage = new QLabel(QStringLiteral("last page"));
    auto* firstView = new QLabel(QStringLiteral("first"));
    auto* firstPage = new QLabel(QStringLiteral("first page"));
    auto* firstTool = new QLabel(QStringLiteral("first tool"));
    // Position -1 appends and 0 puts the tab in front of "Sequence View"; the last argument makes
    // the new tab the current one. This gives the order First, Sequence View, Last, with First on
    // show.
    window->addTabWidget(lastView, lastPage, nullptr, QIcon(), QStringLiteral("Last"), -1, false);
    window->addTabWidget(firstView, firstPage, firstTool, QIcon(), QStringLiteral("First"), 0, true);
    // This call has no view and the next one no title. Both are refused without a trace, which is
    // why three tabs are counted below and not five.
    window->addTabWidget(nullptr, firstPage, nullptr, QIcon(), QStringLiteral("Ignored"), -1, true);
    window->addTabWidget(firstView, firstPage, nullptr, QIcon(), QString(), -1, true);

    QTabWidget* tabs = window->getTabWidget();
    QStackedWidget* pages = window->getStackedWidget();
    ASSERT_EQ(tabs->count(), 3);
    ASSERT_EQ(pages->count(), 3);
    // The same index must mean the same entry in the tab bar and in the stack, also after an
    // insertion at the front has moved the others up by one.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("First"));
    EXPECT_EQ(pages->widget(0), firstTool) << "the tool widget stands in for the view";
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Last"));
    EXPECT_EQ(pages->widget(2), lastView);
    EXPECT_EQ(window->getCurrentTabName(), QStringLiteral("First"));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_GE(roiTools.count(), 1);

    // The tab is found whatever the capitals, and its page comes to the front with it. For an
    // unknown name the call returns false.
    ASSERT_TRUE(window->setActiveTab(QStringLiteral("last")));
    EXPECT_EQ(pages->currentWidget(), lastView);
    // Callers that hold the window as a data window (the layout tool, the 3D controls) read the
    // same tab.
    CHXSChildWindow* asDataWindow = window;
    // Asked through the base class, the window must still answer with its own current tab, so
    // getCurrentTabName() may not give a different result by the type of the pointer.
    EXPECT_EQ(asDataWindow->getCurrentTabName(), QStringLiteral("Last"));
    EXPECT_FALSE(window->setActiveTab(QStringLiteral("Nowhere")));

    // The tab being removed is the current one, so another has to take its place. The tab itself
    // is matched without regard to capitals, while its record goes only under the exact name, as
    // the removal of "First" shows.
    window->removeTabWidget(QStringLiteral("LAST"));
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(window->getCurrentTabName(), QStringLiteral("Sequence View"));
    EXPECT_NE(window->getTab(QStringLiteral("Last")), nullptr) << "the record is kept by its exact name";
    window->removeTabWidget(QStringLiteral("First"));
    EXPECT_EQ(window->getTab(QStringLiteral("First")), nullptr);

    // The removed widgets belong to their owner again: the window's end leaves them alive.
    QPointer<QLabel> guards[] = {lastView, lastPage, firstView, firstPage, firstTool};
    // Closed here and not at the end of the scope, so that the checks can run after the window's
    // end and before the labels are deleted by hand.
    opened.close();
    for (const QPointer<QLabel>& guard : guards)
        EXPECT_FALSE(guard.isNull());
    delete lastView;
    delete lastPage;
    delete firstView;
    delete firstPage;
    delete firstTool;
}

TEST(SequenceWindow, Resize_ToolBarHiddenInSmallWindows)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), twoClicks())), HXS_NO_PROBLEM);
    CHXSSequenceWindow* window = opened.pWindow;
    // The window has to be shown: Qt holds back resize events for a hidden widget until it
    // appears, and the tool bar would not react.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    struct Case {
        QSize size;
        bool shown;
    };
    // One side at 250 hides the tool bar, both at 251 show it. Small and large sizes alternate, so
    // it has to come back as well as go away.
    const Case cases[] = {{{250, 600}, false}, {{251, 251}, true}, {{600, 250}, false}, {{800, 600}, true}};
    for (const Case& c : cases) {
        window->resize(c.size);
        // Lets events still waiting in the queue be handled before the size and the tool bar are
        // read.
        QCoreApplication::processEvents();
        if (window->size() != c.size)
            continue; // the minimum size refused it; the rule itself is tested apart
        EXPECT_EQ(!window->getToolBar()->isHidden(), c.shown) << c.size.width() << "x" << c.size.height();
    }
    window->hide();
}

TEST(SequenceWindow, Registry_WindowLeavesTheMapWhenDestroyed)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), twoClicks())), HXS_NO_PROBLEM);
    // Kept apart because the lookups go on after the window is deleted; the sequence serves as the
    // key in the registry and must outlive its window here.
    CHXSSequenceDataset* seq = opened.pSequence;
    EXPECT_EQ(CHXSSequenceWindow::getSequenceWindow(seq), opened.pWindow);
    EXPECT_EQ(CHXSSequenceWindow::getSequenceWindow(nullptr), nullptr);
    delete opened.pWindow;
    // Cleared by hand after the delete, so that opened does not hold a pointer to a window that no
    // longer exists.
    opened.pWindow = nullptr;
    EXPECT_EQ(CHXSSequenceWindow::getSequenceWindow(seq), nullptr);
    // Looks at the map itself: an entry left behind with a null window would also make
    // getSequenceWindow() return nullptr, and only contains() tells the two apart.
    EXPECT_FALSE(CHXSSequenceWindow::getSequenceDatasetWndMap().contains(seq));
}

TEST(SequenceWindow, RemovingOwnSequenceViewTab_KeepsItsWidgetsHiddenInTheWindow)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), twoClicks())), HXS_NO_PROBLEM);
    CHXSSequenceWindow* window = opened.pWindow;
    // Shown first, because the view of a window never shown is not visible anyway and the check
    // after the removal would prove nothing.
    window->show();
    QPointer<QWidget> view = window->getTab(QStringLiteral("Sequence View"))->pView;
    ASSERT_FALSE(view.isNull());
    // The window's own widgets are treated unlike those of a plug-in: they are hidden and stay
    // children of the window, instead of going back to an outside owner. The view pointer is
    // therefore still good after the tab is gone.
    window->removeTabWidget(QStringLiteral("Sequence View"));
    ASSERT_FALSE(view.isNull()) << "the tab's widgets are not deleted";
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(window->isAncestorOf(view)) << "they go with the window";
    EXPECT_EQ(window->getTabWidget()->count(), 0);
    // The refresh has to cope with a window that has no tab left at all.
    window->updateSequenceView();
    delete opened.pWindow;
    opened.pWindow = nullptr;
    // The view dies with the window, which shows that it was still owned and did not leak when its
    // tab was removed.
    EXPECT_TRUE(view.isNull());
}

TEST(SequenceWindow, SignalsAndSlots_EverySignatureConnectsByText)
{
    // The workspace and the plug-ins connect the window by these textual signatures.
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), twoClicks())), HXS_NO_PROBLEM);
    // A connection made by text is looked up only at run time: a renamed method or a changed
    // argument type still compiles, and the connection just fails. Asking the meta-object for each
    // signature turns that into a failing test.
    const QMetaObject* pMeta = opened.pWindow->metaObject();
    const char* signalTable[] = {
        "updateAdjustTools(SImageAdjust*)",
        "setActive(CHXSChildWindow*)",
        "signalSeqWndDatasetChanged(CHXSSequenceDataset*)",
        "signalSeqWndDatasetRemoved(CHXSSequenceDataset*)",
        "signalOnCloseSeqWndDataset(CHXSSequenceDataset*)",
        "hideImgWnd(CHXSDataset*)",
        "clickMesurementWndRefreshButton()",
        "signalCreateSeqEditDlg(CHXSSequenceWindow*,CHXSSequenceDataset*)",
        "signalCreateMovieSettingsDlg(CHXSSequenceWindow*,CHXSSequenceDataset*)",
        "signalChangeUIControlsStatus(bool)",
        "signalCreateChildWindow(CHXSDataset*)",
        "signalShowImgWindow(CHXSChildWindow*,bool)",
        "updateROITools(SRoiToolsControl*)",
        "updateCorrectionTools(SCorrections*)",
        "signalUpdateDatabase()",
        "updateToolPalette()",
        "updatePluginPalette(QString)",
        "update3DToolsPalette(SSpKeyFrameAttributes,bool)",
        "mouseClickedOn(QString)",
        "mouseDblClickedOn()",
        "signalBinningChanged(bool)",
        "signalSeqWndAutoSubjectROIClicked()",
        "signalSeqWndCreateSubjectROIsFromFiducials(std::vector<Coord2d>,CHXSDataset*)",
        "update3DToolButtonsStates(S3DControls*)",
    };
    // The index is -1 when no signal matches, and inherited ones are found too. Signatures are
    // normalised first, as connect() does, so spaces in the table do not matter.
    for (const char* pszSignal : signalTable)
        EXPECT_GE(pMeta->indexOfSignal(QMetaObject::normalizedSignature(pszSignal)), 0) << pszSignal;
    // Belonging to this table is a matter of declaration, not of name: isAutoRotationOn() and
    // signalExportGraphics(QAction*) must be slots, and indexOfSlot() does not accept a signal in
    // their place.
    const char* slotTable[] = {
        "onTabChanged(int)", "onSelChangeUnitType(int)", "onClickExportButton()", "onClickEditButton()",
        "onClickDisplayButton()", "onCheckTransIlluminationDisplay()", "onClickExportSpinMovie()",
        "onSelChangeLayoutType(QAction*)", "onSelChangeSortType(QAction*)", "onDisplayLabelSelectionChanged(QAction*)",
        "clearLabelDisplaySelection()", "selectAllLabelDisplay()", "onClick3DViewDisplayButton()",
        "onClick3DViewHideButton()", "updateThumbnail()", "updateAllThumbnails()", "languageChange()",
        "onClickHideButton()", "displayChildWindow(CHXSImageWindow*)", "onClickUsePrevColorChkBox()",
        "setMouseTracking(bool)", "onShowDetails(bool)", "onClick3DViewInfoButton(bool)",
        "onSelectCamToolPopup(QAction*)", "onAxisButtonClicked()", "onDrawPlanesButtonClicked()",
        "onDrawBBoxButtonClicked()", "onDrawGridButtonClicked()", "onAutoRotateButtonClicked()",
        "onMeasCursorsButtonClicked()", "onMeasureVoxelButtonToggled(bool)", "update3DToolButtonsStates(S3DControls*)",
        "onSelectSourceTransferPopup(QAction*)", "onShowSourceTransferPopup()", "setAnimationStatus(bool)",
        "isAutoRotationOn()", "onClickTransIllumOverviewButton()", "onAboutToShowLabelMenu()",
        "onAboutToShowDisplayLabelMenu()", "selectAllLabelItems()", "clearLabelSelection()",
        "onLabelSelectionChanged(QAction*)", "onToggle3DAutoRotate()", "onSignalUpdatePreferenceFonts()",
        "onTransformObjectChanged(QString)", "onMenuApply3DViewtoAllClicked()", "onMenuReset3DViewClicked()",
        "onMenuSynchronize3DViewClicked()", "signalExportGraphics(QAction*)", "onClickExportGraphics()",
        "onClickImportScannedChipIDButton()", "onClickAutoSubjectROIsButton()", "onReceivedScannedChipID()",
    };
    for (const char* pszSlot : slotTable)
        EXPECT_GE(pMeta->indexOfSlot(QMetaObject::normalizedSignature(pszSlot)), 0) << pszSlot;
}

TEST(SequenceWindow, PreferenceFonts_BothTagsFollowTheTextSize)
{
    QTemporaryDir dir;
    OpenedSequence opened;
    ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), twoClicks())), HXS_NO_PROBLEM);
    // These settings are shared by the whole program, so the old ones are kept and put back before
    // the checks; later tests then start from the same text size.
    const S3DViewSettings saved = CHXPreference::getDefault3DViewSettings();
    const auto tagHeightsAt = [&](int nSize) {
        // Each call starts from the saved settings and changes the text size alone, so the two
        // measurements differ in nothing else.
        S3DViewSettings settings = saved;
        settings.m_n2DTextSize = nSize;
        CHXPreference::setDefault3DViewSettings(settings);
        // Storing the settings does not tell the window by itself; the signal does. The tags'
        // heights are read right after it, so the window must have updated them by the time the
        // emit returns.
        emit CHXPreference::getSignalHandler()->updatePreferenceSetting();
        return std::make_pair(opened.pWindow->getUnitsTag()->m_nHeight, opened.pWindow->getMinMaxTag()->m_nHeight);
    };
    const auto small = tagHeightsAt(8);
    const auto large = tagHeightsAt(24);
    CHXPreference::setDefault3DViewSettings(saved);
    // Only larger against smaller is checked, since the height in pixels depends on the fonts of
    // the computer.
    EXPECT_GT(large.first, small.first);
    EXPECT_GT(large.second, small.second);
}
