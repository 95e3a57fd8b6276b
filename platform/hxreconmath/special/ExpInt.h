#pragma once
/// \brief Exponential integrals.
///
/// `expint(n, x)` is Eₙ(x) = ∫₁^∞ e^(−x t) / tⁿ dt for n ≥ 0 and x ≥ 0 (x > 0 when n ≤ 1): a
/// power series below x = 1, Lentz's continued fraction above, both to double precision. Bad
/// arguments give NaN. `expint1Scaled(x)` is S(x) = eˣ·E₁(x), bounded (about 1/x for large x),
/// so products such as e^(r/zb)·E₁(kr) can be formed as e^(r/zb − kr)·S(kr) without overflow.

#include "hxreconmath_export.h"

HXRECONMATH_EXPORT double expint(int n, double x);

/// eˣ·E₁(x) for x > 0; NaN for x ≤ 0 or NaN, 0 for x = +∞.
HXRECONMATH_EXPORT double expint1Scaled(double x);
