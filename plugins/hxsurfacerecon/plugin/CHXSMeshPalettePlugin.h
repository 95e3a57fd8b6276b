#pragma once
/// \brief The root object of the surface topography plug-in (`CHXSMeshPalettePlugin`): creates
/// the "Surface Topography" palette, relays the application's notifications to it and decides,
/// from the palette's sequence validity and the sequence window's current tab, whether the host
/// shows it.

#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QPointer>

class CHXSMeshTPalette;

class CHXSMeshPalettePlugin : public CHXToolPalettePluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxsurface")
    Q_INTERFACES(CHXToolPalettePluginBase)

public:
    CHXSMeshPalettePlugin();
    ~CHXSMeshPalettePlugin() override;

    void init() override;
    QWidget* getPalette() override;
    QString getPaletteName() override;
    int getPaletteLocation() override;

signals:
    void updateValidity(QWidget*, bool);

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalDatasetRemoved(CHXSDataset* pDataset) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalUpdatePluginPalette(QString strPaletteName) override;
    void onSignalUpdateValidity(QWidget* pWidget, bool bVisible) override;
    void onSignalAskToSaveResults() override;
    virtual void signal3DSceneChanged(QString strPaletteName);
    void onSignal3DSceneChanged(QString strPaletteName) override;
    void onSignal3DViewChanged(bool bChanged) override;
    void onLoadResultsSignal(QString strResultsFileName, QString strResultsName) override;
    void onSignalDisplay3DSource();
    void onSequencePropertyChanged(CHXSSequenceDataset* pSeqDataset);

private:
    void reportForSequence(CHXSSequenceDataset* pSequence);

    QPointer<CHXSMeshTPalette> m_pPalette;
};
