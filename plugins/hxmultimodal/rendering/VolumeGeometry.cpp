/*
 * Cuts a box into a stack of polygons perpendicular to the view, ready for back-to-front blending.
 * The corners from boxCorners go to slicePolygons, which finds the farthest one, takes its row of
 * edges and computes where each plane meets each edge; cutPolygon turns those crossings into six
 * vertices. Corner numbering, kEdges, kEdgeList and the positions used in cutPolygon depend on
 * each other and must change together. The power-of-two helpers at the end stand apart, and
 * nothing here keeps state between calls.
 */
#include "rendering/VolumeGeometry.h"

#include <cmath>
#include <initializer_list>

namespace volumegeometry {

const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                           {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};

// In each row, positions 0, 1, 3, then 4, 5, 7, then 8, 9, 11 form three separate paths from
// corner k to the opposite corner. Positions 2, 6 and 10 are the edges that link one path to
// another.
const int kEdgeList[8][12] = {{0, 1, 5, 6, 4, 8, 11, 9, 3, 7, 2, 10}, {0, 4, 3, 11, 1, 2, 6, 7, 5, 9, 8, 10},
                              {1, 5, 0, 8, 2, 3, 7, 4, 6, 10, 9, 11}, {7, 11, 10, 8, 2, 6, 1, 9, 3, 0, 4, 5},
                              {8, 5, 9, 1, 11, 10, 7, 6, 4, 3, 0, 2}, {9, 6, 10, 2, 8, 11, 4, 7, 5, 0, 1, 3},
                              {9, 8, 5, 4, 6, 1, 2, 0, 10, 7, 11, 3}, {10, 9, 6, 5, 7, 2, 3, 1, 11, 4, 8, 0}};

std::array<CVector, 8> boxCorners(const double minimum[3], const double maximum[3], const int signs[3])
{
    double low[3], high[3];
    for (int a = 0; a < 3; ++a) {
        // Only absolute values count, so the box is taken to straddle the origin. From -2 to 3,
        // sign 1 gives -2 and 3, sign -1 gives 2 and -3.
        low[a] = -signs[a] * std::fabs(minimum[a]);
        high[a] = signs[a] * std::fabs(maximum[a]);
    }
    // Corner bits: x high for 1, 2, 5, 6; y high for 2, 3, 6, 7; z high for 4 to 7.
    static const int kX[8] = {0, 1, 1, 0, 0, 1, 1, 0};
    static const int kY[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    static const int kZ[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    std::array<CVector, 8> corners;
    for (int i = 0; i < 8; ++i) {
        CVector& c = corners[size_t(i)];
        c.x = kX[i] ? high[0] : low[0];
        c.y = kY[i] ? high[1] : low[1];
        c.z = kZ[i] ? high[2] : low[2];
        c.w = 1;
        c.s = kX[i], c.t = kY[i], c.r = kZ[i];
    }
    return corners;
}

CVector viewVector(const double m[16])
{
    CVector t;
    t.x = -m[2], t.y = -m[6], t.z = -m[10], t.w = 0;
    return t;
}

int farthestCorner(const std::array<CVector, 8>& corners, const CVector& view, double& dmin, double& dmax)
{
    int f = 0;
    dmin = dmax = corners[0].dot(view);
    for (int i = 1; i < 8; ++i) {
        const double d = corners[size_t(i)].dot(view);
        if (d < dmin)
            dmin = d;
        if (d > dmax) {
            dmax = d;
            f = i;
        }
    }
    return f;
}

int sliceCount(double dmin, double dmax, double delta)
{
    if (!(delta > 0))
        return 0;
    // The small inset keeps the end planes off the outermost corners, and slicePolygons must use
    // the same start. For 0 to 10 at spacing 2.5 the result is 4: planes near 0, 2.5, 5 and 7.5.
    const double d0 = dmin + 1e-6;
    return int(std::floor(std::fabs((dmax - 1e-6) - d0) / delta + 1));
}

std::vector<std::array<CVector, 6>> slicePolygons(const std::array<CVector, 8>& corners, const CVector& view,
                                                   double delta)
{
    std::vector<std::array<CVector, 6>> polygons;
    double dmin = 0, dmax = 0;
    const int f = farthestCorner(corners, view, dmin, dmax);
    const int n = sliceCount(dmin, dmax, delta);
    if (n <= 0)
        return polygons;
    const double d0 = dmin + 1e-6;
    CVector start[12], dir[12];
    float step[12], lambda0[12];
    for (int j = 0; j < 12; ++j) {
        const int e = kEdgeList[f][j];
        start[j] = corners[size_t(kEdges[e][0])];
        dir[j] = corners[size_t(kEdges[e][1])] - start[j];
        const double q = dir[j].dot(view);
        // The edge runs parallel to the planes within double precision. A constant fraction of -1
        // means it is never cut, and the division by q is avoided.
        if (q + 1.0 == 1.0) {
            step[j] = 0;
            lambda0[j] = -1;
        } else {
            step[j] = float(delta / q);
            lambda0[j] = float((d0 - start[j].dot(view)) / q);
        }
    }
    polygons.reserve(size_t(n));
    for (int i = n - 1; i >= 0; --i) {
        float lambda[12];
        bool cut[12];
        for (int j = 0; j < 12; ++j) {
            lambda[j] = step[j] * float(i) + lambda0[j];
            cut[j] = lambda[j] >= 0.0f && lambda[j] < 1.0f;
        }
        std::array<CVector, 6> p;
        if (cutPolygon(start, dir, lambda, cut, p))
            polygons.push_back(p);
    }
    return polygons;
}

bool cutPolygon(const CVector start[12], const CVector dir[12], const float lambda[12], const bool cut[12],
                std::array<CVector, 6>& p)
{
    auto at = [&](int j) { return start[j] + dir[j] * double(lambda[j]); };
    auto firstCut = [&](std::initializer_list<int> edges, int& out) {
        for (int j : edges) {
            if (cut[j]) {
                out = j;
                return true;
            }
        }
        return false;
    };
    int j = 0;
    if (!firstCut({0, 1, 3}, j))
        return false;
    p[0] = at(j);
    p[1] = cut[2] ? at(2) : p[0];
    // Edge 7 needs no test: every path joins the same two corners, so a plane that crosses the
    // first path also crosses this one. Near the farthest corner only edges 0, 4 and 8 are cut,
    // and the doubled vertices make a triangle.
    p[2] = firstCut({4, 5}, j) ? at(j) : at(7);
    p[3] = cut[6] ? at(6) : p[2];
    p[4] = firstCut({8, 9}, j) ? at(j) : at(11);
    p[5] = cut[10] ? at(10) : p[4];
    return true;
}

unsigned long log2(unsigned long v)
{
    unsigned long n = 0;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

unsigned long pow2(unsigned long n)
{
    return 1ul << n;
}

bool isPow2(unsigned v)
{
    return (v & (v - 1)) == 0;
}

unsigned nextPow2(unsigned v, bool allowEqual)
{
    if (isPow2(v) && allowEqual)
        return v;
    if (v < 2)
        return 2;
    unsigned p = 2;
    // Without the upper limit, p would shift to 0 and the loop would never end. The result
    // therefore stops at 0x80000000; below that, 5 gives 8, and 8 gives 16 unless allowEqual is
    // set.
    while (p <= v && p < 0x80000000u)
        p <<= 1;
    return p;
}

} // namespace volumegeometry
