// OpenGL drawing of ROI labels (fixed-function pipeline of the views' compatibility context).
#include <GL/glew.h>

#include "hxcore/roi/ROILabel.h"

#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIViewAccess_p.h"
#include "hxtoolkit/gl/GlProjection.h"

#include <GL/glu.h>

#include <QOpenGLWidget>

#include <algorithm>

namespace {

constexpr long kThumbnailLayout = 0x100000L;

// Corners run round the rectangle; (x0, y0) and (x1, y1) are opposite corners in the units of the
// current projection.
void filledQuad(double x0, double y0, double x1, double y1)
{
    glBegin(GL_QUADS);
    glVertex2d(x0, y0);
    glVertex2d(x1, y0);
    glVertex2d(x1, y1);
    glVertex2d(x0, y1);
    glEnd();
}

// The frame of the text box, inside its viewport of (Wb + 8) x (H + 6) pixels.
void boxOutline(int nBoxWidth, int nTextHeight)
{
    glBegin(GL_LINE_LOOP);
    glVertex2d(1.0, 1.0);
    glVertex2d(nBoxWidth + 7, 1.0);
    glVertex2d(nBoxWidth + 7, nTextHeight + 4);
    glVertex2d(1.0, nTextHeight + 4);
    glEnd();
}

void line(double x0, double y0, double x1, double y1)
{
    glBegin(GL_LINES);
    glVertex2d(x0, y0);
    glVertex2d(x1, y1);
    glEnd();
}

// Back to the image viewport and the visible area after the text box; the recorded projection
// stays the text box's, which the views' text drawing restores.
void restoreView(const HXSCORD& sViewport, const HXSCORD& sZoom)
{
    // x2 and y2 of the viewport are its width and height, not a second corner.
    CROILabel::createGlViewport(int(sViewport.x1), int(sViewport.y1), int(sViewport.x2), int(sViewport.y2));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // y2 is the bottom and y1 the top of the visible area, hence the swapped order.
    gluOrtho2D(sZoom.x1, sZoom.x2, sZoom.y2, sZoom.y1);
    // Leaves the model-view stack current, so that the glPopMatrix at the end of drawLabel undoes
    // its glPushMatrix.
    glMatrixMode(GL_MODELVIEW);
}

} // namespace

void CROILabel::createGlOrtho(float fLeft, float fRight, float fBottom, float fTop)
{
    hxgl::setRecordedOrtho(fLeft, fRight, fBottom, fTop);
}

void CROILabel::createGlViewport(int x, int y, int nWidth, int nHeight)
{
    hxgl::setRecordedViewport(x, y, nWidth, nHeight);
}

// Works from the matrices and viewport current at the call, so the image projection must be loaded
// first. If gluProject fails, the result is (0, 0).
void CROILabel::transformObjectToWindowCoords(float fX, float fY, double& dWX, double& dWY)
{
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
    if (gluProject(fX, fY, 0.0, model, projection, viewport, &wx, &wy, &wz) == GL_FALSE)
        wx = wy = 0.0;
    dWX = wx;
    dWY = wy;
}

void CROILabel::renderText2(QOpenGLWidget* pView, double x, double y, double z, const QString& str, const QFont& font)
{
    if (!pView)
        return;
    // The comparison is exact and case-sensitive: a view whose object name changes loses its label
    // text.
    const QString strKind = pView->objectName();
    if (strKind == QLatin1String("CHXSSimpleImageView")) {
        hxroi::renderImageViewText(pView, x, y, z, str, font);
    } else if (strKind == QLatin1String("CHXSMultiImageView") || strKind == QLatin1String("CHXSSequenceView")) {
        hxroi::renderThumbnailText(pView, x, y, z, str, font);
    }
}

void CROILabel::drawLabel(QVector<double> vecRatio, QVector<double> vecZoom, HXSCORD sViewport, HXSCORD sZoom,
                          QOpenGLWidget* pView, long lFlags, unsigned int nRenderMode)
{
    if (lFlags == 0 || !m_bVisible || !m_pOwner)
        return;
    // A missing vector entry counts as 1, meaning no scaling.
    const double rx = vecRatio.value(0, 1.0), ry = vecRatio.value(1, 1.0);
    // A zero zoom factor would put the box at infinity; the unzoomed size is used instead.
    const double zx = vecZoom.value(0, 1.0) != 0.0 ? vecZoom.value(0, 1.0) : 1.0;
    const double zy = vecZoom.value(1, 1.0) != 0.0 ? vecZoom.value(1, 1.0) : 1.0;
    const double left = sZoom.x1, top = sZoom.y1, right = sZoom.x2, bottom = sZoom.y2;

    double lx = 0.0, ly = 0.0;
    m_pOwner->getLabelLinePos(lx, ly, vecRatio);
    const int W = m_nTextWidth, H = m_nTextHeight;
    // The box is at least 30 pixels wide, so short texts still get a readable frame and a usable
    // picking target.
    const int Wb = W >= 31 ? W : 30;
    // Half the box width in drawing units: a text of 20 pixels gives Wb = 30, and at zoom 2 hw is
    // 7.5.
    const double hw = 0.5 * Wb / zx;

    double ax = 0.0, ay = 0.0;
    // While moving, the label stays exactly where the owner's position puts it, scaled by the view
    // ratio and not clamped.
    if (m_bMoving) {
        m_pOwner->getROILabelPos(ax, ay);
        ax *= rx;
        ay *= ry;
    } else {
        // Otherwise the anchor is recomputed on each draw: from the connector's end at the ROI,
        // dLength along the owner's direction. With lx = 50, dLength = 20 and ux = 0.6, ax is 62.
        double ux = 0.0, uy = 0.0;
        m_pOwner->getLabelUnitVecs(ux, uy);
        const double dLength = m_pOwner->getROILabelLength(zy);
        ax = lx + dLength * ux;
        ay = ly + dLength * uy;
        // The anchor is the middle of the box, so the sides are kept hw inside the area: with
        // right = 100 and hw = 7.5, an ax of 97 becomes 92.5. The left test comes last, so in an
        // area narrower than the box the left edge wins. Top is the larger y here.
        if (ax + hw > right)
            ax = right - hw;
        if (ay > top)
            ay = top;
        if (ax - hw < left)
            ax = left + hw;
        if (ay < bottom)
            ay = bottom;
        // Divides the ratio out again, since the owner stores unscaled positions; a zero ratio
        // stores the value undivided.
        m_pOwner->setROILabelPos(rx != 0.0 ? ax / rx : ax, ry != 0.0 ? ay / ry : ay);
    }

    double r = 0.0, g = 0.0, b = 0.0;
    m_pOwner->getColor(r, g, b);
    // Background behind the text, chosen for contrast with the ROI colour: yellow (1, 1, 0)
    // averages 0.67 and gets black, red (1, 0, 0) averages 0.33 and gets white.
    const double shade = (r + g + b) / 3.0 > 0.61 ? 0.0 : 1.0;
    const bool bSelect = nRenderMode == GL_SELECT;
    glColor3d(r, g, b);
    glPushAttrib(GL_POLYGON_BIT);
    // createGlOrtho resets the model-view matrix, so the caller's matrix is saved here and put
    // back at the end.
    glPushMatrix();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    if (!(lFlags & kThumbnailLayout)) {
        const double Hb = (H + 2) / zy;
        // glLoadName replaces the top of the name stack, so the caller must have pushed a name.
        // The connector is left out of picking, so a hit on the line does not count as a hit on
        // the label.
        if (bSelect)
            glLoadName(static_cast<GLuint>(m_lLabelID));
        else
            line(ax, ay, lx, ly);
        glColor3d(shade, shade, shade);
        filledQuad(ax - hw, ay - Hb / 2.0, ax - hw + Wb / zx, ay + Hb / 2.0);
        if (!bSelect) {
            // The image projection has to be in force here, because the next call turns the box
            // corner into window pixels with it.
            createGlViewport(int(sViewport.x1), int(sViewport.y1), int(sViewport.x2), int(sViewport.y2));
            createGlOrtho(sZoom.x1, sZoom.x2, sZoom.y2, sZoom.y1);
            double wx = 0.0, wy = 0.0;
            transformObjectToWindowCoords(float(ax - hw), float(ay - Hb / 2.0), wx, wy);
            // From here one drawing unit is one pixel, so frame and text keep their size at any
            // zoom.
            createGlViewport(int(wx - 4), int(wy - 2), Wb + 8, H + 6);
            createGlOrtho(0.0f, float(Wb + 8), 0.0f, float(H + 6));
            glColor3d(shade, shade, shade);
            filledQuad(-4.0, -2.0, Wb + 8, H + 6);
            glColor3d(r, g, b);
            boxOutline(Wb, H);
            // Centres the text: W = 20 gives Wb = 30 and x = (38 - 20) / 2 = 9; H = 10 gives y =
            // (16 - 6) / 2 = 5.
            renderText2(pView, (Wb + 8 - W) / 2, (H + 6 - (H + 2) / 2) / 2, 0.0, m_strDisplayedText, m_oFont);
            restoreView(sViewport, sZoom);
        }
    } else {
        // Clamped here too, because a moving label skipped the limits above.
        const double x = ax + hw > right ? right - hw : ax;
        const double y = std::min(top, ay);
        if (bSelect) {
            // Picking keeps the pick projection: the box the display draws in its own viewport
            // is drawn here in drawing units, so that only a label under the pointer is hit.
            const double sx = right != left ? sViewport.x2 / (right - left) : 1.0;
            const double sy = top != bottom ? sViewport.y2 / (top - bottom) : 1.0;
            glLoadName(static_cast<GLuint>(m_lLabelID));
            filledQuad(x - (Wb / 2 + 4) / sx, y - 2.0 / sy, x + (Wb / 2 + 4) / sx, y + (H + 4) / sy);
        } else {
            line(x, y, lx, ly);
            createGlViewport(int(sViewport.x1), int(sViewport.y1), int(sViewport.x2), int(sViewport.y2));
            createGlOrtho(sZoom.x1, sZoom.x2, sZoom.y2, sZoom.y1);
            double wx = 0.0, wy = 0.0;
            transformObjectToWindowCoords(float(x), float(y), wx, wy);
            glViewport(int(wx - Wb / 2 - 4), int(wy - 2), Wb + 8, H + 6);
            createGlOrtho(0.0f, float(Wb + 8), 0.0f, float(H + 6));
            glColor3d(shade, shade, shade);
            filledQuad(-4.0 - Wb / 2, -2.0, Wb + 8, H + 6);
            glColor3d(r, g, b);
            boxOutline(Wb, H);
            renderText2(pView, 4.0, (H + 6 - (H + 2) / 2) / 2, 0.0, m_strDisplayedText, m_oFont);
            restoreView(sViewport, sZoom);
        }
    }

    glPopMatrix();
    glPopAttrib();
    // GL_POLYGON_BIT does not cover the current colour, so the ROI colour is set again after the
    // shaded fills.
    glColor3d(r, g, b);
}
