// A kinetic acquisition's movie export from its image window: the frames of the span recorded
// through the real FFmpeg libraries and read back with libavformat, the upper-case extension
// accepted, AVI or a movie while another process runs refused before anything is recorded, a
// span without frames reported as a failure, and no file left behind by a refusal.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include "../CorrectionTestSupport.h"
#include "../MovieTestSupport.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using windowtest::OpenWindow;

namespace {

/// The application's status progress bar for the life of the object.
struct StatusBar {
    StatusBar() { CHXProcess::setProgressBar(new CHXSStatusProgressBar(&holder)); }
    ~StatusBar() { CHXProcess::setProgressBar(nullptr); }
    QWidget holder;
};

} // namespace

TEST(ImageWindowMovie, UpperCaseMp4_RecordsEveryFrameOfTheSpanAt25FramesASecond)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = windowtest::loadKinetic(dir.path(), QStringLiteral("KM"), 6);
    ASSERT_NE(pDataset, nullptr);
    ASSERT_TRUE(pDataset->IsKineticData());
    // Long work reports through the application's status progress bar.
    StatusBar statusBar;
    OpenWindow window(pDataset);
    // The window computes the kinetic profile when it opens; the export waits for it, as a user
    // would.
    ASSERT_TRUE(windowtest::waitFor([]() { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }));
    QString strMovie = dir.path() + QStringLiteral("/run.MP4");
    ASSERT_EQ(window->exportActiveImage(strMovie, false), HXS_NO_PROBLEM);
    const movietest::DecodedMovie probe = movietest::decodeMovie(strMovie);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.videoStreams, 1);
    EXPECT_EQ(probe.frames, 6);
    EXPECT_EQ(probe.width % 2, 0);
    EXPECT_EQ(probe.height % 2, 0);
    // Frame 6 starts at 5 / 25 s.
    ASSERT_FALSE(probe.frameStarts.empty());
    EXPECT_NEAR(probe.frameStarts.back(), 0.2, 0.005);
    // The window is usable again after the recording.
    EXPECT_TRUE(window->getExportButton()->isEnabled());
}

TEST(ImageWindowMovie, AviOrAnotherRunningProcess_RefusedAndNothingWritten)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = windowtest::loadKinetic(dir.path(), QStringLiteral("KM"), 3);
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    QString strAvi = dir.path() + QStringLiteral("/run.avi");
    EXPECT_EQ(window->exportActiveImage(strAvi, false), HXS_NOT_SUPPORTED);
    EXPECT_FALSE(QFile::exists(strAvi));

    // While another long process runs, a movie of a type the encoder writes is refused with the
    // failing status (not reported as done) and nothing is written.
    StatusBar statusBar;
    ASSERT_TRUE(windowtest::waitFor([]() { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }));
    corrtest::LogCapture log;
    ASSERT_TRUE(CHXProcess::startLongProcess(10, HXS_LONGPROCESS_GENERAL, true, QString()));
    for (const char* pName : {"/run.mp4", "/run.MOV", "/run.mpg"}) {
        SCOPED_TRACE(pName);
        QString strMovie = dir.path() + QLatin1String(pName);
        EXPECT_EQ(window->exportActiveImage(strMovie, false), HXS_PROCESS_ABORTED);
        EXPECT_FALSE(QFile::exists(strMovie));
    }
    EXPECT_EQ(log.count(QStringLiteral("Unable to Export as Movie. Another process is in progress."), 3), 3);
    EXPECT_TRUE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_GENERAL));
    CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
    EXPECT_TRUE(window->getExportButton()->isEnabled());
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("run.*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// A kinetic dataset whose span holds no frame: the movie is reported as failed, and no file is
// written.
TEST(ImageWindowMovie, NoFrameInTheSpan_ReportedAsFailedAndNothingWritten)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = windowtest::loadKinetic(dir.path(), QStringLiteral("KM"), 3);
    ASSERT_NE(pDataset, nullptr);
    StatusBar statusBar;
    OpenWindow window(pDataset);
    ASSERT_TRUE(windowtest::waitFor([]() { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }));
    pDataset->setKineticDurationSpan(1, 0);
    ASSERT_EQ(pDataset->getTotalKineticFrames(true), 0);
    corrtest::LogCapture log;
    QString strMovie = dir.path() + QStringLiteral("/run.mp4");
    EXPECT_EQ(window->exportActiveImage(strMovie, false), HXS_MOVIE_CREATE_FAILED);
    EXPECT_EQ(log.count(QStringLiteral("Exporting the movie failed: no frame was written."), 3), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("File exported successfully..!"), 16));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_MOVIE_RECORDING));
    EXPECT_TRUE(window->getExportButton()->isEnabled());
}

TEST(ImageWindowMovie, ExportOverAnEarlierMovie_CancelKeepsItAFinishedExportReplacesIt)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = windowtest::loadKinetic(dir.path(), QStringLiteral("KM"), 4);
    ASSERT_NE(pDataset, nullptr);
    // Cancelling goes through the application's status progress bar.
    StatusBar statusBar;
    OpenWindow window(pDataset);
    ASSERT_TRUE(windowtest::waitFor([]() { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }));
    QString strMovie = dir.path() + QStringLiteral("/run.mp4");
    {
        QFile earlier(strMovie);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier movie");
    }
    const auto movieFolderFiles = [&dir]() {
        return QDir(dir.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files | QDir::Hidden);
    };

    // Cancel at the first frame: the earlier movie stays as it was, nothing else is left.
    QTimer::singleShot(0, []() { CHXProcess::abortProcess(); });
    EXPECT_EQ(window->exportActiveImage(strMovie, false), HXS_ABORTED_BY_USER);
    {
        QFile kept(strMovie);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("earlier movie"));
    }
    EXPECT_EQ(movieFolderFiles(), QStringList{QStringLiteral("run.mp4")});

    // A finished export takes the earlier movie's place.
    ASSERT_EQ(window->exportActiveImage(strMovie, false), HXS_NO_PROBLEM);
    EXPECT_EQ(movietest::decodeMovie(strMovie).frames, 4);
    EXPECT_EQ(movieFolderFiles(), QStringList{QStringLiteral("run.mp4")});
}

// A recording that ends before its last frame says "Exporting aborted..!", whether the user
// cancelled it or the movie file could not be made.
TEST(ImageWindowMovie, RecordingEndedEarly_LogsExportingAborted)
{
    struct Case {
        const char* name;
        bool bCancel;
        const char* file;
    } const cases[] = {
        {"cancelled at the first frame", true, "/run.mp4"},
        {"the movie's folder does not exist", false, "/missing/run.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        CHXSDataset* pDataset = windowtest::loadKinetic(dir.path(), QStringLiteral("KM"), 3);
        ASSERT_NE(pDataset, nullptr);
        StatusBar statusBar;
        OpenWindow window(pDataset);
        ASSERT_TRUE(windowtest::waitFor([]() { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }));
        corrtest::LogCapture log;
        if (c.bCancel)
            QTimer::singleShot(0, []() { CHXProcess::abortProcess(); });
        QString strMovie = dir.path() + QLatin1String(c.file);
        EXPECT_NE(window->exportActiveImage(strMovie, false), HXS_NO_PROBLEM);
        EXPECT_EQ(log.count(QStringLiteral("Exporting aborted..!"), 16), 1);
        EXPECT_FALSE(log.contains(QStringLiteral("File exported successfully..!"), 16));
        EXPECT_FALSE(QFile::exists(strMovie));
    }
}

// An earlier file of the movie's name: a read-only one (mode 0444, which counts also for root) is
// not replaced, as a movie file that cannot be made (the recording ends at its first frame) and
// stays byte for byte with its mode; a writable one is replaced by the finished movie, which keeps
// its mode.
TEST(ImageWindowMovie, ExportOverAnEarlierFile_ReadOnlyKeptWritableKeepsItsMode)
{
    for (const int nMode : {0444, 0600, 0664}) {
        SCOPED_TRACE(nMode);
        QTemporaryDir dir;
        CHXSDataset* pDataset = windowtest::loadKinetic(dir.path(), QStringLiteral("KM"), 3);
        ASSERT_NE(pDataset, nullptr);
        StatusBar statusBar;
        OpenWindow window(pDataset);
        ASSERT_TRUE(windowtest::waitFor([]() { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }));
        QString strMovie = dir.path() + QStringLiteral("/run.mp4");
        hxtest::writeFile(strMovie, "earlier movie");
        ASSERT_TRUE(hxtest::setFileMode(strMovie, nMode));
        corrtest::LogCapture log;
        const ESTATUS eStatus = window->exportActiveImage(strMovie, false);
        EXPECT_EQ(hxtest::fileMode(strMovie), nMode);
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("run.mp4")});
        if (nMode == 0444) {
            EXPECT_EQ(eStatus, HXS_MOVIE_CREATE_FAILED);
            EXPECT_EQ(hxtest::readFile(strMovie), QByteArray("earlier movie"));
            EXPECT_EQ(log.count(QStringLiteral("Exporting aborted..!"), 16), 1);
        } else {
            EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
            EXPECT_EQ(movietest::decodeMovie(strMovie).frames, 3);
        }
        // The window is usable again after the recording.
        EXPECT_TRUE(window->getExportButton()->isEnabled());
    }
}
