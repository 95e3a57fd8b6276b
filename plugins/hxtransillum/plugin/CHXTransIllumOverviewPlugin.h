#pragma once
/// \brief The trans-illumination overview tool plug-in: the Tools item "Transillumination
/// Overview", shown only for a trans-illumination sequence, and the builder it runs.

#include "hxcore/plugin/CHXMenuToolPlugin.h"

#include <QPointer>

class CHXTransIllumOverview;

class CHXTransIllumOverviewPlugin : public CHXMenuToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxtransoverview")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXTransIllumOverviewPlugin();
    ~CHXTransIllumOverviewPlugin() override;

    void init() override;
    void show() override;
    bool createObject() override;

    /// Whether the item is offered for \a pSequence.
    static bool qualifies(CHXSSequenceDataset* pSequence);
    CHXTransIllumOverview* builder() const;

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

protected slots:
    void onSignalLoadTransIllumOverviewResult(QString strPath, bool bShow, ESTATUS* pStatus,
                                              downloaded_save_data* pDownloadData = nullptr);

private:
    /// Hides the item, and shows it again when \a pSequence qualifies.
    void updateMenuVisibility(CHXSSequenceDataset* pSequence);

    QPointer<CHXTransIllumOverview> m_pBuilder;
};
