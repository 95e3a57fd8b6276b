// Background subtraction (dark charge or read bias only) and fluorescent background subtraction:
// rescaling, resampling to the luminescent binning and the read-bias offset.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDatasetFixture.h"

#include <gtest/gtest.h>

using namespace corrtest;

// The expected value is the image minus the background divided by its multiplier, minus the
// difference of the read-bias levels. With 500 / 10 = 50 and 110 - 100 = 10, 1000 becomes 940; the
// level difference is not divided. Rows without a multiplier entry also expect division by 10.
TEST(BackgroundSubtraction, Table_RescaledResampledAndOffset)
{
    struct Case {
        const char* name;
        long luminSize;
        QStringList luminEntries;
        tag_eimagetype kind;
        // Edge length in pixels. When the binnings differ, it is chosen so that both images cover
        // the same area: 32 pixels at binning 1 match 8 at binning 4. Each target pixel then sums
        // 4 x 4 pixels of 10, and 160 / 10 = 16 leaves 984. Interpolation in the opposite
        // direction keeps the value 500 and is not scaled by area.
        long bkgSize;
        double bkgValue;
        QStringList bkgEntries;
        int status;
        // For the refused row this is the untouched 1000, so the status and the unchanged image
        // are checked together.
        float expected;
    };
    const Case cases[] = {
        {"multiplier 10", 16, {"Binning Factor=1"}, HXS_IMAGE_DARKCHARGE, 16, 500, {"Binning Factor=1", "Data Multiplier=10"},
         0, 950},
        {"multiplier 0 counts as 10", 16, {"Binning Factor=1"}, HXS_IMAGE_DARKCHARGE, 16, 500,
         {"Binning Factor=1", "Data Multiplier=0"}, 0, 950},
        {"multiplier 4", 16, {"Binning Factor=1"}, HXS_IMAGE_READBIASONLY, 16, 400,
         {"Binning Factor=1", "Data Multiplier=4"}, 0, 900},
        {"no binning entry: the luminescent binning", 16, {"Binning Factor=1"}, HXS_IMAGE_DARKCHARGE, 16, 500, {}, 0, 950},
        {"binning 4 over 1: areas summed", 8, {"Binning Factor=4"}, HXS_IMAGE_DARKCHARGE, 32, 10, {"Binning Factor=1"}, 0,
         984},
        {"binning 1 under 2: interpolated", 16, {"Binning Factor=1"}, HXS_IMAGE_DARKCHARGE, 8, 500, {"Binning Factor=2"},
         0, 950},
        {"read-bias offset 110 - 100", 16, {"Binning Factor=1", "Read Bias Level=110"}, HXS_IMAGE_DARKCHARGE, 16, 500,
         {"Binning Factor=1", "Read Bias Level=100"}, 0, 940},
        {"read-bias level 0: no offset", 16, {"Binning Factor=1", "Read Bias Level=0"}, HXS_IMAGE_DARKCHARGE, 16, 500,
         {"Binning Factor=1", "Read Bias Level=100"}, 0, 950},
        {"equal binning, other size: refused", 16, {"Binning Factor=1"}, HXS_IMAGE_DARKCHARGE, 12, 500,
         {"Binning Factor=1"}, 48, 1000},
    };
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, c.luminSize, c.luminSize, 1000), c.luminEntries);
        folder.image(c.kind, filledImage(HXS_DT_UINT16, c.bkgSize, c.bkgSize, c.bkgValue), c.bkgEntries);
        auto dataset = folder.load();
        // The lookup reports 1, 0 or, without an image, -1. Starting at -2 exposes a call that
        // leaves the variable unset.
        int kind = -2;
        ASSERT_NE(HX_getBestBackgroundImage(dataset.get(), &kind), nullptr) << c.name;
        EXPECT_EQ(kind, c.kind == HXS_IMAGE_DARKCHARGE ? 1 : 0) << c.name;
        // With a null image the dataset's own working image is corrected, which is why the results
        // are read from there.
        EXPECT_EQ(doBackgroundSubtraction(dataset.get(), nullptr), c.status) << c.name;
        const CILImage* working = dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        EXPECT_FLOAT_EQ(at(*working, 0, 0), c.expected) << c.name;
        // All inputs are uniform, so the first and last pixels must agree; a resampled background
        // that did not reach the far corner would show here.
        EXPECT_FLOAT_EQ(at(*working, c.luminSize - 1, c.luminSize - 1), c.expected) << c.name;
    }
}

// The two backgrounds differ so that the result tells which was used: dark charge leaves 950, read
// bias only would leave 970, and both together 920.
TEST(BackgroundSubtraction, DarkChargeAndReadBiasOnly_DarkChargeUsed)
{
    AcquisitionFolder folder;
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 8, 8, 1000), {"Binning Factor=1"});
    folder.image(HXS_IMAGE_DARKCHARGE, filledImage(HXS_DT_UINT16, 8, 8, 500), {"Binning Factor=1"});
    folder.image(HXS_IMAGE_READBIASONLY, filledImage(HXS_DT_UINT16, 8, 8, 300), {"Binning Factor=1"});
    auto dataset = folder.load();
    ASSERT_EQ(doBackgroundSubtraction(dataset.get(), nullptr), 0);
    EXPECT_FLOAT_EQ(at(*dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT), 4, 4), 950.0f);
}

TEST(BackgroundSubtraction, NoBackgroundImage_Status16Unchanged)
{
    AcquisitionFolder folder;
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 8, 8, 1000), {"Binning Factor=1"});
    auto dataset = folder.load();
    // 7 is not a kind the lookup reports, so the -1 below must have been written by the call.
    int kind = 7;
    EXPECT_EQ(HX_getBestBackgroundImage(dataset.get(), &kind), nullptr);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(doBackgroundSubtraction(dataset.get(), nullptr), 16);
    EXPECT_FLOAT_EQ(at(*dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT), 4, 4), 1000.0f);
}

// Unlike the dark charge, this background is subtracted without division by 10 when no multiplier
// is given. The first row is 1000 - 200 - 5 = 795. In the second, 2 x 2 pixels of 200 sum to 800
// and leave 200; in the third, enlarging keeps 200 and leaves 800.
TEST(FluorescentBackground, Table_ResampledToTheTargetSize)
{
    struct Case {
        const char* name;
        long luminSize;
        QStringList luminEntries;
        long bkgSize;
        QStringList bkgEntries;
        float expected;
    };
    const Case cases[] = {
        {"equal binnings with an offset of 5", 16, {"Binning Factor=4", "Read Bias Level=105"}, 16,
         {"Binning Factor=4", "Read Bias Level=100"}, 795},
        {"background binning 2, image binning 4: halved by area sums", 8, {"Binning Factor=4"}, 16, {"Binning Factor=2"},
         200},
        {"background binning 8, image binning 4: enlarged to the full 256 pixels", 256, {"Binning Factor=4"}, 128,
         {"Binning Factor=8"}, 800},
    };
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, c.luminSize, c.luminSize, 1000), c.luminEntries);
        folder.image(HXS_IMAGE_FL_BACKGROUND, filledImage(HXS_DT_UINT16, c.bkgSize, c.bkgSize, 200), c.bkgEntries);
        auto dataset = folder.load();
        ASSERT_EQ(doFLBkgSubtraction(dataset.get(), nullptr), 0) << c.name;
        const CILImage* working = dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        EXPECT_FLOAT_EQ(at(*working, 0, 0), c.expected) << c.name;
        // The far corner matters most for the enlarged background: if it ended short of column and
        // row 255, this pixel would not come down to 800.
        EXPECT_FLOAT_EQ(at(*working, c.luminSize - 1, c.luminSize - 1), c.expected) << c.name;
    }
}

TEST(FluorescentBackground, NoBackgroundImage_Status16WithError)
{
    AcquisitionFolder folder;
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 8, 8, 1000), {"Binning Factor=1"});
    auto dataset = folder.load();
    // Clearing the log after loading leaves only the messages of the correction to be searched.
    folder.log().clear();
    EXPECT_EQ(doFLBkgSubtraction(dataset.get(), nullptr), 16);
    EXPECT_TRUE(folder.log().contains(
        QStringLiteral("Attempting Fluorescent background subtraction with no FL-bkg image in dataset"), 3));
    // The wrapper passes the status on and adds its own message, which ends with the click number
    // of the dataset.
    EXPECT_EQ(applyFLBkgSubtraction(true, dataset.get()), 16);
    EXPECT_TRUE(folder.log().contains(QStringLiteral("Error while applying the FL-BKG subtraction to the dataset:")
                                          + dataset->getClickNumber(),
                                      3));
}
