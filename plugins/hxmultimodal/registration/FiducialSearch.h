#pragma once
/// \brief The carrier's fiducial wedge found in a CT volume, and the placement it gives.
///
/// The carrier shows in the volume as a wedge-shaped gap between two walls (0.1856 rad apart)
/// in the planes of constant z, the walls running along y. The search looks, band of transaxial
/// slices after band, for the first plane whose sampled rows show both walls on straight lines
/// meeting at the wedge angle, refines the plane to the carrier's surface and builds the matrix
/// that brings the volume into the optical coordinates, with the crop box above the carrier.

#include "hxcore/scene3d/3DMath.h"

#include <functional>
#include <vector>

namespace fiducial {

/// The carrier's dimensions in mm ("Fiducial Dimensions" F0, F1; "Carrelo Dimensions" C0, C2,
/// C3 of the camera information), with the defaults of the standard carrier.
struct SCarrierDimensions {
    float F0 = 15.519f;
    float F1 = 4.7f;
    float C0 = 62.23f;
    float C2 = 5.58f;
    float C3 = 1.3f;
};

/// The volume searched: 8-bit voxels, x fastest, then y, then z; voxel sizes in mm and the
/// node's bounding box.
struct SVolume {
    const unsigned char* pVoxels = nullptr;
    int nx = 0, ny = 0, nz = 0;
    double vx = 1, vy = 1, vz = 1;
    Coord3d L, U;
};

struct SResult {
    bool bFound = false;
    int nPlane = -1;         ///< the refined plane of the carrier's surface
    matrix oMatrix;          ///< identity unless found
    Vec3f oCorners[8];       ///< the crop box, bottom face first
    float fGapWidth = 0.0f;  ///< w′, mm
    float fAngle = 0.0f;     ///< α, rad
};

/// The centre between the half-maximum crossings of \a v in element units; −0.5 for an empty one.
float findFWHMcenter(const std::vector<float>& v);

/// Carrier dimensions from the two camera-information values; a list shorter than needed, or
/// with an element that is not a number, keeps the defaults of its key.
SCarrierDimensions carrierDimensions(const QString& strFiducial, const QString& strCarrier);

/// Searches \a volume for the wedge. \a onRange is told each band searched (first and last
/// transaxial slice, from 1), \a onPlane each plane tried (plane, planes in the volume).
SResult search(const SVolume& volume, const SCarrierDimensions& dims,
               const std::function<void(int, int)>& onRange = {}, const std::function<void(int, int)>& onPlane = {});

/// The placement for walls at the centre row: wall 1 at column \a x1, gap width \a w′ (mm) and
/// turn \a alpha, on the carrier's surface plane \a z.
matrix placement(const SVolume& volume, const SCarrierDimensions& dims, double x1, float fGap, double dAlpha, int z);

} // namespace fiducial
