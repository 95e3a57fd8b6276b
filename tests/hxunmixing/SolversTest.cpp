// PCA, MCR and the per-pixel solvers on small matrices made in the tests.

#include "numerics/GramSolve.h"
#include "numerics/MCR.h"
#include "numerics/PCA.h"
#include "numerics/PerPixelUnmixing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

namespace {

// D = C·S for a known non-negative C (rows) and S (3 × n Gaussian spectra), with pure rows.
struct Mixture {
    VTNT::Matrix<double> D, C, S;
};

Mixture mixture(long nRows, int nChannels, int nComponents, unsigned nSeed = 3)
{
    Mixture m;
    m.S = VTNT::Matrix<double>(nComponents, nChannels);
    for (int k = 0; k < nComponents; ++k)
        for (int j = 0; j < nChannels; ++j) {
            const double d = (j - (k + 0.5) * nChannels / nComponents) / (0.18 * nChannels);
            m.S[k][j] = std::exp(-0.5 * d * d);
        }
    m.C = VTNT::Matrix<double>(nRows, nComponents);
    std::mt19937 r(nSeed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (long i = 0; i < nRows; ++i) {
        const int nPure = static_cast<int>(i % (nComponents + 1));
        for (int k = 0; k < nComponents; ++k)
            m.C[i][k] = nPure < nComponents ? (k == nPure ? 0.5 + u(r) : 0.0) : u(r);
    }
    m.D = VTNT::mult(m.C, m.S);
    return m;
}

/// \a m with noise of about \a dLevel times its mean added (seeded), so that no fit is exact.
VTNT::Matrix<double> noisy(const VTNT::Matrix<double>& M, double dLevel, unsigned nSeed = 7)
{
    VTNT::Matrix<double> N = M.copy();
    std::mt19937 r(nSeed);
    std::normal_distribution<double> g(0.0, dLevel);
    for (long i = 0; i < N.num_rows(); ++i)
        for (long j = 0; j < N.num_cols(); ++j)
            N[i][j] += g(r);
    return N;
}

double largestDifference(const VTNT::Matrix<double>& A, const VTNT::Matrix<double>& B)
{
    EXPECT_EQ(A.num_rows(), B.num_rows());
    EXPECT_EQ(A.num_cols(), B.num_cols());
    double d = 0.0;
    for (long i = 0; i < std::min(A.num_rows(), B.num_rows()); ++i)
        for (long j = 0; j < std::min(A.num_cols(), B.num_cols()); ++j)
            d = std::max(d, std::fabs(A[i][j] - B[i][j]));
    return d;
}

} // namespace

// The fits of MCR through the Gram products against the tall and per-pixel solvers they replace,
// on noisy data where many least-squares values are negative; a rank-deficient system is left to
// the tall solver.
TEST(GramSolve, TallFitsAgainstTheDirectSolvers)
{
    const Mixture m = mixture(6000, 20, 3);
    // Noise and a background below 0, so that the spectra's tails fit below 0.
    VTNT::Matrix<double> D = noisy(m.D, 0.02);
    for (long i = 0; i < D.num_rows(); ++i)
        for (long j = 0; j < 20; ++j)
            D[i][j] -= 0.05;
    // Spectra from the concentrations: least squares, then non-negative columns.
    const VTNT::Matrix<double> C = noisy(m.C, 0.05, 11);
    const hxunmix::GramProducts oProducts = hxunmix::gramProducts(C, D);
    ASSERT_TRUE(oProducts.bUsable);
    const VTNT::Matrix<double> S = hxunmix::leastSquaresFromGram(oProducts);
    const VTNT::Matrix<double> T = VTNT::mldivide(C, D);
    EXPECT_LT(largestDifference(S, T), 1e-10);
    VTNT::Matrix<double> Sn = S.copy(), Tn = T.copy();
    long nNegative = 0;
    for (long k = 0; k < 3; ++k)
        for (long j = 0; j < 20; ++j)
            nNegative += T[k][j] < 0.0 ? 1 : 0;
    ASSERT_GT(nNegative, 0) << "the tails of the spectra fit below 0";
    hxunmix::nnlsColumnsFromGram(oProducts, Sn);
    hxunmix::nnlsColumns(C, D, Tn, nullptr);
    EXPECT_LT(largestDifference(Sn, Tn), 1e-10);
    for (long k = 0; k < 3; ++k)
        for (long j = 0; j < 20; ++j)
            EXPECT_GE(Sn[k][j], 0.0);
    // Concentrations from the spectra: the rows with a negative value, non-negative.
    VTNT::Matrix<double> Cg = VTNT::mrdivide(D, m.S), Cp = Cg.copy();
    const VTNT::Matrix<double> Cr = hxunmix::rightDivide(D, m.S);
    EXPECT_LT(largestDifference(Cg, Cr), 1e-12);
    bool bStopped = true;
    ASSERT_TRUE(hxunmix::nnlsRowsFromGram(m.S, D, Cg, nullptr, bStopped));
    EXPECT_FALSE(bStopped);
    ASSERT_TRUE(hxunmix::nnlsRows(m.S, D, Cp, nullptr));
    EXPECT_LT(largestDifference(Cg, Cp), 1e-10);
    // The residual sum of squares of the fit, and the residuals.
    double dSum = 0.0;
    const VTNT::Matrix<double> F = VTNT::mult(Cp, m.S);
    for (long i = 0; i < D.num_rows(); ++i)
        for (long j = 0; j < 20; ++j)
            dSum += (D[i][j] - F[i][j]) * (D[i][j] - F[i][j]);
    EXPECT_NEAR(hxunmix::residualSumOfSquares(D, Cp, m.S), dSum, 1e-12 * dSum);
    VTNT::Matrix<double> R, Raw;
    hxunmix::residuals(D, Cp, m.S, m.D, R, Raw);
    EXPECT_EQ(largestDifference(R, VTNT::minus(D, F)), 0.0);
    EXPECT_EQ(largestDifference(Raw, VTNT::add(VTNT::minus(VTNT::minus(D, F), D), m.D)), 0.0);
    // Two equal columns: the products are not used and the tall solver decides.
    VTNT::Matrix<double> Twin(C.num_rows(), 3);
    for (long i = 0; i < C.num_rows(); ++i) {
        Twin[i][0] = C[i][0];
        Twin[i][1] = C[i][0];
        Twin[i][2] = C[i][2];
    }
    const hxunmix::GramProducts oTwin = hxunmix::gramProducts(Twin, D);
    EXPECT_FALSE(oTwin.bUsable);
    EXPECT_EQ(hxunmix::leastSquaresFromGram(oTwin).num_rows(), 0);
    VTNT::Matrix<double> Rt(2, 20);
    for (long j = 0; j < 20; ++j)
        Rt[0][j] = Rt[1][j] = m.S[0][j];
    VTNT::Matrix<double> Ct(D.num_rows(), 2, -1.0);
    EXPECT_FALSE(hxunmix::nnlsRowsFromGram(Rt, D, Ct, nullptr, bStopped));
    EXPECT_FALSE(bStopped);
    EXPECT_EQ(Ct[0][0], -1.0) << "nothing changed";
}

TEST(GramSolve, NonNegativeFit_ZeroForANegativeTargetExactForAPositiveOne)
{
    VTNT::Matrix<double> G(2, 2);
    G[0][0] = 2.0; G[0][1] = 1.0; G[1][0] = 1.0; G[1][1] = 2.0;
    const double below[2] = {-1.0, -3.0};
    double x[2] = {5.0, 5.0};
    hxunmix::nnlsFromGram(G, below, x);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(x[1], 0.0);
    // G·(1, 2) = (4, 5): inside the positive orthant the solution is the linear one.
    const double inside[2] = {4.0, 5.0};
    hxunmix::nnlsFromGram(G, inside, x);
    EXPECT_NEAR(x[0], 1.0, 1e-14);
    EXPECT_NEAR(x[1], 2.0, 1e-14);
    // h = G·(2, -1) = (3, 0): the second value is held at 0 and the first fits alone, 3 / 2.
    const double edge[2] = {3.0, 0.0};
    hxunmix::nnlsFromGram(G, edge, x);
    EXPECT_NEAR(x[0], 1.5, 1e-14);
    EXPECT_EQ(x[1], 0.0);
}

// Random small problems, many with several values held at 0: the same solutions as the
// Lawson-Hanson routine on the systems themselves.
TEST(GramSolve, NonNegativeFit_RandomProblemsAgainstTheTallRoutine)
{
    std::mt19937 r(5);
    std::normal_distribution<double> g(0.0, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int nHeld = 0;
    for (int nCase = 0; nCase < 300; ++nCase) {
        // Positive, strongly correlated columns like overlapping spectra: adding one value to the
        // free ones often drives another below 0, which the method must step back from.
        const int k = 2 + nCase % 5;
        VTNT::Matrix<double> A(12, k), B(12, 1);
        for (long i = 0; i < 12; ++i) {
            for (int c = 0; c < k; ++c)
                A[i][c] = 1.0 + 0.3 * u(r);
            B[i][0] = 1.0 + g(r);
        }
        const hxunmix::GramProducts oProducts = hxunmix::gramProducts(A, B);
        if (!oProducts.bUsable)
            continue;
        VTNT::Matrix<double> X(k, 1, -1.0), Y(k, 1, -1.0);
        hxunmix::nnlsColumnsFromGram(oProducts, X);
        hxunmix::nnlsColumns(A, B, Y, nullptr);
        for (int c = 0; c < k; ++c) {
            EXPECT_NEAR(X[c][0], Y[c][0], 1e-10) << "case " << nCase << " value " << c;
            nHeld += Y[c][0] == 0.0 ? 1 : 0;
        }
    }
    EXPECT_GT(nHeld, 300) << "the cases hold many values at 0";
}

TEST(Pca, FromGram_SameDecompositionUpToSignsOrFallsBack)
{
    const Mixture m = mixture(8000, 20, 3);
    const VTNT::Matrix<double> D = noisy(m.D, 0.01);
    PCA direct, gram;
    ASSERT_TRUE(direct.Initialize(D, 0));
    ASSERT_TRUE(gram.InitializeFromGram(D));
    EXPECT_EQ(gram.rank, direct.rank);
    ASSERT_EQ(gram.sMatrix.num_rows(), 20);
    for (int q = 0; q < 20; ++q)
        EXPECT_NEAR(gram.sMatrix[q][q], direct.sMatrix[q][q], 1e-9 * direct.sMatrix[0][0]) << q;
    for (int c : {3, 4, 20})
        EXPECT_LT(largestDifference(gram.GetPrincipalData(c), direct.GetPrincipalData(c)), 1e-9) << c;
    // Exactly rank 3: the Gram matrix is singular and the data are decomposed themselves.
    PCA exact, reference;
    ASSERT_TRUE(exact.InitializeFromGram(m.D));
    ASSERT_TRUE(reference.Initialize(m.D, 0));
    EXPECT_EQ(exact.rank, 3);
    EXPECT_EQ(largestDifference(exact.uMatrix, reference.uMatrix), 0.0);
    EXPECT_FALSE(exact.InitializeFromGram(VTNT::Matrix<double>(2, 5))) << "fewer rows than columns";
}

TEST(Pca, LatentIsSquaredSingularValues_Var2ncompEnds)
{
    VTNT::Matrix<double> D(4, 2);
    D[0][0] = 3; D[1][1] = 2; D[2][0] = 0; D[3][1] = 0;
    PCA pca;
    ASSERT_TRUE(pca.Initialize(D, 0));
    const VTNT::Vector<double> latent = pca.GetLatent();
    ASSERT_EQ(latent.dim(), 2);
    EXPECT_NEAR(latent[0], 9.0, 1e-12) << "no 1/(m-1) scaling";
    EXPECT_NEAR(latent[1], 4.0, 1e-12);
    EXPECT_EQ(pca.var2ncomp(1.0), 2);
    EXPECT_EQ(pca.var2ncomp(0.0), 1);
    EXPECT_EQ(pca.var2ncomp(9.0 / 13.0), 1);
    EXPECT_EQ(pca.var2ncomp(1.5), pca.rank);
    EXPECT_FALSE(pca.Initialize(VTNT::Matrix<double>(), 0));
    EXPECT_FALSE(pca.Initialize(VTNT::Matrix<double>(2, 5), 0)) << "fewer rows than columns";
}

TEST(Pca, RankDeficientData_PrincipalDataUsesNoMoreThanTheRank)
{
    const Mixture m = mixture(40, 8, 2);
    PCA pca;
    ASSERT_TRUE(pca.Initialize(m.D, 0));
    EXPECT_EQ(pca.rank, 2);
    const VTNT::Matrix<double> P = pca.GetPrincipalData(6);
    for (long i = 0; i < 40; ++i)
        for (int j = 0; j < 8; ++j)
            ASSERT_NEAR(P[i][j], m.D[i][j], 1e-9);
    // Autoscaling: a column without spread becomes 0 instead of dividing by zero.
    VTNT::Matrix<double> F(5, 2, 1.0);
    for (int i = 0; i < 5; ++i)
        F[i][1] = i;
    ASSERT_TRUE(pca.Initialize(F, 1));
    EXPECT_TRUE(std::isfinite(pca.GetLatent()[0]));
}

TEST(Pca, TallCubeDecomposesThinly)
{
    const Mixture m = mixture(262144 / 16, 20, 3);
    PCA pca;
    ASSERT_TRUE(pca.Initialize(m.D, 1));
    EXPECT_EQ(pca.uMatrix.num_rows(), 262144 / 16);
    EXPECT_EQ(pca.uMatrix.num_cols(), 20) << "U has one column per channel, not one per pixel";
    EXPECT_EQ(pca.var2ncomp(0.999), 3);
}

TEST(DirectUnmixing, SizesThrow_NonNegativeRowsKept_NegativeRowsByNnls)
{
    VTNT::Matrix<double> R(2, 3);
    R[0][0] = 1; R[0][1] = 1; R[0][2] = 0;
    R[1][0] = 0; R[1][1] = 1; R[1][2] = 1;
    VTNT::Matrix<double> C;
    VTNT::Matrix<double> wrong(3, 4);
    EXPECT_THROW(DirectUnmixing(wrong, R, C), int);
    try {
        DirectUnmixing(wrong, R, C);
    } catch (int n) {
        EXPECT_EQ(n, -1);
    }
    VTNT::Matrix<double> one(1, 3);
    EXPECT_THROW(DirectUnmixing(one, R, C), int) << "fewer pixels than spectra";

    VTNT::Matrix<double> D(2, 3);
    D[0][0] = 2; D[0][1] = 5; D[0][2] = 3;    // 2·r0 + 3·r1
    D[1][0] = 3; D[1][1] = 2; D[1][2] = -1;   // least squares gives a negative second value
    ASSERT_EQ(DirectUnmixing(D, R, C), 0);
    EXPECT_NEAR(C[0][0], 2.0, 1e-12);
    EXPECT_NEAR(C[0][1], 3.0, 1e-12);
    EXPECT_GE(C[1][0], 0.0);
    EXPECT_GE(C[1][1], 0.0);
    EXPECT_EQ(C[1][1], 0.0) << "the non-negative solution holds the negative component at 0";
    EXPECT_NEAR(C[1][0], 2.5, 1e-12) << "and fits the other alone: (3 + 2) / 2";
}

// As many channels as spectra: one exact solution, or none when the spectra are dependent to
// machine precision (no pseudo-inverse's answer in its place).
TEST(DirectUnmixing, SquareSystems_ExactSolutionOrNoSolution)
{
    const Mixture m = mixture(40, 3, 3);
    struct Case {
        const char* what;
        int nCopyOf;    ///< row 2 of R becomes row nCopyOf times dScale; -1: R as generated
        double dScale;
        bool solvable;
    };
    const Case cases[] = {
        {"independent spectra", -1, 1.0, true},
        {"one spectrum twice", 0, 1.0, false},
        {"one spectrum twice, scaled", 1, 3.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTNT::Matrix<double> R = m.S.copy();
        if (c.nCopyOf >= 0)
            for (long j = 0; j < 3; ++j)
                R[2][j] = c.dScale * R[c.nCopyOf][j];
        VTNT::Matrix<double> D = VTNT::mult(m.C, R);
        const VTNT::Matrix<double> X = hxunmix::rightDivide(D, R);
        VTNT::Matrix<double> C;
        if (!c.solvable) {
            EXPECT_EQ(X.num_rows(), 0);
            int nThrown = 0;
            try {
                DirectUnmixing(D, R, C);
            } catch (int n) {
                nThrown = n;
            }
            EXPECT_EQ(nThrown, -2);
            continue;
        }
        ASSERT_EQ(X.num_rows(), 40);
        EXPECT_LT(largestDifference(X, VTNT::mrdivide(D, R)), 1e-9);
        ASSERT_EQ(DirectUnmixing(D, R, C), 0);
        EXPECT_LT(largestDifference(C, m.C), 1e-9);
    }
}

// An ALS step whose spectra form a singular square system ends the run with 3.
TEST(Mcr, SquareSingularSpectra_RunEndsWithThree)
{
    const Mixture m = mixture(60, 3, 3);
    VTNT::Matrix<double> D = m.D;
    MCR mcr;
    ASSERT_TRUE(mcr.Initialize(D));
    ASSERT_EQ(mcr.SetNumberComponents(3), 0);
    ASSERT_TRUE(mcr.SetSpectralInitialGuess(0, m.S.row(0)));
    ASSERT_TRUE(mcr.SetSpectralInitialGuess(1, m.S.row(0)));
    ASSERT_TRUE(mcr.SetSpectralInitialGuess(2, m.S.row(2)));
    std::ostringstream os;
    EXPECT_EQ(mcr.Run(os), 3) << os.str();
    EXPECT_EQ(mcr.errorCode, 3);
}

TEST(Simplex, NegativeSpectrumGivesZero_EqualSpectrumGivesOne)
{
    VTNT::Matrix<double> R(1, 4);
    for (int j = 0; j < 4; ++j)
        R[0][j] = 1.0 + j;
    VTNT::Vector<double> negative(4, -2.0);
    VTNT::Vector<double> residual, coefficients;
    ASSERT_EQ(SimplexSpectrumMath(negative, R, residual, coefficients, 0.0), 0);
    EXPECT_EQ(coefficients[0], 0.0);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(residual[j], 0.0);
    ASSERT_EQ(SimplexSpectrumMath(R.row(0), R, residual, coefficients, 0.0), 0);
    EXPECT_NEAR(coefficients[0], 1.0, 1e-12);
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(residual[j], 0.0, 1e-12);
    EXPECT_EQ(SimplexSpectrumMath(VTNT::Vector<double>(3), R, residual, coefficients, 0.0), 2);
    VTNT::Matrix<double> C;
    VTNT::Matrix<double> D(1, 3);
    EXPECT_EQ(SimplexUnmixing(D, R, C), 1);
}

TEST(TimeText, Table)
{
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"86400", "00:00:00"}, Case{"-1", "23:59:59"}, Case{"abc", "00:00:00"}, Case{"3723", "01:02:03"}})
        EXPECT_EQ(toTimeFormat(c.in), QString::fromLatin1(c.out)) << c.in;
    EXPECT_EQ(toSeconds("01:02:03"), QStringLiteral("3723"));
    EXPECT_EQ(toSeconds("nonsense"), QStringLiteral("0"));
}

TEST(Mcr, SetNumberComponents_Refusals)
{
    const Mixture m = mixture(60, 10, 3);
    VTNT::Matrix<double> D = m.D;
    MCR mcr;
    ASSERT_TRUE(mcr.Initialize(D));
    EXPECT_EQ(mcr.SetNumberComponents(1), 3);
    EXPECT_EQ(mcr.SetNumberComponents(11), 1);
    EXPECT_EQ(mcr.SetNumberComponents(4), 2);
    EXPECT_EQ(mcr.errorCode, 2);
    MCR fresh;
    ASSERT_TRUE(fresh.Initialize(D));
    ASSERT_EQ(fresh.SetNumberComponents(3), 0);
    VTNT::Matrix<int> bad(1, 9, 1);
    EXPECT_EQ(fresh.SetWavelengthTable(bad), 1);
    EXPECT_EQ(fresh.SetWavelengthTable(VTNT::Matrix<int>(1, 10, 1)), 0);
    MCR empty;
    VTNT::Matrix<double> none;
    EXPECT_FALSE(empty.Initialize(none));
}

TEST(Mcr, ZeroIterations_LimitReportedWithResiduals)
{
    const Mixture m = mixture(60, 10, 3);
    VTNT::Matrix<double> D = m.D;
    MCR mcr;
    ASSERT_TRUE(mcr.Initialize(D));
    ASSERT_EQ(mcr.SetNumberComponents(3), 0);
    mcr.maxIterations = 0;
    std::ostringstream os;
    EXPECT_EQ(mcr.Run(os), 2);
    EXPECT_NE(os.str().find("Maximum iteration number is reached!!!"), std::string::npos);
    EXPECT_EQ(mcr.residualRaw.num_rows(), 60);
    EXPECT_EQ(os.str().find("Iteration: 1"), std::string::npos);
}

TEST(Mcr, ConvergenceInTheLastAllowedIterationReturnsTwo)
{
    const Mixture m = mixture(80, 12, 3);
    VTNT::Matrix<double> D = m.D;
    MCR mcr;
    ASSERT_TRUE(mcr.Initialize(D));
    ASSERT_EQ(mcr.SetNumberComponents(3), 0);
    std::ostringstream first;
    ASSERT_EQ(mcr.Run(first), 0) << first.str();
    EXPECT_LT(mcr.lackOfFitPCA, 0.5);
    const int nIterations = mcr.iteration;
    MCR again;
    ASSERT_TRUE(again.Initialize(D));
    ASSERT_EQ(again.SetNumberComponents(3), 0);
    again.maxIterations = nIterations;
    std::ostringstream os;
    EXPECT_EQ(again.Run(os), 2);
    EXPECT_NE(os.str().find("Maximum iteration number is reached!!!"), std::string::npos);
    EXPECT_TRUE(os.str().find("Fit is good enough") != std::string::npos
                || os.str().find("Convergence is achieved!!!") != std::string::npos);
    // A second run on the same object continues the count and meets the limit at once.
    std::ostringstream third;
    EXPECT_EQ(again.Run(third), 2);
}

TEST(Mcr, UserGuessSwitchesSortingAndForcingOff_LockedSpectrumRestored)
{
    const Mixture m = mixture(80, 12, 3);
    VTNT::Matrix<double> D = m.D;
    MCR mcr;
    ASSERT_TRUE(mcr.Initialize(D));
    ASSERT_EQ(mcr.SetNumberComponents(3), 0);
    EXPECT_FALSE(mcr.SetSpectralInitialGuess(0, VTNT::Vector<double>(5)));
    ASSERT_TRUE(mcr.SetSpectralInitialGuess(1, m.S.row(1)));
    EXPECT_FALSE(mcr.autoSorting);
    EXPECT_FALSE(mcr.forceAF);
    EXPECT_EQ(mcr.guessFlags[1], -1);
    ASSERT_TRUE(mcr.SetLockConstraints(1, true));
    mcr.SetNonnegConstraint(MCR_CONC, 2);
    mcr.SetNonnegConstraint(MCR_SPEC, 2);
    mcr.freeIterations = 0;
    std::ostringstream os;
    // The data is an exact mixture and the locked spectrum is its true one: the fit explains more
    // than 99.9 % of the variance well within the 20 iterations, and the run ends "good enough".
    EXPECT_EQ(mcr.Run(os), 0) << os.str();
    EXPECT_LT(mcr.iteration, mcr.maxIterations);
    EXPECT_NE(os.str().find("Fit is good enough"), std::string::npos);
    EXPECT_EQ(os.str().find("Maximum iteration number is reached!!!"), std::string::npos);
    // The locked spectrum keeps its shape (normalised to its maximum); the free ones come out as
    // the mixture's true spectra, each normalised to its maximum, to the fit's 0.1 %.
    for (int k = 0; k < 3; ++k) {
        double dMax = 0.0;
        for (int j = 0; j < 12; ++j)
            dMax = std::max(dMax, m.S[k][j]);
        for (int j = 0; j < 12; ++j)
            EXPECT_NEAR(mcr.spec[k][j], m.S[k][j] / dMax, k == 1 ? 1e-9 : 2e-3) << k << ", " << j;
    }
}

TEST(Mcr, UnimodalityRepairs)
{
    // Type 1 cuts a second rise to 0; type 3 with a negative reference value cuts too.
    VTNT::Matrix<double> M(5, 2);
    const double a[5] = {0.1, 1.0, 0.4, 0.8, 0.2};
    const double b[5] = {0.1, 1.0, -0.4, 0.8, 0.2};
    for (int i = 0; i < 5; ++i) {
        M[i][0] = a[i];
        M[i][1] = b[i];
    }
    VTNT::Vector<int> types(2);
    types[0] = 1;
    types[1] = 3;
    MCR::unimod(M, 1.0, types);
    EXPECT_EQ(M[3][0], 0.0);
    EXPECT_EQ(M[3][1], 0.0);
    EXPECT_EQ(M[1][0], 1.0);
}

TEST(Mcr, StopFlagEndsTheRun)
{
    const Mixture m = mixture(200, 12, 3);
    VTNT::Matrix<double> D = m.D;
    MCR mcr;
    ASSERT_TRUE(mcr.Initialize(D));
    ASSERT_EQ(mcr.SetNumberComponents(3), 0);
    std::atomic<bool> bStop{true};
    mcr.pStop = &bStop;
    std::ostringstream os;
    EXPECT_EQ(mcr.Run(os), 3);
    EXPECT_EQ(os.str().find("Iteration: 1"), std::string::npos);
}


TEST(DirectUnmixing, StopFlagEndsBetweenPixelBlocks)
{
    const Mixture m = mixture(20000, 10, 3);
    VTNT::Matrix<double> D = m.D;
    for (long i = 0; i < D.num_rows(); ++i)
        D[i][0] = -50.0; // every pixel needs the non-negative fallback
    VTNT::Matrix<double> R = m.S;
    VTNT::Matrix<double> C;
    std::atomic<bool> bStop{true};
    EXPECT_EQ(DirectUnmixing(D, R, C, &bStop), 0);
    long nNegative = 0;
    for (long i = 0; i < C.num_rows(); ++i)
        for (int k = 0; k < 3; ++k)
            nNegative += C[i][k] < 0.0 ? 1 : 0;
    EXPECT_GT(nNegative, 0) << "the fallback stopped at the first block";
}
