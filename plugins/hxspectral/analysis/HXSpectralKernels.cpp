/*
 * Turns a tabulated source spectrum and the measurements of the filter images into a source depth
 * and a total flux, in small steps that pass plain values and share no state. integerGrid and
 * interpolateLinear resample the spectrum; integrateTrapezoidal, and passbandIndexes with
 * calibrationValue, are shaped to work on the arrays that result. kFunction gives one image's ln(F
 * / K) and its error, the y values fitDepthAndFlux fits against attenuation. The casts through
 * float take part in the results, so removing one changes the last digits.
 */
#include "analysis/HXSpectralKernels.h"

#include "hxreconmath/nr/LineFit.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace hxspectral {

int roundNearest(double value)
{
    return static_cast<int>(std::lround(value));
}

// Example: wavelengths from 499.6 to 503.2 give lo 500, hi 503 and the grid 500, 501, 502. A
// single wavelength gives an empty grid, as lo equals hi.
QVector<int> integerGrid(const QVector<double>& wavelengths)
{
    QVector<int> grid;
    if (wavelengths.isEmpty())
        return grid;
    const auto range = std::minmax_element(wavelengths.begin(), wavelengths.end());
    // The float step comes before the rounding and can move it: 500.49999999 becomes 500.5 in
    // single precision and rounds to 501.
    const int lo = roundNearest(static_cast<float>(*range.first));
    const int hi = roundNearest(static_cast<float>(*range.second));
    const int w = roundNearest(static_cast<float>(hi - lo));
    for (int k = 0; k < w; ++k)
        grid.append(lo + k);
    return grid;
}

void interpolateLinear(const QVector<double>& W, const QVector<double>& V, const QVector<int>& grid,
                       QVector<double>* pGridWavelengths, QVector<double>* pGridValues)
{
    // Both outputs take the grid's size before the early return, so an empty spectrum yields
    // zeros, not stale values.
    pGridWavelengths->fill(0.0, grid.size());
    pGridValues->fill(0.0, grid.size());
    const int n = std::min(W.size(), V.size());
    if (n == 0)
        return;
    for (int k = 0; k < grid.size(); ++k) {
        const double x = grid[k];
        if (x < W[0]) {
            (*pGridWavelengths)[k] = W[0];
            (*pGridValues)[k] = V[0];
            continue;
        }
        if (x >= W[n - 1]) {
            (*pGridWavelengths)[k] = W[n - 1];
            (*pGridValues)[k] = V[n - 1];
            continue;
        }
        int j = 0;
        // Here x is at or above W[0] and below W[n - 1], so some interval holds it and W[j + 1]
        // exists. The half-open test skips repeated wavelengths, which keeps the divisor below
        // from being 0.
        while (j < n - 1 && !(W[j] <= x && x < W[j + 1]))
            ++j;
        // Example: x = 501 between 500 and 504 gives t = 0.25, so the value is 0.75 V[j] + 0.25
        // V[j + 1].
        const float t = static_cast<float>((x - W[j]) / (W[j + 1] - W[j]));
        const double a = static_cast<double>(1.0f - t);
        const double b = static_cast<double>(t);
        (*pGridWavelengths)[k] = W[j] * a + W[j + 1] * b;
        (*pGridValues)[k] = V[j] * a + V[j + 1] * b;
    }
}

double integrateTrapezoidal(const QVector<double>& L, const QVector<double>& V)
{
    const int w = std::min(L.size(), V.size());
    if (w < 3)
        return 0.0;
    double sum = 0.0;
    // Example: wavelengths 500, 501, 502 with values 2, 4, 6 give (4 + 6) * 1 * 0.5 = 5; the step
    // from 500 to 501 does not count.
    for (int m = 1; m <= w - 2; ++m)
        sum += (V[m] + V[m + 1]) * (L[m + 1] - L[m]) * 0.5;
    return sum;
}

bool parsePassband(const QString& strText, Passband* pPassband)
{
    const QStringList parts = strText.split(QLatin1Char(','));
    if (parts.size() < 3)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const double c = parts[0].trimmed().toDouble(&ok1);
    const double w = parts[1].trimmed().toDouble(&ok2);
    const double t = parts[2].trimmed().toDouble(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return false;
    // Written only once all three numbers have parsed, so a failure leaves the caller's passband
    // as it was. Fields after the third are ignored.
    pPassband->dCentral = c;
    pPassband->dWidth = w;
    pPassband->dTransmission = t;
    return true;
}

void passbandIndexes(const QVector<double>& L, const Passband& band, int* pStart, int* pEnd)
{
    // Example: centre 620 and width 20 look for 610 and 630. calibrationValue leaves its end index
    // out, so on a 1 nm grid it then sums 610 to 629.
    const int lo = roundNearest(band.dCentral - band.dWidth * 0.5);
    const int hi = roundNearest(band.dWidth * 0.5 + band.dCentral);
    bool bStart = false, bEnd = false;
    for (int k = 0; k < L.size(); ++k) {
        if (!bStart && L[k] == lo) {
            *pStart = k;
            bStart = true;
        }
        if (!bEnd && L[k] == hi) {
            *pEnd = k;
            bEnd = true;
        }
    }
}

double calibrationValue(const QVector<double>& V, int nStart, int nEnd)
{
    double sum = 0.0;
    for (int k = std::max(0, nStart); k < nEnd && k < V.size(); ++k)
        sum += V[k];
    return sum;
}

double labelWavelength(QString* pLabel)
{
    const int at = pLabel->indexOf(QStringLiteral("nm"), 0, Qt::CaseInsensitive);
    // "620 nm" returns 620 and leaves "620 " in the label, as only the parsed copy is trimmed.
    if (at > 0) {
        pLabel->truncate(at);
        return static_cast<double>(static_cast<float>(pLabel->trimmed().toInt()));
    }
    const int value = pLabel->trimmed().toInt();
    return value != 0 ? static_cast<double>(static_cast<float>(value)) : 0.0;
}

double fluxDeviation(double F, double R, double r, double T, double N, DeviationFault* pFault)
{
    const auto fault = [pFault](DeviationFault e) {
        if (pFault)
            *pFault = e;
        return -1.0;
    };
    // The checks follow the order of the divisions, so each divisor is known to be nonzero before
    // it is used.
    if (T == 0.0)
        return fault(DeviationFault::Transmission);
    const double f = r / T;
    if (f == 0.0)
        return fault(DeviationFault::CountsToPhotons);
    if (N == 0.0)
        return fault(DeviationFault::Pixels);
    const double C = (R / f) * N;
    if (C == 0.0)
        return fault(DeviationFault::Counts);
    if (pFault)
        *pFault = DeviationFault::None;
    // Example: F = 3000, R = 150, r = 1, T = 0.5, N = 4 give f = 2 and C = 300, so the deviation
    // is sqrt(100 + 300) * 10 = 200.
    return std::sqrt(25.0 * N + C) * (F / C);
}

KResult kFunction(double mua, double musp, double mueff, double sigmaMueff, float fIndex, double F, double sigmaF)
{
    const double A = static_cast<double>(5.8895469f);
    const double D = 1.0 / (3.0 * (mua + musp));
    const double zb = A / (3.0 * (mua + musp));
    const double e = std::exp(-2.0 * mueff * zb);
    const double n = static_cast<double>(fIndex);
    const double c = static_cast<double>(static_cast<float>(static_cast<double>(0.96f) / (n * n)));
    KResult r;
    r.dK = c * ((1.0 + e) * 3.0 + (1.0 - e) / (D * mueff)) * 0.5;
    const double g = -mua / (2.0 * std::pow(mueff, 3.0));
    const double h = zb + A * g * mueff;
    const double q = 1.0 / (D * mueff) - 3.0;
    const double halfC = static_cast<double>(static_cast<float>(c * 0.5));
    r.dSigmaK = halfC * (2.0 * h * q * e - (1.0 - e) * (g * mueff + D) / ((D * mueff) * (D * mueff))) * sigmaMueff;
    r.fFitIntensity = static_cast<float>(std::log(F / r.dK));
    // Relative errors add in squares because the fit uses a logarithm: 0.03 for K and 0.04 for F
    // give 0.05.
    r.fVerticalError = static_cast<float>(std::sqrt(std::pow(r.dSigmaK / r.dK, 2.0) + std::pow(sigmaF / F, 2.0)));
    return r;
}

DepthFlux fitDepthAndFlux(const QVector<float>& x, const QVector<float>& sx, const QVector<float>& y,
                          const QVector<float>& sy, double I)
{
    DepthFlux out;
    // The fit arrays are sized by the points given, never a fixed number.
    const int k = std::min({x.size(), sx.size(), y.size(), sy.size()});
    if (k < 2 || I == 0.0)
        return out;
    NRVec<float> vx(k), vy(k), vsx(k), vsy(k);
    for (int i = 0; i < k; ++i) {
        vx[i] = x[i];
        vy[i] = y[i];
        vsx[i] = sx[i];
        vsy[i] = sy[i];
    }
    float a = 0.0f, b = 0.0f, siga = 0.0f, sigb = 0.0f, chi2 = 0.0f, q = 0.0f;
    // fitexy takes both value arrays before both deviation arrays, unlike this function's own
    // parameters, and fits y = a + b x.
    NR::fitexy(vx, vy, vsx, vsy, a, b, siga, sigb, chi2, q);
    if (!std::isfinite(a) || !std::isfinite(b))
        return out;
    out.dIntercept = a;
    out.dSlope = b;
    out.dDepth = -static_cast<double>(b);
    out.dDepthDeviation = sigb;
    const float up = std::exp(a + siga);
    const float down = std::exp(a - siga);
    // Half the spread between the two exponentials: a = 0 and siga = 0.1 give (1.105 - 0.905) / 2,
    // about 0.1 times I.
    out.dFluxDeviation = I * static_cast<double>((up - down) / 2.0f);
    out.dFlux = I * static_cast<double>(std::exp(a));
    out.bValid = true;
    return out;
}

} // namespace hxspectral
