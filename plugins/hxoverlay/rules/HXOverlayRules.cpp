/*
 * Holds the overlay tool's calculations apart from its widgets. The window takes the bars per
 * column and positive pixel ranges from here, and the view asks layoutOverlay where to draw on
 * each paint. The export functions pass this tool's filter texts on to the shared picture-export
 * helpers. No function changes its input, and the only state kept is the constant lists built on
 * first use.
 */
#include "rules/HXOverlayRules.h"

#include "hxformats/common/HXSTypes.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hximage/CILImage.h"

#include <algorithm>
#include <cmath>

namespace hxoverlay {

HXS_COLORTABLE_TYPES colorTableForComboIndex(int nIndex)
{
    if (nIndex < 1 || nIndex > 6)
        return HXS_CT_RED;
    return static_cast<HXS_COLORTABLE_TYPES>(HXS_CT_RED + nIndex);
}

int comboIndexForColorTable(HXS_COLORTABLE_TYPES eTable)
{
    const int nTable = static_cast<int>(eTable);
    // Two runs of seven tables share the combo rows: 10 and 17 both give 2. The fallback is row 1,
    // whereas colorTableForComboIndex falls back to Red, row 0.
    if (nTable < 8 || nTable > 21)
        return 1;
    return (nTable - 8) % 7;
}

HXS_COLORTABLE_TYPES defaultColorTable(int nPosition)
{
    // Remainders 7 to 10 lie outside the combo's range and give Red: positions 0 to 6 get tables 8
    // to 14, 7 to 11 all get 8, and 12 gets 9.
    return colorTableForComboIndex(nPosition % 11);
}

int barsPerColumnFor(int nTicked, int nPerColumn)
{
    if (nTicked > 3 * nPerColumn)
        return static_cast<int>(std::ceil(nTicked / 3.0));
    return nPerColumn;
}

OverlayLayout layoutOverlay(int nWidth, int nHeight, int nBars, int nPerColumn, int nAreaWidth)
{
    OverlayLayout oLayout;
    const int nSide = std::min(nWidth, nHeight);
    int x0 = 0;
    int y0 = 0;
    // Without bars the square is centred: a view of 800 x 600 puts it at x = 100. With bars it
    // stays at the origin, which leaves the spare width to the columns.
    if (nBars == 0) {
        x0 = nWidth > nHeight ? nWidth / 2 - nSide / 2 : 0;
        y0 = nWidth < nHeight ? nHeight / 2 - nSide / 2 : 0;
    }
    oLayout.square = QRect(x0, y0, nSide, nSide);
    const int nPer = std::max(1, nPerColumn);
    // The 30 pixels taken off are the strip under the bottom bar where the units caption goes. A
    // side of 600 with 3 bars per column gives a height of 190.
    oLayout.barHeight = (nSide - 30) / nPer;
    for (int i = 0; i < nBars; ++i) {
        const int c = i / nPer;
        const int r = i % nPer;
        // Bars fill a column from the bottom up. With side 600, 3 per column and columns 100 wide,
        // bar 3 starts the second column at (700, 30), and its anchor is (710, 570), with y
        // counted downwards.
        oLayout.barViewports << QRect(x0 + nSide + c * nAreaWidth, 30 + r * oLayout.barHeight, nAreaWidth, oLayout.barHeight);
        oLayout.anchors << QPoint(x0 + nSide + 10 + c * nAreaWidth, nSide - 30 - r * oLayout.barHeight);
    }
    return oLayout;
}

void positiveRange(const CILImage& oImage, double* pdMin, double* pdMax)
{
    // The conversion to double is done on a copy, so the caller's image keeps its pixel type.
    CILImage oCopy(oImage);
    oCopy.ChangeType(HXS_DT_DOUBLE);
    double dMin = 1e10;
    double dMax = 0.0;
    const auto* pPixels = static_cast<const double*>(oCopy.get_data());
    const long nCount = static_cast<long>(oCopy.getWidth()) * oCopy.getHeight();
    for (long i = 0; pPixels && i < nCount; ++i) {
        if (pPixels[i] > 0.0) {
            dMin = std::min(dMin, pPixels[i]);
            dMax = std::max(dMax, pPixels[i]);
        }
    }
    *pdMin = dMin;
    *pdMax = dMax;
}

const hxdialogs::SPictureFilters& exportFilterTexts()
{
    // The overlay window names its DICOM filter "DICOM (*.dcm)" and compares a chosen filter text
    // without case; the colour rendering window's is "DICOM Format(*.dcm)", compared exactly.
    static const hxdialogs::SPictureFilters oFilters{QStringLiteral("DICOM (*.dcm)"), Qt::CaseInsensitive};
    return oFilters;
}

const QStringList& exportFilters()
{
    static const QStringList lstFilters = hxdialogs::pictureExportFilters(exportFilterTexts());
    return lstFilters;
}

const QStringList& exportExtensions()
{
    static const QStringList lstExtensions = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"),
                                              QStringLiteral("eps"), QStringLiteral("tif"), QStringLiteral("dcm")};
    return lstExtensions;
}

QString extensionOfFilter(const QString& strFilter)
{
    return hxdialogs::pictureFilterExtension(exportFilterTexts(), strFilter);
}

const QStringList& knownExportExtensions()
{
    return hxdialogs::knownPictureExtensions();
}

QString completeExportName(QString strName, const QString& strSelectedFilter)
{
    return hxdialogs::completePictureName(exportFilterTexts(), strName, strSelectedFilter);
}

QString preferredFormatOfFilter(const QString& strFilter)
{
    return hxdialogs::preferredFormatOfFilter(strFilter);
}

} // namespace hxoverlay
