#pragma once
/// \brief Writes sample spectral (and temporal) unmixing sequences with a known mixing.
///
/// Every click is a fluorescent acquisition through one numbered emission filter (three digits,
/// "500", "520", …) under one excitation ("465"), or a grid of excitations × emissions. The counts
/// of click λ are gain · Σₖ aₖ(x, y) · sₖ(λ): Gaussian component spectra sₖ (peak 1) and abundance
/// maps aₖ over a round subject with one pure region per component (the other components exactly 0
/// there), a small central region where all overlap, and nothing outside the subject. Exposure,
/// binning, f-number and field of view are the same in every click, so the images are the truth
/// times one calibration constant. Optional Poisson noise from a seed; optional truth files (the
/// abundance maps as float TIFFs, the spectra as CSV and a spectrum-library file).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace hxacqgen {

struct SpectralSpec {
    QString strName = QStringLiteral("Spec3");   ///< sequence name (and click-number stem)
    int nChannels = 20;                          ///< emission filters per excitation
    int nExcitations = 1;                        ///< excitation bands (grid when above 1)
    int nComponents = 3;                         ///< 2 or 3
    int nSize = 64;                              ///< image width and height
    double dGain = 20000.0;                      ///< counts of a pure pixel at its spectral peak
    bool bNoise = false;                         ///< Poisson noise
    unsigned nSeed = 1;                          ///< seed of the noise
    bool bTemporal = false;                      ///< a "VYRE" sequence with time keys
    int nSpots = 0;                              ///< trans-illumination spots (0: epi-illumination)
    QList<int> lstBinnings;                      ///< per-click binning (empty: 1 everywhere)
    QString strTruthFolder;                      ///< where the truth goes (empty: none)
};

/// The emission filter names of the channels ("500", "520", …).
QStringList spectralEmissions(const SpectralSpec& oSpec);
/// The excitation filter names ("465", and more for a grid).
QStringList spectralExcitations(const SpectralSpec& oSpec);
/// The component names written as the "Probe" value.
QStringList spectralComponentNames(const SpectralSpec& oSpec);
/// Spectrum of component k at emission \a dEmission (nm) under excitation band \a nBand.
double spectralValue(const SpectralSpec& oSpec, int k, double dEmission, int nBand);
/// Abundance of component k at pixel (x, y) of the full-resolution image.
double spectralAbundance(const SpectralSpec& oSpec, int k, int x, int y);
/// True inside the subject (where any component is present).
bool spectralSubject(const SpectralSpec& oSpec, int x, int y);

/// Writes the sequence into \a strParent/<name>/ and returns that folder; empty on failure.
QString writeSpectralSequence(const QString& strParent, const SpectralSpec& oSpec);

} // namespace hxacqgen
