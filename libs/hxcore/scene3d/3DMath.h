#pragma once
/// \brief The small geometry library of the 3D scene: a vector of three doubles, quaternions, a
/// 4 x 4 column-major matrix, four constant vectors, line and plane functions, and the plain
/// records (point, triangle, diffuse colour) meshes, scene nodes and volumes exchange.
///
/// Plain value types in double precision, usable on any thread; nothing here allocates or
/// reports errors. Degenerate cases fall back to a zero value or leave an output unwritten, as
/// each function says. The instance counters are diagnostic only; they are atomic, so threads
/// may build and drop these values side by side.
///
/// Rotation convention: the matrix of a quaternion, read column-major as OpenGL takes it, turns
/// a vector by the inverse of the quaternion's rotation, so (cos(t/2), 0, 0, sin(t/2)) maps
/// (1, 0, 0) to (cos t, -sin t, 0).

#include "hxcore_export.h"

#include <QMetaType>

#include <atomic>
#include <cstdint>
#include <iosfwd>

/// Drawing mode of a mesh: 0 vertices, 1 wire frame, 2 solid, 3 solid with wire frame.
enum drawmode { DRAW_VERTICES = 0, DRAW_WIREFRAME = 1, DRAW_SOLID = 2, DRAW_SOLID_WIREFRAME = 3 };

/// Shading mode of a mesh: 0 flat unlit, 1 smooth unlit, 2 flat lit, 3 smooth lit.
enum shademode { SHADE_FLAT = 0, SHADE_SMOOTH = 1, SHADE_FLAT_LIT = 2, SHADE_SMOOTH_LIT = 3 };

/// Slice axes as bits: 1 x (sagittal plane), 2 y (transaxial plane), 4 z (coronal plane).
enum axis { X_AXIS_BIT = 1, Y_AXIS_BIT = 2, Z_AXIS_BIT = 4 };

/// A point of three doubles (box corners, single points).
struct Coord3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

/// Three vertex indices in winding order.
struct triangle {
    uint32_t v0 = 0;
    uint32_t v1 = 0;
    uint32_t v2 = 0;
};

/// Diffuse colour, each component 0 to 1.
struct DiffColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

class HXCORE_EXPORT Vec3f {
public:
    Vec3f() { counter.fetch_add(1, std::memory_order_relaxed); }
    Vec3f(double px, double py, double pz) : x(px), y(py), z(pz) { counter.fetch_add(1, std::memory_order_relaxed); }
    Vec3f(const Vec3f& o) : x(o.x), y(o.y), z(o.z) { counter.fetch_add(1, std::memory_order_relaxed); }
    virtual ~Vec3f() { counter.fetch_sub(1, std::memory_order_relaxed); }
    Vec3f& operator=(const Vec3f&) = default;

    Vec3f operator+(const Vec3f& b) const { return Vec3f(x + b.x, y + b.y, z + b.z); }
    Vec3f operator-(const Vec3f& b) const { return Vec3f(x - b.x, y - b.y, z - b.z); }
    Vec3f operator-() const { return Vec3f(-x, -y, -z); }
    Vec3f& operator+=(const Vec3f& b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vec3f& operator-=(const Vec3f& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    /// Cross product.
    Vec3f operator^(const Vec3f& b) const { return Vec3f(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }
    /// Dot product.
    double operator*(const Vec3f& b) const { return x * b.x + y * b.y + z * b.z; }
    Vec3f operator*(double d) const { return Vec3f(x * d, y * d, z * d); }
    /// Each component divided by \a d; |d| must be at least 1e-12 (a smaller one leaves the
    /// components as they are).
    Vec3f operator/(double d) const;
    Vec3f& operator/=(double d);
    bool operator==(const Vec3f& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const Vec3f& b) const { return !(*this == b); }
    double length() const;
    double length2() const { return x * x + y * y + z * z; }
    /// Divides the vector by its length and returns the length; a vector shorter than 1e-12
    /// stays as it is and 1e-12 is returned.
    double normalize();
    /// A unit copy; the zero vector when the length is below 1e-12.
    Vec3f normalized() const;
    /// Takes the value of \a v when all three components are below 1e-12 in magnitude.
    void epsilonCorrect(const Vec3f& v);
    /// The angle between this vector and \a v, in degrees.
    double angle(const Vec3f& v) const;
    void set(double px, double py, double pz) { x = px; y = py; z = pz; }
    /// Component 0, 1 or 2; any other index throws std::range_error.
    double& operator[](int i);
    double operator[](int i) const;
    /// a + t (b - a), component by component.
    static Vec3f LERP(const Vec3f& a, const Vec3f& b, float t);

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    /// Live instances (diagnostic; atomic, as any thread may build these values).
    static std::atomic<int> counter;
};

inline Vec3f operator*(double d, const Vec3f& a)
{
    return a * d;
}

/// "[ x ; y ; z ]".
HXCORE_EXPORT std::ostream& operator<<(std::ostream& os, const Vec3f& v);

class matrix;

/// s + v.x i + v.y j + v.z k.
class HXCORE_EXPORT quaternion {
public:
    quaternion(double ps, double px, double py, double pz) : s(ps), v(px, py, pz) { counter.fetch_add(1, std::memory_order_relaxed); }
    quaternion(double ps, const Vec3f& pv) : s(ps), v(pv) { counter.fetch_add(1, std::memory_order_relaxed); }
    quaternion(const quaternion& o) : s(o.s), v(o.v) { counter.fetch_add(1, std::memory_order_relaxed); }
    quaternion& operator=(const quaternion&) = default;
    virtual ~quaternion() { counter.fetch_sub(1, std::memory_order_relaxed); }
    /// The rotation matrix, column-major; it turns a vector by the inverse of this rotation.
    /// A quaternion of any length counts as its normalised form; the zero one gives the identity.
    virtual matrix getRotMatrix() const;

    quaternion operator+(const quaternion& q) const { return quaternion(s + q.s, v + q.v); }
    quaternion operator-(const quaternion& q) const { return quaternion(s - q.s, v - q.v); }
    quaternion operator-() const { return quaternion(-s, -v); }
    /// Hamilton product.
    quaternion operator*(const quaternion& q) const;
    quaternion& operator*=(const quaternion& q) { return *this = *this * q; }
    quaternion operator*(double d) const { return quaternion(s * d, v * d); }
    /// p * q inversed.
    quaternion operator/(const quaternion& q) const { return *this * q.inversed(); }
    quaternion& operator/=(const quaternion& q) { return *this = *this * q.inversed(); }
    bool operator==(const quaternion& q) const { return s == q.s && v == q.v; }
    bool operator!=(const quaternion& q) const { return !(*this == q); }

    /// The squared length s^2 + |v|^2.
    double norm() const { return s * s + v.length2(); }
    double length() const;
    /// Divides all four parts by the length; shorter than 1e-12 becomes (0, 0, 0, 0).
    void normalize();
    quaternion normalized() const;
    /// (s / n, -v / n) with n the norm; (0, 0, 0, 0) when |n| < 1e-12.
    void inverse();
    quaternion inversed() const;

    double w() const { return s; }
    double x() const { return v.x; }
    double y() const { return v.y; }
    double z() const { return v.z; }

    double s;
    Vec3f v;

    /// Live instances, unit quaternions included (diagnostic; atomic, as any thread may build these values).
    static std::atomic<int> counter;
};

inline quaternion operator*(double d, const quaternion& q)
{
    return q * d;
}

/// "< s , [ x ; y ; z ] >".
HXCORE_EXPORT std::ostream& operator<<(std::ostream& os, const quaternion& q);

/// A rotation. Only the constructor from a quaternion normalises; the other operations do not
/// enforce unit length.
class HXCORE_EXPORT unitquaternion : public quaternion {
public:
    /// No rotation, (1, 0, 0, 0).
    unitquaternion() : quaternion(1.0, 0.0, 0.0, 0.0) {}
    /// The rotation by \a dAngle radians about \a oAxis: (cos(a/2), sin(a/2) axis normalised).
    unitquaternion(double dAngle, const Vec3f& oAxis);
    /// Taken as they are.
    unitquaternion(const Vec3f& pv, double ps) : quaternion(ps, pv) {}
    /// Copied, then normalised.
    unitquaternion(const quaternion& q);
    unitquaternion(const unitquaternion& q) = default;
    unitquaternion& operator=(const unitquaternion& q) = default;
    matrix getRotMatrix() const override;

    /// The same product as the quaternion's, kept a unit quaternion without normalising.
    unitquaternion& operator*=(const quaternion& q);
    /// Sums, differences and scaling leave the unit sphere: not offered.
    quaternion operator+(const quaternion&) const = delete;
    quaternion operator-(const quaternion&) const = delete;
    quaternion operator*(double) const = delete;
    using quaternion::operator*;

    /// The four-component dot product.
    static double dot(const unitquaternion& a, const unitquaternion& b);
    /// Spherical interpolation from \a a (t = 0) to \a b (t = 1), linear when the two are
    /// within 0.01 of each other; \a bShortest takes the shorter arc. Not normalised.
    unitquaternion slerp(const unitquaternion& a, const unitquaternion& b, float t, bool bShortest) const;
    /// The two points of the trackball sphere whose drag gives this rotation.
    void getVectorsOnSphere(Vec3f& oFrom, Vec3f& oTo) const;
};

/// 4 x 4 matrix of doubles, column-major as OpenGL takes it: row r, column c is value 4c + r;
/// the translation of an affine matrix is in values 12, 13 and 14.
class HXCORE_EXPORT matrix {
public:
    /// How an array of sixteen values is read: in order, or transposed (value 4i + j takes
    /// array value i + 4j).
    enum ordermode { COLUMN_MAJOR = 0, ROW_MAJOR = 1 };

    /// The identity.
    matrix();
    /// All sixteen values \a d.
    explicit matrix(double d);
    explicit matrix(const double* pValues, ordermode eMode = COLUMN_MAJOR);
    matrix(const matrix& o);
    matrix& operator=(const matrix& o);
    ~matrix() { counter.fetch_sub(1, std::memory_order_relaxed); }

    double& operator()(int nRow, int nColumn) { return m[4 * nColumn + nRow]; }
    double operator()(int nRow, int nColumn) const { return m[4 * nColumn + nRow]; }
    void loadIdentity();
    void loadZero();
    bool isIdentity() const;
    bool operator==(const matrix& b) const;
    bool operator!=(const matrix& b) const { return !(*this == b); }
    matrix operator+(const matrix& b) const;
    matrix operator-(const matrix& b) const;
    matrix& operator+=(const matrix& b);
    matrix& operator-=(const matrix& b);
    /// (A * B) v = A (B v).
    matrix operator*(const matrix& b) const;
    matrix& operator*=(const matrix& b) { return *this = *this * b; }
    matrix operator*(double d) const;
    matrix& operator*=(double d);
    /// Every value divided by \a d; d must be at least 1e-12 (a smaller one leaves the values).
    matrix operator/(double d) const;
    matrix& operator/=(double d);
    /// Negates every value in place and returns the matrix.
    matrix& operator-();
    /// The point transformed by the affine part (no perspective step).
    Vec3f operator*(const Vec3f& v) const;
    matrix transpose() const;
    double determinant() const;
    /// The adjugate (transposed cofactor matrix).
    matrix adjoint() const;
    /// adjoint / determinant; the zero matrix when |determinant| <= 1e-12.
    matrix inverse() const;

    double m[16];

    /// Live instances (diagnostic; atomic, as any thread may build these values).
    static std::atomic<int> counter;
};

inline matrix operator*(double d, const matrix& a)
{
    return a * d;
}

/// The point transformed by \a m: the same as m * v.
HXCORE_EXPORT Vec3f operator*(const Vec3f& v, const matrix& m);

/// Four lines "[ m_r m_r+4 m_r+8 m_r+12 ]".
HXCORE_EXPORT std::ostream& operator<<(std::ostream& os, const matrix& m);

HXCORE_EXPORT extern const Vec3f ORIGIN;
HXCORE_EXPORT extern const Vec3f X_AXIS;
HXCORE_EXPORT extern const Vec3f Y_AXIS;
HXCORE_EXPORT extern const Vec3f Z_AXIS;

/// (a + b) normalised; Z_AXIS when |a + b|^2 < 1e-5.
HXCORE_EXPORT Vec3f Bisect(const Vec3f& a, const Vec3f& b);

/// Writes where the line through \a p1 and \a p2 meets the plane through \a a, \a b, \a c;
/// nothing when the line is parallel to the plane.
HXCORE_EXPORT void linePlaneIntersection(const Vec3f& p1, const Vec3f& p2, const Vec3f& a, const Vec3f& b,
                                         const Vec3f& c, Vec3f& out);
/// The same for the plane through \a a with normal \a n.
HXCORE_EXPORT void linePlaneIntersection(const Vec3f& p1, const Vec3f& p2, const Vec3f& a, const Vec3f& n,
                                         Vec3f& out);

/// Writes the orthogonal projection of \a p onto the plane through \a a, \a b and \a c; leaves
/// \a out unwritten when the three points do not span a plane.
HXCORE_EXPORT void projectPointOnPlane(const Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c,
                                       Vec3f& out);
/// The same for the plane through \a a with normal \a n (nothing written for a zero normal).
HXCORE_EXPORT void projectPointOnPlane(const Vec3f& p, const Vec3f& a, const Vec3f& n, Vec3f& out);

/// The plane A x + B y + C z + D = 0 through the three points.
HXCORE_EXPORT void obtainEquationVariablesForPlane(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, double& A,
                                                   double& B, double& C, double& D);

/// Euclidean distance of two points.
HXCORE_EXPORT double lineDistance(const Vec3f& a, const Vec3f& b);

/// Writes the orthogonal projection of \a p onto the line through \a a and \a b (a != b).
HXCORE_EXPORT void projectPointOnLine(const Vec3f& p, const Vec3f& a, const Vec3f& b, Vec3f& out);

/// Writes the point of the line p1 p2 closest to the line p3 p4; false, \a out unwritten, when
/// either line is degenerate or the two are parallel (tolerance 1e-5).
HXCORE_EXPORT bool lineLineIntersect3D(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, const Vec3f& p4,
                                       Vec3f& out);

/// Whether \a p lies inside the planar polygon of \a nVertices vertices (angle-sum test with a
/// tolerance of 1e-7; a point on a vertex or an edge counts as inside).
HXCORE_EXPORT bool pointInsidePlane(const Vec3f& p, const Vec3f* pVertices, int nVertices);

/// Whether \a p lies inside the box of eight corners ordered as c0, c1, c2, c3 one face, c4 to c7
/// the opposite face and corner i + 4 joined to corner i: the point projected onto three faces
/// (c0 c1 c5 c4, c0 c1 c2 c3 and c0 c3 c7 c4) must lie inside each of them. Corner c6 is not used.
HXCORE_EXPORT bool pointInside3DVolumeBoundingBox(const Vec3f& p, const Vec3f* pCorners);

Q_DECLARE_METATYPE(Coord3d)
Q_DECLARE_METATYPE(axis)
