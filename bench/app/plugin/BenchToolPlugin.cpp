/*
 * Creates its menu action on first request and names it after the library file holding this code,
 * which the dynamic linker finds from the address of a local function.
 */
#include "BenchToolPlugin.h"

#include <QAction>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

void anchor() {}

/// The file this copy of the plug-in was loaded from.
QString ownFileName()
{
    Dl_info oInfo{};
    if (dladdr(reinterpret_cast<void*>(&anchor), &oInfo) && oInfo.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(oInfo.dli_fname)).completeBaseName();
    return QStringLiteral("copy");
}

} // namespace

CBenchToolPlugin::CBenchToolPlugin() = default;

CBenchToolPlugin::~CBenchToolPlugin() = default;

QString CBenchToolPlugin::PluginMenuItem()
{
    return QStringLiteral("Bench Tool %1").arg(ownFileName());
}

QAction* CBenchToolPlugin::pluginAction()
{
    if (!m_pAction) {
        // The plug-in is the parent, so it deletes the action with itself.
        m_pAction = new QAction(PluginMenuItem(), this);
        m_pAction->setObjectName(PluginMenuItem());
    }
    return m_pAction;
}
