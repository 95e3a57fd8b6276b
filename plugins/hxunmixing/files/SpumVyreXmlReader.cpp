#include "files/SpumVyreXmlReader.h"

#include "files/SpumVyreHexCodec.h"

#include <QDomElement>
#include <QStringList>
#include <QXmlStreamReader>

namespace hxunmix {

namespace {

/// Quoted runs shorter than this are left to the parser.
constexpr int kLongRun = 4096;

bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return u < 256 && hexDigitTable()[u] >= 0;
}

/// Stand-in for the long quoted hexadecimal run number \a nIndex.
QString runMarker(int nIndex)
{
    return QStringLiteral("@@SPUM-HEX-RUN-%1@@").arg(nIndex);
}

/// The end of the run of hexadecimal digits of \a p that starts at \a j (the first index in
/// [j, n) that holds another character, or n). Blocks of characters are tested without a branch
/// per character, so that a run of millions of digits passes quickly.
int hexRunEnd(const QChar* p, int j, int n)
{
    constexpr int kChunk = 32;
    const auto* u = reinterpret_cast<const ushort*>(p);
    while (n - j >= kChunk) {
        unsigned nOther = 0;
        for (int k = 0; k < kChunk; ++k) {
            const ushort c = u[j + k];
            const bool bDigit = static_cast<ushort>(c - u'0') < 10 || static_cast<ushort>((c | 0x20) - u'a') < 6;
            nOther |= bDigit ? 0u : 1u;
        }
        if (nOther)
            break;
        j += kChunk;
    }
    while (j < n && isHexDigit(p[j]))
        ++j;
    return j;
}

/// \a strText with every long quoted run of hexadecimal digits replaced by a marker; the runs in
/// \a lstRuns. The parser copies such a value character by character; a run of hexadecimal digits
/// holds nothing it would change (no entity, no white space), so putting it back into the tree
/// afterwards gives the very value the parser would have given. Nothing is replaced when the text
/// already holds the marker's text.
QString takeLongHexRuns(const QString& strText, QStringList& lstRuns)
{
    if (strText.size() < kLongRun || strText.contains(QLatin1String("@@SPUM-HEX-RUN-")))
        return strText;
    QString strOut;
    int nCopied = 0;
    const QChar* p = strText.constData();
    const int n = strText.size();
    for (int i = 0; i < n; ++i) {
        const QChar q = p[i];
        if (q != QLatin1Char('"') && q != QLatin1Char('\''))
            continue;
        const int j = hexRunEnd(p, i + 1, n);
        if (j < n && p[j] == q && j - i - 1 >= kLongRun) {
            if (strOut.isEmpty())
                strOut.reserve(n);
            strOut.append(p + nCopied, i + 1 - nCopied);
            strOut.append(runMarker(lstRuns.size()));
            lstRuns << strText.mid(i + 1, j - i - 1);
            nCopied = j;
        }
        // The closing quote may open the next value; a run that ended elsewhere is passed over.
        i = j - 1;
    }
    if (lstRuns.isEmpty())
        return strText;
    strOut.append(p + nCopied, n - nCopied);
    return strOut;
}

/// \a strValue with the markers of \a lstRuns put back.
QString restoreRuns(QString strValue, const QStringList& lstRuns)
{
    if (lstRuns.isEmpty() || !strValue.contains(QLatin1String("@@SPUM-HEX-RUN-")))
        return strValue;
    if (strValue.size() < 40) {
        for (int k = 0; k < lstRuns.size(); ++k)
            if (strValue == runMarker(k))
                return lstRuns.at(k);
    }
    for (int k = 0; k < lstRuns.size(); ++k)
        strValue.replace(runMarker(k), lstRuns.at(k));
    return strValue;
}

} // namespace

bool readXmlDocument(const QString& strFullText, QDomDocument& oDoc, QString* pstrError)
{
    oDoc = QDomDocument(QDomDocumentType());  // a document that nodes can be created in
    QStringList lstRuns;
    const QString strText = takeLongHexRuns(strFullText, lstRuns);
    QXmlStreamReader oReader(strText);
    QDomNode oCurrent = oDoc;
    bool bRoot = false;
    while (!oReader.atEnd()) {
        switch (oReader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QDomElement oElement = oDoc.createElement(oReader.qualifiedName().toString());
            for (const QXmlStreamAttribute& oAttribute : oReader.attributes())
                oElement.setAttribute(oAttribute.qualifiedName().toString(),
                                      restoreRuns(oAttribute.value().toString(), lstRuns));
            oCurrent.appendChild(oElement);
            oCurrent = oElement;
            bRoot = true;
            break;
        }
        case QXmlStreamReader::EndElement:
            oCurrent = oCurrent.parentNode();
            break;
        case QXmlStreamReader::Characters:
            if (oCurrent.isElement() && !oReader.isWhitespace())
                oCurrent.appendChild(
                    oReader.isCDATA()
                        ? static_cast<QDomNode>(oDoc.createCDATASection(restoreRuns(oReader.text().toString(), lstRuns)))
                        : static_cast<QDomNode>(oDoc.createTextNode(restoreRuns(oReader.text().toString(), lstRuns))));
            break;
        default:
            break;
        }
    }
    if (oReader.hasError() || !bRoot) {
        if (pstrError)
            *pstrError = oReader.hasError() ? oReader.errorString() : QStringLiteral("no root element");
        oDoc = QDomDocument();
        return false;
    }
    return true;
}

QString hexBlockMarker()
{
    return QStringLiteral("@@SPUM-HEX-BLOCK@@");
}

QString documentTextWithHexBlock(const QDomDocument& oDoc, int nIndent, const QByteArray& oHex,
                                 const QString& strPrefix)
{
    const QString strText = oDoc.toString(nIndent);
    const QString strMarker = hexBlockMarker();
    const int nAt = strText.indexOf(strMarker);
    if (nAt < 0)
        return strPrefix + strText;
    // One text of the final size: each fresh copy of a block of millions of characters costs as
    // much as writing it to a file. A text beyond what a QString holds is not made.
    const qint64 nTotal = qint64(strPrefix.size()) + strText.size() - strMarker.size() + oHex.size();
    if (nTotal > kMaxHexTextLength)
        return QString();
    QString strOut;
    strOut.reserve(int(nTotal));
    strOut.append(strPrefix);
    strOut.append(strText.constData(), nAt);
    strOut.append(QLatin1String(oHex.constData(), oHex.size()));
    const int nAfter = nAt + strMarker.size();
    strOut.append(strText.constData() + nAfter, strText.size() - nAfter);
    return strOut;
}

} // namespace hxunmix
