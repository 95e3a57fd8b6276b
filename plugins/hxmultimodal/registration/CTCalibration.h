#pragma once
/// \brief The calibration of the instrument's CT placement: a target with at least three dark
/// marks in a bright plate, seen in the photograph and in one CT slice through the plate, gives
/// the matrix that places the CT volume in the optical coordinates. The marks are paired by size
/// rank; scale, rotation and shift come from the three pairs weighted by their distances.

#include "hxcore/scene3d/3DMath.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

class CILImage;

namespace ctcalibration {

/// The centres (column, row) of the three largest marks of \a image, smallest first: the dark
/// regions left inside the image's bright part after thresholding, a closing, and labelling of
/// the dark pixels (the region met first, the surroundings, is not a mark). False with fewer
/// than three marks.
bool featurePoints(CILImage& image, QPointF aPoints[3]);

/// Photograph pixel (x, y) in mm of the optical coordinates for a \a nWidth × \a nHeight
/// photograph over \a dFOV cm: centred, the row mirrored by the width.
QPointF photoPointMm(const QPointF& p, int nWidth, int nHeight, double dFOV);

/// What the calibration works on: the 8-bit voxels (x fastest, then y, then z) with their
/// sizes, spacing (mm), box and centre.
struct SVolume {
    const unsigned char* pVoxels = nullptr;
    int nx = 0, ny = 0, nz = 0;
    double vx = 1, vy = 1, vz = 1;
    Coord3d L, U;
    Vec3f oCentre;
};

/// Low and high fractions of the volume along x, y and z searched for the target: from the 3D
/// view's crop-box offsets (corner 0 low, corner 6 high), 0.1 and 0.9 where a face is not moved
/// by a voxel, or without offsets.
void regionFractions(const SVolume& v, const Vec3f* pOffsets, double aLow[3], double aHigh[3]);

/// The target's plate in the slab sums along z: the longest run at half the smoothed maximum;
/// false without one. \a nBottom is the first slice of the run at 80 % of the maximum.
bool findPlate(const std::vector<long>& sums, int& nBottom, int& nTop);

/// The placement from the three photograph points \a P (mm) and CT points \a C (mm), paired in
/// order, with the plate's bottom height \a dBottom: the inverse of A = T(t)·R·S (A·P = C), whose
/// z shift is \a dBottom.
matrix placement(const QPointF P[3], const QPointF C[3], double dBottom);

struct SResult {
    bool bFound = false;
    matrix oRegistration;
    Vec3f aCorners[8];
    QString strReport;      ///< the reason of a failure
    QStringList lstLog;     ///< information lines of the run
};

/// The whole calibration from the photograph \a photo over \a dFOV cm and the volume \a v
/// searched over the fractions \a aLow … \a aHigh.
SResult calibrate(CILImage& photo, double dFOV, const SVolume& v, const double aLow[3], const double aHigh[3]);

/// The two camera-information lines of a calibration for the CT mode entry \a strModeEntry
/// (17 elements): "Orvex CT co-registration CT mode <label>:<signature>" and
/// "Orvex CT co-registration matrix <label>:<16 values row by row>". Empty when the entry does
/// not have 17 elements or its signature is not numeric.
QStringList calibrationLines(const QString& strModeEntry, const matrix& oMatrix);

} // namespace ctcalibration
