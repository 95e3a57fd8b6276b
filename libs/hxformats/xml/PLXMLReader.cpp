#include "hxformats/xml/PLXMLReader.h"

#include <QDomNamedNodeMap>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

CPLXMLReader::CPLXMLReader() = default;

CPLXMLReader::~CPLXMLReader()
{
    delete m_pDocument;
}

namespace {

// Result files keep their numeric arrays as hexadecimal text in single attributes of several
// megabytes. The DOM parser takes such a value character by character, which makes it the
// dominant cost of reading them. Long values that are pure hexadecimal digits are therefore
// taken out of the text before it is parsed, each replaced by a short marker, and put back into
// the parsed document afterwards. Their text cannot change by parsing (no references, no blanks
// to normalise), so the document is the one a plain parse gives. Anything the scan below does not
// follow exactly (a document type with an internal subset, an encoding other than an
// ASCII-compatible one, an unterminated construct) is parsed as it is.

constexpr int kLiftedMinimum = 4096;
const QByteArray kMarkerPrefix = QByteArrayLiteral("hx-lifted-value-");

struct LiftedValue {
    QByteArray oName;  // the attribute's name as written
    int nStart = 0;    // first character of the value in the original text
    int nLength = 0;
    int nElement = 0;  // the element's place among all elements, in document order
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool allHex(const char* p, int n)
{
    // Branch-free, so that the compiler can take many characters per step.
    unsigned char nBad = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        const bool bDigit = static_cast<unsigned char>(c - '0') < 10;
        const bool bLetter = static_cast<unsigned char>((c | 0x20) - 'a') < 6;
        nBad |= static_cast<unsigned char>(!(bDigit | bLetter));
    }
    return nBad == 0;
}

/// The text with the long hexadecimal attribute values replaced by markers, the values in
/// \a vecLifted; false when the text is not one the scan follows or nothing was taken out.
bool liftLongHexValues(const QByteArray& oText, QByteArray& oSmall, std::vector<LiftedValue>& vecLifted)
{
    const int n = oText.size();
    const char* p = oText.constData();
    // Searched by its first letter, which the upper-case digits of a long value never hold.
    const std::string_view oWhole(p, size_t(n));
    if (n < kLiftedMinimum
        || oWhole.find(std::string_view(kMarkerPrefix.constData(), size_t(kMarkerPrefix.size()))) != std::string_view::npos)
        return false;
    // UTF-16 and UTF-32 texts (a byte-order mark or zero bytes near the start) are not scanned.
    for (int i = 0; i < std::min(n, 4); ++i)
        if (p[i] == '\0' || static_cast<unsigned char>(p[i]) == 0xFE || static_cast<unsigned char>(p[i]) == 0xFF)
            return false;
    const auto find = [&](int nFrom, const char* pszWhat) {
        const int i = oText.indexOf(pszWhat, nFrom);
        return i < 0 ? -1 : i + int(std::strlen(pszWhat));
    };
    oSmall.clear();
    oSmall.reserve(n / 8 + 1024);
    int nCopied = 0;
    int nElement = -1;
    int i = 0;
    while (i < n) {
        const void* pLess = std::memchr(p + i, '<', size_t(n - i));
        if (!pLess)
            break;
        i = int(static_cast<const char*>(pLess) - p);
        if (n - i >= 4 && std::strncmp(p + i, "<!--", 4) == 0) {
            i = find(i + 4, "-->");
            if (i < 0)
                return false;
            continue;
        }
        if (n - i >= 9 && std::strncmp(p + i, "<![CDATA[", 9) == 0) {
            i = find(i + 9, "]]>");
            if (i < 0)
                return false;
            continue;
        }
        if (n - i >= 2 && p[i + 1] == '?') {
            i = find(i + 2, "?>");
            if (i < 0)
                return false;
            continue;
        }
        if (n - i >= 2 && p[i + 1] == '!') {
            // A declaration: quoted texts are skipped; an internal subset is not followed.
            int j = i + 2;
            while (j < n && p[j] != '>') {
                if (p[j] == '[')
                    return false;
                if (p[j] == '"' || p[j] == '\'') {
                    const void* pEnd = std::memchr(p + j + 1, p[j], size_t(n - j - 1));
                    if (!pEnd)
                        return false;
                    j = int(static_cast<const char*>(pEnd) - p);
                }
                ++j;
            }
            if (j >= n)
                return false;
            i = j + 1;
            continue;
        }
        if (n - i >= 2 && p[i + 1] == '/') {
            const void* pEnd = std::memchr(p + i, '>', size_t(n - i));
            if (!pEnd)
                return false;
            i = int(static_cast<const char*>(pEnd) - p) + 1;
            continue;
        }
        // A start tag: its name, then attributes up to ">" or "/>".
        ++nElement;
        int j = i + 1;
        while (j < n && !isBlank(p[j]) && p[j] != '>' && p[j] != '/')
            ++j;
        for (;;) {
            while (j < n && isBlank(p[j]))
                ++j;
            if (j >= n)
                return false;
            if (p[j] == '>' || p[j] == '/')
                break;
            const int nName = j;
            while (j < n && !isBlank(p[j]) && p[j] != '=' && p[j] != '>' && p[j] != '/')
                ++j;
            const int nNameEnd = j;
            while (j < n && isBlank(p[j]))
                ++j;
            if (j >= n || p[j] != '=')
                return false;
            ++j;
            while (j < n && isBlank(p[j]))
                ++j;
            if (j >= n || (p[j] != '"' && p[j] != '\''))
                return false;
            const void* pEnd = std::memchr(p + j + 1, p[j], size_t(n - j - 1));
            if (!pEnd)
                return false;
            const int nValue = j + 1;
            const int nValueEnd = int(static_cast<const char*>(pEnd) - p);
            if (nValueEnd - nValue >= kLiftedMinimum && nNameEnd > nName && allHex(p + nValue, nValueEnd - nValue)) {
                oSmall.append(p + nCopied, nValue - nCopied);
                oSmall.append(kMarkerPrefix);
                oSmall.append(QByteArray::number(qulonglong(vecLifted.size())));
                nCopied = nValueEnd;
                vecLifted.push_back({QByteArray(p + nName, nNameEnd - nName), nValue, nValueEnd - nValue, nElement});
            }
            j = nValueEnd + 1;
        }
        i = j;
    }
    if (vecLifted.empty())
        return false;
    oSmall.append(p + nCopied, n - nCopied);
    return true;
}

/// Finds the element of every lifted value, in document order, by its place among the elements
/// (a value of another element that reads like a marker, through character references, is no
/// marker); false when a marker is not where its value was taken from.
bool findLiftedValues(QDomDocument& oDocument, const std::vector<LiftedValue>& vecLifted,
                      std::vector<QDomElement>& vecElements)
{
    vecElements.clear();
    size_t k = 0;
    int nElement = 0;
    QDomElement e = oDocument.documentElement();
    while (!e.isNull() && k < vecLifted.size()) {
        // An element may hold several lifted values.
        while (k < vecLifted.size() && vecLifted[k].nElement == nElement) {
            const QString strMarker = QString::fromLatin1(kMarkerPrefix) + QString::number(qulonglong(k));
            if (e.attribute(QString::fromLatin1(vecLifted[k].oName)) != strMarker)
                return false;
            vecElements.push_back(e);
            ++k;
        }
        if (k < vecLifted.size() && vecLifted[k].nElement < nElement)
            return false;
        // The next element in document order.
        QDomElement oNext = e.firstChildElement();
        while (oNext.isNull() && !e.isNull()) {
            oNext = e.nextSiblingElement();
            if (oNext.isNull()) {
                QDomNode oParent = e.parentNode();
                e = oParent.isElement() ? oParent.toElement() : QDomElement();
            }
        }
        e = oNext;
        ++nElement;
    }
    return k == vecLifted.size();
}

} // namespace

bool CPLXMLReader::createXMLDocumentFormFile(QString strPath, QString* pstrErrorMessage, int* pnErrorLine,
                                             int* pnErrorColumn)
{
    delete m_pDocument;
    m_pDocument = new QDomDocument(QStringLiteral("XMLFILE"));
    m_oText.clear();
    m_vecKept.clear();
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray oText = file.readAll();
    file.close();
    {
        QByteArray oSmall;
        std::vector<LiftedValue> vecLifted;
        std::vector<QDomElement> vecElements;
        if (liftLongHexValues(oText, oSmall, vecLifted)) {
            if (m_pDocument->setContent(oSmall, false) && findLiftedValues(*m_pDocument, vecLifted, vecElements)) {
                for (size_t k = 0; k < vecLifted.size(); ++k) {
                    const LiftedValue& o = vecLifted[k];
                    if (m_eLongHex == LongHexValues::KeptInText)
                        m_vecKept.push_back({vecElements[k], QString::fromLatin1(o.oName), o.nStart, o.nLength});
                    else
                        vecElements[k].setAttribute(QString::fromLatin1(o.oName),
                                                    QString::fromLatin1(oText.constData() + o.nStart, o.nLength));
                }
                if (m_eLongHex == LongHexValues::KeptInText)
                    m_oText = oText;
                return true;
            }
            // Whatever went wrong, the plain parse of the text decides and reports.
            delete m_pDocument;
            m_pDocument = new QDomDocument(QStringLiteral("XMLFILE"));
        }
    }
    QString message;
    int line = 0;
    int column = 0;
    const bool parsed = m_pDocument->setContent(oText, false, &message, &line, &column);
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

int CPLXMLReader::keptIndex(const QDomElement& element, const QString& strName, const QString& strValue) const
{
    if (m_vecKept.empty() || !strValue.startsWith(QLatin1String(kMarkerPrefix)))
        return -1;
    bool bNumber = false;
    const qulonglong k = strValue.midRef(kMarkerPrefix.size()).toULongLong(&bNumber);
    if (!bNumber || k >= m_vecKept.size() || m_vecKept[k].oElement != element || m_vecKept[k].strName != strName)
        return -1;
    return int(k);
}

QString CPLXMLReader::getAttributeValue(QDomElement element, QString strName)
{
    const QString strValue = element.attribute(strName);
    const int k = keptIndex(element, strName, strValue);
    return k < 0 ? strValue
                 : QString::fromLatin1(m_oText.constData() + m_vecKept[size_t(k)].nStart, m_vecKept[size_t(k)].nLength);
}

CPLAttributeText CPLXMLReader::getAttributeText(const QDomElement& element, const QString& strName) const
{
    const QString strValue = element.attribute(strName);
    const int k = keptIndex(element, strName, strValue);
    return k < 0 ? CPLAttributeText(strValue)
                 : CPLAttributeText(m_oText, m_vecKept[size_t(k)].nStart, m_vecKept[size_t(k)].nLength);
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
