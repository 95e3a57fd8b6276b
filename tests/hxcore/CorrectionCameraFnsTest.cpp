// Saturation test, read-bias level, frame averages and re-binning of camera images.

#include "hxcore/corrections/HXSCameraImageFns.h"

#include "CorrectionTestSupport.h"

#include "hxformats/constants/PLConstants.h"

#include <gtest/gtest.h>

#include <memory>

using corrtest::at;
using corrtest::filledImage;
using corrtest::makeImage;

// Checks camera image functions on small synthetic frames whose results can be worked out by hand.
// The tests build their input with the corrtest helpers, call the function and compare its status
// or value with selected pixels. Success codes differ: the saturation test returns 0, the two
// averages return 1. The averages hand back a new image through a pointer reference and the caller
// must free it, while re-binning changes the image it is given.
TEST(IsImageSaturated, Level_Table_SaturatedFlagAndPercent)
{
    struct Case {
        const char* name;
        HXSDataTypes type;
        double fill;
        double peak;  // value of pixel (0, 0)
        int level;
        bool saturated;
        // Share of pixels at the full scale of the type, not at the given level: one pixel of four
        // at 255 gives 25, but a peak of 60000 with level 60000 sets the flag and still gives 0.
        float percent;
    };
    const Case cases[] = {
        {"8-bit, level 0 means 255, maximum 255", HXS_DT_UINT8, 10, 255, 0, true, 25.0f},
        {"8-bit, level 200, maximum 199", HXS_DT_UINT8, 10, 199, 200, false, 0.0f},
        {"16-bit, level 0 means 65535, maximum 1000", HXS_DT_UINT16, 10, 1000, 0, false, 0.0f},
        {"16-bit, level 0, full scale reached", HXS_DT_UINT16, 10, 65535, 0, true, 25.0f},
        {"16-bit, level 60000 reached", HXS_DT_UINT16, 10, 60000, 60000, true, 0.0f},
    };
    for (const Case& c : cases) {
        CILImage image = filledImage(c.type, 2, 2, c.fill);
        image.setValue(0L, 0L, c.peak);
        // Starts as the opposite of the expected flag, so a call that leaves the output unwritten
        // fails the check.
        bool saturated = !c.saturated;
        float percent = -1.0f;
        ASSERT_EQ(isImageSaturated(&image, &saturated, percent, c.level), 0) << c.name;
        EXPECT_EQ(saturated, c.saturated) << c.name;
        EXPECT_FLOAT_EQ(percent, c.percent) << c.name;
    }
}

TEST(IsImageSaturated, FloatImage_Status48OutputsUnchanged)
{
    // 70000 lies above the 16-bit full scale, so status 48 comes from the pixel type and not from
    // a low value.
    CILImage image = filledImage(HXS_DT_FLOAT, 2, 2, 70000);
    bool saturated = false;
    float percent = 7.0f;
    EXPECT_EQ(isImageSaturated(&image, &saturated, percent, 0), 48);
    EXPECT_FALSE(saturated);
    EXPECT_FLOAT_EQ(percent, 7.0f);
}

// With the argument 10, values 8 apart agree and values 16 apart do not. 100, 104 and 106 average
// 103.33, stored as 103; the outlier 300 leaves (100 + 104) / 2 = 102; without any agreeing pair
// the pixel becomes 0.
TEST(DarkChargeAverage, ThreeFrames_Table_OutlierDropped)
{
    struct Case {
        const char* name;
        double a, b, c;
        double expected;
    };
    const Case cases[] = {
        {"all agree", 100, 104, 106, 103},
        {"third is an outlier", 100, 104, 300, 102},
        {"only the middle agrees with both", 100, 108, 116, 108},
        {"no two agree", 100, 200, 300, 0},
    };
    for (const Case& c : cases) {
        CILImage a = filledImage(HXS_DT_UINT16, 2, 1, c.a);
        CILImage b = filledImage(HXS_DT_UINT16, 2, 1, c.b);
        CILImage d = filledImage(HXS_DT_UINT16, 2, 1, c.c);
        QList<CILImage*> frames{&a, &b, &d};
        CILImage* result = nullptr;
        ASSERT_EQ(HX_CalculateDarkChargeImageAverage(&frames, result, 10.0f), 1) << c.name;
        // The caller owns the new image; the smart pointer frees it at the end of each table row.
        std::unique_ptr<CILImage> owned(result);
        EXPECT_EQ(result->getDataType(), HXS_DT_UINT16);
        EXPECT_EQ(at(*result, 1, 0), c.expected) << c.name;
    }
}

TEST(FrameAverages, BadInput_Table_Status16)
{
    CILImage small = filledImage(HXS_DT_UINT16, 2, 2, 5);
    CILImage large = filledImage(HXS_DT_UINT16, 3, 2, 5);
    QList<CILImage*> empty;
    QList<CILImage*> mixed{&small, &large, &small};
    QList<CILImage*> two{&small, &small};
    CILImage* result = nullptr;
    EXPECT_EQ(HX_CalculateImageAverage(&empty, result), 16);
    EXPECT_EQ(HX_CalculateImageAverage(&mixed, result), 16);
    EXPECT_EQ(HX_CalculateDarkChargeImageAverage(&two, result, 10.0f), 16);
    EXPECT_EQ(HX_CalculateDarkChargeImageAverage(&mixed, result, 10.0f), 16);
    // Refused input leaves the pointer null, so there is nothing to free here.
    EXPECT_EQ(result, nullptr);
}

TEST(FrameAverages, ImageAverage_MeanOfFramesAsFloat)
{
    CILImage a = makeImage(HXS_DT_UINT16, 2, 1, {1, 10});
    CILImage b = makeImage(HXS_DT_UINT16, 2, 1, {2, 20});
    QList<CILImage*> frames{&a, &b};
    CILImage* result = nullptr;
    ASSERT_EQ(HX_CalculateImageAverage(&frames, result), 1);
    std::unique_ptr<CILImage> owned(result);
    EXPECT_EQ(result->getDataType(), HXS_DT_FLOAT);
    // The frames are 16-bit, but (1 + 2) / 2 = 1.5 keeps its half because the result is float.
    EXPECT_FLOAT_EQ(at(*result, 0, 0), 1.5f);
    EXPECT_FLOAT_EQ(at(*result, 1, 0), 15.0f);
}

TEST(ReadBiasLevel, Frame100_OnlyCentralWindowInsideLimitsCounts)
{
    // Rows and columns 10 to 90 hold 500; outside the window 9000 would pull the mean up, and one
    // pixel inside at the upper limit is left out.
    CILImage frame = filledImage(HXS_DT_UINT16, 100, 100, 9000);
    for (long y = 10; y <= 90; ++y)
        for (long x = 10; x <= 90; ++x)
            frame.setValue(y, x, 500.0);
    // The upper limit is exclusive. Were this one pixel of the 81 x 81 window counted, the mean
    // would be 500 + 1500 / 6561, about 500.23, and the comparison would fail.
    frame.setValue(50L, 50L, 2000.0);
    CPLClickInfo record;
    corrtest::addSection(record, PLConstants::CAMERAINFO_SECTION_KEY,
                         {"Read Bias Lower Limit=100", "Read Bias Upper Limit=2000"});
    EXPECT_FLOAT_EQ(HX_CalculateReadBiasLevel(&frame, &record, false), 500.0f);

    CPLClickInfo noCamera;
    EXPECT_FLOAT_EQ(HX_CalculateReadBiasLevel(&frame, &noCamera, false), 0.0f);
    EXPECT_FLOAT_EQ(HX_CalculateReadBiasLevel(nullptr, &record, false), 0.0f);
}

TEST(BinnImage, Resize_ExactRequestedSize)
{
    CILImage image = makeImage(HXS_DT_FLOAT, 3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    binnImage(&image, 5, 5);
    ASSERT_EQ(image.getWidth(), 5);
    ASSERT_EQ(image.getHeight(), 5);
    EXPECT_FLOAT_EQ(at(image, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(image, 4, 4), 8.0f); // corner-aligned bilinear keeps the corners
    // Going from 3 to 5 pixels gives a step of (3 - 1) / (5 - 1) = 0.5, so target (2, 2) falls on
    // source (1, 1), which holds 4.
    EXPECT_FLOAT_EQ(at(image, 2, 2), 4.0f);
}
