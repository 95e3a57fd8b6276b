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

protected:
    CTomoPaletteBase* createPalette() override;
    QString paletteKind() const override { return QStringLiteral("QTOM"); }
    bool usableWithSequenceTab(const QString& strTab) const override;
};
