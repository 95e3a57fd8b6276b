/*
 * Turns named spectra from CHXDatabase into amplitudes between 0 and 1, and into the wavelength
 * marks derived from them. Parameters and plot points take the same route, readSpectrum followed
 * by normalizeSpectrum, so a stored peak and the plotted curve follow one rule. The constructor
 * walks the name lists of four kinds and fills one map per kind; the parameter getters answer from
 * these maps alone. Name lists and points are requested from CHXDatabase on each call, so they can
 * differ from the maps if the library changes during the object's life.
 */
#include "hxtoolkit/plots/SourceSpectrumPlots.h"

#include "hxtoolkit/acquisition/HXDatabase.h"

#include "hximage/CIL1DData.h"

#include <algorithm>

namespace {

/// Reads \a name with the library reader of \a kind into \a record; 31 for a kind without one.
ESTATUS readSpectrum(int kind, const QString& name, sSourceSpecFileParameters* record)
{
    switch (kind) {
    case LUMINESCENT_SOURCE_SPECTRUM:
        return CHXDatabase::readSource(name, record);
    // The three fluorescent kinds share one reader and the kind is not passed on, so the name
    // alone decides which spectrum is read.
    case FLUORESCENT_PROBE_SPECTRUM:
    case FLUORESCENT_EMISSION_SPECTRUM:
    case FLUORESCENT_EXCITATION_SPECTRUM:
        return CHXDatabase::readLIBSource(name, record);
    case RADIONUCLIDE_SPECTRUM:
        return CHXDatabase::readRADSource(name, record);
    default:
        return HXS_UNKNOWN_ERROR;
    }
}

SSPECTRUMPARAMS paramsOf(const sSourceSpecFileParameters& record)
{
    SSPECTRUMPARAMS params;
    params.m_fMinWavelength = float(record.m_dMinWavelength);
    params.m_fMaxWavelength = float(record.m_dMaxWavelength);
    // The range is subtracted in double and narrowed afterwards, so it is not computed from two
    // already rounded floats.
    params.m_fWavelengthRange = float(record.m_dMaxWavelength - record.m_dMinWavelength);
    params.m_fPeakWavelength = float(record.m_dPeakWavelength);
    params.m_fMinAmplitudeWavelength = float(record.m_dZeroWavelength);
    return params;
}

} // namespace

// The initialisers call a member function while the maps are still being built. This works because
// calculateSpectrumParams and the functions it calls use none of the maps, and that must stay so.
// The probe kind has no map; getSpectrumParamsList answers it with the emission map.
CSourceSpectrumPlots::CSourceSpectrumPlots()
    : m_mapLuminParams(calculateSpectrumParams(LUMINESCENT_SOURCE_SPECTRUM)),
      m_mapFLEmParams(calculateSpectrumParams(FLUORESCENT_EMISSION_SPECTRUM)),
      m_mapFLExParams(calculateSpectrumParams(FLUORESCENT_EXCITATION_SPECTRUM)),
      m_mapRadParams(calculateSpectrumParams(RADIONUCLIDE_SPECTRUM))
{
}

CSourceSpectrumPlots::~CSourceSpectrumPlots() = default;

QMap<QString, SSPECTRUMPARAMS> CSourceSpectrumPlots::calculateSpectrumParams(ESPECTRUMPLOTTYPE kind)
{
    QMap<QString, SSPECTRUMPARAMS> params;
    const QStringList names = getSpectrumPlotList(kind);
    for (const QString& name : names) {
        // The reader's status is not looked at: a spectrum that cannot be read keeps the record's
        // initial marks and so shows as unknown.
        sSourceSpecFileParameters record;
        // Each name needs a fresh record: normalizeSpectrum only widens the wavelength limits it
        // finds, so a reused record would mix the limits of two spectra.
        readSpectrum(kind, name, &record);
        normalizeSpectrum(&record);
        // If a list holds a name twice, the later reading replaces the earlier one.
        params.insert(name, paramsOf(record));
    }
    return params;
}

SSPECTRUMPARAMS CSourceSpectrumPlots::getSpectrumParams(const QString& name) const
{
    // The order of the maps decides when two kinds share a name: the first hit wins. Pointers are
    // used so that no map is copied into the list.
    for (const QMap<QString, SSPECTRUMPARAMS>* map :
         {&m_mapLuminParams, &m_mapFLEmParams, &m_mapFLExParams, &m_mapRadParams}) {
        const auto it = map->constFind(name);
        if (it != map->constEnd())
            return it.value();
    }
    return SSPECTRUMPARAMS();
}

float CSourceSpectrumPlots::getSpectrumPeak(const QString& name) const
{
    return getSpectrumParams(name).m_fPeakWavelength;
}

QMap<QString, SSPECTRUMPARAMS> CSourceSpectrumPlots::getSpectrumParamsList(ESPECTRUMPLOTTYPE kind) const
{
    // The cast to int lets the switch treat values outside the enumerators as ordinary input for
    // the default branch.
    switch (int(kind)) {
    case FLUORESCENT_PROBE_SPECTRUM:
    case FLUORESCENT_EMISSION_SPECTRUM:
        return m_mapFLEmParams;
    case FLUORESCENT_EXCITATION_SPECTRUM:
        return m_mapFLExParams;
    case RADIONUCLIDE_SPECTRUM:
        return m_mapRadParams;
    default:
        return m_mapLuminParams;
    }
}

QMap<QString, SSPECTRUMPARAMS> CSourceSpectrumPlots::getLuminSpectrumPlotParamsList() const
{
    return m_mapLuminParams;
}

QMap<QString, SSPECTRUMPARAMS> CSourceSpectrumPlots::getFLEmSpectrumPlotParamsList() const
{
    return m_mapFLEmParams;
}

QMap<QString, SSPECTRUMPARAMS> CSourceSpectrumPlots::getFLExSpectrumPlotParamsList() const
{
    return m_mapFLExParams;
}

QMap<QString, SSPECTRUMPARAMS> CSourceSpectrumPlots::getRadSpectrumPlotParamsList() const
{
    return m_mapRadParams;
}

QStringList CSourceSpectrumPlots::getSpectrumPlotList(ESPECTRUMPLOTTYPE kind) const
{
    switch (int(kind)) {
    case LUMINESCENT_SOURCE_SPECTRUM:
        return CHXDatabase::getSourceList();
    case FLUORESCENT_PROBE_SPECTRUM:
    case FLUORESCENT_EMISSION_SPECTRUM:
        return CHXDatabase::getLIBEmissionSourceList();
    case FLUORESCENT_EXCITATION_SPECTRUM:
        return CHXDatabase::getLIBExcitationSourceList();
    case RADIONUCLIDE_SPECTRUM:
        return CHXDatabase::getRADSourceList();
    default:
        return QStringList();
    }
}

QStringList CSourceSpectrumPlots::getLuminSpectrumPlotList() const
{
    return getSpectrumPlotList(LUMINESCENT_SOURCE_SPECTRUM);
}

QStringList CSourceSpectrumPlots::getFLEmSpectrumPlotList() const
{
    return getSpectrumPlotList(FLUORESCENT_EMISSION_SPECTRUM);
}

QStringList CSourceSpectrumPlots::getFLExSpectrumPlotList() const
{
    return getSpectrumPlotList(FLUORESCENT_EXCITATION_SPECTRUM);
}

QStringList CSourceSpectrumPlots::getFLSpectrumPlotList() const
{
    return getSpectrumPlotList(FLUORESCENT_EMISSION_SPECTRUM);
}

QStringList CSourceSpectrumPlots::getRADSpectrumPlotList() const
{
    return getSpectrumPlotList(RADIONUCLIDE_SPECTRUM);
}

QStringList CSourceSpectrumPlots::getSpectrumPlotListFromFile(ESPECTRUMPLOTTYPE kind) const
{
    switch (int(kind)) {
    case FLUORESCENT_PROBE_SPECTRUM:
        return CHXDatabase::getLIBSourceList();
    case LUMINESCENT_SOURCE_SPECTRUM:
    case FLUORESCENT_EMISSION_SPECTRUM:
    case FLUORESCENT_EXCITATION_SPECTRUM:
    case RADIONUCLIDE_SPECTRUM:
        return getSpectrumPlotList(kind);
    default:
        return QStringList{QStringLiteral("<< Database not found >>>>")};
    }
}

QStringList CSourceSpectrumPlots::getFLSpectrumPlotLabels() const
{
    // The labels keep the order of the emission list, so label i belongs to name i. The cut is
    // made without looking at the characters: "DyeEm" becomes "Dye", and a name of two characters
    // or fewer becomes empty.
    QStringList labels = getFLSpectrumPlotList();
    for (QString& label : labels)
        label.chop(2);
    return labels;
}

QList<SXYValues> CSourceSpectrumPlots::getXYPlotValues(ESPECTRUMPLOTTYPE kind, const QString& name) const
{
    QList<SXYValues> points;
    if (name.isNull() || int(kind) > RADIONUCLIDE_SPECTRUM)
        return points;
    QString entry = name;
    // "Dye" is read as "DyeEm" for the emission kind and as "DyeEx" for the excitation kind. The
    // mark is searched for anywhere in the name, not just at its end, and the comparison is
    // case-sensitive.
    if (kind == FLUORESCENT_EMISSION_SPECTRUM && !entry.contains(QLatin1String("Em")))
        entry.append(QLatin1String("Em"));
    else if (kind == FLUORESCENT_EXCITATION_SPECTRUM && !entry.contains(QLatin1String("Ex")))
        entry.append(QLatin1String("Ex"));

    sSourceSpecFileParameters record;
    // Unlike in calculateSpectrumParams the status matters here, because a failed read must give
    // no points rather than the contents of an unfilled record.
    if (readSpectrum(kind, entry, &record) != HXS_NO_PROBLEM)
        return points;
    normalizeSpectrum(&record);
    // normalizeSpectrum returns silently when an array is missing, so the pointers have to be
    // tested again before the loop reads through them.
    if (!record.m_pdWavelength || !record.m_pdIntensity)
        return points;
    points.reserve(record.m_nCount);
    for (int i = 0; i < record.m_nCount; ++i)
        points.append(SXYValues{record.m_pdWavelength[i], record.m_pdIntensity[i]});
    return points;
}

QList<SXYValues> CSourceSpectrumPlots::getXYPlotValues(const QString& name) const
{
    ESPECTRUMPLOTTYPE kind = LUMINESCENT_SOURCE_SPECTRUM;
    // The order of the tests settles names with several marks: one that holds both "Em" and "Ex"
    // is read as emission. A fluorescent kind chosen here already has its mark in the name, so the
    // other overload appends nothing.
    if (name.contains(QLatin1String("RAD")))
        kind = RADIONUCLIDE_SPECTRUM;
    else if (name.contains(QLatin1String("Em")))
        kind = FLUORESCENT_EMISSION_SPECTRUM;
    else if (name.contains(QLatin1String("Ex")))
        kind = FLUORESCENT_EXCITATION_SPECTRUM;
    return getXYPlotValues(kind, name);
}

void CSourceSpectrumPlots::normalizeSpectrum(sSourceSpecFileParameters* record)
{
    if (!record || record->m_nCount <= 0 || !record->m_pdWavelength || !record->m_pdIntensity)
        return;
    // Limits the samples visited below to the table capacity, whatever count the record states.
    const int count = std::min<int>(record->m_nCount, HX_OPTICAL_TABLE_CAPACITY);
    // These defaults make the scaling below an identity, so the amplitudes stay as read if
    // initWithArray fails.
    double maximum = 1.0;
    double minimum = 0.0;
    {
        // The inner block ends the life of this helper before the loop below overwrites the
        // amplitudes it was set up with.
        CIL1DData amplitudes;
        if (amplitudes.initWithArray(record->m_pdIntensity, count, HXS_DT_DOUBLE)) {
            maximum = amplitudes.Max();
            minimum = amplitudes.Min();
        }
    }
    // Equal extremes would make the scaling divide by zero, so this case is kept apart and both
    // marks are set to unknown.
    const bool flat = maximum == minimum;
    if (flat) {
        record->m_dPeakWavelength = -1.0;
        record->m_dZeroWavelength = -1.0;
    }
    for (int i = 0; i < count; ++i) {
        const double x = record->m_pdWavelength[i];
        if (flat) {
            record->m_pdIntensity[i] = maximum;
        } else {
            // With a minimum of 2 and a maximum of 10, an amplitude of 6 becomes 0.5.
            const double y = (record->m_pdIntensity[i] - minimum) / (maximum - minimum);
            record->m_pdIntensity[i] = y;
            // The exact comparison is reliable: at the maximum a number is divided by itself,
            // which gives exactly 1, and at the minimum the numerator is exactly 0. With equal
            // maxima at 500 and 510, in that order, the peak is 510.
            if (y == 1.0)
                record->m_dPeakWavelength = x;
            if (y == 0.0)
                record->m_dZeroWavelength = x;
        }
        // The limits are updated for flat spectra too, so those have a wavelength range although
        // they have no peak.
        record->m_dMaxWavelength = std::max(record->m_dMaxWavelength, x);
        record->m_dMinWavelength = std::min(record->m_dMinWavelength, x);
    }
}
