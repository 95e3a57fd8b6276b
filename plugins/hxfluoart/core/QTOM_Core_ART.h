#pragma once
/// \brief The fluorescence ART reconstruction core (`QTOM_Core_ART`).
///
/// One core serves one reconstruction: it builds a 1 mm voxel grid inside the surface under the
/// transillumination sources, the forward matrix of the sampled surface vertices, drops the rows
/// that hold a non-positive entry, runs the row-action sweeps (plain, then weighted, with
/// inequality rows for weak samples) in the images' interleaved order and finally evaluates the
/// forward model of the solution at the surface vertices. It runs on the caller's thread, takes no
/// locks and reaches the window's scene only through the base's `update3Dview`. A stop request
/// (an atomic flag of the caller) is checked before every sweep; a stopped run returns false.

#include "hxrecon3d/solver/Micro_ART.h"
#include "hxrecon3d/solver/ReconGUIParameter.h"

#include <QMap>
#include <QString>

#include <atomic>
#include <vector>

class QTOM_Core_ART : public Micro_ART {
    Q_OBJECT
public:
    QTOM_Core_ART(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
                  std::vector<std::vector<float>>& measured, QMap<QString, ReconGUIParameter>* pParams,
                  std::vector<std::vector<SampledVertices>>& samples);
    ~QTOM_Core_ART() override;

    bool run_Reconstruction(CHXSSequenceWindow* pWindow) override;
    /// Rows of G image after image, interleaved over the images in farthest-point order of their
    /// source centres.
    VTNT::Vector<long> getAccessOrder() override;
    using Micro_ART::run_Micro_ART;
    virtual VTNT::Vector<float> run_Micro_ART(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, VTNT::Vector<float>& t,
                                              VTNT::Vector<long>& order);

    /// The value text of a parameter; logged and empty when the table lacks it.
    QString getParameterValue(const QString& strName) const;
    void setStopFlag(const std::atomic<bool>* pStop) { m_pStop = pStop; }
    bool wasStopped() const { return m_bStopped; }

private:
    QMap<QString, ReconGUIParameter>* m_pParams = nullptr;
    const std::atomic<bool>* m_pStop = nullptr;
    bool m_bStopped = false;
};
