// The dataset's correction chain end to end: the choices of the corrections palette, the steps that
// run, the pixels of the working image, the correction flags of the record and the status.

#include "CorrectionDatasetFixture.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxformats/records/PLSection.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

namespace {

/// A 16 x 16 luminescent image taken at an imaging angle of 90 degrees, its counts rising from
/// left to right (1000 + 10 x), with what a case's acquisition holds besides. A case and its
/// reference live side by side under click numbers of their own: datasets of one click number that
/// are not registered share their images through the image cache.
struct TurnedAcquisition {
    int backgroundSize = 0;    ///< dark charge of that size, none when 0
    bool fieldOfView = true;   ///< "Field of View" in the luminescent section
    bool coefficient = true;   ///< 2 photons per count
    QStringList graphControls; ///< the saved choices of an earlier session, none when empty
};

std::unique_ptr<CHXSDataset> turnedDataset(AcquisitionFolder& folder, const TurnedAcquisition& a, bool bAsIs)
{
    std::vector<double> values;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            values.push_back(1000 + 10 * x);
    QStringList lumin{"Binning Factor=1", "f Number=2", "Luminescent Exposure (Seconds)=1", "Emission filter=640",
                      "Imaging Angle=90"};
    if (a.fieldOfView)
        lumin << QStringLiteral("Field of View=16");
    folder.image(HXS_IMAGE_LUMINESCENT, makeImage(HXS_DT_UINT16, 16, 16, values), lumin);
    if (a.backgroundSize > 0)
        folder.image(HXS_IMAGE_DARKCHARGE, filledImage(HXS_DT_UINT16, a.backgroundSize, a.backgroundSize, 500),
                     {"Binning Factor=1", "Data Multiplier=10"});
    QStringList camera{"Shelf Position C FOV=16"};
    if (a.coefficient)
        camera << QStringLiteral("Coef C-ccd at FOV 16, f2=2");
    folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"), camera);
    if (!a.graphControls.isEmpty())
        folder.section(QStringLiteral("Graph Controls"), QString(), a.graphControls);
    return bAsIs ? folder.loadAsIs() : folder.load();
}

/// The working image's pixels, row by row, and its display range.
struct Picture {
    std::vector<double> pixels;
    double displayMin = 0.0, displayMax = 0.0;
};

Picture pictureOf(CHXSDataset& dataset)
{
    Picture p;
    CILImage* working = dataset.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    EXPECT_NE(working, nullptr);
    if (!working)
        return p;
    for (long y = 0; y < working->getHeight(); ++y)
        for (long x = 0; x < working->getWidth(); ++x)
            p.pixels.push_back(at(*working, x, y));
    p.displayMin = working->getPalette()->getDisplayMin();
    p.displayMax = working->getPalette()->getDisplayMax();
    return p;
}

/// Runs the chain with rotation chosen and the automatic range, from a stale display range.
int runTurned(CHXSDataset& dataset, bool bBackground, bool bLens, const char* recordedUnit)
{
    SCorrections* choices = dataset.getToolInfo()->getCorrection();
    choices->bBackground = bBackground;
    choices->bLensDistortion = bLens;
    choices->bFlatField = choices->bCosmic = choices->bBlemish = choices->bAdaptiveFLBkg = choices->bFNU = false;
    choices->nFLBkgState = 0;
    choices->bRotationShown = choices->bRotationEnabled = choices->bRotation = true;
    (*dataset.getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION]->addKeyValue(
        QStringLiteral("Intensity Calibration"), QString::fromLatin1(recordedUnit));
    CILImage* working = dataset.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    CILPalette stale = *working->getPalette();
    stale.SetImageMinMax(1.0, 2.0);
    working->setPalette(stale);
    return dataset.doCorrections(choices, true, true, false);
}

} // namespace

// A correction step that fails keeps its status as the chain's result, and the picture is still
// turned upright and its range fitted, exactly as without the failing step; a refused calibration
// likewise. Only a missing luminescent image ends the chain before the rotation.
TEST(DatasetCorrectionChain, DoCorrections_FailedStep_Table_PictureStillTurnedAndRangeFitted)
{
    struct Case {
        const char* name;
        TurnedAcquisition acquisition;
        bool background, lens;
        const char* recordedUnit;
        int status;
        // The same acquisition and run without the step that fails.
        TurnedAcquisition reference;
        bool referenceBackground, referenceLens;
        const char* referenceUnit;
    };
    const Case cases[] = {
        {"a background of another size", {8, true, true, {}}, true, false, "counts", HXS_INVALID_INPUT,
         {8, true, true, {}}, false, false, "counts"},
        {"no background image", {0, true, true, {}}, true, false, "counts", HXS_INVALID_POINTER, {0, true, true, {}},
         false, false, "counts"},
        {"lens distortion without a field of view", {0, false, true, {}}, false, true, "counts",
         HXS_NO_CLICKINFO_SECTIONS, {0, false, true, {}}, false, false, "counts"},
        {"radiance refused without the camera's coefficient", {0, true, false, {}}, false, false,
         "Radiance (Photons)", HXS_NOT_SUPPORTED, {0, true, false, {}}, false, false, "counts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcquisitionFolder referenceFolder(QStringLiteral("TURN20240101120001"));
        auto reference = turnedDataset(referenceFolder, c.reference, false);
        ASSERT_EQ(runTurned(*reference, c.referenceBackground, c.referenceLens, c.referenceUnit), HXS_NO_PROBLEM);
        const Picture expected = pictureOf(*reference);
        ASSERT_TRUE(reference->isImagesRotated());
        // Turned upright: the counts now rise along the columns, not along the rows.
        ASSERT_EQ(expected.pixels.size(), 256u);
        EXPECT_NEAR(expected.pixels[8 * 16 + 3], expected.pixels[8 * 16 + 12], 1.0);
        EXPECT_GT(std::abs(expected.pixels[3 * 16 + 8] - expected.pixels[12 * 16 + 8]), 50.0);
        EXPECT_NE(expected.displayMax, 2.0);

        AcquisitionFolder folder(QStringLiteral("TURN20240101120002"));
        auto dataset = turnedDataset(folder, c.acquisition, false);
        EXPECT_EQ(runTurned(*dataset, c.background, c.lens, c.recordedUnit), c.status);
        EXPECT_TRUE(dataset->isImagesRotated());
        const Picture picture = pictureOf(*dataset);
        EXPECT_EQ(picture.pixels, expected.pixels);
        EXPECT_DOUBLE_EQ(picture.displayMin, expected.displayMin);
        EXPECT_DOUBLE_EQ(picture.displayMax, expected.displayMax);
    }
}

// Opening an acquisition whose saved choices subtract a background of another size: the picture
// comes up turned upright with its range fitted, as the same acquisition without that choice.
TEST(DatasetCorrectionChain, Load_BackgroundOfAnotherSize_PictureTurnedAndRangeFittedAsWithoutIt)
{
    AcquisitionFolder referenceFolder(QStringLiteral("TURN20240101120001"));
    auto reference = turnedDataset(referenceFolder, {8, true, true, {"Background=0"}}, true);
    AcquisitionFolder folder(QStringLiteral("TURN20240101120002"));
    auto dataset = turnedDataset(folder, {8, true, true, {"Background=1"}}, true);
    EXPECT_TRUE(dataset->getToolInfo()->getCorrection()->bBackground);
    EXPECT_EQ(luminKey(*dataset, "Background Corrected"), QStringLiteral("0"));
    ASSERT_TRUE(reference->isImagesRotated());
    EXPECT_TRUE(dataset->isImagesRotated());
    const Picture expected = pictureOf(*reference);
    const Picture picture = pictureOf(*dataset);
    EXPECT_EQ(picture.pixels, expected.pixels);
    EXPECT_DOUBLE_EQ(picture.displayMin, expected.displayMin);
    EXPECT_DOUBLE_EQ(picture.displayMax, expected.displayMax);
}
