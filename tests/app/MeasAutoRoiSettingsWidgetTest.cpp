// The automatic measurement-ROI settings: the record shown and handed back, the ranges of the
// controls, and the request for new automatic ROIs after a change while "Preview" is checked.

#include "measconfig/MeasAutoRoiSettingsWidget.h"

#include "AppTestSupport.h"

#include "hxcore/plugin/HXSSliderSpinCombo.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QSignalSpy>
#include <QSlider>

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
