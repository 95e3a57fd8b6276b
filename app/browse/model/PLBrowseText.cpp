#include "browse/model/PLBrowseText.h"

#include <QDateTime>

#include <cmath>
#include <cstdint>

namespace browsetext {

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
    QString s = strText;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

namespace {

int lineEndAfter(const QString& strText, int nPos)
{
    const int nEnd = strText.indexOf(QLatin1Char('\n'), nPos + 1);
    return nEnd < 0 ? strText.size() : nEnd;
}

} // namespace

bool hasValueAt(const QString& strText, int nKeyPos, int nKeyLength)
{
    if (nKeyPos < 0)
        return false;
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

void FoldedText::indexLineKeys() const
{
    m_bLineKeysIndexed = true;
    const QStringView oLower(m_strLower);
    for (int nFeed = oLower.indexOf(QLatin1Char('\n')); nFeed >= 0;) {
        const int nNext = oLower.indexOf(QLatin1Char('\n'), nFeed + 1);
        const int nLineEnd = nNext < 0 ? oLower.size() : nNext;
        const int nColon = oLower.indexOf(QLatin1Char(':'), nFeed + 1);
        if (nColon >= 0 && nColon < nLineEnd) {
            const QStringView oKey = oLower.mid(nFeed + 1, nColon - nFeed);
            if (!m_oLineKeys.contains(oKey))
                m_oLineKeys.insert(oKey, nFeed);
        }
        nFeed = nNext;
    }
}

int FoldedText::indexOf(const QString& strNeedle, int nFrom) const
{
    const QString strLower = strNeedle.toLower();
    // "\n" + a key without line feeds or colons + ":": the first line that starts with that key.
    const int nColon = strLower.indexOf(QLatin1Char(':'));
    if (nFrom == 0 && strLower.size() > 1 && strLower.at(0) == QLatin1Char('\n') && nColon == strLower.size() - 1
        && strLower.indexOf(QLatin1Char('\n'), 1) < 0) {
        if (!m_bLineKeysIndexed)
            indexLineKeys();
        return m_oLineKeys.value(QStringView(strLower).mid(1), -1);
    }
    return m_strLower.indexOf(strLower, nFrom, Qt::CaseSensitive);
}

QString FoldedText::valueOf(const QString& strNeedle, bool bCutComment, int nFrom) const
{
    const int nPos = indexOf(strNeedle, nFrom);
    if (nPos < 0)
        return QString();
    return valueAt(m_strText, nPos, strNeedle.size(), bCutComment);
}

QString FoldedText::sectionOf(const QString& strKey) const
{
    const QString strHeader = headerKey(strKey);
    const int nStart = indexOf(strHeader);
    if (nStart < 0)
        return QString();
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
    const std::int64_t nWide = dUnix >= -9.0e18 && dUnix <= 9.0e18 ? static_cast<std::int64_t>(dUnix) : 0;
    const std::uint32_t nSecs = static_cast<std::uint32_t>(static_cast<std::uint64_t>(nWide));
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(nSecs), Qt::LocalTime)
        .toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
}

} // namespace browsetext
