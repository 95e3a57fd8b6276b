// Image minimum, maximum and automatic display ranges, and the QImage conversion.

#include "hxcore/corrections/HXSImageMinMax.h"

#include "CorrectionTestSupport.h"

#include "hximage/CILROIObject.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>

using corrtest::at;
using corrtest::filledImage;

namespace {

/// A 29 x 29 image (no 1/30 border) with the given values in row order, the rest \a fill.
CILImage smallImage(const std::vector<std::pair<double, int>>& runs, double fill)
{
    CILImage image = filledImage(HXS_DT_FLOAT, 29, 29, fill);
    auto* p = static_cast<float*>(image.get_data());
    int i = 0;
    for (const auto& run : runs)
        for (int k = 0; k < run.second; ++k)
            p[i++] = static_cast<float>(run.first);
    image.RefreshImageStats();
    return image;
}

} // namespace

TEST(DisplayRange, ImageMinMax_BorderLeftOutAndCallerMaskRestored)
{
    // 60 x 60: a border of 2 pixels holds the extremes.
    CILImage image = filledImage(HXS_DT_FLOAT, 60, 60, 15);
    image.setValue(0L, 0L, -1000.0);
    image.setValue(59L, 58L, 1e6);
    image.setValue(2L, 2L, 10.0);
    image.setValue(57L, 57L, 20.0);
    auto* own = new CILROIObject;
    own->initMask(1, 60, 60, 0);
    own->AddMaskRect(0, 0, 0, 0, 1); // only the -1000 pixel
    image.setStatsMask(own);

    double min = 0, max = 0, mean = 0;
    ASSERT_EQ(HX_ImageMinMax(&image, &min, &max, &mean), 0);
    EXPECT_DOUBLE_EQ(min, 10.0);
    EXPECT_DOUBLE_EQ(max, 20.0);
    EXPECT_NEAR(mean, 15.0, 0.01);
    EXPECT_EQ(image.getStatsMask(), own);
    EXPECT_DOUBLE_EQ(image.Max(), -1000.0); // statistics of the caller's mask again

    // The masked form uses the image's own mask when it has one.
    ASSERT_EQ(HX_MaskedImageMinMax(&image, &min, &max), 0);
    EXPECT_DOUBLE_EQ(max, -1000.0);
    EXPECT_EQ(HX_MaskedImageMinMax(nullptr, &min, &max), 0);
}

TEST(DisplayRange, ImageMinMax_Table_NotANumberLeftOut)
{
    struct Case {
        const char* name;
        HXSDataTypes type;
        long w, h;
        bool nan;
        double min, max, mean;
    };
    // 600 x 500 has a border of 20 x 16 pixels and its rows are read on several threads.
    const Case cases[] = {
        {"float with NaN", HXS_DT_FLOAT, 600, 500, true, 5.0, 9.0, 7.0},
        {"16-bit", HXS_DT_UINT16, 600, 500, false, 5.0, 9.0, 7.0},
        {"double, small", HXS_DT_DOUBLE, 60, 40, true, 5.0, 9.0, 7.0},
        {"only NaN inside the border", HXS_DT_FLOAT, 60, 60, true, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const bool onlyNan = c.max == 0.0;
        CILImage image = filledImage(c.type, c.w, c.h, onlyNan ? std::nan("") : 7.0);
        image.setValue(0L, 0L, -1000.0); // in the border
        if (!onlyNan) {
            image.setValue(c.h / 2, c.w / 3, 5.0);
            image.setValue(c.h / 2, c.w / 3 + 1, 9.0);
            if (c.nan) {
                image.setValue(c.h / 2 + 1, c.w / 2, std::nan(""));
                image.setValue(c.h - c.h / 30 - 1, c.w - c.w / 30 - 1, std::nan(""));
            }
        }
        double min = -1, max = -1, mean = -1;
        ASSERT_EQ(HX_ImageMinMax(&image, &min, &max, &mean), 0) << c.name;
        EXPECT_DOUBLE_EQ(min, c.min) << c.name;
        EXPECT_DOUBLE_EQ(max, c.max) << c.name;
        EXPECT_NEAR(mean, c.mean, 1e-9) << c.name;
    }
}

TEST(DisplayRange, GrayMinMax_Table_ClipAt995Percent)
{
    struct Case {
        const char* name;
        long width;
        long height;
        int brightPixels;
        double expectedMax;
    };
    // 100 x 100 of 100 with bright pixels of 5000 inside: 20 bright ones are under 0.5 % of the
    // 96 x 96 window, 100 are not. A 4-pixel-wide image is not clipped.
    const Case cases[] = {
        {"few bright pixels are clipped", 100, 100, 20, 100.0},
        {"many bright pixels are kept", 100, 100, 100, 5000.0},
        {"4 pixels wide: no clip", 4, 100, 1, 5000.0},
    };
    for (const Case& c : cases) {
        CILImage image = filledImage(HXS_DT_UINT16, c.width, c.height, 100);
        for (int k = 0; k < c.brightPixels; ++k)
            image.setValue(10L + k / 2, 3L + k % 2, 5000.0);
        double min = -1, max = -1, full = -1;
        ASSERT_EQ(HX_GrayMinMax(&image, &min, &max, &full), 0) << c.name;
        EXPECT_DOUBLE_EQ(min, 100.0) << c.name;
        EXPECT_DOUBLE_EQ(full, 5000.0) << c.name;
        EXPECT_NEAR(max, c.expectedMax, 5.0) << c.name;
        EXPECT_EQ(image.getStatsMask(), nullptr) << c.name;
    }
    EXPECT_EQ(HX_GrayMinMax(nullptr, nullptr, nullptr, nullptr), 16);
}

TEST(DisplayRange, GrayMinMax_TwoPixelBorderOutsideTheHistogramRange)
{
    // Columns of 10 x (their index) and extremes in the two-pixel border. The 1000 bins span the
    // inside 20 .. 970 only: 99.5 % of it is reached in the last column, whose bin starts at
    // 20 + 999 x 0.95. A range stretched by a border pixel gives other bins and another value.
    for (HXSDataTypes type : {HXS_DT_UINT16, HXS_DT_FLOAT}) {
        CILImage image = filledImage(type, 100, 100, 0);
        for (long y = 0; y < 100; ++y)
            for (long x = 0; x < 100; ++x)
                image.setValue(x, y, 10.0 * x);
        image.setValue(1L, 40L, 60000.0);
        image.setValue(98L, 60L, 3.0);
        image.RefreshImageStats();
        double min = -1, max = -1, full = -1;
        ASSERT_EQ(HX_GrayMinMax(&image, &min, &max, &full), 0);
        EXPECT_DOUBLE_EQ(min, 30.0) << type; // the 1/30 border of the plain range is 3 pixels
        EXPECT_DOUBLE_EQ(full, 960.0) << type;
        EXPECT_NEAR(max, 20.0 + 999 * 0.95, 1e-9) << type;
        EXPECT_EQ(image.getStatsMask(), nullptr) << type;
    }
}

TEST(DisplayRange, GrayMinMax_Table_ExtremesAtTheEdgesOfBothRectangles)
{
    // 97 x 83 of 500 (1/30 borders of 3 and 2 pixels) with one low and one high pixel where the
    // plain range (inside the 1/30 border) and the histogram range (inside the two-pixel border)
    // begin and end, beside the plain rectangle in its rows, in the rows above and below it, and
    // in the two-pixel border, where neither range may see them; a NaN beside them counts nowhere.
    // The plain range is that of HX_ImageMinMax; the clipped maximum falls in the bin of 500 of
    // 1000 bins over the histogram range (the maximum in the last).
    struct Case {
        const char* name;
        long lowX, lowY, highX, highY;
    };
    const long w = 97, h = 83;
    const long px1 = w / 30, py1 = h / 30, px2 = w - w / 30 - 1, py2 = h - h / 30 - 1;
    const Case cases[] = {
        {"corners of the plain rectangle", px1, py1, px2, py2},
        {"beside the plain rectangle in its rows", px1 - 1, h / 2, px2 + 1, h / 2},
        {"first and last columns of the histogram range", 2, py1, w - 3, py2},
        {"rows above and below the plain rectangle", w / 2, 2, w / 3, h - 3},
        {"low in the two-pixel border", 1, h / 2, px2, h / 2},
        {"high in the two-pixel border", px1, h / 2, w - 2, py2},
    };
    const double fill = 500.0, low = 5.0, high = 9000.0;
    auto inside = [&](long x, long y) { return x >= 2 && y >= 2 && x <= w - 3 && y <= h - 3; };
    for (HXSDataTypes type : {HXS_DT_UINT16, HXS_DT_FLOAT}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(type));
            CILImage image = filledImage(type, w, h, fill);
            image.setValue(c.lowY, c.lowX, low);
            image.setValue(c.highY, c.highX, high);
            if (type == HXS_DT_FLOAT) {
                image.setValue(c.lowY, c.lowX + 1, std::nan(""));
                image.setValue(h / 2 + 1, px2 + 1, std::nan(""));
            }
            image.RefreshImageStats();
            double plainMin = -1, plainMax = -1;
            ASSERT_EQ(HX_ImageMinMax(&image, &plainMin, &plainMax, nullptr), 0);
            const double lower = inside(c.lowX, c.lowY) ? low : fill;
            const double upper = inside(c.highX, c.highY) ? high : fill;
            const double step = (upper - lower) / 1000.0;
            const double clipped = lower + std::min(999.0, std::floor((fill - lower) / step)) * step;
            double min = -1, max = -1, full = -1;
            ASSERT_EQ(HX_GrayMinMax(&image, &min, &max, &full), 0);
            EXPECT_DOUBLE_EQ(min, plainMin);
            EXPECT_DOUBLE_EQ(full, plainMax);
            EXPECT_NEAR(max, clipped, 1e-9);
        }
    }
}

TEST(DisplayRange, LuminMinMax_NoiseAtFirstBin_RightHalfWidthDoubled)
{
    // Efficiency: the histogram spans the image's own 0 ... 100 in 100 bins of 1. Bins 0, 1, 2
    // hold 400, 300, 100: the right edge is bin 2, the width 2 x 2 + 1 = 5 around bin 0, so the
    // spread is 2 x (2 - 0) and the minimum 5 x 4 / 2.35482.
    CILImage image = smallImage({{0, 400}, {1, 300}, {2, 100}, {100, 1}}, 50);
    double min = 0, max = 0;
    ASSERT_EQ(HX_LuminImageMinMax(&image, &min, &max, QStringLiteral("Efficiency"), 1.0, 65000.0, 100), 0);
    EXPECT_NEAR(min, 5.0 * static_cast<float>(4.0 / 2.35482), 1e-6);
    EXPECT_DOUBLE_EQ(max, 99.0); // 99.99 % of the pixels lie below bin 99
}

TEST(DisplayRange, LuminMinMax_Table_LimitsByUnit)
{
    struct Case {
        const char* name;
        const char* unit;
        double ceiling;
        double expectedMin;
        double expectedMax;
    };
    // 840 pixels of 10 and one of 1e9 above the histogram's upper limit: the 99.99 % level is 10.
    const Case cases[] = {
        {"radiance: maximum clipped to the level, minimum to 0.9 of it", "radiance (photons)", 65000.0, 9.0, 10.0},
        {"radiant efficiency: a maximum 1000 times the level is kept", "Radiant Efficiency", 65000.0, 5e7, 1e9},
        {"histogram that cannot be filled: image range", "counts", -20000.0, 5e6, 1e9},
    };
    for (const Case& c : cases) {
        CILImage image = smallImage({{1e9, 1}}, 10);
        double min = 0, max = 0;
        ASSERT_EQ(HX_LuminImageMinMax(&image, &min, &max, QString::fromLatin1(c.unit), 1.0, c.ceiling, 75000), 0)
            << c.name;
        EXPECT_NEAR(min, c.expectedMin, c.expectedMin * 1e-9) << c.name;
        EXPECT_NEAR(max, c.expectedMax, c.expectedMax * 1e-9) << c.name;
    }
}

TEST(DisplayRange, LuminMinMax_Counts_RoundedToWholeNumbers)
{
    CILImage image = smallImage({{1000.4, 1}, {3.3, 500}}, 2.2);
    double min = 0, max = 0;
    ASSERT_EQ(HX_LuminImageMinMax(&image, &min, &max, QStringLiteral("counts"), 1.0, 65000.0, 75000), 0);
    EXPECT_EQ(min, std::round(min));
    EXPECT_EQ(max, std::round(max));
    EXPECT_LE(min, 0.9 * max);
}

TEST(DisplayRange, ConvertQImage_Table_GrayLevels)
{
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(255, 255, 255));
    struct Case {
        HXSDataTypes type;
        double red;
        double white;
    };
    const Case cases[] = {{HXS_DT_UINT8, 87, 255}, {HXS_DT_UINT16, 22359, 65535}};
    for (const Case& c : cases) {
        CILImage target;
        ASSERT_EQ(HX_ConvertQImageToCILImage(picture, target, c.type), 0);
        EXPECT_EQ(target.getDataType(), c.type);
        EXPECT_EQ(at(target, 0, 0), c.red);
        EXPECT_EQ(at(target, 1, 0), c.white);
    }
    CILImage target;
    EXPECT_EQ(HX_ConvertQImageToCILImage(picture, target, HXS_DT_FLOAT), 40);
    EXPECT_EQ(target.getWidth(), 2); // re-initialised all the same
}
