#pragma once
/// \brief NNLS on the normal equations, for large well-conditioned dense systems.
///
/// `gramNnls` holds AᵀA (one rank-k update), Aᵀb and the triangular factor R of the positive set
/// (RᵀR = AᵀA restricted to it). It starts with the pivot choices of the Householder routine
/// `nnls`: a column entering the set adds one column to R from one triangular solve, a column
/// leaving it is deleted with Givens rotations of R, and the dual vector is Aᵀb − AᵀA·x, so every
/// step costs O(n²) instead of a pass over the m × n matrix.
///
/// When the positive set reaches blockStart columns (by default `gramNnlsBlockStart(n)`), many
/// coefficients are likely to end positive, and one column per step would take O(n³) of
/// triangular work. From that point the routine exchanges every infeasible variable at once
/// (block principal pivoting, with single exchanges of the highest infeasible index when blocks
/// stop shrinking the infeasible set) and solves each set's normal equations by a Cholesky
/// factorisation; the result is refined with the residual formed from A. If that stage does not
/// end at a point meeting the Kuhn–Tucker conditions on A, the one-column steps go on from where
/// they were. For full column rank the solution is unique, so both stages reach the same x.
/// blockStart 0 starts with the block stage; a negative value or one above n never uses it.
///
/// Squaring the matrix squares its condition, so the routine gives up (returns false, x and
/// rnorm unspecified) as soon as a column entering the set is close to dependent on the set,
/// when the iteration limit of 3·n is reached, or when the final point fails the Kuhn–Tucker
/// conditions checked on A itself; the caller then solves with `nnls`. On success x is the
/// solution and rnorm = ‖b − A·x‖₂ formed from A. a is column-major m × n (m ≥ n), not changed.
///
/// Every BLAS call runs on one OpenBLAS thread (the numeric library holds OpenBLAS at one thread
/// for the whole process). AᵀA and the Cholesky factorisations of blocks of 400 columns or more
/// are cut into tiles whose bounds depend on the sizes alone and shared out over up to \a threads
/// threads (0: `hxreconmath::tileThreads()`, the processors the process may use; 1: the calling thread
/// alone); the pivoting steps run on the calling thread. x and rnorm come out bit for bit the same
/// at any thread count, whatever other threads of the process do meanwhile.

#include "hxnnls_export.h"

#include <cstddef>

/// What a call did: one-column steps, block exchanges (each a Cholesky factorisation of the
/// positive block, or an update of the last one where few members change: factorUpdates of
/// them) and refinements of a block solution.
struct GramNnlsSteps {
    long columnSteps = 0;
    long blockSteps = 0;
    long refinements = 0;
    long factorUpdates = 0;
};

/// blockStart value choosing `gramNnlsBlockStart(n)`.
constexpr int kGramNnlsDefaultBlockStart = -2;

/// Size of the positive set from which the block stage takes over by default: a quarter of the
/// columns from 256 columns on; −1 (never) for smaller systems.
HXNNLS_EXPORT int gramNnlsBlockStart(int n);

/// The last \a sparseRows rows of A may be declared sparse (damping rows appended below the data,
/// a few non-zeros each): their share of AᵀA and Aᵀb is summed from their non-zeros, and only the
/// rows above them go through the rank-k update. The sums then run in another order: the
/// solution agrees with the one of sparseRows 0 to the round-off of the normal equations.
HXNNLS_EXPORT bool gramNnls(const double* a, int m, int n, const double* b, double* x, double* rnorm,
                            int blockStart = kGramNnlsDefaultBlockStart, GramNnlsSteps* steps = nullptr,
                            int sparseRows = 0, int threads = 0);

/// Deletes column p of the k × k upper triangular factor r (column-major, leading dimension ld;
/// RᵀR the Gram matrix of k columns): the columns after p move one place down and Givens
/// rotations of rows q, q + 1 restore the triangle, so that the leading (k − 1) × (k − 1)
/// triangle holds the factor of the other columns in their order; the entries just below its
/// diagonal from column p on are set to zero. Nothing happens unless 0 ≤ p < k.
HXNNLS_EXPORT void deleteFactorColumn(double* r, int ld, int k, int p);

/// Deletes the columns at \a count strictly ascending positions (each 0 ≤ p < k) of the same
/// factor in one sweep: the leading (k − count) × (k − count) triangle, the zeros just below its
/// diagonal and every entry of its columns come out bit for bit as `deleteFactorColumn` leaves
/// them applied to one position after another, the highest first. Rows from k on and columns from
/// k on are not touched; columns k − count to k − 1 keep what they held. Nothing happens unless
/// the positions are ascending and inside the factor.
HXNNLS_EXPORT void deleteFactorColumns(double* r, int ld, int k, const int* positions, int count);
