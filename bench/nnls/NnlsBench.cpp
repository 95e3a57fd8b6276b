// Dense and sparse NNLS at the tomography shapes, and the forward matrix.
//
// Fixture: damped augmented systems of (rows + n) × n: the emission kernel between the vertices
// of a generated ellipsoid surface and voxel centres inside it, b = G·x_true (a two-voxel point
// source) with 1 % noise, below it the damping rows 10⁻³·(largest column norm)·I; fixed seed. The
// matrix is rounded to single precision (what the solvers are handed) and written once as raw
// doubles to nnls-<rows>x<n>.bin (m, n as two int32, then A column-major, then b) in the folder
// given by --hx_fixture_dir (default: the working folder), so bench/anchors/nnls_scipy.py can
// solve the identical problem.
//
// Baselines in the same run, on the same threads: AᵀA of the same A as one dgemm per block of 256
// columns of the product, the blocks shared out over the machine's threads as the solver shares
// its own products (OpenBLAS itself runs every call on one thread) (BM_Gram). The solvers' ratio to it is R_ours; the anchor script reports R_ref the same way.
// Forward matrix: BTOM_build_G for 800 samples × 25,000 voxels on one thread against filling the
// same matrix with e^(−μeff·r)/r over the same loops (BM_PlainKernelFill), and the single-precision
// form with the float E₁ table (BM_FloatTableKernelFill).

#include "HxBench.h"
#include "ReferenceNnls.h"

#include "hxnnls/dense/GramNnls.h"
#include "hxnnls/dense/NNLSSolver.h"
#include "hxreconmath/blas/BlasThreads.h"
#include "hxnnls/sparse/TSNNLSSolver.h"
#include "hxrecon3d/model/GreenFunctionCalculation.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

extern "C" void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*,
                       const int*, const double*, const int*, const double*, double*, const int*, std::size_t,
                       std::size_t);

namespace {

std::string g_fixtureDir = ".";

struct Fixture {
    int m = 0, n = 0;
    std::vector<double> a; // column-major, values exactly representable in float
    std::vector<double> b;
    VTNT::Matrix<float> A;
    VTNT::Vector<float> bf;
};

// Ellipsoid semi-axes (mm) of the generated subject.
constexpr double kAx = 12.0, kAy = 9.0, kAz = 8.0;

Recon3DInfo ellipsoidSurface(int vertices)
{
    Recon3DInfo info;
    info.m_fReflectionCoef = 0.493478f;
    info.m_mapWavelengths["620"] = WavelengthParams{0.02f, 1.0f, 1.0f};
    // Upper half of the ellipsoid (the camera's side), on a golden-angle spiral.
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < vertices; ++i) {
        const double z = 1.0 - (i + 0.5) / vertices; // cos θ in (0, 1]
        const double r = std::sqrt(1.0 - z * z);
        const double phi = golden * i;
        const double x = r * std::cos(phi), y = r * std::sin(phi);
        info.m_oMesh.points.push_back(IA3D::mesh::_Point(kAx * x, kAy * y, kAz * z));
        // Outward normal ∝ (x/a, y/b, z/c); the mesh stores point normals pointing inwards.
        double nx = x / kAx, ny = y / kAy, nz = z / kAz;
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        info.m_oMesh.point_normals.push_back(IA3D::mesh::_Vector(-nx / len, -ny / len, -nz / len));
    }
    return info;
}

std::vector<IA3D::mesh::_Point> interiorVoxels(int count, std::mt19937& gen)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<IA3D::mesh::_Point> pts;
    while (static_cast<int>(pts.size()) < count) {
        const double x = u(gen), y = u(gen), z = 0.5 * (u(gen) + 1.0);
        if (x * x + y * y + z * z < 0.8)
            pts.push_back(IA3D::mesh::_Point(kAx * x, kAy * y, kAz * z));
    }
    return pts;
}

std::string fixturePath(int rows, int n)
{
    return g_fixtureDir + "/nnls-" + std::to_string(rows + n) + "x" + std::to_string(n) + ".bin";
}

// b = A·xTrue over the first rows with relative Gaussian noise (0 on the damping rows), rounded
// to single precision, and the single-precision copies of A and b that the solvers are handed.
void measure(Fixture& f, int rows, const std::vector<double>& xTrue, double noiseLevel, std::mt19937& gen)
{
    const int n = f.n;
    std::normal_distribution<double> noise(0.0, 1.0);
    f.b.assign(static_cast<std::size_t>(f.m), 0.0);
    for (int i = 0; i < rows; ++i) {
        double v = 0.0;
        for (int j = 0; j < n; ++j)
            v += f.a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * f.m] * xTrue[static_cast<std::size_t>(j)];
        f.b[static_cast<std::size_t>(i)] = static_cast<float>(v * (1.0 + noiseLevel * noise(gen)));
    }
    f.A = VTNT::Matrix<float>(f.m, n, 0.0f);
    f.bf = VTNT::Vector<float>(f.m, 0.0f);
    for (int i = 0; i < f.m; ++i) {
        f.bf[i] = static_cast<float>(f.b[static_cast<std::size_t>(i)]);
        for (int j = 0; j < n; ++j)
            f.A[i][j] = static_cast<float>(f.a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * f.m]);
    }
}

const Fixture& fixture(int rows, int n)
{
    static std::map<std::pair<int, int>, Fixture> cache;
    auto it = cache.find({rows, n});
    if (it != cache.end())
        return it->second;
    Fixture& f = cache[{rows, n}];
    std::mt19937 gen(20251219);
    Recon3DInfo info = ellipsoidSurface(rows);
    const std::vector<IA3D::mesh::_Point> voxels = interiorVoxels(n, gen);
    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
    VTNT::Matrix<float> G;
    std::vector<unsigned long> all;
    GreenFunctionCalculation::get_emission_G(G, info, "620", voxels, all);
    f.m = rows + n;
    f.n = n;
    f.a.assign(static_cast<std::size_t>(f.m) * n, 0.0);
    double maxNorm = 0.0;
    for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int i = 0; i < rows; ++i) {
            const double v = G[i][j];
            f.a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * f.m] = v;
            s += v * v;
        }
        maxNorm = std::max(maxNorm, std::sqrt(s));
    }
    const float damping = static_cast<float>(1e-3 * maxNorm);
    for (int j = 0; j < n; ++j)
        f.a[static_cast<std::size_t>(rows + j) + static_cast<std::size_t>(j) * f.m] = damping;
    std::vector<double> xTrue(static_cast<std::size_t>(n), 0.0);
    xTrue[static_cast<std::size_t>(n / 3)] = 1.0;
    xTrue[static_cast<std::size_t>(n / 3 + 1)] = 0.8;
    measure(f, rows, xTrue, 0.01, gen);
    std::ofstream out(fixturePath(rows, n), std::ios::binary);
    const int32_t dims[2] = {f.m, f.n};
    out.write(reinterpret_cast<const char*>(dims), sizeof dims);
    out.write(reinterpret_cast<const char*>(f.a.data()), static_cast<std::streamsize>(f.a.size() * sizeof(double)));
    out.write(reinterpret_cast<const char*>(f.b.data()), static_cast<std::streamsize>(f.b.size() * sizeof(double)));
    return f;
}

// A many-active system of the ensemble pipeline's final shape: a dense non-negative matrix over
// an extended source (most coefficients positive at the optimum), rows + n × n with the same
// damping rows, rounded to single precision as the solvers are handed it.
const Fixture& manyActiveFixture(int rows, int n)
{
    static std::map<std::pair<int, int>, Fixture> cache;
    auto it = cache.find({rows, n});
    if (it != cache.end())
        return it->second;
    Fixture& f = cache[{rows, n}];
    std::mt19937 gen(20251220);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    f.m = rows + n;
    f.n = n;
    f.a.assign(static_cast<std::size_t>(f.m) * n, 0.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < rows; ++i)
            f.a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * f.m] = static_cast<float>(u(gen));
    for (int j = 0; j < n; ++j)
        f.a[static_cast<std::size_t>(rows + j) + static_cast<std::size_t>(j) * f.m] = 1e-3f;
    std::vector<double> xTrue(static_cast<std::size_t>(n));
    for (double& v : xTrue)
        v = u(gen) < 0.85 ? 0.2 + u(gen) : 0.0;
    measure(f, rows, xTrue, 0.001, gen);
    return f;
}

// Writes x to the fixture's solution file, for the anchor's comparison.
void writeSolution(int rows, int n, const char* tag, const std::vector<double>& x)
{
    std::ofstream out(fixturePath(rows, n) + "." + tag + ".x", std::ios::binary);
    out.write(reinterpret_cast<const char*>(x.data()), static_cast<std::streamsize>(x.size() * sizeof(double)));
}

// c = AᵀA (all of it) by blocks of 256 of its columns on the machine's threads.
void gramProduct(const Fixture& f, double* c)
{
    constexpr int kBlock = 256;
    const double one = 1.0, zero = 0.0;
    hxreconmath::runTiles((f.n + kBlock - 1) / kBlock, hxreconmath::tileThreads(), [&](int t) {
        const int j0 = t * kBlock;
        const int nj = std::min(kBlock, f.n - j0);
        dgemm_("T", "N", &f.n, &nj, &f.m, &one, f.a.data(), &f.m, f.a.data() + static_cast<std::size_t>(j0) * f.m,
               &f.m, &zero, c + static_cast<std::size_t>(j0) * f.n, &f.n, 1, 1);
    });
}

void BM_Gram(benchmark::State& state)
{
    const Fixture& f = fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<double> c(static_cast<std::size_t>(f.n) * f.n);
    for (auto _ : state) {
        gramProduct(f, c.data());
        benchmark::DoNotOptimize(c.data());
    }
}

// One solve per iteration with the solver type; its solution goes beside the fixture.
template <class Solver>
void solveFixture(benchmark::State& state, const char* tag)
{
    const int rows = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    Fixture& f = const_cast<Fixture&>(fixture(rows, n));
    std::vector<double> x;
    for (auto _ : state) {
        Solver solver(f.A, f.bf, 0);
        if (!solver.solve() || solver.getResult().dim() != n)
            state.SkipWithError("solve failed");
        const VTNT::Vector<float> r = solver.getResult();
        x.assign(r.data(), r.data() + r.dim());
    }
    writeSolution(rows, n, tag, x);
}

void BM_DenseNnls(benchmark::State& state)
{
    solveFixture<NNLSSolverSingle>(state, "dense");
}

void BM_SparseNnls(benchmark::State& state)
{
    solveFixture<TSNNLS::NNLSSolverSingle>(state, "sparse");
}

// The loop-by-loop Lawson–Hanson on a double copy of \a f, as the dense solver hands it over.
void referenceOn(benchmark::State& state, const Fixture& f)
{
    std::vector<double> x(static_cast<std::size_t>(f.n)), w(x), zz(static_cast<std::size_t>(f.m));
    std::vector<int> index(static_cast<std::size_t>(f.n) + 1);
    for (auto _ : state) {
        std::vector<double> a = f.a;
        std::vector<double> b = f.b;
        double rnorm = 0.0;
        int mode = 0;
        referenceNnls(a.data(), f.m, f.m, f.n, b.data(), x.data(), &rnorm, w.data(), zz.data(), index.data(), &mode);
    }
}

void BM_ReferenceNnls(benchmark::State& state)
{
    referenceOn(state, fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}

// The many-active system: the dense solver, the loop-by-loop reference and the AᵀA product of
// the same A; the counter "positive" is the size of the positive set at the solution.
void BM_ManyActiveGram(benchmark::State& state)
{
    const Fixture& f = manyActiveFixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<double> c(static_cast<std::size_t>(f.n) * f.n);
    for (auto _ : state) {
        gramProduct(f, c.data());
        benchmark::DoNotOptimize(c.data());
    }
}

void BM_ManyActiveDenseNnls(benchmark::State& state)
{
    Fixture& f = const_cast<Fixture&>(manyActiveFixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    int positive = 0;
    for (auto _ : state) {
        NNLSSolverSingle solver(f.A, f.bf, 0);
        if (!solver.solve() || solver.getResult().dim() != f.n)
            state.SkipWithError("solve failed");
        const VTNT::Vector<float> r = solver.getResult();
        positive = 0;
        for (int j = 0; j < r.dim(); ++j)
            positive += r[j] > 0.0f ? 1 : 0;
    }
    state.counters["positive"] = positive;
}

void BM_ManyActiveReferenceNnls(benchmark::State& state)
{
    referenceOn(state, manyActiveFixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}

void manyActiveShapes(benchmark::internal::Benchmark* b)
{
    b->Args({1717, 717})->Args({5889, 1889});
    b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

// The forward matrix: 800 samples × 25,000 voxels, one thread.
struct ForwardFixture {
    Recon3DInfo info;
    fVolumeGrid grid;
    std::vector<std::vector<unsigned long>> samples;
};

ForwardFixture& forwardFixture()
{
    static ForwardFixture f = [] {
        ForwardFixture out;
        out.info = ellipsoidSurface(800);
        out.grid = fVolumeGrid(50, 50, 10);
        out.grid.xGridsize = out.grid.yGridsize = out.grid.zGridsize = 0.4;
        out.grid.xOrigin = -10.0;
        out.grid.yOrigin = -10.0;
        out.grid.zOrigin = 0.2;
        for (auto& plane : out.grid.values)
            for (auto& row : plane)
                for (double& v : row)
                    v = 1.0;
        out.grid.maxValue = 1.0;
        out.grid.update(0.0);
        std::vector<unsigned long> all(800);
        for (unsigned long i = 0; i < 800; ++i)
            all[i] = i;
        out.samples = {all};
        GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
        return out;
    }();
    return f;
}

void BM_BuildForwardMatrix(benchmark::State& state)
{
    ForwardFixture& f = forwardFixture();
    VTNT::Matrix<float> G;
    for (auto _ : state) {
        GreenFunctionCalculation::BTOM_build_G(G, f.info, f.samples, f.grid);
        benchmark::DoNotOptimize(G[0]);
    }
    state.counters["voxels"] = G.num_cols();
}

void BM_PlainKernelFill(benchmark::State& state)
{
    ForwardFixture& f = forwardFixture();
    const std::vector<IA3D::mesh::_Point> points = f.grid.getActiveVoxelCenters();
    const float mueff = std::sqrt(3.0f * 0.02f * 1.02f);
    VTNT::Matrix<float> G;
    for (auto _ : state) {
        G = VTNT::Matrix<float>(800, static_cast<int>(points.size()), 0.0f);
        for (int i = 0; i < 800; ++i) {
            const IA3D::mesh::_Point& P = f.info.m_oMesh.points[static_cast<std::size_t>(i)];
            float* row = G[i];
            for (std::size_t j = 0; j < points.size(); ++j) {
                const double dx = P.x - points[j].x, dy = P.y - points[j].y, dz = P.z - points[j].z;
                const float r = std::sqrt(static_cast<float>(dx * dx + dy * dy + dz * dz));
                row[j] = std::exp(-mueff * r) / r;
            }
        }
        benchmark::DoNotOptimize(G[0]);
    }
}

// The forward matrix formed the single-precision way, with E₁ from the float table and the
// factor e^(r/zb) (which overflows beyond about 88 zb): the form the double-precision scaled
// exponential replaced, over the same loops as BTOM_build_G.
void BM_FloatTableKernelFill(benchmark::State& state)
{
    ForwardFixture& f = forwardFixture();
    const std::vector<IA3D::mesh::_Point> points = f.grid.getActiveVoxelCenters();
    const WavelengthParams band = f.info.m_mapWavelengths.first();
    const float R = f.info.m_fReflectionCoef;
    const float mus = band.m_fMua + band.m_fMusp;
    const float D = 1.0f / (3.0f * mus);
    const float mueff = std::sqrt(3.0f * band.m_fMua * mus);
    const float zb = 2.0f / (3.0f * mus) * (1.0f + R) / (1.0f - R);
    const float k = 1.0f / zb + mueff;
    VTNT::Matrix<float> G;
    for (auto _ : state) {
        G = VTNT::Matrix<float>(800, static_cast<int>(points.size()), 0.0f);
        for (int i = 0; i < 800; ++i) {
            const IA3D::mesh::_Point& P = f.info.m_oMesh.points[static_cast<std::size_t>(i)];
            const IA3D::mesh::_Vector& N = f.info.m_oMesh.point_normals[static_cast<std::size_t>(i)];
            float* row = G[i];
            for (std::size_t j = 0; j < points.size(); ++j) {
                const double dx = P.x - points[j].x, dy = P.y - points[j].y, dz = P.z - points[j].z;
                const float r = std::sqrt(static_cast<float>(dx * dx + dy * dy + dz * dz));
                const float e = GreenFunctionCalculation::expIntE1(k * r);
                const float d = std::fabs(static_cast<float>(dx * -N.x + dy * -N.y + dz * -N.z));
                const float rho2 = r * r - d * d;
                const float r2 = std::sqrt((2.0f * zb + d) * (2.0f * zb + d) + rho2);
                const float t1 = static_cast<float>((std::exp(-mueff * r) / r - std::exp(r / zb) * e / zb) / (2.0 * M_PI * D));
                const float t2 = static_cast<float>((std::exp(-mueff * r) / r - std::exp(-mueff * r2) / r2) / (4.0 * M_PI * D));
                const float w = static_cast<float>(std::exp(-4.0 * static_cast<double>(rho2) / d / d));
                row[j] = (t1 * w + (1.0f - w) * t2) * band.m_fAmplitude;
            }
        }
        benchmark::DoNotOptimize(G[0]);
    }
}

// One untimed solve that shares its products out, before anything is timed: it starts the helper
// threads and OpenBLAS's buffers, which the first timed solve would otherwise pay for (about the
// time of a whole small solve).
void warmUp()
{
    constexpr int m = 1200, n = 600;
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> a(static_cast<std::size_t>(m) * n), b(static_cast<std::size_t>(m)), x(static_cast<std::size_t>(n));
    for (double& v : a)
        v = u(gen);
    for (double& v : b)
        v = u(gen) * n;
    double rnorm = 0.0;
    gramNnls(a.data(), m, n, b.data(), x.data(), &rnorm, 0);
}

void shapes(benchmark::internal::Benchmark* b)
{
    b->Args({800, 800})->Args({4000, 2000})->Args({6000, 5400});
    b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Gram)->Apply(shapes);
BENCHMARK(BM_DenseNnls)->Apply(shapes);
BENCHMARK(BM_SparseNnls)->Apply(shapes);
BENCHMARK(BM_ReferenceNnls)->Args({800, 800})->Args({4000, 2000})->Args({6000, 5400})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ManyActiveGram)->Apply(manyActiveShapes);
BENCHMARK(BM_ManyActiveDenseNnls)->Apply(manyActiveShapes);
BENCHMARK(BM_ManyActiveReferenceNnls)->Args({1717, 717})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BuildForwardMatrix)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainKernelFill)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FloatTableKernelFill)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    int out = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--hx_fixture_dir=", 0) == 0)
            g_fixtureDir = arg.substr(17);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    const auto load = hxbench::takeBusyOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    warmUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
