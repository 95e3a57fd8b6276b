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

#include <atomic>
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
