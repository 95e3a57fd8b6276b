/*
 * Turns the offsets of a cropping box into whole voxels cut off at each face, and those counts
 * into a crop box aligned to multiples of 4.
 */
#include "hxmeshvolume/volume/CropFaces.h"

#include "hxcore/view3d/C3DCroppingTool.h"

#include <algorithm>
#include <cmath>

namespace hxmeshvolume {

void croppedFaceVoxels(const SCroppingBoxOffset& offsets, const Coord3d& lo, const Coord3d& hi,
                       const double spacing[3], long nLow[3], long nHigh[3])
{
    const double mins[3] = {lo.x, lo.y, lo.z};
    const double maxs[3] = {hi.x, hi.y, hi.z};
    const double low[3] = {offsets.aOffsets[0].x, offsets.aOffsets[0].y, offsets.aOffsets[0].z};
    const double up[3] = {offsets.aOffsets[6].x, offsets.aOffsets[6].y, offsets.aOffsets[6].z};
    for (int a = 0; a < 3; ++a) {
        nLow[a] = 0;
        nHigh[a] = 0;
        if (!(spacing[a] > 0.0))
            continue;
        const double centre = (mins[a] + maxs[a]) * 0.5;
        // The cast drops a partial voxel: a half extent of 5, an offset of 0.25 and a spacing of
        // 0.5 give 2.5, so 2. The sign of the offset has no effect.
        nLow[a] = long(std::fabs((centre - mins[a]) * low[a]) / spacing[a]);
        nHigh[a] = long(std::fabs((maxs[a] - centre) * up[a]) / spacing[a]);
    }
}

void cropBoxFromFaces(const long nLow[3], const long nHigh[3], const long n[3], long box[6])
{
    for (int a = 0; a < 3; ++a) {
        long first = nLow[a];
        long last = n[a] - nHigh[a];
        // With 103 voxels, 6 cut low and 10 cut high, the range 6 to 93 becomes 4 to 92.
        first -= first % 4;
        last -= last % 4;
        box[2 * a] = first;
        box[2 * a + 1] = std::max(0L, last);
    }
}

} // namespace hxmeshvolume
