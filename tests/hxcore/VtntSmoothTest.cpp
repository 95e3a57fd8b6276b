// Local polynomial smoothing (sgolay) and the minimum-curvature surface (min_curve_surf).

#include "VtntTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace VTNT;
using namespace vtnttest;

namespace {

// Feeds both fitting routines data sampled from known functions, so the expected result is the
// function itself: polynomials for sgolay, planes and constants for min_curve_surf. The helper
// evaluates such a function at each x and returns a new vector. sgolay may sort its x and y
// arguments, so tests that need the original order keep their own copy. Both routines refuse
// unusable input with an empty result rather than an exception.
Vector<double> apply(const Vector<double>& x, const std::function<double(double)>& f)
{
    Vector<double> y(x.dim());
    for (Subscript i = 0; i < x.dim(); ++i)
        y[i] = f(x[i]);
    return y;
}

// Ascending and distinct, with gaps from 0.1 to 1.2, so a fit that assumed even spacing would
// fail.
const std::vector<double> kUneven = {-1.5, -0.7, 0.0, 0.4, 1.1, 1.2, 2.0, 2.9, 3.3, 4.5, 5.0};

} // namespace

TEST(VtntSgolay, RefusedInput_Table_ZeroByZero)
{
    struct Case { const char* name; Subscript nx, ny; int window, order; };
    // The order must stay below the width really used. An even window loses one, so 2 becomes 1,
    // and a window of 9 over 4 samples is cut to 3, which is no more than order 3.
    const Case cases[] = {
        {"window 2 order 2 (W = 1)", 10, 10, 2, 2},
        {"window 5 order 5", 10, 10, 5, 5},
        {"window 0", 10, 10, 0, 1},
        {"order 0", 10, 10, 5, 0},
        {"lengths differ", 10, 9, 5, 2},
        {"window larger than n, W = n - 1 = order", 4, 4, 9, 3},
        {"empty", 0, 0, 3, 1},
    };
    for (const Case& c : cases) {
        Vector<double> x(c.nx), y(c.ny);
        for (Subscript i = 0; i < c.nx; ++i)
            x[i] = static_cast<double>(i);
        const Matrix<double> R = sgolay(x, y, c.window, c.order);
        EXPECT_EQ(R.num_rows(), 0) << c.name;
        EXPECT_EQ(R.num_cols(), 0) << c.name;
    }
}

TEST(VtntSgolay, ExactPolynomials_ValueAndLowerCoefficients)
{
    const Vector<double> x = vec(kUneven);
    struct Case { const char* name; int order; std::vector<double> poly; };
    // Coefficients run from the constant upwards: {1, 2, 3} is 1 + 2t + 3t^2.
    const Case cases[] = {
        {"quadratic", 2, {1, 2, 3}},
        {"cubic", 3, {-2, 0.5, 1, -0.25}},
        {"line with order 1", 1, {4, -3}},
    };
    for (const Case& c : cases) {
        auto f = [&](double t) {
            double value = 0;
            // Horner's scheme from the highest power down; for {1, 2, 3} at t = 2 it gives 3, 8,
            // 17. The index is unsigned, so it is tested before the decrement and the loop ends
            // after k = 0.
            for (std::size_t k = c.poly.size(); k-- > 0;)
                value = value * t + c.poly[k];
            return value;
        };
        // The first width is the smallest odd one above the order: 3 for orders 1 and 2, 5 for
        // order 3. Then come an even width, the full 11 samples and one far beyond them.
        for (int window : {c.order % 2 ? c.order + 2 : c.order + 1, 6, 7, 11, 50}) {
            SCOPED_TRACE(std::string(c.name) + " window " + std::to_string(window));
            // A fresh copy for each window, because sgolay can reorder the vector it is given.
            Vector<double> xs = x.copy();
            Vector<double> y = apply(xs, f);
            const Matrix<double> R = sgolay(xs, y, window, c.order);
            ASSERT_EQ(R.num_rows(), xs.dim());
            // The columns hold degrees 0 to order - 1; the coefficient of the highest degree is
            // not returned.
            ASSERT_EQ(R.num_cols(), c.order);
            for (Subscript i = 0; i < xs.dim(); ++i) {
                // Taylor coefficients at x[i]: c_j = f^(j)(x[i]) / j!.
                const double t = xs[i];
                for (int j = 0; j < c.order; ++j) {
                    double coefficient = 0;
                    for (std::size_t k = static_cast<std::size_t>(j); k < c.poly.size(); ++k) {
                        // Builds k over j one factor at a time: for k = 3, j = 2 it goes 1, 3 / 1
                        // = 3, 3 * 2 / 2 = 3.
                        double binomial = 1;
                        for (int m = 0; m < j; ++m)
                            binomial = binomial * static_cast<double>(k - static_cast<std::size_t>(m)) / (m + 1);
                        // Each power adds c_k * (k over j) * t^(k - j). For 1 + 2t + 3t^2 and j =
                        // 1 that is 2 + 6t, the slope. At t = 0 the term k = j still counts, since
                        // pow(0, 0) is 1.
                        coefficient += c.poly[k] * binomial * std::pow(t, static_cast<double>(k) - j);
                    }
                    EXPECT_NEAR(R[i][j], coefficient, 1e-9) << "row " << i << " degree " << j;
                }
            }
        }
    }
}

TEST(VtntSgolay, EvenWindow_TakesOneOff_InterpolatesWithThreePoints)
{
    // window 4 → W = 3: a quadratic through three points reproduces any data at the centre.
    Vector<double> x = vec({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The values follow no smooth curve, so a quadratic over more than three points would in
    // general miss them.
    Vector<double> y = vec({3, -1, 4, 1, -5, 9, 2, -6, 5, 3});
    const Matrix<double> R = sgolay(x, y, 4, 2);
    ASSERT_EQ(R.num_rows(), 10);
    for (Subscript i = 0; i < 10; ++i)
        EXPECT_NEAR(R[i][0], y[i], 1e-12) << i;
}

TEST(VtntSgolay, WindowPlacement_SpikeShowsWhichSamplesAreUsed)
{
    // Order 1 over W = 5 on evenly spaced x: the fitted line at the window centre is the window
    // mean, so a unit spike at sample 6 reveals every window.
    Vector<double> x = vec({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    Vector<double> y(10);
    y[6] = 1.0;
    const Matrix<double> R = sgolay(x, y, 5, 1);
    // Samples 0-2 use 0..4; 3 uses 1..5; 4-6 centred windows; 7-9 use 5..9 (line at 7 ± d).
    const std::vector<double> expected = {0, 0, 0, 0, 0.2, 0.2, 0.2, 0.2, 0.1, 0.0};
    // In the last window, 5..9, the mean is 0.2 and the slope is (6 - 7) * 1 / 10 = -0.1, so
    // samples 7, 8 and 9 read 0.2, 0.1 and 0.0. Sample 3 reads 0 because 1..5 ends just before the
    // spike.
    for (Subscript i = 0; i < 10; ++i)
        EXPECT_NEAR(R[i][0], expected[static_cast<std::size_t>(i)], 1e-12) << i;
}

TEST(VtntSgolay, RepeatedX_FirstOfRunFitted_SecondZeroRow)
{
    auto f = [](double t) { return 2 - t + 0.5 * t * t; };
    // With three samples the window of the repeated x has only two distinct positions. That fixes
    // the value at 1 but not the slope of a quadratic, so the slope is checked for window 5 alone.
    for (int window : {3, 5}) {
        SCOPED_TRACE(window);
        Vector<double> x = vec({0, 1, 1, 2, 3, 4, 5});
        Vector<double> y = apply(x, f);
        const Matrix<double> R = sgolay(x, y, window, 2);
        ASSERT_EQ(R.num_rows(), 7);
        // The first of the run is fitted over a window holding both ones.
        EXPECT_NEAR(R[1][0], f(1), 1e-12);
        // The second sample of a run gets a row of zeros, which a caller must not take for a
        // fitted value.
        EXPECT_EQ(R[2][0], 0.0);
        EXPECT_EQ(R[2][1], 0.0);
        for (Subscript i : {0, 3, 4, 5, 6})
            EXPECT_NEAR(R[i][0], f(x[i]), 1e-12) << i;
    }
    // With five samples the run's window has four distinct x: the slope is exact too.
    Vector<double> x = vec({0, 1, 1, 2, 3, 4, 5});
    Vector<double> y = apply(x, f);
    EXPECT_NEAR(sgolay(x, y, 5, 2)[1][1], 0.0, 1e-12); // f'(1)
}

TEST(VtntSgolay, DescendingX_RowsInCallersOrder_XSortedYReordered)
{
    const std::vector<double> descending = {5, 4, 3.5, 2, 1, 0};
    Vector<double> x = vec(descending);
    auto f = [](double t) { return 1 + 2 * t + 3 * t * t; };
    Vector<double> y = apply(x, f);
    Vector<double> yBefore = y; // shares the caller's old storage
    const Matrix<double> R = sgolay(x, y, 5, 2);
    ASSERT_EQ(R.num_rows(), 6);
    for (Subscript i = 0; i < 6; ++i) {
        // x is already sorted by now, so the caller's order has to come from the separate list.
        // Row 0 belongs to 5, although x[0] is now 0.
        const double t = descending[static_cast<std::size_t>(i)];
        EXPECT_NEAR(R[i][0], f(t), 1e-10) << i;
        EXPECT_NEAR(R[i][1], 2 + 6 * t, 1e-10) << i;
    }
    EXPECT_EQ(items(x), (std::vector<double>{0, 1, 2, 3.5, 4, 5}));
    // Each y must have moved together with its x, so evaluating f on the sorted x gives the same
    // sequence exactly.
    EXPECT_EQ(items(y), items(apply(x, f)));
    // y was given new storage instead of being permuted in place, so another holder of the old
    // buffer still reads f(5) = 86 first.
    EXPECT_EQ(yBefore[0], f(5)); // the old storage keeps its order
}

TEST(VtntMinCurveSurf, ThreePoints_IsPlane)
{
    // The three points fix the plane 1 + x + 2y.
    const Vector<double> x = vec({0, 1, 0}), y = vec({0, 0, 1}), z = vec({1, 2, 3});
    // Without the final argument the outputs are taken in pairs: (0.5, 0.5) gives 1 + 0.5 + 1 =
    // 2.5. The other two points lie outside the data, so the plane must extend beyond it.
    const Vector<double> at = min_curve_surf(x, y, z, vec({0.5, 2, -1}), vec({0.5, 3, 0}));
    ASSERT_EQ(at.dim(), 3);
    EXPECT_NEAR(at[0], 2.5, 1e-12);
    EXPECT_NEAR(at[1], 1 + 2 + 6, 1e-12);
    EXPECT_NEAR(at[2], 0, 1e-12);
}

TEST(VtntMinCurveSurf, ManyPointsOnPlane_GridReproducesPlane)
{
    auto plane = [](double u, double v) { return 3 - u + 0.5 * v; };
    const Vector<double> x = vec({0, 10, 3, 7, 5, 1, 9});
    const Vector<double> y = vec({0, 2, 8, 6, 4, 5, 9});
    Vector<double> z(7);
    for (Subscript i = 0; i < 7; ++i)
        z[i] = plane(x[i], y[i]);
    const Vector<double> xout = vec({0, 2.5, 5, 11});
    const Vector<double> yout = vec({-1, 4.5});
    // The final 1 asks for a grid, with a row for each xout and a column for each yout, so the two
    // lengths may differ.
    const Matrix<double> grid = min_curve_surf(x, y, z, xout, yout, 1);
    ASSERT_EQ(grid.num_rows(), 4);
    ASSERT_EQ(grid.num_cols(), 2);
    for (Subscript i = 0; i < 4; ++i)
        for (Subscript j = 0; j < 2; ++j)
            EXPECT_NEAR(grid[i][j], plane(xout[i], yout[j]), 1e-9) << i << ", " << j;
}

TEST(VtntMinCurveSurf, CurvedData_InterpolatesDataPointsAndConstantStaysConstant)
{
    const Vector<double> x = vec({0, 4, 1, 3, 2, 0.5});
    const Vector<double> y = vec({0, 1, 3, 4, 2, 2.5});
    Vector<double> z(6);
    // Not a plane: at (3, 4) the value is 9 - 4 + 10 = 15. The surface must still pass through
    // each data point without smoothing.
    for (Subscript i = 0; i < 6; ++i)
        z[i] = x[i] * x[i] - y[i] + 10;
    const Vector<double> atData = min_curve_surf(x, y, z, x, y);
    ASSERT_EQ(atData.dim(), 6);
    for (Subscript i = 0; i < 6; ++i)
        EXPECT_NEAR(atData[i], z[i], 1e-9) << i;

    // The outputs include points well outside the data, where a constant surface must not drift.
    const Matrix<double> flat = min_curve_surf(x, y, Vector<double>(6, 7.0), vec({-3, 1.7, 9}),
                                               vec({0, 8}), 1);
    ASSERT_EQ(flat.num_rows(), 3);
    ASSERT_EQ(flat.num_cols(), 2);
    for (Subscript i = 0; i < 3; ++i)
        for (Subscript j = 0; j < 2; ++j)
            EXPECT_NEAR(flat[i][j], 7.0, 1e-12);
}

TEST(VtntMinCurveSurf, RefusedOrFailedFit_Table_Empty)
{
    const Vector<double> x = vec({0, 1, 0}), y = vec({0, 0, 1}), z = vec({1, 2, 3});
    const Vector<double> out = vec({0.5});
    struct Case { const char* name; Vector<double> x, y, z, xout, yout; const char* printed; };
    // printed is only tested for being empty or not, so its text describes the output and is never
    // compared. Only the repeated point among distinct ones gets as far as printing something.
    const Case cases[] = {
        {"two identical points", vec({0, 1, 1}), vec({0, 2, 2}), vec({1, 2, 2}), out, out,
         "a LAPACK or singularity message"},
        {"no data", Vector<double>(), Vector<double>(), Vector<double>(), out, out, ""},
        {"lengths differ", x, y, vec({1, 2}), out, out, ""},
        {"no output x", x, y, z, Vector<double>(), out, ""},
        {"all points at one place", vec({2, 2}), vec({3, 3}), vec({1, 5}), out, out, ""},
        {"single point", vec({2}), vec({3}), vec({1}), out, out, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One capture covers both the grid and the point form, so a silent case requires that
        // neither prints.
        testing::internal::CaptureStdout();
        const Matrix<double> grid = min_curve_surf(c.x, c.y, c.z, c.xout, c.yout, 1);
        const Vector<double> points = min_curve_surf(c.x, c.y, c.z, c.xout, c.yout);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(grid.num_rows(), 0);
        EXPECT_EQ(points.dim(), 0);
        if (std::string(c.printed).empty())
            EXPECT_EQ(printed, "");
        else
            EXPECT_NE(printed, "");
    }
    // Two x values with one y would make a valid 2 by 1 grid, but the point form needs pairs and
    // returns nothing.
    EXPECT_EQ(min_curve_surf(x, y, z, vec({1, 2}), vec({1})).dim(), 0); // point form lengths
}
