// The multimodality palette smooths the volume of a sequence by two roads: the Process tab's
// method and window boxes (from the stored voxels, the node reloaded) and the Operations tab's
// smoothing button with its window and kind (from the node's voxels, the result pasted back into
// the cropping box and stretched). Both run the smoother on a worker thread while the GUI thread
// serves its events. The volume is the generator's CT phantom of 256 x 256 x 240 voxels, loaded
// into a 3D-scene sequence window as a user loads it; the kinds are the mean, the median and the
// Gaussian at 3, 5 and 7 voxels.
//
// Each iteration smooths once by each road, the road that goes first taking turns, after an
// untimed round by each that warms both up. A timed step is the smoothing and the views drawn
// with its result (the 3D view and the three slice views, read back), so that the work one road
// does at once and the other leaves to the next paint is timed on both; between steps the volume
// goes back to its stored voxels and is drawn (not timed). The voxels each road leaves are
// compared, and the Process tab's time is compared with the Operations tab's for the same kind
// and window: target at most 1.2 times. --hx_size=N and --hx_slices=N choose a smaller volume.

#include "HxBench.h"
#include "HXCTSeriesGenerator.h"

#include "palette/CHXVolumeVizPalette.h"
#include "process/CHXVolumeProcess.h"
#include "rendering/CGLVolume.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

/// The node's voxels as they stand.
std::vector<unsigned char> nodeVoxels(CHXSSequenceDataset* pSequence)
{
    CGLVolume* pNode = CHXVolumeVizPalette::volumeNode(pSequence);
    if (!pNode || !pNode->getVolumeData())
        return {};
    const std::size_t n = std::size_t(pNode->getWidth()) * std::size_t(pNode->getHeight()) * std::size_t(pNode->getDepth());
    return std::vector<unsigned char>(pNode->getVolumeData(), pNode->getVolumeData() + n);
}

/// How far two roads' voxels lie apart: the voxels that differ and the largest difference.
struct Difference {
    std::size_t nDiffering = 0;
    int nLargest = 0;
    bool bSameSize = true;
    /// The voxels the Process tab's road changed from the stored ones (none would mean that
    /// nothing was smoothed, and the comparison would say nothing).
    std::size_t nSmoothed = 0;
};

Difference differenceOf(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    Difference d;
    if (a.size() != b.size() || a.empty()) {
        d.bSameSize = false;
        return d;
    }
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            ++d.nDiffering;
            d.nLargest = std::max(d.nLargest, std::abs(int(a[i]) - int(b[i])));
        }
    return d;
}

/// The answers of the two roads for each kind and window, by "kind/window".
std::map<std::string, Difference>& differences()
{
    static std::map<std::string, Difference> map;
    return map;
}

/// The 3D view and the three slice views drawn now: a road's step ends once the user sees its
/// result, so that the work each road leaves to the next paint (the volume's texture, the slices)
/// is timed on both.
void drawViews(const Fixture& f)
{
    if (C3DScene* pScene = f.window->get3DScene())
        benchmark::DoNotOptimize(pScene->getImage());
}

/// Smooths by the Process tab: the window box, then the method box, which smooths.
void byProcessTab(Fixture& f, int nKind, int nWindow)
{
    {
        const QSignalBlocker block(f.frame()->m_pSmoothWinowCBX);
        f.frame()->m_pSmoothWinowCBX->setCurrentIndex(nWindow);
    }
    f.frame()->m_pSmoothingMethodCBX->setCurrentText(QLatin1String(kMethods[nKind]));
}

/// Smooths by the Operations tab: its smoothing row's window and kind, then its button.
void byOperationsTab(Fixture& f, int nKind, int nWindow)
{
    const auto& items = f.operations()->operations().value(QStringLiteral("smoothing"))->items();
    auto* pButton = qobject_cast<QPushButton*>(items[0].data());
    auto* pWindow = qobject_cast<QComboBox*>(items[1].data());
    auto* pKind = qobject_cast<QComboBox*>(items[2].data());
    pWindow->setCurrentText(QStringLiteral("W%1").arg(3 + 2 * nWindow));
    pKind->setCurrentText(QLatin1String(kKinds[nKind]));
    pButton->click();
}

/// The volume back to its stored voxels and drawn (not timed).
void restoreAndDraw(Fixture& f)
{
    f.restore();
    drawViews(f);
}

/// One kind and window by both roads, each iteration once by each (the iteration's time is that of
/// its two timed steps), the road that goes first taking turns: the machine's state (caches, the
/// other processes' load) falls on both alike. A first, untimed round by each road warms the
/// smoother, the node's buffers and the views up. The voxels each road leaves are compared.
void BM_Roads(benchmark::State& state)
{
    Fixture& f = *g_pFixture;
    const int nKind = int(state.range(0)), nWindow = int(state.range(1));
    const std::string suffix = "/" + std::to_string(nKind) + "/" + std::to_string(nWindow);
    Difference& difference = differences()[suffix];
    difference = Difference();
    const auto run = [&](bool bProcess) {
        if (bProcess)
            byProcessTab(f, nKind, nWindow);
        else
            byOperationsTab(f, nKind, nWindow);
        drawViews(f);
    };
    for (bool bProcess : {true, false}) {
        restoreAndDraw(f);
        const std::vector<unsigned char> stored = nodeVoxels(f.sequence.get());
        run(bProcess);
        if (bProcess)
            difference.nSmoothed = differenceOf(stored, nodeVoxels(f.sequence.get())).nDiffering;
    }
    double seconds[2] = {0.0, 0.0};
    long nIteration = 0;
    for (auto _ : state) {
        std::vector<unsigned char> voxels[2];
        double iteration = 0.0;
        for (int nTurn = 0; nTurn < 2; ++nTurn) {
            const bool bProcess = (nIteration + nTurn) % 2 == 0;
            restoreAndDraw(f);
            const double step = hxbench::timedSeconds([&] { run(bProcess); });
            seconds[bProcess ? 0 : 1] += step;
            iteration += step;
            voxels[bProcess ? 0 : 1] = nodeVoxels(f.sequence.get());
        }
        // The benchmark's own time is that of the two timed steps.
        state.SetIterationTime(iteration);
        const Difference d = differenceOf(voxels[0], voxels[1]);
        difference.bSameSize = difference.bSameSize && d.bSameSize;
        difference.nDiffering = std::max(difference.nDiffering, d.nDiffering);
        difference.nLargest = std::max(difference.nLargest, d.nLargest);
        ++nIteration;
    }
    hxbench::recordManualTime(state, "Process" + suffix, seconds[0]);
    hxbench::recordManualTime(state, "Operations" + suffix, seconds[1]);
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
        for (int nWindow = 0; nWindow < 3; ++nWindow)
            benchmark::RegisterBenchmark("Roads", BM_Roads)
                ->Args({nKind, nWindow})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(4)
                ->UseManualTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nProcess tab against the Operations tab, %d x %d x %d voxels:\n", g_nSize, g_nSize, g_nSlices);
    for (int nKind = 0; nKind < 3; ++nKind)
        for (int nWindow = 0; nWindow < 3; ++nWindow) {
            const std::string suffix = "/" + std::to_string(nKind) + "/" + std::to_string(nWindow);
            const std::string what = std::string(kMethods[nKind]) + " " + std::to_string(3 + 2 * nWindow) + "X" +
                                     std::to_string(3 + 2 * nWindow);
            hxbench::printManualRatio(what.c_str(), "Process" + suffix, "Operations" + suffix, 1.2);
            const auto& times = hxbench::manualTimes();
            if (times.count("Process" + suffix) && times.count("Operations" + suffix))
                std::printf("    Process tab %.0f ms, Operations tab %.0f ms a step\n", times.at("Process" + suffix) * 1e3,
                            times.at("Operations" + suffix) * 1e3);
            const Difference& d = differences()[suffix];
            if (!d.bSameSize)
                std::printf("    the two roads' volumes differ in size or one is missing\n");
            else
                std::printf("    answers: %zu voxels differ (at most %d levels); %zu voxels smoothed\n", d.nDiffering,
                            d.nLargest, d.nSmoothed);
        }
    benchmark::Shutdown();
    g_pFixture.reset();
    return 0;
}
