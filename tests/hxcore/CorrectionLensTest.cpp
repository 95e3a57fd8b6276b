// Lens-distortion correction at the fields of view C and D.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDatasetFixture.h"

#include <gtest/gtest.h>

using namespace corrtest;

namespace {

/// A 64 x 64 gradient at binning 30, so that the optical centre (960 / 30 = 32) lies in the image,
/// 13 cm wide (2 mm per pixel).
CILImage gradient(HXSDataTypes type)
{
    CILImage image;
    // EXPECT is needed because ASSERT returns without a value and does not compile in a function
    // that returns an image.
    EXPECT_TRUE(image.InitWithType(type, 64, 64));
    for (long y = 0; y < 64; ++y)
        for (long x = 0; x < 64; ++x)
            image.setValue(y, x, 100.0 + 10.0 * x + 3.0 * y);
    image.setBinningFactor(30.0f);
    image.RefreshImageStats();
    return image;
}

// Loads a dataset whose only shelf position carries the given letter. Its field of view of 13
// equals that of both images, so the letter alone decides whether a correction applies.
std::unique_ptr<CHXSDataset> lensDataset(AcquisitionFolder& folder, const char* letter)
{
    folder.image(HXS_IMAGE_LUMINESCENT, gradient(HXS_DT_UINT16), {"Binning Factor=30", "Field of View=13"});
    folder.image(HXS_IMAGE_PHOTOGRAPHIC, gradient(HXS_DT_UINT16), {"Binning Factor=30", "Field of View=13"});
    folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"),
                   {QStringLiteral("Shelf Position %1 FOV=13").arg(letter)});
    return folder.load();
}

} // namespace

// State 0 means not corrected, 1 corrected by plain interpolation and 2 corrected with the
// Jacobian. The lower-case "c" must work like a capital, and "B" must return 0 and leave the image
// alone even when the Jacobian is asked for.
TEST(LensDistortion, FieldOfViewLetter_Table_CorrectedOnlyAtCAndD)
{
    struct Case {
        const char* letter;
        bool jacobian;
        int state;
    };
    const Case cases[] = {{"c", false, 1}, {"D", true, 2}, {"B", true, 0}};
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        auto dataset = lensDataset(folder, c.letter);
        CILImage image = gradient(HXS_DT_FLOAT);
        const CILImage original(image);
        CILImage* photo = dataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
        // Cleared so that the state read after the call can only come from that call.
        photo->setLensDistortionCorrected(0);
        ASSERT_EQ(applyLensDistortionCorrection(dataset.get(), c.jacobian, &image, QStringLiteral("Load Images")), 0)
            << c.letter;
        EXPECT_EQ(image.getLensDistortionCorrected(), c.state) << c.letter;
        // Pixel (10, 10) lies 22 pixels from the optical centre on both axes, and the gradient
        // rises along x and y, so resampling shows up as a changed value. On a flat image it would
        // go unnoticed.
        EXPECT_EQ(at(image, 10, 10) != at(original, 10, 10), c.state != 0) << c.letter;
        // The photograph follows once, by plain interpolation, and keeps its pixel type.
        EXPECT_EQ(photo->getLensDistortionCorrected(), c.state == 0 ? 0 : 1) << c.letter;
        EXPECT_EQ(photo->getDataType(), HXS_DT_UINT16) << c.letter;
    }
}

// Resampling twice would distort the geometry a second time, so the state stored in the image has
// to stop the next call, whichever form that call asks for.
TEST(LensDistortion, AlreadyCorrected_NeverResampledAgain)
{
    AcquisitionFolder folder;
    auto dataset = lensDataset(folder, "C");
    CILImage image = gradient(HXS_DT_FLOAT);
    ASSERT_EQ(applyLensDistortionCorrection(dataset.get(), false, &image, QString()), 0);
    const CILImage once(image);
    // Asking for the other form does not resample the image a second time.
    ASSERT_EQ(applyLensDistortionCorrection(dataset.get(), true, &image, QString()), 0);
    // The state stays 1, although the second call asked for the Jacobian form, which marks a
    // freshly corrected image with 2.
    EXPECT_EQ(image.getLensDistortionCorrected(), 1);
    // The columns sample the left side, the optical centre and the right side.
    for (long x : {5L, 32L, 60L})
        EXPECT_FLOAT_EQ(at(image, x, 20), at(once, x, 20));
}

TEST(LensDistortion, Photograph_Table_StatesAndSections)
{
    AcquisitionFolder folder;
    auto dataset = lensDataset(folder, "C");
    CILImage* photo = dataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    photo->setLensDistortionCorrected(0);
    ASSERT_EQ(applyLensDistortionCorrectionPhotograph(dataset.get()), 0);
    EXPECT_EQ(photo->getLensDistortionCorrected(), 1);
    EXPECT_EQ(photo->getDataType(), HXS_DT_UINT16);
    const double once = at(*photo, 10, 10);
    // The second call also reports success but must leave the pixels as they are.
    ASSERT_EQ(applyLensDistortionCorrectionPhotograph(dataset.get()), 0);
    EXPECT_EQ(at(*photo, 10, 10), once);

    (*dataset->getClickInfo())[PLConstants::PHOTOGRAPH_IMAGE_SECTION]->setValue(QStringLiteral("Field of View"),
                                                                                QStringLiteral("13"));
    // Without the camera section no shelf position can be matched to the field of view, so both
    // functions return 71 instead of skipping the correction quietly as they do for an unaffected
    // position.
    dataset->getClickInfo()->removeSection(PLConstants::CAMERAINFO_SECTION_KEY);
    // The photograph must count as uncorrected again, since a corrected one gave status 0 above.
    photo->setLensDistortionCorrected(0);
    EXPECT_EQ(applyLensDistortionCorrectionPhotograph(dataset.get()), 71);
    CILImage image = gradient(HXS_DT_FLOAT);
    EXPECT_EQ(applyLensDistortionCorrection(dataset.get(), false, &image, QString()), 71);
    // A missing dataset has its own status, 45, distinct from the 71 for a missing camera section.
    EXPECT_EQ(applyLensDistortionCorrection(nullptr, false, &image, QString()), 45);
}
