/*
 * Keeps one process-wide record of the long operations that run, and drives the registered
 * progress bar from it. A start adds the kind's bit and may refuse input, messages and abort
 * checks go through the bar while the work runs, and an end or an abort takes the bits away. The
 * ending state carries an abort from the GUI thread to workers. Whatever gives input back also
 * calls stepMayHaveEnded, so that actions kept by runAfterSteps get their chance to run.
 */
#include "hxtoolkit/process/CHXProcess.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/process/AfterSteps.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QThread>

#include <atomic>

namespace {

struct ProcessState {
    // One bit per registered kind, without a count: starting a kind twice still takes a single end
    // to remove it.
    int longProcessIds = 0;
    // Atomic: worker threads read it to learn that the long process was aborted.
    std::atomic<int> endingState{0};
    bool disableUserInteraction = false;
    // Counted apart from the flag above: neither an end nor an abort lowers it, only
    // releaseUserInput does.
    int userInputHolds = 0;
    QPointer<CHXSStatusProgressBar> bar;
    QCoreApplication* app = nullptr;
    // Set while a progress message is being shown; the event processing of the abort check may
    // deliver another message meanwhile, which is dropped. A flag, not a lock: signals emitted
    // during that event processing never run under a held mutex.
    bool showingMessage = false;
    // From here on plain switches, which no start, end or abort of a process changes.
    bool fast3DRendering = false;
    bool viewSynchronized = false;
    bool aggregatedColorScale = false;
    bool roiTransformSynchronized = false;
    bool digitalMouseSynchronized = false;
    bool thirdPartyDicomSynchronized = false;
    bool oneClickMesh = false;
};

ProcessState& state()
{
    static ProcessState s;
    return s;
}

// Compares the whole value, so a mask that joins two kinds, such as 4 | 8 = 12, matches no case
// and gives false.
bool refusesInput(int kind)
{
    switch (kind) {
    case HXS_LONGPROCESS_SURFACE_MESH:
    case HXS_LONGPROCESS_SPECTRAL_ROI:
    case HXS_LONGPROCESS_ATLAS_FIT:
    case HXS_LONGPROCESS_ATLAS_IMPORT:
    case HXS_LONGPROCESS_SPECTRAL_PCA:
    case HXS_LONGPROCESS_VOLUME_PROCESSING:
        return true;
    default:
        return false;
    }
}

} // namespace

CHXProcess::~CHXProcess() = default;

// Forgets all kinds at once and records the abort as ending state 1. Input holds stay, so a
// worker's step that is still being computed keeps input refused.
void CHXProcess::clearAll()
{
    ProcessState& s = state();
    s.longProcessIds = 0;
    s.disableUserInteraction = false;
    s.endingState = 1;
    // Comes after the flag is lowered, because stepWorks reads that flag and would otherwise still
    // report a working step.
    hxtoolkit::stepMayHaveEnded();
}

bool CHXProcess::startLongProcess(int totalSteps, tag_eLongProcessTypes kind, bool canBeAborted,
                                  const QString& cancelMessage)
{
    ProcessState& s = state();
    CHXSStatusProgressBar* bar = s.bar.data();
    if (!bar)
        return false;
    // The bar is set up again even when the kind already runs and the call returns false.
    bar->setTotalSteps(totalSteps);
    bar->setCanBeAborted(canBeAborted);
    bar->setCancelMessage(cancelMessage);
    bar->startProgress(QString(), totalSteps);
    bar->setProgress(0);
    const int bits = static_cast<int>(kind);
    // True only when the kind brings a new bit. With 1 registered, starting 4 gives 4 & ~1 = 4 and
    // the ids become 5; starting 1 again gives 0, so the result is false. HXS_LONGPROCESS_NONE
    // never registers.
    if ((bits & ~s.longProcessIds) != 0) {
        s.longProcessIds |= bits;
        if (refusesInput(bits))
            s.disableUserInteraction = true;
        return true;
    }
    return false;
}

namespace {

// Shared path of the three setProcessMessage forms. When it returns false, the caller's aborted
// value is left untouched, so callers must initialize it. True means the message was shown, not
// that the work may go on.
template <typename Show>
bool showMessage(Show show, bool* aborted)
{
    ProcessState& s = state();
    CHXSStatusProgressBar* bar = s.bar.data();
    if (!bar || !bar->inProgress())
        return false;
    // A message that arrives while another is being shown (through the event processing below)
    // is dropped.
    if (s.showingMessage)
        return false;
    // Lowered on every way out: a message that failed (no memory for its text) drops none after it.
    const QScopedValueRollback<bool> showing(s.showingMessage, true);
    show(bar);
    // On the GUI thread this check serves events, hence the mark above; without an aborted pointer
    // the check is skipped.
    if (aborted)
        *aborted = CHXProcess::isProcessAborted();
    return true;
}

} // namespace

bool CHXProcess::setProcessMessage(const QString& message, bool* aborted)
{
    return showMessage([&](CHXSStatusProgressBar* bar) { bar->setProgress(message, bar->progressStep()); },
                       aborted);
}

bool CHXProcess::setProcessMessage(const QString& message, int step, bool* aborted)
{
    return showMessage([&](CHXSStatusProgressBar* bar) { bar->setProgress(message, step); }, aborted);
}

bool CHXProcess::setProcessMessage(const QString& message, int step, int totalSteps, bool* aborted)
{
    return showMessage([&](CHXSStatusProgressBar* bar) { bar->setProgress(message, step, totalSteps); },
                       aborted);
}

bool CHXProcess::testAborted(bool serveEvents)
{
    ProcessState& s = state();
    // Served first, so that a click on Abort waiting in the queue counts in this very check. The
    // bar is looked up only afterwards, since it may be destroyed while events run.
    if (serveEvents)
        hxtoolkit::processEvents();
    // Closing the application counts as an abort, with or without a bar.
    if (getHXPrefenceSignal()->isAppClosing()) {
        clearAll();
        return true;
    }
    if (CHXSStatusProgressBar* bar = s.bar.data()) {
        if (bar->isAborted()) {
            clearAll();
            return true;
        }
        s.endingState = 0;
        return false;
    }
    // A recorded abort is kept when no bar exists; any other state becomes -1.
    if (s.endingState != 1)
        s.endingState = -1;
    return false;
}

bool CHXProcess::isProcessAborted()
{
    // Off the GUI thread no events are processed and no widget is touched: the answer is the
    // ending state that the GUI thread last recorded.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return state().endingState.load() == 1;
    return testAborted(true);
}

// Serves no events, so no other code can run in the middle of the caller; an abort found here
// still clears the state.
bool CHXProcess::isProcessAbortedCheckFor3DPlotWindow()
{
    return testAborted(false);
}

bool CHXProcess::isProcessInProgress(int kindOrMask)
{
    ProcessState& s = state();
    CHXSStatusProgressBar* bar = s.bar.data();
    if (!bar || !bar->inProgress())
        return false;
    // Any shared bit is enough: ids 5 with mask 4 give 4, so true. A mask of 0 is never in
    // progress.
    return (kindOrMask & s.longProcessIds) > 0;
}

void CHXProcess::abortProcess()
{
    CHXSStatusProgressBar* bar = state().bar.data();
    // The bar decides: state is cleared only when its abort() returns true.
    if (bar && bar->abort())
        clearAll();
}

namespace {

/// Ends a kind on the bar: false (with the idle or running ending state) when there is no bar
/// or nothing is in progress; otherwise the kind's bits go, input is allowed again, \a finish
/// ends the bar and the ending state becomes 2.
template <typename Finish>
bool endOnBar(tag_eLongProcessTypes kind, Finish finish)
{
    ProcessState& s = state();
    CHXSStatusProgressBar* bar = s.bar.data();
    if (!bar) {
        if (s.endingState != 1)
            s.endingState = -1;
        return false;
    }
    if (!bar->inProgress()) {
        s.endingState = 0;
        return false;
    }
    s.disableUserInteraction = false;
    // Removes only this kind: ids 5 ending kind 4 leave 1.
    if ((static_cast<int>(kind) & s.longProcessIds) > 0)
        s.longProcessIds &= ~static_cast<int>(kind);
    finish(bar);
    // Set after finish, so 2 stands whatever state was recorded while the bar ended.
    s.endingState = 2;
    hxtoolkit::stepMayHaveEnded();
    return true;
}

} // namespace

bool CHXProcess::endLongProcess(tag_eLongProcessTypes kind)
{
    return endOnBar(kind, [](CHXSStatusProgressBar* bar) { bar->endProgress(); });
}

bool CHXProcess::endLongProcess(const QString& finalMessage, int step, tag_eLongProcessTypes kind)
{
    return endOnBar(kind, [&](CHXSStatusProgressBar* bar) { bar->endProgress(finalMessage, step); });
}

// True for an abort (1) only, not for a normal end (2).
bool CHXProcess::isProcessEnding()
{
    return state().endingState == 1;
}

void CHXProcess::setProgressBar(CHXSStatusProgressBar* bar)
{
    // Held through a QPointer, which turns null when the bar is destroyed; the bar is not owned
    // here.
    state().bar = bar;
}

QPointer<CHXSStatusProgressBar> CHXProcess::getStatusProgressBar()
{
    return state().bar;
}

// A flag, not a count: one call with false undoes any number of calls with true.
void CHXProcess::disableUserInteraction(bool disable)
{
    state().disableUserInteraction = disable;
    if (!disable)
        hxtoolkit::stepMayHaveEnded();
}

void CHXProcess::setDisableUserInteraction(bool disable)
{
    state().disableUserInteraction = disable;
    if (!disable)
        hxtoolkit::stepMayHaveEnded();
}

bool CHXProcess::getDisableUserInteraction()
{
    return state().disableUserInteraction;
}

void CHXProcess::holdUserInput()
{
    ++state().userInputHolds;
}

void CHXProcess::releaseUserInput()
{
    ProcessState& s = state();
    if (s.userInputHolds > 0)
        --s.userInputHolds;
    // Called even while holds remain: going from 2 to 1, stepWorks still sees a hold and nothing
    // is posted. A release without a hold leaves the count at 0.
    hxtoolkit::stepMayHaveEnded();
}

bool CHXProcess::isUserInputHeld()
{
    return state().userInputHolds > 0;
}

int CHXProcess::getLongProcessIds()
{
    return state().longProcessIds;
}

// Replaces the whole mask and leaves the input flag and the bar as they are.
void CHXProcess::setLongProcessIds(int ids)
{
    state().longProcessIds = ids;
}

// Values set here: -1 no bar, 0 no abort found or nothing in progress, 1 aborted or cleared, 2
// ended on the bar.
int CHXProcess::getProcessEndingState()
{
    return state().endingState;
}

void CHXProcess::setProcessEndingState(int endingState)
{
    state().endingState = endingState;
}

void CHXProcess::onAbortProcess()
{
    clearAll();
}

CHXPreferenceSignal* CHXProcess::getHXPrefenceSignal()
{
    // Created on the first call and shared by all callers, who must not delete it.
    static CHXPreferenceSignal signalObject;
    return &signalObject;
}

void CHXProcess::setApp(QCoreApplication* app)
{
    // Only stored for getApp; the thread check in isProcessAborted asks
    // QCoreApplication::instance() instead.
    state().app = app;
}

QCoreApplication* CHXProcess::getApp()
{
    return state().app;
}

bool CHXProcess::isFast3DRenderingMode() { return state().fast3DRendering; }
void CHXProcess::setFast3DRenderingMode(bool on) { state().fast3DRendering = on; }
bool CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences() { return state().viewSynchronized; }
void CHXProcess::set3DViewSynchronizedInAllDisplayed3DSequences(bool on) { state().viewSynchronized = on; }
bool CHXProcess::isAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences() { return state().aggregatedColorScale; }
void CHXProcess::setAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences(bool on) { state().aggregatedColorScale = on; }
bool CHXProcess::is3DROITransformToolSynchronizedInAllDisplayed3DSequences() { return state().roiTransformSynchronized; }
void CHXProcess::set3DROITransformToolSynchronizedInAllDisplayed3DSequences(bool on) { state().roiTransformSynchronized = on; }
bool CHXProcess::is3DDigitalMouseSynchronizedInAllDisplayed3DSequences() { return state().digitalMouseSynchronized; }
void CHXProcess::set3DDigitalMouseSynchronizedInAllDisplayed3DSequences(bool on) { state().digitalMouseSynchronized = on; }
bool CHXProcess::is3rdPartyDicomSynchronizedInAllDisplayed3DSequences() { return state().thirdPartyDicomSynchronized; }
void CHXProcess::set3rdPartyDicomSynchronizedInAllDisplayed3DSequences(bool on) { state().thirdPartyDicomSynchronized = on; }
bool CHXProcess::isOneclick3DMeshGeneration() { return state().oneClickMesh; }
void CHXProcess::setOneclick3DSurfaceGeneration(bool on) { state().oneClickMesh = on; }
