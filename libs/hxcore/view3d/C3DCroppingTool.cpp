// The crop box tool of a 3D view: the box from the corner offsets and back, face picking, the
// face drag with its snapping, the release that commits the box, and Tab for cropping on and off.

#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/view3d/C3DCroppingTool.h"

#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>

#include <cmath>

namespace {

// Corner and edge numbers of one box face. outline walks round the face, plane holds three corners
// that span it, centre two diagonal corners whose mean is the face centre, and edges the indices
// into m_abEdgeHighlight and the edge table of drawEdges.
struct FaceRow {
    long nName;
    int outline[4];
    int plane[3];
    int centre[2];
    int edges[4];
};

// Corners 0 to 3 form the FACE_ZMIN side and 4 to 7 the FACE_ZMAX side, with corner i joined to
// corner i + 4. FACE_XMAX has edges 1, 5, 6 and 9, which drawEdges lists as 1-2, 1-5, 2-6 and 5-6.
// A new numbering has to be carried through all the tables here.
const FaceRow kFaces[6] = {{C3DCroppingTool::FACE_ZMAX, {4, 5, 6, 7}, {4, 5, 6}, {4, 6}, {8, 9, 10, 11}},
                           {C3DCroppingTool::FACE_ZMIN, {0, 1, 2, 3}, {0, 3, 2}, {0, 2}, {0, 1, 2, 3}},
                           {C3DCroppingTool::FACE_XMIN, {3, 0, 4, 7}, {3, 0, 4}, {3, 4}, {3, 4, 7, 11}},
                           {C3DCroppingTool::FACE_XMAX, {1, 2, 6, 5}, {1, 2, 6}, {1, 6}, {1, 5, 6, 9}},
                           {C3DCroppingTool::FACE_YMIN, {0, 1, 5, 4}, {0, 1, 5}, {0, 5}, {0, 4, 5, 8}},
                           {C3DCroppingTool::FACE_YMAX, {2, 3, 7, 6}, {2, 3, 7}, {2, 7}, {2, 6, 7, 10}}};

// Gives null for a value that names no face; callers take that as nothing picked or hovered.
const FaceRow* rowOf(long nFace)
{
    for (const FaceRow& row : kFaces)
        if (row.nName == nFace)
            return &row;
    return nullptr;
}

Vec3f mean(const Vec3f& a, const Vec3f& b)
{
    return (a + b) * 0.5;
}

} // namespace

C3DCroppingTool::C3DCroppingTool(C3DScene* pScene)
    : C3DToolBase(pScene)
{
    m_nToolType = CroppingTool;
    init();
}

C3DCroppingTool::~C3DCroppingTool() = default;

void C3DCroppingTool::init()
{
    m_bShow = true;
    m_oPressTransformation = matrix();
    m_nPreviousHover = m_nHover = 0;
    m_oKeyMap.insert(Qt::Key_Tab, KEY_TOGGLE_CROPPING);
}

// The list is empty without a scene or manager and holds no null entries, so callers loop over it
// without checks.
QList<C3DObject*> C3DCroppingTool::transformedObjects() const
{
    QList<C3DObject*> lst;
    if (C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr)
        for (C3DObject* pObject : pManager->getTransformedObjects())
            if (pObject)
                lst.append(pObject);
    return lst;
}

void C3DCroppingTool::setToolHighlightColorRGB(const double* rgb)
{
    if (rgb)
        for (int i = 0; i < 3; ++i)
            m_adHighlightColor[i] = rgb[i];
}

void C3DCroppingTool::setToolColorRGB(const double* rgb)
{
    if (rgb)
        for (int i = 0; i < 3; ++i)
            m_adToolColor[i] = rgb[i];
}

// ---- The box and its offsets --------------------------------------------------------------------------

void C3DCroppingTool::updateTool()
{
    C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr;
    if (!pManager)
        return;
    // The box is read afresh on each call because updateCroppingBox changes m_oLocal in place; a
    // second run on the same corners would crop them again.
    pManager->getTransformedObjectBoundingBox(m_oLocal, false);
    m_oObjectTransformation = pManager->getTransformedObjectTransformation();
    updateCroppingBox();
    updateCropPlaneEquations();
}

void C3DCroppingTool::updateCroppingBox()
{
    // Taken before the loop, which overwrites corners 0 and 6.
    const Vec3f c = mean(m_oLocal[0], m_oLocal[6]);
    for (int i = 0; i < 8; ++i) {
        const Vec3f d = m_oLocal[i] - c;
        const Vec3f& O = m_oOffsets[i];
        // An offset is a fraction of the distance from the centre to the corner. With x from 0 to
        // 10, corner 0 has d.x = -5 and an offset of -0.4 moves it to 2. In z the sign is
        // reversed: a corner at 10 with d.z = 5 and offset 0.4 moves to 8. updateCroppingVariables
        // forms z offsets with the same reversal, so the two have to change together.
        m_oLocal[i] = Vec3f(m_oLocal[i].x + O.x * d.x, m_oLocal[i].y + O.y * d.y, m_oLocal[i].z - O.z * d.z);
        m_oWorld[i] = m_oLocal[i] * m_oObjectTransformation;
    }
}

void C3DCroppingTool::updateCropPlaneEquations()
{
    for (C3DObject* pObject : transformedObjects())
        pObject->generateCroppinPlaneEquations(m_oOffsets);
}

// Takes eight corners in the space of m_oWorld and derives the offsets from them. The objects'
// planes are not renewed here; that takes updateCropPlaneEquations.
void C3DCroppingTool::setCroppingBBox(Vec3f* pCorners)
{
    if (!pCorners)
        return;
    for (int i = 0; i < 8; ++i)
        m_oWorld[i] = pCorners[i];
    updateCroppingVariables();
}

// The way back from updateCroppingBox: measures how far each face of m_oWorld lies from the same
// face of the object's box, then turns the six distances into corner offsets. Without a manager
// the old offsets stay.
void C3DCroppingTool::updateCroppingVariables()
{
    C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr;
    if (!pManager)
        return;
    Vec3f L[8], T[8];
    pManager->getTransformedObjectBoundingBox(L, false);
    pManager->getTransformedObjectBoundingBox(T, true);
    const Vec3f c = mean(L[0], L[6]);
    const Vec3f* W = m_oWorld;
    // The distance carries no sign, so a face has to lie on or inside the object's box; during a
    // drag translateBBoxFace takes care of that.
    auto inset = [](const Vec3f& m, const Vec3f& a, const Vec3f& b, const Vec3f& d) {
        Vec3f p = m;
        projectPointOnPlane(m, a, b, d, p);
        return (m - p).length();
    };
    const double sYMin = inset(mean(W[0], W[5]), T[0], T[1], T[5]);
    const double sYMax = inset(mean(W[3], W[6]), T[3], T[2], T[6]);
    const double sXMin = inset(mean(W[0], W[7]), T[0], T[3], T[7]);
    const double sXMax = inset(mean(W[1], W[6]), T[1], T[2], T[6]);
    const double sZMax = inset(mean(W[4], W[6]), T[4], T[5], T[6]);
    const double sZMin = inset(mean(W[0], W[2]), T[1], T[2], T[3]);
    for (int i = 0; i < 8; ++i)
        m_oLocal[i] = L[i];
    for (int i : {0, 1, 5, 4})
        m_oLocal[i].y = L[i].y + sYMin;
    for (int i : {3, 2, 6, 7})
        m_oLocal[i].y = L[i].y - sYMax;
    for (int i : {0, 3, 7, 4})
        m_oLocal[i].x = L[i].x + sXMin;
    for (int i : {1, 2, 6, 5})
        m_oLocal[i].x = L[i].x - sXMax;
    // Here z runs against x and y: an inset of 2 on a corner at 10, with the centre at 5, gives 12
    // and so the offset 0.4, which updateCroppingBox subtracts to reach 8.
    for (int i : {4, 5, 6, 7})
        m_oLocal[i].z = L[i].z + sZMax;
    for (int i : {0, 1, 2, 3})
        m_oLocal[i].z = L[i].z - sZMin;
    for (int i = 0; i < 8; ++i) {
        const Vec3f d = L[i] - c;
        // An axis of zero extent has no fraction to give: its offsets stay 0.
        auto fraction = [](double v, double w) { return std::fabs(w) > 0.0 ? v / w : 0.0; };
        m_oOffsets[i] = Vec3f(fraction(m_oLocal[i].x - L[i].x, d.x), fraction(m_oLocal[i].y - L[i].y, d.y),
                              fraction(m_oLocal[i].z - L[i].z, d.z));
    }
}

// Only stores the eight offsets; the box and the objects' planes follow at the next updateTool.
// Null changes nothing.
void C3DCroppingTool::setCroppingBoxOffset(Vec3f* pOffsets)
{
    if (pOffsets)
        for (int i = 0; i < 8; ++i)
            m_oOffsets[i] = pOffsets[i];
}

SCroppingBoxOffset C3DCroppingTool::getCroppingBoxOffset() const
{
    SCroppingBoxOffset o;
    for (int i = 0; i < 8; ++i)
        o.aOffsets[i] = m_oOffsets[i];
    return o;
}

// Only switches edges on, so a change of face needs resetHighLightColorIndices first, as in
// mouseMoveEvent.
void C3DCroppingTool::setHighLightColorIndices(long nFace)
{
    if (const FaceRow* pRow = rowOf(nFace))
        for (int e : pRow->edges)
            m_abEdgeHighlight[e] = true;
}

void C3DCroppingTool::resetHighLightColorIndices()
{
    for (bool& b : m_abEdgeHighlight)
        b = false;
}

Vec3f C3DCroppingTool::faceCentre(long nFace) const
{
    const FaceRow* pRow = rowOf(nFace);
    return pRow ? mean(m_oWorld[pRow->centre[0]], m_oWorld[pRow->centre[1]]) : Vec3f();
}

// Relies on the face names being consecutive from FACE_ZMAX and standing in pairs: an even
// distance from it leads to the next name, an odd one to the name before.
long C3DCroppingTool::oppositeFace(long nFace)
{
    return ((nFace - FACE_ZMAX) % 2 == 0) ? nFace + 1 : nFace - 1;
}

void C3DCroppingTool::getPlane(long nFace, Vec3f* pPlane) const
{
    const FaceRow* pRow = rowOf(nFace);
    if (!pRow || !pPlane)
        return;
    for (int i = 0; i < 3; ++i)
        pPlane[i] = m_oWorld[pRow->plane[i]];
}

// ---- Picking and dragging ---------------------------------------------------------------------------

long C3DCroppingTool::doSelection(int x, int y)
{
    return pickFirstName(x, y, 10.0, [this] { drawSelectionCropHandles(GL_SELECT); });
}

void C3DCroppingTool::getPositionOnPlane(Vec3f* pPlane, int x, int y, Vec3f* pOut)
{
    // The window point at depths 0 and 1 gives two points of the view ray, which is then cut with
    // the plane. If either can't be computed, pOut keeps its old value.
    double a[3], b[3];
    if (!m_pScene || !pPlane || !pOut || !m_pScene->transformWindowToObjectCoords(x, y, 0.0, &a[0], &a[1], &a[2]))
        return;
    if (!m_pScene->transformWindowToObjectCoords(x, y, 1.0, &b[0], &b[1], &b[2]))
        return;
    linePlaneIntersection(Vec3f(a[0], a[1], a[2]), Vec3f(b[0], b[1], b[2]), pPlane[0], pPlane[1], pPlane[2], *pOut);
}

// Moves the four corners of a face and, with bSnap set, checks the result against the object's
// box: a face beyond it is put back on the object's face, and one too near the opposite crop face
// has this step undone. Snapping runs along m_oDragAxis, which has to be set by then.
void C3DCroppingTool::translateBBoxFace(long nFace, Vec3f oDelta, bool bSnap)
{
    const FaceRow* pRow = rowOf(nFace);
    C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr;
    if (!pRow)
        return;
    for (int k : pRow->outline)
        m_oWorld[k] += oDelta;
    if (!bSnap || !pManager)
        return;
    Vec3f T[8];
    pManager->getTransformedObjectBoundingBox(T, true);
    const Vec3f C = mean(T[0], T[6]);
    const Vec3f F = faceCentre(nFace);
    const FaceRow* pObjectRow = rowOf(nFace);
    const Vec3f G = mean(T[pObjectRow->centre[0]], T[pObjectRow->centre[1]]);
    // The T face centres of the axis lines: x (T0,T7)-(T1,T6), y (T0,T5)-(T3,T6).
    const Vec3f Q = faceCentre(oppositeFace(nFace));
    auto outside = [&](const Vec3f& a, const Vec3f& b) {
        Vec3f P = F;
        projectPointOnLine(F, a, b, P);
        // The face must be at least as far from the middle line as the object's own face, and
        // nearer to that face than the opposite crop face is. The second test excludes a face
        // pulled through the box and out at the far side.
        return (F - P).length() >= (C - G).length() && (F - G).length() < (Q - G).length();
    };
    bool bOutside = false;
    // A z face has to pass against both the x and the y middle line; the other faces are tested
    // against one.
    if (nFace == FACE_ZMAX || nFace == FACE_ZMIN)
        bOutside = outside(mean(T[0], T[7]), mean(T[2], T[5])) && outside(mean(T[2], T[7]), mean(T[0], T[5]));
    else if (nFace == FACE_XMIN || nFace == FACE_XMAX)
        bOutside = outside(mean(T[0], T[5]), mean(T[3], T[6]));
    else
        bOutside = outside(mean(T[0], T[7]), mean(T[1], T[6]));
    if (bOutside) {
        // Rows follow the order of the face names, since nFace - FACE_ZMAX is the index.
        static const int kObjectPlanes[6][3] = {{4, 5, 6}, {0, 1, 2}, {3, 0, 4}, {1, 2, 6}, {0, 1, 5}, {2, 3, 7}};
        const int* p = kObjectPlanes[nFace - FACE_ZMAX];
        Vec3f S = F;
        // With the object from x 0 to 10 and the face dragged along the centre line to 11, S lies
        // at 10 and the corners go back by 1.
        linePlaneIntersection(m_oDragAxis[0], m_oDragAxis[1], T[p[0]], T[p[1]], T[p[2]], S);
        for (int k : pRow->outline)
            m_oWorld[k] -= (F - S);
        return;
    }
    // Keeps a gap to the opposite face. With G at 10 and Q at 2, a move to 3 stands, as 1.1 * 7 =
    // 7.7 is below 8, while a move to 2.7 gives 8.03 and is undone.
    if (1.1 * (F - G).length() > (Q - G).length())
        for (int k : pRow->outline)
            m_oWorld[k] -= oDelta;
}

void C3DCroppingTool::windowPosition(QMouseEvent* pEvent, int& x, int& y) const
{
    x = int(std::lround(pEvent->localPos().x()));
    // Qt counts y from the top and OpenGL from the bottom: in a view 600 high, 100 becomes 500.
    y = (m_pScene ? m_pScene->glHeight() : 0) - int(std::lround(pEvent->localPos().y()));
}

void C3DCroppingTool::refreshSlices()
{
    if (!m_pScene)
        return;
    m_pScene->update();
    m_pScene->setSliceDirty(transformedObjects(), C3DScene::ALL_SLICE_VIEWS, true);
    m_pScene->update();
    m_pScene->refreshSliceViews();
}

bool C3DCroppingTool::mousePressEvent(QMouseEvent* pEvent)
{
    // Shift is not in the mask, so Shift with the left button still grabs a face, while the listed
    // modifiers turn a left press away.
    const Qt::KeyboardModifiers mods = pEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier |
                                                              Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (pEvent->button() == Qt::RightButton || (pEvent->button() == Qt::LeftButton && mods != Qt::NoModifier))
        return false;
    // Stored even if no face is hit, so that mouseReleaseEvent can tell whether the transformation
    // changed during the press.
    if (C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr)
        m_oPressTransformation = pManager->getTransformedObjectTransformation();
    // Stays set without a grabbed face too, which stops hover picking in mouseMoveEvent until the
    // release.
    m_bPressed = true;
    m_bFaceGrabbed = false;
    m_nPreviousHover = m_nHover = 0;
    int x = 0, y = 0;
    windowPosition(pEvent, x, y);
    m_nPickedFace = doSelection(x, y);
    const FaceRow* pRow = rowOf(m_nPickedFace);
    if (!pRow)
        return false;
    getPlane(m_nPickedFace, m_oFacePlane);
    getPositionOnPlane(m_oFacePlane, x, y, &m_oDragStart);
    m_bFaceGrabbed = true;
    setHighLightColorIndices(m_nPickedFace);
    // The axis joins the two face centres as they are at the press and stays fixed for the whole
    // drag.
    m_oDragAxis[0] = faceCentre(oppositeFace(m_nPickedFace));
    m_oDragAxis[1] = faceCentre(m_nPickedFace);
    m_nGrabbedFace = m_nPickedFace;
    m_pScene->update();
    return true;
}

bool C3DCroppingTool::mouseMoveEvent(QMouseEvent* pEvent)
{
    int x = 0, y = 0;
    windowPosition(pEvent, x, y);
    if (!m_bPressed) {
        m_nHover = doSelection(x, y);
        if (m_nHover != m_nPreviousHover) {
            resetHighLightColorIndices();
            setHighLightColorIndices(m_nHover);
            if (m_pScene)
                m_pScene->update();
        }
        m_nPreviousHover = m_nHover;
        return false;
    }
    if (!m_bFaceGrabbed || !m_pScene)
        return false;
    double a[3], b[3];
    if (m_pScene->transformWindowToObjectCoords(x, y, 0.0, &a[0], &a[1], &a[2]) &&
        m_pScene->transformWindowToObjectCoords(x, y, 1.0, &b[0], &b[1], &b[2])) {
        // Looks for the place where the view ray under the pointer comes nearest to the drag axis;
        // if there is no result, the last point stays. The projection below then puts the point on
        // the axis, so the face moves only along it.
        Vec3f oNearest = m_oDragPoint;
        if (lineLineIntersect3D(m_oDragAxis[0], m_oDragAxis[1], Vec3f(a[0], a[1], a[2]), Vec3f(b[0], b[1], b[2]),
                                oNearest))
            m_oDragPoint = oNearest;
        Vec3f oOnAxis = m_oDragPoint;
        projectPointOnLine(m_oDragPoint, m_oDragAxis[0], m_oDragAxis[1], oOnAxis);
        m_oDragPoint = oOnAxis;
    }
    // The press stored a point on the face plane, which need not lie on the axis. Starting from
    // the first axis point makes the first step zero, so the face doesn't jump.
    if (m_bFirstMove)
        m_oDragStart = m_oDragPoint;
    translateBBoxFace(m_nPickedFace, m_oDragPoint - m_oDragStart, true);
    m_bFirstMove = false;
    // Offsets come first, because the plane equations are built from them.
    updateCroppingVariables();
    updateCropPlaneEquations();
    m_oDragStart = m_oDragPoint;
    refreshSlices();
    return true;
}

bool C3DCroppingTool::mouseReleaseEvent(QMouseEvent*)
{
    m_bPressed = false;
    if (m_bFaceGrabbed) {
        updateCroppingVariables();
        updateCropPlaneEquations();
        for (C3DObject* pObject : transformedObjects())
            pObject->setCroppingChanged(true);
    }
    m_bFaceGrabbed = false;
    resetHighLightColorIndices();
    m_nGrabbedFace = m_nPickedFace = 0;
    m_bFirstMove = true;
    C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr;
    // Runs with or without a grabbed face. m_pScene needs no test inside, since pManager came from
    // it.
    if (pManager && pManager->getTransformedObjectTransformation() != m_oPressTransformation) {
        if (m_oPressTransformation.isIdentity())
            m_pScene->signalTransformationChanged();
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        const auto restore = qScopeGuard([] { CHXUtilityFns::restoreCursor(); });
        m_pScene->setSliceDirty(transformedObjects(), C3DScene::ALL_SLICE_VIEWS, true);
        m_pScene->update();
        m_pScene->refreshSliceViews();
    }
    return false;
}

void C3DCroppingTool::keyPressEvent(QKeyEvent* pEvent)
{
    if (m_oKeyMap.value(pEvent->key(), KEY_NONE) != KEY_TOGGLE_CROPPING)
        return;
    const QList<C3DObject*> lstObjects = transformedObjects();
    for (C3DObject* pObject : lstObjects) {
        // Each object is flipped by itself, so a mixed set stays mixed: on, off becomes off, on.
        // m_bCropStatus ends with the state of the last object.
        pObject->setEnableObjectCropping(!pObject->isCroppingEnabled());
        m_bCropStatus = pObject->isCroppingEnabled();
    }
    if (m_pScene) {
        m_pScene->setSliceDirty(lstObjects, C3DScene::ALL_SLICE_VIEWS, true);
        m_pScene->refreshSliceViews();
    }
}

// ---- Drawing ----------------------------------------------------------------------------------------------

namespace {

/// The colour of a face: z faces red, x faces blue, y faces green.
void faceColour(long nFace, float fAlpha)
{
    const bool bZ = nFace == C3DCroppingTool::FACE_ZMAX || nFace == C3DCroppingTool::FACE_ZMIN;
    const bool bX = nFace == C3DCroppingTool::FACE_XMIN || nFace == C3DCroppingTool::FACE_XMAX;
    glColor4f(bZ ? 1.0f : 0.0f, bZ || bX ? 0.0f : 1.0f, bX ? 1.0f : 0.0f, fAlpha);
}

} // namespace

void C3DCroppingTool::drawSelectionCropHandles(unsigned int nMode)
{
    // One point per face at its centre, in this order; picking reports the face's name.
    static const long kOrder[6] = {FACE_YMIN, FACE_XMAX, FACE_YMAX, FACE_XMIN, FACE_ZMAX, FACE_ZMIN};
    glEnable(GL_POINT_SMOOTH);
    glPointSize(15.0f);
    for (long nFace : kOrder) {
        faceColour(nFace, 1.0f);
        // A name can't be loaded between glBegin and glEnd, so each point gets a block of its own.
        if (nMode == GL_SELECT)
            glLoadName(GLuint(nFace));
        const Vec3f m = faceCentre(nFace);
        glBegin(GL_POINTS);
        glVertex3d(m.x, m.y, m.z);
        glEnd();
    }
    glPointSize(2.0f);
}

void C3DCroppingTool::drawEdges()
{
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                      {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
    glColor3d(m_adToolColor[0], m_adToolColor[1], m_adToolColor[2]);
    for (int e = 0; e < 12; ++e) {
        glLineWidth(m_abEdgeHighlight[e] ? 2.0f : 1.2f);
        glBegin(GL_LINES);
        for (int k : kEdges[e])
            glVertex3f(float(m_oWorld[k].x), float(m_oWorld[k].y), float(m_oWorld[k].z));
        glEnd();
    }
}

void C3DCroppingTool::drawFaceSurface()
{
    glLineWidth(2.0f);
    glEnable(GL_DEPTH_TEST);
    // With depth writes off, the translucent face doesn't hide what is drawn after it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glColor4d(m_adToolColor[0], m_adToolColor[1], m_adToolColor[2], 0.2);
    glPushMatrix();
    const long nFace = m_nPickedFace > 0 ? m_nPickedFace : m_nHover;
    if (const FaceRow* pRow = rowOf(nFace)) {
        const Vec3f& a = m_oWorld[pRow->outline[0]];
        const Vec3f& b = m_oWorld[pRow->outline[1]];
        const Vec3f& c = m_oWorld[pRow->outline[2]];
        const Vec3f& d = m_oWorld[pRow->outline[3]];
        faceColour(nFace, 0.2f);
        // Two quads, each degenerate to a triangle, that together fill the face.
        glBegin(GL_QUADS);
        for (const Vec3f* p : {&a, &b, &b, &c, &c, &d, &d, &a})
            glVertex3d(p->x, p->y, p->z);
        glEnd();
        faceColour(nFace, 1.0f);
        glBegin(GL_LINE_LOOP);
        for (const Vec3f* p : {&a, &b, &c, &d})
            glVertex3d(p->x, p->y, p->z);
        glEnd();
    }
    glPopMatrix();
    glDisable(GL_BLEND);
    // The depth mask is not part of what draw saves with GL_ENABLE_BIT, so it has to be set back
    // here.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

void C3DCroppingTool::drawTranslationArrows(long nFace)
{
    // Face centre from two opposite corners and two edge vectors of the face.
    struct Cross {
        long nFace;
        int centre[2];
        int u[2];
        int v[2];
    };
    static const Cross kCross[6] = {{FACE_ZMAX, {4, 6}, {5, 4}, {7, 4}}, {FACE_ZMIN, {0, 2}, {1, 0}, {3, 0}},
                                    {FACE_XMIN, {0, 7}, {0, 3}, {7, 3}}, {FACE_XMAX, {1, 6}, {2, 1}, {5, 1}},
                                    {FACE_YMIN, {0, 5}, {1, 0}, {4, 0}}, {FACE_YMAX, {2, 7}, {3, 2}, {6, 2}}};
    const Cross* pRow = nullptr;
    for (const Cross& row : kCross)
        if (row.nFace == nFace)
            pRow = &row;
    if (!pRow)
        return;
    glColor3d(m_adHighlightColor[0], m_adHighlightColor[1], m_adHighlightColor[2]);
    const Vec3f m = mean(m_oWorld[pRow->centre[0]], m_oWorld[pRow->centre[1]]);
    Vec3f u = m_oWorld[pRow->u[0]] - m_oWorld[pRow->u[1]];
    Vec3f v = m_oWorld[pRow->v[0]] - m_oWorld[pRow->v[1]];
    // Has to be taken before u and v are normalized to length 1. A face of 8 by 4 gives 0.375 * 4
    // = 1.5, so each line is 3 long and stays inside the face.
    const double h = 0.5 * 0.75 * std::min(u.length(), v.length());
    u.normalize();
    v.normalize();
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    for (const Vec3f& p : {m - u * h, m + u * h, m - v * h, m + v * h})
        glVertex3d(p.x, p.y, p.z);
    glEnd();
}

void C3DCroppingTool::draw()
{
    if (!m_bShow)
        return;
    glColor3f(1.0f, 0.0f, 0.0f);
    // Saves the enable switches that the calls below change, GL_POINT_SMOOTH and GL_DEPTH_TEST
    // among them. Line width, point size and colour are not covered.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (m_bFaceGrabbed)
        drawTranslationArrows(m_nGrabbedFace);
    drawSelectionCropHandles(GL_RENDER);
    drawEdges();
    // Comes last so that the translucent fill blends over the handles and edges already drawn.
    drawFaceSurface();
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glPopAttrib();
}
