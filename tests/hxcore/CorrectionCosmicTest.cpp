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
    // library's median filter; the others keep their value. Borders, negative values and clusters
    // included; the large image is corrected in bands of rows on several threads, and its width
    // leaves a remainder after the vector lanes.
    struct Case {
        long w, h;
    };
    const Case cases[] = {{37, 23}, {611, 450}};
    for (const Case& c : cases) {
        CILImage image;
        ASSERT_TRUE(image.InitWithType(HXS_DT_FLOAT, c.w, c.h));
        auto* p = static_cast<float*>(image.get_data());
        unsigned state = 7u;
        for (long i = 0; i < c.w * c.h; ++i) {
            state = state * 1103515245u + 12345u;
            const double r = static_cast<double>((state >> 8) % 10000) / 10000.0;
            p[i] = static_cast<float>(r < 0.1 ? 2000.0 + 3000.0 * r : -60.0 + 200.0 * r);
        }
        image.RefreshImageStats();
        CILImage median(image);
        ASSERT_EQ(median.medianFilter(3), 0);
        CILImage corrected(image);
        ASSERT_EQ(doCosmicCorrection(&corrected), 0);
        const auto* in = static_cast<const float*>(image.get_data());
        const auto* med = static_cast<const float*>(median.get_data());
        const auto* out = static_cast<const float*>(corrected.get_data());
        long replaced = 0, wrong = 0;
        for (long i = 0; i < c.w * c.h; ++i) {
            const bool hit = in[i] / (std::fabs(med[i]) + 20.0f) > 1.3f;
            replaced += hit ? 1 : 0;
            wrong += out[i] == (hit ? med[i] : in[i]) ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0) << c.w << " x " << c.h;
        EXPECT_GT(replaced, c.w * c.h / 40) << c.w << " x " << c.h;
    }
}
