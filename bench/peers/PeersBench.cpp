// The steps compared with SciPy, scikit-image, scikit-learn and VTK: marching cubes of CT-like
// 256³ and 512³ phantoms, quadric decimation and Laplacian smoothing of a 100k-triangle surface,
// MCR with the unmixing engine's settings and direct unmixing of a 20-channel 512² cube, and the
// 2048² threshold and rotation kernels, each on one thread and on the program's default threads
// where it runs in parallel.
//
// Run alone it times them with Google Benchmark. With --hx_serve (and --hx_peer_dir=DIR, where the
// inputs and our answers are written) it serves bench/peers/peers.py, which interleaves one call
// of ours with one call of the peer on the same input, so that both see the same machine load;
// each timed call allocates its own output on both sides, and copies or conversions of the input
// are made before it on both sides.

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

#include <sched.h>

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
#include <functional>
#include <iostream>
#include <memory>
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

/// Values of the answers (measures, counts) for the peer script.
std::map<std::string, double> g_values;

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

/// One step of the comparison: what is done before each timed call (outside the span: copies of
/// the input, freeing the previous answer), the timed call itself (which allocates its own output,
/// as the peer's call does), and the writing of the answer and its values for the peer script.
struct Step {
    std::function<void()> prepare;
    std::function<void()> run;
    std::function<void()> answer;
    /// Optional: where the last call's time went, as "key=value" words (milliseconds).
    std::function<std::string()> split;
};

Step marchingCubes(uint64_t n)
{
    auto m = std::make_shared<IA3D::mesh>();
    Step s;
    s.prepare = [m] { *m = IA3D::mesh(); };
    s.run = [n, m] {
        const auto& v = phantomOf(n);
        IA3D::mesh::_Point origin(0, 0, 0);
        CIsoSurface(*m).GenerateSurface(v.data(), n - 1, n - 1, n - 1, 1.0f, 1.0f, 1.0f, origin, kIso,
                                        [] { return false; });
        benchmark::DoNotOptimize(m->points.data());
    };
    s.answer = [n, m] {
        writeMesh("mc-" + std::to_string(n), *m);
        g_values["mc-" + std::to_string(n) + ".iso"] = kIso;
        g_values["mc-" + std::to_string(n) + ".vertices"] = static_cast<double>(m->points.size());
        g_values["mc-" + std::to_string(n) + ".triangles"] = static_cast<double>(m->triangles.size());
    };
    return s;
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
/// then the clean-up of the contracted triangles and points, normals and box. The copy of the
/// input is made before the timed span (VTK's filter reads its input and builds a new output).
Step decimate100k()
{
    auto m = std::make_shared<IA3D::mesh>();
    Step s;
    s.prepare = [m] { *m = surface100k(); };
    s.run = [m] {
        IA3D::mesh_decimate d(*m, false);
        d.find_neighbours();
        d.calculateQ();
        d.select_pairs(0.0);
        d.decimate(static_cast<int>(m->triangles.size() / 4));
        m->remove_invalid_triangles();
        m->remove_unused_points();
        m->remove_same_points();
        m->remove_degenerate_triangles();
        m->remove_not_connected_triangles();
        m->calculate_normals();
        m->calculate_bounding_box();
        benchmark::DoNotOptimize(m->points.data());
    };
    s.answer = [m] { writeMesh("decimated", *m); };
    return s;
}

constexpr int kSmoothIterations = 25;
constexpr float kSmoothFactor = 0.3f;

/// The surface palette's smoothing of all three coordinates (the CT road's 25 passes of 0.3). The
/// mesh is loaded before the timed span, as VTK's input is built before its filter runs.
Step smooth100k()
{
    struct State {
        std::vector<float> v;
        std::vector<unsigned> t;
        C3DMesh mesh{QStringLiteral("smoothed")};
    };
    auto st = std::make_shared<State>();
    Step s;
    s.prepare = [st] {
        const IA3D::mesh& source = surface100k();
        if (st->v.empty()) {
            for (const auto& p : source.points)
                st->v.insert(st->v.end(), {float(p.x), float(p.y), float(p.z)});
            for (const auto& tr : source.triangles)
                st->t.insert(st->t.end(), {unsigned(tr.t1), unsigned(tr.t2), unsigned(tr.t3)});
        }
        st->mesh.loadData(st->v.data(), source.points.size(), st->t.data(), source.triangles.size(), DiffColor{1, 1, 1});
    };
    s.run = [st] {
        st->mesh.laplacian_smoothing(9, kSmoothIterations, 0, kSmoothFactor);
        benchmark::DoNotOptimize(st->mesh.vertices().data());
    };
    s.answer = [st] {
        std::vector<double> xyz(st->mesh.vertices().begin(), st->mesh.vertices().end());
        std::vector<int32_t> faces(st->t.begin(), st->t.end());
        writeMesh("smoothed", xyz, faces);
        g_values["smooth.iterations"] = kSmoothIterations;
        g_values["smooth.factor"] = kSmoothFactor;
    };
    return s;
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
/// no forced autofluorescence, at most 200 iterations; the set-up (with the principal components
/// of the cube) is timed with the fit, as scikit-learn's fit includes its initialisation.
Step mcrEngineDefaults512()
{
    struct State {
        VTNT::Matrix<double> D;
        std::unique_ptr<MCR> mcr;
        int outcome = 0;
        double setupMs = 0, fitMs = 0; ///< of the last call: the set-up with the principal components, the fit
    };
    auto st = std::make_shared<State>();
    Step s;
    s.prepare = [st] {
        if (st->D.num_rows() == 0)
            st->D = cube512();
        st->mcr.reset();
    };
    s.run = [st] {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        st->mcr = std::make_unique<MCR>();
        hxbench::setUpLikeTheEngine(*st->mcr, st->D, kComponents, 200);
        const auto t1 = Clock::now();
        std::ostringstream log;
        st->outcome = st->mcr->Run(log);
        st->setupMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        st->fitMs = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
    };
    s.answer = [st] {
        g_values["mcr.misfit"] = relativeMisfit(cube512(), st->mcr->conc, st->mcr->spec);
        g_values["mcr.iterations"] = st->mcr->iteration;
        g_values["mcr.outcome"] = st->outcome;
        g_values["mcr.setup_ms"] = st->setupMs;
        g_values["mcr.fit_ms"] = st->fitMs;
    };
    s.split = [st] {
        std::ostringstream out;
        out << "set-up=" << st->setupMs << " fit=" << st->fitMs;
        return out.str();
    };
    return s;
}

Step direct512()
{
    struct State {
        VTNT::Matrix<double> D, S, C;
    };
    auto st = std::make_shared<State>();
    Step s;
    s.prepare = [st] {
        if (st->D.num_rows() == 0) {
            st->D = cube512();
            st->S = spectra();
        }
        st->C = VTNT::Matrix<double>();
    };
    s.run = [st] {
        DirectUnmixing(st->D, st->S, st->C);
        benchmark::DoNotOptimize(st->C.data());
    };
    // C holds one row per pixel, one column per component.
    s.answer = [st] {
        const VTNT::Matrix<double>& C = st->C;
        writeNpy("direct.npy", "<f8", {static_cast<std::size_t>(C.num_rows()), static_cast<std::size_t>(C.num_cols())},
                 C.data(), static_cast<std::size_t>(C.num_rows() * C.num_cols()) * 8);
    };
    return s;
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

/// The levels a user gives: a level between two pixel values for float pixels, a whole number for
/// integer ones (the peer then compares integers, as NumPy does for an integer level).
float levelOf(HXSDataTypes t) { return t == HXS_DT_FLOAT ? 2000.5f : 2000.0f; }
constexpr double kAngle = 30.0;

/// The mask of a 2048² picture into a new image, as NumPy's comparison makes a new array.
Step threshold(HXSDataTypes type)
{
    auto target = std::make_shared<CILImage>();
    Step s;
    s.prepare = [type, target] {
        picture(type);
        *target = CILImage();
    };
    s.run = [type, target] {
        picture(type).Threshold(levelOf(type), *target);
        benchmark::DoNotOptimize(target->get_data());
    };
    s.answer = [type, target] {
        writeNpy(std::string("threshold-") + typeTag(type) + ".npy", "|u1", {kSide, kSide}, target->get_data(),
                 static_cast<std::size_t>(target->getDataSize()));
        g_values[std::string("threshold.level.") + typeTag(type)] = levelOf(type);
        g_values[std::string("threshold.bytes.") + typeTag(type)] =
            static_cast<double>(picture(type).getDataSize() + kSide * kSide);
    };
    return s;
}

/// Rotation about the centre with bilinear interpolation; the copy of the source is made before
/// the timed span (SciPy's rotation reads its input and writes a new output).
Step rotate(HXSDataTypes type)
{
    auto a = std::make_shared<CILImage>();
    Step s;
    s.prepare = [type, a] { *a = picture(type); };
    s.run = [a] {
        a->Rotate(kAngle);
        benchmark::DoNotOptimize(a->get_data());
    };
    s.answer = [type, a] {
        writeNpy(std::string("rotate-") + typeTag(type) + ".npy", type == HXS_DT_FLOAT ? "<f4" : "<u2", {kSide, kSide},
                 a->get_data(), static_cast<std::size_t>(a->getDataSize()));
        g_values["rotate.angle"] = kAngle;
    };
    return s;
}

/// Every step by the name the peer script asks for.
std::map<std::string, Step>& steps()
{
    static std::map<std::string, Step> all = [] {
        std::map<std::string, Step> m;
        m["mc256"] = marchingCubes(256);
        m["mc512"] = marchingCubes(512);
        m["decimate"] = decimate100k();
        m["smooth"] = smooth100k();
        m["mcr"] = mcrEngineDefaults512();
        m["direct"] = direct512();
        for (HXSDataTypes t : {HXS_DT_FLOAT, HXS_DT_UINT16}) {
            m[std::string("threshold-") + typeTag(t)] = threshold(t);
            m[std::string("rotate-") + typeTag(t)] = rotate(t);
        }
        return m;
    }();
    return all;
}

/// Lets the workers of the call just made fall asleep before the answer goes out: between loops
/// they keep checking for more work for a millisecond, and the peer's call that follows would
/// otherwise share its processors with them.
void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

/// One call of a step on \a threads threads (0: the program's default), in seconds.
double timeOnce(Step& step, int threads)
{
    ILRuntime::setThreadLimit(threads);
    step.prepare();
    const auto t0 = std::chrono::steady_clock::now();
    step.run();
    const auto t1 = std::chrono::steady_clock::now();
    ILRuntime::setThreadLimit(0);
    settle();
    return std::chrono::duration<double>(t1 - t0).count();
}

/// The Google Benchmark run of a step; the default-thread run leaves the answer for the peer.
void benchStep(benchmark::State& state, const std::string& name, int threads)
{
    Step& step = steps().at(name);
    ILRuntime::setThreadLimit(threads);
    for (auto _ : state) {
        state.PauseTiming();
        step.prepare();
        state.ResumeTiming();
        step.run();
    }
    ILRuntime::setThreadLimit(0);
    if (threads == 0)
        step.answer();
}

/// The processors this process may run on when it started, for "pin -1".
cpu_set_t g_startAffinity;

/// Serves the peer script, which interleaves our calls with the peer's: one command a line on the
/// standard input, one answer a line on the standard output.
///   run NAME THREADS   one timed call on THREADS threads (0: default); answers the seconds, then
///                      for steps that split their time, "key=value" words of that call
///   answer NAME        one call on the default threads, then writes its answer files; answers the
///                      values of the answer as "key value" lines, then "ok"
///   pin CPU            runs this thread on processor CPU alone (-1: where it started); "ok"
///   threads            the program's default thread count
///   quit
int serve()
{
    sched_getaffinity(0, sizeof g_startAffinity, &g_startAffinity);
    std::string line;
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string verb, name;
        in >> verb;
        if (verb == "run") {
            int threads = 0;
            in >> name >> threads;
            const auto it = steps().find(name);
            if (it == steps().end())
                std::printf("error unknown step %s\n", name.c_str());
            else {
                const double seconds = timeOnce(it->second, threads);
                const std::string split = it->second.split ? " " + it->second.split() : std::string();
                std::printf("%.9f%s\n", seconds, split.c_str());
            }
        } else if (verb == "answer") {
            in >> name;
            const auto it = steps().find(name);
            if (it == steps().end()) {
                std::printf("error unknown step %s\n", name.c_str());
            } else {
                g_values.clear();
                timeOnce(it->second, 0);
                it->second.answer();
                for (const auto& v : g_values)
                    std::printf("%s %.17g\n", v.first.c_str(), v.second);
                std::printf("ok\n");
            }
        } else if (verb == "pin") {
            int cpu = -1;
            in >> cpu;
            cpu_set_t set = g_startAffinity;
            if (cpu >= 0) {
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
            }
            std::printf(sched_setaffinity(0, sizeof set, &set) == 0 ? "ok\n" : "error pin\n");
        } else if (verb == "threads") {
            std::printf("%d\n", ILRuntime::processorCount());
        } else if (verb == "quit") {
            break;
        } else {
            std::printf("error unknown command\n");
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int out = 0;
    bool serving = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--hx_peer_dir=", 0) == 0)
            g_peerDir = arg.substr(14);
        else if (arg == "--hx_serve")
            serving = true;
        else
            argv[out++] = argv[i];
    }
    argc = out;
    if (serving)
        return serve();
    const auto busy = hxbench::takeBusyOption(argc, argv);
    const auto ms = benchmark::kMillisecond;
    struct Registration {
        const char* name;
        const char* step;
        bool threaded;
        double minTime;
    };
    const Registration registrations[] = {
        {"MarchingCubes256", "mc256", true, 1.0},       {"MarchingCubes512", "mc512", true, 2.0},
        {"Decimate100k", "decimate", true, 0},          {"Smooth100k", "smooth", true, 1.0},
        {"McrEngineDefaults512", "mcr", true, 0},       {"Direct512", "direct", true, 1.0},
        {"Threshold2048/float", "threshold-float", true, 0.5}, {"Threshold2048/u16", "threshold-u16", true, 0.5},
        {"Rotate2048/float", "rotate-float", true, 0.5}, {"Rotate2048/u16", "rotate-u16", true, 0.5},
    };
    for (const Registration& r : registrations)
        for (int threads : {1, 0}) {
            if (threads == 1 && !r.threaded)
                continue;
            const std::string step = r.step;
            auto* b = benchmark::RegisterBenchmark((std::string(r.name) + (threads ? "/1 thread" : "")).c_str(),
                                                   [step, threads](benchmark::State& s) { benchStep(s, step, threads); })
                          ->Unit(ms)
                          ->UseRealTime();
            if (r.minTime > 0)
                b->MinTime(r.minTime);
            else
                b->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
