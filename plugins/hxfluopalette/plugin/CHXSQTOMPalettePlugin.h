#pragma once
/// \brief Root object of the fluorescence tomography palette plug-in (`CHXSQTOMPalettePlugin`):
/// makes the "QTOM 3D Reconstruction" palette on first request; the notifications and validity rules are
/// the tomography palettes' common ones, and a sequence change leaves it usable unless the sequence window shows its "Data Preview" tab.

#include "tomopalette/CTomoPalettePluginBase.h"

class CHXSQTOMPalette;

class CHXSQTOMPalettePlugin : public CTomoPalettePluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxqtom")
    Q_INTERFACES(CHXToolPalettePluginBase)

public:
    CHXSQTOMPalettePlugin();
    ~CHXSQTOMPalettePlugin() override;

    QString getPaletteName() override { return QStringLiteral("QTOM 3D Reconstruction"); }
    int getPaletteLocation() override { return 11; }

public slots:
    /// The program asks every palette to save its results (before a file opens, a sequence is
    /// edited or the user logs out): the palette asks about an unsaved result, Cancel offered.
    void onSignalAskToSaveResults() override;
    /// The 3D view changed; with \a bClearResults the palette's shown result goes.
    void onSignal3DViewChanged(bool bClearResults) override;
    /// A quantification is applied to fluorescence results: the source is shown in its unit.
    void onSignalApplyQuantificationResult(RECONTYPE eType) override;

protected:
    CTomoPaletteBase* createPalette() override;
    QString paletteKind() const override { return QStringLiteral("QTOM"); }
    bool usableWithSequenceTab(const QString& strTab) const override;

private:
    CHXSQTOMPalette* palette() const;
};
