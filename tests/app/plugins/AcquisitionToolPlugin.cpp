/*
 * Creates the menu action on first request and keeps it as the plug-in's child.
 */
#include "AcquisitionToolPlugin.h"

#include <QAction>

QAction* CAppTestAcquisitionPlugin::pluginAction()
{
    if (!m_pAction) {
        m_pAction = new QAction(PluginMenuItem(), this);
        m_pAction->setObjectName(PluginMenuItem());
    }
    return m_pAction;
}
