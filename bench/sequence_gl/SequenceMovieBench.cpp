// The movie of a sequence: 17 distinct member pictures, each put through the window's steps
// (RGB32, the right 94 pixels cut off, fast scaling to the frame size) and pushed six times into
// the encoder (102 frames into an MP4 file), at 1920 x 1080 and 512 x 512; against converting the
// same 102 frames from BGR24 to planar YUV 4:2:0 with sws_scale alone.

#include "SequenceBench.h"

#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"
#include "hxcore/sequencewindow/VideoEncoderMAC.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// 17 pictures times 6 pushes give the 102 frames that the completeness check, the counter and the
// frame rate are all worked out from.
constexpr int kPictures = 17;
constexpr int kRepeats = 6;

/// The member pictures as the window captures them for a movie size choice.
const std::vector<QImage>& capturedPictures(int nChoice)
{
    // Filled on the first call for each choice and then shared, so the export and its baseline
    // work on the same pictures. References into a std::map stay valid when the other choice is
    // added later.
    static std::map<int, std::vector<QImage>> cache;
    std::vector<QImage>& pictures = cache[nChoice];
    if (pictures.empty()) {
        const QSize oSize = hxsequence::movieCaptureSize(nChoice);
        for (int i = 0; i < kPictures; ++i) {
            QImage oImage(oSize, QImage::Format_ARGB32_Premultiplied);
            // The integer hue steps run from 0 through 21 up to 338 for the last picture, so they
            // stay below 360 and no two pictures share a colour.
            oImage.fill(QColor::fromHsv(i * 360 / kPictures, 200, 220));
            QPainter oPainter(&oImage);
            oPainter.setPen(Qt::black);
            // A slanted line starts every 37 pixels, and its lower end moves 11 pixels further
            // with each picture, so the line pattern changes as well as the colour.
            for (int x = 0; x < oSize.width(); x += 37)
                oPainter.drawLine(x, 0, (x * 3 + i * 11) % oSize.width(), oSize.height());
            pictures.push_back(oImage);
        }
    }
    return pictures;
}

QImage windowSteps(const QImage& oCaptured, const QSize& oFrame)
{
    QImage oImage = oCaptured.convertToFormat(QImage::Format_RGB32);
    // The cut comes before the scaling, so the 94 pixels are counted at capture size, whatever the
    // frame size is.
    oImage = oImage.copy(0, 0, std::max(0, oImage.width() - 94), oImage.height());
    return oImage.scaled(oFrame, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void BM_MovieExport(benchmark::State& state, int nChoice)
{
    // Fetched ahead of the loop, so drawing the pictures is not part of the measured time.
    const std::vector<QImage>& pictures = capturedPictures(nChoice);
    const QSize oFrame = hxsequence::movieFrameSize(nChoice);
    QTemporaryDir dir;
    const QString strFile = dir.path() + QStringLiteral("/bench.mp4");
    for (auto _ : state) {
        // Each iteration writes a whole movie to the same path with a new encoder, so opening and
        // closing the file are timed too.
        VideoEncoderMAC oEncoder;
        if (!oEncoder.createMovieFile(strFile, unsigned(oFrame.width()), unsigned(oFrame.height()), 1000000, 20, 25)) {
            state.SkipWithError("movie file not opened");
            return;
        }
        for (const QImage& oCaptured : pictures) {
            // The window's steps are timed here, once per picture; the six pushes reuse the
            // result.
            const QImage oImage = windowSteps(oCaptured, oFrame);
            for (int i = 0; i < kRepeats; ++i)
                oEncoder.encodeImage(oImage);
        }
        // A failed close or any count other than 102 ends the case with an error instead of timing
        // a partial movie.
        const int nFrames = oEncoder.frameCount();
        if (!oEncoder.close() || nFrames != kPictures * kRepeats) {
            state.SkipWithError("movie not complete");
            return;
        }
    }
    state.counters["frames"] = kPictures * kRepeats;
}

void BM_MovieConvertBaseline(benchmark::State& state, int nChoice)
{
    const QSize oFrame = hxsequence::movieFrameSize(nChoice);
    const int w = oFrame.width(), h = oFrame.height();
    std::vector<QImage> frames;
    // The window's steps run before the timed loop, unlike in the export. BGR888 has the byte
    // order of AV_PIX_FMT_BGR24.
    for (const QImage& oCaptured : capturedPictures(nChoice))
        frames.push_back(windowSteps(oCaptured, oFrame).convertToFormat(QImage::Format_BGR888));
    // Source and target sizes are equal, so only the pixel format changes.
    SwsContext* pContext = sws_getContext(w, h, AV_PIX_FMT_BGR24, w, h, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                                          nullptr, nullptr);
    uint8_t* pPlanes[4] = {nullptr};
    int nLines[4] = {0};
    if (!pContext || av_image_alloc(pPlanes, nLines, w, h, AV_PIX_FMT_YUV420P, 32) < 0) {
        state.SkipWithError("no converter");
        sws_freeContext(pContext);
        return;
    }
    for (auto _ : state) {
        for (const QImage& oFrameImage : frames) {
            const uint8_t* pSource[1] = {oFrameImage.constBits()};
            const int nSourceLine[1] = {int(oFrameImage.bytesPerLine())};
            for (int i = 0; i < kRepeats; ++i)
                sws_scale(pContext, pSource, nSourceLine, 0, h, pPlanes, nLines);
        }
        benchmark::DoNotOptimize(pPlanes[0][0]);
    }
    // av_image_alloc puts all planes into one buffer that starts at the first pointer, so this
    // single call frees them all.
    av_freep(&pPlanes[0]);
    sws_freeContext(pContext);
}

} // namespace

namespace sequencebench {

void registerMovieBenchmarks()
{
    const auto ms = benchmark::kMillisecond;
    // These names are the keys under which Collector stores the times; the ratio table in main and
    // printMovieFrameRates look them up by the same text.
    benchmark::RegisterBenchmark("MovieExport1080", BM_MovieExport, 2)->Unit(ms);
    benchmark::RegisterBenchmark("MovieConvertBaseline1080", BM_MovieConvertBaseline, 2)->Unit(ms);
    benchmark::RegisterBenchmark("MovieExport512", BM_MovieExport, 1)->Unit(ms);
    benchmark::RegisterBenchmark("MovieConvertBaseline512", BM_MovieConvertBaseline, 1)->Unit(ms);
}

void printMovieFrameRates(Collector& reporter)
{
    for (const char* pszCase : {"MovieExport1080", "MovieExport512"}) {
        // One iteration is a whole movie, so 25 frames/s means at most 102000 / 25 = 4080 ms. A
        // case that did not run reads as 0 and prints nothing.
        const double dMs = reporter.times[pszCase];
        if (dMs > 0)
            std::printf("%s: %.1f frames/s (target >= 25: %s)\n", pszCase, 1000.0 * kPictures * kRepeats / dMs,
                        1000.0 * kPictures * kRepeats / dMs >= 25.0 ? "met" : "NOT met");
    }
}

} // namespace sequencebench
