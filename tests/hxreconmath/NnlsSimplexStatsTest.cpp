// The stateless non-negative least squares, the simplex routine, k-means and the correlation.

#include "hxreconmath/nnls/nnls.h"
#include "hxreconmath/nr/simplx.h"
#include "hxreconmath/stats/VtntStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Solves min |A x - b| (A column-major m × n) on copies; returns x and the mode.
std::vector<double> solveNnls(std::vector<double> a, int m, int n, std::vector<double> b, int& nMode, double& dNorm)
{
    // The solver gets its workspace from the caller: n entries for the dual, m for zz and n + 1
    // for the index. Fresh vectors on every call keep concurrent solves apart.
    std::vector<double> x(static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n)), zz(static_cast<std::size_t>(m));
    std::vector<int> index(static_cast<std::size_t>(n) + 1);
    nnls(a.data(), m, m, n, b.data(), x.data(), &dNorm, w.data(), zz.data(), index.data(), &nMode);
    return x;
}

} // namespace

TEST(Nnls, NegativeLeastSquaresComponentHeldAtZero)
{
    // Columns (1, 0, 1) and (1, 1, 0); b = (1, -1, 2): least squares gives a negative second value.
    int nMode = 0;
    double dNorm = 0.0;
    // The normal equations 2x + y = 3 and x + 2y = 0 give (2, -1) without the constraint. With the
    // second value held at zero the first becomes 3 / 2, leaving the residual (0.5, 1, -0.5).
    const std::vector<double> x = solveNnls({1, 0, 1, 1, 1, 0}, 3, 2, {1, -1, 2}, nMode, dNorm);
    EXPECT_EQ(nMode, 1);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_NEAR(x[0], 1.5, 1e-12);
    EXPECT_NEAR(dNorm, std::sqrt(0.25 + 1 + 0.25), 1e-12);
}

TEST(Nnls, SquareFullRank_ZeroResidualAndDual_BadSizes)
{
    int nMode = 0;
    double dNorm = 1.0;
    const std::vector<double> x = solveNnls({2, 0, 0, 3}, 2, 2, {4, 9}, nMode, dNorm);
    EXPECT_NEAR(x[0], 2.0, 1e-12);
    EXPECT_NEAR(x[1], 3.0, 1e-12);
    EXPECT_EQ(dNorm, 0.0);
    double xs[1] = {7.0};
    double a[1] = {1}, b[1] = {1}, w[1], zz[1];
    int index[2];
    // A row count of zero is refused with mode 2, and the 7 put in beforehand shows that the
    // solution was not touched.
    nnls(a, 1, 0, 1, b, xs, &dNorm, w, zz, index, &nMode);
    EXPECT_EQ(nMode, 2);
    EXPECT_EQ(xs[0], 7.0) << "nothing written for bad sizes";
}

TEST(Nnls, ConcurrentCallsAgree)
{
    std::vector<std::thread> threads;
    std::vector<double> results(8);
    // The index t is captured by value because the loop changes it. Each thread writes only its
    // own slot of a vector sized beforehand, so no lock is needed.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &results] {
            int nMode = 0;
            double dNorm = 0.0;
            for (int r = 0; r < 200; ++r)
                results[static_cast<std::size_t>(t)] = solveNnls({1, 0, 1, 1, 1, 0}, 3, 2, {1, -1, 2}, nMode, dNorm)[0];
        });
    for (std::thread& th : threads)
        th.join();
    for (double v : results)
        EXPECT_NEAR(v, 1.5, 1e-12);
}

TEST(Simplx, MaximumOfASmallProgramme_AndBadTableau)
{
    // Maximise x + y with x ≤ 2, y ≤ 3, x + y ≤ 4.
    NRMat<double> a(0.0, 5, 3);
    // Row 0 is the objective. Each constraint row holds its constant and then the negated
    // coefficients, so 2 - x ≥ 0 is stored as 2, -1, 0. The matrix has one row beyond these four
    // as working space for the routine.
    a[0][1] = 1;
    a[0][2] = 1;
    a[1][0] = 2; a[1][1] = -1;
    a[2][0] = 3; a[2][2] = -1;
    a[3][0] = 4; a[3][1] = -1; a[3][2] = -1;
    // Starts at a value that is no expected outcome, so the 0 must come from the routine.
    int nCase = -5;
    NRVec<int> izrov(2), iposv(3);
    NR::simplx(a, 3, 0, 0, nCase, izrov, iposv);
    EXPECT_EQ(nCase, 0);
    // The optimum lands in the corner cell; the third constraint caps x + y at 4, reached for
    // instance at (2, 2).
    EXPECT_NEAR(a[0][0], 4.0, 1e-12);
    // Unbounded: maximise x without a row that bounds it.
    NRMat<double> u(0.0, 3, 2);
    u[0][1] = 1;
    u[1][0] = 1;
    u[1][1] = 1; // 1 + x ≥ 0 never binds
    NRVec<int> iz1(1), ip1(1);
    NR::simplx(u, 1, 0, 0, nCase, iz1, ip1);
    EXPECT_EQ(nCase, 1);
    NRMat<double> neg(0.0, 3, 2);
    neg[1][0] = -1;
    EXPECT_THROW(NR::simplx(neg, 1, 0, 0, nCase, iz1, ip1), std::invalid_argument);
    // A negative constant is refused in a ≥ row just as in a ≤ row.
    EXPECT_THROW(NR::simplx(neg, 0, 1, 0, nCase, iz1, ip1), std::invalid_argument);
}

TEST(Stats, KmeansRepeatable_CorrcoefPearson)
{
    VTNT::Matrix<double> D(6, 2);
    const double pts[6][2] = {{0, 0}, {0.1, 0}, {0, 0.1}, {5, 5}, {5.1, 5}, {5, 5.1}};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 2; ++j)
            D[i][j] = pts[i][j];
    // Two runs with equal arguments must give equal labels. The checks after that compare labels
    // only with one another, since the number a cluster receives is arbitrary.
    const VTNT::Vector<int> a = VTNT::kmeans(D, 2, 10000, 0, 1);
    const VTNT::Vector<int> b = VTNT::kmeans(D, 2, 10000, 0, 1);
    ASSERT_EQ(a.dim(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a[i], b[i]);
    EXPECT_EQ(a[0], a[1]);
    EXPECT_EQ(a[3], a[5]);
    EXPECT_NE(a[0], a[3]);
    // Seven clusters cannot be formed from six points; the answer is an empty vector.
    EXPECT_EQ(VTNT::kmeans(D, 7, 10, 0, 1).dim(), 0);
    VTNT::Vector<double> x(4), y(4);
    for (int i = 0; i < 4; ++i) {
        x[i] = i;
        y[i] = 2 * i + 1;
    }
    EXPECT_NEAR(VTNT::corrcoef(x, y), 1.0, 1e-12);
    // A constant series has zero variance, which would make the quotient 0 / 0; the function
    // returns 0 instead, as it does for unequal lengths.
    EXPECT_EQ(VTNT::corrcoef(x, VTNT::Vector<double>(4, 3.0)), 0.0);
    EXPECT_EQ(VTNT::corrcoef(x, VTNT::Vector<double>(3)), 0.0);
}
