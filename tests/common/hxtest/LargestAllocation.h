#pragma once
// The largest single allocation a piece of work makes, for tests of readers that must not size
// anything from a count a file declares before the file shows it holds that much.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define HX_TEST_MALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HX_TEST_MALLOC_HOOKS 1
#endif
#endif

#if defined(HX_TEST_MALLOC_HOOKS)
// The address sanitizer's runtime calls these hooks on every allocation and release (declared
// here: not every compiler ships the header that declares it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace hxtest {

namespace largest_allocation_detail {

inline std::atomic<bool> g_watching{false};
inline std::atomic<std::size_t> g_largest{0};

inline void onAllocation(const volatile void*, std::size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    std::size_t largest = g_largest.load(std::memory_order_relaxed);
    while (size > largest && !g_largest.compare_exchange_weak(largest, size))
        ;
}

inline void onRelease(const volatile void*) {}

} // namespace largest_allocation_detail

/// Whether largestAllocationDuring can watch allocations (builds with the address sanitizer,
/// which the test build uses).
inline constexpr bool canWatchAllocations()
{
#if defined(HX_TEST_MALLOC_HOOKS)
    return true;
#else
    return false;
#endif
}

/// The largest single allocation, on any thread, while \a work runs; 0 where allocations cannot
/// be watched.
inline std::size_t largestAllocationDuring(const std::function<void()>& work)
{
    namespace d = largest_allocation_detail;
#if defined(HX_TEST_MALLOC_HOOKS)
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(d::onAllocation, d::onRelease) != 0;
    EXPECT_TRUE(hooked);
    d::g_largest = 0;
    d::g_watching = true;
    work();
    d::g_watching = false;
    return d::g_largest.load();
#else
    work();
    return 0;
#endif
}

} // namespace hxtest
