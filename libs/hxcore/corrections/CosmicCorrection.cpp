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
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#if HXCORR_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace {

constexpr float CosmicOffset = 20.0f;  ///< added to |median| so that dark pixels are not flagged
constexpr float CosmicRatio = 1.3f;    ///< value / (|median| + offset) above this is a hit

inline float median3(float a, float b, float c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

/// Sorts the columns [first, last) of three rows: \a lo, \a mid and \a hi receive the minimum,
/// median and maximum of each column.
void sortColumnsPlain(const float* above, const float* here, const float* below, float* lo, float* mid, float* hi,
                      std::size_t first, std::size_t last)
{
    for (std::size_t x = first; x < last; ++x) {
        const float a = above[x], b = here[x], c = below[x];
        lo[x] = std::min(std::min(a, b), c);
        hi[x] = std::max(std::max(a, b), c);
        mid[x] = median3(a, b, c);
    }
}

/// Writes pixels [first, last) of the corrected row from the sorted columns. The median of nine
/// values is taken from the column-sorted triples: the median of the largest column minimum, the
/// median of the column medians and the smallest column maximum.
void replaceHitsPlain(const float* here, const float* lo, const float* mid, const float* hi, float* out,
                      std::size_t first, std::size_t last)
{
    for (std::size_t x = first; x < last; ++x) {
        const float maxOfMins = std::max(std::max(lo[x], lo[x + 1]), lo[x + 2]);
        const float minOfMaxs = std::min(std::min(hi[x], hi[x + 1]), hi[x + 2]);
        const float median = median3(median3(mid[x], mid[x + 1], mid[x + 2]), maxOfMins, minOfMaxs);
        // The ratio is formed in single precision, as the float images of the comparison hold it.
        const float v = here[x + 1];
        const float ratio = v / (std::fabs(median) + CosmicOffset);
        out[x] = ratio > CosmicRatio ? median : v;
    }
}

/// Corrects one row: \a above, \a here and \a below are the original rows with one replicated pixel
/// at either end (\a width + 2 values), \a lo, \a mid and \a hi scratch for the sorted columns.
void correctRowPlain(const float* above, const float* here, const float* below, float* lo, float* mid, float* hi,
                     float* out, std::size_t width)
{
    sortColumnsPlain(above, here, below, lo, mid, hi, 0, width + 2);
    replaceHitsPlain(here, lo, mid, hi, out, 0, width);
}

#if HXCORR_HAVE_AVX2_KERNELS
// std::min(a, b) is b < a ? b : a and std::max(a, b) is a < b ? b : a: the vector forms below take
// the operands in the order that gives the same result, NaN included.
__attribute__((target("avx2"))) inline __m256 min8(__m256 a, __m256 b) { return _mm256_min_ps(b, a); }
__attribute__((target("avx2"))) inline __m256 max8(__m256 a, __m256 b) { return _mm256_max_ps(b, a); }
__attribute__((target("avx2"))) inline __m256 median8(__m256 a, __m256 b, __m256 c)
{
    return max8(min8(a, b), min8(max8(a, b), c));
}

/// correctRowPlain eight pixels at a time, with the same operations in the same order.
__attribute__((target("avx2"))) void correctRowAvx2(const float* above, const float* here, const float* below,
                                                     float* lo, float* mid, float* hi, float* out, std::size_t width)
{
    std::size_t x = 0;
    for (; x + 8 <= width + 2; x += 8) {
        const __m256 a = _mm256_loadu_ps(above + x), b = _mm256_loadu_ps(here + x), c = _mm256_loadu_ps(below + x);
        _mm256_storeu_ps(lo + x, min8(min8(a, b), c));
        _mm256_storeu_ps(hi + x, max8(max8(a, b), c));
        _mm256_storeu_ps(mid + x, median8(a, b, c));
    }
    sortColumnsPlain(above, here, below, lo, mid, hi, x, width + 2);
    const __m256 offset = _mm256_set1_ps(CosmicOffset);
    const __m256 limit = _mm256_set1_ps(CosmicRatio);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    for (x = 0; x + 8 <= width; x += 8) {
        const __m256 maxOfMins = max8(max8(_mm256_loadu_ps(lo + x), _mm256_loadu_ps(lo + x + 1)), _mm256_loadu_ps(lo + x + 2));
        const __m256 minOfMaxs = min8(min8(_mm256_loadu_ps(hi + x), _mm256_loadu_ps(hi + x + 1)), _mm256_loadu_ps(hi + x + 2));
        const __m256 median = median8(
            median8(_mm256_loadu_ps(mid + x), _mm256_loadu_ps(mid + x + 1), _mm256_loadu_ps(mid + x + 2)), maxOfMins,
            minOfMaxs);
        const __m256 v = _mm256_loadu_ps(here + x + 1);
        const __m256 ratio = _mm256_div_ps(v, _mm256_add_ps(_mm256_and_ps(median, magnitude), offset));
        _mm256_storeu_ps(out + x, _mm256_blendv_ps(v, median, _mm256_cmp_ps(ratio, limit, _CMP_GT_OQ)));
    }
    replaceHitsPlain(here, lo, mid, hi, out, x, width);
}
#endif

void correctRow(const float* above, const float* here, const float* below, float* lo, float* mid, float* hi,
                float* out, std::size_t width)
{
#if HXCORR_HAVE_AVX2_KERNELS
    if (hxcorr::hasAvx2()) {
        correctRowAvx2(above, here, below, lo, mid, hi, out, width);
        return;
    }
#endif
    correctRowPlain(above, here, below, lo, mid, hi, out, width);
}

/// Floats of the scratch of one band of replaceHits for rows of \a w pixels: three original rows
/// with one replicated pixel at either end, the sorted columns and the corrected row.
inline std::size_t bandScratchFloats(std::size_t w)
{
    return 6 * (w + 2) + w;
}

/// Replaces the hits of rows [y0, y1) of an image in place by the median of their 3 x 3
/// neighbourhood (edge pixels replicated outside the image), reading the original values from a
/// window of three rows in single precision. \a before and \a after are copies of the original
/// rows y0 - 1 and y1 (clamped to the image), which a neighbouring band may already have
/// corrected; \a scratch holds bandScratchFloats(width) floats. 8- and 16-bit pixels are exact in
/// single precision, and every corrected value is one of the original ones (the pixel or a median
/// of nine), so they are written back exactly.
template <typename T>
void replaceHitsInBand(T* pixels, long width, long height, long y0, long y1, const T* before, const T* after,
                       float* scratch)
{
    const std::size_t w = static_cast<std::size_t>(width);
    float* above = scratch;
    float* here = above + (w + 2);
    float* below = here + (w + 2);
    float* lo = below + (w + 2);
    float* mid = lo + (w + 2);
    float* hi = mid + (w + 2);
    float* out = hi + (w + 2);
    auto load = [&](long y, float* row) {
        const T* src = y < y0 ? before
                     : y >= y1 ? after
                               : pixels + static_cast<std::size_t>(std::clamp(y, 0L, height - 1)) * w;
        for (std::size_t x = 0; x < w; ++x)
            row[x + 1] = static_cast<float>(src[x]);
        row[0] = row[1];
        row[w + 1] = row[w];
    };
    load(y0 - 1, above);
    load(y0, here);
    for (long y = y0; y < y1; ++y) {
        load(y + 1, below);
        T* target = pixels + static_cast<std::size_t>(y) * w;
        if constexpr (std::is_same_v<T, float>) {
            correctRow(above, here, below, lo, mid, hi, target, w);
        } else {
            correctRow(above, here, below, lo, mid, hi, out, w);
            for (std::size_t x = 0; x < w; ++x)
                target[x] = static_cast<T>(out[x]);
        }
        std::swap(above, here);
        std::swap(here, below);
    }
}

/// Replaces the hits of an image in place; a large image in bands of rows, on the worker threads
/// (the result depends neither on the banding nor on the threads). All memory is taken before
/// the first pixel is written: without memory it throws std::bad_alloc with the image unchanged.
template <typename T>
void replaceHits(T* pixels, long width, long height)
{
    const std::size_t w = static_cast<std::size_t>(width);
    const long bandRows = width * height >= hxcorr::ParallelPixels ? 32 : height;
    const long bands = (height + bandRows - 1) / bandRows;
    // The original rows just outside every band, taken before any band is corrected.
    std::vector<T> edges(2 * static_cast<std::size_t>(bands) * w);
    std::vector<float> scratch(static_cast<std::size_t>(bands) * bandScratchFloats(w));
    for (long b = 0; b < bands; ++b) {
        const long y0 = b * bandRows, y1 = std::min(height, y0 + bandRows);
        const T* first = pixels + static_cast<std::size_t>(std::max(y0 - 1, 0L)) * w;
        const T* last = pixels + static_cast<std::size_t>(std::min(y1, height - 1)) * w;
        std::copy(first, first + w, edges.data() + 2 * static_cast<std::size_t>(b) * w);
        std::copy(last, last + w, edges.data() + (2 * static_cast<std::size_t>(b) + 1) * w);
    }
    hxcorr::forRuns(bands, 1, width * height, [&](long first, long last) {
        for (long b = first; b < last; ++b) {
            const long y0 = b * bandRows, y1 = std::min(height, y0 + bandRows);
            replaceHitsInBand(pixels, width, height, y0, y1, edges.data() + 2 * static_cast<std::size_t>(b) * w,
                              edges.data() + (2 * static_cast<std::size_t>(b) + 1) * w,
                              scratch.data() + static_cast<std::size_t>(b) * bandScratchFloats(w));
        }
    });
}

} // namespace

int doCosmicCorrection(CILImage* pImage)
{
    if (!pImage || !pImage->hasData())
        return HXS_INVALID_POINTER;
    const HXSDataTypes type = pImage->getDataType();
    const long width = pImage->getWidth();
    const long height = pImage->getHeight();

    // Float, 8- and 16-bit images are corrected in place (a failure leaves them as they were: the
    // image may be shared with other datasets).
    try {
        switch (type) {
        case HXS_DT_FLOAT:
            replaceHits(static_cast<float*>(pImage->get_data()), width, height);
            hxcorr::pixelsWritten(*pImage);
            return HXS_NO_PROBLEM;
        case HXS_DT_UINT16:
            replaceHits(static_cast<uint16_t*>(pImage->get_data()), width, height);
            hxcorr::pixelsWritten(*pImage);
            return HXS_NO_PROBLEM;
        case HXS_DT_UINT8:
            replaceHits(static_cast<uint8_t*>(pImage->get_data()), width, height);
            hxcorr::pixelsWritten(*pImage);
            return HXS_NO_PROBLEM;
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        return HXS_OUT_OF_MEMORY;
    }

    // Images of other types are corrected in a float copy and written back in their own type.
    CILImage work = *pImage;
    if (!work.hasData() || !work.ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    try {
        replaceHits(static_cast<float*>(work.get_data()), work.getWidth(), work.getHeight());
    } catch (const std::bad_alloc&) {
        return HXS_OUT_OF_MEMORY;
    }

    if (!work.ChangeType(type) || work.getDataSize() != pImage->getDataSize())
        return HXS_OUT_OF_MEMORY;
    std::memcpy(pImage->get_data(), work.get_data(), pImage->getDataSize());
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
