// libFuzzer entry for raw voxel files: the text header read from the start of the file, the
// import dialog's folder scan and preview of a folder holding the file (as a user browses it),
// and the whole file loaded as a volume (a header that leaves sizes open asks the volume
// information dialog, which the fuzzing application closes: the load then ends as cancelled).
#include "common_app.h"

#include "browser/C3DMMImportDialog.h"
#include "browser/CVolBrowseManager.h"
#include "readers/CVolumeRaw.h"
#include "readers/RawVolumeHeader.h"

#include "hximage/CILImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>

namespace {

/// The import dialog, made once: each input is a fresh browse of its folder.
C3DMMImportDialog& dialog()
{
    static C3DMMImportDialog* made = new C3DMMImportDialog(nullptr, "Multi Modality Browser", false, Qt::Window);
    return *made;
}

} // namespace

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
    // The scan of a folder holding only this file, then the dialog's browse: its first row is
    // chosen and previewed.
    const QString folder = fuzzinput::folder() + QStringLiteral("/scan");
    QDir().mkpath(folder);
    fuzzinput::writeFile(folder + QStringLiteral("/volume.raw"), bytes);
    std::unique_ptr<CVolBrowserInfo> info(CVolBrowseManager::describeFolder(folder));
    dialog().browse(folder);
    if (CILImage* preview = dialog().previewImage()) {
        // The preview holds its width x height pixels.
        const qint64 pixels = qint64(preview->getWidth()) * preview->getHeight();
        if (pixels > 0 && preview->get_data()) {
            volatile unsigned char last =
                static_cast<const unsigned char*>(preview->get_data())[pixels * CILImageBase::get_reqsizefortype(preview->getDataType()) - 1];
            (void)last;
        }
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
