// Movies written through the real FFmpeg libraries and read back with libavformat: containers by
// extension, frame count and size, 25 frames a second timing, one-frame movies, odd sizes, and
// the movie types offered to users.

#include "hxcore/sequencewindow/CHXSMovieExporter.h"
#include "hxcore/sequencewindow/VideoEncoderMAC.h"

#include "MovieTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

struct MovieProbe : movietest::DecodedMovie {
    std::vector<QColor> centres; ///< the centre pixel of each decoded frame, in decoding order
};

// The centre pixel of a decoded 4:2:0 frame as RGB (ITU-R BT.601, limited range); invalid for
// other layouts.
QColor centreColour(const AVFrame* pFrame)
{
    if (pFrame->format != AV_PIX_FMT_YUV420P && pFrame->format != AV_PIX_FMT_YUVJ420P)
        return QColor();
    const int x = pFrame->width / 2;
    const int y = pFrame->height / 2;
    const double Y = pFrame->data[0][y * pFrame->linesize[0] + x];
    const double U = pFrame->data[1][(y / 2) * pFrame->linesize[1] + x / 2] - 128.0;
    const double V = pFrame->data[2][(y / 2) * pFrame->linesize[2] + x / 2] - 128.0;
    const double L = 1.164 * (Y - 16.0);
    auto clamp = [](double v) { return std::clamp(static_cast<int>(v + 0.5), 0, 255); };
    return QColor(clamp(L + 1.596 * V), clamp(L - 0.813 * V - 0.391 * U), clamp(L + 2.018 * U));
}

MovieProbe probeMovie(const QString& path)
{
    MovieProbe probe;
    static_cast<movietest::DecodedMovie&>(probe) = movietest::decodeMovie(
        path, [&probe](const AVFrame* pFrame) { probe.centres.push_back(centreColour(pFrame)); });
    return probe;
}

QImage frameImage(int width, int height, int index)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 13) % 360, 200, 200));
    QPainter painter(&image);
    painter.fillRect(index % width, 0, 4, height, Qt::white);
    return image;
}

bool writeMovie(const QString& path, int width, int height, int frames)
{
    VideoEncoderMAC encoder;
    if (!encoder.createMovieFile(path, width, height, 1000000, 20, 25))
        return false;
    for (int i = 0; i < frames; ++i)
        encoder.encodeImage(frameImage(encoder.width(), encoder.height(), i));
    return encoder.close();
}

} // namespace

TEST(MovieEncoder, TwentyFiveFrames_LastOneSecondInEveryOfferedContainer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& extension : CHXSMovieExporter::getExtensionList()) {
        const QString path = dir.filePath(QStringLiteral("run.") + extension);
        ASSERT_TRUE(writeMovie(path, 64, 48, 25)) << extension.toStdString();
        const MovieProbe probe = probeMovie(path);
        ASSERT_TRUE(probe.opened) << extension.toStdString();
        EXPECT_EQ(probe.videoStreams, 1);
        EXPECT_EQ(probe.width, 64);
        EXPECT_EQ(probe.height, 48);
        EXPECT_EQ(probe.frames, 25) << extension.toStdString();
        if (extension != QLatin1String("mpg")) {
            // The program stream of MPEG-1 carries no reliable duration; the others do.
            EXPECT_NEAR(probe.durationSeconds, 1.0, 0.05) << extension.toStdString();
        }
        ASSERT_GE(probe.frameStarts.size(), 10u);
        // The tenth frame starts 9/25 s after the first.
        EXPECT_NEAR(probe.frameStarts[9] - probe.frameStarts[0], 0.36, 0.005) << extension.toStdString();
    }
}

TEST(MovieEncoder, FrameColours_ComeBackFromEveryPictureFormat)
{
    const QColor colours[] = {QColor(220, 40, 40), QColor(40, 200, 60), QColor(50, 60, 210)};
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888,
                                      QImage::Format_ARGB32_Premultiplied};
    QTemporaryDir dir;
    for (QImage::Format format : formats) {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QStringLiteral("colours%1.mp4").arg(int(format)));
        {
            VideoEncoderMAC encoder;
            ASSERT_TRUE(encoder.createMovieFile(path, 64, 48, 1000000, 20, 25));
            for (const QColor& colour : colours) {
                QImage image(64, 48, format);
                image.fill(colour);
                encoder.encodeImage(image);
            }
            ASSERT_TRUE(encoder.close());
        }
        const MovieProbe probe = probeMovie(path);
        ASSERT_EQ(probe.centres.size(), std::size(colours));
        for (size_t i = 0; i < probe.centres.size(); ++i) {
            const QColor got = probe.centres[i];
            ASSERT_TRUE(got.isValid());
            EXPECT_NEAR(got.red(), colours[i].red(), 24) << i;
            EXPECT_NEAR(got.green(), colours[i].green(), 24) << i;
            EXPECT_NEAR(got.blue(), colours[i].blue(), 24) << i;
        }
    }
}

TEST(MovieEncoder, UpperCaseExtensionAndCjkFolder_Record)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("实验 Données"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/RUN.MP4");
    ASSERT_TRUE(writeMovie(path, 32, 32, 3));
    const MovieProbe probe = probeMovie(path);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.frames, 3);
}

TEST(MovieEncoder, OneFrameMovie_IsValid)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.mov"));
    ASSERT_TRUE(writeMovie(path, 40, 30, 1));
    const MovieProbe probe = probeMovie(path);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.frames, 1);
}

TEST(MovieEncoder, OddSizeAndOtherFrameSizes_ComeOutEvenAtTheMovieSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.mp4"));
    VideoEncoderMAC encoder;
    ASSERT_TRUE(encoder.createMovieFile(path, 33, 21, 1000000, 20, 25));
    EXPECT_EQ(encoder.width(), 34);
    EXPECT_EQ(encoder.height(), 22);
    encoder.encodeImage(frameImage(34, 22, 0));
    encoder.encodeImage(frameImage(50, 40, 1)); // cut to the movie's size
    encoder.encodeImage(frameImage(10, 10, 2)); // smaller: padded by the cut
    EXPECT_EQ(encoder.frameCount(), 3);
    ASSERT_TRUE(encoder.close());
    const MovieProbe probe = probeMovie(path);
    EXPECT_EQ(probe.width, 34);
    EXPECT_EQ(probe.height, 22);
    EXPECT_EQ(probe.frames, 3);
}

TEST(MovieEncoder, UnknownContainerOrNeverOpened_FailsSafely)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("movie.nosuchcontainer"));
    VideoEncoderMAC encoder;
    EXPECT_FALSE(encoder.createMovieFile(path, 32, 32, 1000, 20, 25));
    encoder.encodeImage(frameImage(32, 32, 0));
    EXPECT_EQ(encoder.frameCount(), 0);
    EXPECT_FALSE(encoder.close());
    EXPECT_FALSE(QFile::exists(path));

    VideoEncoderMAC never;
    EXPECT_FALSE(never.close());
    EXPECT_FALSE(never.close());
}

TEST(MovieExporter, OffersMovMp4MpgAndNeverAvi)
{
    CHXSMovieExporter exporter;
    EXPECT_EQ(exporter.extensions(), QStringList({"mov", "mp4", "mpg"}));
    EXPECT_EQ(exporter.filters(),
              QStringList({"QuickTime Movie (*.mov)", "MPEG-4 Movie (*.mp4)", "MPG Movie (*.mpg)"}));
    EXPECT_EQ(exporter.currentMovieType(), 0u);
    EXPECT_EQ(exporter.getFFMpegExporter(), nullptr);
    const sMovieTypes types = CHXSMovieExporter::populateMovieTypes();
    EXPECT_FALSE(types.lstExtensions.contains(QStringLiteral("avi")));
}

namespace {

/// A file of that name as an earlier export left it.
bool writeEarlierMovie(const QString& path)
{
    QFile earlier(path);
    return earlier.open(QIODevice::WriteOnly) && earlier.write("earlier movie") == 13;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(MovieFileBeside, FinishedMovie_ReplacesTheEarlierFileAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/spin.mp4");
    ASSERT_TRUE(writeEarlierMovie(target));

    QString work;
    {
        CMovieFileBeside file(target);
        work = file.workPath();
        ASSERT_FALSE(work.isEmpty());
        EXPECT_TRUE(work.endsWith(QLatin1String(".mp4"))) << "the container follows the extension";
        VideoEncoderMAC encoder;
        ASSERT_TRUE(encoder.createMovieFile(work, 32, 32, 1000000, 20, 25));
        QImage frame(32, 32, QImage::Format_RGB32);
        frame.fill(Qt::red);
        encoder.encodeImage(frame);
        ASSERT_TRUE(encoder.close());
        // The earlier movie stays whole until the new one is finished.
        EXPECT_EQ(contentOf(target), QByteArray("earlier movie"));
        ASSERT_TRUE(file.commit());
    }
    EXPECT_FALSE(QFile::exists(work));
    EXPECT_EQ(movietest::decodeMovie(target).frames, 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(MovieFileBeside, FailedOrCancelledMovie_EarlierFileKeptTemporaryFileRemoved)
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/spin.mov");
    ASSERT_TRUE(writeEarlierMovie(target));
    for (bool explicitDiscard : {true, false}) {
        CMovieFileBeside file(target);
        ASSERT_FALSE(file.workPath().isEmpty());
        VideoEncoderMAC encoder;
        ASSERT_TRUE(encoder.createMovieFile(file.workPath(), 32, 32, 1000000, 20, 25));
        encoder.close();
        if (explicitDiscard)
            file.discard();
        // Otherwise the file goes out of scope without a commit.
    }
    EXPECT_EQ(contentOf(target), QByteArray("earlier movie"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("spin.mov")});
}
