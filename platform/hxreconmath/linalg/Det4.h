#pragma once
/// \brief The determinant of a 4 x 4 matrix in single precision.

#include "hxreconmath_export.h"

/// The determinant of the 4 x 4 matrix \a a (row r, column c at a[r][c]), by cofactor expansion
/// along the first row, in single precision.
HXRECONMATH_EXPORT float det4(const float a[4][4]);
