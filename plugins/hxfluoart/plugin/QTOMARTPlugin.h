#pragma once
/// \brief Root object of the fluorescence ART solver plug-in (`QTOMARTPlugin`): creates the
/// `QTOMART` widget at construction and names the method "ART" of the "QTOM_Palette". It is not
/// the palette's default method, and the palette may hide it. The palette re-parents the widget
/// into its stacked widget and it goes with the palette; a widget still without parent is deleted
/// when the plug-in is refused and unloaded, or as the application ends.

#include "tomosolver/CTomoSolverPluginBase.h"

class QTOMARTPlugin : public CTomoSolverPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.qtomart")
    Q_INTERFACES(AnalysisAlgorithmPluginBase)

public:
    QTOMARTPlugin();
    ~QTOMARTPlugin() override;

    QString getMethodName() override { return QStringLiteral("ART"); }
    QString getPaletteModuleName() override { return QStringLiteral("QTOM_Palette"); }
    bool defaultVisibilityForPluggin() override { return m_bDefaultVisibility; }
    void setDefaultVisibilityforPlugin(bool bVisible) override { m_bDefaultVisibility = bVisible; }

protected:
    ReconstructionBase* makeWidget() override;

private:
    bool m_bDefaultVisibility = true;
};
