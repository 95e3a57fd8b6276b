/*
 * Answers requests for optical data by passing them to one static reader shared by all callers.
 * Tissue, spectrum and colour-sensor requests first go through completed(), which builds the entry
 * name; half-life, filter and probe requests pass their name or path on unchanged. The
 * radionuclide list is the one result rearranged here, and two reads reduce the reader's status to
 * a bool.
 */
#include "hxtoolkit/acquisition/HXDatabase.h"

#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <algorithm>

namespace {

const QString kTissuePrefix = QStringLiteral("OptProp-");
const QString kSourcePrefix = QStringLiteral("Spectrum-");
const QString kLibraryPrefix = QStringLiteral("LIB-Spectrum-");
const QString kRadionuclidePrefix = QStringLiteral("RAD-Spectrum-");
const QString kColorSensorPrefix = QStringLiteral("ColorSensor-");
const QString kUndefined = QStringLiteral("Undefined");

/// The entry name of \a name for a kind: the prefix in front and ".txt" behind, each only when the
/// name does not already carry it (both compared with letter case).
QString completed(const QString& name, const QString& prefix)
{
    QString entry = name;
    // With "OptProp-", "Liver" becomes "OptProp-Liver.txt" and a complete name passes unchanged.
    // Because case counts, "Liver.TXT" becomes "OptProp-Liver.TXT.txt".
    if (!entry.startsWith(prefix, Qt::CaseSensitive))
        entry.prepend(prefix);
    if (!entry.endsWith(QLatin1String(".txt"), Qt::CaseSensitive))
        entry.append(QLatin1String(".txt"));
    return entry;
}

} // namespace

// Built during static initialization, after the prefixes above. Static initializers in other
// source files must not call this class, as their order relative to this one is not fixed.
CSPITextFileReader CHXDatabase::m_oSourceDatabase;

CHXDatabase::~CHXDatabase() = default;

QStringList CHXDatabase::getOpticalPropertyList()
{
    return m_oSourceDatabase.getOpticalPropertyList();
}

QStringList CHXDatabase::getSourceList()
{
    return m_oSourceDatabase.getSourceList();
}

QStringList CHXDatabase::getLIBEmissionSourceList()
{
    return m_oSourceDatabase.getLIBEmissionSourceList();
}

QStringList CHXDatabase::getLIBExcitationSourceList()
{
    return m_oSourceDatabase.getLIBExcitationSourceList();
}

QStringList CHXDatabase::getLIBSourceList()
{
    return m_oSourceDatabase.getLIBSourceList();
}

QStringList CHXDatabase::getRADSourceList()
{
    QStringList names = m_oSourceDatabase.getRADSourceList();
    // Taken out before sorting and put back in front afterwards, so it neither lands among the
    // names with "U" nor appears twice when the reader lists it once. The result therefore holds
    // at least this entry, even when the reader has no names.
    names.removeOne(kUndefined);
    // A stable sort keeps names that differ only in case in the reader's order.
    std::stable_sort(names.begin(), names.end(), &CHXDatabase::insensitiveLessThan);
    names.prepend(kUndefined);
    return names;
}

QStringList CHXDatabase::getColorSensorList()
{
    return m_oSourceDatabase.getColorSensorList();
}

ESTATUS CHXDatabase::readOpticalProperty(const QString& name, sTissuePropFileParameters* record)
{
    return m_oSourceDatabase.readTissuePropertyFile(completed(name, kTissuePrefix), record);
}

ESTATUS CHXDatabase::readSource(const QString& name, sSourceSpecFileParameters* record)
{
    // A library name does not start with "Spectrum-", so "LIB-Spectrum-X" would become
    // "Spectrum-LIB-Spectrum-X.txt" here. Library and radionuclide spectra need their own
    // functions below, which differ only in the prefix.
    return m_oSourceDatabase.readSourceModelFile(completed(name, kSourcePrefix), record);
}

ESTATUS CHXDatabase::readLIBSource(const QString& name, sSourceSpecFileParameters* record)
{
    return m_oSourceDatabase.readSourceModelFile(completed(name, kLibraryPrefix), record);
}

ESTATUS CHXDatabase::readRADSource(const QString& name, sSourceSpecFileParameters* record)
{
    return m_oSourceDatabase.readSourceModelFile(completed(name, kRadionuclidePrefix), record);
}

ESTATUS CHXDatabase::readColorResponse(const QString& name, sColorSensorRGBspecFileParameters* record)
{
    return m_oSourceDatabase.readColorSensorFile(completed(name, kColorSensorPrefix), record);
}

float CHXDatabase::getIndexOfRefraction(const QString& name)
{
    return m_oSourceDatabase.getIndexOfRefraction(completed(name, kTissuePrefix));
}

double CHXDatabase::getCherenkovRADHalflife(const QString& name)
{
    return m_oSourceDatabase.getCherenkovRADHalflife(name);
}

bool CHXDatabase::readProbeData(const QString& path, sSourceSpecFileParameters* record, QString& name)
{
    // The status is reduced to success or failure, so a caller cannot tell an unreadable file from
    // one that does not parse.
    return m_oSourceDatabase.readCustomProbeFile(path, record, name) == HXS_NO_PROBLEM;
}

bool CHXDatabase::readFilterSpectraFile(const QString& name, QVector<HXFilterSpectraRow>& rows)
{
    return m_oSourceDatabase.readFilterSpectraFile(name, rows) == HXS_NO_PROBLEM;
}

bool CHXDatabase::insensitiveLessThan(const QString& first, const QString& second)
{
    // Serves as the sort order of the radionuclide list, so it must stay a strict comparison:
    // equal names have to give false, or the sort's behaviour is undefined.
    return caseInsensitiveLessThan(first, second);
}
