#pragma once
/// \brief The small geometry types that the 3D scene exchanges: a vector of three doubles, a
/// point, a triangle of vertex indices, a diffuse colour and a 4 x 4 column-major matrix, with
/// the enumerations of drawing and shading modes and slice axes.
///
/// Plain value types, usable on any thread. The vector and matrix carry the arithmetic the data
/// windows need today (sums, scaling, dot and cross products, length, identity, products and
/// point transforms); the scene model grows them in place.

#include "hxcore_export.h"

#include <QMetaType>

#include <cstdint>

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
    Vec3f() = default;
    Vec3f(double px, double py, double pz) : x(px), y(py), z(pz) {}
    virtual ~Vec3f() = default;
    Vec3f(const Vec3f&) = default;
    Vec3f& operator=(const Vec3f&) = default;

    Vec3f operator+(const Vec3f& b) const { return Vec3f(x + b.x, y + b.y, z + b.z); }
    Vec3f operator-(const Vec3f& b) const { return Vec3f(x - b.x, y - b.y, z - b.z); }
    Vec3f operator-() const { return Vec3f(-x, -y, -z); }
    /// Cross product.
    Vec3f operator^(const Vec3f& b) const { return Vec3f(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }
    /// Dot product.
    double operator*(const Vec3f& b) const { return x * b.x + y * b.y + z * b.z; }
    Vec3f operator*(double d) const { return Vec3f(x * d, y * d, z * d); }
    bool operator==(const Vec3f& b) const { return x == b.x && y == b.y && z == b.z; }
    double length() const;
    double length2() const { return x * x + y * y + z * z; }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

/// 4 x 4 matrix of doubles, column-major as OpenGL takes it: row r, column c is value 4c + r.
class HXCORE_EXPORT matrix {
public:
    /// The identity.
    matrix();
    explicit matrix(const double* pValues);

    double& operator()(int nRow, int nColumn) { return m[4 * nColumn + nRow]; }
    double operator()(int nRow, int nColumn) const { return m[4 * nColumn + nRow]; }
    void loadIdentity();
    bool isIdentity() const;
    bool operator==(const matrix& b) const;
    bool operator!=(const matrix& b) const { return !(*this == b); }
    matrix operator*(const matrix& b) const;
    /// The point transformed by the affine part (no perspective step).
    Vec3f operator*(const Vec3f& v) const;

    double m[16];
};

/// The point transformed by \a m: the same as m * v.
HXCORE_EXPORT Vec3f operator*(const Vec3f& v, const matrix& m);

/// Euclidean distance of two points.
HXCORE_EXPORT double lineDistance(const Vec3f& a, const Vec3f& b);

/// Writes the orthogonal projection of \a p onto the plane through \a a, \a b and \a c; leaves
/// \a out unwritten when the three points do not span a plane.
HXCORE_EXPORT void projectPointOnPlane(const Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c,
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
