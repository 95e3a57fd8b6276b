// Single-image view: context-menu tools, picking, mouse, cursors and keys.

#include "hxcore/views/HXSSimpleImageView.h"

#include "hxcore/views/HXSTag.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <GL/glu.h>

#include <cmath>

#include "hxcore/gl/GLSelection_p.h"
#include "ViewMouse_p.h"

using namespace hxviews;

// ---- Context menu --------------------------------------------------------------------------------

bool CHXSSimpleImageView::showMenuItems(int nMask)
{
    const bool bWasOn = m_bContextMenu;
    if (m_bContextMenu) {
        for (const auto& entry : maskedActions())
            entry.first->setVisible((nMask & entry.second) != 0);
        if ((nMask & HXS_MENU_CROP) == 0 && nMask == 0) {
            m_bContextMenu = false;
            return true;
        }
    }
    if ((nMask & 0xFFFF) == 0xFFFF) {
        m_bContextMenu = true;
        for (const auto& entry : maskedActions())
            entry.first->setVisible(true);
        return true;
    }
    return bWasOn;
}

// Reads back the mask from the actions' own visibility, without looking at m_bContextMenu.
int CHXSSimpleImageView::getMenuListItems()
{
    int nMask = 0;
    for (const auto& entry : maskedActions())
        if (entry.first->isVisible())
            nMask |= entry.second;
    return nMask;
}

// Ends the left-button state, so that moves after the menu closes do not go on dragging. In
// area-zoom mode the half-drawn rectangle is dropped too.
void CHXSSimpleImageView::onClickPopupMenu(QAction*)
{
    m_bLeftButton = false;
    if (m_bAreaZoom) {
        m_bZoomAreaDrawing = false;
        m_zoomAreaRect = tag_hxscord();
    }
}

// Area zoom, pan and crop exclude one another. Since each unchecks the others when it is switched
// on, at most one other can be checked here, and else-if is enough. mouseMoveEvent reads the
// area-zoom and crop flags again from the actions, so flag and action must agree.
void CHXSSimpleImageView::DoAreaZoom(bool bOn)
{
    m_bAreaZoom = bOn;
    if (bOn) {
        if (m_pPanAction->isChecked())
            m_pPanAction->setChecked(false);
        else if (m_pCropAction->isChecked())
            m_pCropAction->setChecked(false);
    }
}

void CHXSSimpleImageView::DoPan(bool bOn)
{
    m_bPanMode = bOn;
    if (bOn) {
        if (m_pZoomAreaAction->isChecked())
            m_pZoomAreaAction->setChecked(false);
        else if (m_pCropAction->isChecked())
            m_pCropAction->setChecked(false);
    }
}

void CHXSSimpleImageView::DoCrop(bool bOn)
{
    m_bCropMode = bOn;
    if (bOn) {
        if (m_pZoomAreaAction->isChecked())
            m_pZoomAreaAction->setChecked(false);
        else if (m_pPanAction->isChecked())
            m_pPanAction->setChecked(false);
    }
    // paintGL hides the crop box when the crop action is unchecked, so a repaint is needed both on
    // switching on and on switching off.
    update();
}

// Hiding also empties the rectangle, so showing it again draws nothing until a new drag has given
// it a size.
void CHXSSimpleImageView::setContextZoomRectState(bool bOn)
{
    m_bZoomAreaShown = bOn;
    if (!bOn)
        m_zoomAreaRect = tag_hxscord();
}

// Expects the whole-view projection. The argument is ignored, and a rectangle without width or
// height, such as one just started, draws nothing. The corners may be in either order.
void CHXSSimpleImageView::renderContextZoomRect(unsigned int)
{
    const tag_hxscord& r = m_zoomAreaRect;
    if (r.x2 - r.x1 == 0.0f || r.y2 - r.y1 == 0.0f)
        return;
    glColor3f(1.0f, 1.0f, 1.0f);
    // XOR with white inverts the pixels underneath, which keeps the outline visible on light and
    // dark images. It must be switched off afterwards, or later drawing would be inverted as well.
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    glLineWidth(1.0f);
    glLineStipple(5, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    glBegin(GL_LINE_LOOP);
    glVertex2f(r.x1, r.y1);
    glVertex2f(r.x2, r.y1);
    glVertex2f(r.x2, r.y2);
    glVertex2f(r.x1, r.y2);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_COLOR_LOGIC_OP);
}

// ---- Picking -------------------------------------------------------------------------------------

void CHXSSimpleImageView::eventWindowPos(const QMouseEvent* pEvent, int& x, int& y) const
{
    x = int(std::lround(pEvent->localPos().x()));
    y = height() - int(std::lround(pEvent->localPos().y()));
}

// Draws the handles of the active tools in select mode under the zoomed projection and returns the
// name of the first hit, or 0 for none. Handles of inactive tools are not drawn and so cannot be
// picked. The mouse handlers make the context current before they call this.
int CHXSSimpleImageView::doSelection(QMouseEvent* pEvent)
{
    int wx = 0, wy = 0;
    eventWindowPos(pEvent, wx, wy);
    const auto drawNamed = [&]() {
        if (m_bDistance)
            drawDistancePoints(SelectMode);
        if (m_bLineProfile) {
            if (m_nProfileType == 2)
                drawFreeHandLineProfilePoints(SelectMode);
            else
                drawLineProfile(SelectMode);
        }
        if (m_bDistance || m_nProfileType == 2)
            drawDistanceLines(SelectMode);
        if (m_bCropMode)
            drawCropPoints(SelectMode);
    };
    const SelectionHits hits
        = pickAround(wx, wy, 10.0, m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1, drawNamed);
    return int(hits.firstName());
}

void CHXSSimpleImageView::changeMouseCursor(long lName)
{
    switch (lName) {
    // No hit leaves the cursor as it is, so callers can pass 0 without undoing a cursor set
    // earlier.
    case 0:
        return;
    case PickDistanceA:
    case PickDistanceB:
        setCursor(Qt::CrossCursor);
        return;
    case PickHorizontalProfile:
        setCursor(Qt::SplitVCursor);
        return;
    case PickVerticalProfile:
        setCursor(Qt::SplitHCursor);
        return;
    case PickSeedDisk:
    case PickTag:
        setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_FIST_OPEN));
        return;
    case PickSeedCreate:
    case PickSeedDone:
        setCursor(Qt::PointingHandCursor);
        return;
    default:
        if (!setCropHandleCursor(lName))
            setCursor(Qt::ArrowCursor);
        return;
    }
}

// ---- Mouse ----------------------------------------------------------------------------------------

void CHXSSimpleImageView::mousePressEvent(QMouseEvent* pEvent)
{
    if (!m_pImage)
        return;
    m_bTagDrag = false;
    makeCurrent();
    int wx = 0, wy = 0;
    double px = 0.0, py = 0.0;
    pressPosition(pEvent, wx, wy, px, py);
    bool bDistanceMoved = false;
    int nPick = 0;
    if (pEvent->button() == Qt::LeftButton) {
        m_bLeftButton = true;
        nPick = doSelection(pEvent);
        // Tags are tried after the handles, so a handle lying over a tag wins.
        if (nPick == 0)
            nPick = doTagSelection(pEvent);
        changeMouseCursor(nPick);
        if (!pressSharedHandle(nPick, px, py, bDistanceMoved)) {
            switch (nPick) {
            case PickTag:
                setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_FIST_CLOSED));
                m_fTagDragX = float(px);
                m_fTagDragY = float(py);
                m_bTagDrag = true;
                break;
            default:
                // The handle jumps to the press point at once. The box is kept twice, in view
                // units and in window pixels, and both copies have to move together.
                if (nPick >= PickCropFirst && nPick <= PickCropLast) {
                    moveCropHandle(nPick, float(px), float(py), m_cropRect);
                    moveCropHandle(nPick, float(wx), float(wy), m_cropWindowRect);
                }
                break;
            }
        }
        m_nHeldHandle = nPick;
    }
    // Presses of the other buttons pick nothing and reach the crop step too.
    if (nPick == 0) {
        bool bSkipTools = false;
        // The crop step uses the pointer position saved by the last move, not px and py of this
        // press. When it returns true it has taken the press, and pan and area zoom are skipped.
        if (m_bCropMode && !m_bDistance)
            bSkipTools = pressCropBox(pEvent->button(), m_dPointerX, m_dPointerY, wx, wy);
        if (!bSkipTools && pEvent->button() == Qt::LeftButton) {
            if (m_bPanMode)
                setCursor(Qt::SizeAllCursor);
            if (m_bAreaZoom)
                startZoomAreaAt(wx, wy);
        }
    }
    if (pEvent->button() == Qt::RightButton && m_bContextMenu) {
        m_nLastPick = doTagSelection(pEvent);
        if (m_lstTags.isEmpty()) {
            m_pRemoveTagAction->setEnabled(false);
            m_pRemoveAllTagsAction->setEnabled(false);
        }
        // A tag's pick name is PickFirstTag plus its index in m_lstTags, so PickFirstTag + 2 is
        // the third tag. The message tag can be hit but not removed, as m_pMessageTag still points
        // to it.
        const int nIndex = m_nPickedTag - PickFirstTag;
        const bool bTagHit = m_nLastPick == PickTag && nIndex >= 0 && nIndex < m_lstTags.count()
                             && m_lstTags[nIndex] != m_pMessageTag;
        m_pRemoveTagAction->setEnabled(bTagHit);
        m_pResetZoomAction->setEnabled(m_fZoomFactorX != 1.0f || m_fZoomFactorY != 1.0f);
        m_fRightClickX = m_fPressX;
        m_fRightClickY = m_fPressY;
        // popup returns at once, without waiting for a choice, so the lines below still run before
        // an entry is chosen.
        m_pContextMenu->popup(pEvent->globalPos());
        m_fRightClickViewX = float(m_dPointerX);
        m_fRightClickViewY = float(m_dPointerY);
    }
    if (bDistanceMoved)
        updateDistanceOrCropCoords();
}

// The dataset view's move handler (CHXSImageView::mouseMoveEvent) reads alike and calls the same
// steps for the rules both views share; it differs in where its tools come from, in choosing the
// whole-view projection of a tag by its last pick rather than the handle held, and in the items
// only it drags (distance line, free profile, seed disks, ROIs, free-hand contours).
void CHXSSimpleImageView::mouseMoveEvent(QMouseEvent* pEvent)
{
    m_bOverTag = false;
    makeCurrent();
    int mx = 0, wy = 0;
    eventWindowPos(pEvent, mx, wy);
    m_bAreaZoom = isMenuChecked(m_pZoomAreaAction);
    m_bCropMode = isMenuChecked(m_pCropAction);
    createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                     int(m_imageViewport.y2));
    // Tags are placed in whole-view units, so a held tag is dragged in that projection; other
    // handles and the image use the zoomed one.
    if (m_nHeldHandle == PickTag)
        createGlOrtho(0.0f, m_fViewWidth, 0.0f, m_fViewHeight);
    else
        createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
    const float dx = float(mx - m_nLastWindowX);
    const float dy = float(wy - m_nLastWindowY);
    double px = 0.0, py = 0.0;
    transformPoints(float(mx), float(wy), px, py);
    m_dPointerX = px;
    m_dPointerY = py;
    // stretchZoomAreaTo leaves the whole-view projection set, so the zoomed one has to be put back
    // for the picks below.
    if (m_bZoomAreaDrawing) {
        stretchZoomAreaTo(mx, wy);
        createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
    }
    bool bCropModified = false;
    bool bDistanceMoved = false;
    int nHover = 0;
    // The right edge counts as inside, the other three do not: in a view 400 wide, 400 is inside
    // and 0 is not.
    const bool bInsideView = px > 0.0 && px <= m_fViewWidth && py > 0.0 && py < m_fViewHeight;
    if (m_nHeldHandle != 0) {
        changeMouseCursor(m_nHeldHandle);
        if (!dragSharedHandle(m_nHeldHandle, px, py, bDistanceMoved)) {
            switch (m_nHeldHandle) {
            case PickTag: {
                setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_FIST_CLOSED));
                m_bOverTag = true;
                dragPickedTag(bInsideView, px, py);
                break;
            }
            default:
                // A handle follows the pointer anywhere in the view here; the dataset view keeps it inside
                // the visible part of the image.
                if (m_nHeldHandle >= PickCropFirst && m_nHeldHandle <= PickCropLast && bInsideView) {
                    dragHeldCropHandle(px, py, mx, wy);
                    bCropModified = true;
                }
                break;
            }
        }
    } else {
        // Picking is done while the left button is up. During a drag nHover stays 0, which the
        // branches below read as nothing hit. m_nLastPick is kept because pressPosition chooses
        // its projection by it.
        if (!m_bLeftButton) {
            nHover = doSelection(pEvent);
            if (nHover == 0)
                nHover = doTagSelection(pEvent);
            m_nLastPick = nHover;
            changeMouseCursor(nHover);
            if (nHover == PickTag)
                m_bOverTag = true;
        }
        m_bCropMode = isMenuChecked(m_pCropAction);
        if (m_bCropMode) {
            setCursor(Qt::CrossCursor);
            if (!m_bCropMoving && m_bCropCreating) {
                // A new box follows the pointer only inside the visible part of the image;
                // outside, it keeps its last corner and the cursor turns into an arrow.
                if (strictlyInside(px, py, m_zoomRect)) {
                    if (pEvent->buttons() & Qt::LeftButton) {
                        stretchNewCropTo(px, py, mx, wy);
                        bCropModified = true;
                    }
                } else {
                    setCursor(Qt::ArrowCursor);
                }
            } else if ((isCurrentMousePosiitionOnCropRect(px, py) || m_bCropMoving) && nHover == 0) {
                setCursor(Qt::SizeAllCursor);
                if (m_bLeftButton) {
                    dragCropBy(dx, dy);
                    bCropModified = true;
                }
            } else {
                changeMouseCursor(0);
            }
        } else {
            changeMouseCursor(0);
        }
        // Area zoom comes first, then panning with the left button held, and the plain view cursor
        // applies when no tool is on and nothing is hit.
        if (m_bAreaZoom) {
            setCursor(bInsideView ? Qt::CrossCursor : Qt::ArrowCursor);
        } else if (m_bLeftButton && m_bPanMode && !m_bCropMode && nHover == 0) {
            panWhileZoomed(dx, dy);
        } else if (!m_bCropMode && nHover == 0 && !m_bPanMode && bInsideView) {
            setCursor(m_oViewCursor);
        }
    }
    // This comes after the tool steps because it changes the projection.
    followPointerWithRulerMarkers(mx, wy, m_fPointerZoomX, m_fPointerZoomY);
    // Saved last, since dx and dy above are measured from the previous event's position.
    m_nLastWindowX = mx;
    m_nLastWindowY = wy;
    if (bCropModified) {
        updateDistanceOrCropCoords();
        emit cropModifiedSignal(1);
    }
    if (bDistanceMoved)
        updateDistanceOrCropCoords();
    QOpenGLWidget::mouseMoveEvent(pEvent);
}

// Finishes the drag. Crop and zoom area are settled before releaseHeldHandle, because the zoom
// test needs the held handle it clears. The cancel flag set by Escape lasts until here, so a
// cancelled rectangle is not applied.
void CHXSSimpleImageView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    makeCurrent();
    if (pEvent->button() == Qt::LeftButton) {
        endLeftDrag();
        if (m_bCropShown) {
            const tag_hxscord& r = m_cropRect;
            if (cropBoxKept()) {
                // Turns view units into fractions with y downwards: in a view of 400 by 300, the
                // corners 100, 240 and 300, 60 become 0.25, 0.2 and 0.75, 0.8.
                tag_hxscord n{r.x1 / m_fViewWidth, 1.0f - r.y1 / m_fViewHeight, r.x2 / m_fViewWidth,
                              1.0f - r.y2 / m_fViewHeight};
                setNormalisedCropRect(n);
            } else {
                // A box this small is treated as a click: it is removed, the next press starts a
                // new one, and listeners are told that the crop has gone.
                m_bCropShown = false;
                m_cropRect = tag_hxscord();
                m_normalisedCrop = tag_hxscord();
                m_bNewCrop = true;
                updateDistanceOrCropCoords();
                emit cropModifiedSignal(1);
            }
            update();
        }
        if (m_bAreaZoom && !m_bZoomAreaCancelled && m_nHeldHandle == PickZoomArea && applyDraggedZoomArea())
            update();
    }
    releaseHeldHandle();
    m_bZoomAreaCancelled = false;
    QOpenGLWidget::mouseReleaseEvent(pEvent);
}

bool CHXSSimpleImageView::applyDraggedZoomArea()
{
    m_bZoomChanged = true;
    m_bZoomed = true;
    // This measures the part visible now, not the dragged rectangle, and stops further zooming
    // once 0.1 or less is visible in either direction.
    const bool bTooSmall = std::fabs(m_zoomRect.x2 - m_zoomRect.x1) <= 0.1f
                           || std::fabs(m_zoomRect.y1 - m_zoomRect.y2) <= 0.1f;
    if (bTooSmall)
        return false;
    tag_hxscord area = m_zoomAreaRect;
    swapCoordinates(area);
    // The viewport has the size of the view, so one view unit is one pixel and adding the origin
    // gives a window position. Under the current zoomed projection that becomes a point in the
    // image's view units, which lets zooms nest: with edges at 100 and 300 in a view 400 wide, a
    // drag edge at 100 becomes 150.
    glViewport(int(m_fOriginX), int(m_fOriginY), int(m_fViewWidth), int(m_fViewHeight));
    createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
    double l = 0, t = 0, r = 0, b = 0;
    transformPoints(area.x1 + m_fOriginX, area.y1 + m_fOriginY, l, t);
    transformPoints(area.x2 + m_fOriginX, area.y2 + m_fOriginY, r, b);
    m_zoomRect = tag_hxscord{float(l), float(t), float(r), float(b)};
    m_zoomAreaRect = tag_hxscord();
    // The pan is taken from the new visible edges, so this has to follow the assignment to
    // m_zoomRect.
    getZoomRectValues(&m_fPanX, &m_fPanY);
    return true;
}

void CHXSSimpleImageView::endLeftDrag()
{
    m_bLeftButton = false;
    m_bZoomAreaDrawing = false;
    m_bCropCreating = false;
    m_bCropMoving = false;
}

// One side longer than 5 is enough: a strip of 6 by 0 is kept, a box of 5 by 5 is not.
bool CHXSSimpleImageView::cropBoxKept() const
{
    return std::fabs(m_cropRect.x1 - m_cropRect.x2) > 5.0f || std::fabs(m_cropRect.y1 - m_cropRect.y2) > 5.0f;
}

// Runs on the release of any button. m_nPickedTag is not cleared, so the tag picked last gets
// updateValues even if it was not dragged. The index is checked because the list may have become
// shorter since the pick.
void CHXSSimpleImageView::releaseHeldHandle()
{
    m_nHeldHandle = 0;
    const int nIndex = m_nPickedTag - PickFirstTag;
    if (m_nPickedTag != 0 && nIndex >= 0 && nIndex < m_lstTags.count() && m_lstTags[nIndex])
        m_lstTags[nIndex]->updateValues();
}

// Opposite corners share a diagonal cursor and opposite edges a straight one. False tells
// changeMouseCursor to fall back to the arrow. The names are plain numbers here, so renumbering
// the crop picks has to be carried over by hand.
bool CHXSSimpleImageView::setCropHandleCursor(long lName)
{
    switch (lName) {
    case 8:
    case 10:
        setCursor(Qt::SizeFDiagCursor);
        return true;
    case 9:
    case 11:
        setCursor(Qt::SizeBDiagCursor);
        return true;
    case 12:
    case 14:
        setCursor(Qt::SizeVerCursor);
        return true;
    case 13:
    case 15:
        setCursor(Qt::SizeHorCursor);
        return true;
    default:
        return false;
    }
}

// ---- Keys -----------------------------------------------------------------------------------------

void CHXSSimpleImageView::keyPressEvent(QKeyEvent* pEvent)
{
    m_bShift = false;
    m_bControl = false;
    switch (pEvent->key()) {
    case Qt::Key_Escape:
        cancelZoomAreaDrawing();
        break;
    case Qt::Key_Shift:
        m_bShift = true;
        break;
    case Qt::Key_Control:
        m_bControl = true;
        break;
    default:
        break;
    }
    QOpenGLWidget::keyPressEvent(pEvent);
}

// The release of any key clears both flags, even if Shift or Control is still down.
void CHXSSimpleImageView::keyReleaseEvent(QKeyEvent* pEvent)
{
    m_bShift = false;
    m_bControl = false;
    QOpenGLWidget::keyReleaseEvent(pEvent);
}

// Moves the second corner and holds it within the view: in a view 400 wide, a pointer at 430 gives
// 400. The whole-view projection stays set on return, and the caller has to put its own back.
void CHXSSimpleImageView::stretchZoomAreaTo(int wx, int wy)
{
    createGlOrtho(0.0f, m_fViewWidth, 0.0f, m_fViewHeight);
    double qx = 0.0, qy = 0.0;
    transformPoints(float(wx), float(wy), qx, qy);
    m_zoomAreaRect.x2 = float(std::min<double>(m_fViewWidth, std::max(0.0, qx)));
    m_zoomAreaRect.y2 = float(std::min<double>(m_fViewHeight, std::max(0.0, qy)));
}

// Returns false and leaves the line alone when the point is outside the visible part of the image,
// so callers report a change only when there was one.
bool CHXSSimpleImageView::moveDistanceEnd(bool bFirstEnd, double px, double py)
{
    if (!strictlyInside(px, py, m_zoomRect))
        return false;
    if (bFirstEnd) {
        m_distanceLine.x1 = float(px);
        m_distanceLine.y1 = float(py);
    } else {
        m_distanceLine.x2 = float(px);
        m_distanceLine.y2 = float(py);
    }
    return true;
}

// True means the pick was dealt with here, not that something moved. bDistanceMoved is set but not
// cleared, so the caller must start it at false.
bool CHXSSimpleImageView::pressSharedHandle(int nPick, double px, double py, bool& bDistanceMoved)
{
    switch (nPick) {
    case PickDistanceA:
    case PickDistanceB:
        if (moveDistanceEnd(nPick == PickDistanceA, px, py))
            bDistanceMoved = true;
        return true;
    case PickHorizontalProfile:
        setHorizontalProfileLineCoord(py);
        return true;
    case PickVerticalProfile:
        setVerticalProfileLineCoord(px);
        return true;
    case PickSeedDisk:
        setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_FIST_CLOSED));
        return true;
    default:
        return false;
    }
}

bool CHXSSimpleImageView::dragSharedHandle(int nHandle, double px, double py, bool& bDistanceMoved)
{
    switch (nHandle) {
    case PickDistanceA:
    case PickDistanceB:
        if (moveDistanceEnd(nHandle == PickDistanceA, px, py)) {
            update();
            bDistanceMoved = true;
        }
        return true;
    case PickHorizontalProfile:
    case PickVerticalProfile:
        dragProfileLine(nHandle == PickHorizontalProfile, px, py);
        return true;
    // mouseMoveEvent has already stretched the rectangle through stretchZoomAreaTo, so a repaint
    // is all that is left to do.
    case PickZoomArea:
        if (m_bZoomAreaShown) {
            setCursor(Qt::CrossCursor);
            update();
        }
        return true;
    default:
        return false;
    }
}

// A position outside the view is ignored and the line stays where it was. The profile data is
// refreshed after the new coordinate is set, so that it belongs to the moved line.
void CHXSSimpleImageView::dragProfileLine(bool bHorizontal, double px, double py)
{
    if (bHorizontal) {
        if (py <= 0.0 || py >= m_fViewHeight)
            return;
        setHorizontalProfileLineCoord(py);
    } else {
        if (px <= 0.0 || px > m_fViewWidth)
            return;
        setVerticalProfileLineCoord(px);
    }
    setProfileData(false);
    update();
}

// Returns the moved tag, or null when the pointer is outside the view or the pick has no tag.
CHXSTag* CHXSSimpleImageView::dragPickedTag(bool bInsideView, double px, double py)
{
    const int nIndex = m_nPickedTag - PickFirstTag;
    if (!bInsideView || nIndex < 0 || nIndex >= m_lstTags.count() || !m_lstTags[nIndex])
        return nullptr;
    // The offset is the full distance from the press point, not the step since the last move: a
    // press at 100, 50 and a pointer at 130, 45 give 30, -5. Passing steps instead would lose the
    // earlier movement.
    tag_hxspt offset;
    offset.x = float(px) - m_fTagDragX;
    offset.y = float(py) - m_fTagDragY;
    m_lstTags[nIndex]->calculateValues(offset);
    update();
    return m_lstTags[nIndex];
}

// The first corner stays at the press point, so x2 can fall below x1 and y2 below y1; code that
// reads the box has to sort the corners.
void CHXSSimpleImageView::stretchNewCropTo(double px, double py, int wx, int wy)
{
    m_bNewCrop = false;
    m_cropRect.x2 = float(px);
    m_cropRect.y2 = float(py);
    m_cropWindowRect.x2 = float(wx);
    m_cropWindowRect.y2 = float(wy);
    update();
}

void CHXSSimpleImageView::dragHeldCropHandle(double px, double py, int wx, int wy)
{
    m_bNewCrop = false;
    moveCropHandle(m_nHeldHandle, float(px), float(py), m_cropRect);
    moveCropHandle(m_nHeldHandle, float(wx), float(wy), m_cropWindowRect);
    update();
}

// At a zoom of 1 or less in both directions, dragging does nothing and the cursor is left alone.
void CHXSSimpleImageView::panWhileZoomed(float dx, float dy)
{
    if (m_fZoomFactorX > 1.0f || m_fZoomFactorY > 1.0f) {
        setCursor(Qt::SizeAllCursor);
        panBy(dx, dy);
        update();
    }
}

// Escape can arrive with the button still down. The flag tells the coming release not to apply the
// rectangle, as the held handle is still PickZoomArea then.
void CHXSSimpleImageView::cancelZoomAreaDrawing()
{
    if (m_bZoomAreaDrawing) {
        m_bZoomAreaDrawing = false;
        m_zoomAreaRect = tag_hxscord();
        m_bZoomAreaCancelled = true;
        update();
    }
}

// The two directions are tested apart, so a box against the right edge can still slide up and
// down. A step that would cross an edge is dropped whole: an edge at 380 with a limit of 400 does
// not move for a step of 25. The window copy moves only along with the box.
void CHXSSimpleImageView::dragCropBy(float dx, float dy)
{
    tag_hxscord& r = m_cropRect;
    if (std::min(r.x1, r.x2) + dx >= m_zoomRect.x1 && std::max(r.x1, r.x2) + dx <= m_zoomRect.x2) {
        r.x1 += dx;
        r.x2 += dx;
        m_cropWindowRect.x1 += dx;
        m_cropWindowRect.x2 += dx;
    }
    if (std::min(r.y1, r.y2) + dy >= m_zoomRect.y2 && std::max(r.y1, r.y2) + dy <= m_zoomRect.y1) {
        r.y1 += dy;
        r.y2 += dy;
        m_cropWindowRect.y1 += dy;
        m_cropWindowRect.y2 += dy;
    }
    m_bNewCrop = false;
    m_bCropCreating = false;
    update();
}

// Measures the pointer twice, first in the ruler projection for the marker lines, then in the
// zoomed one for the caller's position. Outside the ruler area it returns early: markers and
// outputs keep their old values, and the ruler projection stays set.
void CHXSSimpleImageView::followPointerWithRulerMarkers(int wx, int wy, float& fZoomX, float& fZoomY)
{
    const float s = m_fScaleMargin;
    createGlOrtho(0.0f, m_fViewWidth - s, 0.0f, m_fViewHeight - s);
    double qx = 0.0, qy = 0.0;
    transformPoints(float(wx), float(wy), qx, qy);
    if (qx < 0.0 || qx >= m_fViewWidth - s || qy < 0.0 || qy >= m_fViewHeight - s)
        return;
    m_fRulerMarkerX = float(qx);
    m_fRulerMarkerY = float(qy);
    createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
    double zx = 0.0, zy = 0.0;
    transformPoints(float(wx), float(wy), zx, zy);
    fZoomX = float(zx);
    fZoomY = float(zy);
    if (m_bDrawScale)
        update();
}

// Chooses the projection by the hover pick of the last move, since the pick for this press has not
// been made yet: whole view over a tag, zoomed otherwise. Clearing the held handle here means that
// a press which hits nothing does not go on dragging the old one.
void CHXSSimpleImageView::pressPosition(const QMouseEvent* pEvent, int& wx, int& wy, double& px, double& py)
{
    eventWindowPos(pEvent, wx, wy);
    m_nLastWindowX = wx;
    m_nLastWindowY = wy;
    createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                     int(m_imageViewport.y2));
    if (m_nLastPick == PickTag)
        createGlOrtho(0.0f, m_fViewWidth, 0.0f, m_fViewHeight);
    else
        createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
    transformPoints(float(wx), float(wy), px, py);
    m_fPressX = float(px);
    m_fPressY = float(py);
    m_nHeldHandle = 0;
}

// A left press off the outline drops the old box and, inside the visible part, starts a new one. A
// press on the outline of a finished box marks it for moving and returns false.
bool CHXSSimpleImageView::pressCropBox(Qt::MouseButton eButton, double px, double py, int wx, int wy)
{
    const bool bOnOutline = isCurrentMousePosiitionOnCropRect(px, py);
    if (eButton == Qt::LeftButton) {
        if (!bOnOutline) {
            m_bNewCrop = true;
            m_bCropShown = false;
        }
        if (m_bNewCrop && strictlyInside(px, py, m_zoomRect)) {
            m_bNewCrop = false;
            m_bCropShown = true;
            m_bCropMoving = false;
            if (!bOnOutline) {
                // Both corners start at the press point. If the mouse does not move, cropBoxKept
                // finds the box too small on release and it is dropped.
                m_cropRect = tag_hxscord{float(px), float(py), float(px), float(py)};
                m_cropWindowRect = tag_hxscord{float(wx), float(wy), float(wx), float(wy)};
                m_bCropCreating = true;
            }
            update();
            updateDistanceOrCropCoords();
            return true;
        }
    }
    // Any button: the moves keep the size-all cursor over the view while the box is marked; only
    // the left button drags it.
    if (bOnOutline)
        m_bCropMoving = true;
    return false;
}

// Works in whole-view units, the ones renderContextZoomRect draws in, and ignores a press outside
// the view. That projection stays set on return.
void CHXSSimpleImageView::startZoomAreaAt(int wx, int wy)
{
    createGlOrtho(0.0f, m_fViewWidth, 0.0f, m_fViewHeight);
    double qx = 0.0, qy = 0.0;
    transformPoints(float(wx), float(wy), qx, qy);
    if (qx < 0.0 || qx > m_fViewWidth || qy < 0.0 || qy > m_fViewHeight)
        return;
    m_zoomAreaRect = tag_hxscord{float(qx), float(qy), float(qx), float(qy)};
    m_bZoomAreaDrawing = true;
    m_bZoomAreaShown = true;
    // Replaces the empty pick of this press, so that the moves go to dragSharedHandle and the
    // release applies the rectangle.
    m_nHeldHandle = PickZoomArea;
    m_bZoomed = true;
    update();
}

