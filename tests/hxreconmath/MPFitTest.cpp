// The bounded Levenberg-Marquardt engine and the textbook routines of the numerical layer.
#include "hxreconmath/mpfit/MPFit.h"
#include "hxreconmath/nr/Gamma.h"
#include "hxreconmath/nr/LineFit.h"
#include "hxreconmath/nr/Minimize1D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

using VTNT::MPFIT_PARINFO;

// Builds one parameter record. A limit counts only when its flag is set, so param(1.0f) is
// unbounded, and a test that wants a held parameter sets fixed itself.
MPFIT_PARINFO param(float value, bool lo = false, float lower = 0, bool hi = false, float upper = 0, int side = 0)
{
    MPFIT_PARINFO p;
    p.value = value;
    p.limited_lower = lo;
    p.lower = lower;
    p.limited_upper = hi;
    p.upper = upper;
    p.side = side;
    return p;
}

// The code tells which rule a record breaks: 6 for a value below its lower limit, 7 for one above
// its upper limit, 8 for a bad side. Crossed limits or in 11, and since 6 | 11 and 7 | 11 both
// come to 15, the combined code no longer tells which limit the value broke.
TEST(MPFitRules, CheckRules_Table)
{
    struct Case {
        MPFIT_PARINFO p;
        int code;
    } cases[] = {
        {param(1.0f, true, 0.0f, true, 2.0f), 0},
        {param(-1.0f, true, 0.0f), 6},
        {param(3.0f, false, 0.0f, true, 2.0f), 7},
        {param(-1.0f, true, 5.0f, true, -2.0f), 7 | 11},  // below and above: 7 wins, crossed limits or-ed
        {param(0.0f, true, 5.0f, true, 1.0f), 6 | 11},
        {param(0.0f, false, 0, false, 0, 3), 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.p.CheckRules(), c.code);
}

// r = (x - 3, 2 (y + 1)): the unbounded optimum is (3, -1).
int quadratic(const std::vector<double>& p, std::vector<double>& r)
{
    r = {p[0] - 3.0, 2.0 * (p[1] + 1.0)};
    return 0;
}

// Each residual depends on one parameter only, so the bounded optimum is the free one clamped axis
// by axis: 3 goes to the upper limit 1.5 and -1 to the lower limit 0.
TEST(MPFit, BoundedQuadratic_OptimumOutside_EndsOnTheBound)
{
    VTNT::MPFIT_RESULT res;
    const int status = VTNT::mpfit_run({param(0.0f, true, -5.0f, true, 1.5f), param(0.0f, true, 0.0f, true, 4.0f, 2)}, quadratic,
                                       VTNT::MPFIT_CONFIG(), res);
    EXPECT_GT(status, 0);
    EXPECT_NEAR(res.params[0], 1.5, 1e-6);
    EXPECT_NEAR(res.params[1], 0.0, 1e-6);
    VTNT::MPFIT_RESULT free;
    EXPECT_GT(VTNT::mpfit_run({param(10.0f), param(10.0f)}, quadratic, VTNT::MPFIT_CONFIG(), free), 0);
    EXPECT_NEAR(free.params[0], 3.0, 1e-6);
    EXPECT_NEAR(free.params[1], -1.0, 1e-6);
    VTNT::MPFIT_RESULT fixed;
    MPFIT_PARINFO f = param(7.0f);
    f.fixed = true;
    VTNT::mpfit_run({param(0.0f), f}, quadratic, VTNT::MPFIT_CONFIG(), fixed);
    // Compared exactly, because a fixed parameter must come back untouched while the other one
    // still reaches its optimum.
    EXPECT_EQ(fixed.params[1], 7.0);
    EXPECT_NEAR(fixed.params[0], 3.0, 1e-6);
}

TEST(MPFit, InfiniteAndFailingResiduals_StatusInsideBounds)
{
    const auto infinite = [](const std::vector<double>&, std::vector<double>& r) {
        r = {std::numeric_limits<double>::infinity(), 1.0};
        return 0;
    };
    VTNT::MPFIT_RESULT res;
    EXPECT_EQ(VTNT::mpfit_run({param(9.0f, true, 0.0f, true, 2.0f)}, infinite, VTNT::MPFIT_CONFIG(), res), VTNT::MP_ERR_NAN);
    // The start value 9 lies above the limit 2. Even though the run ends in an error, the reported
    // parameter has been brought inside the bounds.
    EXPECT_EQ(res.params[0], 2.0);
    // Infinite beyond x = 2: the trial steps there are refused and the search stays on the finite side.
    const auto wall = [](const std::vector<double>& p, std::vector<double>& r) {
        // The finite branch falls towards x = 5, so the search is drawn against the wall at 2 and
        // has to shorten its steps.
        r = {p[0] > 2.0 ? std::numeric_limits<double>::infinity() : p[0] - 5.0};
        return 0;
    };
    EXPECT_GT(VTNT::mpfit_run({param(0.0f, true, -10.0f, true, 10.0f)}, wall, VTNT::MPFIT_CONFIG(), res), 0);
    EXPECT_LE(res.params[0], 2.0);
    EXPECT_GT(res.params[0], 1.0);
    int calls = 0;
    const auto failing = [&calls](const std::vector<double>& p, std::vector<double>& r) {
        r = {p[0] - 1.0};
        // The first three evaluations succeed and the fourth returns nonzero, so the failure comes
        // after the run has started and must still reach the caller as a status.
        return ++calls > 3 ? 1 : 0;
    };
    EXPECT_EQ(VTNT::mpfit_run({param(5.0f)}, failing, VTNT::MPFIT_CONFIG(), res), VTNT::MP_ERR_FUNC);
    const auto constant = [](const std::vector<double>&, std::vector<double>& r) {
        r = {1.0};
        return 0;
    };
    EXPECT_EQ(VTNT::mpfit_run({}, constant, VTNT::MPFIT_CONFIG(), res), VTNT::MP_ERR_INPUT);
}

// Both threads share the start values and the residual function, which they only read, and write
// to separate results. The comparison with the single run is exact, so any working state shared
// between calls could show up as a difference.
TEST(MPFit, TwoThreads_SameResultsAsOne)
{
    // Exponential decay fitted to exact samples.
    const auto decay = [](const std::vector<double>& p, std::vector<double>& r) {
        r.resize(30);
        // The residual is the model minus 3 exp(-0.7 t) at t = 0 to 2.9, so it vanishes at (3,
        // 0.7).
        for (int i = 0; i < 30; ++i)
            r[static_cast<std::size_t>(i)] = p[0] * std::exp(-p[1] * i * 0.1) - 3.0 * std::exp(-0.7 * i * 0.1);
        return 0;
    };
    const std::vector<MPFIT_PARINFO> start{param(1.0f, true, 0.0f, true, 10.0f), param(0.1f, true, 0.0f, true, 5.0f)};
    VTNT::MPFIT_RESULT one, a, b;
    VTNT::mpfit_run(start, decay, VTNT::MPFIT_CONFIG(), one);
    std::thread ta([&] { VTNT::mpfit_run(start, decay, VTNT::MPFIT_CONFIG(), a); });
    std::thread tb([&] { VTNT::mpfit_run(start, decay, VTNT::MPFIT_CONFIG(), b); });
    ta.join();
    tb.join();
    EXPECT_EQ(one.params, a.params);
    EXPECT_EQ(one.params, b.params);
    EXPECT_NEAR(one.params[0], 3.0, 1e-5);
    EXPECT_NEAR(one.params[1], 0.7, 1e-5);
}

TEST(NumericalRoutines, BracketBrentAndRoot)
{
    auto f = [](double x) { return (x - 2.0) * (x - 2.0) + 1.0; };
    double ax = 0.0, bx = 1.0, cx = 0.0, fa, fb, fc;
    // mnbrak moves ax and bx and fills in cx. brent needs the result to be a bracket, with the
    // middle point lower than both ends.
    NR::mnbrak(ax, bx, cx, fa, fb, fc, f);
    EXPECT_LT(fb, fa);
    EXPECT_LT(fb, fc);
    double xmin = 0.0;
    const double fmin = NR::brent(ax, bx, cx, f, 1e-8, xmin);
    EXPECT_NEAR(xmin, 2.0, 1e-6);
    // The value can be held to a tighter tolerance than the position: an error of 1e-6 in x
    // changes this parabola by only 1e-12.
    EXPECT_NEAR(fmin, 1.0, 1e-12);
    // The interval must enclose a sign change: the function is -2 at 0 and 2 at 2.
    EXPECT_NEAR(NR::zbrent([](double x) { return x * x - 2.0; }, 0.0, 2.0, 1e-10), std::sqrt(2.0), 1e-6);
    NRVec<double> d(2);
    d[0] = 1.0;
    d[1] = 3.0;
    double ave, var;
    NR::avevar(d, ave, var);
    EXPECT_EQ(ave, 2.0);
    // The variance divides by n - 1: (1 + 1) / 1 = 2.
    EXPECT_EQ(var, 2.0);
    // For a first argument of 1 the upper incomplete gamma ratio reduces to exp(-x).
    EXPECT_NEAR(NR::gammq(1.0, 2.0), std::exp(-2.0), 1e-6);
    EXPECT_NEAR(NR::gammln(1.0), 0.0, 1e-9);
}

TEST(NumericalRoutines, FitExy_NoisyLine_SlopeAndErrors)
{
    const int n = 20;
    NRVec<double> x(n), y(n), sx(n), sy(n);
    for (int i = 0; i < n; ++i) {
        // The disturbance is a fixed sine pattern of at most 0.05, equal to the stated errors, so
        // the test is repeatable without a random generator.
        x[i] = i + 0.05 * std::sin(3.0 * i);
        y[i] = 1.0 - 0.5 * i + 0.05 * std::cos(5.0 * i);
        sx[i] = 0.05;
        sy[i] = 0.05;
    }
    double a, b, siga, sigb, chi2, q;
    NR::fitexy(x, y, sx, sy, a, b, siga, sigb, chi2, q);
    EXPECT_NEAR(a, 1.0, 0.05);
    EXPECT_NEAR(b, -0.5, 0.01);
    EXPECT_GT(sigb, 0.0);
    EXPECT_LT(sigb, 0.05);
    EXPECT_GE(q, 0.0);
    EXPECT_LE(q, 1.0);
}

} // namespace
