/*
 * Sets up the state a solver core starts from and gives empty defaults for two operations a core
 * may override. Both constructors keep the addresses of the caller's data, which must outlive the
 * core, and then share one setup step that creates the voxel grid and measures the sampled points.
 * That step reads the input's mesh, so the mesh must be in place before a core is built.
 */
#include "hxrecon3d/solver/Micro_ART.h"

#include "hxrecon3d/model/MathFunctionLibrary.h"

Micro_ART::Micro_ART(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
                     std::vector<std::vector<float>>& measured, std::vector<std::vector<SampledVertices>>& samples)
    : QObject(nullptr), m_pReconInfo(&info), m_pSamples(&samples), m_pSimulated(&simulated), m_pMeasured(&measured)
{
    initialise();
}

Micro_ART::Micro_ART(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
                     std::vector<std::vector<float>>& measured, std::vector<std::vector<float>>& third,
                     std::vector<std::vector<SampledVertices>>& samples, bool& flag)
    : QObject(nullptr), m_pReconInfo(&info), m_pSamples(&samples), m_pSimulated(&simulated), m_pMeasured(&measured),
      m_bFluorescence(flag), m_vThirdSet(third)
{
    initialise();
}

void Micro_ART::initialise()
{
    if (m_pSamples->empty())
        throw -1;
    // Created only after the empty check: a constructor that throws gets no destructor call, so a
    // grid allocated earlier would leak.
    createGrid();
    m_vBounds.clear();
    const std::vector<IA3D::mesh::_Point>& meshPoints = m_pReconInfo->m_oMesh.points;
    const std::size_t images = std::min(m_pSimulated->size(), m_pSamples->size());
    for (std::size_t i = 0; i < images; ++i) {
        std::vector<IA3D::mesh::_Point> positions;
        positions.reserve((*m_pSamples)[i].size());
        for (const SampledVertices& s : (*m_pSamples)[i]) {
            // Indices outside the mesh are skipped: with 100 points, −1 and 100 add nothing to the
            // bounds.
            if (s.m_nVertexIndex >= 0 && static_cast<std::size_t>(s.m_nVertexIndex) < meshPoints.size())
                positions.push_back(meshPoints[static_cast<std::size_t>(s.m_nVertexIndex)]);
        }
        MathFunctionLibrary::getPointCloudsBounds(positions, m_vBounds);
    }
    if (m_vBounds.size() == 3)
        m_vBounds[2].first = 0.0;
    m_fChi2 = 0.0f;
}

VTNT::Vector<float> Micro_ART::run_Micro_ART(VTNT::Matrix<float>&, VTNT::Vector<float>&, VTNT::Vector<float>&,
                                             std::vector<int>&)
{
    return VTNT::Vector<float>();
}

VTNT::Vector<long> Micro_ART::getAccessOrder()
{
    return VTNT::Vector<long>();
}
