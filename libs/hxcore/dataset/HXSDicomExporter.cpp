/*
 * Writes dataset files with 16-bit frames, files with a single RGB picture, and the text records
 * that follow the pixel data. A dataset file is built in order: createDicomFile() fixes the frame
 * size and writes the elements up to the pixel data, generatePaddedImage() turns an image into a
 * frame of that size, and SaveClickInfo() appends the records. Both RGB entry points reduce their
 * input to packed top-down bytes for writeRgbFile(). The calls are linked by the frame geometry in
 * the base class: m_nRows, m_nColumns and m_nFrameSize.
 */
#include "dataset/HXSDicomExporter.h"

#include "dataset/HXSDataset.h"
#include "dataset/HXSDatasetSupport_p.h"
#include "dataset/HXSImageDetails.h"
#include "dataset/HXSImageList.h"
#include "dataset/HXSOverlayImage.h"

#include "hxformats/common/FileBeside.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hximage/CILImage.h"

#include <QFile>
#include <QImage>

#include <cstdio>

#include <cstring>
#include <limits>
#include <vector>

namespace {

// Order in which the image kinds are described in the header: photograph, X-ray, then the
// luminescent image to luminescent B.
const tag_eimagetype kHeaderOrder[] = {
    HXS_IMAGE_PHOTOGRAPHIC,  HXS_IMAGE_XRAY,        HXS_IMAGE_LUMINESCENT,   HXS_IMAGE_READBIAS,
    HXS_IMAGE_READSIGMA,     HXS_IMAGE_DARKCHARGE,  HXS_IMAGE_READBIASONLY,  HXS_IMAGE_REFERENCE,
    HXS_IMAGE_STRUCTURE,     HXS_IMAGE_FL_BACKGROUND, HXS_IMAGE_FL_REFERENCE, HXS_IMAGE_LUMINESCENT_A,
    HXS_IMAGE_LUMINESCENT_B};


} // namespace

CDicomExporter::CDicomExporter() = default;

CDicomExporter::CDicomExporter(QString strFileName, bool bKinetic, int nWidth, int nHeight)
    : CDicomWriter(strFileName, bKinetic, nWidth, nHeight)
{
}

CDicomExporter::~CDicomExporter() = default;

void CDicomExporter::setKineticDICOM(bool bKinetic)
{
    m_bKinetic = bKinetic;
}

// ---- Dataset file -----------------------------------------------------------------------------

ESTATUS CDicomExporter::createDicomFile(CHXSDataset* pDataset)
{
    if (!pDataset || !pDataset->getImageList())
        return HXS_INVALID_POINTER;
    int status = initDicomFile(QString(), false, 0, 0, 0, 2);
    if (status != 0)
        return ESTATUS(status);
    m_nRows = 0;
    m_nColumns = 0;
    const QByteArray spacing = getPixelSpacingText();
    writeDataElements(0x0028, 0x0000, "UL", 4, spacing.size() + 102, 4);

    CHXSImageList* list = pDataset->getImageList();
    qint64 frames = 0;
    // This order governs the header groups alone. CDicomImporter looks the groups up by tag and
    // counts frames in ascending kind, with the X-ray image last, so the frames have to follow the
    // kind values and not this table.
    for (tag_eimagetype kind : kHeaderOrder) {
        CHXSImageDetails* record = list->getImage(kind);
        if (!record)
            continue;
        // The sizes are those of the image that goes into the frame.
        const CILImage* image = list->sourceRecord(record)->getImage();
        // A record without an image still gets a group, with size 0 x 0, and still counts as a
        // frame; the importer's readPixelInfo() refuses a kind whose stored size is zero.
        const quint16 height = image ? quint16(image->getHeight()) : 0;
        const quint16 width = image ? quint16(image->getWidth()) : 0;
        const QByteArray label = HXSGlobalConstants::g_strImageSections[kind].toLatin1();
        const quint16 group = hxdataset::dicomOverlayGroup(kind);
        // The length is one more than the text so that the terminating NUL, which QByteArray keeps
        // behind its data, goes into the element.
        writeDataElements(group, 0x1500, "LO", quint32(label.size() + 1), 0, 3, label.constData());
        writeDataElements(group, 0x0010, "US", 2, height, 2);
        writeDataElements(group, 0x0011, "US", 2, width, 2);
        ++frames;
        // Rows and columns grow independently: a 1024 x 512 image and a 512 x 1024 one give a 1024
        // x 1024 frame that neither fills.
        if (height > m_nRows)
            m_nRows = height;
        if (width > m_nColumns)
            m_nColumns = width;
    }
    if (frames == 0)
        return HXS_INVALID_IMAGE;

    // The multiplication runs in 64 bits. With 2 bytes per pixel, 2048 x 2048 gives 8388608 bytes
    // per frame, and three images give 25165824 in total.
    m_nFrameSize = qint64(m_nRows) * m_nColumns * m_nBytesPerPixel;
    m_nTotalPixelSize = m_nFrameSize * frames;
    m_nFrameCount = frames;

    // Two digits keep the value at an even length, as DICOM requires: 3 becomes "03".
    const QByteArray frameText = QByteArray::number(frames).rightJustified(2, '0');
    writeDataElements(0x0028, 0x0002, "US", 2, 1, 2);
    writeDataElements(0x0028, 0x0004, "CS", 12, 0, 3, "MONOCHROME2");
    writeDataElements(0x0028, 0x0008, "IS", quint32(frameText.size()), 0, 3, frameText.constData());
    writeDataElements(0x0028, 0x0010, "US", 2, m_nRows, 2);
    writeDataElements(0x0028, 0x0011, "US", 2, m_nColumns, 2);
    writeDataElements(0x0028, 0x0030, "DS", quint32(spacing.size()), 0, 3, spacing.constData());
    writeDataElements(0x0028, 0x0100, "US", 2, m_nBitsAllocated, 2);
    writeDataElements(0x0028, 0x0101, "US", 2, m_nBitsStored, 2);
    writeDataElements(0x0028, 0x0102, "US", 2, m_nHighBit, 2);
    writeDataElements(0x0028, 0x0103, "US", 2, 0, 2);
    status = writePixelInfo();
    const int closed = closeDicomFile(false);
    return ESTATUS(status != 0 ? status : closed);
}

// Needs the geometry set by createDicomFile(), because the buffer is cleared and addressed by
// m_nFrameSize and m_nColumns. With no frame size the buffer comes back untouched, with no image
// data it comes back zeroed.
char* CDicomExporter::generatePaddedImage(char* pBuffer, const CILImage* pImage, int nRows, int nColumns)
{
    if (!pBuffer || m_nFrameSize <= 0)
        return pBuffer;
    std::memset(pBuffer, 0, size_t(m_nFrameSize));
    if (!pImage || !pImage->hasData())
        return pBuffer;
    // The copied area is cut to the smallest of the request, the frame and the image, so that the
    // loops stay inside both the buffer and the image.
    const int rows = qMin<long>(qMin(nRows, int(m_nRows)), pImage->getHeight());
    const int columns = qMin<long>(qMin(nColumns, int(m_nColumns)), pImage->getWidth());
    // Rows are spaced by the frame width, not the image width: in a 1024-column frame, pixel (1,
    // 2) lands at byte 1 * 2048 + 2 * 2 = 2052.
    const qint64 stride = qint64(m_nColumns) * 2;
    const bool sixteenBit = pImage->getDataType() == HXS_DT_UINT16;
    const auto* words = static_cast<const unsigned short*>(pImage->get_data());
    for (int r = 0; r < rows; ++r) {
        char* out = pBuffer + r * stride;
        for (int c = 0; c < columns; ++c) {
            unsigned short v = 0;
            if (sixteenBit)
                v = words[size_t(r) * size_t(pImage->getWidth()) + size_t(c)];
            else
                pImage->getValue(r, c, v);
            // The bytes are split by hand so that the result is little-endian whatever the host
            // order: 0x1234 is stored as 34 12.
            out[2 * c] = char(v & 0xFF);
            out[2 * c + 1] = char(v >> 8);
        }
    }
    return pBuffer;
}

// A null pAnalyzed differs from an empty one: null leaves out the second delimiter, and
// CDicomImporter::analyzedEnd() then falls back to the padding at the end of the file.
ESTATUS CDicomExporter::writeRecords(const QByteArray& oClickInfo, const QByteArray* pAnalyzed)
{
    // The value length covers the texts plus 4 bytes per delimiter and 4 of padding: texts of 100
    // and 50 bytes give 162, a lone text of 100 gives 108. The sum must fit the 4-byte length
    // field.
    const qint64 length = qint64(oClickInfo.size()) + (pAnalyzed ? pAnalyzed->size() + 12 : 8);
    if (length > qint64(std::numeric_limits<quint32>::max()))
        return HXS_NOT_SUPPORTED;
    // The delimiter is just its four tag bytes with no length behind it; the importer expects the
    // second text right after them.
    bool ok = store(0x0040, 2) && store(0xA160, 2) && store("UT", 2) && store(0, 2) && store(length, 4) &&
              store(oClickInfo.constData(), oClickInfo.size()) && store(0xFFFE, 2) && store(0xE0DD, 2);
    if (ok && pAnalyzed)
        ok = store(pAnalyzed->constData(), pAnalyzed->size()) && store(0xFFFE, 2) && store(0xE0DD, 2);
    if (ok)
        ok = writePadding() == 0;
    return ok ? HXS_NO_PROBLEM : HXS_WRITE_FAILED;
}

ESTATUS CDicomExporter::SaveClickInfo(CHXSDataset* pDataset)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    const int opened = openDicomFile(1);
    if (opened != 0) {
        postLogEntry(QStringLiteral("Unable to access(save clickinfo) DICOM file: %1").arg(m_strFileName),
                     hxdataset::kLogError);
        return ESTATUS(opened);
    }
    const QByteArray clickInfo = pDataset->getClickInfo()->getClickInfoData();
    const QByteArray analyzed = pDataset->getAnalyzedClickInfo()->getClickInfoData();
    const ESTATUS written = writeRecords(clickInfo, &analyzed);
    const int closed = closeDicomFile(true);
    return written != HXS_NO_PROBLEM ? written : ESTATUS(closed);
}

ESTATUS CDicomExporter::SaveClickInfo(CPLClickInfo* pClickInfo)
{
    if (!pClickInfo)
        return HXS_INVALID_POINTER;
    if (m_bKinetic && !m_bKineticFinalized) {
        const int finalized = finalizeKineticData();
        if (finalized != 0)
            return ESTATUS(finalized);
    }
    if (!isOpen()) {
        const int opened = openDicomFile(1);
        if (opened != 0) {
            postLogEntry(QStringLiteral("Unable to access(save clickinfo) DICOM file: %1").arg(m_strFileName),
                     hxdataset::kLogError);
            return ESTATUS(opened);
        }
    } else {
        // A file still open from writing frames may be positioned elsewhere; the records have to
        // go at its end.
        m_pFile->seek(m_pFile->size());
    }
    const ESTATUS written = writeRecords(pClickInfo->getClickInfoData(), nullptr);
    const int closed = closeDicomFile(true);
    return written != HXS_NO_PROBLEM ? written : ESTATUS(closed);
}

// ---- RGB files --------------------------------------------------------------------------------

ESTATUS CDicomExporter::writeRgbFile(const unsigned char* pRgb, int nRows, int nColumns, const QString& strOpenError)
{
    if (!pRgb || nRows <= 0 || nColumns <= 0 || nRows > 0xFFFF || nColumns > 0xFFFF)
        return HXS_INVALID_IMAGE;
    m_nRows = static_cast<unsigned short>(nRows);
    m_nColumns = static_cast<unsigned short>(nColumns);
    m_nFrameSize = qint64(nRows) * nColumns * 3;
    m_nTotalPixelSize = m_nFrameSize;
    m_nFrameCount = 1;

    // The picture is written under a temporary name beside the target and renamed over it only
    // when complete, so a failed write never leaves a damaged file or loses an earlier one.
    const QString target = m_strFileName;
    // A read-only file is refused as an open for writing would refuse it, and left as it is.
    hxformats::CFileBeside temporary(target);
    if (!temporary.isReady()) {
        postLogEntry(strOpenError.arg(target), hxdataset::kLogError);
        return HXS_OPEN_FAILED;
    }
    const QString temporaryPath = temporary.path();
    // openDicomFile() takes its path from m_strFileName, so the member points at the temporary
    // file while writing. It is set back to the target on success and on failure alike, before the
    // rename.
    m_strFileName = temporaryPath;
    int status = openDicomFile(0);
    if (status == 0) {
        writeHeader();
        writeMetaInfo();
        writeOverlayInfoElements(true);
        status = writePixelInfo();
        if (status == 0 && !store(reinterpret_cast<const char*>(pRgb), m_nTotalPixelSize))
            status = HXS_WRITE_FAILED;
        // The close comes before the commit, so that a close error still prevents the rename.
        const int closed = closeDicomFile(true);
        if (status == 0)
            status = closed;
    } else {
        postLogEntry(strOpenError.arg(target), hxdataset::kLogError);
    }
    m_strFileName = target;
    // The new file has the mode of the one it replaces (0644 when there was none).
    if (status == 0 && !temporary.commit())
        status = HXS_WRITE_FAILED;
    if (status != 0)
        temporary.discard();
    return ESTATUS(status);
}

void CDicomExporter::writeOverlayInfoElements(bool bWithSize)
{
    writeDataElements(0x0028, 0x0000, "UL", 4, 84, 4);
    writeDataElements(0x0028, 0x0002, "US", 2, 3, 2);
    writeDataElements(0x0028, 0x0004, "CS", 4, 0, 3, "RGB");
    if (bWithSize) {
        writeDataElements(0x0028, 0x0008, "IS", 1, 0, 3, "1");
        writeDataElements(0x0028, 0x0010, "US", 2, m_nRows, 2);
        writeDataElements(0x0028, 0x0011, "US", 2, m_nColumns, 2);
    }
    // Unsigned 8-bit samples with the highest bit at index 7 match the packed bytes that
    // writeRgbFile() stores.
    writeDataElements(0x0028, 0x0100, "US", 2, 8, 2);
    writeDataElements(0x0028, 0x0101, "US", 2, 8, 2);
    writeDataElements(0x0028, 0x0102, "US", 2, 7, 2);
    writeDataElements(0x0028, 0x0103, "US", 2, 0, 2);
}

void CDicomExporter::writeOverlayInfo()
{
    writeOverlayInfoElements(false);
}

ESTATUS CDicomExporter::writeDicomGraphics(QImage& oImage)
{
    if (oImage.isNull())
        return HXS_INVALID_IMAGE;
    // The loop reads QRgb values, which takes 32 bits per pixel, so other depths are converted
    // first. Should the conversion yield a null image, the size is 0 x 0 and writeRgbFile()
    // refuses it.
    const QImage image = oImage.depth() == 32 ? oImage : oImage.convertToFormat(QImage::Format_RGB32);
    const int rows = image.height();
    const int columns = image.width();
    std::vector<unsigned char> rgb(size_t(rows) * size_t(columns) * 3);
    unsigned char* out = rgb.data();
    for (int y = 0; y < rows; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < columns; ++x) {
            *out++ = static_cast<unsigned char>(qRed(line[x]));
            *out++ = static_cast<unsigned char>(qGreen(line[x]));
            *out++ = static_cast<unsigned char>(qBlue(line[x]));
        }
    }
    return writeRgbFile(rgb.data(), rows, columns, QStringLiteral("Unable to access(write data) DICOM file: %1"));
}

ESTATUS CDicomExporter::writeDicomOverlay(CHXSDataset* pDataset)
{
    if (!pDataset || !pDataset->getImageList())
        return HXS_INVALID_POINTER;
    CHXSImageList* list = pDataset->getImageList();
    CHXSImageDetails* photo = list->getImage(HXS_IMAGE_PHOTOGRAPHIC);
    CHXSImageDetails* xray = list->getImage(HXS_IMAGE_XRAY);
    CHXSImageDetails* lumin = list->getImage(HXS_IMAGE_LUMINESCENT);
    // A background (photograph, else X-ray image) and the luminescent image are needed.
    if ((!photo && !xray) || !lumin)
        return HXS_INVALID_IMAGE;

    // A photograph record without an image falls back to the X-ray image; the kind passed to
    // setBackground() repeats the same test so that the two agree.
    CILImage* background = photo && photo->getImage() ? photo->getImage() : (xray ? xray->getImage() : nullptr);
    if (!background || !background->hasData())
        return HXS_INVALID_IMAGE;
    CHXSOverlayImage overlayImage;
    overlayImage.setBackground(background, photo && photo->getImage() ? HXS_IMAGE_PHOTOGRAPHIC : HXS_IMAGE_XRAY);

    // The colour table and the flat-field correction change the dataset itself and are not undone
    // here. They come before getCoreImage() so that the foreground is fetched after the change.
    pDataset->setColorTable(HXS_CLUT_RAINBOW);
    if (pDataset->getUnit() == HXS_UNIT_RADIANCE && !pDataset->isLuminFlatFieldCorrected())
        pDataset->doFlatFieldCorrection(true);

    CILImage* foreground = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    if (!foreground || !overlayImage.setForeground(foreground, HXS_IMAGE_LUMINESCENT))
        return HXS_INVALID_IMAGE;
    // The background must be drawn in RGB for the overlay.
    if (background->getGLFormat() != HX_GL_RGB)
        background->setGLFormat(HX_GL_RGB);
    overlayImage.overlay(1);
    const unsigned char* pixels = overlayImage.getPixelsForGL(0);
    const int rows = int(background->getHeight());
    const int columns = int(background->getWidth());
    if (!pixels)
        return HXS_INVALID_IMAGE;
    // The buffer holds the rows from the bottom up; the file starts with the top row.
    std::vector<unsigned char> rgb(size_t(rows) * size_t(columns) * 3);
    const size_t rowBytes = size_t(columns) * 3;
    // With 3 rows, output row 0 comes from source row 2, row 1 from row 1 and row 2 from row 0.
    for (int r = 0; r < rows; ++r)
        std::memcpy(rgb.data() + size_t(r) * rowBytes, pixels + size_t(rows - 1 - r) * rowBytes, rowBytes);
    return writeRgbFile(rgb.data(), rows, columns, QStringLiteral("Unable to access(write overlay) DICOM file: %1"));
}
