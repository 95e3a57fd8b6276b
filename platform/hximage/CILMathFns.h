#pragma once
/// \brief Numeric helpers of the image object library: tolerant comparison and rounding.
///
/// Stateless static functions; safe on any thread.

#include "hximage/ILTypes.h"
#include "hximage_export.h"

class HXIMAGE_EXPORT CILMathFns
{
public:
    /// Relative tolerance of doublecomp and isZero.
    static constexpr double RelativeTolerance = 1e-6;
    /// Absolute tolerance below which two values always compare equal.
    static constexpr double AbsoluteTolerance = 1e-15;

    /// Compares like strcmp: 0 when a and b are equal within the tolerance
    /// (|a - b| <= 1e-6 * max(|a|, |b|) or |a - b| <= 1e-15), -1 when a < b, +1 when a > b.
    /// NaN compares unequal to everything (+1).
    static int doublecomp(double a, double b);

    /// True when value compares equal to 0 (doublecomp(value, 0) == 0).
    static bool isZero(double value);

    /// Rounds to a whole number by the style; style 2 rounds to the nearest whole number with
    /// halves away from zero. An unknown style rounds like style 2. NaN and infinities pass through.
    static double round(double value, eRoundingStyle style);
};
