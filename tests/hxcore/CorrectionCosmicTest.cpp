// Cosmic-ray correction of one image: hits replaced by their 3 x 3 median, real signal kept.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

namespace {

/// Corrects a copy of \a image and checks every pixel against the rule in single precision: a
/// pixel whose value / (|3 x 3 median| + 20) exceeds 1.3 takes the median of the image library's
/// median filter, the others keep their value. Returns the number of pixels replaced.
long expectFloatRule(const CILImage& image)
{
    const long w = image.getWidth(), h = image.getHeight();
    CILImage original(image);
    EXPECT_TRUE(original.ChangeType(HXS_DT_FLOAT));
    CILImage median(original);
    EXPECT_EQ(median.medianFilter(3), 0);
    CILImage corrected(image);
    EXPECT_EQ(doCosmicCorrection(&corrected), 0);
    EXPECT_EQ(corrected.getDataType(), image.getDataType());
    const auto* in = static_cast<const float*>(original.get_data());
    const auto* med = static_cast<const float*>(median.get_data());
    long replaced = 0, wrong = 0;
    for (long i = 0; i < w * h; ++i) {
        const bool hit = in[i] / (std::fabs(med[i]) + 20.0f) > 1.3f;
        replaced += hit ? 1 : 0;
        wrong += at(corrected, i % w, i / w) == (hit ? med[i] : in[i]) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
    return replaced;
}

} // namespace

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
        EXPECT_GT(expectFloatRule(image), c.w * c.h / 40);
    }
}

TEST(CosmicCorrection, ValuesAtTheRatio_Table_SameAsFloatRule)
{
    // Lone pixels on a flat ground of value m, their values on either side of 1.3 (m + 20) and of
    // 1.25 (m + 20), where the vector kernels decide without dividing: every one must follow the
    // rule as the quotient rounds in single precision. Candidates sit on even rows and columns, so
    // that each 3 x 3 neighbourhood holds one of them and eight ground pixels (median m); the width
    // leaves a remainder after the vector lanes. 16-bit grounds cover the scale up to 65535 - 20;
    // float grounds include negative, fractional and large values.
    for (HXSDataTypes type : {HXS_DT_UINT16, HXS_DT_FLOAT}) {
        SCOPED_TRACE("type " + std::to_string(type));
        std::vector<double> grounds;
        if (type == HXS_DT_UINT16) {
            for (double m : {0.0, 1.0, 7.0, 20.0, 33.0, 100.0, 999.0, 4095.0, 12345.0, 40000.0, 50396.0})
                grounds.push_back(m);
        } else {
            for (double m : {-35.5, -3.0, 0.0, 0.1, 17.25, 333.3, 1234.567, 65000.0, 1.0e6, 3.3e7})
                grounds.push_back(m);
        }
        // Each ground gets one block of rows; candidates step through the values around both limits.
        const long w = 2 * 45 + 1;
        const long blockRows = 2 * 4;
        CILImage image;
        ASSERT_TRUE(image.InitWithType(type, w, blockRows * static_cast<long>(grounds.size())));
        long candidates = 0;
        for (std::size_t g = 0; g < grounds.size(); ++g) {
            const double m = grounds[g];
            const float divisor = std::fabs(static_cast<float>(m)) + 20.0f;
            std::vector<double> values;
            for (float limit : {1.3f, 1.25f}) {
                const float centre = divisor * limit;
                float below = centre, above = centre;
                values.push_back(centre);
                for (int k = 0; k < 40; ++k) {
                    below = type == HXS_DT_FLOAT ? std::nextafter(below, -1.0e30f) : std::floor(below) - (k == 0 ? 0 : 1);
                    above = type == HXS_DT_FLOAT ? std::nextafter(above, 1.0e30f) : std::ceil(above) + (k == 0 ? 0 : 1);
                    values.push_back(below);
                    values.push_back(above);
                }
            }
            std::size_t next = 0;
            for (long r = 0; r < blockRows; ++r) {
                const long y = static_cast<long>(g) * blockRows + r;
                for (long x = 0; x < w; ++x) {
                    double v = m;
                    if (r % 2 == 0 && x % 2 == 0 && next < values.size()) {
                        v = values[next++];
                        ++candidates;
                    }
                    if (type == HXS_DT_UINT16)
                        v = std::clamp(std::round(v), 0.0, 65535.0);
                    image.setValue(y, x, v);
                }
            }
        }
        image.RefreshImageStats();
        EXPECT_GT(expectFloatRule(image), candidates / 8);
    }
}
