// Allocation of pixel buffers.

#include "core/PixelBuffer_p.h"

#include "hximage/CILImageBase.h"

#include "core/PixelDispatch_p.h"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace hximage_impl {

namespace {

/// Buffers from this size on are offered huge pages (two huge pages or more).
constexpr std::size_t HugePageAdviceBytes = std::size_t(4) << 20;

void adviseHugePages(unsigned char* p, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only the whole 2 MiB blocks inside the buffer; the advice is a hint, failure is harmless.
    constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(Huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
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

std::unique_ptr<unsigned char[]> newBuffer(std::size_t bytes, bool zero)
{
    unsigned char* p = new (std::nothrow) unsigned char[bytes];
    if (!p)
        return nullptr;
    if (bytes >= HugePageAdviceBytes)
        adviseHugePages(p, bytes);
    if (zero)
        std::memset(p, 0, bytes);
    return std::unique_ptr<unsigned char[]>(p);
}

std::unique_ptr<unsigned char[]> newPixelBuffer(HXSDataTypes type, long w, long h)
{
    std::size_t bytes = 0;
    if (!bufferBytes(type, w, h, bytes))
        return nullptr;
    return newBuffer(bytes);
}

} // namespace hximage_impl
