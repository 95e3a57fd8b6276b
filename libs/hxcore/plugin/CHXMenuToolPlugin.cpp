#include "hxcore/plugin/CHXMenuToolPlugin.h"

#include <QAction>

#include <utility>

namespace {
/// Menu code of an item that is a menu of its own: it has no action of the plug-in.
constexpr int kOwnMenu = 5;
} // namespace

CHXMenuToolPlugin::CHXMenuToolPlugin(int nMenu, QString strItem, QString strBefore, QString strAction, unsigned nFlags)
    : m_nMenu(nMenu)
    , m_strItem(std::move(strItem))
    , m_strBefore(std::move(strBefore))
    , m_strAction(strAction.isEmpty() ? m_strItem : std::move(strAction))
    , m_nFlags(nFlags)
{
}

CHXMenuToolPlugin::~CHXMenuToolPlugin() = default;

int CHXMenuToolPlugin::pluginMenu()
{
    return m_nMenu;
}

QAction* CHXMenuToolPlugin::pluginAction()
{
    if (!m_pAction && pluginMenu() != kOwnMenu) {
        m_pAction = new QAction(m_strAction, this);
        m_pAction->setObjectName(m_strAction);
        if (m_nFlags & Checkable) {
            m_pAction->setCheckable(true);
            m_pAction->setChecked(false);
        }
        if (m_nFlags & EnabledWhenMade)
            signalUpdateToolPluginValidity(m_pAction, true, false);
    }
    return m_pAction;
}

QIcon CHXMenuToolPlugin::pluginIcon()
{
    return QIcon();
}

QString CHXMenuToolPlugin::PluginMenuItem()
{
    return m_strItem;
}

QString CHXMenuToolPlugin::MenuItemBefore()
{
    return m_strBefore;
}

bool CHXMenuToolPlugin::isVisible()
{
    return m_bVisible;
}

void CHXMenuToolPlugin::signalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHXMenuToolPlugin::signalUpdateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText)
{
    emit updateToolPluginValidity(pAction, bEnabled, bSequenceText && !(m_nFlags & NoSequenceText));
}
