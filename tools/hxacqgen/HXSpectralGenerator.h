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
/// abundance maps as float TIFFs, the spectra as CSV and a spectrum-library file), the library
/// also where the unmixing palette's library window lists the libraries.
///
/// A planar spectral sequence holds one luminescent acquisition per emission filter of one
/// source at a known depth in a known tissue of the optical data library: the total flux each
/// filter image shows is the one the planar spectral analysis models (see planarSpectralFluxes).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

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
    /// The camera's calibration as real records carry it: the intensity coefficient and flat
    /// field at the images' f-number, the ND factors and a fluorescent reference image per click
    /// (false: none, so the images stay in counts).
    bool bCameraCalibration = true;
    QString strTruthFolder;                      ///< where the truth goes (empty: none)
    /// Where the truth's spectrum library goes as well, as "<name>-truth.csv" (empty: only into
    /// the truth folder); hxacqgen gives the library folder of the unmixing plug-in.
    QString strLibraryFolder;
};

/// A sequence for planar spectral imaging: a luminescent source of the library's spectrum
/// \a strSource at \a dDepth below the surface of the library's tissue \a strTissue, seen through
/// one emission filter per acquisition.
struct PlanarSpectralSpec {
    QString strClickPrefix = QStringLiteral("SPI01");  ///< member i is "<prefix>_<i + 1>"
    QList<int> lstFilters{600, 620, 640, 660};         ///< nm; each with a 20 nm passband
    int nSize = 64;                                    ///< image width and height
    double dDepth = 2.0;                               ///< mm
    double dFlux = 5.0e12;                             ///< total flux of the source, photons/s
    QString strTissue = QStringLiteral("Muscle");      ///< the palette's "Mouse Tissue"
    QString strSource = QStringLiteral("Firefly");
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

/// The total flux (photons/s) of the source that each filter image of \a oSpec shows, in filter
/// order, as the planar spectral analysis models it: F = Φ · (S / I) · K(μa, μs′, μeff, n) ·
/// exp(−μeff · depth), with S the source spectrum summed over the filter's passband on a 1 nm grid,
/// I its integral, K the surface-emission factor of the tissue's row at the filter's wavelength
/// (per millimetre, index of refraction n of the table, as the palette shows it) and μeff that
/// row's effective attenuation. False when the library's tissue or spectrum cannot be read or a
/// filter has no row.
bool planarSpectralFluxes(const PlanarSpectralSpec& oSpec, QVector<double>& vecFluxes);

/// The luminescent picture (counts above the read bias, row by row) of a spot whose calibrated
/// total flux is \a dFlux: a smooth round spot at the image centre that falls to 0 at 12 % of the
/// image width from it, in an acquisition of the generated camera through a filter of the
/// generated passband.
std::vector<double> planarSpotCounts(int nSize, double dFlux);

/// Writes the sequence \a strParent/<name>/ of \a oSpec; returns the folder, empty on failure
/// (also when the optical data library cannot be read).
QString writePlanarSpectralSequence(const QString& strParent, const QString& strName, const PlanarSpectralSpec& oSpec);

} // namespace hxacqgen
