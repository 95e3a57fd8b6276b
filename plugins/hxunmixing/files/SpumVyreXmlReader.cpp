#include "files/SpumVyreXmlReader.h"

#include <QDomElement>
#include <QXmlStreamReader>

namespace hxunmix {

bool readXmlDocument(const QString& strText, QDomDocument& oDoc, QString* pstrError)
{
    oDoc = QDomDocument(QDomDocumentType());  // a document that nodes can be created in
    QXmlStreamReader oReader(strText);
    QDomNode oCurrent = oDoc;
    bool bRoot = false;
    while (!oReader.atEnd()) {
        switch (oReader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QDomElement oElement = oDoc.createElement(oReader.qualifiedName().toString());
            for (const QXmlStreamAttribute& oAttribute : oReader.attributes())
                oElement.setAttribute(oAttribute.qualifiedName().toString(), oAttribute.value().toString());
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
                oCurrent.appendChild(oReader.isCDATA() ? static_cast<QDomNode>(oDoc.createCDATASection(oReader.text().toString()))
                                                       : static_cast<QDomNode>(oDoc.createTextNode(oReader.text().toString())));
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

QString documentTextWithHexBlock(const QDomDocument& oDoc, int nIndent, const QByteArray& oHex)
{
    QString strText = oDoc.toString(nIndent);
    const QString strMarker = hexBlockMarker();
    const int nAt = strText.indexOf(strMarker);
    if (nAt >= 0)
        strText.replace(nAt, strMarker.size(), QString::fromLatin1(oHex));
    return strText;
}

} // namespace hxunmix
