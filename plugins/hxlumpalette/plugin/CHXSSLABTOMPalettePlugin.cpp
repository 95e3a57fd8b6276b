#include "CHXSSLABTOMPalettePlugin.h"

#include "palette/CHXSSLABTOMPalette.h"

#include <QTabWidget>

CHXSSLABTOMPalettePlugin::CHXSSLABTOMPalettePlugin()
{
    // The luminescence palette is made once per `init`: once deleted (by the tool palette that
    // held it) it is gone.
    m_bRecreateDeletedPalette = false;
}

CHXSSLABTOMPalettePlugin::~CHXSSLABTOMPalettePlugin() = default;

CHXSSLABTOMPalette* CHXSSLABTOMPalettePlugin::palette() const
{
    return static_cast<CHXSSLABTOMPalette*>(m_pPalette.data());
}

CTomoPaletteBase* CHXSSLABTOMPalettePlugin::createPalette()
{
    auto* pPalette = new CHXSSLABTOMPalette(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->SLABTOMTabWidget->setMaximumWidth(270);
    connect(pPalette, &CHXSSLABTOMPalette::addToWorkspace, this, &CHXSSLABTOMPalettePlugin::onSignalAddWidgetToWorkspace);
    connect(pPalette, &CHXSSLABTOMPalette::restoreWindows, this, &CHXSSLABTOMPalettePlugin::onRestoreWindows);
    // The batch run opens its sequences through the program.
    connect(pPalette, &CHXSSLABTOMPalette::signalBTOMLoadFile, this, &CHXSSLABTOMPalettePlugin::onSignalLoadSequence);
    return pPalette;
}

bool CHXSSLABTOMPalettePlugin::usableWithSequenceTab(const QString& strTab) const
{
    return validAfterTabChange(strTab);
}

void CHXSSLABTOMPalettePlugin::onSignalAskToSaveResults()
{
    if (m_pPalette)
        palette()->askToSaveExistingResults(true);
}

void CHXSSLABTOMPalettePlugin::onSignal3DViewChanged(bool bClearResults)
{
    if (m_pPalette && bClearResults)
        palette()->clear_BTOM_AnalysisResults();
}

void CHXSSLABTOMPalettePlugin::onSignalApplyQuantificationResult(RECONTYPE eType)
{
    if (m_pPalette && eType == BTOM)
        palette()->setDisplay(false);
}

void CHXSSLABTOMPalettePlugin::onSignalLoadSequence(QString strPath, bool bShow, ESTATUS* pStatus,
                                                    downloaded_save_data* /*pDownload*/)
{
    // The program opens the folder itself: no download record goes with it.
    emit signalLoadFile(strPath, bShow, pStatus, nullptr);
}

void CHXSSLABTOMPalettePlugin::onSequencePropertyChanged(CHXSSequenceDataset* pSequence)
{
    if (m_pPalette)
        palette()->updatePaletteValidity();
    CTomoPalettePluginBase::onSequencePropertyChanged(pSequence);
}
