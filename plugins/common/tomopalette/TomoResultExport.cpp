/*
 * Turns result tables into text or CSV files and clipboard text, and supplies the small rules
 * around them. For a file, tomoExportPath() settles the name, tomoExportSeparator() derives the
 * separator from that name, tomoExportText() builds the lines and writeTomoExportFile() stores
 * them. The tree functions deliver the header and rows in the form the text builders take. The
 * functions share no state, so the path, separator and rows are handed from one to the next by the
 * caller.
 */
#include "tomopalette/TomoResultExport.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

QString tomoExportPath(const QString& strPath, const QString& strFilter, bool bCsvOnly)
{
    QString strOut = strPath;
    const QString strSuffix = QFileInfo(strOut).suffix().toLower();
    // "scan." has an empty suffix; without dropping the dot, the CSV filter would give
    // "scan..csv".
    if (strSuffix.isEmpty() && strOut.endsWith(QLatin1Char('.')))
        strOut.chop(1);
    QString strExtension;
    if (bCsvOnly) {
        if (strSuffix == QLatin1String("csv"))
            return strOut;
        if (strFilter.contains(QLatin1String("*.csv"), Qt::CaseInsensitive))
            strExtension = QStringLiteral("csv");
    } else {
        if (strSuffix == QLatin1String("txt") || strSuffix == QLatin1String("csv"))
            return strOut;
        if (strFilter.contains(QLatin1String("*.txt"), Qt::CaseInsensitive))
            strExtension = QStringLiteral("txt");
        else if (strFilter.contains(QLatin1String("*.csv"), Qt::CaseInsensitive))
            strExtension = QStringLiteral("csv");
    }
    // A filter that names no known extension leaves the path as it is. Otherwise the extension is
    // appended, not swapped in: "run.v2" with a "*.csv" filter becomes "run.v2.csv".
    if (strSuffix == strExtension || strExtension.isEmpty())
        return strOut;
    return strOut + QLatin1Char('.') + strExtension;
}

QString tomoExportSeparator(const QString& strPath, bool bCsvOnly)
{
    if (bCsvOnly)
        return strPath.contains(QLatin1String(".csv"), Qt::CaseInsensitive) ? QStringLiteral(",") : QString();
    if (strPath.contains(QLatin1String(".txt"), Qt::CaseInsensitive))
        return QStringLiteral(" ");
    if (strPath.contains(QLatin1String(".csv"), Qt::CaseInsensitive))
        return QStringLiteral(",");
    return QString();
}

bool isTomoExportNameTooLong(const QString& strPath)
{
    return QFileInfo(strPath).fileName().size() >= 186;
}

QString tomoExportTooLongText(const QString& strPath)
{
    const QString strName = QFileInfo(strPath).fileName();
    // Integer division gives the odd character to the second half: 187 characters split into 93
    // and 94.
    const int nHalf = strName.size() / 2;
    return QStringLiteral("The path you entered, \n'") + strName.left(nHalf) + QLatin1Char('\n') + strName.mid(nHalf)
        + QStringLiteral("',\nis too long. Enter a shorter path");
}

QString tomoExportCell(const QString& strCell, const QString& strSeparator)
{
    // A comma forces quotes even when the separator is a blank or a tab. An empty separator is
    // skipped because contains() finds an empty string in every text, which would quote every
    // cell.
    const bool bQuote = strCell.contains(QLatin1Char(',')) || strCell.contains(QLatin1Char('"'))
        || strCell.contains(QLatin1Char('\n')) || strCell.contains(QLatin1Char('\r'))
        || (!strSeparator.isEmpty() && strCell.contains(strSeparator));
    if (!bQuote)
        return strCell;
    QString strQuoted = strCell;
    // Inner quotes are doubled before the outer pair is added, so 5" is written as "5""".
    strQuoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + strQuoted + QLatin1Char('"');
}

namespace {

// The separator stands between cells and a line feed after the last one. An empty list still
// yields a line feed, so an empty row keeps its line.
QString joinLine(const QStringList& lstCells, const QString& strSeparator, bool bQuoteAll)
{
    QString strLine;
    for (int i = 0; i < lstCells.size(); ++i) {
        if (bQuoteAll) {
            QString strCell = lstCells.at(i);
            strCell.replace(QLatin1String("\""), QLatin1String("\"\""));
            strLine += QLatin1Char('"') + strCell + QLatin1Char('"');
        } else {
            strLine += tomoExportCell(lstCells.at(i), strSeparator);
        }
        strLine += (i + 1 < lstCells.size()) ? strSeparator : QStringLiteral("\n");
    }
    if (lstCells.isEmpty())
        strLine = QStringLiteral("\n");
    return strLine;
}

} // namespace

QString tomoExportText(const QStringList& lstHeader, const QList<QStringList>& lstRows, const QString& strSeparator)
{
    QString strText = joinLine(lstHeader, strSeparator, true);
    for (const QStringList& lstRow : lstRows)
        strText += joinLine(lstRow, strSeparator, false);
    return strText;
}

QString tomoClipboardText(const QStringList& lstHeader, const QList<QStringList>& lstRows)
{
    const QString strTab = QStringLiteral("\t");
    QString strText;
    // Built here because joinLine() would put quotes around cells that need them. A header without
    // cells adds no line at all.
    for (int i = 0; i < lstHeader.size(); ++i)
        strText += lstHeader.at(i) + ((i + 1 < lstHeader.size()) ? strTab : QStringLiteral("\n"));
    for (const QStringList& lstRow : lstRows)
        strText += joinLine(lstRow, strTab, false);
    return strText;
}

bool writeTomoExportFile(const QString& strPath, const QString& strText)
{
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Latin-1 keeps every character of most rows; a text with one beyond it (the trade-mark sign
    // of the version row) is written as UTF-8, marked as such for the programs that open it.
    bool bLatin1 = true;
    for (const QChar c : strText)
        bLatin1 = bLatin1 && c.unicode() <= 0xFF;
    const QByteArray baText = bLatin1 ? strText.toLatin1() : QByteArray("\xEF\xBB\xBF") + strText.toUtf8();
    // The target is replaced at commit(), so cancelling after a short write discards the
    // incomplete text and keeps the existing file.
    if (oFile.write(baText) != baText.size()) {
        oFile.cancelWriting();
        return false;
    }
    return oFile.commit();
}

QStringList tomoTreeHeader(const QTreeWidget* pTree)
{
    QStringList lstHeader;
    if (!pTree)
        return lstHeader;
    // Without a header item each column still gets an empty text, so the header has as many cells
    // as the rows.
    const QTreeWidgetItem* pHeader = pTree->headerItem();
    for (int c = 0; c < pTree->columnCount(); ++c)
        lstHeader.append(pHeader ? pHeader->text(c) : QString());
    return lstHeader;
}

QList<QStringList> tomoTreeRows(const QTreeWidget* pTree, bool bSelectedOnly)
{
    QList<QStringList> lstRows;
    if (!pTree)
        return lstRows;
    // The iterator takes a non-const tree, hence the cast; the walk itself just reads texts and
    // selection.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(pTree)); *it; ++it) {
        if (bSelectedOnly && !(*it)->isSelected())
            continue;
        QStringList lstRow;
        for (int c = 0; c < pTree->columnCount(); ++c)
            lstRow.append((*it)->text(c));
        lstRows.append(lstRow);
    }
    return lstRows;
}

QList<float> tomoSpotPositions(const QString& strText)
{
    QList<float> lstPositions;
    if (strText.isEmpty())
        return lstPositions;
    const QStringList lstPieces = strText.split(QLatin1Char(';'));
    // "1.5;2;" gives 1.5 and 2, while "1;;2" gives 1, 0 and 2: an empty piece inside the text
    // keeps its place, and toFloat() returns 0 for a piece it can't read.
    for (int i = 0; i < lstPieces.size(); ++i) {
        // A text ending in ";" has nothing after its last separator.
        if (i + 1 == lstPieces.size() && lstPieces.at(i).isEmpty() && i > 0)
            break;
        lstPositions.append(lstPieces.at(i).trimmed().toFloat());
    }
    return lstPositions;
}

bool tomoNormalisedSpot(float fPixel, int nSize, int nWidth, double dFovCm, double dExtent, float& fOut)
{
    // Written as negated comparisons so that a NaN field of view or extent is refused too. fOut is
    // left untouched on failure.
    if (!(dFovCm > 0.0) || nWidth <= 0 || !(dExtent > 0.0))
        return false;
    // Dividing by 10 turns pixels per cm into pixels per mm. With 512 pixels over 25.6 cm that is
    // 2; pixel 356 of 512 and an extent of 100 then give (356 - 256) / (2 * 100) = 0.5.
    const double dPixelsPerMm = double(nWidth) / dFovCm / 10.0;
    fOut = float((double(fPixel) - double(nSize / 2)) / (dPixelsPerMm * dExtent));
    return true;
}

QStringList tomoGraphicsFilters()
{
    return {QStringLiteral("Bitmap Image (*.bmp)"), QStringLiteral("JPEG Image (*.jpg)"),
            QStringLiteral("PNG Image (*.png)"), QStringLiteral("Postscript Enhanced Metafile (*.eps)"),
            QStringLiteral("Tagged Image File Format (*.tiff)"), QStringLiteral("DICOM (*.dcm)")};
}

// Entry i belongs to entry i of tomoGraphicsFilters(), so a format must be added or moved in both
// lists.
QStringList tomoGraphicsExtensions()
{
    return {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"),
            QStringLiteral("eps"), QStringLiteral("tiff"), QStringLiteral("dcm")};
}
