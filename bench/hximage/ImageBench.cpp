// Speed of the image kernels against a plain copy of the same bytes, at 1024 x 1024 and
// 2048 x 2048, for float and unsigned 16-bit images. After the run a table prints every
// benchmark's time as a ratio to the copy of its size and type.

#include "HxBench.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* typeName(HXSDataTypes t)
{
    return t == HXS_DT_FLOAT ? "float" : "u16";
}

/// A test picture: a smooth gradient with some texture, values 0..4000.
CILImage picture(HXSDataTypes type, long n)
{
    CILImage img;
    img.InitWithType(HXS_DT_FLOAT, n, n);
    float* p = static_cast<float*>(img.get_data());
    for (long y = 0; y < n; ++y)
        for (long x = 0; x < n; ++x)
            p[y * n + x] = static_cast<float>(2000.0 + 1500.0 * std::sin(x * 0.01) * std::cos(y * 0.013) + ((x * 7 + y * 13) % 97));
    img.ChangeType(type);
    img.RefreshImageStats();
    return img;
}

using Body = std::function<void(benchmark::State&, HXSDataTypes, long)>;

/// A body that times \a op applied over and over to one test picture (operations in place).
template <typename Op>
Body inPlace(Op op)
{
    return [op](benchmark::State& s, HXSDataTypes t, long n) {
        CILImage a = picture(t, n);
        for (auto _ : s) {
            op(a);
            benchmark::ClobberMemory();
        }
    };
}

/// A body that times \a op on a fresh copy of the test picture each iteration (operations that
/// replace the image's pixels); the copy itself is not timed.
template <typename Op>
Body onFreshCopy(Op op)
{
    return [op](benchmark::State& s, HXSDataTypes t, long n) {
        const CILImage src = picture(t, n);
        for (auto _ : s) {
            s.PauseTiming();
            CILImage a(src);
            s.ResumeTiming();
            op(a, t, n);
            benchmark::DoNotOptimize(a.get_data());
        }
    };
}

/// A body that times \a write(image, path) of the test picture to a path whose file was removed
/// first (the removal is not timed).
template <typename Write>
Body freshWrites(Write write)
{
    return [write](benchmark::State& s, HXSDataTypes t, long n) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.out"));
        const CILImage a = picture(t, n);
        for (auto _ : s) {
            s.PauseTiming();
            QFile::remove(path);
            s.ResumeTiming();
            write(a, path);
        }
    };
}

/// What a benchmark's time is compared with: the copy of its input, of its output (another type
/// or four times the size) or a plain file write or read of the same bytes.
enum class Baseline { Copy, CopyOutput, CopyX4, FileWrite, FileRead };

struct Entry {
    std::string name;
    Body body;
    Baseline baseline = Baseline::Copy;
    bool banded = false; ///< split into bands on large images: also timed on one thread
};

std::vector<Entry> entries()
{
    std::vector<Entry> e;
    e.push_back({"copy", [](benchmark::State& s, HXSDataTypes t, long n) {
                     hxbench::plainCopy(s, static_cast<std::size_t>(n * n * CILImageBase::get_reqsizefortype(t)));
                 }});
    e.push_back({"copy x4", [](benchmark::State& s, HXSDataTypes t, long n) {
                     // The baseline of up-sampling by 2, whose output has four times the bytes.
                     hxbench::plainCopy(s, static_cast<std::size_t>(4 * n * n * CILImageBase::get_reqsizefortype(t)));
                 }});
    e.push_back({"image+image", [](benchmark::State& s, HXSDataTypes t, long n) {
                     CILImage a = picture(t, n), b = picture(t, n);
                     b *= 0.0; // adding zeros keeps a's values stable across iterations
                     for (auto _ : s) {
                         a += b;
                         benchmark::ClobberMemory();
                     }
                 }, Baseline::Copy, true});
    e.push_back({"image*scalar", inPlace([](CILImage& a) { a *= 1.0; }), Baseline::Copy, true});
    e.push_back({"image*scalar after idle", [](benchmark::State& s, HXSDataTypes t, long n) {
                     // One operation after a pause, as a user's command meets threads that sleep.
                     CILImage a = picture(t, n);
                     for (auto _ : s) {
                         s.PauseTiming();
                         std::this_thread::sleep_for(std::chrono::milliseconds(2));
                         s.ResumeTiming();
                         a *= 1.0;
                         benchmark::ClobberMemory();
                     }
                 }, Baseline::Copy, true});
    e.push_back({"ChangeType", onFreshCopy([](CILImage& a, HXSDataTypes t, long) {
                     // u16 -> float for 16-bit images, float -> u16 for float images.
                     a.ChangeType(t == HXS_DT_UINT16 ? HXS_DT_FLOAT : HXS_DT_UINT16);
                 }), Baseline::CopyOutput, true});
    e.push_back({"Threshold", [](benchmark::State& s, HXSDataTypes t, long n) {
                     const CILImage a = picture(t, n);
                     CILImage target;
                     a.Threshold(2000.f, target);
                     for (auto _ : s) {
                         a.Threshold(2000.f, target);
                         benchmark::DoNotOptimize(target.get_data());
                     }
                 }});
    e.push_back({"Threshold after idle", [](benchmark::State& s, HXSDataTypes t, long n) {
                     // One mask after a pause, as a user's threshold meets threads that sleep.
                     const CILImage a = picture(t, n);
                     CILImage target;
                     a.Threshold(2000.f, target);
                     for (auto _ : s) {
                         s.PauseTiming();
                         std::this_thread::sleep_for(std::chrono::milliseconds(2));
                         s.ResumeTiming();
                         a.Threshold(2000.f, target);
                         benchmark::DoNotOptimize(target.get_data());
                     }
                 }, Baseline::Copy, true});
    e.push_back({"stats over mask", [](benchmark::State& s, HXSDataTypes t, long n) {
                     const CILImage a = picture(t, n);
                     std::vector<char> mask(static_cast<std::size_t>(n * n));
                     for (std::size_t i = 0; i < mask.size(); ++i)
                         mask[i] = ((i / static_cast<std::size_t>(n)) % 2) == 0 ? 1 : 0;
                     tagImageStatsInfo info{};
                     for (auto _ : s) {
                         a.imageStats(&info, false, mask.data(), 0, 0);
                         benchmark::DoNotOptimize(info);
                     }
                 }, Baseline::Copy, true});
    e.push_back({"stats (palette range)", [](benchmark::State& s, HXSDataTypes t, long n) {
                     // The cached minimum, maximum and mean a palette's range reads after a change.
                     CILImage a = picture(t, n);
                     for (auto _ : s) {
                         a.RefreshImageStats();
                         benchmark::DoNotOptimize(a.getMin());
                     }
                 }, Baseline::Copy, true});
    e.push_back({"histogram 512", [](benchmark::State& s, HXSDataTypes t, long n) {
                     const CILImage a = picture(t, n);
                     CILHistogram h;
                     h.setMaxBins(512);
                     h.setImageMin(a.Min());
                     h.setImageMax(a.Max());
                     for (auto _ : s) {
                         a.Histogram(h);
                         benchmark::DoNotOptimize(h.values().data());
                     }
                 }, Baseline::Copy, true});
    e.push_back({"histogram 25000 over 1..65000", [](benchmark::State& s, HXSDataTypes t, long n) {
                     // As the display range of a background image is found: many bins over a range
                     // far wider than the image's values.
                     const CILImage a = picture(t, n);
                     CILHistogram h;
                     h.setMaxBins(25000);
                     h.setImageMin(1.0);
                     h.setImageMax(65000.0);
                     for (auto _ : s) {
                         a.Histogram(h);
                         benchmark::DoNotOptimize(h.values().data());
                     }
                 }, Baseline::Copy, true});
    for (int f : {2, 4}) {
        e.push_back({"changeBinning " + std::to_string(f), [f](benchmark::State& s, HXSDataTypes t, long n) {
                         const CILImage a = picture(t, n);
                         CILImage out;
                         for (auto _ : s) {
                             a.changeBinning(f, out);
                             benchmark::DoNotOptimize(out.get_data());
                         }
                     }});
    }
    for (IL_RESAMPLEMODES m : {IL_RESAMPLE_AVERAGE, IL_RESAMPLE_SUM}) {
        e.push_back({"downSample mode " + std::to_string(int(m)), onFreshCopy([m](CILImage& a, HXSDataTypes, long n) {
                         a.downSample(static_cast<int>(n / 2), static_cast<int>(n / 2), m);
                     })});
    }
    e.push_back({"upSample mode 4", onFreshCopy([](CILImage& a, HXSDataTypes, long n) {
                     a.upSample(static_cast<int>(2 * n), static_cast<int>(2 * n), IL_RESAMPLE_BILINEAR);
                 }), Baseline::CopyX4, true});
    e.push_back({"medianFilter 3", inPlace([](CILImage& a) { a.medianFilter(3); })});
    e.push_back({"filter 3", inPlace([](CILImage& a) { a.filter(3, IL_SMOOTH_BOX); })});
    e.push_back({"Erode 3", inPlace([](CILImage& a) { a.Erode(3, 3); })});
    e.push_back({"Dilate 3", inPlace([](CILImage& a) { a.Dilate(3, 3); })});
    e.push_back({"Rotate 30", onFreshCopy([](CILImage& a, HXSDataTypes, long) { a.Rotate(30.0); })});
    e.push_back({"seed fill half image", [](benchmark::State& s, HXSDataTypes t, long n) {
                     CILImage a;
                     a.InitWithType(t, n, n);
                     for (long y = 0; y < n; ++y)
                         for (long x = 0; x < n / 2; ++x)
                             a.setValue(y, x, 1.0);
                     CILImage target;
                     for (auto _ : s) {
                         a.ImageSeedFill(static_cast<double>(n / 2), 1.0, target, 1, 8);
                         benchmark::DoNotOptimize(target.get_data());
                     }
                 }});
    e.push_back({"contour trace disc", [](benchmark::State& s, HXSDataTypes t, long n) {
                     CILImage a;
                     a.InitWithType(t, n, n);
                     const double r = n * 0.4, c = n * 0.5;
                     for (long y = 0; y < n; ++y)
                         for (long x = 0; x < n; ++x)
                             if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r)
                                 a.setValue(y, x, 1.0);
                     long sr = 0, sc = 0;
                     for (long y = 0; y < n && !sr; ++y)
                         for (long x = 0; x < n; ++x)
                             if (a.getImageValueForXY(x, y) != 0) { sr = y; sc = x; break; }
                     std::vector<uint32_t> xs(static_cast<std::size_t>(n * 8)), ys(xs.size()), ds(xs.size());
                     tagContourTraceInfo info{0, xs.data(), ys.data(), 0, 0, ds.data()};
                     for (auto _ : s) {
                         a.ContourTrace(&info, sr, sc, 1, static_cast<long>(xs.size()));
                         benchmark::DoNotOptimize(info.nPoints);
                     }
                 }});
    // Files are written fresh each time: replacing an existing file makes ext4 flush the old one,
    // which costs the same for any writer and is not the library's work.
    e.push_back({"file write (reference)", freshWrites([](const CILImage& a, const QString& path) {
                     QFile f(path);
                     f.open(QIODevice::WriteOnly);
                     f.write(static_cast<const char*>(a.get_data()), static_cast<qint64>(a.getDataSize()));
                 })});
    e.push_back({"file write renamed (reference)", freshWrites([](const CILImage& a, const QString& path) {
                     // The same bytes written as a save does (into a temporary file beside the
                     // target, given the target's permissions, then renamed over it): what a TIFF
                     // write costs beyond the plain write without a byte of its own.
                     QTemporaryFile f(path + QStringLiteral(".XXXXXX"));
                     f.open();
                     f.write(static_cast<const char*>(a.get_data()), static_cast<qint64>(a.getDataSize()));
                     f.flush();
                     f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
                     std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(path).constData());
                     f.setAutoRemove(false);
                 }), Baseline::FileWrite});
    e.push_back({"file read (reference)", [](benchmark::State& s, HXSDataTypes t, long n) {
                     // The same bytes read back (from the page cache) into the pixels of an image of
                     // the same size and type: memory placed as the loader's. (Where a buffer lies
                     // within a page changes the system's copy by up to 12x; see PixelBuffer.cpp.)
                     QTemporaryDir dir;
                     const QString path = dir.filePath("bench.raw");
                     const CILImage a = picture(t, n);
                     {
                         QFile f(path);
                         f.open(QIODevice::WriteOnly);
                         f.write(static_cast<const char*>(a.get_data()), static_cast<qint64>(a.getDataSize()));
                     }
                     CILImage b;
                     b.InitWithType(t, n, n);
                     char* buffer = static_cast<char*>(b.get_data());
                     for (auto _ : s) {
                         QFile f(path);
                         f.open(QIODevice::ReadOnly);
                         f.read(buffer, static_cast<qint64>(b.getDataSize()));
                         benchmark::DoNotOptimize(buffer);
                     }
                 }});
    e.push_back({"TIFF write", freshWrites([](const CILImage& a, const QString& path) { a.saveAsTIFF(path); }),
                 Baseline::FileWrite});
    e.push_back({"TIFF read", [](benchmark::State& s, HXSDataTypes t, long n) {
                     QTemporaryDir dir;
                     const QByteArray path = dir.filePath("bench.tif").toLatin1();
                     picture(t, n).saveAsTIFF(path.constData());
                     CILImage a;
                     for (auto _ : s) {
                         a.LoadFromTIFFFile(path.constData(), 0);
                         benchmark::DoNotOptimize(a.get_data());
                     }
                 }, Baseline::FileRead});
    return e;
}

/// Collects the real time per iteration of every run while printing as usual.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
        {
            // With repetitions only the median counts; single runs count as they are.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            std::string name = r.benchmark_name();
            for (const char* tail : {"_median", "/min_time:"}) {
                const auto cut = name.find(tail);
                if (cut != std::string::npos)
                    name.erase(cut);
            }
            times[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

/// The name of the baseline of benchmark \a entry of type \a t at size \a n.
std::string baselineName(const Entry& entry, HXSDataTypes t, long n)
{
    const std::string tail = "/" + std::to_string(n);
    switch (entry.baseline) {
    case Baseline::Copy: return std::string("copy/") + typeName(t) + tail;
    case Baseline::CopyOutput: return std::string("copy/") + typeName(t == HXS_DT_UINT16 ? HXS_DT_FLOAT : HXS_DT_UINT16) + tail;
    case Baseline::CopyX4: return std::string("copy x4/") + typeName(t) + tail;
    case Baseline::FileWrite: return std::string("file write (reference)/") + typeName(t) + tail;
    case Baseline::FileRead: return std::string("file read (reference)/") + typeName(t) + tail;
    }
    return std::string();
}

struct Row {
    std::string name;
    std::string baseline;
    std::string oneThread; ///< the same benchmark on one thread, empty when not timed so
};

} // namespace

int main(int argc, char** argv)
{
    const auto busy = hxbench::takeBusyOption(argc, argv);
    const std::vector<Entry> list = entries();
    std::vector<Row> rows;
    for (long n : {512L, 1024L, 2048L})
        for (HXSDataTypes t : {HXS_DT_FLOAT, HXS_DT_UINT16})
            for (const Entry& en : list) {
                const std::string name = en.name + "/" + typeName(t) + "/" + std::to_string(n);
                Body body = en.body;
                benchmark::RegisterBenchmark(name.c_str(), [body, t, n](benchmark::State& s) { body(s, t, n); })
                    ->Unit(benchmark::kMicrosecond)
                    ->MinTime(0.2);
                Row row{name, baselineName(en, t, n), std::string()};
                if (en.banded) {
                    row.oneThread = name + "/1 thread";
                    benchmark::RegisterBenchmark(row.oneThread.c_str(), [body, t, n](benchmark::State& s) {
                        ILRuntime::setThreadLimit(1);
                        body(s, t, n);
                        ILRuntime::setThreadLimit(0);
                    })->Unit(benchmark::kMicrosecond)->MinTime(0.2);
                }
                rows.push_back(row);
            }
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d busy threads added, %d processors, wide vectors %s\n", busy ? busy->threads() : 0,
                ILRuntime::processorCount(), ILRuntime::wideVectors() ? "on" : "off");
    std::printf("%-44s %12s %10s %12s %10s %10s\n", "benchmark", "time (us)", "x baseline", "1 thread", "x baseline",
                "pooled/1");
    const auto timeOf = [&](const std::string& k) {
        const auto it = reporter.times.find(k);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    for (const Row& r : rows) {
        const double t = timeOf(r.name);
        if (t <= 0)
            continue;
        const double base = timeOf(r.baseline);
        const double one = r.oneThread.empty() ? 0.0 : timeOf(r.oneThread);
        std::printf("%-44s %12.1f %10.2f", r.name.c_str(), t, base > 0 ? t / base : 0.0);
        if (one > 0)
            std::printf(" %12.1f %10.2f %10.2f", one, base > 0 ? one / base : 0.0, t / one);
        std::printf("\n");
    }
    std::printf("Baselines: copy of the input; ChangeType the copy of its output type; upSample the copy of its\n"
                "four times larger output; TIFF write and read the plain file write and read of the same bytes (the\n"
                "renamed write shows what a save through a temporary file costs beyond it).\n");
    benchmark::Shutdown();
    return 0;
}
