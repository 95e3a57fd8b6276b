#include "hxcore/roi/ROIAuto.h"

void CROIAuto::getXYPointsFromDirectionPts(tagContourTraceInfo* pInfo, long lWidth, long lHeight)
{
    static const int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int kStepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    if (!pInfo || !pInfo->pX || !pInfo->pY || pInfo->nPoints <= 0)
        return;
    const long lCapacity = lWidth * lHeight;
    const long lCount = pInfo->nPoints < lCapacity ? pInfo->nPoints : lCapacity;
    if (lCount <= 0)
        return;
    long x = pInfo->nStartX;
    long y = pInfo->nStartY;
    pInfo->pX[0] = static_cast<uint32_t>(x);
    pInfo->pY[0] = static_cast<uint32_t>(y);
    for (long i = 0; i + 1 < lCount; ++i) {
        const uint32_t code = pInfo->pDirection ? pInfo->pDirection[i] : 0u;
        if (code < 8) {
            x += kStepX[code];
            y += kStepY[code];
        }
        pInfo->pX[i + 1] = static_cast<uint32_t>(x);
        pInfo->pY[i + 1] = static_cast<uint32_t>(y);
    }
}
