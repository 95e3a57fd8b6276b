// Intensity calibration between counts, radiance, radiant efficiency and efficiency, with the
// worked numbers of a 16 x 16 luminescent image of 1000 counts.

#include "hxcore/corrections/HXSIntensityCalibration.h"

#include "CorrectionDatasetFixture.h"

#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corrtest;

namespace {

// Exposure 2 s at binning 4 with the coefficient 3.2e6: 3.2e6 / (2 x 4 x 4) = 1e5 photons per count;
// the emission filter factor 0.8 x 0.5 = 0.4 makes 1000 counts 2.5e8 in radiance. The fluorescent
// reference (1000 counts, 1 s, ND factor 10) is 100 x 3.2e6 / 16 = 2e7 in radiance.
constexpr double Radiance = 2.5e8;
// Radiance / Reference = 2.5e8 / 2e7 = 12.5 is the efficiency that the tables below expect for
// 1000 counts.
constexpr double Reference = 2e7;

// The divisor that turns efficiency into radiant efficiency. At 467.5 nm it is 1.989e-10 / 467.5,
// about 4.25e-13, so an efficiency of 12.5 becomes about 2.94e13. The cast limits it to single
// precision, an error well inside the relative 1e-6 the tests allow.
double photonEnergy(double nm)
{
    return static_cast<float>(1.989e-16 / nm * 1e6);
}

// Builds the standard acquisition behind the worked numbers and lets a test vary it. The entries
// passed in follow the defaults, so a repeated key overrides the default value. The text "no
// coefficient" in the camera list is a switch: it keeps the coefficient entry out, and with it
// every conversion to a physical unit.
std::unique_ptr<CHXSDataset> calibrationDataset(AcquisitionFolder& folder, const QStringList& lumin,
                                                const QStringList& camera, bool reference = true)
{
    folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 16, 16, 1000),
                 QStringList{"Binning Factor=4", "f Number=2", "Field of View=12.5", "Luminescent Exposure (Seconds)=2",
                             "Emission filter=600", "Excitation filter=GFP"}
                     + lumin);
    if (reference) {
        CILImage ref = filledImage(HXS_DT_UINT16, 16, 16, 1000);
        // This one pixel differs from the rest of the reference, so tests that expect the plain
        // ratio read other positions.
        ref.setValue(0L, 0L, 50.0); // below the minimal counts for normalisation
        folder.image(HXS_IMAGE_FL_REFERENCE, ref,
                     {"Binning Factor=4", "f Number=2", "Field of View=12.5", "Luminescent Exposure (Seconds)=1"});
    }
    // The emission filter 600 selects this entry; its third number 0.8 is the transmission and its
    // fourth 0.5 the response. The ND factor is found through the excitation filter name GFP.
    QStringList cameraEntries{"Spectral Imaging Filter 600=1, 2, 0.8, 0.5", "ND factor for GFP=10"};
    if (!camera.contains(QStringLiteral("no coefficient")))
        cameraEntries << QStringLiteral("Coef C-ccd at FOV 12.5, f2=3200000");
    // The caller's entries come last, which is what lets "ND factor for GFP=0" win over the
    // default 10.
    folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"), cameraEntries + camera);
    return folder.load();
}

} // namespace

// Each row fills a separate float image with a start value in one unit and converts it to another,
// with the dataset supplying the factors. Refused rows expect the start value back, so they also
// prove that a failed conversion does not leave a half-converted image.
TEST(IntensityCalibration, Conversion_Table_WorkedNumbers)
{
    struct Case {
        const char* name;
        QStringList lumin;
        QStringList camera;
        const char* from;
        double start;
        const char* to;
        int status;
        double expected;
        // When set, it is given to the loaded working image while the record keeps binning 4. The
        // calibration must follow the image: 3.2e6 / (2 x 8 x 8) = 25000 per count, a quarter of
        // the usual 1e5.
        float workingBinning; // 0: as loaded
    };
    // GFP stands for 467.5 nm here, although the name holds no number to read it from.
    const double e = photonEnergy(467.5);
    // The gain divides when leaving counts: 2.5e8 / 300 is about 8.33e5, and the 14-bit ratio
    // doubles the divisor to 600. With both spots at 1, radiant efficiency uses the excitation
    // power instead of the reference: the entry's 5000 is read as 5, so 2.5e8 / 5 = 5e7.
    // Converting back has to multiply by 5 before the coefficient and filter are undone.
    const Case cases[] = {
        {"counts to radiance", {}, {}, "counts", 1000, "Radiance (Photons)", 0, Radiance, 0},
        {"units compared without case", {}, {}, "counts", 1000, "RADIANCE (PHOTONS)", 0, Radiance, 0},
        {"counts to Counts: nothing to do", {}, {}, "counts", 1000, "Counts", 0, 1000, 0},
        {"radiance back to counts", {}, {}, "Radiance (Photons)", Radiance, "counts", 0, 1000, 0},
        {"EM gain 300", {"EM Gain=5"}, {"EM Gain 5 Value=300"}, "counts", 1000, "Radiance (Photons)", 0, Radiance / 300, 0},
        {"EM gain 300 at 14 bits, ratio 2", {"EM Gain=5", "ADC Selected=14"}, {"EM Gain 5 Value=300", "EM Gain 14bit Ratio=2"},
         "counts", 1000, "Radiance (Photons)", 0, Radiance / 600, 0},
        {"EM gain value without a setting", {}, {"EM Gain 5 Value=300"}, "counts", 1000, "Radiance (Photons)", 0,
         Radiance, 0},
        {"no coefficient: a physical unit is refused", {}, {"no coefficient"}, "counts", 1000, "Radiance (Photons)", 30,
         1000, 0},
        {"no coefficient: efficiency refused too", {}, {"no coefficient"}, "counts", 1000, "efficiency", 30, 1000, 0},
        {"no coefficient: back to counts changes nothing", {"EM Gain=5"}, {"no coefficient", "EM Gain 5 Value=300"},
         "Radiance (Photons)", 1000, "counts", 0, 1000, 0},
        {"image binned 8 while the record says 4", {}, {}, "counts", 1000, "Radiance (Photons)", 0, Radiance / 4, 8},
        {"efficiency", {}, {}, "counts", 1000, "efficiency", 0, Radiance / Reference, 0},
        {"radiant efficiency: GFP at 467.5 nm", {}, {}, "counts", 1000, "Radiant Efficiency", 0,
         Radiance / Reference / e, 0},
        {"efficiency back to counts", {}, {}, "efficiency", Radiance / Reference, "counts", 0, 1000, 0},
        {"radiant efficiency back to radiance", {}, {}, "Radiant Efficiency", Radiance / Reference / e,
         "Radiance (Photons)", 0, Radiance, 0},
        {"trans-illumination: radiance over the power 5",
         {"FL x-spot=1", "FL y-spot=1"},
         {"Spectral Imaging Excitation GFP=1, 2, 5000, 100"},
         "counts", 1000, "Radiant Efficiency", 0, Radiance / 5, 0},
        {"trans-illumination back to counts: times the power first",
         {"FL x-spot=1", "FL y-spot=1"},
         {"Spectral Imaging Excitation GFP=1, 2, 5000, 100"},
         "Radiant Efficiency", Radiance / 5, "counts", 0, 1000, 0},
        {"trans-illumination without power", {"FL x-spot=1", "FL y-spot=1"}, {}, "counts", 1000, "Radiant Efficiency", 16,
         1000, 0},
        {"ND factor 0", {}, {"ND factor for GFP=0"}, "counts", 1000, "efficiency", 31, 1000, 0},
        {"ND factor that is not a number", {}, {"ND factor for GFP=abc"}, "counts", 1000, "efficiency", 31, 1000, 0},
    };
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        QStringList camera = c.camera;
        // A later entry of the same key replaces the default ND factor.
        auto dataset = calibrationDataset(folder, c.lumin, camera);
        // Only the image in memory is changed; the section entry still says 4, so the two sources
        // disagree on purpose.
        if (c.workingBinning > 0)
            dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)->setBinningFactor(c.workingBinning);
        // Float pixels are needed because the values reach about 2.9e13, far beyond a 16-bit
        // count.
        CILImage image = filledImage(HXS_DT_FLOAT, 16, 16, c.start);
        EXPECT_EQ(HX_getCalibratedLuminImage(dataset.get(), c.to, &image, QString::fromLatin1(c.from),
                                             QStringLiteral("Load Images")),
                  c.status)
            << c.name;
        // The tolerance scales with the expected value, as the rows span 12.5 to about 2.9e13.
        EXPECT_NEAR(at(image, 7, 9), c.expected, std::fabs(c.expected) * 1e-6) << c.name;
        // At (0, 0) the reference is 50 instead of 1000, so the quotient differs from the expected
        // value there and is merely required to be finite.
        EXPECT_TRUE(std::isfinite(at(image, 0, 0))) << c.name;
    }
}

// Radiant efficiency depends on the excitation wavelength, so the pixel value shows which
// wavelength was taken from the filter text.
TEST(IntensityCalibration, ExcitationWavelength_Table_PhotonEnergy)
{
    struct Case {
        const char* filter;
        double nm;
        bool warning;
    };
    // A plain number is used as it stands and known names map to a wavelength. The lookup minds
    // case: "gfp" is not recognised as GFP and falls back to 600 nm with a warning.
    const Case cases[] = {{"640", 640, false}, {"GFP bkg", 425, false}, {"Cy5.5", 640, false}, {"gfp", 600, true}};
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        // The ND factor's key contains the filter name. Without an entry for the filter under test
        // the conversion would stop with status 31 before any wavelength mattered.
        auto dataset = calibrationDataset(folder, {}, {QStringLiteral("ND factor for %1=10").arg(c.filter)});
        (*dataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION]->addKeyValue(QStringLiteral("Excitation filter"),
                                                                                         QString::fromLatin1(c.filter));
        // Cleared after loading, so that a warning found below comes from this conversion.
        folder.log().clear();
        CILImage image = filledImage(HXS_DT_FLOAT, 16, 16, 1000);
        ASSERT_EQ(HX_getCalibratedLuminImage(dataset.get(), "Radiant Efficiency", &image, QStringLiteral("counts"),
                                             QString()),
                  0)
            << c.filter;
        // For 640 nm the divisor is about 3.11e-13 and for 600 nm about 3.32e-13, so a wrong
        // wavelength shows far outside the relative 1e-6.
        EXPECT_NEAR(at(image, 4, 4), Radiance / Reference / photonEnergy(c.nm), 1e-6 * Radiance / Reference / photonEnergy(c.nm))
            << c.filter;
        EXPECT_EQ(folder.log().contains(QStringLiteral("Unable to obtain center excitation wavelength. Defaulting to 600nm"), 2),
                  c.warning)
            << c.filter;
    }
}

// In normalised trans-fluorescence a weak reference pixel would blow up the quotient, so such
// pixels are set to 0 in the result while the others get the plain ratio.
TEST(IntensityCalibration, NormalisedTransFluorescence_MaskedBelowMinimalCounts)
{
    AcquisitionFolder folder;
    // Spots recorded as 0 and 0 make the dataset trans-fluorescent but still divided by the
    // reference; the rows with 1 and 1 above divide by the excitation power instead.
    auto dataset = calibrationDataset(folder, {"FL x-spot=0", "FL y-spot=0"}, {});
    // Without this precondition the mask would not apply and the zero expected below would have no
    // meaning.
    ASSERT_TRUE(dataset->isTransFluorescentDataset());
    CILImage image = filledImage(HXS_DT_FLOAT, 16, 16, 1000);
    ASSERT_EQ(HX_getCalibratedLuminImage(dataset.get(), "efficiency", &image, QStringLiteral("counts"), QString()), 0);
    EXPECT_FLOAT_EQ(at(image, 0, 0), 0.0f); // reference 50 < 99
    // A reference pixel of 1000 passes the limit and gives 2.5e8 / 2e7 = 12.5.
    EXPECT_NEAR(at(image, 5, 5), Radiance / Reference, 1e-6);
}

// Pixels and recorded unit have to change together. If one moved without the other, the next
// conversion would start from the wrong unit and scale the image twice or not at all.
TEST(IntensityCalibration, RecordedUnit_WrittenOnlyAfterSuccess)
{
    AcquisitionFolder folder;
    auto dataset = calibrationDataset(folder, {}, {});
    // The image and section pointers are taken once and read after each step, so the test also
    // relies on the calibration changing these objects in place.
    CILImage* working = dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    CPLSection* lumin = (*dataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION];
    // No unit is recorded yet, so the image counts as being in counts and 1000 becomes 2.5e8.
    ASSERT_EQ(doImageIntensityCalibration(dataset.get(), "Radiance (Photons)"), 0);
    EXPECT_EQ((*lumin)[QStringLiteral("Intensity Calibration")], QStringLiteral("Radiance (Photons)"));
    EXPECT_EQ(HX_getCurrentCalibType(HXS_IMAGE_LUMINESCENT, dataset.get()), QStringLiteral("Radiance (Photons)"));
    EXPECT_NEAR(at(*working, 3, 3), Radiance, Radiance * 1e-6);

    // Efficiency fails on an ND factor of 0: image and unit stay as they were.
    (*dataset->getClickInfo())[PLConstants::CAMERAINFO_SECTION_KEY]->addKeyValue(QStringLiteral("ND factor for GFP"),
                                                                                 QStringLiteral("0"));
    // The ND factor is needed for the reference, so the step from radiance to efficiency fails
    // before either the pixels or the entry are touched.
    EXPECT_EQ(doImageIntensityCalibration(dataset.get(), "efficiency"), 31);
    EXPECT_EQ((*lumin)[QStringLiteral("Intensity Calibration")], QStringLiteral("Radiance (Photons)"));
    EXPECT_NEAR(at(*working, 3, 3), Radiance, Radiance * 1e-6);

    // The calibrated copy a caller asks for starts from the recorded unit.
    CILImage copy;
    // The copy must be read as radiance to come back to 1000. If counts were assumed, nothing
    // would be converted and it would hold 2.5e8.
    ASSERT_EQ(dataset->getCalibratedLuminImage(HXS_UNIT_COUNTS, &copy, QStringLiteral("test")), 0);
    EXPECT_NEAR(at(copy, 3, 3), 1000.0, 1e-3);
    // A null dataset has its own status here, unlike the 16 of the reference function.
    EXPECT_EQ(doImageIntensityCalibration(nullptr, "counts"), 24);
}

// Goes through the building blocks of the conversion one by one: the key text, the raw
// coefficient, the factor per count and the same factor with the emission filter included.
TEST(IntensityCalibration, Values_Table_KeysCoefficientsAndRatios)
{
    AcquisitionFolder folder;
    auto dataset = calibrationDataset(folder, {}, {});
    QString key;
    // The key must match the camera entry letter for letter, so the number format matters. 12.02
    // is rounded but keeps its decimal as 12.0, 12.004 is taken as a whole number and written 12,
    // and 6.5 stays as it is.
    HX_getIntensityCalibrationKeyFromFNumAndFOV(QStringLiteral("2.8"), 12.02, key);
    EXPECT_EQ(key, QStringLiteral("Coef C-ccd at FOV 12.0, f2.8"));
    HX_getIntensityCalibrationKeyFromFNumAndFOV(QStringLiteral("2"), 12.004, key);
    EXPECT_EQ(key, QStringLiteral("Coef C-ccd at FOV 12, f2"));
    HX_getIntensityCalibrationKeyFromFNumAndFOV(QStringLiteral("1"), 6.5, key);
    EXPECT_EQ(key, QStringLiteral("Coef C-ccd at FOV 6.5, f1"));

    double binning = 0;
    // Returns the coefficient itself, not yet divided by exposure and binning; 0 means that the
    // image cannot be calibrated.
    EXPECT_DOUBLE_EQ(HX_CanCalibrateIntensity(HXS_IMAGE_LUMINESCENT, dataset.get()), 3200000.0);
    // 3200000 / (2 s x 4 x 4) = 1e5, still without the emission filter. The binning used is handed
    // back through the pointer, which may be null as in the call for counts below.
    EXPECT_DOUBLE_EQ(HX_getImageIntensityCalibrationValue(HXS_IMAGE_LUMINESCENT, dataset.get(), "Radiance (Photons)",
                                                          &binning),
                     1e5);
    EXPECT_DOUBLE_EQ(binning, 4.0);
    EXPECT_DOUBLE_EQ(HX_getImageIntensityCalibrationValue(HXS_IMAGE_LUMINESCENT, dataset.get(), "Counts", nullptr), 1.0);
    // Units that differ only in case are the same unit, so the ratio is 1.
    EXPECT_DOUBLE_EQ(HX_getIntensityCalibrationRatio(HXS_IMAGE_LUMINESCENT, dataset.get(), QStringLiteral("counts"),
                                                     QStringLiteral("Counts")),
                     1.0);
    // Dividing by the filter factor gives 1e5 / 0.4 = 250000 per count, which is what turns 1000
    // counts into 2.5e8. The opposite direction must be the exact reciprocal, 4e-6, or a round
    // trip would drift.
    EXPECT_DOUBLE_EQ(HX_CalibrateIntensityWithFilterTrans(HXS_IMAGE_LUMINESCENT, dataset.get(), QStringLiteral("counts"),
                                                          QStringLiteral("Radiance (Photons)")),
                     1e5 / 0.4);
    EXPECT_DOUBLE_EQ(HX_CalibrateIntensityWithFilterTrans(HXS_IMAGE_LUMINESCENT, dataset.get(),
                                                          QStringLiteral("Radiance (Photons)"), QStringLiteral("counts")),
                     0.4 / 1e5);

    // A record with an exposure but no coefficient names what it looked for.
    (*dataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION]->setValue(QStringLiteral("Field of View"),
                                                                                 QStringLiteral("12"));
    folder.log().clear();
    // The field of view is now 12 and the camera section has a coefficient for 12.5 only. The
    // lookup does not fall back to a neighbouring value.
    EXPECT_DOUBLE_EQ(HX_CanCalibrateIntensity(HXS_IMAGE_LUMINESCENT, dataset.get()), 0.0);
    EXPECT_TRUE(folder.log().contains(QStringLiteral("Unable to find Coef C-ccd for FOV 12 f/2"), 2));
    (*dataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION]->setValue(
        QStringLiteral("Luminescent Exposure (Seconds)"), QStringLiteral("0"));
    folder.log().clear();
    // With an exposure of 0 the answer is 0 again but nothing is logged, although the coefficient
    // for 12 is still absent: an image without an exposure is no case for the coefficient warning.
    EXPECT_DOUBLE_EQ(HX_CanCalibrateIntensity(HXS_IMAGE_LUMINESCENT, dataset.get()), 0.0);
    EXPECT_TRUE(folder.log().entries().isEmpty());
}

// The ratio depends on the target unit: 1 / 300 takes the gain out on the way to radiance, 300
// puts it back for counts, and efficiency gets a neutral 1. The unit text is compared without
// case.
TEST(IntensityCalibration, EmGainRatio_Table)
{
    AcquisitionFolder folder;
    auto dataset = calibrationDataset(folder, {"EM Gain=5"}, {"EM Gain 5 Value=300"});
    EXPECT_DOUBLE_EQ(HX_getEMGainCalibrationRatio(dataset.get(), QStringLiteral("radiance (photons)")), 1.0 / 300);
    EXPECT_DOUBLE_EQ(HX_getEMGainCalibrationRatio(dataset.get(), QStringLiteral("COUNTS")), 300.0);
    EXPECT_DOUBLE_EQ(HX_getEMGainCalibrationRatio(dataset.get(), QStringLiteral("efficiency")), 1.0);
}

TEST(IntensityCalibration, FilterFactors_Table)
{
    struct Case {
        const char* name;
        QStringList lumin;
        QStringList camera;
        double transmission; // the filter factor: transmission x response
        double response;
        double nd;
    };
    // The Filter entry decides here even though the section also holds "Emission filter=600": the
    // third row gives 0.7, not the 0.4 of filter 600. OPEN counts as full transmission whatever
    // its entry says. With the zoom lens enabled the ND factor comes from the zoom key, so 20 is
    // used and the default 10 ignored.
    const Case cases[] = {
        {"OPEN reads no entry", {"Filter=OPEN"}, {"Spectral Imaging Filter OPEN=1, 2, 0.3, 0.3"}, 1.0, 1.0, 10},
        {"entry recorded with nm", {"Filter=620"}, {"Spectral Imaging Filter 620nm=1, 2, 0.8, 0.5"}, 0.4, 0.5, 10},
        {"three numbers: response 1", {"Filter=620"}, {"Spectral Imaging Filter 620=1, 2, 0.7"}, 0.7, 1.0, 10},
        {"zoom lens: the zoom ND factor", {"Zoom Enabled=Yes"}, {"ND factor for FOV Z GFP=20"}, 0.4, 0.5, 20},
        {"ND text that is not a number reads 0", {}, {"ND factor for GFP=n/a"}, 0.4, 0.5, 0},
    };
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        auto dataset = calibrationDataset(folder, c.lumin, c.camera);
        EXPECT_DOUBLE_EQ(HX_getFilterTransmission(dataset.get()), c.transmission) << c.name;
        EXPECT_DOUBLE_EQ(HX_GetSpectralResponse(dataset.get()), c.response) << c.name;
        EXPECT_DOUBLE_EQ(HX_getNDFilterValueForEfficiencyCalcs(dataset.get()), c.nd) << c.name;
    }
    // A null dataset gives a factor that changes nothing when multiplied.
    EXPECT_DOUBLE_EQ(HX_getFilterTransmission(nullptr), 1.0);
    // -1 keeps a null dataset apart from the 0 that an unreadable ND text gives.
    EXPECT_DOUBLE_EQ(HX_getNDFilterValueForEfficiencyCalcs(nullptr), -1.0);
}

// A dataset without a calibration coefficient cannot be calibrated: the working image keeps its
// counts and the record keeps saying counts, whatever unit is asked for.
TEST(IntensityCalibration, NoCoefficient_UnitRefusedAndNotRecorded)
{
    AcquisitionFolder folder;
    // This text makes calibrationDataset leave out the coefficient entry.
    auto dataset = calibrationDataset(folder, {}, {QStringLiteral("no coefficient")});
    CPLSection* lumin = (*dataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION];
    // One dataset serves all three units. Each refusal must leave it in counts, otherwise the next
    // unit would start from a different state.
    for (const char* unit : {"Radiance (Photons)", "Radiant Efficiency", "efficiency"}) {
        EXPECT_EQ(doImageIntensityCalibration(dataset.get(), unit), 30) << unit;
        EXPECT_EQ(HX_getCurrentCalibType(HXS_IMAGE_LUMINESCENT, dataset.get()), QStringLiteral("counts")) << unit;
        EXPECT_FLOAT_EQ(at(*dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT), 3, 3), 1000.0f) << unit;
    }
    // Asking for the unit the image is already in needs no coefficient, so it succeeds and the
    // unit is written to the record.
    EXPECT_EQ(doImageIntensityCalibration(dataset.get(), "counts"), 0);
    EXPECT_EQ((*lumin)[QStringLiteral("Intensity Calibration")], QStringLiteral("counts"));
    // The dataset's calibrated copy for a preview or an analysis is refused alike: the copy keeps
    // its counts, and the log says why.
    CILImage copy;
    folder.log().clear();
    // The status is 30, yet the copy has been filled: a caller that ignores the status gets
    // counts, not an empty image.
    EXPECT_EQ(dataset->getCalibratedLuminImage(HXS_UNIT_RADIANCE, &copy, QStringLiteral("Preview")), 30);
    EXPECT_FLOAT_EQ(at(copy, 3, 3), 1000.0f);
    EXPECT_TRUE(folder.log().contains(QStringLiteral("Unable to find Coef C-ccd for FOV 12.5 f/2"), 2));
    // The message carries the click number, so the log tells which image stayed uncalibrated.
    EXPECT_TRUE(folder.log().contains(QStringLiteral("The luminescent image of %1 has no intensity calibration coefficient; "
                                                     "it stays in counts.")
                                          .arg(dataset->getClickNumber()),
                                      3));
}
