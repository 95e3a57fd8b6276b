#pragma once
/// \brief Tells ThreadSanitizer about the orderings between threads that go through Qt.
///
/// Qt 5's QMutex, QThread::wait, isRunning and isFinished, and the queue behind queued signals
/// synchronise through futexes inside libQt5Core, which is built without ThreadSanitizer: a
/// result the GUI thread reads after its worker ended, or in the slot of a signal the worker sent,
/// looks unordered to it although Qt orders it. Each function below marks one such ordering at the
/// place where the program relies on it, and only where Qt really gives it: a release where the
/// publishing thread hands over (before the signal is sent, when the worker's run has ended), the
/// matching acquire where the other thread learns of it (in the slot, once a wait returned true).
/// Outside a ThreadSanitizer build they compile to nothing.

#include "hxtoolkit_export.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>

#if defined(__SANITIZE_THREAD__)
#define HX_THREAD_ORDER_ANNOTATIONS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HX_THREAD_ORDER_ANNOTATIONS 1
#endif
#endif

#if defined(HX_THREAD_ORDER_ANNOTATIONS)
#include <sanitizer/tsan_interface.h>
#endif

namespace hxtoolkit {

/// Everything the calling thread did so far happens before whatever follows a later
/// acceptHandOver(\a key) in the thread that receives the hand-over.
inline void publishHandOver(const void* key) noexcept
{
#if defined(HX_THREAD_ORDER_ANNOTATIONS)
    __tsan_release(const_cast<void*>(key));
#else
    // Only a ThreadSanitizer build needs to be told; elsewhere Qt's own ordering suffices.
    static_cast<void>(key);
#endif
}

/// The calling thread has learned of the hand-over published under \a key (the signal's slot
/// runs, the worker's end was seen).
inline void acceptHandOver(const void* key) noexcept
{
#if defined(HX_THREAD_ORDER_ANNOTATIONS)
    __tsan_acquire(const_cast<void*>(key));
#else
    // Only a ThreadSanitizer build needs to be told; elsewhere Qt's own ordering suffices.
    static_cast<void>(key);
#endif
}

/// Publishes under \a key once more when Qt ends the calling thread, after its finished signal
/// was delivered and before wait() returns: what Qt's delivery of finished read of the worker is
/// then ordered before a waiter's acceptWorkerEnd too.
HXTOOLKIT_EXPORT void publishAtThreadEnd(const void* key);

/// To be called by a worker's constructor: when its run has ended, the thread publishes the end
/// under the worker's address. QThread emits finished on the worker's own thread after run()
/// returned and before wait() returns, and this connection comes before any queued connection to
/// finished made later, so a waiter's acceptWorkerEnd and a queued slot of finished are both
/// ordered after it. (isRunning() and isFinished() report the end already before finished is
/// emitted: acceptIfEnded waits for the rest.)
inline void publishWorkerEnd(QThread& worker)
{
#if defined(HX_THREAD_ORDER_ANNOTATIONS)
    QThread* const thread = &worker;
    QObject::connect(
        thread, &QThread::finished, thread,
        [thread] {
            publishHandOver(thread);
            publishAtThreadEnd(thread);
        },
        Qt::DirectConnection);
#else
    // Only a ThreadSanitizer build needs to be told; elsewhere Qt's own ordering suffices.
    static_cast<void>(worker);
#endif
}

/// The calling thread saw \a worker end (wait() returned true, or a slot of its finished signal
/// runs): what its run did is now ordered before what follows.
inline void acceptWorkerEnd(const QThread& worker) noexcept
{
    acceptHandOver(&worker);
}

/// Runs \a step on the thread of \a context and returns once it ran: at once when the caller is on
/// that thread or there is no application, else by an event to that thread's loop while the caller
/// waits. What the caller did before is ordered before the step, the step before what the caller
/// does after; for workers that must read or change GUI state for a moment.
///
/// A waiting worker is let go without the step when, before the step began, \a context was
/// destroyed, the calling thread was asked to stop (QThread::requestInterruption, which is what a
/// worker's requestStop does) or \a pStop became true: an owner that asked its worker to stop and
/// waits for it without serving events then does not wait for a step it would have to run itself.
/// A step let go never runs. True when the step ran.
HXTOOLKIT_EXPORT bool runOnThreadOf(QObject& context, const std::function<void()>& step,
                                    const std::atomic<bool>* pStop = nullptr);

/// Queues \a step to run on the thread of \a context, like a queued call, without waiting for it.
/// What the caller did before is ordered before the step. The step does not run when \a context
/// was destroyed before the step's turn came.
HXTOOLKIT_EXPORT void postToThreadOf(QObject& context, const std::function<void()>& step);

/// Posts \a event to \a receiver (which lives on the GUI thread) like QCoreApplication::postEvent,
/// publishing the hand-over under the event's address first: what the caller wrote before (the
/// event's fields and what they point at) is ordered before the event reaches the receiver.
HXTOOLKIT_EXPORT void postHandedOver(QObject* receiver, QEvent* event, int priority = Qt::NormalEventPriority);

/// For an owner about to free or read what \a worker used: true when the worker does not run (it
/// never started, or its run ended). After a run, Qt's own end of the thread (the finished signal)
/// is waited for up to \a boundMs, and then what the run did is ordered before what follows; when
/// that end is not through within the bound (a slot of finished still runs) the answer is false,
/// logged by the wait.
HXTOOLKIT_EXPORT bool acceptIfEnded(QThread& worker, unsigned long boundMs = kWorkerStopBoundMs);

} // namespace hxtoolkit
