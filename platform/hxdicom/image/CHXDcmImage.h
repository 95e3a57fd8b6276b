#pragma once
/// \brief DICOM images of any maker read through DCMTK: one file or a series of files as one run
/// of frames.
///
/// A loaded image is a run of frames numbered from 1: the frames of one file, or the frames of
/// several files one after the other. Only single-sample (grey) images load. Pixels come back as
/// the stored values: masked to the bits stored, and for signed data moved up by half the range
/// (the smallest value becomes 0, the order is kept), exactly as `CDicomReader::readPixelInfo`
/// gives them. Up to 8 bits stored come back as 8-bit values, up to 16 as 16-bit and up to 32 as
/// 32-bit values (host order). Compressed pixel data (RLE, JPEG, JPEG-LS) is decoded through DCMTK.
///
/// Every frame count and size taken from a file is checked against the pixel data actually there
/// before anything is allocated for it: a truncated or garbage file is refused, never read beyond.
/// Header queries (tags, the header entry map, the interpretation) answer for the first file.

#include "hxdicom_export.h"

#include "hxdicom/common/SGroupElemInfo.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class CILImage;
class DcmSequenceOfItems;

class HXDICOM_EXPORT CHXDcmImage {
public:
    /// The frame argument of `get_data` and `getDicomImage` that asks for the first frame.
    static constexpr unsigned int kFirstFrame = ~0u;

    CHXDcmImage();
    ~CHXDcmImage();
    CHXDcmImage(const CHXDcmImage&) = delete;
    CHXDcmImage& operator=(const CHXDcmImage&) = delete;

    /// True when the file at \a path is a DICOM file that describes an image (rows and columns)
    /// that DCMTK can parse, with or without the preamble.
    static bool isDICOM(const QString& path);
    /// A byte path would be taken for a text in the local encoding: paths are QString.
    static bool isDICOM(const char* path) = delete;
    /// Reads the header of the file at \a path (up to the pixel data, with the size checks every
    /// load here makes, also for a deflated data set) and tells whether it holds Columns and Rows,
    /// and, when \a pBits is given, the bits a sample holds: Bits Stored, else Bits Allocated (0
    /// without either). False when the file is not DICOM or cannot be read within those checks.
    static bool readSizeTags(const QString& path, bool* pHasColumns, bool* pHasRows, int* pBits = nullptr);

    /// Loads one file; true when it holds at least one readable grey frame description. A failed
    /// load leaves the object empty.
    bool LoadFromDICOMFile(const QString& path);
    /// Loads a series: the first readable file sets rows, columns and bits; later files that differ
    /// in any of them, or that cannot be read, are dropped with a log entry. The frames of the kept
    /// files follow one another in the order given. True when at least one file was kept.
    bool LoadFromDICOMFiles(const QStringList& paths);
    /// The files whose frames make up the image, in frame order.
    QStringList getLoadedFiles() const;
    /// The file that holds frame \a frame (numbered as in `get_data`); empty for a frame outside
    /// the image.
    QString getFileOfFrame(unsigned int frame) const;

    int getFrameCount() const;
    int getWidth() const;
    int getHeight() const;
    /// Bits of the values `get_data` gives: 8, 16 or 32 (0 when empty).
    int getDepth() const;
    /// Bits stored per pixel in the file.
    int getActualDepth() const;
    /// Bytes of one value `get_data` gives: 1, 2 or 4.
    int getBytesPerSample() const;
    /// Whether the file stores signed values (they come back biased as described above).
    bool isSigned() const;

    /// Pixels of frame \a frame (from 1; `kFirstFrame` is the first): width x height values of
    /// `getBytesPerSample` bytes, row-major. Owned by the object and valid until the next call or
    /// load; null for a frame outside the image or one that cannot be read or decoded.
    const void* get_data(unsigned int frame);
    /// Gives back the memory of the last frame read (its pixels from `get_data` become invalid).
    /// A reader that keeps many images open, one per file, calls it when it has done with one.
    void releaseFrameBuffers();
    /// Fills \a image with frame \a frame (numbered as in `get_data`): pixel type 8-bit for up to
    /// 8 bits stored, 16-bit for up to 16. False, with the image untouched, for deeper data or a
    /// frame that cannot be read.
    bool getDicomImage(unsigned int frame, CILImage* image);

    /// (0028,0004) of the first file, e.g. "MONOCHROME2"; empty when nothing is loaded.
    QString getPhotometricInterpretation() const;
    /// Value of the element given by four hexadecimal digits each ("0028", "0030"), several values
    /// joined by '\'; a null text when the first file lacks the element or nothing is loaded.
    QString getTagValue(const QString& group, const QString& element) const;
    /// The dictionary's name of a tag, in the system's spelling.
    static QString getTagName(quint16 group, quint16 element);
    /// The same with group and element as four hexadecimal digits each.
    static QString getTagName(const QString& group, const QString& element);
    /// The top-level sequence element (\a group, \a element) of the first file, or null. Owned by
    /// the object; valid until the next load.
    DcmSequenceOfItems* getHeaderTagSequence(quint16 group, quint16 element) const;
    /// Meta and data-set entries of the first file, as `CDicomReader::getGroupElementInfo`.
    SGroupElemInfoMap getGroupElementInfo() const;

private:
    struct Data;
    struct FileEntry {
        QString path;
        int frames = 0;
    };

    void clear();
    bool readFrame(unsigned int frame);

    std::unique_ptr<Data> m_pData;
    QVector<FileEntry> m_files;
    int m_nFrameCount = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitsAllocated = 0;
    int m_nBitsStored = 0;
    bool m_bSigned = false;
    std::vector<unsigned char> m_frame; ///< the last frame asked for, converted
    std::vector<unsigned char> m_raw;   ///< its stored bytes, kept to be reused by the next frame
};

/// \a names (file names inside \a folder, which ends with '/') ordered by slice position: the
/// image position projected on the slice normal of the image orientation, else the slice
/// location, else the instance number. Files with none of them, or that cannot be read, follow in
/// their given order; equal positions keep their given order.
HXDICOM_EXPORT QStringList sortDICOMFileListByPosition(const QStringList& names, const QString& folder);
