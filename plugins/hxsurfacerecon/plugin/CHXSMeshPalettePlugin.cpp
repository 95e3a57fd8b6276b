/*
 * Relays the host's dataset, sequence and 3D scene notifications to one palette widget and tells
 * the host when to show it. The widget is built on the first getPalette call; until then the
 * relaying slots skip their palette calls. Visibility starts from the palette's m_bSequenceValid,
 * which some paths combine with a tab name, and goes out through updatePluginValidity. Signals of
 * the palette travel the other way and are emitted again for the host.
 */
#include "plugin/CHXSMeshPalettePlugin.h"

#include "palette/CHXSMeshTPalette.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include <QSemaphore>

namespace {

// Taken by the plug-in around its reaction to scene changes of other palettes.
QSemaphore g_oPluginAskSaveSem(5);

bool isShownTab(const QString& strTab)
{
    return strTab.compare(QStringLiteral("Sequence View"), Qt::CaseInsensitive) == 0
           || strTab.compare(QStringLiteral("3D View"), Qt::CaseInsensitive) == 0;
}

} // namespace

CHXSMeshPalettePlugin::CHXSMeshPalettePlugin() = default;

CHXSMeshPalettePlugin::~CHXSMeshPalettePlugin()
{
    // A QPointer turns null when its widget is destroyed elsewhere, for instance by a Qt parent,
    // so the delete then does nothing instead of freeing the widget twice.
    delete m_pPalette.data();
}

void CHXSMeshPalettePlugin::init()
{
    m_pPalette = nullptr;
}

QWidget* CHXSMeshPalettePlugin::getPalette()
{
    // Later calls return the same widget, so the connections below are made once per widget and no
    // signal arrives twice.
    if (m_pPalette)
        return m_pPalette;
    m_pPalette = new CHXSMeshTPalette(nullptr, nullptr, Qt::WindowFlags());
    m_pPalette->setMaximumWidth(270);
    connect(m_pPalette, SIGNAL(_Signal3DSceneChanged(QString)), this, SLOT(signal3DSceneChanged(QString)));
    connect(m_pPalette, SIGNAL(signalDisplay3DSource()), this, SLOT(onSignalDisplay3DSource()));
    return m_pPalette;
}

QString CHXSMeshPalettePlugin::getPaletteName()
{
    return QStringLiteral("Surface Topography");
}

int CHXSMeshPalettePlugin::getPaletteLocation()
{
    return 7;
}

void CHXSMeshPalettePlugin::reportForSequence(CHXSSequenceDataset* pSequence)
{
    // Callers must have checked m_pPalette. A valid palette is shown on "3D View" and hidden on an
    // unlisted tab; without a sequence or a window, validity alone decides.
    bool bVisible = m_pPalette->m_bSequenceValid;
    if (pSequence && bVisible)
        if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
            bVisible = isShownTab(pWindow->getCurrentTabName());
    onSignalUpdateValidity(m_pPalette, bVisible);
}

void CHXSMeshPalettePlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    if (!m_pPalette)
        return;
    m_pPalette->onDatasetChanged(pDataset);
    onSignalUpdateValidity(m_pPalette, m_pPalette->m_bSequenceValid);
}

void CHXSMeshPalettePlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (!m_pPalette)
        return;
    m_pPalette->onSequenceChanged(pSequence);
    reportForSequence(pSequence);
}

void CHXSMeshPalettePlugin::onSequencePropertyChanged(CHXSSequenceDataset* pSeqDataset)
{
    if (!m_pPalette)
        return;
    m_pPalette->updatePaletteValidity();
    reportForSequence(pSeqDataset);
}

void CHXSMeshPalettePlugin::onSignalDatasetRemoved(CHXSDataset* pDataset)
{
    if (m_pPalette)
        m_pPalette->onDatasetRemoved(pDataset);
}

void CHXSMeshPalettePlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    // Connected even while no palette exists, so property changes of sequences added early still
    // arrive once it is created.
    if (pSequence)
        connect(pSequence, SIGNAL(sequencePropertyChanged(CHXSSequenceDataset*)), this,
                SLOT(onSequencePropertyChanged(CHXSSequenceDataset*)));
    if (m_pPalette)
        m_pPalette->onSequenceAdded(pSequence);
}

void CHXSMeshPalettePlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (m_pPalette)
        m_pPalette->onSequenceRemoved(pSequence);
}

void CHXSMeshPalettePlugin::onSignalUpdatePluginPalette(QString strPaletteName)
{
    if (!m_pPalette)
        return;
    // Judges the tab name carried by the signal, where reportForSequence asks the sequence window
    // for its current one.
    onSignalUpdateValidity(m_pPalette, isShownTab(strPaletteName) && m_pPalette->m_bSequenceValid);
}

void CHXSMeshPalettePlugin::onSignalUpdateValidity(QWidget* pWidget, bool bVisible)
{
    emit updatePluginValidity(pWidget, bVisible);
}

void CHXSMeshPalettePlugin::onSignalAskToSaveResults()
{
    // The application's question to save results reaches the palette through its sequences.
}

void CHXSMeshPalettePlugin::signal3DSceneChanged(QString strPaletteName)
{
    emit shoot3DSceneChanged(strPaletteName);
}

void CHXSMeshPalettePlugin::onSignal3DSceneChanged(QString strPaletteName)
{
    // Scene changes under this name, in any letter case, leave the results tab alone.
    if (strPaletteName.compare(QStringLiteral("SURFACE RECON"), Qt::CaseInsensitive) == 0)
        return;
    g_oPluginAskSaveSem.acquire(1);
    if (m_pPalette)
        m_pPalette->disableResultsTab(true);
    g_oPluginAskSaveSem.release(1);
}

void CHXSMeshPalettePlugin::onSignal3DViewChanged(bool bChanged)
{
    if (!m_pPalette)
        return;
    if (bChanged) {
        // The question comes before the clear call, while the results have not yet been cleared.
        m_pPalette->askToSaveExistingResults(false);
        m_pPalette->clear_MeshResults();
        m_pPalette->updateSurfacePalette();
    }
    m_pPalette->updatePaletteValidity();
    onSignalUpdateValidity(m_pPalette, m_pPalette->m_bSequenceValid);
}

void CHXSMeshPalettePlugin::onLoadResultsSignal(QString, QString)
{
    if (m_pPalette)
        m_pPalette->updateSurfacePalette();
}

void CHXSMeshPalettePlugin::onSignalDisplay3DSource()
{
    emit signalToolPalettePluginStatusModified(HXS_TPSTATUS_SHOW_3DSOURCES);
}
