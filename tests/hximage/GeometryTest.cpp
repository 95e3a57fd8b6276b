/*
 * Checks how CILImage moves pixels: cropping, embedding, quarter turns, flips, free rotation and
 * corner clipping. Most images hold values derived from their coordinates, so a misplaced pixel
 * can be told from its value. Mind the argument order: at() takes column then row, while setValue
 * takes row then column. Operations without an output argument work in place, so the tests copy
 * the source first when they still need it.
 */
#include "ImageTestUtil.h"

#include <cmath>

using namespace hximagetest;

TEST(Geometry, Crop_IsInclusiveClippedAndSeparate)
{
    // The tens digit is the row and the units digit the column, so 21 is the pixel at column 1,
    // row 2.
    CILImage img = makeImageFn(HXS_DT_UINT16, 6, 5, [](long x, long y) { return y * 10 + x; });
    img.setBinningFactor(2.f);
    CILImage out;
    ASSERT_EQ(img.crop(out, 4, 3, 1, 2), 0); // corners in any order
    EXPECT_EQ(out.getWidth(), 4);
    EXPECT_EQ(out.getHeight(), 2);
    EXPECT_EQ(pixels(out), (std::vector<double>{21, 22, 23, 24, 31, 32, 33, 34}));
    EXPECT_FLOAT_EQ(out.binningFactor(), 2.f);
    EXPECT_EQ(img.getWidth(), 6); // the source stays intact
    // Corner (50, 50) is cut back to the last pixel (5, 4), leaving columns 4 to 5 and rows 3 to
    // 4. A rectangle wholly outside is an error instead.
    ASSERT_EQ(img.crop(out, 4, 3, 50, 50), 0);
    EXPECT_EQ(out.getWidth(), 2);
    EXPECT_EQ(out.getHeight(), 2);
    EXPECT_NE(img.crop(out, 10, 10, 20, 20), 0);
}

TEST(Geometry, Embed_DropsWhatFallsOutside)
{
    CILImage frame = makeImage(HXS_DT_UINT8, 4, 3);
    const CILImage src = makeImage(HXS_DT_FLOAT, 2, 2, {1.4, 2.6, 3, 400});
    // Only the source's first pixel fits at (3, 2), index 11 of the frame; 1.4 is stored as 1.
    ASSERT_EQ(frame.embed(src, 3, 2), 0);
    EXPECT_EQ(pixels(frame), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // With a negative offset the source's column 1 lands on the frame's column 0.
    ASSERT_EQ(frame.embed(src, -1, 0), 0);
    EXPECT_DOUBLE_EQ(at(frame, 0, 0), 3);   // 2.6 rounds to 3
    EXPECT_DOUBLE_EQ(at(frame, 0, 1), 255); // 400 saturates
    EXPECT_EQ(frame.embed(src, 0, 0, 2), 2);
}

TEST(Geometry, QuarterTurnsAndFlips)
{
    // 3 x 2:   1 2 3
    //          4 5 6
    const CILImage img = makeImage(HXS_DT_DOUBLE, 3, 2, {1, 2, 3, 4, 5, 6});
    CILImage r(img);
    // The left column read from bottom to top, 4 then 1, becomes the first row. A left turn makes
    // the right column, 3 then 6, the first row.
    r.RotateRight();
    EXPECT_EQ(r.getWidth(), 2);
    EXPECT_EQ(r.getHeight(), 3);
    EXPECT_EQ(pixels(r), (std::vector<double>{4, 1, 5, 2, 6, 3}));
    CILImage l(img);
    l.RotateLeft();
    EXPECT_EQ(pixels(l), (std::vector<double>{3, 6, 2, 5, 1, 4}));
    CILImage f(img);
    f.Flip();
    EXPECT_EQ(pixels(f), (std::vector<double>{4, 5, 6, 1, 2, 3}));
    CILImage m(img);
    m.Mirror();
    EXPECT_EQ(pixels(m), (std::vector<double>{3, 2, 1, 6, 5, 4}));
    CILImage out;
    // The overload with an output image leaves the source untouched, as the last check confirms.
    ASSERT_EQ(img.Flip(out), 0);
    EXPECT_EQ(pixels(out), pixels(f));
    EXPECT_EQ(pixels(img), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(Geometry, RotateLeftThenFlip_Transposes)
{
    const CILImage img = makeImageFn(HXS_DT_FLOAT, 5, 3, [](long x, long y) { return y * 10 + x; });
    CILImage t(img);
    // The turn makes the rightmost column the first row, and the flip then reverses the rows, so
    // row x of the result is column x of the source.
    t.RotateLeft();
    t.Flip();
    ASSERT_EQ(t.getWidth(), 3);
    ASSERT_EQ(t.getHeight(), 5);
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 5; ++x)
            EXPECT_EQ(at(t, y, x), at(img, x, y));
}

TEST(Geometry, HeightMapPlacement_FlipRotateRightEmbedCentred)
{
    // An 80 x 60 map flipped, turned right and embedded centred into 100 x 100 lands at (20, 10).
    CILImage map = makeImageFn(HXS_DT_FLOAT, 80, 60, [](long x, long y) { return x + 1000 * y; });
    CILImage n = makeImage(HXS_DT_FLOAT, 100, 100);
    n.setConstData(-1.0);
    CILImage copy(map);
    copy.Flip();
    copy.RotateRight();
    ASSERT_EQ(copy.getWidth(), 60);
    ASSERT_EQ(copy.getHeight(), 80);
    const long x0 = (100 - copy.getWidth()) / 2, y0 = (100 - copy.getHeight()) / 2;
    EXPECT_EQ(x0, 20);
    EXPECT_EQ(y0, 10);
    ASSERT_EQ(n.embed(copy, x0, y0, 1), 0);
    // The pixels just left of and just above the embedded area must keep the fill value; an offset
    // wrong by one would overwrite or shift them.
    EXPECT_DOUBLE_EQ(at(n, 19, 10), -1);
    EXPECT_DOUBLE_EQ(at(n, 20, 9), -1);
    // Flip then turn right transposes too: copy (x, y) = map (y, x).
    EXPECT_DOUBLE_EQ(at(n, 20, 10), at(map, 0, 0));
    EXPECT_DOUBLE_EQ(at(n, 20 + 5, 10 + 7), at(map, 7, 5));
    // The opposite corner: 20 + 59 = 79 and 10 + 79 = 89.
    EXPECT_DOUBLE_EQ(at(n, 79, 89), at(map, 79, 59));
}

TEST(Geometry, Rotate_KeepsSizeAndTurnsCounterClockwise)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 5, 5);
    img.setValue(2, 4, 10.f); // right of the centre
    ASSERT_EQ(img.Rotate(90.0, false), 0);
    EXPECT_EQ(img.getWidth(), 5);
    // Allows for the cosine of 90 degrees not being exactly zero in floating point.
    EXPECT_NEAR(at(img, 2, 0), 10.0, 1e-4); // now above the centre
    EXPECT_NEAR(total(img), 10.0, 1e-4);
    CILImage flat = makeImage(HXS_DT_UINT16, 9, 9);
    flat.setConstData(100L);
    ASSERT_EQ(flat.Rotate(-30.0), 0);
    EXPECT_DOUBLE_EQ(at(flat, 4, 4), 100);
    // Rotated back, corner (0, 0) falls at about x = -1.46, beyond the reach of interpolation with
    // column 0.
    EXPECT_DOUBLE_EQ(at(flat, 0, 0), 0); // corners come from outside the source
}

TEST(Geometry, Rotate_MatchesPlainBilinearSamplingAcrossTheImage)
{
    // Large enough for several tiles and for rows whose inner run starts and ends anywhere; each
    // pixel against bilinear sampling of the source rotated back about the centre, 0 outside.
    const long w = 150, h = 70;
    auto value = [](long x, long y) { return static_cast<double>((x * 13 + y * 29) % 101 * 7 + x + 2 * y); };
    for (HXSDataTypes t : {HXS_DT_UINT16, HXS_DT_FLOAT}) {
        for (double angle : {30.0, -70.0, 193.0}) {
            CILImage img = makeImageFn(t, w, h, value);
            ASSERT_EQ(img.Rotate(angle), 0);
            const double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
            const double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5;
            // Neighbours outside the source count as 0, so border pixels fade out instead of being
            // replicated.
            auto src = [&](long x, long y) { return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : value(x, y); };
            for (long y = 0; y < h; ++y)
                for (long x = 0; x < w; ++x) {
                    // Maps a target pixel back to its source position. For 90 degrees in a 5 x 5
                    // image, target (2, 0) comes from source (4, 2).
                    const double sx = cx + (x - cx) * c - (y - cy) * s;
                    const double sy = cy + (x - cx) * s + (y - cy) * c;
                    double expected = 0.0;
                    // Outside these limits all four neighbours are outside the source, so the
                    // result stays 0.
                    if (sx > -1.0 && sy > -1.0 && sx < w && sy < h) {
                        const long ix = static_cast<long>(std::floor(sx)), iy = static_cast<long>(std::floor(sy));
                        const double u = sx - ix, v = sy - iy;
                        const double top = src(ix, iy) + u * (src(ix + 1, iy) - src(ix, iy));
                        const double bottom = src(ix, iy + 1) + u * (src(ix + 1, iy + 1) - src(ix, iy + 1));
                        expected = top + v * (bottom - top);
                    }
                    // Integer pixels are rounded, hence the wider tolerance of 1 for them.
                    ASSERT_NEAR(at(img, x, y), expected, t == HXS_DT_UINT16 ? 1.0 : 0.01)
                        << "type " << t << " angle " << angle << " at " << x << ", " << y;
                }
        }
    }
}

TEST(Geometry, ClipCorners_SetsTriangles)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 5, 4);
    img.setConstData(1.0);
    // Size 2 clears the pixels whose column and row distances from a corner add up to less than 2,
    // three per corner.
    ASSERT_EQ(img.clipCorners(0.0, 2), 0);
    EXPECT_EQ(pixels(img), (std::vector<double>{0, 0, 1, 0, 0, //
                                                0, 1, 1, 1, 0, //
                                                0, 1, 1, 1, 0, //
                                                0, 0, 1, 0, 0}));
    EXPECT_NE(img.clipCorners(0.0, -1), 0);
}
