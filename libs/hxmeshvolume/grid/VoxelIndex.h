#pragma once
/// \brief The index triple of one voxel, and a triple with a value for ranking voxels.

#include "hxmeshvolume_export.h"

#include <cstdint>

/// Voxel (i, j, k) lies along x, y and z.
struct VoxelIndex {
    uint64_t i = 0;
    uint64_t j = 0;
    uint64_t k = 0;
    VoxelIndex() = default;
    VoxelIndex(uint64_t a, uint64_t b, uint64_t c) : i(a), j(b), k(c) {}
    bool operator==(const VoxelIndex& o) const { return i == o.i && j == o.j && k == o.k; }
    bool operator!=(const VoxelIndex& o) const { return !(*this == o); }
};

struct TempVoxelIndex {
    uint64_t i = 0;
    uint64_t j = 0;
    uint64_t k = 0;
    double value = 0.0;
};

/// True when a's value is greater than b's: sorting with it puts the largest values first.
HXMESHVOLUME_EXPORT bool biggerVoxles(const TempVoxelIndex& a, const TempVoxelIndex& b);
