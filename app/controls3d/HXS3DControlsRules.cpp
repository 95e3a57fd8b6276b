/*
 * Converts between what the 3D palette's widgets hold (combo indices, item texts, slider
 * positions) and the numbers behind them, and composes texts to show or export. Several functions
 * belong together and must be changed together: volumeColorTableType with volumeColorTableIndex,
 * voxelSizeItems with voxelSizeIndex and voxelSizeFromItem, sliderToSpin with spinToSlider. They
 * keep no state between calls, and an unknown index or an empty range gets a fixed fallback
 * instead of an error. logActivity alone reaches outside, to the shared log object.
 */
#include "controls3d/HXS3DControlsRules.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QDateTime>

#include <charconv>
#include <cmath>

namespace controls3d {

int volumeColorTableType(int nIndex)
{
    // The position in this array is the combo index, so its order must follow the combo's items;
    // index 9, for example, gives type 25. The types are all distinct, which makes the search in
    // volumeColorTableIndex unambiguous.
    static const int kTypes[13] = {0, 8, 9, 10, 11, 12, 13, 14, 23, 25, 24, 1, 26};
    return nIndex >= 0 && nIndex < 13 ? kTypes[nIndex] : 8;
}

int volumeColorTableIndex(int nType)
{
    for (int i = 0; i < 13; ++i)
        if (volumeColorTableType(i) == nType)
            return i;
    return 1;
}

QString organDatabaseName(const QString& strFileName)
{
    const int nDot = strFileName.lastIndexOf(QLatin1Char('.'));
    return nDot < 0 ? strFileName : strFileName.left(nDot);
}

QString organDatabaseFromPath(const QString& strPath)
{
    QString strName = strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
    const int nAtlas = strName.indexOf(QLatin1String(".atlas"));
    return nAtlas < 0 ? strName : strName.left(nAtlas);
}

QString organNameFromEntry(const QString& strEntry)
{
    for (const char* pszExtension : {".iv", ".dxf", ".stl"}) {
        const QLatin1String oExtension(pszExtension);
        if (strEntry.contains(oExtension))
            return strEntry.left(strEntry.lastIndexOf(oExtension));
    }
    return QString();
}

QStringList voxelSizeItems(double dBase)
{
    // Base 1.0 gives "1.00(*)", "0.50" and "0.25"; base 0.5 stops after "0.25". Whenever the
    // quarter passes its test the half has passed too, so item i stands for base / 2^i, the
    // numbering voxelSizeIndex uses.
    QStringList oItems{QString::asprintf("%.2f(*)", dBase)};
    if (dBase / 2.0 >= 0.25)
        oItems << QString::asprintf("%.2f", dBase / 2.0);
    if (dBase / 4.0 >= 0.25)
        oItems << QString().setNum(dBase / 4.0, 'g', 2);
    return oItems;
}

int voxelSizeIndex(double dBase, double dSize)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(dBase / std::pow(2.0, i) - dSize) < 0.001)
            return i;
    return 0;
}

double voxelSizeFromItem(QString strItem, bool* pOk)
{
    strItem.remove(QStringLiteral("(*)"));
    return strItem.toDouble(pOk);
}

bool useScientificNotation(double dLow, double dHigh)
{
    // A bound of zero also falls below 1e-4, so 0 … 100 is shown in scientific notation while 0.5
    // … 100 is not.
    const float fLow = std::fabs(static_cast<float>(dLow));
    const float fHigh = std::fabs(static_cast<float>(dHigh));
    return fLow < 1e-4f || fLow > 1e4f || fHigh < 1e-4f || fHigh > 1e4f;
}

QString intensityLabelText(double dValue, bool bScientific)
{
    if (!bScientific)
        return QString::asprintf("%0.4lf", dValue);
    QString strText = QString::asprintf("%0.2le", dValue);
    adjustExpValue(strText);
    return strText;
}

double sliderToSpin(int nValue, int nSliderMin, int nSliderMax, double dSpinMin, double dSpinMax)
{
    const float fSliderRange = static_cast<float>(nSliderMax - nSliderMin);
    if (fSliderRange == 0.0f)
        return dSpinMin;
    return dSpinMin + static_cast<float>(nValue - nSliderMin) * (dSpinMax - dSpinMin) / fSliderRange;
}

int spinToSlider(double dValue, int nSliderMin, int nSliderMax, double dSpinMin, double dSpinMax)
{
    if (dSpinMax == dSpinMin)
        return nSliderMin;
    // Adding 0.5 before the truncating cast rounds to the nearest step for positions of zero or
    // more: 0.256 on 0 … 1 over a slider of 0 … 100 gives 25.6 + 0.5 = 26.1, hence 26.
    return static_cast<int>((nSliderMax - nSliderMin) * (dValue - dSpinMin) / (dSpinMax - dSpinMin) + nSliderMin + 0.5);
}

double rangeFactor(double dLow, double dHigh)
{
    return dHigh == dLow ? 1.0 : dHigh / (dHigh - dLow);
}

unsigned long binningFactor(int nIndex)
{
    return nIndex >= 1 && nIndex <= 3 ? 1UL << nIndex : 1UL;
}

long smoothingWidth(int nIndex)
{
    return nIndex >= 1 && nIndex <= 3 ? 2L * nIndex + 1L : 0L;
}

QString photonDensityGroupTitle(int nUnitKind)
{
    const QString strUnit = nUnitKind == 3 ? QStringLiteral("NTF Efficiency")
                            : nUnitKind == 1 ? QStringLiteral("Photon Density") : QString();
    return QStringLiteral("Display ") + strUnit + QStringLiteral(" Map");
}

namespace {

/// A value in fixed notation, correctly rounded and independent of the locale (as the C
/// library's "%.Nf" in the C locale).
QByteArray fixed(double dValue, int nDecimals)
{
    char buffer[64];
    const std::to_chars_result oResult =
        std::to_chars(buffer, buffer + sizeof(buffer), dValue, std::chars_format::fixed, nDecimals);
    // to_chars writes no terminating zero, so the length has to come from the end pointer it
    // returns.
    return QByteArray(buffer, static_cast<int>(oResult.ptr - buffer));
}

} // namespace

QByteArray volumeMeasurementCsv(const S3DVolMeasurement& m)
{
    QByteArray oText("Voxels measurements:\n");
    oText += m.nFluorescence != 0 ? "Fluorescence Yield," : "Total Flux,";
    oText += doubleToString(m.fQuantity, 4, 2).toUtf8() + ' ' + m.strPowerUnit.toUtf8() + '\n';
    oText += QByteArray("# of voxels measured") + ',' + QByteArray::number(m.nVoxels) + '\n';
    oText += "Vertical Depth," + fixed(m.fDepth, 2) + " mm\n";
    oText += "Center of Mass Coordinates\n";
    oText += "x,y,z\n";
    oText += fixed(m.fCenter[0], 1) + ',' + fixed(m.fCenter[1], 1) + ',' + fixed(m.fCenter[2], 1) + '\n';
    // The organ text is written as it is, never used as a format.
    oText += "Organ," + m.strKind.toLatin1();
    return oText;
}

void logActivity(const QString& strMessage, long nType)
{
    // Without a log object the message is dropped silently.
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QDateTime::currentDateTime().toString(), nType, false);
}

} // namespace controls3d
