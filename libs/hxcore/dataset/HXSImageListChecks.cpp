// The load-time checks of a freshly built image list.

#include "dataset/HXSImageList.h"

#include "corrections/HXSImageMinMax.h"
#include "dataset/HXSDataset.h"
#include "dataset/HXSImageDetails.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "dataset/HXSDatasetSupport_p.h"
#include "hxtoolkit/preferences/CHXPreference.h"

namespace {

// Section and key names as the record files spell them. They are used for reading and writing, so
// a changed spelling would no longer find values in files already saved.
const QString kGraphControls = QStringLiteral("Graph Controls");
const QString kGammaKey = QStringLiteral("Gamma");
const QString kLensKey = QStringLiteral("Lens Distortion Corrected");
const QString kSaturatedKey = QStringLiteral("Saturated");
const QString kXrayConversionKey = QStringLiteral("X-ray absorption conversion");

using hxdataset::kLogError;
using hxdataset::kLogInfo;
using hxdataset::kLogWarning;

// A record that exists but is not loaded gives false here.
bool isLoaded(CHXSImageList* list, tag_eimagetype type)
{
    return list->isPresent(type, true);
}

// Null covers three cases: no record of the type, a record that is not loaded, and a loaded record
// without an image. Callers test only the pointer.
CILImage* loadedImage(CHXSImageList* list, tag_eimagetype type)
{
    CHXSImageDetails* details = list->getImage(type);
    return details && details->isLoaded() ? details->getImage() : nullptr;
}

void setGamma(CILImage* image, float gamma)
{
    // Callers pass the result of loadedImage straight in, so null is an ordinary input and leaves
    // everything unchanged.
    if (!image)
        return;
    image->setGamma(gamma);
    image->setGLBufferDirty();
}

// Adds "Saturated" = "1" to the section when missing; true when it was added.
bool addSaturatedKey(CPLSection* section)
{
    // Only the presence of the key counts, not its value. A section that already holds it gives
    // false, which keeps noteSaturation below from reporting the same state again on a later load.
    if (!section || section->isKeyPresent(kSaturatedKey))
        return false;
    return section->addKeyValue(kSaturatedKey, QStringLiteral("1")) == HXS_NO_PROBLEM;
}

} // namespace

void CHXSImageList::setBackgroundPalette(CILImage* pImage, double dCeiling)
{
    // The range is computed before the palette is touched, so an image that is missing or whose
    // range cannot be found keeps the palette it has.
    double minimum = 0.0, maximum = 0.0;
    if (!pImage || HX_LuminImageMinMax(pImage, &minimum, &maximum, PLConstants::strIntensityCalibrationValues[0], 1.0,
                                       dCeiling, 25000) != HXS_NO_PROBLEM)
        return;
    // The changes are made on a local copy and handed back in one call at the end, so the image
    // never carries a half-configured palette.
    CILPalette palette = *pImage->getPalette();
    palette.SetImageMinMax(minimum, maximum);
    palette.setColorTableType(HXS_CT_RAINBOW, 0.0f, 1.0f);
    palette.setCLUTinfo();
    palette.setReversed(1);
    pImage->setPalette(palette);
}

// The order of the phases matters. X-ray conversion comes before brightness, the working
// luminescent image and all correction choices come before the single correction run, and the
// saturation state, overlay and saturation map follow that run.
ESTATUS CHXSImageList::doLoadTimeCheckings(bool bReload)
{
    if (!m_pDataset)
        return HXS_INVALID_POINTER;
    CHXSDataset* dataset = m_pDataset;
    CPLClickInfo* clickInfo = dataset->getClickInfo();
    CPLClickInfo* analysed = dataset->getAnalyzedClickInfo();
    SCorrections* corrections = dataset->getToolInfo()->getCorrection();
    SImageAdjust* adjust = dataset->getToolInfo()->getImageAdjust();

    // Sequence load, gamma, lens-distortion default.
    const bool sequenceLoading = CHXPreference::isSequenceLoading(nullptr);
    // Used when no gamma is read. The variable is shared by the whole function: a gamma read for
    // the photograph or X-ray image is also the one applied to the structure and reference images
    // further down.
    float gamma = 1.5f;
    bool brightnessDone = false;
    // This is only a default for a first load. A reload keeps the current choice, and a lens key
    // stored in the analysed record overrides either one further down.
    if (((dataset->isKaltraOrvexDataset() && dataset->isHX4_3ForwardData()) || dataset->isKaltraCTDataset()) &&
        !bReload)
        corrections->bLensDistortion = true;

    // The brightness of a gray image and the gamma of the record's graph controls.
    auto adjustGray = [&](tag_eimagetype type) {
        // Captures by reference: each call updates the shared gamma and brightnessDone. When both
        // photograph and X-ray image are loaded, the X-ray call runs last and sets the final
        // fContrast.
        dataset->doImageBrightness(type);
        clickInfo->getValue(kGraphControls, kGammaKey, &gamma);
        setGamma(loadedImage(this, type), gamma);
        adjust->fContrast = gamma;
        brightnessDone = true;
    };

    // Photograph.
    if (isLoaded(this, HXS_IMAGE_PHOTOGRAPHIC))
        adjustGray(HXS_IMAGE_PHOTOGRAPHIC);

    // X-ray image and its absorption state.
    if (isLoaded(this, HXS_IMAGE_XRAY)) {
        // Without an X-ray section in the analysed record the conversion state is left as it is,
        // but the brightness and gamma step after this block still runs.
        if (CPLSection* section = (*analysed)[HXSGlobalConstants::g_strImageSections[HXS_IMAGE_XRAY]]) {
            QString projectedText;
            section->getValue(QStringLiteral("2D XRay Projected Image"), &projectedText);
            // Only "Yes", in any letter case, marks a projected image. Such an image skips both
            // conversion paths below, and no conversion key is written for it.
            const bool projected = projectedText.compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0;
            bool takenOver = false;
            if (!projected && sequenceLoading) {
                QString reuse;
                if (section->getValue(QStringLiteral("Reuse Image from ClickNumber"), &reuse) == HXS_NO_PROBLEM) {
                    // The other click's state can be taken over only while that dataset can be
                    // found. Otherwise takenOver stays false and the image follows its own stored
                    // key below.
                    if (CHXSDataset* other = CHXSDataset::getDataset(reuse)) {
                        // The other click's state is taken over; the image is this dataset's own copy
                        // of the acquired one, so it is converted here when the other one is.
                        const bool converted = other->isXrayConverted();
                        section->addKeyValue(kXrayConversionKey, converted ? QStringLiteral("1") : QStringLiteral("0"));
                        // Converting only when the states differ keeps an image that is already in
                        // the wanted state from being converted a second time.
                        if (converted != dataset->isXrayConverted())
                            dataset->convertXrayToAbsorption(converted);
                        takenOver = true;
                    }
                }
            }
            // A missing key means "convert", and that choice is then recorded. For example, with
            // no key and an unconverted image, wanted is 1, the states differ and the image is
            // converted; with a stored 0 and an unconverted image nothing happens.
            if (!projected && !takenOver) {
                int wanted = 1;
                if (section->getValue(kXrayConversionKey, &wanted) != HXS_NO_PROBLEM) {
                    // Set again because the failed read was given this variable to fill.
                    wanted = 1;
                    section->addKeyValue(kXrayConversionKey, QStringLiteral("1"));
                }
                if ((wanted != 0) != dataset->isXrayConverted())
                    dataset->convertXrayToAbsorption(wanted != 0);
            }
        }
        // Must follow the conversion, so that the brightness is worked out for the image in the
        // state in which it will be shown.
        adjustGray(HXS_IMAGE_XRAY);
    }

    // Structure and reference images.
    if (isLoaded(this, HXS_IMAGE_STRUCTURE)) {
        // While a sequence loads, brightness is skipped once an earlier image has had it. Outside
        // a sequence it is done for every image. The gamma is applied in both cases.
        if (!(sequenceLoading && brightnessDone)) {
            dataset->doImageBrightness(HXS_IMAGE_STRUCTURE);
            brightnessDone = true;
        }
        setGamma(loadedImage(this, HXS_IMAGE_STRUCTURE), gamma);
    }
    if (isLoaded(this, HXS_IMAGE_REFERENCE)) {
        // Reads brightnessDone but need not set it, since nothing after this step uses the flag.
        if (!(sequenceLoading && brightnessDone))
            dataset->doImageBrightness(HXS_IMAGE_REFERENCE);
        setGamma(loadedImage(this, HXS_IMAGE_REFERENCE), gamma);
    }

    // Palettes of the background images.
    CILImage* background = loadedImage(this, HXS_IMAGE_DARKCHARGE);
    // A loaded dark charge image takes precedence; the read bias image is used only when there is
    // none. If the chosen record is loaded but has no image, background is null and
    // setBackgroundPalette returns without effect.
    if (!isLoaded(this, HXS_IMAGE_DARKCHARGE))
        background = loadedImage(this, HXS_IMAGE_READBIASONLY);
    if (isLoaded(this, HXS_IMAGE_DARKCHARGE) || isLoaded(this, HXS_IMAGE_READBIASONLY)) {
        setBackgroundPalette(background, 65000.0);
    } else if (isLoaded(this, HXS_IMAGE_LUMINESCENT)) {
        postLogEntry(QStringLiteral("No Background image found."), kLogInfo);
    }
    if (dataset->isFluorescentDataset()) {
        if (CILImage* reference = loadedImage(this, HXS_IMAGE_FL_REFERENCE)) {
            // For trans-fluorescent data the ceiling follows the reference image itself: a maximum
            // of 50000 gives 60000. Other fluorescent data uses the same fixed ceiling as the
            // background images.
            setBackgroundPalette(reference, dataset->isTransFluorescentDataset() ? 1.2 * reference->Max() : 65000.0);
        }
        if (CILImage* flBackground = loadedImage(this, HXS_IMAGE_FL_BACKGROUND))
            setBackgroundPalette(flBackground, 65000.0);
    }

    CHXSImageDetails* lumin = getImage(HXS_IMAGE_LUMINESCENT);
    const bool luminLoaded = lumin && lumin->isLoaded();
    // Stays false in two cases: a luminescent image without graph controls in either record, and a
    // photograph alone without its section in the analysed record.
    bool runCorrections = false;
    if (luminLoaded) {
        // Looked up before the working copy is made, because its presence decides whether that
        // copy needs pixels of its own.
        CPLSection* graph = (*analysed)[kGraphControls];
        if (!graph)
            graph = (*clickInfo)[kGraphControls];
        // The luminescent image as a transparent foreground, and its working copy.
        if (CILImage* image = lumin->getImage()) {
            image->setGLFormat(HX_GL_RGBA);
            image->setGLBufferDirty();
            CILPalette palette = *image->getPalette();
            palette.setAlphaMode(1, 1.0);
            image->setPalette(palette);
            // With graph controls the corrections run below, and they begin by copying the raw
            // pixels into the working image, before anything reads it: its pixels are not copied
            // twice.
            auto* copy = graph ? new CILImage(*image, CILImage::UninitialisedPixels{}) : new CILImage(*image);
            // On null the list has not taken the image over, so it is still owned here and has to
            // be deleted.
            if (CHXSImageDetails* working = addNewImage(HXS_IMAGE_WORKING_LUMINESCENT, copy, QString()))
                working->setCanRotate(lumin->canRotate());
            else
                delete copy;
        }

        // Correction choices from the graph controls. Like the display unit below, they are read
        // from the section that holds them: the analysed record's, which every save writes, else
        // the acquisition record's (that file is rewritten only with a float-corrected copy, so
        // reading it alone would lose a saved choice on reopen).
        if (graph) {
            // A missing key counts as off. Flat field is read only when a background choice is
            // set, so "Background" 0 with "Flat Field" 1 ends with both corrections off.
            int backgroundChoice = 0, cosmic = 0, flatField = 0;
            if (graph->isKeyPresent(QStringLiteral("Background")))
                graph->getValue(QStringLiteral("Background"), &backgroundChoice);
            if (graph->isKeyPresent(QStringLiteral("Cosmic")))
                graph->getValue(QStringLiteral("Cosmic"), &cosmic);
            if (backgroundChoice != 0 && graph->isKeyPresent(QStringLiteral("Flat Field")))
                graph->getValue(QStringLiteral("Flat Field"), &flatField);
            CPLSection* analysedLumin = (*analysed)[HXSGlobalConstants::g_strImageSections[HXS_IMAGE_LUMINESCENT]];
            // Without this key the lens choice made earlier, or the one kept across a reload,
            // stays in force.
            if (analysedLumin && analysedLumin->isKeyPresent(kLensKey)) {
                int lens = 0;
                analysedLumin->getValue(kLensKey, &lens);
                corrections->bLensDistortion = lens != 0;
            }
            corrections->bBackground = backgroundChoice != 0;
            corrections->bFlatField = flatField != 0;
            corrections->bCosmic = cosmic != 0;
            if (backgroundChoice == 0 || !dataset->isFluorescentDataset()) {
                corrections->nFLBkgState = 0;
            } else {
                // The bits are added to those already set, so a state of 2 becomes 0xF0000003. The
                // arithmetic is done unsigned because the constant does not fit a positive 32-bit
                // int.
                corrections->nFLBkgState = int(unsigned(corrections->nFLBkgState) | 0xF0000001u);
                // Replaces the value set above: for fluorescent data the stored choice takes
                // effect only if at least one of these three background images is loaded.
                corrections->bBackground = isLoaded(this, HXS_IMAGE_FL_BACKGROUND) ||
                                           isLoaded(this, HXS_IMAGE_DARKCHARGE) ||
                                           isLoaded(this, HXS_IMAGE_READBIASONLY);
            }

            // Binning, smoothing and rotation choices.
            const int binning = lumin->getImage() ? int(lumin->getImage()->binningFactor()) : 1;
            adjust->nBinning = binning;
            adjust->nAcqBinning = binning;
            adjust->nSmoothing = 0;
            // Rotation is only ever switched on here; without an imaging angle the three flags
            // keep their values.
            if (dataset->hasImagingAngle()) {
                corrections->bRotationShown = true;
                corrections->bRotationEnabled = true;
                corrections->bRotation = true;
            }

            // The display unit stored with the graph controls.
            if (graph->isKeyPresent(QStringLiteral("Intensity Calibration"))) {
                // Setting counts first makes it the fallback: an unknown unit text, or a unit
                // refused below, leaves the dataset in counts. Without the key the current unit is
                // not touched.
                dataset->setUnit(HXS_UNIT_COUNTS);
                QString unit = PLConstants::strIntensityCalibrationValues[0];
                // The unit is read from the section that holds it: the analysed record's, where a
                // save puts it, else the acquisition record's.
                if (graph->getValue(QStringLiteral("Intensity Calibration"), &unit) == HXS_NO_PROBLEM &&
                    unit.compare(PLConstants::strIntensityCalibrationValues[0], Qt::CaseInsensitive) != 0) {
                    // "Photons" is accepted as another name for radiance and replaced by the
                    // table's text, so that the search below finds it.
                    if (unit.compare(QStringLiteral("Photons"), Qt::CaseInsensitive) == 0)
                        unit = PLConstants::strIntensityCalibrationValues[HXS_UNIT_RADIANCE];
                    for (int u = 0; u < 4; ++u) {
                        if (unit.compare(PLConstants::strIntensityCalibrationValues[u], Qt::CaseInsensitive) != 0)
                            continue;
                        bool allowed = true;
                        // Radiant efficiency has a precondition that depends on the light source:
                        // a non-zero bottom illumination power with trans-illumination, otherwise
                        // a fluorescent reference image. If it is not met, the reason is logged
                        // and the unit stays at counts.
                        if (u == HXS_UNIT_RADIANT_EFFICIENCY) {
                            if (!dataset->hasTransIlluminationSource()) {
                                if (!dataset->getCoreImage(HXS_IMAGE_FL_REFERENCE)) {
                                    postLogEntry(QStringLiteral("Error in %1 calibration: Unable to access fluorescent "
                                                                "reference image instance.")
                                                     .arg(unit),
                                                 kLogWarning);
                                    allowed = false;
                                }
                            } else if (dataset->getBottomIlluminationPower() == 0.0) {
                                postLogEntry(QStringLiteral("Error in %1 calibration: Missing bottom illumination source "
                                                            "power to compute Radiant Efficiency.")
                                                 .arg(unit),
                                             kLogError);
                                allowed = false;
                            }
                        }
                        if (allowed)
                            dataset->setUnit(tag_edisplayunit(u));
                        break;
                    }
                }
            }
            // Must stay tied to the presence of graph: in that case the working image was created
            // with uninitialised pixels, and only the correction run fills them.
            runCorrections = true;
        }
    } else if (isLoaded(this, HXS_IMAGE_PHOTOGRAPHIC)) {
        // A photograph without luminescent image.
        if (CPLSection* photo = (*analysed)[HXSGlobalConstants::g_strImageSections[HXS_IMAGE_PHOTOGRAPHIC]]) {
            if (photo->isKeyPresent(kLensKey)) {
                int lens = 0;
                photo->getValue(kLensKey, &lens);
                corrections->bLensDistortion = lens != 0;
            }
            runCorrections = true;
        }
    } else {
        // Neither image.
        if (dataset->hasImagingAngle()) {
            corrections->bRotationShown = true;
            corrections->bRotationEnabled = true;
            corrections->bRotation = true;
        }
        runCorrections = true;
    }
    // One run after every choice and the display unit are settled, so the corrections see the
    // complete set.
    if (runCorrections)
        dataset->doCorrections(corrections, true, true, false);

    // The saturation state, kept in the analysed record.
    dataset->checkLuminescentImageSaturation();
    dataset->checkTransmissionImageSaturation();
    const bool luminSaturated = dataset->isLuminescentImageSaturated();
    const bool transmissionSaturated = dataset->isTransmissionImageSaturated();
    // A plain, case-sensitive search in the folder path. It only decides whether the user is asked
    // to save, not whether the state is recorded.
    const bool inAcquisitionStore = dataset->getFolderPath().contains(QStringLiteral("Acquired Data"));
    auto noteSaturation = [&](tag_eimagetype type) {
        // Returns early when the section is missing or already has the key, so the message and the
        // unsaved flag arise only from a key added during this load.
        if (!addSaturatedKey((*analysed)[HXSGlobalConstants::g_strImageSections[type]]))
            return;
        if (!inAcquisitionStore && !sequenceLoading) {
            QString clickNumber;
            clickInfo->getClickNumber(&clickNumber);
            postLogEntry(QStringLiteral("Please save this [image(") + clickNumber +
                             QStringLiteral(")/sequence] to remember a saturated image state, an additional information "
                                            "added to Helvix browser. This save action is required only once for older "
                                            "datasets and this warning will go away once this state is saved."),
                         kLogWarning);
        }
        // Set even when the message above was held back, so callers can still learn that the
        // record has an unsaved addition.
        m_bSaturationInfoNotSaved = true;
    };
    if (luminSaturated)
        noteSaturation(HXS_IMAGE_LUMINESCENT);
    // Transmission saturation is recorded in the section of the fluorescent reference image.
    if (transmissionSaturated)
        noteSaturation(HXS_IMAGE_FL_REFERENCE);

    // Overlay and saturation map.
    ESTATUS result = HXS_NO_PROBLEM;
    if (dataset->allImagesPresent()) {
        result = createOverlay(true);
        if (result != HXS_NO_PROBLEM)
            postLogEntry(QStringLiteral("Overlay image creation failed."), kLogInfo);
        if (luminSaturated) {
            // For image math and spectral unmixing results the map is only refreshed, not built
            // anew.
            const bool create = !(dataset->isImageMathResultDataset() || dataset->isSpecUnmixResultDataset());
            if (createSatMap(create) != HXS_NO_PROBLEM)
                postLogEntry(QStringLiteral("Saturation Map image creation failed."), kLogInfo);
            result = HXS_NO_PROBLEM;
        }
        if (dataset->isSpecUnmixResultDataset()) {
            CPLSection* graph = (*clickInfo)[kGraphControls];
            if (graph && graph->isKeyPresent(QStringLiteral("Alpha Blend"))) {
                // Starts from the current opacity, which is therefore the value written back if
                // the read leaves the variable alone.
                int blend = adjust->nOpacity;
                graph->getValue(QStringLiteral("Alpha Blend"), &blend);
                adjust->nOpacity = blend;
            }
            adjust->bAutoScale = false;
            adjust->bFullScale = true;
        }
    }
    return result;
}
