#pragma once
/// \brief Romberg integration of a function with one parameter.
///
/// `qromb2p(f, a, b, p)` integrates f(x, p) over [a, b] by the extended trapezoidal rule with
/// successive halving and polynomial extrapolation to zero step (order 2K with K = 5), until the
/// extrapolation error falls below eps times the estimate (at most 2¹⁹ intervals). Returns the
/// last estimate; `converged`, when given, says whether the tolerance was met.

#include "hxreconmath_export.h"

HXRECONMATH_EXPORT double qromb2p(float (*func)(float, float), double a, double b, float p, double eps = 1e-10,
                                  bool* converged = nullptr);
