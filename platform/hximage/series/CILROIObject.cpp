// Rectangle statistics masks.

#include "hximage/CILROIObject.h"

#include "core/PixelBuffer_p.h"

#include <algorithm>
#include <cstring>
#include <new>

// Keeps a mask of one byte per pixel, row after row, in a buffer that each object owns alone.
// initMask sets the size and a uniform fill, AddMaskRect then overwrites rectangles, so a later
// one wins where they overlap, and copies duplicate the bytes. Without a mask, AddMaskRect does
// nothing.
CILROIObject::CILROIObject() = default;

CILROIObject::CILROIObject(const CILROIObject& other)
    : m_type(other.m_type), m_width(other.m_width), m_height(other.m_height)
{
    if (other.m_mask) {
        const std::size_t bytes = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
        m_mask = hximage_impl::newBuffer(bytes);
        if (!m_mask)
            throw std::bad_alloc();
        std::memcpy(m_mask.get(), other.m_mask.get(), bytes);
    }
}

CILROIObject& CILROIObject::operator=(const CILROIObject& other)
{
    if (this != &other) {
        // The copy is complete before any member changes, so a failed allocation leaves this mask
        // as it was.
        CILROIObject copy(other);
        m_type = copy.m_type;
        m_width = copy.m_width;
        m_height = copy.m_height;
        m_mask = std::move(copy.m_mask);
    }
    return *this;
}

CILROIObject::~CILROIObject() = default;

bool CILROIObject::initMask(int type, long width, long height, int fill)
{
    // Dropped before the checks: a refused type or size, or a failed allocation, leaves an empty
    // object instead of the former mask.
    m_mask.reset();
    m_type = 0;
    m_width = m_height = 0;
    if (type != 1 || width < 1 || height < 1 || width > (1L << 20) || height > (1L << 20))
        return false;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    m_mask = hximage_impl::newBuffer(bytes);
    if (!m_mask)
        throw std::bad_alloc();
    std::memset(m_mask.get(), std::clamp(fill, 0, 255), bytes);
    m_type = type;
    m_width = width;
    m_height = height;
    return true;
}

void CILROIObject::AddMaskRect(long x1, long y1, long x2, long y2, int value)
{
    if (!m_mask)
        return;
    const long left = std::max(0L, std::min(x1, x2));
    // Corners are inclusive and may come in either order: on a mask 10 wide, x1 = 12 and x2 = 7
    // fill columns 7 to 9.
    const long right = std::min(m_width - 1, std::max(x1, x2));
    const long top = std::max(0L, std::min(y1, y2));
    const long bottom = std::min(m_height - 1, std::max(y1, y2));
    if (left > right || top > bottom)
        return;
    const unsigned char v = static_cast<unsigned char>(std::clamp(value, 0, 255));
    for (long y = top; y <= bottom; ++y) {
        unsigned char* row = m_mask.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
        std::fill(row + left, row + right + 1, v);
    }
}
