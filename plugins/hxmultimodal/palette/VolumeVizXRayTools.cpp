// The palette's tools on the placed volume: the manual registration (transform) tool and its
// reset, the answer to another object taking the transform tool, and the dialog that edits the
// volume's voxel spacing and axis inversion.

#include "palette/CHXVolumeVizPalette.h"

#include "dialogs/CVolumeInfoDialog.h"
#include "rendering/CGLVolume.h"
#include "widgets/CSliceMultiVolumeView.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"

#include <QSignalBlocker>

namespace {

/// The window, its 3D scene (made when missing) and its manager of \a pSequence, when all exist.
struct SceneParts {
    CHXSSequenceWindow* pWindow = nullptr;
    C3DScene* pScene = nullptr;
    C3DSGManager* pManager = nullptr;
    explicit SceneParts(CHXSSequenceDataset* pSequence)
    {
        pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
        if (!pWindow)
            return;
        pScene = pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene();
        pManager = pWindow->get3DSGManager();
    }
    bool complete() const { return pWindow && pScene && pManager; }
};

} // namespace

void CHXVolumeVizPalette::restoreToolControls(SVolVizControls* pControls)
{
    const bool bVolume = pControls && pControls->m_bVolumeLoaded;
    // Another object under the transform tool (an ROI, the organs) means this tool is off.
    if (bVolume) {
        if (C3DSGManager* pManager = m_pSeqDataset->get3DSGManager())
            if (pManager->getTransformedObjectName().compare(QLatin1String("GLVolume"), Qt::CaseInsensitive) != 0)
                pControls->m_bTransformTool = false;
    }
    {
        const QSignalBlocker block(m_pTransformToolBtn);
        m_pTransformToolBtn->setChecked(bVolume && pControls->m_bTransformTool);
    }
    m_pTransformToolBtn->setEnabled(bVolume);
    m_pTransformResetBtn->setEnabled(bVolume && pControls->m_bTransformResetEnabled);
    m_pFiducialRegistrationButton->setEnabled(bVolume && pControls->m_bFiducialRegistrationEnabled);
    m_pVolumeInfoDialogButton->setEnabled(bVolume);
    // Every CT sequence offers the projection with its volume, one whose window holds only a 3D
    // scene too (the projection itself passes such a sequence by: it has no acquisitions).
    m_pExtract2DImageFromVolume->setEnabled(bVolume && m_pSeqDataset->isCTSequence(false));
}

void CHXVolumeVizPalette::stopVoxelMeasuring(CHXSSequenceWindow* pWindow, C3DScene* pScene)
{
    pScene->doMeasureVoxels(false);
    if (CHXSToolInfo* pToolInfo = pWindow->getToolInfo())
        pToolInfo->get3DControls()->m_bMeasureEnabled = false;
}

void CHXVolumeVizPalette::onToggleTransformTool(bool bOn)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->m_bTransformTool = bOn;
    if (bOn)
        pControls->m_bCropTool = false;
    pControls->m_bResultsModified = true;
    const SceneParts parts(m_pSeqDataset.data());
    if (!parts.complete() || !volumeNode(m_pSeqDataset.data()))
        return;
    if (bOn) {
        parts.pManager->informTransformObjectChanged(QStringLiteral("GLVolume"));
        {
            const QSignalBlocker block(m_pCroptoolButton);
            m_pCroptoolButton->setChecked(false);
        }
        m_pCropResetBtn->setEnabled(true);
        parts.pScene->setCurrentCameraTool(C3DView::NoCameraTool);
        stopVoxelMeasuring(parts.pWindow, parts.pScene);
        parts.pScene->showTransformTool(true, QStringLiteral("GLVolume"));
        // The window's 3D tool buttons follow once the tool is the current one: with no current
        // tool their refresh would switch this tool's button off again.
        parts.pWindow->set3DToolButtonsStates();
        if (sender() == m_pTransformToolBtn && m_pResultsTabControl && !m_pResultsTabControl->getResultModifiedFlag()) {
            m_pResultsTabControl->setResultModifiedFlag(true);
            m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
        }
    } else {
        parts.pScene->showTransformTool(false, QString());
    }
    pControls->m_bTransformResetEnabled = true;
    {
        const QSignalBlocker block(m_pTransformResetBtn);
        m_pTransformResetBtn->setEnabled(true);
    }
    parts.pScene->update();
}

void CHXVolumeVizPalette::onToggleTransformReset()
{
    const SceneParts parts(m_pSeqDataset.data());
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    if (!parts.complete() || !pNode)
        return;
    SVolVizControls* pControls = controls();
    if (pControls && pControls->m_bTransformResetEnabled) {
        // The stored placement and crop box stay: the registration button re-applies them.
        pNode->setTransformation(matrix());
        pControls->m_bResultsModified = true;
        {
            const QSignalBlocker block(m_pTransformResetBtn);
            m_pTransformResetBtn->setEnabled(true);
        }
        // The registration button can apply the stored placement again.
        pControls->m_bFiducialRegistrationEnabled = true;
        {
            const QSignalBlocker block(m_pFiducialRegistrationButton);
            m_pFiducialRegistrationButton->setEnabled(true);
        }
        m_pTransformToolBtn->setChecked(false);
    }
    parts.pScene->updateTransformTool();
    parts.pScene->updateCroppingTool();
    parts.pScene->refresh();
    parts.pScene->createSliceDisplayLists();
    parts.pScene->setSliceDirty(pNode, C3DScene::ALL_SLICE_VIEWS, true);
    parts.pScene->refreshSliceViews();
    parts.pScene->updateScene();
    parts.pScene->update();
    if (m_pSliceView)
        refreshSlices();
}

void CHXVolumeVizPalette::onTransformObjectChanged(QString strName)
{
    if (m_pTransformToolBtn->isEnabled() && !strName.contains(QLatin1String("GLVolume")))
        m_pTransformToolBtn->setChecked(false);
    if (m_pCroptoolButton->isEnabled() && !strName.contains(QLatin1String("Volume Crop")))
        m_pCroptoolButton->setChecked(false);
}

void CHXVolumeVizPalette::onShowVolumeInfoDialog()
{
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    if (!m_pSeqDataset || !pNode)
        return;
    CVolumeInfoDialog dialog(this, "Volume File Information", true, Qt::WindowFlags());
    dialog.m_pRawVolumeDataBox->setEnabled(false);
    dialog.m_pMemoryStatusGroup->setEnabled(false);
    dialog.m_pSliceResolutionGroupBox->setEnabled(false);
    dialog.m_bValidateRawInput = false;
    dialog.setFileName(m_strCurrentSeqID);
    const Coord3d spacing = pNode->getThickness();
    dialog.setColmPixelSpacing(float(spacing.x));
    dialog.setRowPixelSpacing(float(spacing.z));
    dialog.setSliceSpacing(float(spacing.y));
    int nX = 1, nY = 1, nZ = 1;
    pNode->getAxisOrientation(nX, nY, nZ);
    dialog.m_pInvertXAxis->setChecked(nX == -1);
    dialog.m_pInvertYAxis->setChecked(nY == -1);
    dialog.m_pInvertZAxis->setChecked(nZ == -1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    pNode->setAxisOrientation(dialog.m_pInvertXAxis->isChecked(), dialog.m_pInvertYAxis->isChecked(),
                              dialog.m_pInvertZAxis->isChecked());
    pNode->setThickness(Coord3d{double(dialog.colmPixelSpacing()), double(dialog.sliceSpacing()),
                                double(dialog.rowPixelSpacing())});
    // The new box and orientation belong to the sequence's results.
    markModified();
    const SceneParts parts(m_pSeqDataset.data());
    if (parts.pWindow && parts.pScene) {
        parts.pScene->updateTransformTool();
        parts.pScene->updateCroppingTool();
        parts.pScene->updateScene();
        parts.pScene->refresh();
        parts.pScene->createSliceDisplayLists();
        parts.pScene->setSliceDirty(pNode, C3DScene::ALL_SLICE_VIEWS, true);
        parts.pScene->refreshSliceViews();
    }
    if (m_pSliceView)
        refreshSlices();
    refreshControls();
}
