#pragma once
/// \brief Root object of the luminescence ART solver plug-in: offers the "ART" method to the
/// luminescence palette and creates its parameter widget.
///
/// The widget is created with the root object; the palette re-parents it and it goes with the
/// palette (a later palette has it made again). A widget that no palette took goes with the root
/// object of a refused plug-in, or as the application ends. Unlike the NNLS method, the palette
/// may hide this one.

#include "tomosolver/CTomoSolverPluginBase.h"

class BTOMARTPlugin : public CTomoSolverPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.btomart")
    Q_INTERFACES(AnalysisAlgorithmPluginBase)
public:
    BTOMARTPlugin();
    ~BTOMARTPlugin() override;

    QString getMethodName() override;
    QString getPaletteModuleName() override;
    bool defaultVisibilityForPluggin() override;
    void setDefaultVisibilityforPlugin(bool bVisible) override;
    bool defaultPluginMethod() override;

protected:
    ReconstructionBase* makeWidget() override;

private:
    bool m_bDefaultVisibility = true;
};
