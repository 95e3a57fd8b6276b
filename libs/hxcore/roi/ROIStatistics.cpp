#include "hxcore/roi/ROIStatistics.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIRaster_p.h"
#include "hximage/CILImage.h"

#include <memory>
#include <new>
#include <vector>

using namespace hxroi;

namespace {

// Statistics of \a image over the pixels of \a box where \a pBoxMask is 1: the box is cut out of
// the image so that the statistics pass reads only it; positions come back in image pixels.
int statsOverBox(const CILImage& image, const PixelBox& box, const unsigned char* pBoxMask, tagImageStatsInfo* pInfo)
{
    if (box.isEmpty())
        return 2;
    CILImage oPart;
    if (image.crop(oPart, box.x0, box.y0, box.x1 - 1, box.y1 - 1) != 0)
        return 2;
    const int nStatus = oPart.imageStats(pInfo, false, reinterpret_cast<const char*>(pBoxMask), 0, 0);
    if (nStatus == 0) {
        pInfo->dMinRow += static_cast<double>(box.y0);
        pInfo->dMaxRow += static_cast<double>(box.y0);
        pInfo->dMinCol += static_cast<double>(box.x0);
        pInfo->dMaxCol += static_cast<double>(box.x0);
    }
    return nStatus;
}

void setArea(_tagRoiMeasInfo* pInfo, const CILImage& image)
{
    const float b = image.binningFactor();
    pInfo->dArea = static_cast<double>(static_cast<float>(pInfo->nPixels) * b * b);
}

} // namespace

ESTATUS HX_MeasureROI(CROIBase* pROI, CILImage* pImage, _tagRoiMeasInfo* pInfo, unsigned char* pMask,
                      unsigned char** ppRows, _tagRoiMeasInfo* pGridInfo, unsigned int& nGridInfoCount)
{
    Q_UNUSED(ppRows)
    if (!pROI || !pImage || !pInfo)
        return HXS_INVALID_ARGUMENT;
    const long w = pImage->getWidth(), h = pImage->getHeight();
    if (!pImage->hasData() || w <= 0 || h <= 0)
        return HXS_INVALID_ARGUMENT;
    // The caller's block (width x height) is large enough for any box of the image; without one a
    // block of the box's size is allocated.
    std::unique_ptr<unsigned char[]> ownMask;
    auto scratch = [&](const PixelBox& box) -> unsigned char* {
        if (pMask)
            return pMask;
        ownMask.reset(new (std::nothrow) unsigned char[static_cast<size_t>(std::max(1L, box.width() * box.height()))]);
        return ownMask.get();
    };

    const long shape = pROI->getObjectType() & 0xF;
    if (shape == 3) {
        const GridRaster grid(pROI, w, h);
        const unsigned int nCells = static_cast<unsigned int>(grid.rows() * grid.columns());
        if (nCells > 0 && (!pGridInfo || nGridInfoCount < nCells))
            return HXS_INVALID_ARGUMENT;
        ESTATUS eStatus = HXS_NO_PROBLEM;
        unsigned int k = 0;
        for (int r = 0; r < grid.rows(); ++r) {
            for (int c = 0; c < grid.columns(); ++c, ++k) {
                _tagRoiMeasInfo* pCell = pGridInfo + k;
                pCell->clear();
                pCell->bStatsFlag = pInfo->bStatsFlag;
                const PixelBox box = grid.cellBox(r, c);
                unsigned char* pBoxMask = box.isEmpty() ? nullptr : scratch(box);
                if (!box.isEmpty() && !pBoxMask)
                    return HXS_OUT_OF_MEMORY;
                if (pBoxMask)
                    grid.fillCell(r, c, box, pBoxMask);
                if (statsOverBox(*pImage, box, pBoxMask, pCell) != 0) {
                    eStatus = HXS_UNKNOWN_ERROR;
                    continue;
                }
                setArea(pCell, *pImage);
            }
        }
        if (eStatus == HXS_NO_PROBLEM)
            nGridInfoCount = nCells;
        return eStatus;
    }
    if (shape != 1 && shape != 2 && shape != 15)
        return HXS_NO_PROBLEM;
    if (shape == 15) {
        long lCount = 0;
        pROI->getEdgeCoords(nullptr, lCount);
        if (lCount <= 0) {
            logMessage(QStringLiteral("Zero sized contour. Cannot measure..."), 2);
            return HXS_NO_PROBLEM;
        }
    }
    const ShapeRaster raster(pROI, w, h);
    const PixelBox box = raster.box();
    if (!raster.isValid() || box.isEmpty())
        return HXS_UNKNOWN_ERROR;
    unsigned char* pBoxMask = scratch(box);
    if (!pBoxMask)
        return HXS_OUT_OF_MEMORY;
    raster.fill(box, pBoxMask);
    if (statsOverBox(*pImage, box, pBoxMask, pInfo) != 0)
        return HXS_UNKNOWN_ERROR;
    setArea(pInfo, *pImage);
    return HXS_NO_PROBLEM;
}

ESTATUS generateMaskImageForROIs(CHXSDataset* pDataset, QStringList lstNames, CILImage* pMask, bool bInvert)
{
    if (!pDataset || !pMask || !pDataset->roiManager())
        return HXS_INVALID_POINTER;
    CILImage* pImage = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    if (!pImage || !pImage->hasData())
        return HXS_IMAGES_NOT_FOUND;
    const long w = pImage->getWidth(), h = pImage->getHeight();
    QList<CROIBase*> lstCopies;
    pDataset->roiManager()->getROIObjectListCopyInImageCoords(&lstCopies);
    if (!pMask->InitWithType(HXS_DT_UINT8, w, h)) {
        qDeleteAll(lstCopies);
        return HXS_OUT_OF_MEMORY;
    }
    auto* pBytes = static_cast<unsigned char*>(pMask->get_data());
    std::fill(pBytes, pBytes + w * h, 0);
    for (const QString& strName : qAsConst(lstNames)) {
        for (CROIBase* pROI : qAsConst(lstCopies)) {
            if (pROI->getROIName().toLower() != strName.toLower())
                continue;
            const long shape = pROI->getObjectType() & 0xF;
            if (shape == 15) {
                long lCount = 0;
                pROI->getEdgeCoords(nullptr, lCount);
                if (lCount <= 0) {
                    logMessage(QStringLiteral("Zero sized contour. Cannot measure..."), 2);
                    break;
                }
            }
            if (shape == 1 || shape == 2 || shape == 15)
                rasterizeInto(pROI, w, h, pBytes);
            break;
        }
    }
    if (bInvert)
        for (long i = 0; i < w * h; ++i)
            pBytes[i] = pBytes[i] == 0 ? 1 : 0;
    pMask->RefreshImageStats();
    qDeleteAll(lstCopies);
    return HXS_NO_PROBLEM;
}
