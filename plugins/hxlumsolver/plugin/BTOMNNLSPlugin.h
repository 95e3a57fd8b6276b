#pragma once
/// \brief Root object of the luminescence NNLS solver plug-in: offers the "NNLS" method to the
/// luminescence palette and creates its parameter widget.
///
/// The widget is created when the root object is; the palette re-parents it into its method pages
/// and it goes with the palette (a later palette has it made again). A widget that no palette took
/// goes with the root object of a refused plug-in, or as the application ends.

#include "tomosolver/CTomoSolverPluginBase.h"

class BTOMNNLSPlugin : public CTomoSolverPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.btomnnls")
    Q_INTERFACES(AnalysisAlgorithmPluginBase)
public:
    BTOMNNLSPlugin();
    ~BTOMNNLSPlugin() override;

    QString getMethodName() override;
    QString getPaletteModuleName() override;
    bool defaultPluginMethod() override;

protected:
    ReconstructionBase* makeWidget() override;
};
