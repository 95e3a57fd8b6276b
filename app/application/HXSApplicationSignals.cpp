// The relay slots of the application-wide signals.

#include "application/HXSApplication.h"

#include "browse/HXSBrowseDlg.h"
#include "browse/HXSSpumBrowseDlg.h"
#include "mainmenu/HXSMainMenu.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QComboBox>
#include <QToolBar>
#include <QTimer>

// Turns plain method calls into Qt signals, so a caller need not know who listens. Datasets added
// or removed, and sequences added, go out on one of two signals chosen by the batch status, so a
// listener hears only the mode it connected to. A change of the current dataset or sequence first
// refills the shared units box and shows or hides the unit settings, then emits. The other slots
// mostly pass their argument straight on, a few after a check or a detour through the event loop.
void CHXSApplication::signalDatasetAdded(CHXSDataset* pDataset)
{
    if (getSpumBatchStatus())
        emit datasetAddedSpum(pDataset);
    else
        emit datasetAdded(pDataset);
}

void CHXSApplication::signalDatasetRemoved(CHXSDataset* pDataset)
{
    if (getSpumBatchStatus())
        emit datasetRemovedSpum(pDataset);
    else
        emit datasetRemoved(pDataset);
}

void CHXSApplication::signalSequenceAdded(CHXSSequenceDataset* pSequenceDataset)
{
    if (getSpumBatchStatus())
        emit sequenceAddedSpum(pSequenceDataset);
    else
        emit sequenceAdded(pSequenceDataset);
}

void CHXSApplication::signalSequenceRemoved(CHXSSequenceDataset* pSequenceDataset)
{
    // The browsers hear no signal for a closed sequence: the one of the current mode is told.
    if (getSpumBatchStatus()) {
        // In batch mode only this dialog is considered: when it does not exist, the ordinary
        // browser is not told, even if it is there.
        if (m_pSpumBrowseDlg)
            m_pSpumBrowseDlg->onSequenceDatasetRemoved(pSequenceDataset);
    } else if (m_pBrowseDlg) {
        m_pBrowseDlg->onSequenceDatasetRemoved(pSequenceDataset);
    }
    // Sent in both modes, unlike the other add and remove relays, and only after the browser's
    // direct call has returned.
    emit sequenceRemoved(pSequenceDataset);
}

void CHXSApplication::signalDatasetChanged(CHXSDataset* pDataset)
{
    if (pDataset) {
        if (m_pGlobalUnitsCombo) {
            m_pGlobalUnitsCombo->clear();
            m_pGlobalUnitsCombo->addItems(pDataset->getApplicableConvUnits());
            // The unit's enum value serves as the row, so the list must follow the enum's order
            // from 0: value 2 selects the third entry. It is set after the refill because Qt
            // selects the first row itself when items enter an empty box.
            m_pGlobalUnitsCombo->setCurrentIndex(static_cast<int>(pDataset->getUnit()));
        }
        onShowGlobalUnitsSettings();
    } else {
        onHideGlobalUnitsSettings();
    }
    // Emitted after the refill, so directly connected slots that read the box find the new
    // dataset's units.
    emit datasetChanged(pDataset);
}

void CHXSApplication::signalSequenceChanged(CHXSSequenceDataset* pSequenceDataset)
{
    if (pSequenceDataset) {
        // The box offers the sequence's own units, as it offers a dataset's.
        if (m_pGlobalUnitsCombo) {
            m_pGlobalUnitsCombo->clear();
            m_pGlobalUnitsCombo->addItems(pSequenceDataset->getApplicableConvUnits());
            m_pGlobalUnitsCombo->setCurrentIndex(static_cast<int>(pSequenceDataset->getActiveUnit()));
        }
        onShowGlobalUnitsSettings();
    } else {
        onHideGlobalUnitsSettings();
    }
    emit sequenceChanged(pSequenceDataset);
}

void CHXSApplication::signalDatabaseChanged()
{
    emit databaseChanged();
}

void CHXSApplication::signalUserChanged()
{
    emit activeUserChanged();
}

void CHXSApplication::signalUserChanged(bool bPostIt)
{
    // The posted form runs from the event loop, after the caller has returned to it, and ends in
    // activeUserChanged; the cast picks the overload without arguments. The direct form goes
    // through the preference signal handler instead.
    if (bPostIt)
        QTimer::singleShot(0, this, static_cast<void (CHXSApplication::*)()>(&CHXSApplication::signalUserChanged));
    else
        CHXPreference::getSignalHandler()->signalUserChanged();
}

void CHXSApplication::signalROIChanged()
{
    emit roiChanged();
    // Listeners of roiChanged have been told in any case; only the refresh of the measurements is
    // held back, during a block or an automatic ROI run.
    if (!CHXUtilityFns::isROIMeasurementsBlocked() && !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_AUTO_ROI))
        emit roiMeasurementRefresh();
}

void CHXSApplication::signalROIResized(QString strROIName)
{
    emit roiResizedSignal(strROIName);
}

void CHXSApplication::signalROIMoved(QString strROIName)
{
    emit roiMovedSignal(strROIName);
}

void CHXSApplication::signalTransformObjectChanged(QString strTransformObject)
{
    emit transformObjectChanged(strTransformObject);
}

void CHXSApplication::signalCopyToClipboard(QString strName)
{
    emit copyToClipboard(strName);
}

void CHXSApplication::signalGetPrintPixmap(bool bPrintPreview)
{
    emit getPrintPixmap(bPrintPreview);
}

void CHXSApplication::signal3DSceneChanged(QString strPaletteName)
{
    emit shoot3DSceneChanged(strPaletteName);
}

void CHXSApplication::signalUpdatePluginPlatte(QString strTabName)
{
    emit updateVisiblePalette(strTabName);
}

void CHXSApplication::onSignalsetBinningChanged(bool bBinningChanged)
{
    emit binningChanged(bBinningChanged);
}

void CHXSApplication::signalUpdateSpecUnmixTools(SSpecUnmixControls* pSpumControls)
{
    // Only the pointer travels, so with a queued connection the controls must outlive the
    // delivery.
    emit updateSPUMTools(pSpumControls);
}

void CHXSApplication::onSignalAskToSaveExistingResults()
{
    emit askToSaveExistingResults();
}

void CHXSApplication::onSignal3DViewChanged(bool bClearAnalysisResults)
{
    emit shoot3DViewChanged(bClearAnalysisResults);
}

void CHXSApplication::onShowGlobalUnitsSettings()
{
    if (m_pUnitsToolBar)
        m_pUnitsToolBar->show();
}

void CHXSApplication::onSignalApplyQuantificationResult(RECONTYPE eType)
{
    emit shootApplyQuantificationResult(eType);
}

void CHXSApplication::signalToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER eStatusModifier)
{
    emit toolPalettePluginStatusModified(eStatusModifier);
}
