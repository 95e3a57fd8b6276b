/*
 * Stateless helpers that turn ROI values into the texts and angle shown, with lengthLabel taking
 * its unit from unitText.
 */
#include "roiproperties/HXSRoiPropertiesRules.h"

#include <cmath>

namespace roiprops {

QString typeText(bool bAutomatic, double dThresholdPercent)
{
    if (!bAutomatic)
        return QStringLiteral("Manual");
    // Truncated, not rounded: 41.7 gives "Auto [41%]".
    return QStringLiteral("Auto [%1%]").arg(static_cast<long long>(std::trunc(dThresholdPercent)));
}

double shownAngle(double dAngle)
{
    // Keeps rounding residue such as -1e-13 from showing as "-0".
    return std::fabs(dAngle) < 1e-12 ? 0.0 : dAngle;
}

QString unitText(int nDisplayUnit)
{
    return nDisplayUnit == 0 ? QStringLiteral(" pix") : QStringLiteral(" cm");
}

QString lengthLabel(int nWhich, int nDisplayUnit)
{
    static const char* const kLabels[4] = {"Xc(%1)", "Yc(%1)", "Width(%1)", "Height(%1)"};
    if (nWhich < 0 || nWhich > 3)
        return QString();
    // For example, (2, 0) gives "Width( pix)".
    return QString::fromLatin1(kLabels[nWhich]).arg(unitText(nDisplayUnit));
}

} // namespace roiprops
