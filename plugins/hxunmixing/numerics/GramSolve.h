#pragma once
/// \brief Least squares with few unknowns over many equations through their Gram products.
///
/// The alternating fits of MCR solve systems with a handful of unknowns (the components) against a
/// whole image cube: the spectra from the concentrations (262 144 equations per channel for a 512²
/// cube) and the concentrations of each pixel from the spectra. Both are bound by the passes over
/// the cube, so the products AᵀA and AᵀB are formed in one pass over fixed blocks of rows (added
/// block by block in their order, so the sums do not depend on the number of threads), and the
/// small systems are solved from them. That squares the condition number of A: the Gram path is
/// taken only when AᵀA is well conditioned, and the callers solve the tall system otherwise.

#include "numerics/VtntTypes.h"

#include <atomic>
#include <vector>

namespace hxunmix {

/// G = AᵀA (k × k) and H = AᵀB (k × columns) of a tall A (rows × k) and B (rows × columns).
struct GramProducts {
    VTNT::Matrix<double> G, H;
    /// G's condition allows solving from the products (see wellConditioned).
    bool bUsable = false;
};

/// The Gram products of A and B (the same number of rows; B may have no columns, H then has none),
/// with bUsable set by wellConditioned.
GramProducts gramProducts(const VTNT::Matrix<double>& A, const VTNT::Matrix<double>& B);

/// Whether the symmetric positive semi-definite \a G has its smallest eigenvalue above 1e-8 times
/// its largest (A's condition number below 10⁴), so that a solve from the Gram products loses at
/// most about eight more digits than one from A itself, and none of the rank-deficient cases (left
/// to the minimum-norm solve of the tall system) is taken here.
bool wellConditioned(const VTNT::Matrix<double>& G);

/// X (k × columns) minimising ‖A·X − B‖ from usable products; empty when they are not usable.
VTNT::Matrix<double> leastSquaresFromGram(const GramProducts& oProducts);

/// Working arrays of nnlsFromGram, kept by a loop over many solves of one size.
struct NnlsGramWork {
    std::vector<char> flags;
    std::vector<double> values;
    std::vector<int> indices;
    void size(int k);
};

/// x ≥ 0 (k entries) minimising xᵀ·G·x − 2·hᵀ·x, that is ‖A·x − b‖ for G = AᵀA and h = Aᵀb: the
/// active-set method of Lawson and Hanson on the normal equations. \a x is written.
void nnlsFromGram(const VTNT::Matrix<double>& G, const double* h, double* x);
void nnlsFromGram(const VTNT::Matrix<double>& G, const double* h, double* x, NnlsGramWork& oWork);

/// For every column q of \a X (k × columns) with a negative entry: column q becomes the
/// non-negative solution from the products (column q of H).
void nnlsColumnsFromGram(const GramProducts& oProducts, VTNT::Matrix<double>& X);

/// For every row i of \a C (pixels × k) with a negative entry: row i becomes the non-negative
/// least-squares solution x of Rᵀ·x = row i of \a D (R k × channels), from G = R·Rᵀ and R·dᵢ.
/// False without a change when G is not well conditioned (the caller then solves each pixel's
/// system itself) or when \a pStop ended the loop early.
bool nnlsRowsFromGram(const VTNT::Matrix<double>& R, const VTNT::Matrix<double>& D, VTNT::Matrix<double>& C,
                      const std::atomic<bool>* pStop, bool& bStopped);

/// A / B (X with X·B = A in the least-squares sense, of minimum norm) as VTNT::mrdivide computes
/// it (B's pseudo-inverse from its singular value decomposition), with the product by the
/// pseudo-inverse over fixed blocks of A's rows on the worker threads; 0 by 0 on a size mismatch or
/// a failed decomposition. A square B is inverted by the LU solve instead, and gives 0 by 0 when
/// it is singular to machine precision (the system has no unique solution).
VTNT::Matrix<double> rightDivide(const VTNT::Matrix<double>& A, const VTNT::Matrix<double>& B);

/// The residual R − C·S and the residual of the raw data (R − C·S − R) + D, element by element as
/// VTNT::minus, mult and add give them, over fixed blocks of rows on the worker threads.
void residuals(const VTNT::Matrix<double>& R, const VTNT::Matrix<double>& C, const VTNT::Matrix<double>& S,
               const VTNT::Matrix<double>& D, VTNT::Matrix<double>& oResidual, VTNT::Matrix<double>& oRaw);

/// Σ over rows and columns of (R − C·S)², each row's squares added in column order, rows added in
/// fixed blocks and the blocks in their order.
double residualSumOfSquares(const VTNT::Matrix<double>& R, const VTNT::Matrix<double>& C, const VTNT::Matrix<double>& S);

} // namespace hxunmix
