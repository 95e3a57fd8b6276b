// libFuzzer entry for raw voxel files: the text header read from the start of the file, and the
// whole file loaded as a volume (a header that leaves sizes open asks the volume information
// dialog, which the fuzzing application closes: the load then ends as cancelled).
#include "common_app.h"

#include "readers/CVolumeRaw.h"
#include "readers/RawVolumeHeader.h"

#include <QBuffer>
#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::application();
    const QByteArray bytes = fuzzinput::bytes(data, size);
    {
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        const SRawVolumeHeader header = readRawVolumeHeader(device);
        if (header.nOffset < 0 || header.nOffset > bytes.size())
            std::abort();
    }
    const QString path = fuzzinput::write(data, size, QStringLiteral("volume.raw"));
    CVolumeRaw volume(nullptr);
    if (volume.loadImages(QFile::encodeName(path).constData())) {
        // The block holds width x height x depth voxels.
        const quint64 voxels = volume.m_nWidth * volume.m_nHeight * volume.m_nDepth;
        if (voxels > 0 && volume.m_pVolumeBuffer) {
            volatile unsigned char last = volume.m_pVolumeBuffer[voxels - 1];
            (void)last;
        }
    }
    fuzzapp::settle();
    return 0;
}
