/*
 * Keeps the results of spectral analyses as a flat list of shared records, looked up by sequence
 * ID and ROI name. Lookups walk the list from the front and compare without regard to case.
 * Records are handed out as shared handles, so a caller's change is seen by the manager and by
 * other holders. Each removal first empties the record's arrays and then drops it from the list,
 * so a handle kept elsewhere stays valid but loses its data.
 */
#include "analysis/CSPIResultsManager.h"

namespace {

// Case is ignored, so "Roi 1" and "ROI 1" name the same record; a null string equals an empty one.
bool same(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

} // namespace

CSPIResultsManager::CSPIResultsManager() = default;

CSPIResultsManager::~CSPIResultsManager() = default;

// Returns the first match. On a miss without bCreate the result is a null record and *pIndex keeps
// its old value, so callers must test the record and not the index. A created record carries only
// its two names; the analysis sequence ID that the modified status depends on is left for the
// caller to fill.
CSPIResultsManager::Record CSPIResultsManager::getSpecInfoItem(const QString& strSequenceID, const QString& strROIName,
                                                               int* pIndex, bool bCreate)
{
    for (int i = 0; i < m_lstRecords.size(); ++i) {
        const Record& r = m_lstRecords[i];
        if (same(r->m_strSequenceID, strSequenceID) && same(r->m_strROIName, strROIName)) {
            if (pIndex)
                *pIndex = i;
            return r;
        }
    }
    if (!bCreate)
        return Record();
    Record r(new _tagSpectralInfo);
    r->m_strSequenceID = strSequenceID;
    r->m_strROIName = strROIName;
    addSpecInfoItem(r, pIndex);
    return r;
}

// Does not look for an existing record with the same names: a second one would be hidden from
// getSpecInfoItem by the first, yet still be returned by the queries for a whole sequence.
bool CSPIResultsManager::addSpecInfoItem(const Record& pRecord, int* pIndex)
{
    if (!pRecord)
        return false;
    // The size before appending is the new record's position: with 3 records it is 3.
    if (pIndex)
        *pIndex = m_lstRecords.size();
    m_lstRecords.append(pRecord);
    return true;
}

bool CSPIResultsManager::removeSpecInfoItem(const QString& strSequenceID, const QString& strROIName)
{
    int index = -1;
    Record r = getSpecInfoItem(strSequenceID, strROIName, &index, false);
    if (!r)
        return false;
    deleteStructureMembers(r.data());
    m_lstRecords.removeAt(index);
    return true;
}

// Empties the lists and arrays but leaves names, flags and single values; the structure itself
// lives until its last handle goes.
void CSPIResultsManager::deleteStructureMembers(_tagSpectralInfo* p)
{
    if (!p)
        return;
    p->m_vecPlotIntensities.clear();
    p->m_vecAverageRadiances.clear();
    p->m_lstFilterLabels.clear();
    p->m_vecPlotWavelengths.clear();
    p->m_vecGridWavelengths.clear();
    p->m_vecGridValues.clear();
    p->m_vecCentralWavelengths.clear();
    p->m_vecBandWidths.clear();
    p->m_vecAvgTransmissions.clear();
    p->m_lstFilterWavelengths.clear();
    p->m_lstClickNumbers.clear();
    p->m_vecCalibrationValues.clear();
    p->m_vecFluxDeviations.clear();
    p->m_vecKValues.clear();
    p->m_vecFitIntensities.clear();
    p->m_vecVerticalErrors.clear();
    p->m_vecFittedValues.clear();
    p->m_vecAttenuations.clear();
    p->m_vecHorizontalErrors.clear();
}

bool CSPIResultsManager::removeSpecInfoItemsForSeqId(const QString& strSequenceID)
{
    bool bRemoved = false;
    // Runs backwards because removeAt shifts the later records down: with matches at 1 and 2,
    // removing 2 first leaves 1 in place, whereas a forward loop would skip the second match.
    for (int i = m_lstRecords.size() - 1; i >= 0; --i) {
        if (same(m_lstRecords[i]->m_strSequenceID, strSequenceID)) {
            deleteStructureMembers(m_lstRecords[i].data());
            m_lstRecords.removeAt(i);
            bRemoved = true;
        }
    }
    return bRemoved;
}

QList<CSPIResultsManager::Record> CSPIResultsManager::getSpecInfoItemsForSeqId(const QString& strSequenceID) const
{
    QList<Record> out;
    for (const Record& r : m_lstRecords)
        if (same(r->m_strSequenceID, strSequenceID))
            out.append(r);
    return out;
}

// Appends to the caller's lists without clearing them and returns the number added: 2 entries
// present and 3 matches give a list of 5 and a result of 3. Both lists grow in step, so they stay
// parallel if they start at equal length.
int CSPIResultsManager::getSpectralResultsForSeqId(const QString& strSequenceID, QList<_tagSROISpectralResults>* pResults,
                                                   QList<_tagsROIProperties>* pProperties) const
{
    if (!pResults)
        return 0;
    int n = 0;
    for (const Record& r : m_lstRecords) {
        if (!same(r->m_strSequenceID, strSequenceID))
            continue;
        _tagSROISpectralResults s;
        s.m_strSequenceID = r->m_strSequenceID;
        s.m_strROI = r->m_strROIName;
        s.m_dTotalFlux = r->m_dTotalFlux;
        s.m_dFluxStdDev = r->m_dFluxStdDev;
        s.m_dAverageDepth = r->m_dAverageDepth;
        s.m_dDepthStdDev = r->m_dDepthStdDev;
        pResults->append(s);
        if (pProperties)
            pProperties->append(r->m_sROIProperties);
        ++n;
    }
    return n;
}

// Marks first and removes in a second pass, so the list is not altered while it is being walked. A
// null pRemaining means that no ROI is left, and all records of that analysis sequence and image
// go. A null pClickNumber matches only records whose active image is empty.
void CSPIResultsManager::updateSpectralInfoOnRoiDelete(QString strSequenceID, const QStringList* pRemaining,
                                                       const QString* pClickNumber)
{
    const QString strClick = pClickNumber ? *pClickNumber : QString();
    for (const Record& r : qAsConst(m_lstRecords)) {
        // Cleared for every record, also those skipped below, so that a mark from an earlier call
        // cannot remove anything.
        r->m_bRemovalMark = false;
        if (!same(r->m_strAnalysisSequenceID, strSequenceID) || !same(r->m_strActiveImage, strClick))
            continue;
        // The run files the ROI's name as the label of the record's ROI properties (it is also
        // what saving selects by): a record whose ROI is still there stays.
        bool bListed = false;
        if (pRemaining)
            for (const QString& name : *pRemaining)
                bListed = bListed || same(name, r->m_sROIProperties.m_strLabel);
        r->m_bRemovalMark = !bListed;
    }
    for (int i = m_lstRecords.size() - 1; i >= 0; --i) {
        if (m_lstRecords[i]->m_bRemovalMark) {
            deleteStructureMembers(m_lstRecords[i].data());
            m_lstRecords.removeAt(i);
        }
    }
}

// A record counts only if it is filed under the sequence and was also analysed from it; one with a
// different analysis sequence ID is passed over.
bool CSPIResultsManager::getModifiedStatus(const QString& strSequenceID) const
{
    for (const Record& r : m_lstRecords)
        if (same(r->m_strSequenceID, strSequenceID) && same(r->m_strAnalysisSequenceID, strSequenceID) && r->m_bModified)
            return true;
    return false;
}

// Uses the same filter as getModifiedStatus, so clearing the flag here makes that method return
// false. Setting it has no effect when no record matches.
void CSPIResultsManager::setModifiedStatus(const QString& strSequenceID, bool bModified)
{
    for (const Record& r : qAsConst(m_lstRecords))
        if (same(r->m_strSequenceID, strSequenceID) && same(r->m_strAnalysisSequenceID, strSequenceID))
            r->m_bModified = bModified;
}
