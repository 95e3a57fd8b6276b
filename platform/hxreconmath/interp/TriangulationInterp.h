#pragma once
/// \brief Linear interpolation of scattered values over their Delaunay triangulation.
///
/// `VTNT::triangulationInterp(x, y, values, gx, gy)` triangulates the scattered points (x[i],
/// y[i]) (Bowyer–Watson; repeated points count once) and interpolates each column of values
/// (one row per scattered point, one column per data set) linearly inside each triangle at the
/// grid points (gx[k], gy[k]). It returns one row per grid point with one value per column; grid
/// points outside the triangulated hull, or all of them when fewer than three points are not
/// collinear, get 0. Mismatched lengths give an empty result.

#include "hxreconmath_export.h"

#include <vector>

namespace VTNT {

HXRECONMATH_EXPORT std::vector<std::vector<double>> triangulationInterp(const std::vector<double>& x,
                                                                        const std::vector<double>& y,
                                                                        const std::vector<std::vector<double>>& values,
                                                                        const std::vector<double>& gx,
                                                                        const std::vector<double>& gy);

} // namespace VTNT
