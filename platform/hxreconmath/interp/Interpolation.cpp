/*
 * Blends the corner values of a cell along x on both y edges, then along y, once cells without
 * width or height are dealt with.
 */
#include "hxreconmath/interp/Interpolation.h"

namespace Interpolation {

double bilinear_interpolation(double x1, double y1, double x2, double y2, double f11, double f12, double f21,
                              double f22, double x, double y)
{
    const bool flatX = x1 == x2;
    const bool flatY = y1 == y2;
    if (flatX && flatY)
        return f11;
    if (flatX)
        return f11 + (f12 - f11) * (y - y1) / (y2 - y1);
    if (flatY)
        return f11 + (f21 - f11) * (x - x1) / (x2 - x1);
    // The weights are not clamped: x1 = 0, x2 = 2, x = 3 gives tx = 1.5 and extrapolates.
    const double tx = (x - x1) / (x2 - x1);
    const double ty = (y - y1) / (y2 - y1);
    const double low = f11 * (1.0 - tx) + f21 * tx;
    const double high = f12 * (1.0 - tx) + f22 * tx;
    return low * (1.0 - ty) + high * ty;
}

} // namespace Interpolation
