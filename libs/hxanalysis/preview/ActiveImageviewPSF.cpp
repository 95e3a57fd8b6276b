// The adjustment view of the point-source preview: display ranges from the images' non-zero
// minimum and maximum, and the threshold row only.

#include "ActiveImageview.h"

#include "AnalysisImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

namespace {

/// The maximum counts of a thumbnail's dataset (0 when the counts image cannot be made).
double countsMax(tagSThumbnailImage* pRecord)
{
    CILImage oCounts;
    // The order of the tests counts: the dataset is asked for its counts image only once the
    // record and its dataset are known to be non-null, and a nonzero status is taken as failure.
    if (!pRecord || !pRecord->pDataset
        || pRecord->pDataset->getCalibratedLuminImage(HXS_UNIT_COUNTS, &oCounts, QStringLiteral("3D Analysis")) != 0)
        return 0.0;
    return oCounts.Max();
}

} // namespace

ActiveImageviewPSF::ActiveImageviewPSF(QWidget* pParent, const char* pszName) : ActiveImageview(pParent, pszName) {}

// Widens one range over the thumbnails and writes it out only after the loop, so a return of 40
// leaves both outputs as they were. An empty list yields 0 and 0 with status 0.
int ActiveImageviewPSF::getAggregateMinMax(float* pfMin, float* pfMax, recontype)
{
    bool bAny = false;
    float fMin = 0.0f, fMax = 0.0f;
    for (tagSThumbnailImage* pRecord : qAsConst(m_lstThumbnails)) {
        CILImage* pShown = AnalysisImageView::shownImage(pRecord);
        if (!pShown)
            return 40;
        const float fLow = float(pShown->nonZeroMin()), fHigh = float(pShown->nonZeroMax());
        // The first image seeds the range; starting from 0 would pin a positive minimum there.
        // Ranges of 30 to 900 and 12 to 400 merge to 12 to 900.
        fMin = bAny ? std::min(fMin, fLow) : fLow;
        fMax = bAny ? std::max(fMax, fHigh) : fHigh;
        bAny = true;
    }
    *pfMin = fMin;
    *pfMax = fMax;
    return 0;
}

// A fValue of 0 or more becomes the display minimum of the shown images; a negative one asks for
// each image's stored minimum, which is then also kept as its threshold.
int ActiveImageviewPSF::doAutoLuminescentMinMax(float fValue, recontype)
{
    if (!m_pSeqDataset)
        return 72;
    emit _SignalNeedChangeRadianceImgThreshold(false);
    double dCounts = 0.0;
    QString strLast;
    for (tagSThumbnailImage* pRecord : qAsConst(m_lstThumbnails)) {
        dCounts = countsMax(pRecord);
        CILImage* pShown = AnalysisImageView::shownImage(pRecord);
        if (!pShown)
            continue;
        const QString strClick = previewClickNumber(pRecord->pDataset);
        strLast = strClick;
        const float fMax = m_pSaveMax ? m_pSaveMax->value(strClick, 0.0f) : 0.0f;
        const float fMin = m_pSaveMin ? m_pSaveMin->value(strClick, 0.0f) : 0.0f;
        CILPalette oPalette = *pShown->getPalette();
        if (fValue >= 0.0f) {
            oPalette.SetImageMinMax(fValue, fMax);
        } else {
            oPalette.SetImageMinMax(fMin, fMax);
            if (m_pSaveThreshold)
                (*m_pSaveThreshold)[strClick] = fMin;
        }
        pShown->setPalette(oPalette);
        setBrightness(pRecord, 100);
        setGamma(pRecord, 1.5f);
    }
    doOverlayForAll(m_pSeqDataset->getImageAdjust(), false);
    update();
    const float M = m_pSaveMax ? m_pSaveMax->value(strLast, 0.0f) : 0.0f;
    const float m = m_pSaveMin ? m_pSaveMin->value(strLast, 0.0f) : 0.0f;
    // The sliders show the minimum as a share of the last shown image's maximum; a maximum of 0
    // gives 0 instead of a division. A minimum of 500 under 2000 gives 0.25, sent as 25.0 percent
    // and as 250 thousandths.
    const double r = M > 0.0f ? double(fValue >= 0.0f ? fValue : m) / double(M) : 0.0;
    emit _updateValueSlider(r * 100.0);
    if (m_eDisplayUnit == HXS_UNIT_EFFICIENCY) {
        emit _updateRadianceImageValueSlider(r * 100.0);
        emit _updateRadianceImageValueSlider(int(r * 1000.0));
    }
    const int a = int(r * 1000.0);
    emit _updateValueSlider(a);
    // dCounts holds the value of the last thumbnail, so a count is reported only for a single
    // image.
    if (getImageCount() == 1)
        emit _updateMinCounts(int(double(a) * dCounts / 1000.0));
    return 0;
}

// Gives each image the same fraction of its own maximum as threshold: 0.25 turns maxima of 4000
// and 800 into 1000 and 200.
void ActiveImageviewPSF::psfThreshold(double dFraction, bool bFromSlider, int nSlider)
{
    if (!m_pSaveThreshold || !m_pSaveMax)
        return;
    setCursor(Qt::WaitCursor);
    const float fBlend = blendFraction();
    double dCounts = 0.0, dRatio = 0.0;
    for (tagSThumbnailImage* pRecord : qAsConst(m_lstThumbnails)) {
        dCounts = countsMax(pRecord);
        CILImage* pShown = AnalysisImageView::shownImage(pRecord);
        if (!pShown) {
            setCursor(Qt::ArrowCursor);
            return;
        }
        const QString strClick = previewClickNumber(pRecord->pDataset);
        const float fMax = m_pSaveMax->value(strClick, 0.0f);
        const float fThreshold = float(double(fMax) * dFraction);
        (*m_pSaveThreshold)[strClick] = fThreshold;
        CILPalette oPalette = *pShown->getPalette();
        oPalette.SetImageMinMax(fThreshold, fMax);
        pShown->setPalette(oPalette);
        setBrightness(pRecord, 100);
        setGamma(pRecord, 1.5f);
        doOverlay(pRecord, fBlend);
        dRatio = fMax > 0.0f ? double(fThreshold) / double(fMax) : 0.0;
    }
    setCursor(Qt::ArrowCursor);
    update();
    if (bFromSlider) {
        // The caller's own scale is not echoed: thousandths from the int slot are answered in
        // percent, percent from the double slot in thousandths.
        emit _updateValueSlider(dRatio * 100.0);
    } else {
        // The double slot passes 0 here, so the position is derived for the counts below.
        nSlider = int(dRatio * 1000.0);
        emit _updateValueSlider(nSlider);
    }
    if (getImageCount() == 1)
        emit _updateMinCounts(int(double(nSlider) * dCounts / 1000.0));
}

void ActiveImageviewPSF::onValueChangeMinSpinBox(int nValue)
{
    if (!m_pSeqDataset)
        return;
    psfThreshold(nValue / 1000.0, true, nValue);
}

void ActiveImageviewPSF::onValueChangeMinSpinBox(double dValue)
{
    psfThreshold(dValue / 100.0, false, 0);
}
