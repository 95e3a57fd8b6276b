#include "hxtoolkit/process/EventServing.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/AfterSteps.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

namespace hxtoolkit {

namespace {

struct TurnState {
    EventTurnHook hook;
    bool hookRunning = false;
    // Whether the turn the hook runs for serves the user's input.
    bool hookTurnServesInput = true;
    // Turns of either kind now on the stack.
    int turnDepth = 0;
};

TurnState& turnState()
{
    static TurnState s;
    return s;
}

/// For a turn that holds the user's input: the input held and closing held back while the turn
/// runs, given back on every way out of it. The application's input filter drops whatever input
/// comes meanwhile; nothing is kept for later, so that no key or click given while the step works
/// is carried out once it has ended, on whatever the screen shows then.
class TurnHolds {
public:
    explicit TurnHolds(bool bTake)
        : m_bTaken(bTake)
    {
        if (!m_bTaken)
            return;
        CHXProcess::holdUserInput();
        CHXUtilityFns::setCanClose(false);
    }
    ~TurnHolds()
    {
        if (!m_bTaken)
            return;
        CHXUtilityFns::setCanClose(true);
        CHXProcess::releaseUserInput();
    }
    TurnHolds(const TurnHolds&) = delete;
    TurnHolds& operator=(const TurnHolds&) = delete;

private:
    bool m_bTaken;
};

/// For a turn in which the user's input is dropped: the wait cursor over every window of the
/// program while it runs, unless the step already shows a busy cursor, so that the user can tell
/// that what they give now is not taken.
class TurnCursor {
public:
    explicit TurnCursor(bool bShow)
    {
        if (!bShow || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        const QCursor* pShown = QGuiApplication::overrideCursor();
        if (pShown && (pShown->shape() == Qt::WaitCursor || pShown->shape() == Qt::BusyCursor))
            return;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_bSet = true;
    }
    ~TurnCursor()
    {
        if (m_bSet)
            QGuiApplication::restoreOverrideCursor();
    }
    TurnCursor(const TurnCursor&) = delete;
    TurnCursor& operator=(const TurnCursor&) = delete;

private:
    bool m_bSet = false;
};

/// The turn depth, counted for the life of a turn on the GUI thread.
class TurnCount {
public:
    explicit TurnCount(bool bCount)
        : m_bCounted(bCount)
    {
        if (m_bCounted)
            ++turnState().turnDepth;
    }
    ~TurnCount()
    {
        if (m_bCounted)
            --turnState().turnDepth;
    }
    TurnCount(const TurnCount&) = delete;
    TurnCount& operator=(const TurnCount&) = delete;

private:
    bool m_bCounted;
};

} // namespace

namespace {

/// One turn on behalf of a step, with the turn's count, holds and cursor taken for its length.
void serveTurn(bool bGuiThread, ServedEvents events, int maxTimeMs)
{
    TurnState& s = turnState();
    const bool bHoldsInput = events == ServedEvents::ExceptUserInput;
    // The hook acts as the user acting at this turn: inside it, with the turn's holds taken.
    const TurnCount oCount(bGuiThread);
    const TurnHolds oHolds(bGuiThread && bHoldsInput);
    const TurnCursor oCursor(bGuiThread && (CHXProcess::isUserInputHeld() || CHXProcess::getDisableUserInteraction()));
    if (bGuiThread && s.hook && !s.hookRunning) {
        s.hookRunning = true;
        s.hookTurnServesInput = !bHoldsInput;
        // A copy: the hook may replace itself.
        const EventTurnHook hook = s.hook;
        hook();
        s.hookRunning = false;
    }
    if (maxTimeMs < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents, maxTimeMs);
}

} // namespace

void processEvents(ServedEvents events, int maxTimeMs)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    const bool bGuiThread = pApp && QThread::currentThread() == pApp->thread();
    serveTurn(bGuiThread, events, maxTimeMs);
    // Work kept for after the steps (a box that the step did not ask) looks again once no turn is
    // on the stack: the step may have ended.
    if (bGuiThread && turnState().turnDepth == 0)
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
