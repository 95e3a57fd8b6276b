// Kinetic datasets: every frame is corrected again, whatever the flags of the record say.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDatasetFixture.h"
#include "DatasetFixture.h"

#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

using namespace corrtest;

// Runs the cosmic and flat-field corrections on a kinetic and on a single-click dataset whose
// records both claim that the corrections were already done. Both working images get the same
// content, so only the kind of dataset can make the results differ. The kinetic one must be
// corrected regardless, the other left as it is.
TEST(CorrectionKinetic, FlagsSet_Table_CorrectedAgain)
{
    struct Case {
        const char* name;
        bool kinetic;
        float cosmicPixel; // a hot pixel of 9000 in a field of 100
    };
    // The flat field 1 + r divides column 0 (r = 8 cm) by 9 when it runs.
    const Case cases[] = {
        {"kinetic: corrected again", true, 100},
        {"single click: the flags stop the corrections", false, 9000},
    };
    for (const Case& c : cases) {
        LogCapture log;
        QTemporaryDir dir;
        std::unique_ptr<CHXSDataset> dataset;
        if (c.kinetic) {
            dataset = std::make_unique<CHXSDataset>();
            const QString path = hxtest::writeKineticFile(dir.filePath(QStringLiteral("KC.dcm")), QStringLiteral("KC"), 16, 16, 3);
            ASSERT_EQ(dataset->loadDataset(path, nullptr, false, false), 0) << c.name;
            ASSERT_TRUE(dataset->IsKineticData()) << c.name;
        } else {
            AcquisitionFolder folder;
            folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 16, 16, 100), {"Binning Factor=1"});
            dataset = folder.load();
        }
        CPLClickInfo* record = dataset->getClickInfo();
        // The flags are set after loading, because the fixture's load() puts every correction flag
        // back to "0".
        addSection(*record, PLConstants::LUMINESCENT_IMAGE_SECTION,
                   {"Field of View=16", "f Number=2", "Cosmic Corrected=1", "Flat Field Corrected=1"});
        // The field of 16 cm over 16 pixels gives a pitch of 1 cm, so pixel (0, 8) lies at (-8, 0)
        // and its divisor is 1 + 8 = 9.
        addSection(*record, PLConstants::CAMERAINFO_SECTION_KEY,
                   {"Shelf Position C FOV=16", "Shelf Position C FF5 f/2 Coefs=1.0,1.0,0,0,0,0"});
        CILImage* working = dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        ASSERT_NE(working, nullptr) << c.name;
        working->ChangeType(HXS_DT_FLOAT);
        working->setConstData(100.0);
        // 9000 / (100 + 20) = 75 is far above the ratio 1.3, so the pixel takes the median 100
        // when the correction runs.
        working->setValue(5L, 5L, 9000.0);
        const double before = at(*working, 0, 8);

        EXPECT_EQ(doCosmicCorrection(dataset.get()), 0) << c.name;
        // Checked before the flat field runs, which would divide this pixel as well.
        EXPECT_FLOAT_EQ(at(*working, 5, 5), c.cosmicPixel) << c.name;
        EXPECT_EQ(doFlatFieldCorrection(dataset.get(), nullptr), 0) << c.name;
        EXPECT_FLOAT_EQ(at(*working, 0, 8), c.kinetic ? before / 9.0 : before) << c.name;
    }
}
