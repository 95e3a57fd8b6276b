// The automatic measurement-ROI settings: the record shown and handed back, the ranges of the
// controls, and the request for new automatic ROIs after a change while "Preview" is checked.

#include "measconfig/MeasAutoRoiSettingsWidget.h"

#include "AppTestSupport.h"

#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QSignalSpy>
#include <QSlider>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>

TEST(MeasAutoRoiSettingsWidget, New_ShowsTheInitialSettingsWithPreviewOn)
{
    MeasAutoROISettingsWidget widget;
    tagAutoROIInfo info;
    info.bReplaceROIs = true; // overwritten
    widget.getMeasROISettings(&info);
    EXPECT_DOUBLE_EQ(info.dThresholdPercent, 50.0);
    EXPECT_DOUBLE_EQ(info.dLowerLimitMultiple, 1.0);
    EXPECT_DOUBLE_EQ(info.dMinSize, 20.0);
    EXPECT_FALSE(info.bReplaceROIs);
    EXPECT_FALSE(info.bUseBkgOffset);
    EXPECT_FALSE(info.bWidgetFlag);
    EXPECT_TRUE(widget.previewCheckBox()->isChecked());
    EXPECT_EQ(widget.thresholdControl()->usageMode(), HXS_USERMODE_PERCENT);
    ASSERT_NE(widget.advancedFrame(), nullptr);
    EXPECT_EQ(widget.advancedFrame()->objectName(), QStringLiteral("m_pAdvFrame"));
    widget.getMeasROISettings(nullptr); // nothing happens
    widget.setMeasROISettings(nullptr);
    // Each box offers the range of the value it edits, so that it never shows a value the
    // setting cannot take (the form's own limits, -99 to 99 for a percentage and up to 10000
    // pixels for a size of at most 99, limit nothing).
    const struct {
        const char* box;
        double dMin;
        double dMax;
    } boxes[] = {{"m_pSpinRoiEdgeValue", 0.0, 100.0}, {"m_pSpinLowerLimit", 0.0, 10.0}, {"m_pSpinMinRoiSize", 1.0, 99.0}};
    for (const auto& b : boxes) {
        auto* pBox = widget.findChild<QDoubleSpinBoxEx*>(QString::fromLatin1(b.box));
        ASSERT_NE(pBox, nullptr) << b.box;
        EXPECT_DOUBLE_EQ(pBox->minimum(), b.dMin) << b.box;
        EXPECT_DOUBLE_EQ(pBox->maximum(), b.dMax) << b.box;
    }
}

TEST(MeasAutoRoiSettingsWidget, SetThenGet_Settings_RoundTripWithinTheRanges)
{
    struct Case {
        double dThreshold, dLower, dMinSize;
        bool bReplace, bOffset, bFlag;
        double dThresholdOut, dLowerOut, dMinSizeOut;
    };
    const Case cases[] = {
        {35.0, 2.5, 40.0, true, false, true, 35.0, 2.5, 40.0},
        {80.0, 0.0, 1.0, false, true, false, 80.0, 0.0, 1.0},
        // Beyond the controls' ranges the nearest allowed value is shown and handed back.
        {150.0, 12.0, 500.0, false, false, false, 100.0, 10.0, 99.0},
        {-5.0, -1.0, 0.0, false, false, false, 0.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dThreshold);
        MeasAutoROISettingsWidget widget;
        QSignalSpy spy(&widget, &MeasAutoROISettingsWidget::computeAutoROI);
        tagAutoROIInfo in;
        in.dThresholdPercent = c.dThreshold;
        in.dLowerLimitMultiple = c.dLower;
        in.dMinSize = c.dMinSize;
        in.bReplaceROIs = c.bReplace;
        in.bUseBkgOffset = c.bOffset;
        in.bWidgetFlag = c.bFlag;
        widget.setMeasROISettings(&in);
        tagAutoROIInfo out;
        widget.getMeasROISettings(&out);
        EXPECT_DOUBLE_EQ(out.dThresholdPercent, c.dThresholdOut);
        EXPECT_DOUBLE_EQ(out.dLowerLimitMultiple, c.dLowerOut);
        EXPECT_DOUBLE_EQ(out.dMinSize, c.dMinSizeOut);
        EXPECT_EQ(out.bReplaceROIs, c.bReplace);
        EXPECT_EQ(out.bUseBkgOffset, c.bOffset);
        EXPECT_EQ(out.bWidgetFlag, c.bFlag);
        EXPECT_EQ(widget.isParamsModified(), c.bFlag);
        // Showing a record is no change of the user: no new ROIs are asked for.
        apptest::waitFor([]() { return false; }, 50);
        EXPECT_EQ(spy.count(), 0);
    }
}

TEST(MeasAutoRoiSettingsWidget, UserChange_WithPreview_AsksOnceForNewRoisAndMarksTheSettings)
{
    MeasAutoROISettingsWidget widget;
    QSignalSpy spy(&widget, &MeasAutoROISettingsWidget::computeAutoROI);
    auto* pMinSize = widget.findChild<QDoubleSpinBoxEx*>(QStringLiteral("m_pSpinMinRoiSize"));
    ASSERT_NE(pMinSize, nullptr);
    pMinSize->setValue(30.0);
    EXPECT_EQ(spy.count(), 0) << "the request leaves the change's own call first";
    ASSERT_TRUE(apptest::waitFor([&]() { return spy.count() > 0; }));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(widget.isParamsModified());
    tagAutoROIInfo out;
    widget.getMeasROISettings(&out);
    EXPECT_TRUE(out.bWidgetFlag);
    EXPECT_DOUBLE_EQ(out.dMinSize, 30.0);

    // The threshold slider asks as well, and the request names the value the slider shows.
    auto* pSlider = widget.findChild<QSlider*>(QStringLiteral("m_pSliderROIEdgeVal"));
    ASSERT_NE(pSlider, nullptr);
    spy.clear();
    widget.thresholdControl()->setFloatValue(70.0f);
    ASSERT_TRUE(apptest::waitFor([&]() { return spy.count() > 0; }));
    widget.getMeasROISettings(&out);
    EXPECT_DOUBLE_EQ(out.dThresholdPercent, 70.0);
}

TEST(MeasAutoRoiSettingsWidget, UserChange_WithoutPreview_AsksForNothing)
{
    MeasAutoROISettingsWidget widget;
    widget.previewCheckBox()->setChecked(false);
    QSignalSpy spy(&widget, &MeasAutoROISettingsWidget::computeAutoROI);
    auto* pLower = widget.findChild<QDoubleSpinBoxEx*>(QStringLiteral("m_pSpinLowerLimit"));
    ASSERT_NE(pLower, nullptr);
    pLower->setValue(3.0);
    apptest::waitFor([]() { return false; }, 50);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(widget.isParamsModified());
    // Checking "Preview" later and asking again runs the request.
    widget.previewCheckBox()->setChecked(true);
    widget.shootCreateAutoROI();
    EXPECT_EQ(spy.count(), 1);
}

namespace {

/// Runs the widget's deferred work (zero-delay requests) for a moment.
void settle(int nMs = 30)
{
    apptest::waitFor([]() { return false; }, nMs);
}

/// A long process of one kind runs on a status bar of its own for the life of the object; at the
/// end it finishes as a process does.
class RunningProcess {
public:
    explicit RunningProcess(int nKind)
        : m_pBefore(CHXProcess::getStatusProgressBar()), m_eKind(static_cast<ELONGPROCESSTYPES>(nKind))
    {
        CHXProcess::setProgressBar(&m_oBar);
        EXPECT_TRUE(CHXProcess::startLongProcess(10, m_eKind, true, QStringLiteral("Stopping")));
    }
    ~RunningProcess()
    {
        CHXProcess::endLongProcess(m_eKind);
        CHXProcess::setProgressBar(m_pBefore.data());
        CHXProcess::setProcessEndingState(0);
    }

private:
    CHXSStatusProgressBar m_oBar;
    QPointer<CHXSStatusProgressBar> m_pBefore;
    ELONGPROCESSTYPES m_eKind;
};

} // namespace

TEST(MeasAutoRoiSettingsWidget, ThresholdSlider_LowerHalfStepsCutToWholePercent)
{
    MeasAutoROISettingsWidget widget;
    QSignalSpy spy(&widget, &MeasAutoROISettingsWidget::computeAutoROI);
    // The lower half of the slider covers 0 to 10 %: position 19 is 3.8 %, kept as 3 %, and the
    // slider goes back to the position of 3 %.
    widget.m_pSliderROIEdgeVal->setValue(19);
    settle();
    tagAutoROIInfo out;
    widget.getMeasROISettings(&out);
    EXPECT_DOUBLE_EQ(out.dThresholdPercent, 3.0);
    EXPECT_EQ(widget.m_pSliderROIEdgeVal->value(), 15);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(widget.isParamsModified());
    // Records beyond the range are clamped.
    tagAutoROIInfo in;
    in.dThresholdPercent = 120.0;
    in.dLowerLimitMultiple = 1.0;
    in.dMinSize = 150.0;
    widget.setMeasROISettings(&in);
    widget.getMeasROISettings(&out);
    EXPECT_DOUBLE_EQ(out.dThresholdPercent, 100.0);
    EXPECT_DOUBLE_EQ(out.dMinSize, 99.0);
}

TEST(MeasAutoRoiSettingsWidget, Controls_WhichOnesAskForNewRois)
{
    struct Case {
        const char* what;
        std::function<void(MeasAutoROISettingsWidget&)> act;
        int requests;
    };
    const Case cases[] = {
        {"Use Bkg Offset", [](MeasAutoROISettingsWidget& w) { w.m_pUseBkgOffsetChkBox->click(); }, 1},
        {"Replace ROIs", [](MeasAutoROISettingsWidget& w) { w.m_pRemoveRoisChkBox->click(); }, 0},
        {"Preview", [](MeasAutoROISettingsWidget& w) { w.m_pAutoPreviewChkBox->click(); }, 0},
        {"lower limit", [](MeasAutoROISettingsWidget& w) { w.m_pSpinLowerLimit->setValue(2.5); }, 1},
        {"Return on the threshold slider",
         [](MeasAutoROISettingsWidget& w) {
             w.show();
             w.m_pSliderROIEdgeVal->setFocus();
             QApplication::setActiveWindow(&w);
             QTest::keyClick(w.m_pSliderROIEdgeVal, Qt::Key_Return);
         },
         1},
        {"Return elsewhere",
         [](MeasAutoROISettingsWidget& w) {
             w.show();
             w.m_pSpinLowerLimit->setFocus();
             QTest::keyClick(&w, Qt::Key_Return);
         },
         0},
        {"held slider, then released",
         [](MeasAutoROISettingsWidget& w) {
             w.m_pSliderMinRoiSize->setSliderDown(true);
             w.m_pSliderMinRoiSize->setSliderPosition(60);
             settle();
             w.m_pSliderMinRoiSize->setSliderDown(false);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeasAutoROISettingsWidget widget;
        QSignalSpy spy(&widget, &MeasAutoROISettingsWidget::computeAutoROI);
        c.act(widget);
        settle();
        EXPECT_EQ(spy.count(), c.requests);
    }
}

TEST(MeasAutoRoiSettingsWidget, RestoreDefaults_AtDefaultsNothingElseResetsAndAsks)
{
    MeasAutoROISettingsWidget widget;
    QSignalSpy spy(&widget, &MeasAutoROISettingsWidget::computeAutoROI);
    widget.m_pResetDefValsBtn->click();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(widget.isParamsModified());

    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "Preview on" : "Preview off");
        widget.m_pAutoPreviewChkBox->setChecked(preview);
        tagAutoROIInfo in;
        in.dThresholdPercent = 30.0;
        in.dLowerLimitMultiple = 4.0;
        in.dMinSize = 50.0;
        in.bReplaceROIs = true;
        widget.setMeasROISettings(&in);
        spy.clear();
        widget.m_pResetDefValsBtn->click();
        EXPECT_EQ(spy.count(), preview ? 1 : 0);
        tagAutoROIInfo out;
        widget.getMeasROISettings(&out);
        EXPECT_DOUBLE_EQ(out.dThresholdPercent, 50.0);
        EXPECT_DOUBLE_EQ(out.dLowerLimitMultiple, 1.0);
        EXPECT_DOUBLE_EQ(out.dMinSize, 20.0);
        EXPECT_FALSE(out.bReplaceROIs);
        EXPECT_TRUE(out.bWidgetFlag);
        EXPECT_EQ(widget.m_pAutoPreviewChkBox->isChecked(), preview);
    }
}

TEST(MeasAutoRoiSettingsWidget, LongProcesses_AutoRoiAbortedOthersWaitedForAcquisitionRefuses)
{
    MeasAutoROISettingsWidget widget;
    QSignalSpy spy(&widget, &MeasAutoROISettingsWidget::computeAutoROI);
    {
        // A movie being recorded is not stopped: the request waits and runs after it.
        RunningProcess movie(HXS_LONGPROCESS_MOVIE_RECORDING);
        widget.m_pSpinLowerLimit->setValue(2.0);
        widget.m_pSpinLowerLimit->setValue(3.0);
        settle(250);
        EXPECT_EQ(spy.count(), 0);
        EXPECT_FALSE(CHXProcess::isProcessAborted());
        EXPECT_TRUE(widget.isRequestPending());
    }
    ASSERT_TRUE(apptest::waitFor([&]() { return spy.count() > 0; }, 2000));
    settle(250);
    EXPECT_EQ(spy.count(), 1) << "one pending request, not one per change";

    {
        // Automatic ROIs still being made from older settings are stopped; the request runs once
        // the stopped work has ended.
        RunningProcess autoRois(HXS_LONGPROCESS_AUTO_ROI);
        spy.clear();
        widget.shootCreateAutoROI();
        EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_AUTO_ROI)) << "aborted";
        settle(250);
        EXPECT_EQ(spy.count(), 0) << "the stopped work is still ending";
    }
    ASSERT_TRUE(apptest::waitFor([&]() { return spy.count() > 0; }, 2000));
    EXPECT_EQ(spy.count(), 1);

    {
        // With Preview off the older automatic ROIs are still stopped; nothing new is asked for.
        widget.m_pAutoPreviewChkBox->setChecked(false);
        RunningProcess autoRois(HXS_LONGPROCESS_AUTO_ROI);
        spy.clear();
        widget.shootCreateAutoROI();
        EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_AUTO_ROI)) << "aborted";
    }
    settle(250);
    EXPECT_EQ(spy.count(), 0);
    widget.m_pAutoPreviewChkBox->setChecked(true);
    settle();
    spy.clear();

    // During an acquisition a change is refused: shown, but neither marked nor asked for.
    tagAutoROIInfo clean;
    clean.dThresholdPercent = 50.0;
    clean.dLowerLimitMultiple = 1.0;
    clean.dMinSize = 20.0;
    widget.setMeasROISettings(&clean);
    apptest::LogCapture log;
    {
        RunningProcess acquisition(4096);
        spy.clear();
        widget.m_pSpinMinRoiSize->setValue(40.0);
        settle();
    }
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(widget.isParamsModified());
    EXPECT_TRUE(log.messages(QStringLiteral("Warning"))
                    .contains(QStringLiteral("Unable to proceed with Auto ROI generation as acquisition is in progress, "
                                             "please try again later.")));
}

TEST(MeasAutoRoiSettingsWidget, SaveLoadToggle_ShowsAndHidesTheGroup)
{
    MeasAutoROISettingsWidget widget;
    widget.show();
    QSignalSpy spy(&widget, &MeasAutoROISettingsWidget::sizeChanged);
    EXPECT_FALSE(widget.m_pSaveLoadGroup->isVisible());
    // The button starts with the built-in down chevrons.
    const QImage down = widget.m_pSaveLoadSettingsBtn->icon().pixmap(10, 10).toImage();
    ASSERT_FALSE(down.isNull()) << "the button has no icon";
    EXPECT_EQ(down.pixelColor(6, 8), QColor(Qt::black)) << "the down arrow's tip";
    EXPECT_EQ(down.pixelColor(4, 3), QColor(Qt::black));
    EXPECT_EQ(down.pixelColor(6, 2).alpha(), 0);
    widget.m_pSaveLoadSettingsBtn->click();
    EXPECT_TRUE(widget.m_pSaveLoadGroup->isVisible());
    const QImage up = widget.m_pSaveLoadSettingsBtn->icon().pixmap(10, 10).toImage();
    EXPECT_NE(down, up);
    EXPECT_EQ(up.pixelColor(6, 3), QColor(Qt::black)) << "the up arrow's tip";
    EXPECT_EQ(up.pixelColor(0, 0).alpha(), 0);
    widget.m_pSaveLoadSettingsBtn->click();
    EXPECT_FALSE(widget.m_pSaveLoadGroup->isVisible());
    EXPECT_EQ(widget.m_pSaveLoadSettingsBtn->icon().pixmap(10, 10).toImage(), down);
    EXPECT_EQ(spy.count(), 2);
}
