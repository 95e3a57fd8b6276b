#pragma once
/// \brief The browse entries filed under one user label set.
///
/// A browse label set owns the entries (acquisitions and sequences) whose records name its label
/// set, in the order in which they were filed; it borrows the label set itself from the registry
/// of its browse manager, which owns both.

#include "hxformats/common/HXSTypes.h"

#include <QList>

class CPLBrowseInfo;
class CPLLabelDataSet;

class CPLBrowseLabelSet {
public:
    explicit CPLBrowseLabelSet(CPLLabelDataSet* pLabelSet);
    virtual ~CPLBrowseLabelSet();

    CPLBrowseLabelSet(const CPLBrowseLabelSet&) = delete;
    CPLBrowseLabelSet& operator=(const CPLBrowseLabelSet&) = delete;

    /// Appends the entry and takes it over; 16 for a null entry.
    ESTATUS addBrowseData(CPLBrowseInfo* pInfo);
    /// Takes this very entry out and destroys it: 27 when it was held, 28 when not (or when its
    /// path names no record), 48 for an entry of another kind.
    ESTATUS removeBrowseData(CPLBrowseInfo* pInfo);
    /// The entry at \a nIndex; null outside the list.
    CPLBrowseInfo* operator[](int nIndex);
    int getCount() const;
    CPLLabelDataSet* getLabelSet() const;
    /// Whether this very entry is held.
    bool contains(const CPLBrowseInfo* pInfo) const;

private:
    QList<CPLBrowseInfo*> m_oBrowseInfoList;
    CPLLabelDataSet* m_pLabelSet;
};
