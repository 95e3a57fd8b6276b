// Flat-field correction: division by the radial polynomial of the camera and corner clipping.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDatasetFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corrtest;

namespace {

/// An 8 x 4 luminescent image 8 cm wide (pitch 8 / 4 = 2 cm on both axes) with the coefficients.
std::unique_ptr<CHXSDataset> flatFieldDataset(AcquisitionFolder& folder, const QString& coefficients,
                                              const QStringList& camera = {})
{
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 8, 4, 100),
                 {"Binning Factor=1", "Field of View=8", "f Number=2"});
    QStringList entries{"Shelf Position B FOV=8"};
    if (!coefficients.isEmpty())
        entries << QStringLiteral("Shelf Position B FF5 f/2 Coefs=") + coefficients;
    folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"), entries + camera);
    return folder.load();
}

} // namespace

TEST(FlatField, Coefficients_Table_DividedByRadialPolynomial)
{
    struct Case {
        const char* name;
        const char* coefficients;
        long x, y;
        double divisor;
    };
    // Pixel (j, i) lies at (-4 + 2 j, -4 + 2 i) cm.
    const Case cases[] = {
        {"six ones-and-zeros: divided by 1", "1.0,0.0,0.0,0.0,0.0,0.0", 5, 1, 1.0},
        {"1 + 0.5 r at the origin pixel", "2,1,0,0,0,0", 2, 2, 1.0},
        {"1 + 0.5 r right of F/2 (non-square image)", "2,1,0,0,0,0", 7, 1, 1.0 + 0.5 * std::sqrt(100.0 + 4.0)},
        {"centre moved by the fifth and sixth value", "2,1,0,0,2,0", 3, 2, 1.0 + 0.5 * 0.0},
        {"seven values: fourth power, centre from the sixth and seventh", "2,0,0,0,1,2,0", 2, 2, 1.0 + 0.5 * 16.0},
    };
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        auto dataset = flatFieldDataset(folder, QString::fromLatin1(c.coefficients));
        CILImage image = filledImage(HXS_DT_UINT16, 8, 4, 100);
        ASSERT_EQ(doFlatFieldCorrection(dataset.get(), &image), 0) << c.name;
        EXPECT_EQ(image.getDataType(), HXS_DT_FLOAT) << c.name;
        EXPECT_NEAR(at(image, c.x, c.y), 100.0 / c.divisor, 1e-3) << c.name;
    }
}

TEST(FlatField, LargeImage_SameAsPlainDivision)
{
    // 701 x 400: rows on several threads and a remainder after the vector lanes. Every pixel is
    // divided by the polynomial at its distance from the centre (0.5, -0.25), the distance rounded
    // to single precision.
    AcquisitionFolder folder;
    auto dataset = flatFieldDataset(folder, QStringLiteral("2,0.3,0.02,0.001,0.5,-0.25"));
    constexpr long w = 701, h = 400;
    CILImage image;
    ASSERT_TRUE(image.InitWithType(HXS_DT_FLOAT, w, h));
    auto* p = static_cast<float*>(image.get_data());
    for (long i = 0; i < w * h; ++i)
        p[i] = static_cast<float>(100 + i % 997);
    image.RefreshImageStats();
    const CILImage original(image);
    ASSERT_EQ(doFlatFieldCorrection(dataset.get(), &image), 0);
    const double fov = 8.0, pitch = fov / h;
    const auto* in = static_cast<const float*>(original.get_data());
    const auto* out = static_cast<const float*>(image.get_data());
    long wrong = 0;
    for (long i = 0; i < h; ++i) {
        for (long j = 0; j < w; ++j) {
            const double x = -fov / 2.0 + j * pitch - 0.5, y = -fov / 2.0 + i * pitch + 0.25;
            const double d = static_cast<float>(std::sqrt(x * x + y * y));
            // The coefficients are read as single-precision numbers, then divided by the first.
            const double t1 = 0.3f / 2.0, t2 = 0.02f / 2.0, t3 = 0.001f / 2.0;
            const float divisor = static_cast<float>(((t3 * d + t2) * d + t1) * d + 1.0);
            const float expected = in[i * w + j] / divisor;
            wrong += out[i * w + j] == expected ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(FlatField, MissingOrUnusable_Table_ImageUnchanged)
{
    struct Case {
        const char* name;
        const char* coefficients;
        const char* fieldOfView;
        int status;
        bool flag;
        const char* warning; // logged as a warning; null: none asked for
    };
    // Without coefficients or field of view nothing is divided, yet the correction chain must go on,
    // so both give 0; the record does not claim the correction.
    const Case cases[] = {
        {"no coefficients: warning, no flag", "", "8", 0, false,
         "Unable to perform Flat Field Correction as flat field coefficients are not available for the data."},
        {"constant term 0 would divide by zero", "0,1,0,0,0,0", "8", 19, false, nullptr},
        {"no field of view: warning, no flag", "2,1,0,0,0,0", "0", 0, false,
         "Unable to perform Flat Field Correction as the field of view of the luminescent image is missing or 0."},
    };
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 8, 4, 100),
                     {"Binning Factor=1", QStringLiteral("Field of View=%1").arg(c.fieldOfView), "f Number=2"});
        QStringList camera{QStringLiteral("Shelf Position B FOV=%1").arg(c.fieldOfView)};
        if (*c.coefficients)
            camera << QStringLiteral("Shelf Position B FF5 f/2 Coefs=%1").arg(c.coefficients);
        folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"), camera);
        auto dataset = folder.load();
        folder.log().clear();
        EXPECT_EQ(doFlatFieldCorrection(dataset.get(), nullptr), c.status) << c.name;
        if (c.warning) {
            EXPECT_TRUE(folder.log().contains(QString::fromLatin1(c.warning), 2)) << c.name;
        }
        const CILImage* working = dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        for (long x : {0L, 3L, 7L})
            EXPECT_FLOAT_EQ(at(*working, x, 1), 100.0f) << c.name;
        EXPECT_EQ((*(*dataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION])[QStringLiteral("Flat Field Corrected")],
                  c.flag ? QStringLiteral("1") : QStringLiteral("0"))
            << c.name;
    }
}

TEST(FlatField, ClipLevel_Table_CornersOfThatShare)
{
    struct Case {
        const char* name;
        const char* entry;
        int status;
        int corner; // pixels (x, 0) with x < corner are 0
    };
    // A 256-pixel-wide image: level 10 gives corners of 25 pixels.
    const Case cases[] = {
        {"level 10", "FOV Clip Level=10", 0, 25},
        {"level 0: no clipping", "FOV Clip Level=0", 0, 0},
        {"level 0.1 gives no whole pixel", "FOV Clip Level=0.1", 31, 0},
        {"fluorescent key is not read for a luminescent dataset", "Fluorescence FOV Clip Level=10", 0, 0},
    };
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 256, 8, 100), {"Binning Factor=1"});
        folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"), {QString::fromLatin1(c.entry)});
        auto dataset = folder.load();
        CILImage image = filledImage(HXS_DT_FLOAT, 256, 8, 100);
        EXPECT_EQ(HX_ClipWindowCorners(dataset.get(), &image), c.status) << c.name;
        if (c.corner > 0) {
            EXPECT_FLOAT_EQ(at(image, c.corner - 1, 0), 0.0f) << c.name;
        }
        EXPECT_FLOAT_EQ(at(image, std::max(c.corner, 0), 0), 100.0f) << c.name;
        EXPECT_FLOAT_EQ(at(image, 128, 4), 100.0f) << c.name;
    }
    EXPECT_EQ(HX_ClipWindowCorners(nullptr, nullptr), 31);
}

TEST(FlatField, OlderForm_FourTermsCentreFromFifthAndSixthNoClipping)
{
    AcquisitionFolder folder;
    // Seven values: the older form still takes a0 ... a3 and the centre (c4, c5) = (2, 1).
    auto dataset = flatFieldDataset(folder, QStringLiteral("2,1,0,0,2,1,5"), {"FOV Clip Level=50"});
    ASSERT_EQ(doFlatFieldCorrection_ORIG(dataset.get()), 0);
    const CILImage* working = dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    EXPECT_NEAR(at(*working, 3, 2), 100.0 / (1.0 + 0.5 * 1.0), 1e-4); // (2, 0) is 1 cm from (2, 1)
    EXPECT_NEAR(at(*working, 0, 0), 100.0 / (1.0 + 0.5 * std::sqrt(36.0 + 25.0)), 1e-4); // not clipped
    EXPECT_EQ((*(*dataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION])[QStringLiteral("Flat Field Corrected")],
              QStringLiteral("1"));
    const double once = at(*working, 0, 0);
    ASSERT_EQ(doFlatFieldCorrection_ORIG(dataset.get()), 0); // the flag stops a second division
    EXPECT_DOUBLE_EQ(at(*working, 0, 0), once);
}
