// The longitudinal study browser in the real program on an X server of its own, reached as a user
// reaches it: log in, File > Open of a generated sequence, Tools > Longitudinal Study.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"
#include "HXTomographyResults.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QThread>

#include <algorithm>

using apptest::ProgramProcess;
using apptest::logIn;
using apptest::openFile;
using apptest::clickIn;

namespace {

using apptest::kStartLimitMs;
using apptest::kStepLimitMs;
using apptest::kRetryLimitMs;

/// Tools > Longitudinal Study (the last of the four items offered, Down three times from the
/// opened menu); the browser window, 0 when it does not come.
unsigned long openBrowser(ProgramProcess& program, unsigned long main, qint64 pid)
{
    return apptest::chooseToolsItem(program, main, pid, 3, QStringLiteral("^Longitudinal Study Window$"));
}


/// A sequence of the BTOM kind, \a name: a structured-light surface acquisition and a luminescent
/// one, taken on \a day ("yyyyMMdd").
QString writeTomographySequence(ProgramProcess& program, const QString& name, const QString& day)
{
    hxacqgen::AcquisitionSpec surface;
    surface.strClickNumber = QStringLiteral("ABC%1120000").arg(day);
    surface.bLuminescent = false;
    surface.bStructuredLight = true;
    hxacqgen::AcquisitionSpec luminescent;
    luminescent.strClickNumber = QStringLiteral("ABC%1120100").arg(day);
    return hxacqgen::writeSequence(program.home() + QStringLiteral("/acquisitions"), name, {surface, luminescent});
}

/// The browser's picture once it is drawn and still (see waitUntilSettled): its window has its
/// final size and its lists are filled.
QImage settledPicture(ProgramProcess& program, unsigned long tool)
{
    apptest::waitUntilSettled(program, tool);
    return program.grab(tool).convertToFormat(QImage::Format_RGB32);
}

/// Runs \a step, then waits until \a window shows its answer: a picture other than before, still
/// for a moment (a row picked, a list filled). A busy machine gets the time it needs for the list
/// the next click aims at. False when the step did not act or nothing changed in time.
template <class Step>
bool answeredAndSettled(ProgramProcess& program, unsigned long window, Step step)
{
    const QImage before = program.grab(window);
    step();
    return apptest::waitUntilChangedAndSettled(program, window, before, kRetryLimitMs);
}

/// A click into a list row of \a window at (\a x, \a y) once the window is still, then the wait
/// for its answer; the click is made again only while the X server shows it did not reach the
/// window. False when the window did not change and settle.
bool clickAndSettle(ProgramProcess& program, unsigned long window, int x, int y)
{
    return apptest::clickUntilChanged(program, window, x, y);
}

/// The result view: the black area of the window before anything is loaded. Rows of the view are
/// black over hundreds of pixels; icons are not.
QRect resultView(const QImage& before)
{
    QRect view;
    for (int y = 0; y < before.height(); ++y) {
        int first = -1, last = -1, count = 0;
        for (int x = 0; x < before.width(); ++x)
            if ((before.pixel(x, y) & 0xffffff) == 0) {
                first = first < 0 ? x : first;
                last = x;
                ++count;
            }
        if (count > 300)
            view |= QRect(first, y, last - first + 1, 1);
    }
    return view;
}

/// The white areas of the left column (first and last row each): the sequences above the results.
QList<QPair<int, int>> leftLists(const QImage& before)
{
    QList<QPair<int, int>> lists;
    for (int y = 0, top = -1; y < before.height(); ++y) {
        const bool white = (before.pixel(200, y) & 0xffffff) == 0xffffff;
        if (white && top < 0)
            top = y;
        if (!white && top >= 0) {
            if (y - top > 40)
                lists.append(qMakePair(top, y - 1));
            top = -1;
        }
    }
    return lists;
}

/// The browser of a program run with the sequence \a name opened, before anything is loaded:
/// its window, its picture once it has its final size, the result view (the black area) and the
/// two lists of the left column (its white areas: the sequences above the results).
struct OpenedBrowser {
    unsigned long tool = 0;
    QImage before;
    QRect view;
    QList<QPair<int, int>> lists;
};

/// Starts the program, opens \a sequence's "SequenceInfo.txt" (its window titled \a name) and
/// Tools > Longitudinal Study; with HX_LONGSTUDY_E2E_DUMP set, the picture is saved there as
/// \a dumpName when one is given. A step that does not come fails the running test and leaves
/// the later members empty.
OpenedBrowser openBrowserOn(ProgramProcess& program, const QString& sequence, const QString& name, const QString& dumpName)
{
    OpenedBrowser browser;
    const apptest::OpenedRecord run = apptest::startAndOpen(
        program, sequence + QStringLiteral("/SequenceInfo.txt"), QLatin1Char('^') + name + QLatin1Char('$'), kStepLimitMs);
    EXPECT_NE(run.window, 0u);
    if (run.window == 0)
        return browser;
    // The window comes up while its members still load behind the load's progress, which takes
    // the keys; at the load's end the program makes the sequence window the active one. The menu
    // key goes once the load is over and the window drawn.
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("^Loading Sequence\\.\\.\\.$"), kStepLimitMs, run.pid))
        << "the sequence was still loading";
    apptest::waitUntilSettled(program, run.window);
    browser.tool = openBrowser(program, run.main, run.pid);
    EXPECT_NE(browser.tool, 0u) << "Tools > Longitudinal Study did not open the browser";
    if (browser.tool == 0)
        return browser;
    // (Once the window has its final size: two grabs a moment apart agree.)
    browser.before = settledPicture(program, browser.tool);
    EXPECT_FALSE(browser.before.isNull());
    if (browser.before.isNull())
        return browser;
    if (!dumpName.isEmpty() && !qEnvironmentVariableIsEmpty("HX_LONGSTUDY_E2E_DUMP"))
        browser.before.save(qEnvironmentVariable("HX_LONGSTUDY_E2E_DUMP") + QLatin1Char('/') + dumpName);
    browser.view = resultView(browser.before);
    EXPECT_GT(browser.view.width(), 300) << "no result view in the window";
    browser.lists = leftLists(browser.before);
    EXPECT_GE(browser.lists.size(), 2) << "the sequence and result lists were not found";
    return browser;
}

} // namespace

TEST(LongStudyEndToEndTest, ToolsMenu_LongitudinalStudy_OpensTheBrowserWindow)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    hxacqgen::AcquisitionSpec click;
    click.strClickNumber = QStringLiteral("ABC20250707120000");
    const apptest::OpenedSequence run =
        apptest::startWithSequence(program, QStringLiteral("ABC20250707_SEQ"), {click}, kStepLimitMs);
    ASSERT_FALSE(run.folder.isEmpty());
    ASSERT_NE(run.window, 0u);
    const qint64 pid = run.pid;
    const unsigned long main = run.main;
    const unsigned long window = run.window;
    apptest::waitUntilSettled(program, window);

    // Tools > Longitudinal Study names Image Overlay as the item to stand before, but Image Overlay
    // is bound after it: it stays at the end of the menu, after Well Plate Quantification, Image
    // Overlay and Image Math.
    const unsigned long tool = openBrowser(program, main, pid);
    ASSERT_NE(tool, 0u) << "Tools > Longitudinal Study did not open the browser";
    const QImage picture = program.grab(tool);
    EXPECT_FALSE(picture.isNull());
}

// A luminescence tomography sequence with two saved results: opened in the program it is listed
// by the browser; the user picks it, selects both results and presses Load, and the grabbed
// window shows two tiles side by side and the colour bar.
TEST(LongStudyEndToEndTest, Program_TwoSavedResults_LoadedSideBySideWithTheColourBar)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    const QString sequence = writeTomographySequence(program, QStringLiteral("MOUSE1_SEQ"), QStringLiteral("20260101"));
    ASSERT_FALSE(sequence.isEmpty());
    const float values[2] = {10.0f, 30.0f};
    for (int i = 0; i < 2; ++i) {
        hxacqgen::SavedTomographyResult result;
        result.strName = QStringLiteral("Day %1").arg(i + 1);
        result.strFile = QStringLiteral("BTOM-2026010%1-120000.xml").arg(i + 1);
        result.vecVoxels = hxacqgen::uniformLayer(4, 2.0f, values[i]);
        result.fVoxelSize = 0.4f;
        ASSERT_TRUE(hxacqgen::writeSavedTomographyResult(sequence, QStringLiteral("MOUSE1_SEQ"), result));
    }

    // The result view is the black area of the window before anything is loaded; the two lists
    // of the left column are its white areas: the sequences above the results.
    const OpenedBrowser browser = openBrowserOn(program, sequence, QStringLiteral("MOUSE1_SEQ"), QStringLiteral("before.png"));
    ASSERT_FALSE(browser.before.isNull());
    ASSERT_GT(browser.view.width(), 300);
    ASSERT_GE(browser.lists.size(), 2);
    const unsigned long tool = browser.tool;
    const QRect view = browser.view;
    const QList<QPair<int, int>>& lists = browser.lists;

    // The sequence, then both of its results, then Load below the result list; each step waits
    // until the browser has drawn its answer.
    ASSERT_TRUE(clickAndSettle(program, tool, 70, lists[0].first + 9));
    ASSERT_TRUE(clickAndSettle(program, tool, 60, lists[1].first + 8));
    ASSERT_TRUE(answeredAndSettled(program, tool, [&] { program.rawKeys(QStringLiteral("ctrl+a")); }));
    ASSERT_TRUE(clickIn(program, tool, 118, lists[1].second + 13));

    // Two tiles side by side and the colour bar at the right of the view.
    QImage after;
    auto lit = [&after](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if ((after.pixel(x, y) & 0xffffff) != 0)
                    ++n;
        return n;
    };
    const int tiles = view.width() - 110;
    const QRect tile0(view.left() + tiles / 8, view.top() + view.height() / 4, tiles / 4, view.height() / 2);
    const QRect tile1(view.left() + tiles / 2 + tiles / 8, view.top() + view.height() / 4, tiles / 4, view.height() / 2);
    // The bar fills the strip the tiles leave free at the right (110 pixels), 5 pixels in, 15 wide.
    const QRect bar(view.right() - 110 + 7, view.top() + 40, 11, view.height() - 80);
    QElapsedTimer clock;
    clock.start();
    do {
        QThread::msleep(300);
        after = program.grab(tool).convertToFormat(QImage::Format_RGB32);
    } while (!after.isNull() && (lit(tile0) == 0 || lit(tile1) == 0 || lit(bar) == 0) && clock.elapsed() < kStepLimitMs);
    if (!qEnvironmentVariableIsEmpty("HX_LONGSTUDY_E2E_DUMP"))
        after.save(qEnvironmentVariable("HX_LONGSTUDY_E2E_DUMP") + QStringLiteral("/after.png"));
    ASSERT_FALSE(after.isNull());
    EXPECT_GT(lit(tile0), 0) << "the first result is not shown";
    EXPECT_GT(lit(tile1), 0) << "the second result is not shown";
    EXPECT_GT(lit(bar), bar.width() * bar.height() / 2) << "no colour bar";
    // The bar runs through several colours from its bottom to its top.
    QSet<QRgb> colours;
    for (int y = bar.top(); y <= bar.bottom(); y += 8)
        colours.insert(after.pixel(bar.center().x(), y));
    EXPECT_GE(colours.size(), 4);
    // Nothing was drawn between the tiles' area and the bar.
    EXPECT_EQ(lit(QRect(view.right() - 110, view.top() + 40, 3, view.height() - 80)), 0);
}

// A saved result whose voxels all hold one value: loaded in the program, its voxels take the top
// colour of the luminescence scale (green) under the tile's light, not black.
TEST(LongStudyEndToEndTest, Program_UniformResult_VoxelsTakeTheirScaleColour)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    const QString sequence = writeTomographySequence(program, QStringLiteral("MOUSE2_SEQ"), QStringLiteral("20260102"));
    ASSERT_FALSE(sequence.isEmpty());
    hxacqgen::SavedTomographyResult result;
    result.strName = QStringLiteral("Day 1");
    result.strFile = QStringLiteral("BTOM-20260102-120000.xml");
    // Contiguous voxels, every one 10.
    result.vecVoxels = hxacqgen::uniformLayer(4, 0.4f, 10.0f);
    result.fVoxelSize = 0.4f;
    ASSERT_TRUE(hxacqgen::writeSavedTomographyResult(sequence, QStringLiteral("MOUSE2_SEQ"), result));

    const OpenedBrowser browser = openBrowserOn(program, sequence, QStringLiteral("MOUSE2_SEQ"), QString());
    ASSERT_FALSE(browser.before.isNull());
    ASSERT_GT(browser.view.width(), 300);
    ASSERT_GE(browser.lists.size(), 2);
    const unsigned long tool = browser.tool;
    const QImage& before = browser.before;
    QRect view = browser.view;
    const QList<QPair<int, int>>& lists = browser.lists;
    // The sequence, its one result, Load.
    ASSERT_TRUE(clickAndSettle(program, tool, 70, lists[0].first + 9));
    ASSERT_TRUE(clickAndSettle(program, tool, 60, lists[1].first + 8));
    ASSERT_TRUE(clickIn(program, tool, 118, lists[1].second + 13));

    // The middle of the tile: the surface with its map and, in front of it, the voxels. Once the
    // result is shown, no part of it is black.
    // The view's left edge: where a black run of 300 pixels starts in its middle row (black text
    // of the left column counts in the rows above).
    const int row = view.center().y();
    int left = view.left();
    for (int x = view.left(), run = 0; x <= view.right(); ++x) {
        run = (before.pixel(x, row) & 0xffffff) == 0 ? run + 1 : 0;
        if (run == 300) {
            left = x - 299;
            break;
        }
    }
    view.setLeft(left);
    QImage after;
    const int tiles = view.width() - 110;
    const int side = std::min(tiles, view.height()) * 4 / 5;
    const QRect middle(view.left() + (tiles - side) / 2, view.top() + (view.height() - side) / 2, side, side);
    auto count = [&after, &middle](bool black) {
        int n = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x) {
                const QRgb c = after.pixel(x, y);
                if ((std::max({qRed(c), qGreen(c), qBlue(c)}) < 10) == black)
                    ++n;
            }
        return n;
    };
    QElapsedTimer clock;
    clock.start();
    do {
        QThread::msleep(300);
        after = program.grab(tool).convertToFormat(QImage::Format_RGB32);
    } while (!after.isNull() && count(false) < side * side / 2 && clock.elapsed() < kStepLimitMs);
    QThread::msleep(500);
    after = program.grab(tool).convertToFormat(QImage::Format_RGB32);
    if (!qEnvironmentVariableIsEmpty("HX_LONGSTUDY_E2E_DUMP"))
        after.save(qEnvironmentVariable("HX_LONGSTUDY_E2E_DUMP") + QStringLiteral("/uniform.png"));
    ASSERT_FALSE(after.isNull());
    ASSERT_GE(count(false), side * side / 2) << "the result is not shown";
    EXPECT_LT(count(true), side * side / 100) << "the uniform result's voxels are drawn black: " << count(true)
                                              << " black pixels in " << middle.x() << ", " << middle.y() << ", "
                                              << side << " of a " << after.width() << " x " << after.height()
                                              << " picture";
    // The voxels in the luminescence scale's top colour (green) under the light.
    int green = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QRgb c = after.pixel(x, y);
            if (qGreen(c) > 150 && qRed(c) < 20 && qBlue(c) < 20)
                ++green;
        }
    EXPECT_GT(green, side * side / 20) << "the voxels do not show their colour";
}
