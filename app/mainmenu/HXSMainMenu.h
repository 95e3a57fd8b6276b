#pragma once
/// \brief The program's menu bar (`CHXSMainMenu`) with its commands, file loading and plug-ins.
///
/// The menu bar of the main window and the application's main widget (the parent of its message
/// boxes). It builds every menu and registers each action by name (trimmed, '&' and '.' removed,
/// lower case) so that other windows find them; refreshes the menus before they open; opens
/// acquisition records, sequence records, DICOM files of this program and plain images; saves and
/// exports the active data window; prints and copies; builds sequences from loaded datasets;
/// applies the global display unit; loads the plug-ins of the plug-in folder, gives them their
/// menu actions and palette pages, and unloads them at exit. Its close handling closes every data
/// window and then runs the application's shut-down. The implementation is split by concern over
/// several source files.

#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QMap>
#include <QMenuBar>
#include <QMutex>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

class CHXSBrowseDlgBase;
class CHXSChildWindow;
class CHXSDataset;
class CHXSSequenceDataset;
class CHXSSequenceWindow;
class CPLSequenceInfo;
class CHXSWorkSpace;
struct SDefaultColorbar;
class QCloseEvent;
class QMenu;
class QPluginLoader;
class QAction;
class QPrinter;

// Dialogs of later subsystems that the menu bar keeps once they exist.
class CHXSImageInfoDialog;
class CHXSPrintPreview;
class CHXSPreference;
class CHXSUserPrefsTissuePropsWidget;

/// Menu that a plug-in asks for: 0 Tools, 1 File, 2 Edit, 3 View, 5 a new top-level menu; any
/// other value names no menu.
enum EMenus { TOOLS_MENU = 0, FILE_MENU = 1, EDIT_MENU = 2, VIEW_MENU = 3, NEW_MENU = 5 };

/// The menu bar's record of one bound plug-in.
class pluginInfo {
public:
    virtual ~pluginInfo() = default;
    QString strPluginType;
    QString strPluginName;
    QString strMultiPluginName;
    bool bAppendSeqID = false;
    bool bIsValid = false;
    bool bHasMenuBasedOption = false;
    QString strMenuOptionName;
    EMenus menuName = NEW_MENU;
};

/// Print fit option; 0, fit to page, is the one the system uses.
typedef enum tag_eprintfitoptions { HXS_PRINT_FIT_TO_PAGE = 0 } EPRINTFITOPTIONS;

class CHXSMainMenu : public QMenuBar {
    Q_OBJECT

public:
    explicit CHXSMainMenu(QWidget* pParent = nullptr);
    ~CHXSMainMenu() override;

    // ---- Construction and menus ----------------------------------------------------------------
    int initInstance();
    int createMenu();
    QMenu* addMenu(const QString& strTitle, QMenu* pParent);
    QMenu* getMenu(const QString& strName) const;
    void enableMenuItemCopy(bool bEnable);
    void showChildMenu(bool bShow);
    bool isActiveWindowBeingAcquired();
    /// Enables "3D ROI Properties" only while the active sequence window shows its 3D view with a
    /// 3D ROI under the transform tool.
    void update3DROIPropertiesEntry();
    CHXSChildWindow* getActiveChildWindow() const;
    static CHXSWorkSpace* getWorkSpace();
    int exitInstance();
    /// The menu bar's close handling: closes every data window, then the application's shut-down.
    void handleCloseEvent(QCloseEvent* pEvent);

    // ---- File loading --------------------------------------------------------------------------
    bool isLoadAllowed() const { return m_bLoadAllowed; }
    void allowLoad(bool bAllow) { m_bLoadAllowed = bAllow; }
    static QString getFolderPath(const QString& strPath);
    static QString getFileName(const QString& strPath);
    ESTATUS loadFile(QString strPath, bool bShow, downloaded_save_data* pDownloadInfo);
    static bool isClickInfo(const QString& strPath);
    static bool isSequenceInfo(const QString& strPath);
    static bool isDicom(const QString& strPath);
    static bool isFilePresent(const QString& strPath);
    static bool isImage(const QString& strPath);
    ESTATUS loadRandomFile(const QString& strPath, bool bShow);
    ESTATUS constructNewSet(const QString& strImagePath, bool bShow);
    ESTATUS forceWndClose(const QString& strClickNumber);
    ESTATUS loadClickInfo(QString strPath, bool bShow, downloaded_save_data* pDownloadInfo);
    bool updateClickInfoPalette();
    bool updateSeqClickInfoPalette(CHXSSequenceDataset* pSequence);
    void updateROILineColorSettings();

    // ---- Sequences -----------------------------------------------------------------------------
    ESTATUS loadSequenceContinuosly(QString strPath, bool bShow, downloaded_save_data* pDownloadInfo);
    /// One phase of loading a sequence: 0 begins it, 1 loads one dataset into it (the first makes
    /// its window), 2 ends it. Until its window exists the sequence belongs to the caller, also
    /// when the dataset phase fails, the window's creation included: the phase never deletes it,
    /// and a caller whose sequence got no window discards it (discardWindowlessSequence) and
    /// does not end it. Once the window exists the window owns it.
    ESTATUS doSequenceLoading(int nPhase, QString strPath, CHXSSequenceDataset* pSequence,
                              downloaded_save_data* pDownloadInfo);
    /// Deletes a sequence that got no window, with the members only it holds (a 3D scene's
    /// placeholder dataset).
    static void discardWindowlessSequence(CHXSSequenceDataset* pSequence);
    ESTATUS beginLoadSequence(QString strPath, CHXSSequenceDataset* pSequence, downloaded_save_data* pDownloadInfo);
    ESTATUS beginLoadDataset(QString strPath, CHXSSequenceDataset* pSequence);
    ESTATUS endLoadSequence(QString strPath, CHXSSequenceDataset* pSequence);
    void removeObsoleteSpImAndBTOMResultsFilesAndFolders(CHXSSequenceDataset* pSequence);
    void updateROILineColor(CHXSSequenceDataset* pSequence);
    bool createSequence(QStringList lstPaths, bool bLoadAsGroup, QString strName);
    QString generateCurrentSeqName();

    // ---- Images added to sets ------------------------------------------------------------------
    ESTATUS addImageToActiveSet(tag_snewimageinfo& sImageInfo);
    ESTATUS addImageToNewSet(tag_snewimageinfo& sImageInfo, bool bShow);
    void showChildWindow(CHXSChildWindow* pWindow, bool bShow);

    // ---- Save, export, print -------------------------------------------------------------------
    bool normaliseChildWindow();
    bool printImage(QPixmap oPicture, tag_eprintfitoptions eFit);
    static bool isKnownExtension(const QString& strSuffix);
    static QString getSelectedFilter(const QString& strFilter);
    /// The name an export writes to and the text that stands for its format: a name whose suffix
    /// is not a known one gets the selected filter's extension (a bare trailing '.' is dropped),
    /// and then the format is that extension; otherwise the format is the filter's text.
    struct ExportName {
        QString strFileName;
        QString strFormat;
    };
    static ExportName exportFileName(const QString& strChosen, const QString& strSelectedFilter);

    // ---- Units and colours ---------------------------------------------------------------------
    void enableImageWindowUnitStatusOnGlobalUnitUncheck();
    void updateApplicationColorBarSettings();

    // ---- Plug-ins ------------------------------------------------------------------------------
    void populatePlugins(QObject* pRoot);
    void addToMenu(QObject* pRoot, QString strItem, EMenus eMenu, QIcon oIcon, QString strBefore, QAction* pAction,
                   const char* pszSlot);
    QList<pluginInfo> getPluginInfoList() const { return m_oPluginInfoList; }
    QStringList getLoadedPluginFiles() const { return m_oLoadedPluginFiles; }
    QList<QPluginLoader*> getPluginLoaders() const { return m_oPluginLoaders; }
    /// The plug-in folder, beside the executable's folder.
    static QString pluginFolder();
    /// Replaces the plug-in folder (tests); an empty text goes back to the default.
    static void setPluginFolder(const QString& strFolder);
    void startBatchUnmixing();
    void disableSpumBatchProcessing();
    void connectPreferenceTabs();
    CHXSPrintPreview* getPrintViewObject();

signals:
    void shootExportSignal();
    void shootPreviewSignal();
    void shootCopySignal();
    void shootPrintSignal();
    void shootUserSelect();
    void disableGlobalUnitsSettings();
    void printSignal();
    void exportSignal();
    void signalSetMeasurmentState(bool bState);
    void saveToTessaly();
    void shootDatasetSaveSignal();
    void shootLoadResultsSignal(QString strIndexFile, QString strResultName);
    void signalLoadUnmix();
    void signalStartUnmixing();
    void signalDisableSpumBatchProcessing();

public slots:
    void onHovered();
    void imageInfo(bool bIsAcquired = false, bool bAcqComplete = false, QString strClicknumber = QString(),
                   int nDelay = 0);
    void onCloseSequence(CHXSSequenceDataset* pSequence);
    void loadPlugins();
    void executePlugin();
    void createPluginInfo(QString strPluginName, EMenus menuName, QString strPluginType, bool bIsValid,
                          QString strMultiPluginName = QString(), bool bHasMenuBasedOption = false,
                          QString strMenuOptionName = QString());
    void onSignalLoadFile(QString strFilePath, bool bShow, ESTATUS* pStatus,
                          downloaded_save_data* pDownloadedData = nullptr);
    void onSignalCreateSequence(QStringList strFolderPath, bool bLoadAsGroup);
    void showPluginDialog();
    void abouToShowToolPluginMenuItem();
    void onSignalUpdateToolPluginValidity(QAction* pAction, bool bValid, bool bAppendSeqID);
    bool printResult(QPixmap oPicture, bool bPlugin);
    void onSignalPrintPreview(QPixmap& oPicture, bool bUsePicture);
    void aboutKaltraReagent();
    bool create3DSceneSequence(QString strSeqName);
    void onLoadBrowseDlg(QList<QString> excitationList, QList<QString> emissionList);
    /// Closes the main window; only when that was accepted the event loop ends with 0.
    void closeApp();
    CHXSImageInfoDialog* getImageInfoDlg();
    CHXSPreference* getPreferenceDlg();
    CHXSUserPrefsTissuePropsWidget* getTissuePropertyDlg();

protected slots:
    void open();
    void browse();
    void save();
    void saveAs();
    void importDcm();
    void overlayDcm();
    void exportDcm();
    void load3DMesh();
    void save3DMesh();
    void load3DSource() {}
    void save3DSource() {}
    void load3DVolume();
    void save3DVolume();
    void spumBatchProcessing();
    void print();
    void printPreview();
    void closeChildWindow();
    void closeAllChildWindows();
    void contents() {}
    void index() {}
    void populateUserGuideMenu(QMenu* pUserGuideMenu);
    void onSelectUserGuideOption(QAction* pAction);
    void showUserGuide();
    void openTechNotesFolder();
    void about();
    void onShowViewMenu();
    void onShowFileMenu();
    void onShowEditMenu();
    void onShowHelpMenu() {}
    void onShowMRUMenu();
    void onShowImportMenu();
    void onShowExportMenu();
    void onMRUSelect();
    void onShowWindowMenu();
    void activateChild(QAction* pAction);
    void activateOtherWindows(QAction* pAction);
    void undo() {}
    void copy();
    void imageMath(bool bAutoFBS = false);
    void autoFBS();
    void showPreferences();
    void toolPallete();
    void toolBar();
    void activityBar();
    void statusBar() {}
    void roiProperties();
    void onSlect3DROIProperties();
    void viewClickInfo();
    void measurementsWindow();
    void doUserSelection();
    void setMeasurmentsForChildren(int nState);
    void setMeasurmentsGlobally(int nIndex);
    void setCurrentMeasurments(CHXSChildWindow* pChildWnd);
    void onActiveImageOrUnitChangeOnChild(EIMAGETYPE eImageType, EDISPLAYUNIT eUnit, bool bKeep);
    void toolsMenuAboutToShow();
    void exportGraphics();
    void browseSpumDialog();
    void autoSave() {}
    void autoSaveTo() {}
    void onChangeFilterWheel() {}
    QMenu* getPluginMenu(EMenus eMenu, QString strMenuItem, QString strMenuItemBefore);
    void createPluginsMenuAction(QAction*) {}
    void scannedIDWindow() {}

public:
    // Window-menu and export helpers shared with tests.
    /// The texts of the rebuilt Window-menu entries, in menu order ("" for a separator).
    QStringList windowMenuEntryTexts() const;
    /// The user manuals of the Help menu: shown name to file path.
    QList<QPair<QString, QString>> userManualEntries() const { return m_lstUserManuals; }

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    /// Window > Close and Close All enabled exactly when closing is allowed, while the program is
    /// not closing and a data window is active; left as they are otherwise.
    void refreshWindowCloseItems();
    /// Closing became held back or allowed again: an open Window menu shows Close and Close All as
    /// they are now.
    void onCanCloseChanged();
    /// Brings a loaded sequence's images and 3D volume to the default colour tables when they
    /// differ, through its window (a sequence without window keeps its settings).
    void updateSequenceColorDefaults(CHXSSequenceDataset* pSequence, const SDefaultColorbar& oDefaults);
    ESTATUS loadOneGroupDataset(CHXSSequenceDataset* pSequence, const QString& strPath, bool bLoadAsGroup,
                                int nLoaded);
    /// What the members of a sequence that finished loading have in common.
    struct SequenceMembersState {
        bool bLuminescentSaturated = false;
        bool bTransmissionSaturated = false;
        bool bSaturationNotSaved = false;
        bool bAllAdaptive = true;
        bool bAllLensCorrected = true;
        bool bAllMirrorMask = true;
        bool bFluorescent = false;
        bool bAllTransFluorescent = true;
    };
    /// Walks the members; while an acquisition runs it also lets the corrections palette work
    /// again for the sequence and its members.
    SequenceMembersState gatherMembersState(CHXSSequenceDataset* pSequence);
    /// The unit, correction and ROI tool states of a loaded sequence's window.
    void applyLoadedSequenceToolStates(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow,
                                       const SequenceMembersState& oMembers);
    /// Browse and its batch form: a browser that is up comes back at (0, 70); else it asks for
    /// a folder to scan. Nothing while input is disabled or loading is not allowed.
    void openBrowser(CHXSBrowseDlgBase* pDialog);
    /// With the first data window open: the window menus and the tool palette come up.
    void showFirstDataWindowTools();
    /// The ROI properties window refreshes its lists after acquisitions were added or closed;
    /// with \a bMakeWindow false only a window that already exists is told.
    void notifyRoiPropertiesOfDatasets(bool bMakeWindow = true);
    /// The user sections a sequence built here carries as one read from a sequence folder has:
    /// "User Input" (the active user, an empty display type) and the default user label set.
    static void addBuiltSequenceUserSections(CPLSequenceInfo* pRecord);
    void showStatus(ESTATUS eStatus);
    /// Loads the file the user picks in an open dialog with \a strCaption and \a strFilter, from
    /// and then into the remembered open folder; an unreadable file or a failed load is reported.
    void openChosenFile(const QString& strCaption, const QString& strFilter);
    CHXSChildWindow* targetWindowOf(CHXSChildWindow* pActive);
    /// The window a 3D import goes to: the active sequence window, or the (then activated) window
    /// of the sequence that the active image window's dataset belongs to; null otherwise.
    CHXSChildWindow* sequenceWindowFor3DImport();
    void placePaletteAction(QMenu* pMenu, QAction* pAction, const QIcon& oIcon, const QString& strBefore,
                            const char* pszSlot);
    bool placeColonForm(QObject* pRoot, QString& strItem, const QString& strBefore, QAction* pAction,
                        const char* pszSlot);
    void registerAction(QAction* pAction);
    /// Completes the tool palette's stack after plug-in loading and hides all its palettes.
    void layOutToolPalettes();
    /// Gives every menu command with a key the context of the whole program.
    void useApplicationShortcuts();
    /// A window of its own that binds one of the menu's keys to a command of its own (Ctrl+P of
    /// the layout or histogram window, Ctrl+C of the measurements table) keeps that key while it
    /// is active: the menu command then answers only in the main window. Two bindings of one key
    /// would otherwise cancel each other out. Called whenever another window becomes active.
    void followActiveWindowKeys();
    /// The window Print and Copy act on: the active window (the window remembered at the last
    /// hover when the active window has no title). The main window, which holds the menu bar and
    /// the tool bars and so becomes active when they are used, stands for the data window that
    /// was activated last; null when there is no window at all.
    QWidget* commandWindow() const;
    /// Whether the image adjust palette's Image Crop tool is on.
    bool isImageCropChecked() const;
    QAction* addEntry(QMenu* pMenu, const QString& strText, const QObject* pReceiver, const char* pszSlot);

    bool m_bLoadAllowed = true;
    QPointer<QObject> m_pImageInfoDlg;
    CHXSPrintPreview* m_pPrintPreview = nullptr;
    bool m_bApplyingGlobalUnits = false;
    /// Menus by normalised title; a menu destroyed elsewhere (a plug-in's, a caller's) drops out.
    QMap<QString, QPointer<QMenu>> m_oMenus;
    QPointer<QObject> m_pPreferenceDlg;
    QPointer<QObject> m_pTissuePropsDlg;
    QMenu* m_pToolsMenu = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QMenu* m_pEditMenu = nullptr;
    QMenu* m_pViewMenu = nullptr;
    QList<pluginInfo> m_oPluginInfoList;
    bool m_bPluginPreferencePages = false;
    QStringList m_oLoadedPluginFiles;
    QList<QPluginLoader*> m_oPluginLoaders;
    QMutex m_oPluginMutex;
    QString m_strHoveredWindowName;
    QPointer<QWidget> m_pHoveredWindow;
    /// The menu commands that have a key, as `useApplicationShortcuts` found them.
    QList<QPointer<QAction>> m_lstKeyedActions;
    QList<QPair<QString, QString>> m_lstUserManuals;
};
