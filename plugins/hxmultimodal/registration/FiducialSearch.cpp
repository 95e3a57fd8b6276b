/*
 * Locates a wedge-shaped gap in a voxel volume and computes the matrix and crop box that follow
 * from it. search() goes through bands of rows and, in each, through the planes from 0 upwards;
 * planeTest() looks for both walls in sampled rows and fits a line to each. The first plane that
 * passes is moved by refinePlane(), and its wall lines give the gap width and the turn that
 * placement() uses. The order of bands and planes therefore decides the result when several planes
 * would pass. All work is done on the caller's voxels, which are only read.
 */
#include "registration/FiducialSearch.h"

#include "vtnt/vtnt_window_mean.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace fiducial {

namespace {

constexpr double kWedgeAngle = 0.1856;
constexpr double kWedgeTolerance = 0.015;
// Cosine and tangent of half the wedge angle, 0.0928 rad. They are written out as numbers, so a
// change of kWedgeAngle must be carried over to both.
constexpr double kHalfAngleCosine = 0.9956971693802754;
constexpr double kHalfAngleTangent = 0.09306731;
constexpr double kMinCorrelation = 0.95;
constexpr double kMinDeviation = 1e-10;
constexpr float kEdgeFactor = 4.0f;
constexpr int kSmoothingWindow = 5;
constexpr int kMinEdgeRows = 5;
constexpr double kRefineBelow = 1.5; // mm
constexpr double kWallOffset = 2.0;  // mm

// Fractions of the rows along y, tried in this order: everything, the middle half, then the four
// quarters. With 512 rows the second band covers rows 128 to 383. A narrow band can still succeed
// where the wedge shows in too few rows of the whole.
const double kRanges[][2] = {{0.0, 1.0}, {0.25, 0.75}, {0.0, 0.25}, {0.25, 0.5}, {0.5, 0.75}, {0.75, 1.0}};

/// The first run of at least two values above the edge level (four times the mean of the
/// positive values, which must reach it at all): its start and the centre between its
/// half-maximum crossings. False when the values hold no such run.
bool findEdge(const std::vector<float>& d, int& nStart, float& fCentre)
{
    int nFirst = -1;
    double dSum = 0;
    int nPositive = 0;
    float fMax = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        if (d[i] > 0) {
            if (nFirst < 0)
                nFirst = int(i);
            dSum += d[i];
            ++nPositive;
            fMax = std::max(fMax, d[i]);
        }
    }
    if (nPositive == 0)
        return false;
    // Ten values of 1 followed by two of 30 have a mean of 70 / 12 = 5.83, so the level is 23.3.
    // The run is then elements 10 and 11: nStart becomes 10 and fCentre 0.5, counted from the
    // start of the run.
    const float fLevel = kEdgeFactor * float(dSum / nPositive);
    if (fLevel > fMax)
        return false;
    for (size_t i = size_t(nFirst); i < d.size();) {
        if (d[i] <= fLevel) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < d.size() && d[e] > fLevel)
            ++e;
        if (e - i >= 2) {
            nStart = int(i);
            fCentre = findFWHMcenter(std::vector<float>(d.begin() + long(i), d.begin() + long(e)));
            return true;
        }
        i = e;
    }
    return false;
}

struct SLine {
    double m = 0, b = 0, theta = 0;
};

/// The straight line y = m·x + b through the points; false when the points spread along only one
/// axis or do not lie close to a line.
bool fitLine(const std::vector<double>& x, const std::vector<double>& y, SLine& line)
{
    const size_t n = x.size();
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i)
        mx += x[i], my += y[i];
    mx /= double(n);
    my /= double(n);
    double sxx = 0, syy = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    // Besides refusing walls exactly along an axis, this keeps the divisions by sxx and syy below
    // away from zero. The caller must pass at least one point.
    if (sxx < kMinDeviation || syy < kMinDeviation)
        return false;
    if (std::fabs(sxy / std::sqrt(sxx) / std::sqrt(syy)) < kMinCorrelation)
        return false;
    line.m = sxy / sxx;
    line.theta = std::atan(line.m);
    line.b = my - line.m * mx;
    return true;
}

// There is no bounds check, so callers keep x, y and z inside the volume. The index is computed in
// size_t because the product of the three sizes can exceed an int.
inline unsigned char voxel(const SVolume& v, int x, int y, int z)
{
    return v.pVoxels[(size_t(z) * size_t(v.ny) + size_t(y)) * size_t(v.nx) + size_t(x)];
}

matrix translation(double x, double y, double z)
{
    matrix t;
    t(0, 3) = x;
    t(1, 3) = y;
    t(2, 3) = z;
    return t;
}

/// Both walls of plane \a z from the sampled rows; false when they are not found as the wedge.
bool planeTest(const SVolume& v, int z, int y0, int nStep, int nRows, SLine& w1, SLine& w2)
{
    std::vector<double> ys, e1s, e2s;
    std::vector<float> p(size_t(v.nx));
    for (int j = 0; j < nRows; ++j) {
        const int y = y0 + j * nStep;
        if (y >= v.ny)
            break;
        // a becomes the number of columns up to and including the first non-zero one, or stays 0
        // for an empty row. The same margin is cut off at both ends: with nx = 512 and a = 10
        // there are 485 differences, taken between columns 13 and 498.
        int a = 0;
        for (int x = 0; x < v.nx; ++x) {
            p[size_t(x)] = float(voxel(v, x, y, z));
            if (a == 0 && p[size_t(x)] != 0.0f)
                a = x + 1;
        }
        const std::vector<float> s = VTNT::smooth(p, kSmoothingWindow);
        const int nCount = v.nx - 2 * a - 7;
        if (nCount < 2)
            continue;
        std::vector<float> d(static_cast<size_t>(nCount));
        // A difference is positive where the row gets darker with growing x, so the first edge
        // found is the left wall, where the dark gap begins.
        for (int i = 0; i < nCount; ++i)
            d[size_t(i)] = s[size_t(a + 3 + i)] - s[size_t(a + 4 + i)];
        int nStart = 0;
        float fCentre = 0;
        if (!findEdge(d, nStart, fCentre))
            continue;
        const int E1 = int(float(nStart) + fCentre);
        if (E1 < 0 || E1 >= nCount)
            continue;
        // The right wall is a rise in brightness. Negating the differences lets findEdge() look
        // for it too, and starting at E1 makes it search only from the first wall on, so nStart2
        // counts from E1.
        std::vector<float> rising(d.begin() + E1, d.end());
        for (float& f : rising)
            f = -f;
        int nStart2 = 0;
        float fCentre2 = 0;
        if (!findEdge(rising, nStart2, fCentre2))
            continue;
        const int E2 = int(float(E1) + float(nStart2) + fCentre2);
        ys.push_back(y);
        // a + 3 turns an index of the differences back into a voxel column.
        e1s.push_back(E1 + a + 3);
        e2s.push_back(E2 + a + 3);
    }
    const int n = int(ys.size());
    // At least five rows, and no fewer than half of those planned, must show both walls: of 25
    // sampled rows 12 are too few and 13 are enough.
    if (n < kMinEdgeRows || 2 * n < nRows)
        return false;
    if (!fitLine(e1s, ys, w1) || !fitLine(e2s, ys, w2))
        return false;
    // Both walls run nearly along y, so each angle is close to a right angle and what the two lack
    // to π is the opening between them. With 1.478 rad each it is 3.1416 − 2.956 = 0.1856, an
    // exact match.
    return std::fabs(M_PI - std::fabs(w1.theta) - std::fabs(w2.theta) - kWedgeAngle) <= kWedgeTolerance;
}

/// The plane moved onto the carrier's surface: the strongest fall of the columns just outside
/// the walls, from a third of the slab above the plane down to the slab below it.
int refinePlane(const SVolume& v, int z, float cy, int h, int nStep, const SLine& w1, const SLine& w2)
{
    // Both distances become whole voxels: sizes of 0.25 mm give 6 planes and 8 columns.
    const int nSlab = int(kRefineBelow / v.vz);
    const float d2 = float(int(kWallOffset / v.vx));
    std::vector<std::pair<int, int>> points;
    for (int t = 0; t <= 2 * h; ++t) {
        const int yt = int(cy + float(h * nStep) - float(t * nStep));
        if (yt < 0 || yt >= v.ny)
            continue;
        // The wall's column at row yt, moved outwards by d2: left of the first wall, right of the
        // second. The slopes cannot be zero, since fitLine() demands a strong correlation.
        const int xA = int((yt - w1.b) / w1.m - d2);
        const int xB = int((yt - w2.b) / w2.m + d2);
        if (xA >= 0 && xA < v.nx)
            points.emplace_back(xA, yt);
        if (xB >= 0 && xB < v.nx)
            points.emplace_back(xB, yt);
    }
    if (points.size() < 4)
        return z;
    // With z = 30 and a slab of 6 planes the columns are followed from plane 32 down towards 24;
    // both ends are kept inside the volume.
    const int top = int(std::min(float(v.nz - 1), float(nSlab) / 3.0f + float(z)));
    const int bottom = std::max(0, z - nSlab);
    long nSum = 0;
    for (const auto& [x, y] : points) {
        int g = 0;
        int nBest = 0;
        for (int i = 0; i + 1 < top - bottom; ++i) {
            const int diff = int(voxel(v, x, y, top - i)) - int(voxel(v, x, y, top - i - 1));
            if (i == 0 || diff > nBest) {
                nBest = diff;
                g = i;
            }
        }
        // A strongest step at or below the plane counts as 0, so the plane can only move up or
        // stay. With top two planes above z, g = 0 adds 2 and g = 1 adds 1; the mean is cut to a
        // whole plane.
        nSum += std::max(0, top - z - g);
    }
    return z + int(nSum / long(points.size()));
}

} // namespace

// For 1, 5, 8, 6, 2 half the maximum is 4: s stops at 1, e at 4, and the centre is 2.5. A peak
// that reaches the end of the values has its second crossing set to the last element.
float findFWHMcenter(const std::vector<float>& v)
{
    const size_t n = v.size();
    if (n == 0)
        return -0.5f;
    const float fHalf = 0.5f * *std::max_element(v.begin(), v.end());
    size_t s = 0;
    while (s < n && v[s] < fHalf)
        ++s;
    size_t e = s;
    while (e < n && v[e] > fHalf)
        ++e;
    if (e >= n)
        e = n - 1;
    return float(s + e) * 0.5f;
}

SCarrierDimensions carrierDimensions(const QString& strFiducial, const QString& strCarrier)
{
    SCarrierDimensions dims;
    // Values are appended as they are read, but the fields are set only after the whole list has
    // passed, so a list that breaks off half-way changes no default. The finite check is needed
    // because toFloat() accepts "inf" and "nan".
    const auto numbers = [](const QString& strValue, int nNeeded, std::vector<float>& values) {
        const QStringList parts = strValue.split(QLatin1Char(','));
        if (strValue.isEmpty() || parts.size() < nNeeded)
            return false;
        for (int i = 0; i < nNeeded; ++i) {
            bool bOk = false;
            const float f = parts[i].trimmed().toFloat(&bOk);
            if (!bOk || !std::isfinite(f))
                return false;
            values.push_back(f);
        }
        return true;
    };
    std::vector<float> f, c;
    if (numbers(strFiducial, 3, f)) {
        dims.F0 = f[0];
        dims.F1 = f[1];
    }
    if (numbers(strCarrier, 4, c)) {
        dims.C0 = c[0];
        dims.C2 = c[2];
        dims.C3 = c[3];
    }
    return dims;
}

matrix placement(const SVolume& v, const SCarrierDimensions& dims, double x1, float fGap, double dAlpha, int z)
{
    const float cy = float(v.ny / 2);
    // The wall's distance from the volume's centre in mm: column 300 of 512 with 0.2 mm voxels
    // gives 60 − 51.2 = 8.8.
    const double tx = x1 * v.vx - v.nx * v.vx / 2;
    const double ty = cy * v.vy - v.ny * v.vy / 2;
    const float zf = float(z * v.vz - v.nz * v.vz / 2);
    // The gap widens along the wedge by twice the half-angle tangent per mm. A gap 1 mm wider than
    // F0 therefore gives 0.5 / 0.0931 = 5.37 mm along y to where the gap is F0.
    const double dy = (fGap - dims.F0) * 0.5 / kHalfAngleTangent;
    matrix r;
    r(0, 0) = r(1, 1) = std::cos(dAlpha);
    r(1, 0) = std::sin(dAlpha);
    r(0, 1) = -std::sin(dAlpha);
    // For a point the rightmost factor acts first: the shift by gap and carrier dimensions, then
    // the turn, then the shift by the wall's position. The factors cannot be exchanged once the
    // angle is not zero.
    return translation(-tx, -ty, -zf) * r * translation(-fGap / 2.0, dy, -(double(dims.C3) + double(dims.F1)));
}

SResult search(const SVolume& v, const SCarrierDimensions& dims, const std::function<void(int, int)>& onRange,
               const std::function<void(int, int)>& onPlane)
{
    SResult result;
    if (!v.pVoxels || v.nx <= 0 || v.ny <= 0 || v.nz <= 0)
        return result;
    const float cy = float(v.ny / 2);
    for (const auto& range : kRanges) {
        const int y0 = int(range[0] * v.ny);
        const int nLen = int((range[1] - range[0]) * v.ny);
        if (nLen <= 0)
            continue;
        if (onRange)
            onRange(y0 + 1, y0 + nLen);
        // The step grows with the band, so about 25 rows are sampled each time: 512 rows give a
        // step of 20, 128 rows a step of 5. Short bands use every row.
        const int nStep = int(std::max(20.0 / (512.0 / nLen), 1.0));
        const int nRows = nLen / nStep;
        const int h = int(0.5f * cy / float(nStep));
        for (int z = 0; z < v.nz; ++z) {
            if (onPlane)
                onPlane(z, v.nz);
            SLine w1, w2;
            if (!planeTest(v, z, y0, nStep, nRows, w1, w2))
                continue;
            const int zRefined = refinePlane(v, z, cy, h, nStep, w1, w2);
            const double x1 = (cy - w1.b) / w1.m, x2 = (cy - w2.b) / w2.m;
            // The width along the row is brought to the wedge's own direction. In an upright wedge
            // the sine of the second wall's angle equals the half-angle cosine, so the two factors
            // cancel and the gap is the row width.
            const float w = float((x2 - x1) * v.vx) / float(kHalfAngleCosine);
            const float wGap = float(w * std::sin(std::fabs(w2.theta)));
            // Half the difference of the wall angles is the turn of the wedge: 1.498 and 1.458 rad
            // give 0.02, equal angles give 0.
            const double alpha = (std::fabs(w1.theta) - std::fabs(w2.theta)) / 2;
            result.bFound = true;
            result.nPlane = zRefined;
            result.fGapWidth = wGap;
            result.fAngle = float(alpha);
            result.oMatrix = placement(v, dims, x1, wGap, alpha, zRefined);
            const double tx = x1 * v.vx - v.nx * v.vx / 2;
            const float zf = float(zRefined * v.vz - v.nz * v.vz / 2);
            // Half the width of the crop box around the middle of the gap; the default dimensions
            // give 31.115 − 5.58 − 0.5 = 25.035 mm. The box starts C3 + F1 above the surface, 6 mm
            // by default, and is cut to the volume's bounding box.
            const double K = dims.C0 / 2.0 - dims.C2 - 0.5;
            const Vec3f lo(std::max(tx + wGap / 2.0 - K, v.L.x), std::max(-v.ny * v.vy / 2, v.L.y),
                           std::max(double(zf) + dims.C3 + dims.F1, v.L.z));
            const Vec3f hi(std::min(tx + wGap / 2.0 + K, v.U.x), std::min(v.ny * v.vy / 2, v.U.y),
                           std::min(v.nz * v.vz / 2, v.U.z));
            const Vec3f corners[8] = {Vec3f(lo.x, lo.y, lo.z), Vec3f(hi.x, lo.y, lo.z), Vec3f(hi.x, hi.y, lo.z),
                                      Vec3f(lo.x, hi.y, lo.z), Vec3f(lo.x, lo.y, hi.z), Vec3f(hi.x, lo.y, hi.z),
                                      Vec3f(hi.x, hi.y, hi.z), Vec3f(lo.x, hi.y, hi.z)};
            std::copy(corners, corners + 8, result.oCorners);
            return result;
        }
    }
    return result;
}

} // namespace fiducial
