#include "ImageTestUtil.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILROIObject.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <string>

using namespace hximagetest;

namespace {

tagImageStatsInfo cleared()
{
    tagImageStatsInfo s;
    s.dMin = s.dMax = s.dMean = s.dStdDev = s.dMinRow = s.dMinCol = s.dMaxRow = s.dMaxCol = s.dTotal = -1.0;
    s.nPixels = 0xFFFFFFFFu;
    s.bStatsFlag = 1;
    return s;
}

} // namespace

TEST(Statistics, ImageStats_MaskBytesOfOneAndSampleDeviation)
{
    CILImage img = makeImage(HXS_DT_UINT16, 4, 3, {1, 2, 3, 4, //
                                                   5, 60, 7, 8, //
                                                   9, 10, 11, 12});
    const char mask[12] = {0, 1, 1, 0, //
                           0, 1, 2, 0, // a byte of 2 does not count
                           1, 0, 0, 0};
    tagImageStatsInfo s = cleared();
    ASSERT_EQ(img.imageStats(&s, false, mask, 0, 0), 0);
    EXPECT_EQ(s.nPixels, 4u);
    EXPECT_DOUBLE_EQ(s.dMin, 2);
    EXPECT_DOUBLE_EQ(s.dMax, 60);
    EXPECT_DOUBLE_EQ(s.dTotal, 74);
    EXPECT_DOUBLE_EQ(s.dMean, 18.5);
    // Sample deviation of {2, 3, 60, 9}.
    const double ss = (2 - 18.5) * (2 - 18.5) + (3 - 18.5) * (3 - 18.5) + (60 - 18.5) * (60 - 18.5) + (9 - 18.5) * (9 - 18.5);
    EXPECT_NEAR(s.dStdDev, std::sqrt(ss / 3.0), 1e-9);
    EXPECT_DOUBLE_EQ(s.dMaxRow, 1);
    EXPECT_DOUBLE_EQ(s.dMaxCol, 1);
    EXPECT_DOUBLE_EQ(s.dMinRow, 0);
    EXPECT_DOUBLE_EQ(s.dMinCol, 1);
    EXPECT_EQ(s.bStatsFlag, 1);
}

TEST(Statistics, ImageStats_NoMaskUsesStatsMaskOrAllPixels)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 3, 1, {5, -1, 2});
    tagImageStatsInfo s = cleared();
    ASSERT_EQ(img.imageStats(&s, false, nullptr, 0, 0), 0);
    EXPECT_EQ(s.nPixels, 3u);
    EXPECT_DOUBLE_EQ(s.dMean, 2);
    EXPECT_DOUBLE_EQ(s.dMaxCol, 0);
    auto* m = new CILROIObject;
    m->initMask(1, 3, 1, 0);
    m->AddMaskRect(1, 0, 2, 0, 1);
    img.setStatsMask(m);
    s = cleared();
    ASSERT_EQ(img.imageStats(&s, false, nullptr, 0, 0), 0);
    EXPECT_EQ(s.nPixels, 2u);
    EXPECT_DOUBLE_EQ(s.dMax, 2);
    EXPECT_DOUBLE_EQ(s.dMaxCol, 2);
}

TEST(Statistics, ImageStats_SinglePixelAndNothingCounted)
{
    CILImage img = makeImage(HXS_DT_DOUBLE, 2, 1, {4, 9});
    const char one[2] = {0, 1};
    tagImageStatsInfo s = cleared();
    ASSERT_EQ(img.imageStats(&s, false, one, 0, 0), 0);
    EXPECT_DOUBLE_EQ(s.dStdDev, 0.0);
    const char none[2] = {0, 0};
    s = cleared();
    EXPECT_EQ(img.imageStats(&s, false, none, 0, 0), 2);
    EXPECT_EQ(s.nPixels, 0u);
    EXPECT_DOUBLE_EQ(s.dMin, -1.0);
    EXPECT_EQ(img.imageStats(nullptr, false, none, 0, 0), 1);
}

TEST(Statistics, ImageStats_AccurateDeviationWithLargeOffset)
{
    CILImage img = makeImage(HXS_DT_DOUBLE, 4, 1, {1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4});
    tagImageStatsInfo s = cleared();
    ASSERT_EQ(img.imageStats(&s, false, nullptr, 0, 0), 0);
    EXPECT_NEAR(s.dStdDev, std::sqrt(5.0 / 3.0), 1e-9);
}

TEST(Statistics, GetImageStats_WithMaskImageAndPositionOfMaximum)
{
    const CILImage img = makeImage(HXS_DT_FLOAT, 3, 2, {1, 2, 3, 4, 50, 6});
    const CILImage mask = makeImage(HXS_DT_DOUBLE, 3, 2, {1, 1, 0, 0, 0, 1});
    tagImageStatsInfo s = cleared();
    ASSERT_EQ(img.getImageStats(&s, &mask), 0);
    EXPECT_EQ(s.nPixels, 3u);
    EXPECT_DOUBLE_EQ(s.dMean, 3);
    ASSERT_EQ(img.getImageStats(&s), 0);
    EXPECT_DOUBLE_EQ(s.dMaxRow, 1);
    EXPECT_DOUBLE_EQ(s.dMaxCol, 1);
    const CILImage wrong = makeImage(HXS_DT_UINT8, 2, 2);
    EXPECT_EQ(img.getImageStats(&s, &wrong), 1);
}

TEST(Statistics, GetMinMax_NonZeroMaskBytes)
{
    const CILImage img = makeImage(HXS_DT_UINT16, 4, 1, {10, 20, 30, 40});
    const unsigned char mask[4] = {0, 255, 1, 0};
    double mn = 0, mx = 0, mean = 0, tot = 0;
    long n = 0;
    ASSERT_EQ(img.getMinMax(mn, mx, mean, mask, &n, &tot), 0);
    EXPECT_DOUBLE_EQ(mn, 20);
    EXPECT_DOUBLE_EQ(mx, 30);
    EXPECT_DOUBLE_EQ(mean, 25);
    EXPECT_EQ(n, 2);
    EXPECT_DOUBLE_EQ(tot, 50);
    ASSERT_EQ(img.getMinMax(mn, mx, mean), 0);
    EXPECT_DOUBLE_EQ(mx, 40);
}

TEST(Statistics, Histogram_BinsOverRangeMaxInLastBinOutsideDropped)
{
    const CILImage img = makeImage(HXS_DT_FLOAT, 6, 1, {0, 0.49f, 0.5f, 1, -0.1f, 1.1f});
    CILHistogram h;
    h.setMaxBins(2);
    h.setImageMin(0);
    h.setImageMax(1);
    EXPECT_EQ(h.IsMaxMinSet(), 1);
    ASSERT_TRUE(img.Histogram(h));
    EXPECT_EQ(h.values(), (std::vector<double>{2, 2}));
    h.setMaxBins(0);
    EXPECT_FALSE(img.Histogram(h));
}

TEST(Statistics, Histogram_HonoursStatsMaskAndTakesImageRangeWhenUnset)
{
    CILImage img = makeImage(HXS_DT_UINT16, 4, 1, {0, 10, 20, 30});
    CILHistogram h;
    h.setMaxBins(3);
    EXPECT_EQ(h.IsMaxMinSet(), 0);
    ASSERT_TRUE(img.Histogram(h));
    double lo = -1, hi = -1;
    EXPECT_TRUE(h.ImageMin(&lo));
    EXPECT_TRUE(h.ImageMax(&hi));
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 30);
    EXPECT_EQ(h.values(), (std::vector<double>{1, 1, 2}));
    auto* m = new CILROIObject;
    m->initMask(1, 4, 1, 0);
    m->AddMaskRect(2, 0, 3, 0, 1);
    img.setStatsMask(m);
    ASSERT_TRUE(img.Histogram(h));
    EXPECT_EQ(h.values(), (std::vector<double>{0, 0, 2}));
}

TEST(Statistics, GetHistogram_512BinsOverImageRange)
{
    const CILImage img = makeImageFn(HXS_DT_FLOAT, 512, 2, [](long x, long) { return x; });
    CILHistogram h;
    ASSERT_TRUE(img.getHistogram(h));
    EXPECT_EQ(h.MaxBins(), 512);
    for (double count : h.values())
        EXPECT_DOUBLE_EQ(count, 2); // one column per bin, the maximum in the last
}

TEST(Statistics, Histogram_LargeImageAnyBinCount_MatchesPixelByPixelCount)
{
    // Large enough to be counted in bands; with many bins it runs in fewer bands, which must not
    // lose or double any pixel at a band's edge. Values 100 .. about 4600, odd sizes.
    struct Case {
        double min, max;
        long bins;
    };
    const Case cases[] = {{1, 65000, 25000}, {0, 65535, 512}, {150, 4000, 3000}, {200, 20000, 20000}, {0, 5000, 1}};
    for (HXSDataTypes type : {HXS_DT_UINT16, HXS_DT_FLOAT}) {
        const CILImage img = makeImageFn(type, 1031, 1029, [type](long x, long y) {
            return 100 + (x * 3 + y * 5) % 4500 + (type == HXS_DT_FLOAT ? 0.25 : 0.0);
        });
        const std::vector<double> values = pixels(img);
        for (const Case& c : cases) {
            std::vector<double> expected(static_cast<std::size_t>(c.bins), 0.0);
            const double scale = static_cast<double>(c.bins) / (c.max - c.min);
            for (double v : values) {
                if (v < c.min || v > c.max)
                    continue;
                const long b = std::min(c.bins - 1, static_cast<long>((v - c.min) * scale));
                expected[static_cast<std::size_t>(b)] += 1.0;
            }
            CILHistogram h;
            h.setMaxBins(c.bins);
            h.setImageMin(c.min);
            h.setImageMax(c.max);
            ASSERT_TRUE(img.Histogram(h));
            EXPECT_EQ(h.values(), expected) << "type " << type << ", " << c.bins << " bins over " << c.min << " .. "
                                            << c.max;
        }
    }
}

TEST(Statistics, CumulativeHistogram_FindLevelAndValueAtIndex)
{
    // A gray image: 99.5 % level of a cumulative 1000-bin histogram, as display ranges use it.
    const CILImage img = makeImageFn(HXS_DT_UINT16, 100, 10, [](long x, long y) { return x + 100 * y; });
    CILHistogram h;
    h.setMaxBins(1000);
    h.setImageMin(img.Min());
    h.setImageMax(img.Max());
    ASSERT_TRUE(img.Histogram(h));
    h.integrate(nullptr);
    int64_t totalCount = 0;
    ASSERT_TRUE(h.valueAtIndex(999, &totalCount, HXS_DT_INT64));
    EXPECT_EQ(totalCount, 1000);
    const long idx = h.findLevel(0.995 * static_cast<double>(totalCount));
    EXPECT_EQ(idx, 994);
    double v = 0;
    ASSERT_TRUE(CILImageBase::getImageValueForHistogramIndex(1000, idx, img.Max(), img.Min(), v));
    EXPECT_NEAR(v, 994 * 999.0 / 1000.0, 1e-9);
    EXPECT_EQ(h.findLevel(0.9999, true), 999);
    EXPECT_EQ(h.findLevel(5000), -1);
    EXPECT_FALSE(h.valueAtIndex(1000, &totalCount, HXS_DT_INT64));
    EXPECT_FALSE(CILImageBase::getImageValueForHistogramIndex(0, 0, 1, 0, v));
    EXPECT_FALSE(CILImageBase::getImageValueForHistogramIndex(10, 10, 1, 0, v));
}

TEST(Statistics, FourPixelImage_WholeImageWithoutBorderClip)
{
    // w / 30 = 0: the border rectangle of a 4-pixel-wide image covers every pixel.
    CILImage img = makeImage(HXS_DT_FLOAT, 4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    auto* m = new CILROIObject;
    ASSERT_TRUE(m->initMask(1, 4, 4, 0));
    m->AddMaskRect(4 / 30, 4 / 30, 4 - 4 / 30 - 1, 4 - 4 / 30 - 1, 1);
    img.setStatsMask(m);
    img.RefreshImageStats();
    EXPECT_DOUBLE_EQ(img.Min(), 1);
    EXPECT_DOUBLE_EQ(img.Max(), 16);
}

TEST(Statistics, RotationMask_InsetOfInscribedSquare)
{
    // The inscribed-square masks of rotated datasets: inset 75 for 512 rows, 150 for 1024.
    for (auto [h, inset] : {std::pair<long, long>{512, 75}, {1024, 150}}) {
        CILROIObject m;
        ASSERT_TRUE(m.initMask(1, h, h, 0));
        m.AddMaskRect(inset, inset, h - 1 - inset, h - 1 - inset, 1);
        long count = 0;
        for (long i = 0; i < h * h; ++i)
            count += m.getMaskData()[i];
        EXPECT_EQ(count, (h - 2 * inset) * (h - 2 * inset));
        EXPECT_EQ(m.getMaskData()[inset * h + inset], 1);
        EXPECT_EQ(m.getMaskData()[inset * h + inset - 1], 0);
    }
}

// 8- and 16-bit images have their own cached-statistics pass; it must give what the general pass
// gives for the same values held as doubles (whose sums of whole numbers are exact), with and
// without a statistics mask.
TEST(Statistics, CachedStats_SmallIntegerPassMatchesGeneralPass)
{
    const long w = 1500, h = 3; // more than one block of pixels, and a partial last block
    auto value = [](long x, long y) {
        if ((x + y) % 11 == 0)
            return 0L;
        if (x == 1400 && y == 2)
            return 65535L;
        return (x * 37 + y * 101) % 60000 + 3;
    };
    struct Case {
        const char* name;
        bool mask;
        long x1, x2; // mask rectangle columns (all rows)
    };
    const Case cases[] = {{"no mask", false, 0, 0}, {"mask", true, 10, 1200}, {"mask of one column, a zero among its pixels", true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CILImage small = makeImageFn(HXS_DT_UINT16, w, h, value);
        CILImage wide = makeImageFn(HXS_DT_DOUBLE, w, h, value);
        if (c.mask) {
            for (CILImage* img : {&small, &wide}) {
                auto* m = new CILROIObject;
                ASSERT_TRUE(m->initMask(1, w, h, 0));
                m->AddMaskRect(c.x1, 0, c.x2, h - 1, 1);
                img->setStatsMask(m);
            }
        }
        EXPECT_EQ(small.Min(), wide.Min());
        EXPECT_EQ(small.Max(), wide.Max());
        EXPECT_EQ(small.Mean(), wide.Mean());
        EXPECT_EQ(small.nonZeroMin(), wide.nonZeroMin());
        EXPECT_EQ(small.nonZeroMax(), wide.nonZeroMax());
        double mn = -1, mx = -1, mean = -1, sum = -1, wmn = -2, wmx = -2, wmean = -2, wsum = -2;
        long count = -1, wcount = -2;
        ASSERT_EQ(small.getMinMax(mn, mx, mean, nullptr, &count, &sum), 0);
        ASSERT_EQ(wide.getMinMax(wmn, wmx, wmean, nullptr, &wcount, &wsum), 0);
        EXPECT_EQ(count, wcount);
        EXPECT_EQ(sum, wsum);
        EXPECT_EQ(mn, wmn);
        EXPECT_EQ(mx, wmx);
    }
    // An all-zero 8-bit image: no non-zero extremes.
    CILImage zeros = makeImage(HXS_DT_UINT8, 3, 2);
    EXPECT_EQ(zeros.Max(), 0.0);
    EXPECT_EQ(zeros.nonZeroMin(), 0.0);
    EXPECT_EQ(zeros.nonZeroMax(), 0.0);
    // A mask that selects nothing: statistics stay at 0 in both passes.
    CILImage masked = makeImage(HXS_DT_UINT8, 2, 1, {4, 9});
    auto* none = new CILROIObject;
    ASSERT_TRUE(none->initMask(1, 2, 1, 0));
    masked.setStatsMask(none);
    EXPECT_EQ(masked.Max(), 0.0);
    EXPECT_EQ(masked.Mean(), 0.0);
}

// Large images have their cached statistics reduced in bands of blocks: the results are those
// of the exact integer pass on the same values, with and without a mask, NaN pixels left out,
// and a zero extreme keeps the sign its zeros have.
TEST(Statistics, CachedStatsOfLargeImages_MatchTheExactIntegerPass)
{
    const long w = 1100, h = 1000; // above the size from which the pass is split
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        HXSDataTypes type;
        long top;     // values 1 .. top, zero at every seventh pixel
        bool mask;    // the left half only
        bool withNaN; // every 13th pixel NaN (left out; the integer image holds a zero there)
    };
    // Float values stay small enough for exact block sums.
    const Case cases[] = {{"double", HXS_DT_DOUBLE, 60000, false, false},
                          {"double, mask", HXS_DT_DOUBLE, 60000, true, false},
                          {"double, NaN", HXS_DT_DOUBLE, 60000, false, true},
                          {"float, mask, NaN", HXS_DT_FLOAT, 15, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = [&c](long x, long y) -> long {
            const long i = y * w + x;
            return i % 7 == 0 ? 0 : 1 + (x * 37 + y * 101) % c.top;
        };
        CILImage exact = makeImageFn(HXS_DT_UINT16, w, h, [&](long x, long y) {
            return c.withNaN && (y * w + x) % 13 == 0 ? 0L : value(x, y);
        });
        CILImage wide = makeImageFn(c.type, w, h, [&](long x, long y) {
            return c.withNaN && (y * w + x) % 13 == 0 ? nan : static_cast<double>(value(x, y));
        });
        // The integer image holds zeros where the wide one has NaN: its mask leaves them out.
        auto* exactMask = new CILROIObject;
        ASSERT_TRUE(exactMask->initMask(1, w, h, 0));
        unsigned char* bytes = exactMask->getMaskData();
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < (c.mask ? w / 2 : w); ++x)
                bytes[y * w + x] = c.withNaN && (y * w + x) % 13 == 0 ? 0 : 1;
        exact.setStatsMask(exactMask);
        if (c.mask) {
            auto* m = new CILROIObject;
            ASSERT_TRUE(m->initMask(1, w, h, 0));
            m->AddMaskRect(0, 0, w / 2 - 1, h - 1, 1);
            wide.setStatsMask(m);
        }
        EXPECT_EQ(wide.Min(), exact.Min());
        EXPECT_EQ(wide.Max(), exact.Max());
        EXPECT_EQ(wide.Mean(), exact.Mean());
        EXPECT_EQ(wide.nonZeroMin(), exact.nonZeroMin());
        EXPECT_EQ(wide.nonZeroMax(), exact.nonZeroMax());
        double mn = -1, mx = -1, mean = -1, sum = -1, emn = -2, emx = -2, emean = -2, esum = -2;
        long count = -1, ecount = -2;
        ASSERT_EQ(wide.getMinMax(mn, mx, mean, nullptr, &count, &sum), 0);
        ASSERT_EQ(exact.getMinMax(emn, emx, emean, nullptr, &ecount, &esum), 0);
        EXPECT_EQ(count, ecount);
        EXPECT_EQ(sum, esum);
        EXPECT_EQ(mn, emn);
        EXPECT_EQ(mx, emx);
    }
    // Zeros of one sign only: the zero minimum (or maximum, below zero) has that sign.
    for (const double zero : {0.0, -0.0}) {
        for (const HXSDataTypes type : {HXS_DT_FLOAT, HXS_DT_DOUBLE}) {
            CILImage above = makeImageFn(type, w, h, [zero](long x, long y) { return (x + y) % 5 == 0 ? zero : 2.5; });
            CILImage below = makeImageFn(type, w, h, [zero](long x, long y) { return (x + y) % 5 == 0 ? zero : -2.5; });
            EXPECT_EQ(above.Min(), 0.0);
            EXPECT_EQ(std::signbit(above.Min()), std::signbit(zero)) << "type " << type;
            EXPECT_EQ(below.Max(), 0.0);
            EXPECT_EQ(std::signbit(below.Max()), std::signbit(zero)) << "type " << type;
            EXPECT_EQ(above.nonZeroMin(), 2.5);
            EXPECT_EQ(below.nonZeroMax(), -2.5);
        }
    }
}

// The cached statistics of a large unmasked image (blocks in vector lanes, in bands) against the
// pass in order over the same pixels (taken by a mask that selects every pixel): the extremes,
// with the sign of a zero extreme, and the counts are the same, the mean differs only in rounding.
// The values are not whole numbers, and blocks mix zeros of both signs (the first one decides)
// with NaN pixels.
TEST(Statistics, CachedStatsOfLargeImages_BlocksMatchThePassInOrder)
{
    const long w = 1100, h = 1000;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double sign;   // of the values that are not zero
        bool negFirst; // a block's first zero is -0
    };
    const Case cases[] = {{"above zero, +0 first", 1.0, false},
                          {"above zero, -0 first", 1.0, true},
                          {"below zero, +0 first", -1.0, false},
                          {"below zero, -0 first", -1.0, true},
                          {"both signs", 0.0, false}};
    for (const HXSDataTypes type : {HXS_DT_FLOAT, HXS_DT_DOUBLE}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (type == HXS_DT_FLOAT ? ", float" : ", double"));
            auto value = [&c, nan](long x, long y) -> double {
                const long i = y * w + x;
                const long k = i % 1024; // the place in the pass's block of pixels
                if (k == 17 || k == 500)
                    return (k == 17) == c.negFirst ? -0.0 : 0.0;
                if (i % 29 == 3)
                    return nan;
                if (k > 17 && i % 7 == 0)
                    return i % 2 ? -0.0 : 0.0;
                const double v = 0.1 + 0.37 * double((x * 37 + y * 101) % 6007);
                return c.sign == 0.0 ? (i % 3 ? v : -v) : c.sign * v;
            };
            const CILImage blocks = makeImageFn(type, w, h, value);
            CILImage inOrder(blocks);
            auto* all = new CILROIObject;
            ASSERT_TRUE(all->initMask(1, w, h, 0));
            all->AddMaskRect(0, 0, w - 1, h - 1, 1);
            inOrder.setStatsMask(all);
            for (const auto& pair : {std::make_pair(blocks.Min(), inOrder.Min()), std::make_pair(blocks.Max(), inOrder.Max()),
                                     std::make_pair(blocks.nonZeroMin(), inOrder.nonZeroMin()),
                                     std::make_pair(blocks.nonZeroMax(), inOrder.nonZeroMax())}) {
                EXPECT_EQ(pair.first, pair.second);
                EXPECT_EQ(std::signbit(pair.first), std::signbit(pair.second));
            }
            if (c.sign > 0) {
                EXPECT_EQ(std::signbit(blocks.Min()), c.negFirst);
            } else if (c.sign < 0) {
                EXPECT_EQ(std::signbit(blocks.Max()), c.negFirst);
            }
            EXPECT_NEAR(blocks.Mean(), inOrder.Mean(), 1e-6 * std::abs(inOrder.Mean()) + 1e-9);
        }
    }
}

// Bin counts are bounded: a count far beyond any display is cut to the library's limit instead
// of asking for terabytes, and a histogram beyond the limit is refused; a large image with many
// bins (work split into bands) still counts every pixel once.
TEST(Statistics, BinCount_CappedAndLargeCountsStillExact)
{
    CILHistogram h;
    h.setMaxBins(std::numeric_limits<long>::max());
    EXPECT_EQ(h.MaxBins(), CILHistogram::MaxBinCount);
    EXPECT_EQ(h.numPoints(), CILHistogram::MaxBinCount);
    h.setMaxBins(-3);
    EXPECT_EQ(h.MaxBins(), 0);
    CILImage img = makeImageFn(HXS_DT_UINT16, 1200, 1000, [](long x, long y) { return (x * 13 + y * 7) % 60000; });
    EXPECT_FALSE(img.getHistogram(h, CILHistogram::MaxBinCount + 1));
    EXPECT_FALSE(img.getHistogram(h, 1L << 40));
    ASSERT_TRUE(img.getHistogram(h, 1L << 20));
    double sum = 0;
    for (double v : h.values())
        sum += v;
    EXPECT_DOUBLE_EQ(sum, 1200.0 * 1000.0);
}

TEST(Statistics, Maximum_EqualsMaxForEveryTypeAndStatisticsMask)
{
    // The largest pixel lies outside the rectangle, so a pass that ignores the statistics mask
    // gives another maximum; a mask that selects nothing and one of another size count no pixel.
    enum class Mask { None, Rectangle, Nothing, OtherSize };
    struct Size {
        long w, h;
    };
    for (HXSDataTypes type : {HXS_DT_UINT8, HXS_DT_UINT16, HXS_DT_FLOAT, HXS_DT_DOUBLE}) {
        for (const Size s : {Size{37, 23}, Size{1031, 7}}) {
            for (Mask m : {Mask::None, Mask::Rectangle, Mask::Nothing, Mask::OtherSize}) {
                CILImage img = makeImageFn(type, s.w, s.h, [](long x, long y) {
                    return x == 0 && y == 0 ? 250 : (x * 7 + y * 13) % 97 + 3;
                });
                if (m != Mask::None) {
                    auto* roi = new CILROIObject;
                    ASSERT_TRUE(roi->initMask(1, m == Mask::OtherSize ? s.w + 1 : s.w, s.h, 0));
                    if (m == Mask::Rectangle)
                        roi->AddMaskRect(2, 1, s.w - 3, s.h - 2, 1);
                    img.setStatsMask(roi);
                }
                const CILImage reference(img); // the same pixels, mask and (empty) statistics cache
                const double expected = reference.Max();
                EXPECT_EQ(img.Maximum(), expected) << "type " << type << ", " << s.w << " x " << s.h << ", mask "
                                                   << int(m);
                EXPECT_EQ(img.Max(), expected);
                EXPECT_EQ(img.Maximum(), expected); // now from the filled cache
            }
        }
    }
}
