#pragma once
/// \brief Numeric matrices over shared storage, and the dense linear algebra built on them.
///
/// `Matrix` is an `Array2D` with matrix operations; every operation returns a new matrix with its
/// own storage except `subarray`, which is a view. Size and index preconditions are checked in
/// every build and raise `M_Exception` with the text of the broken condition.
///
/// The compiled part of the numeric templates is declared at the end: square solves, least
/// squares, inverse and singular value decomposition over LAPACK, the L-curve choice of a
/// regularisation parameter, local polynomial smoothing and the minimum-curvature surface. These
/// never throw for a numerical failure: they print the exception's message to the standard output
/// and return an empty result (length 0, or 0 by 0), which callers recognise by its size.

#include "hxcore/numeric/vtnt_array2d.h"
#include "hxcore/numeric/vtnt_vector.h"

#include "hxcore_export.h"

namespace VTNT {

template <class T>
class Matrix : public Array2D<T>
{
public:
    typedef T value_type;

    Matrix() = default;
    Matrix(Subscript m, Subscript n) : Array2D<T>(m, n) {}
    Matrix(Subscript m, Subscript n, const T& value) : Array2D<T>(m, n, value) {}
    /// Shares \a a's storage.
    Matrix(const Array2D<T>& a) : Array2D<T>(a) {}
    Matrix(const Matrix& other) = default;

    Matrix& operator=(const Matrix& other)
    {
        Array2D<T>::ref(other);
        return *this;
    }

    Matrix copy() const { return Matrix(Array2D<T>::copy()); }

    Matrix& Reset(Subscript m, Subscript n)
    {
        Array2D<T>::Reset(m, n);
        return *this;
    }

    Matrix subarray(Subscript i0, Subscript i1, Subscript j0, Subscript j1) const
    {
        return Matrix(Array2D<T>::subarray(i0, i1, j0, j1));
    }

    /// The n by m matrix whose element (j, i) is element (i, j).
    Matrix Transpose() const
    {
        const Subscript M = this->num_rows();
        const Subscript N = this->num_cols();
        Matrix result(N, M);
        for (Subscript i = 0; i < M; ++i) {
            const T* row = (*this)[i];
            for (Subscript j = 0; j < N; ++j)
                result[j][i] = row[j];
        }
        return result;
    }

    /// Element-wise absolute value.
    Matrix Abs() const
    {
        return map([](const T& e) { return detail::absolute(e); });
    }

    /// d = 1: the m row sums; d = 0: the n column sums; any other d: an empty vector. Each sum
    /// adds the elements from first to last starting from 0.
    Vector<T> Sum(int d) const
    {
        const Subscript M = this->num_rows();
        const Subscript N = this->num_cols();
        detail::require(M > 0 && N > 0, "M > 0 && N > 0");
        if (d == 1) {
            Vector<T> sums(M);
            for (Subscript i = 0; i < M; ++i) {
                T total = T(0);
                for (Subscript j = 0; j < N; ++j)
                    total += (*this)[i][j];
                sums[i] = total;
            }
            return sums;
        }
        if (d == 0) {
            Vector<T> sums(N);
            for (Subscript j = 0; j < N; ++j) {
                T total = T(0);
                for (Subscript i = 0; i < M; ++i)
                    total += (*this)[i][j];
                sums[j] = total;
            }
            return sums;
        }
        return Vector<T>();
    }

    /// A copy of row \a _i.
    RowVector<T> row(Subscript _i) const
    {
        detail::require(_i >= 0 && _i < this->num_rows(), "_i >= 0 && _i < this->num_rows()");
        RowVector<T> result(this->num_cols());
        std::copy((*this)[_i], (*this)[_i] + this->num_cols(), result.data());
        return result;
    }

    /// A copy of column \a i.
    ColumnVector<T> col(Subscript i) const
    {
        detail::require(i >= 0 && i < this->num_cols(), "i >= 0 && i < this->num_cols()");
        ColumnVector<T> result(this->num_rows());
        for (Subscript r = 0; r < this->num_rows(); ++r)
            result[r] = (*this)[r][i];
        return result;
    }

    /// Each element minus \a s.
    Matrix operator-(const T& s) const
    {
        return map([&](const T& e) { return static_cast<T>(e - s); });
    }

    /// Each element plus \a s.
    Matrix operator+(const T& s) const
    {
        return map([&](const T& e) { return static_cast<T>(e + s); });
    }

    /// A new matrix of the same size holding op(element).
    template <class Op>
    Matrix map(Op op) const
    {
        const Subscript M = this->num_rows();
        const Subscript N = this->num_cols();
        Matrix result(M, N);
        for (Subscript i = 0; i < M; ++i) {
            const T* in = (*this)[i];
            T* out = result[i];
            for (Subscript j = 0; j < N; ++j)
                out[j] = op(in[j]);
        }
        return result;
    }
};

/// Each element of \a M times \a s.
template <class T>
Matrix<T> mult(const T& s, const Matrix<T>& M)
{
    return M.map([&](const T& e) { return static_cast<T>(s * e); });
}

/// Each element of \a M divided by \a s.
template <class T>
Matrix<T> divide(const Matrix<T>& M, const T& s)
{
    return M.map([&](const T& e) { return static_cast<T>(e / s); });
}

/// Element-wise sum; both matrices must have the same size.
template <class T>
Matrix<T> add(const Matrix<T>& A, const Matrix<T>& B)
{
    const Subscript M = A.num_rows();
    const Subscript N = A.num_cols();
    detail::require(M == B.num_rows(), "M == B.num_rows()");
    detail::require(N == B.num_cols(), "N == B.num_cols()");
    Matrix<T> result(M, N);
    for (Subscript i = 0; i < M; ++i) {
        for (Subscript j = 0; j < N; ++j)
            result[i][j] = static_cast<T>(A[i][j] + B[i][j]);
    }
    return result;
}

/// Matrix product A·B. When the inner sizes differ the message "size mismatch" is printed and
/// the result is 0 by 0.
template <class T>
Matrix<T> mult(const Matrix<T>& A, const Matrix<T>& B)
{
    try {
        if (A.num_cols() != B.num_rows())
            throw M_Exception("size mismatch");
        const Subscript M = A.num_rows();
        const Subscript K = A.num_cols();
        const Subscript N = B.num_cols();
        Matrix<T> result(M, N);
        for (Subscript i = 0; i < M; ++i) {
            T* out = result[i];
            for (Subscript k = 0; k < K; ++k) {
                const T a = A[i][k];
                const T* b = B[k];
                for (Subscript j = 0; j < N; ++j)
                    out[j] += a * b[j];
            }
        }
        return result;
    } catch (const M_Exception& e) {
        e.display();
        return Matrix<T>();
    }
}

template <class T>
Matrix<T> operator*(const ColumnVector<T>& c, const RowVector<T>& r)
{
    Matrix<T> result(c.dim(), r.dim());
    for (Subscript i = 0; i < result.num_rows(); ++i) {
        for (Subscript j = 0; j < result.num_cols(); ++j)
            result[i][j] = static_cast<T>(c[i] * r[j]);
    }
    return result;
}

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
