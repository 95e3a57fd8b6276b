#pragma once
/// \brief The well-plate quantification tool plug-in: the Tools menu item "Well Plate
/// Quantification", one well-plate window for the data of the active data window, the host's
/// removal and copy notifications for that window, and the archive's change signal relayed to
/// the host.

#include "hxcore/plugin/CHXMenuToolPlugin.h"

class CHXSWellPlateQuantWnd;

class CHXWellPlateQuantPlugin : public CHXMenuToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxwellplatequant")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXWellPlateQuantPlugin();
    ~CHXWellPlateQuantPlugin() override;

    bool createObject() override;

    bool createWellPlateQuantWnd();
    CHXSWellPlateQuantWnd* initWellPlateQuantWnd();
    CHXSWellPlateQuantWnd* getWellPlateQuantWnd() const;
    void setWellPlateQuantWnd(CHXSWellPlateQuantWnd* pWindow);

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalDatasetRemoved(CHXSDataset* pDataset) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalROIModified(QString strROIName) override;
    void onSignalROIDeleted() override;
    void onSignalupdateROIList() override;
    void signalAddWidgetToWorkspace(QWidget* pWidget) override;
    virtual void signalDatabaseChanged();
    void onSignalCopyToClipboard(QString strObjectName) override;
};
