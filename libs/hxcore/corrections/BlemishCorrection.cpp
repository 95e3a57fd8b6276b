// Blemish correction: division by the CCD's relative sensitivity map and repair of overflowing pixels.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "hximage/CILImage.h"

#include <algorithm>

namespace {

constexpr float OverflowLimit = 65535.0f; ///< largest value of the 16-bit range

} // namespace

void correctOverflowPixel(CILImage& oImage, int nX, int nY)
{
    const long w = oImage.getWidth();
    const long h = oImage.getHeight();
    if (nX < 0 || nY < 0 || nX >= w || nY >= h)
        return;
    float best = 0.0f;
    bool found = false;
    for (long x = std::max(nX - 1L, 0L); x <= std::min(nX + 1L, w - 1); ++x) {
        for (long y = std::max(nY - 1L, 0L); y <= std::min(nY + 1L, h - 1); ++y) {
            float v = 0.0f;
            if (oImage.getValue(y, x, v) == CILImageBase::PixelOk && v > best && v <= OverflowLimit) {
                best = v;
                found = true;
            }
        }
    }
    oImage.setValue(static_cast<long>(nY), static_cast<long>(nX), found ? best : OverflowLimit);
}
