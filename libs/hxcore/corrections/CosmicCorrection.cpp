// Cosmic-ray correction: single-pixel hits replaced by the median of their neighbourhood.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "hximage/CILImage.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr float CosmicOffset = 20.0f;  ///< added to |median| so that dark pixels are not flagged
constexpr float CosmicRatio = 1.3f;    ///< value / (|median| + offset) above this is a hit

} // namespace

int doCosmicCorrection(CILImage* pImage)
{
    if (!pImage || !pImage->hasData())
        return HXS_INVALID_POINTER;
    const HXSDataTypes type = pImage->getDataType();
    if (!pImage->ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;

    CILImage median(*pImage);
    if (!median.hasData())
        return HXS_OUT_OF_MEMORY;
    if (median.medianFilter(3) != 0)
        return HXS_OUT_OF_MEMORY;

    // One pass: a pixel whose ratio to (|median| + 20) lies above 1.3 takes the median. The ratio is
    // formed in single precision, as the float images of the comparison hold it.
    float* p = static_cast<float*>(pImage->get_data());
    const float* m = static_cast<const float*>(median.get_data());
    const std::size_t n = static_cast<std::size_t>(pImage->getWidth()) * static_cast<std::size_t>(pImage->getHeight());
    for (std::size_t i = 0; i < n; ++i) {
        const float ratio = p[i] / (std::fabs(m[i]) + CosmicOffset);
        p[i] = ratio > CosmicRatio ? m[i] : p[i];
    }
    pImage->RefreshImageStats();

    if (type != HXS_DT_FLOAT && !pImage->ChangeType(type))
        return HXS_OUT_OF_MEMORY;
    return HXS_NO_PROBLEM;
}
