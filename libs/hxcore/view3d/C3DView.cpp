/*
 * Keeps the state of a 3D view: its bounding box and grid, the slice plane positions, the camera,
 * and the animation timer. updateBBox is the centre of it: it derives the box from the scene's
 * objects, then the grid and the plane ranges from the box, and views with slice planes announce
 * the result by signals. resetView works out the camera distance from the stored box, so the box
 * has to be set first. Drawing and shading modes live in the scene graph manager, and the methods
 * here pass them through. Plane values sit in three-element arrays reached through axisIndex.
 */
#include "hxcore/view3d/C3DView.h"

#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DSGNode.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/C3DToolBase.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QApplication>
#include <QMenu>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

C3DView::C3DView(QWidget* pParent, C3DSGManager* pManager, bool bSlicePlanes)
    : RenderTextWidget(pParent, Qt::WindowFlags())
    , m_pManager(pManager)
    , m_bHasSlicePlanes(bSlicePlanes)
{
    // The assertion acts in debug builds only, and the methods below still test m_pManager before
    // using it.
    Q_ASSERT_X(pManager != nullptr, "C3DView", "p3DSGManager != NULL");
    // Registering the types by name lets signals that carry them be delivered through queued
    // connections.
    qRegisterMetaType<Coord3d>("Coord3d");
    qRegisterMetaType<axis>("axis");
    setFocusPolicy(Qt::StrongFocus);
    fillKeyTable();
    m_oFrameTime.start();
    m_pClickMenu = new QMenu(this);
    connect(m_pClickMenu, SIGNAL(triggered(QAction*)), this, SLOT(onRightClickMenu(QAction*)));
    m_oFont = QApplication::font();
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    // Qt requires a point size above zero, so a preference of 10 gives 11 and one of -5 gives 1.
    m_oFont.setPointSize(std::max(1, prefs.m_n3DTextSize + 1));
}

void C3DView::setGridShown(bool bShow)
{
    m_bGrid = bShow;
    emit update3DToolButtons();
}

void C3DView::setBoundingBoxShown(bool bShow)
{
    m_bBoundingBox = bShow;
    emit update3DToolButtons();
}

void C3DView::setDrawAxis(bool bDraw)
{
    m_bDrawAxis = bDraw;
    emit update3DToolButtons();
}

void C3DView::setViewMode(int nMode)
{
    // kResetDirection is itself a valid mode and the highest one. Setting the current mode again
    // causes no repaint.
    if (nMode < 0 || nMode > kResetDirection || nMode == m_nViewDirection)
        return;
    m_nViewDirection = nMode;
    update();
}

void C3DView::setBox(const Coord3d& oMin, const Coord3d& oMax)
{
    m_oBoxMin = oMin;
    m_oBoxMax = oMax;
}

Coord3d C3DView::getCenter() const
{
    return Coord3d{(m_oBoxMin.x + m_oBoxMax.x) / 2.0, (m_oBoxMin.y + m_oBoxMax.y) / 2.0,
                   (m_oBoxMin.z + m_oBoxMax.z) / 2.0};
}

// Chooses the box in three ways. A valid object named "3dmesh", in any case, decides it alone;
// with no valid object the pasted objects do; otherwise the valid objects are gone through in
// turn. Everything derived from the box is then recomputed, which moves the slice planes back to
// the centre even when bResetView is false.
void C3DView::updateBBox(bool bResetView)
{
    const QList<C3DObject*> objects = boxObjects();
    C3DObject* pSurface = nullptr;
    for (C3DObject* pObject : objects) {
        if (pObject && pObject->isValid() && pObject->getName().toLower() == QStringLiteral("3dmesh")) {
            pSurface = pObject;
            break;
        }
    }
    // Starting from the current box means it survives when there is neither a valid object nor a
    // pasted one.
    Coord3d oMin = m_oBoxMin, oMax = m_oBoxMax;
    bool bAnyValid = false;
    for (C3DObject* pObject : objects)
        bAnyValid = bAnyValid || (pObject && pObject->isValid());
    if (pSurface) {
        pSurface->getBBox(oMin, oMax);
    } else if (!bAnyValid) {
        pastedObjectsBox(oMin, oMax);
    } else {
        // Each object's box in turn; after the first, the box is stretched to hold the origin.
        bool bFirst = true;
        for (C3DObject* pObject : objects) {
            if (!pObject || !pObject->isValid())
                continue;
            pObject->getTransformedBBox(oMin, oMax);
            if (!bFirst) {
                oMin = Coord3d{std::min(oMin.x, 0.0), std::min(oMin.y, 0.0), std::min(oMin.z, 0.0)};
                oMax = Coord3d{std::max(oMax.x, 0.0), std::max(oMax.y, 0.0), std::max(oMax.z, 0.0)};
            }
            bFirst = false;
        }
    }
    // The box must be stored before resetView and getCenter, which read the members and not these
    // locals.
    setBox(oMin, oMax);
    if (bResetView)
        resetView();
    const Coord3d oCentre = getCenter();
    const double dx = oCentre.x - oMax.x, dy = oCentre.y - oMax.y, dz = oCentre.z - oMax.z;
    // The distance from centre to corner is half the diagonal, so the grid is as wide as the whole
    // diagonal: a box of 30 by 40 by 120 gives 130, with a step of 13. makeGrid is called once
    // both values are set.
    m_dGridSize = 2.0 * std::sqrt(dx * dx + dy * dy + dz * dz);
    m_dGridStep = m_dGridSize / 10.0;
    makeGrid();
    const double dMin[3] = {oMin.x, oMin.y, oMin.z};
    const double dMax[3] = {oMax.x, oMax.y, oMax.z};
    float fCentre[3] = {float(std::floor((dMin[0] + dMax[0]) / 2.0)), float(std::floor((dMin[1] + dMax[1]) / 2.0)),
                        float(std::floor((dMin[2] + dMax[2]) / 2.0))};
    // A valid volume replaces the geometric centre with its centre of mass as the starting
    // position of the planes.
    if (C3DVolume* pVolume = m_pManager ? m_pManager->get3DVolume() : nullptr)
        if (pVolume->isValid())
            pVolume->getCenterOfMassForVoxels(fCentre);
    for (int i = 0; i < 3; ++i) {
        float fPosition = fCentre[i];
        // The centre is held between the box limits rounded outwards to whole numbers: for 0.4 to
        // 9.2, a centre of 12 becomes 10.
        if (std::floor(dMin[i]) > fPosition)
            fPosition = float(std::floor(dMin[i]));
        else if (fPosition > std::ceil(dMax[i]))
            fPosition = float(std::ceil(dMax[i]));
        m_fPlaneCurr[i] = fPosition;
        m_fPlaneMin[i] = float(dMin[i]);
        m_fPlaneMax[i] = float(dMax[i]);
    }
    if (m_bHasSlicePlanes) {
        // The box is sent before the plane positions, so receivers know the new range when the
        // positions arrive.
        emit boundingBoxChanged(oMin, oMax);
        emit planeDistanceChanged(X_AXIS_BIT, double(m_fPlaneCurr[0]));
        emit planeDistanceChanged(Y_AXIS_BIT, double(m_fPlaneCurr[1]));
        emit planeDistanceChanged(Z_AXIS_BIT, double(m_fPlaneCurr[2]));
        emit updateAxialSlicePosition(Coord3d{m_fPlaneCurr[0], m_fPlaneCurr[1], m_fPlaneCurr[2]});
    }
    update();
}

// Considers only direct children of the node that are C3DObjects. If the node is absent or holds
// no valid object, both outputs keep the values the caller put in.
void C3DView::pastedObjectsBox(Coord3d& oMin, Coord3d& oMax) const
{
    C3DSGNode* pNode = m_pManager ? m_pManager->getNode(QStringLiteral("Clipboard Pasted Objects")) : nullptr;
    if (!pNode)
        return;
    QList<C3DObject*> objects;
    for (C3DSGNode* pChild : pNode->getChildren())
        if (C3DObject* pObject = qobject_cast<C3DObject*>(pChild))
            objects.append(pObject);
    unionOfBoxes(objects, oMin, oMax);
}

// The first valid box overwrites the outputs, so their incoming values never widen the result: 2
// to 5 and 4 to 9 in x give 2 to 9. It returns false, with the outputs untouched, if no object is
// valid.
bool C3DView::unionOfBoxes(const QList<C3DObject*>& objects, Coord3d& oMin, Coord3d& oMax)
{
    bool bFirst = true;
    for (C3DObject* pObject : objects) {
        if (!pObject || !pObject->isValid())
            continue;
        Coord3d a, b;
        pObject->getBBox(a, b);
        if (bFirst) {
            oMin = a;
            oMax = b;
            bFirst = false;
            continue;
        }
        oMin = Coord3d{std::min(oMin.x, a.x), std::min(oMin.y, a.y), std::min(oMin.z, a.z)};
        oMax = Coord3d{std::max(oMax.x, b.x), std::max(oMax.y, b.y), std::max(oMax.z, b.z)};
    }
    return !bFirst;
}

// Moves a plane and tells the listeners, without limiting the position to the plane's range. The
// animation is stopped for good, since stopAnimation also clears the flag that onActivate checks.
void C3DView::positionSlicePlane(axis eAxis, float fPosition)
{
    stopAnimation();
    const int i = axisIndex(eAxis);
    if (i >= 0) {
        m_fPlaneCurr[i] = fPosition;
        emit planeDistanceChanged(eAxis, double(fPosition));
    }
    emit updateAxialSlicePosition(Coord3d{m_fPlaneCurr[0], m_fPlaneCurr[1], m_fPlaneCurr[2]});
}

void C3DView::stopAnimation()
{
    if (m_oAnimationTimer.isActive())
        m_oAnimationTimer.stop();
    m_bAnimating = false;
}

void C3DView::setShowDistanceLine(bool bShow)
{
    m_bDistanceLine = bShow;
    emit showDistanceLine(bShow);
    emit update3DToolButtons();
}

// Steps to the next direction, wrapping from kResetDirection to 0, and returns the one that was
// left. It does not request a repaint, unlike setViewMode.
int C3DView::toggleView()
{
    const int nPrevious = m_nViewDirection;
    m_nViewDirection = m_nViewDirection == kResetDirection ? 0 : m_nViewDirection + 1;
    return nPrevious;
}

void C3DView::resetView()
{
    resetRotation();
    m_dRotationVelocity = 0.05;
    const Vec3f oMax(m_oBoxMax.x, m_oBoxMax.y, m_oBoxMax.z);
    const Vec3f oCentre((m_oBoxMin.x + m_oBoxMax.x) / 2.0, (m_oBoxMin.y + m_oBoxMax.y) / 2.0,
                        (m_oBoxMin.z + m_oBoxMax.z) / 2.0);
    // Moves the scene back along -z by three times the half diagonal: a diagonal of 130 gives
    // -195.
    m_oTranslation = Vec3f(0.0, 0.0, -3.0 * (oCentre - oMax).length());
}

void C3DView::resetRotation()
{
    // The trackball's reset orientation is the identity.
    if (isTrackballActive())
        m_oTrackball.undoTrackball();
    else
        m_fRotation[0] = m_fRotation[1] = m_fRotation[2] = 0.0f;
}

// fmod keeps the sign, so 370 becomes 10 and -370 becomes -10; the angles stay strictly between
// -360 and 360.
void C3DView::setRotation(double x, double y, double z)
{
    m_fRotation[0] = float(std::fmod(x, 360.0));
    m_fRotation[1] = float(std::fmod(y, 360.0));
    m_fRotation[2] = float(std::fmod(z, 360.0));
}

void C3DView::setRotationImpulse(double x, double y, double z)
{
    setRotation(double(m_fRotation[0]) + 180.0 * x, double(m_fRotation[1]) + 180.0 * y,
                double(m_fRotation[2]) - 180.0 * z);
}

void C3DView::getGLTranslate(GLfloat* pTranslate) const
{
    if (!pTranslate)
        return;
    pTranslate[0] = float(m_oTranslation.x);
    pTranslate[1] = float(m_oTranslation.y);
    pTranslate[2] = float(m_oTranslation.z);
}

drawmode C3DView::getDrawingMode(const QString& strKind) const
{
    return m_pManager ? m_pManager->getDrawingMode(strKind) : DRAW_SOLID;
}

shademode C3DView::getShadingMode(const QString& strKind) const
{
    return m_pManager ? m_pManager->getShadingMode(strKind) : SHADE_SMOOTH_LIT;
}

void C3DView::setDrawingMode(drawmode eMode, const QString& strKind)
{
    // An unchanged mode returns here, so m_nModeChanges counts real changes only and no needless
    // repaint or signal follows.
    if (!m_pManager || m_pManager->getDrawingMode(strKind) == eMode)
        return;
    m_pManager->setDrawingMode(eMode, strKind);
    ++m_nModeChanges;
    update();
    emit update3DToolButtons();
}

void C3DView::setShadingMode(shademode eMode, const QString& strKind)
{
    if (!m_pManager || m_pManager->getShadingMode(strKind) == eMode)
        return;
    m_pManager->setShadingMode(eMode, strKind);
    ++m_nModeChanges;
    update();
    emit update3DToolButtons();
}

// Maps a single axis bit to its array index. Other values, including combined bits, give -1, which
// callers must test before indexing.
int C3DView::axisIndex(axis eAxis)
{
    switch (eAxis) {
    case X_AXIS_BIT:
        return 0;
    case Y_AXIS_BIT:
        return 1;
    case Z_AXIS_BIT:
        return 2;
    }
    return -1;
}

// An unknown axis yields 0, which cannot be told apart from a real limit of 0.
float C3DView::getPlaneMinPosition(axis eAxis) const
{
    const int i = axisIndex(eAxis);
    return i < 0 ? 0.0f : m_fPlaneMin[i];
}

float C3DView::getPlaneMaxPosition(axis eAxis) const
{
    const int i = axisIndex(eAxis);
    return i < 0 ? 0.0f : m_fPlaneMax[i];
}

float C3DView::getPlaneCurrPosition(axis eAxis) const
{
    const int i = axisIndex(eAxis);
    return i < 0 ? 0.0f : m_fPlaneCurr[i];
}

// The silent counterpart of positionSlicePlane: it emits nothing and lets a running animation
// continue.
void C3DView::setPlaneCurrPosition(axis eAxis, float fPosition)
{
    const int i = axisIndex(eAxis);
    if (i >= 0)
        m_fPlaneCurr[i] = fPosition;
}

void C3DView::setPlaneRange(axis eAxis, float fMin, float fMax)
{
    const int i = axisIndex(eAxis);
    if (i < 0)
        return;
    m_fPlaneMin[i] = fMin;
    m_fPlaneMax[i] = fMax;
}

void C3DView::onActivate()
{
    if (m_bAnimating && !m_oAnimationTimer.isActive())
        m_oAnimationTimer.start(10, this);
}

// Stops the timer but leaves m_bAnimating set, so that onActivate can resume the animation.
void C3DView::onDeactivate()
{
    if (m_oAnimationTimer.isActive())
        m_oAnimationTimer.stop();
}

QImage C3DView::getImage()
{
    makeCurrent();
    update();
    // grabFramebuffer renders the view itself before reading the pixels, so the image does not
    // wait for the repaint that update only queues.
    return grabFramebuffer();
}

void C3DView::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == m_oAnimationTimer.timerId()) {
        updateAnimation();
        return;
    }
    // Timers other than the animation's belong to the base class and must be passed on to it.
    RenderTextWidget::timerEvent(pEvent);
}
