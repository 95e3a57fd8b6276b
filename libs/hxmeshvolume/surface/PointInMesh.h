#pragma once
/// \brief Inside tests of a point against a surface mesh from its nearest vertex or from a height
/// image, and the nearest vertex and triangle of a mesh.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/mesh/mesh_utils.h"

#include <cstdint>
#include <vector>

class CILImage;

/// Nearest-point search over a fixed set of points through a uniform cell index. The answer is the
/// one of a full scan: the point of smallest squared distance, the lowest index on ties.
class HXMESHVOLUME_EXPORT ClosestPointIndex {
public:
    explicit ClosestPointIndex(const std::vector<IA3D::mesh::_Point>& points);
    /// The index of the nearest point; 0 for an empty set.
    uint64_t nearest(const IA3D::mesh::_Point& p) const;

private:
    void consider(uint64_t cell, const IA3D::mesh::_Point& p, double& best, uint64_t& bestIndex) const;

    std::vector<IA3D::mesh::_Point> m_points;
    double m_origin[3] = {0, 0, 0};
    double m_cell = 1.0;
    int64_t m_n[3] = {1, 1, 1};
    std::vector<uint32_t> m_start;   ///< first entry of each cell in m_entries, one more at the end
    std::vector<uint32_t> m_entries; ///< point indices, ascending within a cell
};

/// The mesh's nearest-vertex inside test with the vertices indexed once, for many queries.
class HXMESHVOLUME_EXPORT NearestVertexIndex {
public:
    explicit NearestVertexIndex(const IA3D::mesh& mesh);
    uint64_t closestVertex(const IA3D::mesh::_Point& p) const { return m_index.nearest(p); }
    /// As the free isPointInMesh with a mesh.
    bool isPointInMesh(const IA3D::mesh::_Point& p, double tolerance) const;

private:
    const IA3D::mesh& m_mesh;
    ClosestPointIndex m_index;
};

/// True when the point lies more than \a tolerance beyond its nearest vertex in the direction of
/// that vertex's normal (inside for the inward normals of the toolkit's closed surfaces). False
/// for a mesh without points or without point normals.
HXMESHVOLUME_EXPORT bool isPointInMesh(IA3D::mesh& mesh, IA3D::mesh::_Point point, double tolerance);
/// True when the height image, bilinearly interpolated at the point's projection, lies above the
/// point's z; a projection whose four neighbouring pixels are not all inside the image is outside.
HXMESHVOLUME_EXPORT bool isPointInMesh(IA3D::mesh_utils::viewinfo& view, IA3D::mesh::_Point point,
                                       CILImage heightImage);
/// The lowest index of the mesh points at the smallest distance from \a point.
HXMESHVOLUME_EXPORT uint64_t find_closest_vertex(IA3D::mesh& mesh, IA3D::mesh::_Point point);
/// The lowest index of the triangles whose centre is nearest to \a point.
HXMESHVOLUME_EXPORT uint64_t find_closest_triangle(IA3D::mesh& mesh, IA3D::mesh::_Point point);

/// Height-image sample at world (x, y) by the maps' pixel rule, for the two height-map tests:
/// false when the projection's four neighbouring pixels are not all inside the W x W image.
bool sampleHeightImage(const float* pixels, long width, double extent, double x, double y, float& value);
