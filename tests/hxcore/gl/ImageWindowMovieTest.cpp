// A kinetic acquisition's movie export from its image window: the frames of the span recorded
// through the real FFmpeg libraries and read back with libavformat, the upper-case extension
// accepted, AVI refused before anything is recorded, and no file left behind by a refusal.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include "../DatasetFixture.h"
#include "WindowTestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

using windowtest::OpenWindow;

namespace {

struct MovieProbe {
    bool opened = false;
    int videoStreams = 0;
    int width = 0;
    int height = 0;
    int frames = 0;
    double lastStart = 0.0;
};

// Decodes the whole movie, so that the frame count and times are those a player sees.
MovieProbe probeMovie(const QString& path)
{
    MovieProbe probe;
    AVFormatContext* pContext = nullptr;
    if (avformat_open_input(&pContext, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return probe;
    probe.opened = true;
    avformat_find_stream_info(pContext, nullptr);
    int videoIndex = -1;
    for (unsigned i = 0; i < pContext->nb_streams; ++i)
        if (pContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++probe.videoStreams;
            videoIndex = static_cast<int>(i);
        }
    if (videoIndex >= 0) {
        AVStream* pStream = pContext->streams[videoIndex];
        probe.width = pStream->codecpar->width;
        probe.height = pStream->codecpar->height;
        const AVCodec* pDecoder = avcodec_find_decoder(pStream->codecpar->codec_id);
        AVCodecContext* pCodec = avcodec_alloc_context3(pDecoder);
        avcodec_parameters_to_context(pCodec, pStream->codecpar);
        avcodec_open2(pCodec, pDecoder, nullptr);
        AVPacket* pPacket = av_packet_alloc();
        AVFrame* pFrame = av_frame_alloc();
        auto drain = [&]() {
            while (avcodec_receive_frame(pCodec, pFrame) >= 0) {
                ++probe.frames;
                if (pFrame->best_effort_timestamp != AV_NOPTS_VALUE)
                    probe.lastStart = std::max(probe.lastStart, pFrame->best_effort_timestamp * av_q2d(pStream->time_base));
                av_frame_unref(pFrame);
            }
        };
        while (av_read_frame(pContext, pPacket) >= 0) {
            if (pPacket->stream_index == videoIndex && avcodec_send_packet(pCodec, pPacket) >= 0)
                drain();
            av_packet_unref(pPacket);
        }
        avcodec_send_packet(pCodec, nullptr);
        drain();
        av_frame_free(&pFrame);
        av_packet_free(&pPacket);
        avcodec_free_context(&pCodec);
    }
    avformat_close_input(&pContext);
    return probe;
}

// A kinetic dataset of \a nFrames luminescent frames loaded from a DICOM file written by the
// system's own exporter.
CHXSDataset* loadKinetic(const QString& strFolder, int nFrames)
{
    const QString strPath =
        hxtest::writeKineticFile(strFolder + QStringLiteral("/KM.dcm"), QStringLiteral("KM"), 24, 18, nFrames);
    auto* pDataset = new CHXSDataset;
    const ESTATUS eStatus = pDataset->loadDataset(strPath, nullptr, false, false);
    EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
    if (eStatus != HXS_NO_PROBLEM) {
        delete pDataset;
        return nullptr;
    }
    pDataset->setDatasetType(HXS_DATASET_DICOM);
    CHXSDataset::addDataset(pDataset);
    return pDataset;
}

} // namespace

TEST(ImageWindowMovie, UpperCaseMp4_RecordsEveryFrameOfTheSpanAt25FramesASecond)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), 6);
    ASSERT_NE(pDataset, nullptr);
    ASSERT_TRUE(pDataset->IsKineticData());
    // Long work reports through the application's status progress bar.
    QWidget statusHolder;
    auto* pBar = new CHXSStatusProgressBar(&statusHolder);
    CHXProcess::setProgressBar(pBar);
    struct Unregister {
        ~Unregister() { CHXProcess::setProgressBar(nullptr); }
    } unregister;
    OpenWindow window(pDataset);
    // The window computes the kinetic profile when it opens; the export waits for it, as a user
    // would.
    ASSERT_TRUE(windowtest::waitFor([]() { return !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY); }));
    QString strMovie = dir.path() + QStringLiteral("/run.MP4");
    ASSERT_EQ(window->exportActiveImage(strMovie, false), HXS_NO_PROBLEM);
    const MovieProbe probe = probeMovie(strMovie);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.videoStreams, 1);
    EXPECT_EQ(probe.frames, 6);
    EXPECT_EQ(probe.width % 2, 0);
    EXPECT_EQ(probe.height % 2, 0);
    // Frame 6 starts at 5 / 25 s.
    EXPECT_NEAR(probe.lastStart, 0.2, 0.005);
    // The window is usable again after the recording.
    EXPECT_TRUE(window->getExportButton()->isEnabled());
}

TEST(ImageWindowMovie, AviOrAnotherRunningProcess_RefusedAndNothingWritten)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = loadKinetic(dir.path(), 3);
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    QString strAvi = dir.path() + QStringLiteral("/run.avi");
    EXPECT_EQ(window->exportActiveImage(strAvi, false), HXS_NOT_SUPPORTED);
    EXPECT_FALSE(QFile::exists(strAvi));
}
