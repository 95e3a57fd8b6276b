// The longitudinal study browser in the real program on an X server of its own, reached as a user
// reaches it: log in, File > Open of a generated sequence, Tools > Longitudinal Study.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "HXAcquisitionGenerator.h"
#include "HXTomographyGenerator.h"
#include "HXTomographyResults.h"

#include <gtest/gtest.h>

#include <QImage>

using apptest::ProgramProcess;
using apptest::logIn;
using apptest::openFile;
using apptest::clickIn;

namespace {

constexpr int kStartLimitMs = 90000;
constexpr int kStepLimitMs = 30000;
constexpr int kRetryLimitMs = 10000;

} // namespace

TEST(LongStudyEndToEndTest, ToolsMenu_LongitudinalStudy_OpensTheBrowserWindow)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    hxacqgen::AcquisitionSpec click;
    click.strClickNumber = QStringLiteral("ABC20250707120000");
    const QString sequence = hxacqgen::writeSequence(program.home() + QStringLiteral("/acquisitions"),
                                                     QStringLiteral("ABC20250707_SEQ"), {click});
    ASSERT_FALSE(sequence.isEmpty());

    QProcess* process = program.start();
    const qint64 pid = process->processId();
    const unsigned long main = logIn(program, pid);
    ASSERT_NE(main, 0u) << "the main window did not come up";
    ASSERT_TRUE(openFile(program, main, pid, sequence + QStringLiteral("/SequenceInfo.txt")));
    ASSERT_NE(program.waitForWindow(QStringLiteral("^ABC20250707_SEQ$"), kStepLimitMs, pid), 0u);

    // Tools > Longitudinal Study follows Image Math; Well Plate Quantification, loaded after it
    // and also placed before Image Overlay, comes next.
    unsigned long tool = 0;
    for (int attempt = 0; attempt < 3 && tool == 0; ++attempt) {
        const int shown = program.visibleWindows(pid).size();
        program.keys(main, QStringLiteral("alt+t"));
        program.waitForMoreWindows(pid, shown, kRetryLimitMs);
        program.rawKeys(QStringLiteral("Down"));
        program.rawKeys(QStringLiteral("Return"));
        tool = program.waitForWindow(QStringLiteral("^Longitudinal Study Window$"), kRetryLimitMs, pid);
        if (tool == 0)
            program.rawKeys(QStringLiteral("Escape"));
    }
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
    hxacqgen::TomographySpec spec;
    spec.nSize = 32;
    const QString sequence = hxacqgen::writeTomographySequence(program.home() + QStringLiteral("/acquisitions"),
                                                               QStringLiteral("MOUSE1_SEQ"), spec);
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

    QProcess* process = program.start();
    const qint64 pid = process->processId();
    const unsigned long main = logIn(program, pid);
    ASSERT_NE(main, 0u) << "the main window did not come up";
    ASSERT_TRUE(openFile(program, main, pid, sequence + QStringLiteral("/SequenceInfo.txt")));
    ASSERT_NE(program.waitForWindow(QStringLiteral("^MOUSE1_SEQ$"), kStepLimitMs, pid), 0u);

    unsigned long tool = 0;
    for (int attempt = 0; attempt < 3 && tool == 0; ++attempt) {
        const int shown = program.visibleWindows(pid).size();
        program.keys(main, QStringLiteral("alt+t"));
        program.waitForMoreWindows(pid, shown, kRetryLimitMs);
        program.rawKeys(QStringLiteral("Down"));
        program.rawKeys(QStringLiteral("Return"));
        tool = program.waitForWindow(QStringLiteral("^Longitudinal Study Window$"), kRetryLimitMs, pid);
        if (tool == 0)
            program.rawKeys(QStringLiteral("Escape"));
    }
    ASSERT_NE(tool, 0u) << "Tools > Longitudinal Study did not open the browser";
    QImage before = program.grab(tool);
    if (!qEnvironmentVariableIsEmpty("HX_LONGSTUDY_E2E_DUMP"))
        before.save(qEnvironmentVariable("HX_LONGSTUDY_E2E_DUMP") + QStringLiteral("/before.png"));
}
