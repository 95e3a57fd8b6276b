#include "CHXSSLABTOMPalettePlugin.h"

#include "palette/CHXSSLABTOMPalette.h"

#include <QTabWidget>

CHXSSLABTOMPalettePlugin::CHXSSLABTOMPalettePlugin() = default;

CHXSSLABTOMPalettePlugin::~CHXSSLABTOMPalettePlugin() = default;

CHXSSLABTOMPalette* CHXSSLABTOMPalettePlugin::palette() const
{
    return static_cast<CHXSSLABTOMPalette*>(m_pPalette.data());
}

CHXSBasePalette* CHXSSLABTOMPalettePlugin::createPalette()
{
    auto* pPalette = new CHXSSLABTOMPalette(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->SLABTOMTabWidget->setMaximumWidth(270);
    connect(pPalette, &CHXSSLABTOMPalette::addToWorkspace, this, &CHXSSLABTOMPalettePlugin::onSignalAddWidgetToWorkspace);
    connect(pPalette, &CHXSSLABTOMPalette::restoreWindows, this, &CHXSSLABTOMPalettePlugin::onRestoreWindows);
    // The batch run opens its sequences through the program.
    connect(pPalette, &CHXSSLABTOMPalette::signalBTOMLoadFile, this, &CHXSSLABTOMPalettePlugin::signalLoadFile);
    return pPalette;
}

bool CHXSSLABTOMPalettePlugin::paletteUsable() const
{
    return palette()->m_bValidData && !palette()->solverTable().isEmpty();
}

bool CHXSSLABTOMPalettePlugin::usableWithSequenceTab(const QString& strTab) const
{
    return validAfterTabChange(strTab);
}

void CHXSSLABTOMPalettePlugin::paletteDatabaseChanged()
{
    palette()->onDatabaseChanged();
}

void CHXSSLABTOMPalettePlugin::paletteSceneReplaced()
{
    palette()->m_pPhotonDensityMapsBtn->setEnabled(false);
    palette()->m_pSaveResultsBtn->setEnabled(false);
}

void CHXSSLABTOMPalettePlugin::paletteCopyToClipboard(const QString& strTab)
{
    palette()->CopyToClipboard(strTab);
}

QPixmap CHXSSLABTOMPalettePlugin::palettePrintPixmap()
{
    return palette()->getPrintPreviewPixmap();
}
