/*
 * Resamples an image through two cubic polynomials that map output positions to input positions.
 * Both public functions hand their arguments to resample, which checks them, loads the polynomials
 * and walks the output pixels. For each pixel it evaluates the mapping, reads the input through
 * sample and, in the Jacobian form, scales the value by the local area ratio.
 */
#include "hxreconmath/lens/OpticalCorrection.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace VTNT {

namespace {

/// Largest image accepted: the pixel count must index a vector and fit the int arithmetic below.
constexpr long long kMaxPixels = static_cast<long long>(std::numeric_limits<int>::max());

// The partial derivatives dx and dy are written out by hand from value, so a change to the order
// or number of terms must be made in all three.
struct Polynomial {
    double c[kLensCoefficientCount];

    double value(double x, double y) const
    {
        return c[0] + c[1] * x + c[2] * y + c[3] * x * x + c[4] * x * y + c[5] * y * y + c[6] * x * x * x
               + c[7] * x * x * y + c[8] * x * y * y + c[9] * y * y * y;
    }
    double dx(double x, double y) const
    {
        return c[1] + 2.0 * c[3] * x + c[4] * y + 3.0 * c[6] * x * x + 2.0 * c[7] * x * y + c[8] * y * y;
    }
    double dy(double x, double y) const
    {
        return c[2] + c[4] * x + 2.0 * c[5] * y + c[7] * x * x + 2.0 * c[8] * x * y + 3.0 * c[9] * y * y;
    }
};

// Returns false on a null pointer or the first non-finite coefficient. The polynomial may then be
// partly filled, and resample discards it.
bool loadPolynomial(const double* coefficients, Polynomial& p)
{
    if (!coefficients)
        return false;
    for (int k = 0; k < kLensCoefficientCount; ++k) {
        if (!std::isfinite(coefficients[k]))
            return false;
        p.c[k] = coefficients[k];
    }
    return true;
}

/// Bilinear sample of the image at column u, row v (pixel centres at integer positions). Points
/// further than half a pixel outside the image give 0; points in the outer half pixel take the
/// edge values.
double sample(const double* image, int width, int height, double u, double v)
{
    // Written as a negated range test so that NaN is rejected too, before the conversion to int
    // below. For width 4 it accepts u from -0.5 to 3.5.
    if (!(u >= -0.5 && u <= width - 0.5 && v >= -0.5 && v <= height - 0.5))
        return 0.0;
    u = std::fmin(std::fmax(u, 0.0), width - 1.0);
    v = std::fmin(std::fmax(v, 0.0), height - 1.0);
    const int i0 = static_cast<int>(std::floor(u));
    const int j0 = static_cast<int>(std::floor(v));
    // In the last column the right neighbour would lie outside the row, so the column is its own
    // neighbour: width 4 and u = 3 give i0 = i1 = 3 and fu = 0.
    const int i1 = i0 + 1 < width ? i0 + 1 : i0;
    const int j1 = j0 + 1 < height ? j0 + 1 : j0;
    const double fu = u - i0;
    const double fv = v - j0;
    const std::size_t w = static_cast<std::size_t>(width);
    const double a = image[static_cast<std::size_t>(j0) * w + i0];
    const double b = image[static_cast<std::size_t>(j0) * w + i1];
    const double c = image[static_cast<std::size_t>(j1) * w + i0];
    const double d = image[static_cast<std::size_t>(j1) * w + i1];
    return (1.0 - fv) * ((1.0 - fu) * a + fu * b) + fv * ((1.0 - fu) * c + fu * d);
}

std::vector<double> resample(const double* image, int width, int height, const double* firstCoefficients,
                             const double* secondCoefficients, double pixelSize, double centreX,
                             double centreY, bool jacobian)
{
    Polynomial px{};
    Polynomial py{};
    // The size is multiplied in long long because the int product could overflow: 65536 by 65536
    // is 2^32 and is refused. A positive pixel size is needed for the divisions in the loop.
    if (!image || width < 1 || height < 1
        || static_cast<long long>(width) * static_cast<long long>(height) > kMaxPixels
        || !loadPolynomial(firstCoefficients, px) || !loadPolynomial(secondCoefficients, py)
        || !std::isfinite(pixelSize) || !(pixelSize > 0.0) || !std::isfinite(centreX)
        || !std::isfinite(centreY))
        return {};

    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<double> out(w * static_cast<std::size_t>(height), 0.0);
    for (int j = 0; j < height; ++j) {
        const double y = (j - centreY) * pixelSize;
        double* row = out.data() + static_cast<std::size_t>(j) * w;
        for (int i = 0; i < width; ++i) {
            const double x = (i - centreX) * pixelSize;
            // Undoes the centring and scaling applied to i. With pixel size 0.5 and centre 2,
            // column 4 has x = 1, and the identity polynomial returns u = 1 / 0.5 + 2 = 4.
            const double u = px.value(x, y) / pixelSize + centreX;
            const double v = py.value(x, y) / pixelSize + centreY;
            double value = sample(image, width, height, u, v);
            // A zero sample needs no weight, which saves the four derivative evaluations outside
            // the input.
            if (jacobian && value != 0.0) {
                const double det = px.dx(x, y) * py.dy(x, y) - px.dy(x, y) * py.dx(x, y);
                // The absolute value keeps a mirroring mapping from turning values negative.
                // Polynomials 2x and 2y give a factor of 4.
                value *= std::fabs(det);
            }
            row[i] = value;
        }
    }
    return out;
}

} // namespace

std::vector<double> opticalCorrectionInterp(const double* image, int width, int height,
                                            const double* firstCoefficients, const double* secondCoefficients,
                                            double pixelSize, double centreX, double centreY)
{
    return resample(image, width, height, firstCoefficients, secondCoefficients, pixelSize, centreX, centreY,
                    false);
}

std::vector<double> opticalCorrectionInterpJacobian(const double* image, int width, int height,
                                                    const double* firstCoefficients,
                                                    const double* secondCoefficients, double pixelSize,
                                                    double centreX, double centreY)
{
    return resample(image, width, height, firstCoefficients, secondCoefficients, pixelSize, centreX, centreY,
                    true);
}

} // namespace VTNT
