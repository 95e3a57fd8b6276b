#pragma once
/// \brief `IA3D::mesh_erode`: collapses thin parts of a closed surface, where it comes within a
/// short distance of itself with opposite orientation (the two sides of a sheet, a tail).
///
/// Opposed triangles (centroids closer than d, normals with a dot product below a limit) are
/// found through a grid of cell d, with the order and repetitions of a test of every ordered
/// pair; their points are grouped into regions linked by opposed triangles and each region is
/// moved onto its point nearest the mesh centre. The caller then removes degenerate triangles
/// and unused points. Order: `find_centroids`, `find_opposed_triangles`, `find_neighbours`,
/// `find_connected_regions`, `implode_connected_regions`, on an unchanged mesh.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"

#include <cstdint>
#include <vector>

namespace IA3D {

class HXMESHVOLUME_EXPORT mesh_erode {
public:
    struct _PointData {
        std::size_t point = 0;
        std::vector<std::size_t> triangles;
        uint32_t state = 0; ///< 0 not yet met, 2 queued, 1 in a region
    };

    explicit mesh_erode(mesh& m);

    void find_centroids();
    /// Throws std::runtime_error for a mesh of more than 2^31 - 1 points.
    void find_opposed_triangles(double distance, double cos_limit);
    void make_mesh_from_opposed_triangles();
    void make_mesh_from_not_opposed_triangles();
    void convolution(double radius);
    void find_neighbours();
    int find_connected_regions();
    void implode_connected_regions();

    mesh& surface;
    std::vector<std::size_t> opposed;
    std::vector<mesh::_Point> centroids;
    std::vector<std::size_t> opposed_points;
    std::vector<std::size_t> point_slots;
    std::vector<int32_t> by_t1, by_t2, by_t3;
    std::vector<_PointData> point_data;
    std::vector<std::vector<int64_t>> regions;
};

HXMESHVOLUME_EXPORT bool not_filled(const mesh_erode::_PointData& p);

} // namespace IA3D
