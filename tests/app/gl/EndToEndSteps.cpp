/*
 * Drives the running program from outside, with keys and clicks, and judges each step by its
 * windows, their pictures, its exit code and its activity log. The larger steps are chains of the
 * smaller ones: startAndOpen starts the process, logs in, opens a file and waits out the load, and
 * the sequence and tomography steps build on it. The menu steps rest on openMenu, which knows a
 * popup by a window that was not listed before the key. The picture steps rest on
 * waitUntilSettled, so that a picture is compared only once it stands still. Small steps report by
 * their return value; the starting and opening chains also add a test failure and return what they
 * had reached.
 */
#include "EndToEndSteps.h"

#include "hxtest/HxTest.h"

#include "HXAcquisitionGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

namespace apptest {

namespace {

// Limit of a single wait for a popup, for a menu and a sub-menu alike. With kMenuAttempts,
// openMenu can spend about 5 x 5 = 25 seconds waiting when each key goes astray.
constexpr int kMenuLimitMs = 5000;
constexpr int kMenuAttempts = 5;

/// The activity log, which comes up by itself when the program logs an error: no answer to a key.
const QString kActivityLog = QStringLiteral("^HXS Activity Log$");

/// Waits at most kMenuLimitMs for a visible window of \a pid that \a before does not list (the
/// activity log aside).
bool waitForNewWindow(const ProgramProcess& program, qint64 pid, const QStringList& before)
{
    // Windows are told apart by id, so a window already up before the key never counts, whatever
    // it shows now. The list in before must therefore be taken ahead of the key.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kMenuLimitMs) {
        for (const QString& id : program.visibleWindows(pid))
            if (!before.contains(id) && !program.visibleWindows(pid, kActivityLog).contains(id))
                return true;
        QThread::msleep(100);
    }
    return false;
}

// Writes to stderr and adds no test failure, since the caller may still try again and succeed.
void printWindows(const ProgramProcess& program, qint64 pid, const char* step)
{
    std::fprintf(stderr, "%s: visible windows: %s\n", step, qPrintable(program.describeWindows(pid)));
}

} // namespace

// False when the picture still moves at the limit. A null picture never counts as still, so a
// window that cannot be grabbed does not settle.
bool waitUntilSettled(const ProgramProcess& program, unsigned long window, int nLimitMs)
{
    // Still means the same picture in three looks over at least half a second: a program that
    // has not yet begun to answer the last step shows no change for a moment too.
    QImage previous = program.grab(window);
    // Counts the looks that equal the one before them. The first picture is only the baseline, so
    // the value 2 stands for three equal pictures; any change sets both the count and the half
    // second back.
    int nSame = 0;
    QElapsedTimer still;
    still.start();
    return waitUntil(
        [&] {
            const QImage current = program.grab(window);
            if (current.isNull() || current != previous) {
                previous = current;
                nSame = 0;
                still.restart();
                return false;
            }
            return ++nSame >= 2 && still.elapsed() >= 500;
        },
        nLimitMs);
}

// The picture in before must be grabbed ahead of the step whose answer is awaited. The wait has
// two phases: first for a picture that differs from it, then for one that stands still.
bool waitUntilChangedAndSettled(const ProgramProcess& program, unsigned long window, const QImage& before, int nLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    const bool bChanged = waitUntil(
        [&] {
            const QImage current = program.grab(window);
            return !current.isNull() && current != before;
        },
        nLimitMs);
    // Settling gets at least a second even when the change used up the time: with a limit of 10000
    // and a change after 9500, 1000 are given and not 500, so the whole can run past nLimitMs.
    const int nLeft = std::max(1000, nLimitMs - int(clock.elapsed()));
    // The settling stands on the left of && so that it runs also when nothing changed; the other
    // way round, it would be skipped.
    return waitUntilSettled(program, window, nLeft) && bChanged;
}

// Returns the main window's id, or 0 when the log-in dialog did not come up, did not go, or no
// main window followed. Return is pressed again after each wait that still finds the dialog, as a
// key sent to a busy program can be lost.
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

// Ctrl+O is repeated only while no dialog is there; once it is up, typeIntoFileDialog does the
// rest, and its title pattern is how that step knows the dialog has gone.
bool openFile(ProgramProcess& program, unsigned long main, qint64 pid, const QString& path)
{
    unsigned long dialog = 0;
    for (int i = 0; i < 3 && dialog == 0; ++i) {
        program.keys(main, QStringLiteral("ctrl+o"));
        dialog = program.waitForWindow(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, pid);
    }
    return dialog != 0 && typeIntoFileDialog(program, dialog, pid, QStringLiteral("^Choose a file to open$"), path);
}

// The fields are filled in as the steps succeed, so after a failure the caller still has process
// and pid to end the program with. A load that outlasts its limit adds a failure but leaves window
// set, so a window that is not 0 does not by itself mean the load is over.
OpenedRecord startAndOpen(ProgramProcess& program, const QString& record, const QString& pattern, int nLimitMs)
{
    OpenedRecord opened;
    opened.process = program.start();
    // The process id narrows the window searches below to this start, so that another running
    // instance's windows are not taken for its own.
    opened.pid = opened.process->processId();
    opened.main = logIn(program, opened.pid);
    if (opened.main == 0) {
        ADD_FAILURE() << "the main window did not come up; the program's windows:\n"
                      << program.describeWindows(opened.pid).toStdString();
        return opened;
    }
    if (!openFile(program, opened.main, opened.pid, record)) {
        ADD_FAILURE() << "File > Open did not take " << record.toStdString() << "; the program's windows:\n"
                      << program.describeWindows(opened.pid).toStdString();
        return opened;
    }
    opened.window = program.waitForWindow(pattern, nLimitMs, opened.pid);
    if (opened.window == 0) {
        ADD_FAILURE() << "the window " << pattern.toStdString() << " did not come up; the program's windows:\n"
                      << program.describeWindows(opened.pid).toStdString();
        return opened;
    }
    // A sequence's window comes up while its members still load behind the load's progress,
    // which holds the program's other windows; the user's next step comes once it is gone (by
    // then the program has also given the sequence window the keyboard focus, which it asks for
    // as the window comes up). The end of the load (the palettes taking the new sequence) can
    // take as long as the start on a busy machine.
    if (!program.waitForWindowGone(QStringLiteral("^Loading Sequence\\.\\.\\.$"), std::max(nLimitMs, kStartLimitMs),
                                   opened.pid))
        ADD_FAILURE() << "the record " << record.toStdString() << " was still loading; the program's windows:\n"
                      << program.describeWindows(opened.pid).toStdString();
    return opened;
}

// True once no window matches title any more. At worst it waits seven times kRetryLimitMs: two
// waits in each of three attempts, and the last one after the loop.
bool typeIntoFileDialog(ProgramProcess& program, unsigned long dialog, qint64 pid, const QString& title, const QString& path)
{
    // A path typed while the machine is very busy can come out wrong (then the dialog stays, or
    // says the file is not there, which a Return answers): the path is typed again over it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // From the second attempt on, the field still holds the earlier text; selecting it makes
        // the new path replace that text instead of being added to it.
        if (attempt > 0)
            program.keys(dialog, QStringLiteral("ctrl+a"));
        if (!program.type(dialog, path) || !program.keys(dialog, QStringLiteral("Return")))
            return false;
        // The Return after a failed wait either answers a message box over the dialog or repeats a
        // lost key.
        for (int i = 0; i < 2; ++i) {
            if (program.waitForWindowGone(title, kRetryLimitMs, pid))
                return true;
            program.keys(dialog, QStringLiteral("Return"));
        }
    }
    // The loop ends with a Return that nobody has waited for yet; this wait gives it its chance.
    return program.waitForWindowGone(title, kRetryLimitMs, pid);
}

// The list of moves is empty, so Return takes the entry that is current when the sub-menu comes
// up.
bool importSurface(ProgramProcess& program, unsigned long main, qint64 pid, const QString& path)
{
    const QString title = QStringLiteral("^Choose a mesh file to open$");
    const unsigned long dialog =
        chooseSubMenuItem(program, main, pid, QStringLiteral("alt+f"), QStringLiteral("i"), {}, title);
    return dialog != 0 && typeIntoFileDialog(program, dialog, pid, title, path);
}

// The point is relative to the window's top left corner. The result tells only how the xdotool
// call went; a step that must know which window got the click uses clickDelivered.
bool clickIn(ProgramProcess& program, unsigned long window, int x, int y)
{
    return program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                            QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

// The caller's opened decides what counts as open. It is asked before each click, so a palette
// that is already open gets none. The time is looked at only after a full round, so there is at
// least one try and the last may run past nLimitMs.
bool openPaletteByCaption(ProgramProcess& program, unsigned long palette, int x, int y,
                          const std::function<bool()>& opened, int nLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        // A busy program lays its captions out late and takes a click only once it waits for
        // input; one still opening its palette is let finish before anything is judged.
        waitUntilSettled(program, palette, kRetryLimitMs);
        if (opened())
            return true;
        if (!clickIn(program, palette, x, y))
            return false;
        if (waitUntil(opened, kRetryLimitMs))
            return true;
    } while (clock.elapsed() < nLimitMs);
    return opened();
}

// Failed means that xdotool could not do its part, and trying again is no use. NotDelivered means
// that another window lay under the pointer, so the caller may try again.
Click clickDelivered(ProgramProcess& program, unsigned long window, int x, int y)
{
    // With --sync, xdotool returns only after the pointer has moved; without it, the question
    // below could be answered for the old position.
    if (!program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                          QString::number(window), QString::number(x), QString::number(y)}))
        return Click::Failed;
    // A window over the point (a list or a tooltip that came up) would take the click.
    if (program.windowUnderPointer() != window)
        return Click::NotDelivered;
    // No window is named here: the click goes to whatever lies under the pointer, as a user's
    // does.
    if (!program.xdotool({QStringLiteral("click"), QStringLiteral("1")}))
        return Click::Failed;
    // Asked again because a window can come over the point between the first look and the click.
    return program.windowUnderPointer() == window ? Click::Delivered : Click::NotDelivered;
}

// True when the click reached the window and its picture then changed and came to rest.
bool clickUntilChanged(ProgramProcess& program, unsigned long window, int x, int y, int nLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    waitUntilSettled(program, window, kRetryLimitMs);
    // Grabbed after the settling, so that a repaint left over from an earlier step is not taken
    // for the answer to this click.
    const QImage before = program.grab(window);
    // The click is made again only while the X server shows it did not reach the window; a click
    // it delivered is the user's one click, and the window answers it or the step fails.
    Click click = Click::NotDelivered;
    // Only NotDelivered goes round again; Failed and Delivered both end the loop at once.
    while ((click = clickDelivered(program, window, x, y)) == Click::NotDelivered && clock.elapsed() < nLimitMs)
        waitUntilSettled(program, window, kRetryLimitMs);
    if (click != Click::Delivered) {
        std::fprintf(stderr, "the click at %d, %d of the window %lu did not reach it (pointer over %lu)\n", x, y, window,
                     program.windowUnderPointer());
        return false;
    }
    return waitUntilChangedAndSettled(program, window, before, std::max(kRetryLimitMs, nLimitMs - int(clock.elapsed())));
}

bool openMenu(ProgramProcess& program, unsigned long window, qint64 pid, const QString& menuKey)
{
    for (int attempt = 0; attempt < kMenuAttempts; ++attempt) {
        // The user gives the window the keyboard focus and presses the key once. The key is
        // pressed again only when the X server shows that it went to another window: one that
        // took the focus between the focus given and the key.
        const QStringList before = program.visibleWindows(pid);
        program.keys(window, menuKey);
        // Read right after the key and before the wait, since the focus may move on while the
        // popup is awaited. It matters only when no window came up: a new window counts as the
        // menu wherever the focus was.
        const bool bReached = program.focusedWindow() == window;
        if (waitForNewWindow(program, pid, before))
            return true;
        if (bReached) {
            printWindows(program, pid, "the menu key reached the window and no menu came up");
            return false;
        }
        std::fprintf(stderr, "the menu key went to the window %lu, not %lu\n", program.focusedWindow(), window);
    }
    printWindows(program, pid, "no menu popup");
    return false;
}

// Each attempt opens the menu afresh, so the moves start from the same entry each time. Returns
// the first window that matches pattern, or 0.
unsigned long chooseMenuItem(ProgramProcess& program, unsigned long window, qint64 pid, const QString& menuKey,
                             const QStringList& moves, const QString& pattern)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!openMenu(program, window, pid, menuKey))
            return 0;
        // One key at a time: xdotool takes one key name per argument.
        for (const QString& move : moves)
            program.rawKeys(move);
        program.rawKeys(QStringLiteral("Return"));
        if (const unsigned long found = program.waitForWindow(pattern, kRetryLimitMs, pid))
            return found;
        // Closes a menu that is still up, so that the next attempt's menu key meets the window and
        // not the old popup.
        program.rawKeys(QStringLiteral("Escape"));
    }
    return 0;
}

unsigned long chooseSubMenuItem(ProgramProcess& program, unsigned long window, qint64 pid, const QString& menuKey,
                                const QString& subKey, const QStringList& moves, const QString& pattern)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!openMenu(program, window, pid, menuKey))
            return 0;
        // Listed again now that the menu is open: its popup counts as old, and only the sub-menu
        // can be the new window.
        const QStringList before = program.visibleWindows(pid);
        program.rawKeys(subKey);
        if (!waitForNewWindow(program, pid, before)) {
            printWindows(program, pid, "no sub-menu popup");
            // One Escape for each level that may be open, the sub-menu and the menu.
            program.rawKeys(QStringLiteral("Escape"));
            program.rawKeys(QStringLiteral("Escape"));
            continue;
        }
        for (const QString& move : moves)
            program.rawKeys(move);
        program.rawKeys(QStringLiteral("Return"));
        if (const unsigned long found = program.waitForWindow(pattern, kRetryLimitMs, pid))
            return found;
        printWindows(program, pid, "no window after the sub-menu item");
        program.rawKeys(QStringLiteral("Escape"));
        program.rawKeys(QStringLiteral("Escape"));
    }
    return 0;
}

// nItem is the number of Down presses before Return: 2 gives Down, Down, Return, and 0 takes the
// entry that is current when the menu opens.
unsigned long chooseToolsItem(ProgramProcess& program, unsigned long window, qint64 pid, int nItem,
                              const QString& pattern)
{
    QStringList moves;
    for (int i = 0; i < nItem; ++i)
        moves << QStringLiteral("Down");
    return chooseMenuItem(program, window, pid, QStringLiteral("alt+t"), moves, pattern);
}

// Returns -1 for pictures of different sizes, which a caller must tell apart from 0, no
// difference. Parts of area outside the picture are left out, and an area wholly outside gives 0.
int changedPixels(const QImage& a, const QImage& b, const QRect& area)
{
    if (a.size() != b.size())
        return -1;
    // Brought to one format without alpha, so that the comparison sees colours only and not how
    // each picture was stored.
    const QImage ra = a.convertToFormat(QImage::Format_RGB32), rb = b.convertToFormat(QImage::Format_RGB32);
    const QRect rect = area.intersected(ra.rect());
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += ra.pixel(x, y) != rb.pixel(x, y) ? 1 : 0;
    return n;
}

// pWarm must not be null. It is written at every look, so after a timeout it holds the last look's
// figures.
bool waitForWarm3DView(const ProgramProcess& program, unsigned long window, int nLimitMs, WarmPixels* pWarm)
{
    return waitUntil(
        [&] {
            const QImage view = program.grab(window).convertToFormat(QImage::Format_RGB32);
            long count = 0;
            double sx = 0.0, sy = 0.0;
            // Looks only at the right half and the rows from a quarter to four fifths of the
            // height: in a view of 800 x 600, x from 400 to 799 and y from 150 to 479. Anything
            // warm outside that part is not counted.
            for (int y = view.height() / 4; y < view.height() * 4 / 5; ++y)
                for (int x = view.width() / 2; x < view.width(); ++x) {
                    const QRgb c = view.pixel(x, y);
                    // Yellow (255, 255, 0) and red (255, 0, 0) pass; white (255, 255, 255) fails
                    // by its blue, and a dark red (150, 0, 0) by its red.
                    if (qRed(c) > 180 && qBlue(c) < 120) {
                        ++count;
                        sx += x;
                        sy += y;
                    }
                }
            pWarm->count = count;
            pWarm->width = view.width();
            // The mean position in the window's pixels; the test for 0 keeps an empty look from
            // dividing by zero.
            pWarm->centre = count > 0 ? QPointF(sx / count, sy / count) : QPointF();
            return count > 5;
        },
        nLimitMs);
}

namespace {
/// No to every box of the program's name (or of a title \a strMoreTitles adds, "|Title") but
/// the main window \a main.
void answerBoxesNo(ProgramProcess& program, qint64 pid, unsigned long main, const QString& strMoreTitles = QString())
{
    // strMoreTitles goes into the group as regular expression text, so it must begin with "|" and
    // escape its special characters. The anchors demand the whole title.
    const QString strPattern = QString::fromUtf8("^(Helvix\u2122 4\\.8\\.4") + strMoreTitles + QStringLiteral(")$");
    // The main window's title can match as well, so it is told apart by its id.
    for (const QString& strBox : program.visibleWindows(pid, strPattern))
        if (strBox.toULong() != main)
            program.keys(strBox.toULong(), QStringLiteral("alt+n"));
}
} // namespace

// Returns the exit code, or -1000 when the menu did not open or the program still ran after a
// minute.
int exitAnsweringNo(ProgramProcess& program, unsigned long main, qint64 pid, QProcess* process)
{
    if (!openMenu(program, main, pid, QStringLiteral("alt+f")))
        return -1000;
    program.rawKeys(QStringLiteral("x"));
    QElapsedTimer oClock;
    oClock.start();
    // Each round gives the program half a second to end and then says No to the boxes that are up,
    // so questions that come one after another are answered in turn.
    while (oClock.elapsed() < 60000) {
        const int nCode = ProgramProcess::waitForExit(process, 500);
        if (nCode != -1000)
            return nCode;
        // A question box: any window of the program's name but the main window, or a tool's.
        answerBoxesNo(program, pid, main, QStringLiteral("|Well Plate Quantification"));
    }
    return -1000;
}

// An empty text means success: the new start showed its log-in and Ctrl+Q ended it with code 0.
// Otherwise the text says what happened instead.
QString startAnewAndQuit(ProgramProcess& program)
{
    const QString strLogin = QStringLiteral("^Select/Add User ID$");
    QProcess* next = program.start();
    const qint64 pid = next->processId();
    unsigned long login = 0;
    waitUntil(
        [&] {
            // A process that has ended can show no log-in, so the wait stops here instead of
            // running to its limit; login stays 0 and the branch below explains it.
            if (next->state() == QProcess::NotRunning)
                return true;
            const QStringList lstLogin = program.visibleWindows(pid, strLogin);
            login = lstLogin.isEmpty() ? 0 : lstLogin.first().toULong();
            return login != 0;
        },
        kStartLimitMs);
    if (login == 0) {
        const int nCode = ProgramProcess::waitForExit(next, 0);
        if (next->state() == QProcess::NotRunning)
            return QStringLiteral("the start ended at once (code %1): a program still running took it")
                .arg(next->exitStatus() == QProcess::NormalExit ? next->exitCode() : nCode);
        return QStringLiteral("no log-in came up; the program's windows: ") + program.describeWindows(pid);
    }
    program.keys(login, QStringLiteral("ctrl+q"));
    const int nCode = ProgramProcess::waitForExit(next, kStepLimitMs);
    if (nCode != 0)
        return QStringLiteral("Ctrl+Q at the new start's log-in ended it with %1").arg(nCode);
    return QString();
}

namespace {
// Open at the end, so a title that goes on after these words matches too.
const QString kRenderModeQuestion = QStringLiteral("^Choose 3D Rendering Mode");

bool answerRenderModeBox(ProgramProcess& program, qint64 pid, unsigned long box, RenderModeAnswer eAnswer)
{
    // No box means nothing to answer, which counts as success.
    if (box == 0)
        return true;
    // Alt+Y is Yes; Return takes the default, No.
    program.keys(box, eAnswer == RenderModeAnswer::Quality ? QStringLiteral("alt+y") : QStringLiteral("Return"));
    return program.waitForWindowGone(kRenderModeQuestion, kStepLimitMs, pid);
}
} // namespace

// Waits until the log holds loadedEntry more than nCountBefore times. If the entry stands there
// twice before the load, pass 2 and the third ends the wait; with too low a count, an old entry
// would end it at once.
bool waitForLoadEntry(ProgramProcess& program, qint64 pid, const QString& loadedEntry, int nLimitMs, int nCountBefore,
                      unsigned long main, RenderModeAnswer eAnswer)
{
    return waitUntil(
        [&] {
            const QStringList boxes = program.visibleWindows(pid, kRenderModeQuestion);
            // The result is not needed: a box that is still up is found again at the next look.
            if (!boxes.isEmpty())
                answerRenderModeBox(program, pid, boxes.first().toULong(), eAnswer);
            // Without the main window's id, answerBoxesNo could not leave that window out, so 0
            // switches these answers off.
            if (main != 0)
                answerBoxesNo(program, pid, main);
            return QString::fromUtf8(hxtest::readFile(program.activityLog())).count(loadedEntry) > nCountBefore;
        },
        nLimitMs);
}

// The profile is written as "key:<tab>value" lines with CR LF ends. The extra lines must have the
// same form; the end of the last one is added here.
void advancedUser(ProgramProcess& program, const QString& strID, const QByteArray& extra)
{
    hxtest::writeFile(program.programData() + QStringLiteral("/profiles/") + strID + QStringLiteral(".txt"),
                      "*** User Input:\r\nUser ID:\t" + strID.toLatin1()
                          + "\r\n\r\n*** General User Setting:\t\r\nShow Activity Bar:\tWarnings / Errors\r\n"
                            "Advanced Option:\tYes\r\n"
                          + extra + "\r\n");
}

// The folder is set before the program starts and is kept when the opening fails, as only the
// OpenedRecord part of the result is assigned afterwards.
OpenedSequence startWithSequence(ProgramProcess& program, const QString& name,
                                 const QList<hxacqgen::AcquisitionSpec>& clicks, int nLimitMs)
{
    OpenedSequence run;
    run.folder = hxacqgen::writeSequence(program.home() + QStringLiteral("/acquisitions"), name, clicks);
    if (run.folder.isEmpty()) {
        ADD_FAILURE() << "the sequence " << name.toStdString() << " was not written";
        return run;
    }
    // (startAndOpen waits until the load's progress is gone.)
    static_cast<OpenedRecord&>(run) = startAndOpen(program, run.folder + QStringLiteral("/SequenceInfo.txt"),
                                                   QLatin1Char('^') + name + QLatin1Char('$'), nLimitMs);
    return run;
}

// The folder must hold SequenceInfo.txt and surface.xmh, and caption is a point in the tool
// palette's window. The surface is imported before the palette is opened. The palette field is set
// last, only when each step before it went well.
TomographyPaletteRun openTomographyPalette(ProgramProcess& program, const QString& folder, const QString& pattern,
                                           const QPoint& caption, const QString& name, int nLimitMs)
{
    TomographyPaletteRun run;
    static_cast<OpenedRecord&>(run) = startAndOpen(program, folder + QStringLiteral("/SequenceInfo.txt"), pattern, nLimitMs);
    if (run.window == 0)
        return run;
    waitUntilSettled(program, run.window);
    if (!importSurface(program, run.main, run.pid, folder + QStringLiteral("/surface.xmh"))) {
        ADD_FAILURE() << "File > Import > 3D Surface did not take the mesh file";
        return run;
    }
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), nLimitMs, run.pid);
    if (palette == 0) {
        ADD_FAILURE() << "no tool palette";
        return run;
    }
    waitUntilSettled(program, palette);
    // The height with the palette closed is the measure for open: from 300 pixels, the window must
    // grow to at least 501. It is read after the settling, since a layout still in progress would
    // give a wrong start.
    const int nClosed = program.grab(palette).height();
    if (!openPaletteByCaption(program, palette, caption.x(), caption.y(),
                              [&] { return program.grab(palette).height() > nClosed + 200; }, std::max(nLimitMs, 2 * kStepLimitMs))) {
        ADD_FAILURE() << "the " << name.toStdString() << " palette did not open";
        return run;
    }
    waitUntilSettled(program, palette);
    run.palette = palette;
    return run;
}

// Latin-1 turns each byte into one character, so no byte is lost, but a UTF-8 character beyond
// ASCII comes out as several.
QString fileText(const QString& path)
{
    return QString::fromLatin1(hxtest::readFile(path));
}

// Empty lines are dropped before counting: the last 2 of "a\n\nb\nc\n" are "b\nc". A file that
// cannot be opened gives an empty text.
QString lastLines(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (lines.size() > count)
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

// First by name, as QDir sorts by default; sub-folders and hidden files are not listed. Empty when
// there is no file.
QString firstFile(const QString& folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.isEmpty() ? QString() : folder + QLatin1Char('/') + files.first();
}

QString runGenerator(const ProgramProcess& program, const QStringList& arguments)
{
#ifdef HX_ACQGEN_PATH
    QProcess generator;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The generator gets the same home and data folders as the program under test, so both resolve
    // their paths to the same places.
    environment.insert(QStringLiteral("HOME"), program.home());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), program.dataHome());
    generator.setProcessEnvironment(environment);
    generator.start(QStringLiteral(HX_ACQGEN_PATH), arguments);
    // waitForFinished is also false when the generator could not be started. One that still runs
    // after a minute is killed as the QProcess goes out of scope.
    if (!generator.waitForFinished(60000) || generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0) {
        ADD_FAILURE() << "hxacqgen " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                      << generator.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromLocal8Bit(generator.readAllStandardOutput()).trimmed();
#else
    ADD_FAILURE() << "the build made no hxacqgen";
    Q_UNUSED(program);
    Q_UNUSED(arguments);
    return QString();
#endif
}

} // namespace apptest
