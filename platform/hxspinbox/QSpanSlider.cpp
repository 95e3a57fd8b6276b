/*
 * Turns a slider into one with two handles that select a span. Each handle has a value, which is
 * what the signals report, and a position, which is where it is drawn; the two differ only while a
 * drag is running. Every change of a value ends in commit, which clamps, stores, repaints and
 * signals. Drags move the positions and commit them during the move or at release, while keys,
 * wheel and groove clicks go through moveHandle. The handle used last receives keys and wheel
 * steps and is painted on top.
 */
#include "QSpanSlider.h"
#include "SliderInput_p.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QWheelEvent>

#include <utility>

QSpanSlider::QSpanSlider(QWidget* parent) : QSlider(parent)
{
    // The span starts as the whole range, but a range widened later does not widen it: an upper
    // value of 99 stays 99 when the maximum grows to 1000.
    m_nLowerValue = m_nLowerPosition = minimum();
    m_nUpperValue = m_nUpperPosition = maximum();
}

QSpanSlider::QSpanSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    m_nLowerValue = m_nLowerPosition = minimum();
    m_nUpperValue = m_nUpperPosition = maximum();
}

QSpanSlider::~QSpanSlider() = default;

void QSpanSlider::setLowerValue(int lower)
{
    lower = qBound(minimum(), lower, maximum());
    // Pushes the upper value along when needed: with a span of 20 to 40, a lower value of 60 gives
    // 60 to 60.
    commit(lower, qMax(lower, m_nUpperValue));
}

void QSpanSlider::setUpperValue(int upper)
{
    upper = qBound(minimum(), upper, maximum());
    // The mirror case: with a span of 20 to 40, an upper value of 10 gives 10 to 10.
    commit(qMin(upper, m_nLowerValue), upper);
}

void QSpanSlider::setSpan(int lower, int upper)
{
    if (lower > upper)
        std::swap(lower, upper);
    commit(lower, upper);
}

// Callers pass lower <= upper; clamping both to the same range keeps that order. Changes are
// judged after clamping, so a request that ends at the stored values emits nothing.
void QSpanSlider::commit(int lower, int upper)
{
    lower = qBound(minimum(), lower, maximum());
    upper = qBound(minimum(), upper, maximum());
    const bool lowerChanged = lower != m_nLowerValue;
    const bool upperChanged = upper != m_nUpperValue;
    m_nLowerValue = lower;
    m_nUpperValue = upper;
    // A handle that is being dragged stays where the pointer holds it.
    if (m_ePressed != Handle::Lower)
        m_nLowerPosition = lower;
    if (m_ePressed != Handle::Upper)
        m_nUpperPosition = upper;
    update();
    // Both values are already stored here, so a slot that reads the other end sees the new pair.
    if (lowerChanged)
        emit lowerValueChanged(lower);
    if (upperChanged)
        emit upperValueChanged(upper);
    if (lowerChanged || upperChanged)
        emit spanChanged(lower, upper);
}

void QSpanSlider::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    if (change != SliderRangeChange)
        return;
    // The positions are clamped here because commit leaves that of a dragged handle alone.
    m_nLowerPosition = qBound(minimum(), m_nLowerPosition, maximum());
    m_nUpperPosition = qBound(minimum(), m_nUpperPosition, maximum());
    // Brings the values into the new range and reports it: 20 to 80 in a range cut to 0 to 50
    // becomes 20 to 50.
    commit(m_nLowerValue, m_nUpperValue);
}

// Asks the style where its single handle would be at this position, so both handles get the native
// size and place.
QRect QSpanSlider::handleRect(int position) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.sliderPosition = position;
    option.sliderValue = position;
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

// Expects the point where the handle's top left corner should be, not the pointer itself.
int QSpanSlider::valueAt(const QPoint& point) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    int span = 0;
    int offset = 0;
    if (orientation() == Qt::Horizontal) {
        // The handle's travel is the groove less one handle: a groove from 0 to 99 and a handle 10
        // wide give 90, so an offset of 45 is the middle of the range.
        span = groove.right() - handle.width() + 1 - groove.x();
        offset = point.x() - groove.x();
    } else {
        span = groove.bottom() - handle.height() + 1 - groove.y();
        offset = point.y() - groove.y();
    }
    return QStyle::sliderValueFromPosition(minimum(), maximum(), offset, span, option.upsideDown);
}

QSpanSlider::Handle QSpanSlider::pick(const QPoint& point) const
{
    const QRect lower = handleRect(m_nLowerPosition);
    const QRect upper = handleRect(m_nUpperPosition);
    const bool inLower = lower.contains(point);
    const bool inUpper = upper.contains(point);
    if (inLower && inUpper) {
        if (m_nLowerPosition == m_nUpperPosition) {
            // Stacked handles: take the one that can still move.
            if (m_nLowerPosition == maximum())
                return Handle::Lower;
            if (m_nUpperPosition == minimum())
                return Handle::Upper;
            // Between the ends both can move, and the last used handle is the one visible on top.
            return m_eLastUsed;
        }
        const QPoint toLower = point - lower.center();
        const QPoint toUpper = point - upper.center();
        return toLower.manhattanLength() <= toUpper.manhattanLength() ? Handle::Lower
                                                                                      : Handle::Upper;
    }
    if (inLower)
        return Handle::Lower;
    if (inUpper)
        return Handle::Upper;
    return Handle::None;
}

// Limiting the value first keeps the setters from pushing the other handle: with a span of 20 to
// 40, moving the lower one to 60 stops at 40.
void QSpanSlider::moveHandle(Handle handle, int value)
{
    // Keyboard, wheel and page clicks stop a handle at the other one, as a drag does.
    if (handle == Handle::Lower)
        setLowerValue(qMin(value, m_nUpperValue));
    else if (handle == Handle::Upper)
        setUpperValue(qMax(value, m_nLowerValue));
}

void QSpanSlider::mousePressEvent(QMouseEvent* event)
{
    // A range of a single value leaves nothing to move.
    if (event->button() != Qt::LeftButton || minimum() == maximum()) {
        event->ignore();
        return;
    }
    const Handle handle = pick(event->pos());
    if (handle != Handle::None) {
        m_ePressed = handle;
        m_eLastUsed = handle;
        const QRect r = handleRect(handle == Handle::Lower ? m_nLowerPosition : m_nUpperPosition);
        // Remembers where inside the handle the press fell, so the handle does not jump: a press
        // at 57 on a handle starting at 50 stores 7, and a move to 70 puts its edge at 63.
        m_nPressOffset = orientation() == Qt::Horizontal ? event->pos().x() - r.x() : event->pos().y() - r.y();
        setSliderDown(true);
        update();
        event->accept();
        return;
    }

    // A click on the groove pages the nearer handle towards the click.
    const QRect r = handleRect(m_nLowerPosition);
    // Shifted by half a handle because valueAt takes a corner; the target is then the value with
    // the handle centred on the click.
    const QPoint centred = event->pos() - QPoint(r.width() / 2, r.height() / 2);
    const int target = valueAt(centred);
    Handle nearer = Handle::Lower;
    // With a span of 20 to 40, a click at 32 takes the upper handle, 28 the lower one, and the tie
    // at 30 also the lower one.
    if (target > m_nUpperValue
        || (target > m_nLowerValue && target - m_nLowerValue > m_nUpperValue - target))
        nearer = Handle::Upper;
    m_eLastUsed = nearer;
    const int current = nearer == Handle::Lower ? m_nLowerValue : m_nUpperValue;
    // The step never passes the click: from 20 towards 26 with a page of 10 it is 6.
    const int step = qMin(pageStep(), qAbs(target - current));
    moveHandle(nearer, target >= current ? current + step : current - step);
    event->accept();
}

void QSpanSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_ePressed == Handle::None) {
        event->ignore();
        return;
    }
    const QPoint handleOrigin = orientation() == Qt::Horizontal
                                    ? QPoint(event->pos().x() - m_nPressOffset, event->pos().y())
                                    : QPoint(event->pos().x(), event->pos().y() - m_nPressOffset);
    const int value = valueAt(handleOrigin);
    // The dragged handle stops at the other one's position, so the pair handed to commit stays in
    // order.
    if (m_ePressed == Handle::Lower)
        m_nLowerPosition = qMin(value, m_nUpperPosition);
    else
        m_nUpperPosition = qMax(value, m_nLowerPosition);
    update();
    // Without tracking only the drawing follows the pointer; values and signals wait for the
    // release.
    if (hasTracking())
        commit(m_nLowerPosition, m_nUpperPosition);
    event->accept();
}

void QSpanSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_ePressed == Handle::None || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Must be cleared before the commit, which would otherwise skip the position of the handle
    // just released.
    m_ePressed = Handle::None;
    setSliderDown(false);
    commit(m_nLowerPosition, m_nUpperPosition);
    event->accept();
}

void QSpanSlider::keyPressEvent(QKeyEvent* event)
{
    const hxspinbox::KeyMove move = hxspinbox::keyMove(*this, *event);
    if (!move.handled) {
        // Goes to QWidget and not to QSlider, whose handler would move the single value of the
        // base class.
        QWidget::keyPressEvent(event);
        return;
    }
    const int current = m_eLastUsed == Handle::Upper ? m_nUpperValue : m_nLowerValue;
    // The sum may leave the range, since the setters clamp it. A move to the maximum takes the
    // lower handle only as far as the upper value.
    const int target = move.toMinimum ? minimum() : move.toMaximum ? maximum() : current + move.step;
    moveHandle(m_eLastUsed, target);
    event->accept();
}

void QSpanSlider::wheelEvent(QWheelEvent* event)
{
    const int steps = hxspinbox::wheelSteps(*this, *event);
    if (steps == 0) {
        // Ignoring the event lets a parent, such as a scroll area, use it.
        event->ignore();
        return;
    }
    const int current = m_eLastUsed == Handle::Upper ? m_nUpperValue : m_nLowerValue;
    moveHandle(m_eLastUsed, current + steps);
    event->accept();
}

void QSpanSlider::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);

    // Groove and tick marks.
    option.sliderPosition = option.sliderValue = m_nLowerPosition;
    // Only the groove and ticks are requested, as the style would otherwise draw a handle of its
    // own here.
    option.subControls = QStyle::SC_SliderGroove;
    if (tickPosition() != NoTicks)
        option.subControls |= QStyle::SC_SliderTickmarks;
    option.activeSubControls = QStyle::SC_None;
    painter.drawComplexControl(QStyle::CC_Slider, option);

    // The selected span between the two handle centres.
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QPoint a = handleRect(m_nLowerPosition).center();
    const QPoint b = handleRect(m_nUpperPosition).center();
    QRect span;
    // The minimum and maximum are needed because an inverted slider has its lower handle on the
    // far side.
    if (orientation() == Qt::Horizontal)
        span = QRect(QPoint(qMin(a.x(), b.x()), groove.center().y() - 2),
                     QPoint(qMax(a.x(), b.x()), groove.center().y() + 1));
    else
        span = QRect(QPoint(groove.center().x() - 2, qMin(a.y(), b.y())),
                     QPoint(groove.center().x() + 1, qMax(a.y(), b.y())));
    const QColor fill = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                        QPalette::Highlight);
    painter.fillRect(span.intersected(groove), fill);

    // Handles: the one used last on top, so that it is the one seen when they meet.
    auto drawHandle = [&](Handle handle, int position) {
        // Both calls share one option, so each sets or clears the pressed look itself; otherwise
        // the first handle's state would carry over to the second.
        option.subControls = QStyle::SC_SliderHandle;
        option.sliderPosition = option.sliderValue = position;
        if (m_ePressed == handle) {
            option.activeSubControls = QStyle::SC_SliderHandle;
            option.state |= QStyle::State_Sunken;
        } else {
            option.activeSubControls = QStyle::SC_None;
            option.state &= ~QStyle::State_Sunken;
        }
        painter.drawComplexControl(QStyle::CC_Slider, option);
    };
    if (m_eLastUsed == Handle::Lower) {
        drawHandle(Handle::Upper, m_nUpperPosition);
        drawHandle(Handle::Lower, m_nLowerPosition);
    } else {
        drawHandle(Handle::Lower, m_nLowerPosition);
        drawHandle(Handle::Upper, m_nUpperPosition);
    }
}
