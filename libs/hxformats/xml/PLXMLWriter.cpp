#include "hxformats/xml/PLXMLWriter.h"

#include <QIODevice>
#include <QTextCodec>
#include <QVarLengthArray>

CPLXMLWriter::CPLXMLWriter(QIODevice* pDevice, QTextCodec* pCodec)
    : m_stream(pDevice)
{
    if (!pCodec) {
        m_stream.setCodec("UTF-8");
        m_stream.setAutoDetectUnicode(true);
        return;
    }
    m_stream.setCodec(pCodec);
    const QByteArray name = pCodec->name();
    m_stream << QLatin1String("<?xml version=\"1.0\" encoding=\"")
             << protect(QString::fromLatin1(name.constData())) << QLatin1String("\"?>") << QLatin1Char('\n');
}

CPLXMLWriter::~CPLXMLWriter()
{
    if (autoNewLine && !atLineStart)
        newLine();
    m_stream.flush();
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
        m_stream << indentText;
        atLineStart = false;
    }
}

void CPLXMLWriter::newLine()
{
    // The stream is flushed when the caller asks for its state or the writer ends, not per line.
    m_stream << QLatin1Char('\n');
    atLineStart = true;
}

void CPLXMLWriter::writeRaw(QString const& strText)
{
    m_stream << strText;
    atLineStart = false;
}

void CPLXMLWriter::writeString(QString const& strText)
{
    m_stream << protect(strText);
    atLineStart = false;
}

void CPLXMLWriter::writeOpenTag(QString const& strName, AttrMap const& attributes)
{
    writePendingIndent();
    m_stream << opening(strName, attributes);
    indentText += QString(int(indentStep), QLatin1Char(' '));
    if (autoNewLine)
        newLine();
}

void CPLXMLWriter::writeCloseTag(QString const& strName)
{
    indentText.remove(0, int(indentStep));
    writePendingIndent();
    m_stream << opening(QLatin1Char('/') + strName, AttrMap());
    if (autoNewLine)
        newLine();
}

void CPLXMLWriter::writeAtomTag(QString const& strName, AttrMap const& attributes)
{
    writePendingIndent();
    QString tag = opening(strName, attributes);
    tag.insert(tag.size() - 1, QLatin1Char('/'));
    m_stream << tag;
    if (autoNewLine)
        newLine();
}

void CPLXMLWriter::writeTaggedString(QString const& strName, QString const& strText, AttrMap const& attributes)
{
    writePendingIndent();
    m_stream << opening(strName, attributes);
    writeString(strText);
    m_stream << opening(QLatin1Char('/') + strName, AttrMap());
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
            const QString& previous = *ppNames[order[at - 1]];
            if (previous == *ppNames[i]) {
                bReplace = true;
                --at;
                break;
            }
            if (previous < *ppNames[i])
                break;
            --at;
        }
        if (bReplace) {
            order[at] = i;
            continue;
        }
        order.insert(at, i);
    }
    writePendingIndent();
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
    m_stream << m_strTag;
    if (bOpen)
        indentText += QString(int(indentStep), QLatin1Char(' '));
    if (autoNewLine)
        newLine();
}

bool CPLXMLWriter::hasWriteError()
{
    m_stream.flush();
    return m_stream.status() != QTextStream::Ok;
}
