#pragma once
/// \brief How the ROI Properties window shows an ROI's kind, angle and length unit.

#include <QString>

namespace roiprops {

/// "Auto [37%]" for an automatic measurement ROI (the threshold percentage cut to an integer),
/// else "Manual".
QString typeText(bool bAutomatic, double dThresholdPercent);
/// The angle as shown: magnitudes below 1e-12 are 0.
double shownAngle(double dAngle);
/// " pix" for display unit 0 (counts), " cm" for every other unit.
QString unitText(int nDisplayUnit);
/// The four length labels: "Xc(%s)", "Yc(%s)", "Width(%s)", "Height(%s)" with the unit text;
/// \a nWhich 0 to 3.
QString lengthLabel(int nWhich, int nDisplayUnit);

} // namespace roiprops
