// Speed of the image corrections and the calibration on 1024 x 1024 and 2048 x 2048 float
// luminescent images, each against one plain pass over the same image in the same run (read each
// pixel, scale it, write it back). After the run a table prints every benchmark's time as a ratio
// to the plain pass of its size. The corrections that need a dataset get one loaded from an
// acquisition folder generated under a temporary program-data folder.

#include "HxBench.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSImgCorrections.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"

#include "hxformats/common/PLPlatform.h"
#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

CILImage luminescent(long n);

/// A generated acquisition of an n x n luminescent image (as 16-bit counts) with a dark-charge
/// background, read-bias levels, flat-field coefficients and a calibration coefficient, loaded
/// into a dataset.
class Acquisition
{
public:
    explicit Acquisition(long n)
    {
        hxformats::setApplicationSupportRoot(m_root.path());
        const QString folder = m_root.path() + QStringLiteral("/BENCH") + QString::number(n);
        QDir().mkpath(folder);
        const int binning = static_cast<int>(2048 / n);
        CILImage lumin = luminescent(n);
        lumin.ChangeType(HXS_DT_UINT16);
        lumin.saveAsTIFF((folder + QStringLiteral("/luminescent.TIF")).toLatin1().constData());
        CILImage dark;
        dark.InitWithType(HXS_DT_UINT16, n, n);
        dark.setConstData(5000.0);
        dark.saveAsTIFF((folder + QStringLiteral("/DarkChargeImage.TIF")).toLatin1().constData());
        const QString text = QStringLiteral(
            "*** ClickNumber:\tBENCH%1\nClickInfoType:\tSingleClick\n\n"
            "*** luminescent image:\tluminescent.TIF\nBinning Factor:\t%2\nField of View:\t13\nf Number:\t2\n"
            "Luminescent Exposure (Seconds):\t1\nRead Bias Level:\t510\n\n"
            "*** darkcharge image:\tDarkChargeImage.TIF\nBinning Factor:\t%2\nData Multiplier:\t10\n"
            "Read Bias Level:\t500\n\n"
            "*** Camera System Info:\tcamera\nShelf Position C FOV:\t13\n"
            "Shelf Position C FF5 f/2 Coefs:\t1.0,0.01,0.001,0.0001,0.0,0.0\n"
            "Coef C-ccd at FOV 13, f2:\t%3\n\n")
                                 .arg(n)
                                 .arg(binning)
                                 .arg(QString::number(binning * binning * 1.0000001, 'g', 12));
        QFile f(folder + QStringLiteral("/ClickInfo.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(text.toLatin1());
        f.close();
        dataset = std::make_unique<CHXSDataset>();
        dataset->loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false);
        applyFLBkgSubtraction(false, dataset.get()); // start from the raw image
    }
    ~Acquisition()
    {
        dataset.reset();
        hxformats::setApplicationSupportRoot(QString());
    }

    std::unique_ptr<CHXSDataset> dataset;

private:
    QTemporaryDir m_root;
};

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

/// One plain pass over the picture: read each pixel, scale it, write it back.
void plainPass(benchmark::State& s, long n)
{
    CILImage a = luminescent(n);
    float* p = static_cast<float*>(a.get_data());
    const std::size_t count = static_cast<std::size_t>(n * n);
    for (auto _ : s) {
        for (std::size_t i = 0; i < count; ++i)
            p[i] = p[i] * 1.0000001f;
        benchmark::ClobberMemory();
    }
}

/// The full chain of corrections on the image of the acquisition, into one target image.
void fullChain(benchmark::State& s, long n, int busyThreads, int threadLimit)
{
    Acquisition acquisition(n);
    SCorrections choices = *acquisition.dataset->getToolInfo()->getCorrection();
    choices.bBackground = choices.bFlatField = choices.bCosmic = true;
    choices.bLensDistortion = choices.bAdaptiveFLBkg = choices.bBlemish = false;
    CILImage target;
    ILRuntime::setThreadLimit(threadLimit);
    {
        const hxbench::BusyLoad busy(busyThreads);
        for (auto _ : s) {
            doImageCorrections(acquisition.dataset.get(), &target, nullptr, QStringLiteral("counts"), &choices);
            benchmark::DoNotOptimize(target.get_data());
        }
    }
    ILRuntime::setThreadLimit(0);
}

std::vector<Entry> imageEntries()
{
    std::vector<Entry> e;
    e.push_back({"plain pass", plainPass});
    e.push_back({"plain pass, 8 busy threads", [](benchmark::State& s, long n) {
                     const hxbench::BusyLoad busy(8);
                     plainPass(s, n);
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
    e.push_back({"HX_GrayMinMax of a 16-bit photograph", [](benchmark::State& s, long n) {
                     // The display range of a photograph at load: the range without a two-pixel
                     // border and its 1000-bin histogram.
                     CILImage a = luminescent(n);
                     a.ChangeType(HXS_DT_UINT16);
                     double min = 0, level = 0, max = 0;
                     for (auto _ : s) {
                         HX_GrayMinMax(&a, &min, &level, &max);
                         benchmark::DoNotOptimize(level);
                     }
                 }});
    // The chain of background, read bias, flat field and cosmic-ray corrections: on every thread,
    // on one thread, and on every thread while 8 other threads keep the processors busy (its ratio
    // is printed against the plain pass under the same load, and against the idle one).
    e.push_back({"full chain", [](benchmark::State& s, long n) { fullChain(s, n, 0, 0); }});
    e.push_back({"full chain, one thread", [](benchmark::State& s, long n) { fullChain(s, n, 0, 1); }});
    e.push_back({"full chain, 8 busy threads", [](benchmark::State& s, long n) { fullChain(s, n, 8, 0); }});
    e.push_back({"calibration to radiance", [](benchmark::State& s, long n) {
                     Acquisition acquisition(n);
                     CILImage a = luminescent(n);
                     for (auto _ : s) {
                         HX_getCalibratedLuminImage(acquisition.dataset.get(), "Radiance (Photons)", &a,
                                                    QStringLiteral("counts"), QStringLiteral("bench"));
                         benchmark::ClobberMemory();
                     }
                 }});
    e.push_back({"adaptive background fit", [](benchmark::State& s, long n) {
                     Acquisition acquisition(n);
                     CILImage mask;
                     mask.InitWithType(HXS_DT_UINT8, n, n);
                     for (long y = n / 4; y < 3 * n / 4; ++y)
                         for (long x = n / 4; x < 3 * n / 4; ++x)
                             mask.setValue(y, x, 1.0);
                     acquisition.dataset->setSpUnmixPhotoMask(&mask);
                     const CILImage src = luminescent(n);
                     for (auto _ : s) {
                         s.PauseTiming();
                         CILImage a(src);
                         acquisition.dataset->setAdaptiveFLBkgImage(nullptr);
                         s.ResumeTiming();
                         applyAdaptiveFLBkgSubtraction(acquisition.dataset.get(), &a);
                         benchmark::DoNotOptimize(a.get_data());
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
            // Names are "<benchmark>/<size>/real_time": the baseline is "plain pass/<size>/...".
            const std::size_t sizeAt = name.find("/1024") != std::string::npos ? name.find("/1024") : name.find("/2048");
            if (sizeAt == std::string::npos)
                continue;
            const auto base = m_times.find("plain pass" + name.substr(sizeAt));
            if (base != m_times.end() && base->second > 0)
                std::printf("  %-72s %10.2f\n", name.c_str(), time / base->second);
            const bool busy = name.find("busy threads") != std::string::npos;
            const auto busyBase = m_times.find("plain pass, 8 busy threads" + name.substr(sizeAt));
            if (busy && busyBase != m_times.end() && busyBase->second > 0)
                std::printf("  %-72s %10.2f  (to the plain pass under the same load)\n", name.c_str(),
                            time / busyBase->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    const auto busy = hxbench::takeBusyOption(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
