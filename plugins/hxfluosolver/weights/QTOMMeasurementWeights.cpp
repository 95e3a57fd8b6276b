/*
 * Computes a weight per image and vertex from fluorescence counts, joined in unit 3 by
 * transmission and NTF values. After the input checks, row statistics give the count thresholds
 * and the source positions give each vertex's distance from the scan rectangle. The main loop
 * forms raw weights by one of two formulas, and two later passes scale and lift them. Every entry
 * starts at the floor, so skipping one in the main loop leaves it there.
 */
#include "QTOMMeasurementWeights.h"

#include "hxtoolkit/log/CHXSLog.h"

#include <algorithm>
#include <cmath>

// Falls as a parabola from 1 at s to 0 at e: with s = 5 and e = 10, d = 7.5 gives 1 - 6.25 / 25 =
// 0.75. s must lie below e, since equal bounds would divide zero by zero at d = s.
double qtomEdgeTaper(double d, double s, double e)
{
    if (d < s)
        return 1.0;
    if (d <= e)
        return std::fabs(1.0 - (d - s) * (d - s) / ((e - s) * (e - s)));
    return 0.0;
}

namespace {

struct Stats {
    float max = 0.0f;
    float min = 1e30f;
    float range = 0.0f;
    float minCount = 0.0f;
};

Stats statsOf(const std::vector<float>& row, float threshold, float lowBound)
{
    Stats s;
    if (!row.empty())
        s.max = row[0];
    for (float v : row) {
        if (v > s.max)
            s.max = v;
        // Zeros do not count towards the minimum; a row with nothing else keeps 1e30 there.
        if (v != 0.0f && v < s.min)
            s.min = v;
    }
    s.range = s.max - s.min;
    // With min 200, max 1000 and threshold 0.1 this is 800 · 0.1 + 200 = 280, unless lowBound is
    // higher.
    s.minCount = std::max(s.range * threshold + s.min, lowBound);
    return s;
}

bool fail(const char* pszWhy)
{
    postLogEntry(QStringLiteral("QTOMNNLS: measurement weights not computed: %1").arg(QString::fromLatin1(pszWhy)), 3);
    return false;
}

} // namespace

bool qtomMeasurementWeights(const QTOMWeightInput& in, const QTOMWeightParameters& p,
                            std::vector<std::vector<float>>& weights)
{
    if (!in.fl)
        return fail("no fluorescence counts");
    const std::vector<std::vector<float>>& FL = *in.fl;
    const size_t M = FL.size();
    // The first row sets the vertex count; the checks below hold the other rows and the
    // coordinates to it, because the loops index them all with the same j.
    const size_t N = M ? FL[0].size() : 0;
    const bool bUnit3 = in.unit == 3;
    if (in.images.size() < M)
        return fail("fewer image records than images");
    if (in.sourceX.empty() || in.sourceX.size() != in.sourceY.size())
        return fail("no transillumination source position");
    if (in.vertexX.size() != N || in.vertexY.size() != N)
        return fail("vertex count differs from the rows");
    for (const auto& row : FL)
        if (row.size() != N)
            return fail("rows of different lengths");
    // The transmission and NTF pointers are read only in unit 3, so they may be null otherwise.
    if (bUnit3) {
        if (!in.tr || !in.ntf || in.tr->size() != M || in.ntf->size() != M)
            return fail("no transmission or NTF rows");
        for (size_t i = 0; i < M; ++i)
            if ((*in.tr)[i].size() != N || (*in.ntf)[i].size() != N)
                return fail("rows of different lengths");
    }
    const float floorW = kQTOMWeightFloor;
    const float level = 1.0f - p.topFraction;
    std::vector<std::vector<float>> W(M, std::vector<float>(N, floorW));

    std::vector<Stats> fl(M), tr(M), ntf(M);
    for (size_t i = 0; i < M; ++i) {
        // The stricter limit wins: with start 0.05, a dynamic range of 10 gives 0.1 and one of 100
        // gives 0.05.
        const float threshold = std::max(1.0f / in.images[i].dynamicRange, p.start);
        if (bUnit3) {
            tr[i] = statsOf((*in.tr)[i], threshold, p.countLowBound);
            ntf[i] = statsOf((*in.ntf)[i], threshold, 0.0f);
        }
        fl[i] = statsOf(FL[i], threshold, p.countLowBound);
    }

    // The scan rectangle, inside bounds taken down to whole numbers, distances up.
    const auto xr = std::minmax_element(in.sourceX.begin(), in.sourceX.end());
    const auto yr = std::minmax_element(in.sourceY.begin(), in.sourceY.end());
    // Sources from 2.3 to 17.6 give an inside of 3 to 17, while outer distances count from 18. A
    // vertex at 17.5 is therefore an edge vertex at distance 0.5.
    const double xlo = std::ceil(*xr.first), xhi = std::floor(*xr.second), xhi2 = std::ceil(*xr.second);
    const double ylo = std::ceil(*yr.first), yhi = std::floor(*yr.second), yhi2 = std::ceil(*yr.second);
    std::vector<char> edge(N, 0);
    std::vector<double> edgeDistance(N, 0.0);
    for (size_t j = 0; j < N; ++j) {
        const double x = in.vertexX[j], y = in.vertexY[j];
        const bool bInX = xlo < x && x < xhi, bInY = ylo < y && y < yhi;
        if (bInX && bInY)
            continue;
        edge[j] = 1;
        const double dx = bInX ? 0.0 : std::min(std::fabs(x - xlo), std::fabs(x - xhi2));
        const double dy = bInY ? 0.0 : std::min(std::fabs(y - ylo), std::fabs(y - yhi2));
        // The larger axis distance counts, not the diagonal: 4 in x and 12 in y give 12.
        edgeDistance[j] = std::max(dx, dy);
    }
    const double taperStart = bUnit3 ? 15.0 : 5.0, cutOff = bUnit3 ? 20.0 : 10.0;

    // These extremes span all images. Floor entries stay out of the minimum, so it remains 1e6
    // when nothing exceeds the floor, and the scaling pass then sends every entry to the floor.
    float weightMax = 0.0f, weightMin = 1e6f;
    for (size_t i = 0; i < M; ++i) {
        const QTOMWeightImage& img = in.images[i];
        // The lower of the two limits applies, and only to images flagged as saturated: a maximum
        // of 60000 with a cut of 0.05 gives 57000 unless saturationLevel is lower.
        const float limitFL = fl[i].max * (1.0f - p.saturationCut) < in.saturationLevel
            ? fl[i].max * (1.0f - p.saturationCut)
            : in.saturationLevel;
        // Count at which the weight stops growing in the branch without normalised input.
        const float stopFL = fl[i].range * p.stop + fl[i].minCount;
        const float limitTR = bUnit3 ? tr[i].max * (1.0f - p.saturationCut) : 0.0f;
        const float stopTR = bUnit3 ? tr[i].range * p.stop + tr[i].minCount : 0.0f;
        for (size_t j = 0; j < N; ++j) {
            float wFL = FL[i][j];
            float wTR = bUnit3 ? (*in.tr)[i][j] : 0.0f;
            const float fTR = bUnit3 ? (*in.tr)[i][j] : 0.0f;
            const float fNTF = bUnit3 ? (*in.ntf)[i][j] : 0.0f;
            const float trTop = bUnit3 && tr[i].max > 0.0f ? fTR / tr[i].max : 0.0f;
            const float ntfTop = bUnit3 && ntf[i].max > 0.0f ? fNTF / ntf[i].max : 0.0f;
            float weight = floorW;
            // The normalised branch maps counts to a 0 to 1 scale and ramps between start and
            // stop; the other builds weights from the counts themselves.
            if (p.normalisedInput) {
                if ((bUnit3 && wTR <= tr[i].minCount) || wFL <= fl[i].minCount)
                    continue;
                if ((bUnit3 && img.transmissionSaturated && wTR > limitTR)
                    || (img.luminescentSaturated && wFL > limitFL))
                    continue;
                // An image whose counts are all equal has no range to normalise by.
                const float nFL = fl[i].range > 0.0f ? (wFL - fl[i].min) / fl[i].range : 1.0f;
                float c = nFL;
                if (bUnit3) {
                    const float nTR = tr[i].range > 0.0f ? (wTR - tr[i].min) / tr[i].range : 1.0f;
                    c = (nTR + nFL) / 2.0f;
                    // Setting c to start makes the ramp below return the floor. This happens where
                    // NTF or transmission is near its maximum while a normalised count is still
                    // below stop.
                    if (ntfTop > level && (nTR < p.stop || nFL < p.stop))
                        c = p.start;
                    if (trTop > level && nFL < p.stop)
                        c = p.start;
                    if (edge[j] && trTop > level)
                        c = p.start;
                }
                // The taper acts on c before the ramp, so a moderate reduction can already bring
                // an entry down to the floor.
                if (edge[j]) {
                    const double d = edgeDistance[j];
                    if (d > cutOff)
                        c = p.start;
                    else if (d >= taperStart)
                        c = float(double(c) * qtomEdgeTaper(d, taperStart, cutOff));
                }
                // With start 0.1 and stop 0.9, c = 0.7 gives 0.6 / 0.8 = 0.75.
                if (c <= p.start)
                    weight = floorW;
                else if (c >= p.stop)
                    weight = 1.0f;
                else
                    weight = float((1.0 - 1e-16) * double(c - p.start) / double(p.stop - p.start) + 1e-16);
            } else {
                // Saturation has to be tested on the raw counts, before the lines below replace
                // them with clamped values.
                if ((bUnit3 && img.transmissionSaturated && wTR > limitTR) || (img.luminescentSaturated && wFL > limitFL))
                    continue;
                // Weak counts become tiny instead of zero, which keeps the reciprocals finite and
                // yields a raw weight of about 1e-8.
                if (bUnit3 && wTR <= tr[i].minCount)
                    wTR = 1e-16f;
                if (wFL <= fl[i].minCount)
                    wFL = 1e-16f;
                if (wFL >= stopFL)
                    wFL = stopFL;
                if (bUnit3 && wTR >= stopTR)
                    wTR = stopTR;
                if (bUnit3) {
                    // The smaller count dominates: 400 and 100 give 1 / sqrt(0.0025 + 0.01) =
                    // 8.94, below the 10 that 100 alone would give.
                    weight = float(1.0 / std::sqrt(1.0 / double(wTR) + 1.0 / double(wFL)));
                    if (ntfTop > level && (wTR < stopTR || wFL < stopFL))
                        weight = floorW;
                    if (trTop > level && wFL < stopFL)
                        weight = floorW;
                    if (edge[j] && trTop > level && ntfTop < p.stop)
                        weight = floorW;
                } else {
                    // This equals the square root of the clamped count.
                    weight = float(1.0 / std::sqrt(1.0 / double(wFL)));
                }
                if (edge[j] && weight != floorW) {
                    const double d = edgeDistance[j];
                    if (d > cutOff)
                        weight = floorW;
                    else if (d >= taperStart)
                        weight = float(double(weight) * qtomEdgeTaper(d, taperStart, cutOff));
                    // The taper can push a weight below the floor, so it is raised back; the
                    // negated test also catches NaN.
                    if (!(weight > floorW))
                        weight = floorW;
                }
            }
            W[i][j] = weight;
            if (weight > weightMax)
                weightMax = weight;
            if (weight < weightMin && weight > floorW)
                weightMin = weight;
        }
    }

    // Scaling: the smallest weight above the floor, and every weight at or below it, ends at the
    // floor; all-equal weights have no span and keep the weight 1.
    for (size_t i = 0; i < M; ++i) {
        float lo = weightMin, hi = weightMax;
        // Per-image scaling takes its span from the whole row, floor entries included, but the
        // cut-off below still uses the minimum over all images.
        if (p.scalePerImage && N > 0) {
            lo = W[i][0];
            hi = W[i][0];
            for (float w : W[i]) {
                lo = std::min(lo, w);
                hi = std::max(hi, w);
            }
        }
        const float span = hi - lo;
        for (size_t j = 0; j < N; ++j) {
            float& w = W[i][j];
            if (!(w > weightMin)) {
                w = floorW;
                continue;
            }
            // With lo = 2 and hi = 10, a weight of 6 becomes 0.5.
            w = span > 0.0f ? float(double(w - lo) / double(span)) : 1.0f;
            if (!(w > floorW))
                w = floorW;
        }
    }

    for (size_t i = 0; i < M; ++i) {
        // An image whose NTF maximum and max-to-min ratio lie in these bounds gets the weight 1 at
        // every vertex, including those set to the floor earlier.
        const bool bOverride = bUnit3 && ntf[i].max > 0.2f && ntf[i].max < 0.35f && ntf[i].min > 0.0f
            && ntf[i].max / ntf[i].min < 15000.0f;
        for (size_t j = 0; j < N; ++j) {
            float& w = W[i][j];
            if (bOverride)
                w = 1.0f;
            else if (w > floorW)
                w = w + (1.0f - w) * p.minimumWeight;
        }
    }
    // The output is replaced only here, so a failed check leaves the caller's weights as they
    // were.
    weights = std::move(W);
    return true;
}
