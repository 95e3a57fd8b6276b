// The "3D ROI Measurements" tab: the records of the 3D ROI measurement manager for one data type
// (volume data or source voxels), in the columns of the chosen column list, and the column lists
// themselves (the two catalogues, the standard lists and the two per-user list files).

#include "measurements/HXSRoiMeasurementsDlg.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementListFiles.h"
#include "measurements/HXSRoiMeasItems.h"

#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/scene3d/C3DROIMeasurementManager.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <QCloseEvent>
#include <QHeaderView>

namespace {

// This text gives a cell no number key, so in a sorted column it is ordered against numbers as
// text.
const QString kNotAvailable = QStringLiteral("N/A");

QString expText(double dValue)
{
    QString strText;
    CRoiMeasurementManager::formatExpDisplay(dValue, strText);
    return strText;
}

QString generalText(double dValue)
{
    return QStringLiteral("%1").arg(dValue);
}

/// One of the five statistics (0 total, 1 average, 2 stdev, 3 min, 4 max) of a block.
double statistic(const S3DROIStatistics& s, int nWhich)
{
    switch (nWhich) {
    case 0: return s.dSum;
    case 1: return s.dMean;
    case 2: return s.dStdDev;
    case 3: return s.dMin;
    default: return s.dMax;
    }
}

// Ids 3 to 20 form three blocks of six: a threshold, then the five statistics in the order of
// statistic(). Id 12 is 12 - 10 = 2, the standard deviation of the rescaled block. The layout has
// to agree with standardRange, which selects the same blocks.
QString volumetricCell(const s3DROIMeasurements& m, int nId)
{
    if (nId == 3)
        return m.sValues.bFlag ? expText(m.sValues.dThreshold) : kNotAvailable;
    if (nId >= 4 && nId <= 8)
        return expText(statistic(m.sValues, nId - 4));
    // The threshold of a derived block needs the flag of the base values as well as its own, while
    // the statistics of that block need just its own.
    if (nId == 9)
        return m.sValues.bFlag && m.sRescaled.bFlag ? expText(m.sRescaled.dThreshold) : kNotAvailable;
    if (nId >= 10 && nId <= 14)
        return m.sRescaled.bFlag ? expText(statistic(m.sRescaled, nId - 10)) : kNotAvailable;
    if (nId == 15)
        return m.sValues.bFlag && m.sHounsfield.bFlag ? expText(m.sHounsfield.dThreshold) : kNotAvailable;
    if (nId >= 16 && nId <= 20)
        return m.sHounsfield.bFlag ? expText(statistic(m.sHounsfield, nId - 16)) : kNotAvailable;
    if (nId >= 21 && nId <= 23)
        return generalText(m.dSideLength[nId - 21]);
    return QString();
}

// Ids 3 to 22 are four groups of five that all read the same statistics block. Unit and analysis
// type decide which group shows the numbers; the others read "N/A".
QString sourceCell(const C3DROIMeasurementRecord& r, int nId)
{
    const s3DROIMeasurements& m = r.sMeasurements;
    const QString& strUnit = r.sInfo.strUnit;
    const int nAnalysis = r.sInfo.nAnalysisType;
    if (nId >= 3 && nId <= 22) {
        // Id 14 gives group (14 - 3) / 5 = 2 and statistic (14 - 3) % 5 = 1, the average.
        const int nGroup = (nId - 3) / 5;
        bool bShown = false;
        switch (nGroup) {
        case 0: bShown = nAnalysis == 0 && strUnit == QLatin1String("photons/sec"); break;
        case 1: bShown = strUnit == QLatin1String("cells"); break;
        case 2: bShown = nAnalysis == 1 && strUnit == strSourceVoxelsMeasurementTypes[2]; break;
        default: bShown = nAnalysis == 1 && strUnit == QLatin1String("pmol"); break;
        }
        return bShown ? expText(statistic(m.sValues, (nId - 3) % 5)) : kNotAvailable;
    }
    if (nId >= 23 && nId <= 25)
        return expText(m.dSideLength[nId - 23]);
    // The same sum as the totals above, but shown whatever the unit and analysis type.
    if (nId == 26)
        return expText(m.sValues.dSum);
    if (nId == 27)
        return generalText(m.dVolume);
    if (nId == 28)
        return generalText(m.dDepth);
    if (nId == 29)
        return QStringLiteral("%1, %2, %3")
            .arg(doubleToString(m.fCenterOfMass[0], 1, 2), doubleToString(m.fCenterOfMass[1], 1, 2),
                 doubleToString(m.fCenterOfMass[2], 1, 2));
    return QString();
}

// Ignores case, as standardRange does, so both agree on what counts as a standard name.
bool isStandardList(const QString& strName, DATA_TYPE eType)
{
    for (const QString& strType : measurementTypes(eType)) {
        if (strType.compare(strName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

/// The fixed id range of a standard list; false for no standard name.
bool standardRange(const QString& strName, DATA_TYPE eType, int* pnFirst, int* pnLast)
{
    const QStringList lstTypes = measurementTypes(eType);
    // Source voxel blocks have no threshold column, hence five ids and not six. The third source
    // voxel name (k = 2) covers 3 + 2 * 5 = 13 to 17, the second volumetric name 9 to 14. The
    // order of the names therefore has to match the order of the id blocks.
    const int nBlock = eType == SOURCE_VOXELS ? 5 : 6;
    for (int k = 0; k < lstTypes.size(); ++k) {
        if (lstTypes.at(k).compare(strName, Qt::CaseInsensitive) == 0) {
            *pnFirst = 3 + k * nBlock;
            *pnLast = *pnFirst + nBlock - 1;
            return true;
        }
    }
    return false;
}

} // namespace

// Ids 0 to 2 mean the same for both data types and fill the three fixed columns; from 3 on the
// meaning of an id depends on the type. An unknown type or id gives an empty text.
QString CHXSROIMeasurementsDlg::cell3DText(const C3DROIMeasurementRecord& record, int nDataType, int nId)
{
    if (nId == 0)
        return record.sInfo.strSequenceID;
    if (nId == 1)
        return record.sInfo.strROIName;
    if (nId == 2)
        return QString::number(record.sMeasurements.nCount);
    if (nDataType == VOLUMETRIC_DATA)
        return volumetricCell(record.sMeasurements, nId);
    if (nDataType == SOURCE_VOXELS)
        return sourceCell(record, nId);
    return QString();
}

QString CHXSROIMeasurementsDlg::current3DListFile() const
{
    const int nType = get3DROIDataType();
    return nType == VOLUMETRIC_DATA ? m_strVolumetricListFile
        : nType == SOURCE_VOXELS    ? m_strSourceVoxelsListFile
                                    : QString();
}

// Rebuilds columns, then rows, then the column order; each step relies on the one before. With
// bReselect the selection marks are set anew from the list's name; without it the marks stand as
// they are, which keeps a selection made elsewhere.
void CHXSROIMeasurementsDlg::load3DROIMeasurements(bool bReselect)
{
    if (!m_p3DROIMeasurementManager)
        return;
    const QString strListName = m_p3DROIMeasurementsTypesCB->currentText();
    if (bReselect)
        select3DROIColumns(strListName);
    load3DROISelectedColumns();

    const QList<C3DROIMeasurementRecord*> lstRecords = m_p3DROIMeasurementManager->get3DROIMeasurementRecordList();
    if (lstRecords.isEmpty()) {
        const int nIndex = m_pTabWidget->indexOf(m_p3DROIMeasTab);
        // removeTab takes the page out without deleting it, so it can be added again below once
        // there are records.
        if (nIndex >= 0)
            m_pTabWidget->removeTab(nIndex);
    } else {
        if (!isTabPresent(m_p3DROIMeasTab))
            m_pTabWidget->addTab(m_p3DROIMeasTab, tr("3D ROI Measurements"));
        m_p3DROIMeasTW->clearContents();
        m_p3DROIMeasTW->setRowCount(0);
        const int nType = get3DROIDataType();
        int nCount = 0;
        const sColumnInfo* pColumns = columnInfoTable(static_cast<DATA_TYPE>(nType), &nCount);
        if (pColumns) {
            // With sorting on, setting a cell in the sorted column could move the row at once, and
            // the remaining cells would land in another row.
            m_p3DROIMeasTW->setSortingEnabled(false);
            for (const C3DROIMeasurementRecord* pRecord : lstRecords) {
                // The manager's list can hold records of both data types. If none fits the chosen
                // one, the tab stays with an empty table.
                if (!pRecord || pRecord->sInfo.nKind != nType)
                    continue;
                const int nRow = m_p3DROIMeasTW->rowCount();
                m_p3DROIMeasTW->insertRow(nRow);
                // The cells are not linked by linkRow, so ties in a sort are resolved through the
                // table's own row and column lookup.
                auto setCell = [&](int nColumn, int nId) {
                    auto* pItem = new CHXSRoiMeasTableItem(cell3DText(*pRecord, nType, nId));
                    pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
                    m_p3DROIMeasTW->setItem(nRow, nColumn, pItem);
                };
                for (int id = 0; id < 3; ++id)
                    setCell(id, id);
                int nColumn = 3;
                // Walks the ids in the same ascending order as load3DROISelectedColumns, which is
                // what puts each value under its heading. With ids 4 and 7 selected, 4 goes to
                // column 3 and 7 to column 4. Change both loops together.
                for (int id = 3; id < nCount; ++id) {
                    if (pColumns[id].bSelected && nColumn < m_p3DROIMeasTW->columnCount())
                        setCell(nColumn++, id);
                }
            }
            // Switching sorting back on sorts the filled table once by the current sort column.
            m_p3DROIMeasTW->setSortingEnabled(true);
        }
        m_p3DROIMeasTW->resizeColumnsToContents();
        m_p3DROIMeasTW->resizeRowsToContents();
    }
    // Comes last because it moves columns that have to exist already.
    rearrange3DROIColumns(strListName);
}

// Cuts the table back to its three fixed columns and appends one for each selected id. Without a
// column table for the data type, just the fixed three remain.
void CHXSROIMeasurementsDlg::load3DROISelectedColumns()
{
    while (m_p3DROIMeasTW->columnCount() > 3)
        m_p3DROIMeasTW->removeColumn(m_p3DROIMeasTW->columnCount() - 1);
    int nCount = 0;
    const sColumnInfo* pColumns = columnInfoTable(static_cast<DATA_TYPE>(get3DROIDataType()), &nCount);
    for (int id = 3; pColumns && id < nCount; ++id) {
        if (!pColumns[id].bSelected)
            continue;
        const int nColumn = m_p3DROIMeasTW->columnCount();
        m_p3DROIMeasTW->insertColumn(nColumn);
        m_p3DROIMeasTW->setHorizontalHeaderItem(nColumn, new QTableWidgetItem(pColumns[id].strColumnName));
        // A stored width of 5 or less is taken as unset and becomes 65.
        m_p3DROIMeasTW->setColumnWidth(nColumn, pColumns[id].nColumnWidth <= 5 ? 65 : pColumns[id].nColumnWidth);
    }
}

void CHXSROIMeasurementsDlg::request3DMeasurements()
{
    if (CHXSApplication* pApp = getApp())
        pApp->make3DROIMeasurements();
}

// Measures first, so that the reload finds the new records. The column selection is kept.
void CHXSROIMeasurementsDlg::onClickRefresh3DROIMeasurements()
{
    request3DMeasurements();
    load3DROIMeasurements(false);
}

// Spares the measuring while the dialog is neither visible nor minimized. The change is passed
// over, not queued.
void CHXSROIMeasurementsDlg::on3DROIChanged()
{
    if (isVisible() || isMinimized())
        onClickRefresh3DROIMeasurements();
}

// The box of lists has to be refilled first, since the reload takes the list name from it. Its
// signals are blocked during the refill, so the reload is called here.
void CHXSROIMeasurementsDlg::on3DROIDataTypesCBChanged(const QString&)
{
    load3DROIMeasurementTypesFromFile(current3DListFile());
    load3DROIMeasurements(true);
}

// The customized entry goes before the reload, which reads the current text of the box.
void CHXSROIMeasurementsDlg::on3DROIMeasurementTypesCBChanged(const QString&)
{
    const int nIndex = m_p3DROIMeasurementsTypesCB->findText(kCustomized, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nIndex >= 0)
        m_p3DROIMeasurementsTypesCB->removeItem(nIndex);
    load3DROIMeasurements(true);
}

// Drops the dialog pointer and brings the box in line with the list the dialog ended on. The
// customized entry survives only if it is that list. A name not in the box gives index -1, which
// leaves nothing selected.
void CHXSROIMeasurementsDlg::onClose3DROIConfigDlg(QCloseEvent* pEvent, QString strListName)
{
    m_p3DConfigDialog = nullptr;
    if (strListName.compare(kCustomized, Qt::CaseInsensitive) != 0) {
        const int nIndex = m_p3DROIMeasurementsTypesCB->findText(kCustomized, Qt::MatchFixedString);
        if (nIndex >= 0)
            m_p3DROIMeasurementsTypesCB->removeItem(nIndex);
    }
    m_p3DROIMeasurementsTypesCB->setCurrentIndex(m_p3DROIMeasurementsTypesCB->findText(strListName, Qt::MatchFixedString));
    if (pEvent)
        pEvent->accept();
}

void CHXSROIMeasurementsDlg::onChangeUserList3DROIConfigDlg(QString strListName, QString)
{
    m_p3DROIMeasurementsTypesCB->setCurrentIndex(m_p3DROIMeasurementsTypesCB->findText(strListName, Qt::MatchFixedString));
    // Setting the index the box already has emits no change signal, so an edited list that is
    // already current needs this explicit reload.
    load3DROIMeasurements(true);
}

void CHXSROIMeasurementsDlg::onAddNew3DROIUserList(QString strName)
{
    m_p3DROIMeasurementsTypesCB->addItem(strName);
    // The search ignores case and takes the first match, so an earlier entry of the same name
    // would be the one selected.
    m_p3DROIMeasurementsTypesCB->setCurrentIndex(m_p3DROIMeasurementsTypesCB->findText(strName, Qt::MatchFixedString));
}

void CHXSROIMeasurementsDlg::onRemove3DROIUserList(QString strName)
{
    const int nIndex = m_p3DROIMeasurementsTypesCB->findText(strName, Qt::MatchFixedString);
    if (nIndex >= 0)
        m_p3DROIMeasurementsTypesCB->removeItem(nIndex);
}

// Selects an entry already in the box; the entries themselves are not renamed here.
void CHXSROIMeasurementsDlg::on3DROIUserListNameChange(QString strName)
{
    m_p3DROIMeasurementsTypesCB->setCurrentIndex(m_p3DROIMeasurementsTypesCB->findText(strName, Qt::MatchFixedString));
}

void CHXSROIMeasurementsDlg::on3DROIColumnSelectionChanged(QString strNames)
{
    // The reload rebuilds the columns and orders them by the list file, so the positions from
    // strNames must be applied after it. In the other order they would be lost.
    load3DROIMeasurements(false);
    on3DROIColumnPositionChanged(strNames);
}

// --- Column lists -------------------------------------------------------------------------------

void CHXSROIMeasurementsDlg::writeDefaultVolumetricDataMeasTypes(QString strPath)
{
    measlists::write3DListFile(strPath, false);
}

void CHXSROIMeasurementsDlg::writeDefaultSourceVoxelsMeasTypes(QString strPath)
{
    measlists::write3DListFile(strPath, true);
}

void CHXSROIMeasurementsDlg::load3DROIMeasurementTypesFromFile(QString strPath)
{
    // Clearing and filling the box would otherwise announce each change of the current entry. The
    // blocker lasts to the end of the function, so the selection below is silent too and callers
    // reload the table themselves.
    const QSignalBlocker blocker(m_p3DROIMeasurementsTypesCB);
    m_p3DROIMeasurementsTypesCB->clear();
    for (const auto& list : measlists::read3DLists(strPath)) {
        // A list name with this unit is replaced by the shared constant, the same text sourceCell
        // compares units with.
        m_p3DROIMeasurementsTypesCB->addItem(list.first.contains(QLatin1String("pmol M"))
                                                 ? strSourceVoxelsMeasurementTypes[2]
                                                 : list.first);
    }
    const int nAbsorption = m_p3DROIMeasurementsTypesCB->findText(QStringLiteral("Absorption"),
                                                                  Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Volumetric data starts on "Absorption" when the file has it; otherwise the first entry is
    // taken, and an empty list selects nothing.
    if (get3DROIDataType() == VOLUMETRIC_DATA && nAbsorption >= 0)
        m_p3DROIMeasurementsTypesCB->setCurrentIndex(nAbsorption);
    else if (m_p3DROIMeasurementsTypesCB->count() > 0)
        m_p3DROIMeasurementsTypesCB->setCurrentIndex(0);
}

void CHXSROIMeasurementsDlg::select3DROIColumns(QString strListName)
{
    // A customized selection has no list behind it: the marks themselves are its one record and
    // must not be cleared.
    if (strListName == kCustomized)
        return;
    const auto eType = static_cast<DATA_TYPE>(get3DROIDataType());
    int nCount = 0;
    sColumnInfo* pColumns = columnInfoTable(eType, &nCount);
    if (!pColumns)
        return;
    // Id 0 is left out, so its mark is never cleared here.
    for (int id = 1; id < nCount; ++id)
        pColumns[id].bSelected = false;
    int nFirst = 0;
    int nLast = 0;
    // A standard name takes its ids from the fixed range and does not read the list file.
    if (standardRange(strListName, eType, &nFirst, &nLast)) {
        set3DROIDefaultColumns();
        for (int id = nFirst; id <= nLast && id < nCount; ++id)
            pColumns[id].bSelected = true;
        return;
    }
    // For a user list the ids come from the file, so each is checked against the catalogue. Lists
    // of the same name add up, and an unknown name leaves the marks cleared.
    for (const auto& list : measlists::read3DLists(current3DListFile())) {
        if (list.first.compare(strListName, Qt::CaseInsensitive) != 0)
            continue;
        for (int id : measlists::parse3DIds(list.second)) {
            if (id >= 0 && id < nCount)
                pColumns[id].bSelected = true;
        }
    }
}

// Marks the two fixed columns after id 0, which a standard range, starting at 3, does not cover.
void CHXSROIMeasurementsDlg::set3DROIDefaultColumns()
{
    int nCount = 0;
    sColumnInfo* pColumns = columnInfoTable(static_cast<DATA_TYPE>(get3DROIDataType()), &nCount);
    for (int id = 1; pColumns && id <= 2 && id < nCount; ++id)
        pColumns[id].bSelected = true;
}

void CHXSROIMeasurementsDlg::rearrange3DROIColumns(QString strListName)
{
    int nCount = 0;
    sColumnInfo* pColumns = columnInfoTable(static_cast<DATA_TYPE>(get3DROIDataType()), &nCount);
    // Ids 1 and 2 are indexed directly below, so the catalogue needs at least three entries.
    if (!pColumns || nCount < 3)
        return;
    for (int id = 1; id < nCount; ++id)
        pColumns[id].nColumnNumber = 0;
    pColumns[1].nColumnNumber = 1;
    pColumns[2].nColumnNumber = 2;
    int nPosition = 3;
    for (const auto& list : measlists::read3DLists(current3DListFile())) {
        if (list.first.compare(strListName, Qt::CaseInsensitive) != 0)
            continue;
        for (int id : measlists::parse3DIds(list.second)) {
            if (id >= 0 && id < nCount) {
                pColumns[id].nColumnNumber = nPosition;
                moveHeaderColumns(m_p3DROIMeasTW, 3, pColumns[id].strColumnName, nPosition, false);
            }
            // The position advances for an unusable id too, so later columns keep their place in
            // the list: ids 5, 99, 4 with 24 entries give 5 position 3 and 4 position 5.
            ++nPosition;
        }
    }
}

// Takes the headings, separated by commas, in their new order, and both records the positions and
// moves the columns.
void CHXSROIMeasurementsDlg::on3DROIColumnPositionChanged(QString strNames)
{
    const auto eType = static_cast<DATA_TYPE>(get3DROIDataType());
    int nCount = 0;
    sColumnInfo* pColumns = columnInfoTable(eType, &nCount);
    if (!pColumns)
        return;
    // A standard list keeps columns 1 and 2 in place, so numbering starts at 3; in other lists
    // they may move as well.
    const int nFirst = isStandardList(m_p3DROIMeasurementsTypesCB->currentText(), eType) ? 3 : 1;
    for (int id = nFirst; id < nCount; ++id)
        pColumns[id].nColumnNumber = 0;
    int nPosition = nFirst;
    // Empty names are kept and use up a position: "A,,B" from 3 puts A at 3 and B at 5.
    for (const QString& strName : strNames.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        for (int id = nFirst; id < nCount; ++id) {
            // Only the catalogue name is simplified, with line breaks and runs of blanks becoming
            // one blank. The incoming names have to be in that form already; case does not matter.
            if (pColumns[id].strColumnName.simplified().compare(strName, Qt::CaseInsensitive) == 0) {
                pColumns[id].nColumnNumber = nPosition;
                break;
            }
        }
        moveHeaderColumns(m_p3DROIMeasTW, nFirst, strName, nPosition, true);
        ++nPosition;
    }
}
