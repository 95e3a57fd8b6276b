// Cosmic-ray correction: single-pixel hits replaced by the median of their neighbourhood.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr float CosmicOffset = 20.0f;  ///< added to |median| so that dark pixels are not flagged
constexpr float CosmicRatio = 1.3f;    ///< value / (|median| + offset) above this is a hit

inline float median3(float a, float b, float c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

/// Replaces the hits of a float image in place by the median of their 3 x 3 neighbourhood (edge
/// pixels replicated outside the image), reading the original values from a window of three rows.
/// The median of nine values is taken from the column-sorted triples: the median of the largest
/// column minimum, the median of the column medians and the smallest column maximum.
void replaceHits(float* pixels, long width, long height)
{
    const std::size_t w = static_cast<std::size_t>(width);
    // Three original rows with one replicated pixel at either end, and the sorted columns.
    std::vector<float> rows(3 * (w + 2)), lo(w + 2), mid(w + 2), hi(w + 2);
    auto load = [&](long y, float* row) {
        const float* src = pixels + static_cast<std::size_t>(std::clamp(y, 0L, height - 1)) * w;
        std::copy(src, src + w, row + 1);
        row[0] = src[0];
        row[w + 1] = src[w - 1];
    };
    float* above = rows.data();
    float* here = above + (w + 2);
    float* below = here + (w + 2);
    load(-1, above);
    load(0, here);
    for (long y = 0; y < height; ++y) {
        load(y + 1, below);
        for (std::size_t x = 0; x < w + 2; ++x) {
            const float a = above[x], b = here[x], c = below[x];
            lo[x] = std::min(std::min(a, b), c);
            hi[x] = std::max(std::max(a, b), c);
            mid[x] = median3(a, b, c);
        }
        float* out = pixels + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x) {
            const float maxOfMins = std::max(std::max(lo[x], lo[x + 1]), lo[x + 2]);
            const float minOfMaxs = std::min(std::min(hi[x], hi[x + 1]), hi[x + 2]);
            const float median = median3(median3(mid[x], mid[x + 1], mid[x + 2]), maxOfMins, minOfMaxs);
            // The ratio is formed in single precision, as the float images of the comparison hold it.
            const float v = here[x + 1];
            const float ratio = v / (std::fabs(median) + CosmicOffset);
            out[x] = ratio > CosmicRatio ? median : v;
        }
        std::swap(above, here);
        std::swap(here, below);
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
    try {
        replaceHits(static_cast<float*>(work.get_data()), work.getWidth(), work.getHeight());
    } catch (const std::bad_alloc&) {
        return HXS_OUT_OF_MEMORY;
    }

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
