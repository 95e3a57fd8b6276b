// Tolerant comparison and rounding.

#include "hximage/CILMathFns.h"

#include <algorithm>
#include <cmath>

// Compares and rounds doubles; isZero goes through doublecomp, so both apply the same absolute and
// relative tolerances.
int CILMathFns::doublecomp(double a, double b)
{
    // NaN gives 1 in either position, so swapping the arguments does not flip the sign, and isZero
    // is false for NaN.
    if (std::isnan(a) || std::isnan(b))
        return 1;
    // Equal infinities must be caught here, because their difference is NaN and would fail the
    // tolerance test.
    if (a == b)
        return 0;
    const double diff = std::fabs(a - b);
    const double scale = std::max(std::fabs(a), std::fabs(b));
    if (diff <= AbsoluteTolerance || diff <= RelativeTolerance * scale)
        return 0;
    return a < b ? -1 : 1;
}

bool CILMathFns::isZero(double value)
{
    return doublecomp(value, 0.0) == 0;
}

double CILMathFns::round(double value, eRoundingStyle style)
{
    if (!std::isfinite(value))
        return value;
    switch (style) {
    case IL_ROUND_TRUNCATE: return std::trunc(value);
    case IL_ROUND_DOWN: return std::floor(value);
    case IL_ROUND_UP: return std::ceil(value);
    case IL_ROUND_NEAREST:
    default: return std::round(value);
    }
}
