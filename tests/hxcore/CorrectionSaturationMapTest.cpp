// The saturation map of a dataset whose luminescent image reached the CCD's full well.

#include "hxcore/corrections/HXSCameraImageFns.h"

#include "CorrectionDatasetFixture.h"

#include "hximage/CILPalette.h"

#include <gtest/gtest.h>

using namespace corrtest;

TEST(SaturationMap, Level_Table_SaturatedValuesKept)
{
    struct Case {
        const char* name;
        QStringList camera;
        bool cosmic;
        double lone;   // an isolated pixel of 65530
        double block;  // a 3 x 3 block of 65530
        double high;   // a pixel of 65000 inside a second block
    };
    const Case cases[] = {
        {"default level 65525", {}, false, 65530, 65530, 0},
        {"recorded level 60000", {"CCD Saturation Level=60000"}, false, 65530, 65530, 65000},
        {"cosmic correction first: a lone hit is no saturation", {}, true, 0, 65530, 0},
    };
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        CILImage lumin = filledImage(HXS_DT_UINT16, 16, 16, 100);
        lumin.setValue(2L, 2L, 65530.0);
        for (long y = 8; y <= 10; ++y)
            for (long x = 8; x <= 10; ++x)
                lumin.setValue(y, x, 65530.0);
        for (long y = 12; y <= 14; ++y)
            for (long x = 2; x <= 4; ++x)
                lumin.setValue(y, x, 65000.0);
        folder.image(HXS_IMAGE_LUMINESCENT, lumin, {"Binning Factor=1"});
        folder.image(HXS_IMAGE_PHOTOGRAPHIC, filledImage(HXS_DT_UINT16, 16, 16, 3000), {"Binning Factor=1"});
        folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"), QStringList{"Camera Type=test"} + c.camera);
        auto dataset = folder.load();
        CILImage* map = dataset->getCoreImage(HXS_IMAGE_SATURATION_DATA);
        ASSERT_NE(map, nullptr) << c.name;
        ASSERT_EQ(doSaturationMapProcessing(dataset.get(), c.cosmic), 0) << c.name;
        EXPECT_EQ(at(*map, 2, 2), c.lone) << c.name;
        EXPECT_EQ(at(*map, 9, 9), c.block) << c.name;
        EXPECT_EQ(at(*map, 3, 13), c.high) << c.name;
        EXPECT_EQ(at(*map, 6, 6), 0) << c.name;
        EXPECT_DOUBLE_EQ(map->getPalette()->GetImageMin(), 1.0) << c.name;
        EXPECT_DOUBLE_EQ(map->getPalette()->GetImageMax(), 65535.0) << c.name;
        EXPECT_DOUBLE_EQ(dataset->getCoreImage(HXS_IMAGE_LUMINESCENT)->getPalette()->GetImageMax(), 65535.0) << c.name;
    }
}

// An acquisition written as files and loaded as the program loads it: the warning decides the
// saturation, and the map built for a saturated image holds the pixels the warning counted, those
// at the level included.
TEST(SaturationMap, LoadedAcquisition_MapHoldsThePixelsTheWarningCounts)
{
    struct Case {
        const char* name;
        QStringList camera;
        double value;   // a 3 x 3 block at (4..6, 4..6)
        double level;   // the level in force; a second block at (10..12, 10..12) lies 1 below it
        bool saturated; // the warning, and with it the map
    };
    const Case cases[] = {
        {"default level 65525, block below it", {}, 65524, 65525, false},
        {"default level 65525, block at it", {}, 65525, 65525, true},
        {"default level 65525, block above it", {}, 65530, 65525, true},
        {"recorded level 60000, block below it", {"CCD Saturation Level=60000"}, 59999, 60000, false},
        {"recorded level 60000, block at it", {"CCD Saturation Level=60000"}, 60000, 60000, true},
        {"recorded level 60000, block above it", {"CCD Saturation Level=60000"}, 60001, 60000, true},
        {"a camera clipping at its recorded full scale 65535", {"CCD Saturation Level=65535"}, 65535, 65535, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcquisitionFolder folder(QStringLiteral("SATMAP%1").arg(n++));
        CILImage lumin = filledImage(HXS_DT_UINT16, 16, 16, 100);
        for (long y = 4; y <= 6; ++y)
            for (long x = 4; x <= 6; ++x) {
                lumin.setValue(y, x, c.value);
                lumin.setValue(y + 6, x + 6, c.level - 1);
            }
        folder.image(HXS_IMAGE_LUMINESCENT, lumin, {"Binning Factor=1"});
        folder.image(HXS_IMAGE_PHOTOGRAPHIC, filledImage(HXS_DT_UINT16, 16, 16, 3000), {"Binning Factor=1"});
        folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"),
                       QStringList{"Camera Type=test"} + c.camera);
        auto dataset = folder.loadAsIs();
        ASSERT_TRUE(dataset);
        EXPECT_EQ(dataset->isLuminescentImageSaturated(), c.saturated);
        CILImage* map = dataset->getCoreImage(HXS_IMAGE_SATURATION_DATA);
        if (!c.saturated) {
            EXPECT_EQ(map, nullptr) << "no map for an image that is not saturated";
            continue;
        }
        ASSERT_NE(map, nullptr);
        // The block's centre (its corners go to the cosmic-ray removal) keeps its value; the
        // block below the level and the rest of the image are 0.
        EXPECT_EQ(at(*map, 5, 5), c.value);
        EXPECT_EQ(at(*map, 11, 11), 0);
        EXPECT_EQ(at(*map, 1, 14), 0);
        // The warning, asked again, now reads the map and still counts the same pixels.
        EXPECT_TRUE(dataset->checkLuminescentImageSaturation());
    }
}

TEST(SaturationMap, NoWorkingImage_Status16WithError)
{
    AcquisitionFolder folder;
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 8, 8, 100), {"Binning Factor=1"});
    auto dataset = folder.load();
    folder.log().clear();
    EXPECT_EQ(doSaturationMapProcessing(dataset.get(), false), 16);
    EXPECT_TRUE(folder.log().contains(QStringLiteral("Saturation image instance NULL in Saturation Map processing"), 3));
}
