#pragma once
/// \brief Controller that keeps a slider and a spin box showing one value
/// (`CHXSSliderSpinCombo`).
///
/// The value lives in the combo, not in the widgets. The slider always runs over the positions 0
/// to 100 and the combo maps them onto the value range by one of four usage modes: integer,
/// float, percent (the left half of the slider covers the range up to a fraction of the maximum,
/// the right half the rest) and exponential (integer values on an exponential slider). Moving the
/// slider updates the spin box, typing in the spin box moves the slider, and committed values are
/// announced with `intValueChanged` or `floatValueChanged`.
///
/// The combo never owns the widgets; when one is destroyed its guarded pointer becomes null and
/// the combo skips it. The colour-bar subclass of the image adjust palette overrides the four
/// virtual slots and the event filter.

#include "hxcore_export.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"

#include <QObject>
#include <QPointer>
#include <QSlider>

/// Usage modes of the slider-spin combo.
enum eUserMode {
    HXS_USERMODE_INT = 1,     ///< integer values, linear slider
    HXS_USERMODE_FLOAT = 2,   ///< float values, linear slider
    HXS_USERMODE_PERCENT = 3, ///< float values, two linear halves split at a fraction of the maximum
    HXS_USERMODE_EXP = 4      ///< integer values, exponential slider up to 10000
};

class HXCORE_EXPORT CHXSSliderSpinCombo : public QObject {
    Q_OBJECT

public:
    /// \a pszName is not used.
    explicit CHXSSliderSpinCombo(QObject* pParent = nullptr, const char* pszName = nullptr);
    ~CHXSSliderSpinCombo() override;

    /// Takes the slider (not owned), gives it the range 0..100 and listens to it. The flag is not
    /// used; the slider is not moved to the current value.
    void setSliderControl(QSlider* pSlider, bool bFlag = false);
    /// Takes the spin box (not owned) and listens to it; its range, decimals and value are the
    /// caller's.
    void setSpinBoxControl(QDoubleSpinBoxEx* pSpinBox);
    QSlider* sliderControl() const { return m_pSlider; }
    QDoubleSpinBoxEx* spinBoxControl() const { return m_pSpinBox; }

    // Each range setter first switches to the mode it names, then clamps the value; a value that
    // the clamp changes is written to both widgets and announced.
    void setIntRange(int nMin, int nMax);
    void setExpRange(int nMin, int nMax);
    void setFloatRange(float fMin, float fMax);
    void setPercentRange(float fMin, float fMax);
    /// Takes the range only when \a bUpdate is true and the user is not holding the slider.
    void setIntRangeWithUpdateStats(int nMin, int nMax, bool bUpdate);
    void setFloatRangeWithUpdateStats(float fMin, float fMax, bool bUpdate);
    /// Fraction of the float maximum that the middle of the slider stands for in percent mode.
    void setHalfSliderPercentageScale(float fFraction);
    /// Changes the mode only; ranges and scales are left alone.
    void setUsageMode(eUserMode eMode) { m_eUsageMode = eMode; }
    eUserMode usageMode() const { return m_eUsageMode; }

    /// Integer and exponential modes only: clamps, stores, shows and announces the value (also
    /// when it did not change).
    void setIntValue(int nValue);
    /// Float and percent modes only: the float counterpart of `setIntValue`.
    void setFloatValue(float fValue);
    int intValue() const { return m_nValue; }
    float floatValue() const { return m_fValue; }
    int intMinimum() const { return m_nMin; }
    int intMaximum() const { return m_nMax; }
    float floatMinimum() const { return m_fMin; }
    float floatMaximum() const { return m_fMax; }
    int fixIntValue(int nValue) const;
    float fixFloatValue(float fValue) const;
    /// The single path by which the combo writes a value: clamps it to the current mode's range
    /// and, as asked, stores it and writes it to the spin box and the slider, with their signals
    /// blocked. Sends nothing.
    void setValueInternal(float fValue, bool bStore, bool bUpdateSpinBox, bool bUpdateSlider);

    void setFloatDisplayPrecision(int nDecimals) { m_nFloatPrecision = nDecimals; }
    int floatDisplayPrecision() const { return m_nFloatPrecision; }
    /// Live update: value signals also during drags and while typing.
    void setUpdateView(bool bLive) { m_bLiveUpdate = bLive; }
    bool updateView() const { return m_bLiveUpdate; }
    void setUpdateStats(bool bUpdate) { m_bUpdateStats = bUpdate; }
    bool getUpdateStats() const { return m_bUpdateStats; }

    /// Shortens exponential notation: outside an exponent every character is copied; inside one
    /// '+' and '0' are dropped, '-' is copied and keeps it open, any other character closes it; a
    /// trailing 'e' or 'E' is removed. Writes into \a pszTarget (into the source when null) and
    /// returns the length: "1.50e+003" becomes "1.50e3".
    static int adjustExpValue(char* pszSource, char* pszTarget);

    int mapSliderValuetoIntRange(int nPosition) const;
    float mapSliderValuetoFloatRange(int nPosition) const;
    float mapSliderValueToPercentRange(int nPosition) const;
    int mapSliderValuetoExpRange(int nPosition) const;
    /// Slider position of a value under a mode; 0 for an unknown mode or a zero-width range.
    int mapValuetoSliderRange(float fValue, eUserMode eMode) const;
    void updateScaleFactors();

    bool isSliderPressed() const { return m_bSliderPressed; }
    bool isSliderDragging() const { return m_bSliderDragging; }

signals:
    /// A value of the integer or exponential mode was committed.
    void intValueChanged(int nValue);
    /// A value of the float or percent mode was committed.
    void floatValueChanged(float fValue);
    /// Sent only by the colour-bar subclass.
    void intSliderValueChanged(int nValue);
    /// Sent only by the colour-bar subclass.
    void floatSliderValueChanged(float fValue);
    /// Sent only by the colour-bar subclass's event filter.
    void returnPressSignal();

public slots:
    void onSliderValueChanged(int nPosition);
    void onSliderPressed();
    virtual void onSliderMoved(int nPosition);
    virtual void onSliderReleased();
    virtual void onTextChanged(const QString& strText);
    /// Has no effect.
    void updateValue();
    /// Commits the spin box's text; a text the range does not accept restores the slider's value.
    void onReturnPress();
    /// The same as `onReturnPress()`; the argument is not used.
    virtual void onReturnPress(double dValue);
    void onTBFocusLost();

protected:
    bool isIntMode() const { return m_eUsageMode == HXS_USERMODE_INT || m_eUsageMode == HXS_USERMODE_EXP; }
    bool isFloatMode() const
    {
        return m_eUsageMode == HXS_USERMODE_FLOAT || m_eUsageMode == HXS_USERMODE_PERCENT;
    }
    /// The value of a slider position under the current mode.
    float mapSliderPosition(int nPosition) const;
    /// Announces the stored value of the current mode.
    void emitStoredValue();
    /// Clamps the stored value after a range change; writes and announces it when it changed.
    void clampStoredValue();
    /// Switches to \a eMode, takes the range when \a bTakeRange, then rescales and clamps.
    void setModeAndRange(eUserMode eMode, double dMin, double dMax, bool bTakeRange);
    /// Commits a typed text under the current mode (\a nDecimals for the float check) and sends the
    /// value; the slider follows when \a bUpdateSlider. A text the range does not accept takes the
    /// slider's value back. Needs the spin box.
    void commitSpinText(QString strText, int nDecimals, bool bUpdateSlider);

    bool m_bSliderPressed = false;
    bool m_bSliderDragging = false;
    bool m_bSpinBoxBeingSet = false;
    bool m_bSliderBeingSet = false;
    bool m_bLiveUpdate = false;
    bool m_bUpdateStats = false;
    QPointer<QSlider> m_pSlider;
    QPointer<QDoubleSpinBoxEx> m_pSpinBox;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 50;
    int m_nSliderMin = 0;
    int m_nSliderMax = 100;
    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
    float m_fValue = 0.5f;
    eUserMode m_eUsageMode = HXS_USERMODE_INT;
    int m_nFloatPrecision = 2;
    double m_dIntScale = 0.0;
    double m_dFloatScale = 0.0;
    double m_dPercentLowerScale = 0.0;
    double m_dPercentUpperScale = 0.0;
    double m_dHalfSliderPercentage = 0.1;
};
