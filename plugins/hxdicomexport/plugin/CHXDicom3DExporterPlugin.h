#pragma once
/// \brief The 3D scene DICOM export tool plug-in: the File > Export item "3D Scene as DICOM",
/// shown while a structured-light or CT sequence with a valid surface is current, and the export
/// dialog it opens for the active window's sequence.

#include "hxcore/plugin/CHXMenuToolPlugin.h"

#include <QPointer>

class CHX3DDicomExporterDialog;

class CHXDicom3DExporterPlugin : public CHXMenuToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxdcmexporter")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXDicom3DExporterPlugin();
    ~CHXDicom3DExporterPlugin() override;

    void show() override;
    bool createObject() override;

    CHX3DDicomExporterDialog* get3DDicomExporterWnd() const;
    CHX3DDicomExporterDialog* init3DDicomExporterWnd();
    bool initializeDICOMExporterWnd();

    /// Whether the item is offered for \a pSequence: structured-light or CT with a valid surface.
    static bool qualifies(CHXSSequenceDataset* pSequence);

public slots:
    void signalAddWidgetToWorkspace(QWidget* pWidget) override;
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onAdvancedOptionChanged(bool bEnable) override;
    void onSignalUpdatePluginMenu(QString strTabName) override;
    virtual void onSignalPlugin3DViewChanged(bool bClearAnalysisResults);

private:
    /// Hides the item, and shows it again when \a bShow.
    void setMenuVisible(bool bShow);
    /// The active window's sequence (a sequence window's own, an image window's dataset's).
    static CHXSSequenceDataset* activeSequence();

};
