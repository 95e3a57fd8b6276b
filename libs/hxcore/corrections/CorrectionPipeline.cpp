// The correction pipeline of one image and the toggles of the dataset's working image.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSupport_p.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"

#include "hximage/CILImage.h"

namespace {

// Runs the chosen corrections over one image in a fixed order, and switches background and
// flat-field correction of the dataset's working image. doImageCorrections copies the source into
// the target and passes that target through the steps in place. The toggles hand a null image to
// the same correction functions and consult the record's flags for what has been done. Removal
// does not reverse a correction: resetWorkingImage copies the luminescent image again and clears
// the flags.
const QString LoadImagesLabel = QStringLiteral("Load Images");

} // namespace

namespace hxcorr {

void resetWorkingImage(CHXSDataset* pDataset)
{
    CILImage* working = coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
    CILImage* lumin = coreImage(pDataset, HXS_IMAGE_LUMINESCENT);
    // If either image is absent the pixels stay as they are, but the three flags below are still
    // cleared.
    if (working && lumin) {
        *working = *lumin;
        const QString unit = unitText(pDataset->getUnit());
        // Only radiance needs a factor from counts here; for other units the range is computed
        // with a scale of 1.
        const double scale = isUnit(unit, HXS_UNIT_RADIANCE)
                                 ? HX_CalibrateIntensityWithFilterTrans(HXS_IMAGE_LUMINESCENT, pDataset,
                                                                        unitText(HXS_UNIT_COUNTS), unit)
                                 : 1.0;
        double min = 0.0, max = 0.0;
        if (HX_LuminImageMinMax(working, &min, &max, unit, scale, 65000.0, 25000) == HXS_NO_PROBLEM) {
            // The new range is put into a copy of the palette, which is then set back, so the
            // other palette settings are kept.
            CILPalette palette = *working->getPalette();
            palette.SetImageMinMax(min, max);
            working->setPalette(palette);
        }
    }
    setLuminFlag(pDataset, CosmicCorrectedKey, false);
    setLuminFlag(pDataset, BackgroundCorrectedKey, false);
    setLuminFlag(pDataset, FlatFieldCorrectedKey, false);
}

} // namespace hxcorr

int doImageCorrections(CHXSDataset* pDataset, CILImage* pTarget, CILImage* pSource, QString strUnit,
                       SCorrections* pChoices)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    const SCorrections* choices = pChoices ? pChoices : pDataset->getToolInfo()->getCorrection();
    CILImage* working = hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
    // Without a working image the target keeps its own binning.
    const int workingBinning = working ? static_cast<int>(working->binningFactor()) : 0;

    bool background = choices->bBackground;
    bool flBackground = false;
    // Only the low four bits of the state count: 0x11 masks to 1 and selects the fluorescence
    // background, 0x12 masks to 2 and does not. The fluorescence background replaces the plain
    // one, so the two are never both subtracted.
    if (pDataset->isFluorescentDataset() && (choices->nFLBkgState & 0xF) == 1 && pDataset->isFLBkgImagePresent()) {
        background = false;
        flBackground = true;
    }

    CILImage* source = pSource ? pSource : hxcorr::coreImage(pDataset, HXS_IMAGE_LUMINESCENT);
    if (!source || !pTarget)
        return HXS_OUT_OF_MEMORY;
    // When target and source are the same image, the copy is skipped and the source itself is
    // corrected in place.
    if (pTarget != source)
        *pTarget = *source;

    // The first failure is the result: a later step that succeeds does not hide it.
    int result = HXS_NO_PROBLEM;
    // Returns the status of the step just run, not the accumulated one, so a step can be judged by
    // itself. If background gives 5 and cosmic gives 7, the second call returns 7 while result
    // stays 5.
    auto note = [&result](int status) {
        if (result == HXS_NO_PROBLEM)
            result = status;
        return status;
    };
    bool backgroundDone = false;
    if (background)
        backgroundDone = note(doBackgroundSubtraction(pDataset, pTarget)) == HXS_NO_PROBLEM;
    if (flBackground)
        backgroundDone = note(doFLBkgSubtraction(pDataset, pTarget)) == HXS_NO_PROBLEM;
    if (choices->bAdaptiveFLBkg && pDataset->getSpUnmixPhotoMask())
        applyAdaptiveFLBkgSubtraction(pDataset, pTarget);
    if (choices->bBlemish)
        doBlemishCorrection(pDataset, pTarget);
    if (choices->bCosmic)
        note(doCosmicCorrection(pTarget));
    bool flatFieldForLens = false;
    if (choices->bFlatField) {
        flatFieldForLens = true;
        // Flat-field correction runs only after a background was subtracted and while no noted
        // step has failed; a cosmic failure therefore holds it back too.
        if (backgroundDone && result == HXS_NO_PROBLEM)
            flatFieldForLens = note(doFlatFieldCorrection(pDataset, pTarget)) == HXS_NO_PROBLEM;
    }
    if (choices->bLensDistortion)
        applyLensDistortionCorrection(pDataset, flatFieldForLens, pTarget, LoadImagesLabel);
    // Calibration converts from counts, so it has to follow the corrections above. A text that
    // names none of the four units is not counts either and also reaches this call.
    if (!hxcorr::isUnit(strUnit, HXS_UNIT_COUNTS))
        note(HX_getCalibratedLuminImage(pDataset, strUnit.toLatin1().constData(), pTarget,
                                        hxcorr::unitText(HXS_UNIT_COUNTS), LoadImagesLabel));

    // Brings the target to the working image's binning; a failed change leaves the target at the
    // binning it has.
    if (workingBinning > 0 && static_cast<int>(pTarget->binningFactor()) != workingBinning) {
        CILImage rebinned;
        if (pTarget->changeBinning(workingBinning, rebinned) == 0)
            *pTarget = rebinned;
    }
    const int smoothing = hxcorr::smoothingSize(pDataset);
    // Sizes 1 to 7 become odd box widths 3 to 15 (size 2 gives 5); other values mean no smoothing.
    // It comes after rebinning, so the box is measured in final pixels.
    if (smoothing >= 1 && smoothing <= 7)
        pTarget->filter(2 * smoothing + 1, IL_SMOOTH_BOX);
    return result;
}

int applyBackgroundSubtraction(bool bApply, CHXSDataset* pDataset)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    if (bApply) {
        hxcorr::ensureWorkingImage(pDataset);
        return doBackgroundSubtraction(pDataset, nullptr);
    }
    // The whole image is restored, so flat-field and cosmic corrections go away together with the
    // background.
    hxcorr::resetWorkingImage(pDataset);
    return HXS_NO_PROBLEM;
}

int applyFlatFieldCorrection(bool bApply, CHXSDataset* pDataset)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    if (!bApply)
        return HXS_NO_PROBLEM;
    if (hxcorr::luminFlagSet(pDataset, hxcorr::FlatFieldCorrectedKey))
        return HXS_NO_PROBLEM;
    // Either kind of background subtraction will do. The flags are read as recorded, so kinetic
    // data counts here, unlike in the check above.
    if (!hxcorr::luminFlagRecorded(pDataset, hxcorr::BackgroundCorrectedKey)
        && !hxcorr::luminFlagRecorded(pDataset, hxcorr::FLBackgroundCorrectedKey)) {
        const int status = applyBackgroundSubtraction(true, pDataset);
        if (status != HXS_NO_PROBLEM)
            return status;
    }
    return doFlatFieldCorrection(pDataset, nullptr);
}
