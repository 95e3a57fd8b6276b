#pragma once
/// \brief The strips of a loaded mesh alone: built in one go on flat records, as loading builds
/// them, and through the strip builder's input and output phases, which give the same strips for
/// any vertex numbers.

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DMesher.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace hxbench {

inline void stripsInOneGo(benchmark::State& state, const std::vector<triangle>& tris)
{
    std::vector<int> kinds, lengths;
    std::vector<uint32_t> indices;
    unsigned long nPrimitives = 0;
    for (auto _ : state) {
        if (C3DMesher::BuildStrips(tris.data(), tris.size(), kinds, lengths, indices, nPrimitives, []() { return 0; }) !=
            0) {
            state.SkipWithError("no strips");
            return;
        }
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["triangles"] = double(tris.size());
    state.counters["primitives"] = double(nPrimitives);
}

inline void stripsThroughThePhases(benchmark::State& state, const std::vector<triangle>& tris)
{
    for (auto _ : state) {
        C3DMesher mesher;
        mesher.Parami(C3DMesher::kKeepOrientation, 1);
        mesher.BeginInput();
        for (const triangle& t : tris)
            mesher.AddTriangle(t.v0, t.v1, t.v2);
        mesher.EndInput();
        mesher.BeginOutput();
        size_t nVertices = 0;
        uint32_t a = 0, b = 0, next = 0;
        while (mesher.StartNextPrim(&a, &b) > 0) {
            nVertices += 2;
            while (mesher.GetNextVert(&next) == 0)
                ++nVertices;
        }
        mesher.EndOutput();
        benchmark::DoNotOptimize(nVertices);
    }
}

} // namespace hxbench
