// The main menu bar: loading the plug-ins of the plug-in folder, their records and the plug-in
// information dialog.

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "plugins/HXPluginDialog.h"
#include "plugins/HXSPluginFiles.h"
#include "toolpalette/HXSToolPalette.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxcore/plugin/HXSPluginConnections.h"
#include "hxcore/widgets/HXSScrollView.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "dialogs/CHXSUserPrefsTissuePropsWidget.h"
#include "hxtoolkit/dialogs/CHXSPreference.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QAction>
#include <QMenu>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPluginLoader>
#include <QPointer>
#include <QSettings>
#include <QTreeWidget>
#include <QUrl>

#include "hxformats/common/PLPlatform.h"

#include <algorithm>

namespace {

// Holds the folder set by setPluginFolder for the life of the program. As a static inside a
// function it is built on first use, and the returned reference serves for both reading and
// writing.
QString& pluginFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

// The folder that was set wins; otherwise it is "plugins" beside the program's own folder. With
// the program in "/opt/app/bin", cleanPath turns "/opt/app/bin/../plugins" into
// "/opt/app/plugins".
QString CHXSMainMenu::pluginFolder()
{
    if (!pluginFolderOverride().isEmpty())
        return pluginFolderOverride();
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../plugins"));
}

// An empty text brings back the default folder. The folder is asked for anew by loadPlugins and
// connectPreferenceTabs, so a change affects just the calls made after it.
void CHXSMainMenu::setPluginFolder(const QString& strFolder)
{
    pluginFolderOverride() = strFolder;
}

// Used by loadPlugins on both of its ways out, with or without a plug-in folder. If the
// application, its tool palette or the scroll view is missing, nothing happens.
void CHXSMainMenu::layOutToolPalettes()
{
    // The palettes filed under positions (plug-in palettes and "3D Optical Tools") take their
    // places in position order once all are in; then the whole stack is hidden until the active
    // window chooses its palettes, or a plug-in reports its palette valid.
    if (CHXSApplication* pApp = getApp())
        if (CHXSToolPalette* pToolPalette = pApp->getToolPalette())
            if (CHXSScrollView* pStack = pToolPalette->getScrollView())
                pStack->updatePalettes();
}

// Loads each new plug-in file of the folder, hands its root object to populatePlugins and then
// lays out palettes and shortcuts once for all of them. One file that cannot be loaded is logged
// and does not stop the rest.
void CHXSMainMenu::loadPlugins()
{
    const QString strFolder = pluginFolder();
    QDir oFolder(strFolder);
    if (!oFolder.exists()) {
        postLogEntry(tr("Could not find '%1' folder to load plug-ins, features from plug-ins won't be available.")
                         .arg(QDir::cleanPath(strFolder)),
                     2);
        // Without plug-ins the built-in palettes filed under later positions still take their places.
        layOutToolPalettes();
        return;
    }
    // Takes the names loaded so far as well, and those are recorded only after success, so a file
    // that failed is not marked as loaded.
    const QStringList lstNames = hxapp::pluginFileNames(oFolder.entryList(QDir::Files), m_oLoadedPluginFiles);
    for (const QString& strName : lstNames) {
        auto* pLoader = new QPluginLoader(oFolder.absoluteFilePath(strName));
        // instance() loads the library if needed and returns its root object, or null with the
        // reason in errorString(). The text must be logged before the loader is deleted.
        QObject* pRoot = pLoader->instance();
        if (!pRoot) {
            postLogEntry(pLoader->errorString(), 2);
            delete pLoader;
            continue;
        }
        populatePlugins(pRoot);
        // The loader is kept for as long as its plug-in is in use.
        m_oPluginLoaders.append(pLoader);
        m_oLoadedPluginFiles.append(strName);
    }
    // Comes after the loop because the palettes are placed in order of position, which is known
    // only when the last one is in. The shortcuts follow for the same reason: the plug-ins'
    // actions are registered inside the loop.
    layOutToolPalettes();
    useApplicationShortcuts();
}

namespace {

// Compared as text with the interface identifier that a plug-in declares, so it has to match that
// identifier to the letter, version included.
const char kAcquisitionInterface[] = "com.Brennock.Helvix.CHXAcquisitionPluginBase/1.0";

/// Makes the connections of a plug-in table; an optional slot that the plug-in lacks is skipped
/// quietly, and a refusal leaves the connection mechanism's own warning.
template <std::size_t N>
void connectPlugin(const std::array<hxplugin::SPluginConnection, N>& oRows, QObject* pRoot, QObject* pMainMenu)
{
    for (const hxplugin::SPluginConnection& oRow : oRows)
        hxplugin::connectPluginRow(oRow, pRoot, getApp(), pMainMenu);
}

/// Splits "Menu:Item" at every colon, empty parts kept.
QStringList colonParts(const QString& strText)
{
    // The list has at least one element, even for an empty text, which is why callers may take
    // last() without a test. "Export:As Text" gives "Export" and "As Text"; a text without a colon
    // comes back whole.
    return strText.split(QLatin1Char(':'));
}

} // namespace

// Sorts a root object by the interface it implements and connects it to the menus, palettes and
// records. The tool interface is tested first, so an object that had both would be treated as a
// tool.
void CHXSMainMenu::populatePlugins(QObject* pRoot)
{
    if (!pRoot)
        return;
    if (auto* pTool = qobject_cast<CHXToolPluginBase*>(pRoot)) {
        // Only noted here; connectPreferenceTabs fetches the pages later and clears the flag.
        if (pTool->hasPreferenceWidget())
            m_bPluginPreferencePages = true;
        const QString strItem = pTool->PluginMenuItem();
        const int nMenu = pTool->pluginMenu();
        const QIcon oIcon = pTool->pluginIcon();
        const QString strBefore = pTool->MenuItemBefore();
        QAction* pAction = pTool->pluginAction();
        addToMenu(pRoot, strItem, static_cast<EMenus>(nMenu), oIcon, strBefore, pAction, "executePlugin()");
        return;
    }
    auto* pPalette = qobject_cast<CHXToolPalettePluginBase*>(pRoot);
    if (!pPalette)
        return; // a root object of another interface stays loaded and is left alone
    // Runs before the palette, its name and its position are asked for; keep this order.
    pPalette->init();
    QWidget* pWidget = pPalette->getPalette();
    const QString strName = pPalette->getPaletteName();
    const int nLocation = pPalette->getPaletteLocation();
    if (CHXSApplication* pApp = getApp())
        pApp->insertPluginPalette(pWidget, strName, nLocation);
    connectPlugin(hxplugin::kPalettePluginConnections, pRoot, this);
    if (pPalette->hasMenuBasedAction()) {
        const int nMenu = pPalette->pluginMenu();
        const QIcon oIcon = pPalette->pluginIcon();
        QAction* pAction = pPalette->pluginAction();
        // Not const, because placeColonForm cuts it down to its last part. The record at the end
        // therefore asks the plug-in again and keeps the full text.
        QString strItem = pPalette->PluginMenuItem();
        const QString strBefore = pPalette->MenuItemBefore();
        QMenu* pMenu = getPluginMenu(static_cast<EMenus>(nMenu), strItem, strBefore);
        if (pAction) {
            // A colon in either text means that the submenu is found by name and pMenu is not used
            // for placing the action.
            if (strItem.contains(QLatin1Char(':')) || strBefore.contains(QLatin1Char(':')))
                placeColonForm(pRoot, strItem, strBefore, pAction, "executePlugin()");
            else
                placePaletteAction(pMenu, pAction, oIcon, strBefore, "executePlugin()");
        }
    }
    // Palettes are recorded under their palette name and as NEW_MENU, whichever menu their action
    // went to.
    createPluginInfo(pPalette->getPaletteName(), NEW_MENU, QStringLiteral("ToolPalette Plugin"),
                     pPalette->defaultVisibilityForPluggin(), QString(), pPalette->hasMenuBasedAction(),
                     pPalette->PluginMenuItem());
}

// Places an action whose texts name a path. For "Tools:Export:As Text" the part before the last,
// "Export", is the submenu, and strItem comes back as "As Text". The result tells whether that
// submenu was found; the action is connected and registered either way.
bool CHXSMainMenu::placeColonForm(QObject*, QString& strItem, const QString& strBefore, QAction* pAction,
                                  const char* pszSlot)
{
    const QStringList lstItem = colonParts(strItem);
    QMenu* pSubMenu = lstItem.size() >= 2 ? getMenu(lstItem.at(lstItem.size() - 2)) : nullptr;
    QString strAnchor = colonParts(strBefore).last();
    // The anchor is looked up without mnemonic marks and dots: "File:&Save As..." becomes "Save
    // As".
    strAnchor.remove(QLatin1Char('&'));
    strAnchor.remove(QLatin1Char('.'));
    if (pSubMenu) {
        QAction* pAnchor = CHXUtilityFns::getAction(strAnchor);
        // QWidget::insertAction appends when given a null anchor. An anchor that lives in another
        // menu is treated as none, so the action lands at the end.
        pSubMenu->insertAction(pAnchor && pSubMenu->actions().contains(pAnchor) ? pAnchor : nullptr, pAction);
    }
    // The slot name is known only at run time, so the "1" that the SLOT macro would put in front
    // is added by hand, giving "1executePlugin()". The temporary QByteArray lives until connect
    // has returned.
    connect(pAction, SIGNAL(triggered()), this, QByteArray(QByteArray("1") + pszSlot).constData());
    registerAction(pAction);
    strItem = lstItem.last();
    return pSubMenu != nullptr;
}

// Puts a palette plug-in's action into its menu and, when it has an icon, into the tool bar too.
// Both show the same QAction, so its text and enabled state agree.
void CHXSMainMenu::placePaletteAction(QMenu* pMenu, QAction* pAction, const QIcon& oIcon, const QString& strBefore,
                                      const char* pszSlot)
{
    QAction* pAnchor = CHXUtilityFns::getAction(strBefore);
    QAction* pBefore = nullptr;
    if (pMenu && pAnchor) {
        const QList<QAction*> lstActions = pMenu->actions();
        const int nPosition = lstActions.indexOf(pAnchor);
        // An anchor that starts a group has a separator just above it; the new item then goes
        // above that separator and joins the group before. With Open, separator, Print and the
        // anchor Print at 2, the result is Open, new item, separator, Print. Testing for a
        // position above 0 keeps the index from becoming -1.
        if (nPosition > 0 && lstActions.at(nPosition - 1)->isSeparator())
            pBefore = lstActions.at(nPosition - 1);
        else if (nPosition >= 0)
            pBefore = pAnchor;
    }
    if (!oIcon.isNull()) {
        if (CHXSApplication* pApp = getApp()) {
            if (QWidget* pToolBar = pApp->getToolBar())
                pToolBar->insertAction(pAnchor && pToolBar->actions().contains(pAnchor) ? pAnchor : nullptr, pAction);
        }
    }
    if (pMenu)
        pMenu->insertAction(pBefore, pAction);
    else
        postLogEntry(QStringLiteral("The plug-in item '%1' names no menu and is placed in no menu.").arg(pAction->text()), 2);
    if (!oIcon.isNull())
        pAction->setIcon(oIcon);
    connect(pAction, SIGNAL(triggered()), this, QByteArray(QByteArray("1") + pszSlot).constData());
    registerAction(pAction);
}

// Files a tool plug-in's action under its menu, then makes its connections and its record even
// when it brings no action. The item text is a copy, since the colon form shortens it.
void CHXSMainMenu::addToMenu(QObject* pRoot, QString strItem, EMenus eMenu, QIcon oIcon, QString strBefore,
                             QAction* pAction, const char* pszSlot)
{
    QMenu* pMenu = getPluginMenu(eMenu, strItem, strBefore);
    if (pAction) {
        if (strItem.contains(QLatin1Char(':')) || strBefore.contains(QLatin1Char(':'))) {
            placeColonForm(pRoot, strItem, strBefore, pAction, pszSlot);
        } else {
            if (pMenu) {
                QAction* pAnchor = CHXUtilityFns::getAction(strBefore);
                // Inserts directly before the anchor, without the step over a separator that
                // placePaletteAction takes.
                pMenu->insertAction(pAnchor && pMenu->actions().contains(pAnchor) ? pAnchor : nullptr, pAction);
            } else {
                postLogEntry(QStringLiteral("The plug-in item '%1' names no menu and is placed in no menu.").arg(strItem), 2);
            }
            if (!oIcon.isNull())
                pAction->setIcon(oIcon);
            connect(pAction, SIGNAL(triggered()), this, QByteArray(QByteArray("1") + pszSlot).constData());
            registerAction(pAction);
        }
    }
    connectPlugin(hxplugin::kToolPluginConnections, pRoot, this);
    // qt_metacast gives a non-null pointer only if the object implements the named interface, so
    // the type is found without its header.
    const QString strType = pRoot->qt_metacast(kAcquisitionInterface) ? QStringLiteral("Acquisition Plugins")
                                                                       : QStringLiteral("ToolPlugin");
    auto* pTool = qobject_cast<CHXToolPluginBase*>(pRoot);
    // After the colon form strItem is only the last part, so "Export:As Text" is recorded as "As
    // Text". Validity reports must use that name to find the record.
    createPluginInfo(strItem, eMenu, strType, pTool ? pTool->defaultVisibilityForPluggin() : true);
}

// Maps the menu number of a plug-in to a menu of the bar. NEW_MENU makes another menu on each
// call, owned by this bar; a value outside the list gives null, and the callers then log that the
// item has no menu.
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
        // A new top-level menu titled with the item, before the menu named by the before-text.
        auto* pMenu = new QMenu(strMenuItem, this);
        QMenu* pBefore = getMenu(strMenuItemBefore);
        // A before-text that names no menu puts the new menu before the Help menu.
        if (!pBefore)
            pBefore = getMenu(QStringLiteral("Help"));
        if (pBefore)
            insertMenu(pBefore->menuAction(), pMenu);
        else
            QMenuBar::addMenu(pMenu);
        // Connected by name at run time, so the odd spelling has to match the slot's declaration;
        // a mismatch shows only as a warning and the connection is missing.
        connect(pMenu, SIGNAL(aboutToShow()), this, SLOT(abouToShowToolPluginMenuItem()));
        return pMenu;
    }
    }
    return nullptr;
}

// Finds the plug-in through the parent of the action that was triggered, so a plug-in has to
// create its action as a child of its root object. Called directly, without a sender, it does
// nothing.
void CHXSMainMenu::executePlugin()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    QObject* pParent = pAction ? pAction->parent() : nullptr;
    if (auto* pTool = qobject_cast<CHXToolPluginBase*>(pParent)) {
        // The tool is shown only if it could create its object; a maximized active window is
        // restored first.
        if (pTool->createObject()) {
            if (CHXSApplication* pApp = getApp())
                pApp->restoreActiveWindowIfMaximized();
            pTool->show();
        }
    } else if (auto* pPalette = qobject_cast<CHXToolPalettePluginBase*>(pParent)) {
        pPalette->executePlugin();
    }
}

// Names are unique in the list: the first record stays, and a later call with the same name is
// dropped even if its other values differ.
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

// The action's objectName must equal the recorded plug-in name. A name that is not in the list
// changes nothing.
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
    CHXSPreference* pDialog = getPreferenceDlg();
    if (m_bPluginPreferencePages) {
        // The pages of tool plug-ins come from the bound plug-ins' root objects: a loader for a
        // file that is already loaded yields its existing root object.
        QDir oFolder(pluginFolder());
        QStringList lstFiles = oFolder.entryList(QDir::Files);
        lstFiles.sort();
        for (const QString& strFile : lstFiles) {
            // The loader is a local, yet the plug-in stays loaded: destroying a QPluginLoader does
            // not unload its library. Files that are no plug-ins give a null instance, which the
            // cast passes on as null.
            QPluginLoader oLoader(oFolder.absoluteFilePath(strFile));
            auto* pTool = qobject_cast<CHXToolPluginBase*>(oLoader.instance());
            if (pTool && pTool->hasPreferenceWidget() && pDialog)
                pDialog->addPreferenceTab(QStringLiteral("Tessaly"), pTool->getPreferenceWidget());
        }
        // Clearing the flag keeps a second call from adding the plug-ins' pages again.
        m_bPluginPreferencePages = false;
    }
    if (!pDialog)
        return;
    pDialog->insertPreferenceTab(3, tr("Optical Properties"), getTissuePropertyDlg());
    CHXSApplication* pApp = getApp();
    if (pApp && pApp->getToolPalette())
        connect(pDialog, SIGNAL(advancedOptionChanged(bool)), pApp->getToolPalette(), SLOT(onAdvancedOptionChanged(bool)));
    if (pApp)
        connect(pDialog, SIGNAL(advancedOptionChanged(bool)), pApp, SLOT(signalAdvancedOptionChanged(bool)));
}

void CHXSMainMenu::aboutKaltraReagent()
{
    const QString strAddress = hxapp::reagentsPageAddress();
    if (strAddress.isEmpty()) {
        // No address comes with the program: the command says which setting to fill in.
        const QString strStore = hxformats::programDataFolder() + QLatin1Char('/') + hxformats::settingsStoreFileName();
        postLogEntry(tr("No address is set for the Kaltra Reagents page: enter it as \"Help/Reagents Page\" in %1.")
                         .arg(strStore),
                     2);
        return;
    }
    // TolerantMode lets QUrl mend small slips in a typed address, such as a space, which becomes
    // %20.
    QDesktopServices::openUrl(QUrl(strAddress, QUrl::TolerantMode));
}
