// The application's start-up and shut-down sequence.

#include "application/HXSApplication.h"

#include "activity/HXSActivityWindow.h"
#include "application/HXSCommandLine.h"
#include "application/HXSMainWindow.h"
#include "graphs/HXSKineticPlotWindow.h"
#include "mainmenu/HXSMainMenu.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "palettes/HXSPaletteApp.h"
#include "platform/AppDelegate.h"
#include "platform/HXSWindowTopFilter.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/dialogs/CHXSUserIDDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/process/EventServing.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>
#include <QMdiSubWindow>
#include <QThread>
#include <QTimer>

#include <memory>

// Whether the splash screen is up; the main menu's user chooser waits while it is.
bool m_bIsSplashVisible = false;

namespace {

const QString kStartupChoice = QStringLiteral("Startup");

} // namespace

// ---- Command line ---------------------------------------------------------------------------------

QString CHXSApplication::getCmdLineArgument(int nPosition) const
{
    return hxapp::commandLineArgument(arguments(), nPosition);
}

bool CHXSApplication::isPathValid(const QString& strPath)
{
    return hxapp::isExistingPath(strPath);
}

ESTATUS CHXSApplication::parseSLAParams()
{
    hxapp::SCommandLine oLine;
    const int nResult = hxapp::parseSwitches(arguments(), oLine);
    if (nResult == 1) {
        m_strCmdLinePath = oLine.strPath;
        if (oLine.bPluginMode) {
            m_bPluginMode = true;
            emit updateSLAPluginStatus(true);
        }
    }
    return static_cast<ESTATUS>(nResult);
}

ESTATUS CHXSApplication::parseCommandLineParams()
{
    const hxapp::SCommandLine oLine = hxapp::parseCommandLine(arguments());
    m_strCmdLinePath = oLine.strPath;
    if (oLine.bPluginMode) {
        m_bPluginMode = true;
        emit updateSLAPluginStatus(true);
    }
    return oLine.eStatus;
}

// ---- Splash -----------------------------------------------------------------------------------------

ESTATUS CHXSApplication::showSplash()
{
    if (m_bPluginMode)
        return HXS_NO_PROBLEM;
    if (!m_pSplash) {
        m_pSplash = new QSplashScreen(QPixmap(QStringLiteral(":/Resource/splash.png")));
        m_pSplash->move(QGuiApplication::primaryScreen()->geometry().center() - m_pSplash->rect().center());
    }
    m_pSplash->show();
    m_bIsSplashVisible = true;
    return HXS_NO_PROBLEM;
}

void CHXSApplication::hideSplash()
{
    if (m_bIsSplashVisible && m_pSplash) {
        if (QWidget* pMain = m_pToolBarFrame)
            m_pSplash->finish(pMain);
        m_pSplash->deleteLater();
        m_pSplash = nullptr;
    }
    m_bIsSplashVisible = false;
}

void CHXSApplication::showSplashMessage(const QString& strMessage)
{
    if (m_pSplash)
        m_pSplash->showMessage(strMessage, Qt::AlignHCenter | Qt::AlignBottom, Qt::black);
}

void CHXSApplication::splashWait()
{
    if (!m_bSplashWait)
        return;
    const int nRemaining = hxapp::splashRemainingMs(m_oStartClock.elapsed());
    if (nRemaining <= 0)
        return;
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    const int nLeft = hxapp::splashRemainingMs(m_oStartClock.elapsed());
    if (nLeft > 0)
        QThread::msleep(static_cast<unsigned long>(nLeft));
}

// ---- Start-up -----------------------------------------------------------------------------------------

ESTATUS CHXSApplication::initInstance()
{
    m_pAppDelegate = std::make_unique<AppDelegate>(m_strContentFolder);
    const ESTATUS eCommandLine = parseCommandLineParams();
    m_oStartClock.start();
    // Until the user is asked who works, the program does not close: the start-up serves events
    // while it builds what the shut-down ends (each splash message repaints the splash screen and
    // serves every pending event, and the main window is painted before the plug-ins load), and a
    // close of the main window taken there ran the shut-down in the middle of it. The user's own
    // Quit comes with the question of who works.
    auto pCloseBlock = std::make_unique<hxtoolkit::CloseBlock>();
    ESTATUS eStatus = showSplash();
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    loadMacRegistryEntries();
    showSplashMessage(tr("Creating widgets..."));
    eStatus = setMainWidgetClass();
    if (eStatus == HXS_NO_PROBLEM)
        eStatus = createWidgets();
    if (eStatus == HXS_NO_PROBLEM)
        eStatus = showAppWindow(eCommandLine);
    if (eStatus != HXS_NO_PROBLEM) {
        hideSplash();
        return eStatus;
    }
    hxtoolkit::processEvents();
    showSplashMessage(tr("Loading Plugins..."));
    m_pMainMenu->loadPlugins();
    splashWait();
    hideSplash();

    eStatus = loadPreferences();
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    initStatusProgressBar();
    pCloseBlock.reset();
    eStatus = loadCustomizedUserSettings();
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;

    CHXPreferenceSignal* pSignals = CHXPreference::getSignalHandler();
    connect(pSignals, SIGNAL(colorTableChoices(bool)), this, SLOT(updateColorTableChoices(bool)));
    connect(pSignals, SIGNAL(ROILineColorChoices()), this, SLOT(updateROILineColorChoices()));
    CHXSSettings* pSettings = CHXPreference::getSettings();
    signalAdvancedOptionChanged(CHXPreference::getActiveUser() && pSettings && pSettings->isAdvancedOptionChecked());
    connect(pSignals, SIGNAL(printImage(QPixmap,bool)), m_pMainMenu, SLOT(printResult(QPixmap,bool)));
    pSignals->signalROILineColorChange();
    // The screen count changes when a screen comes or goes.
    connect(QGuiApplication::instance(), SIGNAL(screenAdded(QScreen*)), this, SLOT(updateDualMonitorToolButton()));
    connect(QGuiApplication::instance(), SIGNAL(screenRemoved(QScreen*)), this, SLOT(updateDualMonitorToolButton()));
    updateDualMonitorToolButton();
    m_pMainMenu->connectPreferenceTabs();
    m_pMainMenu->abouToShowToolPluginMenuItem();
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSApplication::setMainWidgetClass()
{
    m_pMainMenu = new CHXSMainMenu(nullptr);
    m_pMainMenu->setObjectName(QStringLiteral("mainmenu"));
    m_pMainMenu->setWindowIcon(CHXUtilityFns::appIcon());
    CHXSMainWindow* pFrame = getMacToolBarFrame();
    pFrame->setMenuBar(m_pMainMenu);
    pFrame->setWindowIcon(CHXUtilityFns::appIcon());
    m_pWindowTopFilter->setExemptWindow(pFrame);
    if (CHXSLog* pLog = getLogObject())
        connect(pLog, SIGNAL(statusBarMessage(QString)), this, SLOT(setStatusBarMessage(QString)));
    m_oUserStatusLabel.resize(m_oUserStatusLabel.width(), 10);
    connect(CHXPreference::getSignalHandler(), SIGNAL(activeUserChanged()), this, SLOT(updateUserStatusLabel()));
    getActivityWindow();
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSApplication::createWidgets()
{
    showSplashMessage(tr("Creating workspace..."));
    m_pWorkSpace = new CHXSWorkSpace(getMacToolBarFrame());
    m_pWorkSpace->setObjectName(QStringLiteral("workspace"));
    getMacToolBarFrame()->setCentralWidget(m_pWorkSpace);
    m_pWorkSpace->setMaximumHeight(0);
    // The palettes' kinetic plot buttons reach the kinetic plot window, made on first use.
    hxpalettes::setKineticPlotWindowProvider([this]() -> QWidget* { return getKineticPlotWnd(); });
    showSplashMessage(tr("Initializing widgets..."));
    showSplashMessage(tr("Initializing actions..."));
    const ESTATUS eMenus = static_cast<ESTATUS>(m_pMainMenu->initInstance());
    if (eMenus != HXS_NO_PROBLEM)
        return eMenus;
    const ESTATUS eToolBar = createToolBar();
    m_pMainMenu->showChildMenu(false);
    return eToolBar;
}

ESTATUS CHXSApplication::showAppWindow(ESTATUS eCommandLineStatus)
{
    if (!CHXSMainMenu::getWorkSpace())
        return HXS_INVALID_POINTER;
    if (!m_bPluginMode) {
        if (!getToolPalette())
            return HXS_OUT_OF_MEMORY;
        if (eCommandLineStatus != HXS_NO_PROBLEM) {
            hideSplash();
            CHXSErrorHandler::errorMessage(m_pMainMenu, eCommandLineStatus, QString());
        }
    }
    m_bAppLoaded = true;
    emit signalAppLoaded(true);
    return HXS_NO_PROBLEM;
}

ESTATUS CHXSApplication::loadPreferences()
{
    return CHXPreference::loadPreferences();
}

ESTATUS CHXSApplication::loadCustomizedUserSettings()
{
    CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager();
    if (pManager && !pManager->getActiveUser()) {
        // The dialog blocks the main window and its File > Exit: the program's Quit key on the
        // dialog sends the same request, and the start ends quietly below. Later prompts (after
        // a log-out) are registered without it.
        CHXSUserIDDialog::registerAsUserSelectionPrompt([this]() { closeApp(); });
        pManager->selectUser(QString());
        CHXSUserIDDialog::registerAsUserSelectionPrompt();
    }
    if (isAppClosingStarted())
        return HXS_QUIET_END;
    CHXPreference::getSignalHandler()->signalUserChanged();
    CHXPreference::readUserTxtFile();
    CHXPreference::initialize3DViewPreferences();
    if (CHXSSettings* pSettings = CHXPreference::getSettings())
        m_strRecentPath = pSettings->getRecentFilePath();
    if (CHXSToolPalette* pPalette = getToolPalette()) {
        if (pPalette->isVisible())
            pPalette->hide();
    }
    if (m_pActivityWindow) {
        CHXSSettings* pSettings = CHXPreference::getSettings();
        const bool bShow = CHXPreference::getActiveUser() && pSettings
                           && pSettings->getCustomizeInfo()->m_strShowActivityBar == kStartupChoice;
        m_pActivityWindow->setVisible(bShow);
    }
    updateColorTableChoices(false);
    return HXS_NO_PROBLEM;
}

// ---- Shut-down ----------------------------------------------------------------------------------------

void CHXSApplication::exitInstance()
{
    if (m_pWorkSpace) {
        const QList<QMdiSubWindow*> lstWindows = m_pWorkSpace->subWindowList(QMdiArea::CreationOrder);
        for (QMdiSubWindow* pWindow : lstWindows) {
            if (QWidget* pWidget = pWindow->widget())
                pWidget->hide();
            hxtoolkit::processEvents();
        }
    }
    exitGraphWindows();
    auto showStatus = [](int nStatus) {
        if (nStatus != HXS_NO_PROBLEM)
            CHXSErrorHandler::errorMessage(nullptr, static_cast<ESTATUS>(nStatus), QString());
    };
    // The tool palette ends its work here but is not deleted.
    if (m_pToolPalette)
        showStatus(m_pToolPalette->exitInstance());
    if (m_pRoiPropertiesWnd) {
        showStatus(m_pRoiPropertiesWnd->exitInstance());
        delete m_pRoiPropertiesWnd.data();
    }
    delete m_pMeasurementsWnd.data();
    if (m_pMainMenu)
        showStatus(m_pMainMenu->exitInstance());
    if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser()) {
        CHXPreference::writeUserTxtFile();
        pUser->saveData();
    }
    CHXPreference::clearPreferences();
}

void CHXSApplication::quitHXApp()
{
    QTimer::singleShot(100, this, &QCoreApplication::quit);
}

void CHXSApplication::updateDualMonitorToolButton()
{
    // The program offers no multiple-display button, so a change in the number of screens changes nothing.
}

void CHXSApplication::onCoolerPowerOffClosed(bool)
{
    // No camera cooler is driven from this program, so the notice is dropped.
}

void CHXSApplication::setStatusBarMessage(QString)
{
    // The main window has no status bar: messages meant for one are dropped.
}
