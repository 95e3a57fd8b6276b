#include "EndToEndSteps.h"

namespace apptest {

namespace {

constexpr int kStartLimitMs = 90000;
constexpr int kStepLimitMs = 30000;
constexpr int kRetryLimitMs = 10000;

} // namespace

unsigned long logIn(ProgramProcess& program, qint64 pid)
{
    const unsigned long login = program.waitForWindow(QStringLiteral("^Select/Add User ID$"), kStartLimitMs, pid);
    if (login == 0)
        return 0;
    program.keys(login, QStringLiteral("Return"));
    bool gone = false;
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
    if (dialog == 0 || !program.type(dialog, path) || !program.keys(dialog, QStringLiteral("Return")))
        return false;
    for (int i = 0; i < 2 && !program.waitForWindowGone(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, pid); ++i)
        program.keys(dialog, QStringLiteral("Return"));
    return program.waitForWindowGone(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, pid);
}

bool clickIn(ProgramProcess& program, unsigned long window, int x, int y)
{
    return program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                            QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace apptest
