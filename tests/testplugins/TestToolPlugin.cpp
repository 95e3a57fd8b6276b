/*
 * Offers a menu action and a window that is created by createObject and shown by show, and counts
 * the 3D-view notifications in dynamic properties.
 */
#include "TestToolPlugin.h"

#include <QAction>

CHXSTestToolPlugin::CHXSTestToolPlugin()
{
    setProperty("threeDViewCalls", 0);
}

CHXSTestToolPlugin::~CHXSTestToolPlugin()
{
    delete m_pWindow;
}

QAction* CHXSTestToolPlugin::pluginAction()
{
    if (!m_pAction) {
        m_pAction = new QAction(PluginMenuItem(), this);
        m_pAction->setObjectName(PluginMenuItem());
    }
    return m_pAction;
}

void CHXSTestToolPlugin::show()
{
    // Does nothing until createObject has run, or once the window has been deleted elsewhere.
    if (m_pWindow)
        m_pWindow->show();
}

bool CHXSTestToolPlugin::createObject()
{
    if (!m_pWindow) {
        m_pWindow = new QWidget;
        m_pWindow->setObjectName(QStringLiteral("Test Tool Window"));
    }
    return true;
}

void CHXSTestToolPlugin::onSignalPlugin3DViewChanged(bool bChanged)
{
    setProperty("threeDViewCalls", property("threeDViewCalls").toInt() + 1);
    setProperty("threeDViewValue", bChanged);
}
