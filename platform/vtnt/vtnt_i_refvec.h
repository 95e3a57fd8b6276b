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
/// under virtualisation); the image library does the same for its large pixel buffers. Such a
/// block is kept when its last holder lets go, for the next array of its size (HugeBlockCache).
///
/// The count is a plain integer: arrays that share one block must not be copied, assigned or
/// destroyed on different threads at the same time. Each solver builds and drops its own arrays
/// on one thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VTNT_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VTNT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define VTNT_POISON(p, n) ((void)(p), (void)(n))
#define VTNT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace VTNT {

/// The size of a huge page, and the alignment of the blocks below.
constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

/// The bytes of the block for \a count elements of \a size bytes: whole huge pages; throws
/// std::bad_alloc when that overflows.
inline std::size_t hugePageBlockBytes(std::size_t count, std::size_t size)
{
    if (size == 0 || count > (~std::size_t(0) - HugePageBytes) / size)
        throw std::bad_alloc();
    return (count * size + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
}

/// Blocks the arrays let go of, kept for the next block of the same size. A solver run makes its
/// large matrices anew each time (a 512 x 512 x 20 cube's working copies are 40 MiB each); blocks
/// of that size are fresh mappings from the C library, whose pages the system zeroes again on their
/// first touch: about a tenth of an unmixing run on one thread went there. The cache is bounded; the
/// oldest blocks are freed first. Any thread may use it.
class HugeBlockCache
{
public:
    static constexpr std::size_t MaxBytes = std::size_t(256) << 20;
    static constexpr std::size_t MaxEntries = 8;

    static HugeBlockCache& instance()
    {
        // Never destroyed: arrays may be released while the program ends.
        static HugeBlockCache* cache = new HugeBlockCache;
        return *cache;
    }

    /// A kept block of \a bytes bytes, or null.
    void* take(std::size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = m_count; i-- > 0;) {
            if (m_entries[i].bytes != bytes)
                continue;
            void* p = removeAt(i);
            VTNT_UNPOISON(p, bytes);
            return p;
        }
        return nullptr;
    }

    /// Keeps \a block of \a bytes bytes; frees the oldest blocks that no longer fit.
    void put(void* block, std::size_t bytes)
    {
        void* release[MaxEntries + 1];
        std::size_t nRelease = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (bytes > MaxBytes) {
                release[nRelease++] = block;
            } else {
                VTNT_POISON(block, bytes);
                m_entries[m_count++] = {block, bytes};
                m_bytes += bytes;
                while (m_bytes > MaxBytes || m_count > MaxEntries) {
                    VTNT_UNPOISON(m_entries[0].block, m_entries[0].bytes);
                    release[nRelease++] = removeAt(0);
                }
            }
        }
        for (std::size_t i = 0; i < nRelease; ++i)
            ::operator delete(release[i], std::align_val_t(HugePageBytes));
    }

private:
    HugeBlockCache() = default;

    /// Takes entry \a i out (the later ones move up); its block. Under the mutex.
    void* removeAt(std::size_t i)
    {
        void* p = m_entries[i].block;
        m_bytes -= m_entries[i].bytes;
        for (std::size_t j = i + 1; j < m_count; ++j)
            m_entries[j - 1] = m_entries[j];
        --m_count;
        return p;
    }

    struct Entry {
        void* block;
        std::size_t bytes;
    };
    std::mutex m_mutex;
    Entry m_entries[MaxEntries + 1] = {}; ///< oldest first
    std::size_t m_count = 0;
    std::size_t m_bytes = 0;
};

/// A block for \a count elements of \a size bytes, rounded up to whole huge pages (so that the
/// hint covers it to its end), aligned to one and offered huge pages; throws std::bad_alloc. A
/// block of the same size that an array let go of is handed out again. Freed with
/// freeHugePageBlock.
inline void* allocateHugePageBlock(std::size_t count, std::size_t size)
{
    const std::size_t bytes = hugePageBlockBytes(count, size);
    if (void* kept = HugeBlockCache::instance().take(bytes))
        return kept;
    void* p = ::operator new(bytes, std::align_val_t(HugePageBytes));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A hint: where the system has no huge pages the call fails harmlessly.
    ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

/// Frees a block of allocateHugePageBlock.
inline void freeHugePageBlock(void* p)
{
    ::operator delete(p, std::align_val_t(HugePageBytes));
}

/// Lets go of a block of allocateHugePageBlock(\a count, \a size): it is kept for the next block
/// of its size (see HugeBlockCache).
inline void freeHugePageBlock(void* p, std::size_t count, std::size_t size)
{
    if (p)
        HugeBlockCache::instance().put(p, hugePageBlockBytes(count, size));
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
                huge_ = count;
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
        huge_ = 0;
    }

private:
    /// Elements that need no constructor or destructor: only those go into huge-page blocks.
    static constexpr bool PlainElements =
        std::is_trivially_default_constructible<T>::value && std::is_trivially_destructible<T>::value;
    static constexpr std::size_t HugeBlockBytes = std::size_t(4) << 20;

    void freeBlock()
    {
        if (huge_)
            freeHugePageBlock(data_, huge_, sizeof(T));
        else
            delete[] data_;
    }

    T* data_ = nullptr;
    int* ref_ = nullptr;
    std::size_t huge_ = 0; ///< the element count of a block from the huge-page allocation, else 0
};
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

} // namespace VTNT
