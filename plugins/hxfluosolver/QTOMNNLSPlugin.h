#pragma once
/// \brief Root object of the fluorescence NNLS solver plug-in (`QTOMNNLSPlugin`): creates the
/// `QTOMNNLS` widget at construction, names the method "NNLS" of the "QTOM_Palette" and is the
/// palette's default method. The palette re-parents the widget into its stacked widget; a widget
/// still without parent when the root goes (a refused or unloaded plug-in) is deleted with it.

#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"

#include <QPointer>

class QTOMNNLS;

class QTOMNNLSPlugin : public AnalysisAlgorithmPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.qtomnnls")
    Q_INTERFACES(AnalysisAlgorithmPluginBase)

public:
    QTOMNNLSPlugin();
    ~QTOMNNLSPlugin() override;

    void init() override;
    QString getMethodName() override { return QStringLiteral("NNLS"); }
    QString getPaletteModuleName() override { return QStringLiteral("QTOM_Palette"); }
    bool defaultPluginMethod() override { return true; }
    ReconstructionBase* getAnalysisPointer() override;

private:
    QPointer<QTOMNNLS> m_pWidget;
};
