// Keys pressed in data windows that show their "3D View" while the view itself does not hold the
// keyboard focus, in the real program on an X server of its own: a generated 3D-scene sequence
// (its only tab is the 3D View) and a structured-light sequence whose 3D View is shown. A key the
// view does not know, the view's own keys and the menu keys Ctrl+O and Ctrl+W reach the window;
// the program lives on, Ctrl+O opens the file dialog and Ctrl+W closes the window.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"
#include "HXStructuredLightGenerator.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

using apptest::ProgramProcess;

namespace {

using apptest::kStepLimitMs;
using apptest::kRetryLimitMs;

bool running(QProcess* pProcess)
{
    return pProcess && pProcess->state() == QProcess::Running;
}

/// Keys to the window (xdotool gives it the focus: the window, not its 3D view, which takes the
/// focus only from a click), then until the window is still again; whether the program still runs.
bool keysToWindow(ProgramProcess& program, QProcess* pProcess, unsigned long window, const QString& keys)
{
    if (!program.keys(window, keys))
        return false;
    apptest::waitUntilSettled(program, window, kRetryLimitMs);
    return running(pProcess);
}

/// A key of the view's own that changes its picture (the help panel): the window's picture changes,
/// which it would not if the key reached the view twice and toggled back; whether the program
/// still runs and the picture changed.
bool viewKeyChangesPicture(ProgramProcess& program, QProcess* pProcess, unsigned long window, const QString& key)
{
    apptest::waitUntilSettled(program, window, kRetryLimitMs);
    const QImage before = program.grab(window);
    if (!program.keys(window, key))
        return false;
    const bool bChanged = apptest::waitUntilChangedAndSettled(program, window, before, kRetryLimitMs);
    return running(pProcess) && bChanged;
}

/// Ctrl+O in \a window opens "Choose a file to open"; Escape closes it again. True when both
/// happened.
bool openDialogByKeyAndClose(ProgramProcess& program, qint64 pid, unsigned long window)
{
    unsigned long dialog = 0;
    for (int attempt = 0; attempt < 3 && dialog == 0; ++attempt) {
        program.keys(window, QStringLiteral("ctrl+o"));
        dialog = program.waitForWindow(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, pid);
    }
    if (dialog == 0)
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        program.keys(dialog, QStringLiteral("Escape"));
        if (program.waitForWindowGone(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, pid))
            return true;
    }
    return false;
}

/// Ctrl+W in \a window closes it (a question about saving answered No); whether it went.
bool closeByKey(ProgramProcess& program, qint64 pid, unsigned long window, const QString& title)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        program.keys(window, QStringLiteral("ctrl+w"));
        if (program.waitForWindowGone(title, kRetryLimitMs / 2, pid))
            return true;
        // A question whether to save the sequence first.
        program.rawKeys(QStringLiteral("alt+n"));
        if (program.waitForWindowGone(title, kRetryLimitMs / 2, pid))
            return true;
    }
    return false;
}

/// Whether the window's "3D View" tab is the current one: the current tab is drawn in the
/// highlight colour, and the 3D View sits at the place of the tab given.
bool tabHighlightedAt(const QImage& picture, int x)
{
    if (picture.width() <= x || picture.height() < 30)
        return false;
    const QRgb c = picture.pixel(x, 8);
    return qBlue(c) > 180 && qRed(c) < 120;
}

} // namespace

TEST(Keys3DEndToEndTest, Program_KeysInAShown3DViewWithoutTheFocus_ProgramLivesAndMenuKeysWork)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    const QString scene =
        hxacqgen::write3DSceneSequence(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("ABC20250505_SEQ"));
    ASSERT_FALSE(scene.isEmpty());
    const hxacqgen::StructuredLightSpec spec;
    const QString dome =
        hxacqgen::writeStructuredLightSequence(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("Dome"), spec);
    ASSERT_FALSE(dome.isEmpty());

    QProcess* process = program.start();
    const qint64 pid = process->processId();
    const unsigned long main = apptest::logIn(program, pid);
    ASSERT_NE(main, 0u) << "no main window after the log-in";

    // The 3D-scene sequence opens on its only tab, the 3D View.
    ASSERT_TRUE(apptest::openFile(program, main, pid, scene + QStringLiteral("/SequenceInfo.txt")));
    const QString sceneTitle = QStringLiteral("^ABC20250505_SEQ");
    const unsigned long sceneWindow = program.waitForWindow(sceneTitle, kStepLimitMs, pid);
    ASSERT_NE(sceneWindow, 0u) << program.describeWindows(pid).toStdString();
    apptest::waitUntilSettled(program, sceneWindow, kStepLimitMs);
    // A key the view does not know, then the view's own help key, taken once each time (the panel
    // opens and closes again), and its grid key: the program lives on.
    ASSERT_TRUE(keysToWindow(program, process, sceneWindow, QStringLiteral("x"))) << "a key in the 3D View ended the program";
    ASSERT_TRUE(viewKeyChangesPicture(program, process, sceneWindow, QStringLiteral("h")))
        << "the help key did not open the help panel of the 3D View";
    ASSERT_TRUE(viewKeyChangesPicture(program, process, sceneWindow, QStringLiteral("h")))
        << "the help key did not close the help panel of the 3D View";
    ASSERT_TRUE(keysToWindow(program, process, sceneWindow, QStringLiteral("g")));
    ASSERT_TRUE(keysToWindow(program, process, sceneWindow, QStringLiteral("shift+Left")));
    // Menu keys still reach the menu (a program that a key brought down answers no more).
    ASSERT_TRUE(openDialogByKeyAndClose(program, pid, sceneWindow))
        << "after x, g and Shift+Left in the 3D View, Ctrl+O opened no file dialog";
    ASSERT_TRUE(running(process));
    ASSERT_TRUE(keysToWindow(program, process, sceneWindow, QStringLiteral("x")));
    ASSERT_TRUE(closeByKey(program, pid, sceneWindow, sceneTitle)) << "Ctrl+W did not close the 3D-scene window";
    ASSERT_TRUE(running(process));

    // The structured-light sequence, its 3D View shown by a click on the tab.
    ASSERT_TRUE(apptest::openFile(program, main, pid, dome + QStringLiteral("/SequenceInfo.txt")));
    const unsigned long domeWindow = program.waitForWindow(QStringLiteral("^Dome$"), kStepLimitMs, pid);
    ASSERT_NE(domeWindow, 0u) << program.describeWindows(pid).toStdString();
    apptest::waitUntilSettled(program, domeWindow, kStepLimitMs);
    ASSERT_TRUE(apptest::clickIn(program, domeWindow, 190, 10));
    ASSERT_TRUE(apptest::waitUntil([&] { return tabHighlightedAt(program.grab(domeWindow), 190); }, kStepLimitMs))
        << "the 3D View tab did not become the current one";
    // The click on the tab leaves the focus in the tab bar, not in the view.
    ASSERT_TRUE(keysToWindow(program, process, domeWindow, QStringLiteral("x")));
    ASSERT_TRUE(keysToWindow(program, process, domeWindow, QStringLiteral("ctrl+w"))) << "Ctrl+W in the 3D View ended the program";
    // Ctrl+W closed the window, or a question about saving is up; either way the program lives on.
    if (!program.waitForWindowGone(QStringLiteral("^Dome$"), kRetryLimitMs / 2, pid)) {
        program.rawKeys(QStringLiteral("alt+n"));
        program.waitForWindowGone(QStringLiteral("^Dome$"), kRetryLimitMs, pid);
    }
    ASSERT_TRUE(running(process));
    ASSERT_TRUE(openDialogByKeyAndClose(program, pid, main)) << "Ctrl+O after the window closed opened no file dialog";
    ASSERT_TRUE(running(process));

    // File > Exit ends it normally.
    EXPECT_EQ(apptest::exitAnsweringNo(program, main, pid, process), 0);
}
