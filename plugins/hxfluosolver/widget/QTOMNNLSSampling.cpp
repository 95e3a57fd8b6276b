#include "QTOMNNLS.h"

#include "sampling/QTOMSampling.h"

#include "hxtoolkit/log/CHXSLog.h"

bool QTOMNNLS::getSamples(std::vector<std::vector<float>>& densities, bool bSameCount)
{
    const int nMethod = getGUIParameterValue(QStringLiteral("SamplingMethod")).toInt();
    QTOMSampler oSampler(1);
    const size_t nImages = densities.size();
    for (auto& lst : m_vSampledVertices)
        lst.clear();
    m_vSampledVertices.resize(nImages);
    m_vSampleCounts.assign(nImages, 0);
    std::vector<std::vector<int>> selections(nImages);
    int nRequested = getGUIParameterValue(QStringLiteral("NumSamples")).toInt();
    if (nRequested == 0) {
        postLogEntry(QStringLiteral("QTOMNNLS: # of samples is not set. Use the system default 400!"), 2);
        nRequested = 400;
    }
    std::vector<IA3D::mesh::_Point> positions(m_oIAMesh.points.begin(), m_oIAMesh.points.end());
    for (size_t i = 0; i < nImages; ++i) {
        std::vector<std::pair<int, float>> pool;
        for (size_t j = 0; j < m_oIAMesh.points.size() && j < densities[i].size(); ++j)
            if (densities[i][j] > 0.0f)
                pool.emplace_back(int(j), densities[i][j]);
        if (pool.empty()) {
            postLogEntry(QStringLiteral("QTOMNNLS: There is no mapped photon density on the surface mesh"), 3);
            return false;
        }
        const int n = std::min<int>(nRequested, int(pool.size()));
        m_vSampleCounts[i] = n;
        if (n <= 1) {
            postLogEntry(QStringLiteral("QTOMNNLS: Not enough samples!"), 3);
            return false;
        }
        selections[i] = qtomSelectSamples(pool, n, nMethod, positions, oSampler);
    }
    int nLargest = 0;
    for (int n : m_vSampleCounts)
        nLargest = std::max(nLargest, n);
    for (size_t i = 0; i < nImages; ++i) {
        const int m = bSameCount ? nLargest : m_vSampleCounts[i];
        const std::vector<int>& sel = selections[i];
        m_vSampledVertices[i].resize(size_t(m));
        for (int k = 0; k < m && !sel.empty(); ++k) {
            const int v = sel[size_t(k) % sel.size()];
            SampledVertices& s = m_vSampledVertices[i][size_t(k)];
            s.m_nVertexIndex = v;
            s.m_dPhotonDensity = densities[i][size_t(v)];
            s.m_dNormalizedDensity = 0.0;
            if (m_bWeightApplied && i < m_vMeasurementWeight.size() && size_t(v) < m_vMeasurementWeight[i].size())
                s.m_dNormalizedDensity = m_vMeasurementWeight[i][size_t(v)];
        }
    }
    return true;
}
