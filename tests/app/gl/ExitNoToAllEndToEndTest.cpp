// File > Exit of the real program after No to All, as a new user meets it: the CT sequence of
// `hxacqgen <folder> --ctsequence CTExit3` opened with File > Open, Generate Surface on the
// "Surface Topography" palette's CT page, "Maximum Intensity Projection (MIP)" ticked on the
// "3D Multi-Modality Tools" palette, then File > Exit: the one question, about the surface, is
// answered No to All, the program ends, and no file of the sample folder has changed.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "hxtest/FolderDigests.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

using apptest::ProgramProcess;

namespace {

using hxtest::changedFiles;
using hxtest::folderDigests;

using apptest::fileText;
using apptest::kStartLimitMs;
using apptest::kStepLimitMs;
using apptest::waitUntil;
using apptest::waitUntilSettled;
constexpr int kSurfaceLimitMs = 180000;


void keepFrame(const QImage& picture, const char* pszName)
{
    if (qEnvironmentVariableIsSet("HX_KEEP_FRAMES"))
        picture.save(qEnvironmentVariable("HX_KEEP_FRAMES") + QLatin1Char('/') + QLatin1String(pszName));
}

} // namespace

TEST(ExitNoToAllEndToEndTest, Program_SurfaceAndMIPOnACTSequence_NoToAllAtExitKeepsEveryFile)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    const QString samples = program.home() + QStringLiteral("/helvix-samples");
    const QString record = apptest::runGenerator(program, {samples, QStringLiteral("--ctsequence"), QStringLiteral("CTExit3")});
    ASSERT_TRUE(record.endsWith(QStringLiteral("CTExit3/SequenceInfo.txt"))) << record.toStdString();
    const QMap<QString, QByteArray> before = folderDigests(samples);
    ASSERT_TRUE(before.contains(QStringLiteral("CTExit3/SequenceInfo.txt")));

    const apptest::OpenedRecord opened = apptest::startAndOpen(program, record, QStringLiteral("^CTExit3$"), kStartLimitMs);
    const qint64 pid = opened.pid;
    ASSERT_NE(opened.main, 0u) << "the main window did not come up";
    ASSERT_NE(opened.window, 0u) << "the sequence window did not come up";
    ASSERT_TRUE(apptest::waitForLoadEntry(program, pid, QStringLiteral("Volume data loaded: "), kStepLimitMs))
        << "the sequence's CT data was not loaded";
    const unsigned long palette = program.waitForWindow(QStringLiteral("^Tool Palette$"), kStepLimitMs, pid);
    ASSERT_NE(palette, 0u);
    waitUntilSettled(program, palette);
    waitUntilSettled(program, palette);
    keepFrame(program.grab(palette), "exit_palette0.png");

    // "Surface Topography" (the first caption) opens on its CT page.
    ASSERT_TRUE(apptest::openPaletteByCaption(program, palette, 90, 57,
                                              [&] { return program.grab(palette).height() >= 250; }))
        << "the surface palette did not open";
    waitUntilSettled(program, palette);
    keepFrame(program.grab(palette), "exit_palette1.png");

    // Subject "Phantom", the last of the subject box, then Generate Surface.
    ASSERT_TRUE(apptest::clickIn(program, palette, 100, 118));
    waitUntilSettled(program, palette);
    program.rawKeys(QStringLiteral("End"));
    program.rawKeys(QStringLiteral("Return"));
    waitUntilSettled(program, palette);
    keepFrame(program.grab(palette), "exit_palette2.png");
    ASSERT_TRUE(apptest::clickIn(program, palette, 211, 118));
    ASSERT_TRUE(waitUntil([&] { return fileText(program.activityLog()).contains(QLatin1String("Marching cube processing time")); },
                          kSurfaceLimitMs))
        << "Generate Surface made no iso-surface";
    waitUntilSettled(program, palette);
    keepFrame(program.grab(palette), "exit_palette3.png");

    // "3D Multi-Modality Tools", below the open surface palette.
    ASSERT_TRUE(apptest::openPaletteByCaption(program, palette, 100, 329,
                                              [&] { return program.grab(palette).height() >= 850; }))
        << "the multimodality palette did not open";
    waitUntilSettled(program, palette);
    const QImage unticked = program.grab(palette);
    keepFrame(unticked, "exit_palette4.png");
    // Its Volume tab's "Maximum Intensity Projection (MIP)", near the foot of the palette.
    ASSERT_TRUE(apptest::clickIn(program, palette, 15, 816));
    ASSERT_TRUE(apptest::waitUntilChangedAndSettled(program, palette, unticked)) << "MIP was not ticked";
    keepFrame(program.grab(palette), "exit_palette5.png");

    // File > Exit: one question, about the surface, answered No to All; the program ends.
    ASSERT_TRUE(apptest::openMenu(program, opened.main, pid, QStringLiteral("alt+f")));
    program.rawKeys(QStringLiteral("x"));
    QStringList lstBoxes;
    ASSERT_TRUE(waitUntil([&] { return !(lstBoxes = program.questionBoxes(pid, opened.main)).isEmpty(); }, kStepLimitMs))
        << "File > Exit asked nothing\n" << program.describeWindows(pid).toStdString();
    ASSERT_EQ(lstBoxes.size(), 1);
    const unsigned long box = lstBoxes.first().toULong();
    waitUntilSettled(program, box);
    keepFrame(program.grab(box), "exit_question.png");
    int nQuestions = 1;
    program.keys(box, QStringLiteral("alt+o"));
    int nExit = -1000;
    QElapsedTimer clock;
    clock.start();
    while (nExit == -1000 && clock.elapsed() < kStepLimitMs) {
        nExit = ProgramProcess::waitForExit(opened.process, 500);
        // Any further question would be one that No to All should have kept away: answered No.
        for (const QString& strBox : program.questionBoxes(pid, opened.main)) {
            if (strBox.toULong() == box)
                continue;
            ++nQuestions;
            keepFrame(program.grab(strBox.toULong()), "exit_question_more.png");
            program.keys(strBox.toULong(), QStringLiteral("alt+n"));
        }
    }
    EXPECT_EQ(nExit, 0) << program.describeWindows(pid).toStdString();
    EXPECT_EQ(nQuestions, 1);
    const QMap<QString, QByteArray> after = folderDigests(samples);
    EXPECT_TRUE(after == before) << changedFiles(before, after);
}
