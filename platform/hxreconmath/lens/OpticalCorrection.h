#pragma once
/// \brief Lens-distortion resampling of an image through a cubic mapping of the image plane.
///
/// The mapping is given by two polynomials of degree three in the centred image-plane coordinates,
/// ten coefficients each, in the order
///     c0 + c1·x + c2·y + c3·x² + c4·x·y + c5·y² + c6·x³ + c7·x²·y + c8·x·y² + c9·y³.
/// For every pixel of the corrected image, at column i and row j, the coordinates are
///     x = (i − centreX) · pixelSize,   y = (j − centreY) · pixelSize
/// (pixelSize in the unit the coefficients use, for example millimetres per pixel). The first
/// polynomial gives the x coordinate and the second the y coordinate of the point of the input image
/// that the lens imaged there; the corrected pixel takes the input's value at that point, by
/// bilinear interpolation between the four nearest input pixels (0 outside the input).
///
/// The plain form resamples values; it suits images whose pixels are samples of a continuous
/// quantity (a photograph). The Jacobian form also multiplies each value by the absolute
/// determinant of the mapping's Jacobian at that pixel, the ratio of the input area that one
/// corrected pixel covers; it suits images whose pixels count photons, and it keeps the total
/// count of an image whose signal lies inside the field.
///
/// Images are passed as `width × height` doubles, row after row (the pixel at column i and row j
/// is at index j·width + i). Both routines return a new image of the same size, or an empty vector
/// when an argument is not usable (no data, a size below 1 or too large, a pixel size that is not
/// a positive finite number, a coefficient or centre that is not finite).

#include "hxreconmath_export.h"

#include <vector>

namespace VTNT {

/// Number of coefficients of each mapping polynomial.
constexpr int kLensCoefficientCount = 10;

/// Resamples \a image through the mapping (plain form).
HXRECONMATH_EXPORT std::vector<double> opticalCorrectionInterp(const double* image, int width, int height,
                                                               const double* firstCoefficients,
                                                               const double* secondCoefficients,
                                                               double pixelSize, double centreX,
                                                               double centreY);

/// Resamples \a image through the mapping and weights each pixel by the mapping's area ratio
/// (Jacobian form, count-preserving).
HXRECONMATH_EXPORT std::vector<double> opticalCorrectionInterpJacobian(const double* image, int width,
                                                                       int height,
                                                                       const double* firstCoefficients,
                                                                       const double* secondCoefficients,
                                                                       double pixelSize, double centreX,
                                                                       double centreY);

} // namespace VTNT
