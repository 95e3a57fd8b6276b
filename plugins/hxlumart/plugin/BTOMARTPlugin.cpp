#include "plugin/BTOMARTPlugin.h"

#include "widget/BTOMART.h"

#include <QCoreApplication>

BTOMARTPlugin::BTOMARTPlugin()
{
    init();
}

BTOMARTPlugin::~BTOMARTPlugin()
{
    // A root goes with its library: while the program runs when a palette refused the plug-in,
    // else after the application object, when the widget was already deleted with its palette
    // or as the application ended.
    if (m_pWidget && !m_pWidget->parent() && QCoreApplication::instance())
        delete m_pWidget.data();
}

void BTOMARTPlugin::init()
{
    if (m_pWidget)
        return;
    m_pWidget = new BTOMART(nullptr, Qt::WindowFlags());
    endWithApplication(m_pWidget.data());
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
