// L-curve choice of the regularisation parameter and its curvature function.

#include "hxcore/numeric/vtnt_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace VTNT;

namespace {

// The 200 sampled parameters from s_min (last) up to s_min·(s_max/s_min)^1.01 (first).
std::vector<double> samples(double sMax, double sMin)
{
    std::vector<double> lambda(200);
    lambda[199] = sMin;
    const double q = std::pow(sMax / sMin, 1.01 / 199);
    for (int i = 198; i >= 0; --i)
        lambda[i] = q * lambda[i + 1];
    return lambda;
}

// Index of the sample equal to value (to rounding), or -1.
int sampleIndex(const std::vector<double>& lambda, double value)
{
    for (int i = 0; i < static_cast<int>(lambda.size()); ++i) {
        if (std::fabs(lambda[i] - value) <= 1e-12 * lambda[i])
            return i;
    }
    return -1;
}

Matrix<double> diagonal(const std::vector<double>& d, Subscript rows)
{
    Matrix<double> A(rows, static_cast<Subscript>(d.size()));
    for (Subscript k = 0; k < static_cast<Subscript>(d.size()); ++k)
        A[k][k] = d[static_cast<std::size_t>(k)];
    return A;
}

// A discrete ill-posed problem with a known noise level: singular values from 1 down to 1e-8,
// a smooth exact solution and noise of size 1e-4 in every component of b, mixed by two
// orthogonal rotations so that A is neither diagonal nor symmetric.
struct NoisyProblem
{
    Matrix<double> A;
    Vector<double> b;
    double noise = 1e-4;
};

Matrix<double> rotation(Subscript n, double angle)
{
    // Product of plane rotations between neighbouring coordinates: orthogonal and full.
    Matrix<double> Q(n, n);
    for (Subscript i = 0; i < n; ++i)
        Q[i][i] = 1.0;
    for (Subscript k = 0; k + 1 < n; ++k) {
        const double c = std::cos(angle * (k + 1));
        const double s = std::sin(angle * (k + 1));
        Matrix<double> G(n, n);
        for (Subscript i = 0; i < n; ++i)
            G[i][i] = 1.0;
        G[k][k] = c;
        G[k][k + 1] = -s;
        G[k + 1][k] = s;
        G[k + 1][k + 1] = c;
        Q = mult(G, Q);
    }
    return Q;
}

NoisyProblem noisyProblem(Subscript rows, Subscript cols)
{
    NoisyProblem p;
    std::vector<double> s(static_cast<std::size_t>(cols));
    for (Subscript k = 0; k < cols; ++k)
        s[static_cast<std::size_t>(k)] = std::pow(10.0, -8.0 * k / (cols - 1));
    const Matrix<double> U = rotation(rows, 0.7);
    const Matrix<double> V = rotation(cols, 1.3);
    p.A = mult(mult(U, diagonal(s, rows)), V.Transpose());
    // b = U·(Σ·Vᵀ·x + e) with Vᵀx decaying like the singular values (discrete Picard condition).
    Matrix<double> coefficients(rows, 1);
    for (Subscript k = 0; k < rows; ++k) {
        const double exact = k < cols ? s[static_cast<std::size_t>(k)] * std::pow(0.8, k) : 0.0;
        coefficients[k][0] = exact + (k % 2 ? p.noise : -p.noise);
    }
    p.b = mult(U, coefficients).col(0);
    return p;
}

} // namespace

TEST(VtntLCurve, Diagonal_SamplesSpanSingularValues_ResultIsASample)
{
    const Matrix<double> A = diagonal({4, 2, 1}, 3);
    for (const std::vector<double>& values : {std::vector<double>{1, 1, 1}, {0.3, -2, 5}, {1, 0, 0}}) {
        Vector<double> b(3);
        std::copy(values.begin(), values.end(), b.data());
        float sMax = 0;
        const double lambda = l_curve(A, b, &sMax);
        EXPECT_EQ(sMax, 4.0f);
        const std::vector<double> expected = samples(4.0, 1.0);
        EXPECT_NEAR(expected[0], std::pow(4.0, 1.01), 1e-12);
        EXPECT_GE(sampleIndex(expected, lambda), 0) << lambda;
        EXPECT_EQ(A[0][0], 4.0); // A is not changed
    }
}

TEST(VtntLCurve, EqualSingularValues_EveryCurvatureEqual_ReturnsFirstSample)
{
    Matrix<double> A = diagonal({2, 2, 2}, 3);
    Vector<double> b(3, 1.0);
    float sMax = 0;
    EXPECT_DOUBLE_EQ(l_curve(A, b, &sMax), 2.0);
    EXPECT_EQ(sMax, 2.0f);
}

TEST(VtntLCurve, Tall_ResidualLeftInB)
{
    // 4 by 2, columns spanning the first two coordinates after a rotation.
    const Matrix<double> Q = rotation(4, 0.4);
    const Matrix<double> A = mult(Q, diagonal({3, 0.5}, 4));
    Vector<double> b(4);
    const double values[] = {1, -2, 3, 0.5};
    std::copy(values, values + 4, b.data());
    const Vector<double> original = b.copy();
    float sMax = 0;
    const double lambda = l_curve(A, b, &sMax);
    EXPECT_GT(lambda, 0.0);
    EXPECT_NEAR(sMax, 3.0f, 1e-6);
    // Residual: b − P·b, with P the projection onto the column space (the first two columns of Q).
    for (Subscript i = 0; i < 4; ++i) {
        double projected = 0;
        for (Subscript k = 0; k < 2; ++k) {
            double coefficient = 0;
            for (Subscript j = 0; j < 4; ++j)
                coefficient += Q[j][k] * original[j];
            projected += Q[i][k] * coefficient;
        }
        EXPECT_NEAR(b[i], original[i] - projected, 1e-12) << i;
    }
}

TEST(VtntLCurve, NoisyIllPosedProblem_CornerNearNoiseLevel)
{
    for (auto shape : {std::pair<Subscript, Subscript>{24, 24}, {32, 24}}) {
        SCOPED_TRACE(shape.first);
        NoisyProblem p = noisyProblem(shape.first, shape.second);
        float sMax = 0;
        const double lambda = l_curve(p.A, p.b, &sMax);
        EXPECT_NEAR(sMax, 1.0f, 1e-5);
        // The corner separates the components above the noise from those drowned in it.
        EXPECT_GT(lambda, p.noise / 3) << lambda;
        EXPECT_LT(lambda, p.noise * 3) << lambda;
    }
}

TEST(VtntLCurve, RankDeficient_ZeroSingularValues_FiniteSampleAboveRankTolerance)
{
    // Third column zero and fourth a copy of the first: rank 2 of 4.
    Matrix<double> A(5, 4);
    const double rows[5][4] = {{1, 2, 0, 1}, {0, 1, 0, 0}, {3, -1, 0, 3}, {2, 2, 0, 2}, {1, 0, 0, 1}};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            A[i][j] = rows[i][j];
    Vector<double> b(5);
    const double values[] = {1, 2, -1, 0.5, 3};
    std::copy(values, values + 5, b.data());
    float sMax = 0;
    const double lambda = l_curve(A, b, &sMax);
    EXPECT_TRUE(std::isfinite(lambda));
    EXPECT_GT(lambda, 0.0);
    EXPECT_TRUE(std::isfinite(sMax));
    EXPECT_LE(lambda, std::pow(static_cast<double>(sMax), 1.01) * 1.0001);
    for (Subscript i = 0; i < 5; ++i)
        EXPECT_TRUE(std::isfinite(b[i]));

    // The singular values of this matrix: the smaller non-zero one bounds the samples from below.
    Matrix<double> copy = A.copy();
    MKLSVD d(copy);
    ASSERT_TRUE(d.svd());
    EXPECT_GE(lambda, d.s[1] * (1 - 1e-12));
}

TEST(VtntLCurve, RefusedInput_ZeroOrWithoutWritingSMax)
{
    float sMax = -1;
    Vector<double> b(3, 1.0);
    EXPECT_EQ(l_curve(Matrix<double>(3, 2), b, &sMax), 0.0); // zero matrix: nothing to regularise
    EXPECT_EQ(sMax, 0.0f);

    sMax = -1;
    b = Vector<double>(3, 1.0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(l_curve(Matrix<double>(4, 2, 1.0), b, &sMax), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "size mismatch\n");
    EXPECT_EQ(sMax, -1.0f);
    EXPECT_EQ(b[0], 1.0);
}

// lcfun gives minus the signed curvature of (log ρ(λ), log η(λ)); compare with the curvature
// computed by central differences of the same curve.
TEST(VtntLCurve, Lcfun_MatchesFiniteDifferenceCurvature)
{
    std::vector<double> sv = {3.0, 1.0, 0.2, 0.05};
    std::vector<double> bv = {1.0, -0.5, 0.3, 0.2};
    const Subscript p = 4;
    Vector<double> s(p), beta(p), xi(p);
    for (Subscript k = 0; k < p; ++k) {
        s[k] = sv[static_cast<std::size_t>(k)];
        beta[k] = bv[static_cast<std::size_t>(k)];
        xi[k] = beta[k] / s[k];
    }
    auto logNorms = [&](double l) {
        double eta = 0, rho = 0;
        for (Subscript k = 0; k < p; ++k) {
            const double f = s[k] * s[k] / (s[k] * s[k] + l * l);
            eta += f * xi[k] * f * xi[k];
            rho += (1 - f) * beta[k] * (1 - f) * beta[k];
        }
        return std::pair<double, double>(0.5 * std::log(rho), 0.5 * std::log(eta));
    };

    const std::vector<double> lambdas = {0.03, 0.1, 0.4, 1.5};
    Vector<double> lambda(4), eta(4), rho(4);
    for (Subscript i = 0; i < 4; ++i) {
        lambda[i] = lambdas[static_cast<std::size_t>(i)];
        const auto [x, y] = logNorms(lambda[i]);
        rho[i] = std::exp(x);
        eta[i] = std::exp(y);
    }
    const Vector<double> g = lcfun(lambda, s, beta, xi, eta, rho);
    ASSERT_EQ(g.dim(), 4);
    for (Subscript i = 0; i < 4; ++i) {
        const double l = lambda[i];
        const double h = 1e-4 * l;
        const auto [x0, y0] = logNorms(l - h);
        const auto [x1, y1] = logNorms(l);
        const auto [x2, y2] = logNorms(l + h);
        const double dx = (x2 - x0) / (2 * h), dy = (y2 - y0) / (2 * h);
        const double ddx = (x2 - 2 * x1 + x0) / (h * h), ddy = (y2 - 2 * y1 + y0) / (h * h);
        const double curvature = (dx * ddy - ddx * dy) / std::pow(dx * dx + dy * dy, 1.5);
        EXPECT_NEAR(g[i], -curvature, 1e-4 * std::max(1.0, std::fabs(curvature))) << l;
    }

    Vector<double> shortBeta(3);
    EXPECT_THROW(lcfun(lambda, s, shortBeta, xi, eta, rho), M_Exception);
}
