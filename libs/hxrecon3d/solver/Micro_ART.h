#pragma once
/// \brief Common base of the tomography solver cores.
///
/// A solver widget creates a core over its reconstruction input, its sampled surface vertices
/// and its photon-density lists (all owned by the widget), runs it once with
/// `run_Reconstruction` on the palette's analysis thread and reads the result back: the source
/// voxel grid, the chi-square and the final damping reduction. The core owns its voxel grid.
///
/// Showing a result never touches the window's scene from the worker thread: `update3Dview`
/// writes the core's grid, hands a copy of it to the window's thread, which applies it to the
/// scene, and then emits `_update3Dview()`.

#include "hxrecon3d_export.h"

#include "hxrecon3d/model/Recon3DInfo.h"

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt/vtnt_vector.h"
#include "vtnt/vtnt_volume.h"

#include <QObject>

#include <utility>
#include <vector>

class CHXSSequenceWindow;
class fVolumeGrid;

class HXRECON3D_EXPORT Micro_ART : public QObject {
    Q_OBJECT
public:
    /// Luminescence cores. Throws the int −1 when \a samples holds no list.
    Micro_ART(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
              std::vector<std::vector<float>>& measured, std::vector<std::vector<SampledVertices>>& samples);
    /// Fluorescence cores: also a third photon-density set (copied) and a flag (copied).
    Micro_ART(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
              std::vector<std::vector<float>>& measured, std::vector<std::vector<float>>& third,
              std::vector<std::vector<SampledVertices>>& samples, bool& flag);
    ~Micro_ART() override;

    virtual VTNT::Vector<float> run_Micro_ART(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, VTNT::Vector<float>& x,
                                              std::vector<int>& order);
    virtual bool run_Reconstruction(CHXSSequenceWindow* window) = 0;
    virtual VTNT::Vector<long> getAccessOrder();
    /// Deletes the voxel grid.
    virtual void cleanup();

    /// Writes x into the grid's active voxels (as far as both reach) and shows the grid as the
    /// window's source volume: the scene is changed on the window's thread, from a copy.
    void update3Dview(CHXSSequenceWindow* window, const VTNT::Vector<float>& x);
    /// A copy of the grid keeping the voxels above 0, cropped to those above 1 % of the maximum.
    void getSourceVolume(fVolumeGrid& out);
    /// out = a copy of the grid with the volume's values (slice k, row i, column j → voxel
    /// (i, j, k)); false when the sizes differ.
    bool convertFromVTNT(VTNT::Volume<float>& volume, fVolumeGrid& out);
    /// The grid's active values into nz slices of nx × ny (zeros elsewhere).
    void convertToVTNT(fVolumeGrid& grid, VTNT::Volume<float>& volume);
    /// The core's voxel grid (owned).
    fVolumeGrid* volumeGrid() { return m_pVolumeGrid; }

    float getChi2() const { return m_fChi2; }
    float getDampReduction() const { return m_fDampReduction; }
    int getExcitationSkip() const { return m_nExcitationSkip; }

    /// The (minimum, maximum) bounds of the sampled points for x, y and z; the z minimum is 0.
    const std::vector<std::pair<double, double>>& bounds() const { return m_vBounds; }

signals:
    void _update3Dview();

protected:
    Recon3DInfo* m_pReconInfo;
    std::vector<std::vector<SampledVertices>>* m_pSamples;
    CHXSSequenceWindow* m_pWindow = nullptr;
    std::vector<std::vector<float>>* m_pSimulated;
    std::vector<std::vector<float>>* m_pMeasured;
    bool m_bFluorescence = false;
    std::vector<std::vector<float>> m_vThirdSet;
    std::vector<std::pair<double, double>> m_vBounds;
    fVolumeGrid* m_pVolumeGrid = nullptr; ///< owned
    float m_fChi2 = 0.0f;
    float m_fDampReduction = 0.0f;
    int32_t m_nExcitationSkip = 0;

private:
    void initialise();
    void createGrid();
};
