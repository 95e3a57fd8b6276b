/*
 * Turns mouse drags and key presses into a rotation, kept as a unit quaternion that rotate()
 * multiplies onto the current OpenGL matrix. mouseDown() stores the start point in normalised
 * window coordinates; each mouseMove() then lifts the previous and the current point onto a
 * virtual ball, constrains them to an axis if a set is chosen, and multiplies the resulting small
 * turn into the rotation. mouseUp() ends the drag and derives the matrix and the object axes from
 * the result. The window size must be known first, since without it every point falls on the
 * centre.
 */
#include "hxcore/view3d/C3DTrackball.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <Qt>

#include <algorithm>
#include <cmath>

namespace {

const Vec3f kXAxis(1.0, 0.0, 0.0);
const Vec3f kYAxis(0.0, 1.0, 0.0);
const Vec3f kZAxis(0.0, 0.0, 1.0);
/// Pi / 180 as the keyboard rotation takes it.
constexpr double kDegree = 0.01745329251994;

} // namespace

C3DTrackball::C3DTrackball(double dRadius)
{
    init();
    // The radius is in normalised units, where 1.0 reaches the window edge. The lower limit keeps
    // the division in rotationFromMove() away from zero and the ring at radius - 0.05 in
    // projectOnSphere() positive.
    m_dRadius = std::min(std::max(dRadius, 0.1), 1.0);
}

C3DTrackball::C3DTrackball(double dRadius, const unitquaternion& oStart)
    : C3DTrackball(dRadius)
{
    m_oCurrentRotation = oStart;
}

// Takes over only the rotations of the current drag, the radius and the window size; modes, axis
// set, key step and key map return to their defaults. The self test is needed because init() would
// wipe the source. The display list is not shared; drawBall() builds a new one.
C3DTrackball& C3DTrackball::operator=(const C3DTrackball& o)
{
    if (this == &o)
        return *this;
    init();
    m_oCurrentRotation = o.m_oCurrentRotation;
    m_oDragStartRotation = o.m_oDragStartRotation;
    m_dRadius = o.m_dRadius;
    m_dWidth = o.m_dWidth;
    m_dHeight = o.m_dHeight;
    return *this;
}

void C3DTrackball::init()
{
    m_bShowConstraints = false;
    m_oRotationMatrix.loadIdentity();
    m_iKeyStep = 5;
    m_bSphereMode = false;
    m_bShowBall = false;
    m_iDisplayList = 0;
    m_oCurrentRotation = m_oDragStartRotation = m_oResetRotation = m_oSavedRotation = unitquaternion();
    // Gives incrementMove() a turn of 5 degrees about y to repeat before any drag has set one.
    m_oIncrementRotation = unitquaternion(5.0 * kDegree, kYAxis);
    m_dWidth = m_dHeight = 0.0;
    m_dLastX = m_dLastY = 0.0;
    m_bDragging = false;
    m_iAxisSet = 0;
    m_iAxisIndex = 0;
    m_oCameraAxes[0] = m_oObjectAxes[0] = kXAxis;
    m_oCameraAxes[1] = m_oObjectAxes[1] = kYAxis;
    m_oCameraAxes[2] = m_oObjectAxes[2] = kZAxis;
    m_oKeyMap.clear();
    const struct {
        int key;
        keyaction action;
    } table[] = {{Qt::Key_Left, ROT_Y_NEG},   {Qt::Key_4, ROT_Y_NEG},  {Qt::Key_Right, ROT_Y_POS},
                 {Qt::Key_6, ROT_Y_POS},      {Qt::Key_Down, ROT_X_NEG}, {Qt::Key_2, ROT_X_NEG},
                 {Qt::Key_Up, ROT_X_POS},     {Qt::Key_8, ROT_X_POS},  {Qt::Key_PageUp, ROT_Z_POS},
                 {Qt::Key_9, ROT_Z_POS},      {Qt::Key_Home, ROT_Z_NEG}, {Qt::Key_7, ROT_Z_NEG},
                 {Qt::Key_Delete, RESET},     {Qt::Key_5, RESET},      {Qt::Key_Space, SPHERE_MODE},
                 {Qt::Key_Tab, NEXT_AXIS}};
    for (const auto& row : table)
        m_oKeyMap.insert(row.key, row.action);
}

// Maps pixels to -1..1 with y upwards: in a 400 by 200 window, (300, 50) becomes (0.5, 0.5). An
// unset size yields 0.
void C3DTrackball::normalise(int x, int y, double& nx, double& ny) const
{
    nx = m_dWidth > 0.0 ? (2.0 * x - m_dWidth) / m_dWidth : 0.0;
    ny = m_dHeight > 0.0 ? (m_dHeight - 2.0 * y) / m_dHeight : 0.0;
}

void C3DTrackball::mouseDown(int x, int y)
{
    normalise(x, y, m_dLastX, m_dLastY);
    m_oDragStartRotation = m_oCurrentRotation;
    m_bDragging = true;
    m_bShowBall = m_bSphereMode;
}

void C3DTrackball::mouseMove(int x, int y)
{
    double px = 0.0, py = 0.0;
    normalise(x, y, px, py);
    Vec3f u(m_dLastX, m_dLastY, 0.0);
    Vec3f w(px, py, 0.0);
    const Vec3f* pAxes = getUsedAxisSet();
    if (m_bDragging) {
        projectOnSphere(u);
        projectOnSphere(w);
        if (pAxes) {
            u = constrainToAxis(u, pAxes[m_iAxisIndex]);
            w = constrainToAxis(w, pAxes[m_iAxisIndex]);
        }
        // Each step turns from the previous point, not from the start of the drag. The last step
        // stays stored for incrementMove().
        m_oIncrementRotation = rotationFromMove(u, w);
        m_oCurrentRotation *= m_oIncrementRotation;
        m_dLastX = px;
        m_dLastY = py;
    } else if (pAxes) {
        projectOnSphere(w);
        // Between drags the pointer chooses the constraint axis, which then holds during the drag
        // unless the NEXT_AXIS key changes it.
        m_iAxisIndex = nearestConstraintAxis(w);
    }
}

void C3DTrackball::mouseUp(int, int)
{
    m_bDragging = false;
    m_bShowBall = false;
    m_dLastX = m_dLastY = 0.0;
    // The object axes are refreshed only after the drag, so a constraint to them does not shift
    // while the mouse moves.
    refreshRotationMatrix();
}

void C3DTrackball::refreshRotationMatrix()
{
    m_oRotationMatrix = m_oCurrentRotation.getRotMatrix();
    const double* m = m_oRotationMatrix.m;
    // OpenGL stores matrices by column, so these triples are the directions of the rotated x, y
    // and z axes.
    m_oObjectAxes[0] = Vec3f(m[0], m[1], m[2]);
    m_oObjectAxes[1] = Vec3f(m[4], m[5], m[6]);
    m_oObjectAxes[2] = Vec3f(m[8], m[9], m[10]);
}

void C3DTrackball::keyPressed(int nKey)
{
    const auto it = m_oKeyMap.constFind(nKey);
    if (it == m_oKeyMap.constEnd())
        return;
    const double a = m_iKeyStep * kDegree;
    switch (it.value()) {
    case ROT_Y_NEG:
        m_oCurrentRotation *= unitquaternion(-a, kYAxis);
        break;
    case ROT_Y_POS:
        m_oCurrentRotation *= unitquaternion(a, kYAxis);
        break;
    case ROT_X_NEG:
        m_oCurrentRotation *= unitquaternion(-a, kXAxis);
        break;
    case ROT_X_POS:
        m_oCurrentRotation *= unitquaternion(a, kXAxis);
        break;
    case ROT_Z_POS:
        m_oCurrentRotation *= unitquaternion(a, kZAxis);
        break;
    case ROT_Z_NEG:
        m_oCurrentRotation *= unitquaternion(-a, kZAxis);
        break;
    case RESET:
        m_oCurrentRotation = unitquaternion();
        break;
    case SPHERE_MODE:
        m_bSphereMode = !m_bSphereMode;
        break;
    case NEXT_AXIS:
        // Switching the axis in mid-drag discards the turn made so far and starts again from the
        // rotation at mouseDown(). The index wraps from 2 to 0.
        if (m_bDragging && m_iAxisSet != 0) {
            m_iAxisIndex = (m_iAxisIndex + 1) % 3;
            m_oCurrentRotation = m_oDragStartRotation;
        }
        break;
    case UNUSED:
        break;
    }
}

// Repeats the last drag step, so calling it regularly keeps the object spinning.
void C3DTrackball::incrementMove()
{
    m_oCurrentRotation *= m_oIncrementRotation;
}

// Returns to the stored reset rotation, whereas the RESET key goes to the identity. mouseUp() ends
// any drag and brings the matrix and object axes into line.
void C3DTrackball::undoTrackball()
{
    m_oCurrentRotation = m_oResetRotation;
    mouseUp(0, 0);
}

void C3DTrackball::rotate() const
{
    glMultMatrixd(m_oCurrentRotation.getRotMatrix().m);
}

void C3DTrackball::setupDisplayLists()
{
    const GLuint nList = glGenLists(1);
    // If no list could be made, the id stays 0, the drawing methods skip the circle and the next
    // drawBall() tries again.
    if (nList == 0)
        return;
    m_iDisplayList = nList;
    GLUquadric* pQuadric = gluNewQuadric();
    gluQuadricDrawStyle(pQuadric, GLU_LINE);
    gluQuadricNormals(pQuadric, GLU_NONE);
    glNewList(nList, GL_COMPILE);
    // Equal inner and outer radii reduce the disk to a circle of 24 segments. The radius is fixed
    // in the list at this moment.
    gluDisk(pQuadric, m_dRadius, m_dRadius, 24, 1);
    glEndList();
    gluDeleteQuadric(pQuadric);
}

void C3DTrackball::drawBallLimit()
{
    glColor3d(0.0, 0.0, 1.0);
    if (m_iDisplayList != 0)
        glCallList(m_iDisplayList);
}

void C3DTrackball::drawConstraints()
{
    glColor3d(0.0, 0.75, 0.0);
    const double r = m_dRadius;
    // Camera axes appear as a circle with a cross, object axes as three circles at right angles,
    // turned by the matrix of the last refresh.
    if (m_iAxisSet == 1) {
        if (m_iDisplayList != 0)
            glCallList(m_iDisplayList);
        glBegin(GL_LINES);
        glVertex3d(-r, 0.0, 0.0);
        glVertex3d(r, 0.0, 0.0);
        glVertex3d(0.0, -r, 0.0);
        glVertex3d(0.0, r, 0.0);
        glEnd();
    } else if (m_iAxisSet == 2) {
        glPushMatrix();
        glMultMatrixd(m_oRotationMatrix.m);
        if (m_iDisplayList != 0) {
            glCallList(m_iDisplayList);
            glRotated(90.0, 1.0, 0.0, 0.0);
            glCallList(m_iDisplayList);
            glRotated(90.0, 0.0, 1.0, 0.0);
            glCallList(m_iDisplayList);
        }
        glPopMatrix();
    }
}

void C3DTrackball::drawBall()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // With both matrices at identity, drawing uses the same -1..1 range as normalise(), so the
    // circle matches the ball the mouse works on.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (m_iDisplayList == 0)
        setupDisplayLists();
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    if (m_bShowConstraints && m_iAxisSet != 0)
        drawConstraints();
    else if (m_bShowBall)
        drawBallLimit();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void C3DTrackball::projectOnSphere(Vec3f& v) const
{
    const double r = m_dRadius;
    const double d = v.x * v.x + v.y * v.y;
    // In sphere mode a point beyond the ball is pulled onto a ring just inside the rim, with z =
    // 0.
    if (m_bSphereMode) {
        if (d > r * r) {
            const double s = (r - 0.05) / std::sqrt(d);
            v.x *= s;
            v.y *= s;
            v.z = 0.0;
        } else {
            v.z = std::sqrt(r * r - d);
        }
        return;
    }
    // Near the centre the point lies on the sphere, further out on a hyperbola that falls off
    // smoothly, so there is no rim to jump over. Both give z = r / sqrt(2) where d = r * r / 2.
    v.z = d < r * r / 2.0 ? std::sqrt(r * r - d) : r * r / (2.0 * std::sqrt(d));
}

Vec3f C3DTrackball::constrainToAxis(const Vec3f& v, const Vec3f& a) const
{
    // Removes the part of v along the axis, which must have unit length, leaving the part in the
    // plane across it. The result is flipped to the side facing the viewer.
    Vec3f p = v - a * (a * v);
    const double n = p.length();
    // A projection too short to divide by is treated like a zero one.
    if (n > 1e-24) {
        if (p.z < 0.0)
            p = -p;
        return p * (1.0 / std::sqrt(n));
    }
    if (a.z == 1.0)
        return kXAxis;
    // If v points along the axis, nothing is left to project, so a vector at right angles to the
    // axis stands in.
    const Vec3f q(-a.y, a.x, 0.0);
    const double l = q.length();
    return l > 0.0 ? q * (1.0 / l) : kXAxis;
}

int C3DTrackball::nearestConstraintAxis(const Vec3f& v) const
{
    const Vec3f* pAxes = getUsedAxisSet();
    if (!pAxes)
        return 0;
    float fBest = -1.0f;
    int nBest = 0;
    for (int i = 0; i < 3; ++i) {
        // The axis whose constrained point agrees best with v wins; on a tie the lower index
        // stays.
        const float fDot = float(constrainToAxis(v, pAxes[i]) * v);
        if (fDot > fBest) {
            fBest = fDot;
            nBest = i;
        }
    }
    return nBest;
}

unitquaternion C3DTrackball::rotationFromMove(const Vec3f& u, const Vec3f& w) const
{
    if (m_bSphereMode) {
        const Vec3f c = w ^ u;
        // The scalar product with the cross product describes twice the angle between the points:
        // 30 degrees apart on the ball turn the object by 60.
        return unitquaternion(quaternion(u * w, c));
    }
    Vec3f oAxis = w ^ u;
    // Coinciding points have no cross product; any axis will do, since their angle is zero.
    if (std::fabs(oAxis.x) < 1e-12 && std::fabs(oAxis.y) < 1e-12 && std::fabs(oAxis.z) < 1e-12)
        oAxis = kXAxis;
    // The clamp keeps asin within its domain and limits one step to half a turn.
    const double t = std::min(std::max((u - w).length() / (2.0 * m_dRadius), -1.0), 1.0);
    const double dPhi = 2.0 * std::asin(t);
    return unitquaternion(dPhi, oAxis);
}

const Vec3f* C3DTrackball::getUsedAxisSet() const
{
    if (m_iAxisSet == 1)
        return m_oCameraAxes;
    if (m_iAxisSet == 2)
        return m_oObjectAxes;
    // Null means free rotation, so callers must test the result before indexing it.
    return nullptr;
}
