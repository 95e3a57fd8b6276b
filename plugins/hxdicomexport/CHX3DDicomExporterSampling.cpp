// The two slice samplers of the 3D scene DICOM exporter: the live scene cut at a position, and a
// list of original source voxels at their own resolution.

#include "CHX3DDicomExporterDialog.h"

#include "HXDicomExportRules.h"

#include "hxcore/plugin/CSLComposite.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"

#include <QCoreApplication>

#include <cmath>

namespace {

/// Paints every buffer point that lies inside the image with \a nLevel. The image spans the
/// plane's extent, so a point of the object's far side can fall exactly on the width or height
/// (a 20 mm cube at 6.4 pixels per mm ends at pixel 128 of 128): it belongs to the last pixel,
/// else that side of the outline is lost and the outline never closes.
void paintPoints(const std::vector<QPoint>& vecPoints, int nWidth, int nHeight, unsigned char nLevel, CILImage& oImage)
{
    auto* pPixels = static_cast<unsigned char*>(oImage.get_data());
    // An image without a buffer is left as it is.
    if (!pPixels)
        return;
    for (const QPoint& p : vecPoints) {
        const int x = p.x() == nWidth ? nWidth - 1 : p.x();
        const int y = p.y() == nHeight ? nHeight - 1 : p.y();
        // Points further out are dropped, not moved to the edge: at a width of 128, x = 128
        // becomes 127, while 129 and -1 paint nothing.
        if (x < 0 || y < 0 || x >= nWidth || y >= nHeight)
            continue;
        pPixels[size_t(y) * size_t(nWidth) + size_t(x)] = nLevel;
    }
}

bool prepare(CILImage& oImage, int nWidth, int nHeight)
{
    if (nWidth < 1 || nHeight < 1)
        return false;
    // A buffer of the right size and type is reused from slice to slice, which is why it has to be
    // cleared below; otherwise the previous slice would show through.
    if (oImage.getWidth() != nWidth || oImage.getHeight() != nHeight || oImage.getDataType() != HXS_DT_UINT8)
        if (!oImage.InitWithType(HXS_DT_UINT8, nWidth, nHeight))
            return false;
    oImage.setConstData(0L);
    return true;
}

} // namespace

// Builds the slice in layers whose order matters: mesh outline, optional solid fill, sources, then
// voxels, and the outline once more on top. Without a sequence or its window it returns before the
// image is touched.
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

    QList<double> lstMeshU, lstMeshV, lstSourceU, lstSourceV, lstVoxelU, lstVoxelV, lstValues;
    QList<unsigned long> lstMeshCounts, lstSourceCounts;
    unsigned long nMesh = 0, nSource = 0, nVoxels = 0;
    // For axis 0 nothing is fetched: the lists stay empty and the counts 0, so the source and
    // voxel layers are skipped.
    if (oRow.nAxis != 0) {
        if (C3DScene* pScene = pWindow->get3DScene()) {
            pScene->positionSlicePlane(axis(oRow.nAxis), float(dPosition));
            pScene->refreshSlice(C3DScene::slice_view(oRow.nSliceView));
        }
        // Moving the plane can leave work in the event queue; it is run here, before the
        // coordinates of the new position are read.
        QCoreApplication::processEvents();
        pWindow->getSlicePlaneMeshCoordinates(oRow.nSliceView, &lstMeshU, &lstMeshV, &lstMeshCounts, nMesh);
        pWindow->getSlicePlaneSourceSurfCoordinates(oRow.nSliceView, &lstSourceU, &lstSourceV, &lstSourceCounts, nSource);
        pWindow->getSlicePlaneVoxelData(oRow.nSliceView, &lstVoxelU, &lstVoxelV, &lstValues, nVoxels, fHalf);
    }
    // Moves coordinates to the plane's origin and scales them. Mesh and source points become
    // pixels: with an origin of -10 and a factor of 6.4, u = 5 gives 96. Voxels keep the factor 1
    // and stay in millimetres, because they are sorted into voxel-sized cells further down.
    const auto shift = [this](QList<double>& lstU, QList<double>& lstV, double dScale) {
        for (double& u : lstU)
            u = (u - m_dPlaneOriginU) * dScale;
        for (double& v : lstV)
            v = (v - m_dPlaneOriginV) * dScale;
    };
    shift(lstMeshU, lstMeshV, m_dScalingFactor);
    shift(lstSourceU, lstSourceV, m_dScalingFactor);
    shift(lstVoxelU, lstVoxelV, 1.0);

    std::vector<QPoint> vecMesh, vecSource;
    // Room set aside to avoid repeated reallocation, not a limit on the number of points.
    vecMesh.reserve(1000000);
    vecSource.reserve(1000000);
    hxdicomexport::rasterise(lstMeshU, lstMeshV, lstMeshCounts, vecMesh);
    hxdicomexport::rasterise(lstSourceU, lstSourceV, lstSourceCounts, vecSource);

    if (!prepare(oImage, nWidth, nHeight))
        return;
    paintPoints(vecMesh, nWidth, nHeight, 255, oImage);
    // Filling and scaling work on the whole image, outline included, so the outline is painted
    // again to stand at 255 above the fill.
    if (m_pSolidMeshButton->isChecked()) {
        CSLComposite::closeHolesInBinaryImage(oImage);
        oImage *= 5.0;
        paintPoints(vecMesh, nWidth, nHeight, 255, oImage);
    }
    if (nSource != 0 && !vecSource.empty()) {
        // The sources get a mask of their own, so that closing their holes cannot fill gaps
        // between source and mesh lines. The mask replaces the pixels below it with 200 instead of
        // adding to them.
        CILImage oSources;
        if (prepare(oSources, nWidth, nHeight)) {
            paintPoints(vecSource, nWidth, nHeight, 255, oSources);
            CSLComposite::closeHolesInBinaryImage(oSources);
            const auto* pMask = static_cast<const unsigned char*>(oSources.get_data());
            auto* pPixels = static_cast<unsigned char*>(oImage.get_data());
            for (size_t i = 0, n = size_t(nWidth) * size_t(nHeight); i < n; ++i)
                if (pMask[i] != 0)
                    pPixels[i] = 200;
        }
    }

    C3DVolume* pVolume = pWindow->get3DVolume();
    if (nVoxels != 0 && pVolume && pVolume->isValid()) {
        const float fRange = pVolume->getAttribMaxValue() - pVolume->getThreshold();
        C3DVolume* pOriginal = pSequence->getOriginalVoxles();
        // The original voxels set the cell size when they are valid, else the displayed volume
        // does. A plane 25 mm wide with 2 mm voxels gives 12 columns, as the cast cuts 12.5; a
        // size of 0 gives no grid and skips the layer.
        const float fSize =
            pOriginal && pOriginal->isValid() ? pOriginal->getVoxelSize() : pVolume->getVoxelSize();
        const int nColumns = fSize > 0.0f ? int(float(m_nPlaneWidthMM) / fSize) : 0;
        const int nRows = fSize > 0.0f ? int(float(m_nPlaneHeightMM) / fSize) : 0;
        CILImage oGrid;
        if (nColumns > 0 && nRows > 0 && prepare(oGrid, nColumns, nRows)) {
            auto* pCells = static_cast<unsigned char*>(oGrid.get_data());
            // The shortest list sets the count, so lists of unequal length are not read past their
            // end.
            const int n = std::min({lstVoxelU.size(), lstVoxelV.size(), lstValues.size()});
            for (int i = 0; i < n; ++i) {
                const int c = hxdicomexport::cellAt(lstVoxelU.at(i), double(fSize));
                const int r = hxdicomexport::cellAt(lstVoxelV.at(i), double(fSize));
                if (c < 0 || r < 0 || c >= nColumns || r >= nRows)
                    continue;
                // If several voxels fall into one cell, the last one in the list wins.
                pCells[size_t(r) * size_t(nColumns) + size_t(c)] =
                    static_cast<unsigned char>(hxdicomexport::sceneVoxelLevel(lstValues.at(i), double(fRange)));
            }
            CILImage oScaled(oGrid);
            // The coarse grid is stretched to the full slice with smooth transitions and added
            // only if resampling returns 0.
            if (oScaled.upSample(nWidth, nHeight, IL_RESAMPLE_BILINEAR) == 0)
                oImage += oScaled;
        }
    }
    // Adding the voxel layer changes the pixels under the outline too, so it is drawn a last time
    // at 255.
    paintPoints(vecMesh, nWidth, nHeight, 255, oImage);
}

// The position is not used: the caller has already chosen the voxels of this slice. Width and
// height count voxels here, one pixel each, so nothing is scaled or interpolated.
void CHX3DDicomExporterDialog::get3DSliceAt(double, QList<C3DVolume::Voxel> lstVoxels, int nWidth, int nHeight,
                                            CILImage& oImage)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceID);
    if (!pSequence)
        return;
    const hxdicomexport::OrientationRow oRow =
        hxdicomexport::orientationRow(hxdicomexport::orientationOf(m_pSliceOrientaton->currentText()));
    if (!prepare(oImage, nWidth, nHeight))
        return;
    C3DVolume* pOriginal = pSequence->getOriginalVoxles();
    // Tested after prepare, so a slice without voxels still comes out as a black image of the
    // requested size.
    if (lstVoxels.isEmpty() || !pOriginal || oRow.nAxis == 0)
        return;
    // Levels are relative to the original volume's own span from threshold to maximum, not to that
    // of the displayed volume.
    const float fRange = pOriginal->getAttribMaxValue() - pOriginal->getThreshold();
    const double dSize = pOriginal->getVoxelSize();
    auto* pPixels = static_cast<unsigned char*>(oImage.get_data());
    // Picks the component for an in-plane axis: 0 is x, 1 is y, and another number is z.
    const auto coordinate = [](const C3DVolume::Voxel& v, int n) { return n == 0 ? v.x : n == 1 ? v.y : v.z; };
    for (const C3DVolume::Voxel& v : lstVoxels) {
        const int c = hxdicomexport::nearestCell(double(coordinate(v, oRow.nU)) - m_dPlaneOriginU, dSize);
        const int r = hxdicomexport::nearestCell(double(coordinate(v, oRow.nV)) - m_dPlaneOriginV, dSize);
        // Voxels outside the plane's extent are skipped, which keeps the index below within the
        // buffer.
        if (c < 0 || r < 0 || c >= nWidth || r >= nHeight)
            continue;
        pPixels[size_t(r) * size_t(nWidth) + size_t(c)] =
            static_cast<unsigned char>(hxdicomexport::voxelSamplerLevel(double(v.intensity), double(fRange)));
    }
}
