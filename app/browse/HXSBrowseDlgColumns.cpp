// The browse list's columns: saved column lists applied and stored, the default arrangement,
// header clicks and a change of the active user.

#include "browse/HXSBrowseDlgBase.h"

#include "browse/HXSBrowseColumnLists.h"
#include "browse/HXSBrowseConfigurationDlg.h"
#include "browse/model/PLBrowseManager.h"

#include "hxformats/records/PLSection.h"
#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/widgets/CHXSStyledItemDelegate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

namespace {

// Header text of the column that the configuration dialog does not offer: shownColumns() and
// allColumns() leave it out, and a saved list that names it does not place it a second time.
const QString kClickNumber = QStringLiteral("Click Number");

} // namespace

// Returns the logical index of the first column whose header text matches exactly, including case,
// or -1 when there is none. The add, remove and reposition slots below ignore case instead.
int CHXSBrowseDlgBase::getColumnIndexForText(const QString& strText) const
{
    for (int nColumn = 0; nColumn < m_pBrowseListModel->columnCount(); ++nColumn) {
        QStandardItem* pHeader = m_pBrowseListModel->horizontalHeaderItem(nColumn);
        if (pHeader && pHeader->text() == strText)
            return nColumn;
    }
    return -1;
}

// The user is looked up on each call, so after a change of active user the same name reads the new
// user's list.
QString CHXSBrowseDlgBase::getColumnNamesText(const QString& strName)
{
    return browsecolumns::listTextForName(CHXPreference::getActiveUser(), strName);
}

QStringList CHXSBrowseDlgBase::getColumnNamesForSavedListName(const QString& strName)
{
    return browsecolumns::labelsForListText(getColumnNamesText(strName));
}

// Walks the header by visual position, so the labels come out in on-screen order. With Click
// Number, Size, Date on screen and Size hidden, the result is just Date. A visible column without
// a header item adds an empty string.
QStringList CHXSBrowseDlgBase::shownColumns() const
{
    QStringList lstShown;
    QHeaderView* pHeader = m_pLBrowseList->header();
    for (int nVisual = 0; nVisual < pHeader->count(); ++nVisual) {
        // Hiding and header items are addressed by logical column, which stays fixed while the
        // user drags sections; the visual position has to be translated first.
        const int nLogical = pHeader->logicalIndex(nVisual);
        if (pHeader->isSectionHidden(nLogical))
            continue;
        QStandardItem* pItem = m_pBrowseListModel->horizontalHeaderItem(nLogical);
        const QString strText = pItem ? pItem->text().trimmed() : QString();
        if (strText != kClickNumber)
            lstShown << strText;
    }
    return lstShown;
}

// Applies a saved list: its text becomes indexes into m_oColumnList, and each index becomes a
// label that is looked up among the header texts. A column that exists is shown again, a missing
// one is appended to the model, and either is then moved to the next visual position.
void CHXSBrowseDlgBase::onRearrangeColumnsAccordingToUserList(QString strListText, bool bRefresh)
{
    const QList<int> lstFields = browsecolumns::listFields(strListText);
    QHeaderView* pHeader = m_pLBrowseList->header();
    // Column 0 goes back to the front first, because the search and the placing below both treat
    // visual position 0 as taken.
    if (m_pBrowseListModel->columnCount() > 0)
        pHeader->moveSection(pHeader->visualIndex(0), 0);
    // Columns are hidden, not removed, so their cells and logical indexes survive and a later list
    // can show them again without refilling them.
    for (int nColumn = 1; nColumn < m_pBrowseListModel->columnCount(); ++nColumn)
        m_pLBrowseList->hideColumn(nColumn);
    // Counts the columns placed so far and is raised before the move: the first one lands at
    // visual position 1, the second at 2. Skipped entries leave no gap.
    int nPlaced = 0;
    for (int nField : lstFields) {
        // An index outside m_oColumnList is passed over, and the rest of the list still applies.
        if (nField < 0 || nField >= m_oColumnList.size())
            continue;
        const QString strLabel = browsecolumns::columnLabel(m_oColumnList.at(nField));
        if (strLabel.compare(kClickNumber, Qt::CaseInsensitive) == 0)
            continue;
        const int nCount = m_pBrowseListModel->columnCount();
        int nFound = -1;
        for (int nVisual = 1; nVisual < pHeader->count() && nFound < 0; ++nVisual) {
            const int nLogical = pHeader->logicalIndex(nVisual);
            QStandardItem* pItem = m_pBrowseListModel->horizontalHeaderItem(nLogical);
            const QString strText = pItem ? pItem->text() : QString();
            if (strText.toLower() == strLabel.toLower() && strText.compare(kClickNumber, Qt::CaseInsensitive) != 0)
                nFound = nLogical;
        }
        if (nFound >= 0) {
            pHeader->showSection(nFound);
            if (pHeader->sectionSize(nFound) == 0)
                pHeader->resizeSection(nFound, 50);
            m_pLBrowseList->resizeColumnToContents(nFound);
        } else {
            // Setting a header item at index nCount makes the model one column wider, so nCount,
            // read before that, is the logical index of the new column. Its cells are still empty
            // until onNewColumnAdded() fills them.
            m_pBrowseListModel->setHorizontalHeaderItem(nCount, new QStandardItem(strLabel));
            onNewColumnAdded(nCount);
            nFound = nCount;
            pHeader->showSection(nFound);
        }
        ++nPlaced;
        // The visual index is asked for at the moment of the move, since each earlier move may
        // have shifted the sections after it.
        pHeader->moveSection(pHeader->visualIndex(nFound), nPlaced);
    }
    if (bRefresh) {
        m_pLBrowseList->viewport()->update();
        refillConfigDialog(false, false);
    }
}

// Gives rows on the top level and their direct children a cell in nColumn, built from the browse
// info of the row's first cell. Cells that already exist are kept, so a repeated call adds
// nothing.
void CHXSBrowseDlgBase::onNewColumnAdded(int nColumn)
{
    QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
    for (int nRow = 0; nRow < pRoot->rowCount(); ++nRow) {
        auto* pFirst = static_cast<CHXSBrowseTreeItem*>(pRoot->child(nRow, 0));
        if (!pFirst)
            continue;
        if (!pRoot->child(nRow, nColumn)) {
            auto* pCell = new CHXSBrowseTreeItem(pFirst->getBrowseInfo());
            pCell->setEditable(false);
            m_pBrowseListModel->setItem(nRow, nColumn, pCell);
            // The colour mark is copied after the cell has been put into the model, because an
            // item has no valid index before that.
            if (m_pItemDelegate->isCustomColorIndexListContains(pFirst->index()))
                m_pItemDelegate->addToCustomColorIndexList(pCell->index());
        }
        for (int nChild = 0; nChild < pFirst->rowCount(); ++nChild) {
            auto* pChildFirst = static_cast<CHXSBrowseTreeItem*>(pFirst->child(nChild, 0));
            if (!pChildFirst || pFirst->child(nChild, nColumn))
                continue;
            auto* pCell = new CHXSBrowseTreeItem(pChildFirst->getBrowseInfo());
            pCell->setEditable(false);
            pFirst->setChild(nChild, nColumn, pCell);
            if (m_pItemDelegate->isCustomColorIndexListContains(pChildFirst->index()))
                m_pItemDelegate->addToCustomColorIndexList(pCell->index());
        }
    }
}

// Default is not looked up as a stored list: it rebuilds the browse list, while another name
// merely rearranges the columns of the rows already there.
void CHXSBrowseDlgBase::onUserSavedListComboActivate(const QString& strName)
{
    if (strName.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) {
        updateDefaultList();
        return;
    }
    onRearrangeColumnsAccordingToUserList(getColumnNamesText(strName), false);
    m_pLBrowseList->viewport()->update();
}

// Refills the combo box from the active user's preferences and applies the list that user had in
// use. Without an active user the box keeps its entries; without a saved section it holds Default
// alone.
void CHXSBrowseDlgBase::updateUserSavedListFromPrefernce()
{
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (!pUser)
        return;
    CPLSection* pSection = browsecolumns::savedListSection(pUser);
    m_pUserSavedListCB->clear();
    m_pUserSavedListCB->addItem(QStringLiteral("Default"));
    if (!pSection)
        return;
    m_pUserSavedListCB->addItems(browsecolumns::savedNames(pUser));
    QString strSaved;
    if (pSection->getValue(QStringLiteral("User Saved Name"), &strSaved) == HXS_NO_PROBLEM) {
        m_pUserSavedListCB->setCurrentIndex(m_pUserSavedListCB->findText(strSaved));
        // A stored choice of Default is selected but not activated, since activating it would
        // rebuild the browse list through updateDefaultList().
        if (strSaved.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0)
            onUserSavedListComboActivate(strSaved);
    }
}

void CHXSBrowseDlgBase::updateDefaultList()
{
    if (!isBrowsing() && rebuildWaitsForTheWalk(kDefaultColumnsChosen))
        return;
    // The rebuild comes first because refillConfigDialog() reads the columns from the header as it
    // stands.
    updateBrowseListBox();
    refillConfigDialog(true, true);
    highlightLoadedDatasets();
    m_pLBrowseList->viewport()->update();
}

// The combo box is refilled from the stored names after saving, so a list saved again under its
// old name does not show up twice through this slot. Without an active user nothing is stored.
void CHXSBrowseDlgBase::onSaveConfigDlg(QStringList lstLabels, QString strName)
{
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (!pUser)
        return;
    browsecolumns::saveList(pUser, lstLabels, strName);
    m_pUserSavedListCB->clear();
    m_pUserSavedListCB->addItem(QStringLiteral("Default"));
    m_pUserSavedListCB->addItems(browsecolumns::savedNames(pUser));
    m_pUserSavedListCB->setCurrentIndex(m_pUserSavedListCB->findText(strName));
}

// Remembers the scroll position and, when column 0 is scrolled at least 150 pixels out to the
// left, jumps to the start and lets shotResetSliderPos() return 100 ms later. With column 0 at
// -200 a click on column 3 does this; at -100, or for a click on column 0 itself, the view stays
// put.
void CHXSBrowseDlgBase::onColumnClicked(int nColumn)
{
    m_iSliderPos = m_pLBrowseList->horizontalScrollBar()->sliderPosition();
    if (m_pLBrowseList->columnViewportPosition(0) <= -150 && nColumn != 0) {
        m_pLBrowseList->horizontalScrollBar()->setSliderPosition(0);
        QTimer::singleShot(100, this, SLOT(shotResetSliderPos()));
    }
    highlightLoadedDatasets();
}

void CHXSBrowseDlgBase::updateUserPreferenceChange()
{
    if (!isVisible() && !isMinimized())
        return;
    if (isBrowsing() || rebuildWaitsForTheWalk(kActiveUserChanged))
        return;
    // The list is rebuilt before the saved lists are read, because applying a saved list
    // rearranges the columns that the rebuild leaves.
    updateBrowseListBox();
    updateUserSavedListFromPrefernce();
    highlightLoadedDatasets();
}

// Returns the manager's display columns without the first entry that reads Click Number in
// whatever case; the loop stops there, so removing it does not upset the index.
QStringList CHXSBrowseDlgBase::allColumns() const
{
    QStringList lstAll;
    m_pBrowseManager->getDisplayData(&lstAll);
    for (int n = 0; n < lstAll.size(); ++n) {
        if (lstAll.at(n).compare(kClickNumber, Qt::CaseInsensitive) == 0) {
            lstAll.removeAt(n);
            break;
        }
    }
    return lstAll;
}

// Passes the current state of the header and combo box to the configuration dialog, and does
// nothing until that dialog has been created. Both list boxes are filled from one reading of the
// shown columns, so they agree with each other.
void CHXSBrowseDlgBase::refillConfigDialog(bool bSelector, bool bDefaults)
{
    if (!m_pConfigDlg)
        return;
    const QString strInUse = m_pUserSavedListCB->currentText();
    const QStringList lstShown = shownColumns();
    if (bSelector)
        m_pConfigDlg->setConfigDlg(strInUse);
    m_pConfigDlg->populateSelectedListBox(lstShown, getColumnNamesForSavedListName(strInUse));
    m_pConfigDlg->populateAvailableListBox(allColumns(), lstShown);
    if (bDefaults)
        m_pConfigDlg->setDefaultList(m_oDefaultAvailableList, m_oDefaultSelectedList);
}

// The dialog is created on the first click and then reused. The connections are made in the same
// branch, so later clicks do not connect the slots twice. They are matched by signature text at
// run time: a renamed slot still compiles but no longer connects.
void CHXSBrowseDlgBase::onClickConfigButton()
{
    if (!m_pConfigDlg) {
        m_pConfigDlg = new CHXSBrowseConfigurationDlg(this, "", false, Qt::WindowFlags());
        connect(m_pConfigDlg, SIGNAL(signalRepositionColumn(QString, QString)), this,
                SLOT(onRepositionColumn(QString, QString)));
        connect(m_pConfigDlg, SIGNAL(signalRearrangeColumnsAccordingToUserList(QString, bool)), this,
                SLOT(onRearrangeColumnsAccordingToUserList(QString, bool)));
        connect(m_pConfigDlg, SIGNAL(signalSaveConfigDlg(QStringList, QString)), this,
                SLOT(onSaveConfigDlg(QStringList, QString)));
        connect(m_pConfigDlg, SIGNAL(signalAddColumn(QString)), this, SLOT(onAddColumn(QString)));
        connect(m_pConfigDlg, SIGNAL(signalRemoveColumn(QString)), this, SLOT(onRemoveColumn(QString)));
        connect(m_pConfigDlg, SIGNAL(signalSaveAvailableList(QStringList)), this,
                SLOT(onSignalSaveAvailableList(QStringList)));
        connect(m_pConfigDlg, SIGNAL(userListSelectionChanged(QString)), this,
                SLOT(onSignalUserListSelectionChanged(QString)));
        connect(m_pConfigDlg, SIGNAL(removedUserList(QString)), this, SLOT(onRemoveUserList(QString)));
        connect(m_pConfigDlg, SIGNAL(defaultListChanged()), this, SLOT(updateDefaultList()));
    }
    // A dialog that is already open is not refilled, so a further click leaves its lists as the
    // user has them.
    if (!m_pConfigDlg->isVisible())
        refillConfigDialog(true, true);
    m_pConfigDlg->show();
}

namespace {

/// The header text of logical column \a nLogical; empty when the column has no header item.
QString headerText(QStandardItemModel* pModel, int nLogical)
{
    QStandardItem* pItem = pModel->horizontalHeaderItem(nLogical);
    return pItem ? pItem->text() : QString();
}

} // namespace

// Brings a column back by label, ignoring case, or appends a new one. A column found is moved to
// the last visual position; a new section already starts there and needs no move.
void CHXSBrowseDlgBase::onAddColumn(QString strLabel)
{
    QHeaderView* pHeader = m_pLBrowseList->header();
    const int nCount = m_pBrowseListModel->columnCount();
    int nFound = -1;
    for (int nVisual = 0; nVisual < pHeader->count() && nFound < 0; ++nVisual) {
        const int nLogical = pHeader->logicalIndex(nVisual);
        if (headerText(m_pBrowseListModel, nLogical).compare(strLabel, Qt::CaseInsensitive) == 0)
            nFound = nLogical;
    }
    if (nFound >= 0) {
        pHeader->showSection(nFound);
        pHeader->moveSection(pHeader->visualIndex(nFound), pHeader->count() - 1);
    } else {
        m_pBrowseListModel->setHorizontalHeaderItem(nCount, new QStandardItem(strLabel));
        onNewColumnAdded(nCount);
        pHeader->showSection(nCount);
    }
    m_pLBrowseList->viewport()->update();
}

// The column is merely hidden, so onAddColumn() can find it later with its cells in place.
void CHXSBrowseDlgBase::onRemoveColumn(QString strLabel)
{
    for (int nLogical = 0; nLogical < m_pBrowseListModel->columnCount(); ++nLogical) {
        if (headerText(m_pBrowseListModel, nLogical).compare(strLabel, Qt::CaseInsensitive) == 0) {
            m_pLBrowseList->hideColumn(nLogical);
            break;
        }
    }
    m_pLBrowseList->viewport()->update();
}

// Moves the first named column to the visual position of the second; those between shift by one.
// With A, B, C at positions 1 to 3, the pair A and C gives B, C, A. If either label is missing,
// nothing moves.
void CHXSBrowseDlgBase::onRepositionColumn(QString strFirst, QString strSecond)
{
    QHeaderView* pHeader = m_pLBrowseList->header();
    int nFirst = -1;
    int nSecond = -1;
    // Starting at 1 keeps the column at the front from being moved or displaced.
    for (int nVisual = 1; nVisual < pHeader->count(); ++nVisual) {
        const QString strText = headerText(m_pBrowseListModel, pHeader->logicalIndex(nVisual));
        if (strText.compare(strFirst, Qt::CaseInsensitive) == 0)
            nFirst = nVisual;
        if (strText.compare(strSecond, Qt::CaseInsensitive) == 0)
            nSecond = nVisual;
    }
    if (nFirst >= 0 && nSecond >= 0)
        pHeader->moveSection(nFirst, nSecond);
    m_pLBrowseList->viewport()->update();
}

void CHXSBrowseDlgBase::onSignalSaveAvailableList(QStringList lstAvailable)
{
    m_oAvailableList = lstAvailable;
}

void CHXSBrowseDlgBase::onSignalUserListSelectionChanged(QString strName)
{
    // A name the box does not hold gives index -1, which leaves the box without a current entry.
    m_pUserSavedListCB->setCurrentIndex(m_pUserSavedListCB->findText(strName));
}

void CHXSBrowseDlgBase::onRemoveUserList(QString strName)
{
    // MatchFixedString ignores case, unlike the plain findText() used above. This slot takes the
    // name out of the combo box and does not touch the stored preferences.
    const int nIndex = m_pUserSavedListCB->findText(strName, Qt::MatchFixedString);
    if (nIndex >= 0)
        m_pUserSavedListCB->removeItem(nIndex);
}
