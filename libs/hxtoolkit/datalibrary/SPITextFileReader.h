#pragma once
/// \brief The optical data library: its records and the reader that lists and parses its tables.
///
/// The library is a set of small text tables packed into containers in the library folder
/// (the "database" folder of the well-known folders): "Optical_Spectral.hxz" holds the tissue
/// optical-property tables ("OptProp-"), the source spectra ("Spectrum-"), the excitation and
/// emission spectra of the spectral library ("LIB-Spectrum-"), the radionuclide spectra
/// ("RAD-Spectrum-") and the radionuclide property table "RAD-PropTable.txt"; "ColorSensor.hxz" the
/// colour-sensor responses ("ColorSensor-"); "FilterSpectra.hxz" the filter transmission tables;
/// "AutoFluore.hxz" autofluorescence spectra ("AF-"). Custom probe spectra are CSV files anywhere on
/// disk.
///
/// The system holds one shared `CSPITextFileReader` (in the optical database facade). Its name lists
/// load on the first request; the read operations open their container, read one entry and close it,
/// and use only the caller's record, so they may run on any thread.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

/// Number of values each array of the optical data records holds.
constexpr int HX_OPTICAL_TABLE_CAPACITY = 2048;

/// \brief One tissue optical-property table: per wavelength the absorption coefficient μa, the
/// reduced scattering coefficient μs′ and the effective attenuation μeff, each with its uncertainty.
///
/// The record owns its arrays (2048 values each, or none before the first read); copies are deep.
typedef struct tagSTissuePropFileParameters {
    QString m_strName;                 ///< not filled by the reader; callers may set it
    float* m_pfWavelength = nullptr;   ///< nm
    double* m_pdMua = nullptr;
    double* m_pdSigmaMua = nullptr;
    double* m_pdMusPrime = nullptr;
    double* m_pdSigmaMusPrime = nullptr;
    double* m_pdMueff = nullptr;
    double* m_pdSigmaMueff = nullptr;
    float m_fIndexOfRefraction = 0.0f;
    qint32 m_nCount = 0;               ///< number of valid rows
    bool m_bUnitsCm = false;           ///< the table states centimetre units

    tagSTissuePropFileParameters() = default;
    HXTOOLKIT_EXPORT tagSTissuePropFileParameters(const tagSTissuePropFileParameters& other);
    HXTOOLKIT_EXPORT tagSTissuePropFileParameters& operator=(const tagSTissuePropFileParameters& other);
    HXTOOLKIT_EXPORT ~tagSTissuePropFileParameters();
    /// Replaces every array with a new zero-filled one of 2048 values.
    HXTOOLKIT_EXPORT void allocate();
    /// Frees the arrays and sets them to none; the count becomes 0.
    HXTOOLKIT_EXPORT void release();
} sTissuePropFileParameters;

/// \brief One emission or excitation spectrum: wavelengths and intensities.
///
/// The record owns its arrays (2048 values each, or none before the first read); copies are deep.
/// The four wavelength marks are filled by the spectrum normalisation of the plot widgets, not by the
/// reader.
typedef struct tagSSourceSpecFileParameters {
    QString m_strName;                 ///< not filled by the reader; callers may set it
    double* m_pdWavelength = nullptr;  ///< nm
    double* m_pdIntensity = nullptr;
    qint32 m_nCount = 0;
    double m_dPeakWavelength = -1.0;   ///< where the normalised intensity is 1
    double m_dZeroWavelength = -1.0;   ///< where the normalised intensity is 0
    double m_dMaxWavelength = -1.0;
    double m_dMinWavelength = 10000.0;

    tagSSourceSpecFileParameters() = default;
    HXTOOLKIT_EXPORT tagSSourceSpecFileParameters(const tagSSourceSpecFileParameters& other);
    HXTOOLKIT_EXPORT tagSSourceSpecFileParameters& operator=(const tagSSourceSpecFileParameters& other);
    HXTOOLKIT_EXPORT ~tagSSourceSpecFileParameters();
    /// Replaces both arrays with new zero-filled ones of 2048 values.
    HXTOOLKIT_EXPORT void allocate();
    /// Frees the arrays and sets them to none; the count becomes 0.
    HXTOOLKIT_EXPORT void release();
} sSourceSpecFileParameters;

/// \brief One colour-sensor response table: per wavelength the red, green and blue responses.
///
/// The record owns its arrays (2048 values each, or none before the first read); copies are deep.
typedef struct tagSColorSensorRGBspecFileParameters {
    QString m_strName;                 ///< not filled by the reader; callers may set it
    double* m_pdWavelength = nullptr;  ///< nm, ascending and evenly spaced
    double* m_pdRed = nullptr;
    double* m_pdGreen = nullptr;
    double* m_pdBlue = nullptr;
    qint32 m_nCount = 0;

    tagSColorSensorRGBspecFileParameters() = default;
    HXTOOLKIT_EXPORT tagSColorSensorRGBspecFileParameters(const tagSColorSensorRGBspecFileParameters& other);
    HXTOOLKIT_EXPORT tagSColorSensorRGBspecFileParameters& operator=(
        const tagSColorSensorRGBspecFileParameters& other);
    HXTOOLKIT_EXPORT ~tagSColorSensorRGBspecFileParameters();
    /// Replaces the four arrays with new zero-filled ones of 2048 values.
    HXTOOLKIT_EXPORT void allocate();
    /// Frees the arrays and sets them to none; the count becomes 0.
    HXTOOLKIT_EXPORT void release();

    /// The responses at \a wavelength, clamped to the table's range, taking the rows as evenly
    /// spaced. Does nothing when the table has no rows or its last wavelength is not above the
    /// first.
    HXTOOLKIT_EXPORT void getRGBresponse(double wavelength, double& red, double& green, double& blue) const;
} sColorSensorRGBspecFileParameters;

/// One row of a filter spectra table: (wavelength, transmission) pairs, one per column pair of the
/// table (for the emission filters: one per angle of incidence).
using HXFilterSpectraRow = QVector<QPair<double, double>>;

/// \brief Lists the optical data library's entries by kind and parses its text tables.
///
/// The name lists are filled by `load` on the first list request. Once the tissue, source and
/// colour-sensor names have been read they stay for the rest of the run; while a container is
/// missing every list request tries again, so a library installed later is picked up. The read
/// operations take entry names exactly as stored (prefix and ".txt" included) and do not depend on
/// the lists. Failures are returned as status values: 0 success, 6 a container or table that cannot
/// be read, 12 a custom probe file that cannot be parsed, 34 a table with too many lines.
class HXTOOLKIT_EXPORT CSPITextFileReader
{
public:
    CSPITextFileReader();
    virtual ~CSPITextFileReader();

    CSPITextFileReader(const CSPITextFileReader&) = delete;
    CSPITextFileReader& operator=(const CSPITextFileReader&) = delete;

    /// Reads the name lists from the library's containers. True when the tissue, source and
    /// colour-sensor names could all be read; the autofluorescence names are read as well, and
    /// their outcome does not count.
    bool load();
    /// Empties every list; the next list request loads again.
    void clearLists();

    QStringList getOpticalPropertyList();
    QStringList getSourceList();
    QStringList getRADSourceList();
    QStringList getLIBEmissionSourceList();
    QStringList getLIBExcitationSourceList();
    /// The emission names followed by the excitation names.
    QStringList getLIBSourceList();
    QStringList getColorSensorList();

    /// Reads the tissue table \a name of "Optical_Spectral.hxz" into \a record.
    ESTATUS readTissuePropertyFile(const QString& name, sTissuePropFileParameters* record);
    /// Reads the spectrum \a name ("Spectrum-", "LIB-Spectrum-" or "RAD-Spectrum-" entry) of
    /// "Optical_Spectral.hxz" into \a record.
    ESTATUS readSourceModelFile(const QString& name, sSourceSpecFileParameters* record);
    /// Reads the colour-sensor table \a name of "ColorSensor.hxz" into \a record.
    ESTATUS readColorSensorFile(const QString& name, sColorSensorRGBspecFileParameters* record);
    /// The index of refraction that the tissue table \a name states; 1.4 when it states none or
    /// cannot be read.
    float getIndexOfRefraction(const QString& name);
    /// The half-life in seconds of the radionuclide \a name from "RAD-PropTable.txt"; 0 for
    /// "Undefined" and for names that the table does not list.
    double getCherenkovRADHalflife(const QString& name);
    /// Reads a custom probe CSV file at \a path into \a record; \a name receives the probe name from
    /// the file's first line.
    ESTATUS readCustomProbeFile(const QString& path, sSourceSpecFileParameters* record, QString& name);
    /// Appends the rows of the filter table \a name of "FilterSpectra.hxz" to \a rows (which is not
    /// cleared). 0 when the container could be opened, 6 otherwise.
    ESTATUS readFilterSpectraFile(const QString& name, QVector<HXFilterSpectraRow>& rows);

private:
    bool ensureLoaded();
    /// A copy of \a list (one of the name lists), after loading the lists when they are not loaded.
    QStringList listAfterLoad(const QStringList& list);
    bool listContainer(const QString& containerName);

    QStringList m_lstTissueNames;
    QStringList m_lstSourceNames;
    QStringList m_lstRADSourceNames;
    QStringList m_lstLIBEmissionNames;
    QStringList m_lstLIBExcitationNames;
    QStringList m_lstAutoFluoreNames;
    QStringList m_lstColorSensorNames;
    QString m_strLibraryFolder;
    bool m_bLoaded = false;
    QMutex m_oListMutex; ///< guards the lists against list requests from several threads at once
};
