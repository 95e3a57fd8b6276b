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
#include <memory>
#include <new>
#include <type_traits>

#if HXCORR_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace {

constexpr float CosmicOffset = 20.0f;  ///< added to |median| so that dark pixels are not flagged
constexpr float CosmicRatio = 1.3f;    ///< value / (|median| + offset) above this is a hit
/// A value at most this times |median| + offset (rounded in single precision) is no hit: the
/// quotient is then at most 1.25 (1 + 2^-24), whose rounding stays below CosmicRatio. The vector
/// kernels divide only where a pixel of the group lies above it.
constexpr float CosmicBound = 1.25f;

template <typename R>
inline R median3(R a, R b, R c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

/// Sorts the columns [first, last) of three rows: \a lo, \a mid and \a hi receive the minimum,
/// median and maximum of each column. Rows of float, or of 16-bit pixels (whose order is that of
/// their float values, so the same pixels are picked).
template <typename R>
void sortColumnsPlain(const R* above, const R* here, const R* below, R* lo, R* mid, R* hi, std::size_t first,
                      std::size_t last)
{
    for (std::size_t x = first; x < last; ++x) {
        const R a = above[x], b = here[x], c = below[x];
        lo[x] = std::min(std::min(a, b), c);
        hi[x] = std::max(std::max(a, b), c);
        mid[x] = median3(a, b, c);
    }
}

/// Writes pixels [first, last) of the corrected row from the sorted columns. The median of nine
/// values is taken from the column-sorted triples: the median of the largest column minimum, the
/// median of the column medians and the smallest column maximum.
template <typename R>
void replaceHitsPlain(const R* here, const R* lo, const R* mid, const R* hi, R* out, std::size_t first,
                      std::size_t last)
{
    for (std::size_t x = first; x < last; ++x) {
        const R maxOfMins = std::max(std::max(lo[x], lo[x + 1]), lo[x + 2]);
        const R minOfMaxs = std::min(std::min(hi[x], hi[x + 1]), hi[x + 2]);
        const R median = median3(median3(mid[x], mid[x + 1], mid[x + 2]), maxOfMins, minOfMaxs);
        // The ratio is formed in single precision, as the float images of the comparison hold it
        // (16-bit values are exact in it).
        const float v = static_cast<float>(here[x + 1]);
        const float ratio = v / (std::fabs(static_cast<float>(median)) + CosmicOffset);
        out[x] = ratio > CosmicRatio ? median : here[x + 1];
    }
}

/// Corrects one row: \a above, \a here and \a below are the original rows with one replicated pixel
/// at either end (\a width + 2 values), \a lo, \a mid and \a hi scratch for the sorted columns.
template <typename R>
void correctRowPlain(const R* above, const R* here, const R* below, R* lo, R* mid, R* hi, R* out,
                     std::size_t width)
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
    const __m256 bound = _mm256_set1_ps(CosmicBound);
    for (x = 0; x + 8 <= width; x += 8) {
        const __m256 maxOfMins = max8(max8(_mm256_loadu_ps(lo + x), _mm256_loadu_ps(lo + x + 1)), _mm256_loadu_ps(lo + x + 2));
        const __m256 minOfMaxs = min8(min8(_mm256_loadu_ps(hi + x), _mm256_loadu_ps(hi + x + 1)), _mm256_loadu_ps(hi + x + 2));
        const __m256 median = median8(
            median8(_mm256_loadu_ps(mid + x), _mm256_loadu_ps(mid + x + 1), _mm256_loadu_ps(mid + x + 2)), maxOfMins,
            minOfMaxs);
        const __m256 v = _mm256_loadu_ps(here + x + 1);
        const __m256 divisor = _mm256_add_ps(_mm256_and_ps(median, magnitude), offset);
        if (_mm256_movemask_ps(_mm256_cmp_ps(v, _mm256_mul_ps(divisor, bound), _CMP_GT_OQ)) == 0) {
            _mm256_storeu_ps(out + x, v);
            continue;
        }
        const __m256 ratio = _mm256_div_ps(v, divisor);
        _mm256_storeu_ps(out + x, _mm256_blendv_ps(v, median, _mm256_cmp_ps(ratio, limit, _CMP_GT_OQ)));
    }
    replaceHitsPlain(here, lo, mid, hi, out, x, width);
}

__attribute__((target("avx2"))) inline __m256i median16(__m256i a, __m256i b, __m256i c)
{
    return _mm256_max_epu16(_mm256_min_epu16(a, b), _mm256_min_epu16(_mm256_max_epu16(a, b), c));
}
__attribute__((target("avx2"))) inline __m128i median16(__m128i a, __m128i b, __m128i c)
{
    return _mm_max_epu16(_mm_min_epu16(a, b), _mm_min_epu16(_mm_max_epu16(a, b), c));
}

__attribute__((target("avx2"))) inline __m256i load16(const uint16_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void store16(uint16_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
__attribute__((target("avx2"))) inline __m128i load8(const uint16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

/// correctRowPlain of 16-bit rows: the columns sorted sixteen pixels at a time in 16-bit lanes (the
/// order of whole numbers, as in float), the ratio of eight pixels at a time in single precision
/// from their exact float values, so that every pixel gets the value of the float rule.
__attribute__((target("avx2"))) void correctRowAvx2(const uint16_t* above, const uint16_t* here,
                                                     const uint16_t* below, uint16_t* lo, uint16_t* mid, uint16_t* hi,
                                                     uint16_t* out, std::size_t width)
{
    std::size_t x = 0;
    for (; x + 16 <= width + 2; x += 16) {
        const __m256i a = load16(above + x), b = load16(here + x), c = load16(below + x);
        store16(lo + x, _mm256_min_epu16(_mm256_min_epu16(a, b), c));
        store16(hi + x, _mm256_max_epu16(_mm256_max_epu16(a, b), c));
        store16(mid + x, median16(a, b, c));
    }
    sortColumnsPlain(above, here, below, lo, mid, hi, x, width + 2);
    const __m256 offset = _mm256_set1_ps(CosmicOffset);
    const __m256 limit = _mm256_set1_ps(CosmicRatio);
    const __m256 bound = _mm256_set1_ps(CosmicBound);
    for (x = 0; x + 8 <= width; x += 8) {
        const __m128i maxOfMins = _mm_max_epu16(_mm_max_epu16(load8(lo + x), load8(lo + x + 1)), load8(lo + x + 2));
        const __m128i minOfMaxs = _mm_min_epu16(_mm_min_epu16(load8(hi + x), load8(hi + x + 1)), load8(hi + x + 2));
        const __m128i median =
            median16(median16(load8(mid + x), load8(mid + x + 1), load8(mid + x + 2)), maxOfMins, minOfMaxs);
        const __m128i value = load8(here + x + 1);
        const __m256i median32 = _mm256_cvtepu16_epi32(median);
        const __m256i value32 = _mm256_cvtepu16_epi32(value);
        const __m256 v = _mm256_cvtepi32_ps(value32);
        const __m256 divisor = _mm256_add_ps(_mm256_cvtepi32_ps(median32), offset);
        if (_mm256_movemask_ps(_mm256_cmp_ps(v, _mm256_mul_ps(divisor, bound), _CMP_GT_OQ)) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), value);
            continue;
        }
        const __m256 ratio = _mm256_div_ps(v, divisor);
        const __m256i hit = _mm256_castps_si256(_mm256_cmp_ps(ratio, limit, _CMP_GT_OQ));
        const __m256i chosen = _mm256_blendv_epi8(value32, median32, hit);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi32(_mm256_castsi256_si128(chosen), _mm256_extracti128_si256(chosen, 1)));
    }
    replaceHitsPlain(here, lo, mid, hi, out, x, width);
}
#endif

template <typename R>
void correctRow(const R* above, const R* here, const R* below, R* lo, R* mid, R* hi, R* out, std::size_t width)
{
#if HXCORR_HAVE_AVX2_KERNELS
    if (hxcorr::hasAvx2()) {
        correctRowAvx2(above, here, below, lo, mid, hi, out, width);
        return;
    }
#endif
    correctRowPlain(above, here, below, lo, mid, hi, out, width);
}

/// The values of the rows of replaceHitsInBand: 16-bit pixels stay 16-bit (their order and their
/// float values are exact), others are read in single precision.
template <typename T>
using RowValue = std::conditional_t<std::is_same_v<T, uint16_t>, uint16_t, float>;

/// Values of the scratch of one band of replaceHits for rows of \a w pixels: three original rows
/// with one replicated pixel at either end, the sorted columns and the corrected row.
inline std::size_t bandScratchValues(std::size_t w)
{
    return 6 * (w + 2) + w;
}

/// Replaces the hits of rows [y0, y1) of an image in place by the median of their 3 x 3
/// neighbourhood (edge pixels replicated outside the image), reading the original values from a
/// window of three rows. \a before and \a after are copies of the original rows y0 - 1 and y1
/// (clamped to the image), which a neighbouring band may already have corrected; \a scratch holds
/// bandScratchValues(width) values. 8- and 16-bit pixels are exact in single precision, and every
/// corrected value is one of the original ones (the pixel or a median of nine), so they are
/// written back exactly; float and 16-bit rows are written straight into the image.
template <typename T>
void replaceHitsInBand(T* pixels, long width, long height, long y0, long y1, const T* before, const T* after,
                       RowValue<T>* scratch)
{
    using R = RowValue<T>;
    const std::size_t w = static_cast<std::size_t>(width);
    R* above = scratch;
    R* here = above + (w + 2);
    R* below = here + (w + 2);
    R* lo = below + (w + 2);
    R* mid = lo + (w + 2);
    R* hi = mid + (w + 2);
    R* out = hi + (w + 2);
    auto load = [&](long y, R* row) {
        const T* src = y < y0 ? before
                     : y >= y1 ? after
                               : pixels + static_cast<std::size_t>(std::clamp(y, 0L, height - 1)) * w;
        std::copy(src, src + w, row + 1);
        row[0] = row[1];
        row[w + 1] = row[w];
    };
    load(y0 - 1, above);
    load(y0, here);
    for (long y = y0; y < y1; ++y) {
        load(y + 1, below);
        T* target = pixels + static_cast<std::size_t>(y) * w;
        if constexpr (std::is_same_v<T, R>) {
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
    // The original rows just outside every band, taken before any band is corrected, and the
    // scratch of every band. Every value of both is written before it is read: neither is zeroed.
    const std::unique_ptr<T[]> edgeRows(new T[2 * static_cast<std::size_t>(bands) * w]);
    const std::unique_ptr<RowValue<T>[]> bandScratch(new RowValue<T>[static_cast<std::size_t>(bands) * bandScratchValues(w)]);
    T* const edges = edgeRows.get();
    RowValue<T>* const scratch = bandScratch.get();
    for (long b = 0; b < bands; ++b) {
        const long y0 = b * bandRows, y1 = std::min(height, y0 + bandRows);
        const T* first = pixels + static_cast<std::size_t>(std::max(y0 - 1, 0L)) * w;
        const T* last = pixels + static_cast<std::size_t>(std::min(y1, height - 1)) * w;
        std::copy(first, first + w, edges + 2 * static_cast<std::size_t>(b) * w);
        std::copy(last, last + w, edges + (2 * static_cast<std::size_t>(b) + 1) * w);
    }
    hxcorr::forRuns(bands, 1, width * height, [&](long first, long last) {
        for (long b = first; b < last; ++b) {
            const long y0 = b * bandRows, y1 = std::min(height, y0 + bandRows);
            replaceHitsInBand(pixels, width, height, y0, y1, edges + 2 * static_cast<std::size_t>(b) * w,
                              edges + (2 * static_cast<std::size_t>(b) + 1) * w,
                              scratch + static_cast<std::size_t>(b) * bandScratchValues(w));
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
