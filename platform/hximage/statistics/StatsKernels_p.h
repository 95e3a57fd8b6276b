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
/// that value is near the mean), then a search for the first positions of min and max. The simd
/// reductions let the compiler keep several partial results per vector lane.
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
    constexpr V inf = std::numeric_limits<V>::infinity();
    V lo = k, hi = k;
    double sum = 0.0, sum2 = 0.0, count = 0.0;
#pragma omp simd reduction(min : lo) reduction(max : hi) reduction(+ : sum, sum2, count)
    for (std::size_t i = first; i < n; ++i) {
        const V x = static_cast<V>(p[i]);
        const bool use = selected<R>(mask, i) && (x == x);
        const V a = use ? x : inf;
        const V b = use ? x : -inf;
        lo = a < lo ? a : lo;
        hi = b > hi ? b : hi;
        const double d = use ? static_cast<double>(x - k) : 0.0;
        sum += d;
        sum2 += d * d;
        count += use ? 1.0 : 0.0;
    }
    out.count = static_cast<std::size_t>(count);
    out.min = static_cast<double>(lo);
    out.max = static_cast<double>(hi);
    // k * count + sum is exact for integer pixels (all terms are whole numbers below 2^53).
    out.sum = static_cast<double>(k) * count + sum;
    out.sumSqDev = sum2 - sum * sum / count;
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
    constexpr V inf = std::numeric_limits<V>::infinity();
    V lo = inf, hi = -inf, nlo = inf, nhi = -inf;
    double sum = 0.0, count = 0.0, nzCount = 0.0;
#pragma omp simd reduction(min : lo, nlo) reduction(max : hi, nhi) reduction(+ : sum, count, nzCount)
    for (std::size_t i = 0; i < n; ++i) {
        const V x = static_cast<V>(p[i]);
        const bool use = selected<R>(mask, i) && (x == x);
        const bool useNz = use && x != V(0);
        const V a = use ? x : inf;
        const V b = use ? x : -inf;
        const V c = useNz ? x : inf;
        const V d = useNz ? x : -inf;
        lo = a < lo ? a : lo;
        hi = b > hi ? b : hi;
        nlo = c < nlo ? c : nlo;
        nhi = d > nhi ? d : nhi;
        sum += use ? static_cast<double>(x) : 0.0;
        count += use ? 1.0 : 0.0;
        nzCount += useNz ? 1.0 : 0.0;
    }
    out.count = static_cast<std::size_t>(count);
    out.nzCount = static_cast<std::size_t>(nzCount);
    if (out.count == 0)
        return false;
    out.min = static_cast<double>(lo);
    out.max = static_cast<double>(hi);
    out.sum = sum;
    out.nzMin = out.nzCount ? static_cast<double>(nlo) : 0.0;
    out.nzMax = out.nzCount ? static_cast<double>(nhi) : 0.0;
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
