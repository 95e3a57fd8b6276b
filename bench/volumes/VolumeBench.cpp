// Voxel grids, marching cubes, refinement, scripts and smoothers, each against a baseline of the
// same run: marching cubes of a CT-like 256^3 phantom against summing its bytes and against the
// same march with a no-op abort query; laying a solver grid inside a 20k-point surface against
// the same call without points (and the full-scan inside test for comparison); trilinear
// refinement against filling an array of the output size; a morphology script and labelling
// against a deep copy and a plain pass; the scalar smoothers against a plain pass. The ratios
// are printed after the run.

#include "HxBench.h"
#include "MeshFixtures.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/interp/VolumeInterp.h"
#include "hxmeshvolume/isosurface/CIsoSurface.h"
#include "hxmeshvolume/script/VolumeOperations.h"
#include "hxmeshvolume/script/VtntVolume.h"
#include "hxmeshvolume/surface/PointInMesh.h"
#include "hxmeshvolume/volume/ScalarVolume.h"
#include "hxmeshvolume/volume/VolumeSmoothing.h"

#include <QCoreApplication>

#include <cmath>
#include <thread>
#include <cstdint>
#include <random>
#include <vector>

namespace {

/// A noisy ellipsoid body in air: about 180 inside, 20 outside, noise of +-15.
std::vector<unsigned char> phantom(uint64_t nx, uint64_t ny, uint64_t nz)
{
    // The buffer is laid out with x running fastest, then y, then z. In a 256^3 volume, voxel (1,
    // 2, 3) sits at 1 + 256 * (2 + 256 * 3) = 197121.
    std::vector<unsigned char> v(nx * ny * nz);
    // The fixed seed gives the same bytes for the same size, so benchmarks that build their own
    // phantom still work on equal data.
    std::mt19937 random(11);
    // The noise keeps the two levels well apart: the body spans 165 to 195 and the air 5 to 35.
    // The iso value 120 of the march and the script's threshold 100 both fall in the gap, so no
    // single noisy voxel changes sides.
    std::uniform_int_distribution<int> noise(-15, 15);
    for (uint64_t z = 0; z < nz; ++z)
        for (uint64_t y = 0; y < ny; ++y)
            for (uint64_t x = 0; x < nx; ++x) {
                // The semi-axes are fractions of each dimension, so the body keeps clear of the
                // volume's faces at any size. For 256 samples in x the semi-axis is 102.4 around
                // 128, which covers about 26 to 230.
                const double dx = (double(x) - nx / 2.0) / (0.4 * nx), dy = (double(y) - ny / 2.0) / (0.3 * ny),
                             dz = (double(z) - nz / 2.0) / (0.45 * nz);
                const int base = dx * dx + dy * dy + dz * dz < 1.0 ? 180 : 20;
                v[x + nx * (y + ny * z)] = static_cast<unsigned char>(std::max(0, std::min(255, base + noise(random))));
            }
    return v;
}

const std::vector<unsigned char>& phantom256()
{
    // Built on the first call and kept until exit. The benchmarks fetch it before their timed
    // loop, so the generation does not count.
    static const std::vector<unsigned char> v = phantom(256, 256, 256);
    return v;
}

void BM_SumBytes256(benchmark::State& state)
{
    const auto& v = phantom256();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (unsigned char b : v)
            sum += b;
        benchmark::DoNotOptimize(sum);
    }
}

/// The march on a worker thread, as the CT surface worker runs it: the real abort query there
/// reads the ending state the GUI thread recorded.
void marchRaw(benchmark::State& state, const std::vector<unsigned char>& v, uint64_t nx, uint64_t ny, uint64_t nz,
              bool realAbort)
{
    for (auto _ : state) {
        IA3D::mesh m;
        // The thread holds m, v and the sizes by reference, so it must be joined before the
        // iteration ends and m is destroyed. The extents are passed as one less than the sample
        // counts, because 256 samples along an axis bound 255 cells. Both branches differ only in
        // the abort query.
        std::thread worker([&] {
            CIsoSurface iso(m);
            IA3D::mesh::_Point origin(0, 0, 0);
            if (realAbort)
                iso.GenerateSurface(v.data(), nx - 1, ny - 1, nz - 1, 1.0f, 1.0f, 1.0f, origin, 120);
            else
                iso.GenerateSurface(v.data(), nx - 1, ny - 1, nz - 1, 1.0f, 1.0f, 1.0f, origin, 120,
                                    [] { return false; });
        });
        worker.join();
        benchmark::DoNotOptimize(m.points.data());
    }
}

void BM_March256(benchmark::State& state) { marchRaw(state, phantom256(), 256, 256, 256, true); }
void BM_March256NoAbort(benchmark::State& state) { marchRaw(state, phantom256(), 256, 256, 256, false); }
void BM_SumBytes512(benchmark::State& state)
{
    static const std::vector<unsigned char> v = phantom(512, 512, 400);
    for (auto _ : state) {
        // The sum needs 64 bits here: 512 * 512 * 400 voxels of up to 255 can reach about 2.7e10,
        // beyond a 32-bit counter.
        uint64_t sum = 0;
        for (unsigned char b : v)
            sum += b;
        benchmark::DoNotOptimize(sum);
    }
}
void BM_March512(benchmark::State& state)
{
    // This is a second static, apart from the one in BM_SumBytes512 but with equal content. Each
    // takes about 105 million bytes until the program ends.
    static const std::vector<unsigned char> v = phantom(512, 512, 400);
    marchRaw(state, v, 512, 512, 400, true);
}

const IA3D::mesh& surface20k()
{
    static const IA3D::mesh m = meshfixtures::mouse(40000); // about 20k points
    return m;
}

std::vector<std::pair<double, double>> gridRanges()
{
    // 100 x 80 x 40 voxels of 0.4 over the surface's box
    const IA3D::mesh& m = surface20k();
    // Only the centre comes from the mesh ranges; the extents are fixed, so the voxel count does
    // not depend on the surface's size.
    const double cx = (m.x_range.first + m.x_range.second) / 2, cy = (m.y_range.first + m.y_range.second) / 2,
                 cz = (m.z_range.first + m.z_range.second) / 2;
    // The widths 40, 32 and 16 divided by the spacing 0.4 give 100, 80 and 40. A change to the
    // widths or to the 0.4 in the callers must also reach the loop bounds of the full-scan
    // benchmark.
    return {{cx - 20.0, cx + 20.0}, {cy - 16.0, cy + 16.0}, {cz - 8.0, cz + 8.0}};
}

void BM_GridEmptyMesh(benchmark::State& state)
{
    IA3D::mesh none;
    for (auto _ : state) {
        // A new grid for each iteration keeps the results of one run out of the next. Its
        // construction counts in both grid benchmarks alike.
        fVolumeGrid g;
        g.generateVolumeGridwithinRange(gridRanges(), none, 0.4f, 0.0f, 0.0f, 1.0);
        benchmark::DoNotOptimize(g.numberSource);
    }
}

void BM_GridInSurface(benchmark::State& state)
{
    // A modifiable copy of the shared const surface, taken once outside the timed loop.
    IA3D::mesh m = surface20k();
    for (auto _ : state) {
        fVolumeGrid g;
        g.generateVolumeGridwithinRange(gridRanges(), m, 0.4f, 0.0f, 0.0f, 1.0);
        benchmark::DoNotOptimize(g.numberSource);
    }
}

void BM_GridInSurfaceFullScan(benchmark::State& state)
{
    IA3D::mesh m = surface20k();
    for (auto _ : state) {
        // The inside test of every voxel centre with the full-scan nearest vertex, one slab of
        // a tenth of the grid, scaled to the whole grid below.
        uint64_t inside = 0;
        // 10 * 80 * 40 = 32,000 of the grid's 320,000 positions are tested.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 80; ++j)
                for (int k = 0; k < 40; ++k) {
                    const auto r = gridRanges();
                    inside += isPointInMesh(m, IA3D::mesh::_Point(r[0].first + 0.4 * i, r[1].first + 0.4 * j,
                                                                  r[2].first + 0.4 * k),
                                            0.0);
                }
        benchmark::DoNotOptimize(inside);
    }
}

fVolumeGrid paddedSource()
{
    fVolumeGrid g(40, 40, 30);
    // Only an inner block of 20 x 20 x 14 voxels is written, with values from 1 to 7. For i = 10,
    // j = 10, k = 8 the value is 1 + 108 % 7 = 4.
    for (uint64_t i = 10; i < 30; ++i)
        for (uint64_t j = 10; j < 30; ++j)
            for (uint64_t k = 8; k < 22; ++k)
                g.values[i][j][k] = 1.0 + double((i * j + k) % 7);
    // The values were written straight into the array, so update follows the writes and comes
    // before the padding.
    g.update(0.0);
    g.paddingVoxels(2);
    return g;
}

void fillOutput(benchmark::State& state, uint64_t factor)
{
    for (auto _ : state) {
        // The sizes match the padded source, two layers on each side: 40 + 4 = 44 and 30 + 4 = 34.
        // Factor 4 gives 176 x 176 x 136, about 4.2 million values, and factor 8 eight times as
        // many. If paddedSource changes its size or padding, these numbers must follow. The
        // allocation is timed too.
        fVolumeGrid g(44 * factor, 44 * factor, 34 * factor);
        for (auto& row : g.values)
            for (auto& col : row)
                std::fill(col.begin(), col.end(), 1.0);
        benchmark::DoNotOptimize(g.values.data());
    }
}

void refine(benchmark::State& state, uint64_t factor)
{
    const fVolumeGrid source = paddedSource();
    for (auto _ : state) {
        // The refinement works on g, so each iteration starts from a fresh copy; a reused grid
        // would enter the next round already refined. The copy is timed, but holds only 1/64 of
        // the output at factor 4.
        fVolumeGrid g(source);
        VolumeInterp(g, nullptr, 0.0).triLinearInterp(factor);
        benchmark::DoNotOptimize(g.sumValue);
    }
}

void BM_FillX4(benchmark::State& s) { fillOutput(s, 4); }
void BM_RefineX4(benchmark::State& s) { refine(s, 4); }
void BM_FillX8(benchmark::State& s) { fillOutput(s, 8); }
void BM_RefineX8(benchmark::State& s) { refine(s, 8); }

const VTNT::volume<unsigned char>& scriptVolume()
{
    // The lambda fills the volume before it becomes the shared const one. The phantom has the same
    // dimensions, so its 13,107,200 bytes fill the volume exactly.
    static const VTNT::volume<unsigned char> v = [] {
        VTNT::volume<unsigned char> out(256, 256, 200);
        const std::vector<unsigned char> p = phantom(256, 256, 200);
        std::copy(p.begin(), p.end(), out.ptr());
        return out;
    }();
    return v;
}

void BM_DeepCopy(benchmark::State& state)
{
    for (auto _ : state) {
        VTNT::volume<unsigned char> c = scriptVolume().copy();
        benchmark::DoNotOptimize(c.ptr());
    }
}

void BM_ScriptRun(benchmark::State& state)
{
    threshold_3d threshold(nullptr);
    close_hole_3d closeHole(nullptr);
    erode_3d erode(nullptr);
    dilate_3d dilate(nullptr);
    label_3d label(nullptr);
    for (auto _ : state) {
        // The commands change v in place, so each iteration needs its own deep copy. The shared
        // volume must stay grey-valued, or the next threshold would run on labels. This copy is
        // part of the measured time, as it is in the baseline.
        VTNT::volume<unsigned char> v = scriptVolume().copy();
        // The order matters: the threshold separates body from air first, and the later steps work
        // on its result. Erosion followed by dilation with the same element removes small specks
        // and roughly restores the size of what remains.
        threshold.Execute(v, ">,100");
        closeHole.Execute(v, "");
        erode.Execute(v, "W3,disk");
        dilate.Execute(v, "W3,disk");
        label.Execute(v, "");
        benchmark::DoNotOptimize(v.ptr());
    }
}

const VTNT::volume<unsigned char>& randomFill()
{
    static const VTNT::volume<unsigned char> v = [] {
        VTNT::volume<unsigned char> out(256, 256, 200);
        std::mt19937 random(5);
        // About 30 % of the voxels are set, some 3.9 million, scattered at random. Labelling
        // therefore meets many small pieces instead of the one solid body of the phantom.
        std::bernoulli_distribution fill(0.3);
        for (uint64_t n = 0; n < out.size(); ++n)
            out.ptr()[n] = fill(random) ? 1 : 0;
        return out;
    }();
    return v;
}

void BM_PlainPassRandom(benchmark::State& state)
{
    const auto& v = randomFill();
    for (auto _ : state) {
        // The voxels hold 0 or 1, so the sum is the number of set voxels.
        uint64_t set = 0;
        for (uint64_t n = 0; n < v.size(); ++n)
            set += v.ptr()[n];
        benchmark::DoNotOptimize(set);
    }
}

void BM_LabelRandom(benchmark::State& state)
{
    const auto& v = randomFill();
    for (auto _ : state) {
        // The input is shared and const, so the labels go to a separate volume, whose allocation
        // is timed.
        VTNT::volume<unsigned char> out(v.nx, v.ny, v.nz);
        VTNT::label(v, out, true);
        benchmark::DoNotOptimize(out.ptr());
    }
}

const std::vector<unsigned char>& smoothInput()
{
    static const std::vector<unsigned char> v = phantom(128, 128, 128);
    return v;
}

void BM_PlainPass128(benchmark::State& state)
{
    std::vector<unsigned char> v = smoothInput();
    for (auto _ : state) {
        // Flipping the lowest bit reads and writes each byte. Two passes restore the input, so the
        // values do not drift however many iterations run, and no fresh copy is needed.
        for (unsigned char& b : v)
            b = static_cast<unsigned char>(b ^ 1);
        benchmark::DoNotOptimize(v.data());
    }
}

// The smoothers run on the script kernel's worker thread in the program, where the median's
// abort query per voxel reads a flag; on the GUI thread the same query processes events.
template <class Smoother>
void smoothOnWorker(benchmark::State& state, long width)
{
    for (auto _ : state) {
        // Smoothing overwrites the buffer, so each iteration starts from the noisy input again.
        // The ScalarVolume works on v's memory, and v must therefore outlive the worker, which the
        // join below ensures.
        std::vector<unsigned char> v = smoothInput();
        std::thread oWorker([&v, width]() {
            ScalarVolume s(v.data(), 128, 128, 128, 1.0);
            Smoother(s).process(width, false);
        });
        oWorker.join();
        benchmark::DoNotOptimize(v.data());
    }
}

void BM_GaussianW9(benchmark::State& state)
{
    smoothOnWorker<ScalarFieldSmoothingGaussian>(state, 9);
}

void BM_MedianW7(benchmark::State& state)
{
    smoothOnWorker<ScalarFieldSmoothingMedian>(state, 7);
}

} // namespace

int main(int argc, char** argv)
{
    // The result stays in a local of main, so whatever it holds lasts until all benchmarks are
    // done.
    auto busy = hxbench::takeBusyOption(argc, argv);
    QCoreApplication app(argc, argv);
    // Each row can name one baseline, and that baseline stands in an earlier row. BM_March256 is
    // therefore listed twice: once against the byte sum and once, as March256Again, against the
    // march with the no-op query. Rows that serve only as baselines carry a null name and 0. The
    // names are the link between rows, so renaming one means changing the rows that refer to it.
    const hxbench::RatioEntry entries[] = {
        {"SumBytes256", BM_SumBytes256, nullptr, 0},
        {"March256", BM_March256, "SumBytes256", 40},
        {"March256NoAbort", BM_March256NoAbort, nullptr, 0},
        {"March256Again", BM_March256, "March256NoAbort", 1.15},
        {"SumBytes512x400", BM_SumBytes512, nullptr, 0},
        {"March512x400", BM_March512, "SumBytes512x400", 40},
        {"GridEmptyMesh", BM_GridEmptyMesh, nullptr, 0},
        {"GridInSurface", BM_GridInSurface, "GridEmptyMesh", 30},
        {"GridInSurfaceFullScanTenth", BM_GridInSurfaceFullScan, "GridEmptyMesh", 1e9},
        {"FillX4", BM_FillX4, nullptr, 0},
        {"RefineX4", BM_RefineX4, "FillX4", 10},
        {"FillX8", BM_FillX8, nullptr, 0},
        {"RefineX8", BM_RefineX8, "FillX8", 10},
        {"DeepCopy256x256x200", BM_DeepCopy, nullptr, 0},
        {"ScriptRun256x256x200", BM_ScriptRun, "DeepCopy256x256x200", 60},
        {"PlainPassRandom", BM_PlainPassRandom, nullptr, 0},
        {"LabelRandom", BM_LabelRandom, "PlainPassRandom", 30},
        {"PlainPass128", BM_PlainPass128, nullptr, 0},
        {"GaussianW9x128", BM_GaussianW9, "PlainPass128", 15},
        {"MedianW7x128", BM_MedianW7, "PlainPass128", 80},
    };
    return hxbench::runRatioBenchmarks(entries, argc, argv);
}
