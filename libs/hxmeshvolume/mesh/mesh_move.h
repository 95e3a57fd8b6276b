#pragma once
/// \brief `IA3D::mesh_move`: rotations, translations and scalings of a bound mesh's points, the
/// rotation composed so far, and alignment of a mesh with the axes by straight-line fits.
///
/// Rotation matrices act on column vectors: about x rows (1, 0, 0), (0, c, s), (0, -s, c); about
/// y (c, 0, s), (0, 1, 0), (-s, 0, c); about z (c, s, 0), (-s, c, 0), (0, 0, 1). Nothing here
/// refreshes normals or ranges.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"

#include <vector>

namespace IA3D {

class HXMESHVOLUME_EXPORT mesh_move {
public:
    explicit mesh_move(mesh& m);

    void rotate_x(double a, bool apply);
    void rotate_y(double a, bool apply);
    void rotate_z(double a, bool apply);
    /// Angles about z, y and x in this order (three entries at least).
    void rotate(const std::vector<double>& angles, bool apply);
    void inverse_rotate(const std::vector<double>& angles, bool apply);
    void calc_point(const mesh::_Point& p, mesh::_Point& out) const;
    static void calc_point(const IA2D::matrix<double>& M, const mesh::_Point& p, mesh::_Point& out);
    static void calc_point(const IA2D::matrix<double>& M, const std::vector<double>& t, const mesh::_Point& p, mesh::_Point& out);
    void calc_all_points(const IA2D::matrix<double>& M);
    void calc_all_points(const IA2D::matrix<double>& M, const std::vector<double>& t);
    void rotate_and_translate(const IA2D::matrix<double>& M);
    void adjust_x_y(double& a, double& b, double& angle);
    void adjust_x_z(double& a, double& b, double& angle);
    void adjust_y_z(double& a, double& b, double& angle);
    std::vector<double> adjust_all();
    /// Spans of the surface along the three axes through the origin: each axis is walked from
    /// beyond the mesh at either end; -infinity for an axis that meets no triangle.
    static void find_medial_axis_range(const mesh& m, double& rx, double& ry, double& rz);
    /// The bound mesh becomes m1 scaled about the origin to the extents (stored ranges) of m2;
    /// an axis along which m1 has no extent keeps the factor 1.
    std::vector<double> adjust_size(const mesh& m1, const mesh& m2);

    mesh& m;
    IA2D::matrix<double> rotation;

private:
    void rotateBy(const IA2D::matrix<double>& R, bool apply);
    void fitLine(int u, int v, double& a, double& b) const;
};

} // namespace IA3D
