// Keyboard, mouse and wheel input of a 3D view: the camera (trackball, pan, zoom), the spin that
// a fast drag leaves behind, the overlay switches and the slice-plane keys.

#include <GL/gl.h>

#include "hxcore/view3d/C3DView.h"

#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSelectionTool.h"
#include "hxcore/view3d/C3DTransformTool.h"
#include "hxcore/view3d/View3DWindowAccess_p.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

/// A rotating drag faster than this fraction of the width a move leaves the scene spinning.
constexpr double kFlickFraction = 0.015;

} // namespace

// The table is the one place that ties a key to an action, and keyPressEvent looks keys up here
// before it offers them to the trackball. A key that is left out can therefore still reach the
// trackball.
void C3DView::fillKeyTable()
{
    const struct {
        int key;
        keyaction action;
    } table[] = {{Qt::Key_O, KEY_GLINFO}, {Qt::Key_V, KEY_VIEW},     {Qt::Key_R, KEY_RESET},
                 {Qt::Key_H, KEY_HELP},   {Qt::Key_D, KEY_DRAWMODE}, {Qt::Key_S, KEY_SHADEMODE},
                 {Qt::Key_G, KEY_GRID},   {Qt::Key_A, KEY_AXIS},     {Qt::Key_B, KEY_BBOX},
                 {Qt::Key_M, KEY_DISTANCE}, {Qt::Key_F, KEY_FPS},    {Qt::Key_Plus, KEY_FASTER},
                 {Qt::Key_Minus, KEY_SLOWER}};
    for (const auto& row : table)
        m_oKeyTable.insert(row.key, row.action);
    // Without slice planes the arrow and page keys stay out of the table, so keyPressEvent can
    // pass them to the trackball if it has a use for them.
    if (!m_bHasSlicePlanes)
        return;
    const struct {
        int key;
        keyaction action;
    } planes[] = {{Qt::Key_P, KEY_PLANES},      {Qt::Key_Left, KEY_X_DOWN},      {Qt::Key_Right, KEY_X_UP},
                  {Qt::Key_PageUp, KEY_Y_UP},   {Qt::Key_PageDown, KEY_Y_DOWN}, {Qt::Key_Down, KEY_Z_DOWN},
                  {Qt::Key_Up, KEY_Z_UP}};
    for (const auto& row : planes)
        m_oKeyTable.insert(row.key, row.action);
}

// ---------------------------------------------------------------------------------------------
// Camera

void C3DView::setTranslationImpulse(double x, double y, double z)
{
    // Impulses add up, so several events that arrive between two frames are not lost. The sign of
    // y is flipped because window y grows downwards while the scene's y grows upwards. A pan drag
    // of 10 pixels to the right calls this with x = 1 and adds 2 to the translation.
    m_oTranslation.x += 2.0 * x;
    m_oTranslation.y -= 2.0 * y;
    m_oTranslation.z += 2.0 * z;
}

void C3DView::startAnimation()
{
    // The interval is in milliseconds, so the spin advances at most about 100 times a second.
    m_oAnimationTimer.start(10, this);
}

// Starts or stops the spin without a real drag. It feeds the trackball a made-up press, move and
// release, then arms the timer that a flick would have started.
void C3DView::startAutoRotate(bool bStart)
{
    // Only the trackball spins.
    if (!isTrackballActive())
        return;
    if (!bStart) {
        stopAnimation();
        return;
    }
    // An empty scene does not arm the spin. If the timer already runs, the flag keeps its value
    // and the code below just gives the trackball a new step.
    if (m_pManager && !m_pManager->getAll3DObjects().isEmpty() && !m_oAnimationTimer.isActive())
        m_bAnimating = true;
    // A simulated drag of the rotation velocity makes the trackball's step.
    const float cx = float(m_iWidth) * 0.5f, cy = float(m_iHeight) * 0.5f;
    m_oTrackball.mouseDown(int(cx), int(cy));
    // The drag runs from the centre to the right by the velocity times half the width. With a
    // width of 800 and a velocity of 0.1 it goes from x = 400 to x = 440, and a negative velocity
    // would drag to the left.
    m_oTrackball.mouseMove(int(cx * float(m_dRotationVelocity) + cx), int(cy));
    m_oTrackball.mouseUp(int(cx * float(m_dRotationVelocity) + cx), int(cy));
    if (m_bAnimating)
        startAnimation();
    else
        stopAnimation();
}

void C3DView::onChangeAutoRotationVelocity(bool bFaster)
{
    if (!isAutoRotationOn())
        return;
    // The change is a tenth of the current velocity, so slowing down approaches zero without
    // changing the direction. From 0.1 a step up gives 0.11, and a step down from there gives
    // 0.099 rather than 0.1.
    m_dRotationVelocity += (bFaster ? 0.1 : -0.1) * m_dRotationVelocity;
    // The timer alone would go on with the old step. The simulated drag has to be repeated for the
    // trackball to take up the new velocity.
    startAutoRotate(true);
}

void C3DView::updateAnimation()
{
    if (animateView())
        update();
    // The spin pauses (still armed) while the window is not the active one.
    if (parentWidget() && !parentWidget()->isActiveWindow())
        m_oAnimationTimer.stop();
    synchronizeAllDisplayed3DViews();
}

// ---------------------------------------------------------------------------------------------
// Cursors and modes

void C3DView::changeMouseCursor(_mousemode eMode, bool bZoomIn)
{
    switch (eMode) {
    case MOUSE_ROTATE:
        setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_FIST_OPEN));
        break;
    case MOUSE_TRANSLATE:
        setCursor(Qt::SizeAllCursor);
        break;
    case MOUSE_ZOOM:
        setCursor(CHXUtilityFns::getHXSCursor(bZoomIn ? HXS_CURSOR_ZOOM_IN : HXS_CURSOR_ZOOM_OUT));
        break;
    case MOUSE_MEASURE:
        setCursor(Qt::CrossCursor);
        break;
    case MOUSE_NONE:
    case MOUSE_SELECT:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void C3DView::setMouseMode(_mousemode eMode)
{
    m_eMouseMode = eMode;
    // This test relies on the order of the enum values: modes outside the range from MOUSE_SELECT
    // to MOUSE_ZOOM keep the present cursor. Check it when adding a mode.
    if (eMode >= MOUSE_SELECT && eMode <= MOUSE_ZOOM)
        changeMouseCursor(eMode, true);
}

void C3DView::setCurrentCameraTool(CameraTool eTool)
{
    m_eCameraTool = eTool;
    // Choosing a tool does not start a mode. The next press translates the tool into a mouse mode,
    // and until then moves have no camera mode to act on.
    m_eMouseMode = MOUSE_NONE;
    switch (eTool) {
    case NoCameraTool:
        setCursor(Qt::ArrowCursor);
        break;
    case ZoomTool:
        setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_ZOOM_OUT));
        break;
    case PanTool:
        setCursor(Qt::SizeAllCursor);
        break;
    case RotateTool:
        setCursor(CHXUtilityFns::getHXSCursor(HXS_CURSOR_FIST_OPEN));
        break;
    }
}

void C3DView::setCurrentMeasureVoxelTool(bool bOn)
{
    m_bMeasureVoxelTool = bOn;
    // Switching the tool off falls back to the cursor of the mode that is current at that moment,
    // since m_eMouseMode was not changed by switching it on.
    changeMouseCursor(bOn ? MOUSE_MEASURE : m_eMouseMode, true);
}

void C3DView::resetCursor()
{
    changeMouseCursor(m_eMouseMode, true);
}

// ---------------------------------------------------------------------------------------------
// Keys

void C3DView::movePlaneByKey(int nIndex, float fDelta)
{
    const axis eAxis = nIndex == 0 ? X_AXIS_BIT : nIndex == 1 ? Y_AXIS_BIT : Z_AXIS_BIT;
    const float fMin = float(nIndex == 0 ? m_oBoxMin.x : nIndex == 1 ? m_oBoxMin.y : m_oBoxMin.z);
    const float fMax = float(nIndex == 0 ? m_oBoxMax.x : nIndex == 1 ? m_oBoxMax.y : m_oBoxMax.z);
    // The plane stops at the faces of the bounding box. With an upper face at 50, a plane at 49.5
    // and a step of 1, the sum 50.5 is cut back to 50. The signals go out even if the plane did
    // not move.
    m_fPlaneCurr[nIndex] = std::min(std::max(m_fPlaneCurr[nIndex] + fDelta, fMin), fMax);
    emit planeDistanceChanged(eAxis, double(m_fPlaneCurr[nIndex]));
    emit update3DPlaneSliders();
}

// A key is offered to the current tool first, then to the key table, and last to the trackball.
// The first taker ends the search, so a tool can claim a key that otherwise has a view action.
void C3DView::keyPressEvent(QKeyEvent* pEvent)
{
    float fStep = 0.1f;
    // Shift selects a fixed fine step of 0.1. Otherwise the step follows the longest box edge: an
    // edge of 4 gives 0.4, so ten steps cross it, while an edge of 250 gives the upper limit of 1.
    if (!(pEvent->modifiers() & Qt::ShiftModifier)) {
        const float e = float(std::fabs(std::max({m_oBoxMax.x - m_oBoxMin.x, m_oBoxMax.y - m_oBoxMin.y,
                                                  m_oBoxMax.z - m_oBoxMin.z})));
        fStep = e <= 10.0f ? e / 10.0f : 1.0f;
    }
    const int nKey = pEvent->key();
    if (C3DToolBase* pTool = getCurrentTool()) {
        if (pTool->isKeyHandled(nKey)) {
            pTool->keyPressEvent(pEvent);
            update();
            return;
        }
    }
    const auto it = m_oKeyTable.constFind(nKey);
    if (it == m_oKeyTable.constEnd()) {
        if (isTrackballActive() && m_oTrackball.hasKey(nKey)) {
            m_oTrackball.keyPressed(nKey);
            pEvent->accept();
            update();
            return;
        }
        // An ignored key event travels on to the parent widget, which keeps shortcuts of the
        // surrounding window working.
        pEvent->ignore();
        return;
    }
    const keyaction eAction = it.value();
    const bool bModifier = (pEvent->modifiers() & Qt::KeyboardModifierMask) != Qt::NoModifier;
    // Plane moves and speed changes must also work with a modifier held: Shift asks for the fine
    // plane step, plus needs Shift on many keyboards, and keypad keys carry a modifier of their
    // own. The range test needs the plane actions to be contiguous in the enum, from KEY_X_DOWN to
    // KEY_Z_UP.
    const bool bMoveOrSpeed = (eAction >= KEY_X_DOWN && eAction <= KEY_Z_UP) || eAction == KEY_FASTER ||
                              eAction == KEY_SLOWER;
    if (!bModifier || bMoveOrSpeed) {
        switch (eAction) {
        case KEY_GLINFO:
            m_bShowOGLInfo = !m_bShowOGLInfo;
            break;
        case KEY_VIEW:
            toggleView();
            break;
        case KEY_RESET:
            if (CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences()) {
                // Every synchronised view goes back to the same scale, from the active window's scene.
                const QList<CHXSSequenceWindow*> lstWindows = hxview3d::sequenceWindowsWithVisible3DView(false);
                // With no sequence window to take a scene from there is nothing to reset, so the
                // key is consumed without a repaint.
                if (lstWindows.isEmpty()) {
                    pEvent->accept();
                    return;
                }
                if (C3DScene* pScene = hxview3d::scene(lstWindows.first()))
                    pScene->onResetAllToSameSynchronizedScale();
                break;
            }
            // The direction is set before the view is reset. It also gives the camera back to the
            // mouse, because the press, move and wheel handlers leave the camera alone in any
            // other direction.
            m_nViewDirection = kResetDirection;
            resetView();
            emit update3DToolButtons();
            break;
        case KEY_HELP:
            m_bHelpExpanded = !m_bHelpExpanded;
            break;
        case KEY_DRAWMODE:
            // Steps through the four modes and wraps round, so mode 3 is followed by mode 0. The
            // number 4 has to match the table of names in getDrawModeAsText.
            setDrawingMode(drawmode((int(getDrawingMode(QStringLiteral("3DMesh"))) + 1) % 4), QStringLiteral("3DMesh"));
            emit update3DToolButtons();
            break;
        case KEY_SHADEMODE:
            setShadingMode(shademode((int(getShadingMode(QStringLiteral("3DMesh"))) + 1) % 4),
                           QStringLiteral("3DMesh"));
            emit update3DToolButtons();
            break;
        case KEY_GRID:
            setGridShown(!m_bGrid);
            break;
        case KEY_AXIS:
            setDrawAxis(!m_bDrawAxis);
            break;
        case KEY_PLANES:
            m_bSlicePlanes = !m_bSlicePlanes;
            emit update3DToolButtons();
            break;
        case KEY_BBOX:
            setBoundingBoxShown(!m_bBoundingBox);
            break;
        case KEY_X_DOWN:
            movePlaneByKey(0, -fStep);
            break;
        case KEY_X_UP:
            movePlaneByKey(0, fStep);
            break;
        case KEY_Y_UP:
            movePlaneByKey(1, fStep);
            break;
        case KEY_Y_DOWN:
            movePlaneByKey(1, -fStep);
            break;
        case KEY_Z_DOWN:
            movePlaneByKey(2, -fStep);
            break;
        case KEY_Z_UP:
            movePlaneByKey(2, fStep);
            break;
        case KEY_DISTANCE:
            setShowDistanceLine(!m_bDistanceLine);
            break;
        case KEY_FPS:
            m_bShowFPS = !m_bShowFPS;
            break;
        case KEY_FASTER:
            onChangeAutoRotationVelocity(true);
            break;
        case KEY_SLOWER:
            onChangeAutoRotationVelocity(false);
            break;
        }
    }
    // A table key pressed with a modifier that blocks its action still ends here, so it is
    // consumed and does not reach the parent widget.
    pEvent->accept();
    update();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void C3DView::setupPickingTransform()
{
    // Mouse events arrive outside painting, when another view's context may be current. Without
    // this call the matrix changes below could land in that context.
    makeCurrent();
    setupView();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    transform();
    recenterTheScene();
}

void C3DView::mousePressEvent(QMouseEvent* pEvent)
{
    if (m_bKFAnimating)
        return;
    m_bDragging = true;
    C3DObject::m_bUserInteraction = true;
    setFocus(Qt::OtherFocusReason);
    pEvent->accept();
    setupPickingTransform();
    if (m_oAnimationTimer.isActive())
        stopAnimation();
    // A tool that takes the press ends the handling here, before a camera mode is chosen.
    // m_bDragging is already set by then, and the release handler clears it.
    if (C3DToolBase* pTool = getCurrentTool())
        if (pTool->mousePressEvent(pEvent))
            return;
    // In a fixed direction such as top or front the tools above still get the press, but no camera
    // drag begins.
    if (m_nViewDirection != kResetDirection)
        return;
    // Cheaper drawing lasts for the drag; mouseReleaseEvent switches it off again before it does
    // anything that can return early.
    CHXProcess::setFast3DRenderingMode(true);
    const Qt::KeyboardModifiers mods = pEvent->modifiers() & Qt::KeyboardModifierMask;
    const Qt::MouseButtons buttons = pEvent->buttons();
    if (isTrackballActive()) {
        // The comparison is with the whole set of held buttons, so a right press while the left
        // button is down sets no axis constraint.
        if (buttons == Qt::RightButton) {
            if (mods == Qt::ControlModifier)
                m_oTrackball.m_iAxisSet = 1;
            else if (mods == Qt::ShiftModifier)
                m_oTrackball.m_iAxisSet = 2;
        }
        m_oTrackball.mouseDown(pEvent->x(), pEvent->y());
    }
    m_iLastMousePos[0] = pEvent->x();
    m_iLastMousePos[1] = pEvent->y();
    update();

    // Kept so that the release handler can go back to the chosen tool's mode after a drag that
    // used another one.
    m_eSavedCameraTool = m_eCameraTool;
    const Qt::MouseButton button = pEvent->button();
    const bool bLeft = button == Qt::LeftButton, bRight = button == Qt::RightButton;
    // The order matters: the specific combinations come first, and the plain left test then
    // catches what remains, such as Alt with the left button. A button that matches no branch,
    // such as the middle one, leaves the mode as it was.
    if (bLeft && mods == Qt::ControlModifier) {
        m_eMouseMode = MOUSE_ZOOM;
    } else if (bRight && mods == Qt::NoModifier) {
        m_eMouseMode = MOUSE_ZOOM;
    } else if ((bLeft || bRight) && mods == Qt::ShiftModifier) {
        m_eMouseMode = MOUSE_TRANSLATE;
    } else if (bLeft) {
        m_eMouseMode = MOUSE_ROTATE;
        if (mods == Qt::NoModifier)
            emit mouseClicked(QStringLiteral("3DView"));
    } else if (bRight && mods == Qt::ControlModifier) {
        m_eMouseMode = MOUSE_ROTATE;
    } else if (bRight && mods == Qt::AltModifier) {
        aboutToShowClickMenu();
        if (m_pClickMenu && !m_pClickMenu->isEmpty())
            m_pClickMenu->popup(QCursor::pos());
        changeMouseCursor(m_eMouseMode, true);
        return;
    }
    // A chosen camera tool replaces the default of an unmodified press, except for the right
    // button. With the pan tool a left drag pans, while Ctrl with the left button still zooms and
    // the right button still zooms.
    if (!bRight && mods == Qt::NoModifier) {
        if (m_eCameraTool == ZoomTool)
            m_eMouseMode = MOUSE_ZOOM;
        else if (m_eCameraTool == PanTool)
            m_eMouseMode = MOUSE_TRANSLATE;
        else if (m_eCameraTool == RotateTool)
            m_eMouseMode = MOUSE_ROTATE;
    }
    changeMouseCursor(m_eMouseMode, true);
}

void C3DView::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bKFAnimating || !m_pManager)
        return;
    pEvent->accept();
    setupPickingTransform();
    const int x = pEvent->x(), y = pEvent->y();
    // Hover selection runs just while no button is held, and is skipped when there are neither
    // loaded organs nor ROIs to find.
    if (pEvent->buttons() == Qt::NoButton && m_pHoverSelectionTool) {
        QStringList lstROIs;
        m_pManager->get3DROINames(&lstROIs);
        if (!m_pManager->getLoadedOrgans().isEmpty() || !lstROIs.isEmpty())
            m_pHoverSelectionTool->mouseMoveEvent(pEvent);
    }
    C3DROI* pROI = m_pManager->getTransformed3DROI();
    Vec3f oAngles;
    if (m_pTransformTool && getCurrentTool() == m_pTransformTool.data())
        oAngles = m_pTransformTool->getAngles();
    if (C3DToolBase* pTool = getCurrentTool()) {
        if (pTool->mouseMoveEvent(pEvent)) {
            if (pROI)
                pROI->set3DROIRotationAngles(oAngles.x, oAngles.y, oAngles.z);
            return;
        }
    }
    if (m_nViewDirection == kResetDirection && m_bDragging) {
        const int dx = x - m_iLastMousePos[0], dy = y - m_iLastMousePos[1];
        // The lower limit of 1 avoids a division by zero while the widget has no width.
        const double dWidth = std::max(m_iWidth, 1);
        switch (m_eMouseMode) {
        case MOUSE_ZOOM:
            // Dragging down gives a positive dy and the zoom-in cursor. The wheel handler uses the
            // same pairing of sign and cursor.
            setTranslationImpulse(0.0, 0.0, dy);
            update();
            changeMouseCursor(MOUSE_ZOOM, dy > 0);
            break;
        case MOUSE_TRANSLATE:
            setTranslationImpulse(dx / 10.0, dy / 10.0, 0.0);
            update();
            break;
        case MOUSE_ROTATE:
            if (!isTrackballActive()) {
                // Euler angles: a drag across the whole width turns by 180 degrees.
                setRotationImpulse(dy / dWidth, dx / dWidth, 0.0);
                update();
                break;
            }
            m_oTrackball.mouseMove(x, y);
            if (!CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences()) {
                // A fast flick arms the spin; a slow move disarms it.
                if (std::abs(dx) / dWidth > kFlickFraction || std::abs(dy) / dWidth > kFlickFraction) {
                    if (!m_pManager->getAll3DObjects().isEmpty() && !m_oAnimationTimer.isActive())
                        m_bAnimating = true;
                } else {
                    m_bAnimating = false;
                }
            }
            update();
            break;
        default:
            break;
        }
        synchronizeAllDisplayed3DViews();
    }
    // Stored for moves without a drag too, so that the next dx and dy measure one event and not
    // the whole path.
    m_iLastMousePos[0] = x;
    m_iLastMousePos[1] = y;
}

void C3DView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (m_bKFAnimating)
        return;
    pEvent->accept();
    CHXProcess::setFast3DRenderingMode(false);
    setupPickingTransform();
    if (C3DToolBase* pTool = getCurrentTool()) {
        // A tool that takes the release must not leave the view in its dragging state, so the
        // flags and the last position are settled here as well as at the end.
        if (pTool->mouseReleaseEvent(pEvent)) {
            m_bDragging = false;
            C3DObject::m_bUserInteraction = false;
            m_iLastMousePos[0] = pEvent->x();
            m_iLastMousePos[1] = pEvent->y();
            update();
            return;
        }
    }
    if (m_nViewDirection == kResetDirection && m_bDragging) {
        if (m_eMouseMode == MOUSE_ROTATE && isTrackballActive()) {
            m_oTrackball.mouseUp(pEvent->x(), pEvent->y());
            // Synchronised views do not start to spin on release, just as the move handler does
            // not arm them.
            if (!CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences()) {
                if (m_bAnimating)
                    startAnimation();
                else
                    stopAnimation();
            }
        }
        // The mode returns to that of the tool chosen at the press. With the pan tool, a Ctrl drag
        // zooms and the release sets the view back to panning.
        switch (m_eSavedCameraTool) {
        case ZoomTool:
            m_eMouseMode = MOUSE_ZOOM;
            break;
        case PanTool:
            m_eMouseMode = MOUSE_TRANSLATE;
            break;
        case RotateTool:
            m_eMouseMode = MOUSE_ROTATE;
            break;
        case NoCameraTool:
            m_eMouseMode = MOUSE_NONE;
            break;
        }
        changeMouseCursor(m_eMouseMode, true);
    }
    // The axis constraint of a right-button drag ends with the drag.
    m_oTrackball.m_iAxisSet = 0;
    m_iLastMousePos[0] = pEvent->x();
    m_iLastMousePos[1] = pEvent->y();
    m_bDragging = false;
    C3DObject::m_bUserInteraction = false;
    update();
}

void C3DView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    pEvent->accept();
    if (pEvent->button() == Qt::LeftButton && m_pManager)
        m_pManager->on3DROILeftDoubleClick(pEvent->x(), pEvent->y());
}

void C3DView::wheelEvent(QWheelEvent* pEvent)
{
    pEvent->accept();
    // The wheel ends a running spin even in a fixed direction, where the zoom below is skipped.
    if (m_oAnimationTimer.isActive())
        stopAnimation();
    if (m_nViewDirection != kResetDirection)
        return;
    const int nDelta = pEvent->angleDelta().y();
    // A usual wheel notch reports 120, which becomes an impulse of -12, the same as dragging 12
    // pixels upwards in zoom mode.
    setTranslationImpulse(0.0, 0.0, nDelta / -10.0);
    if (nDelta < 0)
        changeMouseCursor(MOUSE_ZOOM, true);
    else if (nDelta > 0)
        changeMouseCursor(MOUSE_ZOOM, false);
    else
        setCursor(Qt::ArrowCursor);
    update();
    synchronizeAllDisplayed3DViews();
    // The zoom cursor gives way to that of the current mode after a second. Passing this as the
    // context drops the call if the view is destroyed first.
    QTimer::singleShot(1000, this, [this] { resetCursor(); });
}

void C3DView::showEvent(QShowEvent* pEvent)
{
    emit update3DToolButtons();
    emit updateROIToolsTab3DSyncCheckbox();
    // Resumes a spin that hideEvent paused, provided that the window is active; otherwise
    // updateAnimation would stop the timer again at once.
    if (m_bAnimating && parentWidget() && parentWidget()->isActiveWindow())
        startAnimation();
    RenderTextWidget::showEvent(pEvent);
}

void C3DView::hideEvent(QHideEvent* pEvent)
{
    // While the view is closing, the tool buttons and the checkbox are not told to refresh.
    if (!m_bClosing) {
        emit update3DToolButtons();
        emit updateROIToolsTab3DSyncCheckbox();
    }
    // Stops the timer directly and leaves m_bAnimating set, so showEvent can tell that the scene
    // was spinning.
    if (m_oAnimationTimer.isActive())
        m_oAnimationTimer.stop();
    RenderTextWidget::hideEvent(pEvent);
}
