// Smoothing and median filters. Edge pixels are replicated outside the image.

#include "hximage/CILImage.h"

#include "core/PixelDispatch_p.h"

#include <algorithm>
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

/// Separable convolution with replicated edges: rows first into a float/double buffer, then columns.
template <typename T>
void convolve(T* img, long w, long h, const std::vector<double>& kernel)
{
    using V = Calc<T>;
    const long n = static_cast<long>(kernel.size());
    const long before = (n - 1) / 2;
    std::vector<V> k(kernel.begin(), kernel.end());
    std::vector<V> tmp(pixelCount(w, h));
    std::vector<V> padded(static_cast<std::size_t>(w + n));
    // Horizontal pass.
    for (long y = 0; y < h; ++y) {
        const T* r = img + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (long x = 0; x < w + n - 1; ++x)
            padded[static_cast<std::size_t>(x)] = static_cast<V>(r[std::clamp(x - before, 0L, w - 1)]);
        V* o = tmp.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (long x = 0; x < w; ++x)
            o[x] = 0;
        for (long j = 0; j < n; ++j) {
            const V kj = k[static_cast<std::size_t>(j)];
            const V* pj = padded.data() + j;
            for (long x = 0; x < w; ++x)
                o[x] += kj * pj[x];
        }
    }
    // Vertical pass.
    std::vector<V> acc(static_cast<std::size_t>(w));
    for (long y = 0; y < h; ++y) {
        std::fill(acc.begin(), acc.end(), V(0));
        for (long j = 0; j < n; ++j) {
            const long sy = std::clamp(y + j - before, 0L, h - 1);
            const V kj = k[static_cast<std::size_t>(j)];
            const V* s = tmp.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(w);
            for (long x = 0; x < w; ++x)
                acc[static_cast<std::size_t>(x)] += kj * s[x];
        }
        T* o = img + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (long x = 0; x < w; ++x)
            o[x] = store<T>(acc[static_cast<std::size_t>(x)]);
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
bool median3(T* img, long w, long h)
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
    return true;
}

/// Any size: the window's values are gathered and the middle one selected.
template <typename T>
bool medianN(T* img, long w, long h, int size)
{
    const long before = (size - 1) / 2;
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    std::vector<T> window(count);
    std::vector<T> out(pixelCount(w, h));
    std::vector<long> cols(static_cast<std::size_t>(size));
    for (long y = 0; y < h; ++y) {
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
    std::copy(out.begin(), out.end(), img);
    return true;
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
