// The records of the dataset's tool state that the image window fills for the tool palettes, and
// the signals that carry them.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hximage/CILImage.h"

namespace {

// The fluorescent background word: bits 0-3 the subtraction chosen, bits 4-7 set when the
// control applies, bits 28-31 all set when the fluorescent background image is present.
constexpr int kFLBkgOn = 0x1;
// Of the four bits for applicable controls, this code uses the lowest.
constexpr int kFLBkgAvailable = 0x10;
// The value does not fit a positive int, so the word becomes negative when these bits are set.
// Test it with bit masks, not by comparing its size.
constexpr int kFLBkgImagePresent = static_cast<int>(0xF0000000u);

// Changes just the bits in nBits: 0x10 with 0x1 switched on becomes 0x11, and switched off again
// 0x10.
void setBits(int& nWord, int nBits, bool bOn)
{
    nWord = bOn ? (nWord | nBits) : (nWord & ~nBits);
}

// The overlay counts as luminescent here, the X-ray image does not; setCorrectionToolsStates()
// adds that one itself.
bool isLuminescentKind(int nType)
{
    return nType == HXS_IMAGE_LUMINESCENT || nType == HXS_IMAGE_OVERLAY || nType == HXS_IMAGE_WORKING_LUMINESCENT;
}

// The overlay image of the dataset's type-13 record, null when there is none.
CHXSOverlayImage* overlayImage(CHXSDataset* pDataset)
{
    CHXSImageDetails* pDetails = pDataset->getImage(HXS_IMAGE_OVERLAY);
    auto* pOverlay = pDetails ? dynamic_cast<CHXSOverlayImage*>(pDetails->getImage()) : nullptr;
    // The cast gives null for an image of another class, and an overlay object that does not
    // report itself as an overlay is treated as missing too.
    return pOverlay && pOverlay->isOverlay() ? pOverlay : nullptr;
}

} // namespace

// Fills the tool records with their starting values and sends no layout, correction, information
// or adjust signal itself. setToolPaletteStates() is the step that passes the records to the
// palettes.
void CHXSImageWindow::initToolPaletteValues()
{
    initLayoutToolValues();
    initCorrectionToolValues();
    initInformationToolValues();
    initAdjustToolValues();
    // The 3D tool states start from their defaults with the window's other tool states: the
    // tools, the slice distances and the volume controls of the current object.
    init3DToolValues();
    init3DMeasurementValues();
    init3DVolumeValues();
}

// Sets the starting display options and makes the tools available; which tool is currently
// selected is not changed here.
void CHXSImageWindow::initLayoutToolValues()
{
    SLayoutControl* pLayout = m_pDataset->getToolInfo()->getLayout();
    pLayout->bColorBar = true;
    pLayout->bImageMinMax = false;
    pLayout->bScaleMinMax = true;
    pLayout->bZoomRectEnabled = true;
    pLayout->bZoomInEnabled = true;
    pLayout->bZoomOutEnabled = true;
    pLayout->bCropEnabled = true;
    pLayout->bLineProfileEnabled = true;
    pLayout->bDistanceEnabled = true;
}

// Takes the correction flags from what was already done to the dataset's images, so the check
// boxes start out matching the data. For an image type outside the two branches, the first three
// flags keep their values.
void CHXSImageWindow::initCorrectionToolValues()
{
    SCorrections* pCorrections = m_pDataset->getToolInfo()->getCorrection();
    const int nType = m_pDataset->getActiveImage();
    if (isLuminescentKind(nType)) {
        pCorrections->bBackground = m_pDataset->isLuminBackgroundSubtracted();
        pCorrections->bFlatField = m_pDataset->isLuminFlatFieldCorrected();
        pCorrections->bCosmic = m_pDataset->isLuminCosmicCorrected();
    } else if (nType == HXS_IMAGE_SATURATION_MAP) {
        pCorrections->bCosmic = false;
    }
    // The word is rebuilt from zero, so bits of an earlier state cannot remain. A fluorescent
    // dataset with its background image present and subtracted ends up with 0xF0000011, and one
    // without the image and not subtracted with 0x10.
    pCorrections->nFLBkgState = 0;
    if (m_pDataset->isFluorescentDataset()) {
        if (m_pDataset->isFLBkgImagePresent())
            setBits(pCorrections->nFLBkgState, kFLBkgImagePresent, true);
        setBits(pCorrections->nFLBkgState, kFLBkgAvailable, true);
        setBits(pCorrections->nFLBkgState, kFLBkgOn, m_pDataset->isLuminFLBkgSubtracted());
    }
    // The angle is checked and updated before it is read below.
    m_pDataset->checkAndUpdateRotationAngle();
    if (m_pDataset->hasImagingAngle()) {
        pCorrections->bRotationShown = true;
        pCorrections->bRotation = m_pDataset->isImagesRotated();
        // At an angle of 0 the rotation control is shown but disabled, since there is nothing to
        // rotate back.
        pCorrections->bRotationEnabled = m_pDataset->getImagingAngle() > 0.0f;
    } else {
        pCorrections->bRotationShown = false;
        pCorrections->bRotation = false;
        pCorrections->bRotationEnabled = false;
    }
}

void CHXSImageWindow::initInformationToolValues()
{
    SImageInfo* pInfo = &m_pDataset->getToolInfo()->m_sImageInfo;
    pInfo->bHistogramEnabled = true;
    pInfo->bDrawScaleEnabled = true;
    pInfo->bDrawGridEnabled = true;
    pInfo->bKineticData = m_pDataset->IsKineticData();
}

void CHXSImageWindow::initAdjustToolValues()
{
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    pAdjust->bAutoScale = true;
    // The record's own upper limit is used, so nOpacityMax must be set before this runs.
    pAdjust->nOpacity = pAdjust->nOpacityMax;
}

// Refreshes the records of all palettes from the dataset and sends them. bAggregate concerns the
// adjust palette alone, where it allows the data range of a whole sequence to be shown.
void CHXSImageWindow::setToolPaletteStates(bool bAggregate)
{
    setLayoutToolsStates();
    setCorrectionToolsStates();
    setInformationToolsStates();
    setAdjustToolsStates(bAggregate);
    set3DToolsStates();
    emit updateROITools(m_pDataset->getToolInfo()->getRoiToolsControl());
}

// Colour bar and range displays belong to the 2D image view, so they are enabled only while that
// view is shown.
void CHXSImageWindow::setLayoutToolsStates()
{
    SLayoutControl* pLayout = m_pDataset->getToolInfo()->getLayout();
    pLayout->bColorBarEnabled = m_bImageViewShown;
    pLayout->bImageMinMaxEnabled = m_bImageViewShown;
    pLayout->bScaleMinMaxEnabled = m_bImageViewShown;
    emit updateLayoutTools(pLayout);
}

void CHXSImageWindow::setCorrectionToolsStates()
{
    SCorrections* pCorrections = m_pDataset->getToolInfo()->getCorrection();
    const int nType = m_pDataset->getActiveImage();
    if (isLuminescentKind(nType) || nType == HXS_IMAGE_XRAY) {
        pCorrections->bBackground = m_pDataset->isLuminBackgroundSubtracted();
        pCorrections->bFlatField = m_pDataset->isLuminFlatFieldCorrected();
        pCorrections->bCosmic = m_pDataset->isLuminCosmicCorrected();
        pCorrections->bXRayAbsorption = m_pDataset->isXrayConverted();
    } else if (nType == HXS_IMAGE_SATURATION_MAP) {
        pCorrections->bCosmic = false;
    }
    // The bits are only added here; they are cleared when initCorrectionToolValues() rebuilds the
    // word.
    if (m_pDataset->isFluorescentDataset() && m_pDataset->isFLBkgImagePresent())
        setBits(pCorrections->nFLBkgState, kFLBkgImagePresent, true);
    pCorrections->bFNU = m_pDataset->isAOICorrected();
    pCorrections->bAdaptiveFLBkgAvailable = m_pDataset->isFluorescentDataset();
    const bool bMotorDrivers = m_pDataset->isKaltraOrvexDataset();
    if (m_pDataset->isFluorescentDataset() && (bMotorDrivers || m_pDataset->isKaltraCTDataset())) {
        const QString strEmission = m_pDataset->getEmissionFilter();
        // "Open" and "Empty" stand for a position without a filter. The comparison is case
        // sensitive, and any other text, an empty one included, counts as a fitted filter.
        pCorrections->bEmissionFilterFitted =
            strEmission != QLatin1String("Open") && strEmission != QLatin1String("Empty");
    } else {
        pCorrections->bEmissionFilterFitted = false;
    }
    CHXSImageList* pList = m_pDataset->getImageList();
    // A missing image list counts as having no photograph and no X-ray image.
    pCorrections->bPhotographPresent = pList && pList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, false);
    pCorrections->bXRayAbsorptionShown = pList && pList->isPresent(HXS_IMAGE_XRAY, false);
    if ((bMotorDrivers && m_pDataset->isHX4_3ForwardData()) || m_pDataset->isKaltraCTDataset())
        pCorrections->bLensDistortionShown = true;
    if (m_pDataset->isPartOfSequence())
        pCorrections->bLensDistortionEnabled = false;
    emit updateCorrectionTools(pCorrections);
}

void CHXSImageWindow::setInformationToolsStates()
{
    SImageInfo* pSent = &m_pDataset->getToolInfo()->m_sImageInfo;
    CHXSChildWindow* pActive = getActiveChildWnd();
    // The information sent is that of the active child window when it has a dataset, otherwise
    // this window's own. The distance and binning values below are still updated in this window's
    // dataset.
    if (pActive && pActive->getDataset())
        pSent = &pActive->getDataset()->getToolInfo()->m_sImageInfo;
    SLayoutControl* pLayout = m_pDataset->getToolInfo()->getLayout();
    // The values are kept while the distance or crop tool is on; with both off, an old measurement
    // would otherwise stay on display.
    if (!pLayout->bDistance && !pLayout->bCrop)
        clearDistanceValues();
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    // Cleared first because formatBinningDisplay() leaves the text alone without a view, and an
    // old binning text would then remain.
    pAdjust->strBinningText.clear();
    ImageWindowView::formatBinningDisplay(m_pImageView, pAdjust->strBinningText);
    ImageWindowView::callToUpdateImageInfo(m_pImageView);
    ImageWindowView::updateDistanceOrCropCoords(m_pImageView);
    emit updateInformationTools(pSent);
}

// Fills the adjust record in stages: which scale controls apply to the image type, the data range,
// the displayed range, and finally the brightness, opacity and colour table controls. Each way out
// sends the record, so the palette is also updated when there is no image.
void CHXSImageWindow::setAdjustToolsStates(bool bAggregate)
{
    CHXSToolInfo* pToolInfo = m_pDataset->getToolInfo();
    SImageAdjust* pAdjust = pToolInfo->getImageAdjust();
    // Without the 2D image view all adjust controls are disabled, and the stored values are left
    // as they are.
    if (!m_bImageViewShown) {
        pToolInfo->enableAdjustControls(false);
        emit updateAdjustTools(pAdjust);
        return;
    }
    pToolInfo->enableAdjustControls(true);
    const int nType = m_pDataset->getActiveImage();
    CHXSOverlayImage* pOverlay = overlayImage(m_pDataset);
    // Without an overlay image the type is -1, which matches neither of the two grey kinds below.
    const int nForeground = pOverlay ? pOverlay->getForegroundImageType() : -1;
    const bool bGrayForeground = nForeground == HXS_IMAGE_PHOTOGRAPHIC || nForeground == HXS_IMAGE_STRUCTURE;
    switch (nType) {
    case HXS_IMAGE_DARKCHARGE:
    case HXS_IMAGE_READBIASONLY:
    case HXS_IMAGE_FL_BACKGROUND:
        pAdjust->bScaleModeEnabled = true;
        pAdjust->bLogScaleEnabled = false;
        break;
    case HXS_IMAGE_LUMINESCENT:
    case HXS_IMAGE_XRAY:
    case HXS_IMAGE_WORKING_LUMINESCENT:
        pAdjust->bScaleModeEnabled = true;
        pAdjust->bLogScaleEnabled = true;
        break;
    case HXS_IMAGE_OVERLAY:
        // A photograph or structure image in the foreground is shown in grey, so the scale
        // controls do not apply. With no overlay image they stay enabled.
        pAdjust->bScaleModeEnabled = !(pOverlay && bGrayForeground);
        pAdjust->bLogScaleEnabled = !(pOverlay && bGrayForeground);
        break;
    default:
        pAdjust->bScaleModeEnabled = false;
        pAdjust->bLogScaleEnabled = false;
        break;
    }

    CHXSImageDetails* pDetails = m_pDataset->getActiveImageDetails();
    CILImage* pImage = pDetails ? pDetails->getImage() : nullptr;
    CILPalette* pPalette = pImage ? pImage->getPalette() : nullptr;
    // Both limits below need the image and its palette. If one is missing, the record goes out
    // with the scale controls set above and the ranges from before.
    if (!pImage || !pPalette) {
        emit updateAdjustTools(pAdjust);
        return;
    }
    // The data range comes from the image itself, while dScaleMin and dScaleMax further down come
    // from the palette and give the part that is displayed. Data from 0 to 60000 may be shown from
    // 100 to 5000.
    pAdjust->dDataMax = pImage->Max();
    pAdjust->dDataMin = pImage->Min();
    // A member of a sequence on a common scale may show the range over the whole sequence.
    if (CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset(); bAggregate && pSequence
        && !pSequence->getImageAdjust()->bIndividualScale) {
        double dMin = 0.0, dMax = 0.0;
        CHXSSequenceWindow* pSequenceWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        // Without an open sequence window, or when it has no common range, the range of this
        // single image stays in place.
        if (pSequenceWindow && pSequenceWindow->getAggregateMinMax(dMin, dMax)) {
            pAdjust->dDataMin = dMin;
            pAdjust->dDataMax = dMax;
        }
    }
    pAdjust->dScaleMin = pPalette->GetImageMin();
    pAdjust->dScaleMax = pPalette->GetImageMax();

    // These three start as off, so the switch below has to name only the image types that allow
    // them.
    pAdjust->bBrightnessEnabled = false;
    pAdjust->bContrastEnabled = false;
    pAdjust->bOpacityEnabled = false;
    // For grey images: the colour table goes back to entry 0 without reversal, and both controls
    // are disabled.
    auto clearColorTable = [pAdjust]() {
        pAdjust->bReverseEnabled = false;
        pAdjust->bReverse = false;
        pAdjust->bColorTableEnabled = false;
        pAdjust->nColorTable = 0;
    };
    // Reads the table, the reversal and the log state back from the palette, so the controls show
    // what the image is really drawn with. Whether the log control is enabled was decided in the
    // first switch.
    auto fillColorTable = [pAdjust, pPalette]() {
        pAdjust->bReverseEnabled = true;
        pAdjust->bColorTableEnabled = true;
        pAdjust->nColorTable = pPalette->colorTableType();
        pAdjust->bReverse = pPalette->reversed() != 0;
        pAdjust->bLogScale = pPalette->logScale() != 0;
    };
    // The grey types and the overlay send the record and return inside the switch. The X-ray image
    // and the saturation map add brightness and contrast and then, like the remaining types, go on
    // to the colour table.
    switch (nType) {
    case HXS_IMAGE_PHOTOGRAPHIC:
    case HXS_IMAGE_REFERENCE:
    case HXS_IMAGE_STRUCTURE:
        pAdjust->bBrightnessEnabled = true;
        pAdjust->bContrastEnabled = true;
        clearColorTable();
        emit updateAdjustTools(pAdjust);
        return;
    case HXS_IMAGE_OVERLAY:
        pAdjust->bBrightnessEnabled = true;
        pAdjust->bContrastEnabled = true;
        pAdjust->bOpacityEnabled = true;
        // The foreground image decides whether the overlay has a colour table; without an overlay
        // image the colour table fields are not touched.
        if (pOverlay && bGrayForeground)
            clearColorTable();
        else if (pOverlay)
            fillColorTable();
        emit updateAdjustTools(pAdjust);
        return;
    case HXS_IMAGE_XRAY:
    case HXS_IMAGE_SATURATION_MAP:
        pAdjust->bBrightnessEnabled = true;
        pAdjust->bContrastEnabled = true;
        break;
    default:
        break;
    }
    fillColorTable();
    emit updateAdjustTools(pAdjust);
}

void CHXSImageWindow::setRoiToolsStates()
{
    emit updateROITools(m_pDataset->getToolInfo()->getRoiToolsControl());
}
