#pragma once
/// \brief The preset values a user keeps for one label key, in order.
///
/// Values are written as a values line: each value followed by ';' (the last one too). There is
/// no escaping, so a value that holds ';' reads back as two values.

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QString>
#include <QStringList>

class HXFORMATS_EXPORT CPLPreferenceKey {
public:
    CPLPreferenceKey();
    /// A copy of the other key's values (none for a null pointer).
    explicit CPLPreferenceKey(CPLPreferenceKey* pOther);
    virtual ~CPLPreferenceKey();

    CPLPreferenceKey(const CPLPreferenceKey&) = default;
    CPLPreferenceKey& operator=(const CPLPreferenceKey&) = default;
    CPLPreferenceKey& operator=(CPLPreferenceKey* pOther);

    ESTATUS addValue(QString strValue);
    ESTATUS deleteValue(QString strValue);
    void clearValues();
    /// Hands out the key's own list of values; it stays the key's.
    ESTATUS getCompleteData(QStringList** pplstValues);
    ESTATUS getValue(unsigned int nIndex, QString* pstrValue);
    ESTATUS setValue(QString strValue, unsigned int nIndex);
    QString operator[](unsigned int nIndex);
    ESTATUS getCount(int* pnCount);
    ESTATUS moveUp(unsigned int nIndex);
    ESTATUS moveDown(unsigned int nIndex);
    ESTATUS getSaveBuffer(QString* pstrLine);
    /// Replaces the values by those of a values line; text after the last ';' is not read.
    void loadData(QString strLine);

private:
    QStringList m_lstValues;
};
