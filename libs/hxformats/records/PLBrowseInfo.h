#pragma once
/// \brief The base of the entries of the dataset browse list: a kind and a label-set name.
///
/// The browser derives its acquisition entry (kind 2) and its sequence entry (kind 1) from this
/// class and asks every entry for its kind to tell them apart. The label-set name is set by the
/// derived entries to the set that the browsed record's label section names.

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QString>

class HXFORMATS_EXPORT CPLBrowseInfo {
public:
    /// An entry of the given kind (1 sequence, 2 acquisition), stored without a check.
    explicit CPLBrowseInfo(int nType);
    virtual ~CPLBrowseInfo();

    virtual QString getDatasetPath() = 0;
    virtual QString getDatasetName() = 0;

    ESTATUS getType(int* pnType);
    /// Accepts 1 or 2; any other kind gives 19 and leaves the kind.
    ESTATUS setType(int nType);
    QString getLabelSetName() const { return m_strLabelSetName; }

protected:
    int m_iType;
    QString m_strLabelSetName;
};
