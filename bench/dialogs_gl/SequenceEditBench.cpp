// The sequence edit dialog against the sequence model, each case in the same run:
// - Retire 200 of the 500 clicks of a saved sequence through the dialog (selection, the button,
//   the lists refilled after each click), against retireSelectedClick on the model alone for the
//   same clicks (target <= 2).
// Each iteration opens the sequence afresh, untimed: a retired click leaves the sequence.

#include "HxBench.h"

#include "dialogs/CHXSSequenceEditDlg.h"
#include "ui_CHXSSequenceEditDlg.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include "SequenceFixture.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kClicks = 500;
constexpr int kRetired = 200;

// Created on first use and removed with its contents at program exit; the generated sequence and
// the support root set in main share it.
QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

QString sequenceFolder()
{
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    hxtest::SequenceSpec spec;
    spec.strID = QStringLiteral("EDITBENCH");
    for (int i = 0; i < kClicks; ++i)
        spec.lstClicks.append(hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto,
                                                QStringLiteral("EB%1").arg(i + 1, 4, 10, QLatin1Char('0')), 8));
    folder = hxtest::writeSequenceFolder(workFolder().path(), spec);
    return folder;
}

/// Every other click of the first 400: spread over the list, as a user's selection.
QStringList clicksToRetire(CHXSSequenceDataset* pSequence)
{
    // Click numbers are gathered before anything is retired: retiring shrinks the dataset list, so
    // walking it by index meanwhile would skip clicks. With 500 datasets the indices taken are 0,
    // 2, up to 398.
    QStringList lstClicks;
    const QList<CHXSDataset*> lstDatasets = pSequence->getDatasets();
    for (int i = 0; i < lstDatasets.size() && lstClicks.size() < kRetired; i += 2)
        lstClicks.append(lstDatasets.at(i)->getClickNumber());
    return lstClicks;
}

/// The sequence opened afresh (the timing paused); null, and the benchmark skipped, on failure.
std::unique_ptr<hxtest::OpenedSequence> openFresh(benchmark::State& state)
{
    auto opened = std::make_unique<hxtest::OpenedSequence>();
    if (opened->open(sequenceFolder()) != HXS_NO_PROBLEM) {
        state.SkipWithError("sequence not opened");
        return nullptr;
    }
    return opened;
}

void BM_RetireThroughDialog(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto opened = openFresh(state);
        if (!opened)
            return;
        auto pDialog = std::make_unique<CHXSSequenceEditDlg>(opened->pWindow, "Edit Sequence", true, Qt::Dialog);
        pDialog->setSequenceDataset(opened->pSequence);
        pDialog->initializeLists();
        pDialog->show();
        const QStringList lstClicks = clicksToRetire(opened->pSequence);
        QListWidget* pList = pDialog->form()->m_pSeqClicksListBox;
        for (int i = 0; i < pList->count(); ++i)
            pList->item(i)->setSelected(lstClicks.contains(pList->item(i)->text()));
        state.ResumeTiming();
        // click() runs the directly connected slots before it returns, so the timed span holds the
        // retirement and the refilling of the lists.
        pDialog->form()->m_pRetireButton->click();
        state.PauseTiming();
        // 500 - 200 leaves 300 datasets. There is no return on a mismatch, so the cleanup below
        // still runs.
        if (opened->pSequence->getDatasets().size() != kClicks - kRetired)
            state.SkipWithError("not every selected click was retired");
        // The dialog was built on the sequence's window and was given its sequence, so it has to
        // go before both.
        pDialog.reset();
        opened.reset();
        // No event loop runs here, so objects handed to deleteLater would pile up from one
        // iteration to the next without this call.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Timing must be running again when the iteration ends, as the next one starts by pausing
        // it.
        state.ResumeTiming();
    }
}

void BM_RetireOnModelBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto opened = openFresh(state);
        if (!opened)
            return;
        const QStringList lstClicks = clicksToRetire(opened->pSequence);
        state.ResumeTiming();
        for (const QString& strClick : lstClicks)
            opened->pSequence->retireSelectedClick(strClick, 0);
        state.PauseTiming();
        opened.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Keyed by the bare registered name, without the "/iterations:3" suffix, so that main can
        // look it up; a later row of the same name replaces the earlier one.
        for (const Run& r : runs)
            times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Qt needs this attribute set before the application object exists.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication app(argc, argv);
    // QApplication adopts the environment's locale on Unix, so the decimal point is restored after
    // it is constructed.
    std::setlocale(LC_NUMERIC, "C");
    hxformats::setApplicationSupportRoot(workFolder().path() + QStringLiteral("/support"));
    CHXPreference::loadPreferences();
    // A fixed count, because opening the 500 clicks is untimed: the library would otherwise repeat
    // it until the timed part alone lasted long enough.
    benchmark::RegisterBenchmark("RetireThroughDialog", BM_RetireThroughDialog)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("RetireOnModelBaseline", BM_RetireOnModelBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by the command line's filter reads as 0 here, and then no ratio is
    // printed.
    const double t = reporter.times["RetireThroughDialog"], b = reporter.times["RetireOnModelBaseline"];
    if (t > 0 && b > 0)
        std::printf("RetireThroughDialog / RetireOnModelBaseline: %.2f (%.2f ms / %.2f ms; target <= 2)\n", t / b, t, b);
    return 0;
}
