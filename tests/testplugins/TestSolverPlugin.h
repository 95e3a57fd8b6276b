#pragma once
/// \brief A solver plug-in for the tests ("NNLS" of the luminescence palette): its widget places
/// voxels on a regular grid inside the surface's box, builds the forward matrix of a diffusing
/// point source (e^(−μ r) / 4π r from each voxel to each surface point) and solves the measured
/// photon densities of the first image by non-negative least squares.

#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxrecon3d/solver/ReconstructionBase.h"

#include "hxcore/scene3d/C3DVolume.h"

#include <vector>

class CHXSTestSolverWidget : public ReconstructionBase {
    Q_OBJECT

public:
    CHXSTestSolverWidget();
    void init() override;
    /// 0 with voxels found, 34 without a surface or densities, 48 when the solver fails.
    ESTATUS reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* window) override;
    void getSourceVolume(C3DVolume& volume) override;

    /// Voxel edge of the grid, in mm.
    static constexpr float kVoxelSize = 3.0f;

private:
    std::vector<C3DVolume::Voxel> m_vecVoxels;
};

class CHXSTestSolverPlugin : public AnalysisAlgorithmPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.Brennock.Helvix.AnalysisAlgorithmPluginBase/1.0")
    Q_INTERFACES(AnalysisAlgorithmPluginBase)

public:
    CHXSTestSolverPlugin();
    ~CHXSTestSolverPlugin() override;
    void init() override;
    QString getMethodName() override { return QStringLiteral("NNLS"); }
    QString getPaletteModuleName() override { return QStringLiteral("BTOM_Palette"); }
    ReconstructionBase* getAnalysisPointer() override { return m_pWidget; }

private:
    CHXSTestSolverWidget* m_pWidget = nullptr;
};
