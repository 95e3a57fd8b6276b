// Blemish correction: division by the CCD's relative sensitivity map and repair of overflowing pixels.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSeams_p.h"
#include "CorrectionSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hximage/CILImage.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr float OverflowLimit = 65535.0f; ///< largest value of the 16-bit range

/// A fingerprint of an image's pixels (FNV-1a over size, type and bytes).
quint64 fingerprint(const CILImage& image)
{
    quint64 h = 1469598103934665603ULL;
    auto mix = [&h](const unsigned char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ULL;
        }
    };
    const long header[3] = {image.getWidth(), image.getHeight(), static_cast<long>(image.getDataType())};
    mix(reinterpret_cast<const unsigned char*>(header), sizeof(header));
    if (image.hasData())
        mix(static_cast<const unsigned char*>(image.get_data()), image.getDataSize());
    return h;
}

/// The photograph that the blemish correction has divided, and the fingerprint of its pixels
/// afterwards.
struct PhotographMark {
    const CILImage* photo = nullptr;
    quint64 fingerprint = 0;
};

/// The mark of each dataset whose photograph was corrected. The photograph keeps no flag of its own
/// and is corrected in place, so without this mark every correction run would divide it again; a
/// photograph whose pixels changed since (a new kinetic frame, a restored copy), or another image,
/// no longer matches and is corrected again. A dataset's mark goes with the dataset.
QHash<const CHXSDataset*, PhotographMark>& correctedPhotographs()
{
    static QHash<const CHXSDataset*, PhotographMark> marks;
    return marks;
}

/// The blemish-corrected copy of \a source in \a out (the source's pixel type): divided by the map,
/// overflowing pixels rebuilt, CCD defects repaired. 0; 48 for a map that does not fit the image.
int blemishCorrected(CHXSDataset* pDataset, const CILImage& source, const QString& mapPath, CILImage& out)
{
    CILImage map;
    if (!map.LoadFromTIFFFile(mapPath) || !map.ChangeType(HXS_DT_FLOAT)) {
        hxcorr::logMessage(QStringLiteral("The blemish map '%1' could not be read; no blemish correction applied.")
                               .arg(mapPath),
                           2);
        return HXS_READ_FAILED;
    }
    const int binning = static_cast<int>(source.binningFactor());
    if (static_cast<int>(map.binningFactor()) != binning) {
        CILImage rebinned;
        if (map.changeBinningAvg(binning, rebinned) == 0)
            map = rebinned;
    }
    if (map.getWidth() != source.getWidth() || map.getHeight() != source.getHeight()) {
        hxcorr::logMessage(QStringLiteral("The blemish map '%1' does not match the size of the image; no blemish "
                                          "correction applied.")
                               .arg(mapPath),
                           2);
        return HXS_INVALID_INPUT;
    }
    out = source;
    if (!out.ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    out /= map;

    // Column by column, rows inside: pixels repaired earlier serve as neighbours with their new value.
    const long w = out.getWidth();
    const long h = out.getHeight();
    const float* p = static_cast<const float*>(out.get_data());
    for (long x = 0; x < w; ++x) {
        for (long y = 0; y < h; ++y) {
            if (p[y * w + x] > OverflowLimit)
                correctOverflowPixel(out, static_cast<int>(x), static_cast<int>(y));
        }
    }
    if (!out.ChangeType(source.getDataType()))
        return HXS_OUT_OF_MEMORY;
    hxcorr::seams::fixCCDDefects(hxcorr::section(pDataset, PLConstants::CAMERAINFO_SECTION_KEY), &out);
    return HXS_NO_PROBLEM;
}

} // namespace

void correctOverflowPixel(CILImage& oImage, int nX, int nY)
{
    const long w = oImage.getWidth();
    const long h = oImage.getHeight();
    if (nX < 0 || nY < 0 || nX >= w || nY >= h)
        return;
    float best = 0.0f;
    bool found = false;
    for (long x = std::max(nX - 1L, 0L); x <= std::min(nX + 1L, w - 1); ++x) {
        for (long y = std::max(nY - 1L, 0L); y <= std::min(nY + 1L, h - 1); ++y) {
            float v = 0.0f;
            if (oImage.getValue(y, x, v) == CILImageBase::PixelOk && v > best && v <= OverflowLimit) {
                best = v;
                found = true;
            }
        }
    }
    oImage.setValue(static_cast<long>(nY), static_cast<long>(nX), found ? best : OverflowLimit);
}

int doBlemishCorrection(CHXSDataset* pDataset, CILImage* pImage)
{
    if (!pDataset)
        return HXS_INVALID_IMAGE;
    CILImage* working = hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
    CILImage* source = pImage ? pImage : (working ? working : hxcorr::coreImage(pDataset, HXS_IMAGE_LUMINESCENT));
    if (!source || !source->hasData())
        return HXS_INVALID_IMAGE;
    const QString mapPath = hxformats::findFixedName(pDataset->getFolderPath(), PLConstants::BLEMISH_TIF_FILENAME);
    if (mapPath.isEmpty())
        return HXS_NO_PROBLEM;
    CILImage corrected;
    if (blemishCorrected(pDataset, *source, mapPath, corrected) != HXS_NO_PROBLEM)
        return HXS_NO_PROBLEM;
    if (pImage || working)
        hxcorr::putPixels(corrected, *source);
    else
        hxcorr::addImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT, new CILImage(corrected));
    return HXS_NO_PROBLEM;
}

int doBlemishCorrectionPhotograph(CHXSDataset* pDataset)
{
    CILImage* photo = hxcorr::coreImage(pDataset, HXS_IMAGE_PHOTOGRAPHIC);
    if (!photo || !photo->hasData())
        return HXS_INVALID_IMAGE;
    const QString folder = pDataset->getFolderPath();
    QString mapPath = hxformats::findFixedName(folder, PLConstants::BLEMISH_PHOTO_TIF_FILENAME);
    if (mapPath.isEmpty())
        mapPath = hxformats::findFixedName(folder, PLConstants::BLEMISH_TIF_FILENAME);
    if (mapPath.isEmpty())
        return HXS_NO_PROBLEM;
    const auto mark = correctedPhotographs().constFind(pDataset);
    if (mark != correctedPhotographs().constEnd() && mark->photo == photo && mark->fingerprint == fingerprint(*photo))
        return HXS_NO_PROBLEM;
    CILImage corrected;
    if (blemishCorrected(pDataset, *photo, mapPath, corrected) != HXS_NO_PROBLEM)
        return HXS_NO_PROBLEM;
    hxcorr::putPixels(corrected, *photo);
    correctedPhotographs().insert(pDataset, PhotographMark{photo, fingerprint(*photo)});
    return HXS_NO_PROBLEM;
}

void hxcorr::forgetBlemishCorrectedPhotograph(CHXSDataset* pDataset)
{
    correctedPhotographs().remove(pDataset);
}
