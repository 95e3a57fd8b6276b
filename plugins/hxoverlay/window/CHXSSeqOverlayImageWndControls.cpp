// The overlay window's controls that edit the highlighted image's settings (colour table,
// reverse and logarithmic scale, display range, opacity) and the window-wide unit and number of
// colour scales per column. Each edit is stored under the image's click number and recomposed.

#include "window/CHXSSeqOverlayImageWnd.h"

#include "window/CHXSSeqOverlayImageView.h"
#include "rules/HXOverlayRules.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"

#include <QListWidgetItem>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Every handler here follows one path: find the highlighted image's key, store the changed setting
// under it, and call updateOverlayImage. Settings live in maps keyed by click number, while the
// controls show only the highlighted image, so the controls must be loaded for that image before a
// handler reads them. The display range is held twice, in the spin boxes and in the slider combos,
// and the spin boxes are what onChangeMinMaxValue stores. A unit change recomputes the ranges of
// all datasets first, then reloads the controls and composes once at the end.
constexpr long kLogError = 3;

} // namespace

// The colour table box works with positions but m_oColorTableMap holds table types; this and
// getCBIndexForCT convert between the two.
HXS_COLORTABLE_TYPES CHXSSeqOverlayImageWnd::getCTForCBIndex(int nIndex)
{
    return hxoverlay::colorTableForComboIndex(nIndex);
}

int CHXSSeqOverlayImageWnd::getCBIndexForCT(HXS_COLORTABLE_TYPES eTable)
{
    return hxoverlay::comboIndexForColorTable(eTable);
}

// Draws the sample from the controls, not from the maps, so it shows a choice even while no list
// item is current.
void CHXSSeqOverlayImageWnd::updateColorTablePixmap()
{
    if (!m_pPalettePixmapView)
        return;
    m_pPalettePixmapView->setPaletteCT(getCTForCBIndex(m_pColorTableCB->currentIndex()), 0.2f, 1.0f);
    m_pPalettePixmapView->setPaletteCTReverse(m_pReverseColorMapCheck->isChecked());
    m_pPalettePixmapView->update();
}

void CHXSSeqOverlayImageWnd::onActivateColorTableComboBox()
{
    // The sample is refreshed before the key is tested, so it follows the box even when there is
    // no image to store the choice for.
    updateColorTablePixmap();
    const QString strKey = currentKey();
    if (strKey.isEmpty())
        return;
    m_oColorTableMap.insert(strKey, getCTForCBIndex(m_pColorTableCB->currentIndex()));
    updateOverlayImage();
}

void CHXSSeqOverlayImageWnd::onReverseColorMapToggled(bool bOn)
{
    const QString strKey = currentKey();
    if (strKey.isEmpty())
        return;
    m_oReverseMap.insert(strKey, bOn);
    updateColorTablePixmap();
    updateOverlayImage();
}

void CHXSSeqOverlayImageWnd::onLogarithmicScaleToggled(bool bOn)
{
    const QString strKey = currentKey();
    if (strKey.isEmpty())
        return;
    m_oLogScaleMap.insert(strKey, bOn);
    updateColorTablePixmap();
    updateOverlayImage();
}

// The number is neither used nor stored here, as it belongs to the window and not to one image; a
// new composition is all that is needed.
void CHXSSeqOverlayImageWnd::onChangeColorBarsPerColumn(int)
{
    updateOverlayImage();
}

void CHXSSeqOverlayImageWnd::onChangeOpacitySliderValue()
{
    m_pOpacitySpinBox->setValue(m_pOpacitySlider->value());
    const QString strKey = currentKey();
    if (strKey.isEmpty())
        return;
    // 70 is the same fallback that opacityOf uses, so an image without an entry counts as 70.
    // Moving the slider to 70 then stores nothing and composes nothing, while 55 is stored and
    // shown.
    if (m_oOpacityMap.value(strKey, 70) != m_pOpacitySpinBox->value()) {
        m_oOpacityMap.insert(strKey, m_pOpacitySpinBox->value());
        updateOverlayImage();
    }
}

// Stores nothing itself: it only moves the slider, and the map is written in
// onChangeOpacitySliderValue.
void CHXSSeqOverlayImageWnd::onChangeOpacitySpinBoxValue()
{
    m_pOpacitySlider->setValue(m_pOpacitySpinBox->value());
}

void CHXSSeqOverlayImageWnd::updateMinMaxSSComboSettings()
{
    // m_nUnitIndex is the position in the unit box and is also compared with the HXS_UNIT
    // constants, so the order of the box's entries has to agree with them.
    const bool bFloat = m_nUnitIndex != HXS_UNIT_COUNTS;
    m_pMinSpinBox->setScientificNotation(bFloat);
    m_pMinSpinBox->setFloatDomain(bFloat);
    m_pMaxSpinBox->setScientificNotation(bFloat);
    m_pMaxSpinBox->setFloatDomain(bFloat);
    if (!bFloat) {
        m_pMinSSCombo->setUsageMode(HXS_USERMODE_INT);
        m_pMaxSSCombo->setUsageMode(HXS_USERMODE_INT);
        return;
    }
    const int nDecimals = m_nUnitIndex == HXS_UNIT_RADIANCE ? 4 : 15;
    m_pMinSpinBox->setDecimals(nDecimals);
    m_pMaxSpinBox->setDecimals(nDecimals);
    m_pMinSSCombo->setUsageMode(HXS_USERMODE_EXP);
    m_pMaxSSCombo->setUsageMode(HXS_USERMODE_EXP);
    m_pMinSSCombo->setFloatDisplayPrecision(nDecimals);
    m_pMaxSSCombo->setFloatDisplayPrecision(nDecimals);
}

// Each bound limits the other, so the two cannot cross. With data from 0 to 1000 and a display
// range of 100 to 600, the minimum may run from 0 to 600 and the maximum from 100 to 1000. Without
// a current item the maps yield 0 for all four values.
void CHXSSeqOverlayImageWnd::setMinMaxSSComboValues()
{
    if (!m_pMinSSCombo || !m_pMaxSSCombo)
        return;
    const QString strKey = currentKey();
    const double dLo = m_oMinValueMap.value(strKey);
    const double dHi = m_oMaxValueMap.value(strKey);
    const double dDataLo = m_oDataMinMap.value(strKey);
    const double dDataHi = m_oDataMaxMap.value(strKey);
    // Loading is not an edit: with both combos blocked, their signals cannot reach the change
    // handlers and store half-loaded values.
    const QSignalBlocker oBlockMin(m_pMinSSCombo);
    const QSignalBlocker oBlockMax(m_pMaxSSCombo);
    // Number mode and decimals have to fit the unit before ranges and values are put in.
    updateMinMaxSSComboSettings();
    m_pMinSpinBox->setRange(dDataLo, dHi);
    m_pMaxSpinBox->setRange(dLo, dDataHi);
    if (m_nUnitIndex != HXS_UNIT_COUNTS) {
        m_pMaxSSCombo->setFloatRange(float(dLo), float(dDataHi));
        m_pMaxSSCombo->setFloatValue(float(dHi));
        m_pMinSSCombo->setFloatRange(float(dDataLo), float(dHi));
        m_pMinSSCombo->setFloatValue(float(dLo));
        // One step is a fiftieth of the display range: 100 to 600 gives 10.
        m_pMinSpinBox->setSingleStep((dHi - dLo) / 50.0);
        m_pMaxSpinBox->setSingleStep((dHi - dLo) / 50.0);
    } else {
        // The integer combos take whole counts and int() drops the fraction, so 99.7 is loaded as
        // 99.
        m_pMaxSSCombo->setIntRange(int(dLo), int(dDataHi));
        m_pMaxSSCombo->setIntValue(int(dHi));
        m_pMinSSCombo->setIntRange(int(dDataLo), int(dHi));
        m_pMinSSCombo->setIntValue(int(dLo));
        m_pMinSpinBox->setSingleStep(1.0);
        m_pMaxSpinBox->setSingleStep(1.0);
    }
}

// The new minimum becomes the lower limit of the maximum, whose upper limit is kept: with a limit
// of 1000, entering 300 lets the maximum run from 300 to 1000.
void CHXSSeqOverlayImageWnd::onChangeValueMinSpinBox(int nValue)
{
    const int nMax = int(m_pMaxSpinBox->maximum());
    m_pMaxSpinBox->setRange(nValue, nMax);
    m_pMaxSSCombo->setIntRange(nValue, nMax);
    {
        // Blocked so that writing the maximum back raises no change signal of its own; the call at
        // the end does the storing.
        const QSignalBlocker oBlock(m_pMaxSSCombo);
        m_pMaxSSCombo->setIntValue(int(m_pMaxSpinBox->value()));
    }
    onChangeMinMaxValue();
}

void CHXSSeqOverlayImageWnd::onChangeValueMinSlider(int)
{
    onChangeMinMaxValue();
}

void CHXSSeqOverlayImageWnd::onChangeFloatValueMinSpinBox(float fValue)
{
    const float fMax = float(m_pMaxSpinBox->maximum());
    m_pMaxSpinBox->setRange(fValue, fMax);
    m_pMaxSSCombo->setFloatRange(std::fabs(fValue), std::fabs(fMax));
    // The span here reaches to the upper limit of the maximum, not to its current value: a new
    // minimum of 100 with a limit of 1100 gives a step of 20.
    m_pMaxSpinBox->setSingleStep((fMax - fValue) / 50.0);
    {
        const QSignalBlocker oBlock(m_pMaxSSCombo);
        m_pMaxSSCombo->setFloatValue(float(m_pMaxSpinBox->value()));
    }
    onChangeMinMaxValue();
}

void CHXSSeqOverlayImageWnd::onChangeFloatValueMinSlider(float)
{
    onChangeMinMaxValue();
}

// Counterpart of onChangeValueMinSpinBox: the new maximum becomes the upper limit of the minimum,
// and the lower limit stays.
void CHXSSeqOverlayImageWnd::onChangeValueMaxSpinBox(int nValue)
{
    const int nMin = int(m_pMinSpinBox->minimum());
    m_pMinSpinBox->setRange(nMin, nValue);
    m_pMinSSCombo->setIntRange(nMin, nValue);
    {
        const QSignalBlocker oBlock(m_pMinSSCombo);
        m_pMinSSCombo->setIntValue(int(m_pMinSpinBox->value()));
    }
    onChangeMinMaxValue();
}

void CHXSSeqOverlayImageWnd::onChangeValueMaxSlider(int nValue)
{
    const int nMin = int(m_pMinSpinBox->minimum());
    m_pMinSpinBox->setRange(nMin, nValue);
    m_pMinSSCombo->setIntRange(nMin, nValue);
    onChangeMinMaxValue();
}

void CHXSSeqOverlayImageWnd::onChangeFloatValueMaxSpinBox(float fValue)
{
    const float fMin = std::fabs(float(m_pMinSpinBox->minimum()));
    m_pMinSpinBox->setRange(fMin, std::fabs(fValue));
    m_pMinSSCombo->setFloatRange(fMin, std::fabs(fValue));
    // The lower limit is read again after setRange, so the step fits the range just set: 0 to 500
    // gives 10.
    m_pMinSpinBox->setSingleStep((fValue - float(m_pMinSpinBox->minimum())) / 50.0);
    {
        const QSignalBlocker oBlock(m_pMinSSCombo);
        m_pMinSSCombo->setFloatValue(float(m_pMinSpinBox->value()));
    }
    onChangeMinMaxValue();
}

void CHXSSeqOverlayImageWnd::onChangeFloatValueMaxSlider(float fValue)
{
    const float fMin = std::fabs(float(m_pMinSpinBox->minimum()));
    m_pMinSpinBox->setRange(fMin, std::fabs(fValue));
    m_pMinSSCombo->setFloatRange(fMin, std::fabs(fValue));
    m_pMinSSCombo->setFloatValue(float(m_pMinSpinBox->value()));
    onChangeMinMaxValue();
}

void CHXSSeqOverlayImageWnd::onReturnPressMaxSpinBox()
{
    onChangeMinMaxValue();
}

// All range handlers end here. The values come from the spin boxes, and a call that finds both
// equal to the stored ones returns without composing, which makes repeated signals cheap. One call
// stores at most one bound, the minimum being tested first: with 100 to 600 stored and 150 and 600
// in the boxes, 150 is stored.
void CHXSSeqOverlayImageWnd::onChangeMinMaxValue()
{
    const QString strKey = currentKey();
    if (strKey.isEmpty())
        return;
    if (m_oMinValueMap.value(strKey) != m_pMinSpinBox->value())
        m_oMinValueMap.insert(strKey, m_pMinSpinBox->value());
    else if (m_oMaxValueMap.value(strKey) != m_pMaxSpinBox->value())
        m_oMaxValueMap.insert(strKey, m_pMaxSpinBox->value());
    else
        return;
    updateOverlayImage();
}

// Refills the box only; the ranges for the unit are computed by onSelChangeUnitType. Without a
// sequence the box stays empty.
void CHXSSeqOverlayImageWnd::setUnitCBContents()
{
    m_pUnitComboBox->clear();
    if (m_pSequenceDataset) {
        const QStringList lstUnits = m_pSequenceDataset->getApplicableConvUnits();
        m_pUnitComboBox->addItems(lstUnits);
        if (lstUnits.size() == 1)
            m_pUnitComboBox->setCurrentIndex(0);
    }
    m_nUnitIndex = 0;
}

void CHXSSeqOverlayImageWnd::onSelChangeUnitType(int nUnit, bool)
{
    m_nUnitIndex = nUnit;
    // Ranges in the old unit mean nothing in the new one, so those set by the user are dropped
    // too. Colour table, opacity and label do not depend on the unit and stay.
    m_oMinValueMap.clear();
    m_oMaxValueMap.clear();
    m_oDataMinMap.clear();
    m_oDataMaxMap.clear();
    if (m_pSequenceDataset) {
        const int nCount = m_pSequenceDataset->getClickNumbers().size();
        for (int i = 0; i < nCount; ++i) {
            CHXSDataset* pDataset = (*m_pSequenceDataset)[static_cast<unsigned int>(i)];
            if (!pDataset)
                continue;
            double dMin = 0.0;
            double dMax = 0.0;
            QString strClick;
            pDataset->getClickInfo()->getClickNumber(&strClick);
            // The unit is read from the box and not from nUnit, so the box must already show the
            // new unit when this slot runs. A failure is logged and the loop goes on with the next
            // dataset.
            if (automaticRange(pDataset, m_pUnitComboBox->currentIndex(), &dMin, &dMax) != HXS_NO_PROBLEM)
                postLogEntry(QStringLiteral("Image Overlay: no display range for ") + strClick, kLogError);
            m_oMinValueMap.insert(strClick, dMin);
            m_oMaxValueMap.insert(strClick, dMax);
            // The automatic range serves both as display range and as data limits, so the controls
            // start fully open.
            m_oDataMinMap.insert(strClick, dMin);
            m_oDataMaxMap.insert(strClick, dMax);
        }
    }
    // Must come after the maps are filled, as it reads the highlighted image's new range from
    // them.
    setMinMaxSSComboValues();
    updateOverlayImage();
}

void CHXSSeqOverlayImageWnd::setUnit(tag_edisplayunit eUnit)
{
    // A unit beyond the end of the list leaves the box as it is: with 3 entries, unit 5 changes
    // nothing.
    if (static_cast<int>(eUnit) < m_pUnitComboBox->count())
        m_pUnitComboBox->setCurrentIndex(static_cast<int>(eUnit));
    // An empty box reports -1, which is raised to 0. The slot is then called directly, so the
    // ranges are recomputed even if the box's position did not change.
    m_nUnitIndex = std::max(0, m_pUnitComboBox->currentIndex());
    onSelChangeUnitType(m_nUnitIndex, false);
}
