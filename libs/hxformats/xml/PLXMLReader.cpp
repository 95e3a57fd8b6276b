#include "hxformats/xml/PLXMLReader.h"

#include <QDomNamedNodeMap>
#include <QFile>

CPLXMLReader::CPLXMLReader() = default;

CPLXMLReader::~CPLXMLReader()
{
    delete m_pDocument;
}

bool CPLXMLReader::createXMLDocumentFormFile(QString strPath, QString* pstrErrorMessage, int* pnErrorLine,
                                             int* pnErrorColumn)
{
    delete m_pDocument;
    m_pDocument = new QDomDocument(QStringLiteral("XMLFILE"));
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString message;
    int line = 0;
    int column = 0;
    const bool parsed = m_pDocument->setContent(&file, false, &message, &line, &column);
    file.close();
    if (!parsed) {
        if (pstrErrorMessage)
            *pstrErrorMessage = message;
        if (pnErrorLine)
            *pnErrorLine = line;
        if (pnErrorColumn)
            *pnErrorColumn = column;
    }
    return parsed;
}

void CPLXMLReader::setRootElement()
{
    m_oRootElement = m_pDocument ? m_pDocument->documentElement() : QDomElement();
    m_strRootTag = m_oRootElement.tagName();
    setCurrentNode();
}

void CPLXMLReader::setCurrentNode()
{
    m_oCurrentNode = m_oRootElement.firstChild();
    if (m_oCurrentNode.isElement())
        m_oCurrentElement = m_oCurrentNode.toElement();
}

void CPLXMLReader::setCurrentNode(QDomNode node)
{
    m_oCurrentNode = node;
}

void CPLXMLReader::setCurrentElement(QDomElement element)
{
    m_oCurrentElement = element;
}

QDomElement CPLXMLReader::getCurrentElement()
{
    return m_oCurrentElement;
}

QString CPLXMLReader::getCurrentElementTag()
{
    return m_oCurrentElement.tagName();
}

QString CPLXMLReader::getRootElementTag()
{
    return m_strRootTag;
}

void CPLXMLReader::getRootElementTag(QString& strTag)
{
    strTag = m_strRootTag;
}

QDomElement CPLXMLReader::getRootElement()
{
    return m_oRootElement;
}

void CPLXMLReader::getRootElement(QDomElement& element)
{
    element = m_oRootElement;
}

int CPLXMLReader::getChildElementCount(QDomElement element)
{
    return element.childNodes().count();
}

int CPLXMLReader::getSiblingElementCount(QDomElement element)
{
    const QDomNode parent = element.parentNode();
    return parent.isNull() ? 0 : parent.childNodes().count();
}

bool CPLXMLReader::doesElementContainAttribute(QDomElement element, QString strName)
{
    return element.hasAttribute(strName);
}

void CPLXMLReader::getAttributeCount(QDomElement element, int& nCount)
{
    nCount = element.attributes().count();
}

QString CPLXMLReader::getAttributeValue(QDomElement element, QString strName)
{
    return element.attribute(strName);
}

bool CPLXMLReader::isTextDataPresent(QDomElement element)
{
    return !element.text().isEmpty();
}

void CPLXMLReader::getTextDataofElement(QDomElement element, QString& strText)
{
    strText = element.text();
}

QDomElement CPLXMLReader::moveTo(const QDomNode& node)
{
    if (!node.isElement())
        return QDomElement();
    m_oCurrentNode = node;
    m_oCurrentElement = node.toElement();
    return m_oCurrentElement;
}

QDomElement CPLXMLReader::getFirstChild(QDomElement element)
{
    return moveTo(element.firstChild());
}

QDomElement CPLXMLReader::getLastChild(QDomElement element)
{
    return moveTo(element.lastChild());
}

QDomElement CPLXMLReader::getParentElement(QDomElement element)
{
    return moveTo(element.parentNode());
}

QDomElement CPLXMLReader::getNextSiblingElement(QDomElement element)
{
    return moveTo(element.nextSibling());
}

QDomElement CPLXMLReader::getPreviousSiblingElement(QDomElement element)
{
    return moveTo(element.previousSibling());
}

QDomElement CPLXMLReader::getNextChildElement()
{
    for (QDomNode node = m_oCurrentNode.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement())
            return moveTo(node);
    }
    return QDomElement();
}

QDomElement CPLXMLReader::getNextSiblingElement()
{
    for (QDomNode node = m_oCurrentNode.nextSibling(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement())
            return moveTo(node);
    }
    return QDomElement();
}
