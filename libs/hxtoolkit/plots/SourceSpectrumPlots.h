#pragma once
/// \brief Named emission and excitation spectra of the optical data library, normalised for
/// plotting and for wavelength-range calculations.
///
/// CSourceSpectrumPlots lists the spectra that the library holds (luminescent sources, the
/// emission and excitation spectra of fluorescent probes, radionuclides), reads one by name,
/// normalises its amplitudes to the range 0 to 1 and derives its wavelength limits and peak. At
/// construction it computes these parameters for every spectrum of four kinds and keeps them by
/// name; afterwards parameter queries are look-ups, while getXYPlotValues reads the spectrum again
/// on each call. The object is a value type (probe windows hold one by value; the probe-spectrum
/// corrections make one per look-up). Nothing is reported: unreadable spectra give empty point
/// lists or the initial parameters.

#include "hxtoolkit_export.h"

#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

/// Kind of a spectrum, with the name list and the library reader it goes with.
enum ESPECTRUMPLOTTYPE {
    LUMINESCENT_SOURCE_SPECTRUM = 0,      ///< source list, source reader
    FLUORESCENT_PROBE_SPECTRUM = 1,       ///< any library spectrum, name used as given
    FLUORESCENT_EMISSION_SPECTRUM = 2,    ///< library emission list ("Em" appended when missing)
    FLUORESCENT_EXCITATION_SPECTRUM = 3,  ///< library excitation list ("Ex" appended when missing)
    RADIONUCLIDE_SPECTRUM = 4             ///< radionuclide list, radionuclide reader
};

/// The limits and peak of one normalised spectrum (wavelengths in nm).
typedef struct tagSSpectrumParams {
    float m_fMinWavelength = 10000.0f;     ///< smallest x
    float m_fMaxWavelength = -1.0f;        ///< largest x
    float m_fWavelengthRange = 0.0f;       ///< largest minus smallest x
    float m_fPeakWavelength = -1.0f;       ///< x of the last sample whose amplitude is exactly 1
    float m_fMinAmplitudeWavelength = -1.0f; ///< x of the last sample whose amplitude is exactly 0
} SSPECTRUMPARAMS;

/// One plot point: the wavelength in nm and the normalised amplitude.
struct SXYValues {
    double x = 0.0;
    double y = 0.0;
};

class HXTOOLKIT_EXPORT CSourceSpectrumPlots
{
public:
    /// Reads and normalises every spectrum of kinds 0, 2, 3 and 4 and keeps their parameters.
    CSourceSpectrumPlots();
    virtual ~CSourceSpectrumPlots();

    /// The parameters of every spectrum of \a kind, by name (read and normalised now).
    QMap<QString, SSPECTRUMPARAMS> calculateSpectrumParams(ESPECTRUMPLOTTYPE kind);

    /// The parameters of \a name from the first kind that holds it (luminescent, emission,
    /// excitation, radionuclide); {10000, -1, 0, -1, -1} when none does.
    SSPECTRUMPARAMS getSpectrumParams(const QString& name) const;
    /// The peak wavelength of \a name; -1 when no kind holds it.
    float getSpectrumPeak(const QString& name) const;

    /// The parameters kept for \a kind: 1 and 2 the emission map, 3 the excitation map, 4 the
    /// radionuclide map, any other the luminescent map.
    QMap<QString, SSPECTRUMPARAMS> getSpectrumParamsList(ESPECTRUMPLOTTYPE kind) const;
    QMap<QString, SSPECTRUMPARAMS> getLuminSpectrumPlotParamsList() const;
    QMap<QString, SSPECTRUMPARAMS> getFLEmSpectrumPlotParamsList() const;
    QMap<QString, SSPECTRUMPARAMS> getFLExSpectrumPlotParamsList() const;
    QMap<QString, SSPECTRUMPARAMS> getRadSpectrumPlotParamsList() const;

    /// The library names of \a kind: 0 the sources, 1 and 2 the emission spectra, 3 the excitation
    /// spectra, 4 the radionuclides; empty for any other kind.
    QStringList getSpectrumPlotList(ESPECTRUMPLOTTYPE kind) const;
    QStringList getLuminSpectrumPlotList() const;
    QStringList getFLEmSpectrumPlotList() const;
    QStringList getFLExSpectrumPlotList() const;
    /// The emission spectra.
    QStringList getFLSpectrumPlotList() const;
    QStringList getRADSpectrumPlotList() const;
    /// As getSpectrumPlotList, but kind 1 gives the whole library list and an unknown kind the
    /// single entry "<< Database not found >>>>".
    QStringList getSpectrumPlotListFromFile(ESPECTRUMPLOTTYPE kind) const;
    /// The emission names without their last two characters (the "Em" suffix).
    QStringList getFLSpectrumPlotLabels() const;

    /// The spectrum \a name of \a kind as normalised points in file order; empty for a null name,
    /// a kind above 4 or a spectrum that cannot be read.
    QList<SXYValues> getXYPlotValues(ESPECTRUMPLOTTYPE kind, const QString& name) const;
    /// As above, with the kind taken from the name (case-sensitive): "RAD" radionuclide, else
    /// "Em" emission, else "Ex" excitation, else luminescent source.
    QList<SXYValues> getXYPlotValues(const QString& name) const;

    /// Scales the record's amplitudes to 0..1 and sets its peak, minimum-amplitude, largest and
    /// smallest wavelengths. A flat spectrum keeps its amplitudes and gets no peak (-1); a record
    /// without samples is left alone.
    static void normalizeSpectrum(sSourceSpecFileParameters* record);

private:
    QMap<QString, SSPECTRUMPARAMS> m_mapLuminParams;
    QMap<QString, SSPECTRUMPARAMS> m_mapFLEmParams;
    QMap<QString, SSPECTRUMPARAMS> m_mapFLExParams;
    QMap<QString, SSPECTRUMPARAMS> m_mapRadParams;
};
