/*
 * Turns each image row into wrapped phase by filtering its spectrum, and joins wrapped phase into
 * a continuous map by growing regions over a mask. Both ftp entry points end in profilometry,
 * which takes its filter limits from carrierBand; slquality starts at the pixel from unwrapSeed,
 * ranks pixels by variances built with windowMean and spreads outward through a priority queue.
 * The two halves share only the stop pointer, which setStopFlag must set on the very thread that
 * runs the analysis.
 */
#include "hxreconmath/fringe/FringeAnalysis.h"

#include <fftw3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <queue>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// One pointer per thread, so stopping one worker leaves analyses on other threads running. The
// flag is not owned and has to outlive its use here.
thread_local const std::atomic<bool>* t_pStop = nullptr;

bool stopRequested()
{
    // Relaxed order is enough because the flag carries only the request itself; no other data is
    // published through it.
    return t_pStop && t_pStop->load(std::memory_order_relaxed);
}

// The FFTW planner is not thread-safe: plans are made and destroyed under this mutex and
// executed without it.
std::mutex& plannerMutex()
{
    static std::mutex oMutex;
    return oMutex;
}

// Shifts d by whole turns into the range from -pi up to, but not including, pi: for d = 4,
// floor(7.14 / 6.28) is 1 and the result is -2.28.
double wrap(double d)
{
    return d - kTwoPi * std::floor((d + kPi) / kTwoPi);
}

int profilometry(double dFrequency, double dFov, double dCcdPixels, double dBinning, const double* pIn,
                 double* pOut, long long nWidth, long long nHeight, int* pStatus)
{
    if (pStatus)
        pStatus[0] = 0;
    if (!pIn || !pOut || nWidth < 2 || nHeight < 1)
        return 19;
    const double dPixel = dFov / dCcdPixels * dBinning;
    const double dCycles = dFrequency * dPixel;
    // A zero dCcdPixels makes the carrier infinite or NaN, which must be caught before carrierBand
    // converts it to integers.
    if (!std::isfinite(dCycles) || dCycles <= 0.0)
        return 19;
    long long nLow = 0, nHigh = 0;
    int nFlag = 0;
    FringeAnalysis::carrierBand(dCycles, nWidth, nLow, nHigh, nFlag);
    if (pStatus)
        pStatus[0] = nFlag;

    auto* pBuffer = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(nWidth)));
    if (!pBuffer)
        return 34;
    // Both plans work in place on the one row buffer, so a single pair serves every row and the
    // rows are handled one after another.
    fftw_plan oForward, oBackward;
    {
        std::lock_guard<std::mutex> oLock(plannerMutex());
        oForward = fftw_plan_dft_1d(int(nWidth), pBuffer, pBuffer, FFTW_FORWARD, FFTW_ESTIMATE);
        oBackward = fftw_plan_dft_1d(int(nWidth), pBuffer, pBuffer, FFTW_BACKWARD, FFTW_ESTIMATE);
    }
    int nResult = 0;
    if (!oForward || !oBackward)
        nResult = 34;
    for (long long r = 0; r < nHeight && nResult == 0; ++r) {
        if (stopRequested()) {
            // Rows finished before the stop keep their phases in pOut and later rows stay
            // untouched; leaving by break still reaches the cleanup below.
            nResult = FringeAnalysis::kStopped;
            break;
        }
        const double* pRow = pIn + r * nWidth;
        double dMean = 0.0;
        for (long long x = 0; x < nWidth; ++x)
            dMean += pRow[x];
        dMean /= double(nWidth);
        for (long long x = 0; x < nWidth; ++x) {
            pBuffer[x][0] = pRow[x] - dMean;
            pBuffer[x][1] = 0.0;
        }
        fftw_execute(oForward);
        // Only the first-order lobe of the positive frequencies stays: the inverse is the analytic
        // fringe signal, whose angle is the wrapped phase.
        for (long long k = 0; k < nWidth; ++k) {
            // nHigh is at most nWidth / 2, so this also clears the negative frequencies, which
            // FFTW stores in the upper half of the buffer.
            if (k < nLow || k > nHigh) {
                pBuffer[k][0] = 0.0;
                pBuffer[k][1] = 0.0;
            }
        }
        fftw_execute(oBackward);
        double* pOutRow = pOut + r * nWidth;
        // FFTW leaves the inverse scaled by nWidth; atan2 depends only on the ratio and signs of
        // its arguments, so no division is needed.
        for (long long x = 0; x < nWidth; ++x)
            pOutRow[x] = std::atan2(pBuffer[x][1], pBuffer[x][0]);
    }
    {
        std::lock_guard<std::mutex> oLock(plannerMutex());
        if (oForward)
            fftw_destroy_plan(oForward);
        if (oBackward)
            fftw_destroy_plan(oBackward);
    }
    fftw_free(pBuffer);
    return nResult;
}

/// Window sums of a width x height array over k x k windows clipped to the image.
std::vector<double> windowMean(const std::vector<double>& vecValues, long long nWidth, long long nHeight, int k)
{
    // Summed-area table with an extra zero row and column: entry (y + 1, x + 1) holds the sum of
    // rows 0 to y and columns 0 to x, so windows at the top and left edges need no special case.
    std::vector<double> vecIntegral(static_cast<size_t>((nWidth + 1) * (nHeight + 1)), 0.0);
    for (long long y = 0; y < nHeight; ++y) {
        double dRow = 0.0;
        for (long long x = 0; x < nWidth; ++x) {
            dRow += vecValues[static_cast<size_t>(y * nWidth + x)];
            vecIntegral[static_cast<size_t>((y + 1) * (nWidth + 1) + x + 1)] =
                vecIntegral[static_cast<size_t>(y * (nWidth + 1) + x + 1)] + dRow;
        }
    }
    const int h = k / 2;
    std::vector<double> vecMean(vecValues.size(), 0.0);
    for (long long y = 0; y < nHeight; ++y) {
        const long long y0 = std::max(0LL, y - h), y1 = std::min(nHeight - 1, y + h);
        for (long long x = 0; x < nWidth; ++x) {
            const long long x0 = std::max(0LL, x - h), x1 = std::min(nWidth - 1, x + h);
            const auto at = [&](long long yy, long long xx) {
                return vecIntegral[static_cast<size_t>(yy * (nWidth + 1) + xx)];
            };
            // Four look-ups give the window sum, so the cost per pixel does not grow with k.
            const double dSum = at(y1 + 1, x1 + 1) - at(y0, x1 + 1) - at(y1 + 1, x0) + at(y0, x0);
            // Divides by the clipped window's own pixel count: for k = 3 a corner pixel of a
            // larger image averages 4 values, not 9.
            vecMean[static_cast<size_t>(y * nWidth + x)] = dSum / double((y1 - y0 + 1) * (x1 - x0 + 1));
        }
    }
    return vecMean;
}

} // namespace

namespace FringeAnalysis {

void setStopFlag(const std::atomic<bool>* pFlag)
{
    t_pStop = pFlag;
}

long long unwrapSeed(const unsigned char* pMask, long long nWidth, long long nHeight)
{
    if (!pMask || nWidth <= 0 || nHeight <= 0)
        return -1;
    const double cx = double(nWidth / 2), cy = double(nHeight / 2);
    long long nBest = -1;
    double dBest = 0.0;
    for (long long y = 0; y < nHeight; ++y)
        for (long long x = 0; x < nWidth; ++x) {
            // Only the byte 1 counts as inside; a mask written with 255 would hold no seed.
            if (pMask[y * nWidth + x] != 1)
                continue;
            const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (nBest < 0 || d < dBest) {
                nBest = y * nWidth + x;
                dBest = d;
            }
        }
    return nBest;
}

void carrierBand(double dCycles, long long nWidth, long long& nLow, long long& nHigh, int& nFlag)
{
    const double dBin = dCycles * double(nWidth);
    nFlag = 0;
    // Rounding goes inward, so no bin outside the limits is kept: 0.05 cycles per pixel over 1000
    // samples puts the carrier at bin 50 and the band at bins 3 to 97.
    nLow = static_cast<long long>(std::ceil(0.05 * dBin));
    nHigh = static_cast<long long>(std::floor(1.95 * dBin));
    if (nLow < 1) {
        nLow = 1;
        nFlag = 1;
    }
    // A carrier at bin 30 of 100 samples would reach bin 58, so the band ends at 50 and the flag
    // is 2.
    if (nHigh > nWidth / 2) {
        nHigh = nWidth / 2;
        nFlag = 2;
    }
}

} // namespace FringeAnalysis

// The unnamed arguments have no effect on the result.
int ftp(double dFrequency, double dFov, double dCcdPixels, double dBinning, double, const double* pIn, double* pOut,
        int, int, int, int, long long nWidth, long long nHeight, int, int* pStatus)
{
    return profilometry(dFrequency, dFov, dCcdPixels, dBinning, pIn, pOut, nWidth, nHeight, pStatus);
}

int ftp_3D(double dFrequency, double dFov, double dCcdPixels, double dBinning, double, const double* pIn,
           double* pOut, int, int, int, int, long long nWidth, long long nHeight, int, int* pStatus)
{
    return profilometry(dFrequency, dFov, dCcdPixels, dBinning, pIn, pOut, nWidth, nHeight, pStatus);
}

double* slquality(const double* pPhase, long long nWidth, long long nHeight, const char* pszMode,
                  unsigned char* pMask, int nAverageSize, int, double* pQuality)
{
    if (!pPhase || !pMask || nWidth <= 0 || nHeight <= 0 || !pszMode || std::strcmp(pszMode, "min_var") != 0)
        return nullptr;
    const long long nCount = nWidth * nHeight;
    const long long nSeed = FringeAnalysis::unwrapSeed(pMask, nWidth, nHeight);
    if (nSeed < 0)
        return nullptr;
    int k = std::max(1, nAverageSize);
    // An odd size centres the window on its pixel: 4 becomes 5, and 5 stays 5.
    k |= 1;

    // Phase-derivative variance: the variance of the wrapped differences along both axes in the
    // k x k window, summed.
    std::vector<double> vecDx(static_cast<size_t>(nCount), 0.0), vecDy(static_cast<size_t>(nCount), 0.0);
    for (long long y = 0; y < nHeight; ++y)
        for (long long x = 0; x < nWidth; ++x) {
            const long long i = y * nWidth + x;
            // Wrapping removes the false jumps of the input: a step from 3.1 to -3.1 counts as
            // about 0.08, not -6.2. The last column has no right neighbour and keeps 0.
            if (x + 1 < nWidth)
                vecDx[static_cast<size_t>(i)] = wrap(pPhase[i + 1] - pPhase[i]);
            if (y + 1 < nHeight)
                vecDy[static_cast<size_t>(i)] = wrap(pPhase[i + nWidth] - pPhase[i]);
        }
    std::vector<double> vecDx2(vecDx.size()), vecDy2(vecDy.size());
    for (size_t i = 0; i < vecDx.size(); ++i) {
        vecDx2[i] = vecDx[i] * vecDx[i];
        vecDy2[i] = vecDy[i] * vecDy[i];
    }
    if (stopRequested())
        return nullptr;
    const std::vector<double> vecMx = windowMean(vecDx, nWidth, nHeight, k);
    const std::vector<double> vecMy = windowMean(vecDy, nWidth, nHeight, k);
    const std::vector<double> vecMx2 = windowMean(vecDx2, nWidth, nHeight, k);
    const std::vector<double> vecMy2 = windowMean(vecDy2, nWidth, nHeight, k);
    std::vector<double> vecVariance(static_cast<size_t>(nCount));
    // Mean of squares minus squared mean, for example 0.06 - 0.04 = 0.02 for differences 0.1, 0.1
    // and 0.4. Rounding can push a flat window slightly below zero, hence the clamp.
    for (size_t i = 0; i < vecVariance.size(); ++i)
        vecVariance[i] = std::max(0.0, vecMx2[i] - vecMx[i] * vecMx[i]) + std::max(0.0, vecMy2[i] - vecMy[i] * vecMy[i]);
    // Written before the growth starts, so the caller has the variances even if a later stop makes
    // the function return null. They cover pixels outside the mask too.
    if (pQuality)
        std::memcpy(pQuality, vecVariance.data(), sizeof(double) * static_cast<size_t>(nCount));

    // calloc matches the free expected of the caller, and its zeros are the final values of pixels
    // outside the mask.
    auto* pOut = static_cast<double*>(std::calloc(static_cast<size_t>(nCount), sizeof(double)));
    if (!pOut)
        return nullptr;
    std::vector<unsigned char> vecDone(static_cast<size_t>(nCount), 0);
    struct Entry {
        double dVariance;
        long long nPixel;
        long long nFrom;
        // Reversed on purpose: priority_queue hands out its largest entry, which this order makes
        // the one with the lowest variance.
        bool operator<(const Entry& o) const { return dVariance > o.dVariance; }
    };
    std::priority_queue<Entry> oFrontier;
    const auto push = [&](long long nPixel, long long nFrom) {
        if (pMask[nPixel] == 1 && !vecDone[static_cast<size_t>(nPixel)])
            oFrontier.push({vecVariance[static_cast<size_t>(nPixel)], nPixel, nFrom});
    };
    const auto neighbours = [&](long long i) {
        // The column tests keep i - 1 and i + 1 from crossing into the neighbouring row.
        const long long x = i % nWidth, y = i / nWidth;
        if (x > 0)
            push(i - 1, i);
        if (x + 1 < nWidth)
            push(i + 1, i);
        if (y > 0)
            push(i - nWidth, i);
        if (y + 1 < nHeight)
            push(i + nWidth, i);
    };
    // Every connected part of the mask is grown from its own seed, the part of the centre first.
    long long nNext = nSeed;
    long long nSteps = 0;
    while (nNext >= 0) {
        pOut[nNext] = pPhase[nNext];
        vecDone[static_cast<size_t>(nNext)] = 1;
        neighbours(nNext);
        while (!oFrontier.empty()) {
            // Polls once every 4096 queue entries, counted across all parts of the mask, to keep
            // the check cheap.
            if ((++nSteps & 0xFFF) == 0 && stopRequested()) {
                std::free(pOut);
                return nullptr;
            }
            const Entry e = oFrontier.top();
            oFrontier.pop();
            // A pixel can be queued once by each of its up to four neighbours; the first entry
            // taken settles it and the rest are dropped.
            if (vecDone[static_cast<size_t>(e.nPixel)])
                continue;
            const double dRef = pOut[e.nFrom];
            // Adds the whole number of turns that brings the pixel within pi of its already
            // settled neighbour: with dRef = 7.0 and phase 0.5, round(6.5 / 6.28) is 1 and the
            // result is 6.78.
            pOut[e.nPixel] = pPhase[e.nPixel] + kTwoPi * std::round((dRef - pPhase[e.nPixel]) / kTwoPi);
            vecDone[static_cast<size_t>(e.nPixel)] = 1;
            neighbours(e.nPixel);
        }
        nNext = -1;
        // Any masked pixel still open belongs to a part not connected to those already grown. It
        // starts from its own wrapped phase, so whole-turn offsets between parts are not resolved.
        // Finding none leaves nNext at -1 and ends the loop.
        for (long long i = 0; i < nCount; ++i)
            if (pMask[i] == 1 && !vecDone[static_cast<size_t>(i)]) {
                nNext = i;
                break;
            }
    }
    return pOut;
}
