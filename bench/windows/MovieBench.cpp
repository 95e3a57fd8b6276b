// Recording a kinetic movie: 100 frames of 1024 x 1024 pictures converted to the movie's RGB32
// frames, scaled to the (even) movie size and encoded into an MP4 file, against the libswscale
// conversion of the same frames to planar YUV 4:2:0 alone, in the same run. After the run the
// ratio and the frames per second of the recording are printed.

#include "HxBench.h"

#include "hxcore/sequencewindow/VideoEncoderMAC.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The size must stay even, because YUV 4:2:0 halves the chroma planes in both directions, here to
// 512 x 512.
constexpr int kSize = 1024;
constexpr int kFrames = 100;

// Frames that differ from each other, as the frames of a kinetic run do.
const std::vector<QImage>& frames()
{
    // All pictures stay in memory at 4 bytes a pixel: 100 frames of 4 MiB are 400 MiB.
    static const std::vector<QImage> lst = [] {
        std::vector<QImage> out;
        for (int f = 0; f < kFrames; ++f) {
            QImage img(kSize, kSize, QImage::Format_ARGB32);
            for (int y = 0; y < kSize; ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < kSize; ++x) {
                    // The wave stays within 127 +- 120, that is 7 to 247, so v needs no clamping,
                    // while green and blue wrap through the mask. From frame to frame the pattern
                    // moves 3 pixels left and 2 pixels down.
                    const int v = static_cast<int>(127.0 + 120.0 * std::sin((x + 3 * f) * 0.02) * std::cos((y - 2 * f) * 0.017));
                    line[x] = qRgb(v, (v + x) & 0xff, (255 - v + y) & 0xff);
                }
            }
            out.push_back(img);
        }
        return out;
    }();
    return lst;
}

void BM_MovieRecording(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/movie.mp4");
    for (auto _ : state) {
        // Each iteration writes a whole movie to the same path with a new encoder, so opening and
        // closing the file count in the time.
        VideoEncoderMAC encoder;
        if (!encoder.createMovieFile(file, kSize, kSize, 1000000, 20, 25)) {
            state.SkipWithError("the movie did not open");
            return;
        }
        for (const QImage& picture : frames())
            encoder.encodeImage(picture.convertToFormat(QImage::Format_RGB32)
                                    .scaled(kSize, kSize, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation));
        if (!encoder.close()) {
            state.SkipWithError("the movie did not close");
            return;
        }
    }
    // The rate divides all recorded frames by the elapsed time: 3 iterations are 300 frames.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

void BM_SwscaleBaseline(benchmark::State& state)
{
    // Format_ARGB32 stores a 32-bit word, which on a little-endian machine lies in memory as blue,
    // green, red, alpha, hence BGRA. Source and target sizes are equal, so only the colour format
    // changes.
    SwsContext* ctx = sws_getContext(kSize, kSize, AV_PIX_FMT_BGRA, kSize, kSize, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                     nullptr, nullptr, nullptr);
    uint8_t* planes[4] = {};
    int strides[4] = {};
    if (!ctx || av_image_alloc(planes, strides, kSize, kSize, AV_PIX_FMT_YUV420P, 32) < 0) {
        state.SkipWithError("no scaler");
        return;
    }
    for (auto _ : state) {
        for (const QImage& picture : frames()) {
            const uint8_t* src[1] = {picture.constBits()};
            const int srcStride[1] = {static_cast<int>(picture.bytesPerLine())};
            sws_scale(ctx, src, srcStride, 0, kSize, planes, strides);
            benchmark::DoNotOptimize(planes[0]);
        }
    }
    // av_image_alloc puts all planes into one buffer, so freeing the first pointer releases them
    // all.
    av_freep(&planes[0]);
    sws_freeContext(ctx);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name when the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Set after the application object, because Qt's constructor can take the locale from the
    // environment, and a decimal comma would then appear in printed numbers.
    std::setlocale(LC_NUMERIC, "C");
    auto busy = hxbench::takeBusyOption(argc, argv);
    // Generates the pictures now, so that neither benchmark includes it.
    frames();
    benchmark::RegisterBenchmark("MovieRecording", BM_MovieRecording)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("SwscaleBaseline", BM_SwscaleBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    hxbench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.times["SwscaleBaseline"];
    const double movie = reporter.times["MovieRecording"];
    // A benchmark that did not run has no positive time, and then no ratio is printed. Both times
    // are in milliseconds: 2000 ms for a movie would be 100 * 1000 / 2000 = 50 frames a second.
    if (baseline > 0 && movie > 0)
        std::printf("MovieRecording / SwscaleBaseline: %.2f (%.1f ms / %.1f ms), %.1f frames a second\n",
                    movie / baseline, movie, baseline, kFrames * 1000.0 / movie);
    benchmark::Shutdown();
    return 0;
}
