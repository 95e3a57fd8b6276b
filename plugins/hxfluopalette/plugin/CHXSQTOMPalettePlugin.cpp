#include "CHXSQTOMPalettePlugin.h"

#include "palette/CHXSQTOMPalette.h"

#include <QTabWidget>

CHXSQTOMPalettePlugin::CHXSQTOMPalettePlugin() = default;

CHXSQTOMPalettePlugin::~CHXSQTOMPalettePlugin() = default;

CHXSQTOMPalette* CHXSQTOMPalettePlugin::palette() const
{
    return static_cast<CHXSQTOMPalette*>(m_pPalette.data());
}

CHXSBasePalette* CHXSQTOMPalettePlugin::createPalette()
{
    auto* pPalette = new CHXSQTOMPalette(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->QTOMTabWidget->setMaximumWidth(270);
    connect(pPalette, &CHXSQTOMPalette::addToWorkspace, this, &CHXSQTOMPalettePlugin::onSignalAddWidgetToWorkspace);
    connect(pPalette, &CHXSQTOMPalette::restoreWindows, this, &CHXSQTOMPalettePlugin::onRestoreWindows);
    return pPalette;
}

bool CHXSQTOMPalettePlugin::paletteUsable() const
{
    return palette()->m_bValidData && !palette()->solverTable().isEmpty();
}

bool CHXSQTOMPalettePlugin::usableWithSequenceTab(const QString& strTab) const
{
    return strTab.toLower() != QLatin1String("data preview");
}

void CHXSQTOMPalettePlugin::paletteDatabaseChanged()
{
    palette()->onDatabaseChanged();
}

void CHXSQTOMPalettePlugin::paletteSceneReplaced()
{
    // Another palette's result now fills the scene: an unsaved result of this one is offered for
    // saving first, then its map and save buttons go.
    palette()->askToSaveExistingResults(false);
    palette()->disableResultsTab(true);
}

void CHXSQTOMPalettePlugin::onAdvancedOptionChanged(bool bAdvanced)
{
    if (m_pPalette)
        palette()->advanced_mode_options(bAdvanced);
}

void CHXSQTOMPalettePlugin::paletteCopyToClipboard(const QString& strTab)
{
    palette()->CopyToClipboard(strTab);
}

QPixmap CHXSQTOMPalettePlugin::palettePrintPixmap()
{
    return palette()->getPrintPreviewPixmap();
}
