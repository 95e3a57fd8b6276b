/*
 * Turns typing, dragging and wheel turns on a colour limit into a value in the spin box and a
 * signal for listeners. Typed text first passes through widenRange(), which may move a range end,
 * and is then checked against that range and stored. Slider movement goes another way: it shows
 * the value in the spin box and reports it through the slider signals, and the release stores it.
 * The wheel handler steps from the spin box's value, prints the result as text and hands it to
 * onSliderChanged(). The usage mode selects the integer or float branch, and m_bSliderPressed and
 * m_bSliderDragging carry the drag state between handlers.
 */
#include "palettes/HXSColorBarSliderSpin.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "palettes/HXSAdjustPalette.h"
#include "palettes/HXSPaletteApp.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLocale>
#include <QWheelEvent>

#include <cmath>

namespace {

// The image-adjust record of the active data window, or null.
SImageAdjust* activeImageAdjust()
{
    CHXSChildWindow* pWindow = hxpalettes::activeDataWindow();
    CHXSToolInfo* pInfo = pWindow ? pWindow->getToolInfo() : nullptr;
    return pInfo ? pInfo->getImageAdjust() : nullptr;
}

// Drops the fraction and clamps to the int range first, because casting a double that does not fit
// is undefined in C++: 434.99 gives 434, -0.99 gives 0 and 3e9 gives 2147483647. NaN is caught
// separately since the clamp cannot order it.
int truncToInt(double d)
{
    if (std::isnan(d))
        return 0;
    return static_cast<int>(std::max(-2147483648.0, std::min(2147483647.0, d)));
}

} // namespace

CHXSColorBarSliderSpin::CHXSColorBarSliderSpin(QObject* pParent, const char* pszName)
    : CHXSSliderSpinCombo(pParent, pszName)
{
}

CHXSColorBarSliderSpin::~CHXSColorBarSliderSpin() = default;

void CHXSColorBarSliderSpin::setIntRangeWithUpdate(int nMin, int nMax, bool bUpdate)
{
    setModeAndRange(HXS_USERMODE_INT, nMin, nMax, bUpdate);
}

void CHXSColorBarSliderSpin::setFloatRangeWithUpdate(float fMin, float fMax, bool bUpdate)
{
    setModeAndRange(HXS_USERMODE_FLOAT, fMin, fMax, bUpdate);
}

void CHXSColorBarSliderSpin::widenRange(double dValue)
{
    if (!m_pSpinBox)
        return;
    // Widening needs the active image's limits; without an active window nothing widens.
    const SImageAdjust* pAdjust = activeImageAdjust();
    if (!pAdjust)
        return;
    const QString strName = m_pSpinBox->objectName();
    bool bChanged = false;
    if (strName == QStringLiteral("m_pMaxSpinBox")) {
        // The value must pass both the opposite end, so the range cannot turn over, and the data
        // limit. The end is set to the value itself, without a look at the old end: with dDataMax
        // 60000, typing 70000 sets m_nMax to 70000, and typing 65000 afterwards brings it back to
        // 65000.
        if (isIntMode() && dValue > m_nMin && dValue > pAdjust->dDataMax) {
            m_nMax = truncToInt(dValue);
            bChanged = true;
        } else if (isFloatMode() && dValue > m_fMin && dValue > pAdjust->dDataMax) {
            m_fMax = static_cast<float>(dValue);
            bChanged = true;
        }
    } else if (strName == QStringLiteral("m_pMinSpinBox")) {
        if (isIntMode() && dValue < m_nMax && dValue < pAdjust->dDataMin) {
            m_nMin = truncToInt(dValue);
            bChanged = true;
        } else if (isFloatMode() && dValue < m_fMax && dValue < pAdjust->dDataMin) {
            m_fMin = static_cast<float>(dValue);
            bChanged = true;
        }
    }
    if (bChanged)
        updateScaleFactors();
}

void CHXSColorBarSliderSpin::onTextChanged(const QString& strText)
{
    // Text that is being written into the spin box by code is not user input; handling it here
    // would store and announce it a second time.
    if (m_bSpinBoxBeingSet)
        return;
    m_bSliderPressed = false;
    m_bSliderDragging = false;
    const QLocale oLocale = m_pSpinBox ? m_pSpinBox->locale() : QLocale();
    QString strCopy = strText;
    int nPos = 0;
    if (isIntMode()) {
        bool bOk = false;
        const int nValue = oLocale.toInt(strText, &bOk);
        widenRange(bOk ? nValue : 0);
        // Built after widenRange(), so that a value which has just moved an end is judged by the
        // new range and not rejected by the old one.
        QIntValidator oValidator(m_nMin, m_nMax);
        oValidator.setLocale(oLocale);
        const QValidator::State eState = oValidator.validate(strCopy, nPos);
        // Intermediate covers input still being typed, such as "5" in a range of 10 to 100. It
        // also covers an empty text or a lone minus sign, which hold no number, hence the extra
        // test of bOk.
        if ((eState == QValidator::Acceptable || eState == QValidator::Intermediate) && bOk) {
            setValueInternal(static_cast<float>(nValue), true, false, false);
            if (m_bLiveUpdate)
                emit intValueChanged(m_nValue);
        }
    } else if (isFloatMode()) {
        bool bOk = false;
        const double dValue = oLocale.toDouble(strText, &bOk);
        widenRange(bOk ? dValue : 0.0);
        // Two decimals at most: "12.34" can be accepted, while "12.345" is refused and leaves the
        // stored value alone. Unlike the integer branch, Intermediate text is not passed on.
        QDoubleValidator oValidator(m_fMin, m_fMax, 2);
        oValidator.setLocale(oLocale);
        if (oValidator.validate(strCopy, nPos) == QValidator::Acceptable) {
            const float fValue = oLocale.toFloat(strText);
            setValueInternal(fValue, true, false, true);
            if (m_bLiveUpdate)
                emit floatValueChanged(fValue);
        }
    }
}

// The argument is ignored; the text is read again in the spin box's own locale. Widening comes
// before the commit so that the commit meets the enlarged range.
void CHXSColorBarSliderSpin::onReturnPress(double)
{
    if (m_bSpinBoxBeingSet || !m_pSpinBox)
        return;
    const QLocale oLocale = m_pSpinBox->locale();
    const QString strText = m_pSpinBox->text();
    bool bOk = false;
    const double dValue = oLocale.toDouble(strText, &bOk);
    // The colour bar's range grows to a typed value beyond it; the slider follows the bar, not the text.
    widenRange(bOk ? dValue : 0.0);
    // The commit brings an integer limit shown with decimals ("434.00") to an integer first.
    commitSpinText(strText, m_pSpinBox->decimals(), false);
}

// Reads the stored value, so callers must store the new one first. Every mode other than integer
// is reported as float.
void CHXSColorBarSliderSpin::emitSliderValue()
{
    if (isIntMode())
        emit intSliderValueChanged(m_nValue);
    else
        emit floatSliderValueChanged(m_fValue);
}

void CHXSColorBarSliderSpin::onSliderMoved(int nPosition)
{
    if (m_bSliderPressed)
        m_bSliderDragging = true;
    // The spin box follows the drag; the stored value waits for the release.
    const float fValue = mapSliderPosition(nPosition);
    setValueInternal(fValue, false, true, false);
    if (!m_bLiveUpdate || !m_pSpinBox)
        return;
    // Takes the number from the spin box because the stored value is still the one from before the
    // drag.
    if (isIntMode())
        emit intSliderValueChanged(static_cast<int>(m_pSpinBox->value()));
    else
        emit floatSliderValueChanged(static_cast<float>(m_pSpinBox->value()));
}

// Stores first, since emitSliderValue() sends the stored value. The signal does not depend on
// m_bLiveUpdate, so with live updates off this is where a drag gets reported. The drag flags fall
// after the signal, so directly connected slots still run with them set.
void CHXSColorBarSliderSpin::onSliderReleased()
{
    if (m_pSlider)
        setValueInternal(mapSliderPosition(m_pSlider->value()), true, true, false);
    emitSliderValue();
    m_bSliderPressed = false;
    m_bSliderDragging = false;
}

void CHXSColorBarSliderSpin::onSliderChanged(const QString& strText)
{
    if (m_bSliderPressed)
        m_bSliderDragging = true;
    // The wheel handler prints its numbers with a decimal point in every locale, so the text is
    // read with the C locale here and not with the spin box's.
    const QLocale oLocale = QLocale::c();
    if (isIntMode()) {
        QString strCopy = strText;
        int nPos = 0;
        QIntValidator oValidator(m_nMin, m_nMax);
        bool bOk = false;
        const int nValue = strText.toInt(&bOk);
        // A step outside the range is dropped, not clamped: with a maximum of 1000, the text
        // "1001" changes nothing and sends nothing.
        if (oValidator.validate(strCopy, nPos) != QValidator::Acceptable || !bOk)
            return;
        setValueInternal(static_cast<float>(nValue), false, true, false);
        if (m_bLiveUpdate)
            emit intSliderValueChanged(fixIntValue(nValue));
    } else if (isFloatMode()) {
        const float fValue = oLocale.toFloat(strText);
        setValueInternal(fValue, false, true, false);
        if (m_bLiveUpdate)
            emit floatSliderValueChanged(fValue);
    }
}

bool CHXSColorBarSliderSpin::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            // The key is consumed here, so the spin box would never see it: commit its text
            // first, as its own Return handling does, so the value is stored and sent before
            // the announcement.
            if (m_pSpinBox && pObject == m_pSpinBox.data())
                m_pSpinBox->interpretText();
            emit returnPressSignal();
            return true;
        }
    }
    return QObject::eventFilter(pObject, pEvent);
}

// ---- Slider with its own wheel steps ----------------------------------------------------------------

CHXSColorBarSlider::CHXSColorBarSlider(QWidget* pParent, const char* pszName)
    : QSlider(pParent)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
}

CHXSColorBarSlider::~CHXSColorBarSlider() = default;

void CHXSColorBarSlider::wheelEvent(QWheelEvent* pEvent)
{
    // Accepted before any check, so the turn does not scroll a parent widget even when no limit is
    // changed.
    pEvent->accept();
    // The slider must sit exactly two levels below the palette, and its object name selects the
    // limit; otherwise the turn has no effect.
    auto* pPalette = parentWidget() ? qobject_cast<CHXSAdjustPalette*>(parentWidget()->parentWidget()) : nullptr;
    if (!pPalette)
        return;
    CHXSColorBarSliderSpin* pCombo = nullptr;
    float v = 0.0f;
    if (objectName() == QStringLiteral("m_pMinColorSlider")) {
        pCombo = pPalette->getMinSSCombo();
        v = static_cast<float>(pPalette->minSpinBox()->value());
    } else if (objectName() == QStringLiteral("m_pMaxColorSlider")) {
        pCombo = pPalette->getMaxSSCombo();
        v = static_cast<float>(pPalette->maxSpinBox()->value());
    }
    if (!pCombo)
        return;
    const int d = pEvent->angleDelta().y();
    if (std::fabs(v) < 1.0f) {
        // One per cent of zero is zero, so the value would stay stuck there without a start value.
        // The step below is still added: turning towards the user from 0 gives 1 and then 1.01, or
        // 0.000000101 for efficiency data.
        if (d != 0 && v == 0.0f) {
            CHXSChildWindow* pWindow = hxpalettes::activeDataWindow();
            CHXSDataset* pDataset = pWindow ? pWindow->getDataset() : nullptr;
            const bool bEfficiency = pDataset && pDataset->getUnit() == HXS_UNIT_EFFICIENCY;
            const float fStart = bEfficiency ? 0.0000001f : 1.0f;
            v = d > 0 ? -fStart : fStart;
        }
        if (d > 0)
            v -= 0.01f * std::fabs(v);
        else if (d < 0)
            v += 0.01f * std::fabs(v);
    } else if (d > 0) {
        // From 100 upwards in size the step is a tenth of the value: 500 goes to 450 and -500 to
        // -550, whereas 99 goes to 98.
        v = (v > -100.0f && v < 100.0f) ? v - 1.0f : v - std::fabs(v) / 10.0f;
    } else if (d < 0) {
        v = (v > -100.0f && v < 100.0f) ? v + 1.0f : v + std::fabs(v) / 10.0f;
    }
    QString strText;
    switch (pCombo->getMyUseMode()) {
    case HXS_USERMODE_INT:
    case HXS_USERMODE_EXP:
        strText = QString::asprintf("%d", truncToInt(v));
        break;
    case HXS_USERMODE_FLOAT:
        // Nine decimals keep small values alive: 0.000000101 would become 0.000000 with the six
        // decimals of "%f".
        strText = (std::fabs(v) > 0.0f && std::fabs(v) < 1.0f) ? QString::asprintf("%1.9f", double(v))
                                                                : QString::asprintf("%f", double(v));
        break;
    default:
        strText = QString::asprintf("%1.9f", double(v));
        break;
    }
    pCombo->onSliderChanged(strText);
}
