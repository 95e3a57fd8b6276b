// The tool handlers of the display check boxes, zoom, pan, crop, free drawing, the unmixing
// point, the line profile, the distance measurement, the histogram, the image adjust controls and
// the 3D-view switch.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QSplitter>

#include <cmath>

// Sets the numbers of the last measurement to zero but keeps the unit texts. No signal is sent
// from here, so a caller whose palette must show the zeros emits one afterwards, as
// measureDistance() does.
void CHXSImageWindow::clearDistanceValues()
{
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    pAdjust->fDistance = 0.0f;
    pAdjust->fDistStartX = pAdjust->fDistStartY = 0.0f;
    pAdjust->fDistEndX = pAdjust->fDistEndY = 0.0f;
    pAdjust->fDistThirdX = pAdjust->fDistThirdY = 0.0f;
}

// The zoom, pan, crop, distance and free drawing tools call this when they take over, so the point
// of the earlier tool does not stay marked. The signal carries a pointer to the dataset's own
// record, not a copy.
void CHXSImageWindow::clearSpecUnmixPoint()
{
    SSpecUnmixControls* pPoint = &m_pDataset->getToolInfo()->m_sSpecUnmixControls;
    pPoint->bFlag = false;
    pPoint->dValue1 = 0.0;
    pPoint->dValue2 = 0.0;
    emit updateSpecUnmixTools(pPoint);
}

// The record and the view's flag are set before the layout change and the repaint, so both of
// these already work with the new state. The handlers for the two range displays and the XY scale
// keep the same order.
void CHXSImageWindow::onCheckColorBar(bool bOn)
{
    m_pDataset->getToolInfo()->getLayout()->bColorBar = bOn;
    ImageWindowView::setColorBarShown(m_pImageView, bOn);
    ImageWindowView::onLayoutChange(m_pImageView);
    ImageWindowView::refresh(m_pImageView);
}

void CHXSImageWindow::onCheckColorMinMax(bool bOn)
{
    m_pDataset->getToolInfo()->getLayout()->bScaleMinMax = bOn;
    ImageWindowView::setColorMinMaxShown(m_pImageView, bOn);
    ImageWindowView::onLayoutChange(m_pImageView);
    ImageWindowView::refresh(m_pImageView);
}

void CHXSImageWindow::onCheckImageMinMax(bool bOn)
{
    m_pDataset->getToolInfo()->getLayout()->bImageMinMax = bOn;
    ImageWindowView::setImageMinMaxShown(m_pImageView, bOn);
    ImageWindowView::onLayoutChange(m_pImageView);
    ImageWindowView::refresh(m_pImageView);
}

// The scale flag is kept in the image information record, unlike the colour bar and range flags,
// which are in the layout record.
void CHXSImageWindow::onCheckXYScale(bool bOn)
{
    m_pDataset->getToolInfo()->m_sImageInfo.bDrawScale = bOn;
    ImageWindowView::setXYScaleShown(m_pImageView, bOn);
    ImageWindowView::onLayoutChange(m_pImageView);
    ImageWindowView::refresh(m_pImageView);
}

// The grid has no flag of its own to set on the view, so storing the state and repainting is
// enough here.
void CHXSImageWindow::onCheckGrid(bool bOn)
{
    m_pDataset->getToolInfo()->m_sImageInfo.bDrawGrid = bOn;
    ImageWindowView::refresh(m_pImageView);
}

void CHXSImageWindow::onClickZoomIn()
{
    ImageWindowView::zoomIn(m_pImageView);
}

void CHXSImageWindow::onClickZoomOut()
{
    ImageWindowView::zoomOut(m_pImageView);
}

void CHXSImageWindow::onResetClick()
{
    ImageWindowView::resetView(m_pImageView);
}

void CHXSImageWindow::onClickZoomByRect(bool bOn)
{
    selectZoomOrPanTool(true, bOn);
}

void CHXSImageWindow::onClickPanButton(bool bOn)
{
    selectZoomOrPanTool(false, bOn);
}

// Zoom by rectangle and pan exclude each other and the crop tool.
void CHXSImageWindow::selectZoomOrPanTool(bool bZoomButton, bool bOn)
{
    // Free drawing ends first, whichever of the two buttons was clicked and whether it went on or
    // off.
    SLayoutControl* pLayout = m_pDataset->getToolInfo()->getLayout();
    ImageWindowView::setFreeDraw(m_pImageView, false, 0);
    // At most one of the two flags becomes true. Pressing pan (bZoomButton false, bOn true) gives
    // bZoomRect false and bPan true; releasing either button gives false for both.
    pLayout->bZoomRect = bZoomButton && bOn;
    pLayout->bPan = !bZoomButton && bOn;
    pLayout->bCrop = false;
    emit updateLayoutTools(pLayout);
    // The distance tool can stay on while the user zooms or pans, so its values are dropped only
    // when it is off.
    if (!pLayout->bDistance)
        clearDistanceValues();
    if (bZoomButton)
        ImageWindowView::setContextZoomRectState(m_pImageView, bOn);
    // Called for both buttons: after a click on the zoom button bPan is false, and this takes the
    // view out of panning.
    ImageWindowView::setPan(m_pImageView, pLayout->bPan);
    emit updateInformationTools(&m_pDataset->getToolInfo()->m_sImageInfo);
    clearSpecUnmixPoint();
    ImageWindowView::refresh(m_pImageView);
}

// Switches the crop tool and ends the zoom, pan, free drawing and distance tools. The view's crop
// and the dataset's crop rectangle are cleared in both directions, so pressing the button starts
// with an empty crop and releasing it leaves none behind.
void CHXSImageWindow::onCropImageClick(bool bOn)
{
    SLayoutControl* pLayout = m_pDataset->getToolInfo()->getLayout();
    ImageWindowView::setContextZoomRectState(m_pImageView, false);
    ImageWindowView::setFreeDraw(m_pImageView, false, 0);
    pLayout->bZoomRect = false;
    pLayout->bPan = false;
    pLayout->bCrop = bOn;
    pLayout->bDistance = false;
    emit updateLayoutTools(pLayout);
    clearDistanceValues();
    ImageWindowView::clearCrop(m_pImageView);
    m_pDataset->setCropRect(0.0f, 0.0f, 0.0f, 0.0f);
    emit updateInformationTools(&m_pDataset->getToolInfo()->m_sImageInfo);
    clearSpecUnmixPoint();
    ImageWindowView::refresh(m_pImageView);
    // Switching on brings the displayed coordinates up to date for the new tool; switching off
    // also takes back the option that applies the crop to all.
    if (bOn)
        ImageWindowView::updateDistanceOrCropCoords(m_pImageView);
    else
        ImageWindowView::updateApplyCropToAll(m_pImageView, false);
}

// Switches the distance tool and ends cropping. Zoom and pan keep their state, which fits
// selectZoomOrPanTool(), where the measured values survive as long as bDistance is set.
void CHXSImageWindow::measureDistance(bool bOn)
{
    SLayoutControl* pLayout = m_pDataset->getToolInfo()->getLayout();
    pLayout->bCrop = false;
    pLayout->bDistance = bOn;
    emit updateLayoutTools(pLayout);
    clearDistanceValues();
    // Sent after the values were cleared, so the palette receives zeros and not the previous
    // measurement.
    emit updateAdjustTools(m_pDataset->getToolInfo()->getImageAdjust());
    clearSpecUnmixPoint();
    ImageWindowView::refresh(m_pImageView);
    if (bOn)
        ImageWindowView::updateDistanceOrCropCoords(m_pImageView);
}

// Ends every other tool in the record and in the view before free drawing begins, because the
// tools share the mouse on the same image. The kind is handed to the view unchanged.
void CHXSImageWindow::startFreeDraw(long lKind)
{
    SLayoutControl* pLayout = m_pDataset->getToolInfo()->getLayout();
    pLayout->bZoomRect = false;
    pLayout->bPan = false;
    pLayout->bCrop = false;
    pLayout->bDistance = false;
    emit updateLayoutTools(pLayout);
    clearDistanceValues();
    ImageWindowView::setContextZoomRectState(m_pImageView, false);
    ImageWindowView::setPan(m_pImageView, false);
    clearSpecUnmixPoint();
    // The view first goes through the call that also ends free drawing, so the new kind does not
    // continue from a drawing that was still active.
    ImageWindowView::initFreeDraw(m_pImageView);
    ImageWindowView::setFreeDraw(m_pImageView, true, lKind);
    emit updateInformationTools(&m_pDataset->getToolInfo()->m_sImageInfo);
}

// Switching on ends the other tools; switching off leaves them alone and just drops the point
// flag, since the tool chosen next sets its own state.
void CHXSImageWindow::onSelectPointMode(bool bOn)
{
    if (bOn) {
        SLayoutControl* pLayout = m_pDataset->getToolInfo()->getLayout();
        ImageWindowView::setContextZoomRectState(m_pImageView, false);
        ImageWindowView::setFreeDraw(m_pImageView, false, 0);
        ImageWindowView::setPan(m_pImageView, false);
        pLayout->bZoomRect = false;
        pLayout->bPan = false;
        pLayout->bCrop = false;
        pLayout->bDistance = false;
        emit updateLayoutTools(pLayout);
        clearDistanceValues();
        emit updateInformationTools(&m_pDataset->getToolInfo()->m_sImageInfo);
    }
    // Without a view the flag keeps its value, as there is no image on which a point could be
    // chosen.
    if (m_pImageView) {
        m_pDataset->getToolInfo()->m_sSpecUnmixControls.bFlag = bOn;
        ImageWindowView::refresh(m_pImageView);
    }
}

// Stores the chosen point as fractions of the working luminescent image's size, so it does not
// depend on the pixel count. The coordinates are expected in pixels of that image and are not
// clamped: a point outside it gives a fraction below 0 or above 1.
void CHXSImageWindow::setXYSpectralPoints(double dX, double dY, bool bOn)
{
    CILImage* pImage = m_pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    if (!pImage || !pImage->hasData() || pImage->getWidth() <= 0 || pImage->getHeight() <= 0) {
        // Without the working luminescent image the point cannot become fractions of it.
        postLogEntry(QStringLiteral("The spectral point cannot be set: %1 holds no luminescent image.")
                         .arg(m_pDataset->getClickNumber()),
                     2);
        return;
    }
    SSpecUnmixControls* pPoint = &m_pDataset->getToolInfo()->m_sSpecUnmixControls;
    pPoint->bFlag = bOn;
    // In an image 512 pixels wide, dX = 128 is stored as 0.25. The check above keeps the width and
    // height from being zero here.
    pPoint->dValue1 = dX / double(pImage->getWidth());
    pPoint->dValue2 = dY / double(pImage->getHeight());
    emit updateSpecUnmixTools(pPoint);
}

// Takes the end points of a measured line in the unit named by pUnit, converts them to the unit of
// the record and stores them with the distance. Null coordinates return at once without a signal;
// a null pUnit counts as an empty unit name.
ESTATUS CHXSImageWindow::distanceValues(HXSCORD* pCoords, QString* pUnit)
{
    if (!pCoords)
        return HXS_NO_PROBLEM;
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    const QString strGiven = pUnit ? *pUnit : QString();
    const QString strRecordUnit = pAdjust->strPositionUnit;
    double x1 = pCoords->x1, y1 = pCoords->y1, x2 = pCoords->x2, y2 = pCoords->y2;
    bool bStore = true;
    QString strText;
    // The same unit needs no conversion. Case is ignored on both sides and surrounding blanks on
    // the given side, so " cm" matches "Cm"; the stored text keeps the form in which it was given.
    if (strGiven.toLower().trimmed() == strRecordUnit.toLower()) {
        strText = strGiven;
    } else if (strRecordUnit == QLatin1String("Cm")) {
        // The coordinates are taken as pixels here and multiplied by the pixel size: with
        // fPixelSize 0.25, x1 = 40 becomes 10 and the unit text becomes " cm".
        const double s = pAdjust->fPixelSize;
        x1 *= s;
        y1 *= s;
        x2 *= s;
        y2 *= s;
        strText = QLatin1Char(' ') + strRecordUnit.toLower();
    } else if (strRecordUnit == QLatin1String("Pixels")) {
        // The reverse conversion: with fPixelSize 0.25, a coordinate of 10 becomes 40 pixels. A
        // pixel size of zero would mean a division by zero, so nothing is stored then.
        const double s = pAdjust->fPixelSize;
        if (s != 0.0) {
            x1 /= s;
            y1 /= s;
            x2 /= s;
            y2 /= s;
            strText = QStringLiteral(" pixels");
        } else {
            bStore = false;
        }
    } else {
        bStore = false;
    }
    if (bStore) {
        pAdjust->fDistStartX = float(x1);
        pAdjust->fDistStartY = float(y1);
        pAdjust->fDistEndX = float(x2);
        pAdjust->fDistEndY = float(y2);
        // The third pair holds the horizontal and vertical extent, not a point. A line from (1, 1)
        // to (4, 5) gives 3 and 4, and so a distance of 5.
        const double dX = std::fabs(x2 - x1);
        const double dY = std::fabs(y2 - y1);
        pAdjust->fDistThirdX = float(dX);
        pAdjust->fDistThirdY = float(dY);
        pAdjust->fDistance = float(std::sqrt(dX * dX + dY * dY));
        pAdjust->strDistanceUnit = strText;
    }
    // Sent even when no conversion applied; the receivers then get the values the record held
    // before.
    emit updateDistance(pAdjust);
    return HXS_NO_PROBLEM;
}

// The line position is reset on switching off as well as on, so the profile does not reappear at
// an old place.
void CHXSImageWindow::onProfileClick(bool bOn)
{
    if (!m_pDataset)
        return;
    m_pDataset->getToolInfo()->getLayout()->bLineProfile = bOn;
    ImageWindowView::resetLineProfilePosition(m_pImageView);
    ImageWindowView::refresh(m_pImageView);
}

ESTATUS CHXSImageWindow::displayProfile()
{
    m_pDataset->getToolInfo()->getLayout()->bLineProfile = true;
    ImageWindowView::refresh(m_pImageView);
    ImageWindowView::setProfileData(m_pImageView, true);
    return HXS_NO_PROBLEM;
}

void CHXSImageWindow::setProfileState(bool bState)
{
    // The argument is not used. Whether the profile is on follows from the visibility of the
    // profile window itself.
    Q_UNUSED(bState)
    bool bVisible = false;
    // The receiver answers by writing through the pointer to a local variable, so it must run
    // before emit returns; a queued connection would write after the variable is gone. With no
    // receiver the answer stays false.
    emit signalProfileWndIsVisible(&bVisible);
    if (m_pDataset)
        m_pDataset->getToolInfo()->getLayout()->bLineProfile = bVisible;
}

void CHXSImageWindow::setProfileOrientation(bool bVertical)
{
    if (!m_pImageView)
        return;
    ImageWindowView::setProfileOrientation(m_pImageView, bVertical);
    ImageWindowView::refresh(m_pImageView);
    ImageWindowView::setProfileData(m_pImageView, false);
}

// The argument type picks the overload: true goes to the bool version, 1 to this one. This version
// also resets the line position when the orientation changes, and it asks for profile data with
// the new-data flag set, where the bool version passes false.
void CHXSImageWindow::setProfileOrientation(int nOrientation)
{
    if (!m_pImageView)
        return;
    ImageWindowView::setProfileOrientationValue(m_pImageView, nOrientation);
    ImageWindowView::refresh(m_pImageView);
    ImageWindowView::setProfileData(m_pImageView, true);
}

void CHXSImageWindow::onValueChangeWidthSpinBox(int nWidth)
{
    if (!m_pImageView)
        return;
    ImageWindowView::setProfileWidth(m_pImageView, nWidth);
    ImageWindowView::setProfileData(m_pImageView, false);
    ImageWindowView::refresh(m_pImageView);
}

void CHXSImageWindow::setPosition(int nPosition)
{
    ImageWindowView::setProfilePosition(m_pImageView, nPosition);
}

// Computes the histogram of the active image and hands it to the histogram window. With a null
// pHistogram the dataset's own histogram is used, and bNew then also renews its range and caption;
// a histogram passed in is used with the range and caption it already has.
ESTATUS CHXSImageWindow::displayHistogram(CILHistogram* pHistogram, bool bNew)
{
    if (!m_pDataset)
        return HXS_INVALID_POINTER;
    CHXSImageDetails* pDetails = m_pDataset->getActiveImageDetails();
    CILImage* pImage = pDetails ? pDetails->getImage() : nullptr;
    if (!pImage)
        return HXS_INVALID_POINTER;
    // The caption record is made on first use and belongs to this window; later calls refill the
    // same record.
    if (!m_pHistogramCaption)
        m_pHistogramCaption = std::make_unique<SHistogramDataInfo>();
    if (!pHistogram) {
        pHistogram = m_pDataset->getHistogramDataPtr();
        if (bNew && pHistogram) {
            if (CILPalette* pPalette = pImage->getPalette()) {
                // The range comes from the palette, so the histogram covers the range currently
                // displayed. setHistogramFullMode() takes the limits of the image data instead.
                pHistogram->setImageMax(pPalette->GetImageMax());
                pHistogram->setImageMin(pPalette->GetImageMin());
            }
            m_pHistogramCaption->nFullRange = m_pDataset->getToolInfo()->getImageAdjust()->bFullScale ? 1 : 0;
            const int nType = m_pDataset->getActiveImage();
            QString strName;
            // Both luminescent kinds are named after the dataset's type. For the others the bounds
            // check protects the name table; a type outside 0 to 16 leaves the name empty, so the
            // caption ends after the colon.
            if (nType == HXS_IMAGE_LUMINESCENT || nType == HXS_IMAGE_WORKING_LUMINESCENT)
                strName = m_pDataset->isFluorescentDataset() ? QStringLiteral("Fluorescent") : QStringLiteral("Luminescent");
            else if (nType >= 0 && nType < 17)
                strName = HXSGlobalConstants::g_strImages[nType];
            m_pHistogramCaption->strDataName = m_pDataset->getClickNumber() + QStringLiteral(" : ") + strName;
            m_pHistogramCaption->eDisplayUnit = m_pDataset->getUnit();
            // The histogram receives a raw pointer to a record that this window owns. The earlier
            // link is therefore released before the new one is made, and the histogram that now
            // holds the pointer is remembered for the next release.
            detachHistogramCaption();
            pHistogram->setRelatedData(m_pHistogramCaption.get());
            m_pCaptionedHistogram = pHistogram;
        } else if (!pHistogram) {
            // Having no histogram is not an error: the histogram window is asked to refresh and
            // the call still succeeds.
            emit signalRefreshHistogramWnd();
            return HXS_NO_PROBLEM;
        }
    }
    bool bVisible = false;
    emit signalHistWndIsVisible(&bVisible);
    // The histogram is computed only while its window is visible, which saves the pass over the
    // image otherwise. The refresh below is sent in either case, also when the computation fails.
    if (bVisible && pImage->Histogram(*pHistogram))
        emit signalSetHistogramData(pHistogram);
    emit signalRefreshHistogramWnd();
    return HXS_NO_PROBLEM;
}

// Shows the histogram over the full range of the image data. Unlike displayHistogram(), it does
// not ask whether the window is visible, and it changes just the range mark of the caption,
// leaving its name and unit as they were. The refresh is sent even when there is nothing to
// compute.
void CHXSImageWindow::setHistogramFullMode(CILHistogram* pHistogram)
{
    if (pHistogram && m_pDataset) {
        if (!m_pHistogramCaption)
            m_pHistogramCaption = std::make_unique<SHistogramDataInfo>();
        m_pHistogramCaption->nFullRange = 1;
        CHXSImageDetails* pDetails = m_pDataset->getActiveImageDetails();
        CILImage* pImage = pDetails ? pDetails->getImage() : nullptr;
        if (pImage) {
            pHistogram->setImageMax(pImage->Max());
            pHistogram->setImageMin(pImage->Min());
            detachHistogramCaption();
            pHistogram->setRelatedData(m_pHistogramCaption.get());
            m_pCaptionedHistogram = pHistogram;
            if (pImage->Histogram(*pHistogram))
                emit signalSetHistogramData(pHistogram);
        }
    }
    emit signalRefreshHistogramWnd();
}

void CHXSImageWindow::refreshHistogramView()
{
    emit signalRefreshHistogramWnd();
}

void CHXSImageWindow::onValueChangeOpacity(int nOpacity)
{
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    pAdjust->nOpacity = nOpacity;
    // The blend fraction is worked out from the slider's own limits in the record, so nOpacity has
    // to be given on the same scale as nOpacityMin and nOpacityMax.
    m_pDataset->setBlendFraction(HXSWindowRules::sliderFraction(nOpacity, pAdjust->nOpacityMin, pAdjust->nOpacityMax));
    refreshView();
    setToolPaletteStates(false);
}

// The changed limit is stored first and then applied together with the other one from the record:
// with dScaleMin at 100, entering 5000 applies the range 100 to 5000. The order of the two limits
// is not checked here.
void CHXSImageWindow::onValueChangeMaxSpinBox(float fValue)
{
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    pAdjust->dScaleMax = fValue;
    applyMinMaxChange(float(pAdjust->dScaleMin), fValue);
}

void CHXSImageWindow::onValueChangeMinSpinBox(float fValue)
{
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    pAdjust->dScaleMin = fValue;
    applyMinMaxChange(fValue, float(pAdjust->dScaleMax));
}

// The dataset takes the range first, because everything after it shows the result. With an image
// view shown, the palette update reads dScaleMin and dScaleMax back from the image's palette, so
// the record ends up with what the palette really holds.
void CHXSImageWindow::applyMinMaxChange(float fMin, float fMax)
{
    m_pDataset->onChangeImgMinMax(fMin, fMax);
    refreshView();
    setToolPaletteStates(false);
    refreshHistogram(false);
    refreshLineProfile(false);
    refresh3DPlot(false);
}

// Replays the saved binning and manual range through the same handlers that the user's controls
// call, so the view, palettes and plots follow as they do after a manual change.
void CHXSImageWindow::restoreSavedDisplaySettings()
{
    if (!m_pDataset)
        return;
    // Restoring saved settings is not an edit, so the modified state from before is put back at
    // the end, whatever the handlers did to it.
    const bool bModified = m_pDataset->isModified();
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    const int nBinning = m_pDataset->getSavedDisplayBinning();
    // A binning of zero or less means there is nothing to restore. The binning is applied before
    // the range, so the saved limits are set last and are not replaced by the binning change.
    if (nBinning > 0 && nBinning != pAdjust->nBinning)
        onBinningValueChanged(nBinning);
    double dMin = 0.0;
    double dMax = 0.0;
    if (m_pDataset->getSavedManualRange(&dMin, &dMax)) {
        // Manual mode has to be on before the limits are applied. It sends no signal itself, so
        // the adjust record is sent explicitly below.
        onClickManualOption(true);
        pAdjust->dScaleMin = dMin;
        pAdjust->dScaleMax = dMax;
        applyMinMaxChange(float(dMin), float(dMax));
        emit updateAdjustTools(pAdjust);
    }
    m_pDataset->setModified(bModified);
}

void CHXSImageWindow::onValueChangeBrightness(int nBrightness)
{
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    // An unchanged value ends here, which avoids needless work and stops a loop when a palette
    // control is set to the stored value and reports it back.
    if (nBrightness == pAdjust->nBrightness)
        return;
    pAdjust->nBrightness = nBrightness;
    m_pDataset->onChangeImgBrightness(nBrightness);
    refreshView();
    setToolPaletteStates(false);
}

void CHXSImageWindow::onValueChangeGamma(float fGamma)
{
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    // The gamma value is kept in the field fContrast. A comparison result of 0 means that the two
    // are equal, and nothing has to be done.
    if (CILMathFns::doublecomp(fGamma, pAdjust->fContrast) == 0)
        return;
    pAdjust->fContrast = fGamma;
    m_pDataset->onGammaChange(fGamma);
    refreshView();
    setToolPaletteStates(false);
}

// Sets the display range for the automatic and full modes. For accumulated kinetic data the
// accumulated image is updated instead, whether the option goes on or off and without regard to
// bFull; in the other cases switching off leaves the range as it is.
void CHXSImageWindow::applyAutomaticRange(bool bFull, bool bOn)
{
    // This path needs kinetic data in accumulation mode with the preview button off and an active
    // image other than the read bias; if one condition fails, the normal automatic range is used.
    const bool bAccumulated = m_pDataset->IsKineticData() && !isPreviewButtonOn(true)
                              && m_pDataset->isAccumulationMode()
                              && m_pDataset->getActiveImage() != HXS_IMAGE_READBIASONLY;
    if (bAccumulated)
        m_pDataset->updateAccumulatedImage(false);
    else if (bOn)
        m_pDataset->doAutoLuminescentMinMax(bFull, false);
}

namespace {

enum class ScaleMode { Auto, Full, Manual };

// Turns one of the three scale modes on or off; the other two take the opposite state.
void setScaleMode(SImageAdjust* pAdjust, ScaleMode eMode, bool bOn)
{
    // Each flag compares "is this the chosen mode" with bOn. Auto on gives true, false, false for
    // auto, full and manual; auto off gives false, true, true.
    pAdjust->bAutoScale = (eMode == ScaleMode::Auto) == bOn;
    pAdjust->bFullScale = (eMode == ScaleMode::Full) == bOn;
    pAdjust->bManualScale = (eMode == ScaleMode::Manual) == bOn;
}

} // namespace

void CHXSImageWindow::onClickAutoOption(bool bOn)
{
    setScaleMode(m_pDataset->getToolInfo()->getImageAdjust(), ScaleMode::Auto, bOn);
    applyAutomaticRange(false, bOn);
    refreshView();
    setToolPaletteStates(false);
}

void CHXSImageWindow::onClickFullOption(bool bOn)
{
    setScaleMode(m_pDataset->getToolInfo()->getImageAdjust(), ScaleMode::Full, bOn);
    applyAutomaticRange(true, bOn);
    refreshView();
    setToolPaletteStates(false);
}

// Changes the mode flags and nothing else: the current limits stay in force until a limit is
// entered, and no palette is notified from here.
void CHXSImageWindow::onClickManualOption(bool bOn)
{
    setScaleMode(m_pDataset->getToolInfo()->getImageAdjust(), ScaleMode::Manual, bOn);
}

void CHXSImageWindow::onClickReverseCheckBox(bool bOn)
{
    m_pDataset->getToolInfo()->getImageAdjust()->bReverse = bOn;
    m_pDataset->onChangeCTReverse(bOn);
    refreshView();
    CHXSChildWindow* pActive = getActiveChildWnd();
    // While a sequence window is the active child, the palettes are not refilled from this
    // window's dataset; without an active child, or with one of another kind, they are.
    if (!pActive || !pActive->getIsSequenceWindow())
        setToolPaletteStates(false);
    refresh3DPlot(false);
}

void CHXSImageWindow::onClickLogCheckBox(bool bOn)
{
    m_pDataset->getToolInfo()->getImageAdjust()->bLogScale = bOn;
    m_pDataset->onChangeCTLog(bOn);
    refreshView();
    setToolPaletteStates(false);
}

// nTable is cast without a check, so it has to be a value of tag_ecolortable. The dataset takes
// the table before the view updates its own, and the repaint comes after both.
void CHXSImageWindow::onSelChangeCLUTComboBox(int nTable)
{
    m_pDataset->getToolInfo()->getImageAdjust()->nColorTable = nTable;
    m_pDataset->setColorTable(static_cast<tag_ecolortable>(nTable));
    ImageWindowView::updateColorTable(m_pImageView);
    refreshView();
    refresh3DPlot(false);
}

void CHXSImageWindow::update3DView()
{
    setImageListComboBox();
    changeView(0, false);
    // The 3D view and its tool states are brought up to date just when that view is visible, and
    // the palette is expanded after the states are set.
    if (is3DViewVisible()) {
        show3DView();
        set3DToolsStates();
        emit expand3DControlsPalette();
    }
    if (m_p3DSplitter)
        m_p3DSplitter->setFocus();
}

void CHXSImageWindow::onClickStartButton()
{
    showSLAWizard();
}
