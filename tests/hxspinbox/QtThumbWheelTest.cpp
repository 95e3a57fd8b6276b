// The thumb wheel: wrap-around at the range ends, clamping without it, drags and keys.

#include "hxspinbox/QtThumbWheel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(QtThumbWheel, SetValue_WrapTable)
{
    struct Case { int in, wrappedValue, clampedValue; };
    // Both ends are values of their own, so a full turn is 361 steps, not 360: 725 - 2 * 361 = 3
    // and -362 + 2 * 361 = 360, while 360 itself stays.
    const Case cases[] = {
        {180, 180, 180}, {360, 360, 360}, {361, 0, 360}, {-1, 360, 0}, {725, 3, 360}, {-362, 360, 0},
    };
    for (const Case& c : cases) {
        QtThumbWheel wheel;
        wheel.setRange(0, 360);
        wheel.setWrapsAround(true);
        wheel.setValue(c.in);
        EXPECT_EQ(wheel.value(), c.wrappedValue) << c.in;
        wheel.setWrapsAround(false);
        wheel.setValue(c.in);
        EXPECT_EQ(wheel.value(), c.clampedValue) << c.in;
    }
}

TEST(QtThumbWheel, Keys_PastTheEnd_WrapOrStop)
{
    QtThumbWheel wheel;
    wheel.setRange(0, 360);
    wheel.setWrapsAround(true);
    wheel.setValue(360);
    // Created after setValue(360), so the count of 2 below covers the two key presses alone.
    QSignalSpy changed(&wheel, &QtThumbWheel::valueChanged);
    QTest::keyClick(&wheel, Qt::Key_Right);
    EXPECT_EQ(wheel.value(), 0);
    QTest::keyClick(&wheel, Qt::Key_Left);
    EXPECT_EQ(wheel.value(), 360);
    EXPECT_EQ(changed.count(), 2);

    wheel.setWrapsAround(false);
    QTest::keyClick(&wheel, Qt::Key_Right);
    EXPECT_EQ(wheel.value(), 360);
}

TEST(QtThumbWheel, Drag_HalfTheLength_HalfTheRangeWithSignals)
{
    QtThumbWheel wheel;
    wheel.setRange(0, 360);
    wheel.setWrapsAround(true);
    wheel.resize(200, 24);
    wheel.setValue(300);
    wheel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wheel));
    QSignalSpy changed(&wheel, &QtThumbWheel::valueChanged);
    QTest::mousePress(&wheel, Qt::LeftButton, Qt::NoModifier, QPoint(50, 12));
    // Built by hand so that the move carries the held left button.
    QMouseEvent move(QEvent::MouseMove, QPoint(150, 12), wheel.mapToGlobal(QPoint(150, 12)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&wheel, &move);
    QTest::mouseRelease(&wheel, Qt::LeftButton, Qt::NoModifier, QPoint(150, 12));
    // The drag covers 100 of 200 pixels, half of the range, or 180. From 300 that gives 480, which
    // wraps to 480 - 361 = 119.
    EXPECT_EQ(wheel.value(), (300 + 180) % 361);
    // Only a lower bound, since the number of signals depends on how the drag is split into moves.
    EXPECT_GE(changed.count(), 1);

    // Neither the disabled state nor blocked signals may stop a value set from code.
    wheel.setDisabled(true);
    wheel.blockSignals(true);
    wheel.setValue(10);
    wheel.blockSignals(false);
    EXPECT_EQ(wheel.value(), 10);
}
