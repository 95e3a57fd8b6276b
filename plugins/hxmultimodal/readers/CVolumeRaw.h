#pragma once
/// \brief Reader of raw voxel files (".raw", ".vox"): images of 8- or 16-bit voxels one after
/// another, optionally after a text header (see RawVolumeHeader.h). What the header leaves open
/// the user gives in the volume information dialog, which also chooses the slice resolution.

#include "hxdicom/common/SGroupElemInfo.h"

#include <QString>

class QWidget;

class CVolumeRaw {
public:
    explicit CVolumeRaw(QWidget* pParent);
    virtual ~CVolumeRaw();
    CVolumeRaw(const CVolumeRaw&) = delete;
    CVolumeRaw& operator=(const CVolumeRaw&) = delete;

    /// Loads the file at \a pszPath; true when the outputs hold a volume.
    bool loadImages(const char* pszPath);
    void addGroupElementValue(const QString& strName, const QString& strValue);
    SGroupElemInfoMap getDataInfo() const { return m_mapDataInfo; }

    unsigned char* m_pVolumeBuffer = nullptr;
    quint64 m_nWidth = 0;  ///< output slice width
    quint64 m_nHeight = 0; ///< output slice height
    quint32 m_nDepth = 0;  ///< images
    float m_fVolumeSize[3] = {0, 0, 0};
    quint64 m_nMinValue = 0;
    quint64 m_nMaxValue = 0;
    SGroupElemInfoMap m_mapDataInfo;
    quint64 m_nColumns = 0; ///< image width in the file
    quint64 m_nRows = 0;    ///< image height in the file
    float m_fResolutionFactor = 1.0f;
    float m_fQuantizeScale = 1.0f;

private:
    QWidget* m_pParentWidget = nullptr;
};
