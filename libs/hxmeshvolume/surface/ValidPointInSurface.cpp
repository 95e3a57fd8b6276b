/*
 * Decides whether points lie within a surface by comparing their z with a low and a high height
 * map of the mesh, and uses that to clear the outside of a voxel grid. The state runs from -1 (not
 * built) to 1 (ready), or to 0 when there is nothing to build from or the build failed, and the
 * point test answers false unless it is 1. The view has to be set before the maps are built and
 * left alone afterwards, because each test reads its field of view again to find the pixel.
 */
#include "hxmeshvolume/surface/ValidPointInSurface.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/surface/PointInMesh.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include "hximage/CILImage.h"

#include "grid/GridRotation_p.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

typedef std::pair<std::vector<std::vector<double>>, std::vector<std::vector<double>>> HeightMaps;

/// One map as a float image: pixel (row r, column c) = map[c][r].
void fillImage(CILImage& image, const std::vector<std::vector<double>>& map, long n)
{
    image.InitWithType(HXS_DT_DOUBLE, n, n);
    double* pixels = static_cast<double*>(image.get_data());
    if (!pixels)
        return;
    for (long r = 0; r < n; ++r)
        for (long c = 0; c < n; ++c)
            pixels[c + r * n] = map[size_t(c)][size_t(r)];
    // The statistics must be refreshed before the conversion, which is given the minimum and
    // maximum. The result has to be float, the only type the point test accepts.
    image.RefreshImageStats();
    image.ChangeType(HXS_DT_FLOAT, image.getMin(), image.getMax());
}

} // namespace

ValidPointInSurface::ValidPointInSurface(IA3D::mesh& surface) : m_pSurface(&surface)
{
    m_oView = IA3D::mesh_utils::viewinfo();
    m_oView.orthographic = true;
    m_oView.angle = 0.0;
    m_oView.field_of_view = 0.0;
    m_oView.resolution = 0;
    if (surface.points.empty()) {
        // State 0 with no images makes constructLowHightMap return at once.
        m_nState = 0;
        return;
    }
    m_pLowMap = new CILImage();
    m_pHighMap = new CILImage();
    m_oView.field_of_view = 136.0;
    m_oView.resolution = 960;
}

ValidPointInSurface::~ValidPointInSurface()
{
    delete m_pLowMap;
    delete m_pHighMap;
}

void ValidPointInSurface::constructLowHightMap()
{
    QMutexLocker lock(&m_oMutex);
    if (m_nState != -1 || !m_pLowMap || !m_pHighMap)
        return;
    if (m_pLowMap->hasData() && m_pHighMap->hasData())
        return;
    // Marked as failed before the work starts, so an early return below leaves state 0 and later
    // calls don't try again.
    m_nState = 0;
    const long n = long(m_oView.resolution);
    HeightMaps maps;
    IA3D::mesh_utils(*m_pSurface).calculate_height_map(m_oView, maps);
    if (n <= 0 || maps.first.size() != size_t(n))
        return;
    if (m_bSmoothing) {
        C3DMesh scene(QString{});
        VolumeSurfaceConversion::convert(*m_pSurface, scene);
        scene.laplacian_smoothing(9, 100, 0, 0.1f);
        IA3D::mesh smoothed;
        VolumeSurfaceConversion::convert(scene, smoothed);
        smoothed.scaleMesh(0.98);
        HeightMaps inner;
        IA3D::mesh_utils(smoothed).calculate_height_map(m_oView, inner);
        if (inner.first.size() == size_t(n))
            for (long c = 0; c < n; ++c)
                for (long r = 0; r < n; ++r) {
                    double& lo = maps.first[size_t(c)][size_t(r)];
                    double& hi = maps.second[size_t(c)][size_t(r)];
                    // The higher low and the lower high give the overlap of both bodies: 10 to 50
                    // with an inner 12 to 47 becomes 12 to 47.
                    lo = std::max(lo, inner.first[size_t(c)][size_t(r)]);
                    hi = std::min(hi, inner.second[size_t(c)][size_t(r)]);
                }
    }
    fillImage(*m_pLowMap, maps.first, n);
    fillImage(*m_pHighMap, maps.second, n);
    m_nState = 1;
}

bool ValidPointInSurface::isPointInSurface(IA3D::mesh::_Point& p, double tolerance)
{
    if (m_nState <= 0 || !m_pLowMap || !m_pHighMap)
        return false;
    const long W = m_pLowMap->getWidth();
    if (m_pHighMap->getWidth() != W || m_pLowMap->getDataType() != HXS_DT_FLOAT ||
        m_pHighMap->getDataType() != HXS_DT_FLOAT)
        return false;
    float low = 0.0f, high = 0.0f;
    if (!sampleHeightImage(static_cast<const float*>(m_pLowMap->get_data()), W, m_oView.field_of_view, p.x, p.y, low))
        return false;
    if (!sampleHeightImage(static_cast<const float*>(m_pHighMap->get_data()), W, m_oView.field_of_view, p.x, p.y,
                           high))
        return false;
    // With low 10, high 50 and tolerance 1, z from 11 to 49 is accepted, ends included. Where the
    // surface is thinner than twice the tolerance, nothing is inside.
    const float lowBound = float(low + float(tolerance));
    const float highBound = float(high - float(tolerance));
    return double(lowBound) <= p.z && p.z <= double(highBound);
}

void ValidPointInSurface::removeVoxelsOutsideSurface(fVolumeGrid& grid, bool multiCore, double tolerance)
{
    if (multiCore)
        (void)CHXUtilityFns::getMultiCoreSupported();
    if (m_nState < 1)
        constructLowHightMap();
    // Without usable maps the grid is left untouched rather than emptied.
    if (m_nState < 1)
        return;
    // Both are taken before any voxel is cleared, as the rescaling below needs the original
    // values.
    const float oldSum = float(grid.sumValue);
    const float oldMax = float(grid.maxValue);
    const GridRotation rotation(grid);
    const bool hasPoints = !m_pSurface->points.empty();
    const uint64_t nx = grid.xsize, ny = grid.ysize, nz = grid.zsize;
    for (uint64_t i = 0; i < nx; ++i)
        for (uint64_t j = 0; j < ny; ++j)
            for (uint64_t k = 0; k < nz; ++k) {
                IA3D::mesh::_Point c = rotation.apply(grid.getGridCenter(i, j, k));
                if (hasPoints && !isPointInSurface(c, tolerance))
                    grid.values[i][j][k] = 0.0;
            }
    grid.update(0.0);
    // If every voxel was cleared there is no total to restore, and the check avoids dividing by
    // zero. Otherwise a sum that fell from 100 to 80 scales the rest by 1.25.
    if (grid.sumValue > 0.0) {
        const float r = oldSum / float(grid.sumValue);
        if (r > 0.0f && r != 1.0f) {
            for (auto& row : grid.values)
                for (auto& col : row)
                    for (double& v : col)
                        v *= double(r);
            // The statistics are scaled along with the voxels, so no second update is needed.
            grid.maxValue *= double(r);
            grid.minValue *= double(r);
            grid.sumValue = double(oldSum);
        }
    }
    // If the maximum went from 4 to 3.75, the factor is multiplied by 0.9375.
    if (oldMax != 0.0f)
        grid.factor = double(float(grid.maxValue * grid.factor / double(oldMax)));
}
