/*
 * Holds one heap-allocated key object per label position and moves their values between memory and
 * a text block. Labels are not stored here: loading and saving take them from the caller and pair
 * them with the keys by position, so both calls need the same label order. Copies are deep,
 * because each list deletes its own keys. The stored size follows the vector and bounds every
 * position check.
 */
#include "hxformats/records/PLPreferenceKeyList.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLLabelDataSet.h"
#include "hxformats/records/PLPreferenceKey.h"
#include "hxformats/util/PLUtility.h"

#include <QFile>
#include <QtGlobal>

#include <new>

CPLPreferenceKeyList::CPLPreferenceKeyList(int nSize)
{
    try {
        // A negative size reserves nothing and skips the loop, giving an empty list.
        m_vecKeys.reserve(qMax(nSize, 0));
        for (int i = 0; i < nSize; ++i)
            m_vecKeys.append(new CPLPreferenceKey());
    } catch (const std::bad_alloc&) {
        qCritical("Unable To Allocate Memory for Operation ");
    }
    // The size is taken from the keys really created, so after a failed allocation the position
    // checks still match the vector.
    m_nSize = m_vecKeys.size();
}

CPLPreferenceKeyList::CPLPreferenceKeyList(CPLPreferenceKeyList* pOther)
{
    if (pOther)
        copyFrom(*pOther);
}

CPLPreferenceKeyList::CPLPreferenceKeyList(const CPLPreferenceKeyList& other)
{
    copyFrom(other);
}

CPLPreferenceKeyList& CPLPreferenceKeyList::operator=(const CPLPreferenceKeyList& other)
{
    // Without this test, self-assignment would delete the very keys that copyFrom is about to
    // read.
    if (&other != this) {
        clearKeys();
        copyFrom(other);
    }
    return *this;
}

CPLPreferenceKeyList& CPLPreferenceKeyList::operator=(CPLPreferenceKeyList* pOther)
{
    // A null pointer leaves the list as it is, whereas assigning null to a single key empties that
    // key.
    if (pOther)
        *this = *pOther;
    return *this;
}

CPLPreferenceKeyList::~CPLPreferenceKeyList()
{
    clearKeys();
}

void CPLPreferenceKeyList::copyFrom(const CPLPreferenceKeyList& other)
{
    // Appends to whatever is present, so the list must be empty when this is called; the
    // constructors start that way and the assignment clears first.
    for (CPLPreferenceKey* key : other.m_vecKeys)
        m_vecKeys.append(new CPLPreferenceKey(key));
    m_nSize = m_vecKeys.size();
}

void CPLPreferenceKeyList::clearKeys()
{
    for (int i = m_vecKeys.size() - 1; i >= 0; --i)
        delete m_vecKeys.at(i);
    m_vecKeys.clear();
    m_nSize = 0;
}

CPLPreferenceKey* CPLPreferenceKeyList::operator[](int nPosition)
{
    if (nPosition < 0 || nPosition >= m_nSize)
        return nullptr;
    return m_vecKeys.at(nPosition);
}

ESTATUS CPLPreferenceKeyList::getKey(int nPosition, CPLPreferenceKey** ppKey)
{
    if (!ppKey || nPosition < 0 || nPosition >= m_nSize)
        return HXS_INVALID_INPUT;
    *ppKey = m_vecKeys.at(nPosition);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceKeyList::setKey(int nPosition, CPLPreferenceKey* pKey)
{
    if (!pKey || nPosition < 0 || nPosition >= m_nSize)
        return HXS_INVALID_INPUT;
    // Setting the key that is already there must not delete it, or the list would keep a dangling
    // pointer.
    if (m_vecKeys.at(nPosition) != pKey)
        delete m_vecKeys.at(nPosition);
    m_vecKeys[nPosition] = pKey;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceKeyList::loadData(QString strBlock, QStringList* plstLabelKeys)
{
    if (!plstLabelKeys)
        return HXS_INVALID_ARGUMENT;
    // Stops at the shorter of the two lists; keys without a label keep their values.
    for (int i = 0; i < m_nSize && i < plstLabelKeys->size(); ++i) {
        const int match = strBlock.indexOf(plstLabelKeys->at(i) + QLatin1Char(':'));
        // A label that is absent, or has nothing after its colon, leaves the key at that position
        // untouched, so loading does not reset old values.
        if (match < 0)
            continue;
        const int colon = strBlock.indexOf(QLatin1Char(':'), match);
        const int lf = strBlock.indexOf(QLatin1Char('\n'), match);
        // For "User:\tann;bob;\n" the colon is at 4 and the line end at 14, so 9 characters from
        // index 5 are taken and trimmed to "ann;bob;". On a last line without a line end, length
        // -1 takes the rest of the block.
        const QString values = strBlock.mid(colon + 1, lf < 0 ? -1 : lf - colon - 1).trimmed();
        if (values.isEmpty())
            continue;
        auto* key = new CPLPreferenceKey();
        key->loadData(values);
        // The index is within the list here, so setKey accepts the new key, deletes the old one
        // and takes ownership.
        setKey(i, key);
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceKeyList::saveData(CPLLabelDataSet* pLabelSet, QString* pstrBlock)
{
    if (!pLabelSet || !pstrBlock)
        return HXS_INVALID_ARGUMENT;
    QStringList labels;
    ESTATUS status = pLabelSet->getLabelData(&labels);
    if (status != HXS_NO_PROBLEM)
        return status;
    QString name;
    status = pLabelSet->getLabelName(&name);
    if (status != HXS_NO_PROBLEM)
        return status;
    QString block = PLConstants::SECTIONKEY_PREFIX + PLConstants::USERLABELSET_SECTION_KEY + QLatin1String(":\t")
                    + updateLabelSetName(name) + PLConstants::STR_NEWLINE;
    for (int i = 0; i < m_nSize; ++i) {
        QString values;
        m_vecKeys.at(i)->getSaveBuffer(&values);
        // A key beyond the last label is written with an empty label; labels beyond the last key
        // are not written.
        block += (i < labels.size() ? labels.at(i) : QString()) + QLatin1String(":\t") + values
                 + PLConstants::STR_NEWLINE;
    }
    block += PLConstants::STR_NEWLINE;
    *pstrBlock = block;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceKeyList::saveData(QFile& file, CPLLabelDataSet* pLabelSet)
{
    if (!pLabelSet)
        return HXS_INVALID_ARGUMENT;
    QString block;
    const ESTATUS status = saveData(pLabelSet, &block);
    if (status != HXS_NO_PROBLEM)
        return status;
    // Latin-1 gives one byte per character unit, which is why the byte count written can be
    // compared with the text length. Characters outside Latin-1 are not preserved.
    const QByteArray bytes = block.toLatin1();
    // The caller opens the file. A failed write returns -1, which also falls below the length.
    if (!file.isOpen() || file.write(bytes) < qint64(block.size()))
        return HXS_UNKNOWN_ERROR;
    return HXS_NO_PROBLEM;
}
