#pragma once
/// \brief Steps of the end-to-end tests that every program run takes the same way, through the
/// program's own windows and keys.

#include "ProgramProcess.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

namespace hxacqgen {
struct AcquisitionSpec;
}

namespace apptest {

/// How long the end-to-end tests wait: for the program to start and log in, for one step's answer,
/// and before a step that did not take is tried again.
constexpr int kStartLimitMs = 90000;
constexpr int kStepLimitMs = 30000;
constexpr int kRetryLimitMs = 10000;

/// Polls \a condition every 200 ms until it holds (true) or \a nLimitMs have passed (false).
template <class F>
bool waitUntil(F condition, int nLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > nLimitMs)
            return false;
        QThread::msleep(200);
    }
    return true;
}

/// Waits until \a window shows the same picture for a moment (three looks over at least half a
/// second), that is until the program
/// has drawn what the last step asked of it and waits for input; in place of a fixed pause, so that
/// a busy machine gets the time it needs and a quiet one goes on at once. Gives up after
/// \a nLimitMs (the next step then checks what it needs) and says whether the picture settled.
bool waitUntilSettled(const ProgramProcess& program, unsigned long window, int nLimitMs = 30000);

/// Waits until \a window shows a picture other than \a before, then until it is still (see
/// waitUntilSettled): for a step whose answer changes the window. True when both came within
/// \a nLimitMs.
bool waitUntilChangedAndSettled(const ProgramProcess& program, unsigned long window, const QImage& before,
                                int nLimitMs = 30000);

/// Pixels of \a area that differ between two pictures of the same size; -1 for pictures of
/// different sizes.
int changedPixels(const QImage& a, const QImage& b, const QRect& area);

/// The warm end of the colour tables (red above 180, blue below 120) in the right half of a
/// sequence window, where its 3D view is, between a quarter and four fifths of its height: how
/// many such pixels, their centre and the picture's width.
struct WarmPixels {
    long count = 0;
    QPointF centre;
    int width = 0;
};

/// Looks at \a window until its 3D view shows more than five warm pixels (true) or \a nLimitMs
/// have passed (false); \a pWarm holds the last look.
bool waitForWarm3DView(const ProgramProcess& program, unsigned long window, int nLimitMs, WarmPixels* pWarm);

/// Logs in as the user the "Select/Add User ID" box offers (Return, retried until the box is
/// gone) and returns the main window, or 0 when either window does not come.
unsigned long logIn(ProgramProcess& program, qint64 pid);

/// File > Open by Ctrl+O on \a main: types \a path into "Choose a file to open" and presses
/// Return (again while the dialog stays); true once the dialog is gone.
bool openFile(ProgramProcess& program, unsigned long main, qint64 pid, const QString& path);

/// A program run that the user has logged into, with a record opened by File > Open.
struct OpenedRecord {
    QProcess* process = nullptr;
    qint64 pid = 0;
    /// The main window; 0 when the log-in did not end in it.
    unsigned long main = 0;
    /// The record's window; 0 when it did not come.
    unsigned long window = 0;
};

/// Starts the program, logs in, opens \a record (a "SequenceInfo.txt" or "ClickInfo.txt") with
/// File > Open and waits at most \a nLimitMs for the window whose title matches \a pattern, and
/// for a sequence until its load's progress is gone, as a user waits before the next step. A step
/// that does not come fails the running test, saying what the program shows, and leaves the later
/// windows 0: callers stop on a 0 window.
OpenedRecord startAndOpen(ProgramProcess& program, const QString& record, const QString& pattern, int nLimitMs = 30000);

/// A program run with a generated sequence open.
struct OpenedSequence : OpenedRecord {
    /// The sequence's folder; empty when it could not be written.
    QString folder;
};

/// Writes the sequence \a name of the generated acquisitions \a clicks among the acquisitions of
/// \a program's home, then starts the program, logs in and opens the sequence as startAndOpen
/// does, waiting for the window titled \a name. A sequence that cannot be written fails the
/// running test and the program is not started.
OpenedSequence startWithSequence(ProgramProcess& program, const QString& name,
                                 const QList<hxacqgen::AcquisitionSpec>& clicks, int nLimitMs = 30000);

/// Types \a path into the file dialog \a dialog (named by the pattern \a title) and presses Return,
/// again over a path that came out wrong; true once the dialog is gone.
bool typeIntoFileDialog(ProgramProcess& program, unsigned long dialog, qint64 pid, const QString& title, const QString& path);

/// File > Import > 3D Surface... (the Import sub-menu's first item, shown to advanced users) from
/// \a main, and the mesh file \a path chosen; true once the file dialog is gone.
bool importSurface(ProgramProcess& program, unsigned long main, qint64 pid, const QString& path);

/// A left click at (\a x, \a y) of \a window.
bool clickIn(ProgramProcess& program, unsigned long window, int x, int y);

/// Opens a palette of the tool palette \a palette by a click on its caption at (\a x, \a y): the
/// click goes once the tool palette is still (its captions laid out); while \a opened does not
/// hold, the tool palette is let come to rest again and, still not opened, clicked once more, so
/// that a click the program was not ready to take is made again. A caption toggles its palette:
/// no click goes while the palette shows opened. True once \a opened holds, within \a nLimitMs.
bool openPaletteByCaption(ProgramProcess& program, unsigned long palette, int x, int y,
                          const std::function<bool()>& opened, int nLimitMs = 2 * kStepLimitMs);

/// What the X server shows of a click: it reached the window, it would have gone to another
/// window over the point (or the pointer could not be put there), or xdotool failed.
enum class Click { Delivered, NotDelivered, Failed };

/// Puts the pointer at (\a x, \a y) of \a window and, while the X server has it over that window,
/// clicks there; Delivered when the pointer was over the window before and after the click.
Click clickDelivered(ProgramProcess& program, unsigned long window, int x, int y);

/// Clicks at (\a x, \a y) of \a window once it is still, for a step that changes its picture (a
/// tab of a palette, a row of a list). The click is made again only while the X server shows it
/// did not reach the window; a delivered click that leaves the picture as it was fails. True once
/// the picture changed and settled within \a nLimitMs.
bool clickUntilChanged(ProgramProcess& program, unsigned long window, int x, int y, int nLimitMs = kStepLimitMs);

/// Opens a menu of \a window's menu bar by its key (for example "alt+t") as a user does: the
/// window given the keyboard focus, the key pressed once; true once its popup shows. The key is
/// pressed again only when the X server shows that the focus was on another window when it went
/// (one that took the focus just then); a key that reached the window and opened nothing fails.
bool openMenu(ProgramProcess& program, unsigned long window, qint64 pid, const QString& menuKey);

/// Opens the menu by \a menuKey, presses \a moves (for example {"Down", "Down"}; a menu opened by
/// its key shows its first enabled item active) and Return, and returns the window matching
/// \a pattern that comes up, 0 when none does after a few tries.
unsigned long chooseMenuItem(ProgramProcess& program, unsigned long window, qint64 pid, const QString& menuKey,
                             const QStringList& moves, const QString& pattern);

/// Opens the menu by \a menuKey, then its sub-menu by the key \a subKey (a mnemonic), presses
/// \a moves in the sub-menu and Return; the window matching \a pattern that comes up, 0 when none
/// does after a few tries. No item key goes out while the sub-menu's popup does not show; a
/// failure prints the program's visible windows.
unsigned long chooseSubMenuItem(ProgramProcess& program, unsigned long window, qint64 pid, const QString& menuKey,
                                const QString& subKey, const QStringList& moves, const QString& pattern);

/// Tools > the item \a nItem (0 the first enabled one) of \a window's menu bar, by keys; the
/// window matching \a pattern that comes up, 0 when none does.
unsigned long chooseToolsItem(ProgramProcess& program, unsigned long window, qint64 pid, int nItem,
                              const QString& pattern);

/// File > Exit of the program \a process (main window \a main), answering No to every question
/// about unsaved data that comes up; the exit code, -1000 when the program did not end.
int exitAnsweringNo(ProgramProcess& program, unsigned long main, qint64 pid, QProcess* process);

/// Starts the program once more after the last run ended and checks that it comes up as a
/// program of its own, its log-in showing, and not as a second start that hands its start to a
/// running one and ends; its log-in's quit key (Ctrl+Q) then ends it with 0. An empty text when
/// all of that held, else what the start did instead.
QString startAnewAndQuit(ProgramProcess& program);

/// The answer to the "Choose 3D Rendering Mode: Performance/Quality" question: its default (No,
/// the performance mode) or Yes (the quality mode).
enum class RenderModeAnswer { Performance, Quality };

/// Waits as `waitUntil` for the log of \a program to hold \a loadedEntry more than
/// \a nCountBefore times, answering the "Choose 3D Rendering Mode" question with \a eAnswer
/// whenever it is up meanwhile: a volume load times the GPU, and asks on a slow display, before it
/// logs its own entry. With \a main, a box of the program's name other than the main window (the
/// question whether the unsaved result of the volume shown is to be saved, which a load from the
/// volume browser asks first) is answered No.
bool waitForLoadEntry(ProgramProcess& program, qint64 pid, const QString& loadedEntry, int nLimitMs, int nCountBefore = 0,
                      unsigned long main = 0, RenderModeAnswer eAnswer = RenderModeAnswer::Performance);

/// A user \a strID whose general settings have the Advanced Option on (the 3D items of the File
/// menu and the analysis palettes show) and the activity bar for warnings and errors; \a extra
/// adds lines ("Key:\tValue\r\n") to those settings.
void advancedUser(ProgramProcess& program, const QString& strID, const QByteArray& extra = QByteArray());

/// A program run with a tomography sequence open, the sequence's surface imported by
/// File > Import > 3D Surface and the reconstruction palette open in the tool palette.
struct TomographyPaletteRun : OpenedRecord {
    /// The tool palette; 0 when the surface, the palette or its opening did not come (the running
    /// test has failed then, saying which).
    unsigned long palette = 0;
};

/// Starts the program, opens \a folder's "SequenceInfo.txt" (its window titled by \a pattern),
/// imports \a folder's "surface.xmh" and opens the palette section \a name by a click on its
/// caption at \a caption of the tool palette; waits at most \a nLimitMs for each step.
TomographyPaletteRun openTomographyPalette(ProgramProcess& program, const QString& folder, const QString& pattern,
                                           const QPoint& caption, const QString& name, int nLimitMs);

/// The text of the file \a path (records and the activity log are Latin-1), empty when it cannot
/// be read.
QString fileText(const QString& path);

/// The last \a count lines of the text file \a path (the activity log, for failure texts); empty
/// when it cannot be read.
QString lastLines(const QString& path, int count);

/// The first file in \a folder as the folder lists it (by name), or a null text when it holds none.
QString firstFile(const QString& folder);

/// Runs the sample generator hxacqgen with \a arguments as the user of \a program runs it in a
/// terminal (that user's home and data folder); its printed record, empty (with a test failure
/// naming its complaint) when it fails.
QString runGenerator(const ProgramProcess& program, const QStringList& arguments);

} // namespace apptest
