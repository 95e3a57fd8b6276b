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

} // namespace hxunmix
