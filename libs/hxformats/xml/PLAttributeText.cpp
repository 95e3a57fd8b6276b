/*
 * Holds an attribute text in one of two forms, told apart by m_bBytes: a run inside a shared byte
 * array, or a string. Each method picks its path by that flag, and decodeWords hands either form
 * to the matching wordsOfHex overload without converting it first.
 */
#include "hxformats/xml/PLAttributeText.h"

#include "hxformats/xml/PLHexWords.h"

#include <cstring>

CPLAttributeText::CPLAttributeText(const QString& strText)
    : m_strText(strText)
{
}

CPLAttributeText::CPLAttributeText(const QByteArray& oBytes, int nStart, int nLength)
    : m_oBytes(oBytes)
    , m_nStart(nStart)
    , m_nLength(nLength)
    , m_bBytes(true)
{
    // A run that does not lie inside the bytes holds nothing.
    if (nStart < 0 || nLength < 0 || nStart > oBytes.size() || nLength > oBytes.size() - nStart) {
        m_nStart = m_nLength = 0;
        m_oBytes.clear();
    }
}

std::size_t CPLAttributeText::size() const
{
    // One byte is one Latin-1 character, so the counts of the two forms can be compared directly.
    return m_bBytes ? std::size_t(m_nLength) : std::size_t(m_strText.size());
}

QString CPLAttributeText::toString() const
{
    return m_bBytes ? QString::fromLatin1(m_oBytes.constData() + m_nStart, m_nLength) : m_strText;
}

bool CPLAttributeText::operator==(const CPLAttributeText& other) const
{
    if (size() != other.size())
        return false;
    if (m_bBytes && other.m_bBytes)
        return std::memcmp(m_oBytes.constData() + m_nStart, other.m_oBytes.constData() + other.m_nStart,
                           std::size_t(m_nLength))
               == 0;
    if (!m_bBytes && !other.m_bBytes)
        return m_strText == other.m_strText;
    // Exactly one side is a byte run here; it is compared in place as Latin-1, with no temporary
    // string.
    const CPLAttributeText& oBytes = m_bBytes ? *this : other;
    const QString& strText = m_bBytes ? other.m_strText : m_strText;
    return QLatin1String(oBytes.m_oBytes.constData() + oBytes.m_nStart, oBytes.m_nLength) == strText;
}

bool CPLAttributeText::decodeWords(std::size_t nCount, void* pWords, QString* pstrError) const
{
    // With 20 characters a count of 3 fails the first test (20 / 8 is 2), and a count of 2 fails
    // the second (20 is not 16).
    const std::size_t nLength = size();
    // The count is checked before it is multiplied: a damaged count must not wrap around.
    if (nCount > nLength / 8 || nLength != nCount * 8) {
        if (pstrError)
            *pstrError = QStringLiteral("The text holds %1 characters, not 8 for each of %2 values.")
                             .arg(qulonglong(nLength))
                             .arg(qulonglong(nCount));
        return false;
    }
    // A count of 0 with an empty text succeeds and writes nothing.
    const bool bDecoded = m_bBytes ? hxformats::wordsOfHex(m_oBytes.constData() + m_nStart, nCount, pWords)
                                   : hxformats::wordsOfHex(reinterpret_cast<const char16_t*>(m_strText.utf16()), nCount, pWords);
    if (!bDecoded && pstrError)
        *pstrError = QStringLiteral("The text holds a character that is no hexadecimal digit.");
    return bDecoded;
}
