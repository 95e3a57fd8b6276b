// The fluorescence solvers on the slab of the solver tests (a 60 × 40 × 20 mm box, point
// fluorophore at (0, 0, 10) mm, forward-model data), each against a baseline of the same shape in
// the same run:
// - BM_EnsemblePipeline: `QTOM_Core_NNLS::run_Reconstruction` with 10 images, "NRefine" 3,
//   "ExcSkip" 0 (2 solves) or 1 (22 solves), against BM_Gemm and BM_Dgemm, one (m × n)·(n × n)
//   product of the final full augmented pass's shape in single and in double precision (counters
//   rows, cols, solves, ms_per_solve, and the final pass alone: final_pass_ms from its ensemble
//   set-up to its solution, final_pass_x_gemm and final_pass_x_dgemm its ratios to the products,
//   target at most 6).
// - BM_CorrDampMatrix: `qtomCorrDampMatrix` at V = 4,000 against BM_WriteVxV, one pass writing
//   the V × V floats.
// - BM_ARTSweeps: 10 ART sweeps over a 4,000 × 17,500 forward matrix against BM_BuildG, which
//   builds that matrix with `QTOM_build_G`.

#include "SlabFixture.h"

#include "core/QTOMNNLSRules.h"
#include "core/QTOM_Core_NNLS.h"
#include "core/QTOMARTRules.h"
#include "widget/QTOMNNLS.h"


#include <benchmark/benchmark.h>
#include <cblas.h>

#include "FluoBench.h"


#include <chrono>
#include <map>
#include <type_traits>
#include <memory>
#include <random>
#include <vector>

namespace {

/// The slab with ten images: the nine spots and one more between them.
void fillTen(Recon3DInfoQTOM& info)
{
    slab::fill(info);
    QTOMImageInfo extra = info.m_vecImages.first();
    extra.m_listSources.first().m_dX = 5.0;
    extra.m_listSources.first().m_dY = -2.5;
    info.m_vecImages.append(extra);
}

/// Per image, the photon density at the top-face vertices of a fluorescent block (x −10…10,
/// y −6…6, z 4…16 mm, 2 mm voxels of strength 1): an extended source, so that the refined passes
/// keep many voxels.
std::vector<std::vector<float>> blockMeasured(Recon3DInfoQTOM& info)
{
    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
    fVolumeGrid block(11, 7, 7);
    block.xOrigin = -10.0;
    block.yOrigin = -6.0;
    block.zOrigin = 4.0;
    block.xGridsize = block.yGridsize = block.zGridsize = 2.0;
    for (auto& plane : block.values)
        for (auto& row : plane)
            for (double& v : row)
                v = 1.0;
    block.maxValue = 1.0;
    block.update(0.0);
    const std::vector<unsigned long> top = slab::topVertices(info.m_oMesh);
    std::vector<std::vector<unsigned long>> samples(size_t(info.m_vecImages.size()), top);
    VTNT::Matrix<float> G;
    GreenFunctionCalculation::QTOM_build_G(G, info, samples, block);
    std::vector<std::vector<float>> out(samples.size(), std::vector<float>(info.m_oMesh.points.size(), 0.0f));
    int r = 0;
    for (size_t s = 0; s < out.size(); ++s)
        for (unsigned long v : top) {
            double sum = 0.0;
            for (int c = 0; c < G.num_cols(); ++c)
                sum += G[r][c];
            out[s][v] = float(1e3 * sum);
            ++r;
        }
    return out;
}

/// A solver widget over the slab, sampled: \a nSamples per image, starting voxel \a dStart mm.
struct Pipeline {
    std::unique_ptr<QTOMNNLS> w;
    int rows = 0, cols = 0, solves = 0;
};

Pipeline& pipeline(int nSamples, int nStartTenths, int nSkip)
{
    static std::map<std::tuple<int, int, int>, Pipeline> cache;
    const auto key = std::make_tuple(nSamples, nStartTenths, nSkip);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    fluobench::ensureGuiApplication();
    Pipeline p;
    p.w = std::make_unique<QTOMNNLS>();
    QTOMNNLS& w = *p.w;
    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(w.m_pReconInfo);
    fillTen(*pInfo);
    w.m_oIAMesh = pInfo->m_oMesh;
    w.m_mapParameters[QStringLiteral("NumSamples")].m_strValue = QString::number(nSamples);
    w.m_mapParameters[QStringLiteral("StartVsize")].m_strValue = QString::number(nStartTenths / 10.0);
    w.m_mapParameters[QStringLiteral("ExcSkip")].m_strValue = QString::number(nSkip);
    w.m_mapParameters[QStringLiteral("SamplingMethod")].m_strValue = QStringLiteral("0");
    w.m_bWeightApplied = false;
    w.m_vMeasuredPhotonDensity = blockMeasured(*pInfo);
    w.getSamples(w.m_vMeasuredPhotonDensity, false);
    // One run outside the timing: the shape of the final pass.
    std::vector<std::vector<float>> weights;
    w.m_vSimulatedPhotonDensity.assign(w.m_vMeasuredPhotonDensity.size(), std::vector<float>(pInfo->m_oMesh.points.size(), 0.0f));
    QTOM_Core_NNLS core(*pInfo, w.m_vSimulatedPhotonDensity, w.m_vMeasuredPhotonDensity, weights, &w.m_mapParameters,
                        w.m_vSampledVertices, w.m_bWeightApplied);
    core.run_Reconstruction(nullptr);
    p.rows = core.lastSolveShape().first;
    p.cols = core.lastSolveShape().second;
    p.solves = core.solveCount();
    return cache.emplace(key, std::move(p)).first->second;
}

/// The product's milliseconds by pipeline shape, kept by BM_Gemm and BM_Dgemm (which run first).
std::map<std::vector<int64_t>, double>& gemmMilliseconds(bool bDouble)
{
    static std::map<std::vector<int64_t>, double> single, twice;
    return bDouble ? twice : single;
}

void BM_EnsemblePipeline(benchmark::State& state)
{
    Pipeline& p = pipeline(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    QTOMNNLS& w = *p.w;
    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(w.m_pReconInfo);
    std::vector<std::vector<float>> weights;
    int solves = 0;
    double dSeconds = 0.0, dFinal = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QTOM_Core_NNLS core(*pInfo, w.m_vSimulatedPhotonDensity, w.m_vMeasuredPhotonDensity, weights,
                            &w.m_mapParameters, w.m_vSampledVertices, w.m_bWeightApplied);
        benchmark::DoNotOptimize(core.run_Reconstruction(nullptr));
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        solves = core.solveCount();
        dFinal = core.lastPassSeconds();
    }
    state.counters["final_pass_ms"] = 1e3 * dFinal;
    // The solver's matrix is single precision (sgemm); the normal equations are formed in double,
    // so the ratio to a dgemm of the same shape is given beside it.
    for (const bool bDouble : {false, true}) {
        const auto& times = gemmMilliseconds(bDouble);
        const auto gemm = times.find({state.range(0), state.range(1), state.range(2)});
        if (gemm != times.end() && gemm->second > 0)
            state.counters[bDouble ? "final_pass_x_dgemm" : "final_pass_x_gemm"] = 1e3 * dFinal / gemm->second;
    }
    state.counters["rows"] = p.rows;
    state.counters["cols"] = p.cols;
    state.counters["solves"] = solves;
    state.counters["ms_per_solve"] = 1e3 * dSeconds / double(std::max<int64_t>(1, state.iterations()) * std::max(1, solves));
}

template <typename T>
void gemmOfThePassShape(benchmark::State& state)
{
    const Pipeline& p = pipeline(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    const int m = p.rows, n = p.cols;
    std::vector<T> A(size_t(m) * n, T(0.5)), B(size_t(n) * n, T(1) / T(n)), C(size_t(m) * n);
    double dSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if constexpr (std::is_same_v<T, float>)
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, m, n, n, 1.0f, A.data(), n, B.data(), n, 0.0f, C.data(), n);
        else
            cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, m, n, n, 1.0, A.data(), n, B.data(), n, 0.0, C.data(), n);
        benchmark::DoNotOptimize(C.data());
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    gemmMilliseconds(std::is_same_v<T, double>)[{state.range(0), state.range(1), state.range(2)}] =
        1e3 * dSeconds / double(std::max<int64_t>(1, state.iterations()));
    state.counters["rows"] = m;
    state.counters["cols"] = n;
}

void BM_Gemm(benchmark::State& state)
{
    gemmOfThePassShape<float>(state);
}

void BM_Dgemm(benchmark::State& state)
{
    gemmOfThePassShape<double>(state);
}

/// A 1 mm grid of nx × ny × nz active voxels, first centre at (x0, y0, z0).
fVolumeGrid grid(int nx, int ny, int nz, double x0, double y0, double z0)
{
    fVolumeGrid g(nx, ny, nz);
    g.xOrigin = x0;
    g.yOrigin = y0;
    g.zOrigin = z0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                g.values[i][j][k] = 1.0;
    g.maxValue = 1.0;
    g.update(0.0);
    return g;
}

void BM_CorrDampMatrix(benchmark::State& state)
{
    fVolumeGrid g = grid(20, 20, 10, -9.5, -9.5, 0.5);
    const int V = 4000;
    std::mt19937 engine(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    VTNT::Vector<float> corr(V, 0.0f), damp(V, 1.0f);
    for (int i = 0; i < V; ++i)
        corr[i] = u(engine);
    for (auto _ : state) {
        VTNT::Matrix<float> R = qtomCorrDampMatrix(g, corr, damp, 10.0f, 0.8f, 5.0f);
        benchmark::DoNotOptimize(R[0]);
    }
    state.counters["V"] = V;
}

void BM_WriteVxV(benchmark::State& state)
{
    const int V = 4000;
    for (auto _ : state) {
        VTNT::Matrix<float> R(V, V, 0.0f);
        benchmark::DoNotOptimize(R[0]);
        benchmark::ClobberMemory();
    }
    state.counters["V"] = V;
}

/// The 4,000 × 17,500 system: 10 images of 400 top-face vertices over a 35 × 25 × 20 grid.
struct ArtSystem {
    Recon3DInfoQTOM info;
    std::vector<std::vector<unsigned long>> samples;
    fVolumeGrid g;
    VTNT::Matrix<float> G;
    VTNT::Vector<float> b, t;
    VTNT::Vector<long> order;
};

ArtSystem& artSystem()
{
    static ArtSystem* p = [] {
        auto* s = new ArtSystem;
        fillTen(s->info);
        std::vector<unsigned long> top = slab::topVertices(s->info.m_oMesh);
        top.resize(400);
        s->samples.assign(10, top);
        s->g = grid(35, 25, 20, -17.0, -12.0, 0.5);
        GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
        GreenFunctionCalculation::QTOM_build_G(s->G, s->info, s->samples, s->g);
        const int M = s->G.num_rows(), K = s->G.num_cols();
        // Data of a source in the middle voxel, relative intensities per image.
        s->b = VTNT::Vector<float>(M, 0.0f);
        s->t = VTNT::Vector<float>(M, 0.0f);
        for (int r = 0; r < M; ++r)
            s->b[r] = 1e4f * s->G[r][K / 2];
        for (int i = 0; i < 10; ++i) {
            float largest = 0.0f;
            for (int r = i * 400; r < (i + 1) * 400; ++r)
                largest = std::max(largest, s->b[r]);
            for (int r = i * 400; r < (i + 1) * 400; ++r)
                s->t[r] = s->b[r] / largest;
        }
        std::vector<IA3D::mesh::_Point> centres;
        for (const QTOMImageInfo& image : s->info.m_vecImages)
            centres.emplace_back(image.m_listSources.first().m_dX, image.m_listSources.first().m_dY, 0.0);
        s->order = qtomArtAccessOrder(std::vector<int>(10, 400), centres);
        return s;
    }();
    return *p;
}

void BM_BuildG(benchmark::State& state)
{
    ArtSystem& s = artSystem();
    for (auto _ : state) {
        VTNT::Matrix<float> G;
        benchmark::DoNotOptimize(GreenFunctionCalculation::QTOM_build_G(G, s.info, s.samples, s.g));
        benchmark::DoNotOptimize(G[0]);
    }
    state.counters["rows"] = s.G.num_rows();
    state.counters["cols"] = s.G.num_cols();
}

void BM_ARTSweeps(benchmark::State& state)
{
    ArtSystem& s = artSystem();
    QTOMArtParameters p;
    p.totalIterations = 10;
    p.plainIterations = int(state.range(0));
    bool bStopped = false;
    for (auto _ : state) {
        VTNT::Vector<float> x = qtomArtSweeps(s.G, s.b, s.t, s.order, p, nullptr, nullptr, bStopped);
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["rows"] = s.G.num_rows();
    state.counters["cols"] = s.G.num_cols();
}

void pipelineShapes(benchmark::internal::Benchmark* b)
{
    // NumSamples, starting voxel size in tenths of a mm, ExcSkip.
    b->Args({100, 45, 0})->Args({100, 45, 1})->Args({400, 32, 0})->Args({400, 32, 1});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Gemm)->Apply(pipelineShapes);
BENCHMARK(BM_Dgemm)->Apply(pipelineShapes);
BENCHMARK(BM_EnsemblePipeline)->Apply(pipelineShapes)->Iterations(1);
BENCHMARK(BM_WriteVxV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorrDampMatrix)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildG)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ARTSweeps)->Arg(10)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
