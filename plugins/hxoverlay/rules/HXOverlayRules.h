#pragma once
/// \brief The overlay tool's pure rules: colour tables of the list positions and the combo box,
/// colour-bar columns, the view's layout of the composite and its colour bars, the range step
/// and the positive range of an image, and the completion of an export name.

#include "hxtoolkit/dialogs/PictureExport.h"
#include "hximage/ILTypes.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class CILImage;

namespace hxoverlay {

/// The colour table of combo index \a nIndex: 8 (Red) to 14 (Orange) for 0 to 6; Red outside 1 to 6.
HXS_COLORTABLE_TYPES colorTableForComboIndex(int nIndex);
/// The combo index of a colour table: 8 and 15 give 0, ..., 14 and 21 give 6; 1 for any other.
int comboIndexForColorTable(HXS_COLORTABLE_TYPES eTable);
/// The default colour table of the image at list position \a nPosition (cycling over 11 entries).
HXS_COLORTABLE_TYPES defaultColorTable(int nPosition);

/// Bars per column after ticking \a nTicked images: raised to ceil(n / 3) when three columns of
/// \a nPerColumn would not hold them, else unchanged.
int barsPerColumnFor(int nTicked, int nPerColumn);

/// Where the view draws: the square of the composite and, per colour bar, its viewport (y up,
/// window pixels) and the anchor of its label.
struct OverlayLayout {
    QRect square;
    QList<QRect> barViewports;
    QList<QPoint> anchors;
    int barHeight = 0; ///< H, the height of one bar's viewport
};
/// The layout of a view of \a nWidth x \a nHeight with \a nBars bars, \a nPerColumn (at least 1)
/// per column and columns \a nAreaWidth wide: the square lower left with bars, centred without.
OverlayLayout layoutOverlay(int nWidth, int nHeight, int nBars, int nPerColumn, int nAreaWidth);

/// The smallest and largest pixel above 0 (1e10 and 0 when there is none).
void positiveRange(const CILImage& oImage, double* pdMin, double* pdMax);

/// The export filters, in the dialog's order, and the extension of each.
/// How this tool names and compares its picture filters.
const hxdialogs::SPictureFilters& exportFilterTexts();
const QStringList& exportFilters();
const QStringList& exportExtensions();
/// The extension of a filter text compared without case, among the offered filters and the two
/// metafile filters; empty for none.
QString extensionOfFilter(const QString& strFilter);
/// The extensions an export name may end in (compared without case).
const QStringList& knownExportExtensions();
/// The name completed with the selected filter's extension: a trailing '.' without suffix goes,
/// and an unknown or missing suffix gets ".<extension>".
QString completeExportName(QString strName, const QString& strSelectedFilter);
/// The preferred format stored for a filter: its text after the first '.', without ')'.
QString preferredFormatOfFilter(const QString& strFilter);

} // namespace hxoverlay
