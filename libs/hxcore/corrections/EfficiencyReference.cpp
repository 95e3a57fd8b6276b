// Efficiency reference image: the fluorescent reference image as the denominator of efficiency.

#include "hxcore/corrections/HXSIntensityCalibration.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSupport_p.h"
#include "OpticalFactors_p.h"

#include "hxcore/corrections/HXSImgCorrections.h"
#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"

namespace {

const QString FLReferenceSection = HXSGlobalConstants::g_strImageSections[HXS_IMAGE_FL_REFERENCE];

// Lets a failing check log its message and return its status in one statement. The out-of-memory
// returns below bypass it and log nothing.
ESTATUS fail(const QString& message, ESTATUS status)
{
    hxcorr::logMessage(message, 3);
    return status;
}

} // namespace

// Works on a float image built from the fluorescent reference: ND filter division, flat field,
// resampling to the luminescent image's size, then scaling to radiance. pszUnit does not choose
// the output unit; it only decides whether resampling treats pixels as counts. A null pszUnit is
// read as an empty string.
ESTATUS HX_getCalibrated_FLBKGREF_Image(CHXSDataset* pDataset, CILImage& oOut, const char* pszUnit)
{
    if (!pDataset)
        return fail(QStringLiteral("Error in efficiency calibration - Invalid dataset instance found."),
                    HXS_INVALID_POINTER);
    // The luminescent image supplies only its size and binning here; its pixels are not read.
    CILImage* lumin = hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
    if (!lumin || !lumin->hasData())
        return fail(QStringLiteral("Error in efficiency calibration - Invalid luminescent corrected image found."),
                    HXS_INVALID_POINTER);
    CILImage* reference = hxcorr::coreImage(pDataset, HXS_IMAGE_FL_REFERENCE);
    if (!reference || !reference->hasData())
        return fail(QStringLiteral("Error in efficiency calibration - Unable to access fluorescent reference image "
                                   "instance."),
                    HXS_INVALID_POINTER);
    CPLClickInfo* record = hxcorr::record(pDataset);
    CPLClickInfo* analysed = hxcorr::analysedRecord(pDataset);

    CILImage work(*reference);
    if (!work.ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    // The reference is flat-fielded only when the luminescent record says that image was, so that
    // both sides of the efficiency quotient are treated alike.
    const bool flatFielded = hxcorr::luminFlagRecorded(pDataset, hxcorr::FlatFieldCorrectedKey);

    if (!pDataset->hasTransIlluminationSource()) {
        bool numeric = false;
        const float nd = static_cast<float>(hxcorr::ndFilterValue(record, &numeric));
        // -1 marks an unspecified filter and is tested first, so that it gets its own message.
        if (nd == -1.0f)
            return fail(QStringLiteral("Error in efficiency calibration - ND filter is not specified. Cannot compute "
                                       "fluorescent efficiency"),
                        HXS_UNKNOWN_ERROR);
        // A recorded value that is 0 or not a number would fill the reference with infinities.
        if (!numeric || !hxcorr::isUsableDivisor(nd))
            return fail(QStringLiteral("Error in efficiency calibration - ND filter value is 0 or not a number. "
                                       "Cannot compute fluorescent efficiency"),
                        HXS_UNKNOWN_ERROR);
        // An ND value of 0.01, for example, scales the reference up by 100.
        work /= static_cast<double>(nd);
    }

    double fov = 0.0;
    hxcorr::readNumber(record, FLReferenceSection, QStringLiteral("Field of View"), fov);
    if (fov == 0.0)
        hxcorr::readNumber(record, PLConstants::LUMINESCENT_IMAGE_SECTION, QStringLiteral("Field of View"), fov);
    // Written as a negation so that NaN is refused along with zero and negative values. The check
    // applies even when no flat field follows.
    if (!(fov > 0.0))
        return fail(QStringLiteral("Unable to determine the FOV for the Fluorescent Reference or Luminescent image. "
                                   "Cannot continue with Efficiency calibration"),
                    HXS_UNKNOWN_ERROR);
    if (flatFielded)
        doFlatFieldCorrection_core(pDataset, record, &work, static_cast<float>(fov), HXS_IMAGE_FL_REFERENCE);

    // Sources are tried in turn while the binning is still 0: the image itself, the record, the
    // analysed record, and last the luminescent image.
    double rb = work.binningFactor();
    if (rb == 0.0)
        hxcorr::readNumber(record, FLReferenceSection, QStringLiteral("Binning Factor"), rb);
    if (rb == 0.0)
        hxcorr::readNumber(analysed, FLReferenceSection, QStringLiteral("Binning Factor"), rb);
    if (rb == 0.0)
        rb = lumin->binningFactor();
    const double lb = hxcorr::luminBinning(record, *lumin);
    if (!(rb > 0.0))
        return fail(QStringLiteral("Error in efficiency calibration - the binning of the fluorescent reference image "
                                   "is not known."),
                    HXS_UNKNOWN_ERROR);
    const float x = static_cast<float>(lb / rb);
    const bool counts = hxcorr::isUnit(QString::fromLatin1(pszUnit ? pszUnit : ""), HXS_UNIT_COUNTS);
    const int w = static_cast<int>(lumin->getWidth());
    const int h = static_cast<int>(lumin->getHeight());
    // Merged pixels add up in counts, while other units keep their level and are averaged.
    const IL_RESAMPLEMODES shrink = counts ? IL_RESAMPLE_SUM : IL_RESAMPLE_AVERAGE;

    // Other binnings decide the direction of the resampling; at equal binnings the sizes do.
    const bool rebinned = CILMathFns::doublecomp(rb, lb) != 0;
    // With luminescent binning 8 and reference binning 4 the reference is shrunk, whatever the
    // pixel sizes. At equal binnings one smaller dimension is enough to shrink, and shrinking wins
    // over enlarging.
    const bool shrunk = rebinned ? lb > rb
                                 : lumin->getWidth() < work.getWidth() || lumin->getHeight() < work.getHeight();
    const bool enlarged =
        rebinned ? !shrunk : !shrunk && (lumin->getWidth() > work.getWidth() || lumin->getHeight() > work.getHeight());
    CILImage result(work);
    if (shrunk && result.downSample(w, h, shrink) != 0)
        return HXS_OUT_OF_MEMORY;
    if (enlarged && result.upSample(w, h, IL_RESAMPLE_BILINEAR) != 0)
        return HXS_OUT_OF_MEMORY;
    if (rebinned)
        result.setBinningFactor(static_cast<float>(lb));
    if (!result.ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    // Interpolation keeps the level of a pixel, but smaller pixels collect fewer counts. With
    // luminescent binning 4 and reference binning 8, x is 0.5 and each pixel is scaled by 0.25. At
    // equal binnings x is 1 and nothing changes.
    if (enlarged && counts)
        result *= static_cast<double>(x * x);

    const QString current = HX_getCurrentCalibType(HXS_IMAGE_FL_REFERENCE, pDataset);
    if (!hxcorr::isUnit(current, HXS_UNIT_RADIANCE)) {
        const double ratio = HX_getIntensityCalibrationRatio(HXS_IMAGE_FL_REFERENCE, pDataset, current,
                                                             hxcorr::unitText(HXS_UNIT_RADIANCE));
        // The factor is rounded to single precision before it is applied.
        result *= static_cast<double>(static_cast<float>(ratio));
    }
    // The output is assigned only here, so every failure return leaves the caller's image as it
    // was.
    oOut = result;
    return HXS_NO_PROBLEM;
}
