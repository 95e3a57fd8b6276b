// The ROI Properties window: the user's edits, each handed to the active data window, which
// applies it to the selected ROI through the ROI manager of the dataset shown.

#include "roiproperties/HXSRoiPropertiesDlg.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"

#include <QColorDialog>

namespace {

// Entry text that stands for no association. It is sent to the data window as an ROI name and
// compared with the subject combo's text, so it must match the entry in the lists exactly, apart
// from letter case in that comparison.
const QString kNone = QStringLiteral("_none_");

} // namespace

// Goes through the application's signal, not through this window, so it needs no dialog state and
// does nothing while no application object exists. The geometry and label edits call it after the
// data window has taken the new value, never before.
void CHXSROIPropertiesDlg::measurementsFollow()
{
    if (CHXSApplication* pApp = getApp())
        pApp->signalROIChanged();
}

QColor CHXSROIPropertiesDlg::askLineColor(const QColor& oInitial)
{
    // QColorDialog returns an invalid colour when the user cancels. onLineClrClick relies on that,
    // so an override has to answer QColor() for "no change".
    return QColorDialog::getColor(oInitial, this, QString());
}

// ---- The selected ROI -----------------------------------------------------------------------------------

void CHXSROIPropertiesDlg::roiComboActivated(const QString& strName)
{
    if (CHXSChildWindow* pWindow = activeChildWindow())
        pWindow->selectROIObject(strName);
}

// Commits the typed label without its outer blanks: "  Liver " is sent as "Liver". A blank field
// is not sent; the selected ROI's present label is put back in the field instead.
void CHXSROIPropertiesDlg::roiLabelReturnPressed()
{
    CHXSChildWindow* pWindow = activeChildWindow();
    if (!pWindow)
        return;
    const QString strText = m_ptxtRoiLabel->text().trimmed();
    if (!strText.isEmpty()) {
        pWindow->updateLabelText(strText);
        measurementsFollow();
    } else {
        m_ptxtRoiLabel->setText(pWindow->getSelectedROILabelText());
    }
}

void CHXSROIPropertiesDlg::roiLabelLostFocus()
{
    // Leaving the field commits it just as Return does. There is no test for a changed text, so
    // Return followed by leaving the field sends the same label twice.
    roiLabelReturnPressed();
}

void CHXSROIPropertiesDlg::positionXSpinBoxValueOnRelease(double dValue)
{
    if (CHXSChildWindow* pWindow = activeChildWindow()) {
        pWindow->updateCenterXPosition(dValue);
        measurementsFollow();
    }
}

void CHXSROIPropertiesDlg::positionYSpinBoxValueOnRelease(double dValue)
{
    if (CHXSChildWindow* pWindow = activeChildWindow()) {
        pWindow->updateCenterYPosition(dValue);
        measurementsFollow();
    }
}

void CHXSROIPropertiesDlg::angleSpinBoxValueOnRelease(double dValue)
{
    if (CHXSChildWindow* pWindow = activeChildWindow()) {
        pWindow->updateRotationAngle(dValue);
        measurementsFollow();
    }
}

void CHXSROIPropertiesDlg::widthSpinBoxValueOnRelease(double dValue)
{
    if (CHXSChildWindow* pWindow = activeChildWindow()) {
        pWindow->updateWidth(dValue);
        measurementsFollow();
    }
}

void CHXSROIPropertiesDlg::heightSpinBoxValueOnRelease(double dValue)
{
    if (CHXSChildWindow* pWindow = activeChildWindow()) {
        pWindow->updateHeight(dValue);
        measurementsFollow();
    }
}

void CHXSROIPropertiesDlg::lineSizeSpinBoxValueOnRelease(int nValue)
{
    // Unlike the geometry edits, a new line width does not refresh the measurement rows.
    if (CHXSChildWindow* pWindow = activeChildWindow())
        pWindow->updateLineWidth(static_cast<double>(nValue));
}

// Only enables or disables the fields; the ROI itself learns of the lock through
// lockPosChkBoxClicked. The angle is locked along with the position.
void CHXSROIPropertiesDlg::lockPosChkBoxStateChanged(int st)
{
    const bool bFree = st != Qt::Checked;
    positionXSpinBox->setEnabled(bFree);
    positionYSpinBox->setEnabled(bFree);
    angleSpinBox->setEnabled(bFree);
}

void CHXSROIPropertiesDlg::lockSizeChkBoxStateChanged(int st)
{
    const bool bFree = st != Qt::Checked;
    m_pRoiWidthSpinBox->setEnabled(bFree);
    m_pRoiHeightSpinBox->setEnabled(bFree);
}

void CHXSROIPropertiesDlg::lockPosChkBoxClicked()
{
    if (CHXSChildWindow* pWindow = activeChildWindow())
        pWindow->updateLockPosition(m_pLockPosChkBox->isChecked());
}

void CHXSROIPropertiesDlg::lockSizeChkBoxClicked()
{
    if (CHXSChildWindow* pWindow = activeChildWindow())
        pWindow->updateLockSize(m_pLockSizeChkBox->isChecked());
}

void CHXSROIPropertiesDlg::onLineClrClick()
{
    QColor oInitial = m_pLineClrDisp->palette().color(QPalette::Base);
    const QColor oColor = askLineColor(oInitial);
    // Cancelled: neither the swatch nor the ROI has been touched yet.
    if (!oColor.isValid())
        return;
    QPalette oSwatch = m_pLineClrDisp->palette();
    oSwatch.setColor(m_pLineClrDisp->backgroundRole(), oColor);
    m_pLineClrDisp->setPalette(oSwatch);
    if (CHXSChildWindow* pWindow = activeChildWindow())
        pWindow->updateLineColor(oColor);
}

// ---- Background association -----------------------------------------------------------------------------

void CHXSROIPropertiesDlg::onSelChngBkgClickNoActivated(const QString& strClickNo)
{
    // A new click number makes the old ROI choice meaningless, so the order is: send the click
    // number, refill the combo with that click's names, then pick and send an ROI from the new
    // list.
    CHXSChildWindow* pWindow = activeChildWindow();
    if (!pWindow)
        return;
    QString strClick = strClickNo;
    pWindow->updateBkgClickNumber(strClick);
    QStringList lstNames = bkgNamesOf(strClickNo);
    updateBkgROIList(&lstNames);
    QString strName = kNone;
    // Index 1 is taken as the first real ROI, entry 0 being the "none" row. With one entry or an
    // empty list, kNone is sent.
    if (m_pBkgROI->count() >= 2) {
        m_pBkgROI->setCurrentIndex(1);
        strName = m_pBkgROI->itemText(1);
    }
    // QComboBox emits activated only for a user's choice, so selecting index 1 above does not
    // report itself and the name has to be sent here.
    pWindow->updateBkgROI(strName);
}

void CHXSROIPropertiesDlg::onSelChngBkgROI(const QString& strName)
{
    CHXSChildWindow* pWindow = activeChildWindow();
    if (!pWindow)
        return;
    QString strValue = strName;
    // In a sequence window the choice goes straight to the ROI manager of the current thumbnail's
    // dataset. Without such a dataset or manager the choice is dropped; it does not fall through
    // to the window call below.
    if (pWindow->getIsSequenceWindow()) {
        bool bThumbnail = false;
        CHXSDataset* pDataset = sequenceCurrentDataset(pWindow, &bThumbnail);
        if (pDataset && pDataset->roiManager())
            pDataset->roiManager()->setBkgROI(strValue);
        return;
    }
    pWindow->updateBkgROI(strValue);
}

// ---- Subject association --------------------------------------------------------------------------------

void CHXSROIPropertiesDlg::onSelChngSubClickNoActivated(const QString& strClickNo)
{
    CHXSChildWindow* pWindow = activeChildWindow();
    if (!pWindow)
        return;
    QString strClick = strClickNo;
    pWindow->updateSubClickNumber(strClick);
    QStringList lstNames = subjectNamesOf(strClickNo);
    updateSubjectROIList(&lstNames);
    // No real subject ROI for this click: the ID and label fields are emptied and the association
    // is set to "none", so no details of the former subject stay on show.
    if (m_pSubROI->count() < 2) {
        m_plblSubRoiID->clear();
        m_plblSubRoiLabel->clear();
        QString strNone = kNone;
        pWindow->updateSubROI(strNone);
        return;
    }
    m_pSubROI->setCurrentIndex(1);
    QString strName = m_pSubROI->itemText(1);
    QString strID, strLabel;
    // The subject may belong to another dataset than the active one, so its details are looked up
    // by the chosen click number. If none is found, strLabel stays empty and is sent like that
    // below.
    CHXSDataset* pDataset = CHXSDataset::getDataset(strClickNo);
    if (pDataset && pDataset->roiManager()) {
        pDataset->roiManager()->getSubjectROIDetails(strName, strID, strLabel);
        m_plblSubRoiID->setText(strID);
        m_plblSubRoiLabel->setText(strLabel);
    }
    pWindow->updateSubROI(strName);
    pWindow->updateSubLabel(strLabel);
}

void CHXSROIPropertiesDlg::onSelChngSubActivated(const QString& strName)
{
    CHXSChildWindow* pWindow = activeChildWindow();
    if (!pWindow)
        return;
    QString strValue = strName;
    // Sent before the test for "none", so that choosing "none" also reaches the ROI before the
    // early return.
    pWindow->updateSubROI(strValue);
    if (strName.compare(kNone, Qt::CaseInsensitive) == 0) {
        m_plblSubRoiID->clear();
        m_plblSubRoiLabel->clear();
        return;
    }
    CHXSDataset* pDataset = CHXSDataset::getDataset(m_pSubROIClickNo->currentText());
    if (!pDataset || !pDataset->roiManager())
        return;
    QString strID, strLabel;
    // Fills strID and strLabel, so it must run before the fields are set and both values are sent
    // on.
    pDataset->roiManager()->getSubjectROIDetails(strName, strID, strLabel);
    m_plblSubRoiID->setText(strID);
    m_plblSubRoiLabel->setText(strLabel);
    pWindow->updateAssociatedSubROIID(strID);
    pWindow->updateSubLabel(strLabel);
}

void CHXSROIPropertiesDlg::onSubRoiIDReturnPressed()
{
    if (CHXSChildWindow* pWindow = activeChildWindow()) {
        QString strID = m_plblSubRoiID->text();
        pWindow->updateSubROIID(strID);
    }
}

void CHXSROIPropertiesDlg::onSubRoiIDLostFocus()
{
    onSubRoiIDReturnPressed();
}

// ---- Future backgrounds ---------------------------------------------------------------------------------

void CHXSROIPropertiesDlg::onChkUseAsBkgForFutureROIsClicked()
{
    bool bUse = m_pChkUseAsBkgForFutureROIs->isChecked();
    bool bClickOnly = m_pOptClickNumberOnly->isChecked();
    // Keeps the user's request, because the calls below may change bUse; a difference afterwards
    // means the request was refused.
    const bool bAsked = bUse;
    CHXSChildWindow* pWindow = activeChildWindow();
    CHXSDataset* pDataset = nullptr;
    if (pWindow && pWindow->getIsSequenceWindow()) {
        bool bThumbnail = false;
        pDataset = sequenceCurrentDataset(pWindow, &bThumbnail);
        if (pDataset && pDataset->roiManager())
            pDataset->roiManager()->onUseThisBkgForFutureROIs(bUse, bClickOnly);
    } else if (auto* pImageWindow = qobject_cast<CHXSImageWindow*>(pWindow)) {
        pDataset = pImageWindow->getDataset();
        pImageWindow->onUseThisBkgForFutureROIs(bUse, bClickOnly);
    }
    if (bUse == bAsked)
        return;
    // The user cancelled the ROI manager's conflict question: nothing changed there, so the window
    // shows again what the ROI holds rather than the choice just refused.
    m_pChkUseAsBkgForFutureROIs->setChecked(bUse);
    // These defaults stand when no ROI is selected; otherwise the record read below is shown over
    // them.
    m_pOptClickNumberOnly->setChecked(true);
    m_pOptEntireSeq->setChecked(false);
    CROIManager* pManager = pDataset ? pDataset->roiManager() : nullptr;
    if (pManager && pManager->getSelectedROI()) {
        tagROIInfo sInfo;
        pManager->getSelectedROIProps(&sInfo);
        // The true limits the refresh to the subject and background part.
        updateSelectedROIProperties(&sInfo, true);
    }
}

void CHXSROIPropertiesDlg::onOptClickNumberOnlyClicked()
{
    // Clicking the option already in force must not apply the setting again.
    if (m_bClickNumberOnly)
        return;
    m_bClickNumberOnly = true;
    m_bEntireSequence = false;
    // Choosing a scope implies using the background, so the box is ticked. setChecked does not
    // emit clicked, hence the direct call that follows.
    m_pChkUseAsBkgForFutureROIs->setChecked(true);
    onChkUseAsBkgForFutureROIsClicked();
}

void CHXSROIPropertiesDlg::onOptEntireSeqClicked()
{
    if (m_bEntireSequence)
        return;
    m_bClickNumberOnly = false;
    m_bEntireSequence = true;
    m_pChkUseAsBkgForFutureROIs->setChecked(true);
    onChkUseAsBkgForFutureROIsClicked();
}
