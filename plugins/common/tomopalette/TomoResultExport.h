#pragma once
/// \brief Rules of the tomography palettes' result export, copy and spot tables.
///
/// Result tables go out as text (cells separated by one blank) or CSV (commas); the header cells
/// are quoted. A cell that holds a double quote, the separator, a comma or a line break is
/// written in double quotes with its quotes doubled, so the cells come back as they were. Files
/// are written as Latin-1 text through a save file: a failed write leaves an existing file as it
/// was.

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;

/// The path an export writes after the dialog gave \a strPath with the filter \a strFilter:
/// a final "." dropped and the extension of the filter appended unless the suffix already says
/// "txt" or "csv" ("csv" only in \a bCsvOnly mode).
QString tomoExportPath(const QString& strPath, const QString& strFilter, bool bCsvOnly);

/// "," for a path that contains ".csv", " " for one that contains ".txt" (not in \a bCsvOnly
/// mode); empty when nothing is to be written.
QString tomoExportSeparator(const QString& strPath, bool bCsvOnly);

/// File names (the last path component) of 186 characters or more are refused.
bool isTomoExportNameTooLong(const QString& strPath);
/// "The path you entered, \n'<first half>\n<second half>',\nis too long. Enter a shorter path".
QString tomoExportTooLongText(const QString& strPath);

/// One cell as written before \a strSeparator.
QString tomoExportCell(const QString& strCell, const QString& strSeparator);
/// The header line (every cell quoted) and one line per row, each cell followed by the
/// separator and the last by a line feed.
QString tomoExportText(const QStringList& lstHeader, const QList<QStringList>& lstRows, const QString& strSeparator);
/// The clipboard form: cells followed by tabs, the header unquoted.
QString tomoClipboardText(const QStringList& lstHeader, const QList<QStringList>& lstRows);

/// Writes \a strText as Latin-1, or as UTF-8 with its byte-order mark when a character lies beyond
/// Latin-1; false when the file cannot be written (it is then unchanged).
bool writeTomoExportFile(const QString& strPath, const QString& strText);

/// The header texts of \a pTree and its rows in item-walk order (each top-level item followed by
/// its children); only selected items when \a bSelectedOnly.
QStringList tomoTreeHeader(const QTreeWidget* pTree);
QList<QStringList> tomoTreeRows(const QTreeWidget* pTree, bool bSelectedOnly);

/// The positions of a spot text "x1;x2;…": each piece one float, an empty text none.
QList<float> tomoSpotPositions(const QString& strText);
/// A spot pixel as a position normalised to the surface: (pixel − ⌊size/2⌋) / (pixels per mm ×
/// extent), pixels per mm = \a nWidth / \a dFovCm / 10. False when the field of view, the width or
/// the extent is not positive.
bool tomoNormalisedSpot(float fPixel, int nSize, int nWidth, double dFovCm, double dExtent, float& fOut);

/// The graphics export filters and their extensions, in the order of the table of formats.
QStringList tomoGraphicsFilters();
QStringList tomoGraphicsExtensions();
