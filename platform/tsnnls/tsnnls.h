#pragma once
/// \brief Non-negative least squares over a compressed-column matrix.
///
/// `t_snnls_pjv(A, b, residual, tol, warn)` minimises ‖A·x − b‖₂ subject to x ≥ 0 for the m × n
/// matrix A in compressed-column form and the m values of b, by block principal pivoting on the
/// normal equations (AᵀA and Aᵀb accumulated from the stored entries). Each passive set is
/// solved by Cholesky, or by QR on A's passive columns when the normal matrix is not positive
/// definite or too ill-conditioned; after three block exchanges without progress single
/// exchanges of the highest-index infeasible variable follow, so the pivoting always ends. The
/// final passive-set least squares is refined once, and the result is checked against the
/// optimality (Kuhn–Tucker) conditions.
///
/// Returns a `malloc`'d array of n values, which the caller releases with `free`, and writes
/// ‖A·x − b‖₂ to *residual. Returns null, with the last residual written, when A is rank
/// deficient, when A or b holds a value that is not finite, for a malformed record, or when the
/// pivoting does not converge. tol ≤ 0 chooses the default relative tolerance of the sign tests;
/// warn ≠ 0 writes a line to standard error for each failure. No state is kept between calls.

#include "tsnnls_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Flag of a record whose values are doubles.
#define TSNNLS_DOUBLE 2048

/// A compressed-column matrix: column k holds the values values[colptr[k] .. colptr[k+1]) at the
/// rows rowind[...] (0-based, ascending within a column); colptr[n] is the number of values.
typedef struct tsnnls_ccs {
    int n;         ///< number of columns
    int m;         ///< number of rows
    int flags;     ///< TSNNLS_DOUBLE
    int* colptr;   ///< n + 1 column starts
    int* rowind;   ///< one row per stored value
    double* values;
} ccs;

TSNNLS_EXPORT double* t_snnls_pjv(ccs* A, double* b, double* residual, double tol, int warn);

/// A stop request of the caller: a non-zero answer of \a stopped(\a context) ends the solve.
typedef int (*tsnnls_stop_fn)(void* context);

/// t_snnls_pjv that asks \a stopped (when not null) before the normal equations are formed and
/// before every exchange of the pivoting: a stop request returns null, with the residual of the
/// point reached, as a failed solve does.
TSNNLS_EXPORT double* t_snnls_pjv_stoppable(ccs* A, double* b, double* residual, double tol, int warn,
                                            tsnnls_stop_fn stopped, void* context);

#ifdef __cplusplus
}
#endif
