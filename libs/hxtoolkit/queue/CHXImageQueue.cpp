/*
 * Keeps the newest frames of a series in a ring of equal slots in a file and reads them back by
 * age. initImageQueue() starts a file, addFrame() fills slot after slot and wraps to the first,
 * and finalizeImageQueue() writes the header that makes the file readable later. Reading then goes
 * through getFrameAt(), either in the same object or in another one that took the file in with
 * initFromFile(). The wrap index links both halves: addFrame() keeps it up to date and
 * getFrameAt() turns a position from the oldest into a slot with it.
 */
#include "hxtoolkit/queue/CHXImageQueue.h"

#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <climits>
#include <cstring>

namespace {

// Byte offsets of the 32-bit fields within the header. They are the file format: moving one makes
// existing files unreadable.
constexpr int kFramesStored = 0;
constexpr int kCapacity = 4;
constexpr int kHeight = 8;
constexpr int kWidth = 12;
constexpr int kWrapIndex = 16;
constexpr int kDataOffset = 20;
constexpr int kFirstValue = 24;
constexpr int kSecondValue = 28;

/// Largest width or height of a frame (far above any camera).
constexpr int kMaxSide = 1 << 16;

qint64 bytesPerFrame(int width, int height, HXSDataTypes type)
{
    // Each factor is bounded before the product, which then cannot overflow.
    const qint64 pixelBytes = sizeInBytes(type);
    // With both sides at 65536 and 8 bytes a pixel the product is 2^35, which fits 64 bits but is
    // then turned down by the INT_MAX test below.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || pixelBytes <= 0 || pixelBytes > 8)
        return 0;
    const qint64 size = static_cast<qint64>(width) * height * pixelBytes;
    // Frame offsets and sizes are kept in 32-bit fields: a frame stays below 2 GiB.
    if (size <= 0 || size > INT_MAX)
        return 0;
    return size;
}

} // namespace

CHXImageQueue::CHXImageQueue() : m_oHeader(kHeaderSize, '\0')
{
    setHeaderField(kFirstValue, 1);
    setHeaderField(kSecondValue, 0);
}

CHXImageQueue::CHXImageQueue(const QString& fileName, unsigned long long capacity, int width, int height,
                             HXSDataTypes dataType)
    : CHXImageQueue()
{
    initImageQueue(fileName, capacity, width, height, dataType, true);
}

CHXImageQueue::~CHXImageQueue()
{
    // The files are closed first because some platforms, Windows among them, refuse to delete a
    // file that is open.
    closeFiles();
    // Only a file this queue started or opened is its scratch file.
    if (m_bOwnsFile && !m_strFileName.isEmpty())
        QFile::remove(m_strFileName);
}

void CHXImageQueue::closeFiles()
{
    if (m_pWriter) {
        m_pWriter->close();
        delete m_pWriter;
        m_pWriter = nullptr;
    }
    if (m_pReader) {
        m_pReader->close();
        delete m_pReader;
        m_pReader = nullptr;
    }
}

qint32 CHXImageQueue::headerField(int offset) const
{
    qint32 value = 0;
    // Copied byte by byte, since the position in the array need not be aligned for a 32-bit read.
    std::memcpy(&value, m_oHeader.constData() + offset, sizeof(value));
    return value;
}

void CHXImageQueue::setHeaderField(int offset, qint32 value)
{
    std::memcpy(m_oHeader.data() + offset, &value, sizeof(value));
}

qint64 CHXImageQueue::frameSize() const
{
    return bytesPerFrame(m_iWidth, m_iHeight, m_eDataType);
}

void CHXImageQueue::fillHeader(int framesStored)
{
    // The two caller values live only in the header bytes, so they are picked up before the fill
    // wipes them and put back at the end.
    const qint32 first = headerField(kFirstValue);
    const qint32 second = headerField(kSecondValue);
    m_oHeader.fill('\0', kHeaderSize);
    setHeaderField(kFramesStored, framesStored);
    // The mask loses nothing: initImageQueue() takes no capacity above INT_MAX.
    setHeaderField(kCapacity, static_cast<qint32>(m_nCapacity & 0xFFFFFFFFu));
    setHeaderField(kHeight, m_iHeight);
    setHeaderField(kWidth, m_iWidth);
    setHeaderField(kWrapIndex, static_cast<qint32>(m_nWrapIndex));
    setHeaderField(kDataOffset, kHeaderSize);
    setHeaderField(kFirstValue, first);
    setHeaderField(kSecondValue, second);
}

bool CHXImageQueue::initImageQueue(const QString& fileName, unsigned long long capacity, int width, int height,
                                   HXSDataTypes dataType, bool removePrevious)
{
    closeFiles();
    m_bWriting = false;
    m_bValid = false;
    // This must come before m_strFileName is replaced, as it deletes the file of the previous run,
    // and only if this queue owned it.
    if (removePrevious && !m_strFileName.isEmpty() && m_bOwnsFile)
        QFile::remove(m_strFileName);
    m_strFileName = fileName;
    // Ownership is given up until the new file has been opened, so that a failed start does not
    // make the destructor delete a file this queue never wrote.
    m_bOwnsFile = false;
    if (capacity < 1 || capacity > static_cast<unsigned long long>(INT_MAX)
        || bytesPerFrame(width, height, dataType) == 0)
        return false;

    m_pWriter = new QFile(fileName);
    if (!m_pWriter->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        delete m_pWriter;
        m_pWriter = nullptr;
        return false;
    }
    m_bOwnsFile = true;
    m_nCapacity = capacity;
    m_iWidth = width;
    m_iHeight = height;
    m_eDataType = dataType;
    m_nFramesAdded = 0;
    m_nWrapIndex = 0;
    setHeaderField(kFirstValue, 1);
    setHeaderField(kSecondValue, 0);
    // The header on disk says 0 frames until finalizeImageQueue() rewrites it, so a file whose
    // writing was cut short opens as an empty queue.
    fillHeader(0);
    if (m_pWriter->write(m_oHeader) != kHeaderSize || !m_pWriter->flush()) {
        closeFiles();
        return false;
    }
    m_nDataOffset = kHeaderSize;
    m_nWriteOffset = kHeaderSize;
    m_bWriting = true;
    m_bValid = true;
    return true;
}

bool CHXImageQueue::addFrame(const char* pixels)
{
    if (!m_bWriting || !pixels)
        return false;
    QMutexLocker lock(&m_mutex);
    if (!m_pWriter || !m_pWriter->isOpen())
        return false;
    const qint64 size = frameSize();
    // The flush makes a full disk show up at the frame that hit it. On failure neither offset nor
    // count moves, so the next frame goes to the same slot again.
    if (!m_pWriter->seek(m_nWriteOffset) || m_pWriter->write(pixels, size) != size || !m_pWriter->flush())
        return false;
    m_nWriteOffset += size;
    ++m_nFramesAdded;
    // With 4 slots, the 4th, 8th and 12th frame each send the next one back to the first slot.
    if (m_nFramesAdded % m_nCapacity == 0)
        m_nWriteOffset = m_nDataOffset;
    // Before the ring is full the index equals the count, which makes getFrameAt() map each
    // position to itself. After that it is the distance from the oldest slot to the end of the
    // ring: 6 frames in 4 slots give 4 - 2 = 2, and the oldest is in slot 2.
    if (m_nFramesAdded < m_nCapacity)
        m_nWrapIndex = static_cast<long long>(m_nFramesAdded);
    else
        m_nWrapIndex = static_cast<long long>(m_nCapacity - (m_nFramesAdded % m_nCapacity));
    return true;
}

void CHXImageQueue::finalizeImageQueue(int firstValue, int secondValue)
{
    // Overwritten frames no longer count: 6 frames added to 4 slots are recorded as 4. The wrap
    // index was worked out from the full count and is not touched here.
    if (m_nFramesAdded > m_nCapacity)
        m_nFramesAdded = m_nCapacity;
    setHeaderField(kFirstValue, firstValue);
    setHeaderField(kSecondValue, secondValue);
    if (m_pWriter) {
        fillHeader(static_cast<int>(m_nFramesAdded));
        if (m_pWriter->isOpen()) {
            m_pWriter->seek(0);
            m_pWriter->write(m_oHeader);
            m_pWriter->close();
        }
    }
    m_bWriting = false;
}

bool CHXImageQueue::initFromFile(const QString& fileName, HXSDataTypes dataType)
{
    m_strFileName = fileName;
    m_eDataType = dataType;
    closeFiles();
    m_bWriting = false;
    m_bValid = false;
    m_pReader = new QFile(fileName);
    if (!m_pReader->open(QIODevice::ReadOnly))
        return false;
    m_bOwnsFile = true;
    const QByteArray header = m_pReader->read(kHeaderSize);
    if (header.size() != kHeaderSize) {
        closeFiles();
        return false;
    }
    m_oHeader = header;
    // All fields are read into locals first; the members take them over only once the whole header
    // has passed. Three stored frames of 100 bytes, for instance, need a file of at least 80 + 300
    // bytes.
    const qint32 stored = headerField(kFramesStored);
    const qint32 capacity = headerField(kCapacity);
    const qint32 height = headerField(kHeight);
    const qint32 width = headerField(kWidth);
    const qint32 wrap = headerField(kWrapIndex);
    const qint32 offset = headerField(kDataOffset);
    const qint64 size = bytesPerFrame(width, height, dataType);
    // Sizes read from the file are checked against sane bounds and the file's real length.
    const bool sane = offset == kHeaderSize && capacity >= 1 && size > 0 && stored >= 0 && stored <= capacity
                      && wrap >= 0 && wrap <= capacity
                      && kHeaderSize + static_cast<qint64>(stored) * size <= m_pReader->size();
    if (!sane) {
        closeFiles();
        return false;
    }
    m_nCapacity = static_cast<unsigned long long>(capacity);
    m_iHeight = height;
    m_iWidth = width;
    m_nWrapIndex = wrap;
    m_nFramesAdded = static_cast<unsigned long long>(stored);
    m_nDataOffset = offset;
    m_nWriteOffset = offset;
    m_bValid = true;
    return true;
}

unsigned long long CHXImageQueue::getNumberOfFrames() const
{
    return m_nFramesAdded < m_nCapacity ? m_nFramesAdded : m_nCapacity;
}

bool CHXImageQueue::getFrameAt(unsigned long long index, char* buffer)
{
    if (m_bWriting)
        return false;
    QMutexLocker lock(&m_mutex);
    if (!m_bValid)
        return false;
    // After writing there is no reader yet, so the first read opens one. It is kept for later
    // calls, and one that failed to open is tried again.
    if (!m_pReader) {
        m_pReader = new QFile(m_strFileName);
        if (!m_pReader->open(QIODevice::ReadOnly))
            return false;
    } else if (!m_pReader->isOpen() && !m_pReader->open(QIODevice::ReadOnly)) {
        return false;
    }
    const unsigned long long stored = getNumberOfFrames();
    if (!buffer || index >= stored)
        return false;
    // With 4 frames stored and a wrap index of 2, positions 0, 1, 2, 3 give slots 2, 3, 0, 1. With
    // a ring not yet full, 3 stored and wrap index 3, they give 0, 1, 2.
    long long slot = static_cast<long long>(index) - m_nWrapIndex;
    if (static_cast<long long>(index) < m_nWrapIndex)
        slot += static_cast<long long>(stored);
    const qint64 size = frameSize();
    // A header may pass the checks and still hold a wrap index larger than the stored count: 2
    // stored with wrap index 9 gives -7 for position 0, which is refused here.
    if (slot < 0 || !m_pReader->seek(m_nDataOffset + slot * size))
        return false;
    return m_pReader->read(buffer, size) == size;
}

void CHXImageQueue::getFrameInfo(int& width, int& height, int& firstValue, int& secondValue) const
{
    width = m_iWidth;
    height = m_iHeight;
    firstValue = headerField(kFirstValue);
    secondValue = headerField(kSecondValue);
}
