/*
 * Checks the pixel storage of CILImage and the state kept beside it: type and size, typed access,
 * conversions, copies, the statistics cache, the palette and the statistics mask. Statistics are
 * computed on demand, cached and restricted to the mask if there is one, so many tests first ask
 * for Max() to fill the cache and then prove that a later change is noticed. Writes through
 * get_data() bypass that tracking. Copies must own their pixels, palette and mask, which is shown
 * by changing the source afterwards.
 */
#include "ImageTestUtil.h"

#include "hximage/CILROIObject.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace hximagetest;

TEST(ImageCore, DefaultConstructor_IsEmpty)
{
    CILImage img;
    EXPECT_EQ(img.getWidth(), 0);
    EXPECT_EQ(img.getHeight(), 0);
    EXPECT_EQ(img.get_data(), nullptr);
    EXPECT_FLOAT_EQ(img.binningFactor(), 1.f);
    EXPECT_FALSE(img.isOverlay());
    EXPECT_EQ(img.getLensDistortionCorrected(), 0);
    EXPECT_FALSE(img.isMirrored());
}

TEST(ImageCore, InitWithType_EveryType_AllocatesZeroedPixels)
{
    for (HXSDataTypes t : AllTypes) {
        CILImage img;
        ASSERT_TRUE(img.InitWithType(t, 7, 3)) << t;
        EXPECT_EQ(img.getDataType(), t);
        // The data size is in bytes: 7 x 3 pixels times the bytes per pixel of the type.
        EXPECT_EQ(img.getDataSize(), std::size_t(21 * CILImageBase::get_reqsizefortype(t)));
        for (double v : pixels(img))
            EXPECT_EQ(v, 0.0);
    }
}

TEST(ImageCore, InitWithType_BadArguments_FailAndKeepImage)
{
    // These pixels must survive each refused call, so arguments have to be checked before the old
    // buffer is given up.
    CILImage img = makeImage(HXS_DT_UINT8, 2, 2, {1, 2, 3, 4});
    EXPECT_FALSE(img.InitWithType(HXS_DT_UINT8, 0, 5));
    EXPECT_FALSE(img.InitWithType(HXS_DT_UINT8, -3, 5));
    EXPECT_FALSE(img.InitWithType(HXS_DT_INT8, 5, 5));
    // The pixel count is 2^80, which would wrap to 0 in 64-bit arithmetic; the size must be
    // refused and not multiplied blindly.
    EXPECT_FALSE(img.InitWithType(HXS_DT_DOUBLE, 1L << 40, 1L << 40)); // no giant allocation
    EXPECT_EQ(pixels(img), (std::vector<double>{1, 2, 3, 4}));
}

TEST(ImageCore, ReqSizeForType_MatchesEveryCode)
{
    // Indexed by the numeric type code; codes 0 and 8 have no pixel size and give 0.
    const int expected[] = {0, 1, 2, 8, 4, 8, 1, 2, 0};
    for (int t = 0; t <= 8; ++t)
        EXPECT_EQ(CILImageBase::get_reqsizefortype(static_cast<HXSDataTypes>(t)), expected[t]) << t;
}

TEST(ImageCore, PixelAccess_Statuses)
{
    CILImage empty;
    float f = 0;
    // Status 2 means there are no pixels at all, 4 a position outside the image and 0 success.
    EXPECT_EQ(empty.getValue(0, 0, f), 2);
    EXPECT_EQ(empty.setValue(0, 0, 1.f), 2);
    CILImage img = makeImage(HXS_DT_UINT16, 4, 3);
    unsigned short u = 0;
    EXPECT_EQ(img.setValue(2, 3, static_cast<unsigned short>(700)), 0);
    EXPECT_EQ(img.getValue(2, 3, u), 0);
    EXPECT_EQ(u, 700);
    // Row first: row 2 exists, row 3 does not.
    EXPECT_EQ(img.getValue(3, 2, u), 4);
    EXPECT_EQ(img.getValue(0, 4, u), 4);
    EXPECT_EQ(img.getValue(-1, 0, u), 4);
    EXPECT_EQ(img.setValue(0, -1, u), 4);
    // Takes column first, so (3, 2) is the pixel written above as row 2, column 3.
    EXPECT_DOUBLE_EQ(img.getImageValueForXY(3, 2), 700.0);
}

TEST(ImageCore, SetValue_IntoNarrowTypes_RoundsAndClamps)
{
    struct Case { HXSDataTypes type; double in; double out; };
    // Halves round upwards, also below zero: 12.5 gives 13 and -2.5 gives -2. Values out of range
    // stop at the type's limit, so 1e30 becomes the largest 64-bit integer, and NaN becomes 0 in
    // an integer type.
    const Case cases[] = {
        {HXS_DT_UINT8, 12.5, 13}, {HXS_DT_UINT8, 12.49, 12}, {HXS_DT_UINT8, -4, 0}, {HXS_DT_UINT8, 300, 255},
        {HXS_DT_UINT16, 70000, 65535}, {HXS_DT_UINT16, 1.6, 2}, {HXS_DT_INT64, -2.5, -2}, {HXS_DT_INT64, 1e30, 9.2233720368547758e18},
        {HXS_DT_FLOAT, 0.1, 0.1f}, {HXS_DT_UINT8, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        CILImage img = makeImage(c.type, 1, 1);
        img.setValue(0, 0, c.in);
        EXPECT_DOUBLE_EQ(at(img, 0, 0), c.out) << c.type << " " << c.in;
    }
}

TEST(ImageCore, ChangeType_TableOfConversions)
{
    struct Case { HXSDataTypes from, to; double in, out; };
    // Each row is source type, target type, input and expected value. The conversions follow the
    // same rounding, saturation and NaN rules as setValue.
    const Case cases[] = {
        {HXS_DT_UINT16, HXS_DT_FLOAT, 65535, 65535}, {HXS_DT_FLOAT, HXS_DT_UINT16, 70000.7, 65535},
        {HXS_DT_FLOAT, HXS_DT_UINT16, 1234.5, 1235}, {HXS_DT_FLOAT, HXS_DT_UINT8, -3.2, 0},
        {HXS_DT_DOUBLE, HXS_DT_FLOAT, 1.5e-9, 1.5e-9f}, {HXS_DT_UINT8, HXS_DT_DOUBLE, 255, 255},
        {HXS_DT_FLOAT, HXS_DT_UINT8, 0.5, 1}, {HXS_DT_DOUBLE, HXS_DT_INT64, 1e12 + 0.4, 1e12},
        {HXS_DT_INT64, HXS_DT_UINT16, -7, 0}, {HXS_DT_DOUBLE, HXS_DT_UINT8, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        CILImage img = makeImage(c.from, 1, 1, {c.in});
        ASSERT_TRUE(img.ChangeType(c.to));
        EXPECT_EQ(img.getDataType(), c.to);
        EXPECT_DOUBLE_EQ(at(img, 0, 0), c.out) << c.from << "->" << c.to << " " << c.in;
    }
}

TEST(ImageCore, ChangeType_FloatIntoSixteenBits_OneOutlierAmongManyValues)
{
    // Long rows of values inside the 16-bit range with a single value outside it (or NaN) at
    // different places: every value converts as it would alone.
    const double outliers[] = {-2.0, 65535.75, std::nan(""), 1e30};
    // The first, a middle and the last pixel, so the outlier meets both ends of the row as well as
    // its inside.
    for (long where : {0L, 1500L, 2999L}) {
        for (double outlier : outliers) {
            // Quarter fractions are exact in float and cover both rounding directions. The largest
            // possible value, 65534.75, rounds to 65535 and still fits.
            CILImage img = makeImageFn(HXS_DT_FLOAT, 3000, 1, [](long x, long) { return (x * 37 % 65535) + 0.25 * (x % 4); });
            img.setValue(0, where, outlier);
            ASSERT_TRUE(img.ChangeType(HXS_DT_UINT16));
            for (long x = 0; x < 3000; ++x) {
                const double v = x == where ? outlier : (x * 37 % 65535) + 0.25 * (x % 4);
                // Written as !(v > 0) so that NaN, for which each comparison is false, joins the
                // negative values at 0. Saturation comes before rounding, so 65535.75 gives 65535.
                const double expected = !(v > 0) ? 0 : v >= 65535 ? 65535 : std::floor(v + 0.5);
                ASSERT_DOUBLE_EQ(at(img, x, 0), expected) << "outlier " << outlier << " at " << where << ", pixel " << x;
            }
        }
    }
}

TEST(ImageCore, ChangeTypeWithRange_ClampsIntegerTargetsOnly)
{
    CILImage a = makeImage(HXS_DT_DOUBLE, 3, 1, {-5, 50, 500});
    // Copied before the first conversion, so both targets start from the same doubles.
    CILImage b(a);
    ASSERT_TRUE(a.ChangeType(HXS_DT_UINT16, 10, 100));
    EXPECT_EQ(pixels(a), (std::vector<double>{10, 50, 100}));
    // A floating-point target ignores the range: -5 and 500 stay as they are.
    ASSERT_TRUE(b.ChangeType(HXS_DT_FLOAT, 10, 100));
    EXPECT_EQ(pixels(b), (std::vector<double>{-5, 50, 500}));
}

TEST(ImageCore, Copy_IsDeep_PaletteAndMaskIncluded)
{
    CILImage a = makeImage(HXS_DT_FLOAT, 2, 2, {1, 2, 3, 4});
    a.setBinningFactor(4.f);
    a.setLensDistortionCorrected(2);
    a.getPalette()->SetColorTable(HXS_CT_JET, 5, 9);
    // The mask is handed over to the image, so the test does not delete it.
    auto* mask = new CILROIObject;
    mask->initMask(1, 2, 2, 0);
    // The rectangle is given by two inclusive corners, column before row, so this marks the single
    // pixel (0, 0).
    mask->AddMaskRect(0, 0, 0, 0, 1);
    a.setStatsMask(mask);

    CILImage b(a);
    CILImage c;
    c = a;
    // From here on only the source changes. Shared pixels would show as 100 in the copies, and a
    // shared mask, now covering the whole image, would raise their maximum to 4.
    a.setValue(0, 0, 100.f);
    a.getPalette()->SetColorTable(HXS_CT_GRAYS, 0, 1);
    a.getStatsMask()->AddMaskRect(0, 0, 1, 1, 1);
    for (CILImage* img : {&b, &c}) {
        EXPECT_EQ(pixels(*img), (std::vector<double>{1, 2, 3, 4}));
        EXPECT_EQ(img->getPalette()->colorTableType(), HXS_CT_JET);
        EXPECT_DOUBLE_EQ(img->getPalette()->getDisplayMax(), 9);
        EXPECT_FLOAT_EQ(img->binningFactor(), 4.f);
        EXPECT_EQ(img->getLensDistortionCorrected(), 2);
        ASSERT_NE(img->getStatsMask(), nullptr);
        EXPECT_NE(img->getStatsMask(), a.getStatsMask());
        EXPECT_DOUBLE_EQ(img->Max(), 1.0); // only the masked pixel counts
    }
}

TEST(ImageCore, CopyWithUninitialisedPixels_KeepsEverySettingAndComputesStatisticsFromNewPixels)
{
    CILImage a = makeImage(HXS_DT_UINT16, 3, 2, {1, 2, 3, 4, 5, 6});
    a.setBinningFactor(4.f);
    a.setLensDistortionCorrected(2);
    a.setResolution(2.5f, 3.5f);
    a.getPalette()->SetColorTable(HXS_CT_JET, 5, 9);
    auto* mask = new CILROIObject;
    mask->initMask(1, 3, 2, 0);
    // Covers columns 0 to 1 of rows 0 to 1, that is the values 1, 2, 4 and 5.
    mask->AddMaskRect(0, 0, 1, 1, 1);
    a.setStatsMask(mask);
    ASSERT_DOUBLE_EQ(a.Max(), 5.0); // a filled statistics cache that must not travel

    // The tag selects a constructor that allocates a separate buffer without copying the pixels.
    // Their content is undefined until written, so nothing may read it before the loop below.
    CILImage b(a, CILImage::UninitialisedPixels{});
    ASSERT_TRUE(b.hasData());
    ASSERT_NE(b.get_data(), a.get_data());
    EXPECT_EQ(b.getDataType(), HXS_DT_UINT16);
    EXPECT_EQ(b.getWidth(), 3);
    EXPECT_EQ(b.getHeight(), 2);
    EXPECT_FLOAT_EQ(b.binningFactor(), 4.f);
    EXPECT_EQ(b.getLensDistortionCorrected(), 2);
    EXPECT_FLOAT_EQ(b.getXResolution(), 2.5f);
    EXPECT_FLOAT_EQ(b.getYResolution(), 3.5f);
    EXPECT_EQ(b.getPalette()->colorTableType(), HXS_CT_JET);
    EXPECT_DOUBLE_EQ(b.getPalette()->getDisplayMax(), 9);
    ASSERT_NE(b.getStatsMask(), nullptr);
    EXPECT_NE(b.getStatsMask(), a.getStatsMask());
    // Every pixel written, as the caller promises: the statistics are those of the new pixels.
    uint16_t* p = static_cast<uint16_t*>(b.get_data());
    for (int i = 0; i < 6; ++i)
        p[i] = static_cast<uint16_t>(10 * (i + 1));
    // The new pixels are 10 to 60, and the copied mask admits 10, 20, 40 and 50. A result of 5
    // would mean the source's cached statistics had come along, and 60 that the mask had been
    // lost.
    EXPECT_DOUBLE_EQ(b.Max(), 50.0);
    EXPECT_DOUBLE_EQ(b.Maximum(), 50.0);
    // Copying into it gives the source back whole.
    b = a;
    EXPECT_EQ(pixels(b), pixels(a));
    // The maximum of 50 cached just before must be dropped by the assignment.
    EXPECT_DOUBLE_EQ(b.Max(), 5.0);
}

TEST(ImageCore, Assignment_KeepsTargetObject)
{
    CILImage target = makeImage(HXS_DT_UINT8, 1, 1, {9});
    const CILImage* before = &target;
    const void* oldData = target.get_data();
    (void)oldData;
    // Type and size both differ, so the target goes from one byte of pixels to four.
    target = makeImage(HXS_DT_UINT16, 2, 1, {5, 6});
    EXPECT_EQ(&target, before);
    EXPECT_EQ(target.getDataType(), HXS_DT_UINT16);
    EXPECT_EQ(pixels(target), (std::vector<double>{5, 6}));
}

// Assigning an image of the same type and size reuses the target's pixel buffer: the result must
// still be a full, independent copy (pixels, flags, statistics and mask).
TEST(ImageCore, Assignment_SameSize_IsDeepAndIndependent)
{
    CILImage source = makeImage(HXS_DT_UINT16, 3, 2, {1, 2, 3, 4, 500, 6});
    source.setBinningFactor(2.f);
    source.setLensDistortionCorrected(1);
    source.setMirrored(true);
    source.setResolution(3.f, 4.f);
    auto* mask = new CILROIObject;
    ASSERT_TRUE(mask->initMask(1, 3, 2, 0));
    mask->AddMaskRect(0, 0, 2, 0, 1); // the first row
    source.setStatsMask(mask);
    CILImage target = makeImage(HXS_DT_UINT16, 3, 2, {9, 9, 9, 9, 9, 9});
    // Fills the target's cache, so a stale 9 would be noticed after the assignment.
    EXPECT_DOUBLE_EQ(target.Max(), 9);
    const void* buffer = target.get_data();
    target = source;
    EXPECT_EQ(target.get_data(), buffer); // same buffer, new content
    EXPECT_EQ(pixels(target), (std::vector<double>{1, 2, 3, 4, 500, 6}));
    EXPECT_FLOAT_EQ(target.binningFactor(), 2.f);
    EXPECT_EQ(target.getLensDistortionCorrected(), 1);
    EXPECT_TRUE(target.isMirrored());
    EXPECT_FLOAT_EQ(target.getYResolution(), 4.f);
    ASSERT_NE(target.getStatsMask(), nullptr);
    EXPECT_NE(target.getStatsMask(), source.getStatsMask());
    // Row 0 holds 1, 2 and 3; the 500 in row 1 is masked out.
    EXPECT_DOUBLE_EQ(target.Max(), 3); // the copied mask counts the first row only
    source.setValue(0, 0, 77.0);
    // Extends the source's mask to row 1. If the target shared it, its maximum would become 500.
    source.getStatsMask()->AddMaskRect(0, 1, 2, 1, 1);
    EXPECT_DOUBLE_EQ(at(target, 0, 0), 1);
    EXPECT_DOUBLE_EQ(target.Max(), 3);
    // Without a mask on the source the target's own mask goes.
    CILImage plain = makeImage(HXS_DT_UINT16, 3, 2, {7, 7, 7, 7, 7, 8});
    target = plain;
    EXPECT_EQ(target.getStatsMask(), nullptr);
    // With the old first-row mask still in place this would be 7, since the 8 is in the second
    // row.
    EXPECT_DOUBLE_EQ(target.Max(), 8);
}

TEST(ImageCore, InitWithData_CopiesTheCallersArray)
{
    std::vector<float> values = {1.f, 2.f, 3.f, 4.f, 5.f, 6.f};
    CILImage img;
    ASSERT_TRUE(img.initWithData(HXS_DT_FLOAT, 3, 2, values.data()));
    // Changing the caller's array afterwards must not reach the image.
    values[0] = 99.f;
    EXPECT_DOUBLE_EQ(at(img, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(at(img, 2, 1), 6.0);
    EXPECT_FALSE(img.initWithData(HXS_DT_FLOAT, 3, 2, nullptr));
    const int64_t big[2] = {-5, 1LL << 40};
    // The image is initialised again with another type and size, and 2^40 would not fit in 32
    // bits.
    ASSERT_TRUE(img.initWithData(HXS_DT_INT64, 2, 1, big));
    int64_t v = 0;
    img.getValue(0, 1, v);
    EXPECT_EQ(v, 1LL << 40);
}

TEST(ImageCore, Resize_KeepsTopLeftAndFillsNewPixels)
{
    CILImage img = makeImage(HXS_DT_UINT16, 3, 2, {1, 2, 3, 4, 5, 6});
    // The old rows keep their place: each gets a 7 at its right end, and a full row of 7 follows
    // below.
    ASSERT_TRUE(img.resize(4, 3, 7));
    EXPECT_EQ(pixels(img), (std::vector<double>{1, 2, 3, 7, 4, 5, 6, 7, 7, 7, 7, 7}));
    ASSERT_TRUE(img.resize(2, 1));
    EXPECT_EQ(pixels(img), (std::vector<double>{1, 2}));
    CILImage empty;
    // Without existing pixels there is nothing to resize, and the call reports failure.
    EXPECT_FALSE(empty.resize(2, 2));
}

TEST(ImageCore, Statistics_CacheFollowsOperationsAndRefreshFollowsDirectWrites)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 2, 2, {1, 2, 3, 4});
    EXPECT_DOUBLE_EQ(img.Max(), 4);
    EXPECT_DOUBLE_EQ(img.Mean(), 2.5);
    img *= 2.0; // an operation invalidates the cache
    EXPECT_DOUBLE_EQ(img.Max(), 8);
    static_cast<float*>(img.get_data())[0] = 100.f; // a direct write needs a refresh
    // Still the cached value: the image cannot know about a write through the raw pointer.
    EXPECT_DOUBLE_EQ(img.Max(), 8);
    img.RefreshImageStats();
    EXPECT_DOUBLE_EQ(img.Max(), 100);
    EXPECT_FLOAT_EQ(img.getMax(), 100.f);
    // The pixels are now 100, 4, 6 and 8.
    EXPECT_DOUBLE_EQ(img.Min(), 4);
}

TEST(ImageCore, Statistics_HonourStatsMaskAndNonZeroExtremes)
{
    CILImage img = makeImage(HXS_DT_DOUBLE, 3, 3, {0, -2, 9, 0, 5, 0, 7, 0, 3});
    EXPECT_DOUBLE_EQ(img.Min(), -2);
    EXPECT_DOUBLE_EQ(img.getNonZeroMax(), 9);
    // The extreme is signed: -2 is the smallest value other than 0, not the one nearest to zero.
    EXPECT_DOUBLE_EQ(img.nonZeroMin(), -2);
    auto* mask = new CILROIObject;
    ASSERT_TRUE(mask->initMask(1, 3, 3, 0));
    mask->AddMaskRect(1, 1, 1, 2, 1); // column 1, rows 1 and 2: values 5 and 0
    img.setStatsMask(mask);
    img.RefreshImageStats();
    EXPECT_DOUBLE_EQ(img.Min(), 0);
    EXPECT_DOUBLE_EQ(img.Max(), 5);
    EXPECT_DOUBLE_EQ(img.Mean(), 2.5);
    // The mask admits 5 and 0; skipping the zero leaves 5, while the plain minimum above is 0.
    EXPECT_DOUBLE_EQ(img.getNonZeroMin(), 5);
    // Swapping the mask out and back, as range functions do.
    CILROIObject* callers = img.takeStatsMask();
    EXPECT_DOUBLE_EQ(img.Max(), 9);
    img.setStatsMask(callers);
    EXPECT_DOUBLE_EQ(img.Max(), 5);
    // A mask of another size counts nothing.
    auto* wrong = new CILROIObject;
    wrong->initMask(1, 2, 2, 1);
    img.setStatsMask(wrong);
    // The 2 x 2 mask does not match the 3 x 3 image, so no pixel is counted and the maximum falls
    // back to 0.
    EXPECT_DOUBLE_EQ(img.Max(), 0);
}

TEST(ImageCore, SetConstData_FillsEveryTypeAndInvalidatesStats)
{
    for (HXSDataTypes t : AllTypes) {
        CILImage img = makeImage(t, 3, 2);
        img.setConstData(7L);
        // Reading the mean also fills the cache, so the second fill has to invalidate it.
        EXPECT_DOUBLE_EQ(img.Mean(), 7) << t;
        img.setConstData(2.6);
        // Integer types round 2.6 to 3, and float stores the nearest float, which differs from the
        // double 2.6.
        const double expected = (t == HXS_DT_FLOAT || t == HXS_DT_DOUBLE) ? (t == HXS_DT_FLOAT ? double(2.6f) : 2.6) : 3.0;
        EXPECT_DOUBLE_EQ(img.Max(), expected) << t;
    }
}

TEST(ImageCore, Abs_FlipsNegativeValues)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 3, 1, {-1.5, 0, 2});
    img.Abs();
    EXPECT_EQ(pixels(img), (std::vector<double>{1.5, 0, 2}));
}

TEST(ImageCore, InitFromDICOMFile_SixteenEightAndThirtyTwoBits)
{
    const uint16_t frame16[6] = {1, 2, 3, 4, 5, 65535};
    CILImage img;
    // With 2 rows and 3 columns the image becomes 3 wide and 2 high; swapped arguments would
    // exchange the two.
    ASSERT_TRUE(img.InitFromDICOMFile(frame16, 2, 3, 16)); // rows, then columns
    EXPECT_EQ(img.getDataType(), HXS_DT_UINT16);
    EXPECT_EQ(img.getWidth(), 3);
    EXPECT_EQ(img.getHeight(), 2);
    EXPECT_DOUBLE_EQ(at(img, 2, 1), 65535);
    const uint8_t frame8[2] = {7, 8};
    ASSERT_TRUE(img.InitFromDICOMFile(frame8, 1, 2, 8));
    EXPECT_EQ(img.getDataType(), HXS_DT_UINT8);
    // A depth of 12 bits per sample is refused, and so is a null frame.
    EXPECT_FALSE(img.InitFromDICOMFile(frame8, 1, 2, 12));
    EXPECT_FALSE(img.InitFromDICOMFile(nullptr, 1, 2, 8));
    // Unsigned 32-bit samples, the top bit set too, held as 64-bit integers.
    const uint32_t frame32[4] = {0, 70000, 4000000000u, 4294967295u};
    ASSERT_TRUE(img.InitFromDICOMFile(frame32, 2, 2, 32));
    EXPECT_EQ(img.getDataType(), HXS_DT_INT64);
    EXPECT_DOUBLE_EQ(at(img, 1, 0), 70000);
    EXPECT_DOUBLE_EQ(at(img, 0, 1), 4000000000.0);
    EXPECT_DOUBLE_EQ(at(img, 1, 1), 4294967295.0);
    EXPECT_FALSE(img.InitFromDICOMFile(nullptr, 2, 2, 32));
}
