// The main menu bar: construction, the menus and their named actions, enabling by open windows,
// and plug-in unloading at exit.

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "workspace/HXSWorkSpace.h"
#include "dialogs/CHXSPrintPreview.h"

#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QPluginLoader>
#include <QSet>
#include <QShortcut>
#include <QWindow>

#include <algorithm>

// Builds the menu bar once, then keeps its commands in step with the windows that are open.
// initInstance() runs createMenu(), which creates each entry through addMenu() or addEntry(); both
// register the action by name, and later code, showChildMenu() included, fetches it by that name
// instead of keeping a pointer. The keyed actions are collected last, and each focus change
// decides anew whether they answer program-wide or only in the main window. Closing runs in a
// fixed order: data windows first, then the application's shut-down, with plug-in widgets released
// before their libraries are unloaded.
CHXSMainMenu::CHXSMainMenu(QWidget* pParent)
    : QMenuBar(pParent)
{
    // A menu bar of its own inside the main window, on every platform.
    setNativeMenuBar(false);
}

CHXSMainMenu::~CHXSMainMenu()
{
    // These dialogs are held by QPointer, so one that was already destroyed elsewhere reads as
    // null here and the delete does nothing. The pointers are typed QObject; its virtual
    // destructor still runs the dialog's own.
    delete m_pImageInfoDlg.data();
    delete m_pTissuePropsDlg.data();
    delete m_pPreferenceDlg.data();
    delete m_pPrintPreview;
}

// Separate from the constructor because it needs the application object and its workspace:
// createMenu() reads both once and wires entries directly to them. Returns what createMenu()
// returns, which is 0.
int CHXSMainMenu::initInstance()
{
    if (CHXSApplication* pApp = getApp())
        connect(pApp, SIGNAL(sequenceRemoved(CHXSSequenceDataset*)), this, SLOT(onCloseSequence(CHXSSequenceDataset*)));
    return createMenu();
}

CHXSWorkSpace* CHXSMainMenu::getWorkSpace()
{
    // Null until the application exists and has a workspace, so callers test the result.
    return getApp() ? getApp()->getWorkSpace() : nullptr;
}

// Asking twice for one title gives the same menu, because the lookup key is the normalised title:
// " &File " and "File" both become "file". The key ignores the parent, so a title already used
// under one menu returns that menu even when another parent is passed.
QMenu* CHXSMainMenu::addMenu(const QString& strTitle, QMenu* pParent)
{
    const QString strKey = CHXUtilityFns::normalizeActionName(strTitle);
    // An unknown key gives a null QPointer, and so does a menu that was destroyed since; in both
    // cases a new menu is made and replaces the entry.
    if (QMenu* pExisting = m_oMenus.value(strKey).data())
        return pExisting;
    // The base class must be named: this class's own two-argument addMenu() hides the overloads of
    // QMenuBar.
    QMenu* pMenu = pParent ? pParent->addMenu(strTitle) : QMenuBar::addMenu(strTitle);
    m_oMenus.insert(strKey, pMenu);
    // The menu's own action is registered too. This lets createMenu() give "Multiple Display
    // Support" an icon, and showChildMenu() disable "Window" or "Import", as if they were ordinary
    // commands.
    CHXUtilityFns::addAction(QString(), pMenu->menuAction());
    return pMenu;
}

QMenu* CHXSMainMenu::getMenu(const QString& strName) const
{
    // Null for a title that was never added or whose menu is gone.
    return m_oMenus.value(CHXUtilityFns::normalizeActionName(strName)).data();
}

void CHXSMainMenu::registerAction(QAction* pAction)
{
    // The action is found again by its menu text without the marks: "Image &Labels..." is looked
    // up as "Image Labels". Changing an entry's text therefore also means changing the names used
    // in the tables of createMenu() and in showChildMenu().
    CHXUtilityFns::addAction(QString(), pAction);
}

// With a null receiver or slot the entry is still created and registered, but triggering it calls
// nothing. This covers the checkable display entry, which is connected to toggled() separately,
// and entries aimed at the application or workspace when that object does not exist.
QAction* CHXSMainMenu::addEntry(QMenu* pMenu, const QString& strText, const QObject* pReceiver, const char* pszSlot)
{
    QAction* pAction = pMenu->addAction(strText);
    // The slot arrives as text and is matched at run time. A renamed or misspelt slot still
    // compiles and only produces a Qt warning, so renames must be carried into the SLOT() strings
    // by hand.
    if (pReceiver && pszSlot)
        connect(pAction, SIGNAL(triggered()), pReceiver, pszSlot);
    registerAction(pAction);
    return pAction;
}

int CHXSMainMenu::createMenu()
{
    CHXSApplication* pApp = getApp();
    // Read once, here: Cascade and Tile are bound to this object, so the workspace has to exist
    // before the menus are built.
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    m_pFileMenu = addMenu(tr(" &File "), nullptr);
    m_pEditMenu = addMenu(tr(" &Edit "), nullptr);
    m_pViewMenu = addMenu(tr(" &View "), nullptr);
    m_pToolsMenu = addMenu(tr(" &Tools "), nullptr);
    QMenu* pWindowMenu = addMenu(tr(" &Window "), nullptr);
    QMenu* pHelpMenu = addMenu(tr(" &Help "), nullptr);

    // File menu.
    addEntry(m_pFileMenu, tr("&Open..."), this, SLOT(open()));
    addEntry(m_pFileMenu, tr("&Browse..."), this, SLOT(browse()));
    m_pFileMenu->addSeparator();
    addEntry(m_pFileMenu, tr("&Save"), this, SLOT(save()));
    addEntry(m_pFileMenu, tr("Save &As..."), this, SLOT(saveAs()));
    m_pFileMenu->addSeparator();
    QMenu* pImport = addMenu(tr("&Import"), m_pFileMenu);
    pImport->setEnabled(true);
    QMenu* pExport = addMenu(tr("&Export"), m_pFileMenu);
    pExport->setEnabled(true);
    m_pFileMenu->addSeparator();
    addEntry(m_pFileMenu, tr("&Print..."), this, SLOT(print()));
    addEntry(m_pFileMenu, tr("Print Preview"), this, SLOT(printPreview()));
    m_pFileMenu->addSeparator();
    QMenu* pRecent = addMenu(tr("Recent Files"), m_pFileMenu);
    addEntry(m_pFileMenu, tr("&Logout"), pApp, SLOT(logOut()));
    QMenu* pDisplays = addMenu(tr("&Multiple Display Support"), m_pFileMenu);
    // Both the submenu and its entry are created hidden. They are registered all the same, so a
    // lookup by name can find them and make them visible.
    pDisplays->menuAction()->setVisible(false);
    m_pFileMenu->addSeparator();
    addEntry(m_pFileMenu, tr("E&xit"), pApp, SLOT(closeApp()));

    addEntry(pImport, tr("3D Surface..."), this, SLOT(load3DMesh()));
    addEntry(pImport, tr("3D Voxels..."), this, SLOT(load3DVolume()));
    addEntry(pExport, tr("Image/Sequence As DICOM..."), this, SLOT(exportDcm()));
    addEntry(pExport, tr("3D Surface...."), this, SLOT(save3DMesh()));
    addEntry(pExport, tr("3D Voxels..."), this, SLOT(save3DVolume()));
    QAction* pExpand = addEntry(pDisplays, tr("&Expand To Multiple Displays"), nullptr, nullptr);
    pExpand->setCheckable(true);
    pExpand->setVisible(false);
    if (pApp)
        connect(pExpand, SIGNAL(toggled(bool)), pApp, SLOT(setUseDualMonitors(bool)));
    pDisplays->addSeparator();

    // Edit menu.
    addEntry(m_pEditMenu, tr("&Copy"), this, SLOT(copy()));
    m_pEditMenu->addSeparator();
    addEntry(m_pEditMenu, tr("Image &Labels..."), this, SLOT(imageInfo()));
    m_pEditMenu->addSeparator();
    addEntry(m_pEditMenu, tr("&User settings"), pApp, SLOT(onClickUserSettings()));
    addEntry(m_pEditMenu, tr("&Preferences..."), this, SLOT(showPreferences()));

    // View menu.
    addEntry(m_pViewMenu, tr("Tool Bar"), this, SLOT(toolBar()));
    addEntry(m_pViewMenu, tr("Tool Palette"), this, SLOT(toolPallete()));
    addEntry(m_pViewMenu, tr("Activity Window"), this, SLOT(activityBar()));
    m_pViewMenu->addSeparator();
    addEntry(m_pViewMenu, tr("Image Information..."), this, SLOT(viewClickInfo()));
    addEntry(m_pViewMenu, tr("&ROI Properties..."), this, SLOT(roiProperties()));
    addEntry(m_pViewMenu, tr("&3D ROI Properties..."), this, SLOT(onSlect3DROIProperties()));
    addEntry(m_pViewMenu, tr("ROI &Measurements..."), this, SLOT(measurementsWindow()));

    // Window menu.
    QAction* pClose = addEntry(pWindowMenu, tr("Close"), this, SLOT(closeChildWindow()));
    pClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    addEntry(pWindowMenu, tr("Close All"), this, SLOT(closeAllChildWindows()));
    pWindowMenu->addSeparator();
    QAction* pCascade = addEntry(pWindowMenu, tr("Casca&de"), pWorkSpace, SLOT(cascade()));
    pCascade->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QAction* pTile = addEntry(pWindowMenu, tr("&Tile"), pWorkSpace, SLOT(tile()));
    pTile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    pWindowMenu->addSeparator();
    QMenu* pOther = addMenu(tr("Other Windows"), pWindowMenu);

    // Help menu.
    populateUserGuideMenu(pHelpMenu);
    addEntry(pHelpMenu, tr("Tech Notes"), this, SLOT(openTechNotesFolder()));
    pHelpMenu->addSeparator();
    pHelpMenu->addSeparator();
    QAction* pPlugins = addEntry(pHelpMenu, tr("Plug-in Information"), this, SLOT(showPluginDialog()));
    pPlugins->setIcon(QIcon(QStringLiteral(":/Resource/Plugins.xpm")));
    pHelpMenu->addSeparator();
    QAction* pReagents = addEntry(pHelpMenu, tr("Kaltra Reagents"), this, SLOT(aboutKaltraReagent()));
    pReagents->setIcon(QIcon(QStringLiteral(":/Resource/KaltraReagents.xpm")));
    pHelpMenu->addSeparator();
    // The program's base name is part of the text, so the name this action is registered under
    // varies with it.
    addEntry(pHelpMenu, tr("&About ") + CHXSApplication::getAppBaseName(), this, SLOT(about()));

    // Shortcuts, icons, status tips and help texts, set on the actions found by name.
    const struct {
        const char* pszName;
        QKeySequence oShortcut;
        const char* pszIcon;
        const char* pszTip;
    } details[] = {
        {"Open", QKeySequence(Qt::CTRL | Qt::Key_O), ":/Resource/fileopen_enabled.xpm", "Open Dataset"},
        {"Browse", QKeySequence(Qt::CTRL | Qt::Key_B), ":/Resource/filebrowse_enabled.xpm", "Browse Datasets from Folder"},
        {"Save", QKeySequence(Qt::CTRL | Qt::Key_S), ":/Resource/filesave_enabled.xpm", "Save Dataset"},
        {"Save As", QKeySequence(), nullptr, "Save Dataset As"},
        {"Print", QKeySequence(Qt::CTRL | Qt::Key_P), ":/Resource/fileprint_enabled.xpm", "Print Current View"},
        {"Print Preview", QKeySequence(), ":/Resource/filepreview_enabled.xpm", "Print Preview"},
        {"Logout", QKeySequence(), ":/Resource/logout.png", nullptr},
        {"Multiple Display Support", QKeySequence(), ":/Resource/extendMonitor.png", nullptr},
        {"Copy", QKeySequence(Qt::CTRL | Qt::Key_C), ":/Resource/filecopy_enabled.xpm", "Copy Image"},
        {"Image Labels", QKeySequence(), nullptr, "Edit Image Labels"},
        {"User settings", QKeySequence(), ":/Resource/userSettings.png", nullptr},
    };
    // Runs after all entries exist, since it finds them by name; a name that is not registered is
    // skipped. An empty shortcut or a null icon or tip leaves that property untouched: "Save As"
    // gets only a status tip, "Logout" only an icon.
    for (const auto& d : details) {
        QAction* pAction = CHXUtilityFns::getAction(QString::fromLatin1(d.pszName));
        if (!pAction)
            continue;
        if (!d.oShortcut.isEmpty())
            pAction->setShortcut(d.oShortcut);
        if (d.pszIcon)
            pAction->setIcon(QIcon(QString::fromLatin1(d.pszIcon)));
        if (d.pszTip)
            pAction->setStatusTip(tr(d.pszTip));
    }
    // Handled apart from the table because this picture is first scaled to 20 by 20 pixels,
    // without regard to its proportions, while the table sets icons straight from their resource
    // path.
    if (QAction* pLabels = CHXUtilityFns::getAction(QStringLiteral("Image Labels"))) {
        const QPixmap oPixmap = QPixmap(QStringLiteral(":/Resource/editImage.xpm"))
                                    .scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pLabels->setIcon(QIcon(oPixmap));
    }
    const struct {
        const char* pszName;
        const char* pszHelp;
    } help[] = {
        {"Open", "<b>Open : </b>Click this button to open a dataset and/or a sequence.<br> <br>You can also select the "
                 "<b>Open</b> command from the <b>File</b> menu"},
        {"Browse", "<b>Browse Datasets from Folder : </b>Click this button to browse for datasets and/or "
                   "sequences.<br> <br>This brings up the folder selection window. When a folder is selected, all "
                   "datasets & sequences under that folder and its sub-folders can be viewed.<br> <br>This can be "
                   "invoked from <b>Browse...</b> command of the <b>File</b> menu also."},
        {"Save", "<b>Save Dataset : </b>Click this button to save the modifications to the dataset or sequence.<br> "
                 "<br>You can also select the <b>Save</b> command from the <b>File</b> menu"},
        {"Print", "<b>Print : </b>Click this button to print the contents of the current active dataset/sequence "
                  "window.<br> <br>You can also select the <b>Print</b> command from the <b>File</b> menu"},
        {"Print Preview", "<b>Print Preview : </b>Click this button to bring up the Print Preview window for the "
                          "current active dataset/sequence<br> <br>You can check and print the image from this "
                          "window.<br> <br>You can also select the <b>Print Preview</b> command from the <b>File</b> "
                          "menu"},
        {"Copy", "<b>Copy : </b>Click this button to copy the contents of the current window to <b>clipboard</b><br> "
                 "<br>You can also select the <b>Copy</b> command from the <b>Edit</b> menu"},
        {"Image Labels", "<b>Image Label : </b>Click this button to edit the information of the  current active "
                         "dataset/sequence window.<br> <br>You can also select the <b>Image Label</b> command from the "
                         "<b>Edit</b> menu"},
        {"Logout", "<b>Logout: </b><br>Logout from Active User Account session.</br>"},
        {"User settings", "<b>User Settings:</b><br>Open User Settings window.</br>"},
    };
    for (const auto& h : help) {
        if (QAction* pAction = CHXUtilityFns::getAction(QString::fromLatin1(h.pszName)))
            pAction->setWhatsThis(tr(h.pszHelp));
    }

    // Print and Copy depend on which window was in use, and using the main window's menu or tool
    // bar can change the active window. The hover comes before the click, so onHovered() can note
    // the window while that is still known.
    for (const char* pszName : {"Print", "Print Preview", "Copy"}) {
        if (QAction* pAction = CHXUtilityFns::getAction(QString::fromLatin1(pszName)))
            connect(pAction, SIGNAL(hovered()), this, SLOT(onHovered()));
    }
    // The contents and states of these menus are brought up to date just before they open, so
    // between openings an entry may show an older state.
    connect(m_pFileMenu, SIGNAL(aboutToShow()), this, SLOT(onShowFileMenu()));
    connect(pImport, SIGNAL(aboutToShow()), this, SLOT(onShowImportMenu()));
    connect(pExport, SIGNAL(aboutToShow()), this, SLOT(onShowExportMenu()));
    connect(pRecent, SIGNAL(aboutToShow()), this, SLOT(onShowMRUMenu()));
    connect(pHelpMenu, SIGNAL(aboutToShow()), this, SLOT(onShowHelpMenu()));
    connect(pWindowMenu, SIGNAL(aboutToShow()), this, SLOT(onShowWindowMenu()));
    // Closing can be held back or allowed while the Window menu is already open, which
    // aboutToShow() alone would miss. With the unique flag a second identical connection is
    // refused, so the slot runs once per change.
    connect(CHXUtilityFns::getHXPrefenceSignal(), &CHXPreferenceSignal::canCloseChanged, this,
            &CHXSMainMenu::onCanCloseChanged, Qt::UniqueConnection);
    connect(m_pEditMenu, SIGNAL(aboutToShow()), this, SLOT(onShowEditMenu()));
    connect(m_pViewMenu, SIGNAL(aboutToShow()), this, SLOT(onShowViewMenu()));
    connect(m_pToolsMenu, SIGNAL(aboutToShow()), this, SLOT(toolsMenuAboutToShow()));
    // A menu's triggered() reports every action in it, so activateChild() is also called for
    // Close, Tile and the other fixed commands and not only for entries that stand for a window.
    connect(pWindowMenu, SIGNAL(triggered(QAction*)), this, SLOT(activateChild(QAction*)));
    connect(pOther, SIGNAL(triggered(QAction*)), this, SLOT(activateOtherWindows(QAction*)));
    // The slots behind these signals are protected. Code that holds the menu bar can still start
    // the commands by emitting the matching signal.
    connect(this, SIGNAL(shootExportSignal()), this, SLOT(exportGraphics()));
    connect(this, SIGNAL(shootPreviewSignal()), this, SLOT(printPreview()));
    connect(this, SIGNAL(shootCopySignal()), this, SLOT(copy()));
    connect(this, SIGNAL(shootPrintSignal()), this, SLOT(print()));
    connect(this, SIGNAL(shootUserSelect()), this, SLOT(doUserSelection()));

    // Must come after all shortcuts above are set: only actions that have a key at this moment are
    // collected. A keyed command added later stays out until this is called again.
    useApplicationShortcuts();
    // Two signals are needed. focusChanged reports a change of the focused widget, while a window
    // that becomes active without any focusable widget shows up only through focusWindowChanged.
    connect(qApp, &QApplication::focusChanged, this, [this]() { followActiveWindowKeys(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow*) { followActiveWindowKeys(); });

    QPalette oPalette = palette();
    // The titles keep their normal text colour while another window of the program is active,
    // instead of taking on the inactive one.
    oPalette.setColor(QPalette::Inactive, QPalette::ButtonText, oPalette.color(QPalette::Active, QPalette::ButtonText));
    setPalette(oPalette);
    return 0;
}

void CHXSMainMenu::useApplicationShortcuts()
{
    // The data windows, palettes and graph windows are windows of their own; the menu keys must
    // reach the menu commands from each of them, not only while the main window is active.
    QList<QMenu*> lstMenus = findChildren<QMenu*>();
    // findChildren() sees only menus owned by the menu bar. A menu that was merely attached to it
    // through an action is reached from that action.
    for (QAction* pAction : actions()) {
        if (QMenu* pMenu = pAction->menu())
            lstMenus.append(pMenu);
    }
    QSet<QMenu*> oSeen;
    // Works through a queue to which each submenu is added as it is met. The set of seen menus
    // keeps one that is reached both as a child and through its action from being handled twice,
    // and ends the loop even if menus refer to each other.
    while (!lstMenus.isEmpty()) {
        QMenu* pMenu = lstMenus.takeFirst();
        if (!pMenu || oSeen.contains(pMenu))
            continue;
        oSeen.insert(pMenu);
        for (QAction* pAction : pMenu->actions()) {
            // Commands without a key keep Qt's default context. The membership test allows
            // repeated calls without duplicate entries in the list.
            if (!pAction->shortcuts().isEmpty()) {
                pAction->setShortcutContext(Qt::ApplicationShortcut);
                if (!m_lstKeyedActions.contains(pAction))
                    m_lstKeyedActions.append(pAction);
            }
            if (pAction->menu())
                lstMenus.append(pAction->menu());
        }
    }
    // The loop has just made every key program-wide, so the exceptions for the currently active
    // window are worked out again at once.
    followActiveWindowKeys();
}

// Example: a layout window with a visible tool bar command on Ctrl+P becomes active. Its key
// enters oOwnKeys, the menu's Print matches and drops to the window context, and the layout
// window's command answers alone. When the main window becomes active again the set stays empty
// and Print returns to the application context.
void CHXSMainMenu::followActiveWindowKeys()
{
    QWidget* pActive = QApplication::activeWindow();
    // False when no window of the program is active or when it is the menu bar's own; then no key
    // is given up.
    const bool bOtherWindow = pActive && pActive != window();

    // The keys the active window binds itself, through a shown widget of its own: a command of a
    // tool bar or of the window, a button, or a shortcut object. A command that sits only in a
    // menu that is not open cannot answer its key, so it binds nothing. (A window whose focused
    // child would take such a key first, a table copying its cell, also installs
    // CHXSOwnKeysFilter.)
    QSet<QKeySequence> oOwnKeys;
    if (bOtherWindow) {
        // The menu's own commands may also sit on a tool bar of the other window. Without this
        // exclusion they would count as rivals and give up their key to themselves.
        QSet<const QAction*> oMenuCommands;
        for (const QPointer<QAction>& pAction : m_lstKeyedActions)
            oMenuCommands.insert(pAction.data());
        // The window comparison matters because findChildren() also returns the contents of
        // dialogs owned by the active window, which are windows of their own. Accepts null, as a
        // shortcut object may have no parent widget.
        const auto shownHere = [pActive](const QWidget* pWidget) {
            return pWidget && pWidget->window() == pActive && pWidget->isVisible();
        };
        for (const QAction* pAction : pActive->findChildren<QAction*>()) {
            if (oMenuCommands.contains(pAction) || pAction->shortcuts().isEmpty() ||
                pAction->shortcutContext() == Qt::ApplicationShortcut)
                continue;
            const QList<QWidget*> lstWidgets = pAction->associatedWidgets();
            if (std::any_of(lstWidgets.begin(), lstWidgets.end(),
                            [&](const QWidget* pWidget) { return !qobject_cast<const QMenu*>(pWidget) && shownHere(pWidget); })) {
                for (const QKeySequence& oKey : pAction->shortcuts())
                    oOwnKeys.insert(oKey);
            }
        }
        // Qt derives a button's shortcut from an ampersand in its text as well, so Alt keys can
        // land in the set; they matter only if a menu command uses the same key.
        for (const QAbstractButton* pButton : pActive->findChildren<QAbstractButton*>()) {
            if (!pButton->shortcut().isEmpty() && shownHere(pButton))
                oOwnKeys.insert(pButton->shortcut());
        }
        for (const QShortcut* pShortcut : pActive->findChildren<QShortcut*>()) {
            if (!pShortcut->key().isEmpty() && shownHere(pShortcut->parentWidget()))
                oOwnKeys.insert(pShortcut->key());
        }
    }

    for (const QPointer<QAction>& pAction : m_lstKeyedActions) {
        if (!pAction)
            continue;
        const QList<QKeySequence> lstKeys = pAction->shortcuts();
        // One shared key is enough to restrict the whole action, because the context belongs to
        // the action and not to its single keys. Sequences are compared as a whole.
        const bool bTaken = std::any_of(lstKeys.begin(), lstKeys.end(),
                                        [&](const QKeySequence& oKey) { return oOwnKeys.contains(oKey); });
        const Qt::ShortcutContext eContext = bTaken ? Qt::WindowShortcut : Qt::ApplicationShortcut;
        if (pAction->shortcutContext() != eContext)
            pAction->setShortcutContext(eContext);
    }
}

void CHXSMainMenu::enableMenuItemCopy(bool bEnable)
{
    if (QAction* pCopy = CHXUtilityFns::getAction(QStringLiteral("Copy")))
        pCopy->setEnabled(bEnable);
}

// Called with whether the data-window commands should be available. Tools disappears from the bar
// entirely, while the other entries stay visible but disabled; a disabled action does not answer
// its shortcut either.
void CHXSMainMenu::showChildMenu(bool bShow)
{
    if (QAction* pTools = CHXUtilityFns::getAction(QStringLiteral("Tools")))
        pTools->setVisible(bShow);
    for (const char* pszName : {"Window", "Tool Palette", "Close", "Close All", "Tile", "Cascade", "Copy", "Save",
                                "Save As", "Print Preview", "Print", "Image Information", "Import", "Export"}) {
        if (QAction* pAction = CHXUtilityFns::getAction(QString::fromLatin1(pszName)))
            pAction->setEnabled(bShow);
    }
    // Labels need more than an open window: they stay disabled while the active window's sequence
    // is still being acquired.
    if (QAction* pLabels = CHXUtilityFns::getAction(QStringLiteral("Image Labels")))
        pLabels->setEnabled(bShow && !isActiveWindowBeingAcquired());
    update3DROIPropertiesEntry();
    // Depends on the window that is really active and not on bShow, so the signal can go out in
    // either case.
    if (!getActiveChildWindow())
        emit disableGlobalUnitsSettings();
}

// Judges by where the sequence is stored: one still being acquired lies in a folder path ending in
// "TempSequence" plus a separator. "/data/TempSequence/" gives true, "/data/TempSequence/run1/"
// false, and so does a path without the closing separator. The comparison is case-sensitive.
bool CHXSMainMenu::isActiveWindowBeingAcquired()
{
    CHXSApplication* pApp = getApp();
    CHXSChildWindow* pActive = pApp ? pApp->getActiveChildWindow() : nullptr;
    if (!pActive)
        return false;
    CHXSSequenceDataset* pSequence = nullptr;
    if (pActive->getIsSequenceWindow()) {
        pSequence = pActive->getSequenceDataset();
    } else {
        // An image window counts through the sequence its dataset belongs to; a dataset on its own
        // gives false.
        CHXSDataset* pDataset = pActive->getDataset();
        if (!pDataset || !pDataset->isPartOfSequence())
            return false;
        pSequence = pDataset->getSequenceDataset();
    }
    if (!pSequence)
        return false;
    const QString strPath = pSequence->getSequenceInfo()->getSequenceInfoPath();
    // Both separators are tested, since the stored path may use either.
    return strPath.endsWith(QLatin1String("TempSequence\\")) || strPath.endsWith(QLatin1String("TempSequence/"));
}

CHXSChildWindow* CHXSMainMenu::getActiveChildWindow() const
{
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    return pWorkSpace ? pWorkSpace->getActiveChildWindow() : nullptr;
}

int CHXSMainMenu::exitInstance()
{
    // Must precede the unloading: the code of these widgets, their destructors included, lives in
    // the plug-in libraries, and destroying one after its library is gone would crash.
    if (CHXSApplication* pApp = getApp())
        pApp->releasePluginWidgets();
    while (!m_oPluginLoaders.isEmpty()) {
        QPluginLoader* pLoader = m_oPluginLoaders.takeFirst();
        // Deleting a QPluginLoader does not unload its library, so this is requested explicitly
        // first.
        if (pLoader->isLoaded())
            pLoader->unload();
        delete pLoader;
    }
    m_oPluginLoaders.clear();
    return 0;
}

void CHXSMainMenu::closeEvent(QCloseEvent* pEvent)
{
    // The program's menu bar closes as its main window does, through the application's guarded
    // close, which runs the shut-down once and ends the program.
    CHXSApplication* pApp = getApp();
    // The outcome of the guarded close decides whether the event is accepted. A menu bar that is
    // not the application's registered one takes the plain path instead.
    if (pApp && pApp->getMainMenu() == this)
        pEvent->setAccepted(pApp->requestClose());
    else
        handleCloseEvent(pEvent);
}

void CHXSMainMenu::handleCloseEvent(QCloseEvent* pEvent)
{
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    // A data window can refuse to close. The event is then ignored and the shut-down below is not
    // started, so the program carries on.
    if (pWorkSpace && !pWorkSpace->closeChildWindows()) {
        pEvent->ignore();
        return;
    }
    if (CHXSApplication* pApp = getApp())
        pApp->exitInstance();
    pEvent->accept();
}

void CHXSMainMenu::closeApp()
{
    QWidget* pWindow = window();
    // Without a parent, window() returns the menu bar itself, which is then closed directly. In
    // both cases closeEvent() handling may refuse, and close() reports that as false.
    const bool bClosed = pWindow && pWindow != this ? pWindow->close() : close();
    if (bClosed)
        QCoreApplication::exit(0);
}

void CHXSMainMenu::closeChildWindow()
{
    // Window > Close and its key are refused while the program holds closing back, as the menu
    // shows the item disabled then: a step that serves events still uses the window.
    if (CHXProcess::getDisableUserInteraction() || !CHXUtilityFns::canClose())
        return;
    CHXSChildWindow* pActive = getActiveChildWindow();
    // With no active data window there is nothing to close, and the ROI window is not told either.
    if (!pActive)
        return;
    // Closing may delete the window: its kind is read first.
    const QByteArray strName = pActive->objectName().toLatin1();
    pActive->close();
    // Only image and sequence windows lead to a refresh of the ROI properties lists, and it comes
    // after the close so that the lists are rebuilt from what remains.
    if (strName == "ImageWindow" || strName == "SequenceWindow")
        notifyRoiPropertiesOfDatasets();
}

void CHXSMainMenu::closeAllChildWindows()
{
    // Window > Close All is refused while the program holds closing back, as Window > Close is:
    // a step that serves events still uses a window it would close. The menu shows it disabled
    // then only when it opens over a data window; a palette or another window may be the active
    // one. The program's own closes (File > Exit once it may close, a reload) go to the workspace.
    if (CHXProcess::getDisableUserInteraction() || !CHXUtilityFns::canClose())
        return;
    if (CHXSWorkSpace* pWorkSpace = getWorkSpace())
        pWorkSpace->closeChildWindows();
}
