/*
 * Runs the neighbourhood filters and mask operations of CILImage on synthetic images and compares
 * the results with values worked out independently, either by hand or by plain loops over each
 * window. The filters change the image in place, so a reference has to be computed, or a copy
 * taken, before the call. They report success as 0, whereas Threshold returns true. Pixels are
 * read back as doubles in row order, so the same comparison serves every pixel type.
 */
#include "ImageTestUtil.h"

#include <algorithm>

using namespace hximagetest;

namespace {

/// Reference median with replicated edges.
std::vector<double> referenceMedian(const CILImage& img, int size)
{
    // For an even size the window reaches one pixel further right and down than left and up: size
    // 4 gives b = 1 and offsets -1 to 2.
    const long w = img.getWidth(), h = img.getHeight(), b = (size - 1) / 2;
    std::vector<double> out;
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            std::vector<double> v;
            // Clamping the coordinates repeats the edge pixels, so a window holds size * size
            // values even in a corner.
            for (long j = 0; j < size; ++j)
                for (long i = 0; i < size; ++i)
                    v.push_back(at(img, std::clamp(x + i - b, 0L, w - 1), std::clamp(y + j - b, 0L, h - 1)));
            // Only the element at index size() / 2 has to be in its sorted place. For size 4 that
            // is index 8 of 16, the upper of the two middle values; nothing is averaged.
            std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
            out.push_back(v[v.size() / 2]);
        }
    return out;
}

} // namespace

TEST(Filters, Median_MatchesReferenceForSizesAndTypes)
{
    for (HXSDataTypes t : {HXS_DT_UINT16, HXS_DT_FLOAT, HXS_DT_DOUBLE}) {
        for (int size : {3, 5, 4}) {
            // The remainder leaves only the whole values 0 to 22, which are exact in all three
            // types, and a 5 x 5 window is bound to hold ties.
            CILImage img = makeImageFn(t, 11, 9, [](long x, long y) { return (x * 37 + y * 101) % 23; });
            const std::vector<double> expected = referenceMedian(img, size);
            ASSERT_EQ(img.medianFilter(size), 0);
            EXPECT_EQ(pixels(img), expected) << t << " size " << size;
        }
    }
}

TEST(Filters, Median_LargeImageSplitIntoBands_MatchesReferenceOnEveryRow)
{
    // Large enough for the work to be split into bands of rows: every row, the band edges
    // included, still takes the median of the original image.
    for (int size : {5, 9}) {
        CILImage img = makeImageFn(HXS_DT_FLOAT, 331, 250, [](long x, long y) { return double((x * 37 + y * 101) % 97); });
        const std::vector<double> expected = referenceMedian(img, size);
        ASSERT_EQ(img.medianFilter(size), 0);
        const std::vector<double> got = pixels(img);
        ASSERT_EQ(got.size(), expected.size());
        // Counts mismatches instead of failing on each pixel. The post-increment is reached only
        // for a wrong pixel and equals 0 only for the first one, so first keeps that index;
        // without a mismatch it stays 0, a valid index.
        std::size_t wrong = 0, first = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != expected[i] && wrong++ == 0)
                first = i;
        EXPECT_EQ(wrong, 0u) << "size " << size << ", first at " << first << ": " << got[first] << " instead of "
                             << expected[first];
    }
}

TEST(Filters, Median_RemovesSpikeOnEdgePixel)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 4, 4);
    img.setConstData(5.0);
    img.setValue(0, 0, 1000.f); // a cosmic ray in the corner
    // Edge replication puts the corner pixel into its own 3 x 3 window four times, against five
    // values of 5. Sorted, index 4 is still a 5, so the spike goes.
    ASSERT_EQ(img.medianFilter(3), 0);
    EXPECT_DOUBLE_EQ(img.Max(), 5);
    EXPECT_NE(img.medianFilter(0), 0);
}

TEST(Filters, Smoothing_BoxAndGaussianKernels)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 5, 1, {0, 0, 9, 0, 0});
    CILImage g(img);
    // Box weights are 1/3 each, so 9 spreads as 3, 3, 3. The image is one row high; replicating
    // that row vertically leaves the values unchanged because the weights sum to 1.
    ASSERT_EQ(img.filter(3, 1), 0);
    EXPECT_EQ(pixels(img), (std::vector<double>{0, 3, 3, 3, 0}));
    // The size 3 Gaussian weights are 1/4, 1/2, 1/4, which turn 9 into 2.25, 4.5, 2.25.
    ASSERT_EQ(g.filter(3, 3), 0);
    EXPECT_EQ(pixels(g), (std::vector<double>{0, 2.25, 4.5, 2.25, 0}));
    // An unknown kernel kind and a zero size are both refused with a non-zero status.
    EXPECT_NE(g.filter(3, 2), 0);
    EXPECT_NE(g.filter(0, 1), 0);
}

TEST(Filters, Smoothing_ReplicatesEdgesAndKeepsFlatImages)
{
    CILImage flat = makeImage(HXS_DT_UINT16, 6, 5);
    flat.setConstData(321L);
    // The window is wider than the image, and seven weights of 1/7 must still add up to exactly
    // 321 after conversion back to integers.
    ASSERT_EQ(flat.filter(7, 1), 0);
    EXPECT_DOUBLE_EQ(flat.Min(), 321);
    EXPECT_DOUBLE_EQ(flat.Max(), 321);
    CILImage edge = makeImage(HXS_DT_DOUBLE, 3, 1, {3, 0, 0});
    ASSERT_EQ(edge.filter(3, 1), 0);
    EXPECT_DOUBLE_EQ(at(edge, 0, 0), 2.0); // (3 + 3 + 0) / 3
}

TEST(Filters, SmoothingAndMorphology_MatchPlainWindowsForEverySize)
{
    // Windows wider and taller than the image, even and odd sizes, against plain per-pixel sums,
    // minima and maxima (edges replicated for smoothing, outside neighbours left out otherwise).
    auto value = [](long x, long y) { return static_cast<double>((x * 7 + y * 11) % 13) - 3.5; };
    for (long w : {1L, 4L, 9L}) {
        for (long h : {1L, 3L, 8L}) {
            for (int size : {2, 3, 4, 5, 7, 9}) {
                for (int kind : {IL_SMOOTH_BOX, IL_SMOOTH_GAUSSIAN}) {
                    std::vector<double> k(static_cast<std::size_t>(size), 1.0 / size);
                    if (kind == IL_SMOOTH_GAUSSIAN) {
                        // Builds binomial weights by convolving with {0.5, 0.5} size - 1 times.
                        // Size 3 gives 1/4, 1/2, 1/4 and size 4 gives 1/8, 3/8, 3/8, 1/8, so the
                        // sum stays 1.
                        std::vector<double> b{1.0};
                        for (int n = 1; n < size; ++n) {
                            std::vector<double> next(b.size() + 1, 0.0);
                            for (std::size_t i = 0; i < b.size(); ++i) {
                                next[i] += 0.5 * b[i];
                                next[i + 1] += 0.5 * b[i];
                            }
                            b.swap(next);
                        }
                        k = b;
                    }
                    CILImage img = makeImageFn(HXS_DT_DOUBLE, w, h, value);
                    ASSERT_EQ(img.filter(size, kind), 0);
                    const long before = (size - 1) / 2;
                    for (long y = 0; y < h; ++y)
                        for (long x = 0; x < w; ++x) {
                            double expected = 0.0;
                            for (long j = 0; j < size; ++j)
                                for (long i = 0; i < size; ++i)
                                    expected += k[static_cast<std::size_t>(j)] * k[static_cast<std::size_t>(i)]
                                                * value(std::clamp(x + i - before, 0L, w - 1), std::clamp(y + j - before, 0L, h - 1));
                            // A tolerance is needed because the order of additions may differ from
                            // this plain double sum.
                            ASSERT_NEAR(at(img, x, y), expected, 1e-9) << w << "x" << h << " size " << size << " kind " << kind;
                        }
                }
                for (int kh : {1, 2, size}) {
                    // The values are multiples of 0.5 between -3.5 and 8.5, exact in float, so
                    // minima and maxima can be compared for equality.
                    CILImage lo = makeImageFn(HXS_DT_FLOAT, w, h, value), hi = lo;
                    ASSERT_EQ(lo.Erode(size, kh), 0);
                    ASSERT_EQ(hi.Dilate(size, kh), 0);
                    for (long y = 0; y < h; ++y)
                        for (long x = 0; x < w; ++x) {
                            // The start values lie outside the data range, and the centre pixel is
                            // always inside the image, so both are replaced.
                            double mn = 1e9, mx = -1e9;
                            // An even window extends further down and right: kh = 2 covers rows y
                            // and y + 1.
                            for (long j = y - (kh - 1) / 2; j <= y + kh / 2; ++j)
                                for (long i = x - (size - 1) / 2; i <= x + size / 2; ++i)
                                    if (i >= 0 && j >= 0 && i < w && j < h) {
                                        mn = std::min(mn, value(i, j));
                                        mx = std::max(mx, value(i, j));
                                    }
                            ASSERT_EQ(at(lo, x, y), mn) << w << "x" << h << " window " << size << "x" << kh;
                            ASSERT_EQ(at(hi, x, y), mx) << w << "x" << h << " window " << size << "x" << kh;
                        }
                }
            }
        }
    }
}

TEST(Filters, ErodeDilate_IgnoreNeighboursOutsideTheImage)
{
    CILImage full = makeImage(HXS_DT_UINT8, 4, 3);
    full.setConstData(1L);
    ASSERT_EQ(full.Erode(3, 3), 0);
    EXPECT_DOUBLE_EQ(full.Min(), 1); // a mask touching the border keeps its border

    CILImage dot = makeImage(HXS_DT_DOUBLE, 5, 5);
    dot.setValue(0, 0, 1.0);
    ASSERT_EQ(dot.Dilate(3, 3), 0);
    EXPECT_EQ(pixels(dot), (std::vector<double>{1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Only the corner survives: its window inside the image is the 2 x 2 block of ones, while its
    // neighbours also see zeros.
    ASSERT_EQ(dot.Erode(3, 3), 0);
    EXPECT_EQ(total(dot), 1.0);
}

TEST(Filters, Erode_RemovesThinLinesOpeningKeepsBlocks)
{
    CILImage img = makeImageFn(HXS_DT_UINT8, 12, 8, [](long x, long y) {
        return (x >= 2 && x <= 6 && y >= 2 && y <= 6) || y == 0 ? 1 : 0; // a block and a line
    });
    // Erosion shrinks the 5 x 5 block to 3 x 3 and deletes the line, because row 1 below it is
    // zero. Dilation then restores the block's 25 pixels but has no line left to grow.
    img.Erode(3, 3);
    img.Dilate(3, 3);
    EXPECT_EQ(total(img), 25.0);
    EXPECT_NE(img.Erode(0, 3), 0);
}

TEST(Filters, Threshold_StrictlyAboveGivesOne)
{
    const CILImage img = makeImage(HXS_DT_FLOAT, 4, 1, {1.29f, 1.3f, 1.31f, -5});
    CILImage mask;
    // The pixel 1.3f equals the threshold exactly and gives 0, which separates "above" from "at or
    // above".
    ASSERT_TRUE(img.Threshold(1.3f, mask));
    EXPECT_EQ(mask.getDataType(), HXS_DT_UINT8);
    EXPECT_EQ(pixels(mask), (std::vector<double>{0, 0, 1, 0}));
    CILImage inPlace(img);
    // This overload replaces the image itself, pixel type included.
    ASSERT_TRUE(inPlace.Threshold(0.0f));
    EXPECT_EQ(inPlace.getDataType(), HXS_DT_UINT8);
    EXPECT_EQ(pixels(inPlace), (std::vector<double>{1, 1, 1, 0}));
    EXPECT_DOUBLE_EQ(inPlace.Mean(), 0.75);
    // Neighbouring integers near the top of the 16-bit range are still distinct in float, so only
    // 65526 passes.
    CILImage u16 = makeImage(HXS_DT_UINT16, 3, 1, {65525, 65526, 0});
    ASSERT_TRUE(u16.Threshold(65525.f));
    EXPECT_EQ(pixels(u16), (std::vector<double>{0, 1, 0}));
}

TEST(Filters, SelectImageByMask_TakesSourceWhereMaskSet)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 3, 1, {1, 2, 3});
    const CILImage mask = makeImage(HXS_DT_UINT8, 3, 1, {0, 1, 1});
    const CILImage source = makeImage(HXS_DT_UINT16, 3, 1, {7, 8, 9});
    // The source may have another pixel type than the image; where the mask is 0 the image keeps
    // its own value.
    ASSERT_EQ(img.selectImageByMask(mask, source), 0);
    EXPECT_EQ(pixels(img), (std::vector<double>{1, 8, 9}));
    const CILImage small = makeImage(HXS_DT_UINT8, 2, 1);
    EXPECT_NE(img.selectImageByMask(small, source), 0);
}
