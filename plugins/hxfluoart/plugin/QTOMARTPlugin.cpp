#include "plugin/QTOMARTPlugin.h"

#include "widget/QTOMART.h"

#include <QCoreApplication>

QTOMARTPlugin::QTOMARTPlugin()
{
    init();
}

QTOMARTPlugin::~QTOMARTPlugin()
{
    // A root goes with its library: while the program runs when a palette refused the plug-in,
    // else after the application object, when the widget was already deleted with its palette
    // or as the application ended.
    if (m_pWidget && !m_pWidget->parent() && QCoreApplication::instance())
        delete m_pWidget.data();
}

void QTOMARTPlugin::init()
{
    if (m_pWidget)
        return;
    m_pWidget = new QTOMART(nullptr, Qt::WindowFlags());
    endWithApplication(m_pWidget.data());
    m_pWidget->setReconName(getMethodName());
}

ReconstructionBase* QTOMARTPlugin::getAnalysisPointer()
{
    return m_pWidget.data();
}
