// The empty-space bookkeeping of the volume pass from tables: the brick ranges against a plain
// search of every brick's neighbourhood, the emptiness rule at the edges of a transfer function's
// clear run, the window columns of each slice for a block with one occupied brick, and whether a
// table can light any fragment.

#include "rendering/VolumeOccupancy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

using namespace volumeoccupancy;

TEST(VolumeOccupancy, BrickRanges_EqualTheExtremesWithinTheMarginOfEachBrick)
{
    const int size[3] = {19, 13, 10};
    std::vector<unsigned char> v(size_t(size[0]) * size[1] * size[2]);
    unsigned state = 12345;
    for (auto& x : v) {
        state = state * 1103515245u + 12345u;
        x = static_cast<unsigned char>((state >> 16) & 0xff);
    }
    const BrickRanges r = brickRanges(v.data(), size);
    ASSERT_EQ(r.bricks[0], brickCount(19));
    ASSERT_EQ(r.bricks[1], brickCount(13));
    ASSERT_EQ(r.bricks[2], brickCount(10));
    ASSERT_EQ(r.low.size(), size_t(r.bricks[0] * r.bricks[1] * r.bricks[2]));
    for (int k = 0; k < r.bricks[2]; ++k)
        for (int j = 0; j < r.bricks[1]; ++j)
            for (int i = 0; i < r.bricks[0]; ++i) {
                int lo = 255, hi = 0;
                for (int z = std::max(0, k * kBrick - kMargin); z <= std::min(size[2] - 1, k * kBrick + kBrick - 1 + kMargin); ++z)
                    for (int y = std::max(0, j * kBrick - kMargin); y <= std::min(size[1] - 1, j * kBrick + kBrick - 1 + kMargin); ++y)
                        for (int x = std::max(0, i * kBrick - kMargin); x <= std::min(size[0] - 1, i * kBrick + kBrick - 1 + kMargin); ++x) {
                            const int value = v[size_t(x) + size_t(size[0]) * (size_t(y) + size_t(size[1]) * size_t(z))];
                            lo = std::min(lo, value);
                            hi = std::max(hi, value);
                        }
                const size_t n = (size_t(k) * size_t(r.bricks[1]) + size_t(j)) * size_t(r.bricks[0]) + size_t(i);
                EXPECT_EQ(r.low[n], lo) << i << "," << j << "," << k;
                EXPECT_EQ(r.high[n], hi) << i << "," << j << "," << k;
            }
    const int none[3] = {0, 4, 4};
    EXPECT_TRUE(brickRanges(v.data(), none).low.empty());
    EXPECT_TRUE(brickRanges(nullptr, size).low.empty());
}

TEST(VolumeOccupancy, Occupancy_EmptyOnlyWhenEveryEntryTheFilteredLookupReadsIsClear)
{
    // One brick of each range; the table is clear except at entry \a visible.
    struct Case {
        int low, high, visible;
        bool occupied;
    } const cases[] = {
        {60, 60, 60, true},   {60, 60, 59, true},  {60, 60, 61, true}, // a value reads its neighbours
        {60, 60, 58, false},  {60, 60, 62, false}, {10, 90, 50, true},
        {0, 0, 0, true},      {0, 3, 5, false},    {255, 255, 255, true},
        {250, 255, 248, false}, {250, 255, 249, true},
    };
    for (const Case& c : cases) {
        BrickRanges r;
        r.voxels[0] = r.voxels[1] = r.voxels[2] = kBrick;
        r.bricks[0] = r.bricks[1] = r.bricks[2] = 1;
        r.low = {static_cast<unsigned char>(c.low)};
        r.high = {static_cast<unsigned char>(c.high)};
        std::vector<unsigned char> table(1024, 200);
        for (int i = 0; i < 256; ++i)
            table[size_t(4 * i + 3)] = i == c.visible ? 1 : 0;
        const std::vector<bool> bricks = occupancy(r, table.data());
        ASSERT_EQ(bricks.size(), 1u);
        EXPECT_EQ(bricks[0], c.occupied) << c.low << ".." << c.high << " visible at " << c.visible;
    }
}

TEST(VolumeOccupancy, SliceRows_OnlyTheOccupiedBricksRowsAndColumnsWithAPixelToSpare)
{
    // A block of 4 × 4 × 4 bricks, 1 mm voxels, from −16 to 16 mm on every axis, seen down −z in
    // a 128-pixel window of −32..32 mm: 2 pixels a millimetre.
    BrickRanges r;
    const int n = 4 * kBrick;
    for (int a = 0; a < 3; ++a) {
        r.voxels[a] = n;
        r.bricks[a] = 4;
    }
    r.low.assign(64, 0);
    r.high.assign(64, 0);
    std::vector<bool> occupied(64, false);
    occupied[size_t(1 + 4 * (2 + 4 * 3))] = true; // brick x 1, y 2, z 3
    TextureFrame frame{{-16, -16, -16}, {{double(n), 0, 0}, {0, double(n), 0}, {0, 0, double(n)}}};
    WindowProjection projection{};
    for (int k = 0; k < 4; ++k)
        projection.modelView[5 * k] = 1;
    projection.projection[0] = projection.projection[5] = 1.0 / 32;
    projection.projection[10] = -1.0 / 100;
    projection.projection[15] = 1;
    projection.viewport[2] = projection.viewport[3] = 128;
    // Slices down the view (−z), one every 2 mm from the far end.
    const double view[3] = {0, 0, -1};
    std::vector<double> planes;
    for (double z = -15; z < 16; z += 2)
        planes.push_back(-z);
    WindowRows rows;
    ASSERT_TRUE(sliceRows(r, occupied, frame, view, planes, projection, rows));
    ASSERT_EQ(rows.rows, 128 / kRowPixels);
    ASSERT_EQ(rows.slices, planes.size());
    // The brick spans x −8..0 mm (pixels 48..64), y 0..8 mm (64..80), z 8..16 mm.
    const int firstRow = (64 - 1) / kRowPixels, lastRow = (80 + 1) / kRowPixels;
    for (int row = 0; row < rows.rows; ++row)
        for (size_t s = 0; s < rows.slices; ++s) {
            const double z = -planes[s];
            const bool cuts = z >= 8 && z <= 16;
            const size_t k = size_t(row) * rows.slices + s;
            if (cuts && row >= firstRow && row <= lastRow) {
                EXPECT_EQ(rows.first[k], 47) << row << " " << z;
                EXPECT_EQ(rows.last[k], 65) << row << " " << z;
            } else {
                EXPECT_GT(rows.first[k], rows.last[k]) << row << " " << z;
            }
        }
    // A corner behind the eye of a perspective projection: no rows, the slices are drawn whole.
    projection.projection[11] = -1;
    projection.projection[15] = 0;
    projection.modelView[14] = -10; // the eye 10 mm in front of the box's centre, inside it
    EXPECT_FALSE(sliceRows(r, occupied, frame, view, planes, projection, rows));
    EXPECT_TRUE(rows.first.empty());
}

TEST(VolumeOccupancy, TableCanLight_OnlyWhenAnEntryPassesTheThreshold)
{
    struct Case {
        int nEntry;   ///< the only entry with an opacity
        int nOpacity; ///< its opacity
        double dThreshold;
        bool bCanLight;
    };
    const Case cases[] = {
        {200, 76, volumeoccupancy::kFastLightingOpacity, false}, {200, 77, volumeoccupancy::kFastLightingOpacity, true},
        {0, 77, volumeoccupancy::kFastLightingOpacity, true},    {255, 255, volumeoccupancy::kFastLightingOpacity, true},
        {17, 2, volumeoccupancy::kLightingOpacity, false},       {17, 3, volumeoccupancy::kLightingOpacity, true},
        {255, 3, volumeoccupancy::kLightingOpacity, true},       {40, 0, volumeoccupancy::kLightingOpacity, false},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> table(1024, 255);
        for (int i = 0; i < 256; ++i)
            table[size_t(4 * i + 3)] = 0;
        table[size_t(4 * c.nEntry + 3)] = static_cast<unsigned char>(c.nOpacity);
        EXPECT_EQ(volumeoccupancy::tableCanLight(table.data(), c.dThreshold), c.bCanLight)
            << "entry " << c.nEntry << ", opacity " << c.nOpacity << ", threshold " << c.dThreshold;
    }
}
