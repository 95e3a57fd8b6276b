// Luminescence tomography in the real program on an X server of its own, reached as a user
// reaches it: log in, File > Open of a generated luminescence tomography sequence, File > Import >
// 3D Surface... of its slab, the tool palette's "BTOM 3D Reconstruction", Reconstruct with NNLS,
// Save of "BTOM_1", File > Exit; after a restart Load brings the same rows back and leaves the
// result file as it was.
//
// The palette is driven by pointer clicks at the places its form puts the controls (the tool
// palette comes up at a fixed place on the fresh account); every click is checked by what it
// brings.

#include "EndToEndSteps.h"
#include "ProgramProcess.h"
#include "hxtest/HxTest.h"
#include "hxtest/ProgramData.h"
#include "hxtest/TestMain.h"

#include "AppTestSupport.h"

#include "HXTomographyGenerator.h"

#include "hxformats/common/PLPlatform.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

using apptest::ProgramProcess;

namespace {

using apptest::kStepLimitMs;
constexpr int kRunLimitMs = 300000;
using apptest::kRetryLimitMs;

using apptest::waitUntil;
using apptest::waitUntilSettled;

using apptest::fileText;
using hxtest::readFile;

/// How often \a strText stands in the activity log.
int logCount(ProgramProcess& program, const QString& strText)
{
    return fileText(program.activityLog()).count(strText);
}

} // namespace

TEST(LumTomographyEndToEndTest, Program_ReconstructSaveRestartLoad_RowsBackFileUnchanged)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    // An advanced user: File > Import offers "3D Surface...".
    apptest::advancedUser(program, QStringLiteral("ABC"));
    // The generator reads the tissue and the spectrum from the data library that the program
    // installs into its data folder at its first start; it is installed there the same way.
    hxformats::setApplicationSupportRoot(program.dataHome());
    ASSERT_TRUE(hxtest::installProgramData());
    const QString strFolder =
        hxacqgen::writeTomographySequence(program.home() + QStringLiteral("/acquisitions"), QStringLiteral("Mouse1_SEQ"));
    hxformats::setApplicationSupportRoot(apptest::suiteSupportRoot());
    ASSERT_FALSE(strFolder.isEmpty());
    const QString strIndex = strFolder + QStringLiteral("/XML/BTOM.txt");

    QString strResultFile;
    QByteArray oSavedBytes;
    QImage rows[2];
    for (int nRun = 0; nRun < 2; ++nRun) {
        // "BTOM 3D Reconstruction" is the tool palette's last caption for this sequence; a click
        // on it opens it with the filter list.
        const apptest::TomographyPaletteRun run = apptest::openTomographyPalette(
            program, strFolder, QStringLiteral("Mouse1_SEQ"), QPoint(100, 153), QStringLiteral("BTOM"), kStepLimitMs);
        ASSERT_NE(run.window, 0u);
        ASSERT_NE(run.palette, 0u);
        QProcess* process = run.process;
        const qint64 pid = run.pid;
        const unsigned long main = run.main;
        const unsigned long window = run.window;
        const unsigned long palette = run.palette;
        if (nRun == 0) {
            // Reconstruct (NNLS, the default method; right of the Batch button): the run ends with
            // the status "BTOM reconstruction successful.".
            ASSERT_TRUE(apptest::clickIn(program, palette, 233, 504));
            ASSERT_TRUE(waitUntil([&] { return logCount(program, QStringLiteral("BTOM reconstruction successful.")) > 0; },
                                  kRunLimitMs))
                << fileText(program.activityLog()).right(3000).toStdString();
            waitUntilSettled(program, window);
        }
        // The Results tab; on the first run Save stores "BTOM_1", on the second Load shows it.
        ASSERT_TRUE(apptest::clickIn(program, palette, 186, 178));
        waitUntilSettled(program, palette);
        if (nRun == 0) {
            ASSERT_TRUE(apptest::clickIn(program, palette, 229, 489));
            ASSERT_TRUE(waitUntil([&] { return fileText(strIndex).contains(QLatin1String("BTOMResults/")); }, kStepLimitMs))
                << "Save wrote no index entry";
            EXPECT_TRUE(fileText(strIndex).contains(QLatin1String("BTOM_1"))) << fileText(strIndex).toStdString();
            const QStringList lstFiles =
                QDir(strFolder + QStringLiteral("/XML/BTOMResults")).entryList({QStringLiteral("*.xml")}, QDir::Files);
            ASSERT_EQ(lstFiles.size(), 1) << lstFiles.join(QLatin1Char(',')).toStdString();
            strResultFile = strFolder + QStringLiteral("/XML/BTOMResults/") + lstFiles.first();
            oSavedBytes = readFile(strResultFile);
            ASSERT_FALSE(oSavedBytes.isEmpty());
        } else {
            ASSERT_TRUE(apptest::clickIn(program, palette, 154, 489));
            ASSERT_TRUE(waitUntil([&] { return logCount(program, QStringLiteral("BTOM Analysis loaded successfully.")) > 0; },
                                  kStepLimitMs))
                << fileText(program.activityLog()).right(3000).toStdString();
            EXPECT_EQ(readFile(strResultFile), oSavedBytes) << "loading rewrote the result file";
        }
        // The rows of the result table: the loaded result shows the saved one's (the version row
        // that a load adds comes last, below the shown part). The table is read once it has
        // settled (the same picture twice), and after the load until it shows the saved rows.
        auto rowsPicture = [&] {
            return program.grab(palette).copy(QRect(32, 225, 230, 150)).convertToFormat(QImage::Format_RGB32);
        };
        waitUntilSettled(program, palette);
        QImage previous = rowsPicture();
        waitUntil(
            [&] {
                QThread::msleep(500);
                const QImage now = rowsPicture();
                const bool bDone = nRun == 0 ? now == previous : now == rows[0];
                previous = now;
                return bDone;
            },
            kStepLimitMs);
        rows[nRun] = previous;
        // The source over the slab's centre in the 3D view: the colour table's warm end near the
        // middle of the view's right half.
        apptest::WarmPixels warm;
        ASSERT_TRUE(apptest::waitForWarm3DView(program, window, kStepLimitMs, &warm))
            << "no source colours in the 3D view (run " << nRun << ")";
        EXPECT_NEAR(warm.centre.x(), warm.width * 0.75, warm.width * 0.06) << "run " << nRun;

        // File > Exit ends the program with 0.
        int nExit = -1000;
        for (int nAttempt = 0; nAttempt < 2 && nExit == -1000; ++nAttempt) {
            apptest::openMenu(program, main, pid, QStringLiteral("alt+f"));
            program.rawKeys(QStringLiteral("x"));
            nExit = ProgramProcess::waitForExit(process, kStepLimitMs);
            if (nExit == -1000)
                program.rawKeys(QStringLiteral("Escape"));
        }
        EXPECT_EQ(nExit, 0) << "run " << nRun;
        if (nExit == -1000) {
            process->kill();
            ProgramProcess::waitForExit(process, kStepLimitMs);
        }
    }
    EXPECT_EQ(rows[0], rows[1]) << "the loaded rows differ from the saved ones";
    EXPECT_EQ(readFile(strResultFile), oSavedBytes);
}

// Batch over the README's three-view sample (hxacqgen --tomography Mouse3_SEQ --views 3): the
// sequence is reconstructed and "BTOM_1" saved by hand; after a restart, with another sequence
// open to reach the palette, Batch on the samples' folder (both names left at DEFAULT) loads the
// saved result, reconstructs it again from all three views and writes both lines of the sequence
// into the summary, with the source the generator drew.
TEST(LumTomographyEndToEndTest, Program_BatchOverASavedThreeViewSequence_BothLinesWithTheGeneratedSource)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    apptest::advancedUser(program, QStringLiteral("ABC"));
    hxformats::setApplicationSupportRoot(program.dataHome());
    ASSERT_TRUE(hxtest::installProgramData());
    hxformats::setApplicationSupportRoot(apptest::suiteSupportRoot());
    const QString samples = program.home() + QStringLiteral("/helvix-samples");
    apptest::runGenerator(program, {samples, QStringLiteral("--tomography"), QStringLiteral("Mouse3_SEQ"), QStringLiteral("--views"),
                                    QStringLiteral("3")});
    const QString folder = samples + QStringLiteral("/Mouse3_SEQ");
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/SequenceInfo.txt")));
    // The sequence opened to reach the palette in the second run lies elsewhere.
    apptest::runGenerator(program, {program.home() + QStringLiteral("/other"), QStringLiteral("--tomography"), QStringLiteral("Mouse1_SEQ")});
    const QString other = program.home() + QStringLiteral("/other/Mouse1_SEQ");
    ASSERT_TRUE(QFileInfo::exists(other + QStringLiteral("/SequenceInfo.txt")));

    for (int nRun = 0; nRun < 2; ++nRun) {
        const apptest::TomographyPaletteRun run =
            apptest::openTomographyPalette(program, nRun == 0 ? folder : other, nRun == 0 ? QStringLiteral("Mouse3_SEQ") : QStringLiteral("Mouse1_SEQ"),
                                           QPoint(100, 153), QStringLiteral("BTOM"), kStepLimitMs);
        ASSERT_NE(run.window, 0u);
        ASSERT_NE(run.palette, 0u);
        if (nRun == 0) {
            // Reconstruct, then Save of "BTOM_1" from the Results tab.
            ASSERT_TRUE(apptest::clickIn(program, run.palette, 233, 504));
            ASSERT_TRUE(waitUntil([&] { return logCount(program, QStringLiteral("BTOM reconstruction successful.")) > 0; }, kRunLimitMs))
                << fileText(program.activityLog()).right(3000).toStdString();
            waitUntilSettled(program, run.window);
            ASSERT_TRUE(apptest::clickIn(program, run.palette, 186, 178));
            waitUntilSettled(program, run.palette);
            ASSERT_TRUE(apptest::clickIn(program, run.palette, 229, 489));
            ASSERT_TRUE(waitUntil([&] { return fileText(folder + QStringLiteral("/XML/BTOM.txt")).contains(QLatin1String("BTOM_1")); },
                                  kStepLimitMs))
                << "Save wrote no index entry";
        } else {
            // Batch (left of Align and Reconstruct): the folder, then the two names at DEFAULT.
            ASSERT_TRUE(apptest::clickIn(program, run.palette, 125, 504));
            const QString title = QStringLiteral("^Pick the parent folder of the sequences to analyze$");
            const unsigned long dialog = program.waitForWindow(title, kStepLimitMs, run.pid);
            ASSERT_NE(dialog, 0u) << program.describeWindows(run.pid).toStdString();
            waitUntilSettled(program, dialog);
            ASSERT_TRUE(apptest::typeIntoFileDialog(program, dialog, run.pid, title, samples));
            for (int nName = 0; nName < 2; ++nName) {
                const unsigned long input = program.waitForWindow(QStringLiteral("^Input$"), kStepLimitMs, run.pid);
                ASSERT_NE(input, 0u) << program.describeWindows(run.pid).toStdString();
                waitUntilSettled(program, input);
                program.keys(input, QStringLiteral("Return"));
                ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^Input$"), kStepLimitMs, run.pid) || nName == 0);
            }
            QString summary;
            ASSERT_TRUE(waitUntil(
                [&] {
                    const QStringList files = QDir(samples).entryList({QStringLiteral("BTOM_BatchRun_*.csv")}, QDir::Files);
                    summary = files.isEmpty() ? QString() : samples + QLatin1Char('/') + files.first();
                    return !summary.isEmpty();
                },
                kRunLimitMs))
                << fileText(program.activityLog()).right(3000).toStdString();
            const QStringList lines = fileText(summary).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            std::printf("%s\n", qPrintable(lines.join(QLatin1Char('\n'))));
            ASSERT_EQ(lines.size(), 3) << fileText(program.activityLog()).right(3000).toStdString();
            // The saved result's line and the new result's: the source of 1e9 photons/s at
            // (0, 0, 15) mm in 17 voxels of 1.25 mm, 1.04849e9 photons/s with its centre at
            // z = 15.043 mm, the same both times.
            const QStringList loaded = lines[1].split(QLatin1Char(','));
            const QStringList fresh = lines[2].split(QLatin1Char(','));
            ASSERT_EQ(loaded.size(), 10) << lines[1].toStdString();
            ASSERT_EQ(fresh.size(), 12) << lines[2].toStdString();
            EXPECT_EQ(loaded.mid(0, 2), (QStringList{QStringLiteral("Mouse3_SEQ"), QStringLiteral("BTOM_1")}));
            EXPECT_EQ(fresh.mid(0, 2), (QStringList{QStringLiteral("Mouse3_SEQ"), QStringLiteral("BTOM_2")}));
            for (const QStringList& line : {loaded, fresh}) {
                SCOPED_TRACE(line.join(QLatin1Char(',')).toStdString());
                EXPECT_NEAR(line[2].toDouble(), 1.04849e9, 1e-4 * 1.04849e9);
                EXPECT_EQ(line[3], QStringLiteral("1.25"));
                EXPECT_EQ(line[4], QStringLiteral("17"));
                EXPECT_NEAR(line[6].toDouble(), 0.0, 1e-3);
                EXPECT_NEAR(line[7].toDouble(), 0.0, 1e-3);
                EXPECT_NEAR(line[8].toDouble(), 15.043, 0.002);
            }
            EXPECT_EQ(fresh[9].toDouble(), 0.0);
            EXPECT_EQ(fresh[10].toDouble(), 0.0);
            // The batch saved the new result with the sequence.
            EXPECT_TRUE(fileText(folder + QStringLiteral("/XML/BTOM.txt")).contains(QLatin1String("BTOM_2")));
        }
        EXPECT_EQ(apptest::exitAnsweringNo(program, run.main, run.pid, run.process), 0) << "run " << nRun;
    }
}
