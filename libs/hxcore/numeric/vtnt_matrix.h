#pragma once
/// \brief The compiled part of the numeric templates: square solves, least squares, inverse and
/// singular value decomposition over LAPACK, the L-curve choice of a regularisation parameter,
/// local polynomial smoothing and the minimum-curvature surface.
///
/// These never throw for a numerical failure: they print the exception's message to the standard
/// output and return an empty result (length 0, or 0 by 0), which callers recognise by its size.
/// The templates themselves ("vtnt/vtnt_matrix.h") are header-only and come with this header.

#include "vtnt/vtnt_matrix.h"

#include "hxcore_export.h"

namespace VTNT {

// ---------------------------------------------------------------------------------------------
// Linear solves, least squares, inverse and singular value decomposition over LAPACK.
// Each copies and transposes its operands (LAPACK reads column by column) and never changes them.

/// x with A·x = b for a square A. Empty on a size mismatch, a LAPACK status or when A is singular
/// to machine precision (reciprocal condition number not above half the machine epsilon).
HXCORE_EXPORT Vector<double> solve(const Matrix<double>& A, const Vector<double>& b);
/// X with A·X = B for a square A; 0 by 0 on failure.
HXCORE_EXPORT Matrix<double> solve(const Matrix<double>& A, const Matrix<double>& B);
/// Single-precision forms of the square solve.
HXCORE_EXPORT Vector<float> solve(const Matrix<float>& A, const Vector<float>& b);
HXCORE_EXPORT Matrix<float> solve(const Matrix<float>& A, const Matrix<float>& B);

/// x minimising the 2-norm of A·x − b, of least norm when A has not full rank (SVD based).
HXCORE_EXPORT Vector<double> lssolve(const Matrix<double>& A, const Vector<double>& b);
/// X whose column j solves the least-squares problem for column j of B.
HXCORE_EXPORT Matrix<double> lssolve(const Matrix<double>& A, const Matrix<double>& B);

/// The inverse of a square A; 0 by 0 on a size mismatch or a singular A.
HXCORE_EXPORT Matrix<double> inverse(const Matrix<double>& A);

/// A \\ B: X with A·X = B, by `solve` when A is square, else by `lssolve`; 0 by 0 when they fail.
HXCORE_EXPORT Matrix<double> mldivide(const Matrix<double>& A, const Matrix<double>& B);

/// A / B: X with X·B = A in the least-squares sense, that is (Bᵀ \\ Aᵀ)ᵀ of minimum norm. B (k by n)
/// is decomposed once and its pseudo-inverse (singular values at or below the machine precision
/// times the largest one taken as 0, as in `lssolve`) applied to A (m by n) with one matrix
/// product, so A may have millions of rows; 0 by 0 on a size mismatch or a LAPACK failure.
HXCORE_EXPORT Matrix<double> mrdivide(const Matrix<double>& A, const Matrix<double>& B);

namespace Linear_Algebra {

template <class T>
class SVD;

/// \brief Thin singular value decomposition A = U · diag(s) · Vᵀ of an m by n matrix.
///
/// Decomposes a copy of A (the caller's matrix is untouched) with LAPACK's divide-and-conquer
/// routine: with r = min(m, n), U is m by r, the r singular values descend and are not negative,
/// V is n by r. No m by m matrix is ever formed, so tall image-cube matrices decompose in the
/// memory of about two copies of themselves. `ok()` is false when LAPACK failed or A is empty;
/// the results are then empty.
template <>
class HXCORE_EXPORT SVD<double>
{
public:
    explicit SVD(const Matrix<double>& A);

    bool ok() const { return m_bOk; }
    /// U, m by r.
    void getU(Matrix<double>& A) const { A = m_U; }
    /// V, n by r.
    void getV(Matrix<double>& A) const { A = m_V; }
    /// The r by r diagonal matrix of the singular values.
    void getS(Matrix<double>& A) const;
    void getSingularValues(Vector<double>& x) const { x = m_s; }
    /// The number of singular values above max(m, n) · s[0] · 2⁻⁵².
    int rank() const;

private:
    Matrix<double> m_U;
    Matrix<double> m_V;
    Vector<double> m_s;
    Subscript m_nRows = 0;
    Subscript m_nCols = 0;
    bool m_bOk = false;
};

} // namespace Linear_Algebra

/// \brief Singular value decomposition X = U · diag(s) · Vt of a caller's matrix.
///
/// Holds a reference to X (not owned) and, after `svd`, the left singular vectors `U` (R by R,
/// as columns), the singular values `s` (R values, the first min(R, C) in descending order, the
/// rest 0) and the right singular vectors as the rows of `Vt` (C by C). LAPACK uses X's elements
/// as work space, so X no longer holds its values afterwards; decompose a copy to keep them.
/// Two threads must not decompose one X at once.
class HXCORE_EXPORT MKLSVD
{
public:
    explicit MKLSVD(Matrix<double>& X);
    ~MKLSVD();

    MKLSVD(const MKLSVD&) = delete;
    MKLSVD& operator=(const MKLSVD&) = delete;

    /// Decomposes X. False when LAPACK reports a failure (the iteration did not converge).
    bool svd();

    Matrix<double> Vt;
    Matrix<double> U;
    Matrix<double>& X;
    Vector<double> s;
};

// ---------------------------------------------------------------------------------------------
// L-curve choice of the Tikhonov regularisation parameter.

/// Picks λ for A·x ≈ b (A M by N, normally M >= N) at the corner of the L-curve sampled at 200
/// values between the smallest and the largest non-zero singular value, and stores the largest
/// singular value in *sMax. Overwrites b with the part of b outside the span of the left singular
/// vectors. Returns 0 when the decomposition fails, A is zero or the sizes do not fit.
HXCORE_EXPORT double l_curve(const Matrix<double>& A, Vector<double>& b, float* sMax);

/// The negative curvature of the curve (log ρ, log η) at each sampled λ: the sharper the corner,
/// the more negative. s, beta and xi hold p values each; eta and rho one value per sample.
HXCORE_EXPORT Vector<double> lcfun(Vector<double>& lambda, Vector<double>& s, Vector<double>& beta,
                                   Vector<double>& xi, Vector<double>& eta, Vector<double>& rho);

// ---------------------------------------------------------------------------------------------
// Local polynomial smoothing and the minimum-curvature surface.

/// Savitzky–Golay fit for uneven x: row i holds the value and the coefficients of degree 1 to
/// order − 1 of the local least-squares polynomial in (x − x[i]). Only the first sample of a run
/// of equal x values is fitted; the others keep a zero row. When x was not ascending, x is left
/// sorted and y reordered to match. 0 by 0 when the input is refused.
HXCORE_EXPORT Matrix<double> sgolay(Vector<double>& x, Vector<double>& y, int window, int order);

/// Thin-plate spline through the points (x, y, z) evaluated on the grid of all pairs
/// (xout[i], yout[j]) into element (i, j). The last argument is not used. 0 by 0 when refused or
/// when the fit fails.
HXCORE_EXPORT Matrix<double> min_curve_surf(const Vector<double>& x, const Vector<double>& y,
                                            const Vector<double>& z, const Vector<double>& xout,
                                            const Vector<double>& yout, int unused);

/// The same surface at the points (xout[k], yout[k]); empty when refused or when the fit fails.
HXCORE_EXPORT Vector<double> min_curve_surf(const Vector<double>& x, const Vector<double>& y,
                                            const Vector<double>& z, const Vector<double>& xout,
                                            const Vector<double>& yout);

} // namespace VTNT
