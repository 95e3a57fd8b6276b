/*
 * Connects the host application to one palette widget that getPalette() creates on first request.
 * Host notifications arrive in slots that pass them to the palette, and the palette's own signals
 * are re-emitted as plug-in signals for the host. The guarded palette pointer is the shared state:
 * while it is null, slots that need the palette return without effect. Whether the palette counts
 * as valid is worked out from its own answer and, after sequence or tab changes, from the tab name
 * as well.
 */
#include "plugin/CHXSSpumVyrePalettePlugin.h"

#include "palette/CHXSSpumVyrePalette.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QMetaType>

CHXSSpumVyrePalettePlugin::CHXSSpumVyrePalettePlugin()
{
    // Registers the list type under the spelling used in signalLoadBrowseWindow(), so Qt can look
    // it up by name when it has to copy arguments, as in a queued connection.
    qRegisterMetaType<QList<QString>>("QList<QString>");
}

CHXSSpumVyrePalettePlugin::~CHXSSpumVyrePalettePlugin()
{
    // The guarded pointer reads null if the palette has already been destroyed elsewhere, for
    // example by a Qt parent, and deleting null does nothing.
    delete m_pPalette.data();
}

void CHXSSpumVyrePalettePlugin::init()
{
    // The palette pointer is guarded and the plug-in keeps no other state: nothing to reset.
}

QWidget* CHXSSpumVyrePalettePlugin::getPalette()
{
    // Returning the existing widget keeps the connections below from being made twice. If the
    // palette was destroyed meanwhile, the guard is null and a new one is built and connected.
    if (m_pPalette)
        return m_pPalette;
    m_pPalette = new CHXSSpumVyrePalette(nullptr, Qt::WindowFlags());
    CHXSSpumVyrePalette* p = m_pPalette;
    // These textual connections are matched at run time. A changed signature on either side still
    // compiles but leaves the request unconnected, with just a warning from Qt.
    connect(p, SIGNAL(updateValidity(QWidget*, bool)), this, SLOT(onSignalUpdateValidity(QWidget*, bool)));
    connect(p, SIGNAL(loadSpumResult(QString, bool, ESTATUS*, downloaded_save_data*)), this,
            SLOT(onSignalLoadFile(QString, bool, ESTATUS*, downloaded_save_data*)));
    connect(p, SIGNAL(askToSaveExistingResult()), this, SLOT(onSignalAskToSaveResults()));
    connect(p, SIGNAL(changeSequenceWindowUnit(const QString&, EDISPLAYUNIT)), this,
            SLOT(signalChangeSeqWndUnit(const QString&, EDISPLAYUNIT)));
    connect(p, SIGNAL(createSpumVyreSequence(QStringList, bool)), this, SLOT(signalCreateSequence(QStringList, bool)));
    connect(p, SIGNAL(printPixmap(QPixmap)), this, SLOT(onSignalPrintPixmap(QPixmap)));
    connect(p, SIGNAL(restoreWindows(bool)), this, SLOT(onRestoreWindows(bool)));
    return p;
}

void CHXSSpumVyrePalettePlugin::onSignalDatasetChanged(CHXSDataset* pDataset)
{
    if (!m_pPalette)
        return;
    // The palette must take in the new dataset first, because the validity emitted next is read
    // from it. The current tab plays no part here.
    m_pPalette->onDatasetChanged(pDataset);
    emit updatePluginValidity(m_pPalette, m_pPalette->getSequenceValidity());
}

void CHXSSpumVyrePalettePlugin::emitSequenceValidity(CHXSSequenceDataset* pSequence)
{
    if (!m_pPalette)
        return;
    // The tab can lower the palette's own validity but not raise it. With a valid palette and a
    // window whose tab fails the test, false is emitted; with a null sequence or no window, the
    // palette's answer stands.
    bool bValid = m_pPalette->getSequenceValidity();
    if (pSequence && bValid)
        if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
            bValid = isUnmixingPaletteTab(pWindow->getCurrentTabName(), false);
    onSignalUpdateValidity(m_pPalette, bValid);
}

void CHXSSpumVyrePalettePlugin::onSignalSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (!m_pPalette)
        return;
    m_pPalette->onSequenceChanged(pSequence);
    emitSequenceValidity(pSequence);
}

void CHXSSpumVyrePalettePlugin::onSequencePropertyChanged(CHXSSequenceDataset* pSeqDataset)
{
    emitSequenceValidity(pSeqDataset);
}

void CHXSSpumVyrePalettePlugin::onSignalUpdatePluginPalette(QString strPaletteName)
{
    if (!m_pPalette)
        return;
    // Uses the tab name it is given instead of asking a window, and passes true where
    // emitSequenceValidity() passes false, so the two tab tests are not interchangeable. The
    // palette is not asked when the name fails.
    const bool bValid = isUnmixingPaletteTab(strPaletteName, true) && m_pPalette->getSequenceValidity();
    emit updatePluginValidity(m_pPalette, bValid);
}

void CHXSSpumVyrePalettePlugin::onSignalUpdateValidity(QWidget* pWidget, bool bVisible)
{
    emit updatePluginValidity(pWidget, bVisible);
}

void CHXSSpumVyrePalettePlugin::onSignalDatasetRemoved(CHXSDataset* pDataset)
{
    if (m_pPalette)
        m_pPalette->saveROIsFromClosingResultDataset(pDataset);
}

void CHXSSpumVyrePalettePlugin::onSignalSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (pSequence) {
        // This connection is made even without a palette, since its slot checks for one on each
        // call. The two connections below need the palette as receiver, so they are made only if
        // it exists when the sequence is added.
        connect(pSequence, SIGNAL(sequencePropertyChanged(CHXSSequenceDataset*)), this,
                SLOT(onSequencePropertyChanged(CHXSSequenceDataset*)));
        if (m_pPalette) {
            connect(pSequence, SIGNAL(updateSpumProperties(CHXSSequenceDataset*)), m_pPalette,
                    SLOT(updateProperties(CHXSSequenceDataset*)));
            connect(pSequence, SIGNAL(saveExistingAnalysisResult()), m_pPalette, SLOT(askToSaveExistingResults()));
        }
    }
    if (m_pPalette)
        m_pPalette->setInitialTab();
}

void CHXSSpumVyrePalettePlugin::onSignalSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (m_pPalette)
        m_pPalette->onCloseSequenceDataset(pSequence);
}

void CHXSSpumVyrePalettePlugin::onSignalROIModified(QString)
{
    // Unmixing uses whole image cubes: a moved ROI changes nothing here.
}

void CHXSSpumVyrePalettePlugin::onSignalROIDeleted()
{
    // Unmixing uses whole image cubes: a deleted ROI changes nothing here.
}

void CHXSSpumVyrePalettePlugin::onSignalupdateROIList()
{
    // Unmixing uses whole image cubes: the palette shows no ROI list.
}

void CHXSSpumVyrePalettePlugin::onSignalUpdateSPUMTools(SSpecUnmixControls*)
{
    // The image's unmixing point is not used by this palette.
}

void CHXSSpumVyrePalettePlugin::onSignalAskToSaveResults()
{
    if (m_pPalette)
        m_pPalette->askToSaveResults(true);
}

void CHXSSpumVyrePalettePlugin::onSignalLoadFile(QString strFilePath, bool bShow, ESTATUS* status, downloaded_save_data*)
{
    // The fourth argument is not forwarded: receivers get null whatever the palette sent.
    emit signalLoadFile(strFilePath, bShow, status, nullptr);
}

void CHXSSpumVyrePalettePlugin::signalChangeSeqWndUnit(const QString& strSequenceID, EDISPLAYUNIT eUnit)
{
    emit changeSeqWndUnit(strSequenceID, eUnit);
}

// A slot despite its name: it answers the palette's createSpumVyreSequence() and emits
// createSequence() for the host.
void CHXSSpumVyrePalettePlugin::signalCreateSequence(QStringList lstFolders, bool bFlag)
{
    emit createSequence(lstFolders, bFlag);
}

void CHXSSpumVyrePalettePlugin::onSignalBinningChanged(bool bChanged)
{
    if (m_pPalette)
        m_pPalette->setBinningChanged(bChanged);
}

void CHXSSpumVyrePalettePlugin::onSignalPrintPixmap(QPixmap pixmap)
{
    emit printPixmap(pixmap, true);
}

void CHXSSpumVyrePalettePlugin::onSignalCopyToClipboard(QString strText)
{
    if (m_pPalette)
        m_pPalette->CopyToClipboard(strText);
}

void CHXSSpumVyrePalettePlugin::onSignalGetPrintPixmap(bool bPrintPreview)
{
    if (!m_pPalette)
        return;
    QPixmap oPixmap = m_pPalette->getPrintPreviewPixmap();
    // A null pixmap means there is nothing to print, so neither the preview nor the print signal
    // goes out.
    if (oPixmap.isNull())
        return;
    if (bPrintPreview)
        emit printPreview(oPixmap, true);
    else
        emit printPixmap(oPixmap, true);
}

void CHXSSpumVyrePalettePlugin::onAdvancedOptionChanged(bool bVal)
{
    if (m_pPalette)
        m_pPalette->advanced_mode_options(bVal);
}

void CHXSSpumVyrePalettePlugin::onRestoreWindows(bool bValue)
{
    emit restoreWindowsToMain(bValue);
}

void CHXSSpumVyrePalettePlugin::onLoadUnmixDlg()
{
    if (!m_pPalette)
        return;
    m_pPalette->displayLibraryWnd();
    // Batch status is read after displayLibraryWnd() returns, so a change made during that call
    // counts.
    if (CHXUtilityFns::getSpumBatchStatus())
        onSignalLoadBrowseWindow();
}

void CHXSSpumVyrePalettePlugin::onSignalLoadBrowseWindow()
{
    // The filter lists are taken from the palette at the moment of emission, so they reflect its
    // current state and not that of an earlier call.
    if (m_pPalette)
        emit signalLoadBrowseWindow(m_pPalette->m_oExcitationFilterList, m_pPalette->m_oEmissionFilterList);
}

void CHXSSpumVyrePalettePlugin::onStartUnmixing()
{
    // The sequences that the batch browser loads are unmixed by the palette's batch step.
}

void CHXSSpumVyrePalettePlugin::onSignalDisableSpumBatchProcessing()
{
    if (m_pPalette)
        m_pPalette->setBatchProcessingStatus(false);
}
