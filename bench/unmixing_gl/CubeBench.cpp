// Building the image cube of a loaded 20-channel generated sequence (512² and 1024²): the engine's
// buildImageCube (calibration of every selected image, unit choice, copy into the cube) against
// loading the same 20 images from their TIFF files and calibrating them in the unit of the cube
// (target at most 1.5×), with the peak memory of the process. Opening the sequence read the same
// files, so the baseline reads them from the file cache, not from the shared disk. The cube's
// pseudo-colour picture (the cube times the colour response, the background step, the picture's
// pixels), on every thread and on one.

#include "LoadedSpectralSequence.h"

#include "HxBench.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using hxunmixbench::LoadedSequence;

double peakMegabytes()
{
    rusage sUsage{};
    getrusage(RUSAGE_SELF, &sUsage);
    return static_cast<double>(sUsage.ru_maxrss) / 1024.0;
}

/// Minor page faults of the process so far (each a fresh page the system maps and zeroes).
long minorFaults()
{
    rusage sUsage{};
    getrusage(RUSAGE_SELF, &sUsage);
    return sUsage.ru_minflt;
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

/// The luminescent image file of \a pDataset, empty when its record names none.
QString luminescentFile(CHXSDataset* pDataset)
{
    CHXSImageDetails* pDetails = pDataset->getImage(HXS_IMAGE_LUMINESCENT);
    CPLSection* pSection = pDetails ? pDetails->getImageInfo() : nullptr;
    QString strName;
    if (pSection)
        pSection->getSectionName(&strName, false);
    return strName.isEmpty() ? QString() : pDataset->getFolderPath() + strName;
}

void BM_LoadAndCalibrateTwentyImagesBaseline(benchmark::State& state)
{
    LoadedSequence* p = loaded(static_cast<int>(state.range(0)));
    if (!p->pEngine) {
        state.SkipWithError("the sequence did not load");
        return;
    }
    // The unit the cube is built in (the first build chooses it).
    p->pEngine->m_bCubeValid = false;
    if (!p->pEngine->buildImageCube()) {
        state.SkipWithError("buildImageCube failed");
        return;
    }
    const int nUnit = p->pEngine->m_eUnit;
    const QByteArray oUnit = (nUnit >= 0 && nUnit < 4 ? PLConstants::strIntensityCalibrationValues[nUnit] : QString()).toLatin1();
    QList<QPair<CHXSDataset*, QString>> lstFiles;
    for (const QString& strClick : p->pEngine->m_vClickList) {
        CHXSDataset* pDataset = p->pSequence->getDataset(strClick);
        const QString strFile = pDataset ? luminescentFile(pDataset) : QString();
        if (strFile.isEmpty()) {
            state.SkipWithError("an image of the cube has no file");
            return;
        }
        lstFiles.append({pDataset, strFile});
    }
    const long nFaultsBefore = minorFaults();
    for (auto _ : state)
        for (const auto& oFile : qAsConst(lstFiles)) {
            CILImage oImage;
            if (!oImage.LoadFromTIFFFile(oFile.second)
                || HX_getCalibratedLuminImage(oFile.first, oUnit.constData(), &oImage, QString(), QStringLiteral("bench"))
                       != HXS_NO_PROBLEM) {
                state.SkipWithError("an image did not load or calibrate");
                return;
            }
            benchmark::DoNotOptimize(oImage.get_data());
        }
    state.counters["faults_per_pass"]
        = static_cast<double>(minorFaults() - nFaultsBefore) / static_cast<double>(state.iterations());
    state.counters["images"] = lstFiles.size();
    state.counters["unit"] = nUnit;
    state.counters["peak_MB"] = peakMegabytes();
}

/// buildImageCube again over the cube it built before, as every run of the engine does while the
/// selection keeps its shape (the cube keeps its storage); with a second argument of 1 a first
/// build each time, into storage the cube has just given back (as after a change of method).
void BM_BuildImageCube(benchmark::State& state)
{
    LoadedSequence* p = loaded(static_cast<int>(state.range(0)));
    if (!p->pEngine) {
        state.SkipWithError("the sequence did not load");
        return;
    }
    const bool bFresh = state.range(1) != 0;
    // The cube of the first build is outside the timed loop: a rebuild measures the rebuild only.
    p->pEngine->m_bCubeValid = false;
    if (!p->pEngine->buildImageCube()) {
        state.SkipWithError("buildImageCube failed");
        return;
    }
    const long nFaultsBefore = minorFaults();
    for (auto _ : state) {
        if (bFresh) {
            state.PauseTiming();
            p->pEngine->m_oImageCube.freeCube();
            state.ResumeTiming();
        }
        p->pEngine->m_bCubeValid = false;
        if (!p->pEngine->buildImageCube())
            state.SkipWithError("buildImageCube failed");
    }
    // Page faults a build (a first build maps the cube's pages) and the cube's bytes, which every
    // build writes once.
    state.counters["faults_per_build"]
        = static_cast<double>(minorFaults() - nFaultsBefore) / static_cast<double>(state.iterations());
    const VTNT::Matrix<double>& oData = p->pEngine->m_oImageCube.m_oData;
    state.counters["cube_MB"] = static_cast<double>(oData.num_rows() * oData.num_cols()) * sizeof(double) / 1048576.0;
    state.counters["unit"] = p->pEngine->m_eUnit;
    state.counters["peak_MB"] = peakMegabytes();
}

/// The pseudo-colour picture of the built cube; the second argument limits the threads (0: all).
void BM_PseudoColorPicture(benchmark::State& state)
{
    LoadedSequence* p = loaded(static_cast<int>(state.range(0)));
    if (!p->pEngine) {
        state.SkipWithError("the sequence did not load");
        return;
    }
    p->pEngine->m_bCubeValid = false;
    VTNT::Matrix<double> oColors;
    if (!p->pEngine->buildImageCube() || !p->pEngine->getColorResponseMatrix(oColors)) {
        state.SkipWithError("the cube or its colour response was not made");
        return;
    }
    ILRuntime::setThreadLimit(static_cast<int>(state.range(1)));
    for (auto _ : state)
        if (!p->pEngine->m_oImageCube.renderColorImage(oColors))
            state.SkipWithError("renderColorImage failed");
    ILRuntime::setThreadLimit(0);
    state.counters["threads"] = state.range(1) ? static_cast<double>(state.range(1)) : ILRuntime::threadCount();
    state.counters["slices"] = p->pEngine->m_oImageCube.m_nSlices;
}

} // namespace

void hxunmixbench::releaseCubeFixtures()
{
    mapLoaded.clear();
}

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
        const std::string strSize = std::to_string(nSize);
        benchmark::RegisterBenchmark(("LoadAndCalibrateTwentyImagesBaseline_" + strSize).c_str(),
                                     BM_LoadAndCalibrateTwentyImagesBaseline)
            ->Arg(nSize)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(50);
        benchmark::RegisterBenchmark(("BuildImageCube_" + strSize).c_str(), BM_BuildImageCube)
            ->Args({nSize, 0})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(50);
        benchmark::RegisterBenchmark(("BuildImageCubeFresh_" + strSize).c_str(), BM_BuildImageCube)
            ->Args({nSize, 1})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        for (int nThreads : {0, 1})
            benchmark::RegisterBenchmark(("PseudoColorPicture_" + strSize + (nThreads ? "_OneThread" : "")).c_str(), BM_PseudoColorPicture)
                ->Args({nSize, nThreads})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20)
                ->UseRealTime();
    }
    hxunmixbench::registerResultBenchmarks();
    hxbench::TimeCollector oReporter;
    benchmark::RunSpecifiedBenchmarks(&oReporter);
    hxunmixbench::printResultRatios(oReporter.times);
    std::map<std::string, double> mapSeconds;
    for (const auto& oEntry : oReporter.times)
        mapSeconds[oEntry.first] = oEntry.second / 1e3;
    for (const char* pszSize : {"512", "1024"}) {
        hxbench::printRatio(mapSeconds, (std::string("buildImageCube ") + pszSize + " (cube / load and calibrate)").c_str(),
                            std::string("BuildImageCube_") + pszSize,
                            std::string("LoadAndCalibrateTwentyImagesBaseline_") + pszSize, 1.5);
        hxbench::printRatio(mapSeconds,
                            (std::string("buildImageCube ") + pszSize + " first build (cube / load and calibrate)").c_str(),
                            std::string("BuildImageCubeFresh_") + pszSize,
                            std::string("LoadAndCalibrateTwentyImagesBaseline_") + pszSize, 1.5);
    }
    benchmark::Shutdown();
    hxunmixbench::releaseResultFixtures();
    mapLoaded.clear();
    return 0;
}
