// The correction tool handlers: background subtractions, flat field, cosmic rays, lens
// distortion, rotation, normalisation, blemishes, non-uniformity, binning, smoothing and the
// X-ray conversion.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QAction>

namespace {

// Each tool handler writes its new flag or value into the dataset's correction or adjust settings,
// then has the images recomputed and the displays brought up to date. Most handlers leave that
// second half to applyCorrectionChange, which reads the settings as they stand, so the write has
// to come first. Binning, smoothing and the X-ray handlers call their own dataset functions
// instead and carry their own refresh sequence. The X-ray handlers also reach the members of a
// sequence that share one X-ray image.
constexpr int kFLBkgOn = 0x1;

// When a correction handler marks the ROI measurements as needing a new measurement.
enum InvalidateStep { Never = 0, BeforeCorrection = 1, AfterThumbnail = 2 };

// The click whose X-ray image a dataset shows: its "Reuse Image from ClickNumber", else its own.
QString xrayReuseClick(CHXSDataset* pDataset)
{
    QString strReuse;
    // Without an X-ray section or a reuse entry the string stays empty and the dataset's own click
    // number is returned. If click B reuses the image of A, B gives A and A gives itself, so
    // comparing the two results finds the datasets that share an image.
    if (CPLSection* pSection = (*pDataset->getClickInfo())[HXSGlobalConstants::g_strImageSections[HXS_IMAGE_XRAY]])
        pSection->getValue(QStringLiteral("Reuse Image from ClickNumber"), &strReuse);
    return strReuse.isEmpty() ? pDataset->getClickNumber() : strReuse;
}

bool hasXraySection(CHXSDataset* pDataset)
{
    return pDataset->getClickInfo()->isSectionPresent(HXSGlobalConstants::g_strImageSections[HXS_IMAGE_XRAY]);
}

// A sequence member's thumbnail follows its dataset's corrected images and settings.
void updateSequenceThumbnail(CHXSDataset* pDataset, bool bQuiet)
{
    // Does nothing for a dataset outside a sequence, or when no window is found for its sequence.
    if (CHXSSequenceDataset* pSequence = pDataset->getSequenceDataset())
        if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
            pWindow->updateCurrentSettingsToThumbImage(pDataset, bQuiet);
}

} // namespace

void CHXSImageWindow::markAllMeasurementsInvalid()
{
    if (CROIManager* pManager = m_pDataset->roiManager())
        pManager->setMeasurementInvalid(nullptr);
}

// Shared second half of the correction handlers. bAdaptive goes to doCorrections alone and
// b3DPlotFlag to refresh3DPlot alone; bAccumulation has an effect only on kinetic data in
// accumulation mode. A handler that passes Never for nInvalidate leaves the ROI measurements as
// they are.
void CHXSImageWindow::applyCorrectionChange(int nInvalidate, bool bAdaptive, bool bAccumulation, bool bModified,
                                            bool b3DPlotFlag)
{
    if (nInvalidate == BeforeCorrection)
        markAllMeasurementsInvalid();
    m_pDataset->doCorrections(m_pDataset->getToolInfo()->getCorrection(), true, true, bAdaptive);
    // Placed between the corrections and the refreshes: the accumulated image is updated from
    // corrected data, and the thumbnail and view are redrawn after it.
    if (bAccumulation && m_pDataset->IsKineticData() && m_pDataset->isAccumulationMode())
        m_pDataset->updateAccumulatedImage(false);
    updateSequenceThumbnail(m_pDataset, false);
    if (nInvalidate == AfterThumbnail)
        markAllMeasurementsInvalid();
    // False leaves the modified state as it was; it does not clear it.
    if (bModified)
        m_pDataset->setModified(true);
    setToolPaletteStates(false);
    ImageWindowView::updateTagValues(m_pImageView);
    refreshView();
    refreshHistogram(true);
    refreshLineProfile(true);
    refresh3DPlot(b3DPlotFlag);
}

// Dark subtraction and the fluorescent background subtraction exclude each other: switching this
// one on clears the other's bit, and onCheckFLBkgSub clears bBackground in turn.
void CHXSImageWindow::onCheckDarkCurrentSubstraction(bool bOn)
{
    CHXWaitCursor cursor(true);
    SCorrections* pCorr = m_pDataset->getToolInfo()->getCorrection();
    if (bOn) {
        pCorr->bBackground = true;
        pCorr->bCosmicEnabled = true;
        // Flat field is on offer only with coefficients present and the unit set to counts. This
        // sets availability alone; bFlatField, the user's choice, keeps its value.
        pCorr->bFlatFieldEnabled = m_pDataset->isFFCoeffsPresent() && m_pDataset->getUnit() == HXS_UNIT_COUNTS;
        // Clears one bit and keeps the rest of the state: 0x3 becomes 0x2, and 0x2 stays 0x2.
        pCorr->nFLBkgState &= ~kFLBkgOn;
    } else {
        pCorr->bBackground = false;
        // Flat field goes off together with the background subtraction, and its availability is
        // withdrawn below, so it cannot stay applied behind a disabled control.
        pCorr->bFlatField = false;
        pCorr->bCosmicEnabled = true;
        pCorr->bFlatFieldEnabled = false;
    }
    applyCorrectionChange(BeforeCorrection, false, true, true, false);
}

void CHXSImageWindow::onCheckFlatFieldCorrection(bool bOn)
{
    CHXWaitCursor cursor(true);
    m_pDataset->getToolInfo()->getCorrection()->bFlatField = bOn;
    applyCorrectionChange(AfterThumbnail, false, true, true, false);
}

void CHXSImageWindow::onCheckCosmicCorrection(bool bOn)
{
    CHXWaitCursor cursor(true);
    m_pDataset->getToolInfo()->getCorrection()->bCosmic = bOn;
    applyCorrectionChange(BeforeCorrection, false, true, true, false);
}

void CHXSImageWindow::onCheckLensDistortionCorrection(bool bOn)
{
    CHXWaitCursor cursor(true);
    // The restore runs while bLensDistortion still holds its old value, and before
    // applyCorrectionChange runs the corrections again.
    if (!bOn)
        m_pDataset->restoreLensDistortionCorrection();
    m_pDataset->getToolInfo()->getCorrection()->bLensDistortion = bOn;
    applyCorrectionChange(BeforeCorrection, false, true, true, false);
}

// The one handler that asks doCorrections for its adaptive mode, and it does so when switching off
// as well as on. The modified state is left alone.
void CHXSImageWindow::onCheckAdaptiveFluorescentBackgroundSubtraction(bool bOn)
{
    resetOverlayToDefaultTypes();
    CHXWaitCursor cursor(true);
    m_pDataset->getToolInfo()->getCorrection()->bAdaptiveFLBkg = bOn;
    // The mask is dropped before the corrections run again, so that pass no longer finds it on the
    // dataset.
    if (!bOn)
        m_pDataset->setSpUnmixPhotoMask(nullptr);
    applyCorrectionChange(AfterThumbnail, true, true, false, false);
}

void CHXSImageWindow::onCheckFLBkgSub(bool bOn)
{
    CHXWaitCursor cursor(true);
    SCorrections* pCorr = m_pDataset->getToolInfo()->getCorrection();
    if (bOn) {
        // bBackground ends up false in both branches, so switching this tool off does not bring an
        // earlier dark subtraction back.
        pCorr->bBackground = false;
        pCorr->bFlatFieldEnabled = m_pDataset->isFFCoeffsPresent() && m_pDataset->getUnit() == HXS_UNIT_COUNTS;
        // Sets the one bit beside the others: 0x2 becomes 0x3.
        pCorr->nFLBkgState |= kFLBkgOn;
    } else {
        pCorr->nFLBkgState &= ~kFLBkgOn;
        pCorr->bBackground = false;
        pCorr->bFlatField = false;
        pCorr->bFlatFieldEnabled = false;
    }
    // The subtraction changes the pixels, so the measurements are redone.
    applyCorrectionChange(BeforeCorrection, false, true, true, false);
}

void CHXSImageWindow::onCheckImgRotation(bool bOn)
{
    CHXWaitCursor cursor(true);
    m_pDataset->getToolInfo()->getCorrection()->bRotation = bOn;
    // Rotation moves the pixels under the ROIs: the measurements are redone.
    applyCorrectionChange(BeforeCorrection, false, false, false, false);
}

// Stores the threshold and runs the corrections again; of the handlers that use
// applyCorrectionChange, this is the one that passes true for the 3D plot.
void CHXSImageWindow::onNormalizationThresholdChanged(int nThreshold)
{
    CHXWaitCursor cursor(true);
    m_pDataset->getToolInfo()->getCorrection()->nNormThreshold = nThreshold;
    applyCorrectionChange(AfterThumbnail, false, false, false, true);
}

void CHXSImageWindow::onCheckBlemishCorrection(bool bOn)
{
    CHXWaitCursor cursor(true);
    m_pDataset->getToolInfo()->getCorrection()->bBlemish = bOn;
    // Blemish correction changes pixels: the measurements are redone.
    applyCorrectionChange(BeforeCorrection, false, false, false, false);
}

void CHXSImageWindow::onCheckFluoNonUniformity(bool bOn)
{
    QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save"));
    // Taken before anything changes, because the correction pass and its refreshes may alter it.
    // The Save action decides when it exists, otherwise the dataset's own flag.
    const bool bNoted = pSave ? pSave->isEnabled() : m_pDataset->isModified();
    m_pDataset->getToolInfo()->getCorrection()->bFNU = bOn;
    m_pDataset->setAOICorrected(bOn);
    applyCorrectionChange(BeforeCorrection, false, true, false, false);
    // Puts the noted state back last, so this toggle does not by itself make the dataset count as
    // needing a save: with Save disabled before, it is disabled again afterwards.
    m_pDataset->setModified(bNoted);
    if (pSave)
        pSave->setEnabled(bNoted);
}

void CHXSImageWindow::onBinningValueChanged(int nBinning)
{
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    // An unchanged value ends here, so the measurements stay valid and nothing is recomputed or
    // emitted.
    if (nBinning == pAdjust->nBinning)
        return;
    markAllMeasurementsInvalid();
    pAdjust->nBinning = nBinning;
    m_pDataset->onBinningChange(nBinning);
    // Announced only for a spectral unmixing dataset that belongs to a sequence.
    if (m_pDataset->isPartOfSequence() && m_pDataset->isSpecUnmixDataset())
        emit signalBinningChanged(true);
    // Binning changes the image's pixel dimensions, so the layout is brought up to date before the
    // tags and the view are redrawn.
    ImageWindowView::onLayoutChange(m_pImageView);
    ImageWindowView::updateTagValues(m_pImageView);
    ImageWindowView::refresh(m_pImageView);
    if (CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset()) {
        updateSequenceThumbnail(m_pDataset, false);
        pSequence->signalUpdateSequenceInPalettes();
    }
    emit updateAdjustTools(pAdjust);
    refreshHistogram(true);
    refreshLineProfile(true);
    refresh3DPlot(true);
    setToolPaletteStates(false);
}

// Follows the same path as binning, with no binning signal, and hands the correction settings to
// the tools at the end.
void CHXSImageWindow::onSmoothingValueChanged(int nSmoothing)
{
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    if (nSmoothing == pAdjust->nSmoothing)
        return;
    pAdjust->nSmoothing = nSmoothing;
    m_pDataset->onSmoothingChange(nSmoothing);
    markAllMeasurementsInvalid();
    ImageWindowView::onLayoutChange(m_pImageView);
    ImageWindowView::updateTagValues(m_pImageView);
    ImageWindowView::refresh(m_pImageView);
    if (CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset()) {
        updateSequenceThumbnail(m_pDataset, false);
        pSequence->signalUpdateSequenceInPalettes();
    }
    emit updateCorrectionTools(m_pDataset->getToolInfo()->getCorrection());
    refreshHistogram(true);
    refreshLineProfile(true);
    refresh3DPlot(true);
    setToolPaletteStates(false);
}

void CHXSImageWindow::onCheckXrayAbsorption(bool bOn)
{
    if (!hasXraySection(m_pDataset))
        return;
    CHXWaitCursor cursor(true);
    m_pDataset->convertXrayToAbsorption(bOn);
    // Runs after the conversion, so that the brightness is worked out from the converted pixels.
    m_pDataset->doImageBrightness(HXS_IMAGE_XRAY);
    if (CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset()) {
        // Both sides of the comparison are lower-cased, so click numbers that differ only in case
        // still match.
        const QString strReuse = xrayReuseClick(m_pDataset).toLower();
        // The window's own dataset is among the members and matches itself, so it receives the key
        // and flags here too. The pixel conversion above ran on that dataset alone.
        for (CHXSDataset* pDataset : pSequence->getDatasets()) {
            if (!pDataset || xrayReuseClick(pDataset).toLower() != strReuse)
                continue;
            CPLSection* pAnalysed =
                (*pDataset->getAnalyzedClickInfo())[HXSGlobalConstants::g_strImageSections[HXS_IMAGE_XRAY]];
            // A member with no X-ray section in its analysed record is passed over entirely: no
            // key, no flags, no thumbnail update.
            if (!pAnalysed)
                continue;
            pAnalysed->addKeyValue(QStringLiteral("X-ray absorption conversion"), bOn ? QStringLiteral("1")
                                                                                       : QStringLiteral("0"));
            pDataset->setModified(true);
            pDataset->setXrayConverted(bOn);
            updateSequenceThumbnail(pDataset, true);
        }
    }
    setToolPaletteStates(false);
    ImageWindowView::updateTagValues(m_pImageView);
    refreshView();
    refreshHistogram(true);
    refreshLineProfile(true);
    refresh3DPlot(false);
}

void CHXSImageWindow::onChangeXrayResizingFactor(float fFactor)
{
    if (!hasXraySection(m_pDataset))
        return;
    CHXWaitCursor cursor(true);
    SCorrections* pCorr = m_pDataset->getToolInfo()->getCorrection();
    pCorr->fXRayScale = fFactor;
    m_pDataset->updateXrayResizingFactor(fFactor);
    // Runs the absorption handler with the setting unchanged, so the conversion is applied again
    // after the resize. It also refreshes the displays and the thumbnails of the members sharing
    // the image.
    onCheckXrayAbsorption(pCorr->bXRayAbsorption);
    if (CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset()) {
        updateSequenceThumbnail(m_pDataset, true);
        const QString strReuse = xrayReuseClick(m_pDataset).toLower();
        // The window's own dataset is left out because it was resized before the loop. With
        // members A, B reusing A, and C with its own image, a change made in A's window resizes B
        // here and leaves C alone.
        for (CHXSDataset* pDataset : pSequence->getDatasets())
            if (pDataset && pDataset != m_pDataset && xrayReuseClick(pDataset).toLower() == strReuse) {
                pDataset->updateXrayResizingFactor(fFactor);
                updateSequenceThumbnail(pDataset, true);
            }
    }
    // Marked once the resizing is finished; the absorption handler called above does not mark
    // measurements itself.
    markAllMeasurementsInvalid();
    setToolPaletteStates(false);
    ImageWindowView::updateTagValues(m_pImageView);
    refreshView();
    refreshHistogram(true);
    refreshLineProfile(true);
    refresh3DPlot(true);
}

// Redraws the displays without running corrections or refreshing the view. bProfile governs both
// the line profile and the 3D plot.
void CHXSImageWindow::updateUIOnGlobalSettingsChange(bool bHistogram, bool bProfile)
{
    setToolPaletteStates(false);
    ImageWindowView::updateTagValues(m_pImageView);
    refreshHistogram(bHistogram);
    refreshLineProfile(bProfile);
    refresh3DPlot(bProfile);
    if (CROIManager* pManager = m_pDataset->roiManager())
        pManager->updateROIPropertiesWnd();
}

void CHXSImageWindow::updateFluoNonUniformityCheckBox(bool bChecked)
{
    emit signalCheckFluoNonUniformityCheckBox(bChecked);
}

// Sends out the current settings unchanged, so that the tool controls can be matched to them.
void CHXSImageWindow::updateCorrectionsFiltersToolsStates()
{
    emit updateCorrectionTools(m_pDataset->getToolInfo()->getCorrection());
}
