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

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
