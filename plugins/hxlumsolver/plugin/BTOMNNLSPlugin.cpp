/*
 * Supplies the NNLS method's names and a parentless widget; init runs in this constructor because
 * only from here do virtual calls reach this class's overrides.
 */
#include "plugin/BTOMNNLSPlugin.h"

#include "widget/BTOMNNLS.h"

BTOMNNLSPlugin::BTOMNNLSPlugin()
{
    init();
}

BTOMNNLSPlugin::~BTOMNNLSPlugin() = default;

ReconstructionBase* BTOMNNLSPlugin::makeWidget()
{
    return new BTOMNNLS(nullptr, Qt::WindowFlags());
}

QString BTOMNNLSPlugin::getMethodName()
{
    return QStringLiteral("NNLS");
}

QString BTOMNNLSPlugin::getPaletteModuleName()
{
    return QStringLiteral("BTOM_Palette");
}

bool BTOMNNLSPlugin::defaultPluginMethod()
{
    return true;
}
