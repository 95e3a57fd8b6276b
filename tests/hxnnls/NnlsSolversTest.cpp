// The dense and sparse NNLS solvers and the sparse layer beneath them, on one table of problems,
// and the blocked routine against the loop-by-loop oracle.

#include "ReferenceNnls.h"

#include "hxnnls/dense/GramNnls.h"
#include "hxnnls/dense/NNLSSolver.h"
#include "hxnnls/sparse/CompressedColumns.h"
#include "hxnnls/sparse/TSNNLSSolver.h"
#include "hxreconmath/nnls/nnls.h"
#include "tsnnls/tsnnls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Problem {
    const char* name;
    std::vector<std::vector<double>> A; // rows
    std::vector<double> b;              // empty: b = A·x
    std::vector<double> x;
    double rnorm;
};

const std::vector<Problem>& problems()
{
    static const std::vector<Problem> table = {
        {"duplicated rows", {{1, 0}, {1, 0}, {0, 1}}, {2, 1, 1}, {1.5, 1}, 0.70710678},
        {"all negative", {{1, 0}, {1, 0}, {0, 1}}, {-1, -1, -1}, {0, 0}, 1.7320508},
        {"one bound active", {{2, 1}, {1, 3}, {1, 1}}, {3, -1, 1}, {1, 0}, 2.2360680},
        {"zero solution", {{1, 2}, {3, 4}, {5, 6}}, {1, 0, -1}, {0, 0}, 1.4142136},
        {"square exact", {{1, .5, 0}, {.2, 1, .3}, {0, .4, 1}}, {}, {1, 2, .5}, 0.0},
    };
    return table;
}

template <class T>
VTNT::Matrix<T> matrixOf(const Problem& p)
{
    VTNT::Matrix<T> A(static_cast<int>(p.A.size()), static_cast<int>(p.A[0].size()));
    for (std::size_t i = 0; i < p.A.size(); ++i)
        for (std::size_t j = 0; j < p.A[i].size(); ++j)
            A[static_cast<int>(i)][static_cast<int>(j)] = static_cast<T>(p.A[i][j]);
    return A;
}

template <class T>
VTNT::Vector<T> rhsOf(const Problem& p)
{
    VTNT::Vector<T> b(static_cast<int>(p.A.size()));
    for (std::size_t i = 0; i < p.A.size(); ++i) {
        double v = 0.0;
        if (p.b.empty()) {
            for (std::size_t j = 0; j < p.x.size(); ++j)
                v += p.A[i][j] * p.x[j];
        } else {
            v = p.b[i];
        }
        b[static_cast<int>(i)] = static_cast<T>(v);
    }
    return b;
}

// Column-major copy of a row-major matrix.
std::vector<double> columnMajor(const std::vector<std::vector<double>>& rows)
{
    const std::size_t m = rows.size();
    const std::size_t n = rows[0].size();
    std::vector<double> a(m * n);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < n; ++j)
            a[i + j * m] = rows[i][j];
    return a;
}

struct Solution {
    std::vector<double> x, w, a, b;
    std::vector<int> index;
    double rnorm = 0.0;
    int mode = 0;
};

template <class Routine>
Solution runRoutine(Routine routine, std::vector<double> a, int mda, int m, int n, std::vector<double> b)
{
    Solution s;
    s.x.assign(static_cast<std::size_t>(n), -1.0);
    s.w.assign(static_cast<std::size_t>(n), -1.0);
    std::vector<double> zz(static_cast<std::size_t>(m));
    s.index.assign(static_cast<std::size_t>(n) + 1, 0);
    routine(a.data(), mda, m, n, b.data(), s.x.data(), &s.rnorm, s.w.data(), zz.data(), s.index.data(), &s.mode);
    s.a = a;
    s.b = b;
    return s;
}

// Lawson–Hanson on the table's problem, in double, for the dual vector.
Solution denseRoutine(const Problem& p)
{
    const VTNT::Vector<double> b = rhsOf<double>(p);
    std::vector<double> rhs(b.data(), b.data() + b.dim());
    const int m = static_cast<int>(p.A.size());
    const int n = static_cast<int>(p.A[0].size());
    return runRoutine(nnls, columnMajor(p.A), m, m, n, rhs);
}

double relativeDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double scale = 0.0;
    double diff = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        scale = std::max(scale, std::fabs(b[i]));
        diff = std::max(diff, std::fabs(a[i] - b[i]));
    }
    return scale > 0.0 ? diff / scale : diff;
}

// A Green-like kernel: e^(−μ r)/r between points on a sphere's cap and points inside, which
// makes a smooth, ill-conditioned matrix; then damped rows α·I below it.
void greenProblem(int rows, int cols, double damping, std::vector<double>& a, std::vector<double>& b,
                  std::vector<double>& xTrue)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int m = rows + cols;
    a.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(cols), 0.0);
    std::vector<double> sx(static_cast<std::size_t>(rows)), sy(sx), sz(sx);
    for (int i = 0; i < rows; ++i) {
        const double th = 1.2 * u(gen);
        const double ph = 6.283185307 * u(gen);
        sx[static_cast<std::size_t>(i)] = 10 * std::sin(th) * std::cos(ph);
        sy[static_cast<std::size_t>(i)] = 10 * std::sin(th) * std::sin(ph);
        sz[static_cast<std::size_t>(i)] = 10 * std::cos(th);
    }
    for (int j = 0; j < cols; ++j) {
        const double px = 8 * (u(gen) - 0.5);
        const double py = 8 * (u(gen) - 0.5);
        const double pz = 8 * (u(gen) - 0.5);
        for (int i = 0; i < rows; ++i) {
            const double dx = sx[static_cast<std::size_t>(i)] - px;
            const double dy = sy[static_cast<std::size_t>(i)] - py;
            const double dz = sz[static_cast<std::size_t>(i)] - pz;
            const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
            a[static_cast<std::size_t>(i + j * m)] = std::exp(-0.25 * r) / r;
        }
        a[static_cast<std::size_t>(rows + j + j * m)] = damping;
    }
    xTrue.assign(static_cast<std::size_t>(cols), 0.0);
    xTrue[3] = 1.0;
    xTrue[static_cast<std::size_t>(cols / 2)] = 0.5;
    b.assign(static_cast<std::size_t>(m), 0.0);
    for (int i = 0; i < rows; ++i) {
        double v = 0.0;
        for (int j = 0; j < cols; ++j)
            v += a[static_cast<std::size_t>(i + j * m)] * xTrue[static_cast<std::size_t>(j)];
        b[static_cast<std::size_t>(i)] = v * (1.0 + 0.01 * (u(gen) - 0.5));
    }
}

// Calls the sparse layer on a column-major dense matrix.
std::unique_ptr<double, decltype(&std::free)> sparseSolve(const std::vector<double>& a, int m, int n,
                                                          std::vector<double> b, double& residual)
{
    VTNT::Matrix<float> unused;
    std::vector<int> colptr(static_cast<std::size_t>(n) + 1);
    std::vector<int> rowind;
    std::vector<double> values;
    for (int j = 0; j < n; ++j) {
        colptr[static_cast<std::size_t>(j)] = static_cast<int>(values.size());
        for (int i = 0; i < m; ++i) {
            const double v = a[static_cast<std::size_t>(i + j * m)];
            if (v != 0.0) {
                rowind.push_back(i);
                values.push_back(v);
            }
        }
    }
    colptr[static_cast<std::size_t>(n)] = static_cast<int>(values.size());
    ccs record{n, m, TSNNLS_DOUBLE, colptr.data(), rowind.data(), values.data()};
    return {t_snnls_pjv(&record, b.data(), &residual, -1.0, 0), &std::free};
}

// y = Aᵀ(A x − b) for a column-major m × n matrix.
std::vector<double> gradient(const std::vector<double>& a, int m, int n, const std::vector<double>& x,
                             const std::vector<double>& b)
{
    std::vector<double> r(b);
    for (int i = 0; i < m; ++i) {
        double v = -b[static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j)
            v += a[static_cast<std::size_t>(i + j * m)] * x[static_cast<std::size_t>(j)];
        r[static_cast<std::size_t>(i)] = v;
    }
    std::vector<double> y(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i)
            y[static_cast<std::size_t>(j)] += a[static_cast<std::size_t>(i + j * m)] * r[static_cast<std::size_t>(i)];
    return y;
}

// The data rows of a damped test system (column-major m × n; the rows from `rows` on are left to
// the caller): uniform entries, rounded to float when asked, and b = A·xTrue with ±0.1 % noise,
// where xTrue is 0 with probability zeroShare, else 0.5…1.5.
void positiveSourceRows(std::mt19937& gen, int rows, int m, int n, double zeroShare, bool floatEntries,
                        std::vector<double>& a, std::vector<double>& b)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    a.assign(static_cast<std::size_t>(m) * n, 0.0);
    b.assign(static_cast<std::size_t>(m), 0.0);
    std::vector<double> xTrue(static_cast<std::size_t>(n));
    for (double& v : xTrue)
        v = u(gen) < zeroShare ? 0.0 : 0.5 + u(gen);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < rows; ++i)
            a[static_cast<std::size_t>(i + j * m)] = floatEntries ? static_cast<float>(u(gen)) : u(gen);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < n; ++j)
            b[static_cast<std::size_t>(i)] += a[static_cast<std::size_t>(i + j * m)] * xTrue[static_cast<std::size_t>(j)];
        b[static_cast<std::size_t>(i)] *= 1.0 + 0.002 * (u(gen) - 0.5);
    }
}

} // namespace

TEST(NnlsSolvers, Solve_TableOfProblems_EverySolverAgrees)
{
    for (const Problem& p : problems()) {
        SCOPED_TRACE(p.name);
        const std::size_t n = p.x.size();

        VTNT::Matrix<float> Af = matrixOf<float>(p);
        VTNT::Vector<float> bf = rhsOf<float>(p);
        NNLSSolverSingle single(Af, bf, 0);
        ASSERT_TRUE(single.solve());
        TSNNLS::NNLSSolverSingle sparse(Af, bf, 0);
        ASSERT_TRUE(sparse.solve());
        VTNT::Matrix<double> Ad = matrixOf<double>(p);
        VTNT::Vector<double> bd = rhsOf<double>(p);
        NNLSSolverDouble dbl(Ad, bd, 0);
        ASSERT_TRUE(dbl.solve());

        const VTNT::Vector<float> xs = single.getResult();
        const VTNT::Vector<float> xt = sparse.getResult();
        const VTNT::Vector<double> xd = dbl.getResult();
        ASSERT_EQ(static_cast<std::size_t>(xs.dim()), n);
        ASSERT_EQ(static_cast<std::size_t>(xt.dim()), n);
        ASSERT_EQ(static_cast<std::size_t>(xd.dim()), n);
        for (std::size_t j = 0; j < n; ++j) {
            EXPECT_NEAR(xs[static_cast<int>(j)], p.x[j], 1e-6) << j;
            EXPECT_NEAR(xt[static_cast<int>(j)], p.x[j], 1e-6) << j;
            EXPECT_NEAR(xd[static_cast<int>(j)], p.x[j], 1e-12) << j;
            // Outside the positive set a value is exactly 0.
            if (p.x[j] == 0.0) {
                EXPECT_EQ(xs[static_cast<int>(j)], 0.0f);
                EXPECT_EQ(xt[static_cast<int>(j)], 0.0f);
            }
        }
        EXPECT_NEAR(single.getChi2(), p.rnorm, 1e-6);
        EXPECT_NEAR(sparse.getChi2(), p.rnorm, 1e-6);
        EXPECT_NEAR(dbl.getChi2(), p.rnorm, 1e-7);

        const Solution s = denseRoutine(p);
        EXPECT_EQ(s.mode, 1);
        if (p.b.empty()) {
            // The positive set reached m columns: no residual and a zero dual vector.
            EXPECT_EQ(s.rnorm, 0.0);
            for (const double wj : s.w)
                EXPECT_EQ(wj, 0.0);
        }
    }
}

TEST(NnlsSolvers, Solve_BadDimensionsOrData_FalseAndResultUntouched)
{
    // A previous good solve leaves a result that a refused solve must not touch.
    const Problem& good = problems()[0];
    struct Case {
        const char* name;
        int m, n, blen;
        float poison;
    } cases[] = {
        {"fewer rows than columns", 2, 3, 2, 0.0f},
        {"empty b", 3, 2, 0, 0.0f},
        {"b length differs", 3, 2, 4, 0.0f},
        {"NaN in A", 3, 2, 3, std::numeric_limits<float>::quiet_NaN()},
        {"infinity in A", 3, 2, 3, std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTNT::Matrix<float> A = matrixOf<float>(good);
        VTNT::Vector<float> b = rhsOf<float>(good);
        NNLSSolverSingle single(A, b, 0);
        ASSERT_TRUE(single.solve());
        VTNT::Matrix<float> bad(c.m, c.n, 1.0f);
        if (c.poison != 0.0f)
            bad[1][1] = c.poison;
        VTNT::Vector<float> badB(c.blen, 1.0f);
        NNLSSolverSingle refused(bad, badB, 0);
        EXPECT_FALSE(refused.solve());
        EXPECT_EQ(refused.getResult().dim(), 0);
        EXPECT_EQ(refused.getChi2(), 0.0f);
        if (c.poison == 0.0f) {
            TSNNLS::NNLSSolverSingle sparse(bad, badB, 0);
            EXPECT_FALSE(sparse.solve());
            EXPECT_EQ(sparse.getResult().dim(), 0);
        }
        VTNT::Matrix<double> badD(c.m, c.n, 1.0);
        if (c.poison != 0.0f)
            badD[1][1] = c.poison;
        VTNT::Vector<double> badBD(c.blen, 1.0);
        NNLSSolverDouble dbl(badD, badBD, 0);
        EXPECT_FALSE(dbl.solve());
        EXPECT_EQ(dbl.getResult().dim(), 0);
    }
    // The routine itself: no rows writes nothing but mode 2.
    double x[2] = {7, 7}, w[2] = {7, 7}, rnorm = 7, a[2] = {1, 1}, b[1] = {1}, zz[1] = {0};
    int index[3] = {9, 9, 9}, mode = 0;
    nnls(a, 1, 0, 2, b, x, &rnorm, w, zz, index, &mode);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(x[0], 7.0);
    EXPECT_EQ(rnorm, 7.0);
    EXPECT_EQ(index[0], 9);
}

TEST(NnlsSolvers, DoubleSolve_LeavesCallersMatrixAndVectorUnchanged)
{
    const Problem& p = problems()[2];
    VTNT::Matrix<double> A = matrixOf<double>(p);
    VTNT::Vector<double> b = rhsOf<double>(p);
    const VTNT::Matrix<double> A0 = A.copy();
    const VTNT::Vector<double> b0 = b.copy();
    NNLSSolverDouble solver(A, b, 0);
    ASSERT_TRUE(solver.solve());
    for (int i = 0; i < A.num_rows(); ++i) {
        EXPECT_EQ(b[i], b0[i]);
        for (int j = 0; j < A.num_cols(); ++j)
            EXPECT_EQ(A[i][j], A0[i][j]);
    }
    // A second solve recomputes the same answer.
    ASSERT_TRUE(solver.solve());
    EXPECT_NEAR(solver.getResult()[0], 1.0, 1e-12);
}

TEST(Nnls, BlockedRoutine_MatchesReferenceOnRandomProblems)
{
    std::mt19937 gen(2024);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        const int m = 200;
        const int n = 80;
        const int mda = trial % 2 == 0 ? m : m + 3; // also a padded leading dimension
        std::vector<double> a(static_cast<std::size_t>(mda) * n, 0.0);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < mda; ++i)
                a[static_cast<std::size_t>(i + j * mda)] = i < m ? normal(gen) : 99.0;
        std::vector<double> b(static_cast<std::size_t>(m));
        for (double& v : b)
            v = normal(gen) * (trial < 3 ? 1.0 : 5.0);
        const Solution fast = runRoutine(nnls, a, mda, m, n, b);
        const Solution ref = runRoutine(referenceNnls, a, mda, m, n, b);
        EXPECT_EQ(fast.mode, ref.mode);
        EXPECT_EQ(fast.index, ref.index);
        EXPECT_LE(relativeDifference(fast.x, ref.x), 1e-12);
        EXPECT_LE(relativeDifference(fast.w, ref.w), 1e-12);
        EXPECT_NEAR(fast.rnorm, ref.rnorm, 1e-12 * ref.rnorm);
        // Q·A comes back in the caller's column order; the padding rows are untouched.
        EXPECT_LE(relativeDifference(fast.a, ref.a), 1e-11);
        for (int j = 0; j < n; ++j)
            for (int i = m; i < mda; ++i)
                EXPECT_EQ(fast.a[static_cast<std::size_t>(i + j * mda)], 99.0);
    }
}

TEST(Nnls, BlockedRoutine_LargeBlockSweptByWorkers_MatchesReference)
{
    // 1500 × 400 values: the zero set is swept by several threads.
    std::vector<double> a, b, xTrue;
    greenProblem(1100, 400, 1e-3, a, b, xTrue);
    const int m = 1500;
    const Solution fast = runRoutine(nnls, a, m, m, 400, b);
    const Solution ref = runRoutine(referenceNnls, a, m, m, 400, b);
    EXPECT_EQ(fast.mode, ref.mode);
    EXPECT_EQ(fast.index, ref.index);
    EXPECT_LE(relativeDifference(fast.x, ref.x), 1e-12);
    EXPECT_NEAR(fast.rnorm, ref.rnorm, 1e-12 * ref.rnorm);
}

// Dense systems large enough for the single-precision solver to work on AᵀA, column-major with
// values exactly representable in float; gramResolves says whether the normal equations resolve
// the system themselves or must hand it to the Householder routine, blockResolves whether the
// block exchanges alone, started from x = 0, end at the solution.
struct LargeSystem {
    const char* name;
    int m = 0, n = 0;
    std::vector<double> a, b;
    bool gramResolves = true;
    bool blockResolves = true;
};

std::vector<LargeSystem> largeSystems()
{
    std::vector<LargeSystem> out;
    std::mt19937 gen(77);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> normal(0.0, 1.0);
    auto roundToFloat = [](LargeSystem& s) {
        for (double& v : s.a)
            v = static_cast<float>(v);
        for (double& v : s.b)
            v = static_cast<float>(v);
    };
    // Positive matrix over a mostly positive source with damping rows: most of x ends positive.
    auto manyActive = [&](const char* name, int rows, int n, double zeroShare, double noise = 0.01) {
        LargeSystem s;
        s.name = name;
        s.m = rows + n;
        s.n = n;
        s.a.assign(static_cast<std::size_t>(s.m) * n, 0.0);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < rows; ++i)
                s.a[static_cast<std::size_t>(i + j * s.m)] = u(gen);
            s.a[static_cast<std::size_t>(rows + j + j * s.m)] = 1e-2;
        }
        std::vector<double> xTrue(static_cast<std::size_t>(n));
        for (double& v : xTrue)
            v = u(gen) < zeroShare ? 0.0 : 0.2 + u(gen);
        s.b.assign(static_cast<std::size_t>(s.m), 0.0);
        for (int i = 0; i < rows; ++i) {
            double v = 0.0;
            for (int j = 0; j < n; ++j)
                v += s.a[static_cast<std::size_t>(i + j * s.m)] * xTrue[static_cast<std::size_t>(j)];
            s.b[static_cast<std::size_t>(i)] = v * (1.0 + noise * normal(gen));
        }
        return s;
    };
    {
        LargeSystem s = manyActive("many active", 160, 90, 0.1);
        roundToFloat(s);
        out.push_back(s);
    }
    {
        // Many entries and removals of the positive set: a mixed-sign noisy system.
        LargeSystem s;
        s.name = "many removals";
        s.m = 200;
        s.n = 100;
        for (int k = 0; k < s.m * s.n; ++k)
            s.a.push_back(normal(gen));
        for (int i = 0; i < s.m; ++i)
            s.b.push_back(3.0 * normal(gen));
        roundToFloat(s);
        out.push_back(s);
    }
    {
        LargeSystem s;
        s.name = "damped Green matrix";
        std::vector<double> xTrue;
        greenProblem(150, 70, 1e-3, s.a, s.b, xTrue);
        s.m = 220;
        s.n = 70;
        roundToFloat(s);
        out.push_back(s);
    }
    {
        // Damping 1e-7: columns of neighbouring points are nearly dependent.
        LargeSystem s;
        s.name = "barely damped Green matrix";
        std::vector<double> xTrue;
        greenProblem(150, 70, 1e-7, s.a, s.b, xTrue);
        s.m = 220;
        s.n = 70;
        roundToFloat(s);
        s.blockResolves = false;
        out.push_back(s);
    }
    {
        // An extended source under a damped Green matrix: most voxels end positive, and the
        // undamped part alone is far too ill-conditioned for the normal equations.
        LargeSystem s;
        s.name = "many active damped Green matrix";
        std::vector<double> xTrue;
        greenProblem(150, 70, 3e-3, s.a, s.b, xTrue);
        s.m = 220;
        s.n = 70;
        std::fill(s.b.begin(), s.b.end(), 0.0);
        for (int i = 0; i < 150; ++i)
            for (int j = 0; j < s.n; ++j)
                s.b[static_cast<std::size_t>(i)] += s.a[static_cast<std::size_t>(i + j * s.m)] * (j % 5 == 0 ? 0.0 : 1.0 + 0.1 * (j % 3));
        roundToFloat(s);
        out.push_back(s);
    }
    {
        // b = A·x exactly (before rounding) with half of x zero: at the solution the residual
        // and every dual value are about 0, the degenerate case of the exchanges.
        LargeSystem s = manyActive("exact fit, degenerate", 150, 80, 0.5, 0.0);
        roundToFloat(s);
        out.push_back(s);
    }
    {
        // Column 11 repeats column 10, and the source sits on both: rank deficient. Once one of
        // them is positive the other's dual value is 0, so it never enters.
        LargeSystem s = manyActive("rank deficient", 150, 80, 0.0);
        for (int i = 0; i < s.m; ++i)
            s.a[static_cast<std::size_t>(i + 11 * s.m)] = s.a[static_cast<std::size_t>(i + 10 * s.m)];
        for (int i = 150; i < s.m; ++i) {
            s.a[static_cast<std::size_t>(i + 10 * s.m)] = 0.0;
            s.a[static_cast<std::size_t>(i + 11 * s.m)] = 0.0;
        }
        roundToFloat(s);
        s.blockResolves = false;
        out.push_back(s);
    }
    {
        // Column 11 is column 10 changed by 1e-6 of its size, and b needs both: the part of
        // column 11 off the set is below what AᵀA resolves.
        LargeSystem s = manyActive("nearly dependent pair", 150, 80, 1.0);
        for (int i = 0; i < 150; ++i)
            s.a[static_cast<std::size_t>(i + 11 * s.m)] = s.a[static_cast<std::size_t>(i + 10 * s.m)] * (1.0 + 1e-6 * normal(gen));
        s.a[static_cast<std::size_t>(150 + 11 + 11 * s.m)] = 0.0;
        s.a[static_cast<std::size_t>(150 + 10 + 10 * s.m)] = 0.0;
        roundToFloat(s);
        std::fill(s.b.begin(), s.b.end(), 0.0);
        for (int i = 0; i < 150; ++i)
            s.b[static_cast<std::size_t>(i)] = s.a[static_cast<std::size_t>(i + 10 * s.m)] + s.a[static_cast<std::size_t>(i + 11 * s.m)] +
                                               0.5 * s.a[static_cast<std::size_t>(i + 40 * s.m)];
        roundToFloat(s);
        s.gramResolves = false;
        s.blockResolves = false;
        out.push_back(s);
    }
    {
        LargeSystem s = manyActive("zero column", 150, 80, 0.1);
        for (int i = 0; i < s.m; ++i)
            s.a[static_cast<std::size_t>(i + 5 * s.m)] = 0.0;
        roundToFloat(s);
        out.push_back(s);
    }
    {
        LargeSystem s = manyActive("all negative", 150, 80, 0.1);
        for (double& v : s.b)
            v = -std::fabs(v) - 0.5;
        roundToFloat(s);
        out.push_back(s);
    }
    {
        LargeSystem s;
        s.name = "square";
        s.m = s.n = 70;
        for (int k = 0; k < s.m * s.n; ++k)
            s.a.push_back(normal(gen) + (k % (s.m + 1) == 0 ? 8.0 : 0.0));
        for (int i = 0; i < s.m; ++i)
            s.b.push_back(normal(gen));
        roundToFloat(s);
        out.push_back(s);
    }
    return out;
}

TEST(NnlsSolvers, SingleSolve_LargeSystems_MatchesReference)
{
    for (const LargeSystem& s : largeSystems()) {
        SCOPED_TRACE(s.name);
        VTNT::Matrix<float> A(s.m, s.n);
        VTNT::Vector<float> b(s.m);
        for (int i = 0; i < s.m; ++i) {
            b[i] = static_cast<float>(s.b[static_cast<std::size_t>(i)]);
            for (int j = 0; j < s.n; ++j)
                A[i][j] = static_cast<float>(s.a[static_cast<std::size_t>(i + j * s.m)]);
        }
        NNLSSolverSingle solver(A, b, 0);
        ASSERT_TRUE(solver.solve());
        const Solution ref = runRoutine(referenceNnls, s.a, s.m, s.m, s.n, s.b);
        ASSERT_EQ(ref.mode, 1);
        const VTNT::Vector<float> x = solver.getResult();
        ASSERT_EQ(x.dim(), s.n);
        double scale = 0.0;
        for (double v : ref.x)
            scale = std::max(scale, std::fabs(v));
        for (int j = 0; j < s.n; ++j) {
            EXPECT_GE(x[j], 0.0f) << j;
            EXPECT_NEAR(x[j], ref.x[static_cast<std::size_t>(j)], 1e-5 * scale + 1e-30) << j;
        }
        EXPECT_NEAR(solver.getChi2(), ref.rnorm, 1e-5 * ref.rnorm + 1e-30);

        // The normal equations alone, with one column per step throughout, with the default
        // (one column per step at these sizes), with the block exchanges from 48 positive
        // coefficients on, and with them from the start: they resolve
        // the systems to the reference's solution, and give up where an entering column is
        // nearly dependent on the set. Where the block stage cannot resolve a system, the
        // one-column steps finish it.
        for (const int blockStart : {-1, kGramNnlsDefaultBlockStart, 48, 0}) {
            SCOPED_TRACE(blockStart);
            std::vector<double> xg(static_cast<std::size_t>(s.n), -1.0);
            double rnorm = -1.0;
            GramNnlsSteps steps;
            const bool resolved = gramNnls(s.a.data(), s.m, s.n, s.b.data(), xg.data(), &rnorm, blockStart, &steps);
            EXPECT_EQ(resolved, s.gramResolves);
            if (resolved) {
                EXPECT_LE(relativeDifference(xg, ref.x), 1e-9);
                EXPECT_NEAR(rnorm, ref.rnorm, 1e-9 * ref.rnorm + 1e-30);
            }
            if (blockStart == -1) {
                EXPECT_EQ(steps.blockSteps, 0);
            }
            if (blockStart == 0 && s.blockResolves) {
                EXPECT_TRUE(resolved);
                EXPECT_EQ(steps.columnSteps, 0);
            }
        }
    }
}

namespace {

// positiveSourceRows over rows + n rows, the n rows below the data damping each column by 1e-3.
void dampedPositiveSource(std::mt19937& gen, int rows, int n, double zeroShare, std::vector<double>& a,
                          std::vector<double>& b)
{
    const int m = rows + n;
    positiveSourceRows(gen, rows, m, n, zeroShare, true, a, b);
    for (int j = 0; j < n; ++j)
        a[static_cast<std::size_t>(rows + j + j * m)] = 1e-3;
}

} // namespace

TEST(NnlsSolvers, GramRoutine_ManyActive_BlockExchangesReplaceColumnSteps)
{
    // 600 columns of which about 540 end positive: the one-column steps hand over at a quarter of
    // the columns (the default from 256 columns on), and a few block exchanges (each one
    // Cholesky factorisation) finish the solve.
    std::mt19937 gen(91);
    const int rows = 1200, n = 600, m = rows + n;
    std::vector<double> a, b;
    dampedPositiveSource(gen, rows, n, 0.1, a, b);
    const Solution ref = runRoutine(referenceNnls, a, m, m, n, b);
    ASSERT_EQ(ref.mode, 1);
    std::vector<double> x(static_cast<std::size_t>(n));
    double rnorm = 0.0;
    GramNnlsSteps steps;
    const int blockStart = n / 4;
    EXPECT_EQ(gramNnlsBlockStart(n), blockStart);
    ASSERT_TRUE(gramNnls(a.data(), m, n, b.data(), x.data(), &rnorm, kGramNnlsDefaultBlockStart, &steps));
    EXPECT_GE(steps.columnSteps, blockStart);
    EXPECT_LT(steps.columnSteps, n / 2);
    EXPECT_GT(steps.blockSteps, 0);
    EXPECT_LT(steps.blockSteps, 30);
    // The last exchanges change few members: their factor is updated, not factored anew.
    EXPECT_GT(steps.factorUpdates, 0);
    EXPECT_LT(steps.factorUpdates, steps.blockSteps);
    EXPECT_LE(relativeDifference(x, ref.x), 1e-9);
    EXPECT_NEAR(rnorm, ref.rnorm, 1e-9 * ref.rnorm);
    int positive = 0;
    for (const double v : x)
        positive += v > 0.0 ? 1 : 0;
    EXPECT_GT(positive, n * 3 / 4);

    // The single-precision solver takes the same road on the rounded system and stays within
    // its rounding of the reference.
    VTNT::Matrix<float> A(m, n);
    VTNT::Vector<float> bf(m);
    for (int i = 0; i < m; ++i) {
        bf[i] = static_cast<float>(b[static_cast<std::size_t>(i)]);
        for (int j = 0; j < n; ++j)
            A[i][j] = static_cast<float>(a[static_cast<std::size_t>(i + j * m)]);
    }
    NNLSSolverSingle single(A, bf, 0);
    ASSERT_TRUE(single.solve());
    const VTNT::Vector<float> xs = single.getResult();
    ASSERT_EQ(xs.dim(), n);
    double scale = 0.0;
    for (const double v : ref.x)
        scale = std::max(scale, std::fabs(v));
    for (int j = 0; j < n; ++j) {
        EXPECT_GE(xs[j], 0.0f) << j;
        EXPECT_NEAR(xs[j], ref.x[static_cast<std::size_t>(j)], 1e-5 * scale) << j;
    }
}

TEST(NnlsSolvers, GramRoutine_LargeBlocks_SameSolutionAsTheColumnSteps)
{
    // 1,100 columns of which most end positive: the block exchanges from the start factor blocks
    // of more than 1,000 columns, on the BLAS threads, and reach the solution the one-column
    // steps (no factorisation) reach.
    std::mt19937 gen(53);
    const int rows = 1400, n = 1100, m = rows + n;
    std::vector<double> a, b;
    dampedPositiveSource(gen, rows, n, 0.05, a, b);
    std::vector<double> xColumns(static_cast<std::size_t>(n)), xBlocks(static_cast<std::size_t>(n));
    double rnormColumns = 0.0, rnormBlocks = 0.0;
    GramNnlsSteps steps;
    ASSERT_TRUE(gramNnls(a.data(), m, n, b.data(), xColumns.data(), &rnormColumns, -1));
    ASSERT_TRUE(gramNnls(a.data(), m, n, b.data(), xBlocks.data(), &rnormBlocks, 0, &steps));
    EXPECT_EQ(steps.columnSteps, 0);
    EXPECT_GT(steps.blockSteps, 0);
    EXPECT_LE(relativeDifference(xBlocks, xColumns), 1e-9);
    EXPECT_NEAR(rnormBlocks, rnormColumns, 1e-9 * rnormColumns);
    int positive = 0;
    for (const double v : xBlocks)
        positive += v > 0.0 ? 1 : 0;
    EXPECT_GT(positive, 1000);
}

TEST(NnlsSolvers, GramRoutine_SparseTailRows_SameSolutionAsTheRankKUpdate)
{
    // Data rows over a mostly positive source, then coupling rows of neighbouring columns (a
    // coefficient and its two neighbours, as the correlation damping couples voxels) with a few
    // non-zero targets: the tail's share of AᵀA and Aᵀb summed from its non-zeros, in full, in
    // part or not at all, gives the reference's solution.
    std::mt19937 gen(17);
    const int rows = 500, n = 300, m = rows + n;
    std::vector<double> a, b;
    positiveSourceRows(gen, rows, m, n, 0.2, false, a, b);
    const double coupling = 1e-2;
    for (int j = 0; j < n; ++j) {
        a[static_cast<std::size_t>(rows + j + j * m)] = 2.0 * coupling;
        if (j > 0)
            a[static_cast<std::size_t>(rows + j + (j - 1) * m)] = -coupling;
        if (j + 1 < n)
            a[static_cast<std::size_t>(rows + j + (j + 1) * m)] = -coupling;
        if (j % 7 == 0)
            b[static_cast<std::size_t>(rows + j)] = 0.5 * coupling;
    }
    const Solution ref = runRoutine(referenceNnls, a, m, m, n, b);
    ASSERT_EQ(ref.mode, 1);
    for (const int sparseRows : {0, n, n / 2, 1}) {
        SCOPED_TRACE(sparseRows);
        std::vector<double> x(static_cast<std::size_t>(n), -1.0);
        double rnorm = -1.0;
        ASSERT_TRUE(gramNnls(a.data(), m, n, b.data(), x.data(), &rnorm, kGramNnlsDefaultBlockStart, nullptr, sparseRows));
        EXPECT_LE(relativeDifference(x, ref.x), 1e-9);
        EXPECT_NEAR(rnorm, ref.rnorm, 1e-9 * ref.rnorm);
    }
}

TEST(NnlsSolvers, GramRoutine_UnusableShapes_GivesUp)
{
    std::vector<double> a(6, 1.0), b(2, 1.0), x(3, 0.0);
    double rnorm = 0.0;
    EXPECT_FALSE(gramNnls(a.data(), 2, 3, b.data(), x.data(), &rnorm)); // fewer rows than columns
    EXPECT_FALSE(gramNnls(a.data(), 2, 0, b.data(), x.data(), &rnorm));
}

namespace {

// The deletion of column p of an upper triangular factor one column at a time: the columns after
// p move one place down, each taking the rotations of the columns before it and making its own.
void deleteColumnOneByOne(std::vector<double>& r, int ld, int k, int p)
{
    std::vector<double> cs(static_cast<std::size_t>(k)), sn(static_cast<std::size_t>(k));
    for (int c = p; c + 1 < k; ++c) {
        double* f = r.data() + static_cast<std::ptrdiff_t>(c) * ld;
        const double* from = r.data() + static_cast<std::ptrdiff_t>(c + 1) * ld;
        std::copy(from, from + c + 2, f);
        for (int q = p; q < c; ++q) {
            const double top = f[q];
            f[q] = cs[static_cast<std::size_t>(q)] * top + sn[static_cast<std::size_t>(q)] * f[q + 1];
            f[q + 1] = -sn[static_cast<std::size_t>(q)] * top + cs[static_cast<std::size_t>(q)] * f[q + 1];
        }
        g1(&f[c], &f[c + 1], &cs[static_cast<std::size_t>(c)], &sn[static_cast<std::size_t>(c)], &f[c]);
        f[c + 1] = 0.0;
    }
}

// A random k × k upper triangular factor R (column-major, leading dimension k + 3, k + 1 columns)
// with RᵀR = AᵀA for a random A of k + 10 rows, by the column-oriented Cholesky; zeros below the
// diagonal down to row k − 1 and a marker everywhere else.
struct TestFactor {
    int k = 0;
    int ld = 0;
    int rows = 0;
    std::vector<double> a;
    std::vector<double> r;
    static constexpr double kMarker = 12345.0;

    double gram(int i, int j) const
    {
        double s = 0.0;
        for (int t = 0; t < rows; ++t)
            s += a[static_cast<std::size_t>(t + i * rows)] * a[static_cast<std::size_t>(t + j * rows)];
        return s;
    }

    // The largest error of the leading triangle of \a got against the Gram matrix of the columns
    // kept, and the largest Gram entry.
    std::pair<double, double> factorError(const std::vector<double>& got, const std::vector<int>& kept) const
    {
        double largest = 0.0, error = 0.0;
        const int size = static_cast<int>(kept.size());
        for (int j = 0; j < size; ++j)
            for (int i = 0; i <= j; ++i) {
                double s = 0.0;
                for (int t = 0; t <= i; ++t)
                    s += got[static_cast<std::size_t>(t + i * ld)] * got[static_cast<std::size_t>(t + j * ld)];
                const double g = gram(kept[static_cast<std::size_t>(i)], kept[static_cast<std::size_t>(j)]);
                largest = std::max(largest, std::fabs(g));
                error = std::max(error, std::fabs(s - g));
            }
        return {error, largest};
    }
};

TestFactor testFactor(int k, std::mt19937& gen)
{
    std::normal_distribution<double> normal(0.0, 1.0);
    TestFactor f;
    f.k = k;
    f.ld = k + 3;
    f.rows = k + 10;
    f.a.resize(static_cast<std::size_t>(f.rows) * k);
    for (double& v : f.a)
        v = normal(gen);
    const int ld = f.ld;
    std::vector<double>& r = f.r;
    r.assign(static_cast<std::size_t>(ld) * (k + 1), TestFactor::kMarker);
    for (int j = 0; j < k; ++j) {
        for (int i = 0; i <= j; ++i) {
            double s = f.gram(i, j);
            for (int t = 0; t < i; ++t)
                s -= r[static_cast<std::size_t>(t + i * ld)] * r[static_cast<std::size_t>(t + j * ld)];
            r[static_cast<std::size_t>(i + j * ld)] = i == j ? std::sqrt(s) : s / r[static_cast<std::size_t>(i + i * ld)];
        }
        for (int i = j + 1; i < ld; ++i)
            r[static_cast<std::size_t>(i + j * ld)] = i < k ? 0.0 : TestFactor::kMarker;
    }
    return f;
}

} // namespace

TEST(NnlsSolvers, GramRoutine_FactorColumnDeletion_SameBitsAsOneColumnAtATime)
{
    // The block stage deletes members of its positive block from the Cholesky factor four columns
    // at a time; every entry must come out as the one-column-at-a-time deletion leaves it (the
    // same rotations in the same order), whatever the group remainder, and the result must be the
    // factor of the other columns. The rows below k and the columns after k − 1 of the stored
    // block are not touched.
    std::mt19937 gen(5);
    for (const int k : {1, 2, 3, 5, 6, 9, 14, 23, 40}) {
        const TestFactor factor = testFactor(k, gen);
        const int ld = factor.ld;
        const std::vector<double>& r = factor.r;
        const double marker = TestFactor::kMarker;
        for (const int p : {0, 1, k / 2, k - 4, k - 3, k - 2, k - 1}) {
            if (p < 0 || p >= k)
                continue;
            SCOPED_TRACE(std::to_string(k) + " columns, deleting " + std::to_string(p));
            std::vector<double> expected = r, got = r;
            deleteColumnOneByOne(expected, ld, k, p);
            deleteFactorColumn(got.data(), ld, k, p);
            ASSERT_EQ(std::memcmp(expected.data(), got.data(), got.size() * sizeof(double)), 0);
            // The leading (k − 1) × (k − 1) triangle factors the Gram matrix of the other columns.
            std::vector<int> kept;
            for (int j = 0; j < k; ++j)
                if (j != p)
                    kept.push_back(j);
            const auto [error, largest] = factor.factorError(got, kept);
            EXPECT_LE(error, 1e-12 * largest + 1e-300);
            for (int j = p; j + 1 < k; ++j)
                EXPECT_EQ(got[static_cast<std::size_t>(j + 1 + j * ld)], 0.0) << j;
            for (int j = 0; j <= k; ++j)
                for (int i = k; i < ld; ++i)
                    EXPECT_EQ(got[static_cast<std::size_t>(i + j * ld)], marker) << i << ", " << j;
        }
        // A position outside the factor changes nothing.
        std::vector<double> untouched = r;
        deleteFactorColumn(untouched.data(), ld, k, k);
        deleteFactorColumn(untouched.data(), ld, k, -1);
        EXPECT_EQ(untouched, r);
    }
}

TEST(NnlsSolvers, GramRoutine_FactorColumnsDeletedInOneSweep_SameBitsAsOneAfterAnother)
{
    // A block exchange deletes all its leaving members from the Cholesky factor in one sweep;
    // the factor of the members kept must come out, bit for bit, as deleting them one after
    // another from the highest position down leaves it, whatever the gaps between the positions
    // and the group remainder. Deleting the same columns from the lowest position up gives the
    // same factor with other rotations: the comparison of bits tells the two orders apart.
    std::mt19937 gen(11);
    bool orderSeen = false;
    for (const int k : {2, 3, 5, 9, 14, 23, 40, 61}) {
        const TestFactor factor = testFactor(k, gen);
        const int ld = factor.ld;
        std::vector<std::vector<int>> cases = {{0, 1}, {0, k - 1}, {k - 2, k - 1}, {1, k / 2}, {k / 2, k / 2 + 1}};
        std::vector<int> everyThird, allButOne, run, spread;
        for (int p = 0; p < k; p += 3)
            everyThird.push_back(p);
        for (int p = 0; p + 1 < k; ++p)
            allButOne.push_back(p);
        for (int p = k / 3; p < std::min(k, k / 3 + 6); ++p)
            run.push_back(p);
        std::bernoulli_distribution pick(0.2);
        for (int p = 0; p < k; ++p)
            if (pick(gen))
                spread.push_back(p);
        cases.push_back(everyThird);
        cases.push_back(allButOne);
        cases.push_back(run);
        cases.push_back(spread);
        for (std::vector<int> positions : cases) {
            std::sort(positions.begin(), positions.end());
            positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
            positions.erase(std::remove_if(positions.begin(), positions.end(), [k](int p) { return p < 0 || p >= k; }),
                            positions.end());
            if (positions.empty())
                continue;
            const int count = static_cast<int>(positions.size());
            std::string name = std::to_string(k) + " columns, deleting";
            for (const int p : positions)
                name += " " + std::to_string(p);
            SCOPED_TRACE(name);
            std::vector<double> expected = factor.r, got = factor.r, lowestFirst = factor.r;
            for (auto p = positions.rbegin(); p != positions.rend(); ++p)
                deleteColumnOneByOne(expected, ld, k - static_cast<int>(p - positions.rbegin()), *p);
            deleteFactorColumns(got.data(), ld, k, positions.data(), count);
            const int kept = k - count;
            // Every entry of the kept columns (all rows of the stored block), and the columns from
            // k − count on as they were.
            const std::size_t keptEntries = static_cast<std::size_t>(kept) * static_cast<std::size_t>(ld);
            ASSERT_EQ(std::memcmp(expected.data(), got.data(), keptEntries * sizeof(double)), 0);
            EXPECT_TRUE(std::equal(got.begin() + static_cast<std::ptrdiff_t>(keptEntries), got.end(),
                                   factor.r.begin() + static_cast<std::ptrdiff_t>(keptEntries)));
            std::vector<int> keptColumns;
            for (int j = 0; j < k; ++j)
                if (!std::binary_search(positions.begin(), positions.end(), j))
                    keptColumns.push_back(j);
            const auto [error, largest] = factor.factorError(got, keptColumns);
            EXPECT_LE(error, 1e-12 * largest + 1e-300);
            for (int j = positions.front(); j < kept; ++j)
                EXPECT_EQ(got[static_cast<std::size_t>(j + 1 + j * ld)], 0.0) << j;
            // The same columns from the lowest up: each later position is one lower per deletion
            // before it.
            for (int d = 0; d < count; ++d)
                deleteColumnOneByOne(lowestFirst, ld, k - d, positions[static_cast<std::size_t>(d)] - d);
            const auto [lowError, lowLargest] = factor.factorError(lowestFirst, keptColumns);
            EXPECT_LE(lowError, 1e-12 * lowLargest + 1e-300);
            if (std::memcmp(lowestFirst.data(), got.data(), keptEntries * sizeof(double)) != 0)
                orderSeen = true;
        }
        // Positions out of order, repeated, outside the factor, or none change nothing.
        const std::vector<std::vector<int>> refused = {{2, 1}, {1, 1}, {-1, 0}, {0, k}, {}};
        for (const std::vector<int>& positions : refused) {
            std::vector<double> untouched = factor.r;
            deleteFactorColumns(untouched.data(), ld, k, positions.data(), static_cast<int>(positions.size()));
            EXPECT_EQ(untouched, factor.r);
        }
    }
    EXPECT_TRUE(orderSeen) << "deleting from the lowest position up left the same bits in every case";
}

TEST(NnlsSolvers, SingleSolve_DoubleCopyAndSparseTail_SameBitsAsTheRoutineOnTheCallersValues)
{
    // The single-precision solver copies A into doubles in tiles of 64 rows × 8 columns and counts
    // each row's non-zeros to find the sparse tail: on shapes that are no multiple of either, its
    // answer is, bit for bit, the normal-equations routine's on the same values laid out by hand,
    // with the sparse tail the rows hold (none; the damping rows below the data).
    struct Case {
        int rows, n;
        bool damped;
    };
    std::mt19937 gen(808);
    for (const Case& c : {Case{203, 77, false}, Case{150, 77, true}, Case{129, 65, true}}) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.n) + " columns");
        const int m = c.damped ? c.rows + c.n : c.rows;
        std::vector<double> a, b;
        positiveSourceRows(gen, c.rows, m, c.n, 0.3, true, a, b);
        for (double& v : b)
            v = static_cast<float>(v);
        if (c.damped)
            for (int j = 0; j < c.n; ++j) {
                a[static_cast<std::size_t>(c.rows + j + j * m)] = static_cast<float>(2e-2);
                if (j + 1 < c.n)
                    a[static_cast<std::size_t>(c.rows + j + (j + 1) * m)] = static_cast<float>(-1e-2);
            }
        VTNT::Matrix<float> A(m, c.n);
        VTNT::Vector<float> bf(m);
        for (int i = 0; i < m; ++i) {
            bf[i] = static_cast<float>(b[static_cast<std::size_t>(i)]);
            for (int j = 0; j < c.n; ++j)
                A[i][j] = static_cast<float>(a[static_cast<std::size_t>(i + j * m)]);
        }
        std::vector<double> x(static_cast<std::size_t>(c.n), -1.0);
        double rnorm = -1.0;
        ASSERT_TRUE(gramNnls(a.data(), m, c.n, b.data(), x.data(), &rnorm, kGramNnlsDefaultBlockStart, nullptr,
                             c.damped ? c.n : 0));
        NNLSSolverSingle solver(A, bf, 0);
        ASSERT_TRUE(solver.solve());
        const VTNT::Vector<float> xs = solver.getResult();
        ASSERT_EQ(xs.dim(), c.n);
        const std::vector<float> solved(xs.data(), xs.data() + c.n);
        int positive = 0;
        for (int j = 0; j < c.n; ++j) {
            const float expected = static_cast<float>(x[static_cast<std::size_t>(j)]);
            EXPECT_EQ(std::memcmp(&xs[j], &expected, sizeof(float)), 0)
                << j << ": " << xs[j] << " against " << expected;
            positive += xs[j] > 0.0f ? 1 : 0;
        }
        EXPECT_GT(positive, c.n / 4);
        const float chi2 = solver.getChi2();
        const float expectedChi2 = static_cast<float>(rnorm);
        EXPECT_EQ(std::memcmp(&chi2, &expectedChi2, sizeof(float)), 0) << chi2 << " against " << expectedChi2;

        // One value that is not finite, in a full tile, at a tile's edges or in the last partial
        // tiles of rows and of columns, is refused and leaves the last result in place.
        const int lastFull = (c.n / 8) * 8 - 1;
        const int positions[][2] = {{0, 0}, {63, 7}, {64, 8}, {m - 1, c.n - 1}, {m - 1, lastFull}, {m / 2, c.n - 1}};
        for (const auto& at : positions) {
            for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
                SCOPED_TRACE(std::to_string(at[0]) + ", " + std::to_string(at[1]));
                const float kept = A[at[0]][at[1]];
                A[at[0]][at[1]] = bad;
                EXPECT_FALSE(solver.solve());
                A[at[0]][at[1]] = kept;
                ASSERT_EQ(solver.getResult().dim(), c.n);
                const VTNT::Vector<float> last = solver.getResult();
                EXPECT_EQ(std::memcmp(last.data(), solved.data(), sizeof(float) * solved.size()), 0);
            }
        }
    }
}

TEST(Nnls, ConcurrentCalls_GiveTheSameAnswers)
{
    std::vector<double> a, b, xTrue;
    greenProblem(60, 30, 1e-3, a, b, xTrue);
    const int m = 90;
    const Solution expected = runRoutine(nnls, a, m, m, 30, b);
    std::vector<Solution> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&] { r = runRoutine(nnls, a, m, m, 30, b); });
    for (auto& t : threads)
        t.join();
    for (const Solution& r : results)
        EXPECT_EQ(r.x, expected.x);
}

TEST(CompressedColumns, Construction_StoresNonZerosColumnByColumn)
{
    VTNT::Matrix<float> A(3, 2, 0.0f);
    A[0][0] = 1;
    A[1][1] = 2;
    A[2][0] = 3;
    const TSNNLS::CompressedColumns c(A, 0);
    EXPECT_EQ(c.columns(), 2);
    EXPECT_EQ(c.rows(), 3);
    ASSERT_EQ(c.stored(), 3);
    EXPECT_EQ(std::vector<int>(c.columnStarts(), c.columnStarts() + 3), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(std::vector<int>(c.rowIndexes(), c.rowIndexes() + 3), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(std::vector<double>(c.values(), c.values() + 3), (std::vector<double>{1, 3, 2}));

    // Transposed: the rows become the compressed columns.
    const TSNNLS::CompressedColumns t(A, 'T');
    EXPECT_EQ(t.columns(), 3);
    EXPECT_EQ(t.rows(), 2);
    EXPECT_EQ(std::vector<int>(t.columnStarts(), t.columnStarts() + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(std::vector<int>(t.rowIndexes(), t.rowIndexes() + 3), (std::vector<int>{0, 1, 0}));

    // A NaN counts as stored.
    A[0][1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(TSNNLS::CompressedColumns(A, 0).stored(), 4);
}

TEST(SparseNnls, FrontEnd_TransposeFlagAndDoubleClass)
{
    VTNT::Matrix<float> A(3, 3, 0.0f);
    A[0][0] = 2;
    A[1][1] = 1;
    A[2][2] = 4;
    A[0][2] = 1;
    VTNT::Vector<float> b(3, 1.0f);
    TSNNLS::NNLSSolverSingle transposed(A, b, 'T');
    ASSERT_TRUE(transposed.solve());
    EXPECT_EQ(transposed.getResult().dim(), 3); // one value per row of A

    VTNT::Matrix<double> Ad(3, 2, 1.0);
    VTNT::Vector<double> bd(3, 1.0);
    TSNNLS::NNLSSolverDouble dbl(Ad, bd, 0);
    EXPECT_FALSE(dbl.solve());
    EXPECT_EQ(dbl.getResult().dim(), 0);
}

TEST(SparseNnls, RankDeficientOrNotFinite_SolveTrueResultEmpty)
{
    // Two equal columns.
    VTNT::Matrix<float> A(3, 2, 0.0f);
    for (int i = 0; i < 3; ++i)
        A[i][0] = A[i][1] = static_cast<float>(i + 1);
    VTNT::Vector<float> b(3, 1.0f);
    TSNNLS::NNLSSolverSingle solver(A, b, 0);
    EXPECT_TRUE(solver.solve());
    EXPECT_EQ(solver.getResult().dim(), 0);

    A[0][1] = std::numeric_limits<float>::quiet_NaN();
    TSNNLS::NNLSSolverSingle nan(A, b, 0);
    EXPECT_TRUE(nan.solve());
    EXPECT_EQ(nan.getResult().dim(), 0);
}

TEST(SparseNnls, Layer_MatchesLawsonHansonAndKuhnTuckerOnGreenMatrices)
{
    for (const double damping : {1e-3, 1e-5}) {
        SCOPED_TRACE(damping);
        const int rows = 120;
        const int cols = 60;
        const int m = rows + cols;
        std::vector<double> a, b, xTrue;
        greenProblem(rows, cols, damping, a, b, xTrue);
        const Solution lh = runRoutine(nnls, a, m, m, cols, b);
        double residual = -1.0;
        auto x = sparseSolve(a, m, cols, b, residual);
        ASSERT_NE(x, nullptr);
        std::vector<double> xs(x.get(), x.get() + cols);
        double scale = 0.0;
        for (const double v : lh.x)
            scale = std::max(scale, v);
        for (int j = 0; j < cols; ++j)
            EXPECT_NEAR(xs[static_cast<std::size_t>(j)], lh.x[static_cast<std::size_t>(j)], 1e-6 * scale) << j;
        EXPECT_NEAR(residual, lh.rnorm, 1e-8 * (1.0 + lh.rnorm));
        // Kuhn–Tucker: x ≥ 0, gradient ≥ 0, and zero gradient where x > 0.
        const std::vector<double> y = gradient(a, m, cols, xs, b);
        double gscale = 0.0;
        for (int j = 0; j < cols; ++j) {
            double s = 0.0;
            for (int i = 0; i < m; ++i)
                s += std::fabs(a[static_cast<std::size_t>(i + j * m)] * b[static_cast<std::size_t>(i)]);
            gscale = std::max(gscale, s);
        }
        for (int j = 0; j < cols; ++j) {
            EXPECT_GE(xs[static_cast<std::size_t>(j)], 0.0);
            EXPECT_GE(y[static_cast<std::size_t>(j)], -1e-8 * gscale);
            if (xs[static_cast<std::size_t>(j)] > 0.0) {
                EXPECT_LE(std::fabs(y[static_cast<std::size_t>(j)]), 1e-8 * gscale);
            }
        }
    }
}

TEST(SparseNnls, Layer_BadRecordOrData_NullWithResidual)
{
    std::vector<double> a = columnMajor({{1, 0}, {0, 1}, {1, 1}});
    double residual = -1.0;
    std::vector<double> b{1, 2, std::numeric_limits<double>::infinity()};
    EXPECT_EQ(sparseSolve(a, 3, 2, b, residual), nullptr);
    EXPECT_EQ(t_snnls_pjv(nullptr, b.data(), &residual, -1.0, 0), nullptr);
    int colptr[3] = {0, 1, 2};
    int rowind[2] = {0, 7}; // row beyond the matrix
    double values[2] = {1, 1};
    ccs bad{2, 3, TSNNLS_DOUBLE, colptr, rowind, values};
    std::vector<double> ok{1, 1, 1};
    EXPECT_EQ(t_snnls_pjv(&bad, ok.data(), &residual, -1.0, 0), nullptr);
}

TEST(SparseNnls, StopRequest_EndsTheSolveAsFailedClearFlagSolves)
{
    // Six unknowns of which three end positive: the pivoting needs exchanges.
    const std::vector<double> a = columnMajor({{1, 0, 0, 2, 0, 1}, {0, 1, 0, 0, 3, 1}, {0, 0, 1, 1, 0, 2},
                                              {1, 1, 0, 0, 1, 0}, {0, 1, 1, 1, 0, 0}, {1, 0, 1, 0, 2, 1},
                                              {2, 1, 0, 1, 1, 1}});
    std::vector<double> b{1, -2, 3, 0.5, -1, 2, 1};
    std::vector<int> colptr(7);
    std::vector<int> rowind;
    std::vector<double> values;
    for (int j = 0; j < 6; ++j) {
        colptr[static_cast<std::size_t>(j)] = static_cast<int>(values.size());
        for (int i = 0; i < 7; ++i)
            if (a[static_cast<std::size_t>(i + j * 7)] != 0.0) {
                rowind.push_back(i);
                values.push_back(a[static_cast<std::size_t>(i + j * 7)]);
            }
    }
    colptr[6] = static_cast<int>(values.size());
    ccs record{6, 7, TSNNLS_DOUBLE, colptr.data(), rowind.data(), values.data()};
    // Counts the asks and answers "stop" at the ask numbered stopAt (0: never).
    struct Asks {
        int asked = 0;
        int stopAt = 0;
    };
    const auto stopAtTheAsk = [](void* pAsks) {
        Asks& asks = *static_cast<Asks*>(pAsks);
        return ++asks.asked == asks.stopAt ? 1 : 0;
    };
    double residual = -1.0;
    std::unique_ptr<double, decltype(&std::free)> plain(t_snnls_pjv(&record, b.data(), &residual, -1.0, 0), &std::free);
    ASSERT_NE(plain, nullptr);
    Asks never;
    std::unique_ptr<double, decltype(&std::free)> asked(
        t_snnls_pjv_stoppable(&record, b.data(), &residual, -1.0, 0, stopAtTheAsk, &never), &std::free);
    ASSERT_NE(asked, nullptr);
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(asked.get()[j], plain.get()[j]);
    // Asked before the normal equations and before each exchange: a request at any ask, the
    // exchanges' last one included, ends the solve there.
    ASSERT_GE(never.asked, 3);
    for (int k = 1; k <= never.asked; ++k) {
        SCOPED_TRACE(k);
        Asks at{0, k};
        residual = -1.0;
        EXPECT_EQ(t_snnls_pjv_stoppable(&record, b.data(), &residual, -1.0, 0, stopAtTheAsk, &at), nullptr);
        EXPECT_EQ(at.asked, k);
        EXPECT_GE(residual, 0.0);
    }

    // Through the solver class: a set flag gives no result.
    VTNT::Matrix<float> A(7, 6, 0.0f);
    VTNT::Vector<float> vb(7, 0.0f);
    for (int i = 0; i < 7; ++i) {
        vb[i] = float(b[static_cast<std::size_t>(i)]);
        for (int j = 0; j < 6; ++j)
            A[i][j] = float(a[static_cast<std::size_t>(i + j * 7)]);
    }
    std::atomic<bool> stop{true};
    TSNNLS::NNLSSolverSingle stopped(A, vb, 0);
    stopped.setStopFlag(&stop);
    stopped.solve();
    EXPECT_EQ(stopped.getResult().dim(), 0);
    stop = false;
    TSNNLS::NNLSSolverSingle solved(A, vb, 0);
    solved.setStopFlag(&stop);
    ASSERT_TRUE(solved.solve());
    EXPECT_EQ(solved.getResult().dim(), 6);
}

TEST(Nnls, IterationLimit_PrintsTheLineAndKeepsTheLastIterate)
{
    // Columns scaled from 1e-14 to 1e17: the active set cycles until the limit of 3·n passes.
    const std::vector<double> a{1.1135183534526129e-08,7.9100047887435832e-09,8.2671708402655065e-09,5.4700330574665567e-09,1.0798845254240393e-08,-1.927871531924606e-09,2.0548779815396949e-09,1467320.1538882442,227635651.66337457,34671362.196367443,-78835868.830557182,73344911.910122663,-25712287.872416127,-58606021.476439141,-86950188511911360,38276180186150024,1.1096510063945901e+17,62328841391283304,1.0069185409050902e+17,1.0975399054005558e+17,1.1153095211055899e+17,1.3741572831733682e+17,-1.5763699893397168e+17,-18322460122250688,52604504099661120,7467782254547049,54327885359359288,85322726543337616,4869871879796.7109,-6778311263512.167,9374151438335.0781,3209665720347.9805,1584993901662.2561,-2672148803788.2847,9167008740199.1621,-5.3351026828799064e-14,-1.0019132825605744e-13,-1.1343513344918393e-13,1.6869614587676398e-13,8.0855900895091012e-14,-1.5251293758625426e-13,-2.7077182542998658e-14};
    const std::vector<double> b{0.61686715135071368,-0.13570481377481411,0.51998000422795132,-0.069620444435311041,1.848336377478726,-0.38989697792130074,-0.40541853514804849};
    const int m = 7;
    const int n = 6;
    testing::internal::CaptureStdout();
    const Solution ref = runRoutine(referenceNnls, a, m, m, n, b);
    const std::string refOut = testing::internal::GetCapturedStdout();
    ASSERT_EQ(ref.mode, 3);
    EXPECT_EQ(refOut, "\n NNLS quitting on iteration count.\n");
    testing::internal::CaptureStdout();
    const Solution fast = runRoutine(nnls, a, m, m, n, b);
    const std::string fastOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fast.mode, 3);
    EXPECT_EQ(fastOut, refOut);

    // The solver still succeeds and stores the last iterate.
    VTNT::Matrix<double> A(m, n);
    VTNT::Vector<double> rhs(m);
    for (int i = 0; i < m; ++i) {
        rhs[i] = b[static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j)
            A[i][j] = a[static_cast<std::size_t>(i + j * m)];
    }
    NNLSSolverDouble solver(A, rhs, 0);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(solver.solve());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), refOut);
    ASSERT_EQ(solver.getResult().dim(), n);
    for (int j = 0; j < n; ++j)
        EXPECT_EQ(solver.getResult()[j], fast.x[static_cast<std::size_t>(j)]);
}

TEST(NnlsSolvers, DampedSolve_SameBitsAsTheStackedSingleSolve)
{
    // Data rows over damping rows, each element divided by the scale in single precision: the
    // damped entry point gives the bits the single-precision solver gives on the stacked system,
    // through the Householder routine (40 columns), the column steps on AᵀA (90) and the block
    // exchanges (320), with a diagonal and with a neighbour-coupling damping (the sparse tail),
    // and a damping dense enough to go through the rank-k update with the data.
    enum class Damping { Diagonal, Neighbours, Dense };
    struct Case {
        int rows, n;
        Damping damping;
        float scale;
    };
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (const Case& c : {Case{90, 40, Damping::Diagonal, 0.9f}, Case{180, 90, Damping::Neighbours, 3.0f},
                          Case{160, 90, Damping::Dense, 0.37f}, Case{700, 320, Damping::Diagonal, 0.99f},
                          Case{700, 320, Damping::Neighbours, 1.7f}}) {
        SCOPED_TRACE(std::to_string(c.n) + " columns, damping " + std::to_string(static_cast<int>(c.damping)));
        std::vector<double> a, bd;
        positiveSourceRows(gen, c.rows, c.rows, c.n, 0.3, true, a, bd);
        VTNT::Matrix<float> G(c.rows, c.n);
        VTNT::Vector<float> b(c.rows);
        for (int i = 0; i < c.rows; ++i) {
            b[i] = static_cast<float>(bd[static_cast<std::size_t>(i)]);
            for (int j = 0; j < c.n; ++j)
                G[i][j] = static_cast<float>(a[static_cast<std::size_t>(i + j * c.rows)]);
        }
        VTNT::Matrix<float> R(c.n, c.n, 0.0f);
        for (int i = 0; i < c.n; ++i) {
            R[i][i] = static_cast<float>(1e-2 * (0.5 + u(gen)));
            if (c.damping == Damping::Neighbours && i + 1 < c.n) {
                R[i][i] += 2e-3f;
                R[i][i + 1] = -2e-3f;
            }
            if (c.damping == Damping::Dense)
                for (int j = 0; j < c.n; j += 2)
                    R[i][j] += 1e-3f;
        }
        VTNT::Matrix<float> S(c.rows + c.n, c.n, 0.0f);
        VTNT::Vector<float> d(c.rows + c.n, 0.0f);
        for (int i = 0; i < c.rows; ++i) {
            d[i] = b[i] / c.scale;
            for (int j = 0; j < c.n; ++j)
                S[i][j] = G[i][j] / c.scale;
        }
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j)
                S[c.rows + i][j] = R[i][j] / c.scale;
        NNLSSolverSingle stacked(S, d, 0);
        ASSERT_TRUE(stacked.solve());
        const VTNT::Vector<float> xStacked = stacked.getResult();
        VTNT::Vector<float> x;
        float chi2 = -1.0f;
        ASSERT_TRUE(solveDampedNnls(G, b, R, c.scale, x, chi2));
        ASSERT_EQ(x.dim(), c.n);
        int positive = 0;
        for (int j = 0; j < c.n; ++j) {
            EXPECT_EQ(std::memcmp(&x[j], &xStacked[j], sizeof(float)), 0) << j << ": " << x[j] << " against " << xStacked[j];
            positive += x[j] > 0.0f ? 1 : 0;
        }
        EXPECT_GT(positive, c.n / 4);
        const float chi2Stacked = stacked.getChi2();
        EXPECT_EQ(std::memcmp(&chi2, &chi2Stacked, sizeof(float)), 0) << chi2 << " against " << chi2Stacked;
    }

    // Refused, storing nothing: b of another length than the data rows, damping of another shape,
    // a value that is not finite after the division, and no data rows.
    VTNT::Matrix<float> G(6, 3, 1.0f);
    VTNT::Vector<float> b(6, 1.0f);
    VTNT::Matrix<float> R(3, 3, 0.0f);
    const VTNT::Vector<float> untouched(2, 9.0f);
    VTNT::Vector<float> x = untouched;
    float chi2 = -1.0f;
    EXPECT_FALSE(solveDampedNnls(G, VTNT::Vector<float>(7, 1.0f), R, 1.0f, x, chi2));
    EXPECT_FALSE(solveDampedNnls(G, b, VTNT::Matrix<float>(3, 2, 0.0f), 1.0f, x, chi2));
    EXPECT_FALSE(solveDampedNnls(G, b, R, 0.0f, x, chi2));
    VTNT::Matrix<float> nan = G.copy();
    nan[4][1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(solveDampedNnls(nan, b, R, 1.0f, x, chi2));
    VTNT::Vector<float> bInf = b.copy();
    bInf[5] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(solveDampedNnls(G, bInf, R, 1.0f, x, chi2));
    EXPECT_FALSE(solveDampedNnls(VTNT::Matrix<float>(), VTNT::Vector<float>(), R, 1.0f, x, chi2));
    EXPECT_EQ(x.dim(), 2);
    EXPECT_EQ(x[0], 9.0f);
    EXPECT_EQ(chi2, -1.0f);
}
