// The two slice samplers of the 3D scene DICOM exporter: the live scene cut at a position, and a
// list of original source voxels at their own resolution.

#include "dialog/CHX3DDicomExporterDialog.h"

#include "rules/HXDicomExportRules.h"
#include "rules/HXDicomSceneSampler.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>

// Works in two steps: the plane is moved in the live view and its outlines and voxels are read
// back from the window, then sampleSceneSlice turns them into pixels. Plane origin, scaling
// factor, plane size and spacing must be set beforehand, as the export run does. Without a
// sequence or window the image is left as it was.
void CHX3DDicomExporterDialog::get3DSliceAt(double dPosition, int nWidth, int nHeight, CILImage& oImage)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence)
        return;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (!pWindow)
        return;
    const float fHalf = float(m_dSliceSpacing) * 0.5f;
    const hxdicomexport::OrientationRow oRow =
        hxdicomexport::orientationRow(hxdicomexport::orientationOf(m_pSliceOrientaton->currentText()));

    hxdicomexport::SceneSliceCut oCut;
    unsigned long nMesh = 0;
    // With axis 0 nothing is read and the cut goes to the sampler empty.
    if (oRow.nAxis != 0) {
        if (C3DScene* pScene = pWindow->get3DScene()) {
            pScene->positionSlicePlane(axis(oRow.nAxis), float(dPosition));
            pScene->refreshSlice(C3DScene::slice_view(oRow.nSliceView));
        }
        // The outlines are read after the move and the refresh, since they belong to the plane's
        // current position. Clicks on Abort or Close can also arrive in this call.
        hxtoolkit::processEvents();
        pWindow->getSlicePlaneMeshCoordinates(oRow.nSliceView, &oCut.lstMeshU, &oCut.lstMeshV, &oCut.lstMeshCounts,
                                              nMesh);
        pWindow->getSlicePlaneSourceSurfCoordinates(oRow.nSliceView, &oCut.lstSourceU, &oCut.lstSourceV,
                                                    &oCut.lstSourceCounts, oCut.nSourceCount);
        pWindow->getSlicePlaneVoxelData(oRow.nSliceView, &oCut.lstVoxelU, &oCut.lstVoxelV, &oCut.lstValues,
                                        oCut.nVoxelCount, fHalf);
    }

    hxdicomexport::SceneSliceFrame oFrame;
    oFrame.dOriginU = m_dPlaneOriginU;
    oFrame.dOriginV = m_dPlaneOriginV;
    oFrame.dScale = m_dScalingFactor;
    oFrame.bSolid = m_pSolidMeshButton->isChecked();
    oFrame.nPlaneWidthMM = m_nPlaneWidthMM;
    oFrame.nPlaneHeightMM = m_nPlaneHeightMM;
    C3DVolume* pVolume = pWindow->get3DVolume();
    if (pVolume && pVolume->isValid()) {
        oFrame.bVolume = true;
        // The span above the threshold: a maximum of 3000 and a threshold of 1200 give 1800. The
        // voxel size comes from the original voxels when they are valid, else from the scene's
        // volume.
        oFrame.fRange = pVolume->getAttribMaxValue() - pVolume->getThreshold();
        C3DVolume* pOriginal = pSequence->getOriginalVoxles();
        oFrame.fVoxelSize = pOriginal && pOriginal->isValid() ? pOriginal->getVoxelSize() : pVolume->getVoxelSize();
    }
    hxdicomexport::sampleSceneSlice(oCut, oFrame, nWidth, nHeight, oImage);
}

void CHX3DDicomExporterDialog::get3DSliceAt(double, QList<C3DVolume::Voxel> lstVoxels, int nWidth, int nHeight,
                                            CILImage& oImage)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence)
        return;
    const hxdicomexport::OrientationRow oRow =
        hxdicomexport::orientationRow(hxdicomexport::orientationOf(m_pSliceOrientaton->currentText()));
    // Cleared before the checks below, so a slot without voxels yields a blank slice and not the
    // previous one in the reused image.
    if (!hxdicomexport::clearSliceImage(oImage, nWidth, nHeight))
        return;
    C3DVolume* pOriginal = pSequence->getOriginalVoxles();
    if (lstVoxels.isEmpty() || !pOriginal || oRow.nAxis == 0)
        return;
    const float fRange = pOriginal->getAttribMaxValue() - pOriginal->getThreshold();
    const double dSize = pOriginal->getVoxelSize();
    auto* pPixels = static_cast<unsigned char*>(oImage.get_data());
    const auto coordinate = [](const C3DVolume::Voxel& v, int n) { return n == 0 ? v.x : n == 1 ? v.y : v.z; };
    for (const C3DVolume::Voxel& v : lstVoxels) {
        // The run sets the origin to a voxel centre, so offsets are whole voxels: 11.75 - 10.25 =
        // 1.5, which is 3 voxels of 0.5.
        const int c = hxdicomexport::nearestCell(double(coordinate(v, oRow.nU)) - m_dPlaneOriginU, dSize);
        const int r = hxdicomexport::nearestCell(double(coordinate(v, oRow.nV)) - m_dPlaneOriginV, dSize);
        // Bounds the write below; voxels outside the image are dropped.
        if (c < 0 || r < 0 || c >= nWidth || r >= nHeight)
            continue;
        // Rows are addressed without padding: row 2, column 3 at width 120 is index 243. When two
        // voxels share a cell, the later one wins.
        pPixels[size_t(r) * size_t(nWidth) + size_t(c)] =
            static_cast<unsigned char>(hxdicomexport::voxelSamplerLevel(double(v.intensity), double(fRange)));
    }
}
