// Copies of ROIs: the process-wide ROI clipboard and pasting, copies between the datasets of a
// sequence, removal of all ROIs of one kind, the automatic-ROI session list, and the copies in
// image pixels that measuring and masking work on.
#include "hxcore/roi/ROIManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/roi/ROIViewAccess_p.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QCursor>

#include <memory>

using namespace hxroi;

// ---- Clipboard ------------------------------------------------------------------------------------

void CROIManager::clearROIClipboardList()
{
    // The clipboard owns its ROIs. Pointers obtained earlier from copyROIObject or
    // getROIClipboardList dangle after this call.
    qDeleteAll(m_oCopiedROIList);
    m_oCopiedROIList.clear();
}

// The clipboard takes over pROI itself, not a copy, and deletes it on the next clear, so the
// caller must neither delete it nor pass an ROI that a manager holds. A pointer already present is
// refused, as it would otherwise be deleted twice.
void CROIManager::addROIToClipboard(CROIBase* pROI)
{
    if (pROI && !m_oCopiedROIList.contains(pROI))
        m_oCopiedROIList.append(pROI);
}

// The list is returned by value, but its pointers are the clipboard's own and last only until the
// clipboard is cleared.
QList<CROIBase*> CROIManager::getROIClipboardList()
{
    return m_oCopiedROIList;
}

bool CROIManager::getROIClipboardStatus()
{
    return !m_oCopiedROIList.isEmpty();
}

int CROIManager::getCopiedROIListCount()
{
    return m_oCopiedROIList.size();
}

CROIBase* CROIManager::copyROIObject()
{
    if (!m_pSelectedROI)
        return nullptr;
    // The copy is made before the clipboard is emptied, so a failed copy leaves the earlier
    // content in place. The pointer returned still belongs to the clipboard.
    CROIBase* pCopy = copyObject(m_pSelectedROI);
    if (!pCopy)
        return nullptr;
    clearROIClipboardList();
    m_oCopiedROIList.append(pCopy);
    return pCopy;
}

void CROIManager::copyAllROIObjects()
{
    clearROIClipboardList();
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (CROIBase* pCopy = copyObject(p))
            m_oCopiedROIList.append(pCopy);
}

// The copy enters neither the clipboard nor the ROI list; whoever calls this has to delete it.
CROIBase* CROIManager::createROICopy()
{
    return copyObject(m_pSelectedROI);
}

// Common step behind pasting and duplicating: it copies pSource, gives the copy a number, click
// and name of this dataset, moves it if asked and appends it to the ROI list. It raises no event,
// so callers can add several ROIs and signal once. The source is left untouched.
CROIBase* CROIManager::pasteObject(CROIBase* pSource, bool bOffset)
{
    // The unique_ptr deletes the copy on an early return; ownership passes to the ROI list only at
    // the release further down.
    std::unique_ptr<CROIBase> pROI(copyObject(pSource));
    if (!pROI || !m_pDataset)
        return nullptr;
    pROI->setImageView(m_pImageView);
    long lIndex = pSource->getIndex();
    // When changes apply to the sequence, the number is chosen with the other clicks in view,
    // since the copy's name is built from it and counterparts are matched by name.
    if (m_pDataset->isPartOfSequence() && m_bApplyToSequence)
        chooseNextAvailableIndexInSequence(pROI->getObjectType(), lIndex);
    else
        chooseNextAvailableIndex(pROI->getObjectType(), lIndex);
    const QString strOwnClick = m_pDataset->getClickNumber();
    pROI->setClickNumber(strOwnClick);
    CROIBase* pFound = nullptr;
    // If an ROI with the associated name exists here, the link is turned to this click. If not,
    // the link keeps the click number it was copied with.
    getROI(pROI->getBackgroundROI()->getROI(), pFound);
    if (pFound)
        pROI->getBackgroundROI()->setClickNumber(strOwnClick);
    pFound = nullptr;
    getROI(pROI->getSubjectROI()->getROI(), pFound);
    if (pFound)
        pROI->getSubjectROI()->setClickNumber(strOwnClick);
    nameROI(pROI.get(), pROI->getObjectType(), lIndex);
    // Contours are pasted where the source lies, whatever bOffset says; the shift below applies to
    // the other shapes.
    if (!isContourCode(pROI->getObjectType()) && bOffset) {
        double cx = 0.0, cy = 0.0, w = 0.0, h = 0.0;
        pROI->getCenterPos(cx, cy);
        pROI->getSize(w, h);
        double nx = cx, ny = cy;
        offsetROIXcYcForExistingROIs(nx, ny, w, h);
        pROI->setCenterPos(nx, ny);
        double lx = 0.0, ly = 0.0;
        pROI->getROILabelPos(lx, ly);
        // The label moves by the same distance as the centre. If the centre goes from 50 to 60, a
        // label at 40 goes to 50, so its place relative to the ROI is kept.
        pROI->setROILabelPos(lx + nx - cx, ly + ny - cy);
        if (CROILabel* pLabel = pROI->getLabel()) {
            pLabel->getPosition(lx, ly);
            pLabel->setPosition(lx + nx - cx, ly + ny - cy);
        }
    }
    CROIBase* pNew = pROI.release();
    m_oROIObjectList.append(pNew);
    if (CROILabel* pLabel = pNew->getLabel()) {
        pLabel->setIsVisible(m_bROITagsVisible);
        pLabel->setParent(pNew);
        const QString strSourceLabel = pSource->getLabel() ? pSource->getLabel()->getLabelText() : QString();
        // A label that merely repeated the source's name takes the new name, while any other text
        // is kept. Pasting "ROI 1" as "ROI 3" turns the label "ROI 1" into "ROI 3", but a label
        // "Control" stays "Control".
        const QString strText = pSource->getROIName() != strSourceLabel ? strSourceLabel : pNew->getROIName();
        pLabel->setLabelText(strText.toLatin1().constData());
    }
    return pNew;
}

void CROIManager::pasteROIObject(bool bOffset)
{
    if (m_oCopiedROIList.isEmpty())
        return;
    // The clipboard keeps its content, so the same ROIs can be pasted again. The create event
    // follows once, after the whole batch.
    for (CROIBase* pSource : qAsConst(m_oCopiedROIList))
        pasteObject(pSource, bOffset);
    signalROICreateEvent();
    selectLastCreatedROI();
}

void CROIManager::duplicateROIObject()
{
    if (!m_pSelectedROI)
        return;
    // A temporary copy serves as the source and is deleted on return. The clipboard is not
    // involved, so duplicating does not replace what was copied before.
    std::unique_ptr<CROIBase> pCopy(copyObject(m_pSelectedROI));
    if (pCopy)
        pasteObject(pCopy.get(), true);
    signalROICreateEvent();
    selectLastCreatedROI();
}

// ---- Copies across datasets and sequences -------------------------------------------------------

ESTATUS CROIManager::copyROIsToDataset(CHXSDataset* pSource, QStringList lstNames)
{
    // Called on the manager that receives the copies; pSource is where they come from. It raises
    // no create event and selects nothing, which is left to the caller.
    if (!pSource || !pSource->roiManager() || !m_pDataset)
        return HXS_INVALID_INPUT;
    QList<CROIBase*> lstFound;
    pSource->roiManager()->getROIs(lstNames, lstFound);
    // No match at all is reported as invalid input, whereas an ROI that cannot be copied is
    // skipped and the result is still HXS_NO_PROBLEM.
    if (lstFound.isEmpty())
        return HXS_INVALID_INPUT;
    const QString strOwnClick = m_pDataset->getClickNumber();
    for (CROIBase* pROI : qAsConst(lstFound)) {
        CROIBase* pCopy = copyObject(pROI);
        if (!pCopy)
            continue;
        pCopy->setImageView(m_pImageView);
        long lIndex = pROI->getIndex();
        if (m_pDataset->isPartOfSequence() && m_bApplyToSequence)
            chooseNextAvailableIndexInSequence(pCopy->getObjectType(), lIndex);
        else
            chooseNextAvailableIndex(pCopy->getObjectType(), lIndex);
        pCopy->setClickNumber(strOwnClick);
        // Unlike in pasteObject, both links are turned to this click without checking that an ROI
        // of that name exists here.
        pCopy->getSubjectROI()->setClickNumber(strOwnClick);
        pCopy->getBackgroundROI()->setClickNumber(strOwnClick);
        nameROI(pCopy, pCopy->getObjectType(), lIndex);
        m_oROIObjectList.append(pCopy);
        if (pCopy->getLabel())
            pCopy->getLabel()->setParent(pCopy);
    }
    return HXS_NO_PROBLEM;
}

void CROIManager::copyROIToSequence()
{
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    if (!m_pSelectedROI || !pSequence)
        return;
    CHXWaitCursor cursor;
    CROIBase* pSelected = m_pSelectedROI;
    QString strName = pSelected->getROIName();
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        if (!pOther || pOther == m_pDataset || !pOther->roiManager())
            continue;
        CROIManager* pManager = pOther->roiManager();
        // With the flag set, removeROIObject would go through deleteROIsInSequence and also remove
        // the same-named ROIs from the other clicks, among them the selected ROI that is being
        // copied. Switching it off confines the removal to pOther.
        pManager->m_bApplyToSequence = false;
        // An ROI already there under the same name is removed first, so the copy replaces it
        // instead of standing beside it.
        pManager->removeROIObject(&strName, false);
        pManager->createROI(pSelected);
        pManager->m_bROIsChanged = true;
        pOther->setModified(true);
        pManager->refreshImageView(pOther);
        pManager->m_bApplyToSequence = true;
    }
    signalROICreateEvent();
    selectLastCreatedROI();
}

void CROIManager::copyAllROIsToSequence()
{
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    if (m_oROIObjectList.isEmpty() || !pSequence)
        return;
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        if (!pOther || pOther == m_pDataset || !pOther->roiManager())
            continue;
        CROIManager* pManager = pOther->roiManager();
        // Here too the flag keeps the removals inside pOther. Otherwise they would reach back into
        // this manager and change m_oROIObjectList while the loop below walks it.
        pManager->m_bApplyToSequence = false;
        for (CROIBase* pROI : qAsConst(m_oROIObjectList)) {
            QString strName = pROI->getROIName();
            pManager->removeROIObject(&strName, false);
            pManager->createROI(pROI);
        }
        pManager->refreshImageView(pOther);
        pManager->m_bApplyToSequence = true;
        pManager->m_bROIsChanged = true;
        pOther->setModified(true);
    }
    signalROICreateEvent();
    selectLastCreatedROI();
}

void CROIManager::pasteROIsToSequence()
{
    if (m_oCopiedROIList.isEmpty())
        return;
    CHXWaitCursor cursor;
    // The pointers gathered here belong to m_oROIObjectList; the list only remembers which ROIs
    // are new.
    QList<CROIBase*> lstPasted;
    for (CROIBase* pSource : qAsConst(m_oCopiedROIList))
        if (CROIBase* pNew = pasteObject(pSource, true))
            lstPasted.append(pNew);
    signalROICreateEvent();
    selectLastCreatedROI();
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    if (lstPasted.isEmpty() || !pSequence)
        return;
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        if (!pOther || pOther == m_pDataset || !pOther->roiManager())
            continue;
        CROIManager* pManager = pOther->roiManager();
        // The other clicks are given the ROIs as pasted here, not the clipboard originals, so the
        // source for each of them already carries the new number and name.
        for (CROIBase* pROI : qAsConst(lstPasted))
            pManager->createROI(pROI);
        pManager->m_bROIsChanged = true;
        pOther->setModified(true);
        pManager->refreshImageView(pOther);
    }
    signalROICreateEvent();
    selectLastCreatedROI();
}

void CROIManager::duplicateROIsInSequence()
{
    if (!m_pSelectedROI)
        return;
    // The source is pasted into this dataset directly, and the result then serves as the model for
    // the other clicks. If that first paste fails, the sequence is left alone.
    CROIBase* pNew = pasteObject(m_pSelectedROI, true);
    if (!pNew)
        return;
    signalROICreateEvent();
    selectLastCreatedROI();
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    if (!pSequence)
        return;
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        if (!pOther || pOther == m_pDataset || !pOther->roiManager())
            continue;
        CROIManager* pManager = pOther->roiManager();
        pManager->createROI(pNew);
        pManager->signalROICreateEvent();
        pManager->selectLastCreatedROI();
        pManager->refreshImageView(pOther);
    }
}

// Removes the ROIs whose type has all the bits of lType, and raises one delete event at the end.
// Without a match there is no event, so the dataset is not marked as modified.
void CROIManager::removeAllSpecificROIs(long lType)
{
    if (!m_pDataset)
        return;
    bool bRemoved = false;
    // The loop runs over a copy of the list because removeROI takes entries out of
    // m_oROIObjectList on the way.
    const QList<CROIBase*> lstROIs = m_oROIObjectList;
    for (CROIBase* pROI : lstROIs) {
        if (!pROI || !hasAllBits(pROI->getObjectType(), lType))
            continue;
        if (m_pDataset->IsKineticData())
            deleteROIFromKineticDataset(pROI, true);
        else
            removeROI(pROI);
        bRemoved = true;
    }
    if (!bRemoved)
        return;
    if (m_pDataset->IsKineticData() && m_pImageView)
        showHideAuto1CrossHair(m_pImageView, false);
    signalROIDeleteEvent();
}

void CROIManager::removeAllSpecificROIsInSequence(long lType)
{
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    if (!pSequence || !m_bApplyToSequence)
        return;
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        // This dataset is not skipped, in contrast to the copying loops, so a call covers its own
        // ROIs along with those of the other clicks.
        if (!pOther || !pOther->roiManager())
            continue;
        pOther->roiManager()->removeAllSpecificROIs(lType);
        pOther->roiManager()->refreshImageView(pOther);
    }
}

void CROIManager::addLabelToCurrentSessionList(QString strLabel)
{
    m_oCurrentSessionLabelList.append(strLabel);
}

void CROIManager::clearSessionLists()
{
    m_oCurrentSessionLabelList.clear();
}

// The session list holds names, not pointers, so an ROI that has been deleted or renamed since is
// simply not found and is passed over. The list is emptied either way, and one delete event covers
// the batch.
void CROIManager::removeCurrentSessionROIs()
{
    if (m_oCurrentSessionLabelList.isEmpty())
        return;
    for (const QString& strName : qAsConst(m_oCurrentSessionLabelList)) {
        CROIBase* pROI = nullptr;
        getROI(strName, pROI);
        if (pROI)
            removeROI(pROI);
    }
    m_oCurrentSessionLabelList.clear();
    signalROIDeleteEvent();
}

bool CROIManager::isOnlyCurrentsessionRoiCreated(QString strName) const
{
    // True only for a list with exactly one entry that equals strName, case included. A name added
    // twice makes the size 2 and the answer false.
    return m_oCurrentSessionLabelList.size() == 1 && m_oCurrentSessionLabelList.first() == strName;
}

// ---- Copies in image pixels ----------------------------------------------------------------------

void CROIManager::convertObjectToImageCoords(CROIBase*& pROI)
{
    // Overwrites the geometry of the object it is given, so it has to be called on a copy; a
    // listed ROI would lose its object coordinates.
    if (!pROI || !m_pDataset)
        return;
    CHXSDataset* d = m_pDataset;
    double cx = 0.0, cy = 0.0, w = 0.0, h = 0.0, px = 0.0, py = 0.0, pw = 0.0, ph = 0.0;
    pROI->getCenterPos(cx, cy);
    pROI->getSize(w, h);
    d->convertObjectToImageCoords(cx, cy, px, py, false);
    // Width and height are lengths, so they go through the conversion for values and not the one
    // for positions.
    d->convertObjectToImageValues(w, h, pw, ph, false);
    if (isContourCode(pROI->getObjectType())) {
        Coord2d* pPoints = nullptr;
        long lCount = 0;
        pROI->getEdgeCoords(&pPoints, lCount);
        // As in passChangeTo, the array belongs to the caller and is freed at the end of this
        // block, after setEdgeCoords has read it.
        std::unique_ptr<Coord2d[]> points(pPoints);
        for (long i = 0; i < lCount; ++i)
            d->convertObjectToImageCoords(points[i].x, points[i].y, points[i].x, points[i].y, false);
        pROI->setEdgeCoords(points.get(), lCount);
        double sx = 0.0, sy = 0.0;
        pROI->getStartPoints(sx, sy);
        d->convertObjectToImageCoords(sx, sy, sx, sy, false);
        pROI->setStartPoints(sx, sy);
    }
    // Centre and size come last, computed from the values read at the top, so they do not depend
    // on what the contour setters did.
    pROI->setCenterPos(px, py);
    pROI->setSize(pw, ph);
}

namespace {
// A copy in image pixels keeps the source's measured text and dirty flag.
CROIBase* imageCopy(CROIManager* pManager, CROIBase* pSource)
{
    CROIBase* pCopy = CROIManager::copyObject(pSource);
    if (!pCopy)
        return nullptr;
    // The measured text and the dirty flag are carried over only for an ROI with a label.
    if (pCopy->getLabel()) {
        pCopy->setMeasuredString(pSource->getMeasuredString());
        pCopy->setROIDirty(pSource->isROIDirty());
    }
    pManager->convertObjectToImageCoords(pCopy);
    return pCopy;
}
} // namespace

// The caller owns the copies. Clearing the list does not delete what it held, so a list that is
// reused must have its ROIs deleted first.
void CROIManager::getROIObjectListCopyInImageCoords(QList<CROIBase*>* pList)
{
    if (!pList)
        return;
    pList->clear();
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (CROIBase* pCopy = imageCopy(this, p))
            pList->append(pCopy);
}

void CROIManager::getCurrentFrameROIObjectListCopyInImageCoords(QList<CROIBase*>* pList)
{
    if (!pList)
        return;
    pList->clear();
    if (!m_pDataset || !m_pDataset->IsKineticData())
        return;
    const int nFrame = currentFrameKey();
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        if (!p)
            continue;
        CROIBase* pUsed = p;
        const auto it = m_oKineticROIObjectList.constFind(p->getROIName());
        // An entry for this frame takes precedence over the listed ROI, which is used only when
        // the frame has none.
        if (it != m_oKineticROIObjectList.cend() && it->contains(nFrame)) {
            pUsed = it->value(nFrame);
            double w = 0.0, h = 0.0;
            if (pUsed)
                pUsed->getSize(w, h);
            // Both sides must be 0 for an ROI to count as deleted on this frame, as left by
            // deleteROIFromKineticDataset. A size of 0 by 5 is still copied.
            if (!pUsed || (w == 0.0 && h == 0.0))
                continue;
        }
        if (CROIBase* pCopy = imageCopy(this, pUsed))
            pList->append(pCopy);
    }
}

// Delivers at most one copy, and an empty list if the name or the frame is not stored. Zero-size
// placeholders are not filtered out here, so the caller may receive one.
void CROIManager::getKineticROIObjectCopyInImageCoords(QList<CROIBase*>* pList, int nFrame, QString strName)
{
    if (!pList)
        return;
    pList->clear();
    const auto it = m_oKineticROIObjectList.constFind(strName);
    if (it == m_oKineticROIObjectList.cend() || !it->contains(nFrame))
        return;
    if (CROIBase* pCopy = imageCopy(this, it->value(nFrame)))
        pList->append(pCopy);
}

void CROIManager::getKineticROIObjectListCopyInImageCoords(QMap<int, CROIBase*>* pMap, QString strName)
{
    if (!pMap || !m_pDataset)
        return;
    pMap->clear();
    const auto it = m_oKineticROIObjectList.constFind(strName);
    if (it == m_oKineticROIObjectList.cend() || it->isEmpty())
        return;
    // Only frames from 0 up to the total minus 1 are looked up. Frames without an entry are left
    // out of the map, so its keys can have gaps and its size may be smaller than the number of
    // frames.
    for (int i = 0; i < m_pDataset->getTotalKineticFrames(false); ++i)
        if (it->contains(i))
            if (CROIBase* pCopy = imageCopy(this, it->value(i)))
                pMap->insert(i, pCopy);
}
