// Sequence window: the sequence's display settings handed on — to one thumbnail, to a thumbnail
// rebuilt from its dataset's corrected images, to the image window of one member (and to the
// temporary window that draws a movie frame) — the individual or common colour scale, the saved
// colours of the sequence record and the palettes shown for the window.
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequence/HXSMemberSettings.h"
#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSTextTag.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QTabWidget>

namespace {

// A copy of a dataset's image used as a thumbnail layer: RGB without alpha for a photograph,
// RGBA with alpha for an x-ray foreground; marked to be drawn again.
CILImage* layerCopy(CILImage* pSource, bool bForeground)
{
    // The source must not be null, since it is dereferenced here. The new image belongs to the
    // caller until an overlay accepts it as a layer.
    auto* pCopy = new CILImage(*pSource);
    pCopy->setGLFormat(bForeground ? HX_GL_RGBA : HX_GL_RGB);
    // An image without a palette skips this step. The alpha settings follow the pixel format
    // chosen above: RGBA goes with mode 1 at 1.0, RGB with mode 0 at 0.0.
    if (CILPalette* pPalette = pCopy->getPalette())
        pPalette->setAlphaMode(bForeground ? 1 : 0, bForeground ? 1.0 : 0.0);
    pCopy->setGLBufferDirty();
    return pCopy;
}

// Folds three misses into one null result: no dataset, no details for the type, or details without
// an image. Callers then have a single pointer to test, and copy the image before giving it to a
// thumbnail.
CILImage* imageOf(CHXSDataset* pDataset, tag_eimagetype eType)
{
    CHXSImageDetails* pDetails = pDataset ? pDataset->getImage(eType) : nullptr;
    return pDetails ? pDetails->getImage() : nullptr;
}

// The working image counts as luminescent too, so a member showing it is recalibrated and coloured
// like one showing the plain luminescent image.
bool isLuminescentKind(int nType)
{
    return nType == HXS_IMAGE_LUMINESCENT || nType == HXS_IMAGE_WORKING_LUMINESCENT;
}

} // namespace

// ---- Settings to one thumbnail -------------------------------------------------------------------

void CHXSSequenceWindow::updateCurrentSettingsTo(tagSThumbnailImage* pRecord, bool bQuiet)
{
    // The steps build on one another: unit first, then the range, the colours, the overlay and
    // last the colour bar with its tags. The bar's palette reads dScaleMin and dScaleMax, so the
    // range has to be settled before it.
    if (!pRecord || !m_pSequence || !m_pSequenceView)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    // While the sequence loads, no common range is computed, the range controls stay disabled and
    // the colour bar and tags stay hidden.
    const bool bLoading = CHXPreference::isSequenceLoading(m_pSequence);

    // The unit box offers the units of the members known so far; the sequence's unit stays
    // selected when offered.
    const QString strUnitName =
        hxsequence::unitItemName(int(m_pSequence->getActiveUnit()), m_pSequence->isTransFluorescentSequence());
    bool bMatched = false;
    if (m_pUnitsCombo) {
        // Refilling clears the box and with it the selection, which is why the unit is looked up
        // again by its text. Setting the index from code does not emit activated, so the unit slot
        // does not run here.
        setUnitCBContents();
        for (int i = 0; i < m_pUnitsCombo->count(); ++i) {
            if (m_pUnitsCombo->itemText(i).compare(strUnitName, Qt::CaseInsensitive) == 0) {
                m_pUnitsCombo->setCurrentIndex(i);
                bMatched = true;
            }
        }
    }
    // Also reached when there is no unit box at all, because bMatched then stays false.
    if (!bMatched && m_pSequence->isTransIllumOverviewResultSequence())
        m_pSequence->setActiveUnit(HXS_UNIT_RADIANCE);
    // A one-shot request: the flag is dropped even when a quiet call or a unit outside 0 to 3
    // skips the change. It is still set while onSelChangeUnitType runs.
    if (m_bUnitsUpdating) {
        const int nUnit = int(m_pSequence->getActiveUnit());
        if (!bQuiet && nUnit >= 0 && nUnit <= 3)
            onSelChangeUnitType(nUnit, pRecord->pDataset);
        m_bUnitsUpdating = false;
    }

    const bool bCommon = !pAdjust->bIndividualScale;
    pAdjust->bMinEnabled = pAdjust->bMaxEnabled = pAdjust->bMinSliderEnabled = pAdjust->bMaxSliderEnabled =
        bCommon && !bLoading;
    // The automatic range is recomputed on each call that is neither manual, individual nor
    // loading. The L pair holds the luminescent limits and the G pair the gray ones; shownRange
    // settles which values the sequence displays.
    if (!pAdjust->bManualScale && bCommon && !bLoading) {
        float fLMin = 0, fLMax = 0, fGMin = 0, fGMax = 0;
        getAggregateMinMax(&fLMin, &fLMax, pAdjust->bFullScale, &fGMin, &fGMax);
        hxsequence::shownRange(fLMin, fLMax, fGMin, fGMax, pAdjust->dScaleMin, pAdjust->dScaleMax);
        doAutoGrayMinMax(fGMin, fGMax, true, pAdjust->bFullScale);
        doAutoLuminescentMinMax(fLMin, fLMax, true, pAdjust->bFullScale);
    }
    // A manual range is passed on as entered and never recomputed here. This branch does not look
    // at the loading flag or at the individual scale.
    if (pAdjust->bManualScale) {
        m_pSequenceView->applyMinMax(float(pAdjust->dScaleMin), float(pAdjust->dScaleMax));
        updateColorBarText();
    }

    // Colours: a sequence put together in this session takes its first members' defaults.
    int nColorTable = pAdjust->nColorTable;
    bool bReverse = pAdjust->bReverse;
    CHXSDataset* pDataset = pRecord->pDataset;
    // Sequences loaded as a group, or whose sequence info is loaded, skip this block and keep the
    // table already held in their settings.
    if (pDataset && !m_pSequence->isLoadedAsAGroup() && !m_pSequence->isSequenceInfoLoaded()) {
        const SDefaultColorbar bar = CHXPreference::getDefaultColorBar();
        bool bChosen = true;
        // The order of the tests matters: a dataset that answers yes to more than one kind gets
        // the fluorescent table before the luminescent one, and the X-ray setting last.
        if (pDataset->isFluorescentDataset()) {
            nColorTable = bar.m_nFluorTableType;
            bReverse = bar.m_bFluorTableReverse;
        } else if (pDataset->isLuminescentDataset()) {
            nColorTable = bar.m_nLuminTableType;
            bReverse = bar.m_bLuminTableReverse;
        } else if (pDataset->isXrayDataset()) {
            nColorTable = 0;
            bReverse = false;
        } else {
            bChosen = false;
        }
        // The choice is written back to the sequence, so later thumbnails, the colour bar and the
        // member windows start from it. With members of mixed kinds, the record handled last
        // decides. An unrecognised kind leaves the settings alone.
        if (bChosen) {
            pAdjust->nColorTable = nColorTable;
            pAdjust->bReverse = bReverse;
        }
    }

    m_pSequenceView->setBrightness(pRecord, pAdjust->nBrightness);
    m_pSequenceView->setGamma(pRecord, pAdjust->fContrast);
    m_pSequenceView->setColorTable(pRecord, nColorTable);
    m_pSequenceView->setReversed(pRecord, bReverse);
    m_pSequenceView->setLogScale(pRecord, pAdjust->bLogScale);
    const bool bPhoto = m_pSequenceView->isPhotographicImagePresent();
    m_pSequenceView->doOverlay(pRecord, float(hxsequence::blendFraction(pAdjust->nOpacity, pAdjust->nOpacityMin,
                                                                        pAdjust->nOpacityMax)));
    // An overlay without its RGB buffer ends the update here: the colour bar, the tags and the
    // adjust tools keep their previous state, and no signal is sent.
    if (pRecord->eImageType == HXS_IMAGE_OVERLAY && pRecord->pImage && !pRecord->pImage->isGLRgbBuf())
        return;

    // The bar uses the local table and direction, the same values just given to the thumbnail, so
    // both show the same colours.
    if (m_pColorBar && m_pColorBar->pPalette)
        m_pColorBar->pPalette->SetColorTable(HXS_COLORTABLE_TYPES(getCTTypeForCLUT(tag_ecolortable(nColorTable))),
                                             pAdjust->dScaleMin, pAdjust->dScaleMax, bReverse ? 1 : 0,
                                             pAdjust->bLogScale ? 1 : 0);
    // One colour bar can describe the thumbnails only when they share a scale. With individual
    // scales the bar, the unit tag and the range tag are hidden together.
    const bool bShown = !bLoading && bCommon;
    if (m_pColorBar)
        m_pColorBar->bVisible = bShown;
    if (m_pUnitsTag)
        m_pUnitsTag->m_bVisible = bShown;
    if (m_pMinMaxTag)
        m_pMinMaxTag->m_bVisible = bShown;
    if (bShown) {
        m_pSequenceView->updateColorBar(float(pAdjust->dScaleMin), float(pAdjust->dScaleMax),
                                        m_pSequence->getActiveUnit());
        updateSequenceView();
    }
    // Brightness, contrast and opacity act on the photographic layer, so their controls are
    // enabled only when the view holds a photograph.
    pAdjust->bBrightnessEnabled = bPhoto;
    pAdjust->bContrastEnabled = bPhoto;
    pAdjust->bOpacityEnabled = bPhoto;
    if (!bQuiet)
        emit updateAdjustTools(pAdjust);
}

// ---- A thumbnail rebuilt from its dataset's corrected images ------------------------------------

void CHXSSequenceWindow::updateCurrentSettingsToThumbImage(CHXSDataset* pDataset, bool bQuiet)
{
    if (!pDataset || !m_pSequenceView)
        return;
    // A dataset without a thumbnail in this view has nothing to rebuild.
    tagSThumbnailImage* pRecord = m_pSequenceView->getThumbnailImage(pDataset);
    if (!pRecord)
        return;
    CILImage* pPhoto = imageOf(pDataset, HXS_IMAGE_PHOTOGRAPHIC);
    CILImage* pXray = imageOf(pDataset, HXS_IMAGE_XRAY);
    // The photograph is preferred as the base and the X-ray image stands in when there is none.
    // The type is picked by the same test, so image and type always agree.
    CILImage* pBase = pPhoto ? pPhoto : pXray;
    const tag_eimagetype eBaseType = pPhoto ? HXS_IMAGE_PHOTOGRAPHIC : HXS_IMAGE_XRAY;
    // The cast gives null for a plain image and for a missing one. The record's type is checked as
    // well before the layers are touched.
    auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage);
    if (pBase && pRecord->pImage) {
        if (pOverlay && pRecord->eImageType == HXS_IMAGE_OVERLAY) {
            // The record owns the overlay's layers: the replaced one is freed here.
            CILImage* pOld = pOverlay->getBackgroundImage();
            CILImage* pCopy = layerCopy(pBase, false);
            pOverlay->setBackground(pCopy, eBaseType);
            // Both layers may point to the same image. Deleting it while it still serves as the
            // foreground would leave the overlay with a dangling pointer.
            if (pOld != pOverlay->getForegroundImage())
                delete pOld;
        } else if (pRecord->bOwnsImage) {
            // A plain image is replaced only when the record owns it; a borrowed one belongs to
            // someone else and must not be deleted. The new copy is in place before the old image
            // goes.
            CILImage* pOld = pRecord->pImage;
            pRecord->pImage = new CILImage(*pBase);
            pRecord->pImage->setGLBufferDirty();
            delete pOld;
        }
    }
    // Runs after the background step, and with no photograph both layers come from the X-ray
    // image. They are separate copies because the background is RGB and the foreground RGBA.
    if (pXray && pOverlay && pRecord->eImageType == HXS_IMAGE_OVERLAY
        && pOverlay->getForegroundImageType() == HXS_IMAGE_XRAY) {
        CILImage* pOld = pOverlay->getForegroundImage();
        CILImage* pCopy = layerCopy(pXray, true);
        if (pOverlay->setForeground(pCopy, HXS_IMAGE_XRAY)) {
            if (pOld != pOverlay->getBackgroundImage())
                delete pOld;
        } else {
            // A refused foreground was not taken over, so the copy is freed here and the old layer
            // stays in use.
            delete pCopy;
        }
    }
    // Quiet, so that rebuilding a thumbnail neither triggers a unit change nor refreshes the
    // adjust tools.
    updateCurrentSettingsTo(pRecord, true);
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    // If an image window is in front, it is told to redraw its view as well; a sequence window is
    // left out.
    if (pActive && !pActive->getIsSequenceWindow())
        if (auto* pImageWindow = qobject_cast<CHXSImageWindow*>(pActive))
            pImageWindow->changeView(true);
    Q_UNUSED(bQuiet)
}

// ---- Settings to a member's image window ---------------------------------------------------------

void CHXSSequenceWindow::updateCurrentSettingsTo(CHXSDataset* pDataset)
{
    // The window may be null when the member is not open. The shared method then skips the window
    // steps but still hands the settings to the dataset.
    applySettingsToMemberWindow(pDataset, CHXSImageWindow::getImageWindow(pDataset), false);
}

void CHXSSequenceWindow::updateCurrentSettingsToExpImg(CHXSDataset* pDataset)
{
    // Same path for the expanded window. The last argument makes it count as showing the
    // luminescent layer whatever its button says.
    applySettingsToMemberWindow(pDataset, CHXSImageWindow::getExpImageWindow(pDataset), true);
}

// Works in two stages: an open window is first switched to the image type and unit the sequence
// shows, then the display settings go to the dataset. The analysis type found in the first stage
// decides whether the colours go along in the second.
void CHXSSequenceWindow::applySettingsToMemberWindow(CHXSDataset* pDataset, CHXSImageWindow* pWindow, bool bExpanded)
{
    if (!pDataset || !m_pSequence)
        return;
    SImageAdjust* pSeqAdjust = m_pSequence->getImageAdjust();
    SImageAdjust* pAdjust = pDataset->getToolInfo()->getImageAdjust();
    int nAnalysisType = 0;
    if (pWindow) {
        tagSThumbnailImage* pRecord = m_pSequenceView ? m_pSequenceView->getThumbnailImage(pDataset) : nullptr;
        // The window follows the type its thumbnail shows, or the photograph when there is no
        // thumbnail.
        const tag_eimagetype eType = pRecord ? pRecord->eImageType : HXS_IMAGE_PHOTOGRAPHIC;
        pDataset->setActiveImage(eType);
        nAnalysisType = pDataset->getImageTypeForAnalysis(eType, false, false);
        // The unit is set before the recalibration, so the luminescent image is recalibrated with
        // the sequence's unit already in place.
        pDataset->setUnit(m_pSequence->getActiveUnit());
        if (isLuminescentKind(nAnalysisType))
            pDataset->reCalibrateLuminImage(false);
        if (CHXSImageView* pView = pWindow->getImageView()) {
            pView->setupScaleInfo();
            pWindow->changeView(int(eType), true);
            pView->updateDistanceOrCropCoords();
            pView->callToUpdateImageInfo();
        }
    }
    const bool bXraySequence = m_pSequence->isXraySequence() && !m_pSequence->isFluorescentSequence()
                               && !m_pSequence->isLuminescentSequence();
    // An X-ray member gets the sequence's colours only in a purely X-ray sequence. Next to
    // fluorescent or luminescent members it does not, since the table was chosen for those.
    const bool bColours = isLuminescentKind(nAnalysisType) || (nAnalysisType == HXS_IMAGE_XRAY && bXraySequence);
    // The common range goes to a luminescent member only while its window shows the luminescent
    // layer (an expanded window always does); the image window's own rule also lets X-ray
    // members take it.
    CHXSImageList* pList = pDataset->getImageList();
    const bool bLuminescent = pList
                              && (pList->isPresent(HXS_IMAGE_WORKING_LUMINESCENT, false)
                                  || pList->isPresent(HXS_IMAGE_LUMINESCENT, false));
    const bool bButton = bExpanded || (pWindow && pWindow->isLuminButtonSelected());
    // The opacity rule of the sequence: an empty opacity range blends fully (the image window's
    // rule gives 0 there).
    const float fBlend =
        float(hxsequence::blendFraction(pSeqAdjust->nOpacity, pSeqAdjust->nOpacityMin, pSeqAdjust->nOpacityMax));
    hxsequence::applySequenceDisplaySettings(pDataset, *pSeqAdjust, fBlend, bColours, bButton && bLuminescent);
    if (pWindow) {
        pWindow->refreshImageView();
        emit updateAdjustTools(pAdjust);
    }
}

// ---- Palettes -------------------------------------------------------------------------------------------

void CHXSSequenceWindow::showToolPalettes()
{
    // Only the active window may ask for palettes; otherwise a window in the background would
    // change what is shown for the one in front.
    if (CHXSChildWindow::getActiveChildWnd() != this)
        return;
    // A window without tabs is treated as a 3D view, so the first signal argument is then false.
    // The tab is recognised by its title, so renaming it breaks this test.
    const bool b3DView =
        !m_pTabWidget
        || m_pTabWidget->tabText(m_pTabWidget->currentIndex()).compare(QLatin1String("3D View"), Qt::CaseInsensitive) == 0;
    emit showPalettes(!b3DView, true);
}

// ---- Individual or common colour scale -------------------------------------------------------------------

void CHXSSequenceWindow::onClickIndividualOption(bool bIndividual)
{
    if (!m_pSequence || !m_pSequenceView)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    SLayoutControl* pLayout = m_pSequence->getToolInfo()->getLayout();
    const bool bPhotoOnly = m_pSequence->isPhotoOnlySequence();
    // The layout options for the bar and the range tag describe a common scale, so they are
    // disabled for individual scales and for sequences of photographs.
    pLayout->bColorBarEnabled = !bIndividual && !bPhotoOnly;
    pLayout->bScaleMinMaxEnabled = !bIndividual && !bPhotoOnly;
    emit updateLayoutTools(pLayout);

    CHXWaitCursor wait;
    // Photographs have no colour scale to recompute, so storing the choice is enough.
    if (bPhotoOnly) {
        pAdjust->bIndividualScale = bIndividual;
        return;
    }
    float fLMin = 0, fLMax = 0, fGMin = 0, fGMax = 0;
    // The new mode is stored only if this succeeds. Otherwise the old scale flags stay, and the
    // signal at the end sets the tools back to them.
    if (scaleModePasses(!bIndividual, pAdjust->bFullScale, pAdjust->bFullScale, fLMin, fLMax, fGMin, fGMax)) {
        if (bIndividual) {
            setColorBarAndTagsShown(false, false);
            pAdjust->bManualScale = false;
            pAdjust->bManualScaleEnabled = false;
            pAdjust->bAutoScale = !pAdjust->bFullScale;
            pAdjust->bMinEnabled = pAdjust->bMaxEnabled = pAdjust->bMinSliderEnabled = pAdjust->bMaxSliderEnabled =
                false;
            // With individual scales there is no shared range; zeros replace the old limits, and
            // the data limits below follow them.
            pAdjust->dScaleMin = 0.0;
            pAdjust->dScaleMax = 0.0;
        } else {
            // The range is set before the text is refreshed, because the bar's labels are made
            // from it.
            hxsequence::shownRange(fLMin, fLMax, fGMin, fGMax, pAdjust->dScaleMin, pAdjust->dScaleMax);
            updateColorBarText();
            // One pixel wider and back: the view lays its thumbnails out again.
            const QSize oSize = m_pSequenceView->size();
            m_pSequenceView->resize(oSize.width() + 1, oSize.height());
            m_pSequenceView->resize(oSize);
            // Switching back to a common scale respects the layout options: a bar or tag turned
            // off there stays hidden.
            setColorBarAndTagsShown(pLayout->bColorBar, pLayout->bScaleMinMax);
            pAdjust->bManualScale = false;
            pAdjust->bManualScaleEnabled = true;
            pAdjust->bAutoScale = !pAdjust->bFullScale;
            pAdjust->bMinEnabled = pAdjust->bMaxEnabled = pAdjust->bMinSliderEnabled = pAdjust->bMaxSliderEnabled =
                true;
        }
        pAdjust->dDataMin = pAdjust->dScaleMin;
        pAdjust->dDataMax = pAdjust->dScaleMax;
        pAdjust->bIndividualScale = bIndividual;
    }
    const bool bBar = m_pColorBar && m_pColorBar->bVisible;
    const bool bMinMax = m_pMinMaxTag && m_pMinMaxTag->m_bVisible;
    // The bar area is given up when scales are individual, or when neither the bar nor the range
    // tag is visible.
    m_pSequenceView->setHideColorBar(pAdjust->bIndividualScale || (!bBar && !bMinMax));
    if (!pAdjust->bIndividualScale)
        m_pSequenceView->onLayoutChange();
    updateSequenceView();
    emit updateAdjustTools(pAdjust);
}

// ---- Saved colours -------------------------------------------------------------------------------------------

void CHXSSequenceWindow::onClickUsePrevColorChkBox()
{
    if (!m_pSequence || !m_pUsePrevColorChkBox)
        return;
    const bool bSaved = m_pUsePrevColorChkBox->isChecked();
    // Clearing the box only records that current colours are to be used; the colours on screen are
    // not changed by this method.
    m_pSequence->setUseCurrentColor(!bSaved);
    if (!bSaved)
        return;
    CPLSection* pSection = (*m_pSequence->getSequenceInfo())[PLConstants::GRAPHCONTROLS_SECTION_KEY];
    QString strTable;
    // Without a readable saved table the method stops, and the displayed colours stay as they are.
    if (!pSection || !pSection->isKeyPresent(QStringLiteral("Color Table"))
        || pSection->getValue(QStringLiteral("Color Table"), &strTable) != HXS_NO_PROBLEM)
        return;
    QString strReversed;
    // A missing or unreadable entry counts as reversed. A stored 0 gives false and 1 gives true;
    // text that is not a number converts to 0 and also gives false.
    bool bReversed = true;
    if (pSection->isKeyPresent(QStringLiteral("Reversed"))
        && pSection->getValue(QStringLiteral("Reversed"), &strReversed) == HXS_NO_PROBLEM)
        bReversed = strReversed.trimmed().toInt() != 0;
    updateColorSettingsToSequence(hxsequence::savedColorTableIndex(strTable), bReversed, true);
}

void CHXSSequenceWindow::updateColorSettingsToSequence(int nColorTable, bool bReversed, bool bToMembers)
{
    if (!m_pSequence)
        return;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    pAdjust->nColorTable = nColorTable;
    pAdjust->bReverse = bReversed;
    // The sequence's settings are stored first, because the thumbnails are refreshed from them.
    updateCurrentSettingsToAllImages(false);
    updateSequenceView();
    if (!bToMembers)
        return;
    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        // Members without an open window are skipped; their own colour settings stay unchanged.
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
        if (!pWindow)
            continue;
        SImageAdjust* pOwn = pDataset->getToolInfo()->getImageAdjust();
        pOwn->nColorTable = nColorTable;
        pOwn->bReverse = bReversed;
        pDataset->onChangeCTReverse(bReversed);
        pDataset->setColorTable(tag_ecolortable(nColorTable));
        // Called last, once the member's settings and dataset hold the new table, so the window
        // finds them in agreement.
        pWindow->onSelChangeCLUTComboBox(nColorTable);
    }
}

// Photographs, reference and structure images are forced to table 0. An index of 5 therefore maps
// as 0 for a photograph but stays 5 for a luminescent image.
int CHXSSequenceWindow::mapColorTableIndex(tag_eimagetype eType, int nIndex)
{
    if (eType == HXS_IMAGE_PHOTOGRAPHIC || eType == HXS_IMAGE_REFERENCE || eType == HXS_IMAGE_STRUCTURE)
        nIndex = 0;
    return getCTTypeForCLUT(tag_ecolortable(nIndex));
}
