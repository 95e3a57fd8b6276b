// Display units, display ranges, gray-image brightness and gamma, saved colour settings, the
// image-information texts, the histogram object and the filter and power queries.
#include "hxcore/dataset/HXSDataset.h"

#include "corrections/CorrectionSupport_p.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"

#include <cmath>
#include <limits>

using namespace hxdataset;

namespace {

// Serves every lookup of saved display settings below, in the acquisition record as well as in the
// analysed one.
const QString kLumin = PLConstants::LUMINESCENT_IMAGE_SECTION;
const QString kGraph = PLConstants::GRAPHCONTROLS_SECTION_KEY;

// The number is an index into the four unit texts. Anything outside 0 to 3 gives an empty string
// instead of reading past the table.
QString calibrationText(int nUnit)
{
    return nUnit >= 0 && nUnit < 4 ? PLConstants::strIntensityCalibrationValues[nUnit] : QString();
}

// Cuts a filter value before "nm" when that stands after the first character.
QString cutBeforeNm(const QString& strValue)
{
    // "620nm" becomes "620", while "620 nm" keeps its blank and becomes "620 ". A text without
    // "nm" (index -1) or one that starts with it (index 0) comes back whole.
    const int p = strValue.indexOf(QLatin1String("nm"), 0, Qt::CaseInsensitive);
    return p > 0 ? strValue.left(p) : strValue;
}

} // namespace

// Works on a copy of the palette and hands it back through setPalette, so the colour table, log
// scale and other palette settings survive a change of range. An image without a palette starts
// from a default one, and a null image is ignored.
void CHXSDataset::applyPaletteRange(CILImage* pImage, double dMin, double dMax)
{
    if (!pImage)
        return;
    CILPalette oPalette = pImage->getPalette() ? *pImage->getPalette() : CILPalette();
    oPalette.SetImageMinMax(dMin, dMax);
    pImage->setPalette(oPalette);
}

// Sets the display range of the active image in two stages: the switch picks the image and its
// unit, then the first matching rule picks the range. The rules are tried in this order: full
// range, keep the present range, gray image, image-math result, and last the computed luminescent
// range. A failed computation returns before the palette is touched.
int CHXSDataset::doAutoLuminescentMinMax(bool bFull, bool bKeep)
{
    const tag_eimagetype eActive = m_eActiveImage;
    CILImage* pImage = nullptr;
    int nUnit = m_eUnit;
    bool bGrayRange = false;
    bool bReferenceOverlay = false;
    switch (eActive) {
    case HXS_IMAGE_PHOTOGRAPHIC:
    case HXS_IMAGE_REFERENCE:
    case HXS_IMAGE_STRUCTURE:
        // These pictures go through their brightness record instead, so bFull and bKeep have no
        // effect on them.
        return doImageBrightness(eActive);
    case HXS_IMAGE_LUMINESCENT:
    case HXS_IMAGE_WORKING_LUMINESCENT:
        // An active luminescent image also gets its range on the working image, which is the copy
        // that carries the display unit.
        pImage = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        break;
    case HXS_IMAGE_DARKCHARGE:
    case HXS_IMAGE_READBIASONLY:
    case HXS_IMAGE_FL_BACKGROUND:
        pImage = getCoreImage(eActive);
        // These images are ranged in counts whatever unit the dataset shows, so no calibration
        // ratio is applied to them further down.
        nUnit = HXS_UNIT_COUNTS;
        break;
    case HXS_IMAGE_XRAY:
        pImage = getCoreImage(HXS_IMAGE_XRAY);
        // An X-ray image that is absent or empty counts as nothing to do, not as an error, unlike
        // the null test after the switch.
        if (!pImage || !pImage->hasData())
            return HXS_NO_PROBLEM;
        bGrayRange = true;
        break;
    case HXS_IMAGE_OVERLAY: {
        auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(getCoreImage(HXS_IMAGE_OVERLAY));
        // The range belongs to the foreground image of the overlay, so an overlay without one
        // cannot be ranged.
        if (!pOverlay || !pOverlay->getForegroundImage())
            return HXS_INVALID_POINTER;
        pImage = pOverlay->getForegroundImage();
        switch (pOverlay->getForegroundImageType()) {
        case HXS_IMAGE_PHOTOGRAPHIC:
        case HXS_IMAGE_REFERENCE:
        case HXS_IMAGE_STRUCTURE:
            return doImageBrightness(eActive);
        case HXS_IMAGE_XRAY:
            bGrayRange = true;
            break;
        case HXS_IMAGE_FL_REFERENCE:
            bReferenceOverlay = true;
            break;
        default:
            break;
        }
        break;
    }
    case HXS_IMAGE_SATURATION_MAP:
        pImage = getCoreImage(HXS_IMAGE_SATURATION_MAP);
        break;
    default:
        return HXS_WRONG_INFORMATION;
    }
    if (!pImage)
        return HXS_INVALID_POINTER;

    // While frames accumulate the luminescent range stays as it is; a gray range is always set.
    const bool bAccumulated = !bGrayRange && m_bAccumulationMode && eActive != HXS_IMAGE_READBIASONLY;
    double dMin = 0.0, dMax = 0.0;
    if (bFull) {
        dMin = pImage->Min();
        dMax = pImage->Max();
    } else if (bKeep) {
        dMin = pImage->getPalette()->getDisplayMin();
        dMax = pImage->getPalette()->getDisplayMax();
    } else if (bGrayRange) {
        // The top of the range is the level HX_GrayMinMax finds, not the full maximum, which is
        // read into dFull and then dropped.
        double dLevel = 0.0, dFull = 0.0;
        const ESTATUS eStatus = HX_GrayMinMax(pImage, &dMin, &dLevel, &dFull);
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
        dMax = dLevel;
    } else if (m_bImageMathResult) {
        // An image-math result takes the range stored with it in the acquisition record. Its own
        // extremes serve only when that record has no graph-control section.
        if (m_oClickInfo.isSectionPresent(kGraph)) {
            dMin = recordValue(&m_oClickInfo, kGraph, PLConstants::strGraphSectionKeys[13]).toDouble();
            dMax = recordValue(&m_oClickInfo, kGraph, PLConstants::strGraphSectionKeys[14]).toDouble();
        } else {
            dMin = pImage->Min();
            dMax = pImage->Max();
        }
    } else {
        // Leaves before the costly search for a range that would not be applied anyway.
        if (bAccumulated)
            return HXS_NO_PROBLEM;
        const QString strUnit = calibrationText(nUnit);
        // The ratio tells the range search how far the pixel values have moved away from counts.
        // It stays 1 for counts and is looked up as the factor from unit text 0 to unit text 1 for
        // texts 1 and 2.
        double dRatio = 1.0;
        if (hxcorr::sameUnit(strUnit, PLConstants::strIntensityCalibrationValues[1])
            || hxcorr::sameUnit(strUnit, PLConstants::strIntensityCalibrationValues[2]))
            dRatio = HX_CalibrateIntensityWithFilterTrans(HXS_IMAGE_LUMINESCENT, this,
                                                          PLConstants::strIntensityCalibrationValues[0],
                                                          PLConstants::strIntensityCalibrationValues[1]);
        // Unit text 2 is also divided by the illumination power, so the ratio must follow: a ratio
        // of 0.5 at a power of 2 becomes 0.25. A power of zero skips the division.
        const double dPower = getBottomIlluminationPower();
        if (dPower > 0.0 && hxcorr::sameUnit(strUnit, PLConstants::strIntensityCalibrationValues[2]))
            dRatio /= dPower;
        ESTATUS eStatus = HXS_NO_PROBLEM;
        if (m_bAccumulatedResult) {
            // An accumulated sum can exceed the usual limit of one exposure. When the pixels are
            // unscaled (ratio exactly 1) and the maximum is 180000, the limit rises from 65000 to
            // 180000.
            double dLimit = 65000.0;
            if (dRatio == 1.0 && pImage->getMax() > 65000.0f)
                dLimit = pImage->getMax();
            eStatus = HX_LuminImageMinMax(pImage, &dMin, &dMax, strUnit, dRatio, dLimit, 512);
        } else if (hxcorr::sameUnit(strUnit, PLConstants::strIntensityCalibrationValues[3]) && m_bTransFluorescent) {
            // The conversion has to come before get_data, because the loop reads the buffer as
            // doubles. It changes the type of the image itself, not of a copy.
            pImage->ChangeType(HXS_DT_DOUBLE);
            dMin = 1e10;
            dMax = 0.0;
            const auto* pData = static_cast<const double*>(pImage->get_data());
            // Widening the first factor makes the product 64-bit, so a large image cannot overflow
            // int.
            const long long nCount = static_cast<long long>(pImage->getWidth()) * pImage->getHeight();
            for (long long i = 0; pData && i < nCount; ++i) {
                const double v = pData[i];
                // Zero and negative pixels count for neither end of the range, so the lower end is
                // the smallest positive value.
                if (v > 0.0) {
                    if (v < dMin)
                        dMin = v;
                    if (v > dMax)
                        dMax = v;
                }
            }
        } else {
            // The camera's full scale of one pixel, times the acquired pixels a displayed pixel
            // sums when the display bins them.
            double dLimit = 65000.0 * hxdataset::summedPixels(pImage, getCoreImage(HXS_IMAGE_LUMINESCENT));
            // Here the limit follows the image instead of the camera: with a maximum of 50000 it
            // becomes 60000.
            if (hxcorr::sameUnit(strUnit, PLConstants::strIntensityCalibrationValues[0]) && m_bTransFluorescent && bReferenceOverlay)
                dLimit = 1.2 * pImage->Max();
            eStatus = HX_LuminImageMinMax(pImage, &dMin, &dMax, strUnit, dRatio, dLimit, 25000);
        }
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
    }
    // The full, keep and image-math rules reach this point even while frames accumulate, so the
    // test is repeated before the palette is written.
    if (bAccumulated)
        return HXS_NO_PROBLEM;
    applyPaletteRange(pImage, dMin, dMax);
    return HXS_NO_PROBLEM;
}

// A shorter form of the computed range in doAutoLuminescentMinMax. It takes the working image
// whatever is active, ignores accumulation, keeps the limit at 65000 and applies a ratio for unit
// text 1 only.
int CHXSDataset::doLuminMinMax()
{
    CILImage* pImage = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    if (!pImage)
        return HXS_INVALID_POINTER;
    const QString strUnit = calibrationText(m_eUnit);
    double dRatio = 1.0;
    if (hxcorr::sameUnit(strUnit, PLConstants::strIntensityCalibrationValues[1]))
        dRatio = HX_CalibrateIntensityWithFilterTrans(HXS_IMAGE_LUMINESCENT, this,
                                                      PLConstants::strIntensityCalibrationValues[0],
                                                      PLConstants::strIntensityCalibrationValues[1]);
    double dMin = 0.0, dMax = 0.0;
    const ESTATUS eStatus = HX_LuminImageMinMax(pImage, &dMin, &dMax, strUnit, dRatio, 65000.0, 25000);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    applyPaletteRange(pImage, dMin, dMax);
    return HXS_NO_PROBLEM;
}

// Brings the pixels into the dataset's current unit and then makes the display range fit them. The
// range is either computed afresh or, when the user holds a fixed range, multiplied by the same
// factor as the pixels so that the picture keeps its look.
void CHXSDataset::updateImageUnits(QString strPreviousUnit)
{
    const QString* units = PLConstants::strIntensityCalibrationValues;
    // The caller's previous unit is used only when it is text 2 or 3; for any other the image's
    // current calibration type is asked. This happens before the calibration below, so that the
    // name still stands for the unit being left.
    const QString strSource = hxcorr::sameUnit(strPreviousUnit, units[3]) || hxcorr::sameUnit(strPreviousUnit, units[2])
                                  ? strPreviousUnit
                                  : HX_getCurrentCalibType(HXS_IMAGE_LUMINESCENT, this);
    QString strTarget = calibrationText(m_eUnit);
    double dRatio = 1.0;
    const tag_eimagetype a = m_eActiveImage;
    if (a == HXS_IMAGE_LUMINESCENT || a == HXS_IMAGE_OVERLAY || a == HXS_IMAGE_SATURATION_MAP
        || a == HXS_IMAGE_WORKING_LUMINESCENT || a == HXS_IMAGE_SATURATION_DATA) {
        // Without the camera's calibration coefficient the image stays in counts (the calibration
        // logs why); the dataset's unit goes back to counts with it, so that the counts are never
        // shown, measured or saved under a physical unit.
        if (doImageIntensityCalibration(this, strTarget.toLatin1().constData()) == HXS_NOT_SUPPORTED) {
            setUnit(HXS_UNIT_COUNTS);
            // The target text must be read again after setUnit, otherwise the ratio and the range
            // below would be worked out for the unit that was refused.
            strTarget = calibrationText(m_eUnit);
        }
        // For any other active image the ratio stays 1, and the last branch below then leaves the
        // range alone.
        dRatio = HX_getIntensityCalibrationRatio(HXS_IMAGE_LUMINESCENT, this, strSource, strTarget);
    }
    const SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
    if (pAdjust->bAutoScale) {
        doAutoLuminescentMinMax(false, false);
    } else if (pAdjust->bFullScale) {
        // Auto scale wins over full scale when both flags are set.
        doAutoLuminescentMinMax(true, false);
    } else if (hxcorr::sameUnit(strTarget, units[3]) || hxcorr::sameUnit(strTarget, units[2]) || hxcorr::sameUnit(strSource, units[3])
               || hxcorr::sameUnit(strSource, units[2])) {
        // A change into or out of unit texts 2 and 3 gets a computed range even though the user
        // has chosen neither auto nor full scale.
        doAutoLuminescentMinMax(false, false);
    } else {
        CILImage* pWorking = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        if ((a == HXS_IMAGE_LUMINESCENT || a == HXS_IMAGE_OVERLAY || a == HXS_IMAGE_WORKING_LUMINESCENT) && pWorking
            && dRatio != 1.0) {
            // With a display range of 100 to 2000, a ratio of 50 and a gain ratio of 1, the new
            // range is 5000 to 100000.
            const double dFactor = dRatio * HX_getEMGainCalibrationRatio(this, strTarget);
            double dMin = pWorking->getPalette()->getDisplayMin() * dFactor;
            double dMax = pWorking->getPalette()->getDisplayMax() * dFactor;
            if (hxcorr::sameUnit(strTarget, units[0])) {
                // Holds both ends inside the signed 32-bit range when the target is counts; 3e9,
                // for example, becomes 2147482900.
                auto clampEnd = [](double d) {
                    if (d > 2147483000.0)
                        return 2147482900.0;
                    if (d < -2147483000.0)
                        return -2147482900.0;
                    return d;
                };
                dMin = clampEnd(dMin);
                dMax = clampEnd(dMax);
            }
            applyPaletteRange(pWorking, dMin, dMax);
        }
    }
}

// Finds the brightness and gamma record for an image type and, through peSource, the image that
// the record describes. Overlay and saturation map share the photograph's record, so a change made
// for one shows in all three. The pointer leads into the dataset itself. Other types give null and
// leave *peSource as it was.
SGrayDisplay* CHXSDataset::grayDisplayFor(tag_eimagetype eType, tag_eimagetype* peSource)
{
    switch (eType) {
    case HXS_IMAGE_PHOTOGRAPHIC:
    case HXS_IMAGE_OVERLAY:
    case HXS_IMAGE_SATURATION_MAP:
        *peSource = HXS_IMAGE_PHOTOGRAPHIC;
        return &m_sPhotoDisplay;
    case HXS_IMAGE_REFERENCE:
        *peSource = HXS_IMAGE_REFERENCE;
        return &m_sReferenceDisplay;
    case HXS_IMAGE_STRUCTURE:
        *peSource = HXS_IMAGE_STRUCTURE;
        return &m_sStructureDisplay;
    case HXS_IMAGE_XRAY:
        *peSource = HXS_IMAGE_XRAY;
        return &m_sXrayDisplay;
    default:
        return nullptr;
    }
}

const SGrayDisplay* CHXSDataset::getGrayDisplay(tag_eimagetype eType) const
{
    tag_eimagetype eSource = HXS_IMAGE_PHOTOGRAPHIC;
    // The cast only lets the const method share the lookup. Nothing is modified, and the caller
    // gets a pointer to const, or null for a type without a record.
    return const_cast<CHXSDataset*>(this)->grayDisplayFor(eType, &eSource);
}

// With a minimum of 100 and a level of 1100, brightness 200 gives a top of 600 and brightness 50 a
// top of 2100, so a higher value brightens the picture. Zero or less would break the division and
// shows the plain level, as 100 does.
void CHXSDataset::applyGrayRange(CILImage* pImage, SGrayDisplay* pDisplay, double dBrightness)
{
    // Brightness B shows the span from the minimum to the level divided by B / 100.
    const double dTop = dBrightness > 0.0 ? pDisplay->dMin + (pDisplay->dLevel - pDisplay->dMin) / (dBrightness / 100.0)
                                          : pDisplay->dLevel;
    applyPaletteRange(pImage, pDisplay->dMin, dTop);
}

// Measures the image anew and resets its record to brightness 100, where the top of the range
// equals the level. Gamma is left as it is.
int CHXSDataset::doImageBrightness(tag_eimagetype eType)
{
    tag_eimagetype eSource = HXS_IMAGE_PHOTOGRAPHIC;
    SGrayDisplay* pDisplay = grayDisplayFor(eType, &eSource);
    if (!pDisplay)
        return HXS_WRONG_INFORMATION;
    CILImage* pImage = getCoreImage(eSource);
    if (!pImage)
        return HXS_INVALID_POINTER;
    double dMin = 0.0, dLevel = 0.0, dMax = 0.0;
    const ESTATUS eStatus = HX_GrayMinMax(pImage, &dMin, &dLevel, &dMax);
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    // The record is filled only after the measurement has succeeded, so a failure keeps the
    // earlier values and their valid flag.
    pDisplay->dMin = dMin;
    pDisplay->dMax = dMax;
    pDisplay->dLevel = dLevel;
    pDisplay->dBrightness = 100.0;
    pDisplay->bValid = 1;
    applyPaletteRange(pImage, dMin, dLevel);
    return HXS_NO_PROBLEM;
}

namespace {
// The gray-scale images whose display follows the brightness and gamma controls.
const tag_eimagetype kGrayImageTypes[4] = {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_STRUCTURE, HXS_IMAGE_REFERENCE,
                                           HXS_IMAGE_XRAY};
} // namespace

// Applies the brightness to all four gray images, whichever is active. The range is always derived
// from the recorded minimum and level, not from the range on show, so repeated changes do not add
// up.
void CHXSDataset::onChangeImgBrightness(int nBrightness)
{
    for (tag_eimagetype eType : kGrayImageTypes) {
        tag_eimagetype eSource = eType;
        SGrayDisplay* pDisplay = grayDisplayFor(eType, &eSource);
        CILImage* pImage = getCoreImage(eSource);
        if (!pImage || !pDisplay)
            continue;
        if (pDisplay->bValid && pDisplay->dBrightness == nBrightness)
            continue;
        // An image not measured yet is measured first, since applyGrayRange needs its minimum and
        // level. That step sets brightness 100, so the requested value has to be stored after it.
        if (!pDisplay->bValid && doImageBrightness(eType) != HXS_NO_PROBLEM)
            continue;
        pDisplay->dBrightness = nBrightness;
        applyGrayRange(pImage, pDisplay, nBrightness);
    }
}

// Needs no measured range, so unlike the brightness it also reaches images whose record is not
// valid yet.
void CHXSDataset::onGammaChange(float fGamma)
{
    for (tag_eimagetype eType : kGrayImageTypes) {
        tag_eimagetype eSource = eType;
        SGrayDisplay* pDisplay = grayDisplayFor(eType, &eSource);
        CILImage* pImage = getCoreImage(eSource);
        if (!pImage || !pDisplay || pDisplay->dGamma == fGamma)
            continue;
        pDisplay->dGamma = fGamma;
        pImage->setGamma(fGamma);
        // Marks the image's drawing buffer as out of date so that the new gamma shows.
        pImage->setGLBufferDirty();
    }
}

// Sets a range given by the caller without checking it. For an overlay it goes to the foreground
// image, and nothing happens when there is none.
void CHXSDataset::onChangeImgMinMax(double dMin, double dMax)
{
    CILImage* pImage = getCoreImage(m_eActiveImage);
    if (!pImage)
        return;
    if (m_eActiveImage == HXS_IMAGE_OVERLAY) {
        auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pImage);
        if (!pOverlay || !pOverlay->isOverlay() || !pOverlay->getForegroundImage())
            return;
        pImage = pOverlay->getForegroundImage();
    }
    applyPaletteRange(pImage, dMin, dMax);
}

int CHXSDataset::onChangeCTLog(bool bLog)
{
    // Changes the log flag on a copy of the palette, so the display range and colour table stay as
    // they are.
    auto setLog = [bLog](CILImage* pImage) {
        if (!pImage || !pImage->getPalette())
            return;
        CILPalette oPalette = *pImage->getPalette();
        oPalette.setLogScale(bLog ? 1 : 0);
        pImage->setPalette(oPalette);
    };
    switch (m_eActiveImage) {
    case HXS_IMAGE_LUMINESCENT:
    case HXS_IMAGE_OVERLAY:
    case HXS_IMAGE_WORKING_LUMINESCENT:
        // The acquired image is switched along with the active one, so both keep the same scale.
        // When the acquired image is itself the active one, the second call just repeats the
        // first.
        setLog(getCoreImage(HXS_IMAGE_LUMINESCENT));
        setLog(getCoreImage(m_eActiveImage));
        break;
    case HXS_IMAGE_XRAY:
        setLog(getCoreImage(HXS_IMAGE_XRAY));
        break;
    case HXS_IMAGE_SATURATION_MAP:
        setLog(getCoreImage(m_eActiveImage));
        break;
    default:
        return HXS_WRONG_INFORMATION;
    }
    return HXS_NO_PROBLEM;
}

// Reads the saved settings into the image-adjust record and the unit first, then applies them
// through the same methods the controls use, and signals the tools last so that they see the final
// state. The analysed record's section is taken as a whole before the acquisition record's. The
// result is 0 whether or not settings were found.
int CHXSDataset::updateWithPrevSavedColors()
{
    CPLSection* pGraph = m_oAnalyzedClickInfo[kGraph];
    if (!pGraph)
        pGraph = m_oClickInfo[kGraph];
    if (!pGraph)
        return 0;
    SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
    const QString* keys = PLConstants::strGraphSectionKeys;
    auto value = [pGraph](const QString& strKey) { return (*pGraph)[strKey]; };

    pAdjust->bReverse = value(keys[1]).toShort() != 0;
    const QString strTable = value(keys[2]);
    // A table name that matches none of the eleven leaves the current colour table in place.
    for (int i = 0; i < 11; ++i) {
        if (strTable.compare(HXSGlobalConstants::g_strColorTable[i], Qt::CaseInsensitive) == 0) {
            pAdjust->nColorTable = i;
            pAdjust->bColorTableRead = true;
            break;
        }
    }
    pAdjust->bLogScaleRead = true;
    pAdjust->bLogScale = value(keys[3]).toShort() != 0;
    const QString strUnit = value(keys[4]);
    for (int i = 0; i < 4; ++i) {
        if (!strUnit.isEmpty() && hxcorr::sameUnit(strUnit, PLConstants::strIntensityCalibrationValues[i])) {
            // The position of the text becomes the unit, so the text table and tag_edisplayunit
            // must keep the same order. An empty or unknown text leaves the unit unchanged.
            m_eUnit = static_cast<tag_edisplayunit>(i);
            break;
        }
    }
    pAdjust->bFloatData = m_eUnit != HXS_UNIT_COUNTS;
    // Text that is not a whole number reads as 0, which applyGrayRange shows as the plain level.
    pAdjust->nBrightness = value(keys[6]).toInt();
    pAdjust->bGammaRead = true;
    // Despite its name, fContrast carries the gamma: it is handed to onGammaChange below.
    pAdjust->fContrast = value(keys[7]).toFloat();
    pAdjust->bMinRead = true;
    pAdjust->bMaxRead = true;
    // The saved range is only passed on in the adjust record; it is not handed to
    // applyPaletteRange here.
    pAdjust->dScaleMin = value(keys[13]).toFloat();
    pAdjust->dScaleMax = value(keys[14]).toFloat();

    onChangeImgBrightness(pAdjust->nBrightness);
    onGammaChange(pAdjust->fContrast);
    setColorTable(static_cast<tag_ecolortable>(pAdjust->nColorTable));
    onChangeCTReverse(pAdjust->bReverse);
    onChangeCTLog(pAdjust->bLogScale);
    if (CHXSImageDetails* pDetails = getActiveImageDetails())
        pDetails->init4Display(0.0f);
    emit updateImgAdjustTools(pAdjust);
    return 0;
}

namespace {

/// The graph-control section a saved display setting is read from: the analysed record's when it
/// holds \a strKey, else the acquisition record's.
CPLSection* savedGraphSection(CPLClickInfo& oAnalysed, CPLClickInfo& oClickInfo, const QString& strKey)
{
    // The choice is made for one key at a time, so an analysed section that lacks the key does not
    // hide a value in the acquisition record. Null means that neither holds it.
    CPLSection* pAnalysed = oAnalysed[kGraph];
    if (pAnalysed && pAnalysed->isKeyPresent(strKey))
        return pAnalysed;
    CPLSection* pGraph = oClickInfo[kGraph];
    return pGraph && pGraph->isKeyPresent(strKey) ? pGraph : nullptr;
}

} // namespace

// Returns the saved binning only if the loaded image can show it, and 0 for a missing, malformed
// or unsuitable value.
int CHXSDataset::getSavedDisplayBinning()
{
    CPLSection* pGraph = savedGraphSection(m_oAnalyzedClickInfo, m_oClickInfo, hxdataset::kDisplayBinningKey);
    if (!pGraph)
        return 0;
    bool bNumber = false;
    const int nBinning = (*pGraph)[hxdataset::kDisplayBinningKey].toInt(&bNumber);
    CILImage* pLumin = getCoreImage(HXS_IMAGE_LUMINESCENT);
    if (!bNumber || nBinning < 1 || !pLumin)
        return 0;
    // A binning is a whole multiple of the acquired one that leaves at least one pixel.
    const int nAcquired = qMax(1, static_cast<int>(pLumin->binningFactor()));
    // With an acquired binning of 4, a saved 8 gives factor 2 and passes, while 6 and 2 both leave
    // a remainder and are refused. The lower bound of 1 on the acquired binning keeps the division
    // valid.
    const int nFactor = nBinning / nAcquired;
    if (nBinning % nAcquired != 0 || nFactor > pLumin->getWidth() || nFactor > pLumin->getHeight())
        return 0;
    return nBinning;
}

// Gives the saved range only if it was set by hand, is in the unit now shown and is well formed.
// The outputs are written on success alone, so the caller's values survive a false result.
bool CHXSDataset::getSavedManualRange(double* pdMin, double* pdMax)
{
    if (!pdMin || !pdMax || CHXPreference::isOverrideLoadTimeColorSettings())
        return false;
    CPLSection* pMode = savedGraphSection(m_oAnalyzedClickInfo, m_oClickInfo, hxdataset::kColorRangeModeKey);
    // Mode, unit and both ends are read from this one section, so a range is never put together
    // from two records.
    if (!pMode || (*pMode)[hxdataset::kColorRangeModeKey].compare(hxdataset::kManualRange, Qt::CaseInsensitive) != 0)
        return false;
    // The range was saved in the unit the graph controls name; another unit shows other values.
    const QString strSavedUnit = (*pMode)[PLConstants::strGraphSectionKeys[4]];
    if (strSavedUnit.compare(hxdataset::graphUnitText(m_eUnit), Qt::CaseInsensitive) != 0)
        return false;
    bool bMin = false;
    bool bMax = false;
    const double dMin = (*pMode)[PLConstants::strGraphSectionKeys[13]].toDouble(&bMin);
    const double dMax = (*pMode)[PLConstants::strGraphSectionKeys[14]].toDouble(&bMax);
    // Written as a negated "less than" so that a NaN end is refused too, along with equal or
    // reversed ends.
    if (!bMin || !bMax || !(dMin < dMax))
        return false;
    *pdMin = dMin;
    *pdMax = dMax;
    return true;
}

// The offered units are always the first n of the fixed display-unit table, so the cases only
// decide how far the list reaches: a plain luminescent image gets two, for example, and a
// fluorescent one with a reference image and a known filter value gets four.
QStringList CHXSDataset::getApplicableConvUnits()
{
    const bool F = m_bFluorescent;
    const bool T = m_bTransFluorescent;
    int n = 1;
    if (!F) {
        n = m_bLuminescent ? 2 : 1;
    } else {
        const bool R = isFLRefImagePresent();
        if (R)
            n = HX_getNDFilterValueForEfficiencyCalcs(this) != -1.0 ? 4 : 2;
        else if (T)
            n = getBottomIlluminationPower() != 0.0 ? 3 : 2;
        else
            n = 2;
        // For an image-math result, the unit it already holds can set the length of the list, so
        // that this unit is among those offered.
        if (m_bImageMathResult) {
            if (m_eUnit == HXS_UNIT_EFFICIENCY)
                n = 4;
            int nUnit = -1;
            if (m_eUnit == HXS_UNIT_RADIANT_EFFICIENCY || getUnitFromGraphCtrlSec(&nUnit) == QLatin1String("Radiant Efficiency"))
                n = 3;
        }
    }
    QStringList lst;
    for (int i = 0; i < n; ++i)
        lst.append(HXSGlobalConstants::g_strDisplayUnit[i]);
    // The fourth entry exists only when n is 4, so the test also guards the index.
    if (n == 4 && T)
        lst[3] = QStringLiteral("NTF Efficiency");
    return lst;
}

// Translates the saved unit into its display name and index. The acquisition record is asked first
// here, the reverse of updateWithPrevSavedColors. No saved unit counts as "counts"; an unknown one
// gives an empty name and leaves the index at -1.
QString CHXSDataset::getUnitFromGraphCtrlSec(int* pnUnit)
{
    if (pnUnit)
        *pnUnit = -1;
    QString strText = QStringLiteral("counts");
    CPLSection* pGraph = m_oClickInfo[kGraph];
    if (!pGraph)
        pGraph = m_oAnalyzedClickInfo[kGraph];
    if (pGraph && pGraph->isKeyPresent(PLConstants::strGraphSectionKeys[4])) {
        strText = (*pGraph)[PLConstants::strGraphSectionKeys[4]];
        // "Photons" is accepted as another name for unit text 1.
        if (hxcorr::sameUnit(strText, QStringLiteral("Photons")))
            strText = PLConstants::strIntensityCalibrationValues[1];
    }
    for (int i = 0; i < 4; ++i) {
        if (hxcorr::sameUnit(strText, PLConstants::strIntensityCalibrationValues[i])) {
            if (pnUnit)
                *pnUnit = i;
            return HXSGlobalConstants::g_strDisplayUnit[i];
        }
    }
    return QString();
}

// Formats the position and value under the cursor for the information palette. In a physical unit
// the position arrives already scaled and is divided back for pixels; in counts it arrives in
// pixels and is multiplied for centimetres.
void CHXSDataset::scaleValues(float fX, float fY, float fValue, float)
{
    SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
    const double dScale = pAdjust->fPixelSize;
    const double dOffset = pAdjust->fPixelOffset;
    if (m_eUnit != HXS_UNIT_COUNTS) {
        // With a pixel size of 0.01 and no offset, position 1.5 shows as pixel 150; the added 0.5
        // rounds to the nearest. A pixel size of zero cannot be divided by and falls through to
        // the scaled form.
        if (pAdjust->strPositionUnit == QLatin1String("Pixels") && dScale != 0.0)
            pAdjust->strPosition = QString::asprintf(" %d, %d ", static_cast<int>(fX / dScale + dOffset + 0.5),
                                                     static_cast<int>(fY / dScale + dOffset + 0.5));
        else
            pAdjust->strPosition = QString::asprintf(" %0.3f, %0.3f ", static_cast<double>(fX), static_cast<double>(fY));
        // Four decimals in exponent form: 12345.678 becomes "1.2346e+04" before the spin box
        // helper adjusts it.
        QString strValue = QString::asprintf("%.4e", static_cast<double>(fValue));
        pAdjust->strValue = QDoubleSpinBoxEx::adjustExponentialValue(strValue);
        switch (m_eUnit) {
        case HXS_UNIT_RADIANCE:
            pAdjust->strUnit = QStringLiteral("photons/sec/cm²/sr");
            break;
        case HXS_UNIT_RADIANT_EFFICIENCY:
            pAdjust->strUnit = m_bTransFluorescent ? QStringLiteral("[p/s/cm²/sr] / [mW] ")
                                                   : QStringLiteral("[p/s/cm²/sr] / [µW/cm²] ");
            break;
        case HXS_UNIT_EFFICIENCY:
            pAdjust->strUnit = m_bTransFluorescent ? QStringLiteral(" NTF Efficiency") : QStringLiteral(" Efficiency");
            break;
        default:
            pAdjust->strUnit = QStringLiteral(" (unknown) ");
            break;
        }
    } else {
        if (pAdjust->strPositionUnit == QLatin1String("Cm"))
            pAdjust->strPosition = QString::asprintf(" %0.3f, %0.3f ", fX * dScale - dOffset, fY * dScale - dOffset);
        else
            pAdjust->strPosition = QString::asprintf(" %d, %d ", static_cast<int>(fX), static_cast<int>(fY));
        // Rounding before the cast matters, because the cast alone would cut 2.7 down to 2.
        pAdjust->strValue = QString::asprintf("%d", static_cast<int>(CILMathFns::round(fValue, IL_ROUND_NEAREST)));
        pAdjust->strUnit = QStringLiteral("counts");
    }
    emit updateImgInfoPalettePosition(pAdjust);
}

// Creates the histogram on the first call and returns that same object afterwards. Its range comes
// from the image active at creation and is not refreshed here. The dataset keeps the pointer, so
// callers must not delete it.
CILHistogram* CHXSDataset::getHistogramDataPtr()
{
    if (!m_pHistogram) {
        m_pHistogram = new CILHistogram;
        if (CILImage* pImage = getCoreImage(m_eActiveImage)) {
            m_pHistogram->setImageMax(pImage->getPalette()->getDisplayMax());
            m_pHistogram->setImageMin(pImage->getPalette()->getDisplayMin());
            m_pHistogram->setMaxBins(512);
        }
    }
    return m_pHistogram;
}

// The longer key wins, and "EX filter" is read only when that key is absent. The result also
// selects the excitation power in getBottomIlluminationPower.
QString CHXSDataset::getExcitationFilter()
{
    CILImage* pLumin = getCoreImage(HXS_IMAGE_LUMINESCENT);
    if (!pLumin)
        return QString();
    QString strValue;
    CPLSection* pSection = luminSection();
    if (pSection) {
        if (pSection->isKeyPresent(QStringLiteral("Excitation filter")))
            strValue = (*pSection)[QStringLiteral("Excitation filter")];
        else if (pSection->isKeyPresent(QStringLiteral("EX filter")))
            strValue = (*pSection)[QStringLiteral("EX filter")];
    }
    strValue = cutBeforeNm(strValue);
    // A luminescent acquisition without a recorded filter is reported as "Block". This needs a
    // loaded image, since the test at the top has already returned an empty text without one.
    if (strValue.isEmpty() && m_bLuminescent)
        return QStringLiteral("Block");
    return strValue;
}

QString CHXSDataset::getEmissionFilter()
{
    CILImage* pLumin = getCoreImage(HXS_IMAGE_LUMINESCENT);
    if (!pLumin || !pLumin->hasData())
        return QString();
    CPLSection* pSection = luminSection();
    if (!pSection)
        return QString();
    // The first key present decides, even if its value is empty; the later names are then not
    // tried.
    for (const char* key : {"Filter", "Emission filter", "EM filter"}) {
        const QString strKey = QString::fromLatin1(key);
        if (pSection->isKeyPresent(strKey))
            return cutBeforeNm((*pSection)[strKey]);
    }
    return QString();
}

// Looks the power up from the camera section, the excitation filter, the lamp level and the
// carrier flag. Without a recorded level it assumes high; a recorded one must read exactly "High",
// whereas the "yes" of the carrier flag may be in any case.
double CHXSDataset::getBottomIlluminationPower()
{
    CPLSection* pLumin = luminSection();
    bool bHigh = true;
    bool bCarrier = false;
    if (pLumin) {
        if (pLumin->isKeyPresent(PLConstants::FLUORESCENCE_LEVEL_STRING_KEY))
            bHigh = (*pLumin)[PLConstants::FLUORESCENCE_LEVEL_STRING_KEY] == QLatin1String("High");
        bCarrier = (*pLumin)[QStringLiteral("Carrelo Enabled")].compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    }
    return static_cast<float>(HX_GetExcitationPower(m_oClickInfo[PLConstants::CAMERAINFO_SECTION_KEY],
                                                    getExcitationFilter(), bHigh, bCarrier));
}

// Requires both a record of the reference in either click info and the image itself in the list,
// so a section left without its image does not count.
bool CHXSDataset::isFLRefImagePresent()
{
    return (m_oClickInfo.isSectionPresent(kFluoRefSection) || m_oAnalyzedClickInfo.isSectionPresent(kFluoRefSection))
           && m_pImageList->isPresent(HXS_IMAGE_FL_REFERENCE, true);
}
