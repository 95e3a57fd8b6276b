// ROI manager: OpenGL drawing of the ROIs, picking, and the mouse and key handling of the image
// view and of the sequence thumbnails.
#include <GL/glew.h>

#include "hxcore/roi/ROIManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIGeometry.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIViewAccess_p.h"
#include "hxcore/gl/HXSGLPicking.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <GL/glu.h>

#include <QOpenGLWidget>

#include <cmath>
#include <vector>

using namespace hxroi;

namespace {

// Bits of lFlags in drawROIObjects. Picking sets both, 0x1000000 + 0x10000000 = 0x11000000, so
// that handles and labels can be hit as well as ROIs.
constexpr long kDrawHandles = 0x1000000L;
constexpr long kDrawLabels = 0x10000000L;
constexpr long kPickFlags = 0x11000000L;
// Pick names from here on stand for labels, smaller ones for ROIs. Handle names are a range of
// their own and must be tested before this border is used.
constexpr long kFirstLabelName = 100000L;
constexpr int kSelectionBufferSize = 255;
constexpr int kClampMargin = 3;
// Degrees per radian as the rotation has always turned: 180 divided by 3.14159 in single precision.
constexpr double kDegreesPerRadian = 57.29582574928754;

// Four consecutive names, one per corner in the order of getRectCoords. resizeBy subtracts the
// first name to get the corner index back.
bool isHandleName(long lName)
{
    return lName >= kFirstHandleName && lName <= kFirstHandleName + 3;
}

// One side above zero is enough, so a flat ROI is still drawn. With both sides at zero the ROI,
// its handles and its label are left out, and it cannot be picked either.
bool hasExtent(CROIBase* pROI)
{
    double w = 0.0, h = 0.0;
    pROI->getSize(w, h);
    return w > 0.0 || h > 0.0;
}

// Makes the view's context current; false without a view whose context exists.
bool useContext(QOpenGLWidget* pWidget)
{
    if (!pWidget || !pWidget->context())
        return false;
    pWidget->makeCurrent();
    return true;
}

} // namespace

// ---- Geometry of the two view kinds -------------------------------------------------------------

CROIManager::ViewGeometry CROIManager::imageViewGeometry() const
{
    // Read afresh for every mouse event, so a zoom or resize between two events is taken into
    // account.
    ViewGeometry g;
    g.vecScale = viewRatio(m_pImageView);
    g.vecZoom = toolZoomFactor(m_pImageView);
    g.pQuadric = quadric(m_pImageView);
    g.sImageRect = imageRect(m_pImageView);
    g.sZoom = zoomCoords(m_pImageView);
    g.pWidget = viewWidget(m_pImageView);
    return g;
}

// Scale and zoom stay empty for a thumbnail. Code that reads them must use value(i, 1.0), which
// then yields 1, and not index into them.
CROIManager::ViewGeometry CROIManager::thumbnailGeometry(GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                                                         QOpenGLWidget* pWidget)
{
    ViewGeometry g;
    g.pQuadric = pQuadric;
    g.sImageRect = sImageRect;
    g.sZoom = sZoom;
    g.pWidget = pWidget;
    g.bThumbnail = true;
    return g;
}

// ---- Drawing -------------------------------------------------------------------------------------

void CROIManager::drawROIObjects(QVector<double> vecScale, QVector<double> vecZoom, GLUquadric* pQuadric,
                                 HXSCORD sImageRect, HXSCORD sZoom, QOpenGLWidget* pWidget, long lFlags,
                                 unsigned int nRenderMode)
{
    if (m_oROIObjectList.isEmpty())
        return;
    // The name stack needs one entry before glLoadName may replace it, hence the pushed 0. Outside
    // selection mode OpenGL ignores these name calls, so one routine serves both drawing and
    // picking.
    glInitNames();
    glPushName(0);
    glPushMatrix();
    glScaled(vecScale.value(0, 1.0), vecScale.value(1, 1.0), 1.0);
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        if (!p || !hasExtent(p))
            continue;
        if (p->isShown())
            p->drawObject(vecZoom, pQuadric, nRenderMode);
        if (lFlags & kDrawHandles)
            drawSelectionHandle(p, nRenderMode);
    }
    // Labels receive the scale as an argument, so the scaled matrix is removed before they are
    // drawn; otherwise it would still be in force for them.
    glPopMatrix();
    if (lFlags & kDrawLabels) {
        for (CROIBase* p : qAsConst(m_oROIObjectList))
            if (p && p->getLabel() && hasExtent(p))
                p->getLabel()->drawLabel(vecScale, vecZoom, sImageRect, sZoom, pWidget, lFlags, nRenderMode);
    }
    glPopName();
    glFlush();
}

void CROIManager::drawSelectionHandle(CROIBase* pROI, unsigned int nRenderMode)
{
    if (!pROI || !pROI->isSelected())
        return;
    GLfloat fPointSize = 1.0f;
    // Point size and smoothing are global OpenGL state. Both are noted here and put back at the
    // end, so that later drawing is not affected.
    glGetFloatv(GL_POINT_SIZE, &fPointSize);
    const GLboolean bSmooth = glIsEnabled(GL_POINT_SMOOTH);
    glPushMatrix();
    glPointSize(7.0f);
    double r = 0.0, g = 0.0, b = 0.0;
    pROI->getColor(r, g, b);
    glColor3d(r, g, b);
    // Smoothed points look round, which tells rotation handles from the square resize handles.
    if (m_bRotation)
        glEnable(GL_POINT_SMOOTH);
    double c[8];
    pROI->getRectCoords(c);
    for (int i = 0; i < 4; ++i) {
        // A name cannot be loaded between glBegin and glEnd, so each corner has a block of its
        // own.
        if (nRenderMode == GL_SELECT)
            glLoadName(static_cast<GLuint>(kFirstHandleName + i));
        glBegin(GL_POINTS);
        glVertex2d(c[2 * i], c[2 * i + 1]);
        glEnd();
    }
    if (!bSmooth)
        glDisable(GL_POINT_SMOOTH);
    glPointSize(fPointSize);
    glPopMatrix();
}

// ---- Picking --------------------------------------------------------------------------------------

bool CROIManager::pickAt(int x, int y, const ViewGeometry& g, long& lName)
{
    // Finds what lies under a window position by drawing the ROIs once more in selection mode.
    // lName is written on a hit alone; callers set it to 0 beforehand.
    if (m_oROIObjectList.isEmpty() || !useContext(g.pWidget))
        return false;
    const GLint viewport[4] = {GLint(g.sImageRect.x1), GLint(g.sImageRect.y1), GLint(g.sImageRect.x2),
                               GLint(g.sImageRect.y2)};
    std::vector<GLuint> buffer(kSelectionBufferSize);
    GLint nHits = -1;
    // A buffer too small for the hit records makes glRenderMode report -1; the pick is then run
    // again with a larger buffer.
    for (int nAttempt = 0; nHits < 0 && nAttempt < 8; ++nAttempt) {
        // Sizes run 255, 1020, 4080 and so on, for at most eight attempts. If the last one still
        // overflows, the negative count is treated as a miss below.
        if (nAttempt > 0)
            buffer.resize(buffer.size() * 4);
        glSelectBuffer(GLsizei(buffer.size()), buffer.data());
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glRenderMode(GL_SELECT);
        CROILabel::createGlViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glLoadIdentity();
        // The pick region is taken in the viewport the ROIs are drawn into, so that window
        // positions and drawn positions agree.
        gluPickMatrix(x, y, 5.0, 5.0, const_cast<GLint*>(viewport));
        // The projection is multiplied onto the pick matrix, so it has to follow it. y2 is passed
        // as bottom and y1 as top, which makes y grow upwards as in the move limits.
        glOrtho(g.sZoom.x1, g.sZoom.x2, g.sZoom.y2, g.sZoom.y1, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // The same routine as on screen, with the same geometry, so what can be hit matches what
        // is seen.
        drawROIObjects(g.vecScale, g.vecZoom, g.pQuadric, g.sImageRect, g.sZoom, g.pWidget, kPickFlags, GL_SELECT);
        glPopMatrix();
        // Leaving selection mode is what delivers the hit count and completes the buffer. The
        // projection matrix is popped afterwards within the same pass, so a repeated attempt
        // starts from the same stacks.
        nHits = glRenderMode(GL_RENDER);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    if (nHits <= 0)
        return false;
    QList<long> names;
    if (!processHits(nHits, buffer.data(), &names, false))
        return false;
    lName = names.last();
    return true;
}

bool CROIManager::processSelection(int x, int y, long& lName)
{
    return pickAt(x, y, imageViewGeometry(), lName);
}

bool CROIManager::processSelection(int x, int y, GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                                   QOpenGLWidget* pWidget, long& lName)
{
    return pickAt(x, y, thumbnailGeometry(pQuadric, sImageRect, sZoom, pWidget), lName);
}

// ---- Press ------------------------------------------------------------------------------------------

bool CROIManager::pressAt(double x, double y, const ViewGeometry& g, int nPressKind, bool bAdd)
{
    // A press sets the state that dragTo and releaseAt work from: the handle, the label or ROI,
    // whether the button went down on something, and the last position. Kind 1 selects without
    // allowing a drag.
    m_bLabelMoving = false;
    m_lHandleID = 0;
    m_bDragEnabled = nPressKind != 1;
    long lName = 0;
    const bool bHit = pickAt(int(x), int(y), g, lName);
    if (!bHit) {
        // A miss leaves the selection alone for now; releaseAt sees this flag and clears it. The
        // right button clears it at once in rightPressAt.
        m_bMouseDown = false;
    } else if (isHandleName(lName)) {
        // Handles are drawn for selected ROIs, so the selection is kept. dragTo asks for the
        // handle first, ahead of any selected label.
        m_lHandleID = lName;
        m_bMouseDown = true;
    } else {
        // Forgotten before the lookup, because dragTo prefers a selected label to the ROI and
        // would otherwise move the old label.
        m_pSelectedLabel = nullptr;
        if (CROILabel* pLabel = lName >= kFirstLabelName ? findROILabel(lName) : nullptr) {
            deselectAllLabels();
            pLabel->setIsMoving(true);
            pLabel->setIsSelected(true);
            m_pSelectedLabel = pLabel;
            m_bMouseDown = true;
            m_bLabelMoving = true;
        } else if (CROIBase* pROI = findROIObject(lName)) {
            selectROI(pROI, bAdd);
            m_bMouseDown = true;
        }
    }
    // The first drag step is measured from here.
    m_dLastX = x;
    m_dLastY = y;
    return bHit;
}

bool CROIManager::roiLeftMouseDown(double x, double y, int nPressKind, bool bAdd)
{
    return pressAt(x, y, imageViewGeometry(), nPressKind, bAdd);
}

bool CROIManager::roiLeftMouseDown(double x, double y, GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                                   QOpenGLWidget* pWidget, int nPressKind, bool bAdd)
{
    return pressAt(x, y, thumbnailGeometry(pQuadric, sImageRect, sZoom, pWidget), nPressKind, bAdd);
}

// ---- Drag -------------------------------------------------------------------------------------------

void CROIManager::hoverCursor(long lName, const ViewGeometry& g)
{
    // A name that finds no ROI, such as that of a handle, is judged by the locks of the selected
    // ROI.
    bool bPos = false, bSize = false;
    if (CROIBase* pROI = findROIObject(lName))
        pROI->getIsLocked(bPos, bSize);
    else if (m_pSelectedROI)
        m_pSelectedROI->getIsLocked(bPos, bSize);
    setViewCursor(lName, bPos, bSize, g.pWidget);
}

bool CROIManager::dragTo(double x, double y, const ViewGeometry& g, int& nRedraw)
{
    // Without an active drag a move is just hovering: the cursor follows what is below it, and
    // false tells the caller that nothing was dragged.
    if (!m_bDragEnabled || !m_bMouseDown) {
        long lName = 0;
        if (pickAt(int(x), int(y), g, lName)) {
            nRedraw = 1;
            hoverCursor(lName, g);
        }
        return false;
    }
    const HXSCORD& r = g.sImageRect;
    // x2 and y2 are width and height here, not a second corner. With x1 = 10 and x2 = 200 the
    // pointer is held between 13 and 207.
    x = qBound(double(r.x1) + kClampMargin, x, double(r.x1) + r.x2 - kClampMargin);
    y = qBound(double(r.y1) + kClampMargin, y, double(r.y1) + r.y2 - kClampMargin);
    double dx = x - m_dLastX, dy = y - m_dLastY;
    if (g.bThumbnail) {
        // Window pixels become ROI units by the ratio of the zoom extent to the thumbnail size: an
        // extent of 1000 shown 200 pixels wide turns 3 pixels into 15 units.
        dx *= r.x2 != 0.0f ? g.sZoom.x2 / r.x2 : 0.0;
        dy *= r.y2 != 0.0f ? g.sZoom.y1 / r.y2 : 0.0;
    } else {
        // ROI units are stretched by both the view ratio and the zoom before they reach the
        // screen, so both are divided out: 10 pixels at zoom 2 and ratio 1 are 5 units. A zero
        // factor gives no movement.
        const double fx = g.vecZoom.value(0, 1.0) * g.vecScale.value(0, 1.0);
        const double fy = g.vecZoom.value(1, 1.0) * g.vecScale.value(1, 1.0);
        dx = fx != 0.0 ? dx / fx : 0.0;
        dy = fy != 0.0 ? dy / fy : 0.0;
    }

    if (m_lHandleID != 0) {
        if (m_bRotation) {
            // Rotation works on window positions and does not use dx and dy.
            if (rotateBy(g, m_dLastX, m_dLastY, x, y) == 2) {
                // At the limit the last position stays, so that the next move measures from it.
                nRedraw = 1;
                return true;
            }
        } else {
            resizeBy(g, dx, dy);
        }
    } else if (m_pSelectedLabel) {
        m_pSelectedLabel->moveLabel(dx, dy);
    } else if (m_pSelectedROI) {
        if (g.bThumbnail) {
            // With the control key the move goes through moveROIObject, which passes it on to the
            // sequence and applies no limit. Without it the step is limited and stays in this
            // dataset.
            if (isThumbnailControlKeyPressed(g.pWidget)) {
                moveSeqViewROIRelatedObjects(dx, dy);
            } else {
                constrainROIMove(m_pSelectedROI, &dx, &dy, g.sImageRect, g.sZoom);
                moveROISelectedObjects(dx, dy);
            }
        } else {
            // Shift lifts the limit. It is worked out for the current ROI, and the shortened step
            // then applies to the whole selection.
            if (!isShiftKeyPressed(m_pImageView))
                constrainROIMove(m_pSelectedROI, &dx, &dy);
            moveROIObject(dx, dy);
        }
    }
    nRedraw = 1;
    // An axis without movement keeps its old position, so an ROI stopped at the edge waits for the
    // pointer. If it stopped with the pointer at 110 and the pointer goes on to 130, the reference
    // stays 110; coming back to 120 still counts as outward, and at 105 the ROI moves by the
    // distance from 110.
    if (dx != 0.0)
        m_dLastX = x;
    if (dy != 0.0)
        m_dLastY = y;
    return true;
}

bool CROIManager::roiLeftMouseMove(double x, double y, int& nRedraw)
{
    return dragTo(x, y, imageViewGeometry(), nRedraw);
}

bool CROIManager::roiLeftMouseMove(double x, double y, GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                                   QOpenGLWidget* pWidget, int& nRedraw)
{
    return dragTo(x, y, thumbnailGeometry(pQuadric, sImageRect, sZoom, pWidget), nRedraw);
}

void CROIManager::moveROIObject(double dX, double dY)
{
    for (CROIBase* p : getROIObjectList()) {
        if (!p || !p->isSelected())
            continue;
        bool bPos = false, bSize = false;
        p->getIsLocked(bPos, bSize);
        // A locked ROI is passed over and the rest of the selection still moves, unlike with the
        // arrow keys, where a locked one ends the loop.
        if (bPos)
            continue;
        p->moveObject(dX, dY);
        m_bROIModified = true;
        updateROIInSequence(p);
        emit signalInformROIMoved(p->getROIName());
    }
}

void CROIManager::moveSeqViewROIRelatedObjects(double dX, double dY)
{
    moveROIObject(dX, dY);
}

// Moves the selection in this dataset alone: unlike moveROIObject it neither updates the sequence
// nor signals the move.
void CROIManager::moveROISelectedObjects(double dX, double dY)
{
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        if (!p || !p->isSelected())
            continue;
        bool bPos = false, bSize = false;
        p->getIsLocked(bPos, bSize);
        if (bPos)
            continue;
        p->moveObject(dX, dY);
        m_bROIModified = true;
    }
}

void CROIManager::moveROILabels(double dX, double dY)
{
    if (m_pSelectedLabel)
        m_pSelectedLabel->moveLabel(dX, dY);
}

// ---- Rotation and resizing -------------------------------------------------------------------------

int CROIManager::rotateBy(const ViewGeometry& g, double dLastX, double dLastY, double dX, double dY)
{
    // Returns 0 if nothing was turned, 1 for a full step and 2 if the step was cut at the limit.
    // Several selected ROIs, subject ROIs and contours are not turned. Of the two locks, the
    // position lock is the one that counts.
    if (!m_pSelectedROI || getSelectedROICount() > 1 || isSubjectROI(m_pSelectedROI) || isContourROI(m_pSelectedROI))
        return 0;
    bool bPos = false, bSize = false;
    m_pSelectedROI->getIsLocked(bPos, bSize);
    if (bPos || !useContext(g.pWidget))
        return 0;
    double cx = 0.0, cy = 0.0;
    m_pSelectedROI->getCenterPos(cx, cy);
    const HXSCORD& r = g.sImageRect;
    CROILabel::createGlViewport(int(r.x1), int(r.y1), int(r.x2), int(r.y2));
    CROILabel::createGlOrtho(g.sZoom.x1, g.sZoom.x2, g.sZoom.y2, g.sZoom.y1);
    double wx = 0.0, wy = 0.0;
    // The mouse positions are window positions, so the centre is brought there too, scaled first
    // as in drawing. The angle is then measured around it between the last and the new position.
    CROILabel::transformObjectToWindowCoords(float(cx * g.vecScale.value(0, 1.0)), float(cy * g.vecScale.value(1, 1.0)),
                                             wx, wy);
    double dStep = getAngleBetweenVectors(dLastX, dLastY, wx, wy, dX, dY) * -kDegreesPerRadian;
    const double dAngle = m_pSelectedROI->getRotationAngle();
    bool bInside = true;
    // The step is subtracted from the angle, and the result is kept within -180 to 180. At 170
    // degrees a step of -20 would give 190, so it is cut to -10, which ends at 180; copysign keeps
    // the direction.
    if (dAngle - dStep < -180.0 || dAngle - dStep > 180.0) {
        dStep = std::copysign(180.0 - std::fabs(dAngle), dStep);
        bInside = false;
    }
    m_pSelectedROI->rotateObject(dStep);
    // Kept apart from the modified flag until the button is released, when releaseAt merges the
    // two.
    m_bROIRotated = true;
    return bInside ? 1 : 2;
}

bool CROIManager::rotateROIObject(double dLastX, double dLastY, double dX, double dY)
{
    // A turn cut short at the limit also gives false, although the ROI has moved up to it.
    return rotateBy(imageViewGeometry(), dLastX, dLastY, dX, dY) == 1;
}

void CROIManager::resizeBy(const ViewGeometry& g, double dX, double dY)
{
    // Moves one corner while the opposite one stays put, in a rotated ROI as well. Size and centre
    // are worked out in the axes of the ROI and the centre is then turned back.
    if (!m_pSelectedROI || getSelectedROICount() > 1 || isContourROI(m_pSelectedROI))
        return;
    bool bPos = false, bSize = false;
    m_pSelectedROI->getIsLocked(bPos, bSize);
    if (bPos || bSize)
        return;
    const QVector<double> vecRatio = g.bThumbnail ? QVector<double>{1.0, 1.0} : g.vecScale;
    double lx0 = 0.0, ly0 = 0.0;
    // The start of the label line is noted before the change, so that the label can be shifted by
    // the same distance afterwards.
    m_pSelectedROI->getLabelLinePos(lx0, ly0, vecRatio);
    double c[8];
    m_pSelectedROI->getRectCoords(c);
    // Without a handle, as when resizeROIObject is called on its own, corner 0 is moved.
    const int k = isHandleName(m_lHandleID) ? int(m_lHandleID - kFirstHandleName) : 0;
    c[2 * k] += dX;
    c[2 * k + 1] += dY;
    // Corners run around the box, so the opposite one is two further on: 3 leads to 5 % 4 = 1.
    const int a = (k + 2) % 4;
    const double ax = c[2 * a], ay = c[2 * a + 1];
    const double dAngle = m_pSelectedROI->getRotationAngle();
    double px[4], py[4];
    // With the fixed corner as origin and the rotation undone, the sides lie along the axes, and
    // neighbouring corners share an x or a y.
    for (int i = 0; i < 4; ++i) {
        px[i] = c[2 * i] - ax;
        py[i] = c[2 * i + 1] - ay;
        rotatePoint(px[i], py[i], -dAngle);
    }
    // The two neighbours follow the dragged corner. Corners 0 to 3 are top left, bottom left,
    // bottom right and top right, y up. In a box from (0,0) to (20,10), moving corner 0 by (-4,2)
    // puts it at (-24,12) from corner 2; width becomes 24, height 12 and the centre (8,6).
    switch (k) {
    case 0:
        px[1] = px[0];
        py[3] = py[0];
        break;
    case 1:
        px[0] = px[1];
        py[2] = py[1];
        break;
    case 2:
        px[3] = px[2];
        py[1] = py[2];
        break;
    default:
        px[2] = px[3];
        py[0] = py[3];
        break;
    }
    const double w = px[3] - px[0];
    const double h = py[0] - py[1];
    double ncx = px[0] + w / 2.0, ncy = py[1] + h / 2.0;
    // The centre is turned back around the fixed corner before that corner's position is added;
    // the other order would turn it around the coordinate origin.
    rotatePoint(ncx, ncy, dAngle);
    m_pSelectedROI->setCenterPos(ncx + ax, ncy + ay);
    m_pSelectedROI->setSize(w, h);
    double lx1 = 0.0, ly1 = 0.0;
    m_pSelectedROI->getLabelLinePos(lx1, ly1, vecRatio);
    if (CROILabel* pLabel = m_pSelectedROI->getLabel()) {
        const double rx = vecRatio.value(0, 1.0), ry = vecRatio.value(1, 1.0);
        pLabel->moveLabel(rx != 0.0 ? (lx1 - lx0) / rx : 0.0, ry != 0.0 ? (ly1 - ly0) / ry : 0.0);
    }
    m_bROIModified = true;
    emit signalInformROIResized(m_pSelectedROI->getROIName());
}

void CROIManager::resizeROIObject(double dX, double dY)
{
    resizeBy(imageViewGeometry(), dX, dY);
}

// ---- Cursor -----------------------------------------------------------------------------------------

void CROIManager::setViewCursor(long lName, bool bPositionLocked, bool bSizeLocked, QOpenGLWidget* pWidget)
{
    // Name 0 is the placeholder pushed by drawROIObjects and stands for no object, so the cursor
    // stays as it is.
    if (!pWidget || lName == 0)
        return;
    if (isHandleName(lName)) {
        // Corners 0 and 2 lie on one diagonal and 1 and 3 on the other, so each pair shares a
        // resize cursor.
        const bool bLeft = lName == kFirstHandleName || lName == kFirstHandleName + 2;
        const ECURSOR_TYPE eResize = bLeft ? HXS_CURSOR_ROI_RESIZE_LEFT : HXS_CURSOR_ROI_RESIZE_RIGHT;
        const ECURSOR_TYPE eResizeLocked = bLeft ? HXS_CURSOR_ROI_RESIZE_LEFT_LOCKED : HXS_CURSOR_ROI_RESIZE_RIGHT_LOCKED;
        ECURSOR_TYPE eKind = eResize;
        if (!m_bRotation)
            eKind = (bPositionLocked || bSizeLocked || isContourROI(m_pSelectedROI)) ? eResizeLocked : eResize;
        else
            eKind = (bPositionLocked || (!bSizeLocked && isContourROI(m_pSelectedROI))) ? HXS_CURSOR_ROI_ROTATE_LOCKED
                                                                                        : HXS_CURSOR_ROI_ROTATE;
        pWidget->setCursor(CHXUtilityFns::getHXSCursor(eKind));
    } else if (lName < kFirstLabelName) {
        pWidget->setCursor(
            CHXUtilityFns::getHXSCursor(bPositionLocked ? HXS_CURSOR_ROI_MOVE_LOCKED : HXS_CURSOR_ROI_MOVE));
    } else {
        pWidget->setCursor(Qt::PointingHandCursor);
    }
}

void CROIManager::changeMouseCursor(long lName, bool bPositionLocked, bool bSizeLocked)
{
    setViewCursor(lName, bPositionLocked, bSizeLocked, viewWidget(m_pImageView));
}

// ---- Release ----------------------------------------------------------------------------------------

void CROIManager::finishLabelDrag(const ViewGeometry& g)
{
    // The moving flag is set by a press on a label, so a label that is merely still selected is
    // not measured again.
    if (!m_pSelectedLabel || !m_pSelectedLabel->getIsMoving())
        return;
    m_pSelectedLabel->setIsMoving(false);
    CROIBase* pROI = m_pSelectedLabel->getParent();
    if (!pROI)
        return;
    const QVector<double> vecRatio = g.bThumbnail ? QVector<double>{1.0, 1.0} : g.vecScale;
    double lx = 0.0, ly = 0.0;
    pROI->getLabelLinePos(lx, ly, vecRatio);
    double px = 0.0, py = 0.0;
    pROI->getROILabelPos(px, py);
    // The vector runs from the start of the label line to the label and is stored as direction and
    // length: (3,4) gives (0.6,0.8) and 5.
    const double dx = px * vecRatio.value(0, 1.0) - lx;
    const double dy = py * vecRatio.value(1, 1.0) - ly;
    const double dLength = std::sqrt(dx * dx + dy * dy);
    // A label right on the start of its line has no direction. The old one is kept, which also
    // avoids dividing by zero.
    if (dLength != 0.0) {
        pROI->setLabelUnitVecs(dx / dLength, dy / dLength);
        // In the image view the length is stored multiplied by the zoom: 5 at zoom 2 is kept as
        // 10.
        pROI->setROILabelLength(g.bThumbnail ? dLength : dLength * g.vecZoom.value(1, 1.0));
    }
    if (m_pDataset && m_pDataset->IsKineticData()) {
        const auto it = m_oKineticROIObjectList.constFind(pROI->getROIName());
        if (it != m_oKineticROIObjectList.cend()) {
            CROIBase* pFrame = it->value(currentFrameKey(), nullptr);
            // The qualified call copies the CROIBase part alone into the ROI stored for the
            // current frame, leaving what a derived class adds. The test before it avoids copying
            // an ROI onto itself.
            if (pFrame && pFrame != pROI)
                pFrame->CROIBase::operator=(*pROI);
        }
    }
}

void CROIManager::updateROILabelLength()
{
    finishLabelDrag(imageViewGeometry());
}

// Deselects the objects and also drops the pointers and the handle, so that a later drag does not
// act on something no longer selected.
void CROIManager::clearSelectionState()
{
    deselectAllLabels();
    deselectAllObjects();
    m_lHandleID = 0;
    m_pSelectedROI = nullptr;
    m_pSelectedLabel = nullptr;
}

bool CROIManager::releaseAt(double x, double y, const ViewGeometry& g)
{
    m_bDragEnabled = false;
    // Has to come before the selection is cleared, since it needs the selected label.
    finishLabelDrag(g);
    long lName = 0;
    if (pickAt(int(x), int(y), g, lName))
        hoverCursor(lName, g);
    // The press had hit nothing, so this was a click on empty ground and the selection is dropped.
    if (!m_bMouseDown) {
        clearSelectionState();
    } else if (m_pSelectedROI) {
        if (m_bROIRotated) {
            m_bROIModified = true;
            m_bROIRotated = false;
        }
        // In a thumbnail the other datasets follow only with the control key, the same rule as
        // during the drag.
        if (!g.bThumbnail || isThumbnailControlKeyPressed(g.pWidget))
            updateROIsInSequence();
        // Read before the event is signalled, so that the later test does not depend on what that
        // call does to the flag.
        const bool bChanged = m_bROIModified;
        signalROIModifiedEvent(true, true);
        // A moved, resized or turned ROI is measured anew, and whoever lists ROI values follows.
        if (bChanged)
            emit signalInformROIChanged();
    }
    m_bROIRotated = false;
    // True means that the press had hit nothing. The flag itself is not reset here; m_bDragEnabled
    // already stops further dragging.
    return !m_bMouseDown;
}

bool CROIManager::roiLeftMouseUp(double x, double y, int)
{
    return releaseAt(x, y, imageViewGeometry());
}

bool CROIManager::roiLeftMouseUp(double x, double y, GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                                 QOpenGLWidget* pWidget, int)
{
    return releaseAt(x, y, thumbnailGeometry(pQuadric, sImageRect, sZoom, pWidget));
}

// ---- Right button, double click and keys --------------------------------------------------------

bool CROIManager::rightPressAt(double x, double y, const ViewGeometry& g)
{
    // A right press starts with a clean modified flag, selects without adding to the selection and
    // cannot start a drag. A hit on a label gives false, as does a miss.
    m_bROIModified = false;
    const bool bHit = pressAt(x, y, g, 1, false);
    if (!bHit)
        clearSelectionState();
    return bHit && !m_bLabelMoving;
}

bool CROIManager::roiRightMouseDown(double x, double y, int)
{
    return rightPressAt(x, y, imageViewGeometry());
}

bool CROIManager::roiRightMouseDown(double x, double y, GLUquadric* pQuadric, HXSCORD sImageRect, HXSCORD sZoom,
                                    QOpenGLWidget* pWidget, int)
{
    return rightPressAt(x, y, thumbnailGeometry(pQuadric, sImageRect, sZoom, pWidget));
}

bool CROIManager::roiRightMouseUp(double, double, int)
{
    return false;
}

bool CROIManager::roiLeftDoubleClick(double, double)
{
    m_bROIModified = false;
    // The press before the double click has set m_bLabelMoving if it hit a label, and then no
    // dialog is asked for.
    if (!m_bLabelMoving && m_pSelectedROI) {
        emit signalShowROIPropertiesDialog();
        emit signalUpdateROIPropertiesWnd(m_pSelectedROI, m_pDataset);
    }
    m_bLabelMoving = false;
    return true;
}

void CROIManager::showROIPropertiesDialog()
{
    emit signalShowROIPropertiesDialog();
    // The ROI may be null here, as nothing checks for a selection; receivers have to cope with
    // that.
    emit signalUpdateROIPropertiesWnd(m_pSelectedROI, m_pDataset);
}

bool CROIManager::roiKeyPress(QString strKey)
{
    // Steps are in ROI units, not screen pixels, so the same key moves further on screen at a
    // higher zoom. Shift halves the step.
    const double dStep = isShiftKeyPressed(m_pImageView) ? 1.0 : 2.0;
    for (CROIBase* p : getROIObjectList()) {
        if (!p || !p->isSelected())
            continue;
        bool bPos = false, bSize = false;
        p->getIsLocked(bPos, bSize);
        // The first locked ROI ends the loop with false; selected ROIs before it in the list have
        // already moved.
        if (bPos)
            return false;
        double dx = 0.0, dy = 0.0;
        if (strKey == QLatin1String("Left"))
            dx = -dStep;
        else if (strKey == QLatin1String("Right"))
            dx = dStep;
        else if (strKey == QLatin1String("Up"))
            dy = dStep;
        else
            dy = -dStep;
        // The limit is worked out for each ROI by itself, so one at the edge stops while the
        // others go on.
        constrainROIMove(p, &dx, &dy);
        p->moveObject(dx, dy);
    }
    return true;
}
