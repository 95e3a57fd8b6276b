// The main window of the real program closed from the window manager, as a user closes it with the
// close button of its title bar: openbox on the program's own X server, asked by wmctrl. With no
// data open, or with modified acquisitions whose save question is answered No, Yes or No to All,
// the program ends with 0 as File > Exit ends it (the activity window, shown from the start, keeps
// nothing running), Yes having saved each dataset and the other answers having written nothing;
// the next start then comes up as a program of its own. A save that fails keeps the program
// running with its windows, and the next close ends it. The close given again and again while the
// main window's close saves keeps the main window on the screen.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"

#include "hxtest/FolderDigests.h"
#include "hxtest/HxTest.h"
#include "hxtest/WindowManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

using apptest::ProgramProcess;

namespace {

using apptest::kRetryLimitMs;
using apptest::kStartLimitMs;
using apptest::kStepLimitMs;
using apptest::waitUntil;
using hxtest::changedFiles;
using hxtest::folderDigests;

const QString kActivityWindow = QStringLiteral("^HXS Activity Log$");

/// The user ABC, whose activity window shows from the start.
void userWithActivityWindow(ProgramProcess& program)
{
    hxtest::writeFile(program.programData() + QStringLiteral("/profiles/ABC.txt"),
                      "*** User Input:\r\nUser ID:\tABC\r\n\r\n"
                      "*** General User Setting:\t\r\nShow Activity Bar:\tStartup\r\n\r\n");
}

/// Waits for a question box of the program; its window, 0 when none came within \a nLimitMs.
unsigned long waitForQuestion(const ProgramProcess& program, qint64 pid, unsigned long main, int nLimitMs = kStepLimitMs)
{
    QStringList lstBoxes;
    waitUntil([&] { return !(lstBoxes = program.questionBoxes(pid, main)).isEmpty(); }, nLimitMs);
    return lstBoxes.isEmpty() ? 0 : lstBoxes.first().toULong();
}

/// Opens the acquisition record \a record with File > Open and waits for its window \a strClick;
/// then Edit > Image Labels over it, \a strLabel typed into its first label and OK: the dataset is
/// modified. Whether each step came.
bool openAndLabel(ProgramProcess& program, qint64 pid, unsigned long main, const QString& record,
                  const QString& strClick, const QString& strLabel)
{
    if (!apptest::openFile(program, main, pid, record)) {
        ADD_FAILURE() << "File > Open did not take " << record.toStdString();
        return false;
    }
    const unsigned long window = program.waitForWindow(QLatin1Char('^') + strClick + QLatin1Char('$'), kStepLimitMs, pid);
    if (window == 0) {
        ADD_FAILURE() << "the window of " << strClick.toStdString() << " did not come up; "
                      << program.describeWindows(pid).toStdString();
        return false;
    }
    unsigned long labels = 0;
    for (int i = 0; i < 3 && labels == 0; ++i) {
        apptest::openMenu(program, main, pid, QStringLiteral("alt+e"));
        program.rawKeys(QStringLiteral("l"));
        labels = program.waitForWindow(QStringLiteral("^Edit Image Labels"), kRetryLimitMs, pid);
        if (labels == 0)
            program.rawKeys(QStringLiteral("Escape"));
    }
    if (labels == 0) {
        ADD_FAILURE() << "Edit > Image Labels did not open its dialog";
        return false;
    }
    program.keys(labels, QStringLiteral("Tab"));
    program.type(labels, strLabel);
    program.keys(labels, QStringLiteral("Return"));
    if (!program.waitForWindowGone(QStringLiteral("^Edit Image Labels"), kStepLimitMs, pid)) {
        ADD_FAILURE() << "OK did not close the image labels";
        return false;
    }
    return true;
}

/// Waits at most \a nLimitMs for \a process to end, answering every further question box with
/// \a strKeys and counting them in \a pnQuestions; its exit code, -1000 when it did not end.
int waitForExitAnswering(ProgramProcess& program, QProcess* process, unsigned long main, const QString& strKeys,
                         int* pnQuestions, int nLimitMs = kStepLimitMs)
{
    const qint64 pid = process->processId();
    QStringList lstAnswered;
    QElapsedTimer clock;
    clock.start();
    int nExit = -1000;
    while (nExit == -1000 && clock.elapsed() < nLimitMs) {
        nExit = ProgramProcess::waitForExit(process, 500);
        if (nExit != -1000)
            break;
        for (const QString& strBox : program.questionBoxes(pid, main)) {
            if (lstAnswered.contains(strBox))
                continue;
            lstAnswered << strBox;
            ++*pnQuestions;
            program.keys(strBox.toULong(), strKeys);
        }
    }
    return nExit;
}

/// The user's program on a desktop: the program's own X server with openbox managing it.
struct Desktop {
    ProgramProcess program;
    std::unique_ptr<hxtest::WindowManager> manager;

    /// Starts the window manager; false (the test skips) when the machine has none.
    bool start()
    {
        manager = std::make_unique<hxtest::WindowManager>(hxtest::WindowManager::Kind::Openbox, program.display());
        return manager->isRunning();
    }
    ~Desktop()
    {
        // The program goes before its window manager and its X server.
        manager.reset();
    }
};

} // namespace

TEST(MainWindowCloseEndToEndTest, Program_WindowManagerClosesTheMainWindow_EndsWithZeroAndTheNextStartBeginsAnew)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    struct Case {
        const char* name;
        int nDatasets;         ///< modified acquisitions open
        const char* pszAnswer; ///< keys for the first question
        bool bSaved;           ///< each dataset saved
    };
    const Case cases[] = {
        {"no data open", 0, "", false},
        {"a modified dataset answered No", 1, "alt+n", false},
        {"a modified dataset answered Yes", 1, "alt+y", true},
        {"two modified datasets answered No to All", 2, "alt+o", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desktop;
        if (!desktop.start())
            GTEST_SKIP() << desktop.manager->reason().toStdString();
        ProgramProcess& program = desktop.program;
        userWithActivityWindow(program);
        const QString acquisitions = program.home() + QStringLiteral("/acquisitions");
        QStringList lstFolders;
        for (int i = 0; i < c.nDatasets; ++i) {
            hxacqgen::AcquisitionSpec spec;
            spec.strClickNumber = QStringLiteral("MAINCLOSE000000000%1").arg(i + 1);
            spec.nSize = 32;
            lstFolders << hxacqgen::writeAcquisition(acquisitions, spec);
            ASSERT_FALSE(lstFolders.last().isEmpty());
        }
        QProcess* process = program.start();
        const qint64 pid = process->processId();
        const unsigned long main = apptest::logIn(program, pid);
        ASSERT_NE(main, 0u) << "the main window did not come up; " << program.describeWindows(pid).toStdString();
        ASSERT_NE(program.waitForWindow(kActivityWindow, kStepLimitMs, pid), 0u) << "the activity window is not shown";
        for (int i = 0; i < c.nDatasets; ++i)
            ASSERT_TRUE(openAndLabel(program, pid, main, lstFolders.at(i) + QStringLiteral("/ClickInfo.txt"),
                                     QDir(lstFolders.at(i)).dirName(), QStringLiteral("Mouse7%1").arg(i)));
        // (The open writes the analysed record and the corrected images; the label is not saved.)
        const QMap<QString, QByteArray> before = folderDigests(acquisitions);

        // The close button of the main window's title bar.
        ASSERT_TRUE(program.closeAsTheWindowManager(main));
        int nQuestions = 0;
        if (c.nDatasets > 0) {
            const unsigned long box = waitForQuestion(program, pid, main);
            ASSERT_NE(box, 0u) << "the close asked nothing about the modified data; "
                               << program.describeWindows(pid).toStdString();
            apptest::waitUntilSettled(program, box);
            nQuestions = 1;
            program.keys(box, QLatin1String(c.pszAnswer));
        }
        // A further question would be one the answer should have kept away (No to All), or the
        // second dataset's (answered No).
        int nFurther = 0;
        const int nExit = waitForExitAnswering(program, process, main, QStringLiteral("alt+n"), &nFurther);
        EXPECT_EQ(nExit, 0) << "the program did not end; its windows: " << program.describeWindows(pid).toStdString();
        const int nExpectedFurther = c.nDatasets == 2 && QLatin1String(c.pszAnswer) != QLatin1String("alt+o") ? 1 : 0;
        EXPECT_EQ(nFurther, nExpectedFurther) << "questions after the first";
        EXPECT_EQ(nQuestions, c.nDatasets > 0 ? 1 : 0);

        if (c.bSaved) {
            for (int i = 0; i < c.nDatasets; ++i) {
                const QByteArray record = hxtest::readFile(lstFolders.at(i) + QStringLiteral("/AnalyzedClickInfo.txt"));
                EXPECT_TRUE(record.contains(QStringLiteral("Mouse7%1").arg(i).toLatin1()))
                    << "Yes did not save the label: " << record.constData();
            }
        } else {
            const QMap<QString, QByteArray> after = folderDigests(acquisitions);
            EXPECT_TRUE(after == before) << changedFiles(before, after);
        }
        // The run's log was closed, its closing rule last, as File > Exit closes it.
        const QByteArray log = hxtest::readFile(program.activityLog());
        EXPECT_TRUE(log.trimmed().endsWith(QByteArray(84, '='))) << log.right(2000).constData();

        // The next start is a program of its own, not a message to one that lingers.
        const QString strAnew = apptest::startAnewAndQuit(program);
        EXPECT_TRUE(strAnew.isEmpty()) << strAnew.toStdString();
    }
}

// A save that fails at the main window's close (the acquisition's folder has gone and a file
// stands in its place): the dataset's window refuses to close, so the main window stays and the
// program keeps running with its windows; once the folder is back, the next close asks again and
// No ends the program with 0.
TEST(MainWindowCloseEndToEndTest, Program_SaveFailsAtTheMainWindowsClose_KeepsRunningAndTheNextCloseEndsIt)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    Desktop desktop;
    if (!desktop.start())
        GTEST_SKIP() << desktop.manager->reason().toStdString();
    ProgramProcess& program = desktop.program;
    userWithActivityWindow(program);
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("MAINCLOSEFAIL00001");
    spec.nSize = 32;
    const QString folder = hxacqgen::writeAcquisition(program.home() + QStringLiteral("/acquisitions"), spec);
    ASSERT_FALSE(folder.isEmpty());

    QProcess* process = program.start();
    const qint64 pid = process->processId();
    const unsigned long main = apptest::logIn(program, pid);
    ASSERT_NE(main, 0u) << program.describeWindows(pid).toStdString();
    ASSERT_TRUE(openAndLabel(program, pid, main, folder + QStringLiteral("/ClickInfo.txt"), spec.strClickNumber,
                             QStringLiteral("Mouse70")));
    const QString moved = folder + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(folder, moved));
    hxtest::writeFile(folder, "not a folder");

    ASSERT_TRUE(program.closeAsTheWindowManager(main));
    const unsigned long box = waitForQuestion(program, pid, main);
    ASSERT_NE(box, 0u) << program.describeWindows(pid).toStdString();
    apptest::waitUntilSettled(program, box);
    program.keys(box, QStringLiteral("alt+y"));
    // The failure is reported in a box of its own, which OK answers.
    unsigned long report = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QString& strBox : program.questionBoxes(pid, main))
                if (strBox.toULong() != box)
                    report = strBox.toULong();
            return report != 0;
        },
        kStepLimitMs))
        << "the failed save was not reported; " << program.describeWindows(pid).toStdString();
    apptest::waitUntilSettled(program, report);
    program.keys(report, QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return program.questionBoxes(pid, main).isEmpty(); }, kStepLimitMs))
        << program.describeWindows(pid).toStdString();
    // The program runs on with its windows: the dataset's window and the main window are there,
    // and the main window's next close asks about the dataset again.
    EXPECT_EQ(process->state(), QProcess::Running);
    EXPECT_FALSE(program.visibleWindows(pid, QLatin1Char('^') + spec.strClickNumber + QLatin1Char('$')).isEmpty())
        << program.describeWindows(pid).toStdString();
    EXPECT_TRUE(program.visibleWindows(pid, ProgramProcess::questionTitle()).contains(QString::number(main))) << "the main window went";

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(moved, folder));
    const QMap<QString, QByteArray> before = folderDigests(folder);
    ASSERT_TRUE(program.closeAsTheWindowManager(main));
    const unsigned long again = waitForQuestion(program, pid, main);
    ASSERT_NE(again, 0u) << "the next close asked nothing; " << program.describeWindows(pid).toStdString();
    apptest::waitUntilSettled(program, again);
    program.keys(again, QStringLiteral("alt+n"));
    int nFurther = 0;
    const int nExit = waitForExitAnswering(program, process, main, QStringLiteral("alt+n"), &nFurther);
    EXPECT_EQ(nExit, 0) << program.describeWindows(pid).toStdString();
    EXPECT_EQ(nFurther, 0);
    const QMap<QString, QByteArray> after = folderDigests(folder);
    EXPECT_TRUE(after == before) << changedFiles(before, after);
}

// The main window closed from the window manager with two modified acquisitions open, Yes to the
// first save question, and the close given again every 30 ms while that dataset is saved (a user
// clicking the close button once more): the main window stays on the screen while the second
// question is up, No to it ends the program with 0, and only the dataset answered Yes was saved.
TEST(MainWindowCloseEndToEndTest, Program_MainWindowClosedAgainWhileItsCloseSaves_StaysOnTheScreenUntilTheEnd)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    Desktop desktop;
    if (!desktop.start())
        GTEST_SKIP() << desktop.manager->reason().toStdString();
    ProgramProcess& program = desktop.program;
    userWithActivityWindow(program);
    const QString acquisitions = program.home() + QStringLiteral("/acquisitions");
    QStringList lstFolders;
    for (int i = 0; i < 2; ++i) {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QStringLiteral("MAINTWICE00000000%1").arg(i + 3);
        // Large enough for the save to take a while.
        spec.nSize = 1024;
        lstFolders << hxacqgen::writeAcquisition(acquisitions, spec);
        ASSERT_FALSE(lstFolders.last().isEmpty());
    }
    QProcess* process = program.start();
    const qint64 pid = process->processId();
    const unsigned long main = apptest::logIn(program, pid);
    ASSERT_NE(main, 0u) << program.describeWindows(pid).toStdString();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(openAndLabel(program, pid, main, lstFolders.at(i) + QStringLiteral("/ClickInfo.txt"),
                                 QDir(lstFolders.at(i)).dirName(), QStringLiteral("Mouse7%1").arg(i)));

    ASSERT_TRUE(program.closeAsTheWindowManager(main));
    const unsigned long first = waitForQuestion(program, pid, main);
    ASSERT_NE(first, 0u) << program.describeWindows(pid).toStdString();
    apptest::waitUntilSettled(program, first);
    program.keys(first, QStringLiteral("alt+y"));
    // The close given again until the second question comes.
    unsigned long second = 0;
    int nCloses = 0;
    QElapsedTimer clock;
    clock.start();
    while (second == 0 && clock.elapsed() < kStepLimitMs) {
        if (program.closeAsTheWindowManager(main))
            ++nCloses;
        QThread::msleep(30);
        for (const QString& strBox : program.questionBoxes(pid, main))
            if (strBox.toULong() != first)
                second = strBox.toULong();
    }
    ASSERT_NE(second, 0u) << "no second question came; " << program.describeWindows(pid).toStdString();
    EXPECT_GT(nCloses, 0);
    EXPECT_TRUE(program.visibleWindows(pid).contains(QString::number(main)))
        << "the main window left the screen during its close; " << program.describeWindows(pid).toStdString();
    // The dataset the first question asked about: its window went with the Yes.
    int nSaved = -1;
    for (int i = 0; i < 2; ++i)
        if (program.visibleWindows(pid, QLatin1Char('^') + QDir(lstFolders.at(i)).dirName() + QLatin1Char('$')).isEmpty())
            nSaved = i;
    ASSERT_NE(nSaved, -1) << program.describeWindows(pid).toStdString();
    apptest::waitUntilSettled(program, second);
    program.keys(second, QStringLiteral("alt+n"));
    int nFurther = 0;
    const int nExit = waitForExitAnswering(program, process, main, QStringLiteral("alt+n"), &nFurther);
    EXPECT_EQ(nExit, 0) << program.describeWindows(pid).toStdString();
    EXPECT_EQ(nFurther, 0);
    for (int i = 0; i < 2; ++i) {
        const QByteArray record = hxtest::readFile(lstFolders.at(i) + QStringLiteral("/AnalyzedClickInfo.txt"));
        EXPECT_EQ(record.contains(QStringLiteral("Mouse7%1").arg(i).toLatin1()), i == nSaved)
            << (i == nSaved ? "Yes did not save the label: " : "No saved the label: ") << record.constData();
    }
}
