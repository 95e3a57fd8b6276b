// The skin fit of the organ-atlas import on a closed ellipsoid of about 20,000 triangles (radii
// 20, 15 and 50 mm, mouse-like): the whole fit (the rebuild by three voxelisations of about 100
// cells a side, polygonised, then the 4T x 84 design matrix, the solve and the tiling of the zero
// set) against building the normal equations alone on the rebuilt mesh (target at most 4 times).
// The parts are timed on their own too: the rebuild, the design matrix with the normal
// equations, the solve and the tiling. The ratios are printed after the run.

#include "HxBench.h"
#include "MeshFixtures.h"

#include "hxcore/scene3d/C3DMesh.h"

#include "CMouseAtlasMeshCoeffThread.h"

#include "hxmeshvolume/fit/mesh_fit.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The fit's level offset, as the import uses it.
constexpr double kLevelOffset = 4.0;

const IA3D::mesh& skin()
{
    static const IA3D::mesh m = meshfixtures::ellipsoid(20.0, 15.0, 50.0, 71, 142);
    return m;
}

/// The skin after the import's rebuild, made once.
const IA3D::mesh& rebuilt()
{
    static const IA3D::mesh m = [] {
        IA3D::mesh copy = skin();
        CMouseAtlasFindPolynomial().GetErodedMesh(copy);
        return copy;
    }();
    return m;
}

void BM_NormalEquations(benchmark::State& state)
{
    const IA3D::mesh& m = rebuilt();
    for (auto _ : state) {
        IA3D::mesh copy = m;
        IA3D::mesh_fit fit(copy, 6, kLevelOffset);
        fit.find_centroids();
        fit.make_M();
        benchmark::ClobberMemory();
    }
}

void BM_WholeFit(benchmark::State& state)
{
    for (auto _ : state) {
        IA3D::mesh copy = skin();
        std::vector<double> coefficients, adjust;
        if (!CMouseAtlasFindPolynomial().MakeSkinPolynomialFit(nullptr, copy, coefficients, adjust))
            state.SkipWithError("the fit failed");
        benchmark::DoNotOptimize(coefficients.data());
    }
}

void BM_Rebuild(benchmark::State& state)
{
    for (auto _ : state) {
        IA3D::mesh copy = skin();
        CMouseAtlasFindPolynomial().GetErodedMesh(copy);
        benchmark::DoNotOptimize(copy.points.data());
    }
}

void BM_Solve(benchmark::State& state)
{
    IA3D::mesh copy = rebuilt();
    IA3D::mesh_fit fit(copy, 6, kLevelOffset);
    fit.find_centroids();
    fit.make_M();
    for (auto _ : state) {
        if (!fit.calculate_a())
            state.SkipWithError("singular normal equations");
        benchmark::DoNotOptimize(fit.get_a().data());
    }
}

void BM_Tile(benchmark::State& state)
{
    IA3D::mesh copy = rebuilt();
    IA3D::mesh_fit fit(copy, 6, kLevelOffset);
    fit.find_centroids();
    fit.make_M();
    fit.calculate_a();
    const IA3D::mesh::_Point c = copy.get_center();
    const double step = std::max({copy.get_x_range().second - copy.get_x_range().first,
                                  copy.get_y_range().second - copy.get_y_range().first,
                                  copy.get_z_range().second - copy.get_z_range().first}) / 100.0;
    for (auto _ : state) {
        fit.tile(c.x, c.y, c.z, 4.0 * step);
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv)
{
    auto busy = hxbench::takeBusyOption(argc, argv);
    QCoreApplication app(argc, argv);
    std::printf("skin: %zu triangles; rebuilt: %zu points, %zu triangles\n", skin().triangles.size(),
                rebuilt().points.size(), rebuilt().triangles.size());
    const hxbench::RatioEntry entries[] = {
        {"NormalEquations", BM_NormalEquations, nullptr, 0},
        {"WholeFit", BM_WholeFit, "NormalEquations", 4},
        {"Rebuild", BM_Rebuild, "NormalEquations", 1000},
        {"Solve", BM_Solve, "NormalEquations", 1000},
        {"Tile", BM_Tile, "NormalEquations", 1000},
    };
    return hxbench::runRatioBenchmarks(entries, argc, argv);
}
