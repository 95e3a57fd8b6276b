#pragma once
/// \brief The numerical steps of the planar spectral analysis: the source spectrum on an integer
/// wavelength grid and its integral, the filter passbands, the counting-noise flux deviation, the
/// surface-emission factor K and the straight-line fit that gives a source's depth and flux.
///
/// Every rule keeps the precision steps of the analysis (single-precision weights, constants and
/// results where the analysis rounds), so results agree to the last digit the analysis reports.
/// None of them keeps state.

#include <QString>
#include <QVector>

namespace hxspectral {

/// The integer wavelengths from the rounded minimum of \a wavelengths up to, not including, its
/// rounded maximum, in 1 nm steps.
QVector<int> integerGrid(const QVector<double>& wavelengths);

/// The spectrum (\a wavelengths, \a values, ascending) linearly interpolated onto \a grid; a
/// grid point below the first wavelength takes the first point, one at or above the last the
/// last point.
void interpolateLinear(const QVector<double>& wavelengths, const QVector<double>& values, const QVector<int>& grid,
                       QVector<double>* pGridWavelengths, QVector<double>* pGridValues);

/// The trapezoidal integral over the grid points 1 to w - 1 (the first interval is left out); 0
/// for fewer than three points.
double integrateTrapezoidal(const QVector<double>& gridWavelengths, const QVector<double>& gridValues);

/// Nearest whole number, halves away from zero.
int roundNearest(double value);

/// The passband of a filter: central wavelength, band width and average transmission.
struct Passband {
    double dCentral = 0.0;
    double dWidth = 0.0;
    double dTransmission = 0.0;
};

/// Reads "central,width,transmission" (C locale); false when the three numbers are not there.
bool parsePassband(const QString& strText, Passband* pPassband);

/// Indexes of a passband on the grid: the first grid point equal to round(central - width/2)
/// and the first equal to round(central + width/2); each keeps its value in \a pStart / \a pEnd
/// when the grid has no such point.
void passbandIndexes(const QVector<double>& gridWavelengths, const Passband& band, int* pStart, int* pEnd);

/// The sum of the grid values from \a nStart up to, not including, \a nEnd; 0 when the end is
/// not above the start.
double calibrationValue(const QVector<double>& gridValues, int nStart, int nEnd);

/// The wavelength a filter label names: the whole number before "nm" (any case), or the label's
/// whole number; 0 when it names none. \a pLabel keeps only the part before "nm".
double labelWavelength(QString* pLabel);

/// The factor of a flux deviation that was 0, so that there is no deviation.
enum class DeviationFault { None, Transmission, CountsToPhotons, Pixels, Counts };

/// The counting-noise deviation of a total flux \a dFlux measured with average radiance
/// \a dRadiance over \a nPixels pixels, with counts-to-radiance ratio \a dRatio and filter
/// transmission \a dTransmission; negative when a factor is 0 (no deviation), the factor then
/// in \a pFault.
double fluxDeviation(double dFlux, double dRadiance, double dRatio, double dTransmission, double dPixels,
                     DeviationFault* pFault = nullptr);

/// The surface-emission factor of one filter image and what it gives the fit.
struct KResult {
    double dK = 0.0;
    double dSigmaK = 0.0;
    float fFitIntensity = 0.0f;   ///< ln(F / K)
    float fVerticalError = 0.0f;  ///< sqrt((sigma K / K)^2 + (sigma F / F)^2)
};

/// K from the tissue's absorption \a dMua, reduced scattering \a dMusp, effective attenuation
/// \a dMueff and its deviation (per millimetre), the index of refraction \a fIndex, the
/// normalised flux \a dFlux and its deviation.
KResult kFunction(double dMua, double dMusp, double dMueff, double dSigmaMueff, float fIndex, double dFlux,
                  double dSigmaFlux);

/// The depth and flux of a source from its fit points: attenuations x (per millimetre) with
/// deviations, fit intensities y with deviations, and the integral of the source spectrum.
struct DepthFlux {
    double dFlux = 0.0;
    double dFluxDeviation = 0.0;
    double dDepth = 0.0;            ///< millimetres
    double dDepthDeviation = 0.0;
    double dIntercept = 0.0;
    double dSlope = 0.0;
    bool bValid = false;            ///< false for fewer than two points, a zero integral or no fit
};

DepthFlux fitDepthAndFlux(const QVector<float>& attenuations, const QVector<float>& horizontalErrors,
                          const QVector<float>& fitIntensities, const QVector<float>& verticalErrors,
                          double dIntegratedSpectrum);

} // namespace hxspectral
