#include "hxtoolkit/process/AfterSteps.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QThread>

namespace hxtoolkit {

namespace {

struct Waiting {
    QString key;
    std::function<void()> action;
    bool hasContext = false;
    QPointer<QObject> context;
    bool gone() const { return hasContext && context.isNull(); }
};

struct AfterStepsState {
    QList<Waiting> waiting;
    // A check of the waiting actions is posted and not run yet.
    bool checkPosted = false;
    // A waiting action runs now (its box may serve events).
    bool running = false;
};

AfterStepsState& state()
{
    static AfterStepsState s;
    return s;
}

bool onGuiThread()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    return pApp && QThread::currentThread() == pApp->thread();
}

int indexOf(const QString& key)
{
    const QList<Waiting>& waiting = state().waiting;
    for (int i = 0; i < waiting.size(); ++i)
        if (waiting.at(i).key == key)
            return i;
    return -1;
}

/// Lowers the running mark on every way out of an action.
class RunningMark {
public:
    RunningMark() { state().running = true; }
    ~RunningMark() { state().running = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

/// Runs the waiting actions, first come first, while no step works.
void runWaiting()
{
    AfterStepsState& s = state();
    s.checkPosted = false;
    // An action's box serves events: the next one waits for it to return.
    if (s.running)
        return;
    while (!s.waiting.isEmpty() && !stepWorks()) {
        const Waiting next = s.waiting.takeFirst();
        if (next.gone() || !next.action)
            continue;
        const RunningMark mark;
        next.action();
    }
}

/// Posts one check of the waiting actions to the event loop, unless one is posted already. It
/// runs from the loop that serves the next events: the program's own once the step has returned
/// there, or the next turn of a step, which finds the step still working and leaves the actions
/// waiting for the next call here.
void postCheck()
{
    AfterStepsState& s = state();
    if (s.checkPosted)
        return;
    s.checkPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { runWaiting(); }, Qt::QueuedConnection);
}

} // namespace

bool stepWorks()
{
    return eventTurnDepth() > 0 || !CHXUtilityFns::canClose()
        || CHXProcess::getDisableUserInteraction() || CHXProcess::isUserInputHeld();
}

void runAfterSteps(const QObject* context, const QString& key, std::function<void()> action)
{
    if (!action)
        return;
    AfterStepsState& s = state();
    const int nAt = indexOf(key);
    if (!stepWorks()) {
        // Done now: what waited under the key is this same work of an earlier moment.
        if (nAt >= 0)
            s.waiting.removeAt(nAt);
        action();
        return;
    }
    Waiting entry;
    entry.key = key;
    entry.action = std::move(action);
    entry.hasContext = context != nullptr;
    entry.context = const_cast<QObject*>(context);
    if (nAt >= 0)
        s.waiting[nAt] = std::move(entry);
    else
        s.waiting.append(std::move(entry));
}

void dropAfterSteps(const QString& key)
{
    const int nAt = indexOf(key);
    if (nAt >= 0)
        state().waiting.removeAt(nAt);
}

bool waitsAfterSteps(const QString& key)
{
    return indexOf(key) >= 0;
}

void stepMayHaveEnded()
{
    // The list is the GUI thread's: a hold let go elsewhere looks at nothing.
    if (!onGuiThread() || state().waiting.isEmpty() || stepWorks())
        return;
    postCheck();
}

} // namespace hxtoolkit
