#include "CHXSQTOMPalettePlugin.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"

#include <QTabWidget>

CHXSQTOMPalettePlugin::CHXSQTOMPalettePlugin() = default;

CHXSQTOMPalettePlugin::~CHXSQTOMPalettePlugin()
{
    delete m_pPalette.data();
}

void CHXSQTOMPalettePlugin::init()
{
    m_pPalette.clear();
}

QWidget* CHXSQTOMPalettePlugin::getPalette()
{
    if (m_pPalette)
        return m_pPalette.data();
    m_pPalette = new CHXSQTOMPalette(nullptr, nullptr, false, Qt::WindowFlags());
    m_pPalette->QTOMTabWidget->setMaximumWidth(270);
    connect(m_pPalette.data(), &CHXSBasePalette::ask3DPletteLoadOrgan, this, &CHXSQTOMPalettePlugin::onSignalSelectOrganDatabase);
    connect(m_pPalette.data(), &CHXSBasePalette::_Signal3DSceneChanged, this, &CHXSQTOMPalettePlugin::signal3DSceneChanged);
    connect(m_pPalette.data(), &CHXSQTOMPalette::addToWorkspace, this, &CHXSQTOMPalettePlugin::onSignalAddWidgetToWorkspace);
    connect(m_pPalette.data(), &CHXSQTOMPalette::restoreWindows, this, &CHXSQTOMPalettePlugin::onRestoreWindows);
    return m_pPalette.data();
}

bool CHXSQTOMPalettePlugin::validAfterDatasetChange() const
{
    return m_pPalette && m_pPalette->m_bValidData && !m_pPalette->solverTable().isEmpty();
}

bool CHXSQTOMPalettePlugin::validAfterSequenceChange(CHXSSequenceDataset* pSequence) const
{
    if (!validAfterDatasetChange() || !pSequence)
        return validAfterDatasetChange();
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (!pWindow)
        return true;
    return pWindow->getCurrentTabName().toLower() != QLatin1String("data preview");
}

bool CHXSQTOMPalettePlugin::validAfterTabChange(const QString& strTab) const
{
    for (const char* pszTab : {"Sequence View", "3D View", "Data Preview"})
        if (strTab.compare(QLatin1String(pszTab), Qt::CaseInsensitive) == 0)
            return validAfterDatasetChange();
    return false;
}

void CHXSQTOMPalettePlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    if (!m_pPalette)
        return;
    m_pPalette->onDatasetChanged(pDataset);
    onSignalUpdateValidity(m_pPalette.data(), validAfterDatasetChange());
}

void CHXSQTOMPalettePlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (!m_pPalette)
        return;
    m_pPalette->onSequenceChanged(pSequence);
    onSignalUpdateValidity(m_pPalette.data(), validAfterSequenceChange(pSequence));
}

void CHXSQTOMPalettePlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (pSequence)
        connect(pSequence, &CHXSSequenceDataset::sequencePropertyChanged, this, &CHXSQTOMPalettePlugin::onSequencePropertyChanged);
    if (m_pPalette)
        m_pPalette->onSequenceAdded(pSequence);
}

void CHXSQTOMPalettePlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (m_pPalette)
        m_pPalette->onSequenceRemoved(pSequence);
}

void CHXSQTOMPalettePlugin::onSequencePropertyChanged(CHXSSequenceDataset* pSequence)
{
    if (m_pPalette)
        onSignalUpdateValidity(m_pPalette.data(), validAfterSequenceChange(pSequence));
}

void CHXSQTOMPalettePlugin::onSignalUpdatePluginPalette(QString strTab)
{
    const bool bValid = validAfterTabChange(strTab);
    if (!m_pPalette && bValid)
        return;
    onSignalUpdateValidity(m_pPalette.data(), bValid);
}

void CHXSQTOMPalettePlugin::onSignalUpdateValidity(QWidget* pWidget, bool bValid)
{
    emit updatePluginValidity(pWidget, bValid);
}

void CHXSQTOMPalettePlugin::onSignalSelectOrganDatabase(QString& strOrgan, QMutex& oMutex)
{
    emit ask3DPletteLoadOrgan(strOrgan, oMutex);
}

void CHXSQTOMPalettePlugin::onSignalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHXSQTOMPalettePlugin::onSignalDatabaseChanged()
{
    if (m_pPalette && m_pPalette->m_bValidData && !m_pPalette->solverTable().isEmpty())
        m_pPalette->onDatabaseChanged();
}

void CHXSQTOMPalettePlugin::onSignal3DSceneChanged(QString strPaletteName)
{
    if (!m_pPalette || strPaletteName.compare(QLatin1String("QTOM"), Qt::CaseInsensitive) == 0)
        return;
    // Another palette changed the scene: this palette's shown results no longer match it.
    m_pPalette->m_pPhotonDensityMapsBtn->setEnabled(false);
    m_pPalette->m_pSaveResultsBtn->setEnabled(false);
}

void CHXSQTOMPalettePlugin::onRestoreWindows(bool bValue)
{
    emit restoreWindowsToMain(bValue);
}

void CHXSQTOMPalettePlugin::signal3DSceneChanged(QString strPaletteName)
{
    emit shoot3DSceneChanged(strPaletteName);
    emit signalToolPalettePluginStatusModified(HXS_TPSTATUS_3DSOURCES_ADDED);
}
