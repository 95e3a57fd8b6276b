#pragma once
/// \brief The planar spectral imaging plug-in's root object: a thin relay between the
/// application and the palette "Planar Spectral Imaging".
///
/// It creates the palette on the host's first request, forwards dataset, sequence and ROI
/// notifications to it, decides after each one whether the palette is shown for the active data
/// window (a suitable sequence on its "Sequence View" or "3D View" tab), and turns the palette's
/// unit, workspace and measurement requests into requests to the application.

#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QPointer>
#include <QStringList>

class CHXSSPIPalette;

class CHXSSPIPalettePlugin : public CHXToolPalettePluginBase
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxspi")
    Q_INTERFACES(CHXToolPalettePluginBase)

public:
    CHXSSPIPalettePlugin();
    ~CHXSSPIPalettePlugin() override;

    void init() override;
    QWidget* getPalette() override;
    QString getPaletteName() override { return QStringLiteral("Planar Spectral Imaging"); }
    int getPaletteLocation() override { return 5; }
    using CHXToolPalettePluginBase::signalCreateSequence;

    /// The validity rule of a view name: "Sequence View" or "3D View", in any case.
    static bool isSpectralView(const QString& strViewName);

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalDatasetRemoved(CHXSDataset* pDataset) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalROIModified(QString strROIName) override;
    void onSignalROIDeleted() override;
    void onSignalupdateROIList() override;
    void onSignalUpdatePluginPalette(QString strPaletteName) override;
    void onSignalUpdateValidity(QWidget* pWidget, bool bVisible) override;
    void onSignalAskToSaveResults() override;
    void onSignalLoadFile(QString strFilePath, bool bShow, ESTATUS* status, downloaded_save_data* pDownloadData = nullptr) override;
    void signalChangeSeqWndUnit(const QString& strSequenceID, EDISPLAYUNIT eUnit) override;
    virtual void signalCreateSequence(QStringList lstFolders, bool bFlag);
    void onSignalBinningChanged(bool bChanged) override;
    void onSignalUpdateSPUMTools(SSpecUnmixControls* pControls) override;
    void onSignalAddWidgetToWorkspace(QWidget* pWidget) override;
    void onSignalMakeMeasurement(bool bFirst, bool bSecond) override;
    void onSignalCopyToClipboard(QString strName) override;
    void onHideAllGraphWindows() override;
    void onAdvancedOptionChanged(bool bEnable) override;

private:
    QPointer<CHXSSPIPalette> m_pSPIPalette;
};
