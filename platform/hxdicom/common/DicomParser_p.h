#pragma once
/// \brief Raw little-endian DICOM element walking over a file or a block of memory.
///
/// The own dataset layout cannot be handed to a general DICOM parser (its records element follows
/// the pixel data, some value lengths are odd, a rewrite leaves stray trailing bytes), so the reader
/// walks elements itself. Every length taken from the bytes is checked against the size of the
/// source before anything is skipped or read, and nesting is bounded, so damaged input ends in a
/// failed step, never in a read outside the source or a large allocation.

#include <QByteArray>
#include <QtGlobal>

class QFile;

namespace hxdicom_p {

/// Random access to a bounded run of bytes.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 size() const = 0;
    /// Reads exactly \a count bytes at \a pos; false when they are not all there.
    virtual bool readAt(qint64 pos, char* dst, qint64 count) = 0;
};

/// The bytes of an open file; the file's position is moved by reads.
class FileSource : public ByteSource {
public:
    explicit FileSource(QFile& file);
    qint64 size() const override { return m_size; }
    bool readAt(qint64 pos, char* dst, qint64 count) override;

private:
    QFile& m_file;
    qint64 m_size;
};

/// A block of memory that the caller keeps alive.
class MemorySource : public ByteSource {
public:
    MemorySource(const char* data, qint64 size) : m_data(data), m_size(data ? qMax<qint64>(size, 0) : 0) {}
    qint64 size() const override { return m_size; }
    bool readAt(qint64 pos, char* dst, qint64 count) override;

private:
    const char* m_data;
    qint64 m_size;
};

constexpr quint32 kUndefinedLength = 0xFFFFFFFFu;

/// Header of one element (or of an item or delimiter, which have no value representation).
struct ElementHeader {
    quint16 group = 0;
    quint16 element = 0;
    char vr[3] = {0, 0, 0}; ///< empty for implicit encoding and for items and delimiters
    quint32 length = 0;     ///< value length, kUndefinedLength when undefined
    qint64 start = 0;       ///< offset of the tag
    qint64 valueStart = 0;  ///< offset of the first value byte

    bool undefinedLength() const { return length == kUndefinedLength; }
    bool is(quint16 g, quint16 e) const { return group == g && element == e; }
    bool hasVr(const char* v) const { return vr[0] == v[0] && vr[1] == v[1]; }
};

/// Outcome of reading one element header.
enum class HeaderResult {
    Ok,
    Truncated, ///< the header or its defined value runs past the end of the source
    Malformed, ///< an explicit value representation is not two capital letters
};

/// Reads the element header at \a pos.
HeaderResult readElementHeader(ByteSource& src, qint64 pos, bool explicitVr, ElementHeader& out);

/// Offset just after the element whose header is \a h, skipping nested items and fragments of an
/// undefined-length value. -1 when the value is malformed or runs past the end of the source.
qint64 elementEnd(ByteSource& src, const ElementHeader& h, bool explicitVr);

/// True when the two bytes are a value representation this reader knows to have a 4-byte length.
bool hasLongLength(const char vr[2]);

/// \a bytes without the trailing zero bytes and blanks that pad DICOM values.
QByteArray withoutPadding(QByteArray bytes);

/// Reads a little-endian 16-bit or 32-bit number from raw bytes.
quint16 readU16(const char* p);
quint32 readU32(const char* p);

/// Finds the first occurrence of the 4 tag bytes of (\a group, \a element) at or after \a from in
/// the file, reading through \a scratch of \a scratchSize bytes (at least 4) block by block.
/// Returns the offset of the first tag byte, or -1 when the tag does not occur.
qint64 findTag(ByteSource& src, qint64 from, quint16 group, quint16 element, char* scratch, qint64 scratchSize);

} // namespace hxdicom_p
