#pragma once
/// \brief The unmixing plug-in's root object: the adapter between the application and the
/// unmixing palette "Spectral Unmixing and Vyre".
///
/// It creates the palette on the host's first request, relays the application's notifications
/// (datasets, sequences, binning, clipboard, printing, saving, batch unmixing) to it, decides from
/// the palette's validity and the current tab of the sequence window whether the host shows the
/// palette, and relays the palette's requests (load a file, create a sequence, change a sequence
/// window's unit, print, enable the main windows) to the host. Its own
/// `signalLoadBrowseWindow(QList<QString>, QList<QString>)` hides the interface's signal of the
/// same name; the host's textual connection finds this one.

#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

class CHXSSpumVyrePalette;

class CHXSSpumVyrePalettePlugin : public CHXToolPalettePluginBase
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxspum")
    Q_INTERFACES(CHXToolPalettePluginBase)

public:
    CHXSSpumVyrePalettePlugin();
    ~CHXSSpumVyrePalettePlugin() override;

    void init() override;
    QWidget* getPalette() override;
    QString getPaletteName() override { return QStringLiteral("Spectral Unmixing and Vyre"); }
    int getPaletteLocation() override { return 6; }
    using CHXToolPalettePluginBase::signalCreateSequence;

signals:
    void signalLoadBrowseWindow(QList<QString> lstExcitation, QList<QString> lstEmission);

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
    void onSignalLoadFile(QString strFilePath, bool bShow, ESTATUS* status, downloaded_save_data* pstatus = nullptr) override;
    void signalChangeSeqWndUnit(const QString& strSequenceID, EDISPLAYUNIT eUnit) override;
    virtual void signalCreateSequence(QStringList lstFolders, bool bFlag);
    void onSignalBinningChanged(bool bChanged) override;
    void onSignalUpdateSPUMTools(SSpecUnmixControls* pControls) override;
    virtual void onSignalPrintPixmap(QPixmap pixmap);
    void onSignalCopyToClipboard(QString strText) override;
    void onSignalGetPrintPixmap(bool bPrintPreview) override;
    void onAdvancedOptionChanged(bool bVal) override;
    void onRestoreWindows(bool bValue) override;
    void onLoadUnmixDlg() override;
    void onSequencePropertyChanged(CHXSSequenceDataset* pSeqDataset);
    void onSignalLoadBrowseWindow();
    void onStartUnmixing();
    void onSignalDisableSpumBatchProcessing();

private:
    /// Emits the validity after a sequence change (the tab rule of five names).
    void emitSequenceValidity(CHXSSequenceDataset* pSequence);

    QPointer<CHXSSpumVyrePalette> m_pPalette;
};
