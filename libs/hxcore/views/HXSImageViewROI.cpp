// Dataset image view: the calls into the dataset's ROI manager (drawing, mouse, keys, creation of
// drawn ROIs). They are kept in this one file so that the view's handlers read as the manager's
// protocol: the press, move, release and double click go to the manager with the window position
// (y from the bottom), and the view repaints when the manager reports a change. Until the manager
// offers its mouse, key and drawing operations these calls do nothing and report that no ROI was
// hit, so the view's own tools keep working.

#include "hxcore/views/HXSImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManager.h"

void CHXSImageView::roiDraw(long nOption)
{
    Q_UNUSED(nOption)
}

bool CHXSImageView::roiLeftMouseDown(double x, double y, bool bShift)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    Q_UNUSED(bShift)
    return false;
}

bool CHXSImageView::roiLeftMouseMove(double x, double y, int& nCursorSet)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    nCursorSet = 0;
    return false;
}

bool CHXSImageView::roiLeftMouseUp(double x, double y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    return false;
}

bool CHXSImageView::roiLeftDoubleClick(double x, double y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    return false;
}

bool CHXSImageView::roiRightMouseDown(double x, double y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    return false;
}

bool CHXSImageView::roiKeyPress(const QString& strDirection)
{
    Q_UNUSED(strDirection)
    return false;
}

void CHXSImageView::roiRemoveSelected() {}

void CHXSImageView::roiCreateCircleRect(int nType, double x1, double y1, double x2, double y2)
{
    Q_UNUSED(nType)
    Q_UNUSED(x1)
    Q_UNUSED(y1)
    Q_UNUSED(x2)
    Q_UNUSED(y2)
}

void CHXSImageView::roiCreateContour(int nType, const QList<Coord2d>& points)
{
    Q_UNUSED(nType)
    Q_UNUSED(points)
}

void CHXSImageView::roiZoomFactorChanged() {}

// ---- What the menus show, and their commands -----------------------------------------------------

namespace {
bool kindIs(long lType, int nShift)
{
    return ((lType >> nShift) & 0xF) == 1;
}
} // namespace

CHXSImageView::RoiMenuState CHXSImageView::roiMenuState()
{
    RoiMenuState st;
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    if (!pManager)
        return st;
    const QList<CROIBase*> rois = pManager->getROIObjectList();
    st.nCount = rois.count();
    st.bApplyToSequence = pManager->isApplyToSequence(false);
    pManager->getAllBkgROINames(st.lstBkgNames);
    bool bAllVisible = true;
    for (CROIBase* pROI : rois) {
        if (!pROI)
            continue;
        const long lType = pROI->getObjectType();
        if (kindIs(lType, 24))
            st.lstSubjectNames << pROI->getROIName();
        if (pROI->getLabel() && !pROI->getLabel()->getIsVisible())
            bAllVisible = false;
        if (pROI->isSelected() && !st.pSelected)
            st.pSelected = pROI;
    }
    st.bAllTagsVisible = bAllVisible;
    if (CROIBase* pSel = st.pSelected) {
        const long lType = pSel->getObjectType();
        st.bSubjectSelected = kindIs(lType, 24);
        st.bMeasurementSelected = kindIs(lType, 28);
        st.bMirrorSelected = kindIs(lType, 12);
        st.bContourSelected = (lType & 0xF) == 15;
        pSel->getIsLocked(st.bPositionLocked, st.bSizeLocked);
        st.bSelectedTagsVisible = !pSel->getLabel() || pSel->getLabel()->getIsVisible();
    }
    return st;
}

void CHXSImageView::roiCommand(RoiCommand eCommand, const QString& strArgument)
{
    Q_UNUSED(strArgument)
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    if (!pManager)
        return;
    const RoiMenuState st = roiMenuState();
    switch (eCommand) {
    case RoiToggleSelectedTags:
        for (CROIBase* pROI : pManager->getROIObjectList())
            if (pROI && pROI->isSelected() && pROI->getLabel())
                pROI->getLabel()->setIsVisible(!st.bSelectedTagsVisible);
        break;
    case RoiToggleAllTags:
        for (CROIBase* pROI : pManager->getROIObjectList())
            if (pROI && pROI->getLabel())
                pROI->getLabel()->setIsVisible(!st.bAllTagsVisible);
        break;
    case RoiLockPosition:
        if (st.pSelected) {
            st.pSelected->setIsLockedPosition(!st.bPositionLocked);
            st.pSelected->setIsLockedSize(true);
            pManager->signalROIModifiedEvent(false, false);
        }
        break;
    case RoiLockSize:
        if (st.pSelected) {
            st.pSelected->setIsLockedSize(!st.bSizeLocked);
            pManager->signalROIModifiedEvent(false, false);
        }
        break;
    default:
        // The other commands are the manager's clipboard, association, sorting and removal
        // operations; they come with the ROI model.
        break;
    }
}
