#include "plugin/BTOMNNLSPlugin.h"

#include "widget/BTOMNNLS.h"

BTOMNNLSPlugin::BTOMNNLSPlugin()
{
    init();
}

BTOMNNLSPlugin::~BTOMNNLSPlugin()
{
    if (m_pWidget && !m_pWidget->parent())
        delete m_pWidget.data();
}

void BTOMNNLSPlugin::init()
{
    if (m_pWidget)
        return;
    m_pWidget = new BTOMNNLS(nullptr, Qt::WindowFlags());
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
