// Look-ups over record text that build no record: one value by a line scan, and the cutting of
// sections off a text one by one.
#include "hxformats/records/PLClickInfo.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "records/PLSectionSupport_p.h"

#include <QFile>

#include <cstring>

using namespace hxformats::detail;

namespace {

// Step of the scan shared by the file and buffer forms: true when the line holds the key. The
// value is the text after "<key>:" up to a line end that came from a lone CR, trimmed.
bool matchLine(QString line, const QString& search, QString* pstrValue)
{
    line = normaliseLineEnds(line).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return false;
    const int at = line.indexOf(search, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    const int start = at + search.size();
    const int lf = line.indexOf(QLatin1Char('\n'), start);
    *pstrValue = line.mid(start, lf < 0 ? -1 : lf - start).trimmed();
    return true;
}

} // namespace

ESTATUS CPLClickInfo::obtainValueFromClickInfoFile(QString strPath, QString strKey, QString* pstrValue)
{
    if (!pstrValue)
        return HXS_INVALID_POINTER;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return HXS_OPEN_FAILED;
    *pstrValue = QStringLiteral("");
    const QString search = strKey + QLatin1Char(':');
    // Lines come in pieces of at most 249 bytes, so a very long line is read bit by bit.
    char buffer[250];
    while (!file.atEnd()) {
        const qint64 n = file.readLine(buffer, sizeof buffer);
        if (n <= 0)
            break;
        if (matchLine(QString::fromLatin1(buffer, int(n)), search, pstrValue))
            return HXS_NO_PROBLEM;
    }
    return HXS_ID_NOT_FOUND;
}

ESTATUS CPLClickInfo::obtainValueFromClickInfoFile(char* pBuffer, QString strKey, QString* pstrValue)
{
    if (!pstrValue)
        return HXS_INVALID_POINTER;
    const QString text = pBuffer ? QString::fromLatin1(pBuffer) : QString();
    *pstrValue = QStringLiteral("");
    const QString search = strKey + QLatin1Char(':');
    // Text-stream lines end at LF (a CR before it is dropped); longer lines come in pieces of 200.
    const int maxPiece = 200;
    int pos = 0;
    while (pos < text.size()) {
        int lf = text.indexOf(QLatin1Char('\n'), pos);
        const int lineEnd = lf < 0 ? text.size() : lf;
        int pieceEnd = lineEnd;
        int next = lf < 0 ? text.size() : lf + 1;
        if (pieceEnd - pos > maxPiece) {
            pieceEnd = pos + maxPiece;
            next = pieceEnd;
        } else if (pieceEnd > pos && lf >= 0 && text.at(pieceEnd - 1) == QLatin1Char('\r')) {
            --pieceEnd;
        }
        if (matchLine(text.mid(pos, pieceEnd - pos), search, pstrValue))
            return HXS_NO_PROBLEM;
        pos = next;
    }
    return HXS_ID_NOT_FOUND;
}

ESTATUS CPLClickInfo::copySectionBuffer(QString const& strText, QString& strSection, int& nLength,
                                        QString* pstrSectionKey)
{
    nLength = 0;
    if (strText.isEmpty())
        return HXS_INVALID_POINTER;
    const QString& prefix = PLConstants::SECTIONKEY_PREFIX;
    // Only what stands before the first colon matters, so a caller walking a long text section by
    // section pays for each section once.
    const int colon = strText.indexOf(QLatin1Char(':'));
    const QStringRef head = strText.leftRef(colon < 0 ? 0 : colon);
    const int hash = head.indexOf(QLatin1Char('#'));
    const int lf = head.indexOf(QLatin1Char('\n'));

    // The section ends at the next "*** ", unless the line holding it begins with '#'.
    int end = -1;
    int from = prefix.size();
    while (from <= strText.size()) {
        const int next = strText.indexOf(prefix, from);
        if (next < 0)
            break;
        const int lineStart = strText.lastIndexOf(QLatin1Char('\n'), next - 1) + 1;
        if (lineStart < strText.size() && strText.at(lineStart) == QLatin1Char('#')) {
            from = next + 1;
            continue;
        }
        end = next;
        break;
    }
    if (end < 0)
        end = strText.size();

    if (!strText.startsWith(prefix) || colon < 0 || (lf >= 0 && lf < colon) || (hash >= 0 && hash < colon))
        return HXS_CORRUPT_FILE;
    nLength = end;
    strSection = strText.left(end);
    if (pstrSectionKey)
        *pstrSectionKey = strText.mid(prefix.size(), colon - prefix.size()).trimmed();
    return HXS_NO_PROBLEM;
}

ESTATUS CPLClickInfo::parseSectionFromBuffer(QString& strSectionText, QString& strSectionKey,
                                             CPLSection** ppSection, bool /*bUnused*/)
{
    if (!ppSection)
        return HXS_INVALID_POINTER;
    *ppSection = nullptr;
    auto* section = new CPLSection();
    ESTATUS status = section->setSectionKey(strSectionKey);
    if (status != HXS_NO_PROBLEM) {
        delete section;
        return status;
    }
    if (strSectionText.isEmpty()) {
        delete section;
        return HXS_NO_PROBLEM;
    }
    const QString& text = strSectionText;
    const int lf = text.indexOf(QLatin1Char('\n'));
    const QString head = text.left(lf);
    const int colon = head.indexOf(QLatin1Char(':'));
    const int hash = head.indexOf(QLatin1Char('#'));
    if (colon < 0 || (hash >= 0 && hash < colon)) {
        delete section;
        return HXS_CORRUPT_FILE;
    }
    status = section->setSectionName(head.mid(colon + 1).trimmed());
    if (status != HXS_NO_PROBLEM) {
        delete section;
        return status;
    }
    section->loadSectionData(lf < 0 ? QString() : text.mid(lf + 1));
    *ppSection = section;
    return HXS_NO_PROBLEM;
}
