// Erosion, dilation, thresholds and mask selection.

#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"

#include "core/PixelBuffer_p.h"
#include "core/PixelDispatch_p.h"
#include "core/WideKernels_p.h"
#include "parallel/Bands_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

using namespace hximage_impl;

namespace {

template <typename T, bool Max>
inline T pick(T a, T b)
{
    if constexpr (Max)
        return a > b ? a : b;
    else
        return a < b ? a : b;
}

/// Minimum (erosion) or maximum (dilation) over a w x h window; neighbours outside the image are
/// left out. Separable, in place: the row pass of each source row goes into a ring of kh rows
/// before any output row at or below it is written, then the column pass combines the ring rows.
/// The order of the comparisons is fixed (centre, then left and right neighbours by distance;
/// centre row, then the other rows top to bottom), which decides the outcome for NaN and signed
/// zeros.
template <typename T, bool Max>
void morph(T* img, long w, long h, int kw, int kh)
{
    const long bx = (kw - 1) / 2, ax = kw / 2; // columns before and after
    const long by = (kh - 1) / 2, ay = kh / 2;
    const long n = kh;
    const std::size_t cw = static_cast<std::size_t>(w);
    std::vector<T> ring(static_cast<std::size_t>(n) * cw);
    auto slot = [&](long sy) { return ring.data() + static_cast<std::size_t>(sy % n) * cw; };
    auto rowPass = [&](long sy) {
        const T* r = img + static_cast<std::size_t>(sy) * cw;
        T* o = slot(sy);
        if (bx == 1 && ax == 1 && w >= 2) {
            // The 3-wide window in one pass: centre, left, right.
            o[0] = pick<T, Max>(r[0], r[1]);
            for (long x = 1; x + 1 < w; ++x)
                o[x] = pick<T, Max>(pick<T, Max>(r[x], r[x - 1]), r[x + 1]);
            o[w - 1] = pick<T, Max>(r[w - 1], r[w - 2]);
            return;
        }
        std::copy(r, r + w, o);
        for (long d = 1; d <= std::max(bx, ax); ++d) {
            if (d <= bx)
                for (long x = d; x < w; ++x)
                    o[x] = pick<T, Max>(o[x], r[x - d]);
            if (d <= ax)
                for (long x = 0; x + d < w; ++x)
                    o[x] = pick<T, Max>(o[x], r[x + d]);
        }
    };
    long filtered = 0; // source rows 0 .. filtered - 1 have their row pass in the ring
    for (long y = 0; y < h; ++y) {
        for (const long last = std::min(h - 1, y + ay); filtered <= last; ++filtered)
            rowPass(filtered);
        T* o = img + static_cast<std::size_t>(y) * cw;
        const T* c = slot(y);
        const long y0 = std::max(0L, y - by), y1 = std::min(h - 1, y + ay);
        if (y1 - y0 == 2 && y0 == y - 1) {
            // Centre row, the row above, the row below.
            const T* a = slot(y - 1);
            const T* b = slot(y + 1);
            for (std::size_t x = 0; x < cw; ++x)
                o[x] = pick<T, Max>(pick<T, Max>(c[x], a[x]), b[x]);
            continue;
        }
        std::copy(c, c + w, o);
        for (long sy = y0; sy <= y1; ++sy) {
            if (sy == y)
                continue;
            const T* s = slot(sy);
            for (std::size_t x = 0; x < cw; ++x)
                o[x] = pick<T, Max>(o[x], s[x]);
        }
    }
}

/// Masks from this many pixels on, made by several threads, are written past the caches (see
/// wide::thresholdFloat). Measured with the peer benchmark (each mask between two of NumPy's, so
/// the caches hold neither side's pixels whole; 16 MB read, 4 MB written): on 15 threads the mask
/// of a 2048 x 2048 float image took 0.40 ms so against 0.48 ms through the caches; on one thread
/// the caches win, 0.79 against 0.97 ms (16-bit pixels 0.43 against 0.48 ms), because one thread
/// waits on its reads and the mask's lines are then still in the shared cache.
constexpr std::size_t ThresholdStreamWork = std::size_t(1) << 20;

template <typename T>
void threshold(const T* src, uint8_t* dst, std::size_t n, float level, bool stream)
{
    (void)stream; // only the wide kernels stream
    using V = Calc<T>;
    if constexpr (SmallUnsigned<T>) {
        // Whole numbers s lie strictly above the level exactly when they lie above its floor, so
        // the comparison runs on the pixels themselves.
        constexpr V top = static_cast<V>(std::numeric_limits<T>::max());
        if (!(static_cast<V>(level) < top)) { // at or above every pixel, or NaN
            std::fill(dst, dst + n, uint8_t(0));
        } else if (static_cast<V>(level) < V(0)) {
            std::fill(dst, dst + n, uint8_t(1));
        } else {
            const T k = static_cast<T>(std::floor(static_cast<V>(level)));
#if HXIMAGE_WIDE_KERNELS
            if constexpr (std::is_same_v<T, uint16_t>) {
                if (useWide()) {
                    wide::thresholdU16(src, dst, n, k, stream);
                    return;
                }
            }
#endif
            for (std::size_t i = 0; i < n; ++i)
                dst[i] = src[i] > k ? 1 : 0;
        }
        return;
    }
    const V l = static_cast<V>(level);
#if HXIMAGE_WIDE_KERNELS
    if constexpr (std::is_same_v<T, float>) {
        if (useWide()) {
            wide::thresholdFloat(src, dst, n, l, stream);
            return;
        }
    }
#endif
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = static_cast<V>(src[i]) > l ? 1 : 0;
}

/// The threshold mask of \a n pixels in bands on large images (pixels are independent, so the
/// split changes nothing). Unlike other element-wise passes it wakes sleeping workers: measured
/// with the benchmarks (a mask after a 2 ms pause, load 9 to 14), 2048 x 2048 took 0.26 to 0.36 ms
/// on woken workers against 0.92 to 1.0 ms on the calling thread for float pixels and 0.22 to 0.27
/// against 0.54 ms for 16-bit ones, 1024 x 1024 0.15 against 0.19 ms: a pass that reads four
/// bytes and writes one per pixel runs at the speed of memory on one thread, which the other
/// processors multiply.
template <typename T>
void thresholdInBands(const T* src, uint8_t* dst, std::size_t n, float level)
{
    const std::size_t bands = bandCount(n, BandKind::Streaming);
    const bool stream =
        n >= ThresholdStreamWork && bands > 1 && ILRuntime::threadCount() > 1 && !ILRuntime::insideBand();
    runBands(
        bands,
        [&](std::size_t b) {
            const std::size_t begin = bandStart(b, bands, n), end = bandStart(b + 1, bands, n);
            threshold(src + begin, dst + begin, end - begin, level, stream);
        },
        n, BandKind::Compute);
}

} // namespace

namespace {

/// Erosion (Max false) or dilation (Max true) of the pixels of \a type in place; 34 without memory.
template <bool Max>
int morphPixels(HXSDataTypes type, void* data, long w, long h, int kw, int kh)
{
    try {
        dispatchPixel(type, [&](auto tag) {
            using T = decltype(tag);
            morph<T, Max>(static_cast<T*>(data), w, h, kw, kh);
        });
    } catch (const std::bad_alloc&) {
        return 34;
    }
    return 0;
}

} // namespace

int CILImage::Erode(int width, int height)
{
    if (!m_data || width < 1 || height < 1)
        return 1;
    const int status = morphPixels<false>(m_type, m_data.get(), m_width, m_height, width, height);
    pixelsChanged();
    return status;
}

int CILImage::Dilate(int width, int height)
{
    if (!m_data || width < 1 || height < 1)
        return 1;
    const int status = morphPixels<true>(m_type, m_data.get(), m_width, m_height, width, height);
    pixelsChanged();
    return status;
}

bool CILImage::Threshold(float level)
{
    if (!m_data)
        return false;
    const std::size_t n = pixelCount(m_width, m_height);
    PixelBuffer mask = newBuffer(n);
    if (!mask)
        return false;
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        thresholdInBands(reinterpret_cast<const T*>(m_data.get()), mask.get(), n, level);
    });
    adopt(std::move(mask), HXS_DT_UINT8, m_width, m_height);
    return true;
}

bool CILImage::Threshold(float level, CILImage& target) const
{
    if (!m_data)
        return false;
    if (&target == this)
        return const_cast<CILImage*>(this)->Threshold(level);
    if (target.m_type != HXS_DT_UINT8 || target.m_width != m_width || target.m_height != m_height || !target.m_data) {
        if (!target.allocate(HXS_DT_UINT8, m_width, m_height, false))
            return false;
    }
    target.setStatsMask(nullptr); // the target is a new mask: statistics count all its pixels
    const std::size_t n = pixelCount(m_width, m_height);
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        thresholdInBands(reinterpret_cast<const T*>(m_data.get()), target.m_data.get(), n, level);
    });
    target.pixelsChanged();
    return true;
}

int CILImage::selectImageByMask(const CILImage& mask, const CILImage& source)
{
    if (!m_data || !mask.m_data || !source.m_data || mask.m_width != m_width || mask.m_height != m_height
        || source.m_width != m_width || source.m_height != m_height)
        return 1;
    const std::size_t n = pixelCount(m_width, m_height);
    dispatchPixel(m_type, [&](auto d) {
        using D = decltype(d);
        dispatchPixel(mask.m_type, [&](auto m) {
            using M = decltype(m);
            dispatchPixel(source.m_type, [&](auto s) {
                using S = decltype(s);
                using V = Calc2<S, D>;
                D* dst = reinterpret_cast<D*>(m_data.get());
                const M* mk = reinterpret_cast<const M*>(mask.m_data.get());
                const S* src = reinterpret_cast<const S*>(source.m_data.get());
                for (std::size_t i = 0; i < n; ++i)
                    dst[i] = mk[i] != M(0) ? store<D>(static_cast<V>(src[i])) : dst[i];
            });
        });
    });
    pixelsChanged();
    return 0;
}
