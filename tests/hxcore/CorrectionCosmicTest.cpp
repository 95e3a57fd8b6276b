// Cosmic-ray correction of one image: hits replaced by their 3 x 3 median, real signal kept.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using corrtest::at;
using corrtest::filledImage;

TEST(CosmicCorrection, SinglePixel_Table_ReplacedOnlyAboveRatio)
{
    struct Case {
        const char* name;
        double background;
        long x, y;
        double pixel;
        double expected;
    };
    const Case cases[] = {
        {"hit of 5000 on 100: 5000 / 120 > 1.3", 100, 2, 2, 5000, 100},
        {"150 on 100: 150 / 120 = 1.25 stays", 100, 2, 2, 150, 150},
        {"hit in the corner: median of the replicated edge", 100, 0, 0, 5000, 100},
        {"hit on the right border", 100, 4, 2, 4000, 100},
        {"negative background: |median| + 20 = 70", -50, 2, 2, 200, -50},
        {"90 on -50 stays: 90 / 70 < 1.3", -50, 2, 2, 90, 90},
    };
    for (const Case& c : cases) {
        CILImage image = filledImage(HXS_DT_FLOAT, 5, 5, c.background);
        image.setValue(c.y, c.x, c.pixel);
        ASSERT_EQ(doCosmicCorrection(&image), 0) << c.name;
        EXPECT_FLOAT_EQ(at(image, c.x, c.y), c.expected) << c.name;
        for (long y = 0; y < 5; ++y) {
            for (long x = 0; x < 5; ++x) {
                if (x != c.x || y != c.y) {
                    EXPECT_FLOAT_EQ(at(image, x, y), c.background) << c.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(CosmicCorrection, BroadPeak_KeptWhileLoneHitBesideItIsRemoved)
{
    // A 3 x 3 block of real signal has itself as median; a single hot pixel elsewhere does not.
    CILImage image = filledImage(HXS_DT_UINT16, 8, 8, 100);
    for (long y = 1; y <= 3; ++y)
        for (long x = 1; x <= 3; ++x)
            image.setValue(y, x, 3000.0);
    image.setValue(6L, 6L, 9000.0);
    ASSERT_EQ(doCosmicCorrection(&image), 0);
    EXPECT_EQ(image.getDataType(), HXS_DT_UINT16);
    EXPECT_EQ(at(image, 2, 2), 3000);
    EXPECT_EQ(at(image, 6, 6), 100);
}

TEST(CosmicCorrection, MissingImage_Table_Status16)
{
    CILImage empty;
    EXPECT_EQ(doCosmicCorrection(static_cast<CILImage*>(nullptr)), 16);
    EXPECT_EQ(doCosmicCorrection(&empty), 16);
}

TEST(CosmicCorrection, RandomImage_Table_SameAsMedianRuleOfImageLibrary)
{
    // Every pixel whose value / (|3 x 3 median| + 20) exceeds 1.3 takes the median of the image
    // library's median filter (over the pixels in single precision); the others keep their value.
    // Borders, negative values and clusters included; the large image is corrected in bands of
    // rows on several threads, and its width leaves a remainder after the vector lanes. 8- and
    // 16-bit images keep their type and get exactly the values of the float rule.
    struct Case {
        long w, h;
        HXSDataTypes type;
        double hitBase, hitSpread, base, spread; // hits: 10 % of the pixels
    };
    const Case cases[] = {
        {37, 23, HXS_DT_FLOAT, 2000, 3000, -60, 200},   {611, 450, HXS_DT_FLOAT, 2000, 3000, -60, 200},
        {37, 23, HXS_DT_UINT16, 2000, 60000, 0, 300},   {611, 450, HXS_DT_UINT16, 2000, 60000, 0, 300},
        {37, 23, HXS_DT_UINT8, 150, 100, 0, 60},        {611, 450, HXS_DT_UINT8, 150, 100, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " type " + std::to_string(c.type));
        CILImage image;
        ASSERT_TRUE(image.InitWithType(c.type, c.w, c.h));
        unsigned state = 7u;
        for (long y = 0; y < c.h; ++y)
            for (long x = 0; x < c.w; ++x) {
                state = state * 1103515245u + 12345u;
                const double r = static_cast<double>((state >> 8) % 10000) / 10000.0;
                const double v = r < 0.1 ? c.hitBase + c.hitSpread * r * 10.0 : c.base + c.spread * (r - 0.1) / 0.9;
                image.setValue(y, x, c.type == HXS_DT_FLOAT ? v : std::floor(v));
            }
        image.RefreshImageStats();
        CILImage original(image);
        ASSERT_TRUE(original.ChangeType(HXS_DT_FLOAT));
        CILImage median(original);
        ASSERT_EQ(median.medianFilter(3), 0);
        CILImage corrected(image);
        ASSERT_EQ(doCosmicCorrection(&corrected), 0);
        ASSERT_EQ(corrected.getDataType(), c.type);
        const auto* in = static_cast<const float*>(original.get_data());
        const auto* med = static_cast<const float*>(median.get_data());
        long replaced = 0, wrong = 0;
        for (long i = 0; i < c.w * c.h; ++i) {
            const bool hit = in[i] / (std::fabs(med[i]) + 20.0f) > 1.3f;
            replaced += hit ? 1 : 0;
            wrong += at(corrected, i % c.w, i / c.w) == (hit ? med[i] : in[i]) ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(replaced, c.w * c.h / 40);
    }
}
