// Running the bands of a large image on the thread pool.

#include "parallel/Bands_p.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace hximage_impl {

namespace {

/// Pool threads that join the calling thread on one call.
constexpr int MaxHelpers = 7;

/// One call's bands. Threads take the next band until none is left; the caller waits until every
/// band has finished. A pool thread that starts late finds no band left and never touches \a fn,
/// which belongs to the caller.
struct BandJob {
    const std::function<void(std::size_t)>* fn = nullptr;
    std::size_t bands = 0;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;

    void work()
    {
        for (;;) {
            const std::size_t b = next.fetch_add(1, std::memory_order_relaxed);
            if (b >= bands)
                return;
            (*fn)(b);
            std::lock_guard<std::mutex> lock(mutex);
            if (++done == bands)
                finished.notify_all();
        }
    }
};

class BandTask : public QRunnable {
public:
    explicit BandTask(std::shared_ptr<BandJob> job) : m_job(std::move(job)) {}
    void run() override { m_job->work(); }

private:
    std::shared_ptr<BandJob> m_job;
};

} // namespace

void runBands(std::size_t bands, const std::function<void(std::size_t)>& fn)
{
    const int ideal = QThread::idealThreadCount();
    if (bands < 2 || ideal < 2) {
        for (std::size_t b = 0; b < bands; ++b)
            fn(b);
        return;
    }
    auto job = std::make_shared<BandJob>();
    job->fn = &fn;
    job->bands = bands;
    const int helpers = static_cast<int>(std::min<std::size_t>(bands - 1, static_cast<std::size_t>(std::min(ideal - 1, MaxHelpers))));
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int i = 0; i < helpers; ++i)
        pool->start(new BandTask(job));
    job->work();
    std::unique_lock<std::mutex> lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done == job->bands; });
}

} // namespace hximage_impl
