#pragma once
/// \brief The key-frame animation tool plug-in: the Tools menu item "3D Animation", enabled
/// while the active sequence window shows its "3D View", and the one animation dialog it opens.

#include "hxcore/plugin/CHXMenuToolPlugin.h"

#include <QPointer>

class CHX3DAnimationDlg;

class CHX3DAnimationPlugin : public CHXMenuToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hx3danimation")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHX3DAnimationPlugin();
    ~CHX3DAnimationPlugin() override;

    void show() override;
    bool createObject() override;

    bool createAnimationDlg();
    CHX3DAnimationDlg* getAnimationDlg() const;

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalDatasetRemoved(CHXSDataset* pDataset) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalROIModified(QString strROIName) override;
    void onSignalROIDeleted() override;
    void onSignalupdateROIList() override;
    void signalAddWidgetToWorkspace(QWidget* pWidget) override;
    virtual void onSignalUpdatePluginPalette(QString strTabName);
    virtual void onSignalPlugin3DViewChanged(bool bChanged);

private:
    void updateValidity(bool bValid);
    /// Hides the dialog when it is shown or minimised.
    bool hideOpenDialog();
};
