// Typed values of the slider-spin combo in the float and percent modes: Return commits a text the
// range accepts and moves the slider; a text it refuses takes the slider's value back.

#include "hxcore/widgets/HXSSliderSpinCombo.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSlider>

namespace {

// Holds a combo wired to a real slider and spin box, so that a test can put a number in the box
// and then call the Return handler itself. The controls are declared before the combo and members
// are destroyed in reverse order, so the combo goes first, while both still exist. The first test
// follows a typed value from box to stored value, signal and slider; the second follows one combo
// through four range changes.
struct FloatCombo {
    FloatCombo()
        : oSlider(Qt::Horizontal)
    {
        oSpin.setRange(-1e6, 1e6);
        oSpin.setDecimals(2);
        oCombo.setSliderControl(&oSlider);
        oCombo.setSpinBoxControl(&oSpin);
    }
    // With the box's signals blocked, setValue announces nothing, so the new number waits in the
    // box until onReturnPress is called.
    void typeWithoutSignals(double dValue)
    {
        oSpin.blockSignals(true);
        oSpin.setValue(dValue);
        oSpin.blockSignals(false);
    }
    QSlider oSlider;
    QDoubleSpinBoxEx oSpin;
    CHXSSliderSpinCombo oCombo;
};

} // namespace

TEST(SliderSpinTypedText, FloatAndPercentReturn_CommitOrRestoreFromSlider)
{
    // Each typed value lies inside 0 to fMax, differs from the start value and fits the box's two
    // decimals.
    const struct {
        const char* name;
        eUserMode eMode;
        float fMax;
        float fStart;
        float fTyped;
    } kCases[] = {{"float", HXS_USERMODE_FLOAT, 1.0f, 0.5f, 0.25f},
                  {"percent", HXS_USERMODE_PERCENT, 100.0f, 40.0f, 75.5f}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        FloatCombo c;
        if (k.eMode == HXS_USERMODE_FLOAT)
            c.oCombo.setFloatRange(0.0f, k.fMax);
        else
            c.oCombo.setPercentRange(0.0f, k.fMax);
        c.oCombo.setFloatValue(k.fStart);
        const int nStartPosition = c.oSlider.value();
        // Created after setFloatValue, so a signal for the start value cannot count towards the
        // one expected below.
        QSignalSpy spy(&c.oCombo, &CHXSSliderSpinCombo::floatValueChanged);

        // An accepted text is stored, sent and moves the slider.
        c.typeWithoutSignals(double(k.fTyped));
        c.oCombo.onReturnPress();
        EXPECT_FLOAT_EQ(c.oCombo.floatValue(), k.fTyped);
        // Must stop the test on failure, because the next line reads the first recorded signal.
        ASSERT_EQ(spy.count(), 1);
        EXPECT_FLOAT_EQ(spy.at(0).at(0).toFloat(), k.fTyped);
        EXPECT_EQ(c.oSlider.value(), c.oCombo.mapValuetoSliderRange(k.fTyped, k.eMode));
        EXPECT_NE(c.oSlider.value(), nStartPosition);

        // A negative text under a range from 0 is refused: the slider's value comes back to the box.
        const int nPosition = c.oSlider.value();
        c.typeWithoutSignals(-5.0);
        c.oCombo.onReturnPress();
        EXPECT_EQ(c.oSlider.value(), nPosition);
        // The expected value is mapped back from the slider's whole-number position, which need
        // not give exactly the number typed earlier.
        EXPECT_FLOAT_EQ(c.oCombo.floatValue(), k.eMode == HXS_USERMODE_FLOAT
                                                   ? c.oCombo.mapSliderValuetoFloatRange(nPosition)
                                                   : c.oCombo.mapSliderValueToPercentRange(nPosition));
        EXPECT_GE(c.oSpin.value(), 0.0);
    }
}

// The steps share one combo, so each range clamps what the step before left, and their order
// matters.
TEST(SliderSpinTypedText, RangeSetters_TakeModeRangeAndClampTheValue)
{
    FloatCombo c;
    QSignalSpy spyInt(&c.oCombo, &CHXSSliderSpinCombo::intValueChanged);
    QSignalSpy spyFloat(&c.oCombo, &CHXSSliderSpinCombo::floatValueChanged);
    c.oCombo.setIntRange(-20, 30); // the stored 50 is clamped to 30 and announced
    EXPECT_EQ(c.oCombo.usageMode(), HXS_USERMODE_INT);
    EXPECT_EQ(c.oCombo.intMinimum(), -20);
    EXPECT_EQ(c.oCombo.intMaximum(), 30);
    EXPECT_EQ(c.oCombo.intValue(), 30);
    EXPECT_EQ(spyInt.count(), 1);
    c.oCombo.setExpRange(40, 9000);
    EXPECT_EQ(c.oCombo.usageMode(), HXS_USERMODE_EXP);
    EXPECT_EQ(c.oCombo.intMinimum(), 40);
    EXPECT_EQ(c.oCombo.intMaximum(), 9000);
    // The 30 left by the int range lies below 40 and is raised to the new minimum.
    EXPECT_EQ(c.oCombo.intValue(), 40);
    c.oCombo.setFloatRange(0.125f, 0.375f);
    EXPECT_EQ(c.oCombo.usageMode(), HXS_USERMODE_FLOAT);
    EXPECT_EQ(c.oCombo.floatMinimum(), 0.125f);
    EXPECT_EQ(c.oCombo.floatMaximum(), 0.375f);
    EXPECT_EQ(c.oCombo.floatValue(), 0.375f);
    c.oCombo.setPercentRange(1e-7f, 0.1f);
    EXPECT_EQ(c.oCombo.usageMode(), HXS_USERMODE_PERCENT);
    // Compared exactly, since a tolerance could hide rounding of so small a bound.
    EXPECT_EQ(c.oCombo.floatMinimum(), 1e-7f) << "a float passes through unchanged";
    EXPECT_EQ(c.oCombo.floatMaximum(), 0.1f);
    EXPECT_EQ(c.oCombo.floatValue(), 0.1f);
    // Two float clamps: down to 0.375, then from 0.375 to 0.1.
    EXPECT_EQ(spyFloat.count(), 2);
}
