#pragma once
// The real program started as a process with a fresh account of its own (data, runtime and home
// folders in a temporary folder) on an X server of its own, and xdotool to drive it. Every wait
// has a limit.
//
// The keys xdotool sends go to whichever window has the keyboard focus. On the X server that the
// whole suite shares, the windows of other tests running beside this one take the focus at any
// moment and keys get lost, so the program gets a server that nothing else uses.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QImage;

namespace apptest {

/// The real program, for tests that start it as a process.
QString programPath();

class ProgramProcess {
public:
    ProgramProcess();
    ~ProgramProcess();

    QString home() const { return m_oHome.path(); }
    QString dataHome() const { return m_oHome.path() + QStringLiteral("/data"); }
    QString runtimeFolder() const { return m_oHome.path() + QStringLiteral("/run"); }
    /// The program-data folder of this account.
    QString programData() const { return dataHome() + QStringLiteral("/Morvane/Helvix"); }
    /// The activity log of this account.
    QString activityLog() const { return dataHome() + QStringLiteral("/Morvane/log/hxactivity.log"); }
    /// The X display the program and xdotool use: a server of its own, or the test's display when
    /// no server could be started.
    QString display() const { return m_strDisplay; }

    /// A user with an empty password, as a profile file the program finds at start.
    void addUser(const QString& strID);

    /// Starts \a strProgram instead of the built program from now on (a copy in a prefix of its
    /// own, with a plug-in folder of its own).
    void setProgram(const QString& strProgram) { m_strProgram = strProgram; }
    /// Starts the program (a second one may run beside the first).
    QProcess* start(const QStringList& lstArguments = {});
    /// Waits at most \a nTimeoutMs for \a pProcess to end; its exit code, -1000 on time-out.
    static int waitForExit(QProcess* pProcess, int nTimeoutMs);

    /// The X window id of a window whose name matches \a strPattern (a regular expression), 0 when
    /// none came up within \a nTimeoutMs.
    unsigned long waitForWindow(const QString& strPattern, int nTimeoutMs, qint64 nPid = 0) const;
    /// The X window ids of the visible windows of process \a nPid whose names match \a strPattern.
    QStringList visibleWindows(qint64 nPid, const QString& strPattern = QStringLiteral(".*")) const;
    /// The title of the program's question boxes (its name and version), a regular expression.
    static QString questionTitle();
    /// The X window ids of the program's question boxes that are up now: the visible windows of
    /// process \a nPid with that title, its main window \a nMain left out.
    QStringList questionBoxes(qint64 nPid, unsigned long nMain) const;
    /// The visible windows of process \a nPid as "id 'name'" entries, for failure messages.
    QString describeWindows(qint64 nPid) const;
    /// Waits at most \a nTimeoutMs until no visible window of process \a nPid matches
    /// \a strPattern; whether none was left.
    bool waitForWindowGone(const QString& strPattern, int nTimeoutMs, qint64 nPid) const;
    /// Waits at most \a nTimeoutMs until process \a nPid shows more than \a nCount windows.
    bool waitForMoreWindows(qint64 nPid, int nCount, int nTimeoutMs) const;
    /// Sends the key sequence \a strKeys to whatever window has the keyboard (a popup menu that
    /// grabbed it included), without moving the focus.
    bool rawKeys(const QString& strKeys) const;
    /// Runs xdotool with the arguments; true when it succeeded.
    bool xdotool(const QStringList& lstArguments) const;
    /// Asks the window manager of the display (one must run there) to close \a nWindow, as a click
    /// on the close button of its title bar does: wmctrl's _NET_CLOSE_WINDOW request, which the
    /// window manager hands the program as a WM_DELETE_WINDOW message. Whether it was sent.
    bool closeAsTheWindowManager(unsigned long nWindow) const;
    /// Gives the keyboard focus to \a nWindow and sends the key sequence \a strKeys (xdotool names),
    /// as the user types it: once the program no longer shows its wait cursor over the window
    /// (a step that still works drops what the user gives), waiting up to a step's time for that.
    bool keys(unsigned long nWindow, const QString& strKeys) const;
    /// Whether the cursor the program shows where the pointer is now is its wait or busy cursor.
    bool showsWaitCursor() const;
    /// Whether \a nWindow stands for another window (a box or a dialog: WM_TRANSIENT_FOR).
    bool isTransient(unsigned long nWindow) const;
    /// The X window id of the window that has the keyboard focus, 0 when none can be read.
    unsigned long focusedWindow() const;
    /// The X window id of the top-level window the X server has under the pointer, 0 when it
    /// cannot be read (or the pointer is over the bare screen).
    unsigned long windowUnderPointer() const;
    /// Types \a strText into \a nWindow.
    bool type(unsigned long nWindow, const QString& strText) const;
    /// The picture of window \a nWindow as the display shows it; null when it cannot be taken.
    QImage grab(unsigned long nWindow) const;

private:
    QProcessEnvironment displayEnvironment() const;
    /// Runs xdotool with the arguments; its output, empty when it failed (\a pbSucceeded tells).
    QString xdotoolOutput(const QStringList& lstArguments, bool* pbSucceeded = nullptr) const;

    QTemporaryDir m_oHome;
    std::unique_ptr<QProcess> m_pServer;
    QString m_strDisplay;
    QString m_strProgram;
    bool m_bOwnServer = false;
    QList<QProcess*> m_lstProcesses;
};

} // namespace apptest
