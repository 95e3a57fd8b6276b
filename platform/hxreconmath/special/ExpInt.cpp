/*
 * Computes the exponential integral Eₙ(x) with a power series below x = 1 and a continued fraction
 * from 1 upwards. The fraction yields e^x·Eₙ(x), so expint multiplies it by exp(-x), while
 * expint1Scaled returns it directly and avoids an exp(x) that would overflow for large x.
 */
#include "hxreconmath/special/ExpInt.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kMaxIterations = 200;
constexpr double kEps = 1e-16;
constexpr double kEuler = 0.5772156649015328606;
constexpr double kTiny = 1e-300;

// Continued fraction for e^x·Eₙ(x), x > 0 (converges fast for x ≥ 1).
double scaledContinuedFraction(int n, double x)
{
    const int nm1 = n - 1;
    double b = x + n;
    // A huge start value makes a / c negligible in the first step.
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= kMaxIterations; ++i) {
        const double a = -static_cast<double>(i) * (nm1 + i);
        b += 2.0;
        d = 1.0 / (a * d + b);
        c = b + a / c;
        const double del = c * d;
        h *= del;
        if (std::fabs(del - 1.0) < kEps)
            break;
    }
    return h;
}

// Power series of Eₙ(x), 0 < x < 1 (n ≥ 1).
double series(int n, double x)
{
    const int nm1 = n - 1;
    double ans = nm1 != 0 ? 1.0 / nm1 : -std::log(x) - kEuler;
    double fact = 1.0;
    for (int i = 1; i <= kMaxIterations; ++i) {
        fact *= -x / i;
        double del = 0.0;
        // The general term would divide by zero at i = n - 1, so a logarithmic term replaces it;
        // for n = 3 that is i = 2, with psi = 1 + 1/2 - kEuler.
        if (i != nm1) {
            del = -fact / (i - nm1);
        } else {
            double psi = -kEuler;
            for (int ii = 1; ii <= nm1; ++ii)
                psi += 1.0 / ii;
            del = fact * (-std::log(x) + psi);
        }
        ans += del;
        if (std::fabs(del) < std::fabs(ans) * kEps)
            break;
    }
    return ans;
}

} // namespace

double expint(int n, double x)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (n < 0 || std::isnan(x) || x < 0.0 || (x == 0.0 && n <= 1))
        return nan;
    if (n == 0)
        return std::exp(-x) / x;
    // n is at least 2 here, as smaller orders have already returned; E₃(0) = 0.5.
    if (x == 0.0)
        return 1.0 / (n - 1);
    // Infinity must not reach the fraction, where infinity times 0 would give NaN.
    if (std::isinf(x))
        return 0.0;
    if (x >= 1.0)
        return std::exp(-x) * scaledContinuedFraction(n, x);
    return series(n, x);
}

double expint1Scaled(double x)
{
    if (std::isnan(x) || x <= 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(x))
        return 0.0;
    if (x >= 1.0)
        return scaledContinuedFraction(1, x);
    return std::exp(x) * series(1, x);
}
