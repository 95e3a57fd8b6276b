#pragma once
/// \brief The image overlay tool plug-in: the Tools menu item "Image Overlay", one overlay window
/// for the sequence of the active data window, and the host's copy request for that window.

#include "hxcore/plugin/CHXMenuToolPlugin.h"

class CHXSSeqOverlayImageWnd;

class CHXSeqOverlayPlugin : public CHXMenuToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hximageoverlay")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXSeqOverlayPlugin();
    ~CHXSeqOverlayPlugin() override;

    bool createObject() override;

    bool createSeqOverlayWnd();
    CHXSSeqOverlayImageWnd* initSeqOverlayWnd();
    CHXSSeqOverlayImageWnd* getSeqOverlayWnd() const;

public slots:
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalDatasetRemoved(CHXSDataset* pDataset) override;
    void signalAddWidgetToWorkspace(QWidget* pWidget) override;
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalCopyToClipboard(QString strObjectName) override;

private:
    void updateValidity(bool bValid);
};
