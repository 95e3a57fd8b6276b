/*
 * Fills an ROI measurement table in two steps that share one column order. measShownColumnIds
 * derives that order from the selection flags in the global gsRoiMeasurements; measLoadColumns
 * makes headings of it and measLoadRows computes it again to place the cells. The selection must
 * therefore not change between the two calls, or texts land under the wrong headings. Each row
 * joins a display entry to its ROI record and click record, and measCellText supplies its texts.
 */
#include "measurements/HXSMeasurementTable.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementValues.h"
#include "measurements/HXSRoiMeasItems.h"

#include "hxcore/roi/ROIMeasurementManager.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

QList<int> measShownColumnIds()
{
    QList<int> lstIds {0};
    // The smaller of the two limits bounds the loop. Id 0 is listed without a look at its flag:
    // with only 14 and 19 selected the result is 0, 14, 19.
    const int nCount = std::min(giMaxMeasurementColums, kMeasCatalogueRows);
    for (int id = 1; id < nCount; ++id) {
        if (gsRoiMeasurements[id].nSelected)
            lstIds << id;
    }
    return lstIds;
}

void measLoadColumns(QTableWidget* pTable)
{
    if (!pTable)
        return;
    const QList<int> lstIds = measShownColumnIds();
    pTable->setColumnCount(lstIds.size());
    for (int c = 0; c < lstIds.size(); ++c) {
        const _tagMeasConfigInfo& entry = gsRoiMeasurements[lstIds.at(c)];
        pTable->setHorizontalHeaderItem(c, new QTableWidgetItem(entry.strColumnName));
        pTable->setColumnWidth(c, entry.nColumnWidth < 6 ? kMeasDefaultColumnWidth : entry.nColumnWidth);
    }
}

namespace {

// Matches the word at either end, so "Grid 2" and "SubGrid" count, while a shape with it only in
// the middle does not.
bool isGridShape(const QString& strShape)
{
    const QString s = strShape.toLower();
    return s.startsWith(QLatin1String("grid")) || s.endsWith(QLatin1String("grid"));
}

} // namespace

int measLoadRows(QTableWidget* pTable, CRoiMeasurementManager* pManager, bool bMultiView,
                 const std::function<QString(const QString&)>& fnEmGain)
{
    if (!pTable)
        return 0;
    // Must come before the cells are set: with sorting on, setItem can move a row as soon as its
    // sort column is written, and later cells would land in another row.
    pTable->setSortingEnabled(false);
    if (!pManager)
        return pTable->rowCount();

    struct Row {
        CMeasurementInfoForDisplay* pDisplay;
        CRoiMeasurementInfo* pRecord;
        CClickInfoRecForMeasurement* pClick;
    };
    const QList<CMeasurementInfoForDisplay*> lstDisplay = pManager->getMeasurementInfoListForDisplay();
    const QList<CRoiMeasurementInfo*> lstRecords = pManager->getRoiMeasInfoList();
    QList<Row> lstRows;
    for (CMeasurementInfoForDisplay* pDisplay : lstDisplay) {
        // Deleted records leave null entries in the store's lists.
        if (!pDisplay || pDisplay->m_bMarkedForDeletion)
            continue;
        const int nIndex = pDisplay->m_iRoiMeasurementListIndex;
        // The display entry refers to its record by position; an index outside the list is skipped
        // like a deleted record.
        CRoiMeasurementInfo* pRecord = nIndex >= 0 && nIndex < lstRecords.size() ? lstRecords.at(nIndex) : nullptr;
        if (!pRecord || isGridShape(pRecord->m_strShape))
            continue;
        CClickInfoRecForMeasurement* pClick = pManager->getClickRecordForClickNo(pDisplay->m_strClickNumber, false, nullptr);
        // An entry without a click record counts as not multi-view and so goes to the 2D table.
        const bool bIsMultiView = pClick && pClick->m_bHasMultiViewAngle;
        if (bIsMultiView != bMultiView)
            continue;
        lstRows.append({pDisplay, pRecord, pClick});
    }

    const QList<int> lstIds = measShownColumnIds();
    const int nColumns = std::min(pTable->columnCount(), lstIds.size());
    const bool bUpdates = pTable->updatesEnabled();
    pTable->setUpdatesEnabled(false);
    // The cells of the previous fill are kept and given their new texts: allocating and freeing a
    // hundred thousand cells costs more than the texts themselves.
    pTable->setRowCount(lstRows.size());
    // One time base serves the whole fill, so the QRT-2 times depend on the rows being handled in
    // the store's order.
    SMeasTimeBase oTimeBase;
    const Qt::ItemFlags eFlags = QTableWidgetItem().flags() & ~Qt::ItemIsEditable;
    // The view knows the new row count; the cells' own change notices (one per cell) would only
    // ask it to repaint, which it does once below.
    QAbstractItemModel* pModel = pTable->model();
    const bool bBlocked = pModel->blockSignals(true);
    for (int r = 0; r < lstRows.size(); ++r) {
        const Row& row = lstRows.at(r);
        QString strEmGain;
        bool bHasEmGain = false;
        // Asked once per row, and only when the column is shown; a null answer becomes a null
        // pointer, which measCellText turns into an empty cell here.
        if (fnEmGain && lstIds.contains(EM_GAIN)) {
            strEmGain = fnEmGain(row.pDisplay->m_strClickNumber);
            bHasEmGain = !strEmGain.isNull();
        }
        QVector<CHXSRoiMeasTableItem*> lstCells(nColumns, nullptr);
        for (int c = 0; c < nColumns; ++c) {
            const int nId = lstIds.at(c);
            const QString strText = measCellText(nId, *row.pDisplay, row.pRecord, row.pClick, EMeasTable::Standard,
                                                 gsRoiMeasurements[nId].strColumnName, bHasEmGain ? &strEmGain : nullptr,
                                                 &oTimeBase);
            // takeItem hands ownership to this code and setItem gives it back. A cell that cannot
            // be reused is deleted here; for an empty place pOld is null and the delete does
            // nothing.
            QTableWidgetItem* pOld = pTable->takeItem(r, c);
            CHXSRoiMeasTableItem* pItem = CHXSRoiMeasTableItem::cast(pOld);
            if (pItem) {
                pItem->setText(strText);
                pItem->setFlags(eFlags);
            } else {
                delete pOld;
                pItem = new CHXSRoiMeasTableItem(strText);
                pItem->setFlags(eFlags);
            }
            pTable->setItem(r, c, pItem);
            lstCells[c] = pItem;
        }
        // Columns beyond the shown ids would otherwise keep texts of the previous fill.
        for (int c = nColumns; c < pTable->columnCount(); ++c)
            delete pTable->takeItem(r, c);
        CHXSRoiMeasTableItem::linkRow(lstCells);
    }
    pModel->blockSignals(bBlocked);
    pTable->viewport()->update();
    // Enabling sorting sorts by the header's indicator; when that already is the first column
    // ascending, a second sort by it would change nothing.
    QHeaderView* pHeader = pTable->horizontalHeader();
    const bool bSortedByFirst = pHeader->sortIndicatorSection() == 0 && pHeader->sortIndicatorOrder() == Qt::AscendingOrder;
    pTable->setSortingEnabled(true);
    if (!bSortedByFirst)
        pTable->sortItems(0, Qt::AscendingOrder);
    pTable->setUpdatesEnabled(bUpdates);
    return lstRows.size();
}
