#pragma once
/// \brief Lawson–Hanson NNLS on the normal equations, for large well-conditioned dense systems.
///
/// `gramNnls` makes the pivot choices of the Householder routine `nnls` but holds only AᵀA, Aᵀb
/// and the triangular factor R of the positive set (RᵀR = AᵀA restricted to it): a column
/// entering the set adds one column to R from one triangular solve, a column leaving it is
/// deleted with Givens rotations of R, and the dual vector is Aᵀb − AᵀA·x. After the one
/// product forming AᵀA, every step costs O(n²) instead of a pass over the m × n matrix.
///
/// Squaring the matrix squares its condition, so the routine gives up (returns false, x and
/// rnorm unspecified) as soon as a column entering the set is close to dependent on the set,
/// when the iteration limit of 3·n is reached, or when the final point fails the Kuhn–Tucker
/// conditions checked on A itself; the caller then solves with `nnls`. On success x is the
/// solution and rnorm = ‖b − A·x‖₂ formed from A. a is column-major m × n (m ≥ n), not changed.

#include "hxnnls_export.h"

#include <cstddef>

HXNNLS_EXPORT bool gramNnls(const double* a, int m, int n, const double* b, double* x, double* rnorm);
