// The 3D scene DICOM export against same-run baselines:
//  - 512 frames of 512 x 512 bytes as one multi-frame file through CDcmtkWriter against writing
//    the same 128 MiB with QFile (target 2x), and as 512 single-frame files against 512 QFile
//    files of the same bytes (target 3x);
//  - the voxel slice table of 10^6 voxels against sorting the same keys (target 3x).
// The ratios are printed after the run.

#include "HxBench.h"

#include "HXDicomExportRules.h"

#include "hxdicom/writer/CDcmtkWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 512;
constexpr int kFrames = 512;
constexpr size_t kFrameBytes = size_t(kSide) * kSide;

const std::vector<char>& frameBytes()
{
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
    static QTemporaryDir dir;
    return dir;
}

void BM_MultiFrameQFileBaseline(benchmark::State& state)
{
    const QString path = folder().filePath(QStringLiteral("plain.raw"));
    for (auto _ : state) {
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
            QFile f(folder().filePath(QStringLiteral("plain-%1.raw").arg(i)));
            f.open(QIODevice::WriteOnly);
            f.write(frameBytes().data(), qint64(kFrameBytes));
        }
}

void BM_SingleFrameDicom(benchmark::State& state)
{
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
        hxdicomexport::SliceTable t = hxdicomexport::buildSliceTable(voxels(), 1, 0.4f);
        benchmark::DoNotOptimize(t.vecSlots.data());
    }
}

const hxbench::RatioEntry kEntries[] = {
    {"MultiFrameQFileBaseline", BM_MultiFrameQFileBaseline, nullptr, 0},
    {"MultiFrameDicom", BM_MultiFrameDicom, "MultiFrameQFileBaseline", 2.0},
    {"SingleFrameQFileBaseline", BM_SingleFrameQFileBaseline, nullptr, 0},
    {"SingleFrameDicom", BM_SingleFrameDicom, "SingleFrameQFileBaseline", 3.0},
    {"SortKeysBaseline", BM_SortKeysBaseline, nullptr, 0},
    {"SliceTable", BM_SliceTable, "SortKeysBaseline", 3.0},
};

} // namespace

int main(int argc, char** argv)
{
    auto busy = hxbench::takeBusyOption(argc, argv);
    QCoreApplication app(argc, argv);
    return hxbench::runRatioBenchmarks(kEntries, argc, argv);
}
