// X-ray image resizing onto the optical images and conversion to absorption.

#include "hxcore/corrections/HXSXrayFns.h"

#include "CorrectionTestSupport.h"

#include "hxformats/constants/PLConstants.h"

#include <gtest/gtest.h>

#include <cmath>

using corrtest::addSection;
using corrtest::at;
using corrtest::filledImage;

namespace {

/// A 512 x 512 ramp: the value is the column.
CILImage ramp512()
{
    // As each pixel holds its own column, a value read after resizing tells which source column it
    // came from. The mean is (0 + 511) / 2 = 255.5.
    CILImage image;
    EXPECT_TRUE(image.InitWithType(HXS_DT_FLOAT, 512, 512));
    auto* p = static_cast<float*>(image.get_data());
    for (long y = 0; y < 512; ++y)
        for (long x = 0; x < 512; ++x)
            p[y * 512 + x] = static_cast<float>(x);
    // The loop writes straight into the float buffer, which cannot update the image statistics, so
    // they are recomputed here.
    image.RefreshImageStats();
    return image;
}

} // namespace

TEST(XrayResize, ScaleAndOffsets_ShrunkAndPlacedOnTheMean)
{
    // k0 = 0.8 and reference height 15: g = 1 + 0.2 x 15 / 10 / 0.8 / 3 = 1.125, so 512 pixels
    // become (int)(0.8 x 512 x 1.125) = 460, placed at (512 - 460) / 2 + 9 / 1.125 = 34.
    CPLClickInfo record, reference;
    // The three numbers are the scale 0.8, the horizontal offset 9, which is divided by g, and the
    // vertical offset 0.
    addSection(record, PLConstants::CAMERAINFO_SECTION_KEY, {"Xray Resizing Coef at FOV 12.5=0.8, 9, 0"});
    addSection(record, QStringLiteral("x-ray image"), {"Field of View=12.5", "Binning Factor=1"});
    // The reference height is read from the second record, whereas field of view, binning and
    // coefficients come from the first.
    addSection(reference, QStringLiteral("x-ray image"), {"X-ray Reference Height=15"});
    CILImage image = ramp512();
    ASSERT_EQ(HX_ResizeXrayImage(&record, &reference, &image), 0);
    ASSERT_EQ(image.getWidth(), 512);
    EXPECT_FLOAT_EQ(at(image, 34, 100), 0.0f);    // first column of the shrunk picture
    // The picture covers columns 34 to 34 + 460 - 1 = 493, and its two ends keep the first and
    // last source columns, 0 and 511.
    EXPECT_FLOAT_EQ(at(image, 34 + 459, 100), 511.0f); // its last column
    EXPECT_FLOAT_EQ(at(image, 33, 100), 255.5f);  // outside: the mean of the shrunk picture
    EXPECT_FLOAT_EQ(at(image, 100, 10), 255.5f);  // above it: (512 - 460) / 2 = 26 rows of mean
    // Row 26 is the first one of the picture. Column 100 lies 66 columns into it and holds roughly
    // 73, far from the mean.
    EXPECT_NE(at(image, 100, 26), 255.5f);
}

TEST(XrayResize, CoefficientKey_Table_ChosenByModeAndFieldOfView)
{
    struct Case {
        const char* name;
        const char* fov;
        const char* mode;
        const char* key;
    };
    const Case cases[] = {
        {"12.5 keeps its decimal", "12.5", "Normal", "Xray Resizing Coef at FOV 12.5"},
        {"6.5 below ten", "6.5", "Normal", "Xray Resizing Coef at FOV 6.5"},
        {"13.0 as a whole number", "13.0", "Normal", "Xray Resizing Coef at FOV 13"},
        {"12.004 as a whole number", "12.004", "Normal", "Xray Resizing Coef at FOV 12"},
        {"high resolution, other spacing and case", "13", "high  RESOLUTION", "Xray4 Resizing Coef at FOV 13"},
        {"large animal", "13", "Large Animal", "Xray2 Resizing Coef at FOV 13"},
    };
    for (const Case& c : cases) {
        CPLClickInfo record;
        // The record holds this one coefficient key and no other, so status 0 means that exactly
        // this key was looked up. A wrong choice would end in 71, as the missing key does in the
        // next test.
        addSection(record, PLConstants::CAMERAINFO_SECTION_KEY, {QStringLiteral("%1=0.9,0,0").arg(c.key)});
        addSection(record, QStringLiteral("x-ray image"),
                   {QStringLiteral("Field of View=%1").arg(c.fov), "Binning Factor=1",
                    QStringLiteral("Imaging Mode=%1").arg(c.mode)});
        CILImage image = filledImage(HXS_DT_UINT16, 64, 64, 100);
        // The reference record is optional: null is accepted and the resizing still succeeds.
        EXPECT_EQ(HX_ResizeXrayImage(&record, nullptr, &image), 0) << c.name;
    }
}

TEST(XrayResize, UnusableRecord_Table_Status71ImageUnchanged)
{
    struct Case {
        const char* name;
        QStringList camera;
        QStringList xray;
    };
    // On the 64-pixel image a scale of 1.2 would need 76 columns, and an offset of 500 lies far
    // beyond the right edge. Scale 0 fails because the magnification g divides by it.
    const Case cases[] = {
        {"no binning entry", {"Xray Resizing Coef at FOV 13=0.9,0,0"}, {"Field of View=13"}},
        {"missing key", {"Xray Resizing Coef at FOV 12=0.9,0,0"}, {"Field of View=13", "Binning Factor=1"}},
        {"two numbers", {"Xray Resizing Coef at FOV 13=0.9,0"}, {"Field of View=13", "Binning Factor=1"}},
        {"scale above 1 enlarges", {"Xray Resizing Coef at FOV 13=1.2,0,0"}, {"Field of View=13", "Binning Factor=1"}},
        {"scale 0 divides by zero", {"Xray Resizing Coef at FOV 13=0,0,0"}, {"Field of View=13", "Binning Factor=1"}},
        {"offset outside the image", {"Xray Resizing Coef at FOV 13=0.9,500,0"},
         {"Field of View=13", "Binning Factor=1"}},
    };
    for (const Case& c : cases) {
        CPLClickInfo record;
        addSection(record, PLConstants::CAMERAINFO_SECTION_KEY, c.camera);
        addSection(record, QStringLiteral("x-ray image"), c.xray);
        CILImage image = filledImage(HXS_DT_UINT16, 64, 64, 100);
        // One odd pixel in a uniform image: had the picture been moved or filled with its mean,
        // the 7 would no longer be at (3, 3).
        image.setValue(3L, 3L, 7.0);
        EXPECT_EQ(HX_ResizeXrayImage(&record, nullptr, &image), 71) << c.name;
        EXPECT_EQ(image.getDataType(), HXS_DT_UINT16) << c.name;
        EXPECT_EQ(at(image, 3, 3), 7) << c.name;
    }
}

TEST(XrayAbsorption, Pixels_Table_DecadesAboveBias)
{
    // 97 pixels of 1000, one of 550, one at the bias 100 and one of 2000: the 99 % level of a
    // 1000-bin histogram over 0 ... 2000 lies in bin 500, so I0 = 1000.
    corrtest::LogCapture log;
    CPLClickInfo record;
    addSection(record, QStringLiteral("x-ray image"), {"Read Bias Level=100"});
    // Each of the 1000 bins is 2 counts wide, so 1000 falls in bin 500. The pixels up to there
    // number 1 + 1 + 97 = 99 of 100, which reaches the 99 % level and keeps the single 2000 out of
    // the reference.
    CILImage image = filledImage(HXS_DT_UINT16, 10, 10, 1000);
    image.setValue(0L, 0L, 550.0);
    image.setValue(0L, 1L, 100.0);
    image.setValue(0L, 2L, 2000.0);
    ASSERT_EQ(HX_XrayToAbsorption(&record, &image), 0);
    EXPECT_EQ(image.getDataType(), HXS_DT_FLOAT);
    EXPECT_NEAR(at(image, 5, 5), 0.0, 1e-3);                               // the reference itself
    // (550 - 100) / (1000 - 100) = 0.5, so the stored value is about 3010, ten thousand times the
    // absorption in decades.
    EXPECT_NEAR(at(image, 0, 0), -10000.0 * std::log10(450.0 / 900.0), 0.05); // half the light
    // At the bias the difference would be 0 and its logarithm infinite. Raising it to 1 count
    // limits the result to about 29542.
    EXPECT_NEAR(at(image, 1, 0), -10000.0 * std::log10(1.0 / 900.0), 0.05);   // at the bias: d = 1
    // 1900 / 900 is above 1 and would give a negative absorption, so the result is held at 0.
    EXPECT_FLOAT_EQ(at(image, 2, 0), 0.0f);                                 // brighter: clamped
    EXPECT_TRUE(log.contains(QStringLiteral("X-Ray Intensity Reference:1000,X-Ray Image Max:2000"), 16));
}

TEST(XrayAbsorption, BiasAtReference_Status71WithError)
{
    corrtest::LogCapture log;
    CPLClickInfo record;
    // The bias comes from the camera section here, as the record has no x-ray section. It equals
    // the reference of the uniform image, so I0 minus bias is 0, and equality is already refused.
    addSection(record, PLConstants::CAMERAINFO_SECTION_KEY, {"Photo Bias Level=1000"});
    CILImage image = filledImage(HXS_DT_UINT16, 10, 10, 1000);
    EXPECT_EQ(HX_XrayToAbsorption(&record, &image), 71);
    EXPECT_FLOAT_EQ(at(image, 3, 3), 1000.0f);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Readbias is higher than the intensity reference. Unable to convert Xray to absorprtion image"), 3));

    // An empty record offers no bias at all and gives the same status. The image can be reused
    // because the refused call above left it unchanged.
    CPLClickInfo noCamera;
    EXPECT_EQ(HX_XrayToAbsorption(&noCamera, &image), 71);
}
