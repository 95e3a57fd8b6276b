#pragma once
/// \brief `bVolumeGrid`, the occupancy voxel grid: a regular lattice of on/off voxels laid in
/// world space by a voxel size and an origin (the centre of voxel (0, 0, 0)), with the list of
/// its on voxels (the active voxels) and their count.
///
/// Voxel (i, j, k) is `occupancy`[i][j][k]; its centre is origin + (i dx, j dy, k dz). Whole-grid
/// scans visit i outermost and k innermost. The structural operations (assignments, adjust,
/// padding, morphology, set operations, merging, resampling, surface filling) hold the grid's own
/// non-recursive mutex for their whole run; the readers, `resize` and `update` take no lock, and
/// a grid passed as an argument is never locked.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/grid/VoxelIndex.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/voxel/array3D.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVector>

#include <deque>
#include <vector>

class fVolumeGrid;

/// The voxels where two grids differ: a text key "ijk" and the index.
typedef QVector<QPair<QString, VoxelIndex>> VoxelDifferenceList;

class HXMESHVOLUME_EXPORT bVolumeGrid {
public:
    std::vector<std::vector<std::vector<bool>>> occupancy;
    uint64_t xsize = 0, ysize = 0, zsize = 0;
    double xGridsize = 1.0, yGridsize = 1.0, zGridsize = 1.0;
    double xOrigin = 0.0, yOrigin = 0.0, zOrigin = 0.0;
    double xAngle = 0.0, yAngle = 0.0, zAngle = 0.0;
    uint64_t numberSource = 0;
    QList<VoxelIndex> activeVoxelList;
    QMutex mutex;

    bVolumeGrid();
    bVolumeGrid(uint64_t nx, uint64_t ny, uint64_t nz);
    bVolumeGrid(const bVolumeGrid& other);
    /// On where the valued grid's value is strictly greater than \a threshold.
    bVolumeGrid(const fVolumeGrid& grid, double threshold);
    virtual ~bVolumeGrid();

    bVolumeGrid& operator=(const bVolumeGrid& other);
    /// On where the value is greater than 0; the count is the valued grid's own.
    bVolumeGrid& operator=(const fVolumeGrid& grid);

    // Resampling and surface filling (virtual, overridden by the valued grid).
    virtual void refineVolume();
    virtual void decimateVolume();
    virtual bool generateVolumeGridwithSurface(IA3D::mesh& mesh, float dx, float dy, float dz, float tolerance);
    virtual bool mergeVolume(bVolumeGrid& other);

    void resize(uint64_t nx, uint64_t ny, uint64_t nz);
    IA3D::mesh::_Point getGridCenter(uint64_t i, uint64_t j, uint64_t k) const;
    uint64_t getXsize() const { return xsize; }
    uint64_t getYsize() const { return ysize; }
    uint64_t getZsize() const { return zsize; }
    double getXGridsize() const { return xGridsize; }
    uint64_t getNumberSource() const { return numberSource; }
    QList<VoxelIndex>* getActiveVoxelList() { return &activeVoxelList; }

    bool isOn(uint64_t i, uint64_t j, uint64_t k) const { return occupancy[i][j][k]; }
    void setOn(uint64_t i, uint64_t j, uint64_t k, bool on) { occupancy[i][j][k] = on; }

    /// Rebuilds the list and the count from the bits, in scan order.
    void update();
    /// Crops the grid to the box of its on voxels; the origin moves so voxels keep their world
    /// positions. A grid without on voxels is left unchanged.
    void adjust();
    /// Adds \a n off voxels on both sides of every axis.
    void paddingVoxels(uint64_t n);
    /// Appends the centre of every list entry, in list order.
    void getOnVoxelsCoord(std::deque<IA3D::mesh::_Point>& points) const;

    // Morphology and set operations.
    void dilation(bVolumeGrid& element);
    void erosion(bVolumeGrid& element);
    void AND(bVolumeGrid& other);
    void OR(bVolumeGrid& other);
    void XOR(bVolumeGrid& other);
    /// Clears every voxel whose bit in \a mask equals \a value.
    void Filter(bVolumeGrid& mask, bool value);
    void substract(bVolumeGrid& other, VoxelDifferenceList& differences);
    void updatevoxel(VoxelDifferenceList& differences);
    bool isInterSected(bVolumeGrid& other, VoxelIndex& corner) const;

    // Connected components (26-connected).
    void setConnectVoxels(uint64_t i, uint64_t j, uint64_t k, bVolumeGrid& out) const;
    void getAonVoxelIndex(uint64_t& i, uint64_t& j, uint64_t& k) const;
    void seperateUnconSource(QList<bVolumeGrid>& parts) const;
    bool removeIslandVolume(bVolumeGrid& island);

protected:
    typedef std::vector<std::vector<std::vector<bool>>> Bits;
    static Bits makeBits(uint64_t nx, uint64_t ny, uint64_t nz);
    void copyGeometry(const bVolumeGrid& other);
    /// After a refinement: twice the cells per axis, each half as wide, eight times the count.
    void takeHalvedCells();
    template <class Op>
    void combine(bVolumeGrid& other, Op op);
    void morphology(bVolumeGrid& element, bool grow);
};

/// Sets every bit of the mask to (value >= threshold) when the sizes agree; the mask's list and
/// count are left as they were. False (nothing changed) for different sizes.
HXMESHVOLUME_EXPORT bool thresholdingfVolumeGrid(fVolumeGrid& grid, bVolumeGrid& mask, double threshold);
/// The grid as bytes of size (xsize, zsize, ysize): voxel (i, j, k) at array position (i, k, j).
HXMESHVOLUME_EXPORT void convert(bVolumeGrid& grid, IA3D::array3D<unsigned char>& array);
/// The dilation (grow) or erosion test of one interior voxel against the element's face entries.
HXMESHVOLUME_EXPORT bool testVoxel(bVolumeGrid& grid, bVolumeGrid& element, uint64_t i, uint64_t j, uint64_t k,
                                   bool grow);
