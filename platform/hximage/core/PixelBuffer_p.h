#pragma once
// Allocation of pixel buffers and large working buffers.

#include "hximage/ILTypes.h"

#include <cstddef>
#include <memory>

namespace hximage_impl {

/// Largest pixel buffer the library allocates (4 GiB); larger requests fail cleanly.
constexpr std::size_t MaxBufferBytes = std::size_t(1) << 32;

/// Bytes of a w x h buffer of \a type; false for a type without a size, a size below 1, a
/// product that overflows or one above MaxBufferBytes.
bool bufferBytes(HXSDataTypes type, long w, long h, std::size_t& bytes);

/// A new buffer of \a bytes bytes (zeroed when \a zero), null without memory. Large buffers are
/// marked for transparent huge pages where the system offers them: a fresh multi-megabyte image
/// is then mapped in 2 MiB steps instead of 4 KiB page faults, which costs far less on first touch
/// (most of all under virtualisation) and eases the TLB while the image is processed.
std::unique_ptr<unsigned char[]> newBuffer(std::size_t bytes, bool zero = false);

/// A new uninitialised pixel buffer for w x h pixels of \a type; null for a bad size or without
/// memory.
std::unique_ptr<unsigned char[]> newPixelBuffer(HXSDataTypes type, long w, long h);

} // namespace hximage_impl
