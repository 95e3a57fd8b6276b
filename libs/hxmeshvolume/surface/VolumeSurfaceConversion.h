#pragma once
/// \brief Conversions between the scene's meshes and source volumes and the algorithm meshes and
/// voxel grids, and the comparison of two voxel solutions on a common grid.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/mesh/mesh_utils.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DVolume.h"

#include <vector>

class C3DMesh;
class fVolumeGrid;

struct SVoxelSolutionCompareResult {
    double dRelativeDifference = 0.0; ///< percent, -1 when it cannot be formed
    double dAbsoluteDifference = 0.0;
};

class HXMESHVOLUME_EXPORT VolumeSurfaceConversion {
public:
    static bool convert(C3DMesh& source, IA3D::mesh& target);
    static bool convert(const IA3D::mesh source, C3DMesh& target);
    static bool convert(C3DVolume& source, fVolumeGrid& target);
    /// One scene voxel per active-list entry, at its rotated centre, with a new identifier each.
    /// False (volume unchanged) for a grid without active voxels.
    static bool convert(fVolumeGrid& source, C3DVolume& target, bool unitIntensities);
    /// As above after the voxels outside the surface were removed from the grid (in place).
    static bool convert(fVolumeGrid& source, C3DVolume& target, IA3D::mesh& surface,
                        IA3D::mesh_utils::viewinfo& view, bool unitIntensities);
};

HXMESHVOLUME_EXPORT bool compareVoxelSolutions(const std::vector<C3DVolume::Voxel>& first,
                                               const std::vector<C3DVolume::Voxel>& second, Coord3d boxMin,
                                               Coord3d boxMax, float voxelSize, SVoxelSolutionCompareResult& result);
