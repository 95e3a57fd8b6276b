#pragma once
/// \brief The image layout tool's rules as plain functions: the layout styles and their cells,
/// where an image goes in a cell or in the free-style area, the arrow heads, the size of a
/// rendering, and the export file name.

#include <QPolygon>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

/// The layout styles, in the order of the window's style box.
enum _tagLayoutStyles {
    HXS_LAYOUT_FREE = 0,
    HXS_LAYOUT_1X1 = 1,
    HXS_LAYOUT_2X1 = 2,
    HXS_LAYOUT_2X2 = 3,
    HXS_LAYOUT_3X2 = 4,
    HXS_LAYOUT_3X3 = 5,
    HXS_LAYOUT_4X2 = 6,
    HXS_LAYOUT_4X3 = 7,
    HXS_LAYOUT_4X4 = 8
};

/// How a printed layout is sized: to the page inside half-inch margins, or at its size on screen.
enum tag_eprintfitoptions { HXS_PRINT_FIT_PAGE = 0, HXS_PRINT_ACTUAL_SIZE = 1 };

/// Steps of the stacking order.
enum _tagZOrderMoveValues { HXS_Z_FORWARD = 1, HXS_Z_BACKWARD = 2, HXS_Z_TO_FRONT = 3, HXS_Z_TO_BACK = 4 };

namespace hxlayout {

/// The style box's labels, in style order.
const QStringList& styleLabels();

/// Cells of a style: 1, 2, 4, 6, 9, 8, 12, 16 for styles 1 to 8; -1 otherwise.
int cellCountForStyle(int nStyle);

/// The corners of cell \a nCell of \a nStyle in percent of the view (inclusive); false for a cell
/// the style does not have.
bool cellPercentCorners(int nStyle, int nCell, QRect* pCorners);

/// The first cell of \a nStyle that holds the percent point (nX, nY); the style's cell count when
/// the point lies between cells; -1 for the free style or an unknown style.
int cellAtPercent(int nStyle, int nX, int nY);

/// A view coordinate in whole percent of the last pixel \a nSize - 1, halves up.
int toPercent(double dCoordinate, int nSize);

/// Scales the corners of a percent rectangle to a view of \a nWidth x \a nHeight pixels.
QRect percentToView(const QRect& oCorners, int nWidth, int nHeight);

/// An image of \a dWidth x \a dHeight scaled into the cell \a oCell (corners inclusive), aspect
/// kept; \a bCentredByHalves places its left edge at x1 + cw / 2 - nw / 2 (refitting and dropping),
/// otherwise at x1 + (cw - nw) / 2 (a new image).
QRectF fitIntoCell(double dWidth, double dHeight, const QRect& oCell, bool bCentredByHalves);

/// An image of \a dWidth x \a dHeight placed in the free-style area of a view of \a nWidth x
/// \a nHeight: half of the lower-right three quarters, centred on them.
QRectF fitIntoFreeArea(double dWidth, double dHeight, int nWidth, int nHeight);

/// The head triangle with its tip at (x1, y1) lying along the line towards (x2, y2): tip, then
/// the barbs \a dLength back along the shaft and \a dWidthFactor x dLength / 2 to either side,
/// truncated toward zero. All three points are the tip (and the last the far end) when the
/// points coincide.
QPolygon arrowHead(int x1, int y1, int x2, int y2, double dLength, double dWidthFactor);

/// The size in pixels of a rendering of \a oSceneRect at \a dScale.
QSize renderSize(const QRectF& oSceneRect, double dScale);

/// Whether an export may keep \a strSuffix (compared as given).
bool isKnownExtension(const QString& strSuffix);

/// The extension of an export filter text; a null text for any other text.
QString extensionOfFilter(const QString& strFilter);

/// The export filters, in the order the save dialog lists them before the preferred one moves up.
QStringList exportFilters();

/// The file an export writes for the chosen name and filter: a trailing "." is dropped, and an
/// unknown or missing extension gets the filter's.
QString exportFileName(const QString& strChosen, const QString& strFilter);

/// Whether a file name (its last component) is too long to be written: 186 characters or more.
bool isFileNameTooLong(const QString& strPath);

} // namespace hxlayout
