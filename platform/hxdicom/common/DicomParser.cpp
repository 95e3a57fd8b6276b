/*
 * Walks little-endian DICOM elements by offset, without keeping their values. A header is decoded
 * first and its defined length checked against the source; the end of the element then follows
 * from that header. For an undefined length, elementEndAt, skipItems and skipItemContent call one
 * another until the matching delimiter is reached, and a failure at an inner level ends the whole
 * walk with -1.
 */
#include "common/DicomParser_p.h"

#include <QFile>

#include <cstring>

namespace hxdicom_p {

namespace {

// Deeper nesting than this does not occur in real headers; refusing it keeps recursion bounded on
// damaged input.
constexpr int kMaxDepth = 32;

qint64 skipItems(ByteSource& src, qint64 pos, bool explicitVr, int depth);

// Offset after an element, following undefined-length values through their items.
qint64 elementEndAt(ByteSource& src, const ElementHeader& h, bool explicitVr, int depth)
{
    // No bounds test is needed for a header that came back Ok: readElementHeader has checked that
    // the value fits.
    if (!h.undefinedLength())
        return h.valueStart + h.length;
    if (depth > kMaxDepth)
        return -1;
    // The items of an undefined-length UN value are encoded implicitly, whatever the file uses.
    const bool innerExplicit = explicitVr && !h.hasVr("UN");
    // A sequence inside an undefined-length item costs two levels, one here and one for the item.
    // The limit of 32 thus admits 16 such sequences inside one another; the 17th fails in
    // skipItems at depth 33.
    return skipItems(src, h.valueStart, innerExplicit, depth + 1);
}

// Elements of an undefined-length item up to and including its item delimiter.
qint64 skipItemContent(ByteSource& src, qint64 pos, bool explicitVr, int depth)
{
    if (depth > kMaxDepth)
        return -1;
    for (;;) {
        ElementHeader h;
        if (readElementHeader(src, pos, explicitVr, h) != HeaderResult::Ok)
            return -1;
        if (h.is(0xFFFE, 0xE00D))
            return h.valueStart;
        if (h.group == 0xFFFE)
            return -1;
        const qint64 end = elementEndAt(src, h, explicitVr, depth);
        // Also catches -1 from a nested level. As pos has to grow with every element, the loop
        // cannot run forever.
        if (end <= pos)
            return -1;
        pos = end;
    }
}

// Items (or fragments) of an undefined-length value up to and including the sequence delimiter.
qint64 skipItems(ByteSource& src, qint64 pos, bool explicitVr, int depth)
{
    if (depth > kMaxDepth)
        return -1;
    for (;;) {
        ElementHeader h;
        if (readElementHeader(src, pos, explicitVr, h) != HeaderResult::Ok)
            return -1;
        if (h.is(0xFFFE, 0xE0DD))
            return h.valueStart;
        if (!h.is(0xFFFE, 0xE000))
            return -1;
        // Compressed fragments have a defined length and are stepped over as a whole; an item of
        // undefined length has to be walked element by element.
        const qint64 end = h.undefinedLength() ? skipItemContent(src, h.valueStart, explicitVr, depth + 1)
                                               : h.valueStart + h.length;
        if (end <= pos)
            return -1;
        pos = end;
    }
}

} // namespace

FileSource::FileSource(QFile& file) : m_file(file), m_size(file.size()) {}

bool FileSource::readAt(qint64 pos, char* dst, qint64 count)
{
    // Written as a subtraction because pos + count could overflow.
    if (pos < 0 || count < 0 || pos > m_size || count > m_size - pos)
        return false;
    if (count == 0)
        return true;
    if (!m_file.seek(pos))
        return false;
    // A short read counts as failure, for example when the file has shrunk since the constructor
    // took its size.
    return m_file.read(dst, count) == count;
}

bool MemorySource::readAt(qint64 pos, char* dst, qint64 count)
{
    if (pos < 0 || count < 0 || pos > m_size || count > m_size - pos)
        return false;
    if (count > 0)
        std::memcpy(dst, m_data + pos, size_t(count));
    return true;
}

QByteArray withoutPadding(QByteArray bytes)
{
    while (!bytes.isEmpty() && (bytes.endsWith('\0') || bytes.endsWith(' ')))
        bytes.chop(1);
    return bytes;
}

quint16 readU16(const char* p)
{
    // Read as unsigned, since a plain char above 0x7F may be negative and would set the upper bits
    // of the result.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | (u[1] << 8));
}

quint32 readU32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

bool hasLongLength(const char vr[2])
{
    static const char* const kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                        "SV", "UC", "UN", "UR", "UT", "UV"};
    for (const char* v : kLong) {
        if (vr[0] == v[0] && vr[1] == v[1])
            return true;
    }
    return false;
}

HeaderResult readElementHeader(ByteSource& src, qint64 pos, bool explicitVr, ElementHeader& out)
{
    char b[12];
    if (!src.readAt(pos, b, 8))
        return HeaderResult::Truncated;
    out = ElementHeader();
    out.start = pos;
    out.group = readU16(b);
    out.element = readU16(b + 2);
    if (out.group == 0xFFFE || !explicitVr) {
        // Items and delimiters never carry a value representation.
        out.length = readU32(b + 4);
        out.valueStart = pos + 8;
    } else {
        if (b[4] < 'A' || b[4] > 'Z' || b[5] < 'A' || b[5] > 'Z')
            return HeaderResult::Malformed;
        out.vr[0] = b[4];
        out.vr[1] = b[5];
        if (hasLongLength(out.vr)) {
            // The long form has two reserved bytes after the representation and its length at
            // offset 8, so the value starts at 12 instead of 8.
            if (!src.readAt(pos + 8, b + 8, 4))
                return HeaderResult::Truncated;
            out.length = readU32(b + 8);
            out.valueStart = pos + 12;
        } else {
            out.length = readU16(b + 6);
            out.valueStart = pos + 8;
        }
    }
    if (!out.undefinedLength() && qint64(out.length) > src.size() - out.valueStart)
        return HeaderResult::Truncated;
    return HeaderResult::Ok;
}

qint64 elementEnd(ByteSource& src, const ElementHeader& h, bool explicitVr)
{
    return elementEndAt(src, h, explicitVr, 0);
}

qint64 findTag(ByteSource& src, qint64 from, quint16 group, quint16 element, char* scratch, qint64 scratchSize)
{
    // A block of 3 bytes would advance the search by n - 3 = 0 and never end; 4 bytes advance it
    // by one.
    if (!scratch || scratchSize < 4 || from < 0)
        return -1;
    // Tag bytes in file order: (7FE0,0010) becomes E0 7F 10 00. The match is on bytes alone, so
    // the same four bytes inside a value are found too.
    const char pattern[4] = {char(group & 0xFF), char(group >> 8), char(element & 0xFF), char(element >> 8)};
    const qint64 size = src.size();
    qint64 pos = from;
    while (pos <= size - 4) {
        const qint64 n = qMin(scratchSize, size - pos);
        if (!src.readAt(pos, scratch, n))
            return -1;
        for (qint64 i = 0; i + 4 <= n; ++i) {
            if (scratch[i] == pattern[0] && std::memcmp(scratch + i, pattern, 4) == 0)
                return pos + i;
        }
        if (pos + n >= size)
            break;
        pos += n - 3; // the next block repeats the last 3 bytes, so a tag across the seam is found
    }
    return -1;
}

} // namespace hxdicom_p
