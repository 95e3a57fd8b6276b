#include "hxtoolkit/thread/ThreadOrder.h"

#include "hxtoolkit/thread/WorkerWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadStorage>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace hxtoolkit {

namespace {

/// Whether the step ran, shared by the waiting caller and the relay (which the receiving thread
/// deletes once it is done with it). A std::mutex, which ThreadSanitizer sees, orders the step
/// before the caller goes on.
struct StepDone {
    std::mutex mutex;
    std::condition_variable ran;
    bool bRan = false;
};

/// Carries one step to the thread it lives on. The caller built it, moved it there and published
/// it before posting its event, so the step and the shared flag are the caller's writes, ordered
/// before the receiving thread touches them.
class StepRelay : public QObject {
public:
    StepRelay(const std::function<void()>& step, std::shared_ptr<StepDone> done = {})
        : m_step(step)
        , m_done(std::move(done))
    {
    }

protected:
    bool event(QEvent* pEvent) override
    {
        // The hand-over first: the event itself was allocated by the caller.
        acceptHandOver(this);
        if (pEvent->type() != QEvent::User)
            return QObject::event(pEvent);
        m_step();
        if (m_done) {
            {
                std::lock_guard<std::mutex> lock(m_done->mutex);
                m_done->bRan = true;
            }
            m_done->ran.notify_one();
        }
        deleteLater();
        return true;
    }

private:
    std::function<void()> m_step;
    std::shared_ptr<StepDone> m_done;
};

#if defined(HX_THREAD_ORDER_ANNOTATIONS)
/// Takes over, before any event filter or handler sees it, what the poster of an event published
/// under its address (postHandedOver). Qt calls it first thing for every event it delivers, on
/// every thread; it only reads the event's address and lets every event through.
bool acceptPostedHandOver(void** data)
{
    acceptHandOver(data[1]);
    return false;
}

// Registered while the library loads, before any thread or application exists.
const bool g_bHandOverHooked = QInternal::registerCallback(QInternal::EventNotifyCallback, acceptPostedHandOver);
#endif

StepRelay* relayTo(QObject& context, const std::function<void()>& step, std::shared_ptr<StepDone> done)
{
    auto* const pRelay = new StepRelay(step, std::move(done));
    pRelay->moveToThread(context.thread());
    return pRelay;
}

void postToRelay(StepRelay* pRelay)
{
    auto* const pEvent = new QEvent(QEvent::User);
    publishHandOver(pRelay);
    // Under the event's address too: an application-wide event filter may look at it first.
    postHandedOver(pRelay, pEvent);
}

/// Published from its destructor, which Qt runs when it ends the thread that set it.
class LatePublisher {
public:
    explicit LatePublisher(const void* key)
        : m_key(key)
    {
    }
    ~LatePublisher() { publishHandOver(m_key); }
    LatePublisher(const LatePublisher&) = delete;
    LatePublisher& operator=(const LatePublisher&) = delete;

private:
    const void* m_key;
};

} // namespace

void publishAtThreadEnd(const void* key)
{
    static QThreadStorage<LatePublisher*> s_publisher;
    s_publisher.setLocalData(new LatePublisher(key));
}

void runOnThreadOf(QObject& context, const std::function<void()>& step)
{
    if (!QCoreApplication::instance() || QThread::currentThread() == context.thread()) {
        step();
        return;
    }
    const auto done = std::make_shared<StepDone>();
    postToRelay(relayTo(context, step, done));
    std::unique_lock<std::mutex> lock(done->mutex);
    done->ran.wait(lock, [&done] { return done->bRan; });
}

void postToThreadOf(QObject& context, const std::function<void()>& step)
{
    postToRelay(relayTo(context, step, {}));
}

bool acceptIfEnded(QThread& worker)
{
    if (worker.isRunning())
        return false;
    // Past run(), the thread only emits finished and ends: waitForWorker logs a bound reached.
    if (waitForWorker(worker, QStringLiteral("A worker's end")))
        acceptWorkerEnd(worker);
    return true;
}

void postHandedOver(QObject* receiver, QEvent* event, int priority)
{
    publishHandOver(event);
    QCoreApplication::postEvent(receiver, event, priority);
}

} // namespace hxtoolkit
