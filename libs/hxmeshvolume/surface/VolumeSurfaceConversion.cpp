/*
 * Moves surfaces between the toolkit mesh and the scene mesh, and voxels between the scene volume
 * and the grid, and measures how far two voxel lists differ. Wherever voxels are binned, the
 * centre of cell 0 lies half a voxel inside the lower corner of the box, and indices are rounded
 * to the nearest cell. Converting a grid together with a surface first trims the grid with
 * ValidPointInSurface and then uses the plain grid conversion.
 */
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/surface/ValidPointInSurface.h"

#include "vtnt/vtnt_vector.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGNode.h"

#include "hximage/CILMathFns.h"

#include "grid/GridRotation_p.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Used for cell counts and indices, where a quotient such as 2.9999 from float arithmetic must
// become 3; a plain cast would give 2.
inline long roundNearest(double v)
{
    return long(CILMathFns::round(v, IL_ROUND_NEAREST));
}

} // namespace

bool VolumeSurfaceConversion::convert(C3DMesh& source, IA3D::mesh& target)
{
    target.clear();
    const unsigned long n = source.getNumOfVertices();
    for (unsigned long v = 0; v < n; ++v) {
        double x = 0, y = 0, z = 0;
        source.getVertex(v, x, y, z);
        target.add_point(IA3D::mesh::_Point(x, y, z));
    }
    for (unsigned long t = 0; t < source.getNumOfTriangles(); ++t) {
        unsigned int a = 0, b = 0, c = 0;
        source.getTriangle(t, a, b, c);
        target.add_triangle(IA3D::mesh::_Triangle(int32_t(a), int32_t(b), int32_t(c)));
    }
    // The colour of the first face set stands for the whole mesh; without one, light grey is used.
    const float* colour = source.faceSets().isEmpty() ? nullptr : source.getFaceSetColor(0);
    const double opacity = double(source.getOpacity());
    if (colour)
        target.set_color(double(colour[0]), double(colour[1]), double(colour[2]), opacity);
    else
        target.set_color(0.8, 0.8, 0.8, opacity);
    // Normals and bounding box follow from the geometry, so they come after the last point and
    // triangle.
    target.calculate_normals();
    target.calculate_bounding_box();
    return true;
}

bool VolumeSurfaceConversion::convert(const IA3D::mesh source, C3DMesh& target)
{
    // Coordinates are narrowed to float and packed three to a vertex, so a round trip through the
    // scene mesh loses double precision.
    std::vector<float> vertices;
    vertices.reserve(source.points.size() * 3);
    for (const auto& p : source.points) {
        vertices.push_back(float(p.x));
        vertices.push_back(float(p.y));
        vertices.push_back(float(p.z));
    }
    std::vector<unsigned int> triangles;
    triangles.reserve(source.triangles.size() * 3);
    for (const auto& t : source.triangles) {
        triangles.push_back(unsigned(t.t1));
        triangles.push_back(unsigned(t.t2));
        triangles.push_back(unsigned(t.t3));
    }
    DiffColor colour;
    colour.red = float(source.color.red);
    colour.green = float(source.color.green);
    colour.blue = float(source.color.blue);
    const bool loaded = target.loadData(vertices.data(), source.points.size(), triangles.data(),
                                        source.triangles.size(), colour);
    target.setOpacity(float(source.color.opacity));
    return loaded;
}

bool VolumeSurfaceConversion::convert(C3DVolume& source, fVolumeGrid& target)
{
    Coord3d lo, hi;
    source.getBBox(lo, hi);
    const float s = source.getVoxelSize();
    const long nx = roundNearest((hi.x - lo.x) / double(s));
    const long ny = roundNearest((hi.y - lo.y) / double(s));
    const long nz = roundNearest((hi.z - lo.z) / double(s));
    target.resize(nx > 0 ? nx : 0, ny > 0 ? ny : 0, nz > 0 ? nz : 0);
    // With a box from 0 to 10 and voxel size 2 there are 5 cells and the first centre is at 1; a
    // voxel at x = 5 goes to index (5 - 1) / 2 = 2.
    const float ox = float(lo.x) + s / 2.0f, oy = float(lo.y) + s / 2.0f, oz = float(lo.z) + s / 2.0f;
    target.activeVoxelList.clear();
    for (const C3DVolume::Voxel& voxel : source.voxels()) {
        const C3DVolume::Voxel* v = &voxel;
        const long i = roundNearest(double((v->x - ox) / s));
        const long j = roundNearest(double((v->y - oy) / s));
        const long k = roundNearest(double((v->z - oz) / s));
        // Voxels whose rounded index falls outside the box are dropped.
        if (i < 0 || j < 0 || k < 0 || uint64_t(i) >= target.xsize || uint64_t(j) >= target.ysize ||
            uint64_t(k) >= target.zsize)
            continue;
        // Added rather than assigned, so voxels that share a cell contribute their sum.
        target.values[size_t(i)][size_t(j)][size_t(k)] += double(v->intensity);
    }
    target.xGridsize = target.yGridsize = target.zGridsize = double(s);
    // The grid origin is the centre of the first cell, not the corner of the box.
    target.xOrigin = double(ox);
    target.yOrigin = double(oy);
    target.zOrigin = double(oz);
    target.update(0.0);
    return true;
}

bool VolumeSurfaceConversion::convert(fVolumeGrid& source, C3DVolume& target, bool unitIntensities)
{
    // The volume takes a single voxel size, so unequal grid edges are averaged: 1, 1 and 2 give
    // about 1.33.
    const float size = float(source.xGridsize + source.yGridsize + source.zGridsize) / 3.0f;
    // Sized and filled from the list, which may differ from the count (after a refinement).
    const size_t count = size_t(source.activeVoxelList.size());
    // An empty list or a failed allocation returns false before the target is touched.
    if (count == 0)
        return false;
    std::vector<C3DVolume::Voxel> voxels;
    try {
        voxels.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const GridRotation rotation(source);
    float lo = 0.0f, hi = 0.0f;
    size_t n = 0;
    for (const VoxelIndex& v : source.activeVoxelList) {
        const IA3D::mesh::_Point p = rotation.apply(source.getGridCenter(v.i, v.j, v.k));
        C3DVolume::Voxel& out = voxels[n];
        out.x = float(p.x);
        out.y = float(p.y);
        out.z = float(p.z);
        out.id = C3DSGNode::getObjectCount();
        out.intensity = unitIntensities ? 1.0f : float(source.values[v.i][v.j][v.k]);
        // The first voxel seeds the range. Starting from zero would stretch intensities of 3 to 7
        // into 0 to 7.
        if (n == 0) {
            lo = hi = out.intensity;
        } else {
            lo = std::min(lo, out.intensity);
            hi = std::max(hi, out.intensity);
        }
        ++n;
    }
    return target.loadVoxelData(size, (unsigned long)count, voxels.data(), lo, hi);
}

// Changes the source grid as well: voxels outside the surface stay zeroed and the others rescaled
// after the call.
bool VolumeSurfaceConversion::convert(fVolumeGrid& source, C3DVolume& target, IA3D::mesh& surface,
                                      IA3D::mesh_utils::viewinfo& view, bool unitIntensities)
{
    ValidPointInSurface inside(surface);
    // The view must replace the default one before the maps are built, since they are computed
    // from it.
    inside.m_oView = view;
    inside.constructLowHightMap();
    inside.removeVoxelsOutsideSurface(source, true, 1.0);
    const bool bConverted = convert(source, target, unitIntensities);
    // Read after the trimming, which adjusts the factor to the new maximum. It is set even if the
    // conversion returned false.
    target.setMeasurementScaleFactor(float(source.factor));
    return bConverted;
}

// Bins both lists into the same dense grid and compares them cell by cell, so the order of the
// voxels doesn't matter and those sharing a cell are summed. The relative figure is measured
// against the first list, so swapping the lists can change it.
bool compareVoxelSolutions(const std::vector<C3DVolume::Voxel>& first, const std::vector<C3DVolume::Voxel>& second,
                           Coord3d boxMin, Coord3d boxMax, float voxelSize, SVoxelSolutionCompareResult& result)
{
    const long nx = roundNearest((boxMax.x - boxMin.x) / double(voxelSize));
    const long ny = roundNearest((boxMax.y - boxMin.y) / double(voxelSize));
    const long nz = roundNearest((boxMax.z - boxMin.z) / double(voxelSize));
    // Widened to 64 bits before multiplying, because long has only 32 bits on some platforms. A
    // box without extent on an axis gives no cells.
    const int64_t n = (nx > 0 && ny > 0 && nz > 0) ? int64_t(nx) * ny * nz : 0;
    const float ox = float(boxMin.x) + voxelSize / 2.0f, oy = float(boxMin.y) + voxelSize / 2.0f,
                oz = float(boxMin.z) + voxelSize / 2.0f;
    VTNT::Vector<float> A(n), B(n);
    auto fill = [&](const std::vector<C3DVolume::Voxel>& list, VTNT::Vector<float>& into) {
        for (const auto& v : list) {
            const long i = roundNearest(double((v.x - ox) / voxelSize));
            const long j = roundNearest(double((v.y - oy) / voxelSize));
            const long k = roundNearest(double((v.z - oz) / voxelSize));
            if (i < 0 || j < 0 || k < 0 || i >= nx || j >= ny || k >= nz)
                continue;
            // x runs fastest: with nx = 4 and ny = 3, cell (1, 2, 1) is at 1 + 8 + 12 = 21.
            into[int64_t(i) + int64_t(nx) * j + int64_t(nx) * ny * k] += v.intensity;
        }
    };
    fill(first, A);
    fill(second, B);
    const VTNT::Vector<float> D = A - B;
    double squares = 0.0;
    // The float sum only decides whether the first list is non-zero; the division uses the double
    // sum.
    float normA = 0.0f;
    double normAd = 0.0;
    for (int64_t m = 0; m < n; ++m) {
        squares += double(D[m] * D[m]);
        normA += A[m] * A[m];
        normAd += double(A[m]) * double(A[m]);
    }
    result.dAbsoluteDifference = std::sqrt(squares);
    // For A = (3, 4) and B = (3, 1) the absolute difference is 3 and the norm of A is 5, giving 60
    // percent. With no cells or an all-zero first list there is nothing to relate to, and -1 says
    // so.
    result.dRelativeDifference = (n > 0 && normA > 0.0f) ? 100.0 * result.dAbsoluteDifference / std::sqrt(normAd) : -1.0;
    return true;
}
