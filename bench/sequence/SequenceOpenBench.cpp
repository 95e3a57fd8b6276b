// Opening a generated sequence of 20 clicks of 1024 x 1024 (photograph and luminescent image,
// default corrections) as the loader does it without a window (record, graph controls, each
// click joining under the loading mark, the end steps), against loading the same 20 click folders
// with CHXSDataset::loadDataset one by one, all kept, in the same run. The ratio is printed.

#include "ClickLoadBench.h"
#include "BenchPictures.h"
#include "HxBench.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr long kSize = 1024;
// Sets the number of folders written, of lines in the sequence record and of clicks in the
// baseline, so both benchmarks load the same amount.
constexpr int kClicks = 20;

// Opened without the Text flag, so the mixed \r\n and \n line ends of the records reach the disk
// unchanged.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Takes an index from 0 and numbers from 1 with two digits: 0 gives SEQB01 and 19 gives SEQB20.
QString clickName(int i)
{
    return QStringLiteral("SEQB%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

/// The sequence folder, made once.
const QString& sequenceFolder()
{
    // Declared before the folder name, whose initialiser needs the path; the directory is deleted
    // with its contents at exit.
    static QTemporaryDir dir;
    static const QString folder = [] {
        // The closing slash is part of the returned path, as callers append file names and click
        // names directly.
        const QString root = dir.path() + QStringLiteral("/SEQBENCH/");
        QDir().mkpath(root);
        // The two pictures are computed once and saved into every click, so the clicks differ only
        // in their names and numbers.
        const CILImage photo = hxbench::wavyPicture(kSize, 2000.0);
        const CILImage lumin = hxbench::wavyPicture(kSize, 600.0);
        QByteArray clicks;
        for (int i = 0; i < kClicks; ++i) {
            const QString click = clickName(i);
            const QString folder = root + click + QLatin1Char('/');
            QDir().mkpath(folder);
            // The image names in this record have to agree with the two TIFF files saved next to
            // it.
            QByteArray text = "*** ClickNumber:\t" + click.toLatin1() + "\r\nClickInfoType:\tSingleClick\n\n"
                              "*** User Input:\t\r\nUser ID:\tABC\n\n"
                              "*** Camera System Info:\t\r\nCamera Model:\tBench\n\n"
                              "*** photographic image:\tphotograph.TIF\r\nBinning Factor:\t1\nField of View:\t12.5\n\n"
                              "*** luminescent image:\tluminescent.TIF\r\nBinning Factor:\t1\nField of View:\t12.5\n"
                              "Luminescent Exposure (Seconds):\t1\nFilter:\tOpen\n\n";
            writeBytes(folder + QStringLiteral("ClickInfo.txt"), text);
            photo.saveAsTIFF(QString(folder + QStringLiteral("photograph.TIF")));
            lumin.saveAsTIFF(QString(folder + QStringLiteral("luminescent.TIF")));
            // Collects one line for each click, such as "ClickNumber 1:" with SEQB01, for the
            // sequence record written after the loop.
            clicks += "ClickNumber " + QByteArray::number(i + 1) + ":\t" + click.toLatin1() + "\n";
        }
        writeBytes(root + QStringLiteral("SequenceInfo.txt"),
                   "*** Sequence:\tSEQBENCH\r\n\n*** ClickNumbers:\t\r\n" + clicks + "\n*** User Input:\t\r\nUser ID:\tABC\n\n");
        return root;
    }();
    return folder;
}

void BM_OpenSequenceModel(benchmark::State& state)
{
    const QString folder = sequenceFolder();
    for (auto _ : state) {
        // Each iteration opens into a new sequence object, so nothing loaded earlier shortens the
        // next pass.
        auto seq = std::make_unique<CHXSSequenceDataset>();
        seq->setSequenceInfoLoaded(true);
        if (seq->loadSequenceDataset(folder + QStringLiteral("SequenceInfo.txt"), nullptr) != HXS_NO_PROBLEM) {
            state.SkipWithError("record not read");
            return;
        }
        // The mark is set before the sequence is registered and covers all the clicks. A click
        // that fails leaves only the inner loop, so the mark is still cleared below and does not
        // leak into the next benchmark.
        CHXPreference::setIsSequenceLoading(true, seq.get());
        CHXSSequenceDataset::addDataset(seq.get());
        for (QString click : seq->getClickNumbers()) {
            if (seq->loadDatasetsToSequenceWindow(click) != HXS_NO_PROBLEM) {
                state.SkipWithError("click not loaded");
                break;
            }
        }
        CHXPreference::setIsSequenceLoading(false, nullptr);
        // The end steps run after the mark is cleared, once all clicks have joined, and count
        // towards the time.
        seq->createRetiredDatasetFolderNameList();
        seq->updateLoadedDatasetList();
        seq->updateToolPaletteforSequence();
        benchmark::DoNotOptimize(seq->getDatasetCount());
        // Taking the sequence apart is not part of opening it, so the clock stands still until the
        // next pass.
        state.PauseTiming();
        CHXSSequenceDataset::removeDataset(seq.get());
        // A copy of the list, so the deletion walks its own pointers whatever happens to the list
        // in the sequence. The clicks are deleted while the sequence still exists, and the
        // sequence goes last.
        const QList<CHXSDataset*> members = seq->getDatasets();
        qDeleteAll(members);
        seq.reset();
        state.ResumeTiming();
    }
}

void BM_LoadClicksBaseline(benchmark::State& state)
{
    const QString folder = sequenceFolder();
    QStringList records;
    // Lists the same click records that the sequence refers to, in the same order; building the
    // list takes place before the timed loading.
    for (int i = 0; i < kClicks; ++i)
        records << folder + clickName(i) + QStringLiteral("/ClickInfo.txt");
    hxbench::loadClicksKept(state, records);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // Writes the folders up front, so that neither benchmark carries their cost.
    sequenceFolder();
    // The registered names are also the keys under which the times are looked up after the run, so
    // they must be changed together. Each benchmark runs for at least 2 seconds.
    benchmark::RegisterBenchmark("OpenSequenceModel", BM_OpenSequenceModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("LoadClicksBaseline", BM_LoadClicksBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    hxbench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.times["LoadClicksBaseline"];
    // Guards the division: when a filter leaves the baseline out there is no time to divide by,
    // and nothing is printed. Lower is better here: 2300 ms against 2000 ms gives 1.150, just at
    // the target.
    if (baseline > 0)
        std::printf("OpenSequenceModel / LoadClicksBaseline: %.3f (%.1f ms / %.1f ms; target <= 1.15)\n",
                    reporter.times["OpenSequenceModel"] / baseline, reporter.times["OpenSequenceModel"], baseline);
    benchmark::Shutdown();
    return 0;
}
