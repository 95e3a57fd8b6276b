// The voxels the 3D scene's cropping box cuts off a volume, shared by the volume scripts (on the
// scene's volume and on their own volume) and by the multimodality volume processing.

#include "hxmeshvolume/volume/CropFaces.h"

#include "hxcore/view3d/C3DCroppingTool.h"

#include <gtest/gtest.h>

namespace {

SCroppingBoxOffset offsets(float low, float high)
{
    SCroppingBoxOffset o;
    for (Vec3f& v : o.aOffsets)
        v = Vec3f(0.0f, 0.0f, 0.0f);
    o.aOffsets[0] = Vec3f(low, low, low);
    o.aOffsets[6] = Vec3f(high, high, high);
    return o;
}

} // namespace

TEST(CropFaces, FaceVoxels_HalfExtentTimesOffsetOverSpacing)
{
    struct Case {
        float low, high;
        double spacing[3];
        long nLow[3], nHigh[3];
    };
    // A box from 0 to 40 on every axis: the half extent is 20.
    const Case cases[] = {
        {0.0f, 0.0f, {1.0, 1.0, 1.0}, {0, 0, 0}, {0, 0, 0}},
        {0.5f, 0.25f, {1.0, 2.0, 0.5}, {10, 5, 20}, {5, 2, 10}},
        {-0.5f, -1.0f, {1.0, 1.0, 1.0}, {10, 10, 10}, {20, 20, 20}},
        // An axis without a positive spacing loses nothing.
        {0.5f, 0.5f, {0.0, -1.0, 3.0}, {0, 0, 3}, {0, 0, 3}},
    };
    Coord3d lo, hi;
    hi.x = hi.y = hi.z = 40.0;
    for (const Case& c : cases) {
        long nLow[3], nHigh[3];
        hxmeshvolume::croppedFaceVoxels(offsets(c.low, c.high), lo, hi, c.spacing, nLow, nHigh);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(nLow[a], c.nLow[a]) << c.low << " axis " << a;
            EXPECT_EQ(nHigh[a], c.nHigh[a]) << c.high << " axis " << a;
        }
    }
}

TEST(CropFaces, Box_EndsRoundedDownToFourAndUpperEndNotNegative)
{
    struct Case {
        long nLow, nHigh, n;
        long first, last;
    };
    const Case cases[] = {
        {0, 0, 64, 0, 64},
        {5, 3, 64, 4, 60},
        {7, 9, 30, 4, 20},
        // More cut off than there is: the upper end stays 0, and the crop is refused by its users.
        {0, 70, 64, 0, 0},
    };
    for (const Case& c : cases) {
        const long nLow[3] = {c.nLow, c.nLow, c.nLow}, nHigh[3] = {c.nHigh, c.nHigh, c.nHigh};
        const long n[3] = {c.n, c.n, c.n};
        long box[6];
        hxmeshvolume::cropBoxFromFaces(nLow, nHigh, n, box);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(box[2 * a], c.first) << c.nLow << " " << c.nHigh << " " << c.n;
            EXPECT_EQ(box[2 * a + 1], c.last) << c.nLow << " " << c.nHigh << " " << c.n;
        }
    }
}
