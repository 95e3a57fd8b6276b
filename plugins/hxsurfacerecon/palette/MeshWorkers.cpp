/*
 * Decimates or refines a mesh on a worker thread, using a private copy taken in the constructor.
 * Both workers convert that copy to an IA3D mesh, change it there and convert it back into a
 * result that starts as a copy of the source. The result flag is cleared first and set only as the
 * last step, so a run that fails, has nothing to do or sees a stop request reports no result.
 */
#include "palette/MeshWorkers.h"

#include "hxmeshvolume/mesh/mesh_decimate.h"
#include "hxmeshvolume/mesh/mesh_refine.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"

MeshDecimate::MeshDecimate(C3DMesh* pMesh, int nCount)
    : m_oSource(*pMesh)
    , m_nCount(nCount)
    , m_oResult(QString())
{
    hxtoolkit::publishWorkerEnd(*this);
}

void MeshDecimate::run()
{
    m_bResult = false;
    // An exception must not leave the thread (that would end the program): the surface stays as
    // it was and the failure is logged.
    try {
        decimate();
    } catch (...) {
        m_bResult = false;
        postLogEntry(QStringLiteral("Surface element decimation failed."), 3);
    }
}

void MeshDecimate::decimate()
{
    // A target at or above the present vertex count leaves nothing to remove, so the run ends
    // without a result.
    if (m_nCount >= int(m_oSource.getNumOfVertices()))
        return;
    IA3D::mesh oMesh;
    VolumeSurfaceConversion::convert(m_oSource, oMesh);
    if (m_nCount < 1) {
        postLogEntry(QStringLiteral("Target only has %1 vertices...").arg(oMesh.get_num_points()), 2);
        return;
    }
    IA3D::mesh_decimate oDecimator(oMesh, true);
    oDecimator.find_neighbours();
    // The stop flag is read only between stages; a stage that has begun runs to its end before a
    // stop takes effect.
    if (m_bStop)
        return;
    oDecimator.calculateQ();
    oDecimator.select_pairs(0.0);
    if (m_bStop)
        return;
    oDecimator.decimate(m_nCount);
    if (m_bStop)
        return;
    oMesh.remove_invalid_triangles();
    oMesh.remove_unused_points();
    oMesh.remove_same_points();
    oMesh.remove_degenerate_triangles();
    oMesh.remove_not_connected_triangles();
    oMesh.calculate_normals();
    oMesh.calculate_bounding_box();
    m_oResult = m_oSource;
    m_bResult = !m_bStop && VolumeSurfaceConversion::convert(oMesh, m_oResult);
}

MeshRefine::MeshRefine(C3DMesh* pMesh, double dAreaThreshold, double dAngle)
    : m_oSource(*pMesh)
    , m_dThreshold(dAreaThreshold)
    , m_dAngle(dAngle)
    , m_oResult(QString())
{
    hxtoolkit::publishWorkerEnd(*this);
}

void MeshRefine::run()
{
    m_bResult = false;
    if (m_oSource.getNumOfTriangles() == 0)
        return;
    IA3D::mesh oMesh;
    VolumeSurfaceConversion::convert(m_oSource, oMesh);
    try {
        IA3D::mesh_refine_Area oRefiner(oMesh);
        oRefiner.refine(m_dThreshold, m_dAngle);
    } catch (...) {
        postLogEntry(QStringLiteral("Mesh refinement error... Please check the data"), 3);
        return;
    }
    m_oResult = m_oSource;
    // After a stop request the conversion is skipped, since && then does not evaluate its right
    // side.
    m_bResult = !m_bStop && VolumeSurfaceConversion::convert(oMesh, m_oResult);
}
