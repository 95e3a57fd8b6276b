/*
 * Computes what light a fluorescence source grid would send to the surface, and prepares the
 * geometry such a fit needs: camera view, reconstruction box and empty measurement rows. The
 * forward model runs per image as a chain: excitation at the voxel centres, times the voxel
 * values, then emission at the chosen surface vertices, then an optional division by transmission.
 * Measured and simulated rows are indexed by mesh vertex, while the model's own vectors are
 * compact and are scattered back through the vertex list. The functions keep no state between
 * calls, so everything passes through their arguments.
 */
#include "tomosolver/FluorescenceFit.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxrecon3d/model/GreenFunctionCalculation.h"
#include "hxrecon3d/model/MathFunctionLibrary.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hxtoolkit/thread/ThreadOrder.h"


#include <algorithm>
#include <cfloat>
#include <cmath>

namespace TomoSolver {

IA3D::mesh_utils::viewinfo fluorescenceView(int nAngle, bool bCT, float fFovMm, float fBigL, float fShelf,
                                            float fSubjectCm, float fStageOffset, float fMirrorOffset)
{
    IA3D::mesh_utils::viewinfo v;
    // The view turns by twice the mirror angle, in radians: nAngle 30 gives 60 degrees, about
    // 1.047.
    v.angle = 2.0 * double(nAngle) * M_PI / 180.0;
    v.orthographic = !bCT;
    v.resolution = bCT ? 1920 : 960;
    v.field_of_view = fFovMm;
    v.projection_distance = fBigL;
    v.camera_height = fShelf;
    // The factor 10 turns centimetres into millimetres before the offset is taken off: a subject
    // of 2.5 cm with a stage offset of 5 gives 20.
    v.reference_height = 10.0 * double(fSubjectCm) - double(fStageOffset);
    v.mirror_offset = v.angle >= 0.0 ? double(fMirrorOffset) : -double(fMirrorOffset);
    return v;
}

int startViewMapping(const SelectedSeqInfo& seq, size_t nVertices, std::map<int, int>& counts,
                     std::vector<std::vector<float>>& measured)
{
    counts.clear();
    // A view whose click number is not in the record still gets an entry, with 0 added, so it
    // takes part in the comparison below: views holding 2 and 0 images return -1.
    for (auto it = seq.m_mapViews.cbegin(); it != seq.m_mapViews.cend(); ++it)
        counts[it.key()] += seq.m_mapClicks.contains(it.value()) ? 1 : 0;
    int nMin = -1, nMax = 0;
    for (const auto& c : counts) {
        nMin = nMin < 0 ? c.second : std::min(nMin, c.second);
        nMax = std::max(nMax, c.second);
    }
    if (!counts.empty() && nMin != nMax)
        return -1;
    measured.assign(size_t(nMax), std::vector<float>(nVertices, 0.0f));
    return nMax;
}

bool sourceRegion(const Recon3DInfoQTOM& info, double dMargin, std::vector<std::pair<double, double>>& region)
{
    std::vector<IA3D::mesh::_Point> positions;
    for (const QTOMImageInfo& oImage : info.m_vecImages)
        for (const TransilluminationPositionParams& s : oImage.m_listSources)
            positions.emplace_back(s.m_dX, s.m_dY, s.m_dZ);
    if (positions.empty())
        return false;
    std::vector<std::pair<double, double>> extent;
    MathFunctionLibrary::getPointCloudsBounds(positions, extent);
    extent[0].first -= dMargin;
    extent[0].second += dMargin;
    extent[1].first -= dMargin;
    extent[1].second += dMargin;
    double dTop = -DBL_MAX;
    for (const IA3D::mesh::_Point& q : info.m_oMesh.points)
        dTop = std::max(dTop, q.z);
    // The z range of the sources is discarded here, margin and all; only their x and y extents
    // survive into the region.
    extent[2] = {0.0, dTop};
    region = std::move(extent);
    return true;
}

void evaluateFluorescence(Recon3DInfoQTOM& info, const fVolumeGrid& grid,
                          const std::vector<std::vector<uint64_t>>& sampled,
                          const std::vector<std::vector<float>>& measured, std::vector<std::vector<float>>& simulated,
                          bool bOnlySampled)
{
    const std::vector<IA3D::mesh::_Point> centres = grid.getActiveVoxelCenters();
    const VTNT::Vector<float> values = grid.getActiveVoxelData();
    for (size_t s = 0; s < simulated.size() && s < size_t(info.m_vecImages.size()); ++s) {
        // Clearing comes before any early exit, so an image skipped by one of the checks below
        // ends as a row of zeros instead of keeping values from an earlier evaluation.
        std::fill(simulated[s].begin(), simulated[s].end(), 0.0f);
        if (centres.empty())
            continue;
        VTNT::Vector<float> excitation(int(centres.size()), 0.0f);
        if (!GreenFunctionCalculation::get_excitation_values(excitation, info, centres, s))
            continue;
        // Excitation and grid values are paired by position, which relies on the grid listing its
        // active centres and active data in the same order.
        for (int m = 0; m < excitation.dim() && m < values.dim(); ++m)
            excitation[m] *= values[m];
        std::vector<unsigned long> vertices;
        // When an image has no sampled list, even a sampled-only call falls through to the
        // measured vertices.
        if (bOnlySampled && s < sampled.size()) {
            vertices.assign(sampled[s].begin(), sampled[s].end());
        } else if (s < measured.size()) {
            for (size_t k = 0; k < measured[s].size(); ++k)
                if (measured[s][k] > 0.0f)
                    vertices.push_back(k);
        }
        if (vertices.empty())
            continue;
        VTNT::Vector<float> emitted(int(vertices.size()), 0.0f);
        if (!GreenFunctionCalculation::get_emission_values(emitted, info, info.m_vecImages[int(s)].m_strEmissionFilter,
                                                           centres, excitation, vertices))
            continue;
        if (info.m_bNormalizeByTransmission == 1) {
            VTNT::Vector<float> t(int(vertices.size()), 0.0f);
            // If the transmission cannot be computed, the emission stays undivided. Otherwise an
            // emission of 0.6 over a transmission of 0.3 gives 2, and a vertex with transmission 0
            // gives 0.
            if (GreenFunctionCalculation::get_transmission_values(t, info, s, vertices)) {
                for (int v = 0; v < emitted.dim(); ++v)
                    emitted[v] = (v < t.dim() && t[v] > 0.0f) ? emitted[v] / t[v] : 0.0f;
            }
        }
        // Position v in the compact result belongs to mesh vertex vertices[v]; vertices beyond the
        // end of the row are dropped.
        for (size_t v = 0; v < vertices.size() && int(v) < emitted.dim(); ++v)
            if (vertices[v] < simulated[s].size())
                simulated[s][vertices[v]] = emitted[int(v)];
    }
}

C3DScene* sceneOfWindow(CHXSSequenceWindow* pWindow, const std::atomic<bool>* pStop)
{
    if (!pWindow)
        return nullptr;
    C3DScene* pScene = nullptr;
    // The step writes to a local through a reference, which holds only because this call waits for
    // it. If the step is never run, the pointer keeps its null.
    hxtoolkit::runOnThreadOf(*pWindow, [&pScene, pWindow] { pScene = pWindow->get3DScene(); }, pStop);
    return pScene;
}

VTNT::Vector<float> keptEntries(const VTNT::Vector<float>& v, const VTNT::Vector<long>& keep)
{
    VTNT::Vector<float> out(keep.dim(), 0.0f);
    // The output has one entry per kept index, in the order of the indices: v = {5, 6, 7} with
    // keep = {2, 0, 9} gives {7, 5, 0}.
    for (int i = 0; i < keep.dim(); ++i)
        if (keep[i] >= 0 && keep[i] < v.dim())
            out[i] = v[int(keep[i])];
    return out;
}

} // namespace TomoSolver
