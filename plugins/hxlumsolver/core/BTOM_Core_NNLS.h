#pragma once
/// \brief The luminescence NNLS solver core: non-negative source strengths on a voxel grid
/// inside the subject's surface, refined twice.
///
/// The NNLS widget creates one core per run over its reconstruction input, the photon densities,
/// its parameter table and the surface samples, sets the solver type and the L-curve flag, runs
/// `run_Reconstruction` on the analysis thread and deletes the core after reading its grid, its
/// reduced chi-square, its final damping reduction and the simulated photon densities. Four passes
/// build the forward matrix, solve it (undamped first, then with Tikhonov damping), threshold weak
/// voxels and refine the grid to half its edge after the first two passes; a later pass that cannot
/// be solved falls back to the last finished pass's grid.

#include "hxrecon3d/solver/Micro_ART.h"
#include "hxrecon3d/solver/ReconGUIParameter.h"

#include <QMap>

#include <atomic>

class BTOM_Core_NNLS : public Micro_ART {
    Q_OBJECT
public:
    BTOM_Core_NNLS(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
                   std::vector<std::vector<float>>& measured, QMap<QString, ReconGUIParameter>* parameters,
                   std::vector<std::vector<SampledVertices>>& samples);
    ~BTOM_Core_NNLS() override;

    bool run_Reconstruction(CHXSSequenceWindow* window) override;

    QString getParameterValue(const QString& name);
    /// The largest of √G[0][0] and G's column norms, over \a reduction; 0 for an empty G.
    float calculateDamp(VTNT::Matrix<float>& G, float reduction);
    /// Drops the voxels that the image with the largest μeff cannot see from the grid and G's columns.
    void removeLowIntensityVoxels(VTNT::Matrix<float>& G, VTNT::Vector<float>& x,
                                  std::vector<std::vector<unsigned long>>& sampled);
    /// Appends the damping rows D under G (both scaled by G's largest element) and zeros under y.
    void addRegularization(VTNT::Matrix<float>& G, VTNT::Vector<float>& y, VTNT::Matrix<float>& D);
    /// Solves with the chosen solver; false when it fails, throws, or gives an empty, non-finite or
    /// all-zero result.
    bool BTOMNNLSsolve(VTNT::Matrix<float>& G, VTNT::Vector<float>& y, VTNT::Vector<float>& x);
    VTNT::Matrix<float> calculateDampingMatrix(int n, float d);
    void calculateWeightMat(VTNT::Matrix<float>& G, float reduction, VTNT::Matrix<float>& W);

    void setNNLSSolverMethod(int type) { m_nSolverType = type; }
    void setLCurveMethod(bool bOn) { m_bLCurve = bOn; }
    /// A set flag ends the run as failed between passes and inside the solves.
    void setStopFlag(const std::atomic<bool>* stop) { m_pStop = stop; }

    /// The threshold term (A / (2π D))² of the low-intensity test for μeff, D and zb.
    static double lowIntensityTerm(double muEff, double diffusion, double zb);

private:
    bool stopped() const { return m_pStop && m_pStop->load(); }
    void finalStage(std::vector<std::vector<unsigned long>>& sampled);

    QMap<QString, ReconGUIParameter>* m_pParameters;
    int32_t m_nSolverType = 0;
    bool m_bLCurve = false;
    const std::atomic<bool>* m_pStop = nullptr;
};
