// Probe spectra, emission-filter part numbers and angle-dependent filter curves.

#include "hxcore/corrections/HXSAOICorrection.h"

#include "CorrectionSeams_p.h"
#include "CorrectionSupport_p.h"

#include <cmath>
#include <exception>

namespace {

constexpr double PassbandLevel = 1e-4; ///< amplitude above which a curve counts as passing light

/// First index from 1 on with amplitude above the level, then the first index after it below the
/// level; 0 for what is not found.
void passband(const HXSSpectrum& curve, int& start, int& end)
{
    // The scan starts at 1, so 0 is free to mean "not found". Amplitudes 0, 0, 0.5, 0.8, 0 give
    // start 2 and end 4; a curve still passing light at its last point has end 0.
    start = 0;
    end = 0;
    for (int i = 1; i < curve.size(); ++i) {
        if (curve.at(i).second > PassbandLevel) {
            start = i;
            break;
        }
    }
    if (start == 0)
        return;
    for (int i = start + 1; i < curve.size(); ++i) {
        if (curve.at(i).second < PassbandLevel) {
            end = i;
            break;
        }
    }
}

/// The highest index of the grid whose wavelength is at most \a centre; 0 when none.
int lastAtOrBelow(const QVector<double>& grid, double centre)
{
    // Searches from the top, which suits an ascending grid: for 500, 520, 540 and a centre of 530
    // the result is index 1.
    for (int k = grid.size() - 1; k >= 0; --k) {
        if (grid.at(k) <= centre)
            return k;
    }
    return 0;
}

} // namespace

HXSSpectrum generateFluroSpectrum(QString strProbe)
{
    return hxcorr::seams::sourceSpectrum(strProbe + QStringLiteral("Em"));
}

HXSSpectrum generateCustomFluroSpectrum(QString strFile)
{
    HXSSpectrum spectrum;
    sSourceSpecFileParameters record;
    QString name;
    // Both arrays are needed to form pairs; without them, or when reading fails, the caller gets
    // an empty spectrum.
    if (!hxcorr::seams::readProbeData(strFile, &record, name) || !record.m_pdWavelength || !record.m_pdIntensity)
        return spectrum;
    // Limits the copy to the table capacity whatever count the record states; a count of zero or
    // less gives an empty spectrum.
    const int count = std::min<int>(record.m_nCount, HX_OPTICAL_TABLE_CAPACITY);
    for (int i = 0; i < count; ++i)
        spectrum.append(qMakePair(record.m_pdWavelength[i], record.m_pdIntensity[i]));
    return spectrum;
}

QString getFilterNameFromWavelength(double dWavelength)
{
    // The fraction is cut off, not rounded, so 520.9 is treated as 520. The part number rises by
    // one per 20 nm: 520 gives TAVO-0199 and 840 gives TAVO-0215. A value such as 530 is logged
    // and gives a null text.
    const int nm = static_cast<int>(dWavelength);
    if (nm >= 500 && nm <= 840 && nm % 20 == 0)
        return QStringLiteral("TAVO-%1").arg(198 + (nm - 500) / 20, 4, 10, QLatin1Char('0'));
    hxcorr::logMessage(QStringLiteral("No emission filter spectra available"), 3);
    return QString();
}

HXSSpectrumTable normalizeAndTruncateSpectra(const HXSSpectrumTable& oTable, const HXSSpectrum& oProbe)
{
    if (oTable.size() < 2)
        return HXSSpectrumTable();
    HXSSpectrumTable rows;
    // Row 0 is left out of the result. The other rows are copied before scaling, so the caller's
    // table keeps its percentages: 45 becomes 0.45 in the copy only.
    for (int r = 1; r < oTable.size(); ++r) {
        HXSSpectrum row = oTable.at(r);
        for (auto& point : row)
            point.second = point.second == 0.0 ? 0.0 : point.second / 100.0;
        if (!row.isEmpty())
            rows.append(row);
    }
    // rebinSpectra returns nothing for fewer than two curves, so at least two rows after row 0
    // must hold points.
    return rebinSpectra(oProbe, rows);
}

HXSSpectrumTable rebinSpectra(const HXSSpectrum& oProbe, const HXSSpectrumTable& oCurves)
{
    HXSSpectrumTable out;
    if (oCurves.size() < 2)
        return out;
    // The output is grouped by probe point, then by curve: three probe points that each match two
    // curves give six rows.
    for (const auto& probePoint : oProbe) {
        for (const HXSSpectrum& curve : oCurves) {
            HXSSpectrum matches;
            for (const auto& point : curve) {
                // Wavelengths must be exactly equal; nothing is interpolated. A curve without a
                // match adds no row, so a row's position alone does not tell which curve or probe
                // point it belongs to.
                if (point.first == probePoint.first)
                    matches.append(point);
            }
            if (!matches.isEmpty())
                out.append(matches);
        }
    }
    return out;
}

double getWavelengthForFilter(const HXSSpectrum& oCurve, double dWavelength)
{
    for (const auto& point : oCurve) {
        // Exact comparison again. The 0 returned for an absent wavelength looks the same as a
        // recorded amplitude of 0.
        if (point.first == dWavelength)
            return point.second;
    }
    return 0.0;
}

QVector<double> getFilterWaveLengthsFromSpectrum(const HXSSpectrumTable& oTable, int nColumn)
{
    QVector<double> wavelengths;
    if (nColumn < 0)
        return wavelengths;
    for (const HXSSpectrum& row : oTable) {
        // Rows too short for the column are skipped, so positions in the result need not match row
        // numbers in the table.
        if (nColumn < row.size())
            wavelengths.append(row.at(nColumn).first);
    }
    return wavelengths;
}

double getWaveLengthOfMaxValueFromSpectrum(const HXSSpectrum& oCurve)
{
    double maximum = 0.0;
    for (const auto& point : oCurve)
        maximum = std::max(maximum, point.second);
    for (const auto& point : oCurve) {
        // Returns the first point above a tenth of the maximum, not the peak itself: amplitudes
        // 0.05, 0.2, 1.0 at 500, 520, 540 give 520. A curve with no positive amplitude gives 0.
        if (point.second > 0.1 * maximum)
            return point.first;
    }
    return 0.0;
}

// Blends two curves measured at different angles into one for dTheta by moving A's passband onto
// B's, mixing amplitudes and placing the result between both centres. Curve indices are used
// directly as grid indices, so both curves must be sampled on oWavelengths from its first point.
// The early returns leave the outputs as they were.
void interpSpectrum(const QVector<double>& oWavelengths, const HXSSpectrum& oCurveA, const HXSSpectrum& oCurveB,
                    double dTheta, double dThetaA, double dThetaB, QVector<double>& oOutX, QVector<double>& oOutY)
{
    if (oCurveA.isEmpty() || oCurveB.isEmpty())
        return;
    try {
        const int n = oWavelengths.size();
        int a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        passband(oCurveA, a0, a1);
        passband(oCurveB, b0, b1);
        auto onGrid = [&](int i) { return i >= 0 && i < n; };
        if (!onGrid(a0) || !onGrid(a1) || !onGrid(b0) || !onGrid(b1))
            return;
        const double centreA = (oWavelengths.at(a0) + oWavelengths.at(a1)) / 2.0;
        const double centreB = (oWavelengths.at(b0) + oWavelengths.at(b1)) / 2.0;
        const int kA = lastAtOrBelow(oWavelengths, centreA);
        const int kB = lastAtOrBelow(oWavelengths, centreB);
        // The same offset twice, in grid steps and in wavelength. On a 10 nm grid with kA = 12 and
        // kB = 9, s is 3 and shift is 30; both are negative when A lies below B.
        const int s = kA - kB;
        const double shift = oWavelengths.at(kA) - oWavelengths.at(kB);

        // A's amplitude at a curve index, 0 past the curve's end (the curve may be shorter than the grid).
        auto ampA = [&](int i) { return i >= 0 && i < oCurveA.size() ? oCurveA.at(i).second : 0.0; };
        auto ampB = [&](int i) { return i >= 0 && i < oCurveB.size() ? oCurveB.at(i).second : 0.0; };
        QVector<double> shiftedY(n, 0.0);
        for (int j = 0; j < n; ++j) {
            // Reading A at j + s puts its centre at B's index: with s = 3, entry 9 takes A's
            // amplitude at 12. Near the ends, where the shifted index would leave the grid, A is
            // used unshifted.
            if (s <= j && j < n - s)
                shiftedY[j] = j + s <= 0 ? ampA(j) : ampA(j + s);
            else
                shiftedY[j] = ampA(j);
        }

        oOutX = QVector<double>(n, 0.0);
        oOutY = QVector<double>(n, 0.0);
        // Absolute distances keep the weight between 0 and 1 even for an angle outside the two
        // measured ones. With angles 0 and 10, a dTheta of 2.5 gives w = 0.25.
        const double dA = std::fabs(dTheta - dThetaA);
        const double dB = std::fabs(dTheta - dThetaB);
        // |θ − θA| / (|θ − θA| + |θ − θB|): 0 at θA, 1 at θB (θA = θB gives A's shape).
        const double w = dA + dB > 0.0 ? dA / (dA + dB) : 0.0;
        for (int j = 0; j < n && j + s <= n; ++j) {
            oOutY[j] = w * ampB(j) + (1.0 - w) * shiftedY.at(j);
            // The amplitudes are lined up on B's indices, so the wavelength starts from A's
            // position and moves back by w * shift. With centres at 620 and 590 and w = 0.5, the
            // blended centre lies at 605.
            const int q = j + s;
            if (q <= 0)
                oOutX[j] = oWavelengths.at(j) - w * shift;
            else if (q < n)
                oOutX[j] = oWavelengths.at(q) - w * shift;
        }
    } catch (const std::exception& e) {
        // The exception stops here and is only logged; the function has no status to tell the
        // caller.
        hxcorr::logMessage(QStringLiteral("Interpolation failed, exception=%1").arg(QString::fromLocal8Bit(e.what())), 3);
    }
}

// ---- CxyData -----------------------------------------------------------------------------------

namespace {

quint64 cellKey(int nColumn, int nRow)
{
    // The casts through quint32 keep a negative row from spreading its sign bits into the column
    // half. Column 1, row 2 gives 4294967298.
    return (static_cast<quint64>(static_cast<quint32>(nColumn)) << 32) | static_cast<quint32>(nRow);
}

} // namespace

// The sizes are only stored; setValue, getValue and contains do not compare a cell with them.
CxyData::CxyData(int nSizeX, int nSizeY) : m_nSizeX(nSizeX), m_nSizeY(nSizeY) {}

CxyData::~CxyData() = default;

void CxyData::setValue(int nColumn, int nRow, float fValue)
{
    const quint64 key = cellKey(nColumn, nRow);
    // The first value written to a cell stays; later writes to the same cell are ignored.
    if (!m_mapValues.contains(key))
        m_mapValues.insert(key, fValue);
}

bool CxyData::getValue(int nColumn, int nRow, float* pfValue) const
{
    const auto it = m_mapValues.constFind(cellKey(nColumn, nRow));
    if (it == m_mapValues.constEnd())
        return false;
    // A null pfValue is allowed and turns the call into a test for presence. When the cell is
    // absent, the target keeps its old value.
    if (pfValue)
        *pfValue = it.value();
    return true;
}

bool CxyData::contains(int nColumn, int nRow) const
{
    return m_mapValues.contains(cellKey(nColumn, nRow));
}
