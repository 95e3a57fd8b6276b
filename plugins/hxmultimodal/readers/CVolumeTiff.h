#pragma once
/// \brief Volumes from grey TIFF images: one multi-page file or a stack of single-page files
/// (in the order given) become an 8-bit voxel block quantised over the range of all pages.
/// The images stand upright, stacked along y: `m_nWidth` is the image width, `m_nHeight` the
/// number of slices and `m_nDepth` the number of image rows, the bottom row at z = 0.
///
/// The first readable image sets the size; files of a stack that cannot be read or that have
/// another size are left out. Both passes over the images run under a progress dialog the user
/// can cancel, and the volume information step (memory, slice resolution, spacings) comes before
/// the voxels are written.

#include "hxdicom/common/SGroupElemInfo.h"

#include <QString>
#include <QStringList>

class QWidget;

class CVolumeTiff {
public:
    explicit CVolumeTiff(QWidget* pParent);
    virtual ~CVolumeTiff();
    CVolumeTiff(const CVolumeTiff&) = delete;
    CVolumeTiff& operator=(const CVolumeTiff&) = delete;

    /// Loads \a files; \a nFirst and \a nLast (from 0, both included, −1 for all) select pages of
    /// a single multi-page file (a stack of files is taken whole). Colour images are refused;
    /// images of another size than the first readable one are left out. True when the outputs
    /// hold a volume.
    bool loadImages(const QStringList& files, int nFirst, int nLast);
    SGroupElemInfoMap getDataInfo() const { return m_mapDataInfo; }

    unsigned char* m_pVolumeBuffer = nullptr;
    quint64 m_nWidth = 0;
    quint64 m_nHeight = 0;
    quint32 m_nDepth = 0;
    float m_fVolumeSize[3] = {0, 0, 0};
    float m_fRowPixelSpacing = 0.1f;    ///< mm, from the images' X resolution
    float m_fColumnPixelSpacing = 0.1f; ///< mm, from the images' Y resolution
    float m_fSliceSpacing = 0.1f;       ///< mm, the row spacing
    quint64 m_nMinValue = 0;
    quint64 m_nMaxValue = 0;
    quint64 m_nColumns = 0; ///< image width as read
    quint64 m_nRows = 0;    ///< image height as read
    float m_fResolutionFactor = 1.0f;
    float m_fQuantizeScale = 1.0f;
    QStringList m_lstLoadedFiles;
    SGroupElemInfoMap m_mapDataInfo;

protected:
    /// The volume information step for \a nImages images of the first image's size; false when
    /// the user cancels or memory does not suffice.
    bool showVolumeInfoDialog(const QString& strFile, int nImages);

private:
    QWidget* m_pParentWidget = nullptr;
};
