#pragma once
/// \brief The voxels that the 3D scene's cropping box cuts off a volume at each face.

#include "hxmeshvolume_export.h"

#include "hxcore/scene3d/3DMath.h"

struct SCroppingBoxOffset;

namespace hxmeshvolume {

/// For each axis a, the whole voxels of size spacing[a] between the face of the volume's box
/// [lo, hi] and the cropping box's face: nLow[a] from the low face (corner offset 0), nHigh[a] from
/// the high face (corner offset 6). The offsets scale the half extent about the box's centre. An
/// axis whose spacing is not positive loses no voxels.
HXMESHVOLUME_EXPORT void croppedFaceVoxels(const SCroppingBoxOffset& offsets, const Coord3d& lo, const Coord3d& hi,
                                           const double spacing[3], long nLow[3], long nHigh[3]);

/// The crop box [x0, x1, y0, y1, z0, z1] of a volume of n[a] voxels per axis: the voxels from
/// nLow[a] to n[a] − nHigh[a], both ends rounded down to a multiple of 4, the upper end at least 0.
HXMESHVOLUME_EXPORT void cropBoxFromFaces(const long nLow[3], const long nHigh[3], const long n[3], long box[6]);

} // namespace hxmeshvolume
