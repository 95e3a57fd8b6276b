// The CT surface worker on a 256³ sphere phantom with all five mesh clean-ups, against the
// marching cubes of the same block alone, and the structured-light stages against their FFT and
// convolution baselines. The ratios are printed after the run.

#include "HxBench.h"
#include "StructuredLightBench.h"

#include "ct/CTSurfaceRecon.h"

#include "hxmeshvolume/isosurface/CIsoSurface.h"
#include "hxmeshvolume/volume/ScalarVolume.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

/// A noisy sphere of 200 in air of 20 (noise +-10), 256³ voxels of 0.1 mm.
std::vector<unsigned char>& spherePhantom()
{
    static std::vector<unsigned char> v = [] {
        const int n = 256;
        std::vector<unsigned char> vec(size_t(n) * n * n);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> noise(-10, 10);
        const double c = (n - 1) / 2.0, r = 0.4 * n;
        for (int z = 0; z < n; ++z)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const double d2 = (x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c);
                    vec[size_t(x) + size_t(n) * (size_t(y) + size_t(n) * size_t(z))] =
                        static_cast<unsigned char>((d2 <= r * r ? 200 : 20) + noise(random));
                }
        return vec;
    }();
    return v;
}

void BM_MarchingCubes256(benchmark::State& state)
{
    std::vector<unsigned char>& v = spherePhantom();
    for (auto _ : state) {
        IA3D::mesh oMesh;
        CIsoSurface oIso(oMesh);
        IA3D::mesh::_Point oOrigin(0, 0, 0);
        oIso.GenerateSurface(v.data(), 255, 255, 255, 0.1f, 0.1f, 0.1f, oOrigin, 100, [] { return false; });
        benchmark::DoNotOptimize(oMesh.points.data());
    }
}

void BM_CTSurface256(benchmark::State& state)
{
    std::vector<unsigned char>& v = spherePhantom();
    ScalarVolume oVolume(v.data(), 256, 256, 256, 0.1, 0.1, 0.1);
    for (auto _ : state) {
        IA3D::mesh::_Point oOrigin(0, 0, 0);
        CTSurfaceRecon oThread(oVolume, oOrigin, 100.0);
        oThread.m_bSingleSurface = true;
        oThread.run();
        benchmark::DoNotOptimize(oThread.m_oMesh.points.data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    auto busy = hxbench::takeBusyOption(argc, argv);
    QCoreApplication app(argc, argv);
    const hxbench::RatioEntry entries[] = {
        {"MarchingCubes256", BM_MarchingCubes256, nullptr, 0},
        {"CTSurfaceWithCleanUps256", BM_CTSurface256, "MarchingCubes256", 2},
        {"FourColumnFftPairs1024", BM_FourColumnFftPairs1024, nullptr, 0},
        {"HeightMap1024", BM_HeightMap1024, "FourColumnFftPairs1024", 8},
        {"OneConvolution512", BM_OneConvolution512, nullptr, 0},
        {"RoundSurface512", BM_RoundSurface512, "OneConvolution512", 6},
    };
    return hxbench::runRatioBenchmarks(entries, argc, argv);
}
