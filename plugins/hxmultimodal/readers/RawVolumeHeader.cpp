#include "readers/RawVolumeHeader.h"

#include <QIODevice>
#include <QStringList>

#include <vector>

namespace {

const QByteArray kMarker = QByteArrayLiteral("##\f\n");
const QByteArray kContinue = QByteArrayLiteral("##\n");

/// The line without its line feed and a carriage return before it.
QString textOf(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromLatin1(line);
}

bool isLine(const QByteArray& line, const QByteArray& expected)
{
    if (line == expected)
        return true;
    // The same line written with a carriage return before its line feed.
    QByteArray crlf = expected;
    crlf.insert(crlf.size() - 1, '\r');
    return line == crlf;
}

void readKey(const QString& strLine, SRawVolumeHeader& h)
{
    const QStringList words = strLine.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto value = [&](int i) { return i < words.size() ? words[i] : QString(); };
    if (strLine.startsWith(QLatin1String("VolumeSize"))) {
        h.bHasVolumeSize = true;
        h.nWidth = value(1).toInt(nullptr, 10);
        h.nHeight = value(2).toInt(nullptr, 10);
        h.nImages = value(3).toInt(nullptr, 10);
    } else if (strLine.startsWith(QLatin1String("VoxelSize"))) {
        h.bHasVoxelSize = true;
        h.strVoxelSize = value(1);
    } else if (strLine.startsWith(QLatin1String("VolumeScale"))) {
        float* spacings[] = {&h.fRowSpacing, &h.fColumnSpacing, &h.fSliceSpacing};
        for (int i = 0; i < 3; ++i) {
            bool bOk = false;
            const float f = value(i + 1).toFloat(&bOk);
            *spacings[i] = bOk ? f : 0.1f;
        }
    } else if (strLine.startsWith(QLatin1String("Field"))) {
        const int nFormat = words.indexOf(QStringLiteral("Format"));
        if (nFormat >= 0 && nFormat + 1 < words.size()) {
            h.bHasFormat = true;
            h.bSigned = words[nFormat + 1] != QLatin1String("u");
        }
    }
}

} // namespace

SRawVolumeHeader readRawVolumeHeader(QIODevice& device)
{
    SRawVolumeHeader h;
    // Lines longer than the buffer come in pieces; only a piece that begins a line can be the
    // marker or a key line.
    std::vector<char> buffer(size_t(kMaxRawHeader) + 2);
    qint64 nRead = 0;
    bool bMarkerSeen = false, bLineStart = true;
    for (;;) {
        const qint64 n = device.readLine(buffer.data(), qint64(buffer.size()));
        if (n <= 0)
            break;
        const QByteArray line = QByteArray::fromRawData(buffer.data(), int(n));
        const bool bWhole = bLineStart;
        bLineStart = line.endsWith('\n');
        nRead += n;
        if (bMarkerSeen) {
            // A line "##" right after the marker keeps the header going.
            if (bWhole && isLine(line, kContinue)) {
                bMarkerSeen = false;
                continue;
            }
            h.bMarker = true;
            h.nOffset = nRead - n;
            return h;
        }
        if (bWhole && isLine(line, kMarker)) {
            bMarkerSeen = true;
            continue;
        }
        // Keys are read within the longest header there may be; past it the search only looks for
        // a marker, so that a longer header is known by its true length.
        if (bWhole && nRead <= kMaxRawHeader + kMarker.size())
            readKey(textOf(line), h);
    }
    if (bMarkerSeen) {
        // The marker was the last line: the voxels follow it.
        h.bMarker = true;
        h.nOffset = nRead;
        return h;
    }
    h.nOffset = 0;
    return h;
}

bool rawVolumeSizeInBounds(const SRawVolumeHeader& header)
{
    auto inBounds = [](int n) { return n >= 1 && n <= kMaxRawVolumeSize; };
    return header.bHasVolumeSize && inBounds(header.nWidth) && inBounds(header.nHeight) && inBounds(header.nImages);
}

qint64 rawVolumeBytes(const SRawVolumeHeader& header)
{
    if (!rawVolumeSizeInBounds(header))
        return -1;
    const int nBytesPerVoxel = header.strVoxelSize == QLatin1String("8") ? 1 : 2;
    return qint64(header.nWidth) * header.nHeight * header.nImages * nBytesPerVoxel;
}
