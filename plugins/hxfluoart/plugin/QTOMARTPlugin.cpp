#include "plugin/QTOMARTPlugin.h"

#include "widget/QTOMART.h"

QTOMARTPlugin::QTOMARTPlugin()
{
    init();
}

QTOMARTPlugin::~QTOMARTPlugin()
{
    if (m_pWidget && !m_pWidget->parent())
        delete m_pWidget.data();
}

void QTOMARTPlugin::init()
{
    if (m_pWidget)
        return;
    m_pWidget = new QTOMART(nullptr, Qt::WindowFlags());
    m_pWidget->setReconName(getMethodName());
}

ReconstructionBase* QTOMARTPlugin::getAnalysisPointer()
{
    return m_pWidget.data();
}
