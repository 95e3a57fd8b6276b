/*
 * Keeps a node's private copy of an 8-bit voxel block together with the spacing, box, value range
 * and colour tables that describe it. A load checks the dimensions, resizes the block, then stores
 * the dimensions, spacing and box derived from the caller's extents. Changes to the box are
 * announced by boundingBoxChanged, and a full load ends with volumeDataChanged. The raw voxel file
 * is separate state: its path and dimensions are stored here, but its bytes are read from disk on
 * request into the caller's buffer and never enter the block.
 */
#include "hxcore/scene3d/C3DVolumeData.h"

#include "hxcore/scene3d/TransformChain_p.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QFile>
#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>

C3DVolumeData::C3DVolumeData(const QString& strName)
    : C3DObject(strName)
{
}

// Both colour tables are copied, but their "current" flags start false, so the new node reports
// them as not current even when the source's were.
C3DVolumeData::C3DVolumeData(const C3DVolumeData& other)
    : C3DObject(other)
    , m_oSpacing(other.m_oSpacing)
    , m_oMin(other.m_oMin)
    , m_oMax(other.m_oMax)
    , m_bVolumeColorTableCurrent(false)
    , m_bCustomSliceColorTable(other.m_bCustomSliceColorTable)
    , m_bSliceColorTableCurrent(false)
    , m_nWidth(other.m_nWidth)
    , m_nHeight(other.m_nHeight)
    , m_nDepth(other.m_nDepth)
    , m_nRawWidth(other.m_nRawWidth)
    , m_nRawHeight(other.m_nRawHeight)
    , m_nRawDepth(other.m_nRawDepth)
    , m_fValueMin(other.m_fValueMin)
    , m_fValueMax(other.m_fValueMax)
    , m_strRawFile(other.m_strRawFile)
    , m_bTransferFunctionChanged(other.m_bTransferFunctionChanged)
    , m_nMeasureThreshold(other.m_nMeasureThreshold)
    , m_bApplyMeasureThreshold(other.m_bApplyMeasureThreshold)
{
    std::memcpy(m_aAxis, other.m_aAxis, sizeof(m_aAxis));
    std::memcpy(m_aVolumeColorTable, other.m_aVolumeColorTable, sizeof(m_aVolumeColorTable));
    std::memcpy(m_aSliceColorTable, other.m_aSliceColorTable, sizeof(m_aSliceColorTable));
    // The byte count comes from the dimensions, so these must always match the allocated block. If
    // the allocation fails, the copy has a null block and zero dimensions, and isValid() returns
    // false.
    if (other.m_pData) {
        const size_t nBytes = size_t(m_nWidth) * size_t(m_nHeight) * size_t(m_nDepth);
        m_pData = static_cast<unsigned char*>(std::malloc(nBytes));
        if (m_pData)
            std::memcpy(m_pData, other.m_pData, nBytes);
        else
            m_nWidth = m_nHeight = m_nDepth = 0;
    }
}

C3DVolumeData::~C3DVolumeData()
{
    // The block comes from malloc or realloc, so it must be released with free; a node that was
    // never loaded passes null, which free accepts.
    std::free(m_pData);
}

bool C3DVolumeData::loadVolume(unsigned char* pData, unsigned int nWidth, unsigned int nHeight, unsigned int nDepth,
                               unsigned long nMaximum, unsigned long nMinimum, float* pExtents)
{
    // The new block, box and value range are all stored before volumeDataChanged goes out, so its
    // receivers can read them; a refused load emits nothing.
    if (!loadVolumeNotUpdate3DView(pData, nWidth, nHeight, nDepth, nMaximum, nMinimum, pExtents, true))
        return false;
    emit volumeDataChanged();
    return true;
}

bool C3DVolumeData::loadVolumeNotUpdate3DView(unsigned char* pData, unsigned int nWidth, unsigned int nHeight,
                                              unsigned int nDepth, unsigned long nMaximum, unsigned long nMinimum,
                                              float* pExtents, bool bUpdateBBox)
{
    if (!pData)
        return false;
    // The block is measured and drawn with int dimensions and a size_t byte count; a block
    // without voxels or beyond those ranges is no volume.
    constexpr unsigned int kIntMax = 0x7fffffffu;
    // Ruling out zero here also keeps the divisions of the overflow check below defined.
    if (nWidth == 0 || nHeight == 0 || nDepth == 0 || nWidth > kIntMax || nHeight > kIntMax || nDepth > kIntMax)
        return false;
    const unsigned long long nBytes = static_cast<unsigned long long>(nWidth) * nHeight * nDepth;
    // Dividing back exposes a product that wrapped in 64 bits: 2^22 x 2^21 x 2^21 is 2^64, which
    // wraps to 0, and 0 is not the depth.
    if (nBytes / nWidth / nHeight != nDepth || nBytes > SIZE_MAX)
        return false;
    // On the first load m_pData is null and realloc acts as malloc. Later it may move the block,
    // so pointers from getVolumeData() do not survive a load, and pData must not point into this
    // node's own block.
    auto* pBlock = static_cast<unsigned char*>(std::realloc(m_pData, static_cast<size_t>(nBytes)));
    if (!pBlock) {
        // A failed realloc leaves the old block as it was: the node keeps the volume it showed,
        // with its dimensions, so a refused load leaves the scene and the sequence's record in
        // agreement.
        const QString strText = QStringLiteral("Very low memory encountered - unable to load volume data.");
        CHXSMessageBox::error(nullptr, CHXUtilityFns::getAppName(), strText, QMessageBox::Ok);
        postLogEntry(strText, 3);
        return false;
    }
    m_pData = pBlock;
    // Only a load that finds a raw dimension still zero fills these in; later blocks of another
    // size leave them alone.
    if (m_nRawWidth == 0 || m_nRawHeight == 0 || m_nRawDepth == 0) {
        m_nRawWidth = static_cast<int>(nWidth);
        m_nRawHeight = static_cast<int>(nHeight);
        m_nRawDepth = static_cast<int>(nDepth);
    }
    m_nWidth = static_cast<int>(nWidth);
    m_nHeight = static_cast<int>(nHeight);
    m_nDepth = static_cast<int>(nDepth);
    m_aAxis[0] = m_aAxis[1] = m_aAxis[2] = 1;
    std::memcpy(m_pData, pData, static_cast<size_t>(nBytes));

    Coord3d oSize;
    if (!pExtents) {
        m_oSpacing = Coord3d{0.1, 0.1, 0.1};
        oSize = Coord3d{nWidth * 0.1, nHeight * 0.1, nDepth * 0.1};
    } else {
        // The extents come as the sizes along x, z and y.
        oSize = Coord3d{pExtents[0], pExtents[2], pExtents[1]};
        // Extents {100, 40, 60} for a block of 200 x 120 x 80 give the size (100, 60, 40) and a
        // spacing of 0.5 on each axis.
        m_oSpacing = Coord3d{std::fabs(oSize.x) / nWidth, std::fabs(oSize.y) / nHeight, std::fabs(oSize.z) / nDepth};
    }
    // Without the update the old box stays while the spacing is already new. The measurement
    // places voxel centres from both, so the caller then has to supply a matching box.
    if (bUpdateBBox) {
        m_oMin = Coord3d{-oSize.x / 2.0, -oSize.y / 2.0, -oSize.z / 2.0};
        m_oMax = Coord3d{oSize.x / 2.0, oSize.y / 2.0, oSize.z / 2.0};
        emit boundingBoxChanged();
    }
    // A float holds whole numbers exactly only up to 2^24; 4294967295 is stored as 4294967296.
    m_fValueMax = static_cast<float>(nMaximum);
    m_fValueMin = static_cast<float>(nMinimum);
    return true;
}

int C3DVolumeData::wholeCounts(float fValue)
{
    constexpr float fLimit = 2147483648.0f; // 2^31: an int holds [-2^31, 2^31)
    // NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(fValue))
        return 0;
    // The largest int has no exact float, hence the test against 2^31: 3e9 gives 2147483647, while
    // -7.9 passes through and truncates to -7.
    if (fValue >= fLimit)
        return std::numeric_limits<int>::max();
    if (fValue <= -fLimit)
        return std::numeric_limits<int>::min();
    return static_cast<int>(fValue);
}

void C3DVolumeData::setBBox(Coord3d& oMin, Coord3d& oMax)
{
    m_oMin = oMin;
    m_oMax = oMax;
    emit boundingBoxChanged();
}

void C3DVolumeData::getBBox(Coord3d& oMin, Coord3d& oMax)
{
    oMin = m_oMin;
    oMax = m_oMax;
}

void C3DVolumeData::render(GLenum)
{
    // Draws nothing: the plug-in's renderer draws the block.
}

void C3DVolumeData::render(bool, GLenum)
{
    // Drawn by the volume visualisation plug-in's renderer, which overrides this.
}

void C3DVolumeData::getTransformedBBox(Coord3d& oMin, Coord3d& oMax)
{
    oMin = m_oMin;
    oMax = m_oMax;
    scene3d::transformCorners(this, oMin, oMax);
}

void C3DVolumeData::setThickness(Coord3d oSpacing)
{
    m_oSpacing = oSpacing;
    // Replaces whatever box was set before: 200 voxels at 0.5 span -50 to 50. Without a block the
    // box collapses to the origin.
    m_oMax = Coord3d{m_nWidth * oSpacing.x / 2.0, m_nHeight * oSpacing.y / 2.0, m_nDepth * oSpacing.z / 2.0};
    m_oMin = Coord3d{-m_oMax.x, -m_oMax.y, -m_oMax.z};
    emit boundingBoxChanged();
}

void C3DVolumeData::setAxisOrientation(bool bInvertX, bool bInvertY, bool bInvertZ)
{
    m_aAxis[0] = bInvertX ? -1 : 1;
    m_aAxis[1] = bInvertY ? -1 : 1;
    m_aAxis[2] = bInvertZ ? -1 : 1;
    Coord3d oMin, oMax;
    getBBox(oMin, oMax);
    // The box is stored back unchanged, just to emit boundingBoxChanged; neither the voxels nor
    // the corners are flipped.
    setBBox(oMin, oMax);
}

void C3DVolumeData::getAxisOrientation(int& nX, int& nY, int& nZ) const
{
    nX = m_aAxis[0];
    nY = m_aAxis[1];
    nZ = m_aAxis[2];
}

void C3DVolumeData::getRAWDimensions(int& nWidth, int& nHeight, int& nDepth) const
{
    nWidth = m_nRawWidth;
    nHeight = m_nRawHeight;
    nDepth = m_nRawDepth;
}

void C3DVolumeData::setRAWDimensions(int nWidth, int nHeight, int nDepth)
{
    m_nRawWidth = nWidth;
    m_nRawHeight = nHeight;
    m_nRawDepth = nDepth;
}

bool C3DVolumeData::getRAWVoxelData(unsigned char* pBuffer)
{
    // With no effective limit, the raw dimensions alone decide how much is written to the buffer.
    return getRAWVoxelData(pBuffer, std::numeric_limits<qint64>::max());
}

bool C3DVolumeData::getRAWVoxelData(unsigned char* pBuffer, qint64 nBufferSize)
{
    if (!pBuffer || m_strRawFile.isEmpty())
        return false;
    QFile oFile(m_strRawFile);
    if (!oFile.exists())
        return false;
    if (!oFile.open(QIODevice::ReadOnly))
        return false;
    // Without positive raw dimensions there is nothing to read: the result is true and the buffer
    // stays untouched.
    if (m_nRawWidth <= 0 || m_nRawHeight <= 0 || m_nRawDepth <= 0)
        return true;
    // Widening the first factor keeps the product out of int, which 2048 x 2048 x 1024 = 2^32
    // would exceed.
    const qint64 nBytes = std::min(qint64(m_nRawWidth) * m_nRawHeight * m_nRawDepth, nBufferSize);
    // A file shorter than the block it stands for (truncated, or replaced since) is refused
    // rather than leaving the end of the buffer as it was.
    if (nBytes > 0 && (oFile.size() < nBytes || oFile.read(reinterpret_cast<char*>(pBuffer), nBytes) != nBytes))
        return false;
    return true;
}

void C3DVolumeData::setVolumeColorTable(unsigned char* pTable)
{
    if (!pTable)
        return;
    // Copies all 1024 bytes, four for each of 256 entries, so pTable must be at least that long.
    std::memcpy(m_aVolumeColorTable, pTable, sizeof(m_aVolumeColorTable));
    m_bVolumeColorTableCurrent = false;
}

void C3DVolumeData::setSliceColorTable(unsigned char* pTable, bool bCurrent, bool bCustom)
{
    // A null table keeps the stored colours, yet both flags are still taken over.
    if (pTable)
        std::memcpy(m_aSliceColorTable, pTable, sizeof(m_aSliceColorTable));
    m_bSliceColorTableCurrent = bCurrent;
    m_bCustomSliceColorTable = bCustom;
}
