/*
 * Turns a box, a palette or a data range into the plain numbers a flat view of a volume is drawn
 * from: a cut polygon, crop and clip planes, slab quads, table entries. Nothing is kept between
 * calls, so each result depends on the arguments alone. For a slab, axisIndex gives the index that
 * slabQuads and slabClipPlanes take, and slabQuadCount gives the number of quads. The index -1 may
 * be passed on: it yields no quads and planes that cut nothing away.
 */
#include "rendering/VolumeSliceGeometry.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hximage/CILPalette.h"

#include <algorithm>
#include <cmath>

namespace volumeslice {

bool slicePolygon(const std::array<CVector, 8>& corners, const double minimum[3], const double maximum[3],
                  const double plane[4], std::array<CVector, 6>& polygon)
{
    // The plane vector is centred on the box so that the farthest corner and the cut agree with
    // the volume pass.
    const double h = -((maximum[0] * plane[0] + maximum[1] * plane[1] + maximum[2] * plane[2]) +
                       (minimum[0] * plane[0] + minimum[1] * plane[1] + minimum[2] * plane[2])) /
                     2.0;
    // With w = 1 in each corner, corner · p is the corner's signed distance from the box centre
    // along the plane vector, scaled by that vector's length.
    CVector p;
    p.x = plane[0], p.y = plane[1], p.z = plane[2], p.w = h;
    double dmin = 0, dmax = 0;
    const int f = volumegeometry::farthestCorner(corners, p, dmin, dmax);
    // The plane's offset moves into the same centred measure. For a box from 0 to 10 in x and the
    // plane x = 4, h is -5 and delta is -1; the edge from x = 0 to 10 then has start · p = -5 and
    // q = 10, so it is cut at (-1 + 5) / 10 = 0.4.
    const double delta = plane[3] + h;
    CVector start[12], dir[12];
    float lambda[12];
    bool cut[12];
    for (int j = 0; j < 12; ++j) {
        // The farthest corner f selects the order in which the twelve edges are visited;
        // cutPolygon receives its arrays in that order.
        const int e = volumegeometry::kEdgeList[f][j];
        start[j] = corners[size_t(volumegeometry::kEdges[e][0])];
        dir[j] = corners[size_t(volumegeometry::kEdges[e][1])] - start[j];
        const double q = dir[j].dot(p);
        // An edge parallel to the plane has no single cut point, so it gets the marker -1 instead
        // of a division by zero.
        lambda[j] = q == 0.0 ? -1.0f : float((delta - start[j].dot(p)) / q);
        if (lambda[j] > 1.0f || lambda[j] < 0.0f)
            lambda[j] = -1.0f;
        cut[j] = lambda[j] >= 0.0f && lambda[j] <= 1.0f;
    }
    return volumegeometry::cutPolygon(start, dir, lambda, cut, polygon);
}

void cropPlaneEquations(const double minimum[3], const double maximum[3], const float offsets[8][3],
                        double planes[6][4])
{
    static const int kX[8] = {0, 1, 1, 0, 0, 1, 1, 0};
    static const int kY[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    static const int kZ[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const Vec3f centre((minimum[0] + maximum[0]) / 2.0, (minimum[1] + maximum[1]) / 2.0,
                       (minimum[2] + maximum[2]) / 2.0);
    Vec3f b[8];
    for (int k = 0; k < 8; ++k) {
        const Vec3f corner(kX[k] ? maximum[0] : minimum[0], kY[k] ? maximum[1] : minimum[1],
                           kZ[k] ? maximum[2] : minimum[2]);
        const Vec3f d = corner - centre;
        // Offsets are fractions of the half extent. In a box from 0 to 10, an x offset of -0.2
        // moves the maximum corner to 10 - 0.2 · 5 = 9; in z it takes +0.2 to do the same.
        b[k] = Vec3f(corner.x + double(offsets[k][0]) * d.x, corner.y + double(offsets[k][1]) * d.y,
                     corner.z - double(offsets[k][2]) * d.z);
    }
    // Three corners fix each plane, so the offset of a face's fourth corner has no effect on it:
    // the z maximum plane never reads corner 7. Plane order and point order both belong to the
    // result.
    static const int kPoints[6][3] = {{6, 5, 4}, {0, 1, 2}, {0, 3, 7}, {2, 1, 5}, {5, 1, 0}, {7, 3, 2}};
    for (int i = 0; i < 6; ++i)
        obtainEquationVariablesForPlane(b[kPoints[i][0]], b[kPoints[i][1]], b[kPoints[i][2]], planes[i][0],
                                        planes[i][1], planes[i][2], planes[i][3]);
}

int axisIndex(int nAxis)
{
    switch (nAxis) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

int slabQuadCount(double dLow, double dHigh, double dDelta)
{
    // Written as a negated comparison so that a NaN spacing also gives 0.
    if (!(dDelta > 0))
        return 0;
    // Both ends count: from 0 to 9 with spacing 3 gives 4. The absolute value lets the bounds come
    // in either order.
    return int(std::floor(std::fabs(dHigh - dLow) / dDelta + 1));
}

std::vector<SSlabQuad> slabQuads(int nIndex, const double minimum[3], const double maximum[3], const int signs[3],
                                 int nCount)
{
    std::vector<SSlabQuad> quads;
    if (nIndex < 0 || nIndex > 2 || nCount <= 0)
        return quads;
    // The two in-plane axes, in the order of the vertex table (y before z, x before z, x before y).
    const int u = nIndex == 0 ? 1 : 0;
    const int v = nIndex == 2 ? 1 : 2;
    // Only the magnitudes of the bounds are used, which takes the box to reach across the origin.
    // For -5 to 5, sign 1 gives low -5 and high 5, and sign -1 swaps them, mirroring the axis.
    const double low[3] = {-signs[0] * std::fabs(minimum[0]), -signs[1] * std::fabs(minimum[1]),
                           -signs[2] * std::fabs(minimum[2])};
    const double high[3] = {signs[0] * std::fabs(maximum[0]), signs[1] * std::fabs(maximum[1]),
                            signs[2] * std::fabs(maximum[2])};
    const float fStep = float(maximum[nIndex] - minimum[nIndex]) / float(nCount);
    // The corners run around the rectangle; another order could make the quad cross itself.
    static const int kU[4] = {0, 0, 1, 1};
    static const int kV[4] = {0, 1, 1, 0};
    quads.reserve(size_t(nCount));
    for (int i = nCount - 1; i >= 0; --i) {
        SSlabQuad q;
        // For -5 to 5 and four quads the step is 2.5, so i = 3 lies at 2.5 with texture 0.75 and i
        // = 0 at -5 with texture 0. No quad lies on the maximum itself.
        const double a = signs[nIndex] * double(fStep * float(i) - float(std::fabs(minimum[nIndex])));
        for (int k = 0; k < 4; ++k) {
            q.position[k][nIndex] = a;
            q.position[k][u] = kU[k] ? high[u] : low[u];
            q.position[k][v] = kV[k] ? high[v] : low[v];
            q.texture[k][nIndex] = double(i) / double(nCount);
            q.texture[k][u] = kU[k];
            q.texture[k][v] = kV[k];
        }
        quads.push_back(q);
    }
    return quads;
}

void slabClipPlanes(int nIndex, double dLow, double dHigh, double planes[2][4])
{
    // An all-zero plane evaluates to 0 everywhere, which meets the ≥ 0 test, so a bad index clips
    // nothing.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
            planes[i][k] = 0.0;
    if (nIndex < 0 || nIndex > 2)
        return;
    // Kept where both are ≥ 0: for 2 to 5, the coordinate 3 gives 1 and 2, while 6 gives 4 and -1
    // and is cut off.
    planes[0][nIndex] = 1.0;
    planes[0][3] = -dLow;
    planes[1][nIndex] = -1.0;
    planes[1][3] = dHigh;
}

bool sliceTableFromPalette(const CILPalette& palette, unsigned char table[1024])
{
    const int n = palette.getColorCount();
    const IL_PALRGB* pEntries = palette.getColorEntries();
    if (n <= 0 || !pEntries)
        return false;
    auto clampByte = [](double d) { return static_cast<unsigned char>(std::clamp(int(d), 0, 255)); };
    for (int k = 0; k < 256; ++k) {
        unsigned char* out = table + 4 * k;
        if (n > 256) {
            // Spreads the 256 entries over the palette's values: with n = 1024, k = 128 asks for
            // value 514.
            const double v = std::floor(double(k) * n / 255.0 + 0.5);
            double r = 0, g = 0, b = 0, a = 0;
            palette.GetRGBForImageValue(v, r, g, b, a);
            out[0] = clampByte(r), out[1] = clampByte(g), out[2] = clampByte(b), out[3] = clampByte(a);
            continue;
        }
        // With 16 colours, k from 15 up repeats entry 15; reversed, k from 0 to 240 holds entry 15
        // and k = 255 reaches entry 0.
        const int index = palette.reversed() ? std::min(255 - k, n - 1) : std::min(k, n - 1);
        // The bytes are copied without reordering, so the first four bytes of a palette entry must
        // already be in the table's channel order.
        const unsigned char* in = reinterpret_cast<const unsigned char*>(pEntries + index);
        std::copy(in, in + 4, out);
    }
    return true;
}

float colorBarFraction(float fValue, float fDataMin, float fDataMax)
{
    // The data range as the palette's slice scale holds it: in whole counts, as far as an int does.
    const int m = C3DVolumeData::wholeCounts(fDataMin);
    const int M = C3DVolumeData::wholeCounts(fDataMax);
    // Subtracted as doubles because the span of two ints can exceed int. The result is not
    // clamped: over 100 to 300, 150 gives 0.25 and 50 gives -0.25.
    const float fWidth = M == m ? 1.0f : float(double(M) - double(m));
    return (fValue - float(m)) / fWidth;
}

} // namespace volumeslice
