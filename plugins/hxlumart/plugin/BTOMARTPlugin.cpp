#include "plugin/BTOMARTPlugin.h"

#include "widget/BTOMART.h"

BTOMARTPlugin::BTOMARTPlugin()
{
    init();
}

BTOMARTPlugin::~BTOMARTPlugin()
{
    if (m_pWidget && !m_pWidget->parent())
        delete m_pWidget.data();
}

void BTOMARTPlugin::init()
{
    if (m_pWidget)
        return;
    m_pWidget = new BTOMART(nullptr, Qt::WindowFlags());
    m_pWidget->setReconName(getMethodName());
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

ReconstructionBase* BTOMARTPlugin::getAnalysisPointer()
{
    return m_pWidget.data();
}
