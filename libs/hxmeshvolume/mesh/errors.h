#pragma once
/// \brief What the mesh toolkit throws, so that callers can catch the exact types.
///
/// - `std::runtime_error` with one of the texts below, at hard size limits, for matrices that
///   cannot be resized and for a mesh to voxelise whose points are not all finite;
/// - the plain int -1 (wrong parameter count of an atlas fit, a contour point outside its
///   raster) and -1000 (a matrix smaller than 4 x 4 where one is required);
/// - the text "can't find starting point" (a `const char*`) when the polygonizer finds no
///   point on one side of its function.

namespace IA3D {
namespace errors {
constexpr const char* too_many_points = "Too many points in the mesh.";
constexpr const char* too_many_points_dxf = "Too many points in the mesh";
constexpr const char* too_many_triangles = "Too many triangles in the mesh.";
constexpr const char* too_many_voxels = "Too many voxels in the mesh.";
constexpr const char* array_too_big = "Requested 3D array size is too big";
constexpr const char* point_not_finite = "A point of the mesh has a coordinate that is not finite.";
constexpr const char* no_starting_point = "can't find starting point";
constexpr int wrong_parameter_count = -1;
constexpr int contour_outside_raster = -1;
constexpr int matrix_too_small = -1000;
} // namespace errors
} // namespace IA3D
