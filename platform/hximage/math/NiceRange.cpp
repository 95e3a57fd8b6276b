// Rounded axis ranges: a 1-2-5 step and multiples of it around the data.

#include "hximage/getNiceRangeForDisplay.h"

#include <algorithm>
#include <cmath>

// Turns a data range and a wanted tick count into axis limits that are whole multiples of a 1, 2
// or 5 times power-of-ten step. The limits may come in either order. The step is chosen first, and
// the outer limits, tick count and first tick inside the data follow from it.
void getNiceRangeForDisplay(double a, double b, int ticks, tagHXSDisplayRange* range)
{
    if (!range)
        return;
    const int wanted = ticks < 1 ? 20 : ticks;
    range->nRequestedTicks = ticks;
    if (!std::isfinite(a) || !std::isfinite(b)) {
        range->nTicks = 2;
        range->dStep = 1.0;
        range->dMinorStep = 0.2;
        range->dMin = 0.0;
        range->dMax = 1.0;
        range->dFirstTick = 0.0;
        range->dFirstTickFraction = 0.0;
        range->dExponent = 0.0;
        return;
    }
    double lo = std::min(a, b);
    double hi = std::max(a, b);
    const double inLo = lo, inHi = hi;
    if (hi - lo <= 0.0) {
        // A zero-width range is widened so that log10 gets a positive span: 10 becomes 5..15, and
        // 0 becomes -0.5..0.5.
        const double half = lo == 0.0 ? 0.5 : std::fabs(lo) * 0.5;
        lo -= half;
        hi += half;
    }
    const double raw = (hi - lo) / wanted;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    int mantissa = 1;
    for (int m : {1, 2, 5, 10}) {
        // A small tolerance keeps spans such as 0..100 / 20 at step 5, not 10.
        if (m * mag >= raw * (1.0 - 1e-9)) {
            step = m * mag;
            mantissa = m;
            break;
        }
    }
    // Ten is one of the next decade, so its minor step is a fifth.
    if (mantissa == 10)
        mantissa = 1;
    // The 1e-9 slack stops rounding noise from adding a whole step when a limit already lies on a
    // multiple.
    const double rmin = std::floor(lo / step + 1e-9) * step;
    const double rmax = std::ceil(hi / step - 1e-9) * step;
    range->dStep = step;
    range->dMinorStep = mantissa == 2 ? step / 4.0 : step / 5.0;
    range->dMin = rmin;
    range->dMax = rmax;
    range->nTicks = static_cast<int32_t>(std::lround((rmax - rmin) / step)) + 1;
    // Uses the limits before widening. For 3..97 with 20 ticks the step is 5, the axis 0..100, the
    // first tick 5 and its fraction 2/94.
    double first = std::ceil(inLo / step - 1e-9) * step;
    if (first == 0.0)
        first = 0.0; // no negative zero
    range->dFirstTick = first;
    range->dFirstTickFraction = inHi > inLo ? (first - inLo) / (inHi - inLo) : 0.0;
    const double big = std::max(std::fabs(rmin), std::fabs(rmax));
    range->dExponent = big > 0.0 ? std::floor(std::log10(big)) : 0.0;
}
