#include "hxtoolkit/process/EventServing.h"

#include "hxtoolkit/process/AfterSteps.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace hxtoolkit {

namespace {

struct TurnState {
    EventTurnHook hook;
    bool hookRunning = false;
    // Whether the turn the hook runs for serves the user's input.
    bool hookTurnServesInput = true;
    // Turns of ServedEvents::ExceptUserInput now on the stack.
    int exceptDepth = 0;
    // Turns of either kind now on the stack.
    int turnDepth = 0;
    bool releaseAsked = false;
    QObject* dragFilter = nullptr;
};

TurnState& turnState()
{
    static TurnState s;
    return s;
}

/// The X connection holds back the keys, the pointer and the window manager's close in a turn
/// without user input, but hands a file manager's drag and drop to the program at once: the drop
/// would run in the middle of the step. While such a turn is on the stack a drag is refused, as the
/// user's other input waits; the pointer leaving passes, so that a widget entered before is told.
class DragRefusal : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        switch (pEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (turnState().exceptDepth > 0) {
                pEvent->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

void refuseDragsInTurnsWithoutInput(QCoreApplication* pApp)
{
    TurnState& s = turnState();
    if (s.dragFilter)
        return;
    // Owned by the application, gone with it.
    s.dragFilter = new DragRefusal(pApp);
    pApp->installEventFilter(s.dragFilter);
    QObject::connect(s.dragFilter, &QObject::destroyed, [] { turnState().dragFilter = nullptr; });
}

/// Once no turn without user input is on the stack any more (the step has ended, or it serves
/// every event again), the input it held back is handed over. The X connection keeps that input in
/// a queue of its own and looks at it again only at the event loop's next round, which an idle
/// loop waits for until something comes: a key typed or a window manager's close given during the
/// step would wait until the user did something else. A timer that fires at once brings that round.
void askForHeldInput()
{
    TurnState& s = turnState();
    if (s.releaseAsked)
        return;
    s.releaseAsked = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        TurnState& state = turnState();
        state.releaseAsked = false;
        if (state.exceptDepth > 0)
            askForHeldInput();
    });
}

} // namespace

void processEvents(ServedEvents events, int maxTimeMs)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    const bool bGuiThread = pApp && QThread::currentThread() == pApp->thread();
    TurnState& s = turnState();
    // The hook acts as the user acting at this turn: inside it.
    if (bGuiThread)
        ++s.turnDepth;
    if (bGuiThread && s.hook && !s.hookRunning) {
        s.hookRunning = true;
        s.hookTurnServesInput = events == ServedEvents::All;
        // A copy: the hook may replace itself.
        const EventTurnHook hook = s.hook;
        hook();
        s.hookRunning = false;
    }
    const bool bExceptInput = events == ServedEvents::ExceptUserInput;
    const QEventLoop::ProcessEventsFlags flags =
        bExceptInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
    if (bGuiThread && bExceptInput) {
        refuseDragsInTurnsWithoutInput(pApp);
        ++s.exceptDepth;
    }
    if (maxTimeMs < 0)
        QCoreApplication::processEvents(flags);
    else
        QCoreApplication::processEvents(flags, maxTimeMs);
    if (bGuiThread)
        --s.turnDepth;
    if (bGuiThread && bExceptInput) {
        --s.exceptDepth;
        askForHeldInput();
    }
    // Work kept for after the steps (a box that the step did not ask) looks again once no turn is
    // on the stack: the step may have ended.
    if (bGuiThread && s.turnDepth == 0)
        stepMayHaveEnded();
}

void setEventTurnHook(EventTurnHook hook)
{
    turnState().hook = std::move(hook);
}

bool turnServesUserInput()
{
    return turnState().hookTurnServesInput;
}

int eventTurnDepth()
{
    return turnState().turnDepth;
}

} // namespace hxtoolkit
