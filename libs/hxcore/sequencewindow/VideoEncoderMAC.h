#pragma once
/// \brief Writes one movie file frame by frame through the FFmpeg libraries (`VideoEncoderMAC`).
///
/// createMovieFile opens the file: the container follows the file name's extension and the video
/// stream uses the container's default video encoder, in planar YUV 4:2:0. encodeImage converts
/// each QImage and encodes it; close flushes the encoder, writes the trailer and frees every
/// FFmpeg object. Frames are numbered 0, 1, 2, ... on a time base of one frame, so a movie of
/// 25 frames at 25 frames a second lasts one second.
///
/// One encoder writes one movie and is used on one thread. It owns its FFmpeg objects; close frees
/// them, and the destructor calls close when the caller did not (a partial file then keeps what
/// was written). close is safe on an encoder that never opened.

#include "hxcore_export.h"

#include <QImage>
#include <QString>

#include <memory>

namespace hxformats {
class CFileBeside;
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVOutputFormat;
struct AVPacket;
struct AVStream;
struct SwsContext;

class HXCORE_EXPORT VideoEncoderMAC {
public:
    VideoEncoderMAC();
    virtual ~VideoEncoderMAC();

    VideoEncoderMAC(const VideoEncoderMAC&) = delete;
    VideoEncoderMAC& operator=(const VideoEncoderMAC&) = delete;

    /// Opens \a strFileName for a movie of \a nWidth x \a nHeight pixels (odd sizes are rounded up
    /// to even, as YUV 4:2:0 needs), \a nBitRateKbit kbit/s, a group of pictures of \a nGop
    /// frames and \a nFrameRate frames a second (25 when not positive). False when any step of
    /// opening fails; the reason is printed and nothing else is written.
    bool createMovieFile(const QString& strFileName, unsigned int nWidth, unsigned int nHeight,
                         unsigned int nBitRateKbit, unsigned int nGop, int nFrameRate);

    /// Encodes the next frame. A picture of another size is cut to the movie's size around its
    /// centre. Nothing happens when the movie is not open.
    void encodeImage(const QImage& oImage);

    /// Flushes the delayed frames, writes the trailer, closes the file and frees everything.
    /// True when an open movie was finished properly; false when there was none or a step failed.
    bool close();

    bool isOpen() const { return m_bHeaderWritten; }
    /// Frames handed to the encoder so far.
    int frameCount() const { return m_nFrameCount; }
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }

private:
    void pushFrame(const QImage& oImage);
    bool writePackets(bool bFlush);
    void finish();
    void free();

    AVFrame* m_pPicture = nullptr;
    AVCodecContext* m_pCodecContext = nullptr;
    SwsContext* m_pScaler = nullptr;
    int m_nFrameCount = 0;
    AVFormatContext* m_pFormatContext = nullptr;
    const AVOutputFormat* m_pOutputFormat = nullptr;
    AVStream* m_pStream = nullptr;
    AVPacket* m_pPacket = nullptr;
    bool m_bFileOpen = false;
    bool m_bHeaderWritten = false;
    bool m_bFailed = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

/// \brief The file a movie export encodes into: a temporary file beside the chosen target, with
/// the target's extension (the container follows it), that takes the target's place only when the
/// movie is finished.
///
/// A failed or cancelled export removes the temporary file and leaves whatever the target held
/// before, an earlier movie of that name included. A read-only target is not replaced: no
/// temporary file is made for it (workPath() is empty). The destructor removes a temporary file
/// that was not committed.
class HXCORE_EXPORT CMovieFileBeside {
public:
    explicit CMovieFileBeside(const QString& strTarget);
    ~CMovieFileBeside();
    CMovieFileBeside(const CMovieFileBeside&) = delete;
    CMovieFileBeside& operator=(const CMovieFileBeside&) = delete;

    /// The path to encode into; empty when no file could be made beside the target.
    QString workPath() const;
    /// Puts the finished movie in the target's place in one step (an earlier file of that name is
    /// replaced and its mode kept); false, with the temporary file removed and the target
    /// untouched, when it fails.
    bool commit();
    /// Removes the temporary file; the target stays as it was.
    void discard();

private:
    std::unique_ptr<hxformats::CFileBeside> m_pFile;
};
