// Kinetic frames of a dataset: frame counts, reading and showing a frame, the duration span, the
// frame frequency, the accumulated image of the span and its colour range.
#include "hxcore/dataset/HXSDataset.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/dataset/DatasetWindowAccess_p.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIShapes.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/WorkingSteps.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/ccd/HXCCDFunctions.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>

#include <memory>

using namespace hxdataset;

namespace {

const QString kLumin = PLConstants::LUMINESCENT_IMAGE_SECTION;
// One re-measurement of the shown kinetic frame at a time, for all datasets.
bool g_bRefreshInProgress = false;

// Index into sAccumRange: 0 is the pair of the plain sum, 1 that of the background-corrected sum,
// as calculateAccumColorSettings fills them. Only the low four bits of nFLBkgState are compared.
int frameBackgroundPair(const SCorrections* pCorr)
{
    return pCorr->bBackground || (pCorr->nFLBkgState & 0xF) == 1 ? 1 : 0;
}

} // namespace

// In such a dataset luminescent and photographic frames alternate, the luminescent one first; the
// parity tests on frame positions in this file rest on that.
bool CHXSDataset::isKineticOverlayDataset()
{
    return m_bKinetic && m_oClickInfo.isSectionPresent(kLumin)
           && m_oClickInfo.isSectionPresent(PLConstants::PHOTOGRAPH_IMAGE_SECTION);
}

// The stored count is the length of the current span and changes with setKineticDurationSpan. The
// other count comes from the file and leaves out bias, background and reference frames: 103 frames
// with a read bias and a fluorescent background give 101.
int CHXSDataset::getTotalKineticFrames(bool bStoredCount)
{
    if (!m_bKinetic)
        return 0;
    if (bStoredCount)
        return m_sKineticInfo.nFrames;
    int nFrames = m_pDicomImporter->getTotalFrames();
    static const tag_eimagetype kExtra[3] = {HXS_IMAGE_READBIASONLY, HXS_IMAGE_FL_BACKGROUND, HXS_IMAGE_FL_REFERENCE};
    for (tag_eimagetype eType : kExtra) {
        CILImage* pImage = getCoreImage(eType);
        // Both the section and loaded pixels are required, so a record entry without image data
        // does not lower the count.
        if (m_oClickInfo.isSectionPresent(imageSection(eType)) && pImage && pImage->hasData())
            --nFrames;
    }
    return nFrames;
}

// Half of an overlay dataset's frames are photographs. The division rounds down, so 7 frames count
// as 3 luminescent ones.
int CHXSDataset::getTotalLuminKineticFrames(bool bStoredCount)
{
    if (!m_bKinetic)
        return 0;
    const int nFrames = getTotalKineticFrames(bStoredCount);
    if (nFrames <= 0)
        return 0;
    return isKineticOverlayDataset() ? nFrames / 2 : nFrames;
}

// nFrame is the zero-based position in the file, not in the span. Nothing is returned on a failed
// read, so a caller that must know has to look at the image, as generateAccumulatedImage does with
// the size of a fresh one.
void CHXSDataset::getKineticFrame(CILImage* pImage, tag_eimagetype eType, int nFrame, bool bSkipDefectFix)
{
    if (!pImage || nFrame < 0)
        return;
    if (!m_pDicomImporter->readPixelInfo(pImage, eType, static_cast<unsigned long long>(nFrame), true))
        return;
    if (!bSkipDefectFix)
        if (CPLSection* pCamera = m_oClickInfo[PLConstants::CAMERAINFO_SECTION_KEY])
            fixCCDDefects(pCamera, pImage);
}

// nFrame counts from 1 within the span, while the stored indices count from 0. With a span of 11
// to 20, nFrame 3 sets iCurrentFrame to 2 and reads file frame 10 + 2 = 12.
void CHXSDataset::displayKineticFrame(int nFrame)
{
    if (!m_bKinetic)
        return;
    m_sKineticInfo.iCurrentFrame = nFrame - 1;
    const int nFileFrame = m_sKineticInfo.iCurrentFrame + m_sKineticInfo.iSpanFirst;
    // The parity is that of the position in the span, not in the file, so the span of an overlay
    // dataset has to begin on a luminescent frame.
    if (isKineticOverlayDataset() && (m_sKineticInfo.iCurrentFrame % 2) != 0) {
        if (CILImage* pPhoto = getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)) {
            getKineticFrame(pPhoto, HXS_IMAGE_PHOTOGRAPHIC, nFileFrame, false);
            pPhoto->setGLBufferDirty();
        }
    } else {
        if (CILImage* pLumin = getCoreImage(HXS_IMAGE_LUMINESCENT)) {
            getKineticFrame(pLumin, HXS_IMAGE_LUMINESCENT, nFileFrame, false);
            pLumin->setGLBufferDirty();
        }
        // The previous index is saved before it is overwritten, so that showing the same frame
        // again, for instance after a change of corrections, does not add it to the sum twice. The
        // sum is updated after doCorrections because it takes the working image as the new frame
        // and then overwrites that image.
        const int nPrevious = m_sKineticInfo.iCurrentLuminFrame;
        m_sKineticInfo.iCurrentLuminFrame = m_sKineticInfo.iCurrentFrame;
        doCorrections(m_oToolInfo.getCorrection(), true, true, false);
        if (m_bAccumulationMode)
            updateAccumulatedImage(nPrevious != m_sKineticInfo.iCurrentLuminFrame);
    }

    // The display range of the shown image.
    SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
    // Two separate results: pRangeImage is the image whose palette gives the scale limits,
    // bRangeKnown tells whether the tools are notified. With manual scaling of the working image
    // only the second is set, so the limits chosen by hand survive.
    CILImage* pRangeImage = nullptr;
    bool bRangeKnown = false;
    if (m_eActiveImage == HXS_IMAGE_PHOTOGRAPHIC) {
        CILImage* pPhoto = getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
        if (pPhoto && pPhoto->hasData()) {
            pAdjust->dDataMax = pPhoto->getNonZeroMax();
            pAdjust->dDataMin = pPhoto->getNonZeroMin();
            pRangeImage = pPhoto;
            bRangeKnown = true;
        }
    } else if ((m_eActiveImage == HXS_IMAGE_LUMINESCENT && !m_bAccumulationMode)
               || m_eActiveImage == HXS_IMAGE_WORKING_LUMINESCENT || m_eActiveImage == HXS_IMAGE_OVERLAY) {
        if (CILImage* pWorking = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)) {
            // Automatic scaling ignores zero pixels, full scaling includes them. A luminescent
            // image in accumulation mode does not come here, as updateAccumulatedImage has already
            // set its range.
            if (pAdjust->bAutoScale) {
                pAdjust->dDataMax = pWorking->getNonZeroMax();
                pAdjust->dDataMin = pWorking->getNonZeroMin();
                pRangeImage = pWorking;
            } else if (pAdjust->bFullScale) {
                pAdjust->dDataMax = pWorking->Max();
                pAdjust->dDataMin = pWorking->Min();
                pRangeImage = pWorking;
            }
            bRangeKnown = true;
        }
    }
    if (pRangeImage && pRangeImage->getPalette()) {
        pAdjust->dScaleMin = pRangeImage->getPalette()->getDisplayMin();
        pAdjust->dScaleMax = pRangeImage->getPalette()->getDisplayMax();
    }
    if (bRangeKnown && isActiveWindowOfThisDataset())
        emit updateImgAdjustTools(pAdjust);

    // ROIs take the geometry stored for the frame shown.
    const QMap<QString, QMap<int, CROIBase*>> mapKinetic = m_pROIManager->getKineticROIObjectList();
    // Uses the last luminescent frame, so on a photograph of an overlay dataset the ROIs keep the
    // geometry of the luminescent frame shown before it.
    const int nROIFrame = m_sKineticInfo.iCurrentLuminFrame + m_sKineticInfo.iSpanFirst;
    for (CROIBase* pROI : m_pROIManager->getROIObjectList()) {
        if (!pROI)
            continue;
        const QString strName = pROI->getROIName();
        // Bits 16 to 19 equal to 1 select the ROIs that follow the stored geometry. The low four
        // bits are the shape: 3 is a grid and 15 a contour, as the casts below show.
        if (((pROI->getObjectType() >> 16) & 0xF) == 1 && mapKinetic.contains(strName)
            && mapKinetic.value(strName).contains(nROIFrame)) {
            CROIBase* pStored = mapKinetic.value(strName).value(nROIFrame);
            // The dirty flag belongs to the ROI on screen, so it is saved before the assignment
            // and put back afterwards.
            const bool bDirty = pROI->isROIDirty();
            const long lShape = pStored->getObjectType() & 0xF;
            const long lOwnShape = pROI->getObjectType() & 0xF;
            if (lShape <= 2) {
                // The qualified call assigns only the CROIBase part, whatever the ROI's own class
                // is. A grid therefore needs its column and row counts copied separately, and
                // grids and contours are cast only when both objects have that shape.
                pROI->CROIBase::operator=(*pStored);
            } else if (lShape == 3 && lOwnShape == 3) {
                pROI->CROIBase::operator=(*pStored);
                int c = 0, r = 0;
                static_cast<CROIGrid*>(pStored)->getGridSize(c, r);
                static_cast<CROIGrid*>(pROI)->setGridSize(c, r);
            } else if (lShape == 15 && lOwnShape == 15) {
                *static_cast<CROIContour*>(pROI) = *static_cast<CROIContour*>(pStored);
            }
            // Makes this ROI the label's parent again, whatever the assignment left there.
            if (pROI->getLabel())
                pROI->getLabel()->setParent(pROI);
            pROI->setROIDirty(bDirty);
        }
        // The measured text belongs to the frame shown before, so it is cleared for ROIs without
        // stored geometry too.
        CROIBase* pSame = nullptr;
        m_pROIManager->getROI(strName, pSame);
        if (pSame)
            pSame->setMeasuredString(QString());
        // Has to follow the restored flag above: a grid is dirty after each frame change, even if
        // it was not before.
        if ((pROI->getObjectType() & 0xF) == 3)
            pROI->setROIDirty(true);
    }
    m_pROIManager->deselectAllObjects();
}

// Takes 1-based, inclusive frame numbers: 11 and 20 are stored as 10 and 19 with 10 frames.
// Nothing is clamped, so the caller passes an ordered range that lies within the file. The current
// frame and the accumulated sum are left alone.
void CHXSDataset::setKineticDurationSpan(int nFirst, int nLast)
{
    m_sKineticInfo.iSpanFirst = nFirst - 1;
    m_sKineticInfo.iSpanLast = nLast - 1;
    m_sKineticInfo.nFrames = nLast - nFirst + 1;
}

// Determined once and cached; -1 means not yet known. A kinetic section without the key gives 33.
// Without that section the exposure time is multiplied by 1000, so 0.25 gives 250, and unreadable
// text gives 33. If neither section exists, -1 is returned and the next call tries again.
int CHXSDataset::getKineticFrequency()
{
    if (!m_bKinetic)
        return 0;
    if (m_sKineticInfo.iFrequency == -1) {
        if (CPLSection* pKinetic = m_oClickInfo[PLConstants::KINETICINFO_SECTION_KEY]) {
            m_sKineticInfo.iFrequency = 33;
            if (pKinetic->isKeyPresent(QStringLiteral("Frame Frequency")))
                m_sKineticInfo.iFrequency = (*pKinetic)[QStringLiteral("Frame Frequency")].toInt();
        } else if (CPLSection* pLumin = luminSection()) {
            bool ok = false;
            const double dExposure = (*pLumin)[PLConstants::strClickInfoKeys[20]].toDouble(&ok);
            m_sKineticInfo.iFrequency = ok ? static_cast<int>(dExposure * 1000.0) : 33;
        }
    }
    return m_sKineticInfo.iFrequency;
}

// An overlay dataset ends one position earlier, because its last frame is a photograph: with 10
// frames the last luminescent one has index 8.
bool CHXSDataset::isEndOfKineticStream()
{
    int nLast = (m_bKinetic ? m_sKineticInfo.nFrames : 0) - 1;
    if (isKineticOverlayDataset())
        --nLast;
    return m_sKineticInfo.iCurrentFrame >= nLast;
}

bool CHXSDataset::isKineticPreviewInProgress(bool bCheckTimer)
{
    if (!m_bKinetic)
        return false;
    return hxdataset::isPreviewButtonOn(this, bCheckTimer);
}

// The pointer must become null, as this is what makes updateAccumulatedImage create a new sum and
// restart dAccumTotal.
void CHXSDataset::resetAccumulatedData()
{
    delete m_pAccumulatedImage;
    m_pAccumulatedImage = nullptr;
    m_nFramesAccumulated = 0;
}

// Sums the luminescent frames of the span into pSum and puts the sum less the backgrounds into
// pCorrected. The return value is the number of frames summed. It is 0 as well when the user
// closes the dialog; both images then hold the uncorrected partial sum. bAllCorrections subtracts
// each available background whatever the correction settings are.
int CHXSDataset::generateAccumulatedImage(CILImage* pSum, CILImage* pCorrected, bool bAllCorrections)
{
    if (!pSum || !pCorrected)
        return 0;
    CILImage* pLumin = getCoreImage(HXS_IMAGE_LUMINESCENT);
    auto pDialog = std::make_unique<CHXSProgressBar>(hxdataset::imageWindowOf(this), nullptr, true);
    pDialog->setWindowTitle(QStringLiteral("Calculating Accumulated data..."));
    pDialog->show();

    // The loaded luminescent image sets the size of the sum; frames of another size are skipped.
    const long w = pLumin ? pLumin->getWidth() : 0;
    const long h = pLumin ? pLumin->getHeight() : 0;
    // Double pixels let many frames be added without overflowing an integer pixel type.
    pSum->InitWithType(HXS_DT_DOUBLE, w, h);
    pSum->setConstData(0.0);
    if (pLumin)
        pSum->setBinningFactor(pLumin->binningFactor());

    const int nSpan = m_bKinetic ? m_sKineticInfo.nFrames : 0;
    const bool bOverlay = isKineticOverlayDataset();
    int n = 0;
    CILImage oFrame;
    for (int i = 0; i < nSpan; ++i) {
        if (bOverlay && (i % 2) != 0)
            continue;
        // Lets the dialog react; closing it is how the user cancels. Other events can be handled
        // here as well, in the middle of the sum.
        hxtoolkit::processEvents();
        if (!pDialog->isVisible()) {
            *pCorrected = *pSum;
            return 0;
        }
        // A frame that cannot be read leaves nothing behind to be summed in its place.
        oFrame = CILImage();
        getKineticFrame(&oFrame, HXS_IMAGE_LUMINESCENT, m_sKineticInfo.iSpanFirst + i, false);
        // Only frames that are summed count: the backgrounds below are subtracted once per frame
        // in the sum.
        if (oFrame.getWidth() == w && oFrame.getHeight() == h) {
            CILImage oDouble(oFrame);
            oDouble.ChangeType(HXS_DT_DOUBLE);
            *pSum += oDouble;
            ++n;
        }
        pDialog->setProgress(i * 100 / nSpan);
    }
    *pCorrected = *pSum;

    const SCorrections* pCorr = m_oToolInfo.getCorrection();
    // The read bias level recorded for the luminescent image. With 0, or no such entry, the
    // backgrounds are subtracted without an offset.
    const double dLevel = recordValue(&m_oClickInfo, kLumin, PLConstants::READ_BIAS_LEVEL_KEY).toDouble();
    CILImage* pReadBias = getCoreImage(HXS_IMAGE_READBIAS);
    // Subtracts (image / divisor + offset) * n, since each summed frame contains the background
    // once. A pixel of 1000 with divisor 10, offset 2 and 5 frames takes off (100 + 2) * 5 = 510.
    // The work is done on a copy, so the dataset's background image keeps its values.
    auto subtract = [&](CILImage* pImage, double dDivisor, double dOffset) {
        if (!pImage || !pImage->hasData() || n == 0)
            return;
        CILImage oTerm(*pImage);
        oTerm.ChangeType(HXS_DT_DOUBLE);
        // A background at another binning is resampled to the frames as the background subtraction
        // does: summed into coarser pixels, interpolated into finer ones.
        if (oTerm.getWidth() != w || oTerm.getHeight() != h) {
            const int nResampled = oTerm.getWidth() > w ? oTerm.downSample(int(w), int(h), IL_RESAMPLE_SUM)
                                                        : oTerm.upSample(int(w), int(h), IL_RESAMPLE_BILINEAR);
            // A background that cannot be brought to the frame size is left out and logged; the
            // remaining corrections still apply.
            if (nResampled != 0 || oTerm.getWidth() != w || oTerm.getHeight() != h) {
                postLogEntry(QStringLiteral("The background image does not match the size of the kinetic frames of %1; "
                                            "it was not subtracted.")
                                 .arg(getClickNumber()),
                             kLogError);
                return;
            }
        }
        if (dDivisor != 1.0)
            oTerm /= dDivisor;
        oTerm += dOffset;
        oTerm *= static_cast<double>(n);
        *pCorrected -= oTerm;
    };
    // Read bias.
    CILImage* pBiasOnly = getCoreImage(HXS_IMAGE_READBIASONLY);
    if ((bAllCorrections || pCorr->bBackground) && pBiasOnly) {
        int nMultiplier = recordValue(&m_oClickInfo, imageSection(HXS_IMAGE_READBIASONLY),
                                      PLConstants::strClickInfoKeys[11]).toInt(); // "Data Multiplier"
        // toInt gives 0 for a missing or unreadable entry too, so this also keeps the division
        // away from 0.
        if (nMultiplier == 0)
            nMultiplier = 10;
        double dOffset = 0.0;
        if (dLevel != 0.0) {
            float fMeasured = 0.0f;
            if (pReadBias)
                measureReadBias(m_oClickInfo, pReadBias, &fMeasured);
            // Shifts the background to the bias level of the frames: level 100 and a measured 98
            // give +2. A measured 0 counts as no measurement and gives no shift.
            dOffset = fMeasured == 0.0f ? 0.0 : dLevel - fMeasured;
        }
        subtract(pBiasOnly, nMultiplier, dOffset);
    }
    // Fluorescent background.
    CILImage* pFLBkg = getCoreImage(HXS_IMAGE_FL_BACKGROUND);
    if ((bAllCorrections || (pCorr->nFLBkgState & 0xF) == 1) && pFLBkg) {
        double dOffset = 0.0;
        if (dLevel != 0.0) {
            double dMeasured = 0.0;
            // The click record comes first, then the analysed record, and only when neither has
            // the key is the bias measured from the image. A recorded 0 also ends the search and
            // leads to no offset.
            if (recordHasKey(&m_oClickInfo, kFluoBkgSection, PLConstants::READ_BIAS_LEVEL_KEY))
                dMeasured = recordValue(&m_oClickInfo, kFluoBkgSection, PLConstants::READ_BIAS_LEVEL_KEY).toDouble();
            else if (recordHasKey(&m_oAnalyzedClickInfo, kFluoBkgSection, PLConstants::READ_BIAS_LEVEL_KEY))
                dMeasured = recordValue(&m_oAnalyzedClickInfo, kFluoBkgSection, PLConstants::READ_BIAS_LEVEL_KEY).toDouble();
            else if (pReadBias) {
                float fMeasured = 0.0f;
                measureReadBias(m_oClickInfo, pReadBias, &fMeasured);
                dMeasured = fMeasured;
            }
            dOffset = dMeasured == 0.0 ? 0.0 : dLevel - dMeasured;
        }
        subtract(pFLBkg, 1.0, dOffset);
    }
    // Adaptive fluorescent background.
    if ((bAllCorrections || pCorr->bAdaptiveFLBkg) && m_pAdaptiveFLBkgImage)
        subtract(m_pAdaptiveFLBkgImage, 1.0, 0.0);
    pDialog->close();
    return n;
}

// Fills both pairs of sAccumRange from a run over the whole span with all corrections. If the sum
// has a minimum of 500 over 50 frames, 10 per frame is stored. A cancelled run returns early and
// leaves the ranges and the stale flag as they were.
void CHXSDataset::calculateAccumColorSettings()
{
    CILImage oSum, oCorrected;
    const int n = generateAccumulatedImage(&oSum, &oCorrected, true);
    if (n == 0)
        return;
    // Each pair holds (display maximum of the sum, minimum per frame): the bottom of the
    // automatic range grows frame by frame towards the sum's minimum, the top stays at the
    // sum's maximum.
    const double dCeiling = std::max(65000.0, static_cast<double>(oSum.getMax()));
    double dMin = 0.0, dMax = 0.0;
    if (HX_LuminImageMinMax(&oSum, &dMin, &dMax, PLConstants::strIntensityCalibrationValues[0], 1.0, dCeiling, 512)
        == HXS_NO_PROBLEM)
        m_sKineticInfo.sAccumRange[0] = qMakePair(dMax, dMin / n);
    if (HX_LuminImageMinMax(&oCorrected, &dMin, &dMax, PLConstants::strIntensityCalibrationValues[0], 1.0,
                            std::max(65000.0, static_cast<double>(oCorrected.getMax())), 512)
        == HXS_NO_PROBLEM)
        m_sKineticInfo.sAccumRange[1] = qMakePair(dMax, dMin / n);
    m_sKineticInfo.bAccumColorsStale = false;
}

// On entry the working image must hold a single corrected frame; on return it holds the sum.
// bAddFrame is false when the same frame is shown again, and the sum then stays as it is unless it
// is still empty.
void CHXSDataset::updateAccumulatedImage(bool bAddFrame)
{
    CILImage* W = getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    if (!W || !W->hasData())
        return;
    const SCorrections* pCorr = m_oToolInfo.getCorrection();
    SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
    // A new sum of W's size.
    if (!m_pAccumulatedImage) {
        m_pAccumulatedImage = new CILImage;
        m_pAccumulatedImage->InitWithType(HXS_DT_DOUBLE, W->getWidth(), W->getHeight());
        m_pAccumulatedImage->setConstData(0.0);
        m_pAccumulatedImage->setBinningFactor(W->binningFactor());
        if (W->getPalette())
            m_pAccumulatedImage->setPalette(*W->getPalette());
        m_nFramesAccumulated = 0;
        m_sKineticInfo.dAccumTotal = 0.0;
    }
    // The palette.
    CILPalette oPalette = *m_pAccumulatedImage->getPalette();
    // Only the look is taken from the working image: direction, log scale and colour table. The
    // range is set further down from the sum.
    if (const CILPalette* pW = W->getPalette()) {
        oPalette.setReversed(pW->reversed());
        oPalette.setLogScale(pW->logScale());
        oPalette.setColorTableType(pW->colorTableType(), pW->getColorTableLow(), pW->getColorTableHigh());
    }
    // A new binning rebins the sum.
    if (static_cast<int>(m_pAccumulatedImage->binningFactor()) != static_cast<int>(W->binningFactor())) {
        CILImage oRebinned;
        if (m_pAccumulatedImage->changeBinning(static_cast<int>(W->binningFactor()), oRebinned) == 0)
            *m_pAccumulatedImage = oRebinned;
    }
    W->ChangeType(HXS_DT_DOUBLE);
    // Add the frame.
    if (m_nFramesAccumulated == 0 || bAddFrame) {
        // The bottom of the automatic range grows with the sum: at 10 per frame it stands at 30
        // after three frames.
        m_sKineticInfo.dAccumTotal += m_sKineticInfo.sAccumRange[frameBackgroundPair(pCorr)].second;
        if (m_pAccumulatedImage->getWidth() == W->getWidth() && m_pAccumulatedImage->getHeight() == W->getHeight())
            *m_pAccumulatedImage += *W;
        ++m_nFramesAccumulated;
    }
    // While one frame is summed, the sum is that frame in counts.
    if (m_nFramesAccumulated == 1 && !bAddFrame)
        getCalibratedLuminImage(HXS_UNIT_COUNTS, m_pAccumulatedImage, QStringLiteral("Load Images"));
    // The working image shows the sum.
    *W = *m_pAccumulatedImage;
    // The range.
    if (pAdjust->bAutoScale) {
        // The palette is set first and the scale limits are then read back from it, so the tools
        // show the limits the palette really uses.
        oPalette.SetImageMinMax(m_sKineticInfo.dAccumTotal, m_sKineticInfo.sAccumRange[pCorr->bBackground ? 1 : 0].first);
        pAdjust->dDataMax = m_pAccumulatedImage->getNonZeroMax();
        pAdjust->dDataMin = m_pAccumulatedImage->getNonZeroMin();
        pAdjust->dScaleMin = oPalette.getDisplayMin();
        pAdjust->dScaleMax = oPalette.getDisplayMax();
    } else if (pAdjust->bFullScale) {
        oPalette.SetImageMinMax(m_pAccumulatedImage->Min(), m_pAccumulatedImage->Max());
        pAdjust->dDataMin = pAdjust->dScaleMin = m_pAccumulatedImage->Min();
        pAdjust->dDataMax = pAdjust->dScaleMax = m_pAccumulatedImage->Max();
    } else {
        // With manual scaling the user's limits go into the palette unchanged; only the data range
        // follows the sum.
        pAdjust->dDataMax = m_pAccumulatedImage->Max();
        pAdjust->dDataMin = m_pAccumulatedImage->Min();
        oPalette.SetImageMinMax(pAdjust->dScaleMin, pAdjust->dScaleMax);
    }
    // The adjust palette follows when this dataset's luminescent image is the one shown.
    if ((m_eActiveImage == HXS_IMAGE_LUMINESCENT || m_eActiveImage == HXS_IMAGE_OVERLAY
         || m_eActiveImage == HXS_IMAGE_WORKING_LUMINESCENT)
        && isActiveWindowOfThisDataset())
        emit updateImgAdjustTools(pAdjust);
    // Both images take the palette of the new range.
    m_pAccumulatedImage->setPalette(oPalette);
    W->setPalette(oPalette);
}

// Measures the ROIs again on the frame shown. A call is dropped, not queued, while this dataset is
// measuring or any dataset is refreshing.
void CHXSDataset::onRefreshCurrentFrameMeasurements()
{
    if (m_bKineticMeasInProcess || g_bRefreshInProgress)
        return;
    // The flag, the close lock and the working step are all undone at the end. A return added in
    // between would refuse later refreshes and keep the application from closing.
    g_bRefreshInProgress = true;
    CHXUtilityFns::setCanClose(false);
    const quint64 nStep = hxtoolkit::beginWorkingStep(QStringLiteral("the kinetic ROI measurement"));
    QStringList lstNames, lstGroup, lstMirrors;
    // The list holds background ROIs first, then measurement ROIs without grids, then mirror ROIs.
    m_pROIManager->getAllBkgROINames(&lstGroup);
    lstNames += lstGroup;
    m_pROIManager->getAllMeasurementROINamesExceptGridROI(&lstGroup);
    lstNames += lstGroup;
    m_pROIManager->getAllMirrorROINames(&lstMirrors);
    lstNames += lstMirrors;
    MeasureKineticROIAndMakeMeasRecords(lstNames, HXS_MEASURE_REFRESH_FRAME, QString(), nullptr,
                                        HXS_UPDATE_CLICK_ALWAYS);
    hxtoolkit::endWorkingStep(nStep);
    CHXUtilityFns::setCanClose(true);
    g_bRefreshInProgress = false;
}
