// Allocation of pixel buffers.

#include "core/PixelBuffer_p.h"

#include "hximage/CILImageBase.h"

#include "core/PixelDispatch_p.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace hximage_impl {

namespace {

/// Buffers from this size on are aligned to huge pages and offered them.
constexpr std::size_t HugePageAdviceBytes = std::size_t(4) << 20;
constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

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
    const int bpp = CILImageBase::get_reqsizefortype(type);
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
    const std::size_t size = bytes > 0 ? bytes : 1;
    if (size < HugePageAdviceBytes)
        return PixelBuffer(static_cast<unsigned char*>(zero ? std::calloc(size, 1) : std::malloc(size)));
    // Whole huge pages: the size is rounded up, which also lets the tail use one.
    const std::size_t rounded = (size + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    if (rounded < size)
        return nullptr;
    auto* p = static_cast<unsigned char*>(std::aligned_alloc(HugePageBytes, rounded));
    if (!p)
        return nullptr;
    adviseHugePages(p, rounded);
    if (zero)
        std::memset(p, 0, bytes);
    return PixelBuffer(p);
}

PixelBuffer newPixelBuffer(HXSDataTypes type, long w, long h)
{
    std::size_t bytes = 0;
    if (!bufferBytes(type, w, h, bytes))
        return nullptr;
    return newBuffer(bytes);
}

} // namespace hximage_impl
