// Unmixing solvers on generator-like cubes of 20 channels and 3 components, at 512² and 1024²
// pixels. Baseline: one dgemm of the cube's shape (the Gram matrix Dᵀ·D) in the same run, with
// the same OpenBLAS threads; the solvers are reported as ratios to it by their names' counters.

#include "files/SpumVyreHexCodec.h"
#include "files/SpumVyreXmlReader.h"
#include "numerics/MCR.h"
#include "numerics/PCA.h"
#include "numerics/PerPixelUnmixing.h"
#include "UnmixingSetup.h"

#include <benchmark/benchmark.h>

#include <QDomDocument>

#include <sys/resource.h>

#include <cmath>
#include <random>
#include <sstream>

// Times the unmixing solvers on synthetic cubes, and the writing and reading of a result document
// with a million values. cube() mixes the known spectra into one row per pixel, and the solver
// benchmarks build it before their loop, so only solving is timed. runPerPixel and runMcr hold the
// loops that several benchmarks share, differing in solver, share of negative pixels or iteration
// setting. The Gram product and a plain toHex call give the reference times for the two groups.
extern "C" void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*,
                       const int*, const double*, const int*, const double*, double*, const int*, std::size_t,
                       std::size_t);

namespace {

// The largest resident size of the process so far (run one benchmark per process to read the
// peak of one case).
double peakMegabytes()
{
    rusage sUsage{};
    getrusage(RUSAGE_SELF, &sUsage);
    // Linux reports ru_maxrss in kilobytes, so 2048 becomes 2 MB.
    return static_cast<double>(sUsage.ru_maxrss) / 1024.0;
}

constexpr int kChannels = hxbench::kUnmixChannels;
constexpr int kComponents = hxbench::kUnmixComponents;

VTNT::Matrix<double> spectra() { return hxbench::unmixingSpectra(); }

// A cube of pure, mixed and empty pixels; with \a dNegativeShare of the pixels made to need the
// non-negative fallback (a spectrum with a negative share of another).
VTNT::Matrix<double> cube(long nPixels, double dNegativeShare)
{
    const VTNT::Matrix<double> S = spectra();
    // The loop below adds into D, so it relies on the new matrix starting at zero.
    VTNT::Matrix<double> D(nPixels, kChannels);
    // The fixed seed gives the same cube for the same arguments, which keeps the benchmarks
    // comparable.
    std::mt19937 r(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (long p = 0; p < nPixels; ++p) {
        double a[kComponents];
        hxbench::pixelAbundances(p, r, a);
        // The draw is made for each pixel even at share 0, where it cannot succeed because u is at
        // least 0. The generator therefore advances alike for every share.
        if (u(r) < dNegativeShare) {
            // Only the first two abundances are replaced; the third stays. Where both spectra are
            // 0.5 and the third is 0, the value is 20000 * (0.5 - 0.15) = 7000.
            a[0] = 1.0;
            a[1] = -0.3;
        }
        for (int j = 0; j < kChannels; ++j)
            for (int k = 0; k < kComponents; ++k)
                D[p][j] += 20000.0 * a[k] * S[k][j];
    }
    return D;
}

long pixelsOf(const benchmark::State& state)
{
    // The argument is the side of the image: 512 gives 262144 pixels.
    return state.range(0) * state.range(0);
}

void BM_Baseline_Gram(benchmark::State& state)
{
    const VTNT::Matrix<double> D = cube(pixelsOf(state), 0.0);
    VTNT::Matrix<double> G(kChannels, kChannels);
    const int n = kChannels;
    // dgemm takes int sizes here; the largest case, 1024² = 1048576 rows, fits.
    const int m = static_cast<int>(D.num_rows());
    const double one = 1.0, zero = 0.0;
    const char t = 'T', no = 'N';
    for (auto _ : state) {
        // D's block is Dᵀ column-major (n × m): G = Dᵀ·D = (Dᵀ)·(Dᵀ)ᵀ.
        dgemm_(&no, &t, &n, &n, &m, &one, D.data(), &n, D.data(), &n, &zero, G.data(), &n, 1, 1);
        benchmark::DoNotOptimize(G.data());
    }
}

void BM_Pca_Mode1(benchmark::State& state)
{
    const VTNT::Matrix<double> D = cube(pixelsOf(state), 0.0);
    for (auto _ : state) {
        // A new object per iteration, so no state is carried over; its construction and
        // destruction are timed too.
        PCA pca;
        pca.Initialize(D, 1);
        benchmark::DoNotOptimize(pca.GetLatent());
    }
    state.counters["peak_MB"] = peakMegabytes();
}

// A per-pixel solver over the cube with \a dNegativeShare of its pixels needing the fallback.
template <class Solver>
void runPerPixel(benchmark::State& state, double dNegativeShare, Solver solver)
{
    // D, S and C are reused by every iteration. A solver receives them by reference and must leave
    // D and S unchanged, or later iterations would measure a different problem.
    VTNT::Matrix<double> D = cube(pixelsOf(state), dNegativeShare);
    VTNT::Matrix<double> S = spectra();
    VTNT::Matrix<double> C;
    for (auto _ : state)
        solver(D, S, C);
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_Direct_NoNegative(benchmark::State& state)
{
    // The generic lambda turns the function into an object the template can take, and auto& hands
    // over the matrices without copying them.
    runPerPixel(state, 0.0, [](auto& D, auto& S, auto& C) { DirectUnmixing(D, S, C); });
}

void BM_Direct_ThirtyPercentFallback(benchmark::State& state)
{
    runPerPixel(state, 0.3, [](auto& D, auto& S, auto& C) { DirectUnmixing(D, S, C); });
    // This is the expected number, 78643.2 at 512², not a count taken from the solver.
    state.counters["fallback_pixels"] = 0.3 * static_cast<double>(pixelsOf(state));
}

void runMcr(benchmark::State& state, int nIterations)
{
    VTNT::Matrix<double> D = cube(pixelsOf(state), 0.0);
    // Kept outside the loop because each MCR object dies with its iteration; the counters show the
    // last run.
    int nLast = 0, nResult = 0;
    for (auto _ : state) {
        // The engine's settings: MCR's own default forces an autofluorescence component, which
        // the engine turns off.
        MCR mcr;
        hxbench::setUpLikeTheEngine(mcr, D, kComponents, nIterations);
        // Run writes its text into memory, which keeps it out of the benchmark's report.
        std::ostringstream os;
        nResult = mcr.Run(os);
        nLast = mcr.iteration;
    }
    state.counters["iterations"] = nLast;
    state.counters["outcome"] = nResult;
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_Mcr_OneIteration(benchmark::State& state)
{
    runMcr(state, 1);
}

void BM_Mcr_WholeRun(benchmark::State& state)
{
    // The iterations counter shows where the run really ended, which need not be 200.
    runMcr(state, 200);
}

void BM_Simplex_ThreeSpectra(benchmark::State& state)
{
    runPerPixel(state, 0.0, [](auto& D, auto& S, auto& C) { SimplexUnmixing(D, S, C); });
}

void BM_ResultDocument_MillionPixelMask(benchmark::State& state)
{
    std::vector<qint32> vPixels(1000000);
    // The values are 0, 3, 6 up to 2999997, well within qint32.
    for (int i = 0; i < 1000000; ++i)
        vPixels[static_cast<std::size_t>(i)] = 3 * i;
    for (auto _ : state) {
        QDomDocument doc;
        QDomElement root = doc.createElement("Index");
        // The element carries only the marker; the long text is passed separately below, so the
        // document being written does not hold it as an attribute.
        root.setAttribute("Text.Data", hxunmix::hexBlockMarker());
        doc.appendChild(root);
        const QString strText =
            hxunmix::documentTextWithHexBlock(doc, 1, hxunmix::valueBufToTextBuf(vPixels.data(), 1000000));
        QDomDocument parsed;
        hxunmix::readXmlDocument(strText, parsed);
        // The decoder reads single-byte characters, while the parsed attribute is a UTF-16
        // QString.
        const QByteArray text = parsed.documentElement().attribute("Text.Data").toLatin1();
        std::vector<qint32> back(1000000);
        hxunmix::textBufToValueBuf(text.constData(), text.size(), back.data(), 1000000);
        benchmark::DoNotOptimize(back.data());
    }
}

// The two halves of the document round trip: writing the text, and reading it back.
void BM_ResultDocument_WriteHalf(benchmark::State& state)
{
    std::vector<qint32> vPixels(1000000);
    for (int i = 0; i < 1000000; ++i)
        vPixels[static_cast<std::size_t>(i)] = 3 * i;
    for (auto _ : state) {
        QDomDocument doc;
        QDomElement root = doc.createElement("Index");
        root.setAttribute("Text.Data", hxunmix::hexBlockMarker());
        doc.appendChild(root);
        benchmark::DoNotOptimize(
            hxunmix::documentTextWithHexBlock(doc, 1, hxunmix::valueBufToTextBuf(vPixels.data(), 1000000)));
    }
}

void BM_ResultDocument_ReadHalf(benchmark::State& state)
{
    std::vector<qint32> vPixels(1000000);
    for (int i = 0; i < 1000000; ++i)
        vPixels[static_cast<std::size_t>(i)] = 3 * i;
    // Put together by hand once, so that no writing is timed. The attribute name must match the
    // one asked for in the loop, since attribute() returns an empty string for an unknown name.
    const QString strText = QStringLiteral("<Index Text.Data=\"")
                            + QString::fromLatin1(hxunmix::valueBufToTextBuf(vPixels.data(), 1000000))
                            + QStringLiteral("\"/>");
    for (auto _ : state) {
        QDomDocument parsed;
        hxunmix::readXmlDocument(strText, parsed);
        const QByteArray text = parsed.documentElement().attribute("Text.Data").toLatin1();
        std::vector<qint32> back(1000000);
        hxunmix::textBufToValueBuf(text.constData(), text.size(), back.data(), 1000000);
        benchmark::DoNotOptimize(back.data());
    }
}

void BM_ResultDocument_BaselineToHex(benchmark::State& state)
{
    std::vector<qint32> vPixels(1000000, 7);
    // QByteArray copies the 4000000 bytes here, ahead of the loop; each toHex then makes 8000000
    // digits.
    const QByteArray bytes(reinterpret_cast<const char*>(vPixels.data()), static_cast<int>(vPixels.size() * 4));
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes.toHex());
}

} // namespace

BENCHMARK(BM_Baseline_Gram)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pca_Mode1)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Direct_NoNegative)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Direct_ThirtyPercentFallback)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed iteration count stops the library from repeating a slow case while it searches for a
// suitable number.
BENCHMARK(BM_Mcr_OneIteration)->Arg(512)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Mcr_WholeRun)->Arg(512)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Simplex_ThreeSpectra)->Arg(512)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// The document benchmarks have no Arg, so their bodies must not call state.range.
BENCHMARK(BM_ResultDocument_MillionPixelMask)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ResultDocument_WriteHalf)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ResultDocument_ReadHalf)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ResultDocument_BaselineToHex)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Must come before the run, as it reads the library's options, among them the filter that
    // picks a single case for a meaningful peak_MB.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
