// The source volume's box, voxel arrays handed over by a caller, slice voxels, the opacity ramp
// and loads running beside a drawing thread's tries.

#include "hxcore/scene3d/C3DVolume.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

std::vector<C3DVolume::Voxel> twoVoxels()
{
    // Fields run x, y, z, id, intensity. The expected boxes, ranges and slices in several tests
    // below are worked out from the centres (0,0,0) and (4,2,6) and the intensities -1 and 3.
    return {{0, 0, 0, 500, -1.0f}, {4, 2, 6, 501, 3.0f}};
}

} // namespace

TEST(Scene3DVolume, BoundingBox_CentresWidenedByHalfTheVoxelSize)
{
    C3DVolume volume(QStringLiteral("v"));
    volume.setVoxels(twoVoxels(), 2.0f);
    Coord3d lo, hi;
    // Half of the voxel size 2 is 1, so centres from (0,0,0) to (4,2,6) give a box from (-1,-1,-1)
    // to (5,3,7).
    volume.getBBox(lo, hi);
    EXPECT_DOUBLE_EQ(lo.x, -1.0);
    EXPECT_DOUBLE_EQ(lo.z, -1.0);
    EXPECT_DOUBLE_EQ(hi.x, 5.0);
    EXPECT_DOUBLE_EQ(hi.y, 3.0);
    EXPECT_DOUBLE_EQ(hi.z, 7.0);
    // The transformation is not applied to a volume's box.
    volume.translate(Vec3f(100, 0, 0));
    // With the shift applied the upper x would be 105; it has to stay 5.
    Coord3d tlo, thi;
    volume.getTransformedBBox(tlo, thi);
    EXPECT_DOUBLE_EQ(thi.x, 5.0);
    // A copy carries the box; clearing keeps it.
    C3DVolume copy(volume);
    copy.getBBox(lo, hi);
    EXPECT_DOUBLE_EQ(hi.z, 7.0);
}

TEST(Scene3DVolume, LoadVoxelData_KeepsIdsAndTheGivenRangeAndRefusesEmptyInput)
{
    C3DVolume volume(QStringLiteral("v"));
    const std::vector<C3DVolume::Voxel> voxels = twoVoxels();
    // A count of zero, a voxel size of zero and a null array are each refused, and the volume
    // stays invalid.
    EXPECT_FALSE(volume.loadVoxelData(1.0f, 0, voxels.data(), 0, 1));
    EXPECT_FALSE(volume.loadVoxelData(0.0f, 2, voxels.data(), 0, 1));
    EXPECT_FALSE(volume.loadVoxelData(1.0f, 2, nullptr, 0, 1));
    EXPECT_FALSE(volume.isValid());
    volume.selectVoxel(500);
    ASSERT_TRUE(volume.loadVoxelData(1.0f, 2, voxels.data(), -5.0f, 10.0f));
    EXPECT_EQ(volume.getNumberOfSelectedVoxels(), 0) << "a load empties the selection";
    EXPECT_NE(volume.getVoxel(501), nullptr);
    // The given range of -5 to 10 is wider than the data's -1 to 3, so these two checks tell a
    // range taken from the caller from one computed over the voxels.
    EXPECT_FLOAT_EQ(volume.getAttribMinValue(), -5.0f);
    EXPECT_FLOAT_EQ(volume.getAttribMaxValue(), 10.0f);
    EXPECT_EQ(volume.getSegmentedVoxelCount(), 2) << "thresholding at the smallest intensity";
    // A plain sum would be -1 + 3 = 2; the expected 3 leaves the negative voxel out.
    EXPECT_FLOAT_EQ(volume.getTotalFluxForSelectedVoxels(false), 3.0f);
    EXPECT_DOUBLE_EQ(volume.getColorPalette()->GetImageMin(), 0.5) << "5 % of the given maximum";
    EXPECT_DOUBLE_EQ(volume.getColorPalette()->GetImageMax(), 10.0);
}

TEST(Scene3DVolume, AllDefaultThreshold_ZeroOrSmallestThreshold_PaletteFromFivePercentOfTheMaximum_SelectionKept)
{
    const std::vector<C3DVolume::Voxel> voxels = {
        {0, 0, 0, 700, -2.0f}, {1, 0, 0, 701, 10.0f}, {2, 0, 0, 702, 50.0f}, {3, 0, 0, 703, 200.0f}};
    C3DVolume volume(QStringLiteral("v"));
    volume.setVoxels(voxels, 1.0f);
    volume.getColorPalette()->SetImageMinMax(-2.0, 200.0);
    // Starts from a state that both cases have to change: at 60 just the voxel of 200 is
    // segmented.
    volume.setThreshold(60.0f);
    volume.segmentByThreshold(60.0);
    ASSERT_EQ(volume.getSegmentedVoxelCount(), 1);
    volume.selectVoxel(702);
    // At threshold 0 the voxel of -2 drops out and 10, 50 and 200 remain; at the smallest
    // intensity, -2, the four voxels are segmented.
    struct Case {
        bool bZero;
        float fThreshold;
        int nSegmented;
    } cases[] = {{true, 0.0f, 3}, {false, -2.0f, 4}};
    for (const Case& c : cases) {
        // The flag is cleared in each round, so finding it set afterwards is the work of this
        // round's call. The palette minimum is 5 % of 200, hence 10 whichever threshold is chosen.
        volume.getColorPalette()->setMinExplicit(false);
        volume.setAllDefaultThreshold(c.bZero);
        EXPECT_FLOAT_EQ(volume.getThreshold(), c.fThreshold) << c.bZero;
        EXPECT_EQ(volume.getSegmentedVoxelCount(), c.nSegmented) << c.bZero;
        EXPECT_DOUBLE_EQ(volume.getColorPalette()->GetImageMin(), 10.0) << c.bZero;
        EXPECT_DOUBLE_EQ(volume.getColorPalette()->GetImageMax(), 200.0) << c.bZero;
        EXPECT_TRUE(volume.getColorPalette()->isMinExplicit());
        EXPECT_EQ(volume.getSelectedVoxelIDList(), QList<long long>{702}) << "the selection stays";
    }
}

TEST(Scene3DVolume, SliceVoxels_WithinHalfAVoxelOfThePlane)
{
    C3DVolume volume(QStringLiteral("v"));
    volume.setVoxels(twoVoxels(), 2.0f);
    double* x = nullptr;
    double* v = nullptr;
    // Starts at a wrong count, so the 1 below must have been written by the call.
    unsigned long n = 9;
    double plane[4] = {0, 0, 1, 5.0}; // the voxel at z = 6 is half a voxel (1) away
    // Null is passed for the coordinates that are not wanted. The voxel at z = 0 lies 5 away from
    // the plane z = 5 and is left out.
    volume.getSliceVoxelData(plane, &x, nullptr, nullptr, &v, n, 0.0f);
    EXPECT_EQ(n, 1u) << "a centre exactly half a voxel away is met";
    ASSERT_NE(x, nullptr);
    EXPECT_DOUBLE_EQ(x[0], 4.0);
    EXPECT_DOUBLE_EQ(v[0], 3.0);
    double far[4] = {0, 0, 1, 50.0};
    volume.getSliceVoxelData(far, &x, nullptr, nullptr, &v, n, 0.0f);
    EXPECT_EQ(n, 0u);
    // The arrays come from the call but belong to the caller, who releases them with free. The
    // second call gets the same pointers, so they are released once, after it.
    std::free(x);
    std::free(v);
}

TEST(Scene3DVolume, OpacityRamp_RisesOverTheGivenFractionOfTheRange)
{
    C3DVolume volume(QStringLiteral("v"));
    volume.setVoxels({{0, 0, 0, 1, 0.0f}, {1, 0, 0, 2, 10.0f}}, 1.0f);
    volume.setThresholdTransfer(true);
    volume.setThreshold(0.0f);
    // Half of the range 0 to 10 makes a ramp 5 wide starting at 0: 2.5 / 5 gives 0.5, 7 is past
    // its end and stays at 1, and -1 below the threshold answers a negative opacity.
    volume.setOpacityRamp(0.5f);
    EXPECT_FLOAT_EQ(volume.transferIntensityToOpacity(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(volume.transferIntensityToOpacity(2.5f), 0.5f);
    EXPECT_FLOAT_EQ(volume.transferIntensityToOpacity(7.0f), 1.0f);
    EXPECT_LT(volume.transferIntensityToOpacity(-1.0f), 0.0f);
    C3DVolume flat(QStringLiteral("flat"));
    // A single voxel gives a range of zero width, which a ramp could not divide by; without
    // thresholding the answer is full opacity.
    flat.setVoxels({{0, 0, 0, 1, 4.0f}}, 1.0f);
    flat.setThresholdTransfer(false);
    EXPECT_FLOAT_EQ(flat.transferIntensityToOpacity(4.0f), 1.0f);
}

TEST(Scene3DVolume, Loads_OnAWorkerWhileTheGuiTriesToDraw)
{
    // render(GLenum) only tries the lock; with no GL context it is called with the volume hidden,
    // so it returns before any GL call. The point is that loads and tries never deadlock and the
    // sanitizers see no race on the voxels.
    C3DVolume volume(QStringLiteral("v"));
    volume.show(false);
    std::atomic<bool> bDone{false};
    std::thread worker([&] {
        std::vector<C3DVolume::Voxel> voxels(200);
        for (int round = 0; round < 50; ++round) {
            for (size_t i = 0; i < voxels.size(); ++i)
                voxels[i] = C3DVolume::Voxel{float(i), 0, 0, static_cast<long long>(i), float(round)};
            volume.loadVoxelData(1.0f, voxels.size(), voxels.data(), 0.0f, float(round));
        }
        // Set after the last load, so the drawing loop keeps trying through all 50 rounds. It is
        // atomic because both threads use it.
        bDone = true;
    });
    while (!bDone)
        volume.render(GLenum(0x1C00));
    // The voxels are read after the join, when no load can still replace them.
    worker.join();
    EXPECT_EQ(volume.voxels().size(), 200u);
}

TEST(Scene3DVolume, NewVolume_RedSpritesAndColourTablesOutsideTheListAreRed)
{
    C3DVolume volume(QStringLiteral("v"));
    EXPECT_EQ(volume.getColorTable(), 1);
    EXPECT_EQ(volume.getColorPalette()->colorTableType(), HXS_CT_RED);
    EXPECT_EQ(volume.getColorPalette()->reversed(), 0);
    EXPECT_EQ(volume.getColorPalette()->logScale(), 0);
    EXPECT_EQ(volume.getVoxelStyle(), 3) << "textured sprites";
    // Indices 13 and -1 fall outside the list and get the red table, yet getColorTable still
    // answers the number that was passed in.
    const struct {
        int index;
        HXS_COLORTABLE_TYPES type;
    } cases[] = {{0, HXS_CT_GRAYS}, {11, HXS_CT_RAINBOW}, {12, HXS_CT_JET}, {13, HXS_CT_RED}, {-1, HXS_CT_RED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        volume.setColorTable(c.index, 0.0f, 1.0f);
        EXPECT_EQ(volume.getColorTable(), c.index) << "the index is kept as given";
        EXPECT_EQ(volume.getColorPalette()->colorTableType(), c.type);
    }
}

TEST(Scene3DVolume, ThresholdAndThresholding_EmptyTheSelectionAndSegmentAgain_CopyHasNoSelection)
{
    C3DVolume volume(QStringLiteral("v"));
    const std::vector<C3DVolume::Voxel> voxels = {{0, 0, 0, 600, 1.0f}, {1, 0, 0, 601, 2.0f}, {2, 0, 0, 602, 3.0f}};
    ASSERT_TRUE(volume.loadVoxelData(1.0f, 3, voxels.data(), 1.0f, 3.0f));
    ASSERT_EQ(volume.getSegmentedVoxelCount(), 3);

    // The selection is refilled before each change below, because a count of 0 would prove nothing
    // if it were empty already.
    volume.addToVoxelSelection(602);
    volume.setThreshold(2.5f);
    EXPECT_EQ(volume.getNumberOfSelectedVoxels(), 0);
    EXPECT_EQ(volume.getSegmentedVoxelCount(), 1) << "only the voxel at 3 is at or above 2.5";

    volume.addToVoxelSelection(602);
    volume.setThresholdTransfer(false);
    EXPECT_EQ(volume.getNumberOfSelectedVoxels(), 0);
    EXPECT_EQ(volume.getSegmentedVoxelCount(), 3) << "without thresholding every voxel is shown";
    // The threshold of 2.5 outlives the time without thresholding and applies again at once.
    volume.setThresholdTransfer(true);
    EXPECT_EQ(volume.getSegmentedVoxelCount(), 1);

    volume.addToVoxelSelection(602);
    // Copying carries the segmentation along but not the selection, both by constructor and by
    // assignment.
    const C3DVolume copy(volume);
    EXPECT_EQ(copy.getNumberOfSelectedVoxels(), 0);
    EXPECT_EQ(copy.getSegmentedVoxelCount(), 1);
    C3DVolume assigned(QStringLiteral("w"));
    assigned = volume;
    EXPECT_EQ(assigned.getNumberOfSelectedVoxels(), 0);
    EXPECT_EQ(volume.getNumberOfSelectedVoxels(), 1) << "the source keeps its own";
}
