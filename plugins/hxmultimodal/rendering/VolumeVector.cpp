/*
 * Implements the arithmetic, comparison and normalisation of the two value types. The binary
 * operators of CVector copy the left operand and apply the compound form, so a change to a
 * compound operator reaches both. Length tests go through getLength, and normalising leaves very
 * short vectors alone instead of dividing by almost nothing.
 */
#include "rendering/VolumeVector.h"

#include <cmath>

bool CPosition::operator==(const CPosition& o) const
{
    // Compared per component, so equality does not carry over: 0 equals 0.00008 and that equals
    // 0.00016, yet 0 and 0.00016 differ.
    return std::fabs(x - o.x) <= kVolumeVectorTolerance && std::fabs(y - o.y) <= kVolumeVectorTolerance;
}

CPosition& CPosition::operator+=(const CPosition& o)
{
    x += o.x;
    y += o.y;
    return *this;
}

CPosition& CPosition::operator-=(const CPosition& o)
{
    x -= o.x;
    y -= o.y;
    return *this;
}

CPosition& CPosition::operator*=(double s)
{
    x *= s;
    y *= s;
    return *this;
}

CPosition& CPosition::operator/=(double s)
{
    x /= s;
    y /= s;
    return *this;
}

double CPosition::getLength() const
{
    return std::sqrt(x * x + y * y);
}

void CPosition::getNormalized(CPosition& out) const
{
    // The result is complete before it is assigned, so out may be this same object.
    out = getNormalized();
}

CPosition CPosition::getNormalized() const
{
    const double d = getLength();
    // The result is therefore not always of unit length; a caller that needs a direction has to
    // test isNormalized or isNil.
    return d >= kVolumeVectorTolerance ? CPosition(x / d, y / d) : *this;
}

void CPosition::normalize()
{
    *this = getNormalized();
}

bool CPosition::isNormalized() const
{
    return std::fabs(getLength() - 1.0) <= kVolumeVectorTolerance;
}

bool CPosition::isNil() const
{
    return getLength() <= kVolumeVectorTolerance;
}

double& CVector::operator[](unsigned short i)
{
    switch (i) {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    // Every index above 2 lands on w, so no index reads outside the vector.
    default:
        return w;
    }
}

double CVector::operator[](unsigned short i) const
{
    // The cast only reuses the switch above; the element is returned by value, so the const object
    // is not changed.
    return const_cast<CVector&>(*this)[i];
}

void CVector::set(double dX, double dY, double dZ, double dW)
{
    x = dX;
    y = dY;
    z = dZ;
    w = dW;
}

void CVector::get(double& dX, double& dY, double& dZ, double& dW) const
{
    dX = x;
    dY = y;
    dZ = z;
    dW = w;
}

bool CVector::operator==(const CVector& o) const
{
    // w counts too: (1, 2, 3, 1) and (2, 4, 6, 2) are the same homogeneous point but compare
    // unequal.
    return std::fabs(x - o.x) <= kVolumeVectorTolerance && std::fabs(y - o.y) <= kVolumeVectorTolerance &&
           std::fabs(z - o.z) <= kVolumeVectorTolerance && std::fabs(w - o.w) <= kVolumeVectorTolerance;
}

CVector CVector::operator-() const
{
    // This constructor leaves the colour at its default, so a + (-b) is not a - b there: with both
    // reds 1, the first gives 2 and the second 0.
    return CVector(-x, -y, -z, -w, -s, -t, -r);
}

CVector CVector::operator+(const CVector& o) const
{
    CVector v = *this;
    v += o;
    return v;
}

CVector CVector::operator-(const CVector& o) const
{
    CVector v = *this;
    // Two points with w = 1 differ by a vector with w = 0. slicePolygon relies on this: the
    // plane's offset drops out of the dot product with an edge direction.
    v -= o;
    return v;
}

CVector CVector::operator*(double f) const
{
    CVector v = *this;
    v *= f;
    return v;
}

CVector CVector::operator/(double f) const
{
    CVector v = *this;
    v /= f;
    return v;
}

CVector& CVector::operator+=(const CVector& o)
{
    x += o.x, y += o.y, z += o.z, w += o.w;
    s += o.s, t += o.t, r += o.r;
    cr += o.cr, cg += o.cg, cb += o.cb, ca += o.ca;
    return *this;
}

CVector& CVector::operator-=(const CVector& o)
{
    x -= o.x, y -= o.y, z -= o.z, w -= o.w;
    s -= o.s, t -= o.t, r -= o.r;
    cr -= o.cr, cg -= o.cg, cb -= o.cb, ca -= o.ca;
    return *this;
}

CVector& CVector::operator*=(double f)
{
    x *= f, y *= f, z *= f, w *= f;
    s *= f, t *= f, r *= f;
    cr *= f, cg *= f, cb *= f, ca *= f;
    return *this;
}

CVector& CVector::operator/=(double f)
{
    x /= f, y /= f, z /= f, w /= f;
    s /= f, t /= f, r /= f;
    cr /= f, cg /= f, cb /= f, ca /= f;
    return *this;
}

double CVector::getLength() const
{
    // The length includes w, so the point (3, 4, 0, 1) measures √26, not 5.
    return std::sqrt(getInnerProduct(*this));
}

void CVector::normalize()
{
    const double d = getLength();
    if (d < kVolumeVectorTolerance)
        return;
    // w is scaled along, so a point with w = 1 does not keep it; a direction such as (3, 4, 0, 0)
    // becomes (0.6, 0.8, 0, 0).
    x /= d, y /= d, z /= d, w /= d;
}

bool CVector::isNormalized() const
{
    return std::fabs(getLength() - 1.0) <= kVolumeVectorTolerance;
}

bool CVector::isNil() const
{
    // The origin as a point, (0, 0, 0, 1), has length 1 and is not nil.
    return getLength() <= kVolumeVectorTolerance;
}
