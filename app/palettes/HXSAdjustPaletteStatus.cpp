// The image adjust palette showing a record (setStatus and the read-outs) and keeping the
// colour-scale minimum below the maximum.

#include "palettes/HXSAdjustPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hximage/CILMathFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "palettes/HXSColorBarSliderSpin.h"
#include "palettes/HXSPaletteApp.h"
#include "ui_CHXSAdjustPalette.h"

#include <QIcon>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

// Turns a limit into an int for the integer combos. NaN and infinity become 0, and the result is
// held inside the int range before the cast, because converting an out-of-range double to int is
// undefined in C++: 3e9 gives 2147483647.
int roundToInt(double d)
{
    const double r = CILMathFns::round(d, IL_ROUND_NEAREST);
    if (!std::isfinite(r))
        return 0;
    return static_cast<int>(std::max(-2147483648.0, std::min(2147483647.0, r)));
}

int truncToInt(double d)
{
    if (!std::isfinite(d))
        return 0;
    return static_cast<int>(std::max(-2147483648.0, std::min(2147483647.0, d)));
}

/// Shows a colour limit on its combo, with the combo's signals blocked: the mode, live update, the
/// range (the data's under Auto, \a dLow to \a dHigh otherwise) and the value. The maximum's
/// range waits while the user holds its slider (\a bWhileHeld false); the minimum's does not.
void showLimit(CHXSColorBarSliderSpin* pCombo, const SImageAdjust& r, bool bAuto, double dLow, double dHigh,
               double dValue, bool bTakeRange, bool bWhileHeld)
{
    // For example, with data from 120 to 5400 and a scale from 600 to 8000, Auto runs both combos
    // over 120 to 5400. Otherwise the callers' ends apply, and both combos run over 120 to 8000.
    const double dMin = bAuto ? r.dDataMin : dLow;
    const double dMax = bAuto ? r.dDataMax : dHigh;
    pCombo->setUsageMode(r.bFloatData ? HXS_USERMODE_FLOAT : HXS_USERMODE_INT);
    // setStatus blocks the spin boxes and sliders but not the combos, so without this blocker the
    // range and value calls below could come back as changes made by the user. The usage mode is
    // set before the block begins.
    const QSignalBlocker blocker(pCombo);
    pCombo->setUpdateView(true);
    if (r.bFloatData) {
        if (bWhileHeld)
            pCombo->setFloatRangeWithUpdate(float(dMin), float(dMax), bTakeRange);
        else
            pCombo->setFloatRangeWithUpdateStats(float(dMin), float(dMax), bTakeRange);
        pCombo->setFloatValue(float(dValue));
    } else {
        if (bWhileHeld)
            pCombo->setIntRangeWithUpdate(truncToInt(dMin), truncToInt(dMax), bTakeRange);
        else
            pCombo->setIntRangeWithUpdateStats(truncToInt(dMin), truncToInt(dMax), bTakeRange);
        pCombo->setIntValue(roundToInt(dValue));
    }
}

} // namespace

// A window with its own dataset is judged by that dataset's unit, and the active unit of a
// sequence is asked for only when there is none. The callers test for a positive count, so -1
// leaves the decimals of both boxes as they were.
int CHXSAdjustPalette::displayDecimals() const
{
    CHXSChildWindow* pWindow = hxpalettes::activeDataWindow();
    if (!pWindow)
        return -1;
    if (CHXSDataset* pDataset = pWindow->getDataset())
        return pDataset->getUnit() == HXS_UNIT_EFFICIENCY ? 15 : 4;
    if (pWindow->getIsSequenceWindow())
        if (CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset())
            return pSequence->getActiveUnit() == HXS_UNIT_EFFICIENCY ? 15 : 4;
    return -1;
}

// Prepares range, decimals and steps of the maximum's controls; setStatus writes the box's value
// afterwards. Integer data leaves the float domain before the range is set, while float data
// enters it as the last step.
void CHXSAdjustPalette::setMaximumStatus(const SImageAdjust& r, bool bTakeRange, int nDecimals)
{
    Ui::CHXSAdjustPalette& u = *m_pUi;
    const bool bAuto = u.m_pAutoRadioButton->isChecked();
    // Both ends are exclusive, so a maximum of 99.9 is small and one of 100 is not. The flag picks
    // the lower end of the float range here and the step sizes further down.
    const bool bSmall = r.dScaleMax > -100.0 && r.dScaleMax < 100.0;
    if (r.bFloatData) {
        u.m_pMaxSpinBox->setRange(bSmall ? std::min(r.dDataMin, r.dScaleMax) : std::min(r.dDataMin, r.dScaleMin),
                                  bSmall ? 6.6e17 : 2e38);
        if (nDecimals > 0)
            u.m_pMaxSpinBox->setDecimals(nDecimals);
    } else {
        u.m_pMaxSpinBox->setFloatDomain(false);
        u.m_pMaxSpinBox->setMinimum(std::min(r.dDataMin, r.dScaleMin));
        u.m_pMaxSpinBox->setMaximum(2.147483e9);
    }
    // (The operand order of the lower end decides which one a NaN limit gives.)
    const double dLow = r.bFloatData ? std::min(r.dScaleMin, r.dDataMin) : std::min(r.dDataMin, r.dScaleMin);
    // The larger of the two scale limits is passed as the value, so a crossed record with minimum
    // 800 and maximum 500 asks the maximum combo for 800.
    showLimit(m_pMaxSSCombo, r, bAuto, dLow, std::max(r.dScaleMax, r.dDataMax), std::max(r.dScaleMin, r.dScaleMax),
              bTakeRange, false);
    if (bSmall) {
        u.m_pMaxSpinBox->setSingleStep(1.0);
        m_pMaxColorSlider->setPageStep(1);
    } else {
        // The step grows with the limit, so that large scales can be crossed in a few clicks: a
        // maximum of 5000 steps by 500.
        u.m_pMaxSpinBox->setSingleStep(std::fabs(r.dScaleMax) / 10.0);
        m_pMaxColorSlider->setPageStep(m_pMaxColorSlider->value() / 10);
    }
    if (r.bFloatData)
        u.m_pMaxSpinBox->setFloatDomain(true);
}

// Counterpart of setMaximumStatus, with the difference that the scale's maximum is the upper end
// of the box, so the user cannot step or type the minimum past it.
void CHXSAdjustPalette::setMinimumStatus(const SImageAdjust& r, bool bTakeRange, int nDecimals)
{
    Ui::CHXSAdjustPalette& u = *m_pUi;
    const bool bAuto = u.m_pAutoRadioButton->isChecked();
    u.m_pMinSpinBox->setScientificNotation(r.bFloatData);
    u.m_pMinSpinBox->setEnabled(r.bMinEnabled);
    m_pMinColorSlider->setEnabled(r.bMinSliderEnabled);
    if (r.bFloatData) {
        u.m_pMinSpinBox->setRange(-2e38, r.dScaleMax);
        // A tenth of a zero minimum would be a step of zero and the arrows would do nothing, hence
        // the fixed 0.01.
        u.m_pMinSpinBox->setSingleStep(r.dScaleMin == 0.0 ? 0.01 : std::fabs(0.1 * r.dScaleMin));
        if (nDecimals == 15) {
            u.m_pMinSpinBox->setDecimals(15);
            // The range is set again because a Qt double spin box rounds its range to the decimals
            // in force. A maximum of 0.00001234 set while the box had 4 decimals would have become
            // 0.
            u.m_pMinSpinBox->setRange(-2e38, r.dScaleMax);
            // Values that need 15 decimals can be far smaller than the fixed 0.01 step, so with a
            // zero minimum the step is one percent of the maximum: 0.0002 gives 0.000002.
            u.m_pMinSpinBox->setSingleStep(r.dScaleMin == 0.0 ? std::fabs(0.01 * r.dScaleMax)
                                                              : std::fabs(0.1 * r.dScaleMin));
        } else if (nDecimals > 0) {
            u.m_pMinSpinBox->setDecimals(4);
        }
    } else {
        u.m_pMinSpinBox->setFloatDomain(false);
        u.m_pMinSpinBox->setMinimum(-2.147483e9);
        u.m_pMinSpinBox->setMaximum(r.dScaleMax);
        const int nTenth = truncToInt(0.1 * r.dScaleMin);
        // The truncated tenth only decides whether the step would be below one; the step itself
        // keeps its fraction. A minimum of 7 gives 0.7, truncated to 0, so the step is 1, while a
        // minimum of 25 steps by 2.5.
        u.m_pMinSpinBox->setSingleStep(nTenth == 0 ? 1.0 : std::fabs(0.1 * r.dScaleMin));
        // The slider counts in whole numbers, so here the truncated tenth is the page step itself:
        // 95 gives 9, and a value under 10 gives 1 instead of a page step of 0.
        const int nPage = truncToInt(0.1 * m_pMinColorSlider->value());
        m_pMinColorSlider->setPageStep(nPage == 0 ? 1 : nPage);
    }
    // Outside Auto the upper end is the scale's maximum and not the data's, which keeps the slider
    // from being dragged past the other limit.
    showLimit(m_pMinSSCombo, r, bAuto, std::min(r.dDataMin, r.dScaleMin), r.dScaleMax, r.dScaleMin, bTakeRange, true);
    if (r.bFloatData)
        u.m_pMinSpinBox->setFloatDomain(true);
}

// Shows the record in two stages: first the controls, with the limit controls blocked, then the
// read-outs, the unit and the binning rules, which run after those blockers have ended. A null
// record changes nothing. The record is not merely read, since the binning step can write its
// acquired binning.
bool CHXSAdjustPalette::setStatus(SImageAdjust* pAdjust, bool bTakeRange)
{
    if (!pAdjust)
        return true;
    const SImageAdjust& r = *pAdjust;
    Ui::CHXSAdjustPalette& u = *m_pUi;
    {
        // The limit controls stay quiet while the record is shown.
        const QSignalBlocker b1(u.m_pMinSpinBox);
        const QSignalBlocker b2(u.m_pMaxSpinBox);
        const QSignalBlocker b3(m_pMaxColorSlider);
        const QSignalBlocker b4(m_pMinColorSlider);
        u.m_pMaxSpinBox->setScientificNotation(r.bFloatData);
        u.m_pMaxSpinBox->setEnabled(r.bMaxEnabled);
        m_pMaxColorSlider->setEnabled(r.bMaxSliderEnabled);
        {
            // Selecting an entry in code emits the combo's index change just as a user's choice
            // does, so without the blocker showing a record could ask the window to smooth again.
            const QSignalBlocker b(u.m_pSmoothingCB);
            u.m_pSmoothingCB->setCurrentIndex(r.nSmoothing);
        }
        u.m_pSmoothingCB->setEnabled(r.bSmoothingEnabled);
        u.m_pUndoSmoothing->setEnabled(r.bSmoothingEnabled);
        u.m_pUndoSmoothing->setIcon(QIcon(QStringLiteral(":/Resource/undoArrow01.xpm")));
        u.m_pSmoothingGroup->setVisible(r.bSmoothingShown);
        u.m_pImageGroupBox->setVisible(r.bSmoothingShown);
        u.m_pBinningLbl->setVisible(r.bBinningShown);
        u.m_pBinningCB->setVisible(r.bBinningShown);
        u.m_pUndoBinning->setVisible(r.bBinningShown);
        // Comes after the visibility calls, because the height depends on which groups are shown.
        // The cast gives null when the parent is another kind of widget, and the step is then
        // skipped.
        if (auto* pPalette = qobject_cast<CHXSPalette*>(parentWidget()))
            pPalette->updateHeight();
        {
            const QSignalBlocker b(u.m_pBinningCB);
            // The list depends on the acquired binning, so it is rebuilt before the entry is
            // looked up. When binning is hidden, the lookup works on the list already there.
            if (r.bBinningShown)
                setApplicableBinningValuesToCB(r.nAcqBinning);
            mapBinningValueToCBIndex(r.nBinning, true);
        }
        u.m_pBinningCB->setEnabled(r.bBinningEnabled);
        u.m_pUndoBinning->setEnabled(r.bBinningEnabled);
        const int nDecimals = displayDecimals();
        setMaximumStatus(r, bTakeRange, nDecimals);
        setMinimumStatus(r, bTakeRange, nDecimals);
        // Photograph.
        const struct {
            CHXSSliderSpinCombo* pCombo;
            QSlider* pSlider;
            QDoubleSpinBoxEx* pSpin;
            bool bEnabled;
        } kPhoto[3] = {{m_pBrightnessSSCombo, u.m_pBrightnessSlider, u.m_pBrightnessSpinBox, r.bBrightnessEnabled},
                       {m_pGammaSSCombo, u.m_pGammaSlider, u.m_pGammaSpinBox, r.bContrastEnabled},
                       {m_pOpacitySSCombo, u.m_pOpacitySlider, u.m_pOpacitySpinBox, r.bOpacityEnabled}};
        {
            // For each of the three photograph controls the range goes in before the value, so
            // that the value is placed within this record's ends and not those of the previous
            // one.
            const QSignalBlocker b(m_pBrightnessSSCombo);
            m_pBrightnessSSCombo->setIntRangeWithUpdateStats(r.nBrightnessMin, r.nBrightnessMax, true);
            m_pBrightnessSSCombo->setIntValue(r.nBrightness);
        }
        {
            // The record's contrast is what the gamma control shows. It is a float, unlike
            // brightness and opacity.
            const QSignalBlocker b(m_pGammaSSCombo);
            m_pGammaSSCombo->setFloatRangeWithUpdateStats(r.fContrastMin, r.fContrastMax, true);
            m_pGammaSSCombo->setFloatValue(r.fContrast);
        }
        {
            const QSignalBlocker b(m_pOpacitySSCombo);
            m_pOpacitySSCombo->setIntRangeWithUpdateStats(r.nOpacityMin, r.nOpacityMax, true);
            m_pOpacitySSCombo->setIntValue(r.nOpacity);
        }
        for (const auto& k : kPhoto) {
            k.pSlider->setEnabled(k.bEnabled);
            k.pSpin->setEnabled(k.bEnabled);
        }
        // Colour table.
        u.m_pReverseCheckBox->setChecked(r.bReverse);
        u.m_pReverseCheckBox->setEnabled(r.bReverseEnabled);
        u.m_pLogCheckBox->setChecked(r.bLogScale);
        u.m_pLogCheckBox->setEnabled(r.bLogScaleEnabled);
        u.m_pCLUTComboxBox->setCurrentIndex(r.nColorTable);
        u.m_pCLUTComboxBox->setEnabled(r.bColorTableEnabled);
        // Scale mode: the radios exclude each other, so the flag set last wins.
        u.m_pFullRadioButton->setChecked(r.bFullScale);
        // Qt ignores unchecking the checked button of an exclusive group, so a false flag clears
        // nothing by itself; the old mode goes when another radio is checked. A record with none
        // of the three flags set therefore leaves the earlier mode showing.
        u.m_pAutoRadioButton->setChecked(r.bAutoScale);
        u.m_pManualRadioButton->setChecked(r.bManualScale);
        for (QRadioButton* p : {u.m_pFullRadioButton, u.m_pAutoRadioButton, u.m_pManualRadioButton})
            p->setEnabled(r.bScaleModeEnabled);
        {
            const QSignalBlocker b(u.m_pIndividualCheckBox);
            u.m_pIndividualCheckBox->setChecked(r.bIndividualScale);
        }
        // The values follow the ranges set by the two limit methods, because a Qt spin box clamps
        // a value to the range it has at that moment. Set earlier, a new maximum of 9000 could be
        // cut to the previous record's range.
        u.m_pMinSpinBox->setValue(r.dScaleMin);
        u.m_pMaxSpinBox->setValue(r.dScaleMax);
        // Overrides the loop above for this one button: Manual follows its own flag, whatever
        // bScaleModeEnabled says.
        u.m_pManualRadioButton->setEnabled(r.bManualScaleEnabled);
    }
    // The colour bar, the distance, the image information and the unit follow the record.
    updateCLUTPixmap();
    // The remaining calls also run on their own when only a read-out changes, so each checks its
    // record or window itself.
    updateDistance(pAdjust);
    updateImageInfoText(pAdjust);
    onUnitChange(u.m_pUnitsCB->currentIndex());
    // Binning is offered as the active window's kind allows.
    setBinningByWindowKind(pAdjust);
    return true;
}

// Without a window, or with a single image, binning is offered. For a sequence it is offered only
// when the loaded clicks agree on one binning factor, since a single choice is applied to the
// whole set. Factors 8, 8, 8 keep the list enabled; 8, 8, 4 disable it and hide the undo button.
void CHXSAdjustPalette::setBinningByWindowKind(SImageAdjust* pAdjust)
{
    Ui::CHXSAdjustPalette& u = *m_pUi;
    CHXSChildWindow* pWindow = hxpalettes::activeDataWindow();
    if (!pWindow || !pWindow->getIsSequenceWindow()) {
        u.m_pBinningCB->setEnabled(true);
        u.m_pBinningLbl->setEnabled(true);
        u.m_pUndoBinning->show();
        return;
    }
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    if (!pSequence)
        return;
    const QStringList lstClicks = pSequence->getSequenceInfo()->getClickNumberList();
    const QString strLumin = HXSGlobalConstants::g_strImageSections[1];
    const QString strKey = QStringLiteral("Binning Factor");
    // One binning over the whole set, read from each loaded click's luminescent section.
    float fReference = 0.0f;
    float fValue = 0.0f;
    // An empty sequence has no factor to offer, so it is treated like a mixed one.
    bool bUniform = !lstClicks.isEmpty();
    // The result says whether the click may stay in the comparison, not whether a value was read.
    // A click that is not loaded returns true and leaves the target untouched; a loaded click
    // without the luminescent section returns false and ends the comparison.
    auto readBinning = [&](const QString& strClick, float* pfValue) -> bool {
        CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
        if (!pDataset)
            return true;
        CPLSection* pSection = (*pDataset->getClickInfo())[strLumin];
        if (!pSection)
            return false;
        if (pSection->getValue(strKey, pfValue) != HXS_NO_PROBLEM)
            postLogEntry(QStringLiteral("Unable to read luminescent image 'Binning Factor'."), 3);
        return true;
    };
    if (bUniform) {
        // The first click must be loaded, because it supplies the reference for the others.
        CHXSDataset* pFirst = CHXSDataset::getDataset(lstClicks.first());
        bUniform = pFirst && readBinning(lstClicks.first(), &fReference);
    }
    // Starts again at the first click on purpose: that fills fValue with the reference, so an
    // unloaded click met next still compares equal. Starting at the second would leave fValue at 0
    // and make such a click look different.
    for (int i = 0; bUniform && i < lstClicks.size(); ++i) {
        if (!readBinning(lstClicks.at(i), &fValue) || fValue != fReference)
            bUniform = false;
    }
    if (!bUniform) {
        u.m_pBinningCB->setEnabled(false);
        u.m_pBinningLbl->setEnabled(false);
        u.m_pUndoBinning->hide();
        return;
    }
    u.m_pBinningCB->setEnabled(true);
    u.m_pBinningLbl->setEnabled(true);
    u.m_pUndoBinning->show();
    // Covers both ways out below. Rebuilding the list and selecting an entry would otherwise emit
    // index changes that look like a new binning choice.
    const QSignalBlocker b(u.m_pBinningCB);
    if (pSequence->getImageAdjust()->bBinningListSet) {
        // Rebuilding the list can move the selection, so the user's position is saved before and
        // put back after.
        const int nIndex = u.m_pBinningCB->currentIndex();
        setApplicableBinningValuesToCB(static_cast<int>(fReference));
        u.m_pBinningCB->setCurrentIndex(nIndex);
        return;
    }
    // The 'g' format drops trailing zeros, so 8.0 becomes "8" and can match the text of an entry
    // exactly.
    const QString strReference = QString::number(double(fReference), 'g', 6);
    int nIndex = u.m_pBinningCB->findText(strReference, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The acquired binning's entry carries a mark, so "8" is tried again as "8 (*)". If that fails
    // too, the index stays -1, which clears the selection.
    if (nIndex < 0)
        nIndex = u.m_pBinningCB->findText(strReference + QStringLiteral(" (*)"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Written into the caller's record, so whoever passed it to setStatus sees the sequence's
    // factor afterwards.
    pAdjust->nAcqBinning = static_cast<int>(fReference);
    setApplicableBinningValuesToCB(pAdjust->nAcqBinning);
    u.m_pBinningCB->setCurrentIndex(nIndex);
}

// Called for cursor read-outs as well as from setStatus, so the labels are repainted at once
// instead of waiting for the event loop.
void CHXSAdjustPalette::updateImageInfoText(SImageAdjust* pAdjust)
{
    if (!pAdjust)
        return;
    Ui::CHXSAdjustPalette& u = *m_pUi;
    u.m_pImageDataLabel->setText(QStringLiteral("<i>%1</i>").arg(pAdjust->strValue));
    u.m_pImageDataLabel->repaint();
    // The position is shown only along with a value that has a unit; an empty unit clears it.
    if (pAdjust->strUnit.isEmpty()) {
        u.m_pAtPosLabel->clear();
    } else if (pAdjust->strUnit == QStringLiteral("counts")) {
        u.m_pAtPosLabel->setText(QStringLiteral("<i>%1</i>")
                                     .arg(pAdjust->strPosition
                                          + (pAdjust->strPositionUnit == QStringLiteral("Cm") ? QStringLiteral(" cm")
                                                                                               : QStringLiteral(" pixels"))));
    } else {
        u.m_pAtPosLabel->setText(QStringLiteral("<i>%1</i>")
                                     .arg(pAdjust->strPosition
                                          + (pAdjust->strPositionUnit == QStringLiteral("Pixels") ? QStringLiteral(" pixels")
                                                                                                   : QStringLiteral(" cm"))));
    }
    u.m_pAtPosLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    u.m_pAtPosLabel->repaint();
    u.m_pDataUnit->setText(QStringLiteral("<i>%1</i>").arg(pAdjust->strUnit));
    u.m_pDataUnit->repaint();
}

// Shows two decimals, so 12.5 reads "12.50". The unit is added only for a single-image window
// whose distance or crop tool is on, and no space is put in between, so any space has to come with
// the unit text.
void CHXSAdjustPalette::updateDistance(SImageAdjust* pAdjust)
{
    if (!pAdjust)
        return;
    QString strText = QString::asprintf("%.2f", double(pAdjust->fDistance));
    CHXSChildWindow* pWindow = hxpalettes::activeDataWindow();
    if (pWindow && !pWindow->getIsSequenceWindow())
        if (CHXSToolInfo* pInfo = pWindow->getToolInfo())
            if (pInfo->getLayout()->bDistance || pInfo->getLayout()->bCrop)
                strText += pAdjust->strDistanceUnit;
    m_pUi->m_pDistValueLabel->setText(QStringLiteral("<i>%1</i>").arg(strText));
}

// Signals are not blocked here. In Qt, setChecked emits toggled but not clicked, so a handler hung
// on toggled would run whenever a shown layout changes a button's state.
void CHXSAdjustPalette::updateLayoutTools(SLayoutControl* p)
{
    if (!p)
        return;
    Ui::CHXSAdjustPalette& u = *m_pUi;
    u.m_pZoomRectButton->setEnabled(p->bZoomRectEnabled);
    u.m_pZoomRectButton->setChecked(p->bZoomRect);
    u.m_pZoomOutButton->setEnabled(p->bZoomOutEnabled);
    u.m_pZoomInButton->setEnabled(p->bZoomInEnabled);
    // Reset has no flag of its own and follows zoom in, so it can be enabled while zoom out is
    // not.
    u.m_pResetButton->setEnabled(p->bZoomInEnabled);
    u.m_pPanButton->setEnabled(p->bPanEnabled);
    u.m_pPanButton->setChecked(p->bPan);
    u.m_pCropButton->setEnabled(p->bCropEnabled);
    u.m_pCropButton->setChecked(p->bCrop);
    u.m_pProfileButton->setEnabled(p->bLineProfileEnabled);
    u.m_pProfileButton->setChecked(p->bLineProfile);
    u.m_pDistButton->setEnabled(p->bDistanceEnabled);
    u.m_pDistButton->setChecked(p->bDistance);
    u.m_pDisplayImgMinMaxBtn->setChecked(p->bImageMinMax);
    u.m_pDisplayCBMinMaxBtn->setChecked(p->bScaleMinMax);
    u.m_pDisplayImgMinMaxBtn->setEnabled(p->bImageMinMaxEnabled);
    u.m_pDisplayCBMinMaxBtn->setEnabled(p->bScaleMinMaxEnabled);
}

// ---- Colour-scale limits ---------------------------------------------------------------------------

void CHXSAdjustPalette::onMinOrMaxValueChange()
{
    // Any change of a limit makes the scale manual.
    m_pUi->m_pManualRadioButton->setChecked(true);
    // The window must be told separately, because checking a radio button in code emits no clicked
    // signal.
    toWindow([](CHXSChildWindow* w) { w->onClickManualOption(true); });
}

namespace {

// A maximum at or below the minimum is moved just above it: the slider's range reaches below the
// minimum, and limits sent crossed would invert the colour scale.
float maximumAboveMinimum(float M, float m)
{
    // A slider maximum of 50 against a minimum of 80 becomes 81.
    if (M <= m)
        M = (M > -10.0f && M < 10.0f) ? m + 0.01f * m : m + 1.0f;
    return M;
}

} // namespace

// Corrects the box silently, since a signal from setValue would report a second change while the
// first is being handled. The result may equal the maximum: with a maximum of 500, a slider value
// of 620 puts the box at 500.
void CHXSAdjustPalette::keepMinimumBelowMaximum(double dValue)
{
    Ui::CHXSAdjustPalette& u = *m_pUi;
    const QSignalBlocker b1(u.m_pMinSpinBox);
    const QSignalBlocker b2(m_pMinColorSlider);
    const double dMax = u.m_pMaxSpinBox->value();
    // In the float domain the box's own value is compared and the argument is ignored; in the
    // integer domain the argument decides.
    if (u.m_pMinSpinBox->isUsingFloatDomain() ? u.m_pMinSpinBox->value() >= dMax : dValue >= dMax)
        u.m_pMinSpinBox->setValue(dMax);
}

void CHXSAdjustPalette::sendMinimumFromBox(double dValue)
{
    keepMinimumBelowMaximum(dValue);
    onMinOrMaxValueChange();
    // Read back from the box and not taken from the argument, so that the window gets the
    // corrected minimum.
    const float fMin = float(m_pUi->m_pMinSpinBox->value());
    toWindow([fMin](CHXSChildWindow* w) { w->onValueChangeMinSpinBox(fMin); });
}

void CHXSAdjustPalette::sendLimits(float fMax, float fMin)
{
    // Both limits go in one call, so the unit refresh that toWindow makes for a sequence window
    // runs once, after the second limit.
    toWindow([fMax, fMin](CHXSChildWindow* w) {
        w->onValueChangeMaxSpinBox(fMax);
        w->onValueChangeMinSpinBox(fMin);
    });
}

void CHXSAdjustPalette::onChangeValueMinSlider(int nValue)
{
    sendMinimumFromBox(nValue);
}

void CHXSAdjustPalette::onChangeValueMinSpinBox(int nValue)
{
    keepMinimumBelowMaximum(nValue);
    onMinOrMaxValueChange();
    toWindow([nValue](CHXSChildWindow* w) { w->onValueChangeMinSpinBox(float(nValue)); });
}

void CHXSAdjustPalette::onChangeFloatValueMinSlider(float fValue)
{
    sendMinimumFromBox(fValue);
}

void CHXSAdjustPalette::onChangeFloatValueMinSpinBox(float fValue)
{
    Ui::CHXSAdjustPalette& u = *m_pUi;
    {
        const QSignalBlocker b1(u.m_pMinSpinBox);
        const QSignalBlocker b2(m_pMinColorSlider);
        const double dMax = u.m_pMaxSpinBox->value();
        const double dMin = u.m_pMinSpinBox->value();
        if (u.m_pMinSpinBox->isUsingFloatDomain()) {
            if (dMin >= dMax) {
                const bool bSmall = dMin > -10.0 && dMin < 10.0;
                const double dSpan = u.m_pMinSpinBox->maximum() - u.m_pMinSpinBox->minimum();
                u.m_pMinSpinBox->setValue(bSmall ? dMax - 0.01 * dSpan : dMax);
            }
        } else if (fValue >= dMax) {
            u.m_pMinSpinBox->setValue(dMax);
        }
    }
    onMinOrMaxValueChange();
    toWindow([fValue](CHXSChildWindow* w) { w->onValueChangeMinSpinBox(fValue); });
}

// The argument is unused; both limits are read from the boxes. The manual radio is checked even
// without an active window, whereas the float version returns before touching it.
void CHXSAdjustPalette::onChangeValueMaxSlider(int)
{
    onMinOrMaxValueChange();
    CHXSChildWindow* pWindow = hxpalettes::activeDataWindow();
    if (!pWindow)
        return;
    const float m = float(m_pUi->m_pMinSpinBox->value());
    sendLimits(maximumAboveMinimum(float(m_pUi->m_pMaxSpinBox->value()), m), m);
}

void CHXSAdjustPalette::onChangeFloatValueMaxSlider(float)
{
    CHXSChildWindow* pWindow = hxpalettes::activeDataWindow();
    if (!pWindow)
        return;
    // Both limits are read before the change to manual reaches the window, because a record sent
    // back in reply would rewrite the boxes.
    const float m = float(m_pUi->m_pMinSpinBox->value());
    const float M = maximumAboveMinimum(float(m_pUi->m_pMaxSpinBox->value()), m);
    onMinOrMaxValueChange();
    sendLimits(M, m);
}

void CHXSAdjustPalette::onChangeValueMaxSpinBox(int nValue)
{
    // These blockers last to the end of the method, so the box and slider stay quiet also while
    // the window answers with its record.
    const QSignalBlocker b1(m_pUi->m_pMaxSpinBox);
    const QSignalBlocker b2(m_pMaxColorSlider);
    onMinOrMaxValueChange();
    const float m = float(m_pUi->m_pMinSpinBox->value());
    const float v = float(nValue);
    // A maximum below the minimum sends the minimum as both limits.
    sendLimits(v >= m ? v : m, m);
}

void CHXSAdjustPalette::onChangeFloatValueMaxSpinBox(float fValue)
{
    if (!hxpalettes::activeDataWindow())
        return;
    onMinOrMaxValueChange();
    const float m = float(m_pUi->m_pMinSpinBox->value());
    // As in the integer version, with no offset added: a minimum of 200 and a typed 150 send 200
    // for both limits.
    sendLimits(fValue >= m ? fValue : m, m);
}

// The scale becomes manual in any case, but limits are sent only when they are crossed: a maximum
// of 50 with a minimum of 80 sends 80 twice. Equal or ordered limits send nothing here.
void CHXSAdjustPalette::onReturnPressMaxSpinBox()
{
    onMinOrMaxValueChange();
    const float M = float(m_pUi->m_pMaxSpinBox->value());
    const float m = float(m_pUi->m_pMinSpinBox->value());
    toWindow([M, m](CHXSChildWindow* w) {
        if (m > M) {
            w->onValueChangeMaxSpinBox(m);
            w->onValueChangeMinSpinBox(m);
        }
    });
}

void CHXSAdjustPalette::onReleaseMaxSpinBox(int nValue)
{
    onChangeValueMaxSpinBox(nValue);
    const float M = float(m_pUi->m_pMaxSpinBox->value());
    toWindow([M](CHXSChildWindow* w) { w->onValueChangeMaxSpinBox(M); });
    onMinOrMaxValueChange();
}

// Applies to the float domain only, so a release on an integer box changes nothing here, not even
// the scale mode. The argument is unused and the box's own value is sent.
void CHXSAdjustPalette::onReleaseMaxSpinBox(float)
{
    if (!m_pUi->m_pMaxSpinBox->isUsingFloatDomain())
        return;
    const float M = float(m_pUi->m_pMaxSpinBox->value());
    toWindow([M](CHXSChildWindow* w) { w->onValueChangeMaxSpinBox(M); });
    onMinOrMaxValueChange();
}
