#include "CTomoSolverPluginBase.h"

#include "hxrecon3d/solver/ReconstructionBase.h"

#include <QCoreApplication>

CTomoSolverPluginBase::~CTomoSolverPluginBase()
{
    // A root goes with its library: while the program runs when a palette refused the plug-in,
    // else after the application object, when the widget was already deleted with its palette
    // or as the application ended.
    if (m_pWidget && !m_pWidget->parent() && QCoreApplication::instance())
        delete m_pWidget.data();
}

void CTomoSolverPluginBase::init()
{
    if (m_pWidget)
        return;
    m_pWidget = makeWidget();
    endWithApplication(m_pWidget.data());
    m_pWidget->m_strMethodName = getMethodName();
}

ReconstructionBase* CTomoSolverPluginBase::getAnalysisPointer()
{
    return m_pWidget.data();
}
