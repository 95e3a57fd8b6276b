// The CT page of the palette: the subject thresholds, the threshold slider with its magenta
// preview on the volume and slice views, and the surface made from the sequence's CT volume.

#include "palette/CHXSMeshTPalette.h"

#include "ct/CTSurfaceRecon.h"
#include "ct/VolumeThreshold.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxmeshvolume/script/ScriptManagerKernel.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxmeshvolume/volume/ScalarVolume.h"
#include "hxmeshvolume/volume/VolumeSmoothing.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

const QString kVolumeNode = QStringLiteral("GLVolume");

/// A 1024-byte copy of a colour table.
unsigned char* copyTable(const unsigned char* pTable)
{
    // The caller owns the copy and has to free it with delete[]. The two saved tables of the
    // preview are made here and freed in restorePreview(). The source must not be null and must
    // hold at least 1024 bytes.
    auto* pCopy = new unsigned char[1024];
    std::memcpy(pCopy, pTable, 1024);
    return pCopy;
}

C3DScene* sceneOf(CHXSSequenceWindow* pWindow)
{
    return pWindow ? pWindow->get3DScene() : nullptr;
}

void markSlicesDirty(CHXSSequenceWindow* pWindow, C3DVolumeData* pNode)
{
    // A null window or a window without a scene makes this a no-op, so callers need not check the
    // window first.
    if (C3DScene* pScene = sceneOf(pWindow)) {
        pScene->setSliceDirty(pNode, C3DScene::ALL_SLICE_VIEWS, true);
        pScene->refreshSliceViews();
    }
}

} // namespace

// ---- lookups --------------------------------------------------------------------------------------

C3DVolumeData* CHXSMeshTPalette::ctVolumeNode(CHXSSequenceDataset* pSequence) const
{
    // Null comes back for a null sequence, for a sequence without a scene graph manager and for a
    // node that is missing or of another type. Callers can therefore pass an unchecked sequence
    // lookup and test just the result.
    C3DSGManager* pManager = pSequence ? pSequence->get3DSGManager() : nullptr;
    return pManager ? dynamic_cast<C3DVolumeData*>(pManager->getNode(kVolumeNode)) : nullptr;
}

void CHXSMeshTPalette::showHounsfieldText(CHXSSequenceDataset* pSequence, int nThreshold)
{
    // For a sequence that fails this test, or one without a window or scene, the label keeps its
    // last text.
    if (!pSequence || !pSequence->isKaltraOrvexCTSequence())
        return;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    C3DScene* pScene = sceneOf(pWindow);
    if (!pScene)
        return;
    unsigned short nLevel = 0;
    float fValue = 0.0f;
    int nHU = 0, nStatus = 0;
    QString strText;
    // The clamp comes before the cast because the converter takes one byte: 300 becomes 255, where
    // a bare cast would wrap it to 44.
    pScene->CTVoxelByteValueConverter(pWindow, static_cast<unsigned char>(qBound(0, nThreshold, 255)), &nLevel, &fValue,
                                      &nHU, &nStatus, &strText);
    m_pVolumeThresholdLabel->setText(strText);
}

// ---- subjects and their thresholds ----------------------------------------------------------------

void CHXSMeshTPalette::onCTsurfaceObjectChanged(int nIndex)
{
    // Selects a subject for the current sequence: the combo box, the slider, the spin box, the
    // label and the tracked status are all brought to the subject's stored threshold. Thresholds
    // are kept per sequence and then per subject text, so a subject met before gets its stored
    // entry back instead of a new one. No preview is drawn here.
    if (m_strSequenceID.isEmpty())
        return;
    const bool bNewTable = !m_oVolumeThresholdTables.contains(m_strSequenceID);
    if (bNewTable)
        m_oVolumeThresholdTables.insert(m_strSequenceID, VolumeThrsholdDataTable());
    // The slot can also be called directly, as restoreTrackedSubject() does with 0, when the combo
    // box may show another row. Signals are blocked so that the row change does not enter this
    // slot again.
    if (m_pSciptNameCbx->currentIndex() != nIndex) {
        const bool b = m_pSciptNameCbx->blockSignals(true);
        m_pSciptNameCbx->setCurrentIndex(nIndex);
        m_pSciptNameCbx->blockSignals(b);
    }
    m_oDataStatusOnTrack[m_strSequenceID].nSubjectIndex = nIndex;
    const QString strSubject = m_pSciptNameCbx->itemText(nIndex);

    // The reference points into the hash, so nothing may be inserted into or removed from
    // m_oVolumeThresholdTables while it is in use. The entry exists by now, because a missing one
    // was inserted above.
    VolumeThrsholdDataTable& oTable = m_oVolumeThresholdTables[m_strSequenceID];
    VolumeThreshold* pThreshold = oTable.oThresholds.value(strSubject, nullptr);
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    // The first selection of a subject makes its threshold from the table's base threshold.
    // Without a volume node the method stops here, with the row already tracked but the slider,
    // spin box and label unchanged.
    if (!pThreshold) {
        C3DVolumeData* pNode = ctVolumeNode(pSequence);
        if (!pSequence || !pNode)
            return;
        if (bNewTable)
            oTable.nBaseThreshold = pNode->getVolumeMeasureThreshold();
        pThreshold = makeSubjectThreshold(strSubject, oTable.nBaseThreshold);
        oTable.oThresholds.insert(strSubject, pThreshold);
    }
    // Both controls are set with signals blocked. Otherwise each change could run its own slot,
    // which would track the value again and draw a preview nobody asked for.
    bool b = m_pVolumeThresholdBar->blockSignals(true);
    m_pVolumeThresholdBar->setValue(pThreshold->threshold);
    m_pVolumeThresholdBar->blockSignals(b);
    b = m_pVolumeThresholdSpinBox->blockSignals(true);
    m_pVolumeThresholdSpinBox->setValue(pThreshold->threshold);
    m_pVolumeThresholdSpinBox->blockSignals(b);
    showHounsfieldText(pSequence, pThreshold->threshold);
    m_oDataStatusOnTrack[m_strSequenceID].nThreshold = pThreshold->threshold;
}

void CHXSMeshTPalette::onSurfaceThresholdReset()
{
    if (!m_pVolumeThresholdBar)
        return;
    // Moving the slider changes the tracked status, not the subject's stored threshold, so
    // selecting the current subject again brings the stored value back. With 60 stored and the
    // slider moved to 90, the slider, spin box and tracked threshold all return to 60. A preview
    // that is switched on is then redrawn at that value.
    onCTsurfaceObjectChanged(m_pSciptNameCbx->currentIndex());
    if (m_pShowVolumeThresholdCheckbox->isChecked())
        onShowVolumeThresholdCheckboxClicked(true);
}

void CHXSMeshTPalette::restoreTrackedSubject(CHXSSequenceDataset* pSequence, C3DVolumeData* pNode)
{
    // A measured threshold of 0 leaves the controls as they are, and nothing is tracked for the
    // sequence.
    if (!pSequence || !pNode || pNode->getVolumeMeasureThreshold() == 0)
        return;
    const QString strID = pSequence->getSequenceID();
    // Both hashes must know the sequence, otherwise the first subject is selected afresh. That
    // selection works on m_strSequenceID and not on pSequence, so pSequence has to be the current
    // sequence by the time this is called.
    if (m_oDataStatusOnTrack.contains(strID) && m_oVolumeThresholdTables.contains(strID)) {
        const DataStatusOnTrack oStatus = m_oDataStatusOnTrack.value(strID);
        const bool b = m_pSciptNameCbx->blockSignals(true);
        m_pSciptNameCbx->setCurrentIndex(oStatus.nSubjectIndex);
        m_pSciptNameCbx->blockSignals(b);
        // Unlike the combo box above, the slider keeps its signals on, so a value that differs
        // from the present one is announced to its listeners.
        m_pVolumeThresholdBar->setValue(oStatus.nThreshold);
    } else {
        onCTsurfaceObjectChanged(0);
    }
}

// ---- the threshold preview ------------------------------------------------------------------------

void CHXSMeshTPalette::trackThreshold(int nValue)
{
    // The value is kept under the sequence's ID, which lets restoreTrackedSubject() bring it back
    // when the sequence is shown again. It is clamped first because the status stores one byte.
    if (!m_strSequenceID.isEmpty())
        m_oDataStatusOnTrack[m_strSequenceID].nThreshold = static_cast<unsigned char>(qBound(0, nValue, 255));
}

void CHXSMeshTPalette::hideMeshForPreview(CHXSSequenceDataset* pSequence)
{
    C3DMesh* pMesh = pSequence ? pSequence->get3DMesh() : nullptr;
    if (!pMesh)
        return;
    // The visibility is read just once per preview. For a visible mesh the first call keeps true
    // and hides it; a second call without this test would read false, and the mesh would stay
    // hidden after the preview.
    if (!m_bMeshHiddenForPreview) {
        m_bMeshShownBeforePreview = pMesh->isDisplayed();
        m_bMeshHiddenForPreview = true;
    }
    pMesh->show(false);
}

void CHXSMeshTPalette::showMeshAfterPreview(CHXSSequenceDataset* pSequence)
{
    C3DMesh* pMesh = pSequence ? pSequence->get3DMesh() : nullptr;
    // Without a preceding hide the mesh is not touched, so calling this twice does not override a
    // later change of its visibility. The flag is cleared even when the mesh is gone, so that the
    // next preview reads the visibility of the mesh it finds.
    if (pMesh && m_bMeshHiddenForPreview)
        pMesh->show(m_bMeshShownBeforePreview);
    m_bMeshHiddenForPreview = false;
}

void CHXSMeshTPalette::saveVolumeColorTable(C3DVolumeData* pNode)
{
    // A table that is already saved is kept: during a preview the node holds preview colours, and
    // copying those would lose the real ones.
    if (pNode && !m_pSavedVolumeColorTable)
        m_pSavedVolumeColorTable = copyTable(pNode->getVolumeColorTable());
}

void CHXSMeshTPalette::on3DVolumeThresholdChanged(int nThreshold)
{
    // Draws the preview for one threshold on the slice and volume views. It hides no mesh and
    // restores nothing; its callers do that around it. They also call saveVolumeColorTable()
    // first, because with no saved volume table this method just copies the colours and returns
    // without drawing.
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    C3DVolumeData* pNode = ctVolumeNode(pSequence);
    if (!pWindow || !pNode)
        return;
    const auto t = static_cast<unsigned char>(qBound(0, nThreshold, 255));
    // The slice colours are copied before markSliceTable() changes them for the first time. Later
    // calls find the copy and leave it alone until restorePreview() frees it.
    if (!m_pSavedSliceColorTable)
        m_pSavedSliceColorTable = copyTable(pNode->getSliceColorTable());
    showHounsfieldText(pSequence, t);
    if (!m_pSavedVolumeColorTable) {
        // The first call only keeps the colours that the preview replaces.
        m_pSavedVolumeColorTable = copyTable(pNode->getVolumeColorTable());
        return;
    }
    // Each preview starts from the saved slice colours.
    unsigned char aSlice[1024];
    std::memcpy(aSlice, m_pSavedSliceColorTable, sizeof aSlice);
    markSliceTable(t, aSlice);
    pNode->setSliceColorTable(aSlice, false, true);
    // The slice views map levels through their own colour scale (Auto Fit moves its lower end):
    // they are told the level too, so that they mark the voxels the volume view marks.
    pNode->setSliceMarkLevel(t);
    markSlicesDirty(pWindow, pNode);

    unsigned char aVolume[1024];
    // The volume table is built from the threshold without the saved colours, so the saved copy is
    // needed solely for the way back.
    previewVolumeTable(t, aVolume);
    pNode->setVolumeColorTable(aVolume);
    if (C3DScene* pScene = sceneOf(pWindow))
        pScene->refresh();
}

void CHXSMeshTPalette::restorePreview(CHXSSequenceDataset* pSequence)
{
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    C3DVolumeData* pNode = ctVolumeNode(pSequence);
    // Ends the preview. The saved tables are freed and set to null even when the node no longer
    // exists, so that the next preview copies the colours of the node it works on. With nothing
    // saved, what remains is to clear the slice mark level, so repeated calls do no harm to the
    // colours.
    if (m_pSavedVolumeColorTable) {
        if (pNode)
            pNode->setVolumeColorTable(m_pSavedVolumeColorTable);
        delete[] m_pSavedVolumeColorTable;
        m_pSavedVolumeColorTable = nullptr;
        if (C3DScene* pScene = sceneOf(pWindow))
            pScene->refresh();
    }
    if (pNode)
        pNode->setSliceMarkLevel(-1);
    if (m_pSavedSliceColorTable) {
        // The node gets its own slice colours back, so that the next preview does not keep this
        // one's magenta entries as the colours to return to.
        if (pNode)
            pNode->setSliceColorTable(m_pSavedSliceColorTable, false, false);
        delete[] m_pSavedSliceColorTable;
        m_pSavedSliceColorTable = nullptr;
        if (pNode)
            markSlicesDirty(pWindow, pNode);
    }
}

void CHXSMeshTPalette::previewThreshold(int nValue)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    C3DVolumeData* pNode = ctVolumeNode(pSequence);
    if (!pSequence || !CHXSSequenceWindow::getSequenceWindow(pSequence) || !pNode || !pNode->isValid())
        return;
    // The order matters: the mesh is hidden so that it does not cover the volume, then the volume
    // colours are saved so that the next call draws instead of merely copying them, and the mesh
    // comes back after the drawing.
    hideMeshForPreview(pSequence);
    saveVolumeColorTable(pNode);
    on3DVolumeThresholdChanged(nValue);
    QThread::yieldCurrentThread();
    showMeshAfterPreview(pSequence);
    // Without "Show" the views get their colours back at once.
    if (!m_bThresholdPreviewShown)
        restorePreview(pSequence);
}

void CHXSMeshTPalette::onThresholdBarChanged(int nValue)
{
    trackThreshold(nValue);
    // The spin box follows with its signals blocked; its own slot would otherwise set the slider
    // again and draw a second preview.
    const bool b = m_pVolumeThresholdSpinBox->blockSignals(true);
    m_pVolumeThresholdSpinBox->setValue(nValue);
    m_pVolumeThresholdSpinBox->blockSignals(b);
    // During a drag the press handler has already hidden the mesh and saved the colours, and the
    // release handler undoes both. Each step of the drag therefore just redraws, which avoids the
    // mesh and the old colours flashing up in between.
    if (m_bThresholdSliderPressed) {
        on3DVolumeThresholdChanged(nValue);
        return;
    }
    previewThreshold(nValue);
}

void CHXSMeshTPalette::onThresholdSpinBoxChanged(int nValue)
{
    trackThreshold(nValue);
    const bool b = m_pVolumeThresholdBar->blockSignals(true);
    m_pVolumeThresholdBar->setValue(nValue);
    m_pVolumeThresholdBar->blockSignals(b);
    previewThreshold(nValue);
}

void CHXSMeshTPalette::onThresholdSliderPressed()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    C3DVolumeData* pNode = ctVolumeNode(pSequence);
    if (pSequence && CHXSSequenceWindow::getSequenceWindow(pSequence) && pNode && pNode->isValid()) {
        hideMeshForPreview(pSequence);
        saveVolumeColorTable(pNode);
        on3DVolumeThresholdChanged(m_pVolumeThresholdBar->value());
    }
    // The flag is set after the first drawing and also when there is no volume. From here on
    // onThresholdBarChanged() takes its short path until the release, or the end of a click on the
    // "Show" box, clears the flag.
    m_bThresholdSliderPressed = true;
}

void CHXSMeshTPalette::onThresholdSliderReleased()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    C3DVolumeData* pNode = ctVolumeNode(pSequence);
    if (pSequence && CHXSSequenceWindow::getSequenceWindow(pSequence) && pNode && pNode->isValid()) {
        showMeshAfterPreview(pSequence);
        // With "Show" on the magenta colours stay after the drag and just the mesh returns; with
        // it off the saved colours are put back as well.
        if (!m_bThresholdPreviewShown)
            restorePreview(pSequence);
    }
    m_bThresholdSliderPressed = false;
}

void CHXSMeshTPalette::onShowVolumeThresholdCheckboxClicked(bool bChecked)
{
    // Switching on needs the pointer over the palette; switching off always ends the preview, so
    // that no magenta mask stays behind an unchecked box.
    if (bChecked && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_pShowVolumeThresholdCheckbox->setChecked(false);
        return;
    }
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence || !CHXSSequenceWindow::getSequenceWindow(pSequence))
        return;
    // A hide left from an earlier preview is ended first, so that the press handler below reads
    // the mesh's real visibility.
    showMeshAfterPreview(pSequence);
    if (!ctVolumeNode(pSequence))
        return;
    if (bChecked) {
        m_bThresholdPreviewShown = true;
        // The press handler hides the mesh, saves the colours and sets the pressed flag. The
        // slider handler that follows then redraws without bringing the mesh back, so the mesh
        // stays hidden when this method ends. The flag is cleared at the end because no real drag
        // is going on.
        onThresholdSliderPressed();
        onThresholdBarChanged(m_pVolumeThresholdBar->value());
    } else {
        m_bThresholdPreviewShown = false;
        restorePreview(pSequence);
    }
    m_bThresholdSliderPressed = false;
}

// ---- the CT surface -------------------------------------------------------------------------------

bool CHXSMeshTPalette::runSubjectScript(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, int nThreshold,
                                        std::vector<unsigned char>& vecVoxels, int aDims[3], double aSpacing[3])
{
    // Runs the subject's script on a copy of the volume. False means that the run was cancelled
    // and the caller must stop. True with vecVoxels still empty means that there is no usable
    // result and the caller takes the node's own voxels; aDims and aSpacing are then unchanged.
    // They are overwritten together with vecVoxels on success.
    std::unique_ptr<ScriptManagerKernel> pKernel(new ScriptManagerKernel(nullptr));
    pKernel->m_strSequenceID = pSequence->getSequenceID();
    pKernel->m_bCropToBox = true;
    // A row outside the list of script files falls back to a name built from the item text:
    // "Phantom" gives "SurfaceGeneration_Phantom.srt".
    const int nRow = m_pSciptNameCbx->currentIndex();
    // The listed item's own file, so that a subject whose file name differs in letter case is found.
    const QString strScript = nRow >= 0 && nRow < m_lstCTScripts.size()
                                  ? QFileInfo(m_lstCTScripts.at(nRow)).fileName()
                                  : QStringLiteral("SurfaceGeneration_") + m_pSciptNameCbx->currentText() + QStringLiteral(".srt");
    const QString strCannotLoad =
        QStringLiteral("Surface Generation: unable to load volume processing script. Will preceed with the present volume.");
    if (!pKernel->loadScriptFile(strScript)) {
        postLogEntry(strCannotLoad, 2);
        return true;
    }
    QHash<QString, QString> oParameters;
    oParameters.insert(QStringLiteral("threshold"), QString::number(nThreshold));
    pKernel->setManualParameters(oParameters);
    pKernel->m_pSequenceDataset = pSequence;
    pKernel->m_pSequenceWnd = pWindow;
    pKernel->m_p3DScene = sceneOf(pWindow);
    // The scene graph belongs to this thread: the worker gets its own copy of the volume and box.
    // Without a volume to hand over the run fails at once and reports why.
    pKernel->takeSceneVolume();
    pKernel->start();
    CHXProcess::setDisableUserInteraction(true);
    auto oEnable = qScopeGuard([] { CHXProcess::setDisableUserInteraction(false); });
    bool bAborted = false;
    // Events are served while the worker runs, so that an abort by the user can be noticed. The
    // wait of at most 10 ms per turn keeps the loop from spinning.
    while (pKernel->isRunning()) {
        QThread::yieldCurrentThread();
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::All, 20);
        if (CHXProcess::isProcessAborted()) {
            bAborted = true;
            pKernel->requestStop();
            break;
        }
        pKernel->wait(10);
    }
    if (!hxtoolkit::waitForWorker(*pKernel, QStringLiteral("Surface Generation: volume script"))) {
        // The worker holds nothing of the scene: it is let go and deletes itself when it ends.
        ScriptManagerKernel* pRunning = pKernel.release();
        connect(pRunning, &QThread::finished, pRunning, &QObject::deleteLater);
        // pKernel is null after the release. Treating this case as an abort makes the method
        // return before the kernel is used again below.
        bAborted = true;
    }
    setEnabled(true);
    if (bAborted) {
        setStatusHint(QStringLiteral("Surface Generation: canceled during volume processing."));
        return false;
    }
    // A run that failed holds unprocessed, possibly cropped voxels: its own report is in the log,
    // and the surface is made from the volume as it is.
    if (!pKernel->runSucceeded())
        return true;
    const VTNT::volume<unsigned char>& oResult = pKernel->m_oVolume;
    // A surface runs between neighbouring voxels, so a result with fewer than two along an axis,
    // such as 100 x 100 x 1, is of no use and the present volume is taken.
    if (oResult.size() == 0 || oResult.nx < 2 || oResult.ny < 2 || oResult.nz < 2) {
        postLogEntry(strCannotLoad, 2);
        return true;
    }
    vecVoxels.assign(oResult.ptr(), oResult.ptr() + oResult.size());
    aDims[0] = int(oResult.nx);
    aDims[1] = int(oResult.ny);
    aDims[2] = int(oResult.nz);
    for (int a = 0; a < 3; ++a)
        if (pKernel->m_dVoxelSize[a] > 0)
            aSpacing[a] = pKernel->m_dVoxelSize[a];
    return true;
}

void CHXSMeshTPalette::applyCTMesh(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, C3DVolumeData* pNode,
                                   IA3D::mesh& oMesh)
{
    // Puts a finished mesh into the sequence's existing mesh node and refreshes the window.
    // pSequence, pWindow and pNode must not be null. oMesh is transformed in place, so it can be
    // passed here just once.
    const matrix oNodeMatrix = pNode->getTransformation();
    // The loops below fill this with the transpose of the node's matrix: element (0, 3), the shift
    // along x, goes to at(3, 0).
    IA2D::matrix<double> oMatrix(4, 4, 0.0);
    // The node's matrix is column-major; the mesh takes row vectors, translation in the last row.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            oMatrix.at(std::size_t(c), std::size_t(r)) = oNodeMatrix(r, c);
    oMesh.transform(oMatrix, false);
    C3DMesh* pMesh = pSequence->get3DMesh();
    // The colour has to be read before convert() replaces the content of the same mesh node.
    const SurfaceColour oBefore = surfaceColourOf(pMesh);
    const bool bSurface = oMesh.get_num_points() > 0 && oMesh.get_num_triangles() > 0;
    if (!bSurface) {
        // Every voxel on one side of the threshold: there is no surface to show, and the user is told so.
        postLogEntry(QStringLiteral("Surface Generation: no surface found at threshold %1 - the volume has no voxels on "
                                    "both sides of it. Choose another threshold.")
                         .arg(m_pVolumeThresholdBar->value()),
                     2);
    }
    // The result flags, the alias and the new colour are set just for a surface that was really
    // converted. After an empty mesh or a failed conversion the results do not count as modified,
    // while the views below are refreshed all the same.
    if (pMesh && bSurface && VolumeSurfaceConversion::convert(oMesh, *pMesh)) {
        pMesh->laplacian_smoothing(9, 25, 0, 0.3f);
        colourNewSurface(pWindow, pMesh, oBefore);
        emit signalDisplay3DSource();
        if (CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd())
            pActive->onSignalUpdatePreference();
        // Shown by that name; the node stays the subject surface "3DMesh", whose sections the slice
        // views draw as outlines over the volume.
        pMesh->setAlias(QStringLiteral("Reconstructed CT Surface"));
        pSequence->setBackMesh();
        setResultModified(true);
        m_bSurfaceMade = true;
        m_pResultsTabControl->setStatusOfButtons(false, false, true);
    }
    if (C3DScene* pScene = sceneOf(pWindow))
        pScene->updateScene();
    showSurfaceSections(pWindow, pMesh);
    pWindow->update3DView();
    pWindow->set3DToolsStates();
    pWindow->activateWindow();
    pWindow->onSignal3DViewChanged(false);
    m_pMeshsmoothspinBox->setEnabled(true);
    m_pMeshRefineBtn->setEnabled(true);
}

void CHXSMeshTPalette::onClickVolumeDataIsoMesh()
{
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        postLogEntry(QStringLiteral("Unable to proceed with mesh reconstruction as acquisition is in progress, please try "
                                    "again later."), 2);
        return;
    }
    announceSceneChange();
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence)
        return;
    // In Qt setChecked() emits no clicked(), so the handler is called directly. It gives the
    // volume its own colours and the mesh its visibility back before the new surface is made.
    m_pShowVolumeThresholdCheckbox->setChecked(false);
    onShowVolumeThresholdCheckboxClicked(false);
    lockSLMeshGenData(true);
    // The guard unlocks the controls on every return and exception below. It was created first, so
    // it runs after the guard that ends the long process.
    auto oUnlock = qScopeGuard([this] { lockSLMeshGenData(false); });

    C3DVolumeData* pNode = ctVolumeNode(pSequence);
    if (!pNode)
        return;
    if (pSequence->isCarreloSequence() && pSequence->isKaltraOrvexCTSequence()) {
        const int nAnswer = CHXSMessageBox::information(
            this, CHXUtilityFns::getAppName(),
            QStringLiteral("Carrelo is used in CT acquisition, 3D surface generated with this CT data can be in bad quality. "
                           "The generated 3D surface is not recommended for BTOM or QTOM reconstruction.Do you want to "
                           "continue?"),
            QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Cancel"), 1, 2);
        // Answer 0 is the first button, "&Yes"; any other answer leaves before the long process
        // starts.
        if (nAnswer != 0)
            return;
    }

    CAutoProgressUpdate oProgress(QStringLiteral("Performing ISO-surface reconstruction..."));
    CHXProcess::startLongProcess(5, HXS_LONGPROCESS_SURFACE_MESH, true, QStringLiteral("Aborting..."));
    auto oEndProcess = qScopeGuard([&oProgress] {
        oProgress.stop();
        CHXProcess::endLongProcess(HXS_LONGPROCESS_SURFACE_MESH);
    });
    hxtoolkit::processEvents();
    oProgress.start();

    if (!pNode->getVolumeData()) {
        postLogEntry(QStringLiteral("Surface Generation: Volume data is not in memory."), 3);
        return;
    }
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    try {
        int nSliceFactor = downsampleFactorOfRow(m_pSliceDownsampleCbx->currentIndex());
        int nHeightFactor = downsampleFactorOfRow(m_pHeightDownsampleCbx->currentIndex());
        const int nThreshold = m_pVolumeThresholdBar->value();

        // The working volume: the node's block, or the subject script's result.
        int aDims[3] = {pNode->getWidth(), pNode->getHeight(), pNode->getDepth()};
        const Coord3d oThickness = pNode->getThickness();
        double aSpacing[3] = {oThickness.x, oThickness.y, oThickness.z};
        std::vector<unsigned char> vecVoxels;
        if (m_pAutoVolumeProcess->isChecked()) {
            if (!runSubjectScript(pSequence, pWindow, nThreshold, vecVoxels, aDims, aSpacing))
                return;
        }
        // The voxels are copied, so the worker does not read the node's block while events are
        // served. Each dimension is widened before multiplying: 2048 x 2048 x 1024 is 4294967296,
        // which does not fit a 32-bit int.
        if (vecVoxels.empty())
            vecVoxels.assign(pNode->getVolumeData(),
                             pNode->getVolumeData() + size_t(aDims[0]) * size_t(aDims[1]) * size_t(aDims[2]));
        // The volume points into vecVoxels without owning it, so the vector must not be resized or
        // destroyed while oVolume is in use.
        ScalarVolume oVolume(vecVoxels.data(), (unsigned long)aDims[0], (unsigned long)aDims[1], (unsigned long)aDims[2],
                             aSpacing[0], aSpacing[1], aSpacing[2]);
        Coord3d oMin, oMax;
        pNode->getBBox(oMin, oMax);
        IA3D::mesh::_Point oOrigin(oMin.x, oMin.y, oMin.z);

        // A factor of 0 stands for the automatic choice. It is made after the script has run,
        // because the script may have changed the spacing.
        if (nSliceFactor == 0)
            nSliceFactor = autoDownsampleFactor(aSpacing[0]);
        if (nHeightFactor == 0)
            nHeightFactor = autoDownsampleFactor(aSpacing[2]);
        // The down-sampled block belongs to this run.
        std::unique_ptr<unsigned char[]> pDownsampled;
        if (nSliceFactor > 1 || nHeightFactor > 1) {
            ScalarFieldDownSample oDownSample(oVolume);
            if (!oDownSample.downSample((unsigned long)nSliceFactor, (unsigned long)nSliceFactor,
                                        (unsigned long)nHeightFactor))
                throw std::runtime_error("down-sampling failed");
            // After down-sampling, data may point to a new block that this run has to free. The
            // comparison keeps the vector's own buffer from being freed twice. pDownsampled is
            // declared before the thread and so outlives it.
            if (oVolume.data != vecVoxels.data())
                pDownsampled.reset(oVolume.data);
            // A down-sampled voxel has its centre in the middle of the voxels it stands for, so
            // the origin moves by half of the added width. With factor 3 and a spacing of 0.1 mm
            // that is (3 - 1) * 0.1 * 0.5 = 0.1 mm; factor 1 moves nothing.
            oOrigin.x += (nSliceFactor - 1) * aSpacing[0] * 0.5;
            oOrigin.y += (nSliceFactor - 1) * aSpacing[1] * 0.5;
            oOrigin.z += (nHeightFactor - 1) * aSpacing[2] * 0.5;
        }
        m_pSliceResLabel->setText(QStringLiteral("%1 mm").arg(oVolume.dx, 0, 'f', 2));
        m_pHeightResLabel->setText(QStringLiteral("%1 mm").arg(oVolume.dz, 0, 'f', 2));

        if (pWindow) {
            CTSurfaceRecon oThread(oVolume, oOrigin, nThreshold);
            oThread.m_bSingleSurface = m_pSingleSurfaceBox->isChecked();
            oThread.start();
            bool bAborted = false;
            {
                // The guards of this block run in reverse order: the thread is joined first, then
                // user interaction is enabled again. Both are done before failed() and the mesh
                // are read below.
                CHXProcess::setDisableUserInteraction(true);
                auto oEnable = qScopeGuard([] { CHXProcess::setDisableUserInteraction(false); });
                // The thread is waited for on every way out, an exception included.
                auto oJoin = qScopeGuard([&oThread] {
                    oThread.requestStop();
                    hxtoolkit::finishWorker(oThread, QStringLiteral("Surface Generation: the iso surface"));
                });
                while (oThread.isRunning() && !bAborted) {
                    QThread::yieldCurrentThread();
                    hxtoolkit::processEvents(hxtoolkit::ServedEvents::All, 20);
                    bAborted = CHXProcess::isProcessAborted();
                    if (bAborted)
                        oThread.requestStop();
                    oThread.wait(10);
                }
                // The thread is waited for here before the join guard asks it to stop, so that the
                // stop request cannot reach a run that nobody cancelled.
                if (!bAborted)
                    hxtoolkit::finishWorker(oThread, QStringLiteral("Surface Generation: the iso surface"));
            }
            if (!bAborted && oThread.failed())
                throw std::runtime_error("iso surface generation failed");
            // A cancelled run leaves the sequence's present mesh untouched, because applyCTMesh()
            // is the step that replaces it.
            if (bAborted)
                setStatusHint(QStringLiteral("Surface Generation: canceled during surface reconstruction."));
            else
                applyCTMesh(pSequence, pWindow, pNode, oThread.m_oMesh);
            if (pWindow->isMinimized()) {
                pWindow->showNormal();
                pWindow->move(0, 70);
            }
        }
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceID);
    } catch (...) {
        // Exceptions from the whole run end here, a failed allocation of the voxel copies
        // included. The scope guards inside the try block have run by then; those that end the
        // long process and unlock the controls run when the method returns.
        postLogEntry(QStringLiteral("Surface Generation: cannot generate ISO surface due to errors.."), 3);
    }
}
