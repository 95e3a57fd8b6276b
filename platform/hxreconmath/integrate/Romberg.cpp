/*
 * Integrates a function of two floats over the first one by Romberg's method. qromb2p halves the
 * trapezoid step on each pass and stores the sum beside the squared relative step. From the fifth
 * sum on, extrapolateToZero turns the latest five pairs into an estimate and a correction that
 * decides when to stop.
 */
#include "hxreconmath/integrate/Romberg.h"

#include <cmath>

namespace {

constexpr int kMaxSteps = 20;
constexpr int kOrder = 5;

// Neville extrapolation of (h[i], s[i]), i < n, to h = 0; dy the error estimate.
void extrapolateToZero(const double* h, const double* s, int n, double& y, double& dy)
{
    double c[kOrder];
    double d[kOrder];
    int ns = 0;
    double dif = std::fabs(h[0]);
    for (int i = 0; i < n; ++i) {
        const double dift = std::fabs(h[i]);
        if (dift < dif) {
            ns = i;
            dif = dift;
        }
        c[i] = s[i];
        d[i] = s[i];
    }
    // Starts at the entry nearest h = 0. With the falling steps of qromb2p that is the last one,
    // so five points give y = s[4] and each later correction comes from d.
    y = s[ns--];
    for (int m = 1; m < n; ++m) {
        for (int i = 0; i < n - m; ++i) {
            const double ho = h[i];
            const double hp = h[i + m];
            const double w = c[i + 1] - d[i];
            const double den = ho - hp;
            const double f = den != 0.0 ? w / den : 0.0;
            d[i] = hp * f;
            c[i] = ho * f;
        }
        dy = (2 * (ns + 1) < (n - m)) ? c[ns + 1] : d[ns--];
        y += dy;
    }
}

} // namespace

double qromb2p(float (*func)(float, float), double a, double b, float p, double eps, bool* converged)
{
    double h[kMaxSteps + 1];
    double s[kMaxSteps + 1];
    h[0] = 1.0;
    double trapezoid = 0.0;
    double estimate = 0.0;
    if (converged)
        *converged = false;
    for (int j = 0; j < kMaxSteps; ++j) {
        // Refinement j of the trapezoidal rule: 2^(j-1) new interior points.
        if (j == 0) {
            trapezoid = 0.5 * (b - a) *
                        (static_cast<double>(func(static_cast<float>(a), p)) +
                         static_cast<double>(func(static_cast<float>(b), p)));
        } else {
            const long points = 1L << (j - 1);
            const double del = (b - a) / static_cast<double>(points);
            double x = a + 0.5 * del;
            double sum = 0.0;
            for (long k = 0; k < points; ++k, x += del)
                sum += static_cast<double>(func(static_cast<float>(x), p));
            // The old sum keeps half its weight because the new midpoints take the other half: for
            // x² over [0, 1], 0.5 becomes 0.5 * (0.5 + 0.25) = 0.375.
            trapezoid = 0.5 * (trapezoid + (b - a) * sum / static_cast<double>(points));
        }
        s[j] = trapezoid;
        if (j + 1 >= kOrder) {
            double dy = 0.0;
            extrapolateToZero(&h[j + 1 - kOrder], &s[j + 1 - kOrder], kOrder, estimate, dy);
            // Less-or-equal lets an integrand that is zero throughout converge, as 0 <= 0.
            if (std::fabs(dy) <= eps * std::fabs(estimate)) {
                if (converged)
                    *converged = true;
                return estimate;
            }
        } else {
            estimate = trapezoid;
        }
        // Halving the step quarters its square, the variable in which the trapezoid error is a
        // polynomial. The last pass also writes here, hence the extra array element.
        h[j + 1] = 0.25 * h[j];
    }
    return estimate;
}
