#pragma once
/// \brief An imported grey-level volume in the 3D scene (`C3DVolumeData`): an 8-bit voxel block
/// with its voxel spacing, its bounding box, the value range its bytes stand for, two RGBA colour
/// tables and the settings of its 3D ROI measurement.
///
/// The class draws nothing; the volume renderer of the volume visualisation plug-in derives from
/// it. The 3D ROI measurement reads a copy of its voxels (getVolumeMeasurements). GUI thread only.

#include "hxcore_export.h"
#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DROIMeasurementManager.h"

#include <algorithm>

#include <QString>

/// Settings of one volume-data measurement, read by the caller from the sequence's CT record.
struct HXCORE_EXPORT _VolMeasurementSetting {
    /// Values are rescaled to the reconstructed range below.
    bool bRescale = false;
    float fMin = 0.0f;
    float fMax = 0.0f;
    /// Rescaled values are also converted to Hounsfield units.
    bool bHounsfield = false;
    float fWater = 0.0f;
    float fAir = 0.0f;
};

/// A voxel block that someone else owns, with its dimensions and spacings.
class HXCORE_EXPORT CScalarVolume {
public:
    virtual ~CScalarVolume() = default;

    unsigned char* pData = nullptr;
    int nDim[3] = {0, 0, 0};
    double dSpacing[3] = {0.0, 0.0, 0.0};
};

class HXCORE_EXPORT C3DVolumeData : public C3DObject {
    Q_OBJECT

public:
    explicit C3DVolumeData(const QString& strName);
    /// A deep copy of the block and the settings (a new node).
    C3DVolumeData(const C3DVolumeData& other);
    ~C3DVolumeData() override;

    C3DObject* clone() const override { return new C3DVolumeData(*this); }

    /// Copies the block (width x fastest, then y, then z) and updates the bounding box; emits
    /// volumeDataChanged on success.
    bool loadVolume(unsigned char* pData, unsigned int nWidth, unsigned int nHeight, unsigned int nDepth,
                    unsigned long nMaximum, unsigned long nMinimum, float* pExtents);
    /// Copies the block. \a pExtents, when given, are the physical sizes along x, z and y (in that
    /// order); without them the spacing is 0.1. The box is centred on the origin and stored only
    /// when \a bUpdateBBox is set. False for a null block and when memory runs out (then the
    /// node keeps the block and dimensions it had and the user is told).
    bool loadVolumeNotUpdate3DView(unsigned char* pData, unsigned int nWidth, unsigned int nHeight,
                                   unsigned int nDepth, unsigned long nMaximum, unsigned long nMinimum,
                                   float* pExtents, bool bUpdateBBox);

    void setBBox(Coord3d& oMin, Coord3d& oMax);
    void getBBox(Coord3d& oMin, Coord3d& oMax) override;
    /// The two stored corners moved by the node's and its ancestors' transformations.
    void getTransformedBBox(Coord3d& oMin, Coord3d& oMax) override;
    /// The node draws nothing itself: the volume renderer of the volume visualisation plug-in
    /// derives from it and draws the block.
    void render(GLenum mode) override;
    void render(bool bDirty, GLenum mode) override;
    using C3DObject::render;
    /// New spacing; the box becomes centred on the origin.
    void setThickness(Coord3d oSpacing);
    Coord3d getThickness() const { return m_oSpacing; }
    void setAxisOrientation(bool bInvertX, bool bInvertY, bool bInvertZ);
    void getAxisOrientation(int& nX, int& nY, int& nZ) const;

    /// Reads the raw voxel file (raw-file width x height x depth bytes) into \a pBuffer, which
    /// must be that large. False without a buffer, without a file path, when the file is
    /// missing or when it is shorter than the bytes to read.
    bool getRAWVoxelData(unsigned char* pBuffer);
    /// The same, reading no more than \a nBufferSize bytes.
    bool getRAWVoxelData(unsigned char* pBuffer, qint64 nBufferSize);
    QString getRAWVoxelFile() const { return m_strRawFile; }
    void setRAWVoxelFile(const QString& strPath) { m_strRawFile = strPath; }
    void getRAWDimensions(int& nWidth, int& nHeight, int& nDepth) const;
    void setRAWDimensions(int nWidth, int nHeight, int nDepth);

    void setVolumeColorTable(unsigned char* pTable);
    const unsigned char* getVolumeColorTable() const { return m_aVolumeColorTable; }
    bool isVolumeColorTableCurrent() const { return m_bVolumeColorTableCurrent; }
    void setVolumeColorTableCurrent(bool bCurrent) { m_bVolumeColorTableCurrent = bCurrent; }
    void setSliceColorTable(unsigned char* pTable, bool bCurrent, bool bCustom);
    const unsigned char* getSliceColorTable() const { return m_aSliceColorTable; }
    bool isSliceColorTableCurrent() const { return m_bSliceColorTableCurrent; }
    bool isCustomSliceColorTable() const { return m_bCustomSliceColorTable; }
    /// While a threshold preview is on: the voxel level at and above which the slice views mark
    /// voxels, whatever their colour scale does with the level (the volume's own table marks them
    /// by level too); -1 when no preview is on.
    int getSliceMarkLevel() const { return m_nSliceMarkLevel; }
    void setSliceMarkLevel(int nLevel) { m_nSliceMarkLevel = nLevel < 0 ? -1 : std::min(nLevel, 255); }
    bool isTransferFunctionChanged() const { return m_bTransferFunctionChanged; }
    void setTransferFunctionChanged(bool bChanged) { m_bTransferFunctionChanged = bChanged; }

    /// Statistics of the voxels of \a pData (a block laid out as this node's) whose centres, moved
    /// by the node's own transformation, lie inside the box of the eight \a pCorners (in the order
    /// of C3DROI::getTransformedBBoxCorners). \a oMatrix is not used.
    s3DROIMeasurements getVolumeMeasurements(Vec3f* pCorners, matrix oMatrix, unsigned char* pData,
                                             _VolMeasurementSetting* pSetting);

    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }
    int getDepth() const { return m_nDepth; }
    unsigned char* getVolumeData() { return m_pData; }
    float getValueMin() const { return m_fValueMin; }
    float getValueMax() const { return m_fValueMax; }
    /// \a fValue, an end of the data range, as the whole counts of the controls that work in ints
    /// (the slice colour scale and its sliders, the CT conversion): truncated, and held at the
    /// nearest bound of int when it lies beyond (0 for a value that is not a number). The range of
    /// a volume of 32-bit data lies near 2^31 and above, where a plain conversion is undefined.
    static int wholeCounts(float fValue);
    unsigned char getVolumeMeasureThreshold() const { return m_nMeasureThreshold; }
    void setVolumeMeasureThreshold(unsigned char nThreshold) { m_nMeasureThreshold = nThreshold; }
    bool getApplyThresholdToVolumeMeasureFlag() const { return m_bApplyMeasureThreshold; }
    void setApplyThresholdToVolumeMeasureFlag(bool bApply) { m_bApplyMeasureThreshold = bApply; }
    bool isValid() override { return m_pData != nullptr; }

signals:
    void volumeDataChanged();
    void boundingBoxChanged();

private:
    Coord3d m_oSpacing{0.1, 0.1, 0.1};
    Coord3d m_oMin;
    Coord3d m_oMax;
    int m_aAxis[3] = {1, 1, 1};
    bool m_bVolumeColorTableCurrent = false;
    unsigned char m_aVolumeColorTable[1024] = {};
    bool m_bCustomSliceColorTable = false;
    bool m_bSliceColorTableCurrent = false;
    unsigned char m_aSliceColorTable[1024] = {};
    int m_nSliceMarkLevel = -1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nDepth = 0;
    int m_nRawWidth = 0;
    int m_nRawHeight = 0;
    int m_nRawDepth = 0;
    unsigned char* m_pData = nullptr;
    float m_fValueMin = 0.0f;
    float m_fValueMax = 255.0f;
    QString m_strRawFile;
    bool m_bTransferFunctionChanged = false;
    unsigned char m_nMeasureThreshold = 0;
    bool m_bApplyMeasureThreshold = false;
};
