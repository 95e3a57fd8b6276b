/*
 * Encodes a series of QImages into one video stream inside a container file, and wraps the
 * temporary file that a finished movie is moved from. Opening builds the container, stream and
 * codec context, opens the file and writes the header; from then on m_bHeaderWritten lets frames
 * in. Each image goes from encodeImage through pushFrame, which converts and sends it, to
 * writePackets, which moves finished packets into the file. Closing drains the encoder, writes the
 * trailer and releases everything, while m_bFailed carries write errors to the result of close.
 */
#include "hxcore/sequencewindow/VideoEncoderMAC.h"

#include "hxformats/common/FileBeside.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <climits>
#include <cstdio>

namespace {

void printLine(const char* pszText)
{
    std::printf("%s\n", pszText);
    std::fflush(stdout);
}

void printLine(const char* pszText, int nError)
{
    std::printf("%s%d\n", pszText, nError);
    std::fflush(stdout);
}

} // namespace

VideoEncoderMAC::VideoEncoderMAC() = default;

VideoEncoderMAC::~VideoEncoderMAC()
{
    close();
}

bool VideoEncoderMAC::createMovieFile(const QString& strFileName, unsigned int nWidth, unsigned int nHeight,
                                      unsigned int nBitRateKbit, unsigned int nGop, int nFrameRate)
{
    // A failed attempt can leave partly built objects in the members; a further call is then
    // refused until close has freed them.
    if (m_pFormatContext || m_pCodecContext) {
        // One encoder writes one movie.
        return false;
    }
    const QByteArray oName = strFileName.toUtf8();
    // 1919 becomes 1920 and 1920 stays. Zero stays zero and is refused below; the upper limit is
    // itself even, so rounding can't carry a size past it.
    m_nWidth = static_cast<int>(nWidth + (nWidth % 2));
    m_nHeight = static_cast<int>(nHeight + (nHeight % 2));
    if (m_nWidth <= 0 || m_nHeight <= 0 || nWidth > 16384 || nHeight > 16384) {
        printLine("can't create codec context");
        return false;
    }
    const int nRate = nFrameRate > 0 ? nFrameRate : 25;

    m_pOutputFormat = av_guess_format(nullptr, oName.constData(), nullptr);
    if (!m_pOutputFormat) {
        printLine("can't create output format");
        return false;
    }
    if (avformat_alloc_output_context2(&m_pFormatContext, m_pOutputFormat, nullptr, oName.constData()) < 0
        || !m_pFormatContext) {
        printLine("can't create output context");
        return false;
    }
    const AVCodec* pCodec = avcodec_find_encoder(m_pOutputFormat->video_codec);
    if (!pCodec) {
        printLine("can't create codec");
        return false;
    }
    m_pStream = avformat_new_stream(m_pFormatContext, nullptr);
    if (!m_pStream) {
        printLine("can't find format");
        return false;
    }
    m_pCodecContext = avcodec_alloc_context3(pCodec);
    if (!m_pCodecContext) {
        printLine("can't create codec context");
        return false;
    }

    AVCodecParameters* pParameters = m_pStream->codecpar;
    pParameters->codec_type = AVMEDIA_TYPE_VIDEO;
    pParameters->codec_id = m_pOutputFormat->video_codec;
    pParameters->width = m_nWidth;
    pParameters->height = m_nHeight;
    pParameters->format = AV_PIX_FMT_YUV420P;
    // The product is formed in 64 bits: 8000 kbit gives 8,000,000, while 2,147,484 kbit would pass
    // INT_MAX and is held there.
    const long long nBitRate = static_cast<long long>(nBitRateKbit) * 1000LL;
    pParameters->bit_rate = nBitRate > INT_MAX ? INT_MAX : nBitRate;
    avcodec_parameters_to_context(m_pCodecContext, pParameters);

    // One tick of the time base per frame; packets are rescaled to the stream's own base.
    m_pCodecContext->time_base = AVRational{1, nRate};
    m_pCodecContext->framerate = AVRational{nRate, 1};
    m_pCodecContext->max_b_frames = 2;
    m_pCodecContext->gop_size = static_cast<int>(nGop);
    m_pCodecContext->pix_fmt = AV_PIX_FMT_YUV420P;
    // The codec chooses its own number of threads: a movie of large frames is encoded on every
    // processor instead of one.
    m_pCodecContext->thread_count = 0;
    m_pStream->time_base = m_pCodecContext->time_base;
    if (m_pCodecContext->codec_id == AV_CODEC_ID_H264 || m_pCodecContext->codec_id == AV_CODEC_ID_HEVC)
        av_opt_set(m_pCodecContext->priv_data, "preset", "ultrafast", 0);
    // Containers such as MP4 and QuickTime keep the codec set-up in their header.
    if (m_pOutputFormat->flags & AVFMT_GLOBALHEADER)
        m_pCodecContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    // The settings above have to be in place by now, since the encoder reads them as it opens and,
    // with the global header flag, builds its set-up data here.
    int nError = avcodec_open2(m_pCodecContext, pCodec, nullptr);
    if (nError < 0) {
        printLine("Failed to open codec", nError);
        return false;
    }
    // Hands the opened encoder's values, set-up data included, back to the stream, from which
    // avformat_write_header takes them.
    avcodec_parameters_from_context(m_pStream->codecpar, m_pCodecContext);

    // Formats with AVFMT_NOFILE do their own input and output; m_bFileOpen then stays false and
    // free closes nothing.
    if (!(m_pOutputFormat->flags & AVFMT_NOFILE)) {
        nError = avio_open(&m_pFormatContext->pb, oName.constData(), AVIO_FLAG_WRITE);
        if (nError < 0) {
            printLine("Failed to open file", nError);
            return false;
        }
        m_bFileOpen = true;
    }
    nError = avformat_write_header(m_pFormatContext, nullptr);
    if (nError < 0) {
        printLine("Failed to write header", nError);
        return false;
    }
    m_bHeaderWritten = true;
    av_dump_format(m_pFormatContext, 0, oName.constData(), 1);
    return true;
}

void VideoEncoderMAC::encodeImage(const QImage& oImage)
{
    if (!m_bHeaderWritten || oImage.isNull())
        return;
    if (oImage.width() == m_nWidth && oImage.height() == m_nHeight) {
        pushFrame(oImage);
        return;
    }
    // Frames of another size are cut to the movie's size around their centre.
    const int nX = (oImage.width() - m_nWidth) / 2;
    // The division drops a half towards zero: a frame 1079 high in a 1080 movie starts at 0 and
    // gains a row of zero pixels at the bottom, while one 1084 high loses two rows at each end.
    const int nY = (oImage.height() - m_nHeight) / 2;
    pushFrame(oImage.copy(nX, nY, m_nWidth, m_nHeight));
}

// Expects an image of exactly the movie's size, as encodeImage provides. The picture and the
// scaler are made on first use and kept; a failed allocation is tried again with the next frame.
void VideoEncoderMAC::pushFrame(const QImage& oImage)
{
    if (!m_pPicture) {
        m_pPicture = av_frame_alloc();
        if (!m_pPicture) {
            printLine("Failed to allocate picture", AVERROR(ENOMEM));
            return;
        }
        m_pPicture->format = AV_PIX_FMT_YUV420P;
        m_pPicture->width = m_pCodecContext->width;
        m_pPicture->height = m_pCodecContext->height;
        const int nError = av_frame_get_buffer(m_pPicture, 32);
        if (nError < 0) {
            printLine("Failed to allocate picture", nError);
            av_frame_free(&m_pPicture);
            return;
        }
    }
    if (!m_pScaler) {
        // 32-bit pictures go to the scaler as they are laid out in memory (AV_PIX_FMT_RGB32 is
        // QImage::Format_RGB32 on either byte order), without a conversion to 24 bits first.
        m_pScaler = sws_getContext(m_pCodecContext->width, m_pCodecContext->height, AV_PIX_FMT_RGB32,
                                   m_pCodecContext->width, m_pCodecContext->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                   nullptr, nullptr, nullptr);
        if (!m_pScaler)
            return;
    }
    // The encoder may still hold the buffer of an earlier frame, for instance while it waits for
    // B-frames. The picture then gets a new buffer, so the new pixels don't overwrite a frame not
    // yet encoded.
    if (av_frame_make_writable(m_pPicture) < 0)
        return;
    const QImage oRgb = oImage.format() == QImage::Format_RGB32 ? oImage : oImage.convertToFormat(QImage::Format_RGB32);
    const uint8_t* pSource[1] = {oRgb.constBits()};
    const int nSourceStride[1] = {static_cast<int>(oRgb.bytesPerLine())};
    sws_scale(m_pScaler, pSource, nSourceStride, 0, m_pCodecContext->height, m_pPicture->data, m_pPicture->linesize);

    m_pPicture->pts = m_nFrameCount;
    ++m_nFrameCount;
    const int nError = avcodec_send_frame(m_pCodecContext, m_pPicture);
    if (nError < 0) {
        printLine("Failed to send frame", nError);
        return;
    }
    writePackets(false);
}

bool VideoEncoderMAC::writePackets(bool bFlush)
{
    if (!m_pPacket) {
        m_pPacket = av_packet_alloc();
        if (!m_pPacket)
            return false;
    }
    for (;;) {
        const int nError = avcodec_receive_packet(m_pCodecContext, m_pPacket);
        if (nError == AVERROR(EAGAIN) || nError == AVERROR_EOF)
            return true;
        if (nError < 0)
            return !bFlush;
        // Every frame lasts one tick; without a duration the containers' edit lists end before the
        // last frame, which players then drop.
        if (m_pPacket->duration <= 0)
            m_pPacket->duration = 1;
        // Time stamps and duration are converted together, so the duration has to be in codec
        // ticks by now. From 1/25 to a stream base of 1/1000, pts 3 becomes 120 and duration 1
        // becomes 40.
        av_packet_rescale_ts(m_pPacket, m_pCodecContext->time_base, m_pStream->time_base);
        m_pPacket->stream_index = m_pStream->index;
        // A write error is noted and the loop goes on, so the encoder is still emptied; close
        // reports the failure.
        if (av_interleaved_write_frame(m_pFormatContext, m_pPacket) < 0)
            m_bFailed = true;
        av_packet_unref(m_pPacket);
    }
}

bool VideoEncoderMAC::close()
{
    // Read before finish and free, which clear the flag; m_bFailed is read after them, since both
    // can set it.
    const bool bWasOpen = m_bHeaderWritten;
    if (m_bHeaderWritten)
        finish();
    free();
    return bWasOpen && !m_bFailed;
}

void VideoEncoderMAC::finish()
{
    // The null frame tells the encoder that no input follows, so it gives out the frames it held
    // back. The trailer has to come after their packets.
    if (avcodec_send_frame(m_pCodecContext, nullptr) >= 0)
        writePackets(true);
    if (av_write_trailer(m_pFormatContext) < 0)
        m_bFailed = true;
    m_bHeaderWritten = false;
}

void VideoEncoderMAC::free()
{
    if (m_bFileOpen && m_pFormatContext) {
        // Closing writes out what is still buffered, so an error here counts as a failed movie. It
        // comes before avformat_free_context, which doesn't close pb.
        const int nError = avio_closep(&m_pFormatContext->pb);
        if (nError < 0) {
            printLine("Failed to close file", nError);
            m_bFailed = true;
        }
        m_bFileOpen = false;
    }
    if (m_pPacket)
        av_packet_free(&m_pPacket);
    if (m_pPicture)
        av_frame_free(&m_pPicture);
    if (m_pCodecContext)
        avcodec_free_context(&m_pCodecContext);
    if (m_pFormatContext) {
        avformat_free_context(m_pFormatContext);
        m_pFormatContext = nullptr;
    }
    if (m_pScaler) {
        sws_freeContext(m_pScaler);
        m_pScaler = nullptr;
    }
    // The stream went with the format context and the output format belongs to the library, so
    // both pointers are only cleared.
    m_pStream = nullptr;
    m_pOutputFormat = nullptr;
    m_bHeaderWritten = false;
}

CMovieFileBeside::CMovieFileBeside(const QString& strTarget)
    : m_pFile(std::make_unique<hxformats::CFileBeside>(strTarget))
{
}

// Defined here because std::unique_ptr needs the complete CFileBeside to delete it, and the header
// only declares that class.
CMovieFileBeside::~CMovieFileBeside() = default;

QString CMovieFileBeside::workPath() const
{
    return m_pFile->path();
}

// The encoder has to be closed first: until then the trailer and buffered data are not in the
// file.
bool CMovieFileBeside::commit()
{
    return m_pFile->commit();
}

void CMovieFileBeside::discard()
{
    m_pFile->discard();
}
