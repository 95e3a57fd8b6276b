// libFuzzer entry for the DICOM reader: the raw parse and the raw accessors of the own layout
// (image positioning, image rows, tag search), the header read through DCMTK with its getters and
// entry map, frame reads after either parse and after both, and the image class of other makers'
// files.
#include "common_input.h"

#include "hxdicom/image/CHXDcmImage.h"
#include "hxdicom/reader/CDicomReader.h"
#include "hximage/CILImage.h"
#include "hxdicom/common/DicomTagNames.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/oflog/oflog.h"

#include <algorithm>
#include <vector>

namespace {

void readFrames(CDicomReader& reader)
{
    CILImage image;
    const int frames = reader.getTotalFrames();
    for (qint64 frame : {qint64(0), qint64(1), qint64(frames) - 1, qint64(frames)})
        reader.readPixelInfo(&image, frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        // The DICOM layer sets DCMTK up on first use; its console logging is turned down after that.
        hxdicom::tagName(0x0008, 0x0060);
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        return true;
    }();
    (void)quiet;
    const QString input = fuzzinput::write(data, size, QStringLiteral("input.dcm"));
    CDicomReader::isDicom(input);
    {
        CDicomReader raw;
        raw.initDicomImporter(input);
        if (raw.loadDicomInfo(input) == 0 && raw.readImageInfo() == 0) {
            const int rows = std::min<int>(raw.getRows(), 256);
            const int columns = std::min<int>(raw.getColumns(), 256);
            std::vector<unsigned short> pixels(size_t(rows) * size_t(columns) + 1);
            raw.readImage(pixels.data(), rows, columns);
            if (raw.getFile() && raw.getFile()->seek(0)) {
                char scratch[64];
                raw.getPosn(0x0040, 0xA160, scratch, sizeof scratch);
            }
            const qint64 block = raw.getPixelDataOffset() - raw.getHeaderOffset();
            if (block > 0 && block < (1 << 20) && raw.getFile() && raw.getFile()->seek(raw.getHeaderOffset())) {
                const QByteArray bytes = raw.getFile()->read(block);
                raw.getString(0x6000, 0x1500, bytes.constData(), bytes.size());
                raw.get2Bytes(0x6000, 0x0010, bytes.constData(), bytes.size());
            }
        }
        readFrames(raw);
    }
    {
        CDicomReader header(input);
        if (header.loadEntireDicomInfo() == 0) {
            header.getGroupElementInfo();
            header.getSliceLocation();
            header.getPixelSpacing();
            header.getModalityName();
            header.getPatientPosition();
        }
        readFrames(header);
    }
    {
        // The raw parse first, then the header through DCMTK, then the frames.
        CDicomReader both(input);
        both.isDicom(true);
        both.loadEntireDicomInfo();
        readFrames(both);
    }
    {
        // The image class of other makers' files: its load, header queries and frames.
        CHXDcmImage::isDICOM(input);
        CHXDcmImage image;
        if (image.LoadFromDICOMFiles({input, input})) {
            image.getGroupElementInfo();
            image.getTagValue(QStringLiteral("0028"), QStringLiteral("0030"));
            image.getHeaderTagSequence(0x0018, 0xA001);
            CILImage frame;
            const unsigned frames = unsigned(image.getFrameCount());
            for (unsigned f : {1u, frames, frames + 1, CHXDcmImage::kFirstFrame})
                image.getDicomImage(f, &frame);
        }
    }
    return 0;
}
