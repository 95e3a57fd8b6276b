#pragma once
/// \brief `_Xsource`: one candidate source of a source-merging reconstruction, its voxels with
/// per-image sample lists, merged pairwise by `doMerge`.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"

#include <vector>

struct HXMESHVOLUME_EXPORT _Xsource {
    int id = 0;
    double strength = 0.0;
    double extraValue1 = 0.0;
    fVolumeGrid grid;
    std::vector<std::vector<IA3D::mesh::_Point>> samplePoints;
    std::vector<std::vector<IA3D::mesh::_Vector>> sampleNormals;
    std::vector<std::vector<double>> valueList1;
    std::vector<std::vector<double>> valueList2;
    std::vector<std::vector<double>> valueList3;
    std::vector<std::vector<double>> valueList4;
    std::vector<std::vector<double>> valueList5;
    IA3D::mesh surface;
    double extraValue2 = 0.0;
    bool extraFlag1 = false;
    bool extraFlag2 = false;
    _Xsource* mergePartner = nullptr;

    /// A 5 x 5 x 5 grid with the single active voxel (2, 2, 2) of value 1.
    _Xsource();
    _Xsource(const _Xsource& other);
    /// Copies every field; assigning a record to itself changes nothing.
    _Xsource& operator=(const _Xsource& other);
    ~_Xsource();

    void cleanup();
    IA3D::mesh::_Point map_voxel_cent(unsigned long i, unsigned long j, unsigned long k);
    /// Clears extraValue2 and returns false: records are not merged this way.
    bool mergeXsource(_Xsource& other);
    /// Absorbs the other record's strength and samples; the grids are not merged.
    void doMerge(_Xsource& other);
    void decimate();
};

/// True when a's total (strength x active count) is greater than b's.
HXMESHVOLUME_EXPORT bool DescendingXs(const _Xsource& a, const _Xsource& b);
