/*
 * Keeps the static registry of loaded sequences and, for one sequence, its member list and the map
 * from click number to folder. Both lists hold raw pointers, refuse null and duplicate entries,
 * and answer a failed lookup with null. A change of membership runs updateSequenceType so that the
 * kind flags follow the members. Adding a dataset does not set its back pointer; the caller does
 * that with setBelongsToSequence. The destructor undoes both relations.
 */
#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxcore/dataset/HXSDataset.h"

QList<CHXSSequenceDataset*> CHXSSequenceDataset::m_oSequencesList;
CHXSSequenceDataset* CHXSSequenceDataset::m_pActiveSequence = nullptr;

CHXSSequenceDataset::CHXSSequenceDataset()
    : QObject(nullptr)
{
    // A sequence starts with its ROI tools applying to every member dataset.
    m_oToolInfo.initImageAdjust();
    // The record is reset to its defaults first, so bApplyToSequence is the one setting that
    // differs from a fresh SRoiToolsControl.
    SRoiToolsControl* pRoiTools = m_oToolInfo.getRoiToolsControl();
    *pRoiTools = SRoiToolsControl();
    pRoiTools->bApplyToSequence = true;
}

CHXSSequenceDataset::~CHXSSequenceDataset()
{
    // The registry never keeps a destroyed sequence (harmless when already removed).
    m_oSequencesList.removeAll(this);
    if (m_pActiveSequence == this)
        m_pActiveSequence = nullptr;
    // Members that outlive the sequence must not reach it through their back pointer.
    const QList<CHXSDataset*> lstMembers = m_lstDatasets;
    // Emptied before the loop, which walks a copy, so code reached through setBelongsToSequence
    // cannot disturb the iteration.
    m_lstDatasets.clear();
    // Each listed pointer is dereferenced here, so a dataset deleted earlier must have left the
    // sequence first. A member that meanwhile points to another sequence keeps that pointer.
    for (CHXSDataset* pDataset : lstMembers)
        if (pDataset && pDataset->getSequenceDataset() == this)
            pDataset->setBelongsToSequence(nullptr);
    delete m_pDownloadInfo;
}

bool CHXSSequenceDataset::addDataset(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return false;
    // A sequence without identifier would break every lookup by identifier.
    if (pSequence->getSequenceID().isEmpty())
        return false;
    // Registering the same sequence twice succeeds without a second entry.
    if (!m_oSequencesList.contains(pSequence))
        m_oSequencesList.append(pSequence);
    return true;
}

bool CHXSSequenceDataset::removeDataset(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return false;
    return m_oSequencesList.removeAll(pSequence) > 0;
}

QList<CHXSSequenceDataset*> CHXSSequenceDataset::loadedSequences()
{
    return m_oSequencesList;
}

int CHXSSequenceDataset::getSequenceCount()
{
    return m_oSequencesList.count();
}

CHXSSequenceDataset* CHXSSequenceDataset::getSequenceDataset(unsigned int nIndex)
{
    // The index is unsigned, so one upper bound is enough: with 3 sequences, 0 to 2 are valid, and
    // a -1 passed in becomes a huge number and gives null.
    return nIndex < static_cast<unsigned int>(m_oSequencesList.count()) ? m_oSequencesList.at(static_cast<int>(nIndex))
                                                                         : nullptr;
}

CHXSSequenceDataset* CHXSSequenceDataset::getSequenceDataset(QString strID)
{
    const QString strWanted = strID.toLower();
    for (CHXSSequenceDataset* pSequence : qAsConst(m_oSequencesList))
        if (pSequence && pSequence->getSequenceID().toLower() == strWanted)
            return pSequence;
    return nullptr;
}

QStringList CHXSSequenceDataset::loadedSequenceList()
{
    QStringList lst;
    for (CHXSSequenceDataset* pSequence : qAsConst(m_oSequencesList))
        if (pSequence)
            lst.append(pSequence->getSequenceID());
    return lst;
}

bool CHXSSequenceDataset::addDataset(CHXSDataset* pDataset)
{
    if (!pDataset)
        return false;
    // Runs for an existing member too, so adding it again refreshes its folder path.
    m_mapFolders.insert(pDataset->getClickNumber(), pDataset->getFolderPath());
    if (!m_lstDatasets.contains(pDataset)) {
        m_lstDatasets.append(pDataset);
        updateSequenceType();
    }
    return true;
}

bool CHXSSequenceDataset::removeDataset(CHXSDataset* pDataset)
{
    if (!pDataset)
        return false;
    // The entry is found by the click number the dataset has now, so the number should be settled
    // before the dataset joins.
    m_mapFolders.remove(pDataset->getClickNumber());
    const bool bRemoved = m_lstDatasets.removeAll(pDataset) > 0;
    if (bRemoved)
        updateSequenceType();
    return bRemoved;
}

bool CHXSSequenceDataset::contains(CHXSDataset* pDataset) const
{
    return m_lstDatasets.contains(pDataset);
}

int CHXSSequenceDataset::findDataset(CHXSDataset* pDataset) const
{
    return m_lstDatasets.indexOf(pDataset);
}

CHXSDataset* CHXSSequenceDataset::getDataset(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_lstDatasets.count() ? m_lstDatasets.at(nIndex) : nullptr;
}

CHXSDataset* CHXSSequenceDataset::operator[](unsigned int nIndex) const
{
    return nIndex < static_cast<unsigned int>(m_lstDatasets.count()) ? m_lstDatasets.at(static_cast<int>(nIndex))
                                                                      : nullptr;
}

CHXSDataset* CHXSSequenceDataset::getDataset(QString strClickNumber) const
{
    const QString strWanted = strClickNumber.toLower();
    for (CHXSDataset* pDataset : m_lstDatasets)
        if (pDataset && pDataset->getClickNumber().toLower() == strWanted)
            return pDataset;
    return nullptr;
}

QString CHXSSequenceDataset::getSequenceID()
{
    return m_oSequenceInfo.getDatasetName();
}

void CHXSSequenceDataset::setDownloadInfo(const downloaded_save_data* pInfo)
{
    if (!pInfo) {
        delete m_pDownloadInfo;
        m_pDownloadInfo = nullptr;
        return;
    }
    // An existing record is overwritten in place, so a pointer from getDownloadInfo stays valid
    // until null is passed or the sequence is destroyed.
    if (!m_pDownloadInfo)
        m_pDownloadInfo = new downloaded_save_data;
    *m_pDownloadInfo = *pInfo;
}
