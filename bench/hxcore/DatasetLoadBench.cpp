// Loading a click of 2048 x 2048 images (luminescent image, photograph, background and read bias)
// into a dataset, against reading the same four TIFF files with the image library alone in the
// same run. The click is loaded twice: as the instrument writes it (no graph controls, so the
// default choices run background subtraction, cosmic-ray removal and flat field at load), and
// with graph controls that choose no correction. After the run the ratios are printed, against the
// reads one file at a time and against the reads with all four images kept, in elapsed time and in
// processor time of the calling thread. Both loads run once more on one thread: then the calling
// thread's processor time is all the work of a load, a figure that the other programs of a busy
// machine disturb far less than the elapsed time. With --hx_busy=N the loads and their baselines
// run while N threads spin.

#include "BenchPictures.h"
#include "HxBench.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>

namespace {

constexpr long kSize = 2048;

struct ImageFile {
    const char* section;
    const char* file;
    int binning;
    double base;
};

const ImageFile kImages[] = {
    {"luminescent image", "luminescent.TIF", 1, 600.0},
    {"photographic image", "photograph.TIF", 1, 2000.0},
    {"darkcharge image", "background.TIF", 1, 550.0},
    {"readbias image", "readbias.TIF", 1, 500.0},
};

// The generated click folder, made once; \a bCorrections false adds graph controls choosing none.
QString makeClickFolder(const QString& name, bool bCorrections)
{
    static QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/') + name + QLatin1Char('/');
    QDir().mkpath(folder);
    QByteArray text = "*** ClickNumber:\t" + name.toLatin1() + "\r\nClickInfoType:\tSingleClick\n\n"
                      "*** User Input:\t\r\nUser ID:\tABC\n\n"
                      "*** Camera System Info:\t\r\nCamera Model:\tBench\n"
                      // The flat field of the field of view below (shelf B, f/2), so that the
                      // default corrections run whole: without it the correction stops at the
                      // flat field and the rest of the load is left out.
                      "Shelf Position B FOV:\t12.5\nShelf Position B FF5 f/2 Coefs:\t1,0,0,0,0,0\n\n";
    for (const ImageFile& f : kImages) {
        text += QByteArray("*** ") + f.section + ":\t" + f.file + "\r\nBinning Factor:\t" + QByteArray::number(f.binning)
                + "\nField of View:\t12.5\nf Number:\t2\nLuminescent Exposure (Seconds):\t1\n\n";
        hxbench::wavyPicture(kSize, f.base).saveAsTIFF(QString(folder + QLatin1String(f.file)).toLatin1().constData());
    }
    if (!bCorrections)
        text += "*** Graph Controls:\t\r\nOverlay:\tOverlay\nBackground:\t0\nCosmic:\t0\nFlat Field:\t0\n\n";
    QFile record(folder + QStringLiteral("ClickInfo.txt"));
    if (record.open(QIODevice::WriteOnly))
        record.write(text);
    return folder;
}

const QString& clickFolder()
{
    static const QString folder = makeClickFolder(QStringLiteral("BENCH1"), true);
    return folder;
}

const QString& plainClickFolder()
{
    static const QString folder = makeClickFolder(QStringLiteral("BENCH2"), false);
    return folder;
}

void loadBody(benchmark::State& state, const QString& folder)
{
    const QString path = folder + QStringLiteral("ClickInfo.txt");
    for (auto _ : state) {
        CHXSDataset dataset;
        const ESTATUS status = dataset.loadDataset(path, nullptr, false, false);
        if (status != HXS_NO_PROBLEM) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(dataset.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT));
    }
}

void BM_DatasetLoad(benchmark::State& state)
{
    loadBody(state, clickFolder());
}

void BM_DatasetLoadNoCorrections(benchmark::State& state)
{
    loadBody(state, plainClickFolder());
}

void oneThread(benchmark::State& state, const QString& folder)
{
    ILRuntime::setThreadLimit(1);
    loadBody(state, folder);
    ILRuntime::setThreadLimit(0);
}

void BM_DatasetLoadOneThread(benchmark::State& state)
{
    oneThread(state, clickFolder());
}

void BM_DatasetLoadNoCorrectionsOneThread(benchmark::State& state)
{
    oneThread(state, plainClickFolder());
}

// The baseline: the four files read with the image library alone. LoadFromTIFFFile reads every
// pixel into the image's own buffer (no mapping of the file), so the pixels are in memory when it
// returns; a failed read stops the benchmark rather than timing nothing.
void BM_TiffReadBaseline(benchmark::State& state)
{
    const QString folder = clickFolder();
    for (auto _ : state) {
        for (const ImageFile& f : kImages) {
            CILImage image;
            if (!image.LoadFromTIFFFile(QString(folder + QLatin1String(f.file)).toLatin1().constData())) {
                state.SkipWithError("TIFF read failed");
                return;
            }
            benchmark::DoNotOptimize(image.get_data());
        }
    }
}

// The same reads with the four images kept until all are read, as a dataset keeps them: each
// image then lands in memory of its own instead of reusing the buffer the previous one freed.
void BM_TiffReadBaselineKept(benchmark::State& state)
{
    const QString folder = clickFolder();
    for (auto _ : state) {
        CILImage images[std::size(kImages)];
        for (std::size_t i = 0; i < std::size(kImages); ++i) {
            if (!images[i].LoadFromTIFFFile(QString(folder + QLatin1String(kImages[i].file)).toLatin1().constData())) {
                state.SkipWithError("TIFF read failed");
                return;
            }
            benchmark::DoNotOptimize(images[i].get_data());
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const auto busy = hxbench::takeBusyOption(argc, argv);
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    clickFolder();
    plainClickFolder();
    benchmark::RegisterBenchmark("DatasetLoad", BM_DatasetLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("DatasetLoadNoCorrections", BM_DatasetLoadNoCorrections)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("DatasetLoadOneThread", BM_DatasetLoadOneThread)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("DatasetLoadNoCorrectionsOneThread", BM_DatasetLoadNoCorrectionsOneThread)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("TiffReadBaseline", BM_TiffReadBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("TiffReadBaselineKept", BM_TiffReadBaselineKept)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::Initialize(&argc, argv);
    hxbench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d busy threads added\n", busy ? busy->threads() : 0);
    const char* loads[] = {"DatasetLoad", "DatasetLoadNoCorrections", "DatasetLoadOneThread",
                           "DatasetLoadNoCorrectionsOneThread"};
    for (const char* base : {"TiffReadBaseline", "TiffReadBaselineKept"}) {
        const double baseline = reporter.times[base];
        const double cpuBaseline = reporter.cpuTimes[base];
        for (const char* name : loads)
            if (baseline > 0 && cpuBaseline > 0 && reporter.times.count(name))
                std::printf("%s / %s: %.2f (%.1f ms / %.2f ms); processor time %.2f (%.1f ms / %.2f ms)\n", name,
                            base, reporter.times[name] / baseline, reporter.times[name], baseline,
                            reporter.cpuTimes[name] / cpuBaseline, reporter.cpuTimes[name], cpuBaseline);
    }
    benchmark::Shutdown();
    return 0;
}
