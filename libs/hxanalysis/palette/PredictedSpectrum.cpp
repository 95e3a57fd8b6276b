// Spectrum values of library light sources at one wavelength, as emitted and as measured through
// tissue, kept in process-wide caches (GUI thread only).

#include "hxanalysis/palette/HXSBasePalette.h"

#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QMap>

#include <cmath>

QHash<QString, QHash<QString, QHash<QString, float> > > CHXSBasePalette::Pridicted_Specturm_Table;
QHash<QString, QHash<QString, QHash<QString, float> > > CHXSBasePalette::Normalized_Spectrum_Table;

namespace {

/// Samples by whole wavelength (cut toward zero; a later sample of the same wavelength wins),
/// with the smallest and largest wavelength seen widening \a nLow and \a nHigh.
template <typename W, typename V>
QMap<int, double> wavelengthTable(const W* pWavelengths, const V* pValues, int nCount, int& nLow, int& nHigh)
{
    QMap<int, double> mapTable;
    for (int i = 0; i < nCount && pWavelengths && pValues; ++i) {
        const int w = static_cast<int>(pWavelengths[i]);
        mapTable.insert(w, double(pValues[i]));
        nLow = std::min(nLow, w);
        nHigh = std::max(nHigh, w);
    }
    return mapTable;
}

/// Every missing whole wavelength from \a nLow to \a nHigh becomes the mean of the nearest
/// sampled values above 0 below and above it; a side without one does not count, and a gap with
/// neither stays 0. Only sampled values are used, never filled ones.
void fillGaps(QMap<int, double>& mapTable, int nLow, int nHigh)
{
    if (mapTable.isEmpty())
        return;
    const QMap<int, double> mapSampled = mapTable;
    for (int w = nLow; w <= nHigh; ++w) {
        if (mapSampled.contains(w))
            continue;
        double dSum = 0.0;
        int nSides = 0;
        for (int v = w - 1; v >= nLow; --v)
            if (mapSampled.value(v, 0.0) > 0.0) {
                dSum += mapSampled.value(v);
                ++nSides;
                break;
            }
        for (int v = w + 1; v <= nHigh; ++v)
            if (mapSampled.value(v, 0.0) > 0.0) {
                dSum += mapSampled.value(v);
                ++nSides;
                break;
            }
        mapTable.insert(w, nSides ? dSum / nSides : 0.0);
    }
}

/// The gap-filled table of the source spectrum (kinds 1 and 4 read library spectra); false when
/// the spectrum cannot be read. \a nLow and \a nHigh receive its wavelength range.
bool sourceTable(const QString& strSource, RECONTYPE eType, QMap<int, double>& mapTable, int& nLow, int& nHigh)
{
    sSourceSpecFileParameters oSpectrum;
    const int nType = static_cast<int>(eType);
    const ESTATUS eStatus = (nType == 1 || nType == 4) ? CHXDatabase::readLIBSource(strSource, &oSpectrum)
                                                       : CHXDatabase::readSource(strSource, &oSpectrum);
    if (eStatus != 0)
        return false;
    nLow = 10000;
    nHigh = 0;
    mapTable = wavelengthTable(oSpectrum.m_pdWavelength, oSpectrum.m_pdIntensity, oSpectrum.m_nCount, nLow, nHigh);
    fillGaps(mapTable, nLow, nHigh);
    return true;
}

} // namespace

float CHXSBasePalette::ReadPredictedMeasurement(QString strWavelength, QString strSource, QString strTissue,
                                                RECONTYPE eType)
{
    if (strSource.isEmpty() || strTissue.isEmpty())
        return Pridicted_Specturm_Table.value(strSource).value(strTissue).value(strWavelength, 0.0f);
    const auto& cached = Pridicted_Specturm_Table.value(strSource).value(strTissue);
    if (cached.contains(strWavelength))
        return cached.value(strWavelength);

    QMap<int, double> mapSource;
    int nLow = 10000, nHigh = 0;
    if (!sourceTable(strSource, eType, mapSource, nLow, nHigh))
        return 0.0f;

    sTissuePropFileParameters oTissue;
    if (CHXDatabase::readOpticalProperty(strTissue, &oTissue) != 0) {
        // Without the tissue no prediction exists: 0, and nothing is cached.
        postLogEntry(QStringLiteral("Unable to read the tissue optical properties ") + strTissue, 3);
        return 0.0f;
    }
    QMap<int, double> mapTissue = wavelengthTable(oTissue.m_pfWavelength, oTissue.m_pdMueff, oTissue.m_nCount, nLow, nHigh);
    fillGaps(mapTissue, nLow, nHigh);

    QHash<QString, float>& table = Pridicted_Specturm_Table[strSource][strTissue];
    for (auto it = mapSource.cbegin(); it != mapSource.cend(); ++it) {
        const QString strKey = QString::number(it.key());
        table.insert(strKey, 0.0f);
        if (mapTissue.contains(it.key()))
            table.insert(strKey, static_cast<float>(it.value() * std::exp(-0.5 * mapTissue.value(it.key()))));
    }
    return table.value(strWavelength, 0.0f);
}

float CHXSBasePalette::ReadNormalizedSpectrum(QString strWavelength, QString strSource, QString strSecond,
                                              RECONTYPE eType)
{
    if (strSource.isEmpty())
        return 0.0f;
    const auto& cached = Normalized_Spectrum_Table.value(strSource).value(strSecond);
    if (cached.contains(strWavelength))
        return cached.value(strWavelength);
    QMap<int, double> mapSource;
    int nLow = 10000, nHigh = 0;
    if (!sourceTable(strSource, eType, mapSource, nLow, nHigh))
        return 0.0f;
    QHash<QString, float> table;
    for (auto it = mapSource.cbegin(); it != mapSource.cend(); ++it)
        table.insert(QString::number(it.key()), static_cast<float>(it.value()));
    Normalized_Spectrum_Table[strSource][strSecond] = table;
    return table.value(strWavelength, 0.0f);
}
