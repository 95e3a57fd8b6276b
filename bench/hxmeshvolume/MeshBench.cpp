// The mesh toolkit on closed 100k-triangle ellipsoids, each against a baseline of the same run:
// decimation against its incidence and quadric set-up, refinement against copying a mesh of the
// result's size, voxelisation against one pass over the triangles' y ranges plus zeroing the
// voxel array, the height map and visible points against filling the map, and the indexed
// searches (atlas residuals, opposed triangles, decimation pairs) against their literal forms,
// whose outputs they must equal (checked before the run). The ratios are printed after the run.

#include "HxBench.h"
#include "LiteralForms.h"
#include "MeshFixtures.h"

#include "hxmeshvolume/fit/mesh_transform.h"
#include "hxmeshvolume/mesh/mesh_decimate.h"
#include "hxmeshvolume/mesh/mesh_erode.h"
#include "hxmeshvolume/mesh/mesh_refine.h"
#include "hxmeshvolume/mesh/mesh_utils.h"
#include "hxmeshvolume/voxel/mesh_voxel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using IA3D::mesh;

// Built on the first call and shared for the rest of the run. Benchmarks that change a mesh work
// on a copy, so each iteration starts from the same triangles.
const mesh& mesh100k()
{
    static const mesh m = meshfixtures::mouse(100000);
    return m;
}
const mesh& mesh20k()
{
    static const mesh m = meshfixtures::mouse(20000);
    return m;
}
const mesh& mesh40k()
{
    static const mesh m = meshfixtures::mouse(40000);
    return m;
}

// n is the number of points to remove, not the number to keep. The steps build on each other:
// incidence, then quadrics, then the pairs that decimate works through.
void decimateTo(mesh& m, int n)
{
    IA3D::mesh_decimate d(m, false);
    d.find_neighbours();
    d.calculateQ();
    // literal::decimate is given the same 0.0. If the two values differed, the indexed and literal
    // forms could choose different pairs and the identity check would no longer compare like with
    // like.
    d.select_pairs(0.0);
    d.decimate(n);
}

// Points to remove for half the triangles: each contraction on a closed surface takes two.
int halfTriangles(const mesh& m) { return static_cast<int>(m.triangles.size() / 4); }

void BM_DecimateSetup(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        mesh m = mesh100k();
        state.ResumeTiming();
        IA3D::mesh_decimate d(m, false);
        d.find_neighbours();
        d.calculateQ();
        benchmark::DoNotOptimize(d.point_data.data());
    }
}

// With 100000 triangles, halfTriangles gives 25000 removals, which leaves about 50000 triangles.
// decimateTo repeats the work timed by BM_DecimateSetup, so the ratio between the two includes the
// set-up itself.
void BM_Decimate100k(benchmark::State& state)
{
    for (auto _ : state) {
        // The copy is made with the clock stopped: decimation changes the mesh in place, so each
        // iteration needs a full one.
        state.PauseTiming();
        mesh m = mesh100k();
        state.ResumeTiming();
        decimateTo(m, halfTriangles(m));
        benchmark::DoNotOptimize(m.points.data());
    }
}

void BM_DecimateIndexed20k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        mesh m = mesh20k();
        state.ResumeTiming();
        decimateTo(m, halfTriangles(m));
        benchmark::DoNotOptimize(m.points.data());
    }
}

void BM_DecimateLiteral20k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        mesh m = mesh20k();
        state.ResumeTiming();
        literal::decimate(m, 0.0, halfTriangles(m));
        benchmark::DoNotOptimize(m.points.data());
    }
}

// Made by the same refine(1L) call on the same mesh as in BM_RefineIteration100k, so the copy
// baseline moves exactly as much data as that refinement produces.
const mesh& mesh400k()
{
    static const mesh m = [] {
        mesh r = mesh100k();
        IA3D::mesh_refine_iteration(r).refine(1L);
        return r;
    }();
    return m;
}

void BM_CopyMesh400k(benchmark::State& state)
{
    // Fetched before the loop so that building and refining the source mesh stays out of the
    // timing.
    const mesh& src = mesh400k();
    for (auto _ : state) {
        mesh copy = src;
        benchmark::DoNotOptimize(copy.points.data());
    }
}

void BM_RefineIteration100k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        mesh m = mesh100k();
        state.ResumeTiming();
        IA3D::mesh_refine_iteration(m).refine(1L);
        benchmark::DoNotOptimize(m.points.data());
    }
}

// Works on a copy because mesh_refine_Area takes a mesh it may change. The middle element is the
// median only when calculateArea leaves elements ordered by area, and elements must not be empty.
double medianArea(const mesh& m)
{
    IA3D::mesh r = m;
    IA3D::mesh_refine_Area a(r);
    a.calculateArea();
    return a.elements[a.elements.size() / 2].area;
}

// The limit is worked out once, before the loop. The angle passed to refine is in radians: 70 * pi
// / 180 = 1.22173.
void BM_RefineArea100k(benchmark::State& state)
{
    const double limit = medianArea(mesh100k());
    for (auto _ : state) {
        state.PauseTiming();
        mesh m = mesh100k();
        state.ResumeTiming();
        // all triangles face the limit; the palette's 70 degrees split the upward-facing ones
        IA3D::mesh_refine_Area(m).refine(limit, 1.2217304763960306);
        benchmark::DoNotOptimize(m.points.data());
    }
}

void BM_VoxelBaseline(benchmark::State& state)
{
    const mesh& m = mesh100k();
    const double ex = m.x_range.second - m.x_range.first, ey = m.y_range.second - m.y_range.first,
                 ez = m.z_range.second - m.z_range.first;
    for (auto _ : state) {
        // Allocated inside the loop, like the voxel array below, so the baseline pays for fresh
        // memory on each iteration just as a new mesh_voxel does.
        std::vector<std::pair<double, double>> ranges(m.triangles.size());
        for (std::size_t i = 0; i < m.triangles.size(); ++i) {
            const mesh::_Triangle& t = m.triangles[i];
            const double a = m.points[static_cast<std::size_t>(t.t1)].y, b = m.points[static_cast<std::size_t>(t.t2)].y,
                         c = m.points[static_cast<std::size_t>(t.t3)].y;
            ranges[i] = {std::min({a, b, c}), std::max({a, b, c})};
        }
        IA3D::array3D<unsigned char> v;
        // Dividing an extent by a hundredth of itself gives 100 up to rounding, whatever the
        // mesh's size, so each axis gets about 103 cells. The extents go in as x, z, y.
        v.resize(static_cast<std::size_t>(ex / (ex / 100)) + 3, static_cast<std::size_t>(ez / (ez / 100)) + 3,
                 static_cast<std::size_t>(ey / (ey / 100)) + 3);
        benchmark::DoNotOptimize(ranges.data());
        benchmark::DoNotOptimize(v.data.data());
    }
}

void BM_Voxelise100k(benchmark::State& state)
{
    const mesh& m = mesh100k();
    const double ex = m.x_range.second - m.x_range.first, ey = m.y_range.second - m.y_range.first,
                 ez = m.z_range.second - m.z_range.first;
    for (auto _ : state) {
        IA3D::mesh_voxel v(m);
        // The steps are a hundredth of each extent, the same resolution as the array in
        // BM_VoxelBaseline. Change both together or the ratio compares different grids.
        v.make_voxels(ex / 100, ey / 100, ez / 100, 0, 30, IA3D::mesh_voxel::polyline);
        benchmark::DoNotOptimize(v.voxels.data.data());
    }
}

// The resolution has to match the 1920 x 1920 map that BM_FillMap1920 fills, since that is the
// baseline for this view.
IA3D::mesh_utils::viewinfo view1920()
{
    IA3D::mesh_utils::viewinfo v;
    v.resolution = 1920;
    v.field_of_view = 120.0;
    v.angle = 0.3;
    v.mirror_offset = 2.0;
    return v;
}

void BM_FillMap1920(benchmark::State& state)
{
    for (auto _ : state) {
        // 1920 rows, each its own vector, hold 3686400 doubles or about 29 MB, so the baseline
        // includes 1920 row allocations per iteration.
        std::vector<std::vector<double>> map(1920, std::vector<double>(1920, -DBL_MAX));
        benchmark::DoNotOptimize(map.data());
    }
}

void BM_HeightMapVisible1920(benchmark::State& state)
{
    mesh m = mesh100k();
    IA3D::mesh_utils u(m);
    const auto v = view1920();
    for (auto _ : state) {
        const auto map = u.calculate_height_map(v);
        // Needs the height map of the same view, so both calls are given the one v.
        const auto visible = u.get_visible_points(map, v);
        benchmark::DoNotOptimize(visible.data());
    }
}

// Holds the two meshes, the transform between them and one fixed parameter set, so that the
// literal and indexed residuals are computed from the same input.
struct ResidualCase {
    mesh target, atlas;
    IA3D::mesh_transform* tr = nullptr;
    VTNT::Vector<float> p;
    ResidualCase()
    {
        target = meshfixtures::mouse(20000); // about 10k points
        // A closed surface of this kind has half as many points as triangles, plus two: 19000
        // triangles give about 9502 points against 10002 for the target. The differing counts keep
        // the two point sets from matching one to one.
        atlas = meshfixtures::mouse(19000);
        // Created after both meshes are filled, because it is given them here. The 9 is the length
        // of p.
        tr = new IA3D::mesh_transform(target, atlas, 9);
        p = VTNT::Vector<float>(9);
        const float v[9] = {1.05f, 0.95f, 1.02f, 1.0f, -0.5f, 0.3f, 0.02f, -0.03f, 0.1f};
        for (int i = 0; i < 9; ++i)
            p[i] = v[i];
    }
};

ResidualCase& residualCase()
{
    static ResidualCase c;
    return c;
}

void BM_ResidualLiteral10k(benchmark::State& state)
{
    ResidualCase& c = residualCase();
    // literal::residuals gets only the transform and not p, so calc_C must run first to bring the
    // transform to these parameters. Once is enough, as p does not change.
    c.tr->calc_C(c.p);
    for (auto _ : state) {
        const std::vector<float> r = literal::residuals(*c.tr);
        benchmark::DoNotOptimize(r.data());
    }
}

void BM_Residual10k(benchmark::State& state)
{
    ResidualCase& c = residualCase();
    for (auto _ : state) {
        const VTNT::Vector<float> r = c.tr->calc_C(c.p);
        benchmark::DoNotOptimize(&r[0]);
    }
}

// Returns the list that the check compares with literal::opposed. The 2.0 and -0.4 must therefore
// equal the values passed there, and find_centroids has to run before the search. The copy and the
// centroids are part of what BM_Opposed40k times.
std::vector<std::size_t> opposedIndexed(const mesh& src)
{
    mesh m = src;
    IA3D::mesh_erode e(m);
    e.find_centroids();
    e.find_opposed_triangles(2.0, -0.4);
    return e.opposed;
}

void BM_OpposedLiteral40k(benchmark::State& state)
{
    for (auto _ : state) {
        const auto o = literal::opposed(mesh40k(), 2.0, -0.4);
        benchmark::DoNotOptimize(o.data());
    }
}

void BM_Opposed40k(benchmark::State& state)
{
    for (auto _ : state) {
        const auto o = opposedIndexed(mesh40k());
        benchmark::DoNotOptimize(o.data());
    }
}

// Compares exactly, with no tolerance, and in order: the same surface with its points renumbered,
// or a triangle starting at another corner, counts as different.
bool sameMesh(const mesh& a, const mesh& b)
{
    // Equal sizes are settled first, which keeps the indices below valid for both meshes.
    if (a.points.size() != b.points.size() || a.triangles.size() != b.triangles.size())
        return false;
    for (std::size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y || a.points[i].z != b.points[i].z)
            return false;
    for (std::size_t i = 0; i < a.triangles.size(); ++i)
        if (a.triangles[i].t1 != b.triangles[i].t1 || a.triangles[i].t2 != b.triangles[i].t2 || a.triangles[i].t3 != b.triangles[i].t3)
            return false;
    return true;
}

// The indexed forms give what the literal forms give, on the benchmark's own meshes.
bool checkIdentical()
{
    bool ok = true;
    {
        mesh a = mesh20k(), b = mesh20k();
        decimateTo(a, halfTriangles(a));
        literal::decimate(b, 0.0, halfTriangles(b));
        const bool same = sameMesh(a, b);
        std::printf("decimation at %zu triangles, indexed and literal: %s\n", mesh20k().triangles.size(), same ? "identical" : "DIFFERENT");
        // same is worked out and printed before it is combined, so a failure in one block does not
        // hide the results of the others.
        ok = ok && same;
    }
    {
        ResidualCase& c = residualCase();
        // Must come before literal::residuals, which reads the state this call leaves in the
        // transform.
        const VTNT::Vector<float> r = c.tr->calc_C(c.p);
        const std::vector<float> l = literal::residuals(*c.tr);
        // The lengths are compared first, and the loop stops at the first difference, so r is not
        // read past its end.
        bool same = static_cast<std::size_t>(r.dim()) == l.size();
        for (std::size_t i = 0; same && i < l.size(); ++i)
            same = r[static_cast<VTNT::Subscript>(i)] == l[i];
        std::printf("atlas residuals of %zu + %zu points, indexed and literal: %s\n", c.target.points.size(),
                    c.atlas.points.size(), same ? "identical" : "DIFFERENT");
        ok = ok && same;
    }
    {
        // Uses the 20k mesh rather than the timed 40k one: testing every pair grows with the
        // square of the count, so this costs about a quarter as much.
        const bool same = opposedIndexed(mesh20k()) == literal::opposed(mesh20k(), 2.0, -0.4);
        std::printf("opposed triangles at %zu triangles, grid and every pair: %s\n", mesh20k().triangles.size(),
                    same ? "identical" : "DIFFERENT");
        ok = ok && same;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    auto busy = hxbench::takeBusyOption(argc, argv);
    // Timings of forms that give different results would not be comparable, so a mismatch ends the
    // program with 1 before anything is measured.
    if (!checkIdentical()) {
        std::fprintf(stderr, "an indexed form differs from its literal form\n");
        return 1;
    }
    // The third field names the entry that the time is divided by, or is null for a baseline.
    // Direction matters when reading the output: Residual10k is indexed over literal, so below 1
    // means the index wins, while DecimateLiteral20k is literal over indexed, so there it shows
    // above 1.
    const hxbench::RatioEntry entries[] = {
        {"DecimateSetup", BM_DecimateSetup, nullptr, 0},
        {"Decimate100k", BM_Decimate100k, "DecimateSetup", 25},
        {"DecimateIndexed20k", BM_DecimateIndexed20k, nullptr, 0},
        {"DecimateLiteral20k", BM_DecimateLiteral20k, "DecimateIndexed20k", 1e9},
        {"CopyMesh400k", BM_CopyMesh400k, nullptr, 0},
        {"RefineIteration100k", BM_RefineIteration100k, "CopyMesh400k", 15},
        {"RefineArea100k", BM_RefineArea100k, "CopyMesh400k", 40},
        {"VoxelBaseline", BM_VoxelBaseline, nullptr, 0},
        {"Voxelise100k", BM_Voxelise100k, "VoxelBaseline", 20},
        {"FillMap1920", BM_FillMap1920, nullptr, 0},
        {"HeightMapVisible1920", BM_HeightMapVisible1920, "FillMap1920", 20},
        {"ResidualLiteral10k", BM_ResidualLiteral10k, nullptr, 0},
        {"Residual10k", BM_Residual10k, "ResidualLiteral10k", 0.05},
        {"OpposedLiteral40k", BM_OpposedLiteral40k, nullptr, 0},
        {"Opposed40k", BM_Opposed40k, "OpposedLiteral40k", 0.1},
    };
    return hxbench::runRatioBenchmarks(entries, argc, argv);
}
