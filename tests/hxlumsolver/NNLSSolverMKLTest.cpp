// The active-set NNLS over BLAS: small systems with known answers, dependent columns, the
// optimality conditions on a Green's-function system and the stop request.

#include "nnls/NNLSSolverMKL.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>

namespace {

// Reads the list row by row, so a literal can be laid out as the matrix is written. The iterator
// is not checked against the end: values must hold at least rows × cols entries.
VTNT::Matrix<float> matrix(int rows, int cols, std::initializer_list<float> values)
{
    VTNT::Matrix<float> A(rows, cols, 0.0f);
    auto it = values.begin();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            A[r][c] = *it++;
    return A;
}

VTNT::Vector<float> vec(std::initializer_list<float> values)
{
    VTNT::Vector<float> v(int(values.size()), 0.0f);
    int i = 0;
    for (const float x : values)
        v[i++] = x;
    return v;
}

} // namespace

TEST(NNLSSolverMKL, Solve_KnownSystems)
{
    // The lists point to arrays that live as long as cases does, because they are
    // brace-initialised in place. A Case copied out of this scope would refer to dead storage.
    struct Case {
        int rows, cols;
        std::initializer_list<float> a;
        std::initializer_list<float> b;
        std::initializer_list<float> x;
    };
    // First row: column 0 sees 2 and 1, so x0 = 3 / 2 = 1.5. Second and fourth: Aᵀb has no
    // positive entry, so zero is already optimal. Third: plain least squares gives (2, −1); with
    // the second unknown held at 0 the first must be refitted to 6 / 6 = 1, not merely kept at 2.
    // Fifth: a square system solved exactly, for example 4·1 + 1·2 = 6.
    const Case cases[] = {
        {3, 2, {1, 0, 1, 0, 0, 1}, {2, 1, 1}, {1.5f, 1.0f}},
        {3, 2, {1, 0, 1, 0, 0, 1}, {-1, -1, -1}, {0, 0}},
        {3, 2, {2, 1, 1, 3, 1, 1}, {3, -1, 1}, {1, 0}},
        {3, 2, {1, 2, 3, 4, 5, 6}, {1, 0, -1}, {0, 0}},
        {3, 3, {4, 1, 0, 1, 3, 1, 0, 1, 2}, {6, 8.5f, 5}, {1, 2, 1.5f}},
    };
    for (const Case& c : cases) {
        VTNT::Matrix<float> A = matrix(c.rows, c.cols, c.a);
        VTNT::Vector<float> b = vec(c.b);
        NNLSSolverSingleMKL solver(A, b, 0);
        ASSERT_TRUE(solver.solve());
        const VTNT::Vector<float> x = solver.getResult();
        ASSERT_EQ(x.dim(), c.cols);
        int i = 0;
        for (const float expected : c.x)
            EXPECT_NEAR(x[i++], expected, 1e-5) << "case with b[0] " << *c.b.begin();
    }
    // The residual figure: ‖A x − b‖ / max(1, rows − cols).
    VTNT::Matrix<float> A = matrix(3, 2, {1, 0, 1, 0, 0, 1});
    VTNT::Vector<float> b = vec({2, 1, 1});
    NNLSSolverSingleMKL solver(A, b, 0);
    ASSERT_TRUE(solver.solve());
    // With x = (1.5, 1) the residual is (−0.5, 0.5, 0), whose norm is √0.5 ≈ 0.7071. The divisor
    // is max(1, 3 − 2) = 1, so the norm comes through unchanged.
    EXPECT_NEAR(solver.getChi2(), 0.70710678, 1e-5);
}

TEST(NNLSSolverMKL, Solve_RefusesUnusableShapes)
{
    // Two equations for three unknowns: solve reports failure instead of picking one of many
    // solutions.
    VTNT::Matrix<float> wide = matrix(2, 3, {1, 0, 0, 0, 1, 0});
    VTNT::Vector<float> b2 = vec({1, 1});
    EXPECT_FALSE(NNLSSolverSingleMKL(wide, b2, 0).solve());
    VTNT::Matrix<float> A = matrix(3, 2, {1, 0, 1, 0, 0, 1});
    // Here the matrix is usable but has three rows against two right-hand entries.
    EXPECT_FALSE(NNLSSolverSingleMKL(A, b2, 0).solve());
    VTNT::Vector<float> empty;
    EXPECT_FALSE(NNLSSolverSingleMKL(A, empty, 0).solve());
}

TEST(NNLSSolverMKL, Solve_DependentColumnStaysFinite)
{
    // Columns 0 and 1 are equal: the second never enters, the fit is exact through the first.
    VTNT::Matrix<float> A = matrix(4, 3, {1, 1, 0, 2, 2, 0, 0, 0, 1, 1, 1, 1});
    VTNT::Vector<float> b = vec({2, 4, 1, 3});
    NNLSSolverSingleMKL solver(A, b, 0);
    ASSERT_TRUE(solver.solve());
    const VTNT::Vector<float> x = solver.getResult();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(x[i]));
    // Only the sum is determined: (2, 0) and (1, 1) fit equally well, so the test does not fix how
    // equal columns share the value.
    EXPECT_NEAR(x[0] + x[1], 2.0f, 1e-4);
    EXPECT_NEAR(x[2], 1.0f, 1e-4);

    // The same in double precision: three identical rows (1, 1) against ones, so the two unknowns
    // must add up to 1. The tolerance is tighter to match the type.
    VTNT::Matrix<double> Ad(3, 2, 0.0);
    Ad[0][0] = Ad[0][1] = 1.0;
    Ad[1][0] = Ad[1][1] = 1.0;
    Ad[2][0] = Ad[2][1] = 1.0;
    VTNT::Vector<double> bd(3, 1.0);
    NNLSSolverDoubleMKL dsolver(Ad, bd, 0);
    ASSERT_TRUE(dsolver.solve());
    EXPECT_NEAR(dsolver.getResult()[0] + dsolver.getResult()[1], 1.0, 1e-9);
}

TEST(NNLSSolverMKL, Solve_GreensSystemMeetsOptimality)
{
    // e^(−μ r)/r from 60 voxels to 200 surface points, data from three sources plus noise.
    std::mt19937 engine(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const int m = 200, n = 60;
    VTNT::Matrix<float> A(m, n, 0.0f);
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c) {
            // Surface points form a grid of 20 × 10 at spacing 2, voxels one of 6 × 10 at spacings
            // 6 and 2. The divisions r / 20 and c / 6 are integer divisions and pick the row. For
            // r = 45, c = 7: dx = 10 − 6 − 3 = 1, dy = 4 − 2 = 2, dz = 6, so d = √41.
            const double dx = (r % 20) * 2.0 - (c % 6) * 6.0 - 3.0;
            const double dy = (r / 20) * 2.0 - (c / 6) * 2.0;
            // The depth is 5, 6 or 7, so d cannot reach zero in the division below.
            const double dz = 5.0 + (c % 3);
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            A[r][c] = float(std::exp(-0.25 * d) / d);
        }
    VTNT::Vector<float> b(m, 0.0f);
    for (int r = 0; r < m; ++r)
        b[r] = 3.0f * A[r][7] + 1.0f * A[r][31] + 0.5f * A[r][50] + 1e-4f * u(engine);
    NNLSSolverSingleMKL solver(A, b, 0);
    ASSERT_TRUE(solver.solve());
    const VTNT::Vector<float> x = solver.getResult();
    // KKT: x ≥ 0; the gradient Aᵀ(b − A x) is ≤ tol everywhere and about 0 where x > 0.
    std::vector<double> residual(static_cast<size_t>(m));
    for (int r = 0; r < m; ++r) {
        double s = b[r];
        for (int c = 0; c < n; ++c)
            s -= double(A[r][c]) * x[c];
        residual[size_t(r)] = s;
    }
    for (int c = 0; c < n; ++c) {
        EXPECT_GE(x[c], 0.0f);
        double w = 0.0;
        for (int r = 0; r < m; ++r)
            w += double(A[r][c]) * residual[size_t(r)];
        // A clearly positive gradient would mean that raising x[c] still lowers the residual, so
        // the solver stopped too early.
        EXPECT_LE(w, 1e-4) << c;
        // Entries between 0 and 1e-3 get only the one-sided check above.
        if (x[c] > 1e-3f) {
            EXPECT_NEAR(w, 0.0, 1e-4) << c;
        }
    }
}

TEST(NNLSSolverMKL, Solve_StopRequestEndsAtNextOuterStep)
{
    VTNT::Matrix<float> A = matrix(3, 3, {4, 1, 0, 1, 3, 1, 0, 1, 2});
    VTNT::Vector<float> b = vec({6, 8, 5});
    // The flag is set before solving starts, so the outcome does not depend on thread timing.
    std::atomic<bool> stop{true};
    NNLSSolverSingleMKL solver(A, b, 0, &stop);
    EXPECT_FALSE(solver.solve());
    VTNT::Vector<float> x;
    float chi2 = 0.0f;
    EXPECT_FALSE(nnlsOMPMultiSysMKLSolve(A, b, x, chi2, 1, 1, 1, 1e-6f, &stop));
    // The same call succeeds once the flag is cleared, so a stop request leaves nothing behind.
    stop = false;
    EXPECT_TRUE(nnlsOMPMultiSysMKLSolve(A, b, x, chi2, 1, 1, 1, 1e-6f, &stop));
}

TEST(NNLSSolverMKL, Orientation_TransposedMatrixAndShortStorage)
{
    // Orientation 0 solves with Aᵀ: the 2 × 3 matrix stands for the 3 × 2 system of the first case.
    VTNT::Matrix<float> At = matrix(2, 3, {1, 1, 0, 0, 0, 1});
    VTNT::Vector<float> b = vec({2, 1, 1});
    VTNT::Vector<float> x;
    float chi2 = 0.0f;
    ASSERT_TRUE(nnlsOMPMultiSysMKLSolve(At, b, x, chi2, 0, 1, 1, 1e-6f));
    ASSERT_EQ(x.dim(), 2);
    EXPECT_NEAR(x[0], 1.5f, 1e-5);
    EXPECT_NEAR(x[1], 1.0f, 1e-5);
    // A right-hand side for two systems needs two blocks of matrix storage.
    VTNT::Vector<float> b2 = vec({2, 1, 1, 2, 1, 1});
    // The six values ask for two systems of three equations, while At stores only the six numbers
    // of one 2 × 3 block.
    EXPECT_FALSE(nnlsOMPMultiSysMKLSolve(At, b2, x, chi2, 0, 1, 1, 1e-6f));
    VTNT::Vector<float> shortB = vec({1, 2});
    EXPECT_FALSE(nnlsOMPMultiSysMKLSolve(At, shortB, x, chi2, 0, 1, 1, 1e-6f));
}
