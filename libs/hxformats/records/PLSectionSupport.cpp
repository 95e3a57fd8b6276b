/*
 * Scans byte buffers for sections that open with a "***" head line, tidies the values taken from
 * them, and reads, replaces or extends files. The scanners build on one another: nextSection()
 * walks the buffer with nextLine() and tests each line with isHeadLine(). They keep no state, so
 * the caller carries the position from one call to the next.
 */
#include "records/PLSectionSupport_p.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLSection.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <new>

namespace hxformats {
namespace detail {

bool nextLine(const char* data, qsizetype len, qsizetype pos, qsizetype& end)
{
    // This test also ends the loops of nextSection(): at len no line is left, and end stays as it
    // was.
    if (pos < 0 || pos >= len)
        return false;
    const void* lf = std::memchr(data + pos, '\n', size_t(len - pos));
    // For "ab\ncd" (length 5) position 0 gives end 3, position 3 finds no LF and gives end 5, and
    // position 5 gives false.
    end = lf ? qsizetype(static_cast<const char*>(lf) - data) + 1 : len;
    return true;
}

bool isHeadLine(const char* data, qsizetype begin, qsizetype end)
{
    qsizetype i = begin;
    while (i < end && (data[i] == ' ' || data[i] == '\t'))
        ++i;
    // The length is tested first, so that a short last line is not read past its end.
    return end - i >= 3 && data[i] == '*' && data[i + 1] == '*' && data[i + 2] == '*';
}

bool nextSection(const char* data, qsizetype len, qsizetype& pos, qsizetype& begin, qsizetype& end)
{
    qsizetype p = pos;
    qsizetype lineEnd = 0;
    bool found = false;
    while (nextLine(data, len, p, lineEnd)) {
        if (isHeadLine(data, p, lineEnd)) {
            found = true;
            break;
        }
        p = lineEnd;
    }
    if (!found) {
        pos = len;
        return false;
    }
    begin = p;
    qsizetype q = lineEnd;
    while (nextLine(data, len, q, lineEnd)) {
        if (isHeadLine(data, q, lineEnd))
            break;
        q = lineEnd;
    }
    // In "x\n***A:1\nb\n***B:2\n" the first call from 0 skips the "x" line, gives [2, 11) and
    // leaves pos at 11; the next gives [11, 18).
    end = q;
    pos = q;
    return true;
}

QString normaliseLineEnds(QString text)
{
    // Pairs go first: replacing each CR first would turn one CRLF into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool sectionKeyOfHeadLine(const QString& head, QString& key)
{
    int marker = head.indexOf(QLatin1String("*** "));
    int prefix = 4;
    if (marker < 0) {
        marker = head.indexOf(QLatin1String("***"));
        prefix = 3;
    }
    const int colon = head.indexOf(QLatin1Char(':'));
    const int hash = head.indexOf(QLatin1Char('#'));
    if (marker < 0 || colon < 0 || colon < marker + prefix || (hash >= 0 && hash < colon))
        return false;
    // For "*** Key: name" marker is 0, prefix 4 and colon 7, so the key is the 3 characters from
    // position 4 on.
    key = head.mid(marker + prefix, colon - marker - prefix).trimmed();
    return true;
}

QString commentFree(const QString& value)
{
    // left() of a negative count is the whole text.
    return value.left(value.indexOf(QLatin1Char('#'))).trimmed();
}

float floatOrZero(const QString& text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    // "1e39" gives 0 here because it exceeds a float, while doubleOrZero() keeps it.
    return ok ? value : 0.0f;
}

double doubleOrZero(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

ESTATUS readWholeFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return HXS_OPEN_FAILED;
    const qint64 size = file.size();
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return HXS_OUT_OF_MEMORY;
    }
    if (file.isSequential())
        return HXS_NO_PROBLEM;
    if (bytes.size() < size)
        return HXS_END_OF_FILE;
    return HXS_NO_PROBLEM;
}

ESTATUS writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    // Asked before the commit, since afterwards the file exists in either case.
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return HXS_OPEN_FAILED;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return HXS_UNKNOWN_ERROR;
    }
    if (!commitSaveFile(file))
        return HXS_UNKNOWN_ERROR;
    if (!existed)
        applyStandardPermissions(path);
    return HXS_NO_PROBLEM;
}

ESTATUS appendToFile(const QString& path, const QByteArray& bytes)
{
    const bool existed = QFileInfo::exists(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return HXS_OPEN_FAILED;
    const qint64 oldSize = file.size();
    // The flush brings a failed write to light while the file is still open and can be cut back.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written) {
        file.resize(oldSize);
        return HXS_UNKNOWN_ERROR;
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        return HXS_UNKNOWN_ERROR;
    if (!existed)
        applyStandardPermissions(path);
    return HXS_NO_PROBLEM;
}

// The caller owns the result. The array must hold at least count entries.
CPLSection* newSectionWithKeys(const QString& key, const QString& name, const QString* keys, int count)
{
    auto* section = new CPLSection(key, name);
    for (int i = 0; i < count; ++i)
        section->addKeyValue(keys[i], QString());
    return section;
}

} // namespace detail
} // namespace hxformats
