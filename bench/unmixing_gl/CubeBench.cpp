// Building the image cube of a loaded 20-channel generated sequence (512² and 1024²): the engine's
// buildImageCube (calibration of every selected image, unit choice, copy into the cube) against
// the calibration of the same 20 images alone, with the peak memory of the process.

#include "LoadedSpectralSequence.h"

#include "HxBench.h"

#include "hximage/CILImage.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using hxunmixbench::LoadedSequence;

double peakMegabytes()
{
    rusage sUsage{};
    getrusage(RUSAGE_SELF, &sUsage);
    return static_cast<double>(sUsage.ru_maxrss) / 1024.0;
}

// The loaded sequences, released by main while the application still exists.
std::map<int, std::unique_ptr<LoadedSequence>> mapLoaded;

LoadedSequence* loaded(int nSize)
{
    if (!mapLoaded.count(nSize)) {
        mapLoaded.clear();  // one sequence at a time keeps the peak of each size apart
        mapLoaded[nSize] = std::make_unique<LoadedSequence>(nSize);
    }
    return mapLoaded[nSize].get();
}

void BM_CalibrateTwentyImagesBaseline(benchmark::State& state)
{
    LoadedSequence* p = loaded(static_cast<int>(state.range(0)));
    if (!p->pEngine) {
        state.SkipWithError("the sequence did not load");
        return;
    }
    for (auto _ : state)
        for (CHXSDataset* pDataset : p->pSequence->getDatasets()) {
            CILImage oImage;
            pDataset->getCalibratedLuminImage(HXS_UNIT_COUNTS, &oImage, QStringLiteral("bench"));
            benchmark::DoNotOptimize(oImage.get_data());
        }
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_BuildImageCube(benchmark::State& state)
{
    LoadedSequence* p = loaded(static_cast<int>(state.range(0)));
    if (!p->pEngine) {
        state.SkipWithError("the sequence did not load");
        return;
    }
    for (auto _ : state) {
        p->pEngine->m_bCubeValid = false;
        if (!p->pEngine->buildImageCube())
            state.SkipWithError("buildImageCube failed");
    }
    state.counters["unit"] = p->pEngine->m_eUnit;
    state.counters["peak_MB"] = peakMegabytes();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "the sequence window needs an X server: run under xvfb-run -a (scripts/bench does)\n");
        return 1;
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    for (int nSize : {512, 1024}) {
        benchmark::RegisterBenchmark("CalibrateTwentyImagesBaseline", BM_CalibrateTwentyImagesBaseline)
            ->Arg(nSize)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BuildImageCube", BM_BuildImageCube)->Arg(nSize)->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    hxunmixbench::registerResultBenchmarks();
    hxbench::TimeCollector oReporter;
    benchmark::RunSpecifiedBenchmarks(&oReporter);
    hxunmixbench::printResultRatios(oReporter.times);
    benchmark::Shutdown();
    hxunmixbench::releaseResultFixtures();
    mapLoaded.clear();
    return 0;
}
