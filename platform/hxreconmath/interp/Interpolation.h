#pragma once
/// \brief Interpolation in a rectangular cell.

#include "hxreconmath_export.h"

namespace Interpolation {

/// The bilinear interpolation at (x, y) of the values f11 = f(x1, y1), f12 = f(x1, y2),
/// f21 = f(x2, y1) and f22 = f(x2, y2). A degenerate cell never divides by zero: with x1 = x2 it
/// interpolates along y only (from f11 and f12), with y1 = y2 along x only (from f11 and f21),
/// and with both it gives f11.
HXRECONMATH_EXPORT double bilinear_interpolation(double x1, double y1, double x2, double y2, double f11,
                                                 double f12, double f21, double f22, double x, double y);

} // namespace Interpolation
