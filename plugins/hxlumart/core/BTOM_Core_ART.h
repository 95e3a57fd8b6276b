#pragma once
/// \brief The luminescence ART solver core: row-action sweeps over the surface samples on a 1 mm
/// voxel grid, additive first, then multiplicative with a shrinking support.
///
/// The ART widget creates one core per run, runs it on the analysis thread and deletes it after
/// reading the grid and the simulated photon densities. The sweeps visit the images' samples
/// interleaved; with inequalities, weak samples only correct predictions outside 0 … their density.

#include "hxrecon3d/solver/Micro_ART.h"
#include "hxrecon3d/solver/ReconGUIParameter.h"

#include <QMap>

#include <atomic>

class BTOM_Core_ART : public Micro_ART {
    Q_OBJECT
public:
    BTOM_Core_ART(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
                  std::vector<std::vector<float>>& measured, QMap<QString, ReconGUIParameter>* parameters,
                  std::vector<std::vector<SampledVertices>>& samples);
    ~BTOM_Core_ART() override;

    bool run_Reconstruction(CHXSSequenceWindow* window) override;
    VTNT::Vector<long> getAccessOrder() override;
    using Micro_ART::run_Micro_ART;
    virtual VTNT::Vector<float> run_Micro_ART(VTNT::Matrix<float>& G, VTNT::Vector<float>& y, VTNT::Vector<float>& w,
                                              VTNT::Vector<long>& order);

    QString getParameterValue(const QString& name);
    /// A set flag ends the sweeps early and the run as failed.
    void setStopFlag(const std::atomic<bool>* stop) { m_pStop = stop; }

    /// Widens a (minimum, maximum) pair symmetrically to a width of at least \a least.
    static std::pair<double, double> widened(std::pair<double, double> range, double least);

private:
    bool stopped() const { return m_pStop && m_pStop->load(); }

    QMap<QString, ReconGUIParameter>* m_pParameters;
    const std::atomic<bool>* m_pStop = nullptr;
};
