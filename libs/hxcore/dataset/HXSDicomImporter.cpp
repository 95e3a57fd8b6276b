/*
 * Reads DICOM files that carry text records behind their pixel data, hands out the frames and the
 * records, and can replace the records. loadDicomInfo() lets the base reader parse the header,
 * computes where the pixels end and has findRecords() locate the records element after them. The
 * offsets found there drive the record getters, which first ask recordsValid() whether they belong
 * to the current file name. Images are looked up by the labels in the overlay groups.
 * updateAnalyzeClickInfo() writes a new copy of the file and then refreshes the offsets.
 */
#include "dataset/HXSDicomImporter.h"
#include "hxformats/common/PLPlatform.h"

#include "dataset/HXSDatasetSupport_p.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hximage/CILImage.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>
#include <limits>
#include <vector>

namespace {

// Tags of the records part of the own layout.
constexpr quint16 kRecordsGroup = 0x0040;
constexpr quint16 kRecordsElement = 0xA160;
constexpr quint16 kItemGroup = 0xFFFE;
constexpr quint16 kDelimiterElement = 0xE0DD;
// Used for group and element alike, so the padding appears in the file as FC FF FC FF, the tail
// that analyzedEnd() tests for.
constexpr quint16 kPaddingTag = 0xFFFC;
// Header of the records element: tag, "UT", two reserved bytes, 4-byte value length.
constexpr qint64 kRecordsHeaderSize = 12;
// Block size of the tag scans.
constexpr qint64 kScanBlock = 500;

// Appends the lowest byte first: 0xA160 with size 2 gives 60 A1. The size may be at most 4, since
// shifting a 32-bit value by 32 is undefined.
void appendLE(QByteArray& out, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

void appendTag(QByteArray& out, quint16 group, quint16 element)
{
    appendLE(out, group, 2);
    appendLE(out, element, 2);
}

} // namespace

CDicomImporter::CDicomImporter() = default;

CDicomImporter::CDicomImporter(QString strFileName) : CDicomReader(strFileName)
{
    if (loadDicomInfo(strFileName) == 0)
        m_bInfoLoaded = true;
}

CDicomImporter::~CDicomImporter() = default;

bool CDicomImporter::isDicom(const QString& strPath)
{
    return CDicomReader::isDicom(strPath);
}

// Without bLoad this can be true for a DICOM file that has no records; with bLoad the records must
// have been found as well, so a foreign DICOM file yields false.
bool CDicomImporter::isDicom(bool bLoad)
{
    if (m_bInfoLoaded && recordsValid())
        return true;
    const bool dicom = !m_strFileName.isEmpty() && CDicomReader::isDicom(m_strFileName);
    if (!bLoad || !dicom)
        return dicom;
    if (!m_bInfoLoaded) {
        if (loadDicomInfo(m_strFileName) != 0)
            return false;
        m_bInfoLoaded = true;
    }
    return recordsValid();
}

int CDicomImporter::loadDicomInfo(const QString& strPath)
{
    m_strClickNumber = QString();
    m_bRecordsFound = false;
    m_bImageInfoPending = false;
    m_nRecordPos = 0;
    m_nDelimiterPos = 0;
    m_nAnalyzedEnd = 0;
    m_strRecordsFile.clear();

    const int status = CDicomReader::loadDicomInfo(strPath);
    if (status != 0)
        return status;
    // Compressed pixel data has no fixed end: such a file is not one of the system's own.
    if (m_bEncapsulated || m_nBytesPerPixel <= 0)
        return HXS_NO_CLICKINFO_SECTIONS;
    const qint64 frameBytes = qint64(m_nRows) * qint64(m_nColumns) * m_nBytesPerPixel;
    // Dividing the space behind the first pixel byte avoids an overflow in the product below. With
    // a file of 1000 bytes, pixels from 800 and 100-byte frames, 2 frames pass and 3 are refused.
    if (m_nTotalFrames < 0 || (frameBytes > 0 && m_nTotalFrames > (m_nFileSize - m_nFirstPixelByte) / frameBytes)) {
        closeFile();
        return HXS_END_OF_BUFFER;
    }
    const qint64 pixelEnd = m_nFirstPixelByte + m_nTotalFrames * frameBytes;
    m_nPixelOffset = pixelEnd;
    if (m_nFileSize < pixelEnd) {
        closeFile();
        return HXS_END_OF_BUFFER;
    }
    const int found = findRecords(pixelEnd);
    if (found != 0)
        return found;
    m_bRecordsFound = true;
    m_bImageInfoPending = true;
    return 0;
}

int CDicomImporter::findRecords(qint64 nPixelEnd)
{
    // The scan starts behind the pixels, so that pixel values which happen to look like the tag
    // are not mistaken for it.
    if (!m_pFile || !m_pFile->isOpen() || !m_pFile->seek(nPixelEnd))
        return HXS_NO_CLICKINFO_SECTIONS;
    std::vector<char> scratch(static_cast<size_t>(kScanBlock));
    const qint64 recordPos = getPosn(kRecordsGroup, kRecordsElement, scratch.data(), kScanBlock);
    if (recordPos < nPixelEnd || recordPos > m_nFileSize - kRecordsHeaderSize)
        return HXS_NO_CLICKINFO_SECTIONS;
    char header[kRecordsHeaderSize];
    if (!readAt(recordPos, header, kRecordsHeaderSize) || header[4] != 'U' || header[5] != 'T')
        return HXS_NO_CLICKINFO_SECTIONS;
    // readAt() has moved the file position, so it is set back to the element before the scan for
    // the delimiter.
    if (!m_pFile->seek(recordPos))
        return HXS_NO_CLICKINFO_SECTIONS;
    const qint64 delimiterPos = getPosn(kItemGroup, kDelimiterElement, scratch.data(), kScanBlock);
    // The acquisition record lies between the element header and the delimiter, which is followed
    // by four bytes of its own; anything else is not a records element of the own layout.
    if (delimiterPos < recordPos + kRecordsHeaderSize || delimiterPos > m_nFileSize - 4)
        return HXS_NO_CLICKINFO_SECTIONS;
    if (delimiterPos - recordPos - kRecordsHeaderSize > std::numeric_limits<int>::max() ||
        m_nFileSize - delimiterPos - 4 > std::numeric_limits<int>::max())
        return HXS_NO_CLICKINFO_SECTIONS;
    // Example: an element at 5000 with a 100-byte acquisition text has that text from 5012, the
    // delimiter at 5112 and the analysed text from 5116.
    m_nRecordPos = recordPos;
    m_nDelimiterPos = delimiterPos;
    m_nAnalyzedEnd = analyzedEnd(delimiterPos + 4);
    m_strRecordsFile = m_strFileName;
    return 0;
}

// nStart must lie behind the first delimiter, or that one would be found again. In a kinetic file
// of 5120 bytes with the delimiter at 5112, nStart is 5116, the last four bytes are padding and
// the end comes back to 5116: an empty analysed record.
qint64 CDicomImporter::analyzedEnd(qint64 nStart)
{
    // The analysed record ends at the record's own delimiter; a file that has none (a kinetic file
    // holds the acquisition record alone) ends with the padding tag, which is no text either.
    qint64 end = m_nFileSize;
    std::vector<char> scratch(static_cast<size_t>(kScanBlock));
    const qint64 delimiter = m_pFile->seek(nStart) ? getPosn(kItemGroup, kDelimiterElement, scratch.data(), kScanBlock) : 0;
    char tail[4];
    if (delimiter >= nStart)
        end = delimiter;
    else if (end - nStart >= 4 && readAt(end - 4, tail, 4) && tail[0] == char(0xFC) && tail[1] == char(0xFF)
             && tail[2] == char(0xFC) && tail[3] == char(0xFF))
        end -= 4;
    // Blanks that pad the record after a rewrite in place are not part of it.
    while (end > nStart) {
        char c = 0;
        if (!readAt(end - 1, &c, 1) || c != ' ')
            break;
        --end;
    }
    return end;
}

bool CDicomImporter::readAt(qint64 nOffset, char* pBuffer, qint64 nSize)
{
    if (!m_pFile || (!m_pFile->isOpen() && reopenFile() != 0))
        return false;
    // Written as a subtraction so that offset plus size can't overflow. A size of 0 is accepted,
    // which lets an empty record be read successfully.
    if (nOffset < 0 || nSize < 0 || nOffset > m_pFile->size() - nSize)
        return false;
    return m_pFile->seek(nOffset) && m_pFile->read(pBuffer, nSize) == nSize;
}

bool CDicomImporter::readHeaderBlock(std::vector<char>& block)
{
    const qint64 blockSize = m_nPixelDataOffset - m_nHeaderOffset;
    if (blockSize <= 0 || blockSize > m_nFileSize)
        return false;
    block.assign(size_t(blockSize), '\0');
    return readAt(m_nHeaderOffset, block.data(), blockSize);
}

bool CDicomImporter::hasImageKind(const std::vector<char>& block, tag_eimagetype eType) const
{
    const QString label = getString(hxdataset::dicomOverlayGroup(eType), 0x1500, block.data(), qint64(block.size()));
    return label.compare(HXSGlobalConstants::g_strImageSections[eType], Qt::CaseInsensitive) == 0;
}

int CDicomImporter::getFrameOfImageKind(tag_eimagetype eType)
{
    if (eType < HXS_IMAGE_PHOTOGRAPHIC || eType > HXS_IMAGE_XRAY)
        return -1;
    if ((!m_bInfoLoaded || !recordsValid()) && !isDicom(true))
        return -1;
    std::vector<char> block;
    if (!readHeaderBlock(block) || !hasImageKind(block, eType))
        return -1;
    // The frames hold the images the file names, one each, in ascending kind.
    int frame = 0;
    // In a file that names the photograph, the luminescent and the X-ray image, the X-ray image is
    // frame 2, as both others have lower kinds.
    for (int kind = HXS_IMAGE_PHOTOGRAPHIC; kind < int(eType); ++kind)
        if (hasImageKind(block, tag_eimagetype(kind)))
            ++frame;
    return frame;
}

bool CDicomImporter::recordsValid() const
{
    // The reader can be pointed at another file without this class knowing: records found in an
    // earlier file count for nothing.
    return m_bRecordsFound && m_strRecordsFile == m_strFileName && !m_strFileName.isEmpty();
}

int CDicomImporter::getClickInfoSize() const
{
    if (!recordsValid())
        return 0;
    return int(m_nDelimiterPos - m_nRecordPos - kRecordsHeaderSize);
}

// The caller provides getClickInfoSize() bytes. No terminator is added, which is why
// getClickNumber() allocates one zeroed byte more.
ESTATUS CDicomImporter::getClickInfo(char* pBuffer)
{
    if (!recordsValid())
        return HXS_NO_CLICKINFO_SECTIONS;
    if (!pBuffer)
        return HXS_INVALID_POINTER;
    return readAt(m_nRecordPos + kRecordsHeaderSize, pBuffer, getClickInfoSize()) ? HXS_NO_PROBLEM
                                                                                   : HXS_READ_FAILED;
}

int CDicomImporter::getAnalyzeInfoSize() const
{
    if (!recordsValid() || m_nAnalyzedEnd < m_nDelimiterPos + 4)
        return 0;
    return int(m_nAnalyzedEnd - m_nDelimiterPos - 4);
}

ESTATUS CDicomImporter::getAnalyzeInfo(char* pBuffer)
{
    if (!recordsValid())
        return HXS_NO_CLICKINFO_SECTIONS;
    if (!pBuffer)
        return HXS_INVALID_POINTER;
    return readAt(m_nDelimiterPos + 4, pBuffer, getAnalyzeInfoSize()) ? HXS_NO_PROBLEM : HXS_READ_FAILED;
}

QString CDicomImporter::getClickNumber()
{
    // A null string means that no number has been read yet. A failed lookup is therefore stored as
    // a non-null value below, and the text is not searched again.
    if (!m_strClickNumber.isNull() && recordsValid())
        return m_strClickNumber;
    if (!m_bInfoLoaded || !recordsValid()) {
        if (loadDicomInfo(m_strFileName) != 0)
            return QString();
        m_bInfoLoaded = true;
    }
    const int size = getClickInfoSize();
    std::vector<char> text(size_t(size) + 1, '\0');
    if (getClickInfo(text.data()) != HXS_NO_PROBLEM)
        return QString();
    CPLClickInfo reader;
    QString clickNumber;
    if (reader.obtainValueFromClickInfoFile(text.data(), PLConstants::CLICKNUMBER_KEY, &clickNumber) !=
        HXS_NO_PROBLEM)
        clickNumber = QStringLiteral("");
    m_strClickNumber = clickNumber.isNull() ? QStringLiteral("") : clickNumber;
    return m_strClickNumber;
}

// eType supplies the label check and the size, while nFrame alone picks the pixels, so the two
// must belong together as getFrameOfImageKind() pairs them. With bKinetic, eType is ignored and
// the full frame is read.
bool CDicomImporter::readPixelInfo(CILImage* pImage, tag_eimagetype eType, unsigned long long nFrame, bool bKinetic)
{
    if (!pImage)
        return false;
    if (m_bImageInfoPending && readImageInfo() != 0)
        return false;
    m_nPixelOffset = 0;
    if (!m_bInfoLoaded || !m_pFile || m_nBytesPerPixel != 2 || m_nRows == 0 || m_nColumns == 0)
        return false;
    if (nFrame >= (unsigned long long)m_nTotalFrames)
        return false;
    const qint64 frameBytes = qint64(m_nRows) * qint64(m_nColumns) * 2;
    const qint64 frameStart = m_nFirstPixelByte + qint64(nFrame) * frameBytes;
    if (frameStart > m_nFileSize - frameBytes)
        return false;

    int rows = m_nRows;
    int columns = m_nColumns;
    if (!bKinetic) {
        if (eType < HXS_IMAGE_PHOTOGRAPHIC || eType > HXS_IMAGE_XRAY)
            return false;
        std::vector<char> block;
        if (!readHeaderBlock(block) || !hasImageKind(block, eType))
            return false;
        const quint16 group = hxdataset::dicomOverlayGroup(eType);
        const qint64 blockSize = qint64(block.size());
        // The frame is as large as the largest rows and columns in the file; the overlay group
        // holds the size of this image, and the rest of the frame is padding.
        rows = get2Bytes(group, 0x0010, block.data(), blockSize);
        columns = get2Bytes(group, 0x0011, block.data(), blockSize);
        if (rows <= 0 || columns <= 0 || rows > m_nRows || columns > m_nColumns)
            return false;
    }
    m_bImageInfoPending = false;
    if (!m_pFile->isOpen() && reopenFile() != 0)
        return false;
    if (!m_pFile->seek(frameStart))
        return false;
    std::vector<unsigned short> pixels(size_t(rows) * size_t(columns));
    if (!readImage(pixels.data(), rows, columns))
        return false;
    return pImage->InitFromDICOMFile(pixels.data(), rows, columns, 16);
}

ESTATUS CDicomImporter::updateAnalyzeClickInfo(CPLClickInfo* pClickInfo, CPLClickInfo* pAnalyzedClickInfo)
{
    if (!pClickInfo || !pAnalyzedClickInfo)
        return HXS_INVALID_POINTER;
    if (!recordsValid())
        return HXS_NO_CLICKINFO_SECTIONS;
    // The reader's handle is given up because the file is replaced under its name; the returns
    // from here on come after a reopenFile().
    closeFile();

    QFile file(m_strFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reopenFile();
        return HXS_OPEN_FAILED;
    }
    const qint64 fileSize = file.size();
    const qint64 pixelBytes = qint64(m_nRows) * qint64(m_nColumns) * m_nBytesPerPixel * m_nTotalFrames;
    const QByteArray clickText = pClickInfo->getClickInfoData();
    const QByteArray analyzedText = pAnalyzedClickInfo->getClickInfoData();
    const qint64 needed = qint64(clickText.size()) + analyzedText.size() + 12;
    // The old extent is kept when the new texts fit. With the element at 5000, a file size of 5200
    // and texts of 100 and 40 bytes, needed is 152 but length becomes 184; texts of 100 and 100
    // bytes give 212 and the file grows.
    const qint64 length = qMax(fileSize - m_nRecordPos - 16, needed);

    // Nothing is written unless every element stands where the file's information puts it.
    const bool inPlace = fileSize == m_nFileSize && m_nPixelDataOffset >= 12 &&
                         isTagAt(&file, m_nPixelDataOffset - 12, 0x7FE0, 0x0000) &&
                         isTagAt(&file, m_nPixelDataOffset, 0x7FE0, 0x0010) &&
                         isTagAt(&file, m_nRecordPos, kRecordsGroup, kRecordsElement) &&
                         isTagAt(&file, m_nDelimiterPos, kItemGroup, kDelimiterElement);
    // A size that differs from the loaded one means that the file has changed since, so the stored
    // offsets no longer count.
    if (!inPlace || pixelBytes + 12 > qint64(std::numeric_limits<quint32>::max()) ||
        length > qint64(std::numeric_limits<quint32>::max())) {
        file.close();
        reopenFile();
        return HXS_CORRUPT_FILE;
    }

    // The pixel group length counts the 12-byte header of the pixel data and its value, as the
    // writer wrote it.
    QByteArray pixelGroup;
    // The two elements take 12 bytes each. These 24 bytes replace the same stretch of the old
    // file, which leaves later offsets unchanged.
    appendTag(pixelGroup, 0x7FE0, 0x0000);
    pixelGroup.append("UL", 2);
    appendLE(pixelGroup, 4, 2);
    appendLE(pixelGroup, quint32(pixelBytes + 12), 4);
    appendTag(pixelGroup, 0x7FE0, 0x0010);
    pixelGroup.append("OW", 2);
    appendLE(pixelGroup, 0, 2);
    appendLE(pixelGroup, quint32(pixelBytes), 4);

    // The whole records element is built first and written in one piece.
    QByteArray records;
    records.reserve(int(qMin<qint64>(length + kRecordsHeaderSize, std::numeric_limits<int>::max())));
    appendTag(records, kRecordsGroup, kRecordsElement);
    records.append("UT", 2);
    appendLE(records, 0, 2);
    appendLE(records, quint32(length), 4);
    records.append(clickText);
    appendTag(records, kItemGroup, kDelimiterElement);
    records.append(analyzedText);
    // Not negative, because length is at least needed. In the example above, 184 - 8 - (100 + 4 +
    // 40) = 32 blanks go before the second delimiter, where analyzedEnd() strips them again.
    const qint64 blanks = length - 8 - (qint64(clickText.size()) + 4 + analyzedText.size());
    records.append(int(blanks), ' ');
    appendTag(records, kItemGroup, kDelimiterElement);
    appendTag(records, kPaddingTag, kPaddingTag);

    // The file is rewritten as a copy that holds exactly what a rewrite in place would leave (its
    // bytes with the two patched elements and the new records over them, and the old bytes beyond
    // the records where they are shorter), and it replaces the file only when complete: a failure
    // leaves the file as it was.
    QSaveFile out(m_strFileName);
    // Copies the bytes from one offset up to, but not including, the other, and fails on a short
    // read or write. A range that starts past its end copies nothing, as in the last call when the
    // records have grown.
    auto copy = [&](qint64 from, qint64 to) {
        QByteArray block(1 << 20, '\0');
        if (!file.seek(from))
            return false;
        for (qint64 pos = from; pos < to;) {
            const qint64 n = file.read(block.data(), qMin<qint64>(block.size(), to - pos));
            if (n <= 0 || out.write(block.constData(), n) != n)
                return false;
            pos += n;
        }
        return true;
    };
    if (!out.open(QIODevice::WriteOnly)) {
        file.close();
        reopenFile();
        return HXS_OPEN_FAILED;
    }
    const qint64 pixelGroupStart = m_nPixelDataOffset - 12;
    // The chain keeps the pieces in file order and stops at the first failure. In the example the
    // records take 196 bytes and end at 5196, so the last call copies the final 4 old bytes and
    // the size stays 5200.
    const bool written = copy(0, pixelGroupStart) &&
                         out.write(pixelGroup) == pixelGroup.size() &&
                         copy(pixelGroupStart + pixelGroup.size(), m_nRecordPos) && out.write(records) == records.size()
                         && copy(m_nRecordPos + records.size(), fileSize);
    // Closed before the commit, since Windows does not normally replace a file that is still open.
    file.close();
    if (!written)
        out.cancelWriting();
    const bool committed = written && hxformats::commitSaveFile(out);
    reopenFile();
    if (!committed)
        return HXS_WRITE_FAILED;
    // m_nRecordPos stands, as the bytes before it kept their length. analyzedEnd() reads through
    // the reopened file, so it has to follow reopenFile(): in the example it finds the second
    // delimiter at 5188 and cuts the 32 blanks back to 5156.
    m_nDelimiterPos = m_nRecordPos + kRecordsHeaderSize + clickText.size();
    m_nAnalyzedEnd = analyzedEnd(m_nDelimiterPos + 4);
    // The acquisition text may carry another number now, so the cached one is dropped.
    m_strClickNumber = QString();
    return HXS_NO_PROBLEM;
}
