#pragma once

#include "stitching/Grid2Stitched.h"

#include "hxtoolkit/thread/ThreadOrder.h"

#include <QThread>

#include <cstdint>
#include <vector>

class C3DMesh;

/// \brief Runs the multi-view stitching of grids held in memory on a worker thread and loads the
/// stitched surface into a scene mesh.
///
/// The inputs are not owned: the caller leaves the lists, the target mesh and the matrix list
/// alone until the thread has finished, then reads the result flag. Only one stitching runs at a
/// time in the process (the registration's shared state is locked for each stage).
class CSLGrid2Stitched : public QThread
{
public:
    CSLGrid2Stitched() : QThread(nullptr) { hxtoolkit::publishWorkerEnd(*this); }

    /// Stores the inputs when there are at least three views with as many mesh grids and angles,
    /// a slice count above 1 and every pointer set; otherwise false (a line on standard error for
    /// too few views) and nothing is stored.
    bool setInputData(std::vector<VdGridData<double>>* pGrids, std::vector<VdGridData<double>>* pBigGrids,
                      std::vector<double>* pAngles, bool bVoxel, uint32_t nSlices, C3DMesh* pMesh,
                      std::vector<RTmatrix<double>>* pMatrices);
    /// Vertices as floats, triangles as 32-bit indices, diffuse colour 0.6 grey.
    static bool make3DMeshFromTriangleMesh(const TriangleMesh<double>& mesh, C3DMesh& target);

    bool result() const { return m_bResult; }

protected:
    void run() override;

private:
    bool inputsUsable(std::vector<VdGridData<double>>* pGrids, std::vector<VdGridData<double>>* pBigGrids,
                      std::vector<double>* pAngles, uint32_t nSlices, C3DMesh* pMesh,
                      std::vector<RTmatrix<double>>* pMatrices) const;

    grid2stitched m_stitcher;
    std::vector<VdGridData<double>>* m_pGrids = nullptr;
    std::vector<VdGridData<double>>* m_pBigGrids = nullptr;
    std::vector<double>* m_pAngles = nullptr;
    bool m_bVoxel = false;
    uint32_t m_nSlices = 0;
    C3DMesh* m_pMesh = nullptr;
    std::vector<RTmatrix<double>>* m_pMatrices = nullptr;
    bool m_bResult = false;
};
