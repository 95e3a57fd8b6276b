/*
 * Keeps a list of owned measurement records and searches it from the front. Adding ignores letter
 * case and tells the kinds apart, while deleting matches the exact case and takes records of
 * either kind.
 */
#include "hxcore/scene3d/C3DROIMeasurementManager.h"

C3DROIMeasurementManager C3DROIMeasurementManager::m_o3DROIMeasurementManager;

C3DROIMeasurementManager::~C3DROIMeasurementManager()
{
    qDeleteAll(m_lstRecords);
}

C3DROIMeasurementManager* C3DROIMeasurementManager::get3DROIMeasurementManager()
{
    return &m_o3DROIMeasurementManager;
}

void C3DROIMeasurementManager::add3DROIMeasurementRecord(C3DROIMeasurementRecord* pRecord)
{
    if (!pRecord)
        return;
    for (C3DROIMeasurementRecord* pExisting : m_lstRecords) {
        // Adding a listed record again must stop here; otherwise it would match itself below and
        // be deleted while still in the list.
        if (pExisting == pRecord)
            return;
        if (pExisting->sInfo.nKind == pRecord->sInfo.nKind
            && pExisting->sInfo.strSequenceID.compare(pRecord->sInfo.strSequenceID, Qt::CaseInsensitive) == 0
            && pExisting->sInfo.strROIName.compare(pRecord->sInfo.strROIName, Qt::CaseInsensitive) == 0) {
            *pExisting = *pRecord;
            // The listed record keeps its address and has taken the values, so the caller's own
            // pointer is dead after this call.
            delete pRecord;
            return;
        }
    }
    m_lstRecords.append(pRecord);
}

void C3DROIMeasurementManager::deleteAll3DROIMeasurementRecords(const QString& strSequenceID)
{
    // The loop walks a copy, since removeOne shortens the member list on the way.
    const QList<C3DROIMeasurementRecord*> lstCopy = m_lstRecords;
    for (C3DROIMeasurementRecord* pRecord : lstCopy)
        if (pRecord->sInfo.strSequenceID == strSequenceID) {
            m_lstRecords.removeOne(pRecord);
            delete pRecord;
        }
}

void C3DROIMeasurementManager::delete3DROIMeasurementRecord(const QString& strSequenceID, const QString& strROIName)
{
    const QList<C3DROIMeasurementRecord*> lstCopy = m_lstRecords;
    for (C3DROIMeasurementRecord* pRecord : lstCopy)
        if (pRecord->sInfo.strSequenceID == strSequenceID && pRecord->sInfo.strROIName == strROIName) {
            m_lstRecords.removeOne(pRecord);
            delete pRecord;
        }
}
