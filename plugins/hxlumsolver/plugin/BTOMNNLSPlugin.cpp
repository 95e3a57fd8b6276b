#include "plugin/BTOMNNLSPlugin.h"

#include "widget/BTOMNNLS.h"

#include <QCoreApplication>

BTOMNNLSPlugin::BTOMNNLSPlugin()
{
    init();
}

BTOMNNLSPlugin::~BTOMNNLSPlugin()
{
    // A root goes with its library: while the program runs when a palette refused the plug-in,
    // else after the application object, when the widget was already deleted with its palette
    // or as the application ended.
    if (m_pWidget && !m_pWidget->parent() && QCoreApplication::instance())
        delete m_pWidget.data();
}

void BTOMNNLSPlugin::init()
{
    if (m_pWidget)
        return;
    m_pWidget = new BTOMNNLS(nullptr, Qt::WindowFlags());
    endWithApplication(m_pWidget.data());
    m_pWidget->m_strMethodName = getMethodName();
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

ReconstructionBase* BTOMNNLSPlugin::getAnalysisPointer()
{
    return m_pWidget.data();
}
