/*
 * Pure functions that share no state; the extent and spot helpers scale by the same ratio, binning
 * over smallest binning, so positions stay in step with image sizes.
 */
#include "HXTransIllumRules.h"

#include <QMap>

#include <cmath>

namespace hxtransillum {

QString filterPairKey(const QString& strExcitation, const QString& strEmission)
{
    return QStringLiteral("Ex ") + strExcitation + QStringLiteral("_") + QStringLiteral("Em ") + strEmission;
}

QString fieldOfViewText(double dFieldOfView)
{
    return QString::number(dFieldOfView, 'g', 6);
}

QString modalFieldOfView(const QStringList& lstTexts)
{
    // Each count is occurrences minus one, which leaves the ranking unchanged: "10", "10", "5"
    // gives 1 and 0.
    QMap<QString, int> mapCounts;
    for (const QString& strText : lstTexts)
        mapCounts[strText] = mapCounts.contains(strText) ? mapCounts.value(strText) + 1 : 0;
    // Inverted in ascending text order: a later text replaces an earlier one of the same count.
    QMap<int, QString> mapByCount;
    for (auto it = mapCounts.cbegin(); it != mapCounts.cend(); ++it)
        mapByCount[it.value()] = it.key();
    // The largest count is the last key; the check is needed because last() requires a non-empty
    // map.
    return mapByCount.isEmpty() ? QString() : mapByCount.last();
}

QString overviewName(const QString& strSequenceID)
{
    return QStringLiteral("Overview_") + strSequenceID;
}

QString overviewClickNumber(const QString& strOverviewName, int nGroup)
{
    // Adding 1001 starts numbering at one and keeps leading zeros: group 0 gives 1001, hence
    // "001".
    const QString strDigits = QString::number(nGroup + 1001);
    return strOverviewName.left(strOverviewName.lastIndexOf(QLatin1Char('_')) + 1) + strDigits.right(3);
}

int targetExtent(float fExtent, float fBinning, float fSmallest)
{
    if (fSmallest <= 0.0f)
        return 0;
    // Extent 480 at binning 8 with smallest 4 becomes 960; fractions are dropped.
    return static_cast<int>(fExtent * fBinning / fSmallest);
}

QString spotText(double dPosition, double dBinning, double dSmallest)
{
    const double dValue = dSmallest > 0.0 ? dPosition * dBinning / dSmallest : 0.0;
    return QString::number(dValue, 'g', 6) + QLatin1Char(';');
}

double overflowFactor(double dMax)
{
    // Exceeds 1 only when dMax is above 60000.
    return dMax / 60000.0;
}

} // namespace hxtransillum
