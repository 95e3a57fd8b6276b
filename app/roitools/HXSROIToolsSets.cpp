// The ROI tools palette's named ROI sets of the active user, the ROI delete menu, and the
// reactions to a changed dataset and to the "Apply to Sequence" box.

#include "roitools/HXSROIToolsMain.h"

#include "application/HXSApplication.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "palettes/HXSPaletteApp.h"
#include "roitools/ROIToolsSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include <array>

using namespace hxroitools;

namespace {

// Saved numbers are folded into this many slots by remainder. Slot 0 is never proposed, so the
// names on offer run from 1 to 899.
constexpr int kNumberSlots = 900;

// A null entry becomes a separator. "Selected" has to stay first, because updateROIDeletePopup
// enables or disables it by its position in the menu and not by its text.
const char* const kDeleteItems[] = {"Selected", "All", nullptr, "All Measurements", "All Autos", "All BKGs",
                                    "All Subjects", "All Mirrors"};

bool textIs(const QString& strText, const char* pszText)
{
    return strText.compare(QLatin1String(pszText), Qt::CaseInsensitive) == 0;
}

/// The active user's preferences, or null when nobody is logged in.
CPLPreferenceUser* activeUser()
{
    // The manager is checked first, so the result is also null while there is no preference
    // manager at all.
    return CHXPreference::getPreferenceManager() ? CHXPreference::getActiveUser() : nullptr;
}

} // namespace

// Proposes the lowest number that no listed name uses, whatever follows the number in those names.
// With "ROI_1_abc" and "ROI_3_xyz" in the list and the suffix "abc", slots 1 and 3 are marked and
// the result is "ROI_2_abc". The list itself is only read.
QString CHXSROIToolsMain::getNextAvailableRoiSaveName(QString strSuffix, QStringList& lstNames)
{
    std::array<bool, kNumberSlots> used{};
    for (const QString& strName : lstNames) {
        // The prefix may stand anywhere in the name but must be in capitals. "old ROI_12" marks
        // 12, since the closing underscore is optional; "roi_12" marks nothing.
        const int nStart = strName.indexOf(QLatin1String("ROI_"));
        if (nStart < 0)
            continue;
        QString strRest = strName.mid(nStart + 4);
        const int nEnd = strRest.indexOf(QLatin1Char('_'));
        if (nEnd >= 0)
            strRest = strRest.left(nEnd);
        // The conversion fails on an empty text or on one with letters, such as "12a", and such a
        // name then reserves no number.
        bool bOk = false;
        const long long nNumber = strRest.toLongLong(&bOk, 10);
        // Negative numbers mark nothing: no proposal can use them.
        if (bOk && nNumber >= 0)
            used[static_cast<size_t>(nNumber % kNumberSlots)] = true;
    }
    // Stays 1 when every number from 1 to 899 is marked, so the method always returns a name.
    int nChosen = 1;
    for (int n = 1; n < kNumberSlots; ++n) {
        if (!used[static_cast<size_t>(n)]) {
            nChosen = n;
            break;
        }
    }
    return QStringLiteral("ROI_") + QString::asprintf("%d", nChosen) + QLatin1Char('_') + strSuffix;
}

// Rebuilds the combo box so that the saved sets fill the first m_nUserRoiSetCount rows and the
// proposal for a new set is the last row. Loading and deleting rely on this order to tell a saved
// set from the proposal.
void CHXSROIToolsMain::loadRoisForUser()
{
    QComboBox* pCombo = savedRoiFilesCombo();
    pCombo->clear();
    // Reset before the early return, so that with nobody logged in the load and delete handlers
    // reject every row.
    m_nUserRoiSetCount = 0;
    CPLPreferenceUser* pUser = activeUser();
    if (!pUser)
        return;
    QStringList lstNames = pUser->getROIMenuNames();
    for (const QString& strName : lstNames) {
        pCombo->addItem(strName);
        ++m_nUserRoiSetCount;
    }
    QString strUser;
    pUser->getUserName(&strUser);
    const QString strProposal = getNextAvailableRoiSaveName(strUser, lstNames);
    pCombo->setEditText(strProposal);
    // The mark keeps this row's text different from the bare proposal. onSaveRoiCBTextChange cuts
    // the mark off again when it is handed this text.
    pCombo->addItem(strProposal + QStringLiteral("(new)"));
    pCombo->setCurrentIndex(pCombo->count() - 1);
}

// Brings the buttons in line with the name in the edit field: a known set can be overwritten,
// loaded or deleted, a new name can only be saved, and a blank one allows nothing.
void CHXSROIToolsMain::onSaveRoiCBTextChange(const QString& strText)
{
    QComboBox* pCombo = savedRoiFilesCombo();
    QPushButton* pSave = pushButton("m_pSaveRoiBtn");
    QPushButton* pLoad = pushButton("m_pLoadRoiBtn");
    QPushButton* pDelete = pushButton("m_pDeleteRoiBtn");
    if (strText.trimmed().isEmpty()) {
        pSave->setEnabled(false);
        pLoad->setEnabled(false);
        pDelete->setEnabled(false);
        return;
    }
    // Reads the combo box's current text rather than strText, and may leave the button as it is,
    // for example when a sequence window is active.
    updateUserROISaveButton();
    pSave->setText(tr("Save"));
    // Stops before the last row, which is the proposal and not a saved set.
    for (int i = 0; i < pCombo->count() - 1; ++i) {
        if (pCombo->itemText(i).compare(strText, Qt::CaseInsensitive) == 0) {
            pSave->setText(tr("Overwrite"));
            {
                // Selecting the row also puts the stored spelling into the edit field. Unblocked,
                // that would send the combo box's change signals again from inside this handler.
                const QSignalBlocker block(pCombo);
                pCombo->setCurrentIndex(i);
            }
            pLoad->setEnabled(true);
            pDelete->setEnabled(true);
            return;
        }
    }
    pLoad->setEnabled(false);
    pDelete->setEnabled(false);
    const int nMark = strText.indexOf(QLatin1String("(new)"));
    // Turns "ROI_2_abc(new)" into "ROI_2_abc". Only the edit field changes; the row keeps its
    // mark.
    if (nMark >= 0) {
        const QSignalBlocker block(pCombo);
        pCombo->setEditText(strText.left(nMark));
    }
}

// Only stores the flag. The button and the dataset's record follow at the next
// updateUserROISaveButton call.
void CHXSROIToolsMain::setEnableSave(bool bEnable)
{
    m_bEnableSave = bEnable;
}

void CHXSROIToolsMain::updateUserROISaveButton()
{
    if (savedRoiFilesCombo()->currentText().trimmed().isEmpty())
        return;
    CHXSChildWindow* pWindow = activeWindow();
    // Without a window, or with a sequence window, both the button and the record keep their last
    // state.
    if (!pWindow || pWindow->getIsSequenceWindow())
        return;
    // The button also needs a logged-in user, whereas the record below takes the bare flag.
    pushButton("m_pSaveRoiBtn")->setEnabled(m_bEnableSave && activeUser() != nullptr);
    if (CHXSDataset* pDataset = pWindow->getDataset())
        pDataset->getToolInfo()->getRoiToolsControl()->bSaveEnabled = m_bEnableSave;
}

void CHXSROIToolsMain::onSaveROIBtnClicked()
{
    QComboBox* pCombo = savedRoiFilesCombo();
    const QString strName = pCombo->currentText();
    // Stays -1 for a name that no row holds. This includes an accepted proposal, because its row
    // still ends in "(new)" while the edit field does not.
    int nIndex = -1;
    for (int i = 0; i < pCombo->count(); ++i) {
        if (pCombo->itemText(i).compare(strName, Qt::CaseInsensitive) == 0) {
            nIndex = i;
            break;
        }
    }
    CHXSChildWindow* pWindow = activeWindow();
    CHXSDataset* pDataset = imageWindowDataset(pWindow);
    // This is a notice only; saving goes on afterwards.
    if (pDataset && pDataset->IsKineticData() && pDataset->roiManager() &&
        !pDataset->roiManager()->getKineticROIObjectList().isEmpty()) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    tr("One or more Kinetic ROIs found in the current dataset, which are dynamically "
                                       "created and therefore won't be saved."),
                                    QMessageBox::Ok);
    }
    // Only a window can write the set; without one nothing is recorded either.
    CPLPreferenceUser* pUser = activeUser();
    if (pUser && pWindow) {
        // A set the index does not name yet in this spelling gets an entry of its own, which must
        // not outlive a file that could not be written.
        const bool bNewSet = !pUser->getROIMenuNames().contains(strName, Qt::CaseSensitive);
        // Writing the set marks the ROIs saved, which turns Save off; a failed write leaves them
        // unsaved, and Save stays as it was so that the user can try again.
        const bool bEnableSave = m_bEnableSave;
        QString strPath;
        // The index comes first because this call supplies the path that the window then writes
        // to. A failure of the write therefore has to be undone in the index below.
        ESTATUS eStatus = pUser->saveRoiMenuAndFileNames(nIndex, strName, &strPath);
        if (eStatus == HXS_NO_PROBLEM) {
            eStatus = pWindow->saveUserRoiToFile(strPath);
            if (eStatus != HXS_NO_PROBLEM)
                postLogEntry(tr("Unable to save the ROIs of the set %1 to %2.")
                                 .arg(strName, QDir::toNativeSeparators(strPath)),
                             3);
        }
        if (eStatus != HXS_NO_PROBLEM) {
            // An entry that existed before is kept even when overwriting it failed; only one added
            // by this attempt is withdrawn.
            if (bNewSet && !strPath.isEmpty())
                pUser->forgetRoiMenuEntry(strName, strPath);
            m_bEnableSave = bEnableSave;
            CHXSMessageBox::information(this, tr("Save ROIs..."),
                                        tr("Error while saving rois for the user. See log for details"),
                                        QMessageBox::Ok);
        }
    }
    // Runs on success and on failure, so the list matches the index again and a fresh proposal
    // replaces the typed name.
    loadRoisForUser();
}

void CHXSROIToolsMain::onLoadRoiBtnClicked()
{
    QComboBox* pCombo = savedRoiFilesCombo();
    const int nIndex = pCombo->currentIndex();
    CPLPreferenceUser* pUser = activeUser();
    // With three saved sets, rows 0 to 2 pass and row 3, the proposal, is refused. The row can
    // stand for the typed name because onSaveRoiCBTextChange selects the matching row and disables
    // Load and Delete when there is none.
    if (nIndex < 0 || nIndex >= m_nUserRoiSetCount || !pUser)
        return;
    QString strPath;
    if (pUser->getRoiFileNameForMenuName(pCombo->itemText(nIndex), &strPath) != HXS_NO_PROBLEM)
        return;
    if (CHXSChildWindow* pWindow = activeWindow())
        pWindow->loadRoisFromFile(strPath);
}

void CHXSROIToolsMain::onDeleteRoiBtnClicked()
{
    QComboBox* pCombo = savedRoiFilesCombo();
    const int nIndex = pCombo->currentIndex();
    CPLPreferenceUser* pUser = activeUser();
    if (nIndex < 0 || nIndex >= m_nUserRoiSetCount || !pUser)
        return;
    if (pUser->deleteUserRoiMenuItem(pCombo->itemText(nIndex)) != HXS_NO_PROBLEM) {
        CHXSMessageBox::information(this, tr("Delete saved ROIs..."),
                                    tr("Error while deleting saved rois for the user. See log for details"),
                                    QMessageBox::Ok);
        // The list is not rebuilt after a failure, so the selection stays where it was.
        return;
    }
    loadRoisForUser();
}

// ---- The ROI delete menu ------------------------------------------------------------------------

void CHXSROIToolsMain::onDeletePopupAboutToShow()
{
    // Stays empty for a sequence window, which then gets the fixed entries only.
    QStringList lstNames;
    CHXSDataset* pDataset = imageWindowDataset(activeWindow());
    if (pDataset && pDataset->roiManager())
        pDataset->roiManager()->getAllROINames(&lstNames);
    updateROIDeletePopup(&lstNames);
}

void CHXSROIToolsMain::updateROIDeletePopup(QStringList* pNames)
{
    m_pDeleteMenu->clear();
    for (const char* pszItem : kDeleteItems) {
        if (pszItem)
            m_pDeleteMenu->addAction(tr(pszItem));
        else
            m_pDeleteMenu->addSeparator();
    }
    bool bSelected = false;
    // Sequence windows and image windows keep their selection state behind different calls.
    if (CHXSChildWindow* pWindow = activeWindow())
        bSelected = pWindow->getIsSequenceWindow() ? pWindow->getROISelStatusInSequence()
                                                   : pWindow->getROISelectionStatus();
    m_pDeleteMenu->actions().first()->setEnabled(bSelected);
    if (pNames && !pNames->isEmpty()) {
        m_pDeleteMenu->addSeparator();
        for (const QString& strName : *pNames)
            m_pDeleteMenu->addAction(strName);
    }
}

void CHXSROIToolsMain::updateROIDeletePopup(QString strName)
{
    const QList<QAction*> lstActions = m_pDeleteMenu->actions();
    for (int i = 7; i < lstActions.size(); ++i) {
        if (lstActions.at(i)->text().compare(strName, Qt::CaseInsensitive) == 0) {
            // Removing an action only detaches it from the menu, which still owns it as its
            // parent, so it is deleted as well. The loop works on a copy of the list and ends at
            // the first match.
            m_pDeleteMenu->removeAction(lstActions.at(i));
            delete lstActions.at(i);
            return;
        }
    }
}

// Chooses the deletion by the entry's text; a text that matches no fixed entry is taken as the
// name of a single ROI. The measurements grid and the window are refreshed afterwards, even if the
// user declined "All".
void CHXSROIToolsMain::onSelectDeleteROIPopup(QAction* pAction)
{
    CHXSChildWindow* pWindow = activeWindow();
    if (!pWindow || !pAction)
        return;
    QString strText = pAction->text();
    if (!strText.isEmpty()) {
        // Undone by the last statement of the method. A return added in between would leave the
        // user interface locked.
        CHXProcess::disableUserInteraction(true);
        // Does nothing for an image window, which has no sequence; in a sequence, null members are
        // skipped.
        auto clearSequenceAutoSettings = [pWindow]() {
            CHXSSequenceDataset* pSequence = sequenceOfWindow(pWindow);
            if (!pSequence)
                return;
            for (CHXSDataset* pMember : pSequence->getDatasets()) {
                if (pMember)
                    pMember->getToolInfo()->getRoiToolsControl()->bMeasSettingsEnabled = false;
            }
        };
        if (textIs(strText, "Selected")) {
            pWindow->removeROIObjects(&strText, true);
        } else if (textIs(strText, "All")) {
            // No is both the default and the Escape answer, so a stray key press deletes nothing.
            const int nAnswer = CHXSMessageBox::warning(
                this, CHXUtilityFns::getAppName(), tr("Are you sure you want to delete all ROIs?"),
                QMessageBox::Yes, QMessageBox::No | QMessageBox::Default | QMessageBox::Escape);
            if (nAnswer == QMessageBox::Yes)
                pWindow->removeAllROIObjects();
        } else if (textIs(strText, "All Measurements")) {
            pWindow->removeAllSpecificROIs(static_cast<long>(eMeasurementROI));
            clearSequenceAutoSettings();
        } else if (textIs(strText, "All Autos")) {
            // Both kinds travel in one combined flag value, while "All Measurements" passes the
            // measurement flag alone.
            pWindow->removeAllSpecificROIs(static_cast<long>(eMeasurementROI | eAutoROI));
            clearSequenceAutoSettings();
        } else if (textIs(strText, "All BKGs")) {
            pWindow->removeAllSpecificROIs(static_cast<long>(eAverageBkgROI));
        } else if (textIs(strText, "All Subjects")) {
            pWindow->removeAllSpecificROIs(static_cast<long>(eSubjectROI));
        } else if (textIs(strText, "All Mirrors")) {
            pWindow->removeAllSpecificROIs(static_cast<long>(eMirrorROI));
        } else {
            pWindow->removeROIObjects(&strText, false);
        }
    }
    if (CHXSApplication* pApp = hxpalettes::application()) {
        if (CHXSROIMeasurementsDlg* pMeasurements = pApp->getMeasurementsWnd())
            pMeasurements->loadGridROIDetails(false);
    }
    if (pWindow->getIsSequenceWindow())
        pWindow->updateForScannedIDDataset();
    else
        pWindow->updateButtonStatus();
    CHXProcess::disableUserInteraction(false);
}

void CHXSROIToolsMain::onMeasurePopupAboutToShow()
{
    disableMeasRoiSettingsWid(true);
    CHXSChildWindow* pWindow = activeWindow();
    if (pWindow && m_pMeasureMenu && m_pMeasureMenu->actions().size() > 1)
        m_pMeasureMenu->actions().first()->setEnabled(pWindow->getROISelectionStatus());
}

void CHXSROIToolsMain::onSelectROIMeasurePopup(int)
{
    // The palette builds no measure menu, so no entry is ever chosen.
}

// ---- Dataset and apply-to-sequence ----------------------------------------------------------

void CHXSROIToolsMain::onDatasetChanged(CHXSDataset* pDataset)
{
    QCheckBox* pBox = applyToSequenceCheckBox();
    // A null dataset or one outside a sequence leaves the box disabled with its old check mark.
    pBox->setEnabled(false);
    if (pDataset && pDataset->isPartOfSequence()) {
        pBox->setEnabled(true);
        // The state comes from the dataset's own record, which onApplyToSeqCheckBoxStateChanged
        // writes.
        pBox->setChecked(pDataset->getToolInfo()->getRoiToolsControl()->bApplyToSequence);
    }
}

void CHXSROIToolsMain::onApplyToSeqCheckBoxStateChanged(int nState)
{
    CHXSDataset* pDataset = imageWindowDataset(activeWindow());
    if (!pDataset || !pDataset->isPartOfSequence())
        return;
    // The window cannot be null here, since a dataset was just obtained from it. Qt passes 0 for
    // unchecked, 1 for partly checked and 2 for checked, so any other value than 0 counts as on.
    activeWindow()->setApplyToSequence(nState != 0);
    pDataset->getToolInfo()->getRoiToolsControl()->bApplyToSequence = nState != 0;
}
