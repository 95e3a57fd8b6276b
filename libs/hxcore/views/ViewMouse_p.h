#pragma once
// Pointer geometry shared by the image views' mouse handlers (views folder only).

#include "hxformats/common/HXSTypes.h"

namespace hxviews {

// True when a view point lies inside the visible image rectangle (y runs from y2 up to y1).
inline bool strictlyInside(double x, double y, const tag_hxscord& zoom)
{
    return x > zoom.x1 && x < zoom.x2 && y > zoom.y2 && y < zoom.y1;
}

// Moves one crop corner or edge (handles 8 to 15) to a point.
inline void moveCropHandle(int nHandle, float x, float y, tag_hxscord& rect)
{
    switch (nHandle) {
    case 8: rect.x1 = x; rect.y1 = y; break;
    case 9: rect.y1 = y; rect.x2 = x; break;
    case 10: rect.x2 = x; rect.y2 = y; break;
    case 11: rect.x1 = x; rect.y2 = y; break;
    case 12: rect.y1 = y; break;
    case 13: rect.x2 = x; break;
    case 14: rect.y2 = y; break;
    case 15: rect.x1 = x; break;
    default: break;
    }
}

} // namespace hxviews
