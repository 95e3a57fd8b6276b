// The transform tool's drawing: the box edges, the pickable faces, the scale handles, the rotation
// circles with the swept arc, and the translation cross on the dragged face.

#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/view3d/C3DTransformTool.h"

#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/view3d/C3DScene.h"

#include <cmath>

namespace {

// Entries 0 to 3 are the ring of corners 0 to 3, 4 to 7 the edges joining corner k to corner k +
// 4, and 8 to 11 the ring of corners 4 to 7. The row number also indexes m_abEdgeHighlight, so
// reordering rows would highlight the wrong edges.
const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
/// Face quads by pick name order (+Z, -Z, -X, +X, -Y, +Y), counter-clockwise seen from outside.
const int kFaces[6][4] = {{4, 5, 6, 7}, {0, 3, 2, 1}, {3, 0, 4, 7}, {1, 2, 6, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}};
constexpr double kStep = 0.10471975511966666; // 6 degrees

void vertex(const Vec3f& v)
{
    glVertex3d(v.x, v.y, v.z);
}

} // namespace

void C3DTransformTool::draw()
{
    if (!m_bShow)
        return;
    // The helpers change colour, line width, point size and polygon mode without restoring them.
    // These bits let the single pop at the end undo that for the rest of the scene.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The cross does not depend on the mode; it is drawn under whichever box or circles follow.
    if (m_bTranslating)
        drawTranslationArrows(m_iActiveFace);
    if (m_eMode == ROTATE) {
        drawRotationTool(GL_RENDER);
    } else if (m_eMode == SCALE) {
        drawEdges();
        drawSelectionHandles(GL_RENDER);
    } else {
        drawEdges();
    }
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glPopAttrib();
}

void C3DTransformTool::drawEdges()
{
    glColor3d(m_adToolColor[0], m_adToolColor[1], m_adToolColor[2]);
    for (int e = 0; e < 12; ++e) {
        // Line width cannot change between glBegin and glEnd, so each edge gets a pair of its own.
        glLineWidth(m_abEdgeHighlight[e] ? 2.0f : 1.2f);
        glBegin(GL_LINES);
        vertex(m_oCorners[kEdges[e][0]]);
        vertex(m_oCorners[kEdges[e][1]]);
        glEnd();
    }
}

// Culling drops the quads that face away, so only faces turned towards the viewer can be picked;
// this depends on the winding in kFaces. In select mode the caller must already have pushed a
// name, since glLoadName fails on an empty name stack.
void C3DTransformTool::drawSelectionFaces(unsigned int nMode)
{
    const bool bSelect = nMode == GL_SELECT;
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Drawing order -Y, +X, +Y, -X, +Z, -Z.
    for (long nName : {long(FACE_NY), long(FACE_PX), long(FACE_PY), long(FACE_NX), long(FACE_PZ), long(FACE_NZ)}) {
        if (bSelect)
            glLoadName(GLuint(nName));
        glBegin(GL_QUADS);
        // The six face names must be consecutive from FACE_PZ in the table's order: FACE_NX is
        // FACE_PZ + 2 and so takes the quad {3, 0, 4, 7}.
        for (int k : kFaces[nName - FACE_PZ])
            vertex(m_oCorners[k]);
        glEnd();
    }
    glDisable(GL_CULL_FACE);
}

void C3DTransformTool::drawSelectionHandles(unsigned int nMode)
{
    const bool bSelect = nMode == GL_SELECT;
    auto isCorner = [](long n) { return n >= CORNER_0 && n <= CORNER_7; };
    // One size serves all eight corners, so hovering over or dragging one of them enlarges the
    // whole set. The axis handles below grow one at a time.
    const float fCornerSize = (isCorner(m_iActiveHandle) || isCorner(m_iHover)) ? 14.0f : 10.0f;
    glColor3f(1.0f, 0.0f, 0.0f);
    glPointSize(fCornerSize);
    for (int k = 0; k < 8; ++k) {
        if (bSelect)
            glLoadName(GLuint(CORNER_0 + k));
        glBegin(GL_POINTS);
        vertex(m_oCorners[k]);
        glEnd();
    }
    for (long nName = SCALE_NX; nName <= SCALE_PZ; ++nName) {
        glPointSize((m_iHover == nName || m_iActiveHandle == nName) ? 14.0f : 10.0f);
        if (bSelect)
            glLoadName(GLuint(nName));
        drawAxisScalePoint(nName);
    }
}

// Draws one axis handle with its stalk. The point size is whatever the caller has set, which is
// how drawSelectionHandles enlarges the hovered one.
void C3DTransformTool::drawAxisScalePoint(long nName)
{
    if (nName < SCALE_NX || nName > SCALE_PZ)
        return;
    // The six names run in pairs, one pair per axis. An offset of 3 gives 3 / 2 = 1, the green
    // pair; offsets 0 and 1 are blue, 4 and 5 red.
    const int nAxis = int(nName - SCALE_NX) / 2;
    glColor3f(nAxis == 2 ? 1.0f : 0.0f, nAxis == 1 ? 1.0f : 0.0f, nAxis == 0 ? 1.0f : 0.0f);
    const Vec3f H = faceHandlePoint(nName);
    // The stalk starts fScaleHandleOffset back from the handle, towards the box centre.
    const Vec3f F = H - (H - getCenter()).normalized() * fScaleHandleOffset;
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    vertex(F);
    vertex(H);
    glEnd();
    glBegin(GL_POINTS);
    vertex(H);
    glEnd();
}

void C3DTransformTool::drawRotationTool(unsigned int nMode)
{
    const bool bSelect = nMode == GL_SELECT;
    // While a handle is held the hover is ignored, so passing over another circle during a drag
    // does not thicken it.
    const long nEmphasis = m_iActiveHandle > 0 ? m_iActiveHandle : m_iHover;
    const Vec3f C = getCenter();
    for (long nName = CIRCLE_X; nName <= CIRCLE_Z; ++nName) {
        float rgb[3];
        getCircleColor(nName, rgb);
        glColor3fv(rgb);
        glLineWidth(nEmphasis == nName ? 1.8f : 1.2f);
        if (bSelect)
            glLoadName(GLuint(nName));
        // The axes are box edges leaving corner 0, so the circles turn with the box. Their length
        // does not matter because drawCircle normalizes them.
        const Vec3f oAxis = nName == CIRCLE_X   ? m_oCorners[1] - m_oCorners[0]
                            : nName == CIRCLE_Y ? m_oCorners[3] - m_oCorners[0]
                                                : m_oCorners[4] - m_oCorners[0];
        drawCircle(C, oAxis, m_dRadius);
    }
    // In a select pass the spokes and the arc would be recorded under the last name loaded,
    // CIRCLE_Z, and give false hits.
    if (!m_bRotating || bSelect)
        return;
    // Only the directions of the two points are used, so both spokes end on the circle however far
    // from the centre the points lie.
    const Vec3f a = (m_oPressPoint - C).normalized();
    const Vec3f b = (m_oCurrentPoint - C).normalized();
    const Vec3f oAxis = getRotationAxis(m_iActiveHandle);
    float rgb[3] = {1.0f, 1.0f, 1.0f};
    getCircleColor(m_iActiveHandle, rgb);
    glColor3fv(rgb);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    vertex(C);
    vertex(C + a * m_dRadius);
    vertex(C);
    vertex(C + b * m_dRadius);
    glColor3d(m_adHighlightColor[0], m_adHighlightColor[1], m_adHighlightColor[2]);
    vertex(C + oAxis * (1.2 * m_dRadius));
    vertex(C - oAxis * (1.2 * m_dRadius));
    glEnd();
    // The arc comes last because drawFilledArc turns blending off when it finishes.
    glColor4f(rgb[0], rgb[1], rgb[2], 0.3f);
    drawFilledArc(C, oAxis, a, m_dRadius, m_dArcAngle);
}

void C3DTransformTool::drawCircle(const Vec3f& oCentre, const Vec3f& oAxis, double dRadius)
{
    GLUquadric* pQuadric = m_pScene ? m_pScene->quadric() : nullptr;
    if (!pQuadric)
        return;
    const Vec3f n = oAxis.normalized();
    const Vec3f z(0.0, 0.0, 1.0);
    // Rounding can push the product of two unit vectors slightly past 1, where acos returns NaN;
    // hence the clamp.
    const double dAlpha = std::acos(std::max(-1.0, std::min(1.0, n * z)));
    glPushMatrix();
    glTranslated(oCentre.x, oCentre.y, oCentre.z);
    // gluDisk draws around z, so z is turned onto the axis. For an axis along +x the angle is 90
    // degrees and z ^ n is +y. An axis already on +z needs no turn.
    if (std::fabs(dAlpha) > 1e-12) {
        Vec3f r = (z ^ n).normalized();
        if (r.length2() < 1e-24)
            r = Vec3f(1.0, 0.0, 0.0); // the axis points along -z
        glRotated(dAlpha * 57.29577951308, r.x, r.y, r.z);
    }
    gluQuadricDrawStyle(pQuadric, GLU_LINE);
    // Equal inner and outer radii reduce the disk to a bare circle of 60 segments, 6 degrees each.
    gluDisk(pQuadric, dRadius, dRadius, 60, 1);
    glPopMatrix();
}

// Lists the angles from 0 towards dAngle in 6 degree steps, with dAngle itself as the last entry:
// 0.25 gives 0, 0.105, 0.209 and 0.25. A negative angle steps downwards, and zero gives an empty
// list, which drawFilledArc takes as nothing to draw.
QList<double> C3DTransformTool::arcFanAngles(double dAngle)
{
    QList<double> lst;
    if (dAngle == 0.0)
        return lst;
    const double s = dAngle > 0.0 ? kStep : -kStep;
    double a = 0.0;
    int i = 0;
    while (dAngle > 0.0 ? a <= dAngle : a >= dAngle) {
        lst.append(a);
        // Multiplying the count by the step avoids the error that repeated addition would build
        // up.
        a = ++i * s;
    }
    if (lst.last() != dAngle)
        lst.append(dAngle);
    return lst;
}

void C3DTransformTool::drawFilledArc(const Vec3f& oCentre, const Vec3f& oNormal, const Vec3f& oStartDir, double dRadius,
                                     double dAngle)
{
    // The start direction must lie in the circle's plane; a larger tilt from rounding is drawn as
    // its projection onto the plane.
    const Vec3f n = oNormal.normalized();
    Vec3f v = oStartDir;
    if (std::fabs(n * v) >= 1e-12)
        v = (v - n * (n * v)).normalized();
    const QList<double> lstAngles = arcFanAngles(dAngle);
    if (lstAngles.isEmpty())
        return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_TRIANGLE_FAN);
    vertex(oCentre);
    for (double a : lstAngles) {
        // Each rim point is turned from the start direction by its full angle, not from the
        // previous point, so rounding does not accumulate along the arc.
        Vec3f w = v;
        rotatePoint(w, n, a, Vec3f(0, 0, 0));
        vertex(oCentre + w * dRadius);
    }
    glEnd();
    glDisable(GL_BLEND);
}

void C3DTransformTool::drawTranslationArrows(long nFace)
{
    const Vec3f* c = m_oCorners;
    Vec3f centre, u, v;
    switch (nFace) {
    // In each case the centre is the midpoint of a face diagonal, and u and v are the two sides
    // that meet at one corner.
    case FACE_PZ: centre = (c[4] + c[6]) * 0.5; u = c[5] - c[4]; v = c[7] - c[4]; break;
    case FACE_NZ: centre = (c[0] + c[2]) * 0.5; u = c[1] - c[0]; v = c[3] - c[0]; break;
    case FACE_NX: centre = (c[0] + c[7]) * 0.5; u = c[0] - c[3]; v = c[7] - c[3]; break;
    case FACE_PX: centre = (c[1] + c[6]) * 0.5; u = c[2] - c[1]; v = c[5] - c[1]; break;
    case FACE_NY: centre = (c[0] + c[5]) * 0.5; u = c[1] - c[0]; v = c[4] - c[0]; break;
    case FACE_PY: centre = (c[2] + c[7]) * 0.5; u = c[3] - c[2]; v = c[6] - c[2]; break;
    default: return;
    }
    // Both arms take their length from the shorter side, which keeps the cross inside the face: a
    // face of 4 by 10 gives 4 * 0.5 * 0.75 = 1.5 each way.
    const double h = std::min(u.length(), v.length()) * 0.5 * 0.75;
    const Vec3f uh = u.normalized() * h, vh = v.normalized() * h;
    glColor3d(m_adHighlightColor[0], m_adHighlightColor[1], m_adHighlightColor[2]);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    vertex(centre - uh);
    vertex(centre + uh);
    vertex(centre - vh);
    vertex(centre + vh);
    glEnd();
}
