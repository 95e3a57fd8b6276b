/*
 * Keeps the shared click-attribute lists, the label-set map and the attribute names of the column
 * catalogue in step, and works out the cell texts of a grid table. The loader writes these
 * globals. The grid fill then takes a column's name from the same catalogue, so it uses the names
 * left by the last load.
 */
#include "measurements/HXSMeasurementAttributes.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementValues.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIMeasurementManager.h"

#include <QHash>

#include <cstring>

void measLoadClickAttributes(const QList<QPair<QString, QStringList>>& lstLabelSets, bool bHasUser,
                             bool bNamesRead)
{
    // Replaced before the user check, so the selector drops the sets of an earlier load even when
    // the function returns early.
    gstrClickAttribsCBList = QStringList {QStringLiteral("_none_"), QStringLiteral("All Possible Values"),
                                          QStringLiteral("All Populated Values")};
    if (!bHasUser)
        return;
    gstrClickAttribsForSelection.clear();
    std::memset(gcLabelSetToMeasColumnMap, 0, sizeof(gcLabelSetToMeasColumnMap));
    for (int p = 0; p < kMeasClickInfoPairs; ++p)
        gstrClickAttribsForSelection << gstrMeasurementClickInfo_NameKeyPairs[p][0];
    if (!bNamesRead) {
        // No label set can be offered: the columns of an earlier reading go, the fixed ones stay.
        giMaxMeasurementColums = kMeasFixedRows;
        return;
    }

    for (int k = 0; k < lstLabelSets.size(); ++k) {
        gstrClickAttribsCBList << lstLabelSets.at(k).first;
        // Label sets beyond the map's 200 rows are offered but mark nothing.
        const bool bMapped = k < kMeasLabelSetMapSize;
        if (bMapped) {
            // The standard columns are marked for each mapped set, whether or not its labels name
            // them.
            for (int id = CLICK_ATTRIBUTES_FIRST; id <= QRT2_TIME; ++id)
                gcLabelSetToMeasColumnMap[k][id] = 1;
        }
        for (const QString& strLabel : lstLabelSets.at(k).second) {
            // A label already in the list, standard or from an earlier set, keeps its position.
            // Sets that share a label therefore mark the same column instead of adding a second
            // one.
            int p = gstrClickAttribsForSelection.indexOf(strLabel);
            if (p < 0) {
                gstrClickAttribsForSelection << strLabel;
                p = gstrClickAttribsForSelection.size() - 1;
            }
            // The list position fixes the column id: with the first id at 56, position 30 marks
            // column 86. The catalogue entries below are placed by the same position, so the two
            // starting values have to agree.
            const int nId = CLICK_ATTRIBUTES_FIRST + p;
            if (bMapped && nId < kMeasLabelSetMapSize)
                gcLabelSetToMeasColumnMap[k][nId] = 1;
        }
    }
    int nCount = kMeasFixedRows;
    // Labels past the end of the catalogue stay in the selection list but get no column. The count
    // starts at the fixed rows, so it cannot fall below them.
    for (int p = 0; p < gstrClickAttribsForSelection.size() && kMeasFixedRows + p < kMeasCatalogueRows; ++p) {
        gsRoiMeasurements[kMeasFixedRows + p].strColumnName = gstrClickAttribsForSelection.at(p);
        nCount = kMeasFixedRows + p + 1;
    }
    giMaxMeasurementColums = nCount;
}

QList<QStringList> measGridCells(CRoiMeasurementManager* pManager, const QString& strClickNumber,
                                 const QString& strGridName, int nRows, int nColumns, int nId)
{
    QList<QStringList> lstCells;
    if (nRows <= 0 || nColumns <= 0)
        return lstCells;
    QHash<QString, int> oRowByName;
    QList<CMeasurementInfoForDisplay*> lstDisplay;
    QList<CRoiMeasurementInfo*> lstRecords;
    if (pManager) {
        lstDisplay = pManager->getMeasurementInfoListForDisplay();
        lstRecords = pManager->getRoiMeasInfoList();
        for (int i = 0; i < lstDisplay.size(); ++i) {
            const CMeasurementInfoForDisplay* pRow = lstDisplay.at(i);
            if (!pRow || pRow->m_bMarkedForDeletion || pRow->m_strClickNumber.compare(strClickNumber, Qt::CaseInsensitive) != 0)
                continue;
            const QString strKey = pRow->m_strROIName.toLower();
            // The first remaining row of a name wins; later rows with the same name are ignored.
            if (!oRowByName.contains(strKey))
                oRowByName.insert(strKey, i);
        }
    }
    CClickInfoRecForMeasurement* pClick = pManager ? pManager->getClickRecordForClickNo(strClickNumber, false, nullptr) : nullptr;
    // "EM Gain" comes from the acquisition record of the loaded dataset of the click.
    QString strEmGain;
    if (nId == EM_GAIN) {
        if (CHXSDataset* pDataset = CHXSDataset::getDataset(strClickNumber))
            strEmGain = measEmGainText(pDataset->getClickInfo());
    }
    // A null pointer stands for another column or no text; an empty but non-null text is still
    // passed on.
    const QString* pstrEmGain = strEmGain.isNull() ? nullptr : &strEmGain;
    for (int r = 0; r < nRows; ++r) {
        QStringList lstRow;
        for (int c = 0; c < nColumns; ++c) {
            // Built in lower case to match the keys above: grid "ROI 1" with r = 0 and c = 2 looks
            // up "roi 1 row 1 col 3".
            const QString strName = QStringLiteral("%1 row %2 col %3").arg(strGridName).arg(r + 1).arg(c + 1).toLower();
            const int nIndex = oRowByName.value(strName, -1);
            if (nIndex < 0) {
                lstRow << QStringLiteral("N/A");
                continue;
            }
            const CMeasurementInfoForDisplay* pRow = lstDisplay.at(nIndex);
            const int nRecord = pRow->m_iRoiMeasurementListIndex;
            // An index outside the record list gives a null record, and the cell text is still
            // built from the display row.
            const CRoiMeasurementInfo* pRecord = nRecord >= 0 && nRecord < lstRecords.size() ? lstRecords.at(nRecord) : nullptr;
            const QString strName2 = nId >= 0 && nId < kMeasCatalogueRows ? gsRoiMeasurements[nId].strColumnName : QString();
            lstRow << measCellText(nId, *pRow, pRecord, pClick, EMeasTable::Grid, strName2, pstrEmGain, nullptr);
        }
        lstCells << lstRow;
    }
    return lstCells;
}
