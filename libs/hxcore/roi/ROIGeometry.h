#pragma once
/// \brief Plane geometry of the ROI code: rotating points, angles between vectors, ellipse points.
///
/// Angles come in degrees and go out in radians; coordinates are doubles. The degree factor is the
/// single-precision value of 3.14159 divided by 180 (0.017453278435601127), which the stored ROI
/// angles and the mouse rotation have always used; keeping it keeps rotated ROIs where earlier
/// versions put them.

#include "hxcore_export.h"

/// Degrees to radians as the ROI code converts them.
constexpr double kROIDegreeFactor = 0.017453278435601127;

/// Turns (x, y) about the origin by \a dAngle degrees counter-clockwise.
HXCORE_EXPORT void rotatePoint(double& dX, double& dY, double dAngle);
/// (p1 - p0) . (p2 - p0).
HXCORE_EXPORT double dotProduct(double dX1, double dY1, double dX0, double dY0, double dX2, double dY2);
/// The z component of (p1 - p0) x (p2 - p0).
HXCORE_EXPORT double crossProductLength(double dX1, double dY1, double dX0, double dY0, double dX2, double dY2);
/// The angle of the vector (x, y) in radians, in the single-precision steps the ROI code uses: a
/// vector with |x| below 0.0001 counts as vertical (1.5707950592041016, signed by y).
HXCORE_EXPORT double aTan2(double dY, double dX);
/// The signed angle in radians from p1 - p0 to p2 - p0.
HXCORE_EXPORT double getAngleBetweenVectors(double dX1, double dY1, double dX0, double dY0, double dX2, double dY2);
/// Writes (x, y) pairs of an ellipse with half-axes \a dA and \a dB about \a pdCentre (x, y),
/// rotated by \a dAngle degrees, into \a pdPoints for t = 0, s, 2s, ... below one turn, s = one
/// turn / \a nCount. The caller gives room for \a nCount + 1 points; the number written is
/// returned.
HXCORE_EXPORT int constructEllipse(const double* pdCentre, double dA, double dB, double dAngle, double* pdPoints,
                                   int nCount);
