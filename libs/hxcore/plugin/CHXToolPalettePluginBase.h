#pragma once
/// \brief Interface of the palette plug-ins (`CHXToolPalettePluginBase`): a plug-in that adds one
/// collapsible palette to the tool palette and works on the active data window from there.
///
/// A palette plug-in's root class derives from this class, declares the interface with
/// `Q_INTERFACES(CHXToolPalettePluginBase)` and its own plug-in identifier with
/// `Q_PLUGIN_METADATA`. The application calls `init()`, inserts `getPalette()` under
/// `getPaletteName()` at `getPaletteLocation()`, makes the connections of
/// `hxplugin::kPalettePluginConnections` and, when `hasMenuBasedAction()`, places the menu action.
/// The root object owns its palette through a guarded pointer and hands out the same widget on
/// every call; the tool palette re-parents it.
///
/// Also here: the status values that palette plug-ins and the application exchange
/// (`ETOOLPALETTE_PLUGIN_STATUS_MODIFIER`) and the reconstruction kinds (`RECONTYPE`).

#include "hxcore_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

class CHXSDataset;
class CHXSSequenceDataset;
class QAction;
class QMutex;
class QWidget;
struct downloaded_save_data;
struct tag_sspecunmix;
typedef tag_sspecunmix SSpecUnmixControls;

/// Status changes that palette plug-ins and the application send each other.
typedef enum tag_eToolPalette_Plugin_Status_Modifier : int {
    HXS_TPSTATUS_3DVIEW_CLICKED = 0,      ///< the user clicked in the 3D view ("3DView")
    HXS_TPSTATUS_3DSLICE_X_CLICKED = 1,   ///< the user clicked the X slice ("3DSlice_X")
    HXS_TPSTATUS_3DSLICE_Y_CLICKED = 2,   ///< the user clicked the Y slice ("3DSlice_Y")
    HXS_TPSTATUS_3DSLICE_Z_CLICKED = 3,   ///< the user clicked the Z slice ("3DSlice_Z")
    HXS_TPSTATUS_CT_DOUBLE_CLICKED = 4,   ///< the user double-clicked in a window of a CT sequence
    HXS_TPSTATUS_3DSOURCES_ADDED = 5,     ///< reconstructed sources were put into the 3D scene
    HXS_TPSTATUS_SHOW_3DSOURCES = 6       ///< show the 3D sources
} ETOOLPALETTE_PLUGIN_STATUS_MODIFIER;

/// Reconstruction kind of a source volume.
typedef enum tag_recontype : int {
    BTOM = 0, ///< luminescence tomography
    QTOM = 1  ///< fluorescence tomography
} RECONTYPE;

Q_DECLARE_METATYPE(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER)
Q_DECLARE_METATYPE(RECONTYPE)

class HXCORE_EXPORT CHXToolPalettePluginBase : public QObject {
    Q_OBJECT

public:
    ~CHXToolPalettePluginBase() override;

    /// Resets the plug-in's palette pointer and state.
    virtual void init() = 0;
    /// The palette, created on the first call.
    virtual QWidget* getPalette() = 0;
    /// The palette's caption; also its key in the tool palette.
    virtual QString getPaletteName() = 0;
    /// Position at which the palette is inserted into the stack.
    virtual int getPaletteLocation() = 0;
    /// Runs when the plug-in's menu action is chosen.
    virtual void executePlugin();
    virtual bool defaultVisibilityForPluggin();
    /// True gives the plug-in a menu action.
    virtual bool hasMenuBasedAction();
    /// Menu code as for tool plug-ins; -1 by default.
    virtual int pluginMenu();
    virtual QAction* pluginAction();
    virtual QIcon pluginIcon();
    virtual QString PluginMenuItem();
    virtual QString MenuItemBefore();

public slots:
    virtual void onSignalDatasetChanged(CHXSDataset* pDataset);
    virtual void onSignalSequenceChanged(CHXSSequenceDataset* pSequence);
    virtual void onSignalDatasetRemoved(CHXSDataset* pDataset);
    virtual void onSignalSequenceAdded(CHXSSequenceDataset* pSequence);
    virtual void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence);
    virtual void onSignalROIModified(QString strROIName);
    virtual void onSignalROIDeleted();
    virtual void onSignalupdateROIList();
    virtual void onSignalUpdatePluginPalette(QString strPaletteName);
    virtual void onAdvancedOptionChanged(bool bAdvanced);
    virtual void onSignalUpdateValidity(QWidget* pWidget, bool bValid);
    virtual void onSignalSelectOrganDatabase(QString& strDatabase, QMutex& oMutex);
    virtual void onSignalAskToSaveResults();
    virtual void onSignalLoadFile(QString strPath, bool bFlag, ESTATUS* pStatus,
                                  downloaded_save_data* pDownload = nullptr);
    virtual void signalChangeSeqWndUnit(const QString& strSequenceID, EDISPLAYUNIT eUnit);
    virtual void signalCreateSequence(QString strFolder, bool bFlag);
    virtual void onSignalBinningChanged(bool bChanged);
    virtual void onSignalUpdateSPUMTools(SSpecUnmixControls* pControls);
    virtual void onSignalAddWidgetToWorkspace(QWidget* pWidget);
    virtual void onSignalMakeMeasurement(bool bFirst, bool bSecond);
    virtual void onSignalCopyToClipboard(QString strText);
    virtual void onSignal3DViewChanged(bool bChanged);
    virtual void onSignalApplyQuantificationResult(RECONTYPE eType);
    virtual void onSignalDatabaseChanged();
    virtual void onSignalGetPrintPixmap(bool bPreview);
    virtual void onHideAllGraphWindows();
    virtual void onSignal3DSceneChanged(QString strPaletteName);
    virtual void onSignalTransformObjectChanged(QString strObjectName);
    virtual void onRestoreWindows(bool bEnable);
    virtual void onLoadUnmixDlg();
    virtual void onDatasetSavedSignal();
    virtual void onLoadResultsSignal(QString strFirst, QString strSecond);
    virtual void onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER eStatus);

signals:
    /// Show (true) or hide (false) the palette that holds the widget.
    void updatePluginValidity(QWidget* pWidget, bool bValid);
    void ask3DPletteLoadOrgan(QString& strDatabase, QMutex& oMutex);
    void signalLoadFile(QString strPath, bool bFlag, ESTATUS* pStatus, downloaded_save_data* pDownload = nullptr);
    void changeSeqWndUnit(const QString& strSequenceID, EDISPLAYUNIT eUnit);
    void createSequence(QStringList lstFolders, bool bFlag);
    void addWidgetToWorkspace(QWidget* pWidget);
    void makeMeasurement(bool bFirst, bool bSecond);
    void printPixmap(QPixmap oPixmap, bool bFlag);
    void printPreview(QPixmap& oPixmap, bool bFlag);
    void shoot3DSceneChanged(QString strPaletteName);
    void signalCreate3DSceneSequence(QString strSequenceName);
    void signalToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER eStatus);
    void loadingFailed();
    void restoreWindowsToMain(bool bEnable);
    void signalLoadBrowseWindow(QList<QString> lstExcitation, QList<QString> lstEmission);
};

Q_DECLARE_INTERFACE(CHXToolPalettePluginBase, "com.Brennock.Helvix.CHXToolPalettePluginBase/1.0")
