// Labels and kinds across the ROIs: subject ROIs labelled with scanned chip IDs, label visibility,
// the arrow keys of the sequence thumbnails and the move limit they share with the image view,
// re-colouring, and images masked by ROIs.
#include "hxcore/roi/ROIManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIRaster_p.h"
#include "hxcore/roi/ROIViewAccess_p.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <algorithm>
#include <type_traits>
#include <vector>

using namespace hxroi;

// ---- Scanned chip IDs ------------------------------------------------------------------------------

void CROIManager::labelSubjectROIsWithImportedScannedChipIDs(std::list<std::string>& lstIDs)
{
    // An empty list ends here, before any sequence update or signal. Otherwise both calls at the
    // end run, even if no ROI took an ID.
    if (lstIDs.empty())
        return;
    auto itID = lstIDs.cbegin();
    // IDs are handed out in list order, and an ROI that is skipped uses none up. With IDs A and B
    // and three subject ROIs of which the second already has a scanned ID, the first gets A and
    // the third gets B. Surplus IDs are left unused, surplus subjects unlabelled.
    for (CROIBase* pROI : qAsConst(m_oROIObjectList)) {
        if (itID == lstIDs.cend())
            break;
        if (!pROI || !isSubjectCode(pROI->getObjectType()))
            continue;
        CROISubject* pSub = pROI->getSubjectROI();
        if (pSub->isAlreadyAssignedScannedID())
            continue;
        const QString strID = QString::fromLocal8Bit(itID->c_str());
        pSub->setScannedChipSubjectID(strID);
        // The text is read back from the subject, so the scanned ID must be set before this line.
        // An ROI without a label object still keeps its ID.
        if (pROI->getLabel())
            pROI->getLabel()->setLabelText(pSub->getLabel().toLatin1().constData());
        emit signalScannedIdUsed(strID);
        ++itID;
    }
    updateROIsInSequence();
    signalROIModifiedEvent(true, true);
}

// ---- Label visibility --------------------------------------------------------------------------------

bool CROIManager::getROITagsVisible()
{
    // With no ROIs there is no label to ask, so the last stored value is the answer. Otherwise the
    // stored value is overwritten from the labels, which means that this getter changes state: one
    // visible label among many is enough for true.
    if (m_oROIObjectList.isEmpty())
        return m_bROITagsVisible;
    m_bROITagsVisible = std::any_of(m_oROIObjectList.cbegin(), m_oROIObjectList.cend(), [](CROIBase* p) {
        return p && p->getLabel() && p->getLabel()->getIsVisible();
    });
    return m_bROITagsVisible;
}

void CROIManager::setROITagsVisible(bool bVisible)
{
    // The flag is stored as well as passed on to the labels, because getROITagsVisible falls back
    // on it when the list is empty.
    m_bROITagsVisible = bVisible;
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p && p->getLabel())
            p->getLabel()->setIsVisible(bVisible);
}

bool CROIManager::getSelectedROITagsVisible() const
{
    return m_pSelectedROI && m_pSelectedROI->getLabel() && m_pSelectedROI->getLabel()->getIsVisible();
}

void CROIManager::setSelectedROITagsVisible(bool bVisible)
{
    if (m_pSelectedROI && m_pSelectedROI->getLabel())
        m_pSelectedROI->getLabel()->setIsVisible(bVisible);
}

// Related ROIs are those in the datasets of the sequence that share both label text and shape text
// with the selected ROI. Without a selected ROI or a sequence nothing changes.
void CROIManager::setRelatedROITagsVisible(bool bVisible)
{
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    if (!m_pSelectedROI || !pSequence)
        return;
    const QString strLabel = m_pSelectedROI->getLabel() ? m_pSelectedROI->getLabel()->getLabelText() : QString();
    const QString strShape = shapeText(m_pSelectedROI->getObjectType());
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        if (!pOther || !pOther->roiManager())
            continue;
        QList<CROIBase*> lstFound;
        pOther->roiManager()->getROIsByLabelName(QStringList{strLabel}, lstFound);
        // Label text alone is not enough: an ROI of another shape with the same text keeps its
        // visibility.
        for (CROIBase* p : qAsConst(lstFound))
            if (shapeText(p->getObjectType()) == strShape && p->getLabel())
                p->getLabel()->setIsVisible(bVisible);
    }
}

// ---- Moves by keys and their limit ------------------------------------------------------------------

namespace {

// Shortens the step so that the ROI's corner box stays within left, right, top and bottom (y up).
void constrainStep(CROIBase* pROI, double* pdX, double* pdY, double dLeft, double dRight, double dTop, double dBottom)
{
    // Corners come as x, y pairs. The extremes are taken over all four because in a rotated ROI
    // any corner can be the outermost one.
    double c[8];
    pROI->getRectCoords(c);
    const double minX = std::min({c[0], c[2], c[4], c[6]}), maxX = std::max({c[0], c[2], c[4], c[6]});
    const double minY = std::min({c[1], c[3], c[5], c[7]}), maxY = std::max({c[1], c[3], c[5], c[7]});
    // A contour is never moved part of the way: a step that would reach the limit becomes 0. Other
    // kinds go right up to it. With maxX 95, dRight 100 and a step of 10, a rectangle moves 5 and
    // a contour stays.
    const bool bContour = (pROI->getObjectType() & 0xF) == 15;
    if (pdX) {
        // The bound at 0 matters for an ROI that already sticks out: with maxX 103 and dRight 100
        // the difference is -3, and the step becomes 0 instead of pushing the ROI back. Steps in
        // the other direction are tested against the opposite edge, so it can still be moved
        // inwards.
        if (*pdX > 0.0 && maxX + *pdX >= dRight)
            *pdX = bContour ? 0.0 : std::max(0.0, dRight - maxX);
        else if (*pdX <= 0.0 && minX + *pdX <= dLeft)
            *pdX = bContour ? 0.0 : std::min(0.0, dLeft - minX);
    }
    if (pdY) {
        if (*pdY > 0.0 && maxY + *pdY >= dTop)
            *pdY = bContour ? 0.0 : std::max(0.0, dTop - maxY);
        else if (*pdY <= 0.0 && minY + *pdY <= dBottom)
            *pdY = bContour ? 0.0 : std::min(0.0, dBottom - minY);
    }
}

} // namespace

// Limits the step to the visible part of the image view. True means that the limit was applied,
// not that the step was shortened; on false the step is unchanged.
bool CROIManager::constrainROIMove(CROIBase* pROI, double* pdX, double* pdY)
{
    if (!pROI)
        return false;
    const QVector<double> ratio = viewRatio(m_pImageView);
    const double rx = ratio.value(0, 1.0), ry = ratio.value(1, 1.0);
    if (rx == 0.0 || ry == 0.0)
        return false;
    // ROI coordinates are multiplied by the ratio when drawn, so the visible range is divided by
    // it to compare like with like: an x2 of 200 at ratio 0.5 gives a right limit of 400. A ratio
    // of 0 has been turned away above.
    const HXSCORD zoom = zoomCoords(m_pImageView);
    constrainStep(pROI, pdX, pdY, zoom.x1 / rx, zoom.x2 / rx, zoom.y1 / ry, zoom.y2 / ry);
    return true;
}

// For callers that bring their own bounds: these are compared with the corners as they are,
// without a ratio. The first rectangle is ignored.
bool CROIManager::constrainROIMove(CROIBase* pROI, double* pdX, double* pdY, HXSCORD, HXSCORD sBounds)
{
    if (!pROI)
        return false;
    constrainStep(pROI, pdX, pdY, sBounds.x1, sBounds.x2, sBounds.y1, sBounds.y2);
    return true;
}

bool CROIManager::roiKeyPressOnSeqView(QString strKey, HXSCORD sUnused, HXSCORD sBounds)
{
    QList<CROIBase*> lstSelected;
    getSelectedROIs(&lstSelected);
    // Nothing selected counts as handled. False is returned for a locked position or a missing
    // sequence, and it ends the loop, so ROIs handled earlier in it stay moved.
    if (lstSelected.isEmpty())
        return true;
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    for (CROIBase* pROI : qAsConst(lstSelected)) {
        // The lock of the ROI itself decides when the manager has no current ROI.
        bool bPos = false, bSize = false;
        (m_pSelectedROI ? m_pSelectedROI : pROI)->getIsLocked(bPos, bSize);
        if (bPos || !pSequence)
            return false;
        // Set anew for each selected ROI, since the limit below writes into dx and dy. Within one
        // ROI the values run through all datasets, so a step shortened in one is passed on
        // shortened to the next. Any key text other than Left, Right and Up means down.
        double dx = 0.0, dy = 0.0;
        if (strKey == QLatin1String("Left"))
            dx = -2.0;
        else if (strKey == QLatin1String("Right"))
            dx = 2.0;
        else if (strKey == QLatin1String("Up"))
            dy = 2.0;
        else
            dy = -2.0;
        const QString strName = pROI->getROIName();
        for (CHXSDataset* pOther : pSequence->getDatasets()) {
            if (!pOther || !pOther->roiManager())
                continue;
            CROIManager* pManager = pOther->roiManager();
            CROIBase* pSame = nullptr;
            // The counterpart in the other dataset is found by name; a dataset without that name
            // is passed over.
            pManager->getROI(strName, pSame);
            if (!pSame)
                continue;
            pManager->constrainROIMove(pSame, &dx, &dy, sUnused, sBounds);
            pSame->moveObject(dx, dy);
            // The moved ROI may be the current ROI of this manager, so the current one is selected
            // again after the deselection.
            pSame->setIsSelected(false);
            if (m_pSelectedROI)
                m_pSelectedROI->setIsSelected(true);
            m_bROIModified = true;
            emit signalInformROIMoved(strName);
        }
    }
    return true;
}

// ---- Colours ------------------------------------------------------------------------------------------

void CROIManager::updateROILineColor()
{
    QColor oColor;
    CHXPreference::getPreferredROILineColor(m_pDataset && m_pDataset->isFluorescentDataset(), oColor);
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        if (!p)
            continue;
        // QColor components run from 0 to 255, ROI colours from 0 to 1: 51 becomes 0.2. Colours
        // set on single ROIs are replaced too.
        p->setColor(oColor.red() / 255.0, oColor.green() / 255.0, oColor.blue() / 255.0);
        emit signalUpdateROIPropertiesWnd(p, m_pDataset);
    }
}

// ---- Masked images -------------------------------------------------------------------------------------

template <typename T>
void CROIManager::setROIMaskImage_Core_tmpl(CROIBase* pROI, T* pMask, int nWidth, int nHeight)
{
    // Pixels outside the ROI keep their value, so calls for several ROIs on one mask add up to
    // their union. The caller clears the mask first if it wants this ROI alone.
    if (!pROI || !pMask || nWidth <= 0 || nHeight <= 0)
        return;
    if constexpr (std::is_same<T, unsigned char>::value) {
        // The rasteriser only sets the region's bytes to 1: a byte mask takes it in place, without
        // a whole-image buffer and scan per ROI.
        rasterizeInto(pROI, nWidth, nHeight, pMask);
        return;
    }
    // Both factors are widened before multiplying, as the product can exceed an int: 50000 by
    // 50000 is 2.5 billion.
    std::vector<unsigned char> bytes(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 0);
    rasterizeInto(pROI, nWidth, nHeight, bytes.data());
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i])
            pMask[i] = static_cast<T>(1);
}

// The template body is in this source file, so other sources can link just the pixel types
// instantiated here. A new type needs its own line.
template void CROIManager::setROIMaskImage_Core_tmpl<uint8_t>(CROIBase*, uint8_t*, int, int);
template void CROIManager::setROIMaskImage_Core_tmpl<uint16_t>(CROIBase*, uint16_t*, int, int);
template void CROIManager::setROIMaskImage_Core_tmpl<int64_t>(CROIBase*, int64_t*, int, int);
template void CROIManager::setROIMaskImage_Core_tmpl<float>(CROIBase*, float*, int, int);
template void CROIManager::setROIMaskImage_Core_tmpl<double>(CROIBase*, double*, int, int);

void CROIManager::createROIMaskedImage(QString strName, CILImage* pImage)
{
    if (!pImage || !pImage->hasData() || !m_pDataset)
        return;
    const long w = pImage->getWidth(), h = pImage->getHeight();
    // The copies belong to this function and are deleted once the mask bytes are filled. No return
    // may be added between here and that deletion.
    QList<CROIBase*> lstCopies;
    if (m_pDataset->IsKineticData())
        getCurrentFrameROIObjectListCopyInImageCoords(&lstCopies);
    else
        getROIObjectListCopyInImageCoords(&lstCopies);
    std::vector<unsigned char> bytes(static_cast<size_t>(w * h), 0);
    bool bFound = false;
    // This exact text is reserved for the union of the measurement ROIs. Any other name is
    // compared without regard to case, takes the first match and may be of any kind.
    if (strName == QLatin1String("All ROIs")) {
        for (CROIBase* p : qAsConst(lstCopies)) {
            if (isMeasurementCode(p->getObjectType())) {
                rasterizeInto(p, w, h, bytes.data());
                bFound = true;
            }
        }
    } else {
        for (CROIBase* p : qAsConst(lstCopies)) {
            if (p->getROIName().toLower() == strName.toLower()) {
                rasterizeInto(p, w, h, bytes.data());
                bFound = true;
                break;
            }
        }
    }
    qDeleteAll(lstCopies);
    // Without such an ROI (or any measurement ROI) the image stays; an ROI that covers no pixel
    // leaves nothing of it.
    if (!bFound)
        return;
    // The mask gets the data type of the image. Its pixels are 1 inside and 0 outside, so the
    // product keeps a value of 1200 inside an ROI and turns it to 0 elsewhere.
    CILImage oMask;
    if (!oMask.InitWithType(pImage->getDataType(), w, h))
        return;
    switch (pImage->getDataType()) {
    case HXS_DT_UINT8: std::copy(bytes.cbegin(), bytes.cend(), static_cast<uint8_t*>(oMask.get_data())); break;
    case HXS_DT_UINT16: std::copy(bytes.cbegin(), bytes.cend(), static_cast<uint16_t*>(oMask.get_data())); break;
    case HXS_DT_INT64: std::copy(bytes.cbegin(), bytes.cend(), static_cast<int64_t*>(oMask.get_data())); break;
    case HXS_DT_FLOAT: std::copy(bytes.cbegin(), bytes.cend(), static_cast<float*>(oMask.get_data())); break;
    case HXS_DT_DOUBLE: std::copy(bytes.cbegin(), bytes.cend(), static_cast<double*>(oMask.get_data())); break;
    // Any other pixel type leaves before the multiplication, with the image unchanged.
    default: return;
    }
    // The pixels were written straight into the buffer, so the statistics are renewed before the
    // mask is used.
    oMask.RefreshImageStats();
    *pImage *= oMask;
}
