// Keeping related ROIs in step (the same-named ROIs of a sequence, the frames of a kinetic ROI),
// announcing modifications, marking measurements stale, removing ROIs with their counterparts and
// the associations that name them, and renumbering the measurement ROIs from left to right.
#include "hxcore/roi/ROIManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/roi/ROIViewAccess_p.h"
#include "hxcore/roi/ROIWindowAccess_p.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <memory>

using namespace hxroi;

namespace {

// Copies the geometry, angle, colour and line width of \a pSource into the counterpart \a pTarget,
// respecting the counterpart's locks.
void passChangeTo(CROIBase* pSource, CROIBase* pTarget)
{
    double cx = 0.0, cy = 0.0, w = 0.0, h = 0.0, lx = 0.0, ly = 0.0, sx = 0.0, sy = 0.0;
    pSource->getCenterPos(cx, cy);
    pSource->getSize(w, h);
    pSource->getROILabelPos(lx, ly);
    pSource->getStartPoints(sx, sy);
    Coord2d* pPoints = nullptr;
    long lCount = 0;
    pSource->getEdgeCoords(&pPoints, lCount);
    // The caller owns the array that getEdgeCoords hands out, so the unique_ptr frees it when the
    // function returns.
    std::unique_ptr<Coord2d[]> points(pPoints);
    double r = 0.0, g = 0.0, b = 0.0;
    pSource->getColor(r, g, b);

    bool bPos = false, bSize = false;
    // The locks read here are the counterpart's, not the source's. With position locked and size
    // free, for instance, the start points, edge points and centre stay as they were, while the
    // size and the label position still follow the source. The label stays put only when both
    // locks are set.
    pTarget->getIsLocked(bPos, bSize);
    if (!bPos) {
        pTarget->setStartPoints(sx, sy);
        pTarget->setEdgeCoords(points.get(), lCount);
        pTarget->setCenterPos(cx, cy);
    }
    if (!bSize)
        pTarget->setSize(w, h);
    if (!(bPos && bSize))
        pTarget->setROILabelPos(lx, ly);
    pTarget->setRotationAngle(-pSource->getRotationAngle());
    // Colour and line width are outside the locks and are copied even to a counterpart that is
    // locked in both position and size.
    pTarget->setColor(r, g, b);
    pTarget->setLineWidth(pSource->getLineWidth());
}

// Passes the change of pROI to the ROI of the same name and shape in every other click of the
// sequence of pDataset; the whole table's measurements or only the counterpart's become dirty.
void passChangeAcrossSequence(CHXSDataset* pDataset, CROIBase* pROI, bool bInvalidateAllMeasurements)
{
    // A null dataset, or one that belongs to no sequence, has no counterparts to update.
    CHXSSequenceDataset* pSequence = pDataset ? pDataset->getSequenceDataset() : nullptr;
    if (!pSequence)
        return;
    const QString strShape = shapeText(pROI->getObjectType());
    const QString strName = pROI->getROIName();
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        if (!pOther || pOther == pDataset || !pOther->roiManager())
            continue;
        CROIManager* pManager = pOther->roiManager();
        QList<CROIBase*> lstFound;
        pManager->getROIs(QStringList{strName}, lstFound);
        // Only the first ROI found under the name is considered. If its shape text differs from
        // the source's, this click is skipped, so a rectangle never takes over the geometry of a
        // same-named contour.
        if (lstFound.isEmpty() || shapeText(lstFound.first()->getObjectType()) != strShape)
            continue;
        CROIBase* pCounterpart = lstFound.first();
        passChangeTo(pROI, pCounterpart);
        pManager->refreshImageView(pOther);
        // The cast names the pointer overload of setMeasurementInvalid, where null stands for the
        // whole ROI list of that manager.
        if (bInvalidateAllMeasurements)
            pManager->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
        else
            pManager->setMeasurementInvalid(pCounterpart);
        // The association step takes a list, so the counterpart is wrapped in a list of one and
        // the other ROIs of that click are not passed along.
        QList<CROIBase*> lstOne{pCounterpart};
        pManager->doSubjectROIAssociation(&lstOne);
        pOther->setModified(true);
    }
}

} // namespace

// ---- Sequence counterparts ----------------------------------------------------------------------

void CROIManager::updateROIsInSequence()
{
    // m_bROIModified must still be set here. signalROIModifiedEvent clears it, so a caller that
    // raises the event first would find nothing passed on to the sequence.
    if (m_pSelectedROI && m_bApplyToSequence && m_bROIModified)
        passChangeAcrossSequence(m_pDataset, m_pSelectedROI, true);
}

// Works like updateROIsInSequence for an ROI given by the caller, but marks only the changed
// counterpart stale in each click instead of that click's whole table.
void CROIManager::updateROIInSequence(CROIBase* pROI)
{
    if (pROI && m_bApplyToSequence && m_bROIModified)
        passChangeAcrossSequence(m_pDataset, pROI, false);
}

// ---- Modification ------------------------------------------------------------------------------

void CROIManager::signalROIModifiedEvent(bool bInvalidateMeasurement, bool bReassociate)
{
    // The flag makes this block run once per change: it is cleared at the end, so a second call
    // without a new change skips the association, the invalidation and the dataset's modified
    // mark. m_bROIsChanged stays set afterwards and drives the save button.
    if (m_bROIModified) {
        if (bReassociate && m_pSelectedROI) {
            QList<CROIBase*> lstOne{m_pSelectedROI};
            doSubjectROIAssociation(&lstOne);
        }
        if (m_pDataset)
            m_pDataset->setModified(true);
        if (bInvalidateMeasurement && m_pSelectedROI) {
            // Clearing the text and setting the dirty flag go together, as they do in
            // setMeasurementInvalid, so that no old value remains beside an ROI waiting to be
            // measured again.
            m_pSelectedROI->setMeasuredString(QString());
            m_pSelectedROI->setROIDirty(true);
            refreshView(m_pImageView);
        }
        m_bROIsChanged = true;
        m_bROIModified = false;
    }
    // In kinetic data the ROI shown and the entry stored for the current frame can be two objects.
    // The shown state is copied into that entry, also when m_bROIModified was not set, so that the
    // frame keeps the edit.
    if (m_pSelectedROI && m_pDataset && m_pDataset->IsKineticData()) {
        const auto it = m_oKineticROIObjectList.constFind(m_pSelectedROI->getROIName());
        if (it != m_oKineticROIObjectList.cend()) {
            CROIBase* pFrame = it->value(currentFrameKey(), nullptr);
            // The entry may be the shown object itself, in which case there is nothing to copy.
            // The qualified call runs the assignment of CROIBase whatever the concrete shape class
            // is.
            if (pFrame && pFrame != m_pSelectedROI)
                pFrame->CROIBase::operator=(*m_pSelectedROI);
        }
    }
    // These signals go out on each call, even when nothing was modified, so the windows also
    // follow a mere change of selection.
    emit signalUpdateROIPropertiesWnd(m_pSelectedROI, m_pDataset);
    emit signalSetEnableROISaveButton(m_bROIsChanged);
    emit signalUpdateUserROISaveButton();
}

// A given ROI is marked alone; null marks the ROIs of m_oROIObjectList. The loop does not visit
// the kinetic frame map, so an object held only there keeps its measured text.
void CROIManager::setMeasurementInvalid(CROIBase* pROI)
{
    if (pROI) {
        pROI->setROIDirty(true);
        pROI->setMeasuredString(QString());
        return;
    }
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        if (p) {
            p->setROIDirty(true);
            p->setMeasuredString(QString());
        }
    }
}

// Selects by type: an ROI is marked only if its type code has all the bits of lType, so passing
// more bits narrows the choice.
void CROIManager::setMeasurementInvalid(long lType)
{
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        if (p && hasAllBits(p->getObjectType(), lType)) {
            p->setROIDirty(true);
            p->setMeasuredString(QString());
        }
    }
}

// ---- Removal -----------------------------------------------------------------------------------

void CROIManager::resetSubAssociation(CROIBase* pROI)
{
    // Without an association the subject carries the ROI's own click number and NONE_STRING as its
    // ROI name. ID and label are emptied too, since they described the subject that is no longer
    // linked.
    if (!pROI)
        return;
    CROISubject* pSub = pROI->getSubjectROI();
    pSub->setClickNumber(pROI->getClickNumber());
    pSub->setROI(NONE_STRING);
    pSub->setID(QString());
    pSub->setLabel(QString());
}

void CROIManager::resetBkgAssociation(CROIBase* pROI)
{
    // The background counterpart of resetSubAssociation: own click number, NONE_STRING as name,
    // and an empty label on the ROI itself.
    if (!pROI)
        return;
    pROI->getBackgroundROI()->setClickNumber(pROI->getClickNumber());
    pROI->getBackgroundROI()->setROI(NONE_STRING);
    pROI->setAssociatedBkgLabel(QString());
}

// Clears the links of this manager's ROIs that name pROI, and returns true if at least one was
// reset so that the caller can redraw. pROI may belong to another dataset; only its type, click
// number and name are read. A measurement ROI is turned down at once.
bool CROIManager::removeSubROIAssociation(CROIBase* pROI)
{
    if (!pROI || isMeasurementCode(pROI->getObjectType()))
        return false;
    const QString strClick = pROI->getClickNumber().toLower();
    const QString strName = pROI->getROIName().toLower();
    const bool bSubject = isSubjectCode(pROI->getObjectType());
    bool bReset = false;
    for (CROIBase* pOther : qAsConst(m_oROIObjectList)) {
        if (!pOther || pOther == pROI)
            continue;
        // Subject ROIs are looked up in the subject links, the remaining types in the background
        // links. Click number and name must both match, because the same name can occur in several
        // clicks; case is ignored, so "BKG 1" matches "Bkg 1".
        if (bSubject) {
            CROISubject* pSub = pOther->getSubjectROI();
            if (pSub->getClickNumber().toLower() == strClick && pSub->getROI().toLower() == strName) {
                resetSubAssociation(pOther);
                bReset = true;
            }
        } else {
            CROIBackground* pBkg = pOther->getBackgroundROI();
            if (pBkg->getClickNumber().toLower() == strClick && pBkg->getROI().toLower() == strName) {
                resetBkgAssociation(pOther);
                bReset = true;
            }
        }
    }
    return bReset;
}

// Takes one ROI out of this manager without telling the windows; callers follow up with
// signalROIDeleteEvent, once per batch where they remove several. The selected label is dropped
// even when pROI is null.
void CROIManager::removeROI(CROIBase* pROI)
{
    m_pSelectedLabel = nullptr;
    if (!pROI)
        return;
    if (pROI == m_pSelectedROI)
        m_pSelectedROI = nullptr;
    // The links go first, while the name and click number of pROI can still be read. The other
    // loaded datasets are asked as well, since an association stores a click number and may
    // therefore point across datasets.
    removeSubROIAssociation(pROI);
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pOther : qAsConst(lstDatasets)) {
        if (!pOther || pOther == m_pDataset || !pOther->roiManager())
            continue;
        if (pOther->roiManager()->removeSubROIAssociation(pROI))
            refreshView(pOther->roiManager()->getImageView());
    }
    // An ROI that was not in the list is not released, so a foreign pointer passed in by mistake
    // stays with its owner.
    if (m_oROIObjectList.removeAll(pROI) > 0)
        releaseROI(pROI);
}

// With bWhole the ROI goes with all its frames; without it only the entry of the current frame is
// replaced. In the second case a name or frame that is not stored leaves everything unchanged.
void CROIManager::deleteROIFromKineticDataset(CROIBase* pROI, bool bWhole)
{
    if (!pROI)
        return;
    const QString strName = pROI->getROIName();
    auto it = m_oKineticROIObjectList.find(strName);
    if (!bWhole) {
        // Only the frame shown goes: its entry becomes a zero-size placeholder and the ROI
        // shown stays for the other frames.
        if (it == m_oKineticROIObjectList.end())
            return;
        const int nFrame = currentFrameKey();
        CROIBase* pFrame = it->value(nFrame, nullptr);
        if (!pFrame)
            return;
        CROIBase* pPlaceholder = copyObject(pFrame);
        if (!pPlaceholder)
            return;
        // The entry is kept at size 0 by 0 rather than erased.
        // getCurrentFrameROIObjectListCopyInImageCoords skips such an entry, but falls back to the
        // listed ROI when the frame has none, so erasing it would bring the ROI back on this
        // frame.
        pPlaceholder->setSize(0.0, 0.0);
        it->insert(nFrame, pPlaceholder);
        releaseROI(pFrame);
        return;
    }
    if (it != m_oKineticROIObjectList.end()) {
        // The frames are copied out before the erase, which invalidates the iterator, and the map
        // no longer holds them by the time they are released.
        const QMap<int, CROIBase*> frames = *it;
        m_oKineticROIObjectList.erase(it);
        for (CROIBase* pFrame : frames)
            releaseROI(pFrame);
    }
    removeROI(pROI);
}

// Removes the same-named ROIs from the other clicks. This manager's own ROI must still be in its
// list, because its shape decides whether a counterpart qualifies; takeOutROI therefore calls this
// before removeROI.
void CROIManager::deleteROIsInSequence(QStringList lstNames)
{
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    if (!pSequence || !m_bApplyToSequence)
        return;
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        if (!pOther || pOther == m_pDataset || !pOther->roiManager())
            continue;
        CROIManager* pManager = pOther->roiManager();
        QList<CROIBase*> lstFound;
        pManager->getROIs(lstNames, lstFound);
        for (CROIBase* pCounterpart : qAsConst(lstFound)) {
            CROIBase* pOwn = nullptr;
            getROI(pCounterpart->getROIName(), pOwn);
            const QString strOwnShape = pOwn ? shapeText(pOwn->getObjectType()) : QString();
            // An empty shape means that this manager has no ROI of that name. Such a counterpart
            // is kept, as is one of a different shape.
            if (strOwnShape.isEmpty() || shapeText(pCounterpart->getObjectType()) != strOwnShape)
                continue;
            pManager->removeROI(pCounterpart);
            pManager->signalROIDeleteEvent();
        }
        pManager->refreshImageView(pOther);
    }
}

// Closes a removal: it tells the windows, restores the view, rebuilds the export menu and finally
// flushes the removed ROIs. Pointers to those ROIs must not be used after it.
void CROIManager::signalROIDeleteEvent()
{
    QStringList lstNames;
    getAllROINames(&lstNames);
    m_bROIsChanged = !lstNames.isEmpty();
    const QString strClick = m_pDataset ? m_pDataset->getClickNumber() : QString();
    // Both arguments point to local variables, so a receiver has to read them during the emit and
    // must not keep the pointers.
    emit signalOnDeleteROI(&lstNames, &strClick);
    emit signalUpdateROIPropertiesWnd(m_pSelectedROI, m_pDataset);
    emit signalSetEnableROISaveButton(m_bROIsChanged);
    emit signalUpdateUserROISaveButton();
    if (m_pDataset)
        m_pDataset->setModified(true);
    // Once the last ROI is gone the zoomed-out view is reset, and clearing the flag keeps a later
    // deletion from resetting it again.
    if (lstNames.isEmpty() && m_bViewZoomedOut) {
        resetView(m_pImageView);
        m_bViewZoomedOut = false;
    }
    if (m_pDataset && m_pDataset->getSequenceDataset())
        rebuildSequenceExportMenu(m_pDataset->getSequenceDataset());
    // The windows have been told; the ROIs taken out can go now.
    flushRemovedROIs();
}

// Expects a non-null pROI and a dataset, which both callers check beforehand. Raising the delete
// event is left to them.
void CROIManager::takeOutROI(CROIBase* pROI)
{
    if (m_pDataset->IsKineticData()) {
        deleteROIFromKineticDataset(pROI, true);
        refreshView(m_pImageView);
    } else {
        deleteROIsInSequence(QStringList{pROI->getROIName()});
        removeROI(pROI);
    }
}

void CROIManager::removeROIObject()
{
    if (!m_pSelectedROI || !m_pDataset)
        return;
    m_pDataset->abortKineticROIMeasurementProcess();
    // The selection is tested again after the abort call, as the pointer checked above may have
    // changed in the meantime.
    if (!m_pSelectedROI)
        return;
    CROIBase* pROI = m_pSelectedROI;
    // The position is noted before the removal so that the neighbour can be selected afterwards.
    // Of three ROIs, removing position 1 selects the one that was at 2; removing position 2 finds
    // nothing there and falls back to the last.
    const int p = m_oROIObjectList.indexOf(pROI);
    takeOutROI(pROI);
    m_pSelectedROI = nullptr;
    if (m_pImageView && m_pDataset->IsKineticData())
        showHideAuto1CrossHair(m_pImageView, false);
    if (!m_oROIObjectList.isEmpty() && p >= 0)
        selectROI(m_oROIObjectList.value(p, m_oROIObjectList.last()), false);
    // The new selection is made before this call, so the properties window receives the neighbour
    // and not a null ROI.
    signalROIDeleteEvent();
}

// Removes either the ROI named by pstrName or, with bSelected, the selected ones. In the second
// case pstrName may be null; otherwise it serves as output and ends up holding the name of the
// last ROI removed.
void CROIManager::removeROIObject(QString* pstrName, bool bSelected)
{
    if (!m_pDataset || (!pstrName && !bSelected))
        return;
    // If the selected ROI is not in the list this is -1, and the test of p further down then
    // leaves the selection alone.
    const int p = m_oROIObjectList.indexOf(m_pSelectedROI);
    bool bCurrentGone = false;
    bool bRemoved = false;
    auto removeOne = [&](CROIBase* pROI) {
        // The selection is dropped before the ROI is taken out, so no step of the removal sees a
        // selected pointer to it.
        if (pROI == m_pSelectedROI) {
            m_pSelectedROI = nullptr;
            bCurrentGone = true;
        }
        takeOutROI(pROI);
        bRemoved = true;
    };
    if (!bSelected) {
        CROIBase* pROI = nullptr;
        getROI(*pstrName, pROI);
        if (!pROI)
            return;
        removeOne(pROI);
    } else {
        if (getSelectedROICount() == 0)
            return;
        QList<CROIBase*> lstSelected;
        getSelectedROIs(&lstSelected);
        for (CROIBase* pROI : qAsConst(lstSelected)) {
            if (!pROI->isSelected())
                continue;
            if (pstrName)
                *pstrName = pROI->getROIName();
            removeOne(pROI);
        }
        bCurrentGone = bRemoved;
    }
    if (!bRemoved)
        return;
    if (m_pImageView && m_pDataset->getToolInfo()->getRoiToolsControl()->nAutoROIMode == 2)
        showHideAuto1CrossHair(m_pImageView, false);
    if (bCurrentGone && p >= 0 && !m_oROIObjectList.isEmpty())
        selectROI(m_oROIObjectList.value(p, m_oROIObjectList.last()), false);
    signalROIDeleteEvent();
}

// Empties the other clicks first if changes apply to the sequence, then this one. clearAllLists
// raises the delete event for each manager it is called on, so none is needed here.
void CROIManager::removeAllROIObjects()
{
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    if (pSequence && m_bApplyToSequence) {
        for (CHXSDataset* pOther : pSequence->getDatasets()) {
            if (!pOther || pOther == m_pDataset || !pOther->roiManager())
                continue;
            pOther->roiManager()->clearAllLists();
            pOther->roiManager()->refreshImageView(pOther);
        }
    }
    if (m_pDataset)
        m_pDataset->abortKineticROIMeasurementProcess();
    if (m_pImageView && m_pDataset && m_pDataset->IsKineticData())
        showHideAuto1CrossHair(m_pImageView, false);
    clearAllLists();
}

void CROIManager::clearAllLists()
{
    // One object may be stored under several frames. Collecting the pointers in a set releases
    // each of them once.
    QSet<CROIBase*> setFrames;
    for (const QMap<int, CROIBase*>& frames : qAsConst(m_oKineticROIObjectList))
        for (CROIBase* p : frames)
            if (p)
                setFrames.insert(p);
    m_oKineticROIObjectList.clear();
    for (CROIBase* p : qAsConst(setFrames))
        releaseROI(p);
    clearROIObjectList();
    // Both selections are cleared before the event, which passes m_pSelectedROI on to the
    // properties window.
    m_pSelectedROI = nullptr;
    m_pSelectedLabel = nullptr;
    signalROIDeleteEvent();
}

// Puts a copy of pNew in the place of pOld, under the old name and object ID, and moves the
// selection along. pNew stays with the caller. A null result means that nothing was changed;
// otherwise pOld has been released and must not be used.
CROIBase* CROIManager::replaceROIObject(CROIBase* pOld, CROIBase* pNew)
{
    if (!pOld || !pNew)
        return nullptr;
    const int p = m_oROIObjectList.indexOf(pOld);
    if (p < 0)
        return nullptr;
    CROIBase* pCopy = copyObject(pNew);
    if (!pCopy)
        return nullptr;
    pCopy->setROIName(pOld->getROIName().toLatin1().constData());
    pCopy->setObjectID(pOld->getObjectID());
    m_oROIObjectList[p] = pCopy;
    if (m_pSelectedROI == pOld)
        m_pSelectedROI = pCopy;
    releaseROI(pOld);
    return pCopy;
}

// Replaces the frames stored under a name, and the manager then holds the ROIs of mapFrames. An
// empty map just removes the name.
void CROIManager::setKineticROIsFor(const QString& strName, const QMap<int, CROIBase*>& mapFrames)
{
    const QMap<int, CROIBase*> old = m_oKineticROIObjectList.take(strName);
    if (!mapFrames.isEmpty())
        m_oKineticROIObjectList.insert(strName, mapFrames);
    for (CROIBase* p : old)
        if (p && !mapFrames.values().contains(p))
            releaseROI(p);
}

void CROIManager::refreshImageView(CHXSDataset* pDataset)
{
    if (pDataset)
        refreshDatasetView(pDataset);
    else
        refreshView(m_pImageView);
}

// ---- Order ---------------------------------------------------------------------------------------

bool CROIManager::isSortedROIs()
{
    // Each pair is met in both orders, so testing one direction is enough. With index 2 at x = 10
    // and index 1 at x = 30, the pair fails when a is the ROI at 30: 30 > 10 and 1 < 2. Equal x
    // positions never count as unsorted.
    for (CROIBase* a : qAsConst(m_oROIObjectList)) {
        if (!isMeasurementROI(a))
            continue;
        for (CROIBase* b : qAsConst(m_oROIObjectList)) {
            if (a == b || !isMeasurementROI(b))
                continue;
            double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
            a->getCenterPos(ax, ay);
            b->getCenterPos(bx, by);
            if (ax > bx && a->getIndex() < b->getIndex())
                return false;
        }
    }
    return true;
}

// Exchanges numbers between ROIs; neither their positions in the image nor their order in the list
// change. For x = 10, 20, 30 with indexes 3, 1, 2, the first swap gives 1, 3, 2 and the next 1, 2,
// 3.
void CROIManager::sortROIObjectsFromLeftToRight()
{
    const int n = m_oROIObjectList.size();
    for (int ia = 0; ia < n; ++ia) {
        for (int ib = 0; ib < n; ++ib) {
            CROIBase* a = m_oROIObjectList.at(ia);
            CROIBase* b = m_oROIObjectList.at(ib);
            if (ia == ib || !isMeasurementROI(a) || !isMeasurementROI(b))
                continue;
            double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
            a->getCenterPos(ax, ay);
            b->getCenterPos(bx, by);
            const long i = a->getIndex(), j = b->getIndex();
            if (!((ax > bx && i < j) || (ax < bx && i > j)))
                continue;
            // Both texts are built from the old numbers before the swap, because the names and
            // labels below need them after the indexes have changed.
            const QString strI = QStringLiteral("ROI %1").arg(i), strJ = QStringLiteral("ROI %1").arg(j);
            a->setIndex(j);
            b->setIndex(i);
            // The object ID moves with the number as index plus 100, so the ROI that becomes
            // number 2 gets ID 102.
            a->setObjectID(j + 100);
            b->setObjectID(i + 100);
            a->setROIName(strJ.toLatin1().constData());
            b->setROIName(strI.toLatin1().constData());
            // Only the "ROI n" part of a label is exchanged; other text in it is kept.
            if (CROILabel* pLabel = a->getLabel())
                pLabel->setLabelText(pLabel->getLabelText().replace(strI, strJ).toLatin1().constData());
            if (CROILabel* pLabel = b->getLabel())
                pLabel->setLabelText(pLabel->getLabelText().replace(strJ, strI).toLatin1().constData());
        }
    }
    // This runs even if no numbers were swapped, so a call leaves the listed ROIs marked for
    // measuring again.
    setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
    emit signalInformROIChanged();
}
