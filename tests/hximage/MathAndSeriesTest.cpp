/*
 * Checks numeric helpers, axis ranges, value series, histogram filtering and line profiles on
 * small inputs whose results can be followed by hand. The tests are independent of each other, but
 * inside a test one object is often reused, so a later check can depend on what earlier calls left
 * in it. The profile tests fill images with a value made from row and column, so a wrong line
 * shows in the numbers. One filter test computes its expected sums itself and demands identical
 * results.
 */
#include "ImageTestUtil.h"

#include "hximage/CIL1DData.h"
#include "hximage/CILHistogram.h"
#include "hximage/CILLineProfile.h"
#include "hximage/CILMathFns.h"
#include "hximage/getNiceRangeForDisplay.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace hximagetest;

TEST(MathFns, DoubleComp_ToleranceAndSign)
{
    EXPECT_EQ(CILMathFns::doublecomp(12.5, 12.5), 0);
    // 0.1f is about 1.5e-9 away from 0.1 and must count as equal, while 0.0 and 1e-9 below must
    // differ. A single absolute tolerance cannot satisfy both.
    EXPECT_EQ(CILMathFns::doublecomp(static_cast<double>(0.1f), 0.1), 0); // float read vs double
    EXPECT_EQ(CILMathFns::doublecomp(1.0, 1.001), -1);
    EXPECT_EQ(CILMathFns::doublecomp(2.0, 1.0), 1);
    EXPECT_EQ(CILMathFns::doublecomp(0.0, 1e-9), -1); // radiant efficiencies are not zero
    EXPECT_LE(CILMathFns::doublecomp(0.0, 3.0), 0);
    EXPECT_NE(CILMathFns::doublecomp(std::nan(""), std::nan("")), 0);
    EXPECT_TRUE(CILMathFns::isZero(0.0));
    EXPECT_TRUE(CILMathFns::isZero(-1e-16));
    EXPECT_FALSE(CILMathFns::isZero(1e-6));
}

TEST(MathFns, Round_Styles)
{
    struct Case { double in; eRoundingStyle style; double out; };
    // Halves go away from zero in the nearest style, so -2.5 gives -3. Truncation goes towards
    // zero and rounding down towards minus infinity: -1.7 truncates to -1, but -1.2 rounds down to
    // -2.
    const Case cases[] = {{2.5, IL_ROUND_NEAREST, 3}, {-2.5, IL_ROUND_NEAREST, -3}, {2.49, IL_ROUND_NEAREST, 2},
                          {-1.7, IL_ROUND_TRUNCATE, -1}, {-1.2, IL_ROUND_DOWN, -2}, {1.2, IL_ROUND_UP, 2}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CILMathFns::round(c.in, c.style), c.out) << c.in << " " << c.style;
}

TEST(NiceRange, TableOfRanges)
{
    struct Case { double a, b; int ticks; double min, max, step; int n; double exponent; };
    // Ticks count both ends: -15 .. 40 in steps of 5 gives 55 / 5 + 1 = 12. The exponent follows
    // the widened range, so 3 .. 97 has 2, from 100, and not 1.
    const Case cases[] = {
        {0, 100, 20, 0, 100, 5, 21, 2},
        {3, 97, 20, 0, 100, 5, 21, 2},
        {0.0013, 0.0087, 20, 0.001, 0.009, 0.0005, 17, -3},
        {-12, 40, 25, -15, 40, 5, 12, 1},
        {40, -12, 25, -15, 40, 5, 12, 1}, // either order
        {1e-9, 3e-9, 10, 1e-9, 3e-9, 2e-10, 11, -9},
    };
    for (const Case& c : cases) {
        tagHXSDisplayRange r{};
        getNiceRangeForDisplay(c.a, c.b, c.ticks, &r);
        // The absolute part is needed where the expected end is 0 and the relative part vanishes.
        EXPECT_NEAR(r.dMin, c.min, 1e-12 + std::fabs(c.min) * 1e-9) << c.a << " " << c.b;
        EXPECT_NEAR(r.dMax, c.max, 1e-12 + std::fabs(c.max) * 1e-9) << c.a << " " << c.b;
        EXPECT_NEAR(r.dStep, c.step, c.step * 1e-9);
        EXPECT_EQ(r.nTicks, c.n);
        EXPECT_DOUBLE_EQ(r.dExponent, c.exponent);
        EXPECT_EQ(r.nRequestedTicks, c.ticks);
        EXPECT_LE(r.dMin, std::min(c.a, c.b));
        EXPECT_GE(r.dMax, std::max(c.a, c.b));
        EXPECT_GE(r.dFirstTick, std::min(c.a, c.b) - 1e-12);
        EXPECT_GT(r.dStep, 0);
    }
}

TEST(NiceRange, EmptyAndInvalidSpans)
{
    tagHXSDisplayRange r{};
    getNiceRangeForDisplay(5, 5, 20, &r);
    EXPECT_LT(r.dMin, 5);
    EXPECT_GT(r.dMax, 5);
    EXPECT_GT(r.dStep, 0);
    getNiceRangeForDisplay(0, 0, 20, &r);
    EXPECT_GT(r.dStep, 0);
    // r still holds the previous result, so the step of 1 has to come from this call with NaN.
    getNiceRangeForDisplay(std::nan(""), 1, 20, &r);
    EXPECT_DOUBLE_EQ(r.dStep, 1);
    getNiceRangeForDisplay(0, 1, 20, nullptr); // no crash
    tagHXSDisplayRange q{};
    getNiceRangeForDisplay(0.2, 0.8, 10, &q);
    EXPECT_NEAR(q.dFirstTickFraction, 0.0, 1e-9);
    EXPECT_NEAR(q.dStep, 0.1, 1e-12);
    // The minor step is a fifth of the step: 0.1 / 5 = 0.02.
    EXPECT_NEAR(q.dMinorStep, 0.02, 1e-12);
}

TEST(Series, InitWithArray_TypesAndFailures)
{
    CIL1DData d;
    const int8_t s8[3] = {-5, 0, 7};
    ASSERT_TRUE(d.initWithArray(s8, 3, HXS_DT_INT8));
    EXPECT_DOUBLE_EQ(d.Min(), -5);
    EXPECT_DOUBLE_EQ(d.Max(), 7);
    const int16_t s16[2] = {-300, 1200};
    ASSERT_TRUE(d.initWithArray(s16, 2, HXS_DT_INT16));
    EXPECT_EQ(d.numPoints(), 2);
    const double dv[2] = {1.5, -2.5};
    ASSERT_TRUE(d.initWithArray(dv, 2, HXS_DT_DOUBLE));
    EXPECT_FALSE(d.initWithArray(nullptr, 2, HXS_DT_DOUBLE));
    EXPECT_FALSE(d.initWithArray(dv, -1, HXS_DT_DOUBLE));
    EXPECT_FALSE(d.initWithArray(dv, 2, static_cast<HXSDataTypes>(9)));
    EXPECT_DOUBLE_EQ(d.Max(), 1.5); // unchanged by the failures
    int64_t out[2];
    ASSERT_TRUE(d.getData(HXS_DT_INT64, out));
    EXPECT_EQ(out[0], 2);
    // Halves go up here: 1.5 gives 2, but -2.5 gives -2 and not the -3 of IL_ROUND_NEAREST.
    EXPECT_EQ(out[1], -2);
    float f[2];
    ASSERT_TRUE(d.getData(HXS_DT_FLOAT, f));
    EXPECT_FLOAT_EQ(f[1], -2.5f);
    // 8-bit signed values are accepted as input above, but not offered as an output type.
    EXPECT_FALSE(d.getData(HXS_DT_INT8, f));
}

TEST(Series, RelatedDataIsShallowAndCopied)
{
    int marker = 0;
    CILLineProfile a;
    a.setRelatedData(&marker);
    a.setLineNumber(4, CILLineProfile::ColumnLine);
    CILLineProfile b;
    b = a;
    EXPECT_EQ(b.getRelatedData(), &marker);
    EXPECT_EQ(b.lineNumber(), 4);
    EXPECT_EQ(b.lineType(), 2);
}

TEST(Series, HistogramFilterMaxPosAndIntegrateIntoTarget)
{
    CILHistogram h;
    h.setMaxBins(5);
    h.values() = {0, 10, 0, 10, 0};
    EXPECT_EQ(h.MaxPos(), 1); // the first largest
    const double k[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
    ASSERT_TRUE(h.filter(k, 3));
    // Bin 0 has no left neighbour and uses itself again: (0 + 0 + 10) / 3. Bin 2 sees both peaks:
    // (10 + 0 + 10) / 3.
    EXPECT_NEAR(h.values()[0], 10.0 / 3, 1e-12); // edge bins repeat
    EXPECT_NEAR(h.values()[2], 20.0 / 3, 1e-12);
    CIL1DData cumulative;
    h.values() = {1, 2, 3};
    // Running sums 1, 1 + 2 and 3 + 3 go into the target, and the histogram keeps its own bins.
    h.integrate(&cumulative);
    EXPECT_EQ(cumulative.values(), (std::vector<double>{1, 3, 6}));
    EXPECT_EQ(h.values(), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(h.filter(nullptr, 3));
}

// The filter against the plain definition (every bin the kernel-weighted sum of its window, in
// kernel order, bins past an end repeating the end bin), bit for bit: histograms shorter and
// longer than the kernel, odd and even kernel lengths.
TEST(Series, HistogramFilter_SameBitsAsTheClampedSum)
{
    for (const long n : {1L, 2L, 3L, 5L, 9L, 16L, 37L, 250L}) {
        for (const int length : {1, 2, 3, 4, 7, 10, 100}) {
            std::vector<double> values(static_cast<std::size_t>(n)), kernel(static_cast<std::size_t>(length));
            for (long i = 0; i < n; ++i)
                values[static_cast<std::size_t>(i)] = std::sin(i * 1.7 + length) * 1000.0 + (i % 3) * 0.1;
            // The weights are uneven and do not sum to 1, so a reversed, shifted or normalised
            // kernel would change the result.
            for (int k = 0; k < length; ++k)
                kernel[static_cast<std::size_t>(k)] = 0.01 + 0.003 * ((k * 5) % 7);
            std::vector<double> expected(static_cast<std::size_t>(n));
            for (long i = 0; i < n; ++i) {
                double acc = 0.0;
                // The window starts length / 2 bins before i: length 3 covers i - 1 .. i + 1,
                // length 4 covers i - 2 .. i + 1. Adding in another order could change the last
                // bits.
                for (long k = 0; k < length; ++k)
                    acc += kernel[static_cast<std::size_t>(k)]
                           * values[static_cast<std::size_t>(std::clamp(i + k - length / 2, 0L, n - 1))];
                expected[static_cast<std::size_t>(i)] = acc;
            }
            CILHistogram h;
            h.setMaxBins(n);
            h.values() = values;
            ASSERT_TRUE(h.filter(kernel.data(), length));
            ASSERT_EQ(h.values().size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(h.values()[i], expected[i]) << "bins " << n << ", kernel " << length << ", bin " << i;
        }
    }
}

TEST(LineProfile, RowColumnAndFreeLine)
{
    const CILImage img = makeImageFn(HXS_DT_FLOAT, 5, 4, [](long x, long y) { return 10 * y + x; });
    CILLineProfile p;
    p.setLineNumber(2, CILLineProfile::RowLine);
    ASSERT_EQ(img.lineProfile(p), 1);
    EXPECT_EQ(p.values(), (std::vector<double>{20, 21, 22, 23, 24}));
    // The rows lie evenly around row 2, so their mean equals the single row: (10 + 20 + 30) / 3 =
    // 20.
    p.setLineWidth(3); // rows 1..3 averaged
    ASSERT_EQ(img.lineProfile(p), 1);
    EXPECT_EQ(p.values(), (std::vector<double>{20, 21, 22, 23, 24}));
    p.setLineWidth(1);
    p.setLineNumber(4, CILLineProfile::ColumnLine);
    ASSERT_EQ(img.lineProfile(p), 1);
    EXPECT_EQ(p.values(), (std::vector<double>{4, 14, 24, 34}));
    // The image has columns 0 .. 4, so column 9 yields no profile and the return value is 0.
    p.setLineNumber(9, CILLineProfile::ColumnLine);
    EXPECT_EQ(img.lineProfile(p), 0);
    p.setLinePoints(QPointF(0, 0), QPointF(3, 3));
    EXPECT_EQ(p.lineType(), CILLineProfile::FreeLine);
    ASSERT_EQ(img.lineProfile(p), 1);
    EXPECT_EQ(p.values(), (std::vector<double>{0, 11, 22, 33}));
    p.setLinePoints(0, 0, 1e30f, 2);
    EXPECT_EQ(img.lineProfile(p), 1); // far end points stay bounded
}

TEST(LineProfile, RowOfBinnedForegroundUnderFullPhotograph)
{
    // A row profile at row 8 of a 16 x 16 overlay is measured at row 8 * 4 / 16 = 2 of a 4 x 4 image.
    const CILImage fg = makeImageFn(HXS_DT_FLOAT, 4, 4, [](long x, long y) { return 100 * y + x; });
    CILLineProfile p;
    // The factor 0.25 is exact in binary, so the product is exactly 2 and the cast cannot drop to
    // row 1.
    p.setLineNumber(static_cast<int>(8 * (4.0 / 16.0)), CILLineProfile::RowLine);
    ASSERT_EQ(fg.lineProfile(p), 1);
    EXPECT_EQ(p.values(), (std::vector<double>{200, 201, 202, 203}));
}
