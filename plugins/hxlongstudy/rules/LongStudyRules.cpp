/*
 * Computes the browser's tile geometry, units, colour-table lookups, export names and plot values,
 * and decodes the hexadecimal value blocks. The functions work on their arguments alone and share
 * no state beyond constant tables. tileLayout sizes the grid that tileRect and nameStripRect then
 * place results in, so all three need the same height and font size. exportPath builds on
 * isKnownExtension and getSelectedFilter, and colorTableIndexOfType inverts colorTableType by
 * searching it.
 */
#include "rules/LongStudyRules.h"

#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

sAnalysisBase::sAnalysisBase()
    : m_oMesh(QString()),
      m_oSourceVolume(QString()),
      m_oUnprocessedVolume(QString())
{
}

namespace HXLongStudy {

STileLayout tileLayout(int nResults, int nWidth, int nHeight, int nFont)
{
    STileLayout o;
    // The all-zero layout for no results also keeps the divisions below away from zero columns and
    // rows.
    if (nResults <= 0)
        return o;
    o.nColumns = std::min(nResults, 4);
    // Adding 3 rounds the row count up. Five results in 1000 x 600 with a font of 20 give 4
    // columns, 2 rows, a width of 890 / 4 - 5 = 217 and a height of 560 / 2 - 5 = 275.
    o.nRows = (nResults + 3) / 4;
    o.nTileWidth = (nWidth - kColorBarStrip) / o.nColumns - 5;
    o.nTileHeight = (nHeight - o.nRows * nFont) / o.nRows - 5;
    return o;
}

QRect tileRect(const STileLayout& o, int i, int nHeight, int nFont)
{
    const int x = (i % 4) * o.nTileWidth;
    // GL counts y upwards, so row 0 gets the largest y. With height 600, font 20 and tiles of 217
    // x 275, tile 5 lies in column 1, row 1: x = 217, y = 600 - 275 - 20 - 295 - 2 = 8.
    const int y = nHeight - o.nTileHeight - nFont - (i / 4) * (o.nTileHeight + nFont) - 2;
    return QRect(x, y, o.nTileWidth, o.nTileHeight);
}

QRect nameStripRect(const STileLayout& o, int i, int nHeight, int nFont)
{
    // The strip of tile 5 in the same example starts at 600 - 20 - 295 = 285, two pixels above the
    // tile's top at 283; the - 2 in tileRect makes that gap.
    return QRect((i % 4) * o.nTileWidth, nHeight - nFont - (i / 4) * (o.nTileHeight + nFont), o.nTileWidth, nFont);
}

QRect fittedViewport(int x, int y, int w, int h, double dx, double dy)
{
    const double a = dy != 0.0 ? std::fabs(dx / dy) : 1.0;
    double fw = 0.0, fh = 0.0;
    // A box wider than the cell fills the width, any other the height. In a 200 x 100 cell, aspect
    // 4 gives 200 x 50 moved up by 25, and aspect 1 gives 100 x 100 moved right by 50. The test of
    // h avoids a division by zero; a cell without height gets an empty viewport.
    if (h != 0 && a > double(w) / double(h)) {
        fw = w;
        fh = a != 0.0 ? w / a : h;
    } else {
        fw = h * a;
        fh = h;
    }
    return QRect(x + int((w - fw) / 2.0), y + int((h - fh) / 2.0), int(fw), int(fh));
}

SQuantUnit quantificationUnit(int nKind, const QString& strMeasureType, const QString& strFactor)
{
    bool bOk = false;
    double dFactor = double(strFactor.trimmed().toFloat(&bOk));
    // Text that is no number becomes the factor 0, and so a divisor of 0 wherever the factor is
    // used, which leaves the values as read.
    if (!bOk)
        dFactor = 0.0;
    SQuantUnit o;
    if (nKind == 0) {
        if (strMeasureType == QLatin1String("Cells")) {
            o.strUnit = QStringLiteral("cells");
            o.dDivisor = dFactor;
        } else {
            o.strUnit = QStringLiteral("photons/sec");
            o.dDivisor = 1.0;
        }
        return o;
    }
    if (strMeasureType == QLatin1String("Dye molecules")) {
        o.strUnit = QStringLiteral("pmol");
        // One picomole is 6.022e11 molecules, so a factor of 2 molecules gives the divisor
        // 1.2044e12.
        o.dDivisor = dFactor * 6.022e11;
    } else if (strMeasureType == QLatin1String("Cells")) {
        o.strUnit = QStringLiteral("cells");
        o.dDivisor = dFactor;
    } else {
        o.strUnit = QString::fromUtf8("pmol M-\u00b9 cm-\u00b9");
        o.dDivisor = 1e-7;
    }
    return o;
}

QString resultUnitOf(int nKind, const QString& strMeasureType)
{
    // Unlike quantificationUnit, which gives every unrecognised measure type the default unit,
    // only an empty type gets it here; an unrecognised one returns a null string.
    if (nKind == 0) {
        if (strMeasureType.isEmpty())
            return QStringLiteral("photons/sec");
        return strMeasureType == QLatin1String("Cells") ? QStringLiteral("cells") : QString();
    }
    if (strMeasureType.isEmpty())
        return QString::fromUtf8("pmol M-\u00b9 cm-\u00b9");
    if (strMeasureType == QLatin1String("Dye molecules"))
        return QStringLiteral("pmol");
    return strMeasureType == QLatin1String("Cells") ? QStringLiteral("cells") : QString();
}

int refinementFactor(float fSize)
{
    if (fSize >= 1.0f)
        return 4;
    if (fSize >= 0.5f)
        return 2;
    return 0;
}

int colorTableType(int nIndex)
{
    // The positions run parallel to volumeColorTableNames, so a change to one list needs the same
    // change in the other and in the bound 13: position 8 is "BlueYellow", type 23. A position
    // outside the list falls back to type 8, that of "Red".
    static const int kTypes[13] = {0, 8, 9, 10, 11, 12, 13, 14, 23, 25, 24, 1, 26};
    return nIndex >= 0 && nIndex < 13 ? kTypes[nIndex] : 8;
}

const QStringList& volumeColorTableNames()
{
    static const QStringList lst{QStringLiteral("Grays"),     QStringLiteral("Red"),     QStringLiteral("Green"),
                                 QStringLiteral("Blue"),      QStringLiteral("Cyan"),    QStringLiteral("Yellow"),
                                 QStringLiteral("Magenta"),   QStringLiteral("Orange"),  QStringLiteral("BlueYellow"),
                                 QStringLiteral("EosB"),      QStringLiteral("GreenPink"), QStringLiteral("Rainbow"),
                                 QStringLiteral("Jet")};
    return lst;
}

int colorTableIndexOfType(int nType)
{
    // The loop stays inside the table, so the fallback type of colorTableType cannot cause a false
    // match.
    for (int i = 0; i < 13; ++i)
        if (colorTableType(i) == nType)
            return i;
    return -1;
}

QStringList exportFilters()
{
    // Each text must equal its row in getSelectedFilter apart from case, or the export finds no
    // extension for it.
    return {QStringLiteral("Bitmap Image (*.bmp)"), QStringLiteral("JPEG Image (*.jpg)"),
            QStringLiteral("PNG Image (*.png)"), QStringLiteral("Postscript Enhanced Metafile (*.eps)"),
            QStringLiteral("Tagged Image File Format (*.tif)")};
}

QString getSelectedFilter(const QString& strFilter)
{
    static const char* const kFilters[7][2] = {{"Bitmap Image (*.bmp)", "bmp"},
                                               {"JPEG Image (*.jpg)", "jpg"},
                                               {"PNG Image (*.png)", "png"},
                                               {"Postscript Enhanced Metafile (*.eps)", "eps"},
                                               {"Tagged Image File Format (*.tif)", "tif"},
                                               {"Windows Metafile Format (*.wmf)", "wmf"},
                                               {"Enhanced Metafile Format (*.emf)", "emf"}};
    for (const auto& r : kFilters)
        if (strFilter.compare(QLatin1String(r[0]), Qt::CaseInsensitive) == 0)
            return QLatin1String(r[1]);
    return QString();
}

bool isKnownExtension(const QString& strExtension)
{
    // The metafile kinds have no writer here, so they count as unknown and get the filter's
    // extension instead of producing no file.
    static const QStringList lst{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"),
                                 QStringLiteral("eps"), QStringLiteral("tif"), QStringLiteral("tiff")};
    return lst.contains(strExtension.toLower());
}

QString exportPath(const QString& strPath, const QString& strFilter)
{
    QString strOut = strPath;
    QString strExtension = QFileInfo(strOut).suffix().toLower();
    // A bare closing dot is dropped first, so "scan." becomes "scan.png" and not "scan..png".
    if (strExtension.isEmpty() && strOut.endsWith(QLatin1Char('.')))
        strOut.chop(1);
    if (!isKnownExtension(strExtension)) {
        const QString strFilterExtension = getSelectedFilter(strFilter);
        // A known extension wins over the filter: "a.jpg" stays under the PNG filter. An unknown
        // one is kept as part of the name, so "scan.v2" becomes "scan.v2.png". With an unknown
        // filter nothing is appended.
        if (!strFilterExtension.isEmpty() && (strExtension.isEmpty() || strExtension != strFilterExtension))
            strOut += QLatin1Char('.') + strFilterExtension;
    }
    return strOut;
}

double quantificationOf(const sAnalysisBase& oResult, bool bSelected)
{
    const C3DVolume& v = oResult.m_oSourceVolume;
    if (!bSelected)
        return double(v.getTotalFluxForSelectedVoxels(false));
    // Negative values count as 0 in both sums.
    double dSum = 0.0;
    // An identifier without a voxel is skipped, and an empty selection sums to 0. With 0.0 as the
    // first argument std::max also turns a NaN intensity into 0.
    for (long long nId : v.getSelectedVoxelIDList())
        if (const C3DVolume::Voxel* p = v.getVoxel(nId))
            dSum += std::max(0.0, double(p->intensity));
    return dSum;
}

bool belongsToSequence(const sAnalysisBase& oResult, const QString& strSequenceID)
{
    return oResult.m_strSequenceID == strSequenceID;
}

void displayRange(float fMin, float fMax, double& dLow, double& dHigh)
{
    dLow = double(fMin);
    dHigh = double(fMax);
    // An infinite or NaN maximum is passed on unchanged, as no finite span could be set below it.
    if (dHigh > dLow || !std::isfinite(dHigh))
        return;
    // The span scales with the value because a fixed 1e-6 would be lost to rounding at 1e12. A
    // range closed at 5 becomes 4.999995 to 5, and one closed at 0 becomes -1e-6 to 0.
    const double dSpan = dHigh != 0.0 ? std::fabs(dHigh) * 1e-6 : 1e-6;
    dLow = dHigh - dSpan;
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

void textBufToValueBuf(const QString& strText, float* pValues, long long nCount)
{
    // Latin-1 gives one byte per QChar, which keeps text positions and byte positions equal;
    // characters outside it turn into ones that are not hexadecimal digits. "0000803F" decodes to
    // the bytes 00 00 80 3F, the float 1.0.
    const QByteArray baText = strText.toLatin1();
    const long long nLength = baText.size();
    for (long long i = 0; i < nCount; ++i) {
        unsigned char abBytes[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const long long nAt = 8 * i + 2 * k;
            // Values past the end of the text are still written, as 0, so \a pValues must have
            // room for all \a nCount of them.
            if (nAt + 1 >= nLength)
                continue;
            const int nHigh = hexDigit(baText.at(int(nAt))), nLow = hexDigit(baText.at(int(nAt + 1)));
            if (nHigh >= 0 && nLow >= 0)
                abBytes[k] = static_cast<unsigned char>(nHigh * 16 + nLow);
        }
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
        std::memcpy(abBytes, SwapEndian(abBytes, 4), 4);
#endif
        // memcpy moves the bit pattern into the float without breaking the aliasing rules a
        // pointer cast would.
        std::memcpy(pValues + i, abBytes, 4);
    }
}

} // namespace HXLongStudy
