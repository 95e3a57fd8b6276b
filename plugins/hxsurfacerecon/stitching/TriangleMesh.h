#pragma once

#include <QString>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <QtGlobal>

/// \brief A point of the multi-view stitching meshes and grids.
template <typename T>
class Point3D
{
public:
    Point3D() = default;
    Point3D(T dX, T dY, T dZ) : x(dX), y(dY), z(dZ) {}
    virtual ~Point3D() = default;
    Point3D(const Point3D&) = default;
    Point3D& operator=(const Point3D&) = default;

    T x = 0;
    T y = 0;
    T z = 0;
};

/// Diagnostic text form: x, tab, y, tab, z and a line end.
template <typename T>
std::ostream& operator<<(std::ostream& os, const Point3D<T>& p)
{
    return os << p.x << "\t" << p.y << "\t" << p.z << "\n";
}

/// \brief Three vertex indices of one triangle, kept in the order they were given.
class Indices3
{
public:
    Indices3() = default;
    Indices3(size_t a, size_t b, size_t c) : idx{a, b, c} {}
    virtual ~Indices3() = default;
    Indices3(const Indices3&) = default;
    Indices3& operator=(const Indices3&) = default;

    size_t& operator[](size_t i) { return idx[i]; }
    size_t operator[](size_t i) const { return idx[i]; }

    size_t idx[3] = {0, 0, 0};
};

class Point2D;

/// \brief The plain triangle mesh of the multi-view stitching.
///
/// A list of vertices and a list of triangles by vertex index; no normals or colours. Indices are
/// not checked when stored; every reader requires them below the vertex count. The exports write
/// through a save file, so a failed write leaves no half file and answers false.
template <typename T>
class TriangleMesh
{
public:
    TriangleMesh() = default;
    virtual ~TriangleMesh() = default;

    void addTriangle(size_t a, size_t b, size_t c) { triangles.emplace_back(a, b, c); }

    const Point3D<T>& getVertex(size_t index) const
    {
        Q_ASSERT_X(index < vertices.size(), "TriangleMesh::getVertex", "index < vertices.size()");
        return vertices[index];
    }
    const Indices3& getTriangle(size_t index) const
    {
        Q_ASSERT_X(index < triangles.size(), "TriangleMesh::getTriangle", "index < triangles.size()");
        return triangles[index];
    }

    /// The smallest and the largest y of triangle t's three vertices.
    void findYminmaxFromTriangleNumber(size_t t, T& ymin, T& ymax) const
    {
        const Indices3& tri = getTriangle(t);
        ymin = ymax = getVertex(tri[0]).y;
        for (int k = 1; k < 3; ++k) {
            const T y = getVertex(tri[k]).y;
            if (y < ymin)
                ymin = y;
            if (y > ymax)
                ymax = y;
        }
    }

    /// Appends one vertex (u, y, v) per 2-D point (u, v) of the list, in order.
    void add2DPointsWithConstantY(const std::vector<Point2D>& points, T y);

    bool exportToXMSH(const QString& path) const;
    bool exportToVRML(const QString& path) const;

    std::vector<Point3D<T>> vertices;
    std::vector<Indices3> triangles;
};

namespace stitchtext {
/// A number as "%<width>.<precision>f" would write it in the C locale, whatever the process locale.
std::string fixed(double dValue, int nPrecision, int nWidth = 0);
/// A number as the default stream form of a double writes it in the C locale ("%g").
std::string general(double dValue);
} // namespace stitchtext

// The stitching works in double precision; these members are defined for it alone.
template <>
void TriangleMesh<double>::add2DPointsWithConstantY(const std::vector<Point2D>& points, double y);
template <>
bool TriangleMesh<double>::exportToXMSH(const QString& path) const;
template <>
bool TriangleMesh<double>::exportToVRML(const QString& path) const;
