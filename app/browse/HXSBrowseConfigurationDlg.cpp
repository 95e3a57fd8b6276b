/*
 * Lets the user choose, order and name the columns of the browse list. Two list boxes hold the
 * available and the shown columns, and a combo box names the list being edited; its text alone
 * decides the mode, and the Save button's label records whether a save makes a new list or updates
 * one. Edits change the boxes here and go out as signals for the browser to follow. Saving is also
 * handed out by signal, whereas deleting changes the user's preferences directly through
 * browsecolumns.
 */
#include "browse/HXSBrowseConfigurationDlg.h"

#include "browse/HXSBrowseColumnLists.h"
#include "browse/HXSBrowseDlg.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QCloseEvent>
#include <QListWidget>

#include <algorithm>

namespace {

// These two entries stand for states and not for stored lists. Names are compared with them
// ignoring case, so a stored list of either name could not be told apart from the fixed entry; the
// name checks refuse both.
const QString kCustomized = QStringLiteral("Customized (Unsaved)");
const QString kDefault = QStringLiteral("Default");

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isFixedEntry(const QString& strText)
{
    return sameText(strText, kCustomized) || sameText(strText, kDefault);
}

} // namespace

CHXSBrowseConfigurationDlg::CHXSBrowseConfigurationDlg(QWidget* parent, const char* pszName, bool bModal,
                                                       Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    if (pszName && *pszName)
        setObjectName(QString::fromLatin1(pszName));
    setModal(bModal);
    // setupUi creates the widgets, so the button widths and init must come after it. The object
    // name is set earlier because generated set-up code gives a dialog a name only when it has
    // none.
    setupUi(this);
    setFont(getMACDefaultFont());
    m_pAddButton->setFixedWidth(90);
    m_pRemoveButton->setFixedWidth(90);
    init();
}

CHXSBrowseConfigurationDlg::~CHXSBrowseConfigurationDlg() = default;

void CHXSBrowseConfigurationDlg::init()
{
    m_pAddButton->setEnabled(false);
    m_pRemoveButton->setEnabled(false);
    m_pMoveUpButton->setEnabled(false);
    m_pMoveDownButton->setEnabled(false);
    m_pMeasurementTypesCB->setEnabled(true);
    m_bSortAscending = true;
    // The plain browser's default-list notice reaches the dialog of either browser.
    if (CHXSApplication* pApp = getApp()) {
        if (CHXSBrowseDlg* pBrowser = pApp->getBrowseDialog())
            connect(pBrowser, SIGNAL(signalSaveDefaultlist(QString)), this, SLOT(onSaveDefaultlist(QString)));
    }
}

// Derived from the combo box on each call, so there is no separate mode to keep in step. Any text
// other than the two fixed entries counts as Stored, and so does an empty one when nothing is
// selected.
CHXSBrowseConfigurationDlg::Mode CHXSBrowseConfigurationDlg::mode() const
{
    const QString strCurrent = m_pMeasurementTypesCB->currentText();
    if (sameText(strCurrent, kCustomized))
        return Mode::Customized;
    if (sameText(strCurrent, kDefault))
        return Mode::Default;
    return Mode::Stored;
}

// Changes the combo box without its change signals, so that a selection made by code is not taken
// for a choice by the user. The match ignores case; an unknown name leaves no entry selected. The
// earlier blocking state is put back, which lets callers block signals around it as well.
void CHXSBrowseConfigurationDlg::selectEntry(const QString& strName)
{
    const bool bBlocked = m_pMeasurementTypesCB->blockSignals(true);
    m_pMeasurementTypesCB->setCurrentIndex(m_pMeasurementTypesCB->findText(strName, Qt::MatchFixedString));
    m_pMeasurementTypesCB->blockSignals(bBlocked);
}

void CHXSBrowseConfigurationDlg::setSaveLabel(const char* pszLabel)
{
    m_pSaveButton->setText(tr(pszLabel));
}

// Reads the label back as state. Both sides go through tr, so the test works in a translated
// interface as long as the texts for "Save" and "Update" differ.
bool CHXSBrowseConfigurationDlg::saveLabelIs(const char* pszLabel) const
{
    return sameText(m_pSaveButton->text(), tr(pszLabel));
}

QStringList CHXSBrowseConfigurationDlg::texts(QListWidget* pList, bool bTrimmed)
{
    QStringList lstTexts;
    for (int nRow = 0; nRow < pList->count(); ++nRow)
        lstTexts << (bTrimmed ? pList->item(nRow)->text().trimmed() : pList->item(nRow)->text());
    return lstTexts;
}

// Rebuilds the combo box from the fixed entries and the user's stored names, then selects strName.
// It resets the label to "Save" and empties the name field, so a caller that wants another state
// must set it afterwards, as onUserDefinedListSave does.
void CHXSBrowseConfigurationDlg::setConfigDlg(QString strName)
{
    m_pMeasurementTypesCB->clear();
    m_pUserDefListNameTextEdit->clear();
    setSaveLabel("Save");
    m_pDeleteButton->setEnabled(false);
    m_pMeasurementTypesCB->addItem(kCustomized);
    m_pMeasurementTypesCB->addItem(kDefault);
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (browsecolumns::savedListSection(pUser)) {
        for (const QString& strStored : browsecolumns::savedNames(pUser)) {
            // An empty name marks an entry that saveList may reuse, so it is not offered as a
            // list.
            if (!strStored.isEmpty())
                m_pMeasurementTypesCB->addItem(strStored);
        }
    }
    selectEntry(strName);
    // The default list cannot be renamed or saved over, so its editing controls go off. For other
    // names these controls keep the state they had.
    if (sameText(strName, kDefault)) {
        m_pUserDefListNameTextEdit->clear();
        for (QWidget* pWidget : {static_cast<QWidget*>(m_pUserDefListNameTextEdit), static_cast<QWidget*>(m_pSaveButton),
                                 static_cast<QWidget*>(m_pMoveUpButton), static_cast<QWidget*>(m_pMoveDownButton),
                                 static_cast<QWidget*>(m_pAddButton), static_cast<QWidget*>(m_pRemoveButton)})
            pWidget->setEnabled(false);
    }
}

void CHXSBrowseConfigurationDlg::populateSelectedListBox(QStringList lstShown, QStringList lstSaved)
{
    const bool bDefault = mode() == Mode::Default;
    if (!bDefault) {
        const bool bAny = m_pSelectListBox->count() > 0;
        m_pMoveUpButton->setEnabled(bAny);
        m_pMoveDownButton->setEnabled(bAny);
    }
    m_pSelectListBox->clear();
    for (const QString& strColumn : lstShown)
        m_pSelectListBox->addItem(strColumn.trimmed());
    // The comparison includes the order: "Sex", "User" against a saved "User", "Sex" counts as a
    // change. The dialog then offers an update under the current name.
    if (!bDefault && lstShown != lstSaved) {
        setSaveLabel("Update");
        m_pSaveButton->setEnabled(true);
        m_pUserDefListNameTextEdit->setEnabled(true);
        m_pUserDefListNameTextEdit->setText(m_pMeasurementTypesCB->currentText());
    }
}

void CHXSBrowseConfigurationDlg::populateAvailableListBox(QStringList lstAll, QStringList lstShown)
{
    m_pAvailableListBox->clear();
    // A label listed twice (in any case) names no single column: it is left out altogether.
    for (int n = 0; n < lstAll.size();) {
        const QString strEntry = lstAll.at(n);
        const auto nSame = std::count_if(lstAll.cbegin(), lstAll.cend(), [&](const QString& s) { return sameText(s, strEntry); });
        if (nSame > 1)
            lstAll.removeAll(strEntry);
        else
            ++n;
    }
    for (const QString& strEntry : lstAll) {
        const QString strTrimmed = strEntry.trimmed();
        if (!lstShown.contains(strTrimmed))
            m_pAvailableListBox->addItem(strTrimmed);
    }
    onSortListButton();
}

void CHXSBrowseConfigurationDlg::setDefaultList(QStringList lstAvailable, QStringList lstSelected)
{
    m_lstDefaultAvailable = lstAvailable;
    m_lstDefaultSelected = lstSelected;
}

// Sorts in the current direction and then flips it for the next call. As populateAvailableListBox
// also ends here, the first fill is ascending and the first click after it sorts descending. The
// stable sort keeps labels that differ only in case in their present order.
void CHXSBrowseConfigurationDlg::onSortListButton()
{
    QStringList lstTexts = texts(m_pAvailableListBox, false);
    if (m_bSortAscending)
        std::stable_sort(lstTexts.begin(), lstTexts.end(), caseInsensitiveLessThan);
    else
        std::stable_sort(lstTexts.begin(), lstTexts.end(), caseInsensitiveGreaterThan);
    m_pAvailableListBox->clear();
    m_pAvailableListBox->addItems(lstTexts);
    m_bSortAscending = !m_bSortAscending;
    m_pAvailableListBox->scrollToTop();
}

// Sets the controls for the chosen entry and tells the browser which columns to show. Choosing the
// customized entry emits nothing, so the present columns stay as the starting point. For the other
// entries the controls are set before the signals go out, because a directly connected slot runs
// inside the emit and may change them again.
void CHXSBrowseConfigurationDlg::onUserListTypeChange(QString strEntry)
{
    const QList<QPushButton*> lstEditButtons = {m_pSaveButton, m_pMoveUpButton, m_pMoveDownButton, m_pAddButton,
                                                m_pRemoveButton};
    if (sameText(strEntry, kCustomized)) {
        m_pUserDefListNameTextEdit->setEnabled(true);
        m_pUserDefListNameTextEdit->clear();
        selectEntry(kCustomized);
        m_pDeleteButton->setEnabled(false);
        setSaveLabel("Save");
        return;
    }
    if (sameText(strEntry, kDefault)) {
        m_pDeleteButton->setEnabled(false);
        m_pUserDefListNameTextEdit->clear();
        m_pUserDefListNameTextEdit->setEnabled(false);
        setSaveLabel("Save");
        for (QPushButton* pButton : lstEditButtons)
            pButton->setEnabled(false);
        emit userListSelectionChanged(strEntry);
        emit defaultListChanged();
        return;
    }
    m_pDeleteButton->setEnabled(true);
    setSaveLabel("Update");
    for (QPushButton* pButton : lstEditButtons)
        pButton->setEnabled(false);
    m_pUserDefListNameTextEdit->setEnabled(false);
    const QString strListText = browsecolumns::listTextForName(CHXPreference::getActiveUser(), strEntry);
    emit userListSelectionChanged(strEntry);
    emit signalRearrangeColumnsAccordingToUserList(strListText, true);
}

void CHXSBrowseConfigurationDlg::onUserListTextEditChange()
{
    const QString strRaw = m_pUserDefListNameTextEdit->text();
    const QString strName = strRaw.trimmed();
    // An empty or fixed name cannot be saved; dropping the default flag also keeps the Enter key
    // from pressing Save.
    if (strName.isEmpty() || isFixedEntry(strName)) {
        m_pSaveButton->setEnabled(false);
        m_pSaveButton->setDefault(false);
        return;
    }
    // The label follows the typed name: one that is already in the combo box gives "Update", a new
    // one gives "Save". onUserDefinedListSave later reads this label to decide which checks to
    // run.
    bool bKnown = sameText(strName, m_pMeasurementTypesCB->currentText());
    for (int n = 0; !bKnown && n < m_pMeasurementTypesCB->count(); ++n)
        bKnown = sameText(strRaw, m_pMeasurementTypesCB->itemText(n));
    setSaveLabel(bKnown ? "Update" : "Save");
    m_pSaveButton->setEnabled(true);
    m_pSaveButton->setDefault(true);
    const bool bAny = m_pSelectListBox->count() > 0;
    m_pMoveUpButton->setEnabled(bAny);
    m_pMoveDownButton->setEnabled(bAny);
}

void CHXSBrowseConfigurationDlg::warn(const QString& strText, const QString& strButton)
{
    CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(), strText, strButton, QString(), QString(), 0, -1);
}

// The result is true when the name must not be used. An empty name is refused without a message,
// since onUserDefinedListSave has warned about it before calling. After a warning the field is
// cleared for a new name.
bool CHXSBrowseConfigurationDlg::performUserNameChecks(QString strName)
{
    if (strName.isEmpty())
        return true;
    if (strName.contains(QLatin1Char('\\')) || strName.contains(QLatin1Char('/'))) {
        warn(tr("Your list name cannot contain \"\\\" or \"/\""), tr("&OK"));
        m_pUserDefListNameTextEdit->clear();
        return true;
    }
    if (strName.size() > 30) {
        warn(tr("Name cannot be longer than 30 characters."), tr("&Ok"));
        m_pUserDefListNameTextEdit->clear();
        m_pUserDefListNameTextEdit->setFocus();
        return true;
    }
    if (isFixedEntry(strName)) {
        warn(tr("List name cannot be \"%1\".").arg(strName), tr("&Ok"));
        m_pUserDefListNameTextEdit->clear();
        return true;
    }
    return false;
}

// Checks the name, asks before an existing list is overwritten, and hands the shown columns out by
// signal. The label chooses the path: under "Save" the name checks and the search for an existing
// list run, under "Update" both are passed over.
void CHXSBrowseConfigurationDlg::onUserDefinedListSave()
{
    const QString strName = m_pUserDefListNameTextEdit->text().trimmed();
    if (strName.isEmpty()) {
        warn(tr("List name cannot be empty.\n Please enter list name."), tr("&OK"));
        return;
    }
    if (strName.contains(QLatin1Char('#'))) {
        warn(tr("Name cannot contain '#'s.\n Please change the name."), tr("&OK"));
        return;
    }
    // The preference file is Latin-1: a name it cannot hold would come back as another name.
    if (!browsecolumns::fitsPreferenceFile(strName)) {
        warn(tr("The list name can hold only Western European characters."), tr("&OK"));
        return;
    }
    if (saveLabelIs("Save")) {
        if (performUserNameChecks(strName))
            return;
        for (const QString& strStored : browsecolumns::savedNames(CHXPreference::getActiveUser())) {
            if (!sameText(strStored, strName))
                continue;
            const int nAnswer = CHXSMessageBox::question(
                this, CHXUtilityFns::getAppName(),
                tr("A List with the following name already exists. \n Do you want to update?"), tr("&Yes"), tr("&No"),
                QString(), 1, 1);
            // Any answer but 0 ends the save before anything is emitted.
            if (nAnswer != 0)
                return;
            // From here on the save is an update of an existing list, so the code after the signal
            // only has to select it.
            setSaveLabel("Update");
            break;
        }
    }
    // The signal must come before setConfigDlg, which fills the combo box from the stored names: a
    // new list appears there only if the receiver has stored it by then. The name is put back last
    // because setConfigDlg empties the field.
    emit signalSaveConfigDlg(getSelectedList(), strName);
    if (saveLabelIs("Update")) {
        selectEntry(strName);
    } else {
        setConfigDlg(strName);
        selectEntry(strName);
        m_pUserDefListNameTextEdit->setText(strName);
    }
}

void CHXSBrowseConfigurationDlg::onDeleteButtonClicked()
{
    const int nIndex = m_pMeasurementTypesCB->currentIndex();
    if (nIndex < 0)
        return;
    // The name is read before the entry is removed, because removing it makes another entry
    // current. Signals are held back meanwhile, so that no half-finished selection is reported.
    const QString strDeleted = m_pMeasurementTypesCB->currentText();
    const bool bBlocked = m_pMeasurementTypesCB->blockSignals(true);
    m_pMeasurementTypesCB->removeItem(nIndex);
    // With the two fixed entries followed by "Mice" and "Rats", deleting "Rats" at index 3 leaves
    // three entries, and the smaller of 3 and 2 selects "Mice".
    m_pMeasurementTypesCB->setCurrentIndex(qMin(nIndex, m_pMeasurementTypesCB->count() - 1));
    m_pMeasurementTypesCB->blockSignals(bBlocked);
    // Deleting the only stored list lands on the default entry at index 1. The selection then goes
    // to the customized entry, and the last step of this method applies the default list.
    if (mode() != Mode::Stored) {
        selectEntry(kCustomized);
        m_pDeleteButton->setEnabled(false);
        m_pUserDefListNameTextEdit->clear();
    } else {
        m_pUserDefListNameTextEdit->setText(m_pMeasurementTypesCB->currentText());
    }
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    // The list leaves the preferences before removedUserList is emitted, so a receiver that reads
    // the stored names no longer finds it.
    const int nBefore = browsecolumns::removeList(pUser, strDeleted);
    emit removedUserList(strDeleted);
    if (nBefore > 0) {
        const QString strListText = browsecolumns::listTextOfEntry(pUser, nBefore);
        if (!strListText.isEmpty())
            emit signalRearrangeColumnsAccordingToUserList(strListText, true);
    }
    if (mode() == Mode::Customized)
        onUserListTypeChange(kDefault);
}

// Prepares the name field and label before columns move. A change made while the default list is
// shown turns into a customized one, because the default list itself cannot be saved over; a
// stored list keeps its name and is offered as an update.
void CHXSBrowseConfigurationDlg::startEdit()
{
    switch (mode()) {
    case Mode::Customized:
        setSaveLabel("Save");
        m_pUserDefListNameTextEdit->clear();
        break;
    case Mode::Default:
        m_pUserDefListNameTextEdit->setEnabled(true);
        m_pUserDefListNameTextEdit->clear();
        selectEntry(kCustomized);
        setSaveLabel("Save");
        break;
    case Mode::Stored:
        setSaveLabel("Update");
        m_pUserDefListNameTextEdit->setText(m_pMeasurementTypesCB->currentText());
        break;
    }
}

void CHXSBrowseConfigurationDlg::moveSelected(QListWidget* pFrom, QListWidget* pTo, bool bAdding)
{
    if (pFrom->selectedItems().isEmpty())
        return;
    startEdit();
    // Taking an item pulls the next one into the same row, so the row advances only past
    // unselected items. With A and C selected in A, B, C, row 0 gives A, B is then skipped there,
    // and C is taken from row 1.
    for (int nRow = 0; nRow < pFrom->count();) {
        if (!pFrom->item(nRow)->isSelected()) {
            ++nRow;
            continue;
        }
        // takeItem hands the item to the caller, so it must be deleted here, after its text has
        // been copied.
        QListWidgetItem* pItem = pFrom->takeItem(nRow);
        const QString strText = pItem->text();
        delete pItem;
        pTo->addItem(strText);
        if (bAdding)
            emit signalAddColumn(strText);
        else
            emit signalRemoveColumn(strText);
    }
    m_pAvailableListBox->clearSelection();
    m_pSelectListBox->clearSelection();
    m_pSaveButton->setEnabled(true);
    m_pUserDefListNameTextEdit->setEnabled(true);
    // Deleting is switched off while the columns differ from the stored list; choosing a stored
    // list in the combo box switches it on again.
    m_pDeleteButton->setEnabled(false);
}

void CHXSBrowseConfigurationDlg::onAddButtonClicked()
{
    moveSelected(m_pAvailableListBox, m_pSelectListBox, true);
}

void CHXSBrowseConfigurationDlg::onRemoveButtonClicked()
{
    moveSelected(m_pSelectListBox, m_pAvailableListBox, false);
}

void CHXSBrowseConfigurationDlg::moveByText(QListWidgetItem* pItem, QListWidget* pFrom, QListWidget* pTo, bool bAdding)
{
    if (!pItem)
        return;
    startEdit();
    // The text is copied because pItem is itself among the items deleted below. Walking from the
    // last row down keeps the rows still to be visited in place when one is removed.
    const QString strText = pItem->text();
    for (int nRow = pFrom->count() - 1; nRow >= 0; --nRow) {
        if (!sameText(pFrom->item(nRow)->text(), strText))
            continue;
        delete pFrom->takeItem(nRow);
        pTo->addItem(strText);
        if (bAdding)
            emit signalAddColumn(strText);
        else
            emit signalRemoveColumn(strText);
    }
    m_pSaveButton->setEnabled(true);
    m_pUserDefListNameTextEdit->setEnabled(true);
    m_pDeleteButton->setEnabled(false);
}

void CHXSBrowseConfigurationDlg::onDoubleClickAddSlot(QListWidgetItem* pItem)
{
    moveByText(pItem, m_pAvailableListBox, m_pSelectListBox, true);
}

void CHXSBrowseConfigurationDlg::onDoubleClickRemoveSlot(QListWidgetItem* pItem)
{
    moveByText(pItem, m_pSelectListBox, m_pAvailableListBox, false);
}

void CHXSBrowseConfigurationDlg::onAvailableListBoxSelectionChanged()
{
    // Only one of the two boxes may hold a selection. Clearing the other with its signals blocked
    // keeps its own handler from running, which would clear the selection just made here.
    const bool bBlocked = m_pSelectListBox->blockSignals(true);
    m_pSelectListBox->clearSelection();
    m_pSelectListBox->blockSignals(bBlocked);
    m_pRemoveButton->setEnabled(false);
    m_pMoveUpButton->setEnabled(false);
    m_pMoveDownButton->setEnabled(false);
    m_pAddButton->setEnabled(!m_pAvailableListBox->selectedItems().isEmpty());
}

void CHXSBrowseConfigurationDlg::onSelectedListSelectionChange()
{
    const bool bBlocked = m_pAvailableListBox->blockSignals(true);
    m_pAvailableListBox->clearSelection();
    m_pAvailableListBox->blockSignals(bBlocked);
    m_pAddButton->setEnabled(false);
    const QList<QListWidgetItem*> lstSelected = m_pSelectListBox->selectedItems();
    const int nCount = m_pSelectListBox->count();
    // Up and Down are offered for a single selected row that has somewhere to go. With three rows,
    // row 0 can only move down, row 2 only up, and row 1 both ways.
    if (lstSelected.size() == 1 && nCount >= 2) {
        const int nRow = m_pSelectListBox->row(lstSelected.first());
        m_pMoveUpButton->setEnabled(nRow > 0);
        m_pMoveDownButton->setEnabled(nRow != nCount - 1);
    } else {
        m_pMoveUpButton->setEnabled(false);
        m_pMoveDownButton->setEnabled(false);
    }
    m_pRemoveButton->setEnabled(!lstSelected.isEmpty());
}

// Moves each selected row one place and reports each step to the browser. The save and name
// controls are then enabled unless the default list is shown.
void CHXSBrowseConfigurationDlg::moveSelectedRows(bool bUp)
{
    QListWidget* pList = m_pSelectListBox;
    if (pList->count() == 0 || pList->selectedItems().isEmpty())
        return;
    const Mode eMode = mode();
    if (eMode == Mode::Customized)
        setSaveLabel("Save");
    else if (eMode == Mode::Stored)
        setSaveLabel("Update");
    const int nLast = pList->count() - 1;
    auto selected = [pList](int nRow) { return pList->item(nRow) && pList->item(nRow)->isSelected(); };
    // An end pair selected together cannot move as a block: nothing moves.
    const bool bBlocked = bUp ? (nLast >= 1 && selected(0) && selected(1))
                              : (nLast >= 1 && selected(nLast) && selected(nLast - 1));
    if (bBlocked)
        return;
    const int nStep = bUp ? -1 : 1;
    // The walk starts at the end the rows move towards, so a moved row lies behind it and is not
    // moved twice. Moving C and D up in A, B, C, D gives A, C, B, D and then A, C, D, B.
    for (int nRow = bUp ? 1 : nLast; bUp ? nRow <= nLast : nRow >= 0; nRow -= nStep) {
        const int nTarget = nRow + nStep;
        if (!selected(nRow) || nTarget < 0 || nTarget > nLast)
            continue;
        QListWidgetItem* pItem = pList->takeItem(nRow);
        pList->insertItem(nTarget, pItem);
        // An item loses its selection when it is taken out, and can be selected again only once it
        // is back in the list. Without this a second click would find nothing to move.
        pItem->setSelected(true);
        // After the swap nRow holds the column that was displaced and nTarget the one that moved;
        // in the first step of moving C above B the signal carries B, then C.
        emit signalRepositionColumn(pList->item(nRow)->text(), pList->item(nTarget)->text());
    }
    const bool bEditable = eMode != Mode::Default;
    m_pUserDefListNameTextEdit->setEnabled(bEditable);
    m_pSaveButton->setEnabled(bEditable);
    m_pDeleteButton->setEnabled(false);
    m_pUserDefListNameTextEdit->setText(m_pMeasurementTypesCB->currentText());
}

void CHXSBrowseConfigurationDlg::onMoveUPButtonClicked()
{
    moveSelectedRows(true);
}

void CHXSBrowseConfigurationDlg::onMoveDownButtonClicked()
{
    moveSelectedRows(false);
}

void CHXSBrowseConfigurationDlg::onSaveDefaultlist(QString strList)
{
    m_strDefaultList = strList;
}

void CHXSBrowseConfigurationDlg::onCloseButtonClicked()
{
    // The available columns are sent out on closing, whichever way the dialog is closed, since
    // closeEvent comes through here too. The dialog is only hidden by this method, so its lists
    // and selection are still there when it is shown again.
    emit signalSaveAvailableList(texts(m_pAvailableListBox, true));
    hide();
}

// Gives the labels from top to bottom, which is the column order that a save stores.
QStringList CHXSBrowseConfigurationDlg::getSelectedList()
{
    return texts(m_pSelectListBox, false);
}

void CHXSBrowseConfigurationDlg::closeEvent(QCloseEvent* pEvent)
{
    onCloseButtonClicked();
    pEvent->accept();
}

void CHXSBrowseConfigurationDlg::languageChange()
{
    retranslateUi(this);
}
