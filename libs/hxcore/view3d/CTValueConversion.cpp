// The CT value conversions of the 3D view: display byte, scanner level, reconstructed value and
// Hounsfield unit, each way. Built with -ffp-contract=off (see the library's CMake file).

#include "hxcore/view3d/CTValueConversion.h"

#include <cmath>

namespace CTConversion {

// Scanner levels per byte step: bounds 0 and 4095 give 4095 / 255, about 16.06. Equal bounds give
// 1, which keeps the division in fromHU defined.
float step8(const SCalibration& c)
{
    return c.nHigh != c.nLow ? float(std::abs(c.nHigh - c.nLow)) / 255.0f : 1.0f;
}

float step16(const SCalibration& c)
{
    return c.fMax != c.fMin ? std::fabs(c.fMax - c.fMin) / 65535.0f : 1.0f;
}

int toLevelValueAndHU(const SCalibration& c, unsigned char nByte, unsigned short* pLevel, float* pValue, int* pHU,
                      QString* pText)
{
    int nStatus = 0;
    if (pText)
        *pText = QStringLiteral("N/A");
    long nLevel = 0;
    if (c.bVolume) {
        // With the bounds 0 and 4095, byte 100 gives 1605.88 and so level 1605.
        const float fLevel = float(nByte) * step8(c) + float(c.nLow);
        nLevel = long(fLevel);
        if (pLevel)
            *pLevel = static_cast<unsigned short>(nLevel);
        nStatus = 1;
        if (pText)
            *pText = QStringLiteral("%1").arg(nLevel);
    }
    if (!c.bSection || !c.bRange)
        return nStatus;
    // Without a volume node nLevel is still 0, and the value is then fMin.
    const float fValue = float(nLevel) * step16(c) + c.fMin;
    if (pValue)
        *pValue = fValue;
    nStatus = 2;
    if (pText)
        *pText = QStringLiteral("%1").arg(nLevel);
    if (!c.bCalibration)
        return nStatus;
    // With air 0 and water 1, a value of 1.5 gives 500 and a value of 0 gives -1000.
    const int nHU = int((fValue - c.fWater) * 1000.0f / (c.fWater - c.fAir));
    if (pHU)
        *pHU = nHU;
    if (pText)
        *pText = QStringLiteral("%1 (HU)").arg(nHU);
    return 3;
}

int fromHU(const SCalibration& c, int nHU, float* pValue, int* pLevel, int* pByte)
{
    int nStatus = 0;
    if (!c.bSection)
        return nStatus;
    // The caller's value is used when the calibration cannot supply one.
    float fValue = pValue ? *pValue : 0.0f;
    if (c.bRange && c.bCalibration) {
        const float fProduct = (c.fWater - c.fAir) * float(nHU);
        // The inverse of the formula above: 500 with air 0 and water 1 gives 1.5.
        fValue = float((double(c.fWater) * 1000.0 + double(fProduct)) / 1000.0);
        if (pValue)
            *pValue = fValue;
        nStatus = 1;
    }
    if (c.bRange) {
        if (pLevel)
            *pLevel = int((fValue - c.fMin) / step16(c));
        nStatus = 2;
    }
    // The level is read back through pLevel, so a null pointer ends at the status reached so far.
    // Without a range it is the caller's own level.
    if (c.bVolume && pLevel) {
        if (pByte)
            *pByte = int((float(*pLevel) - float(c.nLow)) / step8(c));
        nStatus = 3;
    }
    return nStatus;
}

} // namespace CTConversion
