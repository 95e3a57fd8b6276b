// The library's worker threads and the parallel loops that run on them.

#include "parallel/Bands_p.h"

#include "hximage/ILRuntime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace {

/// How deep the calling thread is inside bands of parallel loops (0 outside any).
thread_local int t_bandDepth = 0;

struct BandDepth {
    BandDepth() { ++t_bandDepth; }
    ~BandDepth() { --t_bandDepth; }
    BandDepth(const BandDepth&) = delete;
    BandDepth& operator=(const BandDepth&) = delete;
};

/// How long a thread that waits for work (a worker between loops, a caller for the last bands)
/// keeps checking before it sleeps: kernels of a chain follow each other within this time, and
/// waking a sleeping thread costs far more (an interrupt to another processor).
constexpr auto SpinTime = std::chrono::microseconds(100);

/// Waits until \a ready() holds: checks it for SpinTime, giving the processor to other threads
/// between checks, then calls \a sleep() (which blocks until ready).
template <typename Ready, typename Sleep>
void spinThenSleep(Ready ready, Sleep sleep)
{
    const auto until = std::chrono::steady_clock::now() + SpinTime;
    for (int k = 1;; ++k) {
        if (ready())
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        if (k % 32 == 0) {
            if (std::chrono::steady_clock::now() > until)
                break;
            std::this_thread::yield();
        }
    }
    sleep();
}

/// One loop's bands. Threads take the next band until none is left; the caller waits until every
/// band has finished. A worker that joins late finds no band left and never touches \a fn, which
/// belongs to the caller.
struct BandJob {
    const std::function<void(std::size_t)>* fn = nullptr;
    std::size_t bands = 0;
    int helpers = 0;             ///< workers that may join
    bool wake = true;            ///< sleeping workers are woken to join
    std::atomic<int> joined{0};  ///< workers that asked to join
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> sleeping{false}; ///< the caller sleeps on \a finished
    std::mutex mutex;
    std::condition_variable finished;

    void work()
    {
        const BandDepth depth;
        std::size_t mine = 0;
        for (;;) {
            const std::size_t b = next.fetch_add(1, std::memory_order_relaxed);
            if (b >= bands)
                break;
            (*fn)(b);
            ++mine;
        }
        // The count and the caller's flag are written by one side and read by the other
        // (sequentially consistent on both sides): either this thread sees the caller asleep, or
        // the caller sees every band done before it sleeps. With weaker orders the caller's flag
        // could still wait in its processor's store buffer while it reads an old count, and the
        // last band's thread would then leave it asleep for ever.
        if (mine > 0 && done.fetch_add(mine, std::memory_order_seq_cst) + mine == bands
            && sleeping.load(std::memory_order_seq_cst)) {
            // Taking the lock orders the notification after the caller's last check of the count.
            std::lock_guard<std::mutex> lock(mutex);
            finished.notify_all();
        }
    }

    bool finishedAll() const { return done.load(std::memory_order_seq_cst) == bands; }

    void wait()
    {
        spinThenSleep([this] { return finishedAll(); },
                      [this] {
                          std::unique_lock<std::mutex> lock(mutex);
                          sleeping.store(true, std::memory_order_seq_cst);
                          finished.wait(lock, [this] { return finishedAll(); });
                      });
    }
};

/// The worker threads: started when first needed; between loops they wait a moment for the next
/// one, then sleep. One loop owns the workers at a time: a loop started on another thread while
/// they are taken runs on its own thread. The pool is never destroyed, so that a kernel running
/// while the program ends (or a worker still waking) never meets a destroyed pool; its threads
/// end with the process.
class WorkerPool {
public:
    static WorkerPool& instance()
    {
        static WorkerPool* pool = new WorkerPool;
        return *pool;
    }

    /// Runs the bands; false (nothing run) when another loop owns the workers, or when \a wake is
    /// false and every worker sleeps.
    bool run(std::size_t bands, const std::function<void(std::size_t)>& fn, int threads, bool wake)
    {
        if (!wake && m_spinning.load(std::memory_order_relaxed) == 0)
            return false;
        if (m_taken.exchange(true, std::memory_order_acquire))
            return false;
        auto job = std::make_shared<BandJob>();
        job->fn = &fn;
        job->bands = bands;
        job->wake = wake;
        job->helpers = static_cast<int>(std::min<std::size_t>(bands - 1, static_cast<std::size_t>(threads - 1)));
        std::atomic_store_explicit(&m_job, job, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            while (m_started < job->helpers) {
                std::thread(&WorkerPool::loop, this).detach();
                ++m_started;
            }
            m_generation.fetch_add(1, std::memory_order_release);
            // One sleeping worker is woken here; each worker that joins wakes the next, so the
            // caller starts on its bands at once.
            if (wake && m_sleeping > 0)
                m_wake.notify_one();
        }
        job->work();
        std::atomic_store_explicit(&m_job, std::shared_ptr<BandJob>(), std::memory_order_release);
        job->wait();
        m_taken.store(false, std::memory_order_release);
        return true;
    }

private:
    WorkerPool() = default;

    bool newGeneration(uint64_t seen) const { return m_generation.load(std::memory_order_acquire) != seen; }

    void loop()
    {
#if defined(__linux__)
        pthread_setname_np(pthread_self(), "hximage band");
#endif
        uint64_t seen = 0;
        for (;;) {
            m_spinning.fetch_add(1, std::memory_order_relaxed);
            spinThenSleep([&] { return newGeneration(seen); },
                          [&] {
                              std::unique_lock<std::mutex> lock(m_mutex);
                              m_spinning.fetch_sub(1, std::memory_order_relaxed);
                              ++m_sleeping;
                              m_wake.wait(lock, [&] { return newGeneration(seen); });
                              --m_sleeping;
                              m_spinning.fetch_add(1, std::memory_order_relaxed);
                          });
            m_spinning.fetch_sub(1, std::memory_order_relaxed);
            seen = m_generation.load(std::memory_order_acquire);
            std::shared_ptr<BandJob> job = std::atomic_load_explicit(&m_job, std::memory_order_acquire);
            if (!job || job->joined.fetch_add(1, std::memory_order_relaxed) >= job->helpers)
                continue;
            if (job->wake && job->joined.load(std::memory_order_relaxed) < job->helpers) {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_sleeping > 0)
                    m_wake.notify_one();
            }
            job->work();
        }
    }

    std::atomic<bool> m_taken{false};
    std::shared_ptr<BandJob> m_job; ///< the running loop (atomic access only), null between loops
    std::atomic<uint64_t> m_generation{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<int> m_spinning{0}; ///< workers awake and waiting for a loop
    int m_sleeping = 0; ///< workers asleep on m_wake (guarded by m_mutex)
    int m_started = 0;  ///< guarded by m_mutex
};

std::atomic<int> g_threadLimit{0};
std::atomic<bool> g_wideAllowed{true};

int countProcessors()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

bool cpuHasAvx2()
{
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace

namespace ILRuntime {

int processorCount()
{
    static const int count = countProcessors();
    return count;
}

int threadCount()
{
    const int limit = g_threadLimit.load(std::memory_order_relaxed);
    return std::min(limit > 0 ? limit : processorCount(), MaxThreads);
}

void setThreadLimit(int threads)
{
    g_threadLimit.store(threads > 0 ? threads : 0, std::memory_order_relaxed);
}

void runBands(std::size_t bands, const std::function<void(std::size_t)>& fn)
{
    hximage_impl::runBandsOnWorkers(bands, fn, true);
}

bool insideBand()
{
    return t_bandDepth > 0;
}

bool wideVectors()
{
    static const bool available = cpuHasAvx2();
    return available && g_wideAllowed.load(std::memory_order_relaxed);
}

void setWideVectorsAllowed(bool allowed)
{
    g_wideAllowed.store(allowed, std::memory_order_relaxed);
}

} // namespace ILRuntime

namespace hximage_impl {

void runBandsOnWorkers(std::size_t bands, const std::function<void(std::size_t)>& fn, bool wakeSleeping)
{
    const int threads = bands < 2 || t_bandDepth > 0 ? 1 : ILRuntime::threadCount();
    if (threads < 2 || !WorkerPool::instance().run(bands, fn, threads, wakeSleeping)) {
        // One thread, or the workers sleep (and waking them would cost more than the loop gains)
        // or run another loop (started on another thread): the bands run here.
        for (std::size_t b = 0; b < bands; ++b)
            fn(b);
    }
}

} // namespace hximage_impl
