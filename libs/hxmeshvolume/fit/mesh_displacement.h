#pragma once
/// \brief `IA3D::mesh_displacement`: how far each atlas point must move to reach the target
/// surface, spread over a voxel grid, smoothed, refined, and applied to other meshes (the organs
/// of the atlas) by the displacement of the voxel each of their points falls in.
///
/// Computing the field: construct on (target, atlas, step), `setAtlasTransformation`,
/// `calc_displacements`, `make_voxel_array`, `fill_voxel_array`, `calculate_W`, `interpolate`,
/// `fill_voxel_array` again, then keep `get_voxels`. Applying it: construct on (organ, organ, 2),
/// `set_voxels`, `transform_atlas_from_voxel_array`. Both meshes stay the caller's.

#include "hxmeshvolume_export.h"

#include "hxcore/numeric/vtnt_matrix.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/voxel/array3D.h"

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

class matrix;

namespace IA3D {

class HXMESHVOLUME_EXPORT mesh_displacement {
public:
    struct voxel {
        bool inside = false;
        int64_t nearest = 0;
        mesh::_Point center;
        double distance = 0.0;
        mesh::_Vector W;
    };

    mesh_displacement(const mesh& target, mesh& atlas, double step);

    /// The inverse of the linear block (elements 0-2, 4-6, 8-10 as its rows) and the translation
    /// (elements 12-14); false, nothing changed, when the block is singular (|det| < 1e-12).
    bool setAtlasTransformation(const ::matrix* m);
    void calc_vertex_normals();
    void calc_displacements();
    void transform_atlas();
    /// Throws std::runtime_error when a dimension is 2^31 or more, or the grid would hold more
    /// than 2^31 - 1 voxels.
    void make_voxel_array();
    /// Marks the voxels inside the polynomial surface under the reversed transform that are
    /// connected to the voxel holding the origin. False, every voxel outside, when that voxel
    /// lies outside the grid or the parameters are incomplete.
    bool fill_voxel_array(const std::vector<double>& coefficients, const std::vector<double>& atlas_params,
                          const std::vector<double>& offset, const std::vector<double>& unused);
    void calculate_W();
    void calculate_W(std::size_t index);
    /// Twice the resolution; W interpolated linearly at the new centres.
    void interpolate();
    const array3D<voxel>& get_voxels() const { return voxels; }
    void set_voxels(const array3D<voxel>& v);
    void transform_atlas_from_voxel_array(mesh& out) const;

    static int64_t find_nearest_vertex(const mesh::_Point& p, const mesh& m);
    std::tuple<long, long, long> find_voxel(const mesh::_Point& p) const; ///< (row, column, slice)
    int64_t find_nearest_to_vertex_normal(const mesh::_Point& p, const mesh& m) const;
    voxel find_nearest_inside_voxel(const mesh::_Point& p) const;
    void find_centroids();

    const mesh& target;
    mesh& atlas;
    std::vector<mesh::_Point> target_centroids, atlas_centroids;
    std::vector<mesh::_Vector> vertex_normals;
    std::vector<mesh::_Vector> displacements;
    double step = 0.0;
    array3D<voxel> voxels;
    std::pair<double, double> x_bounds{0.0, 0.0}, y_bounds{0.0, 0.0}, z_bounds{0.0, 0.0};
    VTNT::Matrix<double> atlas_inverse;
    mesh::_Point atlas_offset;
};

} // namespace IA3D
