/*
 * Presents a list of single-sample DICOM files as one series of frames, numbered from 1, with
 * unsigned samples of 1, 2 or 4 bytes. Loading keeps the first accepted file in memory as the
 * header and the others as path and frame count. Reading a frame finds its file, reloads that file
 * unless it is already held, has DCMTK decode the frame into m_raw and converts it into m_frame,
 * which callers then see. Tag queries are answered from the first file. A separate function sorts
 * file names by slice position.
 */
#include "dcmtk/config/osconfig.h"

#include "image/CHXDcmImage.h"

#include "common/DcmtkEntries_p.h"
#include "common/DcmtkLoad_p.h"
#include "common/DcmtkSetup_p.h"
#include "common/DicomTagNames.h"

#include "hximage/CILImage.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcsequen.h"
#include "dcmtk/dcmdata/dcxfer.h"

#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A frame is decoded into memory; frames beyond this size are refused.
constexpr qint64 kMaxFrameBytes = qint64(512) * 1024 * 1024;

/// The image description of one file, checked against the pixel data it holds.
struct Description {
    int rows = 0;
    int columns = 0;
    int bitsAllocated = 0;
    int bitsStored = 0;
    bool isSigned = false;
    qint64 frames = 0;

    // Computed in 64 bits: 65535 x 65535 samples of 4 bytes are about 17 * 10^9 bytes, too many
    // for an int.
    qint64 frameBytes() const { return qint64(rows) * columns * (bitsAllocated / 8); }
    // The frame count is not compared, so files with different numbers of frames can form one
    // series.
    bool sameLayout(const Description& o) const
    {
        return rows == o.rows && columns == o.columns && bitsAllocated == o.bitsAllocated &&
               bitsStored == o.bitsStored && isSigned == o.isSigned;
    }
};

bool loadWhole(const QString& path, DcmFileFormat& file)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // Values above the default read length stay in the file until they are asked for, so the
    // pixel data of a large file is not read here.
    return hxdicom_p::loadFileBounded(path, file, DCM_UndefinedTagKey).good();
}

/// Reads and checks the image description of a loaded file. Refuses colour data, depths other
/// than 8, 16 or 32 bits allocated, and frame counts the pixel data cannot hold.
bool describe(DcmFileFormat& file, Description& d, QString* reason)
{
    DcmDataset* ds = file.getDataset();
    auto fail = [reason](const char* text) {
        if (reason)
            *reason = QString::fromLatin1(text);
        return false;
    };
    // Shared by the lookups below; each tests its own result before using v, so an absent tag does
    // not pick up the value of the tag before it.
    Uint16 v = 0;
    d.rows = ds->findAndGetUint16(DCM_Rows, v).good() ? v : 0;
    d.columns = ds->findAndGetUint16(DCM_Columns, v).good() ? v : 0;
    if (d.rows <= 0 || d.columns <= 0)
        return fail("no rows or columns");
    const int samples = ds->findAndGetUint16(DCM_SamplesPerPixel, v).good() ? v : 1;
    if (samples != 1)
        return fail("more than one sample per pixel");
    d.bitsAllocated = ds->findAndGetUint16(DCM_BitsAllocated, v).good() ? v : 0;
    if (d.bitsAllocated != 8 && d.bitsAllocated != 16 && d.bitsAllocated != 32)
        return fail("unsupported bits allocated");
    d.bitsStored = ds->findAndGetUint16(DCM_BitsStored, v).good() ? v : d.bitsAllocated;
    // Keeps the bits stored between 1 and the bits allocated, which the shifts in convertFrame
    // rely on: 20 stored in 16 allocated becomes 16.
    if (d.bitsStored <= 0 || d.bitsStored > d.bitsAllocated)
        d.bitsStored = d.bitsAllocated;
    d.isSigned = ds->findAndGetUint16(DCM_PixelRepresentation, v).good() && v == 1;
    Sint32 frames = 1;
    if (ds->findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
        frames = 1;
    d.frames = frames;

    DcmElement* element = nullptr;
    if (ds->findAndGetElement(DCM_PixelData, element).bad() || !element)
        return fail("no pixel data");
    DcmPixelData* pixels = hxdicom_p::pixelDataOf(ds);
    if (!pixels)
        return fail("pixel data of another value representation");
    // At least 1 here, because rows, columns and whole bytes per sample were checked above, so the
    // division below cannot be by zero.
    const qint64 frameBytes = d.frameBytes();
    if (frameBytes > kMaxFrameBytes)
        return fail("frame too large");
    DcmXfer xfer(ds->getOriginalXfer());
    if (xfer.isEncapsulated()) {
        // Every frame takes at least one fragment after the offset table.
        DcmPixelSequence* sequence = nullptr;
        if (pixels->getEncapsulatedRepresentation(ds->getOriginalXfer(), nullptr, sequence).bad() || !sequence)
            return fail("no compressed pixel data");
        // The first item is the offset table. An empty sequence gives -1 and is refused by the
        // same test.
        const qint64 fragments = qint64(sequence->card()) - 1;
        if (fragments < d.frames)
            return fail("fewer fragments than frames");
        if (!hxdicom_p::rleHeadersSound(ds, pixels, d.frames))
            return fail("RLE frames whose segments lie outside their fragments");
    } else if (qint64(element->getLength()) / frameBytes < d.frames) {
        // The division counts whole frames: at 512 x 512 with 16 bits a frame takes 524288 bytes,
        // so 1000000 bytes hold one frame and a count of 2 is refused.
        return fail("pixel data shorter than its frames");
    }
    return true;
}

template <typename T>
T loadValue(const unsigned char* p)
{
    // Copied instead of cast, because p need not be aligned for T.
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

/// The stored values of \a count samples of \a In bytes as unsigned values of \a Out bytes:
/// masked to the bits stored, signed ones moved up by half the range.
template <typename In, typename Out>
void convertSamples(const unsigned char* raw, qint64 count, quint32 mask, quint32 signBit, bool isSigned, unsigned char* out)
{
    for (qint64 i = 0; i < count; ++i) {
        quint32 value = loadValue<In>(raw + i * qint64(sizeof(In)));
        value &= mask;
        // Flipping the sign bit keeps the order of signed values. With 12 bits stored (mask 0xFFF,
        // sign bit 0x800), -2048 is stored as 0x800 and becomes 0, 0 becomes 2048, and -1 is
        // stored as 0xFFF and becomes 2047.
        if (isSigned)
            value = (value ^ signBit) & mask;
        // Loses nothing, since outputBytes() picks a width that holds all the bits stored and the
        // mask has cleared the rest.
        const Out w = Out(value);
        std::memcpy(out + i * qint64(sizeof(Out)), &w, sizeof(Out));
    }
}

/// Stored values of a raw frame as unsigned values of \a outBytes bytes: masked to the bits stored,
/// signed ones moved up by half the range.
void convertFrame(const std::vector<unsigned char>& raw, const Description& d, int outBytes,
                  std::vector<unsigned char>& out)
{
    const qint64 count = qint64(d.rows) * d.columns;
    const int inBytes = d.bitsAllocated / 8;
    // Shifting a 32-bit value by 32 is undefined in C++, so the full depth gets its mask directly;
    // 12 bits give 0xFFF.
    const quint32 mask = d.bitsStored >= 32 ? 0xFFFFFFFFu : ((1u << d.bitsStored) - 1u);
    const quint32 signBit = 1u << (d.bitsStored - 1);
    // Every sample is written below.
    out.resize(size_t(count) * size_t(outBytes));
    const unsigned char* in = raw.data();
    unsigned char* q = out.data();
    const bool s = d.isSigned;
    // The key joins both widths: 2 bytes in and 1 out give 17, 4 in and 4 out give 36, the
    // default. One byte in with a wider output cannot occur, because the bits stored never exceed
    // the bits allocated.
    switch (inBytes * 8 + outBytes) {
    case 9:
        convertSamples<quint8, quint8>(in, count, mask, signBit, s, q);
        break;
    case 17:
        convertSamples<quint16, quint8>(in, count, mask, signBit, s, q);
        break;
    case 18:
        convertSamples<quint16, quint16>(in, count, mask, signBit, s, q);
        break;
    case 33:
        convertSamples<quint32, quint8>(in, count, mask, signBit, s, q);
        break;
    case 34:
        convertSamples<quint32, quint16>(in, count, mask, signBit, s, q);
        break;
    default:
        convertSamples<quint32, quint32>(in, count, mask, signBit, s, q);
        break;
    }
}

// Follows the bits stored, not the bits allocated: 8 bits stored in 16 come out as 1 byte, 12 bits
// as 2 and 17 bits as 4.
int outputBytes(int bitsStored)
{
    return bitsStored <= 8 ? 1 : bitsStored <= 16 ? 2 : 4;
}

} // namespace

struct CHXDcmImage::Data {
    DcmFileFormat header;                 ///< the first file
    Description description;              ///< of the first file, shared by every kept file
    std::unique_ptr<DcmFileFormat> pixels; ///< the file whose frame was read last
    // Index into m_files of the file in pixels, -1 when none is held. It is never 0, as the first
    // file is served from header; both members have to change together.
    int pixelsIndex = -1;
};

CHXDcmImage::CHXDcmImage() = default;
// Defaulted here, where Data is a complete type, so that the pointer owning it can delete it.
CHXDcmImage::~CHXDcmImage() = default;

// Ends the validity of pointers from get_data() and getHeaderTagSequence(). The memory of m_raw
// stays reserved until releaseFrameBuffers().
void CHXDcmImage::clear()
{
    m_pData.reset();
    m_files.clear();
    m_nFrameCount = 0;
    m_nWidth = m_nHeight = 0;
    m_nBitsAllocated = m_nBitsStored = 0;
    m_bSigned = false;
    m_frame.clear();
}

// Asks for more than a readable DICOM file: when Rows or Columns is missing or has no value, the
// result is false. Reading stops at the pixel data.
bool CHXDcmImage::isDICOM(const QString& path)
{
    hxdicom_p::ensureDcmtk();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    DcmFileFormat file;
    if (hxdicom_p::loadFileBounded(path, file, DCM_PixelData).bad())
        return false;
    DcmDataset* ds = file.getDataset();
    return ds && ds->tagExistsWithValue(DCM_Rows) && ds->tagExistsWithValue(DCM_Columns);
}

// Each output may be null and is written on success alone, so after false the caller's values are
// unchanged. Unlike isDICOM, a size tag counts as present even when it is empty.
bool CHXDcmImage::readSizeTags(const QString& path, bool* pHasColumns, bool* pHasRows, int* pBits)
{
    hxdicom_p::ensureDcmtk();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    DcmFileFormat file;
    if (hxdicom_p::loadFileBounded(path, file, DCM_PixelData).bad())
        return false;
    DcmDataset* ds = file.getDataset();
    if (!ds)
        return false;
    if (pHasColumns)
        *pHasColumns = ds->tagExists(DCM_Columns);
    if (pHasRows)
        *pHasRows = ds->tagExists(DCM_Rows);
    // Bits stored win over bits allocated; the result is 0 when the file gives neither.
    if (pBits) {
        Uint16 nStored = 0, nAllocated = 0;
        ds->findAndGetUint16(DCM_BitsStored, nStored);
        ds->findAndGetUint16(DCM_BitsAllocated, nAllocated);
        *pBits = nStored > 0 ? int(nStored) : int(nAllocated);
    }
    return true;
}

bool CHXDcmImage::LoadFromDICOMFile(const QString& path)
{
    return LoadFromDICOMFiles(QStringList{path});
}

// The previous series is dropped even if nothing new can be loaded. Files are taken in the order
// given, and an unsuitable one is skipped with a warning; the result is true once one file is
// kept. The first accepted file, not the first in the list, sets the layout the later ones must
// match.
bool CHXDcmImage::LoadFromDICOMFiles(const QStringList& paths)
{
    hxdicom_p::ensureDcmtk();
    clear();
    auto data = std::make_unique<Data>();
    bool haveFirst = false;
    qint64 total = 0;
    for (const QString& path : paths) {
        DcmFileFormat loaded;
        // Once the header file is found, further files go into the local object and are freed at
        // the end of the round, so a long series does not stay in memory.
        DcmFileFormat& file = haveFirst ? loaded : data->header;
        Description d;
        QString reason;
        if (!loadWhole(path, file)) {
            qWarning().noquote() << "DICOM image: unable to read" << path << "- file skipped";
            continue;
        }
        if (!describe(file, d, &reason)) {
            qWarning().noquote() << "DICOM image:" << path << "not loaded:" << reason;
            continue;
        }
        if (haveFirst && !d.sameLayout(data->description)) {
            qWarning().noquote() << "DICOM image:" << path
                                 << "differs from the first file in rows, columns or bits - file skipped";
            continue;
        }
        // Summed in 64 bits and tested before the total is narrowed to int. The loop ends here, so
        // no later file is taken even if it would still fit.
        if (total + d.frames > std::numeric_limits<int>::max()) {
            qWarning().noquote() << "DICOM image: too many frames, files from" << path << "on skipped";
            break;
        }
        if (!haveFirst) {
            data->description = d;
            haveFirst = true;
        }
        total += d.frames;
        // The order of the entries defines the frame numbers: files with 3 and 2 frames supply
        // frames 1 to 3 and 4 to 5.
        m_files.append(FileEntry{path, int(d.frames)});
    }
    if (!haveFirst) {
        clear();
        return false;
    }
    const Description& d = data->description;
    m_nWidth = d.columns;
    m_nHeight = d.rows;
    m_nBitsAllocated = d.bitsAllocated;
    m_nBitsStored = d.bitsStored;
    m_bSigned = d.isSigned;
    m_nFrameCount = int(total);
    // Handed over last; a set m_pData is what the other methods take as the sign of a loaded
    // series.
    m_pData = std::move(data);
    return true;
}

QStringList CHXDcmImage::getLoadedFiles() const
{
    QStringList list;
    for (const FileEntry& entry : m_files)
        list.append(entry.path);
    return list;
}

QString CHXDcmImage::getFileOfFrame(unsigned int frame) const
{
    if (frame == kFirstFrame)
        frame = 1;
    if (frame < 1 || frame > unsigned(m_nFrameCount))
        return QString();
    // Index counted from 0 that shrinks by the frames of each file passed. With files of 3 and 2
    // frames, frame 5 starts as 4, becomes 1 after the first file and falls into the second.
    unsigned int local = frame - 1;
    for (const FileEntry& entry : m_files) {
        if (local < unsigned(entry.frames))
            return entry.path;
        local -= unsigned(entry.frames);
    }
    return QString();
}

int CHXDcmImage::getFrameCount() const
{
    return m_nFrameCount;
}

int CHXDcmImage::getWidth() const
{
    return m_nWidth;
}

int CHXDcmImage::getHeight() const
{
    return m_nHeight;
}

// Depth of the samples handed out, not of those stored: 12 bits stored give 16 here and 12 from
// getActualDepth(). 0 when nothing is loaded.
int CHXDcmImage::getDepth() const
{
    return m_pData ? 8 * outputBytes(m_nBitsStored) : 0;
}

int CHXDcmImage::getActualDepth() const
{
    return m_nBitsStored;
}

int CHXDcmImage::getBytesPerSample() const
{
    return m_pData ? outputBytes(m_nBitsStored) : 0;
}

// Describes the samples in the file. Frames are handed out unsigned either way, so for signed data
// half the range, 2048 at 12 bits, has to be subtracted to get the stored value back.
bool CHXDcmImage::isSigned() const
{
    return m_bSigned;
}

// Fills m_frame with the converted frame. On failure m_frame may still hold the frame read before,
// so callers must go by the result.
bool CHXDcmImage::readFrame(unsigned int frame)
{
    if (!m_pData || m_nFrameCount <= 0)
        return false;
    if (frame == kFirstFrame)
        frame = 1;
    if (frame < 1 || frame > unsigned(m_nFrameCount))
        return false;
    // The file that holds the frame, and the frame's index inside it.
    int index = 0;
    unsigned int local = frame - 1;
    // Leaves index at the file and local at the frame inside it, counted from 0 as DCMTK expects.
    while (index < m_files.size() && local >= unsigned(m_files[index].frames)) {
        local -= unsigned(m_files[index].frames);
        ++index;
    }
    if (index >= m_files.size())
        return false;
    Data& data = *m_pData;
    DcmFileFormat* file = nullptr;
    if (index == 0) {
        file = &data.header;
    } else {
        // One file besides the first is held at a time, so neighbouring frames of a multi-frame
        // file need one load, while alternating between two later files loads on each change.
        if (data.pixelsIndex != index || !data.pixels) {
            auto loaded = std::make_unique<DcmFileFormat>();
            Description d;
            // The file may have changed since the series was loaded: its description is checked again.
            if (!loadWhole(m_files[index].path, *loaded) || !describe(*loaded, d, nullptr) ||
                !d.sameLayout(data.description) || d.frames <= qint64(local)) {
                // The file held before is given up too, leaving the index and the pointer in step;
                // the next call tries to load again.
                data.pixels.reset();
                data.pixelsIndex = -1;
                return false;
            }
            data.pixels = std::move(loaded);
            data.pixelsIndex = index;
        }
        file = data.pixels.get();
    }
    DcmDataset* ds = file->getDataset();
    DcmPixelData* pixels = hxdicom_p::pixelDataOf(ds);
    if (!pixels)
        return false;
    const Description& d = data.description;
    Uint32 frameSize = 0;
    // convertFrame reads frameBytes() bytes from m_raw without a check of its own, so a smaller
    // size from DCMTK must be refused here. A larger one is accepted up to the frame limit.
    if (pixels->getUncompressedFrameSize(ds, frameSize).bad() || qint64(frameSize) < d.frameBytes() ||
        qint64(frameSize) > kMaxFrameBytes)
        return false;
    // The buffer is kept from frame to frame: a series reads one frame of each file in turn.
    m_raw.resize(frameSize);
    // For compressed data, 0 leaves it to DCMTK to find the fragment at which the frame begins.
    Uint32 startFragment = 0;
    OFString colourModel;
    if (pixels->getUncompressedFrame(ds, Uint32(local), startFragment, m_raw.data(), frameSize, colourModel).bad())
        return false;
    convertFrame(m_raw, d, outputBytes(d.bitsStored), m_frame);
    return true;
}

// The pointer leads into m_frame and belongs to this object. The next frame read, a new load or
// releaseFrameBuffers() overwrites or invalidates it; a caller that needs the samples longer has
// to copy them.
const void* CHXDcmImage::get_data(unsigned int frame)
{
    if (!readFrame(frame)) {
        // Drops the frame of an earlier call, which a failed read can leave behind.
        m_frame.clear();
        return nullptr;
    }
    return m_frame.data();
}

void CHXDcmImage::releaseFrameBuffers()
{
    // Swapping with an empty vector gives the memory back; clear() would keep it reserved.
    std::vector<unsigned char>().swap(m_frame);
    std::vector<unsigned char>().swap(m_raw);
}

// Data with more than 16 bits stored is refused before anything is decoded; get_data() still
// delivers it, as 4-byte samples.
bool CHXDcmImage::getDicomImage(unsigned int frame, CILImage* image)
{
    if (!image || !m_pData || m_nBitsStored > 16 || !readFrame(frame))
        return false;
    const HXSDataTypes type = m_nBitsStored <= 8 ? HXS_DT_UINT8 : HXS_DT_UINT16;
    return image->initWithData(type, m_nWidth, m_nHeight, m_frame.data());
}

QString CHXDcmImage::getPhotometricInterpretation() const
{
    if (!m_pData)
        return QString();
    OFString value;
    if (m_pData->header.getDataset()->findAndGetOFString(DCM_PhotometricInterpretation, value).bad())
        return QString();
    return hxdicom_p::textOf(value);
}

// Null and empty results differ: null means that nothing is loaded, a number is not valid
// hexadecimal or the tag is absent, while an empty text means that the tag is there but yields no
// text.
QString CHXDcmImage::getTagValue(const QString& group, const QString& element) const
{
    if (!m_pData)
        return QString();
    bool okGroup = false, okElement = false;
    const quint16 g = group.trimmed().toUShort(&okGroup, 16);
    const quint16 e = element.trimmed().toUShort(&okElement, 16);
    if (!okGroup || !okElement)
        return QString();
    const DcmTagKey key(g, e);
    // DCMTK keeps group 0002 in the meta information, apart from the data set, so a search of the
    // data set would not find it.
    DcmItem* item = g == 0x0002 ? static_cast<DcmItem*>(m_pData->header.getMetaInfo())
                                : static_cast<DcmItem*>(m_pData->header.getDataset());
    if (!item || !item->tagExists(key))
        return QString();
    OFString value;
    QString text;
    if (item->findAndGetOFStringArray(key, value).good())
        text = hxdicom_p::textOf(value);
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}

QString CHXDcmImage::getTagName(quint16 group, quint16 element)
{
    return hxdicom::tagName(group, element);
}

QString CHXDcmImage::getTagName(const QString& group, const QString& element)
{
    bool okGroup = false, okElement = false;
    const quint16 g = group.trimmed().toUShort(&okGroup, 16);
    const quint16 e = element.trimmed().toUShort(&okElement, 16);
    // Text that is not a 16-bit hexadecimal number still goes through the lookup, as (FFFF,FFFF),
    // so the caller gets a name the usual way.
    if (!okGroup || !okElement)
        return hxdicom::tagName(0xFFFF, 0xFFFF);
    return hxdicom::tagName(g, e);
}

// Searches the data set of the first file, not its meta information. The sequence still belongs to
// that file, so the caller must not delete it or use it after the next load or clear().
DcmSequenceOfItems* CHXDcmImage::getHeaderTagSequence(quint16 group, quint16 element) const
{
    if (!m_pData)
        return nullptr;
    DcmSequenceOfItems* sequence = nullptr;
    if (m_pData->header.getDataset()->findAndGetSequence(DcmTagKey(group, element), sequence).bad())
        return nullptr;
    return sequence;
}

SGroupElemInfoMap CHXDcmImage::getGroupElementInfo() const
{
    SGroupElemInfoMap map;
    if (m_pData) {
        // Both calls add to one map, whose keys begin with the group, so the entries come out
        // sorted by tag.
        hxdicom_p::addHeaderEntries(m_pData->header.getMetaInfo(), map);
        hxdicom_p::addHeaderEntries(m_pData->header.getDataset(), map);
    }
    return map;
}

// ---- Series order ------------------------------------------------------------------------------

QStringList sortDICOMFileListByPosition(const QStringList& names, const QString& folder)
{
    hxdicom_p::ensureDcmtk();
    // Sort record of one name. A file that is missing, unreadable or without any of the position
    // tags keeps hasKey false and still appears in the result.
    struct Keyed {
        QString name;
        bool hasKey = false;
        double key = 0;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(names.size()));
    for (const QString& name : names) {
        Keyed k;
        k.name = name;
        DcmFileFormat file;
        // Joined as they stand, so folder has to end with a separator: "scan" and "1.dcm" would
        // give "scan1.dcm".
        const QString path = folder + name;
        if (QFileInfo(path).isFile() && hxdicom_p::loadFileBounded(path, file, DCM_PixelData).good()) {
            DcmDataset* ds = file.getDataset();
            Float64 pos[3] = {0, 0, 0}, ori[6] = {0, 0, 0, 0, 0, 0};
            bool havePos = true, haveOri = true;
            for (unsigned long i = 0; i < 3; ++i)
                havePos = havePos && ds->findAndGetFloat64(DCM_ImagePositionPatient, pos[i], i).good();
            for (unsigned long i = 0; i < 6; ++i)
                haveOri = haveOri && ds->findAndGetFloat64(DCM_ImageOrientationPatient, ori[i], i).good();
            Float64 location = 0;
            Sint32 instance = 0;
            if (havePos && haveOri) {
                // The slice normal is the cross product of the row and column directions.
                const double n[3] = {ori[1] * ori[5] - ori[2] * ori[4], ori[2] * ori[3] - ori[0] * ori[5],
                                     ori[0] * ori[4] - ori[1] * ori[3]};
                // Position of the image along its normal. For rows (1,0,0) and columns (0,1,0) the
                // normal is (0,0,1), so an image at (-120, -80, 35.5) gets the key 35.5.
                k.key = pos[0] * n[0] + pos[1] * n[1] + pos[2] * n[2];
                k.hasKey = true;
            } else if (ds->findAndGetFloat64(DCM_SliceLocation, location).good()) {
                k.key = location;
                k.hasKey = true;
            } else if (ds->findAndGetSint32(DCM_InstanceNumber, instance).good()) {
                k.key = instance;
                k.hasKey = true;
            }
        }
        keyed.push_back(k);
    }
    // Names with a key come first, in ascending order. Two names without one compare as equal, and
    // the stable sort keeps them, like names with equal keys, in the order given.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.hasKey != b.hasKey)
            return a.hasKey;
        return a.hasKey && a.key < b.key;
    });
    QStringList sorted;
    for (const Keyed& k : keyed)
        sorted.append(k.name);
    return sorted;
}
