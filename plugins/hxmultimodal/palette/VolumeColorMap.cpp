/*
 * Derives display data from palettes and voxel counts. Pivot indices found in a palette become
 * gradient stops, an intensity range is carried from counts through absorption to Hounsfield
 * units, and raw voxels are binned into a histogram. The pivot search judges colours mainly by the
 * angle between them as RGB vectors.
 */
#include "palette/VolumeColorMap.h"

#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace volumecolormap {

HXS_COLORTABLE_TYPES colorMapForIndex(int nIndex)
{
    static const HXS_COLORTABLE_TYPES kinds[13] = {HXS_CT_GRAYS,   HXS_CT_RED,        HXS_CT_GREEN, HXS_CT_BLUE,
                                                   HXS_CT_CYAN,    HXS_CT_YELLOW,     HXS_CT_MAGENTA, HXS_CT_ORANGE,
                                                   HXS_CT_BLUEYELLOW, HXS_CT_EOSB,    HXS_CT_GREENPINK, HXS_CT_RAINBOW,
                                                   HXS_CT_JET};
    return nIndex >= 0 && nIndex < 13 ? kinds[nIndex] : HXS_CT_RED;
}

namespace {

float cosine(const IL_PALRGB& a, const IL_PALRGB& b)
{
    const float dot = float(a.red) * float(b.red) + float(a.green) * float(b.green) + float(a.blue) * float(b.blue);
    // Black has no direction, so it gives 0 against every colour, itself included, instead of 0 /
    // 0. Black entries therefore never count as a run of identical colours.
    if (dot == 0.0f)
        return 0.0f;
    const float na = std::sqrt(float(a.red) * float(a.red) + float(a.green) * float(a.green) + float(a.blue) * float(a.blue));
    const float nb = std::sqrt(float(b.red) * float(b.red) + float(b.green) * float(b.green) + float(b.blue) * float(b.blue));
    return dot / (na * nb);
}

bool sameColour(const IL_PALRGB& a, const IL_PALRGB& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

int brightness(const IL_PALRGB& e)
{
    return int(e.red) + int(e.green) + int(e.blue);
}

} // namespace

QVector<int> pivotColorIndices(const IL_PALRGB* E, int nCount)
{
    QVector<int> P;
    if (!E || nCount <= 0)
        return P;
    const int L = nCount - 1;
    P << 0;
    // Segments of one colour direction; a run of identical colours gives its middle.
    int start = 1;
    while (start < L) {
        const IL_PALRGB base = E[start];
        int t = start;
        int k = start + 1;
        for (; k <= L; ++k) {
            const float c = cosine(E[k], base);
            if (c >= 0.5f && std::lround(c) == 1 && sameColour(E[k], E[k - 1]))
                t = k;
            else if (t > start)
                break;
            if (c <= 0.971f || k == L)
                break;
        }
        if (k > L)
            k = L;
        // Entries 10 to 20 of one colour leave start = 10 and t = 20, so the last pivot moves to
        // 15. The size test keeps the pivot at entry 0 from being moved here.
        if (t > start) {
            if (P.size() > 1)
                P.last() = (start + t) / 2;
        } else {
            P << k;
        }
        start = k;
    }
    // Similar neighbours merged.
    int i = 0;
    while (i < P.size() - 1) {
        const IL_PALRGB A = E[P[i]];
        bool bNextI = false;
        while (!bNextI) {
            const int j = i + 1;
            const IL_PALRGB B = E[P[j]];
            const float c = cosine(B, A);
            if (c <= 0.86f) {
                i = j;
                bNextI = true;
                break;
            }
            const int dR = std::abs(int(B.red) - int(A.red)), dG = std::abs(int(B.green) - int(A.green)),
                      dB = std::abs(int(B.blue) - int(A.blue));
            // From (100, 100, 100) to (120, 120, 120) the cosine is 1 and the channels differ by
            // 60 in all, so a pivot after the first moves on to the later entry. At (200, 200,
            // 200) the difference is 300 and the later pivot is removed instead.
            if ((i > 0 && c > 0.97f && dR + dG + dB < 83) || (B.red == A.red && dG + dB <= 53)) {
                P[i] = P[j];
                P.remove(j);
                break; // the same i again, with the moved pivot
            }
            P.remove(j);
            if (i >= P.size() - 1)
                break;
        }
    }
    // Brightness steps too small to matter dropped.
    if (P.last() < L)
        P << L;
    i = 0;
    // The earlier pivot of a pair goes, so the last entry stays. Sums of 300 and 310 are close
    // enough for that, while equal sums are kept, since they can belong to different hues.
    while (i < P.size() - 1) {
        const int s1 = brightness(E[P[i]]), s2 = brightness(E[P[i + 1]]);
        if (s1 != s2 && std::abs(s1 - s2) <= 19)
            P.remove(i);
        else
            ++i;
    }
    return P;
}

QVector<QPair<double, QColor>> pivotStops(const IL_PALRGB* E, int nCount, bool bReversed)
{
    QVector<QPair<double, QColor>> stops;
    const QVector<int> P = pivotColorIndices(E, nCount);
    const auto stop = [&](int nPlace, int nEntry) {
        // Alpha follows the place, not the entry: with 256 entries, pivot 200 reversed lands at
        // place 55 and gets alpha 55, so opacity still rises along the gradient.
        const int nAlpha = nPlace == nCount - 1 ? 255 : std::min(nPlace, 255);
        const IL_PALRGB& e = E[nEntry];
        stops << qMakePair(double(float(nPlace) / float(nCount)), QColor(e.red, e.green, e.blue, nAlpha));
    };
    if (!bReversed) {
        for (int p : P)
            stop(p, p);
    } else {
        for (int k = P.size() - 1; k >= 0; --k)
            stop(nCount - 1 - P[k], P[k]);
    }
    return stops;
}

SUnitRanges unitRanges(float fCountsMin, float fCountsMax, const float* pRMin, const float* pRMax, const float* pAir,
                       const float* pWater)
{
    SUnitRanges r;
    r.fCountsMin = fCountsMin;
    r.fCountsMax = fCountsMax;
    if (!pRMin || !pRMax)
        return r;
    const float rmin = *pRMin, rmax = *pRMax;
    // An all-zero volume has no largest count to scale by.
    const float s = rmax > rmin && fCountsMax != 0.0f ? float(std::abs(double(rmax) - double(rmin)) / double(fCountsMax)) : 1.0f;
    r.bAbsorption = true;
    r.fAbsorptionMin = rmin + s * fCountsMin;
    r.fAbsorptionMax = rmin + s * fCountsMax;
    // Equal calibration values would lead to a division by zero. Water maps to 0 and air to -1000:
    // with air 0 and water 0.02, an absorption of 0.03 gives 500.
    if (!pAir || !pWater || *pWater == *pAir)
        return r;
    const float air = *pAir, water = *pWater;
    r.bHounsfield = true;
    r.fHounsfieldMin = (r.fAbsorptionMin - water) * 1000.0f / (water - air);
    r.fHounsfieldMax = (r.fAbsorptionMax - water) * 1000.0f / (water - air);
    return r;
}

QString rangeLabel(float fValue)
{
    QString text = QStringLiteral("%1").arg(double(fValue), 0, 'e', 2);
    adjustExpValue(text);
    return text;
}

} // namespace volumecolormap

namespace volumecolormap {

void volumeHistogram(const unsigned char* pVoxels, size_t nCount, double* pBins)
{
    // Cleared before the input test, so empty input leaves zeros; pBins must have room for 255
    // values.
    std::fill(pBins, pBins + 255, 0.0);
    if (!pVoxels || nCount == 0)
        return;
    // One pass over the voxels counts each byte value; the bins follow from the 256 counts.
    uint64_t counts[4][256] = {};
    size_t i = 0;
    for (; i + 4 <= nCount; i += 4) {
        // Equal neighbours go to different counters, so one increment need not wait for the one
        // before it to be stored.
        ++counts[0][pVoxels[i]];
        ++counts[1][pVoxels[i + 1]];
        ++counts[2][pVoxels[i + 2]];
        ++counts[3][pVoxels[i + 3]];
    }
    for (; i < nCount; ++i)
        ++counts[0][pVoxels[i]];
    uint64_t total[256];
    int nMin = 256, nMax = -1;
    for (int v = 0; v < 256; ++v) {
        total[v] = counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
        if (total[v] != 0) {
            nMin = std::min(nMin, v);
            nMax = v;
        }
    }
    if (nMax == nMin) {
        pBins[0] = double(total[nMin]);
        return;
    }
    for (int v = nMin; v <= nMax; ++v) {
        // The maximum would come out as bin 255, one past the end. For levels 10 to 20, level 15
        // gives 5 × 255 / 10 = 127 and level 20 goes to 254.
        const int nBin = v == nMax ? 254 : int((v - nMin) * 255 / (nMax - nMin));
        pBins[nBin] += double(total[v]);
    }
}

} // namespace volumecolormap
