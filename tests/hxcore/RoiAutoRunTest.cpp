// The start of an "Auto All" run inside a sequence run: a run the user has already cancelled ends at
// once, for measurement and subject ROIs alike, with the sequence's progress text and no ROI.

#include "hxcore/roi/ROIAuto.h"
#include "hxcore/roi/ROIManager.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include "RoiTestSupport.h"

#include <gtest/gtest.h>

using namespace roitest;

TEST(RoiAutoRun, SequenceRunCancelledBeforeStart_EndsWithoutROIsForBothKinds)
{
    const struct {
        const char* name;
        bool bSubject;
        int nStatus;
    } kCases[] = {{"measurement", false, HXS_NO_PROBLEM}, {"subject", true, HXS_ABORTED_BY_USER}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        ProgressBarScope progress;
        LoadedDataset loaded(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("ARR"), 64);
        ASSERT_EQ(loaded.eStatus, HXS_NO_PROBLEM);
        // The sequence run owns the long process; the user cancels it.
        ASSERT_TRUE(CHXProcess::startLongProcess(10, HXS_LONGPROCESS_AUTO_ROI, true, QString()));
        CHXProcess::abortProcess();
        tagAutoROIInfo settings;
        settings.dThresholdPercent = 50;
        settings.dMinSize = 4;
        settings.dLowerLimitMultiple = 1;
        settings.dColorScaleMin = 0;
        CROIAuto autoROI;
        bool bContinue = true;
        const int nStatus = k.bSubject ? autoROI.createAutoAllSubjectROIs(&loaded.d(), 0x01010002L, &bContinue, true)
                                       : autoROI.createAutoAllMeasROIs(&loaded.d(), &settings, kMeasRect, &bContinue,
                                                                       true, 30);
        EXPECT_EQ(nStatus, k.nStatus);
        EXPECT_FALSE(bContinue);
        EXPECT_EQ(loaded.m()->roiCount(), 0);
        QPointer<CHXSStatusProgressBar> pBar = CHXProcess::getStatusProgressBar();
        ASSERT_FALSE(pBar.isNull());
        EXPECT_EQ(pBar->progressMessage(), QStringLiteral("Auto ROI creation aborted by user... Found 0 ROIs"));
    }
}
