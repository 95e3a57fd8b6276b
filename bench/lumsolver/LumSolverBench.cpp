// The luminescence NNLS solver over BLAS on point-source Green's systems, against one product
// (m × n)·(n × n) of the same shape in the same run (BM_Gemm).
//
// Fixture: surface points on a 60 × 40 mm plane above voxels filling the slab below it,
// G[r][c] = e^(−μeff·d)/d, data b = G·x_true of three sources with 0.1 % noise, fixed seed. The
// shapes are those of the SciPy anchors (rows × voxels): 1,600 × 800, 6,000 × 2,000 and
// 11,400 × 5,400.
//
// BM_NNLSPass: one damped pass of the NNLS core at those shapes as the run's last pass does it:
// the damping from G's column norms (reduction 100), the damping rows appended under G, and the
// solve of the augmented ((m + n) × n) system with the MKLNNLS (0), the dense (1) or the TSNNLS
// (2) solver.
//
// BM_DenseNnls: the dense solver `NNLSSolverSingle` alone on the undamped systems, the same
// measure as BM_MKLNNLS.

#include "SlabFixture.h"

#include "core/BTOM_Core_NNLS.h"
#include "nnls/NNLSSolverMKL.h"

#include "hxnnls/dense/NNLSSolver.h"

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <cmath>
#include <map>
#include <random>
#include <utility>

namespace {

struct System {
    VTNT::Matrix<float> A;
    VTNT::Vector<float> b;
};

const System& system(int m, int n)
{
    static std::map<std::pair<int, int>, System> cache;
    const auto key = std::make_pair(m, n);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    System s;
    s.A = VTNT::Matrix<float>(m, n, 0.0f);
    s.b = VTNT::Vector<float>(m, 0.0f);
    const int side = int(std::ceil(std::cbrt(double(n) * 6.0)));
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int r = 0; r < m; ++r) {
        const double px = 60.0 * (double(r % 80) / 80.0 - 0.5);
        const double py = 40.0 * (double(r / 80 % 60) / 60.0 - 0.5) + 0.01 * (r / 4800);
        for (int c = 0; c < n; ++c) {
            const double vx = 60.0 * (double(c % side) / side - 0.5);
            const double vy = 40.0 * (double(c / side % side) / side - 0.5);
            const double vz = 2.0 + 18.0 * double(c / (side * side)) / std::max(1, n / (side * side));
            const double d = std::sqrt((px - vx) * (px - vx) + (py - vy) * (py - vy) + vz * vz);
            s.A[r][c] = float(std::exp(-0.25 * d) / d);
        }
    }
    for (int r = 0; r < m; ++r) {
        const double clean = 3.0 * s.A[r][n / 3] + 1.0 * s.A[r][n / 2] + 0.5 * s.A[r][(2 * n) / 3];
        s.b[r] = float(clean * (1.0 + 1e-3 * u(engine)));
    }
    return cache.emplace(key, std::move(s)).first->second;
}

void BM_Gemm(benchmark::State& state)
{
    const int m = int(state.range(0)), n = int(state.range(1));
    const System& s = system(m, n);
    std::vector<float> B(size_t(n) * n, 1.0f / float(n)), C(size_t(m) * n);
    for (auto _ : state) {
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, m, n, n, 1.0f, s.A[0], n, B.data(), n, 0.0f, C.data(), n);
        benchmark::DoNotOptimize(C.data());
    }
}

// One solve of the undamped system per iteration; the counter "active" is the number of
// positive coefficients.
template <class Solver>
void solveAlone(benchmark::State& state)
{
    const int m = int(state.range(0)), n = int(state.range(1));
    System& s = const_cast<System&>(system(m, n));
    int active = 0;
    for (auto _ : state) {
        Solver solver(s.A, s.b, 0);
        if (!solver.solve()) {
            state.SkipWithError("the solve failed");
            return;
        }
        const VTNT::Vector<float> x = solver.getResult();
        active = 0;
        for (int i = 0; i < x.dim(); ++i)
            active += x[i] > 0.0f ? 1 : 0;
    }
    state.counters["active"] = active;
}

void BM_MKLNNLS(benchmark::State& state)
{
    solveAlone<NNLSSolverSingleMKL>(state);
}

void BM_DenseNnls(benchmark::State& state)
{
    solveAlone<NNLSSolverSingle>(state);
}

void BM_NNLSPass(benchmark::State& state)
{
    const int solver = int(state.range(0)), m = int(state.range(1)), n = int(state.range(2));
    const System& s = system(m, n);
    // The core needs a usable input to be made; the pass itself only uses G and y.
    IA3D::mesh mesh = slab::box(20, 20, 10, 2);
    Recon3DInfo info = slab::input(mesh);
    std::vector<std::vector<float>> simulated(2, std::vector<float>(mesh.points.size(), 0.0f)), measured = simulated;
    std::vector<std::vector<SampledVertices>> samples(2);
    BTOM_Core_NNLS core(info, simulated, measured, nullptr, samples);
    core.setNNLSSolverMethod(solver);
    int active = 0;
    for (auto _ : state) {
        VTNT::Matrix<float> G = s.A.copy();
        VTNT::Vector<float> y = s.b.copy();
        VTNT::Vector<float> x(n, 0.0f);
        const float damp = core.calculateDamp(G, 100.0f);
        VTNT::Matrix<float> D = core.calculateDampingMatrix(n, damp);
        core.addRegularization(G, y, D);
        if (!core.BTOMNNLSsolve(G, y, x)) {
            state.SkipWithError("the solve failed");
            return;
        }
        active = 0;
        for (int i = 0; i < x.dim(); ++i)
            active += x[i] > 0.0f ? 1 : 0;
    }
    state.counters["active"] = active;
}

void shapes(benchmark::internal::Benchmark* b)
{
    b->Args({1600, 800})->Args({6000, 2000})->Args({11400, 5400})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Gemm)->Apply(shapes);
BENCHMARK(BM_MKLNNLS)->Apply(shapes)->Iterations(1);
BENCHMARK(BM_DenseNnls)->Apply(shapes)->Iterations(1);
BENCHMARK(BM_NNLSPass)
    ->ArgsProduct({{0, 1, 2}, {1600}, {800}})
    ->Args({0, 6000, 2000})
    ->Args({1, 6000, 2000})
    ->Args({2, 6000, 2000})
    ->Args({0, 11400, 5400})
    ->Args({1, 11400, 5400})
    ->Args({2, 11400, 5400})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
