#pragma once
/// \brief The parameter and control widget of the luminescence NNLS method.
///
/// The plug-in creates one widget and the palette shows it on its method page. Besides what all
/// luminescence solver widgets share (grid, validation, mapping, parameter element), it samples
/// surface points per image by one of four methods, runs the NNLS core on the analysis thread and
/// reports its results. It owns its reconstruction input.

#include "tomosolver/LumSolverWidget.h"

#include <memory>

namespace Ui {
class BTOMARTParams;
}

class BTOMNNLS : public TomoSolver::LumSolverWidget {
    Q_OBJECT
public:
    explicit BTOMNNLS(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~BTOMNNLS() override;

    void init() override;
    ESTATUS reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* window) override;
    using TomoSolver::LumSolverWidget::reconstruct;
    void getResultsOutput(QStringList& names, QStringList& values) override;

    bool getSamples(std::vector<std::vector<float>>& density, bool bReuse);

    /// The parameter table in declared order.
    static const std::vector<TomoSolver::ParameterRow>& parameterTable();

protected:
    /// A damping reduction of 0 would make the damping infinite: only values above 0 pass.
    bool validateMore() override;

private:
    std::unique_ptr<Ui::BTOMARTParams> m_pUi;
};
