// Background subtraction: the dark-charge or read-bias-only image, rescaled, resampled and offset.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSeams_p.h"
#include "CorrectionSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include <cstddef>
#include <cstdint>

namespace {

/// Subtracts the background \a q, scaled and offset, from the float pixels \a p: the background in
/// float, times \a scale, in float, plus \a offset, in float. Built for the wider vector units too.
template <typename T>
HXCORR_VECTOR_CLONES void subtractScaled(float* p, const T* q, std::size_t n, double scale, double offset)
{
    for (std::size_t i = 0; i < n; ++i) {
        const float scaled = static_cast<float>(static_cast<float>(q[i]) * scale);
        p[i] -= static_cast<float>(scaled + offset);
    }
}

} // namespace

CILImage* HX_getBestBackgroundImage(CHXSDataset* pDataset, int* pnKind)
{
    if (pnKind)
        *pnKind = -1;
    if (hxcorr::hasLoadedImage(pDataset, HXS_IMAGE_DARKCHARGE)) {
        if (pnKind)
            *pnKind = 1;
        return hxcorr::coreImage(pDataset, HXS_IMAGE_DARKCHARGE);
    }
    if (hxcorr::hasLoadedImage(pDataset, HXS_IMAGE_READBIASONLY)) {
        if (pnKind)
            *pnKind = 0;
        return hxcorr::coreImage(pDataset, HXS_IMAGE_READBIASONLY);
    }
    return nullptr;
}

int doBackgroundSubtraction(CHXSDataset* pDataset, CILImage* pImage)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    if (!pImage && hxcorr::luminFlagSet(pDataset, hxcorr::BackgroundCorrectedKey))
        return HXS_NO_PROBLEM;
    int kind = -1;
    CILImage* best = HX_getBestBackgroundImage(pDataset, &kind);
    if (!best || !best->hasData())
        return HXS_INVALID_POINTER;
    CILImage* target = pImage ? pImage : hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
    if (!target || !target->hasData())
        return HXS_INVALID_POINTER;
    CPLClickInfo* record = hxcorr::record(pDataset);
    const QString bkgSection =
        HXSGlobalConstants::g_strImageSections[kind == 1 ? HXS_IMAGE_DARKCHARGE : HXS_IMAGE_READBIASONLY];

    int multiplier = 0;
    hxcorr::readInt(record, bkgSection, QStringLiteral("Data Multiplier"), multiplier);
    if (multiplier == 0)
        multiplier = 10;

    double offset = 0.0;
    double lumBias = 0.0;
    hxcorr::readNumber(record, PLConstants::LUMINESCENT_IMAGE_SECTION, QStringLiteral("Read Bias Level"), lumBias);
    if (lumBias != 0.0) {
        float measured = 0.0f;
        hxcorr::seams::measureReadBias(*record, hxcorr::coreImage(pDataset, HXS_IMAGE_READBIAS), &measured);
        offset = measured == 0.0f ? 0.0 : lumBias - measured;
    }

    double b = 0.0;
    hxcorr::readNumber(record, bkgSection, QStringLiteral("Binning Factor"), b);
    const double t = hxcorr::luminBinning(record, *target);
    if (b == 0.0)
        b = t;

    const int w = static_cast<int>(target->getWidth());
    const int h = static_cast<int>(target->getHeight());
    // Resampling works on a float copy; at equal binning the background is read as it is.
    CILImage resampled;
    const CILImage* background = best;
    if (t != b) {
        resampled = *best;
        if (!resampled.ChangeType(HXS_DT_FLOAT))
            return HXS_OUT_OF_MEMORY;
        const int status = t / b > 1.0 ? resampled.downSample(w, h, IL_RESAMPLE_SUM)
                                       : resampled.upSample(w, h, IL_RESAMPLE_BILINEAR);
        if (status == HXS_OUT_OF_MEMORY)
            return HXS_OUT_OF_MEMORY;
        background = &resampled;
    }
    // A background that does not cover the image exactly would be left unsubtracted silently.
    if (background->getWidth() != w || background->getHeight() != h) {
        hxcorr::logMessage(QStringLiteral("The background image does not match the size of the luminescent image "
                                          "of %1; it was not subtracted.")
                               .arg(pDataset->getClickNumber()),
                           3);
        return HXS_INVALID_INPUT;
    }
    if (!target->ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;

    // The background in float, scaled by 1 / M and offset, is subtracted pixel by pixel.
    const double scale = 1.0 / multiplier;
    float* p = static_cast<float*>(target->get_data());
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Pixels are independent: a large image is subtracted in runs on the worker threads.
    auto subtract = [&](const auto* q) {
        hxcorr::forRuns(static_cast<long>(n), 64 * 1024, static_cast<long>(n), [&](long first, long last) {
            subtractScaled(p + first, q + first, static_cast<std::size_t>(last - first), scale, offset);
        });
    };
    switch (background->getDataType()) {
    case HXS_DT_UINT8: subtract(static_cast<const uint8_t*>(background->get_data())); break;
    case HXS_DT_UINT16: subtract(static_cast<const uint16_t*>(background->get_data())); break;
    case HXS_DT_FLOAT: subtract(static_cast<const float*>(background->get_data())); break;
    default: {
        CILImage converted(*background);
        if (!converted.ChangeType(HXS_DT_FLOAT))
            return HXS_OUT_OF_MEMORY;
        subtract(static_cast<const float*>(converted.get_data()));
        break;
    }
    }
    hxcorr::pixelsWritten(*target);

    if (!pImage)
        hxcorr::setLuminFlag(pDataset, hxcorr::BackgroundCorrectedKey, true);
    return HXS_NO_PROBLEM;
}
