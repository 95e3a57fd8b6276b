// Building the image cube of a loaded 20-channel generated sequence (512² and 1024²): the engine's
// buildImageCube (calibration of every selected image, unit choice, copy into the cube) against
// the calibration of the same 20 images alone, with the peak memory of the process.

#include "HXSpectralGenerator.h"

#include "engine/CHXSSpumVyre.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <memory>

namespace {

double peakMegabytes()
{
    rusage sUsage{};
    getrusage(RUSAGE_SELF, &sUsage);
    return static_cast<double>(sUsage.ru_maxrss) / 1024.0;
}

/// A generated spectral sequence of size \a nSize, loaded with its window as the program loads it.
struct LoadedSequence {
    QTemporaryDir oRoot;
    CHXSSequenceDataset* pSequence = nullptr;
    CHXSSequenceWindow* pWindow = nullptr;
    std::unique_ptr<CHXSSpumVyre> pEngine;

    explicit LoadedSequence(int nSize)
    {
        hxformats::setApplicationSupportRoot(oRoot.path() + QStringLiteral("/support"));
        hxacqgen::SpectralSpec oSpec;
        oSpec.nSize = nSize;
        const QString strFolder = hxacqgen::writeSpectralSequence(oRoot.path(), oSpec);
        if (strFolder.isEmpty())
            return;
        pSequence = new CHXSSequenceDataset();
        pSequence->setSequenceInfoLoaded(true);
        if (pSequence->loadSequenceDataset(strFolder + QStringLiteral("/SequenceInfo.txt"), nullptr) != HXS_NO_PROBLEM)
            return;
        CHXPreference::setIsSequenceLoading(true, pSequence);
        pWindow = new CHXSSequenceWindow(pSequence, nullptr, "sequence", Qt::WindowFlags());
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.insert(pSequence, pWindow);
        CHXSSequenceDataset::addDataset(pSequence);
        for (QString strClick : pSequence->getClickNumbers())
            pSequence->loadDatasetsToSequenceWindow(strClick);
        CHXPreference::setIsSequenceLoading(false, nullptr);
        pSequence->updateLoadedDatasetList();
        pEngine = std::make_unique<CHXSSpumVyre>(pSequence->getSequenceID());
        if (!pEngine->buildDatasetInfo())
            pEngine.reset();
    }
    ~LoadedSequence()
    {
        pEngine.reset();
        delete pWindow;
        if (pSequence) {
            CHXSSequenceDataset::removeDataset(pSequence);
            const QList<CHXSDataset*> lstMembers = pSequence->getDatasets();
            qDeleteAll(lstMembers);
            delete pSequence;
        }
        hxformats::setApplicationSupportRoot(QString());
    }
};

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mapLoaded.clear();
    return 0;
}
