/*
 * Builds explicit little-endian DICOM elements in byte arrays and appends them to a working file
 * that takes the target's place only at the end. A run starts in initDicomFile, which opens the
 * working file and writes preamble, meta information and, for a kinetic series, the image
 * description with placeholder lengths. Frames then follow through addFrameToDICOM, and
 * closeDicomFile patches the placeholders through finalizeKineticData before finishWorkingFile
 * renames or removes the working file. The steps share the open QFile, the recorded positions of
 * the three patchable fields, the frame count and size, and a write-error flag that blocks the
 * rename. The order of calls matters because elements are written at the current file position,
 * without sorting.
 */
#include "writer/CDicomWriter.h"

#include "common/DicomConstants.h"
#include "common/DicomParser_p.h"
#include "common/DicomStatus.h"
#include "reader/CDicomReader.h"

#include "hximage/CILImage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace hxdicom;

namespace {

const char kSecondaryCaptureSopClass[] = "1.2.840.10008.5.1.4.1.1.7";
const char kExplicitLittleEndian[] = "1.2.840.10008.1.2.1";

// Width of the frame count of a kinetic file: wide enough for any count, fixed so that it can be
// patched in place.
constexpr int kFrameCountWidth = 10;

// Largest pixel length a DICOM value length can hold, leaving room for the group length, which
// counts the pixel data header too.
constexpr qint64 kMaxPixelLength = qint64(0xFFFFFFFEu) - 12;

// Texts written by writeDataElements are element values held in memory; larger values go through
// store.
constexpr qint64 kMaxTextLength = 64 * 1024 * 1024;

// Takes the low `size` bytes of the value, lowest first, whatever the byte order of the host:
// 0x0028 in 2 bytes becomes 28 00. Higher bytes are dropped silently, so callers check the range
// beforehand; `size` must not exceed 4, the width of the value.
void appendLE(QByteArray& out, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The tag, value representation and value length of one explicit little-endian element.
void appendElementHeader(QByteArray& out, quint16 group, quint16 element, const char* vr, quint32 length)
{
    appendLE(out, group, 2);
    appendLE(out, element, 2);
    out.append(vr, 2);
    // Long forms carry two reserved zero bytes and a 4-byte length, 12 header bytes in all; the
    // others have a 2-byte length and 8 header bytes. The fixed offsets used for patching rest on
    // these two sizes. In the short form a length above 0xFFFF would be cut, so it has to be
    // excluded before this call.
    if (hxdicom_p::hasLongLength(vr)) {
        appendLE(out, 0, 2);
        appendLE(out, length, 4);
    } else {
        appendLE(out, length, 2);
    }
}

// One explicit little-endian element with its value padded to even length.
void appendElement(QByteArray& out, quint16 group, quint16 element, const char* vr, QByteArray value)
{
    // Padding comes before the header is built so that the written length includes the pad byte.
    // The 19 characters of the explicit little-endian UID get a zero byte and length 20, while the
    // text "1" becomes "1" and a blank with length 2. An empty value stays empty.
    if (value.size() % 2)
        value.append(std::strcmp(vr, "UI") == 0 || std::strcmp(vr, "OB") == 0 ? '\0' : ' ');
    appendElementHeader(out, group, element, vr, quint32(value.size()));
    out.append(value);
}

QByteArray uint16Value(quint16 v)
{
    QByteArray out;
    appendLE(out, v, 2);
    return out;
}

QByteArray uint32Value(quint32 v)
{
    QByteArray out;
    appendLE(out, v, 4);
    return out;
}

} // namespace

CDicomWriter::CDicomWriter() = default;

// Only stores the settings; no file is touched before an open or init call. A size outside
// 1..65535 is ignored and leaves the member at 0, which initDicomFile refuses for a kinetic file
// unless it is given a size itself.
CDicomWriter::CDicomWriter(const QString& fileName, bool kinetic, int width, int height)
    : m_strFileName(fileName), m_bKinetic(kinetic)
{
    if (width > 0 && width <= 0xFFFF)
        m_nColumns = static_cast<unsigned short>(width);
    if (height > 0 && height <= 0xFFFF)
        m_nRows = static_cast<unsigned short>(height);
}

// Discards instead of committing: without an earlier closeDicomFile the working file is removed
// and pending kinetic placeholders are not patched. The file is closed before it is removed by
// name.
CDicomWriter::~CDicomWriter()
{
    if (m_pFile && m_pFile->isOpen())
        m_pFile->close();
    finishWorkingFile(false);
    delete m_pFile;
}

bool CDicomWriter::openWorkingFile(bool copyTarget)
{
    const QFileInfo target(m_strFileName);
    // The temporary file sits in the target's own directory so that the later rename stays within
    // one file system and needs no copying.
    QTemporaryFile temporary(target.dir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
    // QTemporaryFile serves only to reserve a unique name. With auto-removal left on, its
    // destructor would delete the file at the end of this function, while m_pFile is still using
    // it.
    temporary.setAutoRemove(false);
    if (!temporary.open())
        return false;
    m_strWorkingFile = temporary.fileName();
    temporary.close();
    if (!m_pFile)
        m_pFile = new QFile;
    // QFile accepts a new name only while it is closed; openDicomFile closes it before coming
    // here.
    m_pFile->setFileName(m_strWorkingFile);
    if (!m_pFile->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        finishWorkingFile(false);
        return false;
    }
    if (copyTarget) {
        QFile source(m_strFileName);
        bool copied = source.open(QIODevice::ReadOnly);
        QByteArray block(1 << 20, '\0');
        // Copies in blocks of 1 MiB, so the target's size does not matter for memory. A read of 0
        // bytes is the normal end and also makes an empty target a successful copy; a negative
        // result is a read error, and a short write ends the loop as failed.
        while (copied) {
            const qint64 n = source.read(block.data(), block.size());
            if (n <= 0) {
                copied = n == 0;
                break;
            }
            copied = m_pFile->write(block.constData(), n) == n;
        }
        if (!copied) {
            m_pFile->close();
            finishWorkingFile(false);
            return false;
        }
    }
    return true;
}

// Ends the life of the working file, which callers close first. With no working file pending it
// returns true and does nothing, so repeated calls do no harm. A discard also returns true; false
// means solely that a requested commit failed, in which case the working file has been removed as
// well.
bool CDicomWriter::finishWorkingFile(bool commit)
{
    if (m_strWorkingFile.isEmpty())
        return true;
    const QString working = m_strWorkingFile;
    // Forgetting the name first makes sure that a later call, such as the one in the destructor,
    // cannot act on the same path again.
    m_strWorkingFile.clear();
    if (commit) {
        // QTemporaryFile creates its file for the owner alone, and the rename would carry that
        // over to the target. Permissions of a target being replaced are not taken over.
        QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ReadOther);
        // On POSIX systems std::rename replaces an existing target in one step, whereas
        // QFile::rename refuses when the target exists.
        if (std::rename(QFile::encodeName(working).constData(), QFile::encodeName(m_strFileName).constData()) == 0)
            return true;
    }
    QFile::remove(working);
    return !commit;
}

bool CDicomWriter::isOpen() const
{
    return m_pFile && m_pFile->isOpen();
}

// Writes at the current file position, which is the end as long as every seek elsewhere returns
// there. A closed file gives false without setting the error flag, since nothing was lost from a
// file.
bool CDicomWriter::writeBytes(const QByteArray& bytes)
{
    if (!isOpen())
        return false;
    if (m_pFile->write(bytes) != bytes.size()) {
        m_bWriteError = true;
        return false;
    }
    return true;
}

int CDicomWriter::openDicomFile(int mode)
{
    if (mode != 0 && mode != 1)
        return DicomInvalidArgument;
    if (m_strFileName.isEmpty())
        return DicomFileNotFound;
    if (mode == 1 && isOpen()) {
        // The file this writer has open is continued.
        return m_pFile->seek(m_pFile->size()) ? DicomOk : DicomOpenFailed;
    }
    if (isOpen())
        m_pFile->close();
    // Drops a working file left from before, so mode 0 on a file still open throws away what was
    // written to it.
    finishWorkingFile(false);
    if (mode == 0) {
        // The flag is reset for a new file only; when appending, an earlier write failure still
        // makes the close fail.
        m_bWriteError = false;
        return openWorkingFile(false) ? DicomOk : DicomOpenFailed;
    }
    // Appending never creates a file: records alone would not make a DICOM file.
    if (!QFileInfo::exists(m_strFileName))
        return DicomFileNotFound;
    // A copy, read-write rather than append mode, so the kinetic placeholders can still be patched.
    if (!openWorkingFile(true))
        return DicomOpenFailed;
    if (!m_pFile->seek(m_pFile->size())) {
        m_pFile->close();
        finishWorkingFile(false);
        return DicomOpenFailed;
    }
    return DicomOk;
}

// Finalising comes first because it needs the open file; the rename comes last because it depends
// on every earlier result. `complete` governs finalising alone: with false the file is still put
// in place, and an unfinalised series keeps its placeholders.
int CDicomWriter::closeDicomFile(bool complete)
{
    int status = DicomOk;
    if (isOpen()) {
        // A position of -1 means that the image description was not written, so there is nothing
        // to patch.
        if (complete && m_bKinetic && !m_bKineticFinalized && m_nFrameCountValuePos >= 0)
            status = finalizeKineticData();
        if (!m_pFile->flush())
            m_bWriteError = true;
        m_pFile->close();
        // Buffered data may reach the disk only during flush or close, so the error state is read
        // again after closing.
        if (m_pFile->error() != QFileDevice::NoError)
            m_bWriteError = true;
    }
    if (status == DicomOk && m_bWriteError)
        status = DicomWriteFailed;
    if (!finishWorkingFile(status == DicomOk) && status == DicomOk)
        status = DicomWriteFailed;
    return status;
}

// Pixel format and size range are checked before a member changes, and the kinetic size before a
// file is opened. When a later step fails the file stays open, and closeDicomFile or the
// destructor has to end it.
int CDicomWriter::initDicomFile(const QString& fileName, bool kinetic, int width, int height, int pixelRepresentation,
                                int bytesPerPixel)
{
    if (bytesPerPixel != 1 && bytesPerPixel != 2)
        return DicomInvalidArgument;
    if (pixelRepresentation != 0 && pixelRepresentation != 1)
        return DicomInvalidArgument;
    if (width < 0 || width > 0xFFFF || height < 0 || height > 0xFFFF)
        return DicomInvalidArgument;
    if (!fileName.isEmpty())
        m_strFileName = fileName;
    m_bKinetic = kinetic;
    m_bKineticFinalized = false;
    m_nBytesPerPixel = short(bytesPerPixel);
    // Bits follow from the bytes: 2 bytes give 16 allocated, 16 stored and high bit 15; 1 byte
    // gives 8, 8 and 7.
    m_nBitsAllocated = short(8 * bytesPerPixel);
    m_nBitsStored = m_nBitsAllocated;
    m_nHighBit = short(m_nBitsStored - 1);
    m_nPixelRepresentation = short(pixelRepresentation);
    m_nFrameCount = 0;
    m_nTotalPixelSize = 0;
    // Positions from an earlier file must not survive, or finalising could patch offsets that
    // belong to that file.
    m_nFrameCountValuePos = m_nPixelGroupLengthValuePos = m_nPixelLengthValuePos = -1;
    if (width > 0)
        m_nColumns = static_cast<unsigned short>(width);
    if (height > 0)
        m_nRows = static_cast<unsigned short>(height);
    if (kinetic && (m_nRows == 0 || m_nColumns == 0))
        return DicomInvalidArgument;

    int status = openDicomFile(0);
    if (status == DicomOk)
        status = writeHeader();
    if (status == DicomOk)
        status = writeMetaInfo();
    if (status == DicomOk && kinetic)
        status = writeKineticImageDescription();
    return status;
}

int CDicomWriter::writeHeader()
{
    if (!isOpen())
        return DicomInvalidState;
    QByteArray header(128, '\0');
    header.append("DICM", 4);
    return writeBytes(header) ? DicomOk : DicomWriteFailed;
}

int CDicomWriter::writeMetaInfo()
{
    if (!isOpen())
        return DicomInvalidState;
    // One UID serves both (0002,0003) and (0008,0018), which have to name the same instance; study
    // and series each get a new one.
    const QByteArray instanceUid = createUid();
    const QDateTime now = QDateTime::currentDateTime();

    QByteArray meta;
    // The explicit size is needed because the value begins with a zero byte, where a plain C
    // string would end.
    appendElement(meta, 0x0002, 0x0001, "OB", QByteArray("\0\1", 2));
    appendElement(meta, 0x0002, 0x0002, "UI", kSecondaryCaptureSopClass);
    appendElement(meta, 0x0002, 0x0003, "UI", instanceUid);
    appendElement(meta, 0x0002, 0x0010, "UI", kExplicitLittleEndian);
    appendElement(meta, 0x0002, 0x0012, "UI", kImplementationClassUid);
    appendElement(meta, 0x0002, 0x0013, "SH", kImplementationVersionName);
    QByteArray out;
    // The group length counts the bytes that follow its own element, so the rest of the group is
    // assembled first and appended after it.
    appendElement(out, 0x0002, 0x0000, "UL", uint32Value(quint32(meta.size())));
    out.append(meta);

    appendElement(out, 0x0008, 0x0008, "CS", "DERIVED\\SECONDARY");
    appendElement(out, 0x0008, 0x0016, "UI", kSecondaryCaptureSopClass);
    appendElement(out, 0x0008, 0x0018, "UI", instanceUid);
    appendElement(out, 0x0008, 0x0020, "DA", now.toString(QStringLiteral("yyyyMMdd")).toLatin1());
    appendElement(out, 0x0008, 0x0030, "TM", now.toString(QStringLiteral("HHmmss")).toLatin1());
    appendElement(out, 0x0008, 0x0060, "CS", "OT");
    appendElement(out, 0x0008, 0x0064, "CS", "WSD");
    // Unknown patient and study details are still written, as elements of length 0 that consist of
    // the header alone.
    appendElement(out, 0x0010, 0x0010, "PN", QByteArray());
    appendElement(out, 0x0010, 0x0020, "LO", QByteArray());
    appendElement(out, 0x0010, 0x0030, "DA", QByteArray());
    appendElement(out, 0x0010, 0x0040, "CS", QByteArray());
    appendElement(out, 0x0020, 0x000D, "UI", createUid());
    appendElement(out, 0x0020, 0x000E, "UI", createUid());
    appendElement(out, 0x0020, 0x0010, "SH", QByteArray());
    appendElement(out, 0x0020, 0x0011, "IS", "1");
    appendElement(out, 0x0020, 0x0013, "IS", "1");
    appendElement(out, 0x0020, 0x0020, "CS", QByteArray());
    return writeBytes(out) ? DicomOk : DicomWriteFailed;
}

// `kind` is both the selector and, for integers, the byte count: kind 2 needs length 2 and writes
// the low two bytes of `value`. All checks precede the first write, so a refused request leaves
// the file as it was. Unlike appendElement this pads nothing to even length; an odd `length` is
// written as given, so keeping it even is up to the caller.
int CDicomWriter::writeDataElements(quint16 group, quint16 element, const char* vr, quint32 length, qint64 value,
                                    int kind, const char* text)
{
    if (!isOpen())
        return DicomInvalidState;
    if (!vr || vr[0] < 'A' || vr[0] > 'Z' || vr[1] < 'A' || vr[1] > 'Z')
        return DicomInvalidArgument;
    if (!hxdicom_p::hasLongLength(vr) && length > 0xFFFF)
        return DicomInvalidArgument;
    if ((kind == 1 || kind == 2 || kind == 4) && length != quint32(kind))
        return DicomInvalidArgument;
    if (kind != 1 && kind != 2 && kind != 3 && kind != 4)
        return DicomInvalidArgument;
    if (kind == 3 && qint64(length) > kMaxTextLength)
        return DicomInvalidArgument;

    QByteArray out;
    appendElementHeader(out, group, element, vr, length);
    // With length 8 and the text "ABC", three characters and five zero bytes are written; a null
    // text gives zero bytes only. The bounded length search means that a text filling all `length`
    // bytes needs no terminator.
    if (kind == 3) {
        // The first `length` bytes of the text; zero bytes where the text ends earlier.
        const size_t available = text ? strnlen(text, length) : 0;
        out.append(text, int(available));
        out.append(int(length - available), '\0');
    } else {
        appendLE(out, quint32(value), kind);
    }
    return writeBytes(out) ? DicomOk : DicomWriteFailed;
}

// Keeps the low bytes of the value, so -1 in 2 bytes is written as FF FF.
bool CDicomWriter::store(qint64 value, int size)
{
    if (size != 2 && size != 4)
        return false;
    QByteArray out;
    appendLE(out, quint32(value), size);
    return writeBytes(out);
}

// Passes the caller's buffer straight to the file without an intermediate copy, which suits whole
// frames. Size 0 is accepted even with a null pointer.
bool CDicomWriter::store(const char* bytes, qint64 size)
{
    if (!isOpen() || size < 0 || (size > 0 && !bytes))
        return false;
    if (m_pFile->write(bytes, size) != size) {
        m_bWriteError = true;
        return false;
    }
    return true;
}

int CDicomWriter::writePixelInfo()
{
    if (!isOpen())
        return DicomInvalidState;
    if (m_nTotalPixelSize < 0 || m_nTotalPixelSize > kMaxPixelLength)
        return DicomNotSupported;
    const qint64 start = m_pFile->pos();
    QByteArray out;
    // The 12 added bytes are the header of the OW element: tag 4, representation 2, reserved 2,
    // length 4. One 512 x 512 frame of 16 bits has 524288 pixel bytes and a group length of
    // 524300.
    appendElement(out, 0x7FE0, 0x0000, "UL", uint32Value(quint32(m_nTotalPixelSize + 12)));
    appendElementHeader(out, 0x7FE0, 0x0010, "OW", quint32(m_nTotalPixelSize));
    if (!writeBytes(out))
        return DicomWriteFailed;
    // The group length value follows its 8-byte header; the next element starts 12 bytes after
    // `start`, and its length field lies 8 bytes into it. With `start` at 1000 the positions are
    // 1008 and 1020. They are recorded only after the write succeeded.
    m_nPixelGroupLengthValuePos = start + 8;
    m_nPixelLengthValuePos = start + 12 + 8;
    return DicomOk;
}

int CDicomWriter::writePadding()
{
    if (!isOpen())
        return DicomInvalidState;
    QByteArray out;
    appendLE(out, 0xFFFC, 2);
    appendLE(out, 0xFFFC, 2);
    return writeBytes(out) ? DicomOk : DicomWriteFailed;
}

QByteArray CDicomWriter::getPixelSpacingText() const
{
    // Six decimals per value: 0.5 and 0.25 give "0.500000\0.250000", 17 characters, padded to 18.
    QByteArray text = QString::asprintf("%f\\%f", m_dPixelSpacing[0], m_dPixelSpacing[1]).toLatin1();
    if (text.size() % 2)
        text.append(' ');
    return text;
}

void CDicomWriter::setPixelSpacing(double rowSpacing, double columnSpacing)
{
    m_dPixelSpacing[0] = rowSpacing;
    m_dPixelSpacing[1] = columnSpacing;
}

int CDicomWriter::writeKineticImageDescription()
{
    m_nFrameSize = qint64(m_nRows) * m_nColumns * m_nBytesPerPixel;
    QByteArray group;
    appendElement(group, 0x0028, 0x0002, "US", uint16Value(1));
    appendElement(group, 0x0028, 0x0004, "CS", "MONOCHROME2");
    // Offset of the frame count element within the group, here 30: 10 bytes for the samples
    // element and 20 for the photometric one. It is taken from the buffer, so elements added
    // before it shift it automatically.
    const int frameCountStart = group.size();
    appendElement(group, 0x0028, 0x0008, "IS", QByteArray::number(0).leftJustified(kFrameCountWidth, ' '));
    appendElement(group, 0x0028, 0x0010, "US", uint16Value(m_nRows));
    appendElement(group, 0x0028, 0x0011, "US", uint16Value(m_nColumns));
    appendElement(group, 0x0028, 0x0030, "DS", getPixelSpacingText());
    appendElement(group, 0x0028, 0x0100, "US", uint16Value(quint16(m_nBitsAllocated)));
    appendElement(group, 0x0028, 0x0101, "US", uint16Value(quint16(m_nBitsStored)));
    appendElement(group, 0x0028, 0x0102, "US", uint16Value(quint16(m_nHighBit)));
    appendElement(group, 0x0028, 0x0103, "US", uint16Value(quint16(m_nPixelRepresentation)));
    QByteArray out;
    appendElement(out, 0x0028, 0x0000, "UL", uint32Value(quint32(group.size())));
    // Has to be computed before writing, while the file position still marks the start of the
    // group length element in `out`.
    const qint64 groupStart = m_pFile->pos() + out.size();
    out.append(group);
    if (!writeBytes(out))
        return DicomWriteFailed;
    // The 8 bytes skip the tag, representation and 2-byte length, so the position points at the
    // first digit.
    m_nFrameCountValuePos = groupStart + frameCountStart + 8;
    // The pixel header starts out describing no pixels, with length 0 and group length 12, until
    // finalizeKineticData fills in the real values.
    m_nTotalPixelSize = 0;
    return writePixelInfo();
}

int CDicomWriter::addFrameToDICOM(const unsigned short* pixels, int width, int height)
{
    if (!isOpen() || m_bKineticFinalized || m_nRows == 0 || m_nColumns == 0)
        return DicomInvalidState;
    if (!pixels || width <= 0 || height <= 0 || width > m_nColumns || height > m_nRows)
        return DicomInvalidArgument;
    if (m_nBytesPerPixel != 2)
        return DicomNotSupported;
    const qint64 frameSize = qint64(m_nRows) * m_nColumns * 2;
    // Tested before anything is written, so a refused frame leaves the series intact. Frames of
    // 512 x 512 pixels fit 8191 times; one more would reach 2^32 bytes.
    if ((m_nFrameCount + 1) * frameSize > kMaxPixelLength)
        return DicomNotSupported;

    std::vector<char> frame(size_t(frameSize), '\0');
    char* dst = frame.data();
    for (int r = 0; r < height; ++r) {
        // Source rows are `width` values apart, frame rows m_nColumns pixels. For an image 3 wide
        // in a frame 4 wide, row 1 is read from value 3 and written at byte 8, leaving the fourth
        // pixel zero.
        const unsigned short* row = pixels + qint64(r) * width;
        char* out = dst + qint64(r) * m_nColumns * 2;
        for (int c = 0; c < width; ++c) {
            out[2 * c] = char(row[c] & 0xFF);
            out[2 * c + 1] = char(row[c] >> 8);
        }
    }
    if (!m_pFile->seek(m_pFile->size()) || !store(frame.data(), frameSize))
        return DicomWriteFailed;
    m_nFrameSize = frameSize;
    // Counted only once the whole frame is stored, so finalising does not announce a frame that
    // failed.
    ++m_nFrameCount;
    m_nTotalPixelSize = m_nFrameCount * frameSize;
    return DicomOk;
}

int CDicomWriter::addFrameToDICOM(const CILImage* frame)
{
    if (!frame || !frame->hasData())
        return DicomInvalidArgument;
    const long width = frame->getWidth();
    const long height = frame->getHeight();
    // Beyond fitting the frame, this bounds both sizes to 65535, so the conversions from long to
    // int below lose nothing.
    if (width <= 0 || height <= 0 || width > m_nColumns || height > m_nRows)
        return DicomInvalidArgument;
    const size_t count = size_t(width) * size_t(height);
    switch (frame->getDataType()) {
    case HXS_DT_UINT16:
        return addFrameToDICOM(static_cast<const unsigned short*>(frame->get_data()), int(width), int(height));
    case HXS_DT_UINT8: {
        const auto* bytes = static_cast<const unsigned char*>(frame->get_data());
        // Widens each byte without scaling: 200 stays 200.
        std::vector<unsigned short> words(bytes, bytes + count);
        return addFrameToDICOM(words.data(), int(width), int(height));
    }
    default: {
        // The type change is made on a separate image object because the caller's is const.
        CILImage converted(*frame);
        if (!converted.ChangeType(HXS_DT_UINT16))
            return DicomInvalidArgument;
        return addFrameToDICOM(static_cast<const unsigned short*>(converted.get_data()), int(width), int(height));
    }
    }
}

// Can run on an open file or after closing; in the second case it reopens the target as a working
// copy, in which the recorded positions still hold if the target was not changed meanwhile.
int CDicomWriter::finalizeKineticData()
{
    if (!m_bKinetic)
        return DicomOk;
    if (m_nFrameCountValuePos < 0 || m_nPixelLengthValuePos < 0 || m_nPixelGroupLengthValuePos < 0)
        return DicomInvalidState;
    const bool wasOpen = isOpen();
    if (!wasOpen) {
        const int status = openDicomFile(1);
        if (status != DicomOk)
            return status;
    }
    // The placeholders are patched only where the elements were written.
    const bool inPlace = m_pFile->size() >= m_nPixelLengthValuePos + 4;
    // Each patched field lies 8 bytes after the tag of its element.
    auto tagAt = [this](qint64 fieldPos, quint16 group, quint16 element) {
        return CDicomReader::isTagAt(m_pFile, fieldPos - 8, group, element);
    };
    int status = DicomOk;
    if (!inPlace || !tagAt(m_nFrameCountValuePos, 0x0028, 0x0008) ||
        !tagAt(m_nPixelGroupLengthValuePos, 0x7FE0, 0x0000) || !tagAt(m_nPixelLengthValuePos, 0x7FE0, 0x0010)) {
        status = DicomCorruptFile;
    } else {
        // Three frames of 524288 bytes give a pixel length of 1572864, a group length of 1572876
        // and the count "3" followed by nine blanks. Each new value has exactly the width of its
        // placeholder, so no following byte moves.
        m_nTotalPixelSize = m_nFrameCount * m_nFrameSize;
        const QByteArray count = QByteArray::number(m_nFrameCount).leftJustified(kFrameCountWidth, ' ');
        QByteArray groupLength, pixelLength;
        appendLE(groupLength, quint32(m_nTotalPixelSize + 12), 4);
        appendLE(pixelLength, quint32(m_nTotalPixelSize), 4);
        const bool written = m_pFile->seek(m_nFrameCountValuePos) && m_pFile->write(count) == count.size() &&
                             m_pFile->seek(m_nPixelGroupLengthValuePos) && m_pFile->write(groupLength) == 4 &&
                             m_pFile->seek(m_nPixelLengthValuePos) && m_pFile->write(pixelLength) == 4;
        if (!written) {
            m_bWriteError = true;
            status = DicomWriteFailed;
        } else {
            // From here on addFrameToDICOM refuses further frames, which the patched count and
            // lengths would not cover.
            m_bKineticFinalized = true;
        }
    }
    // Returns to the end so that elements written next, such as the padding, do not overwrite the
    // data after the patched fields.
    m_pFile->seek(m_pFile->size());
    // A file that was already open stays open and is ended by closeDicomFile; one opened here is
    // closed here.
    if (!wasOpen) {
        if (!m_pFile->flush())
            m_bWriteError = true;
        m_pFile->close();
        if (!finishWorkingFile(status == DicomOk && !m_bWriteError) && status == DicomOk)
            status = DicomWriteFailed;
    }
    return status;
}
