/*
 * Turns a skin mesh into polynomial coefficients and a rebuilt mesh, away from the calling thread.
 * run() passes the caller's mesh to CMouseAtlasFitImport, which converts it to the toolkit type,
 * and on to CMouseAtlasFindPolynomial, which closes, re-voxelises, fits and tiles it. Failures
 * travel up as exceptions and end in run(), where they become a false result. The result members
 * carry no lock, so they must be read only after the thread has finished.
 */
#include "CMouseAtlasMeshCoeffThread.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxmeshvolume/fit/mesh_fit.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/mesh/mesh_utils.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxmeshvolume/voxel/mesh_voxel.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
const QString kStatusPrefix = QStringLiteral("Import Organ Atlas -> Calculating Mesh Coefficients: ");
constexpr double kPi = 3.14159265358979323846;
constexpr double kOffset = 4.0;
} // namespace

CMouseAtlasMeshCoeffThread::CMouseAtlasMeshCoeffThread(C3DMesh* pMesh) : QThread(nullptr), m_pMesh(pMesh)
{
    hxtoolkit::publishWorkerEnd(*this);
}

CMouseAtlasMeshCoeffThread::~CMouseAtlasMeshCoeffThread()
{
    // The fit works on the caller's skin mesh: it ends before its thread object goes.
    hxtoolkit::finishWorker(*this, QStringLiteral("Import Organ Atlas: the mesh coefficients"));
}

void CMouseAtlasMeshCoeffThread::setStatus(const QString& strStatus)
{
    if (!m_pProgressThread)
        return;
    m_pProgressThread->setStatusMessage(kStatusPrefix + strStatus);
    postLogEntry(kStatusPrefix + strStatus, 16);
}

void CMouseAtlasMeshCoeffThread::run()
{
    auto pImport = std::make_unique<CMouseAtlasFitImport>();
    if (m_pProgressThread)
        m_pProgressThread->start(QThread::InheritPriority);
    try {
        // Null when no mesh was given or when it has been destroyed since; the throw sends this
        // case down the same failure path as the fit.
        if (!m_pMesh)
            throw std::runtime_error("no skin mesh");
        m_bResult = pImport->MakeSkinPolynomialFit(this, *m_pMesh, m_vPolynomialVector, m_vAdjustVector);
    } catch (...) {
        // Everything must be caught: voxelPass throws an int, not a std::exception, and an
        // exception leaving run() would terminate the program. The progress thread below is
        // stopped on both paths.
        postLogEntry(kStatusPrefix, 3);
        m_bResult = false;
    }
    if (m_pProgressThread)
        m_pProgressThread->stop();
}

CMouseAtlasFitImport::CMouseAtlasFitImport() : m_pFindPolynomial(new CMouseAtlasFindPolynomial) {}

CMouseAtlasFitImport::~CMouseAtlasFitImport()
{
    delete m_pFindPolynomial;
}

bool CMouseAtlasFitImport::MakeSkinPolynomialFit(CMouseAtlasMeshCoeffThread* pThread, C3DMesh& oSkin,
                                                 std::vector<double>& vCoeffs, std::vector<double>& vAdjust)
{
    IA3D::mesh oMesh;
    VolumeSurfaceConversion::convert(oSkin, oMesh);
    // Merging coincident points can collapse triangles, so the degenerate ones are removed after
    // it.
    oMesh.remove_same_points();
    oMesh.remove_degenerate_triangles();
    oMesh.remove_invalid_triangles();
    m_pFindPolynomial->MakeSkinPolynomialFit(pThread, oMesh, vCoeffs, vAdjust);
    // Reached only when the fit did not throw, so a failed run never writes a half-processed mesh
    // back to the skin.
    VolumeSurfaceConversion::convert(oMesh, oSkin);
    return true;
}

bool CMouseAtlasFindPolynomial::MakeSkinPolynomialFit(CMouseAtlasMeshCoeffThread* pThread, IA3D::mesh& oMesh,
                                                      std::vector<double>& vCoeffs, std::vector<double>& vAdjust)
{
    // Added before any step that can throw: after a failure these zeros are present while vCoeffs
    // still holds what it had.
    vAdjust.insert(vAdjust.end(), {0.0, 0.0, 0.0});
    if (pThread)
        pThread->setStatus(QStringLiteral("Preprocess mesh for implicit mesh generation..."));
    GetErodedMesh(oMesh);
    // Degree 6 in three variables gives 9 * 8 * 7 / 6 = 84 terms.
    IA3D::mesh_fit oFit(oMesh, 6, kOffset);
    oFit.find_centroids();
    if (pThread)
        pThread->setStatus(QStringLiteral("Solving matrix equations for coeffecients..."));
    oFit.make_M();
    // A singular normal matrix leaves every coefficient at 0: no description of the skin, so the
    // run fails instead of packing zeros as a result.
    if (!oFit.calculate_a())
        throw std::runtime_error("singular normal matrix");
    const IA3D::mesh::_Point c = oMesh.get_center();
    // Tiling needs the solved coefficients and the m_dStep set by GetErodedMesh; its spacing
    // matches the one voxelPass polygonizes with.
    oFit.tile(c.x, c.y, c.z, 4.0 * m_dStep);
    vCoeffs = oFit.get_a();
    if (pThread)
        pThread->setStatus(QStringLiteral("Mesh Coefficients Succesfully Generated!"));
    return true;
}

namespace {

/// One voxelisation pass: the mesh replaced by the surface of its voxel body.
void voxelPass(IA3D::mesh& oMesh, double dStep, const IA3D::mesh::_Point& c)
{
    const double ex = oMesh.get_x_range().second - oMesh.get_x_range().first;
    const double ey = oMesh.get_y_range().second - oMesh.get_y_range().first;
    const double ez = oMesh.get_z_range().second - oMesh.get_z_range().first;
    IA3D::mesh_voxel oVoxels(oMesh);
    // Voxel spacing follows each axis: extents of 40, 30 and 100 give 0.4, 0.3 and 1.0. The
    // surface below is rebuilt at one spacing for all axes, 4.0 for a dStep of 1.0.
    oVoxels.make_voxels(ex / 100.0, ey / 100.0, ez / 100.0, 0, 30, IA3D::mesh_voxel::polyline);
    oVoxels.close_bottom();
    oVoxels.polygonize(4.0 * dStep, oMesh, c);
    if (oMesh.get_num_points() == 0 && oMesh.get_num_triangles() == 0)
        throw -1;
}

} // namespace

void CMouseAtlasFindPolynomial::GetErodedMesh(IA3D::mesh& oMesh)
{
    {
        // Each call works on what the one before it found: edges, then hole edges, then connected
        // loops, then the filling.
        IA3D::mesh_utils oUtils(oMesh);
        oUtils.find_all_edges();
        oUtils.find_edges_around_holes();
        oUtils.find_connected_edges_around_holes();
        oUtils.close_holes();
    }
    oMesh.calculate_normals();
    oMesh.calculate_bounding_box();
    IA3D::mesh::_Point c = oMesh.get_center();
    const double ex = oMesh.get_x_range().second - oMesh.get_x_range().first;
    const double ey = oMesh.get_y_range().second - oMesh.get_y_range().first;
    const double ez = oMesh.get_z_range().second - oMesh.get_z_range().first;
    // One hundredth of the longest side, so 1.0 for 40 x 30 x 100. It is set once and kept for all
    // three passes and the final tiling.
    m_dStep = std::max({ex, ey, ez}) / 100.0;
    voxelPass(oMesh, m_dStep, c);

    oMesh.calculate_normals();
    oMesh.calculate_bounding_box();
    oMesh.rotateX(kPi / 2.0);
    c = oMesh.get_center();
    oMesh.calculate_normals();
    oMesh.calculate_bounding_box();
    voxelPass(oMesh, m_dStep, c);

    // Undone before the next turn, so that the Z rotation starts from the skin's own axes.
    oMesh.rotateX(-kPi / 2.0);
    oMesh.calculate_normals();
    oMesh.calculate_bounding_box();
    oMesh.rotateZ(kPi / 2.0);
    c = oMesh.get_center();
    oMesh.calculate_normals();
    oMesh.calculate_bounding_box();
    voxelPass(oMesh, m_dStep, c);

    // Back to the original orientation, so the fitted polynomial and the tiled mesh line up with
    // the skin.
    oMesh.rotateZ(-kPi / 2.0);
    oMesh.calculate_normals();
    oMesh.calculate_bounding_box();
}
