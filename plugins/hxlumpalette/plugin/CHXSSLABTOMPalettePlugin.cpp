#include "CHXSSLABTOMPalettePlugin.h"

#include "palette/CHXSSLABTOMPalette.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"

#include <QTabWidget>

CHXSSLABTOMPalettePlugin::CHXSSLABTOMPalettePlugin() = default;

CHXSSLABTOMPalettePlugin::~CHXSSLABTOMPalettePlugin()
{
    delete m_pPalette.data();
}

void CHXSSLABTOMPalettePlugin::init()
{
    m_pPalette.clear();
}

QWidget* CHXSSLABTOMPalettePlugin::getPalette()
{
    if (m_pPalette)
        return m_pPalette.data();
    m_pPalette = new CHXSSLABTOMPalette(nullptr, nullptr, false, Qt::WindowFlags());
    m_pPalette->SLABTOMTabWidget->setMaximumWidth(270);
    connect(m_pPalette.data(), &CHXSBasePalette::ask3DPletteLoadOrgan, this, &CHXSSLABTOMPalettePlugin::onSignalSelectOrganDatabase);
    connect(m_pPalette.data(), &CHXSBasePalette::_Signal3DSceneChanged, this, &CHXSSLABTOMPalettePlugin::signal3DSceneChanged);
    connect(m_pPalette.data(), &CHXSSLABTOMPalette::addToWorkspace, this, &CHXSSLABTOMPalettePlugin::onSignalAddWidgetToWorkspace);
    connect(m_pPalette.data(), &CHXSSLABTOMPalette::restoreWindows, this, &CHXSSLABTOMPalettePlugin::onRestoreWindows);
    return m_pPalette.data();
}

bool CHXSSLABTOMPalettePlugin::validAfterDatasetChange() const
{
    return m_pPalette && m_pPalette->m_bValidData && !m_pPalette->solverTable().isEmpty();
}

bool CHXSSLABTOMPalettePlugin::validAfterSequenceChange(CHXSSequenceDataset* pSequence) const
{
    if (!validAfterDatasetChange() || !pSequence)
        return validAfterDatasetChange();
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (!pWindow)
        return true;
    return validAfterTabChange(pWindow->getCurrentTabName());
}

bool CHXSSLABTOMPalettePlugin::validAfterTabChange(const QString& strTab) const
{
    for (const char* pszTab : {"Sequence View", "3D View", "Data Preview"})
        if (strTab.compare(QLatin1String(pszTab), Qt::CaseInsensitive) == 0)
            return validAfterDatasetChange();
    return false;
}

void CHXSSLABTOMPalettePlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    if (!m_pPalette)
        return;
    m_pPalette->onDatasetChanged(pDataset);
    onSignalUpdateValidity(m_pPalette.data(), validAfterDatasetChange());
}

void CHXSSLABTOMPalettePlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (!m_pPalette)
        return;
    m_pPalette->onSequenceChanged(pSequence);
    onSignalUpdateValidity(m_pPalette.data(), validAfterSequenceChange(pSequence));
}

void CHXSSLABTOMPalettePlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (pSequence)
        connect(pSequence, &CHXSSequenceDataset::sequencePropertyChanged, this, &CHXSSLABTOMPalettePlugin::onSequencePropertyChanged);
    if (m_pPalette)
        m_pPalette->onSequenceAdded(pSequence);
}

void CHXSSLABTOMPalettePlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (m_pPalette)
        m_pPalette->onSequenceRemoved(pSequence);
}

void CHXSSLABTOMPalettePlugin::onSequencePropertyChanged(CHXSSequenceDataset* pSequence)
{
    if (m_pPalette)
        onSignalUpdateValidity(m_pPalette.data(), validAfterSequenceChange(pSequence));
}

void CHXSSLABTOMPalettePlugin::onSignalUpdatePluginPalette(QString strTab)
{
    const bool bValid = validAfterTabChange(strTab);
    if (!m_pPalette && bValid)
        return;
    onSignalUpdateValidity(m_pPalette.data(), bValid);
}

void CHXSSLABTOMPalettePlugin::onSignalUpdateValidity(QWidget* pWidget, bool bValid)
{
    emit updatePluginValidity(pWidget, bValid);
}

void CHXSSLABTOMPalettePlugin::onSignalSelectOrganDatabase(QString& strOrgan, QMutex& oMutex)
{
    emit ask3DPletteLoadOrgan(strOrgan, oMutex);
}

void CHXSSLABTOMPalettePlugin::onSignalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHXSSLABTOMPalettePlugin::onSignalDatabaseChanged()
{
    if (m_pPalette && m_pPalette->m_bValidData && !m_pPalette->solverTable().isEmpty())
        m_pPalette->onDatabaseChanged();
}

void CHXSSLABTOMPalettePlugin::onSignal3DSceneChanged(QString strPaletteName)
{
    if (!m_pPalette || strPaletteName.compare(QLatin1String("BTOM"), Qt::CaseInsensitive) == 0)
        return;
    // Another palette changed the scene: this palette's shown results no longer match it.
    m_pPalette->m_pPhotonDensityMapsBtn->setEnabled(false);
    m_pPalette->m_pSaveResultsBtn->setEnabled(false);
}

void CHXSSLABTOMPalettePlugin::onRestoreWindows(bool bValue)
{
    emit restoreWindowsToMain(bValue);
}

void CHXSSLABTOMPalettePlugin::signal3DSceneChanged(QString strPaletteName)
{
    emit shoot3DSceneChanged(strPaletteName);
    emit signalToolPalettePluginStatusModified(HXS_TPSTATUS_3DSOURCES_ADDED);
}
