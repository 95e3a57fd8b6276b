// Dataset image view: the calls into the dataset's ROI manager (drawing, mouse, keys, creation of
// drawn ROIs). They are kept in this one file so that the view's handlers read as the manager's
// protocol: the press, move, release and double click go to the manager with the window position
// (y from the bottom), and the view repaints when the manager reports a change. The manager reads
// the view's geometry from the view its image window gave it; without a manager nothing is hit.

#include "hxcore/views/HXSImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/views/ViewWindowAccess_p.h"

// Hands drawing, mouse, key and menu events to the dataset's ROI manager, which does the real
// work. Each method looks the manager up again from m_pDataset and stores nothing, so a change of
// dataset takes effect at the next call. With no dataset or manager, the bool handlers return
// false and the others do nothing. The menus work in two steps: roiMenuState takes a snapshot of
// what the manager reports, and roiCommand takes its own new one to decide which way to toggle and
// whether to act on the whole sequence.
void CHXSImageView::roiDraw(long nOption)
{
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    if (!pManager)
        return;
    // Factors of 1 mean no scaling; the two getters below replace them with the view's current
    // values.
    double rx = 1.0, ry = 1.0, zx = 1.0, zy = 1.0;
    getViewRatio(rx, ry);
    getToolZoomFactor(zx, zy);
    pManager->drawROIObjects({rx, ry}, {zx, zy}, getQuadricObject(), getImageRect(), getZoomCoords(), this, nOption,
                             hxviews::RenderMode);
}

bool CHXSImageView::roiLeftMouseDown(double x, double y, bool bShift)
{
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    return pManager && pManager->roiLeftMouseDown(x, y, 0, bShift);
}

bool CHXSImageView::roiLeftMouseMove(double x, double y, int& nCursorSet)
{
    // Cleared before the manager is looked up, so a caller without a manager reads 0 and not the
    // value left from an earlier move.
    nCursorSet = 0;
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    return pManager && pManager->roiLeftMouseMove(x, y, nCursorSet);
}

bool CHXSImageView::roiLeftMouseUp(double x, double y)
{
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    return pManager && pManager->roiLeftMouseUp(x, y, 0);
}

bool CHXSImageView::roiLeftDoubleClick(double x, double y)
{
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    return pManager && pManager->roiLeftDoubleClick(x, y);
}

bool CHXSImageView::roiRightMouseDown(double x, double y)
{
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    return pManager && pManager->roiRightMouseDown(x, y, 0);
}

bool CHXSImageView::roiKeyPress(const QString& strDirection)
{
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    return pManager && pManager->roiKeyPress(strDirection);
}

void CHXSImageView::roiRemoveSelected()
{
    if (CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr) {
        // removeROIObject takes a pointer to the string, so it needs a named variable that lives
        // through the call. Unlike RoiDelete, this path does not update the image window's
        // buttons.
        QString strNames = QStringLiteral("Selected");
        pManager->removeROIObject(&strNames, true);
    }
}

// The two corners are passed on as they come; nothing here sorts them, so x1 may be greater than
// x2.
void CHXSImageView::roiCreateCircleRect(int nType, double x1, double y1, double x2, double y2)
{
    if (CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr)
        pManager->createFreeHandCircleRectROI(nType, x1, y1, x2, y2);
}

void CHXSImageView::roiCreateContour(int nType, const QList<Coord2d>& points)
{
    if (CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr)
        pManager->createFreeHandContourROI(nType, points);
}

void CHXSImageView::roiZoomFactorChanged()
{
    if (CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr)
        pManager->onZoomFactorChanged();
}

// ---- What the menus show, and their commands -----------------------------------------------------

CHXSImageView::RoiMenuState CHXSImageView::roiMenuState()
{
    // Without a manager the caller gets this default state, even if the ROI clipboard holds
    // something.
    RoiMenuState st;
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    if (!pManager)
        return st;
    st.nCount = pManager->roiCount();
    // The clipboard calls are static: their answer does not belong to this dataset's manager,
    // which is what lets ROIs copied in one view be offered in another.
    st.bClipboard = CROIManager::getROIClipboardStatus();
    st.nCopied = CROIManager::getCopiedROIListCount();
    st.bRotation = pManager->getRotation();
    pManager->getROILockStatus(st.bPositionLocked, st.bSizeLocked);
    st.bSelectedTagsVisible = pManager->getSelectedROITagsVisible();
    st.bAllTagsVisible = pManager->getROITagsVisible();
    st.bApplyToSequence = pManager->isApplyToSequence(false);
    st.bSubjectSelected = pManager->isSubjectROISelected();
    st.bContourSelected = pManager->isContourROISelected();
    st.bMeasurementSelected = pManager->isMeasurementROISelected();
    st.bMirrorSelected = pManager->isMirrorROISelected();
    st.bSorted = pManager->isSortedROIs();
    CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
    // A dataset without a sequence counts as sorted, so there is nothing left to sort in it.
    st.bSequenceSorted = !pSequence || pSequence->hasSortedROIsInSequence();
    pManager->getAllBkgROINames(&st.lstBkgNames);
    pManager->getAllSubjectROINames(&st.lstSubjectNames);
    // A plain pointer, good for the moment of the snapshot; nothing here keeps the ROI alive after
    // a later delete.
    st.pSelected = pManager->getSelectedROI();
    return st;
}

void CHXSImageView::roiCommand(RoiCommand eCommand, const QString& strArgument)
{
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    if (!pManager)
        return;
    // Read before the switch changes anything, because the toggles pass the opposite of the value
    // found here: with bAllTagsVisible true, RoiToggleAllTags calls setROITagsVisible(false).
    const RoiMenuState st = roiMenuState();
    QWidget* pWindow = hxviews::imageWindowOf(m_pDataset);
    // To be called after the ROIs are removed, so that the buttons are set from what remains. The
    // window may be null, and then nothing is updated.
    auto updateWindowButtons = [pWindow]() {
        if (pWindow)
            hxviews::updateRoiButtons(pWindow);
    };
    QString strName = strArgument;
    switch (eCommand) {
    case RoiResize:
        pManager->setResize();
        break;
    case RoiRotate:
        pManager->setRotation();
        break;
    case RoiCopy:
        pManager->copyROIObject();
        break;
    case RoiCopyAll:
        pManager->copyAllROIObjects();
        break;
    // The two copy-to-sequence commands do nothing unless ROIs apply to the sequence, while paste
    // and duplicate fall back to the single image.
    case RoiCopyToSequence:
        if (st.bApplyToSequence)
            pManager->copyROIToSequence();
        break;
    case RoiCopyAllToSequence:
        if (st.bApplyToSequence)
            pManager->copyAllROIsToSequence();
        break;
    case RoiPaste:
        if (st.bApplyToSequence)
            pManager->pasteROIsToSequence();
        else
            pManager->pasteROIObject(true);
        break;
    case RoiDuplicate:
        if (st.bApplyToSequence)
            pManager->duplicateROIsInSequence();
        else
            pManager->duplicateROIObject();
        break;
    case RoiSetBackground:
        pManager->setBkgROI(strName);
        // Sent after the setter, so that whoever handles the event finds the new background
        // already in place. The subject and lock commands keep the same order.
        pManager->signalROIModifiedEvent(false, false);
        break;
    case RoiSetSubject:
        pManager->setSubROI(strName);
        pManager->signalROIModifiedEvent(false, false);
        break;
    case RoiToggleSelectedTags:
        pManager->setSelectedROITagsVisible(!st.bSelectedTagsVisible);
        break;
    case RoiToggleAllTags:
        pManager->setROITagsVisible(!st.bAllTagsVisible);
        break;
    case RoiDelete:
        pManager->removeROIObject();
        updateWindowButtons();
        break;
    case RoiDeleteAll:
        pManager->removeAllROIObjects();
        updateWindowButtons();
        break;
    case RoiProperties:
        pManager->showROIPropertiesDialog();
        break;
    case RoiLockPosition:
        pManager->setLockPosition(!st.bPositionLocked);
        // The size is locked whichever way the position lock is toggled; of the commands here,
        // only RoiLockSize can release it.
        pManager->setLockSize(true);
        pManager->signalROIModifiedEvent(false, false);
        break;
    case RoiLockSize:
        pManager->setLockSize(!st.bSizeLocked);
        pManager->signalROIModifiedEvent(false, false);
        break;
    case RoiSort:
        pManager->sortROIObjectsFromLeftToRight();
        break;
    case RoiSortInSequence:
        // Sorting a sequence is done by the sequence dataset and not by the manager; for a single
        // image the command has no effect.
        if (CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset())
            pSequence->sortROIsInSequence();
        break;
    }
}
