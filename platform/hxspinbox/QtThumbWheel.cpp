/*
 * Turns drags, wheel notches and keys into an integer within the slider's range and paints it as a
 * ribbed cylinder. Sums of a value and a movement are formed in 64 bits and pass through
 * wrapped(), which brings them back into the range before the base class sees them. The base class
 * holds the value and the slider position; the state added here describes a drag, which starts on
 * a left press, is read on moves and ends on release. Painting reads the slider position, so the
 * picture follows a drag even while the value waits for the release.
 */
#include "QtThumbWheel.h"
#include "SliderInput_p.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int kRibs = 24;          // ribs around the whole wheel
constexpr double kPi = 3.14159265358979323846;

} // namespace

QtThumbWheel::QtThumbWheel(QWidget* parent) : QAbstractSlider(parent)
{
    // QAbstractSlider starts out vertical.
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::WheelFocus);
}

QtThumbWheel::~QtThumbWheel() = default;

QSize QtThumbWheel::sizeHint() const
{
    return orientation() == Qt::Horizontal ? QSize(120, 22) : QSize(22, 120);
}

QSize QtThumbWheel::minimumSizeHint() const
{
    return orientation() == Qt::Horizontal ? QSize(30, 10) : QSize(10, 30);
}

// The 64-bit argument lets callers add a step near the int limits without overflow. With
// wrap-around on and a range of 0 to 359 the period is 360: 365 gives 5, while -1 leaves the
// remainder -1, which one added period turns into 359.
int QtThumbWheel::wrapped(qint64 value) const
{
    if (!m_bWrapsAround)
        return static_cast<int>(qBound<qint64>(minimum(), value, maximum()));
    const qint64 period = static_cast<qint64>(maximum()) - minimum() + 1;
    qint64 offset = (value - minimum()) % period;
    if (offset < 0)
        offset += period;
    return static_cast<int>(minimum() + offset);
}

void QtThumbWheel::setValue(int value)
{
    QAbstractSlider::setValue(wrapped(value));
}

// Grows in the direction of increasing values: to the right or, since widget y grows downwards,
// upwards.
int QtThumbWheel::along(const QPoint& point) const
{
    return orientation() == Qt::Horizontal ? point.x() : -point.y();
}

// Never below 1, because mouseMoveEvent divides by it.
int QtThumbWheel::length() const
{
    return qMax(1, orientation() == Qt::Horizontal ? width() : height());
}

void QtThumbWheel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Moves are measured from this fixed start and not from the previous event, so rounding does
    // not add up and returning to the press point restores the press value.
    m_bDragging = true;
    m_nPressValue = value();
    m_nPressPosition = along(event->pos());
    setSliderDown(true);
    event->accept();
}

void QtThumbWheel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging) {
        event->ignore();
        return;
    }
    // One wheel length turns through the whole range.
    const qint64 range = static_cast<qint64>(maximum()) - minimum();
    // With a range of 0 to 100 and a wheel 120 pixels long, 30 pixels give 30 * 100 / 120 = 25.
    // Dividing last keeps the fraction.
    const qint64 moved = static_cast<qint64>(along(event->pos()) - m_nPressPosition) * range / length();
    setSliderPosition(wrapped(m_nPressValue + moved));
    update();
    event->accept();
}

void QtThumbWheel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_bDragging = false;
    setSliderDown(false); // commits the position when tracking is off
    event->accept();
}

void QtThumbWheel::wheelEvent(QWheelEvent* event)
{
    const int steps = hxspinbox::wheelSteps(*this, *event);
    if (steps == 0) {
        // An ignored event goes on to the parent widget, which may scroll with it.
        event->ignore();
        return;
    }
    setValue(wrapped(static_cast<qint64>(value()) + steps));
    event->accept();
}

void QtThumbWheel::keyPressEvent(QKeyEvent* event)
{
    const hxspinbox::KeyMove move = hxspinbox::keyMove(*this, *event);
    if (!move.handled) {
        // Bypasses QAbstractSlider's own key handling, so keys unknown to keyMove travel on to the
        // parent.
        QWidget::keyPressEvent(event);
        return;
    }
    if (move.toMinimum)
        setValue(minimum());
    else if (move.toMaximum)
        setValue(maximum());
    else
        setValue(wrapped(static_cast<qint64>(value()) + move.step));
    event->accept();
}

void QtThumbWheel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool horizontal = orientation() == Qt::Horizontal;
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor base = palette().color(group, QPalette::Button);
    const QColor dark = palette().color(group, QPalette::Dark);
    const QColor light = palette().color(group, QPalette::Light);

    // The cylinder: dark at both rims, light in the middle.
    QLinearGradient shade(area.topLeft(), horizontal ? area.topRight() : area.bottomLeft());
    shade.setColorAt(0.0, dark);
    shade.setColorAt(0.5, light);
    shade.setColorAt(1.0, dark);
    painter.setPen(palette().color(group, QPalette::Shadow));
    painter.setBrush(shade);
    painter.drawRoundedRect(area, 3, 3);

    // Ribs on the visible half turn, placed by the value: a full range is one turn.
    const double span = static_cast<double>(maximum()) - minimum() + 1;
    // The span counts the step from maximum back to minimum, so the two ends of the range are
    // drawn one step apart.
    const double turn = (sliderPosition() - minimum()) / span * 2.0 * kPi;
    const double half = (horizontal ? area.width() : area.height()) / 2.0;
    const double middle = horizontal ? area.center().x() : area.center().y();
    painter.setPen(QPen(base.darker(160), 1.0));
    for (int k = 0; k < kRibs; ++k) {
        double angle = std::fmod(turn + k * 2.0 * kPi / kRibs, 2.0 * kPi);
        if (angle < 0)
            angle += 2.0 * kPi;
        if (angle >= kPi)
            continue; // on the hidden side
        // Side view of a cylinder: angle 0 lies at the left or top end and a quarter turn in the
        // middle, so ribs crowd together towards the ends.
        const double at = middle - std::cos(angle) * (half - 2);
        if (horizontal)
            painter.drawLine(QPointF(at, area.top() + 3), QPointF(at, area.bottom() - 3));
        else
            painter.drawLine(QPointF(area.left() + 3, at), QPointF(area.right() - 3, at));
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(group, QPalette::Highlight), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 2, 2);
    }
}
