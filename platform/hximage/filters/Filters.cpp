// Smoothing and median filters. Edge pixels are replicated outside the image.

#include "hximage/CILImage.h"

#include "core/PixelDispatch_p.h"
#include "parallel/Bands_p.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

using namespace hximage_impl;

namespace {

/// Kernel weights of a smoothing filter of the given width and kind; empty for an unknown kind.
std::vector<double> smoothingKernel(int width, int kind)
{
    std::vector<double> k;
    if (kind == IL_SMOOTH_BOX) {
        k.assign(static_cast<std::size_t>(width), 1.0 / width);
    } else if (kind == IL_SMOOTH_GAUSSIAN) {
        // Binomial row C(width - 1, i) / 2^(width - 1).
        k.assign(1, 1.0);
        for (int n = 1; n < width; ++n) {
            std::vector<double> next(k.size() + 1, 0.0);
            for (std::size_t i = 0; i < k.size(); ++i) {
                next[i] += 0.5 * k[i];
                next[i + 1] += 0.5 * k[i];
            }
            k.swap(next);
        }
    }
    return k;
}

/// Kernel sum over \a N taps at column x, accumulated from 0 in tap order (the order every
/// kernel size uses, so that fixed and variable tap counts give the same bits). \a FromZero keeps
/// the leading 0 + k[0] * s, which only matters for the sign of a zero sum of float pixels.
template <int N, bool FromZero, typename V>
inline V taps(const V* k, const V* const* src, std::size_t x)
{
    V acc = FromZero ? V(0) + k[0] * src[0][x] : k[0] * src[0][x];
    for (int j = 1; j < N; ++j)
        acc += k[j] * src[j][x];
    return acc;
}

/// One row of a kernel of \a n taps: out[x] = sum_j k[j] * src[j][x], summed from 0 in tap order.
/// Common sizes run as one fused pass; other sizes accumulate tap by tap in \a acc.
template <bool FromZero, typename V, typename Out, typename Store>
void kernelRow(const V* k, long n, const V* const* src, Out* out, long w, std::vector<V>& acc, Store store)
{
    const std::size_t cw = static_cast<std::size_t>(w);
    switch (n) {
    case 3:
        for (std::size_t x = 0; x < cw; ++x)
            out[x] = store(taps<3, FromZero>(k, src, x));
        return;
    case 5:
        for (std::size_t x = 0; x < cw; ++x)
            out[x] = store(taps<5, FromZero>(k, src, x));
        return;
    case 7:
        for (std::size_t x = 0; x < cw; ++x)
            out[x] = store(taps<7, FromZero>(k, src, x));
        return;
    default:
        break;
    }
    V* a = acc.data();
    for (std::size_t x = 0; x < cw; ++x)
        a[x] = FromZero ? V(0) + k[0] * src[0][x] : k[0] * src[0][x];
    for (long j = 1; j < n; ++j) {
        const V kj = k[static_cast<std::size_t>(j)];
        const V* s = src[j];
        for (std::size_t x = 0; x < cw; ++x)
            a[x] += kj * s[x];
    }
    for (std::size_t x = 0; x < cw; ++x)
        out[x] = store(a[x]);
}

/// Separable convolution with replicated edges, in place: rows first, then columns, in float
/// (double for 64-bit pixels). A ring of n rows holds the row pass of the source rows that the
/// current output row needs; each source row is filtered once, before any output row at or below
/// it is overwritten, so no image-sized buffer is needed.
template <typename T>
void convolve(T* img, long w, long h, const std::vector<double>& kernel)
{
    using V = Calc<T>;
    const long n = static_cast<long>(kernel.size());
    const long before = (n - 1) / 2, after = n - 1 - before;
    const std::size_t cw = static_cast<std::size_t>(w);
    std::vector<V> k(kernel.begin(), kernel.end());
    std::vector<V> ring(static_cast<std::size_t>(n) * cw);
    std::vector<V> padded(cw + static_cast<std::size_t>(n) - 1);
    std::vector<V> acc(cw);
    std::vector<const V*> src(static_cast<std::size_t>(n));
    // Integer pixels end as integers, so the sign of a zero sum cannot matter for them.
    constexpr bool FromZero = std::is_floating_point_v<T>;
    const auto keep = [](V v) { return v; };
    // Row pass of source row sy into its ring slot.
    auto rowPass = [&](long sy) {
        const T* r = img + static_cast<std::size_t>(sy) * cw;
        V* p = padded.data();
        const std::size_t b = static_cast<std::size_t>(before);
        for (std::size_t x = 0; x < b; ++x)
            p[x] = static_cast<V>(r[0]);
        for (std::size_t x = 0; x < cw; ++x)
            p[b + x] = static_cast<V>(r[x]);
        for (std::size_t x = b + cw; x < padded.size(); ++x)
            p[x] = static_cast<V>(r[cw - 1]);
        for (long j = 0; j < n; ++j)
            src[static_cast<std::size_t>(j)] = p + j;
        kernelRow<FromZero>(k.data(), n, src.data(), ring.data() + static_cast<std::size_t>(sy % n) * cw, w, acc, keep);
    };
    auto run = [&](auto toPixel) {
        long filtered = 0; // source rows 0 .. filtered - 1 have their row pass in the ring
        for (long y = 0; y < h; ++y) {
            for (const long last = std::min(h - 1, y + after); filtered <= last; ++filtered)
                rowPass(filtered);
            for (long j = 0; j < n; ++j) {
                const long sy = std::clamp(y + j - before, 0L, h - 1);
                src[static_cast<std::size_t>(j)] = ring.data() + static_cast<std::size_t>(sy % n) * cw;
            }
            kernelRow<FromZero>(k.data(), n, src.data(), img + static_cast<std::size_t>(y) * cw, w, acc, toPixel);
        }
    };
    if constexpr (SmallUnsigned<T>) {
        // The weights are positive, so sums of unsigned pixels are never negative or NaN; the
        // largest pixel through both passes (each step monotonic) bounds every result, and when
        // that bound fits the type no clamp is needed at all.
        const V most = static_cast<V>(std::numeric_limits<T>::max());
        V bound = most;
        for (int pass = 0; pass < 2; ++pass) {
            V sum = FromZero ? V(0) + k[0] * bound : k[0] * bound;
            for (std::size_t j = 1; j < k.size(); ++j)
                sum += k[j] * bound;
            bound = sum;
        }
        if (bound <= most)
            run([](V v) { return storeInRange<T>(v); });
        else
            run([](V v) { return storeNonNegative<T>(v); });
    } else {
        run([](V v) { return store<T>(v); });
    }
}

template <typename T>
inline void sort2(T& a, T& b)
{
    const T lo = a < b ? a : b;
    const T hi = a < b ? b : a;
    a = lo;
    b = hi;
}

template <typename T>
inline T med3(T a, T b, T c)
{
    const T lo = a < b ? a : b;
    const T hi = a < b ? b : a;
    const T m = hi < c ? hi : c;
    return lo > m ? lo : m;
}

/// 3 x 3 median: each column triple is sorted once (shared by three outputs), then the median is
/// med3(max of the lows, med3 of the middles, min of the highs).
template <typename T>
void median3(T* img, long w, long h)
{
    const std::size_t pw = static_cast<std::size_t>(w) + 2;
    // Padded copies of the rows above, at and below the output row: the output row overwrites the
    // image in place, its original values live on in these copies.
    std::vector<T> rows(3 * pw), lo(pw), mid(pw), hi(pw);
    auto loadRow = [&](long y, T* dst) {
        const T* r = img + static_cast<std::size_t>(std::clamp(y, 0L, h - 1)) * static_cast<std::size_t>(w);
        dst[0] = r[0];
        std::copy(r, r + w, dst + 1);
        dst[pw - 1] = r[w - 1];
    };
    T* above = rows.data();
    T* here = rows.data() + pw;
    T* below = rows.data() + 2 * pw;
    loadRow(0, above);
    loadRow(0, here);
    loadRow(1, below);
    for (long y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < pw; ++x) {
            T p = above[x], q = here[x], r = below[x];
            sort2(p, q);
            sort2(q, r);
            sort2(p, q);
            lo[x] = p;
            mid[x] = q;
            hi[x] = r;
        }
        T* o = img + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (long x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(x);
            T maxLo = lo[i] > lo[i + 1] ? lo[i] : lo[i + 1];
            maxLo = maxLo > lo[i + 2] ? maxLo : lo[i + 2];
            T minHi = hi[i] < hi[i + 1] ? hi[i] : hi[i + 1];
            minHi = minHi < hi[i + 2] ? minHi : hi[i + 2];
            const T midMid = med3(mid[i], mid[i + 1], mid[i + 2]);
            o[x] = med3(maxLo, midMid, minHi);
        }
        // Shift the window down one row; the row two below is still original.
        std::swap(above, here);
        std::swap(here, below);
        loadRow(y + 2, below);
    }
}

/// Any size: the window's values are gathered and the middle one selected. Each output pixel
/// reads only the original image, so large images run as bands of rows on the library's workers
/// (the same results in any split).
template <typename T>
void medianN(T* img, long w, long h, int size)
{
    const long before = (size - 1) / 2;
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    std::vector<T> out(pixelCount(w, h));
    const std::size_t rows = static_cast<std::size_t>(h);
    const std::size_t work = pixelCount(w, h) * count;
    const std::size_t bands = std::min(rows, hximage_impl::bandCount(work, hximage_impl::BandKind::Compute));
    // The bands must not throw: their windows are made here.
    std::vector<std::vector<T>> windows(bands, std::vector<T>(count));
    hximage_impl::runBands(bands, [&](std::size_t band) {
        std::vector<T>& window = windows[band];
        const long y0 = static_cast<long>(hximage_impl::bandStart(band, bands, rows));
        const long y1 = static_cast<long>(hximage_impl::bandStart(band + 1, bands, rows));
        for (long y = y0; y < y1; ++y) {
            for (long x = 0; x < w; ++x) {
                std::size_t k = 0;
                for (long j = 0; j < size; ++j) {
                    const T* r = img + static_cast<std::size_t>(std::clamp(y + j - before, 0L, h - 1)) * static_cast<std::size_t>(w);
                    for (long i = 0; i < size; ++i)
                        window[k++] = r[std::clamp(x + i - before, 0L, w - 1)];
                }
                auto mid = window.begin() + static_cast<std::ptrdiff_t>(count / 2);
                // NaN sorts last so the order stays strict and weak.
                std::nth_element(window.begin(), mid, window.end(), [](T a, T b) { return a < b || (b != b && a == a); });
                out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = *mid;
            }
        }
    }, work);
    std::copy(out.begin(), out.end(), img);
}

} // namespace

int CILImage::filter(int width, int kind)
{
    if (!m_data || width < 1)
        return 1;
    const std::vector<double> kernel = smoothingKernel(width, kind);
    if (kernel.empty())
        return 1;
    if (width == 1)
        return 0;
    try {
        dispatchPixel(m_type, [&](auto tag) {
            using T = decltype(tag);
            convolve(reinterpret_cast<T*>(m_data.get()), m_width, m_height, kernel);
        });
    } catch (const std::bad_alloc&) {
        return 34;
    }
    pixelsChanged();
    return 0;
}

int CILImage::medianFilter(int size)
{
    if (!m_data || size < 1)
        return 1;
    if (size == 1)
        return 0;
    try {
        dispatchPixel(m_type, [&](auto tag) {
            using T = decltype(tag);
            T* p = reinterpret_cast<T*>(m_data.get());
            if (size == 3)
                median3(p, m_width, m_height);
            else
                medianN(p, m_width, m_height, size);
        });
    } catch (const std::bad_alloc&) {
        return 34;
    }
    pixelsChanged();
    return 0;
}
