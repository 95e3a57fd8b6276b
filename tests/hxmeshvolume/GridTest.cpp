// Occupancy and valued voxel grids: geometry, bookkeeping, morphology, merging, components,
// resampling and laying solver grids over ranges and surfaces.

#include "hxmeshvolume/grid/Xsource.h"
#include "hxmeshvolume/grid/bVolumeGrid.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Copying into a vector lets tests compare with ==, which also checks the order of the list, not
// just its members.
std::vector<VoxelIndex> listOf(const bVolumeGrid& g)
{
    return std::vector<VoxelIndex>(g.activeVoxelList.begin(), g.activeVoxelList.end());
}

// The centre and its six face neighbours, seven voxels. update() is not called, so dilation and
// erosion must work from the element's occupancy alone.
bVolumeGrid crossElement()
{
    bVolumeGrid e(3, 3, 3);
    e.occupancy[1][1][1] = true;
    e.occupancy[0][1][1] = e.occupancy[2][1][1] = true;
    e.occupancy[1][0][1] = e.occupancy[1][2][1] = true;
    e.occupancy[1][1][0] = e.occupancy[1][1][2] = true;
    return e;
}

bVolumeGrid gridWith(uint64_t n, std::initializer_list<VoxelIndex> on)
{
    bVolumeGrid g(n, n, n);
    for (const VoxelIndex& v : on)
        g.occupancy[v.i][v.j][v.k] = true;
    // Setting occupancy by hand leaves the active list and the count untouched, so update() has to
    // follow. The tests then expect the list in scan order, with i outermost and k innermost.
    g.update();
    return g;
}

// The comparison is exact, lists in order included. It covers the voxel size along x, but not
// minValue, the angles or the other two voxel sizes.
void expectSameGrid(const fVolumeGrid& a, const fVolumeGrid& b)
{
    EXPECT_EQ(a.xsize, b.xsize);
    EXPECT_EQ(a.ysize, b.ysize);
    EXPECT_EQ(a.zsize, b.zsize);
    EXPECT_EQ(a.xOrigin, b.xOrigin);
    EXPECT_EQ(a.yOrigin, b.yOrigin);
    EXPECT_EQ(a.zOrigin, b.zOrigin);
    EXPECT_EQ(a.xGridsize, b.xGridsize);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.numberSource, b.numberSource);
    EXPECT_EQ(listOf(a), listOf(b));
    EXPECT_EQ(a.maxValue, b.maxValue);
    EXPECT_EQ(a.sumValue, b.sumValue);
}

} // namespace

TEST(OccupancyGrid, ConversionsFromValues_ThreeThresholdRules_GreaterPositiveAtLeast)
{
    fVolumeGrid f(3, 1, 1);
    f.values[0][0][0] = 0.5;
    f.values[1][0][0] = 1.0;
    f.values[2][0][0] = 2.0;
    // The count is set by hand because update() is not run on f. This lets the assignment below
    // show that it takes the count from f, not from its own scan.
    f.numberSource = 3;

    const bVolumeGrid greater(f, 1.0); // strictly above the threshold
    EXPECT_EQ(greater.numberSource, 1u);
    EXPECT_TRUE(greater.occupancy[2][0][0]);
    EXPECT_FALSE(greater.occupancy[1][0][0]);

    bVolumeGrid assigned;
    assigned = f; // every positive value, the count taken from the valued grid
    EXPECT_EQ(assigned.numberSource, 3u);
    EXPECT_EQ(assigned.activeVoxelList.size(), 3);

    bVolumeGrid mask(3, 1, 1);
    // The value 1.0 equals the threshold and is kept here, while the constructor above drops it.
    // The mask must already have the size of f, and it needs update() before its list or count can
    // be used.
    EXPECT_TRUE(thresholdingfVolumeGrid(f, mask, 1.0)); // at least the threshold
    EXPECT_FALSE(mask.occupancy[0][0][0]);
    EXPECT_TRUE(mask.occupancy[1][0][0]);
    EXPECT_TRUE(mask.occupancy[2][0][0]);
    EXPECT_EQ(mask.numberSource, 0u); // list and count untouched

    bVolumeGrid other(2, 1, 1);
    EXPECT_FALSE(thresholdingfVolumeGrid(f, other, 1.0));
}

TEST(OccupancyGrid, ConvertToBytes_TwoByThreeByFour_AxesSwapped)
{
    bVolumeGrid g(2, 3, 4);
    g.occupancy[1][2][3] = true;
    IA3D::array3D<unsigned char> bytes;
    // The byte array is laid out as x, z, y, so the voxel (1, 2, 3) is read back as at(1, 3, 2).
    convert(g, bytes);
    EXPECT_EQ(bytes.size1, 2u);
    EXPECT_EQ(bytes.size2, 4u);
    EXPECT_EQ(bytes.size3, 3u);
    EXPECT_EQ(bytes.at(1, 3, 2), 1);
    // The flat index runs fastest over x, then z, then y: 1 + 2 * (3 + 4 * 2) = 23, the last of
    // the 24 bytes.
    EXPECT_EQ(bytes.data[1 + 2 * (3 + 4 * 2)], 1);
    int total = 0;
    // The sum shows that no other byte was set.
    for (unsigned char b : bytes.data)
        total += b;
    EXPECT_EQ(total, 1);
}

TEST(OccupancyGrid, AdjustAndPadding_KeepWorldPositions)
{
    bVolumeGrid g = gridWith(10, {{2, 3, 4}, {5, 3, 6}});
    // The centre is read before cropping because the indices change afterwards: (5, 3, 6) becomes
    // (3, 0, 2), and the moved origin has to make up for it.
    const IA3D::mesh::_Point before = g.getGridCenter(5, 3, 6);
    g.adjust();
    // The on voxels span i 2 to 5, j 3 and k 4 to 6, which gives 4 x 1 x 3 voxels.
    EXPECT_EQ(g.xsize, 4u);
    EXPECT_EQ(g.ysize, 1u);
    EXPECT_EQ(g.zsize, 3u);
    EXPECT_EQ(listOf(g), (std::vector<VoxelIndex>{{0, 0, 0}, {3, 0, 2}}));
    const IA3D::mesh::_Point after = g.getGridCenter(3, 0, 2);
    EXPECT_DOUBLE_EQ(after.x, before.x);
    EXPECT_DOUBLE_EQ(after.y, before.y);
    EXPECT_DOUBLE_EQ(after.z, before.z);

    bVolumeGrid small = gridWith(3, {{1, 1, 1}});
    // Two layers are added on each side: 3 + 2 * 2 = 7. The voxel (1, 1, 1) moves to (3, 3, 3),
    // and the origin goes back by two voxels to -2.0 so that the world position holds.
    small.paddingVoxels(2);
    EXPECT_EQ(small.xsize, 7u);
    EXPECT_EQ(small.zsize, 7u);
    EXPECT_TRUE(small.occupancy[3][3][3]);
    EXPECT_EQ(listOf(small), (std::vector<VoxelIndex>{{3, 3, 3}}));
    EXPECT_DOUBLE_EQ(small.xOrigin, -2.0);

    // Without on voxels there is nothing to crop to: the grid stays as it is.
    bVolumeGrid empty(4, 5, 6);
    empty.xOrigin = 1.5;
    empty.adjust();
    EXPECT_EQ(empty.xsize, 4u);
    EXPECT_EQ(empty.ysize, 5u);
    EXPECT_EQ(empty.zsize, 6u);
    EXPECT_DOUBLE_EQ(empty.xOrigin, 1.5);
}

TEST(OccupancyGrid, DilationAndErosion_CrossElement_OneLayer)
{
    bVolumeGrid element = crossElement();
    bVolumeGrid g = gridWith(5, {{2, 2, 2}});
    g.dilation(element);
    EXPECT_EQ(g.numberSource, 7u);
    // The list is not in scan order here: the voxel that was already on stays first and the six
    // new ones follow it. Code that relies on scan order has to call update() after a dilation.
    EXPECT_EQ(listOf(g), (std::vector<VoxelIndex>{{2, 2, 2}, {1, 2, 2}, {2, 1, 2}, {2, 2, 1}, {2, 2, 3}, {2, 3, 2},
                                                   {3, 2, 2}}));

    bVolumeGrid block(5, 5, 5);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                block.occupancy[i][j][k] = true;
    block.update();
    // A voxel survives only if its six face neighbours are on too. In the 3 x 3 x 3 block (1, 2,
    // 2) goes because (0, 2, 2) is off, and just the middle is left.
    block.erosion(element);
    EXPECT_EQ(block.numberSource, 1u);
    EXPECT_EQ(listOf(block), (std::vector<VoxelIndex>{{2, 2, 2}}));

    // An element with an even size has no middle voxel to centre on. The int is thrown before the
    // grid changes, as the list comparison below confirms.
    bVolumeGrid flat(3, 3, 2);
    bVolumeGrid before = g;
    EXPECT_THROW(g.dilation(flat), int);
    EXPECT_EQ(listOf(g), listOf(before));
}

TEST(OccupancyGrid, SetOperationsAndDifferences_ListsRebuiltOrReplayed)
{
    bVolumeGrid a = gridWith(4, {{1, 1, 1}, {2, 2, 2}});
    bVolumeGrid b = gridWith(4, {{2, 2, 2}, {3, 3, 3}});
    bVolumeGrid x = a;
    x.XOR(b);
    EXPECT_EQ(listOf(x), (std::vector<VoxelIndex>{{1, 1, 1}, {3, 3, 3}}));
    bVolumeGrid f = a;
    // The flag picks opposite parts of the grid with respect to b, so applying both in turn leaves
    // nothing.
    f.Filter(b, true);
    f.Filter(b, false);
    EXPECT_EQ(f.numberSource, 0u);

    bVolumeGrid other(3, 3, 3);
    bVolumeGrid kept = a;
    kept.AND(other); // other sizes: nothing changes
    EXPECT_EQ(listOf(kept), listOf(a));

    VoxelDifferenceList diff;
    // The difference holds voxels from both directions, (1, 1, 1) from a alone and (3, 3, 3) from
    // b alone, hence two entries. The key is the three indices written one after the other. a
    // itself is not changed: its count is still 2 before the replay below.
    a.substract(b, diff);
    ASSERT_EQ(diff.size(), 2);
    EXPECT_EQ(diff[0].first, "111");
    // Replaying an entry of an on voxel lists and counts it a second time.
    VoxelDifferenceList again{qMakePair(QString("222"), VoxelIndex(2, 2, 2))};
    a.updatevoxel(again);
    EXPECT_EQ(a.numberSource, 3u);
    EXPECT_EQ(a.activeVoxelList.count(VoxelIndex(2, 2, 2)), 2);
}

TEST(OccupancyGrid, MergeVolume_OverlapGrowsDisjointOrNegativeRefused)
{
    bVolumeGrid a(8, 4, 4);
    a.occupancy[0][0][0] = true;
    a.update();
    bVolumeGrid b(4, 4, 4);
    b.xOrigin = 6.0;
    b.occupancy[3][0][0] = true;
    b.update();
    VoxelIndex corner;
    // The corner is an index in b: its voxel (0, 3, 3) has its centre at x = 6, inside a, whose
    // centres run from 0 to 7.
    ASSERT_TRUE(a.isInterSected(b, corner));
    EXPECT_EQ(corner, VoxelIndex(0, 3, 3));
    ASSERT_TRUE(a.mergeVolume(b));
    // Together the grids run from x = 0 to x = 9, the last centre of b, which makes 10 voxels. The
    // origin stays because a already starts at the lower end.
    EXPECT_EQ(a.xsize, 10u);
    EXPECT_EQ(a.ysize, 4u);
    EXPECT_DOUBLE_EQ(a.xOrigin, 0.0);
    EXPECT_TRUE(a.occupancy[9][0][0]); // (3, 0, 0) + offsets (6, 0, 0)
    EXPECT_EQ(listOf(a), (std::vector<VoxelIndex>{{0, 0, 0}, {9, 0, 0}}));

    bVolumeGrid far(4, 4, 4);
    far.xOrigin = 20.0;
    bVolumeGrid c(8, 4, 4);
    // The centres of c end at x = 7 and those of far start at 20, so there is no overlap, and c
    // keeps its size.
    EXPECT_FALSE(c.mergeVolume(far));
    EXPECT_EQ(c.xsize, 8u);

    // Same first centre but longer: its voxels would land before index 0, so the merge is refused.
    bVolumeGrid longer(4, 6, 4);
    longer.occupancy[0][0][0] = true;
    longer.update();
    bVolumeGrid d(4, 4, 4);
    EXPECT_FALSE(d.mergeVolume(longer));
    EXPECT_EQ(d.ysize, 4u);
    EXPECT_EQ(d.numberSource, 0u);
}

TEST(OccupancyGrid, Components_CornerTouchingAndApart_OneOrTwoParts)
{
    // The two voxels share just a corner, and that is enough to count as connected. The single
    // part is cropped to the 2 x 2 x 2 box around them.
    bVolumeGrid joined = gridWith(5, {{1, 1, 1}, {2, 2, 2}});
    QList<bVolumeGrid> parts;
    joined.seperateUnconSource(parts);
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].xsize, 2u);
    bVolumeGrid island;
    // False means that there was nothing to separate. The island is still filled, here with both
    // voxels, so callers must go by the return value and not by whether the island is empty.
    EXPECT_FALSE(joined.removeIslandVolume(island));
    EXPECT_EQ(island.numberSource, 2u);

    bVolumeGrid apart = gridWith(5, {{1, 1, 1}, {3, 1, 1}});
    apart.xGridsize = 2.0;
    // The list is emptied so that the size checked below counts the parts of this call alone.
    parts.clear();
    apart.seperateUnconSource(parts);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].xsize, 1u);
    // Each part is cropped, and its origin moves by index times voxel size: 1 * 2.0 = 2.0 for the
    // first and 3 * 2.0 = 6.0 for the second.
    EXPECT_DOUBLE_EQ(parts[0].xOrigin, 2.0);
    EXPECT_DOUBLE_EQ(parts[1].xOrigin, 6.0);
    EXPECT_DOUBLE_EQ(parts[1].xGridsize, 2.0);
    // The island is the component found first in scan order, whatever its size, and the grid keeps
    // the rest.
    EXPECT_TRUE(apart.removeIslandVolume(island));
    EXPECT_EQ(listOf(island), (std::vector<VoxelIndex>{{1, 1, 1}}));
    EXPECT_EQ(listOf(apart), (std::vector<VoxelIndex>{{3, 1, 1}}));
}

TEST(OccupancyGrid, RemoveIsland_WideGrid_KeysNeverAlias)
{
    // With keys i * 1e6 + j * 1e3 + k, (0, 1, 0) and (0, 0, 1000) would share a key in a grid
    // 1001 voxels deep; each voxel must be visited by its own identity.
    bVolumeGrid g(1, 2, 1001);
    for (uint64_t k = 0; k < 1001; ++k)
        g.occupancy[0][0][k] = true;
    // This voxel touches the start of the column along k, so there is one component of 1001 + 1 =
    // 1002 voxels. If two keys fell together, one voxel would go missing and the count would be
    // 1001.
    g.occupancy[0][1][0] = true;
    g.update();
    bVolumeGrid island;
    EXPECT_FALSE(g.removeIslandVolume(island));
    EXPECT_EQ(island.numberSource, 1002u);
    EXPECT_TRUE(island.occupancy[0][0][1000]);
    EXPECT_TRUE(island.occupancy[0][1][0]);
}

TEST(OccupancyGrid, Resampling_RefineAndDecimate)
{
    bVolumeGrid g = gridWith(2, {{1, 1, 1}});
    // Each voxel splits into eight, so (1, 1, 1) covers the indices 2 and 3 on each axis. Index 1
    // belongs to the old voxel 0, which is why (1, 3, 2) is off. The count is brought up to date,
    // but the list still holds the old index.
    g.refineVolume();
    EXPECT_EQ(g.xsize, 4u);
    EXPECT_EQ(g.numberSource, 8u);
    EXPECT_DOUBLE_EQ(g.xGridsize, 0.5);
    EXPECT_TRUE(g.occupancy[2][3][2]);
    EXPECT_FALSE(g.occupancy[1][3][2]);
    EXPECT_EQ(listOf(g), (std::vector<VoxelIndex>{{1, 1, 1}})); // kept until update

    bVolumeGrid d(3, 3, 3);
    d.occupancy[2][2][2] = true;  // the only child of coarse voxel (1, 1, 1)
    d.occupancy[0][0][0] = d.occupancy[1][0][0] = true; // two children: off
    d.occupancy[0][2][0] = d.occupancy[1][2][0] = d.occupancy[0][2][1] = true; // three: on
    // These three lie in the block i 0 to 1, j 2 to 3, k 0 to 1, which becomes coarse voxel (0, 1,
    // 0). A block at the edge may have fewer children inside the grid, but it still needs as many
    // on: the single child of (1, 1, 1) is not enough.
    d.decimateVolume();
    // An odd size rounds up, so 3 becomes 2. Unlike refineVolume(), this call rebuilds the list as
    // well.
    EXPECT_EQ(d.xsize, 2u);
    EXPECT_EQ(listOf(d), (std::vector<VoxelIndex>{{0, 1, 0}}));
    EXPECT_DOUBLE_EQ(d.xGridsize, 2.0);
    // The first coarse centre lies midway between the old centres 0 and 1.
    EXPECT_DOUBLE_EQ(d.xOrigin, 0.5);
}

TEST(OccupancyGrid, GenerateWithSurface_BoxSizesAndBadVoxelSize)
{
    IA3D::mesh box;
    // Just the ranges are set, since the grid is sized from them and not from the points.
    box.x_range = {0.0, 10.0};
    box.y_range = {-2.0, 2.0};
    box.z_range = {1.0, 3.5};
    bVolumeGrid g;
    // A voxel size of zero on any one axis would make the count infinite. Here it is the z size,
    // and the grid keeps its size of 0.
    EXPECT_FALSE(g.generateVolumeGridwithSurface(box, 1.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(g.xsize, 0u);
    ASSERT_TRUE(g.generateVolumeGridwithSurface(box, 1.0f, 1.0f, 1.0f, 0.0f));
    // Each count is the extent over the voxel size, rounded up: 10, 4, and 2.5 becomes 3. That
    // makes 10 * 4 * 3 = 120 voxels.
    EXPECT_EQ(g.xsize, 10u);
    EXPECT_EQ(g.ysize, 4u);
    EXPECT_EQ(g.zsize, 3u);
    EXPECT_DOUBLE_EQ(g.yOrigin, -2.0);
    EXPECT_EQ(g.numberSource, 120u); // no points: every voxel on
}

TEST(ValuedGrid, Update_RatioOfPreviousMaximumAndKeepStrongest)
{
    fVolumeGrid g(2, 2, 1);
    g.values[0][0][0] = 4.0;
    g.values[0][1][0] = -1.0;
    g.values[1][0][0] = 1.0;
    g.values[1][1][0] = 2.0;
    g.update(0.5); // maxValue 0: threshold 0
    EXPECT_EQ(g.numberSource, 3u);
    // The negative value is not just left out of the list but set to zero, and that zero counts
    // towards minValue.
    EXPECT_EQ(g.values[0][1][0], 0.0);
    EXPECT_DOUBLE_EQ(g.minValue, 0.0);
    EXPECT_DOUBLE_EQ(g.maxValue, 4.0);
    for (auto& row : g.values)
        for (auto& col : row)
            for (double& v : col)
                v *= 2.0;
    // The values are now 8, 0, 2 and 4, while maxValue still holds the 4.0 of the last update, so
    // the threshold is 0.5 * 4. The value 2 is not above it and drops out, leaving 8 + 4 = 12.
    g.update(0.5); // threshold 2, half of the previous maximum
    EXPECT_EQ(listOf(g), (std::vector<VoxelIndex>{{0, 0, 0}, {1, 1, 0}}));
    EXPECT_DOUBLE_EQ(g.sumValue, 12.0);

    // The int argument selects another overload, which keeps that many of the strongest voxels; a
    // double would be taken as a ratio. The 4 is zeroed, and minValue now covers the kept voxel
    // alone.
    g.update(1);
    EXPECT_EQ(listOf(g), (std::vector<VoxelIndex>{{0, 0, 0}}));
    EXPECT_EQ(g.values[1][1][0], 0.0);
    EXPECT_DOUBLE_EQ(g.minValue, 8.0);
}

TEST(ValuedGrid, GenerateWithinRange_CountsCentresAndFailures)
{
    IA3D::mesh none;
    fVolumeGrid g;
    // The first centre is the lower end rounded towards zero: -3.2 gives -3 and 0.5 gives 0. Along
    // x nine centres run from -3 to 5, along y five run from 0 to 4.
    ASSERT_TRUE(g.generateVolumeGridwithinRange({{-3.2, 5.7}, {0.5, 5.7}, {0.0, 2.0}}, none, 1.0f, 0.0f, 0.0f, 1.0));
    EXPECT_EQ(g.xsize, 9u);
    EXPECT_DOUBLE_EQ(g.getGridCenter(0, 0, 0).x, -3.0);
    EXPECT_DOUBLE_EQ(g.getGridCenter(8, 0, 0).x, 5.0);
    EXPECT_EQ(g.ysize, 5u);
    EXPECT_DOUBLE_EQ(g.getGridCenter(0, 0, 0).y, 0.0);
    // The mesh is empty, so no surface limits the grid and each voxel is active.
    EXPECT_EQ(g.numberSource, g.xsize * g.ysize * g.zsize);

    // Failures leave the grid exactly as it was, dimensions included.
    const fVolumeGrid before(g);
    // Three ways to fail: a voxel size of zero, two ranges where three are needed, and a range
    // from 0.2 to 0.7 that leaves no voxel on x. The checks have to come before the first write to
    // the grid, or the comparison below would fail.
    EXPECT_FALSE(g.generateVolumeGridwithinRange({{0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}}, none, 0.0f, 0.0f, 0.0f, 1.0));
    EXPECT_FALSE(g.generateVolumeGridwithinRange({{0.0, 1.0}, {0.0, 1.0}}, none, 1.0f, 0.0f, 0.0f, 1.0));
    EXPECT_FALSE(g.generateVolumeGridwithinRange({{0.2, 0.7}, {0.0, 3.0}, {0.0, 3.0}}, none, 1.0f, 0.0f, 0.0f, 1.0));
    expectSameGrid(g, before);
}

TEST(ValuedGrid, GenerateWithinSurface_VoxelsInsideTheEllipsoid)
{
    const IA3D::mesh::_Point centre(0.0, 0.0, 0.0);
    IA3D::mesh body = meshfixtures::ellipsoid(10.0, 8.0, 6.0, 24, 48, centre);
    fVolumeGrid g;
    ASSERT_TRUE(g.generateVolumeGridwithinSurface(body, 1.0f, 0.0f, 0.0f, 1.0));
    ASSERT_GT(g.numberSource, 0u);
    // Every active centre lies inside the ellipsoid (up to its facets), the volume roughly so.
    for (const IA3D::mesh::_Point& p : g.getActiveVoxelCenters()) {
        // This is the ellipsoid's equation with the squared half axes 100, 64 and 36: below 1 is
        // inside, and 0.05 is allowed on top.
        const double r = (p.x * p.x) / 100.0 + (p.y * p.y) / 64.0 + (p.z * p.z) / 36.0;
        EXPECT_LT(r, 1.05);
    }
    // The voxels have unit size, so their count can be compared with the volume directly: about
    // 2011, give or take 302.
    const double volume = 4.0 / 3.0 * M_PI * 10.0 * 8.0 * 6.0;
    EXPECT_NEAR(double(g.numberSource), volume, 0.15 * volume);
}

TEST(ValuedGrid, RefineConvolveAndShrink)
{
    fVolumeGrid g(2, 2, 2);
    g.values[1][1][1] = 8.0;
    g.update(0.0);
    g.refineVolume();
    EXPECT_EQ(g.xsize, 4u);
    EXPECT_DOUBLE_EQ(g.xGridsize, 0.5);
    // The first fine centre lies a quarter of the old voxel size before the old one: 0 - 0.25.
    EXPECT_DOUBLE_EQ(g.xOrigin, -0.25);
    // The value is shared out among the eight children, 8.0 / 8 = 1.0 each, so the total stays the
    // same.
    EXPECT_DOUBLE_EQ(g.values[3][2][3], 1.0);
    EXPECT_EQ(g.numberSource, 8u);

    fVolumeGrid c(3, 3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                c.values[i][j][k] = 1.0;
    c.update(0.0);
    fVolumeGrid kernel(3, 3, 3);
    kernel.values[1][1][1] = 2.0;
    kernel.values[0][1][1] = 1.0;
    // In the middle the sum is 2 * 1 + 1 * 1 = 3, which is then scaled back to the old maximum of
    // 1. Border voxels, where the kernel does not fit, become 0.
    c.convolve(kernel);
    EXPECT_DOUBLE_EQ(c.values[1][1][1], 1.0); // rescaled to the previous maximum
    EXPECT_DOUBLE_EQ(c.values[0][0][0], 0.0);
    // maxValue keeps the 3 from before the scaling. A following update by ratio would take its
    // threshold from this 3 and not from the largest stored value.
    EXPECT_DOUBLE_EQ(c.maxValue, 3.0);

    fVolumeGrid zero(3, 3, 3);
    // With no value above zero there is nothing to shrink to, yet the grid keeps one voxel on each
    // axis.
    zero.shrinkSize(0.5f);
    EXPECT_EQ(zero.xsize, 1u);
    EXPECT_EQ(zero.zsize, 1u);
}

TEST(ValuedGrid, ActiveCentresDataAndRoi)
{
    fVolumeGrid g(3, 3, 3);
    g.values[2][1][1] = 1.0; // C + (1, 0, 0)
    g.values[0][0][0] = 2.0;
    g.update(0.0);
    // The angle turns the reported centres about the grid's middle C = (1, 1, 1) without moving
    // any values, so no new update() is needed.
    g.zAngle = M_PI / 2;
    const std::vector<IA3D::mesh::_Point> centres = g.getActiveVoxelCenters();
    ASSERT_EQ(centres.size(), 2u);
    // Index 1 is the voxel (2, 1, 1), since (0, 0, 0) comes first in the list.
    EXPECT_NEAR(centres[1].x, 1.0, 1e-6); // C + (0, 1, 0)
    EXPECT_NEAR(centres[1].y, 2.0, 1e-6);
    EXPECT_NEAR(centres[1].z, 1.0, 1e-6);

    // The data follow the order of the active list, so the 2.0 of voxel (0, 0, 0) comes first.
    // Values written back must use the same order.
    VTNT::Vector<float> data = g.getActiveVoxelData();
    ASSERT_EQ(data.dim(), 2);
    EXPECT_FLOAT_EQ(data[0], 2.0f);
    // The length must equal the number of active voxels, two here. A shorter vector is refused
    // before any value is written.
    VTNT::Vector<float> shorter(1);
    EXPECT_FALSE(g.setActiveVoxelData(shorter));
    EXPECT_EQ(g.values[0][0][0], 2.0);

    // The angle goes back to zero so that the region lines up with the voxels. The box reaches
    // half a voxel around the origin and so holds just the centre of (0, 0, 0).
    g.zAngle = 0.0;
    EXPECT_TRUE(g.set3DROI({{-0.5, 0.5}, {-0.5, 0.5}, {-0.5, 0.5}}));
    EXPECT_EQ(listOf(g), (std::vector<VoxelIndex>{{0, 0, 0}}));
}

TEST(MergedSource, ConstructionMergeAndGuards)
{
    _Xsource a;
    // A new record starts with a 5 x 5 x 5 grid that has a single voxel of value 1 in its middle.
    EXPECT_EQ(a.grid.xsize, 5u);
    EXPECT_EQ(listOf(a.grid), (std::vector<VoxelIndex>{{2, 2, 2}}));
    EXPECT_DOUBLE_EQ(a.grid.values[2][2][2], 1.0);

    _Xsource b;
    a.strength = 2.0;
    b.strength = 4.0;
    // An element must not come before itself: std::sort requires a strict order, and a comparison
    // with >= would break it.
    EXPECT_FALSE(DescendingXs(b, b));
    a.valueList1 = {{1.0, 2.0}};
    a.valueList2 = {{3.0, 4.0}};
    a.samplePoints = {{IA3D::mesh::_Point(1, 0, 0), IA3D::mesh::_Point(2, 0, 0)}};
    a.sampleNormals = {{IA3D::mesh::_Vector(), IA3D::mesh::_Vector()}};
    b.valueList1 = {{5.0}};
    b.samplePoints = {{IA3D::mesh::_Point(9, 0, 0)}};
    b.sampleNormals = {{IA3D::mesh::_Vector()}};
    a.mergePartner = &b;
    a.doMerge(b);
    // Each record has one voxel, so the weighted mean is (2 * 1 + 4 * 1) / 2 = 3, and half of it
    // is 1.5.
    EXPECT_DOUBLE_EQ(a.strength, 1.5); // half the count-weighted mean
    EXPECT_EQ(a.mergePartner, nullptr);
    // The sample points of b are appended to those of a, but its value 5.0 is not: the list is
    // padded with 0.0 to stay as long as the point list.
    EXPECT_EQ(a.valueList1[0], (std::vector<double>{1.0, 2.0, 0.0}));
    ASSERT_EQ(a.samplePoints[0].size(), 3u);
    EXPECT_DOUBLE_EQ(a.samplePoints[0][2].x, 9.0);

    // Records without voxels: strengths stay finite.
    _Xsource c, d;
    // With both counts at zero the weights add up to nothing, and a plain weighted mean would
    // divide 0 by 0. The strength of c is kept instead, and decimate() must leave it alone too.
    c.grid.numberSource = 0;
    d.grid.numberSource = 0;
    c.strength = 3.0;
    d.strength = 1.0;
    c.doMerge(d);
    EXPECT_DOUBLE_EQ(c.strength, 3.0);
    c.decimate();
    EXPECT_DOUBLE_EQ(c.strength, 3.0);

    const _Xsource copy(a);
    EXPECT_EQ(copy.mergePartner, nullptr);
    EXPECT_TRUE(copy.valueList4.empty());
    EXPECT_EQ(copy.samplePoints[0].size(), 3u);
}
