// Platform services of the program: the window-top rule, the crash reporter's delegate and the
// document opener.

#include "platform/AppDelegate.h"
#include "platform/HXSDocumentOpener.h"
#include "platform/HXSForeignWindowErrors.h"
#include "platform/HXSProcessorCheck.h"
#include "platform/HXSWindowManagerState.h"
#include "platform/HXSWindowTopFilter.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "HXFluoTomoGenerator.h"
#include "hxtest/MessageCapture.h"
#include "hxtest/WindowManager.h"

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"
#include "workspace/HXSWorkSpace.h"
#include "graphs/HXSHistogramWindow.h"
#include "graphs/HXSProfileWindow.h"
#include "graphs/HXS3DPlotWindow.h"
#include "graphs/HXSKineticPlotWindow.h"
#include "clickinfo/HXSClickPalette.h"
#include "palettes/HXSImageInfoPalette.h"
#include "mainmenu/HXSMainMenu.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "toolpalette/HXSToolPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxtest/HxTest.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

TEST(PlatformTest, ClampWindowTop_Frames_TopAtLeast85HeightKept)
{
    const struct {
        QRect frame;
        QRect expected;
    } cases[] = {
        {QRect(100, 40, 300, 200), QRect(100, 85, 300, 200)},
        {QRect(100, -10, 300, 200), QRect(100, 85, 300, 200)},
        {QRect(100, 85, 300, 200), QRect(100, 85, 300, 200)},
        {QRect(0, 400, 50, 60), QRect(0, 400, 50, 60)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clampWindowTop(c.frame), c.expected);
}

TEST(PlatformTest, AppDelegate_Answers_AttachmentAndKeyText)
{
    QTemporaryDir content;
    AppDelegate delegate(content.path());
    EXPECT_TRUE(delegate.isStarted());
    EXPECT_TRUE(delegate.attachmentsForCrashManager().isEmpty()) << "no file: no attachment";
    hxtest::writeFile(content.path() + QStringLiteral("/hxactivity.log"), "log text");
    const QList<AppDelegate::Attachment> attachments = delegate.attachmentsForCrashManager();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments.first().strFileName, QStringLiteral("hxactivity.log"));
    EXPECT_EQ(attachments.first().oData, QByteArray("log text"));
    EXPECT_EQ(attachments.first().strContentType, QStringLiteral("text/plain"));
    EXPECT_EQ(delegate.applicationKeyForCrashManager(QStringLiteral("SIGSEGV"), QStringLiteral("Name"),
                                                     QStringLiteral("Reason")),
              QStringLiteral("Application key: SIGSEGV, Name, Reason"));
}

TEST(PlatformTest, OpenDocument_InjectedOpener_SeesExistingFilesOnly)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Guide.pdf");
    hxtest::writeFile(file, "%PDF");
    QStringList opened;
    hxapp::setDocumentOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    EXPECT_TRUE(hxapp::openDocument(file));
    EXPECT_FALSE(hxapp::openDocument(dir.path() + QStringLiteral("/missing.pdf")));
    hxapp::setDocumentOpener({});
    EXPECT_EQ(opened, QStringList {file});
}

TEST(PlatformTest, PlaceBelowBand_FramesOverTheMainWindow_MovedBelowItsFrame)
{
    const QRect band(0, 0, 1280, 90); // the main window with its title bar, menu bar and tool bars
    const struct {
        QRect frame;
        QRect expected;
    } cases[] = {
        {QRect(0, 70, 300, 200), QRect(0, 90, 300, 200)},     // placed at (0, 70): its title bar on the tool bars
        {QRect(500, -20, 300, 200), QRect(500, 90, 300, 200)}, // above the screen
        {QRect(0, 90, 300, 200), QRect(0, 90, 300, 200)},     // just below: kept
        {QRect(0, 400, 300, 200), QRect(0, 400, 300, 200)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeBelowBand(c.frame, band), c.expected);
    const QRect narrow(0, 0, 400, 90);
    EXPECT_EQ(placeBelowBand(QRect(600, 70, 300, 200), narrow), QRect(600, 70, 300, 200)) << "beside the main window";
}

namespace {

/// The longest the window manager is given to do what a test waits for: every wait ends as soon as
/// it is done. A window manager held to one processor of a machine loaded to several times its
/// processors takes tens of seconds over a single map or move.
constexpr int kWindowManagerWaitMs = 120000;

/// The frame of \a pWindow as the window system last reported it: its window's place and size with
/// the frame that the window manager put round it, where the user sees it. The widget's own
/// frameGeometry() is the frame Qt last handed the widget, with a report of the window's place or
/// size: a window that the window manager frames only after such a report (IceWM, on a busy
/// machine) and does not move keeps, in the widget's eyes, the frame it had before, none or that of
/// the maximised state, until it next moves.
QRect frameOf(const QWidget* pWindow)
{
    const QWindow* pHandle = pWindow->windowHandle();
    return pHandle ? pHandle->frameGeometry() : pWindow->frameGeometry();
}

std::string frameText(const QWidget* pWindow)
{
    return std::to_string(frameOf(pWindow).left()) + ", " + std::to_string(frameOf(pWindow).top());
}

/// Whether the window manager has put its frame, with a title bar, round \a pWindow on the screen.
bool framed(QWidget* pWindow)
{
    return QTest::qWaitForWindowExposed(pWindow, kWindowManagerWaitMs)
           && apptest::waitFor([&] { return frameOf(pWindow).top() < pWindow->geometry().top(); }, kWindowManagerWaitMs);
}

/// Closes every data window and opens the generated acquisition \a strClick of 64 × 64 pixels
/// from \a oDir, exposed and made the active window, as the user leaves it before opening a tool
/// window. Null if it did not come up.
CHXSImageWindow* openActiveAcquisition(const QTemporaryDir& oDir, const QString& strClick)
{
    apptest::closeAllDataWindows();
    CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(oDir.path(), strClick, 64, true);
    if (!pWindow || !QTest::qWaitForWindowExposed(pWindow, kWindowManagerWaitMs))
        return nullptr;
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    return pWindow;
}

/// The window manager of a test, and how many pixels taller the main window is made.
using WindowManagerAndHeight = std::tuple<hxtest::WindowManager::Kind, int>;

/// The window-top rule under a window manager (the parameter's first part: openbox; IceWM, which
/// reports the steps of a maximise in another order; or fluxbox, which takes the last state off a
/// window by deleting the window's list of states), with the program's main window (menu bar and
/// tool bars) framed by it, its frame ending some 66 pixels down (85 under fluxbox, whose title
/// bar is taller and whose frame has a handle along its bottom edge), and that main window made
/// taller by the parameter's second part, its frame then reaching below the places the program
/// gives its tool windows.
class WindowTopUnderAWindowManager : public ::testing::TestWithParam<WindowManagerAndHeight> {
protected:
    /// How many pixels taller the main window is made.
    static int mainWindowTaller() { return std::get<1>(GetParam()); }

    void SetUp() override
    {
        if (!m_oManager.isRunning())
            GTEST_SKIP() << m_oManager.reason().toStdString();
        apptest::ensureProgramWindows();
        m_pMain = getApp()->getMacToolBarFrame();
        m_pMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pMain, kWindowManagerWaitMs));
        ASSERT_TRUE(apptest::waitFor([&] { return frameOf(m_pMain).height() > m_pMain->height(); }, kWindowManagerWaitMs))
            << "the main window has no title bar";
        m_pTaller = std::make_unique<apptest::TallerMainWindow>(m_pMain, mainWindowTaller());
        ASSERT_TRUE(m_pTaller->isReady()) << "main window frame ends at " << frameOf(m_pMain).bottom();
        m_oBand = frameOf(m_pMain);
    }
    void TearDown() override { m_pTaller.reset(); }

    /// Does what \a fnAct does to \a pWindow through the window manager, as the user does it, until
    /// \a fnDone: the window manager may not take a press or a double click on a busy machine, and
    /// each try goes out once the window is where the program takes it to be. Whether it was done.
    static bool byTheWindowManager(QWidget* pWindow, const std::function<bool()>& fnAct,
                                   const std::function<bool()>& fnDone)
    {
        for (int nTry = 0; nTry < 5 && !fnDone(); ++nTry) {
            if (!hxtest::waitUntilPlacedOnServer(pWindow, kWindowManagerWaitMs))
                return false;
            // A drag that the window did not follow is tried again at once.
            if (fnAct())
                (void)apptest::waitFor(fnDone, 10000);
        }
        return apptest::waitFor(fnDone, kWindowManagerWaitMs);
    }
    /// Whether \a pWindow is closed and the window system has reported it off the screen.
    static bool offTheScreen(const QWidget* pWindow)
    {
        return !pWindow->isVisible() && !(pWindow->windowHandle() && pWindow->windowHandle()->isExposed());
    }
    /// Whether the window manager of the test is IceWM.
    static bool underIceWM() { return std::get<0>(GetParam()) == hxtest::WindowManager::Kind::IceWM; }
    /// Whether the window manager of the test is fluxbox.
    static bool underFluxbox() { return std::get<0>(GetParam()) == hxtest::WindowManager::Kind::Fluxbox; }
    /// Whether the main window's frame, as the window manager frames it, ends above the places the
    /// program gives its tool windows (70 pixels down): with the main window as it is under openbox
    /// and IceWM; under fluxbox it ends at 85, as low as the top a dragged window is put back at.
    static bool mainWindowEndsAboveTheToolPlaces() { return mainWindowTaller() == 0 && !underFluxbox(); }
    /// Waits, under IceWM, until the window manager has let \a pWindow, closed, go: IceWM does not
    /// always take on again a window shown before it has let it go, which then never comes on the
    /// screen, with or without this program's rule. Openbox does, also on a busy machine. Whether
    /// it was let go within the wait the window manager is given.
    static bool closeTakenInUnderIceWM(const QWidget* pWindow)
    {
        return !underIceWM()
               || apptest::waitFor(
                   [&] { return !hxtest::WindowManager::manages(hxtest::managedWindowOf(pWindow)); }, kWindowManagerWaitMs);
    }
    /// Whether the edge at \a nAt of a window that the user dragged, or whose edge the user dragged,
    /// lies where the pointer took it, at \a nMeant: exactly under openbox and IceWM, which follow
    /// the pointer from the press; fluxbox begins the move or the resize at the pointer's first
    /// motion, a pixel from the press, and leaves the edge it resizes two more pixels short of
    /// where the pointer is let go.
    static bool draggedTo(int nAt, int nMeant) { return qAbs(nAt - nMeant) <= (underFluxbox() ? 3 : 0); }
    /// The middle of \a pWindow's title bar.
    static QPoint titleBar(const QWidget* pWindow)
    {
        const QRect oFrame = frameOf(pWindow);
        return QPoint(oFrame.center().x(), (oFrame.top() + pWindow->geometry().top()) / 2);
    }
    /// Drags \a pWindow by its title bar by \a oBy; whether the window moved.
    static bool dragTitleBy(QWidget* pWindow, const QPoint& oBy)
    {
        const QPoint oFrom = frameOf(pWindow).topLeft();
        return byTheWindowManager(
            pWindow, [&] { return hxtest::dragFromTo(pWindow, titleBar(pWindow), titleBar(pWindow) + oBy); },
            [&] { return frameOf(pWindow).topLeft() != oFrom; });
    }
    /// Maximises \a pWindow, or gives it back its normal state, by its title bar as the user does,
    /// until \a fnDone: a double click on it, or under fluxbox, whose double click on a title bar
    /// shades the window, Maximize from the window menu that a right click on it opens. With
    /// \a bServing the program handles its events while the double click goes out (it does while
    /// the menu comes up and is clicked).
    static bool maximiseByTitleBar(QWidget* pWindow, const std::function<bool()>& fnDone, bool bServing = false)
    {
        if (underFluxbox())
            return byTheWindowManager(
                pWindow, [&] { return hxtest::chooseMaximizeFromWindowMenu(titleBar(pWindow)); }, fnDone);
        return byTheWindowManager(
            pWindow, [&] { return hxtest::doubleClickAt(titleBar(pWindow), bServing); }, fnDone);
    }
    /// Makes the main window active as the user's click on its menu bar leaves it, and waits until
    /// the program has seen it so: every activation the window manager gave before (a data window
    /// it made active as it came on the screen, on a busy machine long after) has then reached the
    /// program. The window manager may refuse the program's own request to make a window active
    /// (IceWM; openbox, once, on a busy machine, after the tool windows' title bars were
    /// double-clicked), where a click on its title bar, as the user gives it, makes it active under
    /// any window manager. The program puts the main window's inside at the top of the screen, so
    /// its title bar may lie above the screen: the click goes where the pointer stops, on the main
    /// window's top row, its menu bar beside the menus.
    void activateMainWindow() const
    {
        QWidget* pMain = m_pMain;
        const auto active = [pMain] { return pMain->isActiveWindow(); };
        pMain->activateWindow();
        (void)byTheWindowManager(pMain, [pMain] { return hxtest::clickAt(titleBar(pMain)); }, active);
        EXPECT_TRUE(apptest::waitFor(active, kWindowManagerWaitMs)) << "the main window is not active";
    }
    /// View > Tool Palette, as the menu offers it once it has been opened, with the main window
    /// active (activateMainWindow). Had the palette the focus as it closes, the window manager
    /// would give it to the data window, whose activation shows the palette again; so would a data
    /// window's activation that reaches the program after the command.
    void toggleToolPaletteFromTheMainWindow() const
    {
        activateMainWindow();
        emit getApp()->getMainMenu()->getMenu(QStringLiteral("View"))->aboutToShow();
        CHXUtilityFns::getAction(QStringLiteral("Tool Palette"))->trigger();
    }
    /// Opens a data window (the generated acquisition \a strClick in \a oDir) and shows the tool
    /// palette as the program shows it (View > Tool Palette), which places it: \a pPalette, on the
    /// screen with its frame at its place, or just below the main window's frame.
    void showToolPaletteAtItsPlace(const QTemporaryDir& oDir, const QString& strClick, CHXSToolPalette*& pPalette) const
    {
        ASSERT_NE(openActiveAcquisition(oDir, strClick), nullptr) << "the acquisition did not come up";
        pPalette = getApp()->getToolPalette();
        ASSERT_NE(pPalette, nullptr);
        if (pPalette->isVisible()) {
            // Taken in by the window manager before it is hidden: hidden while the window manager
            // still puts its frame round it, the window may be mapped again in that frame and stay
            // on the screen (fluxbox on a busy machine). Hidden from the View menu, as the user
            // hides it: the data window just opened is made active by the window manager as it
            // comes on the screen, on a busy machine only after the palette was hidden, and its
            // activation shows the palette again.
            ASSERT_TRUE(framed(pPalette)) << "frame at " << frameText(pPalette);
            toggleToolPaletteFromTheMainWindow();
            CHXSToolPalette* pHidden = pPalette;
            ASSERT_TRUE(apptest::waitFor([&] { return offTheScreen(pHidden); }, kWindowManagerWaitMs))
                << "visible " << pPalette->isVisible() << ", exposed "
                << (pPalette->windowHandle() && pPalette->windowHandle()->isExposed()) << ", frame at "
                << frameText(pPalette);
            ASSERT_TRUE(closeTakenInUnderIceWM(pPalette)) << "still managed by the window manager";
        }
        pPalette->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pPalette, kWindowManagerWaitMs));
        const QRect oScreen = QGuiApplication::primaryScreen()->virtualGeometry();
        const QPoint oPlace(oScreen.width() - pPalette->width() - 5, qMax(oScreen.height() / 10, m_oBand.bottom() + 1));
        CHXSToolPalette* pShown = pPalette;
        ASSERT_TRUE(apptest::waitFor(
            [&] { return frameOf(pShown).topLeft() == oPlace && hxtest::insideOnServer(pShown) == pShown->geometry(); },
            kWindowManagerWaitMs))
            << "frame at " << frameText(pPalette) << ", expected at " << oPlace.x() << ", " << oPlace.y();
    }
    /// Drags the edge \a eEdge (the top or the bottom edge) of \a pWindow's frame, one pixel high,
    /// up or down to \a nTo, as the user resizes the window, until \a fnDone. A press the window
    /// manager did not take on the edge is tried again, from where the edge is then (the window
    /// manager may hold the top edge at the main window's frame on its way up).
    static bool resizeByEdge(QWidget* pWindow, Qt::Edge eEdge, int nTo, const std::function<bool()>& fnDone)
    {
        const int nX = frameOf(pWindow).center().x();
        const auto edge = [=] {
            const QRect oFrame = frameOf(pWindow);
            return QPoint(nX, eEdge == Qt::TopEdge ? oFrame.top() : oFrame.bottom());
        };
        return byTheWindowManager(pWindow, [&] { return hxtest::dragFromTo(pWindow, edge(), QPoint(nX, nTo)); }, fnDone);
    }

    /// Resizes \a pWindow by its top edge up to 60, as the user does, and expects it left as the
    /// window manager made it: its top above 85, its bottom edge where it was. Done once the window
    /// is where the X server has it, not at a step on the way whose new size a busy machine reports
    /// before the move that goes with it.
    static void expectTopEdgeResizedTo60(QWidget* pWindow)
    {
        const QRect oBefore = frameOf(pWindow);
        ASSERT_TRUE(resizeByEdge(pWindow, Qt::TopEdge, 60, [&] {
            return frameOf(pWindow).top() < 85 && hxtest::insideOnServer(pWindow) == pWindow->geometry();
        }))
            << "not resized: frame at " << frameText(pWindow);
        EXPECT_EQ(frameOf(pWindow).bottom(), oBefore.bottom()) << "frame at " << frameText(pWindow);
        EXPECT_LT(frameOf(pWindow).top(), 85) << "frame at " << frameText(pWindow);
    }

    hxtest::WindowManager m_oManager {std::get<0>(GetParam())};
    QWidget* m_pMain = nullptr;
    std::unique_ptr<apptest::TallerMainWindow> m_pTaller;
    /// The main window's frame.
    QRect m_oBand;
};

std::string windowManagerAndHeightName(const ::testing::TestParamInfo<WindowManagerAndHeight>& oInfo)
{
    const int nTaller = std::get<1>(oInfo.param);
    return std::string(hxtest::WindowManager::name(std::get<0>(oInfo.param)))
           + (nTaller == 0 ? "_MainWindowAsItIs" : "_MainWindow" + std::to_string(nTaller) + "PixelsTaller");
}

INSTANTIATE_TEST_SUITE_P(PlatformTest, WindowTopUnderAWindowManager,
                         ::testing::Combine(::testing::Values(hxtest::WindowManager::Kind::Openbox,
                                                              hxtest::WindowManager::Kind::IceWM,
                                                              hxtest::WindowManager::Kind::Fluxbox),
                                            ::testing::Values(0, 100)),
                         windowManagerAndHeightName);

/// The window-top rule for the tool palette, whose size is fixed, under the same three window
/// managers: openbox refuses to maximise it, IceWM keeps its size, and fluxbox maximises it all the
/// same.
class WindowTopUnderThreeWindowManagers : public WindowTopUnderAWindowManager {};

INSTANTIATE_TEST_SUITE_P(PlatformTest, WindowTopUnderThreeWindowManagers,
                         ::testing::Combine(::testing::Values(hxtest::WindowManager::Kind::Openbox,
                                                              hxtest::WindowManager::Kind::IceWM,
                                                              hxtest::WindowManager::Kind::Fluxbox),
                                            ::testing::Values(0, 100)),
                         windowManagerAndHeightName);

} // namespace

// A window that the program places or moves so that its frame would lie over the main window's
// frame (the menu bar and tool bars), a plug-in's window or the ROI measurements window, goes just
// below that frame, its horizontal position kept, shown there or moved there once shown; one that
// the program puts where it does not touch that frame stays exactly there, also above 85 pixels. A
// window that the user drags by its title bar so that its top would lie above 85 pixels is put
// back with its top at 85, or just below the main window's frame where that reaches lower, its size
// and horizontal position kept; one dragged lower than that stays there, and one the user resizes
// by its top edge to above 85 pixels is not corrected. The main window itself never moves.
TEST_P(WindowTopUnderAWindowManager, ProgramPlacesOverTheMainWindowsFrame_JustBelowIt_UserDragAbove85EndsAt85OrBelowIt)
{
    const QPoint oMainPlace = m_oBand.topLeft();
    const int nBelow = m_oBand.bottom() + 1;
    // A place whose frame lies over the main window's frame, one just below it and one a little
    // lower, which touches it not.
    const QPoint oOver(m_oBand.left() + 20, qMin(40, m_oBand.bottom() - 10));
    ASSERT_GE(oOver.y(), 0) << "main window frame " << m_oBand.top() << ".." << m_oBand.bottom();
    const QPoint oBelow(oOver.x(), nBelow);
    const QPoint oClear(oOver.x(), nBelow + 3);
    // The place that touches the main window's frame not lies above 85 where the frame ends above
    // 81 (under fluxbox it ends at 85, and no such place is above 85).
    if (mainWindowEndsAboveTheToolPlaces()) {
        ASSERT_LT(oClear.y(), 85) << "the main window's frame ends at " << m_oBand.bottom();
    }
    QWidget* pMeasurements = getApp()->getMeasurementsWnd();
    QWidget oPluginWindow;
    oPluginWindow.setWindowTitle(QStringLiteral("A plug-in window"));
    oPluginWindow.resize(300, 200);
    for (QWidget* pWindow : {pMeasurements, static_cast<QWidget*>(&oPluginWindow)}) {
        SCOPED_TRACE(pWindow->windowTitle().toStdString());
        // Placed over the main window's frame, then shown.
        pWindow->move(oOver);
        pWindow->show();
        ASSERT_TRUE(framed(pWindow)) << "frame at " << frameText(pWindow);
        EXPECT_TRUE(apptest::waitFor([&] { return frameOf(pWindow).topLeft() == oBelow; }, kWindowManagerWaitMs))
            << "frame at " << frameText(pWindow) << "; main window frame bottom " << m_oBand.bottom();
        // Moved while shown where it touches the main window's frame not: there, exactly.
        pWindow->move(oClear);
        EXPECT_TRUE(apptest::waitFor([&] { return frameOf(pWindow).topLeft() == oClear; }, kWindowManagerWaitMs))
            << "frame at " << frameText(pWindow);
        // From a place away from the band to the place over it.
        const QPoint oAway = oClear + QPoint(0, 300);
        pWindow->move(oAway);
        ASSERT_TRUE(apptest::waitFor([&] { return frameOf(pWindow).topLeft() == oAway; }, kWindowManagerWaitMs))
            << "frame at " << frameText(pWindow);
        pWindow->move(oOver);
        EXPECT_TRUE(apptest::waitFor([&] { return frameOf(pWindow).topLeft() == oBelow; }, kWindowManagerWaitMs))
            << "frame at " << frameText(pWindow) << "; main window frame bottom " << m_oBand.bottom();

        // Dragged by its title bar, as the user drags it: up so that its top would be at 40, then
        // down so that it is at 300.
        pWindow->move(oAway);
        ASSERT_TRUE(apptest::waitFor([&] { return frameOf(pWindow).topLeft() == oAway; }, kWindowManagerWaitMs))
            << "frame at " << frameText(pWindow);
        const QRect oFrame = frameOf(pWindow);
        ASSERT_GT(pWindow->geometry().top(), oFrame.top()) << "no title bar";
        ASSERT_TRUE(dragTitleBy(pWindow, QPoint(30, 40 - oFrame.top()))) << "not dragged: frame at " << frameText(pWindow);
        const QPoint oClamped(oFrame.left() + 30, qMax(85, nBelow));
        EXPECT_TRUE(apptest::waitFor([&] { return frameOf(pWindow).topLeft() == oClamped; }, kWindowManagerWaitMs))
            << "frame at " << frameText(pWindow) << "; main window frame bottom " << m_oBand.bottom();
        EXPECT_EQ(frameOf(pWindow).size(), oFrame.size());
        const QRect oUp = frameOf(pWindow);
        ASSERT_TRUE(dragTitleBy(pWindow, QPoint(0, 300 - oUp.top()))) << "not dragged: frame at " << frameText(pWindow);
        EXPECT_TRUE(apptest::waitFor(
            [&] { return frameOf(pWindow).left() == oUp.left() && draggedTo(frameOf(pWindow).top(), 300); },
            kWindowManagerWaitMs))
            << "frame at " << frameText(pWindow);
        // Where the drag left it, the program moves it not.
        ASSERT_TRUE(hxtest::waitUntilPlacedOnServer(pWindow, kWindowManagerWaitMs)) << "frame at " << frameText(pWindow);
        ASSERT_TRUE(hxtest::waitUntilReportsRead(pWindow));
        EXPECT_TRUE(draggedTo(frameOf(pWindow).top(), 300)) << "frame at " << frameText(pWindow);
        // Resized by its top edge, as the user resizes it, up to 60: not corrected.
        ASSERT_TRUE(hxtest::waitUntilPlacedOnServer(pWindow, kWindowManagerWaitMs)) << "frame at " << frameText(pWindow);
        ASSERT_NO_FATAL_FAILURE(expectTopEdgeResizedTo60(pWindow));
        pWindow->hide();
    }
    EXPECT_EQ(frameOf(m_pMain).topLeft(), oMainPlace) << "the main window was moved";
}

// A window that the window manager has just resized, maximised and restored by its title bar
// (double clicks on it, or under fluxbox its window menu's Maximize) or resized by an edge (the
// pointer then taken round the window to its title bar, so that the program sees it not), and
// that the user then drags by its title bar so that its top would lie at 40, is put back with its top at 85, or just below the main window's frame where
// that reaches lower, its size and horizontal position kept, as any window dragged there; a resize
// by its top edge up to 60 that follows is still not corrected.
TEST_P(WindowTopUnderAWindowManager, UserDragAbove85AfterTheWindowManagerResizedIt_EndsAt85OrBelowIt)
{
    const QPoint oAway(m_oBand.left() + 20, m_oBand.bottom() + 300);
    // Where the dragged window's top is put back.
    const int nTop = qMax(85, m_oBand.bottom() + 1);
    const QRect oScreen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        std::function<bool(QWidget*)> resize; // whether the window manager did it
    } kResizes[] = {
        {"maximised and restored by its title bar",
         [&](QWidget* pWindow) {
             const QSize oNormal = frameOf(pWindow).size();
             return maximiseByTitleBar(pWindow,
                                        [&] {
                                            return pWindow->isMaximized()
                                                   && frameOf(pWindow).width() >= oScreen.width();
                                        })
                    && maximiseByTitleBar(pWindow, [&] {
                           return !pWindow->isMaximized() && frameOf(pWindow).size() == oNormal;
                       });
         }},
        {"resized by its bottom edge",
         [&](QWidget* pWindow) {
             // Done once the window manager has carried out the whole drag, not at its first step.
             const int nBottom = frameOf(pWindow).bottom();
             return resizeByEdge(pWindow, Qt::BottomEdge, nBottom + 60,
                                 [&] { return draggedTo(frameOf(pWindow).bottom(), nBottom + 60); });
         }},
        {"resized by its top edge, down",
         [&](QWidget* pWindow) {
             const QRect oFrame = frameOf(pWindow);
             return resizeByEdge(pWindow, Qt::TopEdge, oFrame.top() + 60, [&] {
                 return draggedTo(frameOf(pWindow).top(), oFrame.top() + 60)
                        && frameOf(pWindow).bottom() == oFrame.bottom();
             });
         }},
    };
    QWidget oWindow;
    oWindow.setWindowTitle(QStringLiteral("A plug-in window"));
    for (const auto& c : kResizes) {
        SCOPED_TRACE(c.what);
        oWindow.resize(300, 200);
        oWindow.move(oAway);
        oWindow.show();
        ASSERT_TRUE(framed(&oWindow)) << "frame at " << frameText(&oWindow);
        ASSERT_TRUE(apptest::waitFor([&] { return frameOf(&oWindow).topLeft() == oAway; }, kWindowManagerWaitMs))
            << "frame at " << frameText(&oWindow);
        ASSERT_TRUE(c.resize(&oWindow)) << "not resized: frame at " << frameText(&oWindow);
        const QRect oResized = frameOf(&oWindow);
        ASSERT_TRUE(dragTitleBy(&oWindow, QPoint(30, 40 - oResized.top())))
            << "not dragged: frame at " << frameText(&oWindow);
        EXPECT_TRUE(apptest::waitFor(
            [&] { return frameOf(&oWindow).topLeft() == QPoint(oResized.left() + 30, nTop); }, kWindowManagerWaitMs))
            << "frame at " << frameText(&oWindow) << "; main window frame bottom " << m_oBand.bottom();
        EXPECT_EQ(frameOf(&oWindow).size(), oResized.size());
        ASSERT_NO_FATAL_FAILURE(expectTopEdgeResizedTo60(&oWindow));
        oWindow.hide();
        ASSERT_TRUE(closeTakenInUnderIceWM(&oWindow)) << "still managed by the window manager";
    }
    EXPECT_EQ(frameOf(m_pMain).topLeft(), m_oBand.topLeft()) << "the main window was moved";
}

// A window whose top edge the window manager moves up to above 85 pixels, as it does when the
// user resizes the window by its top edge, is not corrected, also when the steps reach the program
// as a busy machine delivers them: a step's new size first, at the place from before (Qt asks the
// X server for the place when the size comes, and a window manager that enlarges a window resizes
// it before it moves its frame), and the move that goes with it after that, the size unchanged.
// Taken for the user's drag, the window was put back at 85 pixels, or just below the main window's
// frame, in the middle of the resize, and its bottom edge went down with it.
TEST_P(WindowTopUnderAWindowManager, TopEdgeMovedUpByTheWindowManager_MoveReportedAfterTheNewSize_NotCorrected)
{
    const QPoint oAway(m_oBand.left() + 20, m_oBand.bottom() + 300);
    const struct {
        const char* what;
        int steps;
    } kCases[] = {
        {"the move reported after the new size", 1},
        {"the move of each of three steps reported after its size", 3},
    };
    QWidget oWindow;
    oWindow.setWindowTitle(QStringLiteral("A plug-in window"));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        oWindow.resize(300, 200);
        oWindow.move(oAway);
        oWindow.show();
        ASSERT_TRUE(framed(&oWindow)) << "frame at " << frameText(&oWindow);
        ASSERT_TRUE(apptest::waitFor([&] { return frameOf(&oWindow).topLeft() == oAway; }, kWindowManagerWaitMs))
            << "frame at " << frameText(&oWindow);
        ASSERT_TRUE(hxtest::waitUntilPlacedOnServer(&oWindow)) << "frame at " << frameText(&oWindow);
        const QRect oFrame = frameOf(&oWindow);
        const QRect oBefore = oWindow.geometry();
        // Its frame's top edge at 60, its bottom edge where it was.
        QRect oAfter = oBefore;
        oAfter.setTop(60 + oBefore.top() - oFrame.top());
        {
            hxtest::HeldWindowReports oHeld(&oWindow);
            ASSERT_TRUE(oHeld.isHolding()) << "no connection to the X server";
            ASSERT_TRUE(oHeld.askTheWindowManager(oAfter)) << "not resized by the window manager";
            QRect oStep = oBefore;
            for (int i = 1; i <= c.steps; ++i) {
                QRect oNext = oBefore;
                oNext.setTop(oBefore.top() + (oAfter.top() - oBefore.top()) * i / c.steps);
                ASSERT_TRUE(oHeld.report(QRect(oStep.topLeft(), oNext.size()))) << "step " << i << ": no new size";
                ASSERT_TRUE(oHeld.report(oNext)) << "step " << i << ": no move";
                oStep = oNext;
            }
        }
        // Once the X server has the window where the program takes it to be.
        ASSERT_TRUE(hxtest::waitUntilPlacedOnServer(&oWindow)) << "frame at " << frameText(&oWindow);
        EXPECT_EQ(frameOf(&oWindow).bottom(), oFrame.bottom()) << "frame at " << frameText(&oWindow);
        EXPECT_EQ(frameOf(&oWindow).top(), 60) << "frame at " << frameText(&oWindow);
        oWindow.hide();
        ASSERT_TRUE(closeTakenInUnderIceWM(&oWindow)) << "still managed by the window manager";
    }
    EXPECT_EQ(frameOf(m_pMain).topLeft(), m_oBand.topLeft()) << "the main window was moved";
}

// The tool windows that the program shows normal and then moves to (0, 70) (Line Profile, the
// histogram, the kinetic plot from its button and from the image information palette, the 3D plot,
// the ROI measurements from a measurement and from the View menu, the image information from the
// View menu) and the tool palette, which it shows at the screen's right edge a tenth of the
// screen's height down, open with their frame there while that lies below the main window's frame,
// as it does with the main window as openbox and IceWM frame it. With the main window taller, or
// framed by fluxbox, its frame reaching below those places, they open with their frame just below
// it, their horizontal place kept, not over the menu bar and tool bars: also where the window
// manager takes the window on where it was before the program's move and carries the move out
// after that (fluxbox), which is not the user's drag. Opened a second time they open there
// again; and a third time after they were closed maximised, they open normal, at their place and
// their own size, not the screen's.
TEST_P(WindowTopUnderAWindowManager, ToolWindowsOpenedByTheirCommands_FrameAtTheProgramsPlaceOrJustBelowTheMainWindowsFrame)
{
    QTemporaryDir oDir;
    CHXSImageWindow* pWindow = openActiveAcquisition(oDir, QStringLiteral("LPW20260101120000"));
    ASSERT_NE(pWindow, nullptr) << "the acquisition did not come up";
    CHXSApplication* pApp = getApp();
    const QRect oScreen = QGuiApplication::primaryScreen()->virtualGeometry();
    // View > Tool Palette, as the menu offers it once it has been opened, with the main window
    // active as the click on its menu bar leaves it.
    const auto toolPaletteCommand = [this] { toggleToolPaletteFromTheMainWindow(); };
    // A View menu item as the menu offers it once it has been opened; it ticks or clears the item
    // and runs its command.
    const auto viewCommand = [pApp](const char* pszItem) {
        emit pApp->getMainMenu()->getMenu(QStringLiteral("View"))->aboutToShow();
        CHXUtilityFns::getAction(QString::fromLatin1(pszItem))->trigger();
    };
    const auto topLeft70 = [](QWidget*) { return QPoint(0, 70); };
    const struct {
        const char* what;
        std::function<QWidget*()> open;
        std::function<void(QWidget*)> close;
        std::function<QPoint(QWidget*)> place; // where the program puts the window's frame
        bool framed;                           // the window manager puts a frame round it
    } kWindows[] = {
        {"Line Profile", [pApp] { pApp->onLineProfileClick(true); return static_cast<QWidget*>(pApp->getProfileWnd()); },
         [pApp](QWidget*) { pApp->onLineProfileClick(false); }, topLeft70, true},
        {"Histogram", [pApp] { pApp->onHistogramClick(true); return static_cast<QWidget*>(pApp->getHistogramWnd()); },
         [pApp](QWidget*) { pApp->onHistogramClick(false); }, topLeft70, true},
        {"Kinetic Plot", [pApp] { pApp->onKineticPlotClick(true); return static_cast<QWidget*>(pApp->getKineticPlotWnd()); },
         [pApp](QWidget*) { pApp->onKineticPlotClick(false); }, topLeft70, true},
        {"Kinetic Plot by the image information palette",
         [pApp] {
             // The palette's kinetic plot button is down while the window is closed, and a data
             // window with kinetic data comes to the front: the palette shows its record.
             CHXSImageInfoPalette* pPalette = pApp->getToolPalette()->getImageInfoPalette();
             {
                 const QSignalBlocker oQuiet(pPalette->kineticPlotButton());
                 pPalette->kineticPlotButton()->setChecked(true);
             }
             SImageInfo oShown = pApp->getActiveChildWindow()->getDataset()->getToolInfo()->m_sImageInfo;
             oShown.bKineticData = true;
             pPalette->setStatus(&oShown);
             return static_cast<QWidget*>(pApp->getKineticPlotWnd());
         },
         [pApp](QWidget* pTool) {
             CHXSImageInfoPalette* pPalette = pApp->getToolPalette()->getImageInfoPalette();
             const QSignalBlocker oQuiet(pPalette->kineticPlotButton());
             pPalette->kineticPlotButton()->setChecked(false);
             pTool->hide();
         },
         topLeft70, true},
        {"3D Plot", [pApp] { pApp->on3DPlotClick(true); return static_cast<QWidget*>(pApp->get3DPlotWnd()); },
         [pApp](QWidget*) { pApp->on3DPlotClick(false); }, topLeft70, true},
        {"ROI Measurements", [pApp] { pApp->makeMeasurements(true); return static_cast<QWidget*>(pApp->getMeasurementsWnd()); },
         [](QWidget* pTool) { pTool->hide(); }, topLeft70, true},
        {"View > ROI Measurements",
         [pApp, viewCommand] {
             viewCommand("ROI Measurements");
             return static_cast<QWidget*>(pApp->getMeasurementsWnd());
         },
         [viewCommand](QWidget*) { viewCommand("ROI Measurements"); }, topLeft70, true},
        {"View > Image Information",
         [pApp, viewCommand] {
             viewCommand("Image Information");
             return static_cast<QWidget*>(pApp->getClickInfoBrowser());
         },
         [viewCommand](QWidget*) { viewCommand("Image Information"); }, topLeft70, true},
        {"Tool Palette",
         [pApp, toolPaletteCommand] {
             if (pApp->getToolPalette()->isVisible())
                 toolPaletteCommand();
             toolPaletteCommand();
             return static_cast<QWidget*>(pApp->getToolPalette());
         },
         [toolPaletteCommand](QWidget*) { toolPaletteCommand(); },
         [oScreen](QWidget* pTool) { return QPoint(oScreen.width() - pTool->width() - 5, oScreen.height() / 10); },
         // A floating dock window draws its own title bar.
         false},
    };
    for (const auto& c : kWindows) {
        for (int nTime = 1; nTime <= (c.framed ? 3 : 2); ++nTime) {
            SCOPED_TRACE(std::string(c.what) + ", time " + std::to_string(nTime));
            QWidget* pTool = c.open();
            ASSERT_NE(pTool, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(pTool, kWindowManagerWaitMs));
            const QPoint oPlace = c.place(pTool);
            // Just below the main window's frame where the program's place lies on it.
            const QPoint oExpected(oPlace.x(), qMax(oPlace.y(), m_oBand.bottom() + 1));
            if (mainWindowEndsAboveTheToolPlaces()) {
                EXPECT_EQ(oExpected, oPlace) << "main window frame bottom " << m_oBand.bottom();
            }
            // Its frame as the window manager gives it, once the window manager has decorated it
            // and the window is where the X server has it.
            EXPECT_TRUE(apptest::waitFor(
                [&] {
                    return (frameOf(pTool).top() < pTool->geometry().top() || !c.framed)
                           && frameOf(pTool).topLeft() == oExpected
                           && hxtest::insideOnServer(pTool) == pTool->geometry();
                },
                kWindowManagerWaitMs))
                << "frame at " << frameText(pTool) << ", expected at " << oExpected.x() << ", " << oExpected.y()
                << "; main window frame bottom " << m_oBand.bottom() << "; inside at " << pTool->geometry().x() << ", "
                << pTool->geometry().y() << ", on the X server at " << hxtest::insideOnServer(pTool).x() << ", "
                << hxtest::insideOnServer(pTool).y();
            EXPECT_FALSE(pTool->isMaximized());
            if (nTime == 3) {
                // Its own size again, not the screen's.
                EXPECT_LT(frameOf(pTool).width(), oScreen.width())
                    << "frame " << frameOf(pTool).width() << " wide";
                EXPECT_LT(frameOf(pTool).height(), oScreen.height())
                    << "frame " << frameOf(pTool).height() << " high";
            }
            if (nTime == 2 && c.framed) {
                // Maximised when it is closed, as the user leaves it after a double click on its
                // title bar (fluxbox: Maximize in its window menu): the third time it opens normal,
                // at its place again. The double click, or the menu, is tried again until the
                // program sees the window maximised: the window manager may not take one on a busy
                // machine.
                const auto maximised = [&] {
                    return pTool->isMaximized() && frameOf(pTool).width() >= oScreen.width();
                };
                ASSERT_TRUE(maximiseByTitleBar(pTool, maximised))
                    << "not maximised: frame at " << frameText(pTool) << ", " << frameOf(pTool).width() << " wide";
            }
            c.close(pTool);
            // Off the screen before it is opened again, as the user's next click on its command
            // reaches the program only after the window system's report of the close. Opened
            // again before that report, the window still counts as on the screen in the frame it
            // had, which the window manager is taking away.
            ASSERT_TRUE(apptest::waitFor([&] { return offTheScreen(pTool); }, kWindowManagerWaitMs))
                << "visible " << pTool->isVisible() << ", exposed "
                << (pTool->windowHandle() && pTool->windowHandle()->isExposed()) << ", frame at " << frameText(pTool);
            ASSERT_TRUE(closeTakenInUnderIceWM(pTool)) << "still managed by the window manager";
        }
    }
    EXPECT_EQ(frameOf(m_pMain).topLeft(), m_oBand.topLeft()) << "the main window was moved";
    apptest::closeAllDataWindows();
}

namespace {

/// A tool window and the commands that open it (answering the window) and close it.
struct SToolWindow {
    const char* what;
    std::function<QWidget*()> open;
    std::function<void()> close;
    /// Whether a drag of its title bar straight up or down leaves its frame's left edge where it
    /// was: not for a frame wider than the screen, whose inside IceWM brings to the screen's edge.
    bool leftKept = true;
};

/// The tool windows that the user maximises by their title bar in these tests: Image Information
/// and ROI Measurements from the View menu, as the menu offers them once it has been opened, and
/// Line Profile; with \a pWide also \a pWide, a plug-in's window whose inside is as wide as the
/// screen's work area, placed as the program places its tool windows.
std::vector<SToolWindow> maximisableToolWindows(CHXSApplication* pApp, QWidget* pWide = nullptr)
{
    const auto viewCommand = [pApp](const char* pszItem) {
        emit pApp->getMainMenu()->getMenu(QStringLiteral("View"))->aboutToShow();
        CHXUtilityFns::getAction(QString::fromLatin1(pszItem))->trigger();
    };
    std::vector<SToolWindow> lstWindows {
        {"View > Image Information",
         [pApp, viewCommand] {
             viewCommand("Image Information");
             return static_cast<QWidget*>(pApp->getClickInfoBrowser());
         },
         [viewCommand] { viewCommand("Image Information"); }},
        {"Line Profile", [pApp] { pApp->onLineProfileClick(true); return static_cast<QWidget*>(pApp->getProfileWnd()); },
         [pApp] { pApp->onLineProfileClick(false); }},
        {"View > ROI Measurements",
         [pApp, viewCommand] {
             viewCommand("ROI Measurements");
             return static_cast<QWidget*>(pApp->getMeasurementsWnd());
         },
         [viewCommand] { viewCommand("ROI Measurements"); }},
    };
    if (pWide)
        lstWindows.push_back({"A plug-in window as wide as the work area",
                              [pWide] {
                                  // Its inside as wide as the work area, as wide as a window
                                  // maximised without a border is: placed and sized before it is
                                  // shown, as the program's tool windows are.
                                  pWide->resize(QGuiApplication::primaryScreen()->availableGeometry().width(), 300);
                                  pWide->move(0, 70);
                                  pWide->show();
                                  return pWide;
                              },
                              [pWide] { pWide->hide(); }, false});
    return lstWindows;
}

} // namespace

// The tool windows that the user maximises and then gives back their normal state by their title
// bar (double clicks on it; under fluxbox, whose double click shades a window, Maximize in the
// window menu that a right click on it opens, twice), Image Information and ROI Measurements from
// the View menu, Line Profile and a plug-in's window as wide as the work area, come back with the
// frame they had before, time after time, also on a busy machine, where the window manager's
// steps reach the program one at a time: once it has announced the normal state again, it puts the
// frame round the window as that state has it, the window moved at the size it still has, and only
// then gives the window its normal size. That move is not the user's drag: taken for one, the
// window would be put back at 85 pixels and keep the screen's size. Other window managers (IceWM,
// fluxbox) give the window its new size first and announce its state after that; fluxbox announces
// the normal state by deleting the window's list of states, of which Qt tells no window, and the
// program has the X server report the list again, now empty. Either way, once the window is back,
// the user's drag by its title bar so that its top would lie at 20 is put back at 85, or just
// below the main window's frame, as before the maximise: the window is not taken for one still
// maximised, whose moves are the window manager's.
TEST_P(WindowTopUnderAWindowManager,
       ToolWindowsMaximisedAndRestoredOnABusyMachine_FrameAsBeforeTheMaximiseAndDragAbove85EndsAt85OrBelowIt)
{
    QTemporaryDir oDir;
    CHXSImageWindow* pWindow = openActiveAcquisition(oDir, QStringLiteral("MRW20260101120000"));
    ASSERT_NE(pWindow, nullptr) << "the acquisition did not come up";
    CHXSApplication* pApp = getApp();
    const QRect oScreen = QGuiApplication::primaryScreen()->availableGeometry();
    // A plug-in's window as wide as the work area, whose normal width may already be its width
    // maximised: it is not smaller both ways once it has its normal size back.
    QWidget oWide;
    oWide.setWindowTitle(QStringLiteral("A plug-in window"));
    const std::vector<SToolWindow> kWindows = maximisableToolWindows(pApp, &oWide);
    const hxtest::SlowedWindowManager oSlowed(m_oManager);
    ASSERT_TRUE(oSlowed.isSlowed()) << "the window manager could not be held to one processor";
    for (const auto& c : kWindows) {
        SCOPED_TRACE(c.what);
        QWidget* pTool = c.open();
        ASSERT_NE(pTool, nullptr);
        ASSERT_TRUE(framed(pTool)) << "frame at " << frameText(pTool);
        // At the program's place, or just below the main window's frame.
        const QPoint oPlace(0, qMax(70, m_oBand.bottom() + 1));
        ASSERT_TRUE(apptest::waitFor([&] { return frameOf(pTool).topLeft() == oPlace; }, kWindowManagerWaitMs))
            << "frame at " << frameText(pTool);
        ASSERT_TRUE(hxtest::waitUntilPlacedOnServer(pTool, kWindowManagerWaitMs)) << "frame at " << frameText(pTool);
        const QRect oBefore = frameOf(pTool);
        const auto frameRect = [&] {
            const QRect oFrame = frameOf(pTool);
            return frameText(pTool) + ", " + std::to_string(oFrame.width()) + " x " + std::to_string(oFrame.height());
        };
        for (int nTime = 1; nTime <= 8; ++nTime) {
            SCOPED_TRACE("time " + std::to_string(nTime));
            ASSERT_TRUE(maximiseByTitleBar(
                pTool, [&] { return pTool->isMaximized() && frameOf(pTool).width() >= oScreen.width(); }, true))
                << "not maximised: frame at " << frameRect();
            ASSERT_TRUE(maximiseByTitleBar(pTool, [&] { return !pTool->isMaximized(); }, true))
                << "not restored: frame at " << frameRect();
            // The frame from before the maximise, with the window where the program takes it to
            // be. A move the program asked for on the way that has not reached the window yet is
            // seen at the latest in the next round: the window manager takes it before the next
            // maximise and gives the window back that place and size after it.
            ASSERT_TRUE(apptest::waitFor(
                [&] { return frameOf(pTool) == oBefore && hxtest::insideOnServer(pTool) == pTool->geometry(); },
                kWindowManagerWaitMs))
                << "frame at " << frameRect() << ", before the maximise at " << oBefore.left() << ", " << oBefore.top()
                << ", " << oBefore.width() << " x " << oBefore.height();
        }
        // Dragged by its title bar, as the user drags it, up so that its top would be at 20. A window
        // that lies where it is put back (just below the taller main window's frame) is first
        // dragged down by 100 pixels, where it stays: its frame's bottom then stays well off the
        // screen's bottom edge, where openbox and IceWM may stop a window dragged against it (the ROI
        // Measurements reach within 200 pixels of it).
        const QPoint oClamped(oBefore.left(), qMax(85, m_oBand.bottom() + 1));
        // Where the frame is, its left edge only where the drag keeps it.
        const auto frameAt = [&](const QPoint& oAt) {
            const QRect oFrame = frameOf(pTool);
            return oFrame.top() == oAt.y() && (!c.leftKept || oFrame.left() == oAt.x());
        };
        if (oBefore.topLeft() == oClamped) {
            ASSERT_TRUE(dragTitleBy(pTool, QPoint(0, 100))) << "not dragged: frame at " << frameRect();
            EXPECT_TRUE(apptest::waitFor(
                [&] {
                    const QRect oFrame = frameOf(pTool);
                    return draggedTo(oFrame.top(), oBefore.top() + 100) && (!c.leftKept || oFrame.left() == oBefore.left());
                },
                kWindowManagerWaitMs))
                << "frame at " << frameRect();
        }
        ASSERT_TRUE(dragTitleBy(pTool, QPoint(0, 20 - frameOf(pTool).top())))
            << "not dragged: frame at " << frameRect();
        EXPECT_TRUE(apptest::waitFor(
            [&] { return frameAt(oClamped) && hxtest::insideOnServer(pTool) == pTool->geometry(); }, kWindowManagerWaitMs))
            << "frame at " << frameRect() << ", expected at " << oClamped.x() << ", " << oClamped.y();
        EXPECT_EQ(frameOf(pTool).size(), oBefore.size()) << "frame at " << frameRect();
        c.close();
        ASSERT_TRUE(apptest::waitFor([&] { return !pTool->isVisible(); }, 5000));
    }
    EXPECT_EQ(frameOf(m_pMain).topLeft(), m_oBand.topLeft()) << "the main window was moved";
    apptest::closeAllDataWindows();
}

// A tool window that the user closes while it is maximised opens normal again from its command, at
// its place and its own size; maximised again by its title bar (a double click, or fluxbox's
// window menu), the program sees it maximised (it is not taken for a window dragged to the
// screen's top and put back below the main window), and the next one gives it back the frame it
// opened with. The user opens
// it again once it is off the screen: the next menu click reaches the program after the window
// system's report of the close. So it does also where the window manager, busy, takes in the close
// only after the program has shown the window again, and gives the window back the maximised state
// it kept as it takes it on (here the window manager is stopped meanwhile, and asked to maximise
// the window as a pager asks it, for the state it kept): the program asks it for the normal state
// it showed the window in, where the window would stay as large as the screen, normal in the
// program's eyes, and be put back below the main window and moved back by the window manager over
// and over. (Fluxbox keeps no state of a window it has let go, and takes the window on again
// normal.)
TEST_P(WindowTopUnderAWindowManager, ToolWindowsClosedMaximisedAndOpenedAgain_SeenMaximisedAndRestoredAtTheNextMaximise)
{
    QTemporaryDir oDir;
    CHXSImageWindow* pWindow = openActiveAcquisition(oDir, QStringLiteral("CMW20260101120000"));
    ASSERT_NE(pWindow, nullptr) << "the acquisition did not come up";
    CHXSApplication* pApp = getApp();
    const QRect oScreen = QGuiApplication::primaryScreen()->availableGeometry();
    const std::vector<SToolWindow> kWindows = maximisableToolWindows(pApp);
    const QPoint oPlace(0, qMax(70, m_oBand.bottom() + 1));
    const auto frameRect = [](const QRect& oFrame) {
        return std::to_string(oFrame.left()) + ", " + std::to_string(oFrame.top()) + ", "
               + std::to_string(oFrame.width()) + " x " + std::to_string(oFrame.height());
    };
    const struct {
        const char* what;
        bool late; // the window manager takes in the close only after the window is shown again
    } kRoads[] = {{"", false}, {", the close taken in late", true}};
    for (const auto& c : kWindows)
        for (const auto& r : kRoads) {
            SCOPED_TRACE(std::string(c.what) + r.what);
            const bool bLate = r.late;
            // IceWM does not always take on a window shown again before it has let it go after its
            // close (closeTakenInUnderIceWM), which the late road asks of it.
            if (bLate && underIceWM())
                continue;
            QWidget* pTool = c.open();
            ASSERT_NE(pTool, nullptr);
            const auto settledAt = [&](const QRect& oFrame) {
                return frameOf(pTool) == oFrame && hxtest::insideOnServer(pTool) == pTool->geometry();
            };
            const auto screenWide = [&] { return frameOf(pTool).width() >= oScreen.width(); };
            ASSERT_TRUE(framed(pTool)) << "frame at " << frameText(pTool);
            ASSERT_TRUE(apptest::waitFor([&] { return frameOf(pTool).topLeft() == oPlace; }, kWindowManagerWaitMs))
                << "frame at " << frameText(pTool);
            ASSERT_TRUE(hxtest::waitUntilPlacedOnServer(pTool, kWindowManagerWaitMs)) << "frame at " << frameText(pTool);
            const QRect oFirst = frameOf(pTool);
            ASSERT_TRUE(maximiseByTitleBar(pTool, [&] { return pTool->isMaximized() && screenWide(); }))
                << "not maximised: frame at " << frameRect(frameOf(pTool));
            {
                // On the late road the window manager, busy, takes in the close only after the
                // program has shown the window again.
                std::unique_ptr<hxtest::StoppedWindowManager> pStopped;
                if (bLate) {
                    pStopped = std::make_unique<hxtest::StoppedWindowManager>(m_oManager);
                    ASSERT_TRUE(pStopped->isStopped());
                }
                c.close();
                // Off the screen before the user can open it again from the menu.
                ASSERT_TRUE(apptest::waitFor([&] { return offTheScreen(pTool); }, kWindowManagerWaitMs));
                if (!bLate) {
                    ASSERT_TRUE(closeTakenInUnderIceWM(pTool)) << "still managed by the window manager";
                }
                ASSERT_EQ(c.open(), pTool);
                if (bLate) {
                    // The window shown is on its way to the window manager, which gives it back the
                    // maximised state it kept as it takes it on, before the program reads the window
                    // system's reports of it. Fluxbox keeps no state of a window it has let go: it
                    // takes the close in first and the window on again as a new one, normal.
                    QCoreApplication::processEvents();
                    if (!underFluxbox()) {
                        ASSERT_TRUE(hxtest::askWindowManagerToMaximise(pTool));
                    }
                    pStopped.reset();
                }
            }
            ASSERT_TRUE(framed(pTool)) << "frame at " << frameText(pTool);
            const QRect oOpened(oPlace, oFirst.size());
            ASSERT_TRUE(apptest::waitFor([&] { return settledAt(oOpened); }, kWindowManagerWaitMs))
                << "opened again at " << frameRect(frameOf(pTool)) << ", expected at " << frameRect(oOpened);
            // The user's next click comes after the program has read the window system's reports of
            // the window up to now.
            ASSERT_TRUE(hxtest::waitUntilReportsRead(pTool));
            EXPECT_TRUE(settledAt(oOpened)) << "frame at " << frameRect(frameOf(pTool));
            EXPECT_FALSE(pTool->isMaximized());
            // One double click (or Maximize in the window menu) that the window manager takes
            // maximises the window, and the program sees it so.
            ASSERT_TRUE(maximiseByTitleBar(pTool, screenWide))
                << "not maximised: frame at " << frameRect(frameOf(pTool));
            EXPECT_TRUE(apptest::waitFor([&] { return pTool->isMaximized(); }, kWindowManagerWaitMs))
                << "taken for a normal window, its frame at " << frameRect(frameOf(pTool));
            ASSERT_TRUE(hxtest::waitUntilPlacedOnServer(pTool, kWindowManagerWaitMs)) << "frame at " << frameRect(frameOf(pTool));
            EXPECT_TRUE(screenWide()) << "frame at " << frameRect(frameOf(pTool));
            ASSERT_TRUE(maximiseByTitleBar(pTool, [&] { return !pTool->isMaximized() && !screenWide(); }))
                << "not restored: frame at " << frameRect(frameOf(pTool));
            EXPECT_TRUE(apptest::waitFor([&] { return settledAt(oOpened); }, kWindowManagerWaitMs))
                << "frame at " << frameRect(frameOf(pTool)) << ", before the maximise at "
                << frameRect(oOpened);
            c.close();
            ASSERT_TRUE(apptest::waitFor([&] { return offTheScreen(pTool); }, kWindowManagerWaitMs));
            ASSERT_TRUE(closeTakenInUnderIceWM(pTool)) << "still managed by the window manager";
        }
    EXPECT_EQ(frameOf(m_pMain).topLeft(), m_oBand.topLeft()) << "the main window was moved";
    apptest::closeAllDataWindows();
}

// The tool palette, whose size is fixed, maximised by the window manager and given back its normal
// state, as a pager asks it (wmctrl -b add,maximized_vert,maximized_horz, then remove) or the
// window manager's menu does, comes back with the frame it had, time after time. A window manager
// may refuse to maximise a window of a fixed size (openbox), keep its size (IceWM) or give it the
// whole screen (fluxbox): then the palette fills the window it has and stays maximised while the
// window manager keeps it so, not moved by it. Resized to its own size meanwhile, it was drawn at that size in a
// black window as large as the screen, taken for a normal window no longer maximised, put back
// below the main window's frame at each of the window manager's moves, and moved back by it, over
// and over; given back its normal state, it came back at the left edge where it was put.
TEST_P(WindowTopUnderThreeWindowManagers, ToolPaletteMaximisedAndRestoredByTheWindowManager_FrameAsBeforeAndFillsItsWindowWhileLarge)
{
    QTemporaryDir oDir;
    CHXSToolPalette* pPalette = nullptr;
    ASSERT_NO_FATAL_FAILURE(showToolPaletteAtItsPlace(oDir, QStringLiteral("TPM20260101120000"), pPalette));
    const QRect oBefore = frameOf(pPalette);
    const QRect oInside = pPalette->geometry();
    const auto frameRect = [&] {
        const QRect oFrame = frameOf(pPalette);
        return frameText(pPalette) + ", " + std::to_string(oFrame.width()) + " x " + std::to_string(oFrame.height());
    };
    for (int nTime = 1; nTime <= 3; ++nTime) {
        SCOPED_TRACE("time " + std::to_string(nTime));
        ASSERT_TRUE(hxtest::askWindowManagerAndWaitUntilTaken(pPalette, true)) << "not taken in";
        ASSERT_TRUE(hxtest::waitUntilReportsRead(pPalette));
        if (hxtest::insideOnServer(pPalette).size() != oInside.size()) {
            // Maximised as the window manager keeps it, and as large as the window it has, also
            // once every report up to now has been read: the window manager moves it no more.
            EXPECT_TRUE(apptest::waitFor(
                [&] { return pPalette->isMaximized() && hxtest::insideOnServer(pPalette) == pPalette->geometry(); },
                kWindowManagerWaitMs))
                << "frame at " << frameRect() << ", inside " << pPalette->width() << " x " << pPalette->height()
                << ", on the X server " << hxtest::insideOnServer(pPalette).width() << " x "
                << hxtest::insideOnServer(pPalette).height();
            const QRect oLarge = hxtest::insideOnServer(pPalette);
            ASSERT_TRUE(hxtest::waitUntilReportsRead(pPalette));
            EXPECT_TRUE(pPalette->isMaximized()) << "taken for a normal window, its frame at " << frameRect();
            EXPECT_EQ(hxtest::insideOnServer(pPalette), oLarge) << "moved while maximised: frame at " << frameRect();
        }
        ASSERT_TRUE(hxtest::askWindowManagerAndWaitUntilTaken(pPalette, false)) << "not taken in";
        EXPECT_TRUE(apptest::waitFor(
            [&] { return frameOf(pPalette) == oBefore && hxtest::insideOnServer(pPalette) == pPalette->geometry(); },
            kWindowManagerWaitMs))
            << "frame at " << frameRect() << ", before the maximise at " << oBefore.left() << ", " << oBefore.top()
            << ", " << oBefore.width() << " x " << oBefore.height();
    }
    EXPECT_EQ(frameOf(m_pMain).topLeft(), m_oBand.topLeft()) << "the main window was moved";
    pPalette->hide();
    apptest::closeAllDataWindows();
}

// The tool palette maximised by the window manager (fluxbox maximises it) and given back its normal
// state one direction after the other, the vertical and then the horizontal, as fluxbox carries
// out a pager's request to take both off (wmctrl -b remove,maximized_vert,maximized_horz), comes
// back where it was, also where the program reads the first step before the window manager,
// busy, has carried out the second (here it is stopped meanwhile). Resized by the program as soon
// as it is told of the normal state, while the window manager still keeps it as wide as the
// screen, the palette would ask for the place of that step, at the screen's left edge, and the
// window manager, taking the request after its own second step, would put it there.
TEST_P(WindowTopUnderThreeWindowManagers, ToolPaletteRestoredOneDirectionAfterTheOther_ComesBackWhereItWas)
{
    QTemporaryDir oDir;
    CHXSToolPalette* pPalette = nullptr;
    ASSERT_NO_FATAL_FAILURE(showToolPaletteAtItsPlace(oDir, QStringLiteral("TPR20260101120000"), pPalette));
    const QRect oBefore = frameOf(pPalette);
    const QRect oInside = pPalette->geometry();
    const auto frameRect = [&] {
        const QRect oFrame = frameOf(pPalette);
        return frameText(pPalette) + ", " + std::to_string(oFrame.width()) + " x " + std::to_string(oFrame.height());
    };
    for (int nTime = 1; nTime <= 3; ++nTime) {
        SCOPED_TRACE("time " + std::to_string(nTime));
        ASSERT_TRUE(hxtest::askWindowManagerAndWaitUntilTaken(pPalette, true)) << "not taken in";
        ASSERT_TRUE(hxtest::waitUntilReportsRead(pPalette));
        if (hxtest::insideOnServer(pPalette).size() == oInside.size())
            GTEST_SKIP() << hxtest::WindowManager::name(std::get<0>(GetParam()))
                         << " does not maximise a window whose size is fixed";
        ASSERT_TRUE(apptest::waitFor(
            [&] { return pPalette->isMaximized() && hxtest::insideOnServer(pPalette) == pPalette->geometry(); },
            kWindowManagerWaitMs))
            << "frame at " << frameRect();
        // The first step: its height given back, its width still the screen's. Waited for on the
        // X server without handling the program's events, so that the program reads the step only
        // once the window manager is stopped.
        ASSERT_TRUE(hxtest::askWindowManagerToUnmaximiseOneWay(pPalette, true));
        QElapsedTimer oStep;
        oStep.start();
        while (hxtest::insideOnServer(pPalette).height() != oInside.height() && oStep.elapsed() < kWindowManagerWaitMs)
            QTest::qSleep(20);
        ASSERT_EQ(hxtest::insideOnServer(pPalette).height(), oInside.height()) << "not given back its height";
        {
            // The second step waits at the window manager, busy, while the program reads the first
            // and answers it; the window manager then takes the second before that answer.
            const hxtest::StoppedWindowManager oStopped(m_oManager);
            ASSERT_TRUE(oStopped.isStopped());
            ASSERT_TRUE(hxtest::askWindowManagerToUnmaximiseOneWay(pPalette, false));
            ASSERT_TRUE(apptest::waitFor([&] { return !pPalette->isMaximized(); }, kWindowManagerWaitMs))
                << "frame at " << frameRect();
            ASSERT_TRUE(hxtest::waitUntilReportsRead(pPalette));
        }
        // Where the window manager has carried out the second step and what the program asked of
        // it meanwhile, which it takes before a request sent after that.
        ASSERT_TRUE(hxtest::askWindowManagerAndWaitUntilTaken(pPalette, false)) << "not taken in";
        ASSERT_TRUE(hxtest::waitUntilReportsRead(pPalette));
        // Where it was: its left edge and its size exactly. Its top may end a pixel higher under
        // fluxbox on a busy machine (seen with the window manager stopped between the two steps),
        // which is not the left edge of the screen this row is about.
        const QRect oFrame = frameOf(pPalette);
        EXPECT_TRUE(oFrame.left() == oBefore.left() && oFrame.size() == oBefore.size()
                    && qAbs(oFrame.top() - oBefore.top()) <= (underFluxbox() ? 1 : 0)
                    && hxtest::insideOnServer(pPalette) == pPalette->geometry())
            << "frame at " << frameRect() << ", before the maximise at " << oBefore.left() << ", " << oBefore.top()
            << ", " << oBefore.width() << " x " << oBefore.height();
    }
    EXPECT_EQ(frameOf(m_pMain).topLeft(), m_oBand.topLeft()) << "the main window was moved";
    pPalette->hide();
    apptest::closeAllDataWindows();
}

// The window-top rule reads and changes a window's state on the X server that the program's
// windows are on, the one Qt opened, also where $DISPLAY names another (the program started with
// -display): a maximised window is seen maximised there, and the program's request for the normal
// state reaches the window manager of that server, which gives the window its normal state.
TEST(PlatformTest, WindowManagerState_DisplayVariableNamesAnotherServer_StateReadAndAskedOnTheProgramsServer)
{
    hxtest::WindowManager oManager;
    if (!oManager.isRunning())
        GTEST_SKIP() << oManager.reason().toStdString();
    // The program's main window first, as in the program.
    apptest::ensureProgramWindows();
    QWidget* pMain = getApp()->getMacToolBarFrame();
    pMain->show();
    ASSERT_TRUE(framed(pMain)) << "the main window has no title bar";
    QWidget oWindow;
    oWindow.setWindowTitle(QStringLiteral("A plug-in window"));
    oWindow.resize(300, 200);
    oWindow.move(200, 300);
    oWindow.show();
    ASSERT_TRUE(framed(&oWindow)) << "frame at " << frameText(&oWindow);
    ASSERT_TRUE(hxtest::askWindowManagerToMaximise(&oWindow));
    ASSERT_TRUE(apptest::waitFor([&] { return oWindow.isMaximized(); }, kWindowManagerWaitMs)) << "not maximised";
    // A display number no server has.
    const QByteArray oDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":9876");
    const bool bLarge = largeOnWindowServer(&oWindow);
    askWindowManagerForNormalState(&oWindow);
    qputenv("DISPLAY", oDisplay);
    EXPECT_TRUE(bLarge) << "the maximised window not seen maximised";
    EXPECT_TRUE(apptest::waitFor([&] { return !oWindow.isMaximized(); }, kWindowManagerWaitMs))
        << "the window manager was not asked for the normal state";
}

namespace {


/// Whether the list of \a pBox is up: its pop-up window shown and exposed on the screen.
bool listShown(QComboBox* pBox)
{
    QWidget* pPopup = pBox->view() ? pBox->view()->window() : nullptr;
    return pPopup && pPopup->isVisible() && pPopup->windowHandle() && pPopup->windowHandle()->isExposed();
}

/// The set-up of the Units box tests: the window manager (\a oManager) and xdotool, or the test
/// is skipped; the program's windows with no data window open and the main window shown.
void unitsBoxesUnderAWindowManager(hxtest::WindowManager& oManager)
{
    if (!oManager.isRunning())
        GTEST_SKIP() << oManager.reason().toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    QWidget* pMain = getApp()->getMacToolBarFrame();
    pMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pMain, 5000));
}

/// A generated acquisition \a strName in \a strDir opened in an image window large enough to show
/// its tool bar; null (with the failure) when it did not open.
CHXSImageWindow* imageWindowWithItsToolBar(const QString& strDir, const QString& strName)
{
    CHXSImageWindow* pWindow = apptest::openGeneratedAcquisition(strDir, strName, 64, true);
    EXPECT_NE(pWindow, nullptr);
    if (!pWindow)
        return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
    pWindow->resize(640, 560);
    EXPECT_TRUE(apptest::waitFor([&] { return pWindow->getUnitsBox()->isVisible(); }, 5000));
    return pWindow;
}

} // namespace

// The Units boxes open their list by a click on their text, as on their arrow: the program-wide
// one of the main window's tool bar (an edit field that cannot be typed into) and an image
// window's. Real clicks through the X server under a window manager, with the window-top rule of
// the program installed.
TEST(PlatformTest, UnitsBoxes_ClickOnTheirText_ListOpens)
{
    hxtest::WindowManager oManager;
    unitsBoxesUnderAWindowManager(oManager);
    if (IsSkipped() || HasFatalFailure())
        return;
    QTemporaryDir oDir;
    CHXSImageWindow* pWindow = imageWindowWithItsToolBar(oDir.path(), QStringLiteral("UBX20260101120000"));
    ASSERT_FALSE(HasFailure());
    QComboBox* pGlobal = getApp()->getGlobalUnitsCombo();
    ASSERT_NE(pGlobal, nullptr);
    const struct {
        const char* what;
        QComboBox* box;
    } kBoxes[] = {{"the main tool bar's Units box", pGlobal}, {"the image window's Units box", pWindow->getUnitsBox()}};
    for (const auto& c : kBoxes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.box->isEnabled());
        QWidget* pTop = c.box->window();
        pTop->raise();
        pTop->activateWindow();
        ASSERT_TRUE(apptest::waitFor([&] { return pTop->isActiveWindow(); }, 5000));
        // A point on the text, well left of the arrow.
        const QPoint oText = c.box->mapToGlobal(QPoint(8, c.box->height() / 2));
        ASSERT_TRUE(hxtest::clickAt(oText));
        EXPECT_TRUE(apptest::waitFor([&] { return listShown(c.box); }, 3000)) << "box at " << oText.x() << ", " << oText.y();
        c.box->hidePopup();
        ASSERT_TRUE(apptest::waitFor([&] { return !listShown(c.box); }, 3000));
    }
    apptest::closeAllDataWindows();
}

namespace {


/// Who has the keyboard focus, for the failure messages.
std::string focusName()
{
    QWidget* pFocus = QApplication::focusWidget();
    if (!pFocus)
        return "nothing";
    return std::string(pFocus->metaObject()->className()) + " \"" + pFocus->objectName().toStdString() + "\" in \""
        + pFocus->window()->windowTitle().toStdString() + "\"";
}

} // namespace

// A keyboard user reaches a sequence window's Units box by Tab, opens its list as a combo box
// opens (Alt+Down, F4, Space) and chooses with the arrows and Enter; the choice reaches the
// window, and the menu's keys still reach their commands. The main tool bar's Units box and an
// image window's Units and Display boxes take no keyboard focus: Tab goes round without them.
// Neither the activation of a window nor a click on a box gives the box the keyboard focus,
// which stays with the image window and its views. Real keys and clicks through the X server
// under a window manager.
TEST(PlatformTest, UnitsBoxes_ByKeyboard_SequenceWindowsBoxByTab_ImageWindowAndToolBarBoxesNever)
{
    hxtest::WindowManager oManager;
    unitsBoxesUnderAWindowManager(oManager);
    if (IsSkipped() || HasFatalFailure())
        return;
    QTemporaryDir oDir;
    CHXSSequenceWindow* pSequence = apptest::openGeneratedSequence(oDir.path(), QStringLiteral("KSQ20260101120000"));
    ASSERT_NE(pSequence, nullptr);
    pSequence->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pSequence, 5000));
    pSequence->resize(900, 600);
    CHXSImageWindow* pWindow = imageWindowWithItsToolBar(oDir.path(), QStringLiteral("KBX20260101120000"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(apptest::waitFor([&] { return pSequence->getUnitsComboBox()->isVisible(); }, 5000));
    QComboBox* pGlobal = getApp()->getGlobalUnitsCombo();
    ASSERT_NE(pGlobal, nullptr);
    QAction* pCopy = CHXUtilityFns::getAction(QStringLiteral("Copy"));
    ASSERT_NE(pCopy, nullptr);
    const struct {
        const char* what;
        QComboBox* box;
        QWidget* window; ///< the data window active while Tab goes round
    } kNoFocus[] = {
        {"the main tool bar's Units box", pGlobal, pWindow},
        {"the image window's Units box", pWindow->getUnitsBox(), pWindow},
        {"the image window's Display box", pWindow->getDisplayBox(), pWindow},
    };
    for (const auto& c : kNoFocus) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.box->isEnabled());
        getApp()->getWorkSpace()->setActiveChildWindow(qobject_cast<CHXSChildWindow*>(c.window));
        QWidget* pTop = c.box->window();
        pTop->raise();
        pTop->activateWindow();
        ASSERT_TRUE(apptest::waitFor([&] { return pTop->isActiveWindow(); }, 5000));
        for (int nTab = 0; nTab < 30; ++nTab) {
            ASSERT_TRUE(hxtest::typeKeyAndWait(QStringLiteral("Tab"), Qt::Key_Tab)) << "a Tab never arrived";
            ASSERT_FALSE(c.box->hasFocus()) << "Tab gave the box the keyboard focus";
        }
    }
    const struct {
        const char* what;
        QComboBox* box;
        QWidget* window;                 ///< the data window active while the box is chosen
        std::function<QString()> chosen; ///< what the program took from the choice
    } kBoxes[] = {
        {"the sequence window's Units box", pSequence->getUnitsComboBox(), pSequence,
         [pSequence] { return pSequence->getUnitsType(); }},
    };
    for (const auto& c : kBoxes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.box->isEnabled());
        ASSERT_GT(c.box->count(), 1);
        getApp()->getWorkSpace()->setActiveChildWindow(qobject_cast<CHXSChildWindow*>(c.window));
        QWidget* pTop = c.box->window();
        pTop->raise();
        pTop->activateWindow();
        ASSERT_TRUE(apptest::waitFor([&] { return pTop->isActiveWindow(); }, 5000));
        ASSERT_FALSE(c.box->hasFocus()) << "the box took the focus when its window was activated";
        // Tab goes round the window's controls until it reaches the box.
        bool bReached = false;
        for (int nTab = 0; nTab < 30 && !bReached; ++nTab) {
            // One Tab at a time: the next only once the program has been handed this one whole,
            // so that no Tab still on its way moves the focus past the box.
            ASSERT_TRUE(hxtest::typeKeyAndWait(QStringLiteral("Tab"), Qt::Key_Tab)) << "a Tab never arrived";
            bReached = c.box->hasFocus();
        }
        ASSERT_TRUE(bReached) << "Tab never reached the box; the focus is on " << focusName();
        for (const char* pszOpen : {"alt+Down", "F4", "space"}) {
            SCOPED_TRACE(pszOpen);
            ASSERT_TRUE(hxtest::typeKeys(QLatin1String(pszOpen)));
            EXPECT_TRUE(apptest::waitFor([&] { return listShown(c.box); }, 3000));
            ASSERT_TRUE(hxtest::typeKeys(QStringLiteral("Escape")));
            ASSERT_TRUE(apptest::waitFor([&] { return !listShown(c.box); }, 3000));
            EXPECT_TRUE(apptest::waitFor([&] { return c.box->hasFocus(); }, 1000)) << "the focus is on " << focusName();
        }
        // The next entry (or the one before, from the last), chosen in the opened list.
        const bool bDown = c.box->currentIndex() + 1 < c.box->count();
        const int nTarget = c.box->currentIndex() + (bDown ? 1 : -1);
        const QString strTarget = c.box->itemText(nTarget);
        ASSERT_TRUE(hxtest::typeKeys(QStringLiteral("F4")));
        ASSERT_TRUE(apptest::waitFor([&] { return listShown(c.box); }, 3000));
        ASSERT_TRUE(hxtest::typeKeys(bDown ? QStringLiteral("Down") : QStringLiteral("Up")));
        // Enter only once the list has moved to the entry (the keys are delivered one by one).
        ASSERT_TRUE(apptest::waitFor([&] { return c.box->view()->currentIndex().row() == nTarget; }, 3000));
        ASSERT_TRUE(hxtest::typeKeys(QStringLiteral("Return")));
        ASSERT_TRUE(apptest::waitFor([&] { return !listShown(c.box); }, 3000));
        EXPECT_TRUE(apptest::waitFor([&] { return c.chosen().compare(strTarget, Qt::CaseInsensitive) == 0; }, 3000))
            << "chose \"" << strTarget.toStdString() << "\", the window has \"" << c.chosen().toStdString() << "\"";
        EXPECT_EQ(c.box->currentText(), strTarget);
        // The menu's keys still reach their commands while the box has the focus.
        ASSERT_TRUE(c.box->hasFocus()) << "the focus is on " << focusName();
        QSignalSpy oCopied(pCopy, &QAction::triggered);
        ASSERT_TRUE(hxtest::typeKeys(QStringLiteral("ctrl+c")));
        EXPECT_TRUE(apptest::waitFor([&] { return oCopied.count() == 1; }, 3000)) << "Ctrl+C did not copy";
    }
    // A click opens the image window's Units box without taking the keyboard focus: the keys stay
    // with the image window and its views.
    pWindow->raise();
    pWindow->activateWindow();
    ASSERT_TRUE(apptest::waitFor([&] { return pWindow->isActiveWindow(); }, 5000));
    const QPoint oImage = pWindow->centralWidget()->mapToGlobal(pWindow->centralWidget()->rect().center());
    QWidget* pView = QApplication::widgetAt(oImage);
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(hxtest::clickAt(oImage));
    ASSERT_TRUE(apptest::waitFor([&] { return pView->hasFocus(); }, 3000)) << "the focus is on " << focusName();
    QComboBox* pUnits = pWindow->getUnitsBox();
    ASSERT_TRUE(hxtest::clickAt(pUnits->mapToGlobal(QPoint(8, pUnits->height() / 2))));
    ASSERT_TRUE(apptest::waitFor([&] { return listShown(pUnits); }, 3000));
    ASSERT_TRUE(hxtest::typeKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(apptest::waitFor([&] { return !listShown(pUnits); }, 3000));
    QTest::qWait(100);
    EXPECT_TRUE(QApplication::focusWidget() == pView || QApplication::focusWidget() == pWindow)
        << "the focus is on " << focusName();
    apptest::closeAllDataWindows();
}

// The processor check at the program's entry: this machine runs the tests, so it meets the build;
// an unfit processor is told what it lacks instead of dying on an illegal instruction.
TEST(PlatformTest, ProcessorCheck_UnfitProcessor_RefusedWithTheLevelNamed)
{
    EXPECT_TRUE(hxapp::processorMeetsBuild());
    EXPECT_EQ(hxapp::processorRefusal(true), nullptr);
    const char* pszRefusal = hxapp::processorRefusal(false);
    ASSERT_NE(pszRefusal, nullptr);
    const QString strRefusal = QString::fromLatin1(pszRefusal);
    EXPECT_TRUE(strRefusal.contains(QLatin1String("x86-64-v2"))) << pszRefusal;
    EXPECT_TRUE(strRefusal.contains(QLatin1String("SSE4.2"))) << pszRefusal;
    EXPECT_TRUE(strRefusal.endsWith(QLatin1Char('\n')));
}

// A trans-illumination sequence's window, whose tool strip also holds the location box and the
// Overview button, opens as wide as the strip needs (within the screen), so its Units box still
// shows every unit whole.
TEST(PlatformTest, TransIlluminationSequenceWindow_UnitsBoxShowsEveryUnitWhole)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    QTemporaryDir oDir;
    QList<hxacqgen::AcquisitionSpec> lstSpecs;
    for (const char* pszClick : {"UNTA000000000001", "UNTB000000000001"}) {
        hxacqgen::AcquisitionSpec oSpec;
        oSpec.strClickNumber = QLatin1String(pszClick);
        oSpec.nSize = 32;
        oSpec.bFluorescent = true;
        oSpec.bTransFluorescent = true;
        lstSpecs << oSpec;
    }
    const QString strFolder = hxacqgen::writeSequence(oDir.path(), QStringLiteral("TransSequence"), lstSpecs);
    ASSERT_FALSE(strFolder.isEmpty());
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/SequenceInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    CHXSSequenceWindow* pSequence = nullptr;
    for (CHXSSequenceDataset* pDataset : CHXSSequenceDataset::loadedSequences())
        if (pDataset && pDataset->getSequenceName() == QLatin1String("TransSequence"))
            pSequence = CHXSSequenceWindow::getSequenceWindow(pDataset);
    ASSERT_NE(pSequence, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pSequence, 5000));
    // The window widens once the strip has been laid out with the sequence's controls.
    QComboBox* pUnits = pSequence->getUnitsComboBox();
    apptest::waitFor([&] { return pUnits->width() >= pUnits->minimumSizeHint().width(); }, 3000);
    apptest::expectEveryTextWhole(pUnits);
    if (const QScreen* pScreen = pSequence->screen()) {
        EXPECT_LE(pSequence->frameGeometry().width(), pScreen->availableGeometry().width());
    }
    apptest::closeAllDataWindows();
}

// Tools > Transillumination Overview on a trans-illumination sequence of one filter pair opens the
// overview click in an image window whose tool bar also holds the location box; the window opens
// as wide as its tool bar needs (within the screen), so its Units box shows every unit whole. The
// preferred window size is set narrower than the bar, as the program's own look makes it.
TEST(PlatformTest, TransIlluminationOverviewWindow_UnitsBoxShowsEveryUnitWhole)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    struct Restore {
        int& n;
        int nSaved;
        ~Restore() { n = nSaved; }
    };
    int& nPreferredPercent = CHXPreference::getSettings()->getCustomizeInfo()->m_nWindowPrefWidthInPercent;
    int& nPreferredHeightPercent = CHXPreference::getSettings()->getCustomizeInfo()->m_nWindowPrefHeightInPercent;
    const Restore oWidth{nPreferredPercent, nPreferredPercent};
    const Restore oHeight{nPreferredHeightPercent, nPreferredHeightPercent};
    nPreferredPercent = 40;
    nPreferredHeightPercent = 60;
    QTemporaryDir oPlugins;
    ASSERT_TRUE(QFile::copy(QStringLiteral(HX_PROGRAM_PLUGIN_DIR "/libhxtransillum.so"),
                            oPlugins.filePath(QStringLiteral("libhxtransillum.so"))));
    CHXSMainMenu::setPluginFolder(oPlugins.path());
    getApp()->getMainMenu()->loadPlugins();
    CHXSMainMenu::setPluginFolder(QString());
    QAction* pOverview = CHXUtilityFns::getAction(QStringLiteral("Transillumination Overview"));
    ASSERT_NE(pOverview, nullptr);

    QTemporaryDir oDir;
    hxacqgen::FluorescenceTomographySpec oSpec;
    oSpec.nSize = 32;
    const QString strFolder = hxacqgen::writeFluorescenceTomography(oDir.path(), QStringLiteral("Mouse2_SEQ"), oSpec);
    ASSERT_FALSE(strFolder.isEmpty());
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(strFolder + QStringLiteral("/SequenceInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    const QList<CHXSSequenceDataset*> lstSequences = CHXSSequenceDataset::loadedSequences();
    ASSERT_EQ(lstSequences.size(), 1);
    CHXSSequenceWindow* pSequence = CHXSSequenceWindow::getSequenceWindow(lstSequences.first());
    ASSERT_NE(pSequence, nullptr);
    getApp()->getWorkSpace()->setActiveChildWindow(pSequence);
    CHXSChildWindow::setActiveChildWnd(pSequence);
    pOverview->trigger();

    CHXSImageWindow* pWindow = nullptr;
    ASSERT_TRUE(apptest::waitFor(
        [&] {
            for (CHXSImageWindow* pOpen : getApp()->getWorkSpace()->getImageWindowList())
                if (pOpen && pOpen->getDataset() && pOpen->getDataset()->getClickNumber().startsWith(QLatin1String("Overview_")))
                    pWindow = pOpen;
            return pWindow != nullptr;
        },
        10000))
        << "no overview window opened";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
    QComboBox* pUnits = pWindow->getUnitsBox();
    ASSERT_GT(pUnits->count(), 1);
    ASSERT_LT(nPreferredPercent * pWindow->screen()->size().width() / 100, pWindow->findChild<QToolBar*>()->sizeHint().width())
        << "the preferred width holds the whole tool bar: nothing to show";
    apptest::waitFor([&] { return pUnits->width() >= pUnits->sizeHint().width(); }, 3000);
    apptest::expectEveryTextWhole(pUnits);
    if (const QScreen* pScreen = pWindow->screen()) {
        EXPECT_LE(pWindow->frameGeometry().width(), pScreen->availableGeometry().width());
    }
    apptest::closeAllDataWindows();
}

namespace {

/// The program's windows closed under a window manager (the parameter: openbox, IceWM or fluxbox).
class WindowsClosedUnderAWindowManager : public ::testing::TestWithParam<hxtest::WindowManager::Kind> {
protected:
    void SetUp() override
    {
        if (!m_oManager.isRunning())
            GTEST_SKIP() << m_oManager.reason().toStdString();
        apptest::ensureProgramWindows();
        m_pMain = getApp()->getMacToolBarFrame();
        m_pMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pMain, kWindowManagerWaitMs));
    }

    hxtest::WindowManager m_oManager {GetParam()};
    QWidget* m_pMain = nullptr;
};

INSTANTIATE_TEST_SUITE_P(PlatformTest, WindowsClosedUnderAWindowManager,
                         ::testing::Values(hxtest::WindowManager::Kind::Openbox, hxtest::WindowManager::Kind::IceWM,
                                           hxtest::WindowManager::Kind::Fluxbox),
                         [](const ::testing::TestParamInfo<hxtest::WindowManager::Kind>& oInfo) {
                             return std::string(hxtest::WindowManager::name(oInfo.param));
                         });

/// The X errors among \a lstMessages that a window asked about is gone (BadWindow), one a line.
std::string goneWindowErrors(const QStringList& lstMessages)
{
    std::string strErrors;
    for (const QString& strMessage : lstMessages)
        if (strMessage.contains(QLatin1String("XCB error")) && strMessage.contains(QLatin1String("BadWindow")))
            strErrors += strMessage.toStdString() + "\n";
    return strErrors;
}

} // namespace

// A modal box closed with the pointer over it, as the user closes it by its OK button (the log-in
// box, a question): Qt then looks for the window under the pointer through the X server, window by
// window from the screen down, while the window manager takes the box's frame away. The program
// prints no X error ("QXcbConnection: XCB error: 3 (BadWindow) ... TranslateCoords") for the
// window manager's frame that went meanwhile, time after time.
TEST_P(WindowsClosedUnderAWindowManager, ModalBoxesClosedUnderThePointer_NoXErrorForTheFramesThatGo)
{
    hxtest::MessageCapture oMessages;
    for (int nTime = 1; nTime <= 30; ++nTime) {
        SCOPED_TRACE("time " + std::to_string(nTime));
        QDialog oBox(m_pMain);
        oBox.setWindowTitle(QStringLiteral("A question"));
        oBox.resize(320, 160);
        oBox.setModal(true);
        oBox.show();
        ASSERT_TRUE(framed(&oBox)) << "frame at " << frameText(&oBox);
        ASSERT_TRUE(hxtest::waitUntilPlacedOnServer(&oBox));
        const QPoint oMiddle = oBox.geometry().center();
        QCursor::setPos(oMiddle);
        ASSERT_TRUE(apptest::waitFor([&] { return QCursor::pos() == oMiddle; }, 10000)) << "the pointer is not over the box";
        const unsigned long nBox = hxtest::managedWindowOf(&oBox);
        oBox.accept();
        // Once the window manager has let the box go, its frame gone, and the program has read
        // what the X server sent it meanwhile.
        ASSERT_TRUE(apptest::waitFor([&] { return !hxtest::WindowManager::manages(nBox); }, kWindowManagerWaitMs))
            << "still managed by the window manager";
        ASSERT_TRUE(hxtest::waitUntilReportsRead(m_pMain));
    }
    EXPECT_EQ(goneWindowErrors(oMessages.messages()), std::string());
}

// The X server's answer that a window is gone, to the program's question about it: about a window
// of another program (a window manager's frame) it is taken in, and nothing is printed; about one
// of the program's own windows, and any other error, it is printed as before. Asked through Qt's
// own connection to the X server, as Qt asks.
TEST(PlatformTest, ForeignWindowErrors_GoneWindowAskedAbout_ForeignOneTakenInOwnOnePrinted)
{
    if (!QX11Info::isPlatformX11())
        GTEST_SKIP() << "not on the X window system";
    apptest::ensureProgramWindows();
    xcb_connection_t* pConnection = QX11Info::connection();
    const xcb_window_t nRoot = static_cast<xcb_window_t>(QX11Info::appRootWindow());
    // A window of another program: made on a connection of the test's own, and destroyed.
    xcb_connection_t* pOther = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(pOther));
    const xcb_window_t nForeign = xcb_generate_id(pOther);
    xcb_create_window(pOther, XCB_COPY_FROM_PARENT, nForeign, nRoot, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_destroy_window(pOther, nForeign);
    // Destroyed on the server once a request after it has been answered.
    std::free(xcb_get_input_focus_reply(pOther, xcb_get_input_focus(pOther), nullptr));
    // One of the program's own, destroyed.
    const xcb_window_t nOwn = xcb_generate_id(pConnection);
    xcb_create_window(pConnection, XCB_COPY_FROM_PARENT, nOwn, nRoot, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_destroy_window(pConnection, nOwn);
    const struct {
        const char* what;
        xcb_window_t window;
        bool printed;
    } kCases[] = {{"another program's window", nForeign, false}, {"the program's own window", nOwn, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        hxtest::MessageCapture oMessages;
        // Asked as Qt asks for the window under the pointer; the answer comes as an event.
        xcb_translate_coordinates_unchecked(pConnection, c.window, nRoot, 0, 0);
        xcb_flush(pConnection);
        QWidget oWitness;
        oWitness.show();
        // The answer has been read once a report of a later request has: the witness's window on
        // the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&oWitness, kWindowManagerWaitMs));
        ASSERT_TRUE(hxtest::waitUntilReportsRead(&oWitness));
        const QString strText = QString::number(c.window);
        const bool bPrinted = oMessages.all().contains(QLatin1String("TranslateCoords"))
                              && oMessages.all().contains(QStringLiteral("resource id: ") + strText);
        EXPECT_EQ(bPrinted, c.printed) << oMessages.all().toStdString();
    }
    xcb_disconnect(pOther);
    // The answers told apart: a window gone (BadWindow) in a TranslateCoordinates request, of
    // another program; nothing else.
    const xcb_setup_t* pSetup = xcb_get_setup(pConnection);
    const auto error = [](uint8_t nCode, uint8_t nMajor, uint32_t nResource) {
        xcb_generic_error_t oError = {};
        oError.response_type = 0;
        oError.error_code = nCode;
        oError.major_code = nMajor;
        oError.resource_id = nResource;
        return oError;
    };
    const xcb_generic_error_t oForeign = error(XCB_WINDOW, XCB_TRANSLATE_COORDINATES, nForeign);
    const xcb_generic_error_t oOwn = error(XCB_WINDOW, XCB_TRANSLATE_COORDINATES, nOwn);
    const xcb_generic_error_t oOtherRequest = error(XCB_WINDOW, XCB_GET_GEOMETRY, nForeign);
    const xcb_generic_error_t oOtherError = error(XCB_MATCH, XCB_TRANSLATE_COORDINATES, nForeign);
    xcb_generic_error_t oNotAnError = error(XCB_WINDOW, XCB_TRANSLATE_COORDINATES, nForeign);
    oNotAnError.response_type = XCB_CONFIGURE_NOTIFY;
    EXPECT_TRUE(isForeignWindowGone(&oForeign, pSetup->resource_id_base, pSetup->resource_id_mask));
    EXPECT_FALSE(isForeignWindowGone(&oOwn, pSetup->resource_id_base, pSetup->resource_id_mask));
    EXPECT_FALSE(isForeignWindowGone(&oOtherRequest, pSetup->resource_id_base, pSetup->resource_id_mask));
    EXPECT_FALSE(isForeignWindowGone(&oOtherError, pSetup->resource_id_base, pSetup->resource_id_mask));
    EXPECT_FALSE(isForeignWindowGone(&oNotAnError, pSetup->resource_id_base, pSetup->resource_id_mask));
}
