#pragma once
/// \brief The volume colour tables of the palette and what is derived from them: the table kind
/// of a combo index, the "pivot" colours a default transfer function is built from, and the
/// intensity range in the three label units.

#include "hximage/ILTypes.h"

#include <QColor>
#include <QPair>
#include <QString>
#include <QVector>

#include <cstddef>

namespace volumecolormap {

/// The colour-table kind of volume colour combo index \a nIndex ("Grays" … "Jet"); 8 (Red) for
/// any other index.
HXS_COLORTABLE_TYPES colorMapForIndex(int nIndex);

/// Ascending indices of the palette's entries where its colour changes direction, ending at the
/// last entry: the places where a default transfer function puts its points.
QVector<int> pivotColorIndices(const IL_PALRGB* pEntries, int nCount);

/// Gradient stops of the default transfer function of a palette: one per pivot, at pivot / count
/// with the pivot's colour and alpha = its index (255 at the last entry); reversed, the pivots
/// are taken from the last to the first at their mirrored places.
QVector<QPair<double, QColor>> pivotStops(const IL_PALRGB* pEntries, int nCount, bool bReversed);

/// The intensity range of a volume in the three label units.
struct SUnitRanges {
    float fCountsMin = 0, fCountsMax = 0;
    bool bAbsorption = false;
    float fAbsorptionMin = 0, fAbsorptionMax = 0;
    bool bHounsfield = false;
    float fHounsfieldMin = 0, fHounsfieldMax = 0;
};

/// Counts \a fCountsMin … \a fCountsMax mapped linearly onto the reconstruction range rmin … rmax
/// (count 0 at rmin, the largest count at rmax; scale 1 when rmax is not above rmin) and on to
/// Hounsfield units by the air and water calibration. A null pointer means the value is missing.
SUnitRanges unitRanges(float fCountsMin, float fCountsMax, const float* pRMin, const float* pRMax, const float* pAir,
                       const float* pWater);

/// A label text: two decimals in exponent form with the exponent shortened ("6.55e4", "-1.00e3",
/// "0.00").
QString rangeLabel(float fValue);

} // namespace volumecolormap

namespace volumecolormap {

/// The 255-bin histogram of \a nCount voxels over their own range: bin i counts the values v with
/// floor((v − min) × 255 / (max − min)) = i, the maximum in the last bin; when every voxel has one
/// value they all count in bin 0. Zeros for no voxels.
void volumeHistogram(const unsigned char* pVoxels, size_t nCount, double* pBins255);

} // namespace volumecolormap
