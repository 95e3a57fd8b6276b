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
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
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

/// Prints the runs like the console reporter and keeps each benchmark's real and processor time
/// (the median when repetitions are asked for) by the name it was registered under, without the
/// argument suffix.
class TimeCollector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The registered name: the full name of a median row also carries "_median", which would
        // file the median apart from the repetitions of a benchmark without arguments.
        for (const Run& r : runs)
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median") {
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
                cpuTimes[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

/// One benchmark of a program, the baseline it is measured against (none for a baseline) and
/// the largest ratio to that baseline that is acceptable.
struct RatioEntry
{
    const char* name;
    void (*fn)(benchmark::State&);
    const char* baseline;
    double target;
};

/// Prints "name / baseline: ratio (target at most T: met|not met)" for every entry with a
/// measured baseline.
template <std::size_t N>
void printRatios(const RatioEntry (&entries)[N], TimeCollector& reporter)
{
    for (const RatioEntry& e : entries) {
        if (!e.baseline || reporter.times[e.baseline] <= 0 || reporter.times[e.name] <= 0)
            continue;
        const double ratio = reporter.times[e.name] / reporter.times[e.baseline];
        std::printf("%s / %s: %.2f (target at most %g: %s)\n", e.name, e.baseline, ratio, e.target,
                    ratio <= e.target ? "met" : "not met");
    }
}

/// Prints one line "what  ratio (target, met or not)  time" for benchmark \a a against baseline
/// \a b, from times in seconds kept by name; nothing when either is missing.
inline void printRatio(const std::map<std::string, double>& times, const char* what, const std::string& a,
                       const std::string& b, double target)
{
    const auto itA = times.find(a);
    const auto itB = times.find(b);
    if (itA == times.end() || itB == times.end() || itB->second <= 0)
        return;
    const double ratio = itA->second / itB->second;
    std::printf("%-44s %8.2fx  (target <= %gx: %s)  %.2f ms\n", what, ratio, target, ratio <= target ? "met" : "NOT met",
                itA->second * 1e3);
}

/// Mean seconds per iteration, by name, of the benchmarks that time their own work.
inline std::map<std::string, double>& manualTimes()
{
    static std::map<std::string, double> times;
    return times;
}

/// Keeps \a seconds spent over \a state's iterations as the mean time of \a name.
inline void recordManualTime(benchmark::State& state, const std::string& name, double seconds)
{
    if (state.iterations() > 0)
        manualTimes()[name] = seconds / double(state.iterations());
}

/// The seconds \a f takes.
template <typename F>
double timedSeconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// printRatio over the manually timed benchmarks.
inline void printManualRatio(const char* what, const std::string& a, const std::string& b, double target)
{
    printRatio(manualTimes(), what, a, b, target);
}

/// Registers every entry (milliseconds, at least half a second each), runs the benchmarks the
/// command line selects and prints the ratios. Returns the program's exit code.
template <std::size_t N>
int runRatioBenchmarks(const RatioEntry (&entries)[N], int& argc, char** argv)
{
    for (const RatioEntry& e : entries)
        benchmark::RegisterBenchmark(e.name, e.fn)->Unit(benchmark::kMillisecond)->MinTime(0.5);
    benchmark::Initialize(&argc, argv);
    TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(entries, reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace hxbench
