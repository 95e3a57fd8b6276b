/*
 * Creates, copies, merges and ranks source records, each holding a strength, a voxel grid and
 * nested lists of samples. doMerge takes strength and samples from a second record, while
 * DescendingXs orders records for sorting. Both read grid.numberSource as the record's voxel
 * count, so that count has to be current before either is called. mergePartner is a plain link to
 * another record, which the destructor does not delete.
 */
#include "hxmeshvolume/grid/Xsource.h"

#include <algorithm>

_Xsource::_Xsource() : grid(5, 5, 5)
{
    // The value, the count and the list describe the same centre voxel and are set by hand
    // together; a change to one needs the other two to follow.
    grid.values[2][2][2] = 1.0;
    grid.numberSource = 1;
    grid.activeVoxelList.clear();
    grid.activeVoxelList.append(VoxelIndex(2, 2, 2));
}

_Xsource::_Xsource(const _Xsource& other)
    : id(other.id), strength(other.strength), extraValue1(other.extraValue1), grid(other.grid),
      valueList1(other.valueList1), valueList2(other.valueList2), valueList3(other.valueList3),
      valueList5(other.valueList5), surface(other.surface), extraValue2(other.extraValue2),
      extraFlag1(other.extraFlag1), extraFlag2(other.extraFlag2)
{
    samplePoints.resize(other.samplePoints.size());
    for (size_t k = 0; k < other.samplePoints.size(); ++k)
        samplePoints[k] = other.samplePoints[k];
    sampleNormals.resize(other.sampleNormals.size());
    for (size_t k = 0; k < other.sampleNormals.size(); ++k)
        sampleNormals[k] = other.sampleNormals[k];
}

_Xsource& _Xsource::operator=(const _Xsource& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    strength = other.strength;
    extraValue1 = other.extraValue1;
    grid = other.grid;
    samplePoints = other.samplePoints;
    sampleNormals = other.sampleNormals;
    valueList1 = other.valueList1;
    valueList2 = other.valueList2;
    valueList3 = other.valueList3;
    valueList4 = other.valueList4;
    valueList5 = other.valueList5;
    surface = other.surface;
    extraValue2 = other.extraValue2;
    extraFlag1 = other.extraFlag1;
    extraFlag2 = other.extraFlag2;
    // The pointer itself is copied, so both records then name the same partner, which must outlive
    // its use through either.
    mergePartner = other.mergePartner;
    return *this;
}

_Xsource::~_Xsource() = default;

void _Xsource::cleanup()
{
    // The record's lists, mesh and grid are released with it; there is nothing to clear early.
}

IA3D::mesh::_Point _Xsource::map_voxel_cent(unsigned long i, unsigned long j, unsigned long k)
{
    return grid.getGridCenter(i, j, k);
}

bool _Xsource::mergeXsource(_Xsource&)
{
    extraValue2 = 0.0;
    return false;
}

void _Xsource::doMerge(_Xsource& other)
{
    const double c1 = double(grid.numberSource), c2 = double(other.grid.numberSource);
    // Without voxels on either side there is no weighted mean: the strength stays.
    if (other.strength > 0.0 && c1 + c2 > 0.0)
        strength = 0.5 * (c1 * strength + c2 * other.strength) / (c1 + c2);
    mergePartner = nullptr;
    // m is read before the lists grow, because it marks where this record's samples end. With m =
    // 3 and m2 = 2, valueList1[k] grows to 5 entries, the two new ones 0.0, and the other's points
    // land at indices 3 and 4 if this record held at least 3. Outer entries that only the other
    // record has are not visited.
    for (size_t k = 0; k < valueList1.size(); ++k) {
        const size_t m = valueList1[k].size();
        const size_t m2 = k < other.valueList1.size() ? other.valueList1[k].size() : 0;
        valueList1[k].resize(m + m2, 0.0);
        if (k < valueList2.size())
            valueList2[k].resize(m + m2, 0.0);
        if (k < samplePoints.size()) {
            // Points beyond m are cut before appending, and the min below keeps the copied range
            // inside a list shorter than m2.
            samplePoints[k].resize(std::min(m, samplePoints[k].size()));
            if (k < other.samplePoints.size())
                samplePoints[k].insert(samplePoints[k].end(), other.samplePoints[k].begin(),
                                       other.samplePoints[k].begin() +
                                           long(std::min(m2, other.samplePoints[k].size())));
        }
        if (k < sampleNormals.size()) {
            sampleNormals[k].resize(std::min(m, sampleNormals[k].size()));
            if (k < other.sampleNormals.size())
                sampleNormals[k].insert(sampleNormals[k].end(), other.sampleNormals[k].begin(),
                                        other.sampleNormals[k].begin() +
                                            long(std::min(m2, other.sampleNormals[k].size())));
        }
    }
}

void _Xsource::decimate()
{
    const double count = double(grid.numberSource);
    // A record without active voxels keeps its strength (no 0 / 0).
    if (count > 0.0)
        strength *= count / count;
}

bool DescendingXs(const _Xsource& a, const _Xsource& b)
{
    // Equal totals give false in both directions, as std::sort needs from its comparison.
    return a.strength * double(a.grid.numberSource) > b.strength * double(b.grid.numberSource);
}
