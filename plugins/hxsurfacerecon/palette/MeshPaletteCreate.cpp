// The palette's road from "Generate Surface" to a structured-light surface in the sequence's 3D
// scene: the parameters, the wizard, the view module's worker and the final step.

#include "palette/CHXSMeshTPalette.h"

#include "structuredlight/SLReconstruction.h"
#include "structuredlight/SLWizard.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <memory>

// Locking sets the wait cursor and forbids closing the application; unlocking undoes both. A
// caller that locks must unlock on each way out, or the application stays under the wait cursor
// and cannot be closed.
void CHXSMeshTPalette::lockSLMeshGenData(bool bLock)
{
    CHXUtilityFns::setCanClose(!bLock);
    if (bLock)
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    else
        CHXUtilityFns::restoreCursor();
}

// Fills oParams from the palette's controls. When either spin box is missing it answers false and
// leaves oParams untouched; the three combo boxes are read without a test, so they must exist by
// then.
bool CHXSMeshTPalette::getSLMeshParams(SSLAParamsTabData& oParams)
{
    if (!m_pSLAUnwrapSpinBox || !m_pSLBinningSpinBox)
        return false;
    // The spin box number is translated, not stored as it is. setSLMeshParams undoes one such case
    // when it shows a stored 9 as 1.
    oParams.nPathAveragingSize = pathAveragingSize(m_pSLAUnwrapSpinBox->value());
    oParams.bReconstruction = false;
    oParams.nReserved = 0;
    oParams.nMeshStep = m_pSLBinningSpinBox->value();
    oParams.nSubjectType = subjectTypeOf(m_pObjTypeCombox->currentText());
    // The match ignores case and accepts the word anywhere in the text; a text without it, an
    // empty one included, gives false.
    oParams.bDorsal = m_pOrientCombox->currentText().toLower().contains(QStringLiteral("dorsal"));
    // The surface type is the position in the box, so reordering its entries changes the meaning
    // of the number. With nothing selected it is -1.
    oParams.nSurfaceType = m_pSurfaceTypeCB->currentIndex();
    return true;
}

// Puts back the path averaging size alone; the other parameters do not reach their controls.
// Signals are blocked so that the new value sets off no handler, and the earlier blocking state is
// restored instead of being forced to unblocked.
void CHXSMeshTPalette::setSLMeshParams(SSLAParamsTabData& oParams)
{
    const bool b = m_pSLAUnwrapSpinBox->blockSignals(true);
    m_pSLAUnwrapSpinBox->setValue(oParams.nPathAveragingSize == 9 ? 1 : oParams.nPathAveragingSize);
    m_pSLAUnwrapSpinBox->blockSignals(b);
}

// Keeps the value odd by stepping an even one down: 6 becomes 5, while 5 passes unchanged. The
// correction is made with signals blocked, so the handler does not call itself again.
void CHXSMeshTPalette::onSLAUnwrapSpinBoxvalueChanged(int iValue)
{
    if (iValue % 2 != 0)
        return;
    const bool b = m_pSLAUnwrapSpinBox->blockSignals(true);
    m_pSLAUnwrapSpinBox->setValue(iValue - 1);
    m_pSLAUnwrapSpinBox->blockSignals(b);
}

// Runs from the click to the finished surface on the calling thread: checks, parameters, wizard,
// worker, then applyViewMesh and finishCreation. Only the reconstruction runs on the module's own
// thread; the scene is changed after that thread has ended.
void CHXSMeshTPalette::onClickCreateMesh()
{
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        postLogEntry(QStringLiteral("Unable to proceed with mesh reconstruction as acquisition is in progress, please try "
                                    "again later."), 2);
        return;
    }
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    CHXSSequenceWindow* pWindow = nullptr;
    // With a sequence, it must be fully loaded, be a structured light or CT sequence and not be
    // multi-view. Without one, the active window's dataset has to be a structured light dataset. A
    // refusal here returns before anything is locked.
    if (pSequence) {
        pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        if (!pSequence->getSequenceLoadSuccess()) {
            setStatusHint(QStringLiteral("Unable to continue multi-view Surface Topography Analysis - partially loaded sequence."));
            return;
        }
        if (!pSequence->isSLASequence() && !pSequence->isCTSequence(false)) {
            setStatusHint(QStringLiteral("Unable to continue Surface Topography Analysis - partially loaded sequence."));
            return;
        }
        if (pSequence->isMultiViewSequence()) {
            setStatusHint(QStringLiteral("Unable to continue multi-view Surface Topography Analysis - Kaltra3D not supported."));
            return;
        }
    } else {
        CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
        CHXSDataset* pDataset = pActive ? pActive->getDataset() : nullptr;
        if (!pDataset || !pDataset->isSLADataset()) {
            setStatusHint(QStringLiteral("Invalid dataset-unable to continue."));
            return;
        }
    }
    lockSLMeshGenData(true);
    // Waits up to about five seconds for a pending save question and then goes on whether or not
    // it was answered.
    announceSceneChange();
    // A sequence without an open window ends here. finishCreation then only enables the smoothing
    // and refine controls again.
    if (pSequence && !pWindow) {
        lockSLMeshGenData(false);
        finishCreation(pSequence, false);
        return;
    }
    SSLAParamsTabData oParams;
    if (!getSLMeshParams(oParams)) {
        postLogEntry(QStringLiteral("Wrong surface reconstruciton parameter"), 3);
        lockSLMeshGenData(false);
        finishCreation(pSequence, false);
        return;
    }
    setStatusHint(QStringLiteral("Starting surface topography reconstruction..."));
    // The dataset to reconstruct is the one named in the view box, which need not be the one the
    // checks above looked at.
    CHXSDataset* pDataset = CHXSDataset::getDataset(m_pSLAViewCB->currentText().trimmed());
    if (!pDataset) {
        postLogEntry(QStringLiteral("Unable to access the selected dataset for structured light surface reconstruction."), 3);
        lockSLMeshGenData(false);
        return;
    }
    // The module is owned here and freed on each return. The list handed to the wizard holds a
    // plain pointer to it and owns nothing.
    auto pModule = std::make_unique<CSLModule>();
    pModule->setSLAParams(oParams);
    if (!pModule->loadData(pDataset, true)) {
        lockSLMeshGenData(false);
        return;
    }
    QList<CSLModule*> lstModules{pModule.get()};
    bool bAccepted = false;
    {
        auto* pWizard = new CSLWizard(&lstModules, false, pWindow, nullptr);
        // The wizard needs a normal cursor, so the lock is lifted while it is open. That also
        // allows closing the application, which is why closing is forbidden again right after.
        lockSLMeshGenData(false);
        CHXUtilityFns::setCanClose(false);
        setStatusHint(QStringLiteral("Define crop region and threshold..."));
        // One-click generation crops and masks without showing the dialog and counts as accepted,
        // so the cancel branch below is reached only from the dialog.
        if (CHXProcess::isOneclick3DMeshGeneration()) {
            pWizard->autoCropAndMask();
            bAccepted = true;
        } else {
            bAccepted = pWizard->exec() == QDialog::Accepted;
        }
        lockSLMeshGenData(true);
        CHXUtilityFns::setCanClose(true);
        hxtoolkit::processEvents();
        // The wizard goes before the module's thread starts and while the list it points to still
        // exists.
        delete pWizard;
    }
    if (!bAccepted) {
        lockSLMeshGenData(false);
        setStatusHint(QStringLiteral("Surface Topography cancelled by user."));
        return;
    }

    bool bAborted = false;
    {
        CAutoProgressUpdate oProgress(QStringLiteral("Performing surface reconstruction..."));
        CHXProcess::startLongProcess(5, HXS_LONGPROCESS_SURFACE_MESH, true, QStringLiteral("Aborting..."));
        hxtoolkit::processEvents();
        oProgress.start();
        pModule->start();
        CHXProcess::setProcessMessage(QStringLiteral("Performing surface topography reconstruction on:"), nullptr);
        // Each pass serves events, looks for an abort and then waits up to 10 ms for the thread.
        // Without the served events the window would freeze and an abort click could not arrive.
        while (pModule->isRunning()) {
            QThread::yieldCurrentThread();
            hxtoolkit::processEvents(hxtoolkit::ServedEvents::All, 20);
            if (CHXProcess::isProcessAborted()) {
                bAborted = true;
                break;
            }
            pModule->wait(10);
        }
        if (bAborted) {
            setStatusHint(QStringLiteral("Surface Topography reconstruction canceled."));
            // The worker ends at its next check; it writes nothing outside the module.
            pModule->requestStop();
            // The thread has to be over before this method goes on, because the module is
            // destroyed further down and a running thread would then work on freed memory.
            hxtoolkit::finishWorker(*pModule, QStringLiteral("Surface Topography reconstruction"));
        }
        hxtoolkit::acceptIfEnded(*pModule);
        // The parameters the module really used, which the wizard may have changed, are copied to
        // the palette's own module. This happens after an abort as well.
        if (pWindow) {
            SSLAParamsTabData oUsed;
            pModule->getSLAParams(oUsed);
            m_oSLModule.loadSLAParams(oUsed);
        }
        oProgress.stop();
        CHXProcess::endLongProcess(HXS_LONGPROCESS_SURFACE_MESH);
    }
    bool bReplaced = false;
    if (!bAborted) {
        // The interaction state is remembered here and put back after the second long process,
        // which cannot be aborted because it changes the scene.
        const bool bDisabled = CHXProcess::getDisableUserInteraction();
        CHXProcess::startLongProcess(5, HXS_LONGPROCESS_SURFACE_MESH, false, QStringLiteral("Aborting..."));
        CHXProcess::setProcessMessage(QStringLiteral("Updating 3D View...") + pDataset->getClickNumber(), nullptr);
        bReplaced = applyViewMesh(*pModule, pSequence);
        // The smoothing level returns to 0, whatever applyViewMesh answered. Signals are blocked
        // so that the reset does not start a smoothing run.
        const bool b = m_pMeshsmoothspinBox->blockSignals(true);
        m_pMeshsmoothspinBox->setValue(0);
        m_pMeshsmoothspinBox->blockSignals(b);
        CHXProcess::endLongProcess(HXS_LONGPROCESS_SURFACE_MESH);
        CHXProcess::disableUserInteraction(bDisabled);
        hxtoolkit::processEvents();
    }
    pModule.reset();
    lockSLMeshGenData(false);
    // The final step runs after an abort too; it marks a new surface only when one replaced the
    // scene's mesh.
    finishCreation(pSequence, bReplaced);
}

// Adds the view's surface grid to pGrids and its angle to pAngles. The angle is added even when no
// grid could be made, so the two lists match index by index only while each view yields a grid.
void CHXSMeshTPalette::addGridAndViewAngleToLists(QList<VdGridData<double>>* pGrids, QList<int32_t>* pAngles,
                                                  CSLModule* pView, double dFirstValidRow, double dLastValidRow)
{
    if (!pGrids || !pView)
        return;
    const auto nAngle = static_cast<int32_t>(pView->angleOfView());
    CSLReconstruction* pReconstruction = pView->reconstruction();
    float(*pPoints)[3] = nullptr;
    int nWidth = 0, nHeight = 0;
    if (pReconstruction && pReconstruction->generateSurfaceGrid(&pPoints, nWidth, nHeight) == 0 && pPoints) {
        // The factors are widened before multiplying, so the product is not formed in int. A 640
        // by 480 grid gives 307200 points, hence 921600 doubles in the copy, which is needed
        // because the grid type here holds doubles.
        const size_t nCount = size_t(nWidth) * size_t(nHeight);
        const auto pDoubles = std::make_unique<double[][3]>(nCount);
        for (size_t i = 0; i < nCount; ++i)
            for (int c = 0; c < 3; ++c)
                pDoubles[i][c] = double(pPoints[i][c]);
        VdGridData<double> oGrid;
        if (oGrid.loadData(pDoubles.get(), int32_t(nCount)) > 0) {
            oGrid.rowFractionStart = dFirstValidRow;
            oGrid.rowFractionEnd = dLastValidRow;
            pGrids->append(oGrid);
        }
    }
    // The points are released with free, not delete[]. Freeing a null pointer does nothing, so
    // this one call serves the paths without a grid too.
    std::free(pPoints);
    if (pAngles)
        pAngles->append(nAngle);
}

// Shows the module's result and answers true only when a sequence's mesh was replaced;
// finishCreation relies on that to mark a new surface. The module's thread must have ended before
// this is called.
bool CHXSMeshTPalette::applyViewMesh(CSLModule& oModule, CHXSSequenceDataset* pSequence)
{
    CHXSDataset* pDataset = oModule.dataset();
    CHXSImageWindow* pImageWindow = pDataset ? CHXSImageWindow::getImageWindow(pDataset) : nullptr;
    if (pImageWindow) {
        if (!pImageWindow->isVisible()) {
            pImageWindow->showNormal();
            pImageWindow->move(0, 70);
            pImageWindow->hide();
        }
        if (pDataset->isSLADataset())
            pImageWindow->update3DView();
    }
    CSLReconstruction* pReconstruction = oModule.reconstruction();
    // A failed analysis or an invalid mesh stops here, before the sequence's volume, sources and
    // mesh are touched, so the old surface stays in the scene.
    if (!oModule.analysisSucceeded() || !pReconstruction || !pReconstruction->mesh().isValid())
        return false;
    if (pDataset && oModule.heightMap())
        pDataset->addHeightMapImage(oModule.heightMap());
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (pSequence) {
        if (C3DVolume* pVolume = pSequence->get3DVolume()) {
            pVolume->clear();
            pSequence->setOriginalVoxels(*pVolume);
        }
        // Sources are removed whenever the surface is replaced; restoring and loading a surface do
        // the same.
        if (pWindow && pWindow->get3DSGManager())
            pWindow->get3DSGManager()->removeAllSources();
        // The colour is read before the update, since afterwards the mesh holds the new surface
        // and the old colour is gone.
        const SurfaceColour oBefore = surfaceColourOf(pSequence->get3DMesh());
        pSequence->update3DMesh(pReconstruction->mesh());
        colourNewSurface(pWindow, pSequence->get3DMesh(), oBefore);
    }
    if (CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd())
        pActive->onSignalUpdatePreference();
    if (pWindow) {
        pWindow->raise();
        pWindow->activateWindow();
        pWindow->update3DView();
        showSurfaceSections(pWindow, pSequence->get3DMesh());
    } else if (pImageWindow) {
        pImageWindow->activateWindow();
    }
    // Either window may be null, hence the test. The casts give both entries one type, which the
    // braced list needs.
    for (QWidget* pShown : {static_cast<QWidget*>(pImageWindow), static_cast<QWidget*>(pWindow)})
        if (pShown && pShown->isMinimized()) {
            pShown->showNormal();
            pShown->move(0, 70);
        }
    // Without a sequence the surface stays with the view's dataset: no scene mesh was replaced.
    return pSequence != nullptr;
}

// Copies the colour of the first face set by value, because the pointer leads into a mesh that is
// about to change. bValid is set only when there is a mesh with a face set and a colour.
CHXSMeshTPalette::SurfaceColour CHXSMeshTPalette::surfaceColourOf(C3DMesh* pMesh)
{
    SurfaceColour o;
    const float* pColour = pMesh && !pMesh->faceSets().isEmpty() ? pMesh->getFaceSetColor(0) : nullptr;
    if (pColour) {
        std::copy(pColour, pColour + 3, o.aRgb);
        o.bValid = true;
    }
    return o;
}

void CHXSMeshTPalette::colourNewSurface(CHXSChildWindow* pWindow, C3DMesh* pMesh, const SurfaceColour& oBefore)
{
    if (!pMesh)
        return;
    // A colour the user chose for the window's surface stays with the surface that replaces it.
    if (pWindow && pWindow->isUserSurfaceColorSet() && oBefore.bValid) {
        pMesh->setFaceSetColor(oBefore.aRgb);
        return;
    }
    S3DViewSettings oSettings;
    CHXPreference::get3DViewPreferences(oSettings);
    // Colour channels run from 0 to 255 and the mesh takes 0 to 1, so a red of 51 becomes 0.2.
    const float aColor[3] = {float(oSettings.m_o3DSurfaceColor.red() / 255.0),
                             float(oSettings.m_o3DSurfaceColor.green() / 255.0),
                             float(oSettings.m_o3DSurfaceColor.blue() / 255.0)};
    pMesh->setFaceSetColor(aColor);
}

void CHXSMeshTPalette::showSurfaceSections(CHXSSequenceWindow* pWindow, C3DMesh* pMesh)
{
    C3DScene* pScene = pWindow ? pWindow->get3DScene() : nullptr;
    if (!pScene)
        return;
    // The slice views draw the new surface's sections at once.
    pScene->createSliceDisplayLists();
    // Without a mesh nothing is marked dirty, but the slice views are still refreshed. The marking
    // must come before the refresh to have an effect on it.
    if (pMesh)
        pScene->setSliceDirty(pMesh, C3DScene::ALL_SLICE_VIEWS, true);
    pScene->refreshSliceViews();
}

// Has two parts: the controls are enabled on each call, even after an abort, while the rest needs
// a window and a replaced mesh.
void CHXSMeshTPalette::finishCreation(CHXSSequenceDataset* pSequence, bool bMeshReplaced)
{
    m_pMeshsmoothspinBox->setEnabled(true);
    m_pMeshRefineBtn->setEnabled(true);
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (!pWindow || !bMeshReplaced)
        return;
    if (CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd())
        pActive->onSignalUpdatePreference();
    if (C3DMesh* pMesh = pSequence->get3DMesh())
        pMesh->setAlias(QStringLiteral("Structure Light Surface"));
    // The back mesh is what saving writes as the original surface, so it must be set to the new
    // one before any smoothing changes the shown mesh.
    pSequence->setBackMesh();
    // From here on askToSaveExistingResults offers to save this surface before it is replaced.
    setResultModified(true);
    m_bSurfaceMade = true;
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
    m_pResultsTabControl->setStatusOfButtons(false, false, true);
}
