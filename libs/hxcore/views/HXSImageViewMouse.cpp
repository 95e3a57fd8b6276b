// Dataset image view: mouse and keys. The view keeps its own tools (distance line, line profile,
// crop rectangle, zoom area, pan, tags), feeds the dataset's ROI manager, draws ROIs by hand
// (ellipse, rectangle, contour), drives the seed cross-hair and reports clicked positions.

#include "hxcore/views/HXSImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/views/HXSTag.h"
#include "hximage/CILImage.h"
#include "hximage/CILImageBase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "ViewMouse_p.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextEdit>

#include <GL/glu.h>

#include <cmath>

using namespace hxviews;

namespace {
// Titles each message with the application name and offers a single Ok button, so the contour
// messages below look alike.
void information(QWidget* pParent, const QString& strText)
{
    CHXSMessageBox::information(pParent, CHXUtilityFns::getAppName(), strText, QMessageBox::Ok);
}

// Exact comparison of doubles works for the contour points because both sides hold whole numbers:
// control points are truncated before they are stored, and line points are built from int
// coordinates.
bool sameCoord(const Coord2d& a, const Coord2d& b)
{
    return a.x == b.x && a.y == b.y;
}
} // namespace

// ---- Contour points ----------------------------------------------------------------------------------

bool CHXSImageView::processFreeHandContourROI(double x, double y)
{
    // Tries to add one control point, in image pixels, and returns false with the list unchanged
    // if the new edge would run into the contour drawn so far. Truncation puts the point on the
    // pixel grid, so (12.9, 7.2) becomes (12, 7).
    const Coord2d N(std::trunc(x), std::trunc(y));
    // The first two points are accepted untested, since there is no earlier edge to cross until
    // one segment exists.
    if (m_lstContourPoints.count() < 2) {
        m_lstContourPoints.append(N);
        return true;
    }
    const Coord2d L = m_lstContourPoints.last();
    // Crossing is tested on rasterised lines: the candidate edge from the last point L to N is
    // expanded into pixels and compared pixel by pixel with each earlier edge.
    const QList<Coord2d> newLine = getIntermediatePoints(int(L.x), int(L.y), int(N.x), int(N.y));
    for (int i = 0; i + 1 < m_lstContourPoints.count(); ++i) {
        const Coord2d S = m_lstContourPoints[i], E = m_lstContourPoints[i + 1];
        // An edge that merely touches the new one at a shared end has to be skipped, or that
        // common pixel would count as a crossing. An edge with the same two ends, in either
        // direction, is still compared, so a step straight back over the last edge is rejected.
        const bool bSameEdge = (sameCoord(S, L) && sameCoord(E, N)) || (sameCoord(S, N) && sameCoord(E, L));
        const bool bShares = sameCoord(S, L) || sameCoord(E, L) || sameCoord(S, N) || sameCoord(E, N);
        if (bShares && !bSameEdge)
            continue;
        // When the contour A, B, C, D is closed with N = A, edge AB shares A and CD shares D, so
        // just BC is compared with the closing edge DA. A triangle has no such remaining edge and
        // therefore closes without a pixel comparison.
        const QList<Coord2d> edge = getIntermediatePoints(int(S.x), int(S.y), int(E.x), int(E.y));
        for (const Coord2d& a : edge)
            for (const Coord2d& b : newLine)
                if (sameCoord(a, b))
                    return false;
    }
    m_lstContourPoints.append(N);
    return true;
}

// ---- Seed cross-hair ----------------------------------------------------------------------------------

void CHXSImageView::showHideAuto1CrossHair(bool bShow)
{
    // Showing is refused while a kinetic preview is in progress; hiding passes this test, so the
    // cross-hair can still be removed during a preview.
    if (m_pDataset && m_pDataset->IsKineticData() && bShow && m_pDataset->isKineticPreviewInProgress(false))
        return;
    // The disable signal goes out on each hide, even if the cross-hair was not visible, as when
    // Escape is pressed with no seed on screen.
    if (bShow)
        initFreeDraw();
    else
        emit disableMeasAutoROI();
    m_bAuto1CrossHair = bShow;
    // A seed of (-1, -1) means not placed yet. A position chosen earlier, by this block or by
    // dragging, is kept when the cross-hair is shown again.
    if (m_fSeedX == -1.0f && m_fSeedY == -1.0f) {
        CILImage* pSeedImage = m_pDataset ? m_pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT) : nullptr;
        if (pSeedImage && pSeedImage->getWidth() > 0 && pSeedImage->getHeight() > 0) {
            tagImageStatsInfo stats{};
            pSeedImage->getImageStats(&stats);
            // The seed sits on the image's brightest pixel (row, column of its first maximum).
            const double p1 = stats.dMaxRow, p2 = stats.dMaxCol;
            // Scales the image pixel to view units. In a 512 by 512 view of a 1024 by 1024 image,
            // row 256 and column 128 give x = 512 * 128 / 1024 = 64 and y = 512 * (1 - 0.25) =
            // 384. The row is flipped because view y grows upwards while image rows count
            // downwards.
            m_fSeedX = float(m_fViewWidth * p2 / double(pSeedImage->getWidth()));
            m_fSeedY = float(m_fViewHeight * (1.0 - p1 / double(pSeedImage->getHeight())));
        } else {
            // Without a usable luminescent image the seed starts in the middle of the view, which
            // also keeps the divisions above away from a zero width or height.
            m_fSeedX = m_fViewWidth / 2;
            m_fSeedY = m_fViewHeight / 2;
        }
    }
    update();
}

// Converts the seed from view units to image data coordinates. It returns false while the
// cross-hair is hidden and then leaves dX and dY untouched, so callers must test the result first.
bool CHXSImageView::getAuto1XcYc(double& dX, double& dY)
{
    if (!m_bAuto1CrossHair)
        return false;
    const tag_hxspt p = getImageData(m_fSeedX, m_fSeedY);
    dX = p.x;
    dY = p.y;
    return true;
}

// Makes the same request as a click on the cross-hair's create control. Slots connected directly
// to the signal run before the request is set to true.
void CHXSImageView::onClickCreateAuto1ROI()
{
    emit MeasurementAutoROI();
    setAutoROIRequest(true);
}

// ---- Press ---------------------------------------------------------------------------------------------

void CHXSImageView::mousePressEvent(QMouseEvent* pEvent)
{
    // Handles a press in order of priority: closing a contour, then seed controls, handles and
    // tags, and only if none was picked the ROIs, crop box, pan and free drawing. The choice is
    // kept in m_nHeldHandle, which the move and release handlers act on.
    makeCurrent();
    // The low four bits give the shape and 15 is the contour. The whole value, upper bits
    // included, is what the ROI creation calls receive.
    const int nShape = m_nFreeDrawROIType & 0xF;
    if (pEvent->button() == Qt::RightButton && m_bFreeDraw && nShape == 15) {
        if (m_lstContourPoints.count() < 3) {
            information(this, QStringLiteral("Atleast three control points are required for a valid Contour ROI."));
            return;
        }
        // The closing edge goes through the same crossing test as any other. On success the first
        // point is appended again, so the list handed to roiCreateContour starts and ends with the
        // same point; on failure the points stay and drawing can go on.
        const Coord2d first = m_lstContourPoints.first();
        if (processFreeHandContourROI(first.x, first.y)) {
            roiCreateContour(m_nFreeDrawROIType, m_lstContourPoints);
            m_lstContourPoints.clear();
            m_bFreeDraw = false;
            m_nFreeDrawROIType = 0;
            update();
        } else {
            information(this, QStringLiteral("The defined region is not valid for a Contour ROI."));
        }
        // A right press in contour drawing ends here in both outcomes, so it does not also open
        // the view menu.
        return;
    }
    // These flags describe the current press only. The release handler reads them, so leftovers
    // from an earlier press must be cleared before any picking.
    m_bTagDrag = false;
    m_bAuto1CreatePressed = false;
    m_bAuto1DonePressed = false;
    int wx = 0, wy = 0;
    double px = 0.0, py = 0.0;
    pressPosition(pEvent, wx, wy, px, py);
    const float W = m_fViewWidth, H = m_fViewHeight;
    const bool bLeft = pEvent->button() == Qt::LeftButton;
    bool bDistanceGrabbed = false;
    int h = 0;
    if (bLeft) {
        // While this is set the move handler does no hover picking, which keeps the pick found by
        // the press in force during a drag.
        m_bLeftButton = true;
        m_bTagPressed = false;
        if (m_bAuto1CrossHair)
            h = doSelectionForAuto1CrossHair(pEvent);
        if (h == 0) {
            // doSelection must pick under the projection of the visible zoom area. Tags come last,
            // so a handle lying over a tag wins.
            createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
            h = doSelection(pEvent);
        }
        if (h == 0)
            h = doTagSelection(pEvent);
        changeMouseCursor(h);
        // In point-click mode the position is reported whatever was picked, but only when it lies
        // within the bounds of m_pImage.
        if (m_bPointClickMode && m_pImage) {
            const int ix = int(std::trunc(px)), iy = int(std::trunc(py));
            if (ix >= 0 && iy >= 0 && ix < m_pImage->getWidth() && iy < m_pImage->getHeight()) {
                const tag_hxspt image = getImageData(float(px), float(py));
                emit updateClickPoints(image.x, image.y, true);
            }
        }
        // The steps shared with the single view get the first chance; the switch handles what they
        // leave, which is this view's own handles, tags and the crop handles.
        if (!pressSharedHandle(h, px, py, bDistanceGrabbed)) {
            switch (h) {
            case PickDistanceLine:
                if (strictlyInside(px, py, m_zoomRect)) {
                    // The anchor is the point where the line was taken hold of; the move handler
                    // shifts the line by the pointer's distance from it.
                    m_fDistanceAnchorX = float(px);
                    m_fDistanceAnchorY = float(py);
                    bDistanceGrabbed = true;
                }
                break;
            case PickFreeProfileA:
            case PickFreeProfileB:
                moveDistanceEnd(h == PickFreeProfileA, px, py);
                break;
            case PickSeedCreate:
                m_bAuto1CreatePressed = true;
                break;
            case PickSeedDone:
                m_bAuto1DonePressed = true;
                break;
            case PickTag:
                m_bTagPressed = true;
                m_nPressedTag = m_nPickedTag;
                m_fTagDragX = float(px);
                m_fTagDragY = float(py);
                // The border state found by hovering decides between resizing and moving the tag,
                // so the hover pick and this press have to agree.
                if (m_bOverTagBorder) {
                    m_bTagResizing = true;
                } else {
                    setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_FIST_CLOSED));
                    m_bTagDrag = true;
                }
                update();
                break;
            default:
                if (h >= PickCropFirst && h <= PickCropLast) {
                    // The crop box is held twice, in view coordinates and in window coordinates.
                    // Both copies must move together or they describe different boxes.
                    moveCropHandle(h, float(px), float(py), m_cropRect);
                    moveCropHandle(h, float(wx), float(wy), m_cropWindowRect);
                }
                break;
            }
        }
        m_nHeldHandle = h;
    }
    bool bROIHit = false;
    bool bSkipPanAndZoom = false;
    // Reached when the left press picked nothing, and for other buttons, which do no picking and
    // so leave h at 0.
    if (h == 0) {
        const tag_hxscord& vp = m_imageViewport;
        // In the viewport rectangle x2 and y2 are a width and a height, not a corner. With x1 = 10
        // and x2 = 300, wx from 10 to 310 counts as inside.
        const bool bInImage = wx >= vp.x1 && wx <= vp.x1 + vp.x2 && wy >= vp.y1 && wy <= vp.y1 + vp.y2;
        if (bInImage && bLeft && roiLeftMouseDown(wx, wy, m_bShift)) {
            update();
            bROIHit = true;
        }
        m_bCropMode = switchCropBox();
        // The order of the tests matters because pressCropBox acts on the press: an ROI that was
        // hit, or an active distance tool, must stop it from being called.
        if (m_bCropMode && !bROIHit && !switchDistance() && pressCropBox(pEvent->button(), px, py, wx, wy)) {
            // A new box cannot be converted until it has been drawn.
            if (m_bCropCreating && m_pConvertCropItem)
                m_pConvertCropItem->setEnabled(false);
            bSkipPanAndZoom = true;
        }
        // A new crop rectangle started here skips the pan cursor and the zoom area, not the
        // free drawing.
        if (!bSkipPanAndZoom && bLeft && toolPan() && !bROIHit)
            setCursor(Qt::SizeAllCursor);
        {
            const double qx = m_dPointerX, qy = m_dPointerY;
            // The start point is the pointer position stored by the last move. Zero is excluded
            // while the far edges W and H are included.
            if (bLeft && m_bFreeDraw && qx > 0.0 && qx <= W && qy > 0.0 && qy <= H) {
                m_bFreeDrawStarted = true;
                m_dFreeDrawX1 = m_dFreeDrawX2 = qx;
                m_dFreeDrawY1 = m_dFreeDrawY2 = qy;
                if ((m_nFreeDrawROIType & 0xF) == 15) {
                    CILImage* pImage = nullptr;
                    if (m_pDataset) {
                        int nKind = m_pDataset->getActiveImage();
                        // The overlay is not measured itself; it is resolved to the image type
                        // used for analysis. A negative result gives no image, and then no contour
                        // point is added.
                        if (nKind == HXS_IMAGE_OVERLAY)
                            nKind = m_pDataset->getImageTypeForAnalysis(HXS_IMAGE_OVERLAY, false, false);
                        pImage = nKind >= 0 ? m_pDataset->getCoreImage(tag_eimagetype(nKind)) : nullptr;
                    }
                    if (pImage && m_imageViewport.x2 > 0 && m_imageViewport.y2 > 0) {
                        // Contour points are stored in image pixels. With an image 600 wide in a
                        // viewport 300 wide, a pointer x of 150 becomes 150 * 600 / 300 = 300. The
                        // other shapes stay in view units until the release converts them.
                        const double cx = qx * double(pImage->getWidth()) / m_imageViewport.x2;
                        const double cy = qy * double(pImage->getHeight()) / m_imageViewport.y2;
                        if (processFreeHandContourROI(cx, cy))
                            update();
                        else
                            information(this, QStringLiteral("The last defined point is not valid for the current "
                                                             "contour ROI. Try again."));
                        m_dFreeDrawX1 = m_dFreeDrawX2 = cx;
                        m_dFreeDrawY1 = m_dFreeDrawY2 = cy;
                    }
                }
            }
        }
        // The editor's border resizes only when the press picked no handle: a crop, distance or
        // tag handle lying on the border is moved, and the window's tools stay as they were.
        if (bLeft && m_bOverEditorBorder) {
            m_bEditorResizing = true;
            m_nEditorLastX = int(std::lround(pEvent->localPos().x()));
            m_nEditorLastY = int(std::lround(pEvent->localPos().y()));
            emit updateCropButtonState(false);
            emit ClickZoomByRect(false);
        }
    }
    if (!bROIHit && !bSkipPanAndZoom && toolZoomByRect() && bLeft)
        startZoomAreaAt(wx, wy);
    if (pEvent->button() == Qt::RightButton) {
        tag_hxspt press;
        press.x = float(px);
        press.y = float(py);
        prepareViewMenu(pEvent, press);
    }
    // Reported at the end, once the press has been fully handled, and only if a part of the
    // distance tool was really grabbed.
    if (bDistanceGrabbed)
        updateDistanceOrCropCoords();
}

// ---- Move ------------------------------------------------------------------------------------------------

// The single view's move handler (CHXSSimpleImageView::mouseMoveEvent) reads alike; the shared
// rules (distance ends, profile lines, crop handles, panning, the zoom area) are steps of that
// class both call. What stays here differs: the tools come from the tool palette, not the context
// menu; the whole-view projection for a tag follows the last pick (the single view: the handle
// held) and is kept after the zoom area stretches (the single view then projects onto its zoom
// rectangle); and this view also drags the distance line, the free profile's ends, seed disks,
// ROIs and free-hand contours.
void CHXSImageView::mouseMoveEvent(QMouseEvent* pEvent)
{
    // Works in two modes: with a held handle the move drags it, otherwise it hovers, offers the
    // move to the ROIs and serves the crop, pan and free-draw tools. Read-outs and the last window
    // position are updated in both.
    makeCurrent();
    // Border states hold for one move only; they are cleared here and tested again further down if
    // the pointer is still over a tag or the editor.
    m_bOverEditorBorder = false;
    m_bOverTagBorder = false;
    // The tool states are read again on each move, so a tool switched between two moves takes
    // effect at once.
    m_bAreaZoom = toolZoomByRect();
    m_bCropMode = switchCropBox();
    m_bPointClickMode = toolPointClick();
    int wx = 0, wy = 0;
    eventWindowPos(pEvent, wx, wy);
    const float W = m_fViewWidth, H = m_fViewHeight;
    createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                     int(m_imageViewport.y2));
    auto visibleProjection = [&]() {
        if (m_nLastPick == PickTag)
            createGlOrtho(0.0f, W, 0.0f, H);
        else
            createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
    };
    // The viewport and projection have to be in place before the window position is transformed,
    // since px and py are meant in that projection.
    visibleProjection();
    double px = 0.0, py = 0.0;
    transformPoints(float(wx), float(wy), px, py);
    // Kept for the next press, which starts free drawing from this position.
    m_dPointerX = px;
    m_dPointerY = py;
    if (m_bZoomAreaDrawing) {
        stretchZoomAreaTo(wx, wy);
        visibleProjection();
    }
    // Steps since the previous move, in window pixels. They are used for panning, moving the crop
    // box and resizing tags, while the handles work with px and py.
    const float dx = float(wx - m_nLastWindowX);
    const float dy = float(wy - m_nLastWindowY);
    const bool bLeftHeld = (pEvent->buttons() & Qt::LeftButton) != 0;
    bool bCropModified = false;
    bool bDistanceMoved = false;
    int nCursorSet = 0;
    const bool bInsideView = px > 0.0 && px <= W && py > 0.0 && py < H;
    if (m_nHeldHandle != 0) {
        changeMouseCursor(m_nHeldHandle);
        if (!dragSharedHandle(m_nHeldHandle, px, py, bDistanceMoved)) {
            switch (m_nHeldHandle) {
            case PickDistanceLine:
                if (strictlyInside(px, py, m_zoomRect)) {
                    const float ox = float(px) - m_fDistanceAnchorX, oy = float(py) - m_fDistanceAnchorY;
                    tag_hxscord moved = m_distanceLine;
                    moved.x1 += ox;
                    moved.x2 += ox;
                    moved.y1 += oy;
                    moved.y2 += oy;
                    // The shift is accepted only if both ends stay inside the visible area, so the
                    // line keeps its length and angle instead of being squeezed at the edge.
                    if (strictlyInside(moved.x1, moved.y1, m_zoomRect) && strictlyInside(moved.x2, moved.y2, m_zoomRect)) {
                        m_distanceLine = moved;
                        // The anchor advances only with an accepted shift. With the anchor at 100
                        // and the pointer at 110, ends at 50 and 90 move to 60 and 100 and the
                        // anchor becomes 110. After a refused shift it stays, so the line catches
                        // up once the pointer comes back.
                        m_fDistanceAnchorX = float(px);
                        m_fDistanceAnchorY = float(py);
                        setProfileData(false);
                        bDistanceMoved = true;
                    }
                    update();
                }
                break;
            case PickFreeProfileA:
            case PickFreeProfileB:
                if (moveDistanceEnd(m_nHeldHandle == PickFreeProfileA, px, py)) {
                    setProfileData(true);
                    update();
                }
                break;
            case PickSeedDisk: {
                const tag_hxscord& z = m_zoomRect;
                float nx = (float(px) - m_fPressX) + m_fSeedX;
                float ny = (float(py) - m_fPressY) + m_fSeedY;
                bool bClampX = false, bClampY = false;
                if (nx < z.x1) {
                    nx = z.x1;
                    bClampX = true;
                } else if (nx > z.x2) {
                    // Keeps the seed one view pixel inside the right edge of the zoom area. With a
                    // zoom width of 100 in a view 500 wide that is 100 / 500 = 0.2 units. The
                    // lower edge, y2, is treated likewise, while the left and upper edges are used
                    // exactly.
                    nx = z.x2 - (z.x2 - z.x1) / W;
                    bClampX = true;
                }
                if (ny < z.y2) {
                    ny = z.y2 + (z.y1 - z.y2) / H;
                    bClampY = true;
                } else if (ny > z.y1) {
                    ny = z.y1;
                    bClampY = true;
                }
                m_fSeedX = nx;
                m_fSeedY = ny;
                if (!bClampX)
                    m_fPressX = float(px);
                if (!bClampY)
                    m_fPressY = float(py);
                update();
                break;
            }
            case PickTag: {
                if (m_bTagResizing) {
                    // Outside the view the steps are passed as zero, so the tag keeps its size
                    // until the pointer returns.
                    resizePickedTag(bInsideView ? dx : 0.0f, bInsideView ? dy : 0.0f);
                    break;
                }
                setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_FIST_CLOSED));
                // The dataset is marked as modified only when a tag was returned by the drag and
                // its own modify flag is set.
                if (CHXSTag* pTag = dragPickedTag(bInsideView, px, py))
                    if (pTag->getModifyFlag() && m_pDataset)
                        m_pDataset->setModified(true);
                break;
            }
            default:
                // Unlike the single-image view, a handle moves only while the pointer is inside the
                // visible part of the image.
                if (m_nHeldHandle >= PickCropFirst && m_nHeldHandle <= PickCropLast && strictlyInside(px, py, m_zoomRect)) {
                    dragHeldCropHandle(px, py, wx, wy);
                    bCropModified = true;
                }
                break;
            }
        }
    } else {
        if (!m_bLeftButton) {
            int nHover = 0;
            // Picks in the same order as the press handler, so the cursor shown while hovering
            // announces what a press would take.
            if (m_bAuto1CrossHair)
                nHover = doSelectionForAuto1CrossHair(pEvent);
            if (nHover == 0) {
                visibleProjection();
                nHover = doSelection(pEvent);
            }
            // Tags are picked on every hover: skipping the pick on the move after one that found a
            // tag would drop the border state every other move, so a press on a comment's border
            // would drag the box instead of resizing it half of the time.
            if (nHover == 0)
                nHover = doTagSelection(pEvent);
            if (nHover == 0 && m_nLastPick == PickTag) {
                changeMouseCursor(0);
                m_bSeedHoverCreate = m_bSeedHoverDone = false;
                // Clearing the last pick returns the next move to the zoomed projection, which was
                // replaced by the whole view while the pointer was over a tag.
                m_nLastPick = 0;
            } else {
                m_nLastPick = nHover;
                changeMouseCursor(nHover);
                m_bSeedHoverDone = nHover == PickSeedDone;
                m_bSeedHoverCreate = nHover == PickSeedCreate;
                if (nHover == PickTag) {
                    m_bOverTag = true;
                    // The border test needs the position in whole-view coordinates. On the first
                    // move onto a tag px and py still belong to the zoomed projection, so the
                    // point is transformed again.
                    createGlOrtho(0.0f, W, 0.0f, H);
                    double ux = 0.0, uy = 0.0;
                    transformPoints(float(wx), float(wy), ux, uy);
                    testTagBorder(int(ux), int(uy));
                }
            }
            update();
        }
        // The ROIs see each move made without a held handle, whether a button is down or not. A
        // non-zero nCursorSet means they chose the cursor, and the tools below then leave both
        // cursor and drag alone.
        if (roiLeftMouseMove(wx, wy, nCursorSet))
            update();
        if (nCursorSet == 0 && !m_bPointClickMode) {
            if (m_bCropMode)
                setCursor(bInsideView ? Qt::CrossCursor : Qt::ArrowCursor);
            else if (!m_bEditorResizing && m_nLastPick == 0)
                setCursor(Qt::ArrowCursor);
            // A box being created grows only while the left button is held and the pointer is
            // inside the visible area; the convert item becomes usable with the first stretch.
            if (m_bCropMode && !m_bCropMoving && m_bCropCreating) {
                if (strictlyInside(px, py, m_zoomRect)) {
                    setCursor(Qt::CrossCursor);
                    if (bLeftHeld) {
                        stretchNewCropTo(px, py, wx, wy);
                        if (m_pConvertCropItem)
                            m_pConvertCropItem->setEnabled(true);
                        bCropModified = true;
                    }
                } else {
                    setCursor(Qt::ArrowCursor);
                }
            } else if (m_bCropMode && (isCurrentMousePosiitionOnCropRect(px, py) || m_bCropMoving)) {
                setCursor(Qt::SizeAllCursor);
                if (bLeftHeld && m_bLeftButton) {
                    dragCropBy(dx, dy);
                    bCropModified = true;
                }
            } else if (m_pCommentEditor && m_pCommentEditor->isVisible() && !bLeftHeld) {
                testEditorBorder(int(std::lround(pEvent->localPos().x())), int(std::lround(pEvent->localPos().y())));
            } else {
                changeMouseCursor(0);
            }
            // Comes after the crop and hover choices so that the drawing cursor wins. Contours are
            // left out of the stretching because they grow by clicks, not by dragging.
            if (m_bFreeDraw) {
                setCursor(Qt::CrossCursor);
                if (m_bFreeDrawStarted && bLeftHeld && (m_nFreeDrawROIType & 0xF) != 15 && bInsideView) {
                    m_dFreeDrawX2 = px;
                    m_dFreeDrawY2 = py;
                    update();
                }
            }
        }
        // Set after the other tools' cursors, so the zoom-area tool has the last word unless an
        // ROI or point-click mode claims the pointer.
        if (m_bAreaZoom && nCursorSet == 0 && !m_bPointClickMode)
            setCursor(bInsideView ? Qt::CrossCursor : Qt::ArrowCursor);
        if (bLeftHeld && toolPan() && !m_bCropMode && nCursorSet == 0 && !m_bPointClickMode) {
            panWhileZoomed(dx, dy);
        } else if (m_bPointClickMode && bLeftHeld && nCursorSet == 0 && !m_bCropMode && !m_bFreeDraw && !toolPan()
                   && bInsideView) {
            setCursor(m_oViewCursor);
        }
    }
    // Position read-out and ruler markers.
    followPointerWithRulerMarkers(wx, wy, m_lastReadoutPos.x, m_lastReadoutPos.y);
    updateScaleValues(m_lastReadoutPos);
    if (m_bEditorResizing && bLeftHeld)
        resizeEditor(int(std::lround(pEvent->localPos().x())), int(std::lround(pEvent->localPos().y())));
    // Must follow all uses of dx and dy, or the next move would measure its step from the wrong
    // position.
    m_nLastWindowX = wx;
    m_nLastWindowY = wy;
    if (bCropModified || bDistanceMoved)
        updateDistanceOrCropCoords();
    QWidget::mouseMoveEvent(pEvent);
}

// ---- Release, double click -----------------------------------------------------------------------------

void CHXSImageView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Finishes whatever the press began: tag editing, free-drawn shapes, seed actions, the crop
    // box, ROI drags and the zoom area. The held handle is needed by several of these steps and is
    // released only after them.
    makeCurrent();
    if (pEvent->button() == Qt::LeftButton) {
        endLeftDrag();
        // A left release while the comment editor is open hands over to onEditTag, unless the
        // button was used to drag a tag or to resize the editor.
        if (!m_bTagDrag && m_pCommentEditor && m_pCommentEditor->isVisible() && !m_bEditorResizing)
            onEditTag();
        if (m_bEditorResizing) {
            m_pCommentEditor->show();
            m_pCommentEditor->setFocus(Qt::OtherFocusReason);
            m_bEditorResizing = false;
            setCursor(Qt::ArrowCursor);
        }
        // Circle and rectangle drawing lasts for one left release, even if no start point was set.
        // A contour survives it and waits for the closing right press.
        if (m_bFreeDraw && (m_nFreeDrawROIType & 0xF) != 15) {
            m_bFreeDraw = false;
            if (m_bFreeDrawStarted) {
                m_bFreeDrawStarted = false;
                double rx = 1.0, ry = 1.0;
                getViewRatio(rx, ry);
                const double y1 = std::min(m_dFreeDrawY1, m_dFreeDrawY2);
                const double y2 = std::max(std::trunc(m_dFreeDrawY1), std::trunc(m_dFreeDrawY2));
                // Dividing by the view ratio converts the drawn ends; with rx = 2 an x of 100
                // becomes 50. The y values are passed smaller first, while the x values keep the
                // order in which they were drawn.
                roiCreateCircleRect(m_nFreeDrawROIType, m_dFreeDrawX1 / rx, y1 / ry, m_dFreeDrawX2 / rx, y2 / ry);
            }
        }
        if (m_bAuto1CrossHair) {
            if (m_nHeldHandle == PickSeedDisk) {
                // Cleared early, so the test further down sees no held handle and the ROIs also
                // receive this mouse-up.
                m_nHeldHandle = 0;
                setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_FIST_OPEN));
            }
            // The seed controls act on release, by the flag their press set; where the button is
            // let go is not tested.
            if (m_bAuto1CreatePressed) {
                emit MeasurementAutoROI();
                setAutoROIRequest(true);
                m_bAuto1CreatePressed = false;
            } else if (m_bAuto1DonePressed) {
                showHideAuto1CrossHair(false);
                if (m_pDataset && m_pDataset->IsKineticData() && autoROIMode() == 2)
                    emit kineticMeasurementAutoROI();
                m_bAuto1DonePressed = false;
                setAutoROIRequest(false);
            }
            if (toolPan())
                unsetCursor();
        }
        // This view keeps its crop box in the dataset; the plain view keeps a normalised rectangle
        // and signals every change of it instead.
        if (m_bCropShown) {
            if (cropBoxKept()) {
                storeCropInDataset();
            } else {
                // A box that is not kept is cleared in the view and in the dataset alike, so that
                // the two do not disagree, and the change is then reported.
                m_bCropShown = false;
                m_cropRect = tag_hxscord();
                if (m_pDataset)
                    m_pDataset->setCropRect(0, 0, 0, 0);
                m_bNewCrop = true;
                updateDistanceOrCropCoords();
            }
            update();
        } else {
            m_cropRect = tag_hxscord();
        }
        int wx = 0, wy = 0;
        eventWindowPos(pEvent, wx, wy);
        if (m_nHeldHandle == 0) {
            if (roiLeftMouseUp(wx, wy))
                update();
        } else if (m_nHeldHandle == PickZoomArea && toolZoomByRect() && !m_bZoomAreaCancelled) {
            if (applyDraggedZoomArea()) {
                roiZoomFactorChanged();
                update();
            }
        }
    }
    // Runs for any button, after the steps above have read the held handle.
    releaseHeldHandle();
    m_bTagResizing = false;
    m_bZoomAreaCancelled = false;
    QWidget::mouseReleaseEvent(pEvent);
}

// Qt delivers a double click in place of the second press, so m_bTagPressed still stems from the
// first one. Over a seed control the event is dropped, so quick repeated clicks there neither open
// an editor nor reach the ROIs.
void CHXSImageView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (m_bSeedHoverCreate || m_bSeedHoverDone)
        return;
    if (pEvent->button() == Qt::LeftButton) {
        if (m_bTagPressed) {
            openEditorOnPickedTag();
        } else {
            int wx = 0, wy = 0;
            eventWindowPos(pEvent, wx, wy);
            roiLeftDoubleClick(wx, wy);
        }
    }
    m_bTagDrag = false;
    QWidget::mouseDoubleClickEvent(pEvent);
}

// ---- Keys -------------------------------------------------------------------------------------------------

void CHXSImageView::keyPressEvent(QKeyEvent* pEvent)
{
    m_bControl = false;
    switch (pEvent->key()) {
    case Qt::Key_Shift:
        m_bShift = true;
        break;
    case Qt::Key_Control:
        m_bControl = true;
        break;
    case Qt::Key_Z:
        // Takes back the last contour point. When none is left, free drawing ends and the shape is
        // reset, so the tool has to be chosen again.
        if (m_bFreeDraw && m_bFreeDrawStarted && !m_lstContourPoints.isEmpty()) {
            m_lstContourPoints.removeLast();
            if (m_lstContourPoints.isEmpty()) {
                m_bFreeDraw = false;
                m_nFreeDrawROIType = 0;
            }
            update();
        }
        break;
    case Qt::Key_Escape:
        // Escape gives up the zoom area being drawn and hides the seed cross-hair in one step.
        cancelZoomAreaDrawing();
        showHideAuto1CrossHair(false);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
        static const QString kDirections[4] = {QStringLiteral("Left"), QStringLiteral("Up"), QStringLiteral("Right"),
                                               QStringLiteral("Down")};
        // Qt numbers these four keys consecutively as Left, Up, Right, Down, so Key_Right -
        // Key_Left = 2 selects "Right". The table must keep this order.
        roiKeyPress(kDirections[pEvent->key() - Qt::Key_Left]);
        update();
        break;
    }
    case Qt::Key_Delete:
        roiRemoveSelected();
        update();
        break;
    default:
        break;
    }
    // Called for handled keys as well; the base class ignores ordinary keys, so Qt passes them on
    // to the parent widget.
    QWidget::keyPressEvent(pEvent);
}

void CHXSImageView::keyReleaseEvent(QKeyEvent* pEvent)
{
    // Shift is tracked by its own press and release because the mouse press hands the state to the
    // ROI selection.
    if (pEvent->key() == Qt::Key_Shift)
        m_bShift = false;
    m_bControl = false;
    QWidget::keyReleaseEvent(pEvent);
}
