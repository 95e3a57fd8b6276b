// Allocation of pixel buffers, and the cache of large freed buffers.

#include "core/PixelBuffer_p.h"

#include "hximage/CILImageBase.h"

#include "core/PixelDispatch_p.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HX_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define HX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define HX_POISON(p, n) ((void)(p), (void)(n))
#define HX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace hximage_impl {

namespace {

/// Buffers from this size on are aligned to huge pages and offered them.
constexpr std::size_t HugePageAdviceBytes = std::size_t(4) << 20;
constexpr std::size_t HugePageBytes = std::size_t(2) << 20;
/// Buffers from this size on start on a page.
constexpr std::size_t PageAlignBytes = std::size_t(64) << 10;
constexpr std::size_t PageBytes = 4096;
/// Room before the pixels for the address of the block and the span of a large buffer (keeps
/// 16-byte alignment).
constexpr std::size_t HeaderBytes = 16;

void adviseHugePages(unsigned char* p, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A hint: where the system has no huge pages the call fails harmlessly.
    madvise(p, bytes, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

/// Large buffers freed by the library, kept for the next request of the same span. The C library
/// hands blocks of this size out as fresh mappings and returns them to the system when they are
/// freed, so a chain of operations that frees an image and makes a new one of the same size would
/// otherwise fault in and zero every page again on each call. The cache is bounded; the oldest
/// entries are freed first.
class BlockCache {
public:
    /// Freed buffers kept at most, in bytes and in number.
    static constexpr std::size_t MaxBytes = std::size_t(256) << 20;
    static constexpr std::size_t MaxEntries = 8;

    static BlockCache& instance()
    {
        // Never destroyed: buffers may be freed while the program ends.
        static BlockCache* cache = new BlockCache;
        return *cache;
    }

    /// A cached buffer of \a span bytes (its pixels at the returned address), or null.
    unsigned char* take(std::size_t span)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = m_entries.size(); i-- > 0;) {
            if (m_entries[i].span != span)
                continue;
            unsigned char* p = m_entries[i].pixels;
            m_bytes -= span;
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            HX_UNPOISON(p, span);
            return p;
        }
        return nullptr;
    }

    /// Keeps the buffer at \a pixels (block \a block, \a span bytes); frees what no longer fits.
    void put(void* block, unsigned char* pixels, std::size_t span)
    {
        // Nothing here allocates: a release never fails.
        void* release[MaxEntries + 1];
        std::size_t count = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (span > MaxBytes) {
                release[count++] = block;
            } else {
                HX_POISON(pixels, span);
                m_entries.push_back({block, pixels, span}); // within the reserved capacity
                m_bytes += span;
                while (m_bytes > MaxBytes || m_entries.size() > MaxEntries) {
                    release[count++] = m_entries.front().block;
                    m_bytes -= m_entries.front().span;
                    m_entries.erase(m_entries.begin());
                }
            }
        }
        for (std::size_t i = 0; i < count; ++i)
            std::free(release[i]);
    }

private:
    BlockCache() { m_entries.reserve(MaxEntries + 1); }

    struct Entry {
        void* block;
        unsigned char* pixels;
        std::size_t span;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries; ///< oldest first
    std::size_t m_bytes = 0;
};

/// The header words before the pixels: the block's address, then (for large buffers) the span.
void writeHeader(unsigned char* p, void* block, std::size_t span)
{
    std::memcpy(p - sizeof(void*), &block, sizeof(void*));
    std::memcpy(p - sizeof(void*) - sizeof(std::size_t), &span, sizeof(std::size_t));
}

} // namespace

bool bufferBytes(HXSDataTypes type, long w, long h, std::size_t& bytes)
{
    const int bpp = type <= HXS_DT_DOUBLE ? CILImageBase::get_reqsizefortype(type) : 0;
    if (bpp == 0 || w < 1 || h < 1)
        return false;
    const std::size_t n = pixelCount(w, h);
    if (n / static_cast<std::size_t>(w) != static_cast<std::size_t>(h))
        return false;
    if (n > MaxBufferBytes / static_cast<std::size_t>(bpp))
        return false;
    bytes = n * static_cast<std::size_t>(bpp);
    return true;
}

PixelBuffer newBuffer(std::size_t bytes, bool zero)
{
    // The block from malloc starts with the header, just before the pixels; large buffers start on
    // a huge-page boundary and span whole huge pages, middle-sized ones start on a page. Small
    // blocks come from malloc, which reuses a block freed by one operation for the next one of the
    // same size; large ones come from the cache of freed buffers when it holds one of the same span.
    //
    // Pixels on a page are read from and written to files at the speed of the system's copy: the
    // kernel copies between a file's pages and a buffer up to twelve times slower when the place
    // of the copy's destination within a page is a few bytes past that of its source (measured
    // here: 16 bytes past costs 1.4x to 2.8x, 8 bytes past 3x to 12x), and a block from malloc
    // lands anywhere within a page. The library's TIFF files hold their pixels on a page too.
    const std::size_t size = bytes > 0 ? bytes : 1;
    const bool large = size >= HugePageAdviceBytes;
    const std::size_t align = large ? HugePageBytes : size >= PageAlignBytes ? PageBytes : 0;
    const std::size_t span = large ? (size + HugePageBytes - 1) / HugePageBytes * HugePageBytes : size;
    const std::size_t slack = align + HeaderBytes;
    if (span < size || span > std::numeric_limits<std::size_t>::max() - slack)
        return nullptr;
    if (large) {
        if (unsigned char* p = BlockCache::instance().take(span)) {
            if (zero)
                std::memset(p, 0, bytes);
            return PixelBuffer(p);
        }
    }
    void* block = zero && !large ? std::calloc(span + slack, 1) : std::malloc(span + slack);
    if (!block)
        return nullptr;
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) + HeaderBytes;
    if (align > 0)
        start = (start + align - 1) & ~std::uintptr_t(align - 1);
    auto* p = reinterpret_cast<unsigned char*>(start);
    writeHeader(p, block, large ? span : 0);
    if (large) {
        adviseHugePages(p, span);
        if (zero)
            std::memset(p, 0, bytes);
    }
    return PixelBuffer(p);
}

PixelBuffer newPixelBuffer(HXSDataTypes type, long w, long h, bool zero)
{
    std::size_t bytes = 0;
    if (!bufferBytes(type, w, h, bytes))
        return nullptr;
    return newBuffer(bytes, zero);
}

} // namespace hximage_impl

void hximage_detail::BufferRelease::operator()(unsigned char* p) const noexcept
{
    if (!p)
        return;
    void* block = nullptr;
    std::size_t span = 0;
    std::memcpy(&block, p - sizeof(void*), sizeof(void*));
    std::memcpy(&span, p - sizeof(void*) - sizeof(std::size_t), sizeof(std::size_t));
    if (span > 0)
        hximage_impl::BlockCache::instance().put(block, p, span);
    else
        std::free(block);
}
