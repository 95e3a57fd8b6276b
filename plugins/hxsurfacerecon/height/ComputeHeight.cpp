/*
 * Turns differences of two phase maps into heights and helps to prepare and trim the result. Three
 * closed-form models share the same step, first map minus second, and differ in the geometry they
 * assume. The equation-line model also shifts the phase so that one chosen element gets a known
 * height; that element's position is what referenceIndex computes. The region growing then zeroes,
 * in place, whatever is not connected to the centre. No state is kept between calls, so the caller
 * passes the geometry and buffers each time.
 */
#include "height/ComputeHeight.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

} // namespace

namespace ComputeHeight {

void computeHeight(const double* pFirst, const double* pSecond, double* pOut, int n, double p, double q, double r)
{
    for (int i = 0; i < n; ++i) {
        const double d = pFirst[i] - pSecond[i];
        // With d = 2 pi, p = 1, q = 100 and r = 2 this is 200 pi / (4 pi - 2 pi) = 100.
        pOut[i] = d * q / (kTwoPi * p * r - d);
    }
}

void computeHeight_projection(const double* pFirst, const double* pSecond, double* pOut, int nWidth, int nHeight,
                              int nCentreX, double dFov, double dCcdPixels, double dBinning, double dFrequency,
                              double dStage, double dSeparation, double dBigL, double dE)
{
    const long long n = static_cast<long long>(nWidth) * nHeight;
    // The width is tested as well because two negative sizes give a positive product: -2 x -3 = 6.
    if (n <= 0 || nWidth <= 0)
        return;
    const double S = dFov / dCcdPixels * dBinning;
    const double L = dStage, D = dSeparation, B = dBigL;
    const double R = std::sqrt(L * L + D * D);
    for (long long i = 0; i < n; ++i) {
        const double t = (nCentreX - static_cast<int>(i % nWidth)) * S;
        const double dPhi = pFirst[i] - pSecond[i];
        // The first term is the column's geometry, the second the phase difference scaled by the
        // fringe frequency. With dE = 0 and no phase difference, w below becomes L / (D + t) and
        // the height is 0 in each column.
        const double u = t * L * R / ((t + dE) * D + R * R) + dPhi * L * 0.5 / kPi / dFrequency / R;
        const double w = (L * R - u * D) / (u * L + R * D);
        pOut[i] = (L - w * (D + dE + t)) / (1.0 - t * w / B);
    }
}

void computeHeight_eqline(const double* pFirst, const double* pSecond, double* pOut, int nWidth, int nHeight,
                          int nCentreX, double dFov, double dCcdPixels, double dBinning, double dFrequency,
                          double dStage, double dSeparation, double dBigL, double dE, double dHref, int nReference)
{
    const long long n = static_cast<long long>(nWidth) * nHeight;
    if (n <= 0 || nWidth <= 0 || nReference < 0 || nReference >= n)
        throw -1;
    const double S = dFov / dCcdPixels * dBinning;
    const double L = dStage, D = dSeparation, B = dBigL;
    std::vector<double> vecT(static_cast<size_t>(n));
    for (long long i = 0; i < n; ++i)
        vecT[static_cast<size_t>(i)] = (nCentreX - static_cast<int>(i % nWidth)) * S;
    const double K = 1.0 - L / B;
    const double tr = vecT[static_cast<size_t>(nReference)];
    const double h0 = dHref + dE;
    const double dPhiR = pFirst[nReference] - pSecond[nReference];
    // Solves the height formula in the loop below for the offset at the reference. If 2 pi f (K tr
    // + D) = 10, L = 100, h0 = 20 and dPhiR = 1, then g = (11 x 20 - 100) / 80 = 1.5; the loop
    // gets phi = 2.5 and 2.5 x 100 / 12.5 = 20, which is h0.
    const double g = ((kTwoPi * dFrequency * K * tr + kTwoPi * dFrequency * D + dPhiR) * h0 - dPhiR * L) / (L - h0);
    for (long long i = 0; i < n; ++i) {
        const double phi = pFirst[i] - pSecond[i] + g;
        pOut[i] = phi * L / (kTwoPi * dFrequency * (K * vecT[static_cast<size_t>(i)] + D) + phi) - dE;
    }
}

void regiongrowheight(double* pHeights, const unsigned char* pMask, const int* pDims)
{
    const int R = pDims[0], C = pDims[1];
    if (R <= 0 || C <= 0)
        throw -1;
    const size_t n = static_cast<size_t>(R) * static_cast<size_t>(C);
    std::vector<int> vecMark(n, 0);
    std::vector<std::pair<int, int>> vecWave, vecNext;
    vecWave.reserve(n);
    vecNext.reserve(n);
    const int r0 = R / 2, c0 = C / 2;
    vecMark[static_cast<size_t>(r0) * C + c0] = 1;
    vecWave.emplace_back(r0, c0);
    while (!vecWave.empty()) {
        vecNext.clear();
        for (const auto& p : vecWave) {
            const int r = p.first, x = p.second;
            const double v = pHeights[static_cast<size_t>(r) * C + x];
            // At a border the missing neighbour becomes the pixel itself, which is already marked
            // and so is skipped.
            const std::pair<int, int> aNeighbours[4] = {
                {r > 0 ? r - 1 : r, x}, {r < R - 1 ? r + 1 : r, x}, {r, x > 0 ? x - 1 : x}, {r, x < C - 1 ? x + 1 : x}};
            for (const auto& q : aNeighbours) {
                const size_t j = static_cast<size_t>(q.first) * C + q.second;
                if (vecMark[j] || pMask[j] != 1)
                    continue;
                // Written as a negated comparison so that a NaN height fails it too. The step is
                // measured from the neighbour, not from the seed, so a long gentle slope is
                // followed.
                if (!(std::fabs(v - pHeights[j]) <= 1.0))
                    continue;
                // Marking on entry to the wave, not on its visit, keeps a pixel from being queued
                // twice.
                vecMark[j] = 1;
                vecNext.push_back(q);
            }
        }
        vecWave.swap(vecNext);
    }
    for (size_t i = 0; i < n; ++i)
        pHeights[i] *= vecMark[i];
}

float freqCenterFov(const float* pImage, int nWidth, int nHeight, int cx, int cy, float fFov, float fCcdPixels,
                    float fBinning)
{
    (void)nHeight;
    const int k = static_cast<int>(0.1 * nWidth);
    if (nWidth < 10 || k <= 0)
        throw -1;
    std::vector<float> vecProfile(static_cast<size_t>(2 * k));
    float fSum = 0.0f;
    for (int j = 0; j < 2 * k; ++j) {
        // The caller must keep columns cx - k to cx + k - 1 and rows cy - 2 to cy + 2 inside the
        // image.
        const int x = cx - k + j;
        float f = 0.0f;
        for (int r = cy - 2; r <= cy + 2; ++r)
            f += pImage[static_cast<size_t>(r) * nWidth + x];
        vecProfile[static_cast<size_t>(j)] = f / 5.0f;
        fSum += vecProfile[static_cast<size_t>(j)];
    }
    const float fMean = fSum / float(2 * k);
    std::vector<int> vecCrossings;
    for (int j = 1; j < 2 * k; ++j) {
        const float d = vecProfile[static_cast<size_t>(j)] - fMean;
        const float dPrev = vecProfile[static_cast<size_t>(j - 1)] - fMean;
        if (j >= 2 && dPrev >= 0.0f && d < 0.0f)
            vecCrossings.push_back(j);
    }
    if (vecCrossings.size() < 2)
        return std::nanf("");
    float fDiffs = 0.0f;
    for (size_t i = 1; i < vecCrossings.size(); ++i)
        fDiffs += float(vecCrossings[i] - vecCrossings[i - 1]);
    // Crossings at 12, 22 and 33 give (10 + 11) / 2 = 10.5 pixels.
    const float fPeriod = fDiffs / float(vecCrossings.size() - 1);
    // A period of 10 pixels with binning 4, field of view 100 and 1000 CCD pixels is 4 mm, hence
    // 0.25 cycles per mm.
    return 1.0f / (fPeriod * fBinning * fFov / fCcdPixels);
}

int referenceIndex(int nTransposedWidth, double dAcquiredX, double dAcquiredY)
{
    // The cast drops the fraction of the whole sum: width 100, X = 3 and Y = 7.9 give 307.
    return static_cast<int>(nTransposedWidth * dAcquiredX + dAcquiredY);
}

} // namespace ComputeHeight
