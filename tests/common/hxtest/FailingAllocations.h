#pragma once
/// \brief Allocations that fail on purpose, for the tests of what a step does when memory runs
/// out.
///
/// FailingAllocations.cpp replaces the program's operator new and delete (every form but the
/// aligned ones) by forms on malloc and free that can be told to fail: a test executable that
/// wants them builds that file into itself (a replacement in a shared library would not take the
/// sanitizer's place), and only such an executable may use this header. While no
/// FailingAllocation lives, every allocation goes through as usual. Allocations of every thread
/// count, since the volume steps work on worker threads.

#include <cstddef>

namespace hxtest {

/// While it lives, the \a nth allocation through operator new (counting from 1, on any thread) of
/// at least \a nBytes fails: the throwing forms throw std::bad_alloc, the others answer null.
class FailingAllocation {
public:
    FailingAllocation(std::size_t nBytes, long nth);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    /// How many allocations of at least the size were asked for meanwhile.
    long seen() const;
    /// Whether the chosen one came, and failed.
    bool failed() const { return seen() >= m_nth; }

private:
    const long m_nth;
};

} // namespace hxtest
