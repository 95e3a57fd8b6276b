#pragma once
/// \brief The image math tool plug-in: the Tools menu item "Image Math", one image math window
/// for a loaded sequence, and the hand-over of the window's load request to the host.

#include "hxcore/plugin/CHXMenuToolPlugin.h"

class CHXSImageMathWnd;

class CHXImageMathPlugin : public CHXMenuToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hximagemath")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXImageMathPlugin();
    ~CHXImageMathPlugin() override;

    bool createObject() override;

    bool createImageMathWnd();
    CHXSImageMathWnd* initImageMathWnd();
    CHXSImageMathWnd* getImageMathWnd() const;

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalDatasetRemoved(CHXSDataset* pDataset) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalROIModified(QString strROIName) override;
    void onSignalROIDeleted() override;
    void onSignalupdateROIList() override;
    void onSignalCopyToClipboard(QString strObjectName) override;
    void onSignalLoadImageMathResult(QString strPath, bool bFlag, ESTATUS* pStatus,
                                     downloaded_save_data* pDownloadData = nullptr);
};
