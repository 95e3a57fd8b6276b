/*
 * Lets the user move columns between an available and a selected list and keeps the result as
 * named lists in a file. The subclass owns the columns and their selected flags, reached by id;
 * init has to hand over the widgets before anything else runs. Choosing a list sets flags and rows
 * from the file, edits change both and announce them, and saving turns the row texts back into
 * ids. The form itself is state: the chosen list name decides which edits are allowed, and the
 * Save button's caption whether a press adds or updates.
 */
#include "measconfig/HXSColumnConfigDialogBase.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementListFiles.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/status/HXSStatusMessages.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCodec>

#include <algorithm>

namespace {

// List names differ by more than letter case: "Brain" and "brain" are one list.
bool sameText(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

bool inNames(const QString& strName, const QStringList& lstNames)
{
    return std::any_of(lstNames.cbegin(), lstNames.cend(), [&](const QString& n) { return sameText(strName, n); });
}

} // namespace

// Not passed through tr, because kindOf and the findText calls compare against this exact text.
const QString CHXSColumnConfigDialogBase::kCustomized = QStringLiteral("Customized (Unsaved)");

CHXSColumnConfigDialogBase::CHXSColumnConfigDialogBase(QWidget* pParent, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
}

CHXSColumnConfigDialogBase::~CHXSColumnConfigDialogBase() = default;

// The subclass calls this once its widgets are built. The pointers are used without a null check
// from here on.
void CHXSColumnConfigDialogBase::init(const SForm& form)
{
    m_form = form;
    m_iAvailableListRow = 0;
    m_iSelectedListRow = 0;
    for (QPushButton* pButton : {m_form.pAdd, m_form.pRemove, m_form.pMoveUp, m_form.pMoveDown})
        pButton->setEnabled(false);
    // onSortListButton flips this before it sorts, so the first sort is ascending.
    m_bLastSortAscending = false;
    setFont(getMACDefaultFont());
    connect(m_form.pAvailable, SIGNAL(itemDoubleClicked(QListWidgetItem*)), this, SLOT(onDoubleClickAddSlot(QListWidgetItem*)));
    connect(m_form.pSelected, SIGNAL(itemDoubleClicked(QListWidgetItem*)), this, SLOT(onDoubleClickRemoveSlot(QListWidgetItem*)));
    connect(m_form.pCustomize, SIGNAL(clicked()), this, SLOT(onClickCustomizeButton()));
}

void CHXSColumnConfigDialogBase::reject()
{
    // Escape leaves the dialog open: it closes through its Close button or its close box only.
}

// Chooses the button that Enter presses: Save while there is something to save, otherwise Close.
void CHXSColumnConfigDialogBase::setDefaultItem(bool bSave, bool bClose)
{
    m_form.pSave->setDefault(bSave);
    m_form.pClose->setDefault(bClose);
}

// A name that is neither the customized entry nor predefined counts as a user list, and so does an
// empty or unknown one.
CHXSColumnConfigDialogBase::EKind CHXSColumnConfigDialogBase::kindOf(const QString& strName) const
{
    if (sameText(strName, kCustomized))
        return EKind::Customized;
    return inNames(strName, predefinedNames()) ? EKind::Predefined : EKind::UserList;
}

// May cover more names than kindOf treats as predefined, since a subclass can reserve names that
// its current columns do not use.
bool CHXSColumnConfigDialogBase::isReserved(const QString& strName) const
{
    return inNames(strName, reservedNames());
}

// Depends on the list chosen in the combo box at this moment, so callers must have set the choice
// before they search or fill rows.
int CHXSColumnConfigDialogBase::firstSearchedId() const
{
    return kindOf(m_form.pLists->currentText()) == EKind::Predefined ? ranges().nPredefinedFirst : 1;
}

void CHXSColumnConfigDialogBase::addColumns(QListWidget* pList, int nFirst, bool bSelected)
{
    for (int id = nFirst; id < columnBound(); ++id) {
        if (isColumnSelected(id) == bSelected)
            pList->addItem(columnName(id));
    }
}

// Blocking the signals keeps a choice made by code from being taken for one made by the user. An
// index of -1, from a failed findText, leaves nothing chosen.
void CHXSColumnConfigDialogBase::selectQuietly(int nIndex)
{
    const QSignalBlocker blocker(m_form.pLists);
    m_form.pLists->setCurrentIndex(nIndex);
}

// A predefined list keeps its name and cannot be deleted. Save starts disabled and is turned on by
// listTypeStep or a move once the user edits the columns.
void CHXSColumnConfigDialogBase::showPredefinedMode(const QString& strName)
{
    m_form.pName->setEnabled(false);
    selectQuietly(m_form.pLists->findText(strName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_form.pName->setText(strName);
    m_form.pSave->setText(tr("Update"));
    m_form.pSave->setEnabled(false);
    setDefaultItem(false, true);
    m_form.pDelete->setEnabled(false);
    m_form.pCustomize->setEnabled(true);
}

// Prepares the list choice and the buttons but touches no column flags or rows;
// onUserListTypeChange does that afterwards.
void CHXSColumnConfigDialogBase::setUpLists(const QString& strPath, const QString& strCurrent)
{
    // An empty path keeps the earlier file and the entries already offered.
    if (!strPath.isEmpty()) {
        m_strListFilePath = strPath;
        // The list choice mirrors the file: a dialog set up again does not offer a list twice.
        m_form.pLists->clear();
        m_form.pLists->addItem(kCustomized);
        for (const QString& strName : measlists::listNames(strPath))
            m_form.pLists->addItem(shownListName(strName));
    }
    // Asks isReserved and not kindOf, so a name that is reserved but not predefined for the
    // current columns also gets the locked form.
    const EKind eKind = sameText(strCurrent, kCustomized) ? EKind::Customized
                        : isReserved(strCurrent)           ? EKind::Predefined
                                                           : EKind::UserList;
    switch (eKind) {
    case EKind::Customized:
        m_form.pName->setEnabled(true);
        selectQuietly(m_form.pLists->findText(kCustomized, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_form.pDelete->setEnabled(false);
        m_form.pSave->setText(tr("Save"));
        m_form.pSave->setEnabled(false);
        setDefaultItem(false, true);
        m_form.pCustomize->setEnabled(false);
        break;
    case EKind::Predefined:
        showPredefinedMode(strCurrent);
        break;
    case EKind::UserList:
        m_form.pName->setEnabled(true);
        // MatchFixedString ignores letter case, so "brain" finds the entry "Brain".
        selectQuietly(m_form.pLists->findText(strCurrent, Qt::MatchFixedString));
        m_form.pName->setText(strCurrent);
        m_form.pSave->setText(tr("Update"));
        m_form.pSave->setEnabled(true);
        setDefaultItem(true, false);
        m_form.pDelete->setEnabled(true);
        m_form.pCustomize->setEnabled(false);
        break;
    }
}

// The remembered rows come from the last add or remove and may lie past the end by now. item()
// gives null for such a row, which also covers a row equal to the count.
void CHXSColumnConfigDialogBase::scrollAndSort()
{
    if (m_iAvailableListRow <= m_form.pAvailable->count() && m_form.pAvailable->item(m_iAvailableListRow))
        m_form.pAvailable->scrollToItem(m_form.pAvailable->item(m_iAvailableListRow));
    if (m_iSelectedListRow <= m_form.pSelected->count() && m_form.pSelected->item(m_iSelectedListRow))
        m_form.pSelected->scrollToItem(m_form.pSelected->item(m_iSelectedListRow));
    onSortListButton();
}

// The customized case clears no flags, so the columns of the list shown before become the starting
// point of the new one.
void CHXSColumnConfigDialogBase::onClickCustomizeButton()
{
    m_form.pLists->setCurrentIndex(m_form.pLists->findText(kCustomized, Qt::MatchExactly | Qt::MatchCaseSensitive));
    onUserListTypeChange(kCustomized);
}

// Rebuilds both lists from the flags alone. Selected columns come out in id order, so an order
// made with the move buttons is not kept.
void CHXSColumnConfigDialogBase::refreshDisplay()
{
    m_form.pSelected->clear();
    m_form.pAvailable->clear();
    if (!hasCatalogue())
        return;
    for (int id = ranges().nPredefinedFirst; id < columnBound(); ++id)
        (isColumnSelected(id) ? m_form.pSelected : m_form.pAvailable)->addItem(columnName(id));
}

void CHXSColumnConfigDialogBase::closeEvent(QCloseEvent* e)
{
    // The event goes out with the signal so that a receiver can still refuse the close. It must be
    // connected directly, because the pointer is not valid once this call has ended.
    emit aboutToClose(e, m_form.pLists->currentText());
}

// Names follow the row order and each is followed by a comma, the last one too: two rows give
// "A,B,". No rows give an empty string.
QString CHXSColumnConfigDialogBase::getSelectedColList()
{
    QString strList;
    for (int i = 0; i < m_form.pSelected->count(); ++i)
        strList += m_form.pSelected->item(i)->text() + QLatin1Char(',');
    return strList;
}

// Shows the columns whose flag is off, so the flags must be up to date before the call.
void CHXSColumnConfigDialogBase::populateAvailableListBox()
{
    if (!hasCatalogue())
        return;
    m_form.pAvailable->clear();
    addColumns(m_form.pAvailable, firstSearchedId(), false);
}

// Customized shows the present flags as they are. The other kinds clear flags first and then read
// the stored list, because readStoredList only turns flags on.
void CHXSColumnConfigDialogBase::onUserListTypeChange(QString usrList)
{
    if (!hasCatalogue())
        return;
    const int n = columnBound();
    const EKind eKind = kindOf(usrList);
    switch (eKind) {
    case EKind::Customized:
        m_form.pName->setEnabled(true);
        m_form.pName->clear();
        selectQuietly(m_form.pLists->findText(kCustomized, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_form.pDelete->setEnabled(false);
        m_form.pSave->setText(tr("Save"));
        m_form.pCustomize->setEnabled(false);
        m_form.pSelected->clear();
        m_form.pAvailable->clear();
        for (int id = ranges().nCustomizedFirst; id < n; ++id)
            (isColumnSelected(id) ? m_form.pSelected : m_form.pAvailable)->addItem(columnName(id));
        emit userListSelectionChanged(m_form.pLists->currentText(), getSelectedColList());
        // Each call reverses the sort direction, so a pair sorts the new rows and leaves the
        // direction as it was before. A single call would turn the list round on each refresh.
        onSortListButton();
        onSortListButton();
        return;
    case EKind::Predefined:
        showPredefinedMode(usrList);
        // Columns below this start keep their flags when a predefined list is chosen.
        for (int id = ranges().nClearedForPredefined; id < n; ++id)
            setColumnSelected(id, false);
        break;
    case EKind::UserList:
        m_form.pName->setEnabled(true);
        selectQuietly(m_form.pLists->findText(usrList, Qt::MatchFixedString));
        m_form.pName->setText(usrList);
        m_form.pSave->setText(tr("Update"));
        m_form.pDelete->setEnabled(true);
        m_form.pCustomize->setEnabled(false);
        for (int id = 1; id < n; ++id)
            setColumnSelected(id, false);
        break;
    }
    // Both lists stay empty, and no change is announced, if the file holds no list of this name.
    m_form.pSelected->clear();
    m_form.pAvailable->clear();
    readStoredList(usrList, eKind);
}

// Sections are numbered from 1. The first one whose name matches ends the search, so a later
// duplicate is not read.
void CHXSColumnConfigDialogBase::readStoredList(const QString& strName, EKind eKind)
{
    CPLClickInfo oRecord;
    oRecord.loadClickInfo(m_strListFilePath, false);
    int nSections = 0;
    oRecord.getSectionCount(&nSections);
    m_form.pSelected->clear();
    const int n = columnBound();
    for (int k = 1; k <= nSections; ++k) {
        QString strListName;
        if (oRecord.getValue(measlists::listSectionKey(k), QStringLiteral("User List Name"), &strListName) != HXS_NO_PROBLEM)
            continue;
        // The subclass may replace the stored name for this comparison, so that a name spelled
        // differently in the file still finds its list.
        if (!sameText(storedNameForLookup(strListName, eKind), strName))
            continue;
        QString strList;
        // A list that is found but has no columns still goes on to the refill and the announcement
        // below, with nothing selected.
        if (oRecord.getValue(measlists::listSectionKey(k), QStringLiteral("List"), &strList) == HXS_NO_PROBLEM
            && !strList.isEmpty()) {
            for (const QString& strPart : strList.split(QLatin1Char(','))) {
                const int id = strPart.toInt();
                // Ids past the table are dropped: with a bound of 25, a stored 40 adds no row.
                // Rows keep the stored order, so "5,3" shows column 5 first.
                if (id >= 0 && id < n) {
                    setColumnSelected(id, true);
                    m_form.pSelected->addItem(columnName(id));
                }
            }
        }
        // Has to follow the loop above, since it lists what is still unselected.
        populateAvailableListBox();
        emit userListSelectionChanged(m_form.pLists->currentText(), getSelectedColList());
        onSortListButton();
        onSortListButton();
        return;
    }
}

// Sets the caption that onUserDefinedListSave reads later: a name already in the combo box means
// an update, a new one means a save.
void CHXSColumnConfigDialogBase::onUserListTextEditChange()
{
    const QString strText = m_form.pName->text();
    if (strText.isEmpty()) {
        m_form.pSave->setEnabled(false);
        setDefaultItem(false, true);
        return;
    }
    bool bKnown = sameText(strText, m_form.pLists->currentText());
    for (int i = 0; !bKnown && i < m_form.pLists->count(); ++i)
        bKnown = sameText(strText, m_form.pLists->itemText(i));
    m_form.pSave->setText(bKnown ? tr("Update") : tr("Save"));
    m_form.pSave->setEnabled(true);
    setDefaultItem(true, false);
}

// The two-argument arg() fills both places in one pass, so a "%2" inside a list name is left as
// text. A status without a message adds no brackets.
void CHXSColumnConfigDialogBase::logListFailure(const QString& strText, const QString& strName, int nStatus) const
{
    QString strLine = strText.arg(strName, m_strListFilePath);
    const QString strStatus = getStatusMessage(nStatus).simplified();
    if (!strStatus.isEmpty())
        strLine += QStringLiteral(" (") + strStatus + QLatin1Char(')');
    postLogEntry(strLine, 3);
}

void CHXSColumnConfigDialogBase::warn(const QString& strText, const QString& strButton)
{
    CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(), strText, strButton, QString(), QString(), 0, -1);
}

// True means the name is refused. An empty name is refused without a message; in the other cases
// the user is told why and the name field is cleared.
bool CHXSColumnConfigDialogBase::performUserNameChecks(QString strName)
{
    if (strName.isEmpty())
        return true;
    if (strName.contains(QLatin1Char('/')) || strName.contains(QLatin1Char('\\'))) {
        warn(tr("Your list name cannot contain \"\\\" or \"/\""), QStringLiteral("&OK"));
        m_form.pName->clear();
        return true;
    }
    // A name of 30 characters passes, one of 31 does not.
    if (strName.size() > 30) {
        warn(tr("Name cannot be longer than 30 characters."));
        m_form.pName->clear();
        m_form.pName->setFocus();
        return true;
    }
    if (sameText(strName, kCustomized) || isReserved(strName) || isShownAsAnother(strName)) {
        warn(tr("List name cannot be \"%1\".").arg(strName));
        m_form.pName->clear();
        return true;
    }
    // The list file is Latin-1 text: a name it cannot hold would come back changed.
    QTextCodec* pLatin1 = QTextCodec::codecForName("ISO-8859-1");
    // For example "µ" is in Latin-1 and passes, while "Ω" is refused. Without the codec this check
    // is skipped.
    if (pLatin1 && !pLatin1->canEncode(strName)) {
        warn(tr("The list name holds characters that cannot be stored. Please change the name."));
        m_form.pName->clear();
        return true;
    }
    return false;
}

// Turns the rows back into ids by their text, in row order, which is how the user's order reaches
// the file. If two columns share a name the lower id wins, and a row that matches no column from
// nFirst on is left out.
QList<int> CHXSColumnConfigDialogBase::selectedColumnIds(int nFirst) const
{
    QList<int> lstIds;
    const int n = columnBound();
    for (int i = 0; i < m_form.pSelected->count(); ++i) {
        const QString strText = m_form.pSelected->item(i)->text();
        for (int id = nFirst; id < n; ++id) {
            if (columnName(id) == strText) {
                lstIds << id;
                break;
            }
        }
    }
    return lstIds;
}

// Runs the checks that hold for both saving and updating, then lets the button's caption choose
// between them.
void CHXSColumnConfigDialogBase::onUserDefinedListSave()
{
    if (!hasCatalogue())
        return;
    const QString strName = m_form.pName->text().trimmed();
    if (strName.isEmpty()) {
        warn(tr("List name cannot be empty.\n Please enter list name."), QStringLiteral("&OK"));
        return;
    }
    // Stands before the caption test so that updates are covered too; performUserNameChecks does
    // not look for this character.
    if (strName.contains(QLatin1Char('#'))) {
        warn(tr("Name cannot contain '#'s.\n Please change the name."), QStringLiteral("&OK"));
        return;
    }
    if (m_form.pSave->text().compare(QLatin1String("Save"), Qt::CaseInsensitive) != 0) {
        updateUserList(strName);
        return;
    }
    if (performUserNameChecks(strName))
        return;
    // Names are taken from the file and not from the combo box, whose entries may show another
    // text than the one stored.
    const QStringList lstNames = measlists::listNames(m_strListFilePath);
    for (const QString& strExisting : lstNames) {
        if (!sameText(strExisting, strName))
            continue;
        const int nAnswer = CHXSMessageBox::question(this, CHXUtilityFns::getAppName(),
                                                     tr("A List with the following name already exists. \n Do you want to Update?"),
                                                     tr("&Yes"), tr("&No"), QString(), 1, 1);
        // Only an answer of 0 goes on to the update; any other leaves the file and the form as
        // they are.
        if (nAnswer != 0)
            return;
        m_form.pLists->setCurrentIndex(m_form.pLists->findText(strName, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_form.pSave->setText(tr("Update"));
        emit userListSelectionChanged(m_form.pLists->currentText(), getSelectedColList());
        updateUserList(strName);
        return;
    }
    const measlists::SListChange oChange = measlists::addUserList(m_strListFilePath, strName, selectedColumnIds(1));
    if (oChange.status != HXS_NO_PROBLEM) {
        // Nothing was written: the dialog keeps its state and the window hears of no new list.
        logListFailure(QStringLiteral("Saving the list %1 into %2 failed."), strName, oChange.status);
        warn(tr("The list could not be saved. See log for details."));
        return;
    }
    // The entry must be in the combo box before it can be chosen. The file is already written by
    // now, so a slot that reacts to the new choice can read the list.
    m_form.pLists->addItem(strName);
    m_form.pLists->setCurrentIndex(m_form.pLists->findText(strName, Qt::MatchFixedString));
    m_form.pName->setText(strName);
    m_form.pSave->setText(tr("Update"));
    m_form.pDelete->setEnabled(true);
    emit addNewUserList(strName);
}

// Writes the selected rows over a stored list. The chosen entry decides the rules, while strName
// says which list is written.
void CHXSColumnConfigDialogBase::updateUserList(QString strName)
{
    if (!hasCatalogue() || !measlists::hasSections(m_strListFilePath))
        return;
    const QString strCurrent = m_form.pLists->currentText();
    const bool bPredefined = kindOf(strCurrent) == EKind::Predefined;
    // A predefined list is updated under its own name, which the checks would refuse as reserved,
    // so they are left out for it.
    if (!bPredefined && performUserNameChecks(strName))
        return;
    // The stored name changes (at most in letter case) only when another list than the one
    // selected is updated.
    const bool bOther = !sameText(strName, strCurrent);
    const measlists::SListChange oChange = measlists::updateUserList(
        m_strListFilePath, strName, selectedColumnIds(bPredefined ? ranges().nPredefinedFirst : 1), bOther);
    if (oChange.status == HXS_NO_PROBLEM && bOther) {
        m_form.pLists->setCurrentIndex(m_form.pLists->findText(strName, Qt::MatchFixedString));
        // Sent after the combo box shows the updated list, so a receiver that asks the dialog sees
        // the new choice.
        emit userListNameChanged(strName);
    } else if (oChange.status != HXS_NO_PROBLEM && oChange.status != HXS_MATCH_NOT_FOUND) {
        logListFailure(QStringLiteral("Updating the list %1 in %2 failed."), strName, oChange.status);
        warn(tr("The list could not be saved. See log for details."));
    }
    // Read again from the combo box, because the choice may have moved to another list above.
    m_form.pDelete->setEnabled(kindOf(m_form.pLists->currentText()) != EKind::Predefined);
}

void CHXSColumnConfigDialogBase::onDeleteButtonClicked()
{
    // Index and name are taken before the entry is removed, since removing it changes the current
    // choice.
    const int nIndex = m_form.pLists->currentIndex();
    const QString strText = m_form.pLists->currentText();
    const measlists::SListChange oChange = measlists::deleteUserList(m_strListFilePath, strText);
    // A list that the file does not hold counts as deleted, so its entry leaves the combo box as
    // well.
    if (oChange.status != HXS_NO_PROBLEM && oChange.status != HXS_MATCH_NOT_FOUND) {
        // The list is still in the file: the window must go on offering it.
        logListFailure(QStringLiteral("Deleting the list %1 from %2 failed."), strText, oChange.status);
        warn(tr("The list could not be deleted. See log for details."));
        return;
    }
    emit removeUserList(strText);
    m_form.pLists->removeItem(nIndex);
    // Falls back to the entry above, whose index the removal does not shift: deleting entry 3
    // shows entry 2, and deleting entry 1 shows the customized entry at 0.
    onUserListTypeChange(m_form.pLists->itemText(nIndex - 1));
}

// Prepares the form for an edit of the columns and turns Save on. False means that the edit must
// not happen: a double click does not change a predefined list.
bool CHXSColumnConfigDialogBase::listTypeStep(bool bDoubleClick)
{
    switch (kindOf(m_form.pLists->currentText())) {
    case EKind::Customized:
        m_form.pName->setEnabled(true);
        m_form.pSave->setText(tr("Save"));
        break;
    case EKind::Predefined:
        if (bDoubleClick)
            return false;
        m_form.pName->setEnabled(false);
        m_form.pSave->setText(tr("Update"));
        m_form.pDelete->setEnabled(false);
        break;
    case EKind::UserList:
        if (!bDoubleClick) {
            m_form.pName->setEnabled(true);
            m_form.pDelete->setEnabled(true);
        }
        // Puts the list's own name back, so a name typed but not saved is lost when a column is
        // added or removed.
        m_form.pName->setText(m_form.pLists->currentText());
        break;
    }
    m_form.pSave->setEnabled(true);
    setDefaultItem(true, false);
    return true;
}

// The flag is ignored here: moves and other changes go out through one signal unless a subclass
// tells them apart.
void CHXSColumnConfigDialogBase::announceColumns(bool)
{
    emit userListSelectionChanged(m_form.pLists->currentText(), getSelectedColList());
}

// Ends an add or a remove. Flags and selected rows must be final by now, as both the refill and
// the announced list are taken from them.
void CHXSColumnConfigDialogBase::refreshStep(bool bRebuild)
{
    if (bRebuild)
        populateAvailableListBox();
    announceColumns(false);
    m_form.pAvailable->clearSelection();
    m_form.pSelected->clearSelection();
    // No row is selected any more, so none of these buttons has anything to act on until the next
    // selection.
    for (QPushButton* pButton : {m_form.pAdd, m_form.pRemove, m_form.pMoveUp, m_form.pMoveDown})
        pButton->setEnabled(false);
}

void CHXSColumnConfigDialogBase::onAddButtonClicked()
{
    if (!hasCatalogue())
        return;
    listTypeStep(false);
    const int nFirst = firstSearchedId();
    const int n = columnBound();
    bool bFirst = true;
    // The available rows do not change during this loop, so the row numbers stay valid while the
    // selected list grows.
    for (int row = 0; row < m_form.pAvailable->count(); ++row) {
        QListWidgetItem* pItem = m_form.pAvailable->item(row);
        if (!pItem->isSelected())
            continue;
        for (int id = nFirst; id < n; ++id) {
            if (columnName(id) != pItem->text())
                continue;
            setColumnSelected(id, true);
            m_form.pSelected->addItem(columnName(id));
            // Only the first column added sets the row that scrollAndSort later returns to.
            if (bFirst) {
                m_iAvailableListRow = m_form.pAvailable->currentRow();
                bFirst = false;
            }
        }
    }
    refreshStep();
    onSortListButton();
    onSortListButton();
}

void CHXSColumnConfigDialogBase::onRemoveButtonClicked()
{
    if (!hasCatalogue())
        return;
    listTypeStep(false);
    const int nFirst = firstSearchedId();
    const int n = columnBound();
    const int nRows = m_form.pSelected->count();
    bool bFirst = true;
    int row = 0;
    // Taking a row out moves the next one into its place, so row advances only past rows that
    // stay. With A and B selected out of A, B, C, row 0 is taken twice, then C is passed over. The
    // count from before the loop limits the number of rounds.
    for (int examined = 0; examined < nRows && row < m_form.pSelected->count(); ++examined) {
        QListWidgetItem* pItem = m_form.pSelected->item(row);
        if (!pItem->isSelected()) {
            ++row;
            continue;
        }
        const QString strText = pItem->text();
        // A row without a name is passed over: the rest of the press and the refresh still run,
        // so the table and the lists never disagree.
        if (strText.isEmpty()) {
            ++row;
            continue;
        }
        bool bMatched = false;
        // No break: each column with this name loses its flag, as one row text may stand for
        // several ids.
        for (int id = nFirst; id < n; ++id) {
            if (columnName(id) == strText) {
                setColumnSelected(id, false);
                bMatched = true;
            }
        }
        // The row stays when no column in the searched range has its name, since no flag was
        // changed for it.
        if (!bMatched) {
            ++row;
            continue;
        }
        // takeItem hands the row over to the caller, so it has to be deleted here.
        delete m_form.pSelected->takeItem(row);
        if (bFirst) {
            m_iSelectedListRow = m_form.pSelected->currentRow();
            bFirst = false;
        }
    }
    refreshStep();
    onSortListButton();
    onSortListButton();
}

void CHXSColumnConfigDialogBase::onDoubleClickAddSlot(QListWidgetItem* Item)
{
    // listTypeStep comes last in the test because it changes the form; it must not run when there
    // is no item or no table.
    if (!Item || !hasCatalogue() || !listTypeStep(true))
        return;
    m_iAvailableListRow = m_form.pAvailable->currentRow();
    if (giMaxMeasurementColums <= 0)
        return;
    const QString strText = Item->text();
    for (int id = firstSearchedId(); id < columnBound(); ++id) {
        if (columnName(id) == strText) {
            setColumnSelected(id, true);
            m_form.pSelected->addItem(columnName(id));
        }
    }
    refreshStep();
}

void CHXSColumnConfigDialogBase::onDoubleClickRemoveSlot(QListWidgetItem* Item)
{
    if (!Item || !hasCatalogue() || !listTypeStep(true))
        return;
    m_iSelectedListRow = m_form.pSelected->currentRow();
    const QString strText = Item->text();
    for (int id = firstSearchedId(); id < columnBound(); ++id) {
        if (columnName(id) == strText) {
            setColumnSelected(id, false);
            m_form.pAvailable->addItem(columnName(id));
        }
    }
    // Removes just the first matching row and stops, because the rows after it have shifted.
    for (int row = 0; row < m_form.pSelected->count(); ++row) {
        if (sameText(m_form.pSelected->item(row)->text(), strText)) {
            delete m_form.pSelected->takeItem(row);
            break;
        }
    }
    // If the subclass wants no rebuild, the name appended above stays at the end of the available
    // list until the next sort or refill.
    refreshStep(rebuildsAfterDoubleClickRemove());
}

void CHXSColumnConfigDialogBase::onMoveUPButtonClicked()
{
    m_form.pSave->setEnabled(true);
    setDefaultItem(true, false);
    onRepositionColumn(true);
}

void CHXSColumnConfigDialogBase::onMoveDownButtonClicked()
{
    m_form.pSave->setEnabled(true);
    setDefaultItem(true, false);
    onRepositionColumn(false);
}

// Moves a column only if exactly one row is selected. Order lives in the rows alone: no flag
// changes, and saving and announcing read the rows from top to bottom.
void CHXSColumnConfigDialogBase::onRepositionColumn(bool upDownFlag)
{
    const QList<QListWidgetItem*> lstSelected = m_form.pSelected->selectedItems();
    if (lstSelected.size() == 1) {
        const int k = m_form.pSelected->row(lstSelected.first());
        const int nTarget = upDownFlag ? k - 1 : k + 1;
        // A move past either end does nothing: in five rows, row 0 up would be -1 and row 4 down
        // would be 5.
        if (nTarget >= 0 && nTarget < m_form.pSelected->count()) {
            QListWidgetItem* pItem = m_form.pSelected->takeItem(k);
            // The target is right for both directions because the row is already out: moving B
            // down in A, B, C leaves A, C, and inserting at 2 gives A, C, B.
            m_form.pSelected->insertItem(nTarget, pItem);
            // Taking the row out dropped its selection. Selecting it again lets the next press
            // move the same column on.
            m_form.pSelected->setCurrentItem(pItem);
            pItem->setSelected(true);
            announceColumns(true);
        }
    }
    if (m_form.pSelected->currentItem())
        m_form.pSelected->scrollToItem(m_form.pSelected->currentItem());
}

void CHXSColumnConfigDialogBase::onSelectedListSelectionChange()
{
    {
        // Only one of the two lists may hold a selection. Unblocked, this clearing could run the
        // other list's handler, which would clear the selection just made here.
        const QSignalBlocker blocker(m_form.pAvailable);
        m_form.pAvailable->clearSelection();
    }
    m_form.pAdd->setEnabled(false);
    const int n = m_form.pSelected->count();
    int s = 0;
    int r = -1;
    for (int i = 0; i < n; ++i) {
        if (m_form.pSelected->item(i)->isSelected()) {
            ++s;
            r = i;
        }
    }
    // With one row selected, r is that row. In three rows, row 0 can only go down, row 2 only up
    // and row 1 both ways; a single row cannot move at all.
    const bool bOne = s == 1 && n >= 2;
    m_form.pMoveUp->setEnabled(bOne && r > 0);
    m_form.pMoveDown->setEnabled(bOne && r < n - 1);
    // Asks isReserved and not kindOf, so the button also stays off for names reserved outside the
    // current columns.
    m_form.pRemove->setEnabled(s > 0 && !isReserved(m_form.pLists->currentText()));
}

// The counterpart of onSelectedListSelectionChange, with the same blocking. The move buttons are
// not touched here.
void CHXSColumnConfigDialogBase::onAvailableListBoxSelectionChanged()
{
    {
        const QSignalBlocker blocker(m_form.pSelected);
        m_form.pSelected->clearSelection();
    }
    m_form.pRemove->setEnabled(false);
    m_form.pAdd->setEnabled(!m_form.pAvailable->selectedItems().isEmpty() && !isReserved(m_form.pLists->currentText()));
}

// Sorts the texts and builds the rows anew, so pointers to available rows and their selection do
// not outlive a call.
void CHXSColumnConfigDialogBase::onSortListButton()
{
    QStringList lstTexts;
    for (int i = 0; i < m_form.pAvailable->count(); ++i)
        lstTexts << m_form.pAvailable->item(i)->text();
    // Flipped before sorting, so one press reverses the order on show.
    m_bLastSortAscending = !m_bLastSortAscending;
    std::sort(lstTexts.begin(), lstTexts.end(), m_bLastSortAscending ? caseInsensitiveLessThan : caseInsensitiveGreaterThan);
    m_form.pAvailable->clear();
    m_form.pAvailable->addItems(lstTexts);
    m_form.pAvailable->scrollToTop();
}
