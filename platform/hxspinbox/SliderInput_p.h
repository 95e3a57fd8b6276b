#pragma once
// Keyboard and mouse-wheel steps shared by the span slider and the thumb wheel.

#include <QAbstractSlider>
#include <QKeyEvent>
#include <QWheelEvent>

namespace hxspinbox {

/// What a key asks of a slider: a step (in values), or a jump to one end.
struct KeyMove
{
    bool handled = false;
    bool toMinimum = false;
    bool toMaximum = false;
    int step = 0;
};

/// Arrow keys move by the single step, page keys by the page step (right and up increase),
/// Home and End jump to the ends; inverted controls reverse the steps.
inline KeyMove keyMove(const QAbstractSlider& slider, const QKeyEvent& event)
{
    KeyMove move;
    move.handled = true;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        move.step = -slider.singleStep();
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        move.step = slider.singleStep();
        break;
    case Qt::Key_PageDown:
        move.step = -slider.pageStep();
        break;
    case Qt::Key_PageUp:
        move.step = slider.pageStep();
        break;
    case Qt::Key_Home:
        move.toMinimum = true;
        break;
    case Qt::Key_End:
        move.toMaximum = true;
        break;
    default:
        move.handled = false;
        break;
    }
    if (slider.invertedControls())
        move.step = -move.step;
    return move;
}

/// Single steps for one wheel event: one per notch, at least one for any turn; 0 for none.
inline int wheelSteps(const QAbstractSlider& slider, const QWheelEvent& event)
{
    const QPoint delta = event.angleDelta();
    const int amount = delta.y() != 0 ? delta.y() : delta.x();
    if (amount == 0)
        return 0;
    int notches = amount / 120;
    if (notches == 0)
        notches = amount > 0 ? 1 : -1;
    return (slider.invertedControls() ? -notches : notches) * slider.singleStep();
}

} // namespace hxspinbox
