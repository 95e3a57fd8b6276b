// The palette's run: the start button, the reconstruction on the analysis thread with progress
// and Cancel, and the result in the sequence window and the Results tab.

#include "CHXSQTOMPalette.h"

#include "analysis/QTOMAnalysisRules.h"
#include "tomopalette/TomoPaletteActions.h"

#include "hxanalysis/pdmap/CDLWindow.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxcore/corrections/HXSCameraImageFns.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxformats/records/PLClickInfo.h"
#include "hximage/CILImage.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QScopeGuard>
#include <QThread>
#include <QVariant>

#include <cmath>
#include <memory>

namespace {

/// Unlocks the palette on every way out of a run.
struct AnalysisLock {
    explicit AnalysisLock(CHXSBasePalette* p)
        : palette(p)
    {
        palette->lockAnalysisData(true);
    }
    ~AnalysisLock() { palette->lockAnalysisData(false); }
    CHXSBasePalette* palette;
};

/// All permits of the result lock: taking them all waits until nobody holds one.
constexpr int kResultPermits = 5;

/// Waits until no other holder (a pending save-results question, a result being shown) holds a
/// permit of the result lock, then gives the permits back at once. The GUI thread may not block
/// on it, as a holder may need the event loop to let go: it serves events other than the user's
/// until the permits are free.
void waitForResultLock()
{
    while (!CHXSQTOMPalette::lockAskSavingResults(kResultPermits)) {
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput, 10);
        QThread::msleep(5);
    }
    CHXSQTOMPalette::unlockAskSavingResults(kResultPermits);
}

} // namespace

/// What the Results tab lists of the shown result, with the record that shows it in the window.
struct CHXSQTOMPalette::ShownResult : TomoShownResult {
    std::shared_ptr<QTOMResultRecord> pRecord;
    /// Each candidate image's selection and dynamic range, which a run sets anew.
    QMap<int, QPair<bool, float>> images;
};

TomoResultsTab CHXSQTOMPalette::resultsTab() const
{
    return {m_pQTOMResultsLV, m_pBTOMResultsLbl, m_pSavedResultsCB, m_pPhotonDensityMapsBtn, m_pExportResultsBtn,
            m_pSaveResultsBtn};
}

std::unique_ptr<CHXSQTOMPalette::ShownResult> CHXSQTOMPalette::keepShownResult(CHXSSequenceWindow* pWindow) const
{
    // Without the window nothing shows it, and the run clears the list.
    if (!pWindow || !m_pShownRecord || m_pQTOMResultsLV->topLevelItemCount() == 0)
        return nullptr;
    auto pShown = std::make_unique<ShownResult>();
    pShown->pRecord = m_pShownRecord;
    pShown->keep(*this, resultsTab(), m_nResultState, pWindow);
    for (auto it = m_oQTOMAnalysis.m_imageDataMap.cbegin(); it != m_oQTOMAnalysis.m_imageDataMap.cend(); ++it)
        pShown->images.insert(it.key(), qMakePair(it->m_bSelected, it->m_fDynamicRange));
    return pShown;
}

void CHXSQTOMPalette::putShownResultBack(ShownResult& oShown, CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow,
                                         const QString& strSavedAs)
{
    for (auto it = oShown.images.cbegin(); it != oShown.images.cend(); ++it) {
        auto itImage = m_oQTOMAnalysis.m_imageDataMap.find(it.key());
        if (itImage != m_oQTOMAnalysis.m_imageDataMap.end()) {
            itImage->m_bSelected = it->first;
            itImage->m_fDynamicRange = it->second;
        }
    }
    // A result the save question wrote before the run is a saved one now, as after Save.
    oShown.savedAs(strSavedAs, m_strAnalysisType + QStringLiteral(" Results: "), 1);
    m_nResultState = oShown.putBack(
        *this, resultsTab(), *oShown.pRecord, pSequence, pWindow,
        [&](QTOMResultRecord& r) { showRecordScene(r, pSequence, pWindow, RecordShown::PutBack); },
        [&](QTOMResultRecord& r, int nMap) { showRecordMaps(r, pSequence, pWindow, nMap, RecordShown::PutBack); },
        [&]() { m_pShownRecord = oShown.pRecord; });
}

void CHXSQTOMPalette::updateStartButtonStatus(bool bEnable)
{
    // The button follows the active data window: a sequence window's images, or whether an image
    // window's acquisition belongs to a sequence. Without an active data window it stays as it is.
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive)
        return;
    if (pActive->getIsSequenceWindow())
        m_pQTOMStartBtn->setEnabled(bEnable && m_pSeqWavelengthsLV->topLevelItemCount() > 0);
    else
        m_pQTOMStartBtn->setEnabled(pActive->getDataset() && pActive->getDataset()->getSequenceDataset());
}

void CHXSQTOMPalette::setStatusOfButtons(bool bDelete, bool bLoad, bool bSave)
{
    m_pDeleteResultsBtn->setEnabled(bDelete);
    m_pLoadResultsBtn->setEnabled(bLoad);
    m_pSaveResultsBtn->setEnabled(bSave);
}

void CHXSQTOMPalette::enableReconstruction(bool bEnable)
{
    m_pQTOMStartBtn->setEnabled(bEnable);
}

void CHXSQTOMPalette::disableResultsTab(bool bDisable)
{
    m_pPhotonDensityMapsBtn->setEnabled(!bDisable);
    m_pSaveResultsBtn->setEnabled(!bDisable);
}

void CHXSQTOMPalette::onClickRun()
{
    if (isAnalysisLocked())
        return;
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        postLogEntry(QStringLiteral("Unable to proceed with QTOM as acquisition is in progress, please try again later."), 2);
        return;
    }
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (!pSequence) {
        setStatusHint(QStringLiteral("Invalid dataset-unable to continue."));
        return;
    }
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (pSequence->isMultiViewSequence() && !pSequence->getRetiredClickList().isEmpty()) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    QStringLiteral("Unable to continue multi-view Surface Topography Analysis,\none or more images of the Sequence dataset retired."),
                                    QMessageBox::Ok);
        setStatusHint(QStringLiteral("Unable to continue multi-view Surface Topography Analysis - one or more images of the Sequence dataset retired."));
        return;
    }
    if (pWindow) {
        C3DMesh* pMesh = pSequence->get3DMesh();
        if (pMesh && !pMesh->isValid()) {
            if (m_bManualRecon
                && CHXSMessageBox::question(this, CHXUtilityFns::getAppName(),
                                            QStringLiteral("No valid surface is available to perform this operation. Helvix will automatically generate a 3D surface for use with reconstruction, or you can cancel the reconstruction and manually load or generate a surface using the Surface Topography tools."),
                                            QMessageBox::Ok | QMessageBox::Default, QMessageBox::Cancel)
                    != QMessageBox::Ok) {
                CHXProcess::setOneclick3DSurfaceGeneration(false);
                return;
            }
            CHXProcess::setOneclick3DSurfaceGeneration(true);
            emit pSequence->need3DMeshForReconstruction();
        }
        pWindow->showNormal();
        pWindow->move(0, 70);
    }
    // The run's images are the checked ones, at least two; in one-click mode the preview's Start
    // follows at once and runs the reconstruction with the preview's median filter and mask. The
    // tool palette is not brought up again after the run: hiding and showing it would take the
    // palette off the Results tab the run has just shown.
    const int nChecked = checkedImageCount(m_pSeqWavelengthsLV, &m_oSelectedWavelengths);
    openPreviewForRun(pSequence, pWindow, nChecked, 2, !m_bManualRecon, [pWindow]() -> CHXSAnalysisUserInterface* {
        SSequenceTab* pTab = pWindow->getTab(QStringLiteral("Data Preview"));
        return pTab ? qobject_cast<CHXSAnalysisUserInterface*>(pTab->pView) : nullptr;
    });
}

void CHXSQTOMPalette::runReconstruction(DataPreviewToReconParams& oParams)
{
    runReconstructionNow(oParams);
}

bool CHXSQTOMPalette::runReconstructionNow(DataPreviewToReconParams& oParams)
{
    if (isAnalysisLocked())
        return false;
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (pSequence && !pWindow) {
        postLogEntry(QStringLiteral("Sequence Data or Sequence Window does NOT exist..."), 2);
        return false;
    }
    // The result shown now comes back when the run ends without a result of its own (refused or
    // failed; a cancelled run clears the display): the save question and the run empty the
    // display before the run's outcome is known.
    std::unique_ptr<ShownResult> pShown = keepShownResult(pWindow);
    m_strLastSavedName.clear();
    if (!askToSaveExistingResults(true)) {
        CHXSMessageBox::setCancelClicked(false);
        return false;
    }
    const QString strSavedAs = m_strLastSavedName;
    for (ImageData& d : m_oQTOMAnalysis.m_imageDataMap)
        d.m_bSelected = false;
    AnalysisLock oLock(this);
    auto putBack = qScopeGuard([&]() {
        if (pShown)
            putShownResultBack(*pShown, pSequence, pWindow, strSavedAs);
    });
    ParamsTabData oRunParams;
    if (!getQTOMParams(oRunParams))
        return false;
    m_pRunWindow = pWindow;
    m_oQTOMAnalysis.m_pSequenceWindow = pWindow;
    ReconstructionBase* pSolver = m_pSolver;
    m_oQTOMAnalysis.setup3DreconPointer(pSolver);
    if (!pSolver) {
        postLogEntry(QStringLiteral("No QTOM algorithm plug-ins loaded. QTOM palette is not available."), 3);
        return false;
    }
    if (pSolver->m_pReconInfo)
        pSolver->m_pReconInfo->m_fIndexOfRefraction = oRunParams.m_fIndexOfRefraction;
    pSolver->setMappingImageType(static_cast<EDISPLAYUNIT>(oRunParams.m_nDataType));

    // The chosen images with the minimum radiance of their rows.
    for (const QPair<QTreeWidgetItem*, int>& oRow : checkedImageRows()) {
        QTreeWidgetItem* pItem = oRow.first;
        const int nKey = oRow.second;
        bool bRead = false;
        const float fMin = pItem->text(3).toFloat(&bRead);
        if (!bRead || !(fMin > 0.0f) || !std::isfinite(fMin)) {
            pItem->setText(3, pItem->text(3) + QStringLiteral("???"));
            setStatusHint(QStringLiteral("Invalid dynamic range value encountered."));
            return false;
        }
        ImageData& d = m_oQTOMAnalysis.m_imageDataMap[nKey];
        d.m_fDynamicRange = d.m_fPeak / fMin;
        d.m_bSelected = true;
    }
    const QString strTissue = m_pTissuePropsCB->currentText();
    const QString strSpectrum = m_pSourceModelCB->currentText() + QStringLiteral("Em");
    // The preview's median filter sizes and mask; without a preview the run keeps none.
    if (CHXSAnalysisUserInterface* pInterface = getUniversalAnalysisInterface(m_strSequenceId)) {
        m_oQTOMAnalysis.setParamsFromDatapreview(&oParams);
        m_oMedianFilterFlags.insert(m_strSequenceId, m_oQTOMAnalysis.isMedianFilterOn());
        pInterface->closeDataPreviewTab();
    } else {
        DataPreviewToReconParams oNone;
        m_oQTOMAnalysis.setParamsFromDatapreview(&oNone);
    }
    if (!pSequence || !pWindow) {
        m_pPhotonDensityMapsBtn->setEnabled(false);
        m_pExportResultsBtn->setEnabled(false);
        if (m_pResultsTabControl) {
            m_pResultsTabControl->setResultModifiedFlag(false);
            m_pResultsTabControl->setStatusOfButtons(false, false, false);
        }
        m_pQTOMResultsLV->clear();
        return false;
    }
    // The solver's own settings are checked before the scene is touched ("Mirror XOffset" out of
    // its range, a text that is no number): the solver names a refused one in the log, the status
    // says why nothing ran.
    if (!pSolver->setupGUIParamsters()) {
        setStatusHint(QStringLiteral("Invalid reconstruction parameters - please verify parameters in setting tab."));
        return false;
    }
    pWindow->setActiveTab(QStringLiteral("3D View"));

    // What the measurement weights need of each image, read here on the GUI thread.
    QVariantMap mapFacts;
    for (const ImageData& d : m_oQTOMAnalysis.m_imageDataMap)
        if (d.m_bSelected && d.m_pDataset)
            mapFacts.insert(d.m_pDataset->getClickNumber(),
                            QVariantList{d.m_fDynamicRange, d.m_pDataset->isLuminescentImageSaturated(),
                                         d.m_pDataset->isTransmissionImageSaturated()});
    pSolver->setProperty("qtomImageFacts", mapFacts);
    // The camera's saturation level from the record of the sequence's first acquisition, read as
    // the saturation warning and the saturation map read it (65525 when it names none or no
    // finite number).
    const QStringList lstClicks = pSequence->getClickNumbers();
    CHXSDataset* pFirst = lstClicks.isEmpty() ? nullptr : pSequence->getDataset(lstClicks.first());
    pSolver->setProperty("qtomSaturationLevel", hxcorr::saturationLevel(pFirst ? pFirst->getClickInfo() : nullptr));

    const QString strStatus = QStringLiteral("Performing ") + m_strAnalysisType + QStringLiteral(" reconstruction...");
    CAutoProgressUpdate oProgress(strStatus);
    setStatusHint(strStatus);
    // However the run ends from here on, results not yet saved list the saved ones again.
    auto relistSavedResults = qScopeGuard([this]() {
        if (m_pResultsTabControl && m_pResultsTabControl->getResultModifiedFlag())
            refillSavedResults();
    });
    m_oRunMatrices = pSequence->getRegistrationMatrices();
    if (!m_oQTOMAnalysis.loadData(pSequence->get3DMesh(), &m_oRunMatrices, strTissue, strSpectrum))
        return false;
    emit _Signal3DSceneChanged(QStringLiteral("QTOM"));
    // The scene is replaced only once no other palette still asks about saving its result.
    QThread::yieldCurrentThread();
    waitForResultLock();
    // From here on the scene no longer shows the result of before (an invalid surface is removed).
    if (pShown)
        pShown->setSceneEmptied();
    if (!acceptTomoSurface(*this, this, pSequence, m_strAnalysisType)) {
        emit restoreWindows(true);
        CHXProcess::endLongProcess(static_cast<tag_eLongProcessTypes>(8));
        return false;
    }
    // The surface shows no map while the run goes, and the scene takes the run's map unit.
    if (C3DMesh* pMesh = pSequence->get3DMesh())
        pMesh->showPhotonDensity(false);
    C3DScene* pScene = pWindow->get3DScene();
    if (!pScene)
        pScene = pWindow->create3DScene();
    if (pScene && (oRunParams.m_nDataType == 1 || oRunParams.m_nDataType == 3))
        pScene->setPhotonDensityUnit(oRunParams.m_nDataType);
    clearTomoScene(pSequence, pWindow);
    emit restoreWindows(false);
    CHXProcess::startLongProcess(0, static_cast<tag_eLongProcessTypes>(0), true, QStringLiteral("Aborting..."));
    hxtoolkit::processEvents();
    oProgress.start();
    m_oQTOMAnalysis.m_bRunSucceeded = false;
    m_oQTOMAnalysis.start();
    setStatusHint(strStatus);

    const bool bAborted = waitForTomoRun(m_oQTOMAnalysis, [pSolver]() { pSolver->requestStop(); });
    const bool bResult = !bAborted && m_oQTOMAnalysis.m_bRunSucceeded;
    oProgress.stop();
    emit restoreWindows(true);
    CHXProcess::endLongProcess(static_cast<tag_eLongProcessTypes>(8));
    if (bAborted) {
        putBack.dismiss();
        setStatusHint(m_strAnalysisType + QStringLiteral(" reconstruction canceled."));
        clearQTOM_AnalysisResults();
        m_oQTOMAnalysis.m_bResultsComputed = false;
        if (C3DVolume* pVolume = pWindow->get3DVolume())
            pVolume->clear();
        pWindow->update3DView();
        return false;
    }
    if (!bResult)
        return false;
    putBack.dismiss();

    setStatusHint(QStringLiteral("Updating results view..."));
    m_oQTOMAnalysis.applyAnalysisResults(pSequence, pWindow, showsMeasuredMaps(pSequence), 0);
    if (C3DVolume* pVolume = pWindow->get3DVolume())
        pWindow->setInterpolatedVoxels(*pVolume);
    onChangeWPQuantResultCB(m_pWPQuantResultCB->currentText());
    QStringList lstNames, lstValues;
    const bool bRows = m_oQTOMAnalysis.resultRows(lstNames, lstValues);
    lstNames << QStringLiteral("Quantification Selection:") << QStringLiteral("Sequence name:");
    lstValues << pSequence->m_oWPQuantData.WellPlateName << m_strSequenceId;
    if (bRows) {
        updateResultsView(lstNames, lstValues);
        m_oQTOMAnalysis.setDisplayedResultData(m_strSequenceId, lstNames, lstValues);
    }

    // The record that a save writes.
    auto pRecord = std::make_unique<QTOMResultRecord>();
    pRecord->m_bRunResult = true;
    pRecord->m_strSequenceId = m_strSequenceId;
    if (C3DMesh* pSceneMesh = pSequence->get3DMesh()) {
        pRecord->m_oMesh = *pSceneMesh;
        pRecord->m_nMeshVertices = int(pSceneMesh->getNumOfVertices());
    }
    m_oQTOMAnalysis.get3DVolume(pRecord->m_oVolume);
    pRecord->m_oVolume.setResultLoadedStatus(true);
    pRecord->m_oMeasuredMaps = m_oQTOMAnalysis.measuredMaps();
    pRecord->m_oSimulatedMaps = m_oQTOMAnalysis.simulatedMaps();
    m_oQTOMAnalysis.getSelectedClickNumbers(pRecord->m_oClickNumbers);
    m_oQTOMAnalysis.getSelectedImgSourceNames(pRecord->m_oWaveFilterNames);
    m_oQTOMAnalysis.getSelectedExcitationEmissionWaves(pRecord->m_lstExcitation, pRecord->m_lstEmission);
    pRecord->m_strPlugin = pSolver->m_strMethodName;
    m_oQTOMAnalysis.getSelectedDynamicRanges(pRecord->m_oDynamicRanges);
    m_oQTOMAnalysis.getSelectedMinRadiance(pRecord->m_oMinRadiances);
    pRecord->m_nImageCount = pRecord->m_oWaveFilterNames.size();
    pRecord->m_strTissueName = strTissue;
    pRecord->m_strSourceName = strSpectrum;
    pRecord->m_oRegMatrices = m_oRunMatrices;
    pRecord->m_oPreviewParams = oParams;
    pRecord->m_oResultNames = lstNames;
    pRecord->m_oResultValues = lstValues;
    pRecord->m_oInputParams = oRunParams;
    pRecord->m_oInputParams.m_bMedianFilter = m_oQTOMAnalysis.isMedianFilterOn();
    pRecord->m_oWPQuantData = pSequence->m_oWPQuantData;
    m_pShownRecord = std::move(pRecord);

    m_pPhotonDensityMapsBtn->setEnabled(true);
    m_pExportResultsBtn->setEnabled(true);
    m_pSaveResultsBtn->setEnabled(true);
    setStatusHint(m_strAnalysisType + QStringLiteral(" reconstruction successful."));
    pWindow->activateWindow();
    if (m_pResultsTabControl)
        m_pResultsTabControl->setResultModifiedFlag(true);
    m_pBTOMResultsLbl->setText(m_strAnalysisType + QStringLiteral(" Analysis Results: (Unsaved)"));
    m_nResultState = 2;
    if (C3DVolume* pVolume = pWindow->get3DVolume())
        pVolume->setResultLoadedStatus(true);
    // The slice views were emptied before the run; they show the new source now.
    showTomoResultScene(pWindow);
    relistSavedResults.dismiss();
    refillSavedResults();
    showResultsNow();
    return true;
}

void CHXSQTOMPalette::showResultsNow()
{
    // The sequence window's new 3D scene was asked to draw first; with a large scene that keeps
    // the program busy for a while, and the palette's own request would wait behind it, showing
    // the tab of before while the status already says the work is done. It is drawn at once.
    QTOMTabWidget->setCurrentIndex(2);
    if (isVisible())
        repaint();
}

// ---- The photon density map window -----------------------------------------------------------

void CHXSQTOMPalette::onClickPhotonDensityMap()
{
    C3DMesh* pMesh = m_oQTOMAnalysis.get3DMesh();
    if (!pMesh)
        return;
    ReconstructionBase* pSolver = m_oQTOMAnalysis.m_p3DRecon;
    if (!m_oQTOMAnalysis.m_bResultsLoaded && !pSolver)
        return;
    std::vector<std::vector<float>> measured = m_oQTOMAnalysis.measuredMaps();
    std::vector<std::vector<float>> simulated = m_oQTOMAnalysis.simulatedMaps();
    if (measured.empty())
        return;
    CDLWindow oWindow(nullptr, "Photon Maps", Qt::Dialog);
    oWindow.setObjectName(QStringLiteral("Photon Maps"));
    oWindow.setWindowIcon(CHXUtilityFns::appIcon());
    const int nUnit = pSolver ? pSolver->m_oSelectedSeqInfo.m_iUnit : 1;
    if (nUnit == 3) {
        oWindow.setWindowTitle(QStringLiteral("NTF Efficiency Maps"));
        m_pPhotonDensityMapsBtn->setToolTip(tr("Show NTF Efficiency Map."));
    } else if (nUnit == 1) {
        oWindow.setWindowTitle(QStringLiteral("Photon Density Maps"));
        m_pPhotonDensityMapsBtn->setToolTip(tr("Show Photon Density Map."));
    }
    QStringList lstNames;
    m_oQTOMAnalysis.getSelectedImgSourceNames(lstNames);
    oWindow.loadSources(pMesh, &measured, &simulated, lstNames, static_cast<EDISPLAYUNIT>(nUnit));

    // The spots as offsets from the picture's centre in fractions of the surface's extent; the
    // window scales them by that extent (and turns y up).
    QHash<QString, QList<float>> hashX, hashY;
    if (CHXSSequenceDataset* pSequence = currentSequence()) {
        Coord3d oMin, oMax;
        pMesh->getBBox(oMin, oMax);
        const QList<CHXSDataset*> lstDatasets = pSequence->getDatasets();
        for (const QString& strName : lstNames) {
            CHXSDataset* pDataset = lstDatasets.value(strName.toInt() - 1, nullptr);
            CILImage* pImage = pDataset ? pDataset->getCoreImage(static_cast<tag_eimagetype>(17)) : nullptr;
            if (!pImage)
                continue;
            QString strX, strY;
            CPLClickInfo* pInfo = pDataset->getClickInfo();
            double dFov = 0.0;
            if (pInfo->getValue(QStringLiteral("luminescent image"), QStringLiteral("FL x-spot"), &strX) != 0
                || pInfo->getValue(QStringLiteral("luminescent image"), QStringLiteral("FL y-spot"), &strY) != 0
                || pInfo->getValue(QStringLiteral("luminescent image"), QStringLiteral("Field of View"), &dFov) != 0
                || pImage->getWidth() <= 0 || pImage->getHeight() <= 0 || !(dFov > 0.0))
                continue;
            const double dPixelsPerMm = double(pImage->getWidth()) / dFov / 10.0;
            auto positions = [dPixelsPerMm](const QString& strText, long nPixels, double dExtent) {
                QList<float> lst;
                for (const QString& strPiece : strText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                    bool bOk = false;
                    const double dPixel = strPiece.trimmed().toDouble(&bOk);
                    if (bOk && dExtent > 0.0)
                        lst << float((dPixel - double(nPixels / 2)) / (dPixelsPerMm * dExtent));
                }
                return lst;
            };
            hashX.insert(strName, positions(strX, pImage->getWidth(), std::fabs(oMax.x - oMin.x)));
            hashY.insert(strName, positions(strY, pImage->getHeight(), std::fabs(oMax.y - oMin.y)));
        }
    }
    oWindow.setTransIllumXPts(hashX);
    oWindow.setTransIllumYPts(hashY);
    CHXUtilityFns::setCanClose(false);
    oWindow.exec();
    CHXUtilityFns::setCanClose(true);
}
