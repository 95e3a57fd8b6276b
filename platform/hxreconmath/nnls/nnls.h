#pragma once
/// \brief Non-negative least squares by the active-set method of Lawson and Hanson.
///
/// `nnls` finds x minimising ‖A·x − b‖₂ subject to x ≥ 0 for a column-major m × n matrix A
/// (leading dimension mda). A and b are overwritten (with Q·A and Q·b); x receives the solution,
/// rnorm the residual norm, w the dual vector; zz (m values) and index (n entries in use; callers
/// allocate n + 1) are working space, and on return the first entries of index list the positive
/// set (1-based column numbers). mode is 1 when a solution was computed, 2 for m ≤ 0 or n ≤ 0
/// (nothing else written), 3 after 3·n inner iterations, when the line "NNLS quitting on
/// iteration count." is written to the standard output with a line break before and after it.
/// The function returns 0 in every case.
///
/// `h12` constructs (mode 1) or applies (mode 2) a Householder transformation, `g1` computes a
/// Givens rotation; both follow the conventions of the published routines (1-based positions,
/// element and vector strides). None of the three keeps state between calls, so any number of
/// threads may call them at once on their own arrays.

#include "hxreconmath_export.h"

HXRECONMATH_EXPORT int nnls(double* a, int mda, int m, int n, double* b, double* x, double* rnorm, double* w,
                            double* zz, int* index, int* mode);

HXRECONMATH_EXPORT void h12(int mode, int* lpivot, int* l1, int m, double* u, int* iue, double* up, double* c,
                            int* ice, int* icv, int* ncv);

HXRECONMATH_EXPORT void g1(double* a, double* b, double* cterm, double* sterm, double* sig);

/// |a| when b ≥ 0, else −|a|.
HXRECONMATH_EXPORT double d_sign(double& a, double& b);
