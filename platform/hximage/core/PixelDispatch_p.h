#pragma once
// Dispatch from a pixel-type code to a kernel templated on the pixel's C++ type. Kernels are
// chosen once per call, never per pixel.

#include "hximage/ILTypes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace hximage_impl {

/// Calls f(T{}) with T the C++ type of pixel type \a type (1 to 5); false for another type.
template <typename F>
inline bool dispatchPixel(HXSDataTypes type, F&& f)
{
    switch (type) {
    case HXS_DT_UINT8: f(uint8_t{}); return true;
    case HXS_DT_UINT16: f(uint16_t{}); return true;
    case HXS_DT_INT64: f(int64_t{}); return true;
    case HXS_DT_FLOAT: f(float{}); return true;
    case HXS_DT_DOUBLE: f(double{}); return true;
    default: return false;
    }
}

/// Arithmetic type in which a kernel over T computes: float for 8/16-bit and float pixels, double
/// for 64-bit integers and doubles.
template <typename T>
using Calc = std::conditional_t<(std::is_same_v<T, double> || std::is_same_v<T, int64_t>), double, float>;

/// Common arithmetic type of two pixel types.
template <typename A, typename B>
using Calc2 = std::conditional_t<(std::is_same_v<Calc<A>, double> || std::is_same_v<Calc<B>, double>), double, float>;

/// Stores a computed value into pixel type T: floats as they are; integers rounded to nearest
/// (halves up) and clamped to the type's range, NaN to 0. Branch-free for the small integer types
/// so loops using it vectorise.
template <typename T, typename V>
inline T store(V v)
{
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        const double d = static_cast<double>(v);
        if (!(d > -9.2233720368547748e18))
            return std::numeric_limits<int64_t>::lowest();
        if (d >= 9.2233720368547748e18)
            return std::numeric_limits<int64_t>::max();
        return static_cast<int64_t>(std::floor(d + 0.5));
    } else {
        constexpr V hi = static_cast<V>(std::numeric_limits<T>::max());
        V x = v > V(0) ? v : V(0);  // NaN -> 0
        x = x < hi ? x : hi;
        return static_cast<T>(static_cast<int32_t>(x + V(0.5)));
    }
}

/// True for the unsigned 8- and 16-bit pixel types.
template <typename T>
constexpr bool SmallUnsigned = std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>;

/// store<T>(v) for a value known to be above -1 and not NaN (a sum of unsigned pixels with
/// non-negative weights, for example): the same result with only the upper clamp, which keeps the
/// vectorised conversion short.
template <typename T, typename V>
inline T storeNonNegative(V v)
{
    if constexpr (SmallUnsigned<T>) {
        constexpr V hi = static_cast<V>(std::numeric_limits<T>::max());
        const V x = v < hi ? v : hi;
        return static_cast<T>(static_cast<int32_t>(x + V(0.5)));
    } else {
        return store<T>(v);
    }
}

/// store<T>(v) for a value known to lie in (-1, max of T] and not NaN: no clamp at all.
template <typename T, typename V>
inline T storeInRange(V v)
{
    if constexpr (SmallUnsigned<T>)
        return static_cast<T>(static_cast<int32_t>(v + V(0.5)));
    else
        return store<T>(v);
}

/// Number of pixels of a w x h image.
inline std::size_t pixelCount(long w, long h)
{
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

} // namespace hximage_impl
