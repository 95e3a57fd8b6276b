#pragma once
/// \brief The program's one application object (`CHXSApplication`).
///
/// Made by `main` before anything else and never destroyed while the program runs. Its
/// constructor prepares what must exist before any window: the long-process state, the plug-in
/// library path, the program-data folder with the defaults that come with the program, the user
/// profiles carried over from the earlier company folder, the window-top rule and the style sheet.
/// `initInstance` then runs the start-up: command line, splash, settings entries, main window,
/// workspace, tool bars, plug-ins, preferences and log-in.
///
/// While the program runs the object is the switchboard of the system: data windows, datasets,
/// sequences, ROI managers, the main menu and plug-ins call or signal its relay slots, and it
/// emits the matching application-wide signals, to which listeners connect by textual signature.
/// It filters user input while a long process disables it, turns close and quit requests into an
/// orderly close of the main window, owns the windows that exist once per program (made on first
/// use) and the tool bars, and writes posted log entries and progress messages. The implementation
/// is split by concern over several source files.
///
/// Single instance: the object holds a CHXSSingleInstance (not a base class); tests construct the
/// application without it.

#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxformats/common/HXSTypes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

class AppDelegate;
class CHXSActivityWindow;
class CHXSChildWindow;
class CHXSDataset;
class CHXSMainMenu;
class CILHistogram;
class CHXSMainWindow;
class CHXSSequenceDataset;
class CHXSSingleInstance;
class CHXSStatusProgressBar;
class CHXSForeignWindowErrors;
class CHXSWindowTopFilter;
class CHXSWorkSpace;
class QCheckBox;
class QComboBox;
class QMainWindow;
class QMutex;
class QPrinter;
class QSplashScreen;
class QToolBar;

// Windows of later subsystems that the application owns once they exist; their getters answer
// null until then and every caller checks.
class CHXSToolPalette;
class CHXSClickPalette;
class CHXSKineticPlotWindow;
class CHXS3DPlotWindow;
class CHXSHistogramWindow;
class CHXSProfileWindow;
class CHXSROIPropertiesDlg;
class CHXSTPDialog;
class CHXS3DROIPropertiesDlg;
class CHXSROIMeasurementsDlg;
class CHXSBrowseDlg;
class CHXSBrowseDlgBase;
class CHXSSpumBrowseDlg;

/// Set-up of the application object that differs between the program and its tests.
struct SApplicationOptions {
    /// Keep one running instance per user (the program); tests switch it off.
    bool bSingleInstance = true;
    /// Folder of the single-instance lock and socket; empty: the per-user runtime folder.
    QString strRuntimeFolder;
    /// The program's content folder (defaults, style sheets); empty: "<prefix>/share/Helvix".
    QString strContentFolder;
};

class CHXSApplication : public QApplication {
    Q_OBJECT

public:
    CHXSApplication(const QString& strIdentifier, int& argc, char** argv, bool bGUIEnabled,
                    const SApplicationOptions& oOptions = SApplicationOptions());
    ~CHXSApplication() override;

    // ---- Single instance ---------------------------------------------------------------------
    /// True when another instance with this identifier runs (no single instance: false).
    bool isRunning();
    /// Hands \a strMessage to the running instance; false when it did not take it in time.
    bool sendMessage(const QString& strMessage, int nTimeoutMs);
    /// Registers this process as the running instance; a message received later activates the
    /// main window.
    void initialize(bool bActivate);
    /// Gives the single-instance lock back (the object itself is never destroyed).
    void releaseInstance();

    // ---- Start-up and shut-down --------------------------------------------------------------
    ESTATUS initInstance();
    void exitInstance();
    QWidget* mainWidget() const;
    CHXSMainMenu* getMainMenu() const { return m_pMainMenu; }
    CHXSWorkSpace* getWorkSpace() const { return m_pWorkSpace; }
    QString getVersionNumber() const { return m_strVersion; }
    static QString getAppBaseName();
    QString getContentFolder() const { return m_strContentFolder; }
    QString getCmdLinePath() const { return m_strCmdLinePath; }
    bool isPlugin() const { return m_bPluginMode; }
    bool isSLAPlugin() const { return m_bPluginMode; }
    bool isAppLoaded() const { return m_bAppLoaded; }
    bool getAppClosing() const { return m_bAppClosing; }
    AppDelegate* getAppDelegate() const { return m_pAppDelegate.get(); }
    /// Skips the rest of the splash second (benchmarks and tests of the start-up).
    void setSplashWaitEnabled(bool bEnabled) { m_bSplashWait = bEnabled; }

    ESTATUS parseCommandLineParams();
    ESTATUS parseSLAParams();
    QString getCmdLineArgument(int nPosition) const;
    static bool isPathValid(const QString& strPath);

    // ---- Tool bars and on-demand windows -----------------------------------------------------
    CHXSMainWindow* getMacToolBarFrame();
    QWidget* getToolBar() const;
    QWidget* getMeasToolBar() const;
    QWidget* getLogoutToolBar() const;
    CHXSActivityWindow* getActivityWindow();
    CHXSToolPalette* getToolPalette();
    CHXSClickPalette* getClickInfoBrowser();
    CHXSKineticPlotWindow* getKineticPlotWnd();
    CHXS3DPlotWindow* get3DPlotWnd();
    CHXSHistogramWindow* getHistogramWnd();
    CHXSProfileWindow* getProfileWnd();
    CHXSROIPropertiesDlg* getRoiPropertiesWnd();
    /// The ROI properties window when it has been made; null otherwise.
    CHXSROIPropertiesDlg* roiPropertiesWndIfMade() const;
    CHXS3DROIPropertiesDlg* get3DROIPropertiesDlg();
    CHXSROIMeasurementsDlg* getMeasurementsWnd();
    CHXSBrowseDlg* getBrowseDialog();
    CHXSSpumBrowseDlg* getSpumBrowseDialog();
    /// The batch browser or the browser when it has been made; null otherwise.
    CHXSBrowseDlgBase* browserIfMade(bool bBatch) const;
    QPrinter* getPrinter();
    QLabel* getUserStatusLabel() { return &m_oUserStatusLabel; }
    QComboBox* getGlobalUnitsCombo() const { return m_pGlobalUnitsCombo; }
    QCheckBox* getApplyToAllCheck() const { return m_pApplyToAllCheck; }

    /// The active data window; null while the workspace holds no data window.
    CHXSChildWindow* getActiveChildWindow() const;
    /// Has the active data window compute \a histogram again with its range and bin count and send
    /// it; 0 without an active data window, else the window's status.
    int updateHistogram(CILHistogram& histogram);
    /// Has the active data window compute \a histogram over its image's whole value range.
    void fullModeHistogram(CILHistogram& histogram);

    // ---- State used by several parts -----------------------------------------------------------
    bool getMeasurmentsState() const;
    QString getGlobalMesUnits() const;
    bool getSpumBatchStatus() const { return m_bSpumBatch; }
    void setSpumBatchStatus(bool bOn) { m_bSpumBatch = bOn; }
    void setExcitationAndEmissionFilters(QList<QString> lstExcitation, QList<QString> lstEmission);
    QList<QString> getExcitationFilter() const { return m_lstExcitationFilters; }
    QList<QString> getEmissionFilter() const { return m_lstEmissionFilters; }
    QRect getTPDialogRect();
    void setTPDialogRect(const QRect& oRect) { m_oTPDialogRect = oRect; }
    void restoreActiveWindowIfMaximized();

    // ---- Plug-in palettes ------------------------------------------------------------------------
    /// Takes a palette plug-in's palette under its name at its location.
    void insertPluginPalette(QWidget* pPalette, const QString& strName, int nLocation);
    QList<QPointer<QWidget>> getPluginPalettes() const { return m_lstPluginPalettes; }
    /// Deletes the plug-in palettes and closes the plug-in windows; runs before the plug-ins are
    /// unloaded, so that no widget outlives its code.
    void releasePluginWidgets();

signals:
    void messageReceived(const QString& strMessage);
    void datasetAdded(CHXSDataset* pDataset);
    void datasetRemoved(CHXSDataset* pDataset);
    void sequenceAdded(CHXSSequenceDataset* pSequenceDataset);
    void sequenceRemoved(CHXSSequenceDataset* pSequenceDataset);
    void datasetChanged(CHXSDataset* pDataset);
    void sequenceChanged(CHXSSequenceDataset* pSequenceDataset);
    void datasetAddedSpum(CHXSDataset* pDataset);
    void datasetRemovedSpum(CHXSDataset* pDataset);
    void sequenceAddedSpum(CHXSSequenceDataset* pSequenceDataset);
    void copyToClipboard(QString strName);
    void databaseChanged();
    void roiChanged();
    void roiResizedSignal(QString strROIName);
    void roiMovedSignal(QString strROIName);
    void roiMeasurementRefresh();
    void activeUserChanged();
    void startTessalyDownload(QString strURL);
    void closeApplication();
    void appClosingStarted();
    void updateAppClosingStatus(bool bClosing);
    void updateSLAPluginStatus(bool bSLAPlugin);
    void signalAppLoaded(bool bLoaded);
    void signalStartBackgroundAcquisition(bool bStart);
    void updateVisiblePalette(QString strTabName);
    void binningChanged(bool bChanged);
    void updateSPUMTools(SSpecUnmixControls* pSpumControls);
    void askToSaveExistingResults();
    void shoot3DViewChanged(bool bClearAnalysisResults);
    void shootApplyQuantificationResult(RECONTYPE eType);
    void advancedOptionChanged(bool bAdvanced);
    void getPrintPixmap(bool bPrintPreview);
    void hideGraphWindows();
    void shoot3DSceneChanged(QString strPaletteName);
    void transformObjectChanged(QString strTransformObject);
    void toolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER eStatusModifier);
    void toolPaletteROITools3DSyncROIStatusChanged();

public slots:
    // Graph windows and the active data window.
    void onKineticPlotClick(bool bOn);
    void on3DPlotClick(bool bOn);
    void onLineProfileClick(bool bOn);
    void onHistogramClick(bool bOn);
    void onValueChangeWidthSpinBox(int nNewValue);
    void setProfileOrientation(bool bHorz);
    void setProfileOrientation(int nOrient);
    void histogramCloseEvent();
    void kineticPlotCloseEvent();
    void on3DPlotWindowCloseEvent();
    void profileCloseEvent();
    void roiPropsWindowCloseEvent();
    void updateMeasurmentsCombobox(QString strUnit);
    void onShowGlobalUnitsSettings();
    void onHideGlobalUnitsSettings();
    void updateKineticPlot();
    void updateToolPalette();
    void update3DPlot(bool bUpdate);

    // Relays of the application-wide signals.
    void refreshROIMeasurementTable();
    void signalDatasetAdded(CHXSDataset* pDataset);
    void signalDatasetRemoved(CHXSDataset* pDataset);
    void signalSequenceAdded(CHXSSequenceDataset* pSequenceDataset);
    void signalSequenceRemoved(CHXSSequenceDataset* pSequenceDataset);
    void signalDatasetChanged(CHXSDataset* pDataset);
    void signalSequenceChanged(CHXSSequenceDataset* pSequenceDataset);
    void signalDatabaseChanged();
    void signalUserChanged();
    void signalUserChanged(bool bPostIt);
    void signalROIChanged();
    void signalROIResized(QString strROIName);
    void signalROIMoved(QString strROIName);
    void signal3DROIChanged();
    void signalTransformObjectChanged(QString strTransformObject);
    void onAbortProcess();
    void activateAppMainWindow(const QString& strMessage);
    void executeBackgroundAcquisition() {}
    void setStatusBarMessage(QString strMessage);
    void closeApp();
    void logOut();
    void setUseDualMonitors(bool bUse);
    void updateDualMonitorToolButton();
    void onDisplayMenuItemSelected(QAction* pAction);
    void updateUserStatusLabel();
    void onUserRemoved(QString strUserName);
    void onClickUserSettings();
    void setAppClosingStarted(bool bClosing);
    bool isAppClosingStarted() const { return m_bAppClosingStarted; }
    void updateColorTableChoices(bool bUpdateApplicationColorSettings);
    void initChildWndSignals(CHXSChildWindow* pChildWnd);
    void hideAllGraphWindows();
    void onSignalChildWindowClosed();
    void onCloseDataset(CHXSDataset* pDataset);
    void expand3DControlsPalette();
    void onCloseDataset(CHXSSequenceDataset* pSeqDataset);
    void onDeleteROI(QStringList* pListOfAvailableRois, const QString* pstrClickNo);
    void updateROILineColorChoices();
    void createTPDialog(CHXSChildWindow* pChildWnd);
    void createMainTBDialog(CHXSChildWindow* pChildWnd);
    void removeDialogs();
    void onActiveWndChange(bool bActive, bool bOldActive);
    /// Checks or unchecks the 3D controls palette's "Display Subject Surface" box.
    void setSubjectSurfaceShown(bool bShown);
    /// Moves the stored holder rectangle's top-left corner to the holder's position.
    void toolPalettemoveEvent(CHXSTPDialog* pTPDialog);
    void onSignalDoSequenceLoading(int nStep, QString strFilePath, CHXSSequenceDataset* pSeqDataset,
                                   downloaded_save_data* psTessalyDownloadInfo);
    void onSignalLoadFile(QString strFilePath, bool bShow, ESTATUS* pStatus,
                          downloaded_save_data* psTessalyDownloadInfo);
    void onSignalImageInfo(bool bImageInfo, bool bAcqComplete, QString strClickNumber, int nDelay);
    void onSignalAddWidgetToWorkspace(QWidget* pWidget);
    void makeMeasurements(bool bAll, bool bDisplayMeasurementDlg = true);
    void make3DROIMeasurements();
    void deleteAll3DROIMeasurements(QString strSequenceID);
    void delete3DROIMeasurement(QString strSequenceID, QString strROIID);
    void onSignalRoiMeasWndGlobalUnitsChanged(const QString& strCurntUnits, bool bApplyToAll);
    void onSignalTestWidgetVisible(bool bVisible);
    void onSignalAcquisitionStarted();
    void onSignalAcquisitionStopped();
    void addWidgetToWorkSpace(QWidget* pWidget);
    void switchToBackgroundAcquisition();
    void onSignalUpdateValidity(QWidget* pWidget, bool bValid);
    void changeSeqWindowUnit(const QString& strSeqId, EDISPLAYUNIT eUnit);
    void signalUpdatePluginPlatte(QString strTabName);
    void onSignalsetBinningChanged(bool bBinningChanged);
    void signalUpdateSpecUnmixTools(SSpecUnmixControls* pSpumControls);
    void onSignalAskToSaveExistingResults();
    void onSignal3DViewChanged(bool bClearAnalysisResults);
    void onSignalApplyQuantificationResult(RECONTYPE eType);
    void signalAdvancedOptionChanged(bool bAdvancedOption);
    void signalGetPrintPixmap(bool bPrintPreview);
    void signalCopyToClipboard(QString strName);
    void signal3DSceneChanged(QString strPaletteName);
    void signalToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER eStatusModifier);
    void onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER eStatusModifier);
    void select3DOrganDatabase(QString& strOrganName, QMutex& oMutex);
    void onSignalMouseClickedOn(QString strViewDescriptor);
    void onSignalMouseDblClickedOn();
    void onSignal3DViewShown();
    void onSignalloadingFailed();
    bool startServiceByName() { return false; }
    void quitHXApp();
    void onSetEnabledWindows(bool bValue);
    void onCoolerPowerOffClosed(bool isPowerOffMode);

public:
    bool notify(QObject* pReceiver, QEvent* pEvent) override;
    /// The guarded close of the main window (its close button, File > Exit, a quit or close
    /// request): true when it was accepted. An accepted close ends the event loop with code 0, so
    /// that the program ends on every road that closes its main window.
    bool requestClose();

    // Start-up steps (public for the tests of the start-up).
    ESTATUS showSplash();
    void hideSplash();
    QSplashScreen* getSplash() const { return m_pSplash; }
    void loadMacRegistryEntries();
    ESTATUS setMainWidgetClass();
    ESTATUS createWidgets();
    ESTATUS showAppWindow(ESTATUS eCommandLineStatus);
    ESTATUS loadPreferences();
    bool initStatusProgressBar();
    ESTATUS loadCustomizedUserSettings();
    ESTATUS createToolBar();

protected:
    bool event(QEvent* pEvent) override;
    void customEvent(QEvent* pEvent) override;

private:
    void showSplashMessage(const QString& strMessage);
    void loadStyleSheet(const QString& strName);
    void connectOwnSignals();
    void splashWait();

    // Members that carry behaviour (see the class comment).
    QComboBox* m_pGlobalUnitsCombo = nullptr;
    QCheckBox* m_pApplyToAllCheck = nullptr;
    bool m_bPluginMode = false;
    bool m_bAppLoaded = false;
    bool m_bAppClosing = false;
    bool m_bAppClosingStarted = false;
    bool m_bCloseAccepted = false;
    // A close of the main window is asking its questions or closing the data windows (both serve
    // events): a further request meanwhile neither starts a second close nor ends this one.
    bool m_bCloseUnderWay = false;
    bool m_bSplashWait = true;
    bool m_bSpumBatch = false;
    // Whether the input was blocked (disabled or held) at the last event of the GUI thread, and the
    // modal widget that was up when the block began: a box that comes up during the block asks what
    // only the user can answer, and gets its input; one that was up before keeps none.
    bool m_bInputBlocked = false;
    QPointer<QWidget> m_pModalBeforeBlock;
    QString m_strVersion;
    QString m_strCmdLinePath;
    QString m_strRecentPath = QStringLiteral("/");
    QString m_strContentFolder;
    CHXSWorkSpace* m_pWorkSpace = nullptr;
    CHXSMainMenu* m_pMainMenu = nullptr;
    CHXSMainWindow* m_pToolBarFrame = nullptr;
    CHXSActivityWindow* m_pActivityWindow = nullptr;
    // The graph windows, made on first use and deleted by exitInstance; a window deleted
    // elsewhere is made anew when next asked for.
    QPointer<CHXSProfileWindow> m_pProfileWnd;
    QPointer<CHXSROIMeasurementsDlg> m_pMeasurementsWnd;
    QPointer<CHXSROIPropertiesDlg> m_pRoiPropertiesWnd;
    QPointer<CHXS3DROIPropertiesDlg> m_p3DROIPropertiesDlg;
    // The dataset browser and the batch browser, made on first use.
    QPointer<CHXSBrowseDlg> m_pBrowseDlg;
    QPointer<CHXSSpumBrowseDlg> m_pSpumBrowseDlg;
    QPointer<CHXSHistogramWindow> m_pHistogramWnd;
    QPointer<CHXSKineticPlotWindow> m_pKineticPlotWnd;
    QPointer<CHXS3DPlotWindow> m_p3DPlotWnd;
    /// Ends and deletes the graph windows (kinetic, histogram, profile, then 3D plot).
    void exitGraphWindows();
    QToolBar* m_pMainToolBar = nullptr;
    QToolBar* m_pUnitsToolBar = nullptr;
    QPointer<QToolBar> m_pLogoutToolBar;
    QPrinter* m_pPrinter = nullptr;
    QSplashScreen* m_pSplash = nullptr;
    QRect m_oTPDialogRect;
    QPointer<QWidget> m_pTPDialog;
    QPointer<QWidget> m_pMainTBDialog;
    QLabel m_oUserStatusLabel;
    QList<QString> m_lstExcitationFilters;
    QList<QString> m_lstEmissionFilters;
    QElapsedTimer m_oStartClock;
    std::unique_ptr<CHXSSingleInstance> m_pSingleInstance;
    std::unique_ptr<AppDelegate> m_pAppDelegate;
    CHXSWindowTopFilter* m_pWindowTopFilter = nullptr;
    std::unique_ptr<CHXSForeignWindowErrors> m_pForeignWindowErrors;
    QList<QPointer<QWidget>> m_lstPluginPalettes;
    // The tool palette and the image information window, made on first use; deleted with the
    // application, or elsewhere (the pointers then turn null and the getters make new ones).
    QPointer<CHXSToolPalette> m_pToolPalette;
    QPointer<CHXSClickPalette> m_pClickPalette;
};

struct Coord3d;

/// Orders surface points by descending z (the highest first).
bool biggerZCoord3d(const Coord3d& a, const Coord3d& b);
