/*
 * Gives the shared column dialog its columns from the table that columnInfoTable returns for the
 * current data type. The selected flags live in that table and not in the dialog, so a change is
 * written straight through. setConfigDilg has to bring a data type first; until then hasCatalogue
 * is false, which keeps the base class and loadSelectedList from reaching into a table that is not
 * there.
 */
#include "measconfig/HXS3DROIConfigurationDialog.h"

#include <QCloseEvent>

namespace {

/// The source-voxel list whose stored name may hold other characters after "pmol M".
const QString kMolarName = QStringLiteral("pmol M-\u00b9 cm-\u00b9");

} // namespace

CHXS3DROIConfigurationDialog::CHXS3DROIConfigurationDialog(QWidget* pParent, const char*, bool, Qt::WindowFlags flags)
    : CHXSColumnConfigDialogBase(pParent, flags)
{
    // The widgets must exist before their pointers go into the form, and init needs the form
    // complete because it connects and disables them.
    setupUi(this);
    SForm form = formButtons(static_cast<const Ui_CHXS3DROIConfigurationDialog&>(*this));
    form.pLists = m_pUserListsCB;
    form.pName = m_pUserListNameLE;
    form.pSelected = m_pSelectedLW;
    form.pAvailable = m_pAvailableLW;
    init(form);
}

CHXS3DROIConfigurationDialog::~CHXS3DROIConfigurationDialog() = default;

void CHXS3DROIConfigurationDialog::languageChange()
{
    retranslateUi(this);
}

sColumnInfo* CHXS3DROIConfigurationDialog::table() const
{
    int nCount = 0;
    return columnInfoTable(m_eDataType, &nCount);
}

bool CHXS3DROIConfigurationDialog::hasCatalogue() const
{
    return m_eDataType == VOLUMETRIC_DATA || m_eDataType == SOURCE_VOXELS;
}

// An exclusive end: loops run while id is below it, so a bound of 25 gives 24 as the last id.
int CHXS3DROIConfigurationDialog::columnBound() const
{
    int nCount = 0;
    columnInfoTable(m_eDataType, &nCount);
    return nCount;
}

bool CHXS3DROIConfigurationDialog::isColumnSelected(int id) const
{
    return table()[id].bSelected;
}

void CHXS3DROIConfigurationDialog::setColumnSelected(int id, bool bSelected)
{
    table()[id].bSelected = bSelected;
}

// Line breaks and runs of spaces become single spaces. Rows are matched to columns by this text,
// so both sides must come from here.
QString CHXS3DROIConfigurationDialog::columnName(int id) const
{
    return table()[id].strColumnName.simplified();
}

// Passes that start at 3 leave columns 1 and 2 out.
CHXSColumnConfigDialogBase::SRanges CHXS3DROIConfigurationDialog::ranges() const
{
    return {1, 3, 3};
}

QStringList CHXS3DROIConfigurationDialog::predefinedNames() const
{
    return measurementTypes(m_eDataType);
}

// Covers both data types whatever is shown now, so a user list cannot take a name that is
// predefined for the other one.
QStringList CHXS3DROIConfigurationDialog::reservedNames() const
{
    return measurementTypes(VOLUMETRIC_DATA) + measurementTypes(SOURCE_VOXELS);
}

// Changes only the name used for comparing; the file keeps its own spelling.
QString CHXS3DROIConfigurationDialog::storedNameForLookup(const QString& strStored, EKind eKind) const
{
    if (m_eDataType == SOURCE_VOXELS && eKind == EKind::Predefined && strStored.contains(QLatin1String("pmol M")))
        return kMolarName;
    return strStored;
}

bool CHXS3DROIConfigurationDialog::isShownAsAnother(const QString& strName) const
{
    // Every list name holding "pmol M" is shown as the predefined molar list.
    return strName.contains(QLatin1String("pmol M"));
}

QString CHXS3DROIConfigurationDialog::shownListName(const QString& strStored) const
{
    return isShownAsAnother(strStored) ? kMolarName : strStored;
}

void CHXS3DROIConfigurationDialog::announceColumns(bool bMoved)
{
    if (bMoved)
        emit columnPositionChanged(getSelectedColList());
    else
        emit columnSelectionChanged(getSelectedColList());
}

// The data type is set first because the predefined names and the table depend on it. Without a
// path the earlier type stays.
void CHXS3DROIConfigurationDialog::setConfigDilg(QString UserListsfilePath, QString currentUserList, int, DATA_TYPE eDataType)
{
    if (!UserListsfilePath.isEmpty())
        m_eDataType = eDataType;
    setUpLists(UserListsfilePath, currentUserList);
    onUserListTypeChange(currentUserList);
    scrollAndSort();
}

void CHXS3DROIConfigurationDialog::closeEvent(QCloseEvent* e)
{
    emit aboutToClose(e, m_pUserListsCB->currentText().trimmed());
}

// Position decides the row order: column 7 at position 1 and column 4 at position 2 are listed as
// 7, 4. A position that no selected column holds adds no row.
void CHXS3DROIConfigurationDialog::loadSelectedList(int colCount)
{
    m_pSelectedLW->clear();
    m_pAvailableLW->clear();
    if (!hasCatalogue())
        return;
    const sColumnInfo* pTable = table();
    const int n = columnBound();
    for (int p = 1; p <= colCount; ++p) {
        for (int id = 1; id < n; ++id) {
            if (pTable[id].bSelected && pTable[id].nColumnNumber == p) {
                m_pSelectedLW->addItem(columnName(id));
                break;
            }
        }
    }
    addColumns(m_pAvailableLW, 1, false);
}
