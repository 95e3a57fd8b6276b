#include "hxtoolkit/thread/ThreadOrder.h"

#include "hxtoolkit/thread/WorkerWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThreadStorage>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace hxtoolkit {

namespace {

/// Where a waited-for step stands, shared by the waiting caller and the relay (which the receiving
/// thread deletes once it is done with it). A std::mutex, which ThreadSanitizer sees, orders the
/// step before the caller goes on, and decides between a step that begins and a caller that lets
/// go of it.
struct StepDone {
    enum class State { Waiting, Running, Ran, Skipped, LetGo };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Waiting;
};

/// Carries one step to the thread it lives on. The caller built it, moved it there and published
/// it before posting its event, so the step and the shared state are the caller's writes, ordered
/// before the receiving thread touches them. The step runs only while its context still lives.
class StepRelay : public QObject {
public:
    StepRelay(QObject& context, const std::function<void()>& step, std::shared_ptr<StepDone> done = {})
        : m_context(&context)
        , m_step(step)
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
        deleteLater();
        if (!m_done) {
            if (m_context)
                m_step();
            return true;
        }
        {
            std::lock_guard<std::mutex> lock(m_done->mutex);
            // The caller stopped waiting: what the step refers to may be gone with it.
            if (m_done->state == StepDone::State::LetGo)
                return true;
            m_done->state = StepDone::State::Running;
        }
        const bool bRun = !m_context.isNull();
        if (bRun)
            m_step();
        {
            std::lock_guard<std::mutex> lock(m_done->mutex);
            m_done->state = bRun ? StepDone::State::Ran : StepDone::State::Skipped;
        }
        m_done->changed.notify_one();
        return true;
    }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_step;
    std::shared_ptr<StepDone> m_done;
};

/// How often a waiting caller looks at its stop request.
constexpr std::chrono::milliseconds kStopLookMs {10};

bool stopAsked(const std::atomic<bool>* pStop)
{
    return (pStop && pStop->load()) || QThread::currentThread()->isInterruptionRequested();
}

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
    auto* const pRelay = new StepRelay(context, step, std::move(done));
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

bool runOnThreadOf(QObject& context, const std::function<void()>& step, const std::atomic<bool>* pStop)
{
    if (!QCoreApplication::instance() || QThread::currentThread() == context.thread()) {
        step();
        return true;
    }
    const auto done = std::make_shared<StepDone>();
    postToRelay(relayTo(context, step, done));
    std::unique_lock<std::mutex> lock(done->mutex);
    for (;;) {
        switch (done->state) {
        case StepDone::State::Ran:
            return true;
        case StepDone::State::Skipped:
            return false;
        case StepDone::State::Waiting:
            // Its owner may be waiting for this thread without serving the events that would run
            // the step: a stop request lets go of it before it began.
            if (stopAsked(pStop)) {
                done->state = StepDone::State::LetGo;
                return false;
            }
            break;
        case StepDone::State::Running:
        case StepDone::State::LetGo:
            break;
        }
        done->changed.wait_for(lock, kStopLookMs);
    }
}

void postToThreadOf(QObject& context, const std::function<void()>& step)
{
    postToRelay(relayTo(context, step, {}));
}

bool acceptIfEnded(QThread& worker, unsigned long boundMs)
{
    if (worker.isRunning())
        return false;
    // Past run(), the thread only emits finished and ends; a slot of finished that outlasts the
    // bound keeps the worker's end from being through, and the owner must not go on.
    return waitForWorker(worker, QStringLiteral("A worker's end"), boundMs);
}

void postHandedOver(QObject* receiver, QEvent* event, int priority)
{
    publishHandOver(event);
    QCoreApplication::postEvent(receiver, event, priority);
}

} // namespace hxtoolkit
