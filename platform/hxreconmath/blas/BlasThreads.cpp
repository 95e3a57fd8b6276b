#include "hxreconmath/blas/BlasThreads.h"

#include "hximage/ILRuntime.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
// OpenBLAS's thread count and threading variant; null with another BLAS.
void openblas_set_num_threads(int) __attribute__((weak));
int openblas_get_num_threads(void) __attribute__((weak));
int openblas_get_parallel(void) __attribute__((weak));
// Ends OpenBLAS's helper threads (started again by OpenBLAS itself if a call ever needs them).
int blas_thread_shutdown_(void) __attribute__((weak));
}

namespace hxreconmath {

namespace {

// Runs while the library loads, on the loading thread, before main and before any thread of the
// program exists (the core library, which the program links, loads this one): from here on
// OpenBLAS computes every call on the thread that makes it. Its pthreads build has by then started
// a helper per further processor, and each spins (yielding) for a while before it sleeps: about
// 0.6 s of processor time and 100,000 context switches in the first 0.3 s of every process on 15
// processors, taken from the program's own first work on a busy machine (the first smoothing
// passes of a fresh process took 45 to 70 ms against 23 ms). Helpers that no call will use are
// ended here.
[[maybe_unused]] const bool g_oneBlasThread = [] {
    if (openblas_set_num_threads)
        openblas_set_num_threads(1);
    if (blas_thread_shutdown_ && openblas_get_parallel && openblas_get_parallel() == 1)
        blas_thread_shutdown_();
    return true;
}();

// The helper threads of runTiles. One call's tiles at a time: the caller publishes the job under
// the lock, takes tiles itself, then closes the job and waits only for the helpers still running
// a tile (a helper that wakes after the close finds nothing to do), so a helper held off its core
// by a busy machine never delays the caller.
class TilePool
{
public:
    TilePool()
    {
        const int helpers = ILRuntime::processorCount() - 1;
        for (int i = 0; i < helpers; ++i)
            m_helpers.emplace_back([this] { serve(); });
    }

    ~TilePool()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_helpers)
            t.join();
    }

    TilePool(const TilePool&) = delete;
    TilePool& operator=(const TilePool&) = delete;

    int helperCount() const { return static_cast<int>(m_helpers.size()); }

    // False (nothing run) when another call holds the helpers.
    bool run(int count, int helpers, const std::function<void(int)>& task)
    {
        bool idle = false;
        if (!m_busy.compare_exchange_strong(idle, true, std::memory_order_acquire))
            return false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_task = &task;
            m_count = count;
            m_next.store(0, std::memory_order_relaxed);
            m_seats = std::min(helpers, helperCount());
            m_open = true;
            ++m_generation;
        }
        m_wake.notify_all();
        takeTiles(task, count);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_open = false;
        m_done.wait(lock, [this] { return m_inside == 0; });
        m_task = nullptr;
        m_busy.store(false, std::memory_order_release);
        return true;
    }

private:
    void takeTiles(const std::function<void(int)>& task, int count)
    {
        for (int k = m_next.fetch_add(1, std::memory_order_relaxed); k < count;
             k = m_next.fetch_add(1, std::memory_order_relaxed))
            task(k);
    }

    void serve()
    {
        unsigned long seen = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping)
                return;
            seen = m_generation;
            if (!m_open || m_seats == 0)
                continue;
            --m_seats;
            ++m_inside;
            const std::function<void(int)>* task = m_task;
            const int count = m_count;
            lock.unlock();
            takeTiles(*task, count);
            lock.lock();
            if (--m_inside == 0)
                m_done.notify_all();
        }
    }

    // Set by the call whose tiles the helpers take (a flag, not a lock: a task of that call may
    // call runTiles again on the same thread).
    std::atomic<bool> m_busy{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_helpers;
    const std::function<void(int)>* m_task = nullptr;
    int m_count = 0;
    std::atomic<int> m_next{0};
    int m_seats = 0;  // helpers that may still join the open job
    int m_inside = 0; // helpers running tiles of it
    bool m_open = false;
    bool m_stopping = false;
    unsigned long m_generation = 0;
};

TilePool& tilePool()
{
    static TilePool oPool;
    return oPool;
}

} // namespace

const char* blasThreading()
{
    if (!openblas_get_parallel)
        return "not OpenBLAS";
    switch (openblas_get_parallel()) {
    case 0:
        return "sequential";
    case 1:
        return "pthreads";
    case 2:
        return "OpenMP";
    default:
        return "unknown";
    }
}

int blasThreadCount()
{
    return openblas_get_num_threads ? openblas_get_num_threads() : 0;
}

int tileThreads()
{
    return ILRuntime::processorCount();
}

void runTiles(int count, int threads, const std::function<void(int)>& task)
{
    if (count <= 0)
        return;
    const int helpers = std::min(threads, count) - 1;
    if (helpers > 0 && tilePool().run(count, helpers, task))
        return;
    for (int k = 0; k < count; ++k)
        task(k);
}

} // namespace hxreconmath
