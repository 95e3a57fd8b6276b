/*
 * Holds the voxels of a source volume and derives the value range, bounding box, palette range and
 * segment 0 from them. Loading replaces the voxels under the mutex, resets the derived state and
 * then applies a threshold; setVoxels() leaves out that last step, so segment 0 stays empty until
 * a threshold call. Segment 0 and the intensity order are lists of indices into the voxel array
 * and hold only for the present voxels. The selection stores ids instead, which the measurements
 * turn back into voxels through getVoxel().
 */
#include "hxcore/scene3d/C3DVolume.h"

#include <QMutexLocker>

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdlib>

namespace {

// The volume colour tables 0 to 12 by their palette kinds.
HXS_COLORTABLE_TYPES volumeColorTableKind(int nIndex)
{
    static const HXS_COLORTABLE_TYPES kKinds[13] = {
        HXS_CT_GRAYS,  HXS_CT_RED,        HXS_CT_GREEN, HXS_CT_BLUE,      HXS_CT_CYAN,    HXS_CT_YELLOW, HXS_CT_MAGENTA,
        HXS_CT_ORANGE, HXS_CT_BLUEYELLOW, HXS_CT_EOSB,  HXS_CT_GREENPINK, HXS_CT_RAINBOW, HXS_CT_JET};
    // Index 12 gives the last entry, while 13 or -1 falls back to red, the same kind as index 1.
    return nIndex >= 0 && nIndex < 13 ? kKinds[nIndex] : HXS_CT_RED;
}

} // namespace

C3DVolume::C3DVolume(const QString& strName)
    : C3DObject(strName)
{
    initialize();
}

void C3DVolume::initialize()
{
    setColorTable(1, 0.0f, 1.0f);
    m_oPalette.setLogScale(0);
    m_oPalette.setReversed(0);
    m_lstSelected.clear();
}

C3DVolume::C3DVolume(const C3DVolume& other)
    : C3DObject(other)
{
    copyState(other);
}

C3DVolume& C3DVolume::operator=(const C3DVolume& other)
{
    // Self-assignment has to be a no-op, since copyState() would empty the selection.
    if (this != &other) {
        QMutexLocker lock(&m_oMutex);
        copyState(other);
    }
    return *this;
}

C3DVolume::~C3DVolume() = default;

void C3DVolume::copyState(const C3DVolume& other)
{
    m_fMeasurementScaleFactor = other.m_fMeasurementScaleFactor;
    m_vecVoxels = other.m_vecVoxels;
    // This list and the next hold positions in m_vecVoxels, so they must be copied along with it;
    // the copy then needs no new sort or segmentation.
    m_vecSegmented = other.m_vecSegmented;
    m_vecIntensityOrder = other.m_vecIntensityOrder;
    // A copy starts without a selection.
    m_lstSelected.clear();
    m_fVoxelSize = other.m_fVoxelSize;
    m_fAttribMin = other.m_fAttribMin;
    m_fAttribMax = other.m_fAttribMax;
    m_fThreshold = other.m_fThreshold;
    m_bDepthRender = other.m_bDepthRender;
    m_bThresholdTransfer = other.m_bThresholdTransfer;
    m_bMIP = other.m_bMIP;
    m_nVoxelStyle = other.m_nVoxelStyle;
    m_fOpacityRamp = other.m_fOpacityRamp;
    m_fColorScaleFloor = other.m_fColorScaleFloor;
    m_fColorScaleMinPercentage = other.m_fColorScaleMinPercentage;
    m_nColorTable = other.m_nColorTable;
    m_fColorLow = other.m_fColorLow;
    m_fColorHigh = other.m_fColorHigh;
    m_oPalette = other.m_oPalette;
    m_nAnalysisType = other.m_nAnalysisType;
    m_bResultLoaded = other.m_bResultLoaded;
    m_oBBoxMin = other.m_oBBoxMin;
    m_oBBoxMax = other.m_oBBoxMax;
    // A copy builds its own sprite texture at its first draw.
    m_bDataLoaded = !m_vecVoxels.empty();
}

void C3DVolume::getBBox(Coord3d& oMin, Coord3d& oMax)
{
    oMin = m_oBBoxMin;
    oMax = m_oBBoxMax;
}

void C3DVolume::getTransformedBBox(Coord3d& oMin, Coord3d& oMax)
{
    getBBox(oMin, oMax);
}

void C3DVolume::computeBoundingBox()
{
    if (m_vecVoxels.empty())
        return;
    Coord3d oMin{m_vecVoxels.front().x, m_vecVoxels.front().y, m_vecVoxels.front().z};
    Coord3d oMax = oMin;
    for (const Voxel& v : m_vecVoxels) {
        oMin.x = std::min<double>(oMin.x, v.x);
        oMin.y = std::min<double>(oMin.y, v.y);
        oMin.z = std::min<double>(oMin.z, v.z);
        oMax.x = std::max<double>(oMax.x, v.x);
        oMax.y = std::max<double>(oMax.y, v.y);
        oMax.z = std::max<double>(oMax.z, v.z);
    }
    // Positions are voxel centres, so the outer cubes reach half a size further: centres from 0 to
    // 10 with size 2 give a box from -1 to 11.
    const double h = m_fVoxelSize / 2.0;
    m_oBBoxMin = Coord3d{oMin.x - h, oMin.y - h, oMin.z - h};
    m_oBBoxMax = Coord3d{oMax.x + h, oMax.y + h, oMax.z + h};
}

void C3DVolume::setVoxels(const std::vector<Voxel>& vecVoxels, float fVoxelSize)
{
    QMutexLocker lock(&m_oMutex);
    setVoxelsUnlocked(vecVoxels, fVoxelSize);
}

bool C3DVolume::loadVoxelData(float fVoxelSize, unsigned long nCount, const Voxel* pVoxels, float fMin, float fMax)
{
    // Written as a negated comparison so that a size that is not a number is refused too.
    if (!pVoxels || !(fVoxelSize > 0.0f) || nCount == 0)
        return false;
    // The copy is made before clear() because the source may be this volume's own array, as
    // getVoxelData() returns it. Making it before the lock also keeps the mutex held for a shorter
    // time.
    std::vector<Voxel> vecCopy(pVoxels, pVoxels + nCount);
    // The mutex is not recursive, so the steps below must be the ones that take no lock; calling
    // setVoxels() here would deadlock.
    QMutexLocker lock(&m_oMutex);
    clear();
    setVoxelsUnlocked(vecCopy, fVoxelSize);
    // The caller's range replaces the one setVoxelsUnlocked() has just measured, so it must be set
    // after that call and before the default threshold, which reads it. A voxel below fMin
    // therefore stays out of segment 0.
    m_fAttribMin = fMin;
    m_fAttribMax = fMax;
    m_oPalette.SetImageMinMax(fMin, fMax);
    m_bThresholdTransfer = true;
    setAllDefaultThreshold(false);
    return true;
}

// The caller must hold the mutex, or be sure that nobody else uses the volume. The threshold value
// is left as it was and segment 0 ends up empty, so a segmentation has to follow before it has
// voxels again.
void C3DVolume::setVoxelsUnlocked(const std::vector<Voxel>& vecVoxels, float fVoxelSize)
{
    m_vecVoxels = vecVoxels;
    m_vecSegmented.clear();
    // An empty order makes the next segmentByThreshold() sort again; a stale one would index the
    // old voxels.
    m_vecIntensityOrder.clear();
    m_lstSelected.clear();
    m_fVoxelSize = fVoxelSize;
    m_fAttribMin = m_fAttribMax = 0.0f;
    if (!m_vecVoxels.empty()) {
        m_fAttribMin = m_fAttribMax = m_vecVoxels.front().intensity;
        for (const Voxel& v : m_vecVoxels) {
            m_fAttribMin = std::min(m_fAttribMin, v.intensity);
            m_fAttribMax = std::max(m_fAttribMax, v.intensity);
        }
    }
    m_oPalette.SetImageMinMax(m_fAttribMin, m_fAttribMax);
    computeBoundingBox();
    m_bDataLoaded = !m_vecVoxels.empty();
}

void C3DVolume::setAllDefaultThreshold(bool bZeroThresholdForMeasurement)
{
    m_fThreshold = bZeroThresholdForMeasurement ? 0.0f : m_fAttribMin;
    // Only the colour scale starts here, not the segment: with a largest intensity of 200 and the
    // fraction 0.05 the palette begins at 10, while voxels below 10 can still be in segment 0.
    m_oPalette.SetImageMin(double(m_fAttribMax * m_fColorScaleMinPercentage));
    m_oPalette.setMinExplicit(true);
    segmentByThreshold(m_fThreshold);
}

void C3DVolume::setThreshold(float fThreshold)
{
    m_fThreshold = fThreshold;
    m_lstSelected.clear();
    segmentByThreshold(fThreshold);
}

void C3DVolume::setThresholdTransfer(bool bTransfer)
{
    m_bThresholdTransfer = bTransfer;
    m_lstSelected.clear();
    // m_fThreshold itself is kept while the transfer is off, so switching it on again restores the
    // same cut.
    segmentByThreshold(bTransfer ? m_fThreshold : m_fAttribMin);
}

// Takes no lock, because loadVoxelData() calls it with the mutex held. The bounding box and the
// palette keep their values.
void C3DVolume::clear()
{
    m_vecVoxels.clear();
    m_vecSegmented.clear();
    m_vecIntensityOrder.clear();
    m_lstSelected.clear();
    m_fVoxelSize = 0.0f;
    m_fAttribMin = m_fAttribMax = 0.0f;
    m_fThreshold = 0.0f;
}

int C3DVolume::indexOfId(long long nId) const
{
    if (m_vecVoxels.empty())
        return -1;
    // The lookup is plain arithmetic and relies on ids that rise by one along the array. With a
    // first id of 10000, id 10002 is index 2 and id 9999 is rejected. The range is checked in 64
    // bits, before the result is narrowed to int.
    const long long nIndex = nId - m_vecVoxels.front().id;
    if (nIndex < 0 || nIndex >= static_cast<long long>(m_vecVoxels.size()))
        return -1;
    return static_cast<int>(nIndex);
}

// The pointer goes into the voxel array and is valid only until the voxels are replaced or
// cleared.
const C3DVolume::Voxel* C3DVolume::getVoxel(long long nId) const
{
    const int nIndex = indexOfId(nId);
    return nIndex < 0 ? nullptr : &m_vecVoxels[static_cast<size_t>(nIndex)];
}

float C3DVolume::getTotalFluxForSelectedVoxels(bool bSelectedOnly) const
{
    float fSum = 0.0f;
    if (bSelectedOnly) {
        // Ids without a voxel are skipped. Negative intensities count here, unlike in the sum over
        // all voxels, and an id that selectVoxel() appended twice counts twice.
        for (long long nId : m_lstSelected)
            if (const Voxel* p = getVoxel(nId))
                fSum += p->intensity;
        return fSum;
    }
    for (const Voxel& v : m_vecVoxels)
        fSum += std::max(v.intensity, 0.0f);
    return fSum;
}

float C3DVolume::getVolumeForSelectedVoxels(bool bSelectedOnly) const
{
    if (bSelectedOnly && m_lstSelected.isEmpty())
        return 0.0f;
    float fSum = 0.0f;
    if (bSelectedOnly) {
        for (long long nId : m_lstSelected)
            if (const Voxel* p = getVoxel(nId))
                fSum += std::max(p->intensity, 0.0f);
    } else {
        for (const Voxel& v : m_vecVoxels)
            fSum += std::max(v.intensity, 0.0f);
    }
    // The largest intensity is the divisor below, so a range without positive values ends here.
    if (m_fAttribMax <= 0.0f)
        return 0.0f;
    // A voxel at the largest intensity counts as one whole cube and weaker ones as a share of it:
    // size 2 with intensities 10 and 5 and a maximum of 10 gives 8 * 15 / 10 = 12.
    return m_fVoxelSize * m_fVoxelSize * m_fVoxelSize * fSum / m_fAttribMax;
}

void C3DVolume::getCenterOfMassForSelectedVoxels(float* pCenter) const
{
    if (!pCenter)
        return;
    pCenter[0] = pCenter[1] = pCenter[2] = 0.0f;
    if (m_lstSelected.isEmpty())
        return;
    float fTotal = 0.0f;
    for (long long nId : m_lstSelected) {
        const Voxel* p = getVoxel(nId);
        // Weights must be positive; negative ones could cancel the total or push the centre
        // outside the voxels.
        if (!p || p->intensity <= 0.0f)
            continue;
        pCenter[0] += p->intensity * p->x;
        pCenter[1] += p->intensity * p->y;
        pCenter[2] += p->intensity * p->z;
        fTotal += p->intensity;
    }
    // Without any positive weight the sums are still zero, and dividing by 1 keeps the result at
    // the origin. Otherwise, intensity 1 at x = 0 and 3 at x = 4 give 12 / 4 = 3.
    const float fDivisor = fTotal == 0.0f ? 1.0f : fTotal;
    for (int i = 0; i < 3; ++i)
        pCenter[i] /= fDivisor;
}

void C3DVolume::getCenterOfMassForVoxels(float* pCenter) const
{
    if (!pCenter)
        return;
    float fSum[3] = {0.0f, 0.0f, 0.0f};
    float fTotal = 0.0f;
    for (const Voxel& v : m_vecVoxels) {
        if (v.intensity <= 0.0f)
            continue;
        fSum[0] += v.intensity * v.x;
        fSum[1] += v.intensity * v.y;
        fSum[2] += v.intensity * v.z;
        fTotal += v.intensity;
    }
    for (int i = 0; i < 3; ++i)
        pCenter[i] = fTotal == 0.0f ? 0.0f : fSum[i] / fTotal;
}

void C3DVolume::segmentByThreshold(double dThreshold)
{
    // By intensity, equal intensities in voxel order. The order of every voxel is sorted once per
    // set of voxels (keys beside their indices, so the sort never reaches into the voxel array:
    // millions of voxels after a refinement); a threshold then takes the tail of that order.
    if (m_vecIntensityOrder.empty() && !m_vecVoxels.empty()) {
        std::vector<std::pair<float, int>> vecKeys;
        vecKeys.reserve(m_vecVoxels.size());
        // Intensities that are not numbers are left out, as they have no place in an ordering and
        // would break both the sort and the search below.
        for (size_t i = 0; i < m_vecVoxels.size(); ++i)
            if (!std::isnan(m_vecVoxels[i].intensity))
                vecKeys.emplace_back(m_vecVoxels[i].intensity, static_cast<int>(i));
        std::sort(vecKeys.begin(), vecKeys.end());
        m_vecIntensityOrder.reserve(vecKeys.size());
        for (const auto& key : vecKeys)
            m_vecIntensityOrder.push_back(key.second);
    }
    m_vecSegmented.clear();
    // Every comparison with such a threshold is false, so the search would keep all voxels; this
    // returns an empty segment instead.
    if (std::isnan(dThreshold))
        return;
    // The binary search needs the ascending order built above. Intensities 5, 1, 3 give the order
    // 1, 2, 0, and a threshold of 3 keeps the indices 2 and 0. A voxel exactly at the threshold is
    // kept.
    const auto first = std::partition_point(m_vecIntensityOrder.begin(), m_vecIntensityOrder.end(), [&](int nIndex) {
        return double(m_vecVoxels[size_t(nIndex)].intensity) < dThreshold;
    });
    m_vecSegmented.assign(first, m_vecIntensityOrder.end());
}

void C3DVolume::transferIntensityToColor(float fValue, float* pColor) const
{
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    m_oPalette.GetRGBForImageValue(double(fValue), r, g, b, a);
    // The palette's channels run to 255 and are scaled to 1; its alpha is dropped, so pColor needs
    // room for three floats only.
    pColor[0] = float(r / 255.0);
    pColor[1] = float(g / 255.0);
    pColor[2] = float(b / 255.0);
}

void C3DVolume::setColorTable(int nColorTable, float fLow, float fHigh)
{
    m_nColorTable = nColorTable;
    m_fColorLow = fLow;
    m_fColorHigh = fHigh;
    m_oPalette.setColorTableType(volumeColorTableKind(nColorTable), fLow, fHigh);
    m_oPalette.setCLUTinfo();
}

void C3DVolume::getSliceVoxelData(double* pPlane, double** ppX, double** ppY, double** ppZ, double** ppValue,
                                  unsigned long& nCount, float)
{
    // Set before the early return, so the caller reads 0 for an empty volume or a null plane; the
    // arrays are then left untouched.
    nCount = 0;
    if (m_vecVoxels.empty() || !pPlane)
        return;
    double** targets[4] = {ppX, ppY, ppZ, ppValue};
    double* arrays[4] = {nullptr, nullptr, nullptr, nullptr};
    // Each array is sized for all voxels, as the number of hits is not known yet. A caller's array
    // must be null or come from malloc or realloc, and is released with free(). A null target just
    // leaves that value out.
    for (int t = 0; t < 4; ++t)
        if (targets[t]) {
            *targets[t] = static_cast<double*>(std::realloc(*targets[t], m_vecVoxels.size() * sizeof(double)));
            arrays[t] = *targets[t];
        }
    const float fHalf = m_fVoxelSize / 2.0f;
    for (const Voxel& v : m_vecVoxels) {
        // This is the signed distance from the plane only if the normal has unit length.
        const double d = pPlane[0] * v.x + pPlane[1] * v.y + pPlane[2] * v.z - pPlane[3];
        // Both limits are included: for size 2 and the plane z = 5, centres from z = 4 to z = 6
        // pass. The negated form also drops distances that are not numbers.
        if (!(std::fabs(float(d)) <= fHalf))
            continue;
        const double values[4] = {v.x, v.y, v.z, v.intensity};
        for (int t = 0; t < 4; ++t)
            if (arrays[t])
                arrays[t][nCount] = values[t];
        ++nCount;
    }
}
