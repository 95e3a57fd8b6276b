#pragma once
/// \brief Local agreement of two solution volumes.
///
/// `correlateVolumes` gives, for every voxel, Pearson's correlation of the two volumes over the
/// voxel's 3 × 3 × 3 neighbourhood (clipped at the faces); a neighbourhood in which either volume
/// is constant gives 0. `dotCorrVolumes` folds a new correlation volume into an average one as a
/// running mean of the two. Volumes of unequal dimensions give an empty volume. Plain
/// computations on the caller's data; any thread may call them.

#include "hxreconmath_export.h"

#include "vtnt/vtnt_volume.h"

namespace VTNT {

HXRECONMATH_EXPORT Volume<float> correlateVolumes(Volume<float>& a, Volume<float>& b);

/// (average + new) / 2 voxel by voxel. \a threshold, the level at which callers count a voxel as
/// well correlated, does not change the mean.
HXRECONMATH_EXPORT Volume<float> dotCorrVolumes(Volume<float>& average, Volume<float>& next, float threshold);

} // namespace VTNT
