// Allocation of pixel buffers.

#include "core/PixelBuffer_p.h"

#include "hximage/CILImageBase.h"

#include "core/PixelDispatch_p.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace hximage_impl {

namespace {

/// Buffers from this size on are aligned to huge pages and offered them.
constexpr std::size_t HugePageAdviceBytes = std::size_t(4) << 20;
constexpr std::size_t HugePageBytes = std::size_t(2) << 20;
/// Room before the pixels for the address of the block (keeps 16-byte alignment).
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
    // The block from malloc starts with the block's own address, just before the pixels; large
    // buffers start on a huge-page boundary and span whole huge pages. Blocks come from malloc so
    // that a buffer freed by one operation is reused by the next one of the same size.
    const std::size_t size = bytes > 0 ? bytes : 1;
    const bool large = size >= HugePageAdviceBytes;
    const std::size_t span = large ? (size + HugePageBytes - 1) / HugePageBytes * HugePageBytes : size;
    const std::size_t slack = large ? HugePageBytes + HeaderBytes : HeaderBytes;
    if (span < size || span > std::numeric_limits<std::size_t>::max() - slack)
        return nullptr;
    void* block = zero && !large ? std::calloc(span + slack, 1) : std::malloc(span + slack);
    if (!block)
        return nullptr;
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) + HeaderBytes;
    if (large)
        start = (start + HugePageBytes - 1) & ~std::uintptr_t(HugePageBytes - 1);
    auto* p = reinterpret_cast<unsigned char*>(start);
    std::memcpy(p - sizeof(void*), &block, sizeof(void*));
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
    std::memcpy(&block, p - sizeof(void*), sizeof(void*));
    std::free(block);
}
