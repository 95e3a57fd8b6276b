#pragma once
/// \brief `IA3D::mesh_utils`: views, height maps and visible points of a mesh, its edges, holes
/// and hole closing, triangle regions and merging.
///
/// Bound to one caller's mesh, which it never owns. The view operations only read the mesh and
/// work on their own copy, so several may run at once on one unchanged mesh. The edge, hole and
/// region operations run in their fixed orders (`find_all_edges`, `find_edges_around_holes`,
/// `find_connected_edges_around_holes`, `close_holes`; `sort_triangles`, `fill_triangle_graph`,
/// `find_regions`, `remove_small_regions`) on a mesh that does not change in between.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"

#include <cstdint>
#include <list>
#include <vector>

namespace IA3D {

class HXMESHVOLUME_EXPORT mesh_utils {
public:
    /// One camera view of the subject.
    struct HXMESHVOLUME_EXPORT viewinfo {
        bool orthographic = true;
        double angle = 0.0;               ///< radians about an axis parallel to y
        double projection_distance = 0.0; ///< centre of projection above the reference plane
        double field_of_view = 0.0;       ///< side of the square mapped, centred on x = y = 0
        double reference_height = 0.0;
        double camera_height = 0.0;
        uint64_t resolution = 0;          ///< cells per side
        double mirror_offset = 0.0;       ///< x of the rotation axis

        /// Rotation about the axis x = mirror_offset, z = 0 followed by a mirror in z (the
        /// identity for angle 0), for `mesh::transform`.
        IA2D::matrix<double> getTransformation() const;
    };

    struct edge {
        int32_t first_point = 0;
        int32_t second_point = 0;
        int32_t first_triangle = 0;
        int32_t second_triangle = -1;
        bool operator<(const edge& o) const
        {
            return first_point != o.first_point ? first_point < o.first_point : second_point < o.second_point;
        }
    };

    struct triangle_node {
        uint32_t triangle_index = 0xffffffffu;
        std::vector<int32_t> neighbours{-1, -1, -1};
        uint32_t label = 0xffffffffu;
    };

    explicit mesh_utils(mesh& m);

    // Views.
    std::vector<std::vector<double>> calculate_height_map(const viewinfo& view) const;
    void calculate_height_map(const viewinfo& view,
                              std::pair<std::vector<std::vector<double>>, std::vector<std::vector<double>>>& maps) const;
    std::vector<uint64_t> get_visible_points(const std::vector<std::vector<double>>& map, const viewinfo& view) const;
    std::vector<uint64_t> find_visible_points(double angle, double distance) const;

    // Edges and holes.
    void find_all_edges();
    void find_edges_around_holes();
    uint64_t find_connected_edges_around_holes();
    void close_holes();

    // Regions and merging.
    void sort_triangles();
    void fill_triangle_graph();
    uint64_t find_regions();
    void remove_small_regions();
    void swap_x_y();
    void merge(const std::list<mesh*>& meshes);

    /// Moves every source point that lies behind the tangent plane of its nearest surface point
    /// onto that point.
    static void contraintSourceIntoSurface(mesh& source, const mesh& surface);

    mesh& m;
    std::vector<edge> edges;
    std::vector<edge> boundary_edges;
    std::vector<std::vector<int32_t>> holes;
    std::vector<int32_t> triangles_by_t1, triangles_by_t2, triangles_by_t3;
    std::vector<triangle_node> triangle_graph;
    std::vector<std::vector<int32_t>> regions;
};

/// True when a has fewer elements than b.
HXMESHVOLUME_EXPORT bool less_size(const std::vector<int32_t>& a, const std::vector<int32_t>& b);

} // namespace IA3D
