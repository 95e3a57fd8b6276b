// The real-colour composite of one slider change: eight 1024² radiance images weighted with a
// 301-row sensor table, summed, normalised and turned into a 32-bit picture, with and without
// the log scale. Baseline in the same run: a plain copy of the eight 4 MiB images.

#include "HXColorizeRules.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Both benchmarks size their data from these: 8 x 1024 x 1024 floats of 4 bytes, 32 MiB in all.
constexpr int kImages = 8;
constexpr int kSide = 1024;

struct Inputs {
    std::vector<CILImage> images;
    QList<hxcolorize::WavelengthImage> list;
    sColorSensorRGBspecFileParameters table;
    Inputs()
    {
        // Sized before any address is taken: list receives pointers into this vector, so growing
        // it later would leave them dangling.
        images.resize(kImages);
        for (int i = 0; i < kImages; ++i) {
            images[i].InitWithType(HXS_DT_FLOAT, kSide, kSide);
            auto* pixels = static_cast<float*>(images[i].get_data());
            // The largest product, 1048575 * 10, still fits an int. Image 0, pixel 2000 gives 6000
            // % 5000 = 1000, stored as 1e9.
            for (int p = 0; p < kSide * kSide; ++p)
                pixels[p] = float((p * (i + 3)) % 5000) * 1e6f;
            images[i].RefreshImageStats();
        }
        for (int i = 0; i < kImages; ++i)
            list << hxcolorize::WavelengthImage{&images[i], 500.0 + 25.0 * i};
        table.allocate();
        table.m_nCount = 301;
        // Rows run from 400 to 700 in steps of 1, so red peaks at 600 (row 200), green at 530 and
        // blue at 460; 40 rows from a peak the weight is exp(-1), about 0.37.
        for (int r = 0; r < 301; ++r) {
            table.m_pdWavelength[r] = 400.0 + r;
            table.m_pdRed[r] = std::exp(-std::pow((r - 200) / 40.0, 2));
            table.m_pdGreen[r] = std::exp(-std::pow((r - 130) / 40.0, 2));
            table.m_pdBlue[r] = std::exp(-std::pow((r - 60) / 40.0, 2));
        }
    }
};

Inputs& inputs()
{
    // Built on the first call, which comes before the timed loop, and shared by the runs with and
    // without the log scale.
    static Inputs oInputs;
    return oInputs;
}

void BM_RealColorComposite(benchmark::State& state)
{
    Inputs& in = inputs();
    const hxcolorize::RenderSettings settings{450, 650, 400, 700, false, state.range(0) != 0};
    for (auto _ : state) {
        QImage picture = hxcolorize::renderComposite(in.list, kSide, kSide, in.table, settings);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_RealColorComposite)->Arg(0)->Arg(1)->ArgName("log")->Unit(benchmark::kMillisecond);

void BM_RealColorBaselineCopy(benchmark::State& state)
{
    const size_t bytes = size_t(kSide) * kSide * sizeof(float);
    // Filling target here touches its pages before the timing starts.
    std::vector<unsigned char> source(bytes * kImages, 3), target(bytes * kImages);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RealColorBaselineCopy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
