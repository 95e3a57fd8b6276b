#pragma once
/// \brief What the fluorescence solver widgets and cores share: the camera view of one mirror
/// angle and the fitted photon density of a solved source grid at the surface vertices.

#include "vtnt/vtnt_vector.h"
#include "hxmeshvolume/mesh/mesh_utils.h"
#include "hxrecon3d/model/Recon3DInfo.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class C3DScene;
class CHXSSequenceWindow;
class fVolumeGrid;
class SelectedSeqInfo;

namespace TomoSolver {

/// The view of one mirror angle (degrees): rotation 2·angle, orthographic unless the sequence comes
/// from a CT instrument (then 1920 pixels, else 960), the height offset 10·subject size − stage
/// offset and the mirror axis at +offset for angles ≥ 0, −offset below.
IA3D::mesh_utils::viewinfo fluorescenceView(int nAngle, bool bCT, float fFovMm, float fBigL, float fShelf,
                                            float fSubjectCm, float fStageOffset, float fMirrorOffset);

/// The forward model of the grid's active values at the surface, per image: every entry of
/// \a simulated[s] is set to 0, then at the sampled vertices of image s (\a bOnlySampled) or at
/// every vertex whose \a measured value is above 0 it becomes the emission of the excited voxels,
/// divided by the transmission where the input's NTF flag is 1 (0 where that is not above 0).
void evaluateFluorescence(Recon3DInfoQTOM& info, const fVolumeGrid& grid,
                          const std::vector<std::vector<uint64_t>>& sampled,
                          const std::vector<std::vector<float>>& measured, std::vector<std::vector<float>>& simulated,
                          bool bOnlySampled);

/// The start of a mapping of the sequence's images onto the surface: the images it has loaded per
/// view angle (ascending) in \a counts, and their common number M, returned; \a measured becomes M
/// zero rows of \a nVertices. 0 without views; -1 (\a measured untouched) when the views hold
/// different numbers.
int startViewMapping(const SelectedSeqInfo& seq, size_t nVertices, std::map<int, int>& counts,
                     std::vector<std::vector<float>>& measured);

/// The region of a fluorescence reconstruction in \a region (x, y, z ranges): x and y the extent of
/// every image's transillumination sources widened by \a dMargin on each side, z from 0 to the
/// top of the surface mesh. The ART core widens by 2.5 mm and the NNLS core by 7.5 mm: their rules
/// differ. False, \a region untouched, when no image holds a source.
bool sourceRegion(const Recon3DInfoQTOM& info, double dMargin, std::vector<std::pair<double, double>>& region);

/// The window's 3D scene, asked for on the window's thread (the calling thread waits); null
/// without a window, and when the run was asked to stop (\a pStop, or the calling thread's stop
/// request) before the window's thread answered.
C3DScene* sceneOfWindow(CHXSSequenceWindow* pWindow, const std::atomic<bool>* pStop = nullptr);

/// The entries of \a v at the row indices \a keep (0 for an index outside \a v).
VTNT::Vector<float> keptEntries(const VTNT::Vector<float>& v, const VTNT::Vector<long>& keep);

} // namespace TomoSolver
