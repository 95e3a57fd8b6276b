/*
 * Keeps the entries of one label set as a list of owned pointers in filing order. Entries are
 * destroyed by removeBrowseData or with the whole set, after which pointers held elsewhere, such
 * as in a posted browse event, no longer point to an entry.
 */
#include "browse/model/PLBrowseLabelSet.h"

#include "hxformats/records/PLBrowseInfo.h"

#include <QDebug>

CPLBrowseLabelSet::CPLBrowseLabelSet(CPLLabelDataSet* pLabelSet)
    : m_pLabelSet(pLabelSet)
{
    Q_ASSERT_X(pLabelSet != nullptr, "CPLBrowseLabelSet", "pLabelSet != NULL");
}

CPLBrowseLabelSet::~CPLBrowseLabelSet()
{
    qDeleteAll(m_oBrowseInfoList);
    m_oBrowseInfoList.clear();
}

ESTATUS CPLBrowseLabelSet::addBrowseData(CPLBrowseInfo* pInfo)
{
    if (!pInfo)
        return HXS_INVALID_POINTER;
    // Duplicates are not looked for: an entry must be added once, since the destructor deletes
    // each pointer in the list.
    m_oBrowseInfoList.append(pInfo);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLBrowseLabelSet::removeBrowseData(CPLBrowseInfo* pInfo)
{
    int nType = 0;
    // The entry is asked for its type and path before the list is searched, so the pointer must
    // still be alive.
    if (!pInfo || pInfo->getType(&nType) != 0 || (nType != 1 && nType != 2)) {
        qDebug() << "removeBrowseData Failed";
        return HXS_INVALID_INPUT;
    }
    const QString strPath = pInfo->getDatasetPath();
    if (!strPath.endsWith(QLatin1String("SequenceInfo.txt")) && !strPath.endsWith(QLatin1String("ClickInfo.txt"))
        && !strPath.endsWith(QLatin1String(".dcm"), Qt::CaseInsensitive))
        return HXS_MATCH_NOT_FOUND;
    // Two rows may name the same record in different letter case (two folders here): the entry
    // taken out is the caller's very object, never another row's.
    const int nIndex = m_oBrowseInfoList.indexOf(pInfo);
    if (nIndex < 0)
        return HXS_MATCH_NOT_FOUND;
    delete m_oBrowseInfoList.takeAt(nIndex);
    return HXS_MATCH_FOUND;
}

CPLBrowseInfo* CPLBrowseLabelSet::operator[](int nIndex)
{
    if (nIndex < 0 || nIndex >= m_oBrowseInfoList.size())
        return nullptr;
    return m_oBrowseInfoList.at(nIndex);
}

int CPLBrowseLabelSet::getCount() const
{
    return m_oBrowseInfoList.size();
}

CPLLabelDataSet* CPLBrowseLabelSet::getLabelSet() const
{
    return m_pLabelSet;
}

bool CPLBrowseLabelSet::contains(const CPLBrowseInfo* pInfo) const
{
    // The cast only matches the list's element type; addresses are compared and the entry is not
    // read.
    return m_oBrowseInfoList.contains(const_cast<CPLBrowseInfo*>(pInfo));
}
