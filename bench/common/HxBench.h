#pragma once
/// \brief Helpers shared by the benchmarks.
///
/// Every benchmark states what it is compared against in the same run: a baseline registered
/// beside it (a plain copy of the same bytes, one plain pass, a reference implementation). The
/// ratio to that baseline is what the benchmark reports; absolute times vary between machines.
///
/// Every benchmark program accepts --hx_busy=N: N threads then spin for the whole run, so that the
/// figures of a loaded machine are measured, not guessed (the baselines run under the same load).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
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

/// Threads that keep processors busy while the object lives: each spins on arithmetic until the
/// object is destroyed.
class BusyLoad
{
public:
    explicit BusyLoad(int threads)
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] {
                volatile double x = 1.0;
                while (!m_stop.load(std::memory_order_relaxed))
                    for (int k = 0; k < 1000; ++k)
                        x = x * 1.0000001 + 1e-9;
            });
    }
    ~BusyLoad()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    int threads() const { return static_cast<int>(m_threads.size()); }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

/// Takes "--hx_busy=N" out of the arguments (before benchmark::Initialize sees them) and returns
/// a load of N spinning threads for the run, or null without the option.
inline std::unique_ptr<BusyLoad> takeBusyOption(int& argc, char** argv)
{
    int busy = 0;
    int out = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--hx_busy=", 10) == 0)
            busy = std::atoi(argv[i] + 10);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    return busy > 0 ? std::make_unique<BusyLoad>(busy) : nullptr;
}

} // namespace hxbench
