/*
 * Shows the luminescent images of a sequence as thumbnails or as one large square, maps mouse
 * positions to image pixels and applies the display threshold. Per-image minimum, maximum and
 * threshold live in hashes keyed by the click number, and those hashes may be absent. A control's
 * new value becomes a fraction of each image's saved maximum, is written to the threshold hash,
 * changes palette or pixels, and is then reported back through signals to the matching controls.
 * Pixel lookup depends on the square set by the layout and on the recorded viewport and
 * orthographic range, which work without a current OpenGL context.
 */
#include "ActiveImageview.h"

#include "AnalysisImageView.h"
#include "DataAdjustment.h"

#include "hxanalysis/analysis/Analysis2DBase.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"

#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include <QCursor>
#include <QOpenGLContext>
#include <QMouseEvent>

#include <cmath>
#include <deque>

// Rows correspond by index to FreeDraw_COLOR_NAME, so both must be reordered or extended together;
// row 3 is the one named "Blue".
const unsigned char FreeDraw_ColorTable[7][3] = {{255, 0, 0},     {255, 165, 0}, {255, 192, 203}, {0, 191, 255},
                                                 {0, 255, 0},     {255, 255, 0}, {255, 255, 255}};
const char* const FreeDraw_COLOR_NAME[7] = {"Red", "Orange", "Pink", "Blue", "Green", "Yellow", "White"};
// Starts with the same values as the constant table but can be written to, and being global it is
// shared by all views.
unsigned char FreeDraw_local_ColorTable[7][3] = {{255, 0, 0},     {255, 165, 0}, {255, 192, 203}, {0, 191, 255},
                                                 {0, 255, 0},     {255, 255, 0}, {255, 255, 255}};

namespace {

const QString kCaller = QStringLiteral("3D Analysis");

/// The counts-to-radiance factor through the emission filter.
double radianceFactor(CHXSDataset* pDataset)
{
    // Entries 0 and 1 of the unit table are the units converted from and to; getAggregateMinMax
    // compares with entry 1 to decide whether this factor applies.
    const QString* units = PLConstants::strIntensityCalibrationValues;
    return HX_CalibrateIntensityWithFilterTrans(HXS_IMAGE_LUMINESCENT, pDataset, units[0], units[1]);
}

} // namespace

ActiveImageview::ActiveImageview(QWidget* pParent, const char* pszName) : CHXSMultiImageView(pParent, pszName)
{
    // Without tracking, Qt delivers mouse moves only while a button is held.
    setMouseTracking(true);
    generateUserCursors();
}

ActiveImageview::~ActiveImageview()
{
    delete m_pFreeDrawImage;
    m_pFreeDrawImage = nullptr;
    destoryUserCursors();
    delete m_pPhotoMask;
    m_pPhotoMask = nullptr;
}

// Position of the opacity within its range: 30 in a range of 0 to 120 gives 0.25. With no
// sequence, no adjustment record or an empty range the result is 1, which also avoids dividing by
// zero.
float ActiveImageview::blendFraction() const
{
    SImageAdjust* p = m_pSeqDataset ? m_pSeqDataset->getImageAdjust() : nullptr;
    if (!p)
        return 1.0f;
    const int nRange = p->nOpacityMax - p->nOpacityMin;
    return nRange != 0 ? float(p->nOpacity - p->nOpacityMin) / float(nRange) : 1.0f;
}

// Inserting under a key already present replaces that record, so the count stays the same.
// m_bSingleImage is derived from the count here and switches on the square layout in
// onLayoutChange.
void ActiveImageview::addCurrentImageSet(ImageData* pRecord, int nKey, bool bClear)
{
    if (bClear)
        m_oCurrentImageSet.clear();
    m_oCurrentImageSet.insert(nKey, pRecord);
    m_bSingleImage = m_oCurrentImageSet.count() == 1;
}

void ActiveImageview::updateDynamicRangeOnPalette()
{
    for (ImageData* pRecord : qAsConst(m_oCurrentImageSet)) {
        if (!pRecord || !pRecord->m_pDataset || !m_pSaveThreshold || !m_pSaveMax)
            continue;
        const QString strClick = previewClickNumber(pRecord->m_pDataset);
        const float fThreshold = m_pSaveThreshold->value(strClick, 0.0f);
        // The range is maximum over threshold: 6000 and 1500 give 4. Records with a missing or
        // non-positive threshold keep their previous value, since the division would make no
        // sense.
        if (m_pSaveThreshold->contains(strClick) && fThreshold > 0.0f)
            pRecord->m_fDynamicRange = m_pSaveMax->value(strClick) / fThreshold;
    }
    emit _updateWaveLengthListView(m_oCurrentImageSet);
}

// ---- layout and pixel lookup ----------------------------------------------------------------------

void ActiveImageview::onLayoutChange()
{
    // The base layout runs first, so that for a single image the rectangle computed below is the
    // one that remains.
    CHXSMultiImageView::onLayoutChange();
    if (!m_bSingleImage)
        return;
    const int nWidth = int(float(width()) - 2.0f * m_fMarginX);
    const int nHeight = int(float(height()) - 2.0f * m_fMarginY);
    // The largest square inside the margins, centred. For an 800 by 600 widget with margins of 10
    // the free area is 780 by 580, so the side is 580 and the corner lies at (110, 10).
    const int nSide = std::min(nWidth, nHeight);
    m_oImageRect[0] = float((nWidth - nSide) / 2) + m_fMarginX;
    m_oImageRect[1] = float((nHeight - nSide) / 2) + m_fMarginY;
    m_oImageRect[2] = float(nSide);
    m_oImageRect[3] = float(nSide);
    m_fImageSide = float(nSide);
}

void ActiveImageview::createGlOrtho(float fLeft, float fRight, float fBottom, float fTop)
{
    // The range is recorded even when no context is current, because transformPoints reads these
    // fields and not the OpenGL state. The real call is made only while this widget's own context
    // is current, so another widget's state is not changed.
    m_afOrtho[0] = fLeft;
    m_afOrtho[1] = fRight;
    m_afOrtho[2] = fBottom;
    m_afOrtho[3] = fTop;
    if (context() && QOpenGLContext::currentContext() == context())
        CHXSMultiImageView::createGlOrtho(fLeft, fRight, fBottom, fTop);
}

void ActiveImageview::createGlViewport(int x, int y, int nWidth, int nHeight)
{
    // Recorded for transformPoints in the same way as the orthographic range.
    m_anViewport[0] = x;
    m_anViewport[1] = y;
    m_anViewport[2] = nWidth;
    m_anViewport[3] = nHeight;
    if (context() && QOpenGLContext::currentContext() == context())
        CHXSMultiImageView::createGlViewport(x, y, nWidth, nHeight);
}

void ActiveImageview::transformPoints(float x, float y, double& dObjectX, double& dObjectY)
{
    // The window point unprojected through the recorded viewport and orthographic range at
    // depth 0, as gluUnProject does with an identity model-view matrix.
    const double dW = m_anViewport[2] > 0 ? m_anViewport[2] : 1, dH = m_anViewport[3] > 0 ? m_anViewport[3] : 1;
    // With a viewport starting at 110, 580 wide, and a range of 0 to 580, window x 400 becomes
    // (400 - 110) / 580 * 580 = 290. An empty viewport counts as one pixel wide to avoid a
    // division by zero.
    dObjectX = m_afOrtho[0] + (double(x) - m_anViewport[0]) / dW * (m_afOrtho[1] - m_afOrtho[0]);
    dObjectY = m_afOrtho[2] + (double(y) - m_anViewport[1]) / dH * (m_afOrtho[3] - m_afOrtho[2]);
}

// Both results stay -1 when there is no image or the point lies outside it, so callers must test
// for that. The first record of the current set is the one looked up. The call also has a side
// effect: it updates the pixel size and offset in the dataset's image adjustment.
void ActiveImageview::getImagePixel(int x, int y, int& nColumn, int& nRow)
{
    nColumn = -1;
    nRow = -1;
    ImageData* pRecord = m_oCurrentImageSet.isEmpty() ? nullptr : m_oCurrentImageSet.begin().value();
    CHXSDataset* pDataset = pRecord ? pRecord->m_pDataset : nullptr;
    if (!pDataset)
        return;
    // Viewport and range must be set before transformPoints, which would otherwise use whatever
    // was recorded last.
    createGlViewport(int(m_oImageRect[0]), int(m_oImageRect[1]), int(m_oImageRect[2]), int(m_oImageRect[3]));
    createGlOrtho(0.0f, m_fImageSide, 0.0f, m_fImageSide);
    double dOX = 0.0, dOY = 0.0;
    // Qt counts y downwards from the top while the viewport counts upwards from the bottom, hence
    // the flip.
    transformPoints(float(x), float(height() - y), dOX, dOY);
    CILImage* pImage = pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT);
    if (!pImage || m_fImageSide <= 0.0f)
        return;
    const long W = pImage->getWidth(), H = pImage->getHeight();
    pDataset->getActiveImageDetails();
    const double dFov = pDataset->getFOVForImage(HXS_IMAGE_OVERLAY);
    if (H > 0 && W > 0) {
        SImageAdjust* pAdjust = pDataset->getToolInfo()->getImageAdjust();
        // Field of view divided by the pixel count gives the size of a pixel, and the offset is
        // half a pixel: 10 over 1000 pixels gives 0.01 and 0.005.
        pAdjust->fPixelSize = float(dFov / double(H));
        pAdjust->fPixelOffset = float(dFov / double(W) / 2.0);
    }
    const float X = float(dOX / m_fImageSide) * float(W);
    // Y is measured from the top of the image, while the row returned below counts from the
    // bottom. With a side of 580 and 1024 rows, an object y of 145 gives Y = 768 and row 256.
    const float Y = (1.0f - float(dOY / m_fImageSide)) * float(H);
    if (X < float(W) && int(std::floor(X)) >= 1 && Y < float(H) && int(std::floor(Y)) >= 1) {
        nColumn = int(std::floor(X));
        nRow = int(H) - int(std::floor(Y));
    }
}

// ---- thresholds -----------------------------------------------------------------------------------

double ActiveImageview::singleImageCounts()
{
    tagSThumbnailImage* pRecord = getImageCount() == 1 ? m_lstThumbnails.first() : nullptr;
    CILImage oCounts;
    if (!pRecord || !pRecord->pDataset
        || pRecord->pDataset->getCalibratedLuminImage(HXS_UNIT_COUNTS, &oCounts, kCaller) != 0)
        return 0.0;
    return oCounts.Max();
}

// The fraction refers to each image's own saved maximum, so one control position gives different
// absolute thresholds: 0.25 of 6000 is 1500. In counts mode only the palette range moves and the
// pixels stay; in radiance mode the pixels are recomputed through a gate.
void ActiveImageview::applyThresholdFraction(double dFraction, bool bRadiance, bool bWaitCursor)
{
    if (!m_pSeqDataset || !m_pSaveThreshold || !m_pSaveMax)
        return;
    if (bWaitCursor)
        setCursor(Qt::WaitCursor);
    const float fBlend = blendFraction();
    for (tagSThumbnailImage* pRecord : qAsConst(m_lstThumbnails)) {
        CILImage* pShown = AnalysisImageView::shownImage(pRecord);
        if (!pShown)
            break;
        const QString strClick = previewClickNumber(pRecord->pDataset);
        const float fMax = m_pSaveMax->value(strClick, 0.0f);
        const float fThreshold = float(double(fMax) * dFraction);
        (*m_pSaveThreshold)[strClick] = fThreshold;
        if (!bRadiance) {
            CILPalette oPalette = *pShown->getPalette();
            oPalette.SetImageMinMax(fThreshold, fMax);
            pShown->setPalette(oPalette);
            setBrightness(pRecord, 100);
            setGamma(pRecord, 1.5f);
        } else {
            CILImage* pRadiance = m_pRadianceImages ? m_pRadianceImages->value(strClick, nullptr) : nullptr;
            CILImage* pStored = m_pLumnImages ? m_pLumnImages->value(strClick, nullptr) : nullptr;
            if (pRadiance && pStored) {
                // The gate is made from a copy, so the stored radiance image stays usable for the
                // next threshold.
                CILImage oGate(*pRadiance);
                oGate.Threshold(fThreshold);
                oGate.ChangeType(HXS_DT_FLOAT);
                // The shown image is rebuilt from the stored one, so an earlier gate is not
                // multiplied in again and lowering the threshold brings pixels back. Its palette
                // is taken beforehand and set again afterwards, which keeps the display range.
                const CILPalette oPalette = *pShown->getPalette();
                *pShown = *pStored;
                *pShown *= oGate;
                pShown->setPalette(oPalette);
            }
            setGamma(pRecord, 1.5f);
        }
        // The overlay has to be composed again after the palette or pixels changed, with the blend
        // fraction read once for the whole pass.
        doOverlay(pRecord, fBlend);
    }
    setCursor(Qt::ArrowCursor);
    update();
}

namespace {
/// The threshold fraction of the last thumbnail (0 when there is none).
double lastFraction(const QList<tagSThumbnailImage*>& lst, QHash<QString, float>* pThreshold, QHash<QString, float>* pMax)
{
    // Walks from the end to the last thumbnail that has a shown image and reports that one's
    // fraction alone; the controls have a single position for all images.
    for (int i = lst.size() - 1; i >= 0 && pThreshold && pMax; --i) {
        if (!AnalysisImageView::shownImage(lst.at(i)))
            continue;
        const QString strClick = previewClickNumber(lst.at(i)->pDataset);
        const float fMax = pMax->value(strClick, 0.0f);
        return fMax > 0.0f ? double(pThreshold->value(strClick, 0.0f)) / double(fMax) : 0.0;
    }
    return 0.0;
}
} // namespace

// The integer overload takes thousandths and answers with a percentage: 250 applies 0.25 and emits
// 25.0. With one image whose highest count is 4000 it also reports 1000 counts.
void ActiveImageview::onValueChangeMinSpinBox(int nValue)
{
    if (!m_pSeqDataset)
        return;
    applyThresholdFraction(nValue / 1000.0, false, true);
    emit _updateValueSlider(lastFraction(m_lstThumbnails, m_pSaveThreshold, m_pSaveMax) * 100.0);
    if (getImageCount() == 1)
        emit _updateMinCounts(int(double(nValue) * singleImageCounts() / 1000.0));
}

void ActiveImageview::onValueChangeMinSpinBox(double dValue)
{
    if (!m_pSeqDataset)
        return;
    applyThresholdFraction(dValue / 100.0, false, true);
    const int nSlider = int(lastFraction(m_lstThumbnails, m_pSaveThreshold, m_pSaveMax) * 1000.0);
    emit _updateValueSlider(nSlider);
    if (getImageCount() == 1)
        emit _updateMinCounts(int(double(nSlider) * singleImageCounts() / 1000.0));
}

// Same scales as the percentage overload for counts, but the pixels are gated by the radiance
// image and the answer goes to the radiance controls.
void ActiveImageview::onValueChangeRadianceMinSpinBox(double dValue)
{
    if (!m_pSeqDataset)
        return;
    applyThresholdFraction(dValue / 100.0, true, true);
    const int nSlider = int(lastFraction(m_lstThumbnails, m_pSaveThreshold, m_pSaveMax) * 1000.0);
    emit _updateRadianceImageValueSlider(nSlider);
    if (getImageCount() == 1)
        emit _updateMinCounts(int(double(nSlider) * singleImageCounts() / 1000.0));
}

void ActiveImageview::onValueChangeRadianceMinSpinBox(int nValue)
{
    if (!m_pSeqDataset)
        return;
    applyThresholdFraction(nValue / 1000.0, true, false);
    emit _updateRadianceImageValueSlider(lastFraction(m_lstThumbnails, m_pSaveThreshold, m_pSaveMax) * 100.0);
    if (getImageCount() == 1)
        emit _updateMinCounts(int(double(nValue) * singleImageCounts() / 1000.0));
}

// A negative threshold asks for automatic limits: each image then starts at its own minimum, which
// is also stored as its threshold. Zero or more is used as an absolute value for all images and
// leaves the threshold hash as it is. Returns 72 without a sequence, otherwise 0.
int ActiveImageview::doAutoLuminescentMinMax(float fThreshold, recontype)
{
    if (!m_pSeqDataset)
        return 72;
    const bool bEfficiency = m_eDisplayUnit == HXS_UNIT_EFFICIENCY;
    emit _SignalNeedChangeRadianceImgThreshold(bEfficiency);
    const QString* units = PLConstants::strIntensityCalibrationValues;
    QString strLast;
    for (tagSThumbnailImage* pRecord : qAsConst(m_lstThumbnails)) {
        CILImage* pShown = AnalysisImageView::shownImage(pRecord);
        if (!pShown)
            continue;
        const QString strClick = previewClickNumber(pRecord->pDataset);
        strLast = strClick;
        CILPalette oPalette = *pShown->getPalette();
        if (bEfficiency) {
            CILImage* pRadiance = m_pRadianceImages ? m_pRadianceImages->value(strClick, nullptr) : nullptr;
            double dMin = 0.0, dMax = 0.0;
            if (pRadiance
                && HX_LuminImageMinMax(pRadiance, &dMin, &dMax, units[1], radianceFactor(pRecord->pDataset), 65000.0, 25000)
                       == 0) {
                float fGateLevel = fThreshold;
                if (fThreshold < 0.0f) {
                    fGateLevel = float(dMin);
                    if (m_pSaveThreshold)
                        (*m_pSaveThreshold)[strClick] = fGateLevel;
                }
                CILImage oGate(*pRadiance);
                oGate.Threshold(fGateLevel);
                oGate.ChangeType(HXS_DT_FLOAT);
                double dLow = 0.0, dHigh = 0.0;
                // The display limits are taken from the shown image before the gate is multiplied
                // in, so they describe the ungated pixels.
                DataAdjustment::getImagePositiveMinMax(*pShown, dLow, dHigh);
                oPalette.SetImageMinMax(dLow, dHigh);
                *pShown *= oGate;
            }
        } else if (fThreshold >= 0.0f) {
            oPalette.SetImageMinMax(fThreshold, m_pSaveMax ? m_pSaveMax->value(strClick, 0.0f) : 0.0f);
        } else {
            const float fMin = m_pSaveMin ? m_pSaveMin->value(strClick, 0.0f) : 0.0f;
            oPalette.SetImageMinMax(fMin, m_pSaveMax ? m_pSaveMax->value(strClick, 0.0f) : 0.0f);
            if (m_pSaveThreshold)
                (*m_pSaveThreshold)[strClick] = fMin;
        }
        pShown->setPalette(oPalette);
        setBrightness(pRecord, 100);
        setGamma(pRecord, 1.5f);
    }
    // Palettes, brightness and gamma are set for every shown image first; the overlays are then
    // composed once for all.
    doOverlayForAll(m_pSeqDataset->getImageAdjust(), false);
    update();
    const float fMax = m_pSaveMax ? m_pSaveMax->value(strLast, 0.0f) : 0.0f;
    const float fLow = fThreshold < 0.0f ? (m_pSaveMin ? m_pSaveMin->value(strLast, 0.0f) : 0.0f) : fThreshold;
    // The controls follow the last shown image. A lower limit of 1500 with a maximum of 6000 gives
    // 0.25, sent as 25.0 through the double overload and as 250 through the integer one, so that
    // both kinds of control agree.
    const double p = fMax > 0.0f ? double(fLow) / double(fMax) : 0.0;
    emit _updateValueSlider(p * 100.0);
    if (bEfficiency) {
        emit _updateRadianceImageValueSlider(p * 100.0);
        emit _updateRadianceImageValueSlider(int(p * 1000.0));
    }
    const int s = int(p * 1000.0);
    emit _updateValueSlider(s);
    if (getImageCount() == 1)
        emit _updateMinCounts(int(double(s) * singleImageCounts() / 1000.0));
    return 0;
}

// Collects a minimum and maximum per thumbnail and returns the lowest and the highest of them. A
// non-zero return leaves both outputs unwritten; with no thumbnails both become 0 and the call
// succeeds.
int ActiveImageview::getAggregateMinMax(float* pfMin, float* pfMax, recontype eType)
{
    const QString* units = PLConstants::strIntensityCalibrationValues;
    std::vector<float> vecMin, vecMax;
    for (tagSThumbnailImage* pRecord : qAsConst(m_lstThumbnails)) {
        CILImage* pShown = AnalysisImageView::shownImage(pRecord);
        if (!pShown)
            return 40;
        CHXSDataset* pDataset = pRecord->pDataset;
        double dMin = 0.0, dMax = 0.0;
        if (m_eDisplayUnit == HXS_UNIT_EFFICIENCY) {
            CILImage oFresh;
            if (!m_bMedianFilter)
                DataAdjustment::getImagePositiveMinMax(*pShown, dMin, dMax);
            else if (pDataset && pDataset->getCalibratedLuminImage(HXS_UNIT_EFFICIENCY, &oFresh, kCaller) == 0)
                DataAdjustment::getImagePositiveMinMax(oFresh, dMin, dMax);
        } else {
            // The display unit is used as an index, so it is clamped to 0 to 3 to stay within the
            // entries used.
            const QString strUnit = units[std::max(0, std::min(3, int(m_eDisplayUnit)))];
            const double dFactor = strUnit == units[1] ? radianceFactor(pDataset) : 1.0;
            const int nStatus = HX_LuminImageMinMax(pShown, &dMin, &dMax, strUnit, dFactor, 65000.0, 25000);
            if (nStatus != 0)
                return nStatus;
            if (eType == RECON_LUMINESCENCE) {
                float fCalibration = 0.0f, fExposure = 0.0f, fBinning = 0.0f;
                if (!AnalysisImageView::cameraValues(pDataset, fCalibration, fExposure, fBinning))
                    return 49;
                // Declared outside the choice below because pSource may point to it and is still
                // used afterwards.
                CILImage oFresh;
                CILImage* pSource = nullptr;
                if (m_bMedianFilter)
                    pSource = pDataset->getCalibratedLuminImage(m_eDisplayUnit, &oFresh, kCaller) == 0 ? &oFresh : nullptr;
                else
                    pSource = m_pLumnImages ? m_pLumnImages->value(previewClickNumber(pDataset), nullptr) : nullptr;
                if (pSource) {
                    // The measured maximum goes in as the starting peak, and whatever fPeak holds
                    // after the call becomes this image's maximum.
                    float fPeak = float(dMax);
                    CAnalysis2DBase::computeDynamicRange(*pSource, float(HX_getFilterTransmission(pDataset)), fCalibration,
                                                         fExposure, fBinning, 6.0f, fPeak);
                    dMax = fPeak;
                }
            }
        }
        vecMin.push_back(float(dMin));
        vecMax.push_back(float(dMax));
    }
    *pfMin = vecMin.empty() ? 0.0f : *std::min_element(vecMin.begin(), vecMin.end());
    *pfMax = vecMax.empty() ? 0.0f : *std::max_element(vecMax.begin(), vecMax.end());
    return 0;
}
