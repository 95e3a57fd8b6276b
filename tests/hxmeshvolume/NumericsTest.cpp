// The two-dimensional matrix and the textbook routines with arrays indexed from 1.
#include "hxmeshvolume/fit/fitxy.h"

#include "hxcore/roi/IA2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks the matrix operations against small results worked by hand, and the numeric routines
// against closed forms or known minima. A matrix takes its width before its height and stores its
// values row by row; matrixOf writes them straight into data, so the list must hold w * h values
// in that order. The fitting, averaging and minimising routines count from 1, so the arrays passed
// to them have one element more, with element 0 as padding.
IA2D::matrix<double> matrixOf(std::size_t w, std::size_t h, std::vector<double> v)
{
    IA2D::matrix<double> m(w, h, 0.0);
    m.data = v;
    return m;
}

TEST(Matrix, Identity_RectangularAndSquare_SetsTheDiagonalOnly)
{
    IA2D::matrix<double> a(4, 4, 7.0);
    a.identity();
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_EQ(a.at(r, c), r == c ? 1.0 : 0.0);
    // Width 3 and height 2: the diagonal ends with the shorter side, and the third column stays
    // zero.
    IA2D::matrix<double> b(3, 2, 5.0);
    b.identity();
    EXPECT_EQ(b.data, (std::vector<double>{1, 0, 0, 0, 1, 0}));
}

TEST(Matrix, Resize_ZeroSize_ThrowsAndKeepsTheRequestedSizes)
{
    IA2D::matrix<double> m(2, 2, 3.0);
    try {
        m.resize(3, 0);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Use clear() instead of resize() to set the matrix's width and height to zero.");
    }
    // The requested sizes are stored before the throw while the four old values stay, so a caller
    // that catches the exception holds sizes that do not match the data.
    EXPECT_EQ(m.get_width(), 3u);
    EXPECT_EQ(m.get_height(), 0u);
    EXPECT_EQ(m.data, (std::vector<double>{3, 3, 3, 3}));
    IA2D::matrix<double> f(2, 2, 9.0);
    // Even the same size clears the values; resize does not preserve contents.
    f.resize(2, 2);
    EXPECT_EQ(f.data, (std::vector<double>{0, 0, 0, 0}));
}

TEST(Matrix, Product_SizesFitOrNot_ResultOrUntouched)
{
    const IA2D::matrix<double> a = matrixOf(3, 2, {1, 2, 3, 4, 5, 6});
    const IA2D::matrix<double> b = matrixOf(4, 3, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1});
    IA2D::matrix<double> c;
    ASSERT_TRUE(IA2D::product(a, b, c));
    EXPECT_EQ(c.get_width(), 4u);
    EXPECT_EQ(c.get_height(), 2u);
    // The last column of b is all ones, so it gives the row sums of a: 1 + 2 + 3 = 6 and 4 + 5 + 6
    // = 15.
    EXPECT_EQ(c.data, (std::vector<double>{1, 2, 3, 6, 4, 5, 6, 15}));
    IA2D::matrix<double> kept = matrixOf(1, 1, {42});
    // The width of a is 3 but the right side has height 4; the call answers false and leaves the
    // result as it was.
    EXPECT_FALSE(IA2D::product(a, IA2D::matrix<double>(4, 4, 1.0), kept));
    EXPECT_EQ(kept.data, (std::vector<double>{42}));
    EXPECT_EQ(kept.get_width(), 1u);
}

TEST(Matrix, Transpose_ThreeByTwo_SwapsRowsAndColumns)
{
    const IA2D::matrix<double> a = matrixOf(3, 2, {1, 2, 3, 4, 5, 6});
    IA2D::matrix<double> b;
    IA2D::transpose(a, b);
    EXPECT_EQ(b.get_width(), 2u);
    EXPECT_EQ(b.get_height(), 3u);
    EXPECT_EQ(b.data, (std::vector<double>{1, 4, 2, 5, 3, 6}));
}

TEST(Matrix, GaussJordan_SwapAndSingular_InverseOrFalse)
{
    // The first pivot is 0, so elimination works only with a swap; this matrix is its own inverse.
    IA2D::matrix<double> s = matrixOf(2, 2, {0, 1, 1, 0});
    ASSERT_TRUE(IA2D::nr_gauss_jordan(s));
    EXPECT_EQ(s.data, (std::vector<double>{0, 1, 1, 0}));
    // The second row is twice the first: 1 * 4 - 2 * 2 = 0, so there is no inverse.
    IA2D::matrix<double> singular = matrixOf(2, 2, {1, 2, 2, 4});
    EXPECT_FALSE(IA2D::nr_gauss_jordan(singular));
    IA2D::matrix<double> g = matrixOf(3, 3, {4, 7, 2, 3, 6, 1, 2, 5, 3});
    // The inverse replaces its input, so the original is kept for the product that must give the
    // identity.
    const IA2D::matrix<double> orig = g;
    ASSERT_TRUE(IA2D::nr_gauss_jordan(g));
    IA2D::matrix<double> id;
    IA2D::product(orig, g, id);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(id.at(r, c), r == c ? 1.0 : 0.0, 1e-12);
    IA2D::matrix<double> empty;
    EXPECT_TRUE(IA2D::nr_gauss_jordan(empty));
}

TEST(LineFit, FitExy_PointsOnALine_InterceptAndSlope)
{
    // Eleven elements for ten points, filled from 1 to 10; s serves as the error of both
    // coordinates.
    std::vector<double> x(11), y(11), s(11, 0.01);
    for (int i = 1; i <= 10; ++i) {
        x[static_cast<std::size_t>(i)] = i;
        y[static_cast<std::size_t>(i)] = 2.0 + 3.0 * i;
    }
    double a, b, siga, sigb, chi2, q;
    IA3D::ia3d_fitexy(x.data(), y.data(), 10, s.data(), s.data(), &a, &b, &siga, &sigb, &chi2, &q);
    EXPECT_NEAR(a, 2.0, 1e-2);
    EXPECT_NEAR(b, 3.0, 1e-3);
    EXPECT_NEAR(chi2, 0.0, 1e-3);
    // The thread's line-fit state is what the last fit left: chi-square at the fitted angle is
    // chi2 + 1 below the offset the error search set.
    EXPECT_TRUE(std::isfinite(IA3D::chixy(std::atan(3.0))));
}

TEST(Gamma, Values_KnownPoints_MatchClosedForms)
{
    EXPECT_NEAR(IA3D::gammln(1.0), 0.0, 1e-9);
    EXPECT_NEAR(IA3D::gammln(2.0), 0.0, 1e-9);
    // gammln(n) is the logarithm of (n - 1)!, here 4! = 24.
    EXPECT_NEAR(IA3D::gammln(5.0), std::log(24.0), 1e-9);
    // At zero and below the answer is exactly 1, without any iteration.
    EXPECT_EQ(IA3D::gammq(2.5, 0.0), 1.0);
    EXPECT_EQ(IA3D::gammq(2.5, -1.0), 1.0);
    // For a first argument of 1 the function is exp(-x). The values lie on both sides of a + 1 =
    // 2, where the usual method changes from a series to a continued fraction.
    for (double x : {0.1, 0.5, 1.5, 3.0, 8.0})
        EXPECT_NEAR(IA3D::gammq(1.0, x), std::exp(-x), 1e-6) << x;
}

TEST(Avevar, TwoValues_MeanAndVariance)
{
    const double d[3] = {0.0, 1.0, 3.0};
    double ave = 0.0, var = 0.0;
    IA3D::avevar(d, 2, &ave, &var);
    EXPECT_DOUBLE_EQ(ave, 2.0);
    // The sum of squares is divided by n - 1: (1 + 1) / 1 = 2, where a division by n would give 1.
    EXPECT_DOUBLE_EQ(var, 2.0);
}

// The minimum is 0 at (1, -2, 0.5); the different weights keep the steepest direction from
// pointing straight at it.
double quadratic(double p[]) { return (p[1] - 1) * (p[1] - 1) + 2 * (p[2] + 2) * (p[2] + 2) + 3 * (p[3] - 0.5) * (p[3] - 0.5); }
void quadraticGrad(double p[], double g[])
{
    g[1] = 2 * (p[1] - 1);
    g[2] = 4 * (p[2] + 2);
    g[3] = 6 * (p[3] - 0.5);
}
// A curved valley with its minimum at (1, 1, 1), slow to follow and so fit for using up the
// iterations.
double rosenbrock(double p[])
{
    return 100 * (p[2] - p[1] * p[1]) * (p[2] - p[1] * p[1]) + (1 - p[1]) * (1 - p[1]) +
           100 * (p[3] - p[2] * p[2]) * (p[3] - p[2] * p[2]) + (1 - p[2]) * (1 - p[2]);
}
void rosenbrockGrad(double p[], double g[])
{
    g[1] = -400 * p[1] * (p[2] - p[1] * p[1]) - 2 * (1 - p[1]);
    g[2] = 200 * (p[2] - p[1] * p[1]) - 400 * p[2] * (p[3] - p[2] * p[2]) - 2 * (1 - p[2]);
    g[3] = 200 * (p[3] - p[2] * p[2]);
}

TEST(Frprmn, ConvexAndUnbounded_ConvergesOrRunsOut)
{
    double p[4] = {0.0, 5.0, 5.0, 5.0};
    int iter = 0;
    double fret = 0.0;
    IA3D::ia3d_frprmn(p, 3, 1e-10, &iter, &fret, quadratic, quadraticGrad);
    // -1 reports convergence; iter is not a count of steps in that case.
    EXPECT_EQ(iter, -1);
    EXPECT_NEAR(p[1], 1.0, 1e-4);
    EXPECT_NEAR(p[2], -2.0, 1e-4);
    EXPECT_NEAR(p[3], 0.5, 1e-4);
    // A tolerance no step can meet: the search runs out after 200 iterations.
    double q[4] = {0.0, -1.2, 1.0, 0.5};
    // The negative tolerance makes the stop test impossible to meet, so iter reports the limit,
    // and the value reached must still be finite.
    IA3D::ia3d_frprmn(q, 3, -1.0, &iter, &fret, rosenbrock, rosenbrockGrad);
    EXPECT_EQ(iter, 200);
    EXPECT_TRUE(std::isfinite(fret));
}

} // namespace
