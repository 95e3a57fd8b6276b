// A sequence through the real program, driven as a user drives it: opened by File > Open as the
// first data window, its tool palette shows the pages of the Sequence View tab at once, the same
// pages it shows after the user went to the 3D View tab and back. The sequence takes a surface
// (its first member is a structured-light acquisition), so its window has the 3D View tab.

#include "ProgramProcess.h"
#include "EndToEndSteps.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

using apptest::ProgramProcess;

namespace {

using apptest::kStepLimitMs;

// Points on the window's two tabs, in the window's own coordinates.
constexpr int kTabRow = 28;
constexpr int kSequenceViewTab = 60;
constexpr int kThreeDViewTab = 165;

} // namespace

TEST(SequenceWindowEndToEndTest, Program_SequenceOpenedFirst_ToolPaletteShowsTheSequenceViewPages)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    QList<hxacqgen::AcquisitionSpec> lstSpecs;
    for (const char* pszClick : {"WKA20250101100000", "WKB20250101100000", "WKC20250101100000"}) {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QLatin1String(pszClick);
        spec.nSize = 64;
        spec.bStructuredLight = lstSpecs.isEmpty();
        lstSpecs << spec;
    }
    const QString strFolder = hxacqgen::writeSequence(program.home() + QStringLiteral("/samples"), QStringLiteral("Week1"), lstSpecs);
    ASSERT_FALSE(strFolder.isEmpty());

    QProcess* pProcess = program.start();
    const qint64 pid = pProcess->processId();
    const unsigned long main = apptest::logIn(program, pid);
    ASSERT_NE(main, 0u) << "no main window after the log-in";
    ASSERT_TRUE(apptest::openFile(program, main, pid, strFolder + QStringLiteral("/SequenceInfo.txt")));
    const unsigned long window = program.waitForWindow(QStringLiteral("^Week1$"), kStepLimitMs, pid);
    ASSERT_NE(window, 0u) << program.describeWindows(pid).toStdString();
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, pid);
    ASSERT_NE(palette, 0u) << program.describeWindows(pid).toStdString();
    apptest::waitUntilSettled(program, window);
    apptest::waitUntilSettled(program, palette);
    const QImage opened = program.grab(palette);
    ASSERT_FALSE(opened.isNull());

    // 3D View and back to Sequence View: the pages of the 3D view come and go.
    ASSERT_TRUE(apptest::clickIn(program, window, kThreeDViewTab, kTabRow));
    EXPECT_TRUE(apptest::waitUntilChangedAndSettled(program, palette, opened)) << "the 3D View tab changed no page";
    const QImage threeD = program.grab(palette);
    ASSERT_TRUE(apptest::clickIn(program, window, kSequenceViewTab, kTabRow));
    EXPECT_TRUE(apptest::waitUntilChangedAndSettled(program, palette, threeD)) << "the Sequence View tab changed no page";
    const QImage back = program.grab(palette);

    EXPECT_EQ(opened.size(), back.size()) << "the palette's height tells how many pages it shows";
    if (opened.size() == back.size()) {
        EXPECT_EQ(apptest::changedPixels(opened, back, opened.rect()), 0) << "other pages than the Sequence View tab's";
    }
    EXPECT_EQ(apptest::exitAnsweringNo(program, main, pid, pProcess), 0);
}
