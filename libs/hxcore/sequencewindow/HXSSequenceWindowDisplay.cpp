// Sequence window: the colour scale shared by the thumbnails (common range, automatic, full and
// manual modes, individual scale), brightness, gamma, opacity, colour table, reversal and
// logarithmic scale, and the colour bar and min/max tag switches.
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSTextTag.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The unit texts the range measurement uses, by display unit.
QString calibrationUnitText(tag_edisplayunit eUnit)
{
    // These texts are handed to the range measurement and compared again in
    // measureLuminescentRange, so a changed text must be changed there too. A unit without a case
    // of its own is measured as counts.
    switch (eUnit) {
    case HXS_UNIT_RADIANCE: return QStringLiteral("Radiance (Photons)");
    case HXS_UNIT_RADIANT_EFFICIENCY: return QStringLiteral("Radiant Efficiency");
    case HXS_UNIT_EFFICIENCY: return QStringLiteral("efficiency");
    default: return QStringLiteral("counts");
    }
}

// The image of a thumbnail the colour scale acts on and whether it is an x-ray (gray) image.
CILImage* rangeImage(tagSThumbnailImage* pRecord, bool& bGray)
{
    // Set before the first return, so the caller reads a defined value even when it gets no image.
    bGray = false;
    if (!pRecord || !pRecord->pImage)
        return nullptr;
    switch (pRecord->eImageType) {
    case HXS_IMAGE_PHOTOGRAPHIC:
    case HXS_IMAGE_LUMINESCENT:
    case HXS_IMAGE_REFERENCE:
    case HXS_IMAGE_STRUCTURE:
    case HXS_IMAGE_WORKING_LUMINESCENT:
        return pRecord->pImage;
    case HXS_IMAGE_XRAY:
        bGray = true;
        return pRecord->pImage;
    case HXS_IMAGE_OVERLAY:
        // The foreground layer carries the colour scale of an overlay, so that layer is returned
        // and its type decides between gray and colour. If the record's image is not an overlay
        // object the cast gives null, and the callers skip the thumbnail.
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage)) {
            bGray = pOverlay->getForegroundImageType() == HXS_IMAGE_XRAY;
            return pOverlay->getForegroundImage();
        }
        return nullptr;
    default:
        return nullptr;
    }
}

// Narrows dMin and widens dMax from the values they already hold, so the caller must set start
// values first. Pixels -3, 0, 5 and 12 with the start values 1.0e10 and 0 give 5 and 12. NaN fails
// the test above 0 and is skipped like a negative pixel.
template <typename T>
void positiveRangeOf(const T* p, std::size_t n, double& dMin, double& dMax)
{
    for (std::size_t i = 0; i < n; ++i) {
        const double v = double(p[i]);
        if (v > 0.0) {
            dMin = std::min(dMin, v);
            dMax = std::max(dMax, v);
        }
    }
}

// The smallest and largest pixel above 0, read in place without changing the image's pixel type
// (a converted copy would double the memory on every adjustment); 1.0e10 and 0 when no pixel is
// positive.
void positiveRange(const CILImage* pImage, double& dMin, double& dMax)
{
    // Start values lie the wrong way round on purpose: the first positive pixel then replaces
    // both. A caller can tell that nothing was found by dMin being larger than dMax.
    dMin = 1.0e10;
    dMax = 0.0;
    const void* pData = pImage->get_data();
    if (!pData)
        return;
    // Both sides are widened before they are multiplied, so the pixel count of a large image does
    // not overflow an int.
    const std::size_t n = std::size_t(pImage->getWidth()) * std::size_t(pImage->getHeight());
    // The cast must match the stored pixel type, because the buffer is read directly. A type
    // without a case leaves the start values, the same result as an image without positive pixels.
    switch (pImage->getDataType()) {
    case HXS_DT_UINT8: positiveRangeOf(static_cast<const uint8_t*>(pData), n, dMin, dMax); break;
    case HXS_DT_UINT16: positiveRangeOf(static_cast<const uint16_t*>(pData), n, dMin, dMax); break;
    case HXS_DT_INT64: positiveRangeOf(static_cast<const int64_t*>(pData), n, dMin, dMax); break;
    case HXS_DT_FLOAT: positiveRangeOf(static_cast<const float*>(pData), n, dMin, dMax); break;
    case HXS_DT_DOUBLE: positiveRangeOf(static_cast<const double*>(pData), n, dMin, dMax); break;
    case HXS_DT_INT8: positiveRangeOf(static_cast<const int8_t*>(pData), n, dMin, dMax); break;
    case HXS_DT_INT16: positiveRangeOf(static_cast<const int16_t*>(pData), n, dMin, dMax); break;
    default: break;
    }
}

// Changes the shown range by editing a copy of the image's palette and setting that copy, which
// keeps the palette's other settings. An image without a palette is left alone. Pixels are not
// touched, so overlays need reblendOverlays afterwards to show the new range.
void setPaletteRange(CILImage* pImage, double dMin, double dMax)
{
    CILPalette* pCurrent = pImage ? pImage->getPalette() : nullptr;
    if (!pCurrent)
        return;
    CILPalette copy(*pCurrent);
    copy.SetImageMinMax(dMin, dMax);
    pImage->setPalette(copy);
}

} // namespace

// ---- Ranges ------------------------------------------------------------------------------------------

ESTATUS CHXSSequenceWindow::measureLuminescentRange(tagSThumbnailImage* pRecord, CILImage* pImage, double& dMin,
                                                    double& dMax)
{
    // Uses m_pSequence, pRecord and pImage unchecked: both callers test the sequence first and
    // pass an image that rangeImage returned for this record. The unit is the sequence's active
    // one, so a change of unit makes earlier ranges stale.
    const QString strUnit = calibrationUnitText(m_pSequence->getActiveUnit());
    double dFactor = 1.0;
    if (pRecord->pDataset
        && (strUnit.compare(QLatin1String("Radiance (Photons)"), Qt::CaseInsensitive) == 0
            || strUnit.compare(QLatin1String("Radiant Efficiency"), Qt::CaseInsensitive) == 0)) {
        // Radiant efficiency starts from the same counts to radiance factor and is then divided by
        // the illumination power: a factor of 2000 at a power of 4 becomes 500. A power of 0 or
        // less skips the division and leaves the radiance factor. Other units, and a record
        // without a dataset, keep 1.0.
        dFactor = HX_CalibrateIntensityWithFilterTrans(HXS_IMAGE_LUMINESCENT, pRecord->pDataset, QStringLiteral("counts"),
                                                       QStringLiteral("Radiance (Photons)"));
        const double dPower = pRecord->pDataset->getBottomIlluminationPower();
        if (dPower > 0.0 && strUnit.compare(QLatin1String("Radiant Efficiency"), Qt::CaseInsensitive) == 0)
            dFactor /= dPower;
    }
    // In this one case the range is simply the span of the positive pixels: neither the factor nor
    // the pixel limit takes part, and the status is good even when no pixel is positive.
    if (strUnit == QLatin1String("efficiency") && isTransIlluminationLocationShown()) {
        positiveRange(pImage, dMin, dMax);
        return HXS_NO_PROBLEM;
    }
    // A member binned further than it was acquired sums several camera pixels in one.
    const double dLimit =
        65000.0
        * hxdataset::summedPixels(pImage, pRecord->pDataset ? pRecord->pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT) : nullptr);
    // The limit grows with the binning so that summed pixels are judged by the same measure as
    // single ones: with four camera pixels in one it is 65000 * 4 = 260000.
    return HX_LuminImageMinMax(pImage, &dMin, &dMax, strUnit, dFactor, dLimit, 25000);
}

// Measures the thumbnails one by one and merges their ranges into one pair for colour images and
// one for gray images. The status is that of the last image measured; the callers here read only
// the ranges.
ESTATUS CHXSSequenceWindow::getAggregateMinMax(float* pfLuminMin, float* pfLuminMax, bool bFull, float* pfGrayMin,
                                               float* pfGrayMax)
{
    // This return leaves the four outputs unwritten, which is why the callers set them to 0
    // beforehand.
    if (!m_pSequence || !m_pSequenceView || !pfLuminMin || !pfLuminMax || !pfGrayMin || !pfGrayMax)
        return HXS_OUT_OF_MEMORY;
    // Two pairs of lists keep x-ray values out of the luminescent range and the reverse. An
    // overlay is counted under the kind of its foreground.
    std::vector<float> luminLow, luminHigh, grayLow, grayHigh;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    for (int i = 0; i < m_pSequenceView->getImageCount(); ++i) {
        tagSThumbnailImage* pRecord = m_pSequenceView->getThumbnailImage(i);
        bool bGray = false;
        CILImage* pImage = rangeImage(pRecord, bGray);
        if (!pImage)
            continue;
        std::vector<float>& lows = bGray ? grayLow : luminLow;
        std::vector<float>& highs = bGray ? grayHigh : luminHigh;
        // The full range is the image's own minimum and maximum, without unit factor, pixel limit
        // or any of the measuring functions, so it cannot fail.
        if (bFull) {
            lows.push_back(float(pImage->Min()));
            highs.push_back(float(pImage->Max()));
            eStatus = HXS_NO_PROBLEM;
            continue;
        }
        double dMin = 0.0, dMax = 0.0, dFullMax = 0.0;
        if (bGray) {
            // A gray image that cannot be measured adds nothing to the lists, so its start values
            // of 0 do not pull the common minimum down.
            eStatus = HX_GrayMinMax(pImage, &dMin, &dMax, &dFullMax);
            if (eStatus != HXS_NO_PROBLEM)
                continue;
        } else {
            eStatus = measureLuminescentRange(pRecord, pImage, dMin, dMax);
        }
        lows.push_back(float(dMin));
        highs.push_back(float(dMax));
    }
    *pfLuminMin = *pfLuminMax = *pfGrayMin = *pfGrayMax = 0.0f;
    // The lists of one kind have equal length because low and high are pushed together. A kind
    // that is absent passes a count of 0, with its outputs already set to 0.
    CHXSMultiImageView::findMinMax(luminLow.data(), luminHigh.data(), int(luminLow.size()), *pfLuminMin, *pfLuminMax);
    CHXSMultiImageView::findMinMax(grayLow.data(), grayHigh.data(), int(grayLow.size()), *pfGrayMin, *pfGrayMax);
    return eStatus;
}

// Folds the colour and gray ranges into the single range shown to the user, measured in the full
// or automatic way the record asks for. Without a sequence or a view it returns false and leaves
// dMin and dMax as they were.
bool CHXSSequenceWindow::getAggregateMinMax(double& dMin, double& dMax)
{
    float fLMin = 0, fLMax = 0, fGMin = 0, fGMax = 0;
    if (!m_pSequence || !m_pSequenceView)
        return false;
    getAggregateMinMax(&fLMin, &fLMax, m_pSequence->getImageAdjust()->bFullScale, &fGMin, &fGMax);
    hxsequence::shownRange(fLMin, fLMax, fGMin, fGMax, dMin, dMax);
    return true;
}

// Sets the palette range of the thumbnails of one kind. With bCommon each visited image gets fMin
// to fMax and bFull has no effect on the range; without it each image gets its own range, full or
// measured, and fMin and fMax are not used.
ESTATUS CHXSSequenceWindow::applyRangePass(bool bGrayPass, float fMin, float fMax, bool bCommon, bool bFull)
{
    if (!m_pSequence)
        return HXS_OUT_OF_MEMORY;
    if (!m_pSequenceView)
        return HXS_NO_PROBLEM;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    double dLastMin = 0.0, dLastMax = 0.0;
    for (int i = 0; i < m_pSequenceView->getImageCount(); ++i) {
        tagSThumbnailImage* pRecord = m_pSequenceView->getThumbnailImage(i);
        bool bGray = false;
        CILImage* pImage = rangeImage(pRecord, bGray);
        if (!pImage)
            continue;
        const int t = pRecord->eImageType;
        // The gray pass visits every overlay, also one with a luminescent foreground, while the
        // luminescent pass leaves out x-ray overlays. The gray pass must therefore run first: a
        // luminescent overlay given 10 to 200 there is then set to its proper 300 to 9000. In the
        // opposite order it would keep the gray range. Photographs, reference and structure images
        // belong to neither pass and keep their palettes.
        const bool bVisit = bGrayPass ? (t == HXS_IMAGE_XRAY || t == HXS_IMAGE_OVERLAY)
                                      : (t == HXS_IMAGE_LUMINESCENT || t == HXS_IMAGE_WORKING_LUMINESCENT
                                         || (t == HXS_IMAGE_OVERLAY && !bGray));
        if (!bVisit)
            continue;
        double dMin = fMin, dMax = fMax;
        if (!bCommon) {
            if (bFull) {
                dMin = pImage->Min();
                dMax = pImage->Max();
            } else if (bGrayPass) {
                double dFullMax = 0.0;
                eStatus = HX_GrayMinMax(pImage, &dMin, &dMax, &dFullMax);
                // A gray image that cannot be measured borrows the range of the image visited
                // before it. The borrowed range is remembered in turn, so several failures in a
                // row share it.
                if (eStatus != HXS_NO_PROBLEM) {
                    dMin = dLastMin;
                    dMax = dLastMax;
                }
            } else {
                eStatus = measureLuminescentRange(pRecord, pImage, dMin, dMax);
            }
        }
        dLastMin = dMin;
        dLastMax = dMax;
        setPaletteRange(pImage, dMin, dMax);
    }
    // Within the loop only individual measuring sets a status, so a common or full pass reports
    // success.
    return (bCommon || bFull) ? HXS_NO_PROBLEM : eStatus;
}

ESTATUS CHXSSequenceWindow::doAutoLuminescentMinMax(float fMin, float fMax, bool bCommon, bool bFull)
{
    return applyRangePass(false, fMin, fMax, bCommon, bFull);
}

ESTATUS CHXSSequenceWindow::doAutoGrayMinMax(float fMin, float fMax, bool bCommon, bool bFull)
{
    return applyRangePass(true, fMin, fMax, bCommon, bFull);
}

// ---- Re-applying everything ------------------------------------------------------------------------

void CHXSSequenceWindow::reblendOverlays(bool bProgress)
{
    // An overlay is a picture blended from its layers, so changes to the layers show in it only
    // after this call. It belongs after the thumbnail setters in each handler.
    if (m_pSequence && m_pSequenceView)
        m_pSequenceView->doOverlayForAll(m_pSequence->getImageAdjust(), bProgress);
}

void CHXSSequenceWindow::updateColorBarText()
{
    if (!m_pSequence || !m_pSequenceView)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    m_pSequenceView->updateColorBar(float(pAdjust->dScaleMin), float(pAdjust->dScaleMax), m_pSequence->getActiveUnit());
}

// Brings all thumbnails, the colour bar and the adjust controls in line with the sequence's
// record. The order matters: units, then ranges, then colour table, then the settings of each
// thumbnail, then the overlays blended from them, and last the colour bar and its tags, which show
// the resulting range.
void CHXSSequenceWindow::updateCurrentSettingsToAllImages(bool bProgress)
{
    if (!m_pSequence || !m_pSequenceView)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    const bool bLoading = CHXPreference::isSequenceLoading(m_pSequence);
    const bool bIndividual = pAdjust->bIndividualScale;
    // Comes before the ranges because it can reset the active unit to counts, and the luminescent
    // measurement depends on that unit.
    refillUnitsKeepingSelection();
    if (m_bUnitsUpdating) {
        // Cleared first: the unit change re-applies the settings itself.
        m_bUnitsUpdating = false;
        changeSeqWindowUnit(m_pSequence->getActiveUnit());
    }
    if (!m_pSequence->isPhotoOnlySequence()) {
        const bool bEnable = !bIndividual && !bLoading;
        // Minimum and maximum can be edited only where one common range exists and the sequence
        // has finished loading.
        pAdjust->bMinEnabled = pAdjust->bMaxEnabled = pAdjust->bMinSliderEnabled = pAdjust->bMaxSliderEnabled = bEnable;
        CHXSSettings* pSettings = CHXPreference::getSettings();
        const bool bPreferIndividual = pSettings && pSettings->getCustomizeInfo()->m_bIndividualColorScale;
        // Measuring is skipped for a manual or individual scale and while loading, but the
        // preference for individual scales overrides all three. In that case only the data limits
        // are recorded, and dScaleMin and dScaleMax keep their values.
        if ((!pAdjust->bManualScale && !bIndividual && !bLoading) || bPreferIndividual) {
            float fLMin = 0, fLMax = 0, fGMin = 0, fGMax = 0;
            getAggregateMinMax(&fLMin, &fLMax, pAdjust->bFullScale, &fGMin, &fGMax);
            if (bPreferIndividual) {
                pAdjust->dDataMin = fLMin;
                pAdjust->dDataMax = fLMax;
            } else {
                double dMin = 0.0, dMax = 0.0;
                hxsequence::shownRange(fLMin, fLMax, fGMin, fGMax, dMin, dMax);
                pAdjust->dScaleMin = dMin;
                pAdjust->dScaleMax = dMax;
            }
            // Whether the images share a range follows the record's own flag, not the preference
            // tested above: with the preference on and the flag off, the common range is still
            // applied. Gray goes first, as applyRangePass requires.
            doAutoGrayMinMax(fGMin, fGMax, !bIndividual, pAdjust->bFullScale);
            doAutoLuminescentMinMax(fLMin, fLMax, !bIndividual, pAdjust->bFullScale);
        }
        // Runs after the passes so that the user's recorded range replaces whatever they set.
        if (pAdjust->bManualScale) {
            m_pSequenceView->applyMinMax(float(pAdjust->dScaleMin), float(pAdjust->dScaleMax));
            updateColorBarText();
        }
    }
    // The default colours are for a sequence without loaded settings; a loaded one keeps the table
    // and reversal of its record. The first matching kind decides, and a sequence that matches
    // none is given the luminescent defaults.
    if (!m_pSequence->isSequenceInfoLoaded()) {
        const SDefaultColorbar bar = CHXPreference::getDefaultColorBar();
        if (m_pSequence->isFluorescentSequence()) {
            pAdjust->nColorTable = bar.m_nFluorTableType;
            pAdjust->bReverse = bar.m_bFluorTableReverse;
        } else if (m_pSequence->isLuminescentSequence()) {
            pAdjust->nColorTable = bar.m_nLuminTableType;
            pAdjust->bReverse = bar.m_bLuminTableReverse;
        } else if (m_pSequence->isXraySequence() || m_pSequence->isPhotoOnlySequence()) {
            pAdjust->nColorTable = 0;
            pAdjust->bReverse = false;
        } else {
            pAdjust->nColorTable = bar.m_nLuminTableType;
            pAdjust->bReverse = bar.m_bLuminTableReverse;
        }
    }
    // Each thumbnail gets the settings before the overlays are blended below, since the blend is
    // made from these images.
    for (int i = 0; i < m_pSequenceView->getImageCount(); ++i) {
        tagSThumbnailImage* pRecord = m_pSequenceView->getThumbnailImage(i);
        m_pSequenceView->setBrightness(pRecord, pAdjust->nBrightness);
        m_pSequenceView->setGamma(pRecord, pAdjust->fContrast);
        m_pSequenceView->setColorTable(pRecord, pAdjust->nColorTable);
        m_pSequenceView->setReversed(pRecord, pAdjust->bReverse);
        m_pSequenceView->setLogScale(pRecord, pAdjust->bLogScale);
    }
    const bool bPhoto = m_pSequenceView->isPhotographicImagePresent();
    reblendOverlays(bProgress);
    // The colour bar has a palette of its own, which does not follow the thumbnails. It takes its
    // range from the record, so this has to stay behind the range block above.
    if (m_pColorBar && m_pColorBar->pPalette) {
        m_pColorBar->pPalette->SetColorTable(
            HXS_COLORTABLE_TYPES(getCTTypeForCLUT(tag_ecolortable(pAdjust->nColorTable))),
            pAdjust->dScaleMin, pAdjust->dScaleMax, pAdjust->bReverse ? 1 : 0, pAdjust->bLogScale ? 1 : 0);
    }
    // The layout flags are only read here, so the user's choice returns once loading ends or the
    // common scale is used again.
    const bool bShown = !bLoading && !bIndividual;
    setColorBarAndTagsShown(bShown && m_pSequence->getToolInfo()->getLayout()->bColorBar,
                            bShown && m_pSequence->getToolInfo()->getLayout()->bScaleMinMax);
    updateColorBarText();
    // Brightness and contrast need a photograph among the thumbnails. Opacity needs in addition
    // something to lay over it, which a sequence of photographs or x-rays alone does not have.
    pAdjust->bBrightnessEnabled = bPhoto;
    pAdjust->bContrastEnabled = bPhoto;
    pAdjust->bOpacityEnabled = bPhoto && !m_pSequence->isPhotoOnlySequence() && !m_pSequence->isXrayOnlySequence();
    // The signal carries this window's record, so a window in the background must not send it: the
    // shared controls would show values of the wrong sequence.
    if (CHXSChildWindow::getActiveChildWnd() == this)
        emit updateAdjustTools(pAdjust);
}

// The units tag belongs to the colour bar and is switched with it, while the min/max tag is
// independent. The items may not exist yet, hence the tests.
void CHXSSequenceWindow::setColorBarAndTagsShown(bool bColorBar, bool bMinMax)
{
    if (m_pColorBar)
        m_pColorBar->bVisible = bColorBar;
    if (m_pUnitsTag)
        m_pUnitsTag->m_bVisible = bColorBar;
    if (m_pMinMaxTag)
        m_pMinMaxTag->m_bVisible = bMinMax;
    // The view gives up the colour bar only when both parts are off: with the bar off and min/max
    // on it is still told not to hide. The positions are computed last because they depend on what
    // is visible.
    if (m_pSequenceView)
        m_pSequenceView->setHideColorBar(!bColorBar && !bMinMax);
    setColorBarAndMinMaxTagPositons();
}

// ---- Range modes -------------------------------------------------------------------------------------

bool CHXSSequenceWindow::scaleModePasses(bool bCommon, bool bMeasureFull, bool bPassFull, float& fLMin, float& fLMax,
                                         float& fGMin, float& fGMax)
{
    // Shared work of the Full and Auto handlers. bMeasureFull governs the common measurement and
    // bPassFull the individual one, so one call is influenced by just one of them. With individual
    // scales nothing common is measured and the four outputs stay 0.
    fLMin = fLMax = fGMin = fGMax = 0.0f;
    if (bCommon)
        getAggregateMinMax(&fLMin, &fLMax, bMeasureFull, &fGMin, &fGMax);
    doAutoGrayMinMax(fGMin, fGMax, bCommon, bPassFull);
    // Only the luminescent pass decides over success. On failure the overlays are not blended
    // again, and the callers leave the mode flags of the record as they were.
    if (doAutoLuminescentMinMax(fLMin, fLMax, bCommon, bPassFull) != HXS_NO_PROBLEM)
        return false;
    reblendOverlays(false);
    return true;
}

void CHXSSequenceWindow::onClickFullOption(bool bFull)
{
    if (!m_pSequence)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    // Clicking the mode already in force returns here, which spares measuring all thumbnails
    // again.
    if (bFull == pAdjust->bFullScale)
        return;
    CHXWaitCursor wait;
    float fLMin = 0, fLMax = 0, fGMin = 0, fGMax = 0;
    if (scaleModePasses(!pAdjust->bIndividualScale, bFull, true, fLMin, fLMax, fGMin, fGMax)) {
        pAdjust->bFullScale = bFull;
        pAdjust->bAutoScale = !bFull;
        pAdjust->bManualScale = !bFull;
    }
    hxsequence::shownRange(fLMin, fLMax, fGMin, fGMax, pAdjust->dScaleMin, pAdjust->dScaleMax);
    updateColorBarText();
    updateSequenceView();
    emit updateAdjustTools(pAdjust);
}

void CHXSSequenceWindow::onClickAutoOption(bool bAuto)
{
    if (!m_pSequence)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    if (bAuto == pAdjust->bAutoScale)
        return;
    // Switching off changes no flag and no range, it only redraws and reports the record. The flag
    // is cleared by choosing Full or Manual instead.
    if (bAuto) {
        CHXWaitCursor wait;
        float fLMin = 0, fLMax = 0, fGMin = 0, fGMax = 0;
        const bool bCommon = !pAdjust->bIndividualScale;
        if (scaleModePasses(bCommon, false, false, fLMin, fLMax, fGMin, fGMax)) {
            if (bCommon) {
                hxsequence::shownRange(fLMin, fLMax, fGMin, fGMax, pAdjust->dScaleMin, pAdjust->dScaleMax);
            } else {
                pAdjust->dScaleMin = fLMin;
                pAdjust->dScaleMax = fLMax;
            }
            updateColorBarText();
            pAdjust->bAutoScale = true;
            pAdjust->bFullScale = false;
            pAdjust->bManualScale = false;
        }
    }
    updateSequenceView();
    emit updateAdjustTools(pAdjust);
}

// Changes the mode only. The range in dScaleMin and dScaleMax stays and becomes the manual one,
// which updateCurrentSettingsToAllImages applies when it next runs.
void CHXSSequenceWindow::onClickManualOption(bool bManual)
{
    if (!m_pSequence)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    pAdjust->bManualScale = bManual;
    pAdjust->bAutoScale = !bManual;
    pAdjust->bFullScale = !bManual;
}

// ---- Value handlers ----------------------------------------------------------------------------------

// The common frame of the adjust controls: nothing without a sequence view or when isChange says
// the record holds the value already; else, under the wait cursor, apply updates the thumbnails and
// the record, then the view is drawn again and the palettes are told.
void CHXSSequenceWindow::changeAdjustment(const std::function<bool(const SImageAdjust&)>& isChange,
                                          const std::function<void(SImageAdjust&)>& apply)
{
    if (!m_pSequence || !m_pSequenceView)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    // An empty isChange means that apply runs on each call, as the two check box handlers want.
    if (isChange && !isChange(*pAdjust))
        return;
    CHXWaitCursor wait;
    apply(*pAdjust);
    updateSequenceView();
    emit updateAdjustTools(pAdjust);
}

void CHXSSequenceWindow::onValueChangeMaxSpinBox(float fValue)
{
    // The comparison is made in double and is exact: a value set from this control compares equal,
    // but 0.1 stored as a double differs from 0.1f and counts as a change.
    changeAdjustment([fValue](const SImageAdjust& a) { return double(fValue) != a.dScaleMax; },
                     [this, fValue](SImageAdjust& a) {
                         // The end that was not edited comes from the record. The new value lasts
                         // through updateCurrentSettingsToAllImages while bManualScale is set;
                         // otherwise a common scale may be measured anew there.
                         m_pSequenceView->applyMinMax(float(a.dScaleMin), fValue);
                         m_pSequenceView->updateColorBar(float(a.dScaleMin), fValue, m_pSequence->getActiveUnit());
                         reblendOverlays(false);
                         a.dScaleMax = fValue;
                     });
}

void CHXSSequenceWindow::onValueChangeMinSpinBox(float fValue)
{
    changeAdjustment([fValue](const SImageAdjust& a) { return double(fValue) != a.dScaleMin; },
                     [this, fValue](SImageAdjust& a) {
                         // Mirror of the maximum handler: the new minimum is paired with the
                         // recorded maximum for the thumbnails and for the colour bar text.
                         m_pSequenceView->applyMinMax(fValue, float(a.dScaleMax));
                         m_pSequenceView->updateColorBar(fValue, float(a.dScaleMax), m_pSequence->getActiveUnit());
                         reblendOverlays(false);
                         a.dScaleMin = fValue;
                     });
}

void CHXSSequenceWindow::onValueChangeBrightness(int nValue)
{
    changeAdjustment([nValue](const SImageAdjust& a) { return nValue != a.nBrightness; },
                     [this, nValue](SImageAdjust& a) {
                         m_pSequenceView->setBrightness(nValue);
                         reblendOverlays(false);
                         a.nBrightness = nValue;
                     });
}

void CHXSSequenceWindow::onValueChangeGamma(float fValue)
{
    // The gamma value is kept in the record's fContrast, the same field
    // updateCurrentSettingsToAllImages passes to setGamma.
    changeAdjustment([fValue](const SImageAdjust& a) { return fValue != a.fContrast; },
                     [this, fValue](SImageAdjust& a) {
                         m_pSequenceView->setGamma(fValue);
                         reblendOverlays(false);
                         a.fContrast = fValue;
                     });
}

void CHXSSequenceWindow::onValueChangeOpacity(int nValue)
{
    // The overlays are blended with the new opacity, so the record changes first.
    changeAdjustment([nValue](const SImageAdjust& a) { return nValue != a.nOpacity; },
                     [this, nValue](SImageAdjust& a) {
                         a.nOpacity = nValue;
                         reblendOverlays(false);
                     });
}

void CHXSSequenceWindow::onClickReverseCheckBox(bool bReverse)
{
    changeAdjustment(nullptr, [this, bReverse](SImageAdjust& a) {
        m_pSequenceView->setReversed(bReverse);
        reblendOverlays(false);
        // The colour bar's separate palette must be reversed along with the thumbnails, or the bar
        // would run against the colours it explains.
        if (m_pColorBar && m_pColorBar->pPalette)
            m_pColorBar->pPalette->setReversed(bReverse ? 1 : 0);
        a.bReverse = bReverse;
    });
}

void CHXSSequenceWindow::onClickLogCheckBox(bool bLog)
{
    // Thumbnails, overlays, bar palette and record change together, as for the reversal. The range
    // itself is not measured again.
    changeAdjustment(nullptr, [this, bLog](SImageAdjust& a) {
        m_pSequenceView->setLogScale(bLog);
        reblendOverlays(false);
        if (m_pColorBar && m_pColorBar->pPalette)
            m_pColorBar->pPalette->setLogScale(bLog ? 1 : 0);
        a.bLogScale = bLog;
    });
}

void CHXSSequenceWindow::onSelChangeCLUTComboBox(int nIndex)
{
    // Does its own checks instead of using changeAdjustment, because the switch to the session's
    // colours has to happen between the test for a change and the new table.
    if (!m_pSequence || !m_pSequenceView)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    if (nIndex == pAdjust->nColorTable)
        return;
    CHXWaitCursor wait;
    // The colours now in use are the session's, not the saved ones.
    if (m_pUsePrevColorChkBox)
        m_pUsePrevColorChkBox->setChecked(false);
    // Setting the box from code emits no clicked signal, so its handler is called directly. The
    // current colours are switched on after it, so that this setting is the one that stands.
    onClickUsePrevColorChkBox();
    m_pSequence->setUseCurrentColor(true);
    m_pSequenceView->setColorTable(nIndex);
    m_pSequenceView->update();
    reblendOverlays(false);
    pAdjust->nColorTable = nIndex;
    updateSequenceView();
    emit updateAdjustTools(pAdjust);
}

// ---- Colour bar and min/max tag ------------------------------------------------------------------------

void CHXSSequenceWindow::onCheckColorBar(bool bShow)
{
    switchColorScaleItem(&SLayoutControl::bColorBar, bShow);
}

void CHXSSequenceWindow::onCheckColorMinMax(bool bShow)
{
    switchColorScaleItem(&SLayoutControl::bScaleMinMax, bShow);
}

// Takes a pointer to the layout flag, so that one method serves both switches. The flag is
// recorded before anything else, even if nothing can be shown now.
void CHXSSequenceWindow::switchColorScaleItem(bool SLayoutControl::*pFlag, bool bShow)
{
    if (!m_pSequence)
        return;
    m_pSequence->getToolInfo()->getLayout()->*pFlag = bShow;
    // Individual scales show no common colour bar or tags; the choice waits in the record.
    if (m_pSequence->getImageAdjust()->bIndividualScale)
        return;
    // The switched item takes the new value and the other keeps its present visibility: turning
    // the bar on while the min/max tag is shown gives true and true. A missing item counts as
    // hidden.
    const bool bColorBar = pFlag == &SLayoutControl::bColorBar ? bShow : (m_pColorBar && m_pColorBar->bVisible);
    const bool bMinMax = pFlag == &SLayoutControl::bScaleMinMax ? bShow : (m_pMinMaxTag && m_pMinMaxTag->m_bVisible);
    setColorBarAndTagsShown(bColorBar, bMinMax);
    updateSequenceView();
}

bool CHXSSequenceWindow::isTransIlluminationLocationShown() const
{
    // Qt reports a widget as visible only when its parents are visible too, so a hidden window
    // also gives false, and the efficiency range is then measured in the ordinary way.
    return m_pTransIllumCheckBox && m_pTransIllumCheckBox->isVisible();
}

void CHXSSequenceWindow::refillUnitsKeepingSelection()
{
    if (!m_pUnitsCombo || !m_pSequence)
        return;
    // Remembered as text and before the refill, because the same unit may stand in a different row
    // of the new list.
    const QString strKept = m_pUnitsCombo->currentText();
    setUnitCBContents();
    if (strKept.isEmpty()) {
        // Filled for the first time (the members had not loaded yet): the sequence's unit, read
        // from its record, is selected rather than lost.
        const int nUnit = int(m_pSequence->getActiveUnit());
        // Uses the unit's number as the row, so the list has to be filled in the order of the unit
        // enumeration. A number outside a filled list falls back to counts; a list that is still
        // empty leaves the recorded unit alone.
        if (nUnit >= 0 && nUnit < m_pUnitsCombo->count())
            m_pUnitsCombo->setCurrentIndex(nUnit);
        else if (m_pUnitsCombo->count() > 0)
            m_pSequence->setActiveUnit(HXS_UNIT_COUNTS);
        return;
    }
    const int nFound = m_pUnitsCombo->findText(strKept, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nFound >= 0) {
        m_pUnitsCombo->setCurrentIndex(nFound);
    } else {
        // The unit kept before is no longer offered. The first row and the recorded unit are set
        // together so that the list and the measurements agree, which relies on counts being the
        // first entry.
        m_pUnitsCombo->setCurrentIndex(0);
        m_pSequence->setActiveUnit(HXS_UNIT_COUNTS);
    }
}
