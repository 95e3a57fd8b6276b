#pragma once
/// \brief The plain rules of the fluorescence analysis: source strength of a transillumination
/// spot, spot position on the stage, image source names, the speed-of-light factor of radiance
/// samples and the tissue-property row text.

#include <QString>
#include <QStringList>

namespace QTOMRules {

/// Excitation photons per second of \a fPowerMilliwatt at \a fWavelengthNm (h·c = 1.989e-16 J nm),
/// in single precision; 0 for a wavelength that is not above 0.
float sourceStrength(double dPowerMilliwatt, float fWavelengthNm);

/// The spot position in mm centred on the field of view \a fFovCm: x = (xs·f·b/n − f/2)·10,
/// y = (ys·f·b/n − f/2)·−10, from the spot (\a fXs, \a fYs) in binned pixels, the binning \a nBinning
/// and the detector width \a dPixels. False for a detector width of 0.
bool spotPosition(float fFovCm, int nBinning, double dPixels, float fXs, float fYs, float& fX, float& fY);

/// "01" … "09", then "10", "11", …
QString imageSourceName(int nKey);

/// The divisor of the samples: 3.08e11 / n in radiance (unit 1), 1 otherwise.
float speedOfLightDivisor(int nUnit, float fIndexOfRefraction);

/// The last path segment of a tissue-property name without ".txt" and "OptProp-" (any case).
QString tissueRowText(const QString& strTissue);

/// "%.1f%" of 100 ÷ the dynamic range; "Invalid" for a range that is not above 0.
QString thresholdText(float fDynamicRange);

/// Reads "%f, %f, %f" (C locale, blanks allowed) into three values; false when fewer than three
/// numbers lead the text.
bool readThreeValues(const QString& strText, float afValues[3]);

} // namespace QTOMRules
