// The two-handle span slider: clamping, ordering, signals, blocked signals and mouse drags.

#include "hxspinbox/QSpanSlider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// Gives the tests the slider's style geometry.
class ProbeSlider : public QSpanSlider
{
public:
    // With 220 pixels for the range 0 to 100 used in the drag tests, one value covers more than
    // one pixel (about two with a 20 pixel handle), so a point turned back into a value lands
    // within 1 of the value it was made from.
    ProbeSlider() : QSpanSlider(Qt::Horizontal) { resize(220, 30); }

    QPoint handleCentre(int value) const
    {
        // initStyleOption is protected in the Qt slider classes, so this geometry can only be
        // reached from a subclass.
        QStyleOptionSlider option;
        initStyleOption(&option);
        // The option arrives filled with the slider's own single position. Overwriting both fields
        // makes the style place the handle for any value, while the slider itself does not move.
        option.sliderPosition = option.sliderValue = value;
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).center();
    }

    // Uses the same mapping as the grab point, so a drag from handleCentre(10) to pointFor(50)
    // moves the handle centre by exactly 40 values, up to pixel rounding.
    QPoint pointFor(int value) const { return handleCentre(value); }
};

// A move with the left button held (QTest's own move does not carry the button to a widget).
void dragTo(QWidget* widget, const QPoint& point)
{
    // A move is caused by no button, hence NoButton, while the held buttons are passed separately
    // as LeftButton. Without the second, the widget would see plain hovering and no drag.
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the checks after a drag see its effect at once, and
    // the event may live on the stack.
    QApplication::sendEvent(widget, &move);
}

struct Spies
{
    // Recording starts here, so each test builds its spies after the set-up calls; otherwise the
    // signals of setRange and setSpan would be counted too.
    explicit Spies(QSpanSlider* s)
        : lower(s, &QSpanSlider::lowerValueChanged), upper(s, &QSpanSlider::upperValueChanged),
          span(s, &QSpanSlider::spanChanged), pressed(s, &QSpanSlider::sliderPressed),
          released(s, &QSpanSlider::sliderReleased)
    {
    }
    QSignalSpy lower, upper, span, pressed, released;
};

} // namespace

TEST(QSpanSlider, Construct_HandlesAtRangeEnds)
{
    QSpanSlider slider(Qt::Horizontal);
    EXPECT_EQ(slider.lowerValue(), slider.minimum());
    EXPECT_EQ(slider.upperValue(), slider.maximum());
    slider.setMaximum(100);
    // setProperty returns true only for a property declared in the class; an undeclared name would
    // become a dynamic property and give false.
    EXPECT_TRUE(slider.setProperty("upperValue", 99));
    EXPECT_EQ(slider.upperValue(), 99);
    EXPECT_EQ(slider.property("lowerValue").toInt(), 0);
}

TEST(QSpanSlider, SetRange_HandlesOutside_ClampedWithSignals)
{
    QSpanSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setSpan(20, 80);
    Spies spies(&slider);
    // Both handles lie outside the new range: 20 rises to 30 and 80 drops to 50. Although two
    // values move, spanChanged must come once, with the final pair.
    slider.setRange(30, 50);
    EXPECT_EQ(slider.lowerValue(), 30);
    EXPECT_EQ(slider.upperValue(), 50);
    ASSERT_EQ(spies.lower.count(), 1);
    EXPECT_EQ(spies.lower.at(0).at(0).toInt(), 30);
    ASSERT_EQ(spies.upper.count(), 1);
    EXPECT_EQ(spies.upper.at(0).at(0).toInt(), 50);
    ASSERT_EQ(spies.span.count(), 1);
    EXPECT_EQ(spies.span.at(0).at(1).toInt(), 50);

    // Frame ranges start at 1: the lower handle follows the new minimum.
    QSpanSlider frames(Qt::Horizontal);
    frames.setRange(1, 12);
    EXPECT_EQ(frames.lowerValue(), 1);
    frames.setUpperValue(12);
    EXPECT_EQ(frames.upperValue(), 12);
    frames.setMaximum(5);
    EXPECT_EQ(frames.upperValue(), 5);
}

TEST(QSpanSlider, Setters_Table_ValuesAndSignals)
{
    // Each row starts from the span 20 to 80 in the range 0 to 100; the last two numbers count the
    // lower and upper signals expected from that one call.
    struct Case { const char* name; std::function<void(QSpanSlider&)> act; int lower, upper, lowerSignals, upperSignals; };
    const Case cases[] = {
        {"lower", [](QSpanSlider& s) { s.setLowerValue(30); }, 30, 80, 1, 0},
        {"upper", [](QSpanSlider& s) { s.setUpperValue(60); }, 20, 60, 0, 1},
        {"unchanged", [](QSpanSlider& s) { s.setSpan(20, 80); }, 20, 80, 0, 0},
        {"span", [](QSpanSlider& s) { s.setSpan(5, 95); }, 5, 95, 1, 1},
        {"reversed span", [](QSpanSlider& s) { s.setSpan(70, 10); }, 10, 70, 1, 1},
        {"lower past upper pushes", [](QSpanSlider& s) { s.setLowerValue(90); }, 90, 90, 1, 1},
        {"upper below lower pushes", [](QSpanSlider& s) { s.setUpperValue(5); }, 5, 5, 1, 1},
        {"outside the range", [](QSpanSlider& s) { s.setSpan(-50, 500); }, 0, 100, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSpanSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.setSpan(20, 80);
        Spies spies(&slider);
        c.act(slider);
        EXPECT_EQ(slider.lowerValue(), c.lower);
        EXPECT_EQ(slider.upperValue(), c.upper);
        EXPECT_EQ(spies.lower.count(), c.lowerSignals);
        EXPECT_EQ(spies.upper.count(), c.upperSignals);
        // Reads as (lower + upper) > 0: a call that moves both handles still reports the span
        // once, and a call that changes nothing reports none.
        EXPECT_EQ(spies.span.count(), c.lowerSignals + c.upperSignals > 0 ? 1 : 0);
        // Guards the at(0) calls, which need a recorded signal; a wrong count has already been
        // reported above.
        if (spies.span.count() == 1) {
            EXPECT_EQ(spies.span.at(0).at(0).toInt(), c.lower);
            EXPECT_EQ(spies.span.at(0).at(1).toInt(), c.upper);
        }
    }
}

TEST(QSpanSlider, Setters_SignalsBlocked_NoSignal)
{
    QSpanSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    Spies spies(&slider);
    slider.blockSignals(true);
    slider.setLowerValue(10);
    slider.setUpperValue(40);
    slider.setSpan(15, 45);
    // Blocking silences signals but not the setters: the span goes through 10 to 40 and 15 to 45
    // before this range clamps it to 20 and 30.
    slider.setRange(20, 30);
    slider.blockSignals(false);
    EXPECT_EQ(spies.lower.count() + spies.upper.count() + spies.span.count(), 0);
    EXPECT_EQ(slider.lowerValue(), 20);
    EXPECT_EQ(slider.upperValue(), 30);
}

TEST(QSpanSlider, Drag_TrackingOff_EmitsOnlyOnRelease)
{
    ProbeSlider slider;
    slider.setRange(0, 100);
    slider.setSpan(10, 90);
    slider.setTracking(false);
    slider.show();
    // Handle geometry and mouse events need a window on screen, so the test ends here if it does
    // not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    Spies spies(&slider);

    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, slider.handleCentre(10));
    EXPECT_EQ(spies.pressed.count(), 1);
    dragTo(&slider, slider.pointFor(30));
    dragTo(&slider, slider.pointFor(50));
    EXPECT_EQ(spies.lower.count(), 0);
    EXPECT_EQ(spies.span.count(), 0);
    // With tracking off the dragged position stays apart from the value, which keeps 10 until the
    // release commits it.
    EXPECT_EQ(slider.lowerValue(), 10);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, slider.pointFor(50));
    EXPECT_EQ(spies.released.count(), 1);
    ASSERT_EQ(spies.lower.count(), 1);
    EXPECT_NEAR(spies.lower.at(0).at(0).toInt(), 50, 1);
    EXPECT_EQ(spies.span.count(), 1);
    EXPECT_EQ(spies.upper.count(), 0);
    EXPECT_NEAR(slider.lowerValue(), 50, 1);
}

TEST(QSpanSlider, Drag_TrackingOn_EmitsWhileMovingAndStopsAtOtherHandle)
{
    ProbeSlider slider;
    slider.setRange(0, 100);
    slider.setSpan(10, 60);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    Spies spies(&slider);

    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, slider.handleCentre(60));
    dragTo(&slider, slider.pointFor(80));
    EXPECT_NEAR(slider.upperValue(), 80, 1);
    EXPECT_EQ(spies.upper.count(), 1);
    dragTo(&slider, slider.pointFor(5)); // past the lower handle
    // Exact, unlike the check at 80, because the handle is stopped by the lower value and not by a
    // pixel. A drag never pushes the other handle, whereas setUpperValue does.
    EXPECT_EQ(slider.upperValue(), 10);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, slider.pointFor(5));
    // One signal for the move to 80 and one for the stop at 10; the release changes nothing more
    // and adds none.
    EXPECT_EQ(spies.upper.count(), 2);
    EXPECT_EQ(spies.lower.count(), 0);
    EXPECT_EQ(slider.lowerValue(), 10);
}
