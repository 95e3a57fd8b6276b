#pragma once
/// \brief Automatic ROI helpers (`CROIAuto`): here the decoder of contour chain codes.

#include "hxcore_export.h"
#include "hximage/ILTypes.h"

class HXCORE_EXPORT CROIAuto {
public:
    /// Fills the record's x and y lists from its start point and direction codes: point 0 is the
    /// start; point i + 1 is point i moved by code i (0 +x, 1 +x+y, 2 +y, 3 -x+y, 4 -x, 5 -x-y,
    /// 6 -y, 7 +x-y). At most width x height points are decoded.
    static void getXYPointsFromDirectionPts(tagContourTraceInfo* pInfo, long lWidth, long lHeight);
};
