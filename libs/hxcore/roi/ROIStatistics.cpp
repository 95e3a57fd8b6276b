/*
 * Measures image pixels inside an ROI and paints named ROIs into a 0/1 mask. An ellipse, rectangle
 * or contour is rasterised into a mask of its bounding box, and the image library's statistics
 * then run over the same box cut out of the image. A grid takes another path: one pass over its
 * rows hands runs of pixels to an accumulator per cell, which yields a record at the end. In both
 * paths the area is derived last, because it needs the pixel count. The mask function works on ROI
 * copies in image coordinates, which it owns and deletes.
 */
#include "hxcore/roi/ROIStatistics.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIRaster_p.h"
#include "hximage/CILImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    // The box's ends are exclusive while crop takes the last pixel itself: x0 = 10 and x1 = 15 cut
    // out columns 10 to 14.
    if (image.crop(oPart, box.x0, box.y0, box.x1 - 1, box.y1 - 1) != 0)
        return 2;
    const int nStatus = oPart.imageStats(pInfo, false, reinterpret_cast<const char*>(pBoxMask), 0, 0);
    if (nStatus == 0) {
        // Positions found in the cut-out count from its corner: row 3 in a box with y0 = 40 is
        // image row 43.
        pInfo->dMinRow += static_cast<double>(box.y0);
        pInfo->dMaxRow += static_cast<double>(box.y0);
        pInfo->dMinCol += static_cast<double>(box.x0);
        pInfo->dMaxCol += static_cast<double>(box.x0);
    }
    return nStatus;
}

// The statistics of one grid cell gathered run by run, as the image library's statistics pass
// defines them (the first counted value as shift for the sums, the first minimum and maximum in
// row order, the sample deviation, values that are not numbers left out), summed in double.
class CellStatistics {
public:
    // Adds columns x0 to x1, both inclusive, of row y. Rows are taken as contiguous, so row y
    // starts at y * w. A pixel type outside the switch adds nothing, and the cell then reports
    // that no pixel counted.
    void addRun(const CILImage& image, long y, long x0, long x1)
    {
        const void* p = image.get_data();
        const long w = image.getWidth();
        switch (image.getDataType()) {
        case HXS_DT_UINT8: add(static_cast<const uint8_t*>(p) + y * w, y * w, x0, x1); break;
        case HXS_DT_UINT16: add(static_cast<const uint16_t*>(p) + y * w, y * w, x0, x1); break;
        case HXS_DT_INT64: add(static_cast<const int64_t*>(p) + y * w, y * w, x0, x1); break;
        case HXS_DT_FLOAT: add(static_cast<const float*>(p) + y * w, y * w, x0, x1); break;
        case HXS_DT_DOUBLE: add(static_cast<const double*>(p) + y * w, y * w, x0, x1); break;
        default: break;
        }
    }
    /// Fills the fields of the statistics record; false when no pixel counted.
    bool result(tagImageStatsInfo* pInfo, long lWidth) const
    {
        if (m_nCount == 0)
            return false;
        const double n = static_cast<double>(m_nCount);
        // Undoes the shift. For 100, 102 and 104 the shift is 100, the sum 6 and the sum of
        // squares 20: the total is 306, the mean 102, the squared deviation 20 - 36 / 3 = 8 and
        // the deviation sqrt(8 / 2) = 2.
        const double dSum = m_dShift * n + m_dSum;
        double dSqDev = m_dSumSq - m_dSum * m_dSum / n;
        // Rounding can push the difference slightly below 0, and its root would not be a number.
        if (dSqDev < 0.0)
            dSqDev = 0.0;
        pInfo->dMin = m_dMin;
        pInfo->dMax = m_dMax;
        pInfo->dMean = dSum / n;
        pInfo->dStdDev = m_nCount > 1 ? std::sqrt(dSqDev / (n - 1.0)) : 0.0;
        // Extremes are kept as one index over the whole image: 4023 at a width of 100 is row 40,
        // column 23.
        pInfo->dMinRow = static_cast<double>(m_nMinAt / static_cast<size_t>(lWidth));
        pInfo->dMinCol = static_cast<double>(m_nMinAt % static_cast<size_t>(lWidth));
        pInfo->dMaxRow = static_cast<double>(m_nMaxAt / static_cast<size_t>(lWidth));
        pInfo->dMaxCol = static_cast<double>(m_nMaxAt % static_cast<size_t>(lWidth));
        pInfo->dTotal = dSum;
        // The cap keeps a huge count from wrapping in 32 bits.
        pInfo->nPixels = static_cast<uint32_t>(std::min<size_t>(m_nCount, 0xFFFFFFFEu));
        return true;
    }

private:
    template <typename T>
    void add(const T* line, long lRowStart, long x0, long x1)
    {
        long x = x0;
        if (m_nCount == 0) {
            // The cell's first counted value is the shift of its sums.
            while (x <= x1 && !(line[x] == line[x]))
                ++x;
            // A run holding only NaN leaves the cell unstarted, so its next run looks for the
            // shift again.
            if (x > x1)
                return;
            // x stays on this value, so the loop below counts it too, with a difference of 0.
            m_dShift = m_dMin = m_dMax = static_cast<double>(line[x]);
            m_nMinAt = m_nMaxAt = static_cast<size_t>(lRowStart + x);
        }
        // The run in local variables, then merged: earlier runs come first in row order, so the
        // first extreme keeps its place on ties.
        const double k = m_dShift;
        double dSum = 0.0, dSumSq = 0.0, dLo = m_dMin, dHi = m_dMax;
        long xLo = -1, xHi = -1;
        size_t n = 0;
        for (; x <= x1; ++x) {
            const double v = static_cast<double>(line[x]);
            if (!(v == v))
                continue;
            const double d = v - k;
            dSum += d;
            dSumSq += d * d;
            ++n;
            // The strict comparison keeps the earlier of two equal values; xLo stays -1 when the
            // run brings no new minimum.
            if (v < dLo) {
                dLo = v;
                xLo = x;
            }
            if (v > dHi) {
                dHi = v;
                xHi = x;
            }
        }
        m_dSum += dSum;
        m_dSumSq += dSumSq;
        m_nCount += n;
        if (xLo >= 0) {
            m_dMin = dLo;
            m_nMinAt = static_cast<size_t>(lRowStart + xLo);
        }
        if (xHi >= 0) {
            m_dMax = dHi;
            m_nMaxAt = static_cast<size_t>(lRowStart + xHi);
        }
    }

    double m_dShift = 0.0, m_dSum = 0.0, m_dSumSq = 0.0, m_dMin = 0.0, m_dMax = 0.0;
    size_t m_nCount = 0, m_nMinAt = 0, m_nMaxAt = 0;
};

// Needs nPixels filled in. The count is scaled by the binning factor squared: 500 pixels at
// binning 4 give an area of 8000. The product is formed in float, which holds whole numbers
// exactly only up to 16777216.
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
    // Hands out the caller's block or one owned by this call and freed on return; a failed
    // allocation gives null, which the caller of the lambda has to check.
    auto scratch = [&](const PixelBox& box) -> unsigned char* {
        if (pMask)
            return pMask;
        ownMask.reset(new (std::nothrow) unsigned char[static_cast<size_t>(std::max(1L, box.width() * box.height()))]);
        return ownMask.get();
    };

    // The low four bits alone choose the shape, so a type of 0x1002 measures as a rectangle.
    const long shape = pROI->getObjectType() & 0xF;
    if (shape == 3) {
        const GridRaster grid(pROI, w, h);
        const unsigned int nCells = static_cast<unsigned int>(grid.rows() * grid.columns());
        // Checked before any record is written. A grid without cells needs no records at all.
        if (nCells > 0 && (!pGridInfo || nGridInfoCount < nCells))
            return HXS_INVALID_ARGUMENT;
        // One pass over the grid's box: every pixel goes to the cells it lies in.
        std::vector<CellStatistics> cells(nCells);
        std::vector<GridRaster::Run> runs;
        const PixelBox box = grid.box();
        // Rows must come in ascending order, because the accumulators keep the first extreme they
        // meet on ties.
        for (long y = box.y0; y < box.y1; ++y) {
            grid.rowRuns(y, runs);
            // The cell ranges are inclusive, so a run can count in several cells. With 5 columns,
            // row 1 and column 2 address cell 7.
            for (const GridRaster::Run& run : runs)
                for (int r = run.r0; r <= run.r1; ++r)
                    for (int c = run.c0; c <= run.c1; ++c)
                        cells[static_cast<size_t>(r * grid.columns() + c)].addRun(*pImage, y, run.x0, run.x1);
        }
        ESTATUS eStatus = HXS_NO_PROBLEM;
        for (unsigned int k = 0; k < nCells; ++k) {
            _tagRoiMeasInfo* pCell = pGridInfo + k;
            pCell->clear();
            pCell->bStatsFlag = pInfo->bStatsFlag;
            // A cell without counted pixels turns the whole call into an error, yet the remaining
            // cells are still filled. The failed record stays cleared apart from its flag.
            if (!cells[k].result(pCell, w)) {
                eStatus = HXS_UNKNOWN_ERROR;
                continue;
            }
            setArea(pCell, *pImage);
        }
        // On failure the caller's count keeps its entry value.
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
    // An ROI that covers no part of the image ends here, before any scratch memory is requested.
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

// Builds the union by painting one ROI after another into the same bytes, and inverts only once
// all names are done. An empty name list gives all 0, or all 1 when inverted.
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
        // The copies belong to this function, so this early exit has to delete them as well.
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
            // The first ROI with a matching name is the one painted; later ones of that name are
            // passed over, and a name without a match adds nothing.
            break;
        }
    }
    if (bInvert)
        for (long i = 0; i < w * h; ++i)
            pBytes[i] = pBytes[i] == 0 ? 1 : 0;
    // The bytes were written directly, so the statistics are refreshed after the last write.
    pMask->RefreshImageStats();
    qDeleteAll(lstCopies);
    return HXS_NO_PROBLEM;
}
