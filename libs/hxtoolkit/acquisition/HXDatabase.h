#pragma once
/// \brief The optical database facade: the one entry point to the optical data library.
///
/// Analysis palettes, tomography, spectral unmixing, colour rendering, the tissue preferences and
/// the corrections reach tissue optical properties, source and probe spectra, radionuclide
/// half-lives, colour-sensor responses and filter spectra through these static operations. The
/// facade completes the short names that users see into the library's entry names (prefix of the
/// kind in front, ".txt" behind, each only when missing, both tests case-sensitive), forwards to the
/// one process-wide CSPITextFileReader and shapes a few results. No instance is ever needed: the
/// class carries no state of its own besides that shared reader, whose name lists load on the first
/// list request and then stay for the rest of the run.
///
/// Read operations pass on the reader's statuses (0 success, 6 a container or table that cannot
/// be read, 12 a custom probe file that cannot be parsed, 34 a table with too many lines); the two
/// boolean operations are true exactly when that status is 0. Every operation may run on any
/// thread.

#include "hxtoolkit_export.h"

#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include "hxformats/common/HXSTypes.h"

#include <QString>
#include <QStringList>
#include <QVector>

class HXTOOLKIT_EXPORT CHXDatabase
{
public:
    CHXDatabase() = default;
    virtual ~CHXDatabase();

    /// Names of the tissue optical-property tables.
    static QStringList getOpticalPropertyList();
    /// Names of the luminescent source spectra.
    static QStringList getSourceList();
    /// Names of the library emission and excitation spectra.
    static QStringList getLIBEmissionSourceList();
    static QStringList getLIBExcitationSourceList();
    /// The emission names followed by the excitation names, each group in its own order.
    static QStringList getLIBSourceList();
    /// Radionuclide names sorted without regard to case, always with "Undefined" first (choosing
    /// it means that no radionuclide is selected).
    static QStringList getRADSourceList();
    /// Names of the colour-sensor response tables.
    static QStringList getColorSensorList();

    /// Reads the tissue table \a name ("OptProp-" completed).
    static ESTATUS readOpticalProperty(const QString& name, sTissuePropFileParameters* record);
    /// Reads the source spectrum \a name ("Spectrum-" completed).
    static ESTATUS readSource(const QString& name, sSourceSpecFileParameters* record);
    /// Reads the library spectrum \a name ("LIB-Spectrum-" completed).
    static ESTATUS readLIBSource(const QString& name, sSourceSpecFileParameters* record);
    /// Reads the radionuclide spectrum \a name ("RAD-Spectrum-" completed).
    static ESTATUS readRADSource(const QString& name, sSourceSpecFileParameters* record);
    /// Reads the colour-sensor table \a name ("ColorSensor-" completed).
    static ESTATUS readColorResponse(const QString& name, sColorSensorRGBspecFileParameters* record);

    /// The index of refraction of the tissue table \a name ("OptProp-" completed); 1.4 when the
    /// table states none or cannot be read.
    static float getIndexOfRefraction(const QString& name);
    /// The half-life in seconds of the radionuclide \a name (not completed); 0 for names containing
    /// "Undefined" and for names that the radionuclide table does not list.
    static double getCherenkovRADHalflife(const QString& name);
    /// Reads the custom probe CSV file at \a path; \a name receives the probe name of its first
    /// line. True exactly when the file was read.
    static bool readProbeData(const QString& path, sSourceSpecFileParameters* record, QString& name);
    /// Appends the rows of the filter table \a name (not completed, e.g. "TAVO-0205.txt") to
    /// \a rows. True exactly when the filter container could be read.
    static bool readFilterSpectraFile(const QString& name, QVector<HXFilterSpectraRow>& rows);

    /// True when \a first, lower-cased, sorts before \a second, lower-cased.
    static bool insensitiveLessThan(const QString& first, const QString& second);

protected:
    /// The process-wide reader; the only reader instance of the system.
    static CSPITextFileReader m_oSourceDatabase;
};
