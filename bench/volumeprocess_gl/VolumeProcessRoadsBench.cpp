// The multimodality palette smooths the volume of a sequence by two roads: the Process tab's
// method and window boxes (from the stored voxels, the node reloaded) and the Operations tab's
// smoothing button with its window and kind (from the node's voxels, the result pasted back into
// the cropping box and stretched). Both run the smoother on a worker thread while the GUI thread
// serves its events. Each iteration times one whole smoothing by each road on the same CT volume
// of 256 x 256 x 240 voxels (the generator's phantom, loaded into a 3D-scene sequence window as a
// user loads it), for the mean, the median and the Gaussian at 3, 5 and 7 voxels; between
// iterations the volume goes back to its stored voxels (not timed). The Process tab's road is
// compared with the Operations tab's for the same kind and window: target at most 1.2 times.
// --hx_size=N and --hx_slices=N choose a smaller volume.

#include "HxBench.h"
#include "HXCTSeriesGenerator.h"

#include "palette/CHXVolumeVizPalette.h"
#include "process/CHXVolumeProcess.h"
#include "rendering/CGLVolume.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

int g_nSize = 256;
int g_nSlices = 240;

/// A 3D-scene sequence with its window showing the CT volume, and the palette working on it.
struct Fixture {
    QTemporaryDir root;
    QTemporaryDir series;
    QTemporaryDir folder;
    std::unique_ptr<CHXSSequenceDataset> sequence;
    CHXSSequenceWindow* window = nullptr;
    std::unique_ptr<CHXVolumeVizPalette> palette;
    bool ready = false;

    /// Loading may ask how to render on a slow GPU (a busy machine): the answer is Yes, the
    /// quality stays, as the tests answer it; the smoothing does not depend on it.
    QTimer answerer;

    Fixture()
    {
        QObject::connect(&answerer, &QTimer::timeout, [] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (QAbstractButton* pYes = pBox->button(QMessageBox::Yes))
                    pYes->click();
        });
        answerer.start(50);
        hxformats::setApplicationSupportRoot(root.path());
        hxacqgen::CTSeriesSpec oSpec;
        oSpec.nSize = g_nSize;
        oSpec.nSlices = g_nSlices;
        if (hxacqgen::writeCTSeries(series.filePath(QStringLiteral("CT")), oSpec) <= 0)
            return;
        QStringList files;
        const QDir dir(series.filePath(QStringLiteral("CT")));
        for (const QString& name : dir.entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
        sequence = std::make_unique<CHXSSequenceDataset>();
        sequence->getSequenceInfo()->setSeqDatasetName(QStringLiteral("BENCH20270101_SEQ"));
        sequence->getSequenceInfo()->setSequenceInfoPath(folder.path() + QLatin1Char('/'));
        sequence->set3DSceneOnlySequence(true);
        sequence->getSequenceInfo()->addSection(
            new CPLSection(QStringLiteral("CT Acquisition Parameters"), QStringLiteral("CT.dcm")));
        CHXSSequenceDataset::addDataset(sequence.get());
        window = new CHXSSequenceWindow(sequence.get(), nullptr, "sequence", Qt::WindowFlags());
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.insert(sequence.get(), window);
        palette = std::make_unique<CHXVolumeVizPalette>(nullptr, "palette", false, Qt::WindowFlags());
        palette->onSequenceAdded(sequence.get());
        palette->onSequenceChanged(sequence.get());
        window->resize(600, 500);
        window->show();
        window->show3DView();
        ready = palette->onLoadVolumeData(files, -1, -1) && CHXVolumeVizPalette::volumeNode(sequence.get());
        QApplication::processEvents();
    }
    ~Fixture()
    {
        palette.reset();
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.remove(sequence.get());
        delete window;
        CHXSSequenceDataset::removeDataset(sequence.get());
    }
    CHXVolumeProcess* frame() const { return palette->volumeProcess(); }
    ScriptManagerGUI* operations() const { return palette->scriptManager(); }
    /// The volume as loaded again, from its stored voxels.
    void restore() const
    {
        const QSignalBlocker b1(frame()->m_pSmoothingMethodCBX);
        frame()->m_pSmoothingMethodCBX->setCurrentIndex(0);
        frame()->onVolumeProcessChanged();
    }
};

std::unique_ptr<Fixture> g_pFixture;

const char* const kKinds[] = {"average", "median", "gaussian"};
const char* const kMethods[] = {"Mean", "Median", "Gaussian"};

/// The Process tab: the window box, then the method box, which smooths.
void BM_ProcessTab(benchmark::State& state)
{
    Fixture& f = *g_pFixture;
    const int nKind = int(state.range(0)), nWindow = int(state.range(1));
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        f.restore();
        {
            const QSignalBlocker block(f.frame()->m_pSmoothWinowCBX);
            f.frame()->m_pSmoothWinowCBX->setCurrentIndex(nWindow);
        }
        state.ResumeTiming();
        seconds += hxbench::timedSeconds([&] { f.frame()->m_pSmoothingMethodCBX->setCurrentText(QLatin1String(kMethods[nKind])); });
    }
    hxbench::recordManualTime(state, "Process/" + std::to_string(nKind) + "/" + std::to_string(nWindow), seconds);
}

/// The Operations tab: its smoothing row's window and kind, then its button.
void BM_OperationsTab(benchmark::State& state)
{
    Fixture& f = *g_pFixture;
    const int nKind = int(state.range(0)), nWindow = int(state.range(1));
    const auto& items = f.operations()->operations().value(QStringLiteral("smoothing"))->items();
    auto* pButton = qobject_cast<QPushButton*>(items[0].data());
    auto* pWindow = qobject_cast<QComboBox*>(items[1].data());
    auto* pKind = qobject_cast<QComboBox*>(items[2].data());
    pWindow->setCurrentText(QStringLiteral("W%1").arg(3 + 2 * nWindow));
    pKind->setCurrentText(QLatin1String(kKinds[nKind]));
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        f.restore();
        state.ResumeTiming();
        seconds += hxbench::timedSeconds([&] { pButton->click(); });
    }
    hxbench::recordManualTime(state, "Operations/" + std::to_string(nKind) + "/" + std::to_string(nWindow), seconds);
}

int takeOption(int& argc, char** argv, const char* name, int fallback)
{
    const std::size_t n = std::strlen(name);
    int value = fallback, out = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], name, n) == 0)
            value = std::atoi(argv[i] + n);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    auto busy = hxbench::takeBusyOption(argc, argv);
    g_nSize = takeOption(argc, argv, "--hx_size=", g_nSize);
    g_nSlices = takeOption(argc, argv, "--hx_slices=", g_nSlices);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    g_pFixture = std::make_unique<Fixture>();
    if (!g_pFixture->ready) {
        std::fprintf(stderr, "the CT volume could not be loaded\n");
        return 1;
    }
    for (int nKind = 0; nKind < 3; ++nKind)
        for (int nWindow = 0; nWindow < 3; ++nWindow) {
            benchmark::RegisterBenchmark("ProcessTab", BM_ProcessTab)->Args({nKind, nWindow})->Unit(benchmark::kMillisecond)->Iterations(3);
            benchmark::RegisterBenchmark("OperationsTab", BM_OperationsTab)->Args({nKind, nWindow})->Unit(benchmark::kMillisecond)->Iterations(3);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nProcess tab against the Operations tab, %d x %d x %d voxels:\n", g_nSize, g_nSize, g_nSlices);
    for (int nKind = 0; nKind < 3; ++nKind)
        for (int nWindow = 0; nWindow < 3; ++nWindow) {
            const std::string suffix = "/" + std::to_string(nKind) + "/" + std::to_string(nWindow);
            const std::string what = std::string(kMethods[nKind]) + " " + std::to_string(3 + 2 * nWindow) + "X" +
                                     std::to_string(3 + 2 * nWindow);
            hxbench::printManualRatio(what.c_str(), "Process" + suffix, "Operations" + suffix, 1.2);
        }
    benchmark::Shutdown();
    g_pFixture.reset();
    return 0;
}
