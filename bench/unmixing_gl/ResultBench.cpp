// Showing, running and storing an unmixing result on loaded generated sequences:
// - the result display: updateUIWithUnmixingResults with the console's view drawn, three
//   components at 512², against uploading the same three images into a plain multi-image view
//   and drawing it (target at most 3×); shown again (the pictures of the same result kept) and
//   with the pictures made anew each time (as after a new result);
// - the palette's run bracket: onRunUnmixing around a direct unmixing at 512², against the
//   engine's thread run alone (target at most 1.1×), with the GUI thread's processor time during
//   the bracket to show that the wait does not spin;
// - the result file round trip of a result with a mask of 10⁶ pixels at 1024²: the result document
//   written to a file, read back and loaded into a second engine (which unmixes again), against
//   the engine's direct unmixing alone with the same mask (target at most 1.5×) and against
//   writing and reading the document's bytes with QFile.
// Every unmixing builds its image cube from the loaded datasets again, on both sides.

#include "LoadedSpectralSequence.h"

#include "HxBench.h"
#include "SameBytes.h"

#include "palette/CHXSSpumVyrePalette.h"
#include "windows/CHXSDistributionView.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/views/HXSMultiImageView.h"
#include "hximage/CILImage.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <time.h>

#include <chrono>
#include <memory>

namespace {

using hxunmixbench::LoadedSequence;

constexpr int kMaskPixels = 1000000;

double threadCpuSeconds()
{
    timespec sNow{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &sNow);
    return static_cast<double>(sNow.tv_sec) + 1e-9 * static_cast<double>(sNow.tv_nsec);
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// Prepares \a pEngine for a Library unmixing with the generator's true spectra, as the library
/// window leaves it.
void prepareLibraryRun(const LoadedSequence& oData, CHXSSpumVyre* pEngine)
{
    pEngine->setSpectrumList(oData.trueSpectra(pEngine));
    pEngine->setMethod(SD_METHOD_LIBRARY, true);
}

/// Runs the engine's thread once over a cube built again; false on an error.
bool runEngine(CHXSSpumVyre* pEngine)
{
    pEngine->m_bCubeValid = false;
    pEngine->start();
    pEngine->wait();
    return pEngine->m_nError == 0 && pEngine->getComponentCount() == 3;
}

/// Prepares and runs one Library unmixing over \a oData; false (the case skipped) when the
/// sequence did not load or the unmixing failed.
bool unmixOnce(benchmark::State& state, const LoadedSequence& oData)
{
    if (!oData.pEngine) {
        state.SkipWithError("the sequence did not load");
        return false;
    }
    prepareLibraryRun(oData, oData.pEngine.get());
    if (!runEngine(oData.pEngine.get())) {
        state.SkipWithError("the unmixing failed");
        return false;
    }
    return true;
}

/// A palette whose question about the unsaved previous result is answered "No" (every iteration
/// of the run bracket leaves an unsaved result).
class BenchPalette : public CHXSSpumVyrePalette
{
public:
    bool askToSaveResults(bool) override { return true; }
};

// ---- result display ---------------------------------------------------------------------------

void BM_ResultDisplay_BaselinePlainView(benchmark::State& state)
{
    hxunmixbench::releaseCubeFixtures();
    LoadedSequence oData(512);
    if (!unmixOnce(state, oData))
        return;
    // The three component maps as pictures of the image size.
    const VTNT::Matrix<double>& C = oData.pEngine->m_sResults.oConcentrations;
    const int nWidth = oData.pEngine->m_nImageWidth;
    const int nHeight = oData.pEngine->m_nImageHeight;
    std::vector<std::unique_ptr<CILImage>> vImages;
    for (int k = 0; k < 3; ++k) {
        auto pImage = std::make_unique<CILImage>();
        pImage->InitWithType(HXS_DT_DOUBLE, nWidth, nHeight);
        auto* p = static_cast<double*>(pImage->get_data());
        for (long i = 0; i < static_cast<long>(nWidth) * nHeight; ++i)
            p[i] = C[k][i];
        pImage->RefreshImageStats();
        vImages.push_back(std::move(pImage));
    }
    CHXSMultiImageView oView;
    oView.resize(oData.pEngine->getConsoleWnd()->getMultiImageView()->size().expandedTo(QSize(512, 512)));
    oView.m_bShowLabels = true;
    oView.grabFramebuffer();
    for (auto _ : state) {
        oView.removeAllImages();
        for (int k = 0; k < 3; ++k)
            oView.addImage(vImages[static_cast<std::size_t>(k)].get(), false, QStringLiteral("Component %1").arg(k + 1), 1);
        oView.update();
        benchmark::DoNotOptimize(oView.grabFramebuffer());
    }
    oView.removeAllImages();
    state.counters["pixels"] = static_cast<double>(nWidth) * nHeight;
}

/// Shows the result in the console and draws its view each iteration; with \a bFreshPictures the
/// pictures shown are dropped first, so that every showing makes them anew.
void resultDisplay(benchmark::State& state, bool bFreshPictures)
{
    hxunmixbench::releaseCubeFixtures();
    LoadedSequence oData(512);
    if (!unmixOnce(state, oData))
        return;
    CHXSSpumVyre* pEngine = oData.pEngine.get();
    if (!pEngine->updateUIWithUnmixingResults(true)) {
        state.SkipWithError("the result pictures were not made");
        return;
    }
    CHXSDistributionView* pView = pEngine->getConsoleWnd()->getMultiImageView();
    pView->grabFramebuffer();
    for (auto _ : state) {
        if (bFreshPictures) {
            pEngine->getConsoleWnd()->clearMultiImageView();
            pEngine->cleanupImageList();
        }
        if (!pEngine->updateUIWithUnmixingResults(true)) {
            state.SkipWithError("updateUIWithUnmixingResults failed");
            break;
        }
        pView->update();
        benchmark::DoNotOptimize(pView->grabFramebuffer());
    }
    state.counters["pictures"] = pView->getImageCount();
    state.counters["pixels"] = static_cast<double>(pEngine->m_nImageWidth) * pEngine->m_nImageHeight;
}

void BM_ResultDisplay_Console(benchmark::State& state)
{
    resultDisplay(state, false);
}

void BM_ResultDisplay_ConsoleFreshPictures(benchmark::State& state)
{
    resultDisplay(state, true);
}

// ---- run bracket ----------------------------------------------------------------------------

/// Adds the GUI thread's share of processor time over the measured wall time.
void recordGuiShare(benchmark::State& state, double dCpu, double dWall)
{
    state.counters["gui_cpu_ms"] = benchmark::Counter(1e3 * dCpu / std::max<double>(1, state.iterations()));
    state.counters["gui_cpu_share"] = dWall > 0 ? dCpu / dWall : 0.0;
}

void BM_RunBracket_BaselineEngineRun(benchmark::State& state)
{
    hxunmixbench::releaseCubeFixtures();
    LoadedSequence oData(512);
    if (!unmixOnce(state, oData))
        return;
    CHXSSpumVyre* pEngine = oData.pEngine.get();
    double dCpu = 0, dWall = 0;
    for (auto _ : state) {
        const double c0 = threadCpuSeconds(), w0 = wallSeconds();
        if (!runEngine(pEngine)) {
            state.SkipWithError("the unmixing failed");
            break;
        }
        dCpu += threadCpuSeconds() - c0;
        dWall += wallSeconds() - w0;
    }
    recordGuiShare(state, dCpu, dWall);
}

void BM_RunBracket_Palette(benchmark::State& state)
{
    hxunmixbench::releaseCubeFixtures();
    LoadedSequence oData(512);
    if (!oData.pEngine) {
        state.SkipWithError("the sequence did not load");
        return;
    }
    oData.pEngine.reset();  // the palette keeps its own engine for the sequence
    BenchPalette oPalette;
    oPalette.onSequenceChanged(oData.pSequence);
    CHXSSpumVyre* pEngine = oPalette.getSpumVyre();
    if (!pEngine || (pEngine->getSelectedList().isEmpty() && !pEngine->buildDatasetInfo())) {
        state.SkipWithError("the palette made no engine");
        return;
    }
    prepareLibraryRun(oData, pEngine);  // the library window's step; it may start the first run
    pEngine->m_bCubeValid = false;
    oPalette.onRunUnmixing();
    if (pEngine->m_nError != 0 || pEngine->getComponentCount() != 3) {
        state.SkipWithError("the palette's run failed");
        return;
    }
    // The engine thread's own span (from its start to its end, stamped on the thread), to tell the
    // bracket's own cost from the unmixing under a loaded machine.
    double dThreadStart = 0, dThread = 0;
    QObject::connect(pEngine, &QThread::started, pEngine, [&] { dThreadStart = wallSeconds(); }, Qt::DirectConnection);
    QObject::connect(pEngine, &QThread::finished, pEngine, [&] { dThread += wallSeconds() - dThreadStart; },
                     Qt::DirectConnection);
    double dCpu = 0, dWall = 0;
    for (auto _ : state) {
        pEngine->m_bCubeValid = false;
        const double c0 = threadCpuSeconds(), w0 = wallSeconds();
        oPalette.onRunUnmixing();
        dCpu += threadCpuSeconds() - c0;
        dWall += wallSeconds() - w0;
        if (pEngine->m_nError != 0 || pEngine->getComponentCount() != 3) {
            state.SkipWithError("the palette's run failed");
            break;
        }
    }
    recordGuiShare(state, dCpu, dWall);
    const double n = std::max<double>(1, state.iterations());
    state.counters["thread_ms"] = 1e3 * dThread / n;
    state.counters["bracket_extra_ms"] = 1e3 * (dWall - dThread) / n;
    QObject::disconnect(pEngine, &QThread::started, pEngine, nullptr);
    QObject::disconnect(pEngine, &QThread::finished, pEngine, nullptr);
    state.counters["pictures"] = pEngine->getConsoleWnd()->getMultiImageView()->getImageCount();
}

// ---- result file round trip -----------------------------------------------------------------------

/// A finished Library unmixing at 1024² over a mask of 10⁶ pixels, and a second engine that loads
/// its result files.
struct MaskedResult {
    std::unique_ptr<LoadedSequence> pData;
    std::unique_ptr<CHXSSpumVyre> pLoader;
    std::unique_ptr<QTemporaryDir> pFiles = hxbench::makeMemoryFolder(); ///< the result file and the baseline's
    bool bOk = false;

    MaskedResult() : pData(std::make_unique<LoadedSequence>(1024))
    {
        CHXSSpumVyre* pEngine = pData->pEngine.get();
        if (!pEngine)
            return;
        prepareLibraryRun(*pData, pEngine);
        if (!pEngine->createImageList() || !pEngine->setBinningAndSize(true))
            return;
        const int nPixels = pEngine->m_nImageWidth * pEngine->m_nImageHeight;
        if (nPixels < kMaskPixels)
            return;
        // Every pixel but an evenly spread remainder, 10⁶ in all.
        pEngine->m_bUseMask = 1;
        pEngine->m_vMaskPixels.clear();
        const long long nSkip = nPixels - kMaskPixels;
        long long nSkipped = 0;
        for (int i = 0; i < nPixels; ++i) {
            if (nSkipped < nSkip && (static_cast<long long>(i) * nSkip) / nPixels >= nSkipped) {
                ++nSkipped;
                continue;
            }
            pEngine->m_vMaskPixels.push_back(i);
        }
        if (static_cast<int>(pEngine->m_vMaskPixels.size()) != kMaskPixels || !runEngine(pEngine)
            || !pEngine->updateUIWithUnmixingResults(true))
            return;
        pLoader = std::make_unique<CHXSSpumVyre>(pData->pSequence->getSequenceID());
        bOk = pLoader->buildDatasetInfo();
    }
    ~MaskedResult()
    {
        pLoader.reset();
        pData.reset();
    }
};

std::unique_ptr<MaskedResult> g_pMasked;

MaskedResult* maskedResult()
{
    if (!g_pMasked) {
        hxunmixbench::releaseCubeFixtures();
        g_pMasked = std::make_unique<MaskedResult>();
    }
    return g_pMasked.get();
}

void BM_ResultFile_BaselineDirectUnmixing(benchmark::State& state)
{
    MaskedResult* p = maskedResult();
    if (!p->bOk) {
        state.SkipWithError("the masked result was not made");
        return;
    }
    for (auto _ : state)
        if (!runEngine(p->pData->pEngine.get())) {
            state.SkipWithError("the unmixing failed");
            break;
        }
    state.counters["mask_pixels"] = static_cast<double>(p->pData->pEngine->m_vMaskPixels.size());
}

/// The first iteration's wall time apart from the mean of the others: the loader's first load adds
/// its console tab and makes its first pictures, which later loads reuse.
struct IterationSplit {
    double dFirst = -1, dRest = 0;
    int nRest = 0;
    void add(double dSeconds)
    {
        if (dFirst < 0) {
            dFirst = dSeconds;
        } else {
            dRest += dSeconds;
            ++nRest;
        }
    }
    void record(benchmark::State& state) const
    {
        state.counters["first_ms"] = 1e3 * std::max(0.0, dFirst);
        state.counters["rest_ms"] = nRest > 0 ? 1e3 * dRest / nRest : 0.0;
    }
};

void BM_ResultFile_SaveAndLoad(benchmark::State& state)
{
    MaskedResult* p = maskedResult();
    if (!p->bOk) {
        state.SkipWithError("the masked result was not made");
        return;
    }
    CHXSSpumVyre* pEngine = p->pData->pEngine.get();
    const QString strPath = p->pFiles->filePath(QStringLiteral("SPUM-bench.xml"));
    double dBytes = 0;
    IterationSplit oSplit;
    for (auto _ : state) {
        const double w0 = wallSeconds();
        {
            QFile oOut(strPath);
            if (!oOut.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                state.SkipWithError("the result file could not be written");
                break;
            }
            const QByteArray bytes = pEngine->getXMLForUnmixingResults().toUtf8();
            dBytes = static_cast<double>(bytes.size());
            oOut.write(bytes);
        }
        QFile oIn(strPath);
        if (!oIn.open(QIODevice::ReadOnly) || !p->pLoader->loadResults(QString::fromUtf8(oIn.readAll()))) {
            state.SkipWithError("the result did not load");
            break;
        }
        oSplit.add(wallSeconds() - w0);
    }
    oSplit.record(state);
    state.counters["mask_pixels"] = static_cast<double>(p->pLoader->m_vMaskPixels.size());
    state.counters["file_MB"] = dBytes / 1e6;
    state.counters["loaded_components"] = p->pLoader->getComponentCount();
}

/// Writes the finished result's document to \a strPath; false (the case skipped) when it cannot.
bool writeDocument(benchmark::State& state, MaskedResult* p, const QString& strPath)
{
    QFile oOut(strPath);
    if (!oOut.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || oOut.write(p->pData->pEngine->getXMLForUnmixingResults().toUtf8()) < 0) {
        state.SkipWithError("the result file could not be written");
        return false;
    }
    return true;
}

/// The two halves of the round trip apart: the document written to its file, and the file read
/// and loaded (which builds the cube, unmixes with the saved spectra and makes the pictures).
void BM_ResultFile_Save(benchmark::State& state)
{
    MaskedResult* p = maskedResult();
    if (!p->bOk) {
        state.SkipWithError("the masked result was not made");
        return;
    }
    const QString strPath = p->pFiles->filePath(QStringLiteral("SPUM-save.xml"));
    for (auto _ : state)
        if (!writeDocument(state, p, strPath))
            break;
}

void BM_ResultFile_Load(benchmark::State& state)
{
    MaskedResult* p = maskedResult();
    if (!p->bOk) {
        state.SkipWithError("the masked result was not made");
        return;
    }
    const QString strPath = p->pFiles->filePath(QStringLiteral("SPUM-load.xml"));
    if (!writeDocument(state, p, strPath))
        return;
    IterationSplit oSplit;
    for (auto _ : state) {
        const double w0 = wallSeconds();
        QFile oIn(strPath);
        if (!oIn.open(QIODevice::ReadOnly) || !p->pLoader->loadResults(QString::fromUtf8(oIn.readAll()))) {
            state.SkipWithError("the result did not load");
            break;
        }
        oSplit.add(wallSeconds() - w0);
    }
    oSplit.record(state);
}

/// The round trip's other baseline: the bytes of the same result document written and read with
/// QFile.
void BM_ResultFile_BaselineSameBytes(benchmark::State& state)
{
    MaskedResult* p = maskedResult();
    if (!p->bOk) {
        state.SkipWithError("the masked result was not made");
        return;
    }
    const qint64 nBytes = p->pData->pEngine->getXMLForUnmixingResults().toUtf8().size();
    hxbench::sameBytesWithQFile(state, nBytes, p->pFiles->filePath(QStringLiteral("plain.bin")));
}

} // namespace

namespace hxunmixbench {

void registerResultBenchmarks()
{
    struct Case {
        const char* name;
        void (*fn)(benchmark::State&);
        int iterations;
    };
    const Case aCases[] = {
        {"ResultDisplay_BaselinePlainView", BM_ResultDisplay_BaselinePlainView, 20},
        {"ResultDisplay_Console", BM_ResultDisplay_Console, 20},
        {"ResultDisplay_ConsoleFreshPictures", BM_ResultDisplay_ConsoleFreshPictures, 20},
        {"RunBracket_BaselineEngineRun", BM_RunBracket_BaselineEngineRun, 8},
        {"RunBracket_Palette", BM_RunBracket_Palette, 8},
        {"ResultFile_BaselineDirectUnmixing", BM_ResultFile_BaselineDirectUnmixing, 3},
        {"ResultFile_BaselineSameBytes", BM_ResultFile_BaselineSameBytes, 50},
        {"ResultFile_SaveAndLoad", BM_ResultFile_SaveAndLoad, 3},
        {"ResultFile_Save", BM_ResultFile_Save, 10},
        {"ResultFile_Load", BM_ResultFile_Load, 3},
    };
    for (const Case& c : aCases)
        benchmark::RegisterBenchmark(c.name, c.fn)->Unit(benchmark::kMillisecond)->Iterations(c.iterations)->UseRealTime();
}

void printResultRatios(const std::map<std::string, double>& timesMs)
{
    // The reporter keeps the times in the benchmarks' unit (milliseconds); the ratio lines take seconds.
    std::map<std::string, double> times;
    for (const auto& oEntry : timesMs)
        times[oEntry.first] = oEntry.second / 1e3;
    hxbench::printRatio(times, "result display (console / plain view)", "ResultDisplay_Console",
                        "ResultDisplay_BaselinePlainView", 3.0);
    hxbench::printRatio(times, "result display, pictures made anew (console / plain view)",
                        "ResultDisplay_ConsoleFreshPictures", "ResultDisplay_BaselinePlainView", 3.0);
    hxbench::printRatio(times, "run bracket (onRunUnmixing / engine run)", "RunBracket_Palette",
                        "RunBracket_BaselineEngineRun", 1.1);
    hxbench::printRatio(times, "result file round trip (save+load / direct)", "ResultFile_SaveAndLoad",
                        "ResultFile_BaselineDirectUnmixing", 1.5);
    hxbench::printRatio(times, "result file round trip (save+load / same bytes)", "ResultFile_SaveAndLoad",
                        "ResultFile_BaselineSameBytes", 4.0);
}

void releaseResultFixtures()
{
    g_pMasked.reset();
}

} // namespace hxunmixbench
