// Square solves, least squares, inverse and SVD over LAPACK, against known answers.

#include "VtntTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

extern "C" void dgelss_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b,
                        const int* ldb, double* s, const double* rcond, int* rank, double* work, const int* lwork,
                        int* info);

using namespace VTNT;
using namespace vtnttest;

namespace {

template <class T>
void expectVector(const Vector<T>& actual, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ(actual.dim(), static_cast<Subscript>(expected.size()));
    for (Subscript i = 0; i < actual.dim(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

template <class T>
void expectMatrix(const Matrix<T>& actual, const Rows& expected, double tolerance)
{
    ASSERT_EQ(actual.num_rows(), static_cast<Subscript>(expected.size()));
    ASSERT_EQ(actual.num_cols(), static_cast<Subscript>(expected[0].size()));
    for (Subscript i = 0; i < actual.num_rows(); ++i)
        for (Subscript j = 0; j < actual.num_cols(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << "(" << i << ", " << j << ")";
}

const Rows kNonSymmetric3 = {{1, 2, 3}, {0, 1, 4}, {5, 6, 0}};
const Rows kNonSymmetric3Inverse = {{-24, 18, 5}, {20, -15, -4}, {-5, 4, 1}};

struct SolveCase
{
    const char* name;
    Rows A;
    std::vector<double> b;
    std::vector<double> x;
};

const SolveCase kSolveCases[] = {
    {"identity", {{1, 0}, {0, 1}}, {3, 4}, {3, 4}},
    {"unit determinant", {{2, 1}, {5, 3}}, {1, 2}, {1, -1}},
    {"needs pivoting", {{0, 1}, {1, 0}}, {7, -2}, {-2, 7}},
    {"3x3 first column of inverse", kNonSymmetric3, {1, 0, 0}, {-24, 20, -5}},
    {"3x3 general", kNonSymmetric3, {14, 14, 17}, {1, 2, 3}},
};

} // namespace

TEST(VtntSolve, VectorForm_KnownAnswers_DoubleAndFloat)
{
    for (const SolveCase& c : kSolveCases) {
        SCOPED_TRACE(c.name);
        const Matrix<double> A = mat<double>(c.A);
        const Vector<double> b = vec<double>(c.b);
        expectVector(solve(A, b), c.x, 1e-12);
        expectVector(solve(mat<float>(c.A), vec<float>(c.b)), c.x, 1e-4);
        // Operands are untouched.
        EXPECT_EQ(A[0][0], c.A[0][0]);
        EXPECT_EQ(b[0], c.b[0]);
    }
}

TEST(VtntSolve, MatrixForm_SeveralRightHandSides_SolvesEachColumn)
{
    const Matrix<double> A = mat<double>(kNonSymmetric3);
    const Rows B = {{1, 14, 0}, {0, 14, 1}, {0, 17, 0}};
    const Rows X = {{-24, 1, 18}, {20, 2, -15}, {-5, 3, 4}};
    expectMatrix(solve(A, mat<double>(B)), X, 1e-11);
    expectMatrix(solve(mat<float>(kNonSymmetric3), mat<float>(B)), X, 1e-3);
    // Identity right-hand side gives the inverse.
    expectMatrix(solve(A, mat<double>({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})), kNonSymmetric3Inverse, 1e-11);
}

TEST(VtntSolve, Singular_ExactAndMachinePrecision_EmptyWithMessage)
{
    struct Case { const char* name; Rows A; std::string message; };
    const Case cases[] = {
        {"exact", {{1, 2}, {2, 4}}, "Invalid value for -2th argument in dgetrf_\n"},
        {"zero", {{0, 0}, {0, 0}}, "Invalid value for -1th argument in dgetrf_\n"},
        {"machine precision", {{1, 1}, {1, 1 + std::ldexp(1.0, -52)}},
         "matrix singular to machine precision\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector<double> x;
        EXPECT_EQ(printedBy([&] { x = solve(mat<double>(c.A), vec<double>({1, 1})); }), c.message);
        EXPECT_EQ(x.dim(), 0);
        Matrix<double> X;
        EXPECT_EQ(printedBy([&] { X = solve(mat<double>(c.A), Matrix<double>(2, 3, 1.0)); }), c.message);
        EXPECT_EQ(X.num_rows(), 0);
    }
    Vector<float> xf(1);
    EXPECT_EQ(printedBy([&] { xf = solve(mat<float>({{1, 1}, {1, 1 + std::ldexp(1.0, -23)}}),
                                         vec<float>({1, 1})); }),
              "matrix singular to machine precision\n");
    EXPECT_EQ(xf.dim(), 0);
}

TEST(VtntSolve, SizeMismatch_Table_EmptyWithMessage)
{
    const Matrix<double> square(2, 2, 1.0);
    const Matrix<double> wide(2, 3, 1.0);
    Vector<double> x(1);
    EXPECT_EQ(printedBy([&] { x = solve(wide, Vector<double>(2, 1.0)); }), "size mismatch\n");
    EXPECT_EQ(x.dim(), 0);
    EXPECT_EQ(printedBy([&] { x = solve(square, Vector<double>(3, 1.0)); }), "size mismatch\n");
    EXPECT_EQ(x.dim(), 0);
    EXPECT_EQ(printedBy([&] { x = solve(Matrix<double>(), Vector<double>()); }), "size mismatch\n");
    Matrix<double> X(1, 1);
    EXPECT_EQ(printedBy([&] { X = solve(wide, Matrix<double>(2, 1, 1.0)); }), "size mismatch\n");
    EXPECT_EQ(X.num_rows(), 0);
    EXPECT_EQ(X.num_cols(), 0);
    EXPECT_EQ(printedBy([&] { X = solve(square, Matrix<double>(3, 1, 1.0)); }), "size mismatch\n");
    EXPECT_EQ(X.num_rows(), 0);
}

// The singularity test passes the infinity norm of A (its largest absolute row sum) to the
// 1-norm condition estimate. The matrices below tell that pairing from the two others: with
// k = c/(1+c), A = I − k·1·e₀ᵀ has one heavy column (infinity norm about 2, 1-norm about n) and
// an inverse I + c·1·e₀ᵀ with one heavy column; its transpose has one heavy row and an inverse
// with one heavy row. Each row gives the reciprocal condition the pairing yields and, for the
// other pairings, what they would yield instead.
namespace {

enum class Heavy { Column, Row };

template <class T>
Matrix<T> rankOneUpdate(Heavy heavy, Subscript n, double c)
{
    Matrix<T> A(n, n);
    const T k = static_cast<T>(c / (1.0 + c));
    for (Subscript i = 0; i < n; ++i) {
        A[i][i] = T(1);
        if (heavy == Heavy::Column)
            A[i][0] -= k;
        else
            A[0][i] -= k;
    }
    return A;
}

// The exact solution of A·x = 1 for the stored elements of A, in double.
template <class T>
std::vector<double> exactSolutionOfOnes(Heavy heavy, const Matrix<T>& A)
{
    const Subscript n = A.num_rows();
    std::vector<double> x(static_cast<std::size_t>(n), 1.0);
    if (heavy == Heavy::Column) {
        x[0] = 1.0 / double(A[0][0]);
        for (Subscript i = 1; i < n; ++i)
            x[std::size_t(i)] = 1.0 - double(A[i][0]) * x[0];
    } else {
        double rest = 0.0;
        for (Subscript j = 1; j < n; ++j)
            rest += double(A[0][j]);
        x[0] = (1.0 - rest) / double(A[0][0]);
    }
    return x;
}

template <class T>
void expectSolvedOrRefused(Heavy heavy, double c, bool bSolved, double tolerance)
{
    const Subscript n = 200;
    const Matrix<T> A = rankOneUpdate<T>(heavy, n, c);
    const std::string expectedText = bSolved ? "" : "matrix singular to machine precision\n";
    Vector<T> x;
    EXPECT_EQ(printedBy([&] { x = solve(A, Vector<T>(n, T(1))); }), expectedText);
    Matrix<T> X;
    EXPECT_EQ(printedBy([&] { X = solve(A, Matrix<T>(n, 2, T(1))); }), expectedText);
    if (!bSolved) {
        EXPECT_EQ(x.dim(), 0);
        EXPECT_EQ(X.num_rows(), 0);
        return;
    }
    ASSERT_EQ(x.dim(), n);
    ASSERT_EQ(X.num_rows(), n);
    ASSERT_EQ(X.num_cols(), 2);
    const std::vector<double> exact = exactSolutionOfOnes(heavy, A);
    for (Subscript i = 0; i < n; ++i) {
        EXPECT_NEAR(double(x[i]) / exact[std::size_t(i)], 1.0, tolerance) << i;
        EXPECT_NEAR(double(X[i][0]) / exact[std::size_t(i)], 1.0, tolerance) << i;
        EXPECT_NEAR(double(X[i][1]) / exact[std::size_t(i)], 1.0, tolerance) << i;
    }
}

} // namespace

TEST(VtntSolve, ConditionEstimate_InfinityNormWithTheOneNormEstimate)
{
    struct Case {
        const char* name;
        Heavy heavy;
        double c;
        bool bSolved;
    };
    // Double precision: singular when the reciprocal condition is at most 2^-53 (1.1e-16).
    const Case doubles[] = {
        // 2.5e-17 here; the infinity norm with its own estimate would give 5e-15 and solve.
        {"heavy column, c 1e14: refused", Heavy::Column, 1e14, false},
        // 2.5e-15 here; the 1-norm with its own estimate would give 2.5e-17 and refuse.
        {"heavy column, c 1e12: solved", Heavy::Column, 1e12, true},
        // 5e-15 here; the infinity norm with its own estimate would give 2.5e-17 and refuse.
        {"heavy row, c 1e12: solved", Heavy::Row, 1e12, true},
    };
    for (const Case& c : doubles) {
        SCOPED_TRACE(c.name);
        expectSolvedOrRefused<double>(c.heavy, c.c, c.bSolved, 1e-6);
    }
    // Single precision: singular when the reciprocal condition is at most 2^-24 (6e-8).
    const Case floats[] = {
        // 2.5e-9 here; the infinity norm with its own estimate would give 5e-7 and solve.
        {"float, heavy column, c 1e6: refused", Heavy::Column, 1e6, false},
        // 5e-7 here; the infinity norm with its own estimate would give 2.5e-9 and refuse.
        {"float, heavy row, c 1e4: solved", Heavy::Row, 1e4, true},
    };
    for (const Case& c : floats) {
        SCOPED_TRACE(c.name);
        expectSolvedOrRefused<float>(c.heavy, c.c, c.bSolved, 1e-3);
    }
}

TEST(VtntLeastSquares, VectorForm_KnownAnswers)
{
    struct Case { const char* name; Rows A; std::vector<double> b, x; };
    const Case cases[] = {
        {"overdetermined", {{1, 0}, {0, 1}, {1, 1}}, {1, 1, 0}, {1.0 / 3, 1.0 / 3}},
        {"underdetermined least norm", {{1, 1}}, {2}, {1, 1}},
        {"square non-symmetric", kNonSymmetric3, {14, 14, 17}, {1, 2, 3}},
        // Rank 1 (second column twice the first): the least-norm solution.
        {"rank deficient", {{1, 2}, {2, 4}, {3, 6}}, {1, 2, 3}, {0.2, 0.4}},
        {"line fit", {{1, 0}, {1, 1}, {1, 2}, {1, 3}}, {1, 3, 5, 7.5}, {0.9, 2.15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector<double> b = vec<double>(c.b);
        expectVector(lssolve(mat<double>(c.A), b), c.x, 1e-12);
        EXPECT_EQ(b[0], c.b[0]);
    }
}

TEST(VtntLeastSquares, MatrixForm_ColumnsSolvedIndependently)
{
    const Matrix<double> A = mat<double>({{1, 0}, {0, 1}, {1, 1}});
    const Matrix<double> B = mat<double>({{1, 2}, {1, 0}, {0, 2}});
    // Column 0: (1/3, 1/3); column 1: normal equations ((2,1),(1,2))x = (4, 2) → (2, 0).
    expectMatrix(lssolve(A, B), {{1.0 / 3, 2}, {1.0 / 3, 0}}, 1e-12);
    expectMatrix(lssolve(mat<double>({{1, 1}}), mat<double>({{2, 4, -2}})), {{1, 2, -1}, {1, 2, -1}}, 1e-12);
}

// LAPACK's dgelss with rcond -1 on the column-major copies of A and B: the literal reading of the
// least-squares solve.
Matrix<double> dgelssOf(const Matrix<double>& A, const Matrix<double>& B)
{
    const int m = int(A.num_rows()), n = int(A.num_cols()), k = int(B.num_cols()), ldb = std::max(m, n);
    std::vector<double> a(std::size_t(m) * n), b(std::size_t(ldb) * k, 0.0), sv(std::size_t(std::min(m, n)));
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j)
            a[std::size_t(j) * m + i] = A[i][j];
        for (int j = 0; j < k; ++j)
            b[std::size_t(j) * ldb + i] = B[i][j];
    }
    const double rcond = -1.0;
    int rank = 0, info = 0, lwork = -1;
    double query = 0;
    dgelss_(&m, &n, &k, a.data(), &m, b.data(), &ldb, sv.data(), &rcond, &rank, &query, &lwork, &info);
    lwork = int(query);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgelss_(&m, &n, &k, a.data(), &m, b.data(), &ldb, sv.data(), &rcond, &rank, work.data(), &lwork, &info);
    Matrix<double> X(n, k);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < k; ++j)
            X[i][j] = b[std::size_t(j) * ldb + i];
    return X;
}

// Tall systems (many more rows than unknowns, as the unmixing's spectra are solved from the
// concentrations of every pixel) give dgelss's answer to the bit: full rank and rank deficient
// (a zero column, a repeated column), one and many right-hand sides, a zero right-hand side,
// values near the limits of the double range, widths near the factoring threshold.
TEST(VtntLeastSquares, TallSystems_SameAsDgelss)
{
    struct Case {
        int m, n, k;
        int kind; // 0 random, 1 zero column, 2 repeated column, 3 zero right-hand side, 4 tiny, 5 huge
    };
    const Case cases[] = {{4, 2, 1, 0},     {7, 3, 3, 0},    {50, 5, 20, 0},  {20000, 3, 20, 0}, {3001, 4, 2, 1},
                          {500, 3, 7, 2},   {200, 3, 4, 3},  {300, 3, 5, 4},  {300, 3, 5, 5},    {9, 5, 2, 0},
                          {10, 5, 3, 0},    {64, 1, 3, 0}};
    std::mt19937 random(8);
    std::normal_distribution<double> g(0.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m) + " x " + std::to_string(c.n) + ", " + std::to_string(c.k) +
                     " right-hand sides, kind " + std::to_string(c.kind));
        const double scale = c.kind == 4 ? 1e-300 : c.kind == 5 ? 1e300 : 1.0;
        Matrix<double> A(c.m, c.n), B(c.m, c.k);
        for (int i = 0; i < c.m; ++i) {
            for (int j = 0; j < c.n; ++j)
                A[i][j] = scale * std::fabs(g(random)) * (1 + j);
            if (c.kind == 1)
                A[i][1] = 0.0;
            if (c.kind == 2)
                A[i][2] = A[i][0];
            for (int j = 0; j < c.k; ++j)
                B[i][j] = c.kind == 3 ? 0.0 : scale * (1000.0 * g(random));
        }
        const Matrix<double> X = lssolve(A, B), expected = dgelssOf(A, B);
        ASSERT_EQ(X.num_rows(), c.n);
        ASSERT_EQ(X.num_cols(), c.k);
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.k; ++j)
                ASSERT_EQ(X[i][j], expected[i][j]) << i << ", " << j;
        if (c.k == 1) {
            Vector<double> b(c.m);
            for (int i = 0; i < c.m; ++i)
                b[i] = B[i][0];
            const Vector<double> x = lssolve(A, b);
            for (int i = 0; i < c.n; ++i)
                ASSERT_EQ(x[i], expected[i][0]) << i;
        }
    }
}

TEST(VtntLeastSquares, SizeMismatch_EmptyWithMessage)
{
    Vector<double> x(1);
    EXPECT_EQ(printedBy([&] { x = lssolve(Matrix<double>(3, 2, 1.0), Vector<double>(2, 1.0)); }),
              "size mismatch\n");
    EXPECT_EQ(x.dim(), 0);
    Matrix<double> X(1, 1);
    EXPECT_EQ(printedBy([&] { X = lssolve(Matrix<double>(3, 2, 1.0), Matrix<double>(2, 2, 1.0)); }),
              "size mismatch\n");
    EXPECT_EQ(X.num_rows(), 0);
    EXPECT_EQ(printedBy([&] { X = lssolve(Matrix<double>(), Matrix<double>()); }), "size mismatch\n");
}

TEST(VtntInverse, KnownAnswersAndFailures)
{
    expectMatrix(inverse(mat<double>({{4, 7}, {2, 6}})), {{0.6, -0.7}, {-0.2, 0.4}}, 1e-14);
    expectMatrix(inverse(mat<double>(kNonSymmetric3)), kNonSymmetric3Inverse, 1e-11);

    Matrix<double> X(1, 1);
    EXPECT_EQ(printedBy([&] { X = inverse(Matrix<double>(2, 3, 1.0)); }), "size mismatch\n");
    EXPECT_EQ(X.num_rows(), 0);
    EXPECT_EQ(printedBy([&] { X = inverse(mat<double>({{1, 2}, {2, 4}})); }),
              "Invalid value for -2th argument in dgetrf_\n");
    EXPECT_EQ(X.num_rows(), 0);
}

TEST(VtntSvd, DiagonalWide_SingularValuesAndShapes)
{
    Matrix<double> X = mat<double>({{3, 0, 0}, {0, 4, 0}});
    MKLSVD d(X);
    ASSERT_TRUE(d.svd());
    expectVector(d.s, {4, 3}, 1e-14);
    EXPECT_EQ(d.U.num_rows(), 2);
    EXPECT_EQ(d.U.num_cols(), 2);
    EXPECT_EQ(d.Vt.num_rows(), 3);
    EXPECT_EQ(d.Vt.num_cols(), 3);
    // LAPACK used X as work space.
    EXPECT_FALSE(X[0][0] == 3 && X[0][1] == 0 && X[1][1] == 4 && X[1][0] == 0);
}

TEST(VtntSvd, NonSymmetricShapes_ReconstructAndOrthogonal)
{
    const Rows cases[] = {
        {{1, 2, 3}, {4, 5, 6}},
        {{2, -1}, {0, 3}, {1, 1}, {5, 2}},
        {{1, 2, 3}, {0, 1, 4}, {5, 6, 0}},
        {{1, 2}, {2, 4}, {3, 6}}, // rank 1: one zero singular value
    };
    for (const Rows& rows : cases) {
        const Matrix<double> original = mat<double>(rows);
        Matrix<double> X = original.copy();
        MKLSVD d(X);
        ASSERT_TRUE(d.svd());
        const Subscript R = original.num_rows();
        const Subscript C = original.num_cols();
        const Subscript p = std::min(R, C);
        ASSERT_EQ(d.s.dim(), R);
        for (Subscript k = 1; k < p; ++k)
            EXPECT_GE(d.s[k - 1], d.s[k]);
        for (Subscript k = p; k < R; ++k)
            EXPECT_EQ(d.s[k], 0.0);
        Matrix<double> sigma(R, C);
        for (Subscript k = 0; k < p; ++k)
            sigma[k][k] = d.s[k];
        const Matrix<double> rebuilt = mult(mult(d.U, sigma), d.Vt);
        for (Subscript i = 0; i < R; ++i)
            for (Subscript j = 0; j < C; ++j)
                EXPECT_NEAR(rebuilt[i][j], original[i][j], 1e-12);
        const Matrix<double> UtU = mult(d.U.Transpose(), d.U);
        const Matrix<double> VVt = mult(d.Vt, d.Vt.Transpose());
        for (Subscript i = 0; i < R; ++i)
            for (Subscript j = 0; j < R; ++j)
                EXPECT_NEAR(UtU[i][j], i == j ? 1.0 : 0.0, 1e-12);
        for (Subscript i = 0; i < C; ++i)
            for (Subscript j = 0; j < C; ++j)
                EXPECT_NEAR(VVt[i][j], i == j ? 1.0 : 0.0, 1e-12);
    }
}

TEST(VtntSvd, ViewAndEmpty_HandledWithoutReadingPastRows)
{
    Matrix<double> parent = mat<double>({{9, 9, 9}, {9, 3, 0}, {9, 0, 4}});
    Matrix<double> view = parent.subarray(1, 2, 1, 2);
    MKLSVD d(view);
    ASSERT_TRUE(d.svd());
    expectVector(d.s, {4, 3}, 1e-14);
    EXPECT_EQ(parent[0][0], 9.0);

    Matrix<double> empty;
    MKLSVD e(empty);
    EXPECT_TRUE(e.svd());
    EXPECT_EQ(e.s.dim(), 0);
}
