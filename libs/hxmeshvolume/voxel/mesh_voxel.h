#pragma once
/// \brief `IA3D::mesh_voxel`: a closed mesh cut into planes y = c, the largest contour of each
/// plane drawn and filled into a voxel body, the ends of the body shaped, and the body turned
/// back into a surface (by the polygonizer or by joining one ring of points per slice).
///
/// Voxel (column c, row r, slice s) stands for (x_origin + c x_step, y_origin + s y_step,
/// z_origin + r z_step). Values: 0 empty, 1 contour or tip, 2 filled inside, 3 contour sample,
/// 4 centre mark or nose tip; any non-zero value is inside. The converter binds the mesh (which
/// may change between calls) and is used by one thread at a time.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/voxel/array3D.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace IA3D {

class HXMESHVOLUME_EXPORT mesh_voxel {
public:
    using contour = std::deque<std::pair<double, double>>;

    enum CurveType { polyline = 0, smooth = 1, up_down = 2 };

    /// The contours of one plane with their polyline lengths and the first longest one.
    struct HXMESHVOLUME_EXPORT mesh_slice {
        std::vector<contour>& curves;
        std::vector<double> lengths;
        int64_t longest = -1;
        explicit mesh_slice(std::vector<contour>& c);
    };

    /// A contour fragment cut to the run of closely spaced points around its middle, with tent
    /// weights, and the accumulation of several fragments into one contour.
    struct HXMESHVOLUME_EXPORT mesh_curve {
        double length = 0.0;
        contour curve_points;
        std::vector<int> weights;

        mesh_curve(const contour& c, double max_step);
        void draw_weighted_line(const mesh_voxel& v, unsigned min_points, IA2D::matrix<int>& acc) const;
        static bool get_combined_point(const IA2D::matrix<int>& acc, std::pair<int, int> centre,
                                       std::pair<int, int> previous, double angle, std::pair<int, int>& found);
        static void get_all_combined_points(const mesh_voxel& v, IA2D::matrix<int>& acc, int rays, double max_gap,
                                            contour& out);
        /// The lower outline (smallest z per distinct x) into down and the upper into up.
        static void get_up_down_points(const contour& c, std::vector<std::pair<double, double>>& up,
                                       std::vector<std::pair<double, double>>& down);
    };

    explicit mesh_voxel(const mesh& m);

    void make_voxels(double x_step, double y_step, double z_step, unsigned extra_slices, int min_points, CurveType type);
    void draw_curve(const contour& c, IA2D::matrix<unsigned char>& raster) const;
    void draw_smooth_curve(contour& c, IA2D::matrix<unsigned char>& raster) const;
    void draw_up_down_curve(const contour& c, IA2D::matrix<unsigned char>& raster) const;
    void add_nose(unsigned n);
    void close_bottom();

    // Back to a surface.
    void polygonize(double cube_size, mesh& out, mesh::_Point start);
    void polygonize2(double cube_size, mesh& out);
    void polygonize_natural(mesh& out, unsigned n);
    void insert_points_from_slice_to_mesh(unsigned s, unsigned n, mesh& out);

    /// (row, column) of a contour point on the grid, halves away from zero.
    std::pair<int, int> to_grid(const std::pair<double, double>& xz) const;

    const mesh& m;
    array3D<unsigned char> voxels;
    double x_origin = 0.0, x_step = 0.0;
    double y_origin = 0.0, y_step = 0.0;
    double z_origin = 0.0, z_step = 0.0;
    int64_t first_slice = -1;
    int64_t last_slice = -1;
};

} // namespace IA3D
