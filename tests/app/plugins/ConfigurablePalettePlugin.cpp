/*
 * Answers the host from application properties read at each call, so a test can change an answer
 * between two calls. The action is the exception: it is built once and keeps the text it got then.
 * The palette widget is also built on first request and reused while it lives.
 */
#include "ConfigurablePalettePlugin.h"

#include <QAction>
#include <QCoreApplication>
#include <QPixmap>
#include <QVariant>

namespace {

// Only an unset property gives the default: a menu set to 0 stays 0, not 1.
QVariant setting(const char* pszName, const QVariant& oDefault)
{
    const QVariant oValue = QCoreApplication::instance()->property(pszName);
    return oValue.isValid() ? oValue : oDefault;
}

} // namespace

CAppTestPalettePlugin::CAppTestPalettePlugin() = default;

CAppTestPalettePlugin::~CAppTestPalettePlugin()
{
    // The widget is created without a parent. If another owner has destroyed it, the QPointer is
    // null and the delete does nothing.
    delete m_pPalette.data();
}

QWidget* CAppTestPalettePlugin::getPalette()
{
    if (!m_pPalette)
        m_pPalette = new QWidget;
    return m_pPalette;
}

QString CAppTestPalettePlugin::getPaletteName()
{
    return setting("apptest.palette.name", QStringLiteral("App Test Palette")).toString();
}

void CAppTestPalettePlugin::executePlugin()
{
    // An unset counter reads as 0, so the first call stores 1.
    QCoreApplication::instance()->setProperty(
        "apptest.palette.executed", QCoreApplication::instance()->property("apptest.palette.executed").toInt() + 1);
}

bool CAppTestPalettePlugin::hasMenuBasedAction()
{
    return setting("apptest.palette.menuaction", false).toBool();
}

int CAppTestPalettePlugin::pluginMenu()
{
    return setting("apptest.palette.menu", 1).toInt();
}

QString CAppTestPalettePlugin::PluginMenuItem()
{
    return setting("apptest.palette.item", QStringLiteral("App Test Palette Item")).toString();
}

QString CAppTestPalettePlugin::MenuItemBefore()
{
    return setting("apptest.palette.before", QString()).toString();
}

QIcon CAppTestPalettePlugin::pluginIcon()
{
    if (!setting("apptest.palette.icon", false).toBool())
        return QIcon();
    QPixmap oPixmap(16, 16);
    oPixmap.fill(Qt::blue);
    return QIcon(oPixmap);
}

QAction* CAppTestPalettePlugin::pluginAction()
{
    if (!m_pAction) {
        m_pAction = new QAction(PluginMenuItem(), this);
        m_pAction->setObjectName(PluginMenuItem());
    }
    return m_pAction;
}
