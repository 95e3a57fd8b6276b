/*
 * Treats a comma-separated file as a table that is read again for each query and rebuilt in full
 * for each change. Queries go through readLines(). Changes first ask writable(), then edit the
 * list of lines and hand the joined text to rewrite(), which swaps the file and reopens the
 * handle. No parsed rows are kept between calls, so a line number can be out of date after a
 * change: with the lines "h", "", "a", row "a" moves from 2 to 1 once a rewrite drops the empty
 * line.
 */
#include "hxtoolkit/statistics/CHXSCSVParser.h"

#include "hxtoolkit/log/CHXSLog.h"

#include "hxformats/common/PLPlatform.h"

#include <QSaveFile>

#include <algorithm>

namespace {

// The file is opened without QIODevice::Text, so both characters reach the disk unchanged.
const QString kLineEnd = QStringLiteral("\r\n");

// The file content for \a lines from \a from on: empty lines are dropped, each kept one ends
// with the line break the file uses.
QString joinedLines(const QStringList& lines, int from = 0)
{
    QString content;
    for (int i = from; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty())
            content += lines.at(i) + kLineEnd;
    }
    return content;
}

} // namespace

// A failed open does not throw: m_bOpen stays false, reads come back empty and changes return
// HXS_FILE_OPERATION_FAILED. The header is written only if the file has no text or its first line
// has fewer fields than \a columns. With three columns "a,b" is replaced, while "x,y,z" stays,
// whatever its names.
CHXSCSVParser::CHXSCSVParser(const QString& path, const QStringList& columns)
    : m_pFile(std::make_unique<QFile>(path))
{
    if (!m_pFile->open(QIODevice::ReadWrite)) {
        postLogEntry(QStringLiteral("%1 is already opened by another application. Please close it.").arg(path), 1);
        return;
    }
    m_bOpen = true;
    if (columns.isEmpty())
        return;
    m_lstColumns = columns;
    const QStringList lines = readLines();
    const bool anyLine =
        std::any_of(lines.begin(), lines.end(), [](const QString& line) { return !line.isEmpty(); });
    const int headerFields = lines.isEmpty() ? 0 : lines.first().split(QLatin1Char(',')).size();
    if (!anyLine || headerFields < columns.size())
        addHeader(columns);
}

CHXSCSVParser::~CHXSCSVParser()
{
    if (m_pFile && m_pFile->isOpen()) {
        m_pFile->flush();
        m_pFile->close();
    }
}

QStringList CHXSCSVParser::readLines()
{
    QStringList lines;
    if (!m_bOpen)
        return lines;
    const qint64 position = m_pFile->pos();
    m_pFile->seek(0);
    const QString text = QString::fromUtf8(m_pFile->readAll());
    m_pFile->seek(position);
    if (text.isEmpty())
        return lines;
    // "a\r\n\r\nb\r\n" ends up as "a", "", "b": the blank line stays in the list so that indexes
    // match the lines of the file.
    lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // A final line break does not start another line.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

ESTATUS CHXSCSVParser::writable() const
{
    if (!m_pFile)
        return HXS_INVALID_POINTER;
    if (!m_bOpen)
        return HXS_FILE_OPERATION_FAILED;
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSCSVParser::rewrite(const QString& content)
{
    // The new content goes to a temporary file that replaces the table only when complete: a
    // failed rewrite leaves the table as it was.
    const QByteArray bytes = content.toUtf8();
    const QString path = m_pFile->fileName();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return HXS_WRITE_FAILED;
    // The size is compared in UTF-8 bytes, which can outnumber the characters of the text.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return HXS_WRITE_FAILED;
    }
    if (!hxformats::commitSaveFile(out))
        return HXS_WRITE_FAILED;
    // The open handle still reads the file that was replaced: it follows the new one.
    m_pFile->close();
    if (!m_pFile->open(QIODevice::ReadWrite)) {
        // From here on writable() refuses further changes, as there is no handle left to read the
        // table from.
        m_bOpen = false;
        return HXS_WRITE_FAILED;
    }
    m_pFile->seek(m_pFile->size());
    return HXS_NO_PROBLEM;
}

bool CHXSCSVParser::flush()
{
    return m_bOpen && m_pFile->flush();
}

int CHXSCSVParser::getNumRows()
{
    int rows = 0;
    for (const QString& line : readLines()) {
        if (!line.isEmpty())
            ++rows;
    }
    return rows;
}

int CHXSCSVParser::getCSVRowNumber(const QString& key)
{
    if (!m_bOpen)
        return -1;
    const QStringList lines = readLines();
    for (int i = 0; i < lines.size(); ++i) {
        // Leading empty fields are skipped, so the key of ",x,y" is "x".
        const QStringList fields = lines.at(i).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!fields.isEmpty() && fields.first() == key)
            return i;
    }
    return -1;
}

QString CHXSCSVParser::getCSVColumnValue(int line, int column)
{
    const QStringList lines = readLines();
    if (line < 0 || line >= lines.size())
        return QString();
    const QStringList fields = lines.at(line).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (column < 0 || column >= fields.size())
        return QString();
    return fields.at(column);
}

ESTATUS CHXSCSVParser::setCSVColumnValue(int line, int column, const QString& value)
{
    if (const ESTATUS usable = writable(); usable != HXS_NO_PROBLEM)
        return usable;
    QStringList lines = readLines();
    bool found = false;
    if (line >= 0 && line < lines.size() && !lines.at(line).isEmpty() && column >= 0) {
        // Columns are counted as in getCSVColumnValue(), so "c" is column 1 of "a,,c". A column
        // past the end adds one field without padding: column 5 on "a,b" puts the value at column
        // 2.
        QStringList fields = lines.at(line).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (column < fields.size())
            fields[column] = value;
        else
            fields.append(value);
        lines[line] = fields.join(QLatin1Char(','));
        found = true;
    }
    // The file is rewritten even when the line was not found, so a write failure is reported ahead
    // of HXS_MATCH_NOT_FOUND.
    const ESTATUS written = rewrite(joinedLines(lines));
    if (written != HXS_NO_PROBLEM)
        return written;
    return found ? HXS_NO_PROBLEM : HXS_MATCH_NOT_FOUND;
}

ESTATUS CHXSCSVParser::addRow(const QStringList& fields)
{
    if (const ESTATUS usable = writable(); usable != HXS_NO_PROBLEM)
        return usable;
    // The new row gets no line break of its own; joinedLines() supplies it at the next rewrite.
    return rewrite(joinedLines(readLines()) + fields.join(QLatin1Char(',')));
}

ESTATUS CHXSCSVParser::removeRow(const QString& key)
{
    if (const ESTATUS usable = writable(); usable != HXS_NO_PROBLEM)
        return usable;
    QStringList lines = readLines();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&key](const QString& line) { return line.split(QLatin1Char(',')).first() == key; }),
                lines.end());
    return rewrite(joinedLines(lines));
}

ESTATUS CHXSCSVParser::addHeader(const QStringList& columns)
{
    if (columns.isEmpty())
        return HXS_WRONG_INFORMATION;
    if (const ESTATUS usable = writable(); usable != HXS_NO_PROBLEM)
        return usable;
    return rewrite(columns.join(QLatin1Char(',')) + kLineEnd + joinedLines(readLines(), 1));
}
