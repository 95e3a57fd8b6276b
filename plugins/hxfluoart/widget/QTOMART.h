#pragma once
/// \brief The solver widget of the fluorescence ART plug-in (`QTOMART`).
///
/// Owns the solver's ten parameters (a grid of labelled editors built from a fixed table), maps
/// the measured images of the selected sequence onto the subject's surface view by view, samples
/// each image (uniform or intensity-weighted draws, then a geometric, random or sequential order)
/// and runs one `QTOM_Core_ART` per reconstruction. The ART weighs its rows by the samples'
/// relative intensities, so the measurement weights the palette hands over are not used.

#include "tomosolver/LumSolverWidget.h"

#include <memory>

namespace Ui {
class BTOMARTParams;
}

/// The fluorescence input of the ART solver.
class Recon3DInfoQTOMART : public Recon3DInfoQTOM {
public:
    ~Recon3DInfoQTOMART() override;
};

class QTOMART : public TomoSolver::LumSolverWidget {
    Q_OBJECT
public:
    /// The orderings of the drawn samples.
    enum ART_ORDERINGMETHOD { Geometric = 0, Random = 1, Sequential = 2 };

    explicit QTOMART(QWidget* pParent = nullptr, Qt::WindowFlags oFlags = Qt::WindowFlags());
    ~QTOMART() override;

    void init() override;
    /// The palette's call: the same run as the one-vector form on \a measured; \a weights unused.
    ESTATUS reconstruct(std::vector<std::vector<float>>& measured, std::vector<std::vector<float>>& weights,
                        CHXSSequenceWindow* pWindow) override;
    ESTATUS reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* pWindow) override;
    using TomoSolver::LumSolverWidget::reconstruct;
    bool mapPhotonDensity() override;
    /// The boundary coefficient, then the validation, which runs on the GUI thread (the calling
    /// analysis thread waits for it).
    bool setupGUIParamsters() override;
    void getResultsOutput(QStringList& lstNames, QStringList& lstValues) override;

    void setReconName(const QString& strName) { m_strMethodName = strName; }
    bool getSamples(std::vector<std::vector<float>>& densities, ART_ORDERINGMETHOD eOrdering, bool bSameCount);

    static const std::vector<TomoSolver::ParameterRow>& parameterTable();

private:
    std::unique_ptr<Ui::BTOMARTParams> m_pUi;
};
