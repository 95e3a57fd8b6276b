// The efficiency reference: the fluorescent reference image divided by the ND factor, matched to
// the luminescent image's binning and size and calibrated into radiance.

#include "hxcore/corrections/HXSIntensityCalibration.h"

#include "CorrectionDatasetFixture.h"

#include <gtest/gtest.h>

using namespace corrtest;

// Each row builds an acquisition from a luminescent image, a fluorescent reference and a camera
// section, loads it as a dataset and asks HX_getCalibrated_FLBKGREF_Image for the reference. The
// result is checked for size, data type, binning and one pixel; the reference is uniform, so the
// pixel tested does not matter. Rows with a non-zero status check instead that the output image
// was left alone. The second test covers a null dataset and one without a reference, together with
// the log messages and the effect on a luminescent image that needs the reference.
TEST(EfficiencyReference, Table_ResampledAndScaled)
{
    struct Case {
        const char* name;
        long luminSize;
        int luminBinning;
        long refSize;
        QStringList refEntries;
        // Extra entries for the luminescent section, added after the three that the loop gives to
        // each case.
        QStringList lumin;
        QStringList camera;
        const char* unit;
        int status;
        double expected;
        // Read only when status is 0; the failing rows hold 0 here and -1 as the expected value.
        float outBinning;
    };
    // Reference pixels of 1000 and an ND factor of 10: 100 before resampling; without a coefficient
    // the calibration ratio is 1.
    const Case cases[] = {
        {"same binning and size: a copy", 16, 4, 16, {"Binning Factor=4", "Field of View=12.5"}, {}, {"ND factor for GFP=10"},
         "efficiency", 0, 100, 4},
        {"binning 4 for 8: averaged", 8, 8, 16, {"Binning Factor=4", "Field of View=12.5"}, {}, {"ND factor for GFP=10"},
         "efficiency", 0, 100, 8},
        {"binning 4 for 8 in counts: summed", 8, 8, 16, {"Binning Factor=4", "Field of View=12.5"}, {},
         {"ND factor for GFP=10"}, "counts", 0, 400, 8},
        {"binning 8 for 4: interpolated", 16, 4, 8, {"Binning Factor=8", "Field of View=12.5"}, {}, {"ND factor for GFP=10"},
         "efficiency", 0, 100, 4},
        {"binning 8 for 4 in counts: a quarter", 16, 4, 8, {"Binning Factor=8", "Field of View=12.5"}, {},
         {"ND factor for GFP=10"}, "COUNTS", 0, 25, 4},
        {"calibrated by the reference's own coefficient", 16, 4, 16,
         {"Binning Factor=4", "Field of View=12.5", "f Number=2", "Luminescent Exposure (Seconds)=1"}, {},
         {"ND factor for GFP=10", "Coef C-ccd at FOV 12.5, f2=3200000"}, "efficiency", 0, 100 * 200000.0, 4},
        {"recorded in radiance already (any case)", 16, 4, 16,
         {"Binning Factor=4", "Field of View=12.5", "f Number=2", "Luminescent Exposure (Seconds)=1",
          "Intensity Calibration=RADIANCE (photons)"},
         {}, {"ND factor for GFP=10", "Coef C-ccd at FOV 12.5, f2=3200000"}, "efficiency", 0, 100, 4},
        {"trans-illumination needs no ND factor", 16, 4, 16, {"Binning Factor=4", "Field of View=12.5"},
         {"FL x-spot=1", "FL y-spot=1"}, {}, "efficiency", 0, 1000, 4},
        {"no ND factor", 16, 4, 16, {"Binning Factor=4", "Field of View=12.5"}, {}, {}, "efficiency", 31, -1, 0},
        {"ND factor that is not a number", 16, 4, 16, {"Binning Factor=4", "Field of View=12.5"}, {},
         {"ND factor for GFP=x"}, "efficiency", 31, -1, 0},
        {"field of view 0 in both sections", 16, 4, 16, {"Binning Factor=4", "Field of View=0"}, {"Field of View=0"},
         {"ND factor for GFP=10"}, "efficiency", 31, -1, 0},
    };
    // The resampling rows start from 1000 / 10 = 100. Going from 16 x 16 at binning 4 to 8 x 8 at
    // binning 8 merges four pixels: their mean is 100, their sum in counts 400. The other way one
    // pixel is spread over four, so counts give 100 / 4 = 25. The coefficient row multiplies by
    // 3200000 / (1 s x 4 x 4) = 200000.
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, c.luminSize, c.luminSize, 1000),
                     QStringList{QStringLiteral("Binning Factor=%1").arg(c.luminBinning), "Excitation filter=GFP",
                                 "Field of View=12.5"}
                         + c.lumin);
        folder.image(HXS_IMAGE_FL_REFERENCE, filledImage(HXS_DT_UINT16, c.refSize, c.refSize, 1000), c.refEntries);
        folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"), c.camera);
        auto dataset = folder.load();
        // A 2 x 2 byte image differs from any result in size and type, so an untouched output can
        // be told by its width.
        CILImage out = filledImage(HXS_DT_UINT8, 2, 2, 7);
        EXPECT_EQ(HX_getCalibrated_FLBKGREF_Image(dataset.get(), out, c.unit), c.status) << c.name;
        if (c.status != 0) {
            EXPECT_EQ(out.getWidth(), 2) << c.name; // written only on success
            continue;
        }
        // An assertion, because the pixel at (3, 5) is read next and would lie outside a 2 x 2
        // output.
        ASSERT_EQ(out.getWidth(), c.luminSize) << c.name;
        EXPECT_EQ(out.getDataType(), HXS_DT_FLOAT) << c.name;
        // The tolerance is relative: 0.001 for an expected 100, but 200 for the calibrated row's
        // 2e7.
        EXPECT_NEAR(at(out, 3, 5), c.expected, c.expected * 1e-5) << c.name;
        EXPECT_FLOAT_EQ(out.binningFactor(), c.outBinning) << c.name;
    }
}

TEST(EfficiencyReference, MissingInputs_Table_Status16WithError)
{
    // The folder gets a luminescent image and nothing else, so the dataset loads but has no
    // reference to return.
    AcquisitionFolder folder;
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 8, 8, 1000), {"Binning Factor=4"});
    auto dataset = folder.load();
    CILImage out;
    // Messages written while loading must not satisfy the checks below.
    folder.log().clear();
    EXPECT_EQ(HX_getCalibrated_FLBKGREF_Image(nullptr, out, "efficiency"), 16);
    EXPECT_TRUE(folder.log().contains(QStringLiteral("Error in efficiency calibration - Invalid dataset instance found."), 3));
    EXPECT_EQ(HX_getCalibrated_FLBKGREF_Image(dataset.get(), out, "efficiency"), 16);
    EXPECT_TRUE(folder.log().contains(
        QStringLiteral("Error in efficiency calibration - Unable to access fluorescent reference image instance."), 3));
    CILImage image = filledImage(HXS_DT_FLOAT, 8, 8, 1000);
    // Converting the luminescent image to efficiency divides by the reference, so its absence
    // comes back here with the same status. The dataset has no coefficient either, yet the result
    // is 16 and not the 30 that a missing coefficient gives when a reference exists.
    EXPECT_EQ(HX_getCalibratedLuminImage(dataset.get(), "efficiency", &image, QStringLiteral("counts"), QString()), 16);
    EXPECT_FLOAT_EQ(at(image, 1, 1), 1000.0f);
}
