/*
 * Turns measurement tables into delimited text and writes that text to a file. An export settles
 * the final file name first, because its suffix decides the separator, then builds the layout and
 * writes it in one step. Tables are read in visual order, so columns or rows the user has moved
 * come out as they appear on screen. Reading the catalogue headers also updates the column
 * positions in the shared catalogue, so it is more than a plain read.
 */
#include "measurements/HXSMeasurementExport.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSRoiMeasItems.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableWidget>

namespace {

/// Appends \a strField to \a strOut as quoteMeasField gives it, without a copy of the field.
void appendMeasField(QString& strOut, const QString& strField, const QString& strSeparator)
{
    // A one-character separator is compared inside the loop below; a longer one needs the
    // substring search. An empty separator falls back to the comma, which the loop tests for
    // anyway.
    const ushort cSeparator = strSeparator.size() == 1 ? strSeparator.at(0).unicode() : ushort(',');
    bool bQuote = strSeparator.size() > 1 && strField.contains(strSeparator);
    const QChar* pChars = strField.constData();
    const int nSize = strField.size();
    // Stops at the first character that calls for quotes, so a bare field is scanned once and then
    // appended in one piece.
    for (int i = 0; !bQuote && i < nSize; ++i) {
        const ushort c = pChars[i].unicode();
        bQuote = c == cSeparator || c == ',' || c == '"' || c == '\n' || c == '\r';
    }
    if (!bQuote) {
        strOut.append(pChars, nSize);
        return;
    }
    strOut += QLatin1Char('"');
    // Inner quotes are doubled while copying: a"b is written as "a""b".
    for (int i = 0; i < nSize; ++i) {
        if (pChars[i] == QLatin1Char('"'))
            strOut += QLatin1Char('"');
        strOut += pChars[i];
    }
    strOut += QLatin1Char('"');
}

/// The header line of the catalogue layout: each name quoted, inner quotes doubled.
void appendCatalogueHeader(QString& strText, const QStringList& lstHeaders, const QString& strSeparator)
{
    for (int l = 0; l < lstHeaders.size(); ++l) {
        // Simplifying turns line breaks and runs of blanks into single spaces, which keeps the
        // header on one line.
        QString strName = lstHeaders.at(l).simplified();
        strName.replace(QLatin1String("\""), QLatin1String("\"\""));
        strText += QLatin1Char('"');
        strText += strName;
        strText += QLatin1Char('"');
        if (l + 1 < lstHeaders.size())
            strText += strSeparator;
        else
            strText += QLatin1Char('\n');
    }
}

/// One line of the catalogue layout.
void appendCatalogueRow(QString& strText, const QStringList& lstRow, const QString& strSeparator)
{
    // The line break follows the last cell, so a row without cells adds nothing, not even an empty
    // line.
    for (int c = 0; c < lstRow.size(); ++c) {
        appendMeasField(strText, lstRow.at(c), strSeparator);
        if (c + 1 < lstRow.size())
            strText += strSeparator;
        else
            strText += QLatin1Char('\n');
    }
}

/// The cells of visual row \a v of \a pTable in visual column order (see measTableRows); false
/// for a missing cell unless \a bMissingAsEmpty.
bool tableRow(QTableWidget* pTable, int v, QStringList* plstRow, bool bSelectedOnly, bool bMissingAsEmpty)
{
    QHeaderView* pHeader = pTable->horizontalHeader();
    // The item lookup takes logical indexes while v and j count visual positions. Without the
    // mapping, moved rows or columns would come out in their original order.
    const int r = pTable->verticalHeader()->logicalIndex(v);
    plstRow->clear();
    for (int j = 0; j < pTable->columnCount(); ++j) {
        const QTableWidgetItem* pItem = pTable->item(r, pHeader->logicalIndex(j));
        if (!pItem) {
            // On this return the list holds only the cells read so far, so the caller must not use
            // it as a row.
            if (!bMissingAsEmpty)
                return false;
            // An empty text keeps the later cells under their own headers. With a selection a
            // missing cell cannot be selected and is left out.
            if (!bSelectedOnly)
                *plstRow << QStringLiteral("");
            continue;
        }
        if (!bSelectedOnly || pItem->isSelected()) {
            // Cells of the measurement item type supply their own text; other items give the text
            // they display.
            const CHXSRoiMeasTableItem* pCell = CHXSRoiMeasTableItem::cast(pItem);
            *plstRow << (pCell ? pCell->cellText() : pItem->text());
        }
    }
    return true;
}

} // namespace

QString quoteMeasField(const QString& strField, const QString& strSeparator)
{
    // The same quoting rule as in appendMeasField, which serves the catalogue rows while this one
    // serves the grid and 3D layouts. A change to one has to be made in the other, or the layouts
    // will quote differently.
    const bool bQuote = (!strSeparator.isEmpty() && strField.contains(strSeparator)) || strField.contains(QLatin1Char(','))
        || strField.contains(QLatin1Char('"')) || strField.contains(QLatin1Char('\n')) || strField.contains(QLatin1Char('\r'));
    if (!bQuote)
        return strField;
    QString strInner = strField;
    strInner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + strInner + QLatin1Char('"');
}

QString measExportFileName(const QString& strTyped, const QString& strFilter)
{
    // Only the part after the last dot counts: "Run.TXT" is kept as typed, while "scan.v2" has the
    // suffix "v2" and becomes "scan.v2.txt" or "scan.v2.csv".
    const QString strSuffix = QFileInfo(strTyped).suffix().toLower();
    if (strSuffix == QLatin1String("txt") || strSuffix == QLatin1String("csv"))
        return strTyped;
    QString strExtension;
    // The text filter is tested first, so a filter naming both patterns gives "txt", as does one
    // naming neither.
    if (strFilter.contains(QLatin1String("*.txt"), Qt::CaseInsensitive))
        strExtension = QStringLiteral("txt");
    else if (strFilter.contains(QLatin1String("*.csv"), Qt::CaseInsensitive))
        strExtension = QStringLiteral("csv");
    else
        strExtension = QStringLiteral("txt");
    return strTyped + QLatin1Char('.') + strExtension;
}

QString measExportSeparator(const QString& strFileName)
{
    return QFileInfo(strFileName).suffix().toLower() == QLatin1String("csv") ? QStringLiteral(",") : QStringLiteral("\t");
}

QString measCatalogueLayout(const QStringList& lstHeaders, const QList<QStringList>& lstRows, const QString& strSeparator)
{
    QString strText;
    int nSize = 0;
    for (const QStringList& lstRow : lstRows) {
        for (const QString& strCell : lstRow)
            nSize += strCell.size() + strSeparator.size();
    }
    // An estimate only: cells and separators, a sixteenth more for added quotes, and 64 characters
    // per header. A low guess costs a reallocation, not text.
    strText.reserve(nSize + nSize / 16 + 64 * (lstHeaders.size() + 1));
    appendCatalogueHeader(strText, lstHeaders, strSeparator);
    for (const QStringList& lstRow : lstRows)
        appendCatalogueRow(strText, lstRow, strSeparator);
    return strText;
}

bool measCatalogueText(QTableWidget* pTable, const QString& strSeparator, QString* pstrText)
{
    pstrText->clear();
    if (!pTable)
        return false;
    appendCatalogueHeader(*pstrText, measCatalogueHeaders(pTable), strSeparator);
    // Each row is laid out as soon as it is read, while its cells are still at hand; the text
    // grows by the size of the rows read so far.
    QStringList lstRow;
    const int nRows = pTable->rowCount();
    for (int v = 0; v < nRows; ++v) {
        if (!tableRow(pTable, v, &lstRow, false, false)) {
            // Drops the header and the rows already laid out, so a failed call leaves no partial
            // table behind.
            pstrText->clear();
            return false;
        }
        appendCatalogueRow(*pstrText, lstRow, strSeparator);
        // The text now holds the header and one row, and that size is taken for each remaining
        // row. With 300 characters and 10 rows it reserves 300 * 11 + 37 = 3337.
        if (v == 0)
            pstrText->reserve(pstrText->size() * (nRows + 1) + pstrText->size() / 8);
    }
    return true;
}

QString meas3DLayout(const QStringList& lstHeaders, const QList<QStringList>& lstRows, const QString& strSeparator)
{
    QString strText;
    // The separator also follows the last field, so with a comma the headers A and B give "A,B,".
    for (const QString& strHeader : lstHeaders)
        strText += quoteMeasField(strHeader.simplified(), strSeparator) + strSeparator;
    strText += QLatin1Char('\n');
    for (const QStringList& lstRow : lstRows) {
        for (const QString& strCell : lstRow)
            strText += quoteMeasField(strCell, strSeparator) + strSeparator;
        strText += QLatin1Char('\n');
    }
    strText += QLatin1Char('\n');
    return strText;
}

QString measGridLayout(const QString& strClickNumber, const QString& strRoiLabel, const QString& strMeasurement,
                       int nColumns, const QList<QStringList>& lstRows, const QString& strSeparator)
{
    // The three label lines are written as they come, without quoting.
    QString strText = QStringLiteral(" Click Number :  ") + strClickNumber + QLatin1Char('\n');
    strText += QStringLiteral(" ROI Label :  ") + strRoiLabel + QLatin1Char('\n');
    strText += QStringLiteral(" Measurement :  ") + strMeasurement + QLatin1Char('\n');
    // Each heading starts with the separator, which leaves the first place empty above the "Row n"
    // labels.
    for (int c = 0; c < nColumns; ++c)
        strText += strSeparator + QStringLiteral("Column %1").arg(c + 1);
    strText += QLatin1Char('\n');
    for (int r = 0; r < lstRows.size(); ++r) {
        strText += QStringLiteral("Row %1").arg(r + 1);
        for (const QString& strCell : lstRows.at(r)) {
            // A null text adds no separator either, so the cells after it move one place to the
            // left. An empty but non-null text keeps its place.
            if (!strCell.isNull())
                strText += strSeparator + quoteMeasField(strCell, strSeparator);
        }
        strText += QLatin1Char('\n');
    }
    return strText;
}

QStringList measCatalogueHeaders(QTableWidget* pTable)
{
    QStringList lstHeaders;
    if (!pTable)
        return lstHeaders;
    // Clears the positions left by the table read before; entries without a column in this table
    // stay at -1.
    for (int i = 0; i < kMeasCatalogueRows; ++i)
        gsRoiMeasurements[i].nColumnNumber = -1;
    QHeaderView* pHeader = pTable->horizontalHeader();
    const int nColumns = pTable->columnCount();
    QStringList lstOwn;
    for (int j = 0; j < nColumns; ++j) {
        const int nLogical = pHeader->logicalIndex(j);
        const QTableWidgetItem* pItem = pTable->horizontalHeaderItem(nLogical);
        const QString strText = pItem ? pItem->text() : QString();
        lstOwn << strText;
        for (int id = 0; id < giMaxMeasurementColums && id < kMeasCatalogueRows; ++id) {
            if (gsRoiMeasurements[id].strColumnName.toLower() == strText.toLower()) {
                // When two columns carry the same name, the later one takes over the position.
                gsRoiMeasurements[id].nColumnNumber = j;
                break;
            }
        }
    }
    // Names are chosen in a second pass because a later column can still take an entry over in the
    // first. If columns 2 and 5 share a name, the entry ends at 5, and column 2 keeps its own
    // header text.
    for (int l = 0; l < nColumns; ++l) {
        QString strName = lstOwn.at(l);
        for (int id = 0; id < giMaxMeasurementColums && id < kMeasCatalogueRows; ++id) {
            if (gsRoiMeasurements[id].nColumnNumber == l) {
                strName = gsRoiMeasurements[id].strColumnName;
                break;
            }
        }
        lstHeaders << strName.simplified();
    }
    return lstHeaders;
}

bool measTableRows(QTableWidget* pTable, QList<QStringList>* plstRows, bool bSelectedOnly, bool bMissingAsEmpty)
{
    plstRows->clear();
    if (!pTable)
        return false;
    plstRows->reserve(pTable->rowCount());
    QStringList lstRow;
    for (int v = 0; v < pTable->rowCount(); ++v) {
        // Rows read before the missing cell stay in the list, so its content counts only when true
        // is returned.
        if (!tableRow(pTable, v, &lstRow, bSelectedOnly, bMissingAsEmpty))
            return false;
        // Without a selection an empty row is kept, so the row count still matches the table.
        if (!bSelectedOnly || !lstRow.isEmpty())
            plstRows->append(lstRow);
    }
    return true;
}

ESTATUS writeMeasurementText(const QString& strPath, const QString& strText)
{
    const QFileInfo oInfo(strPath);
    const QFileInfo oFolder(oInfo.absolutePath());
    // A folder that is not there is a wrong path, not a matter of permissions.
    if (!oFolder.exists())
        return HXS_BAD_PATH;
    if (!oFolder.isWritable() || (oInfo.exists() && !oInfo.isWritable()))
        return HXS_NO_WRITE_PERMISSION;
    // QSaveFile collects the data in a temporary file and replaces the target only on commit. Each
    // return before that leaves the existing file untouched.
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly))
        return HXS_NO_WRITE_PERMISSION;
    const QByteArray oBytes = strText.toUtf8();
    // After a short write the commit is not reached, so incomplete data cannot replace the file.
    if (oFile.write(oBytes) != oBytes.size() || !oFile.commit())
        return HXS_WRITE_FAILED;
    return HXS_NO_PROBLEM;
}

ESTATUS measExportTable(QTableWidget* pTable, EMeasLayout eLayout, const QString& strTyped, const QString& strFilter,
                        QString* pstrFinal)
{
    const QString strFinal = measExportFileName(strTyped, strFilter);
    // Set before anything can fail, so the caller can name the file in an error message too.
    if (pstrFinal)
        *pstrFinal = strFinal;
    const QString strSeparator = measExportSeparator(strFinal);
    QString strText;
    // A null table, or one without rows or columns, leaves the text empty, and an empty file is
    // written.
    if (pTable && pTable->rowCount() > 0 && pTable->columnCount() > 0) {
        QList<QStringList> lstRows;
        if (eLayout == EMeasLayout::Catalogue) {
            if (!measCatalogueText(pTable, strSeparator, &strText))
                return HXS_INVALID_INPUT;
        } else {
            // The result needs no check: missing cells are read as empty, and a null table was
            // ruled out above.
            measTableRows(pTable, &lstRows, false, true);
            QStringList lstHeaders;
            QHeaderView* pHeader = pTable->horizontalHeader();
            for (int j = 0; j < pTable->columnCount(); ++j) {
                const QTableWidgetItem* pItem = pTable->horizontalHeaderItem(pHeader->logicalIndex(j));
                // A column without a header item gets an empty heading, so the headings still line
                // up with the cells.
                lstHeaders << (pItem ? pItem->text() : QString());
            }
            strText = meas3DLayout(lstHeaders, lstRows, strSeparator);
        }
    }
    return writeMeasurementText(strFinal, strText);
}
