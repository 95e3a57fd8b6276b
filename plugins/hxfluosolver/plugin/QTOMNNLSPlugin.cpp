#include "QTOMNNLSPlugin.h"

#include "widget/QTOMNNLS.h"

#include <QCoreApplication>

QTOMNNLSPlugin::QTOMNNLSPlugin()
{
    init();
}

QTOMNNLSPlugin::~QTOMNNLSPlugin()
{
    // A root goes with its library: while the program runs when a palette refused the plug-in,
    // else after the application object, when the widget was already deleted with its palette
    // or as the application ended.
    if (m_pWidget && !m_pWidget->parent() && QCoreApplication::instance())
        delete m_pWidget.data();
}

void QTOMNNLSPlugin::init()
{
    if (m_pWidget)
        return;
    m_pWidget = new QTOMNNLS(nullptr, Qt::WindowFlags());
    endWithApplication(m_pWidget.data());
    m_pWidget->m_strMethodName = getMethodName();
}

ReconstructionBase* QTOMNNLSPlugin::getAnalysisPointer()
{
    return m_pWidget.data();
}
