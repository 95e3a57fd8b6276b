/*
 * Writes DICOM test files along two separate paths and reads one of the two kinds back.
 * FixtureExporter::writeDataset() puts out a multi-image file in three passes, header, pixel
 * frames, then records, closing and reopening the file in between. RecordsView::load() locates the
 * records of such a file, readOwnImage() takes a single image out of it, and rewriteRecords()
 * replaces the records in place at the position load() found. The last two work from offsets held
 * by the reader, so the reader must have loaded the file first. writeDcmtkImage() shares none of
 * this and builds its file through DCMTK alone.
 */
#include "dcmtk/config/osconfig.h"

#include "DicomFixtures.h"

#include "hxdicom/common/DicomTagNames.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcrleerg.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/oflog/oflog.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

namespace fixtures {

namespace {

// Indexed by kind. writeDataset() writes the label into the image's group and readOwnImage()
// compares against it, so the order here has to agree with the kind numbers the tests use.
const char* const kLabels[13] = {"photographic image", "luminescent image", "readbias image",
                                 "readsigma image", "darkcharge image", "readbiasonly image",
                                 "reference image", "structure image", "fluorescent bkg image",
                                 "fluorescent reference image", "luminescent A image",
                                 "luminescent B image", "x-ray image"};

} // namespace

// The kind indexes the table directly and must lie in 0 to 12.
QByteArray kindLabel(int kind)
{
    return kLabels[kind];
}

// The decimal digits of twice the kind are read again as hexadecimal, so the group number looks
// decimal: kind 4 gives 0x6008, kind 5 gives "10" and so 0x6010, kind 12 gives "24" and so 0x6024.
// Plain addition of 2 * kind would go wrong from kind 5 on.
quint16 kindGroup(int kind)
{
    return quint16(0x6000 + QString::number(2 * kind).toUShort(nullptr, 16));
}

// Fills the image with a pattern that depends on kind, row and column, so a mixed-up image or a
// shifted row shows in a comparison. Kind 2 at row 1, column 2 holds 1 + 2000 + 7 + 6 = 2014. The
// leading 1 keeps the first pixel of kind 0 apart from the zeros that fill up a frame. Larger sums
// wrap at 16 bits.
Image Image::make(int kind, int width, int height)
{
    Image image;
    image.kind = kind;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height));
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c)
            image.pixels[size_t(r) * size_t(width) + size_t(c)] = quint16(1 + kind * 1000 + r * 7 + c * 3);
    }
    return image;
}

// Returns 0 on success, the status of the first step that fails, or 7 when a direct store() fails.
// A failure ends the work at once and leaves behind what has been written so far.
int FixtureExporter::writeDataset(const QList<Image>& images, const QByteArray& clickInfo,
                                  const QByteArray& analyzed, bool capitalLabels)
{
    int status = initDicomFile(QString(), false, 0, 0, 0, 2);
    if (status)
        return status;
    // Cleared so that the maxima taken over the images below start from nothing.
    m_nRows = m_nColumns = 0;
    const QByteArray spacing = getPixelSpacingText();
    if ((status = writeDataElements(0x0028, 0x0000, "UL", 4, spacing.size() + 102, 4)))
        return status;

    // Header order: photograph, X-ray, then luminescent to luminescent B.
    QList<Image> headerOrder;
    // The outer loop fixes the order of kinds, and images of the same kind keep their list order.
    // The frames further down follow the list instead, so an image's place in the header does not
    // tell its frame number; readOwnImage() therefore takes kind and frame separately.
    for (int kind : {0, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
        for (const Image& image : images) {
            if (image.kind == kind)
                headerOrder.append(image);
        }
    }
    for (const Image& image : headerOrder) {
        const quint16 group = kindGroup(image.kind);
        QByteArray label = kindLabel(image.kind);
        if (capitalLabels)
            label = label.toUpper();
        if ((status = writeDataElements(group, 0x1500, "LO", quint32(label.size() + 1), 0, 3, label.constData())) ||
            (status = writeDataElements(group, 0x0010, "US", 2, image.height, 2)) ||
            (status = writeDataElements(group, 0x0011, "US", 2, image.width, 2)))
            return status;
        // Frames share one size, large enough for the tallest and the widest image. An image 4
        // wide and 6 high together with one 8 wide and 3 high gives 6 rows and 8 columns.
        m_nRows = std::max<unsigned short>(m_nRows, static_cast<unsigned short>(image.height));
        m_nColumns = std::max<unsigned short>(m_nColumns, static_cast<unsigned short>(image.width));
    }
    const int frames = images.size();
    // The frame loop below stores two bytes per pixel, so m_nBytesPerPixel must be 2 here for its
    // index to stay inside the frame buffer. The 64-bit cast comes first to keep the product from
    // overflowing.
    m_nFrameSize = qint64(m_nRows) * m_nColumns * m_nBytesPerPixel;
    m_nTotalPixelSize = m_nFrameSize * frames;
    m_nFrameCount = frames;
    // Two digits with a leading zero, as 3 becomes "03", to fill the declared length of 2. This
    // holds for up to 99 frames.
    const QByteArray count = QByteArray::number(frames / 10) + QByteArray::number(frames % 10);
    if ((status = writeDataElements(0x0028, 0x0002, "US", 2, 1, 2)) ||
        (status = writeDataElements(0x0028, 0x0004, "CS", 12, 0, 3, "MONOCHROME2")) ||
        (status = writeDataElements(0x0028, 0x0008, "IS", 2, 0, 3, count.constData())) ||
        (status = writeDataElements(0x0028, 0x0010, "US", 2, m_nRows, 2)) ||
        (status = writeDataElements(0x0028, 0x0011, "US", 2, m_nColumns, 2)) ||
        (status = writeDataElements(0x0028, 0x0030, "DS", quint32(spacing.size()), 0, 3, spacing.constData())) ||
        (status = writeDataElements(0x0028, 0x0100, "US", 2, m_nBitsAllocated, 2)) ||
        (status = writeDataElements(0x0028, 0x0101, "US", 2, m_nBitsStored, 2)) ||
        (status = writeDataElements(0x0028, 0x0102, "US", 2, m_nHighBit, 2)) ||
        (status = writeDataElements(0x0028, 0x0103, "US", 2, 0, 2)) || (status = writePixelInfo()) ||
        (status = closeDicomFile(false)))
        return status;

    // Frames, appended in list order, each image in the first rows and columns of its frame.
    if ((status = openDicomFile(1)))
        return status;
    for (const Image& image : images) {
        // Starts out as zeros, which remain wherever the image is smaller than the frame.
        QByteArray frame(int(m_nFrameSize), '\0');
        for (int r = 0; r < image.height; ++r) {
            for (int c = 0; c < image.width; ++c) {
                const unsigned short v = image.at(r, c);
                // Low byte first. The row step is the common column count, not the image's own
                // width: with 8 columns, row 1, column 2 starts at byte (8 + 2) * 2 = 20.
                frame[int((qint64(r) * m_nColumns + c) * 2)] = char(v & 0xFF);
                frame[int((qint64(r) * m_nColumns + c) * 2 + 1)] = char(v >> 8);
            }
        }
        if (!store(frame.constData(), frame.size()))
            return 7;
    }
    if ((status = closeDicomFile(false)))
        return status;

    // Records element.
    if ((status = openDicomFile(1)))
        return status;
    // The element header takes 12 bytes: tag, "UT", two zero bytes and a four-byte length. load()
    // counts on that size when it skips to the click information. The 12 added to the length
    // stands for the two four-byte delimiters and four more bytes, the same sum as the smallest
    // length in rewriteRecords().
    const bool ok = store(0x0040, 2) && store(0xA160, 2) && store("UT", 2) && store(0, 2) &&
                    store(clickInfo.size() + analyzed.size() + 12, 4) && store(clickInfo.constData(), clickInfo.size()) &&
                    store(0xFFFE, 2) && store(0xE0DD, 2) && store(analyzed.constData(), analyzed.size()) &&
                    store(0xFFFE, 2) && store(0xE0DD, 2);
    if (!ok)
        return 7;
    if ((status = writePadding()))
        return status;
    // The earlier closes pass false because more is still to be appended; this is the last one.
    return closeDicomFile(true);
}

// Loads the reader afresh, then finds the records element and the delimiter between its two texts.
// Returns 0, the reader's own status, 29 when the file is shorter than its frames need, or 71 when
// a tag is not found. After a failure the fields hold only what was set up to that point.
int RecordsView::load(CDicomReader& reader)
{
    const int status = reader.loadDicomInfo(reader.getFileName());
    if (status)
        return status;
    QFile* file = reader.getFile();
    fileSize = reader.getFileSize();
    // The pixel data offset points at the element's tag, and its 12-byte header is not added here.
    // With offset 1000 and two frames of 6 by 8, the end is 1192 while the pixels run from 1012 to
    // 1204, so the search begins 12 bytes before the records can.
    const qint64 end = reader.getPixelDataOffset() +
                       qint64(reader.getTotalFrames()) * reader.getRows() * reader.getColumns() * 2;
    if (fileSize < end)
        return 29;
    char scratch[500];
    file->seek(end);
    element = reader.getPosn(0x0040, 0xA160, scratch, sizeof scratch);
    if (element == 0)
        return 71;
    // Back to the element, so the delimiter is looked for from there. The first one found ends the
    // click information, which therefore must not contain a delimiter itself.
    file->seek(element);
    delimiter = reader.getPosn(0xFFFE, 0xE0DD, scratch, sizeof scratch);
    if (delimiter == 0)
        return 71;
    file->seek(element + 12);
    // With the element at 1204 and the delimiter at 1316, this reads 1316 - 1204 - 12 = 100 bytes.
    clickInfo = file->read(delimiter - element - 12);
    file->seek(delimiter + 4);
    // Runs to the end of the file, so it also holds the closing delimiter and any padding after
    // the text. A test should not expect it to equal the text that was written.
    analyzed = file->read(fileSize - delimiter - 4);
    return 0;
}

// Returns false when the header has no block with this kind's label; out is then untouched.
// Failures after that point leave out partly filled.
bool readOwnImage(CDicomReader& reader, int kind, int frame, Image& out)
{
    QFile* file = reader.getFile();
    const qint64 blockSize = reader.getPixelDataOffset() - reader.getHeaderOffset();
    if (!file || blockSize <= 0 || !file->seek(reader.getHeaderOffset()))
        return false;
    const QByteArray block = file->read(blockSize);
    const quint16 group = kindGroup(kind);
    // Case is ignored so that files written with capitalLabels match too.
    if (reader.getString(group, 0x1500, block.constData(), block.size())
            .compare(QString::fromLatin1(kindLabel(kind)), Qt::CaseInsensitive) != 0)
        return false;
    out = Image();
    out.kind = kind;
    out.height = reader.get2Bytes(group, 0x0010, block.constData(), block.size());
    out.width = reader.get2Bytes(group, 0x0011, block.constData(), block.size());
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    if (reader.readImageInfo() != 0)
        return false;
    // Skips the 12-byte pixel element header and then whole frames of the common size, whereas the
    // buffer holds just the image's own height times width. The seek comes after readImageInfo(),
    // so that call cannot disturb the position.
    const qint64 start = reader.getPixelDataOffset() + 12 + qint64(frame) * reader.getRows() * reader.getColumns() * 2;
    return file->seek(start) && reader.readImage(out.pixels.data(), out.height, out.width);
}

// Writes over the existing file through a second handle and leaves the pixels alone. Neither
// reader nor view is updated, so load the file again before relying on them. A failed assertion
// leaves only this function; the caller has to check for a fatal failure itself.
void rewriteRecords(const QString& path, CDicomReader& reader, const RecordsView& view, const QByteArray& clickInfo,
                    const QByteArray& analyzed)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pixelOffset = reader.getPixelDataOffset();
    // The tags are checked before the first write, so stale offsets stop the rewrite while the
    // file is still unchanged.
    ASSERT_TRUE(CDicomReader::isTagAt(&file, pixelOffset - 12, 0x7FE0, 0x0000));
    ASSERT_TRUE(CDicomReader::isTagAt(&file, pixelOffset, 0x7FE0, 0x0010));
    ASSERT_TRUE(CDicomReader::isTagAt(&file, view.element, 0x0040, 0xA160));
    const qint64 pixelBytes =
        qint64(reader.getRows()) * reader.getColumns() * reader.getBytesPerPixel() * reader.getTotalFrames();
    // The two headers written here take 12 bytes each and end exactly where the pixels begin.
    ASSERT_TRUE(file.seek(pixelOffset - 12));
    ASSERT_TRUE(CDicomReader::store(&file, 0x7FE0, 2) && CDicomReader::store(&file, 0x0000, 2) &&
                CDicomReader::store(&file, "UL", 2) && CDicomReader::store(&file, 4, 2) &&
                CDicomReader::store(&file, pixelBytes + 24, 4) && CDicomReader::store(&file, 0x7FE0, 2) &&
                CDicomReader::store(&file, 0x0010, 2) && CDicomReader::store(&file, "OW", 2) &&
                CDicomReader::store(&file, 0, 2) && CDicomReader::store(&file, pixelBytes, 4));
    // Opening for reading and writing does not truncate, so shorter texts are stretched over the
    // old element. With a file of 2000 bytes, the element at 1204 and texts of 100 and 200 bytes,
    // the length is 2000 - 1204 - 16 = 780, more than the 312 needed. Longer texts take the second
    // value and the file grows.
    const qint64 length = std::max<qint64>(view.fileSize - view.element - 16, clickInfo.size() + analyzed.size() + 12);
    // Fills the gap between the second text and the closing delimiter; the 8 is that delimiter and
    // the four bytes after it. In the example 780 - 8 - 304 = 468 blanks. The maximum above keeps
    // this from going below zero.
    const qint64 blanks = length - 8 - (clickInfo.size() + 4 + analyzed.size());
    ASSERT_TRUE(file.seek(view.element));
    ASSERT_TRUE(CDicomReader::store(&file, 0x0040, 2) && CDicomReader::store(&file, 0xA160, 2) &&
                CDicomReader::store(&file, "UT", 2) && CDicomReader::store(&file, 0, 2) &&
                CDicomReader::store(&file, length, 4) && CDicomReader::store(&file, clickInfo.constData(), clickInfo.size()) &&
                CDicomReader::store(&file, 0xFFFE, 2) && CDicomReader::store(&file, 0xE0DD, 2) &&
                CDicomReader::store(&file, analyzed.constData(), analyzed.size()) &&
                CDicomReader::store(&file, QByteArray(int(blanks), ' ').constData(), blanks) &&
                CDicomReader::store(&file, 0xFFFE, 2) && CDicomReader::store(&file, 0xE0DD, 2) &&
                CDicomReader::store(&file, 0xFFFC, 2) && CDicomReader::store(&file, 0xFFFC, 2));
}

void quietDcmtk()
{
    hxdicom::tagName(0x0008, 0x0060); // the layer's own set-up runs first and sets its level
    // Must stay after the call above, or the layer's set-up would later replace this level.
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
}

// Options can cancel each other: datasetOnly leaves rle and versionName without effect, and rle
// overrides encoding. Failures are fatal assertions, which return from this function but do not
// stop the caller.
void writeDcmtkImage(const QString& path, const DcmtkImage& image)
{
    DcmFileFormat file;
    DcmDataset* ds = file.getDataset();
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    // A new identifier is made on each call, so two files from the same image differ in their
    // bytes. Compare their values instead.
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_Modality, "CT");
    ds->putAndInsertString(DCM_PatientName, "Doe^Jane");
    ds->putAndInsertString(DCM_PatientBirthDate, "20200102");
    ds->putAndInsertString(DCM_StudyDate, "20240315");
    ds->putAndInsertString(DCM_Manufacturer, "Test Maker");
    ds->putAndInsertString(DCM_PatientPosition, "FFS");
    ds->putAndInsertString(DCM_PixelSpacing, "0.5\\0.25");
    ds->putAndInsertString(DCM_ImagePositionPatient, "1.5\\-2.25\\10.7");
    ds->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    ds->putAndInsertString(DCM_SliceLocation, "10.7");
    ds->putAndInsertString(DCM_SpacingBetweenSlices, "1.25");
    ds->putAndInsertString(DCM_SliceThickness, "0.75");
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertUint16(DCM_Rows, Uint16(image.rows));
    ds->putAndInsertUint16(DCM_Columns, Uint16(image.columns));
    ds->putAndInsertUint16(DCM_BitsAllocated, Uint16(image.bitsAllocated));
    ds->putAndInsertUint16(DCM_BitsStored, Uint16(image.bitsStored));
    ds->putAndInsertUint16(DCM_HighBit, Uint16(image.bitsStored - 1));
    ds->putAndInsertUint16(DCM_PixelRepresentation, Uint16(image.pixelRepresentation));
    if (image.sequence) {
        DcmItem* item = nullptr;
        // Item number -2 makes DCMTK append a new item, creating the sequence if needed. The item
        // belongs to the data set and must not be deleted here.
        ASSERT_TRUE(ds->findOrCreateSequenceItem(DCM_ReferencedImageSequence, item, -2).good());
        item->putAndInsertString(DCM_ReferencedSOPClassUID, UID_SecondaryCaptureImageStorage);
        DcmItem* inner = nullptr;
        ASSERT_TRUE(item->findOrCreateSequenceItem(DCM_PurposeOfReferenceCodeSequence, inner, -2).good());
        inner->putAndInsertString(DCM_CodeValue, "121311");
        inner->putAndInsertString(DCM_CodeMeaning, "Localizer");
        // Rows inside a sequence must not be taken for the image's rows.
        inner->putAndInsertUint16(DCM_Rows, 999);
    }
    // A single-frame file carries no frame count at all, so reading one also covers the absent
    // element.
    if (image.frames > 1)
        ds->putAndInsertString(DCM_NumberOfFrames, QByteArray::number(image.frames).constData());
    const size_t count = size_t(image.rows) * size_t(image.columns) * size_t(image.frames);
    ASSERT_EQ(image.values.size(), count);
    // Keeps the low byte of each value, 0x1234 becoming 0x34. Any other bit depth is written as
    // 16-bit words. DCMTK copies the array, so the local vector may go.
    if (image.bitsAllocated == 8) {
        std::vector<Uint8> bytes(count);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = Uint8(image.values[i]);
        ASSERT_TRUE(ds->putAndInsertUint8Array(DCM_PixelData, bytes.data(), static_cast<unsigned long>(count)).good());
    } else {
        std::vector<Uint16> words(image.values.begin(), image.values.end());
        ASSERT_TRUE(ds->putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(count)).good());
    }
    E_TransferSyntax xfer = image.encoding == Encoding::ImplicitLittle ? EXS_LittleEndianImplicit
                            : image.encoding == Encoding::ExplicitBig ? EXS_BigEndianExplicit
                                                                   : EXS_LittleEndianExplicit;
    // Saving the data set by itself leaves out the preamble and the meta information.
    if (image.datasetOnly) {
        ASSERT_TRUE(ds->saveFile(QFile::encodeName(path).constData(), xfer).good());
        return;
    }
    if (image.rle) {
        // chooseRepresentation() can only compress once the encoder is registered.
        DcmRLEEncoderRegistration::registerCodecs();
        xfer = EXS_RLELossless;
        ASSERT_TRUE(ds->chooseRepresentation(xfer, nullptr).good());
    }
    if (image.versionName.isEmpty()) {
        ASSERT_TRUE(file.saveFile(QFile::encodeName(path).constData(), xfer).good());
        return;
    }
    // DCMTK puts its own name into the meta information on save unless it is told not to touch it.
    ASSERT_TRUE(file.validateMetaInfo(xfer, EWM_fileformat).good());
    file.getMetaInfo()->putAndInsertString(DCM_ImplementationVersionName, image.versionName.constData());
    // The new name may differ in length from the one it replaces, so the group length is
    // recomputed after the insertion.
    file.getMetaInfo()->computeGroupLengthAndPadding(EGL_recalcGL, EPD_noChange, xfer, EET_ExplicitLength);
    ASSERT_TRUE(file.saveFile(QFile::encodeName(path).constData(), xfer, EET_ExplicitLength, EGL_recalcGL,
                              EPD_noChange, 0, 0, EWM_dontUpdateMeta)
                    .good());
}

} // namespace fixtures
