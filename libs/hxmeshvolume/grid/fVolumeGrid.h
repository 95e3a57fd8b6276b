#pragma once
/// \brief `fVolumeGrid`, the voxel grid with a double value per voxel: the common currency of the
/// reconstruction code. Its active-voxel list, in x-major order, fixes the order of the solvers'
/// unknowns; `update` re-derives the list from the values.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/grid/bVolumeGrid.h"

#include "vtnt/vtnt_vector.h"

#include <utility>
#include <vector>

class HXMESHVOLUME_EXPORT fVolumeGrid : public bVolumeGrid {
public:
    typedef std::vector<std::vector<std::vector<double>>> Values;
    typedef std::vector<std::pair<double, double>> Ranges;

    Values values;
    double maxValue = 0.0;
    double minValue = 0.0;
    double sumValue = 0.0;
    double factor = 1.0;

    fVolumeGrid();
    fVolumeGrid(unsigned long nx, unsigned long ny, unsigned long nz);
    fVolumeGrid(const fVolumeGrid& other);
    explicit fVolumeGrid(bVolumeGrid& b);
    ~fVolumeGrid() override;

    fVolumeGrid& operator=(const fVolumeGrid& other);
    fVolumeGrid& operator=(const bVolumeGrid& b);

    void refineVolume() override;
    void decimateVolume() override;
    bool mergeVolume(bVolumeGrid& other) override;
    virtual bool generateVolumeGridwithinSurface(IA3D::mesh& mesh, float voxelSize, float insideTolerance,
                                                 float zOffset, double value);
    virtual bool generateVolumeGridwithinRange(Ranges ranges, IA3D::mesh& mesh, float voxelSize,
                                               float insideTolerance, float zOffset, double value);
    virtual bool mergeVolume(fVolumeGrid& other);
    virtual void shrinkSize(float fraction);

    /// Values become nx x ny x nz zeros, the origin 0; list, count and statistics stay.
    void resize(unsigned long nx, unsigned long ny, unsigned long nz);
    /// Keeps the values strictly above ratio x the previous maximum; zeroes the rest and rebuilds
    /// the list and statistics.
    void update(double ratio);
    /// Keeps the \a keep largest active voxels.
    void update(int keep);
    void convolve(fVolumeGrid& kernel);
    void paddingVoxels(unsigned long n);

    double getSourceIntensity() const { return sumValue; }
    double getSourceVolumePower(double threshold) const;
    std::vector<IA3D::mesh::_Point> getActiveVoxelCenters() const;
    VTNT::Vector<float> getActiveVoxelData() const;
    bool setActiveVoxelData(const VTNT::Vector<float>& v);
    bool set3DROI(std::vector<std::pair<double, double>> box);
    bool removeExternalVoxels(IA3D::mesh& mesh, double insideTolerance);

    /// Extents of the value array (0 when empty).
    uint64_t valuesX() const { return values.size(); }
    uint64_t valuesY() const { return values.empty() ? 0 : values[0].size(); }
    uint64_t valuesZ() const { return values.empty() || values[0].empty() ? 0 : values[0][0].size(); }

    static Values makeValues(uint64_t nx, uint64_t ny, uint64_t nz)
    {
        return Values(nx, std::vector<std::vector<double>>(ny, std::vector<double>(nz, 0.0)));
    }

private:
    void copyFrom(const fVolumeGrid& other);
    void fillFromBits(const bVolumeGrid& b);
};
