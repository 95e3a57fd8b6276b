#include "CHXSQTOMPalettePlugin.h"

#include "palette/CHXSQTOMPalette.h"

#include <QTabWidget>

CHXSQTOMPalettePlugin::CHXSQTOMPalettePlugin() = default;

CHXSQTOMPalettePlugin::~CHXSQTOMPalettePlugin() = default;

CTomoPaletteBase* CHXSQTOMPalettePlugin::createPalette()
{
    auto* pPalette = new CHXSQTOMPalette(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->QTOMTabWidget->setMaximumWidth(270);
    connect(pPalette, &CHXSQTOMPalette::addToWorkspace, this, &CHXSQTOMPalettePlugin::onSignalAddWidgetToWorkspace);
    connect(pPalette, &CHXSQTOMPalette::restoreWindows, this, &CHXSQTOMPalettePlugin::onRestoreWindows);
    return pPalette;
}

bool CHXSQTOMPalettePlugin::usableWithSequenceTab(const QString& strTab) const
{
    // Unlike the luminescence palette, which needs one of its three tabs, the fluorescence palette
    // stays usable after a sequence change on every tab but the data preview.
    return strTab.toLower() != QLatin1String("data preview");
}
