#pragma once
/// \brief Root object of the fluorescence tomography palette plug-in (`CHXSQTOMPalettePlugin`):
/// creates the "QTOM 3D Reconstruction" palette on first request, forwards the program's
/// notifications to it and reports after every dataset, sequence or tab change whether the
/// palette is usable: valid data and at least one solver, and not while the sequence window
/// shows its "Data Preview" tab.

#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QPointer>

class CHXSQTOMPalette;

class CHXSQTOMPalettePlugin : public CHXToolPalettePluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxqtom")
    Q_INTERFACES(CHXToolPalettePluginBase)

public:
    CHXSQTOMPalettePlugin();
    ~CHXSQTOMPalettePlugin() override;

    void init() override;
    QWidget* getPalette() override;
    QString getPaletteName() override { return QStringLiteral("QTOM 3D Reconstruction"); }
    int getPaletteLocation() override { return 11; }

    /// The validity rules, for the tests: after a dataset change, a sequence change of \a pSequence,
    /// a change to the tab \a strTab.
    bool validAfterDatasetChange() const;
    bool validAfterSequenceChange(CHXSSequenceDataset* pSequence) const;
    bool validAfterTabChange(const QString& strTab) const;

signals:
    void restoreWindowsToMain(bool bValue);

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalUpdatePluginPalette(QString strTab) override;
    void onSignalUpdateValidity(QWidget* pWidget, bool bValid) override;
    void onSignalSelectOrganDatabase(QString& strOrgan, QMutex& oMutex) override;
    void onSignalAddWidgetToWorkspace(QWidget* pWidget) override;
    void onSignalDatabaseChanged() override;
    void onSignal3DSceneChanged(QString strPaletteName) override;
    void onRestoreWindows(bool bValue) override;
    virtual void signal3DSceneChanged(QString strPaletteName);
    void onSequencePropertyChanged(CHXSSequenceDataset* pSequence);

private:
    QPointer<CHXSQTOMPalette> m_pPalette;
};
