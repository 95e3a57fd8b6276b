#pragma once
/// \brief The palette's pure rules: which filters make a spectral sequence, views of a
/// multi-view sequence, the number texts and short names of the results tree, its ROI order,
/// result names and the export file names.

#include <QHash>
#include <QString>
#include <QStringList>

class QTreeWidget;

namespace hxspectral {

/// True when the emission filter texts hold two or more distinct trimmed texts whose value lies
/// in [400, 1000) (a text that is no number counts 0).
bool countsSpectralFilters(const QStringList& lstFilters);

/// The view of an imaging angle: the angle truncated to whole degrees.
int viewOfAngle(double dAngle);

/// An exponent text shortened: 1.23e+05 → 1.23e5, 4.00e-03 → 4.00e-3, 7.10e+00 → 7.10.
QString adjustExpValue(const QString& strValue);

/// "%.3f +/- %.3f".
QString depthText(double dDepth, double dDeviation);
/// "%.2e +/- %.2e", each exponent shortened.
QString fluxText(double dFlux, double dDeviation);

/// The short name of an optical file path: after the last "/", after the first "-" when it holds
/// \a strPrefix ("OptProp-" or "Spectrum-", any case), cut at the last ".txt" (any case).
QString shortOpticalName(const QString& strPath, const QString& strPrefix);

/// The display names of the tissue alias table (display name to library name) in one order:
/// "Mouse Tissue" first, the others by name.
QStringList tissueDisplayNames(const QHash<QString, QString>& oAliases);

/// The order of the results tree's ROI column: after the first four characters, the numbers up
/// to the first blank when both are non-zero, else the remainders.
bool roiLessThan(const QString& strFirst, const QString& strSecond);

/// Column widths of the results tree: 40, 98, 118, 65 up to the fourth-last column, 100 for the
/// last three.
void setResultColumnWidths(QTreeWidget* pTree);

/// The menu name a save uses: every "(new)" dropped when the name ends with "(new)".
QString savedMenuName(const QString& strText);

/// The export name with its suffix: a name whose suffix is one of \a strKnown (any case, blank
/// separated) stays; a name ending in "." loses it; otherwise "." + txt or csv after the chosen
/// filter is appended.
QString exportFileName(const QString& strName, const QString& strFilter,
                       const QString& strKnown = QStringLiteral("txt csv"));

/// Whether the file part of a path is short enough to be written (185 characters pass).
bool exportNameFits(const QString& strPath);

/// One exported cell: a text with a comma in double quotes.
QString exportCell(const QString& strText);

} // namespace hxspectral
