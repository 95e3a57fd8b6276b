#pragma once
/// \brief Logarithm of the gamma function and the complementary incomplete gamma function.
///
/// `gammln` is the six-term Lanczos approximation; `gammq` takes the series for x < a + 1 and the
/// continued fraction (modified Lentz) otherwise, each for at most 100 terms at a relative
/// accuracy of 3e-7. Neither checks its arguments; both are pure functions of their arguments.

#include <cmath>

namespace NR {

/// ln Gamma(x) for x > 0.
template <class T>
T gammln(T xx)
{
    static const double cof[6] = {76.18009172947146,     -86.50532032941677,    24.01409824083091,
                                  -1.231739572450155,    0.1208650973866179e-2, -0.5395239384953e-5};
    double x = xx;
    double y = xx;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    for (int j = 0; j < 6; ++j)
        ser += cof[j] / ++y;
    return static_cast<T>(-tmp + std::log(2.5066282746310005 * ser / x));
}

/// Q(a, x) = 1 - P(a, x). x <= 0 gives 1. Without convergence the last value stands.
template <class T>
T gammq(T a, T x)
{
    const int itmax = 100;
    const double eps = 3.0e-7;
    const double fpmin = 1.0e-30;
    if (x < a + 1.0) {
        if (x <= 0.0)
            return T(1);
        double ap = a;
        double del = 1.0 / a;
        double sum = del;
        for (int n = 1; n <= itmax; ++n) {
            ap += 1.0;
            del *= x / ap;
            sum += del;
            if (std::fabs(del) < std::fabs(sum) * eps)
                break;
        }
        return static_cast<T>(1.0 - sum * std::exp(-x + a * std::log(x) - gammln<double>(a)));
    }
    double b = x + 1.0 - a;
    double c = 1.0 / fpmin;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= itmax; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < fpmin)
            d = fpmin;
        c = b + an / c;
        if (std::fabs(c) < fpmin)
            c = fpmin;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < eps)
            break;
    }
    return static_cast<T>(std::exp(-x + a * std::log(x) - gammln<double>(a)) * h);
}

} // namespace NR
