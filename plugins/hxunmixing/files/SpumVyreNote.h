#pragma once
/// \brief Editing of an image-window note: entries "key=value;" one after another.
///
/// Entries are found by the first occurrence of the key text anywhere in the note (case-sensitive).

#include <QString>

namespace hxunmix {

/// Appends "key=value;" whether or not the key is present.
inline void addKeyValPairToIWN(QString* pNote, const QString& strKey, const QString& strValue)
{
    pNote->append(strKey + QLatin1Char('=') + strValue + QLatin1Char(';'));
}

/// Replaces the text between the first "=" and the first ";" at or after the key; the value runs
/// to the end of the note when no ";" follows. Nothing when the key is absent.
inline void replaceKeyValInIWN(QString* pNote, const QString& strKey, const QString& strValue)
{
    const int nKey = pNote->indexOf(strKey);
    if (nKey < 0)
        return;
    const int nEquals = pNote->indexOf(QLatin1Char('='), nKey);
    if (nEquals < 0)
        return;
    int nEnd = pNote->indexOf(QLatin1Char(';'), nKey);
    if (nEnd < 0)
        nEnd = pNote->size();
    if (nEnd < nEquals)
        return;
    pNote->replace(nEquals + 1, nEnd - nEquals - 1, strValue);
}

/// Removes from the key up to and including the first ";" after it; nothing when the key is absent
/// or no ";" follows.
inline void removeKeyValPairFrmIWN(QString* pNote, const QString& strKey)
{
    const int nKey = pNote->indexOf(strKey);
    if (nKey < 0)
        return;
    const int nEnd = pNote->indexOf(QLatin1Char(';'), nKey);
    if (nEnd < 0)
        return;
    pNote->remove(nKey, nEnd - nKey + 1);
}

/// The suffix of a spot number: "_" and the last three digits of spot + 1000; empty for 0.
inline QString spotSuffix(int nSpot)
{
    return nSpot > 0 ? QStringLiteral("_") + QString::number(nSpot + 1000).right(3) : QString();
}

/// A spot value rescaled by \a fFactor: "10;20;" at factor 0.5 gives "5;10;", "30" gives "15".
inline QString rescaleSpotValue(const QString& strValue, float fFactor)
{
    auto scaled = [fFactor](const QString& strPiece) {
        return QString::number(static_cast<double>(strPiece.toFloat() * fFactor), 'g', 6);
    };
    if (!strValue.contains(QLatin1Char(';')))
        return scaled(strValue);
    QString strOut;
    QString strRest = strValue;
    while (!strRest.isEmpty()) {
        const int nSemi = strRest.indexOf(QLatin1Char(';'));
        const QString strPiece = nSemi < 0 ? strRest : strRest.left(nSemi);
        strOut += scaled(strPiece) + QLatin1Char(';');
        strRest = nSemi < 0 ? QString() : strRest.mid(nSemi + 1);
    }
    return strOut;
}

} // namespace hxunmix
