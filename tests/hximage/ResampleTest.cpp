/*
 * Checks image resizing, both to a given size (downSample, upSample) and to a given binning
 * (changeBinning, changeBinningAvg). Small computed images are resized and compared by total,
 * mean, single pixels or lists worked out by hand: sums must keep the total, averages the level.
 * The sampling calls replace the image they are called on, while the binning calls fill a second
 * image and leave the source alone. A return of 0 means success, and refused calls must leave
 * sizes as they were.
 */
#include "ImageTestUtil.h"

#include <cmath>
#include <limits>
#include <set>

using namespace hximagetest;

namespace {

// Values stay within 0..49, so they fit 8-bit pixels as well as the wider types.
CILImage ramp(HXSDataTypes t, long w, long h)
{
    return makeImageFn(t, w, h, [](long x, long y) { return (x * 7 + y * 13) % 50; });
}

} // namespace

TEST(Resample, AreaSum_KeepsTotalInBothDirections)
{
    struct Case { long w, h, tw, th; };
    // Covers a whole-number shrink, uneven shrinks, an enlargement and the unchanged size. From 9
    // to 4 columns each output pixel spans 2.25 source pixels, so some source pixels must be
    // shared between two outputs without being lost or counted twice.
    const Case cases[] = {{8, 6, 4, 3}, {9, 7, 4, 3}, {6, 6, 12, 12}, {10, 5, 7, 4}, {5, 5, 5, 5}};
    for (const Case& c : cases) {
        CILImage img = ramp(HXS_DT_UINT16, c.w, c.h);
        const double before = total(img);
        ASSERT_EQ(img.downSample(c.tw, c.th, IL_RESAMPLE_SUM), 0);
        EXPECT_EQ(img.getWidth(), c.tw);
        EXPECT_EQ(img.getHeight(), c.th);
        EXPECT_EQ(img.getDataType(), HXS_DT_FLOAT); // counts cannot overflow 16 bits
        EXPECT_NEAR(total(img), before, 1e-3 * before) << c.w << "x" << c.h << "->" << c.tw << "x" << c.th;
    }
}

TEST(Resample, OwnSizeAndType_EveryModeKeepsEachPixel)
{
    // A float image with a NaN and an infinity beside ordinary pixels: neither reaches its
    // neighbours, and every value stays exactly as it was.
    CILImage source = makeImageFn(HXS_DT_FLOAT, 7, 5, [](long x, long y) { return 0.1 * (x * 7 + y * 13) - 2.0; });
    // With 7 pixels a row, index 8 is column 1 of row 1, inside the image, and index 20 is column
    // 6 of row 2, on the right edge. Even a neighbour's weight of zero would spread them, since 0
    // * NaN and 0 * infinity are both NaN.
    static_cast<float*>(source.get_data())[8] = std::numeric_limits<float>::quiet_NaN();
    static_cast<float*>(source.get_data())[20] = std::numeric_limits<float>::infinity();
    const std::vector<double> before = pixels(source);
    for (IL_RESAMPLEMODES mode : {IL_RESAMPLE_NEAREST, IL_RESAMPLE_AVERAGE, IL_RESAMPLE_SUM, IL_RESAMPLE_BILINEAR}) {
        CILImage image(source);
        ASSERT_EQ(image.downSample(7, 5, mode), 0) << mode;
        EXPECT_EQ(image.getDataType(), HXS_DT_FLOAT) << mode;
        const std::vector<double> after = pixels(image);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            // NaN is unequal to itself, so it needs its own check.
            if (std::isnan(before[i]))
                EXPECT_TRUE(std::isnan(after[i])) << mode << " pixel " << i;
            else
                EXPECT_EQ(after[i], before[i]) << mode << " pixel " << i;
        }
    }
    // 16-bit pixels summed at their own size still become floats (the sum's own type), equal.
    CILImage counts = ramp(HXS_DT_UINT16, 6, 4);
    const std::vector<double> countsBefore = pixels(counts);
    ASSERT_EQ(counts.downSample(6, 4, IL_RESAMPLE_SUM), 0);
    EXPECT_EQ(counts.getDataType(), HXS_DT_FLOAT);
    EXPECT_EQ(pixels(counts), countsBefore);
}

TEST(Resample, AreaAverage_KeepsLevel)
{
    // Neither 9 to 4 nor 7 to 3 divides evenly, so the level holds only if the partial weights of
    // each output pixel add up to one.
    CILImage flat = makeImageFn(HXS_DT_FLOAT, 9, 7, [](long, long) { return 3.25; });
    ASSERT_EQ(flat.downSample(4, 3, IL_RESAMPLE_AVERAGE), 0);
    for (double v : pixels(flat))
        EXPECT_NEAR(v, 3.25, 1e-6);
    CILImage img = ramp(HXS_DT_DOUBLE, 8, 8);
    // Each output pixel is the mean of four source pixels, so the overall mean must not move. The
    // second Mean() has to describe the new pixels, not the old ones.
    const double mean = img.Mean();
    ASSERT_EQ(img.downSample(4, 4, IL_RESAMPLE_AVERAGE), 0);
    EXPECT_NEAR(img.Mean(), mean, 1e-9);
    EXPECT_EQ(img.getDataType(), HXS_DT_DOUBLE);
}

TEST(Resample, Nearest_KeepsMaskBinary)
{
    // A disc of ones around (6, 5) on zeros.
    CILImage mask = makeImageFn(HXS_DT_FLOAT, 13, 11, [](long x, long y) { return (x - 6) * (x - 6) + (y - 5) * (y - 5) < 16 ? 1 : 0; });
    for (auto [w, h] : {std::pair<int, int>{5, 4}, {40, 33}, {7, 19}}) {
        CILImage m(mask);
        ASSERT_EQ(m.downSample(w, h, IL_RESAMPLE_NEAREST), 0);
        std::set<double> values;
        for (double v : pixels(m))
            values.insert(v);
        // Both values must be present: a blended edge would add a third, and a lost disc would
        // leave only 0.
        EXPECT_EQ(values, (std::set<double>{0.0, 1.0}));
    }
}

TEST(Resample, Bilinear_IsCornerAligned)
{
    // (128 - 1) * 2 + 1 = 255: every second output pixel lies on a source pixel.
    CILImage img = makeImageFn(HXS_DT_FLOAT, 128, 3, [](long x, long y) { return x * 2.0 + y; });
    // The height follows the same rule: (3 - 1) * 2 + 1 = 5, so output (x, y) reads source (x / 2,
    // y / 2) and its value is x + y / 2.
    ASSERT_EQ(img.upSample(255, 5, IL_RESAMPLE_BILINEAR), 0);
    EXPECT_EQ(img.getWidth(), 255);
    EXPECT_NEAR(at(img, 0, 0), 0.0, 1e-6);
    EXPECT_NEAR(at(img, 254, 4), 254.0 + 2.0, 1e-4);
    EXPECT_NEAR(at(img, 100, 2), 100.0 + 1.0, 1e-4); // source column 50, row 1
    EXPECT_NEAR(at(img, 101, 2), 101.0 + 1.0, 1e-4); // half-way, linear
    // Interpolated in both directions: source column 3.5 and row 0.5 give 2 * 3.5 + 0.5 = 7.5.
    EXPECT_NEAR(at(img, 7, 1), 7.0 + 0.5, 1e-4);
}

TEST(Resample, Bilinear_DownSizeOfXrayExample)
{
    // (int)(k0 * W * g) with k0 = 0.8, a 1150-pixel image and g = 0.5 gives 460.
    const double k0 = 0.8, g = 0.5;
    CILImage img = makeImage(HXS_DT_UINT16, 1150, 20);
    img.setConstData(1000L);
    const int w = static_cast<int>(k0 * 1150 * g);
    // The cast truncates, so a product just under 460 would give 459 and the test would use
    // another size.
    ASSERT_EQ(w, 460);
    ASSERT_EQ(img.downSample(w, 8, IL_RESAMPLE_BILINEAR), 0);
    EXPECT_EQ(img.getWidth(), 460);
    EXPECT_EQ(img.getDataType(), HXS_DT_UINT16);
    // On a constant image the weights must add up to one and the conversion back to 16 bits must
    // not drop a count to 999.
    EXPECT_DOUBLE_EQ(img.Min(), 1000);
    EXPECT_DOUBLE_EQ(img.Max(), 1000);
}

TEST(Resample, BadArguments_Fail)
{
    CILImage img = ramp(HXS_DT_FLOAT, 4, 4);
    EXPECT_NE(img.downSample(0, 2, IL_RESAMPLE_SUM), 0);
    EXPECT_NE(img.upSample(2, 2, static_cast<IL_RESAMPLEMODES>(9)), 0);
    EXPECT_EQ(img.getWidth(), 4);
    CILImage empty;
    EXPECT_NE(empty.downSample(2, 2, IL_RESAMPLE_AVERAGE), 0);
    // Sizes whose byte count overflows 64 bits (8-byte pixels) fail without allocating.
    CILImage wide = ramp(HXS_DT_DOUBLE, 2, 2);
    // The byte count is (2^31 - 1) * (2^30 + 1) * 8 = 2^64 + 2^33 - 8. Wrapped to 64 bits it would
    // look like a mere 2^33 - 8 bytes, so the overflow has to be caught before the product is
    // used.
    EXPECT_EQ(wide.upSample(2147483647, 1073741825, IL_RESAMPLE_NEAREST), 34);
    EXPECT_EQ(wide.getWidth(), 2);
    // A binning far below 1 gives no output size.
    CILImage out = ramp(HXS_DT_UINT16, 3, 3);
    img.setBinningFactor(1e30f);
    EXPECT_NE(img.changeBinning(1, out), 0);
    EXPECT_EQ(out.getWidth(), 3);
}

TEST(Binning, ChangeBinning_SumsBlocksAndSetsBinning)
{
    // The fifth column holds 100 so that any leak of it into a block would stand out. The first
    // block is 1 + 2 + 5 + 6 = 14.
    CILImage img = makeImage(HXS_DT_UINT16, 5, 4, {1, 2, 3, 4, 100, 5, 6, 7, 8, 100, 9, 10, 11, 12, 100, 13, 14, 15, 16, 100});
    CILImage out;
    ASSERT_EQ(img.changeBinning(2, out), 0);
    EXPECT_EQ(out.getWidth(), 2); // the odd column is dropped
    EXPECT_EQ(out.getHeight(), 2);
    EXPECT_FLOAT_EQ(out.binningFactor(), 2.f);
    EXPECT_EQ(out.getDataType(), HXS_DT_FLOAT);
    EXPECT_EQ(pixels(out), (std::vector<double>{14, 22, 46, 54}));
    // The same target is used again and must change from float back to the source's 16-bit type.
    // The block means are 3.5, 5.5, 11.5 and 13.5.
    ASSERT_EQ(img.changeBinningAvg(2, out), 0);
    EXPECT_EQ(out.getDataType(), HXS_DT_UINT16);
    EXPECT_EQ(pixels(out), (std::vector<double>{4, 6, 12, 14})); // 3.5 rounds up to 4
}

TEST(Binning, ChangeBinning_BothDirectionsKeepTotals)
{
    struct Case { float from; int to; long w, h, ow, oh; };
    // The size changes by from / to: 1 to 8 shrinks 64 columns to 8, 8 to 2 enlarges 8 to 32, and
    // 2 to 3 is the uneven ratio 1.5, taking 12 to 8. Equal binnings keep the size.
    const Case cases[] = {{1, 8, 64, 48, 8, 6}, {8, 2, 8, 6, 32, 24}, {2, 3, 12, 9, 8, 6}, {4, 4, 5, 3, 5, 3}};
    for (const Case& c : cases) {
        CILImage img = ramp(HXS_DT_FLOAT, c.w, c.h);
        img.setBinningFactor(c.from);
        CILImage out;
        ASSERT_EQ(img.changeBinning(c.to, out), 0);
        EXPECT_EQ(out.getWidth(), c.ow);
        EXPECT_EQ(out.getHeight(), c.oh);
        EXPECT_NEAR(total(out), total(img), 1e-3 * total(img)) << c.from << "->" << c.to;
    }
    CILImage img = ramp(HXS_DT_FLOAT, 8, 8);
    CILImage out;
    EXPECT_NE(img.changeBinning(0, out), 0);
    EXPECT_NE(img.changeBinning(16, out), 0); // nothing would be left
}

TEST(Binning, ChangeBinningAvg_SplitKeepsLevel)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 2, 1, {4, 8});
    // Going from binning 2 to 1 splits each pixel into 2 x 2, so the 2 x 1 image becomes 4 x 2.
    img.setBinningFactor(2);
    CILImage out;
    ASSERT_EQ(img.changeBinningAvg(1, out), 0);
    EXPECT_EQ(pixels(out), (std::vector<double>{4, 4, 8, 8, 4, 4, 8, 8}));
    // The sum shares each pixel among its four parts, 4 / 4 = 1 and 8 / 4 = 2, where the average
    // repeats it.
    ASSERT_EQ(img.changeBinning(1, out), 0);
    EXPECT_EQ(pixels(out), (std::vector<double>{1, 1, 2, 2, 1, 1, 2, 2}));
}
