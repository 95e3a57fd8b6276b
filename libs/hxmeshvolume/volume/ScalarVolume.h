#pragma once
/// \brief `ScalarVolume`: a view of an 8-bit voxel block owned by someone else (voxel (x, y, z) at
/// x + nx (y + ny z)), with its voxel size and two 8-bit thresholds; caps bright voxels and
/// closes enclosed cavities slice by slice or in 3D.

#include "hxmeshvolume_export.h"

#include <atomic>
#include <cstdint>

class HXMESHVOLUME_EXPORT ScalarVolume {
public:
    unsigned char* data = nullptr;
    uint64_t nx = 0, ny = 0, nz = 0;
    double dx = 1.0, dy = 1.0, dz = 1.0;
    unsigned char lowThreshold = 0;
    unsigned char highThreshold = 0;
    /// When set and true, hole closing stops between slices and leaves the voxels as they were.
    const std::atomic<bool>* cancel = nullptr;

    ScalarVolume(unsigned char* voxels, unsigned long x, unsigned long y, unsigned long z, double size);
    ScalarVolume(unsigned char* voxels, unsigned long x, unsigned long y, unsigned long z, double sx, double sy,
                 double sz);

    /// Voxels above \a high become high - 1; both bounds are recorded.
    void processThreshold(unsigned char low, unsigned char high);
    /// Slice-wise along the axes of \a axes (1 x, 2 y, 4 z), or in 3D for 7.
    void closeHolesinVolume(int axes, int unused);
    void closeHoles3DinVolume();
};
