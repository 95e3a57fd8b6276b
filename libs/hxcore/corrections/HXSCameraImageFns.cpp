// Saturation test, read-bias level, frame averages and re-binning.

#include "hxcore/corrections/HXSCameraImageFns.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSupport_p.h"
#include "CorrectionSeams_p.h"

#include "hxcore/corrections/HXSImgCorrections.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

/// Counts the pixels equal to \a fullScale.
template <typename T>
long countEqual(const CILImage& image, T fullScale)
{
    // T must match the image's pixel type, since the buffer is reinterpreted without a check;
    // isImageSaturated picks the instance from the type it has already tested.
    const T* p = static_cast<const T*>(image.get_data());
    const std::size_t n = static_cast<std::size_t>(image.getWidth()) * static_cast<std::size_t>(image.getHeight());
    long count = 0;
    for (std::size_t i = 0; i < n; ++i)
        count += p[i] == fullScale ? 1 : 0;
    return count;
}

/// True when every frame of the list exists, has pixels and the size of the first.
bool framesUsable(const QList<CILImage*>& frames, int count)
{
    // Only the first count frames are examined, and extra ones are ignored. This test also guards
    // first() and at() below against a list that is too short.
    if (frames.size() < count)
        return false;
    for (int i = 0; i < count; ++i) {
        const CILImage* f = frames.at(i);
        if (!f || !f->hasData() || f->getWidth() != frames.first()->getWidth()
            || f->getHeight() != frames.first()->getHeight())
            return false;
    }
    return true;
}

/// The frame's pixels as unsigned 16-bit values (converted when the frame holds another type).
std::vector<uint16_t> as16Bit(const CILImage& frame)
{
    const std::size_t n = static_cast<std::size_t>(frame.getWidth()) * static_cast<std::size_t>(frame.getHeight());
    if (frame.getDataType() == HXS_DT_UINT16) {
        const auto* p = static_cast<const uint16_t*>(frame.get_data());
        return std::vector<uint16_t>(p, p + n);
    }
    // The conversion runs on a copy, so the caller's frame keeps its own pixel type.
    CILImage copy(frame);
    copy.ChangeType(HXS_DT_UINT16);
    const auto* p = static_cast<const uint16_t*>(copy.get_data());
    // Without pixel data the result is n zeros, so callers can index up to the frame size in
    // either case.
    return p ? std::vector<uint16_t>(p, p + n) : std::vector<uint16_t>(n, 0);
}

} // namespace

// The two results use different thresholds: the flag compares the maximum with nLevel, while the
// percentage counts full-scale pixels only. A 16-bit image with a maximum of 61000 and nLevel
// 60000 is flagged, yet fPercent is 0. On an invalid input neither output is written.
ESTATUS isImageSaturated(CILImage* pImage, bool* pbSaturated, float& fPercent, int nLevel)
{
    if (!pImage || !pImage->hasData())
        return HXS_INVALID_INPUT;
    const HXSDataTypes type = pImage->getDataType();
    if (type != HXS_DT_UINT8 && type != HXS_DT_UINT16)
        return HXS_INVALID_INPUT;
    pImage->RefreshImageStats();
    const bool eight = type == HXS_DT_UINT8;
    const long modulus = eight ? 256 : 65536;
    const long fullScale = modulus - 1;
    // A level of 0 means the full-scale value of the pixel type.
    long level = static_cast<long>(static_cast<unsigned>(nLevel) % static_cast<unsigned>(modulus));
    // The modulo also brings 256 on an 8-bit image, or 65536 on a 16-bit one, to 0 and so to full
    // scale.
    if (level == 0)
        level = fullScale;
    const long maximum = static_cast<long>(pImage->Max()) % modulus;
    if (pbSaturated)
        *pbSaturated = maximum >= level;
    const long count = eight ? countEqual<uint8_t>(*pImage, 255) : countEqual<uint16_t>(*pImage, 65535);
    const double pixels = static_cast<double>(pImage->getWidth()) * static_cast<double>(pImage->getHeight());
    fPercent = static_cast<float>(100.0 * static_cast<double>(count) / pixels);
    return HXS_NO_PROBLEM;
}

// Averages the pixels in the central part of the frame whose values lie within the camera
// section's limits. Works on a copy, so neither the defect fix nor the statistics touch pImage. A
// return of 0 also stands for every failure, including a missing record or camera section.
float HX_CalculateReadBiasLevel(CILImage* pImage, CPLClickInfo* pRecord, bool bFixDefects)
{
    if (!pImage || !pImage->hasData())
        return 0.0f;
    CILImage frame(*pImage);
    frame.RefreshImageStats();
    CPLSection* camera = pRecord ? (*pRecord)[PLConstants::CAMERAINFO_SECTION_KEY] : nullptr;
    if (bFixDefects) {
        const int status = hxcorr::seams::fixCCDDefects(camera, &frame);
        // HXS_ID_NOT_FOUND is tolerated and the frame is used as it is; other errors end the
        // measurement.
        if (status != HXS_NO_PROBLEM && status != HXS_ID_NOT_FOUND)
            return 0.0f;
    }
    if (!camera)
        return 0.0f;
    // If both limits stay 0, no value can be at least 0 and below 0, so the mask stays empty and
    // the result is 0.
    int lower = 0;
    int upper = 0;
    hxcorr::readInt(camera, QStringLiteral("Read Bias Lower Limit"), lower);
    hxcorr::readInt(camera, QStringLiteral("Read Bias Upper Limit"), upper);

    const long w = frame.getWidth();
    const long h = frame.getHeight();
    // The outer tenth on each side is left out. For h = 1024 the rows run from 102 to 921, both
    // included.
    const long rowLo = static_cast<long>(std::floor(0.1 * static_cast<double>(h)));
    const long rowHi = static_cast<long>(std::floor(0.9 * static_cast<double>(h)));
    const long colLo = static_cast<long>(std::floor(0.1 * static_cast<double>(w)));
    const long colHi = static_cast<long>(std::floor(0.9 * static_cast<double>(w)));
    CILImage mask;
    if (!mask.InitWithType(HXS_DT_UINT8, w, h))
        return 0.0f;
    auto* m = static_cast<uint8_t*>(mask.get_data());
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            double v = 0.0;
            // getValue takes the row first, then the column.
            frame.getValue(y, x, v);
            const bool inside = y >= rowLo && y <= rowHi && x >= colLo && x <= colHi;
            // The lower limit is included and the upper one is not: with limits 100 and 200, a
            // pixel of 100 counts and one of 200 doesn't.
            m[y * w + x] = inside && v < upper && v >= lower ? 1 : 0;
        }
    }
    mask.RefreshImageStats();
    tagImageStatsInfo info{};
    if (frame.getImageStats(&info, &mask) != 0 || info.nPixels == 0)
        return 0.0f;
    return static_cast<float>(info.dMean);
}

// On success pResult receives a new image that the caller owns; an image it pointed to before is
// not deleted. On failure pResult is left unchanged.
int HX_CalculateImageAverage(QList<CILImage*>* pImages, CILImage*& pResult)
{
    if (!pImages || pImages->isEmpty() || !framesUsable(*pImages, pImages->size()))
        return HXS_INVALID_POINTER;
    const CILImage* first = pImages->first();
    auto average = std::make_unique<CILImage>();
    if (!average->InitWithType(HXS_DT_FLOAT, first->getWidth(), first->getHeight()))
        return HXS_OUT_OF_MEMORY;
    const std::size_t n = static_cast<std::size_t>(first->getWidth()) * static_cast<std::size_t>(first->getHeight());
    // Sums are kept in double and divided once at the end, so fractions survive: 100 and 101
    // average to 100.5.
    std::vector<double> sum(n, 0.0);
    for (const CILImage* frame : *pImages) {
        const std::vector<uint16_t> v = as16Bit(*frame);
        for (std::size_t i = 0; i < n; ++i)
            sum[i] += v[i];
    }
    auto* out = static_cast<float*>(average->get_data());
    const double frames = static_cast<double>(pImages->size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(sum[i] / frames);
    average->RefreshImageStats();
    pResult = average.release();
    return HXS_SUCCESS;
}

// Uses the first three frames and leaves out, pixel by pixel, a value that disagrees with the
// other two. The caller owns the image returned in pResult, which is set on success only.
int HX_CalculateDarkChargeImageAverage(QList<CILImage*>* pImages, CILImage*& pResult, float fTolerance)
{
    if (!pImages || !framesUsable(*pImages, 3))
        return HXS_INVALID_POINTER;
    const CILImage* first = pImages->first();
    auto average = std::make_unique<CILImage>();
    if (!average->InitWithType(HXS_DT_UINT16, first->getWidth(), first->getHeight()))
        return HXS_OUT_OF_MEMORY;
    const std::vector<uint16_t> a = as16Bit(*pImages->at(0));
    const std::vector<uint16_t> b = as16Bit(*pImages->at(1));
    const std::vector<uint16_t> c = as16Bit(*pImages->at(2));
    auto* out = static_cast<uint16_t*>(average->get_data());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The comparison is strict: a difference equal to fTolerance counts as disagreement, so a
        // tolerance of 0 matches nothing, not even equal values.
        const bool ab = fTolerance > std::fabs(static_cast<float>(a[i]) - static_cast<float>(b[i]));
        const bool bc = fTolerance > std::fabs(static_cast<float>(b[i]) - static_cast<float>(c[i]));
        const bool ac = fTolerance > std::fabs(static_cast<float>(a[i]) - static_cast<float>(c[i]));
        // With tolerance 10, the values 100, 102 and 500 agree only in the first pair, so the
        // weights are 1, 1, 0 and the result is 101. For 100, 108 and 116 both neighbouring pairs
        // agree but the outer one doesn't, which leaves the weights 0, 1, 0 and the middle value
        // 108.
        const bool all = ab && bc && ac;
        const int any = ab || bc || ac ? 1 : 0;
        // A frame counts when the other two agree exactly as much as all three do.
        const int wa = (bc == all ? 1 : 0) * any;
        const int wb = (ac == all ? 1 : 0) * any;
        const int wc = (ab == all ? 1 : 0) * any;
        const int weights = wa + wb + wc;
        // When no pair agrees all weights are 0; the test avoids a division by zero and the pixel
        // keeps its initial value. The division is between integers, so 100, 101 and 101 give 100.
        if (weights > 0)
            out[i] = static_cast<uint16_t>((wa * a[i] + wb * b[i] + wc * c[i]) / weights);
    }
    average->RefreshImageStats();
    pResult = average.release();
    return HXS_SUCCESS;
}

void binnImage(CILImage* pImage, int nWidth, int nHeight)
{
    if (!pImage || !pImage->hasData() || nWidth < 1 || nHeight < 1)
        return;
    pImage->downSample(nWidth, nHeight, IL_RESAMPLE_BILINEAR);
    // Success is judged by the resulting size, not by the status of downSample; resize is the
    // fallback when the requested size was not reached.
    if (pImage->getWidth() != nWidth || pImage->getHeight() != nHeight)
        pImage->resize(nWidth, nHeight, 0.0);
}

ESTATUS doSaturationMapProcessing(CHXSDataset* pDataset, bool bCosmic)
{
    CILImage* map = hxcorr::coreImage(pDataset, HXS_IMAGE_SATURATION_DATA);
    if (!map) {
        hxcorr::logMessage(QStringLiteral("Saturation image instance NULL in Saturation Map processing"), 3);
        return HXS_INVALID_POINTER;
    }
    CILImage* lumin = hxcorr::coreImage(pDataset, HXS_IMAGE_LUMINESCENT);
    if (!lumin || !lumin->hasData())
        return HXS_INVALID_POINTER;
    *map = *lumin;
    // The cosmic correction runs on the map's copy, so the pixels of the luminescent image stay as
    // they are.
    if (bCosmic)
        doCosmicCorrection(map);

    // The map shows the pixels that the saturation warning counts: those at or above the level
    // the warning reads.
    const float level = hxcorr::saturationLevel(hxcorr::record(pDataset));
    CILImage mask;
    // If no mask can be made, the map remains the plain copy of the luminescent image.
    if (hxcorr::thresholdAtOrAbove(*map, level, mask)) {
        // Starting from a copy of the mask gives the buffer the right dimensions; converting it to
        // the map's type makes the byte counts equal, which the memcpy below relies on.
        CILImage saturated(mask);
        if (saturated.ChangeType(map->getDataType()) && saturated.selectImageByMask(mask, *map) == 0
            && saturated.getDataSize() == map->getDataSize()) {
            std::memcpy(map->get_data(), saturated.get_data(), map->getDataSize());
            hxcorr::pixelsWritten(*map);
        }
    }
    // The range must be set before the palette is copied to the map, so that both images are shown
    // on the same scale.
    lumin->getPalette()->SetImageMinMax(1.0, 65535.0);
    lumin->setGLBufferDirty();
    map->setPalette(*lumin->getPalette());
    return HXS_NO_PROBLEM;
}
