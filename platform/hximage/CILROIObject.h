#pragma once
/// \brief A statistics mask: one byte per image pixel, non-zero where a pixel counts.
///
/// An image owns the mask installed on it (CILImageBase::setStatsMask) and limits its statistics
/// and histograms to the mask's non-zero pixels. A value type: copies are deep.

#include "hximage/CILImageBase.h"
#include "hximage/ILTypes.h"
#include "hximage_export.h"

#include <cstddef>
#include <memory>

class HXIMAGE_EXPORT CILROIObject
{
public:
    CILROIObject();
    CILROIObject(const CILROIObject&);
    CILROIObject& operator=(const CILROIObject&);
    ~CILROIObject();

    /// (Re)allocates a mask of the given size with every byte set to \a fill (clamped to 0..255).
    /// Only type 1 (rectangle masks) exists; other types, and sizes below 1, give false and leave
    /// an empty mask.
    bool initMask(int type, long width, long height, int fill);

    /// Sets the inclusive rectangle (x1, y1)-(x2, y2) (columns, rows; corners in any order) to
    /// \a value (clamped to 0..255); the part outside the mask is dropped.
    void AddMaskRect(long x1, long y1, long x2, long y2, int value);

    int getMaskType() const { return m_type; }
    long getWidth() const { return m_width; }
    long getHeight() const { return m_height; }
    bool isEmpty() const { return !m_mask; }

    /// Row-major mask bytes (null for an empty mask).
    unsigned char* getMaskData() { return m_mask.get(); }
    const unsigned char* getMaskData() const { return m_mask.get(); }

private:
    int m_type = 0;
    long m_width = 0;
    long m_height = 0;
    /// width x height bytes from the image library's allocator (large masks are placed like pixel
    /// buffers), null for an empty mask.
    std::unique_ptr<unsigned char[], hximage_detail::BufferRelease> m_mask;
};
