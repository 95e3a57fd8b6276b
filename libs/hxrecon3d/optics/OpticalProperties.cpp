// Tissue optical properties and source-spectrum fractions by filter band.

#include "hxrecon3d/mapping/GetReconInputFromData.h"

#include "hxtoolkit/acquisition/HXDatabase.h"

#include <cmath>

namespace {

// The index of the sample nearest to target, scanning upwards and replacing only on a strictly
// nearer one; only distances below the table's span count, so a target farther than the span
// from every sample has no index (−1).
template <class W>
int nearestSample(const W* w, int count, double target)
{
    if (count <= 0)
        return -1;
    // The table must ascend in wavelength: with descending samples the span is negative and no
    // distance can fall below it.
    const double span = static_cast<double>(w[count - 1]) - static_cast<double>(w[0]);
    double best = span;
    int index = -1;
    for (int i = 0; i < count; ++i) {
        const double d = std::fabs(static_cast<double>(w[i]) - target);
        // On a tie the lower index stays: for samples 600 and 610 and target 605 both distances
        // are 5, and 600 is kept.
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

// Σ (f[i] + f[i+1]) / 2 · (w[i+1] − w[i]) over i = a … b − 1, the running sum in float.
template <class W>
float trapezoid(const W* w, const double* f, int a, int b)
{
    // An empty range (a >= b) gives 0. For w = 600, 610, 620 and f = 1, 3, 5 the sum is 20 + 40 =
    // 60.
    float sum = 0.0f;
    for (int i = a; i < b; ++i)
        sum += static_cast<float>((f[i] + f[i + 1]) / 2.0 * (static_cast<double>(w[i + 1]) - static_cast<double>(w[i])));
    return sum;
}

// Band averages of μa and μs′ into entry; false when the band cannot be placed on the table.
bool averageBand(const sTissuePropFileParameters& table, float centre, float bandwidth, WavelengthParams& entry)
{
    const int n = table.m_nCount;
    const float lowEdge = static_cast<float>(static_cast<double>(centre) - static_cast<double>(bandwidth) / 2.0);
    const float highEdge = static_cast<float>(static_cast<double>(centre) + static_cast<double>(bandwidth) / 2.0);
    const int nearCentre = nearestSample(table.m_pfWavelength, n, centre);
    int lo = nearestSample(table.m_pfWavelength, n, lowEdge);
    int hi = nearestSample(table.m_pfWavelength, n, highEdge);
    // Bandwidths strictly between 15 and 25 take the single sample nearest the centre: equal
    // indices fail the lo < hi test below and lead to the last branch.
    if (std::fabs(bandwidth - 20.0f) < 5.0f)
        lo = hi = nearCentre;
    entry.m_fMua = 0.0f;
    entry.m_fMusp = 0.0f;
    if (lo >= 0 && lo < hi) {
        // Dividing the integral by the distance between the samples actually used, not by the
        // nominal bandwidth, keeps a flat spectrum's average equal to its value.
        const double width = static_cast<double>(table.m_pfWavelength[hi]) - static_cast<double>(table.m_pfWavelength[lo]);
        entry.m_fMua = static_cast<float>(trapezoid(table.m_pfWavelength, table.m_pdMua, lo, hi) / width);
        entry.m_fMusp = static_cast<float>(trapezoid(table.m_pfWavelength, table.m_pdMusPrime, lo, hi) / width);
    } else if (lo == -1 || nearCentre == -1) {
        return false;
    } else {
        // Reached when both edges fall on one sample, or when only the upper edge found none; the
        // centre sample then stands for the band.
        entry.m_fMua = static_cast<float>(table.m_pdMua[nearCentre]);
        entry.m_fMusp = static_cast<float>(table.m_pdMusPrime[nearCentre]);
    }
    // A table in cm⁻¹ is brought to the mm⁻¹ that WavelengthParams holds, for example 2 cm⁻¹ to
    // 0.2 mm⁻¹.
    if (table.m_bUnitsCm) {
        entry.m_fMua /= 10.0f;
        entry.m_fMusp /= 10.0f;
    }
    return true;
}

// The fraction of the spectrum's integral between centre ± bandwidth/2; 0 when the band cannot
// be placed on the spectrum.
float bandFraction(const sSourceSpecFileParameters& s, float centre, float bandwidth, float total)
{
    // The caller must have checked that total is finite and not zero, since it is the divisor
    // here. Edges that land on the same sample give a fraction of 0.
    const float half = bandwidth / 2.0f;
    const int hi = nearestSample(s.m_pdWavelength, s.m_nCount, centre + half);
    const int lo = nearestSample(s.m_pdWavelength, s.m_nCount, centre - half);
    const float part = (lo >= 0 && lo < hi) ? trapezoid(s.m_pdWavelength, s.m_pdIntensity, lo, hi) : 0.0f;
    return part / total;
}

// Picks the excitation map by the object's dynamic type; a plain luminescence input has none and
// yields null.
QMap<QString, WavelengthParams>* excitationMap(Recon3DInfo& info)
{
    if (auto* qtom = dynamic_cast<Recon3DInfoQTOM*>(&info))
        return &qtom->m_mapExcitation;
    if (auto* epi = dynamic_cast<Recon3DInfoEPI*>(&info))
        return &epi->m_mapExcitation;
    return nullptr;
}

} // namespace

// Reads the tissue table once, then averages it over the emission band of each click and, for
// input types 1 and 2, over the excitation band too. The first band that cannot be placed ends the
// run with HXS_INVALID_INPUT, and entries filled before it stay in the maps.
ESTATUS GetReconInputFromData::readOpticalProperties(QString tissue, Recon3DInfo& info, SelectedSeqInfo& seq)
{
    if (tissue == QLatin1String("Mouse Tissue"))
        tissue = QStringLiteral("Muscle");
    else if (tissue == QLatin1String("DHK-2/DQW-2"))
        tissue = QStringLiteral("DQW-2");
    if (tissue.isEmpty())
        return HXS_FILE_NOT_FOUND;
    sTissuePropFileParameters table;
    if (CHXDatabase::readOpticalProperty(tissue, &table) != HXS_NO_PROBLEM)
        return HXS_READ_FAILED;
    if (table.m_nCount < 1 || !table.m_pfWavelength || !table.m_pdMua || !table.m_pdMusPrime)
        return HXS_FILE_NOT_FOUND;
    QMap<QString, WavelengthParams>* excitation =
        (info.m_iInputType == 1 || info.m_iInputType == 2) ? excitationMap(info) : nullptr;
    for (auto it = seq.m_mapClicks.cbegin(); it != seq.m_mapClicks.cend(); ++it) {
        const DataClickInfo* click = it.value();
        if (!click)
            continue;
        // The index operator creates the filter's entry if it is new. averageBand sets only the
        // two coefficients, so an amplitude already stored there survives. Clicks with the same
        // filter name share one entry, and the last one visited decides its values.
        if (!averageBand(table, click->m_fEmissionCenter, click->m_fEmissionBandwidth,
                         info.m_mapWavelengths[click->m_strEmissionFilter]))
            return HXS_INVALID_INPUT;
        if (excitation &&
            !averageBand(table, click->m_fExcitationCenter, click->m_fExcitationBandwidth,
                         (*excitation)[click->m_strExcitationFilter]))
            return HXS_INVALID_INPUT;
    }
    return HXS_NO_PROBLEM;
}

// Fills the amplitude of each filter with its band's share of the whole source spectrum. It
// touches no absorption or scattering value, so it can run before or after readOpticalProperties.
ESTATUS GetReconInputFromData::readSpectrumAmplitudes(QString source, Recon3DInfo& info, SelectedSeqInfo& seq)
{
    // An unknown emitter has no spectrum to look up, so this comes before the database reads and
    // gives each click's emission filter the full amplitude. Excitation amplitudes are left as
    // they are.
    if (source.toLower().contains(QLatin1String("unknownem"))) {
        for (const DataClickInfo* click : seq.m_mapClicks) {
            if (click)
                info.m_mapWavelengths[click->m_strEmissionFilter].m_fAmplitude = 1.0f;
        }
        return HXS_NO_PROBLEM;
    }
    // No source name is not an error: the amplitudes keep their present values.
    if (source.isEmpty())
        return HXS_NO_PROBLEM;

    sSourceSpecFileParameters emission;
    sSourceSpecFileParameters excitation;
    if (info.m_iInputType == 0) {
        if (CHXDatabase::readSource(source, &emission) != HXS_NO_PROBLEM)
            return HXS_READ_FAILED;
    } else {
        // A name that already ends with "Em" is not given a second one.
        const QString base = source.endsWith(QLatin1String("Em")) ? source.left(source.size() - 2) : source;
        // The emission and excitation spectra are stored as a pair under one base name: "Dye" and
        // "DyeEm" both lead to "DyeEm" and "DyeEx". If either read fails, no amplitude has been
        // changed yet.
        if (CHXDatabase::readLIBSource(base + "Em", &emission) != HXS_NO_PROBLEM ||
            CHXDatabase::readLIBSource(base + "Ex", &excitation) != HXS_NO_PROBLEM)
            return HXS_READ_FAILED;
    }

    ESTATUS result = HXS_NO_PROBLEM;
    if (emission.m_nCount <= 0) {
        // The failure is only noted here, so a usable excitation spectrum is still processed below
        // before it is returned.
        result = HXS_READ_FAILED;
    } else {
        const float total = trapezoid(emission.m_pdWavelength, emission.m_pdIntensity, 0, emission.m_nCount - 1);
        // A spectrum without area (a single sample) gives no band fractions.
        if (!(total != 0.0f) || !std::isfinite(total))
            return HXS_READ_FAILED;
        for (const DataClickInfo* click : seq.m_mapClicks) {
            if (!click)
                continue;
            // An open position without a centre wavelength has no band to integrate, so its
            // amplitude is left alone.
            if (click->m_strEmissionFilter.toLower() == QLatin1String("open") && !(click->m_fEmissionCenter > 0.0f))
                continue;
            info.m_mapWavelengths[click->m_strEmissionFilter].m_fAmplitude =
                bandFraction(emission, click->m_fEmissionCenter, click->m_fEmissionBandwidth, total);
        }
    }
    // Excitation fractions are stored only for the transillumination input; for other types the
    // cast gives null and this part is passed over.
    auto* qtom = dynamic_cast<Recon3DInfoQTOM*>(&info);
    if (qtom && excitation.m_nCount > 0) {
        const float total =
            trapezoid(excitation.m_pdWavelength, excitation.m_pdIntensity, 0, excitation.m_nCount - 1);
        if (!(total != 0.0f) || !std::isfinite(total))
            return HXS_READ_FAILED;
        for (const DataClickInfo* click : seq.m_mapClicks) {
            // A blocked excitation path passes no band, so it gets no fraction and no new map
            // entry.
            if (!click || click->m_strExcitationFilter.toLower() == QLatin1String("block"))
                continue;
            qtom->m_mapExcitation[click->m_strExcitationFilter].m_fAmplitude =
                bandFraction(excitation, click->m_fExcitationCenter, click->m_fExcitationBandwidth, total);
        }
    }
    return result;
}
