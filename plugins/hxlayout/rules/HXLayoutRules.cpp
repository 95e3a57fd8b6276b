/*
 * Holds the layout arithmetic and the export file naming as free functions that keep no state.
 * Cells are kept as percentages of the view: cellAtPercent finds the cell for a point given by
 * toPercent, and cellPercentCorners followed by percentToView gives a cell's pixels. The fit
 * functions then scale an image into a cell or into the free area. The naming functions share the
 * filter table, so the filter texts must match it exactly.
 */
#include "rules/HXLayoutRules.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace hxlayout {

namespace {

/// Column x ranges and row y ranges of a style, in percent of the view.
struct Grid {
    int nColumns;
    int nRows;
    // Only the first nColumns or nRows pairs are meaningful; the rest are zero.
    signed char columns[4][2];
    signed char rows[4][2];
};

// Indexed by the style value, in the same order as styleLabels(). Entry 0 is the free style, which
// has no cells.
const Grid kGrids[9] = {
    {0, 0, {}, {}},
    {1, 1, {{5, 95}}, {{5, 95}}},
    {2, 1, {{5, 45}, {55, 95}}, {{20, 60}}},
    {2, 2, {{5, 45}, {55, 95}}, {{5, 45}, {55, 95}}},
    {3, 2, {{3, 33}, {35, 65}, {67, 97}}, {{10, 40}, {60, 90}}},
    {3, 3, {{3, 33}, {35, 65}, {67, 97}}, {{3, 33}, {35, 65}, {67, 97}}},
    {4, 2, {{4, 24}, {28, 48}, {52, 72}, {76, 96}}, {{10, 30}, {70, 90}}},
    {4, 3, {{4, 24}, {28, 48}, {52, 72}, {76, 96}}, {{10, 30}, {40, 60}, {70, 90}}},
    {4, 4, {{4, 24}, {28, 48}, {52, 72}, {76, 96}}, {{4, 24}, {28, 48}, {52, 72}, {76, 96}}},
};

struct Filter {
    const char* text;
    const char* extension;
};

// Also lists the two metafile formats, which exportFilters() does not offer.
const Filter kFilters[] = {
    {"Bitmap Image (*.bmp)", "bmp"},
    {"JPEG Image (*.jpg)", "jpg"},
    {"PNG Image (*.png)", "png"},
    {"Windows Metafile Format (*.wmf)", "wmf"},
    {"Enhanced Metafile Format (*.emf)", "emf"},
    {"Postscript Enhanced Metafile (*.eps)", "eps"},
    {"Tagged Image File Format (*.tif)", "tif"},
    {"DICOM Format (*.dcm)", "dcm"},
};

} // namespace

const QStringList& styleLabels()
{
    static const QStringList labels = {QStringLiteral("Free style"), QStringLiteral("Layout 1x1"),
                                       QStringLiteral("Layout 2x1"), QStringLiteral("Layout 2x2"),
                                       QStringLiteral("Layout 3x2"), QStringLiteral("Layout 3x3"),
                                       QStringLiteral("Layout 4x2"), QStringLiteral("Layout 4x3"),
                                       QStringLiteral("Layout 4x4")};
    return labels;
}

int cellCountForStyle(int nStyle)
{
    // Keeps the index within kGrids; the free style ends here too, with -1 rather than 0.
    if (nStyle < HXS_LAYOUT_1X1 || nStyle > HXS_LAYOUT_4X4)
        return -1;
    return kGrids[nStyle].nColumns * kGrids[nStyle].nRows;
}

bool cellPercentCorners(int nStyle, int nCell, QRect* pCorners)
{
    const int nCount = cellCountForStyle(nStyle);
    if (nCount < 0 || nCell < 0 || nCell >= nCount || !pCorners)
        return false;
    const Grid& g = kGrids[nStyle];
    // Cells are numbered row by row from the top left. In the 3x2 style cell 4 is column 1, row 1,
    // with the corners (35,60) and (65,90).
    const int nColumn = nCell % g.nColumns;
    const int nRow = nCell / g.nColumns;
    pCorners->setCoords(g.columns[nColumn][0], g.rows[nRow][0], g.columns[nColumn][1], g.rows[nRow][1]);
    return true;
}

int cellAtPercent(int nStyle, int nX, int nY)
{
    const int nCount = cellCountForStyle(nStyle);
    if (nCount < 0)
        return -1;
    for (int i = 0; i < nCount; ++i) {
        QRect oCorners;
        cellPercentCorners(nStyle, i, &oCorners);
        if (oCorners.left() <= nX && nX <= oCorners.right() && oCorners.top() <= nY && nY <= oCorners.bottom())
            return i;
    }
    // The point lies in a gap or margin. The count is one past the last cell, so callers must tell
    // it from a real cell: x 50 in the 2x2 style gives 4.
    return nCount;
}

// Maps 0 to nSize - 1 onto 0 to 100, rounded: 400 in a size of 801 gives 50. Sizes up to 1 would
// divide by zero or less and give 0.
int toPercent(double dCoordinate, int nSize)
{
    if (nSize <= 1)
        return 0;
    return static_cast<int>(dCoordinate / (nSize - 1) * 100.0 + 0.5);
}

QRect percentToView(const QRect& oCorners, int nWidth, int nHeight)
{
    QRect oView;
    // Multiplies before dividing, because 5 / 100 alone would be 0 in whole numbers. A column from
    // 5 to 45 percent of 800 becomes 40 to 360.
    oView.setCoords(oCorners.left() * nWidth / 100, oCorners.top() * nHeight / 100, oCorners.right() * nWidth / 100,
                    oCorners.bottom() * nHeight / 100);
    return oView;
}

QRectF fitIntoCell(double dWidth, double dHeight, const QRect& oCell, bool bCentredByHalves)
{
    const int nCellWidth = oCell.right() - oCell.left() + 1;
    const int nCellHeight = oCell.bottom() - oCell.top() + 1;
    // An empty image has no scale factor; it lands at the cell's corner with no size.
    if (dWidth == 0.0 || dHeight == 0.0)
        return QRectF(oCell.left(), oCell.top(), 0.0, 0.0);
    // The smaller ratio wins, so the whole image fits: 400 by 100 in a cell of 200 by 100 gets 0.5
    // and becomes 200 by 50. The absolute values let a negative width or height keep its sign.
    const double s = std::min(nCellWidth / std::fabs(dWidth), nCellHeight / std::fabs(dHeight));
    const int nNewWidth = static_cast<int>(s * dWidth);
    const int nNewHeight = static_cast<int>(s * dHeight);
    // The two ways of centring differ by rounding: for a cell width of 10 and an image width of 7
    // the halves give 5 - 3 = 2, the other way 3 / 2 = 1.
    const int nLeft = bCentredByHalves ? oCell.left() + nCellWidth / 2 - nNewWidth / 2
                                       : oCell.left() + (nCellWidth - nNewWidth) / 2;
    const int nTop = oCell.top() + nCellHeight / 2 - nNewHeight / 2;
    return QRectF(nLeft, nTop, nNewWidth, nNewHeight);
}

// Leaves out the left and top quarter, then fits the image into half of the remaining width and
// height. For 800 by 600 the rest is 600 by 450, so an image of 600 by 600 is scaled by 0.375 to
// 225 by 225 and centred on (350,262).
QRectF fitIntoFreeArea(double dWidth, double dHeight, int nWidth, int nHeight)
{
    const int nQuarterW = nWidth / 4;
    const int nQuarterH = nHeight / 4;
    const int nAreaW = nWidth - nQuarterW;
    const int nAreaH = nHeight - nQuarterH;
    if (dWidth == 0.0 || dHeight == 0.0)
        return QRectF(nAreaW / 4 + nQuarterW, nAreaH / 4 + nQuarterH, 0.0, 0.0);
    const double s = std::min((nAreaW / 2) / std::fabs(dWidth), (nAreaH / 2) / std::fabs(dHeight));
    // A product meant to be whole (112 / 600 x 600) stays whole despite the rounding of s.
    const int nNewWidth = static_cast<int>(s * dWidth + 1e-9 * (dWidth < 0 ? -1 : 1));
    const int nNewHeight = static_cast<int>(s * dHeight + 1e-9 * (dHeight < 0 ? -1 : 1));
    return QRectF(nAreaW / 4 + nQuarterW - nNewWidth / 2, nAreaH / 4 + nQuarterH - nNewHeight / 2, nNewWidth,
                  nNewHeight);
}

QPolygon arrowHead(int x1, int y1, int x2, int y2, double dLength, double dWidthFactor)
{
    const double dx = double(x2) - double(x1);
    const double dy = double(y2) - double(y1);
    const double n = std::sqrt(dx * dx + dy * dy);
    QPolygon oHead(3);
    // A line without length has no direction and would divide by zero; the head shrinks to a
    // point.
    if (n == 0.0) {
        oHead.setPoint(0, x1, y1);
        oHead.setPoint(1, x1, y1);
        oHead.setPoint(2, x2, y2);
        return oHead;
    }
    const double ux = dx / n;
    const double uy = dy / n;
    const double dHalfBase = dWidthFactor * dLength * 0.5;
    // Distance and angle from the tip to a barb; turning the line's direction by plus and minus
    // this angle gives both barbs.
    const double s = std::sqrt(dLength * dLength + dHalfBase * dHalfBase);
    const double a = std::atan2(dHalfBase, dLength);
    auto barb = [&](double dAngle) {
        const double rx = ux * std::cos(dAngle) - uy * std::sin(dAngle);
        const double ry = ux * std::sin(dAngle) + uy * std::cos(dAngle);
        return QPoint(static_cast<int>(x1 + s * rx), static_cast<int>(y1 + s * ry));
    };
    oHead.setPoint(0, x1, y1);
    oHead.setPoint(1, barb(a));
    oHead.setPoint(2, barb(-a));
    return oHead;
}

QSize renderSize(const QRectF& oSceneRect, double dScale)
{
    // Adds 1 before the cut and scales afterwards: a width of 796 at scale 2 gives 1594.
    const int nWidth = static_cast<int>(oSceneRect.width() + 1.0);
    const int nHeight = static_cast<int>(oSceneRect.height() + 1.0);
    return QSize(static_cast<int>(nWidth * dScale), static_cast<int>(nHeight * dScale));
}

bool isKnownExtension(const QString& strSuffix)
{
    static const QStringList known = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"),
                                      QStringLiteral("eps"), QStringLiteral("emf"), QStringLiteral("wmf"),
                                      QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("dcm")};
    // The comparison respects case, so the suffix must come in lower case, as exportFileName
    // passes it.
    return known.contains(strSuffix);
}

QString extensionOfFilter(const QString& strFilter)
{
    for (const Filter& f : kFilters)
        if (strFilter == QLatin1String(f.text))
            return QString::fromLatin1(f.extension);
    return QString();
}

QStringList exportFilters()
{
    return {QStringLiteral("Bitmap Image (*.bmp)"),
            QStringLiteral("JPEG Image (*.jpg)"),
            QStringLiteral("PNG Image (*.png)"),
            QStringLiteral("Postscript Enhanced Metafile (*.eps)"),
            QStringLiteral("Tagged Image File Format (*.tif)"),
            QStringLiteral("DICOM Format (*.dcm)")};
}

QString exportFileName(const QString& strChosen, const QString& strFilter)
{
    QString strName = strChosen;
    QString strSuffix = QFileInfo(strName).suffix().toLower();
    // A name such as "plot." has an empty suffix; the dot is dropped so that the result is
    // "plot.png" and not "plot..png".
    if (strSuffix.isEmpty() && strName.endsWith(QLatin1Char('.')))
        strName.chop(1);
    // A known extension wins over the filter: "plot.JPG" stays as it is even with the PNG filter.
    // An unknown one is kept as part of the name, so "plot.v2" becomes "plot.v2.png".
    if (!isKnownExtension(strSuffix)) {
        const QString strExtension = extensionOfFilter(strFilter);
        if (!strExtension.isEmpty() && (strSuffix.isEmpty() || strSuffix != strExtension))
            strName += QLatin1Char('.') + strExtension;
    }
    return strName;
}

bool isFileNameTooLong(const QString& strPath)
{
    // Counts only the file name with its extension, not the folders: 185 characters pass, 186 are
    // too long.
    return QFileInfo(strPath).fileName().size() >= 186;
}

} // namespace hxlayout
