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

protected:
    CHXSBasePalette* createPalette() override;
    QString paletteKind() const override { return QStringLiteral("BTOM"); }
    bool paletteUsable() const override;
    bool usableWithSequenceTab(const QString& strTab) const override;
    void paletteDatabaseChanged() override;
    void paletteSceneReplaced() override;
    void paletteCopyToClipboard(const QString& strTab) override;
    QPixmap palettePrintPixmap() override;

private:
    CHXSSLABTOMPalette* palette() const;
};
