// Statistics of the volume-data voxels inside a 3D ROI box.
//
// Each voxel's byte maps to a stored value L, a rescaled value R and a Hounsfield value H that
// depend on the byte alone, so the pass over the block only counts how many voxels of each byte
// value lie inside the box (and above the measure threshold); the statistics then come from the
// 256 counts. Sums and spreads are taken in double precision.

#include "hxcore/scene3d/C3DVolumeData.h"

#include "hxcore/scene3d/BoxInsideTest_p.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

/// The stored value a byte stands for: b * q + minimum in single precision, truncated to an
/// integer and kept to its low 16 bits (negative values wrap as the stored values do).
uint16_t storedValue(int nByte, float fScale, float fMinimum)
{
    const float fValue = static_cast<float>(nByte) * fScale + fMinimum;
    if (!std::isfinite(fValue))
        return 0;
    constexpr float kLimit = 9.0e18f;
    const long long nValue = static_cast<long long>(std::clamp(fValue, -kLimit, kLimit));
    return static_cast<uint16_t>(static_cast<unsigned long long>(nValue) & 0xffffu);
}

/// Sum, mean, sample variance, deviation and extremes of a value per byte, weighted by the
/// counts.
void fillStatistics(S3DROIStatistics& sStats, const std::array<uint64_t, 256>& aCounts, uint64_t n,
                    const std::array<double, 256>& aValues)
{
    if (n == 0)
        return;
    double dSum = 0.0;
    bool bFirst = true;
    for (int b = 0; b < 256; ++b) {
        if (!aCounts[b])
            continue;
        dSum += double(aCounts[b]) * aValues[b];
        if (bFirst) {
            sStats.dMin = sStats.dMax = aValues[b];
            bFirst = false;
        } else {
            sStats.dMin = std::min(sStats.dMin, aValues[b]);
            sStats.dMax = std::max(sStats.dMax, aValues[b]);
        }
    }
    const double dMean = dSum / double(n);
    double dSquares = 0.0;
    for (int b = 0; b < 256; ++b)
        if (aCounts[b]) {
            const double d = aValues[b] - dMean;
            dSquares += double(aCounts[b]) * d * d;
        }
    sStats.dSum = dSum;
    sStats.dMean = dMean;
    // A single voxel leaves 0 / 0: no spread can be told from one value.
    sStats.dVariance = dSquares / double(n - 1);
    sStats.dStdDev = std::sqrt(sStats.dVariance);
}

/// The affine inverse of \a m (its 3 x 3 part and translation); false when singular.
bool invertAffine(const matrix& m, matrix& oInverse)
{
    const double a = m(0, 0), b = m(0, 1), c = m(0, 2);
    const double d = m(1, 0), e = m(1, 1), f = m(1, 2);
    const double g = m(2, 0), h = m(2, 1), i = m(2, 2);
    const double dDet = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (!std::isfinite(dDet) || std::fabs(dDet) < 1e-300)
        return false;
    const double r = 1.0 / dDet;
    oInverse.loadIdentity();
    oInverse(0, 0) = (e * i - f * h) * r;
    oInverse(0, 1) = (c * h - b * i) * r;
    oInverse(0, 2) = (b * f - c * e) * r;
    oInverse(1, 0) = (f * g - d * i) * r;
    oInverse(1, 1) = (a * i - c * g) * r;
    oInverse(1, 2) = (c * d - a * f) * r;
    oInverse(2, 0) = (d * h - e * g) * r;
    oInverse(2, 1) = (b * g - a * h) * r;
    oInverse(2, 2) = (a * e - b * d) * r;
    const Vec3f t(m(0, 3), m(1, 3), m(2, 3));
    Vec3f oShift = oInverse * t;
    oInverse(0, 3) = -oShift.x;
    oInverse(1, 3) = -oShift.y;
    oInverse(2, 3) = -oShift.z;
    return true;
}

/// Index range [first, last] of one axis that can hold a voxel inside the box, from the box
/// corners in node coordinates; the whole axis when that cannot be told.
void axisRange(double dLow, double dHigh, double dOrigin, double dSpacing, int nCount, int& nFirst, int& nLast)
{
    nFirst = 0;
    nLast = nCount - 1;
    if (!(dSpacing > 0.0) || !std::isfinite(dLow) || !std::isfinite(dHigh))
        return;
    // Centres sit at origin + (i + 1/2) spacing; two voxels of slack cover the inside test's
    // tolerances at the box borders.
    const double dFirst = std::floor((dLow - dOrigin) / dSpacing - 0.5) - 2.0;
    const double dLast = std::ceil((dHigh - dOrigin) / dSpacing - 0.5) + 2.0;
    nFirst = static_cast<int>(std::clamp(dFirst, 0.0, double(nCount)));
    nLast = static_cast<int>(std::clamp(dLast, -1.0, double(nCount - 1)));
}

} // namespace

s3DROIMeasurements C3DVolumeData::getVolumeMeasurements(Vec3f* pCorners, matrix /*oMatrix*/, unsigned char* pData,
                                                         _VolMeasurementSetting* pSetting)
{
    s3DROIMeasurements sResult;
    if (!pCorners)
        return sResult;
    sResult.dSideLength[0] = lineDistance(pCorners[0], pCorners[1]);
    sResult.dSideLength[1] = lineDistance(pCorners[0], pCorners[3]);
    sResult.dSideLength[2] = lineDistance(pCorners[0], pCorners[4]);

    const _VolMeasurementSetting sSetting = pSetting ? *pSetting : _VolMeasurementSetting();
    const float q = (m_fValueMax != m_fValueMin) ? std::fabs(m_fValueMax - m_fValueMin) / 255.0f : 1.0f;
    const float k = (sSetting.bRescale && sSetting.fMax != sSetting.fMin)
                        ? std::fabs(sSetting.fMax - sSetting.fMin) / 65535.0f
                        : 1.0f;
    // Water and air at the same value give no Hounsfield scale (the conversion divides by
    // their difference).
    const bool bHounsfield = sSetting.bHounsfield && sSetting.fWater != sSetting.fAir;

    std::array<uint64_t, 256> aCounts{};
    const int nWidth = m_nWidth, nHeight = m_nHeight, nDepth = m_nDepth;
    if (pData && nWidth > 0 && nHeight > 0 && nDepth > 0) {
        const scene3d::CBoxInsideTest oBox(pCorners, true);
        const matrix M = getTransformation();
        const Coord3d s = m_oSpacing;
        Coord3d oMin, oMax;
        getBBox(oMin, oMax);

        // Voxel rows that can reach the box: every counted centre lies within the corners'
        // axis-aligned extent, so the extent's corners taken back into node coordinates bound
        // the rows to visit.
        int aFirst[3] = {0, 0, 0};
        int aLast[3] = {nWidth - 1, nHeight - 1, nDepth - 1};
        matrix oInverse;
        if (invertAffine(M, oInverse)) {
            Vec3f oWorldLow = pCorners[0], oWorldHigh = pCorners[0];
            for (int i = 1; i < 8; ++i) {
                const Vec3f& c = pCorners[i];
                oWorldLow = Vec3f(std::min(oWorldLow.x, c.x), std::min(oWorldLow.y, c.y), std::min(oWorldLow.z, c.z));
                oWorldHigh = Vec3f(std::max(oWorldHigh.x, c.x), std::max(oWorldHigh.y, c.y), std::max(oWorldHigh.z, c.z));
            }
            Vec3f oLow, oHigh;
            for (int i = 0; i < 8; ++i) {
                const Vec3f c((i & 1) ? oWorldHigh.x : oWorldLow.x, (i & 2) ? oWorldHigh.y : oWorldLow.y,
                              (i & 4) ? oWorldHigh.z : oWorldLow.z);
                const Vec3f p = oInverse * c;
                if (i == 0) {
                    oLow = oHigh = p;
                    continue;
                }
                oLow = Vec3f(std::min(oLow.x, p.x), std::min(oLow.y, p.y), std::min(oLow.z, p.z));
                oHigh = Vec3f(std::max(oHigh.x, p.x), std::max(oHigh.y, p.y), std::max(oHigh.z, p.z));
            }
            axisRange(oLow.x, oHigh.x, oMin.x, s.x, nWidth, aFirst[0], aLast[0]);
            axisRange(oLow.y, oHigh.y, oMin.y, s.y, nHeight, aFirst[1], aLast[1]);
            axisRange(oLow.z, oHigh.z, oMin.z, s.z, nDepth, aFirst[2], aLast[2]);
        }
        const Vec3f oStep(M(0, 0) * s.x, M(1, 0) * s.x, M(2, 0) * s.x);
        const double dX0 = oMin.x + s.x / 2.0;
        for (int z = aFirst[2]; z <= aLast[2]; ++z) {
            const double dZ = z * s.z + oMin.z + s.z / 2.0;
            for (int y = aFirst[1]; y <= aLast[1]; ++y) {
                const double dY = y * s.y + oMin.y + s.y / 2.0;
                int nCand0, nCand1, nSure0, nSure1;
                oBox.rowRanges(M * Vec3f(dX0, dY, dZ), oStep, nWidth, nCand0, nCand1, nSure0, nSure1);
                nCand0 = std::max(nCand0, aFirst[0]);
                nCand1 = std::min(nCand1, aLast[0]);
                if (nCand1 < nCand0)
                    continue;
                nSure0 = std::max(nSure0, nCand0);
                nSure1 = std::min(nSure1, nCand1);
                if (nSure1 < nSure0)
                    nSure0 = nSure1 = nCand1 + 1;
                const unsigned char* pRow = pData + (size_t(z) * size_t(nHeight) + size_t(y)) * size_t(nWidth);
                // Border voxels take the full inside test at their exact centres; the stretch
                // between them is inside for certain.
                const auto testVoxel = [&](int x) {
                    if (oBox.contains(M * Vec3f(x * s.x + dX0, dY, dZ)))
                        ++aCounts[pRow[x]];
                };
                int x = nCand0;
                for (; x < nSure0; ++x)
                    testVoxel(x);
                for (; x <= nSure1 && x <= nCand1; ++x)
                    ++aCounts[pRow[x]];
                for (; x <= nCand1; ++x)
                    testVoxel(x);
            }
        }
    }

    // Voxels below the measure threshold are left out when it applies.
    if (m_bApplyMeasureThreshold)
        for (int b = 0; b < m_nMeasureThreshold; ++b)
            aCounts[b] = 0;
    uint64_t n = 0;
    for (uint64_t c : aCounts)
        n += c;

    std::array<double, 256> aL{}, aR{}, aH{};
    for (int b = 0; b < 256; ++b) {
        const float fL = storedValue(b, q, m_fValueMin);
        const float fR = fL * k + sSetting.fMin;
        const float fH = (fR - sSetting.fWater) * 1000.0f / (sSetting.fWater - sSetting.fAir);
        aL[b] = fL;
        aR[b] = fR;
        aH[b] = bHounsfield ? fH : 0.0;
    }
    sResult.nCount = static_cast<int>(std::min<uint64_t>(n, uint64_t(std::numeric_limits<int>::max())));

    S3DROIStatistics& sValues = sResult.sValues;
    sValues.bFlag = m_bApplyMeasureThreshold;
    const double dThreshold = double(m_nMeasureThreshold) * q + m_fValueMin;
    const double dRescaledThreshold = dThreshold * k + sSetting.fMin;
    if (m_bApplyMeasureThreshold)
        sValues.dThreshold = dThreshold;
    fillStatistics(sValues, aCounts, n, aL);
    if (sSetting.bRescale) {
        sResult.sRescaled.bFlag = true;
        if (m_bApplyMeasureThreshold)
            sResult.sRescaled.dThreshold = dRescaledThreshold;
        fillStatistics(sResult.sRescaled, aCounts, n, aR);
    }
    if (bHounsfield) {
        sResult.sHounsfield.bFlag = true;
        if (m_bApplyMeasureThreshold)
            sResult.sHounsfield.dThreshold
                = (dRescaledThreshold - sSetting.fWater) * 1000.0 / (double(sSetting.fWater) - sSetting.fAir);
        fillStatistics(sResult.sHounsfield, aCounts, n, aH);
    }
    return sResult;
}
