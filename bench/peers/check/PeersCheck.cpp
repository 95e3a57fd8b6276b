// peers_check: our side of bench/peers/check.py, the second timing of the peer comparison. It
// reads the inputs that bench_peers wrote (NumPy files), runs one step of ours with its own timer
// and nothing of the peer harness, so that a timing fault of one side shows as a disagreement.
//
//   peers_check STEP FOLDER THREADS
//
// THREADS 1 runs the step on the calling thread only, 0 on the program's default threads (the
// processors it may use: start it under taskset to pin it). The step runs once as a warm-up, then
// the program prints "ready" and a summary of its answer (counts, a misfit) and waits: every line
// "go" on its standard input makes one timed call, answered with its seconds; "quit" or the end of
// the input ends it. Each timed call makes its own output (a new mesh, image or matrix), and the
// copy of an input that a call changes in place is made before its timer starts.

#include "UnmixingSetup.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"
#include "hxmeshvolume/isosurface/CIsoSurface.h"
#include "hxmeshvolume/mesh/mesh_decimate.h"
#include "numerics/MCR.h"
#include "numerics/PerPixelUnmixing.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

/// A C-ordered NumPy array as read from a version 1 or 2 .npy file.
struct Npy {
    std::string descr;
    std::vector<std::size_t> shape;
    std::vector<char> bytes;

    std::size_t count() const
    {
        std::size_t n = 1;
        for (std::size_t d : shape)
            n *= d;
        return n;
    }
    template <typename T>
    const T* as() const
    {
        return reinterpret_cast<const T*>(bytes.data());
    }
};

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "peers_check: %s\n", what.c_str());
    std::exit(2);
}

Npy readNpy(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot open " + path);
    char magic[8];
    in.read(magic, 8);
    if (!in || std::memcmp(magic, "\x93NUMPY", 6) != 0)
        fail(path + " is not a NumPy file");
    std::size_t headerLength = 0;
    unsigned char le[4] = {0, 0, 0, 0};
    if (magic[6] == 1) {
        in.read(reinterpret_cast<char*>(le), 2);
        headerLength = le[0] | (le[1] << 8);
    } else {
        in.read(reinterpret_cast<char*>(le), 4);
        headerLength = le[0] | (le[1] << 8) | (le[2] << 16) | (std::size_t(le[3]) << 24);
    }
    std::string header(headerLength, '\0');
    in.read(&header[0], static_cast<std::streamsize>(headerLength));
    Npy a;
    const auto d = header.find("'descr': '");
    if (d == std::string::npos || header.find("'fortran_order': False") == std::string::npos)
        fail(path + ": no C-ordered array");
    a.descr = header.substr(d + 10, header.find('\'', d + 10) - d - 10);
    const auto s = header.find("'shape': (");
    std::istringstream dims(header.substr(s + 10, header.find(')', s) - s - 10));
    std::string part;
    while (std::getline(dims, part, ','))
        if (part.find_first_of("0123456789") != std::string::npos)
            a.shape.push_back(std::stoul(part));
    std::size_t size = 1;
    if (a.descr == "<f8" || a.descr == "<i8")
        size = 8;
    else if (a.descr == "<f4" || a.descr == "<i4")
        size = 4;
    else if (a.descr == "<u2")
        size = 2;
    else if (a.descr != "|u1")
        fail(path + ": type " + a.descr + " not read here");
    a.bytes.resize(a.count() * size);
    in.read(a.bytes.data(), static_cast<std::streamsize>(a.bytes.size()));
    if (!in)
        fail(path + " is cut short");
    return a;
}

IA3D::mesh readMesh(const std::string& folder, const std::string& tag)
{
    const Npy v = readNpy(folder + "/" + tag + ".verts.npy");
    const Npy f = readNpy(folder + "/" + tag + ".faces.npy");
    if (v.descr != "<f8" || f.descr != "<i4")
        fail(tag + ": points of doubles and triangles of 32-bit indices expected");
    IA3D::mesh m;
    for (std::size_t i = 0; i < v.shape[0]; ++i)
        m.points.emplace_back(v.as<double>()[3 * i], v.as<double>()[3 * i + 1], v.as<double>()[3 * i + 2]);
    for (std::size_t i = 0; i < f.shape[0]; ++i)
        m.triangles.emplace_back(f.as<int32_t>()[3 * i], f.as<int32_t>()[3 * i + 1], f.as<int32_t>()[3 * i + 2]);
    return m;
}

VTNT::Matrix<double> readMatrix(const std::string& path)
{
    const Npy a = readNpy(path);
    if (a.descr != "<f8" || a.shape.size() != 2)
        fail(path + ": a matrix of doubles expected");
    const auto rows = static_cast<VTNT::Subscript>(a.shape[0]), cols = static_cast<VTNT::Subscript>(a.shape[1]);
    VTNT::Matrix<double> M(rows, cols);
    for (VTNT::Subscript i = 0; i < rows; ++i)
        std::memcpy(M[i], a.as<double>() + i * cols, static_cast<std::size_t>(cols) * sizeof(double));
    return M;
}

/// One step: set-up outside the timer (inputs read, copies a call changes in place), the timed
/// call, and the summary of the last answer.
struct Check {
    std::function<void()> before;
    std::function<void()> call;
    std::function<std::string()> summary;
};

Check marchingCubes(const std::string& folder, int n, unsigned char iso)
{
    auto volume = std::make_shared<Npy>(readNpy(folder + "/mc-" + std::to_string(n) + ".npy"));
    if (volume->descr != "|u1" || volume->count() != std::size_t(n) * n * n)
        fail("the volume is not n³ bytes");
    auto result = std::make_shared<std::unique_ptr<IA3D::mesh>>();
    Check c;
    c.before = [result] { result->reset(); };
    c.call = [volume, result, n, iso] {
        *result = std::make_unique<IA3D::mesh>();
        IA3D::mesh::_Point origin(0, 0, 0);
        CIsoSurface(**result).GenerateSurface(reinterpret_cast<const unsigned char*>(volume->bytes.data()), n - 1,
                                              n - 1, n - 1, 1.0f, 1.0f, 1.0f, origin, iso, [] { return false; });
    };
    c.summary = [result] {
        return "vertices " + std::to_string((*result)->points.size()) + " triangles " +
               std::to_string((*result)->triangles.size());
    };
    return c;
}

Check decimation(const std::string& folder)
{
    auto source = std::make_shared<IA3D::mesh>(readMesh(folder, "surface"));
    auto work = std::make_shared<IA3D::mesh>();
    Check c;
    c.before = [source, work] { *work = *source; };
    c.call = [work] {
        IA3D::mesh_decimate d(*work, false);
        d.find_neighbours();
        d.calculateQ();
        d.select_pairs(0.0);
        d.decimate(static_cast<int>(work->triangles.size() / 4));
        work->remove_invalid_triangles();
        work->remove_unused_points();
        work->remove_same_points();
        work->remove_degenerate_triangles();
        work->remove_not_connected_triangles();
        work->calculate_normals();
        work->calculate_bounding_box();
    };
    c.summary = [work] { return "triangles " + std::to_string(work->triangles.size()); };
    return c;
}

Check smoothing(const std::string& folder, int iterations, float factor)
{
    const IA3D::mesh source = readMesh(folder, "surface");
    auto v = std::make_shared<std::vector<float>>();
    auto t = std::make_shared<std::vector<unsigned>>();
    for (const auto& p : source.points)
        v->insert(v->end(), {float(p.x), float(p.y), float(p.z)});
    for (const auto& tr : source.triangles)
        t->insert(t->end(), {unsigned(tr.t1), unsigned(tr.t2), unsigned(tr.t3)});
    auto mesh = std::make_shared<C3DMesh>(QStringLiteral("check"));
    Check c;
    // The surface is loaded before the timer (its normals and strips), as VTK's input is a
    // ready poly data.
    c.before = [v, t, mesh] { mesh->loadData(v->data(), v->size() / 3, t->data(), t->size() / 3, DiffColor{1, 1, 1}); };
    c.call = [mesh, iterations, factor] { mesh->laplacian_smoothing(9, iterations, 0, factor); };
    c.summary = [mesh, v] {
        double moved = 0;
        for (std::size_t i = 0; i < v->size(); ++i)
            moved = std::max(moved, double(std::fabs(mesh->vertices()[i] - (*v)[i])));
        return "largest coordinate change " + std::to_string(moved);
    };
    return c;
}

double misfit(const VTNT::Matrix<double>& D, const VTNT::Matrix<double>& C, const VTNT::Matrix<double>& S)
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

/// A hash of the bits of a matrix, to tell equal answers from nearly equal ones.
uint64_t bitsOf(const VTNT::Matrix<double>& M)
{
    uint64_t h = 1469598103934665603ull;
    for (VTNT::Subscript i = 0; i < M.num_rows(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(M[i]);
        for (std::size_t b = 0; b < static_cast<std::size_t>(M.num_cols()) * sizeof(double); ++b)
            h = (h ^ p[b]) * 1099511628211ull;
    }
    return h;
}

Check mcr(const std::string& folder)
{
    auto D = std::make_shared<VTNT::Matrix<double>>(readMatrix(folder + "/cube.npy"));
    auto model = std::make_shared<std::unique_ptr<MCR>>();
    Check c;
    c.before = [model] { model->reset(); };
    // The set-up (with the principal components of the cube) is in the call, as scikit-learn's
    // fit makes its own start.
    c.call = [D, model] {
        *model = std::make_unique<MCR>();
        hxbench::setUpLikeTheEngine(**model, *D, hxbench::kUnmixComponents, 200);
        std::ostringstream log;
        (*model)->Run(log);
    };
    c.summary = [D, model] {
        char text[160];
        std::snprintf(text, sizeof text, "misfit %.17g iterations %d bits %016llx", misfit(*D, (*model)->conc, (*model)->spec),
                      (*model)->iteration,
                      static_cast<unsigned long long>(bitsOf((*model)->conc) ^ (bitsOf((*model)->spec) * 31)));
        return std::string(text);
    };
    return c;
}

Check direct(const std::string& folder)
{
    auto D = std::make_shared<VTNT::Matrix<double>>(readMatrix(folder + "/cube.npy"));
    auto S = std::make_shared<VTNT::Matrix<double>>(readMatrix(folder + "/spectra.npy"));
    auto C = std::make_shared<std::unique_ptr<VTNT::Matrix<double>>>();
    Check c;
    c.before = [C] { C->reset(); };
    c.call = [D, S, C] {
        *C = std::make_unique<VTNT::Matrix<double>>();
        DirectUnmixing(*D, *S, **C);
    };
    c.summary = [C] {
        char text[120];
        std::snprintf(text, sizeof text, "rows %lld columns %lld bits %016llx", static_cast<long long>((*C)->num_rows()),
                      static_cast<long long>((*C)->num_cols()), static_cast<unsigned long long>(bitsOf(**C)));
        return std::string(text);
    };
    return c;
}

std::shared_ptr<CILImage> readPicture(const std::string& folder, const std::string& tag)
{
    const Npy a = readNpy(folder + "/picture-" + tag + ".npy");
    const bool f = tag == "float";
    if (a.descr != (f ? "<f4" : "<u2") || a.shape.size() != 2)
        fail("picture-" + tag + ": unexpected type");
    auto img = std::make_shared<CILImage>();
    img->initWithData(f ? HXS_DT_FLOAT : HXS_DT_UINT16, static_cast<long>(a.shape[1]), static_cast<long>(a.shape[0]),
                      a.bytes.data());
    img->RefreshImageStats();
    return img;
}

Check threshold(const std::string& folder, const std::string& tag, float level)
{
    auto picture = readPicture(folder, tag);
    auto mask = std::make_shared<std::unique_ptr<CILImage>>();
    Check c;
    c.before = [mask] { mask->reset(); };
    c.call = [picture, mask, level] {
        *mask = std::make_unique<CILImage>();
        picture->Threshold(level, **mask);
    };
    c.summary = [mask] {
        const auto* p = static_cast<const unsigned char*>((*mask)->get_data());
        std::size_t set = 0;
        for (std::size_t i = 0; i < (*mask)->getDataSize(); ++i)
            set += p[i] != 0;
        return "pixels set " + std::to_string(set);
    };
    return c;
}

Check rotation(const std::string& folder, const std::string& tag, double angle)
{
    auto picture = readPicture(folder, tag);
    auto work = std::make_shared<std::unique_ptr<CILImage>>();
    Check c;
    // The rotation turns an image in place: the copy it turns is made before the timer.
    c.before = [picture, work] { *work = std::make_unique<CILImage>(*picture); };
    c.call = [work, angle] { (*work)->Rotate(angle); };
    c.summary = [work] { return "width " + std::to_string((*work)->getWidth()); };
    return c;
}

Check checkOf(const std::string& step, const std::string& folder)
{
    if (step == "mc256")
        return marchingCubes(folder, 256, 120);
    if (step == "mc512")
        return marchingCubes(folder, 512, 120);
    if (step == "decimate")
        return decimation(folder);
    if (step == "smooth")
        return smoothing(folder, 25, 0.3f);
    if (step == "mcr")
        return mcr(folder);
    if (step == "direct")
        return direct(folder);
    if (step == "threshold-float")
        return threshold(folder, "float", 2000.5f);
    if (step == "threshold-u16")
        return threshold(folder, "u16", 2000.0f);
    if (step == "rotate-float")
        return rotation(folder, "float", 30.0);
    if (step == "rotate-u16")
        return rotation(folder, "u16", 30.0);
    fail("unknown step " + step);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        fail("usage: peers_check STEP FOLDER THREADS");
    const int threads = std::atoi(argv[3]);
    ILRuntime::setThreadLimit(threads);
    Check c = checkOf(argv[1], argv[2]);
    c.before();
    c.call();
    std::printf("ready %d %s\n", ILRuntime::threadCount(), c.summary().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && line == "go") {
        c.before();
        const auto t0 = std::chrono::steady_clock::now();
        c.call();
        const auto t1 = std::chrono::steady_clock::now();
        // The workers, which check for more work for a millisecond after a loop, fall asleep
        // before the peer's call that follows.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::printf("%.9f\n", std::chrono::duration<double>(t1 - t0).count());
        std::fflush(stdout);
    }
    return 0;
}
