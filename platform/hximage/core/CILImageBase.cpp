// Pixel storage, type conversion, flags, statistics mask and the statistics cache of an image.

#include "hximage/CILImageBase.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILROIObject.h"

#include "core/PixelBuffer_p.h"
#include "core/PixelDispatch_p.h"
#include "core/WideKernels_p.h"
#include "parallel/Bands_p.h"
#include "statistics/StatsKernels_p.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

using namespace hximage_impl;

namespace {

/// True when every value of \a src lies in [0, hi] (no NaN): the range where storing needs no clamp.
template <typename S>
bool allWithin(const S* src, std::size_t n, S hi)
{
    // Reads src[0] before the loop, so n must be at least 1; convertPixels never passes an empty
    // block.
    S lo = src[0], top = src[0];
    int nan = 0;
#pragma omp simd reduction(min : lo) reduction(max : top) reduction(| : nan)
    for (std::size_t i = 0; i < n; ++i) {
        const S x = src[i];
        lo = x < lo ? x : lo;
        top = x > top ? x : top;
        // Comparisons with NaN are false, so a NaN could slip past lo and top unnoticed. It is the
        // only value that differs from itself, which is what this flag collects.
        nan |= x != x ? 1 : 0;
    }
    return nan == 0 && lo >= S(0) && top <= hi;
}

template <typename S, typename D>
void convertPixels(const S* src, D* dst, std::size_t n)
{
    using V = Calc2<S, D>;
#if HXIMAGE_WIDE_KERNELS
    // Only these two type pairs have a wide kernel; other pairs, and machines where useWide() is
    // false, fall through to the loops below.
    if constexpr (std::is_same_v<S, uint16_t> && std::is_same_v<D, float>) {
        if (useWide()) {
            wide::u16ToFloat(src, dst, n);
            return;
        }
    } else if constexpr (std::is_same_v<S, float> && std::is_same_v<D, uint16_t>) {
        if (useWide()) {
            wide::floatToU16(src, dst, n, U16Store::Full);
            return;
        }
    }
#endif
    if constexpr (SmallUnsigned<D> && std::is_floating_point_v<S>) {
        // Floats into 8- or 16-bit pixels, in blocks: a block whose values all lie in the target's
        // range converts without clamps (the same values, in fewer instructions).
        constexpr std::size_t Block = 1024;
        constexpr S hi = static_cast<S>(std::numeric_limits<D>::max());
        for (std::size_t b = 0; b < n; b += Block) {
            // The last block may be shorter: 2500 pixels are split into 1024, 1024 and 452. One
            // out-of-range value sends only its own block through the clamping loop.
            const std::size_t m = std::min(Block, n - b);
            const S* s = src + b;
            D* d = dst + b;
            if (allWithin(s, m, hi)) {
                for (std::size_t i = 0; i < m; ++i)
                    d[i] = storeInRange<D>(static_cast<V>(s[i]));
            } else {
                for (std::size_t i = 0; i < m; ++i)
                    d[i] = store<D>(static_cast<V>(s[i]));
            }
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = store<D>(static_cast<V>(src[i]));
}

// Limits each value to [lo, hi] in double before store fits it to the target type. With the range
// 0 to 100 a pixel of 300 becomes 100, even though a 16-bit target could hold 300. A NaN passes
// both comparisons unchanged and is left to store.
template <typename S, typename D>
void convertClamped(const S* src, D* dst, std::size_t n, double lo, double hi)
{
    for (std::size_t i = 0; i < n; ++i) {
        double v = static_cast<double>(src[i]);
        v = v < lo ? lo : v;
        v = v > hi ? hi : v;
        dst[i] = store<D>(v);
    }
}

} // namespace

CILImageBase::CILImageBase() = default;

// Delegates the fields, the buffer and the mask to the constructor below, then copies the pixels.
// The cached statistics are taken over only together with the pixels; if the allocation failed,
// the image is empty and the cache stays unset.
CILImageBase::CILImageBase(const CILImageBase& other) : CILImageBase(other, UninitialisedPixels{})
{
    if (m_data) {
        std::memcpy(m_data.get(), other.m_data.get(), other.getDataSize());
        m_stats = other.m_stats;
    }
}

CILImageBase::CILImageBase(const CILImageBase& other, UninitialisedPixels)
    : m_type(other.m_type), m_width(other.m_width), m_height(other.m_height),
      m_binning(other.m_binning), m_lensState(other.m_lensState), m_mirrored(other.m_mirrored),
      m_colour(other.m_colour), m_xResolution(other.m_xResolution), m_yResolution(other.m_yResolution), m_resolutionUnit(other.m_resolutionUnit),
      m_originalWidth(other.m_originalWidth), m_originalHeight(other.m_originalHeight)
{
    if (other.m_data) {
        m_data = newBuffer(other.getDataSize(), false);
        if (!m_data) {
            // Out of memory: an empty image rather than a half-made one.
            m_type = HXS_DT_NONE;
            m_width = m_height = 0;
        }
    }
    // The mask is cloned, not shared, because each image owns and deletes its own.
    if (other.m_statsMask)
        m_statsMask = std::make_unique<CILROIObject>(*other.m_statsMask);
}

CILImageBase::CILImageBase(CILImageBase&& other) noexcept = default;

CILImageBase& CILImageBase::operator=(const CILImageBase& other)
{
    if (this == &other)
        return *this;
    // Without matching buffers a full copy is built first and then moved in, so an exception while
    // copying leaves this image untouched. If the pixel allocation fails, the copy is empty and
    // this image becomes empty too.
    if (!m_data || !other.m_data || m_type != other.m_type || m_width != other.m_width || m_height != other.m_height) {
        CILImageBase copy(other);
        *this = std::move(copy);
        return *this;
    }
    // Same type and size: the pixels are copied into this image's buffer instead of a new one,
    // which spares the allocation and the first-touch cost of fresh memory.
    std::unique_ptr<CILROIObject> mask;
    // Cloned before any pixel is overwritten: if this allocation throws, the image still has its
    // old pixels, fields and mask.
    if (other.m_statsMask)
        mask = std::make_unique<CILROIObject>(*other.m_statsMask);
    std::memcpy(m_data.get(), other.m_data.get(), other.getDataSize());
    m_binning = other.m_binning;
    m_lensState = other.m_lensState;
    m_mirrored = other.m_mirrored;
    m_colour = other.m_colour;
    m_xResolution = other.m_xResolution;
    m_yResolution = other.m_yResolution;
    m_resolutionUnit = other.m_resolutionUnit;
    m_originalWidth = other.m_originalWidth;
    m_originalHeight = other.m_originalHeight;
    m_statsMask = std::move(mask);
    m_stats = other.m_stats;
    return *this;
}

CILImageBase& CILImageBase::operator=(CILImageBase&& other) noexcept = default;

CILImageBase::~CILImageBase() = default;

// Returns 0 whenever there are no pixels, even if a size was set through setSizeWithoutData.
std::size_t CILImageBase::getDataSize() const
{
    if (!m_data)
        return 0;
    return pixelCount(m_width, m_height) * static_cast<std::size_t>(get_reqsizefortype(m_type));
}

int CILImageBase::get_reqsizefortype(HXSDataTypes type)
{
    switch (type) {
    case HXS_DT_UINT8: return 1;
    case HXS_DT_UINT16: return 2;
    case HXS_DT_INT64: return 8;
    case HXS_DT_FLOAT: return 4;
    case HXS_DT_DOUBLE: return 8;
    case HXS_DT_INT8: return 1;
    case HXS_DT_INT16: return 2;
    // A size of 0 marks a type that cannot be stored; convertType relies on this to refuse
    // HXS_DT_NONE and unknown codes.
    default: return 0;
    }
}

// The new buffer is obtained before any member changes, so a failed allocation returns false with
// the old image intact.
bool CILImageBase::allocate(HXSDataTypes type, long width, long height, bool zero)
{
    auto buffer = newPixelBuffer(type, width, height, zero);
    if (!buffer)
        return false;
    adopt(std::move(buffer), type, width, height);
    return true;
}

void CILImageBase::adopt(Buffer data, HXSDataTypes type, long width, long height)
{
    // A statistics mask describes pixel positions, so it is dropped when the size changes. It
    // survives a change of type or of pixel values at the same size. This test has to come before
    // m_width and m_height are overwritten.
    if (width != m_width || height != m_height)
        m_statsMask.reset();
    m_data = std::move(data);
    m_type = type;
    m_width = width;
    m_height = height;
    pixelsChanged();
}

// Leaves an image that has a size but no pixels; methods that test m_data then treat it as empty.
// Negative sizes become 0, and m_type is kept.
void CILImageBase::setSizeWithoutData(long width, long height)
{
    if (width != m_width || height != m_height)
        m_statsMask.reset();
    m_data.reset();
    m_width = std::max(0L, width);
    m_height = std::max(0L, height);
    pixelsChanged();
}

bool CILImageBase::InitWithType(HXSDataTypes type, long width, long height)
{
    return allocate(type, width, height, true);
}

bool CILImageBase::initWithData(HXSDataTypes type, long width, long height, const void* data)
{
    std::size_t bytes = 0;
    if (!data || !bufferBytes(type, width, height, bytes))
        return false;
    auto buffer = newBuffer(bytes, false);
    if (!buffer)
        return false;
    // The data must hold at least the computed number of bytes. It is copied before adopt releases
    // the old buffer, so it may even point into this image's current pixels.
    std::memcpy(buffer.get(), data, bytes);
    adopt(std::move(buffer), type, width, height);
    return true;
}

bool CILImageBase::ChangeType(HXSDataTypes type)
{
    return convertType(type, nullptr);
}

bool CILImageBase::ChangeType(HXSDataTypes type, double min, double max)
{
    // The range is ignored for float and double targets and when min is greater than max; these
    // cases convert as the plain ChangeType does.
    if (type == HXS_DT_FLOAT || type == HXS_DT_DOUBLE || min > max)
        return ChangeType(type);
    const double range[2] = {min, max};
    return convertType(type, range);
}

bool CILImageBase::convertType(HXSDataTypes type, const double* range)
{
    // HXS_DT_INT8 and HXS_DT_INT16 have a size but are not image pixel types, so the comparison
    // with HXS_DT_DOUBLE turns them away.
    if (!m_data || get_reqsizefortype(type) == 0 || type > HXS_DT_DOUBLE)
        return false;
    // With a range the work goes on even for an unchanged type, because the pixels still have to
    // be clamped.
    if (type == m_type && !range)
        return true;
    auto buffer = newPixelBuffer(type, m_width, m_height);
    if (!buffer)
        return false;
    const std::size_t n = pixelCount(m_width, m_height);
    dispatchPixel(m_type, [&](auto s) {
        using S = decltype(s);
        dispatchPixel(type, [&](auto d) {
            using D = decltype(d);
            const S* src = reinterpret_cast<const S*>(m_data.get());
            D* dst = reinterpret_cast<D*>(buffer.get());
            // Pixels are independent: large images convert in bands.
            const std::size_t bands = bandCount(n, BandKind::Streaming);
            runBands(bands, [&](std::size_t b) {
                // The end of one band is the start of the next, so the bands cover all n pixels
                // without overlap and each writes only its own part of the new buffer.
                const std::size_t begin = bandStart(b, bands, n), end = bandStart(b + 1, bands, n);
                if (range)
                    convertClamped(src + begin, dst + begin, end - begin, range[0], range[1]);
                else
                    convertPixels(src + begin, dst + begin, end - begin);
            }, n, BandKind::Streaming);
        });
    });
    adopt(std::move(buffer), type, m_width, m_height);
    return true;
}

// Crops or extends at the right and bottom, keeping the top-left corner in place. Going from 4 x 3
// to 6 x 2, each of the two rows keeps its 4 pixels and gets 2 of fill, and the third row is
// dropped. A changed size also discards the statistics mask, through adopt.
bool CILImageBase::resize(long width, long height, double fill)
{
    if (!m_data)
        return false;
    auto buffer = newPixelBuffer(m_type, width, height);
    if (!buffer)
        return false;
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        const T* src = reinterpret_cast<const T*>(m_data.get());
        T* dst = reinterpret_cast<T*>(buffer.get());
        const T f = store<T>(fill);
        const long cw = std::min(width, m_width);
        for (long y = 0; y < height; ++y) {
            T* row = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            long x = 0;
            // Rows below the old image copy nothing: x stays 0 and the loop after this fills the
            // whole row.
            if (y < m_height) {
                std::memcpy(row, src + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width),
                            static_cast<std::size_t>(cw) * sizeof(T));
                x = cw;
            }
            for (; x < width; ++x)
                row[x] = f;
        }
    });
    adopt(std::move(buffer), m_type, width, height);
    return true;
}

void CILImageBase::freeData()
{
    setSizeWithoutData(0, 0);
    m_type = HXS_DT_NONE;
}

double CILImageBase::getImageValueForXY(long x, long y) const
{
    double v = 0.0;
    // getValue takes the row first, hence the swapped arguments. A failed read returns 0.0, which
    // a caller cannot tell from a pixel that holds 0.
    return getValue(y, x, v) == PixelOk ? v : 0.0;
}

void CILImageBase::Abs()
{
    if (!m_data)
        return;
    const std::size_t n = pixelCount(m_width, m_height);
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        // Unsigned pixels are already their own absolute value and are skipped. The trait is also
        // true for float and double, which take the fabs branch.
        if constexpr (std::is_signed_v<T>) {
            T* p = reinterpret_cast<T*>(m_data.get());
            for (std::size_t i = 0; i < n; ++i) {
                const T v = p[i];
                // The lowest int64_t has no positive counterpart and negating it would overflow,
                // so it becomes the largest value, one less than its true magnitude.
                if constexpr (std::is_same_v<T, int64_t>)
                    p[i] = v < 0 ? (v == std::numeric_limits<int64_t>::lowest() ? std::numeric_limits<int64_t>::max() : -v) : v;
                else
                    p[i] = std::fabs(v);
            }
        }
    });
    pixelsChanged();
}

// Takes ownership of the mask, which must come from new; null removes the current one. The size is
// not checked here: a mask that does not fit makes statsMaskBytes exclude every pixel.
void CILImageBase::setStatsMask(CILROIObject* mask)
{
    m_statsMask.reset(mask);
    m_stats.invalidate();
}

// Ownership passes to the caller, who must delete the mask or hand it back with setStatsMask.
// Later statistics cover the whole image.
CILROIObject* CILImageBase::takeStatsMask()
{
    m_stats.invalidate();
    return m_statsMask.release();
}

void CILImageBase::pixelsChanged()
{
    // The cache is dropped before the hook runs, so a hook that reads statistics gets values of
    // the new pixels.
    m_stats.invalidate();
    onPixelsChanged();
}

// Null has two meanings, told apart by excludeAll: false means no mask is set and every pixel
// counts, true means the mask is empty or of another size and none does. Callers have to test
// excludeAll before they treat null as unmasked.
const unsigned char* CILImageBase::statsMaskBytes(bool& excludeAll) const
{
    excludeAll = false;
    if (!m_statsMask)
        return nullptr;
    if (m_statsMask->getWidth() != m_width || m_statsMask->getHeight() != m_height || m_statsMask->isEmpty()) {
        excludeAll = true;
        return nullptr;
    }
    return m_statsMask->getMaskData();
}

namespace {

/// The cached statistics of a cache pass (all 0 when no pixel counted).
template <typename S>
S statsOf(const CacheReduction& r, bool counted)
{
    S s;
    // The test keeps a count of 0 out of the division for the mean.
    if (counted) {
        s.min = r.min;
        s.max = r.max;
        s.mean = r.sum / static_cast<double>(r.count);
        s.nonZeroMin = r.nzMin;
        s.nonZeroMax = r.nzMax;
    }
    return s;
}

} // namespace

// The lambda makes the pass over the pixels when the cache holds nothing valid. An image without
// pixels, or with a mask that excludes everything, yields zeros.
CILImageBase::Stats CILImageBase::stats() const
{
    return m_stats.get([this] {
        bool excludeAll = false;
        const unsigned char* mask = statsMaskBytes(excludeAll);
        CacheReduction r;
        const bool counted = m_data && !excludeAll
                             && reduceDispatch<CacheKernel>(m_type, m_data.get(), pixelCount(m_width, m_height), mask,
                                                            mask ? MaskRule::NonZero : MaskRule::None, r);
        return statsOf<Stats>(r, counted);
    });
}

void CILImageBase::setCachedStats(const CacheReduction& r, bool counted)
{
    // With a mask set, the cache has to hold masked values as stats() computes them, so the result
    // handed in is dropped and the next read makes its own pass.
    if (!m_statsMask)
        m_stats.fill(statsOf<Stats>(r, counted));
}

// Tries the cheapest source first: the cache, then a pass for the maximum alone, then the full
// statistics. The maximum found by the middle step is not cached, so repeated calls repeat that
// pass until stats() has filled the cache.
double CILImageBase::statsMax() const
{
    Stats cached;
    if (m_stats.peek(cached))
        return cached.max;
    bool excludeAll = false;
    const unsigned char* mask = statsMaskBytes(excludeAll);
    if (!m_data || excludeAll)
        return stats().max;
    double max = 0.0;
    bool done = false;
    const bool counted = reduceDispatch<MaxKernel>(m_type, m_data.get(), pixelCount(m_width, m_height), mask,
                                                   mask ? MaskRule::NonZero : MaskRule::None, max, done);
    // When done is still false the maximum-only pass gave no usable answer, and the full pass
    // decides.
    if (!done)
        return stats().max;
    return counted ? max : 0.0;
}

uint64_t CILImageBase::newChangeStamp()
{
    static std::atomic<uint64_t> next{0};
    // Relaxed ordering is enough because the stamps only need to differ, and the atomic increment
    // ensures that across threads. The first stamp is 1, which leaves 0 free.
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CILImageBase::RefreshImageStats()
{
    // The next read recomputes them: a refresh that is never read (for example the one that puts
    // an image's own mask back after a masked measurement) then costs no pass over the pixels.
    m_stats.invalidate();
}

int CILImageBase::getImageStats(tagImageStatsInfo* info, const CILImageBase* mask) const
{
    if (!info || !m_data)
        return 1;
    if (!mask)
        return computeStats(info, nullptr);
    if (!mask->m_data || mask->m_width != m_width || mask->m_height != m_height)
        return 1;
    // An 8-bit mask is used in place. Masks of other types are first turned into bytes, 1 where
    // the pixel equals exactly 1 and 0 elsewhere, so a value of 2 or 0.5 does not count.
    if (mask->m_type == HXS_DT_UINT8)
        return computeStats(info, mask->m_data.get());
    const std::size_t n = pixelCount(m_width, m_height);
    std::vector<unsigned char> bytes(n);
    dispatchPixel(mask->m_type, [&](auto tag) {
        using T = decltype(tag);
        const T* p = reinterpret_cast<const T*>(mask->m_data.get());
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = p[i] == T(1) ? 1 : 0;
    });
    return computeStats(info, bytes.data());
}

int CILImageBase::computeStats(tagImageStatsInfo* info, const unsigned char* mask) const
{
    if (!info || !m_data)
        return 1;
    // A mask passed in selects bytes equal to 1, while the image's own mask, used when none is
    // passed, selects any non-zero byte.
    MaskRule r = MaskRule::EqualsOne;
    if (!mask) {
        bool excludeAll = false;
        mask = statsMaskBytes(excludeAll);
        if (excludeAll) {
            // When nothing counts, only nPixels is written; the other fields keep what the caller
            // put there.
            info->nPixels = 0;
            return 2;
        }
        r = mask ? MaskRule::NonZero : MaskRule::None;
    }
    Reduction red;
    if (!reduceDispatch<FullKernel>(m_type, m_data.get(), pixelCount(m_width, m_height), mask, r, red)) {
        info->nPixels = 0;
        return 2;
    }
    const std::size_t w = static_cast<std::size_t>(m_width);
    info->dMin = red.min;
    info->dMax = red.max;
    info->dMean = red.sum / static_cast<double>(red.count);
    // Dividing by count - 1 needs at least two pixels; a single one reports 0.
    info->dStdDev = red.count > 1 ? std::sqrt(red.sumSqDev / static_cast<double>(red.count - 1)) : 0.0;
    // The kernels return a flat row-major index. At width 100, index 250 gives row 2 and column
    // 50.
    info->dMinRow = static_cast<double>(red.minIndex / w);
    info->dMinCol = static_cast<double>(red.minIndex % w);
    info->dMaxRow = static_cast<double>(red.maxIndex / w);
    info->dMaxCol = static_cast<double>(red.maxIndex % w);
    info->dTotal = red.sum;
    // Capped one below 0xFFFFFFFF, the value callers use for a cleared field, so a real count is
    // never mistaken for it.
    info->nPixels = static_cast<uint32_t>(std::min<std::size_t>(red.count, 0xFFFFFFFEu));
    return 0;
}

// Here any non-zero byte of maskBytes counts, unlike in computeStats, where a passed mask must
// hold 1. The outputs are written only on success (0); on 1 (no pixels) or 2 (nothing counted)
// they keep their old values.
int CILImageBase::getMinMax(double& min, double& max, double& mean, const unsigned char* maskBytes,
                            long* count, double* total) const
{
    if (!m_data)
        return 1;
    const unsigned char* m = maskBytes;
    if (!m) {
        bool excludeAll = false;
        m = statsMaskBytes(excludeAll);
        if (excludeAll)
            return 2;
    }
    CacheReduction r;
    if (!reduceDispatch<CacheKernel>(m_type, m_data.get(), pixelCount(m_width, m_height), m,
                                     m ? MaskRule::NonZero : MaskRule::None, r))
        return 2;
    min = r.min;
    max = r.max;
    mean = r.sum / static_cast<double>(r.count);
    if (count)
        *count = static_cast<long>(r.count);
    if (total)
        *total = r.sum;
    return 0;
}

bool CILImageBase::getImageValueForHistogramIndex(int bins, long index, double max, double min, double& value)
{
    if (bins < 1 || index < 0 || index >= bins || max < min)
        return false;
    // Gives the lower edge of the bin. With 4 bins from 0 to 100, index 3 yields 75; the maximum
    // itself is not reached unless max equals min.
    value = min + static_cast<double>(index) * (max - min) / static_cast<double>(bins);
    return true;
}
