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

#include <limits>

#if defined(__linux__)
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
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
/// keeps checking before it sleeps: the kernels of a chain or of a dataset load follow each other
/// within this time, with the steps between them (a file read, a small image) in between, and
/// waking a sleeping thread costs far more (an interrupt to another processor, and on a virtual
/// machine a trip through the host to start that processor again). Measured with the benchmarks:
/// at 100 microseconds the workers of back-to-back 1024 x 1024 histograms were asleep at half the
/// loops and joined 55 microseconds late on average; at 1 millisecond 11 microseconds late. A
/// waiting thread gives its processor to any other thread that wants it between checks.
constexpr auto SpinTime = std::chrono::microseconds(1000);

/// A 32-bit word that threads can sleep on until it changes: the futex of Linux, elsewhere a
/// mutex and condition variable. No lock is taken on the way in or out of a loop: the word
/// itself is atomic, and the sleep only happens when the word still holds the value a thread
/// saw (so a change made just before the sleep is never missed).
class WaitWord
{
public:
    std::atomic<uint32_t> value{0};

    /// Sleeps while the word holds \a seen (may return early; callers check again).
    void waitWhile(uint32_t seen)
    {
#if defined(__linux__)
        static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "futex word");
        ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&value), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
#else
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return value.load(std::memory_order_seq_cst) != seen; });
#endif
    }

    /// Wakes up to \a count threads sleeping on the word (after it was changed).
    void wake(int count)
    {
#if defined(__linux__)
        ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&value), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
#else
        (void)count;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changed.notify_all();
#endif
    }

private:
#if !defined(__linux__)
    std::mutex m_mutex;
    std::condition_variable m_changed;
#endif
};

/// Waits until \a ready() holds: checks it for SpinTime, giving the processor to other threads
/// between checks, then calls \a sleep() (which returns when ready() may hold; checked again).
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
    while (!ready())
        sleep();
}

/// One loop's bands. Threads take the next band until none is left; the caller waits until every
/// band has finished. A worker that joins late finds no band left and never touches \a fn, which
/// belongs to the caller. The caller runs band 0 itself (workers start from band 1): a band
/// function that asks something only of the calling thread (the abort query of a march, which
/// serves the GUI thread's events) is asked in every loop, however fast the workers take bands.
struct BandJob {
    const std::function<void(std::size_t)>* fn = nullptr;
    uint32_t bands = 0;
    int helpers = 0;             ///< workers that may join
    std::atomic<int> joined{0};  ///< workers that asked to join
    std::atomic<uint32_t> next{0};
    WaitWord done;               ///< bands finished
    std::atomic<bool> sleeping{false}; ///< the caller sleeps on \a done

    void work(bool bCaller = false)
    {
        const BandDepth depth;
        uint32_t mine = 0;
        if (bCaller) {
            (*fn)(0);
            ++mine;
        }
        for (;;) {
            const uint32_t b = next.fetch_add(1, std::memory_order_relaxed);
            if (b >= bands)
                break;
            (*fn)(b);
            ++mine;
        }
        // The count and the caller's flag are written by one side and read by the other
        // (sequentially consistent on both sides): either this thread sees the caller asleep, or
        // the caller sees every band done before it sleeps (and the kernel, which compares the
        // count before it puts the caller to sleep, does not let it sleep on an old count).
        if (mine > 0 && done.value.fetch_add(mine, std::memory_order_seq_cst) + mine == bands
            && sleeping.load(std::memory_order_seq_cst))
            done.wake(1);
    }

    void wait()
    {
        spinThenSleep([this] { return done.value.load(std::memory_order_seq_cst) == bands; },
                      [this] {
                          sleeping.store(true, std::memory_order_seq_cst);
                          const uint32_t seen = done.value.load(std::memory_order_seq_cst);
                          if (seen != bands)
                              done.waitWhile(seen);
                      });
    }
};

/// The worker threads: started when first needed; between loops they wait a moment for the next
/// one, then sleep. One loop owns the workers at a time: a loop started on another thread while
/// they are taken runs on its own thread. The pool is never destroyed, so that a kernel running
/// while the program ends (or a worker still waking) never meets a destroyed pool; its threads
/// end with the process.
///
/// Starting a loop takes no lock: the loop is published, the generation word advanced, and the
/// workers asleep on it are woken in one call, all at once (a lock shared with the workers, or a
/// chain where each woken worker wakes the next, made the caller wait on threads that a virtual
/// machine had not yet given a processor).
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
        if (bands > std::numeric_limits<uint32_t>::max())
            return false;
        if (!wake && m_spinning.load(std::memory_order_relaxed) == 0)
            return false;
        if (m_taken.exchange(true, std::memory_order_acquire))
            return false;
        auto job = std::make_shared<BandJob>();
        job->fn = &fn;
        job->bands = static_cast<uint32_t>(bands);
        job->helpers = static_cast<int>(std::min<std::size_t>(bands - 1, static_cast<std::size_t>(threads - 1)));
        job->next.store(1, std::memory_order_relaxed); // band 0 is the caller's
        std::atomic_store_explicit(&m_job, job, std::memory_order_release);
        // Only the owner of the workers starts threads, so no lock guards the count.
        while (m_started < job->helpers) {
            std::thread(&WorkerPool::loop, this).detach();
            ++m_started;
        }
        m_generation.value.fetch_add(1, std::memory_order_seq_cst);
        // A worker counts itself asleep before it compares the generation (both sequentially
        // consistent): it either sees the new generation or is counted here and woken.
        if (wake && m_sleeping.load(std::memory_order_seq_cst) > 0)
            m_generation.wake(job->helpers);
        job->work(true);
        std::atomic_store_explicit(&m_job, std::shared_ptr<BandJob>(), std::memory_order_release);
        job->wait();
        m_taken.store(false, std::memory_order_release);
        return true;
    }

private:
    WorkerPool() = default;

    void loop()
    {
#if defined(__linux__)
        pthread_setname_np(pthread_self(), "hximage band");
#endif
        uint32_t seen = 0;
        for (;;) {
            m_spinning.fetch_add(1, std::memory_order_relaxed);
            spinThenSleep([&] { return m_generation.value.load(std::memory_order_acquire) != seen; },
                          [&] {
                              m_spinning.fetch_sub(1, std::memory_order_relaxed);
                              m_sleeping.fetch_add(1, std::memory_order_seq_cst);
                              m_generation.waitWhile(seen);
                              m_sleeping.fetch_sub(1, std::memory_order_seq_cst);
                              m_spinning.fetch_add(1, std::memory_order_relaxed);
                          });
            m_spinning.fetch_sub(1, std::memory_order_relaxed);
            seen = m_generation.value.load(std::memory_order_acquire);
            std::shared_ptr<BandJob> job = std::atomic_load_explicit(&m_job, std::memory_order_acquire);
            if (!job || job->joined.fetch_add(1, std::memory_order_relaxed) >= job->helpers)
                continue;
            job->work();
        }
    }

    std::atomic<bool> m_taken{false};
    std::shared_ptr<BandJob> m_job; ///< the running loop (atomic access only), null between loops
    WaitWord m_generation;          ///< advanced by every loop started
    std::atomic<int> m_spinning{0}; ///< workers awake and waiting for a loop
    std::atomic<int> m_sleeping{0}; ///< workers asleep on m_generation, or about to sleep
    int m_started = 0;              ///< touched only by the owner of the workers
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
    // Asked at each call (one system call): the set of processors may change while the program
    // runs (taskset, a container's limits), and every pool sized by it follows.
    return countProcessors();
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
