/*
 * Picks the surface vertices that stand for each image's photon density. A first pass builds a
 * candidate pool per image and selects from it by the chosen method; a second pass writes the
 * picks with their density and weight into m_vSampledVertices. The passes are separate because the
 * final length of a list can depend on the counts of all images.
 */
#include "QTOMNNLS.h"

#include <algorithm>

#include "tomosolver/TomoSampling.h"

#include "hxreconmath/sampling/Sampling.h"
#include "hxtoolkit/log/CHXSLog.h"

// Returns false as soon as one image has no candidates or fewer than two samples; the sampled
// lists are then empty, one per image.
bool QTOMNNLS::getSamples(std::vector<std::vector<float>>& densities, bool bSameCount)
{
    const int nMethod = getGUIParameterValue(QStringLiteral("SamplingMethod")).toInt();
    // The same seed on each call lets draws from this generator repeat for equal input.
    VTNT::setSeed(1);
    const size_t nImages = densities.size();
    for (auto& lst : m_vSampledVertices)
        lst.clear();
    m_vSampledVertices.resize(nImages);
    m_vSampleCounts.assign(nImages, 0);
    std::vector<std::vector<TomoSolver::SampleCandidate>> chosen(nImages);
    int nRequested = getGUIParameterValue(QStringLiteral("NumSamples")).toInt();
    if (nRequested == 0) {
        postLogEntry(QStringLiteral("QTOMNNLS: # of samples is not set. Use the system default 400!"), 2);
        nRequested = 400;
    }
    for (size_t i = 0; i < nImages; ++i) {
        std::vector<TomoSolver::SampleCandidate> pool = TomoSolver::candidatesFrom(densities[i], m_oIAMesh.points.size());
        if (pool.empty()) {
            postLogEntry(QStringLiteral("QTOMNNLS: There is no mapped photon density on the surface mesh"), 3);
            return false;
        }
        // A request above the pool size is cut down: 400 requested from 250 candidates gives 250.
        const int n = std::min<int>(nRequested, int(pool.size()));
        m_vSampleCounts[i] = n;
        if (n <= 1) {
            postLogEntry(QStringLiteral("QTOMNNLS: Not enough samples!"), 3);
            return false;
        }
        if (nMethod == 3) {
            // The stride's picks are stored from the weakest to the strongest.
            chosen[i] = TomoSolver::strideSelection(pool, n);
            std::reverse(chosen[i].begin(), chosen[i].end());
        } else if (nMethod == 2) {
            chosen[i] = TomoSolver::geometricSelection(pool, m_oIAMesh, n);
        } else {
            chosen[i] = TomoSolver::atPositions(pool, TomoSolver::weightedPositions(pool, n, nMethod == 1));
        }
    }
    for (size_t i = 0; i < nImages; ++i) {
        // With bSameCount the length may differ from this image's own count, so it is asked for
        // only now that m_vSampleCounts is complete.
        const int m = TomoSolver::sampleCount(m_vSampleCounts, i, bSameCount);
        const auto& sel = chosen[i];
        m_vSampledVertices[i].resize(size_t(m));
        for (int k = 0; k < m && !sel.empty(); ++k) {
            // The modulo wraps around when m exceeds the picks: 5 entries from 3 picks use 0, 1,
            // 2, 0, 1, so a vertex can repeat.
            const int v = sel[size_t(k) % sel.size()].vertex;
            SampledVertices& s = m_vSampledVertices[i][size_t(k)];
            s.m_nVertexIndex = v;
            s.m_dPhotonDensity = densities[i][size_t(v)];
            s.m_dNormalizedDensity = 0.0;
            // The normalized density stays 0 when no weight is applied or the weight array does
            // not reach this image or vertex.
            if (m_bWeightApplied && i < m_vMeasurementWeight.size() && size_t(v) < m_vMeasurementWeight[i].size())
                s.m_dNormalizedDensity = m_vMeasurementWeight[i][size_t(v)];
        }
    }
    return true;
}
