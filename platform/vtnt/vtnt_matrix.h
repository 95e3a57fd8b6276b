#pragma once
/// \brief Numeric matrices over shared storage, and the dense linear algebra built on them.
///
/// `Matrix` is an `Array2D` with matrix operations; every operation returns a new matrix with its
/// own storage except `subarray`, which is a view. Size and index preconditions are checked in
/// every build and raise `M_Exception` with the text of the broken condition.
///
/// The solves over LAPACK (square solves, least squares, inverse, singular value decomposition,
/// the L-curve and the smoothing fits) are compiled into the core library and declared in
/// "hxcore/numeric/vtnt_matrix.h"; these templates need no library.

#include "vtnt/vtnt_array2d.h"
#include "vtnt/vtnt_vector.h"

#include <ostream>

namespace VTNT {

template <class T>
class Matrix : public Array2D<T>
{
public:
    typedef T value_type;

    Matrix() = default;
    Matrix(Subscript m, Subscript n) : Array2D<T>(m, n) {}
    Matrix(Subscript m, Subscript n, const T& value) : Array2D<T>(m, n, value) {}
    /// Elements left unset (see `NoFill`): the caller writes every one of them.
    Matrix(Subscript m, Subscript n, NoFill) : Array2D<T>(m, n, noFill) {}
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

    /// Columns \a idx[0], idx[1], … of this matrix, in that order; every index must be a column.
    Matrix col(const Vector<long>& idx) const
    {
        const Subscript M = this->num_rows();
        const Subscript K = idx.dim();
        for (Subscript k = 0; k < K; ++k)
            detail::require(idx[k] >= 0 && idx[k] < this->num_cols(), "idx[k] >= 0 && idx[k] < this->num_cols()");
        Matrix result(M, K);
        for (Subscript r = 0; r < M; ++r)
            for (Subscript k = 0; k < K; ++k)
                result[r][k] = (*this)[r][idx[k]];
        return result;
    }

    /// d = 0: the largest element of each column; d = 1: of each row; other d: empty.
    Vector<T> Max(int d) const
    {
        return extreme(d, [](const T& a, const T& b) { return a > b; });
    }

    /// d = 0: the smallest element of each column; d = 1: of each row; other d: empty.
    Vector<T> Min(int d) const
    {
        return extreme(d, [](const T& a, const T& b) { return a < b; });
    }

    /// Subtracts \a B element by element in place; the sizes must be equal.
    Matrix& operator-=(const Matrix& B)
    {
        detail::require(this->num_rows() == B.num_rows() && this->num_cols() == B.num_cols(),
                        "M == B.num_rows() && N == B.num_cols()");
        for (Subscript i = 0; i < this->num_rows(); ++i) {
            T* out = (*this)[i];
            const T* in = B[i];
            for (Subscript j = 0; j < this->num_cols(); ++j)
                out[j] = static_cast<T>(out[j] - in[j]);
        }
        return *this;
    }

    /// 1 where the element minus \a value is positive, else 0.
    Matrix<int> operator>(const T& value) const
    {
        Matrix<int> result(this->num_rows(), this->num_cols());
        for (Subscript i = 0; i < this->num_rows(); ++i)
            for (Subscript j = 0; j < this->num_cols(); ++j)
                result[i][j] = ((*this)[i][j] - value) > T(0) ? 1 : 0;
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

    template <class Better>
    Vector<T> extreme(int d, Better better) const
    {
        const Subscript M = this->num_rows();
        const Subscript N = this->num_cols();
        if (d == 0) {
            Vector<T> result(N);
            for (Subscript j = 0; j < N && M > 0; ++j) {
                T e = (*this)[0][j];
                for (Subscript i = 1; i < M; ++i)
                    if (better((*this)[i][j], e))
                        e = (*this)[i][j];
                result[j] = e;
            }
            return result;
        }
        if (d == 1) {
            Vector<T> result(M);
            for (Subscript i = 0; i < M && N > 0; ++i) {
                T e = (*this)[i][0];
                for (Subscript j = 1; j < N; ++j)
                    if (better((*this)[i][j], e))
                        e = (*this)[i][j];
                result[i] = e;
            }
            return result;
        }
        return Vector<T>();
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

/// Element-wise difference; both matrices must have the same size.
template <class T>
Matrix<T> minus(const Matrix<T>& A, const Matrix<T>& B)
{
    Matrix<T> result = A.copy();
    result -= B;
    return result;
}

/// Element-wise product of two matrices of equal size; 0 by 0 when the sizes differ.
template <class T>
Matrix<T> dotp(const Matrix<T>& A, const Matrix<T>& B)
{
    if (A.num_rows() != B.num_rows() || A.num_cols() != B.num_cols())
        return Matrix<T>();
    Matrix<T> result(A.num_rows(), A.num_cols());
    for (Subscript i = 0; i < A.num_rows(); ++i)
        for (Subscript j = 0; j < A.num_cols(); ++j)
            result[i][j] = static_cast<T>(A[i][j] * B[i][j]);
    return result;
}

/// The row count and the column count separated by a blank on one line, then one line per row
/// with every value followed by a blank.
template <class T>
std::ostream& operator<<(std::ostream& os, const Matrix<T>& A)
{
    os << A.num_rows() << " " << A.num_cols() << "\n";
    for (Subscript i = 0; i < A.num_rows(); ++i) {
        for (Subscript j = 0; j < A.num_cols(); ++j)
            os << A[i][j] << " ";
        os << "\n";
    }
    return os;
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

} // namespace VTNT
