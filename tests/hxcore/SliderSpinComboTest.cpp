// The slider-spin combo: mappings of the four usage modes, range clamping, drags and typed values,
// on a real slider and spin box.

#include "hxcore/widgets/HXSSliderSpinCombo.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSlider>

#include <cstring>

namespace {

struct Combo {
    Combo()
        : oSlider(Qt::Horizontal)
    {
        oSpin.setRange(-1e6, 1e6);
        oSpin.setDecimals(0);
        oCombo.setSliderControl(&oSlider);
        oCombo.setSpinBoxControl(&oSpin);
    }
    QSlider oSlider;
    QDoubleSpinBoxEx oSpin;
    CHXSSliderSpinCombo oCombo;
};

} // namespace

TEST(SliderSpinCombo, Construct_Defaults)
{
    CHXSSliderSpinCombo c;
    EXPECT_EQ(c.usageMode(), HXS_USERMODE_INT);
    EXPECT_EQ(c.intMinimum(), 0);
    EXPECT_EQ(c.intMaximum(), 100);
    EXPECT_EQ(c.intValue(), 50);
    EXPECT_FLOAT_EQ(c.floatMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(c.floatMaximum(), 1.0f);
    EXPECT_FLOAT_EQ(c.floatValue(), 0.5f);
    EXPECT_EQ(c.floatDisplayPrecision(), 2);
    EXPECT_FALSE(c.updateView());
}

TEST(SliderSpinCombo, Mappings_TableOfModes)
{
    CHXSSliderSpinCombo percent;
    percent.setPercentRange(0.0f, 100.0f);
    const int positions[] = {50, 25, 75, 100, 0};
    const float values[] = {10.0f, 5.0f, 55.0f, 100.0f, 0.0f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(percent.mapSliderValueToPercentRange(positions[i]), values[i]) << positions[i];
        EXPECT_EQ(percent.mapValuetoSliderRange(values[i], HXS_USERMODE_PERCENT), positions[i]) << values[i];
    }

    CHXSSliderSpinCombo exp;
    exp.setExpRange(0, 500); // the top of the slider is 10000 whatever the maximum
    const int expPositions[] = {0, 1, 2, 3, 100};
    const int expValues[] = {0, 1, 2, 4, 10000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(exp.mapSliderValuetoExpRange(expPositions[i]), expValues[i]) << expPositions[i];
    // Values the logarithm cannot take map to the slider's start.
    EXPECT_EQ(exp.mapValuetoSliderRange(0.0f, HXS_USERMODE_EXP), 0);
    EXPECT_EQ(exp.mapValuetoSliderRange(-3.0f, HXS_USERMODE_EXP), 0);
    exp.setExpRange(0, 10000);
    EXPECT_EQ(exp.mapValuetoSliderRange(10000.0f, HXS_USERMODE_EXP), 100);
    exp.setExpRange(0, 0);
    EXPECT_EQ(exp.mapValuetoSliderRange(5.0f, HXS_USERMODE_EXP), 0);

    CHXSSliderSpinCombo integer;
    integer.setIntRange(0, 10);
    EXPECT_EQ(integer.mapSliderValuetoIntRange(4), 0);
    EXPECT_EQ(integer.mapSliderValuetoIntRange(5), 1);
    EXPECT_EQ(integer.mapSliderValuetoIntRange(0), 0);
    EXPECT_EQ(integer.mapSliderValuetoIntRange(100), 10);
    EXPECT_EQ(integer.mapValuetoSliderRange(1.0f, static_cast<eUserMode>(7)), 0);
}

TEST(SliderSpinCombo, ZeroWidthRange_SliderAtStartValueAtRangeNumber)
{
    for (eUserMode eMode : {HXS_USERMODE_INT, HXS_USERMODE_FLOAT}) {
        SCOPED_TRACE(eMode);
        Combo c;
        c.oSlider.setValue(40);
        if (eMode == HXS_USERMODE_INT) {
            c.oCombo.setIntRange(7, 7);
            EXPECT_EQ(c.oCombo.intValue(), 7);
        } else {
            c.oCombo.setFloatRange(2.5f, 2.5f);
            EXPECT_FLOAT_EQ(c.oCombo.floatValue(), 2.5f);
        }
        EXPECT_EQ(c.oSlider.value(), 0);
        EXPECT_EQ(c.oCombo.mapValuetoSliderRange(7.0f, eMode), 0);
    }
}

TEST(SliderSpinCombo, RangeSetter_SignalsOnceOnlyWhenItClamps)
{
    Combo c;
    c.oCombo.setIntRange(0, 100);
    c.oCombo.setIntValue(80);
    QSignalSpy spy(&c.oCombo, &CHXSSliderSpinCombo::intValueChanged);
    c.oCombo.setIntRange(0, 90);
    EXPECT_EQ(spy.count(), 0);
    c.oCombo.setIntRange(0, 60);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 60);
    EXPECT_EQ(c.oSpin.value(), 60.0);
    EXPECT_EQ(c.oSlider.value(), 100);

    // The user holds the slider: the old range stays, the value is still clamped to it.
    c.oSlider.setSliderDown(true);
    c.oCombo.setIntRangeWithUpdateStats(0, 10, true);
    EXPECT_EQ(c.oCombo.intMaximum(), 60);
    EXPECT_EQ(c.oCombo.usageMode(), HXS_USERMODE_INT);
    c.oSlider.setSliderDown(false);
    c.oCombo.setIntRangeWithUpdateStats(0, 10, true);
    EXPECT_EQ(c.oCombo.intMaximum(), 10);
    EXPECT_EQ(c.oCombo.intValue(), 10);
}

TEST(SliderSpinCombo, Drag_LiveUpdateDecidesWhenValuesAreSent)
{
    for (bool bLive : {false, true}) {
        SCOPED_TRACE(bLive);
        Combo c;
        c.oCombo.setIntRange(0, 100);
        c.oCombo.setUpdateView(bLive);
        QSignalSpy spy(&c.oCombo, &CHXSSliderSpinCombo::intValueChanged);
        c.oSlider.setSliderDown(true);
        c.oSlider.setSliderPosition(20);
        c.oSlider.setSliderPosition(30);
        c.oSlider.setSliderPosition(40);
        EXPECT_EQ(c.oSpin.value(), 40.0); // the spin box follows the drag
        EXPECT_EQ(spy.count(), bLive ? 3 : 0);
        c.oSlider.setSliderDown(false);
        ASSERT_EQ(spy.count(), bLive ? 4 : 1);
        EXPECT_EQ(spy.last().at(0).toInt(), 40);
        EXPECT_FALSE(c.oCombo.isSliderPressed());
    }
}

TEST(SliderSpinCombo, KeyboardStepOnSlider_CommitsValue)
{
    Combo c;
    c.oCombo.setFloatRange(0.0f, 2.0f);
    QSignalSpy spy(&c.oCombo, &CHXSSliderSpinCombo::floatValueChanged);
    c.oSlider.setValue(25);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FLOAT_EQ(spy.at(0).at(0).toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(c.oCombo.floatValue(), 0.5f);
}

TEST(SliderSpinCombo, TypedValue_OutOfRangeIgnored_ReturnRestoresFromSlider)
{
    Combo c;
    c.oCombo.setIntRange(0, 100);
    c.oCombo.setIntValue(30);
    QSignalSpy spy(&c.oCombo, &CHXSSliderSpinCombo::intValueChanged);

    // Typing an acceptable value moves the slider; live update is off, so nothing is sent.
    c.oCombo.onTextChanged(QStringLiteral("70"));
    EXPECT_EQ(c.oCombo.intValue(), 70);
    EXPECT_EQ(c.oSlider.value(), 70);
    EXPECT_EQ(spy.count(), 0);

    // 150 is outside the range: ignored while typing.
    c.oCombo.onTextChanged(QStringLiteral("150"));
    EXPECT_EQ(c.oCombo.intValue(), 70);

    // Return with 150 in the box: the value comes back from the slider.
    c.oSpin.blockSignals(true);
    c.oSpin.setValue(150);
    c.oSpin.blockSignals(false);
    c.oCombo.onReturnPress();
    EXPECT_EQ(c.oCombo.intValue(), 70);
    EXPECT_EQ(c.oSpin.value(), 70.0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 70);

    // Return with an acceptable value commits it.
    c.oSpin.blockSignals(true);
    c.oSpin.setValue(12);
    c.oSpin.blockSignals(false);
    c.oCombo.onReturnPress();
    EXPECT_EQ(c.oCombo.intValue(), 12);
    EXPECT_EQ(c.oSlider.value(), 12);
    EXPECT_EQ(spy.count(), 2);
}

TEST(SliderSpinCombo, ValueSetters_OnlyInTheirModes)
{
    Combo c;
    c.oCombo.setIntRange(0, 100);
    QSignalSpy spyFloat(&c.oCombo, &CHXSSliderSpinCombo::floatValueChanged);
    QSignalSpy spyInt(&c.oCombo, &CHXSSliderSpinCombo::intValueChanged);
    c.oCombo.setFloatValue(0.25f);
    EXPECT_EQ(spyFloat.count(), 0);
    EXPECT_FLOAT_EQ(c.oCombo.floatValue(), 0.5f);
    c.oCombo.setIntValue(50); // announced even though it did not change
    c.oCombo.setIntValue(500);
    ASSERT_EQ(spyInt.count(), 2);
    EXPECT_EQ(spyInt.at(1).at(0).toInt(), 100);
}

TEST(SliderSpinCombo, AdjustExpValue_ShortensExponents)
{
    const struct {
        const char* in;
        const char* out;
    } kCases[] = {{"1.50e+003", "1.50e3"}, {"2E-005", "2E-5"}, {"3e+000", "3"}, {"1e+10", "1e10"}, {"42", "42"}};
    for (const auto& k : kCases) {
        char buffer[32];
        std::strcpy(buffer, k.in);
        const int n = CHXSSliderSpinCombo::adjustExpValue(buffer, nullptr);
        EXPECT_STREQ(buffer, k.out);
        EXPECT_EQ(n, static_cast<int>(std::strlen(k.out)));
    }
}

TEST(SliderSpinCombo, DestroyedWidgets_AreSkipped)
{
    CHXSSliderSpinCombo c;
    {
        QSlider oSlider;
        QDoubleSpinBoxEx oSpin;
        c.setSliderControl(&oSlider);
        c.setSpinBoxControl(&oSpin);
    }
    EXPECT_EQ(c.sliderControl(), nullptr);
    c.setIntValue(20);
    c.onReturnPress();
    c.onSliderReleased();
    EXPECT_EQ(c.intValue(), 20);
}

TEST(SliderSpinCombo, SetValue_ControlsBlockedByTheCaller_StayBlocked)
{
    // A palette blocks the controls while it shows a record; the combo's own update must not lift
    // that block, or the shown value runs back into the window that sent the record.
    Combo c;
    c.oCombo.setIntRangeWithUpdateStats(0, 1000, true);
    QSignalSpy spinChanged(&c.oSpin, SIGNAL(valueChanged(double)));
    QSignalSpy sliderChanged(&c.oSlider, SIGNAL(valueChanged(int)));
    {
        const QSignalBlocker spin(&c.oSpin);
        const QSignalBlocker slider(&c.oSlider);
        c.oCombo.setIntValue(700);
        EXPECT_TRUE(c.oSpin.signalsBlocked());
        EXPECT_TRUE(c.oSlider.signalsBlocked());
        c.oSpin.setValue(300); // the caller's own write stays quiet as well
    }
    EXPECT_EQ(spinChanged.count(), 0);
    EXPECT_EQ(sliderChanged.count(), 0);
    // Unblocked again, the combo still keeps its own writes quiet.
    c.oCombo.setIntValue(200);
    EXPECT_FALSE(c.oSpin.signalsBlocked());
    EXPECT_FALSE(c.oSlider.signalsBlocked());
}
