#pragma once
/// \brief The colour-scale limit controls of the image adjust palette: `CHXSColorBarSliderSpin`
/// (a slider-spin combo for one colour limit) and `CHXSColorBarSlider` (its slider with its own
/// wheel steps).
///
/// Unlike the plain combo, a limit typed beyond the slider's range widens the range as far as the
/// active image's data allow; dragging or wheeling the slider reports through the slider signals
/// and writes only the spin box (a drag stores its value at the release); Return in the spin box
/// can be announced with `returnPressSignal()` (the combo filters the spin box's events). Which
/// end a typed value may move is told by the spin box's object name: "m_pMaxSpinBox" the maximum,
/// "m_pMinSpinBox" the minimum.

#include "hxcore/widgets/HXSSliderSpinCombo.h"

#include <QSlider>

class CHXSColorBarSliderSpin : public CHXSSliderSpinCombo {
    Q_OBJECT

public:
    explicit CHXSColorBarSliderSpin(QObject* pParent = nullptr, const char* pszName = nullptr);
    ~CHXSColorBarSliderSpin() override;

    /// Integer mode; with \a bUpdate takes the range whatever the slider's state.
    void setIntRangeWithUpdate(int nMin, int nMax, bool bUpdate);
    /// Float mode; with \a bUpdate takes the range whatever the slider's state.
    void setFloatRangeWithUpdate(float fMin, float fMax, bool bUpdate);
    int getMyUseMode() const { return static_cast<int>(m_eUsageMode); }
    /// Applies a value given as text as the slider would: to the spin box only.
    void onSliderChanged(const QString& strText);
    /// Return and Enter in the watched spin box become `returnPressSignal()`.
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

public slots:
    void onSliderMoved(int nPosition) override;
    void onSliderReleased() override;
    void onTextChanged(const QString& strText) override;
    void onReturnPress(double dValue) override;

private:
    /// Moves the range end that the spin box stands for to \a dValue when it lies beyond it and
    /// beyond the active image's data limit.
    void widenRange(double dValue);
    void emitSliderValue();
};

class CHXSColorBarSlider : public QSlider {
    Q_OBJECT

public:
    explicit CHXSColorBarSlider(QWidget* pParent = nullptr, const char* pszName = nullptr);
    ~CHXSColorBarSlider() override;

protected:
    /// Steps the palette's limit: one per cent for values below 1, one unit up to 100, a tenth
    /// above; away from the user lowers, towards the user raises.
    void wheelEvent(QWheelEvent* pEvent) override;
};
