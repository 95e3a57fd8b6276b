// Movies read back for the movie tests: the whole movie decoded with libavcodec, so that the
// frame count and times are those a player sees.

#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

namespace movietest {

struct DecodedMovie {
    bool opened = false;
    int videoStreams = 0;
    int width = 0;
    int height = 0;
    double frameRate = 0.0;       ///< the stream's average frame rate
    double durationSeconds = 0.0; ///< the stream's duration, else the container's
    int frames = 0;               ///< frames decoded
    std::vector<double> frameStarts; ///< presentation times in seconds, ascending
    QString codec;
};

/// Decodes the (last) video stream of the movie at \a path; \a onFrame sees every decoded frame,
/// in decoding order.
inline DecodedMovie decodeMovie(const QString& path, const std::function<void(const AVFrame*)>& onFrame = {})
{
    DecodedMovie movie;
    AVFormatContext* pContext = nullptr;
    if (avformat_open_input(&pContext, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return movie;
    movie.opened = true;
    avformat_find_stream_info(pContext, nullptr);
    int videoIndex = -1;
    for (unsigned i = 0; i < pContext->nb_streams; ++i)
        if (pContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++movie.videoStreams;
            videoIndex = static_cast<int>(i);
        }
    if (videoIndex >= 0) {
        AVStream* pStream = pContext->streams[videoIndex];
        movie.width = pStream->codecpar->width;
        movie.height = pStream->codecpar->height;
        movie.frameRate = av_q2d(pStream->avg_frame_rate);
        movie.codec = QString::fromLatin1(avcodec_get_name(pStream->codecpar->codec_id));
        const AVCodec* pDecoder = avcodec_find_decoder(pStream->codecpar->codec_id);
        AVCodecContext* pCodec = avcodec_alloc_context3(pDecoder);
        avcodec_parameters_to_context(pCodec, pStream->codecpar);
        avcodec_open2(pCodec, pDecoder, nullptr);
        AVPacket* pPacket = av_packet_alloc();
        AVFrame* pFrame = av_frame_alloc();
        auto drain = [&]() {
            while (avcodec_receive_frame(pCodec, pFrame) >= 0) {
                ++movie.frames;
                if (onFrame)
                    onFrame(pFrame);
                if (pFrame->best_effort_timestamp != AV_NOPTS_VALUE)
                    movie.frameStarts.push_back(pFrame->best_effort_timestamp * av_q2d(pStream->time_base));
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
        std::sort(movie.frameStarts.begin(), movie.frameStarts.end());
        if (pStream->duration != AV_NOPTS_VALUE && pStream->duration > 0)
            movie.durationSeconds = pStream->duration * av_q2d(pStream->time_base);
        else if (pContext->duration != AV_NOPTS_VALUE)
            movie.durationSeconds = pContext->duration / double(AV_TIME_BASE);
    }
    avformat_close_input(&pContext);
    return movie;
}

} // namespace movietest
