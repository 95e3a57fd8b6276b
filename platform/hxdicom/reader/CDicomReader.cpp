/*
 * Reads the header of a DICOM file straight from its bytes, without DCMTK, and hands out raw
 * uncompressed pixels. The usual path is openFile, then parseHeader (through loadDicomInfo,
 * isDicom(true) or readImageInfo), which walks the elements up to the pixel data and fills the
 * member fields. readImageInfo then leaves the shared file handle at the first pixel byte, and
 * readImage and getPosn work from that handle's current position, so the order of calls matters.
 * getString and get2Bytes search a header block held by the caller, using the element encoding
 * found by the last parse. The store, isTagAt and exportDataToFolder helpers write values, probe
 * tags and copy the source file.
 */
#include "dcmtk/config/osconfig.h"

#include "reader/CDicomReader.h"

#include "common/DicomParser_p.h"
#include "common/DicomStatus.h"
#include "reader/CDicomReaderDcmtk_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <limits>

using namespace hxdicom;
using namespace hxdicom_p;

namespace {

const char kImplicitLittleEndian[] = "1.2.840.10008.1.2";
const char kExplicitBigEndian[] = "1.2.840.10008.1.2.2";
const char kDeflatedLittleEndian[] = "1.2.840.10008.1.2.1.99";

// Values of header elements that the reader interprets are short; longer ones are not read.
constexpr quint32 kMaxInterpretedLength = 256;

// Adds the removal of leading spaces to what withoutPadding does, so " 12" becomes "12" and a
// value of spaces alone becomes empty.
QByteArray trimmedValue(const QByteArray& value)
{
    const QByteArray bytes = withoutPadding(value);
    int begin = 0;
    while (begin < bytes.size() && bytes.at(begin) == ' ')
        ++begin;
    return bytes.mid(begin);
}

bool isCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

// What the first bytes of a file say about it.
struct FileStart {
    bool hasPreamble = false; ///< "DICM" at offset 128
    bool plausible = false;   ///< no preamble, but a group-0008 element at offset 0
    bool explicitVr = true;   ///< for files without preamble: the first element's encoding
};

/// \a b holds the first \a n bytes of a file of \a size bytes.
FileStart inspectBytes(const char* b, qint64 n, qint64 size)
{
    FileStart result;
    // The preamble check needs all 132 bytes (128 plus the four letters); a shorter start falls
    // through to the check without preamble.
    if (n >= 132 && std::memcmp(b + 128, "DICM", 4) == 0) {
        result.hasPreamble = true;
        return result;
    }
    if (n >= 8 && readU16(b) == 0x0008) {
        // Bytes 4 and 5 tell the encodings apart: explicit elements hold two capital letters
        // there, implicit ones the start of a 32-bit length. "08 00 05 00 43 53" has "CS" and is
        // explicit; "08 00 05 00 0A 00 00 00" gives length 10, accepted as implicit if the file
        // has at least 18 bytes.
        if (isCapital(b[4]) && isCapital(b[5])) {
            result.plausible = true;
            result.explicitVr = true;
        } else if (qint64(readU32(b + 4)) <= size - 8) {
            result.plausible = true;
            result.explicitVr = false;
        }
    }
    return result;
}

// Moves the file position. A failed read gives -1 bytes, which fails both length checks in
// inspectBytes, so the file counts as not DICOM.
FileStart inspectStart(QFile& file)
{
    char b[132];
    const qint64 size = file.size();
    if (!file.seek(0))
        return FileStart();
    return inspectBytes(b, file.read(b, qMin<qint64>(size, sizeof b)), size);
}

// Keeps a cut-off file apart from a malformed one; any result other than Truncated is reported as
// corrupt, so call it only when the result is not Ok.
int statusOf(HeaderResult r)
{
    return r == HeaderResult::Truncated ? DicomEndOfBuffer : DicomCorruptFile;
}

// First of several decimal values separated by '\'.
bool parseFirstInteger(const QByteArray& text, qint64& out)
{
    // For "30\5" the first part gives 30. Empty text, "-1" and "2147483648" are refused, and out
    // then keeps its old value.
    const QByteArray first = trimmedValue(text.split('\\').value(0));
    bool ok = false;
    const qlonglong v = first.toLongLong(&ok);
    if (!ok || v < 0 || v > std::numeric_limits<qint32>::max())
        return false;
    out = v;
    return true;
}

} // namespace

// ---- Construction and file ---------------------------------------------------------------------

CDicomReader::CDicomReader() = default;

// The status of openFile is dropped here; a file that could not be opened shows up in the status
// of later calls.
CDicomReader::CDicomReader(const QString& fileName)
{
    openFile(fileName);
}

CDicomReader::~CDicomReader()
{
    closeFile();
    delete m_pFile;
}

// Forgets what was learnt about the file, including the DCMTK header, but keeps the file name and
// the file object. The values set here double as defaults: a pixel spacing that is absent or
// invalid stays 1.0 x 1.0.
void CDicomReader::resetFileState()
{
    m_nFileSize = 0;
    m_nHeaderOffset = 0;
    m_nPixelDataOffset = 0;
    m_nFirstPixelByte = 0;
    m_nPixelDataLength = 0;
    m_bEncapsulated = false;
    m_bExplicitVR = true;
    m_nRows = 0;
    m_nColumns = 0;
    m_nTotalFrames = 0;
    m_nBytesPerPixel = 0;
    m_nBitsAllocated = 0;
    m_nBitsStored = 0;
    m_nHighBit = 0;
    m_nPixelRepresentation = 0;
    m_nSamplesPerPixel = 0;
    m_nBitsPerPixel = 0;
    m_dPixelSpacing[0] = m_dPixelSpacing[1] = 1.0;
    m_strRawImplementationVersionName.clear();
    m_strRawPhotometric.clear();
    m_bInfoLoaded = false;
    m_nPixelOffset = 0;
    m_pDcmtk.reset();
}

void CDicomReader::closeFile()
{
    if (m_pFile && m_pFile->isOpen())
        m_pFile->close();
}

// Unlike openFile, keeps the parsed header fields, so reading can go on after closeFile. A file
// that is already open keeps its position; a newly opened one starts at 0.
int CDicomReader::reopenFile()
{
    if (!m_pFile || m_strFileName.isEmpty())
        return DicomFileNotFound;
    if (!m_pFile->isOpen() && !m_pFile->open(QIODevice::ReadOnly))
        return DicomOpenFailed;
    m_nFileSize = m_pFile->size();
    return DicomOk;
}

int CDicomReader::openFile(const QString& fileName)
{
    closeFile();
    resetFileState();
    // Stored before the checks, so after a failure the reader already refers to the new name and
    // ensureRawInfo will try that file again.
    m_strFileName = fileName;
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return DicomFileNotFound;
    if (!m_pFile)
        m_pFile = new QFile;
    m_pFile->setFileName(fileName);
    if (!m_pFile->open(QIODevice::ReadOnly))
        return DicomOpenFailed;
    m_nFileSize = m_pFile->size();
    return DicomOk;
}

int CDicomReader::initDicomImporter(const QString& fileName)
{
    return openFile(fileName);
}

bool CDicomReader::isDicom(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const FileStart start = inspectStart(file);
    return start.hasPreamble || start.plausible;
}

// Same test as isDicom(path) for bytes already read. The full file size is needed because an
// implicit first element is judged by whether its length fits in the file.
bool CDicomReader::isDicomStart(const QByteArray& start, qint64 fileSize)
{
    const FileStart result = inspectBytes(start.constData(), qMin<qint64>(start.size(), 132), fileSize);
    return result.hasPreamble || result.plausible;
}

// Tests the current file through a handle of its own, so the test leaves the position of m_pFile
// alone. With load set, the header must also parse.
bool CDicomReader::isDicom(bool load)
{
    QFile file(m_strFileName);
    if (m_strFileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const FileStart start = inspectStart(file);
    if (!start.hasPreamble && !start.plausible)
        return false;
    if (!load)
        return true;
    if (m_bInfoLoaded)
        return true;
    if (loadDicomInfo(m_strFileName) != DicomOk)
        return false;
    // Set after the parse because parseHeader clears it through resetFileState; setting it earlier
    // would be lost.
    m_bInfoLoaded = true;
    return true;
}

int CDicomReader::loadDicomInfo(const QString& path)
{
    const QString name = path.isEmpty() ? m_strFileName : path;
    // An open file of the same name is parsed again in place; another name or a closed file goes
    // through openFile, which also drops the DCMTK header.
    if (name != m_strFileName || !m_pFile || !m_pFile->isOpen()) {
        const int status = openFile(name);
        if (status != DicomOk)
            return status;
    }
    return parseHeader();
}

// ---- Raw parse ---------------------------------------------------------------------------------

int CDicomReader::parseHeader()
{
    // Everything from an earlier parse of this file is dropped; a DCMTK header of the same file stays.
    std::unique_ptr<DcmtkData> keepDcmtk = std::move(m_pDcmtk);
    resetFileState();
    m_pDcmtk = std::move(keepDcmtk);
    if (!m_pFile || !m_pFile->isOpen())
        return DicomOpenFailed;
    // resetFileState has just set the size to 0, and the element loop below runs while pos is less
    // than it.
    m_nFileSize = m_pFile->size();

    FileSource src(*m_pFile);
    const FileStart start = inspectStart(*m_pFile);
    if (!start.hasPreamble && !start.plausible)
        return DicomInvalidFileType;

    qint64 pos = 0;
    bool explicitVr = start.explicitVr;
    if (start.hasPreamble) {
        // Meta information: always explicit little endian, group 0002.
        pos = 132;
        QByteArray transferSyntax;
        for (;;) {
            // The group is looked at first: the data set after the meta information may be encoded
            // implicitly.
            char groupBytes[2];
            if (!src.readAt(pos, groupBytes, 2))
                return DicomEndOfBuffer;
            if (readU16(groupBytes) != 0x0002)
                break;
            ElementHeader h;
            const HeaderResult r = readElementHeader(src, pos, true, h);
            if (r != HeaderResult::Ok)
                return statusOf(r);
            // The next position is computed from the length, so a meta element without a defined
            // one cannot be stepped over.
            if (h.undefinedLength())
                return DicomCorruptFile;
            // The length limit is checked before the buffer is made, so a garbage length in the
            // file cannot cause a huge allocation. Longer values are skipped, not refused.
            if (h.length <= kMaxInterpretedLength && (h.element == 0x0010 || h.element == 0x0013)) {
                QByteArray value(int(h.length), '\0');
                if (!src.readAt(h.valueStart, value.data(), h.length))
                    return DicomReadFailed;
                if (h.element == 0x0010)
                    transferSyntax = trimmedValue(value);
                else
                    m_strRawImplementationVersionName = QString::fromLatin1(trimmedValue(value));
            }
            pos = h.valueStart + h.length;
        }
        // The elements are read as little endian directly from the file: big endian values would
        // be misread, and a deflated data set has no readable elements until it is inflated.
        if (transferSyntax == kExplicitBigEndian || transferSyntax == kDeflatedLittleEndian)
            return DicomNotSupported;
        if (transferSyntax == kImplicitLittleEndian) {
            explicitVr = false;
        } else if (transferSyntax.isEmpty()) {
            // Without a transfer syntax the encoding is judged from the first data set element, by
            // the same two-capitals test as in inspectBytes.
            char b[6];
            if (!src.readAt(pos, b, 6))
                return DicomEndOfBuffer;
            explicitVr = isCapital(b[4]) && isCapital(b[5]);
        } else {
            // Explicit little endian, or a compressed syntax whose header is encoded that way.
            explicitVr = true;
        }
    }
    m_bExplicitVR = explicitVr;
    m_nHeaderOffset = pos;

    bool pixelDataFound = false;
    // -1 marks a missing frame count, which normaliseImageDescription turns into 1; a count
    // present in the file is never negative, as parseFirstInteger refuses that.
    qint64 frames = -1;
    while (pos < m_nFileSize) {
        ElementHeader h;
        const HeaderResult r = readElementHeader(src, pos, explicitVr, h);
        if (r != HeaderResult::Ok)
            return statusOf(r);
        // Group FFFE holds item and delimiter tags, which belong inside sequences. Meeting one at
        // the top level means the walk is out of step with the data.
        if (h.group == 0xFFFE)
            return DicomCorruptFile;
        // The walk ends here, so elements after the pixel data are not looked at. An undefined
        // length marks pixel data split into compressed fragments, and m_nPixelDataLength is then
        // no real byte count.
        if (h.is(0x7FE0, 0x0010)) {
            m_nPixelDataOffset = h.start;
            m_nFirstPixelByte = h.valueStart;
            m_nPixelDataLength = h.length;
            m_bEncapsulated = h.undefinedLength();
            pixelDataFound = true;
            break;
        }
        if (h.group == 0x0028 && !h.undefinedLength() && h.length <= kMaxInterpretedLength) {
            QByteArray value(int(h.length), '\0');
            if (!src.readAt(h.valueStart, value.data(), h.length))
                return DicomReadFailed;
            // A value shorter than two bytes reads as 0, the same as an absent element;
            // normaliseImageDescription then decides whether 0 can be replaced or makes the image
            // invalid.
            const quint16 u16 = value.size() >= 2 ? readU16(value.constData()) : 0;
            switch (h.element) {
            case 0x0002: m_nSamplesPerPixel = u16; break;
            case 0x0004: m_strRawPhotometric = QString::fromLatin1(trimmedValue(value)); break;
            case 0x0008:
                if (!parseFirstInteger(value, frames))
                    return DicomCorruptFile;
                break;
            case 0x0010: m_nRows = u16; break;
            case 0x0011: m_nColumns = u16; break;
            case 0x0030: {
                const QList<QByteArray> parts = value.split('\\');
                bool ok0 = false, ok1 = false;
                const double s0 = trimmedValue(parts.value(0)).toDouble(&ok0);
                const double s1 = trimmedValue(parts.value(1)).toDouble(&ok1);
                // Both values must be positive numbers or neither is taken, so the spacing is
                // never half from the file and half default.
                if (ok0 && ok1 && s0 > 0 && s1 > 0) {
                    m_dPixelSpacing[0] = s0;
                    m_dPixelSpacing[1] = s1;
                }
                break;
            }
            case 0x0100: m_nBitsAllocated = u16; break;
            case 0x0101: m_nBitsStored = u16; break;
            case 0x0102: m_nHighBit = u16; break;
            case 0x0103: m_nPixelRepresentation = u16; break;
            default: break;
            }
        }
        // Steps over the whole element, so elements nested in a sequence do not overwrite the
        // image fields of the top level.
        const qint64 end = elementEnd(src, h, explicitVr);
        if (end < 0)
            return DicomCorruptFile;
        pos = end;
    }

    m_nTotalFrames = frames;
    if (!pixelDataFound || !normaliseImageDescription())
        return DicomInvalidImage;

    if (!m_bEncapsulated) {
        // Uncompressed frames must all be in the file and inside the pixel data element.
        const qint64 frameBytes = storedFrameBytes();
        // The smaller of what the file still holds and what the element claims. For 512 x 512
        // pixels of 16 bits a frame takes 524288 bytes; with 1048576 available, 2 frames pass and
        // 3 are refused. Compressed data skips this check because its frame sizes are not known
        // from the header.
        const qint64 available = qMin<qint64>(m_nFileSize - m_nFirstPixelByte, m_nPixelDataLength);
        // Dividing instead of multiplying avoids overflow with a large frame count. The divisor is
        // at least 1 because normaliseImageDescription has required rows, columns and bits above
        // 0.
        if (m_nTotalFrames > available / frameBytes) {
            closeFile();
            return DicomEndOfBuffer;
        }
    }
    m_nPixelOffset = m_nFirstPixelByte;
    return DicomOk;
}

// Fills gaps in the header fields and tells whether they describe an image. Absent samples and
// frames become 1, and a stored bit count of 0 or above the allocated one becomes the allocated
// one. When it returns false the bit and byte counts are all 0.
bool CDicomReader::normaliseImageDescription()
{
    if (m_nSamplesPerPixel == 0)
        m_nSamplesPerPixel = 1;
    if (m_nTotalFrames < 0)
        m_nTotalFrames = 1;
    const bool image = m_nRows > 0 && m_nColumns > 0 && m_nBitsAllocated > 0 && m_nBitsAllocated <= 64;
    if (!image)
        m_nBitsAllocated = 0;
    if (m_nBitsStored <= 0 || m_nBitsStored > m_nBitsAllocated)
        m_nBitsStored = m_nBitsAllocated;
    // Each sample is rounded up to whole bytes before multiplying: 12 bits allocated give (12 + 7)
    // / 8 = 2 bytes, and three samples of 8 bits give 3.
    m_nBytesPerPixel = ((m_nBitsAllocated + 7) / 8) * m_nSamplesPerPixel;
    m_nBitsPerPixel = m_nBitsStored;
    return image;
}

// Rounds up once for the whole frame, not per row or sample: 10 x 10 pixels of 1 bit are 100 bits,
// so 13 bytes. The first factor is widened to 64 bits so that the product is not computed in int.
qint64 CDicomReader::storedFrameBytes() const
{
    return (qint64(m_nRows) * m_nColumns * m_nSamplesPerPixel * m_nBitsAllocated + 7) / 8;
}

// ---- Raw access --------------------------------------------------------------------------------

qint64 CDicomReader::getPosn(quint16 group, quint16 element, char* scratch, qint64 scratchSize)
{
    if (!m_pFile || !m_pFile->isOpen())
        return 0;
    char own[4096];
    // A tag takes four bytes, so a smaller scratch buffer could not hold one and the local buffer
    // is used instead.
    if (!scratch || scratchSize < 4) {
        scratch = own;
        scratchSize = sizeof own;
    }
    const qint64 from = m_pFile->pos();
    FileSource src(*m_pFile);
    const qint64 found = findTag(src, from, group, element, scratch, scratchSize);
    // The search starts at the current position. On success the file is left at the offset found;
    // otherwise it goes back to where it was and 0 is returned.
    m_pFile->seek(found >= 0 ? found : from);
    return found >= 0 ? found : 0;
}

namespace {

// Finds the element in a header block by walking its elements.
bool findInBlock(quint16 group, quint16 element, const char* block, qint64 blockSize, bool explicitVr,
                 ElementHeader& out)
{
    MemorySource src(block, blockSize);
    qint64 pos = 0;
    while (pos < src.size()) {
        if (readElementHeader(src, pos, explicitVr, out) != HeaderResult::Ok)
            return false;
        // Callers use the length as the size of the value, so a match with undefined length, such
        // as a sequence, counts as not found.
        if (out.is(group, element))
            return !out.undefinedLength();
        const qint64 end = elementEnd(src, out, explicitVr);
        // Covers both a failed elementEnd and an end that does not move forward, which would keep
        // the loop running forever.
        if (end <= pos)
            return false;
        pos = end;
    }
    return false;
}

} // namespace

// The block must start at an element boundary and use the encoding of the last parsed file. Gives
// a null string when the element is not found.
QString CDicomReader::getString(quint16 group, quint16 element, const char* block, qint64 blockSize) const
{
    ElementHeader h;
    if (!findInBlock(group, element, block, blockSize, m_bExplicitVR, h))
        return QString();
    return QString::fromLatin1(withoutPadding(QByteArray(block + h.valueStart, int(h.length))));
}

// Gives 0 for a missing element or one shorter than two bytes, so callers cannot tell these from a
// stored 0.
unsigned short CDicomReader::get2Bytes(quint16 group, quint16 element, const char* block, qint64 blockSize) const
{
    ElementHeader h;
    if (!findInBlock(group, element, block, blockSize, m_bExplicitVR, h) || h.length < 2)
        return 0;
    return readU16(block + h.valueStart);
}

// Parses at most once per opened file. After a failed parse the flag stays false, so the next call
// tries again, reopening the file if the failure closed it.
int CDicomReader::ensureRawInfo()
{
    if (m_bInfoLoaded)
        return DicomOk;
    if (!m_pFile || !m_pFile->isOpen()) {
        const int status = openFile(m_strFileName);
        if (status != DicomOk)
            return status;
    }
    const int status = parseHeader();
    if (status == DicomOk)
        m_bInfoLoaded = true;
    return status;
}

int CDicomReader::readImageInfo()
{
    const int status = ensureRawInfo();
    if (status != DicomOk)
        return status;
    // Leaves the file at the first pixel byte, where readImage expects to start. A header that is
    // already loaded does not reopen a closed file; call reopenFile first in that case.
    if (!m_pFile || !m_pFile->isOpen() || !m_pFile->seek(m_nFirstPixelByte))
        return DicomReadFailed;
    return DicomOk;
}

// Reads the top left rows x columns part of a frame of 16-bit values, starting at the current file
// position. Needs a parsed header, since the full row length comes from m_nColumns. The caller's
// buffer must hold rows x columns values.
bool CDicomReader::readImage(unsigned short* buffer, int rows, int columns)
{
    if (!buffer || !m_pFile || !m_pFile->isOpen() || rows <= 0 || columns <= 0 || rows > m_nRows ||
        columns > m_nColumns)
        return false;
    const qint64 stride = qint64(m_nColumns) * 2;
    const qint64 rowBytes = qint64(columns) * 2;
    const qint64 start = m_pFile->pos();
    // The last row counts only up to the columns asked for. With 512 columns in the file, 3 rows
    // of 100 need 2 x 1024 + 200 = 2248 bytes.
    const qint64 needed = (rows - 1) * stride + rowBytes;
    const qint64 size = m_pFile->size();
    if (start < 0 || start > size || needed > size - start)
        return false;

    // Pixels are gathered here first, so a read that fails halfway leaves the caller's buffer
    // untouched.
    std::vector<unsigned short> values(size_t(rows) * size_t(columns));
    char* dst = reinterpret_cast<char*>(values.data());
    // Full-width rows lie next to each other and are read in one go, which leaves the file at the
    // next frame. The row-by-row branch ends after the last part read, so the caller must seek
    // before reading another frame.
    if (columns == m_nColumns) {
        if (m_pFile->read(dst, needed) != needed)
            return false;
    } else {
        for (int r = 0; r < rows; ++r) {
            if (!m_pFile->seek(start + r * stride) || m_pFile->read(dst + r * rowBytes, rowBytes) != rowBytes)
                return false;
        }
    }
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    // The file holds little endian values, so they are converted in place on big endian hosts.
    for (unsigned short& v : values)
        v = readU16(reinterpret_cast<const char*>(&v));
#endif
    std::memcpy(buffer, values.data(), values.size() * sizeof(unsigned short));
    return true;
}

// Writes the low 2 or 4 bytes in little endian order on any host: 0x1234 with size 2 becomes 34
// 12. Higher bits are dropped without an error, so 70000 with size 2 is written as 4464.
bool CDicomReader::store(QFile* file, qint64 value, int size)
{
    if (!file || (size != 2 && size != 4))
        return false;
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char((value >> 24) & 0xFF)};
    return file->write(bytes, size) == size;
}

bool CDicomReader::store(QFile* file, const char* bytes, qint64 size)
{
    // A null pointer is accepted with size 0, which writes nothing and succeeds.
    if (!file || size < 0 || (size > 0 && !bytes))
        return false;
    return file->write(bytes, size) == size;
}

bool CDicomReader::isTagAt(QFile* file, qint64 offset, quint16 group, quint16 element)
{
    // The offset is compared with the size minus 4, so that a whole tag fits behind it; files
    // under four bytes always give false.
    if (!file || !file->isOpen() || offset < 0 || offset > file->size() - 4)
        return false;
    const qint64 keep = file->pos();
    char b[4];
    const bool read = file->seek(offset) && file->read(b, 4) == 4;
    // The position is restored even when the read failed, so a probe does not disturb a caller
    // that is reading or writing in sequence.
    file->seek(keep);
    return read && readU16(b) == group && readU16(b + 2) == element;
}

QString CDicomReader::exportDataToFolder(const QString& folder)
{
    const QFileInfo source(m_strFileName);
    const QDir dir(folder);
    if (m_strFileName.isEmpty() || !source.isFile() || folder.isEmpty() || !dir.exists())
        return QString();
    const QString target = dir.filePath(source.fileName());
    const QFileInfo targetInfo(target);
    if (targetInfo.exists()) {
        // Canonical paths resolve links, so exporting into the file's own folder is recognised and
        // returns the path without copying. A different file of the same name is never
        // overwritten; the result is then null.
        if (targetInfo.canonicalFilePath() == source.canonicalFilePath())
            return target;
        return QString();
    }
    QFile in(m_strFileName);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    // QSaveFile writes to a temporary file and puts it under the target name on commit, so a copy
    // that fails midway leaves no partial target behind.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    QByteArray block(1 << 16, '\0');
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0) {
            out.cancelWriting();
            return QString();
        }
        if (n == 0)
            break;
        if (out.write(block.constData(), n) != n) {
            out.cancelWriting();
            return QString();
        }
    }
    // What is still buffered is written and checked before the copy is put in place: a commit
    // alone would rename a copy whose last write failed.
    if (!in.atEnd() || in.pos() != source.size() || !out.flush() || out.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return QString();
    }
    if (!out.commit())
        return QString();
    return target;
}
