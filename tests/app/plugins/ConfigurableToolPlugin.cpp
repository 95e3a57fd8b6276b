/*
 * Takes its menu placement from application properties and manages one top-level window.
 * createObject() makes the window and announces it to the host, and show() relies on that having
 * happened. The action is built once, so its text stays as first read.
 */
#include "ConfigurableToolPlugin.h"

#include <QAction>
#include <QCoreApplication>
#include <QPixmap>
#include <QVariant>

namespace {

// A property set to false, 0 or an empty string still counts as set and replaces the default.
QVariant setting(const char* pszName, const QVariant& oDefault)
{
    const QVariant oValue = QCoreApplication::instance()->property(pszName);
    return oValue.isValid() ? oValue : oDefault;
}

} // namespace

CAppTestToolPlugin::CAppTestToolPlugin() = default;

CAppTestToolPlugin::~CAppTestToolPlugin()
{
    // The QPointer is null if the window was already destroyed, which prevents a second delete.
    delete m_pWindow.data();
}

int CAppTestToolPlugin::pluginMenu()
{
    return setting("apptest.tool.menu", 0).toInt();
}

QString CAppTestToolPlugin::PluginMenuItem()
{
    return setting("apptest.tool.item", QStringLiteral("App Test Tool")).toString();
}

QString CAppTestToolPlugin::MenuItemBefore()
{
    return setting("apptest.tool.before", QString()).toString();
}

QIcon CAppTestToolPlugin::pluginIcon()
{
    if (!setting("apptest.tool.icon", false).toBool())
        return QIcon();
    QPixmap oPixmap(16, 16);
    oPixmap.fill(Qt::red);
    return QIcon(oPixmap);
}

QAction* CAppTestToolPlugin::pluginAction()
{
    if (!m_pAction) {
        m_pAction = new QAction(PluginMenuItem(), this);
        m_pAction->setObjectName(PluginMenuItem());
    }
    return m_pAction;
}

bool CAppTestToolPlugin::createObject()
{
    // The signal goes out once per window, not per call; after the window is destroyed, the next
    // call makes and announces a new one.
    if (!m_pWindow) {
        m_pWindow = new QWidget(nullptr, Qt::Window);
        m_pWindow->setObjectName(QStringLiteral("App Test Tool Window"));
        emit addWidgetToWorkspace(m_pWindow);
    }
    return true;
}

void CAppTestToolPlugin::show()
{
    m_pWindow->show();
    QCoreApplication::instance()->setProperty(
        "apptest.tool.shown", QCoreApplication::instance()->property("apptest.tool.shown").toInt() + 1);
}
