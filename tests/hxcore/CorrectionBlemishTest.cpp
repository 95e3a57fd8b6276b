// Blemish correction of the luminescent image and the photograph with the maps of the folder.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDatasetFixture.h"

#include <gtest/gtest.h>

using namespace corrtest;

namespace {

/// A 4 x 4 sensitivity map of 1 with 0.5 at (1, 1) and 0.001 at (2, 2).
CILImage blemishMap()
{
    CILImage map = filledImage(HXS_DT_FLOAT, 4, 4, 1.0);
    map.setValue(1L, 1L, 0.5);
    // Small enough to push a pixel of 100 to 100000, beyond the 16-bit limit of 65535, so that the
    // overflow repair is exercised.
    map.setValue(2L, 2L, 0.001);
    return map;
}

} // namespace

TEST(Blemish, GivenImage_DividedAndOverflowRepairedWorkingImageUntouched)
{
    AcquisitionFolder folder;
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 4, 4, 100), {"Binning Factor=1"});
    folder.file(QStringLiteral("Blemish.tif"), blemishMap());
    auto dataset = folder.load();

    CILImage frame = filledImage(HXS_DT_UINT16, 4, 4, 100);
    ASSERT_EQ(doBlemishCorrection(dataset.get(), &frame), 0);
    EXPECT_EQ(frame.getDataType(), HXS_DT_UINT16);
    EXPECT_EQ(at(frame, 1, 1), 200);  // 100 / 0.5
    // The neighbours of (2, 2) are 100 except for (1, 1), already divided to 200, which is
    // therefore the value taken over.
    EXPECT_EQ(at(frame, 2, 2), 200);  // 100 / 0.001 overflows: the largest valid neighbour
    EXPECT_EQ(at(frame, 3, 0), 100);
    EXPECT_FLOAT_EQ(at(*dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT), 1, 1), 100.0f);

    ASSERT_EQ(doBlemishCorrection(dataset.get()), 0); // the dataset's own working image
    // 200 rather than 400 also shows that the earlier call on the separate frame left no trace in
    // the working image.
    EXPECT_FLOAT_EQ(at(*dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT), 1, 1), 200.0f);
    EXPECT_EQ(at(*dataset->getCoreImage(HXS_IMAGE_LUMINESCENT), 1, 1), 100); // as loaded
}

TEST(Blemish, MapBinnedFinerThanImage_AveragedFirst)
{
    AcquisitionFolder folder;
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 2, 2, 100), {"Binning Factor=2"});
    CILImage map = filledImage(HXS_DT_FLOAT, 4, 4, 1.0);
    map.setValue(0L, 0L, 0.25); // the 2 x 2 block averages to (0.25 + 3) / 4 = 0.8125
    folder.file(QStringLiteral("Blemish.tif"), map);
    auto dataset = folder.load();
    CILImage frame = filledImage(HXS_DT_FLOAT, 2, 2, 100);
    // The frame is built by hand and has no entries from the folder, so its binning is set here to
    // match the dataset's 2 against the finer map.
    frame.setBinningFactor(2.0f);
    ASSERT_EQ(doBlemishCorrection(dataset.get(), &frame), 0);
    // The map holds ratios, so its pixels are averaged, not summed: 100 / 0.8125 is about 123.08,
    // while the sum 3.25 would give about 30.8. The float frame keeps the fraction.
    EXPECT_NEAR(at(frame, 0, 0), 100.0 / 0.8125, 1e-3);
    EXPECT_FLOAT_EQ(at(frame, 1, 1), 100.0f);
}

// A folder without a map counts as success with status 0, whereas a missing photograph is reported
// as 45.
TEST(Blemish, NoMap_NothingChanged)
{
    AcquisitionFolder folder;
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 4, 4, 100), {"Binning Factor=1"});
    auto dataset = folder.load();
    CILImage frame = filledImage(HXS_DT_UINT16, 4, 4, 100);
    EXPECT_EQ(doBlemishCorrection(dataset.get(), &frame), 0);
    EXPECT_EQ(at(frame, 1, 1), 100);
    EXPECT_EQ(doBlemishCorrectionPhotograph(dataset.get()), 45); // no photograph
}

TEST(Blemish, Photograph_OwnMapOnceOnly)
{
    AcquisitionFolder folder;
    folder.image(HXS_IMAGE_PHOTOGRAPHIC, filledImage(HXS_DT_UINT16, 4, 4, 100), {"Binning Factor=1"});
    folder.file(QStringLiteral("Blemish-photo.tif"), blemishMap());
    // The luminescent map is a decoy: dividing by 0.25 would turn the photograph's 100 into 400,
    // which the check at (0, 3) would catch.
    folder.file(QStringLiteral("Blemish.tif"), filledImage(HXS_DT_FLOAT, 4, 4, 0.25));
    auto dataset = folder.load();
    CILImage* photo = dataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_NE(photo, nullptr);
    const double before = at(*photo, 1, 1); // the load-time checks may have corrected it already
    ASSERT_EQ(doBlemishCorrectionPhotograph(dataset.get()), 0);
    ASSERT_EQ(doBlemishCorrectionPhotograph(dataset.get()), 0);
    EXPECT_EQ(photo->getDataType(), HXS_DT_UINT16);
    // A second division by 0.5 would give 400 here.
    EXPECT_EQ(at(*photo, 1, 1), 200);    // divided by its own map once, however often it runs
    EXPECT_EQ(at(*photo, 0, 3), 100);
    EXPECT_TRUE(before == 100 || before == 200);
}
