// One running program per user: the lock, the message of a second start and the running
// program's answer to it (its main window brought forward, a minimised one back), a lock left by a
// killed program, and a running program that never answers. Real processes where it matters.

#include "platform/HXSSingleInstance.h"

#include "AppTestSupport.h"
#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtest/WindowManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <thread>

using apptest::ProgramProcess;

TEST(SingleInstanceTest, IsRunning_TwoInstances_SecondFindsFirstAndItsMessageArrives)
{
    QTemporaryDir folder;
    CHXSSingleInstance first(QStringLiteral("Helvix test 1"), folder.path());
    ASSERT_FALSE(first.isRunning());
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &CHXSSingleInstance::messageReceived);

    bool sent = false;
    bool secondRunning = false;
    std::thread second([&]() {
        CHXSSingleInstance other(QStringLiteral("Helvix test 1"), folder.path());
        secondRunning = other.isRunning();
        sent = other.sendMessage(QStringLiteral("activatewindow"), 5000);
    });
    ASSERT_TRUE(apptest::waitFor([&]() { return received.count() > 0; }, 10000));
    second.join();
    EXPECT_TRUE(secondRunning);
    EXPECT_TRUE(sent);
    EXPECT_EQ(received.first().first().toString(), QStringLiteral("activatewindow"));

    // Another version (another identifier) does not find the first.
    CHXSSingleInstance otherVersion(QStringLiteral("Helvix test 2"), folder.path());
    EXPECT_FALSE(otherVersion.isRunning());
    first.release();
    CHXSSingleInstance after(QStringLiteral("Helvix test 1"), folder.path());
    EXPECT_FALSE(after.isRunning()) << "a released lock is free";
}

// A second start with arguments only asks the running program to come forward.
TEST(SingleInstanceTest, SecondStart_RealProgram_SendsActivateWindowAndEndsWithZero)
{
    ProgramProcess program;
    CHXSSingleInstance running(CHXUtilityFns::getAppName(), program.runtimeFolder());
    ASSERT_FALSE(running.isRunning());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &CHXSSingleInstance::messageReceived);
    QProcess* second = program.start({QStringLiteral("http://server/data")});
    ASSERT_TRUE(apptest::waitFor([&]() { return received.count() > 0; }, 60000));
    EXPECT_EQ(ProgramProcess::waitForExit(second, 30000), 0);
    EXPECT_EQ(received.first().first().toString(), QStringLiteral("activatewindow"));
}

// A second start while the program runs with its main window minimised, on a desktop with a window
// manager (openbox on the program's own X server): the running program brings its main window
// back on the screen, the second start ends with 0, and the program goes on as before (File >
// Exit ends it with 0).
TEST(SingleInstanceTest, SecondStart_MainWindowMinimised_BroughtBackAndTheSecondEndsWithZero)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    hxtest::WindowManager manager(hxtest::WindowManager::Kind::Openbox, program.display());
    if (!manager.isRunning())
        GTEST_SKIP() << manager.reason().toStdString();
    program.addUser(QStringLiteral("ABC"));
    QProcess* first = program.start();
    const qint64 pid = first->processId();
    const unsigned long main = apptest::logIn(program, pid);
    ASSERT_NE(main, 0u) << "the main window did not come up; " << program.describeWindows(pid).toStdString();
    const auto shown = [&] { return program.visibleWindows(pid).contains(QString::number(main)); };
    ASSERT_TRUE(apptest::waitUntil(shown, apptest::kStepLimitMs));
    ASSERT_TRUE(program.xdotool({QStringLiteral("windowminimize"), QString::number(main)}));
    ASSERT_TRUE(apptest::waitUntil([&] { return !shown(); }, apptest::kStepLimitMs))
        << "the window manager did not minimise the main window; " << program.describeWindows(pid).toStdString();

    QProcess* second = program.start();
    EXPECT_EQ(ProgramProcess::waitForExit(second, apptest::kStartLimitMs), 0);
    EXPECT_TRUE(apptest::waitUntil(shown, apptest::kStepLimitMs))
        << "the main window stayed minimised; " << program.describeWindows(pid).toStdString();
    EXPECT_EQ(apptest::exitAnsweringNo(program, main, pid, first), 0);
}

TEST(SingleInstanceTest, IsRunning_LockOfKilledProgram_TakenOver)
{
    ProgramProcess program;
    QProcess* first = program.start();
    CHXSSingleInstance probe(CHXUtilityFns::getAppName(), program.runtimeFolder());
    // Killed only once the program has written its record into the lock.
    QLockFile reader(probe.lockFilePath());
    qint64 nPid = 0;
    QString strHost;
    QString strApplication;
    ASSERT_TRUE(apptest::waitFor([&]() { return reader.getLockInfo(&nPid, &strHost, &strApplication); }, 60000));
    EXPECT_EQ(nPid, first->processId());
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    first->waitForFinished(10000);
    EXPECT_FALSE(probe.isRunning()) << "the lock of a program that no longer runs is taken over";
    EXPECT_TRUE(probe.ownsLock());
}

TEST(SingleInstanceTest, IsRunning_LockFileWithoutRecord_TakenOverOnlyOnceOld)
{
    // A program killed between creating its lock file and writing its record leaves an empty file.
    struct Case {
        const char* name;
        int nAgeSeconds;
        bool bTakenOver;
    };
    const Case cases[] = {{"just created", 0, false}, {"ten seconds old", 10, true}, {"a day old", 86400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        CHXSSingleInstance probe(QStringLiteral("Helvix test 3"), folder.path());
        QFile empty(probe.lockFilePath());
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        ASSERT_TRUE(empty.setFileTime(QDateTime::currentDateTime().addSecs(-c.nAgeSeconds),
                                      QFileDevice::FileModificationTime));
        empty.close();
        EXPECT_EQ(probe.isRunning(), !c.bTakenOver);
        EXPECT_EQ(probe.ownsLock(), c.bTakenOver);
    }
}

TEST(SingleInstanceTest, SecondStart_RunningProgramNeverAnswers_EndsWithZero)
{
    ProgramProcess program;
    CHXSSingleInstance running(CHXUtilityFns::getAppName(), program.runtimeFolder());
    ASSERT_FALSE(running.isRunning());
    // A listener that takes the connection but never reads or answers.
    QLocalServer::removeServer(running.serverName());
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(running.serverName()));
    QProcess* second = program.start();
    EXPECT_EQ(ProgramProcess::waitForExit(second, 60000), 0);
}

// The running program's answer to a second start brings its main window forward only while it is
// on the screen: one not shown yet (the log-in asks who works) or taken down stays as it is, and
// the message is not a way to show a window the program has not shown.
TEST(SingleInstanceTest, SecondStartsMessage_MainWindowNotShown_StaysHidden)
{
    CHXSApplication* pApp = getApp();
    ASSERT_NE(pApp, nullptr);
    CHXSMainWindow* pFrame = pApp->getMacToolBarFrame();
    ASSERT_NE(pFrame, nullptr);
    pFrame->hide();
    pApp->activateAppMainWindow(QStringLiteral("activatewindow"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(pFrame->isVisible()) << "the message showed the main window";
    // Nor one hidden with the minimised state: the message brings back a minimised window only
    // while the program shows it.
    pFrame->setWindowState(pFrame->windowState() | Qt::WindowMinimized);
    pApp->activateAppMainWindow(QStringLiteral("activatewindow"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(pFrame->isVisible()) << "the message showed the hidden, minimised main window";
    pFrame->setWindowState(pFrame->windowState() & ~Qt::WindowMinimized);

    pFrame->show();
    pApp->activateAppMainWindow(QStringLiteral("activatewindow"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pFrame->isVisible());
    pFrame->hide();
}
