#pragma once
/// \brief Volumes from DICOM: a series of single-frame files or one multi-frame file becomes an
/// 8-bit voxel block with its size, the value range its voxels stand for and its header entries.
///
/// Files of this system's own DICOM export (Implementation Version Name with "HXS3D" or
/// "Helvix") go through the DICOM layer's own reader: a series keeps the order of its list and is
/// placed as axial slices, its spacing the distance between its first two slices; a multi-frame
/// file takes its axis from where Slice Location meets the first frame's position. Files of every
/// other writer are read through the DICOM layer's image class, so stored values (signed data biased by
/// half its range) are what the range and the voxels describe: the range is measured from the same
/// pixels that are quantised. The voxels are as bright as the images show: when MONOCHROME1 (the
/// lowest value white) or a negative rescale slope turns the stored values round, each is taken
/// as its complement within the sample's bits, the range with them. Samples of up to 32 bits are
/// read; above 16 bits they are quantised one by one and counted into the 65536 counters of the
/// multi-frame histogram by their top 16 bits. A slice deeper than 16 bits in a series of narrower
/// slices is put on their scale (each stored value keeps its value and takes their offset, so it
/// looks as the same value does in them), and one whose values that scale cannot hold stays blank
/// in its place with a warning that names the file. A series of slices deeper than 16 bits only
/// is read on the 16-bit scale a slice of its signedness has (offset 2^15 signed, 0 unsigned), as
/// the same series stored in 16 bits, when all its values fit that scale; otherwise at their own
/// depth. A multi-frame file of such samples is read the same way: on that scale when every value
/// of its chosen frames fits it (its range, histogram and upper limit then those of the same file
/// stored in 16 bits), otherwise at their own depth. In a series of the own export a slice the
/// DICOM layer's reader cannot read (more than 16 bits, or a file changed since the scan) stays
/// blank in its place with such a warning.
///
/// Series slices are ordered by ascending position up the axis they lie across (+x sagittal, +y
/// coronal, +z axial; the plane's normal turned that way), whatever the order of the files and
/// the sign of the normal (equal or missing positions keep the files' order, k × spacing apart);
/// files of another size or depth than the first accepted one (scouts) and non-monochrome files
/// after the first are left out with a log entry. A list in which one file of several frames is
/// the only one accepted loads that file's frames.
///
/// The slices are placed by the axis they lie across: the largest component of the normal of
/// Image Orientation (Patient) (so rounding noise or a slight tilt keeps the pane), else the
/// orientation word of Image Type, for a multi-frame file else where Slice Location matches the
/// first position:
/// - axial (2): x = column, y = slice, z = row counted from the last (the image stands upright);
/// - coronal (1): x = column, y = row after the slice is flipped, z = slice counted from the last;
/// - sagittal (0): x = slice, y = row after the flip, z = column.
/// A feet-first patient position turns the whole slice direction round (the gaps keep their
/// length on an oblique series), mirrors every slice (a single file too) and so reverses the slice
/// order, so that the volume shows the subject head first. Both loads run under a progress dialog
/// the user can cancel and ask the volume information step (memory, slice resolution, spacings)
/// before the voxels are written.

#include "readers/VolumeReaderSteps.h"

#include "hxdicom/common/SGroupElemInfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>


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
    float m_fVolumeSize[3] = {0, 0, 0}; ///< mm along the width, the depth and the height
    quint64 m_nMinValue = 0;            ///< stored value (or its complement, see above) of voxel 0
    quint64 m_nMaxValue = 0;            ///< stored value (or its complement) of voxel 255
    bool m_bInverted = false;           ///< the stored values were taken as their complements
    QStringList m_lstLoadedFiles;       ///< files in the order their slices were written
    SGroupElemInfoMap m_mapDataInfo;
    QString m_strManufacturer;
    quint64 m_nColumns = 0; ///< columns of the first image as read
    quint64 m_nRows = 0;    ///< rows of the first image as read
    float m_fRowPixelSpacing = 0.1f;
    float m_fColumnPixelSpacing = 0.1f;
    float m_fSliceSpacing = 0.1f;
    float m_fSliceLocation = 0.0f; ///< Slice Location of a multi-frame file
    QString m_strPatientPosition;
    QString m_strSliceOrientation; ///< third value of Image Type, an orientation word
    float m_fSliceDirection[3] = {0, 0, 1};
    float m_fQuantizeScale = 1.0f;
    float m_fResolutionFactor = 1.0f;
    bool m_bFullBitRange = false;
    bool m_bFeetFirstFlipped = false;

protected:
    /// The volume information step for \a nImages slices of the first image's size, labelled
    /// with the folder of \a strFile; false when the user cancels or memory does not suffice.
    bool showVolumeInfoDialog(const QString& strFile, int nImages);
    /// With a patient position containing "FF" (feet first): turns the slice direction round,
    /// logs the correction with the axis \a nAxis and marks every slice to be mirrored.
    void adjustVolumeDirectionBasedOnPatientPosition(int nAxis, const QString& strOrientation,
                                                     const QString& strPatientPosition);

    /// A series of other writers; one accepted file of several frames goes on to
    /// multiframeDicomDCMTKLoad with the range.
    bool dicomDCMTKLoad(const QStringList& files, int nFirst, int nLast);
    bool multiframeDicomDCMTKLoad(const QString& file, int nFirst, int nLast);
    /// A series of this system's own export: slices in the order of the list, measured one by
    /// one, placed as axial slices; one accepted file of several frames goes on to
    /// multiframeDicomHXLoad.
    bool dicomHXLoad(const QStringList& files, int nFirst, int nLast);
    /// A multi-frame file of this system's own export: the axis from the component of the first
    /// frame's position that Slice Location equals.
    bool multiframeDicomHXLoad(const QString& file, int nFirst, int nLast);

private:
    /// Whether \a strFile was written by this system's own DICOM export (its Implementation
    /// Version Name contains "HXS3D" or "Helvix").
    static bool isOwnExport(const QString& strFile);
    /// Sets the value range [\a nMin, \a nMax] (one wide at least) with its scale and the volume's
    /// sizes for \a nDepth slices across \a nAxis.
    void setGeometry(quint64 nMin, quint64 nMax, quint32 nDepth, int nAxis);
    /// The voxels of a multi-frame file \a file: writeVolume with the frames' progress texts,
    /// then the file in the list of loaded files.
    bool writeFrames(const std::function<const void*(size_t)>& frame, quint32 nDepth, int nBytes, int nAxis,
                     volumesteps::LoadProgress& progress, const QString& file);
    /// Writes the \a nDepth slices that \a frame gives into the voxel block, placed by \a nAxis,
    /// each mirrored, reduced and flipped as the load asks; the range must be set. \a activity
    /// gives the progress text of slice k and \a strAbort the message of a cancel; the progress
    /// shows k out of \a nProgressOf items (the depth when 0).
    bool writeVolume(const std::function<const void*(size_t)>& frame, quint32 nDepth, int nBytes, int nAxis,
                     volumesteps::LoadProgress& progress, const std::function<QString(size_t)>& activity,
                     const QString& strAbort, int nProgressOf = 0);
    /// Widens [\a nMin, \a nMax] by the \a nPlane samples of \a nBytes bytes at \a data, as
    /// shown (complemented when inverted), counting them into \a pHistogram when given, each at
    /// its value shifted right by \a nShift bits (the histogram has 65536 counters).
    void measure(const void* data, quint64 nPlane, int nBytes, quint64& nMin, quint64& nMax,
                 std::vector<quint32>* pHistogram, int nShift = 0) const;
    void releaseBuffer();
    /// The slice sizes and spacings as the members hold them.
    volumesteps::SliceGeometry geometry() const;

    QWidget* m_pParentWidget = nullptr;
};
