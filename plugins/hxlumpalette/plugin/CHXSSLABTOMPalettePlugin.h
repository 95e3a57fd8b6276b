#pragma once
/// \brief Root object of the luminescence tomography palette plug-in (`CHXSSLABTOMPalettePlugin`):
/// makes the "BTOM 3D Reconstruction" palette on first request; the notifications and validity rules are
/// the tomography palettes' common ones, and after a sequence change the sequence window (when there is one) must show its "Sequence View",
/// "3D View" or "Data Preview" tab.

#include "tomopalette/CTomoPalettePluginBase.h"

class CHXSSLABTOMPalette;

class CHXSSLABTOMPalettePlugin : public CTomoPalettePluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxbtom")
    Q_INTERFACES(CHXToolPalettePluginBase)

public:
    CHXSSLABTOMPalettePlugin();
    ~CHXSSLABTOMPalettePlugin() override;

    QString getPaletteName() override { return QStringLiteral("BTOM 3D Reconstruction"); }
    int getPaletteLocation() override { return 12; }

public slots:
    /// The program asks every palette to save its results (before windows close, at logout):
    /// the palette asks about an unsaved result, Cancel offered.
    void onSignalAskToSaveResults() override;
    /// The 3D view changed; with \a bClearResults the palette's shown result goes.
    void onSignal3DViewChanged(bool bClearResults) override;
    /// A calibration is to be applied to luminescence results: the sources are shown in its unit.
    void onSignalApplyQuantificationResult(RECONTYPE eType) override;
    /// The batch run opens a sequence through the program, with its show flag and status.
    virtual void onSignalLoadSequence(QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data* pDownload);
    /// The palette checks the sequence again before the validity is reported.
    void onSequencePropertyChanged(CHXSSequenceDataset* pSequence) override;

protected:
    CTomoPaletteBase* createPalette() override;
    QString paletteKind() const override { return QStringLiteral("BTOM"); }
    bool usableWithSequenceTab(const QString& strTab) const override;

private:
    CHXSSLABTOMPalette* palette() const;
};
