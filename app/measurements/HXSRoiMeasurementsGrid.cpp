// The ROI Measurements window's grid tab: the acquisitions holding grid ROIs, their grid ROIs, the
// measurement shown in every cell, the cells themselves and their clipboard text.

#include "measurements/HXSRoiMeasurementsDlg.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementAttributes.h"
#include "measurements/HXSMeasurementListFiles.h"
#include "measurements/HXSMeasurementValues.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {

// Loops over gsRoiMeasurements stop at the smaller of the two limits. If giMaxMeasurementColums
// were 90 and kMeasCatalogueRows 80, ids 0 to 79 would be visited.
int catalogueCount()
{
    return std::min(giMaxMeasurementColums, kMeasCatalogueRows);
}

// simplified() trims the heading and folds inner line breaks and runs of spaces into one space.
// Combo texts are made this way, so a lookup must use the same form or it finds nothing. The id is
// not range checked here; callers keep it below the catalogue's end.
QString simplifiedName(int id)
{
    return gsRoiMeasurements[id].strColumnName.simplified();
}

/// Selects the first item equal to \a strText ignoring case; the box stays as it was without one.
void updateComboWidget(QComboBox* pBox, const QString& strText)
{
    const int nIndex = pBox->findText(strText, Qt::MatchFixedString);
    if (nIndex >= 0)
        pBox->setCurrentIndex(nIndex);
}

/// The grid ROIs of a dataset, in its ROI manager's order.
QList<CROIBase*> gridRois(CHXSDataset* pDataset)
{
    QList<CROIBase*> lstGrids;
    // A null dataset and a dataset without a manager both end in an empty list, so callers need no
    // check of their own.
    CROIManager* pManager = pDataset ? pDataset->roiManager() : nullptr;
    if (!pManager)
        return lstGrids;
    QStringList lstNames;
    pManager->getAllROINames(&lstNames);
    QList<CROIBase*> lstRois;
    pManager->getROIs(lstNames, lstRois);
    for (CROIBase* pRoi : lstRois) {
        if (pRoi && pManager->isGridROI(pRoi))
            lstGrids << pRoi;
    }
    return lstGrids;
}

} // namespace

// Rebuilds the list of acquisitions, adds or removes the tab to match, then calls the change
// handlers directly so that the dependent boxes and the cells follow. With bRestore the earlier
// choices are looked up again by text; otherwise the first entries are taken.
void CHXSROIMeasurementsDlg::loadGridROIDetails(bool bRestore)
{
    // The choices are read before the boxes are cleared, because clear() also empties the current
    // text.
    const QString strClick = m_pClickNoCB->currentText();
    const QString strGrid = m_pGridROINameCB->currentText();
    const QString strType = m_pMeasurementsTypesCB->currentText();
    m_pClickNoCB->clear();
    m_pGridROINameCB->clear();
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : lstDatasets) {
        if (!pDataset || gridRois(pDataset).isEmpty())
            continue;
        const QString strNumber = pDataset->getClickNumber();
        // Datasets sharing a click number get one entry, since the handlers look a dataset up by
        // that text alone.
        if (m_pClickNoCB->findText(strNumber, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            m_pClickNoCB->addItem(strNumber);
    }
    if (m_pClickNoCB->count() == 0) {
        const int nIndex = m_pTabWidget->indexOf(m_pGridROIMeas);
        // removeTab() takes the page out of the tab widget without deleting it, so m_pGridROIMeas
        // stays valid and can be added again later.
        if (nIndex >= 0)
            m_pTabWidget->removeTab(nIndex);
        return;
    }
    if (!isTabPresent(m_pGridROIMeas))
        m_pTabWidget->addTab(m_pGridROIMeas, tr("Grid ROI Measurements"));
    if (bRestore) {
        const QString strAttributes = m_pClickAttributesCB->currentText();
        updateComboWidget(m_pClickAttributesCB, strAttributes);
        onGridClickAttributeCBChanged(strAttributes);
        // The acquisition must be settled before the grid ROI: onClickNoCBChanged() empties and
        // refills the ROI box, which would throw away a name chosen earlier.
        updateComboWidget(m_pClickNoCB, strClick);
        onClickNoCBChanged(m_pClickNoCB->currentIndex());
        updateComboWidget(m_pGridROINameCB, strGrid);
        onGridROINameCBChanged(m_pGridROINameCB->currentIndex());
        onGridROIDimensionCBChanged(m_pROIDimensionsCB->currentText());
        updateComboWidget(m_pMeasurementsTypesCB, strType);
    } else {
        m_pClickNoCB->setCurrentIndex(0);
        m_pGridROINameCB->setCurrentIndex(0);
        // Called by hand because a box whose index is already 0 emits no change signal when it is
        // set to 0 again.
        onClickNoCBChanged(0);
    }
}

// Refills the ROI box from the chosen acquisition. When no dataset is found for the text, as with
// index -1 and its empty text, the names stay as they were, and the cells are still brought up to
// date.
void CHXSROIMeasurementsDlg::onClickNoCBChanged(int nIndex)
{
    if (CHXSDataset* pDataset = CHXSDataset::getDataset(m_pClickNoCB->itemText(nIndex))) {
        m_pGridROINameCB->clear();
        for (CROIBase* pRoi : gridRois(pDataset))
            m_pGridROINameCB->addItem(pRoi->getROIName());
    }
    onGridROINameCBChanged(0);
}

// The index argument is ignored; the box itself is asked. An empty box ends the chain here and
// leaves the table untouched, while a box without a selection falls back to its first ROI.
void CHXSROIMeasurementsDlg::onGridROINameCBChanged(int)
{
    if (m_pGridROINameCB->count() == 0)
        return;
    if (m_pGridROINameCB->currentIndex() < 0)
        m_pGridROINameCB->setCurrentIndex(0);
    onColumnCBChanged(m_pColumnCB->currentText());
}

// The click attributes decide which columns from THRESHOLD_PERCENT on are offered, so the whole
// measurement list is built again through the type handler, which reads the attribute box itself.
void CHXSROIMeasurementsDlg::onGridClickAttributeCBChanged(QString)
{
    m_pColumnCB->clear();
    onMeasTypeCBForGridROIChanged(m_pMeasurementsTypesCB->currentText());
}

// Exchanges the size columns of the measurement list: ids 44 to 49 for pixels, 50 to 54 for cm.
// The whole span 44 to 54 is taken out first, so switching units does not leave the other unit's
// columns behind.
void CHXSROIMeasurementsDlg::onGridROIDimensionCBChanged(QString strUnit)
{
    // Kept before the removal below, which can move the selection. Only the first word is used, so
    // that a text like "Width (cm)" can find its counterpart in the other unit through "Width".
    const QString strWord = m_pColumnCB->currentText().split(QLatin1Char(' ')).value(0);
    for (int id = 44; id <= 54; ++id) {
        const int nIndex = m_pColumnCB->findText(simplifiedName(id), Qt::MatchFixedString);
        if (nIndex >= 0)
            m_pColumnCB->removeItem(nIndex);
    }
    // The range 1 to 0 is empty, so a unit that is neither pixels nor cm adds no columns.
    int nFirst = 1;
    int nLast = 0;
    if (strUnit.compare(QLatin1String("Pixels"), Qt::CaseInsensitive) == 0) {
        nFirst = 44;
        nLast = 49;
    } else if (strUnit.compare(QLatin1String("cm"), Qt::CaseInsensitive) == 0) {
        nFirst = 50;
        nLast = 54;
    }
    for (int id = nFirst; id <= nLast; ++id)
        m_pColumnCB->addItem(simplifiedName(id));
    // The removal above also took out size columns belonging to the user's own list; the marks in
    // m_iUserListColumn bring them back whatever the unit.
    if (m_bUserListActive) {
        for (int id = 44; id <= 54; ++id) {
            if (m_iUserListColumn[id] == 1)
                m_pColumnCB->addItem(simplifiedName(id));
        }
    }
    // The first item containing the word is selected. Without one, findText() gives -1, which
    // leaves the box with no selection and an empty current text.
    m_pColumnCB->setCurrentIndex(m_pColumnCB->findText(strWord, Qt::MatchContains));
    if (m_pGridROINameCB->count() > 0)
        onColumnCBChanged(m_pColumnCB->currentText());
}

// Fills the measurement box for a type. A built-in type offers the selected columns up to its last
// id, the customized type those of the whole catalogue, and any other name is looked up as a user
// list. A blank type changes nothing.
void CHXSROIMeasurementsDlg::onMeasTypeCBForGridROIChanged(QString strType)
{
    if (strType.trimmed().isEmpty())
        return;
    m_pColumnCB->clear();
    const int nCount = catalogueCount();
    struct Range {
        const char* type;
        int last;
        const char* total;
    };
    // Each row gives a type, the highest id it offers and the heading to preselect; "Counts"
    // offers the selected ids 2 to 18 and starts on "Total Counts". The escapes are UTF-8 bytes,
    // so the totals must be read with fromUtf8().
    static const Range kRanges[] = {
        {"_none_", 7, ""},
        {"Counts", 18, "Total Counts"},
        {"Radiance (Photons)", 23, "Total Flux [p/s]"},
        {"Radiant Efficiency", 28, "Total Radiant Efficiency [p/s] / [\xC2\xB5W/cm\xC2\xB2]"},
        {"Efficiency", 33, "Total Efficiency [cm\xC2\xB2]"},
    };
    const Range* pRange = nullptr;
    for (const Range& r : kRanges) {
        if (strType.compare(QLatin1String(r.type), Qt::CaseInsensitive) == 0)
            pRange = &r;
    }
    const bool bCustomized = strType.compare(kCustomized, Qt::CaseInsensitive) == 0;
    if (!pRange && !bCustomized) {
        // A user column list: exactly its own columns, in its own order.
        m_bUserListActive = true;
        // Marks of an earlier list must go, or onGridROIDimensionCBChanged() would add that list's
        // size columns to this one.
        for (int id = 0; id < kMeasCatalogueRows; ++id)
            m_iUserListColumn[id] = 0;
        // Every section of that name marks its columns; the chooser shows the last one's.
        m_pColumnCB->clear();
        for (const QList<int>& lstIds : measlists::listIdsBySection(m_strUserListFile, strType, nCount)) {
            m_pColumnCB->clear();
            for (int id : lstIds) {
                m_iUserListColumn[id] = 1;
                m_pColumnCB->addItem(simplifiedName(id));
            }
        }
        if (m_pGridROINameCB->count() > 0)
            onColumnCBChanged(m_pColumnCB->currentText());
        // A user list ends here, so the attribute and dimension steps below do not add to it.
        return;
    }
    m_bUserListActive = bCustomized;
    // Offered whatever its nSelected says; the loop below starts at id 2 and adds just the
    // selected columns.
    m_pColumnCB->addItem(simplifiedName(ROI_NAME));
    const int nLast = bCustomized ? nCount - 1 : pRange->last;
    for (int id = 2; id <= nLast && id < nCount; ++id) {
        if (gsRoiMeasurements[id].nSelected)
            m_pColumnCB->addItem(simplifiedName(id));
    }
    if (pRange && *pRange->total)
        updateComboWidget(m_pColumnCB, QString::fromUtf8(pRange->total));

    // The position in the attribute list picks the rule: 0 takes the attribute columns out, 1 adds
    // nearly all of them, 2 hands over to setupAllPopulatedValuesFlags(), and from 3 on a label
    // set is used, so position 4 means set 1. A text not in the list gives -1 and matches no rule.
    const int nPosition = gstrClickAttribsCBList.indexOf(m_pClickAttributesCB->currentText());
    if (nPosition == 0) {
        for (int id = THRESHOLD_PERCENT; id < nCount; ++id) {
            const int nIndex = m_pColumnCB->findText(simplifiedName(id), Qt::MatchFixedString);
            if (nIndex >= 0)
                m_pColumnCB->removeItem(nIndex);
        }
    } else if (nPosition == 1) {
        for (int id = THRESHOLD_PERCENT; id < nCount; ++id) {
            // Ids between 77 and QRT2_TIME are left out, and so are columns whose heading is empty
            // or a single character.
            if ((id <= 77 || id >= QRT2_TIME) && simplifiedName(id).size() > 1)
                m_pColumnCB->addItem(simplifiedName(id));
        }
    } else if (nPosition == 2) {
        setupAllPopulatedValuesFlags();
    } else if (nPosition >= 3) {
        const int nSet = nPosition - 3;
        for (int id = THRESHOLD_PERCENT; id < nCount; ++id) {
            // The bound is tested before the map is read. A set beyond the map counts as having no
            // columns, which deselects them all.
            const bool bIn = nSet < kMeasLabelSetMapSize && gcLabelSetToMeasColumnMap[nSet][id] == 1;
            // This writes the shared catalogue, not just this box: loadKineticMeasurementInfo()
            // picks its columns by the same nSelected flags.
            gsRoiMeasurements[id].nSelected = bIn ? 1 : 0;
            if (bIn && simplifiedName(id).size() > 1)
                m_pColumnCB->addItem(simplifiedName(id));
        }
    }
    // Only the customized type gets here with the flag set, since user lists have returned above.
    if (m_bUserListActive) {
        for (int id = THRESHOLD_PERCENT; id < nCount; ++id) {
            if (gsRoiMeasurements[id].nSelected == 1)
                m_pColumnCB->addItem(simplifiedName(id));
        }
    }
    onGridROIDimensionCBChanged(m_pROIDimensionsCB->currentText());
    onGridROINameCBChanged(0);
}

// Resolves the acquisition, the grid ROI and the heading from their texts, sizes the table to the
// grid and fills it. A heading found in the catalogue is read per cell; any other is treated as a
// label of the acquisition.
void CHXSROIMeasurementsDlg::onColumnCBChanged(const QString& strColumn)
{
    if (!m_pRoiMeasurementManager)
        return;
    const QString strClick = m_pClickNoCB->currentText();
    CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
    if (!pDataset)
        return;
    const QString strGrid = m_pGridROINameCB->currentText();
    CROIBase* pRoi = nullptr;
    CROIManager* pRoiManager = pDataset->roiManager();
    // pRoi can only be set through the manager, so the test of pRoi below also covers a null
    // manager.
    if (pRoiManager)
        pRoiManager->getROI(strGrid, pRoi);
    int nColumns = 0;
    int nRows = 0;
    // Only a grid ROI of the dataset has cells; anything else gives an empty table.
    if (pRoi && pRoiManager->isGridROI(pRoi))
        CROIManager::getGridRowCols(pRoi->getObjectType(), nColumns, nRows);
    // Sized before the return below, so that a ROI without cells empties the table instead of
    // leaving the previous grid on show.
    m_pGridTable->setRowCount(nRows);
    m_pGridTable->setColumnCount(nColumns);
    if (nRows == 0 || nColumns == 0)
        return;

    int nId = -1;
    // The first heading that matches wins. Ids above 78 are not tried, so their headings go on to
    // the label lookup.
    for (int id = 0; id <= 78 && id < catalogueCount(); ++id) {
        if (simplifiedName(id).compare(strColumn.simplified(), Qt::CaseInsensitive) == 0) {
            nId = id;
            break;
        }
    }
    const Qt::ItemFlags eFlags = QTableWidgetItem().flags() & ~Qt::ItemIsEditable;
    if (nId < 0) {
        CClickInfoRecForMeasurement* pClick = m_pRoiMeasurementManager->getClickRecordForClickNo(strClick, false, nullptr);
        if (!pClick)
            return;
        // clear() drops items and headers but keeps the size set above, so an unknown label leaves
        // a blank grid of the right shape.
        m_pGridTable->clear();
        const QString strKey = strColumn.toLower();
        if (!pClick->m_mapLabels.contains(strKey))
            return;
        for (int r = 0; r < nRows; ++r) {
            for (int c = 0; c < nColumns; ++c) {
                // A label belongs to the acquisition, so all cells show one value. The table takes
                // ownership of an item, hence a new one for each cell.
                auto* pItem = new QTableWidgetItem(pClick->m_mapLabels.value(strKey));
                pItem->setFlags(eFlags);
                m_pGridTable->setItem(r, c, pItem);
            }
        }
        return;
    }
    // Each cell is the store row named exactly for it ("N/A" when not measured): no neighbouring
    // grid's rows and no repeated last row.
    const QList<QStringList> lstCells = measGridCells(m_pRoiMeasurementManager, strClick, strGrid, nRows, nColumns, nId);
    m_pGridTable->clear();
    for (int r = 0; r < lstCells.size(); ++r) {
        for (int c = 0; c < lstCells.at(r).size(); ++c) {
            auto* pItem = new QTableWidgetItem(lstCells.at(r).at(c));
            pItem->setFlags(eFlags);
            m_pGridTable->setItem(r, c, pItem);
        }
    }
}

namespace {

// Builds three heading lines, a line of column titles and one line per row, separated by tabs.
// With bSelectedOnly an unselected cell still gets its tab, so values keep their column: with only
// column 2 selected, row 1 reads "Row 1", tab, tab, value.
QString gridClipboardText(QTableWidget* pTable, const QString& strClick, const QString& strRoi, const QString& strMeasurement,
                          bool bSelectedOnly)
{
    QString strText = QStringLiteral("Click No : ") + strClick + QLatin1Char('\n') + QStringLiteral("ROI Label : ") + strRoi
        + QLatin1Char('\n') + QStringLiteral("Measurement : ") + strMeasurement + QLatin1Char('\n');
    for (int c = 0; c < pTable->columnCount(); ++c)
        strText += QStringLiteral("\tColumn %1").arg(c + 1);
    strText += QLatin1Char('\n');
    for (int r = 0; r < pTable->rowCount(); ++r) {
        strText += QStringLiteral("Row %1").arg(r + 1);
        for (int c = 0; c < pTable->columnCount(); ++c) {
            const QTableWidgetItem* pItem = pTable->item(r, c);
            if (bSelectedOnly)
                strText += QLatin1Char('\t') + (pItem && pItem->isSelected() ? pItem->text() : QString());
            else if (pItem)
                strText += QLatin1Char('\t') + pItem->text();
        }
        strText += QLatin1Char('\n');
    }
    return strText;
}

} // namespace

void CHXSROIMeasurementsDlg::onGridCopySelectedClicked()
{
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(gridClipboardText(m_pGridTable, m_pClickNoCB->currentText(),
                                                            m_pGridROINameCB->currentText(), m_pColumnCB->currentText(), true));
}

void CHXSROIMeasurementsDlg::onGridCopyAllClicked()
{
    QGuiApplication::clipboard()->clear();
    // This changes the selection the user sees; the text does not depend on it, as the call below
    // passes false and takes every item.
    m_pGridTable->selectAll();
    QGuiApplication::clipboard()->setText(gridClipboardText(m_pGridTable, m_pClickNoCB->currentText(),
                                                            m_pGridROINameCB->currentText(), m_pColumnCB->currentText(), false));
}

// Switches pages only. The page has to be in the tab widget, and loadGridROIDetails() keeps the
// grid page there just while a loaded dataset has a grid ROI.
void CHXSROIMeasurementsDlg::onShowGridROICheckBoxToggled(bool bShow)
{
    m_pTabWidget->setCurrentWidget(bShow ? m_pGridROIMeas : m_pStandardROIMeas);
}
