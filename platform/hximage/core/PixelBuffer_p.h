#pragma once
// Allocation of pixel buffers and large working buffers.

#include "hximage/CILImageBase.h"
#include "hximage/ILTypes.h"

#include <cstddef>
#include <memory>

namespace hximage_impl {

/// A buffer of the library's allocator; the pixel buffer type of CILImageBase.
using PixelBuffer = std::unique_ptr<unsigned char[], hximage_detail::BufferRelease>;

/// Largest pixel buffer the library allocates (4 GiB); larger requests fail cleanly.
constexpr std::size_t MaxBufferBytes = std::size_t(1) << 32;

/// Bytes of a w x h buffer of \a type; false for a type that is not a pixel type (1 to 5), a size
/// below 1, a product that overflows or one above MaxBufferBytes.
bool bufferBytes(HXSDataTypes type, long w, long h, std::size_t& bytes);

/// A new buffer of \a bytes bytes (zeroed when \a zero), null without memory. Buffers of a few
/// megabytes and more are aligned to 2 MiB and offered transparent huge pages where the system
/// has them: a fresh image is then mapped in 2 MiB steps instead of one page fault per 4 KiB,
/// which costs far less on first touch (most of all under virtualisation) and eases the TLB
/// while the image is processed. Large buffers freed by the library are kept in a small bounded
/// cache and handed out again for the next request of the same size, already mapped.
PixelBuffer newBuffer(std::size_t bytes, bool zero = false);

/// A new pixel buffer for w x h pixels of \a type (zeroed when \a zero); null for a bad type or
/// size (see bufferBytes) or without memory.
PixelBuffer newPixelBuffer(HXSDataTypes type, long w, long h, bool zero = false);

} // namespace hximage_impl
