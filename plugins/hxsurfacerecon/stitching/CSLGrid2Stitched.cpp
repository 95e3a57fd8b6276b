/*
 * Checks and stores the inputs of a stitching job, runs it on a worker thread and flattens the
 * resulting mesh into the float and index buffers that the scene mesh loads. The caller hands
 * everything over through setInputData, starts the thread and reads the result flag once the
 * thread has finished. The flag turns true only when the stitcher did not report -1 and the scene
 * mesh accepted the buffers. Plain pointers are kept, so the lists and the target mesh must
 * outlive the run.
 */
#include "stitching/CSLGrid2Stitched.h"

#include "hxcore/scene3d/C3DMesh.h"

#include <iostream>
#include <limits>
#include <new>

bool CSLGrid2Stitched::inputsUsable(std::vector<VdGridData<double>>* pGrids,
                                    std::vector<VdGridData<double>>* pBigGrids, std::vector<double>* pAngles,
                                    uint32_t nSlices, C3DMesh* pMesh,
                                    std::vector<RTmatrix<double>>* pMatrices) const
{
    if (nSlices <= 1 || !pGrids || !pBigGrids || !pAngles || !pMesh || !pMatrices)
        return false;
    if (pGrids->size() < 3) {
        std::cerr << "at least three views are needed for stitching, " << pGrids->size() << " given\n";
        return false;
    }
    return pBigGrids->size() == pGrids->size() && pAngles->size() == pGrids->size();
}

bool CSLGrid2Stitched::setInputData(std::vector<VdGridData<double>>* pGrids,
                                    std::vector<VdGridData<double>>* pBigGrids, std::vector<double>* pAngles,
                                    bool bVoxel, uint32_t nSlices, C3DMesh* pMesh,
                                    std::vector<RTmatrix<double>>* pMatrices)
{
    if (!inputsUsable(pGrids, pBigGrids, pAngles, nSlices, pMesh, pMatrices))
        return false;
    m_pGrids = pGrids;
    m_pBigGrids = pBigGrids;
    m_pAngles = pAngles;
    m_bVoxel = bVoxel;
    m_nSlices = nSlices;
    m_pMesh = pMesh;
    m_pMatrices = pMatrices;
    m_bResult = false;
    return true;
}

void CSLGrid2Stitched::run()
{
    m_bResult = false;
    // The thread can be started without a successful setInputData, and the lists can have changed
    // size since then, so the same test runs again. The flag is already false here, so returning
    // reports failure.
    if (!inputsUsable(m_pGrids, m_pBigGrids, m_pAngles, m_nSlices, m_pMesh, m_pMatrices))
        return;
    TriangleMesh<double> mesh;
    if (m_stitcher.makeStitchedMeshFromGrids(*m_pGrids, *m_pBigGrids, *m_pAngles, m_bVoxel, m_nSlices, mesh,
                                             *m_pMatrices) == -1)
        return;
    m_bResult = make3DMeshFromTriangleMesh(mesh, *m_pMesh);
}

bool CSLGrid2Stitched::make3DMeshFromTriangleMesh(const TriangleMesh<double>& mesh, C3DMesh& target)
{
    std::vector<float> points;
    std::vector<unsigned int> triangles;
    // Both buffers get their full capacity up front, so the push_back calls below do not
    // reallocate, and a lack of memory for them ends in false instead of an exception.
    try {
        points.reserve(mesh.vertices.size() * 3);
        triangles.reserve(mesh.triangles.size() * 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (const auto& v : mesh.vertices) {
        points.push_back(static_cast<float>(v.x));
        points.push_back(static_cast<float>(v.y));
        points.push_back(static_cast<float>(v.z));
    }
    for (const auto& t : mesh.triangles)
        for (int k = 0; k < 3; ++k)
            triangles.push_back(static_cast<unsigned int>(t[static_cast<size_t>(k)]));
    DiffColor colour;
    colour.red = colour.green = colour.blue = 0.6f;
    return target.loadData(points.data(), mesh.vertices.size(), triangles.data(), mesh.triangles.size(), colour);
}
