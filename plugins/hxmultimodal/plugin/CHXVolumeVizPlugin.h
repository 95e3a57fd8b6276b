#pragma once
/// \brief The multimodality plug-in's root object: the relay between the application and the
/// palette "3D Multi-Modality Tools", and the owner of the volume import dialog opened by
/// File > "Browse 3D Volumetric data...".

#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QPointer>
#include <QStringList>

class C3DMMImportDialog;
class CHXVolumeVizPalette;
class QAction;

class CHXVolumeVizPlugin : public CHXToolPalettePluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxvolumeviz")
    Q_INTERFACES(CHXToolPalettePluginBase)

public:
    CHXVolumeVizPlugin();
    ~CHXVolumeVizPlugin() override;

    void init() override {}
    QWidget* getPalette() override;
    QString getPaletteName() override { return QStringLiteral("3D Multi-Modality Tools"); }
    int getPaletteLocation() override { return 8; }
    void executePlugin() override;
    bool hasMenuBasedAction() override { return true; }
    int pluginMenu() override { return 1; }
    QAction* pluginAction() override;
    QIcon pluginIcon() override;
    QString PluginMenuItem() override { return QStringLiteral("Browse 3D Volumetric data..."); }
    QString MenuItemBefore() override { return QStringLiteral("Save"); }

    C3DMMImportDialog* importDialog() const;
    /// The longest wait for a new 3D-scene sequence to appear, in milliseconds.
    static constexpr int kNewSequenceWaitMs = 10000;

signals:
    void signaLoadSelectedFileList(QStringList lstFiles, int nMin, int nMax);

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalDatasetRemoved(CHXSDataset* pDataset) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalUpdatePluginPalette(QString strPaletteName) override;
    void onSignalUpdateValidity(QWidget* pWidget, bool bVisible) override;
    void onSignalLoadFile(QString strFilePath, bool bShow, ESTATUS* pStatus,
                          downloaded_save_data* pDownloadData = nullptr) override;
    void onSignalAddWidgetToWorkspace(QWidget* pWidget) override;
    void onDatasetSavedSignal() override;
    void loadSelectedFileList(QStringList strFileList, int nMin, int nMax);
    void onLoadButtonClicked();
    void onSignal3DViewChanged(bool bClearAnalysisResults) override;
    void onSignalTransformObjectChanged(QString strTransformObject) override;
    void onLoadResultsSignal(QString strFirst, QString strSecond) override;
    void onSequencePropertyChanged(CHXSSequenceDataset* pSeqDataset);
    void onSignaldicomLoadingFailed();
    void onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER eStatusModifier) override;

private:
    /// The palette's validity narrowed to a volume tab of \a pSequence's window.
    bool sequenceValidity(CHXSSequenceDataset* pSequence) const;
    /// The sequence the import dialog's volume goes to, creating a new 3D-scene sequence when the
    /// active window has none that fits; null when none could be had.
    CHXSSequenceDataset* targetSequence();

    QAction* m_pPluginAction = nullptr;
    QPointer<C3DMMImportDialog> m_pImportDialog;
    QPointer<CHXVolumeVizPalette> m_pPalette;
};
