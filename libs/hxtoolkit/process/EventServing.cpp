#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace hxtoolkit {

namespace {

struct TurnState {
    EventTurnHook hook;
    bool hookRunning = false;
    // Whether the turn the hook runs for serves the user's input.
    bool hookTurnServesInput = true;
    // Turns of ServedEvents::ExceptUserInput now on the stack, and whether one ran since the
    // window system was last asked to hand over the input they held back.
    int exceptDepth = 0;
    bool inputHeldBack = false;
    bool releaseAsked = false;
    QWindow* nudgeWindow = nullptr;
    QObject* dragFilter = nullptr;
};

TurnState& turnState()
{
    static TurnState s;
    return s;
}

void deleteNudgeWindow()
{
    TurnState& s = turnState();
    delete s.nudgeWindow;
    s.nudgeWindow = nullptr;
}

/// The X connection keeps the input that a turn without user input held back in a queue of its
/// own, and looks at that queue again only when the next event from the X server arrives: with
/// nothing else coming (no pointer move, no repaint), a key typed or a window manager's close
/// given during the step would wait until the user did something else. A property change on a
/// window of our own that is never shown makes the server send such an event.
void nudgeWindowSystem()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || QCoreApplication::closingDown()
        || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    TurnState& s = turnState();
    if (!s.nudgeWindow) {
        s.nudgeWindow = new QWindow;
        s.nudgeWindow->create();
        // Called by the application's destructor while the window system is still there.
        qAddPostRoutine(deleteNudgeWindow);
    }
    s.nudgeWindow->setTitle(s.nudgeWindow->title() == QLatin1String("1") ? QStringLiteral("0")
                                                                          : QStringLiteral("1"));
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
/// every event again), the input it held back is handed over.
void askForHeldInput()
{
    TurnState& s = turnState();
    if (s.releaseAsked)
        return;
    s.releaseAsked = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        TurnState& state = turnState();
        state.releaseAsked = false;
        if (state.exceptDepth > 0) {
            askForHeldInput();
            return;
        }
        if (state.inputHeldBack) {
            state.inputHeldBack = false;
            nudgeWindowSystem();
        }
    });
}

} // namespace

void processEvents(ServedEvents events, int maxTimeMs)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    const bool bGuiThread = pApp && QThread::currentThread() == pApp->thread();
    TurnState& s = turnState();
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
    if (bGuiThread && bExceptInput) {
        --s.exceptDepth;
        s.inputHeldBack = true;
        askForHeldInput();
    }
}

void setEventTurnHook(EventTurnHook hook)
{
    turnState().hook = std::move(hook);
}

bool turnServesUserInput()
{
    return turnState().hookTurnServesInput;
}

} // namespace hxtoolkit
