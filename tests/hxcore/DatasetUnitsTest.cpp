// Display units and ranges of a dataset: the manual range carried between counts and radiance,
// the clamp towards counts, gray-image brightness, the unit texts and the image-information texts.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxformats/constants/PLConstants.h"

#include "DatasetFixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A loaded luminescent dataset whose camera record calibrates one count as 2.5 radiance units:
// coefficient 40 / (exposure 1 s x binning 4 squared).
struct CalibratedDataset {
    // A constructor cannot hold a gtest ASSERT, so the load result is kept in status and the tests
    // assert on it before they touch images. Automatic and full scaling are switched off and
    // manual scaling on, so that the range set by onChangeImgMinMax is the one carried between
    // units.
    CalibratedDataset()
    {
        hxtest::ClickSpec spec = hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("U1"));
        spec.lstCameraKeys = {{QStringLiteral("Coef C-ccd at FOV 12.5, f1"), QStringLiteral("40")}};
        folder = hxtest::writeClickFolder(dir.path(), spec);
        status = d.loadDataset(folder + QStringLiteral("ClickInfo.txt"), nullptr, false, false);
        SImageAdjust* pAdjust = d.getToolInfo()->getImageAdjust();
        pAdjust->bAutoScale = false;
        pAdjust->bFullScale = false;
        pAdjust->bManualScale = true;
        d.setActiveImage(HXS_IMAGE_WORKING_LUMINESCENT);
    }
    CILPalette* palette() { return d.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)->getPalette(); }
    // The old unit's text has to be read before setUnit: afterwards getUnit() returns the new
    // unit, and updateImageUnits would be told that the range already is in it, leaving nothing to
    // convert from.
    void switchTo(tag_edisplayunit eUnit)
    {
        const QString strPrevious = PLConstants::strIntensityCalibrationValues[d.getUnit()];
        d.setUnit(eUnit);
        d.updateImageUnits(strPrevious);
    }

    // Members are destroyed in reverse order, so with dir declared before d the dataset is gone
    // before its temporary folder is deleted.
    QTemporaryDir dir;
    QString folder;
    CHXSDataset d;
    ESTATUS status = HXS_NO_PROBLEM;
};

} // namespace

TEST(DatasetUnits, ManualRange_CarriedIntoRadianceAndBack)
{
    CalibratedDataset c;
    ASSERT_EQ(c.status, HXS_NO_PROBLEM);
    // In counts, 100 to 5000 at 2.5 radiance units per count becomes 250 to 12500. The way back
    // divides by the same factor and has to give the starting range again.
    c.d.onChangeImgMinMax(100.0, 5000.0);
    c.switchTo(HXS_UNIT_RADIANCE);
    EXPECT_NEAR(c.palette()->getDisplayMin(), 250.0, 1e-6);
    EXPECT_NEAR(c.palette()->getDisplayMax(), 12500.0, 1e-6);
    EXPECT_TRUE(c.d.getToolInfo()->getImageAdjust()->bFloatData);
    c.switchTo(HXS_UNIT_COUNTS);
    EXPECT_NEAR(c.palette()->getDisplayMin(), 100.0, 1e-6);
    EXPECT_NEAR(c.palette()->getDisplayMax(), 5000.0, 1e-6);
}

TEST(DatasetUnits, ManualRangeIntoCounts_EndsClampedToIntegerRange)
{
    CalibratedDataset c;
    ASSERT_EQ(c.status, HXS_NO_PROBLEM);
    c.switchTo(HXS_UNIT_RADIANCE);
    // These numbers are entered in radiance. The lower end gives 100 / 2.5 = 40 counts and is left
    // alone; the upper end gives 7.5e9 / 2.5 = 3e9, more than a 32-bit signed integer holds
    // (2147483647), and is cut to 2147482900.
    c.d.onChangeImgMinMax(100.0, 7.5e9);
    c.switchTo(HXS_UNIT_COUNTS);
    EXPECT_NEAR(c.palette()->getDisplayMin(), 40.0, 1e-6);
    EXPECT_DOUBLE_EQ(c.palette()->getDisplayMax(), 2147482900.0);
}

TEST(DatasetUnits, GrayBrightness_SpanScaledAndRepeatsIgnored)
{
    CalibratedDataset c;
    ASSERT_EQ(c.status, HXS_NO_PROBLEM);
    ASSERT_EQ(c.d.doImageBrightness(HXS_IMAGE_PHOTOGRAPHIC), HXS_NO_PROBLEM);
    const SGrayDisplay* pGray = c.d.getGrayDisplay(HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_TRUE(pGray && pGray->bValid);
    // With a level equal to the minimum the span would be zero, and the three brightness steps
    // below would expect the same top.
    ASSERT_GT(pGray->dLevel, pGray->dMin);
    CILPalette* pPalette = c.d.getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)->getPalette();
    // The bottom of the range stays at dMin and the span above it is scaled by 100 / brightness:
    // 200 halves it, 100 gives it unchanged, 50 doubles it. The expected tops are worked out
    // before the first change, so a level that drifted from step to step would show.
    struct Step {
        int nBrightness;
        double dTop;
    } steps[] = {
        {200, pGray->dMin + (pGray->dLevel - pGray->dMin) / 2.0},
        {100, pGray->dLevel},
        {50, pGray->dMin + (pGray->dLevel - pGray->dMin) * 2.0},
    };
    for (const Step& s : steps) {
        c.d.onChangeImgBrightness(s.nBrightness);
        EXPECT_DOUBLE_EQ(pPalette->getDisplayMin(), pGray->dMin);
        EXPECT_DOUBLE_EQ(pPalette->getDisplayMax(), s.dTop) << s.nBrightness;
    }
    // The same brightness again changes nothing, even after the range was moved by hand.
    c.d.setActiveImage(HXS_IMAGE_PHOTOGRAPHIC);
    c.d.onChangeImgMinMax(1.0, 2.0);
    // The loop above ended with brightness 50, so this call is a repeat. If it were applied again,
    // the top would jump from the hand-set 2.0 back to the doubled span.
    c.d.onChangeImgBrightness(50);
    EXPECT_DOUBLE_EQ(pPalette->getDisplayMax(), 2.0);
    EXPECT_EQ(c.d.onChangeCTLog(true), HXS_WRONG_INFORMATION);
}

// A record without the section counts as plain counts (unit 0), while a section with an unknown
// text gives an empty name and -1. The second half checks which units a loaded dataset offers by
// its kind: a photograph alone has counts but no radiance.
TEST(DatasetUnits, UnitTexts_GraphSectionAndApplicableUnits)
{
    struct Case {
        const char* text; // null: no "Graph Controls" section
        const char* name;
        int nUnit;
    } cases[] = {
        {nullptr, "Counts", 0},
        {"photons", "Radiance (Photons)", 1},
        {"Radiant Efficiency", "Radiant Efficiency", 2},
        {"bogus", "", -1},
    };
    for (const Case& c : cases) {
        CHXSDataset d;
        if (c.text) {
            auto* pGraph = new CPLSection(QStringLiteral("Graph Controls"), QString());
            pGraph->addKeyValue(QStringLiteral("Intensity Calibration"), QString::fromLatin1(c.text));
            d.getClickInfo()->addSection(pGraph);
        }
        // 99 is none of the expected units, so a call that leaves the output untouched fails the
        // comparison.
        int nUnit = 99;
        EXPECT_EQ(d.getUnitFromGraphCtrlSec(&nUnit), QString::fromLatin1(c.name));
        EXPECT_EQ(nUnit, c.nUnit);
    }

    struct KindCase {
        hxtest::DatasetKind kind;
        QStringList units;
    } kinds[] = {
        {hxtest::DatasetKind::LuminescentWithPhoto, {QStringLiteral("Counts"), QStringLiteral("Radiance (Photons)")}},
        {hxtest::DatasetKind::Fluorescent, {QStringLiteral("Counts"), QStringLiteral("Radiance (Photons)")}},
        {hxtest::DatasetKind::PhotoOnly, {QStringLiteral("Counts")}},
    };
    for (const KindCase& k : kinds) {
        QTemporaryDir dir;
        const QString folder = hxtest::writeClickFolder(dir.path(), hxtest::makeClick(k.kind, QStringLiteral("T1")));
        CHXSDataset d;
        ASSERT_EQ(d.loadDataset(folder + QStringLiteral("ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
        EXPECT_EQ(d.getApplicableConvUnits(), k.units);
    }
}

TEST(DatasetUnits, ScaleValues_PositionValueAndUnitTexts)
{
    CHXSDataset d;
    QSignalSpy spy(&d, &CHXSDataset::updateImgInfoPalettePosition);
    SImageAdjust* pAdjust = d.getToolInfo()->getImageAdjust();
    pAdjust->fPixelSize = 0.5f;
    pAdjust->fPixelOffset = 0.25f;

    pAdjust->strPositionUnit = QStringLiteral("Pixels");
    // Pixel positions are cut to whole numbers, 12.7 to 12 and 3.2 to 3, whereas the value is
    // rounded, 41.5 to 42.
    d.scaleValues(12.7f, 3.2f, 41.5f, 0.0f);
    EXPECT_EQ(pAdjust->strPosition, QStringLiteral(" 12, 3 "));
    EXPECT_EQ(pAdjust->strValue, QStringLiteral("42"));
    EXPECT_EQ(pAdjust->strUnit, QStringLiteral("counts"));

    pAdjust->strPositionUnit = QStringLiteral("Cm");
    // In centimeters a position is multiplied by the pixel size and the offset is taken off: 10 x
    // 0.5 - 0.25 = 4.75 and 4 x 0.5 - 0.25 = 1.75.
    d.scaleValues(10.0f, 4.0f, 7.0f, 0.0f);
    EXPECT_EQ(pAdjust->strPosition, QStringLiteral(" 4.750, 1.750 "));

    d.setUnit(HXS_UNIT_RADIANCE);
    // In radiance the position is shown as passed in, without pixel size or offset, although the
    // position unit still is "Cm". The value turns to scientific notation with four decimals,
    // 123456 to 1.2346e5. The signal count of 3 below is one for each scaleValues call.
    d.scaleValues(1.5f, 2.25f, 123456.0f, 0.0f);
    EXPECT_EQ(pAdjust->strPosition, QStringLiteral(" 1.500, 2.250 "));
    EXPECT_EQ(pAdjust->strValue, QStringLiteral("1.2346e5"));
    EXPECT_EQ(pAdjust->strUnit, QStringLiteral("photons/sec/cm²/sr"));
    EXPECT_EQ(spy.count(), 3);
}

TEST(DatasetUnits, AccumulationMode_AutomaticRangeLeavesPaletteAlone)
{
    CalibratedDataset c;
    ASSERT_EQ(c.status, HXS_NO_PROBLEM);
    c.d.onChangeImgMinMax(11.0, 22.0);
    c.d.setAccumulationMode(true);
    // In accumulation mode the call reports success without setting a range, so the status cannot
    // tell the two outcomes apart. The odd range 11 to 22 set above shows whether the palette was
    // touched.
    EXPECT_EQ(c.d.doAutoLuminescentMinMax(false, false), HXS_NO_PROBLEM);
    EXPECT_DOUBLE_EQ(c.palette()->getDisplayMin(), 11.0);
    EXPECT_DOUBLE_EQ(c.palette()->getDisplayMax(), 22.0);
    c.d.setAccumulationMode(false);
    // With the mode off, the range spans the working image's minimum to maximum, although the
    // fixture chose manual scaling.
    EXPECT_EQ(c.d.doAutoLuminescentMinMax(true, false), HXS_NO_PROBLEM);
    CILImage* pWorking = c.d.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    EXPECT_DOUBLE_EQ(c.palette()->getDisplayMin(), pWorking->Min());
    EXPECT_DOUBLE_EQ(c.palette()->getDisplayMax(), pWorking->Max());
}
