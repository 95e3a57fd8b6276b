#pragma once
/// \brief The text layouts in which the ROI measurement tables leave the program: exported files
/// (tab- or comma-separated) and the clipboard.
///
/// Three file layouts exist: the catalogue layout of the 2D, kinetic and multi-view tables (quoted
/// header names, one line per row), the grid layout (three label lines, numbered columns and rows)
/// and the 3D layout (a separator after every field, a final empty line). A field that holds the
/// separator, a comma, a double quote or a line break is written between double quotes with inner
/// quotes doubled, so spreadsheets read every cell back whole; other fields are written bare.
/// Files are written whole through QSaveFile: a failure leaves an existing file as it was.

#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;

/// The field as written: bare, or quoted when it holds the separator, a comma, '"', CR or LF.
QString quoteMeasField(const QString& strField, const QString& strSeparator);

/// The name the export writes: the typed name when its suffix is "txt" or "csv" (any case), else
/// the name with ".txt" or ".csv" appended by the chosen filter.
QString measExportFileName(const QString& strTyped, const QString& strFilter);
/// The separator for a final file name: a tab for a ".txt" suffix, a comma for ".csv".
QString measExportSeparator(const QString& strFileName);

/// Catalogue layout: header names (already simplified) quoted, then one line per row.
QString measCatalogueLayout(const QStringList& lstHeaders, const QList<QStringList>& lstRows, const QString& strSeparator);
/// The catalogue layout of \a pTable as measCatalogueHeaders and measTableRows read it, built row by
/// row; false (and an empty text) when a cell has no item.
bool measCatalogueText(QTableWidget* pTable, const QString& strSeparator, QString* pstrText);
/// 3D layout: header and rows with a separator after every field, then one empty line.
QString meas3DLayout(const QStringList& lstHeaders, const QList<QStringList>& lstRows, const QString& strSeparator);
/// Grid layout: the three label lines, a column line "Column n", one "Row n" line per row. A null
/// cell text stands for a cell without an item and adds nothing.
QString measGridLayout(const QString& strClickNumber, const QString& strRoiLabel, const QString& strMeasurement,
                       int nColumns, const QList<QStringList>& lstRows, const QString& strSeparator);

/// The headers of \a pTable in visual order, each simplified, matched against the 2D column
/// catalogue: every catalogue entry's position becomes the visual column where its name stands
/// (names compared lower-cased, first entry wins), or -1. The header text is the matched entry's
/// name (simplified); a column no entry matches keeps its own header text.
QStringList measCatalogueHeaders(QTableWidget* pTable);
/// The cell texts of \a pTable, rows top to bottom, columns in visual order. False when a cell has
/// no item (\a pbAnyMissing then set) unless \a bMissingAsEmpty. With \a bSelectedOnly only the
/// selected cells of each row are taken, and rows without any are left out.
bool measTableRows(QTableWidget* pTable, QList<QStringList>* plstRows, bool bSelectedOnly = false, bool bMissingAsEmpty = false);

/// The table layouts an export can write.
enum class EMeasLayout { Catalogue, ThreeD };

/// The whole export of a table: the final name from the typed one and the chosen filter, the
/// separator from its suffix, the layout text, then one atomic write. 0 with \a pstrFinal set;
/// 64 when the place is not writable; 7 when the write fails; 48 when a cell has no item (nothing
/// is written). An existing file is only ever replaced whole.
ESTATUS measExportTable(QTableWidget* pTable, EMeasLayout eLayout, const QString& strTyped, const QString& strFilter,
                        QString* pstrFinal = nullptr);

/// Writes the text (UTF-8) whole or not at all. 0; 64 when the folder or an existing file is not
/// writable; 7 when the write fails.
ESTATUS writeMeasurementText(const QString& strPath, const QString& strText);
