// The 3D scene DICOM export against same-run baselines:
//  - 512 frames of 512 x 512 bytes as one multi-frame file through CDcmtkWriter against writing
//    the same 128 MiB with QFile (target 2x), and as 512 single-frame files against 512 QFile
//    files of the same bytes (target 3x);
//  - the voxel slice table of 10^6 voxels against sorting the same keys (target 3x);
//  - the scene sampler's painting of a 512 x 512 slice (a 20k-point subject outline, solid,
//    10k voxels: rasterising, hole closing, the voxel grid and its up-sampling; no GL) against
//    closing the holes of the same outline image alone (target 2.5x).
// The ratios are printed after the run.

#include "HxBench.h"

#include "rules/HXDicomExportRules.h"
#include "rules/HXDicomSceneSampler.h"

#include "hxcore/dataset/CSLComposite.h"
#include "hximage/CILImage.h"

#include "hxdicom/writer/CDcmtkWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 512;
constexpr int kFrames = 512;
// The cast comes before the product, so the multiplication is done in size_t. One frame is 512 *
// 512 = 262,144 bytes, and kFrames of them make the 128 MiB that both multi-frame cases write.
constexpr size_t kFrameBytes = size_t(kSide) * kSide;

const std::vector<char>& frameBytes()
{
    // Built at the first call and shared by the four file cases, so the QFile and DICOM runs write
    // identical pixels. The values run from 0 to 250; since 512 is no multiple of 251, rows
    // differ: row 0 starts at 0, row 1 at 6656 % 251 = 130.
    static const std::vector<char> v = [] {
        std::vector<char> f(kFrameBytes);
        for (size_t i = 0; i < f.size(); ++i)
            f[i] = char((i * 13) % 251);
        return f;
    }();
    return v;
}

QTemporaryDir& folder()
{
    // Static, so the folder lasts until the program exits and is then removed with its files. The
    // file cases share it and must keep their file names distinct.
    static QTemporaryDir dir;
    return dir;
}

void BM_MultiFrameQFileBaseline(benchmark::State& state)
{
    const QString path = folder().filePath(QStringLiteral("plain.raw"));
    for (auto _ : state) {
        // WriteOnly truncates an existing file, so repeated passes rewrite the same 128 MiB
        // instead of growing the file. The close is inside the loop, so flushing QFile's buffer is
        // timed too.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < kFrames; ++i)
            f.write(frameBytes().data(), qint64(kFrameBytes));
        f.close();
    }
}

void BM_MultiFrameDicom(benchmark::State& state)
{
    const QString path = folder().filePath(QStringLiteral("multi.dcm"));
    for (auto _ : state) {
        CDcmtkWriter w;
        // The frame count announced here has to match the number of addFrameToDICOM calls that
        // follow. The writer is made anew in each pass, so its setup and teardown count in the
        // time.
        w.generateDicomFile(kFrames, kSide, kSide, 1);
        for (int i = 0; i < kFrames; ++i)
            w.addFrameToDICOM(frameBytes().data());
        if (w.saveDicomFileAs(path) != 0)
            state.SkipWithError("save failed");
    }
}

void BM_SingleFrameQFileBaseline(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kFrames; ++i) {
            // The file object lives for one turn of the inner loop; its destructor closes the
            // file, so 512 opens and closes are part of each pass.
            QFile f(folder().filePath(QStringLiteral("plain-%1.raw").arg(i)));
            f.open(QIODevice::WriteOnly);
            f.write(frameBytes().data(), qint64(kFrameBytes));
        }
}

void BM_SingleFrameDicom(benchmark::State& state)
{
    // Made once, outside the timed loop: the files share one study and one series, while the
    // identifier generated for each file is part of the measured work.
    const QString study = CDcmtkWriter::generateUniqueIdentifier(0), series = CDcmtkWriter::generateUniqueIdentifier(1);
    for (auto _ : state)
        for (int i = 0; i < kFrames; ++i) {
            CDcmtkWriter w;
            w.setUniqueIdentifiers(study, series, CDcmtkWriter::generateUniqueIdentifier(2));
            w.setInstanceNumber(i);
            w.generateDicomFile(1, kSide, kSide, 1);
            w.addFrameToDICOM(frameBytes().data());
            if (w.saveDicomFileAs(folder().filePath(QStringLiteral("single-%1.dcm").arg(i))) != 0)
                state.SkipWithError("save failed");
        }
}

const std::vector<C3DVolume::Voxel>& voxels()
{
    // Each axis takes 100 values, from -20 to -20 + 0.4 * 99 = 19.6, so a slice across an axis
    // holds about 10,000 voxels. Cells are drawn with repeats, so several voxels can share a
    // position. The fixed seed gives the same data in every run of a build.
    static const std::vector<C3DVolume::Voxel> v = [] {
        std::vector<C3DVolume::Voxel> out(1000000);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> cell(0, 99);
        for (C3DVolume::Voxel& x : out) {
            x.x = -20.0f + 0.4f * float(cell(rng));
            x.y = -20.0f + 0.4f * float(cell(rng));
            x.z = -20.0f + 0.4f * float(cell(rng));
        }
        return out;
    }();
    return v;
}

void BM_SortKeysBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        // Collecting the keys is timed along with the sort, since the slice table also starts from
        // whole voxels.
        std::vector<float> keys;
        keys.reserve(voxels().size());
        for (const C3DVolume::Voxel& v : voxels())
            keys.push_back(v.y);
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}

void BM_SliceTable(benchmark::State& state)
{
    for (auto _ : state) {
        // The 0.4 is the grid step used in voxels(); change both together, or the slices no longer
        // match the layers of the data.
        hxdicomexport::SliceTable t = hxdicomexport::buildSliceTable(voxels(), 1, 0.4f);
        benchmark::DoNotOptimize(t.vecSlots.data());
    }
}

// The slice: an 80 x 80 mm plane at 6.4 pixels per mm (512 x 512), the subject's section a wavy
// closed outline of 20,000 points, 10,000 source voxels of 0.5 mm inside it.
constexpr int kSlice = 512;
constexpr int kOutlinePoints = 20000;
constexpr int kSliceVoxels = 10000;

const hxdicomexport::SceneSliceCut& sliceCut()
{
    static const hxdicomexport::SceneSliceCut cut = [] {
        hxdicomexport::SceneSliceCut c;
        const double pi = std::acos(-1.0);
        for (int i = 0; i < kOutlinePoints; ++i) {
            // Dividing by kOutlinePoints - 1 brings the last point to t = 2 pi, back onto the
            // first, which closes the outline.
            const double t = 2.0 * pi * double(i) / double(kOutlinePoints - 1);
            // The radius factor stays within 0.92 and 1.08, so the outline reaches at most 34 *
            // 1.08 = 36.72 mm in u and 28.08 mm in v, inside the plane's 40 mm half width.
            const double r = 1.0 + 0.08 * std::sin(7.0 * t);
            c.lstMeshU << 34.0 * r * std::cos(t);
            c.lstMeshV << 26.0 * r * std::sin(t);
        }
        c.lstMeshCounts << kOutlinePoints;
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> cell(-40, 39);
        std::uniform_real_distribution<double> value(0.0, 100.0);
        while (c.lstVoxelU.size() < kSliceVoxels) {
            // Centres lie on a 0.5 mm grid from -19.75 to 19.75. That is 80 * 80 = 6,400 cells for
            // 10,000 voxels, so some cells are certain to receive more than one.
            const double u = 0.5 * cell(rng) + 0.25, v = 0.5 * cell(rng) + 0.25;
            c.lstVoxelU << u;
            c.lstVoxelV << v;
            c.lstValues << value(rng);
        }
        c.nVoxelCount = kSliceVoxels;
        return c;
    }();
    return cut;
}

hxdicomexport::SceneSliceFrame sliceFrame()
{
    hxdicomexport::SceneSliceFrame f;
    f.dOriginU = -40.0;
    f.dOriginV = -40.0;
    // Origin, scale and plane size describe the same 80 mm plane and must change together. With
    // 6.4 pixels per mm, u = 0 lands on pixel (0 + 40) * 6.4 = 256, the middle, and a 0.5 mm voxel
    // covers 3.2 pixels.
    f.dScale = double(kSlice) / 80.0;
    f.bSolid = true;
    f.bVolume = true;
    f.fVoxelSize = 0.5f;
    // Equals the upper end of the voxel values drawn in sliceCut().
    f.fRange = 100.0f;
    f.nPlaneWidthMM = 80;
    f.nPlaneHeightMM = 80;
    return f;
}

void BM_CloseHolesBaseline(benchmark::State& state)
{
    // The same outline painted at 255, as the sampler paints it before closing its holes.
    hxdicomexport::SceneSliceCut outline = sliceCut();
    // With no voxels and bSolid off, the sampler is left with the outline alone.
    outline.nVoxelCount = 0;
    hxdicomexport::SceneSliceFrame frame = sliceFrame();
    frame.bSolid = false;
    CILImage painted;
    hxdicomexport::sampleSceneSlice(outline, frame, kSlice, kSlice, painted);
    CILImage work(painted);
    for (auto _ : state) {
        state.PauseTiming();
        // The hole closing works on the image in place, so each pass needs the unclosed outline
        // again. The copy runs with the timer paused and counts one byte per pixel.
        std::memcpy(work.get_data(), painted.get_data(), size_t(kSlice) * kSlice);
        state.ResumeTiming();
        CSLComposite::closeHolesInBinaryImage(work);
        benchmark::DoNotOptimize(work.get_data());
    }
}

void BM_SceneSamplerCore(benchmark::State& state)
{
    const hxdicomexport::SceneSliceFrame frame = sliceFrame();
    CILImage image;
    for (auto _ : state) {
        hxdicomexport::sampleSceneSlice(sliceCut(), frame, kSlice, kSlice, image);
        benchmark::DoNotOptimize(image.get_data());
    }
}

// Its parts, reported beside it: the outline joined into pixels; the outline painted, closed and
// filled (no voxels); the voxel layer alone (no outline).
void BM_SamplerPartRasterise(benchmark::State& state)
{
    const hxdicomexport::SceneSliceFrame frame = sliceFrame();
    QList<double> u, v;
    // Millimetres to pixels, done before timing: the first outline point, u = 34, becomes (34 +
    // 40) * 6.4 = 473.6.
    for (double x : sliceCut().lstMeshU)
        u << (x - frame.dOriginU) * frame.dScale;
    for (double y : sliceCut().lstMeshV)
        v << (y - frame.dOriginV) * frame.dScale;
    std::vector<QPoint> buffer;
    buffer.reserve(1000000);
    for (auto _ : state) {
        // Clearing keeps the reserved capacity, so a pass starts empty without allocating again as
        // long as it yields no more than a million points.
        buffer.clear();
        hxdicomexport::rasterise(u, v, sliceCut().lstMeshCounts, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
}

void BM_SamplerPartOutlineSolid(benchmark::State& state)
{
    // A copy, because sliceCut() is shared by the other sampler cases and must stay unchanged.
    hxdicomexport::SceneSliceCut cut = sliceCut();
    cut.nVoxelCount = 0;
    const hxdicomexport::SceneSliceFrame frame = sliceFrame();
    CILImage image;
    for (auto _ : state) {
        hxdicomexport::sampleSceneSlice(cut, frame, kSlice, kSlice, image);
        benchmark::DoNotOptimize(image.get_data());
    }
}

void BM_SamplerPartVoxelLayer(benchmark::State& state)
{
    hxdicomexport::SceneSliceCut cut = sliceCut();
    // The coordinates and the counts go together; a count left behind would refer to points that
    // are gone.
    cut.lstMeshU.clear();
    cut.lstMeshV.clear();
    cut.lstMeshCounts.clear();
    const hxdicomexport::SceneSliceFrame frame = sliceFrame();
    CILImage image;
    for (auto _ : state) {
        hxdicomexport::sampleSceneSlice(cut, frame, kSlice, kSlice, image);
        benchmark::DoNotOptimize(image.get_data());
    }
}

// Each row gives a name, its function, the baseline's name and the target ratio. The baseline is
// found by its string, so renaming a case means changing the rows that refer to it. Rows with
// nullptr and 0 have no target.
const hxbench::RatioEntry kEntries[] = {
    {"MultiFrameQFileBaseline", BM_MultiFrameQFileBaseline, nullptr, 0},
    {"MultiFrameDicom", BM_MultiFrameDicom, "MultiFrameQFileBaseline", 2.0},
    {"SingleFrameQFileBaseline", BM_SingleFrameQFileBaseline, nullptr, 0},
    {"SingleFrameDicom", BM_SingleFrameDicom, "SingleFrameQFileBaseline", 3.0},
    {"SortKeysBaseline", BM_SortKeysBaseline, nullptr, 0},
    {"SliceTable", BM_SliceTable, "SortKeysBaseline", 3.0},
    {"CloseHolesBaseline", BM_CloseHolesBaseline, nullptr, 0},
    {"SceneSamplerCore", BM_SceneSamplerCore, "CloseHolesBaseline", 2.5},
    {"SamplerPartRasterise", BM_SamplerPartRasterise, nullptr, 0},
    {"SamplerPartOutlineSolid", BM_SamplerPartOutlineSolid, nullptr, 0},
    {"SamplerPartVoxelLayer", BM_SamplerPartVoxelLayer, nullptr, 0},
};

} // namespace

int main(int argc, char** argv)
{
    // Taken before the arguments reach the benchmark runner, and the result is held until main
    // returns.
    auto busy = hxbench::takeBusyOption(argc, argv);
    QCoreApplication app(argc, argv);
    return hxbench::runRatioBenchmarks(kEntries, argc, argv);
}
