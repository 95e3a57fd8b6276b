// The scene sampler's painting: outline, solid and source fills, voxel grid and the outline on top.

#include "rules/HXDicomSceneSampler.h"

#include "rules/HXDicomExportRules.h"

#include "hxcore/dataset/CSLComposite.h"
#include "hximage/CILImage.h"

#include <QPoint>

#include <algorithm>
#include <vector>

namespace hxdicomexport {

namespace {

/// Paints every buffer point that lies inside the image with \a nLevel. The image spans the
/// plane's extent, so a point of the object's far side can fall exactly on the width or height
/// (a 20 mm cube at 6.4 pixels per mm ends at pixel 128 of 128): it belongs to the last pixel,
/// else that side of the outline is lost and the outline never closes.
void paintPoints(const std::vector<QPoint>& vecPoints, int nWidth, int nHeight, unsigned char nLevel, CILImage& oImage)
{
    auto* pPixels = static_cast<unsigned char*>(oImage.get_data());
    if (!pPixels)
        return;
    for (const QPoint& p : vecPoints) {
        const int x = p.x() == nWidth ? nWidth - 1 : p.x();
        const int y = p.y() == nHeight ? nHeight - 1 : p.y();
        if (x < 0 || y < 0 || x >= nWidth || y >= nHeight)
            continue;
        pPixels[size_t(y) * size_t(nWidth) + size_t(x)] = nLevel;
    }
}

/// The outline points moved to the image origin and scaled to pixels, then joined into \a rBuffer.
void rasteriseShifted(const QList<double>& lstU, const QList<double>& lstV, const QList<unsigned long>& lstCounts,
                      const SceneSliceFrame& oFrame, std::vector<QPoint>& rBuffer)
{
    QList<double> lstShiftedU, lstShiftedV;
    lstShiftedU.reserve(lstU.size());
    lstShiftedV.reserve(lstV.size());
    for (double u : lstU)
        lstShiftedU.append((u - oFrame.dOriginU) * oFrame.dScale);
    for (double v : lstV)
        lstShiftedV.append((v - oFrame.dOriginV) * oFrame.dScale);
    rasterise(lstShiftedU, lstShiftedV, lstCounts, rBuffer);
}

/// Adds the voxel layer: each voxel's level in its cell of the plane's voxel grid, the grid
/// resampled to the image size.
void addVoxelLayer(const SceneSliceCut& oCut, const SceneSliceFrame& oFrame, int nWidth, int nHeight, CILImage& oImage)
{
    const float fSize = oFrame.fVoxelSize;
    const int nColumns = fSize > 0.0f ? int(float(oFrame.nPlaneWidthMM) / fSize) : 0;
    const int nRows = fSize > 0.0f ? int(float(oFrame.nPlaneHeightMM) / fSize) : 0;
    CILImage oGrid;
    if (nColumns <= 0 || nRows <= 0 || !clearSliceImage(oGrid, nColumns, nRows))
        return;
    auto* pCells = static_cast<unsigned char*>(oGrid.get_data());
    const int n = std::min({oCut.lstVoxelU.size(), oCut.lstVoxelV.size(), oCut.lstValues.size()});
    for (int i = 0; i < n; ++i) {
        const int c = cellAt(oCut.lstVoxelU.at(i) - oFrame.dOriginU, double(fSize));
        const int r = cellAt(oCut.lstVoxelV.at(i) - oFrame.dOriginV, double(fSize));
        if (c < 0 || r < 0 || c >= nColumns || r >= nRows)
            continue;
        pCells[size_t(r) * size_t(nColumns) + size_t(c)] =
            static_cast<unsigned char>(sceneVoxelLevel(oCut.lstValues.at(i), double(oFrame.fRange)));
    }
    CILImage oScaled(oGrid);
    if (oScaled.upSample(nWidth, nHeight, IL_RESAMPLE_BILINEAR) == 0)
        oImage += oScaled;
}

} // namespace

bool clearSliceImage(CILImage& oImage, int nWidth, int nHeight)
{
    if (nWidth < 1 || nHeight < 1)
        return false;
    if (oImage.getWidth() != nWidth || oImage.getHeight() != nHeight || oImage.getDataType() != HXS_DT_UINT8)
        if (!oImage.InitWithType(HXS_DT_UINT8, nWidth, nHeight))
            return false;
    oImage.setConstData(0L);
    return true;
}

void sampleSceneSlice(const SceneSliceCut& oCut, const SceneSliceFrame& oFrame, int nWidth, int nHeight,
                      CILImage& oImage)
{
    std::vector<QPoint> vecMesh, vecSource;
    vecMesh.reserve(1000000);
    vecSource.reserve(1000000);
    rasteriseShifted(oCut.lstMeshU, oCut.lstMeshV, oCut.lstMeshCounts, oFrame, vecMesh);
    rasteriseShifted(oCut.lstSourceU, oCut.lstSourceV, oCut.lstSourceCounts, oFrame, vecSource);

    if (!clearSliceImage(oImage, nWidth, nHeight))
        return;
    paintPoints(vecMesh, nWidth, nHeight, 255, oImage);
    if (oFrame.bSolid) {
        CSLComposite::closeHolesInBinaryImage(oImage);
        oImage *= 5.0;
        paintPoints(vecMesh, nWidth, nHeight, 255, oImage);
    }
    if (oCut.nSourceCount != 0 && !vecSource.empty()) {
        CILImage oSources;
        if (clearSliceImage(oSources, nWidth, nHeight)) {
            paintPoints(vecSource, nWidth, nHeight, 255, oSources);
            CSLComposite::closeHolesInBinaryImage(oSources);
            const auto* pMask = static_cast<const unsigned char*>(oSources.get_data());
            auto* pPixels = static_cast<unsigned char*>(oImage.get_data());
            for (size_t i = 0, n = size_t(nWidth) * size_t(nHeight); i < n; ++i)
                if (pMask[i] != 0)
                    pPixels[i] = 200;
        }
    }
    if (oCut.nVoxelCount != 0 && oFrame.bVolume)
        addVoxelLayer(oCut, oFrame, nWidth, nHeight, oImage);
    paintPoints(vecMesh, nWidth, nHeight, 255, oImage);
}

} // namespace hxdicomexport
