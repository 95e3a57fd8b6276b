// A fluorescence reconstruction left unsaved in the real program: Ctrl+W on its sequence window
// and File > Exit each ask whether to save it (Yes stores it with the sequence), and the same
// sequence opened again after its window closed comes up without the program going down.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXFluoTomoGenerator.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QProcess>
#include <QRegularExpression>

using apptest::ProgramProcess;

namespace {

using apptest::fileText;
using apptest::kStepLimitMs;
using apptest::waitUntil;
using apptest::waitUntilSettled;
constexpr int kRunLimitMs = 240000;


/// Reconstruct in one click ("QTOM 3D Reconstruction" open at the tool palette's place for a fresh
/// account) and wait for the run's end in the activity log.
bool reconstruct(ProgramProcess& program, unsigned long palette, int nRun)
{
    const QString strDone = QStringLiteral("QTOM reconstruction successful.");
    const int nBefore = fileText(program.activityLog()).count(strDone);
    if (!apptest::clickIn(program, palette, 230, 465))
        return false;
    const bool bDone = waitUntil([&] { return fileText(program.activityLog()).count(strDone) > nBefore; }, kRunLimitMs);
    EXPECT_TRUE(bDone) << "run " << nRun << ": " << apptest::lastLines(program.activityLog(), 30).toStdString();
    waitUntilSettled(program, palette);
    return bDone;
}

/// Waits for a question box of the program and answers Yes; false when none came.
bool answerYes(ProgramProcess& program, qint64 pid, unsigned long main)
{
    unsigned long box = 0;
    waitUntil(
        [&] {
            for (const QString& strId : program.questionBoxes(pid, main))
                box = strId.toULong();
            return box != 0;
        },
        kStepLimitMs);
    if (box == 0)
        return false;
    waitUntilSettled(program, box);
    program.keys(box, QStringLiteral("alt+y"));
    return true;
}

} // namespace

TEST(FluorescenceUnsavedResultEndToEndTest, Program_RunCloseAskedOpenAgainRunExitAsked)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    apptest::advancedUser(program, QStringLiteral("ABC"));
    const QString folder =
        hxacqgen::writeFluorescenceTomography(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("QTOMSEQ"));
    ASSERT_FALSE(folder.isEmpty());
    const QString index = folder + QStringLiteral("/XML/QTOM.txt");

    const apptest::TomographyPaletteRun run = apptest::openTomographyPalette(
        program, folder, QStringLiteral("QTOMSEQ"), QPoint(100, 129), QStringLiteral("QTOM"), kStepLimitMs);
    ASSERT_NE(run.palette, 0u);
    ASSERT_TRUE(reconstruct(program, run.palette, 1));

    // Ctrl+W on the sequence window: the unsaved result is offered for saving; Yes stores it.
    waitUntilSettled(program, run.window);
    program.keys(run.window, QStringLiteral("ctrl+w"));
    EXPECT_TRUE(answerYes(program, run.pid, run.main)) << program.describeWindows(run.pid).toStdString();
    EXPECT_TRUE(waitUntil([&] { return fileText(index).contains(QLatin1String("MenuName:\tQTOM_1")); }, kStepLimitMs))
        << fileText(index).toStdString();
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("QTOMSEQ"), kStepLimitMs, run.pid))
        << program.describeWindows(run.pid).toStdString();

    // File > Open of the same sequence: it comes up, and the program stays (it went down here
    // when the palette kept the closed window's data preview).
    ASSERT_TRUE(apptest::openFile(program, run.main, run.pid, folder + QStringLiteral("/SequenceInfo.txt")));
    const unsigned long window = program.waitForWindow(QStringLiteral("QTOMSEQ"), kStepLimitMs, run.pid);
    ASSERT_NE(window, 0u) << program.describeWindows(run.pid).toStdString();
    waitUntilSettled(program, window);
    ASSERT_EQ(ProgramProcess::waitForExit(run.process, 2000), -1000) << "the program ended on opening the sequence again";

    // A second run on it, its surface imported again; File > Exit asks about it, Yes stores it,
    // and the program ends with 0.
    ASSERT_TRUE(apptest::importSurface(program, run.main, run.pid, folder + QStringLiteral("/surface.xmh")));
    // The tool palette of the new window, with "QTOM 3D Reconstruction" opened again when it is
    // closed (its start button lies below the closed page).
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, run.pid);
    ASSERT_NE(palette, 0u) << program.describeWindows(run.pid).toStdString();
    waitUntilSettled(program, palette);
    const int nShown = program.grab(palette).height();
    if (nShown < 490) {
        ASSERT_TRUE(apptest::openPaletteByCaption(program, palette, 100, 129,
                                                  [&] { return program.grab(palette).height() > nShown + 200; }))
            << "the palette did not open again";
        waitUntilSettled(program, palette);
    }
    ASSERT_TRUE(reconstruct(program, palette, 2));
    ASSERT_TRUE(apptest::openMenu(program, run.main, run.pid, QStringLiteral("alt+f")));
    program.rawKeys(QStringLiteral("x"));
    ASSERT_TRUE(answerYes(program, run.pid, run.main)) << program.describeWindows(run.pid).toStdString();
    EXPECT_TRUE(waitUntil([&] { return fileText(index).contains(QLatin1String("MenuName:\tQTOM_2")); }, kStepLimitMs))
        << fileText(index).toStdString();
    int exitCode = ProgramProcess::waitForExit(run.process, kStepLimitMs);
    if (exitCode == -1000)
        exitCode = apptest::exitAnsweringNo(program, run.main, run.pid, run.process);
    EXPECT_EQ(exitCode, 0);
    if (exitCode == -1000) {
        run.process->kill();
        ProgramProcess::waitForExit(run.process, kStepLimitMs);
    }
}
