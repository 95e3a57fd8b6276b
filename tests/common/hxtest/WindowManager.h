#pragma once
// A window manager on the test's own X server, as a user's desktop has one: it decorates the
// windows, decides which one is active and keeps their stacking order, which the X server alone
// does not. Started for one test and stopped with it; the root window's properties tell what it
// decided.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

#include <sched.h>

class QPoint;
class QWidget;
struct xcb_connection_t;

namespace hxtest {

class WindowManager {
public:
    /// The window managers the tests run under: openbox; IceWM, which reports a maximise and its
    /// undoing in another order (the new size before the new state); and fluxbox, which maximises
    /// a window whose size is fixed too, frames a window without decorations by a border, deletes
    /// a window's list of states as it takes the last one off, and maximises a window from its
    /// window menu (its double click on a title bar shades the window).
    enum class Kind { Openbox, IceWM, Fluxbox };
    /// Starts the window manager \a eKind on the display, with its own settings as a new user has
    /// them, and waits until it manages the screen. With \a strDisplay (":N"), on that X server
    /// (the one of a program the test started as a process) instead of the test's own; the static
    /// questions below keep asking the test's own.
    explicit WindowManager(Kind eKind = Kind::Openbox, const QString& strDisplay = QString());
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    /// Whether the window manager runs; false when the machine has none (or no xprop to ask it).
    bool isRunning() const { return m_bRunning; }
    /// Why it does not run, for the skip message.
    QString reason() const { return m_strReason; }
    /// The window manager's process.
    qint64 processId() const { return m_pProcess ? m_pProcess->processId() : 0; }
    /// The window manager's name, for test names and messages.
    static const char* name(Kind eKind);

    /// The window the window manager made active (_NET_ACTIVE_WINDOW), 0 when none.
    static unsigned long activeWindow();
    /// The managed windows from the bottom of the stack to its top (_NET_CLIENT_LIST_STACKING).
    static QList<unsigned long> stacking();
    /// Whether the window manager manages \a nWindow (_NET_CLIENT_LIST): it has taken the window on
    /// and not yet let it go after its close.
    static bool manages(unsigned long nWindow);
    /// Whether \a nWindow is shown (not minimised) as the window manager sees it.
    static bool isShownNormally(unsigned long nWindow);

private:
    /// Where the window manager keeps its settings and writes its log, in place of the user's
    /// folders.
    QTemporaryDir m_oCache;
    std::unique_ptr<QProcess> m_pProcess;
    bool m_bRunning = false;
    QString m_strReason;
};

/// The window manager \a oManager slowed for the life of the object, as on a machine that is busy:
/// its process held to one processor, with a thread of this test busy on that processor (and at
/// the lowest priority for the rest of its run). What it does in several steps (a state announced,
/// the frame round the window changed, a new size given) then reaches the program one step at a
/// time, with the program's handling of each step in between, as a busy machine delivers it.
class SlowedWindowManager {
public:
    explicit SlowedWindowManager(const WindowManager& oManager);
    ~SlowedWindowManager();
    SlowedWindowManager(const SlowedWindowManager&) = delete;
    SlowedWindowManager& operator=(const SlowedWindowManager&) = delete;

    /// Whether the window manager was held to the busy processor.
    bool isSlowed() const { return m_bSlowed; }

private:
    std::atomic<bool> m_bBusy {true};
    std::thread m_oBusy;
    bool m_bSlowed = false;
    /// The window manager's process and the processors it may use again afterwards.
    pid_t m_nManager = 0;
    cpu_set_t m_oAllowed;
};

/// While it lives, the window system's reports of the place and the size of \a pWidget's window
/// (its X ConfigureNotify events) are held back from the program, and the test hands the program
/// reports of its own, one at a time and in the order it chooses, as a window manager sends them
/// (ConfigureNotify events sent to the window, which carry its place on the screen). A busy
/// machine delivers the steps of a window manager's resize in orders that a quiet one almost never
/// shows; held back and handed over this way, they reach the program in that order every time.
/// The window manager still carries out what it is asked; the last report the test hands over
/// should be where the window then is on the X server.
class HeldWindowReports : public QObject, public QAbstractNativeEventFilter {
public:
    explicit HeldWindowReports(QWidget* pWidget);
    ~HeldWindowReports() override;
    HeldWindowReports(const HeldWindowReports&) = delete;
    HeldWindowReports& operator=(const HeldWindowReports&) = delete;

    /// Whether the reports are held back (the test's own connection to the X server is open).
    bool isHolding() const { return m_pConnection != nullptr; }
    /// Asks the window manager to give the window the inside \a oInside on the screen, as a pager
    /// or the user's drag of an edge asks it (_NET_MOVERESIZE_WINDOW), and waits until the X server
    /// has the window there and the window manager's report of it was held back. Whether both came
    /// within \a nTimeoutMs.
    bool askTheWindowManager(const QRect& oInside, int nTimeoutMs = 30000);
    /// Hands the program the report that the window's inside lies at \a oInside on the screen, which
    /// changes its place or its size, and waits until the widget has been moved or resized by it.
    /// Whether it had been within \a nTimeoutMs.
    bool report(const QRect& oInside, int nTimeoutMs = 30000);

    bool nativeEventFilter(const QByteArray& oEventType, void* pMessage, long* pnResult) override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void send(const QRect& oInside);

    QWidget* m_pWidget;
    unsigned int m_nWindow = 0;
    xcb_connection_t* m_pConnection = nullptr;
    /// The window manager's reports held back so far.
    int m_nHeld = 0;
    /// The report the test is handing over, and whether the widget has had it.
    QRect m_oHanding;
    bool m_bHanded = false;
};

/// Panels along the top and the bottom edge of the screen, as a desktop's task bars are: while
/// they live the window manager keeps the two bands out of the screen's work area, which the
/// program sees as the screen's available geometry. Needs a running WindowManager.
class ScreenPanels {
public:
    ScreenPanels(int nTop, int nBottom);
    ~ScreenPanels();
    ScreenPanels(const ScreenPanels&) = delete;
    ScreenPanels& operator=(const ScreenPanels&) = delete;

    /// Whether the primary screen's available geometry lost the two bands.
    bool isReserved() const { return m_bReserved; }

private:
    std::unique_ptr<QWidget> m_pPanel;
    bool m_bReserved = false;
};

/// The X window of \a pWidget's window frame as the window manager lists it.
unsigned long managedWindowOf(const class QWidget* pWidget);

/// Waits until the X server has the inside of \a pWidget's window where this program takes it to
/// be (xwininfo): a move the program asked for, which Qt reports at once, has then been carried
/// out by the window manager, so a press meant for the window's frame reaches it. Whether it was
/// there within \a nTimeoutMs.
bool waitUntilPlacedOnServer(const class QWidget* pWidget, int nTimeoutMs = 30000);
/// The inside of \a pWidget's window, in screen coordinates, as the X server has it now (xwininfo);
/// empty when it cannot be read. Asked of the server, it needs no event of this program handled.
QRect insideOnServer(const class QWidget* pWidget);

/// Asks the window manager to maximise \a pWidget's window (a _NET_WM_STATE request to the root
/// window, as a pager sends it); whether it was sent.
bool askWindowManagerToMaximise(const class QWidget* pWidget);
/// Asks the window manager to maximise \a pWidget's window (\a bMaximise) or to give it back its
/// normal state, as a pager asks it (wmctrl -b add,maximized_vert,maximized_horz, or remove), and
/// waits until the window manager has taken the request in, whether it carried it out or refused
/// it (a window whose size is fixed, say). Whether it had within \a nTimeoutMs.
bool askWindowManagerAndWaitUntilTaken(const class QWidget* pWidget, bool bMaximise, int nTimeoutMs = 30000);

/// Asks the window manager to take the maximised state of one direction, vertical (\a bVertical)
/// or horizontal, off \a pWidget's window, as a pager asks it, without waiting; whether it was
/// sent.
bool askWindowManagerToUnmaximiseOneWay(const class QWidget* pWidget, bool bVertical);

/// Waits until this program has read every report of \a pWidget's window that the X server had
/// sent it so far, and handled them: a user's next click comes after them, a test's may not. A
/// mark put on the window through a connection of the test's own comes to the program after those
/// reports. Whether it came within \a nTimeoutMs.
bool waitUntilReportsRead(const class QWidget* pWidget, int nTimeoutMs = 30000);

/// The window manager \a oManager stopped for the life of the object, as on a machine too busy to
/// run it: what the program asks of it meanwhile waits, and it carries it out once it goes on.
class StoppedWindowManager {
public:
    explicit StoppedWindowManager(const WindowManager& oManager);
    ~StoppedWindowManager();
    StoppedWindowManager(const StoppedWindowManager&) = delete;
    StoppedWindowManager& operator=(const StoppedWindowManager&) = delete;
    /// Whether the window manager was stopped.
    bool isStopped() const { return m_nManager > 0; }

private:
    pid_t m_nManager = 0;
};

/// The presses of these helpers (clicks, double clicks, drags, the window menu's) come as a
/// user's: each a double-click time of the window manager after the last press of its button, so
/// that the window manager takes no two of them for a double click.

/// Maximize chosen from fluxbox's window menu, as the user chooses it: a right click on a
/// window's title bar at the screen point \a oTitleBar opens the menu there, a click on its
/// Maximize row maximises the window, or gives a maximised one back its normal state, and Escape
/// closes the menu, which fluxbox leaves on the screen. This program goes on handling its events
/// meanwhile. Whether the menu came up, took the click and went within \a nTimeoutMs each (a
/// window manager that is busy may take a right click not at all).
bool chooseMaximizeFromWindowMenu(const QPoint& oTitleBar, int nTimeoutMs = 10000);
/// A click of the left button at the screen point \a oAt, through the X server as a user's mouse
/// gives it (xdotool); whether it was sent. A point beyond the screen's edge is clicked where the
/// pointer stops, at the nearest point on the screen (so is a double click's).
bool clickAt(const QPoint& oAt);
/// A double click of the left button at the screen point \a oAt, through the X server as a user's
/// mouse gives it (xdotool); whether it was sent. With \a bServing this program goes on handling
/// its events meanwhile, as a program does while the user clicks, and sees the window manager's
/// answer as it comes.
bool doubleClickAt(const QPoint& oAt, bool bServing = false);
/// A drag of \a pWindow's frame (by its title bar or an edge) with the left button from the screen
/// point \a oFrom to \a oTo, through the X server as a user's mouse gives it (xdotool): pressed at
/// \a oFrom and moved on a pixel at a time until the X server has the window moved or resized,
/// then moved the rest of the way in a few steps and released. A window manager that is busy reads
/// the motions that came meanwhile as one, which only begins its move or resize; the window follows
/// from the next motion on, and a drag released before that ends where it began. Whether the window
/// followed the pointer.
bool dragFromTo(const class QWidget* pWindow, const QPoint& oFrom, const QPoint& oTo);
/// Key strokes ("Tab", "alt+Down", "Return") through the X server to the window with the keyboard
/// focus, held modifiers cleared (xdotool); whether they were sent.
bool typeKeys(const QString& strKeys);
/// One key stroke ("Tab", "shift+Tab") as typeKeys gives it, then waits until this program has
/// been handed its release, so that whatever the key does (the focus moved, a list opened) is done
/// before the next key goes out; \a eKey is the key without its modifiers. Whether it was sent
/// and arrived within \a nTimeoutMs.
bool typeKeyAndWait(const QString& strKey, int eKey, int nTimeoutMs = 10000);

} // namespace hxtest
