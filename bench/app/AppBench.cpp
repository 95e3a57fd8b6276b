// Benchmarks of the program, each against a baseline in the same run:
// - File > Open of a 2048 x 2048 acquisition (window made and shown) against loading the same
//   folder into a dataset alone;
// - File > Open of a sequence of 20 acquisitions of 512 x 512 against loading the 20 folders
//   into datasets alone;
// - the 3D ROI measurement run over a 256 x 256 x 256 volume with 8 boxes, per box, against one
//   plain pass summing the volume's bytes;
// - the start-up (initInstance without the splash wait) with 21 copies of a tool plug-in against
//   loading those files with QPluginLoader alone, each in a fresh process; and the start-up
//   with an empty plug-in folder.
// The windows need an X server: without DISPLAY the benchmark runs itself under xvfb-run.

#include "HxBench.h"
#include "ProgramApplication.h"

#include "HXAcquisitionGenerator.h"
#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "mainmenu/HXSMainMenu.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/C3DROIMeasurementManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Drives the program's own application object through opening data, measuring 3D boxes, refining
// voxels and starting up, and sets each time against a loop that does only the bare underlying
// work. Test data is made on first use by functions holding static results, which the benchmarks
// then share. Start-up is timed in child processes: the program runs itself with a mode argument,
// and the child prints its time for runChild to read. main handles the child modes first, then
// makes sure there is a display, creates the application, runs the benchmarks in registration
// order and prints the ratios.
constexpr int kPluginCopies = 21;
// The prefix both child modes print before their time and runChild searches for; the trailing
// space is part of it.
constexpr char kElapsed[] = "ELAPSED_MS ";

// ---- Shared set-up ---------------------------------------------------------------------------------

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

/// Closes every data window and deletes the loaded data.
void closeEverything()
{
    // The windows are closed before the sequences and datasets are deleted, so no open window is
    // left showing deleted data.
    getApp()->getWorkSpace()->closeChildWindows();
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences()) {
        CHXSSequenceDataset::removeDataset(pSequence);
        delete pSequence;
    }
    for (CHXSDataset* pDataset : CHXSDataset::loadedDatasets())
        delete pDataset;
    // Handles pending events here, where the callers have paused timing, and not inside the next
    // timed open.
    QApplication::processEvents();
}

// ---- Open road ------------------------------------------------------------------------------------

const QString& bigAcquisition()
{
    // The lambda runs on the first call only, and later calls return the stored path. main makes
    // that first call before any benchmark starts.
    static const QString folder = [] {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QStringLiteral("BENCH20250303140509");
        spec.nSize = 2048;
        return hxacqgen::writeAcquisition(workFolder().path(), spec);
    }();
    return folder;
}

const QString& sequenceFolder()
{
    static const QString folder = [] {
        QList<hxacqgen::AcquisitionSpec> specs;
        for (int i = 0; i < 20; ++i) {
            hxacqgen::AcquisitionSpec spec;
            // The numbers end in 140500 to 140519, which keeps the 20 names distinct.
            // BM_SequenceDatasetsBaseline finds the folders by the SEQB prefix, so a new prefix
            // must be changed there too.
            spec.strClickNumber = QStringLiteral("SEQB20250303%1").arg(140500 + i);
            spec.nSize = 512;
            specs << spec;
        }
        return hxacqgen::writeSequence(workFolder().path(), QStringLiteral("BENCHSEQ"), specs);
    }();
    return folder;
}

void BM_OpenAcquisition(benchmark::State& state)
{
    const QString path = bigAcquisition() + QStringLiteral("/ClickInfo.txt");
    for (auto _ : state) {
        const int status = getApp()->getMainMenu()->loadFile(path, false, nullptr);
        if (status != HXS_NO_PROBLEM || CHXSDataset::loadedDatasets().isEmpty()) {
            state.SkipWithError("File > Open failed");
            break;
        }
        // Clearing up is left out of the time, and it makes the next iteration open the files with
        // nothing loaded.
        state.PauseTiming();
        closeEverything();
        state.ResumeTiming();
    }
}

void BM_LoadDatasetBaseline(benchmark::State& state)
{
    const QString path = bigAcquisition() + QStringLiteral("/ClickInfo.txt");
    for (auto _ : state) {
        // Local to the iteration, so its destruction is included in the baseline time.
        CHXSDataset dataset;
        if (dataset.loadDataset(path, nullptr, false, false) != HXS_NO_PROBLEM) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(dataset.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT));
    }
}

void BM_OpenSequence(benchmark::State& state)
{
    const QString path = sequenceFolder() + QStringLiteral("/SequenceInfo.txt");
    for (auto _ : state) {
        const int status = getApp()->getMainMenu()->loadFile(path, false, nullptr);
        const QList<CHXSSequenceDataset*> sequences = CHXSSequenceDataset::loadedSequences();
        // Exactly one loaded sequence is accepted, so a sequence left over from elsewhere would
        // stop this benchmark. That is why it has to run before volumeSequence() adds its own.
        if (status != HXS_NO_PROBLEM || sequences.size() != 1 || sequences.first()->getDatasetCount() != 20) {
            state.SkipWithError("opening the sequence failed");
            break;
        }
        state.PauseTiming();
        closeEverything();
        state.ResumeTiming();
    }
}

void BM_SequenceDatasetsBaseline(benchmark::State& state)
{
    const QStringList folders = QDir(sequenceFolder()).entryList(QStringList{QStringLiteral("SEQB*")}, QDir::Dirs);
    for (auto _ : state) {
        // Holds all the datasets until the iteration ends, so they are in memory together, as in
        // an opened sequence, and are destroyed within the measured time.
        std::vector<std::unique_ptr<CHXSDataset>> datasets;
        for (const QString& folder : folders) {
            datasets.push_back(std::make_unique<CHXSDataset>());
            const QString path = sequenceFolder() + QLatin1Char('/') + folder + QStringLiteral("/ClickInfo.txt");
            if (datasets.back()->loadDataset(path, nullptr, false, false) != HXS_NO_PROBLEM) {
                state.SkipWithError("load failed");
                // Returns, since a break would leave only the inner loop over the folders.
                return;
            }
        }
        benchmark::DoNotOptimize(datasets.data());
    }
}

// ---- 3D ROI run -----------------------------------------------------------------------------------

constexpr int kVolumeSide = 256;
// The boxes take their octant from the three low bits of their index, so 8 is the count that fills
// each octant once. main also divides the run's time by it.
constexpr int kBoxes = 8;

// 256 x 256 x 256 = 16,777,216 repeatable pseudo-random bytes, made once. The volume node and
// BM_PlainVolumePass use the same buffer, and being static it stays valid for the rest of the
// process. Each byte is bits 24 to 31 of the product: index 0 gives 0, index 1 gives 158, index 2
// gives 60.
std::vector<unsigned char>& volumeBytes()
{
    static std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> v(size_t(kVolumeSide) * kVolumeSide * kVolumeSide);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
        return v;
    }();
    return bytes;
}

/// A loaded sequence whose scene holds the volume and eight boxes, one per octant, each turned
/// by a different angle about its centre.
CHXSSequenceDataset* volumeSequence()
{
    static CHXSSequenceDataset* sequence = [] {
        auto* seq = new CHXSSequenceDataset;
        seq->getSequenceInfo()->setSeqDatasetName(QStringLiteral("BENCH3D"));
        // closeEverything() deletes the loaded sequences while the static pointer here would keep
        // the old address. The benchmarks that call it must therefore stay registered ahead of the
        // 3D ROI run.
        CHXSSequenceDataset::addDataset(seq);
        auto* node = new C3DVolumeData(QStringLiteral("GLVolume"));
        // The extents equal the voxel counts, which makes a voxel one unit wide.
        float extents[3] = {kVolumeSide, kVolumeSide, kVolumeSide};
        node->loadVolume(volumeBytes().data(), kVolumeSide, kVolumeSide, kVolumeSide, 255, 0, extents);
        seq->get3DSGManager()->addChild(seq->get3DSGManager()->getRootNode(), node);
        const double h = kVolumeSide / 4.0;
        for (int i = 0; i < kBoxes; ++i) {
            auto* box = new C3DROI(QStringLiteral("ROI %1").arg(i + 1));
            // Bits 0, 1 and 2 of the index pick the sign of x, y and z. With h = 64, box 5 (binary
            // 101) is centred at (64, -64, 64).
            const double cx = (i & 1) ? h : -h, cy = (i & 2) ? h : -h, cz = (i & 4) ? h : -h;
            const double a = i * 0.2;
            // The box is given around its own origin, 57.6 to each side, and the matrix below
            // moves it into place. Turned boxes reach out of their octant: box 4, at 0.8 radians,
            // extends about 81.5 from its centre in x, so from -64 to about 17.5.
            box->setBBox(Coord3d{-h * 0.9, -h * 0.9, -h * 0.9}, Coord3d{h * 0.9, h * 0.9, h * 0.9});
            matrix m;
            // A rotation by a about the z axis, with the translation in the fourth column, so a
            // point is turned about the box's centre and then shifted. Box 0 has angle 0 and stays
            // aligned with the axes. Entries not assigned here keep what the default constructor
            // gives them.
            m(0, 0) = std::cos(a);
            m(0, 1) = -std::sin(a);
            m(1, 0) = std::sin(a);
            m(1, 1) = std::cos(a);
            m(0, 3) = cx;
            m(1, 3) = cy;
            m(2, 3) = cz;
            box->setTransformation(m);
            seq->get3DSGManager()->addChild(seq->get3DSGManager()->getRootNode(), box);
        }
        return seq;
    }();
    return sequence;
}

void BM_3DROIRunPerBox(benchmark::State& state)
{
    // Called ahead of the loop so that building the volume and the boxes is not timed.
    volumeSequence();
    for (auto _ : state)
        getApp()->make3DROIMeasurements();
    // One iteration measures every box: the time per box is the iteration time over the boxes.
    state.counters["boxes"] = kBoxes;
}

// ---- Source voxels shown finer and smoothed ---------------------------------------------------------

/// The opened sequence's window, its source a 30 x 30 x 90 mm block of 1 mm voxels (brightest
/// along its axis) kept as the original voxels, as a reconstruction leaves it.
CHXSSequenceWindow* voxelWindow()
{
    // A failed set-up is remembered as well: the static then holds null, later calls return it
    // without trying again, and both callers must test for it. The casts on the null returns give
    // every return of the lambda the same type, which its deduced return type requires.
    static CHXSSequenceWindow* pWindow = [] {
        const QString path = sequenceFolder() + QStringLiteral("/SequenceInfo.txt");
        if (getApp()->getMainMenu()->loadFile(path, false, nullptr) != HXS_NO_PROBLEM)
            return static_cast<CHXSSequenceWindow*>(nullptr);
        const QList<CHXSSequenceDataset*> sequences = CHXSSequenceDataset::loadedSequences();
        if (sequences.isEmpty())
            return static_cast<CHXSSequenceWindow*>(nullptr);
        CHXSSequenceWindow* w = CHXSSequenceWindow::m_oSeqDatasetWindowMap.value(sequences.first());
        if (!w || !w->get3DVolume())
            return static_cast<CHXSSequenceWindow*>(nullptr);
        w->activateWindow();
        std::vector<C3DVolume::Voxel> voxels;
        long long id = 0;
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j)
                for (int k = 0; k < 90; ++k) {
                    C3DVolume::Voxel v;
                    v.x = float(i) + 0.5f;
                    v.y = float(j) + 0.5f;
                    v.z = float(k) + 0.5f;
                    // Depends on i and j only, so it is constant along k. It is 101 at i = j = 15,
                    // about 61.7 five voxels away and about 1.01 at the corner i = j = 0.
                    v.intensity = float(1.0 + 100.0 * std::exp(-((i - 15) * (i - 15) + (j - 15) * (j - 15)) / 50.0));
                    v.id = id++;
                    voxels.push_back(v);
                }
        w->get3DVolume()->setVoxels(voxels, 1.0f);
        // Must follow setVoxels, because it is handed the volume that call has just filled.
        w->setOriginalVoxels(*w->get3DVolume());
        return w;
    }();
    return pWindow;
}

void BM_ProcessVoxelsX4Smooth7(benchmark::State& state)
{
    CHXSSequenceWindow* w = voxelWindow();
    if (!w) {
        state.SkipWithError("the sequence did not open");
        return;
    }
    CHXS3DCtrlsPalette* palette = getApp()->getToolPalette()->get3DControlsPalette();
    for (auto _ : state)
        palette->processVoxels(2, 3); // x4, then 7 x 7
    // Read after the loop, so it counts the voxels of the processed result and not the 81,000 of
    // the source.
    state.counters["voxels"] = double(w->get3DVolume()->voxels().size());
}

void BM_CopyRefinedVoxels(benchmark::State& state)
{
    CHXSSequenceWindow* w = voxelWindow();
    if (!w) {
        state.SkipWithError("the sequence did not open");
        return;
    }
    // Same arguments as in BM_ProcessVoxelsX4Smooth7, so the copy timed here has the size of that
    // benchmark's result. The two calls must be changed together or their ratio loses its meaning.
    getApp()->getToolPalette()->get3DControlsPalette()->processVoxels(2, 3);
    const std::vector<C3DVolume::Voxel> refined = w->get3DVolume()->voxels();
    for (auto _ : state) {
        std::vector<C3DVolume::Voxel> copy = refined;
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_PlainVolumePass(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = volumeBytes();
    for (auto _ : state) {
        // 64 bits leave ample room: the largest possible sum is 16,777,216 x 255 = 4,278,190,080.
        uint64_t sum = 0;
        for (unsigned char b : bytes)
            sum += b;
        benchmark::DoNotOptimize(sum);
    }
}

// ---- Start-up -------------------------------------------------------------------------------------

/// A plug-in folder with the given number of copies of the benchmark's tool plug-in.
QString pluginFolder(int nCopies)
{
    // The count is part of the name, so each count has its own folder. A folder that already
    // exists is returned as it is, which lets the loader baseline use the same 21 files as the
    // start-up run.
    const QString folder = workFolder().path() + QStringLiteral("/plugins%1").arg(nCopies);
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    // Separate copies, and not links to one file, make the dynamic loader treat each as its own
    // library. The two-digit numbers (01 to 21) keep name order equal to number order. With
    // nCopies 0 the folder stays empty.
    for (int i = 1; i <= nCopies; ++i)
        QFile::copy(QStringLiteral(HX_BENCH_PLUGIN), folder + QStringLiteral("/libbenchtool%1.so").arg(i, 2, 10, QLatin1Char('0')));
    return folder;
}

/// Runs this program in a child mode and returns the time it reports, in seconds (negative when
/// the child failed).
double runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    // Keeps the child's messages on standard error out of the output searched for the time.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start();
    // False when the child could not be started or is still running after 120 seconds. In the
    // second case the QProcess destructor kills it on return.
    if (!child.waitForFinished(120000))
        return -1.0;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith(kElapsed))
            return line.mid(int(std::strlen(kElapsed))).toDouble() / 1000.0;
    std::fprintf(stderr, "child %s: %s\n", qPrintable(arguments.join(' ')), child.readAllStandardError().constData());
    return -1.0;
}

// Each iteration is one child process. The time it reports is handed to the benchmark library, so
// launching the process and waiting for its end are not counted; that needs UseManualTime() at
// registration.
void startupBody(benchmark::State& state, const QString& mode, int nCopies)
{
    const QString folder = pluginFolder(nCopies);
    int n = 0;
    for (auto _ : state) {
        const QString root = workFolder().path() + QStringLiteral("/startup%1-%2").arg(mode).arg(++n);
        const double seconds = runChild({mode, folder, root});
        if (seconds < 0) {
            state.SkipWithError("the child process failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_StartUp21Plugins(benchmark::State& state)
{
    startupBody(state, QStringLiteral("--startup-child"), kPluginCopies);
}

void BM_StartUpEmptyFolder(benchmark::State& state)
{
    startupBody(state, QStringLiteral("--startup-child"), 0);
}

void BM_PluginLoaderBaseline(benchmark::State& state)
{
    startupBody(state, QStringLiteral("--loader-child"), kPluginCopies);
}

/// Child: initInstance of the program with the plug-in folder \a argv[2] and the support root
/// \a argv[3]; the log-in prompt is answered at once with a user made beforehand.
int startupChild(int argc, char** argv)
{
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString root = QString::fromLocal8Bit(argv[3]);
    // The application is told of the program name alone, so the child-mode arguments do not reach
    // it. The variable must outlive the application, which holds here because the function ends in
    // _exit and never returns.
    int appArgc = 1;
    CHXSApplication* app = hxbench::makeProgramApplication(appArgc, argv, root);
    CHXSMainMenu::setPluginFolder(folder);
    app->setSplashWaitEnabled(false);
    CHXPreference::loadPreferences();
    // A user on disk for the log-in prompt to offer.
    CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
    pUsers->addUser(QStringLiteral("BEN"), QString());
    pUsers->setActiveUser(static_cast<unsigned int>(pUsers->getUserIndex(QStringLiteral("BEN"))));
    pUsers->saveData();
    // The user was active only while being saved. Starting with none lets the check after
    // initInstance show that the log-in really set one.
    pUsers->setActiveUserToNone();

    // The prompt is modal and blocks inside initInstance, but its event loop still runs timers.
    // The timer therefore looks every millisecond for a modal dialog, does nothing until there is
    // one, then accepts it and stops, so it answers a single dialog.
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [&answer]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("m_pKnownUserCB")))
            combo->setCurrentText(QStringLiteral("BEN"));
        dialog->accept();
        answer.stop();
    });
    answer.start();

    QElapsedTimer clock;
    // Started after the application and the user exist, so only initInstance is timed, including
    // the short wait until the timer answers the prompt.
    clock.start();
    const ESTATUS status = app->initInstance();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (status != HXS_NO_PROBLEM || !CHXPreference::getActiveUser()) {
        std::fprintf(stderr, "initInstance: status %d\n", int(status));
        std::fflush(stderr);
        _exit(1);
    }
    std::printf("%s%.3f\n", kElapsed, ms);
    // Needed because _exit does not flush stdio buffers, and output to a pipe is buffered: without
    // it the parent would not see the time line.
    std::fflush(stdout);
    _exit(0);
    (void)argc;
}

/// Child: the files of the folder \a argv[2] loaded with QPluginLoader alone.
int loaderChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QPluginLoader>> loaders;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        loaders.push_back(std::make_unique<QPluginLoader>(folder.absoluteFilePath(name)));
        if (!loaders.back()->instance()) {
            std::fprintf(stderr, "%s\n", qPrintable(loaders.back()->errorString()));
            _exit(1);
        }
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    std::printf("%s%.3f\n", kElapsed, ms);
    std::fflush(stdout);
    _exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    // The child modes come before the display check and the main application, as each creates an
    // application object of its own. The argument counts tested here cover the argv entries the
    // two functions read.
    if (argc >= 4 && std::strcmp(argv[1], "--startup-child") == 0)
        return startupChild(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--loader-child") == 0)
        return loaderChild(argc, argv);
    if (!std::getenv("DISPLAY")) {
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        // execvp needs the list to end in a null pointer. On success it replaces this process and
        // the program starts again from the top with DISPLAY set by xvfb-run, so the lines after
        // the call are reached only on failure.
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::fprintf(stderr, "no DISPLAY and no xvfb-run: the windows need an X server\n");
        return 1;
    }

    CHXSApplication* app = hxbench::makeProgramApplication(argc, argv, workFolder().path() + QStringLiteral("/program"));
    // The benchmarks use the main menu, work space and tool palette, so the widgets are created
    // before any of them runs.
    app->setMainWidgetClass();
    app->createWidgets();
    // Writes the test files now, ahead of the runs; the returned paths are not needed here.
    bigAcquisition();
    sequenceFolder();

    // Registration order matters: the File > Open benchmarks clear all loaded data between
    // iterations, while the ones after them keep static pointers to a sequence and a window that
    // must stay loaded.
    benchmark::RegisterBenchmark("OpenAcquisition", BM_OpenAcquisition)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("LoadDatasetBaseline", BM_LoadDatasetBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("OpenSequence", BM_OpenSequence)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("SequenceDatasetsBaseline", BM_SequenceDatasetsBaseline)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("3DROIRun", BM_3DROIRunPerBox)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("PlainVolumePass", BM_PlainVolumePass)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("ProcessVoxelsX4Smooth7", BM_ProcessVoxelsX4Smooth7)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("CopyRefinedVoxels", BM_CopyRefinedVoxels)->Unit(benchmark::kMillisecond)->MinTime(0.5);
    benchmark::RegisterBenchmark("StartUp21Plugins", BM_StartUp21Plugins)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
    benchmark::RegisterBenchmark("PluginLoaderBaseline", BM_PluginLoaderBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("StartUpEmptyFolder", BM_StartUpEmptyFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
    benchmark::Initialize(&argc, argv);
    hxbench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Only the first time is divided, not the baseline. A 3D ROI run of 960 ms over 8 boxes is 120
    // ms per box, and against a 12 ms pass it prints 10.00. Nothing is printed unless both times
    // are above zero. The target is text for the reader and is not compared.
    const auto ratio = [&](const char* name, const char* base, double divide, const char* target) {
        const double t = reporter.times[name] / divide, b = reporter.times[base];
        if (t > 0 && b > 0)
            std::printf("%s / %s: %.2f (%.2f ms / %.2f ms; target %s)\n", name, base, t / b, t, b, target);
    };
    ratio("OpenAcquisition", "LoadDatasetBaseline", 1, "<= 1.3");
    ratio("OpenSequence", "SequenceDatasetsBaseline", 1, "<= 1.3");
    ratio("3DROIRun", "PlainVolumePass", kBoxes, "<= 12 per box");
    ratio("StartUp21Plugins", "PluginLoaderBaseline", 1, "<= 2");
    ratio("ProcessVoxelsX4Smooth7", "CopyRefinedVoxels", 1, "<= 12");
    std::printf("StartUpEmptyFolder: %.2f ms\n", reporter.times["StartUpEmptyFolder"]);
    // What the plug-ins add to the start-up, against loading them alone.
    const double share = reporter.times["StartUp21Plugins"] - reporter.times["StartUpEmptyFolder"];
    if (reporter.times["PluginLoaderBaseline"] > 0)
        std::printf("(StartUp21Plugins - StartUpEmptyFolder) / PluginLoaderBaseline: %.2f (%.2f ms / %.2f ms)\n",
                    share / reporter.times["PluginLoaderBaseline"], share, reporter.times["PluginLoaderBaseline"]);
    benchmark::Shutdown();
    // _exit skips destructors and the usual flushing at exit, so the printed results have to be
    // written out first.
    std::fflush(stdout);
    _exit(0);
}
