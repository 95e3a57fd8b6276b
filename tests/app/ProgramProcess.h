#pragma once
// The real program started as a process on the test's X server with a fresh account of its own
// (data, runtime and home folders in a temporary folder), and xdotool to drive it. Every wait has
// a limit.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace apptest {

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

    /// A user with an empty password, as a profile file the program finds at start.
    void addUser(const QString& strID);

    /// Starts the program (a second one may run beside the first).
    QProcess* start(const QStringList& lstArguments = {});
    /// Waits at most \a nTimeoutMs for \a pProcess to end; its exit code, -1000 on time-out.
    static int waitForExit(QProcess* pProcess, int nTimeoutMs);

    /// The X window id of a window whose name matches \a strPattern (a regular expression), 0 when
    /// none came up within \a nTimeoutMs.
    static unsigned long waitForWindow(const QString& strPattern, int nTimeoutMs, qint64 nPid = 0);
    /// The X window ids of the visible windows of process \a nPid whose names match \a strPattern.
    static QStringList visibleWindows(qint64 nPid, const QString& strPattern = QStringLiteral(".*"));
    /// Waits at most \a nTimeoutMs until no visible window of process \a nPid matches
    /// \a strPattern; whether none was left.
    static bool waitForWindowGone(const QString& strPattern, int nTimeoutMs, qint64 nPid);
    /// Waits at most \a nTimeoutMs until process \a nPid shows more than \a nCount windows.
    static bool waitForMoreWindows(qint64 nPid, int nCount, int nTimeoutMs);
    /// Sends the key sequence \a strKeys to whatever window has the keyboard (a popup menu that
    /// grabbed it included), without moving the focus.
    static bool rawKeys(const QString& strKeys);
    /// Runs xdotool with the arguments; true when it succeeded.
    static bool xdotool(const QStringList& lstArguments);
    /// Gives the keyboard focus to \a nWindow and sends the key sequence \a strKeys (xdotool names).
    static bool keys(unsigned long nWindow, const QString& strKeys);
    /// Types \a strText into \a nWindow.
    static bool type(unsigned long nWindow, const QString& strText);

private:
    QTemporaryDir m_oHome;
    QList<QProcess*> m_lstProcesses;
};

} // namespace apptest
