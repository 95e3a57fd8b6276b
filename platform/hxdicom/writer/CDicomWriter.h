#pragma once
/// \brief Writer of the system's own DICOM layout, element by element, in explicit little endian.
///
/// The dataset exporter derives from this class and lays out the dataset and RGB files through
/// these operations; the writer contributes what comes before the image description (preamble,
/// meta information, identifying groups), the pixel description, the trailing padding, and the
/// kinetic frame series: `initDicomFile` with the kinetic flag writes the whole image description
/// with fixed-width placeholders for the frame count and the pixel length, `addFrameToDICOM`
/// appends frames, and `finalizeKineticData` patches both placeholders in place, so the file reads
/// back with the frames it holds.
///
/// Writes go to the current end of the writer's file (`QFile`, owned). The target itself is never
/// written: a new file is written under a temporary name beside it, and appending works on a
/// temporary copy of it; `closeDicomFile` renames that file over the target only when every write
/// succeeded, so a failure leaves an existing target byte for byte as it was and leaves no
/// temporary file behind. A writer destroyed without closing writes nothing. A short or failed
/// write makes the call return 7 and is remembered until the file is created anew, so
/// `closeDicomFile` reports it too. Sizes are 64-bit; a pixel length that the 32-bit value length of DICOM cannot
/// hold is refused (30) instead of being written wrapped. Status results are the system's status
/// codes as plain ints (names in `hxdicom::DicomStatus`). The writer is neither copied nor assigned.

#include "hxdicom_export.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CILImage;
class QFile;

class HXDICOM_EXPORT CDicomWriter {
public:
    CDicomWriter();
    /// \a width and \a height are the frame size of a kinetic file (0 when not known yet).
    CDicomWriter(const QString& fileName, bool kinetic, int width, int height);
    virtual ~CDicomWriter();

    CDicomWriter(const CDicomWriter&) = delete;
    CDicomWriter& operator=(const CDicomWriter&) = delete;

    /// Creates the file \a fileName (the constructor's file when empty) and writes everything before
    /// the image pixel description: preamble, meta information and leading groups. \a bytesPerPixel
    /// (1 or 2) sets bits allocated, bits stored and high bit; \a pixelRepresentation is 0 for
    /// unsigned, 1 for signed pixels. With \a kinetic, the frames are \a width x \a height (the
    /// constructor's size when 0) and the image description and the pixel data header follow at once,
    /// ready for `addFrameToDICOM`. The file stays open. 0 on success.
    int initDicomFile(const QString& fileName, bool kinetic, int width, int height, int pixelRepresentation,
                      int bytesPerPixel);

    /// 0: starts the file empty; 1: appends at the end of the existing file (2 when it does not
    /// exist; a file still open in this writer is continued). 11 when it cannot be opened or no
    /// temporary file can be made beside it, 19 for another mode, 0 on success.
    int openDicomFile(int mode);

    /// Closes the file and puts it in place of the target. With \a complete, a kinetic series not
    /// finalised yet is finalised first. 7 when any write since the file was created failed, or the
    /// file cannot be put in place (the target is then unchanged), else 0.
    int closeDicomFile(bool complete);

    /// The 128-byte preamble and "DICM".
    int writeHeader();
    /// Meta information (group 0002, with this system's implementation class UID and version name)
    /// and the leading groups: image type, SOP class and instance, date, modality, patient and study
    /// identification.
    int writeMetaInfo();

    /// One element: tag, \a vr (two capital letters), the value length \a length (2 bytes, or 2
    /// reserved bytes and 4 for OB, OW, SQ, UN, UT and the other long forms) and the value: for
    /// \a kind 1, 2 or 4 the integer \a value in that many bytes (\a length must equal \a kind); for
    /// kind 3 the first \a length bytes of \a text (at most 64 MiB), zero bytes after its end. 19 for a
    /// malformed request (nothing written), 33 when no file is open.
    int writeDataElements(quint16 group, quint16 element, const char* vr, quint32 length, qint64 value, int kind,
                          const char* text = nullptr);

    /// A raw little-endian integer of \a size bytes (2 or 4) at the end of the file.
    bool store(qint64 value, int size);
    /// \a size raw bytes at the end of the file.
    bool store(const char* bytes, qint64 size);

    /// The pixel-data group up to the first pixel byte: (7FE0,0000) UL and the header of
    /// (7FE0,0010) OW whose value length is the total pixel size. 30 when that size does not fit a
    /// DICOM value length.
    int writePixelInfo();

    /// The 4-byte trailing padding: the tag (FFFC,FFFC).
    int writePadding();

    /// Appends one frame of rows x columns 16-bit little-endian pixels; \a pixels holds \a width x
    /// \a height values (row-major), which go into the frame's first rows and columns with zeros
    /// around them. 19 when the image is larger than the frame, 33 when no file is open or the
    /// series is finalised, 30 when the pixel length would outgrow a DICOM value length.
    int addFrameToDICOM(const unsigned short* pixels, int width, int height);
    /// The same for an image; 8-bit and 16-bit unsigned images are taken as they are, other pixel
    /// types are rounded and clamped to 0..65535.
    int addFrameToDICOM(const CILImage* frame);

    /// Completes a kinetic frame series: writes the frames added so far as the frame count
    /// (0028,0008) and their bytes as the pixel length, in the places `initDicomFile` reserved, after
    /// checking that those elements are where they were written. 0 for a writer that is not
    /// kinetic; 33 when the description was never written; 5 when the file no longer holds it there.
    int finalizeKineticData();

    /// The pixel spacing as the dataset layout writes it: "%f\%f" of the two spacings, padded with a
    /// blank to an even length so that no digit is lost.
    QByteArray getPixelSpacingText() const;
    void setPixelSpacing(double rowSpacing, double columnSpacing);

    const QString& getFileName() const { return m_strFileName; }
    QFile* getFile() const { return m_pFile; }
    bool isKinetic() const { return m_bKinetic; }
    bool isKineticFinalized() const { return m_bKineticFinalized; }
    qint64 getFrameCount() const { return m_nFrameCount; }
    bool hasWriteError() const { return m_bWriteError; }

protected:
    /// (0028,xxxx) image description and pixel data header of a kinetic file.
    int writeKineticImageDescription();
    /// Writes \a bytes at the current end; remembers a short write.
    bool writeBytes(const QByteArray& bytes);
    bool isOpen() const;
    /// Renames the working file over the target (after a complete write) or removes it; false when
    /// the rename fails.
    bool finishWorkingFile(bool commit);

    QString m_strFileName;             ///< the file written
    QFile* m_pFile = nullptr;          ///< owned; open between open/init and close
    unsigned short m_nRows = 0;        ///< frame rows
    unsigned short m_nColumns = 0;     ///< frame columns
    short m_nBytesPerPixel = 2;
    short m_nBitsAllocated = 16;
    short m_nBitsStored = 16;
    short m_nHighBit = 15;
    short m_nPixelRepresentation = 0;
    qint64 m_nFrameSize = 0;           ///< bytes of one frame
    qint64 m_nTotalPixelSize = 0;      ///< bytes of all frames
    qint64 m_nFrameCount = 0;
    double m_dPixelSpacing[2] = {1.0, 1.0};
    bool m_bKinetic = false;
    bool m_bKineticFinalized = false;
    bool m_bWriteError = false;

    // Where the fields to patch stand: the frame count text, the pixel group length and the pixel
    // value length; -1 when not written.
    qint64 m_nFrameCountValuePos = -1;
    qint64 m_nPixelGroupLengthValuePos = -1;
    qint64 m_nPixelLengthValuePos = -1;

private:
    /// Opens a new temporary file beside the target as the writer's file, with a copy of the
    /// target's bytes when \a copyTarget. False when it cannot be made.
    bool openWorkingFile(bool copyTarget);

    QString m_strWorkingFile; ///< the temporary file written while open, empty otherwise
};
