#pragma once
/// \brief Root object of the fluorescence NNLS solver plug-in (`QTOMNNLSPlugin`): creates the
/// `QTOMNNLS` widget at construction, names the method "NNLS" of the "QTOM_Palette" and is the
/// palette's default method. The palette re-parents the widget into its stacked widget and it goes
/// with the palette; a widget still without parent is deleted when the plug-in is refused and
/// unloaded, or as the application ends (never after the application object).

#include "tomosolver/CTomoSolverPluginBase.h"

class QTOMNNLSPlugin : public CTomoSolverPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.qtomnnls")
    Q_INTERFACES(AnalysisAlgorithmPluginBase)

public:
    QTOMNNLSPlugin();
    ~QTOMNNLSPlugin() override;

    QString getMethodName() override { return QStringLiteral("NNLS"); }
    QString getPaletteModuleName() override { return QStringLiteral("QTOM_Palette"); }
    bool defaultPluginMethod() override { return true; }

protected:
    ReconstructionBase* makeWidget() override;
};
