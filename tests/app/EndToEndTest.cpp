// The real program on an X server of its own, driven as a user drives it: log in, File > Open of
// a generated acquisition's record, the image window and its picture, a second start, and
// File > Exit.

#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <algorithm>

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

/// What an image window's picture shows of an acquisition: the rows of the image area (the left
/// three quarters, below the tool row; the colour bar lies in the right quarter) where the colour
/// map of the luminescent image lies on the grey photograph (photograph pixels just left of the
/// row's first coloured pixel and just right of its last), and the pixels of the photograph's dark
/// background there.
struct OverlayPicture {
    int nOverlayRows = 0;
    int nDark = 0;
};

OverlayPicture overlayPicture(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const auto chroma = [](QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}); };
    const auto photograph = [&chroma](QRgb c) { return chroma(c) <= 4 && qGreen(c) >= 160; };
    OverlayPicture found;
    const int width = rgb.width() * 3 / 4;
    for (int y = rgb.height() / 10; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            if (chroma(line[x]) >= 96) {
                if (first < 0)
                    first = x;
                last = x;
            } else if (std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) <= 16) {
                ++found.nDark;
            }
        }
        if (first >= 3 && last + 3 < width && photograph(line[first - 3]) && photograph(line[last + 3]))
            ++found.nOverlayRows;
    }
    return found;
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
    const qint64 pid = first->processId();
    const unsigned long login = program.waitForWindow(QStringLiteral("^Select/Add User ID$"), kStartLimitMs, pid);
    ASSERT_NE(login, 0u) << "the log-in did not come up";
    // The only user has no password: Return logs on. Keys for the main window wait until the
    // log-in has gone, since a modal log-in would swallow them. A Return that came before the
    // dialog took the keyboard is lost: press it again.
    ASSERT_TRUE(program.keys(login, QStringLiteral("Return")));
    bool loginGone = false;
    for (int i = 0; i < 3 && !(loginGone = program.waitForWindowGone(QStringLiteral("^Select/Add User ID$"), kRetryLimitMs, pid));
         ++i)
        program.keys(login, QStringLiteral("Return"));
    ASSERT_TRUE(loginGone) << "the log-in did not close";
    const unsigned long main = program.waitForWindow(QStringLiteral("^Helvix"), kStepLimitMs, pid);
    ASSERT_NE(main, 0u) << "the main window did not come up";

    // Ctrl+O; a key that reached the main window before it could take it is pressed again.
    unsigned long dialog = 0;
    for (int i = 0; i < 3 && dialog == 0; ++i) {
        ASSERT_TRUE(program.keys(main, QStringLiteral("ctrl+o")));
        dialog = program.waitForWindow(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, pid);
    }
    ASSERT_NE(dialog, 0u) << "File > Open did not ask for a file";
    ASSERT_TRUE(program.type(dialog, folder + QStringLiteral("/ClickInfo.txt")));
    ASSERT_TRUE(program.keys(dialog, QStringLiteral("Return")));
    // A Return that a completion list of the dialog took leaves the dialog open: press it again.
    for (int i = 0; i < 2 && !program.waitForWindowGone(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, pid); ++i)
        program.keys(dialog, QStringLiteral("Return"));
    const unsigned long window =
        program.waitForWindow(QStringLiteral("^") + spec.strClickNumber + QStringLiteral("$"), kStepLimitMs, pid);
    EXPECT_NE(window, 0u) << "the image window of the acquisition did not come up";

    // The window shows the luminescent overlay's colour map over the grey photograph. The view
    // draws after the window maps: wait until the picture shows it.
    if (window != 0) {
        OverlayPicture shown;
        QElapsedTimer clock;
        clock.start();
        do {
            shown = overlayPicture(program.grab(window));
        } while ((shown.nOverlayRows < 10 || shown.nDark < 1000) && clock.elapsed() < kRetryLimitMs);
        EXPECT_GE(shown.nOverlayRows, 10) << "no colour map over the photograph in the image window";
        EXPECT_GE(shown.nDark, 1000) << "no photograph background in the image window";
    }

    // A second start hands its message to the running program and ends with 0; the message
    // brings the main window back to the front from the image window. The X server refuses a
    // focus change whose time lies before the last one, and the program asks with the time of
    // the last event it saw: the pointer moves over the program after the image window took the
    // focus, as a user's would.
    if (window != 0) {
        ASSERT_TRUE(program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)}));
        ASSERT_EQ(program.focusedWindow(), window);
        for (const char* position : {"5", "9"})
            program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(main),
                             QLatin1String(position), QLatin1String(position)});
    }
    QProcess* second = program.start();
    EXPECT_EQ(ProgramProcess::waitForExit(second, kStepLimitMs), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    QElapsedTimer activation;
    activation.start();
    while (program.focusedWindow() != main && activation.elapsed() < kRetryLimitMs)
        QThread::msleep(100);
    EXPECT_EQ(program.focusedWindow(), main) << "the message of the second start did not activate the main window";

    // File > Exit. The "x" goes to the File menu only once the menu has come up (a window of its
    // own that grabs the keyboard); a key that came too early is lost, so a try that did not end
    // the program is made again once.
    int exitCode = -1000;
    for (int attempt = 0; attempt < 2 && exitCode == -1000; ++attempt) {
        const int shown = program.visibleWindows(pid).size();
        ASSERT_TRUE(program.keys(main, QStringLiteral("alt+f")));
        program.waitForMoreWindows(pid, shown, kRetryLimitMs);
        ASSERT_TRUE(program.rawKeys(QStringLiteral("x")));
        exitCode = ProgramProcess::waitForExit(first, attempt == 0 ? kStepLimitMs : kStepLimitMs / 2);
        if (exitCode == -1000)
            program.rawKeys(QStringLiteral("Escape"));
    }
    EXPECT_EQ(exitCode, 0);
    // The run's closing lines: the log-out, the error and warning count, the closing rule.
    const QStringList closing = lastLines(hxtest::readFile(program.activityLog()), 3);
    ASSERT_EQ(closing.size(), 3) << program.activityLog().toStdString();
    EXPECT_TRUE(closing.at(0).contains(QLatin1String(">>ABC Logged OUT<< Session Lasted:"))) << closing.join('\n').toStdString();
    EXPECT_TRUE(closing.at(1).startsWith(QLatin1String("Found "))) << closing.join('\n').toStdString();
    EXPECT_EQ(closing.at(2), QString(84, QLatin1Char('=')));
}
