#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace hxtoolkit {

namespace {

struct TurnHook {
    EventTurnHook hook;
    bool running = false;
};

TurnHook& turnHook()
{
    static TurnHook s;
    return s;
}

} // namespace

void processEvents(ServedEvents events, int maxTimeMs)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    const bool bGuiThread = pApp && QThread::currentThread() == pApp->thread();
    TurnHook& s = turnHook();
    if (bGuiThread && s.hook && !s.running) {
        s.running = true;
        // A copy: the hook may replace itself.
        const EventTurnHook hook = s.hook;
        hook();
        s.running = false;
    }
    const QEventLoop::ProcessEventsFlags flags =
        events == ServedEvents::All ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    if (maxTimeMs < 0)
        QCoreApplication::processEvents(flags);
    else
        QCoreApplication::processEvents(flags, maxTimeMs);
}

void setEventTurnHook(EventTurnHook hook)
{
    turnHook().hook = std::move(hook);
}

} // namespace hxtoolkit
