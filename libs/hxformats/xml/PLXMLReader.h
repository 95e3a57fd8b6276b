#pragma once
/// \brief A DOM-based XML reader with a cursor of one current node and one current element.
///
/// The reader parses a whole file into a document it owns and offers navigation over it: the
/// root element, counts of children and attributes, attribute values, element text, and steps to
/// the first, last, parent, next and previous element. The element steps that reach an element
/// move the cursor there; steps that find a node of another kind return a null element and leave
/// the cursor alone. Elements handed in and out are DOM handles sharing the reader's document.

#include "hxformats_export.h"
#include "hxformats/xml/PLAttributeText.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QString>

#include <vector>

class HXFORMATS_EXPORT CPLXMLReader {
public:
    CPLXMLReader();
    ~CPLXMLReader();

    CPLXMLReader(const CPLXMLReader&) = delete;
    CPLXMLReader& operator=(const CPLXMLReader&) = delete;

    /// How the long hexadecimal attribute values (the numeric arrays of result files) are held.
    enum class LongHexValues {
        InDocument,  ///< in the document like every other value
        KeptInText   ///< in the file's text; the document holds a marker in their place
    };
    /// Chooses for the next createXMLDocumentFormFile. With KeptInText the document itself holds
    /// markers where those values stood: they are read through getAttributeValue and
    /// getAttributeText, which give what a plain parse holds, never with QDomElement::attribute.
    void setLongHexValues(LongHexValues eMode) { m_eLongHex = eMode; }

    /// Parses the file into a new document; the three outputs may be null. False when the file
    /// cannot be opened (outputs untouched) or does not parse (outputs from the parser).
    bool createXMLDocumentFormFile(QString strPath, QString* pstrErrorMessage = nullptr, int* pnErrorLine = nullptr,
                                   int* pnErrorColumn = nullptr);
    void setRootElement();
    void setCurrentNode();
    void setCurrentNode(QDomNode node);
    void setCurrentElement(QDomElement element);
    QDomElement getCurrentElement();
    QString getCurrentElementTag();
    QString getRootElementTag();
    void getRootElementTag(QString& strTag);
    QDomElement getRootElement();
    void getRootElement(QDomElement& element);

    int getChildElementCount(QDomElement element);
    int getSiblingElementCount(QDomElement element);
    bool doesElementContainAttribute(QDomElement element, QString strName);
    void getAttributeCount(QDomElement element, int& nCount);
    QString getAttributeValue(QDomElement element, QString strName);
    /// The same value without a copy of a long hexadecimal value kept in the file's text.
    CPLAttributeText getAttributeText(const QDomElement& element, const QString& strName) const;
    bool isTextDataPresent(QDomElement element);
    void getTextDataofElement(QDomElement element, QString& strText);

    QDomElement getFirstChild(QDomElement element);
    QDomElement getLastChild(QDomElement element);
    QDomElement getParentElement(QDomElement element);
    QDomElement getNextSiblingElement(QDomElement element);
    QDomElement getPreviousSiblingElement(QDomElement element);
    QDomElement getNextChildElement();
    QDomElement getNextSiblingElement();

private:
    /// A long hexadecimal value kept in the file's text: its element, attribute name and place.
    struct KeptValue {
        QDomElement oElement;
        QString strName;
        int nStart = 0;
        int nLength = 0;
    };

    QDomElement moveTo(const QDomNode& node);
    /// The kept value that \a strValue, the value of \a strName of \a element, stands for; -1
    /// when it stands for itself.
    int keptIndex(const QDomElement& element, const QString& strName, const QString& strValue) const;

    LongHexValues m_eLongHex = LongHexValues::InDocument;
    QByteArray m_oText; ///< the file's text while values are kept in it
    std::vector<KeptValue> m_vecKept;

    QDomDocument* m_pDocument = nullptr;
    QString m_strRootTag;
    QDomElement m_oRootElement;
    QDomNode m_oCurrentNode;
    QDomElement m_oCurrentElement;
};
