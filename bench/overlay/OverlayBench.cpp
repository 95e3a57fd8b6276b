// Recomposition of the overlay after one opacity step: ten 1024² images in their colour tables
// blended one after the other over a 2048² photograph through two overlay images in turn, as the
// overlay window does it without the calibrations. Baseline in the same run: copying the ten
// 2048² RGBA buffers.

#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kImages = 10;
constexpr int kImageSide = 1024;
constexpr int kPhotoSide = 2048;

// A diagonal ramp that wraps at 4096, so values run from 0 to 4095. The seed sets the slope along
// x: with seed 99, the pixel at x = 50, y = 0 gets 5000 % 4096 = 904. The statistics are refreshed
// at the end because the pixels are written through the raw pointer.
CILImage gradient(int nSide, int nSeed)
{
    CILImage image;
    image.InitWithType(HXS_DT_FLOAT, nSide, nSide);
    auto* pixels = static_cast<float*>(image.get_data());
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x)
            pixels[static_cast<size_t>(y) * nSide + x] = float((x * (nSeed + 1) + y * 7) % 4096);
    image.RefreshImageStats();
    return image;
}

struct Scene {
    CILImage photo;
    std::vector<std::unique_ptr<CILImage>> images;
    Scene()
        : photo(gradient(kPhotoSide, 99))
    {
        photo.setGLFormat(HX_GL_RGB);
        for (int i = 0; i < kImages; ++i) {
            auto image = std::make_unique<CILImage>(gradient(kImageSide, i));
            CILPalette* palette = image->getPalette();
            // Seven consecutive colour tables are used in turn, so images 7 to 9 repeat those of
            // images 0 to 2.
            palette->setColorTableType(static_cast<HXS_COLORTABLE_TYPES>(HXS_CT_RED + i % 7), 0.2f, 1.0f);
            palette->setCLUTinfo();
            palette->SetImageMinMax(500.0, 4000.0);
            palette->setAlphaMode(1, 1.0);
            image->setGLFormat(HX_GL_RGBA);
            images.push_back(std::move(image));
        }
    }
};

Scene& scene()
{
    static Scene oScene;
    return oScene;
}

void BM_OverlayRecomposition(benchmark::State& state)
{
    Scene& s = scene();
    CHXSOverlayImage first, second;
    float fraction = 0.70f;
    for (auto _ : state) {
        // Both values come from the same literals, so the exact float comparison holds, and each
        // iteration blends at another opacity than the one before.
        fraction = fraction == 0.70f ? 0.71f : 0.70f;
        CHXSOverlayImage* target = &first;
        CILImage* picture = &s.photo;
        s.photo.setGLBufferDirty();
        for (auto& image : s.images) {
            image->setGLBufferDirty();
            target->setBackground(picture);
            target->setForeground(image.get());
            target->blend(fraction, 1);
            // Without these two resets the overlays would name each other as background from the
            // third image on.
            target->setForeground(nullptr);
            target->setBackground(nullptr);
            picture = target;
            // The swap comes after picture takes the old target, so an overlay is never its own
            // background. With ten images the last result lies in second.
            target = target == &first ? &second : &first;
        }
        benchmark::DoNotOptimize(picture->getPixelsForGL(1));
    }
}
BENCHMARK(BM_OverlayRecomposition)->Unit(benchmark::kMillisecond);

void BM_OverlayBaselineCopyTenRgba(benchmark::State& state)
{
    const size_t bytes = size_t(kPhotoSide) * kPhotoSide * 4;
    // Filling both buffers here touches their memory before the timed copies.
    std::vector<unsigned char> source(bytes * kImages, 17), target(bytes * kImages);
    for (auto _ : state) {
        for (int i = 0; i < kImages; ++i)
            std::memcpy(target.data() + i * bytes, source.data() + i * bytes, bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OverlayBaselineCopyTenRgba)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
