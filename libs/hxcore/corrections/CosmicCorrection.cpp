// Cosmic-ray correction: single-pixel hits replaced by the median of their neighbourhood.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

constexpr float CosmicOffset = 20.0f;  ///< added to |median| so that dark pixels are not flagged
constexpr float CosmicRatio = 1.3f;    ///< value / (|median| + offset) above this is a hit

/// Replaces the hits of a float image in place by its median image.
void replaceHits(CILImage& image, const CILImage& median)
{
    float* p = static_cast<float*>(image.get_data());
    const float* m = static_cast<const float*>(median.get_data());
    const std::size_t n = static_cast<std::size_t>(image.getWidth()) * static_cast<std::size_t>(image.getHeight());
    // The ratio is formed in single precision, as the float images of the comparison hold it.
    for (std::size_t i = 0; i < n; ++i) {
        const float ratio = p[i] / (std::fabs(m[i]) + CosmicOffset);
        p[i] = ratio > CosmicRatio ? m[i] : p[i];
    }
}

} // namespace

int doCosmicCorrection(CILImage* pImage)
{
    if (!pImage || !pImage->hasData())
        return HXS_INVALID_POINTER;
    const HXSDataTypes type = pImage->getDataType();

    // Images of other types are corrected in a float copy and written back in their own type, so
    // that a failure leaves the image exactly as it was (it may be shared with other datasets).
    CILImage floatCopy;
    if (type != HXS_DT_FLOAT) {
        floatCopy = *pImage;
        if (!floatCopy.hasData() || !floatCopy.ChangeType(HXS_DT_FLOAT))
            return HXS_OUT_OF_MEMORY;
    }
    CILImage& work = type == HXS_DT_FLOAT ? *pImage : floatCopy;
    CILImage median(work);
    if (!median.hasData() || median.medianFilter(3) != 0)
        return HXS_OUT_OF_MEMORY;
    replaceHits(work, median);

    if (type != HXS_DT_FLOAT) {
        if (!work.ChangeType(type) || work.getDataSize() != pImage->getDataSize())
            return HXS_OUT_OF_MEMORY;
        std::memcpy(pImage->get_data(), work.get_data(), pImage->getDataSize());
    }
    hxcorr::pixelsWritten(*pImage);
    return HXS_NO_PROBLEM;
}

int doCosmicCorrection(CHXSDataset* pDataset)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    if (hxcorr::luminFlagSet(pDataset, hxcorr::CosmicCorrectedKey))
        return HXS_NO_PROBLEM;
    const int status = doCosmicCorrection(hxcorr::ensureWorkingImage(pDataset));
    if (status != HXS_NO_PROBLEM)
        return status;
    hxcorr::setLuminFlag(pDataset, hxcorr::CosmicCorrectedKey, true);
    return HXS_NO_PROBLEM;
}

int doCosmicCorrectionOnPhotograph(CHXSDataset* pDataset)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    CPLSection* photo = hxcorr::section(pDataset, PLConstants::PHOTOGRAPH_IMAGE_SECTION);
    if (!pDataset->IsKineticData() && photo) {
        int done = 0;
        photo->getValue(hxcorr::CosmicCorrectedKey, &done);
        if (done != 0)
            return HXS_NO_PROBLEM;
    }
    const int status = doCosmicCorrection(hxcorr::coreImage(pDataset, HXS_IMAGE_PHOTOGRAPHIC));
    if (status != HXS_NO_PROBLEM)
        return status;
    if (photo)
        photo->addKeyValue(hxcorr::CosmicCorrectedKey, QStringLiteral("1"));
    return HXS_NO_PROBLEM;
}

int applyCosmicCorrection(bool bApply, CHXSDataset* pDataset)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    if (bApply)
        return doCosmicCorrection(pDataset);
    hxcorr::resetWorkingImage(pDataset);
    return HXS_NO_PROBLEM;
}
