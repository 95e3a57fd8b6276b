/*
 * Answers the host's questions about the ART method from fixed values and one stored visibility
 * flag, and builds a new BTOMART without a parent at each makeWidget call, leaving ownership to
 * whoever takes it.
 */
#include "plugin/BTOMARTPlugin.h"

#include "widget/BTOMART.h"

BTOMARTPlugin::BTOMARTPlugin()
{
    init();
}

BTOMARTPlugin::~BTOMARTPlugin() = default;

ReconstructionBase* BTOMARTPlugin::makeWidget()
{
    return new BTOMART(nullptr, Qt::WindowFlags());
}

QString BTOMARTPlugin::getMethodName()
{
    return QStringLiteral("ART");
}

QString BTOMARTPlugin::getPaletteModuleName()
{
    return QStringLiteral("BTOM_Palette");
}

bool BTOMARTPlugin::defaultVisibilityForPluggin()
{
    return m_bDefaultVisibility;
}

void BTOMARTPlugin::setDefaultVisibilityforPlugin(bool bVisible)
{
    m_bDefaultVisibility = bVisible;
}

bool BTOMARTPlugin::defaultPluginMethod()
{
    return false;
}
