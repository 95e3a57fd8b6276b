// The program's operator new and delete on malloc and free, with the failure that a
// FailingAllocation asks for (see FailingAllocations.h).

#include "hxtest/FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The settings are global, so one FailingAllocation may live at a time: a second would overwrite
// them, and the end of either disarms both.
std::atomic<bool> g_bArmed{false};
std::atomic<std::size_t> g_nBytes{0};
std::atomic<long> g_nth{0};
std::atomic<long> g_nSeen{0};

/// Whether the allocation of \a n bytes is the one to fail.
bool failsNow(std::size_t n)
{
    if (!g_bArmed.load(std::memory_order_acquire) || n < g_nBytes.load(std::memory_order_relaxed))
        return false;
    // fetch_add gives the count before this call, so each counted allocation has its own number on
    // any thread. With nth 2 the first gets 1 and passes, the second gets 2 and fails, and later
    // ones pass again.
    return g_nSeen.fetch_add(1) + 1 == g_nth.load(std::memory_order_relaxed);
}

void* allocate(std::size_t n)
{
    if (failsNow(n))
        throw std::bad_alloc();
    // malloc(0) may answer null, which would look like exhausted memory, so an empty request takes
    // one byte.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t n) noexcept
{
    if (failsNow(n))
        return nullptr;
    return std::malloc(n ? n : 1);
}

} // namespace

namespace hxtest {

FailingAllocation::FailingAllocation(std::size_t nBytes, long nth) : m_nth(nth)
{
    g_nBytes.store(nBytes);
    g_nth.store(nth);
    g_nSeen.store(0);
    // Armed last, with release: a thread that reads the flag as set (acquire) also sees the new
    // size, ordinal and zeroed count.
    g_bArmed.store(true, std::memory_order_release);
}

FailingAllocation::~FailingAllocation()
{
    g_bArmed.store(false, std::memory_order_release);
}

long FailingAllocation::seen() const
{
    return g_nSeen.load();
}

} // namespace hxtest

void* operator new(std::size_t n)
{
    return allocate(n);
}
void* operator new[](std::size_t n)
{
    return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allocateOrNull(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return allocateOrNull(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
// Called when a constructor throws after the nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
