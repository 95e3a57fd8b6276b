// The real program on the test's X server, driven as a user drives it: log in, File > Open of a
// generated acquisition's record, the image window, a second start, and File > Exit.

#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using apptest::ProgramProcess;

namespace {

constexpr int kStartLimitMs = 90000;
constexpr int kStepLimitMs = 30000;
constexpr int kRetryLimitMs = 10000;

QStringList lastLines(const QByteArray& text, int count)
{
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (lines.size() > count)
        lines.removeFirst();
    return lines;
}

} // namespace

TEST(EndToEndTest, Program_LogInOpenAcquisitionAndExit_WindowShownAndCleanEnd)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("ABC20250303140509");
    const QString folder = hxacqgen::writeAcquisition(program.home() + QStringLiteral("/acquisitions"), spec);
    ASSERT_FALSE(folder.isEmpty());

    QProcess* first = program.start();
    const unsigned long login = ProgramProcess::waitForWindow(QStringLiteral("^Select/Add User ID$"), kStartLimitMs,
                                                              first->processId());
    ASSERT_NE(login, 0u) << "the log-in did not come up";
    // The only user has no password: Return logs on. Keys for the main window wait until the
    // log-in has gone, since a modal log-in would swallow them.
    ASSERT_TRUE(ProgramProcess::keys(login, QStringLiteral("Return")));
    ASSERT_TRUE(ProgramProcess::waitForWindowGone(QStringLiteral("^Select/Add User ID$"), kStepLimitMs, first->processId()))
        << "the log-in did not close";
    const unsigned long main = ProgramProcess::waitForWindow(QStringLiteral("^Helvix"), kStepLimitMs, first->processId());
    ASSERT_NE(main, 0u) << "the main window did not come up";

    // A second start hands its message to the running program and ends with 0.
    QProcess* second = program.start();
    EXPECT_EQ(ProgramProcess::waitForExit(second, kStepLimitMs), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    ASSERT_TRUE(ProgramProcess::keys(main, QStringLiteral("ctrl+o")));
    const unsigned long dialog = ProgramProcess::waitForWindow(QStringLiteral("^Choose a file to open$"), kStepLimitMs,
                                                               first->processId());
    ASSERT_NE(dialog, 0u) << "File > Open did not ask for a file";
    ASSERT_TRUE(ProgramProcess::type(dialog, folder + QStringLiteral("/ClickInfo.txt")));
    ASSERT_TRUE(ProgramProcess::keys(dialog, QStringLiteral("Return")));
    // A Return that a completion list of the dialog took leaves the dialog open: press it again.
    for (int i = 0; i < 2 && !ProgramProcess::waitForWindowGone(QStringLiteral("^Choose a file to open$"), kRetryLimitMs,
                                                               first->processId());
         ++i)
        ProgramProcess::keys(dialog, QStringLiteral("Return"));
    const unsigned long window = ProgramProcess::waitForWindow(QStringLiteral("^") + spec.strClickNumber + QStringLiteral("$"),
                                                               kStepLimitMs, first->processId());
    EXPECT_NE(window, 0u) << "the image window of the acquisition did not come up";

    // File > Exit. The "x" goes to the File menu only once the menu has come up (a window of its
    // own that grabs the keyboard); a key that came too early is lost, so a try that did not end
    // the program is made again once.
    int exitCode = -1000;
    for (int attempt = 0; attempt < 2 && exitCode == -1000; ++attempt) {
        const int shown = ProgramProcess::visibleWindows(first->processId()).size();
        ASSERT_TRUE(ProgramProcess::keys(main, QStringLiteral("alt+f")));
        ProgramProcess::waitForMoreWindows(first->processId(), shown, kRetryLimitMs);
        ASSERT_TRUE(ProgramProcess::rawKeys(QStringLiteral("x")));
        exitCode = ProgramProcess::waitForExit(first, attempt == 0 ? kStepLimitMs : kStepLimitMs / 2);
        if (exitCode == -1000)
            ProgramProcess::rawKeys(QStringLiteral("Escape"));
    }
    EXPECT_EQ(exitCode, 0);
    // The run's closing lines: the log-out, the error and warning count, the closing rule.
    const QStringList closing = lastLines(hxtest::readFile(program.activityLog()), 3);
    ASSERT_EQ(closing.size(), 3) << program.activityLog().toStdString();
    EXPECT_TRUE(closing.at(0).contains(QLatin1String(">>ABC Logged OUT<< Session Lasted:"))) << closing.join('\n').toStdString();
    EXPECT_TRUE(closing.at(1).startsWith(QLatin1String("Found "))) << closing.join('\n').toStdString();
    EXPECT_EQ(closing.at(2), QString(84, QLatin1Char('=')));
}
