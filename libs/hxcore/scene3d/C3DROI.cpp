/*
 * Keeps an axis-aligned box in its own coordinates and draws it in two ways. For the 3D view the
 * stored corners go to OpenGL as they are, after applyTransform has multiplied the transformation
 * onto the current matrix. For a slice view getTransformedBBoxCorners moves the corners in program
 * code and the plane cuts them, with the matrix left alone. render(GLenum), renderInColor and
 * renderSlice draw nothing for a hidden box or one with a zero diagonal.
 */
#include <GL/glew.h>

#include "hxcore/scene3d/C3DROI.h"

#include "hxcore/scene3d/C3DLineSet.h"
#include "hxcore/scene3d/TransformChain_p.h"

C3DROI::C3DROI(const QString& strName)
    : C3DObject(strName)
{
}

C3DROI::C3DROI(const C3DROI& other)
    : C3DObject(other)
    , m_oMin(other.m_oMin)
    , m_oMax(other.m_oMax)
    , m_nObjectIndex(other.m_nObjectIndex)
    , m_oColor(other.m_oColor)
{
    for (int i = 0; i < 3; ++i)
        m_dAngles[i] = other.m_dAngles[i];
}

C3DROI::~C3DROI() = default;

void C3DROI::setBBox(Coord3d oMin, Coord3d oMax)
{
    m_oMin = oMin;
    m_oMax = oMax;
}

void C3DROI::getBBox(Coord3d& oMin, Coord3d& oMax)
{
    oMin = m_oMin;
    oMax = m_oMax;
}

void C3DROI::getTransformedBBox(Coord3d& oMin, Coord3d& oMax)
{
    oMin = m_oMin;
    oMax = m_oMax;
    scene3d::transformCorners(this, oMin, oMax);
}

void C3DROI::getTransformedBBoxCorners(Vec3f* pCorners)
{
    const double x[2] = {m_oMin.x, m_oMax.x};
    const double y[2] = {m_oMin.y, m_oMax.y};
    const double z[2] = {m_oMin.z, m_oMax.z};
    // Corner order of every box measurement: counter-clockwise round the z0 face, then z1.
    static const int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Each kCorner row picks the minimum (0) or maximum (1) per axis: row 2, {1, 1, 0}, gives the
    // point (max x, max y, min z).
    const matrix oTransformation = getTransformation();
    for (int i = 0; i < 8; ++i)
        pCorners[i] = oTransformation * Vec3f(x[kCorner[i][0]], y[kCorner[i][1]], z[kCorner[i][2]]);
}

bool C3DROI::isValid()
{
    // One non-zero edge is enough: a flat 4 x 3 x 0 box has a diagonal of 5 and counts as valid.
    return Vec3f(m_oMax.x - m_oMin.x, m_oMax.y - m_oMin.y, m_oMax.z - m_oMin.z).length() > 0.0;
}

void C3DROI::get3DROIRotationAngles(double& dX, double& dY, double& dZ) const
{
    dX = m_dAngles[0];
    dY = m_dAngles[1];
    dZ = m_dAngles[2];
}

void C3DROI::set3DROIRotationAngles(double dX, double dY, double dZ)
{
    m_dAngles[0] = dX;
    m_dAngles[1] = dY;
    m_dAngles[2] = dZ;
}

// Leaves the box itself unchanged; emitting the signal is all it does.
void C3DROI::setTransformationChanged(bool bChanged, bool bUpdate3DROIPropertiesDlg)
{
    emit signal3DROITransformationChanged(bChanged, bUpdate3DROIPropertiesDlg);
}

void C3DROI::render(GLenum mode)
{
    if (!isValid())
        return;
    applyTransform();
    render(true, mode);
}

void C3DROI::render(bool bDirty, GLenum mode)
{
    if (bDirty && isDisplayed())
        drawEdge(m_oColor, mode);
}

// Stands in for render(GLenum) when the box is highlighted. m_oColor is not touched, so the next
// plain render shows the box's own colour again.
void C3DROI::renderInColor(const QColor& oColor, GLenum mode)
{
    if (!isValid())
        return;
    applyTransform();
    if (isDisplayed())
        drawEdge(oColor, mode);
}

void C3DROI::drawEdge(const QColor& oColor, GLenum mode)
{
    // The name has to be loaded before glBegin, because OpenGL does not accept glLoadName between
    // glBegin and glEnd.
    if (mode == GL_SELECT)
        glLoadName(GLuint(getNodeID()));
    glColor4f(oColor.red() / 255.0f, oColor.green() / 255.0f, oColor.blue() / 255.0f, oColor.alpha() / 255.0f);
    const float x[2] = {float(m_oMin.x), float(m_oMax.x)};
    const float y[2] = {float(m_oMin.y), float(m_oMax.y)};
    const float z[2] = {float(m_oMin.z), float(m_oMax.z)};
    static const int kLoop[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 2; ++k) {
        glBegin(GL_LINE_LOOP);
        for (const auto& c : kLoop)
            glVertex3f(x[c[0]], y[c[1]], z[k]);
        glEnd();
    }
    glBegin(GL_LINES);
    for (const auto& c : kLoop) {
        glVertex3f(x[c[0]], y[c[1]], z[0]);
        glVertex3f(x[c[0]], y[c[1]], z[1]);
    }
    glEnd();
}

void C3DROI::renderSlice(GLdouble* pPlane, GLuint)
{
    if (!pPlane || !isDisplayed() || !isValid())
        return;
    C3DLineSet oLines;
    oLines.reset();
    Vec3f c[8];
    getTransformedBBoxCorners(c);
    // Two triangles per face, numbered by the corner order of getTransformedBBoxCorners; if that
    // order changes, this table has to change with it.
    static const int kTriangles[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {0, 4, 7}, {0, 7, 3},
                                          {3, 7, 6}, {3, 6, 2}, {2, 6, 5}, {2, 5, 1}, {1, 5, 4}, {1, 4, 0}};
    for (const auto& t : kTriangles)
        oLines.clipTriangle(pPlane, c[t[0]], c[t[1]], c[t[2]]);
    glColor3f(m_oColor.red() / 255.0f, m_oColor.green() / 255.0f, m_oColor.blue() / 255.0f);
    oLines.render();
}
