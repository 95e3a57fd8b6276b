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

TEST(SaturationMap, NoWorkingImage_Status16WithError)
{
    AcquisitionFolder folder;
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 8, 8, 100), {"Binning Factor=1"});
    auto dataset = folder.load();
    folder.log().clear();
    EXPECT_EQ(doSaturationMapProcessing(dataset.get(), false), 16);
    EXPECT_TRUE(folder.log().contains(QStringLiteral("Saturation image instance NULL in Saturation Map processing"), 3));
}
