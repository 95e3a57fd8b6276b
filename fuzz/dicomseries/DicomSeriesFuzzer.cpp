// libFuzzer entry for DICOM series: an input is up to four files (joined as the seed writer joins
// them) in one folder. The series is put in order by the slices' positions, locations or instance
// numbers, and loaded as a volume in that order (one file alone may be a multi-frame volume), with
// the measured and the full bit range.
#include "common_app.h"

#include "readers/CVolumeDicom.h"

#include "hxdicom/common/DicomTagNames.h"
#include "hxdicom/image/CHXDcmImage.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/oflog/oflog.h"

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::application();
    static const bool quiet = [] {
        // The DICOM layer sets DCMTK up on first use; its console logging is turned down after that.
        hxdicom::tagName(0x0008, 0x0060);
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        return true;
    }();
    (void)quiet;
    const QString folder = fuzzinput::folder() + QStringLiteral("/series/");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QList<QByteArray> files = fuzzinput::parts(fuzzinput::bytes(data, size), 4);
    QStringList names;
    for (int i = 0; i < files.size(); ++i) {
        names << QStringLiteral("slice%1.dcm").arg(i);
        fuzzinput::writeFile(folder + names.last(), files.at(i));
    }
    const QStringList sorted = sortDICOMFileListByPosition(names, folder);
    if (sorted.size() != names.size())
        std::abort();
    QStringList paths;
    for (const QString& name : sorted)
        paths << folder + name;
    for (bool fullRange : {false, true}) {
        CVolumeDicom volume(nullptr);
        if (volume.loadImages(paths, -1, -1, fullRange) && volume.m_pVolumeBuffer) {
            const quint64 voxels = volume.m_nWidth * volume.m_nHeight * volume.m_nDepth;
            if (voxels > 0) {
                volatile unsigned char last = volume.m_pVolumeBuffer[voxels - 1];
                (void)last;
            }
        }
    }
    fuzzapp::settle();
    return 0;
}
