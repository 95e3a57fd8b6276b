#pragma once
/// \brief Volumes from DICOM: a series of single-frame files or one multi-frame file becomes an
/// 8-bit voxel block with its size, the value range its voxels stand for and its header entries.
///
/// Files are read through the DICOM layer's image class, so stored values (signed data biased by
/// half its range) are what the range and the voxels describe: the range is measured from the same
/// pixels that are quantised. The voxels are as bright as the images show: when MONOCHROME1 (the
/// lowest value white) or a negative rescale slope turns the stored values round, each is taken
/// as its complement within the sample's bits, the range with them. Series slices are ordered by their position along the slice normal
/// (equal or missing positions get k × spacing along +z); files of another size or depth than the
/// first accepted one (scouts) and non-monochrome files are left out with a log entry.

#include "hxdicom/common/SGroupElemInfo.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class CVolumeDicom {
public:
    explicit CVolumeDicom(QWidget* pParent);
    virtual ~CVolumeDicom();
    CVolumeDicom(const CVolumeDicom&) = delete;
    CVolumeDicom& operator=(const CVolumeDicom&) = delete;

    /// Loads \a files; \a nFirst and \a nLast select frames of a multi-frame file (from 0, both
    /// included; −1 for all). With \a bFullBitRange the range is the whole range of the stored
    /// bits. True when the outputs hold a volume.
    bool loadImages(const QStringList& files, int nFirst, int nLast, bool bFullBitRange);
    SGroupElemInfoMap getDataInfo() const { return m_mapDataInfo; }
    QString getManufacturerName() const { return m_strManufacturer; }

    unsigned char* m_pVolumeBuffer = nullptr; ///< width × height × depth voxels, x fastest; owned
    quint64 m_nWidth = 0;
    quint64 m_nHeight = 0;
    quint32 m_nDepth = 0;
    float m_fVolumeSize[3] = {0, 0, 0}; ///< mm along x, z (slices) and y
    quint64 m_nMinValue = 0;            ///< stored value (or its complement, see above) of voxel 0
    quint64 m_nMaxValue = 0;            ///< stored value (or its complement) of voxel 255
    bool m_bInverted = false;           ///< the stored values were taken as their complements
    QStringList m_lstLoadedFiles;       ///< files in the order their slices were written
    SGroupElemInfoMap m_mapDataInfo;
    QString m_strManufacturer;
    float m_fRowPixelSpacing = 1.0f;
    float m_fColumnPixelSpacing = 1.0f;
    float m_fSliceSpacing = 1.0f;
    QString m_strPatientPosition;
    float m_fSliceDirection[3] = {0, 0, 1};
    float m_fQuantizeScale = 1.0f;
    bool m_bFullBitRange = false;

private:
    bool loadSeries(const QStringList& files);
    bool loadMultiFrame(const QString& file, int nFirst, int nLast);
    /// Measures the range over the \a nDepth frames that \a frame gives (unless the whole bit
    /// range is asked for), quantises them into the voxel block and sets the outputs. With
    /// \a bAutoLimit the upper end of a measured range comes from the values' histogram
    /// (`AutoHist`), unless the preferred CT target is "Metal". With `m_bInverted` every sample is
    /// taken as its complement within \a nBytes bytes.
    bool fillVolume(const std::function<const void*(size_t)>& frame, quint64 nWidth, quint64 nHeight, quint32 nDepth,
                    int nBytes, int nBits, bool bAutoLimit = false);
    void releaseBuffer();

    QWidget* m_pParentWidget = nullptr;
};
