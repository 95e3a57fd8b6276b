#pragma once
/// \brief The organ-atlas import tool plug-in: the File > Import item "Organ Atlas...", enabled
/// while a structured-light or CT sequence window is active, and the modal dialog it runs.

#include "hxcore/plugin/CHXMenuToolPlugin.h"

class CHXImportOrganAtlasPlugin : public CHXMenuToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxorganatlas")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXImportOrganAtlasPlugin();
    ~CHXImportOrganAtlasPlugin() override;

    void init() override;
    void show() override;
    bool createObject() override;

    /// Structured-light or CT.
    static bool qualifies(CHXSSequenceDataset* pSequence);

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void signalAddWidgetToWorkspace(QWidget* pWidget) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalUpdatePluginMenu(QString strPaletteName) override;

private:
    void setEnabledState(bool bEnabled);

};
