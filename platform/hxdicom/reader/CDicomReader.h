#pragma once
/// \brief Reader of DICOM files: the own dataset layout read by hand, any file's header through DCMTK.
///
/// A reader refers to one file at a time. `initDicomImporter` points it at a file (opening it
/// read-only); the same object can be pointed at another file later, which drops everything known
/// about the previous one. Two parses fill the reader's state:
///  - `loadDicomInfo` walks the raw little-endian elements up to the pixel data. It is the basis of
///    the own dataset layout (whose records element follows the pixel data, with odd value lengths
///    and, after an in-place rewrite, stray trailing bytes), of `getPosn`, `readImage` and of
///    `readPixelInfo`. The dataset importer derives from this class and overrides it.
///  - `loadEntireDicomInfo` reads the whole header through DCMTK for the header getters and the
///    header entry map.
/// Both fill rows, columns, bits per pixel and the frame count.
///
/// Every size, count and offset taken from a file is checked against the file's real size before it
/// is used: a truncated, shrunken or garbage file gives an error status, never a read outside the
/// file or an allocation the file cannot back. Offsets and sizes are 64-bit.
///
/// Status results are the system's status codes as plain ints (names in `hxdicom::DicomStatus`),
/// 0 meaning success. The reader owns its `QFile`; it is neither copied nor assigned.

#include "hxdicom_export.h"

#include "hxdicom/common/SGroupElemInfo.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

class CILImage;
class QFile;

class HXDICOM_EXPORT CDicomReader {
public:
    CDicomReader();
    /// Points the new reader at \a fileName as `initDicomImporter` does; a failure shows in the
    /// status of the next call.
    explicit CDicomReader(const QString& fileName);
    virtual ~CDicomReader();

    CDicomReader(const CDicomReader&) = delete;
    CDicomReader& operator=(const CDicomReader&) = delete;

    // ---- File ----------------------------------------------------------------------------------

    /// Points the reader at \a fileName and opens it read-only; the file becomes the file of later
    /// calls and nothing is kept of the previous one. 0 when opened, 2 when missing, 11 when it
    /// cannot be opened. Re-callable on the same object.
    int initDicomImporter(const QString& fileName);

    /// Tells whether the file at \a path is DICOM: "DICM" at offset 128, or, for files without the
    /// preamble, a plausible group-0008 element at offset 0.
    static bool isDicom(const QString& path);
    /// A byte path would silently pick isDicom(bool): paths are QString.
    static bool isDicom(const char* path) = delete;
    /// The same test on bytes already read: \a start holds the file's first bytes (132 of them, or
    /// the whole file when it is shorter) and \a fileSize is the file's size.
    static bool isDicomStart(const QByteArray& start, qint64 fileSize);

    /// Without \a load: whether the reader's file is DICOM. With \a load: loads the information
    /// (`loadDicomInfo`) unless it is loaded already and answers whether that succeeded; success
    /// sets the information-loaded flag.
    virtual bool isDicom(bool load);

    /// Parses the raw header of the file at \a path (the reader's own file when the name is the
    /// reader's file name or empty, otherwise the reader is pointed at that file first) and fills the
    /// reader state: rows, columns, frames, bits, bytes per pixel, header offset, pixel-data offset,
    /// file size. 0 on success; 29 when the file ends inside its header, or before the frames its
    /// header promises (uncompressed data; the file is then closed), 30 for big-endian or deflated
    /// encodings, 39 when it is not DICOM, 45 when it holds no image description or pixel data, 5 for
    /// a malformed header. The information-loaded flag is cleared here and set by the caller on
    /// success.
    virtual int loadDicomInfo(const QString& path);

    /// Copies the reader's file into \a folder under its own file name (written to a temporary file
    /// and renamed). Returns the new path; a null text when the file cannot be read, the folder does
    /// not exist, the copy fails or a different file of that name is already there (nothing is
    /// overwritten). When the target is the reader's file itself, its path is returned.
    QString exportDataToFolder(const QString& folder);

    // ---- Raw access for the own layout ---------------------------------------------------------

    /// Offset of the first occurrence of the tag's four bytes at or after the current position of
    /// the reader's file, scanning the raw bytes block by block through \a scratch (\a scratchSize
    /// bytes; a buffer of the reader's own is used when it is null or shorter than 4 bytes). On
    /// success the file is left positioned at the tag; 0 (position unchanged) when there is none.
    qint64 getPosn(quint16 group, quint16 element, char* scratch, qint64 scratchSize);

    /// Text of the element (\a group, \a element) in the header block \a block of \a blockSize bytes,
    /// which starts at an element boundary (the block from the header offset to the pixel-data
    /// offset). Trailing zero bytes and blanks are dropped; null when the element is not found.
    QString getString(quint16 group, quint16 element, const char* block, qint64 blockSize) const;

    /// 16-bit value of the element in the header block, as `getString`; 0 when not found.
    unsigned short get2Bytes(quint16 group, quint16 element, const char* block, qint64 blockSize) const;

    /// Makes the image information ready for the next pixel read: loads the raw information when it
    /// is not loaded and positions the file at the first pixel byte. 0 on success.
    int readImageInfo();

    /// Reads \a rows x \a columns 16-bit pixels of an image held in the first rows and columns of the
    /// frame that starts at the file's current position; after each image row the frame's remaining
    /// columns are skipped. The pixels land in \a buffer (rows x columns values, row-major, host
    /// order). False, with the buffer untouched, when the information is not loaded, the size exceeds
    /// the frame or the file ends too early. The file is left after the last pixel read.
    bool readImage(unsigned short* buffer, int rows, int columns);

    /// Writes \a value as a little-endian integer of \a size bytes (2 or 4) at the current position
    /// of \a file. False when the size is not 2 or 4 or the write is short.
    static bool store(QFile* file, qint64 value, int size);
    /// Writes \a size bytes of \a bytes at the current position of \a file. False when short.
    static bool store(QFile* file, const char* bytes, qint64 size);

    /// True when the four tag bytes of (\a group, \a element) stand at \a offset of \a file; used to
    /// check that an element is where a rewrite expects it before anything is written there. The
    /// file's position is restored.
    static bool isTagAt(QFile* file, qint64 offset, quint16 group, quint16 element);

    // ---- Header through DCMTK ------------------------------------------------------------------

    /// Reads all header information of the reader's file through DCMTK (up to the pixel data);
    /// afterwards rows, columns, bits per pixel and frames are known and the getters below answer.
    /// The values pass the same bounds and normalisation as the raw parse's; a later frame read
    /// parses the raw header again, so frames are always read with sizes checked against the file.
    /// 0 on success, otherwise the getters give their empty answers.
    int loadEntireDicomInfo();

    /// (0002,0013). Also known after `loadDicomInfo`.
    QString getImplementationVersionName() const;
    /// (0028,0004), e.g. "MONOCHROME2". Also known after `loadDicomInfo`.
    QString getPhotometricInterpretation() const;
    /// (0008,0060).
    QString getModalityName() const;
    /// Frames in the file: the parsed (0028,0008), 1 when the file has none, 0 before any load.
    int getTotalFrames() const;
    /// (0028,0030): spacing between rows (first), spacing between columns (second), in mm; 1 mm each
    /// when the file gives none.
    QPair<double, double> getPixelSpacing() const;
    /// (0020,0032): the position x, y, z of the (first) slice in patient coordinates (mm).
    std::array<float, 3> getSliceLocation() const;
    /// (0020,1041), converted exactly as the components of `getSliceLocation`, so equal texts give
    /// equal numbers.
    float getSlicePosition() const;
    /// (0018,0088), 0 when absent.
    float getSliceSpacing() const;
    /// (0018,0050), 0 when absent.
    float getSliceThickness() const;
    /// (0018,5100).
    QString getPatientPosition() const;
    /// Meta and data-set entries of the top level keyed "gggg, eeee" (hexadecimal, capital letters).
    /// Names are the dictionary's with "PatientsName" and "PatientsBirthDate" for the patient's name
    /// and birth date; `strInfo` holds the value representation. Pixel data and sequences get an
    /// empty value, and so do binary values longer than 64 bytes.
    SGroupElemInfoMap getGroupElementInfo() const;

    /// Fills \a image with frame \a frame (from 0) of the reader's file: unsigned 8-bit pixels for
    /// 8 or fewer bits per pixel, unsigned 16-bit up to 16 bits. Stored values are kept as they are
    /// (masked to the bits stored); signed data gets a bias of half the range so it stays unsigned
    /// and ordered. Loads the raw information first when needed; compressed pixel data is decoded
    /// through DCMTK. False, with the image untouched, for a frame outside the file, colour data,
    /// more than 16 bits or a file too short for the frame. Resets the pixel offset value to 0.
    bool readPixelInfo(CILImage* image, qint64 frame);

    // ---- State -----------------------------------------------------------------------------------

    const QString& getFileName() const { return m_strFileName; }
    QFile* getFile() const { return m_pFile; }
    qint64 getFileSize() const { return m_nFileSize; }
    /// Offset of the first data-set element after the meta information: the start of the header
    /// block that holds the overlay groups of the own layout.
    qint64 getHeaderOffset() const { return m_nHeaderOffset; }
    /// Offset of the (7FE0,0010) element; its header (12 bytes in explicit encoding) precedes the
    /// first pixel byte.
    qint64 getPixelDataOffset() const { return m_nPixelDataOffset; }
    /// Offset of the first pixel byte.
    qint64 getFirstPixelOffset() const { return m_nFirstPixelByte; }
    quint16 getRows() const { return m_nRows; }
    quint16 getColumns() const { return m_nColumns; }
    /// Bits stored per sample (bits allocated when the file gives none).
    int getBitsPerPixel() const { return m_nBitsPerPixel; }
    int getBitsAllocated() const { return m_nBitsAllocated; }
    /// Bytes of one pixel: bytes per sample times samples per pixel (2 for dataset files).
    int getBytesPerPixel() const { return m_nBytesPerPixel; }
    int getSamplesPerPixel() const { return m_nSamplesPerPixel; }
    bool isInfoLoaded() const { return m_bInfoLoaded; }
    qint64 getPixelOffset() const { return m_nPixelOffset; }

protected:
    /// Closes the current file, forgets everything about it and opens \a fileName read-only.
    int openFile(const QString& fileName);
    /// Closes the reader's file (the name and the parsed state are kept).
    void closeFile();
    /// Opens the reader's file read-only again after `closeFile` (for instance around an in-place
    /// rewrite), keeping the parsed state and taking the file's new size. 0 on success.
    int reopenFile();
    /// The raw parse of `loadDicomInfo` on the open file.
    int parseHeader();
    /// Runs the raw parse (opening the file again when needed) unless the information is loaded
    /// already, and sets the information-loaded flag on success. 0 on success.
    int ensureRawInfo();
    /// Bytes of one frame as stored uncompressed: rows x columns x samples x bits allocated, rounded
    /// up to whole bytes.
    qint64 storedFrameBytes() const;
    /// Brings the image description read from a header into the bounds every later step relies
    /// on: samples 0 become 1, bits stored of 0 or above the bits allocated become the bits
    /// allocated, a negative frame count becomes 1.
    /// False when the description has no image (no rows, columns or bits, or more than 64 bits).
    bool normaliseImageDescription();
    /// Reads frame \a frame as unsigned values; \a eightBit tells which of the vectors was filled.
    bool readFrameValues(qint64 frame, std::vector<quint8>& values8, std::vector<quint16>& values16, bool& eightBit);

    QString m_strFileName;          ///< the reader's file
    QFile* m_pFile = nullptr;       ///< owned; open read-only after `initDicomImporter`
    qint64 m_nFileSize = 0;         ///< size when opened or parsed
    qint64 m_nHeaderOffset = 0;     ///< first data-set element after the meta information
    qint64 m_nPixelDataOffset = 0;  ///< the (7FE0,0010) element
    qint64 m_nFirstPixelByte = 0;   ///< its first value byte
    quint32 m_nPixelDataLength = 0; ///< its value length (0xFFFFFFFF when encapsulated)
    bool m_bEncapsulated = false;   ///< pixel data of undefined length (compressed fragments)
    bool m_bExplicitVR = true;      ///< the data set's encoding
    quint16 m_nRows = 0;
    quint16 m_nColumns = 0;
    qint64 m_nTotalFrames = 0;
    int m_nBytesPerPixel = 0;
    int m_nBitsAllocated = 0;
    int m_nBitsStored = 0;
    int m_nHighBit = 0;
    int m_nPixelRepresentation = 0;
    int m_nSamplesPerPixel = 0;
    int m_nBitsPerPixel = 0;
    double m_dPixelSpacing[2] = {1.0, 1.0};
    QString m_strRawImplementationVersionName;
    QString m_strRawPhotometric;
    bool m_bInfoLoaded = false;     ///< set by the callers of `loadDicomInfo` on success
    qint64 m_nPixelOffset = 0;      ///< set by `loadDicomInfo`, reset by `readPixelInfo`

private:
    void resetFileState();
    bool readFrameThroughDcmtk(qint64 frame, std::vector<char>& bytes);

    struct DcmtkData;
    std::unique_ptr<DcmtkData> m_pDcmtk;
};
