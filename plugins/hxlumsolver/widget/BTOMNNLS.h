#pragma once
/// \brief The parameter and control widget of the luminescence NNLS method.
///
/// The plug-in creates one widget and the palette shows it on its method page. It holds the
/// method's parameter grid, computes the boundary coefficient of the reconstruction input, maps
/// the measured images onto the surface, samples surface points per image, runs the NNLS core on
/// the analysis thread and reports its results and parameters. It owns its reconstruction input.

#include "hxrecon3d/solver/ReconstructionBase.h"

#include "tomosolver/TomoParameters.h"

#include <memory>

namespace Ui {
class BTOMARTParams;
}

class BTOMNNLS : public ReconstructionBase {
    Q_OBJECT
public:
    explicit BTOMNNLS(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~BTOMNNLS() override;

    void init() override;
    ESTATUS reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* window) override;
    bool mapPhotonDensity() override;
    bool setupGUIParamsters() override;
    void getResultsOutput(QStringList& names, QStringList& values) override;
    void saveAnalysisParamsToXML(CPLXMLWriter* writer, const QString& element) override;
    bool readAnalysisParamsFromXML(CPLXMLReader* reader, const QString& type) override;
    void getNumberofSampleNodeFromImage(std::vector<int>& counts) override;
    void setSideViewsEnabled(bool bEnabled) override;
    virtual bool reconstruct(float** first, float** second, CHXSSequenceWindow* window);
    virtual void update3Dview();

    QString getGUIParameterValue(const QString& key) const;
    bool getSamples(std::vector<std::vector<float>>& density, bool bReuse);

    TomoSolver::ParameterMap& parameters() { return m_mapParameters; }
    const std::vector<std::vector<SampledVertices>>& sampledVertices() const { return m_vSampledVertices; }

    /// The parameter table in declared order.
    static const std::vector<TomoSolver::ParameterRow>& parameterTable();

public slots:
    bool validateGUIParameters();
    void updateParameterValue();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::BTOMARTParams> m_pUi;
    TomoSolver::ParameterMap m_mapParameters;
    std::vector<std::vector<SampledVertices>> m_vSampledVertices;
};
