#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include "DataLibraryServices_p.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QFile>
#include <QMutexLocker>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

const QString kOpticalContainer = QStringLiteral("Optical_Spectral.hxz");
const QString kColorSensorContainer = QStringLiteral("ColorSensor.hxz");
const QString kFilterContainer = QStringLiteral("FilterSpectra.hxz");
const QString kAutoFluoreContainer = QStringLiteral("AutoFluore.hxz");
const QString kRadionuclideTable = QStringLiteral("RAD-PropTable.txt");

constexpr float kDefaultTableIndexOfRefraction = 1.5f;
constexpr float kFallbackIndexOfRefraction = 1.4f;
constexpr int kTissueColumns = 7;

/// Reads entry \a name of container \a containerName in the library folder into \a text (empty
/// when the entry is missing). False when the container cannot be opened.
bool readLibraryEntry(const QString& containerName, const QString& name, QString& text)
{
    text.clear();
    const QString folder = hxdatalibrary::libraryFolder();
    if (folder.isEmpty())
        return false;
    CHXSDatabaseFileReader reader;
    if (!reader.openFile(folder + containerName))
        return false;
    if (!reader.readFileBuffer(name, text))
        text.clear(); // a truncated entry reads as a missing one
    reader.closeFile();
    return true;
}

/// Reads entry \a name of container \a containerName into \a text and readies \a record for its
/// rows. HXS_NO_PROBLEM, or the status a record reader returns: no record, or no container.
template <typename Record>
ESTATUS openRecord(const QString& containerName, const QString& name, Record* record, QString& text)
{
    if (!record)
        return HXS_INVALID_POINTER;
    if (!readLibraryEntry(containerName, name, text))
        return HXS_READ_FAILED;
    record->allocate();
    return HXS_NO_PROBLEM;
}

/// The line handling shared by the tissue, spectrum, colour-sensor and radionuclide tables.
/// Returns false for lines that carry nothing (empty lines and comment lines); otherwise \a cut is
/// the simplified line with any trailing "#" comment removed.
bool cutLine(const QString& raw, QString& cut)
{
    if (raw.isEmpty())
        return false;
    cut = raw.simplified();
    if (cut.startsWith(QLatin1Char('#')))
        return false;
    const int hash = cut.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        cut = cut.left(hash).trimmed();
    return true;
}

/// A data line is one whose first field is a finite number other than 0.
bool isDataLine(const QString& cut)
{
    bool ok = false;
    const float value = cut.section(QLatin1Char(' '), 0, 0).toFloat(&ok);
    return ok && value != 0.0f && std::isfinite(value);
}

/// Reads up to \a count floats from the start of \a raw the way "%f %f ..." would: white space is
/// skipped before each number, reading stops at the first text that does not start with a number.
/// Locale-independent. Returns how many were read.
int scanFloats(const QString& raw, float* out, int count)
{
    const std::string text = raw.toStdString();
    const char* p = text.data();
    const char* end = p + text.size();
    int read = 0;
    while (read < count) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f'))
            ++p;
        if (p < end && *p == '+')
            ++p;
        float value = 0.0f;
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc() || !std::isfinite(value))
            break;
        out[read++] = value;
        p = result.ptr;
    }
    return read;
}

/// The number that follows the last ":" of an "Index of refraction:" line.
bool indexOfRefractionFromLine(const QString& cut, float& value)
{
    if (!cut.contains(QLatin1String("index of refraction:"), Qt::CaseInsensitive))
        return false;
    bool ok = false;
    const float v = cut.mid(cut.lastIndexOf(QLatin1Char(':')) + 1).trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

void sortIgnoringCase(QStringList& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
}

bool startsWithPrefix(const QString& name, const QString& prefix, QString& remainder)
{
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    remainder = name.mid(prefix.size());
    return true;
}

/// Parses the spectrum and colour-sensor layouts: \a columns numbers per data line, read from the
/// raw line. Data lines holding fewer numbers are passed over.
ESTATUS parseColumns(const QString& text, int columns, double* const* arrays, qint32& count)
{
    QString source = text;
    QTextStream in(&source, QIODevice::ReadOnly);
    int stored = 0;
    float values[4] = {};
    QString cut;
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        if (!cutLine(raw, cut) || !isDataLine(cut))
            continue;
        if (scanFloats(raw, values, columns) < columns)
            continue;
        if (stored >= HX_OPTICAL_TABLE_CAPACITY)
            return HXS_OUT_OF_MEMORY;
        for (int c = 0; c < columns; ++c)
            arrays[c][stored] = values[c];
        ++stored;
    }
    count = stored;
    return HXS_NO_PROBLEM;
}

} // namespace

CSPITextFileReader::CSPITextFileReader() = default;

CSPITextFileReader::~CSPITextFileReader() = default;

// ---------------------------------------------------------------------------------------------
// Name lists

bool CSPITextFileReader::load()
{
    QMutexLocker lock(&m_oListMutex);
    return ensureLoaded();
}

void CSPITextFileReader::clearLists()
{
    QMutexLocker lock(&m_oListMutex);
    m_lstTissueNames.clear();
    m_lstSourceNames.clear();
    m_lstRADSourceNames.clear();
    m_lstLIBEmissionNames.clear();
    m_lstLIBExcitationNames.clear();
    m_lstAutoFluoreNames.clear();
    m_lstColorSensorNames.clear();
    m_bLoaded = false;
}

bool CSPITextFileReader::ensureLoaded()
{
    // Called with the list mutex held. Loads everything again, as long as a required container is
    // missing, so that a library installed later is found.
    m_strLibraryFolder = hxdatalibrary::libraryFolder();
    if (m_strLibraryFolder.isEmpty())
        return false;
    m_lstTissueNames.clear();
    m_lstSourceNames.clear();
    m_lstRADSourceNames.clear();
    m_lstLIBEmissionNames.clear();
    m_lstLIBExcitationNames.clear();
    m_lstAutoFluoreNames.clear();
    m_lstColorSensorNames.clear();
    m_bLoaded = false;

    // The tissue and source names both come from the optical container.
    if (listContainer(kOpticalContainer) && listContainer(kColorSensorContainer))
        m_bLoaded = true;
    listContainer(kAutoFluoreContainer);

    m_lstTissueNames.sort(Qt::CaseSensitive);
    m_lstColorSensorNames.sort(Qt::CaseSensitive);
    m_lstAutoFluoreNames.sort(Qt::CaseSensitive);
    sortIgnoringCase(m_lstSourceNames);
    sortIgnoringCase(m_lstRADSourceNames);
    sortIgnoringCase(m_lstLIBEmissionNames);
    sortIgnoringCase(m_lstLIBExcitationNames);
    return m_bLoaded;
}

bool CSPITextFileReader::listContainer(const QString& containerName)
{
    CHXSDatabaseFileReader reader;
    if (!reader.openFile(m_strLibraryFolder + containerName))
        return false;
    QStringList names;
    reader.getFileNameList(names);
    reader.closeFile();

    for (const QString& entry : qAsConst(names)) {
        const int dot = entry.lastIndexOf(QLatin1Char('.'));
        const QString name = dot >= 0 ? entry.left(dot) : entry;
        QString rest;
        if (containerName == kOpticalContainer) {
            if (startsWithPrefix(name, QStringLiteral("OptProp-"), rest)) {
                // The phantom model "DHK-2" is read by name but never offered in the tissue list.
                if (!rest.toLower().contains(QLatin1String("dhk-2")))
                    m_lstTissueNames.append(rest);
            } else if (startsWithPrefix(name, QStringLiteral("RAD-Spectrum-"), rest)) {
                m_lstRADSourceNames.append(rest);
            } else if (startsWithPrefix(name, QStringLiteral("LIB-Spectrum-"), rest)) {
                if (rest.contains(QLatin1String("Em")))
                    m_lstLIBEmissionNames.append(rest);
                else if (rest.contains(QLatin1String("Ex")))
                    m_lstLIBExcitationNames.append(rest);
            } else if (startsWithPrefix(name, QStringLiteral("Spectrum-"), rest)) {
                if (!rest.contains(QLatin1String("Ex")) && !rest.contains(QLatin1String("Em")))
                    m_lstSourceNames.append(rest);
            }
        } else if (containerName == kColorSensorContainer) {
            if (startsWithPrefix(name, QStringLiteral("ColorSensor-"), rest))
                m_lstColorSensorNames.append(rest);
        } else if (containerName == kAutoFluoreContainer) {
            if (startsWithPrefix(name, QStringLiteral("AF-"), rest))
                m_lstAutoFluoreNames.append(rest);
        }
    }
    return true;
}

QStringList CSPITextFileReader::listAfterLoad(const QStringList& list)
{
    QMutexLocker lock(&m_oListMutex);
    if (!m_bLoaded)
        ensureLoaded();
    return list;
}

QStringList CSPITextFileReader::getOpticalPropertyList()
{
    return listAfterLoad(m_lstTissueNames);
}

QStringList CSPITextFileReader::getSourceList()
{
    return listAfterLoad(m_lstSourceNames);
}

QStringList CSPITextFileReader::getRADSourceList()
{
    return listAfterLoad(m_lstRADSourceNames);
}

QStringList CSPITextFileReader::getLIBEmissionSourceList()
{
    return listAfterLoad(m_lstLIBEmissionNames);
}

QStringList CSPITextFileReader::getLIBExcitationSourceList()
{
    return listAfterLoad(m_lstLIBExcitationNames);
}

QStringList CSPITextFileReader::getLIBSourceList()
{
    QMutexLocker lock(&m_oListMutex);
    if (!m_bLoaded)
        ensureLoaded();
    return m_lstLIBEmissionNames + m_lstLIBExcitationNames;
}

QStringList CSPITextFileReader::getColorSensorList()
{
    return listAfterLoad(m_lstColorSensorNames);
}

// ---------------------------------------------------------------------------------------------
// Tables of the library

ESTATUS CSPITextFileReader::readTissuePropertyFile(const QString& name, sTissuePropFileParameters* record)
{
    QString text;
    if (const ESTATUS opened = openRecord(kOpticalContainer, name, record, text); opened != HXS_NO_PROBLEM)
        return opened;
    record->m_bUnitsCm = false;
    record->m_fIndexOfRefraction = kDefaultTableIndexOfRefraction;

    // Columns the header names; before any header line all count as present (the full layout).
    bool hasSigmaMua = true;
    bool hasSigmaMusPrime = true;
    bool hasMueff = true;

    QTextStream in(&text, QIODevice::ReadOnly);
    int rows = 0;
    QString cut;
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        if (!cutLine(raw, cut))
            continue;
        float ior = 0.0f;
        if (indexOfRefractionFromLine(cut, ior))
            record->m_fIndexOfRefraction = ior;
        if (cut.contains(QLatin1String("cm"), Qt::CaseInsensitive))
            record->m_bUnitsCm = true;
        if (cut.contains(QLatin1String("Wave"), Qt::CaseInsensitive)) {
            hasSigmaMua = cut.contains(QLatin1String("sigmua"));
            hasSigmaMusPrime = cut.contains(QLatin1String("sigmus'"));
            // "mueff" is also found inside "sigmueff" and "dmueff".
            hasMueff = cut.contains(QLatin1String("mueff"));
        }
        if (!isDataLine(cut))
            continue;

        // Up to seven numbers; reading stops at the first field that is not one, and missing
        // numbers count as -1.
        double n[kTissueColumns];
        std::fill(n, n + kTissueColumns, -1.0);
        const QStringList fields = cut.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int c = 0; c < kTissueColumns && c < fields.size(); ++c) {
            bool ok = false;
            const float v = fields[c].toFloat(&ok);
            if (!ok || !std::isfinite(v))
                break;
            n[c] = v;
        }
        // Columns in order: wavelength, mua, [sigmua], mus', [sigmus'], mueff, sigmueff; a sigma
        // column the header does not name is not in the line and stays 0.
        int c = 0;
        record->m_pfWavelength[rows] = static_cast<float>(n[c++]);
        record->m_pdMua[rows] = n[c++];
        if (hasSigmaMua)
            record->m_pdSigmaMua[rows] = n[c++];
        record->m_pdMusPrime[rows] = n[c++];
        if (hasSigmaMusPrime)
            record->m_pdSigmaMusPrime[rows] = n[c++];
        record->m_pdMueff[rows] = n[c++];
        record->m_pdSigmaMueff[rows] = n[c++];
        ++rows;
        if (rows >= HX_OPTICAL_TABLE_CAPACITY)
            return HXS_OUT_OF_MEMORY;
    }

    if (!hasMueff && rows > 0) {
        for (int i = 0; i < rows; ++i) {
            const double mua = record->m_pdMua[i];
            const double musp = record->m_pdMusPrime[i];
            const double radicand = 3.0 * mua * (mua + musp);
            if (!(radicand >= 0.0) || !std::isfinite(radicand)) {
                // Missing or negative inputs (-1 marks a missing number) give no attenuation.
                record->m_pdMueff[i] = -1.0;
                record->m_pdSigmaMueff[i] = -1.0;
                continue;
            }
            const double mueff = std::sqrt(radicand);
            record->m_pdMueff[i] = mueff;
            if (!hasSigmaMua && !hasSigmaMusPrime) {
                record->m_pdSigmaMueff[i] = -1.0; // the table gives no uncertainties to carry
            } else if (mueff == 0.0) {
                record->m_pdSigmaMueff[i] = 0.0;
            } else {
                const double sMua = record->m_pdSigmaMua[i];
                const double sMusp = record->m_pdSigmaMusPrime[i];
                const double a = sMusp * mua;
                const double b = sMua * (2.0 * mua + musp);
                record->m_pdSigmaMueff[i] = (3.0 / (2.0 * mueff)) * std::sqrt(a * a + b * b);
            }
        }
    }
    if (rows < 2)
        return HXS_READ_FAILED;
    record->m_nCount = rows;
    return HXS_NO_PROBLEM;
}

ESTATUS CSPITextFileReader::readSourceModelFile(const QString& name, sSourceSpecFileParameters* record)
{
    QString text;
    if (const ESTATUS opened = openRecord(kOpticalContainer, name, record, text); opened != HXS_NO_PROBLEM)
        return opened;
    double* const arrays[] = {record->m_pdWavelength, record->m_pdIntensity};
    return parseColumns(text, 2, arrays, record->m_nCount);
}

ESTATUS CSPITextFileReader::readColorSensorFile(const QString& name, sColorSensorRGBspecFileParameters* record)
{
    QString text;
    if (const ESTATUS opened = openRecord(kColorSensorContainer, name, record, text); opened != HXS_NO_PROBLEM)
        return opened;
    double* const arrays[] = {record->m_pdWavelength, record->m_pdRed, record->m_pdGreen, record->m_pdBlue};
    return parseColumns(text, 4, arrays, record->m_nCount);
}

float CSPITextFileReader::getIndexOfRefraction(const QString& name)
{
    QString text;
    if (!readLibraryEntry(kOpticalContainer, name, text))
        return kFallbackIndexOfRefraction;
    QTextStream in(&text, QIODevice::ReadOnly);
    QString cut;
    while (!in.atEnd()) {
        if (!cutLine(in.readLine(), cut))
            continue;
        float ior = 0.0f;
        if (indexOfRefractionFromLine(cut, ior))
            return ior;
    }
    return kFallbackIndexOfRefraction;
}

double CSPITextFileReader::getCherenkovRADHalflife(const QString& name)
{
    // An empty name would be found in every line; it names no radionuclide.
    if (name.contains(QLatin1String("Undefined")) || name.trimmed().isEmpty())
        return 0.0;
    QString text;
    if (!readLibraryEntry(kOpticalContainer, kRadionuclideTable, text))
        return 0.0;
    QTextStream in(&text, QIODevice::ReadOnly);
    QString cut;
    while (!in.atEnd()) {
        if (!cutLine(in.readLine(), cut) || !cut.contains(name, Qt::CaseInsensitive))
            continue;
        const QStringList fields = cut.split(QLatin1Char(' '));
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const double minutes = fields[1].toDouble(&ok);
        if (ok && std::isfinite(minutes))
            return minutes * 60.0;
    }
    return 0.0;
}

ESTATUS CSPITextFileReader::readCustomProbeFile(const QString& path, sSourceSpecFileParameters* record,
                                                QString& name)
{
    if (!record)
        return HXS_INVALID_POINTER;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        postLogEntry(QStringLiteral("Error opening the custom probe file."), 3, LogFallback::MessageHandler);
        return HXS_READ_FAILED;
    }
    record->allocate();
    QTextStream in(&file);
    const QString first = in.readLine();
    if (first.isEmpty()) {
        postLogEntry(QStringLiteral("The first line of the file must contain the name of the custom probe."), 3,
                     LogFallback::MessageHandler);
        return HXS_FILE_OPERATION_FAILED;
    }
    name = QString(first).remove(QLatin1Char(',')).simplified();

    int lineNumber = 1;
    int stored = 0;
    while (!in.atEnd()) {
        ++lineNumber;
        const QString line = in.readLine().remove(QLatin1Char('"')).simplified();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!line.contains(QLatin1Char(',')) || fields.size() != 2) {
            postLogEntry(QStringLiteral("An error occurred parsing line %1 of the file.").arg(lineNumber), 3,
                         LogFallback::MessageHandler);
            return HXS_FILE_OPERATION_FAILED;
        }
        // Single-precision numbers; a part that is no such number (also one beyond the float
        // range) reads as 0.
        const auto singlePrecision = [](const QString& strField) {
            bool bOk = false;
            const float fValue = strField.toFloat(&bOk);
            return bOk ? static_cast<double>(fValue) : 0.0;
        };
        record->m_pdWavelength[stored] = singlePrecision(fields[0]);
        record->m_pdIntensity[stored] = singlePrecision(fields[1]);
        ++stored;
        if (stored >= HX_OPTICAL_TABLE_CAPACITY) {
            postLogEntry(QStringLiteral("The file for the custom spectrum cannot be more than 2048 lines long. "
                                        "Please shorten the file and try again."),
                         3, LogFallback::MessageHandler);
            return HXS_OUT_OF_MEMORY;
        }
    }
    record->m_nCount = stored;
    file.close();
    return HXS_NO_PROBLEM;
}

ESTATUS CSPITextFileReader::readFilterSpectraFile(const QString& name, QVector<HXFilterSpectraRow>& rows)
{
    QString text;
    if (!readLibraryEntry(kFilterContainer, name, text))
        return HXS_READ_FAILED;

    auto toRow = [](const QStringList& fields) {
        // Fields pair up as (wavelength, value); an odd last field has no partner and is dropped.
        HXFilterSpectraRow row;
        for (int i = 0; i + 1 < fields.size(); i += 2)
            row.append(qMakePair(fields[i].toDouble(), fields[i + 1].toDouble()));
        return row;
    };

    QTextStream in(&text, QIODevice::ReadOnly);
    const QStringList header = in.readLine().split(QLatin1Char('\t'), Qt::KeepEmptyParts);
    const int columns = header.size();
    if (columns < 2)
        return HXS_NO_PROBLEM;
    rows.append(toRow(header));
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        if (fields.size() != columns) {
            postLogEntry(QStringLiteral("Filter Spectrum Data match for header count=%1").arg(columns), 1,
                         LogFallback::MessageHandler);
            continue;
        }
        rows.append(toRow(fields));
    }
    return HXS_NO_PROBLEM;
}
