// Measuring a dataset's ROIs into records: worked numbers in counts, radiance and efficiency,
// grid cells, background subtraction, mirror normalisation, kinetic frames with their times and
// backgrounds, cancelling, and the process-wide store of records.

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxtoolkit/process/CHXProcess.h"

#include "CorrectionDatasetFixture.h"
#include "RoiTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimer>

#include <cmath>

using namespace roitest;

namespace {

// Four pi to ten decimals. The expected total flux is the total times this and the pixel area. The
// rounding error of about 4e-11 grows to about 4e-7 in the counts test, where it is multiplied by
// 16000 x 0.6103515625 = 9765.625, so it stays inside the tolerance of 1e-6 used there.
constexpr double kFourPi = 12.5663706144;

// The records outlive a single test, because they sit in one manager shared by the whole process.
// A test should therefore use a click number of its own, or close the click when it ends, as the
// kinetic tests do: they share KM1.
CRoiMeasurementManager* store()
{
    return CRoiMeasurementManager::getRoiMeasurementManager();
}

// The lookup takes two steps: the display row found by click number and ROI name holds only an
// index, and the record itself sits at that position in a second list. The result is null when
// there is no row, when the index is out of range, or when the slot has been emptied, so check it
// before use.
CRoiMeasurementInfo* recordOf(CHXSDataset& d, const QString& strName)
{
    CMeasurementInfoForDisplay* pRow = store()->findMeasInfoForId(d.getClickNumber(), strName);
    return pRow ? store()->getRoiMeasInfoList().value(pRow->m_iRoiMeasurementListIndex, nullptr) : nullptr;
}

// A 16 x 16 luminescent image of 1000 counts at binning 4 whose radiance is 2.5e8 per pixel
// (coefficient 3.2e6, exposure 2 s, filter factor 0.8 x 0.5), with a photograph.
std::unique_ptr<CHXSDataset> calibratedDataset(corrtest::AcquisitionFolder& folder, const QStringList& camera = {},
                                               const QString& strEmission = QStringLiteral("600"))
{
    // The numbers in the headers fix the radiance: 1000 x 3.2e6 / (2 s x 0.4 x 4 x 4) = 2.5e8.
    // Changing the exposure, the binning, the filter factors or the coefficient changes the
    // expected values of the radiance test too.
    folder.image(HXS_IMAGE_PHOTOGRAPHIC, corrtest::filledImage(HXS_DT_UINT16, 16, 16, 3000),
                 {"Binning Factor=4", "Field of View=12.5"});
    folder.image(HXS_IMAGE_LUMINESCENT, corrtest::filledImage(HXS_DT_UINT16, 16, 16, 1000),
                 {"Binning Factor=4", "f Number=2", "Field of View=12.5", "Luminescent Exposure (Seconds)=2",
                  "Emission filter=" + strEmission, "Excitation filter=GFP"});
    // The coefficient's key names field of view 12.5 and f2, the values the luminescent header
    // above carries, and the filter row is named after emission filter 600. Callers append further
    // camera rows, such as the mirror reflectance, through the last list.
    folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"),
                   QStringList{"Spectral Imaging Filter 600=1, 2, 0.8, 0.5", "Coef C-ccd at FOV 12.5, f2=3200000"} + camera);
    auto d = folder.load();
    // The registry gets a plain pointer while the returned unique_ptr stays the owner. A test
    // therefore has to call removeDataset before its pointer goes out of scope, or the registry
    // would be left with a dangling entry.
    CHXSDataset::addDataset(d.get());
    return d;
}

// An ROI covering the image pixels [x0, x0 + n) x [y0, y0 + n) of a 16-pixel-wide image.
CROIBase* pixelSquare(CROIManager* m, long lType, int x0, int y0, int n)
{
    // ROI coordinates span 362 units over the 16 pixels, 22.625 units a pixel, and y runs upwards,
    // while image rows run downwards. For x0 = 2, y0 = 2, n = 4 the centre pixel position 4 gives
    // x = 90.5 and y = 362 - 90.5 = 271.5, with sides of 90.5.
    const double k = 362.0 / 16;
    return drawROI(m, lType, (x0 + n / 2.0) * k, 362 - (y0 + n / 2.0) * k, n * k, n * k);
}

// Overwrites an n x n block of the working luminescent image and leaves the other pixels as they
// are. The block must lie inside the image, since nothing here clips it.
void setWorking(CHXSDataset& d, int x0, int y0, int n, double value)
{
    CILImage* p = d.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    // The row goes first in setValue, so y is passed before x. Swapping them would go unnoticed
    // for blocks on the diagonal, such as the one at (12, 12).
    for (int y = y0; y < y0 + n; ++y)
        for (int x = x0; x < x0 + n; ++x)
            p->setValue(static_cast<long>(y), static_cast<long>(x), value);
    // The image statistics are refreshed once after the loop, so that they describe the new pixels
    // and not the old ones.
    p->RefreshImageStats();
}

// A measurement ROI over pixels [2, 6) of 1000 counts whose background ROI lies over pixels
// [12, 16) of 200 counts, and a 2 x 2 mirror ROI at (6, 10).
struct BackgroundAndMirror {
    // Sets up pixels and ROIs in one go for the first measurement and for the repeated one. The
    // struct owns nothing: its pointers refer to ROIs kept by the dataset's manager, so it must
    // not be used after the dataset is gone.
    explicit BackgroundAndMirror(CHXSDataset& d)
    {
        CROIManager* m = d.roiManager();
        // The whole image is filled first and the darker patch second; the other way round the
        // patch would be overwritten and the background would read 1000, leaving a corrected mean
        // of 0 instead of 800.
        setWorking(d, 0, 0, 16, 1000);
        setWorking(d, 12, 12, 4, 200);
        pROI = pixelSquare(m, kMeasRect, 2, 2, 4);
        pBkg = pixelSquare(m, kBkgRect, 12, 12, 4);
        // The association is made by click number and background name, not by pointer, so the
        // background ROI has to exist and have its name before this call.
        m->setBkgAssociation(pROI, d.getClickNumber(), pBkg->getROIName());
        pMirror = pixelSquare(m, kMirrorRect, 6, 10, 2);
    }
    CROIBase* pROI = nullptr;
    CROIBase* pBkg = nullptr;
    CROIBase* pMirror = nullptr;
};

} // namespace

TEST(RoiMeasurement, Counts_WorkedNumbersAndMeasuredText)
{
    corrtest::AcquisitionFolder folder(QStringLiteral("MEAS1"));
    auto d = calibratedDataset(folder);
    CROIBase* p = pixelSquare(d->roiManager(), kMeasRect, 6, 6, 4);
    ASSERT_EQ(d->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
    CRoiMeasurementInfo* r = recordOf(*d, QStringLiteral("ROI 1"));
    ASSERT_NE(r, nullptr);
    // The side of a binned pixel is 12.5 / 16 = 0.78125, so the area A is 0.6103515625. It enters
    // the flux: 16000 x 12.566 x 0.61035 is about 122718.
    const double A = std::pow(12.5 / 16, 2);
    EXPECT_EQ(r->m_sStats.nPixels, 16u);
    EXPECT_DOUBLE_EQ(r->m_sStats.dMean, 1000);
    EXPECT_DOUBLE_EQ(r->m_sStats.dTotal, 16000);
    EXPECT_NEAR(r->m_sStats.dTotalFlux, 16000 * kFourPi * A, 1e-6);
    // The area is counted in unbinned pixels: 16 binned pixels, each standing for 4 x 4, give 256.
    // The position and width below use the same scale, so the centre at binned pixel 8 is recorded
    // as 32 and the width of 4 as 16.
    EXPECT_DOUBLE_EQ(r->m_sStats.dArea, 16 * 16);
    EXPECT_EQ(r->m_sStats.eUnit, 0);
    EXPECT_DOUBLE_EQ(r->m_dXc, 8 * 4);
    EXPECT_DOUBLE_EQ(r->m_dWidth, 4 * 4);
    EXPECT_DOUBLE_EQ(r->m_dCmPerPixel, 12.5 / 16 / 4);
    EXPECT_EQ(r->m_strSubjectID, QStringLiteral("N/A"));
    EXPECT_EQ(r->m_strShape, QStringLiteral("Square"));
    // With no statistic chosen, the text on the ROI is the total, 16000, in exponent form with
    // three decimals.
    EXPECT_EQ(p->getMeasuredString(), QStringLiteral("1.600e+04"));
    EXPECT_FALSE(p->isROIDirty());
    // A clean ROI is not measured again.
    const int nRecords = store()->getRoiMeasInfoList().size();
    // The first measurement cleared the dirty flag, so this call succeeds without adding anything.
    // Comparing the length of the record list shows that no second record was made.
    EXPECT_EQ(d->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
    EXPECT_EQ(store()->getRoiMeasInfoList().size(), nRecords);
    CHXSDataset::removeDataset(d.get());
}

TEST(RoiMeasurement, RadianceAndEfficiency_DerivedTotals)
{
    corrtest::AcquisitionFolder folder(QStringLiteral("MEAS2"));
    auto d = calibratedDataset(folder);
    pixelSquare(d->roiManager(), kMeasRect, 2, 2, 4);
    // In radiance the total goes back to counts through the calibration ratio and the filter.
    ASSERT_EQ(doImageIntensityCalibration(d.get(), "Radiance (Photons)"), HXS_NO_PROBLEM);
    // The calibration changes the pixel values, and the unit is then set on the dataset
    // separately. The record takes its unit from there, as the check of eUnit below shows.
    d->setUnit(HXS_UNIT_RADIANCE);
    ASSERT_EQ(d->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
    CRoiMeasurementInfo* r = recordOf(*d, QStringLiteral("ROI 1"));
    ASSERT_NE(r, nullptr);
    const double A = std::pow(12.5 / 16, 2);
    EXPECT_NEAR(r->m_sStats.dMean, 2.5e8, 1.0);
    // Although the mean is now 2.5e8, the total is still the 16 x 1000 counts from before the
    // calibration. The flux, by contrast, is built from the radiance: 16 x 2.5e8 x 12.566 x
    // 0.61035, about 3.07e10.
    EXPECT_NEAR(r->m_sStats.dTotal, 16000, 1e-6);
    EXPECT_NEAR(r->m_sStats.dTotalFlux, 16 * 2.5e8 * kFourPi * A, 1.0);
    EXPECT_EQ(r->m_sStats.eUnit, HXS_UNIT_RADIANCE);
    // In efficiency the total is pixels x pixel area x mean.
    d->setUnit(HXS_UNIT_EFFICIENCY);
    // A clean ROI would be skipped and keep its radiance record, so the measurement is invalidated
    // first. The null pointer names no particular ROI, and the cast picks the overload that takes
    // an ROI pointer.
    d->roiManager()->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
    ASSERT_EQ(d->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
    // Fetched again because a new measurement may leave the row pointing at another record than
    // the one read before.
    r = recordOf(*d, QStringLiteral("ROI 1"));
    // The expected values are derived from the record's own mean, so the check holds whatever the
    // pixels contain: the total is 16 x 0.6103515625 = 9.765625 times the mean, and the flux
    // multiplies by the pixel area once more.
    EXPECT_NEAR(r->m_sStats.dTotal, 16 * A * r->m_sStats.dMean, 1e-3);
    EXPECT_NEAR(r->m_sStats.dTotalFlux, r->m_sStats.dTotal * kFourPi * A, 1e-3);
    CHXSDataset::removeDataset(d.get());
}

TEST(RoiMeasurement, GridBackgroundAndMirror_RecordsCorrected)
{
    corrtest::AcquisitionFolder folder(QStringLiteral("MEAS3"));
    // These two camera rows take precedence over the dataset's built-in reflectance. Together they
    // divide the mirror values by 0.5 x 0.9, which raises 1000 to about 2222.
    auto d = calibratedDataset(folder, {"Mirror Reflectance 600=0.5", "Side View Solid Angle Factor=0.9"});
    CROIManager* m = d->roiManager();
    const BackgroundAndMirror rois(*d);
    CROIBase* pROI = rois.pROI;
    CROIBase* pMirror = rois.pMirror;
    // A 3 x 2 grid over the pixels [0, 6) x [8, 14): record pixels at binning 4.
    auto* pGrid = static_cast<CROIGrid*>(
        addRecord(m, QStringLiteral("ROI 7"), QStringLiteral("ROI Type=Measurement;Shape=3 x 2 Grid;Xc=12;Yc=44;Width=24;"
                                                             "Height=24;cm per pixel=0.1953125;Label=G;")));
    // Divided by binning 4, the record's centre (12, 44) is pixel (3, 11) and its size 24 is 6
    // pixels, which gives the ranges named above. The scale 0.1953125 is 12.5 / 64, the size of an
    // unbinned pixel.
    ASSERT_NE(pGrid, nullptr);
    ASSERT_EQ(d->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);

    CRoiMeasurementInfo* r = recordOf(*d, QStringLiteral("ROI 1"));
    ASSERT_NE(r, nullptr);
    // The background's mean of 200 is taken from the mean once and from the total once per pixel:
    // 1000 - 200 = 800 and 16000 - 16 x 200 = 12800. The text on the ROI shows the corrected total
    // as well.
    EXPECT_DOUBLE_EQ(r->m_sStats.dMean, 800);
    EXPECT_DOUBLE_EQ(r->m_sStats.dTotal, 16000 - 200 * 16);
    EXPECT_DOUBLE_EQ(r->m_sStats.dStdDev, 0);
    EXPECT_EQ(pROI->getMeasuredString(), QStringLiteral("1.280e+04"));
    CRoiMeasurementInfo* rm = recordOf(*d, pMirror->getROIName());
    ASSERT_NE(rm, nullptr);
    // Reflectance and solid-angle factor are single-precision values: 0.5 x 0.9.
    const double dReflectance = 0.5f * 0.9f;
    // The divisor has to be computed in single precision here too. 0.9f is slightly below 0.9, so
    // dividing by a double 0.45 would move the mean by about 6e-5, far more than the tolerance of
    // 1e-9.
    EXPECT_NEAR(rm->m_sStats.dMean, 1000 / dReflectance, 1e-9);
    EXPECT_NEAR(rm->m_sStats.dTotal, 4000 / dReflectance, 1e-9);
    for (int row = 1; row <= 2; ++row)
        for (int col = 1; col <= 3; ++col) {
            // Cells are looked up by the grid's name plus this suffix, with rows and columns
            // counted from 1, while the record's own name starts with the label G. Each cell is 6
            // / 3 = 2 pixels wide and 6 / 2 = 3 high, hence 6 pixels.
            const QString strCell = QStringLiteral(" row %1 col %2").arg(row).arg(col);
            CRoiMeasurementInfo* rc = recordOf(*d, pGrid->getROIName() + strCell);
            ASSERT_NE(rc, nullptr) << strCell.toStdString();
            EXPECT_EQ(rc->m_strROIName, QStringLiteral("G") + strCell);
            EXPECT_EQ(rc->m_sStats.nPixels, 6u);
        }
    EXPECT_FALSE(pGrid->isROIDirty());
    bool bBkg = false, bSub = false;
    store()->getStatusOfBkgAndSubRois(bBkg, bSub);
    EXPECT_TRUE(bBkg);

    // Without camera entries the dataset's built-in reflectance of the filter and the factor 0.9
    // serve; a filter without any reflectance zeroes the values.
    corrtest::AcquisitionFolder plain(QStringLiteral("MEAS4"));
    auto d2 = calibratedDataset(plain);
    CROIBase* pBuiltIn = pixelSquare(d2->roiManager(), kMirrorRect, 6, 6, 2);
    ASSERT_EQ(d2->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
    const float fBuiltIn = d2->getMirrorInfo().mapReflectance.value(QStringLiteral("600"));
    // A filter missing from the map would yield 0, and the expected value below divides by this
    // number, so the test stops here in that case.
    ASSERT_GT(fBuiltIn, 0.0f);
    EXPECT_NEAR(recordOf(*d2, pBuiltIn->getROIName())->m_sStats.dMean, 1000 / double(fBuiltIn * 0.9f), 1e-6);
    corrtest::AcquisitionFolder unknown(QStringLiteral("MEAS5"));
    // Emission filter 999 has a reflectance neither in the camera rows nor built in. The
    // measurement still reports success and makes a record; the zeroed values and the log entry
    // are what tell the caller.
    auto d3 = calibratedDataset(unknown, {}, QStringLiteral("999"));
    CROIBase* pNoReflectance = pixelSquare(d3->roiManager(), kMirrorRect, 6, 6, 2);
    ASSERT_EQ(d3->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
    CRoiMeasurementInfo* rz = recordOf(*d3, pNoReflectance->getROIName());
    ASSERT_NE(rz, nullptr);
    EXPECT_DOUBLE_EQ(rz->m_sStats.dMean, 0);
    EXPECT_DOUBLE_EQ(rz->m_sStats.dTotal, 0);
    EXPECT_TRUE(unknown.log().contains(QStringLiteral("Unable to obtain Reflectivity coefficient."), 2));
    CHXSDataset::removeDataset(d3.get());
    CHXSDataset::removeDataset(d.get());
    CHXSDataset::removeDataset(d2.get());
}

// An ROI that cannot be measured again (moved off the image) keeps the record of its last
// measurement as it was and stays dirty: the background is not subtracted a second time and the
// mirror value is not divided again, however often the measurement is repeated.
TEST(RoiMeasurement, FailedRemeasurement_PreviousRecordsUnchangedAndStillDirty)
{
    corrtest::AcquisitionFolder folder(QStringLiteral("MEAS6"));
    auto d = calibratedDataset(folder, {"Mirror Reflectance 600=0.5", "Side View Solid Angle Factor=0.9"});
    const BackgroundAndMirror rois(*d);
    CROIBase* pROI = rois.pROI;
    CROIBase* pMirror = rois.pMirror;
    ASSERT_EQ(d->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
    const double dReflectance = 0.5f * 0.9f;
    // Both corrections are checked after the good run first. Without that, unchanged values later
    // on would prove nothing.
    ASSERT_DOUBLE_EQ(recordOf(*d, pROI->getROIName())->m_sStats.dMean, 800);
    ASSERT_NEAR(recordOf(*d, pMirror->getROIName())->m_sStats.dMean, 1000 / dReflectance, 1e-9);
    const QString strText = pROI->getMeasuredString();
    const QString strMirrorText = pMirror->getMeasuredString();

    // Both move off the image; the background stays where it was.
    for (CROIBase* p : {pROI, pMirror}) {
        // The move puts both ROIs far outside the image, so they cover no pixel. They are then
        // marked dirty explicitly, because a clean ROI would be skipped and the failure never
        // reached.
        p->moveObject(5000, 5000);
        p->setROIDirty(true);
    }
    // Two runs are made so that an error that builds up would show. Subtracting the background
    // again would turn 800 into 600 and then 400, and dividing the mirror value again would turn
    // 2222 into about 4938.
    for (int nRun = 1; nRun <= 2; ++nRun) {
        SCOPED_TRACE(nRun);
        EXPECT_NE(d->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
        CRoiMeasurementInfo* r = recordOf(*d, pROI->getROIName());
        ASSERT_NE(r, nullptr);
        EXPECT_DOUBLE_EQ(r->m_sStats.dMean, 800);
        EXPECT_DOUBLE_EQ(r->m_sStats.dTotal, 16000 - 200 * 16);
        CRoiMeasurementInfo* rm = recordOf(*d, pMirror->getROIName());
        ASSERT_NE(rm, nullptr);
        EXPECT_NEAR(rm->m_sStats.dMean, 1000 / dReflectance, 1e-9);
        EXPECT_NEAR(rm->m_sStats.dTotal, 4000 / dReflectance, 1e-9);
        // The dirty flag has to survive the failure: it is what makes the next call try these ROIs
        // again. The old texts stay on the ROIs together with the old records.
        EXPECT_TRUE(pROI->isROIDirty());
        EXPECT_TRUE(pMirror->isROIDirty());
        EXPECT_EQ(pROI->getMeasuredString(), strText);
        EXPECT_EQ(pMirror->getMeasuredString(), strMirrorText);
    }
    CHXSDataset::removeDataset(d.get());
}

// The all-records measurement starts every ROI from cleared statistics: an ROI that measures
// nothing never carries the numbers of the ROI measured before it.
TEST(RoiMeasurement, AllRecords_ContourWithoutPoints_NoNumbersOfThePreviousRoi)
{
    corrtest::AcquisitionFolder folder(QStringLiteral("MEAS7"));
    auto d = calibratedDataset(folder);
    CROIManager* m = d->roiManager();
    setWorking(*d, 0, 0, 16, 1000);
    // This ROI comes first and leaves recognisable numbers behind, a mean of 1000 over 16 pixels,
    // which the checks at the end look for in the contour's record.
    CROIBase* pFirst = pixelSquare(m, kMeasRect, 2, 2, 4);
    // A contour without any point: the measurement leaves the statistics as they were.
    CROIContour contour;
    contour.setObjectType(kMeasContour);
    contour.setROIName("ROI 9");
    ASSERT_TRUE(m->createROI(&contour));
    // The name is read from the manager's newest entry and not from the local contour, which only
    // served as the pattern for createROI.
    CROIBase* pEmpty = m->getROIObjectList().last();
    d->MeasureROIAndMakeAllMeasROIRecords(true, HXS_COLUMN_IMAGE_NUMBER, nullptr, QString());
    CRoiMeasurementInfo* r = recordOf(*d, pFirst->getROIName());
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->m_sStats.dMean, 1000);
    CRoiMeasurementInfo* rEmpty = recordOf(*d, pEmpty->getROIName());
    // A record for the contour is optional. If there is one, it must not show the mean or the
    // pixel count of the ROI measured before it.
    if (rEmpty) {
        EXPECT_NE(rEmpty->m_sStats.dMean, 1000);
        EXPECT_NE(rEmpty->m_sStats.nPixels, 16u);
    }
    CHXSDataset::removeDataset(d.get());
}

TEST(RoiMeasurement, AcquisitionDatesAndNumberFormat)
{
    // The input 2082844800 corresponds to the start of 1970, and 86400 more gives the next day.
    // Smaller values and text that is not a number end up at that same start. The text needs 19
    // characters plus the terminator, so size 20 is enough and size 19 is refused with status 18.
    struct Case {
        const char* seconds;
        int size;
        int status;
        const char* text;
    } cases[] = {
        {"2082844800", 20, 0, "01/01/1970 00:00:00"},
        {"1000", 20, 0, "01/01/1970 00:00:00"},
        {"abc", 32, 0, "01/01/1970 00:00:00"},
        {"2082931200", 20, 0, "01/02/1970 00:00:00"},
        {"2082844800", 19, 18, ""},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so that the refused call, which must write nothing, compares equal
        // to the empty text.
        char buffer[32] = {0};
        EXPECT_EQ(HX_AcquisitionSecToDate(c.seconds, buffer, c.size, false), c.status) << c.seconds;
        EXPECT_STREQ(buffer, c.text);
    }
    EXPECT_EQ(HX_AcquisitionSecToDate(nullptr, nullptr, 20, false), HXS_NO_PROBLEM);
    // The mantissa is rounded to three decimals, so 1234567 becomes 1.235e+06, and a negative zero
    // is shown without its sign.
    struct Format {
        double value;
        const char* text;
    } formats[] = {{1234567, "1.235e+06"}, {-0.0, "0.000e+00"}, {-12.5, "-1.250e+01"}, {0.00042, "4.200e-04"}};
    for (const Format& f : formats) {
        QString s;
        CRoiMeasurementManager::formatExpDisplay(f.value, s);
        EXPECT_EQ(s, QString::fromLatin1(f.text));
    }
}

TEST(RoiMeasurement, Store_MergedRowsTombstonesAndRemovedROIs)
{
    CRoiMeasurementManager* s = store();
    // The order matters: adding the record yields its position, and the display row can only be
    // filled in once that position is known. Both objects are allocated here and handed to the
    // store, so the test does not delete them.
    auto addRow = [s](const char* click, const char* name, int* pIndex) {
        auto* pRecord = new CRoiMeasurementInfo;
        int n = -1;
        s->addRoiMeasurementInfo(pRecord, &n);
        auto* pRow = new CMeasurementInfoForDisplay;
        pRow->m_strClickNumber = QString::fromLatin1(click);
        pRow->m_strROIName = QString::fromLatin1(name);
        pRow->m_iRoiMeasurementListIndex = n;
        s->addMeasurementRecord(pRow, true);
        if (pIndex)
            *pIndex = n;
        return pRecord;
    };
    int nFirst = -1, nSecond = -1, nOther = -1;
    addRow("ST1", "ROI 1", &nFirst);
    // Same click and same ROI as the row before, apart from letter case. The existing row is kept
    // and now points to the second record, while the first record stays in the list with no row
    // referring to it.
    addRow("st1", "roi 1", &nSecond);
    addRow("ST2", "ROI 1", &nOther);
    addRow("ST1", "ROI 2 row 1 col 1", nullptr);
    CMeasurementInfoForDisplay* pRow = s->findMeasInfoForId(QStringLiteral("St1"), QStringLiteral("ROI 1"));
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->m_iRoiMeasurementListIndex, nSecond);
    // Deleting ROI 1 of ST1 keeps the grid's cells while ROI 2 remains.
    QStringList lstLeft{QStringLiteral("ROI 2")};
    const QString strClick = QStringLiteral("ST1");
    // The list names the ROIs that remain, not the ones deleted. A cell such as \"ROI 2 row 1 col
    // 1\" survives because its grid, ROI 2, is in the list.
    s->updateMeasInfoOnRoiDelete(&lstLeft, &strClick);
    EXPECT_EQ(s->findMeasInfoForId(QStringLiteral("ST1"), QStringLiteral("ROI 1")), nullptr);
    EXPECT_NE(s->findMeasInfoForId(QStringLiteral("ST1"), QStringLiteral("ROI 2 row 1 col 1")), nullptr);
    // Closing a click frees its records in place; the other click's positions still hold.
    s->onDatasetClose(QStringLiteral("st1"));
    EXPECT_EQ(s->findMeasInfoForId(QStringLiteral("ST1"), QStringLiteral("ROI 2 row 1 col 1")), nullptr);
    CMeasurementInfoForDisplay* pOther = s->findMeasInfoForId(QStringLiteral("ST2"), QStringLiteral("ROI 1"));
    ASSERT_NE(pOther, nullptr);
    EXPECT_EQ(pOther->m_iRoiMeasurementListIndex, nOther);
    // Rows refer to records by position. Emptying a slot instead of removing it keeps nOther
    // valid; shortening the list would make the row of ST2 point to another record.
    EXPECT_NE(s->getRoiMeasInfoList().value(nOther), nullptr);
    // This is the record replaced by the merged row. No row pointed to it when the click was
    // closed, so it is still there and can be deleted directly.
    CRoiMeasurementInfo* pDropped = s->getRoiMeasInfoList().value(nFirst);
    ASSERT_NE(pDropped, nullptr);
    EXPECT_EQ(s->deleteRoiMeasurementInfo(pDropped), 0);
    EXPECT_EQ(s->getRoiMeasInfoList().value(nFirst), nullptr);
    // The pointer is no longer in the list, so the second call changes nothing and answers 31
    // instead of 0.
    EXPECT_EQ(s->deleteRoiMeasurementInfo(pDropped), 31);
    // Click records: created once, found ignoring case.
    int nIndex = -1;
    // With the create flag false an unknown click gives null and leaves the store as it is; with
    // true the record is made on first request and found again afterwards.
    EXPECT_EQ(s->getClickRecordForClickNo(QStringLiteral("ST9"), false, nullptr), nullptr);
    CClickInfoRecForMeasurement* pClick = s->getClickRecordForClickNo(QStringLiteral("ST9"), true, &nIndex);
    EXPECT_EQ(s->getClickRecordForClickNo(QStringLiteral("st9"), true, nullptr), pClick);
    s->onDatasetClose(QStringLiteral("ST2"));
    s->onDatasetClose(QStringLiteral("ST9"));
}

namespace {

// A registered kinetic dataset with three frames of 12 x 10 pixels. A constructor cannot use
// gtest's fatal assertions, so the load status is kept in a member, and a test has to check it
// before doing anything else.
struct KineticFixture {
    KineticFixture()
    {
        const QString path = hxtest::writeKineticFile(dir.filePath(QStringLiteral("KM.dcm")), strClick, 12, 10, 3);
        status = d.loadDataset(path, nullptr, false, false);
        d.setDatasetType(HXS_DATASET_DICOM);
        d.setKineticDurationSpan(1, 3);
        auto* pSection = new CPLSection(PLConstants::KINETICINFO_SECTION_KEY, QString());
        // Frame times count from this saved start, so the first frame of the file is timed as
        // frame 10, at 0.33 s, and not at 0.
        pSection->addKeyValue(QStringLiteral("Saved Start Frame"), QStringLiteral("10"));
        d.getClickInfo()->addSection(pSection);
        // The info is changed in a local copy and has to be set again to take effect. Both frame
        // counters start at 0, so a measurement of the shown frame refers to the first one.
        SKineticDataInfo info = d.getKineticDataInfo();
        info.iCurrentLuminFrame = 0;
        info.iCurrentFrame = 0;
        d.setKineticDataInfo(info);
        // The registry holds the address of a member, so the destructor must take it out again
        // before the dataset is destroyed.
        CHXSDataset::addDataset(&d);
    }
    ~KineticFixture() { CHXSDataset::removeDataset(&d); }
    // An ROI over the image pixels [x0, x0 + w) x [y0, y0 + h) of the 12-pixel-wide frames.
    CROIBase* pixels(long lType, int x0, int y0, int w, int h)
    {
        const double k = 362.0 / 12;
        return drawROI(d.roiManager(), lType, (x0 + w / 2.0) * k, 362 - (y0 + h / 2.0) * k, w * k, h * k);
    }
    // Declared before the dataset on purpose or not, the order counts: members are destroyed in
    // reverse, so the dataset goes first and the folder with its file is deleted afterwards.
    QTemporaryDir dir;
    QString strClick = QStringLiteral("KM1");
    CHXSDataset d;
    ESTATUS status = HXS_NO_PROBLEM;
};

} // namespace

TEST(RoiKineticMeasurement, AllFrames_TimesValuesAndBackgroundPerFrame)
{
    KineticFixture k;
    ASSERT_EQ(k.status, HXS_NO_PROBLEM);
    CROIBase* pROI = k.pixels(kMeasRect, 0, 0, 7, 2);
    CROIBase* pBkg = k.pixels(kBkgRect, 0, 5, 7, 2);
    k.d.roiManager()->setBkgAssociation(pROI, k.d.getClickNumber(), pBkg->getROIName());
    QMap<QString, QMap<double, CRoiMeasurementInfo*>> results;
    // Only the measurement ROI is named, yet the results also contain its background, because the
    // association brings it in. The results are keyed by click number, \" , \" and ROI name, and
    // within that by time in seconds.
    ASSERT_EQ(k.d.MeasureKineticROIAndMakeMeasRecords({pROI->getROIName()}, HXS_MEASURE_ALL_FRAMES, QString(), &results,
                                                      HXS_UPDATE_CLICK_ALWAYS),
              HXS_NO_PROBLEM);
    const QMap<double, CRoiMeasurementInfo*> frames = results.value(k.strClick + QStringLiteral(" , ROI 1"));
    const QMap<double, CRoiMeasurementInfo*> bkg = results.value(k.strClick + QStringLiteral(" , BKG 1"));
    ASSERT_EQ(frames.size(), 3);
    ASSERT_EQ(bkg.size(), 3);
    // Times: 33 ms per frame, saved start frame 10.
    EXPECT_EQ(frames.keys(), (QList<double>{33 * 10 / 1000.0, 33 * 11 / 1000.0, 33 * 12 / 1000.0}));
    EXPECT_DOUBLE_EQ(frames.lastKey(), 0.396);
    // Each frame is 100 x (f + 1) plus a pattern repeated every 7 pixels, the same in every
    // frame: the background of each frame takes the frame's level away.
    double dFirst = 0;
    // Both ROIs are 7 pixels wide, one full period of the pattern, so the level cancels and the
    // same small remainder is left in each frame. The background alone follows the level: about
    // 103, 203 and 303.
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        const double dMean = it.value()->m_sStats.dMean;
        if (it == frames.cbegin())
            dFirst = dMean;
        EXPECT_NEAR(dMean, dFirst, 1e-9);
        EXPECT_LT(std::fabs(dMean), 7);
        EXPECT_NEAR(bkg.value(it.key())->m_sStats.dMean, 100.0 * (std::distance(frames.cbegin(), it) + 1) + 3, 4);
    }
    // The manager's kinetic table holds one row per frame of each measured ROI.
    int nRows = 0;
    // The store is shared by the process, so the rows are filtered by click number and ROI name
    // before they are counted.
    for (CMeasurementInfoForDisplay* pRow : store()->getKineticMeasurementInfoListForDisplay())
        if (pRow->m_strClickNumber == k.strClick && pRow->m_strROIName == QStringLiteral("ROI 1"))
            ++nRows;
    EXPECT_EQ(nRows, 3);
    EXPECT_FALSE(pROI->isROIDirty());
    EXPECT_FALSE(k.d.isKineticMeasurementInProcess());
    store()->onDatasetClose(k.strClick);
}

// A kinetic ROI that fails on a later measurement keeps the background-subtracted values of its
// last one in the caller's results: the background is not subtracted again, and it stays dirty.
TEST(RoiKineticMeasurement, FailedRemeasurement_ResultsUnchangedAndStillDirty)
{
    KineticFixture k;
    ASSERT_EQ(k.status, HXS_NO_PROBLEM);
    CROIBase* pROI = k.pixels(kMeasRect, 0, 0, 7, 2);
    CROIBase* pBkg = k.pixels(kBkgRect, 0, 5, 7, 2);
    k.d.roiManager()->setBkgAssociation(pROI, k.d.getClickNumber(), pBkg->getROIName());
    const QStringList lstNames{pBkg->getROIName(), pROI->getROIName()};
    QMap<QString, QMap<double, CRoiMeasurementInfo*>> results;
    ASSERT_EQ(k.d.MeasureKineticROIAndMakeMeasRecords(lstNames, HXS_MEASURE_ALL_FRAMES, QString(), &results,
                                                      HXS_UPDATE_CLICK_ALWAYS),
              HXS_NO_PROBLEM);
    const QString strKey = k.strClick + QStringLiteral(" , ROI 1");
    // The means are copied as plain numbers. The results hold pointers to records, and a later run
    // that altered those records in place would otherwise change the reference values too.
    QMap<double, double> before;
    for (auto it = results.value(strKey).cbegin(); it != results.value(strKey).cend(); ++it)
        before.insert(it.key(), it.value()->m_sStats.dMean);
    ASSERT_EQ(before.size(), 3);

    // Only the measurement ROI leaves the image. The background can still be measured, which is
    // just the situation in which it could be subtracted a second time from old values.
    pROI->moveObject(5000, 5000);
    for (int nRun = 1; nRun <= 2; ++nRun) {
        SCOPED_TRACE(nRun);
        // Both flags are set in each run, since a successful measurement of the background clears
        // its flag and it would be skipped the next time.
        pROI->setROIDirty(true);
        pBkg->setROIDirty(true);
        EXPECT_NE(k.d.MeasureKineticROIAndMakeMeasRecords(lstNames, HXS_MEASURE_ALL_FRAMES, QString(), &results,
                                                          HXS_UPDATE_CLICK_ALWAYS),
                  HXS_NO_PROBLEM);
        const QMap<double, CRoiMeasurementInfo*> frames = results.value(strKey);
        ASSERT_EQ(frames.size(), 3);
        for (auto it = frames.cbegin(); it != frames.cend(); ++it)
            EXPECT_DOUBLE_EQ(it.value()->m_sStats.dMean, before.value(it.key())) << it.key();
        EXPECT_TRUE(pROI->isROIDirty());
    }
    store()->onDatasetClose(k.strClick);
}

TEST(RoiKineticMeasurement, CancelUnknownUnitAndEmptyList)
{
    KineticFixture k;
    ASSERT_EQ(k.status, HXS_NO_PROBLEM);
    CROIBase* pROI = k.pixels(kMeasRect, 2, 2, 4, 4);
    // An empty list of names and an unknown unit are refused with different status codes, and in
    // both calls the results pointer may be null.
    EXPECT_EQ(k.d.MeasureKineticROIAndMakeMeasRecords({}, HXS_MEASURE_ALL_FRAMES, QString(), nullptr,
                                                      HXS_UPDATE_CLICK_ALWAYS),
              HXS_NOT_SUPPORTED);
    EXPECT_EQ(k.d.MeasureKineticROIAndMakeMeasRecords({pROI->getROIName()}, HXS_MEASURE_ALL_FRAMES,
                                                      QStringLiteral("Lumens"), nullptr, HXS_UPDATE_CLICK_ALWAYS),
              HXS_INVALID_ARGUMENT);
    // The user cancels before the first frame is measured.
    ProgressBarScope progress;
    bool bBusySeen = false;
    // The timer can only fire while the measurement itself processes events, so the callback runs
    // inside the call below. It notes that the process is busy and then asks it to stop; bBusySeen
    // would stay false if no events were processed.
    QTimer::singleShot(0, [&]() {
        bBusySeen = k.d.isKineticMeasurementInProcess();
        k.d.abortKineticROIMeasurementProcess();
    });
    QMap<QString, QMap<double, CRoiMeasurementInfo*>> results;
    EXPECT_EQ(k.d.MeasureKineticROIAndMakeMeasRecords({pROI->getROIName()}, HXS_MEASURE_ALL_FRAMES, QString(),
                                                      &results, HXS_UPDATE_CLICK_ALWAYS),
              HXS_PROCESS_ABORTED);
    EXPECT_TRUE(bBusySeen);
    // An aborted run has to clean up in three places: the dataset's own state, the busy flag of
    // the correction tool and the process-wide register. The ROI stays dirty because it has no
    // complete measurement.
    EXPECT_FALSE(k.d.isKineticMeasurementInProcess());
    EXPECT_FALSE(k.d.getToolInfo()->getCorrection()->bKineticBusy);
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_KINETIC_ROI));
    EXPECT_TRUE(pROI->isROIDirty());
    // The frame shown, refreshed: one record and the ROI's measured text.
    EXPECT_EQ(k.d.MeasureKineticROIAndMakeMeasRecords({pROI->getROIName()}, HXS_MEASURE_REFRESH_FRAME, QString(),
                                                      &results, HXS_UPDATE_CLICK_ALWAYS),
              HXS_NO_PROBLEM);
    EXPECT_EQ(results.value(k.strClick + QStringLiteral(" , ROI 1")).size(), 1);
    EXPECT_FALSE(pROI->getMeasuredString().isEmpty());
    store()->onDatasetClose(k.strClick);
}

// ROIs made from a user ROI file and from kinetic ROI records that store "_none_" for their
// subject and background hold no association; measured through every frame of a kinetic
// acquisition, their records give "_none_" for both again, as the ROI records and the properties
// window do, while an ROI whose record names a background gives that background's name.
TEST(RoiKineticMeasurement, RoisFromRecordsWithoutAssociations_RecordsGiveNone)
{
    KineticFixture k;
    ASSERT_EQ(k.status, HXS_NO_PROBLEM);
    // Records in the frames' pixels.
    const QString strScale = QStringLiteral("cm per pixel=%1;").arg(k.d.getCmPerPixel(), 0, 'g', 17);
    const QString strNone = QStringLiteral("Subject ROI=_none_;Bkg ROI=_none_;");
    auto* pKinetic = new CPLSection(PLConstants::KINROI_SECTION_KEY, QString());
    for (int f = 0; f < 3; ++f)
        pKinetic->addKeyValue(QStringLiteral("ROI 3 Frame%1").arg(f),
                              strScale + "ROI Type=Measurement;Shape=Square;Xc=6;Yc=5;Width=4;Height=4;FracPeak=0.5;"
                                  + strNone + "Label=ROI 3;");
    // The section has to be in the analyzed click info before loadKineticROIData runs, as that
    // call makes the ROI from it. The three frame rows become one ROI, \"ROI 3\".
    k.d.getAnalyzedClickInfo()->addSection(pKinetic);
    k.d.roiManager()->loadKineticROIData();
    const QString strFile = k.dir.filePath(QStringLiteral("rois.txt"));
    QString strText = QStringLiteral("*** User Input:\t(User Profile)\r\nUser ID:\tEVE\r\n\r\n*** ROIs:\t\r\n");
    strText += "BKG 1:\t" + strScale + "ROI Type=Average Bkg;Shape=Square;Xc=3.5;Yc=6;Width=7;Height=2;" + strNone + "\r\n";
    strText += "ROI 1:\t" + strScale + "ROI Type=Measurement;Shape=Square;Xc=3.5;Yc=1;Width=7;Height=2;" + strNone + "\r\n";
    strText += "ROI 2:\t" + strScale + "ROI Type=Measurement;Shape=Circle;Xc=9;Yc=3;Width=4;Height=4;"
               "Subject ROI=_none_;Bkg ROI=BKG 1;\r\n";
    hxtest::writeFile(strFile, strText.toLatin1());
    ASSERT_EQ(k.d.loadRoisFromFile(strFile), HXS_NO_PROBLEM);
    CROIManager* m = k.d.roiManager();
    // Three ROIs come from the file and one from the kinetic records, so loading the file must not
    // drop the kinetic ROI that was already there.
    ASSERT_EQ(m->roiCount(), 4);
    ASSERT_TRUE(m->getKineticROIObjectList().contains(QStringLiteral("ROI 3")));

    const struct {
        const char* roi;
        const char* bkg;
    } rois[] = {{"BKG 1", "_none_"}, {"ROI 1", "_none_"}, {"ROI 2", "BKG 1"}, {"ROI 3", "_none_"}};
    QStringList lstNames;
    for (const auto& r : rois) {
        CROIBase* p = nullptr;
        m->getROI(QString::fromLatin1(r.roi), p);
        ASSERT_NE(p, nullptr) << r.roi;
        // On the ROI itself a missing subject is an empty name. The text \"_none_\" belongs to the
        // records only: it is turned into an empty name on loading and written out again on
        // measuring.
        EXPECT_TRUE(p->getSubjectROI()->getROI().isEmpty()) << r.roi;
        lstNames << p->getROIName();
    }
    QMap<QString, QMap<double, CRoiMeasurementInfo*>> results;
    ASSERT_EQ(k.d.MeasureKineticROIAndMakeMeasRecords(lstNames, HXS_MEASURE_ALL_FRAMES, QString(), &results,
                                                      HXS_UPDATE_CLICK_ALWAYS),
              HXS_NO_PROBLEM);
    for (const auto& r : rois) {
        SCOPED_TRACE(r.roi);
        const QMap<double, CRoiMeasurementInfo*> frames = results.value(k.strClick + " , " + r.roi);
        ASSERT_EQ(frames.size(), 3);
        for (const CRoiMeasurementInfo* pRecord : frames) {
            EXPECT_EQ(pRecord->m_strSubjectROI, QStringLiteral("_none_"));
            EXPECT_EQ(pRecord->m_strBkgROI, QString::fromLatin1(r.bkg));
        }
    }
    // The kinetic table reads the same texts: one row per frame of each ROI.
    QMap<QString, int> rows;
    for (CMeasurementInfoForDisplay* pRow : store()->getKineticMeasurementInfoListForDisplay()) {
        // Rows marked for deletion may still be in the table, and other kinetic tests use the same
        // click number, so both conditions are needed to count only the rows of this run.
        if (pRow->m_strClickNumber != k.strClick || pRow->m_bMarkedForDeletion)
            continue;
        SCOPED_TRACE(pRow->m_strROIName.toStdString());
        const CRoiMeasurementInfo* pRecord =
            store()->getKineticRoiMeasInfoList().value(pRow->m_iRoiMeasurementListIndex, nullptr);
        ASSERT_NE(pRecord, nullptr);
        ++rows[pRow->m_strROIName];
        EXPECT_EQ(pRecord->m_strSubjectROI, QStringLiteral("_none_"));
        EXPECT_EQ(pRecord->m_strBkgROI, pRow->m_strROIName == QStringLiteral("ROI 2") ? QStringLiteral("BKG 1")
                                                                                      : QStringLiteral("_none_"));
    }
    // Comparing the whole map also catches rows of an unexpected ROI, which separate checks of the
    // four names would miss.
    EXPECT_EQ(rows, (QMap<QString, int>{{"BKG 1", 3}, {"ROI 1", 3}, {"ROI 2", 3}, {"ROI 3", 3}}));
    store()->onDatasetClose(k.strClick);
}

// The text an ROI shows after Measure is the statistic the user chose in the general settings
// for the dataset's unit ("Count", "Photon"), letter case ignored; any other choice shows the
// total (the total flux in radiance).
TEST(RoiMeasurement, MeasuredText_TheUsersChosenStatistic)
{
    ActiveUser tag(QStringLiteral("TAG"));
    // The test keeps this pointer after handing the section to the user, and later changes the
    // choice through it, so the section must stay in place for the rest of the test.
    auto* pGeneral = new CPLSection(QStringLiteral("General User Setting"), QString());
    pGeneral->addKeyValue(QStringLiteral("Count"), QString());
    pGeneral->addKeyValue(QStringLiteral("Photon"), QString());
    tag.user().addCustomSettingsSection(pGeneral);

    corrtest::AcquisitionFolder folder(QStringLiteral("MEAS9"));
    auto d = calibratedDataset(folder);
    setWorking(*d, 0, 0, 16, 1000);
    // One bright pixel inside the ROI separates the maximum from the mean: (15 x 1000 + 5000) / 16
    // = 1250, with a total of 20000.
    setWorking(*d, 2, 2, 1, 5000);
    CROIBase* p = pixelSquare(d->roiManager(), kMeasRect, 2, 2, 4);
    auto textOf = [](double v) {
        QString s;
        CRoiMeasurementManager::formatExpDisplay(v, s);
        return s;
    };
    // Fifteen pixels lie 250 below the mean and one lies 3750 above it. The squares add up to
    // 15000000, and dividing by 16 - 1 = 15 gives a standard deviation of 1000.
    const double dStdDev = std::sqrt((15 * 250.0 * 250.0 + 3750.0 * 3750.0) / 15.0);
    struct Case {
        const char* choice;
        double expected;
    } counts[] = {{"Max Count", 5000},           {"average count", 1250}, {"Min Count", 1000},
                  {"Stdev Count", dStdDev},      {"Total Count", 20000},  {"Max Radiance", 20000}};
    for (const Case& c : counts) {
        pGeneral->setValue(QStringLiteral("Count"), QString::fromLatin1(c.choice));
        // Changing the setting does not by itself make the ROI dirty here, so the flag is set to
        // have the text written anew.
        p->setROIDirty(true);
        ASSERT_EQ(d->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM) << c.choice;
        EXPECT_EQ(p->getMeasuredString(), textOf(c.expected)) << c.choice;
    }

    // In radiance the "Photon" choice decides, and anything unknown shows the total flux.
    ASSERT_EQ(doImageIntensityCalibration(d.get(), "Radiance (Photons)"), HXS_NO_PROBLEM);
    d->setUnit(HXS_UNIT_RADIANCE);
    // The count choice is left at a valid value on purpose for the comparison: if it were still
    // consulted in radiance, the second case would show the maximum instead of the total flux.
    pGeneral->setValue(QStringLiteral("Count"), QStringLiteral("Max Count"));
    for (const char* pszChoice : {"MAX RADIANCE", "Max Count"}) {
        pGeneral->setValue(QStringLiteral("Photon"), QString::fromLatin1(pszChoice));
        p->setROIDirty(true);
        ASSERT_EQ(d->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
        CRoiMeasurementInfo* r = recordOf(*d, p->getROIName());
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->m_sStats.eUnit, HXS_UNIT_RADIANCE);
        // Wrapping the pointer in a QByteArray compares the characters; comparing the two pointers
        // would depend on where the literals are stored.
        const bool bMax = QByteArray(pszChoice) == "MAX RADIANCE";
        EXPECT_EQ(p->getMeasuredString(), textOf(bMax ? r->m_sStats.dMax : r->m_sStats.dTotalFlux)) << pszChoice;
        EXPECT_GT(r->m_sStats.dMax, 5000.0) << "radiance, not counts";
    }
    // The plots' acquisition columns are empty without a multi-view angle or without a record.
    EXPECT_TRUE(d->getROIMeasData(d->getClickNumber(), HXS_COLUMN_DATE_TIME).isEmpty());
    EXPECT_TRUE(d->getROIMeasData(QStringLiteral("NO SUCH CLICK"), HXS_COLUMN_MULTIVIEW_ANGLE).isEmpty());

    CHXSDataset::removeDataset(d.get());
}

// The acquisition attributes that Measure takes into the click record, from a record whose every
// row ends in a '#' comment: the user's own texts (display, series, experiment, label, comment and
// the analysis comment) keep their comment, every other value is read without it, and the date
// comes from the seconds before the comment.
TEST(RoiMeasurement, ClickRecord_CommentedRows_Table_CommentsKeptOnlyOnTheUsersTexts)
{
    const QString strClick = QStringLiteral("MEAS10");
    corrtest::AcquisitionFolder folder(strClick);
    folder.section(QStringLiteral("ClickNumber"), QString(), {QStringLiteral("Sequence ID=SEQ7 # the series")});
    folder.image(HXS_IMAGE_LUMINESCENT, corrtest::filledImage(HXS_DT_UINT16, 16, 16, 1000),
                 {"Binning Factor=1 # none", "Field of View=12.5 # cm", "f Number=2 # open",
                  "Luminescent Exposure (Seconds)=2 # s", "Emission filter=600 # nm",
                  "Excitation filter=GFP # blue", "Fluorescence level string=High # lamp",
                  "Acquisition Seconds=3786825600 # noon"});
    folder.section(PLConstants::USERINPUT_SECTION_KEY, QString(),
                   {"User ID=ABC # the operator", "Display=Phantom # view", "Series=S1 # first",
                    "Experiment=E2 # pilot", "Label=Mouse 3 # left ear", "Comment=dorsal # shaved"});
    folder.section(PLConstants::ANALYSISUSERINPUT_SECTION_KEY, QString(), {"Analysis Comment=checked # twice"});
    // Written straight into the acquisition folder, and before load, because the label set is read
    // from this file when the dataset is opened.
    hxtest::writeFile(folder.folder() + QStringLiteral("/AnalyzedClickInfo.txt"),
                      "*** User Label Name Set:\tHelvix Universal # set\n"
                      "Experiment:\tEXP1 # the study\nAnimal Number:\t7 # cage\n\n");
    auto d = folder.load();
    CHXSDataset::addDataset(d.get());
    pixelSquare(d->roiManager(), kMeasRect, 6, 6, 4);
    ASSERT_EQ(d->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
    // The create flag is false, so the record found here can only have been made by the
    // measurement above and not by the lookup.
    CClickInfoRecForMeasurement* c = store()->getClickRecordForClickNo(strClick, false, nullptr);
    ASSERT_NE(c, nullptr);

    // The difference is 1703980800 seconds. The expected text is computed in local time and not
    // written out, so the check holds in whatever time zone the test runs.
    const QString strDate = QDateTime::fromSecsSinceEpoch(3786825600LL - 2082844800LL, Qt::LocalTime)
                                .toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    const struct {
        const char* row;
        QString value;
        QString expected;
    } rows[] = {
        {"User ID", c->m_strUserID, QStringLiteral("ABC")},
        {"Sequence ID", c->m_strSequence, QStringLiteral("SEQ7")},
        {"Excitation filter", c->m_strExcitationFilter, QStringLiteral("GFP")},
        {"Fluorescence level string", c->m_strFluorescenceLevel, QStringLiteral("High")},
        {"Emission filter", c->m_strFilter, QStringLiteral("600")},
        {"Acquisition Seconds", c->m_strDateTime, strDate},
        {"label set name", c->m_strLabelSet, QStringLiteral("Helvix Universal")},
        {"label Experiment", c->m_mapLabels.value(QStringLiteral("experiment")), QStringLiteral("EXP1")},
        {"label Animal Number", c->m_mapLabels.value(QStringLiteral("animal number")), QStringLiteral("7")},
        {"Display", c->m_strDisplay, QStringLiteral("Phantom # view")},
        {"Series", c->m_strSeries, QStringLiteral("S1 # first")},
        {"Experiment", c->m_strExperiment, QStringLiteral("E2 # pilot")},
        {"Label", c->m_strLabel, QStringLiteral("Mouse 3 # left ear")},
        {"Comment", c->m_strComment, QStringLiteral("dorsal # shaved")},
        {"Analysis Comment", c->m_strAnalysisComment, QStringLiteral("checked # twice")},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.value.toStdString(), r.expected.toStdString()) << r.row;
    // The labels are stored under lower-case names. Only the two label rows count; the name of the
    // set is kept in its own field and must not appear in the map.
    EXPECT_EQ(c->m_mapLabels.size(), 2);
    EXPECT_DOUBLE_EQ(c->m_dAcquisitionSeconds, 3786825600.0);
    EXPECT_DOUBLE_EQ(c->m_dExposure, 2.0);
    EXPECT_DOUBLE_EQ(c->m_dFieldOfView, 12.5);
    CHXSDataset::removeDataset(d.get());
    store()->onDatasetClose(strClick);
}
