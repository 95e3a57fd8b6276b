/*
 * Shows a sequence's images as thumbnails, handles their selection and tool tips, and works out
 * the display range of each. Ranges are kept in three maps keyed by click number: minimum,
 * threshold and maximum. An entry in the threshold map marks an image as already ranged, so the
 * automatic passes reuse its values until clearSaveMinMaxThreshold removes them. A pass finds the
 * range, stores it, sets it in the palette of the shown image and then blends the overlay, which
 * reads the threshold back from the map. The point-source view replaces the range search with the
 * non-zero minimum and maximum.
 */
#include "AnalysisImageView.h"

#include "AnalysisInterface.h"
#include "DataAdjustment.h"

#include "hxanalysis/analysis/Analysis2DBase.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"

#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

namespace {

const QString kCaller = QStringLiteral("3D Analysis");

/// The blend position of the sequence's image-adjust settings.
float adjustFraction(CHXSSequenceDataset* pSequence)
{
    // Scales the opacity to a fraction of its own range: 40 between 0 and 100 gives 0.4. Missing
    // settings or a range of zero width give 1, which also avoids a division by zero.
    SImageAdjust* p = pSequence ? pSequence->getImageAdjust() : nullptr;
    if (!p)
        return 1.0f;
    const int nRange = p->nOpacityMax - p->nOpacityMin;
    return nRange != 0 ? float(p->nOpacity - p->nOpacityMin) / float(nRange) : 1.0f;
}

} // namespace

AnalysisImageView::AnalysisImageView(QWidget* pParent, const char* pszName) : CHXSMultiImageView(pParent, pszName)
{
    // Without tracking, Qt sends move events only while a button is held, and the hover tool tip
    // would not follow the mouse.
    setMouseTracking(true);
}

AnalysisImageView::~AnalysisImageView() = default;

CHXSSequenceDataset* AnalysisImageView::sequenceDataset() const
{
    return m_pParentSeqWnd ? m_pParentSeqWnd->getSequenceDataset() : nullptr;
}

// Tells an overlay by the class of the image and hands back other images as they are. shownImage
// goes by the record's type instead and returns null for types it does not list.
CILImage* AnalysisImageView::foregroundImage(tagSThumbnailImage* pRecord)
{
    if (!pRecord)
        return nullptr;
    if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage))
        return pOverlay->getForegroundImage();
    return pRecord->pImage;
}

// The range and overlay code works on the image returned here, and skips a record when it is null.
// For an overlay this is the foreground, so palette changes leave the background alone.
CILImage* AnalysisImageView::shownImage(tagSThumbnailImage* pRecord)
{
    if (!pRecord)
        return nullptr;
    if (pRecord->eImageType == HXS_IMAGE_LUMINESCENT || pRecord->eImageType == HXS_IMAGE_WORKING_LUMINESCENT)
        return pRecord->pImage;
    if (pRecord->eImageType == HXS_IMAGE_OVERLAY)
        if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage))
            return pOverlay->getForegroundImage();
    return nullptr;
}

void AnalysisImageView::displayImageLabels(bool bShow)
{
    m_bShowLabels = bShow;
    update();
}

// ---- selection ------------------------------------------------------------------------------------

void AnalysisImageView::selectThumbnails()
{
    // The list is rebuilt from nothing, so images that were already selected do not appear twice.
    // Thumbnails without a dataset have no click number and are left out.
    m_lstSelection.clear();
    for (tagSThumbnailImage* p : qAsConst(m_lstThumbnails))
        if (p && p->pDataset)
            m_lstSelection.append(previewClickNumber(p->pDataset));
    emit _SignalsetEnableAjustmentButton(true);
}

void AnalysisImageView::deselectThumbnails()
{
    CHXSMultiImageView::deselectThumbnails();
    emit _SignalsetEnableAjustmentButton(false);
}

void AnalysisImageView::onMouseClickImage(int nIndex)
{
    if (nIndex >= 0 && nIndex < getImageCount()) {
        m_iCurrentIndex = nIndex;
        if (tagSThumbnailImage* pRecord = m_lstThumbnails.at(nIndex)) {
            const QString strName = previewClickNumber(pRecord->pDataset);
            // A click on a selected image takes it out of the selection; otherwise the state of
            // the Control key is passed on with the new name.
            if (isSelected(strName))
                m_lstSelection.removeOne(strName);
            else
                selectThumbnail(strName, m_bControlHeld);
            emit _SignalsetEnableAjustmentButton(!m_lstSelection.isEmpty());
            update();
        }
    }
    // This is sent even when the index is out of range, so the check box follows the current
    // selection after every call.
    emit _SignalsetSelectAllChecked(m_lstSelection.count() == getImageCount());
}

void AnalysisImageView::mousePressEvent(QMouseEvent* pEvent)
{
    const int nIndex = imageIndexAtPosition(qRound(pEvent->localPos().x()), qRound(pEvent->localPos().y()));
    if (nIndex >= 0) {
        onMouseClickImage(nIndex);
        return;
    }
    deselectThumbnails();
    emit _SignalsetSelectAllChecked(false);
    update();
}

void AnalysisImageView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    const int nIndex = imageIndexAtPosition(qRound(pEvent->localPos().x()), qRound(pEvent->localPos().y()));
    if (nIndex < 0)
        return;
    // The first press of the double click has already toggled this image. The selection is reset
    // before the next toggle, which would otherwise take a freshly selected image out again just
    // before the adjustment view is asked for.
    deselectThumbnails();
    onMouseClickImage(nIndex);
    emit _SignalShowDataAdjustment();
}

// The flag outlives the event because onMouseClickImage gets only an index and has to read the key
// state from the view.
void AnalysisImageView::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Control)
        m_bControlHeld = true;
}

void AnalysisImageView::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Control)
        m_bControlHeld = false;
}

void AnalysisImageView::paintGL()
{
    CHXSMultiImageView::paintGL();
}

// ---- hover tool tip -------------------------------------------------------------------------------

QString AnalysisImageView::toolTipTextFor(CHXSDataset* pDataset) const
{
    if (!pDataset)
        return QString();
    tag_eimagetype eType = pDataset->getActiveImage();
    // For these types the details are read from the luminescent image. mouseMoveEvent makes the
    // same substitution, and the two must agree or its check would look at other details than the
    // text does.
    if (eType == HXS_IMAGE_OVERLAY || eType == 14 || eType == HXS_IMAGE_WORKING_LUMINESCENT)
        eType = HXS_IMAGE_LUMINESCENT;
    CHXSImageDetails* pDetails = pDataset->getImage(eType);
    CPLSection* pSection = pDetails ? pDetails->getImageInfoForType(eType) : nullptr;
    if (!pSection)
        return QString();
    // Reads one entry of the section; getValue reports success as 0, and a missing entry becomes
    // an empty string, which the code below treats as nothing to show.
    auto value = [pSection](const QString& strKey, bool* pbFound = nullptr) {
        QString strValue;
        const bool bFound = pSection->getValue(strKey, &strValue) == 0;
        if (pbFound)
            *pbFound = bFound;
        return bFound ? strValue : QString();
    };
    auto add = [](QString& strText, const QString& strPart) {
        strText += strText.isEmpty() ? strPart : QStringLiteral("\n") + strPart;
    };
    QString strText;
    const QString strGain = value(QStringLiteral("EM Gain"));
    if (!strGain.isEmpty())
        add(strText, QStringLiteral("Gain:%1").arg(strGain));
    const QString strEx = value(QStringLiteral("Excitation filter"));
    if (!strEx.isEmpty())
        add(strText, QStringLiteral("EX:%1").arg(strEx));
    QString strEm = value(QStringLiteral("Emission filter"));
    // When no emission filter is recorded, the entry under the plain filter key stands in.
    if (strEm.isEmpty())
        strEm = value(QStringLiteral("Filter"));
    if (!strEm.isEmpty()) {
        // Emission joins the line of the excitation filter when there is one: 640 and 700 give
        // "EX:640, EM:700". Without excitation it gets a line of its own.
        if (strText.contains(QStringLiteral("EX:"), Qt::CaseInsensitive))
            strText += QStringLiteral(", EM:%1").arg(strEm);
        else
            add(strText, QStringLiteral("EM:%1").arg(strEm));
    }
    if (pDataset->isMultiViewDataset()) {
        const QString strAngle = value(QStringLiteral("Imaging Angle"));
        if (!strAngle.isEmpty())
            add(strText, QStringLiteral("Angle:%1").arg(strAngle));
    }
    const QString strX = value(QStringLiteral("FL x-spot")), strY = value(QStringLiteral("FL y-spot"));
    if (!strX.isEmpty() && !strY.isEmpty()) {
        // Positions are lists separated by semicolons. A closing semicolon leaves an empty last
        // entry, which is dropped: "1.5;2.0;" gives two values, not three.
        auto parts = [](const QString& s) {
            QStringList lst = s.trimmed().split(QLatin1Char(';'));
            if (!lst.isEmpty() && lst.last().isEmpty())
                lst.removeLast();
            return lst;
        };
        const QStringList lstX = parts(strX), lstY = parts(strY);
        // The x and y lists are paired by index, so lists of different length give no position
        // lines instead of wrong pairs or an index past the end.
        if (lstX.size() == lstY.size())
            for (int i = 0; i < lstX.size(); ++i)
                add(strText, QStringLiteral("FL Pos: %1, %2").arg(lstX.at(i), lstY.at(i)));
    }
    return strText;
}

void AnalysisImageView::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint oPos(qRound(pEvent->localPos().x()), qRound(pEvent->localPos().y()));
    // A move of more than 15 pixels on either axis since the kept position only hides the tip and
    // moves the reference point; the image under the mouse is looked up on a later, smaller move.
    // From x 100, a move to 116 hides it and one to 115 does not.
    if (std::abs(oPos.x() - m_oLastMousePos.x()) > 15 || std::abs(oPos.y() - m_oLastMousePos.y()) > 15) {
        setToolTip(QString());
        m_oLastMousePos = oPos;
        return;
    }
    const int nIndex = imageIndexAtPosition(oPos.x(), oPos.y());
    tagSThumbnailImage* pRecord = nIndex >= 0 && nIndex < getImageCount() ? m_lstThumbnails.at(nIndex) : nullptr;
    // Off the images, both the tip and the current name are cleared, so neither goes on naming the
    // image just left.
    if (!pRecord) {
        setToolTip(QString());
        setCurrentName(QString());
        m_oLastMousePos = oPos;
        update();
        return;
    }
    setCurrentName(previewClickNumber(pRecord->pDataset));
    CHXSDataset* pDataset = pRecord->pDataset;
    if (!pDataset)
        return;
    tag_eimagetype eType = pDataset->getActiveImage();
    if (eType == HXS_IMAGE_OVERLAY || eType == 14 || eType == HXS_IMAGE_WORKING_LUMINESCENT)
        eType = HXS_IMAGE_LUMINESCENT;
    CHXSImageDetails* pDetails = pDataset->getImage(eType);
    if (!pDetails)
        return;
    if (pDetails->getImageInfoForType(eType))
        setToolTip(toolTipTextFor(pDataset));
    m_oLastMousePos = oPos;
    update();
}

// ---- display ranges -------------------------------------------------------------------------------

void AnalysisImageView::clearSaveMinMaxThreshold()
{
    // Only the entries of the current thumbnails go. With its threshold gone, an image counts as
    // not ranged, and the next automatic pass measures it again.
    for (tagSThumbnailImage* p : qAsConst(m_lstThumbnails)) {
        if (!p || !p->pDataset)
            continue;
        const QString strClick = previewClickNumber(p->pDataset);
        m_oSaveThreshold.remove(strClick);
        m_oSaveMin.remove(strClick);
        m_oSaveMax.remove(strClick);
    }
}

// Changes the stored threshold only; the picture follows at the next doOverlay. The entry also
// makes the automatic passes treat the image as ranged and read its maximum from m_oSaveMax.
void AnalysisImageView::SetImageMin(tagSThumbnailImage* pRecord, float fValue)
{
    if (pRecord && m_lstThumbnails.contains(pRecord))
        m_oSaveThreshold[previewClickNumber(pRecord->pDataset)] = fValue;
}

// Blends one image with its stored threshold applied. In efficiency units the cut is made on the
// radiance image and multiplied into the pixels; otherwise, or when no radiance image is stored,
// it becomes the palette's minimum.
void AnalysisImageView::doOverlay(tagSThumbnailImage* pRecord, float fFraction)
{
    CILImage* pShown = shownImage(pRecord);
    if (!pShown)
        return;
    const QString strClick = previewClickNumber(pRecord->pDataset);
    CILImage* pRadiance = m_pRadianceImages ? m_pRadianceImages->value(strClick, nullptr) : nullptr;
    if (m_eDisplayUnit == HXS_UNIT_EFFICIENCY && pRadiance) {
        // The product below overwrites the shown pixels, so they are kept here and put back after
        // the blend. Without this, each further call would multiply an already gated picture
        // again.
        const CILImage oKept(*pShown);
        CILImage oGate(*pRadiance);
        // The work is done on a copy, so the radiance image in the map stays whole for the next
        // threshold.
        oGate.Threshold(m_oSaveThreshold.value(strClick, 0.0f));
        oGate.ChangeType(HXS_DT_FLOAT);
        *pShown *= oGate;
        CHXSMultiImageView::doOverlay(pRecord, fFraction);
        *pShown = oKept;
        // Drawn again now, so the gated picture blended above stays on screen.
        pShown->getPixelsForGL(1);
        return;
    }
    CILPalette oPalette = *pShown->getPalette();
    oPalette.SetImageMin(m_oSaveThreshold.value(strClick, 0.0f));
    pShown->setPalette(oPalette);
    CHXSMultiImageView::doOverlay(pRecord, fFraction);
}

// Picks the image that ranges are measured on. With the median filter on, the stored image is
// passed over and a new one is made in oFresh; the result may then point to the caller's own
// oFresh and is valid only as long as that lives. Null means that there is no image.
CILImage* AnalysisImageView::rangeSource(CHXSDataset* pDataset, const QString& strClick, CILImage& oFresh) const
{
    if (m_bMedianFilter)
        return pDataset && pDataset->getCalibratedLuminImage(m_eDisplayUnit, &oFresh, kCaller) == 0 ? &oFresh : nullptr;
    return m_pLumnImages ? m_pLumnImages->value(strClick, nullptr) : nullptr;
}

// Reads the three camera values that the peak computation needs. It stops at the first one
// missing, when some outputs may already be written, so they count only after a return of true.
bool AnalysisImageView::cameraValues(CHXSDataset* pDataset, float& fCalibration, float& fExposure, float& fBinning)
{
    CPLClickInfo* pInfo = pDataset ? pDataset->getClickInfo() : nullptr;
    const QString& strImage = HXSGlobalConstants::g_strImageSections[1];
    const QString& strCamera = HXSGlobalConstants::g_strClickInfoSections[4];
    if (!pInfo || !pInfo->isSectionPresent(strImage) || !pInfo->isSectionPresent(strCamera))
        return false;
    CPLSection* pImage = (*pInfo)[strImage];
    CPLSection* pCamera = (*pInfo)[strCamera];
    QString strFNumber, strKey;
    float fFov = 0.0f;
    if (!pImage || !pCamera || pImage->getValue(QStringLiteral("f Number"), &strFNumber) != 0
        || pImage->getValue(QStringLiteral("Field of View"), &fFov) != 0)
        return false;
    // The calibration entry is named after the f number and the field of view, so both have to be
    // read from the image section before the camera section can be searched.
    HX_getIntensityCalibrationKeyFromFNumAndFOV(strFNumber, fFov, strKey);
    return pCamera->getValue(strKey, &fCalibration) == 0
           && pImage->getValue(QStringLiteral("Binning Factor"), &fBinning) == 0
           && pImage->getValue(QStringLiteral("Luminescent Exposure (Seconds)"), &fExposure) == 0;
}

// On false, fPeak and fDynamicRange are untouched, because the camera values are checked before
// the computation starts.
bool AnalysisImageView::cameraPeak(CHXSDataset* pDataset, CILImage& oSource, float& fPeak, float& fDynamicRange) const
{
    float fCalibration = 0.0f, fExposure = 0.0f, fBinning = 0.0f;
    if (!cameraValues(pDataset, fCalibration, fExposure, fBinning))
        return false;
    fDynamicRange = CAnalysis2DBase::computeDynamicRange(oSource, float(HX_getFilterTransmission(pDataset)),
                                                         fCalibration, fExposure, fBinning, 6.0f, fPeak);
    return true;
}

// Serves only click numbers that already have an entry in the map, and computes the image anew on
// each call. False means that no radiance image can be used.
bool AnalysisImageView::fillRadianceImage(CHXSDataset* pDataset, const QString& strClick)
{
    if (!m_pRadianceImages || !m_pRadianceImages->contains(strClick) || !pDataset)
        return false;
    // A reference to the map's own pointer, so an image made on first use stays in the map for
    // later calls and for doOverlay.
    CILImage*& pSlot = (*m_pRadianceImages)[strClick];
    if (!pSlot)
        pSlot = new CILImage;
    return pDataset->getCalibratedLuminImage(HXS_UNIT_RADIANCE, pSlot, kCaller) == 0;
}

// Replaces the range only when there is an image to measure; otherwise dMin and dMax keep what the
// caller put in. The result is for display, and the stored threshold and maximum are not changed.
void AnalysisImageView::efficiencyRange(CHXSDataset* pDataset, const QString& strClick, double& dMin, double& dMax) const
{
    CILImage oFresh;
    if (CILImage* pSource = rangeSource(pDataset, strClick, oFresh))
        DataAdjustment::getImagePositiveMinMax(*pSource, dMin, dMax);
}

// getPalette is copied, so the new limits take effect only once the palette is set back.
// Brightness and gamma return to fixed values, which drops earlier adjustments of the record.
// pImage must not be null.
void AnalysisImageView::applyRange(tagSThumbnailImage* pRecord, CILImage* pImage, double dMin, double dMax)
{
    CILPalette oPalette = *pImage->getPalette();
    oPalette.SetImageMinMax(dMin, dMax);
    pImage->setPalette(oPalette);
    setBrightness(pRecord, 100);
    setGamma(pRecord, 1.5f);
}

// Measures an image that has no stored range. The result is -1 without a source image, 49 when the
// camera values of a luminescence image are missing, and otherwise the status of the minimum and
// maximum search. Callers test for the first two before they use the outputs.
int AnalysisImageView::autoRange(CHXSDataset* pDataset, const QString& strClick, recontype eType, bool bAllImages,
                                 double& dAutoMin, double& dAutoMax, float& fComputed)
{
    const QString* units = PLConstants::strIntensityCalibrationValues;
    const double dFactor = HX_CalibrateIntensityWithFilterTrans(HXS_IMAGE_LUMINESCENT, pDataset, units[0], units[1]);
    CILImage oFresh;
    CILImage* pSource = nullptr;
    // In efficiency units the automatic range comes from radiance, the same image that doOverlay
    // cuts with the threshold.
    if (m_eDisplayUnit == HXS_UNIT_EFFICIENCY)
        pSource = fillRadianceImage(pDataset, strClick) ? m_pRadianceImages->value(strClick) : nullptr;
    else
        pSource = rangeSource(pDataset, strClick, oFresh);
    if (!pSource)
        return -1;
    const int nStatus = HX_LuminImageMinMax(pSource, &dAutoMin, &dAutoMax, units[1], dFactor, 65000.0, 25000);
    // A minimum of 0 or below gives no ratio: 1.
    fComputed = dAutoMin > 0.0 ? float(dAutoMax / dAutoMin) : 1.0f;
    // The camera peak is used for luminescence alone; other kinds keep the measured maximum and
    // its ratio to the minimum.
    if (eType != RECON_LUMINESCENCE)
        return nStatus;
    CILImage oPeakFresh, oEmpty;
    CILImage* pPeakSource = rangeSource(pDataset, strClick, oPeakFresh);
    float fPeak = float(dAutoMax), fRange = 0.0f;
    if (!cameraPeak(pDataset, pPeakSource ? *pPeakSource : oEmpty, fPeak, fRange))
        return 49;
    if (pPeakSource) {
        // The camera peak takes the place of the measured maximum. Holding the range at 1 or more
        // keeps maximum divided by range from rising above a positive maximum.
        dAutoMax = fPeak;
        fComputed = std::max(1.0f, fRange);
    } else if (bAllImages) {
        // With no image for the peak, the pass over all images falls back to a range of 1, while
        // the single-image call keeps the ratio of maximum to minimum computed above.
        fComputed = 1.0f;
    }
    return nStatus;
}

// Ranges the image whose click number is oImage.first, with oImage.second as the wanted dynamic
// range. Returns 34 without a sequence and 49 as soon as camera values are missing, in which case
// the closing overlay pass is not reached.
int AnalysisImageView::doAutoLuminescentMinMax(QPair<QString, float>& oImage, recontype eType)
{
    CHXSSequenceDataset* pSequence = sequenceDataset();
    if (!pSequence)
        return 34;
    const bool bEfficiency = m_eDisplayUnit == HXS_UNIT_EFFICIENCY;
    int nStatus = 0;
    const QList<tagSThumbnailImage*> lstRecords = m_lstThumbnails;
    for (tagSThumbnailImage* pRecord : lstRecords) {
        CILImage* pShown = shownImage(pRecord);
        const QString strClick = previewClickNumber(pRecord ? pRecord->pDataset : nullptr);
        if (!pShown || strClick.compare(oImage.first, Qt::CaseInsensitive) != 0)
            continue;
        CHXSDataset* pDataset = pRecord->pDataset;
        double dMin = 0.0, dMax = 0.0;
        // A stored threshold wins: the wanted range has an effect only on an image that has none
        // yet.
        if (m_oSaveThreshold.contains(strClick)) {
            dMin = m_oSaveThreshold.value(strClick);
            dMax = m_oSaveMax.value(strClick);
            if (bEfficiency) {
                fillRadianceImage(pDataset, strClick);
                // Efficiency is displayed over its own positive range, which replaces the stored
                // pair just read; the maps still hold the values that the threshold cut uses.
                efficiencyRange(pDataset, strClick, dMin, dMax);
            }
        } else {
            double dAutoMin = 0.0, dAutoMax = 0.0;
            float fComputed = 1.0f;
            const int nRange = autoRange(pDataset, strClick, eType, false, dAutoMin, dAutoMax, fComputed);
            if (nRange == 49)
                return 49;
            if (nRange < 0)
                continue;
            nStatus = nRange;
            // A dynamic range of 0 or below is no range: the one computed here is used.
            const float fRange = oImage.second > 0.0f ? oImage.second : fComputed;
            keepAutoRange(pDataset, strClick, dAutoMin, dAutoMax, fRange, bEfficiency, dMin, dMax);
        }
        applyRange(pRecord, pShown, dMin, dMax);
    }
    doOverlayForAll(pSequence->getImageAdjust(), false);
    return nStatus;
}

// Stores the result of an automatic pass and returns the limits to display. The threshold is the
// maximum divided by the range: 10000 with a range of 20 gives 500. fRange must not be 0. The
// three maps are written together, since later passes take a stored threshold as a sign that the
// maximum is there too.
void AnalysisImageView::keepAutoRange(CHXSDataset* pDataset, const QString& strClick, double dAutoMin,
                                      double dAutoMax, float fRange, bool bEfficiency, double& dMin, double& dMax)
{
    m_oSaveMin[strClick] = float(dAutoMin);
    m_oSaveThreshold[strClick] = float(dAutoMax / fRange);
    m_oSaveMax[strClick] = float(dAutoMax);
    dMin = m_oSaveThreshold.value(strClick);
    dMax = dAutoMax;
    if (bEfficiency)
        efficiencyRange(pDataset, strClick, dMin, dMax);
}

// Ranges all thumbnails in one pass. oWanted is both input and output: wanted ranges are read from
// it, and images it lacks are added with the range found. pUsed may be null; otherwise it receives
// the range in effect for each image handled.
int AnalysisImageView::doAutoLuminescentMinMax(QHash<QString, float>& oWanted, recontype eType,
                                               QHash<QString, float>* pUsed)
{
    CHXSSequenceDataset* pSequence = sequenceDataset();
    if (!pSequence)
        return 34;
    const bool bEfficiency = m_eDisplayUnit == HXS_UNIT_EFFICIENCY;
    int nStatus = 0;
    for (int i = 0; i < getImageCount(); ++i) {
        tagSThumbnailImage* pRecord = m_lstThumbnails.at(i);
        CILImage* pShown = shownImage(pRecord);
        if (!pShown)
            continue;
        CHXSDataset* pDataset = pRecord->pDataset;
        const QString strClick = previewClickNumber(pDataset);
        double dMin = 0.0, dMax = 0.0;
        if (m_oSaveThreshold.contains(strClick)) {
            const float fThreshold = m_oSaveThreshold.value(strClick), fMax = m_oSaveMax.value(strClick);
            // The range is worked back from the stored pair: 10000 over 500 gives 20. A threshold
            // of 0 or below counts as a range of 1, so nothing is divided by zero.
            const float fRange = fThreshold > 0.0f ? fMax / fThreshold : 1.0f;
            if (!oWanted.contains(strClick))
                oWanted.insert(strClick, fRange);
            if (pUsed)
                pUsed->insert(strClick, fRange);
            dMin = fThreshold;
            dMax = fMax;
            if (bEfficiency) {
                fillRadianceImage(pDataset, strClick);
                efficiencyRange(pDataset, strClick, dMin, dMax);
            }
        } else {
            double dAutoMin = 0.0, dAutoMax = 0.0;
            float fComputed = 1.0f;
            const int nRange = autoRange(pDataset, strClick, eType, true, dAutoMin, dAutoMax, fComputed);
            if (nRange < 0)
                continue;
            // Missing camera values skip this image and the pass goes on, unlike the single-image
            // call, which returns at once. Nothing is stored for the image, so a later pass tries
            // it again.
            if (nRange == 49) {
                if (nStatus == 0)
                    nStatus = 49;
                continue;
            }
            nStatus = nRange;
            if (!oWanted.contains(strClick))
                oWanted.insert(strClick, fComputed);
            // A wanted range of 0 or below is no range: the one computed here is used.
            const float fWanted = oWanted.value(strClick);
            const float fRange = fWanted > 0.0f ? fWanted : fComputed;
            if (pUsed)
                pUsed->insert(strClick, fRange);
            keepAutoRange(pDataset, strClick, dAutoMin, dAutoMax, fRange, bEfficiency, dMin, dMax);
        }
        applyRange(pRecord, pShown, dMin, dMax);
        // This has to follow the storing of the threshold, because doOverlay reads it from the map
        // and not from the limits set just above.
        doOverlay(pRecord, adjustFraction(pSequence));
    }
    return nStatus;
}

// ---- point-source view ----------------------------------------------------------------------------

AnalysisImageViewPSF::AnalysisImageViewPSF(QWidget* pParent, const char* pszName) : AnalysisImageView(pParent, pszName) {}

// Both limits start at 0 and stay there when no image can be had, so callers need no status. The
// median filter setting chooses between a newly computed transmission image and the stored one.
void AnalysisImageViewPSF::psfRange(tagSThumbnailImage* pRecord, const QString& strClick, double& dMin, double& dMax) const
{
    dMin = 0.0;
    dMax = 0.0;
    if (m_bMedianFilter) {
        CILImage oFresh;
        if (CHXSAnalysisUserPTSInterface::getTransmissionImage(pRecord->pDataset, &oFresh) == 0) {
            dMin = oFresh.nonZeroMin();
            dMax = oFresh.nonZeroMax();
        }
    } else if (CILImage* pStored = m_pLumnImages ? m_pLumnImages->value(strClick, nullptr) : nullptr) {
        dMin = pStored->nonZeroMin();
        dMax = pStored->nonZeroMax();
    }
}

// Works like the pass of the base class, but without camera values or a separate efficiency range:
// the maximum is the image's own non-zero maximum, and the reconstruction kind is ignored.
int AnalysisImageViewPSF::doAutoLuminescentMinMax(QHash<QString, float>& oWanted, recontype, QHash<QString, float>* pUsed)
{
    CHXSSequenceDataset* pSequence = sequenceDataset();
    if (!pSequence)
        return 34;
    for (tagSThumbnailImage* pRecord : qAsConst(m_lstThumbnails)) {
        CILImage* pShown = shownImage(pRecord);
        if (!pShown)
            continue;
        const QString strClick = previewClickNumber(pRecord->pDataset);
        if (!m_oSaveThreshold.contains(strClick)) {
            double dMin = 0.0, dMax = 0.0;
            psfRange(pRecord, strClick, dMin, dMax);
            if (!oWanted.contains(strClick))
                oWanted.insert(strClick, 20.0f);
            if (pUsed)
                pUsed->insert(strClick, 20.0f);
            // A wanted range of 0 or below falls back to 20, which also keeps the division below
            // valid. A maximum of 4000 then gives a threshold of 200.
            const float fRange = oWanted.value(strClick) > 0.0f ? oWanted.value(strClick) : 20.0f;
            m_oSaveMin[strClick] = float(dMin);
            m_oSaveThreshold[strClick] = float(dMax / fRange);
            m_oSaveMax[strClick] = float(dMax);
        } else {
            const float fThreshold = m_oSaveThreshold.value(strClick), fMax = m_oSaveMax.value(strClick);
            const float fRange = fThreshold > 0.0f ? fMax / fThreshold : 1.0f;
            if (!oWanted.contains(strClick))
                oWanted.insert(strClick, fRange);
            if (pUsed)
                pUsed->insert(strClick, fRange);
        }
        // Both branches end with the maps filled, so new and earlier ranges are applied from the
        // same place.
        applyRange(pRecord, pShown, m_oSaveThreshold.value(strClick), m_oSaveMax.value(strClick));
        doOverlay(pRecord, adjustFraction(pSequence));
    }
    return 0;
}

// Ranges only the image whose click number matches oImage.first, ignoring case. As in the base
// class, a stored threshold is kept and the wanted range is then not used.
int AnalysisImageViewPSF::doAutoLuminescentMinMax(QPair<QString, float>& oImage, recontype)
{
    CHXSSequenceDataset* pSequence = sequenceDataset();
    if (!pSequence)
        return 34;
    for (tagSThumbnailImage* pRecord : qAsConst(m_lstThumbnails)) {
        CILImage* pShown = shownImage(pRecord);
        // shownImage accepts a null record, so the record is tested here as well; the check of
        // pShown below then skips it before it is used.
        const QString strClick = previewClickNumber(pRecord ? pRecord->pDataset : nullptr);
        if (!pShown || strClick.toLower() != oImage.first.toLower())
            continue;
        if (!m_oSaveThreshold.contains(strClick)) {
            double dMin = 0.0, dMax = 0.0;
            psfRange(pRecord, strClick, dMin, dMax);
            const float fRange = oImage.second > 0.0f ? oImage.second : 20.0f;
            m_oSaveMin[strClick] = float(dMin);
            m_oSaveThreshold[strClick] = float(dMax / fRange);
            m_oSaveMax[strClick] = float(dMax);
        }
        applyRange(pRecord, pShown, m_oSaveThreshold.value(strClick), m_oSaveMax.value(strClick));
    }
    // The loop sets palettes only, so the overlays are blended here, once for all images, after
    // the new threshold is in the map.
    doOverlayForAll(pSequence->getImageAdjust(), false);
    return 0;
}
