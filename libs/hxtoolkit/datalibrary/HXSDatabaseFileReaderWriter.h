#pragma once
/// \brief The packed data-library container: one ".hxz" (or ".atlas") file holding a set of small
/// data files, each compressed, text files also scrambled.
///
/// A container starts with a main header (version, application, description, a reserved text and
/// two reserved integers), then the number of entries, a table of entry names with the byte offset
/// of each entry's stored buffer, then the stored buffers in table order. Everything is written the
/// way a default QDataStream writes it (big-endian; texts as UTF-16 with a 32-bit byte length,
/// integers as 32-bit signed, byte arrays with a 32-bit length). A stored buffer is qCompress output;
/// text content is scrambled with a repeating-key XOR before compression.
///
/// The scrambling key is part of the file format: containers shipped with the program read back only
/// with it. It is therefore a compile-time constant of the format. It hides the tables from a casual
/// look into the file and nothing more; it is obfuscation, not protection.
///
/// `CHXSDatabaseFileWriter` builds a container from files on disk; `CHXSDatabaseFileReader` lists a
/// container's entries and reads them back. The caller owns both objects and every text passed in or
/// out; each object owns its file. Objects are used by one thread at a time; separate readers may
/// read the same container at the same time.

#include "hxtoolkit_export.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>

/// Key of the container format's text scrambling (ten lower-case ASCII letters). Writer and reader
/// both use it; see the header comment on what it is worth.
constexpr char strEncryptionKey[] = "quernpivot";

/// Scrambles \a data with the repeating \a key: each byte is XORed with the key byte at its position,
/// except a byte equal to that key byte, which stays as it is. \a out receives the result decoded as
/// UTF-8 up to its first zero byte. Applying the function to its own output gives back any input
/// that holds no zero byte. An empty key leaves the bytes unchanged. Always returns true.
HXTOOLKIT_EXPORT bool encryptDecrypt(QByteArray& data, const QString& key, QString& out);

/// The four texts of a container's main header, in file order.
typedef struct tagSMainFileHeader {
    QString m_strVersion;
    QString m_strApplication;
    QString m_strDescription;
    QString m_strReserved;
} SMainFileHeader;

/// One entry of the file table: the file's path while writing (its file-name part is stored), the
/// stored name after reading, and the absolute offset of the entry's stored buffer.
typedef struct tagSFileHeader {
    QString m_strFile;
    qint32 m_nPosition = 0;
} SFileHeader;

/// \brief Writes a packed container from files on disk.
///
/// Calling order: construct; `addFile` for every file; `openFile`; `writeCompressedBuffers`;
/// `closeFile`. The container is written to a temporary file and only replaces an existing file
/// of that name when `closeFile` finds that every byte was written, so a failed write never leaves
/// a truncated container behind.
class HXTOOLKIT_EXPORT CHXSDatabaseFileWriter
{
public:
    CHXSDatabaseFileWriter();
    virtual ~CHXSDatabaseFileWriter();

    CHXSDatabaseFileWriter(const CHXSDatabaseFileWriter&) = delete;
    CHXSDatabaseFileWriter& operator=(const CHXSDatabaseFileWriter&) = delete;

    /// Appends the file at \a path to the entries to write; the file is read later, by
    /// `writeCompressedBuffers`. Always true.
    bool addFile(const QString& path);
    /// Sets the entry count written into the main header. The reader relies on it being equal to
    /// the number of entries, which `addFile` and `clearFileList` keep it at.
    void setFileCount(int count);
    /// Empties the entry list. Always true.
    bool clearFileList();

    /// Starts the container at \a path: writes the main header and a file table for the entries
    /// added so far. False when the file cannot be created.
    bool openFile(const QString& path);
    /// Writes every entry's stored buffer and fills in the table's offsets. An added file that
    /// cannot be read is skipped (its offset stays 0). False when the writer is not open, when a
    /// write fails or when the container would exceed the format's 2 GiB limit.
    bool writeCompressedBuffers();
    /// Finishes the container. Returns true when it was open and every byte reached the file;
    /// false otherwise (a container whose writing failed is discarded, an existing file of that
    /// name stays as it was).
    bool closeFile();

private:
    bool writeMainHeader();
    bool writeFileTable();

    QSaveFile m_oFile;
    QDataStream m_oStream;
    QList<SFileHeader> m_lstFiles;
    SMainFileHeader m_sMainHeader;
    qint32 m_nReserved1 = 0;
    qint32 m_nReserved2 = 0;
    qint32 m_nFileCount = 0;
    QString m_strFilePath;
    quint32 m_nMainHeaderEnd = 0;
    quint32 m_nFileTableEnd = 0;
    bool m_bOpen = false;
    int m_nTableEntries = 0;      ///< entries covered by the table that openFile wrote
    bool m_bWriteFailed = false;  ///< a write failed since openFile; closeFile discards the file
};

/// \brief Reads a packed container: lists its entries and returns an entry's content as text.
///
/// Calling order: construct; `openFile`; any number of `getFileNameList` and `readFileBuffer`;
/// `closeFile`. Every count, length and offset read from the file is checked against the file's
/// size before anything is allocated or read, so a truncated or garbage file is refused instead of
/// crashing or allocating without bound. Entry names that are not a single path component (empty,
/// "." or "..", or holding "/", "\", ":" or NUL) are refused: such entries are neither listed nor
/// read, because callers turn entry names into file names.
class HXTOOLKIT_EXPORT CHXSDatabaseFileReader
{
public:
    CHXSDatabaseFileReader();
    virtual ~CHXSDatabaseFileReader();

    CHXSDatabaseFileReader(const CHXSDatabaseFileReader&) = delete;
    CHXSDatabaseFileReader& operator=(const CHXSDatabaseFileReader&) = delete;

    /// Opens the container at \a path and reads its header and file table. False when the file
    /// cannot be opened or is not a well-formed container (too short, a count or length that does
    /// not fit the file).
    bool openFile(const QString& path);
    /// Appends the stored entry names, in table order, to \a names (which is not cleared). Always
    /// true.
    bool getFileNameList(QStringList& names) const;
    /// Reads the first entry named exactly \a name (case-sensitive) into \a text. A name that is not
    /// in the table leaves \a text unchanged and returns true; callers that must tell "missing"
    /// from "empty" look at `getFileNameList` first. Text entries come back unscrambled; other
    /// entries come back as Latin-1 text, one character per stored byte. A buffer that does not
    /// uncompress gives an empty text. False when the reader is not open or when the entry's buffer
    /// lies outside the file (a truncated container).
    bool readFileBuffer(const QString& name, QString& text);
    /// The path given to `openFile`.
    QString getInputFilePath() const;
    /// Closes the container; returns whether it was open.
    bool closeFile();

private:
    QFile m_oFile;
    QDataStream m_oStream;
    QList<SFileHeader> m_lstFiles;
    SMainFileHeader m_sMainHeader;
    qint32 m_nReserved1 = 0;
    qint32 m_nReserved2 = 0;
    qint32 m_nFileCount = 0;
    QString m_strFilePath;
    quint32 m_nMainHeaderEnd = 0;
    bool m_bOpen = false;
};
