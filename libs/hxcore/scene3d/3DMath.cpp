#include "hxcore/scene3d/3DMath.h"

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
