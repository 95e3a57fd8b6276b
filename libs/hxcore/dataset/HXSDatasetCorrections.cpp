// The correction chain of the working luminescent image and of the photograph, the correction
// keys and queries, recalibration after a unit change, the calibrated copy, the photo mask of the
// adaptive fluorescent background, and what the corrections palette may offer for the shown image.
#include "hxcore/dataset/HXSDataset.h"

#include "corrections/CorrectionSupport_p.h"

#include "hxcore/corrections/HXSAOICorrection.h"
#include "hxcore/corrections/HXSImgCorrections.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/DatasetWindowAccess_p.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxformats/common/PLPlatform.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/ccd/HXCCDFunctions.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>

#include <memory>

using namespace hxdataset;

namespace {

const QString kLumin = PLConstants::LUMINESCENT_IMAGE_SECTION;
const QString kAdaptive = PLConstants::ADAPTIVE_FLUORESCENT_BKG_IMAGE_SECTION;
const QString kWarningRotate = QStringLiteral("Unexpected error while rotating the images...");

// The low four bits of nFLBkgState hold the selection, and 1 means the fluorescent background is
// chosen. For example 0xF0000011 & 0xF gives 1. With the top bits set the word is negative as an
// int, so it has to be masked before it is compared.
constexpr int kFLBkgSelectionMask = 0xF;
// Set for each fluorescent dataset, whether or not a background image is loaded.
constexpr unsigned kFLBkgControlBits = 0x10;
constexpr unsigned kFLBkgPresentBits = 0xF0000000u;

} // namespace

// ---- The chain -------------------------------------------------------------------------------------

int CHXSDataset::doCorrections(const SCorrections* pCorrections, bool bAutoRange, bool bFromRaw, bool bAskForMask)
{
    // Takes the images out of rotation, corrects them, rotates them again and then fits the
    // display range. The result is that of the luminescent chain; rotation failures are only
    // logged, and the photograph's status is not passed on.
    if (!pCorrections)
        return HXS_INVALID_POINTER;
    const SCorrections C = *pCorrections; // the chain may change the dataset's own record
    const bool bRotationWanted = C.bRotationShown && C.bRotationEnabled && C.bRotation;

    // The threshold is written only when it differs from the recorded one, so running the chain
    // again with the same settings does not mark the dataset as modified.
    if (C.bNormalization) {
        if (CPLSection* pRef = m_oClickInfo[kFluoRefSection]) {
            int nMinimal = 0;
            pRef->getValue(PLConstants::NORMALIZATION_MINIMAL_COUNTS, &nMinimal);
            if (nMinimal != C.nNormThreshold) {
                pRef->addKeyValue(PLConstants::NORMALIZATION_MINIMAL_COUNTS, QString::number(C.nNormThreshold));
                setModified(true);
            }
        }
    }
    // The steps below work on unrotated images. Without this, a second run would ask for a
    // rotation on top of the one already applied.
    if (m_bImagesRotated) {
        if (m_pImageList->unrotateImages() != HXS_NO_PROBLEM)
            postLogEntry(kWarningRotate, kLogWarning);
        m_bImagesRotated = false;
    }
    // The photograph is left alone while an overlay is present.
    if (m_pImageList->isPresent(HXS_IMAGE_PHOTOGRAPHIC) && !m_pImageList->isPresent(HXS_IMAGE_OVERLAY))
        doPhotographCorrections(&C);

    const bool bLumin = m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT, true);
    int nStatus = HXS_NO_PROBLEM;
    if (bLumin) {
        CILImage* pWorking = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        std::unique_ptr<CILPalette> pPalette;
        // The palette is copied by value because the chain may assign the raw image over the
        // working one. Setting it again afterwards keeps the chosen colours, and the copy stays
        // valid whatever happens to the image.
        if (pWorking && pWorking->getPalette())
            pPalette = std::make_unique<CILPalette>(*pWorking->getPalette());
        nStatus = doLuminImgCorrections(&C, true, bFromRaw, bAskForMask);
        // Without the raw luminescent image nothing was corrected and the chain ends here. A step
        // that failed leaves the working image as the steps before it made it: that picture is
        // still turned upright and its range fitted below, and the failure stays the result.
        if (nStatus != HXS_NO_PROBLEM && !getCoreImage(HXS_IMAGE_LUMINESCENT))
            return nStatus;
        // Fetched again rather than reusing the earlier pointer, since the chain ran in between.
        pWorking = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        if (pWorking && pPalette)
            pWorking->setPalette(*pPalette);
    }
    // Comes after all pixel corrections. An angle of 0 leaves the images and the flag as they are,
    // so the next run has nothing to undo.
    if (bRotationWanted && m_bHasImagingAngle && m_fImagingAngle > 0.0f) {
        if (m_pImageList->rotateImages(m_fImagingAngle) != HXS_NO_PROBLEM)
            postLogEntry(kWarningRotate, kLogWarning);
        m_bImagesRotated = true;
    }
    // No range is fitted while a sequence is loading. Auto scale passes (false, false), full scale
    // (true, false), and neither of them (false, true).
    if (bAutoRange && !CHXPreference::isSequenceLoading(nullptr) && bLumin) {
        const SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
        if (pAdjust->bAutoScale)
            doAutoLuminescentMinMax(false, false);
        else
            doAutoLuminescentMinMax(pAdjust->bFullScale, !pAdjust->bFullScale);
    }
    return bLumin ? nStatus : HXS_NO_PROBLEM;
}

// Runs the steps on the working image in a fixed order, in the base unit, and converts to the
// earlier unit at the end. A failed step does not stop the method; only a null argument or a
// missing raw image returns early.
int CHXSDataset::doLuminImgCorrections(const SCorrections* pCorrections, bool bRecalibrate, bool bFromRaw,
                                       bool bAskForMask)
{
    if (!pCorrections)
        return HXS_INVALID_POINTER;
    const SCorrections& C = *pCorrections;
    // Switches that have to be turned off are cleared in the dataset's own record. doCorrections
    // passes a copy, so C keeps the requested settings during its run; a caller passing the own
    // record directly would see C change as well.
    SCorrections* pOwn = m_oToolInfo.getCorrection();

    // Adaptive fluorescent background decision.
    bool bAdaptiveRuns = false;
    bool bAdaptiveDone = false;
    bool bAdaptiveSkippedForDialog = false;
    // While the mask dialog is open its event loop can lead back into this chain. Such a nested
    // run must not ask for a mask again, so it skips the adaptive step.
    if (C.bAdaptiveFLBkg && !m_bPhotoMaskDialogOpen) {
        bAdaptiveRuns = true;
        // A mask is asked for only if the analysed record has no adaptive section yet.
        if (getDataset(getClickNumber()) && !m_oAnalyzedClickInfo.isSectionPresent(kAdaptive)) {
            const bool bMask = CHXUtilityFns::getSpumBatchStatus() ? checkSpUnmixPhotoMaskForSpumBatch(bAskForMask)
                                                                   : checkSpUnmixPhotoMask(bAskForMask);
            // Without a mask the adaptive step is dropped and its switch cleared, but the
            // remaining corrections still run.
            if (!bMask) {
                pOwn->bAdaptiveFLBkg = false;
                bAdaptiveRuns = false;
            }
        }
    } else if (C.bAdaptiveFLBkg) {
        bAdaptiveDone = true;
        bAdaptiveSkippedForDialog = true;
    } else {
        // With the correction switched off, the stored background image is freed. The dataset
        // counts as modified if there was such an image or a saved section for it.
        if (m_pAdaptiveFLBkgImage) {
            delete m_pAdaptiveFLBkgImage;
            m_pAdaptiveFLBkgImage = nullptr;
            setModified(true);
        } else if (m_oAnalyzedClickInfo.isSectionPresent(kAdaptive)) {
            setModified(true);
        }
    }

    // The fluorescent background replaces the plain background.
    const bool bFLPath = m_bFluorescent && (C.nFLBkgState & kFLBkgSelectionMask) == 1 && isFLBkgImagePresent();

    // The raw image and the working copy.
    CILImage* pRaw = getCoreImage(HXS_IMAGE_LUMINESCENT);
    // The one early return after the adaptive decision. doCorrections repeats this test for the
    // raw image to tell it from a failed step.
    if (!pRaw)
        return HXS_OUT_OF_MEMORY;
    // With bFromRaw false the steps continue from the working image as it stands; with true,
    // earlier corrections, binning and smoothing are discarded first.
    if (bFromRaw)
        if (CILImage* pWorking = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT))
            *pWorking = *pRaw;

    // Correction keys and the earlier unit.
    CPLSection* pLumin = luminSection();
    QString strEarlier;
    if (pLumin) {
        // The keys start at 0 so that a correction left out of this run is not reported as done.
        // Kinetic data keeps its keys here, and those of the steps not done are zeroed after the
        // steps.
        if (!m_bKinetic)
            for (const char* key : {"Background Corrected", "FL Background Corrected", "Adapative FL corrected",
                                    "Cosmic Corrected", "Flat Field Corrected"})
                pLumin->addKeyValue(QString::fromLatin1(key), QStringLiteral("0"));
        const QString strCalibration = PLConstants::strGraphSectionKeys[4];
        // The unit is remembered before the record is reset to entry 0. A record reading "photons"
        // is taken as entry 1, so the image is corrected in entry 0 and calibrated back to entry 1
        // at the end.
        strEarlier = (*pLumin)[strCalibration];
        if (hxcorr::sameUnit(strEarlier, QStringLiteral("photons")))
            strEarlier = PLConstants::strIntensityCalibrationValues[1];
        if (pLumin->isKeyPresent(strCalibration))
            pLumin->setValue(strCalibration, PLConstants::strIntensityCalibrationValues[0]);
        // An empty unit, or kinetic data in accumulation mode, ends in entry 0. Without a
        // luminescent section the string stays empty and the final calibration is skipped.
        if (strEarlier.isEmpty() || (m_bKinetic && m_bAccumulationMode))
            strEarlier = PLConstants::strIntensityCalibrationValues[0];
    }

    // The VIC factor.
    if (CILImage* pWorking = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)) {
        CPLSection* pCamera = m_oClickInfo[PLConstants::CAMERAINFO_SECTION_KEY];
        // The factor is applied before any subtraction, and only if the camera section holds it
        // and the luminescent section says "yes" to VIC Enabled, in any letter case. A pixel of
        // 200 with a factor of 1.5 becomes 300.
        if (pCamera && pCamera->isKeyPresent(QStringLiteral("VIC Calibration Factor")) && pLumin
            && (*pLumin)[QStringLiteral("VIC Enabled")].compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
            double dFactor = 1.0;
            pCamera->getValue(QStringLiteral("VIC Calibration Factor"), &dFactor);
            *pWorking *= dFactor;
        }
    }

    int nStatus = HXS_NO_PROBLEM;
    bool bBackgroundDone = false, bFLDone = false, bCosmicDone = false, bFlatDone = false;
    // Background subtraction.
    if (C.bBackground && !bFLPath) {
        // Plain and fluorescent background subtraction exclude each other through bFLPath, so at
        // most one of the two flags becomes true.
        nStatus = applyBackgroundSubtraction(true, this);
        bBackgroundDone = nStatus == HXS_NO_PROBLEM;
    }
    // Fluorescent background subtraction.
    if (bFLPath) {
        nStatus = applyFLBkgSubtraction(true, this);
        bFLDone = nStatus == HXS_NO_PROBLEM;
    }
    // Adaptive fluorescent background.
    if (bAdaptiveRuns) {
        // A failure here does not reach nStatus: the switch is cleared in the own record and the
        // chain goes on, so flat field can still follow.
        if (applyAdaptiveFLBkgSubtraction(this, nullptr) == HXS_NO_PROBLEM) {
            bAdaptiveDone = true;
            if (pLumin)
                pLumin->addKeyValue(HXSGlobalConstants::g_strAdaptiveFLSubtract_key, QStringLiteral("1"));
        } else {
            pOwn->bAdaptiveFLBkg = false;
        }
    }
    // Blemishes.
    if (C.bBlemish)
        doBlemishCorrection(this);
    // Cosmic rays.
    if (C.bCosmic) {
        nStatus = applyCosmicCorrection(true, this);
        bCosmicDone = nStatus == HXS_NO_PROBLEM;
    }
    // Flat field, only after a background step and with nothing failed.
    if (C.bFlatField && (bBackgroundDone || bFLDone) && nStatus == HXS_NO_PROBLEM) {
        nStatus = applyFlatFieldCorrection(true, this);
        bFlatDone = nStatus == HXS_NO_PROBLEM;
    }
    // Lens distortion.
    if (C.bLensDistortion) {
        // The call is told whether the flat field was applied, so it has to come after that step.
        const int nLens = applyLensDistortionCorrection(this, bFlatDone, nullptr, QStringLiteral("Load Images"));
        if (nLens == HXS_NO_PROBLEM) {
            // Both saved sections are marked, the photograph's too, because
            // doPhotographCorrections leaves lens distortion to this chain when a luminescent
            // image is present.
            for (const QString& strSection : {kSavedLuminCorrected, kSavedPhotoCorrected})
                if (CPLSection* pSection = m_oAnalyzedClickInfo[strSection])
                    pSection->addKeyValue(HXSGlobalConstants::g_strLensDistortionCorrected_key, QStringLiteral("1"));
            nStatus = HXS_NO_PROBLEM;
        } else {
            nStatus = nLens;
        }
    }
    // Angle of incidence.
    if (C.bFNU)
        doAOICorrection(false);
    // Kinetic frames: the keys of the corrections not done.
    if (m_bKinetic && pLumin) {
        // Kinetic keys were not cleared at the start, so those of steps that did not succeed are
        // zeroed now. The adaptive key is left alone when the step was skipped only because the
        // mask dialog was open.
        auto zero = [pLumin](const char* key) { pLumin->addKeyValue(QString::fromLatin1(key), QStringLiteral("0")); };
        if (!bCosmicDone)
            zero("Cosmic Corrected");
        if (!bAdaptiveDone && !bAdaptiveSkippedForDialog)
            zero("Adapative FL corrected");
        if (!bBackgroundDone)
            zero("Background Corrected");
        if (!bFlatDone)
            zero("Flat Field Corrected");
        if (!bFLDone)
            zero("FL Background Corrected");
    }
    // Binning and smoothing of the working image.
    if (CILImage* pWorking = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)) {
        const SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
        // A binning of 0 or less means no change. The result goes into a separate image and is
        // copied back only on success, so a failed call does not replace the working image.
        if (static_cast<int>(pWorking->binningFactor()) != pAdjust->nBinning && pAdjust->nBinning > 0) {
            CILImage oRebinned;
            if (pWorking->changeBinning(pAdjust->nBinning, oRebinned) == 0)
                *pWorking = oRebinned;
        }
        // Levels 1 to 7 give odd filter sizes from 3 to 15, for example level 3 gives 7. Any other
        // level applies no smoothing.
        if (pAdjust->nSmoothing >= 1 && pAdjust->nSmoothing <= 7)
            pWorking->filter(2 * pAdjust->nSmoothing + 1, 1);
    }
    // Calibrate back into the earlier unit. An earlier failure stays the result: the
    // calibration's own success must not hide it.
    if (bRecalibrate && !strEarlier.isEmpty()) {
        const int nCalibration = doImageIntensityCalibration(this, strEarlier.toLatin1().constData());
        if (nStatus == HXS_NO_PROBLEM)
            nStatus = nCalibration;
    }
    return nStatus;
}

int CHXSDataset::doPhotographCorrections(const SCorrections* pCorrections)
{
    if (!pCorrections)
        return HXS_INVALID_POINTER;
    int nStatus = HXS_NO_PROBLEM;
    if (pCorrections->bBlemish)
        nStatus = doBlemishCorrectionPhotograph(this);
    if (pCorrections->bCosmic)
        nStatus = doCosmicCorrectionOnPhotograph(this);
    // With a luminescent image present, the luminescent chain handles lens distortion and marks
    // the photograph as well. Doing it here too would correct the photograph twice.
    if (!pCorrections->bLensDistortion || m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT))
        return nStatus;
    nStatus = applyLensDistortionCorrectionPhotograph(this);
    if (nStatus != HXS_NO_PROBLEM)
        return nStatus;
    if (CPLSection* pSection = m_oAnalyzedClickInfo[kSavedPhotoCorrected])
        pSection->addKeyValue(HXSGlobalConstants::g_strLensDistortionCorrected_key, QStringLiteral("1"));
    return HXS_NO_PROBLEM;
}

// Reports its outcome through m_bAOICorrected and the check box instead of a status. If the probe
// is known and its file is in the folder it runs silently, otherwise the user chooses in a dialog.
void CHXSDataset::doAOICorrection(bool)
{
    // With no image window there is nobody to ask, so the probe stored in the analysed record is
    // applied again. If none is stored, nothing happens.
    if (!hxdataset::imageWindowOf(this)) {
        CPLSection* pAnalysed = m_oAnalyzedClickInfo[kLumin];
        if (pAnalysed && pAnalysed->isKeyPresent(HXSGlobalConstants::g_strAOICorrectedProbe_key))
            ::doAOICorrection(this, (*pAnalysed)[HXSGlobalConstants::g_strAOICorrectedProbe_key], QString());
        return;
    }
    CPLSection* pLumin = luminSection();
    const QString strProbe = pLumin ? (*pLumin)[HXSGlobalConstants::g_strProbe_key] : QString();
    const QString strEm = getEmissionFilter();
    bool bDialog = strProbe.isEmpty();
    if (!bDialog) {
        // The probe name comes from the record: the file it names must stay in the folder.
        const QString strFile = strProbe + strEm + QStringLiteral(".TIF");
        // Probe "ProbeA" with filter "600" gives "ProbeA600.TIF". The folder path is joined
        // without a separator, so it has to end with one.
        bDialog = !hxformats::isSafePathComponent(strFile) || !QFileInfo::exists(m_strFolderPath + strFile);
    }
    // Created even when it is not shown, because the silent path uses it to save the probe.
    hxdataset::NonUniformityDialog oDialog(hxdataset::activeWindow(), this, strEm);
    if (bDialog) {
        hxdataset::connectNonUniformityCheckBox(this, oDialog.single(), oDialog.select());
        if (oDialog.exec() != QDialog::Accepted)
            m_bAOICorrected = false;
        return;
    }
    if (::doAOICorrection(this, strProbe, QString()) != HXS_NO_PROBLEM) {
        m_bAOICorrected = false;
        // Unticks the box so that it agrees with the cleared flag.
        hxdataset::setNonUniformityCheckBox(this, false);
        return;
    }
    m_bAOICorrected = true;
    oDialog.saveProbe(strProbe);
}

// Runs this one step without the rest of the chain and refreshes the display. The status is
// dropped.
void CHXSDataset::doFlatFieldCorrection(bool bApply)
{
    applyFlatFieldCorrection(bApply, this);
    updateActiveImage();
}

void CHXSDataset::doCosmicCorrection(bool bApply)
{
    applyCosmicCorrection(bApply, this);
    updateActiveImage();
}

void CHXSDataset::updateActiveImage()
{
    if (CHXSImageDetails* pDetails = getActiveImageDetails())
        pDetails->init4Display(0.0f);
}

// The argument is not used: the chain reads binning and smoothing from the image adjust settings,
// so the new value must be stored there before the call. Starting from the raw image lets a change
// from 4 back to 2 recover the finer pixels.
int CHXSDataset::onBinningChange(int)
{
    const int nStatus = doCorrections(m_oToolInfo.getCorrection(), true, true, false);
    if (m_bAccumulationMode)
        updateAccumulatedImage(false);
    updateActiveImage();
    return nStatus;
}

int CHXSDataset::onSmoothingChange(int nValue)
{
    // Binning and smoothing both take effect through a fresh run of the corrections.
    return onBinningChange(nValue);
}

// These queries read the keys the chain writes. Text that is not a number converts to 0 and so
// counts as not corrected.
bool CHXSDataset::isLuminBackgroundSubtracted()
{
    return recordValue(&m_oClickInfo, kLumin, PLConstants::BACKGROUND_CORRECTED_KEY).toInt() != 0;
}

bool CHXSDataset::isLuminCosmicCorrected()
{
    return recordValue(&m_oClickInfo, kLumin, HXSGlobalConstants::g_strCosmicCorrected_key).toInt() != 0;
}

bool CHXSDataset::isLuminFlatFieldCorrected()
{
    return recordValue(&m_oClickInfo, kLumin, PLConstants::FLAT_FIELD_CORRECTED_KEY).toInt() != 0;
}

bool CHXSDataset::isLuminAdaptiveFLSubtracted()
{
    return m_bFluorescent && recordValue(&m_oClickInfo, kLumin, HXSGlobalConstants::g_strAdaptiveFLSubtract_key).toInt() != 0;
}

// The section may be in either record, but the image list must hold the image too. bFLPath and the
// palette state both depend on this.
bool CHXSDataset::isFLBkgImagePresent()
{
    return (m_oClickInfo.isSectionPresent(kFluoBkgSection) || m_oAnalyzedClickInfo.isSectionPresent(kFluoBkgSection))
           && m_pImageList->isPresent(HXS_IMAGE_FL_BACKGROUND, true);
}

// Calibrates a copy in the caller's image, so the working image keeps its unit. A unit outside 0
// to 3 is passed on as an empty name.
int CHXSDataset::getCalibratedLuminImage(tag_edisplayunit eUnit, CILImage* pImage, QString strCaller)
{
    CILImage* pWorking = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    if (!pImage || !pWorking)
        return HXS_INVALID_POINTER;
    *pImage = *pWorking;
    const QString strUnit = eUnit >= 0 && eUnit < 4 ? PLConstants::strIntensityCalibrationValues[eUnit] : QString();
    return HX_getCalibratedLuminImage(this, strUnit.toLatin1().constData(), pImage, QString(), strCaller);
}

// Decides whether the image must be corrected afresh before it can be shown in the wanted unit U,
// P being the present one. If so, background and flat field are switched on for good in the own
// record.
int CHXSDataset::reCalibrateLuminImage(bool bForce)
{
    SCorrections* C = m_oToolInfo.getCorrection();
    const QString* units = PLConstants::strIntensityCalibrationValues;
    const QString P = HX_getCurrentCalibType(HXS_IMAGE_LUMINESCENT, this);
    const QString U = units[m_eUnit];
    bool bRecalculate = false;
    // An unforced call with equal units needs no new run, except for entry 3, which is always
    // looked at again.
    if (bForce || !hxcorr::sameUnit(P, U) || hxcorr::sameUnit(U, units[3])) {
        // Leaving entry 3 always recalculates. Going to entry 0 from another unit never does, as
        // that unit does not require the corrections.
        if (hxcorr::sameUnit(P, units[3])) {
            bRecalculate = true;
        } else if (!hxcorr::sameUnit(U, units[0])) {
            bool bBackgroundNeeded = false;
            // With a fluorescent background available, a selection of 1 in nFLBkgState can stand
            // in for the plain background; without one, the plain background has to be switched on
            // and already subtracted.
            if (m_bFluorescent && isFLBkgImagePresent())
                bBackgroundNeeded = (C->bBackground && !isLuminBackgroundSubtracted())
                                    || (!C->bBackground && (C->nFLBkgState & kFLBkgSelectionMask) != 1);
            else
                bBackgroundNeeded = (C->bBackground && !isLuminBackgroundSubtracted()) || !C->bBackground;
            // From entry 0 to entry 1 with background and flat field both on and both recorded as
            // done, this is false and only the units are updated. With flat field off it is true.
            bRecalculate = !C->bFlatField || bBackgroundNeeded || !isLuminFlatFieldCorrected();
        }
    }
    if (bRecalculate) {
        // doLuminImgCorrections takes this key as the earlier unit, so the fresh run ends in entry
        // 0.
        if (CPLSection* pLumin = luminSection())
            pLumin->addKeyValue(PLConstants::strGraphSectionKeys[4], units[0]);
        // Must come before bBackground is set to true below, since it tests the old value. The
        // word becomes 0xF0000011, whose selection of 1 makes the chain take the fluorescent path.
        if (m_bFluorescent && isFLBkgImagePresent() && !C->bBackground)
            C->nFLBkgState = static_cast<int>(kFLBkgPresentBits | kFLBkgControlBits | 1u);
        C->bBackground = true;
        C->bFlatField = true;
        doCorrections(C, true, true, false);
    }
    if (!m_bImageMathResult)
        updateImageUnits(P);
    return 0;
}

// Stores its own copy, so the caller keeps ownership of pImage; null just clears the image. The
// old image is deleted first, so pImage must not be the one already stored.
void CHXSDataset::setAdaptiveFLBkgImage(CILImage* pImage)
{
    delete m_pAdaptiveFLBkgImage;
    m_pAdaptiveFLBkgImage = pImage ? new CILImage(*pImage) : nullptr;
}

// ---- Photo mask of the adaptive fluorescent background -----------------------------------------

bool CHXSDataset::runPhotoMaskDialog(bool bAsk, bool bBatch)
{
    // An existing mask is reused without a dialog. This returns before any flag is changed, so
    // nothing has to be restored.
    if (m_pSpUnmixPhotoMask)
        return true;
    QWidget* pActive = hxdataset::activeWindow();
    const bool bActiveSequence = hxdataset::isActiveWindowSequence();
    hxdataset::PhotoMaskDialog oDialog(pActive, bBatch, getClickNumber());
    CHXUtilityFns::restoreCursor();
    // From here until it is cleared below, a chain run started from the event loop skips the
    // adaptive step. Closing is blocked for the same stretch.
    m_bPhotoMaskDialogOpen = true;
    CHXUtilityFns::setCanClose(false);
    auto runModal = [&]() { return oDialog.exec() == QDialog::Accepted; };
    // Stays true when no question is put, and the mask the dialog holds is then taken as it is.
    bool bAccepted = true;
    if (bActiveSequence) {
        CPLSection* pPhoto = m_oClickInfo[PLConstants::PHOTOGRAPH_IMAGE_SECTION];
        const bool bReuse = pPhoto && pPhoto->isKeyPresent(QStringLiteral("Reuse Image from ClickNumber"));
        // In a sequence the user is not asked if the photograph is reused from another click, if
        // the sequence is still loading, or if bAsk is false.
        if (!bReuse && !CHXPreference::isSequenceLoading(m_pSequenceDataset) && bAsk) {
            if (CHXUtilityFns::getSpumBatchStatus() && CHXUtilityFns::getAdaptFLBgModeForSpumBatch() == HXS_ADAPTFLBG_APPLY_ALL) {
                // One threshold for the whole batch: the dialog is driven without being shown.
                oDialog.applyThresholdUnshown(CHXUtilityFns::getThresholdValue());
                hxtoolkit::processEvents();
            } else {
                bAccepted = runModal();
            }
        }
    } else if (pActive && bAsk) {
        bAccepted = runModal();
    }
    CHXUtilityFns::setCanClose(true);
    // On cancel no mask is stored and false is returned, which makes the chain clear the adaptive
    // switch.
    if (bAccepted) {
        setSpUnmixPhotoMask(oDialog.photoMaskImage());
    }
    m_bPhotoMaskDialogOpen = false;
    return bAccepted;
}

bool CHXSDataset::checkSpUnmixPhotoMask(bool bAsk)
{
    return runPhotoMaskDialog(bAsk, false);
}

bool CHXSDataset::checkSpUnmixPhotoMaskForSpumBatch(bool bAsk)
{
    return runPhotoMaskDialog(bAsk, true);
}

// ---- What the corrections palette offers ------------------------------------------------------

bool CHXSDataset::isBackgroundImagePresent(int* pnKind)
{
    // -1 stands for no kind and is what the caller starts from if no background is found. The
    // pointer may be null when only the answer matters.
    int nKind = -1;
    const bool bPresent = HX_getBestBackgroundImage(this, &nKind) != nullptr;
    if (pnKind)
        *pnKind = nKind;
    return bPresent;
}

bool CHXSDataset::isFFCoeffsPresent()
{
    // -1 means not yet looked up, 0 none, 1 present. A missing luminescent image is not cached, so
    // the question is asked again once one is there.
    if (m_iFlatFieldState == -1) {
        if (!m_pImageList->isPresent(HXS_IMAGE_LUMINESCENT, true))
            return false;
        float afCoefficients[10] = {0};
        int nCount = 0;
        getFlatFieldCoefficients(m_oClickInfo, afCoefficients, 10, nCount, m_bMultiView, HXS_IMAGE_LUMINESCENT);
        m_iFlatFieldState = nCount != 0 ? 1 : 0;
    }
    return m_iFlatFieldState > 0;
}

// Derives the palette state from the records and the shown image. Enabled flags are reset first,
// so a control stays off unless a branch below turns it on for this image type.
int CHXSDataset::updateCorrectionStatusForActiveImage()
{
    SCorrections* C = m_oToolInfo.getCorrection();
    SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
    // Reset.
    pAdjust->bBinningEnabled = false;
    pAdjust->bSmoothingEnabled = false;
    C->bNormalization = false;
    C->bXRayAbsorptionEnabled = false;
    C->bXRayAbsorption = false;
    C->bBackgroundEnabled = false;
    C->bFlatFieldEnabled = false;
    C->bCosmicEnabled = false;
    C->nBackgroundKind = -1;

    // Values.
    int nKind = -1;
    const bool bBackground = HX_getBestBackgroundImage(this, &nKind) != nullptr;
    // Flat field is offered only after a background subtraction, matching the chain's own
    // condition.
    const bool bFF = isFFCoeffsPresent() && (isLuminBackgroundSubtracted() || isLuminFLBkgSubtracted());
    const bool bCA = !m_bImageMathResult && !m_bSpecUnmixResult;
    int nWord = 0;
    if (m_bFluorescent) {
        // Subtracted with an image present gives 0xF0000011; not subtracted and no image gives
        // 0x10. For a dataset that is not fluorescent the word stays 0.
        unsigned w = isLuminFLBkgSubtracted() ? 1u : 0u;
        w |= kFLBkgControlBits;
        if (isFLBkgImagePresent())
            w |= kFLBkgPresentBits;
        nWord = static_cast<int>(w);
        C->bAdaptiveFLBkgAvailable = true;
    }

    // X-ray present and its reference height.
    C->bXRayAbsorptionShown = m_pImageList->isPresent(HXS_IMAGE_XRAY, true);
    CPLSection* pAnalysedXray = m_oAnalyzedClickInfo[PLConstants::XRAY_IMAGE_SECTION];
    if (C->bXRayAbsorptionShown && pAnalysedXray) {
        const QString strKey = QStringLiteral("X-ray Reference Height");
        float fHeight = 0.0f;
        // A stored height wins, then the subject size of the luminescent section, then that of the
        // photograph. The value found, or 0 if there is none, is written back and used from then
        // on.
        if (pAnalysedXray->isKeyPresent(strKey)) {
            pAnalysedXray->getValue(strKey, &fHeight);
        } else {
            const QString strSubject = PLConstants::strClickInfoKeys[19]; // "Subject size"
            if (recordHasKey(&m_oClickInfo, kLumin, strSubject))
                fHeight = recordValue(&m_oClickInfo, kLumin, strSubject).toFloat();
            else if (recordHasKey(&m_oClickInfo, PLConstants::PHOTOGRAPH_IMAGE_SECTION, strSubject))
                fHeight = recordValue(&m_oClickInfo, PLConstants::PHOTOGRAPH_IMAGE_SECTION, strSubject).toFloat();
            pAnalysedXray->addKeyValue(strKey, QString::number(fHeight, 'g', 6));
        }
        C->fXRayScale = fHeight;
    }

    // By the active type, an overlay counting as its foreground.
    auto projected = [this]() {
        return recordValue(&m_oClickInfo, PLConstants::XRAY_IMAGE_SECTION, QStringLiteral("2D XRay Projected Image"))
                   .compare(QLatin1String("Yes"), Qt::CaseInsensitive)
               == 0;
    };
    bool bProjectedFound = false;
    int nType = m_eActiveImage;
    // An overlay is examined twice, here by its foreground and further down by its background,
    // because the X-ray can be either of them.
    if (nType == HXS_IMAGE_OVERLAY)
        nType = getImageTypeForAnalysis(HXS_IMAGE_OVERLAY, false, false);
    switch (nType) {
    case HXS_IMAGE_LUMINESCENT:
    case HXS_IMAGE_WORKING_LUMINESCENT:
        // Background and flat field can be switched only in counts.
        C->bBackgroundEnabled = bBackground && m_eUnit == HXS_UNIT_COUNTS;
        C->bFlatFieldEnabled = bFF && m_eUnit == HXS_UNIT_COUNTS;
        if (m_eUnit == HXS_UNIT_EFFICIENCY) {
            C->bNormalization = isFLRefImagePresent() && m_bTransFluorescent;
            if (CPLSection* pRef = m_oClickInfo[kFluoRefSection]) {
                if (pRef->isKeyPresent(PLConstants::NORMALIZATION_MINIMAL_COUNTS)) {
                    pRef->getValue(PLConstants::NORMALIZATION_MINIMAL_COUNTS, &C->nNormThreshold);
                } else {
                    // The default of 100 is also recorded, so the palette and the record agree
                    // from the first display.
                    C->nNormThreshold = 100;
                    pRef->addKeyValue(PLConstants::NORMALIZATION_MINIMAL_COUNTS, QStringLiteral("100"));
                }
            }
        }
        C->bCosmicEnabled = bCA;
        C->nFLBkgState = nWord;
        pAdjust->bBinningEnabled = true;
        pAdjust->bSmoothingEnabled = true;
        break;
    case HXS_IMAGE_XRAY:
        C->bXRayAbsorptionShown = true;
        if (m_oClickInfo.isSectionPresent(PLConstants::XRAY_IMAGE_SECTION) && projected()) {
            // A projected X-ray counts as already converted: the option shows as ticked but cannot
            // be changed.
            C->bXRayAbsorptionEnabled = false;
            m_bXrayConverted = true;
            bProjectedFound = true;
        } else {
            C->bXRayAbsorptionEnabled = true;
        }
        C->bXRayAbsorption = m_bXrayConverted;
        break;
    case HXS_IMAGE_SATURATION_MAP:
        C->nFLBkgState = nWord;
        break;
    default:
        break;
    }

    // The active type, an overlay counting as its background.
    int nBackType = m_eActiveImage;
    if (nBackType == HXS_IMAGE_OVERLAY)
        nBackType = getImageTypeForAnalysis(HXS_IMAGE_OVERLAY, true, false);
    if (nBackType == HXS_IMAGE_XRAY) {
        // bProjectedFound carries over the finding of the first pass, so both passes treat the
        // same X-ray alike.
        if (projected() || bProjectedFound) {
            C->bXRayAbsorptionEnabled = false;
            m_bXrayConverted = true;
            C->bXRayAbsorption = true;
        } else {
            C->bXRayAbsorptionEnabled = true;
            C->bXRayAbsorption = m_bXrayConverted;
        }
    }

    // Binning and rotation.
    pAdjust->nBinning = static_cast<int>(getBinningForImage(m_eActiveImage));
    if (CHXSImageDetails* pDetails = m_pImageList->getImage(m_eActiveImage)) {
        pAdjust->nAcqBinning = pDetails->getBinning();
        if (pDetails->canRotate() && m_bHasImagingAngle) {
            C->bRotationShown = true;
            // With an angle of 0 the option is shown but disabled. doCorrections requires all
            // three rotation flags before it rotates.
            C->bRotationEnabled = m_fImagingAngle > 0.0f;
            C->bRotation = pDetails->isRotated(true);
        } else {
            C->bRotationShown = false;
            C->bRotationEnabled = false;
            C->bRotation = false;
        }
    }
    // Set for each image type, even where the background option itself stays disabled.
    C->nBackgroundKind = nKind;
    return 0;
}
