#pragma once
/// \brief What the root objects of the tomography solver plug-ins share (`CTomoSolverPluginBase`):
/// the solver widget made once by `init` and named by the method, and its end.
///
/// The palette re-parents the widget into its method pages and it goes with the palette (a later
/// palette has it made again). A widget that no palette took goes with the root object of a refused
/// plug-in, or as the application ends. A root derives from this class, declares its plug-in
/// identifier, method and palette, makes its widget in `makeWidget` and calls `init` when it is
/// made.

#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"

#include <QPointer>

class CTomoSolverPluginBase : public AnalysisAlgorithmPluginBase {
    Q_OBJECT
public:
    ~CTomoSolverPluginBase() override;

    /// Makes the widget when there is none yet.
    void init() override;
    ReconstructionBase* getAnalysisPointer() override;

protected:
    /// The plug-in's solver widget, without parent.
    virtual ReconstructionBase* makeWidget() = 0;

private:
    QPointer<ReconstructionBase> m_pWidget;
};
