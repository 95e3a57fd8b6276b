/*
 * Turns raw settings into the numbers and row texts of the analysis. The functions keep no state,
 * so they can be called in any order and from any thread. The numeric guards are written as `!(x >
 * 0)`, which turns away NaN along with 0 and negative values.
 */
#include "QTOMAnalysisRules.h"

#include <QLocale>
#include <cmath>

namespace QTOMRules {

float sourceStrength(double dPowerMilliwatt, float fWavelengthNm)
{
    if (!(fWavelengthNm > 0.0f))
        return 0.0f;
    const float fPower = float(dPowerMilliwatt * 0.001);
    const float fEnergy = 1.989e-16f / fWavelengthNm;
    return fPower / fEnergy;
}

bool spotPosition(float fFovCm, int nBinning, double dPixels, float fXs, float fYs, float& fX, float& fY)
{
    if (!(dPixels > 0.0))
        return false;
    // Centimetres per binned pixel. With a field of 10 cm, binning 8 and 1024 pixels it is
    // 0.078125, so a spot at (96, 96) lies at 7.5 cm and gives fX = 25 mm and fY = -25 mm.
    const double dScale = double(fFovCm) * nBinning / dPixels;
    fX = float((fXs * dScale - fFovCm / 2.0) * 10.0);
    fY = float((fYs * dScale - fFovCm / 2.0) * -10.0);
    return true;
}

QString imageSourceName(int nKey)
{
    return nKey < 10 && nKey >= 0 ? QStringLiteral("0%1").arg(nKey) : QString::number(nKey);
}

float speedOfLightDivisor(int nUnit, float fIndexOfRefraction)
{
    if (nUnit != 1 || !(fIndexOfRefraction > 0.0f))
        return 1.0f;
    return 3.08e11f / fIndexOfRefraction;
}

QString tissueRowText(const QString& strTissue)
{
    QString strText = strTissue.section(QLatin1Char('/'), -1);
    strText.remove(QStringLiteral(".txt"), Qt::CaseInsensitive);
    strText.remove(QStringLiteral("OptProp-"), Qt::CaseInsensitive);
    return strText;
}

QString thresholdText(float fDynamicRange)
{
    if (!(fDynamicRange > 0.0f) || !std::isfinite(fDynamicRange))
        return QStringLiteral("Invalid");
    return QString::asprintf("%.1f%%", 100.0 / double(fDynamicRange));
}

bool readThreeValues(const QString& strText, float afValues[3])
{
    const QStringList lst = strText.split(QLatin1Char(','));
    if (lst.size() < 3)
        return false;
    // Read into a local array first, so that a bad third number leaves the caller's values
    // untouched.
    float afRead[3];
    for (int i = 0; i < 3; ++i) {
        bool bOk = false;
        afRead[i] = QLocale::c().toFloat(lst.at(i).trimmed(), &bOk);
        if (!bOk)
            return false;
    }
    for (int i = 0; i < 3; ++i)
        afValues[i] = afRead[i];
    return true;
}

} // namespace QTOMRules
