#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include "hxformats/common/PLPlatform.h"

#include <QFileInfo>
#include <QtEndian>

#include <limits>

namespace {

/// Largest offset a container can hold: table positions are 32-bit signed.
constexpr qint64 kMaxContainerSize = std::numeric_limits<qint32>::max();

/// Marks a null text or byte array in the stream encoding.
constexpr quint32 kNullLength = 0xFFFFFFFFu;

/// Deflate cannot shrink data by more than about 1032 to 1; a stored buffer whose length prefix
/// promises more is corrupt, and handing it to qUncompress would allocate the promised size.
constexpr quint64 kMaxDeflateRatio = 1032;

/// Content is stored as scrambled text when it is plain 7-bit ASCII without zero bytes; everything
/// else (zero bytes, UTF-8 sequences, any byte above 0x7F) is stored unchanged as binary. The
/// same test runs on the stored bytes when reading, and scrambled ASCII is ASCII again.
bool isTextContent(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0 || u > 0x7F)
            return false;
    }
    return true;
}

/// qUncompress with a guard on the promised size (see kMaxDeflateRatio).
QByteArray uncompressStored(const QByteArray& stored)
{
    if (stored.size() <= 4)
        return {};
    const quint32 expected = qFromBigEndian<quint32>(stored.constData());
    const quint64 limit = (static_cast<quint64>(stored.size()) - 4 + 1) * kMaxDeflateRatio;
    if (expected > limit)
        return {};
    return qUncompress(stored);
}

} // namespace

bool encryptDecrypt(QByteArray& data, const QString& key, QString& out)
{
    const QByteArray k = key.toLatin1();
    const int m = k.size();
    QByteArray result(data.size() + 1, '\0');
    int j = 0;
    for (int i = 0; i < data.size(); ++i) {
        if (m == 0) {
            result[i] = data[i];
            continue;
        }
        if (j >= m)
            j = 0;
        const char d = data[i];
        result[i] = (d == k[j]) ? d : static_cast<char>(d ^ k[j]);
        ++j;
    }
    out = QString::fromUtf8(result.constData()); // up to the first zero byte
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writer

CHXSDatabaseFileWriter::CHXSDatabaseFileWriter()
{
    m_sMainHeader.m_strVersion = QStringLiteral("3.1");
    m_sMainHeader.m_strApplication = QStringLiteral("Helvix");
    m_sMainHeader.m_strDescription = QStringLiteral("organ atlas");
    m_sMainHeader.m_strReserved = QStringLiteral("xxxxxx");
}

CHXSDatabaseFileWriter::~CHXSDatabaseFileWriter()
{
    m_lstFiles.clear();
    closeFile();
}

bool CHXSDatabaseFileWriter::addFile(const QString& path)
{
    SFileHeader entry;
    entry.m_strFile = path;
    entry.m_nPosition = 0;
    m_lstFiles.append(entry);
    m_nFileCount = m_lstFiles.size();
    return true;
}

void CHXSDatabaseFileWriter::setFileCount(int count)
{
    m_nFileCount = count;
}

bool CHXSDatabaseFileWriter::clearFileList()
{
    m_lstFiles.clear();
    m_nFileCount = 0;
    return true;
}

bool CHXSDatabaseFileWriter::openFile(const QString& path)
{
    if (m_bOpen)
        closeFile();
    m_strFilePath = path;
    m_oFile.setFileName(path);
    // A read-only container is not replaced, as an open for writing would refuse it.
    if (hxformats::isReadOnlyFile(path) || !m_oFile.open(QIODevice::WriteOnly))
        return false;
    m_bOpen = true;
    m_bWriteFailed = false;
    m_oStream.setDevice(&m_oFile);
    m_oStream.resetStatus();
    m_nTableEntries = m_lstFiles.size();
    writeMainHeader();
    m_nMainHeaderEnd = static_cast<quint32>(m_oFile.pos());
    writeFileTable();
    m_nFileTableEnd = static_cast<quint32>(m_oFile.pos());
    if (m_oStream.status() != QDataStream::Ok)
        m_bWriteFailed = true;
    return true;
}

bool CHXSDatabaseFileWriter::writeMainHeader()
{
    m_oStream << m_sMainHeader.m_strVersion << m_sMainHeader.m_strApplication
              << m_sMainHeader.m_strDescription << m_sMainHeader.m_strReserved;
    m_oStream << m_nReserved1 << m_nReserved2 << m_nFileCount;
    return m_oStream.status() == QDataStream::Ok;
}

bool CHXSDatabaseFileWriter::writeFileTable()
{
    // Names are the file-name part of each path; positions are fixed-width, so rewriting the table
    // with real positions later takes exactly the same bytes.
    for (int i = 0; i < m_nTableEntries; ++i)
        m_oStream << QFileInfo(m_lstFiles[i].m_strFile).fileName() << m_lstFiles[i].m_nPosition;
    return m_oStream.status() == QDataStream::Ok;
}

bool CHXSDatabaseFileWriter::writeCompressedBuffers()
{
    if (!m_bOpen)
        return false;
    if (!m_oFile.seek(m_nFileTableEnd))
        m_bWriteFailed = true;
    // Entries added after openFile have no room in the table that openFile wrote; rewriting a
    // longer table would overwrite the first buffers, so only the table's entries are written.
    for (int i = 0; i < m_nTableEntries && !m_bWriteFailed; ++i) {
        SFileHeader& entry = m_lstFiles[i];
        QFile in(entry.m_strFile);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        QByteArray content = in.readAll();
        const bool readOk = in.error() == QFileDevice::NoError;
        in.close();
        if (!readOk)
            continue;
        const qint64 position = m_oFile.pos();
        if (position > kMaxContainerSize) {
            m_bWriteFailed = true;
            break;
        }
        entry.m_nPosition = static_cast<qint32>(position);
        QByteArray prepared;
        if (isTextContent(content)) {
            QString scrambled;
            encryptDecrypt(content, QString::fromLatin1(strEncryptionKey), scrambled);
            prepared = scrambled.toLatin1().left(scrambled.size());
        } else {
            prepared = content;
        }
        m_oStream << qCompress(prepared, -1);
        if (m_oStream.status() != QDataStream::Ok || m_oFile.pos() > kMaxContainerSize)
            m_bWriteFailed = true;
    }
    if (m_bWriteFailed)
        return false;
    if (!m_oFile.seek(m_nMainHeaderEnd)) {
        m_bWriteFailed = true;
        return false;
    }
    writeFileTable();
    if (m_oStream.status() != QDataStream::Ok || m_oFile.pos() != m_nFileTableEnd) {
        m_bWriteFailed = true;
        return false;
    }
    // The stream stays positioned after the table, as after openFile.
    return true;
}

bool CHXSDatabaseFileWriter::closeFile()
{
    if (!m_bOpen)
        return false;
    m_bOpen = false;
    m_oStream.setDevice(nullptr);
    if (m_bWriteFailed || m_oFile.error() != QFileDevice::NoError) {
        m_oFile.cancelWriting();
        m_oFile.commit(); // ends the cancelled write; nothing replaces the target
        return false;
    }
    // A container written over keeps its mode; a new one gets 0644.
    const bool bExisted = QFileInfo::exists(m_strFilePath);
    const bool committed = hxformats::commitSaveFile(m_oFile);
    if (committed && !bExisted)
        hxformats::applyStandardPermissions(m_strFilePath);
    return committed;
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

/// Reads the stream encodings from a file while checking every length against what is left of it.
class BoundedInput
{
public:
    BoundedInput(QFile& file, QDataStream& stream)
        : m_file(file)
        , m_stream(stream)
        , m_size(file.size())
    {
    }

    qint64 remaining() const { return m_size - m_file.pos(); }
    bool ok() const { return m_ok; }

    qint32 readInt()
    {
        if (!m_ok || remaining() < 4) {
            m_ok = false;
            return 0;
        }
        qint32 value = 0;
        m_stream >> value;
        m_ok = m_stream.status() == QDataStream::Ok;
        return value;
    }

    quint32 readLength()
    {
        return static_cast<quint32>(readInt());
    }

    QString readText()
    {
        const quint32 bytes = readLength();
        if (!m_ok || bytes == kNullLength)
            return {};
        if (bytes % 2 != 0 || bytes > static_cast<quint64>(remaining())) {
            m_ok = false;
            return {};
        }
        QByteArray raw(static_cast<int>(bytes), Qt::Uninitialized);
        if (m_stream.readRawData(raw.data(), raw.size()) != raw.size()) {
            m_ok = false;
            return {};
        }
        QString text(raw.size() / 2, Qt::Uninitialized);
        for (int i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromBigEndian<quint16>(raw.constData() + 2 * i));
        return text;
    }

private:
    QFile& m_file;
    QDataStream& m_stream;
    qint64 m_size;
    bool m_ok = true;
};

} // namespace

CHXSDatabaseFileReader::CHXSDatabaseFileReader() = default;

CHXSDatabaseFileReader::~CHXSDatabaseFileReader()
{
    closeFile();
}

bool CHXSDatabaseFileReader::openFile(const QString& path)
{
    if (m_bOpen)
        closeFile();
    m_oFile.setFileName(path);
    m_strFilePath = path;
    if (!m_oFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    if (m_oFile.size() > kMaxContainerSize) {
        m_oFile.close();
        return false;
    }
    m_oStream.setDevice(&m_oFile);
    m_oStream.resetStatus();

    BoundedInput in(m_oFile, m_oStream);
    m_sMainHeader.m_strVersion = in.readText();
    m_sMainHeader.m_strApplication = in.readText();
    m_sMainHeader.m_strDescription = in.readText();
    m_sMainHeader.m_strReserved = in.readText();
    m_nReserved1 = in.readInt();
    m_nReserved2 = in.readInt();
    m_nFileCount = in.readInt();
    m_nMainHeaderEnd = static_cast<quint32>(m_oFile.pos());
    m_lstFiles.clear();

    // Each table entry takes at least 8 bytes (an empty name and a position), so a count that
    // cannot fit in the rest of the file is refused before the table is read.
    bool ok = in.ok() && m_nFileCount >= 0 && static_cast<qint64>(m_nFileCount) * 8 <= in.remaining();
    for (qint32 i = 0; ok && i < m_nFileCount; ++i) {
        SFileHeader entry;
        entry.m_strFile = in.readText();
        entry.m_nPosition = in.readInt();
        ok = in.ok();
        if (ok && hxformats::isSafePathComponent(entry.m_strFile))
            m_lstFiles.append(entry);
    }
    if (!ok) {
        m_lstFiles.clear();
        m_oStream.setDevice(nullptr);
        m_oFile.close();
        return false;
    }
    m_bOpen = true;
    return true;
}

bool CHXSDatabaseFileReader::getFileNameList(QStringList& names) const
{
    for (const SFileHeader& entry : m_lstFiles)
        names.append(entry.m_strFile);
    return true;
}

bool CHXSDatabaseFileReader::readFileBuffer(const QString& name, QString& text)
{
    if (!m_bOpen)
        return false;
    const SFileHeader* found = nullptr;
    for (const SFileHeader& entry : qAsConst(m_lstFiles)) {
        if (entry.m_strFile == name) {
            found = &entry;
            break;
        }
    }
    if (!found)
        return true;

    // A file the writer could not read keeps position 0: its entry has no stored buffer.
    const qint64 position = found->m_nPosition;
    if (position < static_cast<qint64>(m_nMainHeaderEnd)) {
        text.clear();
        return true;
    }
    const qint64 size = m_oFile.size();
    if (position + 4 > size || !m_oFile.seek(position))
        return false;
    m_oStream.resetStatus();
    BoundedInput in(m_oFile, m_oStream);
    const quint32 length = in.readLength();
    if (!in.ok())
        return false;
    QByteArray stored;
    if (length != kNullLength) {
        if (length > static_cast<quint64>(in.remaining()))
            return false;
        stored.resize(static_cast<int>(length));
        if (m_oStream.readRawData(stored.data(), stored.size()) != stored.size())
            return false;
    }

    QByteArray content = uncompressStored(stored);
    if (isTextContent(content)) {
        QString plain;
        encryptDecrypt(content, QString::fromLatin1(strEncryptionKey), plain);
        text = plain;
    } else {
        text = QString::fromLatin1(content.constData(), content.size());
    }
    return true;
}

QString CHXSDatabaseFileReader::getInputFilePath() const
{
    return m_strFilePath;
}

bool CHXSDatabaseFileReader::closeFile()
{
    if (!m_bOpen)
        return false;
    m_oStream.setDevice(nullptr);
    m_oFile.close();
    m_bOpen = false;
    return true;
}
