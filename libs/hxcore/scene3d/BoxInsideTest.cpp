#include "hxcore/scene3d/BoxInsideTest_p.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scene3d {

namespace {

bool nearlyEqual(const Vec3f& a, const Vec3f& b, double dTolerance)
{
    return (a - b).length() <= dTolerance;
}

} // namespace

CBoxInsideTest::CBoxInsideTest(const Vec3f* pCorners, bool bWithExtent)
    : m_bWithExtent(bWithExtent)
{
    for (int i = 0; i < 8; ++i)
        m_aCorners[i] = pCorners[i];
    m_oMin = m_oMax = pCorners[0];
    for (int i = 1; i < 8; ++i) {
        m_oMin = Vec3f(std::min(m_oMin.x, pCorners[i].x), std::min(m_oMin.y, pCorners[i].y),
                       std::min(m_oMin.z, pCorners[i].z));
        m_oMax = Vec3f(std::max(m_oMax.x, pCorners[i].x), std::max(m_oMax.y, pCorners[i].y),
                       std::max(m_oMax.z, pCorners[i].z));
    }
    const Vec3f& c0 = pCorners[0];
    const Vec3f e1 = pCorners[1] - c0;
    const Vec3f e3 = pCorners[3] - c0;
    const Vec3f e4 = pCorners[4] - c0;
    const double dEdges = std::max({e1.length(), e3.length(), e4.length()});
    m_dExtentMargin = 1e-9 * dEdges + 1e-12 * (std::fabs(m_oMin.x) + std::fabs(m_oMin.y) + std::fabs(m_oMin.z)
                                               + std::fabs(m_oMax.x) + std::fabs(m_oMax.y) + std::fabs(m_oMax.z));
    // The faces the angle-sum test uses must be parallelograms spanned from c0 (up to the
    // rounding of the transformed corners).
    const double dTolerance = 1e-9 * dEdges + 1e-12 * c0.length();
    if (!nearlyEqual(pCorners[2], c0 + e1 + e3, dTolerance) || !nearlyEqual(pCorners[5], c0 + e1 + e4, dTolerance)
        || !nearlyEqual(pCorners[7], c0 + e3 + e4, dTolerance))
        return;
    const Vec3f aFaces[3][2] = {{e1, e4}, {e1, e3}, {e3, e4}};
    for (int f = 0; f < 3; ++f) {
        const Vec3f& u = aFaces[f][0];
        const Vec3f& v = aFaces[f][1];
        const double uu = u * u;
        const double vv = v * v;
        const double uv = u * v;
        const double dDet = uu * vv - uv * uv;
        if (uu <= 0.0 || vv <= 0.0 || dDet <= 1e-12 * uu * vv)
            return;
        // The projection onto the face plane keeps the products with u and v, so the face
        // coordinates of q - c0 = s u + t v come from the 2 x 2 Gram system.
        m_aAlpha[2 * f] = (u * vv - v * uv) * (1.0 / dDet);
        m_aAlpha[2 * f + 1] = (v * uu - u * uv) * (1.0 / dDet);
        // Border band, in face coordinates, where the angle-sum test's tolerances (1e-7 on the
        // sum, 1e-7 on the product of distances at a vertex) or its rounding could differ from
        // the exact answer; ten times wider than needed, still far below a voxel.
        const double dSin = std::sqrt(dDet / (uu * vv));
        const double dShort = std::sqrt(std::min(uu, vv));
        const double dMargin = (1e-6 + 1e-6 / (dShort * dShort)) / dSin;
        m_aMargin[2 * f] = dMargin;
        m_aMargin[2 * f + 1] = dMargin;
    }
    m_bParallelepiped = true;
}

CBoxInsideTest::Answer CBoxInsideTest::quickAnswer(const Vec3f& p) const
{
    bool bSure = true;
    if (m_bWithExtent) {
        const double aP[3] = {p.x, p.y, p.z};
        const double aMin[3] = {m_oMin.x, m_oMin.y, m_oMin.z};
        const double aMax[3] = {m_oMax.x, m_oMax.y, m_oMax.z};
        for (int i = 0; i < 3; ++i) {
            if (aP[i] < aMin[i] || aP[i] > aMax[i])
                return Answer::Outside;
            if (aP[i] < aMin[i] + m_dExtentMargin || aP[i] > aMax[i] - m_dExtentMargin)
                bSure = false;
        }
    }
    if (!m_bParallelepiped)
        return Answer::Unsure;
    const Vec3f r = p - m_aCorners[0];
    for (int i = 0; i < 6; ++i) {
        const double s = m_aAlpha[i] * r;
        if (s < -m_aMargin[i] || s > 1.0 + m_aMargin[i])
            return Answer::Outside;
        if (s < m_aMargin[i] || s > 1.0 - m_aMargin[i])
            bSure = false;
    }
    return bSure ? Answer::Inside : Answer::Unsure;
}

bool CBoxInsideTest::contains(const Vec3f& p) const
{
    switch (quickAnswer(p)) {
    case Answer::Inside:
        return true;
    case Answer::Outside:
        return false;
    case Answer::Unsure:
        break;
    }
    return pointInside3DVolumeBoundingBox(p, m_aCorners);
}

void CBoxInsideTest::rowRanges(const Vec3f& p0, const Vec3f& d, int n, int& nCandFirst, int& nCandLast,
                               int& nSureFirst, int& nSureLast) const
{
    // Each condition lo <= a + b x <= hi cuts the row to an interval of x, once widened by its
    // margin (candidates) and once narrowed (sure).
    double dCand0 = 0.0, dCand1 = n - 1;
    double dSure0 = 0.0, dSure1 = n - 1;
    bool bSurePossible = m_bParallelepiped;
    auto apply = [&](double a, double b, double lo, double hi, double margin) {
        if (b == 0.0) {
            if (a < lo - margin || a > hi + margin)
                dCand1 = -1.0;
            if (a < lo + margin || a > hi - margin)
                dSure1 = -1.0;
            return;
        }
        double x0 = (lo - margin - a) / b, x1 = (hi + margin - a) / b;
        if (x0 > x1)
            std::swap(x0, x1);
        dCand0 = std::max(dCand0, x0);
        dCand1 = std::min(dCand1, x1);
        double y0 = (lo + margin - a) / b, y1 = (hi - margin - a) / b;
        if (y0 > y1)
            std::swap(y0, y1);
        dSure0 = std::max(dSure0, y0);
        dSure1 = std::min(dSure1, y1);
    };
    if (m_bWithExtent) {
        apply(p0.x, d.x, m_oMin.x, m_oMax.x, m_dExtentMargin);
        apply(p0.y, d.y, m_oMin.y, m_oMax.y, m_dExtentMargin);
        apply(p0.z, d.z, m_oMin.z, m_oMax.z, m_dExtentMargin);
    }
    if (m_bParallelepiped) {
        const Vec3f r0 = p0 - m_aCorners[0];
        for (int i = 0; i < 6; ++i)
            apply(m_aAlpha[i] * r0, m_aAlpha[i] * d, 0.0, 1.0, m_aMargin[i]);
    }
    // Rounding of the interval ends is far inside the margins; one more index on each side of
    // the candidates and one less for the sure range keeps both on the safe side.
    auto clampIndex = [n](double x) { return std::clamp(x, -1.0, static_cast<double>(n)); };
    if (dCand1 < dCand0) {
        nCandFirst = 0;
        nCandLast = -1;
    } else {
        nCandFirst = std::max(0, static_cast<int>(std::floor(clampIndex(dCand0))) - 1);
        nCandLast = std::min(n - 1, static_cast<int>(std::ceil(clampIndex(dCand1))) + 1);
    }
    if (!bSurePossible || dSure1 < dSure0 || dCand1 < dCand0) {
        nSureFirst = 0;
        nSureLast = -1;
    } else {
        nSureFirst = std::max(nCandFirst, static_cast<int>(std::ceil(clampIndex(dSure0))) + 1);
        nSureLast = std::min(nCandLast, static_cast<int>(std::floor(clampIndex(dSure1))) - 1);
    }
}

} // namespace scene3d
