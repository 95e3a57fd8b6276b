/*
 * Creates the solver widget once, hands it out through a guarded pointer, and deletes it at the
 * end if no parent owns it.
 */
#include "QTOMNNLSPlugin.h"

#include "widget/QTOMNNLS.h"

QTOMNNLSPlugin::QTOMNNLSPlugin()
{
    init();
}

QTOMNNLSPlugin::~QTOMNNLSPlugin()
{
    if (m_pWidget && !m_pWidget->parent())
        delete m_pWidget.data();
}

void QTOMNNLSPlugin::init()
{
    if (m_pWidget)
        return;
    m_pWidget = new QTOMNNLS(nullptr, Qt::WindowFlags());
    m_pWidget->m_strMethodName = getMethodName();
}

ReconstructionBase* QTOMNNLSPlugin::getAnalysisPointer()
{
    return m_pWidget.data();
}
