// The common base of the data windows: set-up order and signals, the workspace resize rule, the
// size grip, the registry of windows, the tool-bar holder and the tool-palette holder, and the
// picture of the central widget.

#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSMainTBDlg.h"
#include "hxcore/windows/HXSTPDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QSizeGrip>
#include <QTest>

namespace {

// A data window of the kind a sequence has, which records the 3D save requests it gets.
class RecordingWindow : public CHXSChildWindow {
public:
    // The parent is null, so each test owns its window through scope or a unique_ptr. The defaults
    // describe a window that is neither a sequence window nor showing a 3D view.
    explicit RecordingWindow(bool bSequence = false, bool b3DVisible = false)
        : CHXSChildWindow(nullptr, "RecordingWindow", Qt::Window)
        , m_bSequence(bSequence)
        , m_b3DVisible(b3DVisible)
    {
    }
    bool getIsSequenceWindow() const override { return m_bSequence; }
    bool is3DViewVisible() override { return m_b3DVisible; }
    void onClickSaveAsButton() override { ++m_nSaveRequests; }
    // A count rather than a flag, so that one signal delivered over two connections shows up as a
    // step of two.
    int m_nSaveRequests = 0;

private:
    bool m_bSequence;
    bool m_b3DVisible;
};

} // namespace

TEST(ChildWindow, InitSignals_AnnouncesWindowThenHolderThenPaletteAndWiresTheSaveRequest)
{
    RecordingWindow window;
    // The tool-bar holder is null until initInstance has run, and the second announcement below is
    // expected to carry it, so this call must come before initSignals.
    ASSERT_EQ(window.initInstance(), HXS_NO_PROBLEM);
    QStringList lstOrder;
    QObject::connect(&window, &CHXSChildWindow::initChildWndSignals, [&](CHXSChildWindow* p) {
        EXPECT_EQ(p, &window);
        lstOrder << QStringLiteral("window");
    });
    QObject::connect(&window, &CHXSChildWindow::signalAddWidgetToWorkSpace, [&](QWidget* p) {
        EXPECT_EQ(p, window.getMainToolBar());
        lstOrder << QStringLiteral("holder");
    });
    QObject::connect(&window, &CHXSChildWindow::signalCreateTPDialog, [&](CHXSChildWindow* p) {
        EXPECT_EQ(p, &window);
        lstOrder << QStringLiteral("palette");
    });
    window.initSignals();
    // The order is compared before the second set-up, because the lambdas stay connected and
    // further announcements would lengthen the list.
    EXPECT_EQ(lstOrder, QStringList({"window", "holder", "palette"}));

    emit window.shoot3DVizSaveSignal();
    EXPECT_EQ(window.m_nSaveRequests, 1);
    // A second set-up does not connect the request twice.
    window.initSignals();
    emit window.shoot3DVizSaveSignal();
    // The count goes from 1 to 2; a duplicate connection would have made it 3.
    EXPECT_EQ(window.m_nSaveRequests, 2);
}

TEST(ChildWindow, InitInstance_MakesHolderAndGripOnce)
{
    RecordingWindow window;
    EXPECT_EQ(window.getMainToolBar(), nullptr);
    EXPECT_EQ(window.getSizeGrip(), nullptr);
    window.initInstance();
    CHXSMainTBDlg* pHolder = window.getMainToolBar();
    QSizeGrip* pGrip = window.getSizeGrip();
    ASSERT_NE(pHolder, nullptr);
    ASSERT_NE(pGrip, nullptr);
    // As a child of the window, the holder is deleted together with it, so the test frees nothing.
    EXPECT_EQ(pHolder->parentWidget(), &window);
    EXPECT_EQ(pGrip->size(), QSize(11, 11));
    EXPECT_TRUE(pHolder->windowFlags().testFlag(Qt::FramelessWindowHint));
    // A repeated call has to keep the same objects: pointers handed out after the first call stay
    // valid.
    window.initInstance();
    EXPECT_EQ(window.getMainToolBar(), pHolder);
    EXPECT_EQ(window.getSizeGrip(), pGrip);
}

TEST(ChildWindow, SizeGrip_FollowsTheCornerAndHidesWhileMaximised)
{
    RecordingWindow window;
    window.initInstance();
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSizeGrip* pGrip = window.getSizeGrip();
    // QRect::bottomRight is left + width - 1 and top + height - 1, so a 300 x 200 window ends at
    // (299, 199), and the 11 x 11 grip starts at (289, 189).
    EXPECT_EQ(pGrip->geometry().bottomRight(), QPoint(299, 199));
    window.resize(420, 260);
    QApplication::processEvents();
    EXPECT_EQ(pGrip->geometry().bottomRight(), QPoint(419, 259));
    window.showMaximized();
    // Window-state changes can arrive through the event queue, so it is drained before the grip's
    // visibility is read.
    QApplication::processEvents();
    EXPECT_FALSE(pGrip->isVisible());
    window.showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(pGrip->isVisible());
}

TEST(ChildWindow, SetWorkSpace_ResizesOnlyTheActiveMaximisedWindowThatIsNotClosing)
{
    RecordingWindow window;
    window.resize(200, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect oWorkspace(0, 0, 640, 480);

    // Each of the first three rows breaks exactly one condition of the rule, so a failure names
    // the condition that was ignored; the last row meets all three.
    struct Case {
        const char* name;
        bool bActive;
        bool bMaximised;
        bool bClosing;
        bool bResized;
    } cases[] = {
        {"inactive", false, true, false, false},
        {"not maximised", true, false, false, false},
        {"closing", true, true, true, false},
        {"active, maximised, open", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going back to normal state and 200 x 150 keeps one case's maximised or resized geometry
        // from leaking into the next.
        window.showNormal();
        window.resize(200, 150);
        if (c.bMaximised)
            window.setWindowState(Qt::WindowMaximized);
        QApplication::processEvents();
        // Taken after the events are processed, since maximising itself changes the size; the
        // refused cases compare with this value and not with 200 x 150.
        const QSize oBefore = window.size();
        CHXSChildWindow::setActiveChildWnd(c.bActive ? &window : nullptr);
        window.setIsClosing(c.bClosing);
        window.setWorkSpace(oWorkspace);
        if (c.bResized) {
            EXPECT_EQ(window.size(), oWorkspace.size());
            EXPECT_EQ(window.getWorkSpaceRect(), oWorkspace);
        } else {
            EXPECT_EQ(window.size(), oBefore);
        }
    }
    window.setIsClosing(false);
    // The active window is static state that outlives this test's local window, so it is cleared
    // for the tests that follow.
    CHXSChildWindow::setActiveChildWnd(nullptr);
}

TEST(ChildWindow, Registry_ListsLiveWindowsAndSequenceWindowsWithA3DView)
{
    // The registry is shared by the whole process, so counts are checked relative to this starting
    // value: three more after construction, two more once one window is destroyed.
    const int nBefore = CHXSChildWindow::windowRegistry().count();
    auto pImage = std::make_unique<RecordingWindow>(false, true);
    auto pSequence2D = std::make_unique<RecordingWindow>(true, false);
    auto pSequence3D = std::make_unique<RecordingWindow>(true, true);
    EXPECT_EQ(CHXSChildWindow::windowRegistry().count(), nBefore + 3);
    // Both answers must be true to be listed: pImage has a 3D view but is no sequence window, and
    // pSequence2D is a sequence window without the view.
    EXPECT_EQ(CHXSChildWindow::sequenceWindowsWithVisible3DView(),
              QList<CHXSChildWindow*>({pSequence3D.get()}));

    // Made active just before its destruction, so that the null check below proves the destruction
    // cleared the pointer.
    CHXSChildWindow::setActiveChildWnd(pSequence3D.get());
    pSequence3D.reset();
    // The destroyed window leaves the registry and is no longer the active one.
    EXPECT_EQ(CHXSChildWindow::getActiveChildWnd(), nullptr);
    EXPECT_TRUE(CHXSChildWindow::sequenceWindowsWithVisible3DView().isEmpty());
    EXPECT_EQ(CHXSChildWindow::windowRegistry().count(), nBefore + 2);
}

TEST(ChildWindow, BaseAnswers_NoDatasetNoSceneAndEmptyTexts)
{
    RecordingWindow window;
    EXPECT_EQ(window.getDataset(), nullptr);
    EXPECT_EQ(window.getSequenceDataset(), nullptr);
    EXPECT_EQ(window.getToolInfo(), nullptr);
    EXPECT_EQ(window.get3DSGManager(), nullptr);
    EXPECT_EQ(window.get3DScene(), nullptr);
    EXPECT_EQ(window.getCurrentTabName(), QString());
    EXPECT_FALSE(window.checkImageTypes(QStringLiteral("Overlay")));
    // Only agreement between the two spellings is required, which makes the lookup independent of
    // letter case; the index itself is not fixed here.
    EXPECT_EQ(window.mapTextToImageType(QStringLiteral("overlay")), window.mapTextToImageType(QStringLiteral("Overlay")));
    EXPECT_EQ(window.mapTextToImageType(QStringLiteral("no such image")), -1);
    EXPECT_EQ(window.mapTextToUnitType(QStringLiteral("no such unit")), -1);
    // The 3D operations of the base window have nothing to work on and change nothing.
    window.set3DToolsStates();
    window.onToggle3DGridDisplay();
    window.onReset3DView();
    window.onValueChange3DOrganOpacity(40, true);
    // Starts at a non-zero value so that the 0 expected afterwards must have been written by the
    // call.
    unsigned long n = 7;
    QList<double> lstFirst, lstSecond;
    QList<unsigned long> lstCounts;
    window.getSlicePlaneMeshCoordinates(0, &lstFirst, &lstSecond, &lstCounts, n);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(lstFirst.isEmpty());
}

TEST(ChildWindow, PrintPixmap_IsTheCentralWidgetsPicture)
{
    RecordingWindow window;
    EXPECT_TRUE(window.getPrintImagePixmap().isNull());
    auto* pCentral = new QLabel(QStringLiteral("central"));
    // A child label does not fill its own background by default; without this the palette colour
    // would not be painted and the pixel check would fail.
    pCentral->setAutoFillBackground(true);
    QPalette oPalette = pCentral->palette();
    oPalette.setColor(QPalette::Window, QColor(10, 200, 30));
    pCentral->setPalette(oPalette);
    window.setCentralWidget(pCentral);
    window.resize(240, 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPixmap oPixmap = window.getPrintImagePixmap();
    ASSERT_FALSE(oPixmap.isNull());
    // Widget sizes are in logical pixels and pixmap sizes in device pixels: at a ratio of 2, a 240
    // x 160 widget gives a 480 x 320 pixmap.
    EXPECT_EQ(oPixmap.size(), pCentral->size() * oPixmap.devicePixelRatio());
    // A point near the corner shows plain background, as the label's text is centred vertically.
    EXPECT_EQ(oPixmap.toImage().pixelColor(2, 2), QColor(10, 200, 30));
    // The central widget stays a plain child: no native window of its own.
    EXPECT_FALSE(pCentral->testAttribute(Qt::WA_NativeWindow));
}

TEST(ChildWindowHolders, ToolPaletteDialog_CloseOnlyHidesAndRecordsItHidden)
{
    CHXSTPDialog dialog(nullptr, "ToolPalette Container Dialog", false, Qt::Tool);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ToolPalette Container Dialog"));
    EXPECT_FALSE(dialog.isModal());
    // Set to true first, so that the false read at the end can only come from closing the dialog.
    CHXPreference::setTPVisibleStatus(true);
    dialog.show();
    // QWidget::close returns false when the close event is ignored, yet the dialog must be hidden
    // afterwards, so the handler does the hiding itself.
    EXPECT_FALSE(dialog.close());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(CHXPreference::getTPVisibleStatus());
}

TEST(ChildWindowHolders, ToolBarHolder_IgnoresClosing)
{
    QWidget owner;
    // The tool flag makes the holder a window of its own, so it can be visible although its owner
    // is never shown; the owner still deletes it.
    auto* pHolder = new CHXSMainTBDlg(&owner, Qt::Tool | Qt::FramelessWindowHint);
    pHolder->show();
    QCloseEvent oClose;
    // sendEvent delivers the event synchronously and does not take ownership, so a stack event is
    // fine and the handler has finished before visibility is checked.
    QApplication::sendEvent(pHolder, &oClose);
    EXPECT_TRUE(pHolder->isVisible());
}
