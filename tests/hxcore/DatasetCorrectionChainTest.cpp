// The dataset's correction chain end to end: the choices of the corrections palette, the steps that
// run, the pixels of the working image, the correction flags of the record and the status.

#include "CorrectionDatasetFixture.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxformats/records/PLSection.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

using namespace corrtest;

namespace {

/// What a case's acquisition holds besides the 16 x 16 luminescent image of 1000 counts (field of
/// view 16, f/2, 1 s, binning 1).
struct Acquisition {
    bool background = true;   ///< dark charge 500 stored at 10 times: 50 counts
    bool flatField = true;    ///< flat field 1 + r (r in cm from the centre): 9 at the left edge
    bool coefficient = true;  ///< 2 photons per count
    bool aoiFactors = false;  ///< an angle-of-incidence factor image of 0.5 for the probe of the record
};

std::unique_ptr<CHXSDataset> chainDataset(AcquisitionFolder& folder, const Acquisition& a)
{
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 16, 16, 1000),
                 {"Binning Factor=1", "Field of View=16", "f Number=2", "Luminescent Exposure (Seconds)=1",
                  "Emission filter=640"});
    if (a.background)
        folder.image(HXS_IMAGE_DARKCHARGE, filledImage(HXS_DT_UINT16, 16, 16, 500),
                     {"Binning Factor=1", "Data Multiplier=10"});
    QStringList camera{"Shelf Position C FOV=16"};
    if (a.flatField)
        camera << QStringLiteral("Shelf Position C FF5 f/2 Coefs=1.0,1.0,0,0,0,0");
    if (a.coefficient)
        camera << QStringLiteral("Coef C-ccd at FOV 16, f2=2");
    folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"), camera);
    if (a.aoiFactors) {
        folder.file(QStringLiteral("MyProbe640.TIF"), filledImage(HXS_DT_FLOAT, 16, 16, 0.5));
        hxtest::writeFile(folder.folder() + QStringLiteral("/AnalyzedClickInfo.txt"),
                          "*** luminescent image:\tluminescent.TIF\nAOI Corrected Probe:\tMyProbe\n\n");
    }
    return folder.load();
}

QString luminKey(CHXSDataset& dataset, const char* key)
{
    return (*(*dataset.getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION])[QString::fromLatin1(key)];
}

} // namespace

TEST(DatasetCorrectionChain, DoCorrections_Table_StepsPixelsFlagsAndStatus)
{
    struct Case {
        const char* name;
        Acquisition acquisition;
        bool background, flatField, aoi;
        const char* recordedUnit; ///< "Intensity Calibration" of the record before the chain
        int status;
        float centre;             ///< pixel (8, 8), r = 0
        float edge;               ///< pixel (0, 8), r = 8 cm
        const char* backgroundFlag;
        const char* flatFieldFlag;
        const char* unitAfter;
    };
    const Case cases[] = {
        {"nothing chosen", {}, false, false, false, "counts", 0, 1000, 1000, "0", "0", "counts"},
        {"background", {}, true, false, false, "counts", 0, 950, 950, "1", "0", "counts"},
        {"background and flat field", {}, true, true, false, "counts", 0, 950, 950.0f / 9, "1", "1", "counts"},
        {"flat field alone does not run", {}, false, true, false, "counts", 0, 1000, 1000, "0", "0", "counts"},
        {"flat field without coefficients: the chain goes on, no flag", {true, false, true, false}, true, true, false,
         "counts", 0, 950, 950, "1", "0", "counts"},
        {"angle of incidence divides the corrected image", {true, true, true, true}, true, false, true, "counts", 0,
         1900, 1900, "1", "0", "counts"},
        {"angle of incidence after background and flat field", {true, true, true, true}, true, true, true, "counts", 0,
         1900, 1900.0f / 9, "1", "1", "counts"},
        {"back into radiance", {}, true, true, false, "Radiance (Photons)", 0, 1900, 1900.0f / 9, "1", "1",
         "Radiance (Photons)"},
        {"a failed step stays the result after the calibration", {false, true, true, false}, true, false, false,
         "Radiance (Photons)", 16, 2000, 2000, "0", "0", "Radiance (Photons)"},
        {"no coefficient: calibration refused, the record stays in counts", {true, true, false, false}, true, false,
         false, "Radiance (Photons)", 30, 950, 950, "1", "0", "counts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcquisitionFolder folder;
        auto dataset = chainDataset(folder, c.acquisition);
        SCorrections* choices = dataset->getToolInfo()->getCorrection();
        choices->bBackground = c.background;
        choices->bFlatField = c.flatField;
        choices->bFNU = c.aoi;
        choices->bCosmic = choices->bLensDistortion = choices->bBlemish = choices->bAdaptiveFLBkg = false;
        choices->nFLBkgState = 0;
        (*dataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION]->addKeyValue(
            QStringLiteral("Intensity Calibration"), QString::fromLatin1(c.recordedUnit));
        EXPECT_EQ(dataset->doCorrections(choices, false, true, false), c.status);
        const CILImage* working = dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        ASSERT_NE(working, nullptr);
        EXPECT_NEAR(at(*working, 8, 8), c.centre, c.centre * 1e-5);
        EXPECT_NEAR(at(*working, 0, 8), c.edge, c.edge * 1e-5);
        EXPECT_EQ(luminKey(*dataset, "Background Corrected"), QString::fromLatin1(c.backgroundFlag));
        EXPECT_EQ(luminKey(*dataset, "Flat Field Corrected"), QString::fromLatin1(c.flatFieldFlag));
        EXPECT_EQ(luminKey(*dataset, "Intensity Calibration"), QString::fromLatin1(c.unitAfter));
    }
}

// A unit change re-runs the chain with background subtraction and flat field, whatever the palette
// had chosen, and calibrates the result into the new unit; a dataset without coefficient keeps counts,
// and its display unit goes back to counts with it.
TEST(DatasetCorrectionChain, ReCalibrateLuminImage_Table_ChainAndUnit)
{
    struct Case {
        const char* name;
        Acquisition acquisition;
        float centre;
        const char* unitAfter;
        tag_edisplayunit eShownAfter;
    };
    const Case cases[] = {
        {"radiance: background, flat field, 2 photons per count", {}, 1900, "Radiance (Photons)", HXS_UNIT_RADIANCE},
        {"no coefficient: counts", {true, true, false, false}, 950, "counts", HXS_UNIT_COUNTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcquisitionFolder folder;
        auto dataset = chainDataset(folder, c.acquisition);
        SCorrections* choices = dataset->getToolInfo()->getCorrection();
        choices->bBackground = choices->bFlatField = false;
        choices->bCosmic = choices->bLensDistortion = choices->bBlemish = choices->bAdaptiveFLBkg = choices->bFNU = false;
        dataset->setUnit(HXS_UNIT_RADIANCE);
        EXPECT_EQ(dataset->reCalibrateLuminImage(false), 0);
        EXPECT_TRUE(choices->bBackground);
        EXPECT_TRUE(choices->bFlatField);
        EXPECT_NEAR(at(*dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT), 8, 8), c.centre, c.centre * 1e-5);
        EXPECT_EQ(luminKey(*dataset, "Intensity Calibration"), QString::fromLatin1(c.unitAfter));
        EXPECT_EQ(dataset->getUnit(), c.eShownAfter);
        EXPECT_EQ(luminKey(*dataset, "Flat Field Corrected"), QStringLiteral("1"));
    }
}
