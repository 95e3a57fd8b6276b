// Frame reading of CDicomReader: uncompressed frames straight from the file, compressed ones
// through DCMTK's decoders.

#include "dcmtk/config/osconfig.h"

#include "reader/CDicomReaderDcmtk_p.h"

#include "common/DcmtkEntries_p.h"
#include "common/DcmtkLoad_p.h"
#include "common/DcmtkSetup_p.h"
#include "common/DicomStatus.h"

#include "hximage/CILImage.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcxfer.h"

#include <QFile>

#include <limits>

using namespace hxdicom;

namespace {

// A compressed frame is decoded into memory; frames beyond this size are refused.
constexpr qint64 kMaxDecodedFrameBytes = qint64(512) * 1024 * 1024;

} // namespace

bool CDicomReader::readFrameThroughDcmtk(qint64 frame, std::vector<char>& bytes)
{
    hxdicom_p::ensureDcmtk();
    if (!m_pDcmtk)
        m_pDcmtk.reset(new DcmtkData);
    if (!m_pDcmtk->wholeFile) {
        auto whole = std::make_unique<DcmFileFormat>();
        if (hxdicom_p::loadFileBounded(m_strFileName, *whole, DCM_UndefinedTagKey).bad())
            return false;
        m_pDcmtk->wholeFile = std::move(whole);
    }
    DcmDataset* ds = m_pDcmtk->wholeFile->getDataset();
    DcmPixelData* pixels = hxdicom_p::pixelDataOf(ds);
    if (!pixels)
        return false;
    Uint32 frameSize = 0;
    if (pixels->getUncompressedFrameSize(ds, frameSize).bad() || frameSize == 0 || frameSize > kMaxDecodedFrameBytes)
        return false;
    if (qint64(frameSize) < storedFrameBytes())
        return false;
    if (!hxdicom_p::rleHeadersSound(ds, pixels, m_nTotalFrames))
        return false;
    bytes.assign(frameSize, 0);
    Uint32 startFragment = 0;
    OFString colourModel;
    return pixels->getUncompressedFrame(ds, Uint32(frame), startFragment, bytes.data(), frameSize, colourModel).good();
}

bool CDicomReader::readFrameValues(qint64 frame, std::vector<quint8>& values8, std::vector<quint16>& values16,
                                   bool& eightBit)
{
    // The raw parse knows where the frames are; the DCMTK header alone does not.
    if (ensureRawInfo() != DicomOk)
        return false;
    if (frame < 0 || frame >= m_nTotalFrames || m_nSamplesPerPixel != 1 || m_nBitsStored < 1 || m_nBitsStored > 16 ||
        (m_nBitsAllocated != 8 && m_nBitsAllocated != 16))
        return false;

    const qint64 pixelCount = qint64(m_nRows) * m_nColumns;
    const int bytesPerSample = m_nBitsAllocated / 8;
    const qint64 frameBytes = pixelCount * bytesPerSample;
    std::vector<char> bytes;
    if (m_bEncapsulated) {
        if (frame > std::numeric_limits<Uint32>::max() || !readFrameThroughDcmtk(frame, bytes))
            return false;
    } else {
        // The parse checked that every frame lies inside the file and the pixel data element; the
        // frame's place is checked again without a product that could overflow.
        if (!m_pFile || !m_pFile->isOpen() || frameBytes <= 0 || m_nFirstPixelByte > m_pFile->size()
            || frame >= (m_pFile->size() - m_nFirstPixelByte) / frameBytes)
            return false;
        const qint64 offset = m_nFirstPixelByte + frame * frameBytes;
        bytes.resize(size_t(frameBytes));
        if (!m_pFile->seek(offset) || m_pFile->read(bytes.data(), frameBytes) != frameBytes)
            return false;
    }

    const int bitsStored = m_nBitsStored;
    const quint32 mask = bitsStored >= 32 ? 0xFFFFFFFFu : ((1u << bitsStored) - 1u);
    const bool isSigned = m_nPixelRepresentation == 1;
    const quint32 signBit = 1u << (bitsStored - 1);
    eightBit = bitsStored <= 8;
    if (eightBit)
        values8.resize(size_t(pixelCount));
    else
        values16.resize(size_t(pixelCount));
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qint64 i = 0; i < pixelCount; ++i) {
        quint32 raw = bytesPerSample == 1 ? src[i] : quint32(src[2 * i] | (src[2 * i + 1] << 8));
        raw &= mask;
        // Signed values move up by half the range: the smallest becomes 0, order is kept.
        const quint32 value = isSigned ? ((raw ^ signBit) & mask) : raw;
        if (eightBit)
            values8[size_t(i)] = quint8(value);
        else
            values16[size_t(i)] = quint16(value);
    }
    return true;
}

bool CDicomReader::readPixelInfo(CILImage* image, qint64 frame)
{
    std::vector<quint8> values8;
    std::vector<quint16> values16;
    bool eightBit = false;
    const bool read = image && readFrameValues(frame, values8, values16, eightBit);
    m_nPixelOffset = 0;
    if (!read)
        return false;
    if (eightBit)
        return image->initWithData(HXS_DT_UINT8, m_nColumns, m_nRows, values8.data());
    return image->initWithData(HXS_DT_UINT16, m_nColumns, m_nRows, values16.data());
}
