// The transform tool's state and geometry: its box around the transformed objects, the handles and
// their lines, planes and axes, the edge highlights, the colours, and picking by OpenGL selection.

#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/view3d/C3DTransformTool.h"

#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"

#include <QMenu>

#include <cmath>

namespace {

// The four edges (indices into the edge list) of each face, by face name.
const int kFaceEdges[6][4] = {{8, 9, 10, 11}, // +Z: c4-c5, c5-c6, c6-c7, c7-c4
                              {0, 1, 2, 3},   // -Z
                              {3, 4, 7, 11},  // -X: c3-c0, c0-c4, c3-c7, c7-c4
                              {1, 5, 6, 9},   // +X: c1-c2, c1-c5, c2-c6, c5-c6
                              {0, 4, 5, 8},   // -Y: c0-c1, c0-c4, c1-c5, c4-c5
                              {2, 6, 7, 10}}; // +Y: c2-c3, c2-c6, c3-c7, c6-c7

} // namespace

// The centre is moved to the origin, the offset is turned there and then moved back, so a point at
// the centre stays where it is. The axis may have any length, because it is normalised here.
void rotatePoint(Vec3f& point, const Vec3f& axis, double dAngle, const Vec3f& centre)
{
    const matrix R = unitquaternion(dAngle, axis.normalized()).getRotMatrix();
    point = centre + R * (point - centre);
}

double angleBetweenVectors(const Vec3f& a, const Vec3f& b)
{
    return std::acos(a.normalized() * b.normalized());
}

// Nothing is normalised here: both vectors must already have length 1, otherwise the product is
// not a cosine.
double angleBetweenUnitVectors(const Vec3f& a, const Vec3f& b)
{
    return std::acos(a * b);
}

// The sign tells the two directions of turning apart. With a = (1,0,0), b = (0,1,0) and n =
// (0,0,1), a x b points along n, so the result is about -1.571; swapping a and b gives +1.571.
double angleBetweenUnitVectors(const Vec3f& a, const Vec3f& b, const Vec3f& n)
{
    const double c = a * b;
    // Rounding can push the product of two unit vectors slightly past 1 or -1, where acos returns
    // NaN, so both ends are caught first.
    double theta = c <= -1.0 ? 3.14159 : c >= 1.0 ? 0.0 : std::acos(c);
    if (((a ^ b) * n) > 0.0)
        theta = -theta;
    return theta;
}

C3DTransformTool::C3DTransformTool(C3DScene* pScene)
    : C3DToolBase(pScene)
{
    m_nToolType = TransformTool;
    init();
}

C3DTransformTool::~C3DTransformTool()
{
    delete m_pMenu;
}

void C3DTransformTool::init()
{
    // The map is cleared before it is filled, so exactly these five keys remain, and
    // isKeyHandled() answers from it. X, Y and Z share one action: they end a drag and do not
    // choose an axis.
    m_bShow = true;
    m_eMode = TRANSLATE;
    m_oPressTransformation = matrix();
    m_iPreviousHover = m_iHover = 0;
    m_oKeyMap.clear();
    m_oKeyMap.insert(Qt::Key_Tab, KEY_NEXT_MODE);
    m_oKeyMap.insert(Qt::Key_Escape, KEY_CANCEL);
    m_oKeyMap.insert(Qt::Key_X, KEY_END_DRAG);
    m_oKeyMap.insert(Qt::Key_Y, KEY_END_DRAG);
    m_oKeyMap.insert(Qt::Key_Z, KEY_END_DRAG);
    m_strScalingComponent = QStringLiteral("xyz");
    createPopupMenu();
}

// Null entries are dropped, and the list is empty without a scene or manager, so callers loop over
// it without checks of their own.
QList<C3DObject*> C3DTransformTool::transformedObjects() const
{
    QList<C3DObject*> lst;
    C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr;
    if (pManager)
        for (C3DObject* pObject : pManager->getTransformedObjects())
            if (pObject)
                lst.append(pObject);
    return lst;
}

// Reads the box back from the objects, so it has to run after they change. Corners 0 and 6 are
// diagonally opposite: a box of 2 x 3 x 6 has a diagonal of 7 and gives a radius of 3.5. Without a
// manager the box collapses to the origin with radius 0.
void C3DTransformTool::updateTool()
{
    C3DSGManager* pManager = m_pScene ? m_pScene->get3DSGManager() : nullptr;
    if (pManager)
        pManager->getTransformedObjectBoundingBox(m_oCorners, true);
    else
        for (Vec3f& v : m_oCorners)
            v = Vec3f(0, 0, 0);
    m_dRadius = (m_oCorners[0] - m_oCorners[6]).length() / 2.0;
}

Vec3f C3DTransformTool::getCenter() const
{
    return (m_oCorners[0] + m_oCorners[6]) * 0.5;
}

// The axes are the box edges leaving corner 0 (to 1, 3 and 4), so they turn with the box instead
// of staying on the scene's axes. A name that is no circle gives the zero vector.
Vec3f C3DTransformTool::getRotationAxis(long nName) const
{
    switch (nName) {
    case CIRCLE_X:
        return (m_oCorners[1] - m_oCorners[0]).normalized();
    case CIRCLE_Y:
        return (m_oCorners[3] - m_oCorners[0]).normalized();
    case CIRCLE_Z:
        return (m_oCorners[4] - m_oCorners[0]).normalized();
    default:
        return Vec3f(0, 0, 0);
    }
}

void C3DTransformTool::getPlane(long nName, Vec3f* pPlane) const
{
    // Rows follow the order of the face names from FACE_PZ on, so the enum and this table must
    // change together. Each row runs counter-clockwise seen from outside an unmirrored box: 4, 5,
    // 6 for +Z gives a normal along +Z.
    static const int kPlanes[6][3] = {{4, 5, 6}, {0, 3, 2}, {3, 0, 4}, {1, 2, 6}, {0, 1, 5}, {2, 3, 7}};
    if (!pPlane || nName < FACE_PZ || nName > FACE_PY)
        return;
    for (int i = 0; i < 3; ++i)
        pPlane[i] = m_oCorners[kPlanes[nName - FACE_PZ][i]];
}

// The face centre is the midpoint of two opposite corners of that face, then pushed away from the
// box centre. For a box centred on the origin with its +X face at x = 10, the handle sits at x =
// 12.5.
Vec3f C3DTransformTool::faceHandlePoint(long nScaleName) const
{
    const Vec3f* c = m_oCorners;
    Vec3f F;
    switch (nScaleName) {
    case SCALE_NX: F = (c[0] + c[7]) * 0.5; break;
    case SCALE_PX: F = (c[1] + c[6]) * 0.5; break;
    case SCALE_NY: F = (c[0] + c[5]) * 0.5; break;
    case SCALE_PY: F = (c[2] + c[7]) * 0.5; break;
    case SCALE_NZ: F = (c[0] + c[2]) * 0.5; break;
    case SCALE_PZ: F = (c[4] + c[6]) * 0.5; break;
    default: return getCenter();
    }
    return F + (F - getCenter()).normalized() * fScaleHandleOffset;
}

// Gives the two ends of the line a scale drag runs along: the grabbed handle and the point
// opposite it. Grabbing CORNER_0 + 1 gives corner 1 as handle and corner 7 as fixed point. For a
// face, the fixed end is the opposite face's handle, so the line includes both offsets. Other
// names leave both outputs unchanged.
void C3DTransformTool::getDiagonalPoints(long nName, Vec3f* pFixed, Vec3f* pHandle) const
{
    if (!pFixed || !pHandle)
        return;
    static const int kOpposite[8] = {6, 7, 4, 5, 2, 3, 0, 1};
    if (nName >= CORNER_0 && nName <= CORNER_7) {
        const int k = int(nName - CORNER_0);
        *pHandle = m_oCorners[k];
        *pFixed = m_oCorners[kOpposite[k]];
    } else if (nName >= SCALE_NX && nName <= SCALE_PZ) {
        // Each pair (-, +) lies next to each other.
        const long nOpposite = ((nName - SCALE_NX) % 2 == 0) ? nName + 1 : nName - 1;
        *pHandle = faceHandlePoint(nName);
        *pFixed = faceHandlePoint(nOpposite);
    }
}

void C3DTransformTool::setHighLightColorIndices(long nFace)
{
    // Names outside the face range are ignored, so callers can pass on whatever doSelection()
    // returned, a hit count included. Flags are only added; clearing them is left to
    // resetHighLightColorIndices().
    if (nFace < FACE_PZ || nFace > FACE_PY)
        return;
    for (int e : kFaceEdges[nFace - FACE_PZ])
        m_abEdgeHighlight[e] = true;
}

void C3DTransformTool::resetHighLightColorIndices()
{
    for (bool& b : m_abEdgeHighlight)
        b = false;
}

void C3DTransformTool::getCircleColor(long nName, float* pRGB) const
{
    if (!pRGB)
        return;
    const float kColours[3][3] = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    if (nName < CIRCLE_X || nName > CIRCLE_Z)
        return;
    for (int i = 0; i < 3; ++i)
        pRGB[i] = kColours[nName - CIRCLE_X][i];
}

void C3DTransformTool::setToolHighlightColorRGB(const double rgb[3])
{
    if (!rgb)
        return;
    for (int i = 0; i < 3; ++i)
        m_adHighlightColor[i] = rgb[i];
}

void C3DTransformTool::setToolColorRGB(const double rgb[3])
{
    if (!rgb)
        return;
    for (int i = 0; i < 3; ++i)
        m_adToolColor[i] = rgb[i];
    m_oToolColor255 = Vec3f(rgb[0] * 255.0, rgb[1] * 255.0, rgb[2] * 255.0);
}

// ---- Picking --------------------------------------------------------------------------------------------

long C3DTransformTool::doSelection(int x, int y)
{
    // Scale and rotate use a wider pick box than the faces of translate mode. Only the handles of
    // the current mode are drawn for selection, so no others can be picked.
    const double dBox = m_eMode == TRANSLATE ? 1.0 : 5.0;
    return pickFirstName(x, y, dBox, [this] {
        if (m_eMode == ROTATE)
            drawRotationTool(GL_SELECT);
        else if (m_eMode == SCALE)
            drawSelectionHandles(GL_SELECT);
        else
            drawSelectionFaces(GL_SELECT);
    });
}

void C3DTransformTool::getPositionOnPlane(Vec3f* pPlane, int x, int y, Vec3f* pOut)
{
    if (!pPlane || !pOut)
        return;
    // transformWindowToObjectCoords() works from these stored values, so they are read afresh from
    // the current context before each use.
    glGetDoublev(GL_MODELVIEW_MATRIX, m_adModelView);
    glGetDoublev(GL_PROJECTION_MATRIX, m_adProjection);
    glGetIntegerv(GL_VIEWPORT, m_aiViewport);
    double a[3], b[3];
    // Depths 0 and 1 give the pointer ray's points on the near and far planes. If either fails,
    // *pOut keeps its old value, which callers can preset as a fallback.
    if (!transformWindowToObjectCoords(x, y, 0.0, &a[0], &a[1], &a[2]))
        return;
    if (!transformWindowToObjectCoords(x, y, 1.0, &b[0], &b[1], &b[2]))
        return;
    linePlaneIntersection(Vec3f(a[0], a[1], a[2]), Vec3f(b[0], b[1], b[2]), pPlane[0], pPlane[1], pPlane[2], *pOut);
}

// The plane passes through the box centre at right angles to the circle's axis, so the result can
// be compared with the centre as an angle or a radius. This goes through the scene's own
// conversion, not the matrices stored in the tool.
void C3DTransformTool::projectMousePositionToCirclePlane(int x, int y, long nName, Vec3f* pOut)
{
    if (!m_pScene || !pOut)
        return;
    const Vec3f oAxis = getRotationAxis(nName);
    const Vec3f C = getCenter();
    double a[3], b[3];
    if (!m_pScene->transformWindowToObjectCoords(x, y, 0.0, &a[0], &a[1], &a[2]) ||
        !m_pScene->transformWindowToObjectCoords(x, y, 1.0, &b[0], &b[1], &b[2]))
        return;
    linePlaneIntersection(Vec3f(a[0], a[1], a[2]), Vec3f(b[0], b[1], b[2]), C, oAxis, *pOut);
}

bool C3DTransformTool::transformWindowToObjectCoords(double x, double y, double z, double* pX, double* pY, double* pZ)
{
    // Fails when the matrices cannot be inverted, as with the zeros they hold until
    // getPositionOnPlane() has first filled them.
    return gluUnProject(x, y, z, m_adModelView, m_adProjection, m_aiViewport, pX, pY, pZ) == GL_TRUE;
}
