// Kinetic datasets: the frame frequency, the accumulated image of the frames shown and its range,
// and the colour range of the summed span.

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/dataset/HXSDataset.h"

#include "DatasetFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// A loaded four-frame dataset, made anew for each case so that sums and corrections don't carry
// over. The folder is declared before the dataset and so is removed after it. A constructor can't
// use ASSERT, so the load status is kept for the test to check.
struct KineticDataset {
    KineticDataset()
    {
        const QString path = hxtest::writeKineticFile(dir.filePath(QStringLiteral("KA.dcm")), QStringLiteral("KA"), 12, 10, 4);
        status = d.loadDataset(path, nullptr, false, false);
        d.setDatasetType(HXS_DATASET_DICOM);
    }
    QTemporaryDir dir;
    CHXSDataset d;
    ESTATUS status = HXS_NO_PROBLEM;
};

} // namespace

// Each stored pair holds the maximum of the sum first and the minimum per frame second. The
// display takes the maximum as it is but multiplies the minimum by the frames summed: with pair 0
// and three frames, 900 and 3 * 50 = 150.
TEST(DatasetKinetic, Accumulation_ThreeFramesSummedWithRangeFromStoredPairs)
{
    struct Case {
        const char* name;
        bool bBackground;
        int nFLState;
        double dMin;
        double dMax;
    } cases[] = {
        {"no background: pair 0", false, 0, 3 * 50.0, 900.0},
        {"background: pair 1 for both ends", true, 0, 3 * 40.0, 800.0},
        {"fluorescent background only: minimum from pair 1, maximum from pair 0", false, 1, 3 * 40.0, 900.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KineticDataset k;
        ASSERT_EQ(k.status, HXS_NO_PROBLEM);
        CHXSDataset& d = k.d;
        SCorrections* pCorr = d.getToolInfo()->getCorrection();
        pCorr->bBackground = c.bBackground;
        pCorr->nFLBkgState = c.nFLState;
        d.getToolInfo()->getImageAdjust()->bAutoScale = true;
        d.setKineticDurationSpan(1, 3);
        // This is a copy, so the ranges set in it count only after setKineticDataInfo.
        SKineticDataInfo info = d.getKineticDataInfo();
        info.sAccumRange[0] = qMakePair(900.0, 50.0);
        info.sAccumRange[1] = qMakePair(800.0, 40.0);
        d.setKineticDataInfo(info);
        // Accumulation has to be on before the first frame is displayed, or that frame would be
        // missing from the sum.
        d.setAccumulationMode(true);
        for (int frame = 1; frame <= 3; ++frame)
            d.displayKineticFrame(frame);
        EXPECT_EQ(d.totalFramesAccumulated(), 3);
        CILImage* pWorking = d.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        ASSERT_NE(pWorking, nullptr);
        EXPECT_EQ(pWorking->getDataType(), HXS_DT_DOUBLE);
        double v = 0;
        pWorking->getValue(0, 0, v);
        EXPECT_DOUBLE_EQ(v, 100.0 + 200.0 + 300.0);
        EXPECT_DOUBLE_EQ(pWorking->getPalette()->getDisplayMin(), c.dMin);
        EXPECT_DOUBLE_EQ(pWorking->getPalette()->getDisplayMax(), c.dMax);
        // Redisplaying without a new frame leaves the sum alone.
        d.updateAccumulatedImage(false);
        EXPECT_EQ(d.totalFramesAccumulated(), 3);
        // A reset drops the image as well as the count, so a pointer from getAccumulatedImage must
        // not be kept across it.
        d.resetAccumulatedData();
        EXPECT_EQ(d.getAccumulatedImage(), nullptr);
        EXPECT_EQ(d.totalFramesAccumulated(), 0);
    }
}

TEST(DatasetKinetic, AccumColorSettings_DisplayMaximumAndPerFrameMinimum)
{
    KineticDataset k;
    ASSERT_EQ(k.status, HXS_NO_PROBLEM);
    k.d.setKineticDurationSpan(1, 4);
    k.d.calculateAccumColorSettings();
    const SKineticDataInfo info = k.d.getKineticDataInfo();
    EXPECT_FALSE(info.bAccumColorsStale);

    CILImage sum, corrected;
    // The same span is summed again here, so that the stored pairs can be compared with a range
    // measured independently of calculateAccumColorSettings.
    ASSERT_EQ(k.d.generateAccumulatedImage(&sum, &corrected, true), 4);
    double v = 0;
    sum.getValue(0, 0, v);
    EXPECT_DOUBLE_EQ(v, 100.0 + 200.0 + 300.0 + 400.0);
    double dMin = 0, dMax = 0;
    ASSERT_EQ(HX_LuminImageMinMax(&sum, &dMin, &dMax, QStringLiteral("counts"), 1.0, 65000.0, 512), HXS_NO_PROBLEM);
    EXPECT_DOUBLE_EQ(info.sAccumRange[0].first, dMax);
    // The minimum is stored per frame, so that a display of fewer frames can scale it: a sum with
    // minimum 1000 over 4 frames stores 250, and two frames then start at 500.
    EXPECT_DOUBLE_EQ(info.sAccumRange[0].second, dMin / 4);
    // Without background images the corrected sum is the sum.
    EXPECT_DOUBLE_EQ(info.sAccumRange[1].first, dMax);
}

// The result is the time per frame in milliseconds, whatever the name says: an exposure of 0.05 s
// gives 50, and "40" in the record is returned unchanged. A missing key or text that is no number
// gives 33.
TEST(DatasetKinetic, FrameFrequency_FromKineticInfoOrExposure)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        int nExpected;
    } cases[] = {
        {"Kinetic Info", "Frame Frequency", "40", 40},
        {"Kinetic Info", "Other", "1", 33},
        {"luminescent image", "Luminescent Exposure (Seconds)", "0.05", 50},
        {"luminescent image", "Luminescent Exposure (Seconds)", "fast", 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        KineticDataset k;
        ASSERT_EQ(k.status, HXS_NO_PROBLEM);
        CPLClickInfo* pRecord = k.d.getClickInfo();
        if (QString::fromLatin1(c.section) == QLatin1String("Kinetic Info")) {
            auto* pSection = new CPLSection(QStringLiteral("Kinetic Info"), QString());
            pSection->addKeyValue(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
            pRecord->addSection(pSection);
        } else {
            (*pRecord)[QString::fromLatin1(c.section)]->addKeyValue(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        }
        EXPECT_EQ(k.d.getKineticFrequency(), c.nExpected);
    }
    // A dataset that was never loaded has no frames and counts as being at its end, so a loop that
    // plays until the end stops at once.
    CHXSDataset still;
    EXPECT_EQ(still.getKineticFrequency(), 0);
    EXPECT_TRUE(still.isEndOfKineticStream());
    EXPECT_EQ(still.getTotalKineticFrames(false), 0);
}

// The accumulated image counts only the frames it summed: a span reaching past the file's frames
// adds nothing for the frames that are not there, and the backgrounds are subtracted once per
// summed frame; a background at another binning is resampled to the frames, not left out.
TEST(DatasetKinetic, GenerateAccumulatedImage_SpanPastTheFileAndBackgroundAtAnotherBinning)
{
    KineticDataset k;
    ASSERT_EQ(k.status, HXS_NO_PROBLEM);
    CILImage background;
    ASSERT_TRUE(background.InitWithType(HXS_DT_FLOAT, 6, 5)); // frames are 12 x 10: binned twice as much
    // With a constant background the resampled value is 10 at each pixel, wherever the resampling
    // takes it from; it isn't divided among the smaller pixels.
    background.setConstData(10.0);
    k.d.setAdaptiveFLBkgImage(&background);
    k.d.setKineticDurationSpan(1, 6); // the file holds 4 frames
    CILImage sum, corrected;
    EXPECT_EQ(k.d.generateAccumulatedImage(&sum, &corrected, true), 4);
    for (long x : {0L, 5L, 11L}) {
        double v = 0;
        sum.getValue(9L, x, v);
        // Row comes before column in getValue. At row 9, column 0 the pattern adds (108 % 7) = 3
        // per frame, so the sum is 1000 + 4 * 3 = 1012 and the corrected value 1012 - 40 = 972.
        // Column 11 is the last pixel of the image.
        EXPECT_DOUBLE_EQ(v, 100.0 + 200.0 + 300.0 + 400.0 + 4 * ((9 * 12 + x) % 7)) << x;
        double c = 0;
        corrected.getValue(9L, x, c);
        EXPECT_DOUBLE_EQ(c, v - 4 * 10.0) << x;
    }
}
