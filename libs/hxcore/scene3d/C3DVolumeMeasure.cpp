// Statistics of the source voxels inside a 3D ROI box.

#include "hxcore/scene3d/C3DVolume.h"

#include "hxcore/scene3d/BoxInsideTest_p.h"
#include "hxcore/scene3d/C3DROIMeasurementManager.h"

#include <algorithm>
#include <cmath>

// One pass over all voxels, not just those of segment 0. Corners 1, 3 and 4 must be the neighbours
// of corner 0, since the three side lengths are measured from it. They are filled in even when the
// volume is empty.
s3DROIMeasurements C3DVolume::getVoxelMeasurements(Vec3f* pCorners, matrix /*oMatrix*/) const
{
    s3DROIMeasurements sResult;
    if (!pCorners)
        return sResult;
    sResult.dSideLength[0] = lineDistance(pCorners[0], pCorners[1]);
    sResult.dSideLength[1] = lineDistance(pCorners[0], pCorners[3]);
    sResult.dSideLength[2] = lineDistance(pCorners[0], pCorners[4]);
    if (m_vecVoxels.empty())
        return sResult;

    const scene3d::CBoxInsideTest oBox(pCorners, false);
    int n = 0;
    float fMean = 0.0f;
    float fSquares = 0.0f;
    double dSum = 0.0;
    float fMin = 0.0f;
    float fMax = 0.0f;
    double aWeighted[3] = {0.0, 0.0, 0.0};
    for (const Voxel& oVoxel : m_vecVoxels) {
        if (!oBox.contains(Vec3f(oVoxel.x, oVoxel.y, oVoxel.z)))
            continue;
        const float fValue = oVoxel.intensity;
        ++n;
        // Welford's running mean and sum of squared deviations.
        const float fOldMean = fMean;
        fMean += (fValue - fMean) / static_cast<float>(n);
        if (n == 1) {
            fMin = fMax = fValue;
        } else {
            // Needs the mean from before and after this value. Intensities 2, 4, 6 give means 2,
            // 3, 4 and sums 0, 2, 8, hence a variance of 8 / 2 = 4.
            fSquares += (fValue - fOldMean) * (fValue - fMean);
            fMin = std::min(fMin, fValue);
            fMax = std::max(fMax, fValue);
        }
        dSum += fValue;
        aWeighted[0] += double(fValue) * oVoxel.x;
        aWeighted[1] += double(fValue) * oVoxel.y;
        aWeighted[2] += double(fValue) * oVoxel.z;
    }
    sResult.nCount = n;
    if (n > 0) {
        S3DROIStatistics& sValues = sResult.sValues;
        sValues.dSum = dSum;
        sValues.dMean = fMean;
        // One voxel leaves 0 / 0: no spread can be told from a single value.
        sValues.dVariance = double(fSquares) / double(n - 1);
        sValues.dStdDev = std::sqrt(sValues.dVariance);
        sValues.dMin = fMin;
        sValues.dMax = fMax;
    }
    // Centre weighted by intensity: 1 at x = 0 and 3 at x = 4 give 12 / 4 = 3. A sum of zero or
    // less is no usable weight and leaves the default.
    if (dSum > 0.0)
        for (int i = 0; i < 3; ++i)
            sResult.fCenterOfMass[i] = static_cast<float>(aWeighted[i] / dSum);
    // Each voxel counts with its intensity as a share of m_fAttribMax. A sum of 25, size 2 and
    // maximum 10 give 25 * 8 / 10 = 20.
    if (m_fAttribMax > 0.0f) {
        const double dSize = m_fVoxelSize;
        sResult.dVolume = dSum * dSize * dSize * dSize / m_fAttribMax;
    }
    return sResult;
}
