#include "dcmtk/config/osconfig.h"

#include "common/DcmtkLoad_p.h"

#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcerror.h"
#include "dcmtk/dcmdata/dcistrmf.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"
#include "dcmtk/dcmdata/dcxfer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <vector>

namespace hxdicom_p {

namespace {

// Deflate cannot expand data by more than about 1032 to 1; an inflated data set beyond that (or
// beyond 2 GiB) is not what the file holds and is refused.
constexpr qint64 kDeflateRatio = 1032;
constexpr qint64 kMaxInflatedBytes = qint64(2) * 1024 * 1024 * 1024;
// A read that stops at an element (the header reads stop at Pixel Data) needs only the front of
// the data set, where the image description lies: no more than this is inflated and read for it,
// however far the data set runs on.
constexpr qint64 kMaxInflatedHeaderBytes = qint64(64) * 1024 * 1024;

OFCondition loadPlain(const QByteArray& path, DcmFileFormat& file, const DcmTagKey& stopAt)
{
    return file.loadFileUntilTag(path.constData(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect,
                                 stopAt);
}

} // namespace

OFCondition loadFileBounded(const QString& path, DcmFileFormat& file, const DcmTagKey& stopAt)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return EC_InvalidStream;

    // The meta information is never deflated: it tells the data set's transfer syntax.
    DcmInputFileStream stream(encoded.constData());
    if (stream.status().bad())
        return stream.status();
    DcmMetaInfo meta;
    meta.transferInit();
    OFCondition status = meta.read(stream, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
    meta.transferEnd();
    OFString uid;
    if (status.bad() || meta.findAndGetOFString(DCM_TransferSyntaxUID, uid).bad() ||
        DcmXfer(uid.c_str()).getStreamCompression() != ESC_zlib)
        return loadPlain(encoded, file, stopAt);

    const qint64 compressed = QFileInfo(path).size() - qint64(stream.tell());
    const bool header = stopAt != DCM_UndefinedTagKey;
    const qint64 limit = std::min(header ? kMaxInflatedHeaderBytes : kMaxInflatedBytes,
                                  std::max<qint64>(compressed, 1) * kDeflateRatio);
    status = stream.installCompressionFilter(ESC_zlib);
    if (status.bad())
        return status;
    QTemporaryFile inflated;
    if (!inflated.open())
        return EC_InvalidStream;
    std::vector<char> buffer(64 * 1024);
    qint64 total = 0;
    bool cut = false;
    while (stream.good() && !stream.eos()) {
        // One byte past the bound at most: enough to tell that the data set runs on.
        const qint64 wanted = std::min<qint64>(qint64(buffer.size()), limit + 1 - total);
        const offile_off_t got = stream.read(buffer.data(), offile_off_t(wanted));
        if (got <= 0)
            break;
        total += got;
        if (total > limit) {
            // A whole read is refused; a header read goes on with what came before the bound,
            // and an element that runs past it is refused by DCMTK as running past the end.
            if (!header)
                return EC_InvalidStream;
            cut = true;
            const qint64 kept = got - (total - limit);
            if (inflated.write(buffer.data(), kept) != kept)
                return EC_InvalidStream;
            break;
        }
        if (inflated.write(buffer.data(), got) != got)
            return EC_InvalidStream;
    }
    if (!cut && stream.status().bad())
        return stream.status();
    if (!inflated.flush())
        return EC_InvalidStream;

    // Read as a plain data set; values are taken into memory before the temporary file goes.
    DcmDataset dataset;
    const QByteArray inflatedPath = QFile::encodeName(inflated.fileName());
    status = dataset.loadFileUntilTag(inflatedPath.constData(), EXS_LittleEndianExplicit, EGL_noChange,
                                      DCM_MaxReadLength, stopAt);
    if (status.good())
        status = dataset.loadAllDataIntoMemory();
    if (status.bad())
        return status;
    file = DcmFileFormat(&dataset);
    *file.getMetaInfo() = meta;
    return EC_Normal;
}

bool rleHeadersSound(DcmDataset* ds, DcmPixelData* pixels, qint64 frames)
{
    if (!ds || DcmXfer(ds->getOriginalXfer()).getXfer() != EXS_RLELossless)
        return true;
    DcmPixelSequence* sequence = nullptr;
    if (!pixels || frames < 1 || pixels->getEncapsulatedRepresentation(EXS_RLELossless, nullptr, sequence).bad() ||
        !sequence || qint64(sequence->card()) != frames + 1)
        return false;
    for (qint64 frame = 0; frame < frames; ++frame) {
        DcmPixelItem* item = nullptr;
        if (sequence->getItem(item, Uint32(frame + 1)).bad() || !item)
            return false;
        const Uint32 length = item->getLength();
        Uint8* data = nullptr;
        if (length < 64 || item->getUint8Array(data).bad() || !data)
            return false;
        const auto offset = [data](Uint32 k) {
            return Uint32(data[4 * k]) | Uint32(data[4 * k + 1]) << 8 | Uint32(data[4 * k + 2]) << 16 |
                   Uint32(data[4 * k + 3]) << 24;
        };
        const Uint32 segments = offset(0);
        if (segments < 1 || segments > 15 || offset(1) != 64)
            return false;
        for (Uint32 k = 1; k <= segments; ++k)
            if (offset(k) >= length || (k > 1 && offset(k) <= offset(k - 1)))
                return false;
    }
    return true;
}

} // namespace hxdicom_p
