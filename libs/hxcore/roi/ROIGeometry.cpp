/*
 * Rotates points, measures signed angles and samples ellipses for the ROI code, with
 * getAngleBetweenVectors built from the cross product, the dot product and aTan2.
 */
#include "hxcore/roi/ROIGeometry.h"

#include <cmath>

namespace {
// One turn and a quarter turn as the ROI code has them (single-precision 3.14159 steps).
constexpr double kTurn = 6.283180236816406;
constexpr double kQuarter = 1.5707950592041016;
// Exactly twice kQuarter, so a near-vertical vector with slightly negative x still gives kQuarter
// in aTan2.
constexpr double kHalf = 3.141590118408203;
} // namespace

void rotatePoint(double& dX, double& dY, double dAngle)
{
    const double a = dAngle * kROIDegreeFactor;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double x = dX * c - dY * s;
    const double y = dX * s + dY * c;
    // Both results are computed before either is stored, since each needs the old x and y.
    dX = x;
    dY = y;
}

double dotProduct(double dX1, double dY1, double dX0, double dY0, double dX2, double dY2)
{
    return (dX1 - dX0) * (dX2 - dX0) + (dY1 - dY0) * (dY2 - dY0);
}

double crossProductLength(double dX1, double dY1, double dX0, double dY0, double dX2, double dY2)
{
    return (dX1 - dX0) * (dY2 - dY0) - (dX2 - dX0) * (dY1 - dY0);
}

double aTan2(double dY, double dX)
{
    // Starts from the angle to the x axis and then picks the quadrant by sign: x = -1, y = 1 gives
    // 3.14159 - 0.7854, about 2.3562.
    double a = std::fabs(dX) < 0.0001 ? kQuarter : std::fabs(std::atan(dY / dX));
    if (dX < 0.0)
        a = kHalf - a;
    return dY < 0.0 ? -a : a;
}

double getAngleBetweenVectors(double dX1, double dY1, double dX0, double dY0, double dX2, double dY2)
{
    return aTan2(crossProductLength(dX1, dY1, dX0, dY0, dX2, dY2), dotProduct(dX1, dY1, dX0, dY0, dX2, dY2));
}

// With y upward the points run clockwise: half-axes 2 and 1, no rotation and nCount 4 give offsets
// (2, 0), (0, -1), (-2, 0), (0, 1). Null pointers or a count below 1 write nothing.
int constructEllipse(const double* pdCentre, double dA, double dB, double dAngle, double* pdPoints, int nCount)
{
    if (!pdCentre || !pdPoints || nCount <= 0)
        return 0;
    const double phi = dAngle * kROIDegreeFactor;
    const double step = kTurn / nCount;
    int n = 0;
    // Rounding of the step may give one point more than asked for; the caller has room for it.
    for (double t = 0.0; t < kTurn && n <= nCount; t += step, ++n) {
        pdPoints[2 * n] = pdCentre[0] + dA * std::cos(phi) * std::cos(t) + dB * std::sin(phi) * std::sin(t);
        pdPoints[2 * n + 1] = pdCentre[1] + dA * std::sin(phi) * std::cos(t) - dB * std::cos(phi) * std::sin(t);
    }
    return n;
}
