// Local polynomial smoothing (Savitzky–Golay for uneven and repeated x) and the minimum-curvature
// surface (thin-plate spline) through scattered points.

#include "hxcore/numeric/vtnt_matrix.h"

#include <algorithm>
#include <cmath>

namespace VTNT {

Matrix<double> sgolay(Vector<double>& x, Vector<double>& y, int window, int order)
{
    const Subscript n = x.dim();
    if (window <= 0 || order <= 0 || y.dim() != n)
        return Matrix<double>();
    Subscript W = std::min<Subscript>(window, n);
    if (W % 2 == 0)
        --W;
    if (W <= order)
        return Matrix<double>();

    // Unsorted x: sort it in place and reorder the caller's y to match.
    Vector<long> permutation;
    bool sorted = false;
    if (n > 1) {
        Vector<double> steps(n - 1);
        for (Subscript i = 0; i + 1 < n; ++i)
            steps[i] = x[i + 1] - x[i];
        if (steps.find_if("<", 0.0).dim() > 0) {
            permutation = x.sort();
            y = y.index(permutation);
            sorted = true;
        }
    }

    Matrix<double> R(n, order);
    for (Subscript i = 0; i < n; ++i) {
        // Only the first sample of a run of equal x values is fitted.
        if (i > 0 && x[i] == x[i - 1])
            continue;
        Subscript e = i + 1;
        while (e < n && x[e] == x[i])
            ++e;
        const Subscript runLength = e - i;
        const Subscript half = W - runLength >= 2 ? (W - runLength) / 2 : 0;

        Subscript start = std::min(std::max<Subscript>(i - half, 0), n - W);
        while (start > 0 && x[start - 1] == x[start])
            --start;
        Subscript end = std::min(std::max(e + half, start + W), n);
        while (end < n && x[end - 1] == x[end])
            ++end;

        const Subscript points = end - start;
        const Subscript degree = std::max<Subscript>(1, std::min<Subscript>(order, points - 1));
        Matrix<double> V(points, degree + 1);
        Vector<double> values(points);
        for (Subscript r = 0; r < points; ++r) {
            const double d = x[start + r] - x[i];
            double term = 1.0;
            for (Subscript j = 0; j <= degree; ++j) {
                V[r][j] = term;
                term *= d;
            }
            values[r] = y[start + r];
        }
        const Vector<double> c = lssolve(V, values);
        const Subscript stored = std::min<Subscript>(order, c.dim());
        for (Subscript j = 0; j < stored; ++j)
            R[i][j] = c[j];
    }

    if (!sorted)
        return R;
    // Row r was computed for the sample that sat at position p[r] in the caller's order.
    Matrix<double> original(n, order);
    for (Subscript r = 0; r < n; ++r)
        std::copy(R[r], R[r] + order, original[permutation[r]]);
    return original;
}

namespace {

// The scattered data scaled into the unit square (one scale for both coordinates) and the unit
// value range, and the spline coefficients through it.
struct SplineFit
{
    double xMin = 0, yMin = 0, zMin = 0;
    double scale = 1, valueScale = 1;
    Vector<double> X, Y;
    Vector<double> c;

    double at(double u, double v) const
    {
        const double U = (u - xMin) * scale;
        const double V = (v - yMin) * scale;
        double kernel = 0;
        for (Subscript j = 0; j < X.dim(); ++j) {
            // q·log(q) with the vector log's rule (0 for q <= 0): a data point adds nothing.
            const double q = (X[j] - U) * (X[j] - U) + (Y[j] - V) * (Y[j] - V);
            if (q > 0)
                kernel += c[3 + j] * (q * std::log(q));
        }
        return ((c[2] * V + c[1] * U + c[0]) + kernel) / valueScale + zMin;
    }
};

// Fits the spline; false when the input is refused or the system is singular.
bool fitSpline(const Vector<double>& x, const Vector<double>& y, const Vector<double>& z,
               SplineFit& fit)
{
    const Subscript n = x.dim();
    if (n == 0 || y.dim() != n || z.dim() != n)
        return false;

    const auto [xLo, xHi] = std::minmax_element(x.data(), x.data() + n);
    const auto [yLo, yHi] = std::minmax_element(y.data(), y.data() + n);
    const auto [zLo, zHi] = std::minmax_element(z.data(), z.data() + n);
    const double extent = std::max(*xHi - *xLo, *yHi - *yLo);
    // All points at one place leave no scale to fit in (and no surface to fit).
    if (!(extent > 0) || !std::isfinite(extent))
        return false;
    fit.xMin = *xLo;
    fit.yMin = *yLo;
    fit.zMin = *zLo;
    fit.scale = 1.0 / extent;
    fit.valueScale = *zHi == *zLo ? 1.0 : 1.0 / (*zHi - *zLo);

    fit.X = Vector<double>(n);
    fit.Y = Vector<double>(n);
    Vector<double> r(n + 3);
    for (Subscript i = 0; i < n; ++i) {
        fit.X[i] = (x[i] - fit.xMin) * fit.scale;
        fit.Y[i] = (y[i] - fit.yMin) * fit.scale;
        r[i] = (z[i] - fit.zMin) * fit.valueScale;
    }

    Matrix<double> K(n + 3, n + 3);
    for (Subscript i = 0; i < n; ++i) {
        for (Subscript j = 0; j < n; ++j) {
            const double dx = fit.X[i] - fit.X[j];
            const double dy = fit.Y[i] - fit.Y[j];
            const double q = dx * dx + dy * dy;
            K[i][3 + j] = q > 1e-10 ? q * std::log(q) : 0.0;
        }
        K[i][0] = 1.0;
        K[i][1] = fit.X[i];
        K[i][2] = fit.Y[i];
        K[n][3 + i] = 1.0;
        K[n + 1][3 + i] = fit.X[i];
        K[n + 2][3 + i] = fit.Y[i];
    }
    fit.c = solve(K, r);
    return fit.c.dim() == n + 3;
}

} // namespace

Matrix<double> min_curve_surf(const Vector<double>& x, const Vector<double>& y,
                              const Vector<double>& z, const Vector<double>& xout,
                              const Vector<double>& yout, int /*unused*/)
{
    if (xout.dim() == 0 || yout.dim() == 0)
        return Matrix<double>();
    SplineFit fit;
    if (!fitSpline(x, y, z, fit))
        return Matrix<double>();
    Matrix<double> surface(xout.dim(), yout.dim());
    for (Subscript i = 0; i < xout.dim(); ++i) {
        for (Subscript j = 0; j < yout.dim(); ++j)
            surface[i][j] = fit.at(xout[i], yout[j]);
    }
    return surface;
}

Vector<double> min_curve_surf(const Vector<double>& x, const Vector<double>& y,
                              const Vector<double>& z, const Vector<double>& xout,
                              const Vector<double>& yout)
{
    if (xout.dim() == 0 || xout.dim() != yout.dim())
        return Vector<double>();
    SplineFit fit;
    if (!fitSpline(x, y, z, fit))
        return Vector<double>();
    Vector<double> values(xout.dim());
    for (Subscript k = 0; k < xout.dim(); ++k)
        values[k] = fit.at(xout[k], yout[k]);
    return values;
}

} // namespace VTNT
