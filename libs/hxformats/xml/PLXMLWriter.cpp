#include "hxformats/xml/PLXMLWriter.h"

#include "hxformats/xml/PLHexWords.h"

#include <QIODevice>
#include <QTextCodec>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace {

// Bytes held before they go to the device (a single longer text grows the buffer to its size):
// memory stays bounded however long the file.
constexpr std::size_t kFlushBytes = 512 * 1024;

// The entity of an ASCII character that XML text must escape, null for the others; one comparison
// lets most characters through, as all five lie at or below '>'.
inline const char* entityOf(ushort u)
{
    if (u > '>')
        return nullptr;
    switch (u) {
    case '&':
        return "&amp;";
    case '>':
        return "&gt;";
    case '<':
        return "&lt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    default:
        return nullptr;
    }
}

// The five characters that XML text must escape, as bits of their codes (all lie below 64).
constexpr quint64 kEscapedBits = (quint64(1) << '&') | (quint64(1) << '<') | (quint64(1) << '>')
                                 | (quint64(1) << '"') | (quint64(1) << '\'');

// Copies \a n characters of pure ASCII text to \a pOut, each escaped character as its entity
// when \a bEscape; returns the end of the copy, or null at the first character outside ASCII
// (the caller then writes the text the general way).
inline char* copyAscii(char* pOut, const QChar* p, int n, bool bEscape)
{
    int i = 0;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Four characters at a time while they are ASCII and (when escaping) none lies in 34..39 or
    // 60..62, the ranges of the escaped ones; other blocks go through the loop below.
    constexpr quint64 kLanes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
    for (; i + 4 <= n; i += 4) {
        quint64 v;
        std::memcpy(&v, p + i, sizeof v);
        if ((v & 0xFF80FF80FF80FF80ull) != 0)
            break;
        if (bEscape) {
            // Each 16-bit lane holds c < 128: adding 0x8000 - k sets its top bit exactly when c >= k.
            const auto atLeast = [v](quint64 k) { return v + (0x8000 - k) * kLanes; };
            if ((((atLeast(34) & ~atLeast(40)) | (atLeast(60) & ~atLeast(63))) & kHigh) != 0)
                break;
        }
        const quint64 b = (v & 0xFFu) | ((v >> 8) & 0xFF00u) | ((v >> 16) & 0xFF0000u) | ((v >> 24) & 0xFF000000u);
        const quint32 w = static_cast<quint32>(b);
        std::memcpy(pOut, &w, sizeof w);
        pOut += 4;
    }
#endif
    for (; i < n; ++i) {
        const ushort u = p[i].unicode();
        if (u >= 0x80)
            return nullptr;
        if (bEscape && u < 64 && ((kEscapedBits >> u) & 1u) != 0) {
            for (const char* pEntity = entityOf(u); *pEntity; ++pEntity)
                *pOut++ = *pEntity;
            continue;
        }
        *pOut++ = static_cast<char>(u);
    }
    return pOut;
}

} // namespace

CPLXMLWriter::CPLXMLWriter(QIODevice* pDevice, QTextCodec* pCodec)
    : m_pDevice(pDevice)
    , m_bUtf8(pCodec == nullptr)
{
    if (m_bUtf8) {
        m_buffer.resize(kFlushBytes);
        return;
    }
    m_stream.setDevice(pDevice);
    m_stream.setCodec(pCodec);
    const QByteArray name = pCodec->name();
    m_stream << QLatin1String("<?xml version=\"1.0\" encoding=\"")
             << protect(QString::fromLatin1(name.constData())) << QLatin1String("\"?>") << QLatin1Char('\n');
}

CPLXMLWriter::~CPLXMLWriter()
{
    if (autoNewLine && !atLineStart)
        newLine();
    if (m_bUtf8)
        flushBytes();
    else
        m_stream.flush();
}

char* CPLXMLWriter::room(std::size_t nBytes)
{
    if (m_nUsed + nBytes > m_buffer.size()) {
        flushBytes();
        if (nBytes > m_buffer.size())
            m_buffer.resize(nBytes);
    }
    return m_buffer.data() + m_nUsed;
}

void CPLXMLWriter::appendBytes(const char* p, std::size_t n)
{
    std::memcpy(room(n), p, n);
    m_nUsed += n;
}

void CPLXMLWriter::appendUtf8(const QChar* p, int n, bool bEscape)
{
    // ASCII, nearly all of a result file, is copied byte for byte (escaped where asked, as
    // protect() does); any other text is encoded by Qt's own UTF-8 conversion.
    int i = 0;
    while (i < n) {
        char* const pStart = room(static_cast<std::size_t>((bEscape ? 6 : 1) * (n - i)));
        char* pOut = pStart;
        for (; i < n; ++i) {
            const ushort u = p[i].unicode();
            if (u >= 0x80)
                break;
            const char* pEntity = bEscape ? entityOf(u) : nullptr;
            if (!pEntity) {
                *pOut++ = static_cast<char>(u);
                continue;
            }
            while (*pEntity)
                *pOut++ = *pEntity++;
        }
        m_nUsed += static_cast<std::size_t>(pOut - pStart);
        if (i == n)
            break;
        const int nWide = i;
        while (i < n && p[i].unicode() >= 0x80)
            ++i;
        const QByteArray wide = QStringView(p + nWide, i - nWide).toUtf8();
        appendBytes(wide.constData(), static_cast<std::size_t>(wide.size()));
    }
}

void CPLXMLWriter::put(QString const& strText)
{
    if (m_bUtf8)
        appendUtf8(strText.constData(), strText.size(), false);
    else
        m_stream << strText;
}

void CPLXMLWriter::put(QChar c)
{
    if (m_bUtf8)
        appendUtf8(&c, 1, false);
    else
        m_stream << c;
}

bool CPLXMLWriter::flushBytes()
{
    if (m_nUsed > 0) {
        if (!m_bFailed && m_pDevice->write(m_buffer.data(), static_cast<qint64>(m_nUsed)) != static_cast<qint64>(m_nUsed))
            m_bFailed = true;
        m_nUsed = 0;
    }
    return !m_bFailed;
}

void CPLXMLWriter::setNewLineAfterTags(bool bOn)
{
    autoNewLine = bOn;
}

QString CPLXMLWriter::protect(QString const& strText)
{
    // Most values (numbers, names) hold nothing to escape: they are shared, not copied.
    bool bPlain = true;
    for (const QChar c : strText) {
        const ushort u = c.unicode();
        if (u == '&' || u == '>' || u == '<' || u == '"' || u == '\'') {
            bPlain = false;
            break;
        }
    }
    if (bPlain)
        return strText;
    QString text = strText;
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return text;
}

QString CPLXMLWriter::opening(QString const& strName, AttrMap const& attributes)
{
    int nLength = strName.size() + 3;
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        nLength += it.key().size() + it.value().size() + 4;
    QString text;
    text.reserve(nLength);
    text += QLatin1Char('<');
    text += strName;
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
        text += QLatin1Char(' ');
        text += it.key();
        text += QLatin1String("=\"");
        text += protect(it.value());
        text += QLatin1Char('"');
    }
    text += QLatin1Char('>');
    return text;
}

void CPLXMLWriter::writePendingIndent()
{
    if (atLineStart) {
        put(indentText);
        atLineStart = false;
    }
}

void CPLXMLWriter::newLine()
{
    // The stream is flushed when the caller asks for its state or the writer ends, not per line.
    put(QLatin1Char('\n'));
    atLineStart = true;
}

void CPLXMLWriter::writeRaw(QString const& strText)
{
    put(strText);
    atLineStart = false;
}

void CPLXMLWriter::writeString(QString const& strText)
{
    put(protect(strText));
    atLineStart = false;
}

void CPLXMLWriter::writeOpenTag(QString const& strName, AttrMap const& attributes)
{
    writePendingIndent();
    put(opening(strName, attributes));
    indentText += QString(int(indentStep), QLatin1Char(' '));
    if (autoNewLine)
        newLine();
}

void CPLXMLWriter::writeCloseTag(QString const& strName)
{
    indentText.remove(0, int(indentStep));
    writePendingIndent();
    put(opening(QLatin1Char('/') + strName, AttrMap()));
    if (autoNewLine)
        newLine();
}

void CPLXMLWriter::writeAtomTag(QString const& strName, AttrMap const& attributes)
{
    writePendingIndent();
    QString tag = opening(strName, attributes);
    tag.insert(tag.size() - 1, QLatin1Char('/'));
    put(tag);
    if (autoNewLine)
        newLine();
}

void CPLXMLWriter::writeTaggedString(QString const& strName, QString const& strText, AttrMap const& attributes)
{
    writePendingIndent();
    put(opening(strName, attributes));
    writeString(strText);
    put(opening(QLatin1Char('/') + strName, AttrMap()));
    if (autoNewLine)
        newLine();
}

void CPLXMLWriter::writeTag(QString const& strName, const QString* const* ppNames, const QString* const* ppValues,
                            int nCount, bool bOpen)
{
    // The attributes' order by name, later duplicates replacing earlier ones (an insertion sort:
    // elements carry a handful of attributes).
    QVarLengthArray<int, 8> order;
    for (int i = 0; i < nCount; ++i) {
        int at = order.size();
        bool bReplace = false;
        while (at > 0) {
            const int nOrder = QString::compare(*ppNames[order[at - 1]], *ppNames[i]);
            if (nOrder == 0) {
                bReplace = true;
                --at;
                break;
            }
            if (nOrder < 0)
                break;
            --at;
        }
        if (bReplace) {
            order[at] = i;
            continue;
        }
        order.insert(at, i);
    }
    if (m_bUtf8 && writeAsciiTag(strName, ppNames, ppValues, order.constData(), order.size(), bOpen))
        return;
    writePendingIndent();
    if (m_bUtf8) {
        // Straight into the UTF-8 bytes, values escaped on the way.
        appendBytes("<", 1);
        appendUtf8(strName.constData(), strName.size(), false);
        for (const int i : order) {
            appendBytes(" ", 1);
            appendUtf8(ppNames[i]->constData(), ppNames[i]->size(), false);
            appendBytes("=\"", 2);
            appendUtf8(ppValues[i]->constData(), ppValues[i]->size(), true);
            appendBytes("\"", 1);
        }
        if (bOpen)
            appendBytes(">", 1);
        else
            appendBytes("/>", 2);
    } else {
        // The whole tag goes to the stream at once.
        m_strTag.resize(0);
        m_strTag += QLatin1Char('<');
        m_strTag += strName;
        for (const int i : order) {
            m_strTag += QLatin1Char(' ');
            m_strTag += *ppNames[i];
            m_strTag += QLatin1String("=\"");
            m_strTag += protect(*ppValues[i]);
            m_strTag += QLatin1Char('"');
        }
        m_strTag += bOpen ? QLatin1String(">") : QLatin1String("/>");
        put(m_strTag);
    }
    if (bOpen)
        indentText += QString(int(indentStep), QLatin1Char(' '));
    if (autoNewLine)
        newLine();
}

bool CPLXMLWriter::writeAsciiTag(QString const& strName, const QString* const* ppNames,
                                 const QString* const* ppValues, const int* pOrder, int nCount, bool bOpen)
{
    // Room for the longest form: every value character escaped (at most 6 bytes), the pending
    // indent, the brackets, the separators and the line end.
    std::size_t nNeed = static_cast<std::size_t>(indentText.size() + strName.size()) + 4;
    for (int k = 0; k < nCount; ++k)
        nNeed += 4 + static_cast<std::size_t>(ppNames[pOrder[k]]->size())
                 + 6 * static_cast<std::size_t>(ppValues[pOrder[k]]->size());
    char* const pStart = room(nNeed);
    char* p = pStart;
    if (atLineStart && !(p = copyAscii(p, indentText.constData(), indentText.size(), false)))
        return false;
    *p++ = '<';
    if (!(p = copyAscii(p, strName.constData(), strName.size(), false)))
        return false;
    for (int k = 0; k < nCount; ++k) {
        const QString& strAttribute = *ppNames[pOrder[k]];
        const QString& strValue = *ppValues[pOrder[k]];
        *p++ = ' ';
        if (!(p = copyAscii(p, strAttribute.constData(), strAttribute.size(), false)))
            return false;
        *p++ = '=';
        *p++ = '"';
        if (!(p = copyAscii(p, strValue.constData(), strValue.size(), true)))
            return false;
        *p++ = '"';
    }
    if (!bOpen)
        *p++ = '/';
    *p++ = '>';
    if (autoNewLine)
        *p++ = '\n';
    // Nothing outside ASCII: the bytes stand as written.
    m_nUsed += static_cast<std::size_t>(p - pStart);
    atLineStart = autoNewLine;
    if (bOpen)
        indentText += QString(int(indentStep), QLatin1Char(' '));
    return true;
}

void CPLXMLWriter::writeHexWordsTag(QString const& strName, QString const& strAttribute, const void* pWords,
                                    std::size_t nCount)
{
    if (!m_bUtf8) {
        // Through the codec's stream: the text is built and written as any other value.
        QString strText(static_cast<int>(8 * nCount), Qt::Uninitialized);
        hxformats::hexOfWords(pWords, nCount, reinterpret_cast<char16_t*>(strText.data()));
        const QString* pName = &strAttribute;
        const QString* pValue = &strText;
        writeTag(strName, &pName, &pValue, 1, false);
        return;
    }
    writePendingIndent();
    appendBytes("<", 1);
    appendUtf8(strName.constData(), strName.size(), false);
    appendBytes(" ", 1);
    appendUtf8(strAttribute.constData(), strAttribute.size(), false);
    appendBytes("=\"", 2);
    // Hexadecimal digits need no escaping; they are encoded into the buffer a piece at a time, so
    // that the buffer keeps its size however long the array.
    constexpr std::size_t kWordsPerPiece = kFlushBytes / 16;
    const auto* p = static_cast<const unsigned char*>(pWords);
    for (std::size_t i = 0; i < nCount;) {
        const std::size_t n = std::min(kWordsPerPiece, nCount - i);
        hxformats::hexOfWords(p + 4 * i, n, room(8 * n));
        m_nUsed += 8 * n;
        i += n;
    }
    appendBytes("\"/>", 3);
    if (autoNewLine)
        newLine();
}

bool CPLXMLWriter::hasWriteError()
{
    if (m_bUtf8)
        return !flushBytes();
    m_stream.flush();
    return m_stream.status() != QTextStream::Ok;
}
