#pragma once
/// \brief Conversions of an imported CT volume's values: the 8-bit display value, the 16-bit
/// scanner level, the reconstructed value and the Hounsfield unit (water 0, air -1000).
///
/// Plain functions of the calibration read from the sequence record and the volume node; all
/// arithmetic in single precision, truncations towards zero, nothing clamped. The unit is built
/// without fused multiply-add so that 255 with the volume bounds 0 and 4095 gives level 4094.

#include "hxcore_export.h"

#include <QString>

namespace CTConversion {

/// What is known of a CT volume: the 8-bit voxels' source bounds (integers), the reconstructed
/// range of the levels 0 to 65535 and the calibration of air and water.
struct SCalibration {
    bool bVolume = false;
    int nLow = 0;
    int nHigh = 0;
    bool bSection = false;
    bool bRange = false;
    float fMin = 0.0f;
    float fMax = 0.0f;
    bool bCalibration = false; ///< range known, both values present and water != air
    float fAir = 0.0f;
    float fWater = 0.0f;
};

HXCORE_EXPORT float step8(const SCalibration& c);
HXCORE_EXPORT float step16(const SCalibration& c);
/// Byte value upwards: status 0 to 3 as far as the steps got; the outputs written that far.
HXCORE_EXPORT int toLevelValueAndHU(const SCalibration& c, unsigned char nByte, unsigned short* pLevel, float* pValue,
                                    int* pHU, QString* pText);
/// Hounsfield value downwards; \a pValue and \a pLevel are inputs where a step cannot be computed.
HXCORE_EXPORT int fromHU(const SCalibration& c, int nHU, float* pValue, int* pLevel, int* pByte);

} // namespace CTConversion
