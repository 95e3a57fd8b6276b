#pragma once
/// \brief Root object of the luminescence tomography palette plug-in (`CHXSSLABTOMPalettePlugin`):
/// creates the "BTOM 3D Reconstruction" palette on first request, forwards the program's
/// notifications to it and reports after every dataset, sequence or tab change whether the
/// palette is usable: valid data and at least one solver, and a sequence window (when there is
/// one) showing its "Sequence View", "3D View" or "Data Preview" tab.

#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QPointer>

class CHXSSLABTOMPalette;

class CHXSSLABTOMPalettePlugin : public CHXToolPalettePluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxbtom")
    Q_INTERFACES(CHXToolPalettePluginBase)

public:
    CHXSSLABTOMPalettePlugin();
    ~CHXSSLABTOMPalettePlugin() override;

    void init() override;
    QWidget* getPalette() override;
    QString getPaletteName() override { return QStringLiteral("BTOM 3D Reconstruction"); }
    int getPaletteLocation() override { return 12; }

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
    QPointer<CHXSSLABTOMPalette> m_pPalette;
};
