#pragma once
/// \brief `IA3D::mesh`, the triangle mesh of the toolkit, and its geometric helpers.
///
/// A plain value type: points, triangles (signed 32-bit indices into the points), one unit
/// normal per triangle and per point, an axis-aligned bounding box and a colour. Normals and
/// ranges are caches that only the operations that say so refresh. The normal of a triangle is
/// (P3 - P1) x (P2 - P1), normalised: it points to the side from which t1, t2, t3 run clockwise.
/// Algorithms of the toolkit bind a caller's mesh by reference and never own it.

#include "hxmeshvolume_export.h"

#include "hxcore/roi/IA2D.h"

#include <cstdint>
#include <deque>
#include <list>
#include <utility>
#include <vector>

namespace IA3D {

class HXMESHVOLUME_EXPORT mesh {
public:
    struct _Point {
        double x = 0.0, y = 0.0, z = 0.0;
        _Point() = default;
        _Point(double px, double py, double pz) : x(px), y(py), z(pz) {}
    };
    struct _Vector {
        double x = 0.0, y = 0.0, z = 0.0;
        _Vector() = default;
        _Vector(double px, double py, double pz) : x(px), y(py), z(pz) {}
    };
    struct _Triangle {
        int32_t t1 = 0, t2 = 0, t3 = 0;
        _Triangle() = default;
        _Triangle(int32_t a, int32_t b, int32_t c) : t1(a), t2(b), t3(c) {}
    };
    struct _Color {
        double red = 0.0, green = 0.0, blue = 0.0, opacity = 0.0;
    };

    std::vector<_Point> points;
    std::vector<_Vector> normals;
    std::vector<_Triangle> triangles;
    std::vector<_Vector> point_normals;
    std::pair<double, double> x_range{0.0, 0.0};
    std::pair<double, double> y_range{0.0, 0.0};
    std::pair<double, double> z_range{0.0, 0.0};
    _Color color;

    mesh() = default;
    mesh(const mesh&) = default;
    mesh& operator=(const mesh& other)
    {
        if (this != &other) {
            points = other.points;
            normals = other.normals;
            triangles = other.triangles;
            point_normals = other.point_normals;
            x_range = other.x_range;
            y_range = other.y_range;
            z_range = other.z_range;
            color = other.color;
        }
        return *this;
    }
    virtual ~mesh() = default;

    /// Exchanges the four sequences and the colour; each mesh keeps its own ranges.
    void swap(mesh& other);

    uint64_t get_num_points() const { return points.size(); }
    uint64_t get_num_triangles() const { return triangles.size(); }
    _Point get_point(std::size_t i) const { return points[i]; }
    _Triangle get_triangle(std::size_t i) const { return triangles[i]; }
    _Color get_color() const { return color; }
    std::pair<double, double> get_x_range() const { return x_range; }
    std::pair<double, double> get_y_range() const { return y_range; }
    std::pair<double, double> get_z_range() const { return z_range; }
    bool is_empty() const { return points.empty(); }
    /// The point normal negated: turned to the side from which the triangles run counter-clockwise.
    _Vector get_out_point_normal(std::size_t i) const
    {
        return _Vector(0.0 - point_normals[i].x, 0.0 - point_normals[i].y, 0.0 - point_normals[i].z);
    }
    void set_color(double red, double green, double blue, double opacity)
    {
        color.red = red;
        color.green = green;
        color.blue = blue;
        color.opacity = opacity;
    }

    void add_point(const _Point& p);
    void add_triangle(const _Triangle& t);
    void add_normal(const _Vector& n);
    void reserve_point_size(std::size_t n);
    void reserve_trangle_size(std::size_t n);
    void clear();

    void calculate_normals();
    void calculate_point_normals();
    void calculate_bounding_box();
    _Point get_center() const;
    _Point get_triangle_center(std::size_t i) const;

    void adjust(const _Vector& v);
    void adjust_origin();
    void rotateX(double a);
    void rotateY(double a);
    void rotateZ(double a);
    void rotateX(double a, _Point& c);
    void rotateY(double a, _Point& c);
    void rotateZ(double a, _Point& c);
    void rotateXYZ(double rx, double ry, double rz);
    /// Applies a 4 x 4 matrix to the row vectors (x, y, z, 1) (translation in row 3), about the
    /// centre when asked; smaller matrices are ignored. Refreshes normals and ranges.
    void transform(IA2D::matrix<double>& m, bool about_centre);
    void scaleMesh(double f);
    /// Shifts every coordinate by (r - 0.5) * amplitude, r uniform in [0, 1) from a generator
    /// seeded the same way at every call: noise centred on zero.
    void add_noise(double ax, double ay, double az);
    /// The heights of the surface at (x, y): one entry per triangle whose projection holds (x, y)
    /// strictly inside, in triangle order.
    std::list<_Point> getVerticesOnSurfaceAlongZ(double x, double y) const;

    // Clean-up, connectivity and orientation.
    void remove_degenerate_triangles();
    void remove_invalid_triangles();
    void remove_unused_points();
    void remove_same_points();
    void remove_not_connected_triangles();
    void mark_connectivity(int seed, std::vector<bool>& region, int& count,
                           std::vector<std::deque<unsigned long>>& point_triangles);
    std::size_t get_num_used_points() const;
    void fix_triangle_orientation();
    void flip_triangle_orientation();

private:
    void refresh();
};

/// Orders point indices of one mesh by x, then y, then z.
struct HXMESHVOLUME_EXPORT less_point {
    const mesh& m;
    explicit less_point(const mesh& bound) : m(bound) {}
    bool operator()(std::size_t i, std::size_t j) const;
};

HXMESHVOLUME_EXPORT void reduce_to_unit(mesh::_Vector& v);
HXMESHVOLUME_EXPORT double dot_product(const mesh::_Vector& a, const mesh::_Vector& b);
HXMESHVOLUME_EXPORT mesh::_Vector cross_product(const mesh::_Vector& a, const mesh::_Vector& b, bool normalise);
HXMESHVOLUME_EXPORT mesh::_Point get_centroid(const mesh& m, const mesh::_Triangle& t);
HXMESHVOLUME_EXPORT mesh::_Vector get_normal(const mesh& m, const mesh::_Triangle& t);
HXMESHVOLUME_EXPORT bool comp_by_x(const mesh::_Point& a, const mesh::_Point& b);
HXMESHVOLUME_EXPORT bool comp_by_y(const mesh::_Point& a, const mesh::_Point& b);
HXMESHVOLUME_EXPORT bool comp_by_z(const mesh::_Point& a, const mesh::_Point& b);
/// Segment test against the front face (right-handed normal of p0, p1, p2 facing the origin):
/// the parameter t in [0, 1] of the hit origin + t dir, edges and corners included, with the
/// hit in \a hit; the largest finite double, \a hit untouched, otherwise.
HXMESHVOLUME_EXPORT double RayTriangleIntersect(const mesh::_Point& origin, const mesh::_Vector& dir,
                                                const mesh::_Point& p0, const mesh::_Point& p1,
                                                const mesh::_Point& p2, mesh::_Point& hit);

} // namespace IA3D
