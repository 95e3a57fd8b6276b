#pragma once
/// \brief Writer of the system's DICOM files: the dataset file, RGB pictures and the records of
/// kinetic files.
///
/// The dataset file holds one acquisition: after the writer's preamble and meta information, the
/// (0028,0000) group length, one overlay group per image kind present (label, rows, columns), the
/// image description, the pixel-data header, one zero-padded 16-bit frame per acquired image and,
/// appended by `SaveClickInfo`, the element (0040,A160) with the acquisition record, an item
/// delimiter, the analysed record, a second delimiter and the padding. The layout after the
/// writer's own part is fixed: the importer (`CDicomImporter`) and stored files rely on it. The
/// pixel spacing text is padded with a blank to an even length so that it reads back whole.
///
/// RGB files hold one 8-bit RGB picture (a 32-bit `QImage`, or a dataset's luminescent image over
/// its photograph). Kinetic files are written frame by frame through the writer by the image
/// window; `SaveClickInfo` with a record completes them.
///
/// `CDicomExporter` derives from `CDicomWriter` and adds no state; it writes through the writer's
/// operations, whose write errors it reports. GUI thread only.

#include "hxcore_export.h"

#include "hxdicom/writer/CDicomWriter.h"
#include "hxformats/common/HXSTypes.h"

#include <QByteArray>
#include <QString>

class CHXSDataset;
class CILImage;
class CPLClickInfo;
class QImage;

class HXCORE_EXPORT CDicomExporter : public CDicomWriter
{
public:
    CDicomExporter();
    /// A writer for \a strFileName; every caller passes false, 0 and 0.
    CDicomExporter(QString strFileName, bool bKinetic, int nWidth, int nHeight);
    ~CDicomExporter() override;

    /// Writes the dataset file up to the first pixel byte: writer's part, group length, overlay
    /// groups, image description and pixel-data header; then closes the file. 0; 45 when the
    /// dataset has no image of kinds 0 to 12 (the file is then left unfinished); the writer's
    /// failing status.
    ESTATUS createDicomFile(CHXSDataset* pDataset);
    /// Fills \a pBuffer (the writer's frame size) with the image's pixels as 16-bit little-endian
    /// values in the frame's first \a nRows rows and \a nColumns columns, zeros elsewhere. Returns
    /// \a pBuffer.
    char* generatePaddedImage(char* pBuffer, const CILImage* pImage, int nRows, int nColumns);
    /// Appends the records element with the dataset's acquisition and analysed records and closes
    /// the file. 0; the open status (logged) or 7 when a write fails.
    ESTATUS SaveClickInfo(CHXSDataset* pDataset);
    /// Completes a kinetic file (when not finalised yet) and appends the records element with one
    /// record. 0; the open or finalisation status; 7 when a write fails.
    ESTATUS SaveClickInfo(CPLClickInfo* pClickInfo);
    /// Writes a 32-bit image as an RGB file (through a temporary file renamed over the target).
    /// 0; the open status (logged); 7 when a write fails; 45 for an empty image.
    ESTATUS writeDicomGraphics(QImage& oImage);
    /// Writes the dataset's luminescent image over its photograph (or X-ray image) as an RGB file.
    /// 45 without a luminescent record or without both a photograph and an X-ray record; the open
    /// status (logged).
    ESTATUS writeDicomOverlay(CHXSDataset* pDataset);
    /// Writes the RGB image description elements only (nothing in the system calls it).
    void writeOverlayInfo();
    /// Sets the writer's kinetic flag.
    void setKineticDICOM(bool bKinetic);

    /// Bytes of one frame, and the frame's rows and columns (16-bit pixels).
    qint64 getFrameSize() const { return m_nFrameSize; }
    int getRows() const { return m_nRows; }
    int getColumns() const { return m_nColumns; }

private:
    /// The records element: header, the texts joined by item delimiters, the padding.
    ESTATUS writeRecords(const QByteArray& oClickInfo, const QByteArray* pAnalyzed);
    /// The RGB layout of `writeDicomGraphics` and `writeDicomOverlay` with \a pRgb holding rows x
    /// columns x 3 bytes, top row first.
    ESTATUS writeRgbFile(const unsigned char* pRgb, int nRows, int nColumns, const QString& strOpenError);
    /// The (0028,xxxx) elements of an RGB file; \a bWithSize adds frames, rows and columns.
    void writeOverlayInfoElements(bool bWithSize);
};
