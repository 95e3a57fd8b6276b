/*
 * Searches raw record text for keys and cuts out the value or section that follows. Builders such
 * as lineKey and headerKey make the needle, a search gives its position, and valueAt turns
 * position and needle length into the value. The free functions search the text directly;
 * FoldedText keeps a lowered copy and a colon list, so that repeated searches of one record cost
 * less. Both ways share valueAt, so line ends and comments are treated alike.
 */
#include "browse/model/PLBrowseText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace browsetext {

// An exact match returns at once, even after a looser one was noted. Otherwise the smallest
// candidate wins, whatever the list order: with "info" and "INFO" listed, "Info" gives "INFO", as
// capitals sort first.
QString fixedNameIn(const QStringList& lstNames, const QString& strName)
{
    QString strFound;
    for (const QString& s : lstNames) {
        if (s == strName)
            return s;
        if (s.compare(strName, Qt::CaseInsensitive) == 0 && (strFound.isEmpty() || s < strFound))
            strFound = s;
    }
    return strFound;
}

QString lineKey(const QString& strKey)
{
    return QLatin1Char('\n') + strKey + QLatin1Char(':');
}

QString headerKey(const QString& strKey)
{
    return QStringLiteral("*** ") + strKey + QLatin1Char(':');
}

QString normalizeLineEnds(const QString& strText)
{
    if (!strText.contains(QLatin1Char('\r')))
        return strText;
    QString s = strText;
    // Pairs go first: replacing lone CRs before them would turn each CR LF into two line feeds.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

namespace {

/// The lower-case form of a text, as QString::toLower gives it, made without the general case
/// tables when every character is Latin-1 (as record texts are).
QString lowered(const QString& strText)
{
    QString strLower(strText.size(), Qt::Uninitialized);
    QChar* pOut = strLower.data();
    const QChar* pIn = strText.constData();
    for (int i = 0, n = strText.size(); i < n; ++i) {
        const ushort c = pIn[i].unicode();
        // One character beyond Latin-1 drops the partly filled buffer and lowers the whole text
        // the general way.
        if (c >= 0x100)
            return strText.toLower();
        // A-Z and the Latin-1 capitals (not the multiplication sign) are 32 below their small letters.
        const bool bCapital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
        pOut[i] = QChar(ushort(bCapital ? c + 0x20 : c));
    }
    return strLower;
}

int lineEndAfter(const QString& strText, int nPos)
{
    // The search starts one past the key because a line key begins with a line feed itself, which
    // would otherwise count as the end.
    const int nEnd = strText.indexOf(QLatin1Char('\n'), nPos + 1);
    return nEnd < 0 ? strText.size() : nEnd;
}

} // namespace

bool hasValueAt(const QString& strText, int nKeyPos, int nKeyLength)
{
    if (nKeyPos < 0)
        return false;
    // "\nGain:5" has its key at 0 with length 6 and its end at 7, so it has a value; "\nGain:"
    // ends at 6 and has none. Blanks alone count as a value here.
    return nKeyPos + nKeyLength < lineEndAfter(strText, nKeyPos);
}

QString valueAt(const QString& strText, int nKeyPos, int nKeyLength, bool bCutComment)
{
    if (nKeyPos < 0)
        return QString();
    int nEnd = lineEndAfter(strText, nKeyPos);
    if (bCutComment) {
        const int nHash = strText.indexOf(QLatin1Char('#'), nKeyPos + 1);
        if (nHash >= 0 && nHash < nEnd)
            nEnd = nHash;
    }
    const int nStart = nKeyPos + nKeyLength;
    // Empty but not null, so a caller can tell a key without a value from an absent key.
    if (nStart >= nEnd)
        return QStringLiteral("");
    return strText.mid(nStart, nEnd - nStart).trimmed();
}

QString valueOf(const QString& strText, const QString& strNeedle, bool bCutComment, int nFrom)
{
    const int nPos = strText.indexOf(strNeedle, nFrom, Qt::CaseInsensitive);
    if (nPos < 0)
        return QString();
    return valueAt(strText, nPos, strNeedle.size(), bCutComment);
}

FoldedText::FoldedText(const QString& strText) : m_strText(strText), m_strLower(lowered(strText))
{
}

int FoldedText::indexOf(const QString& strNeedle, int nFrom) const
{
    const QString strLower = lowered(strNeedle);
    // A negative start counts from the end in QString::indexOf; the colon list has no such rule,
    // so those searches take the plain path.
    if (nFrom >= 0 && strLower.endsWith(QLatin1Char(':')))
        return indexOfColonKey(strLower, nFrom);
    return m_strLower.indexOf(strLower, nFrom, Qt::CaseSensitive);
}

int FoldedText::indexOfColonKey(const QString& strLower, int nFrom) const
{
    // Every occurrence of a needle that ends in a colon ends at one of the text's colons: compare
    // only there, in order, rather than at every position of a record of several kilobytes.
    if (!m_bColonsIndexed) {
        // Filled inside a const method, so the first such search changes the object: threads
        // sharing one need a lock.
        m_bColonsIndexed = true;
        for (int n = m_strLower.indexOf(QLatin1Char(':')); n >= 0; n = m_strLower.indexOf(QLatin1Char(':'), n + 1))
            m_oColons.push_back(n);
    }
    const int nLast = strLower.size() - 1;
    const QStringView oLower(m_strLower);
    const QStringView oNeedle(strLower);
    // A match at nFrom or later has its colon at nFrom + nLast or later. In "x\nGain:7" the needle
    // "\ngain:" has nLast 5; the colon at 6 gives start 1.
    for (auto it = std::lower_bound(m_oColons.begin(), m_oColons.end(), nFrom + nLast); it != m_oColons.end(); ++it) {
        const int nStart = *it - nLast;
        if ((nLast == 0 || oLower.at(nStart) == oNeedle.at(0)) && oLower.mid(nStart, nLast) == oNeedle.left(nLast))
            return nStart;
    }
    return -1;
}

QString FoldedText::valueOf(const QString& strNeedle, bool bCutComment, int nFrom) const
{
    const int nPos = indexOf(strNeedle, nFrom);
    if (nPos < 0)
        return QString();
    // The position comes from the lowered copy, the value from the original text, so its capitals
    // survive.
    return valueAt(m_strText, nPos, strNeedle.size(), bCutComment);
}

QString FoldedText::sectionOf(const QString& strKey) const
{
    const QString strHeader = headerKey(strKey);
    const int nStart = indexOf(strHeader);
    if (nStart < 0)
        return QString();
    // Starting after the header skips the header's own stars, which would end the section at once.
    const int nNext = m_strText.indexOf(QLatin1String("***"), nStart + strHeader.size());
    return nNext < 0 ? m_strText.mid(nStart) : m_strText.mid(nStart, nNext - nStart);
}

QString sectionOf(const QString& strText, const QString& strKey)
{
    const QString strHeader = headerKey(strKey);
    const int nStart = strText.indexOf(strHeader, 0, Qt::CaseInsensitive);
    if (nStart < 0)
        return QString();
    const int nNext = strText.indexOf(QLatin1String("***"), nStart + strHeader.size());
    return nNext < 0 ? strText.mid(nStart) : strText.mid(nStart, nNext - nStart);
}

QString formatAcquisitionSeconds(const QString& strSeconds)
{
    bool bOk = false;
    double dSeconds = strSeconds.trimmed().toDouble(&bOk);
    if (!bOk || !std::isfinite(dSeconds))
        dSeconds = 0.0;
    // Seconds since 1904-01-01 00:00 made seconds since 1970-01-01 UTC, kept to 32 unsigned bits.
    const double dUnix = std::trunc(dSeconds - 2082844800.0);
    // Converting a double outside the 64-bit range is undefined, hence the bounds. For example,
    // 2082931200 becomes 86400, shown as 01/02/1970 00:00:00 in a UTC zone.
    const std::int64_t nWide = dUnix >= -9.0e18 && dUnix <= 9.0e18 ? static_cast<std::int64_t>(dUnix) : 0;
    const std::uint32_t nSecs = static_cast<std::uint32_t>(static_cast<std::uint64_t>(nWide));
    // Local time in the zone the C library last loaded (see the header): converting through
    // QDateTime would read the zone again for every record of a scan.
    const time_t nTime = static_cast<time_t>(nSecs);
    struct tm oLocal {};
    if (!localtime_r(&nTime, &oLocal))
        return QString();
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", oLocal.tm_mon + 1, oLocal.tm_mday, oLocal.tm_year + 1900,
                             oLocal.tm_hour, oLocal.tm_min, oLocal.tm_sec);
}

} // namespace browsetext
