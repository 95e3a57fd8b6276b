/*
 * Stores the rows and records of ROI measurements for the whole process and owns the pointers
 * handed to it. Still and kinetic data run through separate lists. A table row finds its
 * measurement record by list position, so a record is added first and the position it receives is
 * what the row carries. Deleted measurement records leave a null slot behind, which keeps the
 * positions held by other rows valid. Still rows are also indexed by click number and ROI name,
 * and that index has to change together with the row list.
 */
#include "hxcore/roi/ROIMeasurementManager.h"

#include "hxcore/dataset/HXSDataset.h"

#include <cmath>

CRoiMeasurementInfo::~CRoiMeasurementInfo() = default;
CMeasurementInfoForDisplay::~CMeasurementInfoForDisplay() = default;
CClickInfoRecForMeasurement::~CClickInfoRecForMeasurement() = default;

// Rows and records are deleted through the lists alone, since m_oRowIndex only repeats pointers
// from the still row list. Null slots left by earlier deletions do no harm, because deleting null
// does nothing.
CRoiMeasurementManager::~CRoiMeasurementManager()
{
    qDeleteAll(m_pMeasInfoForDisplayLst);
    qDeleteAll(m_pKineticMeasInfoForDisplayLst);
    qDeleteAll(m_pRoiMeasInfoLst);
    qDeleteAll(m_pKineticRoiMeasInfoLst);
    qDeleteAll(m_pClickInfoMeasLst);
}

// The function-local static is built on the first call and destroyed at program exit, so callers
// must not delete the returned pointer.
CRoiMeasurementManager* CRoiMeasurementManager::getRoiMeasurementManager()
{
    static CRoiMeasurementManager s_oManager;
    return &s_oManager;
}

// Lower-casing makes the lookup ignore case, like the comparisons elsewhere in this class. The
// separator keeps the two parts apart: click "A1" with ROI "B" and click "A" with ROI "1B" would
// otherwise both give "a1b".
QString CRoiMeasurementManager::rowKey(const QString& strClickNumber, const QString& strROIName)
{
    return strClickNumber.toLower() + QChar(0x1F) + strROIName.toLower();
}

// Clears only the two flags reported by getStatusOfBkgAndSubRois; stored rows and records stay.
void CRoiMeasurementManager::startMeasurement()
{
    m_bBkgRoisMeasured = false;
    m_bSubRoisMeasured = false;
}

void CRoiMeasurementManager::getStatusOfBkgAndSubRois(bool& bBkg, bool& bSub) const
{
    bBkg = m_bBkgRoisMeasured;
    bSub = m_bSubRoisMeasured;
}

// Keeps one still row per click and ROI name. A repeated measurement is copied into the stored
// row, so pointers to that row remain valid, and the passed object is deleted. The caller must
// therefore not use pRow after the call; findMeasInfoForId returns the row that is kept.
int CRoiMeasurementManager::addMeasurementRecord(CMeasurementInfoForDisplay* pRow, bool)
{
    if (!pRow)
        return 0;
    const QString strKey = rowKey(pRow->m_strClickNumber, pRow->m_strROIName);
    if (CMeasurementInfoForDisplay* pStored = m_oRowIndex.value(strKey, nullptr)) {
        // Adding the stored row itself again must not delete it.
        if (pStored != pRow) {
            *pStored = *pRow;
            delete pRow;
        }
        return 0;
    }
    m_pMeasInfoForDisplayLst.append(pRow);
    m_oRowIndex.insert(strKey, pRow);
    return 0;
}

// Rows are appended without a duplicate check, because one ROI of a click can have a row for each
// frame.
int CRoiMeasurementManager::addKineticMeasurementRecord(CMeasurementInfoForDisplay* pRow, bool)
{
    if (pRow)
        m_pKineticMeasInfoForDisplayLst.append(pRow);
    return 0;
}

int CRoiMeasurementManager::addRoiMeasurementInfo(CRoiMeasurementInfo* pRecord, int* piAddedItemId)
{
    // The size before the append is the position the new record will get: with 4 slots in use,
    // null ones included, the caller receives 4.
    if (piAddedItemId)
        *piAddedItemId = m_pRoiMeasInfoLst.size();
    m_pRoiMeasInfoLst.append(pRecord);
    return 0;
}

int CRoiMeasurementManager::addKineticRoiMeasurementInfo(CRoiMeasurementInfo* pRecord, int* piAddedItemId)
{
    if (piAddedItemId)
        *piAddedItemId = m_pKineticRoiMeasInfoLst.size();
    m_pKineticRoiMeasInfoLst.append(pRecord);
    return 0;
}

int CRoiMeasurementManager::addClickInfoForMeasurement(CClickInfoRecForMeasurement* pRecord, int* piAddedItemId)
{
    if (piAddedItemId)
        *piAddedItemId = m_pClickInfoMeasLst.size();
    m_pClickInfoMeasLst.append(pRecord);
    return 0;
}

int CRoiMeasurementManager::deleteRoiMeasurementInfo(CRoiMeasurementInfo* pRecord)
{
    if (!pRecord)
        return 31;
    bool bFound = false;
    for (CRoiMeasurementInfo*& p : m_pRoiMeasInfoLst) {
        if (p == pRecord) {
            // The slot is emptied rather than removed; removing it would shift later records and
            // make rows point to the wrong ones.
            p = nullptr;
            bFound = true;
        }
    }
    if (!bFound)
        return 31;
    delete pRecord;
    return 0;
}

int CRoiMeasurementManager::deleteClickInfoForMeasurement(CClickInfoRecForMeasurement* pRecord)
{
    return pRecord && m_pClickInfoMeasLst.removeAll(pRecord) > 0 ? 0 : 31;
}

int CRoiMeasurementManager::checkAndDeleteClickInfoRecord(CClickInfoRecForMeasurement* pRecord)
{
    return deleteClickInfoForMeasurement(pRecord);
}

// Refuses with 27 while an unmarked still row refers to the position. This test runs before the
// range check, so -1 also gives 27 if a row still has its default index of -1, and 13 otherwise.
int CRoiMeasurementManager::checkAndDeleteClickInfoRecord(int nPosition)
{
    for (const CMeasurementInfoForDisplay* pRow : qAsConst(m_pMeasInfoForDisplayLst))
        if (pRow && !pRow->m_bMarkedForDeletion && pRow->m_iClickRecordIndex == nPosition)
            return 27;
    if (nPosition < 0 || nPosition >= m_pClickInfoMeasLst.size())
        return 13;
    m_pClickInfoMeasLst.removeAt(nPosition);
    return 0;
}

// Returns the first record whose click number matches, ignoring case. Without a match it returns
// null and leaves piIndex untouched, unless bCreate asks for a new record holding just the click
// number.
CClickInfoRecForMeasurement* CRoiMeasurementManager::getClickRecordForClickNo(const QString& strClickNumber,
                                                                              bool bCreate, int* piIndex)
{
    for (int i = 0; i < m_pClickInfoMeasLst.size(); ++i) {
        CClickInfoRecForMeasurement* p = m_pClickInfoMeasLst.at(i);
        if (p && p->m_strClickNumber.compare(strClickNumber, Qt::CaseInsensitive) == 0) {
            if (piIndex)
                *piIndex = i;
            return p;
        }
    }
    if (!bCreate)
        return nullptr;
    auto* pRecord = new CClickInfoRecForMeasurement;
    pRecord->m_strClickNumber = strClickNumber;
    addClickInfoForMeasurement(pRecord, piIndex);
    return pRecord;
}

CMeasurementInfoForDisplay* CRoiMeasurementManager::findMeasInfoForId(const QString& strClickNumber,
                                                                      const QString& strROIName) const
{
    return m_oRowIndex.value(rowKey(strClickNumber, strROIName), nullptr);
}

QList<CRoiMeasurementInfo*> CRoiMeasurementManager::getMeasermentInfoByClickNumber(const QString& strClickNumber) const
{
    QList<CRoiMeasurementInfo*> result;
    for (const CMeasurementInfoForDisplay* pRow : m_pMeasInfoForDisplayLst) {
        if (!pRow || pRow->m_strClickNumber.compare(strClickNumber, Qt::CaseInsensitive) != 0)
            continue;
        // value() yields null for an index outside the list, such as the default -1, so rows
        // without a record and emptied slots are both skipped.
        if (CRoiMeasurementInfo* pRecord = m_pRoiMeasInfoLst.value(pRow->m_iRoiMeasurementListIndex, nullptr))
            result.append(pRecord);
    }
    return result;
}

void CRoiMeasurementManager::removeStillRowAt(int nIndex)
{
    CMeasurementInfoForDisplay* pRow = m_pMeasInfoForDisplayLst.takeAt(nIndex);
    const QString strKey = rowKey(pRow->m_strClickNumber, pRow->m_strROIName);
    // The entry is removed only if it still refers to this row, so another row stored under the
    // same key stays findable.
    if (m_oRowIndex.value(strKey, nullptr) == pRow)
        m_oRowIndex.remove(strKey);
    delete pRow;
}

// Deletes the kinetic rows of one ROI in one click; nFrame -1 matches every frame. Each row's mark
// is rewritten first, so marks from earlier calls have no effect.
int CRoiMeasurementManager::deleteKineticMeasurementRecordForROIClick(QString strClickNumber, QString strROIName,
                                                                      int nFrame)
{
    for (CMeasurementInfoForDisplay* pRow : qAsConst(m_pKineticMeasInfoForDisplayLst)) {
        pRow->m_bMarkedForDeletion = pRow->m_strClickNumber.compare(strClickNumber, Qt::CaseInsensitive) == 0
                                     && pRow->m_strROIName.compare(strROIName, Qt::CaseInsensitive) == 0
                                     && (nFrame == -1 || pRow->m_nFrameNumber == nFrame);
    }
    for (int i = m_pKineticMeasInfoForDisplayLst.size() - 1; i >= 0; --i) {
        if (m_pKineticMeasInfoForDisplayLst.at(i)->m_bMarkedForDeletion)
            delete m_pKineticMeasInfoForDisplayLst.takeAt(i);
    }
    return 0;
}

// pNames lists the ROIs that remain, not the deleted ones: rows of the click whose name is missing
// from it are dropped. A null list therefore drops all rows of that click.
int CRoiMeasurementManager::updateMeasInfoOnRoiDelete(QStringList* pNames, const QString* pClickNumber)
{
    if (!pClickNumber)
        return 0;
    const QStringList lstNames = pNames ? *pNames : QStringList();
    CHXSDataset* pDataset = CHXSDataset::getDataset(*pClickNumber);
    if (pDataset && pDataset->IsKineticData()) {
        // Names are gathered before anything is deleted, as the deletion changes the list being
        // walked here.
        QStringList lstRowNames;
        for (const CMeasurementInfoForDisplay* pRow : qAsConst(m_pKineticMeasInfoForDisplayLst))
            if (pRow->m_strClickNumber.compare(*pClickNumber, Qt::CaseInsensitive) == 0
                && !lstRowNames.contains(pRow->m_strROIName))
                lstRowNames.append(pRow->m_strROIName);
        for (const QString& strName : qAsConst(lstRowNames))
            if (!lstNames.contains(strName))
                deleteKineticMeasurementRecordForROIClick(*pClickNumber, strName, -1);
        return 0;
    }
    if (m_pMeasInfoForDisplayLst.isEmpty())
        return 34;
    for (CMeasurementInfoForDisplay* pRow : qAsConst(m_pMeasInfoForDisplayLst)) {
        pRow->m_bMarkedForDeletion = true;
        if (pRow->m_strClickNumber.compare(*pClickNumber, Qt::CaseInsensitive) != 0) {
            pRow->m_bMarkedForDeletion = false;
            continue;
        }
        // Grid cells are kept or dropped with their grid: "ROI 2 row 1 col 3" is cut at "row" and
        // trimmed to "ROI 2", which is then looked up among the remaining names.
        QString strName = pRow->m_strROIName;
        const int nRow = strName.indexOf(QLatin1String("row"));
        if (nRow >= 0 && strName.contains(QLatin1String("col")))
            strName = strName.left(nRow).trimmed();
        for (const QString& strRemaining : lstNames) {
            if (strRemaining.compare(strName, Qt::CaseInsensitive) == 0) {
                pRow->m_bMarkedForDeletion = false;
                break;
            }
        }
    }
    // Running backwards keeps the positions still to be visited unchanged when a row is taken out.
    for (int i = m_pMeasInfoForDisplayLst.size() - 1; i >= 0; --i)
        if (m_pMeasInfoForDisplayLst.at(i)->m_bMarkedForDeletion)
            removeStillRowAt(i);
    return 0;
}

// Drops what is stored for a click: rows, the measurement records they refer to, and click
// records.
int CRoiMeasurementManager::onDatasetClose(const QString& strClickNumber)
{
    for (int i = m_pMeasInfoForDisplayLst.size() - 1; i >= 0; --i) {
        CMeasurementInfoForDisplay* pRow = m_pMeasInfoForDisplayLst.at(i);
        if (pRow->m_strClickNumber.compare(strClickNumber, Qt::CaseInsensitive) != 0)
            continue;
        const int n = pRow->m_iRoiMeasurementListIndex;
        if (n >= 0 && n < m_pRoiMeasInfoLst.size()) {
            delete m_pRoiMeasInfoLst.at(n);
            // With the slot nulled, a second row holding the same index deletes null instead of
            // freeing the record twice.
            m_pRoiMeasInfoLst[n] = nullptr;
        }
        removeStillRowAt(i);
    }
    for (int i = m_pKineticMeasInfoForDisplayLst.size() - 1; i >= 0; --i) {
        CMeasurementInfoForDisplay* pRow = m_pKineticMeasInfoForDisplayLst.at(i);
        if (pRow->m_strClickNumber.compare(strClickNumber, Qt::CaseInsensitive) != 0)
            continue;
        const int n = pRow->m_iRoiMeasurementListIndex;
        if (n >= 0 && n < m_pKineticRoiMeasInfoLst.size()) {
            delete m_pKineticRoiMeasInfoLst.at(n);
            m_pKineticRoiMeasInfoLst[n] = nullptr;
        }
        delete m_pKineticMeasInfoForDisplayLst.takeAt(i);
    }
    for (int i = m_pClickInfoMeasLst.size() - 1; i >= 0; --i) {
        if (m_pClickInfoMeasLst.at(i)
            && m_pClickInfoMeasLst.at(i)->m_strClickNumber.compare(strClickNumber, Qt::CaseInsensitive) == 0)
            delete m_pClickInfoMeasLst.takeAt(i);
    }
    return 0;
}

// Writes four significant digits with an exponent: 12345.678 becomes "1.235e+04".
void CRoiMeasurementManager::formatExpDisplay(double dValue, QString& strText)
{
    // Negative zero compares equal to 0.0, so this assignment drops its sign and avoids
    // "-0.000e+00".
    if (dValue == 0.0)
        dValue = 0.0; // a negative zero prints as zero
    strText = QString::asprintf("%.3e", dValue);
}
