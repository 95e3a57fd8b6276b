#pragma once
/// \brief Helpers shared by the benchmarks.
///
/// Every benchmark states what it is compared against in the same run: a baseline registered
/// beside it (a plain copy of the same bytes, one plain pass, a reference implementation). The
/// ratio to that baseline is what the benchmark reports; absolute times vary between machines.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace hxbench {

/// The plain-copy baseline: copies \a bytes bytes once per iteration.
inline void plainCopy(benchmark::State& state, std::size_t bytes)
{
    std::vector<unsigned char> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

} // namespace hxbench
