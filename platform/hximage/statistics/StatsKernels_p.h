#pragma once
// Reductions over the pixels of an image: minimum, maximum, sums and counts, with an optional
// byte mask. Written with independent lanes so that the compiler vectorises them without
// reassociating floating-point sums.

#include "core/PixelDispatch_p.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace hximage_impl {

/// How a mask byte selects a pixel.
enum class MaskRule { None, NonZero, EqualsOne };

/// Result of a full statistics pass.
struct Reduction {
    double min = 0.0;
    double max = 0.0;
    double sum = 0.0;
    double sumSqDev = 0.0;   ///< sum of (x - mean)^2
    std::size_t count = 0;
    std::size_t minIndex = 0; ///< first index of the minimum
    std::size_t maxIndex = 0; ///< first index of the maximum
};

/// Result of the cache pass (RefreshImageStats).
struct CacheReduction {
    double min = 0.0, max = 0.0, sum = 0.0;
    double nzMin = 0.0, nzMax = 0.0;
    std::size_t count = 0, nzCount = 0;
};

template <MaskRule R>
inline bool selected(const unsigned char* mask, std::size_t i)
{
    if constexpr (R == MaskRule::None) {
        (void)mask; (void)i;
        return true;
    } else if constexpr (R == MaskRule::NonZero) {
        return mask[i] != 0;
    } else {
        return mask[i] == 1;
    }
}

/// One pass: min, max, sum and sum of squares shifted by the first counted value (accurate when
/// that value is near the mean), then a search for the first positions of min and max.
template <typename T, MaskRule R>
bool reduceFull(const T* p, std::size_t n, const unsigned char* mask, Reduction& out)
{
    using V = Calc<T>;
    // The shift: the first counted value.
    std::size_t first = 0;
    while (first < n && !(selected<R>(mask, first) && p[first] == p[first]))
        ++first;
    if (first == n)
        return false;
    const V k = static_cast<V>(p[first]);
    constexpr int L = 8;
    V mn[L], mx[L];
    double s[L], s2[L];
    int64_t c[L];
    for (int l = 0; l < L; ++l) {
        mn[l] = k; mx[l] = k; s[l] = 0.0; s2[l] = 0.0; c[l] = 0;
    }
    constexpr V inf = std::numeric_limits<V>::infinity();
    std::size_t i = first;
    const std::size_t nv = first + (n - first) / L * L;
    for (; i < nv; i += L) {
        for (int l = 0; l < L; ++l) {
            const V x = static_cast<V>(p[i + l]);
            const bool use = selected<R>(mask, i + l) && (x == x);
            const V lo = use ? x : inf;
            const V hi = use ? x : -inf;
            mn[l] = lo < mn[l] ? lo : mn[l];
            mx[l] = hi > mx[l] ? hi : mx[l];
            const double d = use ? static_cast<double>(x - k) : 0.0;
            s[l] += d;
            s2[l] += d * d;
            c[l] += use ? 1 : 0;
        }
    }
    for (; i < n; ++i) {
        const V x = static_cast<V>(p[i]);
        if (!(selected<R>(mask, i) && x == x))
            continue;
        mn[0] = x < mn[0] ? x : mn[0];
        mx[0] = x > mx[0] ? x : mx[0];
        const double d = static_cast<double>(x - k);
        s[0] += d;
        s2[0] += d * d;
        ++c[0];
    }
    double sum = 0.0, sum2 = 0.0;
    int64_t count = 0;
    V lo = mn[0], hi = mx[0];
    for (int l = 0; l < L; ++l) {
        sum += s[l]; sum2 += s2[l]; count += c[l];
        lo = mn[l] < lo ? mn[l] : lo;
        hi = mx[l] > hi ? mx[l] : hi;
    }
    out.count = static_cast<std::size_t>(count);
    out.min = static_cast<double>(lo);
    out.max = static_cast<double>(hi);
    // k * count + sum is exact for integer pixels (all terms are whole numbers below 2^53).
    out.sum = static_cast<double>(k) * static_cast<double>(count) + sum;
    out.sumSqDev = sum2 - sum * sum / static_cast<double>(count);
    if (out.sumSqDev < 0.0)
        out.sumSqDev = 0.0;
    out.minIndex = out.maxIndex = first;
    bool haveMin = false, haveMax = false;
    for (std::size_t j = first; j < n && !(haveMin && haveMax); ++j) {
        if (!selected<R>(mask, j))
            continue;
        const V x = static_cast<V>(p[j]);
        if (!haveMin && x == lo) { out.minIndex = j; haveMin = true; }
        if (!haveMax && x == hi) { out.maxIndex = j; haveMax = true; }
    }
    return true;
}

/// The cache pass: min, max, sum, count and the non-zero extremes.
template <typename T, MaskRule R>
bool reduceCache(const T* p, std::size_t n, const unsigned char* mask, CacheReduction& out)
{
    using V = Calc<T>;
    constexpr int L = 8;
    constexpr V inf = std::numeric_limits<V>::infinity();
    V mn[L], mx[L], nzmn[L], nzmx[L];
    double s[L];
    int64_t c[L], nz[L];
    for (int l = 0; l < L; ++l) {
        mn[l] = inf; mx[l] = -inf; nzmn[l] = inf; nzmx[l] = -inf; s[l] = 0.0; c[l] = 0; nz[l] = 0;
    }
    std::size_t i = 0;
    const std::size_t nv = n / L * L;
    auto step = [&](int l, std::size_t j) {
        const V x = static_cast<V>(p[j]);
        const bool use = selected<R>(mask, j) && (x == x);
        const bool useNz = use && x != V(0);
        const V lo = use ? x : inf;
        const V hi = use ? x : -inf;
        const V nlo = useNz ? x : inf;
        const V nhi = useNz ? x : -inf;
        mn[l] = lo < mn[l] ? lo : mn[l];
        mx[l] = hi > mx[l] ? hi : mx[l];
        nzmn[l] = nlo < nzmn[l] ? nlo : nzmn[l];
        nzmx[l] = nhi > nzmx[l] ? nhi : nzmx[l];
        s[l] += use ? static_cast<double>(x) : 0.0;
        c[l] += use ? 1 : 0;
        nz[l] += useNz ? 1 : 0;
    };
    for (; i < nv; i += L)
        for (int l = 0; l < L; ++l)
            step(l, i + l);
    for (; i < n; ++i)
        step(0, i);
    V lo = inf, hi = -inf, nlo = inf, nhi = -inf;
    double sum = 0.0;
    int64_t count = 0, nzCount = 0;
    for (int l = 0; l < L; ++l) {
        lo = mn[l] < lo ? mn[l] : lo;
        hi = mx[l] > hi ? mx[l] : hi;
        nlo = nzmn[l] < nlo ? nzmn[l] : nlo;
        nhi = nzmx[l] > nhi ? nzmx[l] : nhi;
        sum += s[l]; count += c[l]; nzCount += nz[l];
    }
    out.count = static_cast<std::size_t>(count);
    out.nzCount = static_cast<std::size_t>(nzCount);
    if (count == 0)
        return false;
    out.min = static_cast<double>(lo);
    out.max = static_cast<double>(hi);
    out.sum = sum;
    out.nzMin = nzCount ? static_cast<double>(nlo) : 0.0;
    out.nzMax = nzCount ? static_cast<double>(nhi) : 0.0;
    return true;
}

/// Runs kernel K<T, R> for the image's type and mask rule.
template <template <typename, MaskRule> class K, typename... Args>
bool reduceDispatch(HXSDataTypes type, const void* data, std::size_t n, const unsigned char* mask,
                    MaskRule rule, Args&&... args)
{
    bool ok = false;
    dispatchPixel(type, [&](auto tag) {
        using T = decltype(tag);
        const T* p = static_cast<const T*>(data);
        if (!mask || rule == MaskRule::None)
            ok = K<T, MaskRule::None>::run(p, n, nullptr, args...);
        else if (rule == MaskRule::NonZero)
            ok = K<T, MaskRule::NonZero>::run(p, n, mask, args...);
        else
            ok = K<T, MaskRule::EqualsOne>::run(p, n, mask, args...);
    });
    return ok;
}

template <typename T, MaskRule R>
struct FullKernel {
    static bool run(const T* p, std::size_t n, const unsigned char* m, Reduction& out)
    {
        return reduceFull<T, R>(p, n, m, out);
    }
};

template <typename T, MaskRule R>
struct CacheKernel {
    static bool run(const T* p, std::size_t n, const unsigned char* m, CacheReduction& out)
    {
        return reduceCache<T, R>(p, n, m, out);
    }
};

} // namespace hximage_impl
