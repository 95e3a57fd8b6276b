// Speed of the image corrections and the calibration on 1024 x 1024 and 2048 x 2048 float
// luminescent images, each against one plain pass over the same image in the same run (read each
// pixel, scale it, write it back). After the run a table prints every benchmark's time as a ratio
// to the plain pass of its size.

#include "HxBench.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSImgCorrections.h"

#include "hximage/CILImage.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

/// A luminescent picture: a noise floor near 600 counts, a bright source and a few cosmic hits.
CILImage luminescent(long n)
{
    CILImage img;
    img.InitWithType(HXS_DT_FLOAT, n, n);
    float* p = static_cast<float*>(img.get_data());
    unsigned state = 12345u;
    for (long y = 0; y < n; ++y) {
        for (long x = 0; x < n; ++x) {
            state = state * 1664525u + 1013904223u;
            const double noise = static_cast<double>(state >> 8) / 16777216.0 * 20.0;
            const double dx = (x - n * 0.6) / (n * 0.05), dy = (y - n * 0.4) / (n * 0.05);
            p[y * n + x] = static_cast<float>(600.0 + noise + 30000.0 * std::exp(-(dx * dx + dy * dy)));
        }
    }
    for (long k = 1; k < 50; ++k)
        p[(k * 7919 % n) * n + (k * 104729 % n)] = 60000.0f;
    img.setBinningFactor(static_cast<float>(2048 / n));
    img.RefreshImageStats();
    return img;
}

using Body = std::function<void(benchmark::State&, long)>;

struct Entry {
    std::string name;
    Body body;
};

std::vector<Entry> imageEntries()
{
    std::vector<Entry> e;
    e.push_back({"plain pass", [](benchmark::State& s, long n) {
                     CILImage a = luminescent(n);
                     float* p = static_cast<float*>(a.get_data());
                     const std::size_t count = static_cast<std::size_t>(n * n);
                     for (auto _ : s) {
                         for (std::size_t i = 0; i < count; ++i)
                             p[i] = p[i] * 1.0000001f;
                         benchmark::ClobberMemory();
                     }
                 }});
    e.push_back({"cosmic core", [](benchmark::State& s, long n) {
                     const CILImage src = luminescent(n);
                     CILImage a(src);
                     for (auto _ : s) {
                         doCosmicCorrection(&a);
                         benchmark::ClobberMemory();
                     }
                 }});
    e.push_back({"HX_LuminImageMinMax", [](benchmark::State& s, long n) {
                     CILImage a = luminescent(n);
                     double min = 0, max = 0;
                     for (auto _ : s) {
                         HX_LuminImageMinMax(&a, &min, &max, QStringLiteral("counts"), 1.0, 65000.0, 25000);
                         benchmark::DoNotOptimize(max);
                     }
                 }});
    return e;
}

/// Prints each benchmark's time as a ratio to the plain pass of its size.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatio to one plain pass of the same size:\n");
        for (const auto& [name, time] : m_times) {
            const std::size_t slash = name.rfind('/');
            const std::string size = slash == std::string::npos ? std::string() : name.substr(slash);
            const auto base = m_times.find("plain pass" + size);
            if (base != m_times.end() && base->second > 0)
                std::printf("  %-40s %8.2f\n", name.c_str(), time / base->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    for (const Entry& entry : imageEntries()) {
        for (long n : {1024L, 2048L}) {
            const Body body = entry.body;
            benchmark::RegisterBenchmark((entry.name + "/" + std::to_string(n)).c_str(),
                                         [body, n](benchmark::State& s) { body(s, n); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
