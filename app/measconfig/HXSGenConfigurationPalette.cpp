#include "measconfig/HXSGenConfigurationPalette.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementListFiles.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QCloseEvent>
#include <QTextCodec>

#include <algorithm>

namespace {

const char* const kPredefined[] = {"Counts", "Radiance (Photons)", "Efficiency", "Radiant Efficiency"};

int columnCount()
{
    return std::min(giMaxMeasurementColums, kMeasCatalogueRows);
}

QString simplifiedName(int id)
{
    return gsRoiMeasurements[id].strColumnName.simplified();
}

bool sameText(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

} // namespace

const QString CHXSGenConfigurationPalette::kCustomized = QStringLiteral("Customized (Unsaved)");

CHXSGenConfigurationPalette::CHXSGenConfigurationPalette(QWidget* pParent, const char*, bool, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setupUi(this);
    init();
}

CHXSGenConfigurationPalette::~CHXSGenConfigurationPalette() = default;

void CHXSGenConfigurationPalette::init()
{
    m_iAvailableListRow = 0;
    m_iSelectedListRow = 0;
    for (QPushButton* pButton : {m_pAddButton, m_pRemoveButton, m_pMoveUpButton, m_pMoveDownButton})
        pButton->setEnabled(false);
    m_bLastSortAscending = false;
    setFont(getMACDefaultFont());
    connect(m_pAvailableListBox, SIGNAL(itemDoubleClicked(QListWidgetItem*)), this, SLOT(onDoubleClickAddSlot(QListWidgetItem*)));
    connect(m_pSelectListBox, SIGNAL(itemDoubleClicked(QListWidgetItem*)), this, SLOT(onDoubleClickRemoveSlot(QListWidgetItem*)));
    connect(m_pCustomizePB, SIGNAL(clicked()), this, SLOT(onClickCustomizeButton()));
}

void CHXSGenConfigurationPalette::languageChange()
{
    retranslateUi(this);
}

void CHXSGenConfigurationPalette::reject() {}

void CHXSGenConfigurationPalette::setRetiredLabelFunction(QString strText)
{
    m_pRetiredLabel->setText(strText);
}

void CHXSGenConfigurationPalette::setSelectedLabelFunction(QString strText)
{
    m_pSelectedLabel->setText(strText);
}

void CHXSGenConfigurationPalette::setSelectionLabelFunction(QString) {}

void CHXSGenConfigurationPalette::setConfForMeasurments()
{
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pRetireListBox), static_cast<QWidget*>(m_pRetiredLabel),
                             static_cast<QWidget*>(m_pRetireButton), static_cast<QWidget*>(m_pReactivateButton)})
        pWidget->hide();
}

void CHXSGenConfigurationPalette::setDefaultItem(bool bSave, bool bClose)
{
    m_pSaveButton->setDefault(bSave);
    m_pCloseButton->setDefault(bClose);
}

CHXSGenConfigurationPalette::EKind CHXSGenConfigurationPalette::kindOf(const QString& strName)
{
    if (sameText(strName, kCustomized))
        return EKind::Customized;
    for (const char* name : kPredefined) {
        if (sameText(strName, QLatin1String(name)))
            return EKind::Predefined;
    }
    return EKind::UserList;
}

int CHXSGenConfigurationPalette::firstSearchedId() const
{
    return kindOf(m_pMeasurementTypesCB->currentText()) == EKind::Predefined ? kMeasSelectedAtStart : 1;
}

void CHXSGenConfigurationPalette::setConfigDilg(QString UserListsfilePath, QString currentUserList, int colCount)
{
    if (!UserListsfilePath.isEmpty()) {
        m_strListFilePath = UserListsfilePath;
        m_pMeasurementTypesCB->addItem(kCustomized);
        m_pMeasurementTypesCB->addItems(measlists::listNames(UserListsfilePath));
    }
    auto select = [this](int nIndex) {
        const QSignalBlocker blocker(m_pMeasurementTypesCB);
        m_pMeasurementTypesCB->setCurrentIndex(nIndex);
    };
    switch (kindOf(currentUserList)) {
    case EKind::Customized:
        m_pUserDefListNameTextEdit->setEnabled(true);
        select(m_pMeasurementTypesCB->findText(kCustomized, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_pDeleteButton->setEnabled(false);
        m_pSaveButton->setText(tr("Save"));
        m_pSaveButton->setEnabled(false);
        setDefaultItem(false, true);
        m_pCustomizePB->setEnabled(false);
        break;
    case EKind::Predefined:
        m_pUserDefListNameTextEdit->setEnabled(false);
        select(m_pMeasurementTypesCB->findText(currentUserList, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_pUserDefListNameTextEdit->setText(currentUserList);
        m_pSaveButton->setText(tr("Update"));
        m_pSaveButton->setEnabled(false);
        setDefaultItem(false, true);
        m_pDeleteButton->setEnabled(false);
        m_pCustomizePB->setEnabled(true);
        break;
    case EKind::UserList:
        m_pUserDefListNameTextEdit->setEnabled(true);
        select(m_pMeasurementTypesCB->findText(currentUserList, Qt::MatchFixedString));
        m_pUserDefListNameTextEdit->setText(currentUserList);
        m_pSaveButton->setText(tr("Update"));
        m_pSaveButton->setEnabled(true);
        setDefaultItem(true, false);
        m_pDeleteButton->setEnabled(true);
        m_pCustomizePB->setEnabled(false);
        break;
    }
    loadSelectedList(colCount);
    if (m_iAvailableListRow <= m_pAvailableListBox->count() && m_pAvailableListBox->item(m_iAvailableListRow))
        m_pAvailableListBox->scrollToItem(m_pAvailableListBox->item(m_iAvailableListRow));
    if (m_iSelectedListRow <= m_pSelectListBox->count() && m_pSelectListBox->item(m_iSelectedListRow))
        m_pSelectListBox->scrollToItem(m_pSelectListBox->item(m_iSelectedListRow));
    onSortListButton();
}

void CHXSGenConfigurationPalette::onClickCustomizeButton()
{
    m_pMeasurementTypesCB->setCurrentIndex(m_pMeasurementTypesCB->findText(kCustomized, Qt::MatchExactly | Qt::MatchCaseSensitive));
    onUserListTypeChange(kCustomized);
}

void CHXSGenConfigurationPalette::refreshDisplay()
{
    m_pSelectListBox->clear();
    m_pAvailableListBox->clear();
    for (int id = kMeasSelectedAtStart; id < columnCount(); ++id)
        (gsRoiMeasurements[id].nSelected ? m_pSelectListBox : m_pAvailableListBox)->addItem(simplifiedName(id));
}

void CHXSGenConfigurationPalette::closeEvent(QCloseEvent* e)
{
    emit aboutToClose(e, m_pMeasurementTypesCB->currentText());
}

QString CHXSGenConfigurationPalette::getSelectedColList()
{
    QString strList;
    for (int i = 0; i < m_pSelectListBox->count(); ++i)
        strList += m_pSelectListBox->item(i)->text() + QLatin1Char(',');
    return strList;
}

void CHXSGenConfigurationPalette::populateAvailableListBox()
{
    m_pAvailableListBox->clear();
    for (int id = firstSearchedId(); id < columnCount(); ++id) {
        if (!gsRoiMeasurements[id].nSelected)
            m_pAvailableListBox->addItem(simplifiedName(id));
    }
}

void CHXSGenConfigurationPalette::loadSelectedList(int colCount)
{
    m_pSelectListBox->clear();
    m_pAvailableListBox->clear();
    const int n = columnCount();
    if (kindOf(m_pMeasurementTypesCB->currentText()) == EKind::Predefined) {
        int p0 = 2;
        for (int id = 2; id <= 6; ++id) {
            if (gsRoiMeasurements[id].nSelected)
                ++p0;
        }
        for (int p = p0; p <= colCount; ++p) {
            for (int id = kMeasSelectedAtStart; id < n; ++id) {
                if (gsRoiMeasurements[id].nColumnNumber == p)
                    m_pSelectListBox->addItem(simplifiedName(id));
            }
        }
        for (int id = kMeasSelectedAtStart; id < n; ++id) {
            if (gsRoiMeasurements[id].nSelected == 1 && gsRoiMeasurements[id].nColumnNumber == 0)
                m_pSelectListBox->addItem(simplifiedName(id));
        }
        for (int id = kMeasSelectedAtStart; id < n; ++id) {
            if (!gsRoiMeasurements[id].nSelected)
                m_pAvailableListBox->addItem(simplifiedName(id));
        }
        return;
    }
    for (int p = 1; p <= colCount; ++p) {
        for (int id = 2; id < n; ++id) {
            if (gsRoiMeasurements[id].nSelected == 1 && gsRoiMeasurements[id].nColumnNumber == p) {
                m_pSelectListBox->addItem(simplifiedName(id));
                break;
            }
        }
    }
    for (int id = 2; id < n; ++id) {
        if (gsRoiMeasurements[id].nSelected == 1 && gsRoiMeasurements[id].nColumnNumber == 0)
            m_pSelectListBox->addItem(simplifiedName(id));
        else if (!gsRoiMeasurements[id].nSelected)
            m_pAvailableListBox->addItem(simplifiedName(id));
    }
}

void CHXSGenConfigurationPalette::onUserListTypeChange(QString usrList)
{
    const int n = columnCount();
    auto select = [this](int nIndex) {
        const QSignalBlocker blocker(m_pMeasurementTypesCB);
        m_pMeasurementTypesCB->setCurrentIndex(nIndex);
    };
    switch (kindOf(usrList)) {
    case EKind::Customized:
        m_pUserDefListNameTextEdit->setEnabled(true);
        m_pUserDefListNameTextEdit->clear();
        select(m_pMeasurementTypesCB->findText(kCustomized, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_pDeleteButton->setEnabled(false);
        m_pSaveButton->setText(tr("Save"));
        m_pCustomizePB->setEnabled(false);
        m_pSelectListBox->clear();
        m_pAvailableListBox->clear();
        for (int id = 2; id < n; ++id)
            (gsRoiMeasurements[id].nSelected == 1 ? m_pSelectListBox : m_pAvailableListBox)->addItem(simplifiedName(id));
        emit userListSelectionChanged(m_pMeasurementTypesCB->currentText(), getSelectedColList());
        onSortListButton();
        onSortListButton();
        return;
    case EKind::Predefined:
        m_pUserDefListNameTextEdit->setEnabled(false);
        select(m_pMeasurementTypesCB->findText(usrList, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_pUserDefListNameTextEdit->setText(usrList);
        m_pSaveButton->setText(tr("Update"));
        m_pSaveButton->setEnabled(false);
        setDefaultItem(false, true);
        m_pDeleteButton->setEnabled(false);
        m_pCustomizePB->setEnabled(true);
        for (int id = 2; id < n; ++id)
            gsRoiMeasurements[id].nSelected = 0;
        break;
    case EKind::UserList:
        m_pUserDefListNameTextEdit->setEnabled(true);
        select(m_pMeasurementTypesCB->findText(usrList, Qt::MatchFixedString));
        m_pUserDefListNameTextEdit->setText(usrList);
        m_pSaveButton->setText(tr("Update"));
        m_pDeleteButton->setEnabled(true);
        m_pCustomizePB->setEnabled(false);
        for (int id = 1; id < n; ++id)
            gsRoiMeasurements[id].nSelected = 0;
        break;
    }
    m_pSelectListBox->clear();
    m_pAvailableListBox->clear();
    readStoredList(usrList);
}

void CHXSGenConfigurationPalette::readStoredList(const QString& strName)
{
    CPLClickInfo oRecord;
    oRecord.loadClickInfo(m_strListFilePath, false);
    int nSections = 0;
    oRecord.getSectionCount(&nSections);
    m_pSelectListBox->clear();
    const int n = columnCount();
    for (int k = 1; k <= nSections; ++k) {
        QString strListName;
        if (oRecord.getValue(measlists::listSectionKey(k), QStringLiteral("User List Name"), &strListName) != HXS_NO_PROBLEM)
            continue;
        if (!sameText(strListName, strName))
            continue;
        QString strList;
        if (oRecord.getValue(measlists::listSectionKey(k), QStringLiteral("List"), &strList) == HXS_NO_PROBLEM
            && !strList.isEmpty()) {
            for (const QString& strPart : strList.split(QLatin1Char(','))) {
                const int id = strPart.toInt();
                if (id >= 0 && id < n) {
                    gsRoiMeasurements[id].nSelected = 1;
                    m_pSelectListBox->addItem(simplifiedName(id));
                }
            }
        }
        populateAvailableListBox();
        emit userListSelectionChanged(m_pMeasurementTypesCB->currentText(), getSelectedColList());
        onSortListButton();
        onSortListButton();
        return;
    }
}

void CHXSGenConfigurationPalette::onUserListTextEditChange()
{
    const QString strText = m_pUserDefListNameTextEdit->text();
    if (strText.isEmpty()) {
        m_pSaveButton->setEnabled(false);
        setDefaultItem(false, true);
        return;
    }
    bool bKnown = sameText(strText, m_pMeasurementTypesCB->currentText());
    for (int i = 0; !bKnown && i < m_pMeasurementTypesCB->count(); ++i)
        bKnown = sameText(strText, m_pMeasurementTypesCB->itemText(i));
    m_pSaveButton->setText(bKnown ? tr("Update") : tr("Save"));
    m_pSaveButton->setEnabled(true);
    setDefaultItem(true, false);
}

void CHXSGenConfigurationPalette::warn(const QString& strText, const QString& strButton)
{
    CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(), strText, strButton, QString(), QString(), 0, -1);
}

bool CHXSGenConfigurationPalette::performUserNameChecks(QString strName)
{
    if (strName.isEmpty())
        return true;
    if (strName.contains(QLatin1Char('/')) || strName.contains(QLatin1Char('\\'))) {
        warn(tr("Your list name cannot contain \"\\\" or \"/\""), QStringLiteral("&OK"));
        m_pUserDefListNameTextEdit->clear();
        return true;
    }
    if (strName.size() > 30) {
        warn(tr("Name cannot be longer than 30 characters."));
        m_pUserDefListNameTextEdit->clear();
        m_pUserDefListNameTextEdit->setFocus();
        return true;
    }
    if (kindOf(strName) != EKind::UserList) {
        warn(tr("List name cannot be \"%1\".").arg(strName));
        m_pUserDefListNameTextEdit->clear();
        return true;
    }
    // The list file is Latin-1 text: a name it cannot hold would come back changed.
    QTextCodec* pLatin1 = QTextCodec::codecForName("ISO-8859-1");
    if (pLatin1 && !pLatin1->canEncode(strName)) {
        warn(tr("The list name holds characters that cannot be stored. Please change the name."));
        m_pUserDefListNameTextEdit->clear();
        return true;
    }
    return false;
}

QList<int> CHXSGenConfigurationPalette::selectedColumnIds(int nFirst) const
{
    QList<int> lstIds;
    const int n = columnCount();
    for (int i = 0; i < m_pSelectListBox->count(); ++i) {
        const QString strText = m_pSelectListBox->item(i)->text();
        for (int id = nFirst; id < n; ++id) {
            if (simplifiedName(id) == strText) {
                lstIds << id;
                break;
            }
        }
    }
    return lstIds;
}

void CHXSGenConfigurationPalette::onUserDefinedListSave()
{
    const QString strName = m_pUserDefListNameTextEdit->text().trimmed();
    if (strName.isEmpty()) {
        warn(tr("List name cannot be empty.\n Please enter list name."));
        return;
    }
    if (strName.contains(QLatin1Char('#'))) {
        warn(tr("Name cannot contain '#'s.\n Please change the name."));
        return;
    }
    if (m_pSaveButton->text().compare(QLatin1String("Save"), Qt::CaseInsensitive) != 0) {
        updateUserList(strName);
        return;
    }
    if (performUserNameChecks(strName))
        return;
    const QStringList lstNames = measlists::listNames(m_strListFilePath);
    for (const QString& strExisting : lstNames) {
        if (!sameText(strExisting, strName))
            continue;
        const int nAnswer = CHXSMessageBox::question(this, CHXUtilityFns::getAppName(),
                                                     tr("A List with the following name already exists. \n Do you want to Update?"),
                                                     tr("&Yes"), tr("&No"), QString(), 1, 1);
        if (nAnswer != 0)
            return;
        m_pMeasurementTypesCB->setCurrentIndex(m_pMeasurementTypesCB->findText(strName, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_pSaveButton->setText(tr("Update"));
        emit userListSelectionChanged(m_pMeasurementTypesCB->currentText(), getSelectedColList());
        updateUserList(strName);
        return;
    }
    const measlists::SListChange oChange = measlists::addUserList(m_strListFilePath, strName, selectedColumnIds(1));
    if (oChange.status != HXS_NO_PROBLEM) {
        // Nothing was written: the dialog keeps its state and the window hears of no new list.
        warn(tr("The list could not be saved. See log for details."));
        return;
    }
    m_pMeasurementTypesCB->addItem(strName);
    m_pMeasurementTypesCB->setCurrentIndex(m_pMeasurementTypesCB->findText(strName, Qt::MatchFixedString));
    m_pUserDefListNameTextEdit->setText(strName);
    m_pSaveButton->setText(tr("Update"));
    m_pDeleteButton->setEnabled(true);
    emit addNewUserList(strName);
}

void CHXSGenConfigurationPalette::updateUserList(QString strName)
{
    if (measlists::listNames(m_strListFilePath).isEmpty())
        return;
    const QString strCurrent = m_pMeasurementTypesCB->currentText();
    const bool bPredefined = kindOf(strCurrent) == EKind::Predefined;
    if (!bPredefined && performUserNameChecks(strName))
        return;
    const measlists::SListChange oChange =
        measlists::updateUserList(m_strListFilePath, strName, selectedColumnIds(bPredefined ? kMeasSelectedAtStart : 1));
    if (oChange.status == HXS_NO_PROBLEM && !sameText(strName, strCurrent)) {
        m_pMeasurementTypesCB->setCurrentIndex(m_pMeasurementTypesCB->findText(strName, Qt::MatchFixedString));
        emit userListNameChanged(strName);
    } else if (oChange.status != HXS_NO_PROBLEM && oChange.status != HXS_MATCH_NOT_FOUND) {
        warn(tr("The list could not be saved. See log for details."));
    }
    m_pDeleteButton->setEnabled(kindOf(m_pMeasurementTypesCB->currentText()) != EKind::Predefined);
}

void CHXSGenConfigurationPalette::onDeleteButtonClicked()
{
    const int nIndex = m_pMeasurementTypesCB->currentIndex();
    const QString strText = m_pMeasurementTypesCB->currentText();
    const measlists::SListChange oChange = measlists::deleteUserList(m_strListFilePath, strText);
    if (oChange.status != HXS_NO_PROBLEM && oChange.status != HXS_MATCH_NOT_FOUND) {
        // The list is still in the file: the window must go on offering it.
        warn(tr("The list could not be deleted. See log for details."));
        return;
    }
    emit removeUserList(strText);
    m_pMeasurementTypesCB->removeItem(nIndex);
    onUserListTypeChange(m_pMeasurementTypesCB->itemText(nIndex - 1));
}

bool CHXSGenConfigurationPalette::listTypeStep(bool bDoubleClick)
{
    switch (kindOf(m_pMeasurementTypesCB->currentText())) {
    case EKind::Customized:
        m_pUserDefListNameTextEdit->setEnabled(true);
        m_pSaveButton->setText(tr("Save"));
        break;
    case EKind::Predefined:
        if (bDoubleClick)
            return false;
        m_pUserDefListNameTextEdit->setEnabled(false);
        m_pSaveButton->setText(tr("Update"));
        m_pDeleteButton->setEnabled(false);
        break;
    case EKind::UserList:
        if (!bDoubleClick) {
            m_pUserDefListNameTextEdit->setEnabled(true);
            m_pDeleteButton->setEnabled(true);
        }
        m_pUserDefListNameTextEdit->setText(m_pMeasurementTypesCB->currentText());
        break;
    }
    m_pSaveButton->setEnabled(true);
    setDefaultItem(true, false);
    return true;
}

void CHXSGenConfigurationPalette::refreshStep()
{
    populateAvailableListBox();
    emit userListSelectionChanged(m_pMeasurementTypesCB->currentText(), getSelectedColList());
    m_pAvailableListBox->clearSelection();
    m_pSelectListBox->clearSelection();
    for (QPushButton* pButton : {m_pAddButton, m_pRemoveButton, m_pMoveUpButton, m_pMoveDownButton})
        pButton->setEnabled(false);
}

void CHXSGenConfigurationPalette::onAddButtonClicked()
{
    listTypeStep(false);
    const int nFirst = firstSearchedId();
    const int n = columnCount();
    bool bFirst = true;
    for (int row = 0; row < m_pAvailableListBox->count(); ++row) {
        QListWidgetItem* pItem = m_pAvailableListBox->item(row);
        if (!pItem->isSelected())
            continue;
        for (int id = nFirst; id < n; ++id) {
            if (simplifiedName(id) != pItem->text())
                continue;
            gsRoiMeasurements[id].nSelected = 1;
            m_pSelectListBox->addItem(simplifiedName(id));
            if (bFirst) {
                m_iAvailableListRow = m_pAvailableListBox->currentRow();
                bFirst = false;
            }
        }
    }
    refreshStep();
    onSortListButton();
    onSortListButton();
}

void CHXSGenConfigurationPalette::onRemoveButtonClicked()
{
    listTypeStep(false);
    const int nFirst = firstSearchedId();
    const int n = columnCount();
    const int nRows = m_pSelectListBox->count();
    bool bFirst = true;
    int row = 0;
    for (int examined = 0; examined < nRows && row < m_pSelectListBox->count(); ++examined) {
        QListWidgetItem* pItem = m_pSelectListBox->item(row);
        if (!pItem->isSelected()) {
            ++row;
            continue;
        }
        const QString strText = pItem->text();
        if (strText.isEmpty())
            return;
        bool bMatched = false;
        for (int id = nFirst; id < n; ++id) {
            if (simplifiedName(id) == strText) {
                gsRoiMeasurements[id].nSelected = 0;
                bMatched = true;
            }
        }
        if (!bMatched) {
            ++row;
            continue;
        }
        delete m_pSelectListBox->takeItem(row);
        if (bFirst) {
            m_iSelectedListRow = m_pSelectListBox->currentRow();
            bFirst = false;
        }
    }
    refreshStep();
    onSortListButton();
    onSortListButton();
}

void CHXSGenConfigurationPalette::onDoubleClickAddSlot(QListWidgetItem* Item)
{
    if (!Item || !listTypeStep(true))
        return;
    m_iAvailableListRow = m_pAvailableListBox->currentRow();
    if (giMaxMeasurementColums <= 0)
        return;
    const QString strText = Item->text();
    for (int id = firstSearchedId(); id < columnCount(); ++id) {
        if (simplifiedName(id) == strText) {
            gsRoiMeasurements[id].nSelected = 1;
            m_pSelectListBox->addItem(simplifiedName(id));
        }
    }
    refreshStep();
}

void CHXSGenConfigurationPalette::onDoubleClickRemoveSlot(QListWidgetItem* Item)
{
    if (!Item || !listTypeStep(true))
        return;
    m_iSelectedListRow = m_pSelectListBox->currentRow();
    const QString strText = Item->text();
    for (int id = firstSearchedId(); id < columnCount(); ++id) {
        if (simplifiedName(id) == strText) {
            gsRoiMeasurements[id].nSelected = 0;
            m_pAvailableListBox->addItem(simplifiedName(id));
        }
    }
    for (int row = 0; row < m_pSelectListBox->count(); ++row) {
        if (sameText(m_pSelectListBox->item(row)->text(), strText)) {
            delete m_pSelectListBox->takeItem(row);
            break;
        }
    }
    refreshStep();
}

void CHXSGenConfigurationPalette::onMoveUPButtonClicked()
{
    m_pSaveButton->setEnabled(true);
    setDefaultItem(true, false);
    onRepositionColumn(true);
}

void CHXSGenConfigurationPalette::onMoveDownButtonClicked()
{
    m_pSaveButton->setEnabled(true);
    setDefaultItem(true, false);
    onRepositionColumn(false);
}

void CHXSGenConfigurationPalette::onRepositionColumn(bool upDownFlag)
{
    const QList<QListWidgetItem*> lstSelected = m_pSelectListBox->selectedItems();
    if (lstSelected.size() == 1) {
        const int k = m_pSelectListBox->row(lstSelected.first());
        const int nTarget = upDownFlag ? k - 1 : k + 1;
        if (nTarget >= 0 && nTarget < m_pSelectListBox->count()) {
            QListWidgetItem* pItem = m_pSelectListBox->takeItem(k);
            m_pSelectListBox->insertItem(nTarget, pItem);
            m_pSelectListBox->setCurrentItem(pItem);
            pItem->setSelected(true);
            emit userListSelectionChanged(m_pMeasurementTypesCB->currentText(), getSelectedColList());
        }
    }
    if (m_pSelectListBox->currentItem())
        m_pSelectListBox->scrollToItem(m_pSelectListBox->currentItem());
}

void CHXSGenConfigurationPalette::onSelectedListSelectionChange()
{
    {
        const QSignalBlocker blocker(m_pAvailableListBox);
        m_pAvailableListBox->clearSelection();
    }
    m_pAddButton->setEnabled(false);
    const int n = m_pSelectListBox->count();
    int s = 0;
    int r = -1;
    for (int i = 0; i < n; ++i) {
        if (m_pSelectListBox->item(i)->isSelected()) {
            ++s;
            r = i;
        }
    }
    const bool bOne = s == 1 && n >= 2;
    m_pMoveUpButton->setEnabled(bOne && r > 0);
    m_pMoveDownButton->setEnabled(bOne && r < n - 1);
    m_pRemoveButton->setEnabled(s > 0 && kindOf(m_pMeasurementTypesCB->currentText()) != EKind::Predefined);
}

void CHXSGenConfigurationPalette::onAvailableListBoxSelectionChanged()
{
    {
        const QSignalBlocker blocker(m_pSelectListBox);
        m_pSelectListBox->clearSelection();
    }
    m_pRemoveButton->setEnabled(false);
    m_pAddButton->setEnabled(!m_pAvailableListBox->selectedItems().isEmpty()
                             && kindOf(m_pMeasurementTypesCB->currentText()) != EKind::Predefined);
}

void CHXSGenConfigurationPalette::onSortListButton()
{
    QStringList lstTexts;
    for (int i = 0; i < m_pAvailableListBox->count(); ++i)
        lstTexts << m_pAvailableListBox->item(i)->text();
    m_bLastSortAscending = !m_bLastSortAscending;
    std::sort(lstTexts.begin(), lstTexts.end(), m_bLastSortAscending ? caseInsensitiveLessThan : caseInsensitiveGreaterThan);
    m_pAvailableListBox->clear();
    m_pAvailableListBox->addItems(lstTexts);
    m_pAvailableListBox->scrollToTop();
}
