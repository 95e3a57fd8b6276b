#pragma once
/// \brief What the luminescence solver widgets share: the parameter grid from their table, its
/// validation and data-range rule, the boundary coefficient, the surface mapping, the parameter
/// element and the frame of a run.
///
/// Each method's widget derives from it, builds its form, calls `buildGrid` from its `init`,
/// samples the surface its own way and runs its own core inside `runReconstruction`. The widget
/// owns its reconstruction input.

#include "hxrecon3d/solver/ReconstructionBase.h"

#include "tomosolver/TomoParameters.h"

#include <functional>

class QGridLayout;

namespace TomoSolver {

class LumSolverWidget : public ReconstructionBase {
    Q_OBJECT
public:
    /// \a owner names the widget in the log ("BTOMNNLS"); \a table is its parameter table; with
    /// \a bSideViewRule `setSideViewsEnabled` sets the angle limit at once, otherwise only through
    /// the box's own change.
    LumSolverWidget(QWidget* parent, Qt::WindowFlags flags, QString owner,
                    const std::vector<ParameterRow>& table, bool bSideViewRule);
    ~LumSolverWidget() override;

    bool mapPhotonDensity() override;
    bool setupGUIParamsters() override;
    void saveAnalysisParamsToXML(CPLXMLWriter* writer, const QString& element) override;
    bool readAnalysisParamsFromXML(CPLXMLReader* reader, const QString& type) override;
    void getNumberofSampleNodeFromImage(std::vector<int>& counts) override;
    void setSideViewsEnabled(bool bEnabled) override;
    virtual bool reconstruct(float** first, float** second, CHXSSequenceWindow* window);
    using ReconstructionBase::reconstruct;
    /// Shows the result's surface partly transparent: `_changeOpacity(60)`.
    virtual void update3Dview();
    using ReconstructionBase::update3Dview;

    /// The value text of \a key; an unknown key is logged and gives an empty text.
    QString getGUIParameterValue(const QString& key) const;
    ParameterMap& parameters() { return m_mapParameters; }
    const std::vector<std::vector<SampledVertices>>& sampledVertices() const { return m_vSampledVertices; }

public slots:
    bool validateGUIParameters();
    void updateParameterValue();

protected:
    /// Creates a fresh reconstruction input and builds the table's rows into \a grid.
    void buildGrid(QGridLayout* grid);
    /// A method's own check after the range checks; true by default.
    virtual bool validateMore() { return true; }
    /// The frame of a run: release the last run, prepare the window, refuse empty data (48), sample
    /// with \a sample (failures 48, allocation failure 34), run \a core, which creates, runs and
    /// reads the method's core (an exception: \a runtimeError logged, 34; false: 47), keep the
    /// simulated densities only where something was measured, log the run time.
    ESTATUS runReconstruction(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* window,
                              const std::function<bool()>& sample, const std::function<bool()>& core,
                              const QString& runtimeError);
    void keyPressEvent(QKeyEvent* event) override;

    ParameterMap m_mapParameters;
    std::vector<std::vector<SampledVertices>> m_vSampledVertices;

private:
    QString m_strOwner;
    const std::vector<ParameterRow>& m_rTable;
    bool m_bSideViewRule;
    bool m_bValidated = false; ///< the last validation on the GUI thread
};

} // namespace TomoSolver
