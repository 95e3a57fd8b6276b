// The valued grid's median and Gaussian smoothing when memory runs out: each allocation they make
// (the result beside the grid, its rows and lines, the window's values, the kernel) fails in turn.
// Every failure answers false with the grid as it was; without a failure the smoothing goes
// through. This program's operator new is the one of hxtest/FailingAllocations.cpp.

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/volume/VolumeSmoothing.h"
#include "hxtest/FailingAllocations.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

TEST(GridSmoothingMemory, EachAllocationFailingInTurn_FalseWithTheGridAsItWas)
{
    const struct {
        const char* pszWhat;
        std::function<bool(fVolumeGrid&)> smooth;
    } rows[] = {{"median of width 3", [](fVolumeGrid& g) { return VolumeSmoothingMedian(g).process(3); }},
                {"Gaussian of width 5", [](fVolumeGrid& g) { return VolumeSmoothingGaussian(g).process(5); }}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        fVolumeGrid grid(9, 8, 7);
        for (size_t i = 0; i < 9; ++i)
            for (size_t j = 0; j < 8; ++j)
                for (size_t k = 0; k < 7; ++k)
                    grid.values[i][j][k] = double((i * 7 + j * 3 + k) % 5) + 1.0;
        grid.update(0.0);
        const fVolumeGrid before(grid);
        long nAllocations = 0;
        {
            fVolumeGrid counted(before);
            const hxtest::FailingAllocation none(1, std::numeric_limits<long>::max());
            ASSERT_TRUE(row.smooth(counted));
            nAllocations = none.seen();
        }
        ASSERT_GT(nAllocations, 0);
        for (long nth = 1; nth <= nAllocations; ++nth) {
            SCOPED_TRACE(nth);
            bool bSmoothed = true;
            {
                const hxtest::FailingAllocation failing(1, nth);
                EXPECT_NO_THROW(bSmoothed = row.smooth(grid));
                ASSERT_TRUE(failing.failed());
            }
            EXPECT_FALSE(bSmoothed);
            EXPECT_EQ(grid.values, before.values);
            EXPECT_EQ(grid.maxValue, before.maxValue);
        }
        // Memory enough: smoothed.
        EXPECT_TRUE(row.smooth(grid));
        EXPECT_NE(grid.values, before.values);
    }
}
