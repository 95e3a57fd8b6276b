#pragma once
/// \brief The parameter and control widget of the luminescence ART method.
///
/// Built like the NNLS widget: the same parameter grid rules, boundary coefficient, surface
/// mapping and parameter element; it samples by weight and then orders the samples for the ART
/// core's row-by-row sweeps, rotating each image's order. It owns its reconstruction input.

#include "hxrecon3d/solver/ReconstructionBase.h"

#include "tomosolver/TomoParameters.h"

#include <memory>

namespace Ui {
class BTOMARTParams;
}

class BTOMART : public ReconstructionBase {
    Q_OBJECT
public:
    explicit BTOMART(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~BTOMART() override;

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

    void setReconName(const QString& name) { m_strMethodName = name; }
    QString getGUIParameterValue(const QString& key) const;
    /// Ordering \a order: 0 "ZarvOriginal", 1 "Sequential", 2 "Random", 3 "Geometric".
    bool getSamples(std::vector<std::vector<float>>& density, int order, bool bReuse);

    TomoSolver::ParameterMap& parameters() { return m_mapParameters; }
    const std::vector<std::vector<SampledVertices>>& sampledVertices() const { return m_vSampledVertices; }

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
