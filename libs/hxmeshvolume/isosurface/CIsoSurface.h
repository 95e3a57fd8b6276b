#pragma once
/// \brief `CIsoSurface`: marching cubes of an occupancy grid, a valued grid at an iso value or a
/// raw block of 8-bit samples, into a caller's mesh. Every grid edge has a numeric identity; the
/// cut on an edge is computed once and stored under it, so the vertices of neighbouring cells are
/// welded without any search, and triangles are renumbered in one pass at the end.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/grid/bVolumeGrid.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/mesh/mesh.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

struct POINT3DID {
    uint32_t newID = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class HXMESHVOLUME_EXPORT CIsoSurface {
public:
    explicit CIsoSurface(IA3D::mesh& output);
    ~CIsoSurface();
    CIsoSurface(const CIsoSurface&) = delete;
    CIsoSurface& operator=(const CIsoSurface&) = delete;

    /// Surface of the on voxels.
    void GenerateSurface(bVolumeGrid& grid);
    /// Surface of the voxels whose value is at least \a iso.
    void GenerateSurface(fVolumeGrid& grid, double iso);
    /// Surface of a block of (cx + 1)(cy + 1)(cz + 1) bytes, x fastest; false when the long
    /// process was aborted (the mesh then stays as it was, or empty when it held a surface).
    bool GenerateSurface(const unsigned char* samples, uint64_t cx, uint64_t cy, uint64_t cz, float lx, float ly,
                         float lz, IA3D::mesh::_Point& origin, unsigned char iso);
    /// As above with the abort query given (the long-process bracket's by default).
    bool GenerateSurface(const unsigned char* samples, uint64_t cx, uint64_t cy, uint64_t cz, float lx, float ly,
                         float lz, IA3D::mesh::_Point& origin, unsigned char iso,
                         const std::function<bool()>& aborted);
    void DeleteSurface();
    bool IsSurfaceValid() const { return m_bValidSurface; }

    static const int m_edgeTable[256];
    static const int m_triTable[256][16];
    static fVolumeGrid kernal1;
    static bVolumeGrid kernal2;

    uint32_t GetVertexID(uint64_t x, uint64_t y, uint64_t z) const;
    uint32_t GetEdgeID(uint64_t x, uint64_t y, uint64_t z, unsigned edge) const;
    POINT3DID Interpolate(float x1, float y1, float z1, float x2, float y2, float z2, double s1, double s2) const;

private:
    template <class Sample>
    bool march(Sample sample, const std::function<bool()>* aborted);
    /// The march of a byte block straight into the output mesh, in slabs of cells on the image
    /// library's worker threads: edge cuts are counted per plane first, so every vertex and
    /// triangle has its place (vertices in edge-identity order, triangles in cell order) before any
    /// is computed. False when \a aborted answered true (asked on the calling thread only).
    bool marchBytes(const unsigned char* samples, unsigned char iso, const IA3D::mesh::_Point& origin,
                    const std::function<bool()>& aborted, std::vector<IA3D::mesh::_Point>& points,
                    std::vector<IA3D::mesh::_Triangle>& triangles) const;
    bool prepare(uint64_t cx, uint64_t cy, uint64_t cz);
    void RenameVerticesAndTriangles(IA3D::mesh::_Point& origin);
    void gridSurface(bVolumeGrid& grid, const std::function<bool(uint64_t, uint64_t, uint64_t)>& inside,
                     const std::function<double(uint64_t, uint64_t, uint64_t)>& value);

    std::map<uint32_t, POINT3DID> m_i2pt3idVertices;
    std::vector<IA3D::mesh::_Triangle> m_trivecTriangles;
    uint64_t m_nCellsX = 0, m_nCellsY = 0, m_nCellsZ = 0;
    float m_fCellLengthX = 0.0f, m_fCellLengthY = 0.0f, m_fCellLengthZ = 0.0f;
    bool m_bValidSurface = false;
    IA3D::mesh& m_oMesh;
    double m_tIsoLevel = 0.0;
};
