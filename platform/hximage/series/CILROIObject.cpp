// Rectangle statistics masks.

#include "hximage/CILROIObject.h"

#include <algorithm>

CILROIObject::CILROIObject() = default;
CILROIObject::CILROIObject(const CILROIObject&) = default;
CILROIObject& CILROIObject::operator=(const CILROIObject&) = default;
CILROIObject::~CILROIObject() = default;

bool CILROIObject::initMask(int type, long width, long height, int fill)
{
    m_mask.clear();
    m_type = 0;
    m_width = m_height = 0;
    if (type != 1 || width < 1 || height < 1 || width > (1L << 20) || height > (1L << 20))
        return false;
    m_mask.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                  static_cast<unsigned char>(std::clamp(fill, 0, 255)));
    m_type = type;
    m_width = width;
    m_height = height;
    return true;
}

void CILROIObject::AddMaskRect(long x1, long y1, long x2, long y2, int value)
{
    if (m_mask.empty())
        return;
    const long left = std::max(0L, std::min(x1, x2));
    const long right = std::min(m_width - 1, std::max(x1, x2));
    const long top = std::max(0L, std::min(y1, y2));
    const long bottom = std::min(m_height - 1, std::max(y1, y2));
    if (left > right || top > bottom)
        return;
    const unsigned char v = static_cast<unsigned char>(std::clamp(value, 0, 255));
    for (long y = top; y <= bottom; ++y) {
        unsigned char* row = m_mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
        std::fill(row + left, row + right + 1, v);
    }
}
