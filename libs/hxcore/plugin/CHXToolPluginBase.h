#pragma once
/// \brief Interface of the tool plug-ins (`CHXToolPluginBase`): a tool started from a menu item
/// that shows its own window.
///
/// A tool plug-in's root class derives from this class, declares the interface with
/// `Q_INTERFACES(CHXToolPluginBase)` and its own plug-in identifier with `Q_PLUGIN_METADATA`. The
/// application loads the plug-in file, casts the root object to this interface with
/// `qobject_cast`, places the plug-in's menu action and makes the textual connections of
/// `hxplugin::kToolPluginConnections`. It reaches the plug-in only through the operations, signals
/// and slots below; the plug-in reaches the rest of the system through the shared libraries.
///
/// The meta-object code and the default bodies live in hxcore, so the casts resolve across the
/// shared objects. Signal and slot parameters use the spelling of the connection texts
/// (`ESTATUS*`, not the structure tag).

#include "hxcore_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>

class CHXSDataset;
class CHXSSequenceDataset;
class QAction;
class QWidget;
struct downloaded_save_data;

class HXCORE_EXPORT CHXToolPluginBase : public QObject {
    Q_OBJECT

public:
    ~CHXToolPluginBase() override;

    /// Menu code of the plug-in's item: 0 Tools, 1 File, 2 Edit, 3 View, 5 a new menu of the menu
    /// bar titled with the item text and inserted before the menu titled `MenuItemBefore()`.
    virtual int pluginMenu() = 0;
    /// The plug-in's menu action; its parent is the root object and its object name the item text.
    virtual QAction* pluginAction() = 0;
    virtual QIcon pluginIcon() = 0;
    /// Text of the menu item. "Menu:Item" places the item in the menu titled "Menu".
    virtual QString PluginMenuItem() = 0;
    /// Text of the registered action before which the item goes.
    virtual QString MenuItemBefore() = 0;
    /// The plug-in's own set-up; the application does not call it.
    virtual void init() = 0;
    /// Shows the tool window.
    virtual void show() = 0;
    /// Creates the tool window when it does not exist yet; true when a window exists afterwards.
    virtual bool createObject() = 0;
    /// Whether the tool window is shown.
    virtual bool isVisible() = 0;
    /// Emits `addWidgetToWorkspace` with the widget.
    virtual void signalAddWidgetToWorkspace(QWidget* pWidget) = 0;
    /// Emits `updateToolPluginValidity` with the arguments.
    virtual void signalUpdateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText) = 0;
    /// Whether the menu action starts enabled.
    virtual bool defaultVisibilityForPluggin();
    virtual bool hasPreferenceWidget();
    /// The plug-in's preference page, or null.
    virtual QWidget* getPreferenceWidget();

public slots:
    virtual void onSignalDatasetChanged(CHXSDataset* pDataset);
    virtual void onSignalSequenceChanged(CHXSSequenceDataset* pSequence);
    virtual void onSignalDatasetRemoved(CHXSDataset* pDataset);
    virtual void onSignalSequenceAdded(CHXSSequenceDataset* pSequence);
    virtual void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence);
    virtual void onSignalROIModified(QString strROIName);
    virtual void onSignalROIDeleted();
    virtual void onSignalupdateROIList();
    virtual void onAdvancedOptionChanged(bool bAdvanced);
    virtual void onSignalCopyToClipboard(QString strText);
    /// \a bPreview: the picture is for the print preview.
    virtual void onSignalGetPrintPixmap(bool bPreview);
    virtual void onSignalSaveToTessaly();
    /// Not virtual: a plug-in that wants the notification declares its own slot of this signature
    /// in its root class; the connection by signature then reaches the derived slot.
    void onSignalPlugin3DViewChanged(bool) {}
    virtual void onSignalUpdatePluginMenu(QString strPaletteName);

signals:
    void addWidgetToWorkspace(QWidget* pWidget);
    /// Load the file; the application fills the status before the emit returns.
    void signalLoadFile(QString strPath, bool bFlag, ESTATUS* pStatus, downloaded_save_data* pDownload = nullptr);
    void updateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText);
    void printPixmap(QPixmap oPixmap, bool bFlag);
    void databaseChanged();
    void printPreview(QPixmap& oPixmap, bool bFlag);
    void shootCopyToClipBoard(QString strText);
    void makeMeasurement(bool bFirst, bool bSecond);
};

Q_DECLARE_INTERFACE(CHXToolPluginBase, "com.Brennock.Helvix.CHXToolPluginBase/1.0")
