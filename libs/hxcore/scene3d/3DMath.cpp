#include "hxcore/scene3d/3DMath.h"

#include <algorithm>
#include <cmath>

double Vec3f::length() const
{
    return std::sqrt(length2());
}

matrix::matrix()
{
    loadIdentity();
}

matrix::matrix(const double* pValues)
{
    for (int i = 0; i < 16; ++i)
        m[i] = pValues[i];
}

void matrix::loadIdentity()
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

bool matrix::isIdentity() const
{
    return *this == matrix();
}

bool matrix::operator==(const matrix& b) const
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != b.m[i])
            return false;
    return true;
}

matrix matrix::operator*(const matrix& b) const
{
    matrix r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += (*this)(row, k) * b(k, col);
            r(row, col) = s;
        }
    return r;
}

Vec3f matrix::operator*(const Vec3f& v) const
{
    return Vec3f(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                 m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
}

Vec3f operator*(const Vec3f& v, const matrix& m)
{
    return m * v;
}

double lineDistance(const Vec3f& a, const Vec3f& b)
{
    return (a - b).length();
}

void projectPointOnPlane(const Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c, Vec3f& out)
{
    const Vec3f n = (b - a) ^ (c - a);
    const double nn = n * n;
    if (nn == 0.0)
        return;
    out = p + n * ((n * a - n * p) / nn);
}

bool pointInsidePlane(const Vec3f& p, const Vec3f* pVertices, int nVertices)
{
    constexpr double kTolerance = 1e-7;
    constexpr double kTwoPi = 6.283185307179586;
    if (nVertices <= 0)
        return false;
    double dSum = 0.0;
    for (int i = 0; i < nVertices; ++i) {
        const Vec3f a = pVertices[i] - p;
        const Vec3f b = pVertices[(i + 1) % nVertices] - p;
        const double dLengths = a.length() * b.length();
        if (dLengths <= kTolerance)
            return true;
        // Rounding can carry the cosine a hair beyond +-1, where acos has no value.
        dSum += std::acos(std::clamp((a * b) / dLengths, -1.0, 1.0));
    }
    return std::fabs(kTwoPi - dSum) <= kTolerance;
}

bool pointInside3DVolumeBoundingBox(const Vec3f& p, const Vec3f* c)
{
    Vec3f q = p;
    projectPointOnPlane(p, c[0], c[1], c[5], q);
    const Vec3f side[4] = {c[0], c[1], c[5], c[4]};
    if (!pointInsidePlane(q, side, 4))
        return false;
    q = p;
    projectPointOnPlane(p, c[1], c[2], c[3], q);
    const Vec3f bottom[4] = {c[0], c[1], c[2], c[3]};
    if (!pointInsidePlane(q, bottom, 4))
        return false;
    q = p;
    projectPointOnPlane(p, c[3], c[7], c[4], q);
    const Vec3f front[4] = {c[0], c[3], c[7], c[4]};
    return pointInsidePlane(q, front, 4);
}
