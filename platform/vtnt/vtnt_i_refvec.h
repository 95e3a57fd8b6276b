#pragma once
/// \brief Shared, reference-counted element block under the numeric arrays.
///
/// One heap block of elements and a separately allocated 32-bit count. Every array that refers to
/// the block holds one count on it; the block and the count are freed when the last holder lets
/// go. An empty buffer (no elements) owns nothing and both pointers are null.
///
/// Blocks of plain elements of a few megabytes and more are aligned to 2 MiB and offered
/// transparent huge pages where the system has them: a fresh block is then mapped in 2 MiB steps
/// on its first touch instead of one page fault per 4 KiB, which costs far less (most of all
/// under virtualisation); the image library does the same for its large pixel buffers.
///
/// The count is a plain integer: arrays that share one block must not be copied, assigned or
/// destroyed on different threads at the same time. Each solver builds and drops its own arrays
/// on one thread.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace VTNT {

/// The size of a huge page, and the alignment of the blocks below.
constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

/// A block for \a count elements of \a size bytes, rounded up to whole huge pages (so that the
/// hint covers it to its end), aligned to one and offered huge pages; throws std::bad_alloc.
/// Freed with freeHugePageBlock.
inline void* allocateHugePageBlock(std::size_t count, std::size_t size)
{
    if (size == 0 || count > (~std::size_t(0) - HugePageBytes) / size)
        throw std::bad_alloc();
    const std::size_t bytes = (count * size + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    void* p = ::operator new(bytes, std::align_val_t(HugePageBytes));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A hint: where the system has no huge pages the call fails harmlessly.
    ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

inline void freeHugePageBlock(void* p)
{
    ::operator delete(p, std::align_val_t(HugePageBytes));
}

/// Signed 64-bit index and length type of the numeric arrays.
using Subscript = std::int64_t;

// GCC 12 reports uses after free in the release and assignment paths once a copy and its source
// are released in one inlined sequence: it cannot see that the count reaches zero only in the last
// holder and that assignment between sharers of one block returns early.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
template <class T>
class i_refvec
{
public:
    typedef T value_type;

    i_refvec() = default;

    /// A block of \a n elements with a count of 1; n <= 0 allocates nothing. The elements are
    /// not initialised here: the arrays built on the block fill it. A size that overflows the
    /// address range throws the standard out-of-memory exception.
    explicit i_refvec(Subscript n)
    {
        if (n > 0) {
            const std::size_t count = static_cast<std::size_t>(n);
            if (PlainElements && count >= HugeBlockBytes / sizeof(T)) {
                data_ = static_cast<T*>(allocateHugePageBlock(count, sizeof(T)));
                huge_ = true;
            } else {
                data_ = new T[count];
            }
            try {
                ref_ = new int(1);
            } catch (...) {
                freeBlock();
                throw;
            }
        }
    }

    i_refvec(const i_refvec& other) : data_(other.data_), ref_(other.ref_), huge_(other.huge_)
    {
        if (ref_)
            ++*ref_;
    }

    i_refvec& operator=(const i_refvec& other)
    {
        if (this == &other || ref_ == other.ref_)
            return *this;
        release();
        data_ = other.data_;
        ref_ = other.ref_;
        huge_ = other.huge_;
        if (ref_)
            ++*ref_;
        return *this;
    }

    ~i_refvec() { release(); }

    T* begin() { return data_; }
    const T* begin() const { return data_; }

    T& operator[](Subscript i) { return data_[i]; }
    const T& operator[](Subscript i) const { return data_[i]; }

    /// Number of holders of the block; 0 for an empty buffer.
    int ref_count() const { return ref_ ? *ref_ : 0; }
    bool is_null() const { return data_ == nullptr; }

    /// Lets go of the block: frees it and its count when this was the last holder.
    void release()
    {
        if (!ref_)
            return;
        if (--*ref_ == 0) {
            freeBlock();
            delete ref_;
        }
        data_ = nullptr;
        ref_ = nullptr;
        huge_ = false;
    }

private:
    /// Elements that need no constructor or destructor: only those go into huge-page blocks.
    static constexpr bool PlainElements =
        std::is_trivially_default_constructible<T>::value && std::is_trivially_destructible<T>::value;
    static constexpr std::size_t HugeBlockBytes = std::size_t(4) << 20;

    void freeBlock()
    {
        if (huge_)
            freeHugePageBlock(data_);
        else
            delete[] data_;
    }

    T* data_ = nullptr;
    int* ref_ = nullptr;
    bool huge_ = false;  ///< the block came from the huge-page allocation
};
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

} // namespace VTNT
