#pragma once
// Small plug-in root classes for the interface tests.

#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"

class BarePlugin : public AnalysisAlgorithmPluginBase {
    Q_OBJECT
    Q_INTERFACES(AnalysisAlgorithmPluginBase)
public:
    void init() override {}
    QString getMethodName() override { return QStringLiteral("NNLS"); }
    QString getPaletteModuleName() override { return QStringLiteral("BTOM_Palette"); }
};
