// The main menu bar: loading the plug-ins of the plug-in folder, their records and the plug-in
// information dialog.

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "plugins/HXPluginDialog.h"
#include "plugins/HXSPluginFiles.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPluginLoader>
#include <QSettings>
#include <QTreeWidget>
#include <QUrl>

#include "hxformats/common/PLPlatform.h"

namespace {

QString& pluginFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString CHXSMainMenu::pluginFolder()
{
    if (!pluginFolderOverride().isEmpty())
        return pluginFolderOverride();
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../plugins"));
}

void CHXSMainMenu::setPluginFolder(const QString& strFolder)
{
    pluginFolderOverride() = strFolder;
}

void CHXSMainMenu::loadPlugins()
{
    const QString strFolder = pluginFolder();
    QDir oFolder(strFolder);
    if (!oFolder.exists()) {
        postLogEntry(tr("Could not find '%1' folder to load plug-ins, features from plug-ins won't be available.")
                         .arg(QDir::cleanPath(strFolder)),
                     2);
        return;
    }
    const QStringList lstNames = hxapp::pluginFileNames(oFolder.entryList(QDir::Files), m_oLoadedPluginFiles);
    for (const QString& strName : lstNames) {
        auto* pLoader = new QPluginLoader(oFolder.absoluteFilePath(strName));
        QObject* pRoot = pLoader->instance();
        if (!pRoot) {
            postLogEntry(pLoader->errorString(), 2);
            delete pLoader;
            continue;
        }
        populatePlugins(pRoot);
        m_oPluginLoaders.append(pLoader);
        m_oLoadedPluginFiles.append(strName);
    }
}

void CHXSMainMenu::populatePlugins(QObject* pRoot)
{
    // A root object is bound by the interface it answers; one of another interface (a solver of
    // the tomography palettes) stays loaded and is left alone.
    if (!pRoot)
        return;
}

void CHXSMainMenu::addToMenu(QObject*, QString, EMenus, QIcon, QString, QAction*, const char*) {}

QMenu* CHXSMainMenu::getPluginMenu(EMenus eMenu, QString strMenuItem, QString strMenuItemBefore)
{
    switch (eMenu) {
    case TOOLS_MENU:
        return m_pToolsMenu;
    case FILE_MENU:
        return m_pFileMenu;
    case EDIT_MENU:
        return m_pEditMenu;
    case VIEW_MENU:
        return m_pViewMenu;
    case NEW_MENU: {
        auto* pMenu = new QMenu(strMenuItem);
        QMenu* pBefore = getMenu(strMenuItemBefore);
        if (pBefore)
            insertMenu(pBefore->menuAction(), pMenu);
        else
            QMenuBar::addMenu(pMenu);
        connect(pMenu, SIGNAL(aboutToShow()), this, SLOT(abouToShowToolPluginMenuItem()));
        return pMenu;
    }
    }
    return nullptr;
}

void CHXSMainMenu::executePlugin() {}

void CHXSMainMenu::createPluginInfo(QString strPluginName, EMenus menuName, QString strPluginType, bool bIsValid,
                                    QString strMultiPluginName, bool bHasMenuBasedOption, QString strMenuOptionName)
{
    for (const pluginInfo& oInfo : m_oPluginInfoList) {
        if (oInfo.strPluginName == strPluginName)
            return;
    }
    pluginInfo oInfo;
    oInfo.strPluginName = strPluginName;
    oInfo.menuName = menuName;
    oInfo.strPluginType = strPluginType;
    oInfo.bIsValid = bIsValid;
    oInfo.strMultiPluginName = strMultiPluginName;
    oInfo.bHasMenuBasedOption = bHasMenuBasedOption;
    oInfo.strMenuOptionName = strMenuOptionName;
    m_oPluginInfoList.append(oInfo);
}

void CHXSMainMenu::onSignalUpdateToolPluginValidity(QAction* pAction, bool bValid, bool bAppendSeqID)
{
    if (!pAction)
        return;
    const QString strName = pAction->objectName();
    for (pluginInfo& oInfo : m_oPluginInfoList) {
        if (oInfo.strPluginName == strName) {
            oInfo.bAppendSeqID = bAppendSeqID;
            oInfo.bIsValid = bValid;
        }
    }
}

void CHXSMainMenu::showPluginDialog()
{
    CHXPluginDialog oDialog(nullptr, nullptr, false, Qt::Dialog);
    hxapp::fillPluginTree(oDialog.getTreeView(), m_oPluginInfoList);
    oDialog.exec();
}

void CHXSMainMenu::connectPreferenceTabs()
{
    m_bPluginPreferencePages = false;
}

void CHXSMainMenu::aboutKaltraReagent()
{
    const QString strAddress = hxapp::reagentsPageAddress();
    if (!strAddress.isEmpty())
        QDesktopServices::openUrl(QUrl(strAddress, QUrl::TolerantMode));
}
