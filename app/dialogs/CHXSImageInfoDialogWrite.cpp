// The image label dialog: the change test, the labels written into the active record, the
// acquisitions of its sequence and the user's last input, OK, Cancel and the dialog's events.

#include "dialogs/CHXSImageInfoDialog.h"

#include "ui_CHXSImageInfoDialog.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxformats/util/PLUtility.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTextEdit>
#include <QTimer>

namespace {

void logLabelFailure(int nStatus)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(QStringLiteral("Image labels could not be written (status %1)").arg(nStatus), QString(), 0,
                  QStringLiteral(__DATE__ " " __TIME__), 2, false);
}

/// The section \a strKey of the dataset's analysed record, copied from its acquisition record when
/// missing; the copy's status other than 0 goes to \a pStatus.
CPLSection* labelSection(CHXSDataset* pDataset, const QString& strKey, int* pStatus)
{
    *pStatus = HXS_NO_PROBLEM;
    // The section is looked up again after the copy instead of being taken from it, so the result
    // can still be null with status 0; callers test both. "Already present" counts as success,
    // since the section is then there to be found.
    CPLClickInfo* pRecord = pDataset->getAnalyzedClickInfo();
    if (CPLSection* pSection = (*pRecord)[strKey])
        return pSection;
    const ESTATUS eCopy = pDataset->copyToAnalysedClickInfo(strKey, false);
    if (eCopy != HXS_NO_PROBLEM && eCopy != HXS_ALREADY_PRESENT)
        *pStatus = eCopy;
    return (*pRecord)[strKey];
}

// Each step up to the window may be missing, for instance when the dataset has no image window
// open; the refresh is then skipped.
void refreshImageWindowOf(CHXSDataset* pDataset)
{
    CHXSApplication* pApp = getApp();
    CHXSMainMenu* pMenu = pApp ? pApp->getMainMenu() : nullptr;
    CHXSWorkSpace* pWorkSpace = pMenu ? pMenu->getWorkSpace() : nullptr;
    if (CHXSImageWindow* pWindow = pWorkSpace ? pWorkSpace->getImageWindow(pDataset, false) : nullptr)
        pWindow->refreshImageView();
}

} // namespace

// Compares the form with m_sActiveUserData, the state as loaded, and stops at the first
// difference. updateActiveClickInfo writes nothing when this answers false.
bool CHXSImageInfoDialog::isImageInfoChanged()
{
    // A ticked "Apply To Sequence" counts as a change even if no label was edited; otherwise
    // unchanged labels could not be passed on to the rest of the sequence.
    if (m_pUi->m_pApplyToSeqCheck->isChecked())
        return true;
    // Letter case matters here, unlike in writeLabelsInto: changing "anna" to "Anna" is a change
    // and stores the new spelling, yet does not clear the record's user input.
    if (m_pUi->m_pUserIDCombo->currentText() != m_sActiveUserData.m_strUserID)
        return true;
    // value() gives null for an index outside the list, so a record without a loaded label set is
    // treated as changed and gets written.
    const tag_slabelset* pLoaded = m_sActiveUserData.m_oLabelSets.value(m_sActiveUserData.m_iSelLabelSet);
    if (!pLoaded)
        return true;
    if (m_pUi->m_pLabelSetCombo->currentText().compare(pLoaded->m_strName, Qt::CaseInsensitive) != 0)
        return true;
    // A record holding more keys than the rows shown differs from what is shown.
    if (pLoaded->m_oKeys.size() > m_oLabelCheckBoxes.size())
        return true;
    for (int i = 0; i < pLoaded->m_oKeys.size(); ++i) {
        const tag_skeys* pKey = pLoaded->m_oKeys.at(i);
        const CHXSCheckBox* pBox = m_oLabelCheckBoxes.at(i);
        if (pBox->isChecked() != pKey->m_bDisplayed)
            return true;
        if (pBox->text().compare(pKey->m_strKey, Qt::CaseInsensitive) != 0)
            return true;
        QString strShown;
        if (auto* pField = qobject_cast<QTextEdit*>(m_oLabelWidgets.value(i)))
            strShown = pField->toPlainText();
        else if (auto* pCombo = qobject_cast<QComboBox*>(m_oLabelWidgets.value(i)))
            strShown = pCombo->currentText();
        if (strShown.compare(pKey->m_oValues.value(0), Qt::CaseInsensitive) != 0)
            return true;
    }
    return false;
}

// Prepares both sections for the values to come. A different user empties the user input and a
// different set empties the label section, so keys of the former owner do not mix with the new
// ones. The callers add the label pairs and displayed keys afterwards; adding them earlier would
// let the clearing remove them.
void CHXSImageInfoDialog::writeLabelsInto(CPLSection* pUserInput, CPLSection* pLabelSet)
{
    const QString strUser = m_pUi->m_pUserIDCombo->currentText();
    const QString strSet = m_pUi->m_pLabelSetCombo->currentText();
    if (pUserInput->isKeyPresent(PLConstants::USERID_KEY)) {
        QString strStored;
        pUserInput->getValue(PLConstants::USERID_KEY, &strStored);
        if (strStored.isEmpty() || strStored.compare(strUser, Qt::CaseInsensitive) != 0)
            pUserInput->clearKeyValuePairs();
    }
    QString strStoredSet;
    pLabelSet->getSectionName(&strStoredSet, false);
    // Must run before setSectionName below, because the stored name is what tells whether the set
    // changed.
    if (updateLabelSetName(strStoredSet.trimmed()).compare(strSet, Qt::CaseInsensitive) != 0)
        pLabelSet->clearKeyValuePairs();
    pUserInput->addKeyValue(PLConstants::USERID_KEY, strUser);
    pLabelSet->setSectionName(strSet);
}

// Writes in a fixed order: active record, user's remembered values, windows, then sequence. A copy
// failure returns before any label is written. Status 0 also covers the cases where nothing had
// changed or a section could not be found.
int CHXSImageInfoDialog::updateActiveClickInfo()
{
    // Both pointers are looked up only while null, so a dataset that was not there at setup can be
    // found now by its click number, and one already held is kept.
    if (!m_pActiveDataset)
        m_pActiveDataset = CHXSDataset::getDataset(m_strClickNumber);
    if (!m_pAnalyzedClickInfo && m_pActiveDataset)
        m_pAnalyzedClickInfo = m_pActiveDataset->getAnalyzedClickInfo();
    if (!m_pActiveDataset || !m_pAnalyzedClickInfo)
        return HXS_INVALID_POINTER;

    int nStatus = HXS_NO_PROBLEM;
    CPLSection* pLabels = labelSection(m_pActiveDataset, PLConstants::USERLABELSET_SECTION_KEY, &nStatus);
    if (nStatus != HXS_NO_PROBLEM)
        return nStatus;
    CPLSection* pUserInput = labelSection(m_pActiveDataset, PLConstants::USERINPUT_SECTION_KEY, &nStatus);
    if (nStatus != HXS_NO_PROBLEM)
        return nStatus;
    if (!isImageInfoChanged() || !pLabels || !pUserInput)
        return HXS_NO_PROBLEM;

    writeLabelsInto(pUserInput, pLabels);
    CPLSection* pUserValues = userInputValuesSection(true);
    const QStringList lstNames = labelNames();
    for (int i = 0; i < lstNames.size(); ++i) {
        const QString strValue = labelValue(i);
        pLabels->addKeyValue(lstNames.at(i), strValue);
        // Values are remembered for the user only once an image was acquired, whereas the
        // displayed key choices below are remembered on every write.
        if (m_bImageAcquired && pUserValues)
            pUserValues->addKeyValue(lstNames.at(i), strValue);
    }
    // With User and Comment1 ticked and Group not, this gives "User;Comment1;".
    const QString strShown = hxapp::displayedKeyText(lstNames, labelTicks());
    pUserInput->addKeyValue(PLConstants::USERINPUT_MUST_KEY, strShown);
    if (pUserValues)
        pUserValues->addKeyValue(PLConstants::USERINPUT_MUST_KEY, strShown);

    m_pActiveDataset->setModified(true);
    refreshImageWindowOf(m_pActiveDataset);

    CHXSSequenceDataset* pSequence = m_pActiveDataset->getSequenceDataset();
    if (m_pUi->m_pApplyToSeqCheck->isChecked()) {
        // Runs before the sequence window is told to show labels, so that it draws the new ones.
        updateClickInfoInSequence();
        if (CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr)
            pWindow->showImageLable(true);
    }
    // Applies with or without "Apply To Sequence": the sequence's own user ID follows the active
    // record, and the sequence is marked modified.
    if (pSequence) {
        if (CPLSection* pSeqInput = (*pSequence->getSequenceInfo())[PLConstants::SEQUENCEINFO_USERINPUT_KEY])
            pSeqInput->addKeyValue(PLConstants::USERID_KEY, m_pUi->m_pUserIDCombo->currentText());
        pSequence->setModified(true);
    }
    return HXS_NO_PROBLEM;
}

// Repeats the active record's write for each sibling, with the form as the source. A dataset
// lacking one of the two sections is skipped and the loop goes on, so 0 does not mean that every
// dataset was written.
int CHXSImageInfoDialog::updateClickInfoInSequence()
{
    CHXSSequenceDataset* pSequence = m_pActiveDataset ? m_pActiveDataset->getSequenceDataset() : nullptr;
    if (!pSequence)
        return HXS_INVALID_POINTER;
    const QStringList lstNames = labelNames();
    const QString strShown = hxapp::displayedKeyText(lstNames, labelTicks());
    for (CHXSDataset* pTarget : pSequence->getDatasets()) {
        // The active record was written by updateActiveClickInfo already; it is recognised by its
        // record pointer.
        if (!pTarget || pTarget->getAnalyzedClickInfo() == m_pAnalyzedClickInfo)
            continue;
        int nStatus = HXS_NO_PROBLEM;
        CPLSection* pUserInput = labelSection(pTarget, PLConstants::USERINPUT_SECTION_KEY, &nStatus);
        CPLSection* pLabels = labelSection(pTarget, PLConstants::USERLABELSET_SECTION_KEY, &nStatus);
        if (!pUserInput || !pLabels)
            continue;
        writeLabelsInto(pUserInput, pLabels);
        for (int i = 0; i < lstNames.size(); ++i)
            pLabels->addKeyValue(lstNames.at(i), labelValue(i));
        pUserInput->addKeyValue(PLConstants::USERINPUT_MUST_KEY, strShown);
        pTarget->setModified(true);
        refreshImageWindowOf(pTarget);
    }
    return HXS_NO_PROBLEM;
}

void CHXSImageInfoDialog::copyLabelsToSceneSequence()
{
    CHXSApplication* pApp = getApp();
    CHXSChildWindow* pActive = pApp ? pApp->getActiveChildWindow() : nullptr;
    CHXSSequenceDataset* pSequence =
        pActive && pActive->getIsSequenceWindow() ? pActive->getSequenceDataset() : nullptr;
    if (!pSequence || !pSequence->is3DSceneOnlySequence() || !m_pAnalyzedClickInfo)
        return;
    // Stays empty if the record has no user input section; the sequence's displayed keys are then
    // set to an empty text.
    QString strShown;
    if (CPLSection* pInput = (*m_pAnalyzedClickInfo)[PLConstants::USERINPUT_SECTION_KEY])
        pInput->getRawValue(PLConstants::USERINPUT_MUST_KEY, &strShown);
    CPLSequenceInfo* pInfo = pSequence->getSequenceInfo();
    CPLSection* pSeqLabels = (*pInfo)[PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY];
    CPLSection* pClickLabels = (*m_pAnalyzedClickInfo)[PLConstants::USERLABELSET_SECTION_KEY];
    // Copies the whole section, name included, so the sequence takes over the label set as well as
    // its values.
    if (pSeqLabels && pClickLabels)
        *pSeqLabels = *pClickLabels;
    if (CPLSection* pSeqInput = (*pInfo)[PLConstants::SEQUENCEINFO_USERINPUT_KEY])
        pSeqInput->addKeyValue(PLConstants::USERINPUT_MUST_KEY, strShown);
}

void CHXSImageInfoDialog::onOK()
{
    // While an acquisition runs, only the accepted result is kept and the session flag stays set;
    // onUpdateImageInfo writes the labels later.
    if (m_bAcqInProcess) {
        QDialog::accept();
        return;
    }
    const int nStatus = updateActiveClickInfo();
    // Copies from the analysed record, so it has to follow a successful write.
    if (nStatus == HXS_NO_PROBLEM)
        copyLabelsToSceneSequence();
    m_bDialogInSession = false;
    // Closing comes before the error message, which is therefore parented to the dialog's parent
    // and not to the hidden dialog.
    QDialog::accept();
    if (nStatus != HXS_NO_PROBLEM) {
        // The dialog still closes; the user learns that the labels were not kept.
        logLabelFailure(nStatus);
        CHXSErrorHandler::errorMessage(parentWidget(), static_cast<tag_estatus>(nStatus), QString());
    }
    if (CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd())
        pActive->showImageLable(true);
}

void CHXSImageInfoDialog::onCancel()
{
    QDialog::reject();
    // During an acquisition the session goes on after Cancel; onUpdateImageInfo ends it.
    if (!m_bAcqInProcess)
        m_bDialogInSession = false;
}

void CHXSImageInfoDialog::onUpdateImageInfo()
{
    // Relies on the result left by onOK or onCancel: after a Cancel nothing is written, but the
    // session ends in both cases.
    if (result() == QDialog::Accepted) {
        const int nStatus = updateActiveClickInfo();
        if (nStatus != HXS_NO_PROBLEM)
            logLabelFailure(nStatus);
    }
    m_bDialogInSession = false;
}

void CHXSImageInfoDialog::keyPressEvent(QKeyEvent* pEvent)
{
    // QDialog's own Escape handling calls reject() directly and would skip the session flag that
    // onCancel resets.
    if (pEvent->key() == Qt::Key_Escape) {
        onCancel();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void CHXSImageInfoDialog::closeEvent(QCloseEvent* pEvent)
{
    // Makes the window's close button act like Cancel, session flag included, before the base
    // class handles the event.
    onCancel();
    QDialog::closeEvent(pEvent);
}

void CHXSImageInfoDialog::showEvent(QShowEvent* pEvent)
{
    // The dialog places itself in initDialog; the base dialog's placement is not run.
    if (result() == QDialog::Rejected) {
        pEvent->ignore();
        // Cancelling is put off by 5 ms so that the dialog is not hidden from within its own show
        // event. m_bDialogDisplayed stays unset on this path.
        QTimer::singleShot(5, this, SLOT(onCancel()));
        return;
    }
    m_bDialogDisplayed = true;
}

void CHXSImageInfoDialog::hideEvent(QHideEvent*)
{
    // Hiding keeps the labels as they are; only OK and Apply To Sequence write them back.
}

void CHXSImageInfoDialog::resizeEvent(QResizeEvent* pEvent)
{
    // An open list is a window of its own and would not move with its box when the layout changes.
    m_pUi->m_pUserIDCombo->hidePopup();
    m_pUi->m_pLabelSetCombo->hidePopup();
    QDialog::resizeEvent(pEvent);
}
