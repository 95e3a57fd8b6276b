#pragma once
/// \brief Slider with two handles that select a span (lower and upper value) of its range.
///
/// A `QSlider` whose orientation, range, steps, tick marks and tracking work as usual, but whose
/// state is the pair lower ≤ upper instead of one value. Both handles stay inside the range: a
/// range change clamps them. Setting one handle past the other pushes the other along; `setSpan`
/// with a reversed pair swaps it. Dragging stops a handle at the other one.
///
/// `lowerValueChanged`, `upperValueChanged` and then `spanChanged` are emitted whenever a value
/// changes, by a setter, a range change or the user, and never while signals are blocked. While a
/// handle is dragged with tracking off, they come once, when the handle is released.
/// `sliderPressed` and `sliderReleased` bracket every drag.

#include "hxspinbox_export.h"

#include <QSlider>

class QStyleOptionSlider;

class HXSPINBOX_EXPORT QSpanSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(int lowerValue READ lowerValue WRITE setLowerValue)
    Q_PROPERTY(int upperValue READ upperValue WRITE setUpperValue)

public:
    explicit QSpanSlider(QWidget* parent = nullptr);
    explicit QSpanSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~QSpanSlider() override;

    int lowerValue() const { return m_nLowerValue; }
    int upperValue() const { return m_nUpperValue; }

public slots:
    void setLowerValue(int lower);
    void setUpperValue(int upper);
    void setSpan(int lower, int upper);

signals:
    void lowerValueChanged(int lower);
    void upperValueChanged(int upper);
    void spanChanged(int lower, int upper);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Handle { None, Lower, Upper };

    void commit(int lower, int upper);
    QRect handleRect(int position) const;
    int valueAt(const QPoint& point) const;
    Handle pick(const QPoint& point) const;
    void moveHandle(Handle handle, int value);

    int m_nLowerValue = 0;
    int m_nUpperValue = 0;
    int m_nLowerPosition = 0; ///< where the lower handle is drawn (differs while dragging)
    int m_nUpperPosition = 0;
    Handle m_ePressed = Handle::None;
    Handle m_eLastUsed = Handle::Lower;
    int m_nPressOffset = 0; ///< pixel offset of the press point inside the pressed handle
};
