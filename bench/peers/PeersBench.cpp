// The steps compared with SciPy, scikit-image, scikit-learn and VTK: marching cubes of CT-like
// 256³ and 512³ phantoms, quadric decimation and Laplacian smoothing of a 100k-triangle surface,
// MCR with the unmixing engine's settings and direct unmixing of a 20-channel 512² cube, and the
// 2048² threshold and rotation kernels. Each is timed on one thread and on the program's default
// threads where it runs in parallel.
//
// With --hx_peer_dir=DIR the inputs, our answers and our times (ours.tsv: name, seconds) are
// written to DIR; bench/peers/peers.py then times the peers on the same inputs, checks the same
// answer and prints the same-run ratios.

#include "HxBench.h"
#include "MeshFixtures.h"
#include "UnmixingSetup.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"
#include "hxmeshvolume/isosurface/CIsoSurface.h"
#include "hxmeshvolume/mesh/mesh_decimate.h"
#include "numerics/MCR.h"
#include "numerics/PerPixelUnmixing.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string g_peerDir;

/// Writes a NumPy .npy file of a C-ordered array.
void writeNpy(const std::string& name, const char* descr, const std::vector<std::size_t>& shape, const void* data,
              std::size_t bytes)
{
    if (g_peerDir.empty())
        return;
    std::string dims;
    for (std::size_t d : shape)
        dims += (dims.empty() ? "" : ", ") + std::to_string(d);
    if (shape.size() == 1)
        dims += ',';
    std::string header = std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (" + dims + "), }";
    while ((10 + header.size() + 1) % 64 != 0)
        header += ' ';
    header += '\n';
    std::ofstream out(g_peerDir + "/" + name, std::ios::binary);
    out.write("\x93NUMPY\x01\x00", 8);
    const uint16_t length = static_cast<uint16_t>(header.size());
    const char le[2] = {static_cast<char>(length & 0xff), static_cast<char>(length >> 8)};
    out.write(le, 2);
    out << header;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
}

/// Values of the run beside the times (answers' measures, counts) for the peer script.
std::map<std::string, double> g_values;

/// Prints the runs like the console reporter and keeps each one's real time in milliseconds by
/// its full name (without Google Benchmark's option suffixes).
class Collector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;  ///< the calling thread's processor time, milliseconds
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            std::string name = r.benchmark_name();
            for (const char* tail : {"/min_time:", "/iterations:", "/real_time", "_median"}) {
                const auto cut = name.find(tail);
                if (cut != std::string::npos)
                    name.erase(cut);
            }
            times[name] = r.GetAdjustedRealTime();
            cpuTimes[name] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

/// Writes \a tag.verts.npy (points, three doubles each) and \a tag.faces.npy (triangles, three
/// 32-bit corners each).
void writeMesh(const std::string& tag, const std::vector<double>& xyz, const std::vector<int32_t>& faces)
{
    writeNpy(tag + ".verts.npy", "<f8", {xyz.size() / 3, 3}, xyz.data(), xyz.size() * 8);
    writeNpy(tag + ".faces.npy", "<i4", {faces.size() / 3, 3}, faces.data(), faces.size() * 4);
}

void writeMesh(const std::string& tag, const IA3D::mesh& m)
{
    if (g_peerDir.empty())
        return;
    std::vector<double> xyz;
    for (const auto& p : m.points)
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    std::vector<int32_t> faces;
    for (const auto& t : m.triangles)
        faces.insert(faces.end(), {t.t1, t.t2, t.t3});
    writeMesh(tag, xyz, faces);
}

// ---- marching cubes ----------------------------------------------------------------------------

/// A noisy ellipsoid body in air: about 180 inside, 20 outside, noise of +-15 (the volume
/// benchmark's phantom).
std::vector<unsigned char> phantom(uint64_t n)
{
    std::vector<unsigned char> v(n * n * n);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-15, 15);
    for (uint64_t z = 0; z < n; ++z)
        for (uint64_t y = 0; y < n; ++y)
            for (uint64_t x = 0; x < n; ++x) {
                const double dx = (double(x) - n / 2.0) / (0.4 * n), dy = (double(y) - n / 2.0) / (0.3 * n),
                             dz = (double(z) - n / 2.0) / (0.45 * n);
                const int base = dx * dx + dy * dy + dz * dz < 1.0 ? 180 : 20;
                v[x + n * (y + n * z)] = static_cast<unsigned char>(std::max(0, std::min(255, base + noise(random))));
            }
    return v;
}

const std::vector<unsigned char>& phantomOf(uint64_t n)
{
    static std::map<uint64_t, std::vector<unsigned char>> cache;
    auto& v = cache[n];
    if (v.empty()) {
        v = phantom(n);
        writeNpy("mc-" + std::to_string(n) + ".npy", "|u1", {n, n, n}, v.data(), v.size());
    }
    return v;
}

constexpr unsigned char kIso = 120;

void marchingCubes(benchmark::State& state, uint64_t n, int threads)
{
    const auto& v = phantomOf(n);
    ILRuntime::setThreadLimit(threads);
    IA3D::mesh m;
    for (auto _ : state) {
        IA3D::mesh::_Point origin(0, 0, 0);
        CIsoSurface(m).GenerateSurface(v.data(), n - 1, n - 1, n - 1, 1.0f, 1.0f, 1.0f, origin, kIso,
                                       [] { return false; });
        benchmark::DoNotOptimize(m.points.data());
    }
    ILRuntime::setThreadLimit(0);
    state.counters["vertices"] = static_cast<double>(m.points.size());
    state.counters["triangles"] = static_cast<double>(m.triangles.size());
    if (threads == 0) {
        writeMesh("mc-" + std::to_string(n), m);
        g_values["mc-" + std::to_string(n) + ".iso"] = kIso;
    }
}

// ---- decimation and smoothing ------------------------------------------------------------------

const IA3D::mesh& surface100k()
{
    static const IA3D::mesh m = [] {
        IA3D::mesh s = meshfixtures::mouse(100000);
        writeMesh("surface", s);
        return s;
    }();
    return m;
}

/// Quadric decimation to half the triangles (two per contraction on a closed surface), as VTK's
/// quadric filter does it: without the palette's noise (which only breaks ties on scanned grids),
/// then the clean-up of the contracted triangles and points, normals and box. The counters give
/// the milliseconds of each phase in the last run. On one thread or on the default threads (the
/// set-up and clean-up run in parallel, the contractions one after the other).
void decimate100k(benchmark::State& state, int threads)
{
    const IA3D::mesh& source = surface100k();
    ILRuntime::setThreadLimit(threads);
    IA3D::mesh m;
    double setup = 0, contract = 0, cleanup = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    for (auto _ : state) {
        state.PauseTiming();
        m = source;
        state.ResumeTiming();
        const auto t0 = Clock::now();
        IA3D::mesh_decimate d(m, false);
        d.find_neighbours();
        d.calculateQ();
        d.select_pairs(0.0);
        const auto t1 = Clock::now();
        d.decimate(static_cast<int>(m.triangles.size() / 4));
        const auto t2 = Clock::now();
        m.remove_invalid_triangles();
        m.remove_unused_points();
        m.remove_same_points();
        m.remove_degenerate_triangles();
        m.remove_not_connected_triangles();
        m.calculate_normals();
        m.calculate_bounding_box();
        benchmark::DoNotOptimize(m.points.data());
        const auto t3 = Clock::now();
        setup = ms(t0, t1);
        contract = ms(t1, t2);
        cleanup = ms(t2, t3);
    }
    state.counters["triangles"] = static_cast<double>(m.triangles.size());
    state.counters["setup_ms"] = setup;
    state.counters["contract_ms"] = contract;
    state.counters["cleanup_ms"] = cleanup;
    ILRuntime::setThreadLimit(0);
    if (threads == 0)
        writeMesh("decimated", m);
}

constexpr int kSmoothIterations = 25;
constexpr float kSmoothFactor = 0.3f;

/// The surface palette's smoothing of all three coordinates (the CT road's 25 passes of 0.3).
void BM_Smooth100k(benchmark::State& state)
{
    const IA3D::mesh& source = surface100k();
    std::vector<float> v;
    for (const auto& p : source.points)
        v.insert(v.end(), {float(p.x), float(p.y), float(p.z)});
    std::vector<unsigned> t;
    for (const auto& tr : source.triangles)
        t.insert(t.end(), {unsigned(tr.t1), unsigned(tr.t2), unsigned(tr.t3)});
    C3DMesh mesh(QStringLiteral("smoothed"));
    for (auto _ : state) {
        state.PauseTiming();
        mesh.loadData(v.data(), source.points.size(), t.data(), source.triangles.size(), DiffColor{1, 1, 1});
        state.ResumeTiming();
        mesh.laplacian_smoothing(9, kSmoothIterations, 0, kSmoothFactor);
        benchmark::DoNotOptimize(mesh.vertices().data());
    }
    std::vector<double> xyz(mesh.vertices().begin(), mesh.vertices().end());
    std::vector<int32_t> faces(t.begin(), t.end());
    writeMesh("smoothed", xyz, faces);
    g_values["smooth.iterations"] = kSmoothIterations;
    g_values["smooth.factor"] = kSmoothFactor;
}

// ---- unmixing ----------------------------------------------------------------------------------

constexpr int kChannels = hxbench::kUnmixChannels;
constexpr int kComponents = hxbench::kUnmixComponents;

VTNT::Matrix<double> spectra() { return hxbench::unmixingSpectra(); }

/// The unmixing benchmark's cube: pure, mixed and empty pixels of three Gaussian spectra, with a
/// little Poisson-like noise so that no method fits exactly.
const VTNT::Matrix<double>& cube512()
{
    static const VTNT::Matrix<double> D = [] {
        const long nPixels = 512L * 512L;
        const VTNT::Matrix<double> S = spectra();
        VTNT::Matrix<double> M(nPixels, kChannels);
        std::mt19937 r(5);
        std::normal_distribution<double> g(0.0, 1.0);
        for (long p = 0; p < nPixels; ++p) {
            double a[kComponents];
            hxbench::pixelAbundances(p, r, a);
            for (int j = 0; j < kChannels; ++j) {
                double s = 0;
                for (int k = 0; k < kComponents; ++k)
                    s += 20000.0 * a[k] * S[k][j];
                M[p][j] = std::max(0.0, s + std::sqrt(s + 100.0) * g(r));
            }
        }
        writeNpy("cube.npy", "<f8", {static_cast<std::size_t>(nPixels), kChannels}, M.data(),
                 static_cast<std::size_t>(nPixels) * kChannels * 8);
        const VTNT::Matrix<double> Sp = spectra();
        writeNpy("spectra.npy", "<f8", {kComponents, kChannels}, Sp.data(), kComponents * kChannels * 8);
        return M;
    }();
    return D;
}

/// ||D - C S||_F / ||D||_F.
double relativeMisfit(const VTNT::Matrix<double>& D, const VTNT::Matrix<double>& C, const VTNT::Matrix<double>& S)
{
    double r = 0, d = 0;
    for (VTNT::Subscript p = 0; p < D.num_rows(); ++p)
        for (VTNT::Subscript j = 0; j < D.num_cols(); ++j) {
            double s = 0;
            for (VTNT::Subscript k = 0; k < S.num_rows(); ++k)
                s += C[p][k] * S[k][j];
            r += (D[p][j] - s) * (D[p][j] - s);
            d += D[p][j] * D[p][j];
        }
    return std::sqrt(r / d);
}

/// MCR as the unmixing engine runs it by default: three components, non-negative least squares
/// on both sides, unit normalisation, PCA denoising, one band of 20 channels, automatic sorting,
/// no forced autofluorescence, at most 200 iterations. The counters give the milliseconds of the
/// set-up (with the principal components of the cube) and of the fit in the last run.
void BM_McrEngineDefaults512(benchmark::State& state)
{
    VTNT::Matrix<double> D = cube512();
    int iterations = 0, outcome = 0;
    double misfit = 0, setup = 0, fit = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        MCR mcr;
        hxbench::setUpLikeTheEngine(mcr, D, kComponents, 200);
        const auto t1 = Clock::now();
        std::ostringstream log;
        outcome = mcr.Run(log);
        setup = ms(t0, t1);
        fit = ms(t1, Clock::now());
        iterations = mcr.iteration;
        state.PauseTiming();
        misfit = relativeMisfit(cube512(), mcr.conc, mcr.spec);
        state.ResumeTiming();
    }
    state.counters["iterations"] = iterations;
    state.counters["outcome"] = outcome;
    state.counters["misfit"] = misfit;
    state.counters["setup_ms"] = setup;
    state.counters["fit_ms"] = fit;
    g_values["mcr.misfit"] = misfit;
    g_values["mcr.iterations"] = iterations;
}

void BM_Direct512(benchmark::State& state)
{
    VTNT::Matrix<double> D = cube512();
    VTNT::Matrix<double> S = spectra();
    VTNT::Matrix<double> C;
    for (auto _ : state) {
        DirectUnmixing(D, S, C);
        benchmark::DoNotOptimize(C.data());
    }
    // C holds one row per pixel, one column per component.
    writeNpy("direct.npy", "<f8", {static_cast<std::size_t>(C.num_rows()), static_cast<std::size_t>(C.num_cols())},
             C.data(), static_cast<std::size_t>(C.num_rows() * C.num_cols()) * 8);
}

// ---- image kernels -----------------------------------------------------------------------------

constexpr long kSide = 2048;

/// The image benchmark's test picture: a smooth gradient with some texture, values 0..4000.
const CILImage& picture(HXSDataTypes type)
{
    static std::map<int, CILImage> cache;
    CILImage& img = cache[int(type)];
    if (!img.hasData()) {
        img.InitWithType(HXS_DT_FLOAT, kSide, kSide);
        float* p = static_cast<float*>(img.get_data());
        for (long y = 0; y < kSide; ++y)
            for (long x = 0; x < kSide; ++x)
                p[y * kSide + x] = static_cast<float>(2000.0 + 1500.0 * std::sin(x * 0.01) * std::cos(y * 0.013) +
                                                      ((x * 7 + y * 13) % 97));
        img.ChangeType(type);
        img.RefreshImageStats();
        const bool f = type == HXS_DT_FLOAT;
        writeNpy(std::string("picture-") + (f ? "float" : "u16") + ".npy", f ? "<f4" : "<u2", {kSide, kSide},
                 img.get_data(), static_cast<std::size_t>(img.getDataSize()));
    }
    return img;
}

const char* typeTag(HXSDataTypes t) { return t == HXS_DT_FLOAT ? "float" : "u16"; }

constexpr float kLevel = 2000.5f;
constexpr double kAngle = 30.0;

void threshold(benchmark::State& state, HXSDataTypes type, int threads)
{
    const CILImage& a = picture(type);
    CILImage target;
    ILRuntime::setThreadLimit(threads);
    a.Threshold(kLevel, target);
    for (auto _ : state) {
        a.Threshold(kLevel, target);
        benchmark::DoNotOptimize(target.get_data());
    }
    ILRuntime::setThreadLimit(0);
    writeNpy(std::string("threshold-") + typeTag(type) + ".npy", "|u1", {kSide, kSide}, target.get_data(),
             static_cast<std::size_t>(target.getDataSize()));
    g_values["threshold.level"] = kLevel;
}

void rotate(benchmark::State& state, HXSDataTypes type, int threads)
{
    const CILImage& src = picture(type);
    ILRuntime::setThreadLimit(threads);
    CILImage a;
    for (auto _ : state) {
        state.PauseTiming();
        a = src;
        state.ResumeTiming();
        a.Rotate(kAngle);
        benchmark::DoNotOptimize(a.get_data());
    }
    ILRuntime::setThreadLimit(0);
    writeNpy(std::string("rotate-") + typeTag(type) + ".npy", type == HXS_DT_FLOAT ? "<f4" : "<u2", {kSide, kSide},
             a.get_data(), static_cast<std::size_t>(a.getDataSize()));
    g_values["rotate.angle"] = kAngle;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int out = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--hx_peer_dir=", 0) == 0)
            g_peerDir = arg.substr(14);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    const auto busy = hxbench::takeBusyOption(argc, argv);
    const auto ms = benchmark::kMillisecond;
    for (uint64_t n : {256u, 512u})
        for (int threads : {1, 0})
            benchmark::RegisterBenchmark(("MarchingCubes" + std::to_string(n) + (threads ? "/1 thread" : "")).c_str(),
                                         [n, threads](benchmark::State& s) { marchingCubes(s, n, threads); })
                ->Unit(ms)
                ->MinTime(n == 256 ? 1.0 : 2.0)
                ->UseRealTime();
    // The peer script times VTK's decimation by the median of three runs and NumPy's threshold by
    // the median of up to fifty calls; these two are timed by the same statistic here (on a loaded
    // machine a mean over many calls carries the scheduler's stalls that a median leaves out).
    for (int threads : {1, 0})
        benchmark::RegisterBenchmark(threads ? "Decimate100k/1 thread" : "Decimate100k",
                                     [threads](benchmark::State& s) { decimate100k(s, threads); })
            ->Unit(ms)
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->UseRealTime();
    benchmark::RegisterBenchmark("Smooth100k", BM_Smooth100k)->Unit(ms)->MinTime(1.0)->UseRealTime();
    benchmark::RegisterBenchmark("McrEngineDefaults512", BM_McrEngineDefaults512)->Unit(ms)->Iterations(1)->UseRealTime();
    benchmark::RegisterBenchmark("Direct512", BM_Direct512)->Unit(ms)->MinTime(1.0)->UseRealTime();
    for (HXSDataTypes t : {HXS_DT_FLOAT, HXS_DT_UINT16})
        for (int threads : {1, 0}) {
            const std::string tail = std::string("/") + typeTag(t) + (threads ? "/1 thread" : "");
            benchmark::RegisterBenchmark(("Threshold2048" + tail).c_str(),
                                         [t, threads](benchmark::State& s) { threshold(s, t, threads); })
                ->Unit(ms)
                ->Iterations(1)
                ->Repetitions(50)
                ->ReportAggregatesOnly(true)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("Rotate2048" + tail).c_str(),
                                         [t, threads](benchmark::State& s) { rotate(s, t, threads); })
                ->Unit(ms)
                ->MinTime(0.5)
                ->UseRealTime();
        }
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!g_peerDir.empty()) {
        std::ofstream tsv(g_peerDir + "/ours.tsv");
        for (const auto& t : reporter.times)
            tsv << "ms " << t.first << '\t' << t.second << '\n';
        for (const auto& t : reporter.cpuTimes)
            tsv << "cpu " << t.first << '\t' << t.second << '\n';
        for (const auto& v : g_values)
            tsv << v.first << '\t' << v.second << '\n';
        tsv << "threads\t" << ILRuntime::processorCount() << '\n';
    }
    return 0;
}
