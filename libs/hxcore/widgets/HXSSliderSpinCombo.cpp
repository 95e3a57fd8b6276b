/*
 * Couples a slider and a spin box so that both show one stored value, kept as an integer or a
 * float depending on the usage mode. User input from either control arrives in the slots, is
 * mapped or parsed, and goes through setValueInternal, which clamps it, stores it and writes it to
 * the control that did not cause the change. That method emits nothing, so the callers announce
 * the value themselves. The slider mapping relies on scale factors derived from the range, which
 * must be recomputed whenever the range changes. The pressed, dragging and being-set flags keep
 * one user action from being handled twice or from echoing between the controls.
 */
#include "hxcore/widgets/HXSSliderSpinCombo.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Steepness of the exponential slider curve; both mapping directions must use the same factor to
// undo each other.
constexpr double kExpFactor = 0.08;

// Truncates toward zero, keeping the result inside the int range (no undefined conversion of
// huge or undefined values).
int truncToInt(double d)
{
    // Without this test std::min would return its first argument for NaN, and the result would be
    // the largest int instead of 0.
    if (std::isnan(d))
        return 0;
    d = std::max(-2147483648.0, std::min(2147483647.0, d));
    return static_cast<int>(d);
}

// Restores a flag on every way out of a scope.
class FlagGuard {
public:
    // Sets the flag at once and puts back the value found, not plain false, so an inner guard that
    // ends leaves the flag set for the outer one.
    explicit FlagGuard(bool& bFlag)
        : m_bFlag(bFlag)
        , m_bSaved(bFlag)
    {
        m_bFlag = true;
    }
    ~FlagGuard() { m_bFlag = m_bSaved; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_bFlag;
    bool m_bSaved;
};

// A spin box with decimals shows an integer value with them ("151.00"), which an integer
// validator rejects. A committed number is therefore read as the box shows it and brought to the
// nearest integer before the range check; text that is not a number stays as it is (and is
// rejected).
QString integerText(const QString& strText, const QLocale& oLocale)
{
    bool bOk = false;
    oLocale.toInt(strText, &bOk);
    if (bOk)
        return strText;
    // For example "150.6" is read as 150.6 and handed on as "151"; halves are rounded away from
    // zero. Empty text fails both conversions and comes back unchanged.
    const double d = oLocale.toDouble(strText, &bOk);
    if (!bOk || !std::isfinite(d) || std::fabs(d) > 2147483647.0)
        return strText;
    return QString::number(static_cast<int>(std::lround(d)));
}

} // namespace

CHXSSliderSpinCombo::CHXSSliderSpinCombo(QObject* pParent, const char*)
    : QObject(pParent)
{
    // Derives the scales from the initial range, so that positions can be mapped before a range is
    // set.
    updateScaleFactors();
}

CHXSSliderSpinCombo::~CHXSSliderSpinCombo() = default;

void CHXSSliderSpinCombo::setSliderControl(QSlider* pSlider, bool)
{
    m_pSlider = pSlider;
    if (!pSlider)
        return;
    // The range is set before the signals are connected, so a value change caused by the new
    // limits does not reach onSliderValueChanged as if the user had moved the slider.
    pSlider->setRange(m_nSliderMin, m_nSliderMax);
    connect(pSlider, &QSlider::sliderPressed, this, &CHXSSliderSpinCombo::onSliderPressed);
    connect(pSlider, &QSlider::sliderMoved, this, &CHXSSliderSpinCombo::onSliderMoved);
    connect(pSlider, &QSlider::sliderReleased, this, &CHXSSliderSpinCombo::onSliderReleased);
    connect(pSlider, &QSlider::valueChanged, this, &CHXSSliderSpinCombo::onSliderValueChanged);
}

void CHXSSliderSpinCombo::setSpinBoxControl(QDoubleSpinBoxEx* pSpinBox)
{
    m_pSpinBox = pSpinBox;
    if (!pSpinBox)
        return;
    // textChanged comes at the same moment as the text form of valueChanged.
    connect(pSpinBox, &QDoubleSpinBox::textChanged, this, &CHXSSliderSpinCombo::onTextChanged);
    // Each value change of the box, arrow steps included, takes the same commit path as Return, so
    // it is announced even when live update is off.
    connect(pSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            QOverload<double>::of(&CHXSSliderSpinCombo::onReturnPress));
}

void CHXSSliderSpinCombo::setIntRange(int nMin, int nMax)
{
    setModeAndRange(HXS_USERMODE_INT, nMin, nMax, true);
}

void CHXSSliderSpinCombo::setExpRange(int nMin, int nMax)
{
    setModeAndRange(HXS_USERMODE_EXP, nMin, nMax, true);
}

void CHXSSliderSpinCombo::setFloatRange(float fMin, float fMax)
{
    setModeAndRange(HXS_USERMODE_FLOAT, fMin, fMax, true);
}

void CHXSSliderSpinCombo::setPercentRange(float fMin, float fMax)
{
    setModeAndRange(HXS_USERMODE_PERCENT, fMin, fMax, true);
}

void CHXSSliderSpinCombo::setIntRangeWithUpdateStats(int nMin, int nMax, bool bUpdate)
{
    // The new range is taken only while the slider is not held. Otherwise the same slider position
    // would suddenly stand for another value in the middle of a drag.
    setModeAndRange(HXS_USERMODE_INT, nMin, nMax, bUpdate && !m_bSliderPressed && !m_bSliderDragging);
}

void CHXSSliderSpinCombo::setFloatRangeWithUpdateStats(float fMin, float fMax, bool bUpdate)
{
    setModeAndRange(HXS_USERMODE_FLOAT, fMin, fMax, bUpdate && !m_bSliderPressed && !m_bSliderDragging);
}

// Switches the mode in every case, but replaces the limits only when bTakeRange is true. The
// scales must be renewed before the stored value is clamped, because clamping moves the slider
// through them.
void CHXSSliderSpinCombo::setModeAndRange(eUserMode eMode, double dMin, double dMax, bool bTakeRange)
{
    m_eUsageMode = eMode;
    if (bTakeRange) {
        // Integers and floats pass through a double unchanged.
        if (isIntMode()) {
            m_nMin = static_cast<int>(dMin);
            m_nMax = static_cast<int>(dMax);
        } else {
            m_fMin = static_cast<float>(dMin);
            m_fMax = static_cast<float>(dMax);
        }
    }
    updateScaleFactors();
    clampStoredValue();
}

void CHXSSliderSpinCombo::setHalfSliderPercentageScale(float fFraction)
{
    m_dHalfSliderPercentage = fFraction;
    updateScaleFactors();
}

// Announces a value only if the range forced it to change: with 80 stored and a new range of 0 to
// 50, both controls go to 50 and 50 is emitted, while a stored 30 causes no signal.
void CHXSSliderSpinCombo::clampStoredValue()
{
    if (isIntMode()) {
        const int nFixed = fixIntValue(m_nValue);
        if (nFixed != m_nValue) {
            setValueInternal(static_cast<float>(nFixed), true, true, true);
            emit intValueChanged(m_nValue);
        }
    } else if (isFloatMode()) {
        const float fFixed = fixFloatValue(m_fValue);
        if (fFixed != m_fValue) {
            setValueInternal(fFixed, true, true, true);
            emit floatValueChanged(m_fValue);
        }
    }
}

// Ignored outside the integer modes. The signal carries the clamped value and is sent even if that
// equals the previous one.
void CHXSSliderSpinCombo::setIntValue(int nValue)
{
    if (!isIntMode())
        return;
    setValueInternal(static_cast<float>(fixIntValue(nValue)), true, true, true);
    emit intValueChanged(m_nValue);
}

void CHXSSliderSpinCombo::setFloatValue(float fValue)
{
    if (!isFloatMode())
        return;
    setValueInternal(fixFloatValue(fValue), true, true, true);
    emit floatValueChanged(m_fValue);
}

int CHXSSliderSpinCombo::fixIntValue(int nValue) const
{
    return nValue < m_nMin ? m_nMin : std::min(nValue, m_nMax);
}

float CHXSSliderSpinCombo::fixFloatValue(float fValue) const
{
    // NaN compares false with both limits and would otherwise pass through the clamping unchanged.
    if (std::isnan(fValue))
        return m_fMin;
    return fValue < m_fMin ? m_fMin : std::min(fValue, m_fMax);
}

// Clamps the value, then stores and shows it as the flags ask. Callers switch off the update of
// the control the input came from, so that typed text is not rewritten under the cursor and the
// slider does not jump during a drag. The stored float keeps its full precision even if the box
// rounds: 0.126 appears as 0.13 in a box with two decimals.
void CHXSSliderSpinCombo::setValueInternal(float fValue, bool bStore, bool bUpdateSpinBox, bool bUpdateSlider)
{
    double dShown = 0.0;
    if (isIntMode()) {
        const int nValue = fixIntValue(truncToInt(fValue));
        if (bStore)
            m_nValue = nValue;
        dShown = nValue;
    } else {
        const float fFixed = fixFloatValue(fValue);
        if (bStore)
            m_fValue = fFixed;
        dShown = fFixed;
    }
    if (bUpdateSpinBox && m_pSpinBox) {
        const FlagGuard guard(m_bSpinBoxBeingSet);
        // A block set by the caller (a palette showing a record) outlives this update.
        const bool bSpinBlocked = m_pSpinBox->blockSignals(true);
        m_pSpinBox->setValue(dShown);
        m_pSpinBox->blockSignals(bSpinBlocked);
    }
    if (bUpdateSlider && m_pSlider) {
        // Mapped from the clamped value, so input outside the range cannot push the slider beyond
        // the matching end.
        const int nPosition = mapValuetoSliderRange(static_cast<float>(dShown), m_eUsageMode);
        const FlagGuard guard(m_bSliderBeingSet);
        const bool bSliderBlocked = m_pSlider->blockSignals(true);
        m_pSlider->setValue(nPosition);
        m_pSlider->blockSignals(bSliderBlocked);
    }
}

// Computes the value change per slider step. In percent mode the slider has two linear halves
// meeting at the half-slider fraction of the maximum: with range 0 to 400 and fraction 0.25, the
// middle is 100, and the steps are 2 below it and 6 above it.
void CHXSSliderSpinCombo::updateScaleFactors()
{
    const double dSpan = m_nSliderMax - m_nSliderMin;
    m_dIntScale = (static_cast<double>(m_nMax) - m_nMin) / dSpan;
    m_dFloatScale = (static_cast<double>(m_fMax) - m_fMin) / dSpan;
    m_dPercentLowerScale = (m_dHalfSliderPercentage * m_fMax - m_fMin) / 50.0;
    m_dPercentUpperScale = (m_fMax - m_dHalfSliderPercentage * m_fMax) / 50.0;
}

int CHXSSliderSpinCombo::mapSliderValuetoIntRange(int nPosition) const
{
    // Returns the minimum directly, because adding 0.5 and truncating toward zero would turn a
    // minimum of -10 into -9.
    if (nPosition <= 0)
        return m_nMin;
    // On a slider from 0 to 100 with the range 10 to 20, position 37 gives 3.7 + 10 + 0.5 = 14.2,
    // hence 14. Value 14 maps back to position 40, which is why a slider move does not write the
    // slider again.
    return truncToInt(nPosition * m_dIntScale + m_nMin + 0.5);
}

float CHXSSliderSpinCombo::mapSliderValuetoFloatRange(int nPosition) const
{
    return static_cast<float>(nPosition * m_dFloatScale + m_fMin);
}

float CHXSSliderSpinCombo::mapSliderValueToPercentRange(int nPosition) const
{
    const int nHalf = (m_nSliderMax - m_nSliderMin) / 2;
    if (nPosition > nHalf)
        return static_cast<float>((nPosition - nHalf) * m_dPercentUpperScale + m_dHalfSliderPercentage * m_fMax);
    return static_cast<float>(nPosition * m_dPercentLowerScale + m_fMin);
}

int CHXSSliderSpinCombo::mapSliderValuetoExpRange(int nPosition) const
{
    // The lowest positions stand for themselves, so the curve can reach 0; the exponential alone
    // never does.
    if (nPosition < 3)
        return nPosition;
    // Position 100 gives 10000 and position 50 gives 10000 * exp(-4), about 183.
    const double d = 10000.0 * std::exp(kExpFactor * nPosition) / std::exp(kExpFactor * 100.0);
    return truncToInt(static_cast<float>(d));
}

// Inverse of the position mappings; adding 0.5 before truncation picks the nearest position. A
// scale of 0, as when minimum equals maximum, would mean a division by zero, so those cases return
// an end of the slider.
int CHXSSliderSpinCombo::mapValuetoSliderRange(float fValue, eUserMode eMode) const
{
    const double v = fValue;
    double dPosition = 0.0;
    switch (eMode) {
    case HXS_USERMODE_INT:
        if (m_dIntScale == 0.0)
            return 0;
        dPosition = (v - m_nMin) / m_dIntScale + 0.5;
        break;
    case HXS_USERMODE_FLOAT:
        if (m_dFloatScale == 0.0)
            return 0;
        dPosition = (v - m_fMin) / m_dFloatScale + 0.5;
        break;
    case HXS_USERMODE_PERCENT: {
        const double m = m_dHalfSliderPercentage * m_fMax;
        if (v <= m) {
            if (m_dPercentLowerScale == 0.0)
                return 0;
            dPosition = (v - m_fMin) / m_dPercentLowerScale + 0.5;
        } else {
            if (m_dPercentUpperScale == 0.0)
                return m_nSliderMax;
            // With range 0 to 400 and fraction 0.25, value 250 gives 50 + 150 / 6 + 0.5 = 75.5,
            // hence position 75.
            dPosition = 50.0 + (v - m) / m_dPercentUpperScale + 0.5;
        }
        break;
    }
    case HXS_USERMODE_EXP:
        // The logarithm needs a positive value and maximum; anything else is the slider's start.
        if (!(v > 0.0) || m_nMax <= 0)
            return 0;
        // Solves the exponential curve for the position: with a maximum of 10000, value 183 gives
        // about 50.5, hence 50.
        dPosition = std::log(std::exp(kExpFactor * 100.0) * v / m_nMax) / kExpFactor + 0.5;
        break;
    }
    if (!std::isfinite(dPosition))
        return 0;
    return truncToInt(dPosition);
}

float CHXSSliderSpinCombo::mapSliderPosition(int nPosition) const
{
    switch (m_eUsageMode) {
    case HXS_USERMODE_INT:
        return static_cast<float>(mapSliderValuetoIntRange(nPosition));
    case HXS_USERMODE_FLOAT:
        return mapSliderValuetoFloatRange(nPosition);
    case HXS_USERMODE_PERCENT:
        return mapSliderValueToPercentRange(nPosition);
    case HXS_USERMODE_EXP:
        return static_cast<float>(mapSliderValuetoExpRange(nPosition));
    }
    return 0.0f;
}

void CHXSSliderSpinCombo::emitStoredValue()
{
    if (isIntMode())
        emit intValueChanged(m_nValue);
    else
        emit floatValueChanged(m_fValue);
}

void CHXSSliderSpinCombo::onSliderPressed()
{
    m_bSliderPressed = true;
    m_bSliderDragging = false;
}

void CHXSSliderSpinCombo::onSliderMoved(int nPosition)
{
    // Set on the first move, before the slider reports its changed value, so that
    // onSliderValueChanged leaves the rest of the drag to this slot.
    if (m_bSliderPressed)
        m_bSliderDragging = true;
    setValueInternal(mapSliderPosition(nPosition), true, true, false);
    // Without live update the stored value and the box follow the drag, but listeners hear of it
    // only on release.
    if (m_bLiveUpdate)
        emitStoredValue();
}

void CHXSSliderSpinCombo::onSliderValueChanged(int nPosition)
{
    // A drag is handled by the move and release slots.
    if (m_bSliderDragging)
        return;
    // Also set for changes by key or wheel, which have no press; a release or a text change clears
    // it, and until then the range setters with update control keep the old limits.
    m_bSliderPressed = true;
    if (m_bSliderBeingSet)
        return;
    setValueInternal(mapSliderPosition(nPosition), true, true, false);
    emitStoredValue();
}

void CHXSSliderSpinCombo::onSliderReleased()
{
    if (m_pSlider)
        setValueInternal(mapSliderPosition(m_pSlider->value()), true, true, false);
    // Emitted before the flags are cleared, so a listener that sets a new range in response still
    // finds the slider held and the limits stay as they are.
    emitStoredValue();
    m_bSliderPressed = false;
    m_bSliderDragging = false;
}

// Follows the text while it is being typed and takes it only if it is complete and in range: with
// range 0 to 100, "15" is stored and moves the slider, while "150" leaves the stored value as it
// was. The box itself is not touched.
void CHXSSliderSpinCombo::onTextChanged(const QString& strText)
{
    if (m_bSpinBoxBeingSet)
        return;
    m_bSliderPressed = false;
    m_bSliderDragging = false;
    const QLocale oLocale = m_pSpinBox ? m_pSpinBox->locale() : QLocale();
    QString strCopy = strText;
    int nPos = 0;
    if (isIntMode()) {
        QIntValidator oValidator(m_nMin, m_nMax);
        oValidator.setLocale(oLocale);
        bool bOk = false;
        const int nValue = oLocale.toInt(strText, &bOk);
        // Text with decimals such as "151.00" stops here too; commitSpinText is the one that
        // converts it.
        if (oValidator.validate(strCopy, nPos) != QValidator::Acceptable || !bOk)
            return;
        setValueInternal(static_cast<float>(nValue), true, false, true);
        if (m_bLiveUpdate)
            emit intValueChanged(m_nValue);
    } else if (isFloatMode()) {
        QDoubleValidator oValidator(m_fMin, m_fMax, 2);
        oValidator.setLocale(oLocale);
        if (oValidator.validate(strCopy, nPos) != QValidator::Acceptable)
            return;
        const float fValue = oLocale.toFloat(strText);
        setValueInternal(fValue, true, false, true);
        if (m_bLiveUpdate)
            emit floatValueChanged(fValue);
    }
}

void CHXSSliderSpinCombo::updateValue()
{
    // The slider and the box keep each other in step in their own change slots.
}

void CHXSSliderSpinCombo::onReturnPress()
{
    // Also the null check commitSpinText depends on, since that method uses the box without
    // testing it.
    if (m_bSpinBoxBeingSet || !m_pSpinBox)
        return;
    commitSpinText(m_pSpinBox->text(), m_nFloatPrecision, true);
}

// Unlike onTextChanged, this rewrites the box and emits regardless of live update. Integer text
// that is rejected falls back to the slider: with range 0 to 100 on a slider of the same range
// standing at 40, "250" puts 40 back into the box and emits it. Without a slider nothing is
// restored.
void CHXSSliderSpinCombo::commitSpinText(QString strText, int nDecimals, bool bUpdateSlider)
{
    const QLocale oLocale = m_pSpinBox->locale();
    int nPos = 0;
    if (isIntMode()) {
        strText = integerText(strText, oLocale);
        QIntValidator oValidator(m_nMin, m_nMax);
        oValidator.setLocale(oLocale);
        if (oValidator.validate(strText, nPos) == QValidator::Acceptable) {
            bool bOk = false;
            const int nValue = oLocale.toInt(strText, &bOk);
            if (!bOk)
                return;
            setValueInternal(static_cast<float>(nValue), true, true, bUpdateSlider);
            emit intValueChanged(m_nValue);
            return;
        }
    } else if (isFloatMode()) {
        QDoubleValidator oValidator(m_fMin, m_fMax, nDecimals);
        oValidator.setLocale(oLocale);
        const QValidator::State eState = oValidator.validate(strText, nPos);
        if (eState == QValidator::Acceptable || eState == QValidator::Intermediate) {
            const float fValue = oLocale.toFloat(strText);
            setValueInternal(fValue, true, true, bUpdateSlider);
            emit floatValueChanged(fValue);
            return;
        }
    } else {
        return;
    }
    // A text the range does not accept: the slider's position gives the value back.
    if (m_pSlider)
        onSliderValueChanged(m_pSlider->value());
}

void CHXSSliderSpinCombo::onReturnPress(double)
{
    onReturnPress();
}

void CHXSSliderSpinCombo::onTBFocusLost()
{
    onReturnPress();
}

// Shortens the exponent by dropping plus signs and leading zeros: "1.5e+05" becomes "1.5e5" and
// "2e-03" becomes "2e-3". A null target means editing in place, which works because writing never
// overtakes reading. A separate target needs room for the source text and its terminator. Returns
// the new length.
int CHXSSliderSpinCombo::adjustExpValue(char* pszSource, char* pszTarget)
{
    if (!pszSource)
        return 0;
    char* pOut = pszTarget ? pszTarget : pszSource;
    int n = 0;
    bool bInExponent = false;
    for (const char* p = pszSource; *p != '\0'; ++p) {
        const char c = *p;
        if (!bInExponent) {
            pOut[n++] = c;
            if (c == 'e' || c == 'E')
                bInExponent = true;
        } else if (c == '+' || c == '0') {
            continue;
        } else if (c == '-') {
            pOut[n++] = c;
        } else {
            pOut[n++] = c;
            // The first other character ends the stripping, so the zero in "1e+10" survives.
            bInExponent = false;
        }
    }
    // An exponent of nothing but zeros leaves a bare "e", which is dropped: "1e+00" becomes "1".
    if (n > 0 && (pOut[n - 1] == 'e' || pOut[n - 1] == 'E'))
        --n;
    pOut[n] = '\0';
    return n;
}
