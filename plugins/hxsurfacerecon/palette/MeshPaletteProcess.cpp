// Smoothing, restoring, decimating and refining the shown surface, and the CT threshold controls.

#include "palette/CHXSMeshTPalette.h"
#include "palette/MeshWorkers.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>

namespace {

/// The weight text of a smoothing level: Low 0.05, Medium 0.1, anything else 0.3.
QString weightOfLevel(const QString& strLevel)
{
    if (strLevel.compare(QStringLiteral("Low"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0.05");
    if (strLevel.compare(QStringLiteral("Medium"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0.1");
    return QStringLiteral("0.3");
}

/// The correction mode of a loss-recovery text: Volume 1, Height 2, anything else 0.
int correctionMode(const QString& strText)
{
    if (strText.compare(QStringLiteral("Volume"), Qt::CaseInsensitive) == 0)
        return 1;
    if (strText.compare(QStringLiteral("Height"), Qt::CaseInsensitive) == 0)
        return 2;
    return 0;
}

/// Runs a mesh worker with a progress thread and an abortable long process of kind 4; true when
/// it ended without an abort.
template <typename Worker>
bool runWorker(Worker& oWorker, const QString& strMessage, int nSteps)
{
    // The worker type has to offer start, wait and requestStop. True only says that no abort was
    // seen, not that there is a result, so callers still ask hasResult.
    CAutoProgressUpdate oProgress(strMessage);
    CHXProcess::startLongProcess(nSteps, HXS_LONGPROCESS_SURFACE_MESH, true, QStringLiteral("Aborting..."));
    hxtoolkit::processEvents();
    oProgress.start();
    oWorker.start();
    bool bAborted = false;
    // The wait answers true once the thread has ended, so the body runs about every 20 ms while it
    // works. An abort that comes after the end is not looked at, and the run counts as completed.
    while (!oWorker.wait(20)) {
        hxtoolkit::processEvents();
        if (CHXProcess::isProcessAborted()) {
            bAborted = true;
            oWorker.requestStop();
            // The callers keep the worker as a local variable, so its thread must be over before
            // this function returns and the worker is destroyed.
            hxtoolkit::finishWorker(oWorker, strMessage);
            break;
        }
    }
    hxtoolkit::acceptIfEnded(oWorker);
    oProgress.stop();
    CHXProcess::endLongProcess(HXS_LONGPROCESS_SURFACE_MESH);
    return !bAborted;
}

} // namespace

// With a sequence, smoothing starts from the restored mesh, so nLevel is absolute: level 2
// followed by level 3 gives three passes on the restored surface, not five. Without one, the
// passes are applied to the mesh as it stands and add up.
void CHXSMeshTPalette::onClickMeshSmoothing(int nLevel)
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    CHXSDataset* pDataset = pActive ? pActive->getDataset() : nullptr;
    m_strSmoothFactor = weightOfLevel(m_pSmoothingCB->currentText());
    const int nMode = correctionMode(m_pLossRecoverCB->currentText());
    bool bIterations = false, bWeight = false;
    const int nIterations = m_strSmoothIterations.toInt(&bIterations);
    const float fWeight = m_strSmoothFactor.toFloat(&bWeight);
    // Iterations that are no number, or a weight outside 0 to 1, end the step without a message.
    // The limits themselves are accepted.
    if (!bIterations || !bWeight || fWeight < 0 || fWeight > 1)
        return;
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (pSequence) {
        C3DMesh* pMesh = pSequence->get3DMesh();
        if (!pMesh || !pMesh->isValid()) {
            CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                        QStringLiteral("There is no Mesh Data,Please check it out!"), QString());
            return;
        }
        // Level 0 runs no pass, so it simply brings back the restored surface. The loop tests the
        // pointer because the restore may give no mesh.
        pMesh = pSequence->restoreMesh();
        lockSLMeshGenData(true);
        for (int i = 0; pMesh && i < nLevel; ++i)
            pMesh->laplacian_smoothing(9, nIterations, 0, fWeight);
        // The 3D view and the sections of the three slice views show the smoothed surface.
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        if (C3DScene* pScene = pWindow ? pWindow->get3DScene() : nullptr) {
            pScene->refresh();
            showSurfaceSections(pWindow, pMesh);
        }
        lockSLMeshGenData(false);
        m_pMeshResotreBtn->setEnabled(true);
        setResultModified(true);
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
        m_pResultsTabControl->setStatusOfButtons(false, false, true);
        return;
    }
    if (!pDataset) {
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), QStringLiteral("There is no generated surface"),
                                    QString());
        return;
    }
    // The palette's sequence was not found, so the mesh is reached through the sequence that the
    // active window's dataset belongs to.
    CHXSSequenceDataset* pOwner = pDataset->getSequenceDataset();
    C3DMesh* pMesh = pOwner ? pOwner->get3DMesh() : nullptr;
    if (!pMesh || !pMesh->isValid())
        return;
    lockSLMeshGenData(true);
    for (int i = 0; i < nLevel; ++i)
        pMesh->laplacian_smoothing(5, nIterations, nMode, fWeight);
    if (C3DVolume* pVolume = pOwner->get3DVolume())
        pVolume->clear();
    if (C3DScene* pScene = pActive->get3DScene())
        pScene->refresh();
    lockSLMeshGenData(false);
    // Restoring looks up the palette's sequence, which this path does not have, so the button is
    // switched off.
    m_pMeshResotreBtn->setEnabled(false);
}

void CHXSMeshTPalette::onClickRestoreMesh()
{
    // The threshold display is turned off first, even when no sequence is found. The handler is
    // called directly because setChecked does not emit clicked.
    onShowVolumeThresholdCheckboxClicked(false);
    m_pShowVolumeThresholdCheckbox->setChecked(false);
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence)
        return;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    // Announced before the first change, so that a pending save question gets its chance while the
    // old surface is still there.
    announceSceneChange();
    if (C3DVolume* pVolume = pSequence->get3DVolume())
        pVolume->clear();
    if (pWindow && pWindow->get3DSGManager())
        pWindow->get3DSGManager()->removeAllSources();
    pSequence->restoreMesh();
    if (pWindow)
        pWindow->update3DView();
    // Both smoothing controls return to their first setting to match the restored surface. With
    // their signals live, the resets could start a new smoothing run.
    bool b = m_pMeshsmoothspinBox->blockSignals(true);
    m_pMeshsmoothspinBox->setValue(0);
    m_pMeshsmoothspinBox->blockSignals(b);
    m_pMeshsmoothspinBox->setEnabled(true);
    b = m_pSmoothingCB->blockSignals(true);
    m_pSmoothingCB->setCurrentIndex(0);
    m_pSmoothingCB->blockSignals(b);
    if (pWindow)
        pWindow->activateWindow();
}

// The worker keeps its result to itself and the shown mesh is overwritten here, after the thread
// has ended. A cancelled run therefore leaves the surface as it was.
void CHXSMeshTPalette::onClickMeshDecimate()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    C3DMesh* pMesh = pActive ? pActive->get3DMesh() : nullptr;
    if (!pMesh)
        return;
    MeshDecimate oWorker(pMesh, m_pNumDecimateNodes->value());
    announceSceneChange();
    setStatusHint(QStringLiteral("Performing surface vertices decimation..."));
    if (!runWorker(oWorker, QStringLiteral("Performing surface vertices decimation..."), 10)) {
        setStatusHint(QStringLiteral("Surface element decimation canceled."));
        return;
    }
    // Without a result the mesh is neither changed nor marked as modified, yet the view is still
    // updated.
    if (oWorker.hasResult()) {
        *pMesh = oWorker.result();
        // A changed surface is unsaved: the save question protects it.
        setResultModified(true);
    }
    pActive->update3DView();
}

void CHXSMeshTPalette::onClickMeshRefine()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    C3DMesh* pMesh = pActive ? pActive->get3DMesh() : nullptr;
    // An empty mesh is turned away because there is nothing to refine, and because the triangle
    // count also serves as the number of progress steps.
    if (!pMesh || pMesh->getNumOfTriangles() == 0)
        return;
    MeshRefine oWorker(pMesh, m_pRefineAreaThrethod->value(), 1.2217304763960306);
    announceSceneChange();
    setStatusHint(QStringLiteral("Performing surface element refinement..."));
    if (!runWorker(oWorker, QStringLiteral("Performing surface element refinement..."), int(pMesh->getNumOfTriangles()))) {
        setStatusHint(QStringLiteral("Surface element refinement canceled."));
        return;
    }
    // As with decimation, the refined mesh replaces the shown one only after a completed run, and
    // only then does the surface count as unsaved.
    if (oWorker.hasResult()) {
        *pMesh = oWorker.result();
        setResultModified(true);
    }
    pActive->update3DView();
}

// ---- CT threshold controls ------------------------------------------------------------------------

void CHXSMeshTPalette::setVolumeThresholdBar(int nValue)
{
    // Setting the value already shown does nothing. Otherwise the bar and the spin box are both
    // set with signals blocked, so neither calls the other's handler; each limits the value to its
    // own range.
    if (nValue == m_pVolumeThresholdBar->value())
        return;
    bool b = m_pVolumeThresholdBar->blockSignals(true);
    m_pVolumeThresholdBar->setValue(nValue);
    m_pVolumeThresholdBar->blockSignals(b);
    b = m_pVolumeThresholdSpinBox->blockSignals(true);
    m_pVolumeThresholdSpinBox->setValue(nValue);
    m_pVolumeThresholdSpinBox->blockSignals(b);
}
