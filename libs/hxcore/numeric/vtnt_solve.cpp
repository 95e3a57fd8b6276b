// Square solves, least squares and inverse over LAPACK.
//
// A Matrix stores its rows one after the other, LAPACK reads columns: every operation transposes
// its operand into a fresh copy, whose block LAPACK then sees as the original matrix. The caller's
// matrices are never handed to LAPACK.

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt_lapack_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace VTNT {

namespace {

// LU routines and status texts per element type.
template <class T>
struct LuRoutines;

template <>
struct LuRoutines<double>
{
    static constexpr const char* getrfText = "dgetrf_";
    static constexpr const char* geconVectorText = "dgecon_";
    static constexpr const char* geconMatrixText = "dgecon";
    static constexpr const char* getrsText = "dgetrs_";

    static void getrf(const int* n, double* a, int* ipiv, int* info) { dgetrf_(n, n, a, n, ipiv, info); }
    static void gecon(char norm, const int* n, const double* a, const double* anorm, double* rcond,
                      double* work, int* iwork, int* info)
    {
        dgecon_(&norm, n, a, n, anorm, rcond, work, iwork, info, 1);
    }
    static void getrs(const int* n, const int* nrhs, const double* a, const int* ipiv, double* b,
                      int* info)
    {
        const char trans = 'N';
        dgetrs_(&trans, n, nrhs, a, n, ipiv, b, n, info, 1);
    }
};

template <>
struct LuRoutines<float>
{
    static constexpr const char* getrfText = "sgetrf_";
    static constexpr const char* geconVectorText = "sgecon_";
    static constexpr const char* geconMatrixText = "sgecon";
    static constexpr const char* getrsText = "sgetrs_";

    static void getrf(const int* n, float* a, int* ipiv, int* info) { sgetrf_(n, n, a, n, ipiv, info); }
    static void gecon(char norm, const int* n, const float* a, const float* anorm, float* rcond,
                      float* work, int* iwork, int* info)
    {
        sgecon_(&norm, n, a, n, anorm, rcond, work, iwork, info, 1);
    }
    static void getrs(const int* n, const int* nrhs, const float* a, const int* ipiv, float* b,
                      int* info)
    {
        const char trans = 'N';
        sgetrs_(&trans, n, nrhs, a, n, ipiv, b, n, info, 1);
    }
};

// LU factors of a square matrix that passed the singularity test.
template <class T>
struct Factors
{
    Matrix<T> lu; // column-major image of the factors (the transposed copy)
    std::vector<int> pivots;
    int n = 0;
};

// Factors A, estimates its condition and refuses a matrix singular to machine precision.
// The infinity norm of A (its largest absolute row sum) goes to the 1-norm estimate of the
// inverse on purpose: the reciprocal condition is 1 / (‖A‖∞ · ‖A⁻¹‖₁), the established
// singularity threshold of these solves. It lies within a factor n of the reciprocal condition
// of either norm alone.
template <class T>
Factors<T> factor(const Matrix<T>& A, const char* geconText)
{
    using R = LuRoutines<T>;
    Factors<T> f;
    f.n = lapack::toInt(A.num_rows());
    f.lu = A.Transpose();
    f.pivots.assign(static_cast<std::size_t>(f.n), 0);
    std::vector<T> work(4 * static_cast<std::size_t>(f.n));
    std::vector<int> iwork(static_cast<std::size_t>(f.n));

    // Column j of the transposed copy is row j of A.
    T anorm = 0;
    for (Subscript j = 0; j < f.n; ++j) {
        T rowSum = 0;
        for (Subscript i = 0; i < f.n; ++i)
            rowSum += std::fabs(f.lu[i][j]);
        anorm = std::max(anorm, rowSum);
    }

    int info = 0;
    R::getrf(&f.n, f.lu.data(), f.pivots.data(), &info);
    lapack::check(info, R::getrfText);

    T rcond = 0;
    R::gecon('1', &f.n, f.lu.data(), &anorm, &rcond, work.data(), iwork.data(), &info);
    lapack::check(info, geconText);

    const T onePlus = static_cast<T>(T(1) + rcond);
    if (std::isnan(rcond) || onePlus == T(1))
        throw M_Exception("matrix singular to machine precision");
    return f;
}

template <class T>
Vector<T> solveVector(const Matrix<T>& A, const Vector<T>& b)
{
    try {
        const Subscript N = A.num_rows();
        if (N < 1 || A.num_cols() != N || b.dim() != N)
            throw M_Exception("size mismatch");
        Factors<T> f = factor(A, LuRoutines<T>::geconVectorText);
        Vector<T> x = b.copy();
        const int nrhs = 1;
        int info = 0;
        LuRoutines<T>::getrs(&f.n, &nrhs, f.lu.data(), f.pivots.data(), x.data(), &info);
        lapack::check(info, LuRoutines<T>::getrsText);
        return x;
    } catch (const M_Exception& e) {
        e.display();
        return Vector<T>();
    }
}

template <class T>
Matrix<T> solveMatrix(const Matrix<T>& A, const Matrix<T>& B)
{
    try {
        const Subscript N = A.num_rows();
        if (N < 1 || A.num_cols() != N || B.num_rows() != N)
            throw M_Exception("size mismatch");
        Factors<T> f = factor(A, LuRoutines<T>::geconMatrixText);
        Matrix<T> Bt = B.Transpose(); // column-major image of B
        const int nrhs = lapack::toInt(B.num_cols());
        int info = 0;
        LuRoutines<T>::getrs(&f.n, &nrhs, f.lu.data(), f.pivots.data(), Bt.data(), &info);
        lapack::check(info, LuRoutines<T>::getrsText);
        return Bt.Transpose();
    } catch (const M_Exception& e) {
        e.display();
        return Matrix<T>();
    }
}

// The largest magnitude of the n values from p, or NaN when one is NaN (LAPACK's dlange 'M').
double largestMagnitude(const double* p, std::size_t n)
{
    double top = 0.0;
    bool nan = false;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = std::fabs(p[i]);
        top = a > top ? a : top;
        nan = nan || a != a;
    }
    return nan ? std::numeric_limits<double>::quiet_NaN() : top;
}

// dgelss_ with rcond -1 of a column-major m x n block and its right-hand side block of ldb rows.
void dgelss(int m, int n, int nrhs, double* a, int lda, double* b, int ldb)
{
    std::vector<double> s(static_cast<std::size_t>(std::min(m, n)));
    const double rcond = -1.0; // machine precision decides which singular values count as zero
    int rank = 0;
    int info = 0;
    double query = 0;
    int lwork = -1;
    dgelss_(&m, &n, &nrhs, a, &lda, b, &ldb, s.data(), &rcond, &rank, &query, &lwork, &info);
    lapack::check(info, "dgelss_");
    lwork = lapack::workspaceSize(query);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgelss_(&m, &n, &nrhs, a, &lda, b, &ldb, s.data(), &rcond, &rank, work.data(), &lwork, &info);
    lapack::check(info, "dgelss_");
}

// For many more rows than columns dgelss_ factors A = QR, applies Qᵀ to the right-hand side and
// solves with the n x n R and the first n rows; after its checks of A's and B's largest
// magnitudes, which scale neither for values in the ordinary range. The same steps taken here,
// with the magnitudes found in one quick pass, give its solution; false (nothing changed) when
// a magnitude lies outside that range, is zero (for A) or NaN, so that dgelss_ handles it.
bool tallLeastSquares(const Matrix<double>& A, int nrhs, double* rhs)
{
    const int m = lapack::toInt(A.num_rows());
    const int n = lapack::toInt(A.num_cols());
    // dgelss_ factors first from 1.6 n rows on; here from 2 n (and from 4 rows).
    if (n < 1 || m < 4 || m < 2 * n || nrhs < 1)
        return false;
    const double smlnum = std::numeric_limits<double>::min() / std::numeric_limits<double>::epsilon();
    const double bignum = 1.0 / smlnum;
    auto ordinary = [&](double v, bool zeroAllowed) {
        return (zeroAllowed && v == 0.0) || (v >= smlnum && v <= bignum);
    };
    const std::size_t mn = static_cast<std::size_t>(m) * static_cast<std::size_t>(n);
    if (!ordinary(largestMagnitude(A.data(), mn), false)
        || !ordinary(largestMagnitude(rhs, static_cast<std::size_t>(m) * static_cast<std::size_t>(nrhs)), true))
        return false;
    Matrix<double> T = A.Transpose();
    std::vector<double> tau(static_cast<std::size_t>(n));
    int info = 0;
    double query = 0;
    int lwork = -1;
    dgeqrf_(&m, &n, T.data(), &m, tau.data(), &query, &lwork, &info);
    lapack::check(info, "dgeqrf_");
    const char left = 'L', trans = 'T';
    double query2 = 0;
    dormqr_(&left, &trans, &m, &nrhs, &n, T.data(), &m, tau.data(), rhs, &m, &query2, &lwork, &info, 1, 1);
    lapack::check(info, "dormqr_");
    lwork = std::max(lapack::workspaceSize(query), lapack::workspaceSize(query2));
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgeqrf_(&m, &n, T.data(), &m, tau.data(), work.data(), &lwork, &info);
    lapack::check(info, "dgeqrf_");
    dormqr_(&left, &trans, &m, &nrhs, &n, T.data(), &m, tau.data(), rhs, &m, work.data(), &lwork, &info, 1, 1);
    lapack::check(info, "dormqr_");
    // R with zeros below it, and the first n rows of Qᵀ·B.
    std::vector<double> r(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i)
            r[static_cast<std::size_t>(j) * n + i] = T.data()[static_cast<std::size_t>(j) * m + i];
    std::vector<double> top(static_cast<std::size_t>(n) * static_cast<std::size_t>(nrhs));
    for (int j = 0; j < nrhs; ++j)
        std::copy(rhs + static_cast<std::size_t>(j) * m, rhs + static_cast<std::size_t>(j) * m + n,
                  top.begin() + static_cast<std::ptrdiff_t>(j) * n);
    dgelss(n, n, nrhs, r.data(), n, top.data(), n);
    for (int j = 0; j < nrhs; ++j)
        std::copy(top.begin() + static_cast<std::ptrdiff_t>(j) * n, top.begin() + static_cast<std::ptrdiff_t>(j + 1) * n,
                  rhs + static_cast<std::size_t>(j) * m);
    return true;
}

// Least squares on a column-major right-hand side block of max(M, N) rows and nrhs columns.
void leastSquares(const Matrix<double>& A, int nrhs, double* rhs)
{
    if (tallLeastSquares(A, nrhs, rhs))
        return;
    const int m = lapack::toInt(A.num_rows());
    const int n = lapack::toInt(A.num_cols());
    Matrix<double> T = A.Transpose();
    dgelss(m, n, nrhs, T.data(), m, rhs, std::max(m, n));
}

} // namespace

Vector<double> solve(const Matrix<double>& A, const Vector<double>& b)
{
    return solveVector(A, b);
}

Matrix<double> solve(const Matrix<double>& A, const Matrix<double>& B)
{
    return solveMatrix(A, B);
}

Vector<float> solve(const Matrix<float>& A, const Vector<float>& b)
{
    return solveVector(A, b);
}

Matrix<float> solve(const Matrix<float>& A, const Matrix<float>& B)
{
    return solveMatrix(A, B);
}

Vector<double> lssolve(const Matrix<double>& A, const Vector<double>& b)
{
    try {
        const Subscript M = A.num_rows();
        const Subscript N = A.num_cols();
        if (M < 1 || N < 1 || b.dim() != M)
            throw M_Exception("size mismatch");
        std::vector<double> rhs(static_cast<std::size_t>(std::max(M, N)), 0.0);
        std::copy(b.data(), b.data() + M, rhs.begin());
        leastSquares(A, 1, rhs.data());
        Vector<double> x(N);
        std::copy(rhs.begin(), rhs.begin() + N, x.data());
        return x;
    } catch (const M_Exception& e) {
        e.display();
        return Vector<double>();
    }
}

Matrix<double> lssolve(const Matrix<double>& A, const Matrix<double>& B)
{
    try {
        const Subscript M = A.num_rows();
        const Subscript N = A.num_cols();
        if (M < 1 || N < 1 || B.num_rows() != M)
            throw M_Exception("size mismatch");
        const Subscript k = B.num_cols();
        const Subscript ldb = std::max(M, N);
        // Row j of W is column j of B, padded with zeros to max(M, N) entries: W's block is the
        // column-major image of the padded right-hand side. Rows of B are taken in runs, so that
        // the k output rows are written a run at a time.
        std::vector<double> W(static_cast<std::size_t>(k) * static_cast<std::size_t>(ldb));
        constexpr Subscript run = 256;
        for (Subscript i0 = 0; i0 < M; i0 += run) {
            const Subscript i1 = std::min(M, i0 + run);
            for (Subscript j = 0; j < k; ++j) {
                double* w = W.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(ldb);
                for (Subscript i = i0; i < i1; ++i)
                    w[i] = B[i][j];
            }
        }
        leastSquares(A, lapack::toInt(k), W.data());
        Matrix<double> X(N, k);
        for (Subscript i = 0; i < N; ++i) {
            for (Subscript j = 0; j < k; ++j)
                X[i][j] = W[static_cast<std::size_t>(j) * static_cast<std::size_t>(ldb) + static_cast<std::size_t>(i)];
        }
        return X;
    } catch (const M_Exception& e) {
        e.display();
        return Matrix<double>();
    }
}

Matrix<double> inverse(const Matrix<double>& A)
{
    try {
        const Subscript N = A.num_rows();
        if (N < 1 || A.num_cols() != N)
            throw M_Exception("size mismatch");
        const int n = lapack::toInt(N);
        Matrix<double> T = A.Transpose();
        std::vector<int> pivots(static_cast<std::size_t>(n));
        int info = 0;

        double query = 0;
        int lwork = -1;
        dgetri_(&n, T.data(), &n, pivots.data(), &query, &lwork, &info);
        lapack::check(info, "dgetri_");
        lwork = std::max(2 * n, lapack::workspaceSize(query));
        std::vector<double> work(static_cast<std::size_t>(lwork));

        dgetrf_(&n, &n, T.data(), &n, pivots.data(), &info);
        lapack::check(info, "dgetrf_");
        dgetri_(&n, T.data(), &n, pivots.data(), work.data(), &lwork, &info);
        lapack::check(info, "dgetri_");
        return T.Transpose();
    } catch (const M_Exception& e) {
        e.display();
        return Matrix<double>();
    }
}

Matrix<double> mldivide(const Matrix<double>& A, const Matrix<double>& B)
{
    if (A.num_rows() == A.num_cols())
        return solve(A, B);
    return lssolve(A, B);
}

// X = A · pinv(B). With B = U · diag(s) · Vᵀ (k by n), pinv(B) = V · diag(1/s) · Uᵀ (n by k).
// A's block is the column-major image of Aᵀ (n by m), so one product Xᵀ = pinv(B)ᵀ · Aᵀ, written
// into X's block, gives X row by row; pinv(B) stored row by row is pinv(B)ᵀ column by column.
Matrix<double> mrdivide(const Matrix<double>& A, const Matrix<double>& B)
{
    try {
        const Subscript m = A.num_rows();
        const Subscript n = A.num_cols();
        const Subscript k = B.num_rows();
        if (n != B.num_cols() || m == 0 || n == 0 || k == 0)
            throw M_Exception("size mismatch");
        Linear_Algebra::SVD<double> oSvd(B);
        if (!oSvd.ok())
            throw M_Exception("SVD failed in mrdivide");
        Matrix<double> U, V;
        Vector<double> s;
        oSvd.getU(U); // k by r
        oSvd.getV(V); // n by r
        oSvd.getSingularValues(s);
        const Subscript r = s.dim();
        const double tol = std::numeric_limits<double>::epsilon() * (r > 0 ? s[0] : 0.0);
        Matrix<double> pinv(n, k);
        for (Subscript q = 0; q < r; ++q) {
            if (!(s[q] > tol))
                continue;
            const double inv = 1.0 / s[q];
            for (Subscript i = 0; i < n; ++i) {
                const double v = V[i][q] * inv;
                double* out = pinv[i];
                for (Subscript j = 0; j < k; ++j)
                    out[j] += v * U[j][q];
            }
        }
        Matrix<double> packed = A.is_contiguous() ? A : A.copy();
        Matrix<double> X(m, k);
        const int nk = lapack::toInt(k);
        const int nm = lapack::toInt(m);
        const int nn = lapack::toInt(n);
        const char no = 'N';
        const double one = 1.0;
        const double zero = 0.0;
        dgemm_(&no, &no, &nk, &nm, &nn, &one, pinv.data(), &nk, packed.data(), &nn, &zero, X.data(), &nk, 1, 1);
        return X;
    } catch (const M_Exception& e) {
        e.display();
        return Matrix<double>();
    }
}

} // namespace VTNT
