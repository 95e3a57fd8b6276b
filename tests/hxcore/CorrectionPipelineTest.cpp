// The correction pipeline: the fixed order, the flags of the acquisition record and the toggles.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDatasetFixture.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

using namespace corrtest;

namespace {

/// A 16 x 16 luminescent image of 1000 counts, 16 cm wide; a dark-charge background stored at 10
/// times 50; a flat field 1 + r around the centre; the lens-distortion field of view C.
void standardAcquisition(AcquisitionFolder& folder, bool withBackground = true)
{
    // 16 pixels over 16 cm make a pixel 1 cm wide, so the column distance from pixel 8 is also r
    // in cm.
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 16, 16, 1000),
                 {"Binning Factor=1", "Field of View=16", "f Number=2", "Luminescent Exposure (Seconds)=1"});
    // Leaving the dark charge out makes the background step fail, which the table test uses for
    // its status 16 row. When present, 500 / 10 = 50 counts are subtracted, and 1000 becomes 950.
    if (withBackground)
        folder.image(HXS_IMAGE_DARKCHARGE, filledImage(HXS_DT_UINT16, 16, 16, 500),
                     {"Binning Factor=1", "Data Multiplier=10"});
    // The coefficients 1.0,1.0 followed by zeros give the field 1 + r: 1 at pixel (8, 8) and 9 at
    // (0, 8). The f/2 in the key pairs with the image's f Number=2. The last entry supplies the 2
    // photons per count of the radiance row.
    folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"),
                   {"Shelf Position C FOV=16", "Shelf Position C FF5 f/2 Coefs=1.0,1.0,0,0,0,0",
                    "Coef C-ccd at FOV 16, f2=2"});
}

// Looks the flag up afresh on each call, so it shows what the correction just run has written. The
// section is dereferenced directly, so the dataset must hold a luminescent image section.
QString luminFlag(CHXSDataset& dataset, const char* key)
{
    return (*(*dataset.getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION])[QString::fromLatin1(key)];
}

} // namespace

TEST(CorrectionPipeline, BackgroundToggle_FlagStopsRepeatAndRemovalRestoresRaw)
{
    AcquisitionFolder folder;
    standardAcquisition(folder);
    auto dataset = folder.load();
    // Fetched once and read after every toggle below, so the test also relies on the corrections
    // changing this same image object in place.
    CILImage* working = dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    ASSERT_NE(working, nullptr);

    ASSERT_EQ(applyBackgroundSubtraction(true, dataset.get()), 0);
    EXPECT_FLOAT_EQ(at(*working, 3, 3), 950.0f);
    EXPECT_EQ(luminFlag(*dataset, "Background Corrected"), QStringLiteral("1"));
    // A second subtraction would leave 900, so 950 proves that the flag was consulted.
    ASSERT_EQ(applyBackgroundSubtraction(true, dataset.get()), 0); // flag set: nothing more
    EXPECT_FLOAT_EQ(at(*working, 3, 3), 950.0f);

    // An image handed in is corrected whatever the flag says, and the flag is not touched.
    CILImage frame = filledImage(HXS_DT_FLOAT, 16, 16, 700);
    // The dataset's flag is already "1" here, yet 700 - 50 = 650 is still computed, because the
    // explicit image bypasses the flag.
    ASSERT_EQ(doBackgroundSubtraction(dataset.get(), &frame), 0);
    EXPECT_FLOAT_EQ(at(frame, 3, 3), 650.0f);

    // The background is already marked as corrected and must not be subtracted again on the way:
    // the edge would then read 900 / 9 = 100 instead of 950 / 9 = 105.6.
    ASSERT_EQ(applyFlatFieldCorrection(true, dataset.get()), 0);
    EXPECT_EQ(luminFlag(*dataset, "Flat Field Corrected"), QStringLiteral("1"));
    EXPECT_FLOAT_EQ(at(*working, 0, 8), 950.0f / 9.0f); // r = 8 cm at the left edge
    // Switching off returns success but does not undo the division. Of the toggles in this test,
    // the cosmic one below is what brings the raw counts back.
    ASSERT_EQ(applyFlatFieldCorrection(false, dataset.get()), 0);
    EXPECT_FLOAT_EQ(at(*working, 0, 8), 950.0f / 9.0f); // false changes nothing

    // Removing the cosmic correction takes every correction away.
    ASSERT_EQ(applyCosmicCorrection(false, dataset.get()), 0);
    // 1000 is the raw count: both the subtraction of 50 and the division by 9 are gone, although
    // only the cosmic toggle was called.
    EXPECT_FLOAT_EQ(at(*working, 0, 8), 1000.0f);
    for (const char* key : {"Background Corrected", "Flat Field Corrected", "Cosmic Corrected"})
        EXPECT_EQ(luminFlag(*dataset, key), QStringLiteral("0")) << key;
}

TEST(CorrectionPipeline, FlatFieldToggle_SubtractsBackgroundFirst)
{
    AcquisitionFolder folder;
    standardAcquisition(folder);
    auto dataset = folder.load();
    // Only the flat field is requested. Dividing the raw counts would give 1000 / 9 = 111.1, so
    // 950 / 9 shows that the background went first. doImageCorrections differs: there a flat field
    // chosen without background is skipped.
    ASSERT_EQ(applyFlatFieldCorrection(true, dataset.get()), 0);
    EXPECT_EQ(luminFlag(*dataset, "Background Corrected"), QStringLiteral("1"));
    EXPECT_FLOAT_EQ(at(*dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT), 0, 8), 950.0f / 9.0f);
}

TEST(CorrectionPipeline, DoImageCorrections_Table_OrderAndRules)
{
    // One row is a set of choices with the expected outcome. A negative centre switches off both
    // pixel checks, so the edge value is then ignored too.
    struct Case {
        const char* name;
        bool background, flatField, cosmic, lens, withBackgroundImage, fluorescent;
        const char* unit;
        int smoothing;
        int status;
        // The flat field divides by 1 here, so this pixel shows subtraction and calibration alone,
        // while the edge pixel adds the division by 9.
        float centre;   // pixel (8, 8), r = 0
        float edge;     // pixel (0, 8), r = 8
        // 1 stands for the plain form and 2 for the count-preserving one. Choosing the flat field
        // is enough to get 2, even when it could not run.
        int lensState;  // -1: not checked
    };
    // The fluorescent row expects 1000 - 200 = 800 and not 750, as the plain 50 is not subtracted
    // as well. The radiance row expects 950 x 2 = 1900. In the failure row the 16 survives the
    // later successful cosmic step.
    const Case cases[] = {
        {"background", true, false, false, false, true, false, "counts", 0, 0, 950, 950, -1},
        {"background and flat field", true, true, false, false, true, false, "counts", 0, 0, 950, 950.0f / 9, -1},
        {"flat field without background does not run", false, true, false, false, true, false, "counts", 0, 0, 1000,
         1000, -1},
        {"fluorescent background replaces the plain one", true, true, false, false, true, true, "counts", 0, 0, 800,
         800.0f / 9, -1},
        {"first failure kept: no background image, cosmic succeeds", true, false, true, false, false, false, "counts",
         0, 16, 1000, 1000, -1},
        {"unit differing only in case: no calibration", true, false, false, false, true, false, "Counts", 0, 0, 950,
         950, -1},
        {"radiance: 2 photons per count", true, false, false, false, true, false, "radiance (photons)", 0, 0, 1900,
         1900, -1},
        {"smoothing 8 does not smooth", true, false, false, false, true, false, "counts", 8, 0, 950, 950, -1},
        {"lens after a flat field that ran: count-preserving form", true, true, false, true, true, false, "counts", 0,
         0, -1, -1, 2},
        {"lens when the flat field is chosen but cannot run", false, true, false, true, true, false, "counts", 0, 0,
         -1, -1, 2},
        {"lens without flat field: plain form", true, false, false, true, true, false, "counts", 0, 0, -1, -1, 1},
    };
    for (const Case& c : cases) {
        // Each row loads its own dataset, so flags and settings of one row cannot leak into the
        // next.
        AcquisitionFolder folder;
        standardAcquisition(folder, c.withBackgroundImage);
        if (c.fluorescent) {
            folder.section(PLConstants::LUMINESCENT_IMAGE_SECTION, QString(), {"Image Subtype=fluorescent"});
            folder.image(HXS_IMAGE_FL_BACKGROUND, filledImage(HXS_DT_UINT16, 16, 16, 200), {"Binning Factor=1"});
        }
        auto dataset = folder.load();
        // This is a copy, so the edits below reach the pipeline only through the choices argument.
        // Smoothing is not part of it and has to be set in the dataset's own image adjustments.
        SCorrections choices = *dataset->getToolInfo()->getCorrection();
        choices.bBackground = c.background;
        choices.bFlatField = c.flatField;
        choices.bCosmic = c.cosmic;
        choices.bLensDistortion = c.lens;
        choices.bBlemish = false;
        // Set in every row, so it is the subtype and the extra image that separate the 800 row
        // from the 950 rows. The literal does not fit a signed 32-bit int, hence the cast.
        choices.nFLBkgState = static_cast<int>(0xF0000011u);
        dataset->getToolInfo()->getImageAdjust()->nSmoothing = c.smoothing;
        CILImage target;
        // A failing step does not stop the pipeline: the row with status 16 still gets a filled
        // target, whose pixels are checked below at 1000.
        EXPECT_EQ(doImageCorrections(dataset.get(), &target, nullptr, QString::fromLatin1(c.unit), &choices), c.status)
            << c.name;
        if (c.centre >= 0) {
            EXPECT_FLOAT_EQ(at(target, 8, 8), c.centre) << c.name;
            EXPECT_FLOAT_EQ(at(target, 0, 8), c.edge) << c.name;
        }
        if (c.lensState >= 0) {
            EXPECT_EQ(target.getLensDistortionCorrected(), c.lensState) << c.name;
        }
        // The dataset's own image and flags are not touched.
        EXPECT_EQ(luminFlag(*dataset, "Background Corrected"), QStringLiteral("0")) << c.name;
        EXPECT_FLOAT_EQ(at(*dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT), 8, 8), 1000.0f) << c.name;
    }
}

TEST(CorrectionPipeline, Smoothing_Table_BoxOfTwiceSizePlusOne)
{
    struct Case {
        int smoothing;
        float centre;
        float offset3;
    };
    // One pixel of 49000 over 0: a 7 x 7 box spreads it as 1000 up to 3 pixels away.
    const Case cases[] = {{3, 1000, 1000}, {0, 49000, 0}, {8, 49000, 0}};
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        CILImage lumin = filledImage(HXS_DT_UINT16, 16, 16, 0);
        // The row comes first in setValue, while at() takes the column first. 49000 is 49 x 1000,
        // so a 7 x 7 box gives a whole number, and it still fits 16 bits.
        lumin.setValue(8L, 8L, 49000.0);
        folder.image(HXS_IMAGE_LUMINESCENT, lumin, {"Binning Factor=1"});
        auto dataset = folder.load();
        SCorrections choices = *dataset->getToolInfo()->getCorrection();
        // With all corrections off, smoothing alone can change the pixels, and the missing dark
        // charge and camera section do no harm to the status.
        choices.bBackground = choices.bFlatField = choices.bCosmic = choices.bLensDistortion = false;
        choices.bBlemish = false;
        dataset->getToolInfo()->getImageAdjust()->nSmoothing = c.smoothing;
        CILImage target;
        ASSERT_EQ(doImageCorrections(dataset.get(), &target, nullptr, QStringLiteral("counts"), &choices), 0);
        EXPECT_FLOAT_EQ(at(target, 8, 8), c.centre) << c.smoothing;
        // Column 11 is 8 + 3, the last one a box of half-width 3 still reaches. A 5 x 5 box would
        // leave 0 here.
        EXPECT_FLOAT_EQ(at(target, 11, 8), c.offset3) << c.smoothing;
    }
}

TEST(CorrectionPipeline, FluorescentToggleOff_ClearsAllFourFlags)
{
    AcquisitionFolder folder;
    standardAcquisition(folder);
    folder.section(PLConstants::LUMINESCENT_IMAGE_SECTION, QString(), {"Image Subtype=fluorescent"});
    folder.image(HXS_IMAGE_FL_BACKGROUND, filledImage(HXS_DT_UINT16, 16, 16, 200), {"Binning Factor=1"});
    auto dataset = folder.load();
    CILImage* working = dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    // 1000 - 200 = 800: this toggle takes away the fluorescent background, not the dark charge of
    // 50 that the folder also holds.
    ASSERT_EQ(applyFLBkgSubtraction(true, dataset.get()), 0);
    EXPECT_FLOAT_EQ(at(*working, 2, 2), 800.0f);
    EXPECT_EQ(luminFlag(*dataset, "FL Background Corrected"), QStringLiteral("1"));
    ASSERT_EQ(applyFLBkgSubtraction(true, dataset.get()), 0); // subtracted once only
    EXPECT_FLOAT_EQ(at(*working, 2, 2), 800.0f);
    // Unlike switching off the flat field, this restores the raw 1000. The loop below therefore
    // expects the flags of the other corrections to read "0" as well.
    ASSERT_EQ(applyFLBkgSubtraction(false, dataset.get()), 0);
    EXPECT_FLOAT_EQ(at(*working, 2, 2), 1000.0f);
    for (const char* key : {"Background Corrected", "Flat Field Corrected", "Cosmic Corrected", "FL Background Corrected"})
        EXPECT_EQ(luminFlag(*dataset, key), QStringLiteral("0")) << key;
}
