#pragma once
/// \brief The preset values of every label key of one label set, as kept in a preference file.
///
/// One CPLPreferenceKey per position of the label set, in the set's key order. The list owns its
/// keys: it deletes them when destroyed and when a key is replaced. It reads and writes them as a
/// "User Label Name Set" block of the user's preference file.

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QString>
#include <QStringList>
#include <QVector>

class CPLLabelDataSet;
class CPLPreferenceKey;
class QFile;

class HXFORMATS_EXPORT CPLPreferenceKeyList {
public:
    /// \a nSize positions, each holding a new key without values.
    explicit CPLPreferenceKeyList(int nSize);
    /// The other list's size, each position holding a copy of the other list's key.
    explicit CPLPreferenceKeyList(CPLPreferenceKeyList* pOther);
    CPLPreferenceKeyList(const CPLPreferenceKeyList& other);
    CPLPreferenceKeyList& operator=(const CPLPreferenceKeyList& other);
    CPLPreferenceKeyList& operator=(CPLPreferenceKeyList* pOther);
    virtual ~CPLPreferenceKeyList();

    /// The key at \a nPosition (owned by the list), or null outside the list.
    CPLPreferenceKey* operator[](int nPosition);
    ESTATUS getKey(int nPosition, CPLPreferenceKey** ppKey);
    /// Puts \a pKey at \a nPosition, deleting the key there; the list takes ownership.
    ESTATUS setKey(int nPosition, CPLPreferenceKey* pKey);
    /// Reads the values of each label key from a label-set block (the text after its head line).
    ESTATUS loadData(QString strBlock, QStringList* plstLabelKeys);
    ESTATUS saveData(CPLLabelDataSet* pLabelSet, QString* pstrBlock);
    ESTATUS saveData(QFile& file, CPLLabelDataSet* pLabelSet);

private:
    void copyFrom(const CPLPreferenceKeyList& other);
    void clearKeys();

    QVector<CPLPreferenceKey*> m_vecKeys;
    int m_nSize = 0;
};
