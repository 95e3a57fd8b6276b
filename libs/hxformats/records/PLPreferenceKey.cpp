/*
 * Keeps an ordered list of text values and converts it to and from one line in which every value
 * ends with ';'. Edits touch the list in memory only; getSaveBuffer builds the line and loadData
 * replaces the whole list from one. Positions count from 0.
 */
#include "hxformats/records/PLPreferenceKey.h"

CPLPreferenceKey::CPLPreferenceKey() = default;

CPLPreferenceKey::CPLPreferenceKey(CPLPreferenceKey* pOther)
{
    if (pOther)
        m_lstValues = pOther->m_lstValues;
}

CPLPreferenceKey::~CPLPreferenceKey() = default;

CPLPreferenceKey& CPLPreferenceKey::operator=(CPLPreferenceKey* pOther)
{
    // A null pointer empties this key; it does not leave the old values in place.
    m_lstValues = pOther ? pOther->m_lstValues : QStringList();
    return *this;
}

ESTATUS CPLPreferenceKey::addValue(QString strValue)
{
    // Only an empty value is refused; a value already in the list is added again.
    if (strValue.isEmpty())
        return HXS_INVALID_INPUT;
    m_lstValues.append(strValue);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceKey::deleteValue(QString strValue)
{
    // Removes every value equal to the text, letter case included, and reports an error when none
    // was.
    return m_lstValues.removeAll(strValue) > 0 ? HXS_NO_PROBLEM : HXS_INVALID_INPUT;
}

void CPLPreferenceKey::clearValues()
{
    m_lstValues.clear();
}

ESTATUS CPLPreferenceKey::getCompleteData(QStringList** pplstValues)
{
    // The pointer handed out is to the live list, so changes made through it skip the checks of
    // addValue and it must not outlive the key.
    if (!pplstValues)
        return HXS_INVALID_POINTER;
    *pplstValues = &m_lstValues;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceKey::getValue(unsigned int nIndex, QString* pstrValue)
{
    if (!pstrValue || nIndex >= unsigned(m_lstValues.size()))
        return HXS_INVALID_INPUT;
    *pstrValue = m_lstValues.at(int(nIndex));
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceKey::setValue(QString strValue, unsigned int nIndex)
{
    if (nIndex >= unsigned(m_lstValues.size()))
        return HXS_INVALID_INPUT;
    // An empty text is accepted here, unlike in addValue.
    m_lstValues[int(nIndex)] = strValue;
    return HXS_NO_PROBLEM;
}

QString CPLPreferenceKey::operator[](unsigned int nIndex)
{
    if (nIndex >= unsigned(m_lstValues.size()))
        return QString();
    return m_lstValues.at(int(nIndex));
}

ESTATUS CPLPreferenceKey::getCount(int* pnCount)
{
    if (!pnCount)
        return HXS_INVALID_POINTER;
    *pnCount = m_lstValues.size();
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceKey::moveUp(unsigned int nIndex)
{
    if (nIndex == 0 || nIndex >= unsigned(m_lstValues.size()))
        return HXS_INVALID_INPUT;
    m_lstValues.swapItemsAt(int(nIndex), int(nIndex) - 1);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceKey::moveDown(unsigned int nIndex)
{
    // The empty test has to come first: size() - 1 would be -1, which as unsigned is a huge bound
    // that lets an index through. With 3 values, index 2 is refused because nothing follows it.
    if (m_lstValues.isEmpty() || nIndex >= unsigned(m_lstValues.size() - 1))
        return HXS_INVALID_INPUT;
    m_lstValues.swapItemsAt(int(nIndex), int(nIndex) + 1);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceKey::getSaveBuffer(QString* pstrLine)
{
    if (!pstrLine)
        return HXS_INVALID_POINTER;
    QString line;
    for (const QString& value : qAsConst(m_lstValues))
        line += value + QLatin1Char(';');
    *pstrLine = line;
    return HXS_NO_PROBLEM;
}

void CPLPreferenceKey::loadData(QString strLine)
{
    m_lstValues.clear();
    // "a;b;" splits into "a", "b" and an empty part, and dropping the last leaves the two values.
    // An empty line splits into one empty part, so there is always something to remove.
    QStringList parts = strLine.split(QLatin1Char(';'));
    parts.removeLast(); // whatever follows the last ';'
    m_lstValues = parts;
}
