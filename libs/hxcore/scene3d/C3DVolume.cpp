#include "hxcore/scene3d/C3DVolume.h"

#include <algorithm>

namespace {

// The volume colour tables 0 to 12 by their palette kinds.
HXS_COLORTABLE_TYPES volumeColorTableKind(int nIndex)
{
    static const HXS_COLORTABLE_TYPES kKinds[13] = {
        HXS_CT_GRAYS,  HXS_CT_RED,        HXS_CT_GREEN, HXS_CT_BLUE,      HXS_CT_CYAN,    HXS_CT_YELLOW, HXS_CT_MAGENTA,
        HXS_CT_ORANGE, HXS_CT_BLUEYELLOW, HXS_CT_EOSB,  HXS_CT_GREENPINK, HXS_CT_RAINBOW, HXS_CT_JET};
    return nIndex >= 0 && nIndex < 13 ? kKinds[nIndex] : HXS_CT_GRAYS;
}

} // namespace

C3DVolume::C3DVolume(const QString& strName)
    : C3DObject(strName)
{
}

C3DVolume::C3DVolume(const C3DVolume& other)
    : C3DObject(other)
{
    copyState(other);
}

C3DVolume& C3DVolume::operator=(const C3DVolume& other)
{
    if (this != &other)
        copyState(other);
    return *this;
}

C3DVolume::~C3DVolume() = default;

void C3DVolume::copyState(const C3DVolume& other)
{
    m_vecVoxels = other.m_vecVoxels;
    m_vecSegmented = other.m_vecSegmented;
    m_lstSelected = other.m_lstSelected;
    m_fVoxelSize = other.m_fVoxelSize;
    m_fAttribMin = other.m_fAttribMin;
    m_fAttribMax = other.m_fAttribMax;
    m_fThreshold = other.m_fThreshold;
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
}

void C3DVolume::getBBox(Coord3d& oMin, Coord3d& oMax)
{
    oMin = Coord3d();
    oMax = Coord3d();
    if (m_vecVoxels.empty())
        return;
    oMin = Coord3d{m_vecVoxels.front().x, m_vecVoxels.front().y, m_vecVoxels.front().z};
    oMax = oMin;
    for (const Voxel& v : m_vecVoxels) {
        oMin.x = std::min<double>(oMin.x, v.x);
        oMin.y = std::min<double>(oMin.y, v.y);
        oMin.z = std::min<double>(oMin.z, v.z);
        oMax.x = std::max<double>(oMax.x, v.x);
        oMax.y = std::max<double>(oMax.y, v.y);
        oMax.z = std::max<double>(oMax.z, v.z);
    }
}

void C3DVolume::setVoxels(const std::vector<Voxel>& vecVoxels, float fVoxelSize)
{
    m_vecVoxels = vecVoxels;
    m_vecSegmented.clear();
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
}

void C3DVolume::clear()
{
    m_vecVoxels.clear();
    m_vecSegmented.clear();
    m_lstSelected.clear();
}

int C3DVolume::indexOfId(long long nId) const
{
    if (m_vecVoxels.empty())
        return -1;
    const long long nIndex = nId - m_vecVoxels.front().id;
    if (nIndex < 0 || nIndex >= static_cast<long long>(m_vecVoxels.size()))
        return -1;
    return static_cast<int>(nIndex);
}

const C3DVolume::Voxel* C3DVolume::getVoxel(long long nId) const
{
    const int nIndex = indexOfId(nId);
    return nIndex < 0 ? nullptr : &m_vecVoxels[static_cast<size_t>(nIndex)];
}

float C3DVolume::getTotalFluxForSelectedVoxels(bool bSelectedOnly) const
{
    float fSum = 0.0f;
    if (bSelectedOnly) {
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
    if (m_fAttribMax <= 0.0f)
        return 0.0f;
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
        if (!p || p->intensity <= 0.0f)
            continue;
        pCenter[0] += p->intensity * p->x;
        pCenter[1] += p->intensity * p->y;
        pCenter[2] += p->intensity * p->z;
        fTotal += p->intensity;
    }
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
    m_vecSegmented.clear();
    for (size_t i = 0; i < m_vecVoxels.size(); ++i)
        if (double(m_vecVoxels[i].intensity) >= dThreshold)
            m_vecSegmented.push_back(static_cast<int>(i));
    std::stable_sort(m_vecSegmented.begin(), m_vecSegmented.end(), [this](int a, int b) {
        return m_vecVoxels[size_t(a)].intensity < m_vecVoxels[size_t(b)].intensity;
    });
}

void C3DVolume::transferIntensityToColor(float fValue, float* pColor) const
{
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    m_oPalette.GetRGBForImageValue(double(fValue), r, g, b, a);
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

void C3DVolume::getSliceVoxelData(double*, double**, double**, double**, double**, unsigned long& nCount, float)
{
    nCount = 0;
}
