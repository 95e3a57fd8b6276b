/*
 * Computes with 3D vectors, quaternions and 4 x 4 matrices, and answers geometric questions about
 * lines, planes and boxes. Matrices are stored column by column, with the translation in m[12] to
 * m[14], and matrix times vector relies on that layout. Quaternions turn into matrices through one
 * shared helper, and the plane and box tests build on the vector products, with the box test
 * chaining projection and polygon test. Degenerate input is mostly answered by a fallback value or
 * an untouched output argument, so callers who care must check beforehand.
 */
#include "hxcore/scene3d/3DMath.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>

namespace {

constexpr double kEpsilon = 1e-12;

} // namespace

std::atomic<int> Vec3f::counter{0};
std::atomic<int> quaternion::counter{0};
std::atomic<int> matrix::counter{0};

const Vec3f ORIGIN(0.0, 0.0, 0.0);
const Vec3f X_AXIS(1.0, 0.0, 0.0);
const Vec3f Y_AXIS(0.0, 1.0, 0.0);
const Vec3f Z_AXIS(0.0, 0.0, 1.0);

// ---- Vec3f ------------------------------------------------------------------------------------

double Vec3f::length() const
{
    return std::sqrt(length2());
}

Vec3f Vec3f::operator/(double d) const
{
    Vec3f r(*this);
    r /= d;
    return r;
}

Vec3f& Vec3f::operator/=(double d)
{
    // Outside the contract: a divisor this small leaves the vector unchanged.
    if (std::fabs(d) >= kEpsilon) {
        x /= d;
        y /= d;
        z /= d;
    }
    return *this;
}

// Returns the length before scaling. A vector shorter than kEpsilon stays as it is and the result
// is kEpsilon, so a caller may divide by the result. quaternion::normalize differs: it sets such a
// value to zero.
double Vec3f::normalize()
{
    const double l = length();
    if (l < kEpsilon)
        return kEpsilon;
    x /= l;
    y /= l;
    z /= l;
    return l;
}

Vec3f Vec3f::normalized() const
{
    const double l = length();
    if (l < kEpsilon)
        return Vec3f();
    return Vec3f(x / l, y / l, z / l);
}

// Replaces the vector by v if all three components are below kEpsilon in magnitude; one larger
// component is enough to keep it.
void Vec3f::epsilonCorrect(const Vec3f& v)
{
    if (std::fabs(x) < kEpsilon && std::fabs(y) < kEpsilon && std::fabs(z) < kEpsilon)
        *this = v;
}

// Unsigned angle in degrees, from 0 to 180: for (1,0,0) and (0,1,0) the dot product is 0 and acos
// gives a quarter turn, 90. Neither vector may have zero length.
double Vec3f::angle(const Vec3f& v) const
{
    return std::acos((*this * v) / (length() * v.length())) * 180.0 / 3.14159265359;
}

double& Vec3f::operator[](int i)
{
    switch (i) {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    default:
        throw std::range_error("Vec3f index out of range.");
    }
}

double Vec3f::operator[](int i) const
{
    // The cast lets both overloads share one switch and its range check; the non-const version
    // writes nothing itself, so a const vector stays unmodified.
    return const_cast<Vec3f&>(*this)[i];
}

// t is not limited to 0..1, and values beyond extrapolate along the line. From x = 2 to x = 6, t =
// 0.25 gives 3 and t = 2 gives 10.
Vec3f Vec3f::LERP(const Vec3f& a, const Vec3f& b, float t)
{
    return Vec3f(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

std::ostream& operator<<(std::ostream& os, const Vec3f& v)
{
    return os << "[ " << v.x << " ; " << v.y << " ; " << v.z << " ]";
}

// ---- quaternion -------------------------------------------------------------------------------

namespace {

matrix rotationMatrix(double s, double x, double y, double z)
{
    const double n = s * s + x * x + y * y + z * z;
    // Scaling by 2 / n divides out the squared length, so the quaternion need not be normalised.
    // For a zero quaternion e is 0 and the result is the identity.
    const double e = n > 0.0 ? 2.0 / n : 0.0;
    matrix r;
    r.m[0] = 1.0 - e * (y * y + z * z);
    r.m[1] = e * (x * y - s * z);
    r.m[2] = e * (x * z + s * y);
    r.m[3] = 0.0;
    r.m[4] = e * (x * y + s * z);
    r.m[5] = 1.0 - e * (x * x + z * z);
    r.m[6] = e * (y * z - s * x);
    r.m[7] = 0.0;
    r.m[8] = e * (x * z - s * y);
    r.m[9] = e * (y * z + s * x);
    r.m[10] = 1.0 - e * (x * x + y * y);
    r.m[11] = 0.0;
    r.m[12] = r.m[13] = r.m[14] = 0.0;
    r.m[15] = 1.0;
    return r;
}

} // namespace

matrix quaternion::getRotMatrix() const
{
    return rotationMatrix(s, v.x, v.y, v.z);
}

// Scalar part is the product of scalars minus the dot product; the vector part contains a cross
// product, so swapping the operands changes the result.
quaternion quaternion::operator*(const quaternion& q) const
{
    return quaternion(s * q.s - v * q.v, q.v * s + v * q.s + (v ^ q.v));
}

double quaternion::length() const
{
    return std::sqrt(norm());
}

void quaternion::normalize()
{
    const double l = length();
    if (l < kEpsilon) {
        s = 0.0;
        v.set(0.0, 0.0, 0.0);
        return;
    }
    s /= l;
    v.set(v.x / l, v.y / l, v.z / l);
}

quaternion quaternion::normalized() const
{
    quaternion q(*this);
    q.normalize();
    return q;
}

// Conjugate divided by norm(), which is the squared length: a quaternion with s = 2 and a zero
// vector has norm 4 and becomes s = 0.5. One with a norm below kEpsilon becomes zero, which
// callers can test for.
void quaternion::inverse()
{
    const double n = norm();
    if (std::fabs(n) < kEpsilon) {
        s = 0.0;
        v.set(0.0, 0.0, 0.0);
        return;
    }
    s /= n;
    v.set(-v.x / n, -v.y / n, -v.z / n);
}

quaternion quaternion::inversed() const
{
    quaternion q(*this);
    q.inverse();
    return q;
}

std::ostream& operator<<(std::ostream& os, const quaternion& q)
{
    return os << "< " << q.s << " , " << q.v << " >";
}

// ---- unitquaternion ---------------------------------------------------------------------------

unitquaternion::unitquaternion(double dAngle, const Vec3f& oAxis)
    : quaternion(std::cos(dAngle / 2.0), oAxis.normalized() * std::sin(dAngle / 2.0))
{
}

unitquaternion::unitquaternion(const quaternion& q) : quaternion(q)
{
    normalize();
}

matrix unitquaternion::getRotMatrix() const
{
    return rotationMatrix(s, v.x, v.y, v.z);
}

unitquaternion& unitquaternion::operator*=(const quaternion& q)
{
    // The whole product is formed before s and v are overwritten, since both parts need the old
    // values and q may be this same object. Nothing is renormalised, so q must have unit length
    // for the result to keep it.
    const quaternion p = quaternion(*this) * q;
    s = p.s;
    v = p.v;
    return *this;
}

double unitquaternion::dot(const unitquaternion& a, const unitquaternion& b)
{
    return a.s * b.s + a.v * b.v;
}

// Blends a and b by t; the object it is called on plays no part.
unitquaternion unitquaternion::slerp(const unitquaternion& a, const unitquaternion& b, float t,
                                     bool bShortest) const
{
    const float c = float(dot(a, b));
    float ka = 1.0f - t;
    float kb = t;
    // Above a cosine of about 0.99 the sine in the divisor gets close to zero, so the plain
    // weights 1 - t and t stay in use. With c = 0.5 and t = 0.5, theta is 60 degrees and both
    // weights are 0.5 / 0.866, about 0.577.
    if (1.0f - std::fabs(c) >= 0.01f) {
        const float theta = std::acos(std::fabs(c));
        const float st = std::sin(theta);
        kb = std::sin(t * theta) / st;
        ka = std::sin((1.0f - t) * theta) / st;
    }
    // A quaternion and its negative describe the same rotation, so flipping the weight of a blends
    // from its nearer representative.
    if (bShortest && c < 0.0f)
        ka = -ka;
    return unitquaternion(a.v * double(ka) + b.v * double(kb), a.s * double(ka) + b.s * double(kb));
}

void unitquaternion::getVectorsOnSphere(Vec3f& oFrom, Vec3f& oTo) const
{
    // Squaring doubles the half angle held in a unit quaternion, so q2.s and q2.v carry the cosine
    // and sine of the full rotation angle.
    const quaternion q2 = (quaternion(*this) * quaternion(*this)).normalized();
    const double h = std::sqrt(q2.v.x * q2.v.x + q2.v.y * q2.v.y);
    if (h <= kEpsilon)
        oFrom.set(0.0, 1.0, 0.0);
    else
        oFrom.set(-q2.v.y / h, q2.v.x / h, 0.0);
    // oFrom is perpendicular to q2.v, so scalar times oFrom plus the cross product of q2.v and
    // oFrom rotates it by the full angle. For a quarter turn about z, q2 is (0; 0,0,1), oFrom is
    // (0,1,0) and oTo becomes (-1,0,0).
    oTo.set(q2.s * oFrom.x - q2.v.z * oFrom.y, q2.s * oFrom.y + q2.v.z * oFrom.x,
            q2.v.x * oFrom.y - q2.v.y * oFrom.x);
    if (s < 0.0)
        oFrom = -oFrom;
}

// ---- matrix -----------------------------------------------------------------------------------

matrix::matrix()
{
    counter.fetch_add(1, std::memory_order_relaxed);
    loadIdentity();
}

matrix::matrix(double d)
{
    counter.fetch_add(1, std::memory_order_relaxed);
    std::fill(m, m + 16, d);
}

matrix::matrix(const double* pValues, ordermode eMode)
{
    counter.fetch_add(1, std::memory_order_relaxed);
    // Row-major input is transposed into the column-wise storage: the x translation at pValues[3]
    // lands in m[12]. Any other mode copies the 16 values in order.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[4 * i + j] = eMode == ROW_MAJOR ? pValues[i + 4 * j] : pValues[4 * i + j];
}

matrix::matrix(const matrix& o)
{
    counter.fetch_add(1, std::memory_order_relaxed);
    std::copy(o.m, o.m + 16, m);
}

// Leaves the counter alone, because assignment creates no object; the constructors add one.
matrix& matrix::operator=(const matrix& o)
{
    std::copy(o.m, o.m + 16, m);
    return *this;
}

void matrix::loadIdentity()
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void matrix::loadZero()
{
    std::fill(m, m + 16, 0.0);
}

// Compares exactly, without tolerance, so a computed matrix that is off by rounding does not count
// as the identity.
bool matrix::isIdentity() const
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != ((i % 5 == 0) ? 1.0 : 0.0))
            return false;
    return true;
}

bool matrix::operator==(const matrix& b) const
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != b.m[i])
            return false;
    return true;
}

matrix matrix::operator+(const matrix& b) const
{
    matrix r(*this);
    return r += b;
}

matrix matrix::operator-(const matrix& b) const
{
    matrix r(*this);
    return r -= b;
}

matrix& matrix::operator+=(const matrix& b)
{
    for (int i = 0; i < 16; ++i)
        m[i] += b.m[i];
    return *this;
}

matrix& matrix::operator-=(const matrix& b)
{
    for (int i = 0; i < 16; ++i)
        m[i] -= b.m[i];
    return *this;
}

matrix matrix::operator*(const matrix& b) const
{
    // The product goes into a separate matrix because each element needs whole rows and columns of
    // the operands, which must stay intact until the end.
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

matrix matrix::operator*(double d) const
{
    matrix r(*this);
    return r *= d;
}

matrix& matrix::operator*=(double d)
{
    for (double& v : m)
        v *= d;
    return *this;
}

matrix matrix::operator/(double d) const
{
    matrix r(*this);
    return r /= d;
}

matrix& matrix::operator/=(double d)
{
    // Outside the contract: a divisor this small leaves the matrix unchanged.
    if (d >= kEpsilon)
        for (double& v : m)
            v /= d;
    return *this;
}

matrix& matrix::operator-()
{
    for (double& v : m)
        v = -v;
    return *this;
}

// Treats v as a point with a fourth coordinate of 1, so the translation is added. The bottom row
// m[3], m[7], m[11], m[15] is ignored and there is no perspective division.
Vec3f matrix::operator*(const Vec3f& v) const
{
    return Vec3f(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                 m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
}

matrix matrix::transpose() const
{
    matrix r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r(row, col) = (*this)(col, row);
    return r;
}

namespace {

/// The determinant of the 3 x 3 minor of \a a without row \a r and column \a c.
double minor3(const matrix& a, int r, int c)
{
    int rows[3];
    int cols[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != r)
            rows[k++] = i;
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != c)
            cols[k++] = i;
    auto e = [&](int i, int j) { return a(rows[i], cols[j]); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

} // namespace

// Expands along row 0 with alternating signs, using the 3 x 3 minors from minor3.
double matrix::determinant() const
{
    double d = 0.0;
    for (int c = 0; c < 4; ++c)
        d += ((c % 2) ? -1.0 : 1.0) * (*this)(0, c) * minor3(*this, 0, c);
    return d;
}

matrix matrix::adjoint() const
{
    matrix r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r(col, row) = (((row + col) % 2) ? -1.0 : 1.0) * minor3(*this, row, col);
    return r;
}

// Divides the adjoint by the determinant. A determinant of magnitude kEpsilon or less yields the
// zero matrix, which also catches very small scales: a uniform scale of 1e-5 has determinant
// 1e-15.
matrix matrix::inverse() const
{
    const double d = determinant();
    if (std::fabs(d) <= kEpsilon)
        return matrix(0.0);
    matrix r = adjoint();
    for (double& v : r.m)
        v /= d;
    return r;
}

// Gives the same result as m * v; the vector is not treated as a row vector.
Vec3f operator*(const Vec3f& v, const matrix& m)
{
    return m * v;
}

std::ostream& operator<<(std::ostream& os, const matrix& a)
{
    for (int r = 0; r < 4; ++r)
        os << "[ " << a.m[r] << ' ' << a.m[r + 4] << ' ' << a.m[r + 8] << ' ' << a.m[r + 12] << " ]\n";
    return os;
}

// ---- Lines and planes -------------------------------------------------------------------------

Vec3f Bisect(const Vec3f& a, const Vec3f& b)
{
    const Vec3f s = a + b;
    if (s.length2() < 1e-5)
        return Z_AXIS;
    return s.normalized();
}

// Solves for the position along the infinite line through p1 and p2, so the hit may lie outside
// the segment. n may have any length, as it cancels: from (0,0,0) to (0,0,2) with a = (0,0,1) and
// n = (0,0,5), 5 / 10 gives the midpoint. For a line exactly parallel to the plane, out keeps its
// old value.
void linePlaneIntersection(const Vec3f& p1, const Vec3f& p2, const Vec3f& a, const Vec3f& n, Vec3f& out)
{
    const Vec3f d = p2 - p1;
    const double den = n * d;
    if (den == 0.0)
        return;
    out = p1 + d * ((n * a - n * p1) / den);
}

void linePlaneIntersection(const Vec3f& p1, const Vec3f& p2, const Vec3f& a, const Vec3f& b, const Vec3f& c,
                           Vec3f& out)
{
    // The cross product of two edges is the normal; if it comes out as zero for collinear points,
    // out stays unchanged.
    linePlaneIntersection(p1, p2, a, (b - a) ^ (c - a), out);
}

// Moves p along n onto the plane through a. Dividing by the squared length allows a normal of any
// length; a zero normal leaves out unchanged.
void projectPointOnPlane(const Vec3f& p, const Vec3f& a, const Vec3f& n, Vec3f& out)
{
    const double nn = n * n;
    if (nn == 0.0)
        return;
    out = p + n * ((n * a - n * p) / nn);
}

void projectPointOnPlane(const Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c, Vec3f& out)
{
    projectPointOnPlane(p, a, (b - a) ^ (c - a), out);
}

// Gives the coefficients of Ax + By + Cz + D = 0, where (A, B, C) is the unnormalised normal. The
// points (1,0,0), (0,1,0) and (0,0,1) give 1, 1, 1 and -1. Collinear points make the normal zero.
void obtainEquationVariablesForPlane(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, double& A, double& B,
                                     double& C, double& D)
{
    const double x1 = p1.x, y1 = p1.y, z1 = p1.z;
    const double x2 = p2.x, y2 = p2.y, z2 = p2.z;
    const double x3 = p3.x, y3 = p3.y, z3 = p3.z;
    A = y1 * (z2 - z3) + y2 * (z3 - z1) + y3 * (z1 - z2);
    B = z1 * (x2 - x3) + z2 * (x3 - x1) + z3 * (x1 - x2);
    C = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
    D = -(x1 * (y2 * z3 - y3 * z2) + x2 * (y3 * z1 - y1 * z3) + x3 * (y1 * z2 - y2 * z1));
}

double lineDistance(const Vec3f& a, const Vec3f& b)
{
    return (a - b).length();
}

// Projects onto the infinite line, not the segment, so out can lie beyond a or b. If a equals b,
// out is left unchanged.
void projectPointOnLine(const Vec3f& p, const Vec3f& a, const Vec3f& b, Vec3f& out)
{
    const Vec3f d = b - a;
    const double dd = d * d;
    if (dd == 0.0)
        return;
    out = a + d * (((p - a) * d) / dd);
}

// Finds the point on line p1p2 that is nearest to line p3p4, so true does not mean that the lines
// meet. The x axis and a line along y through (2,0,5) give (2,0,0) although they are 5 apart.
// Parallel lines and near-zero segments return false and leave out unchanged.
bool lineLineIntersect3D(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, const Vec3f& p4, Vec3f& out)
{
    constexpr double kTolerance = 1e-5;
    const Vec3f p13 = p1 - p3;
    const Vec3f p43 = p4 - p3;
    const Vec3f p21 = p2 - p1;
    auto tiny = [&](const Vec3f& v) {
        return std::fabs(v.x) < kTolerance && std::fabs(v.y) < kTolerance && std::fabs(v.z) < kTolerance;
    };
    if (tiny(p43) || tiny(p21))
        return false;
    const double d4321 = p43 * p21;
    const double d4343 = p43 * p43;
    const double den = (p21 * p21) * d4343 - d4321 * d4321;
    if (std::fabs(den) < kTolerance)
        return false;
    const double mua = ((p13 * p43) * d4321 - (p13 * p21) * d4343) / den;
    out = p1 + p21 * mua;
    return true;
}

// Adds up the angles under which p sees the edges; for a point within a convex polygon they make a
// full turn, as 4 x 90 degrees at the centre of a square. Vertices must follow the outline in
// order, and p must lie in the polygon's plane, because off it the sum falls short.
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
        // At a vertex the angle is undefined, so a point practically on one counts as inside
        // before any division.
        if (dLengths <= kTolerance)
            return true;
        // Rounding can carry the cosine a hair beyond +-1, where acos has no value.
        dSum += std::acos(std::clamp((a * b) / dLengths, -1.0, 1.0));
    }
    return std::fabs(kTwoPi - dSum) <= kTolerance;
}

// Projects p onto three faces that meet at corner c[0] and requires each projection to fall within
// its face; together they bound all three directions of a rectangular box. c must follow the
// corner numbering used here, with indices up to 7.
bool pointInside3DVolumeBoundingBox(const Vec3f& p, const Vec3f* c)
{
    Vec3f q = p;
    projectPointOnPlane(p, c[0], c[1], c[5], q);
    const Vec3f side[4] = {c[0], c[1], c[5], c[4]};
    if (!pointInsidePlane(q, side, 4))
        return false;
    // Reset before each projection, because a degenerate face leaves q untouched and it would
    // otherwise still hold the point from the previous face.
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
