/*
 * Relays between the host application and one palette widget that is built on the first
 * getPalette() call and watched through a QPointer. Host notifications are forwarded to the
 * palette when it exists and are dropped before that. Changes of dataset, sequence, view tab or
 * Advanced Option end in onSignalUpdateValidity(), which tells the host whether to show the
 * palette. In the other direction, palette signals reach slots here that re-emit them as the
 * plug-in's own signals.
 */
#include "plugin/CHXSSPIPalettePlugin.h"

#include "palette/CHXSSPIPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <QTabWidget>

CHXSSPIPalettePlugin::CHXSSPIPalettePlugin() = default;

CHXSSPIPalettePlugin::~CHXSSPIPalettePlugin()
{
    // The QPointer turns null when something else, such as a Qt parent, has already destroyed the
    // palette, so this delete frees it at most once.
    delete m_pSPIPalette.data();
}

void CHXSSPIPalettePlugin::init()
{
    // Only the reference is reset and nothing is deleted, so this call belongs before the first
    // getPalette().
    m_pSPIPalette = nullptr;
}

bool CHXSSPIPalettePlugin::isSpectralView(const QString& strViewName)
{
    // The whole name has to match after lowering: "3D VIEW" passes, "3D View 2" does not.
    const QString strLower = strViewName.toLower();
    return strLower == QLatin1String("sequence view") || strLower == QLatin1String("3d view");
}

QWidget* CHXSSPIPalettePlugin::getPalette()
{
    // Creation and connections share this branch so that repeated calls return the same widget and
    // connect it once; a second connect would deliver each request twice. If the palette was
    // destroyed meanwhile, the pointer is null and a new one is built.
    if (!m_pSPIPalette) {
        m_pSPIPalette = new CHXSSPIPalette(nullptr, nullptr, false, Qt::WindowFlags());
        CHXSSPIPalette* p = m_pSPIPalette;
        p->spimTabWidget->setMaximumWidth(270);
        // These string-based connections are matched at run time, so a changed signal or slot
        // signature still compiles but leaves the request unconnected.
        connect(p, SIGNAL(changeSequenceWindowUnit(const QString&, EDISPLAYUNIT)), this,
                SLOT(signalChangeSeqWndUnit(const QString&, EDISPLAYUNIT)));
        connect(p, SIGNAL(addToWorkspace(QWidget*)), this, SLOT(onSignalAddWidgetToWorkspace(QWidget*)));
        connect(p, SIGNAL(updateROIMeasurements(bool,bool)), this, SLOT(onSignalMakeMeasurement(bool,bool)));
    }
    return m_pSPIPalette;
}

void CHXSSPIPalettePlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    if (!m_pSPIPalette)
        return;
    m_pSPIPalette->onDatasetChanged(pDataset);
    // The palette must take in the new dataset first, because its validity is read back right
    // after. The view tab is not consulted here.
    onSignalUpdateValidity(m_pSPIPalette, m_pSPIPalette->getSequenceValidity());
}

void CHXSSPIPalettePlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (!m_pSPIPalette)
        return;
    m_pSPIPalette->onSequenceChanged(pSequence);
    // The palette's own answer can only be narrowed by the tab name. A valid sequence whose window
    // shows another tab ends as false; without a window the palette's answer stands.
    bool bValid = m_pSPIPalette->getSequenceValidity();
    if (pSequence && bValid)
        if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
            bValid = isSpectralView(pWindow->getCurrentTabName());
    onSignalUpdateValidity(m_pSPIPalette, bValid);
}

void CHXSSPIPalettePlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (m_pSPIPalette)
        m_pSPIPalette->onSequenceAdded(pSequence);
}

void CHXSSPIPalettePlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (m_pSPIPalette)
        m_pSPIPalette->onSequenceRemoved(pSequence);
}

void CHXSSPIPalettePlugin::onSignalROIDeleted()
{
    if (m_pSPIPalette)
        m_pSPIPalette->onSignalROIDeleted();
}

void CHXSSPIPalettePlugin::onSignalupdateROIList()
{
    if (m_pSPIPalette)
        m_pSPIPalette->onNewROICreate();
}

void CHXSSPIPalettePlugin::onSignalUpdatePluginPalette(QString strPaletteName)
{
    if (!m_pSPIPalette)
        return;
    // The argument is compared as a view name, and both conditions must hold.
    onSignalUpdateValidity(m_pSPIPalette, isSpectralView(strPaletteName) && m_pSPIPalette->getSequenceValidity());
}

void CHXSSPIPalettePlugin::onSignalUpdateValidity(QWidget* pWidget, bool bVisible)
{
    emit updatePluginValidity(pWidget, bVisible);
    // Without the Advanced Option the plots of an earlier analysis go, whatever the validity.
    CHXSSettings* pSettings = CHXPreference::getSettings();
    // Missing settings leave the plots open; they are hidden only when the option is known to be
    // off.
    if (m_pSPIPalette && pSettings && !pSettings->isAdvancedOptionChecked())
        m_pSPIPalette->hidePlotWindows();
}

void CHXSSPIPalettePlugin::onAdvancedOptionChanged(bool bEnable)
{
    // The sequence comes from the active window, directly for a sequence window and otherwise
    // through its dataset. Without one there is nothing to switch.
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow)
        return;
    CHXSSequenceDataset* pSequence = nullptr;
    if (pWindow->getIsSequenceWindow())
        pSequence = pWindow->getSequenceDataset();
    else if (CHXSDataset* pDataset = pWindow->getDataset())
        pSequence = pDataset->getSequenceDataset();
    if (!pSequence || !m_pSPIPalette)
        return;
    // For these kinds of sequence the option changes neither the palette nor its validity.
    if (pSequence->is3DSceneOnlySequence() || pSequence->isFluorescentSequence()
        || pSequence->isTransIllumOverviewResultSequence() || pSequence->isLoadedAsAGroup())
        return;
    m_pSPIPalette->showHideSPIPalette(pSequence);
    // bEnable decides the visibility alone; whether plots are hidden follows the stored setting,
    // which onSignalUpdateValidity() reads itself.
    onSignalUpdateValidity(m_pSPIPalette, bEnable && m_pSPIPalette->getSequenceValidity());
}

void CHXSSPIPalettePlugin::onSignalLoadFile(QString strFilePath, bool bShow, ESTATUS* status, downloaded_save_data*)
{
    emit signalLoadFile(strFilePath, bShow, status, nullptr);
}

void CHXSSPIPalettePlugin::signalChangeSeqWndUnit(const QString& strSequenceID, EDISPLAYUNIT eUnit)
{
    // A slot in spite of its name: getPalette() connects the palette's changeSequenceWindowUnit to
    // it.
    emit changeSeqWndUnit(strSequenceID, eUnit);
}

void CHXSSPIPalettePlugin::signalCreateSequence(QStringList lstFolders, bool bFlag)
{
    emit createSequence(lstFolders, bFlag);
}

void CHXSSPIPalettePlugin::onSignalAddWidgetToWorkspace(QWidget* pWidget)
{
    emit addWidgetToWorkspace(pWidget);
}

void CHXSSPIPalettePlugin::onSignalMakeMeasurement(bool bFirst, bool bSecond)
{
    emit makeMeasurement(bFirst, bSecond);
}

void CHXSSPIPalettePlugin::onSignalCopyToClipboard(QString strName)
{
    if (m_pSPIPalette)
        m_pSPIPalette->copySpectralPlot(strName);
}

void CHXSSPIPalettePlugin::onHideAllGraphWindows()
{
    if (m_pSPIPalette)
        m_pSPIPalette->hideSpectralPlots();
}

void CHXSSPIPalettePlugin::onSignalDatasetRemoved(CHXSDataset*)
{
    // Results are kept per sequence; a dataset going away changes nothing that this palette shows.
}

void CHXSSPIPalettePlugin::onSignalROIModified(QString)
{
    // Results are measured when the user runs the analysis; a moved ROI changes nothing here.
}

void CHXSSPIPalettePlugin::onSignalAskToSaveResults()
{
    // The palette answers each sequence's own saveExistingAnalysisResult question instead.
}

void CHXSSPIPalettePlugin::onSignalBinningChanged(bool)
{
    // The analysis measures the ROIs at their binning when it runs; nothing to redo here.
}

void CHXSSPIPalettePlugin::onSignalUpdateSPUMTools(SSpecUnmixControls*)
{
    // The image's unmixing point does not concern the spectral imaging palette.
}
