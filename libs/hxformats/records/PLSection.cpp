/*
 * Parses a section body into ordered entries, serves and edits them by key or by position, and
 * writes them back as text. Three containers work together: a map from lower-case key to stored
 * value, a list with every entry's key in file order, and an index from pair number to place in
 * that list, which skips comments. New entries go through appendEntry, which keeps the three in
 * step. Two free functions at the end cut raw buffers into lines and sections.
 */
#include "hxformats/records/PLSection.h"

#include "hxformats/constants/PLConstants.h"
#include "records/PLSectionSupport_p.h"

#include <cstdlib>
#include <cstring>

using hxformats::detail::commentFree;

CPLSection::CPLSection() = default;

CPLSection::CPLSection(QString strKey, QString strName)
    : m_strSectionKey(std::move(strKey))
    , m_strSectionName(std::move(strName))
{
}

CPLSection::CPLSection(const CPLSection& other) = default;

CPLSection& CPLSection::operator=(const CPLSection& other) = default;

CPLSection::~CPLSection() = default;

void CPLSection::appendEntry(const QString& strKey, const QString& strValue, bool bPair)
{
    // The map key is lower-case for case-blind lookup, while the order list keeps the spelling for
    // writing. A key loaded twice holds two places in the list but one value in the map, the later
    // one.
    m_mapValues.insert(strKey.toLower(), strValue);
    m_lstKeyOrder.append(strKey);
    // The entry must already be in the order list, as its place is size() - 1. For a pair, a
    // comment and a pair, the index becomes 0 to 0 and 1 to 2.
    if (bPair)
        m_mapPairIndex.insert(m_mapPairIndex.size(), m_lstKeyOrder.size() - 1);
    m_nEntryCount = m_lstKeyOrder.size();
}

void CPLSection::loadSectionData(QString strBody)
{
    const QString text = strBody.trimmed();
    if (!text.isEmpty()) {
        // Comment keys are numbered from the comments already held (none for a new section), so
        // that a second body never overwrites the comments of the first.
        int nComment = m_nEntryCount - m_mapPairIndex.size();
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const int colon = line.indexOf(QLatin1Char(':'));
            const int hash = line.indexOf(QLatin1Char('#'));
            const QString trimmed = line.trimmed();
            // A line is a pair only if a colon comes before any '#'. "Power: 5 # a:b" gives the
            // key "Power" with the value "5 # a:b", while "# note: x" is a comment.
            if (colon >= 0 && (hash < 0 || hash > colon)) {
                // The colon is searched again because trimming may have shifted it. Only the first
                // one separates, so "Time: 10:30" keeps "10:30" as its value.
                const int c = trimmed.indexOf(QLatin1Char(':'));
                appendEntry(trimmed.left(c).trimmed(), trimmed.mid(c + 1).trimmed(), true);
            } else {
                // A line without a colon is kept as a comment and gets a leading '#' if it lacks
                // one. An inner blank line becomes an empty comment, so it is still there when the
                // section is saved.
                QString comment = trimmed;
                if (!comment.isEmpty() && !comment.startsWith(QLatin1Char('#')))
                    comment.prepend(QLatin1Char('#'));
                appendEntry(PLConstants::COMMENTLINE_KEY + QString::number(nComment++), comment, false);
            }
        }
    }
    m_nLineCount = m_lstKeyOrder.size();
}

void CPLSection::saveSectionData(QString& strOut)
{
    QString text = PLConstants::SECTIONKEY_PREFIX + m_strSectionKey + QLatin1String(":\t");
    if (!m_strSectionName.isEmpty())
        text += m_strSectionName;
    text += PLConstants::STR_NEWLINE;
    // The line count limits what is written, so code that appends entries has to update it
    // afterwards, as loadSectionData and addKeyValue do.
    const int lines = qMin(m_nLineCount, m_lstKeyOrder.size());
    for (int i = 0; i < lines; ++i) {
        const QString& key = m_lstKeyOrder.at(i);
        // The stored value is used, not the comment-free one, so trailing '#' comments survive a
        // load and save.
        const QString value = m_mapValues.value(key.toLower());
        if (key.contains(PLConstants::COMMENTLINE_KEY, Qt::CaseInsensitive))
            text += value;
        else
            text += key + QLatin1String(":\t") + value;
        text += QLatin1Char('\n');
    }
    text += QLatin1Char('\n');
    strOut = text;
}

ESTATUS CPLSection::getSectionKey(QString* pstrKey)
{
    if (!pstrKey)
        return HXS_UNKNOWN_ERROR;
    *pstrKey = m_strSectionKey;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::setSectionKey(QString strKey)
{
    // Only a null text is refused; an empty key is accepted.
    if (strKey.isNull())
        return HXS_UNKNOWN_ERROR;
    m_strSectionKey = strKey;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::getSectionName(QString* pstrName, bool bRaw)
{
    if (!pstrName)
        return HXS_UNKNOWN_ERROR;
    // "Left view # old" gives "Left view" unless the raw name is asked for.
    const int hash = m_strSectionName.indexOf(QLatin1Char('#'));
    *pstrName = (bRaw || hash < 0) ? m_strSectionName : m_strSectionName.left(hash).trimmed();
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::setSectionName(QString strName)
{
    m_strSectionName = strName;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::addKeyValue(QString strKey, QString strValue)
{
    if (strKey.isEmpty())
        return HXS_INVALID_ARGUMENT;
    const QString lower = strKey.toLower();
    auto it = m_mapValues.find(lower);
    // A key already present keeps its place and spelling, but its whole stored value is replaced,
    // including any '#' comment. setValue is the call that keeps the comment.
    if (it != m_mapValues.end()) {
        *it = strValue;
        return HXS_NO_PROBLEM;
    }
    appendEntry(strKey, strValue, true);
    // Without this the new entry could be looked up but would be left out by saveSectionData.
    m_nLineCount = m_lstKeyOrder.size();
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::getValue(QString strKey, QString* pstrValue)
{
    // An empty key gets the same status as a null pointer. On any failure the caller's text is
    // left unchanged.
    if (!pstrValue || strKey.isEmpty())
        return HXS_INVALID_POINTER;
    auto it = m_mapValues.constFind(strKey.toLower());
    if (it == m_mapValues.constEnd())
        return HXS_ID_NOT_FOUND;
    *pstrValue = commentFree(*it);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::getRawValue(QString strKey, QString* pstrValue)
{
    if (!pstrValue)
        return HXS_INVALID_POINTER;
    auto it = m_mapValues.constFind(strKey.toLower());
    if (it == m_mapValues.constEnd())
        return HXS_ID_NOT_FOUND;
    *pstrValue = *it;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::setValue(QString strKey, QString strValue)
{
    auto it = m_mapValues.find(strKey.toLower());
    if (it == m_mapValues.end())
        return HXS_ID_NOT_FOUND;
    // With "5 # mm" stored, setting "7" gives "7", a tab and "# mm". A new value that has its own
    // '#' replaces everything.
    const int oldHash = it->indexOf(QLatin1Char('#'));
    if (!strValue.contains(QLatin1Char('#')) && oldHash >= 0)
        *it = strValue + QLatin1Char('\t') + it->mid(oldHash);
    else
        *it = strValue;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::setRawValue(QString strKey, QString strValue)
{
    auto it = m_mapValues.find(strKey.toLower());
    if (it == m_mapValues.end())
        return HXS_ID_NOT_FOUND;
    *it = strValue;
    return HXS_NO_PROBLEM;
}

namespace {

// Reads the comment-free value and hands it to a conversion; the result is stored only on success.
template <typename T, typename Convert>
ESTATUS readTyped(CPLSection& section, const QString& key, T* pValue, Convert convert)
{
    if (!pValue)
        return HXS_INVALID_POINTER;
    QString text;
    const ESTATUS status = section.getValue(key, &text);
    // The status only tells whether the key was found. The integer conversions give 0 for text
    // that does not parse or does not fit, so "1.5" read as int yields 0 with HXS_NO_PROBLEM.
    if (status == HXS_NO_PROBLEM)
        *pValue = convert(text);
    return status;
}

} // namespace

ESTATUS CPLSection::getValue(QString strKey, int* pValue)
{
    return readTyped(*this, strKey, pValue, [](const QString& t) { return t.toInt(nullptr, 10); });
}

ESTATUS CPLSection::getValue(QString strKey, long* pValue)
{
    return readTyped(*this, strKey, pValue, [](const QString& t) { return t.toLong(nullptr, 10); });
}

ESTATUS CPLSection::getValue(QString strKey, short* pValue)
{
    return readTyped(*this, strKey, pValue, [](const QString& t) { return t.toShort(nullptr, 10); });
}

ESTATUS CPLSection::getValue(QString strKey, float* pValue)
{
    return readTyped(*this, strKey, pValue, hxformats::detail::floatOrZero);
}

ESTATUS CPLSection::getValue(QString strKey, double* pValue)
{
    return readTyped(*this, strKey, pValue, hxformats::detail::doubleOrZero);
}

ESTATUS CPLSection::setValue(QString strKey, int value)
{
    // The numeric setters format the number and call the text version, so they too need the key to
    // be present and keep its comment.
    return setValue(strKey, QString::asprintf("%d", value));
}

ESTATUS CPLSection::setValue(QString strKey, long value)
{
    return setValue(strKey, QString::asprintf("%ld", value));
}

ESTATUS CPLSection::setValue(QString strKey, short value)
{
    return setValue(strKey, QString::asprintf("%d", int(value)));
}

ESTATUS CPLSection::setValue(QString strKey, float value)
{
    // Six decimals are written: 2.5 becomes "2.500000", and 0.0000001 becomes "0.000000" and is
    // lost.
    return setValue(strKey, QString::asprintf("%f", double(value)));
}

ESTATUS CPLSection::setValue(QString strKey, double value)
{
    return setValue(strKey, QString::asprintf("%lf", value));
}

QString CPLSection::operator[](QString strKey)
{
    QString value;
    // A missing key and a failed read look alike here; use getValue when the difference matters.
    return getValue(strKey, &value) == HXS_NO_PROBLEM ? value : QString();
}

bool CPLSection::isKeyPresent(QString strKey)
{
    return m_mapValues.contains(strKey.toLower());
}

ESTATUS CPLSection::getQRTAngle(double* pdAngle)
{
    // The older key is read only when the first is absent. If both are missing, the status is
    // HXS_ID_NOT_FOUND and the angle is not changed.
    const QString key = isKeyPresent(PLConstants::MOUSE_SPINNER_ANGLE) ? PLConstants::MOUSE_SPINNER_ANGLE
                                                                       : QStringLiteral("Vexa Angle");
    return getValue(key, pdAngle);
}

int CPLSection::count()
{
    return m_mapPairIndex.size();
}

ESTATUS CPLSection::getKeyValuePairCount(int* pnCount)
{
    if (!pnCount)
        return HXS_INVALID_POINTER;
    *pnCount = count();
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::getKey(int nIndex, QString* pstrKey)
{
    if (!pstrKey)
        return HXS_INVALID_POINTER;
    if (nIndex < 0 || nIndex >= count())
        return HXS_UNKNOWN_ERROR;
    *pstrKey = m_lstKeyOrder.at(m_mapPairIndex.value(nIndex));
    return HXS_NO_PROBLEM;
}

QString CPLSection::pairValue(int nIndex) const
{
    // The caller must check the range first: for an unknown pair number the index lookup yields 0,
    // which would point at the first entry.
    return m_mapValues.value(m_lstKeyOrder.at(m_mapPairIndex.value(nIndex)).toLower());
}

QString CPLSection::operator[](int nIndex)
{
    if (nIndex < 0 || nIndex >= count())
        return QString();
    return commentFree(pairValue(nIndex));
}

ESTATUS CPLSection::getKeyList(QStringList* plstKeys)
{
    if (!plstKeys)
        return HXS_INVALID_POINTER;
    QStringList keys;
    keys.reserve(count());
    for (int i = 0; i < count(); ++i)
        keys.append(m_lstKeyOrder.at(m_mapPairIndex.value(i)));
    *plstKeys = keys;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::getValueList(QStringList* plstValues)
{
    if (!plstValues)
        return HXS_INVALID_POINTER;
    QStringList values;
    values.reserve(count());
    for (int i = 0; i < count(); ++i)
        values.append(commentFree(pairValue(i)));
    *plstValues = values;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::getRawValueList(QStringList* plstValues)
{
    if (!plstValues)
        return HXS_INVALID_POINTER;
    QStringList values;
    values.reserve(count());
    for (int i = 0; i < count(); ++i)
        values.append(pairValue(i));
    *plstValues = values;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSection::getKeylistFromKeyAndSubkey(QString strKey, QString strSubKey, QStringList* plstKeys)
{
    if (strKey.isEmpty() || !plstKeys)
        return HXS_INVALID_POINTER;
    // Matches are added to what the caller's list already holds; it is not cleared.
    for (int i = 0; i < count(); ++i) {
        const QString& key = m_lstKeyOrder.at(m_mapPairIndex.value(i));
        if (!key.startsWith(strKey, Qt::CaseInsensitive))
            continue;
        // A null subkey accepts every key with the prefix, but an empty, non-null one accepts
        // none.
        if (strSubKey.isNull() || (!strSubKey.isEmpty() && key.contains(strSubKey, Qt::CaseInsensitive)))
            plstKeys->append(key);
    }
    return HXS_NO_PROBLEM;
}

void CPLSection::clearKeyValuePairs()
{
    // All containers and both counts are reset together, so comment numbering starts at 0 again.
    // The section's key and name stay.
    m_lstKeyOrder.clear();
    m_mapValues.clear();
    m_mapPairIndex.clear();
    m_nEntryCount = 0;
    m_nLineCount = 0;
}

namespace {

char* copyBytes(const char* begin, size_t count)
{
    // Uses malloc because callers release the copy with free(); the extra byte holds the
    // terminating NUL. Returns null when memory runs out.
    char* copy = static_cast<char*>(std::malloc(count + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, begin, count);
    copy[count] = '\0';
    return copy;
}

} // namespace

char* readLine(const char* pBuffer, long* pPosition)
{
    if (!pBuffer)
        return nullptr;
    const qsizetype len = qsizetype(std::strlen(pBuffer));
    // Without a position the read starts at 0, and an empty buffer then gives an empty copy
    // instead of null.
    const qsizetype start = pPosition ? qsizetype(*pPosition) : 0;
    if (pPosition && (start < 0 || start >= len))
        return nullptr;
    const void* lf = start < len ? std::memchr(pBuffer + start, '\n', size_t(len - start)) : nullptr;
    if (lf) {
        // The end lies one past the LF, so the LF is copied too. For "ab\ncd" the first call
        // returns "ab\n" and sets the position to 3, the second returns "cd" and sets it to 6, and
        // the third returns null.
        const qsizetype end = qsizetype(static_cast<const char*>(lf) - pBuffer) + 1;
        if (pPosition)
            *pPosition = long(end);
        return copyBytes(pBuffer + start, size_t(end - start));
    }
    // A last line without LF runs to the terminating NUL; the position goes past it.
    if (pPosition)
        *pPosition = long(len + 1);
    return copyBytes(pBuffer + start, size_t(len - start));
}

char* getNextSection(const char* pBuffer, long* pPosition)
{
    if (!pBuffer)
        return nullptr;
    const qsizetype len = qsizetype(std::strlen(pBuffer));
    qsizetype pos = pPosition ? qsizetype(*pPosition) : 0;
    // A position outside the buffer ends the walk and is left as it was.
    if (pos < 0 || pos >= len)
        return nullptr;
    qsizetype begin = 0;
    qsizetype end = 0;
    const bool found = hxformats::detail::nextSection(pBuffer, len, pos, begin, end);
    // Stored before the result is checked, so the caller's position is updated even when no
    // section was found. Passing the same variable again continues from there.
    if (pPosition)
        *pPosition = long(pos);
    if (!found)
        return nullptr;
    return copyBytes(pBuffer + begin, size_t(end - begin));
}
