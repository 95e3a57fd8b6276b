// Divisions by the pseudo-inverse, the thin decomposition and the reductions of the numeric
// templates.

#include "hxcore/numeric/vtnt_matrix.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// Checks the solvers through identities instead of stored results: a quotient multiplied back must
// give the dividend, and the factors of a decomposition must give the matrix. The inputs are
// normally distributed numbers from a fixed seed, so a run can be repeated, and different seeds
// keep the operands unrelated. The last test uses a small matrix whose reductions can be worked
// out by hand.
VTNT::Matrix<double> randomMatrix(long m, long n, unsigned seed)
{
    std::mt19937 r(seed);
    std::normal_distribution<double> d(0.0, 1.0);
    VTNT::Matrix<double> A(m, n);
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < n; ++j)
            A[i][j] = d(r);
    return A;
}

} // namespace

TEST(VtntDivide, MrdivideEqualsTransposedLssolve_FullAndRankDeficient)
{
    const VTNT::Matrix<double> A = randomMatrix(500, 6, 1);
    VTNT::Matrix<double> B = randomMatrix(3, 6, 2);
    for (int nCase = 0; nCase < 2; ++nCase) {
        // Row 2 becomes the sum of the other two, so B times its transpose has no inverse and only
        // a pseudo-inverse gives an answer.
        if (nCase == 1)
            for (int j = 0; j < 6; ++j)
                B[2][j] = B[0][j] + B[1][j]; // rank 2
        const VTNT::Matrix<double> X = VTNT::mrdivide(A, B);
        // X * B = A transposed is B' * X' = A', so solving that system and transposing the result
        // must give the same X.
        const VTNT::Matrix<double> Y = VTNT::lssolve(B.Transpose(), A.Transpose()).Transpose();
        ASSERT_EQ(X.num_rows(), 500);
        ASSERT_EQ(X.num_cols(), 3);
        for (long i = 0; i < 500; ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(X[i][k], Y[i][k], 1e-9) << "case " << nCase;
    }
    EXPECT_EQ(VTNT::mrdivide(A, randomMatrix(3, 5, 3)).num_rows(), 0) << "size mismatch";
    const VTNT::Matrix<double> S = randomMatrix(4, 4, 4);
    const VTNT::Matrix<double> R = randomMatrix(4, 2, 5);
    const VTNT::Matrix<double> Z = VTNT::mldivide(S, R);
    const VTNT::Matrix<double> back = VTNT::mult(S, Z);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(back[i][j], R[i][j], 1e-9);
}

TEST(VtntDivide, ThinSvdReconstructs)
{
    const VTNT::Matrix<double> A = randomMatrix(300, 5, 6);
    VTNT::Linear_Algebra::SVD<double> svd(A);
    ASSERT_TRUE(svd.ok());
    VTNT::Matrix<double> U, S, V;
    svd.getU(U);
    svd.getS(S);
    svd.getV(V);
    // U keeps one column per singular value, 300 by 5 rather than 300 by 300.
    EXPECT_EQ(U.num_rows(), 300);
    EXPECT_EQ(U.num_cols(), 5);
    EXPECT_EQ(svd.rank(), 5);
    const VTNT::Matrix<double> back = VTNT::mult(VTNT::mult(U, S), V.Transpose());
    for (long i = 0; i < 300; i += 7)
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(back[i][j], A[i][j], 1e-10);
    // Singular values must come in descending order.
    for (int i = 1; i < 5; ++i)
        EXPECT_GE(S[i - 1][i - 1], S[i][i]);
}

TEST(VtntDivide, ReductionsComparisonsAndStreamOutput)
{
    VTNT::Matrix<double> A(2, 3);
    const double v[2][3] = {{1, -2, 3}, {4, 0, -6}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            A[i][j] = v[i][j];
    // Dimension 0 reduces each column, max(3, -6) = 3; dimension 1 reduces each row, min(4, 0, -6)
    // = -6. Another dimension gives an empty vector.
    EXPECT_EQ(A.Max(0)[2], 3.0);
    EXPECT_EQ(A.Min(1)[1], -6.0);
    EXPECT_EQ(A.Max(2).dim(), 0);
    const VTNT::Matrix<int> G = A > 0.5;
    EXPECT_EQ(G[0][0], 1);
    EXPECT_EQ(G[0][1], 0);
    VTNT::Vector<long> cols(2);
    cols[0] = 2;
    cols[1] = 0;
    const VTNT::Matrix<double> C = A.col(cols);
    // Columns come in the order asked for, so column 0 of C is column 2 of A.
    EXPECT_EQ(C[1][0], -6.0);
    // dotp multiplies element by element: -6 * -6 = 36. Unequal shapes give an empty matrix.
    EXPECT_EQ(VTNT::dotp(A, A)[1][2], 36.0);
    EXPECT_EQ(VTNT::dotp(A, C).num_rows(), 0);
    // Plain assignment would share storage, and the subtraction would then clear A, which is
    // printed below.
    VTNT::Matrix<double> D = A.copy();
    D -= A;
    EXPECT_EQ(D[1][2], 0.0);
    std::ostringstream os;
    os << A;
    EXPECT_EQ(os.str(), "2 3\n1 -2 3 \n4 0 -6 \n");
    VTNT::Vector<double> x(3, 2.0), y(3, 3.0);
    x *= y;
    EXPECT_EQ(x[1], 6.0);
    x += y;
    EXPECT_EQ(x[2], 9.0);
    // Here a length mismatch raises, unlike the empty result of dotp.
    EXPECT_THROW(x *= VTNT::Vector<double>(2), VTNT::M_Exception);
    const VTNT::Vector<int> less = x < 8.0;
    // x[0] is 2 * 3 + 3 = 9 by now, so it is not below 8.
    EXPECT_EQ(less[0], 0);
    EXPECT_EQ(VTNT::cumsum(y)[2], 9.0);
}
