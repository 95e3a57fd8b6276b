#pragma once
/// \brief A bounded series of equally sized image frames kept in a scratch file.
///
/// A writer appends frames to a ring of a fixed number of slots, overwriting the oldest frames
/// once the ring is full; finalising writes a header that records how many frames the ring holds
/// and where the oldest lies, after which frames are read back by their position from the oldest.
/// Adding and reading hold the queue's mutex, so a producer and readers may sit in different
/// threads; initialisation, finalising and the queries take no lock.
///
/// File: an 80-byte header of 32-bit integers in machine byte order (frames stored, capacity,
/// height, width, wrap index, data offset 80, two caller values, 48 reserved bytes), then the
/// slots. A header whose sizes do not fit the file is refused. The file is scratch data: the
/// queue that initialised it (or opened it) deletes it when destroyed.

#include "hxtoolkit_export.h"

#include "hximage/ILTypes.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

class QFile;

class HXTOOLKIT_EXPORT CHXImageQueue {
public:
    static constexpr int kHeaderSize = 80;

    CHXImageQueue();
    CHXImageQueue(const QString& fileName, unsigned long long capacity, int width, int height,
                  HXSDataTypes dataType);
    virtual ~CHXImageQueue();

    CHXImageQueue(const CHXImageQueue&) = delete;
    CHXImageQueue& operator=(const CHXImageQueue&) = delete;

    /// Starts a new file for writing; false when the file cannot be opened or the sizes are not
    /// usable (capacity 0, empty frames, frames of 2 GiB or more).
    bool initImageQueue(const QString& fileName, unsigned long long capacity, int width, int height,
                        HXSDataTypes dataType, bool removePrevious);
    /// Opens an existing queue file for reading; false when it cannot be opened or its header
    /// does not fit the file.
    bool initFromFile(const QString& fileName, HXSDataTypes dataType);
    /// Appends one frame (one frame size of bytes); false when not writing or the write failed.
    bool addFrame(const char* pixels);
    /// Ends writing and records the two caller values in the header.
    void finalizeImageQueue(int firstValue, int secondValue);
    unsigned long long getNumberOfFrames() const;
    /// Reads frame \a index (0 the oldest) into \a buffer; false while writing, for an index out
    /// of range, or when the frame could not be read whole.
    bool getFrameAt(unsigned long long index, char* buffer);
    void getFrameInfo(int& width, int& height, int& firstValue, int& secondValue) const;

    /// Bytes of one frame; 0 when the sizes are not usable.
    qint64 frameSize() const;
    QString fileName() const { return m_strFileName; }
    bool isWriting() const { return m_bWriting; }

private:
    void closeFiles();
    void fillHeader(int framesStored);
    qint32 headerField(int offset) const;
    void setHeaderField(int offset, qint32 value);

    HXSDataTypes m_eDataType = HXS_DT_UINT16;
    unsigned long long m_nCapacity = 0;
    int m_iHeight = 0;
    int m_iWidth = 0;
    unsigned long long m_nFramesAdded = 0;
    long long m_nDataOffset = 0;
    long long m_nWriteOffset = 0;
    long long m_nWrapIndex = 0;
    bool m_bWriting = false;
    bool m_bValid = false;
    bool m_bOwnsFile = false;
    QFile* m_pWriter = nullptr;
    QFile* m_pReader = nullptr;
    QString m_strFileName = QStringLiteral("imagequeue.dat");
    QMutex m_mutex;
    QByteArray m_oHeader;
};
