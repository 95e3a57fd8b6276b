// Sequence window: the display unit of one member changed by the window itself, and the states of
// the corrections and ROI tools that the palettes show for a sequence.
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QComboBox>
#include <QCursor>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

/// A member takes the sequence's automatic and full flags; manual mode becomes automatic.
void takeSequenceScaleFlags(const SImageAdjust& sSequence, CHXSDataset* pDataset)
{
    // The flags are written straight into the member's own tool info, so they last beyond this
    // call. The sequence's settings are only read here; showUnitInThumbnails clears its manual
    // mode later.
    SImageAdjust* pOwn = pDataset->getToolInfo()->getImageAdjust();
    pOwn->bAutoScale = sSequence.bAutoScale;
    pOwn->bFullScale = sSequence.bFullScale;
    // Limits typed by hand belong to the unit they were typed in, so manual mode is not handed on.
    // This runs after the two copies above, so automatic ends up on even if the sequence had it
    // off. With sequence flags auto=false, full=false, manual=true the member gets auto=true,
    // full=false, manual=false.
    if (sSequence.bManualScale) {
        pOwn->bManualScale = false;
        pOwn->bAutoScale = true;
    }
}

} // namespace

// Does two jobs in one pass: it refills each usable thumbnail from its dataset's core image, which
// has to be in the new unit by then, and it collects one low and one high per thumbnail for the
// common range. Callers therefore need it even when they ignore the range. Without a view both
// results are 0. With bFull the limits are the extremes of the pixels, otherwise those stored in
// the core image's palette.
void CHXSSequenceWindow::thumbnailRangesForUnit(bool bFull, bool bOverlayLuminescent, float& fLow, float& fHigh)
{
    std::vector<float> lows, highs;
    fLow = fHigh = 0.0f;
    if (!m_pSequenceView)
        return;
    for (int i = 0; i < m_pSequenceView->getImageCount(); ++i) {
        tagSThumbnailImage* pRecord = m_pSequenceView->getThumbnailImage(i);
        if (!pRecord || !pRecord->pDataset || !pRecord->pImage)
            continue;
        pRecord->pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        CILImage* pImage = nullptr;
        tag_eimagetype eCore = HXS_IMAGE_PHOTOGRAPHIC;
        // Picks the pair to work on: pImage is the thumbnail's image to overwrite, eCore the
        // dataset image to read. A type without a case, or an overlay record whose image is not a
        // CHXSOverlayImage, leaves pImage null and is skipped below.
        switch (pRecord->eImageType) {
        case HXS_IMAGE_PHOTOGRAPHIC: pImage = pRecord->pImage; eCore = HXS_IMAGE_PHOTOGRAPHIC; break;
        case HXS_IMAGE_LUMINESCENT:
        case HXS_IMAGE_WORKING_LUMINESCENT: pImage = pRecord->pImage; eCore = HXS_IMAGE_WORKING_LUMINESCENT; break;
        case HXS_IMAGE_XRAY: pImage = pRecord->pImage; eCore = HXS_IMAGE_XRAY; break;
        case HXS_IMAGE_OVERLAY:
            if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage)) {
                pImage = pOverlay->getForegroundImage();
                // Only the foreground of an overlay is refilled; its background is not touched. An
                // X-ray foreground reads the X-ray core image when bOverlayLuminescent is false,
                // as in the change of the whole sequence. In all other cases the working
                // luminescent image is the source.
                eCore = (!bOverlayLuminescent && pOverlay->getForegroundImageType() == HXS_IMAGE_XRAY)
                            ? HXS_IMAGE_XRAY
                            : HXS_IMAGE_WORKING_LUMINESCENT;
            }
            break;
        default: break;
        }
        CILImage* pCore = pRecord->pDataset->getCoreImage(eCore);
        // A skipped thumbnail adds nothing to lows or highs, so it cannot pull the common range
        // towards 0.
        if (!pImage || !pCore)
            continue;
        // The thumbnail takes the core image's values in the new unit and keeps its own colours.
        CILPalette kept(*pImage->getPalette());
        // Palette and GL format are both read before the assignment below replaces the thumbnail's
        // image, and are put back after it.
        const unsigned int nFormat = pImage->getGLFormat();
        *pImage = *pCore;
        pImage->setGLFormat(nFormat);
        // These zeros stay when bFull is off and the core image has no palette; that thumbnail
        // then enters the range as 0 to 0.
        double dMin = 0.0, dMax = 0.0;
        if (bFull) {
            dMin = pCore->Min();
            dMax = pCore->Max();
        } else if (CILPalette* pCorePalette = pCore->getPalette()) {
            dMin = pCorePalette->GetImageMin();
            dMax = pCorePalette->GetImageMax();
        }
        // The kept palette still holds the limits of the old unit. They are replaced before it
        // goes back, so that the same colours span the new values.
        kept.SetImageMinMax(dMin, dMax);
        pImage->setPalette(kept);
        // Marked last, once pixels, format and palette all have their new state.
        pImage->setGLBufferDirty();
        // Both vectors grow together, so one index means the same thumbnail in each, and the size
        // of one serves for both. Thumbnails with the ranges 2 to 50 and 5 to 90 give lows {2, 5}
        // and highs {50, 90}.
        lows.push_back(float(dMin));
        highs.push_back(float(dMax));
    }
    CHXSMultiImageView::findMinMax(lows.data(), highs.data(), int(lows.size()), fLow, fHigh);
}

// Closing step shared by both unit changes. Here nIndex is cast directly to the display unit, so
// the order of the combo box has to follow the enum. The sequence must exist, which both callers
// check, and the thumbnails must already hold values in the new unit.
void CHXSSequenceWindow::showUnitInThumbnails(int nIndex, SImageAdjust* pAdjust, bool bCommonRange, float fLow,
                                              float fHigh)
{
    // Set before anything else, because updateColorBar below is given the unit read back from the
    // sequence.
    m_pSequence->setActiveUnit(tag_edisplayunit(nIndex));
    if (m_pSequenceView) {
        if (bCommonRange) {
            m_pSequenceView->applyMinMax(fLow, fHigh);
            m_pSequenceView->updateColorBar(fLow, fHigh, m_pSequence->getActiveUnit());
        }
        if (!m_bUnitsUpdating)
            m_pSequenceView->doOverlayForAll(pAdjust, false);
        // Index 0 shows whole numbers, the other units show exponents. Index 2, for example, gives
        // integer off, exponent on and, further down, float data on. setupSequenceView sets the
        // same two view flags from the active unit.
        m_pSequenceView->m_bIntegerRange = nIndex == 0;
        m_pSequenceView->m_bExponentRange = nIndex != 0;
    }
    // While the sequence is still loading, the redraw is left out here.
    if (!CHXPreference::isSequenceLoading(m_pSequence))
        updateSequenceView();
    pAdjust->bFloatData = nIndex != 0;
    // A manual range from the old unit means nothing in the new one, so the sequence falls back to
    // automatic. Both callers run takeSequenceScaleFlags earlier, while the manual flag is still
    // there to be seen.
    if (pAdjust->bManualScale) {
        pAdjust->bManualScale = false;
        pAdjust->bFullScale = false;
        pAdjust->bAutoScale = true;
    }
}

// Lets the window act on a unit given as an enum value rather than as a choice in the combo box.
// Values 0 to 3 pass; -1 or 4, for instance, is ignored without a message.
void CHXSSequenceWindow::changeDatasetUnit(tag_edisplayunit eUnit, CHXSDataset* pDataset)
{
    const int nUnit = int(eUnit);
    if (nUnit >= 0 && nUnit <= 3)
        onSelChangeUnitType(nUnit, pDataset);
}

// Changes the unit of one member, then brings its window, the thumbnails and the palettes into
// line. The order matters: flags and unit go to the dataset first, then it is recalibrated, and
// only then are its images copied into thumbnails. The active unit of the whole sequence changes
// too, through showUnitInThumbnails.
void CHXSSequenceWindow::onSelChangeUnitType(int nIndex, CHXSDataset* pDataset)
{
    if (!m_pSequence || !pDataset)
        return;
    CHXWaitCursor wait;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    // The combo box text decides when the index fits it. Otherwise the name comes from the global
    // table with the index clamped to 0 to 3, so 7 reads entry 3 and -1 reads entry 0.
    const QString strItem = m_pUnitsCombo && nIndex >= 0 && nIndex < m_pUnitsCombo->count()
                                ? m_pUnitsCombo->itemText(nIndex)
                                : HXSGlobalConstants::g_strDisplayUnit[qBound(0, nIndex, 3)];
    const int nUnit = mapTextToUnitType(strItem);
    takeSequenceScaleFlags(*pAdjust, pDataset);
    // Measurements made in the old unit no longer hold, as for a change of the whole sequence.
    if (pDataset->roiManager() && pDataset->roiManager()->roiCount() > 0 && nUnit >= 0
        && int(pDataset->getUnit()) != nUnit)
        pDataset->roiManager()->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
    // A negative result means the text gave no unit; the dataset keeps its unit, while
    // recalibration and refresh still run.
    if (nUnit >= 0)
        pDataset->setUnit(tag_edisplayunit(nUnit));
    pDataset->updateCorrectionStatusForActiveImage();
    // Has to follow setUnit. The unit is read again right after it, since a member that cannot be
    // calibrated does not keep the one just set.
    pDataset->reCalibrateLuminImage(false);
    // A member without the camera's calibration coefficient stays in counts (its calibration logs
    // why), and so does what shows it.
    if (nUnit > int(HXS_UNIT_COUNTS) && int(pDataset->getUnit()) != nUnit && m_pUnitsCombo) {
        // Counts is looked up by its text and nIndex moved to it, so everything from here on shows
        // counts. If the box has no such entry, the requested index stays.
        const int nCounts = m_pUnitsCombo->findText(HXSGlobalConstants::g_strDisplayUnit[HXS_UNIT_COUNTS]);
        if (nCounts >= 0) {
            nIndex = nCounts;
            m_pUnitsCombo->setCurrentIndex(nCounts);
        }
    }
    if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset)) {
        // Palette updates from the member's window are held back during its refresh; this window
        // sends its own at the end.
        pWindow->setBlockToolpaletteUpdate(true);
        pWindow->updateViewForUnitChange(nIndex);
        pWindow->setBlockToolpaletteUpdate(false);
    }

    float fLow = 0.0f, fHigh = 0.0f;
    // Runs over all thumbnails, not just this member's, because the common range spans the
    // sequence. The flag true makes overlays read the working luminescent image whatever their
    // foreground type.
    thumbnailRangesForUnit(pAdjust->bFullScale, true, fLow, fHigh);
    const bool bCommon = !pAdjust->bIndividualScale;
    showUnitInThumbnails(nIndex, pAdjust, bCommon, fLow, fHigh);
    // A member's own unit change sets the binning base; the whole sequence's keeps it.
    pAdjust->nAcqBinning = 4;
    // With individual scaling there is no shared range, and 0 to 0 is stored in its place.
    pAdjust->dScaleMin = bCommon ? fLow : 0.0;
    pAdjust->dScaleMax = bCommon ? fHigh : 0.0;
    emit updateAdjustTools(pAdjust);
    showToolPalettes();
}

// Changes the unit of the whole sequence in three stages: every member is switched and
// recalibrated, then a check may send all of them back to counts, and last the thumbnails, common
// range and palettes follow. Unlike the version for one member it needs the combo box and an index
// inside it, and otherwise returns with nothing changed.
void CHXSSequenceWindow::onSelChangeUnitType(int nIndex)
{
    if (!m_pSequence || !m_pUnitsCombo || nIndex < 0 || nIndex >= m_pUnitsCombo->count())
        return;
    CHXWaitCursor wait;
    const int nUnit = mapTextToUnitType(m_pUnitsCombo->itemText(nIndex));
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        if (!pDataset)
            continue;
        takeSequenceScaleFlags(*pAdjust, pDataset);
        // Compared before setUnit below; afterwards the two units would match and old measurements
        // would stay marked as valid. Choosing the current unit again keeps them.
        if (pDataset->roiManager() && pDataset->roiManager()->roiCount() > 0 && int(pDataset->getUnit()) != nUnit)
            pDataset->roiManager()->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
        if (nUnit >= 0)
            pDataset->setUnit(tag_edisplayunit(nUnit));
        if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset)) {
            // With the 3D view showing, the active image and the overlay foreground are left
            // alone, and only the refresh below runs.
            if (!pWindow->is3DViewVisible()) {
                // The member's window shows what its thumbnail shows.
                tagSThumbnailImage* pRecord = m_pSequenceView ? m_pSequenceView->getThumbnailImage(pDataset) : nullptr;
                if (pRecord) {
                    pDataset->setActiveImage(pRecord->eImageType);
                    if (pRecord->eImageType == HXS_IMAGE_OVERLAY)
                        pWindow->changeForeground(pDataset->isFluorescentDataset() ? QStringLiteral("Fluorescent")
                                                                                    : QStringLiteral("Luminescent"));
                }
                pDataset->updateCorrectionStatusForActiveImage();
            }
            pWindow->setBlockToolpaletteUpdate(true);
            pWindow->updateViewForUnitChange(nIndex);
            pWindow->setBlockToolpaletteUpdate(false);
        }
        // Done for every member, whether or not it has an open window. The check after the loop
        // reads the units that result from it.
        pDataset->reCalibrateLuminImage(false);
    }
    // A member without the camera's calibration coefficient stays in counts (its calibration
    // logs why): the whole sequence then stays in counts, so that no thumbnail shows counts under
    // a physical unit and the common colour scale holds one unit. (A member whose window shows a
    // photograph is in counts too, but it can be calibrated.)
    if (nUnit > int(HXS_UNIT_COUNTS)) {
        // One local list supplies both cbegin and cend, so the two iterators belong to the same
        // container.
        const QList<CHXSDataset*> lstMembers = m_pSequence->getDatasets();
        // A member counts only if all three hold: its unit is not the requested one, it has a
        // working luminescent image, and its calibration coefficient is 0. The last test separates
        // a member that cannot be calibrated from one that is in counts for the moment. One such
        // member among ten is enough to put all ten in counts.
        const bool bKeptInCounts = std::any_of(lstMembers.cbegin(), lstMembers.cend(), [nUnit](CHXSDataset* pMember) {
            return pMember && int(pMember->getUnit()) != nUnit && pMember->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)
                   && HX_CanCalibrateIntensity(HXS_IMAGE_LUMINESCENT, pMember) == 0.0;
        });
        const int nCounts = m_pUnitsCombo->findText(HXSGlobalConstants::g_strDisplayUnit[HXS_UNIT_COUNTS]);
        // The test against nIndex also ends the recursion: the nested call gets nCounts as its
        // index, finds the same entry and cannot enter this branch again.
        if (bKeptInCounts && nCounts >= 0 && nCounts != nIndex) {
            // The box moves first, because the nested call announces its current text to the
            // measurements list.
            m_pUnitsCombo->setCurrentIndex(nCounts);
            onSelChangeUnitType(nCounts);
            // The nested call has already updated thumbnails, range and palettes for counts; going
            // on would lay the rejected unit over them.
            return;
        }
    }

    // Every thumbnail takes its dataset's core image in the new unit.
    float fLow = 0.0f, fHigh = 0.0f;
    thumbnailRangesForUnit(pAdjust->bFullScale, false, fLow, fHigh);
    const bool bCommon = !pAdjust->bIndividualScale;
    const bool bImageMath = m_pSequence->isImageMathResultSequence();
    // An image-math result takes its common range from the aggregate below.
    showUnitInThumbnails(nIndex, pAdjust, bCommon && !bImageMath, fLow, fHigh);
    if (!bCommon) {
        pAdjust->dScaleMin = 0.0;
        pAdjust->dScaleMax = 0.0;
    } else {
        // The thumbnail range is the fallback; it stands only if getAggregateMinMax below reports
        // no result.
        pAdjust->dScaleMin = fLow;
        pAdjust->dScaleMax = fHigh;
        double dMin = 0.0, dMax = 0.0;
        if (getAggregateMinMax(dMin, dMax)) {
            pAdjust->dScaleMin = dMin;
            pAdjust->dScaleMax = dMax;
        }
        float fLuminMin = 0.0f, fLuminMax = 0.0f, fGrayMin = 0.0f, fGrayMax = 0.0f;
        // showUnitInThumbnails was told to apply no common range for this kind of sequence, so
        // view and colour bar get theirs here. dScaleMin and dScaleMax keep the values set above.
        if (bImageMath && m_pSequenceView) {
            // The range holds every measured thumbnail, whatever the last measurement answered.
            getAggregateMinMax(&fLuminMin, &fLuminMax, pAdjust->bFullScale, &fGrayMin, &fGrayMax);
            m_pSequenceView->applyMinMax(fLuminMin, fLuminMax);
            m_pSequenceView->updateColorBar(fLuminMin, fLuminMax, m_pSequence->getActiveUnit());
        }
    }
    // Copied after every branch has settled the scale, so the data range and the scale range start
    // out equal in the new unit.
    pAdjust->dDataMax = pAdjust->dScaleMax;
    pAdjust->dDataMin = pAdjust->dScaleMin;
    setColorBarAndMinMaxTagPositons();
    // Adjust and corrections tools follow the active child window, so an inactive sequence window
    // does not overwrite what they show. The measurements list and the ROI tools are told in
    // either case.
    const bool bActive = CHXSChildWindow::getActiveChildWnd() == this;
    if (bActive)
        emit updateAdjustTools(pAdjust);
    emit signalUpdateMeasurmentsCombobox(m_pUnitsCombo->currentText());
    emit updateROITools(m_pSequence->getToolInfo()->getRoiToolsControl());
    if (bActive)
        updateCorrectionsFiltersToolsStates();
    showToolPalettes();
}

// ---- Tool states ---------------------------------------------------------------------------------------

void CHXSSequenceWindow::updateCorrectionsFiltersToolsStates()
{
    // Rebuilds the state of the tools from the kind of sequence alone, then sends it out in two
    // signals. Since each flag handled here is set anew, the call can be repeated at any time.
    if (!m_pSequence)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    SCorrections* pCorrections = m_pSequence->getToolInfo()->getCorrection();
    pAdjust->bBinningEnabled = true;
    pAdjust->bBinningShown = true;
    // These three corrections are switched off as well as hidden. The choices bAdaptiveFLBkg and
    // bLensDistortion are not touched, so a refresh does not lose them.
    pCorrections->bBackground = pCorrections->bFlatField = pCorrections->bCosmic = false;
    pCorrections->bBackgroundEnabled = pCorrections->bBackgroundShown = false;
    pCorrections->bFlatFieldEnabled = pCorrections->bFlatFieldShown = false;
    pCorrections->bCosmicEnabled = pCorrections->bCosmicShown = false;
    pCorrections->bXRayAbsorptionEnabled = pCorrections->bXRayAbsorptionShown = false;
    pCorrections->bFLBkgPairEnabled = false;
    pCorrections->nFLBkgState = 0;
    pCorrections->bRotationShown = pCorrections->bRotationEnabled = false;
    pCorrections->bFNUShown = false;
    pCorrections->bLensDistortionEnabled = true;
    const bool bFluorescent = m_pSequence->isFluorescentSequence();
    pCorrections->bAdaptiveFLBkgAvailable = bFluorescent;
    pCorrections->bAdaptiveFLBkgAllowed = m_pSequence->isPhotoReusedSequence();
    // Only a fluorescent sequence that reuses one photograph has corrections of its own.
    pCorrections->bPaletteDisabled = !(bFluorescent && m_pSequence->isPhotoReusedSequence());
    // Lens distortion is offered for CT sequences and for Kaltra Orvex sequences with HX4_3
    // forward data, but not when the sequence holds only a 3D scene.
    const bool bLens = !m_pSequence->is3DSceneOnlySequence()
                       && ((m_pSequence->isKaltraOrvexSequence() && m_pSequence->isHX4_3ForwardData())
                           || m_pSequence->isCTSequence(false));
    if (bLens) {
        pCorrections->bLensDistortionEnabled = true;
        pCorrections->bLensDistortionShown = true;
        // Overrides the rule above: a CT sequence that is not fluorescent had its palette disabled
        // a moment ago and gets it back for this one tool.
        pCorrections->bPaletteDisabled = false;
    } else {
        pCorrections->bLensDistortionEnabled = false;
        pCorrections->bLensDistortionShown = false;
    }
    // Comes last so that it wins over the fluorescent rule: a sequence with only a 3D scene has
    // its palette disabled even if it is fluorescent and reuses one photograph.
    if (m_pSequence->is3DSceneOnlySequence())
        pCorrections->bPaletteDisabled = true;
    emit updateCorrectionTools(pCorrections);
    emit updateAdjustTools(pAdjust);
}

void CHXSSequenceWindow::setROIToolStates()
{
    if (m_pSequence)
        emit updateROITools(m_pSequence->getToolInfo()->getRoiToolsControl());
}

// ---- Corrections chosen for the whole sequence -------------------------------------------------------

void CHXSSequenceWindow::onCheckAdaptiveFluorescentBackgroundSubtraction(bool bOn)
{
    // An empty sequence, or a null first member, ends the call before any flag changes.
    CHXSDataset* pFirst = m_pSequence && m_pSequence->getDatasetCount() > 0 ? m_pSequence->getDataset(0) : nullptr;
    if (!pFirst)
        return;
    if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pFirst)) {
        pWindow->resetOverlayToDefaultTypes();
        updateCorrectionsFiltersToolsStates();
    }
    SCorrections* pSequenceCorrections = m_pSequence->getToolInfo()->getCorrection();
    SCorrections* pFirstCorrections = pFirst->getToolInfo()->getCorrection();
    // Set on the sequence and on the first member before doCorrections, which works from the
    // member's own corrections.
    pSequenceCorrections->bAdaptiveFLBkg = bOn;
    pFirstCorrections->bAdaptiveFLBkg = bOn;
    CHXWaitCursor wait;
    // Every member gets its own copy of the first member's background image.
    std::unique_ptr<CILImage> pShared;
    if (bOn) {
        // The first member acts as the trial: if neither an image nor a stored section exists
        // afterwards, the choice is undone before other members are touched.
        pFirst->doCorrections(pFirstCorrections, true, true, true);
        if (!pFirst->getAdaptiveFLBkgImage()
            && !pFirst->getAnalyzedClickInfo()->isSectionPresent(PLConstants::ADAPTIVE_FLUORESCENT_BKG_IMAGE_SECTION)) {
            // Nothing to subtract: the choice switches itself off again.
            pSequenceCorrections->bAdaptiveFLBkg = false;
            pFirstCorrections->bAdaptiveFLBkg = false;
            updateCorrectionsFiltersToolsStates();
            emit showPalettes(true, true);
            return;
        }
        // The loop below sets the image on the first member too, so the source must be a copy that
        // does not depend on that member. If only the stored section exists, pShared stays empty
        // and the members are handed null.
        if (pFirst->getAdaptiveFLBkgImage())
            pShared = std::make_unique<CILImage>(*pFirst->getAdaptiveFLBkgImage());
    } else {
        // The image goes before the corrections run, so that they no longer find one to subtract.
        pFirst->setAdaptiveFLBkgImage(nullptr);
        pFirst->doCorrections(pFirstCorrections, true, true, true);
    }
    updateCurrentSettingsToThumbImage(pFirst, false);
    if (pFirst->roiManager())
        pFirst->roiManager()->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
    // The first member is in this list as well and is corrected a second time, now with the shared
    // image.
    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        if (!pDataset)
            continue;
        // When switched off, pShared is empty and this clears the member's image.
        pDataset->setAdaptiveFLBkgImage(pShared.get());
        SCorrections* pCorrections = pDataset->getToolInfo()->getCorrection();
        pCorrections->bAdaptiveFLBkg = bOn;
        pDataset->doCorrections(pCorrections, true, true, true);
        updateCurrentSettingsToThumbImage(pDataset, false);
        // The corrected pixels differ from those measured, so existing ROI results are marked
        // invalid.
        if (pDataset->roiManager())
            pDataset->roiManager()->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
    }
    updateCorrectionsFiltersToolsStates();
}

// Applies one choice to every member, then marks members and sequence as modified. The first
// member is fetched only to make sure there is something to correct.
void CHXSSequenceWindow::onCheckLensDistortionCorrection(bool bOn)
{
    CHXSDataset* pFirst = m_pSequence && m_pSequence->getDatasetCount() > 0 ? m_pSequence->getDataset(0) : nullptr;
    if (!pFirst)
        return;
    m_pSequence->getToolInfo()->getCorrection()->bLensDistortion = bOn;
    CHXWaitCursor wait;
    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        if (!pDataset)
            continue;
        SCorrections* pCorrections = pDataset->getToolInfo()->getCorrection();
        pCorrections->bLensDistortion = bOn;
        // The sequence window decides for its members.
        pCorrections->bLensDistortionEnabled = false;
        // Switching off first brings back the state before the correction; the remaining
        // corrections are then run on top of that.
        if (!bOn)
            pDataset->restoreLensDistortionCorrection();
        pDataset->doCorrections(pCorrections, true, true, false);
        updateCurrentSettingsToThumbImage(pDataset, pDataset->isPhotoOnlyDataset());
        if (pDataset->roiManager())
            pDataset->roiManager()->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
        pDataset->setModified(true);
    }
    m_pSequence->setModified(true);
}

// Answers from the first member, not from the sequence's own flag. onCheckLensDistortionCorrection
// writes the same value to all members, so after it one can speak for the rest. An empty sequence
// gives false.
bool CHXSSequenceWindow::onCheckLensDistortionStatus()
{
    CHXSDataset* pFirst = m_pSequence && m_pSequence->getDatasetCount() > 0 ? m_pSequence->getDataset(0) : nullptr;
    return pFirst && pFirst->getToolInfo()->getCorrection()->bLensDistortion;
}

// ---- Multi-view data ---------------------------------------------------------------------------------

bool CHXSSequenceWindow::isVexaDataset(CHXSDataset* pDataset)
{
    // The answer is yes as soon as one of the image sections listed below carries an angle; a
    // dataset without click info gives no.
    if (!pDataset)
        return false;
    CPLClickInfo* pRecord = pDataset->getClickInfo();
    if (!pRecord)
        return false;
    for (const QString& strSection :
         {PLConstants::PHOTOGRAPH_IMAGE_SECTION, PLConstants::READBIAS_IMAGE_SECTION, PLConstants::LUMINESCENT_IMAGE_SECTION,
          PLConstants::XRAY_IMAGE_SECTION, PLConstants::STRUCTURE_IMAGE_SECTION, PLConstants::READSIGMA_IMAGE_SECTION}) {
        CPLSection* pSection = (*pRecord)[strSection];
        if (!pSection)
            continue;
        // -1 stands for no angle. A section that reads 0.0 therefore counts, while one that fails
        // to read or returns -1.0 passes the question on to the next section.
        double dAngle = -1.0;
        if (pSection->getQRTAngle(&dAngle) == HXS_NO_PROBLEM && dAngle > -1.0)
            return true;
    }
    return false;
}

void CHXSSequenceWindow::enableUnits(bool bEnable)
{
    if (m_pUnitsCombo)
        m_pUnitsCombo->setEnabled(bEnable);
}
