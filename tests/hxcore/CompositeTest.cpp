// The photo-mask composite: automatic thresholds, threshold values, mask cleaning and the
// structured-light composite, on images made in the test.

#include "hxcore/dataset/CSLComposite.h"

#include "hxcore/roi/IA2D.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// An image of the given type whose pixel (x, y) takes f(x, y).
CILImage makeImage(HXSDataTypes eType, long w, long h, const std::function<double(long, long)>& f)
{
    CILImage img;
    img.InitWithType(eType, w, h);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const double v = f(x, y);
            switch (eType) {
            case HXS_DT_UINT8:
                static_cast<unsigned char*>(img.get_data())[y * w + x] = static_cast<unsigned char>(v);
                break;
            case HXS_DT_UINT16:
                static_cast<uint16_t*>(img.get_data())[y * w + x] = static_cast<uint16_t>(v);
                break;
            default:
                static_cast<double*>(img.get_data())[y * w + x] = v;
                break;
            }
        }
    img.RefreshImageStats();
    return img;
}

// A 0/1 mask from rows of '#' (1) and '.' (0).
CILImage maskOf(const std::vector<const char*>& rows)
{
    const long w = static_cast<long>(std::strlen(rows[0]));
    return makeImage(HXS_DT_UINT8, w, static_cast<long>(rows.size()),
                     [&](long x, long y) { return rows[static_cast<size_t>(y)][x] == '#' ? 1.0 : 0.0; });
}

long countOnes(const CILImage& mask)
{
    const auto* p = static_cast<const unsigned char*>(mask.get_data());
    long n = 0;
    for (long i = 0; i < mask.getWidth() * mask.getHeight(); ++i)
        n += p[i] != 0 ? 1 : 0;
    return n;
}

} // namespace

TEST(Composite, Otsu_HalfAndHalf_TiesAveraged)
{
    CILImage img = makeImage(HXS_DT_UINT16, 16, 16, [](long x, long) { return x < 8 ? 0.0 : 100.0; });
    CILImage copy(img);
    EXPECT_NEAR(CSLComposite::AutomaticThresholdOtsu(&copy), 9.1412, 1e-3);
    EXPECT_EQ(copy.getDataType(), HXS_DT_DOUBLE); // the routine works in place
    CILImage linear(img);
    EXPECT_NEAR(CSLComposite::AutomaticThresholdOtsuNoLog(&linear), 128.0 / 255.0 * 100.0, 1e-3);

    CSLComposite composite;
    composite.setPhotoImage(&img);
    EXPECT_FLOAT_EQ(composite.getRangeFraction(), 255.0f / 256.0f);
    EXPECT_NEAR(composite.getThresholdPercent(), 9.1771, 1e-3);
    EXPECT_NEAR(composite.getThreshold(), 9.1412, 1e-3); // min + (max - min) x t / 100
}

// 8- and 16-bit photographs count each pixel value once; the thresholds equal those of the same
// pixels given as doubles, which are scaled pixel by pixel. Narrow and wide ranges, a few values
// and many, both scales.
TEST(Composite, Otsu_IntegerPixels_SameAsTheSamePixelsAsDoubles)
{
    const struct {
        HXSDataTypes eType;
        unsigned nRange;
        unsigned nOffset;
    } cases[] = {{HXS_DT_UINT8, 256, 0}, {HXS_DT_UINT8, 7, 100}, {HXS_DT_UINT16, 65536, 0},
                 {HXS_DT_UINT16, 3000, 1200}, {HXS_DT_UINT16, 40, 60000}};
    unsigned s = 99;
    for (const auto& c : cases) {
        for (bool bLog : {true, false}) {
            SCOPED_TRACE(testing::Message() << "type " << c.eType << " range " << c.nRange << " log " << bLog);
            const CILImage integer = makeImage(c.eType, 61, 47, [&](long x, long) {
                s = s * 1664525u + 1013904223u;
                // Two populations, so the threshold lies between them.
                const unsigned v = (s >> 12) % c.nRange;
                return static_cast<double>(c.nOffset + (x < 25 ? v / 4 : v));
            });
            CILImage asDouble(integer);
            asDouble.ChangeType(HXS_DT_DOUBLE);
            asDouble.RefreshImageStats();
            CILImage a(integer), b(asDouble);
            const float fInteger = bLog ? CSLComposite::AutomaticThresholdOtsu(&a) : CSLComposite::AutomaticThresholdOtsuNoLog(&a);
            const float fDouble = bLog ? CSLComposite::AutomaticThresholdOtsu(&b) : CSLComposite::AutomaticThresholdOtsuNoLog(&b);
            EXPECT_EQ(fInteger, fDouble);
            EXPECT_GT(fInteger, 0.0f);
            EXPECT_EQ(a.getDataType(), HXS_DT_DOUBLE);
            EXPECT_EQ(std::memcmp(a.get_data(), asDouble.get_data(), 61 * 47 * sizeof(double)), 0);
        }
    }
}

TEST(Composite, FlatImageAndMethods_DefinedResults)
{
    CILImage flat = makeImage(HXS_DT_UINT16, 8, 8, [](long, long) { return 200.0; });
    CSLComposite composite;
    composite.setPhotoImage(&flat);
    EXPECT_FLOAT_EQ(composite.getThresholdPercent(), 50.0f);
    EXPECT_FLOAT_EQ(composite.getThreshold(), 200.0f);
    CILImage copy(flat);
    EXPECT_FLOAT_EQ(CSLComposite::AutomaticThresholdOtsu(&copy), 0.0f);
    EXPECT_FLOAT_EQ(CSLComposite::AutomaticThresholdBimodal(&flat), 0.0f);
    EXPECT_FLOAT_EQ(CSLComposite::AutomaticThresholdOtsu(nullptr), 0.0f);

    CILImage img = makeImage(HXS_DT_UINT16, 16, 16, [](long x, long) { return x < 8 ? 10.0 : 900.0; });
    composite.setThresholdMethod(2);
    EXPECT_FLOAT_EQ(composite.performAutomaticThreshold(&img), 0.0f);

    // With automatic thresholding off, a new photograph changes only range, minimum and maximum.
    composite.setThresholdMethod(0);
    composite.setAutoThreshold(false);
    composite.setThresholdPercent(30.0f);
    const float fThreshold = composite.getThreshold();
    composite.setPhotoImage(&img);
    EXPECT_FLOAT_EQ(composite.getThresholdPercent(), 30.0f);
    EXPECT_FLOAT_EQ(composite.getThreshold(), fThreshold);
    EXPECT_FLOAT_EQ(composite.getImageMin(), 10.0f);
    EXPECT_FLOAT_EQ(composite.getImageMax(), 900.0f);
}

TEST(Composite, ThresholdValue_ScalesTheRangeByTheFraction)
{
    // 99.9 % of the pixels lie in the lower half of the range: fraction 0.5.
    long n = 0;
    CILImage img = makeImage(HXS_DT_UINT16, 100, 10, [&n](long, long) {
        ++n;
        return n == 1 ? 600.0 : n == 2 ? 1100.0 : 100.0;
    });
    CSLComposite composite;
    composite.setAutoThreshold(false);
    composite.setPhotoImage(&img);
    EXPECT_FLOAT_EQ(composite.getRangeFraction(), 0.5f);
    composite.setThresholdPercent(49.0f);
    composite.setThresholdPercent(50.0f);
    EXPECT_FLOAT_EQ(composite.getThreshold(), 350.0f);
}

TEST(Composite, Bimodal_ValleyAfterMainPeakWithNonZeroMinimum)
{
    // 1000 bins over [100, 1000]: a main peak at 300 (bin 222), a second at 700 (bin 666). The
    // twice-smoothed second peak starts rising at bin 666 - 98 = 568, whose value is
    // 100 + 568 x 0.9 = 611.2, that is 56.8 % of the range.
    long n = 0;
    CILImage img = makeImage(HXS_DT_UINT16, 300, 200, [&n](long, long) {
        ++n;
        if (n == 1)
            return 100.0;
        if (n == 2)
            return 1000.0;
        return n <= 40002 ? 300.0 : 700.0;
    });
    EXPECT_NEAR(CSLComposite::AutomaticThresholdBimodal(&img), 56.8, 1e-4);
    EXPECT_EQ(img.getDataType(), HXS_DT_UINT16);
    // Values below one give the fallback, the image's mean.
    CILImage small = makeImage(HXS_DT_DOUBLE, 4, 4, [](long x, long) { return x * 0.25; });
    EXPECT_NEAR(CSLComposite::AutomaticThresholdBimodal(&small), small.Mean(), 1e-6);
}

TEST(Composite, CloseHoles_AreaRulesAndBorders)
{
    struct Case {
        const char* name;
        std::vector<const char*> rows;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"hole filled, notch at the border stays",
         {"..........", ".######...", ".#....#...", ".#....#...", ".######...", "..........", "######....",
          "#....#....", "#.........", "......####"},
         {"..........", ".######...", ".######...", ".######...", ".######...", "..........", "######....",
          "#....#....", "#.........", "......####"}},
        // 60 % and 20 %: the minimum area is 20 % / 4; both stay.
        {"60 and 20",
         {"######....", "######....", "######....", "######....", "######....", "######....", "######....",
          "######....", "######....", "######..##"},
         {}},
        // 40 % and 3 %: 40 > 8 x 3, the minimum is 40 % / 4; the small region goes.
        {"40 and 3",
         {"####......", "####......", "####......", "####......", "####......", "####......", "####......",
          "####......", "####......", "####....##"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CILImage mask = maskOf(c.rows);
        CSLComposite::closeHolesInBinaryImage(mask);
        if (!c.expected.empty()) {
            const CILImage expected = maskOf(c.expected);
            EXPECT_EQ(std::memcmp(mask.get_data(), expected.get_data(), 100), 0);
        }
    }
    CILImage sixtyTwenty = maskOf(cases[1].rows);
    CSLComposite::closeHolesInBinaryImage(sixtyTwenty);
    EXPECT_EQ(countOnes(sixtyTwenty), 60 + 2);
    CILImage fortyThree = maskOf(cases[2].rows);
    CSLComposite::closeHolesInBinaryImage(fortyThree);
    EXPECT_EQ(countOnes(fortyThree), 40);

    // A minimum area of 0 (a region of 64 % and a 3-pixel speck) keeps the background at 0.
    CILImage speck = maskOf({"########..", "########..", "########..", "########..", "########..",
                             "########..", "########..", "########..", "..........", ".......###"});
    CSLComposite::closeHolesInBinaryImage(speck);
    EXPECT_EQ(countOnes(speck), 64 + 3);

    // An empty mask stays as it is.
    CILImage empty = maskOf({"....", "...."});
    CSLComposite::closeHolesInBinaryImage(empty);
    EXPECT_EQ(countOnes(empty), 0);
}

namespace {

// The cleaning done pixel by pixel: flood-fill hole closing, every pixel replaced by its region's
// area, then the area rule of the two largest regions.
std::vector<unsigned char> cleanedPixelByPixel(const CILImage& oMask)
{
    const int W = static_cast<int>(oMask.getWidth()), H = static_cast<int>(oMask.getHeight());
    const auto* p = static_cast<const unsigned char*>(oMask.get_data());
    IA2D::matrix<int> m(W, H, 0);
    for (size_t i = 0; i < m.data.size(); ++i)
        m.data[i] = p[i] != 0 ? 1 : 0;
    IA2D::workspace work;
    IA2D::binary_close_holes(m, work);
    IA2D::map_area_in_place(m, work);
    const long n = static_cast<long>(W) * H;
    long A = 0, B = 0;
    for (long a : work.area)
        A = std::max(A, a);
    if (A == 0)
        return std::vector<unsigned char>(p, p + n);
    for (long a : work.area)
        if (a < A)
            B = std::max(B, a);
    if (B == 0)
        B = A;
    const long minArea = A > n / 2 ? B / 4 : A > 8 * B ? A / 4 : B / 8;
    std::vector<unsigned char> out(static_cast<size_t>(n));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = m.data[i] > 0 && m.data[i] >= minArea ? 1 : 0;
    return out;
}

} // namespace

// The run-based cleaning gives, pixel for pixel, what the pixel-wise hole closing and area map
// give: random masks of many sizes and densities, with rings (holes), nested blobs, pixel values
// other than 1 and rows wider than one machine word.
TEST(Composite, CloseHoles_RandomMasks_SameAsPixelWiseCleaning)
{
    const struct {
        long w, h;
    } sizes[] = {{1, 1}, {1, 13}, {13, 1}, {2, 2}, {7, 5}, {9, 33}, {64, 48}, {101, 97}, {200, 60}};
    unsigned nSeed = 7;
    for (const auto& size : sizes) {
        for (int nDensity : {0, 5, 30, 50, 62, 80, 97, 100}) {
            for (int nShape = 0; nShape < 3; ++nShape) {
                SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " density " << nDensity << " shape " << nShape);
                unsigned s = ++nSeed * 2654435761u;
                const double cx = size.w / 2.0, cy = size.h / 2.0, rad = std::min(size.w, size.h) / 3.0;
                CILImage mask = makeImage(HXS_DT_UINT8, size.w, size.h, [&](long x, long y) {
                    s = s * 1664525u + 1013904223u;
                    const double d = std::hypot(x - cx, y - cy);
                    const bool bRing = nShape == 1 && std::abs(d - rad) < 1.0;
                    const bool bBlob = nShape == 2 && (d < rad ? static_cast<int>((s >> 16) % 100) < 97
                                                                : static_cast<int>((s >> 16) % 100) < nDensity / 4);
                    const bool bNoise = nShape != 2 && static_cast<int>((s >> 16) % 100) < nDensity;
                    if (!(bRing || bBlob || bNoise))
                        return 0.0;
                    return (s >> 8) % 5 == 0 ? 255.0 : 1.0;
                });
                const std::vector<unsigned char> expected = cleanedPixelByPixel(mask);
                CSLComposite::closeHolesInBinaryImage(mask);
                const auto* p = static_cast<const unsigned char*>(mask.get_data());
                ASSERT_EQ(std::vector<unsigned char>(p, p + expected.size()), expected);
            }
        }
    }
}

TEST(Composite, GenerateMask_ThresholdErodeDilateClean)
{
    // A bright 12 x 12 square on a dark 32 x 32 photograph, with a dark 2 x 2 hole inside.
    CILImage photo = makeImage(HXS_DT_UINT16, 32, 32, [](long x, long y) {
        const bool bInside = x >= 10 && x < 22 && y >= 10 && y < 22;
        const bool bHole = x >= 15 && x < 17 && y >= 15 && y < 17;
        return bInside && !bHole ? 1000.0 : 10.0;
    });
    CSLComposite composite;
    EXPECT_EQ(composite.generateMaskImage(), HXS_INVALID_IMAGE);
    composite.setPhotoImage(&photo);
    ASSERT_EQ(composite.generateMaskImage(), HXS_NO_PROBLEM);
    CILImage* pMask = composite.getMaskImage();
    ASSERT_NE(pMask, nullptr);
    const auto* p = static_cast<const double*>(pMask->get_data());
    EXPECT_EQ(p[16 * 32 + 16], 1.0); // the hole was closed
    EXPECT_EQ(p[2 * 32 + 2], 0.0);
    EXPECT_EQ(photo.getDataType(), HXS_DT_DOUBLE); // the automatic threshold converted the photograph
}

TEST(Composite, ValidateAndComposite)
{
    CILImage photo = makeImage(HXS_DT_DOUBLE, 4, 4, [](long x, long) { return x < 2 ? 100.0 : 0.0; });
    CILImage structure = makeImage(HXS_DT_DOUBLE, 4, 4, [](long, long) { return 10.0; });
    CILImage reference = makeImage(HXS_DT_DOUBLE, 4, 4, [](long, long) { return 100.0; });
    CILImage wrongSize = makeImage(HXS_DT_DOUBLE, 4, 5, [](long, long) { return 1.0; });
    CILImage wrongType = makeImage(HXS_DT_UINT16, 4, 4, [](long, long) { return 1.0; });

    CSLComposite composite;
    EXPECT_EQ(composite.validateInputData(), HXS_INVALID_IMAGE);
    composite.setAutoThreshold(false);
    composite.setPhotoImage(&photo);
    composite.setSLImages(&structure, &wrongSize);
    EXPECT_EQ(composite.validateInputData(), HXS_CRITICAL_ERROR);
    composite.setSLImages(&wrongType, &reference);
    EXPECT_EQ(composite.validateInputData(), HXS_INVALID_DATA_TYPE);

    // Without a mask the reference is scaled by the plain means: 100 x 10 x 0.33 / 100 = 3.3.
    composite.setSLImages(&structure, &reference);
    EXPECT_NEAR(reference.Mean(), 3.3, 1e-9);
    EXPECT_EQ(composite.generateCompositeImage(), HXS_INVALID_IMAGE); // no mask yet

    composite.setThresholdPercent(50.0f);
    ASSERT_EQ(composite.generateMaskImage(), HXS_NO_PROBLEM);
    ASSERT_EQ(composite.generateCompositeImage(), HXS_NO_PROBLEM);
    const auto* p = static_cast<const double*>(composite.getCompositeImage()->get_data());
    EXPECT_DOUBLE_EQ(p[0], 10.0); // inside the mask: the structure
    EXPECT_NEAR(p[3], 3.3, 1e-9); // outside: the scaled reference

    // A reference without brightness is left unscaled.
    CILImage dark = makeImage(HXS_DT_DOUBLE, 4, 4, [](long, long) { return 0.0; });
    composite.setSLImages(&structure, &dark);
    EXPECT_DOUBLE_EQ(dark.Mean(), 0.0);
}

// The composite equals, bit for bit, what the image arithmetic gives: work = 1 - mask, then
// mask x structure + work x reference; for an 8-bit 0/1 mask and for a double mask with values
// between 0 and 1. The mask is double afterwards.
TEST(Composite, Composite_SameBitsAsTheImageArithmetic)
{
    unsigned s = 5;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<double>(s >> 8) / 16777216.0;
    };
    for (HXSDataTypes eMaskType : {HXS_DT_UINT8, HXS_DT_DOUBLE}) {
        SCOPED_TRACE(testing::Message() << "mask type " << eMaskType);
        CILImage photo = makeImage(HXS_DT_DOUBLE, 37, 23, [&](long, long) { return next() * 1000.0; });
        CILImage structure = makeImage(HXS_DT_DOUBLE, 37, 23, [&](long, long) { return next() * 1e5 - 3e4; });
        CILImage reference = makeImage(HXS_DT_DOUBLE, 37, 23, [&](long, long) { return next() * 7.3 + 0.1; });
        CSLComposite composite;
        composite.setPhotoImage(&photo);
        ASSERT_EQ(composite.generateMaskImage(), HXS_NO_PROBLEM);
        composite.setSLImages(&structure, &reference);
        CILImage* pMask = composite.getMaskImage(); // double from here on
        ASSERT_NE(pMask, nullptr);
        auto* pValues = static_cast<double*>(pMask->get_data());
        for (long i = 0; i < 37 * 23; ++i)
            pValues[i] = eMaskType == HXS_DT_DOUBLE ? next() : (next() < 0.5 ? 0.0 : 1.0);
        pMask->RefreshImageStats();
        if (eMaskType == HXS_DT_UINT8)
            pMask->ChangeType(HXS_DT_UINT8);

        CILImage expected;
        {
            CILImage mask(*pMask);
            CILImage work = 1L - mask;
            mask.ChangeType(HXS_DT_DOUBLE);
            work.ChangeType(HXS_DT_DOUBLE);
            expected = mask * structure;
            expected += work * reference;
        }
        ASSERT_EQ(composite.generateCompositeImage(), HXS_NO_PROBLEM);
        CILImage* pComposite = composite.getCompositeImage();
        ASSERT_NE(pComposite, nullptr);
        EXPECT_EQ(std::memcmp(pComposite->get_data(), expected.get_data(), 37 * 23 * sizeof(double)), 0);
        EXPECT_EQ(pMask->getDataType(), HXS_DT_DOUBLE);
        EXPECT_DOUBLE_EQ(pComposite->Max(), expected.Max());
    }
}

TEST(Composite, OverlayMask_WithAndWithoutPhotograph)
{
    CSLComposite composite;
    EXPECT_EQ(composite.getOverlayMaskImage(false), nullptr);
    CILImage photo = makeImage(HXS_DT_UINT16, 8, 6, [](long x, long) { return x < 4 ? 900.0 : 10.0; });
    composite.setPhotoImage(&photo);
    composite.generateMaskImage();
    CILImage* pOverlay = composite.getOverlayMaskImage(true);
    ASSERT_NE(pOverlay, nullptr);
    EXPECT_EQ(pOverlay->getWidth(), 6); // rotated a quarter turn
    EXPECT_EQ(pOverlay->getHeight(), 8);
    EXPECT_GT(pOverlay->Max(), 0.0);    // the overlay's statistics come from the kept mask copy
}
