/*
 * Drives the running program through its X windows: each step sends keys or a click to a window
 * id, then finds the result by matching window titles of process pid within a time limit. Keys can
 * be lost while a window is still coming up, so most steps repeat them a bounded number of times
 * and report failure as 0 or false instead of asserting. logIn yields the main window that
 * openFile takes. chooseToolsItem builds on chooseMenuItem, which relies on openMenu to know that
 * the menu is up before it sends further keys.
 */
#include "EndToEndSteps.h"

#include <QElapsedTimer>
#include <QThread>

namespace apptest {

namespace {

constexpr int kStartLimitMs = 90000;
constexpr int kStepLimitMs = 30000;
constexpr int kRetryLimitMs = 10000;
constexpr int kMenuLimitMs = 5000;
constexpr int kMenuAttempts = 5;

} // namespace

unsigned long logIn(ProgramProcess& program, qint64 pid)
{
    const unsigned long login = program.waitForWindow(QStringLiteral("^Select/Add User ID$"), kStartLimitMs, pid);
    if (login == 0)
        return 0;
    program.keys(login, QStringLiteral("Return"));
    bool gone = false;
    // Return is sent again only after a full 10 s wait has failed, so a log-in that is merely slow
    // to close gets no extra key.
    for (int i = 0; i < 3 && !(gone = program.waitForWindowGone(QStringLiteral("^Select/Add User ID$"), kRetryLimitMs, pid)); ++i)
        program.keys(login, QStringLiteral("Return"));
    return gone ? program.waitForWindow(QStringLiteral("^Helvix"), kStepLimitMs, pid) : 0;
}

bool openFile(ProgramProcess& program, unsigned long main, qint64 pid, const QString& path)
{
    unsigned long dialog = 0;
    for (int i = 0; i < 3 && dialog == 0; ++i) {
        program.keys(main, QStringLiteral("ctrl+o"));
        dialog = program.waitForWindow(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, pid);
    }
    if (dialog == 0)
        return false;
    // A path typed while the machine is very busy can come out wrong (then the dialog stays, or
    // says the file is not there, which a Return answers): the path is typed again over it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            program.keys(dialog, QStringLiteral("ctrl+a"));
        if (!program.type(dialog, path) || !program.keys(dialog, QStringLiteral("Return")))
            return false;
        for (int i = 0; i < 2; ++i) {
            if (program.waitForWindowGone(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, pid))
                return true;
            program.keys(dialog, QStringLiteral("Return"));
        }
    }
    // The loop's last act is a Return, so this wait gives that key its own 10 s to close the
    // dialog.
    return program.waitForWindowGone(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, pid);
}

bool clickIn(ProgramProcess& program, unsigned long window, int x, int y)
{
    return program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                            QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

bool openMenu(ProgramProcess& program, unsigned long window, qint64 pid, const QString& menuKey)
{
    for (int attempt = 0; attempt < kMenuAttempts; ++attempt) {
        // The snapshot must come before the key: a menu is recognised as a window id that was not
        // there before. Comparing ids, not counts, still works if another window closes meanwhile.
        const QStringList before = program.visibleWindows(pid);
        program.keys(window, menuKey);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kMenuLimitMs) {
            const QStringList now = program.visibleWindows(pid);
            for (const QString& id : now)
                if (!before.contains(id))
                    return true;
            QThread::msleep(100);
        }
        // A menu that appears after the 5 s limit is dismissed here, so that it is not part of the
        // next attempt's snapshot.
        program.rawKeys(QStringLiteral("Escape"));
    }
    return false;
}

unsigned long chooseMenuItem(ProgramProcess& program, unsigned long window, qint64 pid, const QString& menuKey,
                             const QStringList& moves, const QString& pattern)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // No further attempt is made here, because openMenu has already pressed the key five
        // times.
        if (!openMenu(program, window, pid, menuKey))
            return 0;
        // One key at a time: xdotool takes one key name per argument.
        for (const QString& move : moves)
            program.rawKeys(move);
        program.rawKeys(QStringLiteral("Return"));
        if (const unsigned long found = program.waitForWindow(pattern, kRetryLimitMs, pid))
            return found;
        program.rawKeys(QStringLiteral("Escape"));
    }
    return 0;
}

unsigned long chooseToolsItem(ProgramProcess& program, unsigned long window, qint64 pid, int nItem,
                              const QString& pattern)
{
    // The item is reached by position: nItem 2 gives Down, Down and then Return, while 0 sends
    // Return with no move at all.
    QStringList moves;
    for (int i = 0; i < nItem; ++i)
        moves << QStringLiteral("Down");
    return chooseMenuItem(program, window, pid, QStringLiteral("alt+t"), moves, pattern);
}

} // namespace apptest
