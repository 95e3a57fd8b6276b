// Spectral unmixing in the real program on an X server of its own, reached as a user reaches it:
// log in, File > Open of a generated spectral sequence, the tool palette's "Spectral Unmixing and
// Vyre" with its emission table, Library → Start Unmixing with the generator's true spectra
// picked in the library window, the unmixed components, Save and Load of the result, File > Exit,
// and the main window's close from the window manager with the result unsaved;
// Manual and Guided through the console's painted regions; Automatic through the "Auto Unmix"
// wizard (its photograph mask, Add Component, PCA and Finish) and the console's pure-spectrum
// window.
//
// The palette and the library window are driven by pointer clicks at the places their forms put
// the controls (the tool palette and the dialog come up at fixed places on the fresh account);
// every click is checked by what it brings.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "hxtest/FolderDigests.h"
#include "hxtest/HxTest.h"
#include "hxtest/WindowManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QThread>

#include <algorithm>
#include <functional>

using apptest::ProgramProcess;
using apptest::logIn;
using apptest::openFile;
using apptest::clickIn;

namespace {

using apptest::kStartLimitMs;
using apptest::kStepLimitMs;
using apptest::kRetryLimitMs;

using apptest::waitUntil;
using apptest::waitUntilChangedAndSettled;
using apptest::waitUntilSettled;

/// The height of the strip along a picture's lower edge that holds its name.
constexpr int kNameStrip = 26;

/// The pixels of a region of \a picture in the top colours of the colour table and their centre.
/// A fluorescent sequence opens in the default fluorescent colour bar, whose top runs from light
/// yellow to white: the brightest part of a component picture. The picture's name, written in
/// white along its lower edge, is left out.
struct BrightSpot {
    long nPixels = 0;
    QPointF oCentre;
};

BrightSpot brightSpot(const QImage& picture, const QRect& region)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    BrightSpot spot;
    double sx = 0.0, sy = 0.0;
    const int nBottom = region.bottom() - kNameStrip;
    for (int y = std::max(0, region.top()); y <= std::min(rgb.height() - 1, nBottom); ++y)
        for (int x = std::max(0, region.left()); x <= std::min(rgb.width() - 1, region.right()); ++x) {
            const QRgb c = rgb.pixel(x, y);
            if (qRed(c) >= 230 && qGreen(c) >= 200) {
                ++spot.nPixels;
                sx += x - region.left();
                sy += y - region.top();
            }
        }
    if (spot.nPixels > 0)
        spot.oCentre = QPointF(sx / spot.nPixels, sy / spot.nPixels);
    return spot;
}

/// Where the console's "Unmixed" tab shows its 2 × 2 grid of three components and the composite
/// in the sequence window of the fresh account.
QList<QRect> unmixedPictures()
{
    return {QRect(340, 117, 205, 205), QRect(549, 117, 205, 205), QRect(340, 327, 205, 205), QRect(549, 327, 205, 205)};
}

/// The pixels of \a region whose colour is within \a tolerance of \a colour in every channel.
long colourCount(const QImage& picture, const QRect& region, const QColor& colour, int tolerance)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    long n = 0;
    for (int y = std::max(0, region.top()); y <= std::min(rgb.height() - 1, region.bottom()); ++y)
        for (int x = std::max(0, region.left()); x <= std::min(rgb.width() - 1, region.right()); ++x) {
            const QRgb c = rgb.pixel(x, y);
            if (std::abs(qRed(c) - colour.red()) <= tolerance && std::abs(qGreen(c) - colour.green()) <= tolerance
                && std::abs(qBlue(c) - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

using apptest::fileText;

/// Waits at most \a nLimitMs until \a window shows the three component pictures, each bright
/// somewhere, and the composite without the colour table's top; \a pSpots holds the last look.
/// The sequence view's thumbnails are bright in all four places: the console's pictures are there
/// when the fourth, the composite, is not.
bool waitForComponentPictures(ProgramProcess& program, unsigned long window, int nLimitMs, QList<BrightSpot>* pSpots)
{
    const QList<QRect> pictures = unmixedPictures();
    return waitUntil(
        [&] {
            const QImage picture = program.grab(window);
            pSpots->clear();
            for (const QRect& region : pictures)
                pSpots->append(brightSpot(picture, region));
            return pSpots->at(0).nPixels > 200 && pSpots->at(1).nPixels > 200 && pSpots->at(2).nPixels > 200
                   && pSpots->at(3).nPixels < 50;
        },
        nLimitMs);
}

/// Each component bright over its own region: three different places.
void expectComponentsApart(const QList<BrightSpot>& spots)
{
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            EXPECT_GT(QLineF(spots.at(a).oCentre, spots.at(b).oCentre).length(), 40.0)
                << "components " << a + 1 << " and " << b + 1 << " are bright at the same place";
}

/// Results → Save of the unmixing palette \a palette: the Save row sits 50 pixels above the
/// palette's lower edge, however tall the palette is with the other tool palettes of the program.
/// True once the index of \a folder has the result's entry.
bool saveResult(ProgramProcess& program, unsigned long palette, const QString& folder)
{
    if (!clickIn(program, palette, 252, program.grab(palette).height() - 50))
        return false;
    const QString index = folder + QStringLiteral("/XML/SPUM.txt");
    return waitUntil([&] { return fileText(index).contains(QLatin1String("SpecUnmix/")); }, kStepLimitMs);
}

/// The program started on a fresh account with a generated sequence of three components at
/// 128 pixels and the generator's true library "Spec3-truth": logged in, the sequence opened and
/// the unmixing palette open on its "Analyze" tab.
struct OpenedProgram {
    ProgramProcess program;
    QString folder;
    QProcess* process = nullptr;
    qint64 pid = 0;
    unsigned long main = 0;
    unsigned long window = 0;
    unsigned long palette = 0;

    void open()
    {
        ASSERT_FALSE(apptest::programPath().isEmpty());
        program.addUser(QStringLiteral("ABC"));
        // As the README has it: hxacqgen writes the sequence and its truth, whose spectrum library
        // goes where the library window looks.
        const QString record = apptest::runGenerator(
            program, {program.home() + QStringLiteral("/acquisitions"), QStringLiteral("--spectral"), QStringLiteral("Spec3"),
                      QStringLiteral("--size"), QStringLiteral("128"), QStringLiteral("--truth"), program.home() + QStringLiteral("/truth")});
        ASSERT_TRUE(record.endsWith(QLatin1String("/Spec3/SequenceInfo.txt"))) << record.toStdString();
        folder = program.home() + QStringLiteral("/acquisitions/Spec3");
        ASSERT_TRUE(QFile::exists(program.dataHome() + QStringLiteral("/Morvane/database/Spum/Spec3-truth.csv")));

        process = program.start();
        pid = process->processId();
        main = logIn(program, pid);
        ASSERT_NE(main, 0u) << "no main window after the log-in";
        ASSERT_TRUE(openFile(program, main, pid, folder + QStringLiteral("/SequenceInfo.txt")));
        window = program.waitForWindow(QStringLiteral("^Spec3$"), kStepLimitMs, pid);
        ASSERT_NE(window, 0u) << "the sequence window did not come up";
        palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, pid);
        ASSERT_NE(palette, 0u);

        // The palette's caption in the tool palette, below the two pages of the Sequence View tab
        // (Image Adjust, ROI Tools); a click opens it on its "Analyze" tab with the sequence's 20
        // emission rows under the excitation 465. The tool palette grows when the unmixing
        // palette's caption joins the sequence's pages.
        ASSERT_TRUE(waitUntil([&] { return program.grab(palette).height() >= 105; }, kStepLimitMs))
            << "the unmixing palette did not come up in the tool palette";
        waitUntilSettled(program, palette);
        ASSERT_TRUE(apptest::openPaletteByCaption(program, palette, 119, 81,
                                                  [&] { return program.grab(palette).height() >= 352; }))
            << "the unmixing palette did not open";
    }

    /// Library (the first method) → Start Unmixing brings the library window; a click on
    /// "Spec3-truth" shows its three spectra, all ticked; Apply unmixes, and the sequence window's
    /// "Unmixing" tab shows the component pictures; \a pSpots holds their last look. A step that
    /// does not come fails the running test.
    void unmixWithTheTruth(QList<BrightSpot>* pSpots)
    {
        ASSERT_TRUE(clickIn(program, palette, 265, 431));
        const unsigned long libraryWindow =
            program.waitForWindow(QStringLiteral("^Load Spectrum Library$"), kStepLimitMs, pid);
        ASSERT_NE(libraryWindow, 0u) << "Start Unmixing did not open the library window";
        // The library's name is clicked once the window is still, and again while its spectra do
        // not show: a click the window was not ready to take is made again.
        ASSERT_TRUE(apptest::clickUntilChanged(program, libraryWindow, 49, 49))
            << "the library window did not show the spectra of Spec3-truth";
        ASSERT_TRUE(clickIn(program, libraryWindow, 576, 471));
        ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^Load Spectrum Library$"), kStepLimitMs, pid))
            << "Apply did not close the library window";
        ASSERT_TRUE(waitForComponentPictures(program, window, kStepLimitMs, pSpots))
            << "no component pictures in the sequence window";
    }

    /// File > Exit; the exit code (-1000 when the program did not end).
    int exit()
    {
        int exitCode = -1000;
        for (int attempt = 0; attempt < 2 && exitCode == -1000; ++attempt) {
            apptest::openMenu(program, main, pid, QStringLiteral("alt+f"));
            program.rawKeys(QStringLiteral("x"));
            exitCode = ProgramProcess::waitForExit(process, kStepLimitMs);
            if (exitCode == -1000)
                program.rawKeys(QStringLiteral("Escape"));
        }
        return exitCode;
    }
};

} // namespace

TEST(UnmixingEndToEndTest, Program_LibraryUnmixingSaveAndLoad_ThreeComponentsStoredAndLoadedBack)
{
    OpenedProgram opened;
    opened.open();
    if (HasFatalFailure())
        return;
    ProgramProcess& program = opened.program;
    const unsigned long palette = opened.palette;
    const QString& folder = opened.folder;

    // The "Unmixing" tab: three component pictures and the composite in a 2 × 2 grid, each
    // component bright over its own region (three different places), the composite not.
    QList<BrightSpot> spots;
    opened.unmixWithTheTruth(&spots);
    if (HasFatalFailure())
        return;
    EXPECT_LT(spots.at(3).nPixels, 50) << "the composite shows the colour table's top";
    expectComponentsApart(spots);

    // Results → Save writes the index and the document of three components.
    ASSERT_TRUE(saveResult(program, palette, folder)) << "Save wrote no index entry";
    const QString index = folder + QStringLiteral("/XML/SPUM.txt");
    const QString indexText = fileText(index);
    EXPECT_TRUE(indexText.contains(QLatin1String("SPUM 1"))) << indexText.toStdString();
    EXPECT_TRUE(indexText.contains(QLatin1String("MenuName:\tSPUM_1"))) << indexText.toStdString();
    const QStringList documents = QDir(folder + QStringLiteral("/XML/SpecUnmix")).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(documents.size(), 1);
    QDomDocument document;
    ASSERT_TRUE(document.setContent(fileText(folder + QStringLiteral("/XML/SpecUnmix/") + documents.first())));
    int components = 0;
    std::function<void(const QDomElement&)> count = [&](const QDomElement& element) {
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName().startsWith(QLatin1String("Component")))
                ++components;
            count(child);
        }
    };
    count(document.documentElement());
    EXPECT_EQ(components, 3);

    // Load brings the saved result back.
    ASSERT_TRUE(clickIn(program, palette, 162, program.grab(palette).height() - 50));
    EXPECT_TRUE(waitUntil(
        [&] {
            return fileText(program.activityLog())
                .contains(QLatin1String("Spectral Unmixing Results loaded successfully for sequence [Spec3]."));
        },
        kStepLimitMs))
        << "Load did not report the result loaded";

    // File > Exit asks nothing (the shown result is the loaded one) and ends with 0.
    EXPECT_EQ(opened.exit(), 0);
}

// The main window closed from the window manager with the result left unsaved, as a user closes
// it with the close button of its title bar (openbox on the program's X server, asked by wmctrl):
// the close asks whether to save the result, No to All ends the program with 0 (no further
// question, nothing saved), and the next start comes up as a program of its own.
TEST(UnmixingEndToEndTest, Program_MainWindowClosedWithTheResultUnsaved_NoToAllEndsTheProgram)
{
    OpenedProgram opened;
    opened.open();
    if (HasFatalFailure())
        return;
    ProgramProcess& program = opened.program;
    const qint64 pid = opened.pid;
    QList<BrightSpot> spots;
    opened.unmixWithTheTruth(&spots);
    if (HasFatalFailure())
        return;
    // The window manager takes the desktop once the palette and the library window have been
    // clicked at the places a bare server gives them.
    hxtest::WindowManager manager(hxtest::WindowManager::Kind::Openbox, program.display());
    if (!manager.isRunning())
        GTEST_SKIP() << manager.reason().toStdString();
    const auto question = [&]() -> unsigned long {
        const QStringList lstBoxes = program.questionBoxes(pid, opened.main);
        return lstBoxes.isEmpty() ? 0 : lstBoxes.first().toULong();
    };
    const QMap<QString, QByteArray> before = hxtest::folderDigests(opened.folder);

    ASSERT_TRUE(program.closeAsTheWindowManager(opened.main));
    unsigned long box = 0;
    ASSERT_TRUE(waitUntil([&] { return (box = question()) != 0; }, kStepLimitMs))
        << "the close asked nothing about the result; " << program.describeWindows(pid).toStdString();
    waitUntilSettled(program, box);
    program.keys(box, QStringLiteral("alt+o"));
    int nFurther = 0;
    int nExit = -1000;
    QElapsedTimer clock;
    clock.start();
    while (nExit == -1000 && clock.elapsed() < kStepLimitMs) {
        nExit = ProgramProcess::waitForExit(opened.process, 500);
        const unsigned long next = nExit == -1000 ? question() : 0;
        if (next != 0 && next != box) {
            ++nFurther;
            program.keys(next, QStringLiteral("alt+n"));
            box = next;
        }
    }
    EXPECT_EQ(nExit, 0) << "the program did not end; its windows: " << program.describeWindows(pid).toStdString();
    EXPECT_EQ(nFurther, 0) << "No to All let a further question come";
    const QMap<QString, QByteArray> after = hxtest::folderDigests(opened.folder);
    EXPECT_TRUE(after == before) << hxtest::changedFiles(before, after);
    EXPECT_FALSE(QFile::exists(opened.folder + QStringLiteral("/XML/SPUM.txt"))) << "the result was saved";
    const QString strAnew = apptest::startAnewAndQuit(program);
    EXPECT_TRUE(strAnew.isEmpty()) << strAnew.toStdString();
}

/// The top of the unmixing palette's current tab in a grab of the tool palette when the program
/// has just opened the palette.
constexpr int kTabTop = 54;

/// The dark (text) pixels of the unmixing palette's "Spectral Unmixing Results" table in a grab
/// of the tool palette, its current tab \a nBelow pixels below kTabTop: none while the table is
/// empty.
long resultsTableText(const QImage& palette, int nBelow = 0)
{
    const QImage rgb = palette.convertToFormat(QImage::Format_RGB32);
    long n = 0;
    for (int y = std::max(0, 122 + nBelow); y < std::min(rgb.height(), 310 + nBelow); ++y)
        for (int x = 26; x < std::min(rgb.width(), 284); ++x)
            if (qGray(rgb.pixel(x, y)) < 100)
                ++n;
    return n;
}

/// The current tab of the unmixing palette ("Analyze" or "Results", drawn in the style's blue) in
/// a grab of the tool palette: from the topmost row with more than 40 blue pixels in the
/// palette's left part, 20 rows down; an empty rectangle when none shows.
QRect currentTab(const QImage& palette)
{
    const QImage rgb = palette.convertToFormat(QImage::Format_RGB32);
    const int nWidth = std::min(rgb.width(), 200);
    const auto blue = [&](int x, int y) {
        const QRgb c = rgb.pixel(x, y);
        return qBlue(c) >= 200 && qRed(c) <= 90 && qGreen(c) >= 100 && qGreen(c) <= 190;
    };
    for (int y = 0; y + 20 <= rgb.height(); ++y) {
        int n = 0;
        for (int x = 0; x < nWidth; ++x)
            n += blue(x, y) ? 1 : 0;
        if (n <= 40)
            continue;
        int nLeft = nWidth, nRight = -1;
        for (int r = y; r < y + 20; ++r)
            for (int x = 0; x < nWidth; ++x)
                if (blue(x, r)) {
                    nLeft = std::min(nLeft, x);
                    nRight = std::max(nRight, x);
                }
        return QRect(nLeft, y, nRight - nLeft + 1, 20);
    }
    return QRect();
}

/// Makes the unmixing palette's "Results" tab the current one, by a click on it while "Analyze"
/// (the tab on its left) is, once the tool palette is still and shows the unmixing palette's
/// tabs: true once it is, within kStepLimitMs, \a pBelow then holding how far the tab stands
/// below kTabTop (the tool palette scrolls as its palettes open and close).
bool showResultsTab(ProgramProcess& program, unsigned long palette, int* pBelow)
{
    QRect tab;
    const bool bShown = waitUntil(
        [&] {
            waitUntilSettled(program, palette, kRetryLimitMs);
            const QImage before = program.grab(palette);
            tab = currentTab(before);
            if (tab.isNull() || tab.left() >= 40)
                return !tab.isNull();
            clickIn(program, palette, tab.right() + 30, tab.top() + 12);
            waitUntilChangedAndSettled(program, palette, before, kRetryLimitMs);
            return false;
        },
        kStepLimitMs);
    *pBelow = tab.top() - kTabTop;
    return bShown;
}

/// \a opened opened as OpenedProgram::open does, Spec3 unmixed with the truth and the result
/// saved: the palette's results table lists it. False, with the running test failed, when a
/// step does not come.
bool openUnmixedAndSaved(OpenedProgram& opened)
{
    opened.open();
    QList<BrightSpot> spots;
    if (!testing::Test::HasFatalFailure())
        opened.unmixWithTheTruth(&spots);
    if (testing::Test::HasFatalFailure())
        return false;
    if (!saveResult(opened.program, opened.palette, opened.folder)) {
        ADD_FAILURE() << "Save wrote no index entry";
        return false;
    }
    if (!waitUntil([&] { return resultsTableText(opened.program.grab(opened.palette)) > 200; }, kStepLimitMs)) {
        ADD_FAILURE() << "the results table lists nothing after the run";
        return false;
    }
    return true;
}

// The Dye560 picture of the Unmixing tab opened with a double click and its window closed with
// Ctrl+W: the palette's results table still lists the result, which the Unmixing tab still shows.
TEST(UnmixingEndToEndTest, Program_ComponentPictureOpenedAndClosed_TheResultsTableKeepsItsRows)
{
    OpenedProgram opened;
    if (!openUnmixedAndSaved(opened))
        return;
    ProgramProcess& program = opened.program;
    const qint64 pid = opened.pid;
    const unsigned long window = opened.window;
    const unsigned long palette = opened.palette;

    // A double click on the Dye560 picture opens it in a window of its own; Ctrl+W closes it.
    const QRect dye560 = unmixedPictures().at(0);
    ASSERT_TRUE(program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                                 QString::number(dye560.center().x()), QString::number(dye560.center().y()),
                                 QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    const unsigned long component = program.waitForWindow(QStringLiteral("^SpUMX"), kStepLimitMs, pid);
    ASSERT_NE(component, 0u) << "no component window: " << program.describeWindows(pid).toStdString();
    waitUntilSettled(program, component);
    ASSERT_TRUE(program.keys(component, QStringLiteral("ctrl+w")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^SpUMX"), kStepLimitMs, pid))
        << "Ctrl+W left the component window: " << program.describeWindows(pid).toStdString();

    // The unmixing palette comes back with the sequence window: its table lists the result, and
    // the Unmixing tab still shows the component pictures.
    EXPECT_TRUE(waitUntil([&] { return resultsTableText(program.grab(palette)) > 200; }, kStepLimitMs))
        << "the results table is empty beside the result it describes";
    QList<BrightSpot> spots;
    EXPECT_TRUE(waitForComponentPictures(program, window, kStepLimitMs, &spots));
    EXPECT_EQ(opened.exit(), 0);
}

/// Window > one of the \a nWindows sequence windows in the main window of \a opened, by keys,
/// until \a shown holds: the menu lists Close, Close All, Cascade and Tile, then the sequence
/// windows in an order of its own (that of the map of sequences to their windows), so the
/// entries are chosen in turn; the one chosen already active stays as it is. The keys go once the
/// menu's popup is still. True once \a shown holds.
bool chooseSequenceWindow(OpenedProgram& opened, int nWindows, const std::function<bool()>& shown)
{
    ProgramProcess& program = opened.program;
    for (int attempt = 0; attempt < 2 * nWindows; ++attempt) {
        const QStringList before = program.visibleWindows(opened.pid);
        if (!apptest::openMenu(program, opened.main, opened.pid, QStringLiteral("alt+w")))
            return false;
        for (const QString& id : program.visibleWindows(opened.pid))
            if (!before.contains(id))
                waitUntilSettled(program, id.toULong(), kRetryLimitMs);
        for (int step = 0; step < 4 + attempt % nWindows; ++step)
            program.rawKeys(QStringLiteral("Down"));
        program.rawKeys(QStringLiteral("Return"));
        if (waitUntil(shown, kRetryLimitMs))
            return true;
        program.rawKeys(QStringLiteral("Escape"));
    }
    return false;
}

// Spec3 unmixed and saved, a second spectral sequence opened with File > Open: its window is the
// active one and the palette takes it; it holds no result, so the table is empty. Window > Spec3
// makes Spec3's window active again, whose Unmixing tab still shows the components: the table
// lists their result again.
TEST(UnmixingEndToEndTest, Program_AnotherSequenceAndBack_TheResultsTableListsTheResultAgain)
{
    OpenedProgram opened;
    if (!openUnmixedAndSaved(opened))
        return;
    // A second spectral sequence beside the first, opened as the first was.
    const QString acquisitions = opened.program.home() + QStringLiteral("/acquisitions");
    const QString other = apptest::runGenerator(opened.program, {acquisitions, QStringLiteral("--spectral"), QStringLiteral("SpecB"),
                                                                 QStringLiteral("--size"), QStringLiteral("64")});
    ProgramProcess& program = opened.program;
    const qint64 pid = opened.pid;
    const unsigned long palette = opened.palette;
    ASSERT_TRUE(other.endsWith(QLatin1String("/SpecB/SequenceInfo.txt"))) << other.toStdString();
    ASSERT_TRUE(openFile(program, opened.main, pid, other));
    ASSERT_NE(program.waitForWindow(QStringLiteral("^SpecB$"), kStepLimitMs, pid), 0u)
        << "the second sequence's window did not come up";
    // The palette takes the new sequence and shows its "Analyze" tab; its "Results" tab lists
    // nothing, as the sequence holds no result.
    int below = 0;
    ASSERT_TRUE(showResultsTab(program, palette, &below)) << "no Results tab in the unmixing palette";
    EXPECT_TRUE(waitUntil([&] { return resultsTableText(program.grab(palette), below) == 0; }, kStepLimitMs))
        << "the results table lists Spec3's result while SpecB is the palette's sequence";

    // SpecB's window stands over Spec3's.
    QList<BrightSpot> spots;
    EXPECT_FALSE(waitForComponentPictures(program, opened.window, 0, &spots)) << "Spec3's window is not behind SpecB's";

    // Window > Spec3: Spec3's window comes up with its component pictures.
    const auto shown = [&] { return waitForComponentPictures(program, opened.window, 0, &spots); };
    ASSERT_TRUE(chooseSequenceWindow(opened, 2, shown))
        << "Window > Spec3 did not bring Spec3's window up: " << program.describeWindows(pid).toStdString();
    // The palette has taken Spec3 again: its table lists the result.
    ASSERT_TRUE(showResultsTab(program, palette, &below)) << "no Results tab in the unmixing palette";
    EXPECT_TRUE(waitUntil([&] { return resultsTableText(program.grab(palette), below) > 200; }, kStepLimitMs))
        << "the results table is empty beside the result Spec3's window shows";
    EXPECT_EQ(opened.exit(), 0);
}

/// Drags the mouse with the left button held from (x1, y) to (x2, y) in \a window.
static bool dragIn(ProgramProcess& program, unsigned long window, int x1, int x2, int y)
{
    if (!program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                          QString::number(x1), QString::number(y), QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    for (int x = x1 + 4; x <= x2; x += 4)
        program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                         QString::number(x), QString::number(y)});
    return program.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

TEST(UnmixingEndToEndTest, Program_ManualAndGuidedThroughTheConsole_PaintedRegionsUnmixedAndSaved)
{
    // The method list reads Library, Guided, Automatic, Manual: Manual is the last entry, Guided
    // the one below Library.
    struct Method {
        const char* pszName;
        const char* pszKey;
    };
    for (const Method& method : {Method{"Manual", "End"}, Method{"Guided", "Down"}}) {
        SCOPED_TRACE(method.pszName);
        OpenedProgram opened;
        opened.open();
        if (HasFatalFailure())
            return;
        ProgramProcess& program = opened.program;
        const unsigned long window = opened.window;
        // The method list opens as a window of its own; the chosen method then shows in the palette.
        const int nWindows = program.visibleWindows(opened.pid).size();
        const QImage before = program.grab(opened.palette);
        ASSERT_TRUE(clickIn(program, opened.palette, 150, 431));
        program.waitForMoreWindows(opened.pid, nWindows, kStepLimitMs);
        program.rawKeys(QLatin1String(method.pszKey));
        program.rawKeys(QStringLiteral("Return"));
        waitUntilChangedAndSettled(program, opened.palette, before);
        ASSERT_TRUE(clickIn(program, opened.palette, 265, 431));

        // The console's "ImageCube" tab shows the cube's pseudo-colour picture (128 pixels drawn
        // into a 400-pixel square): three coloured patches on black.
        const QRect cube(347, 97, 400, 400);
        ASSERT_TRUE(waitUntil([&] { return colourCount(program.grab(window), cube, Qt::black, 30) > 100000; }, kStepLimitMs))
            << "the console did not show the image cube";
        waitUntilSettled(program, window);
        auto screenX = [&](double x) { return cube.left() + static_cast<int>((x + 0.5) * 400.0 / 128.0); };
        auto screenY = [&](double y) { return cube.top() + static_cast<int>((y + 0.5) * 400.0 / 128.0); };
        // The newest row (Dye800) draws at once; the rows' pens for Dye680 and Dye560 are
        // clicked in turn. Each stroke crosses the plateau of that component alone.
        ASSERT_TRUE(dragIn(program, window, screenX(82), screenX(89), screenY(50)));
        QThread::msleep(800);
        ASSERT_TRUE(clickIn(program, window, 279, 487));
        QThread::msleep(500);
        ASSERT_TRUE(dragIn(program, window, screenX(38), screenX(45), screenY(50)));
        QThread::msleep(800);
        ASSERT_TRUE(clickIn(program, window, 279, 462));
        QThread::msleep(500);
        ASSERT_TRUE(dragIn(program, window, screenX(60), screenX(67), screenY(89)));
        // The plot shows the three painted spectra in their rows' colours.
        const QRect plot(20, 115, 280, 190);
        ASSERT_TRUE(waitUntil(
            [&] {
                const QImage picture = program.grab(window);
                return colourCount(picture, plot, Qt::red, 60) > 20 && colourCount(picture, plot, Qt::blue, 60) > 20
                       && colourCount(picture, plot, Qt::magenta, 60) > 20;
            },
            kStepLimitMs))
            << "the painted regions gave no spectra";

        // Unmix (Next in the guided console): three component pictures, each bright at its own
        // place.
        ASSERT_TRUE(clickIn(program, window, 633, 592));
        QList<BrightSpot> spots;
        ASSERT_TRUE(waitForComponentPictures(program, window, kStepLimitMs, &spots)) << "no component pictures in the console";
        expectComponentsApart(spots);

        // Results → Save keeps the result, so that File > Exit asks nothing.
        ASSERT_TRUE(saveResult(program, opened.palette, opened.folder)) << "Save wrote no index entry";
        EXPECT_EQ(opened.exit(), 0);
    }
}

TEST(UnmixingEndToEndTest, Program_AutomaticThroughTheWizard_ThreeComponentsAtTheirPlaces)
{
    OpenedProgram opened;
    opened.open();
    if (HasFatalFailure())
        return;
    ProgramProcess& program = opened.program;
    const qint64 pid = opened.pid;
    const unsigned long window = opened.window;
    // Automatic is the third method: two steps down from Library.
    const int nWindows = program.visibleWindows(pid).size();
    const QImage before = program.grab(opened.palette);
    ASSERT_TRUE(clickIn(program, opened.palette, 150, 431));
    program.waitForMoreWindows(pid, nWindows, kStepLimitMs);
    program.rawKeys(QStringLiteral("Down"));
    program.rawKeys(QStringLiteral("Down"));
    program.rawKeys(QStringLiteral("Return"));
    waitUntilChangedAndSettled(program, opened.palette, before);
    ASSERT_TRUE(clickIn(program, opened.palette, 265, 431));

    // The "Auto Unmix" tab: the photograph with the automatic mask over the subject (a light red
    // blend) in the view on the left.
    const QRect maskView(25, 118, 340, 338);
    ASSERT_TRUE(waitUntil([&] { return colourCount(program.grab(window), maskView, QColor(250, 125, 125), 30) > 20000; },
                          kStepLimitMs))
        << "the wizard did not show the photograph's mask";
    waitUntilSettled(program, window);

    // Background and one unknown probe come ticked; Add Component makes three components.
    ASSERT_TRUE(clickIn(program, window, 423, 381));
    QThread::msleep(800);
    // PCA opens its window over the selected data; OK closes it.
    ASSERT_TRUE(clickIn(program, window, 438, 535));
    const unsigned long pcaWindow = program.waitForWindow(QStringLiteral("^Principle Component Analysis$"), kStepLimitMs, pid);
    ASSERT_NE(pcaWindow, 0u) << "PCA did not show its window";
    QThread::msleep(800);
    program.rawKeys(QStringLiteral("Return"));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^Principle Component Analysis$"), kStepLimitMs, pid));
    QThread::msleep(800);

    // Finish unmixes: three component pictures, each bright at its own place.
    ASSERT_TRUE(clickIn(program, window, 632, 592));
    QList<BrightSpot> spots;
    ASSERT_TRUE(waitForComponentPictures(program, window, kStepLimitMs * 2, &spots)) << "no component pictures after Finish";
    expectComponentsApart(spots);

    // Results → Save keeps the result, so that File > Exit asks nothing.
    ASSERT_TRUE(saveResult(program, opened.palette, opened.folder)) << "Save wrote no index entry";
    const QStringList documents =
        QDir(opened.folder + QStringLiteral("/XML/SpecUnmix")).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(documents.size(), 1);
    EXPECT_TRUE(fileText(opened.folder + QStringLiteral("/XML/SpecUnmix/") + documents.first()).contains(QLatin1String("Automatic")))
        << "the saved result is not the automatic one";

    // The console's Compute button (beside the library buttons) opens the pure-spectrum window on
    // the three resolved spectra; Escape closes it and the program is closable again.
    ASSERT_TRUE(clickIn(program, window, 246, 383));
    ASSERT_NE(program.waitForWindow(QStringLiteral("^Compute Pure Spectrum$"), kStepLimitMs, pid), 0u)
        << "Compute did not open the pure-spectrum window";
    QThread::msleep(800);
    program.rawKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^Compute Pure Spectrum$"), kStepLimitMs, pid));
    QThread::msleep(500);
    EXPECT_EQ(opened.exit(), 0);
}
