#pragma once
/// \brief Trilinear refinement of a valued voxel grid onto a finer grid, optionally only inside a
/// surface; the refined total is rescaled to the coarse total.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"

template <class T>
class Interpolator {
public:
    /// Trilinear interpolation with fractions t[0..2] of the corners q0 (0,0,0), q1 (1,0,0),
    /// q2 (1,1,0), q3 (0,1,0), q4 (0,0,1), q5 (1,0,1), q6 (1,1,1), q7 (0,1,1).
    static T Trilinear(const T* t, const T* q)
    {
        const T tx = t[0], ty = t[1], tz = t[2];
        const T e = q[0] * (T(1) - tx) + q[1] * tx;
        const T f = q[3] * (T(1) - tx) + q[2] * tx;
        const T g = q[4] * (T(1) - tx) + q[5] * tx;
        const T h = q[7] * (T(1) - tx) + q[6] * tx;
        const T lower = e * (T(1) - ty) + f * ty;
        const T upper = g * (T(1) - ty) + h * ty;
        return lower * (T(1) - tz) + upper * tz;
    }
};

class HXMESHVOLUME_EXPORT VolumeInterp {
public:
    VolumeInterp(fVolumeGrid& grid, IA3D::mesh* surface, double tolerance);

    /// Refines the bound grid by \a factor in place.
    void triLinearInterp(unsigned long factor);
    /// Writes the refinement into \a output; the bound grid is left padded by one voxel.
    void triLinearInterp(fVolumeGrid& output, unsigned long factor);
    /// The (2n+1)^3 refinement at half the edge, interpolated next to the active voxels only.
    void triLinearInterp_1to27();
    /// As above, each selected fine voxel copying its coarse value.
    void Interp_1to27();

private:
    enum class Fill { Interpolate, Copy };
    void refine(fVolumeGrid& fine, unsigned long factor, bool smoothingSurface);
    void refine27(Fill fill);
    /// The value at \a p from the (padded) coarse grid.
    double lookup(const IA3D::mesh::_Point& p, Fill fill) const;
    void statistics(fVolumeGrid& fine, bool normalise) const;

    fVolumeGrid& m_grid;
    IA3D::mesh* m_pSurface;
    double m_dTolerance;
};
