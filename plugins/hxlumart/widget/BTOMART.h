#pragma once
/// \brief The parameter and control widget of the luminescence ART method.
///
/// Besides what all luminescence solver widgets share (grid, validation, mapping, parameter
/// element), it samples by weight and then orders the samples for the ART core's row-by-row
/// sweeps, rotating each image's order, and runs the ART core. It owns its reconstruction input.

#include "tomosolver/LumSolverWidget.h"

#include <memory>

namespace Ui {
class BTOMARTParams;
}

class BTOMART : public TomoSolver::LumSolverWidget {
    Q_OBJECT
public:
    explicit BTOMART(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~BTOMART() override;

    void init() override;
    ESTATUS reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* window) override;
    using TomoSolver::LumSolverWidget::reconstruct;
    void getResultsOutput(QStringList& names, QStringList& values) override;

    void setReconName(const QString& name) { m_strMethodName = name; }
    /// Ordering \a order: 0 "ZarvOriginal", 1 "Sequential", 2 "Random", 3 "Geometric".
    bool getSamples(std::vector<std::vector<float>>& density, int order, bool bReuse);

    static const std::vector<TomoSolver::ParameterRow>& parameterTable();

private:
    std::unique_ptr<Ui::BTOMARTParams> m_pUi;
};
