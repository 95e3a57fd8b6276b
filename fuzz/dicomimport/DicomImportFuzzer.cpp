// libFuzzer entry for the dataset's DICOM import: the records after the pixel data, the click
// number parsed from them, the image of every kind through its overlay group and kinetic frames.
#include "common_input.h"

#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxformats/records/PLClickInfo.h"
#include "hximage/CILImage.h"
#include "hxdicom/common/DicomTagNames.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/oflog/oflog.h"

#include <vector>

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
    if (!CDicomImporter::isDicom(input))
        return 0;
    CDicomImporter importer(input);
    if (!importer.isDicom(true))
        return 0;
    std::vector<char> text(size_t(importer.getClickInfoSize()) + 1, '\0');
    if (importer.getClickInfo(text.data()) == HXS_NO_PROBLEM) {
        CPLClickInfo record;
        record.loadClickInfoDcm(text.data(), -1);
        record.getClickInfoData();
    }
    std::vector<char> analysed(size_t(importer.getAnalyzeInfoSize()) + 1, '\0');
    if (importer.getAnalyzeInfo(analysed.data()) == HXS_NO_PROBLEM) {
        CPLClickInfo record;
        record.loadClickInfoDcm(analysed.data(), -1);
    }
    importer.getClickNumber();
    CILImage image;
    for (int kind = 0; kind <= 12; ++kind)
        importer.readPixelInfo(&image, tag_eimagetype(kind), 0, false);
    for (unsigned long long frame : {0ull, 1ull, 2ull})
        importer.readPixelInfo(&image, HXS_IMAGE_LUMINESCENT, frame, true);
    return 0;
}
