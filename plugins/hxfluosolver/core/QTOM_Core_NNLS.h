#pragma once
/// \brief The fluorescence NNLS reconstruction core (`QTOM_Core_NNLS`).
///
/// One core serves one reconstruction: it builds a voxel grid inside the surface under the
/// transillumination sources, solves the whole data set (and, with "ExcSkip", first a series of
/// leave-out ensembles whose agreement damps the final solve voxel by voxel), refines the grid
/// between passes and finally evaluates the forward model of the solution at the surface
/// vertices. It runs on the caller's thread, takes no locks and reaches the window's scene only
/// through the base's `update3Dview`. A stop request (an atomic flag of the caller) is checked
/// before every ensemble run and pass; a stopped run returns false.

#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/solver/Micro_ART.h"
#include "hxrecon3d/solver/ReconGUIParameter.h"

#include <QMap>
#include <QString>

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt/vtnt_vector.h"
#include "vtnt/vtnt_volume.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

class QTOM_Core_NNLS : public Micro_ART {
    Q_OBJECT
public:
    QTOM_Core_NNLS(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
                   std::vector<std::vector<float>>& measured, std::vector<std::vector<float>>& weights,
                   QMap<QString, ReconGUIParameter>* pParams, std::vector<std::vector<SampledVertices>>& samples,
                   bool& bApplyWeight);
    ~QTOM_Core_NNLS() override;

    void setNNLSSolverMethod(int nMethod) { m_nSolverMethod = nMethod; }
    void setLCurveMethod(bool bLCurve) { m_bLCurve = bLCurve; }
    void setStopFlag(const std::atomic<bool>* pStop) { m_pStop = pStop; }

    /// The value text of a parameter; logged and null when the table lacks it.
    QString getParameterValue(const QString& strName) const;

    bool run_Reconstruction(CHXSSequenceWindow* pWindow) override;

    /// What the last run did, for the tests: solves made, ensemble runs started.
    int solveCount() const { return m_nSolves; }
    /// The shape of the augmented system of the last solve (rows, voxel columns).
    std::pair<int, int> lastSolveShape() const { return {m_nLastRows, m_nLastCols}; }
    /// The seconds of the last pass, from the set-up of its ensemble problem to its solution.
    double lastPassSeconds() const { return m_dLastPassSeconds; }
    bool wasStopped() const { return m_bStopped; }

    // ---- The steps of one pass; each holds no state of its own (the solves set chi2) ----------
    /// Fills \a list (E + 1 rows, N columns) with the images each ensemble keeps: ensemble k
    /// leaves out the images k, k + E, k + 2E, … (s of them), the last row keeps all; adds each
    /// ensemble's sample count to \a totals.
    void makeEnsembleList(const std::vector<std::vector<uint64_t>>& sampled, uint64_t nImages, uint64_t nSkip,
                          VTNT::Matrix<uint64_t>& list, uint64_t nEnsembles, VTNT::Vector<uint64_t>& totals);
    /// Cuts the rows of ensemble \a k out of G and b (and w when the weights are applied) into the
    /// caller-sized Gk, bk, wk; false, with the error logged, when the sample lists do not describe
    /// the rows of G.
    bool setupEnsembleProblem(uint64_t nImages, uint64_t k, const VTNT::Matrix<uint64_t>& list,
                              const std::vector<std::vector<uint64_t>>& sampled, VTNT::Vector<float>& b,
                              VTNT::Matrix<float>& G, VTNT::Vector<float>& w, VTNT::Vector<float>& bk,
                              VTNT::Matrix<float>& Gk, VTNT::Vector<float>& wk);
    /// An X × Y × Z volume of zeros whose m-th active voxel of the source grid holds x[m].
    VTNT::Volume<float> updateToVTNTVolume(int X, int Y, int Z, const VTNT::Vector<float>& x);
    /// Row i of G and b[i] times w[i].
    void applyWeightToGAndB(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Vector<float>& w);
    /// The damping value (the largest column norm over \a reduce) and the per-voxel weights.
    float calculateDamp(VTNT::Matrix<float>& G, VTNT::Vector<float>& dampVect, float reduce);
    /// The plain diagonal damping dampVect[i] · damp.
    VTNT::Matrix<float> calculateDampingMatrix(const VTNT::Vector<float>& dampVect, float damp);
    /// The correlation of each of the \a n active voxels of the source grid in \a volume (1 for a
    /// voxel centre above \a limit).
    VTNT::Vector<float> corrExcFromVTNTVolume(VTNT::Volume<float>& volume, int n, double limit);
    /// The correlation damping over the source grid: diagonal damping where the correlation reaches
    /// \a thresh, a coupling of \a damp1st · damp over the poorly correlated neighbours elsewhere.
    VTNT::Matrix<float> calculateCorrDampMatrix(const VTNT::Vector<float>& corr, const VTNT::Vector<float>& dampVect,
                                                float damp, float thresh, float damp1st);
    /// Appends RegMat's rows below G (b gets zeros) and scales the system by G's largest element.
    void addRegularization(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Matrix<float>& RegMat);
    /// The NNLS solve of G x = b; false for an empty system, a solver failure or the zero solution.
    bool QTOMNNLSsolve(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, VTNT::Vector<float>& x);
    /// addRegularization followed by the solve, with the same result bit for bit, without building
    /// the stacked float system; \a nRows is the row count of the system solved.
    bool QTOMNNLSsolve(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Matrix<float>& RegMat,
                       VTNT::Vector<float>& x, int& nRows);

private:
    bool stopRequested();
    bool evaluateSimulated(const std::vector<std::vector<uint64_t>>& sampled);

    QMap<QString, ReconGUIParameter>* m_pParams = nullptr;
    int m_nSolverMethod = 0;
    bool m_bLCurve = false;
    bool m_bApplyWeight = false;
    const std::atomic<bool>* m_pStop = nullptr;
    int m_nSolves = 0;
    int m_nLastRows = 0;
    int m_nLastCols = 0;
    double m_dLastPassSeconds = 0.0;
    bool m_bStopped = false;
};
