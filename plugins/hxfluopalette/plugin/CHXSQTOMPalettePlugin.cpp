/*
 * Builds the fluorescence palette, connects its two signals to this plug-in, and passes the
 * program's notifications on to it. Each of the three notification slots first checks m_pPalette,
 * so a notification that comes before the palette exists does nothing.
 */
#include "CHXSQTOMPalettePlugin.h"

#include "palette/CHXSQTOMPalette.h"

#include <QTabWidget>

CHXSQTOMPalettePlugin::CHXSQTOMPalettePlugin() = default;

CHXSQTOMPalettePlugin::~CHXSQTOMPalettePlugin() = default;

CHXSQTOMPalette* CHXSQTOMPalettePlugin::palette() const
{
    // The cast relies on createPalette making a CHXSQTOMPalette; another type returned there would
    // break every call made through this pointer.
    return static_cast<CHXSQTOMPalette*>(m_pPalette.data());
}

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

void CHXSQTOMPalettePlugin::onSignalAskToSaveResults()
{
    if (m_pPalette)
        palette()->askToSaveExistingResults(true);
}

void CHXSQTOMPalettePlugin::onSignal3DViewChanged(bool bClearResults)
{
    if (m_pPalette && bClearResults)
        palette()->clearQTOM_AnalysisResults();
}

void CHXSQTOMPalettePlugin::onSignalApplyQuantificationResult(RECONTYPE eType)
{
    // Results of another reconstruction type leave this palette's display unchanged.
    if (m_pPalette && eType == QTOM)
        palette()->setDisplay(false);
}
