/*
 * Edits the remembered label values on a private copy of the active user. Choosing a label set
 * fills the field list, choosing a field fills the value list, and choosing a value sets the
 * buttons, so each change runs down through onLabelSetChanged, onFieldChange and onValueChange. An
 * edit is made twice, in the value model that is shown and in the key of the working copy, and the
 * two must keep the same order. initDialog has to run before there is anything to edit; onClose
 * assigns the copy back, and done frees it.
 */
#include "hxtoolkit/dialogs/CHXSEditLabelDialog.h"

#include "ui_CHXSEditLabelDialog.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSValueDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include "hxformats/records/PLLabelDataSet.h"
#include "hxformats/records/PLPreferenceKey.h"
#include "hxformats/records/PLPreferenceKeyList.h"

#include <QKeyEvent>
#include <QMessageBox>

namespace hxprefs {

// "Left\nknee" is stored as "Left+knee". Text from the value model has to pass through here before
// it goes to a key, because the model holds the shown form.
QString storedLabelValue(const QString& strShown)
{
    return QString(strShown).replace(QLatin1Char('\n'), QLatin1Char('+'));
}

QString shownLabelValue(const QString& strStored)
{
    return QString(strStored).replace(QLatin1Char('+'), QLatin1Char('\n'));
}

} // namespace hxprefs

// The working copy stays null until initDialog, so currentKey finds nothing to edit before then.
CHXSEditLabelDialog::CHXSEditLabelDialog(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(std::make_unique<Ui::CHXSEditLabelDialog>())
{
    m_pUi->setupUi(this);
    setModal(bModal);
}

// Covers a dialog destroyed without passing through done; after done the pointer is null and the
// delete does nothing.
CHXSEditLabelDialog::~CHXSEditLabelDialog()
{
    delete m_pWorkingUser;
}

void CHXSEditLabelDialog::initDialog()
{
    Ui::CHXSEditLabelDialog& u = *m_pUi;
    // Lets initDialog be called again without leaking the earlier copy.
    delete m_pWorkingUser;
    CPLPreferenceUser* pActive = CHXPreference::getActiveUser();
    m_pWorkingUser = pActive ? new CPLPreferenceUser(pActive) : nullptr;
    QFont oFont = font();
    // The size is taken from the dialog's own font, not from the lists, so repeated calls do not
    // shrink the text further.
    oFont.setPointSize(oFont.pointSize() - 2);
    u.m_pFieldListView->setFont(oFont);
    u.m_pValueListView->setFont(oFont);
    QStringList lstNames;
    if (m_pWorkingUser)
        m_pWorkingUser->getLabelDataNames(&lstNames);
    u.m_pLabelSetCB->clear();
    u.m_pLabelSetCB->addItems(lstNames);
    QString strChosen;
    if (m_pWorkingUser)
        m_pWorkingUser->getChosenLabelName(&strChosen);
    int nFound = lstNames.indexOf(strChosen);
    // A chosen set that is not listed shows the first set.
    if (nFound < 0 && !lstNames.isEmpty())
        nFound = 0;
    u.m_pFieldListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    u.m_pValueListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    onLabelSetChanged(nFound);
    u.m_pLabelSetCB->setCurrentIndex(nFound);
}

// The combo box has to change first, because onFieldChange and currentKey read the label set from
// it and not from an argument.
void CHXSEditLabelDialog::setCurrentLabelSet(int nIndex)
{
    m_pUi->m_pLabelSetCB->setCurrentIndex(nIndex);
    onLabelSetChanged(nIndex);
}

// Ignores a row outside the model, including the -1 that results when the last value is deleted.
// The row is selected as well as made current, since onValueChange enables the move buttons only
// with a selection.
void CHXSEditLabelDialog::makeCurrent(QListView* pView, int nRow)
{
    if (!pView->model() || nRow < 0 || nRow >= pView->model()->rowCount())
        return;
    const QModelIndex oIndex = pView->model()->index(nRow, 0);
    pView->selectionModel()->setCurrentIndex(oIndex, QItemSelectionModel::ClearAndSelect);
}

int CHXSEditLabelDialog::currentRow(QListView* pView) const
{
    const QModelIndex oIndex = pView->currentIndex();
    return oIndex.isValid() ? oIndex.row() : -1;
}

// An index outside the shared data set list or its count, or an empty slot, leaves the field and
// value lists as they were.
void CHXSEditLabelDialog::onLabelSetChanged(int nIndex)
{
    const QList<CPLLabelDataSet*>& lstSets = CPLPreferenceUser::m_pLabelDataSetList;
    if (nIndex < 0 || nIndex >= lstSets.size() || nIndex >= CPLPreferenceUser::m_nDataSetCount || !lstSets.at(nIndex))
        return;
    QStringList lstFields;
    lstSets.at(nIndex)->getLabelData(&lstFields);
    m_oFieldModel.setStringList(QStringList());
    m_oFieldModel.setStringList(lstFields);
    // The view needs its model before makeCurrent, which does nothing without one.
    m_pUi->m_pFieldListView->setModel(&m_oFieldModel);
    makeCurrent(m_pUi->m_pFieldListView, 0);
    onFieldChange(0);
}

// Combines the combo box's set with the field list's current row. Null means no working user, no
// such set or no current field; the edit slots then change only the shown list.
CPLPreferenceKey* CHXSEditLabelDialog::currentKey() const
{
    if (!m_pWorkingUser)
        return nullptr;
    CPLPreferenceKeyList* pList = (*m_pWorkingUser)[m_pUi->m_pLabelSetCB->currentIndex()];
    const int nField = currentRow(m_pUi->m_pFieldListView);
    return pList && nField >= 0 ? (*pList)[nField] : nullptr;
}

void CHXSEditLabelDialog::onFieldListClicked(QModelIndex oModelIndex)
{
    onFieldChange(oModelIndex.row());
}

void CHXSEditLabelDialog::onFieldChange(int nIndex)
{
    CPLPreferenceKeyList* pList = m_pWorkingUser ? (*m_pWorkingUser)[m_pUi->m_pLabelSetCB->currentIndex()] : nullptr;
    CPLPreferenceKey* pKey = pList ? (*pList)[nIndex] : nullptr;
    QStringList lstShown;
    QStringList* pValues = nullptr;
    if (pKey && pKey->getCompleteData(&pValues) == HXS_NO_PROBLEM && pValues) {
        for (const QString& strValue : *pValues)
            lstShown << hxprefs::shownLabelValue(strValue);
    }
    // Also runs with an empty list when the key or its data is missing, so the previous field's
    // values do not linger. The reset drops the selection, which leaves both move buttons disabled
    // until a value is selected.
    m_oValueModel.setStringList(lstShown);
    m_pUi->m_pValueListView->setModel(&m_oValueModel);
    onValueChange(0);
}

void CHXSEditLabelDialog::onValueListClicked(QModelIndex oModelIndex)
{
    onValueChange(oModelIndex.row());
}

// With three values and row 2 selected, Up is enabled and Down is not. Delete needs only a value
// in the list, so onDeleteValue checks for a current row itself.
void CHXSEditLabelDialog::onValueChange(int nIndex)
{
    const int nCount = m_oValueModel.rowCount();
    const bool bSelected = m_pUi->m_pValueListView->selectionModel()
                           && m_pUi->m_pValueListView->selectionModel()->hasSelection();
    m_pUi->m_pUpButton->setEnabled(nCount >= 2 && bSelected && nIndex != 0);
    m_pUi->m_pDownButton->setEnabled(nCount >= 2 && bSelected && nIndex != nCount - 1);
    m_pUi->m_pDelButton->setEnabled(nCount >= 1);
}

void CHXSEditLabelDialog::onAddValue()
{
    const int nField = currentRow(m_pUi->m_pFieldListView);
    CHXSValueDialog oInput(this, true, Qt::WindowFlags(), nField);
    if (oInput.exec() != QDialog::Accepted)
        return;
    const QString strValue = oInput.getValue();
    // The stored form ends every value with ";": such a value would come back as two.
    if (strValue.contains(QLatin1Char(';'))) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    tr("A value must not contain \";\"."), QMessageBox::Ok);
        return;
    }
    const int nRow = m_oValueModel.rowCount();
    m_oValueModel.insertRows(nRow, 1);
    m_oValueModel.setData(m_oValueModel.index(nRow, 0), strValue);
    makeCurrent(m_pUi->m_pValueListView, nRow);
    onValueChange(nRow);
    // A key implies a working user, so the flag can be set without another null test.
    if (CPLPreferenceKey* pKey = currentKey()) {
        pKey->addValue(hxprefs::storedLabelValue(strValue));
        m_pWorkingUser->setUpdateFlag();
    }
}

void CHXSEditLabelDialog::onDeleteValue()
{
    const int nRow = currentRow(m_pUi->m_pValueListView);
    if (nRow < 0)
        return;
    // The value is deleted from the key by its text, which must be read before the row leaves the
    // model.
    if (CPLPreferenceKey* pKey = currentKey()) {
        pKey->deleteValue(hxprefs::storedLabelValue(m_oValueModel.index(nRow, 0).data().toString()));
        m_pWorkingUser->setUpdateFlag();
    }
    m_oValueModel.removeRows(nRow, 1);
    const int nCount = m_oValueModel.rowCount();
    // The row that moves up into the gap becomes current, or the new last row. Deleting row 2 of
    // three gives row 1; deleting the only row gives -1, and onValueChange then receives 0.
    const int nNext = nRow < nCount ? nRow : nCount - 1;
    makeCurrent(m_pUi->m_pValueListView, nNext);
    onValueChange(nNext < 0 ? 0 : nNext);
}

void CHXSEditLabelDialog::onMoveUp()
{
    const int nRow = currentRow(m_pUi->m_pValueListView);
    if (nRow <= 0)
        return;
    // The key is moved by row number, which fits only while its values stand in the same order as
    // the shown ones.
    if (CPLPreferenceKey* pKey = currentKey()) {
        pKey->moveUp(static_cast<unsigned int>(nRow));
        m_pWorkingUser->setUpdateFlag();
    }
    QStringList lst = m_oValueModel.stringList();
    lst.swapItemsAt(nRow, nRow - 1);
    m_oValueModel.setStringList(lst);
    // Replacing the string list resets the selection, so the moved value is selected again and can
    // be moved repeatedly.
    makeCurrent(m_pUi->m_pValueListView, nRow - 1);
    onValueChange(nRow - 1);
}

void CHXSEditLabelDialog::onMoveDown()
{
    const int nRow = currentRow(m_pUi->m_pValueListView);
    // Stops at the last row, which has no row below it to swap with.
    if (nRow < 0 || nRow + 1 >= m_oValueModel.rowCount())
        return;
    if (CPLPreferenceKey* pKey = currentKey()) {
        pKey->moveDown(static_cast<unsigned int>(nRow));
        m_pWorkingUser->setUpdateFlag();
    }
    QStringList lst = m_oValueModel.stringList();
    lst.swapItemsAt(nRow, nRow + 1);
    m_oValueModel.setStringList(lst);
    makeCurrent(m_pUi->m_pValueListView, nRow + 1);
    onValueChange(nRow + 1);
}

void CHXSEditLabelDialog::onClose()
{
    // Must come before accept, which leads to done and frees the working copy.
    if (CPLPreferenceUser* pActive = CHXPreference::getActiveUser(); pActive && m_pWorkingUser)
        *pActive = m_pWorkingUser;
    accept();
}

// The active user is not assigned, so the edits vanish with the working copy in done.
void CHXSEditLabelDialog::onCancel()
{
    reject();
}

void CHXSEditLabelDialog::done(int nResult)
{
    // Every way of closing lets go of the working copy.
    delete m_pWorkingUser;
    // The destructor and initDialog delete this pointer again, and currentKey tests it, so it must
    // not dangle.
    m_pWorkingUser = nullptr;
    QDialog::done(nResult);
}

void CHXSEditLabelDialog::languageChange()
{
    m_pUi->retranslateUi(this);
}

// A Delete key press that reaches the dialog acts like the Delete button and obeys its enabled
// state. It is consumed here even when the button is disabled.
bool CHXSEditLabelDialog::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Delete) {
        if (m_pUi->m_pDelButton->isEnabled())
            onDeleteValue();
        pEvent->ignore();
        return true;
    }
    return QDialog::event(pEvent);
}
