#pragma once
/// \brief The angle-of-incidence (fluorescence non-uniformity) correction and its spectral building
/// blocks: probe spectra, emission-filter part numbers, angle-dependent filter curves, their
/// interpolation between reference angles, and the sparse table of per-pixel factors.
///
/// An interference emission filter passes a band that moves to shorter wavelengths as light meets
/// it at a larger angle. `doAOICorrection` divides the luminescent image by the fraction of the
/// probe's emission that the filter passes at each pixel's angle relative to normal incidence, and
/// caches the factor image per probe and emission wavelength in the acquisition folder. Spectra are
/// ordered lists of (wavelength in nm, amplitude) pairs in the order of their source; filter tables
/// are lists of such rows. Free functions on the GUI thread, except the table class `CxyData`.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"
#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include <QHash>
#include <QString>
#include <QVector>

class CHXSDataset;

/// A spectrum: (wavelength in nm, amplitude) pairs in the order of their source. One row of a
/// filter table has the same form, one pair per reference angle.
using HXSSpectrum = HXFilterSpectraRow;
/// A filter table or a list of curves.
using HXSSpectrumTable = QVector<HXSSpectrum>;

// ---- the correction ----------------------------------------------------------------------------

/// Rebuilds the dataset's working image as the luminescent image divided by the angle-of-incidence
/// factor of the probe (\a strProbe, or the custom probe file \a strCustomProbeFile when not empty).
/// Reuses the factor image saved for the probe and emission wavelength when it exists, else computes
/// and saves it. 31 without a filter part number, angle image or spectra to compute with; 16 without
/// a luminescent image. Pixels whose factor is 0 or negative keep their value.
HXCORE_EXPORT ESTATUS doAOICorrection(CHXSDataset* pDataset, QString strProbe, QString strCustomProbeFile);
/// The angle image of the dataset's f-number and field-of-view letter in the angle-of-incidence
/// folder, or an empty text (after a warning box) when the folder or the file is missing.
HXCORE_EXPORT QString getAOIImageFileName(CHXSDataset* pDataset);

// ---- spectra and filter curves --------------------------------------------------------------

/// The emission spectrum of a probe of the optical data library (the source spectrum named
/// \a strProbe followed by "Em"); empty when the library does not hold it.
HXCORE_EXPORT HXSSpectrum generateFluroSpectrum(QString strProbe);
/// The spectrum of a custom probe file; empty when it cannot be read.
HXCORE_EXPORT HXSSpectrum generateCustomFluroSpectrum(QString strFile);
/// The part number of the emission filter centred at the wavelength's whole number of nm (500 to
/// 840 in steps of 20); an empty text after logging "No emission filter spectra available".
HXCORE_EXPORT QString getFilterNameFromWavelength(double dWavelength);
/// The filter table without its header row, transmissions turned from percent into fractions, cut to
/// the rows whose wavelength is one of the probe's, in the probe's order.
HXCORE_EXPORT HXSSpectrumTable normalizeAndTruncateSpectra(const HXSSpectrumTable& oTable, const HXSSpectrum& oProbe);
/// For each probe point and each curve, the curve's points at exactly that wavelength, as one row;
/// empty with fewer than two curves.
HXCORE_EXPORT HXSSpectrumTable rebinSpectra(const HXSSpectrum& oProbe, const HXSSpectrumTable& oCurves);
/// The amplitude of the first point at exactly \a dWavelength; 0 when there is none.
HXCORE_EXPORT double getWavelengthForFilter(const HXSSpectrum& oCurve, double dWavelength);
/// The wavelengths of point \a nColumn of every row; empty for a negative column. Rows without that
/// point are passed over.
HXCORE_EXPORT QVector<double> getFilterWaveLengthsFromSpectrum(const HXSSpectrumTable& oTable, int nColumn);
/// The rising-edge wavelength: that of the first point above a tenth of the largest amplitude; 0 for
/// an empty curve or when no point exceeds it.
HXCORE_EXPORT double getWaveLengthOfMaxValueFromSpectrum(const HXSSpectrum& oCurve);
/// Interpolates a transmission curve at angle \a dTheta between curve A (angle \a dThetaA) and curve
/// B (angle \a dThetaB) over the wavelength grid: B's passband shape blended with A's, placed at a
/// band position that moves linearly from A's to B's. The outputs stay empty when a passband cannot
/// be found on the grid.
HXCORE_EXPORT void interpSpectrum(const QVector<double>& oWavelengths, const HXSSpectrum& oCurveA,
                                  const HXSSpectrum& oCurveB, double dTheta, double dThetaA, double dThetaB,
                                  QVector<double>& oOutX, QVector<double>& oOutY);

/// \brief A sparse table of float values keyed by (column, row), for per-pixel factors.
///
/// Setting a key that is already present keeps the first value. The two size fields are set at
/// construction and not otherwise used by the table. Reading a key that was never set returns false
/// and leaves the output as it was.
class HXCORE_EXPORT CxyData
{
public:
    CxyData(int nSizeX, int nSizeY);
    virtual ~CxyData();

    void setValue(int nColumn, int nRow, float fValue);
    bool getValue(int nColumn, int nRow, float* pfValue) const;
    bool contains(int nColumn, int nRow) const;

    int sizeX() const { return m_nSizeX; }
    int sizeY() const { return m_nSizeY; }

private:
    int m_nSizeX;
    int m_nSizeY;
    QHash<quint64, float> m_mapValues;
};
