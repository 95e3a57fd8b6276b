// Fluorescent background subtraction: the acquired fluorescent background image, and the adaptive
// background fitted outside the subject.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "AdaptiveSurface_p.h"
#include "CorrectionDataset_p.h"
#include "CorrectionSeams_p.h"
#include "CorrectionSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const QString FLBackgroundSection = HXSGlobalConstants::g_strImageSections[HXS_IMAGE_FL_BACKGROUND];
const QString AdaptiveSection = QStringLiteral("Adaptive Fluorescent Bkg Image");
const QString AdaptiveFileName = QStringLiteral("FluorescentAdptBkg.TIF");

/// Resamples \a background to the target's size: summing areas when it shrinks (it is in counts),
/// bilinear when it grows. False when the sizes cannot be matched.
bool resampleToTarget(CILImage& background, const CILImage& target, bool shrink)
{
    const int w = static_cast<int>(target.getWidth());
    const int h = static_cast<int>(target.getHeight());
    if (background.getWidth() == w && background.getHeight() == h)
        return true;
    const int status = shrink ? background.downSample(w, h, IL_RESAMPLE_SUM)
                              : background.upSample(w, h, IL_RESAMPLE_BILINEAR);
    return status == 0 && background.getWidth() == w && background.getHeight() == h;
}

} // namespace

int doFLBkgSubtraction(CHXSDataset* pDataset, CILImage* pImage)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    if (!pImage && hxcorr::luminFlagSet(pDataset, hxcorr::FLBackgroundCorrectedKey)) {
        hxcorr::logMessage(QStringLiteral("Attempting to apply FL Bkg subtraction twice. Ignored.."), 1);
        return HXS_NO_PROBLEM;
    }
    CILImage* background = hxcorr::hasLoadedImage(pDataset, HXS_IMAGE_FL_BACKGROUND)
                               ? hxcorr::coreImage(pDataset, HXS_IMAGE_FL_BACKGROUND)
                               : nullptr;
    if (!background || !background->hasData()) {
        hxcorr::logMessage(QStringLiteral("Attempting Fluorescent background subtraction with no FL-bkg image in dataset"),
                           3);
        return HXS_INVALID_POINTER;
    }
    CILImage* target = pImage ? pImage : hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
    if (!target || !target->hasData())
        return HXS_INVALID_POINTER;
    CPLClickInfo* record = hxcorr::record(pDataset);
    CPLClickInfo* analysed = hxcorr::analysedRecord(pDataset);

    // Read-bias offset between the luminescent image and the background.
    double offset = 0.0;
    double lumBias = 0.0;
    hxcorr::readNumber(record, PLConstants::LUMINESCENT_IMAGE_SECTION, QStringLiteral("Read Bias Level"), lumBias);
    if (lumBias != 0.0) {
        double bkgBias = 0.0;
        if (!hxcorr::readNumber(record, FLBackgroundSection, QStringLiteral("Read Bias Level"), bkgBias))
            hxcorr::readNumber(analysed, FLBackgroundSection, QStringLiteral("Read Bias Level"), bkgBias);
        if (bkgBias == 0.0) {
            if (CILImage* readBias = hxcorr::coreImage(pDataset, HXS_IMAGE_READBIAS)) {
                float measured = 0.0f;
                hxcorr::seams::measureReadBias(*record, readBias, &measured);
                bkgBias = measured;
            }
        }
        offset = bkgBias == 0.0 ? 0.0 : lumBias - bkgBias;
    }

    double b = background->binningFactor();
    hxcorr::readNumber(record, FLBackgroundSection, QStringLiteral("Binning Factor"), b);
    if (b == 0.0)
        hxcorr::readNumber(analysed, FLBackgroundSection, QStringLiteral("Binning Factor"), b);
    if (b == 0.0)
        b = 1.0;
    const double t = hxcorr::luminBinning(record, *target);

    // The background is resampled to the target's own size, so that nothing is left unsubtracted
    // when the binnings do not divide the image size evenly.
    CILImage resampled(*background);
    if (!resampled.ChangeType(HXS_DT_FLOAT) || (t != b && !resampleToTarget(resampled, *target, t / b > 1.0))
        || resampled.getWidth() != target->getWidth() || resampled.getHeight() != target->getHeight()) {
        hxcorr::logMessage(QStringLiteral("The fluorescent background image does not match the size of the "
                                          "luminescent image of %1; it was not subtracted.")
                               .arg(pDataset->getClickNumber()),
                           3);
        return HXS_INVALID_INPUT;
    }
    if (!target->ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    float* p = static_cast<float*>(target->get_data());
    const float* q = static_cast<const float*>(resampled.get_data());
    const std::size_t n = static_cast<std::size_t>(target->getWidth()) * static_cast<std::size_t>(target->getHeight());
    const float off = static_cast<float>(offset);
    for (std::size_t i = 0; i < n; ++i)
        p[i] -= q[i] + off;
    hxcorr::pixelsWritten(*target);

    if (!pImage)
        hxcorr::setLuminFlag(pDataset, hxcorr::FLBackgroundCorrectedKey, true);
    return HXS_NO_PROBLEM;
}

int applyFLBkgSubtraction(bool bApply, CHXSDataset* pDataset)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    if (bApply) {
        hxcorr::ensureWorkingImage(pDataset);
        const int status = doFLBkgSubtraction(pDataset, nullptr);
        if (status != HXS_NO_PROBLEM)
            hxcorr::logMessage(QStringLiteral("Error while applying the FL-BKG subtraction to the dataset:")
                                   + pDataset->getClickNumber(),
                               3);
        return status;
    }
    CILImage* working = hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
    CILImage* lumin = hxcorr::coreImage(pDataset, HXS_IMAGE_LUMINESCENT);
    if (working && lumin)
        *working = *lumin;
    for (const QString& key : {hxcorr::CosmicCorrectedKey, hxcorr::BackgroundCorrectedKey,
                               hxcorr::FlatFieldCorrectedKey, hxcorr::FLBackgroundCorrectedKey})
        hxcorr::setLuminFlag(pDataset, key, false);
    return HXS_NO_PROBLEM;
}

int doAdaptiveFLBackgroundCorrection(CILImage* pImage, CILImage* pBackground)
{
    if (!pImage || !pBackground || !pImage->hasData() || !pBackground->hasData())
        return HXS_INVALID_POINTER;
    // A background of another size would be read past its end.
    if (pImage->getWidth() != pBackground->getWidth() || pImage->getHeight() != pBackground->getHeight())
        return HXS_INVALID_ARGUMENT;
    if (!pImage->ChangeType(HXS_DT_DOUBLE) || !pBackground->ChangeType(HXS_DT_DOUBLE))
        return HXS_OUT_OF_MEMORY;
    double* p = static_cast<double*>(pImage->get_data());
    const double* q = static_cast<const double*>(pBackground->get_data());
    const std::size_t n = static_cast<std::size_t>(pImage->getWidth()) * static_cast<std::size_t>(pImage->getHeight());
    for (std::size_t i = 0; i < n; ++i)
        p[i] -= q[i];
    hxcorr::pixelsWritten(*pImage);
    return HXS_NO_PROBLEM;
}

namespace {

/// A copy of the pixels of \a image within \a radius of column \a x, row \a y (clipped to the image),
/// with the column and row of (x, y) in it. False without memory.
bool copyNeighbourhood(const CILImage& image, long x, long y, long radius, CILImage& patch, long& px, long& py)
{
    const long W = image.getWidth();
    const long H = image.getHeight();
    const long x0 = std::max(0L, x - radius), x1 = std::min(W - 1, x + radius);
    const long y0 = std::max(0L, y - radius), y1 = std::min(H - 1, y + radius);
    const std::size_t bpp = static_cast<std::size_t>(CILImageBase::get_reqsizefortype(image.getDataType()));
    const std::size_t pw = static_cast<std::size_t>(x1 - x0 + 1);
    std::vector<unsigned char> bytes(pw * static_cast<std::size_t>(y1 - y0 + 1) * bpp);
    const auto* src = static_cast<const unsigned char*>(image.get_data());
    for (long r = y0; r <= y1; ++r)
        std::memcpy(bytes.data() + static_cast<std::size_t>(r - y0) * pw * bpp,
                    src + (static_cast<std::size_t>(r) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x0)) * bpp,
                    pw * bpp);
    px = x - x0;
    py = y - y0;
    return patch.initWithData(image.getDataType(), static_cast<long>(pw), y1 - y0 + 1, bytes.data());
}

/// Fits the adaptive background of the float \a target outside the photo mask into \a surface
/// (64-bit float, the target's size). 0, 84 for too few samples, 19 when the fit fails or the mask
/// is unusable.
///
/// The samples lie on a grid of step E: each takes the 5 x 5 box mean of the target (the target
/// itself within E / 2 of the border) where the photo mask, resampled to the target's size and
/// dilated by 5 x 5, is 0. Both filters are local, so they are run on the few pixels around each
/// grid point only, by the same image-library operations that would filter the whole image: the
/// values are the same.
int fitAdaptiveBackground(const CILImage& target, const CILImage& photoMask, CILImage& surface)
{
    const int W = static_cast<int>(target.getWidth());
    const int H = static_cast<int>(target.getHeight());
    const float* t = static_cast<const float*>(target.get_data());
    if (!surface.InitWithType(HXS_DT_DOUBLE, W, H))
        return HXS_OUT_OF_MEMORY;
    double* g = static_cast<double*>(surface.get_data());
    const int E = 10 * std::max(1, W / 120);
    const int h = E / 2;
    constexpr long Reach = 4; // more than the half width of either filter

    // The dataset's mask is resampled on a copy: it stays as chosen for the next run.
    CILImage mask(photoMask);
    if (!mask.hasData() || mask.downSample(W, H, IL_RESAMPLE_NEAREST) != 0 || mask.getWidth() != W
        || mask.getHeight() != H)
        return HXS_INVALID_ARGUMENT;

    std::vector<int> rows, cols;
    for (int y = 0; y <= ((H - 1) / E) * E; y += E)
        rows.push_back(y);
    rows.push_back(H - 1);
    for (int x = 0; x <= ((W - 1) / E) * E; x += E)
        cols.push_back(x);
    cols.push_back(W - 1);
    std::vector<hxcorr::SurfaceSample> samples;
    for (int y : rows) {
        for (int x : cols) {
            CILImage patch;
            long px = 0, py = 0;
            double masked = 0.0;
            if (!copyNeighbourhood(mask, x, y, Reach, patch, px, py) || patch.Dilate(5, 5) != 0
                || !patch.ChangeType(HXS_DT_UINT8) || patch.getValue(py, px, masked) != CILImageBase::PixelOk)
                return HXS_INVALID_ARGUMENT;
            if (masked != 0.0)
                continue;
            double value = t[static_cast<std::size_t>(y) * W + x];
            if (!(x < h || x > W - h || y < h || y > H - h)) {
                if (!copyNeighbourhood(target, x, y, Reach, patch, px, py) || !patch.ChangeType(HXS_DT_DOUBLE)
                    || patch.filter(5, IL_SMOOTH_BOX) != 0 || patch.getValue(py, px, value) != CILImageBase::PixelOk)
                    return HXS_INVALID_ARGUMENT;
            }
            samples.push_back({x, y, value});
        }
    }
    if (samples.size() < 4)
        return HXS_BAD_AUTOFLUORESCENCE_MASK;
    if (!hxcorr::fitMinimumCurvatureSurface(samples, W, H, g))
        return HXS_INVALID_ARGUMENT;
    hxcorr::pixelsWritten(surface);
    return HXS_NO_PROBLEM;
}

} // namespace

int applyAdaptiveFLBkgSubtraction(CHXSDataset* pDataset, CILImage* pImage)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    CILImage* target = pImage ? pImage : hxcorr::ensureWorkingImage(pDataset);
    CPLClickInfo* analysed = hxcorr::analysedRecord(pDataset);
    CILImage* photoMask = pDataset->getSpUnmixPhotoMask();
    const bool sectionPresent = analysed && analysed->isSectionPresent(AdaptiveSection);
    if (!photoMask && !sectionPresent)
        return HXS_INVALID_IMAGE;

    CHXWaitCursor cursor;
    if (!target || !target->hasData())
        return HXS_NO_PROBLEM;
    if (!target->ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    CILImage work;

    if (CILImage* stored = pDataset->getAdaptiveFLBkgImage()) {
        work = *target;
        CILImage background(*stored);
        const int binning = static_cast<int>(work.binningFactor());
        if (static_cast<int>(background.binningFactor()) != binning) {
            CILImage rebinned;
            if (background.changeBinning(binning, rebinned) == 0)
                background = rebinned;
        }
        const int status = doAdaptiveFLBackgroundCorrection(&work, &background);
        if (status != HXS_NO_PROBLEM)
            return status;
    } else if (sectionPresent) {
        work = *target;
        const QString folder = pDataset->getFolderPath();
        QString path = hxformats::findFixedName(folder, AdaptiveFileName);
        CILImage background;
        if (path.isEmpty() || !background.LoadFromTIFFFile(path)) {
            hxcorr::logMessage(QStringLiteral("Could not locate FluorescentAdptBkg.tif file '%1', Adaptive FL "
                                              "Background Correction skipped.")
                                   .arg(path.isEmpty() ? folder + AdaptiveFileName : path),
                               16);
            analysed->removeSection(AdaptiveSection);
            return HXS_FILE_NOT_FOUND;
        }
        const int status = doAdaptiveFLBackgroundCorrection(&work, &background);
        if (status != HXS_NO_PROBLEM)
            return status;
    } else {
        CILImage surface;
        const int status = fitAdaptiveBackground(*target, *photoMask, surface);
        if (status != HXS_NO_PROBLEM) {
            pDataset->setSpUnmixPhotoMask(nullptr);
            const QString click = pDataset->getClickNumber();
            hxcorr::logMessage(status == HXS_BAD_AUTOFLUORESCENCE_MASK
                                   ? QStringLiteral("Improper photo while applying the adaptive fluorescent background "
                                                    "subtraction on ")
                                         + click + QStringLiteral("! Please consider reduce the size of the photo mask.")
                                   : QStringLiteral("Error while applying the adaptive fluorescent background "
                                                    "subtraction on ")
                                         + click + QStringLiteral("! Please consider choose a different photo mask."),
                               3);
            return status;
        }
        // W - G, with W the target in double precision, stored in the float target.
        float* p = static_cast<float*>(target->get_data());
        const double* g = static_cast<const double*>(surface.get_data());
        const long n = target->getWidth() * target->getHeight();
        hxcorr::forRuns(n, 64 * 1024, n, [&](long first, long last) {
            for (long i = first; i < last; ++i)
                p[i] = static_cast<float>(static_cast<double>(p[i]) - g[i]);
        });
        hxcorr::pixelsWritten(*target);
        // The fitted surface is kept with the dataset for the next run.
        pDataset->setAdaptiveFLBkgImage(&surface);
        pDataset->setModified(true);
        return HXS_NO_PROBLEM;
    }

    if (!work.ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    hxcorr::putPixels(work, *target);
    return HXS_NO_PROBLEM;
}
