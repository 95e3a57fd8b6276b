// The browse scan of a folder of 5,000 acquisitions (D0001 to D5000, as a shell loop of the
// generator writes them) through the dataset browser's Browse button, in the program with its
// main window, against the browse thread scanning the same folder with no dialog (its events
// handed to a receiver that drops them), in the same run:
//  - the time from the click to the scan's end handled (the list rebuilt, the loaded rows marked);
//  - the longest gap between two pointer moves the program served meanwhile: xdotool moves the
//    pointer over the browser every 5 ms through the X server's test extension, as a user's hand
//    does, and every move the program takes from the X server is timed. The program should take
//    the user's input within a second all through the scan.
// The program runs on an X server of its own (xvfb-run), so that the pointer moved is never the
// one of the user's desktop.

#include "HxBench.h"
#include "ProgramApplication.h"

#include "HXAcquisitionGenerator.h"
#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "browse/HXSBrowseDlg.h"
#include "browse/HXSBrowseDlgBase.h"
#include "browse/model/PLBrowseEvents.h"
#include "browse/model/PLBrowseManager.h"

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAcquisitions = 5000;
constexpr char kOwnDisplay[] = "HX_BENCH_BROWSESCAN_DISPLAY";

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

/// The folder of the acquisitions, written once.
const QString& scanFolder()
{
    static const QString folder = [] {
        const QString root = workFolder().path() + QStringLiteral("/acquisitions");
        for (int i = 1; i <= kAcquisitions; ++i) {
            hxacqgen::AcquisitionSpec spec;
            spec.strClickNumber = QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0'));
            spec.nSize = 8;
            if (hxacqgen::writeAcquisition(root, spec).isEmpty()) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(spec.strClickNumber));
                std::exit(1);
            }
        }
        return root;
    }();
    return folder;
}

/// The times of the pointer moves the program took from the X server (one per move a window of
/// the program was handed).
class InputClock : public QObject {
public:
    std::vector<Clock::time_point> moves;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::MouseMove && pWatched->isWindowType())
            moves.push_back(Clock::now());
        return false;
    }
};

/// The user's hand: xdotool moving the pointer over \a oAt every 5 ms until stopped, a pixel to
/// the right each time, back by 400 pixels every 400 moves. Every move lands on a new place: the
/// program takes only the last of the moves that came while it was busy, and Qt hands over no move
/// to the place the pointer was last seen at.
class MovingPointer {
public:
    explicit MovingPointer(const QPoint& oAt)
    {
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            return;
        QStringList args;
        // A minute of moves: far more than one scan takes.
        for (int i = 0; i < 12000; ++i)
            args << QStringLiteral("mousemove") << QString::number(oAt.x() - 200 + (i % 400)) << QString::number(oAt.y())
                 << QStringLiteral("sleep") << QStringLiteral("0.005");
        m_oProcess.start(xdotool, args);
        m_bStarted = m_oProcess.waitForStarted();
    }
    ~MovingPointer()
    {
        m_oProcess.kill();
        m_oProcess.waitForFinished();
    }
    bool started() const { return m_bStarted; }

private:
    QProcess m_oProcess;
    bool m_bStarted = false;
};

/// Serves events until \a done holds or \a nLimitMs have passed; whether it held.
template <typename F>
bool serveUntil(F&& done, int nLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > nLimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

/// The longest gap, in seconds, between two moves served from the last one before \a oFrom to the
/// first one after \a oTo.
double longestGap(const std::vector<Clock::time_point>& moves, Clock::time_point oFrom, Clock::time_point oTo)
{
    double dLongest = 0;
    for (size_t i = 1; i < moves.size(); ++i) {
        if (moves[i] < oFrom || moves[i - 1] > oTo)
            continue;
        dLongest = std::max(dLongest, std::chrono::duration<double>(moves[i] - moves[i - 1]).count());
    }
    return dLongest;
}

void BM_ScanThroughBrowser(benchmark::State& state)
{
    const QString root = scanFolder();
    CHXSBrowseDlgBase::setFolderChooser([root](QWidget*, const QString&, const QString&) { return root; });
    CHXSBrowseDlg* pDialog = getApp()->getBrowseDialog();
    pDialog->move(0, 70);
    pDialog->showNormal();
    pDialog->raise();
    pDialog->activateWindow();
    serveUntil([&] { return pDialog->isVisible() && pDialog->windowHandle() && pDialog->windowHandle()->isExposed(); },
               10000);
    QTreeView* pList = pDialog->browseList();
    InputClock oClock;
    qApp->installEventFilter(&oClock);
    MovingPointer oHand(pList->mapToGlobal(pList->rect().center()));
    if (!oHand.started() || !serveUntil([&] { return oClock.moves.size() >= 2; }, 10000)) {
        qApp->removeEventFilter(&oClock);
        state.SkipWithError("no pointer moves reached the program (xdotool missing?)");
        return;
    }
    // The same hand while the program waits for the user: what the X server, xdotool and the
    // machine's load make of the gaps by themselves.
    const Clock::time_point oIdle = Clock::now();
    serveUntil([&] { return Clock::now() - oIdle > std::chrono::seconds(2); }, 10000);
    const double dIdleGap = longestGap(oClock.moves, oIdle, Clock::now());
    double dTotal = 0;
    double dGap = 0;
    int nRows = 0;
    for (auto _ : state) {
        const Clock::time_point oStart = Clock::now();
        pDialog->form()->m_pBrowseButton->click();
        const bool bEnded =
            serveUntil([&] { return !pDialog->isBrowsing() && pDialog->abortButton()->isHidden(); }, 600000);
        const Clock::time_point oEnd = Clock::now();
        if (!bEnded) {
            state.SkipWithError("the scan did not end");
            break;
        }
        // One move after the end closes the last gap.
        const size_t nMoves = oClock.moves.size();
        serveUntil([&] { return oClock.moves.size() > nMoves; }, 5000);
        const double dSeconds = std::chrono::duration<double>(oEnd - oStart).count();
        state.SetIterationTime(dSeconds);
        dTotal += dSeconds;
        dGap = std::max(dGap, longestGap(oClock.moves, oStart, oEnd));
        nRows = pDialog->browseListModel()->rowCount();
    }
    qApp->removeEventFilter(&oClock);
    if (nRows != kAcquisitions)
        state.SkipWithError("not every acquisition was listed");
    state.counters["longest_input_gap_ms"] = dGap * 1000.0;
    state.counters["idle_input_gap_ms"] = dIdleGap * 1000.0;
    state.counters["rows"] = nRows;
    hxbench::recordManualTime(state, "scan through the browser", dTotal);
    hxbench::manualTimes()["longest input gap"] = dGap;
    hxbench::manualTimes()["idle input gap"] = dIdleGap;
    pDialog->hide();
}

/// Takes the scan's events and drops them, counting the entries.
class Receiver : public QObject {
public:
    int entries = 0;
    bool ended = false;
    bool event(QEvent* e) override
    {
        if (e->type() == static_cast<QEvent::Type>(BROWSE_ONE_FILE_EVENT))
            ++entries;
        if (e->type() == static_cast<QEvent::Type>(BROWSE_END_EVENT))
            ended = true;
        return e->type() >= static_cast<QEvent::Type>(BROWSE_START_EVENT)
                       && e->type() <= static_cast<QEvent::Type>(BROWSE_END_EVENT)
                   ? true
                   : QObject::event(e);
    }
};

void BM_ScanManagerAlone(benchmark::State& state)
{
    const QString root = scanFolder();
    Receiver receiver;
    CPLBrowseManager manager(&receiver);
    double dTotal = 0;
    for (auto _ : state) {
        receiver.entries = 0;
        receiver.ended = false;
        dTotal += hxbench::timedSeconds([&] {
            manager.setBrowseData(root, false);
            manager.start();
            serveUntil([&] { return receiver.ended; }, 600000);
            manager.wait();
        });
        if (receiver.entries != kAcquisitions) {
            state.SkipWithError("not every entry arrived");
            break;
        }
    }
    hxbench::recordManualTime(state, "scan by the thread alone", dTotal);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv(kOwnDisplay)) {
        setenv(kOwnDisplay, "1", 1);
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1600x1000x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::fprintf(stderr, "no xvfb-run: the program needs an X server of its own\n");
        return 1;
    }
    auto busy = hxbench::takeBusyOption(argc, argv);
    CHXSApplication* app = hxbench::makeProgramApplication(argc, argv, workFolder().path() + QStringLiteral("/program"));
    app->setMainWidgetClass();
    app->createWidgets();
    scanFolder();

    benchmark::RegisterBenchmark("ScanThroughBrowser", BM_ScanThroughBrowser)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("ScanManagerAlone", BM_ScanManagerAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    hxbench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nScan of %d acquisitions: %.0f ms through the browser, %.0f ms by the browse thread alone\n",
                kAcquisitions, hxbench::manualTimes()["scan through the browser"] * 1000.0,
                hxbench::manualTimes()["scan by the thread alone"] * 1000.0);
    hxbench::printManualRatio("through the browser vs the thread alone", "scan through the browser",
                              "scan by the thread alone", 4.0);
    std::printf("longest gap between two pointer moves served during the scan: %.0f ms (target at most 1000: %s)\n",
                hxbench::manualTimes()["longest input gap"] * 1000.0,
                hxbench::manualTimes()["longest input gap"] <= 1.0 ? "met" : "not met");
    std::printf("longest gap while the program waited for the user: %.0f ms\n",
                hxbench::manualTimes()["idle input gap"] * 1000.0);
    benchmark::Shutdown();
    std::fflush(stdout);
    // The program's windows and threads go with the process.
    _exit(0);
}
