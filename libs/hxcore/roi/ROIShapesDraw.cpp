// OpenGL drawing of the ROI shapes (fixed-function pipeline of the views' compatibility context).
#include <GL/glew.h>

#include "hxcore/roi/ROIShapes.h"

#include <GL/glu.h>

#include <cmath>

namespace {

// Saves the current line width and colour, sets the ROI's and restores them when it goes; pushes
// the model-view matrix and loads the picking name in selection mode.
class ShapeDrawScope {
public:
    ShapeDrawScope(CROIBase& roi, unsigned int nRenderMode)
    {
        glPushMatrix();
        // A hit record takes the name current when a primitive is drawn, so the name is loaded
        // before any vertex. glLoadName replaces the top of the name stack, which must therefore
        // not be empty.
        if (nRenderMode == GL_SELECT)
            glLoadName(static_cast<GLuint>(roi.getObjectID()));
        glGetFloatv(GL_LINE_WIDTH, &m_fLineWidth);
        glGetFloatv(GL_CURRENT_COLOR, m_fColor);
        double r = 0.0, g = 0.0, b = 0.0;
        roi.getColor(r, g, b);
        glColor3d(r, g, b);
        glLineWidth(static_cast<GLfloat>(roi.getLineWidth()));
    }
    // Runs on each way out of a drawing method, so the next shape starts with the caller's matrix,
    // colour and line width.
    ~ShapeDrawScope()
    {
        glColor4fv(m_fColor);
        glLineWidth(m_fLineWidth);
        glPopMatrix();
    }
    // A copy would pop the matrix a second time when it goes.
    ShapeDrawScope(const ShapeDrawScope&) = delete;
    ShapeDrawScope& operator=(const ShapeDrawScope&) = delete;

private:
    GLfloat m_fLineWidth = 1.0f;
    GLfloat m_fColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// OpenGL applies the last call to the vertices first: the centre moves to the origin, the turn in
// degrees follows, then the centre moves back. With centre (10, 5) and 90 degrees, (12, 5) becomes
// (2, 0), then (0, 2) and finally (10, 7).
void rotateAbout(double cx, double cy, double dAngle)
{
    glTranslated(cx, cy, 0.0);
    glRotated(dAngle, 0.0, 0.0, 1.0);
    glTranslated(-cx, -cy, 0.0);
}

} // namespace

void CROICircle::drawObject(QVector<double>, GLUquadric* pQuadric, unsigned int nRenderMode)
{
    ShapeDrawScope scope(*this, nRenderMode);
    glTranslated(m_dXc, m_dYc, 0.0);
    if (m_dAngle != 0.0)
        glRotated(m_dAngle, 0.0, 0.0, 1.0);
    // Being the last call, the scale acts on the vertices first, so the axes are stretched before
    // the turn and the ellipse keeps its shape at any angle.
    glScaled(m_dScaleX, m_dScaleY, 1.0);
    bool bStipple = false;
    if (m_lType & 0x100000) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(2, 0xAAAA);
        bStipple = true;
    } else if (m_lType & 0x1000) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0x1C47);
        bStipple = true;
    }
    if (pQuadric) {
        gluQuadricDrawStyle(pQuadric, GLU_LINE);
        // Equal inner and outer radii reduce the disk to one outline of 50 segments.
        gluDisk(pQuadric, m_dRadius, m_dRadius, 50, 1);
    }
    if (bStipple)
        glDisable(GL_LINE_STIPPLE);
}

void CROIRectangle::drawObject(QVector<double>, GLUquadric*, unsigned int nRenderMode)
{
    ShapeDrawScope scope(*this, nRenderMode);
    if (m_dAngle != 0.0)
        rotateAbout(m_dXc, m_dYc, m_dAngle);
    // A negative width only swaps x0 and x1; the loop still traces the same outline.
    const double x0 = m_dXc - m_dWidth / 2.0, x1 = m_dXc + m_dWidth / 2.0;
    const double y0 = m_dYc - m_dHeight / 2.0, y1 = m_dYc + m_dHeight / 2.0;
    bool bStipple = true;
    if (((m_lType >> 24) & 0xF) == 1)
        glLineStipple(1, 0x00FF);
    else if (((m_lType >> 12) & 0xF) == 1)
        glLineStipple(1, 0x1C47);
    else if (((m_lType >> 20) & 0xF) == 1)
        glLineStipple(2, 0xAAAA);
    else
        bStipple = false;
    if (bStipple)
        glEnable(GL_LINE_STIPPLE);
    const double corners[4][2] = {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}};
    glBegin(GL_LINE_LOOP);
    for (const auto& c : corners)
        glVertex2d(c[0], c[1]);
    glEnd();
    if (nRenderMode != GL_SELECT) {
        GLfloat fPointSize = 1.0f;
        glGetFloatv(GL_POINT_SIZE, &fPointSize);
        // ShapeDrawScope does not keep the point size, so it is saved and put back here.
        glPointSize(static_cast<GLfloat>(m_dLineWidth));
        glBegin(GL_POINTS);
        for (const auto& c : corners)
            glVertex2d(c[0], c[1]);
        glEnd();
        glPointSize(fPointSize);
    }
    if (bStipple)
        glDisable(GL_LINE_STIPPLE);
}

void CROIGrid::drawObject(QVector<double>, GLUquadric*, unsigned int nRenderMode)
{
    ShapeDrawScope scope(*this, nRenderMode);
    if (m_dAngle != 0.0)
        rotateAbout(m_dXc, m_dYc, m_dAngle);
    const double w = std::fabs(m_dWidth), h = std::fabs(m_dHeight);
    const double left = m_dXc - w / 2.0, right = m_dXc + w / 2.0;
    const double top = m_dYc + h / 2.0, bottom = m_dYc - h / 2.0;
    glBegin(GL_LINES);
    // Zero columns give a step of 0, which skips the loop below; stepping by 0 would never end.
    const double cw = m_nColumns != 0 ? w / m_nColumns : 0.0;
    if (cw > 0.0) {
        // The tolerance keeps the closing line when the summed steps land slightly past the edge.
        // Five columns over a width of 100 give six lines, 20 apart.
        for (double x = left; x <= right + 0.001; x += cw) {
            glVertex2d(x, top);
            glVertex2d(x, bottom);
        }
    }
    const double ch = m_nRows != 0 ? h / m_nRows : 0.0;
    if (ch > 0.0) {
        for (double y = bottom; y <= top + 0.001; y += ch) {
            glVertex2d(left, y);
            glVertex2d(right, y);
        }
    }
    glEnd();
}

void CROIContour::drawObject(QVector<double>, GLUquadric*, unsigned int nRenderMode)
{
    if (m_vecPoints.isEmpty())
        return;
    ShapeDrawScope scope(*this, nRenderMode);
    glBegin(GL_LINE_LOOP);
    for (const Coord2d& p : qAsConst(m_vecPoints))
        glVertex2d(p.x, p.y);
    glEnd();
}
