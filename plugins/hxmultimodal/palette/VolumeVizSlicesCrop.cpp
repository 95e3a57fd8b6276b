// The palette's volume crop tool: the 3D view's crop box around the volume node, its reset, and
// the node's crop notices, which mark the results modified and re-apply the slice preview's
// window to the cropped box; the node's other notices are connected here too, and processed
// voxels loaded into the node get the box's crop planes back.

#include "palette/CHXVolumeVizPalette.h"

#include "rendering/CGLVolume.h"
#include "widgets/CSliceMultiVolumeView.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/view3d/C3DScene.h"

#include <QSignalBlocker>

#include <algorithm>
#include <iterator>

void CHXVolumeVizPalette::connectNodeSignals(CGLVolume* pNode)
{
    if (!pNode)
        return;
    // Made once per node: a node already connected keeps its one connection of each.
    if (pNode->property("hxPaletteConnected").toBool())
        return;
    pNode->setProperty("hxPaletteConnected", true);
    connectByName(pNode, SIGNAL(onSignalCroppinEquationsChanged(bool)), this, SLOT(setResultsModifiedForSequence(bool)));
    connectByName(pNode, SIGNAL(onSignalCroppinEquationsChanged(bool)), this, SLOT(onCroppingEquationChanged(bool)));
    connectByName(pNode, SIGNAL(onSignalTransformationChanged(bool)), this, SLOT(setResultsModifiedForSequence(bool)));
    // After the node's own reset of its slice states, which it connected first.
    connect(pNode, &C3DVolumeData::volumeDataChanged, this, [this, pNode] {
        restoreSliceScaleOf(pNode);
        restoreCropOf(pNode);
    });
}

void CHXVolumeVizPalette::restoreCropOf(CGLVolume* pNode)
{
    // A script's result, a hole closing or the script manager's Reset is loaded into the node,
    // which clears its crop planes. The volume is the one the view's crop box was set for (by the
    // user's crop tool, or by the placement on the carrier, which cuts the carrier away), and the
    // box stays, shown by the crop tool and kept with a saved result: the node is cut by it
    // again, or the carrier and every part the user cropped would show beside a box that leaves
    // them out. The box is the volume's whatever object the transform tool holds now; a box of
    // zero offsets is the whole volume, which the cleared planes show already.
    if (m_bTakingNewVolume)
        return;
    const QString strID = sequenceIdOfNode(pNode);
    CHXSSequenceDataset* pSequence = strID.isNull() ? nullptr : CHXSSequenceDataset::getSequenceDataset(strID);
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    C3DScene* pScene = pWindow ? pWindow->get3DScene() : nullptr;
    if (!pScene)
        return;
    SCroppingBoxOffset box = pScene->getCroppingBoxOffset();
    if (std::all_of(std::begin(box.aOffsets), std::end(box.aOffsets),
                    [](const Vec3f& o) { return o.x == 0.0 && o.y == 0.0 && o.z == 0.0; }))
        return;
    pNode->generateCroppinPlaneEquations(box.aOffsets);
}

void CHXVolumeVizPalette::onToggleCropTool(bool bOn)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->m_bCropTool = bOn;
    pControls->m_bResultsModified = true;
    if (bOn)
        pControls->m_bTransformTool = false;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(m_pSeqDataset.data());
    C3DScene* pScene = pWindow ? (pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene()) : nullptr;
    C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
    if (!pScene || !pManager || !volumeNode(m_pSeqDataset.data()))
        return;
    if (bOn) {
        m_pCropResetBtn->setEnabled(false);
        pManager->informTransformObjectChanged(QStringLiteral("Volume Crop"));
        pScene->setCurrentCameraTool(C3DView::NoCameraTool);
        stopVoxelMeasuring(pWindow, pScene);
        pScene->showCroppingTool(true, QStringLiteral("GLVolume"));
        // As for the transform tool: the window's 3D tool buttons follow the shown tool.
        pWindow->set3DToolButtonsStates();
        if (m_pResultsTabControl && !m_pResultsTabControl->getResultModifiedFlag()) {
            m_pResultsTabControl->setResultModifiedFlag(true);
            m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
        }
    } else {
        m_pCropResetBtn->setEnabled(true);
        pScene->showCroppingTool(false, QString());
    }
    pScene->update();
}

void CHXVolumeVizPalette::onCropReset()
{
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(m_pSeqDataset.data());
    C3DScene* pScene = pWindow ? pWindow->get3DScene() : nullptr;
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    if (!pScene || !pWindow->get3DSGManager() || !pNode)
        return;
    Vec3f offsets[8];
    pScene->setCroppingBoxOffset(offsets);
    // The node's planes follow the zero offsets at once, not only at the next drag.
    pNode->generateCroppinPlaneEquations(offsets);
    pScene->updateTransformTool();
    pScene->updateCroppingTool();
    pScene->refresh();
    pScene->createSliceDisplayLists();
    pScene->setSliceDirty(pNode, C3DScene::ALL_SLICE_VIEWS, true);
    pScene->refreshSliceViews();
    if (m_pSliceView) {
        onVolumeSliceOrientationChange(m_pSliceOrientation->currentIndex());
        refreshSlices();
    }
}

void CHXVolumeVizPalette::onCroppingEquationChanged(bool)
{
    if (m_pSliceView)
        onVolumeSliceOrientationChange(m_pSliceOrientation->currentIndex());
}
