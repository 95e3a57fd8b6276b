#pragma once
/// \brief A user label set: a name and the ordered label keys with which users describe an
/// acquisition ("User", "Group", "Experiment", ...).
///
/// Records and preference files carry a label set as a "User Label Name Set" block: a head line
/// naming the set, then one line per key. Only the keys and their order matter here; what follows
/// a key's colon is not kept. A set belongs to whoever created it.

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QString>
#include <QStringList>

class HXFORMATS_EXPORT CPLLabelDataSet {
public:
    CPLLabelDataSet();
    explicit CPLLabelDataSet(QString strName);
    virtual ~CPLLabelDataSet();

    /// Reads a block and appends its keys; a set without a name takes it from the head line.
    ESTATUS loadData(QString strBlock);
    /// Reads the name from a head line: 0, 20 (malformed) or 49 (not a label-set head line).
    ESTATUS loadLabelName(QString strLine);
    ESTATUS getLabelName(QString* pstrName);
    ESTATUS setLabelName(QString strName);
    ESTATUS getLabelData(QStringList* plstKeys);
    void setLabelData(QStringList lstKeys);
    int getCount();
    /// The key at \a nIndex, or a null text outside the keys.
    QString operator[](int nIndex);

private:
    QString m_strName;
    QStringList m_lstKeys;
};
