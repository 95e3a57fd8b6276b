#pragma once
/// \brief Thumb wheel: an integer value over a range, turned by dragging, the mouse wheel or keys.
///
/// A `QAbstractSlider` drawn as a ribbed wheel seen edge-on. Dragging along the wheel by its
/// whole length turns it through the whole range. With wrap-around on, a value past the maximum
/// continues at the minimum and one below the minimum at the maximum (the range is a circle of
/// maximum − minimum + 1 steps, as for an angle from 0 to 360); with it off values stop at the
/// ends. `valueChanged(int)` follows the usual slider rules (tracking, blocked signals).

#include "hxspinbox_export.h"

#include <QAbstractSlider>
#include <QPoint>

class HXSPINBOX_EXPORT QtThumbWheel : public QAbstractSlider
{
    Q_OBJECT
    Q_PROPERTY(bool wrapsAround READ wrapsAround WRITE setWrapsAround)

public:
    explicit QtThumbWheel(QWidget* parent = nullptr);
    ~QtThumbWheel() override;

    void setWrapsAround(bool on) { m_bWrapsAround = on; }
    bool wrapsAround() const { return m_bWrapsAround; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    /// Sets the value, wrapped into the range when wrap-around is on, clamped otherwise. This is the
    /// slot that connections by name and calls on a QtThumbWheel reach. QAbstractSlider's own
    /// setValue is not virtual and clamps before any virtual function of the wheel runs, so a call
    /// through a QAbstractSlider pointer clamps an out-of-range value instead of wrapping it: code
    /// that holds the wheel as a QAbstractSlider passes values that are already in range.
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int wrapped(qint64 value) const;
    int along(const QPoint& point) const;
    int length() const;

    bool m_bWrapsAround = false;
    bool m_bDragging = false;
    int m_nPressValue = 0;
    int m_nPressPosition = 0;
};
