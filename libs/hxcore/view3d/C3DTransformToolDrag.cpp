// The transform tool's mouse and key handling: presses that pick a face, scale handle or rotation
// circle, the drag steps that translate, scale and rotate the transformed objects, the release
// that refreshes the windows' slices, Tab and Escape, and the numeric transforms.

#include <GL/glew.h>

#include "hxcore/view3d/C3DTransformTool.h"

#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/View3DWindowAccess_p.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>

#include <cmath>

// Rounds to the nearest pixel and flips y, since Qt counts it from the top: in a scene 400 high, a
// y of 100.4 becomes 300.
void C3DTransformTool::windowPosition(QMouseEvent* pEvent, int& x, int& y) const
{
    x = int(std::floor(pEvent->localPos().x() + 0.5));
    y = (m_pScene ? m_pScene->height() : 0) - int(std::floor(pEvent->localPos().y() + 0.5));
}

void C3DTransformTool::nearestOnHandleLine(int x, int y, Vec3f& oPoint)
{
    double a[3], b[3];
    // On failure oPoint is left alone, so it should already hold a usable point; the press presets
    // it with the handle itself.
    if (!m_pScene || !m_pScene->transformWindowToObjectCoords(x, y, 0.0, &a[0], &a[1], &a[2]) ||
        !m_pScene->transformWindowToObjectCoords(x, y, 1.0, &b[0], &b[1], &b[2]))
        return;
    lineLineIntersect3D(m_oLineFixedPoint, m_oLineHandlePoint, Vec3f(a[0], a[1], a[2]), Vec3f(b[0], b[1], b[2]), oPoint);
}

// Picks the handle under the pointer and sets the one flag that decides what the following moves
// do. The pick names lie in separate ranges far above any hit count, so range tests are enough to
// tell a face, a scale handle, a circle and a miss apart.
bool C3DTransformTool::mousePressEvent(QMouseEvent* pEvent)
{
    const Qt::KeyboardModifiers mods = pEvent->modifiers() & Qt::KeyboardModifierMask;
    int x = 0, y = 0;
    windowPosition(pEvent, x, y);
    if (pEvent->button() == Qt::LeftButton && mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return false;
    // A right press puts the box centre under the pointer at once. It starts no drag and returns
    // before m_oPressTransformation is taken, so that keeps its value from an earlier press.
    if (pEvent->button() == Qt::RightButton) {
        moveTransferedROIObject(x, y, false);
        return false;
    }
    // This is the reference for the whole drag: scaling restarts from it at each step, Escape
    // restores it, and the release compares against it to find out what changed.
    if (C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr)
        m_oPressTransformation = pManager->getTransformedObjectTransformation();
    m_bPressed = true;
    m_bTranslating = m_bScaling = m_bRotating = false;
    m_iPreviousHover = m_iHover = 0;
    m_iActiveHandle = doSelection(x, y);
    const long n = m_iActiveHandle;
    if (n >= FACE_PZ && n <= FACE_PY) {
        m_bTranslating = true;
        setHighLightColorIndices(n);
        m_iActiveFace = n;
    } else if (n >= CORNER_0 && n <= SCALE_PZ) {
        // A face handle scales along its own axis, while a corner handle falls through to all
        // three.
        m_strScalingComponent = (n == SCALE_NX || n == SCALE_PX)   ? QStringLiteral("x")
                                : (n == SCALE_NY || n == SCALE_PY) ? QStringLiteral("y")
                                : (n == SCALE_NZ || n == SCALE_PZ) ? QStringLiteral("z")
                                                                   : QStringLiteral("xyz");
        getDiagonalPoints(n, &m_oLineFixedPoint, &m_oLineHandlePoint);
        // The handle is the fallback should the ray give no point. The point actually grabbed
        // becomes the scale reference, so pressing slightly beside the handle does not make the
        // box jump.
        m_oPreviousPoint = m_oLineHandlePoint;
        nearestOnHandleLine(x, y, m_oPreviousPoint);
        m_oScalePressPoint = m_oPreviousPoint;
        m_bScaling = true;
    } else if (n >= CIRCLE_X && n <= CIRCLE_Z) {
        projectMousePositionToCirclePlane(x, y, n, &m_oPreviousPoint);
        m_oPressPoint = m_oCurrentPoint = m_oPreviousPoint;
        // Shift at the moment of the press chooses between resizing the circle and turning the
        // objects.
        if (mods == Qt::ShiftModifier)
            m_bResizing = true;
        else
            m_bRotating = true;
        m_dArcAngle = 0.0;
    } else {
        // After a miss m_bPressed stays set, so moves until the release neither drag nor look for
        // a hovered handle.
        return false;
    }
    if (m_pScene)
        m_pScene->update();
    return true;
}

// With a button press active, the flag set by the press selects the drag step; otherwise the move
// only updates the hover highlight. Resizing also needs Shift to be still held.
bool C3DTransformTool::mouseMoveEvent(QMouseEvent* pEvent)
{
    int x = 0, y = 0;
    windowPosition(pEvent, x, y);
    if (m_bPressed) {
        const Qt::KeyboardModifiers mods = pEvent->modifiers() & Qt::KeyboardModifierMask;
        if (m_bTranslating) {
            moveTransferedROIObject(x, y, false);
        } else if (m_bScaling) {
            scaleTransferedROIObject(x, y, false);
        } else if (m_bRotating) {
            rotateTransferedROIObject(x, y, false);
        } else if (mods == Qt::ShiftModifier && m_bResizing) {
            const Vec3f C = getCenter();
            projectMousePositionToCirclePlane(x, y, m_iActiveHandle, &m_oCurrentPoint);
            Vec3f oOnLine = m_oCurrentPoint;
            // Dropping the pointer onto the line from the centre through the previous point keeps
            // just the radial part, so moving along the circle does not change the radius.
            projectPointOnLine(m_oCurrentPoint, C, m_oPreviousPoint, oOnLine);
            m_oCurrentPoint = oOnLine;
            double d = (m_oCurrentPoint - m_oPreviousPoint).length();
            // The length has no sign, so the direction is tested: going from 10 to 8 away from the
            // centre gives d = -2 and shrinks the radius by 2.
            if ((m_oPreviousPoint - C) * (m_oCurrentPoint - m_oPreviousPoint) < 0.0)
                d = -d;
            // Only the drawn circle changes, no object. The new radius lasts until updateTool() or
            // a switch into rotate mode derives it from the box again.
            m_dRadius += d;
            m_oPreviousPoint = m_oCurrentPoint;
            if (m_pScene)
                m_pScene->update();
        } else {
            return false;
        }
        return true;
    }
    m_iHover = doSelection(x, y);
    // Every move without a press runs a pick, but a redraw is asked for only when the name
    // changes.
    if (m_iHover != m_iPreviousHover) {
        resetHighLightColorIndices();
        setHighLightColorIndices(m_iHover);
        if (m_pScene)
            m_pScene->update();
    }
    m_iPreviousHover = m_iHover;
    return false;
}

// Moves the box centre to the pointer within a plane through that centre facing the viewer, so the
// depth along the view direction is kept. Each step starts from the current centre and not from
// the press point, which is why it also works for a right press with no drag running.
void C3DTransformTool::moveTransferedROIObject(int x, int y, bool)
{
    const long nPicked = doSelection(x, y);
    m_oPreviousPoint = getCenter();
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // In OpenGL's column-major layout, elements 2, 6 and 10 form the matrix row that yields eye z.
    // Negated, it is the direction in which the view looks, expressed in object coordinates.
    const Vec3f n = Vec3f(-m[2], -m[6], -m[10]).normalized();
    // Two directions spanning the plane that faces the viewer.
    Vec3f u = n ^ Vec3f(1.0, 0.0, 0.0);
    // When looking along the x axis the first cross product vanishes and would span no plane, so y
    // is used instead.
    if (u.length2() < 1e-12)
        u = n ^ Vec3f(0.0, 1.0, 0.0);
    const Vec3f v = n ^ u;
    Vec3f plane[3] = {m_oPreviousPoint, m_oPreviousPoint + u, m_oPreviousPoint + v};
    // Presetting the centre makes the offset zero if the pointer cannot be projected, so nothing
    // moves.
    m_oCurrentPoint = m_oPreviousPoint;
    getPositionOnPlane(plane, x, y, &m_oCurrentPoint);
    if (nPicked > 0)
        setHighLightColorIndices(nPicked);
    const Vec3f d = m_oCurrentPoint - m_oPreviousPoint;
    // The corners are shifted by the same offset as the objects, which keeps the box on them
    // without reading it back.
    for (Vec3f& c : m_oCorners)
        c += d;
    for (C3DObject* pObject : transformedObjects())
        pObject->translate(d);
    if (m_pScene)
        m_pScene->update();
    apply3DROITransferViewtoAll(false);
}

// Turns the pointer's place on the handle line into one factor and applies it along the axes named
// in m_strScalingComponent, the others keeping 1.
void C3DTransformTool::scaleTransferedROIObject(int x, int y, bool)
{
    nearestOnHandleLine(x, y, m_oCurrentPoint);
    // Measured once against the press: the whole displacement of the handle since the press,
    // applied to the transformation of the press, so the number of steps does not matter.
    const Vec3f d = m_oCurrentPoint - m_oScalePressPoint;
    const double dBase = (m_oLineFixedPoint - m_oLineHandlePoint).length();
    // The factor is the new distance from the fixed point divided by the old. With the handle 10
    // away, pulling it out by 5 gives 1.5. A length is never negative, so pulling it 15 back, past
    // the fixed point, gives 0.5 and not a mirrored box. A line of zero length gives 1.
    const double f = dBase > 0.0 ? (m_oLineFixedPoint - (m_oLineHandlePoint + d)).length() / dBase : 1.0;
    const double sx = m_strScalingComponent.contains(QLatin1Char('x')) ? f : 1.0;
    const double sy = m_strScalingComponent.contains(QLatin1Char('y')) ? f : 1.0;
    const double sz = m_strScalingComponent.contains(QLatin1Char('z')) ? f : 1.0;
    C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr;
    if (pManager) {
        Vec3f b[8];
        pManager->getTransformedObjectBoundingBox(b, false);
        const Vec3f oCentre = (b[0] + b[6]) * 0.5;
        for (C3DObject* pObject : transformedObjects()) {
            // This reset must come before the scaling, because the factor counts from the press
            // and not from the last step. All the objects receive the same saved matrix.
            pObject->setTransformation(m_oPressTransformation);
            pObject->scaleArbitraryAxisIndependentOfPrevisousState(oCentre, sx, sy, sz);
        }
    }
    // Moves the box to the scaled objects. The handle line keeps its ends from the press, as the
    // factor needs them.
    updateTool();
    if (m_pScene)
        m_pScene->update();
    apply3DROITransferViewtoAll(false);
    m_oPreviousPoint = m_oCurrentPoint;
}

// Works in steps, unlike scaling: each call turns the objects by the angle between the previous
// and the current pointer position, seen from the box centre.
void C3DTransformTool::rotateTransferedROIObject(int x, int y, bool)
{
    projectMousePositionToCirclePlane(x, y, m_iActiveHandle, &m_oCurrentPoint);
    // Centre and axis are taken once, before anything turns, so all the objects rotate about the
    // same line.
    const Vec3f C = getCenter();
    const Vec3f a = (m_oPreviousPoint - C).normalized();
    const Vec3f b = (m_oCurrentPoint - C).normalized();
    const Vec3f oAxis = getRotationAxis(m_iActiveHandle);
    const double theta = angleBetweenUnitVectors(a, b, oAxis);
    // A step is at most 180 degrees either way, so the single correction in setAngles() is enough
    // to bring a stored angle back into range.
    setAngles(theta * 180.0 / 3.14159265359, m_iActiveHandle);
    // fmod keeps the sign, so the arc stays within one turn in either direction: 6.2 plus 0.2
    // becomes about 0.117.
    m_dArcAngle = std::fmod(m_dArcAngle + theta, 6.28318530718);
    for (C3DObject* pObject : transformedObjects())
        pObject->rotate(C, oAxis, theta);
    updateTool();
    if (m_pScene)
        m_pScene->update();
    apply3DROITransferViewtoAll(false);
    // The next step must measure only the new movement; otherwise the part already applied would
    // be counted again.
    m_oPreviousPoint = m_oCurrentPoint;
}

// Ends the drag, then does the slice refresh that the drag steps leave out. Each listed window is
// compared with this tool's press transformation, and those still equal to it are skipped.
bool C3DTransformTool::mouseReleaseEvent(QMouseEvent*)
{
    resetHighLightColorIndices();
    m_bPressed = m_bTranslating = m_bScaling = m_bRotating = m_bResizing = false;
    m_iActiveFace = m_iActiveHandle = 0;
    const QList<CHXSSequenceWindow*> lstWindows = hxview3d::sequenceWindowsWithVisible3DView(
        CHXProcess::is3DROITransformToolSynchronizedInAllDisplayed3DSequences());
    for (CHXSSequenceWindow* pWindow : lstWindows) {
        C3DScene* pScene = hxview3d::scene(pWindow);
        C3DSGManager* pManager = pScene ? pScene->get3DSGManager() : nullptr;
        if (!pManager || pManager->getTransformedObjectTransformation() == m_oPressTransformation)
            continue;
        // Signalled only when the drag started from the identity, not on later changes to an
        // already transformed object.
        if (m_oPressTransformation.isIdentity())
            pScene->signalTransformationChanged();
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        // The guard belongs to one pass of the loop and restores the cursor however that pass
        // ends, keeping set and restore paired for each window.
        const auto restore = qScopeGuard([] { CHXUtilityFns::restoreCursor(); });
        QList<C3DObject*> lstObjects;
        for (C3DObject* pObject : pManager->getTransformedObjects())
            if (pObject)
                lstObjects.append(pObject);
        // The slices are marked before the refresh is requested, so that the refresh finds them
        // out of date.
        pScene->setSliceDirty(lstObjects, C3DScene::ALL_SLICE_VIEWS, true);
        pScene->update();
        pScene->refreshSliceViews();
        for (C3DObject* pObject : lstObjects)
            pObject->setTransformationChanged(true, true);
    }
    return false;
}

void C3DTransformTool::keyPressEvent(QKeyEvent* pEvent)
{
    switch (m_oKeyMap.value(pEvent->key(), KEY_NONE)) {
    case KEY_NEXT_MODE:
        // Clearing the flags stops a running drag from continuing under the new mode. The modes
        // then cycle from translate to scale to rotate and back to translate.
        m_bTranslating = m_bScaling = m_bRotating = false;
        m_eMode = (m_eMode + 1) % 3;
        updateTransferModeInSequences(static_cast<transfmode>(m_eMode));
        m_strScalingComponent = QStringLiteral("xyz");
        if (m_eMode == ROTATE)
            m_dRadius = (m_oCorners[0] - m_oCorners[6]).length() / 2.0;
        if (m_pScene)
            m_pScene->update();
        break;
    case KEY_CANCEL:
        // The flags are tested before they are cleared below, so Escape restores the objects only
        // while a drag is running and otherwise leaves them alone.
        if ((m_bTranslating || m_bRotating || m_bScaling) && m_pScene && m_pScene->get3DSGManager()) {
            for (C3DObject* pObject : transformedObjects())
                pObject->setTransformation(m_oPressTransformation);
            updateTool();
            m_pScene->update();
        }
        m_bTranslating = m_bScaling = m_bRotating = false;
        break;
    case KEY_END_DRAG:
        // The objects keep the state reached so far. With the flags cleared, further moves do
        // nothing until a new press.
        m_bTranslating = m_bScaling = m_bRotating = false;
        if (m_eMode == SCALE && m_pScene)
            m_pScene->update();
        break;
    case KEY_NONE:
        break;
    }
}

// ---- Numbers ----------------------------------------------------------------------------------------------

void C3DTransformTool::setAngles(double x, double y, double z)
{
    // Stores the values as given: nothing is wrapped into range and no object turns.
    m_dAngleX = x;
    m_dAngleY = y;
    m_dAngleZ = z;
}

double C3DTransformTool::setAngles(double dDelta, long nName)
{
    double* pAngle = nName == CIRCLE_X ? &m_dAngleX : nName == CIRCLE_Y ? &m_dAngleY : nName == CIRCLE_Z ? &m_dAngleZ : nullptr;
    if (!pAngle)
        return 0.0;
    *pAngle += dDelta;
    // For example 350 plus 20 becomes 10, and 10 minus 30 becomes 340. One correction covers
    // changes of up to a full turn from a value already in range.
    if (*pAngle >= 360.0)
        *pAngle -= 360.0;
    else if (*pAngle < 0.0)
        *pAngle += 360.0;
    return *pAngle;
}

void C3DTransformTool::translate(const Vec3f& oOffset)
{
    for (Vec3f& c : m_oCorners)
        c += oOffset;
}

// Scales the corners along the coordinate axes, not along the box's own edges. With a centre at x
// = 2 and a factor of 1.5, a corner at x = 4 goes to 5.
void C3DTransformTool::scale(double dFactor, const Vec3f& oCentre)
{
    for (Vec3f& c : m_oCorners) {
        if (m_strScalingComponent.contains(QLatin1Char('x')))
            c.x = oCentre.x + (c.x - oCentre.x) * dFactor;
        if (m_strScalingComponent.contains(QLatin1Char('y')))
            c.y = oCentre.y + (c.y - oCentre.y) * dFactor;
        if (m_strScalingComponent.contains(QLatin1Char('z')))
            c.z = oCentre.z + (c.z - oCentre.z) * dFactor;
    }
}

void C3DTransformTool::rotate(const Vec3f& oAxis, double dAngle, const Vec3f& oCentre)
{
    for (Vec3f& c : m_oCorners)
        rotatePoint(c, oAxis, dAngle, oCentre);
}

void C3DTransformTool::applyTranslation(const Vec3f& oOffset)
{
    translate(oOffset);
    for (C3DObject* pObject : transformedObjects())
        pObject->translate(oOffset);
    if (m_pScene)
        m_pScene->update();
}

// The factor applies to the objects as they are now, without the return to the press
// transformation that a drag makes. The box is then read back from them.
void C3DTransformTool::applyScaling(const QString& strAxis, double dFactor, const Vec3f& oCentre)
{
    m_strScalingComponent = strAxis;
    const double sx = strAxis == QLatin1String("x") ? dFactor : 1.0;
    const double sy = strAxis == QLatin1String("y") ? dFactor : 1.0;
    const double sz = strAxis == QLatin1String("z") ? dFactor : 1.0;
    for (C3DObject* pObject : transformedObjects())
        pObject->scaleArbitraryAxisIndependentOfPrevisousState(oCentre, sx, sy, sz);
    updateTool();
    if (m_pScene)
        m_pScene->update();
}

// The angle is a target and not a step: with 30 stored, asking for 90 turns by 60 degrees, about
// 1.047 radians, and asking for 90 again turns by nothing.
void C3DTransformTool::applyRotation(const QString& strAxis, double dDegrees)
{
    const Vec3f C = getCenter();
    Vec3f oAxis;
    // Starting from the requested value makes the difference zero when the axis name matches none
    // of the three.
    double dOld = dDegrees;
    if (strAxis == QLatin1String("x")) {
        oAxis = m_oCorners[1] - m_oCorners[0];
        dOld = m_dAngleX;
        m_dAngleX = dDegrees;
    } else if (strAxis == QLatin1String("y")) {
        oAxis = m_oCorners[3] - m_oCorners[0];
        dOld = m_dAngleY;
        m_dAngleY = dDegrees;
    } else if (strAxis == QLatin1String("z")) {
        oAxis = m_oCorners[4] - m_oCorners[0];
        dOld = m_dAngleZ;
        m_dAngleZ = dDegrees;
    }
    const double theta = (dDegrees - dOld) * 2.0 * 3.14159265359 / 360.0;
    oAxis = oAxis.normalized();
    // The box turns about the same centre and axis as the objects. Both were read from the corners
    // beforehand, since this call changes the corners.
    rotate(oAxis, theta, C);
    for (C3DObject* pObject : transformedObjects())
        pObject->rotate(C, oAxis, theta);
    if (m_pScene)
        m_pScene->update();
}
